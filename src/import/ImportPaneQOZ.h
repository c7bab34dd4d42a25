#pragma once

#include "ContainerQOZ.h"

class ThreadQOZ;

// One source page of the import window. The window configures it each time the source is chosen,
// asks it whether it holds an import thread before closing, and tells it when the window closes.
// The sources whose readers are not built yet stay empty pages of this class.
class ImportPaneQOZ : public ContainerQOZ
{
    Q_OBJECT

public:
    explicit ImportPaneQOZ(QWidget* parent = nullptr);

    // Reloads the page's controls; called each time its source is selected.
    virtual void ConfigureControls() {}
    // The page's running import, set from its start until its end has been taken.
    virtual ThreadQOZ* ImportThread() const { return nullptr; }
    // The import window is closing: close the dialogs this page opened.
    virtual void PaneClosing() {}
};

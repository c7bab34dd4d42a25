#pragma once

#include "ContainerQOZ.h"

class ThreadQOZ;

// One page of the export window. The window configures it each time its page is chosen, asks it
// whether it holds an export thread before closing, and tells it when the window closes. The pages
// whose exports are not built yet stay empty pages of this class.
class ExportPaneQOZ : public ContainerQOZ
{
    Q_OBJECT

public:
    explicit ExportPaneQOZ(QWidget* parent = nullptr);

    virtual void ConfigureControls() {}
    // The page's running export, set from its start until its end has been taken.
    virtual ThreadQOZ* ExportThread() const { return nullptr; }
    // The export window is closing.
    virtual void PaneClosing() {}
};

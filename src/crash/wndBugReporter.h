#pragma once

#include "WindowQOZ.h"

class ccBugReporter;

// The crash window: a movable modal dialog of fixed size without close, minimise or maximise buttons, shown by the crash path while it waits.
// It holds one report pane, myBugReporter, that fills it.
class wndBugReporter : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndBugReporter(QWidget* parent = nullptr);

    ccBugReporter* myBugReporter() const { return m_pane; }

protected:
    void Close() override;

private:
    ccBugReporter* m_pane;
};

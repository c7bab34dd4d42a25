#pragma once

#include "WindowQOZ.h"

class ccBugReporter;

// The window that offers the crash report of an earlier run at start-up: it floats above the other windows and is not modal.
// It holds one report pane, myBugReporter, that fills it.
class wndBugReporterFloating : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndBugReporterFloating(QWidget* parent = nullptr);

    ccBugReporter* myBugReporter() const { return m_pane; }

protected:
    bool CancelClose(bool appQuitting) override;
    void Close() override;

private:
    ccBugReporter* m_pane;
    // The close comes from the program's quit, not from the user: the offer stays for the next start.
    bool m_closedByQuit = false;
};

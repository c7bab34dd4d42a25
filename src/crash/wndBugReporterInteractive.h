#pragma once

#include "WindowQOZ.h"

class ccBugReporter;

// The contact-support window: an ordinary document window that can be resized but not below its design size. Several may be open at once.
// It holds one report pane, myBugReporter, that fills it.
class wndBugReporterInteractive : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndBugReporterInteractive(QWidget* parent = nullptr);

    ccBugReporter* myBugReporter() const { return m_pane; }

protected:
    void Close() override;

private:
    ccBugReporter* m_pane;
};

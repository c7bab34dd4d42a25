#include "wndBugReporterFloating.h"

#include "ccBugReporter.h"

wndBugReporterFloating::wndBugReporterFloating(QWidget* parent)
    : WindowQOZ(parent, FrameGlobalFloating)
    , m_pane(new ccBugReporter(this))
{
    setWindowTitle(QString());
    setCentralWidget(m_pane);
    resize(ccBugReporter::kDesignWidth, ccBugReporter::kDesignHeight);
    setMinimumSize(454, 444);
    setMaximumSize(32000, 32000);
    SetResizeableQOZ(true);
    SetHasMinimizeBoxQOZ(true);
    SetHasMaximizeBoxQOZ(true);
}

void wndBugReporterFloating::Close()
{
    m_pane->Event_Close();
}

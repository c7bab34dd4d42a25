#include "wndBugReporterInteractive.h"

#include "ccBugReporter.h"

wndBugReporterInteractive::wndBugReporterInteractive(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , m_pane(new ccBugReporter(this))
{
    setWindowTitle(QString());
    setCentralWidget(m_pane);
    resize(ccBugReporter::kDesignWidth, ccBugReporter::kDesignHeight);
    setMinimumSize(600, 550);
    setMaximumSize(32000, 32000);
    SetResizeableQOZ(true);
    SetHasMinimizeBoxQOZ(true);
    SetHasMaximizeBoxQOZ(true);
}

void wndBugReporterInteractive::Close()
{
    m_pane->Event_Close();
}

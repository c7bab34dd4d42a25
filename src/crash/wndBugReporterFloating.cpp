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

bool wndBugReporterFloating::CancelClose(bool appQuitting)
{
    m_closedByQuit = appQuitting;
    return false;
}

void wndBugReporterFloating::Close()
{
    if (!m_closedByQuit)
        m_pane->OfferDismissedQOZ();
    m_pane->Event_Close();
}

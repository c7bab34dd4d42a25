#include "wndBugReporter.h"

#include "ccBugReporter.h"

wndBugReporter::wndBugReporter(QWidget* parent)
    : WindowQOZ(parent, FrameMovableModal)
    , m_pane(new ccBugReporter(this))
{
    setWindowTitle(QString());
    setCentralWidget(m_pane);
    resize(ccBugReporter::kDesignWidth, ccBugReporter::kDesignHeight);
    setMinimumSize(454, 444);
    setMaximumSize(32000, 32000);
    // No close box: the window ends with its pane's Quit Now buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SetResizeableQOZ(false);
}

void wndBugReporter::Close()
{
    m_pane->Event_Close();
}

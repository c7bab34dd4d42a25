#include "wndVersionHistory.h"

#include "HTMLViewerQOZ.h"

#include <QUrl>

wndVersionHistory::wndVersionHistory(QWidget* parent)
    : WindowQOZ(parent, FrameFloating)
{
    setObjectName(QStringLiteral("wndVersionHistory"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Version History"));
    htmlMessage = new HTMLViewerQOZ(this);
    htmlMessage->setFrameShape(QFrame::NoFrame);
    // The page is the program's own, but a link still never loads in place or starts a program.
    // The viewer itself hands web and mail links to the opener; the window only follows the
    // page's own anchors.
    htmlMessage->setOpenLinks(false);
    htmlMessage->setOpenExternalLinks(false);
    connect(htmlMessage, &HTMLViewerQOZ::anchorClicked, this, [this](const QUrl& url) {
        if ((url.scheme().isEmpty() || url.scheme() == QLatin1String("file")) && url.hasFragment())
            htmlMessage->scrollToAnchor(url.fragment());
    });
    setCentralWidget(htmlMessage);
    resize(600, 400);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    SetWindowCenterQOZ();
}

void wndVersionHistory::LoadURL(const QUrl& url)
{
    htmlMessage->setSource(url);
}

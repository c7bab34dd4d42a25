#include "NoticeBrowserQOZ.h"

#include "HTMLViewerQOZ.h"
#include "URLOpenerQOZ.h"

NoticeBrowserQOZ::NoticeBrowserQOZ(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    connect(this, &QTextBrowser::anchorClicked, this, &NoticeBrowserQOZ::onAnchorClicked);
}

void NoticeBrowserQOZ::LoadTemporaryPageQOZ(const QString& html)
{
    // The page came from the network: a deep or huge one would hold the program at every start
    // (an unacknowledged notice comes back each time), so it is laid out only within bounds.
    HTMLViewerQOZ::SetBoundedHtmlQOZ(this, html);
}

QVariant NoticeBrowserQOZ::loadResource(int type, const QUrl& name)
{
    Q_UNUSED(type)
    Q_UNUSED(name)
    return {};
}

void NoticeBrowserQOZ::onAnchorClicked(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return;
    if (URLOpenerQOZ::OpenURLQOZ(url))
        emit linkOpened(url);
}

#include "NoticeBrowserQOZ.h"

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
    setHtml(html);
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

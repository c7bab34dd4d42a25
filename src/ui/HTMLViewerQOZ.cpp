#include "HTMLViewerQOZ.h"

#include "CoreBasicUI.h"
#include "FolderItemExtension.h"
#include "Logging.h"
#include "URLOpenerQOZ.h"

#include <QFile>
#include <QUrl>

HTMLViewerQOZ::HTMLViewerQOZ(QWidget* parent)
    : QTextBrowser(parent)
{
    // Links leave the viewer: web and mail addresses go to the system's handler, nothing else.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (URLOpenerQOZ::IsAllowedScheme(url))
            URLOpenerQOZ::OpenURLQOZ(url);
    });
}

HTMLViewerQOZ::~HTMLViewerQOZ()
{
    for (qsizetype i = xLoadTempPages.size() - 1; i >= 0; --i) {
        const FolderItem& page = xLoadTempPages.at(i);
        if (page.isNull() || !page.exists())
            continue;
        if (page.remove() != 0)
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Failed to delete temporary HTML file at: ") + page.nativePath();
    }
    xLoadTempPages.clear();
}

void HTMLViewerQOZ::LoadTemporaryPageQOZ(const QString& html)
{
    const QString lineEnd = QStringLiteral("\n");
    const FolderItem page = FolderItemExtension::GetTempFolderItemQOZ(false, QStringLiteral(".html"));
    if (page.isNull()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Could not load temporary HTML page because a temporary item could not be "
                                              "allocated on the startup disk.")
                                   + lineEnd + lineEnd
                                   + QStringLiteral("Please ensure you have permission to write to this disk."),
                               false, true, false, nullptr);
        return;
    }
    if (!FolderItemExtension::SaveInfoToFileQOZ(page, html, true))
        return;
    if (!page.exists()) {
        CoreBasicUI::MsgBoxQOZ(
            QStringLiteral("Failed to find temporary HTML page after it was written to the disk.") + lineEnd + lineEnd
                + QStringLiteral("The temporary file may have been deleted before it could be read, or you may have "
                                 "not had permission to create this file in the computer's temporary folder."),
            false, true, false, nullptr);
        return;
    }
    setSource(QUrl::fromLocalFile(page.nativePath()), QTextDocument::HtmlResource);
    xLoadTempPages.append(page);
}

QVariant HTMLViewerQOZ::loadResource(int type, const QUrl& name)
{
    const FolderItem item = name.isLocalFile() ? FolderItem::fromNativePath(name.toLocalFile()) : FolderItem();
    const FolderItem temporary = FolderItem::temporaryFolder();
    if (type == QTextDocument::HtmlResource && !item.isNull() && !temporary.isNull()
        && item.parent() == temporary && item.name().startsWith(QLatin1String("QOZTemp-"))) {
        QFile file(item.nativePath());
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
        return QVariant();
    }
    return QTextBrowser::loadResource(type, name);
}

// Bringing data from outside into the item editor: the item picture downloaded from its artwork
// address, pictures handed to the editor, and a lookup result merged into the working copy.

#include "wndItemDetails.h"

#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "ExtensionGraphics.h"
#include "FolderItemExtension.h"
#include "ItemDetailsContainer.h"
#include "RuntimeException.h"
#include "TK3Record.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QUrl>

void wndItemDetails::LoadArtwork()
{
    if (!item_copy)
        return;
    const QString address = item_copy->ArtworkURL.toString();
    if (address.isEmpty())
        return;
    // The newest address wins: a download still under way ends here without an event.
    HTTPSocketQOZ* socket = sktDownloadImage();
    socket->Disconnect();
    discardArtworkFile();
    const FolderItem file = FolderItemExtension::GetTempFolderItemQOZ(
        true, FolderItemExtension::FileExtension(QUrl(address).fileName()));
    if (file.isNull())
        return;
    mArtworkFile = file;
    ShowBusyBarQOZ();
    try {
        socket->Get(address, file, HTTPSocketQOZ::DefaultTimeout);
    } catch (const RuntimeException&) {
        // An address the connection refuses (not http or https): as a failed download.
        HideBusyBarQOZ();
        discardArtworkFile();
    }
}

void wndItemDetails::discardArtworkFile()
{
    if (!mArtworkFile.isNull())
        QFile::remove(mArtworkFile.path());
    mArtworkFile = FolderItem();
}

void wndItemDetails::sktDownloadImage_FileReceived(const QString& address, qint64 httpStatus, const FolderItem& file)
{
    Q_UNUSED(address);
    HideBusyBarQOZ();
    // Only a successful answer is a picture; an error page is not, whatever it holds, nor a download
    // that broke off.
    QImage picture;
    if (httpStatus >= 200 && httpStatus < 300 && !file.isNull())
        picture = ExtensionGraphics::ReadPictureFileQOZ(file);
    if (!file.isNull())
        QFile::remove(file.path());
    discardArtworkFile();
    // A picture one pixel wide is a placeholder some stores send for "no picture".
    if (picture.isNull() || picture.width() == 1)
        return;
    PasteImageToCorrectContainer(picture.copy());
}

void wndItemDetails::sktDownloadImage_Error(const RuntimeException& error)
{
    Q_UNUSED(error);
    HideBusyBarQOZ();
    discardArtworkFile();
}

void wndItemDetails::PasteImageToCorrectContainer(const QImage& picture)
{
    if (!item_copy || picture.isNull())
        return;
    // The Basics pane's well shows the picture and stores it in the working copy.
    for (QWidget* pane : xContainers) {
        auto* container = static_cast<ItemDetailsContainer*>(pane);
        if (container->IsBasicsPane()) {
            ItemDetailsContainer::HandlePasteImage(picture, container);
            emit ItemPictureChangedQOZ();
            return;
        }
    }
    item_copy->AssignNewImage(picture);
    SetChanged(true);
    emit ItemPictureChangedQOZ();
}

void wndItemDetails::AutoFillFromWeb(const TK3Record& found)
{
    if (!item_copy)
        return;
    // Everything the window shows goes into the copy first, so the merge and the reload that
    // follows lose nothing typed that was not yet gathered.
    EnsureTempItemEqualToGUI();
    if (item_copy->Title.isEmpty())
        item_copy->Title = found.Title;
    item_copy->UpdateFromWeb(found);
    Item_Load(false);
    SetChanged(true);
    if (!CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoDLImages")))
        return;
    if (item_copy->ProductImage.isNull() ||
        CorePreferences::GetPrefsBoolValue(QStringLiteral("kPrefsKeyWebFinderDestructive")))
        LoadArtwork();
}

void wndItemDetails::ReloadDetailsFromWeb()
{
    if (!item_copy)
        return;
    const QList<QPair<QString, QString>> keys = {{item_copy->UPC, QStringLiteral("UPC")},
                                                 {item_copy->EAN, QStringLiteral("EAN")},
                                                 {item_copy->ISBN, QStringLiteral("ISBN")},
                                                 {item_copy->ISBN13, QStringLiteral("ISBN")},
                                                 {item_copy->Title, QString()}};
    for (const auto& [query, provider] : keys) {
        if (!query.isEmpty()) {
            Engine::SearchForNewWebItem(query, provider);
            return;
        }
    }
    QApplication::beep();
}

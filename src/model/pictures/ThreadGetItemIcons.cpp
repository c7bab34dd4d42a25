#include "ThreadGetItemIcons.h"

#include "ItemBoxArt.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TK3RecordPictures.h"

#include <QPainter>

ThreadGetItemIcons::ThreadGetItemIcons(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadGetItemIcons::~ThreadGetItemIcons()
{
    // Run() uses this object's members: end it before they go.
    StopAndWait();
}

void ThreadGetItemIcons::SetParameters(qint64 itemIconMode, qint64 destinationWidth, double destinationHeight,
                                       bool forceDimensions, bool useBorrowedFlag, const QStringList& borrowedItemUIDs)
{
    // IDs compare without letter case, as everywhere else in the document.
    QSet<QString> keys;
    keys.reserve(borrowedItemUIDs.size());
    for (const QString& id : borrowedItemUIDs)
        keys.insert(id.toCaseFolded());
    SetParametersWithKeys(itemIconMode, destinationWidth, destinationHeight, forceDimensions, useBorrowedFlag, keys);
}

void ThreadGetItemIcons::SetParametersWithKeys(qint64 itemIconMode, qint64 destinationWidth, double destinationHeight,
                                               bool forceDimensions, bool useBorrowedFlag,
                                               const QSet<QString>& borrowedItemKeys, bool twin)
{
    QMutexLocker lock(&queueMutex);
    parameters.itemIconMode = itemIconMode;
    // Sizes come from view geometry; keep them within what a picture can be.
    parameters.destinationWidth = qBound(qint64(0), destinationWidth, qint64(8192));
    parameters.destinationHeight = qBound(0.0, destinationHeight, 8192.0);
    parameters.forceDimensions = forceDimensions;
    parameters.useBorrowedFlag = useBorrowedFlag;
    parameters.borrowedItemUIDs = borrowedItemKeys;
    parameters.twin = twin;
}

namespace {
// The fields of an item that its picture needs; the rest of the record is not copied.
std::shared_ptr<const TK3Record> pictureSnapshot(const TK3Record& item)
{
    auto copy = std::make_shared<TK3Record>(item.RecordType);
    copy->RecordType = item.RecordType;
    copy->UniqueID = item.UniqueID;
    copy->Title = item.Title;
    copy->ProductImage = item.ProductImage;
    return copy;
}
} // namespace

namespace {
void addPending(QHash<QString, int>& pending, const QString& id)
{
    ++pending[id];
}

void removePending(QHash<QString, int>& pending, const QString& id)
{
    const auto found = pending.find(id);
    if (found != pending.end() && --found.value() <= 0)
        pending.erase(found);
}
} // namespace

bool ThreadGetItemIcons::QueueItem(const TK3Record& item)
{
    QMutexLocker lock(&queueMutex);
    if (xPendingItems.contains(item.UniqueID))
        return false;
    xItemRefs.append(pictureSnapshot(item));
    addPending(xPendingItems, item.UniqueID);
    return true;
}

bool ThreadGetItemIcons::QueueAccount(const TK3BorrowerAccount& account)
{
    QMutexLocker lock(&queueMutex);
    if (xPendingAccounts.contains(account.UniqueID))
        return false;
    xAccountRefs.append(std::make_shared<const TK3BorrowerAccount>(account));
    addPending(xPendingAccounts, account.UniqueID);
    return true;
}

void ThreadGetItemIcons::CreatePendingArrays(const QList<std::shared_ptr<TK3Record>>& items,
                                             const QList<std::shared_ptr<TK3BorrowerAccount>>& accounts)
{
    QMutexLocker lock(&queueMutex);
    xItemRefs.clear();
    xPendingItems.clear();
    xAccountRefs.clear();
    xPendingAccounts.clear();
    for (const auto& item : items) {
        if (!item)
            continue;
        xItemRefs.append(pictureSnapshot(*item));
        addPending(xPendingItems, item->UniqueID);
    }
    for (const auto& account : accounts) {
        if (!account)
            continue;
        xAccountRefs.append(std::make_shared<const TK3BorrowerAccount>(*account));
        addPending(xPendingAccounts, account->UniqueID);
    }
}

bool ThreadGetItemIcons::IsPending(const QString& uniqueID) const
{
    QMutexLocker lock(&queueMutex);
    return xPendingItems.contains(uniqueID) || xPendingAccounts.contains(uniqueID);
}

qsizetype ThreadGetItemIcons::PendingItemCount() const
{
    QMutexLocker lock(&queueMutex);
    return xItemRefs.size();
}

qsizetype ThreadGetItemIcons::PendingAccountCount() const
{
    QMutexLocker lock(&queueMutex);
    return xAccountRefs.size();
}

QHash<QString, PictureQOZ> ThreadGetItemIcons::TakeProcessedIconsItems()
{
    ProcessedBytes = 0;
    return std::exchange(ProcessedIconsItems, {});
}

QHash<QString, PictureQOZ> ThreadGetItemIcons::TakeProcessedIconsAccounts()
{
    ProcessedBytes = 0;
    return std::exchange(ProcessedIconsAccounts, {});
}

void ThreadGetItemIcons::HandOverWhenDue(const PictureQOZ& added)
{
    ProcessedBytes += qint64(added.Pic.sizeInBytes()) + qint64(added.Pic2x.sizeInBytes());
    RequestGUIUpdate(ProcessedBytes >= kHandOverBytes);
}

QImage ThreadGetItemIcons::EnsureCorrectSize(const QImage& p, qint64 w, qint64 h)
{
    if (p.width() == w && p.height() == h)
        return p;
    QImage result(int(qMax<qint64>(1, w)), int(qMax<qint64>(1, h)), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    if (!p.isNull()) {
        QPainter g(&result);
        g.drawImage(QPointF((double(w) - p.width()) / 2.0, (double(h) - p.height()) / 2.0), p);
    }
    return result;
}

PictureQOZ ThreadGetItemIcons::MakeGalleryPicture(const QSize& frontArtwork, const FrontPainter& paintFront, qint64 w,
                                                  double h, bool twin)
{
    const auto make = [&](int width, int height) {
        QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter g(&canvas);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        // Each layer as wide as the picture, its height following its artwork's proportions.
        const QSize shelf = ItemBoxArt::LargeSize();
        g.drawImage(0, 0, ItemBoxArt::Shelf(QSize(width, qMax(1, qRound(double(shelf.height()) * width / shelf.width())))));
        if (!frontArtwork.isEmpty() && paintFront)
            paintFront(g, QSize(width, qMax(1, qRound(double(frontArtwork.height()) * width / frontArtwork.width()))));
        return canvas;
    };
    PictureQOZ pair;
    pair.Pic = make(int(qMax<qint64>(1, w)), qMax(1, int(h)));
    if (twin)
        pair.Pic2x = make(int(qMax<qint64>(1, 2 * w)), qMax(1, int(2 * h)));
    return pair;
}

PictureQOZ ThreadGetItemIcons::ForceSize(const PictureQOZ& picture, const Parameters& p)
{
    if (!p.forceDimensions)
        return picture;
    PictureQOZ result;
    result.Pic = EnsureCorrectSize(picture.Pic, p.destinationWidth, qint64(p.destinationHeight));
    if (p.twin)
        result.Pic2x = EnsureCorrectSize(picture.Pic2x, 2 * p.destinationWidth, qint64(2 * p.destinationHeight));
    return result;
}

PictureQOZ ThreadGetItemIcons::MakePicture(const TK3Record& item, const Parameters& p) const
{
    const bool borrowed = p.useBorrowedFlag && p.borrowedItemUIDs.contains(item.UniqueID.toCaseFolded());
    if (p.itemIconMode == TK3RecordPictures::ModeGallery) {
        const QImage product = item.ProductImage.isNull() ? QImage() : item.ProductImage.image();
        return MakeGalleryPicture(
            TK3RecordPictures::LargeArtworkSize(item, TK3RecordPictures::ModeGallery),
            [&](QPainter& g, const QSize& size) {
                TK3RecordPictures::PaintItemImage(item, product, g, size, TK3RecordPictures::ModeGallery, false,
                                                  borrowed);
            },
            p.destinationWidth, p.destinationHeight, p.twin);
    }
    if (!p.twin) {
        PictureQOZ single;
        single.Pic = TK3RecordPictures::GetItemImageForDisplay(item, false, p.destinationWidth,
                                                               qint64(p.destinationHeight), p.itemIconMode, borrowed);
        return ForceSize(single, p);
    }
    return ForceSize(TK3RecordPictures::GetItemImageForDisplayRetina(item, false, p.destinationWidth,
                                                                     qint64(p.destinationHeight), p.itemIconMode,
                                                                     borrowed),
                     p);
}

PictureQOZ ThreadGetItemIcons::MakePicture(const TK3BorrowerAccount& account, const Parameters& p) const
{
    if (p.itemIconMode == TK3RecordPictures::ModeGallery) {
        return MakeGalleryPicture(
            TK3BorrowerAccount::TileArtworkSize(TK3RecordPictures::ModeGallery),
            [&](QPainter& g, const QSize& size) { account.PaintItemImage(g, size, TK3RecordPictures::ModeGallery, false); },
            p.destinationWidth, p.destinationHeight, p.twin);
    }
    if (!p.twin) {
        PictureQOZ single;
        single.Pic = account.GetItemImageForDisplay(false, p.destinationWidth, qint64(p.destinationHeight),
                                                    p.itemIconMode);
        return ForceSize(single, p);
    }
    const auto pair = account.GetItemImageForDisplayRetina(false, p.destinationWidth, qint64(p.destinationHeight),
                                                           p.itemIconMode);
    return ForceSize(pair ? *pair : PictureQOZ(), p);
}

bool ThreadGetItemIcons::DoActions()
{
    ProcessedIconsAccounts.clear();
    ProcessedIconsItems.clear();
    ProcessedBytes = 0;

    for (;;) {
        std::shared_ptr<const TK3Record> item;
        Parameters p;
        {
            QMutexLocker lock(&queueMutex);
            if (xItemRefs.isEmpty())
                break;
            item = xItemRefs.first();
            p = parameters;
        }
        PictureQOZ picture = MakePicture(*item, p);
        if (AskedToStop)
            return false;
        ProcessedIconsItems.insert(item->UniqueID, picture);
        {
            QMutexLocker lock(&queueMutex);
            // The owner may have replaced the queues meanwhile (CreatePendingArrays): only the
            // entry just made leaves them.
            if (!xItemRefs.isEmpty() && xItemRefs.first() == item) {
                removePending(xPendingItems, item->UniqueID);
                xItemRefs.removeFirst();
            }
        }
        HandOverWhenDue(picture);
        if (AskedToStop)
            return false;
    }

    for (;;) {
        std::shared_ptr<const TK3BorrowerAccount> account;
        Parameters p;
        {
            QMutexLocker lock(&queueMutex);
            if (xAccountRefs.isEmpty())
                break;
            account = xAccountRefs.first();
            p = parameters;
        }
        PictureQOZ picture = MakePicture(*account, p);
        if (AskedToStop)
            return false;
        ProcessedIconsAccounts.insert(account->UniqueID, picture);
        {
            QMutexLocker lock(&queueMutex);
            if (!xAccountRefs.isEmpty() && xAccountRefs.first() == account) {
                removePending(xPendingAccounts, account->UniqueID);
                xAccountRefs.removeFirst();
            }
        }
        HandOverWhenDue(picture);
        if (AskedToStop)
            return false;
    }

    RequestGUIUpdate(true);
    return !AskedToStop;
}

void ThreadGetItemIcons::Run()
{
    for (;;) {
        if (!DoActions())
            return;
        QMutexLocker lock(&queueMutex);
        if (xItemRefs.isEmpty() && xAccountRefs.isEmpty())
            return;
    }
}

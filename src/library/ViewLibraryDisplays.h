#pragma once

#include "FlowView.h"
#include "GalleryViewCanvas.h"
#include "PictureQOZ.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QString>

#include <functional>
#include <list>
#include <memory>


class QTimer;
class ThreadGetItemIcons;
class ViewLibrary;

// The gallery and cover-flow pages of a library view: the two canvases (with the gallery's scroll
// bar), registered in the view's GalleryHooks and CoverFlowHooks, their picture loaders and the
// bounded cache of the pictures they hold.
//
// Pictures are made in the background, one loader per display, at the size shown, only for covers
// that a paint asks for. A cover holds its picture only while the cache keeps it: the cache is
// bounded in bytes and drops the pictures used least recently, and a cover whose picture was
// dropped is asked for again when it is next painted.
class ViewLibraryDisplays : public QObject
{
    Q_OBJECT

public:
    // Builds the pages into the view's pages 1 and 2 and fills its hooks.
    explicit ViewLibraryDisplays(ViewLibrary* view);
    ~ViewLibraryDisplays() override;

    GalleryViewCanvas* Gallery() const { return mGallery; }
    QScrollBar* GalleryScrollBar() const { return mGalleryScroll; }
    FlowView* CoverFlow() const { return mCoverFlow; }

    // The sizes that follow from a collection's list size (11, 13, 24, 48; any other value as 24).
    static qint64 GalleryColumnWidth(qint64 listSize);
    static qint64 CoverFlowItemWidth(qint64 listSize);

    // Selects exactly the gallery's covers of these items and borrowers (their keys as key()
    // makes them of an ID), in one step, announced once.
    void SelectRecords(const QSet<QString>& itemKeys, const QSet<QString>& borrowerKeys,
                       const std::function<QString(const QString&)>& key);

    // ---- the list's row pictures ----
    // The picture of a list row: its own from the cache (queued on the list's loader and a blank
    // placeholder until it is made) while the window shows the items' own pictures, else the
    // default picture of its kind at the row height. Asked for by the list as it paints a row.
    PictureQOZ ListRowPicture(const struct LibraryRecordRef& record);
    // Applies the viewed collection's list size to the list: font (bounded), row height from that
    // font, the default pictures at that height; drops the list's pictures.
    void UpdateListIcons();
    // The row height of a list cell font of this text height: at least 20.
    static qint64 RowHeightForTextHeight(double textHeight);
    const PictureQOZ& ListDefaultPicture(qint64 recordType) const;

    // One hand-over pass: the pictures a loader of the display made (by item and borrower ID) given
    // to the rows or covers that show them, and kept in the cache. Its time goes with the pictures,
    // not the rows: the covers are found through the index by ID.
    void HandOverPictures(qint64 mode, const QHash<QString, PictureQOZ>& items,
                          const QHash<QString, PictureQOZ>& accounts);
    // Stops and joins every loader; their queued work and undelivered pictures are dropped.
    void KillLoaders();
    // Whether a loader of the display (0 list, 1 gallery, 2 cover flow) exists.
    bool LoaderRunning(qint64 mode) const;
    // The cache's budget and use, in bytes.
    static qint64 CacheBudget();
    void SetCacheBudget(qint64 bytes);
    qint64 CacheBytes() const { return mCacheBytes; }
    // Lets a display (1 gallery, 2 cover flow) go of its pictures: its loader stopped, its cache
    // entries dropped and their covers left to ask again when next painted. Done when its page is
    // hidden, so a display out of sight holds no pictures.
    void ReleaseDisplay(qint64 mode);
    // How many records' covers of a display (1 gallery, 2 cover flow) hold or wait for a picture.
    qint64 RequestedCount(qint64 mode) const { return mode == 1 || mode == 2 ? mRequested[mode].size() : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct CacheEntry {
        QString key;
        qint64 bytes = 0;
        // Kept here for the list, whose rows hold no pictures of their own.
        PictureQOZ picture;
    };

    void Fill(qint64 mode, const QList<struct LibraryRecordRef>& rows, const QSet<QString>& lent, qint64 sizeValue,
              const QString& sortKey);
    void UpdateIcons(qint64 mode);
    // The key of a record in the canvases' indexes and requested sets: an item's is the document's
    // own key of it (shared text).
    QString RecordKey(const LibraryContents::ItemPtr& item, const LibraryContents::BorrowerPtr& borrower) const;
    // Sets the lent mark of the gallery's covers of an item (its case-folded ID).
    void MarkLent(const QString& id, bool lent);
    void RequestPicture(qint64 mode, const LibraryContents::ItemPtr& item, const LibraryContents::BorrowerPtr& borrower);
    void ServiceLoader(qint64 mode);
    // Notes a picture handed to the covers of key (mode, kind and ID), dropping the least recently
    // used pictures beyond the budget from their covers.
    void Remember(const QString& key, const PictureQOZ& picture);
    void Drop(const QString& key);
    // The gallery's (or cover flow's) covers of one item let go of their picture and ask again.
    void ForgetCovers(bool gallery, const QString& indexKey);
    void Trim();
    // The covers the visible canvases' last paints put in view, and whether a cache entry's are.
    QSet<const void*> ShownCovers() const;
    bool Shown(const QString& key, const QSet<const void*>& shown) const;
    // Hands the memory of the pictures let go back to the system once enough has gone.
    void HandBackDropped();
    void ForgetCache();
    qint64 ListSize() const;

    ViewLibrary* mView;
    // Guarded: the pages go with the view's page stack, which may be taken down before this.
    QPointer<GalleryViewCanvas> mGallery;
    QPointer<QScrollBar> mGalleryScroll;
    QPointer<FlowView> mCoverFlow;
    // The keys of the covers that asked for their pictures since the last fill or UpdateIcons and
    // were not dropped from the cache since: only they can hold a picture or wait for one (by
    // display; the list's entry unused).
    QSet<QString> mRequested[3];
    // The list size the gallery's covers were last given.
    qint64 mGalleryFontSize = 0;
    // The lent items the gallery's marks were last set from.
    QSet<QString> mDrawnLent;
    // The covers of each record, by RecordKey: a hand-over costs time in the pictures, not the covers.
    QMultiHash<QString, std::shared_ptr<GalleryObject>> mGalleryIndex;
    QMultiHash<QString, std::shared_ptr<FlowItem>> mFlowIndex;

    std::unique_ptr<ThreadGetItemIcons> mLoader[3];
    QTimer* mTimer[3] = {nullptr, nullptr, nullptr};

    // The list's default pictures by record kind (0 to 7), then the borrowers'; and the blank.
    PictureQOZ mListDefaults[9];
    PictureQOZ mListBlank;

    std::list<CacheEntry> mCache; // most recently used first
    QHash<QString, std::list<CacheEntry>::iterator> mCacheIndex;
    qint64 mCacheBytes = 0;
    qint64 mDroppedBytes = 0;
    // The part of mCacheBytes that the list's rows hold.
    qint64 mListBytes = 0;
    qint64 mCacheBudget;
};

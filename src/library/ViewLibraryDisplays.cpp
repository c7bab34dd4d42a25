#include "ViewLibraryDisplays.h"

#include "Engine.h"
#include "FreedMemory.h"
#include "LibraryRecordRef.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ThreadGetItemIcons.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

namespace {

// IDs compare without letter case, as everywhere in the document: a loan may name its item in
// another case than the item itself.
QString PictureKey(qint64 mode, bool borrower, const QString& id)
{
    return (QString::number(mode) + (borrower ? QStringLiteral("B:") : QStringLiteral("I:")) + id).toCaseFolded();
}

// The key of a record in a canvas's index: an item by its case-folded ID, which shares the ID's
// own text (IDs are mostly folded already), so the index of a hundred thousand covers makes no
// text of its own; a borrower by the same behind a mark.
QString IndexKey(bool borrower, const QString& id)
{
    const QString folded = id.toCaseFolded();
    return borrower ? QStringLiteral("B:") + folded : folded;
}

// The index key within a cache key (the display's digit and the kind's mark before the ID).
QString IndexKeyOfPictureKey(const QString& key)
{
    return key.size() > 1 && key.at(1) == QLatin1Char('b') ? QStringLiteral("B:") + key.mid(3) : key.mid(3);
}

qint64 PictureBytes(const PictureQOZ& picture)
{
    return qint64(picture.Pic.sizeInBytes()) + qint64(picture.Pic2x.sizeInBytes());
}

qint64 gCacheBudget = 16LL * 1024 * 1024;

// Pictures are large blocks, made on the loaders' threads and let go on this one: the C library
// keeps what they leave behind for later use, so the process would grow far past the cache's
// budget. What the cache let go of is handed back to the system after each so many bytes.
constexpr qint64 kHandBackAfter = 16LL * 1024 * 1024;

} // namespace

ViewLibraryDisplays::ViewLibraryDisplays(ViewLibrary* view)
    : QObject(view)
    , mView(view)
    , mCacheBudget(gCacheBudget)
{
    QStackedWidget* pages = view->panMain();

    auto* galleryPage = new QWidget(pages);
    auto* galleryLayout = new QHBoxLayout(galleryPage);
    galleryLayout->setContentsMargins(0, 0, 0, 0);
    galleryLayout->setSpacing(0);
    mGallery = new GalleryViewCanvas(galleryPage);
    mGallery->setObjectName(QStringLiteral("cvsGalleryNew"));
    mGalleryScroll = new QScrollBar(Qt::Vertical, galleryPage);
    mGalleryScroll->setObjectName(QStringLiteral("scrlGallery"));
    mGalleryScroll->setRange(0, 0);
    mGalleryScroll->setPageStep(20);
    mGalleryScroll->setSingleStep(1);
    galleryLayout->addWidget(mGallery, 1);
    galleryLayout->addWidget(mGalleryScroll);

    mCoverFlow = new FlowView(pages);
    mCoverFlow->setObjectName(QStringLiteral("cvsCoverFlow"));
    mGallery->installEventFilter(this);
    mCoverFlow->installEventFilter(this);

    // The view made placeholder pages 1 and 2; these take their places.
    for (int index : {1, 2}) {
        QWidget* old = pages->widget(index);
        pages->removeWidget(old);
        pages->insertWidget(index, index == 1 ? galleryPage : static_cast<QWidget*>(mCoverFlow));
        if (old)
            old->deleteLater();
    }
    for (int mode = 0; mode <= 2; ++mode) {
        mTimer[mode] = new QTimer(this);
        mTimer[mode]->setInterval(mode == 1 ? 10 : 50);
        connect(mTimer[mode], &QTimer::timeout, this, [this, mode] { ServiceLoader(mode); });
    }

    // ---- the gallery's events ----
    // The tool bands, the count and the Item commands' shortcuts follow the covers selected (the
    // front cover in the cover flow), as they follow the list's rows.
    auto selectionChanged = [this] {
        mView->SelectionChange();
        if (mView->Owner())
            mView->Owner()->UpdateMenuStatesForSelectionQOZ();
    };
    GalleryViewCanvas::Events& g = mGallery->events;
    g.SelectionChanged = selectionChanged;
    g.SetupScrollbar = [this](qint64 maximum) {
        mGalleryScroll->setMaximum(int(maximum));
        mGalleryScroll->setPageStep(mGallery->height());
        mGalleryScroll->setSingleStep(int(mGallery->RowHeight()));
    };
    g.Scroll = [this](qint64 position) { mGalleryScroll->setValue(int(position)); };
    connect(mGalleryScroll, &QScrollBar::valueChanged, this, [this](int value) { mGallery->SetScrollPosition(value); });
    g.DoubleClick = [this](qint64, qint64) {
        if (mView->EditSelectionHook)
            mView->EditSelectionHook();
    };
    auto keys = [this](const QString& key) {
        const int c = key.isEmpty() ? -1 : key.at(0).unicode();
        if (c == 3 || c == 13) {
            if (mView->EditSelectionHook)
                mView->EditSelectionHook();
            return true;
        }
        if (c == 8 || c == 127) {
            if (mView->Owner())
                mView->Owner()->Handle_Delete();
            return true;
        }
        return false;
    };
    g.KeyDown = keys;
    g.LazyRequestImage = [this](GalleryObject* object) {
        mRequested[1].insert(RecordKey(object->xSourceItem, object->xSourceBorrower));
        RequestPicture(1, object->xSourceItem, object->xSourceBorrower);
    };
    g.ConstructContextualMenu = [this](qint64 x, qint64 y) {
        if (!mView->ShowListPopupMenuHook)
            return false;
        mView->ShowListPopupMenuHook(false, x, y);
        return true;
    };
    g.DragRequested = [this](const QList<QRect>&, const QList<GalleryViewCanvas::ObjectPtr>& objects) {
        // The dragged covers become the selection, which the window's drag carries.
        QSet<const GalleryObject*> dragged;
        for (const auto& object : objects)
            dragged.insert(object.get());
        QSet<qint64> uids;
        for (qint64 i = 0; i < mGallery->ItemCount(); ++i)
            if (dragged.contains(mGallery->ItemAtIndex(i)))
                uids.insert(mGallery->UIDAtIndex(i));
        mGallery->SelectUIDs(uids);
        if (mView->Owner())
            mView->Owner()->Handle_StartDragItems();
    };

    // ---- the cover flow's events ----
    FlowView::Events& f = mCoverFlow->events;
    f.LazyRequestImage = [this](FlowItem* item) {
        mRequested[2].insert(RecordKey(item->xSourceItem, item->xSourceBorrower));
        RequestPicture(2, item->xSourceItem, item->xSourceBorrower);
    };
    f.NewItemFrontmost = [selectionChanged](FlowItem*) { selectionChanged(); };
    f.DoubleClick = [this](qint64, qint64) {
        if (mView->EditSelectionHook)
            mView->EditSelectionHook();
    };
    f.KeyDown = keys;
    f.ContextualMenu = [this](qint64 x, qint64 y) {
        if (mView->ShowListPopupMenuHook)
            mView->ShowListPopupMenuHook(false, x, y);
    };

    // ---- the view's hooks ----
    ViewLibrary::DisplayHooks& gh = view->GalleryHooks;
    gh.Clear = [this] {
        if (mGallery)
            mGallery->DeleteAll();
        mGalleryIndex.clear();
        mRequested[1].clear();
        mDrawnLent.clear();
    };
    gh.Fill = [this](const QList<LibraryRecordRef>& rows, const QSet<QString>& lent, qint64 size, const QString& key) {
        Fill(1, rows, lent, size, key);
    };
    gh.ScrollPosition = [this] { return mGallery->ScrollPosition(); };
    gh.SetScrollPosition = [this](qint64 position) { mGallery->SetScrollPosition(position); };
    gh.Records = [this](bool selectedOnly) {
        QList<LibraryRecordRef> refs;
        if (!mGallery)
            return refs;
        for (qint64 i = 0; i < mGallery->ItemCount(); ++i) {
            if (selectedOnly && !mGallery->Selected(i))
                continue;
            const GalleryObject* object = mGallery->ItemAtIndex(i);
            refs.append(LibraryRecordRef{object->xSourceItem, object->xSourceBorrower});
        }
        return refs;
    };
    gh.Count = [this](bool selectedOnly) -> qint64 {
        if (!mGallery)
            return 0;
        return selectedOnly ? mGallery->SelectedCount() : mGallery->ItemCount();
    };
    gh.Selection = [this] {
        ViewLibrary::SelectionSummary summary;
        if (!mGallery)
            return summary;
        const GalleryViewCanvas::Tally& selected = mGallery->SelectedTally();
        summary.records = selected.cells;
        summary.items = selected.items > 0;
        summary.borrowers = selected.borrowers > 0;
        // The covers' lent marks follow the view's lent items, as the loans change.
        summary.itemOnLoan = selected.lentItems > 0;
        return summary;
    };
    gh.UpdateIcons = [this] { UpdateIcons(1); };
    gh.SelectUIDs = [this](const QStringList& itemUIDs, const QStringList& borrowerUIDs) {
        const auto key = [](const QString& uid) { return uid.toCaseFolded(); };
        QSet<QString> items, borrowers;
        for (const QString& uid : itemUIDs)
            items.insert(key(uid));
        for (const QString& uid : borrowerUIDs)
            borrowers.insert(key(uid));
        SelectRecords(items, borrowers, key);
    };

    ViewLibrary::DisplayHooks& ch = view->CoverFlowHooks;
    ch.Clear = [this] {
        if (mCoverFlow)
            mCoverFlow->RemoveAllItems();
        mFlowIndex.clear();
        mRequested[2].clear();
    };
    ch.Fill = [this](const QList<LibraryRecordRef>& rows, const QSet<QString>& lent, qint64 size, const QString& key) {
        Fill(2, rows, lent, size, key);
    };
    ch.ScrollPosition = [this] { return mCoverFlow->ScrollPosition(); };
    ch.SetScrollPosition = [this](qint64 position) { mCoverFlow->SetScrollPosition(position); };
    ch.Records = [this](bool selectedOnly) {
        QList<LibraryRecordRef> refs;
        if (!mCoverFlow)
            return refs;
        if (selectedOnly) {
            if (const FlowItem* item = mCoverFlow->CurrentItem())
                refs.append(LibraryRecordRef{item->xSourceItem, item->xSourceBorrower});
            return refs;
        }
        for (qint64 i = 0; i < mCoverFlow->Count(); ++i) {
            const FlowItem* item = mCoverFlow->ItemAtIndex(i);
            refs.append(LibraryRecordRef{item->xSourceItem, item->xSourceBorrower});
        }
        return refs;
    };
    ch.Count = [this](bool selectedOnly) -> qint64 {
        if (!mCoverFlow)
            return 0;
        return selectedOnly ? (mCoverFlow->CurrentItem() ? 1 : 0) : mCoverFlow->Count();
    };
    ch.UpdateIcons = [this] { UpdateIcons(2); };
    ch.ShowInFront = [this](qint64 index) {
        if (!mCoverFlow || index < 0 || index >= mCoverFlow->Count())
            return;
        mCoverFlow->CancelAnimation();
        mCoverFlow->SetScrollPosition(mCoverFlow->ScrollStep() * index);
    };

    view->KillThread_List_IconGetterHook = [this] { KillLoaders(); };
}

ViewLibraryDisplays::~ViewLibraryDisplays()
{
    KillLoaders();
}

qint64 ViewLibraryDisplays::GalleryColumnWidth(qint64 listSize)
{
    switch (listSize) {
    case 11: return 100;
    case 13: return 175;
    case 48: return 350;
    default: return 240;
    }
}

qint64 ViewLibraryDisplays::CoverFlowItemWidth(qint64 listSize)
{
    switch (listSize) {
    case 11: return 128;
    case 13: return 175;
    case 48: return 350;
    default: return 240;
    }
}

qint64 ViewLibraryDisplays::CacheBudget()
{
    return gCacheBudget;
}

void ViewLibraryDisplays::SetCacheBudget(qint64 bytes)
{
    mCacheBudget = bytes;
    Trim();
}

qint64 ViewLibraryDisplays::ListSize() const
{
    return mView->xCurrentlyViewedCollectionRef ? mView->xCurrentlyViewedCollectionRef->FontSize : 13;
}

void ViewLibraryDisplays::Fill(qint64 mode, const QList<LibraryRecordRef>& rows, const QSet<QString>& lent,
                               qint64 sizeValue, const QString& sortKey)
{
    if (mode == 1) {
        QList<GalleryViewCanvas::ObjectPtr> objects;
        objects.reserve(rows.size());
        mGalleryIndex.clear();
        mGalleryIndex.reserve(rows.size());
        mRequested[1].clear();
        mGalleryFontSize = sizeValue;
        for (const LibraryRecordRef& ref : rows) {
            auto object = std::make_shared<GalleryObject>();
            object->xSourceItem = ref.item;
            object->xSourceBorrower = ref.borrower;
            object->CurrentImageFontSize = sizeValue;
            mGalleryIndex.insert(RecordKey(ref.item, ref.borrower), object);
            objects.append(std::move(object));
        }
        // The lent covers are found through the index: a fill does not fold every row's ID twice.
        mDrawnLent = lent;
        for (const QString& id : lent)
            MarkLent(id, true);
        // The rows come in the order of the collection's sort key: shown as they come.
        mGallery->SetColumnWidth(GalleryColumnWidth(sizeValue));
        mGallery->ReplaceAllInOrder(objects, sortKey);
    } else {
        QList<FlowView::ItemPtr> items;
        items.reserve(rows.size());
        mFlowIndex.clear();
        mFlowIndex.reserve(rows.size());
        mRequested[2].clear();
        for (const LibraryRecordRef& ref : rows) {
            auto item = std::make_shared<FlowItem>();
            item->xSourceItem = ref.item;
            item->xSourceBorrower = ref.borrower;
            item->FlowName = ref.item ? ref.item->GetItemName()
                                      : (ref.borrower->FirstName + QLatin1Char(' ') + ref.borrower->LastName).trimmed();
            mFlowIndex.insert(RecordKey(ref.item, ref.borrower), item);
            items.append(std::move(item));
        }
        mCoverFlow->SetItemWidth(CoverFlowItemWidth(sizeValue));
        mCoverFlow->RemoveAllItems();
        mCoverFlow->Append(items);
        mCoverFlow->AssignSortBy(sortKey);
    }
}

QString ViewLibraryDisplays::RecordKey(const LibraryContents::ItemPtr& item,
                                       const LibraryContents::BorrowerPtr& borrower) const
{
    if (item) {
        if (const wndLibrary* owner = mView->Owner())
            return owner->Document().ItemKey(*item);
        return IndexKey(false, item->UniqueID);
    }
    return IndexKey(true, borrower ? borrower->UniqueID : QString());
}

void ViewLibraryDisplays::MarkLent(const QString& id, bool lent)
{
    if (!mGallery)
        return;
    const QString key = IndexKey(false, id);
    // Through the gallery, which counts the lent covers selected.
    for (auto o = mGalleryIndex.find(key); o != mGalleryIndex.end() && o.key() == key; ++o)
        mGallery->SetDrawAsBorrowed(*o.value(), lent);
}

void ViewLibraryDisplays::UpdateIcons(qint64 mode)
{
    KillLoaders();
    ForgetCache();
    const qint64 size = ListSize();
    if (mode == 1) {
        // Only the covers whose loans changed since they were drawn change their mark.
        const QSet<QString>& lent = mView->LentItemKeys();
        for (const QString& id : std::as_const(mDrawnLent))
            if (!lent.contains(id))
                MarkLent(id, false);
        for (const QString& id : lent)
            if (!mDrawnLent.contains(id))
                MarkLent(id, true);
        mDrawnLent = lent;
        mGallery->SetColumnWidth(GalleryColumnWidth(size));
        // Only the covers that asked for a picture can hold one or wait for one: they are found
        // through the index, not by a walk over every cover.
        for (const QString& key : std::as_const(mRequested[1]))
            for (auto o = mGalleryIndex.find(key); o != mGalleryIndex.end() && o.key() == key; ++o) {
                o.value()->Picture = PictureQOZ();
                o.value()->HasRequestedLazyLoad = false;
            }
        mRequested[1].clear();
        if (size != mGalleryFontSize) {
            for (qint64 i = 0; i < mGallery->ItemCount(); ++i)
                mGallery->ItemAtIndex(i)->CurrentImageFontSize = size;
            mGalleryFontSize = size;
        }
        mGallery->update();
    } else {
        mCoverFlow->SetItemWidth(CoverFlowItemWidth(size));
        for (const QString& key : std::as_const(mRequested[2]))
            for (auto o = mFlowIndex.find(key); o != mFlowIndex.end() && o.key() == key; ++o) {
                o.value()->Icon = PictureQOZ();
                o.value()->HasRequestedLazyLoad = false;
            }
        mRequested[2].clear();
        mCoverFlow->update();
    }
}

void ViewLibraryDisplays::RequestPicture(qint64 mode, const LibraryContents::ItemPtr& item,
                                         const LibraryContents::BorrowerPtr& borrower)
{
    wndLibrary* owner = mView->Owner();
    if (mode != 2 && owner && !owner->xConfigWindow.ShowCustomItemImages)
        return;
    std::unique_ptr<ThreadGetItemIcons>& loader = mLoader[mode];
    if (!loader) {
        loader = std::make_unique<ThreadGetItemIcons>();
        // A loader that has made its share of pictures waits for them to be taken: taken at once,
        // not at the timer's next tick. (A call queued for a loader since let go finds the
        // display's current one, or none, and does no harm.)
        connect(loader.get(), &ThreadQOZ::Paused, this, [this, mode] { ServiceLoader(mode); }, Qt::QueuedConnection);
    }
    const QSet<QString>& lent = mView->LentItemKeys();
    // A canvas on a single-density screen draws the picture alone: its twin is not made at all.
    const QWidget* canvas = mode == 1 ? static_cast<QWidget*>(mGallery.data()) : mode == 2 ? mCoverFlow.data() : nullptr;
    const bool twin = !canvas || canvas->devicePixelRatioF() > 1.0;
    if (mode == 0) {
        const qint64 e = std::max<qint64>(mView->lstRecords()->DefaultRowHeight() - 4, 1);
        loader->SetParametersWithKeys(1, e, double(e), true, true, lent);
    } else if (mode == 1)
        loader->SetParametersWithKeys(2, mGallery->ColumnWidth(), mGallery->RowHeight(), true, true, lent, twin);
    else
        loader->SetParametersWithKeys(0, mCoverFlow->ItemWidth(), double(mCoverFlow->ItemWidth()), true, true, lent, twin);
    if (item)
        loader->QueueItem(*item);
    else if (borrower)
        loader->QueueAccount(*borrower);
    if (!loader->isRunning()) {
        loader->start(QThread::LowPriority);
        mTimer[mode]->start();
    }
}

void ViewLibraryDisplays::ServiceLoader(qint64 mode)
{
    ThreadGetItemIcons* loader = mLoader[mode].get();
    if (!loader) {
        mTimer[mode]->stop();
        return;
    }
    const auto result = loader->ServicePause([this, loader, mode](qint64) {
        HandOverPictures(mode, loader->TakeProcessedIconsItems(), loader->TakeProcessedIconsAccounts());
    });
    if (result != ThreadQOZ::ServiceResult::Ended)
        return;
    // A request that came while the run was ending is still queued: run again for it.
    if (loader->PendingItemCount() > 0 || loader->PendingAccountCount() > 0) {
        loader->start(QThread::LowPriority);
        return;
    }
    mTimer[mode]->stop();
    mLoader[mode].reset();
    // The loader's thread drew each picture on large working pictures and let them go: the C
    // library keeps those pages for later use, and a display scrolled a while would hold tens of
    // megabytes it no longer uses. They are handed back each time a loader has finished its work.
    FreedMemory::HandBack();
}

void ViewLibraryDisplays::HandOverPictures(qint64 mode, const QHash<QString, PictureQOZ>& items,
                                           const QHash<QString, PictureQOZ>& accounts)
{
    bool any = false;
    // A canvas draws the double-density picture only on a double-density screen: on another, the
    // cover keeps the single one alone, a fifth of the pair's bytes.
    const QWidget* canvas = mode == 1 ? static_cast<QWidget*>(mGallery.data()) : mode == 2 ? mCoverFlow.data() : nullptr;
    const bool singleDensity = canvas && canvas->devicePixelRatioF() <= 1.0;
    const auto apply = [&](const QHash<QString, PictureQOZ>& pictures, bool borrowers) {
        for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
            const QString key = PictureKey(mode, borrowers, it.key());
            const QString indexKey = IndexKey(borrowers, it.key());
            PictureQOZ picture = it.value();
            if (singleDensity && !picture.Pic.isNull())
                picture.Pic2x = QImage();
            if (mode == 0) {
                any = true;
            } else if (mode == 1) {
                for (auto o = mGalleryIndex.find(indexKey); o != mGalleryIndex.end() && o.key() == indexKey; ++o) {
                    o.value()->Picture = picture;
                    any = true;
                }
            } else {
                for (auto o = mFlowIndex.find(indexKey); o != mFlowIndex.end() && o.key() == indexKey; ++o) {
                    o.value()->Icon = picture;
                    any = true;
                }
            }
            Remember(key, picture);
        }
    };
    apply(items, false);
    apply(accounts, true);
    if (!any)
        return;
    if (mode == 0)
        mView->lstRecords()->viewport()->update();
    else if (mode == 1 && mGallery)
        mGallery->update();
    else if (mode == 2 && mCoverFlow)
        mCoverFlow->update();
}

void ViewLibraryDisplays::KillLoaders()
{
    for (int mode = 0; mode <= 2; ++mode) {
        if (!mLoader[mode])
            continue;
        mTimer[mode]->stop();
        mLoader[mode]->StopAndWait();
        mLoader[mode].reset();
    }
}

bool ViewLibraryDisplays::LoaderRunning(qint64 mode) const
{
    return mode >= 0 && mode <= 2 && mLoader[mode] != nullptr;
}

bool ViewLibraryDisplays::eventFilter(QObject* watched, QEvent* event)
{
    // Only a hide of the page itself: a window minimised hides it too, but is soon shown again.
    if (event->type() == QEvent::Hide && !event->spontaneous()) {
        if (watched == mGallery.data())
            ReleaseDisplay(1);
        else if (watched == mCoverFlow.data())
            ReleaseDisplay(2);
    }
    return QObject::eventFilter(watched, event);
}

void ViewLibraryDisplays::ReleaseDisplay(qint64 mode)
{
    if (mode != 1 && mode != 2)
        return;
    if (mLoader[mode]) {
        mTimer[mode]->stop();
        mLoader[mode]->StopAndWait();
        mLoader[mode].reset();
    }
    const QChar digit = QLatin1Char(char('0' + mode));
    for (auto it = mCache.begin(); it != mCache.end();) {
        if (!it->key.startsWith(digit)) {
            ++it;
            continue;
        }
        Drop(it->key);
        mCacheBytes -= it->bytes;
        mDroppedBytes += it->bytes;
        mCacheIndex.remove(it->key);
        it = mCache.erase(it);
    }
    // A cover that asked and is still waiting asks again when shown.
    for (const QString& key : std::as_const(mRequested[mode]))
        ForgetCovers(mode == 1, key);
    mRequested[mode].clear();
    mDroppedBytes = 0;
    FreedMemory::HandBack();
}

void ViewLibraryDisplays::Remember(const QString& key, const PictureQOZ& picture)
{
    const auto found = mCacheIndex.find(key);
    if (found != mCacheIndex.end()) {
        mCacheBytes -= found.value()->bytes;
        if (key.startsWith(QLatin1Char('0')))
            mListBytes -= found.value()->bytes;
        mCache.erase(found.value());
        mCacheIndex.erase(found);
    }
    const bool row = key.startsWith(QLatin1Char('0'));
    mCache.push_front(CacheEntry{key, PictureBytes(picture), row ? picture : PictureQOZ()});
    mCacheIndex.insert(key, mCache.begin());
    mCacheBytes += mCache.front().bytes;
    if (row)
        mListBytes += mCache.front().bytes;
    Trim();
}

void ViewLibraryDisplays::Drop(const QString& key)
{
    // The covers let go of the picture and ask for it again when next painted.
    if (key.startsWith(QLatin1Char('0'))) {
        // A list row asks for its picture anew when it is next painted.
        return;
    }
    const bool gallery = key.startsWith(QLatin1Char('1'));
    const QString indexKey = IndexKeyOfPictureKey(key);
    ForgetCovers(gallery, indexKey);
    // Its covers neither hold nor wait for a picture now: the requested set keeps only those that
    // do, and does not grow to every cover a long scroll has passed.
    mRequested[gallery ? 1 : 2].remove(indexKey);
}

void ViewLibraryDisplays::ForgetCovers(bool gallery, const QString& indexKey)
{
    if (gallery) {
        for (auto o = mGalleryIndex.find(indexKey); o != mGalleryIndex.end() && o.key() == indexKey; ++o) {
            o.value()->Picture = PictureQOZ();
            o.value()->HasRequestedLazyLoad = false;
        }
    } else {
        for (auto o = mFlowIndex.find(indexKey); o != mFlowIndex.end() && o.key() == indexKey; ++o) {
            o.value()->Icon = PictureQOZ();
            o.value()->HasRequestedLazyLoad = false;
        }
    }
}

void ViewLibraryDisplays::Trim()
{
    // The list's rows are small and many: a twelfth of the budget holds many screens of them, and
    // they do not push the covers out. The least recently used rows go first.
    const qint64 listBudget = mCacheBudget / 12;
    for (auto it = mCache.end(); mListBytes > listBudget && it != mCache.begin();) {
        --it;
        if (it == mCache.begin() || !it->key.startsWith(QLatin1Char('0')))
            continue;
        mListBytes -= it->bytes;
        mCacheBytes -= it->bytes;
        mDroppedBytes += it->bytes;
        mCacheIndex.remove(it->key);
        it = mCache.erase(it);
    }
    // The newest picture always stays, whatever its size, and so do the covers in view: a budget
    // smaller than a screen of covers would otherwise drop a shown cover, which asks again at once.
    if (mCacheBytes > mCacheBudget) {
        const QSet<const void*> shown = ShownCovers();
        for (auto it = mCache.end(); mCacheBytes > mCacheBudget && it != mCache.begin();) {
            --it;
            if (it == mCache.begin())
                break;
            if (Shown(it->key, shown))
                continue;
            Drop(it->key);
            mCacheBytes -= it->bytes;
            if (it->key.startsWith(QLatin1Char('0')))
                mListBytes -= it->bytes;
            mDroppedBytes += it->bytes;
            mCacheIndex.remove(it->key);
            it = mCache.erase(it);
        }
    }
    HandBackDropped();
}

QSet<const void*> ViewLibraryDisplays::ShownCovers() const
{
    QSet<const void*> shown;
    if (mGallery && mGallery->isVisible())
        for (qint64 i = mGallery->StartAtCell(); i <= mGallery->EndAtCell() && i < mGallery->ItemCount(); ++i)
            shown.insert(mGallery->ItemAtIndex(i));
    if (mCoverFlow && mCoverFlow->isVisible())
        for (qsizetype i : mCoverFlow->ItemsInView())
            if (i >= 0 && i < mCoverFlow->Count())
                shown.insert(mCoverFlow->ItemAtIndex(i));
    return shown;
}

bool ViewLibraryDisplays::Shown(const QString& key, const QSet<const void*>& shown) const
{
    if (shown.isEmpty() || key.startsWith(QLatin1Char('0')))
        return false;
    const QString indexKey = IndexKeyOfPictureKey(key);
    if (key.startsWith(QLatin1Char('1'))) {
        for (auto o = mGalleryIndex.find(indexKey); o != mGalleryIndex.end() && o.key() == indexKey; ++o)
            if (shown.contains(o.value().get()))
                return true;
    } else {
        for (auto o = mFlowIndex.find(indexKey); o != mFlowIndex.end() && o.key() == indexKey; ++o)
            if (shown.contains(o.value().get()))
                return true;
    }
    return false;
}

void ViewLibraryDisplays::HandBackDropped()
{
    if (mDroppedBytes < kHandBackAfter)
        return;
    mDroppedBytes = 0;
    FreedMemory::HandBack();
}

void ViewLibraryDisplays::ForgetCache()
{
    mCache.clear();
    mCacheIndex.clear();
    mDroppedBytes += mCacheBytes;
    mCacheBytes = 0;
    mListBytes = 0;
    HandBackDropped();
}

// ---------------------------------------------------------------- the list

qint64 ViewLibraryDisplays::RowHeightForTextHeight(double t)
{
    return qint64(std::max(20.0, t + std::ceil(0.2 * t) + 8.0));
}

void ViewLibraryDisplays::UpdateListIcons()
{
    if (mLoader[0]) {
        mTimer[0]->stop();
        mLoader[0]->StopAndWait();
        mLoader[0].reset();
    }
    // Only the list's entries go: the canvases' follow their own updates.
    for (auto it = mCache.begin(); it != mCache.end();) {
        if (it->key.startsWith(QLatin1Char('0'))) {
            mCacheBytes -= it->bytes;
            mListBytes -= it->bytes;
            mCacheIndex.remove(it->key);
            it = mCache.erase(it);
        } else {
            ++it;
        }
    }
    // The list's font is already bounded by the view; the row height and the default pictures are
    // taken from that font, never from the stored list size itself.
    SidebarListbox* list = mView->lstRecords();
    const double textHeight = QFontMetricsF(list->font()).height();
    const qint64 rowHeight = RowHeightForTextHeight(textHeight);
    list->SetDefaultRowHeight(rowHeight);
    const qint64 e = std::max<qint64>(rowHeight - 4, 1);
    for (qint64 kind : {1, 4, 7, 0, 3, 5, 6}) {
        TK3Record placeholder(kind);
        placeholder.RecordType = kind;
        placeholder.Title = QStringLiteral(" ");
        mListDefaults[kind] = placeholder.GetItemImageForDisplayRetina(false, e, e, 1, false);
    }
    TK3BorrowerAccount account;
    account.FirstName = QStringLiteral(" ");
    account.LastName = QStringLiteral(" ");
    const auto pair = account.GetItemImageForDisplayRetina(false, e, e, 1);
    mListDefaults[8] = pair ? *pair : PictureQOZ();
    mListBlank = Engine::GetBlankImage(e, e);
    list->viewport()->update();
}

const PictureQOZ& ViewLibraryDisplays::ListDefaultPicture(qint64 recordType) const
{
    static const PictureQOZ none;
    return recordType >= 0 && recordType <= 8 && recordType != 2 ? mListDefaults[recordType] : none;
}

PictureQOZ ViewLibraryDisplays::ListRowPicture(const LibraryRecordRef& record)
{
    if (record.IsNull())
        return PictureQOZ();
    wndLibrary* owner = mView->Owner();
    if (owner && !owner->xConfigWindow.ShowCustomItemImages)
        return ListDefaultPicture(record.item ? record.item->RecordType : 8);
    const QString key = PictureKey(0, record.borrower != nullptr, record.item ? record.item->UniqueID : record.borrower->UniqueID);
    const auto found = mCacheIndex.constFind(key);
    if (found != mCacheIndex.cend())
        return found.value()->picture;
    if (!mLoader[0] || !mLoader[0]->IsPending(record.item ? record.item->UniqueID : record.borrower->UniqueID))
        RequestPicture(0, record.item, record.borrower);
    return mListBlank;
}

void ViewLibraryDisplays::SelectRecords(const QSet<QString>& itemKeys, const QSet<QString>& borrowerKeys,
                                        const std::function<QString(const QString&)>& key)
{
    if (!mGallery)
        return;
    QSet<qint64> uids;
    for (qint64 i = 0; i < mGallery->ItemCount(); ++i) {
        const GalleryObject* object = mGallery->ItemAtIndex(i);
        if ((object->xSourceItem && itemKeys.contains(key(object->xSourceItem->UniqueID))) ||
            (object->xSourceBorrower && borrowerKeys.contains(key(object->xSourceBorrower->UniqueID))))
            uids.insert(mGallery->UIDAtIndex(i));
    }
    mGallery->SelectUIDs(uids);
}

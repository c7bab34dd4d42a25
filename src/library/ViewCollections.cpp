#include "ViewCollections.h"

#include "AlternateSignalStack.h"
#include "CorePreferences.h"
#include "TK3DragItemData.h"
#include "ItemSmartMatch.h"
#include "RecentlyAddedTest.h"
#include "LibraryDocument.h"
#include "ModernSidebarButtonQOZ.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMimeData>
#include <QHash>
#include <QHeaderView>
#include <QSet>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

bool isOneOf(const QString& uid, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (uid.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The collections whose counts come from the one pass over the items and loans (and the summary,
// which shows none).
bool countedByTheItemPass(const QString& uid)
{
    return isOneOf(uid, {"SUMMARY", "MASTERLIBRARY", "BOOKS", "ELECTRONICS", "GENERAL", "LASTIMPORT", "TRASH", "MOVIES",
                         "MUSIC", "SOFTWARE", "RECENTLYADDED", "VIDEOGAMES", "BORROWERS", "BORROWED", "OVERDUE"});
}

} // namespace

ViewCollections::ViewCollections(wndLibrary* owner, QWidget* parent) : QWidget(parent), mOwner(owner)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mList = new SidebarListbox(this);
    mList->SetColumnCount(1);
    mList->SetHasHeader(false);
    mList->SetShowGridLines(false);
    mList->SetBackgroundStyle(2);
    mList->SetDefaultRowHeight(24);
    mList->SetMultipleSelection(false);
    mList->RowPicturesAreInvertable = true;
    mList->setFrameShape(QFrame::NoFrame);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->SetAllowResizableColumns(false);
    // Typing a collection's first letters selects it.
    mList->SearchOnKeydown = true;
    mList->DefaultSearchColumn = 0;
    // The one column always fills the sidebar, however wide the divider makes it.
    mList->header()->setStretchLastSection(true);
    // Rows move only within their section: the list refuses a move across a header.
    mList->AllowRowReorder = true;
    mList->AllowRowDragging = false;
    mList->events.Change = [this] { lstCollections_Change(); };
    mList->events.CellAction = [this](qint64 row, qint64 column) { lstCollections_CellAction(row, column); };
    // The day is checked once a minute. A timer set for midnight would not do: timers run on the
    // monotonic clock, which stops while the machine sleeps, and a change of the clock or of the
    // zone moves midnight.
    auto* dayCheck = new QTimer(this);
    dayCheck->setObjectName(QStringLiteral("tmrDayCheck"));
    dayCheck->setInterval(60 * 1000);
    connect(dayCheck, &QTimer::timeout, this, &ViewCollections::RecountIfTheDayChanged);
    dayCheck->start();
    // Typing a new name is a change at its first key, as typing in a field is: Save is offered
    // while the name is typed, and the save takes the name shown.
    connect(mList, &SidebarListbox::cellTextEdited, this, [this] {
        if (!mOwner->ContentsChanged())
            mOwner->SetContentsChanged(true);
    });
    mList->events.DragReorderRows = [this](qint64 position, qint64 parent) {
        return lstCollections_DragReorderRows(position, parent);
    };
    mList->events.KeyDown = [this](const QString& key) { return lstCollections_KeyDown(key); };
    mList->events.DoubleClick = [this] { lstCollections_DoubleClick(); };
    mList->events.ConstructContextualMenu = [this](QMenu*, qint64, qint64) {
        const QPoint at = QCursor::pos();
        ShowCollectionsActions(at.x(), at.y(), true);
        return false;
    };
    mList->events.GetCustomRowIcon = [this](qint64 row) -> PictureQOZ {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection)
            return PictureQOZ();
        const std::shared_ptr<PictureQOZ> icon = collection->GetIcon(mOwner->xConfigWindow.UseSmallIconsCollections);
        return icon ? *icon : PictureQOZ();
    };
    layout->addWidget(mList);
}

ViewCollections::~ViewCollections() = default;

void ViewCollections::buildRows()
{
    const QList<LibraryContents::CollectionPtr>& collections = mOwner->Document().xCollections();
    mList->RemoveAllRows();
    auto addRow = [this](const LibraryContents::CollectionPtr& collection) {
        mList->AddRowSmartQOZ(collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0);
    };
    mList->AddRowSmartQOZ(QStringLiteral("LIBRARY"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && isOneOf(collection->UniqueID, {"SUMMARY", "MASTERLIBRARY", "TRASH"}))
            addRow(collection);
    }
    mList->AddRowSmartQOZ(QStringLiteral("COLLECTIONS"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && !collection->Hidden
            && !isOneOf(collection->UniqueID,
                        {"BORROWERS", "BORROWED", "OVERDUE", "SUMMARY", "MASTERLIBRARY", "TRASH"}))
            addRow(collection);
    }
    mList->AddRowSmartQOZ(QStringLiteral("BORROWING"), true, QVariant(), PictureQOZ(), 0);
    for (const LibraryContents::CollectionPtr& collection : collections) {
        if (collection && !collection->Hidden && isOneOf(collection->UniqueID, {"BORROWERS", "BORROWED", "OVERDUE"}))
            addRow(collection);
    }
}

void ViewCollections::Setup()
{
    buildRows();
    UpdateCounts();
    UpdateIcons();
}

void ViewCollections::SetupForOpening()
{
    buildRows();
    UpdateIcons();
    UpdateCountsSoon();
}

LibraryContents::CollectionPtr ViewCollections::RowCollection(qint64 row) const
{
    if (row < 0 || row >= mList->ListCount() || mList->RowIsHeader(row))
        return {};
    return mList->RowTagAt(row).value<LibraryContents::CollectionPtr>();
}

LibraryContents::CollectionPtr ViewCollections::SelectedCollection() const
{
    return RowCollection(mList->SelectedRowIndex());
}

void ViewCollections::SelectCollectionWithUID(const QString& uid)
{
    const qint64 count = mList->ListCount();
    for (qint64 row = 0; row < count; ++row) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection || collection->UniqueID.compare(uid, Qt::CaseInsensitive) != 0)
            continue;
        if (mList->SelectedRowIndex() != row)
            mList->SetSelectedRowIndex(row);
        return;
    }
}

void ViewCollections::lstCollections_Change()
{
    if (mOwner->wLibrary)
        mOwner->wLibrary->Reload(true);
    mOwner->xConfigWindow.LastViewedCollectionUID.clear();
    bool removable = false;
    qint64 page = 0;
    if (const LibraryContents::CollectionPtr collection = SelectedCollection()) {
        removable = !collection->IsStatic() || collection->CanHide();
        mOwner->xConfigWindow.LastViewedCollectionUID = collection->UniqueID;
        if (collection->UniqueID.compare(QLatin1String("SUMMARY"), Qt::CaseInsensitive) == 0)
            page = 1;
    }
    if (mOwner->panMain)
        mOwner->panMain->setCurrentIndex(static_cast<int>(page));
    if (mOwner->cvsCollectionsRemove)
        mOwner->cvsCollectionsRemove->setEnabled(removable);
    mOwner->UpdateMenuStatesQOZ();
}

namespace {

// Counts the items outside the Trash that match each of a set of smart collections, on worker
// threads, in blocks of items handed out as they finish, so a core that is busy elsewhere holds
// up no one. The matchers see the item alone; the calling thread may meanwhile do other work, such
// as Loans, then joins in with Finish.
class SmartCountWorkers
{
public:
    SmartCountWorkers(const QList<LibraryContents::ItemPtr>& items, const QList<LibraryContents::CollectionPtr>& collections)
        : mItems(items), mCollections(collections)
    {
        const qsizetype n = items.size();
        const int cores = collections.isEmpty() ? 0 : qBound(1, QThread::idealThreadCount(), 8);
        // The calling thread is one of the counters once it joins in.
        const int workers = n < 5000 ? 0 : cores - 1;
        // A matcher serves one thread at a time; each is built here, on this thread, as it reads
        // the settings.
        mMatchers.resize(size_t(workers + 1));
        for (std::vector<ItemSmartMatch>& own : mMatchers) {
            own.reserve(size_t(collections.size()));
            for (const LibraryContents::CollectionPtr& collection : collections)
                own.emplace_back(*collection);
        }
        mTallies.assign(size_t(workers + 1), std::vector<qint64>(size_t(collections.size()), 0));
        for (int w = 1; w <= workers; ++w)
            mThreads.push_back(AlternateSignalStack::StartThread([this, w] { count(size_t(w)); }));
    }
    ~SmartCountWorkers() { Finish(); }

    // For a collection whose rules read the loan fields, which show something only for an item
    // with loans and only with the document: each such item is matched again with the document and
    // its count put right. On the calling thread, while the workers count.
    void Loans(const LibraryContents& document)
    {
        std::vector<size_t> reading;
        for (qsizetype c = 0; c < mCollections.size(); ++c)
            if (ItemSmartMatch::RulesReadLoans(*mCollections.at(c)))
                reading.push_back(size_t(c));
        if (reading.empty() || document.xBorrowRecords().isEmpty())
            return;
        mLoanMatchers.reserve(reading.size());
        for (const size_t c : reading)
            mLoanMatchers.emplace_back(*mCollections.at(qsizetype(c)));
        mLoanCorrections.assign(size_t(mCollections.size()), 0);
        for (const LibraryContents::ItemPtr& item : mItems) {
            if (!item || item->WasInTrash || !document.ItemMayHaveLoans(*item))
                continue;
            for (size_t r = 0; r < reading.size(); ++r)
                mLoanCorrections[reading[r]] += qint64(mLoanMatchers[r].Matches(*item, &document))
                                                - qint64(mLoanMatchers[r].Matches(*item, nullptr));
        }
    }

    // Counts along until every block is done; the counts, in the order of the collections.
    QList<qint64> Finish()
    {
        if (!mMatchers.empty())
            count(0);
        for (std::thread& thread : mThreads)
            thread.join();
        mThreads.clear();
        QList<qint64> result(mCollections.size(), 0);
        for (const std::vector<qint64>& tally : mTallies)
            for (qsizetype c = 0; c < result.size(); ++c)
                result[c] += tally[size_t(c)];
        for (size_t c = 0; c < mLoanCorrections.size(); ++c)
            result[qsizetype(c)] += mLoanCorrections[c];
        return result;
    }

private:
    static constexpr qsizetype kBlock = 1024;

    void count(size_t worker)
    {
        std::vector<qint64>& tally = mTallies[worker];
        const std::vector<ItemSmartMatch>& own = mMatchers[worker];
        for (;;) {
            const qsizetype from = mNextBlock.fetch_add(kBlock);
            if (from >= mItems.size())
                return;
            const qsizetype to = qMin(mItems.size(), from + kBlock);
            for (qsizetype i = from; i < to; ++i) {
                const TK3Record* item = mItems.at(i).get();
                if (!item || item->WasInTrash)
                    continue;
                for (size_t c = 0; c < own.size(); ++c) {
                    if (own[c].Matches(*item, nullptr))
                        ++tally[c];
                }
            }
        }
    }

    const QList<LibraryContents::ItemPtr>& mItems;
    const QList<LibraryContents::CollectionPtr> mCollections;
    std::vector<std::vector<ItemSmartMatch>> mMatchers;
    std::vector<std::vector<qint64>> mTallies;
    std::atomic<qsizetype> mNextBlock{0};
    std::vector<std::thread> mThreads;
    std::vector<ItemSmartMatch> mLoanMatchers;
    std::vector<qint64> mLoanCorrections;
};

} // namespace

void ViewCollections::UpdateCounts()
{
    mUserCountsPending = false;
    mList->viewport()->removeEventFilter(this);
    setUserCounts(setBuiltInCounts());
    emit CountsUpdated();
}

void ViewCollections::RecountIfTheDayChanged()
{
    if (mCountedOn.isValid() && Today() != mCountedOn)
        UpdateCounts();
    if (mOwner && mOwner->wLibrary)
        mOwner->wLibrary->FollowTheDay();
}

void ViewCollections::UpdateCountsSoon()
{
    // In a window already shown, badges that went off and came back would flicker: all now.
    if (window()->isVisible() && !mUserCountsPending) {
        UpdateCounts();
        return;
    }
    const QList<qint64> userRows = setBuiltInCounts();
    if (userRows.isEmpty()) {
        mUserCountsPending = false;
        emit CountsUpdated();
        return;
    }
    for (const qint64 row : userRows)
        mList->SetRowShowCount(row, false);
    if (mUserCountsPending)
        return;
    mUserCountsPending = true;
    // The pass runs right after the sidebar's first paint, so the window shows without waiting for
    // it; should no paint follow the showing, a moment later all the same.
    mList->viewport()->installEventFilter(this);
}

bool ViewCollections::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mList->viewport() && mUserCountsPending) {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(kUserCountsLatestMs, this, &ViewCollections::countUserCollectionsNow);
        } else if (event->type() == QEvent::Paint) {
            mList->viewport()->removeEventFilter(this);
            QTimer::singleShot(0, this, &ViewCollections::countUserCollectionsNow);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ViewCollections::countUserCollectionsNow()
{
    if (!mUserCountsPending)
        return;
    wndLibrary::OpeningStepClock clock("user collections counted");
    mUserCountsPending = false;
    mList->viewport()->removeEventFilter(this);
    // The rows as they stand now: they may have changed since the pass was asked for.
    QList<qint64> rows;
    for (qint64 row = 0; row < mList->ListCount(); ++row) {
        if (const LibraryContents::CollectionPtr collection = RowCollection(row);
            collection && !countedByTheItemPass(collection->UniqueID))
            rows.append(row);
    }
    setUserCounts(rows);
    emit CountsUpdated();
}

QDate ViewCollections::Today()
{
    return TK3BorrowRecord::NowQOZ().toLocalTime().date();
}

bool ViewCollections::MembersChangeWithTheDay(const TK3Collection& collection)
{
    if (isOneOf(collection.UniqueID, {"OVERDUE"}))
        return true;
    return collection.SmartCollection && ItemSmartMatch::RulesReadTheDay(collection);
}

QList<qint64> ViewCollections::setBuiltInCounts()
{
    mCountedOn = Today();
    const LibraryDocument& document = mOwner->Document();
    QHash<qint64, qint64> kindCounts;
    qint64 inLibrary = 0, inTrash = 0, recentlyAdded = 0, lastImport = 0;
    // One moment for every item: the local-time arithmetic behind "recent" is costly per call.
    const RecentlyAddedTest recent(QDateTime::currentDateTime());
    for (const LibraryContents::ItemPtr& item : document.xInventoryItems()) {
        if (!item)
            continue;
        if (item->WasInTrash) {
            ++inTrash;
            continue;
        }
        if (recent.Test(*item))
            ++recentlyAdded;
        ++inLibrary;
        ++kindCounts[item->RecordType];
        if (item->WasLastImport)
            ++lastImport;
    }
    // The items out on loan, and those overdue: one pass over the loans for both.
    qint64 borrowed = 0, overdue = 0;
    {
        QSet<const TK3Record*> out, late;
        for (const LibraryContents::LoanPtr& loan : document.xBorrowRecords()) {
            if (!loan)
                continue;
            const bool open = loan->IsOpen();
            const bool isLate = loan->IsOverdue();
            if (!open && !isLate)
                continue;
            const LibraryContents::ItemPtr item = document.ItemWithID(loan->ParentItemUID);
            if (!item)
                continue;
            if (open)
                out.insert(item.get());
            if (isLate)
                late.insert(item.get());
        }
        borrowed = out.size();
        overdue = late.size();
    }

    QList<qint64> userRows;
    const bool show = mOwner->xConfigWindow.ShowCollectionCounts;
    const qint64 rows = mList->ListCount();
    for (qint64 row = 0; row < rows; ++row) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection)
            continue;
        const QString& uid = collection->UniqueID;
        if (isOneOf(uid, {"SUMMARY"})) {
            mList->SetRowShowCount(row, false);
            continue;
        }
        mList->SetRowShowCount(row, show);
        if (!show)
            continue;
        qint64 count = 0;
        if (isOneOf(uid, {"MASTERLIBRARY"}))
            count = inLibrary;
        else if (isOneOf(uid, {"BOOKS"}))
            count = kindCounts.value(TK3Record::KindBook);
        else if (isOneOf(uid, {"ELECTRONICS"}))
            count = kindCounts.value(TK3Record::KindElectronics);
        else if (isOneOf(uid, {"GENERAL"}))
            count = kindCounts.value(TK3Record::KindMiscellaneous);
        else if (isOneOf(uid, {"LASTIMPORT"}))
            count = lastImport;
        else if (isOneOf(uid, {"TRASH"}))
            count = inTrash;
        else if (isOneOf(uid, {"MOVIES"}))
            count = kindCounts.value(TK3Record::KindMovie);
        else if (isOneOf(uid, {"MUSIC"}))
            count = kindCounts.value(TK3Record::KindMusic);
        else if (isOneOf(uid, {"SOFTWARE"}))
            count = kindCounts.value(TK3Record::KindSoftware);
        else if (isOneOf(uid, {"RECENTLYADDED"}))
            count = recentlyAdded;
        else if (isOneOf(uid, {"VIDEOGAMES"}))
            count = kindCounts.value(TK3Record::KindVideoGame);
        else if (isOneOf(uid, {"BORROWERS"}))
            count = document.xBorrowers().size();
        else if (isOneOf(uid, {"BORROWED"}))
            count = borrowed;
        else if (isOneOf(uid, {"OVERDUE"}))
            count = overdue;
        else {
            userRows.append(row);
            continue;
        }
        mList->SetRowCountBoxValue(row, count);
    }
    return userRows;
}

void ViewCollections::setUserCounts(const QList<qint64>& rows)
{
    const LibraryDocument& document = mOwner->Document();
    if (!mOwner->xConfigWindow.ShowCollectionCounts)
        return;
    // The smart collections are counted on worker threads while this thread counts the plain
    // ones and matches the items with loans with the document.
    QList<qint64> smartRows;
    QList<LibraryContents::CollectionPtr> smart;
    for (const qint64 row : rows) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (collection && collection->SmartCollection) {
            smartRows.append(row);
            smart.append(collection);
        }
    }
    SmartCountWorkers workers(document.xInventoryItems(), smart);
    for (const qint64 row : rows) {
        const LibraryContents::CollectionPtr collection = RowCollection(row);
        if (!collection || collection->SmartCollection)
            continue;
        // Members in the Trash keep their membership until it is emptied, but are not shown.
        qint64 count = 0;
        for (const QString& member : collection->MemberUIDs) {
            const LibraryContents::ItemPtr item = document.ItemWithID(member);
            if (item && !item->WasInTrash)
                ++count;
        }
        mList->SetRowShowCount(row, true);
        mList->SetRowCountBoxValue(row, count);
    }
    workers.Loans(document);
    const QList<qint64> counts = workers.Finish();
    for (qsizetype i = 0; i < smartRows.size(); ++i) {
        mList->SetRowShowCount(smartRows.at(i), true);
        mList->SetRowCountBoxValue(smartRows.at(i), counts.at(i));
    }
}

void ViewCollections::UpdateIcons()
{
    mList->SetDefaultRowHeight(mOwner->xConfigWindow.UseSmallIconsCollections ? 24 : 36);
    const qint64 rows = mList->ListCount();
    for (qint64 row = 0; row < rows; ++row)
        mList->SetRowPictureRetina(row, PictureQOZ());
}

void ViewCollections::lstCollections_CellAction(qint64 row, qint64 column)
{
    Q_UNUSED(column)
    const LibraryContents::CollectionPtr collection = RowCollection(row);
    if (!collection)
        return;
    // As typed: an empty or repeated name is the user's choice.
    collection->Name = mList->Cell(row, 0);
    mOwner->SetContentsChanged(true);
}

bool ViewCollections::lstCollections_DragReorderRows(qint64 newPosition, qint64 parentRow)
{
    Q_UNUSED(newPosition)
    Q_UNUSED(parentRow)
    // The order is kept by the save, which writes the collections in the sidebar's order.
    mOwner->SetContentsChanged(true);
    return false;
}

bool ViewCollections::lstCollections_KeyDown(const QString& key)
{
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    const bool rename = code == 3 || code == 13 || code == 10;
    const bool remove = code == 8 || code == 127;
    if (!rename && !remove)
        return false;
    const qint64 row = mList->SelectedRowIndex();
    if (!RowCollection(row))
        return true;
    if (rename)
        mList->EditCell(row, 0);
    else
        mOwner->CollectionRemove();
    return true;
}

void ViewCollections::lstCollections_DoubleClick()
{
    const qint64 row = mList->LastClickedRow;
    if (RowCollection(row))
        mList->EditCell(row, 0);
}

bool ViewCollections::lstCollections_DragOver(qint64 x, qint64 y, const QMimeData* data)
{
    if (!TK3DragItemData::CarriesPayload(data)) {
        mDragCursor = DragCursor::Pointer;
        return false;
    }
    if (!mList->HasFocus) {
        mList->setFocus(Qt::OtherFocusReason);
        mList->HasFocus = true;
    }
    const qint64 row = mList->RowFromXY(x, y);
    // Still over the row of the last answer: nothing changes, so the library view is not switched
    // again while the pointer stays on one row.
    if (row == mList->GetHighlightRow())
        return mLastDragRefused;
    mList->SetHighlightRow(-1);
    const TK3DragItemData payload(data);
    const bool fromThisWindow = payload.ParentWindowUID == mOwner->ThisDocumentCreationCountNumber;
    bool takes = false;
    mDragCursor = DragCursor::Pointer;
    if (row >= 0 && mList->RowIsHeader(row)) {
        mLastDragRefused = true;
        return true;
    }
    if (const LibraryContents::CollectionPtr collection = RowCollection(row)) {
        if (isOneOf(collection->UniqueID, {"TRASH", "MASTERLIBRARY"})) {
            takes = true;
            mDragCursor = fromThisWindow ? DragCursor::ClosedHand : DragCursor::Copy;
        } else if (!collection->IsStatic() && !collection->SmartCollection) {
            takes = true;
            mDragCursor = DragCursor::Copy;
        }
    }
    if (takes) {
        mList->SetHighlightRow(row);
        if (CorePreferences::GetPrefsBoolValue(QStringLiteral("DragChangeCollection")))
            mList->SetSelectedRowIndex(row);
    }
    mList->InvalidateCell(-1, -1);
    mLastDragRefused = !takes;
    return !takes;
}

void ViewCollections::lstCollections_DragExit()
{
    mDragCursor = DragCursor::Pointer;
    mLastDragRefused = true;
    mList->SetHighlightRow(-1);
    mList->InvalidateCell(-1, -1);
}

void ViewCollections::lstCollections_DropObject(const QMimeData* data)
{
    const qint64 row = mList->GetHighlightRow();
    lstCollections_DragExit();
    // The row highlighted last takes the drop, never merely the row under the pointer: a row
    // that refused the drag cannot receive it.
    if (mList->SelectedRowIndex() < 0 || row < 0)
        return;
    if (const LibraryContents::CollectionPtr collection = RowCollection(row))
        mOwner->Handle_LibraryDrop(data, collection);
}

void ViewCollections::ShowCollectionsActions(qint64 x, qint64 y, bool withNewEntries)
{
    QMenu menu(this);
    const auto lastIsSeparator = [&menu] {
        const QList<QAction*> actions = menu.actions();
        return actions.isEmpty() || actions.last()->isSeparator();
    };
    const auto separate = [&] {
        if (!lastIsSeparator())
            menu.addSeparator();
    };
    if (withNewEntries) {
        menu.addAction(QStringLiteral("New Collection"));
        menu.addAction(QStringLiteral("New Smart Collection"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("New Borrower"));
        menu.addAction(QStringLiteral("Import Borrowers..."));
    }
    const qint64 selectedRow = mList->SelectedRowIndex();
    if (const LibraryContents::CollectionPtr collection = RowCollection(selectedRow)) {
        separate();
        const bool builtIn = collection->IsStatic();
        if (!builtIn && collection->SmartCollection)
            menu.addAction(QStringLiteral("Edit Collection Rules..."));
        menu.addAction(QStringLiteral("Rename Collection"));
        if (!builtIn)
            menu.addAction(QStringLiteral("Duplicate Collection"));
        separate();
        if (builtIn) {
            if (collection->CanHide())
                menu.addAction(QStringLiteral("Hide Collection"));
        } else {
            menu.addAction(QStringLiteral("Delete Collection..."));
        }
        if (isOneOf(collection->UniqueID, {"TRASH"})) {
            const auto& items = mOwner->Document().xInventoryItems();
            if (std::any_of(items.begin(), items.end(), [](const auto& item) { return item && item->WasInTrash; })) {
                separate();
                menu.addAction(QStringLiteral("Empty Trash..."));
            }
        }
    }
    separate();
    WindowPrefsMain& state = mOwner->xConfigWindow;
    menu.addAction(state.UseSmallIconsCollections ? QStringLiteral("Use Large Icons") : QStringLiteral("Use Small Icons"));
    menu.addAction(state.ShowCollectionCounts ? QStringLiteral("Hide Collection Counts")
                                              : QStringLiteral("Show Collection Counts"));
    const auto& collections = mOwner->Document().xCollections();
    if (std::any_of(collections.begin(), collections.end(), [](const auto& c) { return c && c->Hidden; }))
        menu.addAction(QStringLiteral("Show Hidden Collections"));

    const QPoint at{int(x), int(y)};
    const auto& popUp = wndLibrary::HooksQOZ().PopUpMenu;
    QAction* chosen = popUp ? popUp(&menu, at) : menu.exec(at);
    if (!chosen)
        return;
    const QString entry = chosen->text();
    if (entry == QLatin1String("New Collection")) {
        mOwner->CollectionAdd(false, false);
    } else if (entry == QLatin1String("New Smart Collection")) {
        mOwner->CollectionAdd(false, true);
    } else if (entry == QLatin1String("New Borrower")) {
        mOwner->BorrowerAdd();
    } else if (entry == QLatin1String("Import Borrowers...")) {
        mOwner->BorrowerImport();
    } else if (entry == QLatin1String("Edit Collection Rules...")) {
        mOwner->CollectionEdit();
    } else if (entry == QLatin1String("Rename Collection")) {
        if (RowCollection(mList->SelectedRowIndex()))
            mList->EditCell(mList->SelectedRowIndex(), 0);
    } else if (entry == QLatin1String("Duplicate Collection")) {
        mOwner->CollectionDuplicate();
    } else if (entry == QLatin1String("Hide Collection") || entry == QLatin1String("Delete Collection...")) {
        mOwner->CollectionRemove();
    } else if (entry == QLatin1String("Empty Trash...")) {
        mOwner->EmptyTrash(false);
    } else if (entry == QLatin1String("Use Large Icons") || entry == QLatin1String("Use Small Icons")) {
        state.UseSmallIconsCollections = !state.UseSmallIconsCollections;
        UpdateIcons();
        mOwner->UpdateMenuStatesQOZ();
    } else if (entry == QLatin1String("Hide Collection Counts") || entry == QLatin1String("Show Collection Counts")) {
        state.ShowCollectionCounts = !state.ShowCollectionCounts;
        UpdateCounts();
        mOwner->UpdateMenuStatesQOZ();
    } else if (entry == QLatin1String("Show Hidden Collections")) {
        // A copy: adding a row may not change the array, but nothing here relies on that.
        const QList<LibraryContents::CollectionPtr> all = collections;
        for (const LibraryContents::CollectionPtr& collection : all) {
            if (collection && collection->Hidden) {
                collection->Hidden = false;
                mOwner->CollectionAdd_Row(collection);
            }
        }
        UpdateCounts();
        mOwner->SetContentsChanged(true);
    }
}

#include "ViewLibrary.h"

#include "AlternateSignalStack.h"
#include "Engine.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "ItemQuickSearch.h"
#include "ItemSmartMatch.h"
#include "LibraryDocument.h"
#include "Logging.h"
#include "PictureQOZ.h"
#include "ViewLibraryDisplays.h"
#include "ProjectImagesControls.h"
#include "ProjectImagesStars.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "SidebarListboxModel.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3FieldValue.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "TexturedButtonQOZ.h"
#include "TK3DragItemData.h"
#include "ToolbandQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "ProjectImagesToolband.h"
#include "EngineWidgets.h"
#include "ExtensionMenu.h"
#include "ItemFieldDataProviders.h"
#include "URLOpenerQOZ.h"
#include "UniversalExtension.h"
#include "ViewCollections.h"
#include "wndLibrary.h"

#include <QItemSelection>
#include <QScopeGuard>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>
#include <unordered_map>

namespace {

const QString kEverywhere = QStringLiteral("kAbsValSearchOptionEverywhere");
const QString kRating = QStringLiteral("RatingPersonal");

// The link marker of the list.
PictureQOZ QuickLinkPicture()
{
    return PictureQOZ(ProjectImages::picQuickLink(), ProjectImages::picQuickLink2x());
}

// Trimmed and lower-cased as a duplicate's match key; empty when nothing but white space.
QString MatchKey(const QString& value)
{
    return value.toLower().trimmed();
}

bool IsNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Each UTF-16 unit case-folded and, when it decomposes canonically, reduced to its base letter:
// a sort that places accented letters beside their plain ones at the cost of a table lookup.
const std::vector<char16_t>& BaseLetters()
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (char32_t u = 0; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (c.isSurrogate()) {
                t[u] = char16_t(u);
                continue;
            }
            char16_t folded = c.toCaseFolded().unicode();
            if (QChar(folded).decompositionTag() == QChar::Canonical) {
                const QString parts = QChar(folded).decomposition();
                if (!parts.isEmpty() && !parts.at(0).isSurrogate())
                    folded = parts.at(0).toCaseFolded().unicode();
            }
            t[u] = folded;
        }
        return t;
    }();
    return table;
}

// How many ranges ForRanges splits n into: one per core up to eight, one below serialBelow.
size_t RangeCount(size_t n, size_t serialBelow)
{
    return n < serialBelow ? 1 : size_t(qBound(1, QThread::idealThreadCount(), 8));
}

// Runs work(from, to, range) over [0, n) in even ranges, numbered from 0, one thread each, this
// one among them.
template <typename Work>
void ForRanges(size_t n, size_t serialBelow, const Work& work)
{
    const size_t threads = qMax<size_t>(1, qMin(n, RangeCount(n, serialBelow)));
    const size_t chunk = (n + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.push_back(AlternateSignalStack::StartThread(work, qMin(n, t * chunk), qMin(n, (t + 1) * chunk), t));
    work(size_t(0), qMin(n, chunk), size_t(0));
    for (std::thread& w : workers)
        w.join();
}

// A stable sort of many rows: ranges sorted on every core, then merged pairwise, the earlier
// range first among equals, so the whole stays stable.
template <typename T, typename Less> void StableSortOnEveryCore(std::vector<T>& order, const Less& less)
{
    const size_t n = order.size();
    const size_t parts = RangeCount(n, 20000);
    if (parts <= 1) {
        std::stable_sort(order.begin(), order.end(), less);
        return;
    }
    const size_t chunk = (n + parts - 1) / parts;
    std::vector<size_t> bounds;
    for (size_t at = 0; at < n; at += chunk)
        bounds.push_back(at);
    bounds.push_back(n);
    ForRanges(bounds.size() - 1, 0, [&](size_t from, size_t to, size_t) {
        for (size_t r = from; r < to; ++r)
            std::stable_sort(order.begin() + qint64(bounds[r]), order.begin() + qint64(bounds[r + 1]), less);
    });
    std::vector<T> merged(n);
    while (bounds.size() > 2) {
        std::vector<size_t> next;
        const size_t pairs = (bounds.size() - 1 + 1) / 2;
        for (size_t p = 0; p < pairs; ++p)
            next.push_back(bounds[2 * p]);
        next.push_back(n);
        ForRanges(pairs, 0, [&](size_t from, size_t to, size_t) {
            for (size_t p = from; p < to; ++p) {
                const size_t a = bounds[2 * p];
                const size_t b = bounds[qMin(2 * p + 1, bounds.size() - 1)];
                const size_t c = bounds[qMin(2 * p + 2, bounds.size() - 1)];
                std::merge(order.begin() + qint64(a), order.begin() + qint64(b), order.begin() + qint64(b),
                           order.begin() + qint64(c), merged.begin() + qint64(a), less);
            }
        });
        order.swap(merged);
        bounds = std::move(next);
    }
}

// A whole number whose order is that of the sort numbers: the value's bits keep their order once
// negative values are turned over and the others lifted above them (-0 sorts as 0).
quint64 NumberOrder(double number)
{
    if (number == 0)
        number = 0;
    quint64 bits = 0;
    std::memcpy(&bits, &number, sizeof bits);
    return (bits >> 63) ? ~bits : bits | (quint64(1) << 63);
}

// The order of two numbers of a sort, ascending: their values, and among equal values a real one
// before an empty one.
int CompareNumberPlaces(quint64 a, bool aEmpty, quint64 b, bool bEmpty)
{
    if (a != b)
        return a < b ? -1 : 1;
    return aEmpty == bEmpty ? 0 : (aEmpty ? 1 : -1);
}

// A number's place in a sort, held where the sort moves it: no key is looked up while sorting.
struct NumberEntry
{
    quint64 order; // NumberOrder of the value
    bool empty; // an empty value, after a real one of the same value
    int row;
};

std::vector<const LibraryRecordRef*> RowPointers(const std::vector<LibraryRecordRef>& rows)
{
    std::vector<const LibraryRecordRef*> pointers;
    pointers.reserve(rows.size());
    for (const LibraryRecordRef& row : rows)
        pointers.push_back(&row);
    return pointers;
}

quint32 IdHash(const QString& id)
{
    const size_t h = qHash(id);
    return quint32(h ^ (quint64(h) >> 32));
}

const QString& IdOf(const LibraryContents::ItemPtr* item)
{
    return (*item)->UniqueID;
}

const QString& IdOf(const LibraryContents::BorrowerPtr& borrower)
{
    return borrower->UniqueID;
}

// The list's font size for a collection, in points.
double ListFontSize(const TK3Collection& collection)
{
    return double(qBound(qint64(8), collection.FontSize, qint64(48)));
}

} // namespace

// The order of one row for a sort: its kind first (numbers, then texts), then its value within
// that kind. Empty sort values count as the number 0, after a real 0. Every pair of keys compares
// one way only, so the sort is a strict weak ordering; ties keep the rows' earlier order.
struct ViewLibrary::SortKey {
    static constexpr int kPrefixWords = 3; // four units a word: twelve units
    int rank = 0; // 0 number, 1 text
    bool empty = false;
    bool longer = false; // base has more units than the prefix holds
    bool plain = false;  // folded and base are the same text (no accents)
    double number = 0;
    // The first twelve units of base, for quick comparisons: most texts differ within them, and
    // short texts (a genre, a format) compare by them alone.
    std::array<quint64, kPrefixWords> prefix{};
    QString base;   // letters without case or accents: "Émile" sorts with "emile"
    QString folded; // then with accents, case ignored

    int compareText(const SortKey& other) const
    {
        for (int i = 0; i < kPrefixWords; ++i)
            if (prefix[size_t(i)] != other.prefix[size_t(i)])
                return prefix[size_t(i)] < other.prefix[size_t(i)] ? -1 : 1;
        int r = longer || other.longer ? QStringView(base).compare(other.base) : 0;
        if (r == 0 && !(plain && other.plain))
            r = QStringView(folded).compare(other.folded);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }

    // The order of every sort of the list, ascending (a descending sort turns it over): numbers
    // before texts, numbers as CompareNumberPlaces, texts as compareText.
    int compare(const SortKey& other) const
    {
        if (rank != other.rank)
            return rank < other.rank ? -1 : 1;
        if (rank == 0)
            return CompareNumberPlaces(NumberOrder(number), empty, NumberOrder(other.number), other.empty);
        return compareText(other);
    }
};

// The working state of one reload, dropped at its end.
struct ViewLibrary::ReloadState {
    bool sameCollection = false;
    // The gallery's selection and the cover flow's front cover are given back too (the day's
    // rebuild), not only the list's selection.
    bool giveBackDisplaySelection = false;
    QSet<QString> selectedItemIDs;
    QSet<QString> selectedBorrowerIDs;
    QSet<const TK3Record*> selectedItems; // the selected items themselves
    qint64 savedVertical = 0;
    qint64 savedSecond = 0;
    // The row maps: records in first-set order, by ID; setting an ID again replaces its record.
    // Items are pointers into the document's list, which stays as it is for the whole reload: no
    // reference is copied (each copy writes to the item's own memory) until a row is made.
    std::vector<const LibraryContents::ItemPtr*> items;
    std::vector<LibraryContents::BorrowerPtr> borrowers;
    // The filtered row list: items first, then borrowers.
    std::vector<LibraryRecordRef> rows;

    // Position by ID in an open-addressed table of the ID's hash and the index (+1), sized for the
    // most rows the rule can give: no allocation per row, and records are only reached to compare
    // IDs of equal hashes.
    template <typename Ptr>
    struct Positions {
        std::vector<quint64> cells; // hash << 32 | index + 1; 0 for an empty cell
        size_t mask = 0;
        void prepare(size_t most)
        {
            size_t size = 16;
            while (size < most * 2)
                size <<= 1;
            cells.assign(size, 0);
            mask = size - 1;
        }
        void set(std::vector<Ptr>& list, const Ptr& record, quint32 hash)
        {
            if (cells.empty())
                prepare(64);
            if ((list.size() + 1) * 2 > cells.size()) {
                // Grown: placed again from the list.
                prepare(list.size() + 1);
                for (size_t i = 0; i < list.size(); ++i) {
                    const quint32 h = IdHash(IdOf(list[i]));
                    cells[find(list, IdOf(list[i]), h)] = quint64(h) << 32 | quint64(i + 1);
                }
            }
            const size_t at = find(list, IdOf(record), hash);
            if (cells[at]) {
                list[size_t(quint32(cells[at])) - 1] = record;
                return;
            }
            list.push_back(record);
            cells[at] = quint64(hash) << 32 | quint64(list.size());
        }
        size_t find(const std::vector<Ptr>& list, const QString& id, quint32 hash) const
        {
            size_t at = size_t(hash) & mask;
            while (cells[at] &&
                   (quint32(cells[at] >> 32) != hash || IdOf(list[size_t(quint32(cells[at])) - 1]) != id))
                at = (at + 1) & mask;
            return at;
        }
        // The record of that ID, or null.
        const Ptr* value(const std::vector<Ptr>& list, const QString& id, quint32 hash) const
        {
            if (cells.empty())
                return nullptr;
            const quint64 cell = cells[find(list, id, hash)];
            return cell ? &list[size_t(quint32(cell)) - 1] : nullptr;
        }
    };
    Positions<const LibraryContents::ItemPtr*> itemPositions;
    Positions<LibraryContents::BorrowerPtr> borrowerPositions;

    void setItem(const LibraryContents::ItemPtr* item, quint32 hash) { itemPositions.set(items, item, hash); }
    void setItem(const LibraryContents::ItemPtr* item) { setItem(item, IdHash((*item)->UniqueID)); }
    void setBorrower(const LibraryContents::BorrowerPtr& borrower)
    {
        borrowerPositions.set(borrowers, borrower, IdHash(borrower->UniqueID));
    }
};

ViewLibrary::ViewLibrary(wndLibrary* owner, QWidget* parent) : QWidget(parent), mOwner(owner)
{
    // The form is laid out at its design size; the anchors carry it to the size the window gives.
    using A = AnchoredControlsQOZ;
    mAnchors.SetDesignSize(QSize(kDesignWidth, kDesignHeight));
    setFocusPolicy(Qt::NoFocus);

    mSearchBar = new ToolbandSearchBarQOZ(this);
    mSearchBar->setObjectName(QStringLiteral("barSearch"));
    mSearchBar->HasSearchMenu = true;
    mAnchors.Place(mSearchBar, 0, 372, 187, 49, A::Left | A::Bottom);
    mUtilityBar = makeBand(QStringLiteral("cvsUtilityBar"), QString(), 187, 36, A::Left | A::Right);
    mBandEdit = makeBand(QStringLiteral("cvsBandEdit"), tr("Edit"), 275, 52, A::Right);
    mBandEndcap = makeBand(QStringLiteral("cvsBandEndcap"), QString(), 594, 24, A::Right);
    mBandAdd = makeBand(QStringLiteral("cvsBandAdd"), tr("Create"), 223, 52, A::Right);
    mBandInventory = makeBand(QStringLiteral("cvsBandInventory"), tr("Inventory"), 359, 76, A::Right);
    mBandSpacer = makeBand(QStringLiteral("cvsBandSpacer"), QString(), 510, 32, A::Right);
    mBandDelete = makeBand(QStringLiteral("cvsBandDelete"), tr("Delete"), 542, 52, A::Right);
    mBandEdit->setEnabled(false);
    mBandDelete->setEnabled(false);

    mHeaderBar = new SmartHeaderBarQOZ(this);
    mHeaderBar->setObjectName(QStringLiteral("cvsHeaderBar"));
    mAnchors.Place(mHeaderBar, 0, 0, kDesignWidth, 36, A::Left | A::Top | A::Right);
    mEmptyTrash = new TexturedButtonQOZ(mHeaderBar);
    mEmptyTrash->setObjectName(QStringLiteral("btnEmptyTrash"));
    mEmptyTrash->SetCaption(tr("Empty Trash"));
    mEmptyTrash->setGeometry(8, 7, 114, 23);
    mEmptyTrash->hide();

    mPages = new QStackedWidget(this);
    mPages->setObjectName(QStringLiteral("panMain"));
    mAnchors.Place(mPages, 0, 36, kDesignWidth, 336, A::All);
    mList = new SidebarListbox(mPages);
    mList->SetBackgroundStyle(1);
    mList->SetMultipleSelection(true);
    mList->SetAllowResizableColumns(true);
    // Typing a title's first letters selects its row.
    mList->SearchOnKeydown = true;
    mList->DefaultSearchColumn = 0;
    mPages->addWidget(mList);
    mPages->addWidget(new QWidget(mPages)); // the gallery's page
    mPages->addWidget(new QWidget(mPages)); // the cover flow's page

    mBandWebFinder = makeBand(QStringLiteral("cvsBandWebFinder"), tr("Dov Arevoz"), 435, 75, A::Right);
    mBandSpacer1 = makeBand(QStringLiteral("cvsBandSpacer1"), QString(), 327, 32, A::Right);
    // Keyboard order: the search field, then the list (the bands take no focus).
    setTabOrder(mSearchBar->txtSearch(), mList);
    ConnectToolbands();
    // The gallery and the cover flow take pages 1 and 2 and register in the display hooks.
    auto* displays = new ViewLibraryDisplays(this);

    connect(mEmptyTrash, &TexturedButtonQOZ::Action, this, [this] {
        if (mOwner)
            mOwner->EmptyTrash();
    });

    SidebarListbox::Events& e = mList->events;
    e.CellBackgroundPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        return lstRecords_CellBackgroundPaint(g, row, column);
    };
    e.CellTextPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstRecords_CellTextPaint(g, row, column, x, y);
    };
    e.CellClick = [this](qint64 row, qint64 column, qint64 x, qint64 y) {
        return lstRecords_CellClick(row, column, x, y);
    };
    e.KeyDown = [this](const QString& key) { return lstRecords_KeyDown(key); };
    e.DoubleClick = [this] {
        if (EditSelectionHook)
            EditSelectionHook();
    };
    e.HeaderPressed = [this](qint64 column) { return lstRecords_HeaderPressed(column); };
    e.SortRows = [this](qint64 column, qint64 direction, std::vector<int>& order) {
        return lstRecords_SortRows(column, direction, order);
    };
    e.ConstructContextualMenu = [this](QMenu*, qint64 x, qint64 y) {
        if (ShowListPopupMenuHook)
            ShowListPopupMenuHook(true, x, y);
        // The pane's own pop-up has been shown and acted on; the list shows no menu of its own.
        return false;
    };
    e.Change = [this] { SelectionChange(); };
    SidebarListbox::CellProvider cells;
    cells.Text = [this](qint64 tag, qint64 column) { return CellText(tag, column); };
    cells.Picture = [this, displays](qint64 tag) {
        return tag >= 0 && tag < qint64(mRecords.size()) ? displays->ListRowPicture(mRecords[size_t(tag)]) : PictureQOZ();
    };
    mList->SetCellProviderQOZ(std::move(cells));

    ShowListPopupMenuHook = [this](bool forList, qint64 x, qint64 y) { ShowListPopupMenu(forList, x, y, nullptr); };
    PopUpMenuQOZ = [](QMenu* menu, const QPoint& position) { return menu->exec(position); };

    resize(kDesignWidth, kDesignHeight);
    Reload_ResetGUI();
}

ViewLibrary::~ViewLibrary()
{
    // The loaders are stopped and joined before any control goes: nothing arrives after this.
    if (KillThread_List_IconGetterHook)
        KillThread_List_IconGetterHook();
}

// ---------------------------------------------------------------- reload

void ViewLibrary::Reload(bool saveColumnWidths)
{
    if (mReloading) {
        // Asked from inside a reload (a handler it set off): run once more when it ends.
        mReloadAgain = true;
        mReloadAgainSaves = mReloadAgainSaves || saveColumnWidths;
        return;
    }
    mReloading = true;
    mSearchReloadPending = false;
    struct Guard {
        ViewLibrary* view;
        ~Guard() { view->mReloading = false; }
    } guard{this};
    // The view is built afresh from today's loans: the badges beside it count the same day.
    if (mOwner && mOwner->wCollections)
        mOwner->wCollections->RecountIfTheDayChanged();
    bool save = saveColumnWidths;
    for (;;) {
        ReloadOnce(save);
        if (!mReloadAgain)
            break;
        mReloadAgain = false;
        save = mReloadAgainSaves;
        mReloadAgainSaves = false;
    }
    // The rows or covers were replaced: what was selected may be gone without a selection change
    // of the display (the gallery's new covers come unselected), so the count, the tool bands and
    // the menus' enabling follow the selection the reload left.
    SelectionChange();
    if (mOwner)
        mOwner->UpdateMenuStatesQOZ();
}

void ViewLibrary::FollowTheDay()
{
    if (mReloading || !mDayShown.isValid() || ViewCollections::Today() == mDayShown)
        return;
    if (ChangesWithTheDay()) {
        mFollowingTheDay = true;
        const auto done = qScopeGuard([this] { mFollowingTheDay = false; });
        Reload(true);
        return;
    }
    mDayShown = ViewCollections::Today();
    // The rows stay; the fees owed their cells show are worked out again as they are painted.
    mList->viewport()->update();
}

bool ViewLibrary::ChangesWithTheDay() const
{
    const TK3Collection* coll = xCurrentlyViewedCollectionRef.get();
    if (!coll)
        return false;
    if (ViewCollections::MembersChangeWithTheDay(*coll))
        return true;
    if (DisplayMode() == 0) {
        const qint64 column = mList->SortedColumn();
        if (column >= 0 && column < coll->Columns.size() && column < mList->ColumnCount()
            && ItemFieldValues::ReadsTheDay(coll->Columns.at(column).DataProvider))
            return true;
    } else if (ItemFieldValues::ReadsTheDay(coll->SortedColumnProvider)) {
        return true;
    }
    return !mSearchText.isEmpty() && ItemFieldValues::ReadsTheDay(mSearchProvider);
}

qint64 ViewLibrary::DisplayMode() const
{
    const qint64 mode = mOwner ? mOwner->xConfigWindow.LibraryViewMode : 0;
    return DisplayModeAvailable(mode) ? mode : 0;
}

bool ViewLibrary::DisplayModeAvailable(qint64 mode) const
{
    switch (mode) {
    case 0:
        return true;
    case 1:
        return bool(GalleryHooks.Fill);
    case 2:
        return bool(CoverFlowHooks.Fill);
    default:
        return false;
    }
}

LibraryContents::CollectionPtr ViewLibrary::SidebarSelection() const
{
    if (!mOwner || !mOwner->wCollections)
        return {};
    SidebarListbox* sidebar = mOwner->wCollections->lstCollections();
    const qint64 row = sidebar ? sidebar->SelectedRowIndex() : -1;
    if (row < 0)
        return {};
    return sidebar->RowTagAt(row).value<LibraryContents::CollectionPtr>();
}

void ViewLibrary::ReloadOnce(bool saveColumnWidths)
{
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven) << "ViewLibrary.Reload()";
    ReloadState state;
    const qint64 mode = DisplayMode();
    mDayShown = ViewCollections::Today();

    // What was selected and where the display stood, to give back when the same collection returns.
    for (const LibraryRecordRef& ref : CurrentRecordRefs(true)) {
        if (ref.item) {
            state.selectedItemIDs.insert(ref.item->UniqueID);
            state.selectedItems.insert(ref.item.get());
        } else if (ref.borrower) {
            state.selectedBorrowerIDs.insert(ref.borrower->UniqueID);
        }
    }
    if (mode == 1) {
        state.savedVertical = GalleryHooks.ScrollPosition ? GalleryHooks.ScrollPosition() : 0;
    } else if (mode == 2) {
        state.savedSecond = CoverFlowHooks.ScrollPosition ? CoverFlowHooks.ScrollPosition() : 0;
    } else {
        state.savedVertical = mList->ScrollPosition();
        state.savedSecond = mList->ScrollPositionX();
    }

    if (saveColumnWidths)
        SaveColumnWidths(-2);
    if (KillThread_List_IconGetterHook)
        KillThread_List_IconGetterHook();

    const QString previousID = xCurrentlyViewedCollectionRef ? xCurrentlyViewedCollectionRef->UniqueID : QString();
    xCurrentlyViewedCollectionRef.reset();
    const bool savedFlag = assigningValues;
    assigningValues = true;
    // Gives the flag back on every way out, a thrown exception included.
    struct FlagGuard {
        bool& flag;
        bool saved;
        ~FlagGuard() { flag = saved; }
    } flagGuard{assigningValues, savedFlag};

    Reload_ResetGUI();
    mPages->setCurrentIndex(int(mode));

    const LibraryContents::CollectionPtr collection = SidebarSelection();
    if (!collection || !mOwner)
        return;
    xCurrentlyViewedCollectionRef = collection;
    state.sameCollection = collection->UniqueID == previousID;
    state.giveBackDisplaySelection = mFollowingTheDay && state.sameCollection;

    mEmptyTrash->setVisible(collection->UniqueID == QLatin1String("TRASH"));
    mHeaderBar->SetCaption(collection->Name);
    Reload_SetupListboxHeaders();
    // The list's font before its rows: a change of font lays out every row of the list again.
    // UpdateIcons, after the fill, then finds it set.
    mList->SetFontSize(ListFontSize(*collection));

    CollectRows(state);
    if (mOwner->xConfigWindow.ShowDuplicates)
        KeepDuplicates(state);
    FilterBySearch(state);
    RefreshLentItemKeys();
    FillList(state);

}

void ViewLibrary::Reload_ResetGUI()
{
    xCurrentlyViewedCollectionRef.reset();
    mEmptyTrash->hide();
    mHeaderBar->SetCaption(tr("No Collection Selected"));
    mHeaderBar->SetTinyCaption(QString());
    // Its room goes too (the gallery and cover flow keep no rows of the list).
    std::vector<LibraryRecordRef>().swap(mRecords);
    mList->RemoveAllRows();
    mList->SetHeaderAt(0, QStringLiteral(" "));
    mList->SetColumnWidths(QString());
    mList->SetColumnCount(1);
    mList->SetSortingColumn(-1);
    mList->SetHasHeader(false);
    mList->SetShowGridLines(mOwner && mOwner->xConfigWindow.ShowGridlines);
    if (GalleryHooks.Clear)
        GalleryHooks.Clear();
    if (CoverFlowHooks.Clear)
        CoverFlowHooks.Clear();
    UpdateCount();
}

void ViewLibrary::Reload_SetupListboxHeaders()
{
    TK3Collection& coll = *xCurrentlyViewedCollectionRef;
    mList->SetHasHeader(true);
    if (coll.Columns.isEmpty()) {
        // A collection without columns gets the title column, sorted by it; the next save keeps it.
        coll.Columns.append(TK3CollectionColumn(QStringLiteral("Title"), 300));
        coll.SortedColumnDirection = 1;
        coll.SortedColumnProvider = QStringLiteral("Title");
    }
    QList<qint64> widths;
    for (const TK3CollectionColumn& column : std::as_const(coll.Columns))
        widths.append(column.Width);
    mList->SetColumnCount(qMax<qint64>(coll.Columns.size(), 1));
    QStringList texts;
    for (qint64 w : widths)
        texts.append(QString::number(w));
    mList->SetColumnWidths(texts.join(QLatin1Char(',')));
    const bool borrowers = coll.UniqueID == QLatin1String("BORROWERS");
    for (qsizetype j = 0; j < coll.Columns.size(); ++j) {
        const QString& key = coll.Columns.at(j).DataProvider;
        mList->SetHeaderAt(j, borrowers ? TK3BorrowerAccount::DataProvider2English(key)
                                        : ItemFieldCatalogue::DataProvider2English(key));
    }
}

void ViewLibrary::CollectRows(ReloadState& state)
{
    const TK3Collection& coll = *xCurrentlyViewedCollectionRef;
    const LibraryDocument& doc = mOwner->Document();
    const QList<LibraryContents::ItemPtr>& items = doc.xInventoryItems();
    const QString& id = coll.UniqueID;

    static const QHash<QString, qint64> kindOf = {
        {QStringLiteral("BOOKS"), TK3Record::KindBook},          {QStringLiteral("ELECTRONICS"), TK3Record::KindElectronics},
        {QStringLiteral("GENERAL"), TK3Record::KindMiscellaneous}, {QStringLiteral("MOVIES"), TK3Record::KindMovie},
        {QStringLiteral("MUSIC"), TK3Record::KindMusic},         {QStringLiteral("SOFTWARE"), TK3Record::KindSoftware},
        {QStringLiteral("VIDEOGAMES"), TK3Record::KindVideoGame}};

    // The item each ID names: the last of several with the same ID. The IDs are hashed on every
    // core.
    using ItemRef = const LibraryContents::ItemPtr*;
    struct Lookup {
        std::vector<ItemRef> list;
        ReloadState::Positions<ItemRef> positions;
    };
    const size_t count = size_t(items.size());
    const auto lookup = [&items, count]() {
        std::vector<quint32> hashes(count);
        ForRanges(count, 5000, [&](size_t from, size_t to, size_t) {
            for (size_t i = from; i < to; ++i)
                hashes[i] = IdHash(items.at(qsizetype(i))->UniqueID);
        });
        Lookup map;
        map.list.reserve(count);
        map.positions.prepare(count);
        for (size_t i = 0; i < count; ++i)
            map.positions.set(map.list, &items.at(qsizetype(i)), hashes[i]);
        return map;
    };
    // When the document holds no two items of one ID (its index knows), the items are taken as
    // they come: no ID is hashed or compared. Reading each item's ID costs a trip to memory.
    const bool unique = doc.ItemIDsUnique();
    // The items a test of the item alone keeps: tested, and their IDs hashed, on every core; then
    // set in list order.
    const auto keepWhere = [&](const auto& keep) {
        std::vector<quint32> hashes(count);
        std::vector<char> kept(count, 0);
        ForRanges(count, 5000, [&](size_t from, size_t to, size_t range) {
            for (size_t i = from; i < to; ++i) {
                const TK3Record& item = *items.at(qsizetype(i));
                if (keep(item, range)) {
                    kept[i] = 1;
                    if (!unique)
                        hashes[i] = IdHash(item.UniqueID);
                }
            }
        });
        for (size_t i = 0; i < count; ++i)
            if (kept[i]) {
                if (unique)
                    state.items.push_back(&items.at(qsizetype(i)));
                else
                    state.setItem(&items.at(qsizetype(i)), hashes[i]);
            }
    };
    // The items named by a list of IDs, each once, in the order first named; null for none.
    std::vector<char> named;
    const auto nameItem = [&](const LibraryContents::ItemPtr* item) {
        if (!unique) {
            state.setItem(item);
            return;
        }
        const size_t at = size_t(item - items.constData());
        if (named.empty())
            named.assign(count, 0);
        if (!named[at]) {
            named[at] = 1;
            state.items.push_back(item);
        }
    };
    // With unique IDs the document's own index finds an item. Otherwise an ID written as the item
    // has it names the last item of that exact ID, and one written in other letters the item the
    // document's index finds without case, as the sidebar counts it.
    std::optional<Lookup> map;
    const auto itemNamed = [&](const QString& uid) -> const LibraryContents::ItemPtr* {
        if (!unique) {
            if (!map)
                map = lookup();
            if (const ItemRef* found = map->positions.value(map->list, uid, IdHash(uid)))
                return *found;
        }
        const qint64 at = doc.ReturnItemArrayPosFromUID(uid);
        return at >= 0 ? &items.at(at) : nullptr;
    };

    state.items.reserve(count);
    if (!unique)
        state.itemPositions.prepare(count);
    if (id == QLatin1String("MASTERLIBRARY")) {
        keepWhere([](const TK3Record& item, size_t) { return !item.WasInTrash; });
    } else if (kindOf.contains(id)) {
        const qint64 kind = kindOf.value(id);
        keepWhere([kind](const TK3Record& item, size_t) { return item.RecordType == kind && !item.WasInTrash; });
    } else if (id == QLatin1String("LASTIMPORT")) {
        // As the badge counts it: an imported item put in the Trash shows there alone.
        keepWhere([](const TK3Record& item, size_t) { return item.WasLastImport && !item.WasInTrash; });
    } else if (id == QLatin1String("RECENTLYADDED")) {
        // An item without a date added is not recent (it would otherwise fail the whole view).
        const qint64 cutoff = TK3RecordNaming::RecentlyAddedCutoff(QDateTime::currentDateTime());
        keepWhere([cutoff](const TK3Record& item, size_t) {
            return !item.WasInTrash && TK3RecordNaming::WasRecentlyAdded(item, cutoff);
        });
    } else if (id == QLatin1String("BORROWERS")) {
        for (const auto& borrower : doc.xBorrowers())
            state.setBorrower(borrower);
    } else if (id == QLatin1String("BORROWED") || id == QLatin1String("OVERDUE")) {
        const bool overdue = id == QLatin1String("OVERDUE");
        for (const auto& loan : doc.xBorrowRecords()) {
            if (overdue ? !loan->IsOverdue() : loan->IsReturned())
                continue;
            if (const LibraryContents::ItemPtr* item = itemNamed(loan->ParentItemUID))
                nameItem(item);
        }
    } else if (id == QLatin1String("TRASH")) {
        keepWhere([](const TK3Record& item, size_t) { return item.WasInTrash; });
    } else if (id == QLatin1String("SUMMARY")) {
        // The summary page stands in the view's place; no rows.
    } else if (coll.SmartCollection) {
        // The items are matched on every core, one matcher to a range, without the document (which
        // is for this thread only). Where the rules read the loan fields, which show something only
        // for an item with loans and only with the document, such items are matched here first.
        QHash<const TK3Record*, bool> withLoans;
        if (ItemSmartMatch::RulesReadLoans(coll) && !doc.xBorrowRecords().isEmpty()) {
            const ItemSmartMatch matcher(coll);
            for (const auto& item : items)
                if (!item->WasInTrash && doc.ItemMayHaveLoans(*item))
                    withLoans.insert(item.get(), matcher.Matches(*item, &doc));
        }
        std::vector<ItemSmartMatch> matchers;
        for (size_t r = 0, ranges = RangeCount(count, 5000); r < ranges; ++r)
            matchers.emplace_back(coll);
        keepWhere([&matchers, &withLoans](const TK3Record& item, size_t range) {
            if (item.WasInTrash)
                return false;
            if (const auto found = withLoans.constFind(&item); found != withLoans.constEnd())
                return *found;
            return matchers[range].Matches(item, nullptr);
        });
    } else {
        for (const QString& member : coll.MemberUIDs) {
            const LibraryContents::ItemPtr* item = itemNamed(member);
            if (item && !(*item)->WasInTrash)
                nameItem(item);
        }
    }
}

void ViewLibrary::KeepDuplicates(ReloadState& state) const
{
    // One tally per identifying field (ISBN and ISBN13 share one); a title counts within its kind.
    // Each item adds a key to a tally once, however many of its fields give that key, and a value of
    // blanks only is no value: so an item is a duplicate only through another item.
    enum { Sku, Isbn, Upc, Title, Ean, Tallies };
    std::array<QHash<QString, int>, Tallies> tallies;
    const auto keysOf = [](const TK3Record& item) {
        std::array<QStringList, Tallies> keys;
        const auto add = [&keys](int tally, const QString& key) {
            if (!key.isEmpty() && !keys[size_t(tally)].contains(key))
                keys[size_t(tally)].append(key);
        };
        add(Sku, MatchKey(item.SKU));
        add(Isbn, MatchKey(item.ISBN));
        add(Isbn, MatchKey(item.ISBN13));
        add(Upc, MatchKey(item.UPC));
        const QString title = MatchKey(item.Title);
        if (!title.isEmpty())
            add(Title, QString::number(item.RecordType) + QLatin1Char(':') + title);
        add(Ean, MatchKey(item.EAN));
        return keys;
    };
    std::vector<std::array<QStringList, Tallies>> itemKeys;
    itemKeys.reserve(state.items.size());
    for (const LibraryContents::ItemPtr* item : state.items) {
        itemKeys.push_back(keysOf(**item));
        for (int t = 0; t < Tallies; ++t)
            for (const QString& key : itemKeys.back()[size_t(t)])
                ++tallies[size_t(t)][key];
    }
    std::vector<const LibraryContents::ItemPtr*> kept;
    for (size_t i = 0; i < state.items.size(); ++i) {
        bool duplicate = false;
        for (int t = 0; t < Tallies && !duplicate; ++t)
            for (const QString& key : itemKeys[i][size_t(t)])
                if (tallies[size_t(t)].value(key) > 1) {
                    duplicate = true;
                    break;
                }
        if (duplicate)
            kept.push_back(state.items[i]);
    }
    state.items = std::move(kept);

    QHash<QString, int> names;
    std::vector<QString> nameKeys;
    for (const auto& borrower : state.borrowers) {
        nameKeys.push_back(MatchKey(borrower->GetFullName()));
        if (!nameKeys.back().isEmpty())
            ++names[nameKeys.back()];
    }
    std::vector<LibraryContents::BorrowerPtr> keptBorrowers;
    for (size_t i = 0; i < state.borrowers.size(); ++i)
        if (!nameKeys[i].isEmpty() && names.value(nameKeys[i]) > 1)
            keptBorrowers.push_back(state.borrowers[i]);
    state.borrowers = std::move(keptBorrowers);
}

void ViewLibrary::FilterBySearch(ReloadState& state)
{
    const QString text = mSearchText;
    const QString scope = mSearchProvider;
    state.rows.reserve(state.items.size() + state.borrowers.size());
    if (text.isEmpty()) {
        for (const LibraryContents::ItemPtr* item : state.items)
            state.rows.push_back({*item, nullptr});
        for (auto& borrower : state.borrowers)
            state.rows.push_back({nullptr, std::move(borrower)});
        return;
    }
    const LibraryDocument& doc = mOwner->Document();
    const bool everywhere = scope.isEmpty() || scope == kEverywhere;
    if (everywhere) {
        std::vector<const TK3Record*> pointers;
        pointers.reserve(state.items.size());
        for (const LibraryContents::ItemPtr* item : state.items)
            pointers.push_back(item->get());
        std::vector<char> answers;
        const quint64 generation = mSearchGeneration.load();
        ItemQuickSearch::MatchEach(text, pointers, answers, &mSearchGeneration, generation);
        // A newer text stopped the search: its own reload follows, so what is shown until then
        // only has to be consistent, not complete.
        for (size_t i = 0; i < state.items.size(); ++i)
            if (answers[i])
                state.rows.push_back({*state.items[i], nullptr});
        for (const auto& borrower : state.borrowers)
            if (borrower->ContainsString(text))
                state.rows.push_back({nullptr, borrower});
        return;
    }
    for (const LibraryContents::ItemPtr* item : state.items)
        if (ItemFieldValues::GetDataProviderValueAsDisplay(**item, true, &doc, scope).contains(text, Qt::CaseInsensitive))
            state.rows.push_back({*item, nullptr});
    for (const auto& borrower : state.borrowers)
        if (borrower->GetDataProviderValueAsDisplay(true, &doc, scope).contains(text, Qt::CaseInsensitive))
            state.rows.push_back({nullptr, borrower});
}

TK3FieldValue ViewLibrary::FieldValueOf(const LibraryRecordRef& record, const QString& key) const
{
    const LibraryContents* doc = mOwner ? &mOwner->Document() : nullptr;
    if (record.item)
        return ItemFieldValues::GetDataProviderValueAsClass(*record.item, true, doc, key);
    if (record.borrower)
        return record.borrower->GetDataProviderValueAsClass(true, doc, key);
    return {};
}

ViewLibrary::SortKey ViewLibrary::MakeSortKey(const QVariant& v) const
{
    SortKey key;
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
        key.empty = true;
        return key;
    }
    if (IsNumericVariant(v)) {
        key.number = v.toDouble();
    } else if (v.typeId() == QMetaType::QDateTime) {
        key.number = double(v.toDateTime().toSecsSinceEpoch());
    } else {
        const QString text = v.toString();
        // Only digits, signs, points and exponents can make a number: most texts are ruled out
        // without the number pattern.
        const bool mayBeNumber = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
            const char16_t u = ch.unicode();
            return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u'e' || u == u'E';
        });
        bool numeric = false;
        if (mayBeNumber) {
            // Keys are made on several threads; the number patterns are shared.
            static QMutex patterns;
            QMutexLocker lock(&patterns);
            numeric = UniversalExtension::IsNumericQOZ(text);
            if (numeric)
                key.number = UniversalExtension::ValQOZ(text);
        }
        if (!numeric) {
            key.rank = 1;
            const std::vector<char16_t>& letters = BaseLetters();
            key.folded = text.toCaseFolded();
            const char16_t* folded = reinterpret_cast<const char16_t*>(key.folded.constData());
            const qsizetype size = key.folded.size();
            qsizetype firstChanged = 0;
            while (firstChanged < size && letters[folded[firstChanged]] == folded[firstChanged])
                ++firstChanged;
            key.plain = firstChanged == size;
            key.base = key.folded; // shared while no letter changes
            if (!key.plain) {
                char16_t* data = reinterpret_cast<char16_t*>(key.base.data());
                for (qsizetype i = firstChanged; i < size; ++i)
                    data[i] = letters[data[i]];
            }
            const char16_t* base = reinterpret_cast<const char16_t*>(key.base.constData());
            key.longer = size > qsizetype(SortKey::kPrefixWords) * 4;
            for (qsizetype i = 0; i < qsizetype(SortKey::kPrefixWords) * 4; ++i) {
                quint64& word = key.prefix[size_t(i / 4)];
                word = (word << 16) | (i < size ? quint64(base[i]) : 0);
            }
        }
    }
    if (std::isnan(key.number))
        key.number = 0;
    return key;
}

std::vector<int> ViewLibrary::SortedOrder(
    const std::vector<const LibraryRecordRef*>& rows, const QString& fieldKey, qint64 direction) const
{
    const size_t n = rows.size();
    // The sort values and their keys of the rows on every core: collation keys are the costly
    // part of a sort of many texts. A field of an item that needs no loan data is worked out on
    // any thread; loan fields and borrowers read the document, on this thread only.
    bool anyThread = false;
    for (const LibraryRecordRef* row : rows)
        if (row->item) {
            anyThread = ItemFieldValues::GetDataProviderValueAsClass(*row->item, true, nullptr, fieldKey)
                            .VariantType
                != TK3FieldValue::KindUndecided;
            break;
        }
    std::vector<QVariant> values(n);
    std::vector<char> done(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (!anyThread || !rows[i]->item) {
            values[i] = FieldValueOf(*rows[i], fieldKey).SortValue;
            done[i] = 1;
        }
    std::vector<SortKey> keys(n);
    ForRanges(n, 5000, [&](size_t from, size_t to, size_t) {
        for (size_t i = from; i < to; ++i) {
            if (done[i])
                keys[i] = MakeSortKey(values[i]);
            else
                keys[i] = MakeSortKey(ItemFieldValues::GetSortValue(*rows[i]->item, fieldKey));
        }
    });
    const int sign = direction == -1 ? -1 : 1;
    // SortKey::compare's order, worked out in parts: numbers and texts sort apart, every number
    // before every text (after, reversed). The numbers compare by one whole number each, made so
    // that its order is theirs. Ties keep the rows' order.
    std::vector<NumberEntry> numbers;
    std::vector<int> texts;
    numbers.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const SortKey& key = keys[i];
        if (key.rank == 1)
            texts.push_back(int(i));
        else
            numbers.push_back({ NumberOrder(key.number), key.empty, int(i) });
    }
    StableSortOnEveryCore(numbers, [sign](const NumberEntry& a, const NumberEntry& b) {
        return sign * CompareNumberPlaces(a.order, a.empty, b.order, b.empty) < 0;
    });
    StableSortOnEveryCore(texts,
        [&keys, sign](int ia, int ib) { return sign * keys[size_t(ia)].compareText(keys[size_t(ib)]) < 0; });
    std::vector<int> order;
    order.reserve(n);
    if (sign < 0)
        order.insert(order.end(), texts.begin(), texts.end());
    for (const NumberEntry& entry : numbers)
        order.push_back(entry.row);
    if (sign > 0)
        order.insert(order.end(), texts.begin(), texts.end());
    return order;
}

void ViewLibrary::FillList(ReloadState& state)
{
    TK3Collection& coll = *xCurrentlyViewedCollectionRef;
    const LibraryDocument& doc = mOwner->Document();
    const qint64 mode = DisplayMode();

    mEmptyTrash->setEnabled(!mEmptyTrash->isHidden() && !state.rows.empty());

    // The list's sort column: the first column that shows the collection's sort key.
    qint64 sortColumn = -1;
    for (qsizetype i = 0; i < coll.Columns.size(); ++i)
        if (coll.Columns.at(i).DataProvider == coll.SortedColumnProvider) {
            sortColumn = i;
            break;
        }
    // The list shows the collection's sort column and direction in every display mode: the
    // gallery and the cover flow leave it without rows, but what leaves the view (another
    // collection, another mode, a save, a close) reads the sort back from it, which must then
    // find the collection's own.
    const auto markListSort = [&] {
        if (sortColumn < 0)
            return;
        mList->SetColumnSortDirection(sortColumn, coll.SortedColumnDirection);
        mList->SetHeadingIndex(sortColumn);
        mList->SetColumnSortDirection(sortColumn, coll.SortedColumnDirection);
    };

    if (mode == 1 || mode == 2) {
        markListSort();
        // The canvases get their rows already in the order of the sort key, on every fill.
        std::vector<int> order = coll.SortedColumnProvider.isEmpty()
            ? std::vector<int>()
            : SortedOrder(RowPointers(state.rows), coll.SortedColumnProvider, 1);
        QList<LibraryRecordRef> rows;
        rows.reserve(qsizetype(state.rows.size()));
        for (size_t i = 0; i < state.rows.size(); ++i)
            rows.append(state.rows[order.empty() ? i : size_t(order[i])]);
        DisplayHooks& hooks = mode == 1 ? GalleryHooks : CoverFlowHooks;
        if (!rows.isEmpty() && hooks.Fill)
            hooks.Fill(rows, mLentItemKeys, coll.FontSize, coll.SortedColumnProvider);
        if (mode == 1 && state.sameCollection && GalleryHooks.SetScrollPosition)
            GalleryHooks.SetScrollPosition(state.savedVertical);
        if (mode == 1 && state.giveBackDisplaySelection)
            GiveBackDisplaySelection(state, mode);
    } else {
        // The list keeps each row's tag only, an index into mRecords: the cells are made from the
        // record when they are painted or read. Only the sort column's values are worked out here.
        const size_t n = state.rows.size();
        std::vector<int> order;
        if (sortColumn >= 0 && n > 1)
            order = SortedOrder(RowPointers(state.rows), coll.Columns.at(sortColumn).DataProvider,
                coll.SortedColumnDirection);
        mRecords.clear();
        mRecords.reserve(n);
        std::vector<qint64> tags(n);
        for (size_t i = 0; i < n; ++i) {
            mRecords.push_back(std::move(state.rows[order.empty() ? i : size_t(order[i])]));
            tags[i] = qint64(i);
        }
        mList->BeginBulkLoadQOZ();
        mList->AddRowsOnDemandQOZ(tags);
        mList->EndBulkLoadQOZ();
        // The rows already stand in the sort's order: the list only shows its sort column.
        markListSort();
        if (state.sameCollection) {
            mList->SetScrollPositionX(state.savedSecond);
            mList->SetScrollPosition(state.savedVertical);
            if (!state.selectedItemIDs.isEmpty() || !state.selectedBorrowerIDs.isEmpty()) {
                // One selection of runs of rows, given in one call: row by row, each selection
                // change would be merged and announced on its own, which grows with the square of
                // a large selection.
                // The rows whose records were selected are found by identity, and their IDs
                // compared. When that finds every selected ID and the document holds no two items of
                // one ID, no other row can show one: the other rows' IDs (a trip to memory each) are
                // not read. Otherwise every row's ID is compared.
                const qint64 rowCount = qint64(mRecords.size());
                std::vector<char> chosenRows(size_t(rowCount), 0);
                bool complete = false;
                if (state.selectedBorrowerIDs.isEmpty() && doc.ItemIDsUnique()) {
                    QSet<QString> found;
                    for (qint64 row = 0; row < rowCount; ++row) {
                        const TK3Record* item = mRecords[size_t(row)].item.get();
                        if (item && state.selectedItems.contains(item) && state.selectedItemIDs.contains(item->UniqueID)) {
                            chosenRows[size_t(row)] = 1;
                            found.insert(item->UniqueID);
                        }
                    }
                    complete = found.size() == state.selectedItemIDs.size();
                }
                if (!complete)
                    for (qint64 row = 0; row < rowCount; ++row) {
                        const LibraryRecordRef& ref = mRecords[size_t(row)];
                        chosenRows[size_t(row)] =
                            (ref.item && state.selectedItemIDs.contains(ref.item->UniqueID)) ||
                            (ref.borrower && state.selectedBorrowerIDs.contains(ref.borrower->UniqueID));
                    }
                QList<QPair<qint64, qint64>> runs;
                qint64 runStart = -1;
                for (qint64 row = 0; row <= rowCount; ++row) {
                    const bool chosen = row < rowCount && chosenRows[size_t(row)];
                    if (chosen && runStart < 0)
                        runStart = row;
                    if (!chosen && runStart >= 0) {
                        runs.append({runStart, row - 1});
                        runStart = -1;
                    }
                }
                if (!runs.isEmpty()) {
                    if (mList->MultipleSelection())
                        mList->SetSelectedRunsQOZ(runs);
                    else
                        mList->SetSelected(runs.first().first, true);
                }
            }
        }
    }
    if (CoverFlowHooks.SetScrollPosition)
        CoverFlowHooks.SetScrollPosition(0);
    if (mode == 2 && state.giveBackDisplaySelection)
        GiveBackDisplaySelection(state, mode);
    UpdateIcons();
    UpdateCount();
}

void ViewLibrary::GiveBackDisplaySelection(const ReloadState& state, qint64 mode)
{
    if (state.selectedItemIDs.isEmpty() && state.selectedBorrowerIDs.isEmpty())
        return;
    if (mode == 1) {
        // Every cover of a record still shown, in one selection change; the scroll stays.
        if (GalleryHooks.SelectUIDs)
            GalleryHooks.SelectUIDs(state.selectedItemIDs.values(), state.selectedBorrowerIDs.values());
        return;
    }
    if (mode != 2 || !CoverFlowHooks.Records || !CoverFlowHooks.ShowInFront)
        return;
    // The record that stood in front, found by identity first and then by ID; the first cover
    // stays in front where it is no longer shown.
    const QList<LibraryRecordRef> shown = CoverFlowHooks.Records(false);
    qint64 byID = -1;
    for (qint64 i = 0; i < shown.size(); ++i) {
        const LibraryRecordRef& ref = shown.at(i);
        if (ref.item && state.selectedItems.contains(ref.item.get())) {
            CoverFlowHooks.ShowInFront(i);
            return;
        }
        if (byID < 0
            && ((ref.item && state.selectedItemIDs.contains(ref.item->UniqueID))
                || (ref.borrower && state.selectedBorrowerIDs.contains(ref.borrower->UniqueID))))
            byID = i;
    }
    if (byID >= 0)
        CoverFlowHooks.ShowInFront(byID);
}

// ---------------------------------------------------------------- search band

void ViewLibrary::SetSearchText(const QString& text)
{
    if (text == mSearchText)
        return;
    mSearchText = text;
    // A search still running for the older text stops; the reload for this one runs once the
    // keystrokes waiting in the event loop have all arrived.
    ++mSearchGeneration;
    if (!mSearchReloadPending) {
        mSearchReloadPending = true;
        QTimer::singleShot(0, this, [this] {
            if (mSearchReloadPending)
                Reload(true);
        });
    }
}

void ViewLibrary::SetSearchProvider(const QString& key)
{
    mSearchProvider = key;
}

void ViewLibrary::TypeSearchText(const QString& text)
{
    mSearchBar->CurrentSearchProvider.clear();
    mSearchBar->txtSearch()->setText(text);
}

// ---------------------------------------------------------------- widths, counts, pictures

void ViewLibrary::SaveColumnWidths(qint64 column)
{
    if (!xCurrentlyViewedCollectionRef || assigningValues)
        return;
    TK3Collection& coll = *xCurrentlyViewedCollectionRef;
    bool changed = false;
    const qint64 count = qMin<qint64>(mList->ColumnCount(), coll.Columns.size());
    for (qint64 j = 0; j < count; ++j) {
        const qint64 actual = mList->ColumnWidthActual(j);
        if (coll.Columns[j].Width != actual) {
            coll.Columns[j].Width = actual;
            changed = true;
        }
    }
    qint64 stored = -1;
    for (qsizetype j = 0; j < coll.Columns.size(); ++j)
        if (coll.Columns.at(j).DataProvider == coll.SortedColumnProvider)
            stored = j;
    if (column == -2)
        column = mList->HeadingIndex();
    if (column != stored) {
        if (column == -1 && !coll.SortedColumnProvider.isEmpty()) {
            coll.SortedColumnProvider.clear();
            changed = true;
        } else if (column >= 0 && column < coll.Columns.size() &&
                   coll.Columns.at(column).DataProvider != coll.SortedColumnProvider) {
            coll.SortedColumnProvider = coll.Columns.at(column).DataProvider;
            changed = true;
        }
    }
    if (stored != -1 && stored < mList->ColumnCount()) {
        const qint64 direction = mList->ColumnSortDirection(stored);
        if (direction != coll.SortedColumnDirection) {
            coll.SortedColumnDirection = direction;
            changed = true;
        }
    }
    if (changed && mOwner)
        mOwner->SetContentsChanged(true);
}

void ViewLibrary::RefreshLentItemKeys()
{
    mLentItemKeys.clear();
    if (!mOwner)
        return;
    for (const auto& loan : mOwner->Document().xBorrowRecords())
        if (loan->IsOpen())
            mLentItemKeys.insert(loan->ParentItemUID.toCaseFolded());
}

void ViewLibrary::UpdateIcons()
{
    // The pictures show which items are lent: a loan change reaches the view through here.
    RefreshLentItemKeys();
    if (xCurrentlyViewedCollectionRef)
        mList->SetFontSize(ListFontSize(*xCurrentlyViewedCollectionRef));
    if (auto* displays = findChild<ViewLibraryDisplays*>(QString(), Qt::FindDirectChildrenOnly))
        displays->UpdateListIcons();
    const qint64 mode = DisplayMode();
    if (mode == 1 && GalleryHooks.UpdateIcons)
        GalleryHooks.UpdateIcons();
    else if (mode == 2 && CoverFlowHooks.UpdateIcons)
        CoverFlowHooks.UpdateIcons();
}

void ViewLibrary::UpdateCount()
{
    const qint64 mode = DisplayMode();
    const DisplayHooks* hooks = mode == 1 ? &GalleryHooks : mode == 2 ? &CoverFlowHooks : nullptr;
    const auto count = [&](bool selectedOnly) -> qint64 {
        if (!hooks)
            return selectedOnly ? mList->SelCount() : mList->ListCount();
        return hooks->Count ? hooks->Count(selectedOnly) : CurrentRecordRefs(selectedOnly).size();
    };
    const qint64 all = count(false);
    const qint64 selected = count(true);
    QString line = all == 1 ? QStringLiteral("1 item") : QString::number(all) + QStringLiteral(" items");
    if (selected > 0)
        line += QStringLiteral(", ") + QString::number(selected) + QStringLiteral(" selected");
    mHeaderBar->SetTinyCaption(line);
}

const QStringList& ViewLibrary::LoanFields()
{
    static const QStringList fields = {QStringLiteral("BorrowDueDate"), QStringLiteral("BorrowedDate"),
                                       QStringLiteral("BorrowerName"), QStringLiteral("kAbsValFieldBorrowLateFee"),
                                       QStringLiteral("BorrowLateFeeCalculated")};
    return fields;
}

void ViewLibrary::SortAgainIfSortedBy(const QStringList& touchedFields, const QList<LibraryContents::ItemPtr>& items)
{
    if (DisplayMode() != 0 || !xCurrentlyViewedCollectionRef || touchedFields.isEmpty())
        return;
    const qint64 column = mList->SortedColumn();
    const auto& columns = xCurrentlyViewedCollectionRef->Columns;
    if (column < 0 || column >= columns.size() || column >= mList->ColumnCount()
        || !touchedFields.contains(columns.at(column).DataProvider))
        return;
    const qint64 scroll = mList->ScrollPosition();
    // The rows' selection travels with them.
    if (!PlaceChangedRows(items, columns.at(column).DataProvider, mList->ColumnSortDirection(column)))
        mList->Sort();
    mList->SetScrollPosition(scroll);
}

const LibraryRecordRef& ViewLibrary::RowRecordInPlace(qint64 row) const
{
    static const LibraryRecordRef kNone;
    const qint64 index = mList->RowTagAt(row).toLongLong();
    return index >= 0 && index < qint64(mRecords.size()) ? mRecords[size_t(index)] : kNone;
}

bool ViewLibrary::PlaceChangedRows(const QList<LibraryContents::ItemPtr>& items, const QString& key, qint64 direction)
{
    // The fee owed grows with the days: after midnight the rows that did not change are no longer
    // in the order the last sort left them, so only a whole sort puts the changed ones right.
    if (ItemFieldValues::ReadsTheDay(key))
        return false;
    const qint64 n = mList->ListCount();
    if (items.isEmpty() || n < 2 || double(items.size()) * std::log2(double(n)) >= double(n))
        return false;
    QSet<const TK3Record*> changed;
    for (const auto& item : items)
        if (item)
            changed.insert(item.get());
    // The changed rows, and the others as the last sort left them.
    std::vector<int> moved;
    std::vector<int> others;
    others.reserve(size_t(n));
    for (qint64 row = 0; row < n; ++row) {
        const TK3Record* item = RowRecordInPlace(row).item.get();
        (item && changed.contains(item) ? moved : others).push_back(int(row));
    }
    if (moved.empty())
        return true;
    if (double(moved.size()) * std::log2(double(n)) >= double(n))
        return false;
    // Only the rows a search compares with get a value.
    std::unordered_map<int, SortKey> keys;
    const auto keyOf = [&](int row) -> const SortKey& {
        auto found = keys.find(row);
        if (found == keys.end())
            found = keys.emplace(row, MakeSortKey(FieldValueOf(RowRecordInPlace(row), key).SortValue)).first;
        return found->second;
    };
    const int sign = direction == -1 ? -1 : 1;
    // Row a stands before row b in a stable sort: it sorts before, or equal and above.
    const auto before = [&](int a, int b) {
        const int c = sign * keyOf(a).compare(keyOf(b));
        return c != 0 ? c < 0 : a < b;
    };
    std::sort(moved.begin(), moved.end(), before);
    // Each changed row goes after every other row that stands before it; the places grow with the
    // changed rows' order, so each search starts at the last one's place.
    std::vector<int> order;
    order.reserve(size_t(n));
    auto from = others.cbegin();
    for (const int row : moved) {
        const auto place = std::partition_point(from, others.cend(), [&](int other) { return before(other, row); });
        order.insert(order.end(), from, place);
        order.push_back(row);
        from = place;
    }
    order.insert(order.end(), from, others.cend());
    bool same = true;
    for (size_t i = 0; i < order.size() && same; ++i)
        same = order[i] == int(i);
    if (!same)
        mList->ReorderRowsQOZ(order);
    return true;
}

void ViewLibrary::RefreshChangedRows(const QList<LibraryContents::ItemPtr>& items, const QStringList& touchedFields)
{
    const TK3Collection* coll = xCurrentlyViewedCollectionRef.get();
    if (coll && mOwner && coll->SmartCollection && !coll->IsStatic()) {
        // Whether each changed item is shown, from one pass over the shown records; then whether
        // the rules take it now. The other collections' rows do not depend on the edited fields.
        QHash<const TK3Record*, bool> shown;
        for (const auto& item : items)
            if (item)
                shown.insert(item.get(), false);
        const auto see = [&shown](const LibraryRecordRef& ref) {
            if (const auto found = shown.find(ref.item.get()); found != shown.end())
                *found = true;
        };
        if (DisplayMode() == 0) {
            for (const LibraryRecordRef& ref : mRecords)
                see(ref);
        } else {
            for (const LibraryRecordRef& ref : CurrentRecordRefs(false))
                see(ref);
        }
        const ItemSmartMatch matcher(*coll);
        const LibraryDocument& doc = mOwner->Document();
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            const bool taken = !it.key()->WasInTrash && matcher.Matches(*it.key(), &doc);
            if (taken != it.value()) {
                Reload(true);
                return;
            }
        }
    }
    SortAgainIfSortedBy(touchedFields, items);
    mList->viewport()->update();
}

LibraryRecordRef ViewLibrary::RowRecord(qint64 row) const
{
    if (row < 0 || row >= mList->ListCount())
        return {};
    const qint64 index = mList->RowTagAt(row).toLongLong();
    if (index < 0 || index >= qint64(mRecords.size()))
        return {};
    return mRecords[size_t(index)];
}

QList<LibraryRecordRef> ViewLibrary::CurrentRecordRefs(bool selectedOnly) const
{
    const qint64 mode = DisplayMode();
    if (mode == 1)
        return GalleryHooks.Records ? GalleryHooks.Records(selectedOnly) : QList<LibraryRecordRef>();
    if (mode == 2)
        return CoverFlowHooks.Records ? CoverFlowHooks.Records(selectedOnly) : QList<LibraryRecordRef>();
    QList<LibraryRecordRef> refs;
    if (!selectedOnly) {
        const qint64 count = mList->ListCount();
        refs.reserve(count);
        for (qint64 row = 0; row < count; ++row) {
            const LibraryRecordRef ref = RowRecord(row);
            if (!ref.IsNull())
                refs.append(ref);
        }
        return refs;
    }
    // The selection's runs of rows, not a test of every row against the selection.
    QList<int> rows;
    for (const QItemSelectionRange& range : mList->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        const LibraryRecordRef ref = RowRecord(row);
        if (!ref.IsNull())
            refs.append(ref);
    }
    return refs;
}

QString ViewLibrary::CellText(qint64 tag, qint64 column) const
{
    if (!xCurrentlyViewedCollectionRef || tag < 0 || tag >= qint64(mRecords.size()) || column < 0 ||
        column >= xCurrentlyViewedCollectionRef->Columns.size())
        return {};
    return FieldValueOf(mRecords[size_t(tag)], xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider)
        .DisplayValue;
}

TK3FieldValue ViewLibrary::CellFieldValue(qint64 row, qint64 column) const
{
    if (!xCurrentlyViewedCollectionRef || column < 0 || column >= xCurrentlyViewedCollectionRef->Columns.size())
        return {};
    const LibraryRecordRef ref = RowRecord(row);
    if (ref.IsNull())
        return {};
    return FieldValueOf(ref, xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider);
}

// ---------------------------------------------------------------- the list's events

QString ViewLibrary::EmptyStateMessage(bool* glass) const
{
    const bool searching = !mSearchText.isEmpty();
    const bool duplicates = mOwner && mOwner->xConfigWindow.ShowDuplicates;
    const bool borrowers =
        xCurrentlyViewedCollectionRef && xCurrentlyViewedCollectionRef->UniqueID == QLatin1String("BORROWERS");
    bool g = true;
    QString text;
    if (!xCurrentlyViewedCollectionRef) {
        g = false;
        text = tr("No collection selected.");
    } else if (duplicates) {
        text = searching ? tr("No duplicates found.") : tr("No duplicates in collection.");
    } else if (searching) {
        text = borrowers ? tr("No borrowers found.") : tr("No items found.");
    } else {
        g = false;
        text = borrowers ? tr("No borrowers exist.") : tr("No items in this collection.");
    }
    if (glass)
        *glass = g;
    return text;
}

bool ViewLibrary::lstRecords_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    const qint64 rowHeight = mList->DefaultRowHeight();
    if (mList->ListCount() == 0) {
        if (row != 0)
            return false;
        bool glass = false;
        const QString message = EmptyStateMessage(&glass);
        if (glass)
            ExtensionGraphics::PaintGlassQOZ(g.Painter(), 0, 0, qint64(g.Width), rowHeight, QColor(0xF4, 0xAD, 0xAD),
                                             QColor(0xCC, 0x4D, 0x4F), QColor(0xBC, 0x16, 0x19),
                                             QColor(0x77, 0x05, 0x05), false);
        if (column != 0)
            return false;
        mList->SetProperListTextStyle(g, 0, 0);
        g.DrawingColor = glass ? QColor(Qt::white) : palette().color(QPalette::Disabled, QPalette::Text);
        g.DrawText(message, 4, (double(rowHeight) - g.TextHeight()) / 2 + g.FontAscent(), g.Width - 8, true);
        return false;
    }
    if (!mList->CellInBounds(row, column))
        return false;
    const LibraryRecordRef ref = RowRecord(row);
    if (!ref.item || !xCurrentlyViewedCollectionRef || column >= xCurrentlyViewedCollectionRef->Columns.size() ||
        xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider != kRating)
        return false;
    const float rating = CellFieldValue(row, column).RawValue.toFloat();
    const qint64 top = qint64((rowHeight - ProjectImages::picGreyStarFull().height()) / 2);
    Engine::DrawStarsImage(g.Painter(), rating, true, mList->Selected(row), top,
                           ExtensionGraphics::ScaleFactorQOZ(g.Painter()), 4);
    return false;
}

bool ViewLibrary::lstRecords_CellTextPaint(SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64)
{
    if (!mList->CellInBounds(row, column))
        return false;
    const LibraryRecordRef ref = RowRecord(row);
    if (!ref.item || !xCurrentlyViewedCollectionRef)
        return false;
    if (column < xCurrentlyViewedCollectionRef->Columns.size() &&
        xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider == kRating)
        return true; // the stars are the cell
    if (column != 0 || !mOwner || !mOwner->xConfigWindow.ShowLinksToWeb || ref.item->URL.isEmpty())
        return false;
    const qint64 rowHeight = mList->DefaultRowHeight();
    const qint64 w = qint64(g.Width);
    const PictureQOZ marker = QuickLinkPicture();
    const qint64 left = w - 4 - marker.WidthQOZ();
    const qint64 top = (rowHeight - marker.HeightQOZ()) / 2;
    if (left >= 0)
        ExtensionGraphics::DrawPictureQOZ(g.Painter(), marker, left, top, ExtensionGraphics::ScaleFactorQOZ(g.Painter()));
    const qint64 room = w - 4 - marker.WidthQOZ() - 4 - x;
    if (room <= 8)
        return true;
    g.DrawText(mList->Cell(row, column), double(x), g.FontAscent() + (double(rowHeight) - g.TextHeight()) / 2,
               double(room), true);
    return true;
}

bool ViewLibrary::lstRecords_CellClick(qint64 row, qint64 column, qint64 x, qint64)
{
    if (!mList->CellInBounds(row, column) || !xCurrentlyViewedCollectionRef)
        return false;
    const LibraryRecordRef ref = RowRecord(row);
    if (!ref.item)
        return false;
    if (column < xCurrentlyViewedCollectionRef->Columns.size() &&
        xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider == kRating) {
        const double rating = Engine::GetRatingForXOffset(x, 4);
        ref.item->RatingPersonal = float(rating);
        mList->InvalidateCell(row, column); // the cell is made afresh from the item
        if (mOwner) {
            mOwner->SetContentsChanged(true);
            mOwner->RefreshChangedItems({ref.item}, {kRating});
        }
        return true;
    }
    if (column != 0 || !mOwner || !mOwner->xConfigWindow.ShowLinksToWeb)
        return false;
    const qint64 colWidth = mList->ColumnWidthActual(0);
    const qint64 markerWidth = QuickLinkPicture().WidthQOZ();
    if (x < colWidth - markerWidth - 4 || x > colWidth - 4 || ref.item->URL.isEmpty())
        return false;
    // Item addresses come from imports and web answers: the marker opens web pages only.
    URLOpenerQOZ::OpenWebAddressQOZ(QUrl::fromUserInput(ref.item->URL.toString().trimmed()));
    return true;
}

bool ViewLibrary::lstRecords_KeyDown(const QString& key)
{
    if (mList->SelCount() == 0 || key.isEmpty())
        return false;
    const ushort code = key.at(0).unicode();
    if (code == 13 || code == 3) {
        if (EditSelectionHook)
            EditSelectionHook();
        return true;
    }
    if (code == 127 || code == 8) {
        if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier)
            return false;
        if (mOwner)
            mOwner->Handle_Delete();
        return true;
    }
    return false;
}

bool ViewLibrary::lstRecords_HeaderPressed(qint64 column)
{
    if (!xCurrentlyViewedCollectionRef)
        return true;
    if (!assigningValues)
        SaveColumnWidths(column);
    return false;
}

bool ViewLibrary::lstRecords_SortRows(qint64 column, qint64 direction, std::vector<int>& order)
{
    if (!xCurrentlyViewedCollectionRef || column < 0 || column >= xCurrentlyViewedCollectionRef->Columns.size())
        return false;
    const qint64 n = mList->ListCount();
    std::vector<const LibraryRecordRef*> rows;
    rows.reserve(size_t(n));
    for (qint64 row = 0; row < n; ++row)
        rows.push_back(&RowRecordInPlace(row));
    order = SortedOrder(rows, xCurrentlyViewedCollectionRef->Columns.at(column).DataProvider, direction);
    return true;
}

// ---------------------------------------------------------------- form and tool bands

void ViewLibrary::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mAnchors.Apply(event->size());
}

ToolbandQOZ* ViewLibrary::makeBand(const QString& name, const QString& caption, int left, int width, int edges)
{
    auto* band = new ToolbandQOZ(this);
    band->setObjectName(name);
    band->SetBoxOffset(2);
    band->SetCaption(caption);
    if (!caption.isEmpty()) {
        band->SetDrawTextBevel(true);
        band->SetTextColor(QColor(0x2E, 0x2E, 0x2E));
        band->SetTextColorBevel(QColor(0xA5, 0xA5, 0xA5));
        band->SetTextColorDisabled(QColor(0x45, 0x45, 0x45));
    }
    mAnchors.Place(band, left, 372, width, 49, edges | AnchoredControlsQOZ::Bottom);
    return band;
}

void ViewLibrary::ConnectToolbands()
{
    connect(mSearchBar, &ToolbandSearchBarQOZ::SearchBegin, this, &ViewLibrary::barSearch_SearchBegin);
    mSearchBar->PopulateDropDown = [this](QMenu* menu) { return barSearch_PopulateDropDown(menu); };

    // Each band's picture pair, and its dimmed copy for the disabled look.
    const auto pictures = [](ToolbandQOZ* band, const QImage& pic, const QImage& pic2x) {
        connect(band, &ButtonCanvasQOZ::AskForIcons, band, [band, &pic, &pic2x] {
            band->Icon = PictureQOZ(pic, pic2x);
            band->IconDisabled = band->Icon.MakeDisabledQOZ();
        });
    };
    pictures(mBandEdit, ProjectImages::picToolbandPencil(), ProjectImages::picToolbandPencil2x());
    pictures(mBandAdd, ProjectImages::picToolbandAdd(), ProjectImages::picToolbandAdd2x());
    pictures(mBandInventory, ProjectImages::picToolbandInventory(), ProjectImages::picToolbandInventory2x());
    pictures(mBandDelete, ProjectImages::picToolbandTrash(), ProjectImages::picToolbandTrash2x());
    pictures(mBandWebFinder, ProjectImages::picToolbandWebFinder(), ProjectImages::picToolbandWebFinder2x());

    connect(mBandEdit, &ButtonCanvasQOZ::Action, this, [this] {
        if (mOwner)
            mOwner->Handle_Edit();
    });
    connect(mBandAdd, &ButtonCanvasQOZ::Action, this, &ViewLibrary::cvsBandAdd_Action);
    connect(mBandInventory, &ButtonCanvasQOZ::Action, this, [this] {
        if (mOwner)
            mOwner->ShowInventoryWindow();
    });
    connect(mBandDelete, &ButtonCanvasQOZ::Action, this, [this] {
        if (mOwner)
            mOwner->Handle_Delete();
    });
    connect(mBandWebFinder, &ButtonCanvasQOZ::Action, this, [] { Engine::SearchForNewWebItem(QString(), QString()); });
}

void ViewLibrary::barSearch_SearchBegin(const QString&)
{
    // Every search rebuilds the view from the field's text and the bar's scope; a scope picked with
    // an unchanged (or empty) text reloads too.
    SetSearchProvider(mSearchBar->CurrentSearchProvider);
    const QString text = mSearchBar->txtSearch()->text();
    if (text != mSearchText)
        SetSearchText(text);
    else
        Reload(true);
}

bool ViewLibrary::barSearch_PopulateDropDown(QMenu* menu)
{
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(menu, 0, -1, false, {mSearchBar->CurrentSearchProvider}, catalogue);
    return false;
}

void ViewLibrary::cvsBandAdd_Action(qint64 x, qint64 y)
{
    if (!mOwner)
        return;
    if (xCurrentlyViewedCollectionRef && xCurrentlyViewedCollectionRef->UniqueID == QLatin1String("BORROWERS")) {
        mOwner->BorrowerAdd();
        return;
    }
    QMenu menu(this);
    // Book, Electronics, Miscellaneous, Movie, Music, Software, Video Game.
    for (const qint64 kind : {1, 4, 7, 0, 3, 5, 6}) {
        const PictureQOZ icon = TK3Record::GetGenericIcon(kind, true);
        ExtensionMenu::AppendQOZ(&menu, TK3Record::RecordType2English(kind), kind, true, &icon);
    }
    const QPoint pointer = QCursor::pos();
    const QAction* chosen =
        PopUpMenuQOZ ? PopUpMenuQOZ(&menu, QPoint(int(pointer.x() - x), int(pointer.y() - y + mBandAdd->height())))
                     : nullptr;
    if (chosen)
        mOwner->ItemAdd(chosen->data().toLongLong());
}

ViewLibrary::SelectionSummary ViewLibrary::SelectedSummary() const
{
    const qint64 mode = DisplayMode();
    const DisplayHooks* hooks = mode == 1 ? &GalleryHooks : mode == 2 ? &CoverFlowHooks : nullptr;
    if (hooks && hooks->Selection)
        return hooks->Selection();
    return mOwner ? mOwner->SelectionSummaryOf(CurrentRecordRefs(true)) : SelectionSummary();
}

void ViewLibrary::SelectionChange()
{
    UpdateToolbandButtons();
    UpdateCount();
}

bool ViewLibrary::HandleMenuActionQOZ(const QString& itemName)
{
    if (itemName != QLatin1String("EditSelectAll") || !mList->hasFocus())
        return false;
    // Every row the list shows, in one selection: one change for the tool bands and the count.
    if (const qint64 count = mList->ListCount(); count > 0)
        mList->SetSelectedRunsQOZ({{0, count - 1}});
    return true;
}

void ViewLibrary::UpdateToolbandButtons()
{
    bool any = false;
    const qint64 mode = DisplayMode();
    if (mode == 0) {
        // The first selected record settles it: no list of a large selection for a yes or no.
        for (const QItemSelectionRange& range : mList->selectionModel()->selection()) {
            for (int row = range.top(); row <= range.bottom() && !any; ++row)
                any = !RowRecord(row).IsNull();
            if (any)
                break;
        }
    } else if (mOwner) {
        // A count, not a list of the selection: a gallery change that sets covers one after
        // another asks once per cover.
        const DisplayHooks& hooks = mode == 1 ? GalleryHooks : CoverFlowHooks;
        any = hooks.Count ? hooks.Count(true) > 0 : !CurrentRecordRefs(true).isEmpty();
    }
    mBandEdit->setEnabled(any);
    mBandDelete->setEnabled(any);
}

// ---------------------------------------------------------------- selecting by ID

void ViewLibrary::SelectMatchingRows(const QStringList& itemUIDs, const QStringList& borrowerUIDs)
{
    const qint64 mode = DisplayMode();
    if (mode == 1) {
        // The gallery takes the whole set at once (one selection change); it is not scrolled.
        if (GalleryHooks.SelectUIDs)
            GalleryHooks.SelectUIDs(itemUIDs, borrowerUIDs);
        return;
    }
    // The cover flow keeps its item.
    if (mode != 0 || !mOwner)
        return;
    // Items are found by ID in the document once each; the rows are then matched by the record
    // they show, with no text made per row. Borrowers are few and matched by their IDs' keys.
    const LibraryDocument& doc = mOwner->Document();
    QSet<const TK3Record*> items;
    items.reserve(itemUIDs.size());
    for (const QString& uid : itemUIDs) {
        if (const LibraryContents::ItemPtr item = doc.ItemWithID(uid))
            items.insert(item.get());
    }
    QSet<QString> borrowerKeys;
    for (const QString& uid : borrowerUIDs)
        borrowerKeys.insert(uid.toUpper());

    QList<QPair<qint64, qint64>> runs;
    qint64 first = -1;
    qint64 runStart = -1;
    const qint64 count = mList->ListCount();
    for (qint64 row = 0; row < count; ++row) {
        const qint64 index = mList->RowTagAt(row).toLongLong();
        bool match = false;
        if (index >= 0 && index < qint64(mRecords.size())) {
            const LibraryRecordRef& ref = mRecords[size_t(index)];
            match = (ref.item && items.contains(ref.item.get())) ||
                    (ref.borrower && !borrowerKeys.isEmpty() && borrowerKeys.contains(ref.borrower->UniqueID.toUpper()));
        }
        if (match) {
            if (first < 0)
                first = row;
            if (runStart < 0)
                runStart = row;
        } else if (runStart >= 0) {
            runs.append({runStart, row - 1});
            runStart = -1;
        }
    }
    if (runStart >= 0)
        runs.append({runStart, count - 1});
    // One selection, so one change for the holder.
    mList->SetSelectedRunsQOZ(runs);
    if (first >= 0)
        mList->SetScrollPosition(first);
}

// ---------------------------------------------------------------- the context menu

void ViewLibrary::ShowListPopupMenu(bool forList, qint64 x, qint64 y, QMenu* base)
{
    if (!mOwner)
        return;
    // The same summary as the menus' enabling: no list of a large selection for the menu.
    const SelectionSummary selection = mOwner->CurrentSelectionSummary();
    const bool hasItem = selection.items;
    const bool hasBorrower = selection.borrowers;
    const bool onLoan = selection.itemOnLoan;

    QMenu own(this);
    QMenu* menu = base ? base : &own;
    auto* newItem = new QMenu(tr("New Item"), menu);
    const ::Dictionary kinds = TK3Record::GetAllRecordTypes();
    for (const QVariant& key : kinds.keys()) {
        const PictureQOZ icon = TK3Record::GetGenericIcon(key.toLongLong(), true);
        ExtensionMenu::AppendQOZ(newItem, kinds.value(key).toString(), key.toLongLong(), true, &icon);
    }
    menu->addMenu(newItem);

    const auto command = [menu](const QString& caption, const QString& tag) {
        ExtensionMenu::AppendQOZ(menu, caption, tag);
    };
    if (hasItem || hasBorrower) {
        ExtensionMenu::AddSeparatorQOZ(menu);
        command(tr("Edit..."), QStringLiteral("EDIT"));
        command(tr("Duplicate"), QStringLiteral("DUPLICATE"));
        command(tr("Delete..."), QStringLiteral("DELETE"));
    }
    if (hasItem) {
        ExtensionMenu::AddSeparatorQOZ(menu);
        if (onLoan) {
            command(tr("Reveal Borrowers"), QStringLiteral("REVEALBORROWERS"));
            command(tr("Mark as Returned..."), QStringLiteral("MARKASRETURNED"));
        } else {
            command(tr("Mark as Borrowed..."), QStringLiteral("MARKASBORROWED"));
        }
        ExtensionMenu::AddSeparatorQOZ(menu);
        command(tr("Send via E-Mail"), QStringLiteral("SENDVIAEMAIL"));
        const QString viewed = xCurrentlyViewedCollectionRef ? xCurrentlyViewedCollectionRef->UniqueID : QString();
        if (xCurrentlyViewedCollectionRef && viewed != QLatin1String("TRASH") && viewed != QLatin1String("MASTERLIBRARY")) {
            ExtensionMenu::AddSeparatorQOZ(menu);
            command(tr("Reveal in Library"), QStringLiteral("REVEALINLIBRARY"));
        }
    }
    if (forList) {
        ExtensionMenu::AddSeparatorQOZ(menu);
        const qint64 column = mList->ColumnFromXY(x, y, false);
        if (column >= 0) {
            const QString header = QLatin1Char('"') + mList->HeaderAt(column) + QLatin1Char('"');
            const QString index = QString::number(column);
            if (column != 0)
                command(tr("Move Column ") + header + tr(" Left"), QStringLiteral("MOVE_COL_LEFT:") + index);
            if (column != mList->ColumnCount() - 1)
                command(tr("Move Column ") + header + tr(" Right"), QStringLiteral("MOVE_COL_RIGHT:") + index);
            if (mList->ColumnCount() >= 1)
                command(tr("Remove Column ") + header, QStringLiteral("REMOVE_COLUMN:") + index);
        }
    }
    if (base)
        return;
    const QAction* chosen = PopUpMenuQOZ ? PopUpMenuQOZ(&own, QCursor::pos()) : nullptr;
    if (chosen)
        HandleListPopupResult(chosen);
}

void ViewLibrary::HandleListPopupResult(const QAction* item)
{
    if (!item || !mOwner)
        return;
    const QString tag = item->data().toString();
    if (tag == QLatin1String("EDIT")) {
        mOwner->Handle_Edit();
    } else if (tag == QLatin1String("DUPLICATE")) {
        mOwner->Handle_DuplicateItem();
    } else if (tag == QLatin1String("DELETE")) {
        mOwner->Handle_Delete();
    } else if (tag == QLatin1String("REVEALBORROWERS")) {
        mOwner->Handle_RevealBorrowers();
    } else if (tag == QLatin1String("MARKASRETURNED")) {
        mOwner->Handle_ReturnSelectedItems();
    } else if (tag == QLatin1String("MARKASBORROWED")) {
        mOwner->Handle_MarkSelectedAsBorrowed();
    } else if (tag == QLatin1String("SENDVIAEMAIL")) {
        for (const LibraryRecordRef& ref : mOwner->GetCurrentItemRefs(true)) {
            if (ref.item)
                ref.item->Send2EMail();
        }
    } else if (tag == QLatin1String("REVEALINLIBRARY")) {
        mOwner->Handle_RevealInLibrary();
    } else if (tag.contains(QLatin1String("MOVE_COL_LEFT:")) || tag.contains(QLatin1String("MOVE_COL_RIGHT:")) ||
               tag.contains(QLatin1String("REMOVE_COLUMN:"))) {
        if (!xCurrentlyViewedCollectionRef)
            return;
        QList<TK3CollectionColumn>& columns = xCurrentlyViewedCollectionRef->Columns;
        const QString prefix = tag.contains(QLatin1String("MOVE_COL_LEFT:"))    ? QStringLiteral("MOVE_COL_LEFT:")
                               : tag.contains(QLatin1String("MOVE_COL_RIGHT:")) ? QStringLiteral("MOVE_COL_RIGHT:")
                                                                                : QStringLiteral("REMOVE_COLUMN:");
        bool ok = false;
        const qint64 index = qint64(tag.section(prefix, 1, 1).toDouble(&ok));
        if (!ok || index < 0 || index >= columns.size())
            return;
        const qint64 to = prefix == QLatin1String("MOVE_COL_LEFT:") ? index - 1 : index + 1;
        if (prefix != QLatin1String("REMOVE_COLUMN:") && (to < 0 || to >= columns.size()))
            return;
        // The rebuild below starts from the collection: what the list shows (the widths just
        // dragged, the sort just clicked) is taken into it first, or the rebuild would undo it.
        SaveColumnWidths(-2);
        if (prefix == QLatin1String("REMOVE_COLUMN:"))
            columns.removeAt(index);
        else
            columns.move(index, to);
        Reload(false);
        mOwner->SetContentsChanged(true);
    } else {
        bool ok = false;
        const qint64 kind = item->data().toLongLong(&ok);
        if (ok)
            mOwner->ItemAdd(kind);
    }
}

// ---------------------------------------------------------------- drags over the list

bool ViewLibrary::lstRecords_DragOver(const QMimeData* data)
{
    if (!TK3DragItemData::CarriesPayload(data)) {
        setDragCursor(Qt::ArrowCursor);
        return false;
    }
    if (!mList->HasFocus) {
        mList->setFocus(Qt::OtherFocusReason);
        mList->HasFocus = true;
    }
    if (!xCurrentlyViewedCollectionRef)
        return false;
    const TK3Collection& coll = *xCurrentlyViewedCollectionRef;
    if (coll.UniqueID == QLatin1String("TRASH") || coll.UniqueID == QLatin1String("MASTERLIBRARY")) {
        setDragCursor(Qt::ClosedHandCursor);
        return false;
    }
    if (!coll.IsStatic() && !coll.SmartCollection) {
        setDragCursor(Qt::DragCopyCursor);
        return false;
    }
    setDragCursor(Qt::ArrowCursor);
    return true;
}

void ViewLibrary::lstRecords_DragExit()
{
    setDragCursor(Qt::ArrowCursor);
}

void ViewLibrary::setDragCursor(Qt::CursorShape shape)
{
    mDragCursor = shape;
    if (shape == Qt::ArrowCursor)
        mList->viewport()->unsetCursor();
    else
        mList->viewport()->setCursor(shape);
}

#pragma once

#include "AnchoredControlsQOZ.h"
#include "LibraryRecordRef.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QMimeData;
class QStackedWidget;
class ToolbandQOZ;
class ToolbandSearchBarQOZ;
class SidebarListbox;
class SidebarListboxGraphics;
class SmartHeaderBarQOZ;
class TexturedButtonQOZ;
class TK3FieldValue;
class wndLibrary;

// The library page of a main window: the records of the viewed collection in a list, a gallery or
// a cover flow between a dark header bar (the count, and Empty Trash in the trash) and a row of
// tool bands along the bottom: the search field, then Create, Edit, Inventory, the online lookup
// and Delete.
//
// The rows are worked out afresh by Reload from the document in memory whenever what decides them
// changes (the sidebar's selection, the search text, the display mode, the duplicates switch, the
// data): the collection's rule, then the duplicates filter, then the search, then the display.
// A reload runs from start to end on the main thread without handing control back to the event
// loop; a reload asked for while one runs is not nested but run once more right after it.
class ViewLibrary : public QWidget
{
    Q_OBJECT

public:
    ViewLibrary(wndLibrary* owner, QWidget* parent = nullptr);
    ~ViewLibrary() override;

    wndLibrary* Owner() const { return mOwner; }

    // The collection whose records the view shows, or none.
    LibraryContents::CollectionPtr xCurrentlyViewedCollectionRef;

    // Set while the view loads its controls (the whole of a reload): a header press and
    // SaveColumnWidths then store nothing.
    bool assigningValues = false;

    // The controls, in the order of the form.
    ToolbandSearchBarQOZ* barSearch() const { return mSearchBar; }
    ToolbandQOZ* cvsUtilityBar() const { return mUtilityBar; }
    ToolbandQOZ* cvsBandEdit() const { return mBandEdit; }
    ToolbandQOZ* cvsBandEndcap() const { return mBandEndcap; }
    ToolbandQOZ* cvsBandAdd() const { return mBandAdd; }
    ToolbandQOZ* cvsBandInventory() const { return mBandInventory; }
    ToolbandQOZ* cvsBandSpacer() const { return mBandSpacer; }
    ToolbandQOZ* cvsBandDelete() const { return mBandDelete; }
    SmartHeaderBarQOZ* cvsHeaderBar() const { return mHeaderBar; }
    TexturedButtonQOZ* btnEmptyTrash() const { return mEmptyTrash; }
    // Page 0 the list, 1 the gallery, 2 the cover flow.
    QStackedWidget* panMain() const { return mPages; }
    SidebarListbox* lstRecords() const { return mList; }
    ToolbandQOZ* cvsBandWebFinder() const { return mBandWebFinder; }
    ToolbandQOZ* cvsBandSpacer1() const { return mBandSpacer1; }
    // The design size of the form; the window gives the pane its own size and the controls follow
    // their anchors.
    static constexpr int kDesignWidth = 618;
    static constexpr int kDesignHeight = 421;

    // Rebuilds the view from the viewed collection. With saveColumnWidths the list's widths and
    // sort column are first written into the collection viewed until now.
    void Reload(bool saveColumnWidths);
    // Once a day has begun since the view was built (ViewCollections::Today): a view that changes
    // with the day (ChangesWithTheDay) is built again as Reload builds it, its selection given back
    // on the records still shown in every display mode (the front cover in the cover flow), its
    // sort and scroll kept; any other view paints its figures worked out from today (the late fee
    // owing) anew. Nothing while a build is under way, which reads today's loans itself.
    void FollowTheDay();
    // Whether what the view shows would be worked out otherwise on another day with no change to
    // the library: its collection's members (ViewCollections::MembersChangeWithTheDay), its order
    // (the list's sort column as its header shows it; the collection's sort key in the gallery and
    // the cover flow) or its search (a text scoped to one field) read a field worked out from
    // today (ItemFieldValues::ReadsTheDay).
    bool ChangesWithTheDay() const;
    // Writes the list's column widths and sorting back into the viewed collection; column is the
    // pressed column, or -2 for the list's current sort column. Marks the document changed when
    // anything differed.
    void SaveColumnWidths(qint64 column);
    // Applies the viewed collection's list size and reloads the pictures of the display mode.
    void UpdateIcons();
    // The count line of the header bar: "N items" and ", M selected".
    void UpdateCount();
    // After fields of these items changed in place: the rows are painted afresh, and a user smart
    // collection is reloaded when one of them now comes into it or leaves it. The list is sorted
    // again when it is sorted by one of the fields the change touched.
    void RefreshChangedRows(const QList<LibraryContents::ItemPtr>& items, const QStringList& touchedFields = {});
    // The list's rows stay where they are after a change in place, but the cells show the new
    // values: a list sorted by one of these fields is sorted again by its own column and direction
    // (equal rows keep their order), keeping the selected records and the scroll position. Where
    // the changed items are given, only their rows move, each to where the whole sort would put
    // it; the other rows stay as the last sort left them.
    void SortAgainIfSortedBy(const QStringList& touchedFields, const QList<LibraryContents::ItemPtr>& items = {});
    // The fields a loan made or returned changes.
    static const QStringList& LoanFields();

    // What the selection of the display mode holds, all the enabling of the tool bands and the
    // menus needs: how many records, whether items or borrowers are among them, and whether a
    // selected item is on loan.
    struct SelectionSummary {
        qint64 records = 0;
        bool items = false;
        bool borrowers = false;
        bool itemOnLoan = false;
    };
    // The gallery tells it from the counts it keeps as its selection changes; the list and the
    // cover flow from their selected records, as before.
    SelectionSummary SelectedSummary() const;

    // Enables Edit and Delete while something is selected in the display mode.
    void UpdateToolbandButtons();
    // A change of the list's or the gallery's selection: the tool bands and the count follow.
    void SelectionChange();
    // The menu items the view answers itself: Select All while its list has the focus (the
    // gallery answers it itself; the cover flow, whose selection is its front cover, has none).
    // True when handled.
    bool HandleMenuActionQOZ(const QString& itemName);
    // Selects the items and borrowers of these IDs in the list or the gallery (the cover flow keeps
    // its item); others are deselected. The list scrolls its first selected row to the top.
    void SelectMatchingRows(const QStringList& itemUIDs, const QStringList& borrowerUIDs);

    // ---- the context menu of the records ----
    // Builds the menu for the selection: into base (the control shows it and reports the choice), or,
    // with no base, pops it up at the pointer and carries out the choice. forList adds the column
    // entries of the list's column at (x, y) of the list.
    void ShowListPopupMenu(bool forList, qint64 x, qint64 y, QMenu* base);
    // Carries out a chosen entry of that menu by its tag.
    void HandleListPopupResult(const QAction* item);
    // Pops a menu up at a screen point and answers the chosen entry; tests replace it.
    std::function<QAction*(QMenu* menu, const QPoint& position)> PopUpMenuQOZ;

    // ---- drags over the list ----
    // The answer to a drag over the list: true refuses the drop. Sets the pointer for the viewed
    // collection (copy, closed hand, arrow) and takes the keyboard focus to the list.
    bool lstRecords_DragOver(const QMimeData* data);
    // The drag left the list: the standard arrow again.
    void lstRecords_DragExit();
    // The pointer the last drag answer set over the list.
    Qt::CursorShape DragCursorShape() const { return mDragCursor; }

    // The record a list row shows; a null ref for a row out of range.
    LibraryRecordRef RowRecord(qint64 row) const;
    // The records the view shows in its display mode, in display order: all, or the selected ones.
    QList<LibraryRecordRef> CurrentRecordRefs(bool selectedOnly) const;
    // The field value a list cell shows (display text, sort value, raw value), made afresh from the
    // row's record for the column's field. Empty for a cell out of range.
    TK3FieldValue CellFieldValue(qint64 row, qint64 column) const;

    // ---- the search band's state ----
    // The search text, used as it stands (not trimmed). Setting it schedules a reload: keystrokes
    // that arrive before it runs are taken together, and a search still running for an older text
    // is stopped.
    QString SearchText() const { return mSearchText; }
    void SetSearchText(const QString& text);
    // The search scope: empty or "kAbsValSearchOptionEverywhere" for every field, else one field key.
    QString CurrentSearchProvider() const { return mSearchProvider; }
    void SetSearchProvider(const QString& key);
    // Puts a text into the band's search field as though the user typed it there, over every
    // field (the band's scope is cleared): with live search on, the search runs after the band's
    // delay; with it off, the text waits in the field for the user.
    void TypeSearchText(const QString& text);

    // ---- what other windows and canvases provide ----
    // The gallery and the cover flow (display modes 1 and 2) register here. Fill receives the rows
    // in the order of the collection's sort key (sorted on every fill, also when the key is
    // unchanged), the case-folded IDs of the items with an open loan (LentItemKeys) and the
    // collection's size value.
    struct DisplayHooks {
        std::function<void()> Clear;
        std::function<void(const QList<LibraryRecordRef>& rows, const QSet<QString>& lentItemIDs, qint64 sizeValue,
                           const QString& sortKey)>
            Fill;
        std::function<qint64()> ScrollPosition;
        std::function<void(qint64 position)> SetScrollPosition;
        // The records shown, all or the selected ones, in display order.
        std::function<QList<LibraryRecordRef>(bool selectedOnly)> Records;
        // How many records Records would give, without making the list: the count line asks on
        // every selection change and every new front cover.
        std::function<qint64(bool selectedOnly)> Count;
        // What the selected records hold, told without a list of them: asked on every selection
        // change. Unset, the view makes it from Records(true).
        std::function<SelectionSummary()> Selection;
        // Has the pictures of the shown records loaded anew.
        std::function<void()> UpdateIcons;
        // Selects exactly the items and borrowers of these IDs (matched without regard to case),
        // announcing one selection change; nothing else is scrolled or changed.
        std::function<void(const QStringList& itemUIDs, const QStringList& borrowerUIDs)> SelectUIDs;
        // The cover flow: puts the record at this index (of Records(false)) in front at once, with
        // no animation.
        std::function<void(qint64 index)> ShowInFront;
    };
    DisplayHooks GalleryHooks;
    DisplayHooks CoverFlowHooks;
    // The display mode shown: the window state's mode (0 list, 1 gallery, 2 cover flow), or the list
    // while that mode has no display to show it (its hooks unset), so a library is never shown empty.
    qint64 DisplayMode() const;
    bool DisplayModeAvailable(qint64 mode) const;
    // Edits the selection (Return, Enter, a double-click); the main window's edit command.
    std::function<void()> EditSelectionHook;
    // The list's context menu at (x, y) of the list; columnCommands: the click was on the header.
    std::function<void(bool columnCommands, qint64 x, qint64 y)> ShowListPopupMenuHook;
    // Stops the picture loaders of the three displays; called before the rows are thrown away.
    std::function<void()> KillThread_List_IconGetterHook;

    // Texts of the empty list, by the view's state (exposed for tests and the gallery).
    QString EmptyStateMessage(bool* glass = nullptr) const;

    // The IDs (case-folded) of the items with an open loan: one set that every display and picture
    // loader reads, worked out afresh on each reload and on each UpdateIcons (which the window calls
    // when loans change), so that no picture request nor paint walks the loans.
    const QSet<QString>& LentItemKeys() const { return mLentItemKeys; }

private:
    struct SortKey;
    struct ReloadState;

    void ReloadOnce(bool saveColumnWidths);
    void Reload_ResetGUI();
    void Reload_SetupListboxHeaders();
    void CollectRows(ReloadState& state);
    void KeepDuplicates(ReloadState& state) const;
    void FilterBySearch(ReloadState& state);
    void FillList(ReloadState& state);
    // The day's rebuild: the gallery's covers of the records selected before, or the cover flow's
    // record in front before, selected or put in front again where they are still shown.
    void GiveBackDisplaySelection(const ReloadState& state, qint64 mode);
    void RefreshLentItemKeys();
    LibraryContents::CollectionPtr SidebarSelection() const;
    // The text of a list cell: row tag (an index into mRecords) and column; what the list asks for
    // when it paints or reads a cell.
    QString CellText(qint64 tag, qint64 column) const;

    // Sorting: one key per row from the field's sort value; numbers before texts, ties stable.
    SortKey MakeSortKey(const QVariant& sortValue) const;
    TK3FieldValue FieldValueOf(const LibraryRecordRef& record, const QString& key) const;
    // The rows are read where they stand: a copy of each reference would write to every record.
    std::vector<int> SortedOrder(
        const std::vector<const LibraryRecordRef*>& rows, const QString& key, qint64 direction) const;
    // The record of a list row, read in place (an empty one for a row without a record).
    const LibraryRecordRef& RowRecordInPlace(qint64 row) const;
    // Moves the rows of these items, in a list sorted by the key, to where a whole sort from the
    // rows' present order puts them; the other rows stand sorted. False where a whole sort costs
    // no more (nothing given, or about as many values to work out as rows).
    bool PlaceChangedRows(const QList<LibraryContents::ItemPtr>& items, const QString& key, qint64 direction);

    void resizeEvent(QResizeEvent* event) override;

    ToolbandQOZ* makeBand(const QString& name, const QString& caption, int left, int width, int edges);
    void ConnectToolbands();
    bool barSearch_PopulateDropDown(QMenu* menu);
    void barSearch_SearchBegin(const QString& text);
    void cvsBandAdd_Action(qint64 x, qint64 y);
    void setDragCursor(Qt::CursorShape shape);

    // The list's events.
    bool lstRecords_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column);
    bool lstRecords_CellTextPaint(SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y);
    bool lstRecords_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
    bool lstRecords_KeyDown(const QString& key);
    bool lstRecords_HeaderPressed(qint64 column);
    bool lstRecords_SortRows(qint64 column, qint64 direction, std::vector<int>& order);

    wndLibrary* mOwner;
    AnchoredControlsQOZ mAnchors;
    ToolbandSearchBarQOZ* mSearchBar = nullptr;
    ToolbandQOZ* mUtilityBar = nullptr;
    ToolbandQOZ* mBandEdit = nullptr;
    ToolbandQOZ* mBandEndcap = nullptr;
    ToolbandQOZ* mBandAdd = nullptr;
    ToolbandQOZ* mBandInventory = nullptr;
    ToolbandQOZ* mBandSpacer = nullptr;
    ToolbandQOZ* mBandDelete = nullptr;
    ToolbandQOZ* mBandWebFinder = nullptr;
    ToolbandQOZ* mBandSpacer1 = nullptr;
    SidebarListbox* mList = nullptr;
    SmartHeaderBarQOZ* mHeaderBar = nullptr;
    TexturedButtonQOZ* mEmptyTrash = nullptr;
    QStackedWidget* mPages = nullptr;

    // The records of the list's rows, in the order of the fill; a row's tag is its index here.
    std::vector<LibraryRecordRef> mRecords;
    QSet<QString> mLentItemKeys;

    QString mSearchText;
    QString mSearchProvider;
    std::atomic<quint64> mSearchGeneration{0};
    bool mSearchReloadPending = false;

    Qt::CursorShape mDragCursor = Qt::ArrowCursor;
    bool mReloading = false;
    // The day the view was built or last followed (FollowTheDay); null before the first build.
    QDate mDayShown;
    // Set while FollowTheDay rebuilds the view: the rebuild gives the selection back in every
    // display mode, where a reload the user asked for gives it back in the list alone.
    bool mFollowingTheDay = false;
    bool mReloadAgain = false;
    bool mReloadAgainSaves = false;
};

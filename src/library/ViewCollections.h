#pragma once

#include "LibraryContents.h"

#include <QDate>
#include <QMetaType>
#include <QWidget>

class QMimeData;
class SidebarListbox;
class wndLibrary;

Q_DECLARE_METATYPE(LibraryContents::CollectionPtr)

// The collections sidebar of a main window: the built-in and user collections, with their counts.
// The rows are three sections, "LIBRARY", "COLLECTIONS" and "BORROWING", each a header row followed
// by one row per shown collection; a collection row's tag is the document's own collection.
class ViewCollections : public QWidget
{
    Q_OBJECT

public:
    ViewCollections(wndLibrary* owner, QWidget* parent = nullptr);
    ~ViewCollections() override;

    wndLibrary* Owner() const { return mOwner; }
    SidebarListbox* lstCollections() const { return mList; }

    // Rebuilds the rows from the document's collections (no row is selected afterwards), then the
    // counts and icons.
    void Setup();
    // As Setup, with the counts of UpdateCountsSoon: for a document just opened.
    void SetupForOpening();
    // The collection of the selected row, or none.
    LibraryContents::CollectionPtr SelectedCollection() const;
    // The collection of a row, or none for a header row or a row out of range.
    LibraryContents::CollectionPtr RowCollection(qint64 row) const;
    // Selects the row of the collection with that ID; the selection stays when none matches.
    void SelectCollectionWithUID(const QString& uid);
    // Recomputes the count badge of every row now.
    void UpdateCounts();
    // The count badges of the built-in collections now, those of the user's collections (which
    // walk their members or test every item against their rules) from the event loop right after
    // the sidebar's first paint: their badges stay off until then. For a document just opened, so
    // that its window shows at once; in a window already shown it is UpdateCounts. An UpdateCounts
    // in between does the whole work and the later pass then does nothing.
    void UpdateCountsSoon();
    // True while the user collections' counts of an UpdateCountsSoon are still to come.
    bool CountsPending() const { return mUserCountsPending; }
    // The counts of a day that has ended are counted again (UpdateCounts): loans fall overdue and
    // items stop being recent at midnight. Asked when a library view is built and once a minute;
    // the day is Today(). In the same step the library view shown follows the day
    // (ViewLibrary::FollowTheDay), so that it lists what the badges count.
    void RecountIfTheDayChanged();
    // The day the counts and the views follow: the local date of the loans' clock
    // (TK3BorrowRecord::NowQOZ). A clock moved back, or a zone that moves the date, is a new day.
    static QDate Today();
    // Whether the collection's members can change when the day changes, with no change to the
    // library: Overdue (a loan falls overdue at the midnight that ends its due day) and a smart
    // collection whose rules read a field worked out from today (ItemSmartMatch::RulesReadTheDay).
    // The view shown of such a collection is built again on a new day.
    static bool MembersChangeWithTheDay(const TK3Collection& collection);
    // Small or large row icons by the window state.
    void UpdateIcons();
    // The collection actions menu at a screen point (with the entries for new collections and
    // borrowers first when withNewEntries).
    void ShowCollectionsActions(qint64 x, qint64 y, bool withNewEntries);

    // The selection changed: the page of the window, the library view, the remove button and the
    // collection viewed last follow it.
    void lstCollections_Change();
    // An in-place rename ended: the row's collection takes the text as its name.
    void lstCollections_CellAction(qint64 row, qint64 column);
    // A row was dragged to a new place within its section (the list refuses moves across a
    // header): the document is changed, and the list makes the move (answers false).
    bool lstCollections_DragReorderRows(qint64 newPosition, qint64 parentRow);
    // Return, Enter or line feed rename the selected collection in place; Backspace or Delete
    // remove (or offer to hide) it. Those keys are always taken; any other is left to the list.
    bool lstCollections_KeyDown(const QString& key);
    // A double-click on a collection row renames it in place.
    void lstCollections_DoubleClick();

    // How the pane answers a drag of the program's items over the list.
    enum class DragCursor { Pointer, ClosedHand, Copy };
    // The drag is over (x, y) of the list's rows: highlights the row that would take the drop
    // (TRASH, MASTERLIBRARY and plain collections), selects it when "DragChangeCollection" is on,
    // and answers true when the drop is refused there.
    bool lstCollections_DragOver(qint64 x, qint64 y, const QMimeData* data);
    // The drag left the list: the highlight goes, the selection stays.
    void lstCollections_DragExit();
    // The drop: it goes to the row highlighted last, if any.
    void lstCollections_DropObject(const QMimeData* data);
    // The cursor the last drag position asked for.
    DragCursor DragCursorQOZ() const { return mDragCursor; }

    // At the latest this long after the sidebar is shown, the user collections' counts of an
    // UpdateCountsSoon are worked out, even if no paint came.
    static constexpr int kUserCountsLatestMs = 500;

signals:
    // Every row's count badge is up to date (after UpdateCounts, or the later pass of
    // UpdateCountsSoon).
    void CountsUpdated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The pending user collections' counts of UpdateCountsSoon, now (nothing when none pending).
    void countUserCollectionsNow();
    // The rows of the sections, without counts or icons.
    void buildRows();
    // The badges of the built-in collections (one pass over the items and loans), and whether a
    // badge shows at all on each row; returns the rows of the user's collections.
    QList<qint64> setBuiltInCounts();
    // The badges of the user's collections in these rows.
    void setUserCounts(const QList<qint64>& rows);

    wndLibrary* mOwner;
    SidebarListbox* mList = nullptr;
    bool mUserCountsPending = false;
    // The local day of the last count of the built-in collections; null before the first.
    QDate mCountedOn;
    DragCursor mDragCursor = DragCursor::Pointer;
    // The answer given at the highlighted row, repeated while the pointer stays on it.
    bool mLastDragRefused = true;
};

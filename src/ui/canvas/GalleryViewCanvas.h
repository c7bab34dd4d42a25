#pragma once

#include "CanvasQOZ.h"
#include "GalleryObject.h"
#include "MenuItemTargetQOZ.h"
#include "VMRects.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QSet>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

// The gallery: covers standing on shelves, ColumnWidth points per column and RowHeight per shelf
// row, scrolled vertically by ScrollPosition (the scroll bar is the owner's). Each paint lays out
// the visible cells and stores their hit rectangles, the visible range and the scroll overflow;
// the mouse works on that layout. Clicks select, Shift-clicks toggle, a drag from empty shelf
// space draws a rubber band that selects what it touches, and a drag from a cover asks the owner
// to drag the covers (DragRequested). While it has the focus it answers Edit > Select All itself.
class GalleryViewCanvas : public CanvasQOZ, public MenuItemTargetQOZ
{
    Q_OBJECT

public:
    using ObjectPtr = std::shared_ptr<GalleryObject>;

    explicit GalleryViewCanvas(QWidget* parent = nullptr);
    ~GalleryViewCanvas() override;

    struct Events {
        std::function<void(qint64 maximum)> SetupScrollbar;
        std::function<void(qint64 position)> Scroll;
        std::function<void()> SelectionChanged;
        std::function<bool(const QString& key)> KeyDown;
        // The rectangles of the dragged covers in the canvas's window, and their objects.
        std::function<void(const QList<QRect>& rects, const QList<ObjectPtr>& objects)> DragRequested;
        std::function<void()> Open;
        std::function<void(GalleryObject* object)> LazyRequestImage;
        // A context menu is wanted at (x, y) of the canvas; answers whether one was shown.
        std::function<bool(qint64 x, qint64 y)> ConstructContextualMenu;
        std::function<void(qint64 x, qint64 y)> DoubleClick;
    } events;

    // ---- contents ----
    // Appends one cell per object, sorts, repaints.
    void Add(const QList<ObjectPtr>& objects);
    void ReplaceAll(const QList<ObjectPtr>& objects);
    // Replaces the cells by the objects in the order given and takes sortKey as SortBy, without
    // sorting: for an owner that hands them already in that key's order.
    void ReplaceAllInOrder(const QList<ObjectPtr>& objects, const QString& sortKey);
    void DeleteAll();
    // Orders the cells ascending by the display text of SortBy ("Title" for items and
    // "FirstName" for borrowers when empty), letter case ignored; equal texts keep their order.
    void Sort();
    qint64 ItemCount() const { return qint64(mContents.size()); }
    GalleryObject* ItemAtIndex(qint64 index) const;
    ObjectPtr ItemPtrAtIndex(qint64 index) const;
    qint64 UIDAtIndex(qint64 index) const;
    bool Selected(qint64 index) const;
    void SetSelected(qint64 index, bool selected);
    // What a set of cells holds: cells, those of items and of borrowers, and the items drawn as
    // lent among them.
    struct Tally {
        qint64 cells = 0;
        qint64 items = 0;
        qint64 borrowers = 0;
        qint64 lentItems = 0;
    };
    // The selected cells, counted as the selection, the cells and their lent marks change: a
    // selection change is told without a walk over every cell.
    const Tally& SelectedTally() const { return mSelectedTally; }
    qint64 SelectedCount() const { return mSelectedTally.cells; }
    // Sets the object's DrawAsBorrowed and keeps the counts of the cell that shows it; an object
    // in no cell of this gallery only takes the mark.
    void SetDrawAsBorrowed(GalleryObject& object, bool lent);
    QList<ObjectPtr> SelectedItems() const;
    void SelectAll();
    // Exactly the cells whose uid is given end selected; one SelectionChanged when any changed.
    void SelectUIDs(const QSet<qint64>& uids);
    // The hit rectangle stored by the last paint that drew the cell; none when never drawn.
    bool CellRect(qint64 index, VMRect* rect) const;

    QString SortBy() const { return mSortBy; }
    void SetSortBy(const QString& key);
    qint64 ScrollPosition() const { return mScrollPosition; }
    // Clamped to 0 ... the overflow of the last paint; a change raises Scroll and repaints (from
    // inside a paint, the running paint draws it or asks for a later one).
    void SetScrollPosition(qint64 position);
    qint64 ScrollOverflow() const { return mScrollOverflow; }
    qint64 StartAtCell() const { return mStartAtCell; }
    qint64 EndAtCell() const { return mEndAtCell; }

    // ---- layout ----
    qint64 ColumnWidth() const;
    // Renders the shelf pictures and default covers for the new width (limited to the artwork's).
    void SetColumnWidth(qint64 width);
    double RowHeight() const;
    // Whole columns that fit: 0 in a canvas narrower than one column.
    qint64 ColumnCount() const;
    // Shelf rows for the cells, at least one column wide.
    qint64 RowCount() const;
    // The width of the full-size artwork (the double-resolution shelf picture).
    static qint64 ArtworkWidth();
    static qint64 ArtworkHeight();

    // Input, as the widget's events deliver it; public for tests. shift: the Shift key is down.
    bool GalleryMouseDown(qint64 x, qint64 y, bool contextual);
    void GalleryMouseDrag(qint64 x, qint64 y, bool shift);
    void GalleryMouseUp(qint64 x, qint64 y, bool shift);
    bool GalleryMouseWheel(qint64 deltaX, qint64 deltaY);
    bool GalleryKeyDown(const QString& key);
    VMRect DragRect() const { return mDragRect; }

    // Edit > Select All selects every cover; the gallery answers no other menu item.
    bool HandleMenuItemQOZ(const QString& itemName) override;

    // The pictures of the current column width (tests look at them).
    const PictureQOZ& ShelfFull() const { return pRenderedShelfFull; }
    const PictureQOZ& DefaultCover(qint64 recordType, bool selected) const;
    // Whether a cell whose picture is loaded is drawn from one flattened picture of its layers,
    // kept while it stays in view (on by default); off draws the layers one by one, which tests
    // compare against.
    void SetFlattenCells(bool flatten) { mFlattenCells = flatten; mComposed.clear(); }
    qint64 FlattenedCellCount() const { return qint64(mComposed.size()); }

protected:
    void Paint(QPainter& g) override;
    void Open() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A cell's layers (shelf, picture, shelf front, selection ring) flattened into one opaque
    // picture, and the cache keys of the layer pictures it was made from: any change of a layer
    // gives another key, so a stale picture is never drawn.
    struct ComposedCell {
        std::array<qint64, 4> keys{};
        QImage image;
    };
    using Layers = std::array<const QImage*, 4>;
    static std::array<qint64, 4> LayerKeys(const Layers& layers);
    // Whether the layers can be flattened: flattening is on and the shelf under them is opaque.
    bool CanCompose(const Layers& layers);
    static QImage Compose(const Layers& layers);
    const QImage& ComposedImage(std::unordered_map<const void*, ComposedCell>& next, const void* owner,
                                const Layers& layers);

    struct Cell {
        qint64 uid = 0;
        ObjectPtr object;
        VMRect rect;
        bool hasRect = false;
        bool selected = false;
    };
    void Repaint();
    // Every change of a cell's selection goes through here, which keeps mSelectedTally.
    void SetCellSelected(Cell& cell, bool selected);
    static void Count(Tally& tally, const GalleryObject* object, qint64 sign);
    // A new cell for the object at the end of the contents, counted in mTotalTally.
    void AppendCell(const ObjectPtr& object);
    void RenderPictures();
    const PictureQOZ& NormalPicture(const GalleryObject& object) const;
    const PictureQOZ& SelectedPicture(const GalleryObject& object) const;
    bool Visible(qint64 index) const { return index >= mStartAtCell && index <= mEndAtCell; }

    std::vector<Cell> mContents;
    // Every cell, and the selected ones (SelectAll takes the first as the second).
    Tally mTotalTally;
    Tally mSelectedTally;
    QString mSortBy = QStringLiteral("Name");
    qint64 mScrollPosition = 0;
    qint64 mScrollOverflow = 0;
    // Inside Paint, and whether it has taken the scroll position for its layout.
    bool mPainting = false;
    bool mPaintLaidOut = false;
    qint64 mStartAtCell = 0;
    qint64 mEndAtCell = -1;
    bool mMouseDown = false;
    VMPoint mMouseDownPoint;
    VMPoint mDragPoint;
    VMRect mDragRect;
    std::vector<char> mDragInitialSelected;
    std::vector<qint64> mDraggingItems;
    qint64 mColumnWidth = 100;
    qint64 LastUID = 0;
    bool mLeftPress = false;

    PictureQOZ pRenderedShelfEmpty, pRenderedShelfEmptyOverlay, pRenderedShelfFull, pRenderedShelfFullOverlay;
    // By record kind 0 to 7 (2 unused), then the borrower's.
    PictureQOZ pRenderedDefault[9];
    PictureQOZ pRenderedDefaultSelected[9];

    // Flattened cells of the last paint, by object (the empty shelf under this class's own key):
    // only the cells drawn by the last paint are kept, and none while the gallery is hidden.
    std::unordered_map<const void*, ComposedCell> mComposed;
    bool mFlattenCells = true;
    qint64 mOpaqueShelfKey = 0;
    bool mOpaqueShelf = false;
};

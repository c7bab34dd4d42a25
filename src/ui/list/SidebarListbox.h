#pragma once

#include "PictureQOZ.h"
#include "SidebarListboxCellData.h"
#include "SidebarListboxData.h"
#include "SidebarListboxModel.h"

#include <QColor>
#include <QTreeView>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <vector>

class QMenu;
class QMimeData;
class SidebarListboxDelegate;
class SidebarListboxGraphics;

// The program's list control: the item list of the library view, the collections sidebar with its
// section headers and count badges, and the lists of most dialogs. A tree view over a flat row
// model: every row carries a row record and every cell a cell record, the list paints every cell
// itself in one of ten background styles, and it adds section header rows, an entire-list header
// row that stays at the top, row levels, type-ahead search, column resizing from inside the rows,
// tag-based sorting and row dragging.
//
// Callers never see a model index: rows and columns are 0-based numbers, -1 meaning none. The
// holder answers the list's events by setting the handlers in `events`; an unset handler counts as
// not implemented (false, nothing or zero).
class SidebarListbox : public QTreeView
{
    Q_OBJECT

public:
    struct Events
    {
        std::function<bool(const QString& key)> KeyDown;
        std::function<void()> Change;
        std::function<void()> DoubleClick;
        std::function<void()> Open;
        std::function<bool(SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y)> CellTextPaint;
        std::function<bool(SidebarListboxGraphics& g, qint64 row, qint64 column)> CellBackgroundPaint;
        std::function<PictureQOZ(qint64 row)> GetCustomRowIcon;
        std::function<bool(qint64 newPosition, qint64 parentRow)> DragReorderRows;
        std::function<bool(qint64 x, qint64 y, qint64 columnX, qint64 row, qint64 column)> MouseDown;
        std::function<void(qint64 x, qint64 y)> MouseUp;
        std::function<void(qint64 x, qint64 y)> MouseDrag;
        std::function<bool(qint64 row, qint64 column, qint64 x, qint64 y)> CellClick;
        std::function<void(qint64 row)> CollapseRow;
        std::function<bool(QMimeData& drag, qint64 row)> DragRow;
        std::function<bool(qint64 row1, qint64 row2, qint64 column, qint64& result)> CompareRows;
        std::function<bool(qint64 row, qint64 column, qint64& width)> GetCustomCellWidth;
        std::function<void(qint64 x, qint64 y)> MouseMove;
        std::function<bool(QMenu* base, qint64 x, qint64 y)> ConstructContextualMenu;
        std::function<bool(qint64 column)> HeaderPressed;
        // A press on a column's header has set the sort column and direction and sorted the rows.
        // HeaderPressed may come before that (the holder can still take the press there), so a
        // holder that keeps the sort reads it here, as the list shows it.
        std::function<void(qint64 column)> HeaderSorted;
        std::function<void(qint64 row)> ExpandRow;
        std::function<void(const QString& key)> KeyUp;
        std::function<void(qint64 row, qint64 column)> CellAction;
        std::function<void()> UpdateScrollbar;
        std::function<bool(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY)> MouseWheel;
        // The holder orders the rows itself (a list of many rows whose sort values it keeps): it fills
        // order with the old index of each new row, in the new order, and answers true. Asked before
        // CompareRows; false, or an order of the wrong size, leaves the sort to the list.
        std::function<bool(qint64 column, qint64 direction, std::vector<int>& order)> SortRows;
    };
    Events events;

    explicit SidebarListbox(QWidget* parent = nullptr);
    ~SidebarListbox() override;

    // ---- display properties ----
    qint64 BackgroundStyle() const { return mBackgroundStyle; }
    void SetBackgroundStyle(qint64 value);
    bool HasRightBorder() const { return mHasRightBorder; }
    void SetHasRightBorder(bool value);
    bool AllowResizableColumnsFromRows() const { return mAllowResizableColumnsFromRows; }
    void SetAllowResizableColumnsFromRows(bool value) { mAllowResizableColumnsFromRows = value; }
    bool ShowGridLines() const { return mShowGridLines; }
    void SetShowGridLines(bool value);
    qint64 CellFontSize() const { return mCellFontSize; }
    void SetCellFontSize(qint64 value);
    QString CellTextFont() const { return mCellTextFont; }
    void SetCellTextFont(const QString& value);
    // The list's own font size; the cell font size follows it, cut to a whole number.
    void SetFontSize(double size);
    double FontSize() const;

    bool SearchOnKeydown = false;
    qint64 DefaultSearchColumn = 0;
    qint64 CustomRowPictureColumn = 0;
    bool HasFocus = false;
    bool SkipDefaultIndent = false;
    bool MouseWithinBounds = false;
    qint64 LastClickedRow = 0;
    qint64 LastClickedColumn = 0;
    QColor TextShadowColor = QColor(0, 0, 0);
    bool TextShadowEnabled = false;
    bool CompareRowsCellTag = false;
    bool MouseStillDown = false;
    QString SmallTextFontFont;
    double SmallTextFontSize = 0;
    QColor SmallTextShadowColor = QColor(0, 0, 0);
    bool SmallTextShadowEnabled = false;
    QColor SmallTextColor = QColor(0, 0, 0);
    bool RowPicturesAreInvertable = false;

    // ---- what the list box offers of its own ----
    qint64 ListCount() const;
    qint64 ColumnCount() const;
    void SetColumnCount(qint64 value); // throws OutOfBoundsException for 0 or less
    qint64 ListIndex() const;          // the first selected row, -1 for none
    void SetListIndex(qint64 row);
    qint64 SelCount() const;
    bool Selected(qint64 row) const;
    void SetSelected(qint64 row, bool value);
    bool MultipleSelection() const;
    void SetMultipleSelection(bool value);
    bool RequiresSelection = false;
    qint64 ScrollPosition() const;
    void SetScrollPosition(qint64 row);
    qint64 ScrollPositionX() const;
    void SetScrollPositionX(qint64 x);
    qint64 DefaultRowHeight() const;
    void SetDefaultRowHeight(qint64 height);
    bool HasHeader() const;
    void SetHasHeader(bool value);
    QString HeaderAt(qint64 column) const;
    void SetHeaderAt(qint64 column, const QString& title);
    QString Cell(qint64 row, qint64 column) const;
    void SetCell(qint64 row, qint64 column, const QString& text);
    bool CellCheck(qint64 row, qint64 column) const;
    void SetCellCheck(qint64 row, qint64 column, bool value);
    qint64 CellTypeAt(qint64 row, qint64 column) const;
    void SetCellTypeAt(qint64 row, qint64 column, qint64 type);
    qint64 CellAlignment(qint64 row, qint64 column) const;
    void SetCellAlignment(qint64 row, qint64 column, qint64 alignment);
    qint64 CellAlignmentOffset(qint64 row, qint64 column) const;
    void SetCellAlignmentOffset(qint64 row, qint64 column, qint64 offset);
    bool CellBold(qint64 row, qint64 column) const;
    void SetCellBold(qint64 row, qint64 column, bool value);
    bool CellItalic(qint64 row, qint64 column) const;
    void SetCellItalic(qint64 row, qint64 column, bool value);
    bool CellUnderline(qint64 row, qint64 column) const;
    void SetCellUnderline(qint64 row, qint64 column, bool value);
    qint64 ColumnAlignment(qint64 column) const;
    void SetColumnAlignment(qint64 column, qint64 alignment);
    qint64 ColumnWidthActual(qint64 column) const;
    void SetColumnWidthActual(qint64 column, qint64 width);
    qint64 ColumnMinWidthActual(qint64 column) const;
    void SetColumnMinWidthActual(qint64 column, qint64 width);
    qint64 ColumnMaxWidthActual(qint64 column) const;
    void SetColumnMaxWidthActual(qint64 column, qint64 width);
    bool ColumnUserResizable(qint64 column) const;
    void SetColumnUserResizable(qint64 column, bool value);
    qint64 ColumnSortDirection(qint64 column) const;
    void SetColumnSortDirection(qint64 column, qint64 direction);
    qint64 ColumnSortType(qint64 column) const;
    void SetColumnSortType(qint64 column, qint64 type); // 1: not sortable
    // Comma-separated whole pixel widths; entries may also be "N%" or "*" (share of what is left).
    QString ColumnWidths() const;
    void SetColumnWidths(const QString& widths);
    bool AllowResizableColumns() const;
    void SetAllowResizableColumns(bool value);
    bool AllowExpandableRows = false;
    bool AllowRowDragging = false;
    bool AllowRowReorder = false;
    bool Expanded(qint64 row) const;
    void SetExpanded(qint64 row, bool value);
    qint64 RowFromXY(qint64 x, qint64 y) const;
    qint64 HeadingIndex() const { return m_headingIndex; }
    void SetHeadingIndex(qint64 column);
    qint64 SortedColumn() const { return m_sortedColumn; }
    void SetSortedColumn(qint64 column) { m_sortedColumn = column; }
    void Sort();
    // Puts the rows in a new order in one step, as Sort does: order[i] is the row that goes to
    // place i, and each row keeps its selection. Children of expanded rows are not kept together.
    void ReorderRowsQOZ(const std::vector<int>& order);
    // Opens the cell for editing in place, whatever its type; when the edit ends with its text
    // kept (Return, or the focus moving away), the text is stored and CellAction is raised. In a
    // row with several editable cells (a name and its value), Tab and Shift+Tab keep the text and
    // go on to the row's next or previous editable cell; past the row's last or first one the
    // edit ends. Elsewhere they end the edit as the view does.
    void EditCell(qint64 row, qint64 column);
    // Ends an edit still open, keeping its text as Return would; nothing when none is open.
    void CommitOpenEditQOZ();
    // The cell's text as the user sees it: while the cell's edit is open, what has been typed
    // into it so far, the edit left open as it is (its text, selection and caret); otherwise
    // the cell's stored text.
    QString CellAsShownQOZ(qint64 row, qint64 column) const;
    // True while a cell is being edited in place.
    bool IsEditingQOZ() const { return !mOpenEditor.isNull(); }
    // Repaints one cell, a row (column -1) or the whole list (both -1).
    void InvalidateCell(qint64 row, qint64 column);
    // Rows added between these two reach the view as one reset: the way to fill a long list.
    void BeginBulkLoadQOZ();
    void EndBulkLoadQOZ();
    // The tick counter (60 a second) the type-ahead search reads; replaceable for tests.
    void SetTickSourceQOZ(std::function<double()> ticks);
    double Ticks() const;

    // ---- rows and their records ----
    void AddRow(const QStringList& texts);
    void AddRow(const QString& text) { AddRow(QStringList{text}); }
    void AddRowAt(qint64 row, const QString& text, qint64 indent = 0);
    void AddExpandableRow(const QString& text);
    void AddRowSmartQOZ(const QString& text, bool isHeader, const QVariant& tag, const PictureQOZ& picture,
                        qint64 indent);
    void InsertRowSmartQOZ(qint64 row, const QString& text, bool isHeader, const QVariant& tag,
                           const PictureQOZ& picture, qint64 indent, bool isListHeader);
    void AddExpandableRowSmartQOZ(const QString& text, bool isHeader, const QVariant& tag,
                                  const PictureQOZ& picture, qint64 indent);
    void AddExpandableRowAt(qint64 row, const QString& text, bool isHeader, const QVariant& tag,
                            const PictureQOZ& picture, qint64 indent);
    void AddRowWithCellTagsQOZ(const QString& text, const QVariantList& tags);
    void AddRowWithRowTagAndCellTagsQOZ(const QString& text, const QVariant& rowTag, const QVariantList& tags);
    void AddRowWithColumnsQOZ(const QStringList& texts);
    // A row without a record: it gets a default one the first time a row operation touches it.
    void AddRowWithoutRecord(const QStringList& texts);
    // Adds a row where a sort of the list puts it, behind the rows that sort equal to it (where a
    // sort with the row added last puts it), without sorting the other rows again: a long sorted
    // list kept sorted as rows arrive one by one. The list must be in its sort order, as Sort
    // leaves it. Appends when the list has no sort column; LastIndex tells where the row went.
    void AddRowInSortOrderQOZ(const QStringList& texts);
    qint64 LastIndex() const { return m_lastIndex; }

    // ---- rows made on demand ----
    // A long list whose holder keeps the values: each row keeps only its tag (the holder's
    // reference to what the row shows), and its cell texts, cell tags, check boxes and picture are
    // asked of the provider each time they are read or painted, so only the rows painted cost
    // anything and a repaint shows the holder's current values. Every row operation works on such
    // rows; RowTagAt answers the tag. What a caller sets on such a row (SetCell, SetCellCheck, a
    // row or cell property) is kept and wins over the provider. Rows filled with AddRow and the
    // like may stand in the same list.
    using CellProvider = SidebarListboxModel::CellProvider;
    void SetCellProviderQOZ(CellProvider provider);
    // Appends one row made on demand per tag, in their order.
    void AddRowsOnDemandQOZ(const std::vector<qint64>& tags);
    bool RowIsOnDemandQOZ(qint64 row) const;

    bool RowInBounds(qint64 row) const;
    bool ColumnInBounds(qint64 column) const;
    bool CellInBounds(qint64 row, qint64 column) const;

    QVariant RowTagAt(qint64 row);
    void SetRowTagAt(qint64 row, const QVariant& tag);
    qint64 RowTypeForIndex(qint64 row);
    bool RowIsHeader(qint64 row);
    void SetRowIsHeader(qint64 row, bool value);
    bool RowShowCount(qint64 row);
    void SetRowShowCount(qint64 row, bool value);
    QVariant RowCountBoxValue(qint64 row);
    void SetRowCountBoxValue(qint64 row, const QVariant& value);
    QColor RowTextColor(qint64 row);
    void SetRowTextColor(qint64 row, const QColor& color);
    bool UseAltRowTextColor(qint64 row);
    void SetUseAltRowTextColor(qint64 row, bool value);
    qint64 RowLevelQOZ(qint64 row);
    void SetRowLevelQOZ(qint64 row, qint64 level);
    bool ActualRowIsEntireListHeaderQOZ(qint64 row);
    void SetActualRowIsEntireListHeaderQOZ(qint64 row, bool value);
    bool VisualRowIsEntireListHeaderQOZ(qint64 row);
    PictureQOZ RowPictureRetina(qint64 row, bool fetch);
    void SetRowPictureRetina(qint64 row, const PictureQOZ& picture);

    QVariant CellTagAt(qint64 row, qint64 column);
    void SetCellTagAt(qint64 row, qint64 column, const QVariant& tag);
    bool CellHasCheckboxQOZ(qint64 row, qint64 column);
    void SetCellHasCheckBoxQOZ(qint64 row, qint64 column, bool value);
    void SetCellCheckboxValueAt(qint64 row, qint64 column, bool value);

    void RemoveRowAt(qint64 row);
    void RemoveRow(qint64 row) { RemoveRowAt(row); }
    void RemoveAllRows();

    // ---- selection ----
    qint64 SelectedRowIndex() const { return ListIndex(); }
    void SetSelectedRowIndex(qint64 row);
    qint64 LastListIndex() const { return mLastListIndex; }
    qint64 SelEndIndex() const;
    void SetListboxSelection(const QVariant& firstTag, const QVariant& secondTag, qint64 fallbackRow);
    // Replaces the selection with these runs of rows (first and last row of each, top down) in one
    // change. Each run is one range as wide as the list and the old selection is let go first: Qt
    // merges row-flagged ranges, and compares an old selection with a new one, range by range,
    // which takes seconds for thousands of scattered rows.
    void SetSelectedRunsQOZ(const QList<QPair<qint64, qint64>>& runs);
    void SetSelectionFromXY(qint64 x, qint64 y);
    void UpdateScrollbar();
    qint64 LastCustomHeaderRowDrawnAs() const { return mLastCustomHeaderRowDrawnAs; }

    // ---- geometry ----
    qint64 AbsoluteCellIndentQOZ(qint64 row, qint64 column);
    qint64 AbsoluteCellExtrasWidthQOZ(qint64 row, qint64 column);
    qint64 AbsoluteCellTextIndentQOZ(qint64 row, qint64 column);
    qint64 AbsoluteCellTextRightIndentQOZ(qint64 row, qint64 column);
    qint64 ColumnFromXY(qint64 x, qint64 y, bool useFramework);
    qint64 VisibleRowCountQOZ() const;
    qint64 GetTotalColumnWidths() const;

    // ---- drag ----
    void SetHighlightRow(qint64 row);
    qint64 GetHighlightRow() const { return mDragHighlightRow; }

    // ---- sorting ----
    void SetSortingColumn(qint64 column);
    void PressHeader(qint64 column);
    bool CurrentlyPressingHeader() const { return mCurrentlyPressingHeader; }

    // ---- widths ----
    void AdjustColumnWidths();
    QString GetActualColumnWidths(qint64 minWidth) const;

    // ---- painting ----
    void SetProperListTextStyle(SidebarListboxGraphics& g, qint64 row, qint64 column);
    PictureQOZ GetCheckboxImage(bool checked) const;
    // Whether the platform shows dark mode: read from the palette, there being no direct query.
    bool IsDarkMode() const;
    QColor OddRowColor = QColor(249, 249, 249);
    QColor EvenRowColor = QColor(237, 241, 245);

    // The list's handlers of what the view delivers; public so the delegate and tests can drive
    // them the way the view does.
    bool Event_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column);
    bool Event_KeyDown(const QString& key, bool autoRepeat = false);
    void Event_KeyUp(const QString& key);
    bool Event_MouseDown(qint64 x, qint64 y);
    void Event_MouseDrag(qint64 x, qint64 y);
    void Event_MouseUp(qint64 x, qint64 y);
    void Event_MouseMove(qint64 x, qint64 y);
    bool Event_MouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY);
    bool Event_CellClick(qint64 row, qint64 column, qint64 x, qint64 y);
    void Event_DoubleClick();
    void Event_Change();
    void Event_ExpandRow(qint64 row);
    void Event_CollapseRow(qint64 row);
    bool Event_DragRow(QMimeData& drag, qint64 row);
    bool Event_DragReorderRows(qint64 newPosition, qint64 parentRow);
    bool Event_HeaderPressed(qint64 column);
    void Event_HeaderSorted(qint64 column);
    bool Event_CompareRows(qint64 row1, qint64 row2, qint64 column, qint64& result);
    void Event_Open();

    SidebarListboxModel* Model() const { return m_model; }

signals:
    // Beeps stand in for the system beep, so tests and holders can see a refused move.
    void beeped();
    // The user typed into the cell being edited in place (its text is stored only when the edit
    // ends).
    void cellTextEdited(qint64 row, qint64 column);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

public:
    void keyboardSearch(const QString& search) override;

private:
    friend class SidebarListboxDelegate;
    struct ColumnInfo
    {
        qint64 alignment = 0;
        qint64 minWidth = -1;
        qint64 maxWidth = -1;
        bool userResizable = true;
        qint64 sortDirection = 0;
        qint64 sortType = 0;
    };

    SidebarListboxData& PrivateRowData(qint64 row);
    // The row's record for reading: a row made on demand without one reads the defaults, and no
    // record is made for it.
    const SidebarListboxData& RowDataForRead(qint64 row);
    void SetPrivateRowData(qint64 row, const SidebarListboxData& record);
    SidebarListboxCellData& PrivateCellData(qint64 row, qint64 column);
    void SetPrivateCellData(qint64 row, qint64 column, const SidebarListboxCellData& record);
    qint64 AddRowRaw(qint64 position, const QStringList& texts, bool expandable, bool append);
    void AttachRecord(qint64 row, qint64 indent, bool isHeader, const QVariant& tag, const PictureQOZ& picture,
                      qint64 rowType, bool isListHeader, bool repaint);
    void CheckRow(qint64 row) const;   // throws OutOfBoundsException
    void CheckCell(qint64 row, qint64 column) const;
    ColumnInfo& Column(qint64 column);
    const ColumnInfo* ColumnIf(qint64 column) const;
    bool HandleKeyDownSearch(const QString& key, bool autoRepeat);
    void Handle_DoubleClick();
    void HeaderPress(qint64 x, qint64 y, bool contextual);
    void HeaderRelease();
    bool WindowActive() const;
    bool Focused() const;
    QColor HighlightColor() const;
    void ApplyRowHeight();
    void ApplyResizeModes();
    void SelectRows(const QList<QPair<qint64, qint64>>& ranges);
    void RunSort(qint64 column, qint64 direction);
    bool SortKeysUsable() const;
    void PaintExtraRows(QPainter& painter);

    // painters
    void PaintBackground_Default(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_SourcesList(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_MessagesApp(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_Minimal(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_MinimalRounded(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_Duranium(SidebarListboxGraphics& g, qint64 row, qint64 column, bool pill);
    void PaintBackground_Dark(SidebarListboxGraphics& g, qint64 row, qint64 column);
    void PaintBackground_Striped(SidebarListboxGraphics& g, qint64 row, qint64 column, bool asHeaders);
    void PaintGradient(SidebarListboxGraphics& g, const QColor& topLine, const QColor& first, const QColor& last);
    void PaintCellText(SidebarListboxGraphics& g, qint64 row, qint64 column, bool suppressEvent);
    void PaintCountBadge(SidebarListboxGraphics& g, qint64 row, double& x, qint64& rightIndent, bool highlighted);
    void PaintDisclosure(SidebarListboxGraphics& g, qint64 row);

    SidebarListboxModel* m_model = nullptr;
    SidebarListboxDelegate* m_delegate = nullptr;
    std::vector<ColumnInfo> m_columns;
    std::function<double()> m_ticks;

    qint64 mBackgroundStyle = 0;
    bool mHasRightBorder = false;
    bool mAllowResizableColumnsFromRows = false;
    bool mShowGridLines = false;
    qint64 mCellFontSize = 0;
    QString mCellTextFont;
    qint64 MouseDownX = 0;
    qint64 MouseDownY = 0;
    double LastKeyPressedAt = 0;
    QString LastKeyPressed;
    qint64 mDragHighlightRow = -1;
    qint64 mLastListIndex = -1;
    qint64 LastCellClickColumn = 0;
    qint64 LastCellClickRow = 0;
    bool CurrentlyResizingColumn = false;
    qint64 ColumnDownDistToEnd = 0;
    qint64 ColumnDownLocalStart = 0;
    qint64 ColumnDownNum = 0;
    bool mCurrentlyPressingHeader = false;
    qint64 mLastCustomHeaderRowDrawnAs = -1;

    qint64 m_headingIndex = -1;
    qint64 m_sortedColumn = -1;
    qint64 m_rowHeight = 0;
    bool m_allowResizableColumns = true;
    mutable qint64 m_fontRowHeight = 0;
    mutable QFont m_fontRowHeightFor;
    qint64 m_lastIndex = -1;
    qint64 m_expandingRow = -1;
    qint64 m_expandInsertAt = -1;
    bool m_opened = false;
    bool m_pressConsumed = false;
    bool m_contextualPress = false;
    // The modifiers of the input event being handled; outside one, the application's state.
    Qt::KeyboardModifiers m_eventModifiers;
    bool m_haveEventModifiers = false;
    Qt::KeyboardModifiers CurrentModifiers() const;
    struct ModifierScope;
    bool m_headerContextHandled = false;
    bool m_inChange = false;
    bool m_settingSelection = false;
    QPointer<QWidget> mOpenEditor;
    // The cell mOpenEditor edits; it follows its row when the list sorts.
    QPersistentModelIndex mOpenEditCell;
    // mOpenEditor once it has passed a Return on to the list: its delegate has queued the end of
    // the edit.
    QPointer<QWidget> mEditorEndingByReturn;
};

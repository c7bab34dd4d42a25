#include "SidebarListbox.h"

#include "CoreBasicUIWindow.h"
#include "InputControlsQOZ.h"
#include "RuntimeException.h"
#include "SidebarListboxDelegate.h"
#include "SidebarListboxGraphics.h"
#include "SidebarListboxModel.h"
#include "UniversalExtension.h"

#include <QApplication>
#include <QCollator>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDrag>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The kinds of value a sort compares, in their order: a strict weak ordering needs every value to
// fall into exactly one kind, compared with its own kind only.
enum SortRank { RankListHeader = -1, RankDate = 0, RankNumber = 1, RankBoolean = 2, RankText = 3, RankOther = 4 };

struct SortValue
{
    int rank = RankText;
    double number = 0;
    bool empty = false; // an empty value counted as the number 0: after a real 0, then by its text
    QString text;
};

bool VariantIsNumeric(const QVariant& v)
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
        return true;
    case QMetaType::QString:
        return UniversalExtension::IsNumericQOZ(v.toString());
    default:
        return false;
    }
}

SortValue TextSortValue(const QString& s)
{
    SortValue v;
    if (s.isEmpty()) {
        v.rank = RankNumber;
        v.empty = false;
        return v;
    }
    if (UniversalExtension::IsNumericQOZ(s)) {
        v.rank = RankNumber;
        v.number = UniversalExtension::ValQOZ(s);
        if (std::isnan(v.number))
            v.number = 0;
        return v;
    }
    v.rank = RankText;
    v.text = s;
    return v;
}

SortValue TagSortValue(const QVariant& t, const QString& cellText)
{
    SortValue v;
    const bool isNil = !t.isValid() || t.isNull() || (t.typeId() == QMetaType::QString && t.toString().isEmpty());
    if (isNil) {
        v.rank = RankNumber;
        v.empty = true;
        v.text = cellText;
        return v;
    }
    if (VariantIsNumeric(t)) {
        v.rank = RankNumber;
        v.number = t.typeId() == QMetaType::QString ? UniversalExtension::ValQOZ(t.toString()) : t.toDouble();
        if (std::isnan(v.number))
            v.number = 0;
        return v;
    }
    if (t.typeId() == QMetaType::QDateTime || t.typeId() == QMetaType::QDate) {
        v.rank = RankDate;
        const QDateTime dt = t.typeId() == QMetaType::QDate ? t.toDate().startOfDay() : t.toDateTime();
        v.number = double(dt.toMSecsSinceEpoch());
        return v;
    }
    if (t.typeId() == QMetaType::Bool) {
        v.rank = RankBoolean;
        v.number = t.toBool() ? 1 : 0;
        return v;
    }
    v.rank = t.typeId() == QMetaType::QString ? RankText : RankOther;
    v.text = t.toString();
    return v;
}

QCollator& TextCollator()
{
    static QCollator collator = [] {
        QCollator c{QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Letter case is folded before collating: not every locale's collator can ignore case itself.
int CollateTexts(const QCollator& collator, const QString& a, const QString& b)
{
    const int r = collator.compare(a.toCaseFolded(), b.toCaseFolded());
    return r > 0 ? 1 : (r < 0 ? -1 : 0);
}

int Sign(double d)
{
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

// -1, 0, 1 for two values; texts through the collator only when both ranks hold text.
int CompareSortValues(const SortValue& a, const SortValue& b, const QCollator& collator)
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if (a.rank == RankText || a.rank == RankOther)
        return CollateTexts(collator, a.text, b.text);
    if (a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.empty != b.empty)
        return a.empty ? 1 : -1;
    if (a.empty)
        return CollateTexts(collator, a.text, b.text);
    return 0;
}

// What the list's own sort compares of a row: its value in the sort column, with the collation
// key of its text worked out once when the row is compared many times.
struct RowSortKey
{
    SortValue value;
    std::optional<QCollatorSortKey> text;
    bool header = false; // the entire-list header row: first in both directions
};

RowSortKey MakeRowSortKey(const SidebarListboxModel& model, int row, int column, bool byCellTag,
                          const QCollator& collator, bool withCollationKey)
{
    RowSortKey k;
    const auto& record = model.row(row).record;
    k.header = record && record->RowIsEntireListHeader;
    if (k.header)
        return k;
    if (byCellTag) {
        const QVariant tag = model.cellTag(row, column);
        // The text is only needed for an empty tag.
        const bool emptyTag =
            !tag.isValid() || tag.isNull() || (tag.typeId() == QMetaType::QString && tag.toString().isEmpty());
        k.value = TagSortValue(tag, emptyTag ? model.text(row, column) : QString());
    } else {
        k.value = TextSortValue(model.text(row, column));
    }
    if (withCollationKey && (k.value.rank == RankText || k.value.rank == RankOther || k.value.empty))
        k.text = collator.sortKey(k.value.text.toCaseFolded());
    return k;
}

// -1, 0, 1 as the list's sort orders two rows' values (the header row aside).
int CompareRowSortKeys(const RowSortKey& a, const RowSortKey& b, const QCollator& collator)
{
    auto textCompare = [&] {
        if (a.text && b.text)
            return Sign(a.text->compare(*b.text));
        return CollateTexts(collator, a.value.text, b.value.text);
    };
    if (a.value.rank != b.value.rank)
        return a.value.rank < b.value.rank ? -1 : 1;
    if (a.value.rank == RankText || a.value.rank == RankOther)
        return textCompare();
    if (a.value.number != b.value.number)
        return a.value.number < b.value.number ? -1 : 1;
    if (a.value.empty != b.value.empty)
        return a.value.empty ? 1 : -1;
    return a.value.empty ? textCompare() : 0;
}

} // namespace

struct SidebarListbox::ModifierScope
{
    ModifierScope(SidebarListbox* list, Qt::KeyboardModifiers modifiers)
        : m_list(list)
        , m_saved(list->m_eventModifiers)
        , m_had(list->m_haveEventModifiers)
    {
        list->m_eventModifiers = modifiers;
        list->m_haveEventModifiers = true;
    }
    ~ModifierScope()
    {
        m_list->m_eventModifiers = m_saved;
        m_list->m_haveEventModifiers = m_had;
    }
    SidebarListbox* m_list;
    Qt::KeyboardModifiers m_saved;
    bool m_had;
};

Qt::KeyboardModifiers SidebarListbox::CurrentModifiers() const
{
    return m_haveEventModifiers ? m_eventModifiers : QGuiApplication::keyboardModifiers();
}

SidebarListbox::SidebarListbox(QWidget* parent)
    : QTreeView(parent)
{
    m_model = new SidebarListboxModel(this);
    setModel(m_model);
    m_delegate = new SidebarListboxDelegate(this);
    setItemDelegate(m_delegate);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(false);
    setAcceptDrops(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setSectionsClickable(true);
    header()->setMinimumSectionSize(1);
    header()->hide();
    m_columns.resize(1);
    ApplyResizeModes();

    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    m_ticks = [] { return double(clock.elapsed()) * 60.0 / 1000.0; };

    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // The view's own header: the holder may take the press; otherwise the list sorts.
        if (Event_HeaderPressed(column))
            return;
        if (ColumnSortType(column) == 1)
            return;
        if (m_headingIndex == column)
            SetColumnSortDirection(column, ColumnSortDirection(column) == 1 ? -1 : 1);
        SetHeadingIndex(column);
        Sort();
        Event_HeaderSorted(column);
    });
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        const ColumnInfo* info = ColumnIf(column);
        if (!info)
            return;
        int wanted = width;
        if (info->maxWidth >= 0)
            wanted = qMin<int>(wanted, int(info->maxWidth));
        if (info->minWidth >= 0)
            wanted = qMax<int>(wanted, int(info->minWidth));
        if (wanted != width)
            header()->resizeSection(column, wanted);
    });
    // Constructed as the list starts out; the colours are stored as the members' defaults.
    mDragHighlightRow = -1;
    mLastListIndex = -1;
}

SidebarListbox::~SidebarListbox() = default;

// ---------------------------------------------------------------- display properties

void SidebarListbox::SetBackgroundStyle(qint64 value)
{
    mBackgroundStyle = value;
    InvalidateCell(-1, -1);
}

void SidebarListbox::SetHasRightBorder(bool value)
{
    mHasRightBorder = value;
    InvalidateCell(-1, -1);
}

void SidebarListbox::SetShowGridLines(bool value)
{
    mShowGridLines = value;
    InvalidateCell(-1, -1);
}

void SidebarListbox::SetCellFontSize(qint64 value)
{
    mCellFontSize = value;
    InvalidateCell(-1, -1);
}

void SidebarListbox::SetCellTextFont(const QString& value)
{
    mCellTextFont = value;
    InvalidateCell(-1, -1);
}

void SidebarListbox::SetFontSize(double size)
{
    QFont f = font();
    if (size > 0)
        f.setPointSizeF(float(size));
    setFont(f);
    SetCellFontSize(qint64(std::trunc(size)));
}

double SidebarListbox::FontSize() const
{
    return font().pointSizeF();
}

// ---------------------------------------------------------------- list box basics

qint64 SidebarListbox::ListCount() const
{
    return m_model->count();
}

qint64 SidebarListbox::ColumnCount() const
{
    return m_model->columns();
}

void SidebarListbox::SetColumnCount(qint64 value)
{
    if (value <= 0)
        throw OutOfBoundsException(QString());
    if (value < ColumnCount() && m_headingIndex >= value) {
        SetHeadingIndex(-1);
        SetSortingColumn(-1);
    }
    value = qMin<qint64>(value, SidebarListboxModel::kMaxColumns);
    m_model->setColumns(int(value));
    m_columns.resize(size_t(value));
    ApplyResizeModes();
}

qint64 SidebarListbox::ListIndex() const
{
    const QItemSelection sel = selectionModel()->selection();
    qint64 first = -1;
    for (const QItemSelectionRange& r : sel) {
        if (r.isValid() && (first < 0 || r.top() < first))
            first = r.top();
    }
    return first;
}

void SidebarListbox::SetListIndex(qint64 row)
{
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex idx = m_model->index(int(row), 0);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

qint64 SidebarListbox::SelCount() const
{
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty())
        return 0;
    if (sel.size() == 1)
        return sel.first().height();
    std::vector<char> seen(size_t(ListCount()), 0);
    qint64 n = 0;
    for (const QItemSelectionRange& r : sel) {
        for (int i = r.top(); i <= r.bottom(); ++i) {
            if (i >= 0 && size_t(i) < seen.size() && !seen[size_t(i)]) {
                seen[size_t(i)] = 1;
                ++n;
            }
        }
    }
    return n;
}

bool SidebarListbox::Selected(qint64 row) const
{
    if (row < 0 || row >= ListCount())
        return false;
    return selectionModel()->isRowSelected(int(row), QModelIndex());
}

void SidebarListbox::SetSelected(qint64 row, bool value)
{
    CheckRow(row);
    const QModelIndex idx = m_model->index(int(row), 0);
    if (value && selectionMode() == QAbstractItemView::SingleSelection) {
        SetListIndex(row);
        return;
    }
    selectionModel()->select(idx, (value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                      QItemSelectionModel::Rows);
}

bool SidebarListbox::MultipleSelection() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

void SidebarListbox::SetMultipleSelection(bool value)
{
    setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

qint64 SidebarListbox::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void SidebarListbox::SetScrollPosition(qint64 row)
{
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(int(qBound<qint64>(0, row, ListCount())));
}

qint64 SidebarListbox::ScrollPositionX() const
{
    return horizontalScrollBar()->value();
}

void SidebarListbox::SetScrollPositionX(qint64 x)
{
    executeDelayedItemsLayout();
    updateGeometries();
    horizontalScrollBar()->setValue(int(qMax<qint64>(0, x)));
}

qint64 SidebarListbox::DefaultRowHeight() const
{
    if (m_rowHeight > 0)
        return m_rowHeight;
    // Asked for at every paint, hit test and repaint: measured once per font.
    if (m_fontRowHeight <= 0 || m_fontRowHeightFor != font())
    {
        m_fontRowHeightFor = font();
        m_fontRowHeight = qint64(std::ceil(QFontMetricsF(m_fontRowHeightFor).height())) + 6;
    }
    return m_fontRowHeight;
}

void SidebarListbox::SetDefaultRowHeight(qint64 height)
{
    m_rowHeight = height;
    ApplyRowHeight();
}

void SidebarListbox::ApplyRowHeight()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
}

bool SidebarListbox::HasHeader() const
{
    return !header()->isHidden();
}

void SidebarListbox::SetHasHeader(bool value)
{
    header()->setHidden(!value);
}

QString SidebarListbox::HeaderAt(qint64 column) const
{
    return m_model->headerText(int(column));
}

void SidebarListbox::SetHeaderAt(qint64 column, const QString& title)
{
    m_model->setHeaderData(int(column), Qt::Horizontal, title);
}

QString SidebarListbox::Cell(qint64 row, qint64 column) const
{
    CheckCell(row, column);
    return m_model->text(int(row), int(column));
}

QString SidebarListbox::CellAsShownQOZ(qint64 row, qint64 column) const
{
    // Read from the cell's editor, not committed: a commit would raise CellAction, whose holders
    // sort the list under the edit or take the text as the edit's end.
    const QModelIndex open = mOpenEditCell;
    if (!mOpenEditor.isNull() && open.isValid() && open.row() == row && open.column() == column) {
        if (const auto* field = qobject_cast<const QLineEdit*>(mOpenEditor.data()))
            return field->text();
    }
    return Cell(row, column);
}

void SidebarListbox::SetCell(qint64 row, qint64 column, const QString& text)
{
    CheckCell(row, column);
    m_model->setText(int(row), int(column), text);
}

bool SidebarListbox::CellCheck(qint64 row, qint64 column) const
{
    CheckCell(row, column);
    return m_model->cellCheck(int(row), int(column));
}

void SidebarListbox::SetCellCheck(qint64 row, qint64 column, bool value)
{
    CheckCell(row, column);
    SidebarListboxModel::Cell& c = m_model->cell(int(row), int(column));
    c.check = value;
    c.checkSet = true;
    InvalidateCell(row, column);
}

#define SIDEBAR_CELL_PROPERTY(Getter, Setter, Type, field)                                                   \
    Type SidebarListbox::Getter(qint64 row, qint64 column) const                                             \
    {                                                                                                        \
        CheckCell(row, column);                                                                              \
        const SidebarListboxModel::Cell* c = m_model->cellIfAny(int(row), int(column));                      \
        return c ? Type(c->field) : Type();                                                                  \
    }                                                                                                        \
    void SidebarListbox::Setter(qint64 row, qint64 column, Type value)                                       \
    {                                                                                                        \
        CheckCell(row, column);                                                                              \
        m_model->cell(int(row), int(column)).field = decltype(SidebarListboxModel::Cell::field)(value);      \
        InvalidateCell(row, column);                                                                         \
    }
qint64 SidebarListbox::CellTypeAt(qint64 row, qint64 column) const
{
    CheckCell(row, column);
    const SidebarListboxModel::Cell* c = m_model->cellIfAny(int(row), int(column));
    return c ? qint64(c->type) : 0;
}

void SidebarListbox::SetCellTypeAt(qint64 row, qint64 column, qint64 type)
{
    CheckCell(row, column);
    m_model->setCellType(int(row), int(column), qint8(type));
    InvalidateCell(row, column);
}
SIDEBAR_CELL_PROPERTY(CellAlignment, SetCellAlignment, qint64, alignment)
SIDEBAR_CELL_PROPERTY(CellAlignmentOffset, SetCellAlignmentOffset, qint64, alignOffset)
SIDEBAR_CELL_PROPERTY(CellBold, SetCellBold, bool, bold)
SIDEBAR_CELL_PROPERTY(CellItalic, SetCellItalic, bool, italic)
SIDEBAR_CELL_PROPERTY(CellUnderline, SetCellUnderline, bool, underline)
#undef SIDEBAR_CELL_PROPERTY

SidebarListbox::ColumnInfo& SidebarListbox::Column(qint64 column)
{
    if (column < 0 || column >= ColumnCount())
        throw OutOfBoundsException(QStringLiteral("column %1 of %2").arg(column).arg(ColumnCount()));
    if (m_columns.size() < size_t(ColumnCount()))
        m_columns.resize(size_t(ColumnCount()));
    return m_columns[size_t(column)];
}

const SidebarListbox::ColumnInfo* SidebarListbox::ColumnIf(qint64 column) const
{
    if (column < 0 || size_t(column) >= m_columns.size() || column >= ColumnCount())
        return nullptr;
    return &m_columns[size_t(column)];
}

qint64 SidebarListbox::ColumnAlignment(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->alignment : 0;
}

void SidebarListbox::SetColumnAlignment(qint64 column, qint64 alignment)
{
    Column(column).alignment = alignment;
    InvalidateCell(-1, -1);
}

qint64 SidebarListbox::ColumnWidthActual(qint64 column) const
{
    if (column < 0 || column >= ColumnCount())
        return 0;
    return header()->sectionSize(int(column));
}

void SidebarListbox::SetColumnWidthActual(qint64 column, qint64 width)
{
    Column(column);
    header()->resizeSection(int(column), int(qMax<qint64>(0, width)));
}

qint64 SidebarListbox::ColumnMinWidthActual(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->minWidth : -1;
}

void SidebarListbox::SetColumnMinWidthActual(qint64 column, qint64 width)
{
    Column(column).minWidth = width;
    if (width >= 0 && ColumnWidthActual(column) < width)
        SetColumnWidthActual(column, width);
}

qint64 SidebarListbox::ColumnMaxWidthActual(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->maxWidth : -1;
}

void SidebarListbox::SetColumnMaxWidthActual(qint64 column, qint64 width)
{
    Column(column).maxWidth = width;
    if (width >= 0 && ColumnWidthActual(column) > width)
        SetColumnWidthActual(column, width);
}

bool SidebarListbox::ColumnUserResizable(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->userResizable : false;
}

void SidebarListbox::SetColumnUserResizable(qint64 column, bool value)
{
    Column(column).userResizable = value;
    ApplyResizeModes();
}

qint64 SidebarListbox::ColumnSortDirection(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->sortDirection : 0;
}

void SidebarListbox::SetColumnSortDirection(qint64 column, qint64 direction)
{
    Column(column).sortDirection = direction;
    if (column == m_headingIndex)
        header()->setSortIndicator(int(column), direction == -1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

qint64 SidebarListbox::ColumnSortType(qint64 column) const
{
    const ColumnInfo* c = ColumnIf(column);
    return c ? c->sortType : 0;
}

void SidebarListbox::SetColumnSortType(qint64 column, qint64 type)
{
    Column(column).sortType = type;
}

QString SidebarListbox::ColumnWidths() const
{
    QStringList parts;
    for (qint64 c = 0; c < ColumnCount(); ++c)
        parts << QString::number(ColumnWidthActual(c));
    return parts.join(QLatin1Char(','));
}

void SidebarListbox::SetColumnWidths(const QString& widths)
{
    const QStringList parts = widths.split(QLatin1Char(','));
    const double available = viewport()->width();
    double fixed = 0;
    int stars = 0;
    std::vector<double> values(size_t(ColumnCount()), -1);
    for (qint64 c = 0; c < ColumnCount() && c < parts.size(); ++c) {
        const QString p = parts[c].trimmed();
        if (p.isEmpty())
            continue;
        if (p.endsWith(QLatin1Char('*'))) {
            ++stars;
            continue;
        }
        double v = p.endsWith(QLatin1Char('%')) ? available * p.chopped(1).toDouble() / 100.0 : p.toDouble();
        values[size_t(c)] = qMax(0.0, v);
        fixed += values[size_t(c)];
    }
    const double share = stars > 0 ? qMax(0.0, (available - fixed) / stars) : 0;
    for (qint64 c = 0; c < ColumnCount() && c < parts.size(); ++c) {
        const QString p = parts[c].trimmed();
        if (p.isEmpty())
            continue;
        const double v = p.endsWith(QLatin1Char('*')) ? share : values[size_t(c)];
        header()->resizeSection(int(c), int(std::trunc(v)));
    }
}

bool SidebarListbox::AllowResizableColumns() const
{
    return m_allowResizableColumns;
}

void SidebarListbox::SetAllowResizableColumns(bool value)
{
    m_allowResizableColumns = value;
    ApplyResizeModes();
}

void SidebarListbox::ApplyResizeModes()
{
    for (qint64 c = 0; c < ColumnCount(); ++c)
        header()->setSectionResizeMode(int(c), m_allowResizableColumns && ColumnUserResizable(c)
                                                   ? QHeaderView::Interactive
                                                   : QHeaderView::Fixed);
}

bool SidebarListbox::Expanded(qint64 row) const
{
    CheckRow(row);
    return m_model->row(int(row)).expanded;
}

void SidebarListbox::SetExpanded(qint64 row, bool value)
{
    CheckRow(row);
    SidebarListboxModel::Row& r = m_model->row(int(row));
    if (!r.expandable || r.expanded == value)
        return;
    if (value) {
        r.expanded = true;
        const qint64 savedRow = m_expandingRow;
        const qint64 savedAt = m_expandInsertAt;
        m_expandingRow = row;
        m_expandInsertAt = row + 1;
        Event_ExpandRow(row);
        m_expandingRow = savedRow;
        m_expandInsertAt = savedAt;
        return;
    }
    r.expanded = false;
    const qint32 depth = r.depth;
    int n = 0;
    while (row + 1 + n < ListCount() && m_model->row(int(row + 1 + n)).depth > depth)
        ++n;
    m_model->removeRowsAt(int(row + 1), n);
    Event_CollapseRow(row);
}

qint64 SidebarListbox::RowFromXY(qint64, qint64 y) const
{
    const qint64 rh = DefaultRowHeight();
    if (y < 0 || rh <= 0)
        return -1;
    const qint64 row = ScrollPosition() + y / rh;
    return row < ListCount() ? row : -1;
}

void SidebarListbox::SetHeadingIndex(qint64 column)
{
    m_headingIndex = column;
    m_sortedColumn = column;
    if (column >= 0 && column < ColumnCount()) {
        if (ColumnSortDirection(column) == 0)
            Column(column).sortDirection = 1;
        header()->setSortIndicatorShown(true);
        header()->setSortIndicator(int(column),
                                   ColumnSortDirection(column) == -1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        header()->setSortIndicatorShown(false);
    }
    InvalidateCell(-1, -1);
}

void SidebarListbox::Sort()
{
    if (m_sortedColumn < 0 || m_sortedColumn >= ColumnCount() || ListCount() < 2)
        return;
    const qint64 dir = ColumnSortDirection(m_sortedColumn) == -1 ? -1 : 1;
    RunSort(m_sortedColumn, dir);
}

void SidebarListbox::EditCell(qint64 row, qint64 column)
{
    CheckCell(row, column);
    CommitOpenEditQOZ();
    const QModelIndex index = m_model->index(int(row), int(column));
    m_model->setTransientEditCell(int(row), int(column));
    scrollTo(index);
    // The edit leaves the selection as it is.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (!edit(index, QAbstractItemView::AllEditTriggers, nullptr))
        m_model->setTransientEditCell(-1, -1);
}

void SidebarListbox::CommitOpenEditQOZ()
{
    if (QWidget* editor = mOpenEditor.data()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void SidebarListbox::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QPersistentModelIndex cell = editor == mOpenEditor.data() ? mOpenEditCell : QPersistentModelIndex();
    if (editor == mOpenEditor.data()) {
        mOpenEditor.clear();
        mOpenEditCell = QPersistentModelIndex();
        mEditorEndingByReturn.clear();
    }
    m_model->setTransientEditCell(-1, -1);
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    if (!tab || !cell.isValid()) {
        QTreeView::closeEditor(editor, hint);
        return;
    }
    // The view would go on to the row below in the same column, or open the same cell again on
    // the last row, where the next text typed replaces what was just entered. A row of several
    // text cells is filled across: Tab goes on to its next editable cell.
    const int row = cell.row();
    const auto editable = [this, row](int column) {
        return bool(m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable);
    };
    int others = 0;
    for (int column = 0; column < int(ColumnCount()); ++column)
        others += column != cell.column() && editable(column) ? 1 : 0;
    if (others == 0) {
        // One text cell a row: the view goes on to the row below (above for Shift+Tab). Where it
        // would stay in this cell (the last row, the first) it would open the cell again with its
        // text selected: there the edit ends and the focus stays on the list, as at the end of a
        // row of several text cells.
        const QModelIndex next = moveCursor(hint == QAbstractItemDelegate::EditNextItem ? MoveNext : MovePrevious,
                                            Qt::NoModifier);
        QTreeView::closeEditor(editor, next.isValid() && next != QModelIndex(cell) ? hint : QAbstractItemDelegate::NoHint);
        return;
    }
    QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const int step = hint == QAbstractItemDelegate::EditNextItem ? 1 : -1;
    for (int column = cell.column() + step; column >= 0 && column < int(ColumnCount()); column += step) {
        if (editable(column)) {
            EditCell(row, column);
            return;
        }
    }
}

void SidebarListbox::InvalidateCell(qint64 row, qint64 column)
{
    if (row < 0 && column < 0) {
        viewport()->update();
        return;
    }
    if (m_model->inBulk())
        return;
    const qint64 rh = DefaultRowHeight();
    const qint64 top = (row - ScrollPosition()) * rh;
    if (top + rh < 0 || top > viewport()->height())
        return;
    if (column < 0) {
        viewport()->update(QRect(0, int(top), viewport()->width(), int(rh)));
        return;
    }
    viewport()->update(QRect(columnViewportPosition(int(column)), int(top), columnWidth(int(column)), int(rh)));
}

void SidebarListbox::BeginBulkLoadQOZ()
{
    m_model->beginBulk();
}

void SidebarListbox::EndBulkLoadQOZ()
{
    m_model->endBulk();
    UpdateScrollbar();
}

void SidebarListbox::SetTickSourceQOZ(std::function<double()> ticks)
{
    m_ticks = std::move(ticks);
}

double SidebarListbox::Ticks() const
{
    return m_ticks ? m_ticks() : 0;
}

// ---------------------------------------------------------------- rows and records

void SidebarListbox::CheckRow(qint64 row) const
{
    if (row < 0 || row >= ListCount())
        throw OutOfBoundsException(QStringLiteral("row %1 of %2").arg(row).arg(ListCount()));
}

void SidebarListbox::CheckCell(qint64 row, qint64 column) const
{
    CheckRow(row);
    if (column < 0 || column >= SidebarListboxModel::kMaxColumns)
        throw OutOfBoundsException(QStringLiteral("column %1").arg(column));
}

SidebarListboxData& SidebarListbox::PrivateRowData(qint64 row)
{
    CheckRow(row);
    SidebarListboxModel::Row& r = m_model->row(int(row));
    if (!r.record) {
        r.record = std::make_unique<SidebarListboxData>();
        if (r.onDemand)
            r.record->RowTag = r.tag;
    }
    return *r.record;
}

const SidebarListboxData& SidebarListbox::RowDataForRead(qint64 row)
{
    CheckRow(row);
    const SidebarListboxModel::Row& r = m_model->row(int(row));
    if (r.record)
        return *r.record;
    if (r.onDemand) {
        static const SidebarListboxData defaults;
        return defaults;
    }
    return PrivateRowData(row);
}

void SidebarListbox::SetPrivateRowData(qint64 row, const SidebarListboxData& record)
{
    CheckRow(row);
    m_model->row(int(row)).record = std::make_unique<SidebarListboxData>(record);
}

SidebarListboxCellData& SidebarListbox::PrivateCellData(qint64 row, qint64 column)
{
    CheckCell(row, column);
    auto& record = m_model->cell(int(row), int(column)).record;
    if (!record) {
        // A cell of a row made on demand starts from what the provider answers for it.
        const bool onDemand = m_model->row(int(row)).onDemand;
        record = std::make_unique<SidebarListboxCellData>(
            onDemand ? m_model->cellTag(int(row), int(column)) : QVariant(),
            onDemand && m_model->cellHasCheckBox(int(row), int(column)));
    }
    return *record;
}

void SidebarListbox::SetPrivateCellData(qint64 row, qint64 column, const SidebarListboxCellData& record)
{
    CheckCell(row, column);
    m_model->cell(int(row), int(column)).record = std::make_unique<SidebarListboxCellData>(record);
}

qint64 SidebarListbox::AddRowRaw(qint64 position, const QStringList& texts, bool expandable, bool append)
{
    qint32 depth = 0;
    if (append && m_expandingRow >= 0 && m_expandingRow < ListCount()) {
        // Rows added while a row expands are its children, in the order they are added.
        depth = m_model->row(int(m_expandingRow)).depth + 1;
        position = m_expandInsertAt++;
    } else if (append) {
        position = ListCount();
    }
    m_lastIndex = m_model->insertRowAt(int(position), texts, depth, expandable);
    return m_lastIndex;
}

void SidebarListbox::AttachRecord(qint64 row, qint64 indent, bool isHeader, const QVariant& tag,
                                  const PictureQOZ& picture, qint64 rowType, bool isListHeader, bool repaint)
{
    m_model->cell(int(row), 0).alignOffset = qint32(indent);
    m_model->row(int(row)).record =
        std::make_unique<SidebarListboxData>(isHeader, picture, rowType, tag, isListHeader);
    if (!m_model->inBulk())
        UpdateScrollbar();
    if (repaint)
        InvalidateCell(row, -1);
}

void SidebarListbox::AddRow(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    const qint64 row = AddRowRaw(-1, texts, false, true);
    AttachRecord(row, 0, false, QVariant(), PictureQOZ(), 0, false, true);
}

void SidebarListbox::AddRowInSortOrderQOZ(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    const qint64 column = m_sortedColumn;
    const qint64 count = ListCount();
    if (column < 0 || column >= ColumnCount() || count == 0) {
        AddRow(texts);
        return;
    }
    // The holder's own orders and the cell tags need the row in place: added, then all sorted.
    const auto addAndSort = [&] {
        AddRow(texts);
        const QPersistentModelIndex added(m_model->index(int(m_lastIndex), 0));
        Sort();
        if (added.isValid())
            m_lastIndex = added.row();
    };
    if (events.SortRows || events.CompareRows || CompareRowsCellTag) {
        addAndSort();
        return;
    }
    const qint64 direction = ColumnSortDirection(column) == -1 ? -1 : 1;
    QCollator& collator = TextCollator();
    RowSortKey added;
    added.value = TextSortValue(texts.value(int(column)));
    // The first row that sorts after the new one: the new row goes behind the rows equal to it,
    // where the stable sort puts a row added last.
    qint64 low = 0;
    qint64 high = count;
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        // A child row travels with its parent: such a list is sorted whole.
        if (m_model->row(int(middle)).depth > 0) {
            addAndSort();
            return;
        }
        const RowSortKey probe = MakeRowSortKey(*m_model, int(middle), int(column), false, collator, false);
        if (!probe.header && direction * CompareRowSortKeys(added, probe, collator) < 0)
            high = middle;
        else
            low = middle + 1;
    }
    if (low < count && m_model->row(int(low)).depth > 0) {
        addAndSort();
        return;
    }
    const qint64 row = AddRowRaw(low, texts, false, false);
    AttachRecord(row, 0, false, QVariant(), PictureQOZ(), 0, false, true);
}

void SidebarListbox::AddRowWithoutRecord(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    AddRowRaw(-1, texts, false, true);
}

void SidebarListbox::AddRowAt(qint64 row, const QString& text, qint64 indent)
{
    const qint64 at = AddRowRaw(qBound<qint64>(0, row, ListCount()), {text}, false, false);
    AttachRecord(at, indent, false, QVariant(), PictureQOZ(), 0, false, true);
}

void SidebarListbox::AddExpandableRow(const QString& text)
{
    const qint64 row = AddRowRaw(-1, {text}, true, true);
    AttachRecord(row, 0, false, QVariant(), PictureQOZ(), 1, false, true);
}

void SidebarListbox::AddRowSmartQOZ(const QString& text, bool isHeader, const QVariant& tag,
                                    const PictureQOZ& picture, qint64 indent)
{
    const qint64 row = AddRowRaw(-1, {text}, false, true);
    AttachRecord(row, indent, isHeader, tag, picture, 0, false, true);
}

void SidebarListbox::InsertRowSmartQOZ(qint64 row, const QString& text, bool isHeader, const QVariant& tag,
                                       const PictureQOZ& picture, qint64 indent, bool isListHeader)
{
    const qint64 at = AddRowRaw(qBound<qint64>(0, row, ListCount()), {text}, false, false);
    AttachRecord(at, indent, isHeader, tag, picture, 0, isListHeader, true);
}

void SidebarListbox::AddExpandableRowSmartQOZ(const QString& text, bool isHeader, const QVariant& tag,
                                              const PictureQOZ& picture, qint64 indent)
{
    const qint64 row = AddRowRaw(-1, {text}, true, true);
    AttachRecord(row, indent, isHeader, tag, picture, 1, false, true);
}

void SidebarListbox::AddExpandableRowAt(qint64 row, const QString& text, bool isHeader, const QVariant& tag,
                                        const PictureQOZ& picture, qint64 indent)
{
    const qint64 at = AddRowRaw(qBound<qint64>(0, row, ListCount()), {text}, true, false);
    AttachRecord(at, indent, isHeader, tag, picture, 1, false, false);
}

void SidebarListbox::AddRowWithCellTagsQOZ(const QString& text, const QVariantList& tags)
{
    AddRow(text);
    for (qsizetype i = 0; i < tags.size(); ++i)
        SetCellTagAt(m_lastIndex, i, tags[i]);
}

void SidebarListbox::AddRowWithRowTagAndCellTagsQOZ(const QString& text, const QVariant& rowTag,
                                                    const QVariantList& tags)
{
    AddRow(text);
    SetRowTagAt(m_lastIndex, rowTag);
    for (qsizetype i = 0; i < tags.size(); ++i)
        SetCellTagAt(m_lastIndex, i, tags[i]);
}

void SidebarListbox::AddRowWithColumnsQOZ(const QStringList& texts)
{
    if (texts.isEmpty())
        return;
    AddRow(texts.first());
    for (qsizetype i = 1; i < texts.size() && i <= 64; ++i)
        SetCell(m_lastIndex, i, texts[i]);
}

void SidebarListbox::SetCellProviderQOZ(CellProvider provider)
{
    m_model->setCellProvider(std::move(provider));
    InvalidateCell(-1, -1);
}

void SidebarListbox::AddRowsOnDemandQOZ(const std::vector<qint64>& tags)
{
    if (tags.empty())
        return;
    m_model->appendOnDemandRows(tags);
    m_lastIndex = ListCount() - 1;
    if (!m_model->inBulk())
        UpdateScrollbar();
    InvalidateCell(-1, -1);
}

bool SidebarListbox::RowIsOnDemandQOZ(qint64 row) const
{
    return RowInBounds(row) && m_model->row(int(row)).onDemand;
}

bool SidebarListbox::RowInBounds(qint64 row) const
{
    return row >= 0 && row <= ListCount() - 1;
}

bool SidebarListbox::ColumnInBounds(qint64 column) const
{
    return column >= 0 && column <= ColumnCount() - 1;
}

bool SidebarListbox::CellInBounds(qint64 row, qint64 column) const
{
    return RowInBounds(row) && ColumnInBounds(column);
}

QVariant SidebarListbox::RowTagAt(qint64 row)
{
    CheckRow(row);
    const SidebarListboxModel::Row& r = m_model->row(int(row));
    if (!r.record && r.onDemand)
        return r.tag;
    return PrivateRowData(row).RowTag;
}

void SidebarListbox::SetRowTagAt(qint64 row, const QVariant& tag)
{
    PrivateRowData(row).RowTag = tag;
}

qint64 SidebarListbox::RowTypeForIndex(qint64 row)
{
    return RowDataForRead(row).RowType;
}

bool SidebarListbox::RowIsHeader(qint64 row)
{
    if (!RowInBounds(row))
        return false;
    return RowDataForRead(row).RowIsHeader;
}

void SidebarListbox::SetRowIsHeader(qint64 row, bool value)
{
    PrivateRowData(row).RowIsHeader = value;
    InvalidateCell(row, -1);
}

bool SidebarListbox::RowShowCount(qint64 row)
{
    return RowDataForRead(row).RowShowCount;
}

void SidebarListbox::SetRowShowCount(qint64 row, bool value)
{
    PrivateRowData(row).RowShowCount = value;
    InvalidateCell(row, -1);
    InvalidateCell(-1, -1);
}

QVariant SidebarListbox::RowCountBoxValue(qint64 row)
{
    return RowDataForRead(row).RowCountBoxValue;
}

void SidebarListbox::SetRowCountBoxValue(qint64 row, const QVariant& value)
{
    SidebarListboxData& r = PrivateRowData(row);
    r.RowCountBoxValue = value;
    if (r.RowShowCount) {
        InvalidateCell(row, -1);
        InvalidateCell(-1, -1);
    }
}

QColor SidebarListbox::RowTextColor(qint64 row)
{
    return RowDataForRead(row).RowTextColor;
}

void SidebarListbox::SetRowTextColor(qint64 row, const QColor& color)
{
    PrivateRowData(row).RowTextColor = color;
    InvalidateCell(row, -1);
}

bool SidebarListbox::UseAltRowTextColor(qint64 row)
{
    return RowDataForRead(row).UseAltRowTextColor;
}

void SidebarListbox::SetUseAltRowTextColor(qint64 row, bool value)
{
    PrivateRowData(row).UseAltRowTextColor = value;
    InvalidateCell(row, -1);
}

qint64 SidebarListbox::RowLevelQOZ(qint64 row)
{
    return RowDataForRead(row).RowLevel;
}

void SidebarListbox::SetRowLevelQOZ(qint64 row, qint64 level)
{
    PrivateRowData(row).RowLevel = level;
    InvalidateCell(row, -1);
}

bool SidebarListbox::ActualRowIsEntireListHeaderQOZ(qint64 row)
{
    if (ListCount() > 0 && RowDataForRead(0).RowIsEntireListHeader && row == ScrollPosition())
        row = 0;
    if (!RowInBounds(row))
        return false;
    return RowDataForRead(row).RowIsEntireListHeader;
}

void SidebarListbox::SetActualRowIsEntireListHeaderQOZ(qint64 row, bool value)
{
    PrivateRowData(row).RowIsEntireListHeader = value;
    InvalidateCell(row, -1);
}

bool SidebarListbox::VisualRowIsEntireListHeaderQOZ(qint64 row)
{
    if (ListCount() > 0 && RowDataForRead(0).RowIsEntireListHeader && row == ScrollPosition())
        return true;
    return ActualRowIsEntireListHeaderQOZ(row);
}

PictureQOZ SidebarListbox::RowPictureRetina(qint64 row, bool fetch)
{
    CheckRow(row);
    const SidebarListboxModel::Row& modelRow = m_model->row(int(row));
    if (modelRow.onDemand && (!modelRow.record || modelRow.record->RowPicture.isNull())) {
        // Asked for afresh each time, never kept: the row shows the holder's current picture.
        const CellProvider& provider = m_model->cellProvider();
        PictureQOZ picture = provider.Picture ? provider.Picture(modelRow.tag) : PictureQOZ();
        if (picture.isNull() && fetch && events.GetCustomRowIcon)
            picture = events.GetCustomRowIcon(row);
        return picture;
    }
    SidebarListboxData& r = PrivateRowData(row);
    if (fetch && r.RowPicture.isNull() && events.GetCustomRowIcon) {
        const PictureQOZ picture = events.GetCustomRowIcon(row);
        if (!picture.isNull())
            PrivateRowData(row).RowPicture = picture;
    }
    return PrivateRowData(row).RowPicture;
}

void SidebarListbox::SetRowPictureRetina(qint64 row, const PictureQOZ& picture)
{
    PrivateRowData(row).RowPicture = picture;
    InvalidateCell(row, 0);
}

QVariant SidebarListbox::CellTagAt(qint64 row, qint64 column)
{
    CheckCell(row, column);
    if (m_model->row(int(row)).onDemand)
        return m_model->cellTag(int(row), int(column));
    return PrivateCellData(row, column).Tag;
}

void SidebarListbox::SetCellTagAt(qint64 row, qint64 column, const QVariant& tag)
{
    PrivateCellData(row, column).Tag = tag;
}

bool SidebarListbox::CellHasCheckboxQOZ(qint64 row, qint64 column)
{
    CheckCell(row, column);
    if (m_model->row(int(row)).onDemand)
        return m_model->cellHasCheckBox(int(row), int(column));
    return PrivateCellData(row, column).HasCheckbox;
}

void SidebarListbox::SetCellHasCheckBoxQOZ(qint64 row, qint64 column, bool value)
{
    PrivateCellData(row, column).HasCheckbox = value;
    InvalidateCell(row, column);
}

void SidebarListbox::SetCellCheckboxValueAt(qint64 row, qint64 column, bool value)
{
    SetCellCheck(row, column, value);
    if (events.CellAction)
        events.CellAction(row, column);
}

void SidebarListbox::RemoveRowAt(qint64 row)
{
    CheckRow(row);
    if (Expanded(row))
        SetExpanded(row, false);
    m_model->removeRowsAt(int(row), 1);
    SetScrollPosition(qint64(std::trunc(qMin(double(ScrollPosition()), double(ListCount())))));
    UpdateScrollbar();
}

void SidebarListbox::RemoveAllRows()
{
    SetScrollPosition(0);
    m_model->removeAll();
    UpdateScrollbar();
}

// ---------------------------------------------------------------- selection

void SidebarListbox::SetSelectedRowIndex(qint64 row)
{
    if (row != -1 && (!RowInBounds(row) || RowIsHeader(row)))
        return;
    m_settingSelection = true;
    SetListIndex(row);
    m_settingSelection = false;
    UpdateScrollbar();
    if (events.Change)
        events.Change();
    mLastListIndex = SelectedRowIndex();
}

qint64 SidebarListbox::SelEndIndex() const
{
    const QItemSelection sel = selectionModel()->selection();
    qint64 last = -1;
    for (const QItemSelectionRange& r : sel) {
        if (r.isValid() && r.bottom() > last)
            last = r.bottom();
    }
    return last;
}

void SidebarListbox::SetListboxSelection(const QVariant& firstTag, const QVariant& secondTag, qint64 fallbackRow)
{
    for (const QVariant& tag : {firstTag, secondTag}) {
        for (qint64 r = 0; r < ListCount(); ++r) {
            const SidebarListboxModel::Row& row = m_model->row(int(r));
            if ((row.record && row.record->RowTag == tag) || (!row.record && row.onDemand && QVariant(row.tag) == tag)) {
                SetSelectedRowIndex(r);
                return;
            }
        }
    }
    SetSelectedRowIndex(fallbackRow);
}

void SidebarListbox::SelectRows(const QList<QPair<qint64, qint64>>& ranges)
{
    QItemSelection selection;
    const int lastColumn = int(ColumnCount()) - 1;
    for (const auto& range : ranges)
        selection.select(m_model->index(int(range.first), 0), m_model->index(int(range.second), lastColumn));
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select);
}

void SidebarListbox::SetSelectedRunsQOZ(const QList<QPair<qint64, qint64>>& runs)
{
    QItemSelection selection;
    selection.reserve(runs.size());
    const int lastColumn = m_model->columnCount() - 1;
    for (const auto& run : runs) {
        if (run.first < 0 || run.second < run.first || run.second >= ListCount())
            continue;
        selection.append(QItemSelectionRange(m_model->index(int(run.first), 0),
                                             m_model->index(int(run.second), lastColumn)));
    }
    QItemSelectionModel* model = selectionModel();
    if (!selection.isEmpty() && model->hasSelection()) {
        // Let go of the old selection on its own, without a change of its own for the holder: the
        // one change comes with the new selection.
        m_settingSelection = true;
        model->clearSelection();
        m_settingSelection = false;
    }
    model->select(selection, QItemSelectionModel::ClearAndSelect);
}

void SidebarListbox::SetSelectionFromXY(qint64 x, qint64 y)
{
    const qint64 row = RowFromXY(x, y);
    if (row == -1 || !RowInBounds(row) || RowIsHeader(row) || row == SelectedRowIndex())
        return;
    const Qt::KeyboardModifiers mods = CurrentModifiers();
    const qint64 sel = SelectedRowIndex();
    if ((mods & Qt::ShiftModifier) && sel >= 0) {
        // One selection of runs between header rows, so a long range is a single change.
        const qint64 from = row < sel ? row : sel + 1;
        const qint64 to = row < sel ? sel - 1 : row;
        QList<QPair<qint64, qint64>> runs;
        qint64 start = -1;
        for (qint64 r = from; r <= to; ++r) {
            const auto& record = m_model->row(int(r)).record;
            const bool header = record && record->RowIsHeader;
            if (!header && start < 0)
                start = r;
            if (header && start >= 0) {
                runs.append({start, r - 1});
                start = -1;
            }
        }
        if (start >= 0)
            runs.append({start, to});
        SelectRows(runs);
        return;
    }
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) {
        SetSelected(row, !Selected(row));
        return;
    }
    SetSelectedRowIndex(row);
}

void SidebarListbox::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    if (m_settingSelection || m_inChange)
        return;
    Event_Change();
}

void SidebarListbox::Event_Change()
{
    m_inChange = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_inChange};
    UpdateScrollbar();
    if (MouseStillDown)
        return;
    const qint64 sel = SelectedRowIndex();
    if (!RowInBounds(sel) || SelCount() < 1) {
        if (events.Change)
            events.Change();
        mLastListIndex = SelectedRowIndex();
        return;
    }
    QList<qint64> headers;
    bool others = false;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        for (int i = r.top(); i <= r.bottom(); ++i) {
            const auto& record = m_model->row(i).record;
            if (record && record->RowIsHeader)
                headers.append(i);
            else
                others = true;
        }
    }
    if (!others) {
        SetSelectedRowIndex(-1);
        return;
    }
    for (qint64 h : headers)
        selectionModel()->select(m_model->index(int(h), 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    if (events.Change)
        events.Change();
    mLastListIndex = SelectedRowIndex();
}

void SidebarListbox::UpdateScrollbar()
{
    if (events.UpdateScrollbar)
        events.UpdateScrollbar();
    if (ListCount() < ScrollPosition())
        SetScrollPosition(ListCount());
    if (ListCount() > 0) {
        const auto& record = m_model->row(0).record;
        if (record && record->RowIsEntireListHeader && mLastCustomHeaderRowDrawnAs != ScrollPosition()) {
            if (mLastCustomHeaderRowDrawnAs == -1)
                InvalidateCell(-1, -1);
            else
                InvalidateCell(mLastCustomHeaderRowDrawnAs, -1);
            mLastCustomHeaderRowDrawnAs = ScrollPosition();
            InvalidateCell(mLastCustomHeaderRowDrawnAs, -1);
        }
    }
}

void SidebarListbox::Event_ExpandRow(qint64 row)
{
    if (events.ExpandRow)
        events.ExpandRow(row);
    UpdateScrollbar();
    InvalidateCell(-1, -1);
}

void SidebarListbox::Event_CollapseRow(qint64 row)
{
    if (events.CollapseRow)
        events.CollapseRow(row);
    UpdateScrollbar();
}

// ---------------------------------------------------------------- geometry

qint64 SidebarListbox::AbsoluteCellIndentQOZ(qint64 row, qint64 column)
{
    if (!CellInBounds(row, column))
        return 0;
    if (VisualRowIsEntireListHeaderQOZ(row))
        return 4;
    qint64 indent = (column == 0 && AllowExpandableRows) ? 20 : 4;
    if (const SidebarListboxModel::Cell* cell = m_model->cellIfAny(int(row), int(column)); cell && cell->type == 2)
        indent += 20;
    if (column == 0) {
        const SidebarListboxData& r = RowDataForRead(row);
        if (r.RowLevel > 0)
            indent += 12 * r.RowLevel;
        if (mBackgroundStyle == 2 && !r.RowIsHeader && !SkipDefaultIndent)
            indent += 12;
    }
    return indent;
}

qint64 SidebarListbox::AbsoluteCellExtrasWidthQOZ(qint64 row, qint64 column)
{
    if (!CellInBounds(row, column))
        return 0;
    qint64 sum = 0;
    const bool listHeader = VisualRowIsEntireListHeaderQOZ(row);
    if (column == 0 && !listHeader) {
        const PictureQOZ picture = RowPictureRetina(row, true);
        if (!picture.isNull())
            sum = picture.Pic.width() + 4;
    }
    if (!listHeader && m_model->cellHasCheckBox(int(row), int(column)))
        sum += GetCheckboxImage(false).Pic.width() + 4;
    return sum;
}

qint64 SidebarListbox::AbsoluteCellTextIndentQOZ(qint64 row, qint64 column)
{
    if (!CellInBounds(row, column))
        return 0;
    if (ColumnAlignment(column) == 3)
        return 4;
    const qint64 sum = AbsoluteCellIndentQOZ(row, column) + AbsoluteCellExtrasWidthQOZ(row, column);
    if (mBackgroundStyle == 9 && Selected(row) && column == 0)
        return qint64(std::trunc(double(sum + 4) + double(DefaultRowHeight()) / 4.0));
    return sum;
}

qint64 SidebarListbox::AbsoluteCellTextRightIndentQOZ(qint64 row, qint64 column)
{
    if (!RowInBounds(row) || !ColumnInBounds(column))
        return 0;
    if (ColumnAlignment(column) == 3)
        return 4;
    if (mBackgroundStyle == 9 && Selected(row) && column == ColumnCount() - 1)
        return qint64(std::trunc(double(DefaultRowHeight()) / 4.0 + 4));
    return 0;
}

qint64 SidebarListbox::ColumnFromXY(qint64 x, qint64 y, bool useFramework)
{
    if (useFramework) {
        const int c = header()->logicalIndexAt(int(x));
        return c;
    }
    Q_UNUSED(y);
    qint64 left = -ScrollPositionX();
    for (qint64 c = 0; c < ColumnCount(); ++c) {
        const qint64 w = ColumnWidthActual(c);
        if (left <= x && x <= left + w)
            return c;
        left += w;
    }
    return -1;
}

qint64 SidebarListbox::VisibleRowCountQOZ() const
{
    const qint64 rh = DefaultRowHeight();
    if (rh <= 0)
        return 0;
    return qint64(std::floor(double(viewport()->height()) / double(rh)));
}

qint64 SidebarListbox::GetTotalColumnWidths() const
{
    qint64 sum = 0;
    for (qint64 c = 0; c < ColumnCount(); ++c)
        sum += ColumnWidthActual(c);
    return sum;
}

// ---------------------------------------------------------------- mouse

bool SidebarListbox::Event_MouseDown(qint64 x, qint64 y)
{
    LastClickedRow = RowFromXY(x, y);
    LastClickedColumn = ColumnFromXY(x, y, false);
    MouseDownX = x;
    MouseDownY = y;
    // Measured from the column's drawn left edge, which horizontal scrolling moves.
    qint64 columnX = x;
    if (LastClickedColumn > 0) {
        qint64 left = 0;
        for (qint64 c = 0; c < LastClickedColumn; ++c)
            left += ColumnWidthActual(c);
        columnX = x - (left - ScrollPositionX());
    } else if (LastClickedColumn == 0) {
        columnX = x + ScrollPositionX();
    }
    if (AllowResizableColumns() && mAllowResizableColumnsFromRows) {
        qint64 left = -ScrollPositionX();
        for (qint64 c = 0; c < ColumnCount(); ++c) {
            const qint64 w = ColumnWidthActual(c);
            if (left <= x && x <= left + w) {
                ColumnDownLocalStart = left;
                ColumnDownDistToEnd = left + w - x;
                if (ColumnDownDistToEnd < 3) {
                    ColumnDownNum = c;
                    if (ColumnUserResizable(c)) {
                        CurrentlyResizingColumn = true;
                        return true;
                    }
                }
            }
            left += w;
        }
    }
    if (ColumnInBounds(LastClickedColumn) && VisualRowIsEntireListHeaderQOZ(LastClickedRow)) {
        HeaderPress(x, y, m_contextualPress);
        return true;
    }
    if (events.MouseDown)
        return events.MouseDown(x, y, columnX, LastClickedRow, LastClickedColumn);
    return false;
}

void SidebarListbox::Event_MouseDrag(qint64 x, qint64 y)
{
    if (events.MouseDrag)
        events.MouseDrag(x, y);
    if (CurrentlyResizingColumn) {
        const qint64 width =
            qMax<qint64>(ColumnDownDistToEnd + x - ColumnDownLocalStart, qMax<qint64>(0, ColumnMinWidthActual(ColumnDownNum)));
        SetColumnWidthActual(ColumnDownNum, width);
        return;
    }
    if (mCurrentlyPressingHeader)
        return;
    SetSelectionFromXY(x, y);
}

void SidebarListbox::Event_MouseUp(qint64 x, qint64 y)
{
    if (CurrentlyResizingColumn) {
        CurrentlyResizingColumn = false;
        viewport()->unsetCursor();
        if (events.MouseUp)
            events.MouseUp(x, y);
        return;
    }
    if (!mCurrentlyPressingHeader) {
        if (events.MouseUp)
            events.MouseUp(x, y);
        return;
    }
    HeaderRelease();
}

void SidebarListbox::Event_MouseMove(qint64 x, qint64 y)
{
    if (events.MouseMove)
        events.MouseMove(x, y);
    if (!AllowResizableColumns() || !mAllowResizableColumnsFromRows || CurrentlyResizingColumn)
        return;
    bool onEdge = false;
    qint64 left = -ScrollPositionX();
    for (qint64 c = 0; c < ColumnCount(); ++c) {
        const qint64 w = ColumnWidthActual(c);
        if (left <= x && x <= left + w) {
            onEdge = left + w - x < 3;
            break;
        }
        left += w;
    }
    if (onEdge)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

bool SidebarListbox::Event_MouseWheel(qint64 x, qint64 y, qint64 deltaX, qint64 deltaY)
{
    if (events.MouseWheel && events.MouseWheel(x, y, deltaX, deltaY))
        return true;
    SetScrollPosition(qMin(ScrollPosition() + deltaY, ListCount() - VisibleRowCountQOZ() + 1));
    SetScrollPositionX(qMax<qint64>(0, qMin(ScrollPositionX() + deltaX, GetTotalColumnWidths() - viewport()->width())));
    UpdateScrollbar();
    return true;
}

bool SidebarListbox::Event_CellClick(qint64 row, qint64 column, qint64 x, qint64 y)
{
    LastCellClickColumn = column;
    LastCellClickRow = row;
    if (RowInBounds(row) && CellHasCheckboxQOZ(row, column)) {
        const qint64 indent = AbsoluteCellIndentQOZ(row, column);
        const PictureQOZ box = GetCheckboxImage(false);
        const qint64 top = qint64(std::trunc(double(DefaultRowHeight() - box.Pic.height()) / 2.0));
        if (indent <= x && x <= indent + box.Pic.width() + 4 && top <= y && y <= top + box.Pic.height()) {
            SetCellCheckboxValueAt(row, column, !CellCheck(row, column));
            return true;
        }
    }
    if (events.CellClick)
        return events.CellClick(row, column, x, y);
    return false;
}

void SidebarListbox::Event_DoubleClick()
{
    Handle_DoubleClick();
    if (events.DoubleClick)
        events.DoubleClick();
}

void SidebarListbox::Handle_DoubleClick()
{
    const qint64 sel = SelectedRowIndex();
    if (sel != -1 && AllowExpandableRows && RowTypeForIndex(sel) == 1)
        SetExpanded(sel, !Expanded(sel));
    if (RowInBounds(LastCellClickRow) && ColumnInBounds(LastCellClickColumn)) {
        const qint64 type = CellTypeAt(LastCellClickRow, LastCellClickColumn);
        if (type == 3 || type == 4)
            EditCell(LastCellClickRow, LastCellClickColumn);
    }
}

void SidebarListbox::mousePressEvent(QMouseEvent* event)
{
    ModifierScope modifiers(this, event->modifiers());
    const QPoint p = event->position().toPoint();
    m_contextualPress = event->button() == Qt::RightButton;
    m_pressConsumed = Event_MouseDown(p.x(), p.y());
    m_headerContextHandled = m_pressConsumed && m_contextualPress;
    if (m_pressConsumed) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const qint64 row = RowFromXY(p.x(), p.y());
        const qint64 column = ColumnFromXY(p.x(), p.y(), true);
        if (RowInBounds(row) && ColumnInBounds(column)) {
            const qint64 cx = p.x() - columnViewportPosition(int(column));
            const qint64 cy = p.y() - (row - ScrollPosition()) * DefaultRowHeight();
            if (Event_CellClick(row, column, cx, cy)) {
                event->accept();
                return;
            }
            SidebarListboxModel::Row& r = m_model->row(int(row));
            if (column == 0 && AllowExpandableRows && r.expandable && cx < 20) {
                SetExpanded(row, !r.expanded);
                event->accept();
                return;
            }
            if (CellTypeAt(row, column) == 2 && cx >= 4 && cx < 24) {
                SetCellCheck(row, column, !CellCheck(row, column));
                if (events.CellAction)
                    events.CellAction(row, column);
                event->accept();
                return;
            }
        }
    }
    setDragEnabled(AllowRowDragging || AllowRowReorder || bool(events.DragRow));
    QTreeView::mousePressEvent(event);
}

void SidebarListbox::mouseMoveEvent(QMouseEvent* event)
{
    ModifierScope modifiers(this, event->modifiers());
    const QPoint p = event->position().toPoint();
    if (event->buttons() != Qt::NoButton) {
        if (m_pressConsumed) {
            Event_MouseDrag(p.x(), p.y());
            viewport()->update();
            return;
        }
        QTreeView::mouseMoveEvent(event);
        return;
    }
    Event_MouseMove(p.x(), p.y());
    QTreeView::mouseMoveEvent(event);
}

void SidebarListbox::mouseReleaseEvent(QMouseEvent* event)
{
    ModifierScope modifiers(this, event->modifiers());
    const QPoint p = event->position().toPoint();
    if (m_pressConsumed) {
        m_pressConsumed = false;
        Event_MouseUp(p.x(), p.y());
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void SidebarListbox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is a press too: presses, cell clicks and check boxes
    // work on it as on any other.
    mousePressEvent(event);
    if (m_pressConsumed || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const qint64 row = RowFromXY(p.x(), p.y());
    if (row < 0 || VisualRowIsEntireListHeaderQOZ(row))
        return;
    Event_DoubleClick();
    event->accept();
}

void SidebarListbox::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    const qint64 dy = -event->angleDelta().y() / 40;
    const qint64 dx = -event->angleDelta().x() / 4;
    if (Event_MouseWheel(p.x(), p.y(), dx, dy))
        event->accept();
    else
        QTreeView::wheelEvent(event);
}

void SidebarListbox::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_headerContextHandled) {
        m_headerContextHandled = false;
        event->accept();
        return;
    }
    if (!events.ConstructContextualMenu)
        return;
    QMenu menu(this);
    const QPoint p = viewport()->mapFrom(this, event->pos());
    if (events.ConstructContextualMenu(&menu, p.x(), p.y()) && !menu.isEmpty())
        menu.exec(event->globalPos());
}

void SidebarListbox::focusInEvent(QFocusEvent* event)
{
    HasFocus = true;
    QTreeView::focusInEvent(event);
}

void SidebarListbox::focusOutEvent(QFocusEvent* event)
{
    HasFocus = false;
    QTreeView::focusOutEvent(event);
}

void SidebarListbox::enterEvent(QEnterEvent* event)
{
    MouseWithinBounds = true;
    QTreeView::enterEvent(event);
}

void SidebarListbox::leaveEvent(QEvent* event)
{
    MouseWithinBounds = false;
    QTreeView::leaveEvent(event);
}

void SidebarListbox::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void SidebarListbox::Event_Open()
{
    mDragHighlightRow = -1;
    // Rows that arrived without a record get a default one; rows the holder filled through the
    // row operations keep theirs.
    for (qint64 r = 0; r < ListCount(); ++r) {
        SidebarListboxModel::Row& row = m_model->row(int(r));
        if (!row.record && !row.onDemand)
            row.record = std::make_unique<SidebarListboxData>();
    }
    if (HasHeader()) {
        for (qint64 c = 0; c < ColumnCount(); ++c)
            SetColumnMinWidthActual(c, 20);
    }
    if (mCellTextFont.isEmpty()) {
        mCellTextFont = font().family();
        mCellFontSize = qint64(std::trunc(font().pointSizeF()));
    }
    UpdateScrollbar();
    if (events.Open)
        events.Open();
}

// ---------------------------------------------------------------- keys

void SidebarListbox::keyboardSearch(const QString&)
{
    // The list has its own type-ahead search.
}

void SidebarListbox::keyPressEvent(QKeyEvent* event)
{
    // A key the holders read as Return (13, 3 or 10) while a cell is open ends the edit and nothing
    // more: taken as the list's own key it would start the edit again (the holders edit the
    // selected row on Return), and passed on it would press the window's default button. One the
    // cell's editor passed on has its end queued by the delegate, after the key; any other ends the
    // edit here.
    const QString key = InputControlsQOZ::KeyTextQOZ(event);
    const char16_t code = key.size() == 1 ? key.at(0).unicode() : 0;
    if ((code == 13 || code == 3 || code == 10) && IsEditingQOZ()) {
        if (mEditorEndingByReturn.data() != mOpenEditor.data())
            CommitOpenEditQOZ();
        event->accept();
        return;
    }
    ModifierScope modifiers(this, event->modifiers());
    if (!key.isEmpty() && Event_KeyDown(key, event->isAutoRepeat())) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void SidebarListbox::keyReleaseEvent(QKeyEvent* event)
{
    Event_KeyUp(InputControlsQOZ::KeyTextQOZ(event));
    QTreeView::keyReleaseEvent(event);
}

void SidebarListbox::Event_KeyUp(const QString& key)
{
    UpdateScrollbar();
    if (events.KeyUp)
        events.KeyUp(key);
}

bool SidebarListbox::Event_KeyDown(const QString& key, bool autoRepeat)
{
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    const bool shift = CurrentModifiers() & Qt::ShiftModifier;
    if (code == 30) {
        const qint64 sel = SelectedRowIndex();
        if (sel == -1)
            return true;
        qint64 candidate = sel - 1;
        while (candidate >= 0 && RowIsHeader(candidate))
            --candidate;
        if (candidate < 0)
            return true;
        if (!shift) {
            SetSelectedRowIndex(candidate);
            scrollTo(m_model->index(int(candidate), 0));
        } else {
            SetSelected(candidate, true);
            if (SelectedRowIndex() < ScrollPosition())
                SetScrollPosition(SelectedRowIndex());
        }
        if (VisualRowIsEntireListHeaderQOZ(SelectedRowIndex()))
            SetScrollPosition(ScrollPosition() - 1);
        return true;
    }
    if (code == 31) {
        if (SelectedRowIndex() == -1)
            return true;
        qint64 candidate = SelEndIndex() + 1;
        while (candidate < ListCount() && RowIsHeader(candidate))
            ++candidate;
        if (candidate >= ListCount())
            return true;
        if (!shift) {
            SetSelectedRowIndex(candidate);
            scrollTo(m_model->index(int(candidate), 0));
        } else {
            SetSelected(candidate, true);
            const qint64 visible = qint64(std::floor(double(viewport()->height()) / double(DefaultRowHeight())));
            const qint64 top = candidate - visible + 1;
            if (top < SelEndIndex())
                SetScrollPosition(top);
        }
        return true;
    }
    if ((code == 29 || code == 28) && SelectedRowIndex() != -1) {
        SetExpanded(SelectedRowIndex(), code == 29);
        return true;
    }
    if (events.KeyDown && events.KeyDown(key))
        return true;
    if (SearchOnKeydown)
        return HandleKeyDownSearch(key, autoRepeat);
    return false;
}

bool SidebarListbox::HandleKeyDownSearch(const QString& key, bool autoRepeat)
{
    const Qt::KeyboardModifiers mods = CurrentModifiers();
    if (mods & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    if (key.isEmpty())
        return false;
    switch (key.at(0).unicode()) {
    case 3: case 13: case 8: case 28: case 29: case 30: case 31: case 127:
        return false;
    default:
        break;
    }
    // Nor is any other key that types nothing (Tab, Escape, Home, End, the page keys): it neither
    // joins the typed text nor clears the selection.
    for (const QChar c : key)
        if (!c.isPrint())
            return false;
    qint64 column = m_headingIndex;
    if (column == -1)
        column = DefaultSearchColumn;
    if (column == -1)
        column = 0;
    column = qBound<qint64>(0, column, qMax<qint64>(0, ColumnCount() - 1));
    // A held key repeats: its repeats are dropped, but a letter typed twice ("Allen") counts twice.
    if (autoRepeat)
        return false;
    const double now = Ticks();
    const double elapsed = now - LastKeyPressedAt;
    if (elapsed >= 60)
        LastKeyPressed = key;
    else
        LastKeyPressed += key;
    LastKeyPressedAt = now;
    const QString wanted = LastKeyPressed.toLower();
    for (qint64 r = 0; r < ListCount(); ++r) {
        const auto& record = m_model->row(int(r)).record;
        if (record && record->RowIsHeader)
            continue;
        if (m_model->text(int(r), int(column)).left(wanted.size()).toLower() == wanted) {
            SetSelectedRowIndex(r);
            scrollTo(m_model->index(int(r), 0));
            return true;
        }
    }
    if (!RequiresSelection)
        SetSelectedRowIndex(-1);
    return false;
}

// ---------------------------------------------------------------- sorting

bool SidebarListbox::Event_HeaderPressed(qint64 column)
{
    return events.HeaderPressed ? events.HeaderPressed(column) : false;
}

void SidebarListbox::Event_HeaderSorted(qint64 column)
{
    if (events.HeaderSorted)
        events.HeaderSorted(column);
}

void SidebarListbox::HeaderPress(qint64 x, qint64 y, bool contextual)
{
    if (contextual) {
        QMenu base;
        if (events.ConstructContextualMenu)
            events.ConstructContextualMenu(&base, x, y);
        return;
    }
    if (ColumnSortType(LastClickedColumn) != 1)
        mCurrentlyPressingHeader = true;
    InvalidateCell(LastClickedRow, LastClickedColumn);
}

void SidebarListbox::HeaderRelease()
{
    mCurrentlyPressingHeader = false;
    if (ColumnInBounds(LastClickedColumn) && VisualRowIsEntireListHeaderQOZ(LastClickedRow)) {
        const qint64 column = LastClickedColumn;
        if (m_headingIndex == column) {
            SetColumnSortDirection(column, ColumnSortDirection(column) == 1 ? -1 : 1);
            Sort();
            Event_HeaderPressed(column);
        } else {
            SetSortingColumn(column);
            Event_HeaderPressed(column);
        }
        Event_HeaderSorted(column);
    }
    InvalidateCell(LastClickedRow, -1);
}

void SidebarListbox::SetSortingColumn(qint64 column)
{
    if (m_headingIndex == column)
        return;
    if (column > ColumnCount() - 1) {
        SetSortingColumn(-1);
        return;
    }
    SetHeadingIndex(column);
    Sort();
}

void SidebarListbox::PressHeader(qint64 column)
{
    if (m_headingIndex == column)
        return;
    SetHeadingIndex(column);
    Sort();
    Event_HeaderPressed(column);
    Event_HeaderSorted(column);
}

bool SidebarListbox::Event_CompareRows(qint64 row1, qint64 row2, qint64 column, qint64& result)
{
    // The entire-list header row is row 0 by its own flag: the row that happens to be scrolled to
    // the top is drawn as the header but sorts like any other.
    auto listHeader = [this](qint64 r) {
        if (!RowInBounds(r))
            return false;
        const auto& record = m_model->row(int(r)).record;
        return record && record->RowIsEntireListHeader;
    };
    const bool h1 = listHeader(row1);
    const bool h2 = listHeader(row2);
    const bool ascending = m_headingIndex == -1 || ColumnSortDirection(m_headingIndex) == 1;
    if (h1 && h2) {
        result = 0;
        return true;
    }
    if (h1) {
        result = ascending ? -1 : 1;
        return true;
    }
    if (h2) {
        result = ascending ? 1 : -1;
        return true;
    }
    if (events.CompareRows && events.CompareRows(row1, row2, column, result))
        return true;
    if (column == -1)
        return false;
    SortValue a, b;
    if (!CompareRowsCellTag) {
        a = TextSortValue(m_model->text(int(row1), int(column)));
        b = TextSortValue(m_model->text(int(row2), int(column)));
        if (a.rank == RankText && b.rank == RankText)
            return false; // the texts themselves
    } else {
        a = TagSortValue(m_model->cellTag(int(row1), int(column)), m_model->text(int(row1), int(column)));
        b = TagSortValue(m_model->cellTag(int(row2), int(column)), m_model->text(int(row2), int(column)));
        if (a.empty && b.empty)
            return false; // two empty tags: the texts themselves
    }
    result = CompareSortValues(a, b, TextCollator());
    return true;
}

void SidebarListbox::RunSort(qint64 column, qint64 direction)
{
    const int n = int(ListCount());
    if (events.SortRows) {
        std::vector<int> held;
        if (events.SortRows(column, direction, held) && held.size() == size_t(n)) {
            ReorderRowsQOZ(held);
            return;
        }
    }
    // Children of expanded rows travel with their parent: only top-level blocks are ordered.
    std::vector<int> blocks;
    blocks.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        if (m_model->row(r).depth == 0 || blocks.empty())
            blocks.push_back(r);
    }
    QCollator& collator = TextCollator();
    // What the row comparison would work out pair by pair, worked out once per row: no per-pair
    // parsing or collation. The holder's own comparison, when it has one, still comes first.
    std::vector<RowSortKey> keys(static_cast<size_t>(n));
    for (int r : blocks)
        keys[size_t(r)] = MakeRowSortKey(*m_model, r, int(column), CompareRowsCellTag, collator, true);
    const bool askHolder = bool(events.CompareRows);
    std::stable_sort(blocks.begin(), blocks.end(), [&](int ra, int rb) {
        const RowSortKey& a = keys[size_t(ra)];
        const RowSortKey& b = keys[size_t(rb)];
        if (a.header || b.header)
            return a.header && !b.header; // first in both directions
        qint64 held = 0;
        if (askHolder && events.CompareRows(ra, rb, column, held))
            return direction * held < 0;
        return direction * CompareRowSortKeys(a, b, collator) < 0;
    });
    std::vector<int> order;
    order.reserve(size_t(n));
    for (int start : blocks) {
        order.push_back(start);
        const qint32 depth = m_model->row(start).depth;
        for (int r = start + 1; r < n && m_model->row(r).depth > depth; ++r)
            order.push_back(r);
    }
    ReorderRowsQOZ(order);
}

void SidebarListbox::ReorderRowsQOZ(const std::vector<int>& order)
{
    m_model->reorder(order);
    UpdateScrollbar();
    viewport()->update();
}

// ---------------------------------------------------------------- dragging

void SidebarListbox::startDrag(Qt::DropActions)
{
    const qint64 row = currentIndex().isValid() ? currentIndex().row() : SelectedRowIndex();
    auto mime = std::make_unique<QMimeData>();
    // Rows that may not be dragged out may still be moved within the list: such a drag carries
    // nothing, and only this list takes it.
    if (!Event_DragRow(*mime, row) && (!AllowRowReorder || CurrentlyResizingColumn || !RowInBounds(row)))
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime.release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

bool SidebarListbox::Event_DragRow(QMimeData& drag, qint64 row)
{
    if (events.DragRow && events.DragRow(drag, row))
        return true;
    if (CurrentlyResizingColumn)
        return false;
    if (!AllowRowDragging)
        return false;
    QStringList lines;
    if (SelCount() == ListCount() && HasHeader()) {
        QStringList captions;
        for (qint64 c = 0; c < ColumnCount(); ++c)
            captions << HeaderAt(c);
        lines << captions.join(QLatin1Char('\t'));
    }
    for (qint64 r = 0; r < ListCount(); ++r) {
        if (!Selected(r))
            continue;
        QStringList cells;
        for (qint64 c = 0; c < ColumnCount(); ++c)
            cells << m_model->text(int(r), int(c));
        lines << cells.join(QLatin1Char('\t'));
    }
    drag.setText(lines.join(UniversalExtension::EndOfLineQOZ()));
    return true;
}

bool SidebarListbox::Event_DragReorderRows(qint64 newPosition, qint64 parentRow)
{
    const qint64 sel = SelectedRowIndex();
    if (newPosition != sel && sel >= 0) {
        const qint64 from = qMin(sel, newPosition);
        const qint64 to = qMax(sel, newPosition);
        for (qint64 r = from; r <= to; ++r) {
            if (RowIsHeader(r)) {
                QApplication::beep();
                emit beeped();
                return true;
            }
        }
    }
    return events.DragReorderRows ? events.DragReorderRows(newPosition, parentRow) : false;
}

void SidebarListbox::SetHighlightRow(qint64 row)
{
    mDragHighlightRow = row;
    InvalidateCell(-1, -1);
}

void SidebarListbox::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this && AllowRowReorder) {
        event->acceptProposedAction();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void SidebarListbox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() == this && AllowRowReorder) {
        event->acceptProposedAction();
        return;
    }
    QTreeView::dragMoveEvent(event);
}

void SidebarListbox::dropEvent(QDropEvent* event)
{
    if (event->source() != this || !AllowRowReorder) {
        QTreeView::dropEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    qint64 target = RowFromXY(p.x(), p.y());
    if (target < 0)
        target = ListCount() - 1;
    const qint64 sel = SelectedRowIndex();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (sel < 0 || target == sel || Event_DragReorderRows(target, -1))
        return;
    m_model->moveRowsTo(int(sel), 1, int(target > sel ? target + 1 : target));
    SetListIndex(target);
}

// ---------------------------------------------------------------- widths

void SidebarListbox::AdjustColumnWidths()
{
    QFont measureFont = font();
    if (!mCellTextFont.isEmpty() && mCellTextFont != QLatin1String("SmallSystem"))
        measureFont.setFamilies({mCellTextFont, font().family()});
    if (mCellFontSize > 0)
        measureFont.setPointSizeF(double(mCellFontSize));
    QFont boldFont = measureFont;
    boldFont.setBold(true);
    const QFontMetricsF plain(measureFont);
    const QFontMetricsF bold(boldFont);
    // Columns repeat their texts (names, years, formats): each distinct text is measured once.
    QHash<QString, double> plainWidths;
    QHash<QString, double> boldWidths;
    auto measure = [&](const QString& text, bool isBold) {
        QHash<QString, double>& cache = isBold ? boldWidths : plainWidths;
        auto it = cache.constFind(text);
        if (it != cache.constEnd())
            return *it;
        const double width = (isBold ? bold : plain).horizontalAdvance(text);
        cache.insert(text, width);
        return width;
    };
    QStringList widths;
    for (qint64 c = 0; c < ColumnCount(); ++c) {
        double w = 0;
        bool lastBold = false;
        for (qint64 r = 0; r < ListCount(); ++r) {
            qint64 custom = 0;
            if (events.GetCustomCellWidth && events.GetCustomCellWidth(r, c, custom)) {
                w = qMax(w, double(custom));
                continue;
            }
            lastBold = CellBold(r, c);
            const double textWidth = measure(SidebarListboxGraphics::ShownPart(m_model->text(int(r), int(c))), lastBold);
            w = std::trunc(qMax(w, textWidth + double(AbsoluteCellTextIndentQOZ(r, c)) + 4));
        }
        const bool measured = ListCount() > 0;
        if (!measured)
            w = double(ColumnWidthActual(c) - 4);
        w = std::trunc(qMax(w, (lastBold ? bold : plain).horizontalAdvance(HeaderAt(c)) + 12) + 4);
        if (ColumnMaxWidthActual(c) != -1)
            w = std::trunc(qMin(w, double(ColumnMaxWidthActual(c))));
        if (ColumnMinWidthActual(c) != -1)
            w = std::trunc(qMax(w, double(ColumnMinWidthActual(c))));
        // Room for the disclosure triangle, given only to a width worked out from the rows: an
        // empty list keeps its width rather than growing at every call.
        if (c == 0 && AllowExpandableRows && measured)
            w += 13;
        widths << QString::number(qint64(w));
    }
    SetColumnWidths(widths.join(QLatin1Char(',')));
}

QString SidebarListbox::GetActualColumnWidths(qint64 minWidth) const
{
    QStringList parts;
    for (qint64 c = 0; c < ColumnCount(); ++c)
        parts << QString::number(qMax(ColumnWidthActual(c), minWidth));
    return parts.join(QLatin1Char(','));
}

// ---------------------------------------------------------------- view plumbing

void SidebarListbox::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    const auto* record = ListCount() > 0 ? m_model->row(0).record.get() : nullptr;
    if (record && record->RowIsEntireListHeader)
        viewport()->update(); // the header row is drawn over whichever row is on top
    UpdateScrollbar();
}

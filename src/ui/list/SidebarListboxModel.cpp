#include "SidebarListboxModel.h"

SidebarListboxModel::SidebarListboxModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

SidebarListboxModel::~SidebarListboxModel() = default;

QModelIndex SidebarListboxModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= count() || column >= m_columns)
        return {};
    return createIndex(row, column);
}

QModelIndex SidebarListboxModel::parent(const QModelIndex&) const
{
    return {};
}

int SidebarListboxModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int SidebarListboxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant SidebarListboxModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return text(index.row(), index.column());
    return {};
}

bool SidebarListboxModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

QVariant SidebarListboxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return {};
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

bool SidebarListboxModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= m_columns)
        return false;
    while (m_headers.size() <= section)
        m_headers.append(QString());
    m_headers[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags SidebarListboxModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
    // The view asks for every row at every layout: the rows' cells are read only in a list that
    // has editable cells.
    if (m_editableCells) {
        if (const Cell* c = cellIfAny(index.row(), index.column()); c && (c->type == 3 || c->type == 4))
            f |= Qt::ItemIsEditable;
    }
    if (index.row() == m_editRow && index.column() == m_editColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

void SidebarListboxModel::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == m_columns)
        return;
    if (columns > m_columns) {
        if (!inBulk())
            beginInsertColumns({}, m_columns, columns - 1);
        m_columns = columns;
        if (!inBulk())
            endInsertColumns();
        return;
    }
    if (!inBulk())
        beginRemoveColumns({}, columns, m_columns - 1);
    m_columns = columns;
    if (m_headers.size() > columns)
        m_headers.resize(columns);
    if (!inBulk())
        endRemoveColumns();
}

int SidebarListboxModel::insertRowAt(int position, const QStringList& texts, qint32 depth, bool expandable)
{
    position = qBound(0, position, count());
    Row r;
    r.texts = texts.size() > kMaxColumns ? texts.mid(0, kMaxColumns) : texts;
    r.depth = depth;
    r.expandable = expandable;
    if (!inBulk())
        beginInsertRows({}, position, position);
    m_rows.insert(m_rows.begin() + position, std::move(r));
    if (!inBulk())
        endInsertRows();
    return position;
}

void SidebarListboxModel::appendOnDemandRows(const std::vector<qint64>& tags)
{
    if (tags.empty())
        return;
    const int first = count();
    if (!inBulk())
        beginInsertRows({}, first, first + int(tags.size()) - 1);
    m_rows.reserve(m_rows.size() + tags.size());
    for (qint64 tag : tags) {
        Row& r = m_rows.emplace_back();
        r.tag = tag;
        r.onDemand = true;
    }
    if (!inBulk())
        endInsertRows();
}

void SidebarListboxModel::removeRowsAt(int position, int n)
{
    if (position < 0 || n <= 0 || position + n > count())
        return;
    if (!inBulk())
        beginRemoveRows({}, position, position + n - 1);
    m_rows.erase(m_rows.begin() + position, m_rows.begin() + position + n);
    if (!inBulk())
        endRemoveRows();
}

void SidebarListboxModel::removeAll()
{
    if (!inBulk())
        beginResetModel();
    // Its room goes too: a list of a hundred thousand rows emptied for another display would keep
    // megabytes it no longer uses.
    std::vector<Row>().swap(m_rows);
    if (!inBulk())
        endResetModel();
}

void SidebarListboxModel::beginBulk()
{
    if (m_bulkDepth++ == 0)
        beginResetModel();
}

void SidebarListboxModel::endBulk()
{
    if (m_bulkDepth > 0 && --m_bulkDepth == 0)
        endResetModel();
}

SidebarListboxModel::Cell& SidebarListboxModel::cell(int r, int c)
{
    Row& rw = m_rows[size_t(r)];
    if (rw.cells.size() <= size_t(c))
        rw.cells.resize(size_t(c) + 1);
    return rw.cells[size_t(c)];
}

const SidebarListboxModel::Cell* SidebarListboxModel::cellIfAny(int r, int c) const
{
    if (r < 0 || r >= count() || c < 0)
        return nullptr;
    const Row& rw = m_rows[size_t(r)];
    return size_t(c) < rw.cells.size() ? &rw.cells[size_t(c)] : nullptr;
}

QString SidebarListboxModel::text(int r, int c) const
{
    if (r < 0 || r >= count())
        return {};
    const Row& rw = m_rows[size_t(r)];
    if (rw.onDemand && c >= 0 && c < kMaxColumns && !(size_t(c) < rw.cells.size() && rw.cells[size_t(c)].textSet))
        return m_provider.Text ? m_provider.Text(rw.tag, c) : QString();
    return rw.texts.value(c);
}

QVariant SidebarListboxModel::cellTag(int r, int c) const
{
    if (r < 0 || r >= count() || c < 0)
        return {};
    const Row& rw = m_rows[size_t(r)];
    if (size_t(c) < rw.cells.size() && rw.cells[size_t(c)].record)
        return rw.cells[size_t(c)].record->Tag;
    if (rw.onDemand && m_provider.Tag)
        return m_provider.Tag(rw.tag, c);
    return {};
}

bool SidebarListboxModel::cellHasCheckBox(int r, int c) const
{
    if (r < 0 || r >= count() || c < 0)
        return false;
    const Row& rw = m_rows[size_t(r)];
    if (size_t(c) < rw.cells.size() && rw.cells[size_t(c)].record)
        return rw.cells[size_t(c)].record->HasCheckbox;
    bool checked = false;
    return rw.onDemand && m_provider.CheckBox && m_provider.CheckBox(rw.tag, c, checked);
}

bool SidebarListboxModel::cellCheck(int r, int c) const
{
    if (r < 0 || r >= count() || c < 0)
        return false;
    const Row& rw = m_rows[size_t(r)];
    const Cell* cl = size_t(c) < rw.cells.size() ? &rw.cells[size_t(c)] : nullptr;
    if (!rw.onDemand || (cl && cl->checkSet))
        return cl && cl->check;
    bool checked = false;
    if (m_provider.CheckBox)
        m_provider.CheckBox(rw.tag, c, checked);
    return checked;
}

void SidebarListboxModel::setText(int r, int c, const QString& value)
{
    if (r < 0 || r >= count() || c < 0 || c >= qMax(m_columns, int(kMaxColumns)))
        return;
    QStringList& texts = m_rows[size_t(r)].texts;
    while (texts.size() <= c)
        texts.append(QString());
    texts[c] = value;
    if (m_rows[size_t(r)].onDemand)
        cell(r, c).textSet = true;
    if (!inBulk() && c < m_columns) {
        const QModelIndex i = index(r, c);
        emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    }
}

void SidebarListboxModel::reorder(const std::vector<int>& order)
{
    if (order.size() != m_rows.size())
        return;
    if (!inBulk())
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newPosition(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[size_t(order[i])]));
        newPosition[size_t(order[i])] = int(i);
    }
    m_rows = std::move(sorted);
    if (!inBulk()) {
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& i : from)
            to.append(i.isValid() ? index(newPosition[size_t(i.row())], i.column()) : QModelIndex());
        changePersistentIndexList(from, to);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

bool SidebarListboxModel::moveRowsTo(int source, int n, int destination)
{
    if (source < 0 || n <= 0 || source + n > count() || destination < 0 || destination > count())
        return false;
    if (destination >= source && destination <= source + n)
        return false;
    if (!inBulk() && !beginMoveRows({}, source, source + n - 1, {}, destination))
        return false;
    std::vector<Row> moving;
    for (int i = 0; i < n; ++i)
        moving.push_back(std::move(m_rows[size_t(source + i)]));
    m_rows.erase(m_rows.begin() + source, m_rows.begin() + source + n);
    const int target = destination > source ? destination - n : destination;
    m_rows.insert(m_rows.begin() + target, std::make_move_iterator(moving.begin()),
                  std::make_move_iterator(moving.end()));
    if (!inBulk())
        endMoveRows();
    return true;
}

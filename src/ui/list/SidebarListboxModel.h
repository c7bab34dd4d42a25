#pragma once

#include "PictureQOZ.h"
#include "SidebarListboxCellData.h"
#include "SidebarListboxData.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// The rows of a styled list: a flat table of texts where every row carries its row record and
// every cell its cell record, check state, type, alignment and style flags. Records live inside
// the row they belong to, so they move with it through sorts, insertions, removals and reorders.
// Expandable rows stay flat: children sit below their parent one level deeper.
//
// A row may also be made on demand: it keeps only its tag, and its texts, cell tags, check boxes
// and picture come from the holder's cell provider each time they are read, so a list of a hundred
// thousand rows costs a few bytes a row and always shows the holder's current values. What a caller
// sets on such a row explicitly (a text, a check, a record) is kept and wins over the provider.
class SidebarListboxModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    struct Cell
    {
        std::unique_ptr<SidebarListboxCellData> record;
        qint32 alignOffset = 0;
        qint8 type = 0;      // 0 default, 1 normal, 2 check box, 3 text field, 4 text area
        qint8 alignment = 0; // 0 default, 1 left, 2 centre, 3 right, 4 decimal
        bool check = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool textSet = false;  // a row made on demand: the text was set and is no longer asked for
        bool checkSet = false; // the same for the check state
    };

    struct Row
    {
        QStringList texts;
        std::unique_ptr<SidebarListboxData> record;
        std::vector<Cell> cells; // grown on demand
        qint64 tag = 0; // a row made on demand: the tag the provider is asked with
        qint32 depth = 0;
        bool expandable = false;
        bool expanded = false;
        bool onDemand = false;
    };

    // What the holder of a list of rows made on demand answers for a row's tag. Only Text is
    // required; a function left unset answers nothing (an empty tag, no check box, no picture).
    struct CellProvider
    {
        std::function<QString(qint64 tag, qint64 column)> Text;
        std::function<QVariant(qint64 tag, qint64 column)> Tag;
        // Whether the cell shows a check box; checked receives its state.
        std::function<bool(qint64 tag, qint64 column, bool& checked)> CheckBox;
        std::function<PictureQOZ(qint64 tag)> Picture;
    };

    // Cells keep their texts up to this many columns whatever the column count, as rows are often
    // filled before the columns are set.
    static constexpr int kMaxColumns = 65;

    explicit SidebarListboxModel(QObject* parent = nullptr);
    ~SidebarListboxModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int count() const { return int(m_rows.size()); }
    int columns() const { return m_columns; }
    void setColumns(int columns);
    // Room for this many rows, so that a long fill does not move the rows again and again.
    void reserveRows(int rows) { m_rows.reserve(size_t(qMax(0, rows))); }

    // Inserts a row at position (clamped to the list) and answers where it went.
    int insertRowAt(int position, const QStringList& texts, qint32 depth = 0, bool expandable = false);
    // Appends one row made on demand per tag.
    void appendOnDemandRows(const std::vector<qint64>& tags);
    void setCellProvider(CellProvider provider) { m_provider = std::move(provider); }
    const CellProvider& cellProvider() const { return m_provider; }
    void removeRowsAt(int position, int count);
    void removeAll();
    // A bulk load: rows added until endBulk reach the views as one model reset.
    void beginBulk();
    void endBulk();
    bool inBulk() const { return m_bulkDepth > 0; }

    Row& row(int r) { return m_rows[size_t(r)]; }
    const Row& row(int r) const { return m_rows[size_t(r)]; }
    Cell& cell(int r, int c);
    const Cell* cellIfAny(int r, int c) const;
    // Sets a cell's type (Cell::type); a text field or area makes the cell editable.
    void setCellType(int r, int c, qint8 type)
    {
        cell(r, c).type = type;
        if (type == 3 || type == 4)
            m_editableCells = true;
    }
    QString text(int r, int c) const;
    void setText(int r, int c, const QString& value);
    // The cell's tag: its record's, else, on a row made on demand, the provider's.
    QVariant cellTag(int r, int c) const;
    // Whether the cell shows a check box and whether it is checked, by the same rule.
    bool cellHasCheckBox(int r, int c) const;
    bool cellCheck(int r, int c) const;

    // Puts the rows in the order given (order[i] is the old index of the new row i), keeping
    // every persistent index (the selection) on its row.
    void reorder(const std::vector<int>& order);
    // Moves count rows starting at source so that they stand before the old row destination.
    bool moveRowsTo(int source, int count, int destination);

    QString headerText(int column) const { return m_headers.value(column); }

    // The one cell an EditCell call opened for editing whatever its type, until its edit ends
    // (-1, -1: none).
    void setTransientEditCell(int r, int c)
    {
        m_editRow = r;
        m_editColumn = c;
    }

private:
    std::vector<Row> m_rows;
    CellProvider m_provider;
    QStringList m_headers;
    int m_columns = 1;
    int m_bulkDepth = 0;
    int m_editRow = -1;
    int m_editColumn = -1;
    // Whether a cell was ever given an editable type; until then no cell is read for its flags.
    bool m_editableCells = false;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

// One row to insert into a table: an ordered list of column name -> value.
//
// Column names compare without letter case; setting a column that is already there replaces its
// value and keeps its position. Values are bound to the INSERT as parameters, never pasted into the
// SQL text, so any text or bytes are safe. How a value is stored:
//   - a null QVariant (or setNull)          -> NULL
//   - QByteArray (setBlob)                  -> BLOB
//   - bool, int, qint64, uint... (setInteger / setBoolean) -> INTEGER (a bool as 0 or 1)
//   - double, float (setDouble)             -> REAL
//   - QString and everything else           -> TEXT (QVariant::toString)
//
// Use Database::insertRow(table, row) to write it. Build the columns in the same order and with
// the same names for every row of a table: the INSERT statement is then prepared once and reused.
class DatabaseRow
{
public:
    struct Column {
        QString name;
        QVariant value;
    };

    DatabaseRow() = default;

    void setText(const QString& name, const QString& value);
    void setInteger(const QString& name, qint64 value);
    void setBoolean(const QString& name, bool value);
    void setDouble(const QString& name, double value);
    void setBlob(const QString& name, const QByteArray& value);
    void setNull(const QString& name);
    // Any value; see the class comment for how it is stored.
    void setColumn(const QString& name, const QVariant& value);

    // The value of a column; an invalid QVariant when the row has no such column.
    QVariant column(const QString& name) const;
    bool hasColumn(const QString& name) const;
    // Index of a column (case ignored), -1 when absent.
    int indexOf(const QString& name) const;

    int columnCount() const { return int(m_columns.size()); }
    const Column& columnAt(int index) const { return m_columns.at(size_t(index)); }
    const std::vector<Column>& columns() const { return m_columns; }
    bool isEmpty() const { return m_columns.empty(); }
    void clear() { m_columns.clear(); }

private:
    std::vector<Column> m_columns;
};

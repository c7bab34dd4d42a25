#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class CompactText;
class DatabaseStatement;
class TextInterner;

// The rows of one query, read one at a time from the database (nothing is loaded ahead).
//
// A RowSet from Database::select is positioned on its first row, or is at its end when the query
// gave no rows or failed:
//
//     RowSet rows = db.select("SELECT Name, Size FROM Items WHERE Kind = ?", {kind});
//     for (; !rows.atEnd(); rows.next())
//         use(rows.text("Name"), rows.integer("Size"));
//     if (rows.hasError()) ...   // a failure while stepping (corrupt file, I/O error)
//
// Columns are found by name without letter case (the first column of that name wins), or by index.
// The typed readers convert as SQLite does: text() of NULL is "", integer() of NULL is 0, and so on;
// value() gives a QVariant holding qint64, double, QString or QByteArray, or an invalid QVariant for
// NULL. Asking for a column that the query lacks gives the same answer as NULL.
//
// A RowSet must not be used from another thread than its Database's. It may outlive its Database or
// a close(): it is then at its end. Move it, don't copy it.
class RowSet
{
public:
    enum class ColumnType { Null, Integer, Double, Text, Blob };

    RowSet() = default;
    RowSet(RowSet&& other) noexcept;
    RowSet& operator=(RowSet&& other) noexcept;
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;
    ~RowSet();

    // True when there is no current row: the query gave no (more) rows, or it failed.
    bool atEnd() const { return m_atEnd; }
    // Moves to the next row; false (and atEnd) when there is none or stepping failed.
    bool next();

    int columnCount() const { return int(m_names.size()); }
    QStringList columnNames() const { return m_names; }
    QString columnName(int index) const { return m_names.value(index); }
    // Index of the column of that name (case ignored), -1 when the query has none.
    int columnIndex(const QString& name) const;

    ColumnType type(int index) const;
    ColumnType type(const QString& name) const { return type(columnIndex(name)); }
    bool isNull(int index) const { return type(index) == ColumnType::Null; }
    bool isNull(const QString& name) const { return isNull(columnIndex(name)); }
    QVariant value(int index) const;
    QVariant value(const QString& name) const { return value(columnIndex(name)); }
    QString text(int index) const;
    QString text(const QString& name) const { return text(columnIndex(name)); }
    qint64 integer(int index) const;
    qint64 integer(const QString& name) const { return integer(columnIndex(name)); }
    double real(int index) const;
    double real(const QString& name) const { return real(columnIndex(name)); }
    bool boolean(int index) const { return integer(index) != 0; }
    bool boolean(const QString& name) const { return boolean(columnIndex(name)); }
    QByteArray blob(int index) const;
    QByteArray blob(const QString& name) const { return blob(columnIndex(name)); }
    // The column's text as CompactText::fromUtf8 makes it, shared through the interner as text() is.
    CompactText compactText(int index) const;
    // The column's text as SQLite holds it, UTF-8 encoded, without a copy: valid only until the
    // row set moves on or another reader converts the same column. Empty for NULL.
    QByteArrayView utf8(int index) const;
    // From now on text() shares equal short texts through interner (null: every text is its own),
    // which must outlive the reading and belong to the row set's thread.
    void setTextInterner(TextInterner* interner) { m_interner = interner; }

    // The failure that ended the rows early or kept the query from running (0 / "" when none).
    bool hasError() const { return m_errorCode != 0; }
    int errorCode() const { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }

private:
    friend class Database;
    // Takes a statement that is bound and not yet stepped, and steps to the first row.
    explicit RowSet(std::shared_ptr<DatabaseStatement> statement);
    static RowSet failed(int code, const QString& message);
    bool step();
    void release();
    bool onRow(int index) const;

    std::shared_ptr<DatabaseStatement> m_statement;
    QStringList m_names;
    bool m_atEnd = true;
    int m_errorCode = 0;
    QString m_errorMessage;
    TextInterner* m_interner = nullptr;
};

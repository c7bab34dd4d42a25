#include "RowSet.h"

#include "DatabaseStatement.h"
#include "TextInterner.h"

#include <sqlite3.h>

RowSet::RowSet(std::shared_ptr<DatabaseStatement> statement) : m_statement(std::move(statement))
{
    sqlite3_stmt* stmt = m_statement ? m_statement->stmt() : nullptr;
    if (!stmt) {
        release();
        return;
    }
    const int count = sqlite3_column_count(stmt);
    m_names.reserve(count);
    for (int i = 0; i < count; ++i)
        m_names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    step();
}

RowSet::RowSet(RowSet&& other) noexcept
    : m_statement(std::move(other.m_statement)),
      m_names(std::move(other.m_names)),
      m_atEnd(other.m_atEnd),
      m_errorCode(other.m_errorCode),
      m_errorMessage(std::move(other.m_errorMessage)),
      m_interner(other.m_interner)
{
    other.m_atEnd = true;
    other.m_errorCode = 0;
}

RowSet& RowSet::operator=(RowSet&& other) noexcept
{
    if (this != &other) {
        release();
        m_statement = std::move(other.m_statement);
        m_names = std::move(other.m_names);
        m_atEnd = other.m_atEnd;
        m_errorCode = other.m_errorCode;
        m_errorMessage = std::move(other.m_errorMessage);
        m_interner = other.m_interner;
        other.m_atEnd = true;
        other.m_errorCode = 0;
    }
    return *this;
}

RowSet::~RowSet()
{
    release();
}

RowSet RowSet::failed(int code, const QString& message)
{
    RowSet rows;
    rows.m_errorCode = code;
    rows.m_errorMessage = message;
    return rows;
}

bool RowSet::next()
{
    if (m_atEnd)
        return false;
    return step();
}

bool RowSet::step()
{
    sqlite3_stmt* stmt = m_statement ? m_statement->stmt() : nullptr;
    if (!stmt) {
        // The connection was closed under us.
        release();
        return false;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        m_atEnd = false;
        return true;
    }
    if (rc != SQLITE_DONE) {
        m_errorCode = sqlite3_extended_errcode(m_statement->db());
        if (m_errorCode == 0)
            m_errorCode = rc;
        m_errorMessage = QString::fromUtf8(sqlite3_errmsg(m_statement->db()));
    }
    release();
    return false;
}

void RowSet::release()
{
    m_atEnd = true;
    if (m_statement) {
        m_statement->release();
        m_statement.reset();
    }
}

int RowSet::columnIndex(const QString& name) const
{
    // A query has a handful of columns: comparing in place is cheaper than a lower-cased copy of
    // the name and a hash lookup, and readers ask by name on every row.
    for (int i = 0; i < m_names.size(); ++i) {
        const QString& column = m_names.at(i);
        if (column.size() == name.size() && column.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RowSet::onRow(int index) const
{
    return !m_atEnd && m_statement && m_statement->stmt() && index >= 0 && index < m_names.size();
}

RowSet::ColumnType RowSet::type(int index) const
{
    if (!onRow(index))
        return ColumnType::Null;
    switch (sqlite3_column_type(m_statement->stmt(), index)) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Double;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

QVariant RowSet::value(int index) const
{
    switch (type(index)) {
    case ColumnType::Integer:
        return QVariant(integer(index));
    case ColumnType::Double:
        return QVariant(real(index));
    case ColumnType::Text:
        return QVariant(text(index));
    case ColumnType::Blob:
        return QVariant(blob(index));
    case ColumnType::Null:
        break;
    }
    return QVariant();
}

QString RowSet::text(int index) const
{
    if (!onRow(index))
        return QString(QLatin1String(""));
    sqlite3_stmt* stmt = m_statement->stmt();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    const int size = sqlite3_column_bytes(stmt, index);
    if (!data)
        return QString(QLatin1String(""));
    const QByteArrayView utf8(data, size);
    return m_interner ? m_interner->text(utf8) : TextInterner::decodeLean(utf8);
}

CompactText RowSet::compactText(int index) const
{
    const QByteArrayView bytes = utf8(index);
    return m_interner ? m_interner->compact(bytes) : CompactText::fromUtf8(bytes);
}

QByteArrayView RowSet::utf8(int index) const
{
    if (!onRow(index))
        return {};
    sqlite3_stmt* stmt = m_statement->stmt();
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    if (!data)
        return {};
    return QByteArrayView(data, sqlite3_column_bytes(stmt, index));
}

qint64 RowSet::integer(int index) const
{
    return onRow(index) ? sqlite3_column_int64(m_statement->stmt(), index) : 0;
}

double RowSet::real(int index) const
{
    return onRow(index) ? sqlite3_column_double(m_statement->stmt(), index) : 0.0;
}

QByteArray RowSet::blob(int index) const
{
    if (!onRow(index))
        return QByteArray("");
    sqlite3_stmt* stmt = m_statement->stmt();
    const void* data = sqlite3_column_blob(stmt, index);
    const int size = sqlite3_column_bytes(stmt, index);
    if (!data || size <= 0)
        return QByteArray("");
    return QByteArray(static_cast<const char*>(data), size);
}

#include "DatabaseStatement.h"

#include <sqlite3.h>

DatabaseStatement::DatabaseStatement(sqlite3* db, sqlite3_stmt* stmt, bool cached)
    : m_db(db), m_stmt(stmt), m_cached(cached)
{
}

DatabaseStatement::~DatabaseStatement()
{
    finalize();
}

int DatabaseStatement::bindAll(const QVariantList& values)
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int count = sqlite3_bind_parameter_count(m_stmt);
    if (values.size() != count)
        return SQLITE_RANGE;
    for (int i = 0; i < count; ++i) {
        const int rc = bindValue(i + 1, values.at(i));
        if (rc != SQLITE_OK)
            return rc;
    }
    return SQLITE_OK;
}

int DatabaseStatement::bindValue(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return sqlite3_bind_null(m_stmt, index);
    switch (value.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return sqlite3_bind_zeroblob(m_stmt, index, 0);
        return sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int64(m_stmt, index, value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(m_stmt, index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(m_stmt, index, sqlite3_int64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(m_stmt, index, value.toDouble());
    default: {
        const QByteArray utf8 = value.toString().toUtf8();
        return sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

void DatabaseStatement::release()
{
    m_inUse = false;
    if (!m_stmt)
        return;
    if (!m_cached) {
        finalize();
        return;
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

void DatabaseStatement::finalize()
{
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

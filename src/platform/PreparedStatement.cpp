#include "PreparedStatement.h"

#include "Database.h"

#include <QStringEncoder>

#include <sqlite3.h>

#include <cstring>
#include <string_view>

namespace {

void toUtf8(QStringView text, std::string& out)
{
    out.resize(size_t(text.size()) * 3);
    char* end = PreparedStatement::writeUtf8(text, out.data());
    out.resize(size_t(end - out.data()));
}

} // namespace

char* PreparedStatement::writeUtf8(QStringView text, char* out)
{
    // Qt's encoder is the fast way, but it writes U+FFFD for a lone surrogate where toUtf8 writes
    // "?"; text where U+FFFD came out (rare) is converted again the other way.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    char* end = encoder.appendToBuffer(out, text);
    const std::string_view written(out, size_t(end - out));
    if (written.find("\xEF\xBF\xBD") != std::string_view::npos) {
        const QByteArray utf8 = text.toUtf8();
        std::memcpy(out, utf8.constData(), size_t(utf8.size()));
        end = out + utf8.size();
    }
    return end;
}

PreparedStatement::PreparedStatement(Database& db, const QString& sql) : m_db(db)
{
    if (!m_db.handle()) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return;
    }
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db.handle(), utf8.constData(), int(utf8.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, &tail);
    if (rc != SQLITE_OK) {
        m_db.setErrorFromDb(rc);
        m_stmt = nullptr;
        return;
    }
    if (!m_stmt) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The statement is empty."));
        return;
    }
    m_text.resize(size_t(sqlite3_bind_parameter_count(m_stmt)) + 1);
}

PreparedStatement::~PreparedStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void PreparedStatement::noteBind(int rc)
{
    if (rc != SQLITE_OK && m_bindError == 0)
        m_bindError = rc;
}

void PreparedStatement::bindNull(int index)
{
    if (m_stmt)
        noteBind(sqlite3_bind_null(m_stmt, index));
}

void PreparedStatement::bindInteger(int index, qint64 value)
{
    if (m_stmt)
        noteBind(sqlite3_bind_int64(m_stmt, index, value));
}

void PreparedStatement::bindDouble(int index, double value)
{
    if (m_stmt)
        noteBind(sqlite3_bind_double(m_stmt, index, value));
}

void PreparedStatement::bindText(int index, QStringView text)
{
    if (!m_stmt)
        return;
    if (index < 1 || size_t(index) >= m_text.size()) {
        noteBind(SQLITE_RANGE);
        return;
    }
    std::string& buffer = m_text[size_t(index)];
    toUtf8(text, buffer);
    // The buffer lives until the next bind of this parameter, which comes after the run.
    noteBind(sqlite3_bind_text64(m_stmt, index, buffer.c_str(), sqlite3_uint64(buffer.size()), SQLITE_STATIC,
                                 SQLITE_UTF8));
}

void PreparedStatement::bindUtf8(int index, QByteArrayView utf8)
{
    if (!m_stmt)
        return;
    // A null pointer would bind NULL; an empty text stays an empty text.
    const char* data = utf8.isEmpty() ? "" : utf8.data();
    noteBind(sqlite3_bind_text64(m_stmt, index, data, sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8));
}

void PreparedStatement::bindBlob(int index, QByteArrayView bytes)
{
    if (!m_stmt)
        return;
    if (bytes.isEmpty())
        noteBind(sqlite3_bind_zeroblob(m_stmt, index, 0));
    else
        noteBind(sqlite3_bind_blob64(m_stmt, index, bytes.data(), sqlite3_uint64(bytes.size()), SQLITE_STATIC));
}

bool PreparedStatement::run()
{
    if (!m_stmt) {
        m_db.setError(SQLITE_MISUSE, QStringLiteral("The statement could not be prepared."));
        return false;
    }
    bool ok = true;
    if (m_bindError != 0) {
        m_db.setError(m_bindError, m_bindError == SQLITE_RANGE
                                       ? QStringLiteral("The number of values does not match the statement.")
                                       : QString::fromUtf8(sqlite3_errstr(m_bindError)));
        ok = false;
    } else {
        int rc;
        do {
            rc = sqlite3_step(m_stmt);
        } while (rc == SQLITE_ROW);
        if (rc != SQLITE_DONE) {
            m_db.setErrorFromDb(rc);
            ok = false;
        }
    }
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_bindError = 0;
    return ok;
}

#include "Database.h"

#include "DatabaseStatement.h"
#include "OutsideFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace {

// Cached statements kept at most; beyond it the idle ones are dropped (a program runs a few dozen
// distinct statements, so this only guards against SQL text built per call).
constexpr int kMaxCachedStatements = 256;

bool onlySeparatorsLeft(const char* tail)
{
    if (!tail)
        return true;
    for (const char* p = tail; *p; ++p) {
        const char c = *p;
        if (c != ';' && c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// SQLite keeps memory statistics behind a global mutex taken on every allocation, which a bulk
// write makes by the million; nothing reads them. Set before the library's first use.
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::open(const QString& path, OpenMode mode)
{
    close();
    clearError();
    int flags = 0;
    switch (mode) {
    case OpenMode::ReadOnly:
        flags = SQLITE_OPEN_READONLY;
        break;
    case OpenMode::ReadWrite:
        flags = SQLITE_OPEN_READWRITE;
        break;
    case OpenMode::ReadWriteCreate:
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    if (path.isEmpty()) {
        setError(SQLITE_CANTOPEN, QStringLiteral("No database file was given."));
        return false;
    }
    // A connection belongs to one thread, so SQLite's own locking around every call is not needed;
    // it cost a mutex round trip per row and per column read.
    flags |= SQLITE_OPEN_NOMUTEX;
    configureSqliteOnce();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        if (db)
            sqlite3_close_v2(db);
        setError(code ? code : rc, message);
        return false;
    }
    sqlite3_extended_result_codes(db, 1);
    m_db = db;
    m_path = path;
    installInterruptCheck();
    return true;
}

void Database::close()
{
    for (auto& statement : m_cache)
        statement->finalize();
    m_cache.clear();
    for (auto& weak : m_loose) {
        if (auto statement = weak.lock())
            statement->finalize();
    }
    m_loose.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

std::shared_ptr<DatabaseStatement> Database::prepare(const QString& sql)
{
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return nullptr;
    }
    auto found = m_cache.constFind(sql);
    if (found != m_cache.constEnd() && !(*found)->inUse() && (*found)->stmt()) {
        (*found)->setInUse(true);
        return *found;
    }
    const bool cache = found == m_cache.constEnd();

    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()) + 1,
                                      cache ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, &tail);
    if (rc != SQLITE_OK) {
        setErrorFromDb(rc);
        return nullptr;
    }
    if (!onlySeparatorsLeft(tail)) {
        sqlite3_finalize(stmt);
        setError(SQLITE_ERROR, QStringLiteral("Only one SQL statement can be run at a time."));
        return nullptr;
    }
    if (!stmt) {
        // Empty text or only a comment: nothing to run.
        auto empty = std::make_shared<DatabaseStatement>(m_db, nullptr, false);
        empty->setInUse(true);
        return empty;
    }
    auto statement = std::make_shared<DatabaseStatement>(m_db, stmt, cache);
    statement->setInUse(true);
    if (cache) {
        if (m_cache.size() >= kMaxCachedStatements)
            clearStatementCache();
        m_cache.insert(sql, statement);
    } else {
        m_loose.erase(std::remove_if(m_loose.begin(), m_loose.end(),
                                     [](const std::weak_ptr<DatabaseStatement>& w) { return w.expired(); }),
                      m_loose.end());
        m_loose.push_back(statement);
    }
    return statement;
}

bool Database::runToEnd(DatabaseStatement& statement)
{
    if (!statement.stmt()) {
        statement.release();
        return true;
    }
    int rc;
    do {
        rc = sqlite3_step(statement.stmt());
    } while (rc == SQLITE_ROW);
    if (rc != SQLITE_DONE) {
        setErrorFromDb(rc);
        statement.release();
        return false;
    }
    statement.release();
    return true;
}

bool Database::execute(const QString& sql, const QVariantList& values)
{
    clearError();
    auto statement = prepare(sql);
    if (!statement)
        return false;
    if (statement->stmt()) {
        const int rc = statement->bindAll(values);
        if (rc != SQLITE_OK) {
            statement->release();
            setError(rc, rc == SQLITE_RANGE ? QStringLiteral("The number of values does not match the statement.")
                                            : QString::fromUtf8(sqlite3_errstr(rc)));
            return false;
        }
    } else if (!values.isEmpty()) {
        statement->release();
        setError(SQLITE_RANGE, QStringLiteral("The number of values does not match the statement."));
        return false;
    }
    return runToEnd(*statement);
}

bool Database::executeScript(const QString& sql)
{
    clearError();
    if (!m_db) {
        setError(SQLITE_MISUSE, QStringLiteral("The database is not open."));
        return false;
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(m_db);
        setError(code ? code : rc, message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errstr(rc)));
        sqlite3_free(message);
        return false;
    }
    return true;
}

RowSet Database::select(const QString& sql, const QVariantList& values)
{
    clearError();
    auto statement = prepare(sql);
    if (!statement)
        return RowSet::failed(m_errorCode, m_errorMessage);
    if (!statement->stmt()) {
        statement->release();
        return RowSet();
    }
    const int rc = statement->bindAll(values);
    if (rc != SQLITE_OK) {
        statement->release();
        setError(rc, rc == SQLITE_RANGE ? QStringLiteral("The number of values does not match the statement.")
                                        : QString::fromUtf8(sqlite3_errstr(rc)));
        return RowSet::failed(m_errorCode, m_errorMessage);
    }
    RowSet rows(std::move(statement));
    if (rows.hasError())
        setError(rows.errorCode(), rows.errorMessage());
    return rows;
}

QVariant Database::selectValue(const QString& sql, const QVariantList& values)
{
    RowSet rows = select(sql, values);
    if (rows.atEnd())
        return QVariant();
    return rows.value(0);
}

const QString& Database::insertSql(const QString& table, const DatabaseRow& row)
{
    const auto& columns = row.columns();
    for (const InsertStatement& insert : m_inserts) {
        if (insert.table != table || insert.columns.size() != qsizetype(columns.size()))
            continue;
        bool same = true;
        for (size_t i = 0; i < columns.size() && same; ++i)
            same = insert.columns.at(qsizetype(i)) == columns[i].name;
        if (same)
            return insert.sql;
    }
    InsertStatement insert;
    insert.table = table;
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(table) + QStringLiteral(" (");
    QString marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            sql += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        sql += quoteIdentifier(columns[i].name);
        marks += QLatin1Char('?');
        insert.columns.append(columns[i].name);
    }
    insert.sql = sql + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    // A program inserts into a few dozen tables at most; beyond that start over.
    if (m_inserts.size() >= 64)
        m_inserts.clear();
    m_inserts.push_back(std::move(insert));
    return m_inserts.back().sql;
}

bool Database::insertRow(const QString& table, const DatabaseRow& row)
{
    clearError();
    if (row.isEmpty())
        return execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table)));
    auto statement = prepare(insertSql(table, row));
    if (!statement)
        return false;
    if (statement->stmt()) {
        for (int i = 0; i < row.columnCount(); ++i) {
            const int rc = statement->bindValue(i + 1, row.columnAt(i).value);
            if (rc != SQLITE_OK) {
                statement->release();
                setError(rc, QString::fromUtf8(sqlite3_errstr(rc)));
                return false;
            }
        }
    }
    return runToEnd(*statement);
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

namespace {

int askInterruptCheck(void* context)
{
    const auto* check = static_cast<const std::function<bool()>*>(context);
    return (*check)() ? 1 : 0;
}

} // namespace

void Database::setInterruptCheck(std::function<bool()> check)
{
    m_interruptCheck = std::move(check);
    installInterruptCheck();
}

void Database::installInterruptCheck()
{
    if (!m_db)
        return;
    if (m_interruptCheck)
        sqlite3_progress_handler(m_db, InterruptCheckSteps, &askInterruptCheck, &m_interruptCheck);
    else
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
}

bool Database::wasInterrupted() const
{
    return primaryErrorCode() == SQLITE_INTERRUPT;
}

QString Database::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool Database::isRegularDatabaseFile(const QString& path)
{
    if (!OutsideFile::isReadableRegularFile(FolderItem(path)))
        return false;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const OutsideFile side(FolderItem(path + QLatin1String(suffix)));
        if (side.refusal() == OutsideFile::Refusal::NotRegular)
            return false;
    }
    return true;
}

QString Database::sqliteVersion()
{
    return QString::fromLatin1(sqlite3_libversion());
}

void Database::clearStatementCache()
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (!(*it)->inUse()) {
            (*it)->finalize();
            it = m_cache.erase(it);
        } else {
            ++it;
        }
    }
}

void Database::resetStatements()
{
    if (!m_db)
        return;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(m_db, nullptr); stmt; stmt = sqlite3_next_stmt(m_db, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            sqlite3_reset(stmt);
    }
}

void Database::setError(int code, const QString& message)
{
    m_errorCode = code;
    m_errorMessage = message;
}

void Database::setErrorFromDb(int fallbackCode)
{
    const int code = m_db ? sqlite3_extended_errcode(m_db) : 0;
    setError(code ? code : fallbackCode,
             m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(fallbackCode)));
}

void Database::clearError()
{
    m_errorCode = 0;
    m_errorMessage.clear();
}

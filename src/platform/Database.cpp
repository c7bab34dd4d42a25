#include "Database.h"

#include "DatabaseStatement.h"
#include "OutsideFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <utility>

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

// ---- The room of temporary files

bool TemporaryRoom::take(qint64 bytes)
{
    if (m_held.fetch_add(bytes, std::memory_order_relaxed) + bytes <= m_bound)
        return true;
    m_held.fetch_sub(bytes, std::memory_order_relaxed);
    m_refused.store(true, std::memory_order_relaxed);
    return false;
}

void TemporaryRoom::giveBack(qint64 bytes)
{
    m_held.fetch_sub(bytes, std::memory_order_relaxed);
}

// A VFS of one connection at a time, passing every call to the default VFS: SQLite opens a
// connection's temporary files through the connection's own VFS, so each file is charged to the
// room of the connection that made it. Its files other than temporary ones, and temporary ones
// while no room is set, are the default VFS's own files, which SQLite then calls directly: they
// cost nothing. The VFSes are registered once and kept for the process, reused by the next
// connection opened Counted.
struct DatabaseCountingVfs {
    sqlite3_vfs vfs{};
    sqlite3_vfs* base = nullptr;
    char name[40] = {};
    std::mutex lock;
    std::shared_ptr<TemporaryRoom> room;
    DatabaseCountingVfs* nextFree = nullptr;

    std::shared_ptr<TemporaryRoom> currentRoom()
    {
        std::lock_guard<std::mutex> guard(lock);
        return room;
    }
    void setRoom(std::shared_ptr<TemporaryRoom> to)
    {
        std::lock_guard<std::mutex> guard(lock);
        room = std::move(to);
    }
    static DatabaseCountingVfs* acquire();
    static void release(DatabaseCountingVfs* vfs);
};

namespace {

// A temporary file under a room: the default VFS's file follows this header in the same memory.
struct CountedFile {
    sqlite3_file file; // must come first: SQLite sees this
    std::shared_ptr<TemporaryRoom> room;
    sqlite3_int64 reached = 0; // the bytes taken of the room: the size the file has reached

    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + kHeader); }
    static constexpr size_t kHeader = (sizeof(sqlite3_file) + sizeof(std::shared_ptr<TemporaryRoom>)
                                       + sizeof(sqlite3_int64) + 15) & ~size_t(15);
    // Takes the room from reached up to size; false (SQLITE_FULL) when it is not there.
    bool grow(sqlite3_int64 size)
    {
        if (size <= reached)
            return true;
        if (!room->take(size - reached))
            return false;
        reached = size;
        return true;
    }
};

static_assert(sizeof(CountedFile) <= CountedFile::kHeader);

CountedFile* counted(sqlite3_file* file)
{
    return reinterpret_cast<CountedFile*>(file);
}

int countedClose(sqlite3_file* file)
{
    CountedFile* f = counted(file);
    const int rc = f->real()->pMethods ? f->real()->pMethods->xClose(f->real()) : SQLITE_OK;
    f->room->giveBack(f->reached);
    f->~CountedFile();
    return rc;
}

int countedRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return counted(file)->real()->pMethods->xRead(counted(file)->real(), buffer, amount, offset);
}

int countedWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    CountedFile* f = counted(file);
    if (!f->grow(offset + amount))
        return SQLITE_FULL;
    return f->real()->pMethods->xWrite(f->real(), buffer, amount, offset);
}

int countedTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    CountedFile* f = counted(file);
    const int rc = f->real()->pMethods->xTruncate(f->real(), size);
    if (rc == SQLITE_OK && size < f->reached) {
        f->room->giveBack(f->reached - size);
        f->reached = size;
    }
    return rc;
}

int countedSync(sqlite3_file* file, int flags)
{
    return counted(file)->real()->pMethods->xSync(counted(file)->real(), flags);
}

int countedFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return counted(file)->real()->pMethods->xFileSize(counted(file)->real(), size);
}

int countedLock(sqlite3_file* file, int level)
{
    return counted(file)->real()->pMethods->xLock(counted(file)->real(), level);
}

int countedUnlock(sqlite3_file* file, int level)
{
    return counted(file)->real()->pMethods->xUnlock(counted(file)->real(), level);
}

int countedCheckReservedLock(sqlite3_file* file, int* out)
{
    return counted(file)->real()->pMethods->xCheckReservedLock(counted(file)->real(), out);
}

// A size hint takes no room: the default VFS grows a file on it only in chunks, which SQLite
// sets on no temporary file; the writes that follow take it.
int countedFileControl(sqlite3_file* file, int op, void* argument)
{
    return counted(file)->real()->pMethods->xFileControl(counted(file)->real(), op, argument);
}

int countedSectorSize(sqlite3_file* file)
{
    return counted(file)->real()->pMethods->xSectorSize(counted(file)->real());
}

int countedDeviceCharacteristics(sqlite3_file* file)
{
    return counted(file)->real()->pMethods->xDeviceCharacteristics(counted(file)->real());
}

int countedShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = counted(file)->real();
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmMap(real, region, size, extend, out) : SQLITE_IOERR;
}

int countedShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = counted(file)->real();
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmLock(real, offset, n, flags) : SQLITE_IOERR;
}

void countedShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = counted(file)->real();
    if (real->pMethods->iVersion >= 2)
        real->pMethods->xShmBarrier(real);
}

int countedShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = counted(file)->real();
    return real->pMethods->iVersion >= 2 ? real->pMethods->xShmUnmap(real, deleteFlag) : SQLITE_OK;
}

int countedFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* real = counted(file)->real();
    if (real->pMethods->iVersion >= 3)
        return real->pMethods->xFetch(real, offset, amount, out);
    *out = nullptr;
    return SQLITE_OK;
}

int countedUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* pointer)
{
    sqlite3_file* real = counted(file)->real();
    return real->pMethods->iVersion >= 3 ? real->pMethods->xUnfetch(real, offset, pointer) : SQLITE_OK;
}

const sqlite3_io_methods kCountedMethods = {
    3,
    countedClose,
    countedRead,
    countedWrite,
    countedTruncate,
    countedSync,
    countedFileSize,
    countedLock,
    countedUnlock,
    countedCheckReservedLock,
    countedFileControl,
    countedSectorSize,
    countedDeviceCharacteristics,
    countedShmMap,
    countedShmLock,
    countedShmBarrier,
    countedShmUnmap,
    countedFetch,
    countedUnfetch,
};

// The files SQLite makes for itself and deletes when done: those opened without a name, and
// the kinds a sort, a materialized view or subquery, the temporary schema and a statement's
// journal open.
bool isTemporary(const char* name, int flags)
{
    return !name
           || (flags & (SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_SUBJOURNAL));
}

DatabaseCountingVfs* vfsOf(sqlite3_vfs* vfs)
{
    return static_cast<DatabaseCountingVfs*>(vfs->pAppData);
}

int countingOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    DatabaseCountingVfs* self = vfsOf(vfs);
    sqlite3_vfs* base = self->base;
    std::shared_ptr<TemporaryRoom> room = isTemporary(name, flags) ? self->currentRoom() : nullptr;
    if (!room)
        return base->xOpen(base, name, file, flags, outFlags);
    auto* f = new (file) CountedFile{};
    f->file.pMethods = nullptr;
    f->room = std::move(room);
    f->real()->pMethods = nullptr;
    const int rc = base->xOpen(base, name, f->real(), flags, outFlags);
    if (rc != SQLITE_OK) {
        if (f->real()->pMethods)
            f->real()->pMethods->xClose(f->real());
        f->~CountedFile();
        file->pMethods = nullptr;
        return rc;
    }
    f->file.pMethods = &kCountedMethods;
    return SQLITE_OK;
}

int countingDelete(sqlite3_vfs* vfs, const char* name, int syncDir)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xDelete(base, name, syncDir);
}

int countingAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xAccess(base, name, flags, out);
}

int countingFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xFullPathname(base, name, size, out);
}

void* countingDlOpen(sqlite3_vfs* vfs, const char* name)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xDlOpen(base, name);
}

void countingDlError(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    base->xDlError(base, size, out);
}

void (*countingDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xDlSym(base, handle, symbol);
}

void countingDlClose(sqlite3_vfs* vfs, void* handle)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    base->xDlClose(base, handle);
}

int countingRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xRandomness(base, size, out);
}

int countingSleep(sqlite3_vfs* vfs, int microseconds)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xSleep(base, microseconds);
}

int countingCurrentTime(sqlite3_vfs* vfs, double* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xCurrentTime(base, out);
}

int countingGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    return base->xGetLastError ? base->xGetLastError(base, size, out) : 0;
}

int countingCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    sqlite3_vfs* base = vfsOf(vfs)->base;
    if (base->iVersion >= 2 && base->xCurrentTimeInt64)
        return base->xCurrentTimeInt64(base, out);
    double now = 0;
    const int rc = base->xCurrentTime(base, &now);
    *out = sqlite3_int64(now * 86400000.0);
    return rc;
}

std::mutex gVfsLock;
DatabaseCountingVfs* gFreeVfs = nullptr;
int gVfsMade = 0;

} // namespace

DatabaseCountingVfs* DatabaseCountingVfs::acquire()
{
    std::lock_guard<std::mutex> guard(gVfsLock);
    if (DatabaseCountingVfs* free = gFreeVfs) {
        gFreeVfs = free->nextFree;
        free->nextFree = nullptr;
        return free;
    }
    sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    if (!base)
        return nullptr;
    auto* made = new DatabaseCountingVfs; // kept for the process: SQLite holds it registered
    made->base = base;
    std::snprintf(made->name, sizeof(made->name), "stackhaven-counted-%d", ++gVfsMade);
    sqlite3_vfs& vfs = made->vfs;
    vfs.iVersion = 2;
    vfs.szOsFile = int(CountedFile::kHeader) + base->szOsFile;
    vfs.mxPathname = base->mxPathname;
    vfs.zName = made->name;
    vfs.pAppData = made;
    vfs.xOpen = countingOpen;
    vfs.xDelete = countingDelete;
    vfs.xAccess = countingAccess;
    vfs.xFullPathname = countingFullPathname;
    vfs.xDlOpen = countingDlOpen;
    vfs.xDlError = countingDlError;
    vfs.xDlSym = countingDlSym;
    vfs.xDlClose = countingDlClose;
    vfs.xRandomness = countingRandomness;
    vfs.xSleep = countingSleep;
    vfs.xCurrentTime = countingCurrentTime;
    vfs.xGetLastError = countingGetLastError;
    vfs.xCurrentTimeInt64 = countingCurrentTimeInt64;
    if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) {
        delete made;
        return nullptr;
    }
    return made;
}

void DatabaseCountingVfs::release(DatabaseCountingVfs* vfs)
{
    if (!vfs)
        return;
    vfs->setRoom({});
    std::lock_guard<std::mutex> guard(gVfsLock);
    vfs->nextFree = gFreeVfs;
    gFreeVfs = vfs;
}

Database::Database() = default;

Database::~Database()
{
    close();
}

bool Database::open(const QString& path, OpenMode mode, Temporaries temporaries)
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
    if (temporaries == Temporaries::Counted) {
        m_vfs = DatabaseCountingVfs::acquire();
        if (!m_vfs) {
            setError(SQLITE_CANTOPEN, QStringLiteral("The temporary files of the database cannot be counted."));
            return false;
        }
        m_vfs->setRoom(m_room);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, m_vfs ? m_vfs->name : nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        if (db)
            sqlite3_close_v2(db);
        DatabaseCountingVfs::release(std::exchange(m_vfs, nullptr));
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
    DatabaseCountingVfs::release(std::exchange(m_vfs, nullptr));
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

void Database::setInterruptCheck(std::function<bool()> check, std::shared_ptr<TemporaryRoom> room)
{
    m_interruptCheck = std::move(check);
    m_room = std::move(room);
    if (m_vfs)
        m_vfs->setRoom(m_room);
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

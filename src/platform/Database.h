#pragma once

#include "DatabaseRow.h"
#include "RowSet.h"

#include <QHash>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
class DatabaseStatement;
struct DatabaseCountingVfs;

// The room SQLite's temporary files (its sorts, materialized views and subqueries, statement
// journals) may take together, counted across every connection that shares it: the size each file
// reaches is taken from it as the file grows and given back when the file is closed. A write past
// the bound is refused with SQLITE_FULL, so that a read whose temporary files grow without end
// stops before it fills the disk. Safe to share between threads.
class TemporaryRoom
{
public:
    explicit TemporaryRoom(qint64 bound) : m_bound(bound) {}
    qint64 bound() const { return m_bound; }
    // The bytes the temporary files open under this room hold now.
    qint64 held() const { return m_held.load(std::memory_order_relaxed); }
    // Whether a write was refused for want of room.
    bool refused() const { return m_refused.load(std::memory_order_relaxed); }

    // Takes bytes of room; false, taking nothing, when they would pass the bound.
    bool take(qint64 bytes);
    void giveBack(qint64 bytes);

private:
    const qint64 m_bound;
    std::atomic<qint64> m_held{0};
    std::atomic<bool> m_refused{false};
};

// One connection to an SQLite database file: our small layer over the sqlite3 C API.
//
//     Database db;
//     if (!db.open(path)) fail(db.errorMessage());
//     db.execute("CREATE TABLE Items (RawID INTEGER PRIMARY KEY, Name TEXT)");
//     db.execute("INSERT INTO Items (Name) VALUES (?)", {name});       // values are bound
//     DatabaseRow row; row.setText("Name", name); db.insertRow("Items", row);
//     for (RowSet rows = db.select("SELECT * FROM Items"); !rows.atEnd(); rows.next()) ...
//
// Bulk writes of many rows use a PreparedStatement (PreparedStatement.h) on the connection.
//
// Values are always bound as parameters ("?"), never pasted into SQL text; the mapping of QVariant
// types to SQLite types is given in DatabaseRow.h. Every statement is prepared once and kept in a
// cache keyed by its SQL text, so running the same INSERT for 100,000 rows prepares it once. Wrap
// many writes in one transaction (execute("BEGIN TRANSACTION") ... execute("COMMIT TRANSACTION")).
//
// Errors: every operation that can fail returns false (or an empty RowSet carrying the error) and
// sets errorCode() / errorMessage(); a successful operation clears them. errorCode() is SQLite's
// extended result code (e.g. SQLITE_CONSTRAINT_FOREIGNKEY); primaryErrorCode() its primary code.
// Nothing throws.
//
// A Database belongs to the thread that uses it; it is neither copyable nor movable (hold it by
// pointer to hand it around). Closing, or destroying, finalizes every statement: RowSets still
// alive are then at their end.
class Database
{
public:
    enum class OpenMode {
        ReadOnly,        // the file must exist; nothing can be written
        ReadWrite,       // the file must exist
        ReadWriteCreate, // the file is created (as an empty database) when missing
    };

    // Whether the temporary files of the connection count against the room set with its interrupt
    // check (a connection opened Uncounted takes no room, whatever is set).
    enum class Temporaries { Uncounted, Counted };

    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Connects to the database file at path (closing any previous connection first). SQLite reads
    // nothing of the file until the first statement: a file that is not a database only fails then.
    bool open(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate,
              Temporaries temporaries = Temporaries::Uncounted);
    // Finalizes every statement and closes the connection. Safe to call when not open.
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString filePath() const { return m_path; }

    // Runs one statement to its end, with values bound to its "?" parameters in order. Rows it may
    // give (a PRAGMA, a SELECT) are stepped over. SQL text holding more than one statement is refused.
    bool execute(const QString& sql, const QVariantList& values = {});
    // Runs SQL text of one or more statements without bound values (sqlite3_exec). For schema
    // scripts and fixtures; never pass text built from outside input.
    bool executeScript(const QString& sql);
    // Runs a query; the RowSet is positioned on the first row (see RowSet.h). On failure the RowSet
    // is at its end and carries the error, which is also this database's error.
    RowSet select(const QString& sql, const QVariantList& values = {});
    // Runs a query and gives the first column of its first row; an invalid QVariant when there is
    // no row (or on failure: check hasError()).
    QVariant selectValue(const QString& sql, const QVariantList& values = {});
    // INSERT INTO table (columns of the row, in order) VALUES (bound values). Table and column names
    // are quoted as identifiers.
    bool insertRow(const QString& table, const DatabaseRow& row);

    // The rowid of the last row inserted through this connection; rows changed by the last statement.
    qint64 lastInsertRowId() const;
    int changes() const;
    // True while a transaction is open on the connection.
    bool inTransaction() const;

    // A question the connection asks now and then while a statement runs (every few thousand steps
    // of SQLite's machine, on the connection's own thread). While it answers true, the running
    // statement and every later one end at once with SQLITE_INTERRUPT: so a worker can be stopped
    // inside a statement that runs long without giving a row, such as an endless view of a file
    // from outside. Empty: never asked. Kept across open() and close().
    // room, when given, bounds the temporary files of a connection opened Counted, from the next
    // file SQLite opens on: set and lifted with the check, and shared with the connections that
    // take part in the same work.
    void setInterruptCheck(std::function<bool()> check, std::shared_ptr<TemporaryRoom> room = {});
    // The question set by setInterruptCheck (empty when none): another connection that takes part
    // in the same work asks it too, and counts its temporary files in the same room.
    const std::function<bool()>& interruptCheck() const { return m_interruptCheck; }
    const std::shared_ptr<TemporaryRoom>& temporaryRoom() const { return m_room; }
    // How many steps of SQLite's machine run between two questions: a few microseconds of work,
    // so a stop is seen at once, and the question costs nothing next to the steps.
    static constexpr int InterruptCheckSteps = 1000;
    // Whether the last failure was such an interruption.
    bool wasInterrupted() const;

    bool hasError() const { return m_errorCode != 0; }
    int errorCode() const { return m_errorCode; }
    int primaryErrorCode() const { return m_errorCode & 0xff; }
    QString errorMessage() const { return m_errorMessage; }

    // Whether a database file from outside (another program's store), and each journal beside it
    // that SQLite would open too, is a regular file: SQLite opens them by name and would wait for
    // ever in open() on a named pipe, or read a device without end. Checked before open(); not for
    // a file this process already has a connection to (see OutsideFile::isReadableRegularFile).
    static bool isRegularDatabaseFile(const QString& path);

    // "name" with every double quote doubled: a safe SQL identifier.
    static QString quoteIdentifier(const QString& name);
    // The SQLite library's version text.
    static QString sqliteVersion();

    // Finalizes the statements kept in the cache that are not in use.
    void clearStatementCache();
    // Resets every statement of the connection that is still stepping (a query left open by a
    // reader), so that statements needing the connection to itself, such as VACUUM, can run. An
    // open RowSet must not be read on after this.
    void resetStatements();
    // The raw connection, for what this layer does not cover; null when closed.
    sqlite3* handle() const { return m_db; }

private:
    friend class PreparedStatement;
    std::shared_ptr<DatabaseStatement> prepare(const QString& sql);
    bool runToEnd(DatabaseStatement& statement);
    void setError(int code, const QString& message);
    void setErrorFromDb(int fallbackCode);
    void clearError();
    void installInterruptCheck();

    // The INSERT of insertRow for one table and list of column names, found without building its SQL.
    struct InsertStatement {
        QString table;
        QStringList columns;
        QString sql;
    };
    const QString& insertSql(const QString& table, const DatabaseRow& row);

    sqlite3* m_db = nullptr;
    QString m_path;
    std::vector<InsertStatement> m_inserts;
    QHash<QString, std::shared_ptr<DatabaseStatement>> m_cache;
    // Statements prepared besides the cache (the cached one was busy); finalized on close.
    std::vector<std::weak_ptr<DatabaseStatement>> m_loose;
    int m_errorCode = 0;
    QString m_errorMessage;
    std::function<bool()> m_interruptCheck;
    std::shared_ptr<TemporaryRoom> m_room;
    // The VFS of a connection opened Counted: it tells the connection's temporary files apart.
    DatabaseCountingVfs* m_vfs = nullptr;
};

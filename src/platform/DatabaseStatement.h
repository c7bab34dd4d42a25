#pragma once

#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement shared between a Database (which may keep it in its cache) and the RowSet
// that is stepping through it. Internal to Database and RowSet; other code uses those two.
class DatabaseStatement
{
public:
    DatabaseStatement(sqlite3* db, sqlite3_stmt* stmt, bool cached);
    ~DatabaseStatement();
    DatabaseStatement(const DatabaseStatement&) = delete;
    DatabaseStatement& operator=(const DatabaseStatement&) = delete;

    sqlite3* db() const { return m_db; }
    sqlite3_stmt* stmt() const { return m_stmt; }
    bool isCached() const { return m_cached; }
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

    // Binds the values to parameters 1..n (see DatabaseRow for the mapping of types). Returns the
    // sqlite3 result code of the first failing bind, or SQLITE_OK.
    int bindAll(const QVariantList& values);
    int bindValue(int index, const QVariant& value);

    // Ready for the next use: reset, bindings cleared, no longer in use. A statement that is not in
    // the cache is finalized here.
    void release();
    // Frees the statement for good (the connection is closing). Later calls see no statement.
    void finalize();

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_cached = false;
    bool m_inUse = false;
};

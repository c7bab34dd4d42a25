#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <string>
#include <vector>

class Database;
struct sqlite3_stmt;

// One statement prepared once and run many times with values bound one by one: the bulk writer's
// tool (a document save inserts well over a million rows). Cheaper than Database::insertRow,
// which takes every row as a list of named QVariants:
//
//     PreparedStatement insert(db, "INSERT INTO Items (Name, Size) VALUES (?, ?)");
//     for (const Item& item : items) {
//         insert.bindText(1, item.name);
//         insert.bindInteger(2, item.size);
//         if (!insert.run()) fail(db.errorMessage());
//     }
//
// Values are always bound, never pasted into the SQL text. Parameters are numbered from 1. A
// parameter not bound since the last run is NULL. Text is stored as UTF-8 exactly as
// QString::toUtf8 gives it (writeUtf8); the statement converts it into a buffer of its own that is reused from
// one run to the next. bindUtf8 and bindBlob do not copy: the bytes must stay as they are until
// run() returns.
//
// Errors: a failed bind or run makes run() return false and sets the database's errorCode() and
// errorMessage(). The statement belongs to its Database's thread and must not outlive it.
class PreparedStatement
{
public:
    // Prepares sql (one statement) on db; isValid() is false and the database holds the error when
    // it cannot be prepared.
    PreparedStatement(Database& db, const QString& sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bindNull(int index);
    void bindInteger(int index, qint64 value);
    void bindDouble(int index, double value);
    // A null or empty text is stored as an empty text, never as NULL.
    void bindText(int index, QStringView text);
    // Text already in UTF-8.
    void bindUtf8(int index, QByteArrayView utf8);
    // An empty blob for empty bytes.
    void bindBlob(int index, QByteArrayView bytes);

    // Runs the statement with the values bound since the last run, then makes it ready for the
    // next (every parameter NULL again). False when a bind or the statement failed.
    bool run();

    // Writes text as UTF-8 at out, as QString::toUtf8 gives it (a lone surrogate becomes "?"), and
    // gives the end of what it wrote. out must have room for 3 bytes per UTF-16 unit.
    static char* writeUtf8(QStringView text, char* out);

private:
    void noteBind(int rc);

    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_bindError = 0;
    // One UTF-8 buffer per parameter, reused for every run.
    std::vector<std::string> m_text;
};

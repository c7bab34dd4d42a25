#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// Another program at work on an SQLite file: a child process that runs the statements through
// SQLite's own library and then, as asked, closes the database and exits; exits without closing,
// as a program that crashes or is killed does (a "-wal" or "-journal" it leaves stays beside the
// file); or keeps the database open, its locks held, until finish() or the object's end.
class OtherSQLiteProgram
{
public:
    enum class End { Close, ExitWithoutClosing, StayOpen };

    OtherSQLiteProgram(const QString& path, const QByteArray& sql, End end)
    {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(hold) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const QByteArray file = QFile::encodeName(path);
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            sqlite3* db = nullptr;
            char result = '0';
            if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
                result = '1';
            if (end == End::Close)
                sqlite3_close(db);
            if (::write(ready[1], &result, 1) != 1)
                ::_exit(2);
            if (end == End::StayOpen) {
                char none;
                while (::read(hold[0], &none, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char result = '0';
        if (m_child > 0 && ::read(ready[0], &result, 1) == 1)
            m_ok = result == '1';
        ::close(ready[0]);
        if (end != End::StayOpen)
            finish();
    }
    ~OtherSQLiteProgram() { finish(); }
    OtherSQLiteProgram(const OtherSQLiteProgram&) = delete;
    OtherSQLiteProgram& operator=(const OtherSQLiteProgram&) = delete;

    // Whether every statement ran.
    bool ok() const { return m_ok; }

    // The program ends (without closing the database, when it was to stay open).
    void finish()
    {
        if (m_hold >= 0) {
            ::close(m_hold);
            m_hold = -1;
        }
        if (m_child > 0) {
            int status = 0;
            while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
            }
            m_child = -1;
        }
    }

private:
    pid_t m_child = -1;
    int m_hold = -1;
    bool m_ok = false;
};

// Statements for the other program: the library file put in WAL mode and every item's title
// changed to title by a commit that stays in the log (no automatic checkpoint moves it into the file).
inline QByteArray TitleCommittedToTheLog(const QByteArray& title)
{
    return "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE ItemFields SET Value='" + title
           + "' WHERE Name='Title';";
}

// What SQLite itself reads in the library file: its integrity check ("ok") and the titles of the
// items, sorted; or, for a file it finds faulty, its complaint alone.
inline QStringList readBySQLite(const QString& path)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    QStringList read;
    const auto column = [db, &read](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        QStringList values;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            read = QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
            return false;
        }
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) {
            read = QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
            return false;
        }
        read += values;
        return true;
    };
    if (column("PRAGMA integrity_check") && read == QStringList{QStringLiteral("ok")}) {
        const QStringList check = read;
        read.clear();
        if (column("SELECT Value FROM ItemFields WHERE Name = 'Title'")) {
            read.sort();
            read = check + read;
        }
    }
    sqlite3_close(db);
    return read;
}

} // namespace TestSupport

#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// How long each step of opening a document takes, as debug messages (off unless asked for with
// QT_LOGGING_RULES="stackhaven.load.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcLoadSteps)

class Database;
class RowSet;
class TK3DatabaseQOZ;
class TK3Record;

// The item steps of a document's load and save: every item's "EntireInventory" row, its
// "ItemFields" rows and the rows of its five part tables. The main window runs these between its
// other tables (configuration and collections before, borrowers and loans after).
namespace LibraryItemStorage {

// Writes every item, in list order, into db's working database; run it inside the save's
// transaction. False at the first row the database refuses: nothing more is written, the failure
// is recorded on db (so the document file is not replaced) and failureMessage receives the text
// to show.
bool SaveItems(TK3DatabaseQOZ& db, const QList<std::shared_ptr<TK3Record>>& items, QString* failureMessage = nullptr);

// Reads every item of db: one per "EntireInventory" row in the order the rows come, each with its
// stored fields and its parts in their order. Rows of no loaded item are skipped. needsRepair is
// set when an item has an empty identity or one that an earlier item already has; such items are
// kept, and rows of a repeated identity go to the later item. repeatedID, when given, receives the
// identity of the first item that repeats an earlier one's (letter case ignored; two empty
// identities are a repeat, one alone is not), as that later item holds it, and none when no
// identity repeats: the rows of such items name them alike and cannot be told apart.
//
// A large library is read by several threads, each over its own rows of every item table through
// its own connection to db's working file; readers sets how many (0: as many as the library's
// size and the machine's cores call for; 1: the calling thread alone). The items come out the
// same either way. A failure to read a table throws as RequireComplete does, from whichever
// thread met it. keys, when given, receives each item's UniqueID case-folded (the key
// that IDs compare by), in the order of the items.
QList<std::shared_ptr<TK3Record>> LoadItems(TK3DatabaseQOZ& db, bool* needsRepair = nullptr, int readers = 0,
                                            QList<QString>* keys = nullptr,
                                            std::optional<QString>* repeatedID = nullptr);

// A table of the library that could not be read whole: its rows would be shown as fewer than
// the file holds, and the next save would write them so. The open is refused.
class UnreadableTable : public std::runtime_error
{
public:
    UnreadableTable(QString table, QString reason);
    QString table() const { return m_table; }
    // SQLite's message, or a sentence of ours ("its reading does not end").
    QString reason() const { return m_reason; }

private:
    QString m_table;
    QString m_reason;
};

// Throws when the read of table's rows stopped on an error of any kind. Damage (a corrupt or
// unreadable file, no memory) throws std::runtime_error; an interrupted read (the bound of
// BoundReading) and every other error throw UnreadableTable. A table that gives no row at all
// (tried again, on the failure road only, with SELECT 1 ... LIMIT 1) loses nothing and reads as
// empty. database is the connection the rows were read through.
void RequireComplete(Database& database, const RowSet& rows, const QString& table);

// What a table of the main database is, as SQLite tells it (letter case of the name ignored): a
// shadow table of a virtual one is Stored or WithoutRowid as any table. Every reader of the
// library asks here, never the table's definition. Only a Stored table is read in parts by rowid,
// and has rowids to find its pictures by.
enum class TableKind { Missing, Stored, WithoutRowid, View, Virtual };
TableKind KindOfTable(Database& database, const QString& table);
bool IsStoredWithRowids(Database& database, const QString& table);

// Where one of the library's tables is a view or a virtual table, its reading may not end (a
// recursive view without end holds a select for ever while SQLite fills its temporary folder):
// sets an interrupt check on database that ends every read once all the connections that take
// it over (the readers copy it) have run about 16 steps of SQLite's machine per byte of the pages
// in use (the file's free pages left out: no view reads them), and never fewer than 10^8, and
// with it a room of those bytes and 128 MB more for the temporary files of those connections
// (opened Counted): a write past it fails the read with SQLITE_FULL, which RequireComplete
// refuses as a read that takes more room than the document. A library of stored tables is read
// without a bound. True when set.
bool BoundReading(Database& database);

} // namespace LibraryItemStorage

#pragma once

#include "ThreadBrujiImport.h"
#include "ThreadQOZ.h"

#include "CompactText.h"
#include "FolderItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QStringList>

#include <memory>

class Database;
class RowSet;
class TK3Record;

// Imports the item store of Delicious Library 3 (an SQLite file) as new items: descriptions and
// covers are read whole into two keyed tables first, then every item row of an included kind
// becomes a new item, its columns mapped to fields, credits, additional values and tracks by the
// item's kind. Items the library already holds can be left out, by the rule of the Bruji import
// (ThreadBrujiImport::DuplicateChecker). A run that is stopped, or whose store fails while it is
// read, still finishes and checks the items it has read before it hands them over.
//
// The store is opened read-only where it lies and never written. The thread never touches the
// library: the page hands it copies of the key texts of the library's items before the start,
// and takes xNewRecords once it has ended. The twelve "ImportDelcious..." settings are read by the
// thread itself, as it goes.
class ThreadDeliciousImport : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadDeliciousImport(QObject* parent = nullptr);
    ~ThreadDeliciousImport() override;

    // Inputs, set before start().
    FolderItem FDatabase;
    QList<ThreadBrujiImport::ItemKeys> xExistingItemKeys;

    // Results, read after the thread has ended.
    QList<std::shared_ptr<TK3Record>> xNewRecords;
    // How many items read were left out as duplicates of library items.
    qint64 SkippedDuplicates = 0;

    static QString ConnectionFailedMessage();
    static QString NotAStoreMessage();

    // Where the program keeps its store by default; null where that folder does not exist.
    static FolderItem GetFile_DeliciousLibrary();
    // The folder that holds the default store (the Locate dialog's starting folder); may be null.
    static FolderItem DefaultStoreFolder();

    // The lines of a list text: CR LF, CR and LF each end a line; nothing is trimmed or dropped.
    static QStringList GetCompositeArray(const QString& text);
    // One credit (person in Name, label in Role) or one additional value per line of text. Values
    // of a list of several lines are labelled "label #1", "label #2", ...
    static void IssueCompositeArray(const QString& text, TK3Record& record, const QString& label, bool credits);
    // A date column of the store: a number counts seconds from 2001-01-01 00:00 UTC; an ISO 8601
    // or SQL date text reads as it stands; anything else gives a null date.
    static QDateTime ReadStoreDate(const QString& text);

    // A description's HTML as plain text: tags and comments gone, entities decoded, the source's line
    // ends kept, <br> and block ends as line ends.
    static QString PlainDescription(const QString& html);
    // One column of the current row as text ("" for NULL), as ExtensionDatabase::StringValueQOZ
    // reads it.
    static QString StoreText(const RowSet& rows, int column);
    // Applies one column of an item row to the row's record; "Z_PK" sets rowKey instead.
    static void MapColumn(TK3Record& record, const QString& name, const QString& text, qint64& rowKey);

protected:
    void Run() override;
    // One column of the current row as text ("" for NULL). A seam for tests.
    virtual QString ColumnText(const RowSet& rows, int column) const;

private:
    void CleanupEarly();
    void SetStatus(const QString& status, qint64 maximum, qint64 value);
    // The three passes over an opened store. Each is false when the run was stopped or the store
    // failed while its rows were read (HadErrors is then set); the items read until then stay.
    bool ReadStore(Database& store);
    bool ReadSynopses(Database& store, QHash<qint64, CompactText>& synopses);
    bool ReadCovers(Database& store, QHash<qint64, QByteArray>& covers);
    bool ReadItems(Database& store, const QHash<qint64, CompactText>& synopses, const QHash<qint64, QByteArray>& covers);
    // False, with the connection message, when the rows of a pass ended in an error of the store.
    bool WalkEnded(const RowSet& rows);
    void PostPass();
    void RemoveDuplicates(const ThreadBrujiImport::DuplicateChecker& existing);
};

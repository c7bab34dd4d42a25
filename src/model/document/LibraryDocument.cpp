#include "LibraryDocument.h"

#include "AlternateSignalStack.h"
#include "CoreBasicUI.h"
#include "Database.h"
#include "DocumentLock.h"
#include "DocumentPictureSource.h"
#include "ExtensionDatabase.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "FreedMemory.h"
#include "LibraryItemStorage.h"
#include "PreparedStatement.h"
#include "RowSet.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QUuid>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

const QString kSaveFailure = QStringLiteral("Failed to save database as the database returned an error.");

QString lineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString folded(const QString& uid)
{
    return uid.toCaseFolded();
}

// A refused open: the headline names the file, the detail says why, and that the file is as it was.
QString couldNotOpen(const FolderItem& file, const QString& why)
{
    return QStringLiteral("The database ") + QLatin1Char('"') + file.displayName() + QLatin1Char('"') +
           QStringLiteral(" could not be opened.") + lineEnd() + lineEnd() + why +
           QStringLiteral(" The file has not been changed.");
}

// A table or column name as SQLite compares it: letter case ignored in ASCII only.
QString sqlFolded(const QString& name)
{
    QString out = name;
    for (QChar& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    }
    return out;
}

// Two items of one ID: their field and part rows name their item by that ID alone, so what is
// stored for each cannot be told apart, and no repair could give each its own. The open is refused.
class RepeatedItemID : public std::runtime_error
{
public:
    explicit RepeatedItemID(QString id) : std::runtime_error("two items have one ID"), m_id(std::move(id)) {}
    QString message(const FolderItem& file) const
    {
        const QString which = m_id.isEmpty() ? QStringLiteral("Two items in it have no ID")
                                             : QStringLiteral("Two items in it have the ID ") + m_id;
        return couldNotOpen(file, which + QStringLiteral("; what is stored for them cannot be told apart."));
    }

private:
    QString m_id;
};

// A library whose item table gave no item while a table of the items' parts holds rows: the item
// table was taken away, renamed or emptied by another program. Opened, it would show no item, and
// its next save would drop every part row as the row of no item read. The open is refused.
class PartsWithoutItems : public std::runtime_error
{
public:
    explicit PartsWithoutItems(QString table) : std::runtime_error("item rows without items"), m_table(std::move(table))
    {
    }
    QString message(const FolderItem& file) const
    {
        return couldNotOpen(file, QStringLiteral("Its table \"EntireInventory\" is missing or holds no item, while \"%1\" "
                                                 "holds rows of items.")
                                      .arg(m_table));
    }

private:
    QString m_table;
};

// The lists that name items (the IDs issued, the members of user collections) are stored as one
// text each, its IDs joined by commas. Split into a text per ID, a library of 100,000 items would
// hold each ID three or four times over (some 20 MB); these are split once the items are read,
// and every entry equal to an item's ID shares that item's text.
using ItemIDTexts = QHash<QStringView, const QString*>;

ItemIDTexts itemIDTexts(const QList<std::shared_ptr<TK3Record>>& items)
{
    ItemIDTexts byID;
    byID.reserve(items.size());
    for (const auto& item : items) {
        if (!item->UniqueID.isEmpty())
            byID.insert(QStringView(item->UniqueID), &item->UniqueID);
    }
    return byID;
}

// joined split at every comma, empty entries kept (as QString::split gives it; the empty text
// gives the empty list).
QStringList splitSharingItemIDs(const QString& joined, const ItemIDTexts& byID)
{
    QStringList list;
    if (joined.isEmpty())
        return list;
    list.reserve(joined.count(QLatin1Char(',')) + 1);
    for (const QStringView entry : QStringView(joined).tokenize(u',')) {
        const auto found = byID.constFind(entry);
        list.append(found != byID.constEnd() ? **found : entry.toString());
    }
    return list;
}

// "SELECT * FROM table" + rest, but with column read as '' and its text as the last column, named
// heldAs; empty when the table has no such column.
QString selectHoldingColumn(Database& database, const QString& table, const QString& column, const QString& heldAs,
                            const QString& rest)
{
    const auto quoted = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    QStringList parts;
    QString held;
    for (RowSet info = database.select(QStringLiteral("PRAGMA table_info(%1)").arg(table)); !info.atEnd(); info.next()) {
        const QString name = info.text(1);
        if (name.compare(column, Qt::CaseInsensitive) == 0) {
            parts.append(QStringLiteral("'' AS ") + quoted(name));
            held = quoted(name);
        } else {
            parts.append(quoted(name));
        }
    }
    if (held.isEmpty())
        return QString();
    parts.append(held + QStringLiteral(" AS ") + heldAs);
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table + rest;
}

// list.join(',').toUtf8(), made without the joined QString (twice the size).
QByteArray joinedUtf8(const QStringList& list)
{
    QByteArray joined;
    qsizetype most = list.size();
    for (const QString& entry : list)
        most += entry.size() * 3;
    joined.resize(most);
    char* out = joined.data();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            *out++ = ',';
        out = PreparedStatement::writeUtf8(list.at(i), out);
    }
    joined.truncate(out - joined.constData());
    return joined;
}

QString saveFailure(const QString& location, const QString& databaseMessage, bool withMessage)
{
    QString text = kSaveFailure + lineEnd() + lineEnd() + location;
    if (withMessage)
        text += lineEnd() + QStringLiteral("Error Message: ") + databaseMessage;
    return text;
}

// Hands the memory that a load freed back to the system: the working copy's page cache, the rows
// read and the readers' temporaries. The C library keeps freed memory for later use otherwise,
// and an open library would look a few hundred megabytes larger than it is.
struct ReleaseFreedMemory {
    bool wanted = true;
    ~ReleaseFreedMemory()
    {
        if (!wanted)
            return;
        QElapsedTimer timer;
        timer.start();
        FreedMemory::HandBack();
        qCDebug(lcLoadSteps) << "working copy closed and freed memory handed back:" << timer.elapsed() << "ms";
    }
};

// Renews the ID of every record of the list whose ID is empty or that a later record also has.
// True when an ID changed.
template <typename Ptr>
bool renewBadIDs(const QList<Ptr>& records, const std::function<QString()>& generate)
{
    bool changed = false;
    QSet<QString> later;
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const Ptr& record = records.at(i);
        const QString key = folded(record->UniqueID);
        if (record->UniqueID.isEmpty() || later.contains(key)) {
            record->UniqueID = generate();
            changed = true;
        } else {
            later.insert(key);
        }
    }
    return changed;
}

// The configuration row and the collections with their conditions and columns, as read from the
// document's tables, before anything of them is handed to the document.
struct DocumentTablesRead {
    bool hasConfiguration = false;
    TK3DBConfiguration configuration;
    QList<LibraryContents::CollectionPtr> collections;
    bool duplicateCollections = false;
    // The texts of the lists of item IDs, split once the items are read (see splitSharingItemIDs):
    // the configuration's UsedItemUIDs, when heldUsedItems, and each collection's MemberUIDs, when
    // heldMembers (then one text for each collection).
    bool heldUsedItems = false;
    QString usedItems;
    bool heldMembers = false;
    QStringList members;

    // Whether any list of item IDs waits to be split.
    bool holdsItemIDs() const
    {
        return !usedItems.isEmpty() || std::any_of(members.cbegin(), members.cend(), [](const QString& m) { return !m.isEmpty(); });
    }

    void splitItemIDs(const QList<std::shared_ptr<TK3Record>>& items)
    {
        if (!heldUsedItems && !heldMembers)
            return;
        const ItemIDTexts byID = itemIDTexts(items);
        if (heldUsedItems)
            configuration.UsedItemUIDs = splitSharingItemIDs(std::exchange(usedItems, QString()), byID);
        if (heldMembers) {
            for (qsizetype i = 0; i < collections.size(); ++i)
                collections.at(i)->MemberUIDs = splitSharingItemIDs(members.at(i), byID);
            members.clear();
        }
    }
};

DocumentTablesRead readDocumentTables(TK3DatabaseQOZ& db, Database& database)
{
    DocumentTablesRead read;
    // Configuration: the first row; a document without one keeps the fresh record.
    {
        const QString heldAs = QStringLiteral("HeldItemIDs");
        const QString holding = selectHoldingColumn(database, QStringLiteral("Configuration"),
                                                    QStringLiteral("UsedItemUIDs"), heldAs, QString());
        RowSet rows = database.select(holding.isEmpty() ? QStringLiteral("select * from Configuration") : holding);
        LibraryItemStorage::RequireComplete(database, rows, QStringLiteral("Configuration"));
        if (!rows.hasError() && !rows.atEnd()) {
            read.configuration = TK3DBConfiguration(rows);
            read.hasConfiguration = true;
            if (!holding.isEmpty()) {
                read.heldUsedItems = true;
                read.usedItems = ExtensionDatabase::StringValueQOZ(rows, rows.columnIndex(heldAs));
            }
        }
    }
    // Collections, and the index that leads their condition and column rows to them: the stored ID
    // to the position of the last collection read with it. A built-in collection keeps the rule
    // the program gives it; the repair of repeated IDs renews IDs but moves nothing.
    QList<LibraryContents::CollectionPtr>& collections = read.collections;
    QHash<QString, qsizetype> collectionIndex;
    const QString heldAs = QStringLiteral("HeldItemIDs");
    const QString holding = selectHoldingColumn(database, QStringLiteral("Collections"), QStringLiteral("MemberUIDs"),
                                                heldAs, QStringLiteral(" ORDER BY FieldOrder"));
    read.heldMembers = !holding.isEmpty();
    RowSet collectionRows
        = database.select(holding.isEmpty() ? QStringLiteral("select * from Collections ORDER BY FieldOrder") : holding);
    const int heldColumn = read.heldMembers ? collectionRows.columnIndex(heldAs) : -1;
    for (RowSet& rows = collectionRows; !rows.atEnd(); rows.next()) {
        auto collection = std::make_shared<TK3Collection>(db, rows);
        if (read.heldMembers)
            read.members.append(ExtensionDatabase::StringValueQOZ(rows, heldColumn));
        const QString key = folded(collection->UniqueID);
        if (collectionIndex.contains(key))
            read.duplicateCollections = true;
        collections.append(collection);
        collectionIndex.insert(key, collections.size() - 1);
    }
    LibraryItemStorage::RequireComplete(database, collectionRows, QStringLiteral("Collections"));
    RowSet conditionRows
        = database.select(QStringLiteral("SELECT * FROM CollectionConditions ORDER BY ParentRecordUID,FieldOrder"));
    for (RowSet& rows = conditionRows; !rows.atEnd(); rows.next()) {
        const auto at = collectionIndex.constFind(folded(rows.text(QStringLiteral("ParentRecordUID"))));
        if (at == collectionIndex.constEnd())
            continue;
        const LibraryContents::CollectionPtr& collection = collections.at(*at);
        if (collection->IsStatic())
            continue;
        collection->Conditions.append(TK3CollectionCondition(db, rows));
    }
    LibraryItemStorage::RequireComplete(database, conditionRows, QStringLiteral("CollectionConditions"));
    RowSet columnRows
        = database.select(QStringLiteral("SELECT * FROM CollectionColumns ORDER BY ParentRecordUID,FieldOrder"));
    for (RowSet& rows = columnRows; !rows.atEnd(); rows.next()) {
        const auto at = collectionIndex.constFind(folded(rows.text(QStringLiteral("ParentRecordUID"))));
        if (at != collectionIndex.constEnd())
            collections.at(*at)->Columns.append(TK3CollectionColumn(db, rows));
    }
    LibraryItemStorage::RequireComplete(database, columnRows, QStringLiteral("CollectionColumns"));
    return read;
}

// Reads the document's own tables on a thread of its own, through its own connection to the
// working copy, while the calling thread reads the items; in place when the working copy is not a
// file. take() waits for it and rethrows what the read threw.
class DocumentTablesReader
{
public:
    DocumentTablesReader(TK3DatabaseQOZ& db, Database& database)
    {
        const QString path = database.filePath();
        if (path.isEmpty()) {
            m_read = readDocumentTables(db, database);
            return;
        }
        try {
            m_thread = AlternateSignalStack::StartThread([this, &db, path, bound = database.interruptCheck(),
                                                          room = database.temporaryRoom()] {
                try {
                    Database connection;
                    if (!connection.open(path, Database::OpenMode::ReadOnly, Database::Temporaries::Counted))
                        throw std::runtime_error(
                            ("Reading the collections failed: " + connection.errorMessage()).toStdString());
                    // The bound of the read, if any, counts this connection's work and temporary
                    // files with the others'.
                    connection.setInterruptCheck(bound, room);
                    m_read = readDocumentTables(db, connection);
                } catch (...) {
                    m_failure = std::current_exception();
                }
            });
        } catch (...) {
            m_read = readDocumentTables(db, database); // no thread to be had
        }
    }
    ~DocumentTablesReader()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    DocumentTablesReader(const DocumentTablesReader&) = delete;
    DocumentTablesReader& operator=(const DocumentTablesReader&) = delete;

    // The items read: the lists of item IDs are split against them (see splitSharingItemIDs), on a
    // thread of their own while the calling thread goes on. Not on the reading thread, kept
    // waiting: a thread alive through the item read costs the item readers an allocator arena
    // (some 4 MB); a new one takes over the arena of a reader that has ended.
    void giveItems(const QList<std::shared_ptr<TK3Record>>& items)
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_failure || !m_read.holdsItemIDs()) {
            m_read.splitItemIDs({});
            return;
        }
        try {
            m_thread = AlternateSignalStack::StartThread([this, items] { m_read.splitItemIDs(items); });
        } catch (...) {
            m_read.splitItemIDs(items); // no thread to be had
        }
    }

    // What was read, once giveItems has been called.
    DocumentTablesRead take()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::move(m_read);
    }

private:
    DocumentTablesRead m_read;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace

LibraryDocument::LibraryDocument() = default;
LibraryDocument::~LibraryDocument() = default;

// --- Opening -------------------------------------------------------------------------------------

QString LibraryDocument::NotValidMessage(const FolderItem& file)
{
    return QStringLiteral("The database ") + QLatin1Char('"') + file.displayName() + QLatin1Char('"') +
           QStringLiteral(" is not a valid Stackhaven 3 database.") + lineEnd() + lineEnd() +
           QStringLiteral("Please choose another file. Stackhaven 1.x or 2.x databse files can no longer be imported "
                          "as of February 2020.");
}

bool LibraryDocument::IsOlderFormat(const FolderItem& file)
{
    return file.name().endsWith(QStringLiteral(".skdb"), Qt::CaseInsensitive);
}

bool LibraryDocument::HoldsLibraryTables(TK3DatabaseQOZ& db)
{
    if (!db.WorkingDatabase)
        return false;
    QHash<QString, QString> library; // SQLite's form of each library table's name, to that name
    for (const QString& name : TK3DatabaseQOZ::TableNames())
        library.insert(sqlFolded(name), name);
    QList<std::pair<QString, QString>> named; // the table as the file names it, the library's name
    for (RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
         !rows.atEnd(); rows.next()) {
        const auto own = library.constFind(sqlFolded(rows.text(0)));
        if (own != library.cend())
            named.append({rows.text(0), *own});
    }
    // A table of one of those names counts only with the "UniqueID" column every library table has
    // and one more column of that table as this program writes it: another program's
    // "Configuration(UniqueID, theme)" or "Collections(UniqueID, Title)" makes no library.
    const QString uniqueID = sqlFolded(QStringLiteral("UniqueID"));
    const QString rawID = sqlFolded(QStringLiteral("RawID"));
    for (const auto& [table, name] : std::as_const(named)) {
        QSet<QString> written;
        for (const QString& column : TK3DatabaseQOZ::TableColumns(name))
            written.insert(sqlFolded(column));
        bool hasID = false;
        bool hasAnother = false;
        for (RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
             !rows.atEnd(); rows.next()) {
            const QString column = sqlFolded(rows.text(0));
            if (column == uniqueID)
                hasID = true;
            else if (column != rawID && written.contains(column))
                hasAnother = true;
        }
        if (hasID && hasAnother)
            return true;
    }
    return false;
}

bool LibraryDocument::HoldsAnotherProgramsTables(TK3DatabaseQOZ& db) const
{
    if (!xInventoryItems().isEmpty() || !xBorrowers().isEmpty() || !xBorrowRecords().isEmpty() || !db.WorkingDatabase)
        return false;
    QSet<QString> library;
    for (const QString& name : TK3DatabaseQOZ::TableNames())
        library.insert(sqlFolded(name));
    for (RowSet rows = db.WorkingDatabase->select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
         !rows.atEnd(); rows.next()) {
        if (!library.contains(sqlFolded(rows.text(0))))
            return true;
    }
    return false;
}

void LibraryDocument::Clear()
{
    SetItems({});
    SetBorrowRecords({});
    SetBorrowers({});
    SetCollections({});
    xConfigDatabase = TK3DBConfiguration();
    FileStamp = FolderItem::DiskStamp();
    FileLogStamps.clear();
    FileDigest.Clear();
    FileChangedAt.clear();
    UsedIDsChanged();
    mPictureSource.reset();
}

bool LibraryDocument::LoadFile(const FolderItem& file, QString* message)
{
    Clear();
    auto fail = [&](const QString& text) {
        Clear();
        if (message)
            *message = text;
        return false;
    };
    try {
        // Declared first, so it runs once the working database is closed.
        const ReleaseFreedMemory release{HandBackFreedMemoryAfterLoad};
        TK3DatabaseQOZ db;
        if (file.isNull()) {
            if (!db.WorkingDatabase)
                return fail(DatabaseQOZ::GetErrorStringBoxForCode(DatabaseQOZ::LoadNoTempFile, file));
            LoadFile_FromDatabase(db);
            return true;
        }
        // The version-2 format is not an SQLite database: refused before anything is copied.
        if (IsOlderFormat(file))
            return fail(NotValidMessage(file));
        // Taken before the copy: a change written meanwhile shows as a change at the next save.
        const FolderItem::DiskStamp stamp = file.diskStamp();
        const QList<FolderItem::DiskStamp> logStamps = DatabaseQOZ::LogStamps(file);
        // Saves killed midway leave their side files beside the document; they go now.
        FolderItem::removeAbandonedSideFiles(file.finalTarget().parent());
        QElapsedTimer timer;
        timer.start();
        const qint64 code = db.LoadFile(file, QString());
        qCDebug(lcLoadSteps) << "working copy made and opened:" << timer.elapsed() << "ms";
        switch (code) {
        case DatabaseQOZ::LoadOK:
            break;
        case DatabaseQOZ::LoadNotAccessible:
        case DatabaseQOZ::LoadCannotCopy:
        case DatabaseQOZ::LoadNoTempFile:
            return fail(DatabaseQOZ::GetErrorStringBoxForCode(code, file));
        default:
            return fail(NotValidMessage(file));
        }
        // A database of some other program would otherwise open as an empty library and be written
        // over as one at the next save.
        if (!HoldsLibraryTables(db))
            return fail(NotValidMessage(file));
        LoadFile_FromDatabase(db);
        // An empty library beside tables of another program is that program's database, and a save
        // would drop those tables.
        if (HoldsAnotherProgramsTables(db))
            return fail(NotValidMessage(file));
        FileStamp = stamp;
        FileLogStamps = logStamps;
        FileDigest.TakeFrom(db.Digest);
        return true;
    } catch (const RepeatedItemID& repeated) {
        return fail(repeated.message(file));
    } catch (const PartsWithoutItems& parts) {
        return fail(parts.message(file));
    } catch (const LibraryItemStorage::UnreadableTable& unreadable) {
        return fail(couldNotOpen(file, QStringLiteral("Its table \"%1\" cannot be read (%2).")
                                           .arg(unreadable.table(), unreadable.reason())));
    } catch (const std::exception&) {
        return fail(NotValidMessage(file));
    } catch (...) {
        return fail(NotValidMessage(file));
    }
}

void LibraryDocument::LoadFile_FromDatabase(TK3DatabaseQOZ& db)
{
    QElapsedTimer timer;
    timer.start();
    Database& database = *db.WorkingDatabase;
    // Set before the first read of a table, and taken over by every connection that reads.
    struct ReadingBound {
        Database& database;
        bool set;
        ~ReadingBound()
        {
            if (set)
                database.setInterruptCheck({});
        }
    } const bound{database, LibraryItemStorage::BoundReading(database)};
    db.SetupDatabase();
    qCDebug(lcLoadSteps) << "tables checked:" << timer.restart() << "ms";

    // The configuration and the collections are read while the items are, and handed over after
    // them: nothing of the one depends on the other.
    DocumentTablesReader tablesReader(db, database);
    bool badItems = false;
    QList<QString> itemKeys;
    std::optional<QString> repeatedID;
    QList<ItemPtr> items = LibraryItemStorage::LoadItems(db, &badItems, 0, &itemKeys, &repeatedID);
    if (repeatedID)
        throw RepeatedItemID(*repeatedID);
    mPictureSource = db.WorkingCopySource();
    qCDebug(lcLoadSteps) << "items read:" << timer.restart() << "ms";
    tablesReader.giveItems(items);
    SetItems(std::move(items), itemKeys);
    itemKeys.clear();
    qCDebug(lcLoadSteps) << "items handed to the library:" << timer.restart() << "ms";

    DocumentTablesRead tables = tablesReader.take();
    qCDebug(lcLoadSteps) << "configuration and collections read alongside, waited for:" << timer.restart() << "ms";
    if (tables.hasConfiguration)
        xConfigDatabase = std::move(tables.configuration);
    UsedIDsChanged();
    SetCollections(tables.collections);
    tables.collections.clear();
    LoadFile_FinalizeCollections(tables.duplicateCollections);
    qCDebug(lcLoadSteps) << "collections handed to the library:" << timer.restart() << "ms";

    // Loans and borrowers, in stored order.
    bool badLoans = false;
    {
        QList<LoanPtr> loans;
        QSet<QString> seen;
        RowSet loanRows = database.select(QStringLiteral("select * from BorrowRecords"));
        for (RowSet& rows = loanRows; !rows.atEnd(); rows.next()) {
            auto loan = std::make_shared<TK3BorrowRecord>(db, rows);
            const QString key = folded(loan->UniqueID);
            if (loan->UniqueID.isEmpty() || seen.contains(key))
                badLoans = true;
            seen.insert(key);
            loans.append(loan);
        }
        LibraryItemStorage::RequireComplete(database, loanRows, QStringLiteral("BorrowRecords"));
        SetBorrowRecords(loans);
    }
    bool badBorrowers = false;
    {
        QList<BorrowerPtr> borrowers;
        QSet<QString> seen;
        // A borrower's picture (a phone photo may be megabytes) stays in the working copy until
        // it is first needed: the row gives its rowid and length in its place.
        const std::shared_ptr<DocumentPictureSource> source = db.WorkingCopySource();
        QStringList columns;
        for (RowSet rows = database.select(QStringLiteral("PRAGMA table_info(BorrowerAccounts)")); !rows.atEnd(); rows.next())
            columns.append(rows.text(1));
        const QString rowid = DocumentPictureSource::rowidName(columns);
        // A view or a virtual table has no rowid to find a picture by again: its pictures are read
        // as they stand.
        const bool lazyPictures = source && !rowid.isEmpty() && columns.contains(QStringLiteral("UserIcon"))
                                  && LibraryItemStorage::IsStoredWithRowids(database, QStringLiteral("BorrowerAccounts"));
        QString select = QStringLiteral("select * from BorrowerAccounts");
        if (lazyPictures) {
            QStringList fields;
            for (const QString& column : std::as_const(columns)) {
                // A value that is no blob (text, say) is read as it always was.
                fields << (column == QLatin1String("UserIcon")
                               ? QStringLiteral("CASE WHEN typeof(UserIcon) = 'blob' THEN NULL ELSE UserIcon END AS UserIcon")
                               : QLatin1Char('"') + QString(column).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'));
            }
            fields << QStringLiteral("CASE WHEN typeof(UserIcon) = 'blob' THEN length(UserIcon) ELSE 0 END")
                   << rowid;
            select = QStringLiteral("select %1 from BorrowerAccounts").arg(fields.join(QStringLiteral(", ")));
        }
        RowSet borrowerRows = database.select(select);
        const int lengthColumn = int(columns.size());
        for (RowSet& rows = borrowerRows; !rows.atEnd(); rows.next()) {
            auto borrower = std::make_shared<TK3BorrowerAccount>(db, rows);
            if (lazyPictures && rows.integer(lengthColumn) > 0)
                borrower->SetStoredUserIcon(source, rows.integer(lengthColumn + 1), rows.integer(lengthColumn));
            const QString key = folded(borrower->UniqueID);
            if (borrower->UniqueID.isEmpty() || seen.contains(key))
                badBorrowers = true;
            seen.insert(key);
            borrowers.append(borrower);
        }
        LibraryItemStorage::RequireComplete(database, borrowerRows, QStringLiteral("BorrowerAccounts"));
        SetBorrowers(borrowers);
    }

    // Asked while the reading bound holds, and only of a library that gave no item: a library the
    // program saved with no item has no part row.
    if (xInventoryItems().isEmpty()) {
        static const QStringList kPartTables = {
            QStringLiteral("ItemFields"),        QStringLiteral("ItemCredits"),    QStringLiteral("ItemMusicTracks"),
            QStringLiteral("ItemGeneralValues"), QStringLiteral("ItemProperties"), QStringLiteral("ItemReviews")};
        for (const QString& table : kPartTables) {
            const RowSet any =
                database.select(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Database::quoteIdentifier(table)));
            LibraryItemStorage::RequireComplete(database, any, table);
            if (!any.hasError() && !any.atEnd())
                throw PartsWithoutItems(table);
        }
    }

    LoadFile_FinalizeCorruption(badItems, badBorrowers, badLoans);
    qCDebug(lcLoadSteps) << "loans and borrowers read, repairs done:" << timer.elapsed() << "ms";
}

void LibraryDocument::LoadFile_FinalizeCorruption(bool hasBadItemIDs, bool hasBadBorrowerIDs, bool hasBadLoanIDs)
{
    // Links are kept: a loan's item or borrower, and a collection's members, name the ID that the
    // last record read with it still has.
    if (hasBadLoanIDs && renewBadIDs(xBorrowRecords(), [this] { return GenerateNewUIDBorrowRecord(); }))
        RecordIDsChanged();
    if (hasBadBorrowerIDs && renewBadIDs(xBorrowers(), [this] { return GenerateNewUIDBorrowerAccount(); }))
        RecordIDsChanged();
    if (hasBadItemIDs) {
        const QList<ItemPtr> items = xInventoryItems();
        if (renewBadIDs(items, [this] { return GenerateNewUIDItem(); }))
            SetItems(items);
    }
}

// --- Saving --------------------------------------------------------------------------------------

bool LibraryDocument::SaveDocumentDB(TK3DatabaseQOZ& db, const QList<CollectionPtr>& sidebarOrder, QString* failure)
{
    auto fail = [&](const QString& text) {
        db.RecordFailure(text);
        if (failure)
            *failure = text;
        return false;
    };
    if (!db.WorkingDatabase)
        return fail(saveFailure(QStringLiteral("Error Location: xInventoryItems.ExportRecordBasics()"),
                                QStringLiteral("no database"), true));
    Database& database = *db.WorkingDatabase;
    db.TransactionBegin();

    for (const BorrowerPtr& borrower : xBorrowers()) {
        QString unread;
        const DatabaseRow row = borrower->ExportAsDBRecord_Basics(&unread);
        // A picture that cannot be read back from the working copy fails the save: it is never
        // written as none.
        if (!unread.isEmpty())
            return fail(saveFailure(QStringLiteral("Error Location: xBorrowers.ExportRecordBasics()"), unread, true));
        if (!database.insertRow(QStringLiteral("BorrowerAccounts"), row))
            return fail(saveFailure(QStringLiteral("Error Location: xBorrowers.ExportRecordBasics()"),
                                    database.errorMessage(), true));
    }
    for (const LoanPtr& loan : xBorrowRecords()) {
        if (!database.insertRow(QStringLiteral("BorrowRecords"), loan->ExportAsDBRecord_Basics()))
            return fail(saveFailure(QStringLiteral("Error Location: xBorrowRecords.AddRow()"), database.errorMessage(),
                                    true));
    }

    // The sidebar's order first, then the collections it does not show, in list order.
    QList<CollectionPtr> ordered;
    QSet<const TK3Collection*> placed;
    for (const CollectionPtr& collection : sidebarOrder) {
        if (collection && !placed.contains(collection.get())) {
            ordered.append(collection);
            placed.insert(collection.get());
        }
    }
    for (const CollectionPtr& collection : xCollections()) {
        if (!placed.contains(collection.get())) {
            ordered.append(collection);
            placed.insert(collection.get());
        }
    }
    for (qsizetype p = 0; p < ordered.size(); ++p) {
        const CollectionPtr& collection = ordered.at(p);
        DatabaseRow row = collection->ExportAsDBRecord_Basics(p);
        // A long list of members (half a library's IDs: megabytes) goes in as UTF-8 made straight
        // from the list, as the IDs issued do below.
        const bool longMembers = collection->MemberUIDs.size() > 1000 && row.hasColumn(QStringLiteral("MemberUIDs"));
        if (longMembers)
            row.setNull(QStringLiteral("MemberUIDs"));
        if (!database.insertRow(QStringLiteral("Collections"), row))
            return fail(saveFailure(QStringLiteral("Error Location: xCollections.ExportRecordBasics()"),
                                    database.errorMessage(), true));
        if (longMembers) {
            const qint64 rowid = database.lastInsertRowId();
            row.clear();
            const QByteArray joined = joinedUtf8(collection->MemberUIDs);
            PreparedStatement update(database, QStringLiteral("UPDATE Collections SET MemberUIDs = ? WHERE rowid = ?"));
            update.bindUtf8(1, joined);
            update.bindInteger(2, rowid);
            if (!update.isValid() || !update.run())
                return fail(saveFailure(QStringLiteral("Error Location: xCollections.ExportRecordBasics()"),
                                        database.errorMessage(), true));
        }
        if (!collection->ExportAsDBRecord_Fields(db))
            return fail(saveFailure(QStringLiteral("Error Location: xCollections.ExportRecordFields()"), QString(), false));
    }

    // The row carries the time of this save, and the IDs issued in the document stay recorded.
    database.execute(QStringLiteral("delete from Configuration"));
    xConfigDatabase.DateModified = QDateTime::currentDateTime();
    const QStringList usedItems = xConfigDatabase.UsedItemUIDs;
    const QStringList usedBorrowers = xConfigDatabase.UsedBorrowerAccountUIDs;
    const QStringList usedLoans = xConfigDatabase.UsedBorrowRecordUIDs;
    const QStringList usedCollections = xConfigDatabase.UsedCollectionUIDs;
    DatabaseRow row = xConfigDatabase.ExportAsDBRecord();
    xConfigDatabase.UsedItemUIDs = usedItems;
    xConfigDatabase.UsedBorrowerAccountUIDs = usedBorrowers;
    xConfigDatabase.UsedBorrowRecordUIDs = usedLoans;
    xConfigDatabase.UsedCollectionUIDs = usedCollections;
    row.setText(QStringLiteral("UsedBorrowerAccountUIDs"), usedBorrowers.join(QLatin1Char(',')));
    row.setText(QStringLiteral("UsedBorrowRecordUIDs"), usedLoans.join(QLatin1Char(',')));
    row.setText(QStringLiteral("UsedCollectionUIDs"), usedCollections.join(QLatin1Char(',')));
    if (!database.insertRow(QStringLiteral("Configuration"), row))
        return fail(saveFailure(QStringLiteral("Error Location: xConfigRecord.AddRow()"), database.errorMessage(), true));
    // The IDs issued to items (a text of some 3 MB in a library of 100,000) go in as UTF-8 made
    // straight from the list: joined into one QString first, and that bound as a row value, they
    // would cost the save's peak four copies of it.
    if (!usedItems.isEmpty()) {
        const QByteArray joined = joinedUtf8(usedItems);
        PreparedStatement update(database, QStringLiteral("UPDATE Configuration SET UsedItemUIDs = ?"));
        update.bindUtf8(1, joined);
        if (!update.isValid() || !update.run())
            return fail(saveFailure(QStringLiteral("Error Location: xConfigRecord.AddRow()"), database.errorMessage(),
                                    true));
    }

    // The items last: the long texts above (the lists of IDs) are written while the page cache is
    // still nearly empty, so that their copies and a full cache do not add up in the program's
    // peak memory.
    QString itemFailure;
    if (!LibraryItemStorage::SaveItems(db, xInventoryItems(), &itemFailure))
        return fail(itemFailure);

    if (!db.TransactionCommit())
        return fail(saveFailure(QStringLiteral("Error Location: TransactionCommit()"), database.errorMessage(), true));
    return true;
}

bool LibraryDocument::WriteDocumentFile(const FolderItem& target, const QList<CollectionPtr>& sidebarOrder,
                                        bool showErrors, QString* failure, DocumentLock* holder)
{
    TK3DatabaseQOZ db;
    // Written beside the target, the new file is put in place by a rename; where no file can be made
    // there, the save goes through the private working file and fails or succeeds as ever.
    db.CreateWorkingDatabaseBeside(target);
    if (!db.WorkingDatabase || !db.SetupDatabase()) {
        const QString text = saveFailure(QStringLiteral("Error Location: SetupDatabase()"), db.RecordedFailure(), true);
        if (failure)
            *failure = text;
        if (showErrors)
            CoreBasicUI::MsgBoxQOZ(text, false, true, false, nullptr);
        return false;
    }
    auto fail = [&](const QString& message) {
        if (failure)
            *failure = message;
        if (showErrors)
            CoreBasicUI::MsgBoxQOZ(message, false, true, false, nullptr);
        return false;
    };
    // The indexes are kept up as the rows go in: each table's rows come many to a statement, so
    // its key index only grows at its end, which costs less than reading every table again to
    // build it afterwards. Every table and index grows at its end only, so a page cache of 1 MB
    // holds each one's last pages many times over; a larger one only costs the allocation of pages
    // that are written once (and raises the program's peak memory by as much while it saves).
    db.WorkingDatabase->execute(QStringLiteral("PRAGMA cache_size = -1024"));

    // SetupDatabase gives a new document its default row; the write puts in the document's own.
    QString text;
    if (!SaveDocumentDB(db, sidebarOrder, &text))
        return fail(text);
    if (!db.SaveAndCloseDatabase(showErrors, target, QString(), true))
        return false;
    if (holder)
        holder->HoldPlacedFile(target, db.TakePlacedFileLock());
    return true;
}

FolderItem LibraryDocument::SettledTarget(const FolderItem& chosen)
{
    if (chosen.isNull())
        return chosen;
    const QString extension = QStringLiteral(".tk3");
    const QString name = chosen.name();
    if (FolderItemExtension::FileExtension(name).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen.parent().child(FolderItemExtension::FileNameWithNewExtension(name, extension), false);
}

FolderItem LibraryDocument::ChooseSaveTarget(const QString& title, const QString& suggestedName,
                                             const FolderItem& startFolder, const QList<FileType>& fileTypes)
{
    QString suggested = suggestedName;
    FolderItem folder = startFolder;
    for (;;) {
        const FolderItem chosen = FolderItemExtension::GetSaveFileQOZ(title, QString(), suggested, folder, fileTypes);
        if (chosen.isNull())
            return chosen;
        const FolderItem settled = SettledTarget(chosen);
        // The dialog asked about the chosen name; the file under the settled name is asked about
        // again before anything replaces it.
        if (settled.isNull() || settled.path() == chosen.path() || !settled.exists())
            return settled;
        suggested = settled.name();
        folder = settled.parent();
    }
}

bool LibraryDocument::SaveDocument(const FolderItem& target, bool copy, const QList<CollectionPtr>& sidebarOrder,
                                   FolderItem* savedAs, DocumentLock* holder)
{
    if (target.isNull()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Could not save this file.") + lineEnd() + lineEnd() +
                                   QStringLiteral("There was a problem with the computers memory. Perhaps you are out "
                                                  "of RAM, or RAM is running low. Quit some programs and try again."),
                               false, true, false, nullptr);
        return false;
    }
    // The name is settled before anything is written: the rename after the write would silently
    // replace a file of that name.
    const FolderItem settled = SettledTarget(target);
    if (settled.isNull())
        return false;
    // A file the user made read-only is refused before anything is written.
    if (const QString refusal = DatabaseQOZ::ReplaceRefusal(settled); !refusal.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(DatabaseQOZ::SaveFailureText(refusal), false, true, false, nullptr);
        return false;
    }
    // A document another program has open would lose what that program writes next, or replay
    // its log onto the new file.
    if (const QString refusal = DatabaseQOZ::OpenElsewhereRefusal(settled); !refusal.isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(refusal, false, true, false, nullptr);
        return false;
    }
    const QDateTime previous = xConfigDatabase.DateModified;
    if (!WriteDocumentFile(settled, sidebarOrder, true, nullptr, copy ? nullptr : holder)) {
        xConfigDatabase.DateModified = previous;
        return false;
    }
    if (copy) {
        xConfigDatabase.DateModified = previous;
    } else {
        const QDateTime now = QDateTime::currentDateTime();
        xConfigDatabase.DateModified = now;
        QFile file(settled.path());
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(now, QFileDevice::FileModificationTime);
        file.close();
        FileStamp = settled.diskStamp();
        FileLogStamps = DatabaseQOZ::LogStamps(settled);
        FileChangedAt.clear();
        // Taken from the file put in place, while the window goes on.
        FileDigest.Start(settled, QList<FolderItem::DiskStamp>{FileStamp} + FileLogStamps);
    }
    if (savedAs)
        *savedAs = settled;
    return true;
}

// --- IDs -----------------------------------------------------------------------------------------

void LibraryDocument::UsedIDsChanged()
{
    mUsedItems.builtFrom = -1;
    mUsedBorrowers.builtFrom = -1;
    mUsedLoans.builtFrom = -1;
    mUsedCollections.builtFrom = -1;
}

QString LibraryDocument::IssueID(QStringList& list, UsedSet& used, const std::function<bool(const QString&)>& held)
{
    if (used.builtFrom != list.size()) {
        used.keys.clear();
        used.keys.reserve(list.size());
        for (const QString& entry : std::as_const(list))
            used.keys.insert(folded(entry));
    }
    for (;;) {
        const QString uid = QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex()).toUpper();
        const QString key = folded(uid);
        if (used.keys.contains(key) || held(uid))
            continue;
        list.append(uid);
        used.keys.insert(key);
        used.builtFrom = list.size();
        return uid;
    }
}

QString LibraryDocument::GenerateNewUIDItem()
{
    return IssueID(xConfigDatabase.UsedItemUIDs, mUsedItems,
                   [this](const QString& uid) { return ReturnItemArrayPosFromUID(uid) >= 0; });
}

QString LibraryDocument::GenerateNewUIDBorrowerAccount()
{
    return IssueID(xConfigDatabase.UsedBorrowerAccountUIDs, mUsedBorrowers,
                   [this](const QString& uid) { return ReturnBorrowerArrayPosFromUID(uid) >= 0; });
}

QString LibraryDocument::GenerateNewUIDBorrowRecord()
{
    return IssueID(xConfigDatabase.UsedBorrowRecordUIDs, mUsedLoans,
                   [this](const QString& uid) { return ReturnBorrowRecordArrayPosFromUID(uid) >= 0; });
}

QString LibraryDocument::GenerateNewUIDCollection()
{
    return IssueID(xConfigDatabase.UsedCollectionUIDs, mUsedCollections,
                   [this](const QString& uid) { return ReturnCollectionArrayPosFromUID(uid) >= 0; });
}

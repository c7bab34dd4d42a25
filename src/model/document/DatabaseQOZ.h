#pragma once

#include "Database.h"
#include "FolderItem.h"
#include "TableDef.h"

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include <memory>
#include <utility>

class DocumentPictureSource;

// The container of one document database. It never works on the user's file: loading copies the
// file into a private temporary working file and connects to that copy (WorkingDatabase); saving
// compacts the copy and writes it (plain, or in the password form) beside the destination, then
// renames it over the destination, so the old file stays whole until the new one is complete. A
// save that starts from an empty container can write its rows straight into a new file beside the
// destination (CreateWorkingDatabaseBeside), which is then flushed and renamed into place whole.
// A container serves one load or one save and is then dropped; dropping it removes every temporary
// file it made, but the working copy of a load that the pictures read from (WorkingCopySource):
// that one goes with the last picture that needs it.
//
// Saving a document:
//     TK3DatabaseQOZ db;                 // an empty working database
//     db.SetupDatabase();
//     db.TransactionBegin();
//     ... db.WorkingDatabase->insertRow(...) for every row; check each result ...
//     db.TransactionCommit();            // false when the database refused the commit
//     if (!db.SaveAndCloseDatabase(true, file, QString(), true)) ...  // message already shown
//
// Any refused commit or statement run through this class (TransactionCommit, SQLExecuteMultiple)
// makes the later SaveAndCloseDatabase fail with its message, leaving the old file as it
// was. Statements the caller runs itself on WorkingDatabase are the caller's to check: pass a
// failure on with RecordFailure so that the save refuses to write a partial document.
class DatabaseQOZ
{
public:
    // The digest (DocumentDigest) of a document as an open read it or a save wrote it: held as an
    // open took it while it copied the bytes (Keep), or taken on a thread of its own (Start) so
    // that nothing waits for it, since hashing a large library takes longer than copying it in the
    // kernel. A digest started is kept only when the stamps of the file and its logs, taken at its
    // end, are those it was started with; otherwise the holder ends empty, and the file counts as
    // changed wherever its stamps differ. Waited for when asked; stopped unfinished, and forgotten, when a
    // new digest begins, when it is cleared and when the holder goes, so that none of them waits
    // for the hash of a large library.
    class DigestHolder
    {
    public:
        DigestHolder();
        ~DigestHolder();
        DigestHolder(const DigestHolder&) = delete;
        DigestHolder& operator=(const DigestHolder&) = delete;

        // Stops the digest under way, then starts the digest of file (links followed), to be
        // kept when the file's stamps and its logs' (LogStamps) are then still stamps.
        void Start(const FolderItem& file, const QList<FolderItem::DiskStamp>& stamps);
        // The digest, once taken; empty when none was kept or none started.
        QByteArray Result();
        // Stops the digest under way and forgets it.
        void Clear();
        // Stops the digest under way and holds digest, taken already (empty: none), in its place.
        void Keep(const QByteArray& digest);
        // Takes the digest of other, done or under way; other is then empty.
        void TakeFrom(DigestHolder& other);

    private:
        struct Work;
        std::unique_ptr<Work> m_work;
    };

    // Results of LoadFile.
    enum LoadResult : qint64 {
        LoadOK = 0,
        LoadNotAccessible = 1,
        LoadBadPassword = 2,
        LoadNoConnection = 3,
        LoadCannotCopy = 4,
        LoadNoTempFile = 5,
        LoadCorrupt = 6,
    };

    // Leaves the container with a new, empty, connected working database (WorkingDatabase is null
    // only when no temporary file could be made; the failure is logged).
    DatabaseQOZ();
    virtual ~DatabaseQOZ();
    DatabaseQOZ(const DatabaseQOZ&) = delete;
    DatabaseQOZ& operator=(const DatabaseQOZ&) = delete;

    // Nested transactions: only the outermost pair issues "BEGIN TRANSACTION" / "COMMIT TRANSACTION".
    virtual void TransactionBegin();
    // Closes one level. False when the database refused the commit (the failure is logged and kept
    // for SaveAndCloseDatabase, which will then refuse to save).
    virtual bool TransactionCommit();
    // The table's stored definition; when the database lacks it, a new empty definition of that name
    // with create, otherwise null.
    virtual std::shared_ptr<TableDef> Table(const QString& name, bool create);
    // Makes a working copy of the file and connects to it; a LoadResult. An empty password reads the
    // plain form (the file must be an SQLite database whose schema reads), any other the password
    // form. Of a "-wal" or "-journal" beside the plain form, what SQLite reads is copied with it,
    // so that the copy holds what SQLite reads of the file; the files are copied again where one
    // changed meanwhile, and
    // after three such copies the result is LoadCannotCopy. Never shows anything;
    // GetErrorStringBoxForCode gives the message.
    virtual qint64 LoadFile(const FolderItem& file, const QString& password);
    // The working copy LoadFile made, kept as the source of the pictures read from it: from the first
    // call on, the copy is no longer the container's to remove, move or compact, and goes when the
    // container and every picture that holds the source are gone. Null when the working database
    // is not a loaded copy. Nothing may write to the copy's item fields afterwards.
    std::shared_ptr<DocumentPictureSource> WorkingCopySource();
    // For a save to destination: replaces the (still empty) working database by a new one created
    // beside destination, in its folder under a hidden name, so that SaveAndCloseDatabase puts it in
    // place by one rename instead of writing the whole file again. The new database keeps no
    // rollback journal on disk and is locked to this connection. False when no file can be made
    // there: the working database is then the one it was.
    bool CreateWorkingDatabaseBeside(const FolderItem& destination);
    // Compacts the working database, closes it and puts it (plain or in the password form) at the
    // destination (SourceDatabaseFile when the destination is null). The new file is written beside
    // the destination and renamed over it; SQLite's side files of the file it replaced ("-wal",
    // "-shm", "-journal") are removed then. With moveIntoPlace false the working file is removed
    // afterwards as well. On any failure the message "Failed to save this database." and a detail is
    // shown with MsgBoxQOZ (showErrors) or logged, the destination is left as it was, and the result
    // is false. The container is spent afterwards.
    virtual bool SaveAndCloseDatabase(bool showErrors, const FolderItem& destination, const QString& password,
                                      bool moveIntoPlace);
    // After a SaveAndCloseDatabase that put a new file at the destination: a descriptor of that
    // file holding its flock from before the rename, handed to the caller to close (-1 when none).
    int TakePlacedFileLock() { return std::exchange(mPlacedLock, -1); }
    // The message (headline, empty line, advice) that refuses a save onto target while another
    // program has it open, or empty. SQLite's own locks tell it, read without opening the file as
    // a database: every connection in shared WAL mode keeps a read lock on the "-shm" file, and a
    // writer, or a connection in WAL mode with exclusive locking, a write lock on the database
    // file's lock bytes. A reader's read locks do not count. Links are followed.
    static QString OpenElsewhereRefusal(const FolderItem& target);
    // What tells whether the document was written since it was read, beyond its own stamp: the
    // stamps of SQLite's logs beside it ("-wal", then "-journal"; invalid where none stands). A
    // program in WAL mode commits into the "-wal" alone. Links are followed.
    static QList<FolderItem::DiskStamp> LogStamps(const FolderItem& file);
    // A digest of the document's bytes, followed by those of the part of each log beside it that
    // SQLite reads with it, named; empty when the file cannot be read. Links are followed.
    static QByteArray DocumentDigest(const FolderItem& file);
    // Why a save may not replace the file at target, or empty when it may: a file the user may
    // not write (made read-only) is not replaced, though its folder would allow the rename. Links
    // are followed. A file that does not exist yet may be made.
    static QString ReplaceRefusal(const FolderItem& target);
    // The save-failure message: "Failed to save this database.", an empty line and the detail.
    static QString SaveFailureText(const QString& detail);
    // Runs the statements in order, each on its own, until the first one the database refuses; that
    // one is logged with the database's message and kept for SaveAndCloseDatabase. False then.
    virtual bool SQLExecuteMultiple(const QStringList& statements);

    // Marks the container's writes as failed: a later SaveAndCloseDatabase refuses to save, giving
    // this detail. For callers that run their own statements on WorkingDatabase.
    void RecordFailure(const QString& detail);
    // The first failure recorded (empty when none).
    QString RecordedFailure() const { return mFailure; }

    // The text of a message box for a LoadFile result (headline, empty line, advice); empty for 0.
    static QString GetErrorStringBoxForCode(qint64 code, const FolderItem& file);
    // The text with every single quote doubled, to stand inside an SQL literal. Prefer bound values.
    static QString Sanitize(Database* database, const QString& text);

    // The password form: Blowfish ECB over the data padded with 1 to 8 zero bytes; the key is the
    // password's UTF-8 bytes. Decrypt removes the padding again (at most 8 trailing zero bytes, so a
    // database, whose length is a multiple of 8, comes back byte for byte).
    static QByteArray BlowfishMBS_Encrypt(const QString& password, const QByteArray& data);
    static QByteArray BlowfishMBS_Decrypt(const QString& password, const QByteArray& data);

    // The working file: a "QOZTemp-" item in the program's private temporary folder, or a hidden
    // file beside the destination (CreateWorkingDatabaseBeside).
    FolderItem WorkingDatabaseFile;
    // The connection to the working file; the statements of the load and the save run on it.
    std::unique_ptr<Database> WorkingDatabase;
    // The file the last successful LoadFile copied; the default destination of a save.
    FolderItem SourceDatabaseFile;
    // DocumentDigest of what the last LoadFile of the plain form read, taken of the bytes its copy
    // was made from and kept when nothing changed meanwhile.
    DigestHolder Digest;
    qint64 TransactionLevel = 0;

protected:
    // A container with no working database and no temporary file: Table(name, true) then gives
    // a new, empty definition, so a model class's ExportAsDBSpec yields the table as it writes it.
    struct WithoutWorkingDatabase {};
    explicit DatabaseQOZ(WithoutWorkingDatabase);

private:
    void Constructor();
    bool failSave(bool showErrors, const QString& detail);
    void removeTempFile(const FolderItem& item);
    // Removes SQLite's side files of the file at target, which was just replaced.
    static void removeLogsBeside(const FolderItem& target);
    // Lets go of the working file: removes it, unless the pictures keep it. WorkingDatabase must be
    // closed first. False when it could not be removed.
    bool releaseWorkingFile();

    QString mFailure;
    bool mLoadedCopy = false; // WorkingDatabaseFile is the copy LoadFile made
    std::shared_ptr<DocumentPictureSource> mWorkingCopySource;
    QList<FolderItem> mTempFiles; // temporary files besides the working file, removed on drop
    // Has the system write the working file out while it is being written (see .cpp).
    class Writeback;
    std::unique_ptr<Writeback> mWriteback;
    // The lock held on a working file made beside the destination while it is written (-1: none).
    int mSideLock = -1;
    void releaseSideLock();
    // The lock of the file a save put in place, until the caller takes it (-1: none).
    int mPlacedLock = -1;
};

#pragma once

#include "DatabaseQOZ.h"
#include "FileType.h"
#include "FolderItem.h"
#include "LibraryContents.h"
#include "TK3DBConfiguration.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class DocumentLock;
class DocumentPictureSource;
class TK3DatabaseQOZ;


// One open library document: what LibraryContents holds, plus the configuration record, the
// issuing of record IDs, and the reading and writing of the document's thirteen tables. The main
// window owns one; it shows the messages this class hands back and closes itself when opening
// fails. Main thread only.
//
// Opening: LoadFile(file) (a null file gives a new, empty document). Saving: WriteDocumentFile,
// which writes every record into a fresh database and has it put in place of the file by a rename,
// so a failed save leaves the old file whole.
class LibraryDocument : public LibraryContents
{
public:
    LibraryDocument();
    ~LibraryDocument() override;

    // --- Opening --------------------------------------------------------------------------------
    // Reads the document in file (a null file: a new, empty document). False when it cannot be
    // opened; message then receives the text to show (a headline, an empty line, advice) and the
    // contents are empty. Never throws.
    bool LoadFile(const FolderItem& file, QString* message = nullptr);
    // Whether LoadFile hands the memory it freed back to the system before it returns (see
    // FreedMemory). A window that shows the document first and hands it back then clears it: the
    // memory kept meanwhile serves the window's first fill without new pages.
    bool HandBackFreedMemoryAfterLoad = true;
    // Reads every table of an open working database, repairs what is inconsistent, and fills the
    // contents. Adds the tables the document lacks to the working copy first. Two items of one ID
    // (or two without one) cannot be repaired: that throws, and LoadFile refuses the document with
    // its own message. So does a library that gives no item while a table of the items' parts
    // holds a row (its item table taken away or emptied): a save would drop those rows.
    virtual void LoadFile_FromDatabase(TK3DatabaseQOZ& db);
    // After the last table: every item, borrower or loan whose ID is empty, or that a later record
    // of its kind also has, receives a new ID; the last record read with an ID keeps it, with its
    // child rows and every link to it. The flags say which kinds the reading found faulty.
    void LoadFile_FinalizeCorruption(bool hasBadItemIDs, bool hasBadBorrowerIDs, bool hasBadLoanIDs);

    // The working copy of the opened file that the items' pictures are read from; null when no
    // picture of the document needs it any more (or none was read from a file).
    std::shared_ptr<DocumentPictureSource> PictureSource() const { return mPictureSource.lock(); }

    // "The database "<name>" is not a valid ... database." with its advice.
    static QString NotValidMessage(const FolderItem& file);
    // True when db holds at least one of the library's tables (letter case ignored) with its
    // "UniqueID" column and one more column of that table as TK3DatabaseQOZ writes it ("RawID"
    // aside).
    static bool HoldsLibraryTables(TK3DatabaseQOZ& db);
    // After LoadFile_FromDatabase: true when the contents hold no item, borrower or loan and db
    // holds a table of a name that is none of the library's (SQLite's own tables aside).
    bool HoldsAnotherProgramsTables(TK3DatabaseQOZ& db) const;
    // Documents of the older version-2 format, which can no longer be read.
    static bool IsOlderFormat(const FolderItem& file);

    // --- Saving ---------------------------------------------------------------------------------
    // Writes the whole document into db (a fresh database whose schema is set up) in one
    // transaction: items, borrowers, loans, the collections (those of sidebarOrder first, in that
    // order, then every other in list order) and the configuration row, whose DateModified is set
    // to now before it is written. False at the first refused row: failure then receives the
    // message to show, the transaction stays open and db must be dropped.
    bool SaveDocumentDB(TK3DatabaseQOZ& db, const QList<CollectionPtr>& sidebarOrder = {}, QString* failure = nullptr);
    // A fresh database, SaveDocumentDB, then the file replaced by renaming the complete new file
    // over it. False when nothing was replaced; the old file is then as it was. The database
    // layer shows its own message for a failed replacement (showErrors); failure receives the
    // write's message. With holder, the lock of the file put in place, taken before the rename,
    // goes to holder (DocumentLock::HoldPlacedFile).
    bool WriteDocumentFile(const FolderItem& target, const QList<CollectionPtr>& sidebarOrder = {},
                           bool showErrors = true, QString* failure = nullptr, DocumentLock* holder = nullptr);

    // Saves the whole document to target under its ".tk3" name (a name in another extension has it
    // replaced; the extension compares without letter case). False when nothing was written: the
    // user has then seen a message, and the file on disk is as it was. With copy false the
    // modification time becomes now. savedAs receives the file written; the window takes it as its
    // document file, title and recent entry (unless copy), and holder (unless copy) the lock of the
    // new file, as WriteDocumentFile gives it.
    bool SaveDocument(const FolderItem& target, bool copy, const QList<CollectionPtr>& sidebarOrder = {},
                      FolderItem* savedAs = nullptr, DocumentLock* holder = nullptr);
    // The file under the name a save gives it: ".tk3" in place of another extension.
    static FolderItem SettledTarget(const FolderItem& chosen);
    // The save dialog for a document ("Save Database" and the like): the chosen file under its
    // settled name. When the settled name differs from the chosen one and that file exists, the
    // dialog is shown again on the settled name, so the question whether to replace a file is
    // always asked about the file that will be replaced. Null when cancelled.
    static FolderItem ChooseSaveTarget(const QString& title, const QString& suggestedName,
                                       const FolderItem& startFolder = FolderItem(),
                                       const QList<FileType>& fileTypes = {});

    // --- IDs ------------------------------------------------------------------------------------
    // A new ID (32 upper-case hexadecimal digits) never issued before in this document and held by
    // no record of its kind; recorded at once in the kind's used-ID list of the configuration.
    QString GenerateNewUIDItem();
    QString GenerateNewUIDBorrowerAccount();
    QString GenerateNewUIDBorrowRecord();
    QString GenerateNewUIDCollection() override;
    // The used-ID lists of xConfigDatabase were replaced or edited other than by the generators.
    void UsedIDsChanged();

    // The document's configuration record: dates and the used-ID lists.
    TK3DBConfiguration xConfigDatabase;
    // The document file as this document last read or wrote it (invalid for a new document):
    // a later save compares it with the file on disk to see whether someone else wrote it since.
    FolderItem::DiskStamp FileStamp;
    // The stamps of SQLite's logs beside the file then (DatabaseQOZ::LogStamps).
    QList<FolderItem::DiskStamp> FileLogStamps;
    // DatabaseQOZ::DocumentDigest of the bytes this document last read or wrote, taken beside the
    // open or after the save (empty for a new document, or where the file changed meanwhile):
    // where the stamps differ and the digest does not, the file was only touched.
    DatabaseQOZ::DigestHolder FileDigest;
    // The stamps (the file's, then its logs') at which the file on disk was last judged changed by
    // another program since FileStamp; empty when no such judgement stands. While the file keeps
    // them, it counts as changed without being read again.
    QList<FolderItem::DiskStamp> FileChangedAt;

private:
    // The folded entries of one used-ID list, for the test of a drawn ID.
    struct UsedSet {
        QSet<QString> keys;
        qsizetype builtFrom = -1; // the list size the set was built from
    };
    QString IssueID(QStringList& list, UsedSet& used, const std::function<bool(const QString&)>& held);
    void Clear();

    UsedSet mUsedItems;
    UsedSet mUsedBorrowers;
    UsedSet mUsedLoans;
    UsedSet mUsedCollections;
    // Not owned: the pictures own it, and the copy goes with the last of them.
    std::weak_ptr<DocumentPictureSource> mPictureSource;
};

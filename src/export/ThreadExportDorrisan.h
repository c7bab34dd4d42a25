#pragma once

#include "LibraryContents.h"
#include "ThreadQOZ.h"

#include "FolderItem.h"

#include <QHash>
#include <QLoggingCategory>

#include <functional>
#include <memory>

class DQXDatabaseQOZ;

// The time each step of a run takes, at debug level (off unless asked for).
Q_DECLARE_LOGGING_CATEGORY(lcDorrisanSteps)

// Writes the export file of Dorrisan: a new database of its ten tables, one "Records" row and
// its "Fields" rows per item, the collections with their conditions and columns, and the
// "Configuration" row, all in one transaction, saved in the password form. The file is replaced
// only by a complete new one: a stop or a failure leaves an existing file as it was.
//
// The thread works on a snapshot made at the start (copies of the items, of the loans and
// borrowers the computed fields read, and of the collections), never on the library's live
// records.
class ThreadExportDorrisan : public ThreadQOZ
{
    Q_OBJECT

public:
    // Dorrisan opens the file with this same value: it is the file format, not a secret.
    static const QString kExportPassword;

    explicit ThreadExportDorrisan(QObject* parent = nullptr);
    ~ThreadExportDorrisan() override;

    // Inputs, set before start().
    FolderItem DestinationFile;
    // The items, in export order (copies held by Snapshot).
    QList<LibraryContents::ItemPtr> xItemRefs;
    // Copies of the library's collections, in the library's order.
    QList<LibraryContents::CollectionPtr> xCollectionRefs;
    // What the computed fields read (loans, borrowers), and the items.
    std::unique_ptr<LibraryContents> Snapshot;
    // "ExportDQXOptionsCollections": the collection rows are written.
    bool IncludeCollections = true;
    // "ExportDQXOptionsItemImages": the picture rows are written.
    bool IncludeItemImages = true;

    // Copies items, the library's loans, borrowers and collections into the inputs.
    void TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items);

    // Writes every row into db inside one transaction; false after a stop or a refused row.
    bool SaveDocumentDB(DQXDatabaseQOZ& db);

    // Tests reach the new database here, after its tables are made and before the rows.
    using DatabaseHook = std::function<void(DQXDatabaseQOZ& db)>;
    static DatabaseHook& AfterSetupForTesting();
    // From how many items on the rows are made ahead on other threads while this one writes; tests
    // lower it to run a small library through those threads.
    static qint64& PipelineFromItemsForTesting();

protected:
    void Run() override;

private:
    void CleanupEarly();
    bool SaveItems(DQXDatabaseQOZ& db, QHash<QString, qint64>& itemIDs);
    bool SaveCollections(DQXDatabaseQOZ& db, const QHash<QString, qint64>& itemIDs, qint64& written);
    void Refused(const QString& location, const QString& databaseMessage);
};

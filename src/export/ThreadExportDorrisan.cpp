#include "ThreadExportDorrisan.h"

#include "DQXDatabaseQOZ.h"

#include "CalcGlobalsMBS.h"
#include "ExportSnapshot.h"
#include "ItemFieldCatalogue.h"
#include "PreparedStatement.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionColumn.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include <cmath>

const QString ThreadExportDorrisan::kExportPassword = QStringLiteral("qoz_general_entrykey");

namespace {

QString dqxDateTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The picture's bytes as the file keeps them: PNG.
QByteArray dqxPictureBytes(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// Collections the export never writes: the trash, the whole library and the loan and summary views.
bool dqxSkippedCollection(const QString& uid)
{
    static const QStringList skipped = {QStringLiteral("TRASH"),    QStringLiteral("MASTERLIBRARY"),
                                        QStringLiteral("BORROWED"), QStringLiteral("BORROWERS"),
                                        QStringLiteral("OVERDUE"),  QStringLiteral("SUMMARY")};
    return skipped.contains(uid);
}

} // namespace

ThreadExportDorrisan::ThreadExportDorrisan(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadExportDorrisan::~ThreadExportDorrisan()
{
    StopAndWait();
}

ThreadExportDorrisan::DatabaseHook& ThreadExportDorrisan::AfterSetupForTesting()
{
    static DatabaseHook hook;
    return hook;
}

void ThreadExportDorrisan::TakeSnapshot(const LibraryContents& library, const QList<LibraryContents::ItemPtr>& items)
{
    Snapshot = ExportSnapshot::Take(library, items);
    xItemRefs = Snapshot->xInventoryItems();
    xCollectionRefs.clear();
    for (const LibraryContents::CollectionPtr& collection : library.xCollections())
        xCollectionRefs.append(std::make_shared<TK3Collection>(*collection));
}

void ThreadExportDorrisan::Run()
{
    LastMajorStatus = QStringLiteral("Exporting...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    // Dropping the container removes its working file, whatever way the run ends.
    DQXDatabaseQOZ db;
    db.SetupDatabase();
    if (const DatabaseHook& hook = AfterSetupForTesting())
        hook(db);
    if (!SaveDocumentDB(db)) {
        if (!AskedToStop)
            HadErrors = true;
        return;
    }
    if (!db.SaveAndCloseDatabase(false, DestinationFile, kExportPassword, false)) {
        HadErrors = true;
        ErrorMessage = QStringLiteral("Failed to save database to file. See the console for debugging information.");
        return;
    }
    LastMajorStatus = QStringLiteral("Completed");
    ProgressMaximum = 100;
    ProgressValue = 100;
    RequestGUIUpdate(true);
}

void ThreadExportDorrisan::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}

void ThreadExportDorrisan::Refused(const QString& location, const QString& databaseMessage)
{
    const QString eol = UniversalExtension::EndOfLineQOZ();
    ErrorMessage = QStringLiteral("Failed to save database as the database returned an error.") + eol + eol + location
        + eol + QStringLiteral("Error Message: ") + databaseMessage;
    HadErrors = true;
}

bool ThreadExportDorrisan::SaveDocumentDB(DQXDatabaseQOZ& db)
{
    QHash<QString, qint64> itemIDs;
    db.TransactionBegin();
    if (!SaveItems(db, itemIDs))
        return false;
    qint64 writtenCollections = 0;
    if (IncludeCollections && !SaveCollections(db, itemIDs, writtenCollections))
        return false;
    Database& sql = *db.WorkingDatabase;
    PreparedStatement config(sql, QStringLiteral("INSERT INTO Configuration (UniqueID, CompatibilityVersion, "
                                                 "LastModified, DefaultPresetUID, MasterCollectionCount, "
                                                 "MasterPresetCount, MasterRecordCount) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    config.bindInteger(1, 0);
    config.bindInteger(2, 0);
    config.bindText(3, dqxDateTime(QDateTime::currentDateTime()));
    config.bindInteger(4, -1);
    config.bindInteger(5, writtenCollections);
    config.bindInteger(6, 0);
    config.bindInteger(7, xItemRefs.size());
    if (!config.run()) {
        Refused(QStringLiteral("Error Location: xConfigRecord.AddRow()"), sql.errorMessage());
        return false;
    }
    // A refused commit is kept by the container, whose save then refuses to write the file.
    db.TransactionCommit();
    return true;
}

bool ThreadExportDorrisan::SaveItems(DQXDatabaseQOZ& db, QHash<QString, qint64>& itemIDs)
{
    Database& sql = *db.WorkingDatabase;
    PreparedStatement record(sql, QStringLiteral("INSERT INTO Records (UniqueID, AddressBookUID, Agile1PasswordUUID, "
                                                 "KeychainUID, RecordName, NamePreset, DateCreated, DateModified, "
                                                 "IsPrivate, IsLocked, UseLabelColor, UseIcon, LabelColor) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    PreparedStatement field(sql, QStringLiteral("INSERT INTO Fields (UniqueID, ParentRecordUID, Name, FieldOrder, "
                                                "DisplayValue, BinaryValue, Type) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const qint64 black = qint64(CalcGlobalsMBS::Color2IntegerMBS(QColor(0, 0, 0)));
    const QString imageKey = QStringLiteral("ProductImage");
    // The keys of each kind, sorted, made once.
    QHash<qint64, QStringList> keysOfKind;
    QHash<QString, QString> labels;
    const auto labelOf = [&labels](const QString& key) {
        auto found = labels.constFind(key);
        if (found == labels.constEnd())
            found = labels.insert(key, ItemFieldCatalogue::DataProvider2English(key));
        return found.value();
    };
    qint64 fieldCounter = 0;
    const qint64 n = xItemRefs.size();
    for (qint64 i = 0; i < n; ++i) {
        if (AskedToStop) {
            CleanupEarly();
            return false;
        }
        ProgressValue = n > 1 ? qint64(std::floor(double(i) / double(n - 1) * 100.0)) : 0;
        ProgressMaximum = 100;
        RequestGUIUpdate(false);

        const TK3Record& item = *xItemRefs.at(i);
        itemIDs.insert(item.UniqueID, i);
        auto keys = keysOfKind.constFind(item.RecordType);
        if (keys == keysOfKind.constEnd()) {
            QStringList list = ItemFieldCatalogue::GetAllDataProviders(false, item.RecordType, false, true, false);
            list.sort();
            keys = keysOfKind.insert(item.RecordType, list);
        }
        QImage picture;
        if (IncludeItemImages)
            picture = item.GetItemImageForDisplay(false, 128, 128, 0, false);
        const qint64 offset = picture.isNull() ? 0 : 1;
        if (!picture.isNull()) {
            field.bindInteger(1, ++fieldCounter);
            field.bindInteger(2, i);
            field.bindText(3, QStringLiteral("Image"));
            field.bindInteger(4, 0);
            field.bindBlob(5, QByteArrayView());
            const QByteArray bytes = dqxPictureBytes(picture);
            field.bindBlob(6, bytes);
            field.bindInteger(7, 7);
            if (!field.run()) {
                Refused(QStringLiteral("Error Location: xSaveField.AddRow()"), sql.errorMessage());
                return false;
            }
        }
        const QStringList& list = keys.value();
        for (qsizetype j = 0; j < list.size(); ++j) {
            const QString& key = list.at(j);
            const QString text = item.GetDataProviderValueAsDisplay(false, Snapshot.get(), key);
            if (text.isEmpty())
                continue;
            const qint64 type = text.size() > 128 || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
                ? 4
                : 0;
            const QByteArray utf8 = text.toUtf8();
            field.bindInteger(1, ++fieldCounter);
            field.bindInteger(2, i);
            field.bindText(3, labelOf(key));
            field.bindInteger(4, j + offset);
            field.bindBlob(5, utf8);
            field.bindBlob(6, utf8);
            field.bindInteger(7, type);
            if (!field.run()) {
                Refused(QStringLiteral("Error Location: xSaveField.AddRow()"), sql.errorMessage());
                return false;
            }
        }
        const QString name = item.GetItemName();
        record.bindInteger(1, i);
        record.bindText(2, QString());
        record.bindText(3, QString());
        record.bindText(4, QString());
        record.bindText(5, name);
        record.bindText(6, name);
        if (item.DateAdded.isValid())
            record.bindText(7, dqxDateTime(item.DateAdded));
        record.bindText(8, dqxDateTime(QDateTime::currentDateTime()));
        record.bindInteger(9, 0);
        record.bindInteger(10, 0);
        record.bindInteger(11, 0);
        record.bindInteger(12, 1);
        record.bindInteger(13, black);
        if (!record.run()) {
            Refused(QStringLiteral("Error Location: xSaveRecord.AddRow()"), sql.errorMessage());
            return false;
        }
    }
    return true;
}

bool ThreadExportDorrisan::SaveCollections(DQXDatabaseQOZ& db, const QHash<QString, qint64>& itemIDs, qint64& written)
{
    Database& sql = *db.WorkingDatabase;
    PreparedStatement condition(sql, QStringLiteral("INSERT INTO CollectionConditions (UniqueID, ParentRecordUID, "
                                                    "FieldOrder, DataProvider, MatchValue, Method) "
                                                    "VALUES (?, ?, ?, ?, ?, ?)"));
    PreparedStatement column(sql, QStringLiteral("INSERT INTO CollectionColumns (UniqueID, ParentRecordUID, FieldOrder, "
                                                 "ColumnDataProvider, ColumnWidth) VALUES (?, ?, ?, ?, ?)"));
    PreparedStatement collection(sql, QStringLiteral("INSERT INTO Collections (FieldOrder, UniqueID, FontSize, "
                                                     "MemberUIDs, Name, SmartCollection, SmartMatchAllConditions, "
                                                     "SortedColumn, SortedColumnDirection) "
                                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    qint64 conditions = 0;
    qint64 columns = 0;
    for (qsizetype i = 0; i < xCollectionRefs.size(); ++i) {
        const TK3Collection& c = *xCollectionRefs.at(i);
        if (dqxSkippedCollection(c.UniqueID) || c.Hidden)
            continue;
        ++written;
        QList<qint64> members;
        members.reserve(c.MemberUIDs.size());
        for (const QString& uid : c.MemberUIDs) {
            const auto found = itemIDs.constFind(uid);
            if (found != itemIDs.constEnd())
                members.append(found.value());
        }
        for (qsizetype j = 0; j < c.Conditions.size(); ++j) {
            const TK3CollectionCondition& rule = c.Conditions.at(j);
            condition.bindInteger(1, ++conditions);
            condition.bindInteger(2, i);
            condition.bindInteger(3, j);
            condition.bindText(4, ItemFieldCatalogue::DataProvider2English(rule.DataProvider));
            condition.bindText(5, rule.MatchValue);
            condition.bindInteger(6, rule.Method);
            if (!condition.run()) {
                Refused(QStringLiteral("Error Location: xSaveCondition.AddRow()"), sql.errorMessage());
                return false;
            }
        }
        for (qsizetype j = 0; j < c.Columns.size(); ++j) {
            const TK3CollectionColumn& listColumn = c.Columns.at(j);
            column.bindInteger(1, ++columns);
            column.bindInteger(2, i);
            column.bindInteger(3, j);
            column.bindText(4, ItemFieldCatalogue::DataProvider2English(listColumn.DataProvider));
            column.bindInteger(5, listColumn.Width);
            if (!column.run()) {
                Refused(QStringLiteral("Error Location: xSaveColumn.AddRow()"), sql.errorMessage());
                return false;
            }
        }
        collection.bindInteger(1, i);
        collection.bindInteger(2, i);
        collection.bindInteger(3, c.FontSize);
        collection.bindText(4, UniversalExtension::JoinIntegerArrayQOZ(members, QStringLiteral(",")));
        collection.bindText(5, c.Name);
        collection.bindInteger(6, c.SmartCollection ? 1 : 0);
        collection.bindInteger(7, c.SmartMatchAllConditions ? 1 : 0);
        collection.bindInteger(8, 0);
        collection.bindInteger(9, c.SortedColumnDirection > 0 ? 1 : (c.SortedColumnDirection < 0 ? -1 : 0));
        if (!collection.run()) {
            Refused(QStringLiteral("Error Location: xSaveCollection.InsertRecord()"), sql.errorMessage());
            return false;
        }
    }
    return true;
}

#include "ThreadExportDorrisan.h"

#include "DQXDatabaseQOZ.h"

#include "AlternateSignalStack.h"
#include "CalcGlobalsMBS.h"
#include "ExportSnapshot.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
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
#include <QElapsedTimer>
#include <QImage>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

Q_LOGGING_CATEGORY(lcDorrisanSteps, "stackhaven.export.dorrisan", QtInfoMsg)

const QString ThreadExportDorrisan::kExportPassword = QStringLiteral("qoz_general_entrykey");

namespace {

// Whether the text is longer than 128 characters, a character outside the basic plane (two UTF-16
// units) counting as one.
bool moreThan128Characters(QStringView text)
{
    return UniversalExtension::EndOfCharacters(text, 128) < text.size();
}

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

// What the items of one kind write: their keys in sorted order, each with its label in UTF-8 and
// the reader of its display text.
struct DqxKindFields {
    QList<QByteArray> labels;
    std::vector<std::function<QString(const TK3Record&)>> readers;
};

// The "Fields" and "Records" texts of a run of items, in UTF-8, made off the writer's thread.
struct DqxItemRows {
    struct Field {
        qsizetype key;   // place in the kind's keys
        qint64 type;     // 0, or 4 for a long or multi-line text
        qsizetype begin; // in bytes
        qsizetype size;
    };
    struct Item {
        qsizetype fieldsEnd; // the item's fields end here in fields
        qsizetype nameBegin;
        qsizetype nameSize;
        qsizetype addedBegin;
        qsizetype addedSize; // 0: no date added
    };
    std::vector<Item> items;
    std::vector<Field> fields;
    QByteArray bytes;
    bool failed = false;
    QString failure;

    void clear()
    {
        items.clear();
        fields.clear();
        bytes.resize(0);
        failed = false;
        failure.clear();
    }
    // Appends text as UTF-8 (as QString::toUtf8 gives it) and gives where it begins.
    qsizetype append(QStringView text, qsizetype* size)
    {
        const qsizetype begin = bytes.size();
        bytes.resize(begin + text.size() * 3);
        char* end = PreparedStatement::writeUtf8(text, bytes.data() + begin);
        bytes.resize(end - bytes.constData());
        *size = bytes.size() - begin;
        return begin;
    }
    QByteArrayView text(qsizetype begin, qsizetype size) const { return QByteArrayView(bytes.constData() + begin, size); }
};

// Makes the rows of items; one maker serves every thread (it only reads once it is made).
class DqxRowMaker
{
public:
    DqxRowMaker(const QList<LibraryContents::ItemPtr>& items, const LibraryContents* library)
        : m_items(items)
    {
        // The library's lookups that the item fields use (an item's loans, a loan's borrower) are
        // built on first use: built here, before several threads read them at once.
        if (library) {
            (void)library->LoansOfItem(QString());
            (void)library->ReturnBorrowerArrayPosFromUID(QString());
        }
        for (const LibraryContents::ItemPtr& item : items) {
            if (m_kinds.contains(item->RecordType))
                continue;
            QStringList keys = ItemFieldCatalogue::GetAllDataProviders(false, item->RecordType, false, true, false);
            keys.sort();
            DqxKindFields kind;
            kind.labels.reserve(keys.size());
            kind.readers.reserve(size_t(keys.size()));
            for (const QString& key : std::as_const(keys)) {
                kind.labels.append(ItemFieldCatalogue::DataProvider2English(key).toUtf8());
                kind.readers.push_back(ItemFieldValues::DisplayReaderFor(false, library, key));
            }
            m_kinds.insert(item->RecordType, std::move(kind));
        }
    }

    const DqxKindFields& kindOf(const TK3Record& item) const { return *m_kinds.constFind(item.RecordType); }

    // The rows of items [first, first + count).
    void make(qint64 first, qint64 count, DqxItemRows& rows) const
    {
        rows.clear();
        try {
            for (qint64 i = first; i < first + count; ++i) {
                const TK3Record& item = *m_items.at(i);
                const DqxKindFields& kind = kindOf(item);
                for (size_t j = 0; j < kind.readers.size(); ++j) {
                    const QString text = kind.readers[j](item);
                    if (text.isEmpty())
                        continue;
                    const qint64 type =
                        moreThan128Characters(text) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
                        ? 4
                        : 0;
                    DqxItemRows::Field field{qsizetype(j), type, 0, 0};
                    field.begin = rows.append(text, &field.size);
                    rows.fields.push_back(field);
                }
                DqxItemRows::Item made{qsizetype(rows.fields.size()), 0, 0, 0, 0};
                made.nameBegin = rows.append(item.GetItemName(), &made.nameSize);
                if (item.DateAdded.isValid())
                    made.addedBegin = rows.append(dqxDateTime(item.DateAdded), &made.addedSize);
                rows.items.push_back(made);
            }
        } catch (const std::exception& e) {
            rows.failed = true;
            rows.failure = QString::fromUtf8(e.what());
        } catch (...) {
            rows.failed = true;
            rows.failure = QStringLiteral("The rows of an item could not be made.");
        }
    }

private:
    const QList<LibraryContents::ItemPtr>& m_items;
    QHash<qint64, DqxKindFields> m_kinds;
};

// Hands the writer the rows of the items batch after batch, in order. From fromItems items on, the
// batches are made ahead by other threads (a few at a time, so memory stays bounded); below, or on
// a single core, by the writer itself. Dropping the pipeline stops and joins its threads.
class DqxRowPipeline
{
public:
    static constexpr qint64 kBatchItems = 256;

    DqxRowPipeline(const DqxRowMaker& maker, qint64 items, qint64 fromItems)
        : m_maker(maker)
        , m_items(items)
        , m_batches((items + kBatchItems - 1) / kBatchItems)
    {
        const int makers = std::clamp(QThread::idealThreadCount() - 1, 1, 7);
        if (items < std::max<qint64>(fromItems, 1) || QThread::idealThreadCount() < 2) {
            m_slots.resize(1);
            return;
        }
        m_slots.resize(size_t(makers) * 4);
        m_ready.assign(m_slots.size(), -1);
        for (int t = 0; t < makers; ++t)
            m_threads.push_back(AlternateSignalStack::StartThread([this] { work(); }));
    }
    ~DqxRowPipeline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // The next batch's rows, null after the last. done() must follow before the next call.
    const DqxItemRows* next()
    {
        if (m_next >= m_batches)
            return nullptr;
        const size_t slot = size_t(m_next % qint64(m_slots.size()));
        if (m_threads.empty()) {
            m_maker.make(m_next * kBatchItems, std::min(kBatchItems, m_items - m_next * kBatchItems), m_slots[slot]);
            return &m_slots[slot];
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ready[slot] == m_next; });
        return &m_slots[slot];
    }
    void done()
    {
        if (!m_threads.empty()) {
            std::lock_guard lock(m_mutex);
            m_ready[size_t(m_next % qint64(m_slots.size()))] = -1;
            ++m_next;
            m_written = m_next;
        } else {
            ++m_next;
        }
        m_changed.notify_all();
    }

private:
    void work()
    {
        for (;;) {
            const qint64 batch = m_claimed.fetch_add(1);
            if (batch >= m_batches)
                return;
            const size_t slot = size_t(batch % qint64(m_slots.size()));
            {
                // The slot is free once the writer is past the batch that used it last.
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_stop || batch - m_written < qint64(m_slots.size()); });
                if (m_stop)
                    return;
            }
            m_maker.make(batch * kBatchItems, std::min(kBatchItems, m_items - batch * kBatchItems), m_slots[slot]);
            {
                std::lock_guard lock(m_mutex);
                m_ready[slot] = batch;
            }
            m_changed.notify_all();
        }
    }

    const DqxRowMaker& m_maker;
    const qint64 m_items;
    const qint64 m_batches;
    std::vector<DqxItemRows> m_slots;
    std::vector<qint64> m_ready; // the batch each slot holds ready, -1 when none
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<qint64> m_claimed{0};
    qint64 m_next = 0;    // the batch the writer takes next
    qint64 m_written = 0; // batches the writer is done with (under m_mutex)
    bool m_stop = false;
};

// The time each "Records" row is written, as the file keeps it; the text is made again only when
// the second changes.
class ModifiedClock
{
public:
    QByteArrayView now()
    {
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        if (second != m_second || m_text.isEmpty()) {
            m_second = second;
            m_text = dqxDateTime(QDateTime::fromSecsSinceEpoch(second)).toUtf8();
        }
        return m_text;
    }

private:
    qint64 m_second = 0;
    QByteArray m_text;
};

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

qint64& ThreadExportDorrisan::PipelineFromItemsForTesting()
{
    // Below this, starting the threads costs more than they save.
    static qint64 fromItems = 2000;
    return fromItems;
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
    QElapsedTimer steps;
    steps.start();

    // Dropping the container removes its working file, whatever way the run ends.
    DQXDatabaseQOZ db;
    if (db.WorkingDatabase) {
        // The working file is thrown away unless the whole run succeeds: it needs no rollback journal.
        db.WorkingDatabase->execute(QStringLiteral("PRAGMA journal_mode = OFF"));
    }
    db.SetupDatabase();
    if (const DatabaseHook& hook = AfterSetupForTesting())
        hook(db);
    if (!SaveDocumentDB(db)) {
        if (!AskedToStop)
            HadErrors = true;
        return;
    }
    qCDebug(lcDorrisanSteps) << "rows made, written and committed:" << steps.restart() << "ms";
    const bool saved = db.SaveAndCloseDatabase(false, DestinationFile, kExportPassword, false);
    qCDebug(lcDorrisanSteps) << "saved in the password form:" << steps.restart() << "ms";
    if (!saved) {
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
    QElapsedTimer commit;
    commit.start();
    db.TransactionCommit();
    qCDebug(lcDorrisanSteps) << "commit:" << commit.elapsed() << "ms";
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
    const qint64 n = xItemRefs.size();
    itemIDs.reserve(n);
    // Keyed as the library keys its items, so that members are found whatever the letter case of
    // the IDs a collection holds.
    for (qint64 i = 0; i < n; ++i)
        itemIDs.insert(LibraryContents::KeyFor(xItemRefs.at(i)->UniqueID), i);

    DqxRowMaker maker(xItemRefs, Snapshot.get());
    DqxRowPipeline pipeline(maker, n, PipelineFromItemsForTesting());
    ModifiedClock modified;
    qint64 fieldCounter = 0;
    qint64 i = 0;
    while (const DqxItemRows* rows = pipeline.next()) {
        if (rows->failed) {
            Refused(QStringLiteral("Error Location: xSaveField.AddRow()"), rows->failure);
            return false;
        }
        for (qsizetype at = 0; at < qsizetype(rows->items.size()); ++at, ++i) {
            if (AskedToStop) {
                CleanupEarly();
                return false;
            }
            ProgressValue = n > 1 ? qint64(std::floor(double(i) / double(n - 1) * 100.0)) : 0;
            ProgressMaximum = 100;
            RequestGUIUpdate(false);

            const TK3Record& item = *xItemRefs.at(i);
            const DqxItemRows::Item& made = rows->items[size_t(at)];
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
            const DqxKindFields& kind = maker.kindOf(item);
            const qsizetype fieldsBegin = at == 0 ? 0 : rows->items[size_t(at - 1)].fieldsEnd;
            for (qsizetype f = fieldsBegin; f < made.fieldsEnd; ++f) {
                const DqxItemRows::Field& text = rows->fields[size_t(f)];
                const QByteArrayView utf8 = rows->text(text.begin, text.size);
                field.bindInteger(1, ++fieldCounter);
                field.bindInteger(2, i);
                field.bindUtf8(3, kind.labels.at(text.key));
                field.bindInteger(4, text.key + offset);
                field.bindBlob(5, utf8);
                field.bindBlob(6, utf8);
                field.bindInteger(7, text.type);
                if (!field.run()) {
                    Refused(QStringLiteral("Error Location: xSaveField.AddRow()"), sql.errorMessage());
                    return false;
                }
            }
            const QByteArrayView name = rows->text(made.nameBegin, made.nameSize);
            record.bindInteger(1, i);
            record.bindText(2, QString());
            record.bindText(3, QString());
            record.bindText(4, QString());
            record.bindUtf8(5, name);
            record.bindUtf8(6, name);
            if (made.addedSize > 0)
                record.bindUtf8(7, rows->text(made.addedBegin, made.addedSize));
            record.bindUtf8(8, modified.now());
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
        pipeline.done();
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
            const auto found = itemIDs.constFind(LibraryContents::KeyFor(uid));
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

#include "LibraryItemStorage.h"

#include "Database.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include "TextInterner.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcLoadSteps, "stackhaven.load", QtInfoMsg)

namespace LibraryItemStorage {

namespace {

const QString kFailure = QStringLiteral("Failed to save database as the database returned an error.");

QString lookupKey(const QString& uid)
{
    // Identities compare without letter case, like every other key of the document.
    return uid.toCaseFolded();
}

// ---- Reading ----------------------------------------------------------------------------------

// The loaded items by identity. Rows name their item by "ParentRecordUID": the exact bytes an item
// was read with find it without decoding, and any other spelling is looked up without letter case,
// the way every key of the document compares. Read-only once built, so reading threads share it.
class ItemIndex
{
public:
    // Adds the item read from an "EntireInventory" row whose UniqueID had these bytes. A repeated
    // identity leads to the later item.
    void add(TK3Record* item, QByteArrayView uidBytes)
    {
        m_ends.push_back(m_bytes.size() + size_t(uidBytes.size()));
        m_bytes.insert(m_bytes.end(), uidBytes.begin(), uidBytes.end());
        m_items.push_back(item);
        m_byFolded.insert(lookupKey(item->UniqueID), qsizetype(m_items.size() - 1));
    }
    // Call once every item is added.
    void finish()
    {
        m_owners.resize(m_items.size());
        m_byBytes.reserve(m_items.size());
        for (size_t i = 0; i < m_items.size(); ++i) {
            m_owners[i] = m_byFolded.value(lookupKey(m_items[i]->UniqueID), -1);
            m_byBytes[uidAt(qsizetype(i))] = qsizetype(i);
        }
    }
    bool contains(const QString& uid) const { return m_byFolded.contains(lookupKey(uid)); }
    qsizetype size() const { return qsizetype(m_items.size()); }
    TK3Record* at(qsizetype index) const { return m_items[size_t(index)]; }

    // The place in reading order of an item whose UniqueID had exactly these bytes; -1 when none.
    // next is tried first: the rows of every table come item by item in reading order for every
    // document this program wrote, so the next item is nearly always the one.
    qsizetype placeOf(std::string_view uid, qsizetype next) const
    {
        if (next >= 0 && next < size() && uidAt(next) == uid)
            return next;
        const auto it = m_byBytes.find(uid);
        return it != m_byBytes.end() ? it->second : -1;
    }
    // The item that rows naming the item at that place belong to (the last one read with its
    // identity).
    qsizetype ownerAt(qsizetype place) const { return m_owners[size_t(place)]; }
    // The item of an identity spelt otherwise than any item's; -1 when none has it.
    qsizetype ownerOf(QByteArrayView uid) const { return m_byFolded.value(lookupKey(QString::fromUtf8(uid)), -1); }

private:
    std::string_view uidAt(qsizetype i) const
    {
        const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return std::string_view(m_bytes.data() + begin, m_ends[size_t(i)] - begin);
    }

    std::vector<char> m_bytes;
    std::vector<size_t> m_ends;
    std::vector<TK3Record*> m_items;
    std::vector<qsizetype> m_owners;
    QHash<QString, qsizetype> m_byFolded;
    std::unordered_map<std::string_view, qsizetype> m_byBytes;
};

// Finds the item of each row. An item's rows mostly come one after the other, so the last answer is
// kept and the index is asked only when the owner changes.
class OwnerLookup
{
public:
    explicit OwnerLookup(const ItemIndex& index) : m_index(index) {}

    // -1 when no loaded item has that identity.
    qsizetype find(QByteArrayView uid)
    {
        const std::string_view bytes(uid.data(), size_t(uid.size()));
        if (!m_known || bytes != m_lastUID) {
            m_lastUID.assign(bytes);
            m_known = true;
            const qsizetype place = m_index.placeOf(bytes, m_place + 1);
            if (place >= 0) {
                m_place = place;
                m_last = m_index.ownerAt(place);
            } else {
                m_last = m_index.ownerOf(uid);
            }
        }
        return m_last;
    }

private:
    const ItemIndex& m_index;
    std::string m_lastUID;
    bool m_known = false;
    qsizetype m_place = -1;
    qsizetype m_last = -1;
};

// What a reading thread found wrong: a query that failed or stopped on an error, or an exception.
// The first one is kept; the load then fails as a whole.
struct ReadFailure {
    std::mutex lock;
    std::exception_ptr exception;
    std::atomic<bool> failed{false};
    // Another reader met rows of an item that this reader had, or the reverse: the table is not
    // stored item by item, and the items are read again by one reader.
    std::atomic<bool> interleaved{false};

    void set(std::exception_ptr e)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!exception)
            exception = std::move(e);
        failed = true;
    }
    bool stop() const { return failed || interleaved; }
};

void throwReadError(const QString& table, const RowSet& rows)
{
    RequireComplete(rows, table);
}

// One part of one table for one reader: the rows whose rowid lies in [from, to), or every row when
// from > to. claims holds, for every item, the reader that has its rows (-1: none yet); with one
// reader it is empty.
struct TableRange {
    qint64 from = 1;
    qint64 to = 0;
    bool whole() const { return from > to; }
};

RowSet selectRange(Database& database, const QString& table, const TableRange& range)
{
    if (range.whole())
        return database.select(QStringLiteral("SELECT * FROM %1").arg(table));
    return database.select(QStringLiteral("SELECT * FROM %1 WHERE rowid >= ? AND rowid < ?").arg(table),
                           {range.from, range.to});
}

// Takes an item for a reader; false when another reader has it already.
bool claim(std::vector<std::atomic<int>>* claims, qsizetype item, int reader)
{
    if (!claims)
        return true;
    int expected = -1;
    std::atomic<int>& owner = (*claims)[size_t(item)];
    return owner.compare_exchange_strong(expected, reader) || expected == reader;
}

// Applies the ItemFields rows of a range to their items, each row as it is read: the same items as
// gathering every item's rows into a dictionary first, a later row of a name winning.
void readFields(Database& database, const TableRange& range, const ItemIndex& index, TextInterner& interner,
                std::vector<std::atomic<int>>* claims, int reader, ReadFailure& failure)
{
    const QString table = QStringLiteral("ItemFields");
    RowSet rows = selectRange(database, table, range);
    rows.setTextInterner(&interner);
    const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
    const TK3Record::ItemFieldsColumns columns(rows);
    OwnerLookup owners(index);
    qsizetype previous = -1;
    for (; !rows.atEnd(); rows.next()) {
        const qsizetype item = owners.find(rows.utf8(parentColumn));
        if (item < 0)
            continue;
        if (item != previous) {
            if (!claim(claims, item, reader)) {
                failure.interleaved = true;
                return;
            }
            if (failure.stop())
                return;
            previous = item;
        }
        index.at(item)->LoadFromDBRecord_ApplyDBField(rows, columns);
    }
    if (rows.hasError())
        throwReadError(table, rows);
}

// Puts every item's parts in "FieldOrder" order, keeping the reading order among equal positions.
// placed holds each part's item and position in the order the parts were appended.
template <typename Part>
void putInFieldOrder(const ItemIndex& index, const TK3Record::Property& listProperty,
                     const std::vector<std::pair<qsizetype, qint64>>& placed)
{
    QHash<qsizetype, QList<qint64>> positions;
    for (const auto& [item, position] : placed)
        positions[item].append(position);
    for (auto it = positions.cbegin(); it != positions.cend(); ++it) {
        const QList<qint64>& order = it.value();
        if (std::is_sorted(order.cbegin(), order.cend()))
            continue;
        std::vector<qsizetype> permutation(size_t(order.size()));
        std::iota(permutation.begin(), permutation.end(), 0);
        std::stable_sort(permutation.begin(), permutation.end(),
                         [&order](qsizetype a, qsizetype b) { return order.at(a) < order.at(b); });
        QList<Part>& parts = index.at(it.key())->template Edit<QList<Part>>(listProperty);
        QList<Part> sorted;
        sorted.reserve(parts.size());
        for (qsizetype at : permutation)
            sorted.append(std::move(parts[at]));
        parts = std::move(sorted);
    }
}

// Reads a range of a part table into the items' lists once. An item's run of rows is gathered
// first and its list then takes them in one allocation of the right size. touched receives every
// item that got parts; placed, when given, every part's item and position. False when the rows
// are not in "FieldOrder" order item by item (or the reader was stopped).
template <typename Part>
bool readPartsOnce(Database& database, const QString& table, const TK3Record::Property& listProperty,
                   const TableRange& range, const ItemIndex& index, TextInterner& interner,
                   std::vector<std::atomic<int>>* claims, int reader, ReadFailure& failure,
                   std::vector<qsizetype>& touched, std::vector<std::pair<qsizetype, qint64>>* placed)
{
    RowSet rows = selectRange(database, table, range);
    rows.setTextInterner(&interner);
    const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
    const int orderColumn = rows.columnIndex(QStringLiteral("FieldOrder"));
    const typename Part::Columns columns(rows);
    OwnerLookup owners(index);
    std::vector<Part> run;
    qsizetype runItem = -1;
    auto endRun = [&]() {
        if (run.empty())
            return;
        QList<Part>& parts = index.at(runItem)->template Edit<QList<Part>>(listProperty);
        parts.reserve(parts.size() + qsizetype(run.size()));
        for (Part& part : run)
            parts.append(std::move(part));
        run.clear();
    };
    bool inOrder = true;
    qint64 previousPosition = 0;
    for (; !rows.atEnd(); rows.next()) {
        const qsizetype item = owners.find(rows.utf8(parentColumn));
        if (item < 0)
            continue;
        const qint64 position = rows.integer(orderColumn);
        if (item != runItem) {
            endRun();
            if (!claim(claims, item, reader)) {
                failure.interleaved = true;
                return false;
            }
            if (failure.stop())
                return false;
            // Out of order: an item's rows not one after the other.
            if (!index.at(item)->template Get<QList<Part>>(listProperty).isEmpty())
                inOrder = false;
            else
                touched.push_back(item);
            runItem = item;
        } else if (position < previousPosition) {
            inOrder = false;
        }
        previousPosition = position;
        run.emplace_back(rows, columns);
        if (placed)
            placed->emplace_back(item, position);
    }
    if (rows.hasError())
        throwReadError(table, rows);
    endRun();
    return inOrder;
}

// Reads a range of a part table into the items' lists, each list in "FieldOrder" order. The rows
// are read as stored, which is item by item and in order for every document this program wrote;
// only when they come otherwise are they read again with every position kept, and the lists that
// came out of order sorted: sorting the whole table in the query cost more than all the rest of
// reading it.
template <typename Part>
void readParts(Database& database, const QString& table, const QString& property, const TableRange& range,
               const ItemIndex& index, TextInterner& interner, std::vector<std::atomic<int>>* claims, int reader,
               ReadFailure& failure)
{
    const TK3Record::Property& listProperty = *TK3Record::PropertyNamed(property);
    std::vector<qsizetype> touched;
    if (readPartsOnce<Part>(database, table, listProperty, range, index, interner, claims, reader, failure, touched,
                            nullptr)
        || failure.stop())
        return;
    for (qsizetype item : touched)
        index.at(item)->template Edit<QList<Part>>(listProperty).clear();
    touched.clear();
    std::vector<std::pair<qsizetype, qint64>> placed;
    readPartsOnce<Part>(database, table, listProperty, range, index, interner, claims, reader, failure, touched,
                        &placed);
    if (!failure.stop())
        putInFieldOrder<Part>(index, listProperty, placed);
}

// Every table of parts with the property whose list takes its rows.
template <typename Fn>
void forEachPartTable(Fn&& fn)
{
    fn.template operator()<TK3RecordCredits>(QStringLiteral("ItemCredits"), QStringLiteral("Credits"));
    fn.template operator()<TK3RecordAdditionalValue>(QStringLiteral("ItemProperties"), QStringLiteral("AdditionalValues"));
    fn.template operator()<TK3RecordAdditionalValue>(QStringLiteral("ItemGeneralValues"),
                                                     QStringLiteral("z_MiscellaneousItemsCustomFields"));
    fn.template operator()<TK3RecordReview>(QStringLiteral("ItemReviews"), QStringLiteral("ProductReviews"));
    fn.template operator()<TK3RecordMusicTrack>(QStringLiteral("ItemMusicTracks"), QStringLiteral("z_MusicTracks"));
}

const QStringList& itemTables()
{
    static const QStringList tables = {QStringLiteral("ItemFields"),       QStringLiteral("ItemCredits"),
                                       QStringLiteral("ItemProperties"),   QStringLiteral("ItemGeneralValues"),
                                       QStringLiteral("ItemReviews"),      QStringLiteral("ItemMusicTracks")};
    return tables;
}

// Splits a table into count ranges of rowids, each about as long, with no item's run of rows cut
// in two: a boundary moves on to the first row of another item than the row before it. Empty when
// the table cannot be read by rowid.
QList<TableRange> splitTable(Database& database, const QString& table, int count)
{
    QList<TableRange> ranges;
    RowSet bounds = database.select(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(table));
    throwReadError(table, bounds);
    if (bounds.hasError() || bounds.atEnd())
        return ranges;
    if (bounds.isNull(0)) {
        ranges.append(TableRange{1, 1}); // no rows
        return ranges;
    }
    const qint64 first = bounds.integer(0);
    const qint64 last = bounds.integer(1);
    bounds = RowSet();
    qint64 from = first;
    for (int part = 1; part < count; ++part) {
        qint64 boundary = first + qint64(double(last - first + 1) * part / count);
        if (boundary <= from)
            continue;
        RowSet before = database.select(
            QStringLiteral("SELECT ParentRecordUID FROM %1 WHERE rowid < ? ORDER BY rowid DESC LIMIT 1").arg(table),
            {boundary});
        throwReadError(table, before);
        if (before.hasError())
            return {};
        const QVariant owner = before.atEnd() ? QVariant() : before.value(0);
        before = RowSet();
        RowSet next = database.select(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? AND ParentRecordUID IS NOT ? ORDER BY rowid LIMIT 1")
                .arg(table),
            {boundary, owner});
        throwReadError(table, next);
        if (next.hasError())
            return {};
        boundary = next.atEnd() ? last + 1 : next.integer(0);
        if (boundary <= from)
            continue;
        ranges.append(TableRange{from, boundary});
        from = boundary;
    }
    ranges.append(TableRange{from, last + 1});
    return ranges;
}

// Runs work(connection, reader) for readers 0 to count - 1 at once: reader 0 on the calling thread,
// the others on threads of their own, each with its own read-only connection to the database file
// at path (SQLite lets any number of connections read one file). Rethrows the first exception any
// reader threw once all have finished.
template <typename Work>
void runReaders(const QString& path, int count, ReadFailure& failure, Work&& work)
{
    auto readerWork = [&](int reader) {
        try {
            Database connection;
            if (!connection.open(path, Database::OpenMode::ReadOnly))
                throw std::runtime_error(("Reading the items failed: " + connection.errorMessage()).toStdString());
            work(connection, reader);
        } catch (...) {
            failure.set(std::current_exception());
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(count - 1));
    try {
        for (int reader = 1; reader < count; ++reader)
            threads.emplace_back(readerWork, reader);
    } catch (...) {
        failure.set(std::current_exception()); // no thread to be had: the ones started finish
    }
    readerWork(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure.exception)
        std::rethrow_exception(failure.exception);
}

// The items of a range of "EntireInventory" rows, in the order read, with the bytes of each one's
// UniqueID as stored.
struct ItemsRead {
    QList<std::shared_ptr<TK3Record>> items;
    std::vector<char> uidBytes;
    std::vector<size_t> uidEnds;
};

ItemsRead readItemRows(TK3DatabaseQOZ& db, Database& database, const TableRange& range, const QDateTime& loadTime)
{
    ItemsRead read;
    const QString table = QStringLiteral("EntireInventory");
    RowSet rows = selectRange(database, table, range);
    const int uidColumn = rows.columnIndex(QStringLiteral("UniqueID"));
    for (; !rows.atEnd(); rows.next()) {
        read.items.append(std::make_shared<TK3Record>(db, rows, loadTime));
        const QByteArrayView uid = rows.utf8(uidColumn);
        read.uidBytes.insert(read.uidBytes.end(), uid.begin(), uid.end());
        read.uidEnds.push_back(read.uidBytes.size());
    }
    throwReadError(table, rows);
    return read;
}

// Splits "EntireInventory" into count ranges of rowids of about the same length; empty when the
// table cannot be read by rowid. rowSpan receives how many rowids it spans.
QList<TableRange> splitEvenly(Database& database, int count, qint64* rowSpan)
{
    const QString table = QStringLiteral("EntireInventory");
    *rowSpan = 0;
    QList<TableRange> ranges;
    RowSet bounds = database.select(QStringLiteral("SELECT min(rowid), max(rowid) FROM %1").arg(table));
    throwReadError(table, bounds);
    if (bounds.hasError() || bounds.atEnd() || bounds.isNull(0))
        return ranges;
    const qint64 first = bounds.integer(0);
    const qint64 last = bounds.integer(1);
    *rowSpan = last - first + 1;
    qint64 from = first;
    for (int part = 1; part <= count; ++part) {
        const qint64 to = part == count ? last + 1 : first + qint64(double(*rowSpan) * part / count);
        ranges.append(TableRange{from, std::max(from, to)});
        from = std::max(from, to);
    }
    return ranges;
}

// Reads every item table with several readers, each on its own connection to the working copy
// and each on its own rows, which belong to its own items. False when the rows of an item turned
// out spread over two readers' ranges (a table not stored item by item), or a table cannot be read
// by rowid: the items must then be read again, new, by one reader.
bool readInParallel(Database& database, const ItemIndex& index, int count)
{
    // The ranges come from the main connection, before any reader starts.
    QHash<QString, QList<TableRange>> ranges;
    for (const QString& table : itemTables()) {
        const QList<TableRange> split = splitTable(database, table, count);
        if (split.isEmpty())
            return false;
        ranges.insert(table, split);
    }
    std::vector<std::vector<std::atomic<int>>> claims(size_t(itemTables().size()));
    for (auto& owners : claims) {
        owners = std::vector<std::atomic<int>>(size_t(index.size()));
        for (auto& owner : owners)
            owner.store(-1, std::memory_order_relaxed);
    }
    ReadFailure failure;
    runReaders(database.filePath(), count, failure, [&](Database& connection, int reader) {
        TextInterner interner;
        const QList<TableRange>& fieldRanges = ranges.value(QStringLiteral("ItemFields"));
        if (reader < fieldRanges.size())
            readFields(connection, fieldRanges.at(reader), index, interner, &claims[0], reader, failure);
        qsizetype table = 1;
        forEachPartTable([&]<typename Part>(const QString& name, const QString& property) {
            const QList<TableRange>& partRanges = ranges.value(name);
            if (!failure.stop() && reader < partRanges.size())
                readParts<Part>(connection, name, property, partRanges.at(reader), index, interner,
                                &claims[size_t(table)], reader, failure);
            ++table;
        });
    });
    return !failure.interleaved;
}

// How many readers read the items: one for a small library, where starting them costs more than
// they save, and for a database that is not a file of its own.
int readerCount(int asked, qsizetype items, const Database& database)
{
    if (asked > 0)
        return database.filePath().isEmpty() ? 1 : asked;
    if (items < 4000 || database.filePath().isEmpty())
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

} // namespace

void RequireComplete(const RowSet& rows, const QString& table)
{
    if (!rows.hasError())
        return;
    switch (rows.errorCode() & 0xff) {
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw std::runtime_error(QStringLiteral("Reading %1 failed: %2 (%3)")
                                     .arg(table, rows.errorMessage())
                                     .arg(rows.errorCode())
                                     .toStdString());
    default:
        break;
    }
}

bool SaveItems(TK3DatabaseQOZ& db, const QList<std::shared_ptr<TK3Record>>& items, QString* failureMessage)
{
    auto fail = [&](const QString& detail) {
        const QString text = kFailure + QStringLiteral("\n\n") + detail;
        db.RecordFailure(text);
        if (failureMessage)
            *failureMessage = text;
        return false;
    };
    if (!db.WorkingDatabase)
        return fail(QStringLiteral("Error Location: xInventoryItems.ExportRecordBasics()\nError Message: no database"));
    for (const std::shared_ptr<TK3Record>& item : items) {
        if (!item)
            continue;
        if (!db.WorkingDatabase->insertRow(QStringLiteral("EntireInventory"), item->ExportAsDBRecord_Basics()))
            return fail(QStringLiteral("Error Location: xInventoryItems.ExportRecordBasics()\nError Message: ")
                        + db.WorkingDatabase->errorMessage());
        if (!item->ExportAsDBRecord_Fields(db))
            return fail(QStringLiteral("Error Location: xInventoryItems.ExportRecordFields()"));
    }
    return true;
}

QList<std::shared_ptr<TK3Record>> LoadItems(TK3DatabaseQOZ& db, bool* needsRepair, int readers)
{
    QList<std::shared_ptr<TK3Record>> items;
    if (needsRepair)
        *needsRepair = false;
    if (!db.WorkingDatabase)
        return items;
    Database& database = *db.WorkingDatabase;
    // The property table is built before any reader may ask for it.
    TK3Record::Properties();

    QElapsedTimer timer;
    timer.start();
    // Items without a stored DateAdded keep the time of loading, read once for all of them.
    const QDateTime loadTime = QDateTime::currentDateTime();
    int count = 1;
    std::vector<ItemsRead> read;
    if (readers != 1 && !database.filePath().isEmpty()) {
        qint64 rowSpan = 0;
        const int asked = readers > 0 ? readers : std::clamp(QThread::idealThreadCount(), 1, 4);
        const QList<TableRange> ranges = splitEvenly(database, asked, &rowSpan);
        count = ranges.isEmpty() ? 1 : readerCount(readers, rowSpan, database);
        if (count > 1) {
            // The items are made by the readers too: each one's memory is then first touched by
            // the thread that fills it, and on several cores at once.
            read.resize(size_t(count));
            ReadFailure failure;
            runReaders(database.filePath(), count, failure, [&](Database& connection, int reader) {
                read[size_t(reader)] = readItemRows(db, connection, ranges.at(reader), loadTime);
            });
        }
    }
    if (count == 1)
        read.push_back(readItemRows(db, database, TableRange(), loadTime));

    ItemIndex index;
    for (const ItemsRead& part : std::as_const(read)) {
        size_t begin = 0;
        for (qsizetype i = 0; i < part.items.size(); ++i) {
            const std::shared_ptr<TK3Record>& item = part.items.at(i);
            if ((item->UniqueID.isEmpty() || index.contains(item->UniqueID)) && needsRepair)
                *needsRepair = true;
            const size_t end = part.uidEnds[size_t(i)];
            index.add(item.get(), QByteArrayView(part.uidBytes.data() + begin, qsizetype(end - begin)));
            begin = end;
            items.append(item);
        }
    }
    read.clear();
    index.finish();
    qCDebug(lcLoadSteps) << items.size() << "items made and indexed by" << count << "readers:" << timer.restart() << "ms";

    if (count > 1) {
        if (readInParallel(database, index, count)) {
            qCDebug(lcLoadSteps) << "fields and parts read by" << count << "readers:" << timer.elapsed() << "ms";
            return items;
        }
        // Rows of one item in two readers' ranges: read again, into new items, by one reader.
        return LoadItems(db, needsRepair, 1);
    }
    TextInterner interner;
    ReadFailure failure;
    readFields(database, TableRange(), index, interner, nullptr, 0, failure);
    forEachPartTable([&]<typename Part>(const QString& name, const QString& property) {
        readParts<Part>(database, name, property, TableRange(), index, interner, nullptr, 0, failure);
    });
    qCDebug(lcLoadSteps) << "fields and parts read by one reader:" << timer.elapsed() << "ms";
    return items;
}

} // namespace LibraryItemStorage

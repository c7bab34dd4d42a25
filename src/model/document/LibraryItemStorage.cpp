#include "LibraryItemStorage.h"

#include "AlternateSignalStack.h"
#include "Database.h"
#include "DocumentPictureSource.h"
#include "ExtensionDate.h"
#include "LibraryContents.h"
#include "PageSlab.h"
#include "PreparedStatement.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include "TextInterner.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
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
// Why a table whose reading was stopped by the room of its temporary files is refused.
const QString kTakesMoreRoom = QStringLiteral("its reading takes more room in the temporary folder than the document");

QString lookupKey(const QString& uid)
{
    // Identities compare without letter case, like every other key of the document; the library
    // is handed the keys made here, so they are its own.
    return LibraryContents::KeyFor(uid);
}

// ---- Reading ----------------------------------------------------------------------------------

// The items of a range of "EntireInventory" rows, in the order read, with the bytes of each one's
// UniqueID as stored.
struct ItemsRead {
    QList<std::shared_ptr<TK3Record>> items;
    std::vector<char> uidBytes;
    std::vector<size_t> uidEnds;
    // Each one's UniqueID as lookupKey gives it, and the hashes of that key and of the stored
    // bytes, worked out by the reader that made the item.
    QList<QString> keys;
    std::vector<size_t> keyHashes;
    std::vector<size_t> bytesHashes;
};

// Places of items in a flat table (open addressing), by a hash worked out beforehand for each
// place (on the reading threads): no allocation per item, and a place's key is compared only
// where the hashes agree.
class PlaceTable
{
public:
    explicit PlaceTable(const std::vector<size_t>& hashes) : m_hashes(hashes) {}

    void reserve(size_t count)
    {
        if (count * 2 > m_slots.size())
            rebuild(count * 2);
    }
    // Holds place under its hash; same(held) says whether a held place has an equal key, which
    // place then replaces. The place replaced, or -1.
    template <typename Same>
    qsizetype put(qsizetype place, Same&& same)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            rebuild(std::max<size_t>(16, m_slots.size() * 2));
        const size_t hash = m_hashes[size_t(place)];
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const qsizetype held = m_slots[slot] - 1;
            if (held < 0) {
                m_slots[slot] = place + 1;
                ++m_count;
                return -1;
            }
            if (m_hashes[size_t(held)] == hash && same(held)) {
                m_slots[slot] = place + 1;
                return held;
            }
        }
    }
    // The place held for a key of that hash for which same(place) is true; -1 when none.
    template <typename Same>
    qsizetype find(size_t hash, Same&& same) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t slot = hash & m_mask;; slot = (slot + 1) & m_mask) {
            const qsizetype held = m_slots[slot] - 1;
            if (held < 0)
                return -1;
            if (m_hashes[size_t(held)] == hash && same(held))
                return held;
        }
    }

private:
    void rebuild(size_t atLeast)
    {
        size_t capacity = 16;
        while (capacity < atLeast)
            capacity <<= 1;
        std::vector<qsizetype> old = std::move(m_slots);
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        // The held places have no equal keys: each goes to the first free slot.
        for (const qsizetype entry : old) {
            if (entry == 0)
                continue;
            size_t slot = m_hashes[size_t(entry - 1)] & m_mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = entry;
        }
    }

    const std::vector<size_t>& m_hashes;
    std::vector<qsizetype> m_slots; // place + 1; 0: free
    size_t m_mask = 0;
    size_t m_count = 0;
};

size_t keyHash(const QString& key)
{
    return qHash(key);
}

size_t bytesHash(std::string_view bytes)
{
    return std::hash<std::string_view>()(bytes);
}

// The loaded items by identity. Rows name their item by "ParentRecordUID": the exact bytes an item
// was read with find it without decoding, and any other spelling is looked up without letter case,
// the way every key of the document compares. Read-only once built, so reading threads share it.
class ItemIndex
{
public:
    // Room for count items whose identities have bytes bytes in all.
    void reserve(size_t count, size_t bytes)
    {
        m_bytes.reserve(bytes);
        m_ends.reserve(count);
        m_items.reserve(count);
        m_keys.reserve(qsizetype(count));
        m_keyHashes.reserve(count);
        m_bytesHashes.reserve(count);
        m_byFolded.reserve(count);
        m_byBytes.reserve(count);
    }
    // Adds the items of a part read, in order (the part's lists are taken). True when one of them
    // has the key of an item added before it (two empty identities are such a repeat); emptyID is
    // set when one has an empty identity. A repeated identity leads to the later item; the first
    // repeat met is kept (repeatedID).
    bool addPart(ItemsRead& part, bool* emptyID)
    {
        const qsizetype first = size();
        const size_t bytesBefore = m_bytes.size();
        m_bytes.insert(m_bytes.end(), part.uidBytes.begin(), part.uidBytes.end());
        for (const size_t end : part.uidEnds)
            m_ends.push_back(bytesBefore + end);
        for (const std::shared_ptr<TK3Record>& item : std::as_const(part.items))
            m_items.push_back(item.get());
        m_keys.append(std::move(part.keys));
        m_keyHashes.insert(m_keyHashes.end(), part.keyHashes.begin(), part.keyHashes.end());
        m_bytesHashes.insert(m_bytesHashes.end(), part.bytesHashes.begin(), part.bytesHashes.end());
        bool repeated = false;
        for (qsizetype place = first; place < size(); ++place) {
            const std::string_view bytes = uidAt(place);
            m_byBytes.put(place, [&](qsizetype held) { return uidAt(held) == bytes; });
            const QString& key = m_keys.at(place);
            if (key.isEmpty())
                *emptyID = true; // the key of an empty identity is empty
            if (m_byFolded.put(place, [&](qsizetype held) { return m_keys.at(held) == key; }) >= 0) {
                if (!m_repeated && !repeated)
                    m_repeatedID = m_items[size_t(place)]->UniqueID;
                repeated = true;
            }
        }
        m_repeated = m_repeated || repeated;
        return repeated;
    }
    // Call once every item is added.
    void finish()
    {
        m_owners.resize(m_items.size());
        if (!m_repeated) {
            std::iota(m_owners.begin(), m_owners.end(), qsizetype(0));
            return;
        }
        for (size_t i = 0; i < m_items.size(); ++i) {
            const QString& key = m_keys.at(qsizetype(i));
            m_owners[i] = m_byFolded.find(m_keyHashes[i], [&](qsizetype held) { return m_keys.at(held) == key; });
        }
    }
    // The identity, as the later item holds it, of the first repeat added; none when no item
    // repeats another's identity.
    std::optional<QString> repeatedID() const { return m_repeated ? std::optional<QString>(m_repeatedID) : std::nullopt; }
    // Every item's key, in reading order.
    const QList<QString>& keys() const { return m_keys; }
    qsizetype size() const { return qsizetype(m_items.size()); }
    TK3Record* at(qsizetype index) const { return m_items[size_t(index)]; }

    // The place in reading order of an item whose UniqueID had exactly these bytes; -1 when none.
    // next is tried first: the rows of every table come item by item in reading order for every
    // document this program wrote, so the next item is nearly always the one.
    qsizetype placeOf(std::string_view uid, qsizetype next) const
    {
        if (next >= 0 && next < size() && uidAt(next) == uid)
            return next;
        return m_byBytes.find(bytesHash(uid), [&](qsizetype held) { return uidAt(held) == uid; });
    }
    // The item that rows naming the item at that place belong to (the last one read with its
    // identity).
    qsizetype ownerAt(qsizetype place) const { return m_owners[size_t(place)]; }
    // The item of an identity spelt otherwise than any item's; -1 when none has it.
    qsizetype ownerOf(QByteArrayView uid) const
    {
        const QString key = lookupKey(QString::fromUtf8(uid));
        return m_byFolded.find(keyHash(key), [&](qsizetype held) { return m_keys.at(held) == key; });
    }

private:
    std::string_view uidAt(qsizetype i) const
    {
        const size_t begin = i == 0 ? 0 : m_ends[size_t(i) - 1];
        return std::string_view(m_bytes.data() + begin, m_ends[size_t(i)] - begin);
    }

    std::vector<char> m_bytes;
    std::vector<size_t> m_ends;
    std::vector<TK3Record*> m_items;
    QList<QString> m_keys;
    std::vector<size_t> m_keyHashes;
    std::vector<size_t> m_bytesHashes;
    std::vector<qsizetype> m_owners;
    bool m_repeated = false;
    QString m_repeatedID;
    PlaceTable m_byFolded{m_keyHashes};
    PlaceTable m_byBytes{m_bytesHashes};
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

bool isDamage(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// The test of a probe's rows (a table's rowid bounds, a boundary, a count): a probe that fails
// otherwise (a table without rowids answers "no such column: rowid") means "read it whole", and
// that read then answers for the table. Damage, or a read that was stopped, refuses it here.
void requireUndamaged(const RowSet& rows, const QString& table)
{
    if (!rows.hasError())
        return;
    if (isDamage(rows.errorCode()))
        throw std::runtime_error(QStringLiteral("Reading %1 failed: %2 (%3)")
                                     .arg(table, rows.errorMessage())
                                     .arg(rows.errorCode())
                                     .toStdString());
    if ((rows.errorCode() & 0xff) == SQLITE_INTERRUPT)
        throw UnreadableTable(table, QStringLiteral("its reading does not end"));
}

// One part of one table for one reader: every row, the rows whose rowid lies in [from, to), or
// (a table's last part) every row from `from` on: no rowid follows the largest, 2^63 - 1, so no
// `to` could end a part that holds it. claims holds, for every item, the reader that has its rows
// (-1: none yet); with one reader it is empty.
struct TableRange {
    enum Kind { Whole, Between, FromOn };
    Kind kind = Whole;
    qint64 from = 0;
    qint64 to = 0;

    static TableRange between(qint64 from, qint64 to) { return {Between, from, to}; }
    static TableRange fromOn(qint64 from) { return {FromOn, from, 0}; }
    bool whole() const { return kind == Whole; }
};

RowSet selectRange(Database& database, const QString& table, const TableRange& range,
                   const QString& columns = QStringLiteral("*"))
{
    switch (range.kind) {
    case TableRange::Whole:
        break;
    case TableRange::Between:
        return database.select(QStringLiteral("SELECT %1 FROM %2 WHERE rowid >= ? AND rowid < ?").arg(columns, table),
                               {range.from, range.to});
    case TableRange::FromOn:
        return database.select(QStringLiteral("SELECT %1 FROM %2 WHERE rowid >= ?").arg(columns, table), {range.from});
    }
    return database.select(QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
}

// The rowid part / count of the way through the rowids first to last: first + span * part / count
// (rounded down), span = last - first + 1. Worked out in unsigned 64 bits, where every distance
// between two rowids fits (the span itself does not when the rowids reach both ends). Lies in
// [first, last] for 0 <= part < count.
qint64 rowidPartWay(qint64 first, qint64 last, int part, int count)
{
    // span - 1 = q * count + r, so span * part / count = q * part + (r + 1) * part / count.
    const quint64 width = quint64(last) - quint64(first);
    const quint64 q = width / quint64(count);
    const quint64 r = width % quint64(count);
    const quint64 offset = q * quint64(part) + (r + 1) * quint64(part) / quint64(count);
    return qint64(quint64(first) + offset);
}

// How the ItemFields rows are read. With a source, a picture stored as a blob stays in the file:
// the query gives its rowid and length instead (SQLite reads neither a blob's bytes for its length
// nor its type), and the picture reads its bytes from the source when used. Any other picture
// value (text, a number) is read as it stands.
struct FieldsQuery {
    QString columns = QStringLiteral("*");
    std::shared_ptr<DocumentPictureSource> pictures;
};

FieldsQuery fieldsQuery(TK3DatabaseQOZ& db, Database& database)
{
    FieldsQuery query;
    std::shared_ptr<DocumentPictureSource> source = db.WorkingCopySource();
    // Pictures are found again by the rowid of their row: in a view or a virtual table there is
    // none to be had, and its pictures are read as they stand.
    if (!source || !IsStoredWithRowids(database, QStringLiteral("ItemFields")))
        return query;
    QStringList names;
    for (RowSet info = database.select(QStringLiteral("PRAGMA table_info(ItemFields)")); !info.atEnd(); info.next())
        names.append(info.text(QStringLiteral("name")));
    // The row's own rowid, under a name that no column of the table takes.
    const QString rowid = DocumentPictureSource::rowidName(names);
    if (rowid.isEmpty() || !names.contains(QStringLiteral("ValuePicture"), Qt::CaseInsensitive))
        return query;
    // Only the columns a field row is read by: each other one (the row's own ID) costs SQLite a
    // cell to decode and hand over on every one of two million rows.
    static const QStringList kRead = {QStringLiteral("ParentRecordUID"), QStringLiteral("Name"), QStringLiteral("Value"),
                                      QStringLiteral("ValuePicture"), QStringLiteral("Type")};
    // Nearly every row has no picture: the test for null comes first and spares those rows the
    // call of typeof() and the comparison of its text (a sixth of reading the fields). As a
    // condition of a CASE, SQLite answers it from the column's type, without the blob's bytes.
    QStringList columns;
    for (const QString& name : std::as_const(names)) {
        if (!kRead.contains(name, Qt::CaseInsensitive))
            continue;
        const QString quoted = Database::quoteIdentifier(name);
        if (name.compare(QStringLiteral("ValuePicture"), Qt::CaseInsensitive) == 0)
            columns.append(
                QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN typeof(%1) = 'blob' THEN NULL ELSE %1 END AS %1")
                    .arg(quoted));
        else
            columns.append(quoted);
    }
    const QString picture = Database::quoteIdentifier(QStringLiteral("ValuePicture"));
    columns.append(QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN typeof(%1) = 'blob' THEN length(%1) END AS %2")
                       .arg(picture, Database::quoteIdentifier(QLatin1String(TK3Record::kPictureLengthColumn))));
    columns.append(QStringLiteral("%1 AS %2").arg(rowid, Database::quoteIdentifier(QLatin1String(TK3Record::kPictureRowColumn))));
    const QString list = columns.join(QLatin1Char(','));
    // A table without rowids (or one this text does not suit) is read as it stands.
    if (database.select(QStringLiteral("SELECT %1 FROM ItemFields LIMIT 0").arg(list)).hasError())
        return query;
    query.columns = list;
    query.pictures = std::move(source);
    return query;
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
void readFields(Database& database, const TableRange& range, const FieldsQuery& query, const ItemIndex& index,
                TextInterner& interner, std::vector<std::atomic<int>>* claims, int reader, ReadFailure& failure)
{
    const QString table = QStringLiteral("ItemFields");
    RowSet rows = selectRange(database, table, range, query.columns);
    rows.setTextInterner(&interner);
    const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
    TK3Record::ItemFieldsColumns columns(rows);
    columns.pictures = query.pictures;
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
    RequireComplete(database, rows, table);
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
    RequireComplete(database, rows, table);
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

// The first and last rowid of a table (null in an empty one). Asked for apart: SQLite finds a
// lone min or max of the rowid at the end of the table's tree, but both in one query make it walk
// every row (200 ms for the fields of 100,000 items).
QString rowidBoundsQuery(const QString& table)
{
    return QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(table);
}

// How many parts of each table a reader reads, taken in turn: a reader slowed down by other work
// on the machine holds up the others by one part at most.
constexpr int kPartsPerReader = 3;

// Splits a table into count ranges of rowids, each about as long, with no item's run of rows cut
// in two: a boundary moves on to the first row of another item than the row before it. Empty when
// the table cannot be read by rowid.
QList<TableRange> splitTable(Database& database, const QString& table, int count)
{
    QList<TableRange> ranges;
    if (!IsStoredWithRowids(database, table))
        return ranges;
    RowSet bounds = database.select(rowidBoundsQuery(table));
    requireUndamaged(bounds, table);
    if (bounds.hasError() || bounds.atEnd())
        return ranges;
    if (bounds.isNull(0)) {
        ranges.append(TableRange::between(1, 1)); // no rows
        return ranges;
    }
    const qint64 first = bounds.integer(0);
    const qint64 last = bounds.integer(1);
    bounds = RowSet();
    qint64 from = first;
    for (int part = 1; part < count; ++part) {
        qint64 boundary = rowidPartWay(first, last, part, count);
        if (boundary <= from)
            continue;
        RowSet before = database.select(
            QStringLiteral("SELECT ParentRecordUID FROM %1 WHERE rowid < ? ORDER BY rowid DESC LIMIT 1").arg(table),
            {boundary});
        requireUndamaged(before, table);
        if (before.hasError())
            return {};
        const QVariant owner = before.atEnd() ? QVariant() : before.value(0);
        before = RowSet();
        RowSet next = database.select(
            QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ? AND ParentRecordUID IS NOT ? ORDER BY rowid LIMIT 1")
                .arg(table),
            {boundary, owner});
        requireUndamaged(next, table);
        if (next.hasError())
            return {};
        // No row of another item from the boundary on: the rest of the table is the last part.
        if (next.atEnd())
            break;
        boundary = next.integer(0);
        if (boundary <= from)
            continue;
        ranges.append(TableRange::between(from, boundary));
        from = boundary;
    }
    ranges.append(TableRange::fromOn(from));
    return ranges;
}

// Runs work(connection, reader) for readers 0 to count - 1 at once: reader 0 on the calling thread,
// the others on threads of their own, each with its own read-only connection to database's file
// (SQLite lets any number of connections read one file) under database's interrupt check.
// Rethrows the first exception any reader threw once all have finished.
template <typename Work>
void runReaders(const Database& database, int count, ReadFailure& failure, Work&& work)
{
    const QString path = database.filePath();
    auto readerWork = [&](int reader) {
        try {
            Database connection;
            if (!connection.open(path, Database::OpenMode::ReadOnly, Database::Temporaries::Counted))
                throw std::runtime_error(("Reading the items failed: " + connection.errorMessage()).toStdString());
            // The bound of the read, if any, counts the work and the temporary files of every
            // connection together.
            connection.setInterruptCheck(database.interruptCheck(), database.temporaryRoom());
            // A reader goes through its rows once: a small page cache serves it as well as a
            // large one, and spares filling fresh memory only to free it.
            connection.execute(QStringLiteral("PRAGMA cache_size=-256"));
            work(connection, reader);
        } catch (...) {
            failure.set(std::current_exception());
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(count - 1));
    try {
        for (int reader = 1; reader < count; ++reader)
            threads.push_back(AlternateSignalStack::StartThread(readerWork, reader));
    } catch (...) {
        failure.set(std::current_exception()); // no thread to be had: the ones started finish
    }
    readerWork(0);
    for (std::thread& thread : threads)
        thread.join();
    if (failure.exception)
        std::rethrow_exception(failure.exception);
}


ItemsRead readItemRows(TK3DatabaseQOZ& db, Database& database, const TableRange& range, const QDateTime& loadTime)
{
    ItemsRead read;
    const QString table = QStringLiteral("EntireInventory");
    // A part's records in one slab, and its lists in one allocation each, of the size its rows
    // take. They are counted first: rowids can lie any distance apart, so a part's span of rowids
    // says nothing of its rows (and counting costs little beside reading them).
    qsizetype most = 0;
    if (!range.whole()) {
        RowSet counted = selectRange(database, table, range, QStringLiteral("count(*)"));
        requireUndamaged(counted, table);
        if (!counted.hasError() && !counted.atEnd())
            most = qsizetype(counted.integer(0));
    }
    PageSlab* slab = most > 0 ? PageSlab::Create(size_t(most) * (sizeof(TK3Record) + 64)) : nullptr;
    const std::unique_ptr<PageSlab, void (*)(PageSlab*)> makerHold(slab, [](PageSlab* held) { held->Release(); });
    const PageSlab::Allocator<TK3Record> allocator(slab);
    if (most > 0) {
        read.items.reserve(most);
        read.keys.reserve(most);
        read.keyHashes.reserve(size_t(most));
        read.bytesHashes.reserve(size_t(most));
        read.uidEnds.reserve(size_t(most));
        read.uidBytes.reserve(size_t(most) * 36); // the IDs this program issues are 32 characters
    }
    RowSet rows = selectRange(database, table, range);
    const int uidColumn = rows.columnIndex(QStringLiteral("UniqueID"));
    for (; !rows.atEnd(); rows.next()) {
        read.items.append(std::allocate_shared<TK3Record>(allocator, db, rows, loadTime));
        read.keys.append(lookupKey(read.items.constLast()->UniqueID));
        read.keyHashes.push_back(keyHash(read.keys.constLast()));
        const QByteArrayView uid = rows.utf8(uidColumn);
        read.bytesHashes.push_back(bytesHash(std::string_view(uid.data(), size_t(uid.size()))));
        read.uidBytes.insert(read.uidBytes.end(), uid.begin(), uid.end());
        read.uidEnds.push_back(read.uidBytes.size());
    }
    RequireComplete(database, rows, table);
    return read;
}

// From this many items on, a library is read by several readers.
constexpr qint64 kSeveralReadersItems = 4000;

// Splits "EntireInventory" into count ranges of rowids of about the same length; empty when the
// table cannot be read by rowid. rows receives how many rows it has, up to kSeveralReadersItems.
QList<TableRange> splitEvenly(Database& database, int count, qint64* rows)
{
    const QString table = QStringLiteral("EntireInventory");
    *rows = 0;
    QList<TableRange> ranges;
    if (!IsStoredWithRowids(database, table))
        return ranges;
    RowSet bounds = database.select(rowidBoundsQuery(table));
    requireUndamaged(bounds, table);
    if (bounds.hasError() || bounds.atEnd() || bounds.isNull(0))
        return ranges;
    const qint64 first = bounds.integer(0);
    const qint64 last = bounds.integer(1);
    bounds = RowSet();
    // The rowids say nothing of how many rows there are: another tool may have put one anywhere.
    // Counted only as far as the choice of readers needs, which spares walking a large table.
    RowSet counted = database.select(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT ?)").arg(table),
                                     {kSeveralReadersItems});
    requireUndamaged(counted, table);
    if (counted.hasError() || counted.atEnd())
        return ranges;
    *rows = counted.integer(0);
    qint64 from = first;
    for (int part = 1; part < count; ++part) {
        const qint64 to = std::max(from, rowidPartWay(first, last, part, count));
        ranges.append(TableRange::between(from, to));
        from = to;
    }
    ranges.append(TableRange::fromOn(from));
    return ranges;
}

// Reads every item table with several readers, each on its own connection to the working copy
// and each on its own rows, which belong to its own items. False when the rows of an item turned
// out spread over two readers' ranges (a table not stored item by item), or a table cannot be read
// by rowid: the items must then be read again, new, by one reader.
bool readInParallel(Database& database, const FieldsQuery& query, const ItemIndex& index, int count)
{
    // More parts than readers, each taken by whichever reader is free: on a busy machine a reader
    // that gets less of a core reads fewer parts, and the others do not wait for it. The ranges
    // come from the main connection, before any reader starts.
    struct Task {
        qsizetype table; // in itemTables() order: ItemFields, then the tables of forEachPartTable
        TableRange range;
    };
    std::vector<Task> tasks;
    for (qsizetype table = 0; table < itemTables().size(); ++table) {
        const QList<TableRange> split = splitTable(database, itemTables().at(table), count * kPartsPerReader);
        if (split.isEmpty())
            return false;
        for (const TableRange& range : split)
            tasks.push_back({table, range});
    }
    // Who has an item's rows of each table: the task that met them first.
    std::vector<std::vector<std::atomic<int>>> claims(size_t(itemTables().size()));
    for (auto& owners : claims) {
        owners = std::vector<std::atomic<int>>(size_t(index.size()));
        for (auto& owner : owners)
            owner.store(-1, std::memory_order_relaxed);
    }
    std::atomic<size_t> nextTask{0};
    ReadFailure failure;
    runReaders(database, count, failure, [&](Database& connection, int) {
        TextInterner interner;
        for (size_t at = nextTask.fetch_add(1); at < tasks.size() && !failure.stop(); at = nextTask.fetch_add(1)) {
            const Task& task = tasks[at];
            const int taskID = int(at);
            if (task.table == 0) {
                readFields(connection, task.range, query, index, interner, &claims[0], taskID, failure);
                continue;
            }
            qsizetype table = 1;
            forEachPartTable([&]<typename Part>(const QString& name, const QString& property) {
                if (table++ == task.table)
                    readParts<Part>(connection, name, property, task.range, index, interner,
                                    &claims[size_t(task.table)], taskID, failure);
            });
        }
    });
    return !failure.interleaved;
}

// How many readers read the items: one for a small library, where starting them costs more than
// they save, and for a database that is not a file of its own.
int readerCount(int asked, qsizetype items, const Database& database)
{
    if (asked > 0)
        return database.filePath().isEmpty() ? 1 : asked;
    if (items < kSeveralReadersItems || database.filePath().isEmpty())
        return 1;
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}


// The rows of some items, as values ready to bind: made from the items on one thread and written
// by the database's thread. Each table's rows come in the order the item export writes them.
struct RowBatch
{
    enum Table : quint8 { Inventory, Fields, Reviews, Properties, Credits, GeneralValues, Tracks, TableCount };
    enum Type : quint8 { Null, Integer, Double, Text, StaticText, Blob };
    struct Value {
        Type type = Null;
        union {
            qint64 integer;
            double number;
            const char* staticText; // bytes that outlive the batch (the stored names)
        };
        size_t offset = 0; // Text: where in text; Blob: index in blobs
        size_t size = 0;
    };
    struct Row {
        Table table;
        quint32 first; // index of its first value
        quint32 count;
    };

    std::vector<Row> rows;
    std::vector<Value> values;
    std::vector<QByteArray> blobs;
    // The UTF-8 of every text of the batch, one after the other.
    std::unique_ptr<char[]> text;
    size_t textSize = 0;
    size_t textCapacity = 0;

    void clear()
    {
        rows.clear();
        values.clear();
        blobs.clear();
        textSize = 0;
    }

    // Room for extra more bytes of text; the old text stays where its offsets say.
    char* reserveText(size_t extra)
    {
        if (textSize + extra > textCapacity) {
            const size_t capacity = std::max(textCapacity * 2, textSize + extra + 64 * 1024);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            if (textSize)
                std::memcpy(bigger.get(), text.get(), textSize);
            text = std::move(bigger);
            textCapacity = capacity;
        }
        return text.get() + textSize;
    }
};

// Turns items into rows: every value of the rows the item export writes (TK3Record::
// ExportAsDBRecord_Basics, ExportAsDBRecord_Fields and the parts' ExportAsDBRecord), with the
// same columns, types and order, already converted to what is bound. Reads the items only.
class RowMaker
{
public:
    RowMaker() = default;
    RowMaker(const RowMaker&) = delete;
    RowMaker& operator=(const RowMaker&) = delete;
    ~RowMaker()
    {
        for (const auto& source : m_spans)
            source->endReadSpan();
    }

    void make(const TK3Record& item, RowBatch& batch)
    {
        m_batch = &batch;
        const size_t uid = addTextValue(item.UniqueID);
        m_uid = batch.values[uid];
        startRow(RowBatch::Inventory);
        addUid();
        addInteger(item.RecordType);
        const TK3Record::StoredLayout& layout = TK3Record::StoredLayoutFor(item.RecordType);
        for (const QList<const TK3Record::Property*>* group : layout.groups) {
            for (const TK3Record::Property* p : *group)
                makeField(item, *p);
        }
        const QList<TK3RecordReview>& reviews = item.ProductReviews;
        for (qsizetype i = 0; i < reviews.size(); ++i)
            makeReview(reviews.at(i), i);
        makePairs(RowBatch::Properties, item.AdditionalValues);
        const QList<TK3RecordCredits>& credits = item.Credits;
        for (qsizetype i = 0; i < credits.size(); ++i) {
            startRow(RowBatch::Credits);
            addUid();
            addInteger(i);
            addText(credits.at(i).Name);
            addText(credits.at(i).Role);
        }
        if (layout.customFields)
            makePairs(RowBatch::GeneralValues, item.z_MiscellaneousItemsCustomFields);
        if (layout.tracks) {
            const QList<TK3RecordMusicTrack>& tracks = item.z_MusicTracks;
            for (qsizetype i = 0; i < tracks.size(); ++i)
                makeTrack(tracks.at(i), i);
        }
        m_batch = nullptr;
    }

private:
    // The ItemFields row of a stored property unless its value is empty, as the item's own export
    // writes it.
    void makeField(const TK3Record& item, const TK3Record::Property& property)
    {
        // A long free text goes out as it is held, without a QString made of it.
        const auto* compact = std::get_if<TK3Record::FieldRef<CompactText>>(&property.member);
        QString text;
        if (compact ? item.Get(*compact).isEmpty() : !item.StoredFieldText(property, text))
            return;
        startRow(RowBatch::Fields);
        addStaticText(storedName(property));
        addUid();
        addInteger(property.typeCode);
        if (compact)
            addCompactText(item.Get(*compact));
        else
            addText(text);
        if (property.kind == TK3Record::PropertyKind::Picture)
            addBlob(pictureBytes(item, property));
        else
            addNull();
    }

    // The picture's bytes; throws when they cannot be read, since the item must not be written
    // without its picture. The pictures of an opened document are read within one span of its
    // copy for the whole save: a read of its own for each picture cost more than the rows.
    QByteArray pictureBytes(const TK3Record& item, const TK3Record::Property& property)
    {
        const EncodedPicture& picture = item.Get<EncodedPicture>(property);
        if (picture.isInDocument()) {
            std::shared_ptr<DocumentPictureSource> source = picture.documentSource();
            if (source && std::find(m_spans.begin(), m_spans.end(), source) == m_spans.end()) {
                source->beginReadSpan();
                m_spans.push_back(std::move(source));
            }
        }
        QByteArray bytes;
        QString problem;
        if (!picture.readEncoded(&bytes, &problem))
            throw std::runtime_error(problem.toStdString());
        return bytes;
    }

    void makeReview(const TK3RecordReview& review, qsizetype order)
    {
        startRow(RowBatch::Reviews);
        addUid();
        addInteger(order);
        addCompactText(review.Content);
        const QString date = review.DateColumnText();
        if (!date.isNull())
            addText(date);
        else
            addNull();
        addText(review.Location);
        addText(review.Nickname);
        addDouble(review.Rating);
        addText(review.Reviewer);
        addText(review.Title);
    }

    void makePairs(RowBatch::Table table, const QList<TK3RecordAdditionalValue>& values)
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            startRow(table);
            addUid();
            addInteger(i);
            addText(values.at(i).Name);
            addText(values.at(i).Value);
        }
    }

    void makeTrack(const TK3RecordMusicTrack& track, qsizetype order)
    {
        startRow(RowBatch::Tracks);
        addUid();
        addInteger(order);
        const TK3RecordMusicTrack::ExtraFields& extras = track.Extras();
        addText(track.Artist);
        addText(extras.Comments);
        addInteger(track.Disc);
        // As text: a number would keep only 15 significant digits in the TEXT column.
        addText(UniversalExtension::Double2StoreStrQOZ(track.Duration));
        if (extras.Link)
            addText(extras.Link->GetXML());
        else
            addNull();
        addText(extras.LinkComments);
        addText(track.Name);
        addInteger(track.Number);
    }

    // The stored name of a property in UTF-8, converted once per save.
    const QByteArray& storedName(const TK3Record::Property& property)
    {
        auto it = m_storedNames.find(&property);
        if (it == m_storedNames.end())
            it = m_storedNames.emplace(&property, property.storedName.toUtf8()).first;
        return it->second;
    }

    void startRow(RowBatch::Table table)
    {
        m_batch->rows.push_back({table, quint32(m_batch->values.size()), 0});
    }
    RowBatch::Value& addValue(RowBatch::Type type)
    {
        ++m_batch->rows.back().count;
        RowBatch::Value& value = m_batch->values.emplace_back();
        value.type = type;
        return value;
    }
    void addNull() { addValue(RowBatch::Null); }
    void addInteger(qint64 integer) { addValue(RowBatch::Integer).integer = integer; }
    void addDouble(double number) { addValue(RowBatch::Double).number = number; }
    void addUid()
    {
        ++m_batch->rows.back().count;
        m_batch->values.push_back(m_uid);
    }
    void addStaticText(const QByteArray& utf8)
    {
        RowBatch::Value& value = addValue(RowBatch::StaticText);
        value.staticText = utf8.constData();
        value.size = size_t(utf8.size());
    }
    void addBlob(const QByteArray& bytes)
    {
        RowBatch::Value& value = addValue(RowBatch::Blob);
        value.offset = m_batch->blobs.size();
        m_batch->blobs.push_back(bytes);
    }
    // Text as QString::toUtf8 gives it.
    void addText(QStringView text)
    {
        ++m_batch->rows.back().count;
        m_batch->values.push_back(encode(text));
    }
    // Text held compactly, as QString::toUtf8 gives it: held UTF-8 is copied as it stands.
    void addCompactText(const CompactText& text)
    {
        ++m_batch->rows.back().count;
        RowBatch::Value value;
        value.type = RowBatch::Text;
        value.offset = m_batch->textSize;
        char* out = m_batch->reserveText(size_t(text.maxUtf8Size()));
        value.size = size_t(text.writeUtf8(out) - out);
        m_batch->textSize += value.size;
        m_batch->values.push_back(value);
    }
    // A text value outside any row (the item's identity); its index.
    size_t addTextValue(QStringView text)
    {
        m_batch->values.push_back(encode(text));
        return m_batch->values.size() - 1;
    }
    RowBatch::Value encode(QStringView text)
    {
        RowBatch::Value value;
        value.type = RowBatch::Text;
        value.offset = m_batch->textSize;
        char* out = m_batch->reserveText(size_t(text.size()) * 3);
        char* end = PreparedStatement::writeUtf8(text, out);
        value.size = size_t(end - out);
        m_batch->textSize += value.size;
        return value;
    }

    RowBatch* m_batch = nullptr;
    RowBatch::Value m_uid;
    std::unordered_map<const TK3Record::Property*, QByteArray> m_storedNames;
    // The documents whose pictures are read within a span until the rows are made.
    std::vector<std::shared_ptr<DocumentPictureSource>> m_spans;
};

// Writes batches of rows, every value bound. Each table's rows of a batch go in together, in their
// order, many rows to a statement: a statement run costs about as much again as the row it
// inserts, and the table's last page stays at hand. Only the order of the rows within each table
// counts (it gives their RawID); how the tables' rows interleave in the file does not.
class RowWriter
{
public:
    explicit RowWriter(Database& database) : m_database(database)
    {
        // Every statement is prepared before the first row, so a schema that does not take them is
        // found at once.
        for (int table = 0; table < RowBatch::TableCount; ++table) {
            if (!statement(RowBatch::Table(table), 1) || !statement(RowBatch::Table(table), kRowsPerStatement)) {
                m_valid = false;
                break;
            }
        }
    }

    bool isValid() const { return m_valid; }

    // False at the first statement refused; failedTable then says whose rows it held.
    bool write(const RowBatch& batch, RowBatch::Table* failedTable)
    {
        for (auto& rows : m_rowsOf)
            rows.clear();
        for (const RowBatch::Row& row : batch.rows)
            m_rowsOf[row.table].push_back(&row);
        for (int table = 0; table < RowBatch::TableCount; ++table) {
            const std::vector<const RowBatch::Row*>& rows = m_rowsOf[table];
            for (size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
                const size_t count = std::min(rows.size() - first, size_t(kRowsPerStatement));
                PreparedStatement* insert = statement(RowBatch::Table(table), int(count));
                if (!insert || !run(*insert, batch, rows.data() + first, count)) {
                    *failedTable = RowBatch::Table(table);
                    return false;
                }
            }
        }
        return true;
    }

private:
    static constexpr int kRowsPerStatement = 32;

    static bool run(PreparedStatement& insert, const RowBatch& batch, const RowBatch::Row* const* rows, size_t count)
    {
        const char* text = batch.text.get();
        int parameter = 1;
        for (size_t r = 0; r < count; ++r) {
            const RowBatch::Row& row = *rows[r];
            for (quint32 i = 0; i < row.count; ++i, ++parameter) {
                const RowBatch::Value& value = batch.values[row.first + i];
                switch (value.type) {
                case RowBatch::Null:
                    break; // every parameter is NULL after a run
                case RowBatch::Integer:
                    insert.bindInteger(parameter, value.integer);
                    break;
                case RowBatch::Double:
                    insert.bindDouble(parameter, value.number);
                    break;
                case RowBatch::Text:
                    insert.bindUtf8(parameter, QByteArrayView(text + value.offset, qsizetype(value.size)));
                    break;
                case RowBatch::StaticText:
                    insert.bindUtf8(parameter, QByteArrayView(value.staticText, qsizetype(value.size)));
                    break;
                case RowBatch::Blob:
                    insert.bindBlob(parameter, batch.blobs[value.offset]);
                    break;
                }
            }
        }
        return insert.run();
    }

    // The INSERT of rows rows into a table, prepared once.
    PreparedStatement* statement(RowBatch::Table table, int rows)
    {
        struct Columns {
            const char* table;
            std::initializer_list<const char*> names;
        };
        static const Columns kColumns[RowBatch::TableCount] = {
            {"EntireInventory", {"UniqueID", "RecordType"}},
            {"ItemFields", {"Name", "ParentRecordUID", "Type", "Value", "ValuePicture"}},
            {"ItemReviews",
             {"ParentRecordUID", "FieldOrder", "Content", "Date", "Location", "Nickname", "Rating", "Reviewer", "Title"}},
            {"ItemProperties", {"ParentRecordUID", "FieldOrder", "Name", "Value"}},
            {"ItemCredits", {"ParentRecordUID", "FieldOrder", "Name", "Role"}},
            {"ItemGeneralValues", {"ParentRecordUID", "FieldOrder", "Name", "Value"}},
            {"ItemMusicTracks",
             {"ParentRecordUID", "FieldOrder", "Artist", "Comments", "Disc", "Duration", "Link", "LinkComments",
              "TrackName", "TrackNumber"}},
        };
        std::unique_ptr<PreparedStatement>& slot = m_statements[table][size_t(rows - 1)];
        if (!slot) {
            const Columns& columns = kColumns[table];
            QString sql = QStringLiteral("INSERT INTO ") + Database::quoteIdentifier(QString::fromLatin1(columns.table))
                          + QStringLiteral(" (");
            QString marks = QStringLiteral("(");
            bool first = true;
            for (const char* name : columns.names) {
                if (!first) {
                    sql += QLatin1Char(',');
                    marks += QLatin1Char(',');
                }
                first = false;
                sql += Database::quoteIdentifier(QString::fromLatin1(name));
                marks += QLatin1Char('?');
            }
            marks += QLatin1Char(')');
            sql += QStringLiteral(") VALUES ") + marks;
            for (int r = 1; r < rows; ++r)
                sql += QLatin1Char(',') + marks;
            slot = std::make_unique<PreparedStatement>(m_database, sql);
        }
        return slot->isValid() ? slot.get() : nullptr;
    }

    Database& m_database;
    std::array<std::array<std::unique_ptr<PreparedStatement>, kRowsPerStatement>, RowBatch::TableCount> m_statements;
    std::array<std::vector<const RowBatch::Row*>, RowBatch::TableCount> m_rowsOf;
    bool m_valid = true;
};

// Items turned into rows on a second thread while this one writes the rows before them: turning
// an item's values into text costs about half as much as writing its rows.
class RowPipeline
{
public:
    RowPipeline(const QList<std::shared_ptr<TK3Record>>& items, qsizetype itemsPerBatch)
        : m_items(items), m_itemsPerBatch(itemsPerBatch)
    {
        for (auto& batch : m_batches)
            m_free.push_back(&batch);
        m_thread = AlternateSignalStack::StartThread([this] { produce(); });
    }
    ~RowPipeline()
    {
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // The next batch in item order; null when every item is done (or the maker failed: failed()).
    RowBatch* next()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_finished; });
        if (m_ready.empty())
            return nullptr;
        RowBatch* batch = m_ready.front();
        m_ready.pop_front();
        return batch;
    }
    // A batch written, to be filled again.
    void recycle(RowBatch* batch)
    {
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(batch);
        }
        m_changed.notify_all();
    }
    bool failed() const { return m_failed; }
    // What made the maker fail, when it said.
    QString failure() const
    {
        std::lock_guard lock(m_mutex);
        return m_failure;
    }

private:
    void produce()
    {
        qsizetype next = 0;
        try {
            while (next < m_items.size()) {
                RowBatch* batch = nullptr;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return !m_free.empty() || m_cancelled; });
                    if (m_cancelled)
                        break;
                    batch = m_free.back();
                    m_free.pop_back();
                }
                batch->clear();
                const qsizetype end = std::min(m_items.size(), next + m_itemsPerBatch);
                for (; next < end; ++next) {
                    if (const TK3Record* item = m_items.at(next).get())
                        m_maker.make(*item, *batch);
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_ready.push_back(batch);
                }
                m_changed.notify_all();
            }
        } catch (const std::exception& e) {
            std::lock_guard lock(m_mutex);
            m_failure = QString::fromStdString(e.what());
            m_failed = true;
        } catch (...) {
            m_failed = true;
        }
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
    }

    const QList<std::shared_ptr<TK3Record>>& m_items;
    const qsizetype m_itemsPerBatch;
    // Outlives the thread: the batches point at the stored names it keeps.
    RowMaker m_maker;
    RowBatch m_batches[4];
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RowBatch*> m_free;
    QString m_failure;
    std::deque<RowBatch*> m_ready;
    bool m_finished = false;
    bool m_cancelled = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// Below this many items the rows are made on the writing thread.
constexpr qsizetype kPipelineItems = 2000;
constexpr qsizetype kItemsPerBatch = 128;

} // namespace

UnreadableTable::UnreadableTable(QString table, QString reason)
    : std::runtime_error(QStringLiteral("Reading %1 failed: %2").arg(table, reason).toStdString()),
      m_table(std::move(table)), m_reason(std::move(reason))
{
}

void RequireComplete(Database& database, const RowSet& rows, const QString& table)
{
    if (!rows.hasError())
        return;
    requireUndamaged(rows, table);
    if ((rows.errorCode() & 0xff) == SQLITE_FULL && database.temporaryRoom() && database.temporaryRoom()->refused())
        throw UnreadableTable(table, kTakesMoreRoom);
    // A table that holds no row loses nothing when read as empty (an empty table of another
    // program's making whose columns the select names otherwise, say).
    const RowSet any = database.select(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Database::quoteIdentifier(table)));
    if (!any.hasError() && any.atEnd())
        return;
    requireUndamaged(any, table);
    throw UnreadableTable(table, rows.errorMessage());
}

TableKind KindOfTable(Database& database, const QString& table)
{
    // SQLite's own answer, not a reading of the stored definition: a comment after the columns
    // ("/* made by ... */", "-- v2") can hold any words and parentheses. The pragma names a
    // broken view (of a missing table, an unknown function) and a virtual table of a module not
    // loaded without failing.
    const RowSet entry = database.select(
        QStringLiteral("SELECT type, wr FROM pragma_table_list(?) WHERE schema = 'main'"), {table});
    if (entry.atEnd())
        return TableKind::Missing;
    const QString type = entry.text(0);
    if (type == QLatin1String("view"))
        return TableKind::View;
    if (type == QLatin1String("virtual"))
        return TableKind::Virtual;
    return entry.integer(1) != 0 ? TableKind::WithoutRowid : TableKind::Stored;
}

bool IsStoredWithRowids(Database& database, const QString& table)
{
    return KindOfTable(database, table) == TableKind::Stored;
}

namespace {

// The bytes of the database's pages in use, free pages left out (never below 0), as its connection
// tells them: the log, if any, is folded in by then. The file's size where SQLite tells nothing.
qint64 bytesInUse(Database& database)
{
    const QVariant pages = database.selectValue(QStringLiteral("PRAGMA page_count"));
    const QVariant free = database.selectValue(QStringLiteral("PRAGMA freelist_count"));
    const QVariant pageSize = database.selectValue(QStringLiteral("PRAGMA page_size"));
    if (!pages.isValid() || !free.isValid() || !pageSize.isValid())
        return QFileInfo(database.filePath()).size();
    return std::max<qint64>(0, (pages.toLongLong() - free.toLongLong()) * pageSize.toLongLong());
}

} // namespace

bool BoundReading(Database& database)
{
    const QStringList tables = TK3DatabaseQOZ::TableNames();
    const bool computed = std::any_of(tables.cbegin(), tables.cend(), [&](const QString& table) {
        const TableKind kind = KindOfTable(database, table);
        return kind == TableKind::View || kind == TableKind::Virtual;
    });
    if (!computed)
        return false;
    // Both bounds follow the bytes of the pages in use: a view reads no free page, and a library
    // whose pictures were deleted may keep hundreds of megabytes of them.
    const qint64 inUse = bytesInUse(database);
    // Work, not time: a real library on a slow disk or a busy machine takes longer, not more steps
    // (a whole open takes some 0.2 steps per byte of its file). A view whose recursion never ends
    // gives no row to count before it is stopped.
    constexpr qint64 kStepsPerByte = 16;
    constexpr qint64 kLeastSteps = 100'000'000;
    const qint64 budget = std::max(kLeastSteps, inUse * kStepsPerByte);
    auto steps = std::make_shared<std::atomic<qint64>>(0);
    // Room, not steps, bounds what SQLite writes meanwhile: one step can write a megabyte, and a
    // view that fills a materialized table writes all through its steps. The temporary files may
    // together hold the bytes in use, and some more for the sorts of a real library.
    constexpr qint64 kMoreRoom = qint64(128) << 20;
    auto room = std::make_shared<TemporaryRoom>(inUse + kMoreRoom);
    database.setInterruptCheck(
        [steps, budget] {
            return steps->fetch_add(Database::InterruptCheckSteps, std::memory_order_relaxed)
                       + Database::InterruptCheckSteps
                   > budget;
        },
        std::move(room));
    return true;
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
    const QString basics = QStringLiteral("Error Location: xInventoryItems.ExportRecordBasics()\nError Message: ");
    if (!db.WorkingDatabase)
        return fail(basics + QStringLiteral("no database"));
    RowWriter writer(*db.WorkingDatabase);
    if (!writer.isValid())
        return fail(basics + db.WorkingDatabase->errorMessage());
    auto refused = [&](RowBatch::Table table) {
        if (table == RowBatch::Inventory)
            return fail(basics + db.WorkingDatabase->errorMessage());
        return fail(QStringLiteral("Error Location: xInventoryItems.ExportRecordFields()"));
    };

    const auto unmade = [&](const QString& detail) {
        QString text = QStringLiteral("Error Location: xInventoryItems.ExportRecordFields()");
        if (!detail.isEmpty())
            text += QStringLiteral("\nError Message: ") + detail;
        return fail(text);
    };

    RowBatch::Table failedTable = RowBatch::Inventory;
    if (items.size() < kPipelineItems || QThread::idealThreadCount() < 2) {
        RowMaker maker;
        RowBatch batch;
        for (const std::shared_ptr<TK3Record>& item : items) {
            if (!item)
                continue;
            batch.clear();
            try {
                maker.make(*item, batch);
            } catch (const std::exception& e) {
                return unmade(QString::fromStdString(e.what()));
            }
            if (!writer.write(batch, &failedTable))
                return refused(failedTable);
        }
        return true;
    }
    RowPipeline pipeline(items, kItemsPerBatch);
    while (RowBatch* batch = pipeline.next()) {
        if (!writer.write(*batch, &failedTable))
            return refused(failedTable);
        pipeline.recycle(batch);
    }
    if (pipeline.failed())
        return unmade(pipeline.failure());
    return true;
}

QList<std::shared_ptr<TK3Record>> LoadItems(TK3DatabaseQOZ& db, bool* needsRepair, int readers, QList<QString>* keys,
                                            std::optional<QString>* repeatedID)
{
    QList<std::shared_ptr<TK3Record>> items;
    if (needsRepair)
        *needsRepair = false;
    if (repeatedID)
        repeatedID->reset();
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
        qint64 rows = 0;
        const int asked = readers > 0 ? readers : std::clamp(QThread::idealThreadCount(), 1, 8);
        const QList<TableRange> ranges = splitEvenly(database, asked * kPartsPerReader, &rows);
        count = ranges.isEmpty() ? 1 : readerCount(readers, rows, database);
        if (count > 1) {
            // The items are made by the readers too: each one's memory is then first touched by
            // the thread that fills it, and on several cores at once. The parts go to whichever
            // reader is free, and keep their order.
            read.resize(size_t(ranges.size()));
            std::atomic<qsizetype> nextPart{0};
            ReadFailure failure;
            runReaders(database, count, failure, [&](Database& connection, int) {
                for (qsizetype part = nextPart.fetch_add(1); part < ranges.size() && !failure.stop();
                     part = nextPart.fetch_add(1))
                    read[size_t(part)] = readItemRows(db, connection, ranges.at(part), loadTime);
            });
        }
    }
    if (count == 1)
        read.push_back(readItemRows(db, database, TableRange(), loadTime));
    qCDebug(lcLoadSteps) << "items made by" << count << "readers:" << timer.elapsed() << "ms";

    ItemIndex index;
    size_t total = 0;
    size_t totalBytes = 0;
    for (const ItemsRead& part : std::as_const(read)) {
        total += size_t(part.items.size());
        totalBytes += part.uidBytes.size();
    }
    index.reserve(total, totalBytes);
    items.reserve(qsizetype(total));
    for (ItemsRead& part : read) {
        bool emptyID = false;
        if ((index.addPart(part, &emptyID) || emptyID) && needsRepair)
            *needsRepair = true;
        items.append(std::move(part.items));
    }
    read.clear();
    index.finish();
    if (repeatedID)
        *repeatedID = index.repeatedID();
    qCDebug(lcLoadSteps) << items.size() << "items made and indexed by" << count << "readers:" << timer.restart() << "ms";

    const FieldsQuery fields = fieldsQuery(db, database);
    if (count > 1) {
        if (readInParallel(database, fields, index, count)) {
            qCDebug(lcLoadSteps) << "fields and parts read by" << count << "readers:" << timer.elapsed() << "ms";
            if (keys)
                *keys = index.keys();
            return items;
        }
        // Rows of one item in two readers' ranges: read again, into new items, by one reader.
        return LoadItems(db, needsRepair, 1, keys, repeatedID);
    }
    TextInterner interner;
    ReadFailure failure;
    readFields(database, TableRange(), fields, index, interner, nullptr, 0, failure);
    forEachPartTable([&]<typename Part>(const QString& name, const QString& property) {
        readParts<Part>(database, name, property, TableRange(), index, interner, nullptr, 0, failure);
    });
    qCDebug(lcLoadSteps) << "fields and parts read by one reader:" << timer.elapsed() << "ms";
    if (keys)
        *keys = index.keys();
    return items;
}

} // namespace LibraryItemStorage

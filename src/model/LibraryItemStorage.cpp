#include "LibraryItemStorage.h"

#include "Database.h"
#include "ExtensionDate.h"
#include "PreparedStatement.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <QDateTime>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numeric>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace LibraryItemStorage {

namespace {

const QString kFailure = QStringLiteral("Failed to save database as the database returned an error.");

QString lookupKey(const QString& uid)
{
    // Identities compare without letter case, like every other key of the document.
    return uid.toCaseFolded();
}

// Finds the item a row belongs to by the row's "ParentRecordUID". An item's rows mostly come one
// after the other, so the last answer is kept and the hash is asked only when the owner changes:
// a load of 100,000 items reads well over a million such rows.
class OwnerLookup
{
public:
    explicit OwnerLookup(const QHash<QString, TK3Record*>& itemsByID) : m_itemsByID(itemsByID) {}

    // Null when no loaded item has that identity.
    TK3Record* find(QByteArrayView uid)
    {
        const std::string_view bytes(uid.data(), size_t(uid.size()));
        if (!m_known || bytes != m_lastUID) {
            m_lastUID.assign(bytes);
            m_known = true;
            m_lastItem = m_itemsByID.value(lookupKey(QString::fromUtf8(uid)));
        }
        return m_lastItem;
    }

private:
    const QHash<QString, TK3Record*>& m_itemsByID;
    std::string m_lastUID;
    bool m_known = false;
    TK3Record* m_lastItem = nullptr;
};

// Puts every item's parts in "FieldOrder" order, keeping the reading order among equal positions.
// placed holds each part's item and position in the order the parts were appended.
template <typename Part>
void putInFieldOrder(const std::vector<std::pair<TK3Record*, qint64>>& placed, QList<Part> TK3Record::*list)
{
    QHash<TK3Record*, QList<qint64>> positions;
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
        QList<Part>& parts = it.key()->*list;
        QList<Part> sorted;
        sorted.reserve(parts.size());
        for (qsizetype index : permutation)
            sorted.append(std::move(parts[index]));
        parts = std::move(sorted);
    }
}

// Reads a part table into the items' lists, each list in "FieldOrder" order. The rows are read as
// stored, which is item by item and in order for every document this program wrote, and only the
// lists that came out of order are sorted afterwards: sorting the whole table in the query cost
// more than all the rest of reading it.
template <typename Part>
void loadParts(TK3DatabaseQOZ& db, const QString& table, const QHash<QString, TK3Record*>& itemsByID,
               QList<Part> TK3Record::*list)
{
    RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT * FROM %1").arg(table));
    const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
    const int orderColumn = rows.columnIndex(QStringLiteral("FieldOrder"));
    const typename Part::Columns columns(rows);
    OwnerLookup owners(itemsByID);
    std::vector<std::pair<TK3Record*, qint64>> placed;
    bool inOrder = true;
    TK3Record* previous = nullptr;
    qint64 previousPosition = 0;
    for (; !rows.atEnd(); rows.next()) {
        TK3Record* item = owners.find(rows.utf8(parentColumn));
        if (!item)
            continue;
        const qint64 position = rows.integer(orderColumn);
        // Out of order: an item's rows not one after the other, or a position lower than the last.
        if (item != previous ? !(item->*list).isEmpty() : position < previousPosition)
            inOrder = false;
        previous = item;
        previousPosition = position;
        (item->*list).append(Part(rows, columns));
        placed.emplace_back(item, position);
    }
    if (!inOrder)
        putInFieldOrder(placed, list);
}


// Shortest text that reads back to the same float, "." as decimal separator, as the item's own
// export writes it.
QString singleText(float value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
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
    RowMaker() : m_quantity(TK3Record::PropertyNamed(QStringLiteral("Quantity"))) {}

    void make(const TK3Record& item, RowBatch& batch)
    {
        m_batch = &batch;
        const size_t uid = addTextValue(item.UniqueID);
        m_uid = batch.values[uid];
        startRow(RowBatch::Inventory);
        addUid();
        addInteger(item.RecordType);
        for (const TK3Record::Property* p : TK3Record::StoredGroup(-1))
            makeField(item, *p);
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
        // A kind of -1 (a damaged or foreign document) has no group of its own: the general group is
        // written once.
        if (item.RecordType != -1) {
            for (const TK3Record::Property* p : TK3Record::StoredGroup(item.RecordType))
                makeField(item, *p);
        }
        if (item.RecordType == TK3Record::KindMiscellaneous)
            makePairs(RowBatch::GeneralValues, item.z_MiscellaneousItemsCustomFields);
        if (item.RecordType == TK3Record::KindMusic) {
            const QList<TK3RecordMusicTrack>& tracks = item.z_MusicTracks;
            for (qsizetype i = 0; i < tracks.size(); ++i)
                makeTrack(tracks.at(i), i);
        }
        m_batch = nullptr;
    }

private:
    // The ItemFields row of a stored property unless its value is empty. What counts as empty and
    // how a value is written as text are those of TK3Record::ExportAsDBRecord_Fields.
    void makeField(const TK3Record& item, const TK3Record::Property& property)
    {
        using PK = TK3Record::PropertyKind;
        const QString* text = nullptr;
        QString formatted;
        const EncodedPicture* picture = nullptr;
        switch (property.kind) {
        case PK::Text:
            text = &item.Get<QString>(property);
            if (text->isEmpty())
                return;
            break;
        case PK::Integer:
        case PK::SortDirection: {
            const qint64 value = item.Get<qint64>(property);
            // A quantity of 0 is a real count: without a row it would read back as the default 1.
            if (value == 0 && &property != m_quantity)
                return;
            formatted = QString::number(value);
            break;
        }
        case PK::Number: {
            const double value = item.Get<double>(property);
            if (value == 0)
                return;
            formatted = UniversalExtension::Double2StoreStrQOZ(value);
            break;
        }
        case PK::Single: {
            const float value = item.Get<float>(property);
            if (value == 0)
                return;
            formatted = singleText(value);
            break;
        }
        case PK::Flag:
            if (!item.Get<bool>(property))
                return;
            formatted = QStringLiteral("True");
            break;
        case PK::Date: {
            const QDateTime& value = item.Get<QDateTime>(property);
            if (!value.isValid())
                return;
            formatted = ExtensionDate::ISO8601TimeStampQOZ(value);
            break;
        }
        case PK::FileReference: {
            const auto& value = item.Get<std::shared_ptr<SmartFolderItemQOZ>>(property);
            if (!value)
                return;
            formatted = value->GetXML();
            break;
        }
        case PK::Picture:
            picture = &item.Get<EncodedPicture>(property);
            if (picture->isNull())
                return;
            break;
        default:
            return;
        }
        startRow(RowBatch::Fields);
        addStaticText(storedName(property));
        addUid();
        addInteger(property.typeCode);
        addText(text ? *text : formatted);
        if (picture)
            addBlob(picture->encoded());
        else
            addNull();
    }

    void makeReview(const TK3RecordReview& review, qsizetype order)
    {
        startRow(RowBatch::Reviews);
        addUid();
        addInteger(order);
        addText(review.Content);
        if (review.ReviewDate.isValid()) {
            // A wall-clock time without a zone, read back as local time (see TK3RecordReview).
            const QDateTime local = review.ReviewDate.toLocalTime();
            const QDate d = local.date();
            const QTime t = local.time();
            addText(QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(),
                                      t.minute(), t.second()));
        } else {
            addNull();
        }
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
        addText(track.Artist);
        addText(track.Comments);
        addInteger(track.Disc);
        // As text: a number would keep only 15 significant digits in the TEXT column.
        addText(UniversalExtension::Double2StoreStrQOZ(track.Duration));
        if (track.Link)
            addText(track.Link->GetXML());
        else
            addNull();
        addText(track.LinkComments);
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

    const TK3Record::Property* m_quantity;
    RowBatch* m_batch = nullptr;
    RowBatch::Value m_uid;
    std::unordered_map<const TK3Record::Property*, QByteArray> m_storedNames;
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
        m_thread = std::thread([this] { produce(); });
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
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<RowBatch*> m_free;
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

    RowBatch::Table failedTable = RowBatch::Inventory;
    if (items.size() < kPipelineItems || QThread::idealThreadCount() < 2) {
        RowMaker maker;
        RowBatch batch;
        for (const std::shared_ptr<TK3Record>& item : items) {
            if (!item)
                continue;
            batch.clear();
            maker.make(*item, batch);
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
        return fail(QStringLiteral("Error Location: xInventoryItems.ExportRecordFields()"));
    return true;
}

QList<std::shared_ptr<TK3Record>> LoadItems(TK3DatabaseQOZ& db, bool* needsRepair)
{
    QList<std::shared_ptr<TK3Record>> items;
    if (needsRepair)
        *needsRepair = false;
    if (!db.WorkingDatabase)
        return items;
    Database& database = *db.WorkingDatabase;

    QHash<QString, TK3Record*> itemsByID;
    // Items without a stored DateAdded keep the time of loading, read once for all of them.
    const QDateTime loadTime = QDateTime::currentDateTime();
    for (RowSet rows = database.select(QStringLiteral("select * from EntireInventory")); !rows.atEnd(); rows.next()) {
        auto item = std::make_shared<TK3Record>(db, rows, loadTime);
        const QString key = lookupKey(item->UniqueID);
        if ((key.isEmpty() || itemsByID.contains(key)) && needsRepair)
            *needsRepair = true;
        itemsByID.insert(key, item.get()); // a repeated identity points to the later item
        items.append(std::move(item));
    }

    // The field rows come in no particular order: each is applied to its item as it is read,
    // which gives the same items as gathering every item's rows into a dictionary first.
    {
        RowSet rows = database.select(QStringLiteral("select * from ItemFields"));
        const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
        const TK3Record::ItemFieldsColumns columns(rows);
        OwnerLookup owners(itemsByID);
        for (; !rows.atEnd(); rows.next()) {
            if (TK3Record* item = owners.find(rows.utf8(parentColumn)))
                item->LoadFromDBRecord_ApplyDBField(rows, columns);
        }
    }

    loadParts(db, QStringLiteral("ItemCredits"), itemsByID, &TK3Record::Credits);
    loadParts(db, QStringLiteral("ItemProperties"), itemsByID, &TK3Record::AdditionalValues);
    loadParts(db, QStringLiteral("ItemGeneralValues"), itemsByID, &TK3Record::z_MiscellaneousItemsCustomFields);
    loadParts(db, QStringLiteral("ItemReviews"), itemsByID, &TK3Record::ProductReviews);
    loadParts(db, QStringLiteral("ItemMusicTracks"), itemsByID, &TK3Record::z_MusicTracks);
    return items;
}

} // namespace LibraryItemStorage

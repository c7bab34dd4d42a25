#include "LibraryItemStorage.h"

#include "Database.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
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

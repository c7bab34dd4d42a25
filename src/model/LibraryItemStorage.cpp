#include "LibraryItemStorage.h"

#include "Database.h"
#include "RowSet.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"

#include <QHash>

namespace LibraryItemStorage {

namespace {

const QString kFailure = QStringLiteral("Failed to save database as the database returned an error.");

QString lookupKey(const QString& uid)
{
    // Identities compare without letter case, like every other key of the document.
    return uid.toCaseFolded();
}

template <typename Part>
void loadParts(TK3DatabaseQOZ& db, const QString& table, const QHash<QString, TK3Record*>& itemsByID,
               QList<Part> TK3Record::*list)
{
    RowSet rows = db.WorkingDatabase->select(QStringLiteral("SELECT * FROM %1 ORDER BY ParentRecordUID,FieldOrder").arg(table));
    const int parentColumn = rows.columnIndex(QStringLiteral("ParentRecordUID"));
    for (; !rows.atEnd(); rows.next()) {
        TK3Record* item = itemsByID.value(lookupKey(rows.text(parentColumn)));
        if (item)
            (item->*list).append(Part(db, rows));
    }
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
    for (RowSet rows = database.select(QStringLiteral("select * from EntireInventory")); !rows.atEnd(); rows.next()) {
        auto item = std::make_shared<TK3Record>(db, rows);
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
        for (; !rows.atEnd(); rows.next()) {
            if (TK3Record* item = itemsByID.value(lookupKey(rows.text(parentColumn))))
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

#pragma once

#include "DatabaseRow.h"
#include "TableDef.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class RowSet;
class TK3DatabaseQOZ;

// The library document's configuration record, stored as the single row of the table
// "Configuration": a compatibility version, the creation and modification date-times and the IDs
// issued per record class since the document was opened or last saved.
class TK3DBConfiguration
{
public:
    // A fresh record: version 0, both dates now, empty lists.
    TK3DBConfiguration();
    // The record read from the row the row set stands on (the row set is not moved). Columns are
    // found by name without letter case; missing ones leave their field empty, others are ignored.
    explicit TK3DBConfiguration(const RowSet& rows);
    virtual ~TK3DBConfiguration() = default;

    // Resets the record (lists emptied, modification date now; the creation date is kept, or now
    // when the record has none) and returns the row to insert into "Configuration".
    virtual DatabaseRow ExportAsDBRecord();

    // The definition of the table "Configuration" (eight columns, UniqueID the indexed key).
    static std::shared_ptr<TableDef> ExportAsDBSpec(TK3DatabaseQOZ& database);

    // "2024-03-05 14:07:09" in local time: the form of the date columns.
    static QString SQLDateTimeText(const QDateTime& value);

    QDateTime DateModified;
    QDateTime DateCreated;
    qint64 CompatibilityVersion = 0;
    QStringList UsedBorrowerAccountUIDs;
    QStringList UsedBorrowRecordUIDs;
    QStringList UsedCollectionUIDs;
    QStringList UsedItemUIDs;

private:
    void Reset();
};

#pragma once

#include <QString>

class DatabaseRow;
class RowSet;
class TK3DatabaseQOZ;

// One free name/value pair of an item. Serves both an item's additional values ("ItemProperties")
// and a miscellaneous item's custom fields ("ItemGeneralValues"); both tables have the same form.
class TK3RecordAdditionalValue
{
public:
    TK3RecordAdditionalValue();
    // Fills the value from the current row of rs; the database is not used and rs is not moved.
    TK3RecordAdditionalValue(TK3DatabaseQOZ& db, const RowSet& rs);
    // Where the columns it reads stand in a query's rows: found once, then used for every row.
    struct Columns {
        explicit Columns(const RowSet& rs);
        int name = -1;
        int value = -1;
    };
    TK3RecordAdditionalValue(const RowSet& rs, const Columns& columns);
    TK3RecordAdditionalValue(const QString& name, const QString& value);
    TK3RecordAdditionalValue(const TK3RecordAdditionalValue& other) = default;
    TK3RecordAdditionalValue& operator=(const TK3RecordAdditionalValue& other) = default;

    // A new row owned by parentUID at position fieldOrder (not yet inserted).
    DatabaseRow ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const;
    // Empties both texts.
    void Reset();

    bool operator==(const TK3RecordAdditionalValue& other) const = default;

    QString Name;
    QString Value;
};

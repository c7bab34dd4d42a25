#pragma once

#include <QString>

class DatabaseRow;
class RowSet;
class TK3DatabaseQOZ;

// One person credited for an item: a name and a free-text role. Stored one row per credit in
// "ItemCredits", in the order of the item's list.
class TK3RecordCredits
{
public:
    TK3RecordCredits();
    // Fills the credit from the current row of rs; the database is not used and rs is not moved.
    TK3RecordCredits(TK3DatabaseQOZ& db, const RowSet& rs);
    // Where the columns it reads stand in a query's rows: found once, then used for every row.
    struct Columns {
        explicit Columns(const RowSet& rs);
        int name = -1;
        int role = -1;
    };
    TK3RecordCredits(const RowSet& rs, const Columns& columns);
    TK3RecordCredits(const QString& name, const QString& role);
    TK3RecordCredits(const TK3RecordCredits& other) = default;
    TK3RecordCredits& operator=(const TK3RecordCredits& other) = default;

    // A new row for "ItemCredits" owned by parentUID at position fieldOrder (not yet inserted).
    DatabaseRow ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const;

    bool operator==(const TK3RecordCredits& other) const = default;

    QString Name;
    QString Role;

private:
    void Reset();
};

#pragma once

#include "CompactText.h"
#include "ExtensionDate.h"

#include <QDateTime>
#include <QString>

class DatabaseRow;
class RowSet;
class TK3DatabaseQOZ;

// One review of an item, stored one row per review in "ItemReviews".
class TK3RecordReview
{
public:
    TK3RecordReview();
    // Fills the review from the current row of rs; the database is not used and rs is not moved.
    TK3RecordReview(TK3DatabaseQOZ& db, const RowSet& rs);
    // Where the columns it reads stand in a query's rows: found once, then used for every row.
    struct Columns {
        explicit Columns(const RowSet& rs);
        int content = -1;
        int date = -1;
        int location = -1;
        int nickname = -1;
        int rating = -1;
        int reviewer = -1;
        int title = -1;
    };
    TK3RecordReview(const RowSet& rs, const Columns& columns);

    // A new row for "ItemReviews" owned by parentUID at position fieldOrder (not yet inserted).
    // The date goes in as DateColumnText gives it.
    DatabaseRow ExportAsDBRecord(const QString& parentUID, qint64 fieldOrder) const;
    // The "Date" text to write: the text read while ReviewDate is the date read from it, otherwise
    // local date-time text without a zone (the form older documents hold); a null string for no
    // date, which leaves the column NULL.
    QString DateColumnText() const;
    // The program's own form of a review date: "2024-03-10 14:05:00" in local time.
    static QString DateToColumnText(const QDateTime& value);

    bool operator==(const TK3RecordReview& other) const = default;

    CompactText Content; // often several hundred characters: held compactly
    QDateTime ReviewDate; // invalid when the review carries no date
    ExtensionDate::StoredDateText ReviewDateText; // the "Date" text ReviewDate was read from
    QString Location;
    QString Nickname;
    QString Title;
    QString Reviewer;
    double Rating = 0;

private:
    void Reset();
};

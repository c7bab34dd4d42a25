#pragma once

#include "ExtensionDate.h"

#include <QDateTime>
#include <QString>

#include <functional>

class DatabaseRow;
class RowSet;
class TK3DatabaseQOZ;

// One loan: one item lent to one borrower, with the moments of lending, due and return, a late
// fee per day and a note at each end. A loan is open while it holds no return (IsOpen). It reads itself
// from and writes itself to its row of "BorrowRecords" (a table the schema set-up declares), and
// answers how late it is and what it owes.
//
// Dates are stored as their calendar day only ("2024-03-15" in the date's own zone) and read back
// as 00:00:00 of that day in the current time zone.
class TK3BorrowRecord
{
public:
    // Reads the current "BorrowRecords" row; the row set is not moved and the document is not used.
    TK3BorrowRecord(TK3DatabaseQOZ& db, const RowSet& rows);
    TK3BorrowRecord();
    // A copy of every stored value; the legacy numbers are -1 whatever the source holds.
    TK3BorrowRecord(const TK3BorrowRecord& source);
    TK3BorrowRecord& operator=(const TK3BorrowRecord& source) = default;
    virtual ~TK3BorrowRecord();

    // The loan's "BorrowRecords" row; "RawID" is never set. The caller inserts it.
    virtual DatabaseRow ExportAsDBRecord_Basics() const;

    // Whole days past the due day, 0 or more: 0 for a returned loan or one without a lending or
    // due date; otherwise the calendar days (in the due date's zone) begun since the first moment
    // of the day after the due day. The time of day of DateDue never counts.
    virtual double DaysOverdue() const;
    virtual bool IsOverdue() const;
    // Whether the loan is still out: DateReturned holds no date and its column held no text but
    // blanks. A return the program cannot read is a return all the same: the item came back.
    bool IsOpen() const;
    bool IsReturned() const { return !IsOpen(); }
    // LateFeePerDay times DaysOverdue, unrounded; 0 when not overdue (so always 0 once returned).
    virtual double CalculateOverdueFee() const;

    // "Now" for the overdue arithmetic. Tests pin the clock with SetClockQOZ; an empty function
    // restores the system clock. Returns the function it replaces.
    using Clock = std::function<QDateTime()>;
    static Clock SetClockQOZ(Clock clock);
    static QDateTime NowQOZ();

    QString ParentBorrowerUID;
    qint64 Legacy_BorrowerUID = -1;
    QString ParentItemUID;
    qint64 Legacy_ItemUID = -1;
    QDateTime DateBorrowed;
    QDateTime DateDue;
    // Null while the loan is open (and where its stored text cannot be read: see IsOpen).
    QDateTime DateReturned;
    double LateFeePerDay = 0;
    QString NotesBorrowed;
    QString NotesReturned;
    QString UniqueID;
    qint64 Legacy_UniqueID = -1;
    // The texts the date columns held, written back while their dates are unchanged. A loan
    // opened again forgets DateReturnedText with its date.
    ExtensionDate::StoredDateText DateBorrowedText;
    ExtensionDate::StoredDateText DateDueText;
    ExtensionDate::StoredDateText DateReturnedText;

    // The date-only text a loan date is stored as: the calendar day in the date's own zone.
    static QString DateToColumnText(const QDateTime& value);

private:
    void Reset();
};

#include "TK3BorrowRecord.h"

#include "DatabaseRow.h"
#include "ExtensionDate.h"
#include "RecordRowReader.h"
#include "RowSet.h"

#include <QMutex>
#include <QTimeZone>

#include <algorithm>


namespace {

QMutex clockMutex;

TK3BorrowRecord::Clock& clockFunction()
{
    static TK3BorrowRecord::Clock clock;
    return clock;
}

// The first moment of a day in the zone of like: also where its midnight falls into a
// daylight-saving gap, and for a day the zone skipped whole the first moment after the skip. An
// offset goes only with a fixed-offset date: Qt warns about (and ignores) one given with local time.
QDateTime startOfDayLike(const QDate& day, const QDateTime& like)
{
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return ExtensionDate::FirstMomentOfDay(day, like.timeZone());
    case Qt::OffsetFromUTC:
        return day.startOfDay(Qt::OffsetFromUTC, like.offsetFromUtc());
    case Qt::UTC:
        return day.startOfDay(Qt::UTC);
    default:
        return ExtensionDate::FirstMomentOfDay(day);
    }
}

// The days of [from, to) that the zone of like skipped whole (Samoa's 30 December 2011), whose
// clocks went on by a day or more at once. Only such jumps are looked at, so that a loan overdue
// for years costs no walk over its days; and only where the zone's offset grew by half a day or
// more from before to after the range, since a skipped day adds a whole one (a day skipped and
// another repeated in between, as Samoa's 1892 and 2011 changes together, count as the calendar
// counts them).
qint64 daysSkippedLike(const QDate& from, const QDate& to, const QDateTime& before, const QDateTime& after,
                       const QDateTime& like)
{
    if (from >= to || (like.timeSpec() != Qt::TimeZone && like.timeSpec() != Qt::LocalTime))
        return 0;
    if (after.offsetFromUtc() - before.offsetFromUtc() < 43200)
        return 0;
    const QTimeZone zone = like.timeSpec() == Qt::TimeZone ? like.timeZone() : QTimeZone::systemTimeZone();
    if (!zone.isValid())
        return 0;
    constexpr int kDaySeconds = 86400;
    // A day before and after, in UTC, holds every jump that can skip a day of the range.
    const QDateTime first(from.addDays(-1), QTime(0, 0), Qt::UTC);
    const QDateTime last(to.addDays(1), QTime(0, 0), Qt::UTC);
    qint64 skipped = 0;
    for (const QTimeZone::OffsetData& jump : zone.transitions(first, last)) {
        const int before = zone.offsetFromUtc(jump.atUtc.addMSecs(-1));
        if (jump.offsetFromUtc - before < kDaySeconds)
            continue;
        const QDate lastBefore = jump.atUtc.addMSecs(-1).addSecs(before).date();
        const QDate firstAfter = jump.atUtc.addSecs(jump.offsetFromUtc).date();
        for (QDate day = std::max(lastBefore.addDays(1), from); day < firstAfter && day < to; day = day.addDays(1)) {
            if (startOfDayLike(day, like).date() != day)
                ++skipped;
        }
    }
    return skipped;
}

// The same moment in the zone of like.
QDateTime inZoneOf(const QDateTime& value, const QDateTime& like)
{
    switch (like.timeSpec()) {
    case Qt::TimeZone:
        return value.toTimeZone(like.timeZone());
    case Qt::OffsetFromUTC:
        return value.toOffsetFromUtc(like.offsetFromUtc());
    case Qt::UTC:
        return value.toUTC();
    default:
        return value.toLocalTime();
    }
}

// A loan date column: its text, with the date read from it.
ExtensionDate::StoredDateText readDate(const RowSet& rows, int column, QDateTime* value)
{
    return ExtensionDate::StoredDateText::Read(rows.isNull(column), RecordRowReader::Text(rows, column),
                                                &TK3BorrowRecord::DateToColumnText, value);
}

} // namespace

TK3BorrowRecord::TK3BorrowRecord(TK3DatabaseQOZ& db, const RowSet& rows)
{
    Q_UNUSED(db);
    Reset();
    const int count = rows.columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = rows.columnName(i);
        using RecordRowReader::IsColumn;
        if (IsColumn(name, u"DateBorrowed"))
            DateBorrowedText = readDate(rows, i, &DateBorrowed);
        else if (IsColumn(name, u"DateDue"))
            DateDueText = readDate(rows, i, &DateDue);
        else if (IsColumn(name, u"DateReturned"))
            DateReturnedText = readDate(rows, i, &DateReturned);
        else if (IsColumn(name, u"LateFeePerDay"))
            LateFeePerDay = rows.real(i);
        else if (IsColumn(name, u"NoteAtBorrow"))
            NotesBorrowed = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"NoteAtReturn"))
            NotesReturned = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"ParentBorrowerUID"))
            ParentBorrowerUID = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"ParentItemUID"))
            ParentItemUID = RecordRowReader::Text(rows, i);
        else if (IsColumn(name, u"UniqueID"))
            UniqueID = RecordRowReader::Text(rows, i);
    }
}

TK3BorrowRecord::TK3BorrowRecord()
{
    Reset();
}

TK3BorrowRecord::TK3BorrowRecord(const TK3BorrowRecord& source)
{
    Reset();
    DateBorrowed = source.DateBorrowed;
    DateDue = source.DateDue;
    DateReturned = source.DateReturned;
    DateBorrowedText = source.DateBorrowedText;
    DateDueText = source.DateDueText;
    DateReturnedText = source.DateReturnedText;
    LateFeePerDay = source.LateFeePerDay;
    NotesBorrowed = source.NotesBorrowed;
    NotesReturned = source.NotesReturned;
    ParentBorrowerUID = source.ParentBorrowerUID;
    ParentItemUID = source.ParentItemUID;
    UniqueID = source.UniqueID;
}

TK3BorrowRecord::~TK3BorrowRecord() = default;

QString TK3BorrowRecord::DateToColumnText(const QDateTime& value)
{
    // Every loan's dates are written at an open, to be compared with the texts read, and at a save:
    // a year of four digits by its digits, the same text as the general form; any other year by it.
    const QDate day = value.date();
    const int year = day.year();
    if (year >= 1000 && year <= 9999)
        return ExtensionDate::SqlDateDigits(day);
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

DatabaseRow TK3BorrowRecord::ExportAsDBRecord_Basics() const
{
    DatabaseRow row;
    // A missing date stays unset, so the inserted row holds NULL there; a date unchanged since it
    // was read goes back as the text it was read from.
    const auto date = [&row](const char* column, const QDateTime& value,
                             const ExtensionDate::StoredDateText& stored) {
        const QString text = stored.TextToWrite(value, &DateToColumnText);
        if (!text.isNull())
            row.setText(QLatin1String(column), text);
    };
    date("DateBorrowed", DateBorrowed, DateBorrowedText);
    date("DateDue", DateDue, DateDueText);
    date("DateReturned", DateReturned, DateReturnedText);
    row.setDouble(QStringLiteral("LateFeePerDay"), LateFeePerDay);
    row.setText(QStringLiteral("NoteAtBorrow"), NotesBorrowed);
    row.setText(QStringLiteral("NoteAtReturn"), NotesReturned);
    row.setText(QStringLiteral("ParentBorrowerUID"), ParentBorrowerUID);
    row.setText(QStringLiteral("ParentItemUID"), ParentItemUID);
    row.setText(QStringLiteral("UniqueID"), UniqueID);
    return row;
}

double TK3BorrowRecord::DaysOverdue() const
{
    if (IsReturned() || !DateBorrowed.isValid() || !DateDue.isValid())
        return 0;
    // Calendar days in the due date's zone, not spans of 24 hours: a day of 23 or 25 hours around
    // a daylight-saving change is one day of fees. A loan due on day D is 0 days overdue up to and
    // including 00:00:00 of D+1, 1 day from the next instant up to and including 00:00:00 of D+2.
    // Only the days the zone had count: a day its clocks skipped whole owes no fee.
    const QDate firstLateDay = DateDue.date().addDays(1);
    const QDateTime boundary = startOfDayLike(firstLateDay, DateDue);
    const QDateTime now = NowQOZ();
    if (!boundary.isValid() || !now.isValid() || now <= boundary)
        return 0;
    const QDateTime nowThere = inZoneOf(now, DateDue);
    const QDate today = nowThere.date();
    const qint64 days = firstLateDay.daysTo(today) - daysSkippedLike(firstLateDay, today, DateDue, nowThere, DateDue);
    return double(nowThere == startOfDayLike(today, DateDue) ? days : days + 1);
}

bool TK3BorrowRecord::IsOpen() const
{
    return !DateReturned.isValid() && !DateReturnedText.HeldText();
}

bool TK3BorrowRecord::IsOverdue() const
{
    return DaysOverdue() != 0;
}

double TK3BorrowRecord::CalculateOverdueFee() const
{
    const double days = DaysOverdue();
    if (days == 0)
        return 0;
    return LateFeePerDay * days;
}

TK3BorrowRecord::Clock TK3BorrowRecord::SetClockQOZ(Clock clock)
{
    QMutexLocker lock(&clockMutex);
    Clock previous = std::move(clockFunction());
    clockFunction() = std::move(clock);
    return previous;
}

QDateTime TK3BorrowRecord::NowQOZ()
{
    Clock clock;
    {
        QMutexLocker lock(&clockMutex);
        clock = clockFunction();
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void TK3BorrowRecord::Reset()
{
    Legacy_BorrowerUID = -1;
    Legacy_ItemUID = -1;
    Legacy_UniqueID = -1;
}

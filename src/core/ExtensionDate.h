#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// Dates as text and small operations on dates. A null QDateTime stands for "no date" (Nil).
namespace ExtensionDate {

// The ISO 8601 time stamp of a date in its own zone: "2013-10-12T10:05:09+02:00", or with "Z" for a
// zone of offset 0. Fractions of a second are not written. Throws NilObjectException on a null date.
QString ISO8601TimeStampQOZ(const QDateTime& value);
// Whether the text is exactly what ISO8601TimeStampQOZ writes for the date read from it, told
// without writing it: 20 or 25 characters that the reader takes as a valid date, a capital "T",
// and a capital "Z" or an offset other than zero with minutes under 60. Sets *value to that date
// when true; leaves it alone otherwise.
bool IsISO8601TimeStampQOZ(const QString& text, QDateTime* value);
// The SQL date of a day ("2013-10-12"), and the SQL date-time of a day and a time of day
// ("2013-10-12 10:05:09", no fraction of a second), their digits put in place: for the writers of
// a document's date columns, which its open and its save call on every row. The year is written in
// four digits with leading zeros, as "%04d" writes it. A null string for no day and for a day
// outside years 1 to 9999, whose text the caller writes its own way.
QString SqlDateDigits(const QDate& day);
QString SqlDateTimeDigits(const QDate& day, const QTime& time);

// Reads a time stamp written by ISO8601TimeStampQOZ, a plain number of seconds since 1970 (GMT),
// or an SQL date or date-time ("2013-10-12", "2013-10-12 10:05:09", local time: a date alone is
// the first moment of its day, a time the local clocks skip that day the first moment after the
// skip, as FirstMomentOfDay and LocalMomentOnDay give them). Anything else, dates that do not exist, and zone offsets
// that no zone has (beyond 14 hours) or that the written form cannot carry (a part of a minute),
// give a null QDateTime. Never throws.
QDateTime ParseTimeStampQOZ(const QString& text);
// The text a document's date column held, kept with the date read from it, so that a save gives
// back what it read while the date still holds that value: a text the program cannot read (no
// date), a time the local clocks skipped (read as another time), another form. Once the date
// holds another value, the program's own form of it is written. A text that the program's own
// form gives back from its date is not kept: most are not, and cost nothing more.
class StoredDateText
{
public:
    // The program's own text of a date in a column; called with valid dates only.
    using OwnForm = QString (*)(const QDateTime&);

    StoredDateText() = default;
    // Reads a column's text as ParseTimeStampQOZ does, into *value; null: the column held NULL
    // (nothing to keep), whatever text says.
    static StoredDateText Read(bool null, const QString& text, OwnForm ownForm, QDateTime* value);
    // The text to write for the date value: the text read while value is the date read from it,
    // otherwise ownForm's text of value, or a null string for no date (NULL, or no row).
    QString TextToWrite(const QDateTime& value, OwnForm ownForm) const;
    // Whether the column held more than blanks, also where it gave no date.
    bool HeldText() const;
    // Whether a text is kept (an empty one too, which is not NULL).
    bool Kept() const { return !mText.isNull(); }
    bool operator==(const StoredDateText& other) const
    {
        return Kept() == other.Kept() && mText == other.mText && mValue == other.mValue;
    }

private:
    QString mText;    // null where nothing is kept
    QDateTime mValue; // the date read from mText
};

// The date and time of day that a text ParseTimeStampQOZ reads shows on its own clock, without
// the local zone's rules: an SQL date or date-time as written (a date alone at 00:00, also where
// the local clocks skip that time), a time stamp with an offset at that offset, a number of
// seconds in local time. Given as a UTC date-time holding those fields; null where
// ParseTimeStampQOZ gives no date.
QDateTime ParseWallClockQOZ(const QString& text);
// A date in a text from outside the program (a file's cell, a link's value): as ParseTimeStampQOZ
// reads it, except a plain number of at most eight digits, which is no count of seconds: four
// digits alone are that year's 1 January, eight digits alone that form a real day (yyyyMMdd) that
// day, in local time from the day's first moment; any other such number gives no date.
QDateTime ParseOutsideDateQOZ(const QString& text);
// The day at that time of day in local time. Where the local clocks skip that time on the day (as
// some zones do at midnight), the first moment after the skip: 00:00 gives the day's first moment,
// 00:30 where 00:00 to 01:00 is skipped gives 01:00; where the rest of the day is skipped, the
// day's first moment; any time of a day skipped whole, the first moment after the skip.
QDateTime LocalMomentOnDay(const QDate& day, const QTime& time);
// The first moment of a day in local time (or in the zone given): 00:00, or where the clocks skip
// midnight the first moment the day has. A day the clocks skipped whole (Samoa's 30 December 2011)
// has no moment at all: it gives the first moment after the skip, on a later day. Null only for
// a day that is no date.
QDateTime FirstMomentOfDay(const QDate& day);
QDateTime FirstMomentOfDay(const QDate& day, const QTimeZone& zone);
// Whether local time (or the zone given) has the day at all: false only for a day its clocks
// skipped whole, whose first moment FirstMomentOfDay gives on a later day.
bool ZoneHasDay(const QDate& day);
bool ZoneHasDay(const QDate& day, const QTimeZone& zone);

// The date as users see it: the locale's medium date style, with the short (hours and minutes) or
// medium (with seconds) time style when withTime is true.
QString NiceDateQOZ(const QDateTime& value, bool shortTime, bool withTime);
// The date format of that medium style in a locale (what NiceDateQOZ shows a date without time in),
// for callers that show many dates in one locale.
QString MediumDateFormat(const QLocale& locale);

// Days in the month of the date: 28 to 31.
qint64 DaysInMonth(const QDateTime& value);

// The same wall-clock time in a fixed zone of the given offset (seconds east of GMT, truncated).
QDateTime CopyWithNewGMTOffset(const QDateTime& value, double offsetSeconds);

// Converts a count of seconds since 1904-01-01 00:00:00 local time (the older date scale) into a
// date in the current local zone; the current offset is applied to every date. A count that is not
// finite, or gives a moment outside years 1 to 9999 (as a plain number of seconds is read), gives
// a null QDateTime.
QDateTime NewDateTimeFromLegacyDateTotalSeconds(double totalSeconds);
// The same for a value of the older scale given as a date whose wall-clock fields count.
// Throws NilObjectException on a null date.
QDateTime NewDateTimeFromLegacyDate(const QDateTime& legacyDate);

// A copy with one part replaced. Nothing is clamped or carried: a combination that is no valid
// date or time throws InvalidArgumentException; a null date throws NilObjectException.
QDateTime SetYearQOZ(const QDateTime& value, qint64 year);
QDateTime SetMonthQOZ(const QDateTime& value, qint64 month);
QDateTime SetDayQOZ(const QDateTime& value, qint64 day);
QDateTime SetHourQOZ(const QDateTime& value, qint64 hour);
QDateTime SetMinuteQOZ(const QDateTime& value, qint64 minute);
QDateTime SetSecondQOZ(const QDateTime& value, qint64 second);

} // namespace ExtensionDate

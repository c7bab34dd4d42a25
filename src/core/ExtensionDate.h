#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates as text and small operations on dates. A null QDateTime stands for "no date" (Nil).
namespace ExtensionDate {

// The ISO 8601 time stamp of a date in its own zone: "2013-10-12T10:05:09+02:00", or with "Z" for a
// zone of offset 0. Fractions of a second are not written. Throws NilObjectException on a null date.
QString ISO8601TimeStampQOZ(const QDateTime& value);

// Reads a time stamp written by ISO8601TimeStampQOZ, a plain number of seconds since 1970 (GMT),
// or an SQL date or date-time ("2013-10-12", "2013-10-12 10:05:09", local time). Anything else,
// dates that do not exist, and zone offsets that no zone has (beyond 14 hours) or that the written
// form cannot carry (a part of a minute), give a null QDateTime. Never throws.
QDateTime ParseTimeStampQOZ(const QString& text);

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

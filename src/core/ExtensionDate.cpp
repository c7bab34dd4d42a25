#include "ExtensionDate.h"

#include "RuntimeException.h"
#include "UniversalExtension.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ExtensionDate {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

void requireDate(const QDateTime& value)
{
    if (!value.isValid())
        throw NilObjectException(QStringLiteral("The date is Nil."));
}

// Seconds since 1970 that still give a date of years 1 to 9999.
constexpr double kFirstSecond = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double kLastSecond = 253402300799.0;  // 9999-12-31T23:59:59Z

// The widest offset a time zone has (the same bound QTimeZone keeps).
constexpr int kMaxOffset = 14 * 3600;

// A date in a zone of a fixed offset. A plain offset is much cheaper to build than a QTimeZone,
// which counts when a library of many items is loaded.
QDateTime fixedOffset(const QDate& date, const QTime& time, int offsetSeconds)
{
    return offsetSeconds == 0 ? QDateTime(date, time, Qt::UTC) : QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
}

// The fields of an SQL date ("2013-10-12") or date-time ("2013-10-12 10:05:09"): a null date
// where the text names no date that exists.
struct SqlFields {
    QDate date;
    QTime time;
    bool dateOnly = true;
};

// The SQL forms read by pattern, with one-digit fields and fractions of a second.
SqlFields parseSqlForm(const QString& text)
{
    static const QRegularExpression sqlForm(QStringLiteral(
        "^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?: (\\d{1,2}):(\\d{1,2}):(\\d{1,2})(?:\\.(\\d{1,3})\\d*)?)?$"));
    const QRegularExpressionMatch m = sqlForm.match(text);
    if (!m.hasMatch())
        return {};
    SqlFields fields;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.lastCapturedIndex() >= 4 && !m.captured(4).isEmpty()) {
        const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        fields.dateOnly = false;
    }
    if (!date.isValid() || date.year() < 1 || !time.isValid())
        return {};
    fields.date = date;
    fields.time = time;
    return fields;
}

// Whether ParseTimeStampQOZ reads a text that is neither in the fixed forms nor a plain number by
// the SQL pattern: one without "T" that begins with four digits.
bool takesSqlPattern(const QString& text)
{
    return !text.contains(QLatin1Char('T'), Qt::CaseInsensitive) && UniversalExtension::IsNumericQOZ(text.left(4));
}

// The SQL fields in the current local zone. A date alone is the first moment of its day, which
// is not 00:00 where daylight saving starts at midnight; a time the clocks skip that day is the
// first moment after the skip.
QDateTime localMoment(const SqlFields& fields)
{
    if (!fields.date.isValid())
        return {};
    const QDateTime result = fields.dateOnly ? FirstMomentOfDay(fields.date) : LocalMomentOnDay(fields.date, fields.time);
    return result.isValid() ? result : QDateTime();
}

// The zone offset of a time stamp in whole seconds; false when the zone text is not acceptable,
// or names an offset that no zone has (beyond 14 hours) or that the written form cannot carry (a
// part of a minute), which would not read back as the same moment.
bool zoneOffset(const QString& zone, int* offset)
{
    if (zone.isEmpty() || zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0) {
        *offset = 0;
        return true;
    }
    const QChar sign = zone.at(0);
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return false;
    const QString rest = zone.mid(1);
    double value = 0;
    bool byName = false;
    if (rest.contains(QLatin1Char(':'))) {
        const QStringList fields = rest.split(QLatin1Char(':'));
        if (fields.size() != 2)
            return false;
        value = UniversalExtension::ValQOZ(fields.at(0)) * 3600 + UniversalExtension::ValQOZ(fields.at(1)) * 60;
    } else if (UniversalExtension::IsNumericQOZ(rest)) {
        if (rest.size() == 2)
            value = UniversalExtension::ValQOZ(rest) * 3600;
        else if (rest.size() == 4)
            value = UniversalExtension::ValQOZ(rest.left(2)) * 3600 + UniversalExtension::ValQOZ(rest.mid(2)) * 60;
        else
            return false;
    } else {
        // A zone name; the sign is ignored and an unknown name counts as GMT.
        const QTimeZone named(rest.toUtf8());
        value = named.isValid() ? named.offsetFromUtc(QDateTime::currentDateTimeUtc()) : 0;
        byName = true;
    }
    if (!byName && sign == QLatin1Char('-'))
        value = -value;
    // Judged as the number that was read, before it becomes an int: "+99999999:00" or "+1e300:00"
    // lie beyond any int, and a NaN ("+1e308:-1e308") fails the comparison.
    const double seconds = std::trunc(value);
    if (!(std::abs(seconds) <= kMaxOffset) || std::fmod(seconds, 60.0) != 0)
        return false;
    *offset = int(seconds);
    return true;
}

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form the writer produces ("2013-10-12T10:05:09Z" or "...+02:00"), read without the general
// reader; false when the text is not exactly in that form. Gives the same dates as the reader.
bool readCanonical(QStringView text, QDateTime* result)
{
    const qsizetype n = text.size();
    if (n != 20 && n != 25)
        return false;
    const auto at = [&](qsizetype i, char16_t c) { return text[i].unicode() == c; };
    if (!at(4, u'-') || !at(7, u'-') || !(at(10, u'T') || at(10, u't')) || !at(13, u':') || !at(16, u':'))
        return false;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    int offset = 0;
    if (n == 20) {
        if (!(at(19, u'Z') || at(19, u'z')))
            return false;
    } else {
        const bool plus = at(19, u'+');
        if ((!plus && !at(19, u'-')) || !at(22, u':'))
            return false;
        const int hours = digitsAt(text, 20, 2), minutes = digitsAt(text, 23, 2);
        if (hours < 0 || minutes < 0)
            return false;
        offset = (plus ? 1 : -1) * (hours * 3600 + minutes * 60);
    }
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second)
        || std::abs(offset) > kMaxOffset) {
        *result = QDateTime();
        return true;
    }
    *result = fixedOffset(QDate(year, month, day), QTime(hour, minute, second), offset);
    if (!result->isValid())
        *result = QDateTime();
    return true;
}

// "2024-05-01 12:00:00" or "2024-05-01", the SQL forms of a local date-time, read without the
// pattern; false when the text is not exactly in one of them. Gives the same fields as the pattern.
bool readSqlFixed(QStringView text, SqlFields* result)
{
    const qsizetype n = text.size();
    if (n != 10 && n != 19)
        return false;
    if (text[4].unicode() != u'-' || text[7].unicode() != u'-')
        return false;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    int hour = 0, minute = 0, second = 0;
    if (n == 19) {
        if (text[10].unicode() != u' ' || text[13].unicode() != u':' || text[16].unicode() != u':')
            return false;
        hour = digitsAt(text, 11, 2);
        minute = digitsAt(text, 14, 2);
        second = digitsAt(text, 17, 2);
    }
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return false;
    *result = SqlFields();
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return true;
    result->date = QDate(year, month, day);
    result->time = QTime(hour, minute, second);
    result->dateOnly = n == 10;
    return true;
}

// The fields of a text in one of the SQL forms; false for a text in none of them.
bool readSqlFields(const QString& text, SqlFields* fields)
{
    if (readSqlFixed(text, fields))
        return true;
    if (text.isEmpty() || UniversalExtension::IsNumericQOZ(text) || !takesSqlPattern(text))
        return false;
    *fields = parseSqlForm(text);
    return true;
}

enum class ReadState { Year, Month, Day, Hour, Minute, Second, Zone };

QDateTime readTimeStamp(const QString& text)
{
    QString parts[7];
    auto state = ReadState::Year;
    for (const QChar raw : text) {
        const QChar c = raw.toUpper();
        bool consumed = false;
        switch (state) {
        case ReadState::Year:
            if (c == QLatin1Char('-')) { state = ReadState::Month; consumed = true; }
            break;
        case ReadState::Month:
            if (c == QLatin1Char('-')) { state = ReadState::Day; consumed = true; }
            break;
        case ReadState::Day:
            if (c == QLatin1Char('T')) { state = ReadState::Hour; consumed = true; }
            break;
        case ReadState::Hour:
            if (c == QLatin1Char(':')) { state = ReadState::Minute; consumed = true; }
            break;
        case ReadState::Minute:
            if (c == QLatin1Char(':')) { state = ReadState::Second; consumed = true; }
            break;
        case ReadState::Second:
            if (c == QLatin1Char('Z') || c == QLatin1Char('+') || c == QLatin1Char('-'))
                state = ReadState::Zone;
            break;
        case ReadState::Zone:
            break;
        }
        if (consumed)
            continue;
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (state == ReadState::Second && !digit && c != QLatin1Char('.'))
            return {};
        if (state != ReadState::Second && state != ReadState::Zone && !digit)
            return {};
        // A zone name is looked up as written ("Asia/Kolkata"); case matters to the zone database.
        parts[int(state)] += state == ReadState::Zone ? raw : c;
    }

    QString& year = parts[int(ReadState::Year)];
    QString& month = parts[int(ReadState::Month)];
    QString& day = parts[int(ReadState::Day)];
    const QString& hour = parts[int(ReadState::Hour)];
    const QString& minute = parts[int(ReadState::Minute)];
    QString seconds = parts[int(ReadState::Second)];
    if (year.isEmpty())
        year = QStringLiteral("0001");
    if (month.isEmpty())
        month = QStringLiteral("01");
    if (day.isEmpty())
        day = QStringLiteral("01");
    if (year.size() != 4 || month.size() != 2 || day.size() != 2 || hour.size() != 2 || minute.size() != 2)
        return {};

    qint64 nanoseconds = 0;
    const qsizetype point = seconds.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        const qsizetype next = seconds.indexOf(QLatin1Char('.'), point + 1);
        const QString fraction = seconds.mid(point + 1, next < 0 ? -1 : next - point - 1);
        // A fraction of many nines reads as 1.0; it is still less than a second, not the next one.
        nanoseconds = std::min(qint64(UniversalExtension::ValQOZ(QStringLiteral("0.") + fraction) * 1e9),
                               qint64(999999999));
        seconds = seconds.left(point);
    }

    int zoneSeconds = 0;
    if (!zoneOffset(parts[int(ReadState::Zone)], &zoneSeconds))
        return {};

    const auto number = [](const QString& t) { return std::trunc(UniversalExtension::ValQOZ(t)); };
    const double y = number(year), mo = number(month), d = number(day);
    const double h = number(hour), mi = number(minute), s = number(seconds);
    if (y < 1 || s > 59 || !QDate::isValid(int(y), int(mo), int(d)) || !QTime::isValid(int(h), int(mi), int(s)))
        return {};
    const QDateTime result = fixedOffset(QDate(int(y), int(mo), int(d)),
                                         QTime(int(h), int(mi), int(s), int(nanoseconds / 1000000)), zoneSeconds);
    return result.isValid() ? result : QDateTime();
}

// The medium time style: hours, minutes and seconds without the zone name.
QString mediumTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zoneName(QStringLiteral("\\s*\\(?t+\\)?"));
    format.remove(zoneName);
    return format.trimmed();
}

QDateTime withParts(const QDateTime& value, int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1 || !QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        throw InvalidArgumentException(QStringLiteral("The date or time is out of range."));
    QDateTime result = value;
    result.setDate(QDate(year, month, day));
    result.setTime(QTime(hour, minute, second, value.time().msec()));
    return result;
}

// The digits of a date, and of a time after a separator when one is given, put in place after
// the year: "yyyy-MM-dd" or "yyyy-MM-dd?HH:mm:ss", where a year of 1 to 9999 takes four digits
// with leading zeros and any other year its decimal number, or, with fourDigitsOnly, gives a null
// string. room: characters the caller appends.
QString dateDigits(const QDate& day, char16_t separator, const QTime* time, qsizetype room, bool fourDigitsOnly)
{
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth); // one calendar reckoning for the three fields; 0 for no day
    const bool fourDigits = year >= 1 && year <= 9999;
    if (!fourDigits && fourDigitsOnly)
        return {};
    const QString yearText = fourDigits ? QString() : QString::number(year);
    const qsizetype yearChars = fourDigits ? 4 : yearText.size();
    const qsizetype size = yearChars + 6 + (time ? 9 : 0);
    QString text;
    text.reserve(size + room);
    text.resize(size);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto put2 = [&out](int number) {
        *out++ = char16_t(u'0' + number / 10 % 10);
        *out++ = char16_t(u'0' + number % 10);
    };
    if (fourDigits) {
        put2(year / 100);
        put2(year % 100);
    } else {
        out = std::copy(yearText.utf16(), yearText.utf16() + yearChars, out);
    }
    *out++ = u'-';
    put2(month);
    *out++ = u'-';
    put2(dayOfMonth);
    if (time) {
        *out++ = separator;
        put2(time->hour());
        *out++ = u':';
        put2(time->minute());
        *out++ = u':';
        put2(time->second());
    }
    return text;
}

int toPart(qint64 value)
{
    if (value < -100000 || value > 100000)
        throw InvalidArgumentException(QStringLiteral("The date or time is out of range."));
    return int(value);
}

} // namespace

QString ISO8601TimeStampQOZ(const QDateTime& value)
{
    requireDate(value);
    // One conversion to the value's own offset; the fields are then read without further zone work.
    int offset = value.offsetFromUtc();
    const QDateTime wallClock = value.timeSpec() == Qt::LocalTime ? value.toOffsetFromUtc(offset) : value;
    const QTime time = wallClock.time();
    QString text = dateDigits(wallClock.date(), u'T', &time, 6, false);
    if (offset == 0)
        return text + QLatin1Char('Z');
    const QChar sign = offset > 0 ? QLatin1Char('+') : QLatin1Char('-');
    offset = std::abs(offset);
    const int hours = offset / 60 / 60;
    if (hours > 99)
        return text + sign + QString::number(hours) + QLatin1Char(':') + twoDigits(offset / 60 % 60);
    const auto append2 = [&text](int number) {
        text += QChar(u'0' + number / 10 % 10);
        text += QChar(u'0' + number % 10);
    };
    text += sign;
    append2(hours);
    text += QLatin1Char(':');
    append2(offset / 60 % 60);
    return text;
}

QString SqlDateDigits(const QDate& day)
{
    return dateDigits(day, 0, nullptr, 0, true);
}

QString SqlDateTimeDigits(const QDate& day, const QTime& time)
{
    return dateDigits(day, u' ', &time, 0, true);
}

bool IsISO8601TimeStampQOZ(const QString& text, QDateTime* value)
{
    const qsizetype n = text.size();
    if ((n != 20 && n != 25) || text[10].unicode() != u'T')
        return false;
    if (n == 20) {
        if (text[19].unicode() != u'Z')
            return false;
    } else {
        // The writer gives an offset of zero as "Z", and an offset's minutes under 60.
        const int hours = digitsAt(text, 20, 2), minutes = digitsAt(text, 23, 2);
        if (hours < 0 || minutes < 0 || minutes >= 60 || (hours == 0 && minutes == 0))
            return false;
    }
    QDateTime read;
    if (!readCanonical(text, &read) || !read.isValid())
        return false;
    *value = read;
    return true;
}

QDateTime ParseTimeStampQOZ(const QString& text)
{
    if (text.isEmpty())
        return {};
    QDateTime canonical;
    if (readCanonical(text, &canonical))
        return canonical;
    SqlFields sql;
    if (readSqlFixed(text, &sql))
        return localMoment(sql);
    if (UniversalExtension::IsNumericQOZ(text)) {
        bool ok = false;
        const double seconds = text.toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds < kFirstSecond || seconds > kLastSecond)
            return {};
        return QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(seconds * 1000.0)), Qt::LocalTime);
    }
    if (takesSqlPattern(text))
        return localMoment(parseSqlForm(text));
    return readTimeStamp(text);
}

StoredDateText StoredDateText::Read(bool null, const QString& text, OwnForm ownForm, QDateTime* value)
{
    StoredDateText stored;
    // Nearly every date a document holds is in the program's own form: told without formatting
    // it, as a document's open reads hundreds of thousands of them.
    if (!null && ownForm == &ISO8601TimeStampQOZ && IsISO8601TimeStampQOZ(text, value))
        return stored;
    *value = null ? QDateTime() : ParseTimeStampQOZ(text);
    if (null || (value->isValid() && ownForm(*value) == text))
        return stored;
    // An empty text is kept as one, told from NULL.
    stored.mText = text.isNull() ? QString(QLatin1String("")) : text;
    stored.mValue = *value;
    return stored;
}

QString StoredDateText::TextToWrite(const QDateTime& value, OwnForm ownForm) const
{
    // Two null dates are equal: a text that gave no date goes back while the date is still none.
    if (!mText.isNull() && value == mValue && value.isValid() == mValue.isValid())
        return mText;
    return value.isValid() ? ownForm(value) : QString();
}

bool StoredDateText::HeldText() const
{
    return !mText.trimmed().isEmpty();
}

QDateTime ParseWallClockQOZ(const QString& text)
{
    SqlFields sql;
    if (readSqlFields(text, &sql))
        return sql.date.isValid() ? QDateTime(sql.date, sql.time, Qt::UTC) : QDateTime();
    const QDateTime moment = ParseTimeStampQOZ(text);
    return moment.isValid() ? QDateTime(moment.date(), moment.time(), Qt::UTC) : QDateTime();
}

QDateTime ParseOutsideDateQOZ(const QString& text)
{
    // A plain number of at most eight digits is no count of seconds anybody writes for a date
    // (those are ten digits long since 1973): four digits are a year, eight a day as yyyyMMdd.
    const QString trimmed = text.trimmed();
    // Most cells hold other characters than a number's: those are told without the pattern.
    qsizetype digits = 0; // before an exponent
    bool onlyDigits = !trimmed.isEmpty(), numberCharacters = !trimmed.isEmpty(), exponent = false;
    for (qsizetype i = 0; i < trimmed.size() && numberCharacters; ++i) {
        const char16_t c = trimmed.at(i).unicode();
        const bool sign = c == u'+' || c == u'-';
        if (c >= u'0' && c <= u'9') {
            digits += exponent ? 0 : 1;
        } else if (c == u'.' || c == u'e' || c == u'E'
                   || (sign && (i == 0 || trimmed.at(i - 1) == u'e' || trimmed.at(i - 1) == u'E'))) {
            onlyDigits = false;
            exponent = exponent || c == u'e' || c == u'E';
        } else {
            numberCharacters = false; // a date's dashes, a letter, a blank
        }
    }
    if (numberCharacters && UniversalExtension::IsNumericQOZ(trimmed)) {
        if (digits <= 8) {
            QDate day;
            if (onlyDigits && digits == 4)
                day = QDate(trimmed.toInt(), 1, 1);
            else if (onlyDigits && digits == 8)
                day = QDate(trimmed.left(4).toInt(), trimmed.mid(4, 2).toInt(), trimmed.mid(6, 2).toInt());
            return day.isValid() && day.year() >= 1 ? FirstMomentOfDay(day) : QDateTime();
        }
    }
    return ParseTimeStampQOZ(text);
}

namespace {

// A skip of the clocks lasts well under a week, also where a zone moved across the date line.
constexpr int kLongestSkipDays = 7;

template<typename StartOf>
QDateTime firstMomentFrom(const QDate& day, StartOf startOf)
{
    if (!day.isValid())
        return {};
    for (int i = 0; i <= kLongestSkipDays; ++i) {
        const QDateTime start = startOf(day.addDays(i));
        if (start.isValid())
            return start;
    }
    return {};
}

} // namespace

QDateTime FirstMomentOfDay(const QDate& day)
{
    return firstMomentFrom(day, [](const QDate& d) { return d.startOfDay(Qt::LocalTime); });
}

QDateTime FirstMomentOfDay(const QDate& day, const QTimeZone& zone)
{
    return firstMomentFrom(day, [&zone](const QDate& d) { return d.startOfDay(zone); });
}

bool ZoneHasDay(const QDate& day)
{
    return day.isValid() && FirstMomentOfDay(day).date() == day;
}

bool ZoneHasDay(const QDate& day, const QTimeZone& zone)
{
    return day.isValid() && FirstMomentOfDay(day, zone).date() == day;
}

QDateTime LocalMomentOnDay(const QDate& day, const QTime& time)
{
    const QDateTime exact(day, time);
    if (exact.isValid())
        return exact;
    // The skipped times form one run: find where it ends, to the millisecond.
    constexpr int kDayMSecs = 86400000;
    const auto validAt = [&](int msecs) { return QDateTime(day, QTime::fromMSecsSinceStartOfDay(msecs)).isValid(); };
    int skipped = time.msecsSinceStartOfDay();
    int valid = -1;
    for (int step = 60000; valid < 0; step *= 2) {
        const int probe = std::min(skipped + step, kDayMSecs - 1);
        if (validAt(probe))
            valid = probe;
        else if (probe == kDayMSecs - 1)
            return FirstMomentOfDay(day); // the rest of the day is skipped
        else
            skipped = probe;
    }
    while (valid - skipped > 1) {
        const int middle = skipped + (valid - skipped) / 2;
        (validAt(middle) ? valid : skipped) = middle;
    }
    return QDateTime(day, QTime::fromMSecsSinceStartOfDay(valid));
}

QString NiceDateQOZ(const QDateTime& value, bool shortTime, bool withTime)
{
    requireDate(value);
    const QLocale locale;
    QString format = MediumDateFormat(locale);
    if (withTime)
        format += QLatin1Char(' ') + (shortTime ? locale.timeFormat(QLocale::ShortFormat) : mediumTimeFormat(locale));
    return locale.toString(value, format);
}

// The medium date style: the locale's long date without the weekday and with short month names.
// The weekday takes with it the text that joined it to the date: where it begins the form, all
// before the first day, month or year field but a word written against that field ("dddd 'den'
// d. MMMM yyyy", "ddddที่ d MMMM yyyy"); where it ends the form, the joining mark before it (a
// comma of any script, or a dash, with only blanks and words between it and the weekday), the
// blanks before that mark and all after the weekday, or without such a mark only the blanks
// before it ("yyyy. MMMM d., dddd", "yyyy年M月d日dddd"); the marks of the date's own fields stay.
QString MediumDateFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::LongFormat);
    // The form in pieces: fields (a run of one pattern letter) and literal text (a quoted piece
    // or any other character), each with its text as the form writes it and as it shows.
    struct Piece {
        QString raw;
        QString shown; // literal text only
        bool field = false;
        bool weekday = false;
    };
    QList<Piece> pieces;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        Piece piece;
        if (c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            for (; j < format.size(); ++j) {
                if (format.at(j) != QLatin1Char('\''))
                    piece.shown += format.at(j);
                else if (j + 1 < format.size() && format.at(j + 1) == QLatin1Char('\''))
                    piece.shown += format.at(++j);
                else
                    break;
            }
            piece.raw = format.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            qsizetype j = i;
            while (j < format.size() && format.at(j) == c)
                ++j;
            piece.raw = format.mid(i, j - i);
            piece.field = true;
            piece.weekday = c == QLatin1Char('d') && j - i >= 3;
            i = j;
        } else {
            piece.raw = piece.shown = c;
            ++i;
        }
        pieces.append(piece);
    }
    const auto quoted = [](QString text) {
        if (text.isEmpty())
            return text;
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
    };
    qsizetype weekday = -1, first = -1, last = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).weekday && weekday < 0)
            weekday = i;
        else if (pieces.at(i).field && !pieces.at(i).weekday) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    QString result;
    const auto append = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            result += pieces.at(i).raw;
    };
    const auto shownBetween = [&](qsizetype from, qsizetype to) {
        QString text;
        for (qsizetype i = from; i < to; ++i)
            text += pieces.at(i).shown;
        return text;
    };
    if (weekday < 0 || first < 0) {
        result = format;
    } else if (weekday < first) {
        // A word written against the first field stays with it.
        const QString before = shownBetween(0, first);
        qsizetype word = before.size();
        while (word > 0 && !before.at(word - 1).isSpace())
            --word;
        const QString against = before.mid(word);
        if (std::any_of(against.begin(), against.end(), [](QChar c) { return c.isLetter() || c.isMark(); }))
            result = quoted(against);
        append(first, pieces.size());
    } else if (weekday > last) {
        append(0, last + 1);
        QString between = shownBetween(last + 1, weekday);
        // The joining mark: the last comma or dash with only blanks and words after it.
        static const QString joiningMarks =
            QStringLiteral(",\u060C\u1363\u2E41\u3001\uFF0C\uFE50\u055D-\u2010\u2013\u2014");
        qsizetype cut = between.size();
        qsizetype i = between.size();
        const auto blankOrWord = [](QChar c) { return c.isSpace() || c.isLetter() || c.isMark(); };
        while (i > 0 && blankOrWord(between.at(i - 1)))
            --i;
        if (i > 0 && joiningMarks.contains(between.at(i - 1)))
            cut = i - 1;
        while (cut > 0 && between.at(cut - 1).isSpace())
            --cut;
        result += quoted(between.left(cut));
    } else {
        // A weekday amid the fields: it goes with a "," or "." after it and the blanks that follow.
        static const QRegularExpression weekdayField(QStringLiteral("d{4}[,.]?\\s*"));
        result = format;
        result.remove(weekdayField);
    }
    result.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
    return result.trimmed();
}

qint64 DaysInMonth(const QDateTime& value)
{
    requireDate(value);
    return QDate(value.date().year(), value.date().month(), 1).daysInMonth();
}

QDateTime CopyWithNewGMTOffset(const QDateTime& value, double offsetSeconds)
{
    requireDate(value);
    const int seconds = int(qBound(-double(kMaxOffset), std::trunc(offsetSeconds), double(kMaxOffset)));
    if (seconds != std::trunc(offsetSeconds))
        throw InvalidArgumentException(QStringLiteral("The offset from GMT is out of range."));
    return fixedOffset(value.date(), value.time(), seconds);
}

QDateTime NewDateTimeFromLegacyDateTotalSeconds(double totalSeconds)
{
    const qint64 localOffset = QDateTime::currentDateTime().offsetFromUtc();
    const double since1970 = totalSeconds - 2082844800.0 - double(localOffset);
    // The range a plain number of seconds is read in; beyond it (or not finite, which fails the
    // comparison) the milliseconds would not fit in a qint64, or give a date no text can hold.
    if (!(since1970 >= kFirstSecond && since1970 <= kLastSecond))
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(since1970 * 1000.0)), Qt::LocalTime);
}

QDateTime NewDateTimeFromLegacyDate(const QDateTime& legacyDate)
{
    requireDate(legacyDate);
    // The older scale counts wall-clock seconds, so the fields are read as if they were GMT.
    const QDateTime wallClock(legacyDate.date(), legacyDate.time(), Qt::UTC);
    const QDateTime epoch1904(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return NewDateTimeFromLegacyDateTotalSeconds(double(epoch1904.msecsTo(wallClock)) / 1000.0);
}

QDateTime SetYearQOZ(const QDateTime& value, qint64 year)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, toPart(year), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime SetMonthQOZ(const QDateTime& value, qint64 month)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, d.year(), toPart(month), d.day(), t.hour(), t.minute(), t.second());
}

QDateTime SetDayQOZ(const QDateTime& value, qint64 day)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, d.year(), d.month(), toPart(day), t.hour(), t.minute(), t.second());
}

QDateTime SetHourQOZ(const QDateTime& value, qint64 hour)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, d.year(), d.month(), d.day(), toPart(hour), t.minute(), t.second());
}

QDateTime SetMinuteQOZ(const QDateTime& value, qint64 minute)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, d.year(), d.month(), d.day(), t.hour(), toPart(minute), t.second());
}

QDateTime SetSecondQOZ(const QDateTime& value, qint64 second)
{
    requireDate(value);
    const QDate d = value.date();
    const QTime t = value.time();
    return withParts(value, d.year(), d.month(), d.day(), t.hour(), t.minute(), toPart(second));
}

} // namespace ExtensionDate

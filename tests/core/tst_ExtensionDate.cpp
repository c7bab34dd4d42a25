#include "DefaultLocale.h"
#include "ExtensionDate.h"
#include "LocaleDateForms.h"
#include "LocalZone.h"
#include "RuntimeException.h"

#include <QCalendar>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

#include <unicode/calendar.h>
#include <unicode/fieldpos.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <limits>
#include <memory>

using namespace ExtensionDate;

namespace {
QDateTime at(int y, int mo, int d, int h, int mi, int s, int offset, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(offset));
}

// The locales of Iran and Afghanistan, where a day may be written in the Persian calendar.
QList<QLocale> persianLocales()
{
    QList<QLocale> found;
    for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
        if (locale.territory() == QLocale::Iran || locale.territory() == QLocale::Afghanistan)
            found.append(locale);
    return found;
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

UDate icuTime(const QDate& day)
{
    return double(QDate(1970, 1, 1).daysTo(day)) * 86400000.0;
}

// ICU's Persian calendar in Greenwich time; null without its data.
std::unique_ptr<icu::Calendar> icuPersianCalendar(const icu::Locale& locale = icu::Locale("fa_IR@calendar=persian"))
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), locale, status));
    if (U_FAILURE(status) || qstrcmp(calendar->getType(), "persian") != 0)
        return {};
    return calendar;
}

// The day, month and year of ICU's Persian calendar on a Gregorian day, as "y/M/d".
QString icuPersianFields(icu::Calendar& calendar, const QDate& day)
{
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(icuTime(day), status);
    return QStringLiteral("%1/%2/%3")
        .arg(calendar.get(UCAL_YEAR, status))
        .arg(calendar.get(UCAL_MONTH, status) + 1)
        .arg(calendar.get(UCAL_DATE, status));
}

// Days of the Persian calendar written by ICU in one pattern (ICU reads Qt's date formats' d, M, y
// and quotes alike), with its digits.
class IcuPersianWriter
{
public:
    IcuPersianWriter(const icu::Locale& locale, const QString& pattern)
    {
        UErrorCode status = U_ZERO_ERROR;
        mFormat = std::make_unique<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
        mFormat->adoptCalendar(icuPersianCalendar(locale).release());
        mNumbers.reset(icu::NumberFormat::createInstance(locale, status));
        mNumbers->setGroupingUsed(false);
        mValid = U_SUCCESS(status);
    }
    bool isValid() const { return mValid; }
    // The text of a Gregorian day; with a day number, the same text with that number for the day
    // of the month (a day the calendar may not have).
    QString write(const QDate& day, int dayNumber = 0) const
    {
        icu::UnicodeString text;
        icu::FieldPosition position(UDAT_DATE_FIELD);
        mFormat->format(icuTime(day), text, position);
        if (dayNumber > 0) {
            icu::UnicodeString number;
            mNumbers->format(int32_t(dayNumber), number);
            text.replace(position.getBeginIndex(), position.getEndIndex() - position.getBeginIndex(), number);
        }
        return fromIcu(text);
    }

private:
    std::unique_ptr<icu::SimpleDateFormat> mFormat;
    std::unique_ptr<icu::NumberFormat> mNumbers;
    bool mValid = false;
};
} // namespace

class TestExtensionDate : public QObject
{
    Q_OBJECT

private slots:
    void writesTimeStamp_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("+2h") << at(2013, 10, 12, 10, 5, 9, 7200) << "2013-10-12T10:05:09+02:00";
        QTest::newRow("utc") << at(2013, 10, 12, 10, 5, 9, 0) << "2013-10-12T10:05:09Z";
        QTest::newRow("-3:30") << at(2013, 10, 12, 10, 5, 9, -12600) << "2013-10-12T10:05:09-03:30";
        QTest::newRow("+5:45") << at(2013, 10, 12, 10, 5, 9, 20700) << "2013-10-12T10:05:09+05:45";
        QTest::newRow("ms dropped") << at(2013, 10, 12, 10, 5, 9, 0, 999) << "2013-10-12T10:05:09Z";
        QTest::newRow("year 999") << at(999, 1, 2, 3, 4, 5, 0) << "0999-01-02T03:04:05Z";
        QTest::newRow("year 10000") << at(10000, 1, 2, 3, 4, 5, 0) << "10000-01-02T03:04:05Z";
    }
    void writesTimeStamp()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        QCOMPARE(ISO8601TimeStampQOZ(value), text);
    }

    void writerRefusesNil()
    {
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ISO8601TimeStampQOZ(QDateTime()));
    }

    // The program's own form is told from a text without formatting the date read from it. Every
    // text reads as the comparison by formatting reads it: the same date, in the same zone, the same
    // text kept or none. "own" says which texts the test itself tells as the program's form.
    void storedTextReadsAsByFormatting_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text"); // QString(): NULL
        QTest::addColumn<bool>("own");
        const struct {
            const char* label;
            QString text;
            bool own;
        } texts[] = {
            {"+01:00", QStringLiteral("2024-02-05T20:05:05+01:00"), true},
            {"Z", QStringLiteral("2024-02-05T20:05:05Z"), true},
            {"small z", QStringLiteral("2024-02-05T20:05:05z"), false},
            {"small t", QStringLiteral("2024-02-05t20:05:05Z"), false},
            {"-05:30", QStringLiteral("2024-02-05T20:05:05-05:30"), true},
            {"+00:00", QStringLiteral("2024-02-05T20:05:05+00:00"), false},
            {"-00:00", QStringLiteral("2024-02-05T20:05:05-00:00"), false},
            {"-00:30", QStringLiteral("2024-02-05T20:05:05-00:30"), true},
            {"+05:75", QStringLiteral("2024-02-05T20:05:05+05:75"), false},
            {"+14:00", QStringLiteral("2024-02-05T20:05:05+14:00"), true},
            {"+14:01", QStringLiteral("2024-02-05T20:05:05+14:01"), false},
            {"year 0000", QStringLiteral("0000-01-01T00:00:00Z"), false},
            {"year 0001 +14:00", QStringLiteral("0001-01-01T00:00:00+14:00"), true},
            {"9999-12-31", QStringLiteral("9999-12-31T23:59:59Z"), true},
            {"9999-12-31 -10:00", QStringLiteral("9999-12-31T23:59:59-10:00"), true},
            {"30 February", QStringLiteral("2024-02-30T12:00:00Z"), false},
            {"hour 24", QStringLiteral("2024-02-05T24:00:00Z"), false},
            {"second 60", QStringLiteral("2024-02-05T23:59:60Z"), false},
            {"Samoa's skipped day", QStringLiteral("2011-12-30T12:00:00+14:00"), true},
            {"SQL date-time", QStringLiteral("2024-02-05 20:05:05"), false},
            {"SQL date", QStringLiteral("2024-02-05"), false},
            {"SQL skipped day", QStringLiteral("2011-12-30"), false},
            {"seconds", QStringLiteral("1707163505"), false},
            {"25 characters of seconds", QStringLiteral("1707163505000000000000000"), false},
            {"blanks around", QStringLiteral(" 2024-02-05T20:05:05Z"), false},
            {"empty", QStringLiteral(""), false},
            {"NULL", QString(), false},
        };
        for (const QByteArray zone : {"Europe/Berlin", "Pacific/Apia", "UTC"}) {
            for (const auto& t : texts)
                QTest::addRow("%s %s", zone.constData(), t.label) << zone << t.text << t.own;
        }
    }
    void storedTextReadsAsByFormatting()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(bool, own);
        const TestSupport::LocalZone local(zone);
        // The same form, at another address: read by the comparison by formatting.
        const StoredDateText::OwnForm formatting = [](const QDateTime& value) { return ISO8601TimeStampQOZ(value); };
        QDateTime told, formatted;
        const StoredDateText byTest = StoredDateText::Read(text.isNull(), text, &ISO8601TimeStampQOZ, &told);
        const StoredDateText byFormatting = StoredDateText::Read(text.isNull(), text, formatting, &formatted);
        QVERIFY(byTest == byFormatting);
        QCOMPARE(byTest.Kept(), byFormatting.Kept());
        QCOMPARE(byTest.TextToWrite(told, formatting), byFormatting.TextToWrite(formatted, formatting));
        QCOMPARE(told.isValid(), formatted.isValid());
        QCOMPARE(told, formatted);
        QCOMPARE(told.timeSpec(), formatted.timeSpec());
        QCOMPARE(told.offsetFromUtc(), formatted.offsetFromUtc());
        QDateTime value;
        QCOMPARE(IsISO8601TimeStampQOZ(text, &value), own);
        QCOMPARE(own, formatted.isValid() && !byFormatting.Kept());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("local now") << QDateTime::currentDateTime();
        QTest::newRow("utc") << QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        QTest::newRow("-9:30") << at(1999, 12, 31, 23, 59, 59, -34200, 500);
        QTest::newRow("+14") << at(2040, 2, 29, 0, 0, 0, 14 * 3600);
        QTest::newRow("named zone") << QDateTime(QDate(2020, 7, 1), QTime(12, 0), QTimeZone("America/New_York"));
    }
    void roundTrip()
    {
        QFETCH(QDateTime, value);
        const QDateTime back = ParseTimeStampQOZ(ISO8601TimeStampQOZ(value));
        QVERIFY(back.isValid());
        QCOMPARE(back.offsetFromUtc(), value.offsetFromUtc());
        QCOMPARE(back.date(), value.date());
        const QTime t = value.time();
        QCOMPARE(back.time(), QTime(t.hour(), t.minute(), t.second()));
    }

    // Texts of the time-stamp form; the expected value is written back as a time stamp ("" = Nil).
    void parsesTimeStamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("+02:00") << "2013-10-12T10:05:09+02:00" << "2013-10-12T10:05:09+02:00";
        QTest::newRow("+0200") << "2013-10-12T10:05:09+0200" << "2013-10-12T10:05:09+02:00";
        QTest::newRow("+02") << "2013-10-12T10:05:09+02" << "2013-10-12T10:05:09+02:00";
        QTest::newRow("-03:30") << "2013-10-12T10:05:09-03:30" << "2013-10-12T10:05:09-03:30";
        QTest::newRow("+2") << "2013-10-12T10:05:09+2" << "";
        QTest::newRow("+020") << "2013-10-12T10:05:09+020" << "";
        QTest::newRow("+1:2:3") << "2013-10-12T10:05:09+01:02:03" << "";
        QTest::newRow("no seconds") << "2013-10-12T10:05" << "2013-10-12T10:05:00Z";
        QTest::newRow("zone after minutes") << "2013-10-12T10:05Z" << "";
        QTest::newRow("no zone is GMT") << "2013-10-12T10:05:09" << "2013-10-12T10:05:09Z";
        QTest::newRow("lower case") << "2013-10-12t10:05:09z" << "2013-10-12T10:05:09Z";
        QTest::newRow("Z then more") << "2013-10-12T10:05:09Zulu" << "";
        QTest::newRow("basic format") << "20131012T100509Z" << "";
        QTest::newRow("slashes") << "12/10/2013T10:05:09" << "";
        QTest::newRow("leading blank") << " 2013-10-12T10:05:09Z" << "";
        QTest::newRow("trailing blank") << "2013-10-12T10:05:09Z " << "";
        QTest::newRow("zone name after blank") << "2013-10-12T10:05:09 GMT" << "";
        QTest::newRow("30 February") << "2013-02-30T10:05:09Z" << "";
        QTest::newRow("year 0") << "0000-10-12T10:05:09Z" << "";
        QTest::newRow("hour 24") << "2013-10-12T24:05:09Z" << "";
        QTest::newRow("second 60") << "2013-10-12T10:05:60Z" << "";
        QTest::newRow("five-digit year") << "10000-01-02T03:04:05Z" << "";
        QTest::newRow("date defaults") << "--T10:05:09" << "0001-01-01T10:05:09Z";
        QTest::newRow("unknown zone name") << "2013-10-12T10:05:09+Nowhere/Place" << "2013-10-12T10:05:09Z";
        QTest::newRow("zone name as written") << "2013-10-12T10:05:09+Asia/Kolkata" << "2013-10-12T10:05:09+05:30";
        QTest::newRow("offset beyond any zone") << "2013-10-12T10:05:09+99:00" << "";
    }
    void parsesTimeStamp()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QDateTime value = ParseTimeStampQOZ(text);
        QCOMPARE(value.isValid() ? ISO8601TimeStampQOZ(value) : QString(), expected);
    }

    // The zone of a time stamp in every form, absurd ones among them. A text that is read gives
    // that wall-clock time at the zone's offset, and its written form reads back to the same
    // moment and offset, so a stored date never moves from one save to the next; an offset that
    // no zone has, or one that the written form cannot carry, gives no date ("" = no date).
    void zoneOffsets_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("written");
        QTest::newRow("+02:00") << "+02:00" << "+02:00";
        QTest::newRow("+0200") << "+0200" << "+02:00";
        QTest::newRow("+02") << "+02" << "+02:00";
        QTest::newRow("+14:00") << "+14:00" << "+14:00";
        QTest::newRow("-14:00") << "-14:00" << "-14:00";
        QTest::newRow("+05:45") << "+05:45" << "+05:45";
        QTest::newRow("Z") << "Z" << "Z";
        QTest::newRow("-00:00") << "-00:00" << "Z";
        QTest::newRow("hours as a fraction") << "+5.75:00" << "+05:45";
        QTest::newRow("zone name") << "+Asia/Kolkata" << "+05:30";
        QTest::newRow("+15:00") << "+15:00" << "";
        QTest::newRow("-14:01") << "-14:01" << "";
        QTest::newRow("+99999999:00") << "+99999999:00" << "";
        QTest::newRow("-99999999:00") << "-99999999:00" << "";
        QTest::newRow("+596524:00") << "+596524:00" << "";
        QTest::newRow("-596524:00") << "-596524:00" << "";
        QTest::newRow("+00:99999999") << "+00:99999999" << "";
        QTest::newRow("+1e300:00") << "+1e300:00" << "";
        QTest::newRow("infinite") << "+1e308:00" << "";
        QTest::newRow("not a number") << "+1e308:-1e308" << "";
        QTest::newRow("part of a minute") << "+00:00.5" << "";
        QTest::newRow("seconds past a minute") << "+0.01:00" << "";
    }
    void zoneOffsets()
    {
        QFETCH(QString, zone);
        QFETCH(QString, written);
        const QDateTime value = ParseTimeStampQOZ(QStringLiteral("2013-10-12T10:05:09") + zone);
        if (written.isEmpty()) {
            QVERIFY2(!value.isValid(), qPrintable(value.isValid() ? ISO8601TimeStampQOZ(value) : QString()));
            return;
        }
        QVERIFY(value.isValid());
        QCOMPARE(value.date(), QDate(2013, 10, 12));
        QCOMPARE(value.time(), QTime(10, 5, 9));
        const QString text = ISO8601TimeStampQOZ(value);
        QCOMPARE(text, QStringLiteral("2013-10-12T10:05:09") + written);
        const QDateTime back = ParseTimeStampQOZ(text);
        QCOMPARE(back.toMSecsSinceEpoch(), value.toMSecsSinceEpoch());
        QCOMPARE(back.offsetFromUtc(), value.offsetFromUtc());
    }

    void parsesFraction()
    {
        const QDateTime value = ParseTimeStampQOZ(QStringLiteral("2013-10-12T10:05:09.25Z"));
        QCOMPARE(value.time(), QTime(10, 5, 9, 250));
        // More nines than a double holds: still within the second.
        QCOMPARE(ParseTimeStampQOZ(QStringLiteral("2013-10-12T10:05:09.99999999999999999999Z")).time(),
                 QTime(10, 5, 9, 999));
    }

    void parsesSqlFormAsLocalTime()
    {
        QCOMPARE(ParseTimeStampQOZ(QStringLiteral("2013-10-12 10:05:09")),
                 QDateTime(QDate(2013, 10, 12), QTime(10, 5, 9), Qt::LocalTime));
        QCOMPARE(ParseTimeStampQOZ(QStringLiteral("2024-05-01")),
                 QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime));
        QCOMPARE(ParseTimeStampQOZ(QStringLiteral("2013-1-2 3:04:05")),
                 QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
        QCOMPARE(ParseTimeStampQOZ(QStringLiteral("2013-10-12 10:05:09.5")),
                 QDateTime(QDate(2013, 10, 12), QTime(10, 5, 9, 500), Qt::LocalTime));
        // A date alone is the first moment of its day, also where that day's midnight is skipped.
        {
            const QByteArray oldZone = qgetenv("TZ");
            qputenv("TZ", "America/Sao_Paulo");
            tzset();
            const QDateTime skipped = ParseTimeStampQOZ(QStringLiteral("2018-11-04"));
            const QDateTime sqlSkipped = ParseTimeStampQOZ(QStringLiteral("2018-11-4"));
            qputenv("TZ", oldZone);
            if (oldZone.isEmpty())
                qunsetenv("TZ");
            tzset();
            QVERIFY(skipped.isValid());
            QCOMPARE(skipped.date(), QDate(2018, 11, 4));
            QCOMPARE(skipped.time(), QTime(1, 0));
            QVERIFY(sqlSkipped.isValid());
            QCOMPARE(sqlSkipped.toMSecsSinceEpoch(), skipped.toMSecsSinceEpoch());
        }
        for (const char* invalid : {"2013-02-30", "2013-02-30 10:00:00", "2013-13-01 00:00:00", "2013-10-12 24:00:00",
                                    "0000-01-01", "2013-10-12 junk", "2013-10-12 10:05:0x", "2013/10/12 10:05:09"})
            QVERIFY2(!ParseTimeStampQOZ(QLatin1String(invalid)).isValid(), invalid);
    }

    // The first moment of a day, as an SQL date gives it: a day the clocks skipped whole (Samoa
    // crossed the date line after 29 December 2011) gives the first moment after the skip, and
    // any time of that day too; a day whose midnight alone is skipped begins at 01:00.
    void sqlDayTheClocksSkipped_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("offset");
        const QByteArray apia("Pacific/Apia");
        QTest::newRow("Apia, skipped day") << apia << "2011-12-30" << QDate(2011, 12, 31) << QTime(0, 0) << 14 * 3600;
        QTest::newRow("Apia, noon of the skipped day")
            << apia << "2011-12-30 12:00:00" << QDate(2011, 12, 31) << QTime(0, 0) << 14 * 3600;
        QTest::newRow("Apia, short form") << apia << "2011-12-30 0:00:01" << QDate(2011, 12, 31) << QTime(0, 0) << 14 * 3600;
        QTest::newRow("Kiritimati, skipped day")
            << QByteArray("Pacific/Kiritimati") << "1994-12-31" << QDate(1995, 1, 1) << QTime(0, 0) << 14 * 3600;
        QTest::newRow("Kwajalein, skipped day")
            << QByteArray("Pacific/Kwajalein") << "1993-08-21" << QDate(1993, 8, 22) << QTime(0, 0) << 12 * 3600;
        // As before.
        QTest::newRow("Apia, the day before") << apia << "2011-12-29" << QDate(2011, 12, 29) << QTime(0, 0) << -10 * 3600;
        QTest::newRow("Apia, its last second")
            << apia << "2011-12-29 23:59:59" << QDate(2011, 12, 29) << QTime(23, 59, 59) << -10 * 3600;
        QTest::newRow("Apia, the day after") << apia << "2011-12-31" << QDate(2011, 12, 31) << QTime(0, 0) << 14 * 3600;
        QTest::newRow("UTC") << QByteArray("UTC") << "2011-12-30" << QDate(2011, 12, 30) << QTime(0, 0) << 0;
        QTest::newRow("Tehran, midnight skipped")
            << QByteArray("Asia/Tehran") << "2021-03-22" << QDate(2021, 3, 22) << QTime(1, 0) << 16200;
        QTest::newRow("Tehran, 00:30 skipped")
            << QByteArray("Asia/Tehran") << "2021-03-22 00:30:00" << QDate(2021, 3, 22) << QTime(1, 0) << 16200;
        QTest::newRow("Sao Paulo, midnight skipped")
            << QByteArray("America/Sao_Paulo") << "2018-11-04" << QDate(2018, 11, 4) << QTime(1, 0) << -7200;
    }

    void sqlDayTheClocksSkipped()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(int, offset);
        const TestSupport::LocalZone local(zone);
        const QDateTime read = ParseTimeStampQOZ(text);
        QVERIFY(read.isValid());
        QCOMPARE(read.date(), day);
        QCOMPARE(read.time(), time);
        QCOMPARE(read.offsetFromUtc(), offset);
        // A time of the day, as the date fields build it.
        const QDate written = QDate::fromString(text.left(10), Qt::ISODate);
        const QDateTime atNoon = LocalMomentOnDay(written, QTime(12, 0));
        QCOMPARE(atNoon.date(), day);
        if (day != written)
            QCOMPARE(atNoon, read);
    }

    void parsesNumberAsSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("msecs");
        QTest::addColumn<bool>("valid");
        QTest::newRow("2013") << "2013" << qint64(2013000) << true;
        QTest::newRow("fraction") << "1.5" << qint64(1500) << true;
        QTest::newRow("negative") << "-86400" << qint64(-86400000) << true;
        QTest::newRow("too large") << "99999999999999999999" << qint64(0) << false;
        QTest::newRow("overflow") << "1e400" << qint64(0) << false;
        QTest::newRow("not only a number") << "2013abc" << qint64(0) << false;
        QTest::newRow("empty") << "" << qint64(0) << false;
    }
    void parsesNumberAsSeconds()
    {
        QFETCH(QString, text);
        QFETCH(qint64, msecs);
        QFETCH(bool, valid);
        const QDateTime value = ParseTimeStampQOZ(text);
        QCOMPARE(value.isValid(), valid);
        if (valid) {
            QCOMPARE(value.toMSecsSinceEpoch(), msecs);
            QCOMPARE(value.timeSpec(), Qt::LocalTime);
        }
    }

    void daysInMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<qint64>("days");
        QTest::newRow("Feb 2000") << QDate(2000, 2, 10) << qint64(29);
        QTest::newRow("Feb 2024") << QDate(2024, 2, 1) << qint64(29);
        QTest::newRow("Feb 1900") << QDate(1900, 2, 28) << qint64(28);
        QTest::newRow("Feb 2023") << QDate(2023, 2, 3) << qint64(28);
        QTest::newRow("April") << QDate(2023, 4, 30) << qint64(30);
        QTest::newRow("December") << QDate(2023, 12, 31) << qint64(31);
    }
    void daysInMonth()
    {
        QFETCH(QDate, date);
        QFETCH(qint64, days);
        QCOMPARE(DaysInMonth(QDateTime(date, QTime(12, 0))), days);
    }

    void settersRefuseImpossibleDates()
    {
        const QDateTime jan31 = at(2023, 1, 31, 8, 0, 0, 3600);
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetMonthQOZ(jan31, 2));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetDayQOZ(at(2023, 2, 1, 0, 0, 0, 0), 29));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetYearQOZ(at(2024, 2, 29, 0, 0, 0, 0), 2023));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetHourQOZ(jan31, 24));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetMinuteQOZ(jan31, 60));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetYearQOZ(jan31, 0));
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, SetMonthQOZ(jan31, qint64(1) << 40));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, SetDayQOZ(QDateTime(), 1));
    }

    void settersKeepTheRest()
    {
        const QDateTime value = at(2023, 5, 6, 7, 8, 9, -7200, 123);
        const QDateTime changed = SetSecondQOZ(value, 30);
        QCOMPARE(changed.time(), QTime(7, 8, 30, 123));
        QCOMPARE(changed.offsetFromUtc(), -7200);
        QCOMPARE(value.time().second(), 9);
        QCOMPARE(SetHourQOZ(value, 0).time(), QTime(0, 8, 9, 123));
        QCOMPARE(SetYearQOZ(value, 1999).date(), QDate(1999, 5, 6));
        QCOMPARE(SetMonthQOZ(value, 12).date(), QDate(2023, 12, 6));
        QCOMPARE(SetDayQOZ(value, 31).date(), QDate(2023, 5, 31));
        QCOMPARE(SetMinuteQOZ(value, 59).time(), QTime(7, 59, 9, 123));
    }

    void copyWithNewGMTOffset()
    {
        const QDateTime value = at(2023, 5, 6, 10, 0, 0, 7200);
        const QDateTime moved = CopyWithNewGMTOffset(value, 0);
        QCOMPARE(moved.time(), QTime(10, 0));
        QCOMPARE(moved.offsetFromUtc(), 0);
        QCOMPARE(value.secsTo(moved), 7200);
        QCOMPARE(CopyWithNewGMTOffset(value, 3600.9).offsetFromUtc(), 3600);
    }

    void legacyTotalSeconds()
    {
        const qint64 offset = QDateTime::currentDateTime().offsetFromUtc();
        QCOMPARE(NewDateTimeFromLegacyDateTotalSeconds(2082844800).toSecsSinceEpoch(), -offset);
        QCOMPARE(NewDateTimeFromLegacyDateTotalSeconds(0).toSecsSinceEpoch(), -2082844800 - offset);
        const QDateTime legacy(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
        QCOMPARE(NewDateTimeFromLegacyDate(legacy).toSecsSinceEpoch(), -offset);
    }

    // Legacy seconds give a date in the range a plain number of seconds is read in (years 1 to
    // 9999, as seconds since 1970 GMT), or none; shift: what the current offset adds to a row's
    // legacy seconds; msecs: the moment since 1970, when there is a date.
    void legacyTotalSecondsInRange_data()
    {
        QTest::addColumn<double>("legacySeconds");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("msecs");
        constexpr double to1970 = 2082844800.0;
        QTest::newRow("1970") << to1970 << true << true << qint64(0);
        QTest::newRow("1904") << 0.0 << true << true << qint64(-2082844800000);
        QTest::newRow("fraction") << to1970 + 1.5 << true << true << qint64(1500);
        QTest::newRow("first second of year 1") << to1970 - 62135596800.0 << true << true << qint64(-62135596800000);
        QTest::newRow("before year 1") << to1970 - 62135596801.0 << true << false << qint64(0);
        QTest::newRow("last second of 9999") << to1970 + 253402300799.0 << true << true << qint64(253402300799000);
        QTest::newRow("after 9999") << to1970 + 253402300800.0 << true << false << qint64(0);
        QTest::newRow("1e14") << 1e14 << false << false << qint64(0);
        QTest::newRow("-1e14") << -1e14 << false << false << qint64(0);
        QTest::newRow("1e300") << 1e300 << false << false << qint64(0);
        QTest::newRow("-1e300") << -1e300 << false << false << qint64(0);
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false << false << qint64(0);
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false << false << qint64(0);
    }
    void legacyTotalSecondsInRange()
    {
        QFETCH(double, legacySeconds);
        QFETCH(bool, shift);
        QFETCH(bool, valid);
        QFETCH(qint64, msecs);
        const double offset = shift ? QDateTime::currentDateTime().offsetFromUtc() : 0;
        const QDateTime value = NewDateTimeFromLegacyDateTotalSeconds(legacySeconds + offset);
        QCOMPARE(value.isValid(), valid);
        if (valid) {
            QCOMPARE(value.toMSecsSinceEpoch(), msecs);
            QCOMPARE(value.timeSpec(), Qt::LocalTime);
        }
    }

    // Under a locale of Iran or Afghanistan a day of a year below 1500 written in the Persian
    // calendar is the day ICU's Persian calendar names (Qt's own puts some leap years a year late),
    // and a day it does not have is no day. A row per Persian year: its first day and its 30
    // Esfand, in ICU's own short and medium forms of fa_IR and fa_AF, in ASCII digits with leading
    // zeros, and in each such locale's short and medium forms (its month names, ICU's numbers);
    // the days as ICU's calendar gives the fields of each Gregorian day around Nowruz.
    void persianYearsAsIcuNamesThem_data()
    {
        QTest::addColumn<QStringList>("reads"); // a locale name, a blank, a text
        QTest::addColumn<QStringList>("days");
        std::unique_ptr<icu::Calendar> calendar = icuPersianCalendar();
        QVERIFY(calendar);
        QMap<int, QDate> newYear;
        for (int year = 1621; year <= 2121; ++year)
            for (QDate day(year, 3, 15); day <= QDate(year, 3, 25); day = day.addDays(1)) {
                const QStringList fields = icuPersianFields(*calendar, day).split(QLatin1Char('/'));
                if (fields.at(1) == QLatin1String("1") && fields.at(2) == QLatin1String("1"))
                    newYear.insert(fields.at(0).toInt(), day);
            }
        QCOMPARE(newYear.firstKey(), 1000);
        QCOMPARE(newYear.lastKey(), 1500);
        QCOMPARE(newYear.size(), 501);

        struct Form {
            QString locale; // as Qt names it
            std::unique_ptr<IcuPersianWriter> first, last; // of the year's first month, its last
        };
        std::vector<Form> forms;
        const auto add = [&](const QString& locale, const icu::Locale& icuLocale, const QString& first, const QString& last) {
            forms.push_back({locale, std::make_unique<IcuPersianWriter>(icuLocale, first),
                             std::make_unique<IcuPersianWriter>(icuLocale, last)});
            QVERIFY(forms.back().first->isValid() && forms.back().last->isValid());
        };
        for (const char* name : {"fa_IR", "fa_AF"}) {
            const icu::Locale icuLocale((QByteArray(name) + "@calendar=persian").constData());
            for (const auto style : {icu::DateFormat::kShort, icu::DateFormat::kMedium}) {
                std::unique_ptr<icu::DateFormat> own(icu::DateFormat::createDateInstance(style, icuLocale));
                icu::UnicodeString pattern;
                static_cast<icu::SimpleDateFormat*>(own.get())->toPattern(pattern);
                add(QString::fromLatin1(name), icuLocale, fromIcu(pattern), fromIcu(pattern));
            }
        }
        add(QStringLiteral("fa_IR"), icu::Locale("fa_IR@calendar=persian;numbers=latn"), QStringLiteral("yyyy/MM/dd"),
            QStringLiteral("yyyy/MM/dd"));
        const QCalendar qtPersian(QCalendar::System::Jalali);
        for (const QLocale& locale : persianLocales()) {
            const QChar zero = locale.zeroDigit().at(0);
            const QByteArray numbers = zero == QChar(0x06F0) ? "arabext" : zero == QChar(0x0660) ? "arab" : "latn";
            const icu::Locale icuLocale(("fa_IR@calendar=persian;numbers=" + numbers).constData());
            const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
            add(locale.name(), icuLocale, shortForm, shortForm);
            const QString medium = MediumDateFormat(locale);
            const auto named = [&](int month) {
                QString pattern = medium;
                return pattern.replace(QLatin1String("MMM"),
                                       QLatin1Char('\'') + qtPersian.monthName(locale, month, QCalendar::Unspecified, QLocale::ShortFormat)
                                           + QLatin1Char('\''));
            };
            add(locale.name(), icuLocale, named(1), named(12));
        }

        for (int year = 1000; year < 1500; ++year) {
            const QDate first = newYear.value(year);
            const QDate last = newYear.value(year + 1).addDays(-1);
            const bool leap = icuPersianFields(*calendar, last) == QStringLiteral("%1/12/30").arg(year);
            QStringList reads, days;
            for (const Form& form : forms) {
                reads << form.locale + QLatin1Char(' ') + form.first->write(first);
                days << first.toString(Qt::ISODate);
                reads << form.locale + QLatin1Char(' ') + (leap ? form.last->write(last) : form.last->write(last, 30));
                days << (leap ? last.toString(Qt::ISODate) : QStringLiteral("no day"));
            }
            QTest::addRow("%d", year) << reads << days;
        }
    }
    void persianYearsAsIcuNamesThem()
    {
        QFETCH(QStringList, reads);
        QFETCH(QStringList, days);
        QStringList read, expected;
        for (qsizetype i = 0; i < reads.size(); ++i) {
            const qsizetype blank = reads.at(i).indexOf(QLatin1Char(' '));
            const QDate day = LocaleDateForms::ReadDay(QStringView(reads.at(i)).mid(blank + 1), QLocale(reads.at(i).left(blank)));
            read << reads.at(i) + QStringLiteral(": ") + (day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("no day"));
            expected << reads.at(i) + QStringLiteral(": ") + days.at(i);
        }
        QCOMPARE(read, expected);
    }

    // The program's own medium text (the list's, the text export's) of a day from 1000 to 1499
    // reads back as that day under every locale of Iran and Afghanistan, where those years of
    // the short form are Persian ones: its month name is a Gregorian one. German settings alike.
    void ownMediumTextOfEarlyYearsReadsBack_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale : persianLocales())
            QTest::newRow(qPrintable(locale.name())) << locale;
        QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE"));
    }
    void ownMediumTextOfEarlyYearsReadsBack()
    {
        QFETCH(QLocale, locale);
        const TestSupport::DefaultLocale settings(locale);
        QStringList misread;
        int days = 0;
        for (int year = 1000; year < 1500; ++year)
            for (int month = 1; month <= 12; ++month) {
                // Every day number over the years, the last ones of each month among them.
                const int length = QDate(year, month, 1).daysInMonth();
                const QDate day(year, month, (year * 7 + month) % length + 1);
                const QString text = NiceDateQOZ(day.startOfDay(), false, false);
                const QDate read = LocaleDateForms::ReadDay(text, QLocale());
                ++days;
                if (read != day && misread.size() < 5)
                    misread << text + QStringLiteral(" of ") + day.toString(Qt::ISODate) + QStringLiteral(": ")
                                   + (read.isValid() ? read.toString(Qt::ISODate) : QStringLiteral("no day"));
            }
        QCOMPARE(days, 6000);
        QVERIFY2(misread.isEmpty(), qPrintable(misread.join(QStringLiteral("; "))));
    }

    // No Persian month name of Qt's (in any of its forms) reads as a Gregorian one under a locale
    // of Iran or Afghanistan: with a year from 1500 such a text is no day; with a year below 1500
    // the medium form's own name gives the Persian day it names, another form no day or that day.
    void persianMonthNamesAreNoGregorianOnes_data()
    {
        QTest::addColumn<QLocale>("locale");
        for (const QLocale& locale : persianLocales())
            QTest::newRow(qPrintable(locale.name())) << locale;
    }
    void persianMonthNamesAreNoGregorianOnes()
    {
        QFETCH(QLocale, locale);
        const QCalendar persian(QCalendar::System::Jalali);
        std::unique_ptr<icu::Calendar> calendar = icuPersianCalendar();
        QVERIFY(calendar);
        const QString medium = MediumDateFormat(locale);
        QStringList wrong;
        for (int month = 1; month <= 12; ++month) {
            const QString shortName = persian.monthName(locale, month, QCalendar::Unspecified, QLocale::ShortFormat);
            QStringList names{shortName, persian.monthName(locale, month, QCalendar::Unspecified, QLocale::LongFormat),
                              persian.standaloneMonthName(locale, month, QCalendar::Unspecified, QLocale::ShortFormat),
                              persian.standaloneMonthName(locale, month, QCalendar::Unspecified, QLocale::LongFormat)};
            names.removeDuplicates();
            for (const QString& name : names)
                for (const int year : {1000, 1399, 1499, 1500, 1543, 2021}) {
                    QString text = locale.toString(persian.dateFromParts(year, month, 9), medium, persian);
                    text.replace(shortName, name);
                    const QDate read = LocaleDateForms::ReadDay(text, locale);
                    // The medium form's own names read as the day they name.
                    const bool persianDay = read.isValid()
                                            && icuPersianFields(*calendar, read) == QStringLiteral("%1/%2/9").arg(year).arg(month);
                    const bool right = year >= 1500 ? !read.isValid()
                                       : name == shortName ? persianDay
                                                           : !read.isValid() || persianDay;
                    if (!right)
                        wrong << text + QStringLiteral(": ") + read.toString(Qt::ISODate);
                }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Of every locale Qt has, those whose own short form is the SQL date's shape and whose short
    // form writes Persian years take a day of that shape with such a year as their own, and no
    // other locale does. The shape alone: one or two digits of day and month, a year of four
    // ASCII digits from 1000 to 1499, no time, nothing around it.
    void sqlShapedDaysOfTheirOwnLocales()
    {
        QStringList taking;
        for (const QLocale& locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            if (LocaleDateForms::TakesSqlShapedDay(u"1399-12-14", locale))
                taking << locale.name();
        taking.sort();
        QCOMPARE(taking, (QStringList{"az_IR", "ckb_IR", "lrc_IR", "mzn_IR", "sdh_IR"}));
        QStringList read;
        for (const char16_t* text : {u"1399-12-14", u"1399-1-1", u"1000-01-01", u"1499-12-29", u"0999-01-01", u"1500-01-01",
                                     u"0000-01-01", u"1399-12-14 00:00:00", u"1399-12-14T10:00:00Z", u"1399", u"13991214",
                                     u"1399/12/14", u"1399-123-1", u"1399-12-", u" 1399-12-14", u"\u200f1399-12-14",
                                     u"١٣٩٩-١٢-١٤"})
            if (LocaleDateForms::TakesSqlShapedDay(text, QLocale(QStringLiteral("ckb_IR"))))
                read << QString::fromUtf16(text);
        QCOMPARE(read, (QStringList{"1399-12-14", "1399-1-1", "1000-01-01", "1499-12-29"}));
    }

    // The medium date of 10 March 2024 (a Sunday): the long form without the weekday, with what
    // joined the weekday to the date, and with short month names.
    void mediumDateLosesWhatJoinedTheWeekday_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hu_HU") << "hu_HU" << QStringLiteral("2024. márc. 10.");
        QTest::newRow("ar_EG") << "ar_EG" << QStringLiteral("١٠ مارس ٢٠٢٤");
        QTest::newRow("ur_PK") << "ur_PK" << QStringLiteral("10 مارچ، 2024");
        QTest::newRow("am_ET") << "am_ET" << QStringLiteral("2024 ማርች 10");
        QTest::newRow("my_MM") << "my_MM" << QStringLiteral("၂၀၂၄- မတ် ၁၀");
        QTest::newRow("th_TH") << "th_TH" << QStringLiteral("10 มี.ค. 2024");
        QTest::newRow("mn_MN") << "mn_MN" << QStringLiteral("2024 оны 3-р сарын 10");
        QTest::newRow("da_DK") << "da_DK" << QStringLiteral("10. mar. 2024");
        // As before.
        QTest::newRow("en_US") << "en_US" << QStringLiteral("Mar 10, 2024");
        QTest::newRow("en_GB") << "en_GB" << QStringLiteral("10 Mar 2024");
        QTest::newRow("de_DE") << "de_DE" << QStringLiteral("10. März 2024");
        QTest::newRow("ja_JP") << "ja_JP" << QStringLiteral("2024年3月10日");
        QTest::newRow("ru_RU") << "ru_RU" << QStringLiteral("10 мар. 2024 г.");
        QTest::newRow("pt_BR") << "pt_BR" << QStringLiteral("10 de mar. de 2024");
        QTest::newRow("vi_VN") << "vi_VN" << QStringLiteral("10 thg 3, 2024");
        QTest::newRow("fa_IR") << "fa_IR" << QStringLiteral("۱۰ مارس ۲۰۲۴");
        QTest::newRow("es_ES") << "es_ES" << QStringLiteral("10 de mar de 2024");
        QTest::newRow("hr_HR") << "hr_HR" << QStringLiteral("10. ožu 2024.");
        QTest::newRow("tr_TR") << "tr_TR" << QStringLiteral("10 Mar 2024");
        for (const char* name : {"fr_FR", "ko_KR", "zh_CN", "bg_BG", "fa_AF"}) {
            // Their long form has no mark nor word of the weekday beside the date.
            const QLocale locale{QString::fromLatin1(name)};
            QString format = locale.dateFormat(QLocale::LongFormat);
            format.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
            format.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
            QTest::newRow(name) << name << locale.toString(QDate(2024, 3, 10), format.trimmed());
        }
    }
    void mediumDateLosesWhatJoinedTheWeekday()
    {
        QFETCH(QString, locale);
        QFETCH(QString, shown);
        const TestSupport::DefaultLocale settings{QLocale(locale)};
        QCOMPARE(NiceDateQOZ(QDate(2024, 3, 10).startOfDay(), false, false), shown);
        QCOMPARE(LocaleDateForms::ReadDay(shown, QLocale()), QDate(2024, 3, 10));
    }

    // Under every locale Qt has, the medium date of a day begins and ends with the text of a
    // field (not a blank, a joining comma or dash, nor the weekday's name), and reads back as that
    // day, as does the text earlier versions showed, exported and let the importers store.
    void mediumDateOfEveryLocale()
    {
        QStringList wrong;
        const auto joining = [](QChar c) {
            return c.isSpace()
                   || QStringView(u",\u060C\u1363\u2E41\u3001\uFF0C\u055D-\u2013\u2014").contains(c);
        };
        const QList<QLocale> locales =
            QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
        for (const QLocale& locale : locales) {
            const TestSupport::DefaultLocale settings(locale);
            QString earlierFormat = locale.dateFormat(QLocale::LongFormat);
            earlierFormat.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
            earlierFormat.replace(QLatin1String("MMMM"), QLatin1String("MMM"));
            for (const QDate day : {QDate(2024, 3, 10), QDate(1999, 12, 31), QDate(2025, 7, 4)}) {
                const QString text = NiceDateQOZ(day.startOfDay(), false, false);
                const QString earlier = locale.toString(day, earlierFormat.trimmed());
                const QString weekday = locale.dayName(day.dayOfWeek(), QLocale::LongFormat);
                QString problem;
                if (text.isEmpty() || joining(text.front()) || joining(text.back()))
                    problem = QStringLiteral("stray mark");
                else if (!weekday.isEmpty() && text.contains(weekday))
                    problem = QStringLiteral("weekday");
                // Qt reads no digits beyond the Basic Multilingual Plane (Chakma's, Adlam's).
                else if (locale.zeroDigit().size() > 1)
                    continue;
                else if (LocaleDateForms::ReadDay(text, QLocale()) != day)
                    problem = QStringLiteral("not read");
                else if (LocaleDateForms::ReadDay(earlier, QLocale()) != day)
                    problem = QStringLiteral("earlier text \"") + earlier + QStringLiteral("\" not read");
                if (!problem.isEmpty() && wrong.size() < 20)
                    wrong << locale.name() + QStringLiteral(" \"") + text + QStringLiteral("\": ") + problem;
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void niceDate()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QDateTime value(QDate(2013, 10, 12), QTime(10, 5, 9), Qt::LocalTime);
        QCOMPARE(NiceDateQOZ(value, true, false), NiceDateQOZ(value, false, false));
        QCOMPARE(NiceDateQOZ(value, false, false), QStringLiteral("Oct 12, 2013"));
        QVERIFY(NiceDateQOZ(value, false, true).contains(QStringLiteral("10:05:09")));
        QVERIFY(!NiceDateQOZ(value, true, true).contains(QStringLiteral("10:05:09")));
        QVERIFY(NiceDateQOZ(value, true, true).contains(QStringLiteral("10:05")));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestExtensionDate)
#include "tst_ExtensionDate.moc"

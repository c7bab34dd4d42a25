#include "ExtensionDate.h"
#include "RuntimeException.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <limits>

using namespace ExtensionDate;

namespace {
QDateTime at(int y, int mo, int d, int h, int mi, int s, int offset, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(offset));
}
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

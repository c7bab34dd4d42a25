#include <QtTest>

#include "Engine.h"
#include "LocalZone.h"
#include "TK3FieldValue.h"

// Release dates read from web answers, and person names on field values.
class tst_EngineDates : public QObject
{
    Q_OBJECT

private slots:
    void amazonDate_data();
    void amazonDate();
    void amazonDateNil_data();
    void amazonDateNil();
    void amazonDateIsLocal();
    void amazonDateOnADayTheClocksSkipped_data();
    void amazonDateOnADayTheClocksSkipped();
    void humanNameOnFieldValue();
};

void tst_EngineDates::amazonDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("year") << "2010" << QDate(2010, 1, 1);
    QTest::newRow("year padded") << "  2010 " << QDate(2010, 1, 1);
    QTest::newRow("iso") << "2010-03-31" << QDate(2010, 3, 31);
    QTest::newRow("month year") << "March 2010" << QDate(2010, 3, 1);
    QTest::newRow("month day, year") << "March 5, 2010" << QDate(2010, 3, 5);
    QTest::newRow("day month year") << "5 March 2010" << QDate(2010, 3, 5);
    QTest::newRow("abbreviation upper") << "MAR 5 2010" << QDate(2010, 3, 5);
    QTest::newRow("year month") << "2010 December" << QDate(2010, 12, 1);
    QTest::newRow("month alone") << "December" << QDate(2000, 12, 1);
    QTest::newRow("two-digit year is a day") << "Jan 12 10" << QDate(2000, 1, 10);
    QTest::newRow("above 31 ignored") << "Jan 5 99" << QDate(2000, 1, 5);
    QTest::newRow("day 45 ignored") << "March 45 2010" << QDate(2010, 3, 1);
    QTest::newRow("leap day, any order") << "29 February 2004" << QDate(2004, 2, 29);
    QTest::newRow("day before short month") << "31 2010 March" << QDate(2010, 3, 31);
}

void tst_EngineDates::amazonDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const QDateTime parsed = Engine::ParseAmazonDate(text);
    QVERIFY(parsed.isValid());
    QCOMPARE(parsed.date(), expected);
    QCOMPARE(parsed.time(), QTime(0, 0));
}

void tst_EngineDates::amazonDateNil_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "    ";
    QTest::newRow("garbage") << "soon";
    QTest::newRow("sept is not a month word") << "Sept 5 2010";
    // Dates that cannot exist answer nil, never an exception.
    QTest::newRow("april 31") << "April 31 2010";
    QTest::newRow("not a leap year") << "February 29, 2001";
    QTest::newRow("day 0") << "March 0 2010";
    QTest::newRow("year 0") << "March 0000";
}

void tst_EngineDates::amazonDateNil()
{
    QFETCH(QString, text);
    QVERIFY(!Engine::ParseAmazonDate(text).isValid());
}

void tst_EngineDates::amazonDateIsLocal()
{
    const QDateTime parsed = Engine::ParseAmazonDate(QStringLiteral("June 7, 2015"));
    QCOMPARE(parsed.timeSpec(), Qt::LocalTime);
}

// A release day the local clocks skipped whole (Samoa's 30 December 2011) is the first moment after
// the skip, not no date; a day whose midnight alone is skipped begins at 01:00.
void tst_EngineDates::amazonDateOnADayTheClocksSkipped_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // in UTC
    const QByteArray apia("Pacific/Apia");
    const QDateTime apia31(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
    QTest::newRow("Apia, month day, year") << apia << "December 30, 2011" << apia31;
    QTest::newRow("Apia, iso") << apia << "2011-12-30" << apia31;
    QTest::newRow("Apia, the day after") << apia << "31 December 2011" << apia31;
    QTest::newRow("UTC") << QByteArray("UTC") << "December 30, 2011" << QDateTime(QDate(2011, 12, 30), QTime(0, 0), Qt::UTC);
    QTest::newRow("Tehran") << QByteArray("Asia/Tehran") << "March 22, 2021"
                            << QDateTime(QDate(2021, 3, 21), QTime(20, 30), Qt::UTC);
}

void tst_EngineDates::amazonDateOnADayTheClocksSkipped()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const TestSupport::LocalZone local(zone);
    const QDateTime parsed = Engine::ParseAmazonDate(text);
    QVERIFY(parsed.isValid());
    QCOMPARE(parsed.toUTC(), expected);
}

void tst_EngineDates::humanNameOnFieldValue()
{
    TK3FieldValue value;
    value.DisplayValue = QStringLiteral("Ada Lovelace");
    value.RawValue = QStringLiteral("Ada Lovelace");
    value.DataProvider = QStringLiteral("z_BookAuthor");
    Engine::ParseHumanName(value);
    QCOMPARE(value.DisplayValue, QStringLiteral("Lovelace, Ada"));
    QCOMPARE(value.SortValue, QVariant(QStringLiteral("Lovelace, Ada")));
    QCOMPARE(value.RawValue, QVariant(QStringLiteral("Ada Lovelace")));
    QCOMPARE(value.DataProvider, QStringLiteral("z_BookAuthor"));

    TK3FieldValue single;
    single.DisplayValue = QStringLiteral("Cher");
    single.SortValue = 5;
    Engine::ParseHumanName(single);
    QCOMPARE(single.DisplayValue, QStringLiteral("Cher"));
    QCOMPARE(single.SortValue, QVariant(5));
}

QTEST_MAIN(tst_EngineDates)
#include "tst_EngineDates.moc"

#include <QStringDecoder>
#include <QtTest>

#include <algorithm>
#include <cmath>

#include "DefaultLocale.h"
#include "Engine.h"

// Prices, numbers, value-type names, window IDs, durations and person names.
class tst_EngineNumbers : public QObject
{
    Q_OBJECT

private slots:
    void price_data();
    void price();
    void numbersOnly_data();
    void numbersOnly();
    void readNumber_data();
    void readNumber();
    void numberStoreText();
    void stripAllNonNumbers_data();
    void stripAllNonNumbers();
    void variantType_data();
    void variantType();
    void windowIds();
    void duration_data();
    void duration();
    void humanName_data();
    void humanName();
    void systemDefaultEncodingIsKnown();
};

void tst_EngineNumbers::price_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("GBP") << "GBP" << 12.5 << QStringLiteral("£12.50");
    QTest::newRow("USD negative") << "USD" << -3.0 << "$-3.00";
    QTest::newRow("JPY") << "JPY" << 1500.0 << QStringLiteral("¥1500.00");
    QTest::newRow("CNY") << "CNY" << 1.0 << QStringLiteral("¥1.00");
    QTest::newRow("eur padded") << "  eur " << 1234567.891 << QStringLiteral("€1234567.89");
    QTest::newRow("gbp lower") << "gbp" << 0.0 << QStringLiteral("£0.00");
    QTest::newRow("INR") << "INR" << 2.0 << QStringLiteral("₹2.00");
    QTest::newRow("empty is USD") << "" << 0.0 << "$0.00";
    QTest::newRow("blanks is USD") << "   " << 1.0 << "$1.00";
    QTest::newRow("unknown") << "XYZ" << 7.25 << "$7.25";
    QTest::newRow("CAD") << "CAD" << 10.0 << "$10.00";
}

void tst_EngineNumbers::price()
{
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(Engine::GetPriceWithCurrency(code, value), expected);
}

void tst_EngineNumbers::numbersOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("price") << "$12.99" << 12.99;
    QTest::newRow("pound sign") << QStringLiteral("£7.50") << 7.5;
    QTest::newRow("negative loses sign") << "-5" << 5.0;
    QTest::newRow("blank ends") << "12 34" << 12.0;
    QTest::newRow("version") << "ver 2.5.1" << 2.5;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("leading point") << "$.99" << 0.99;
    QTest::newRow("decimal comma is not grouping") << "12,50" << 12.0;
    QTest::newRow("trailing full stop") << "12. Euro" << 12.0;
    // Faults mended: a thousands group and an abbreviation's full stop.
    QTest::newRow("group separator") << "1,299.00" << 1299.0;
    QTest::newRow("two groups") << "USD 1,234,567.89" << 1234567.89;
    QTest::newRow("group then comma") << "1,299,00" << 1299.0;
    QTest::newRow("four digits after comma") << "1,2999" << 1.0;
    QTest::newRow("comma after point") << "1.5,000" << 1.5;
    QTest::newRow("abbreviation") << "approx. 12" << 12.0;
}

void tst_EngineNumbers::numbersOnly()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(Engine::GetNumbersOnly(text), expected);
}

void tst_EngineNumbers::readNumber_data()
{
    // entry "typed": text typed into a cell that shows locale numbers or read from an imported
    // file, read in the locale (a service answer passes its region's); "stored": text the program
    // wrote itself. Both run with the locale as the user's default.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("found");
    const QString nbsp = QStringLiteral("\u00A0");
    // Bulk edit and smart rules.
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        QTest::addRow("12.5 typed %s", locale) << "12.5" << locale << "typed" << 12.5 << true;
        QTest::addRow("12.5 stored %s", locale) << "12.5" << locale << "stored" << 12.5 << true;
        QTest::addRow("12.50 stored %s", locale) << "12.50" << locale << "stored" << 12.5 << true;
        QTest::addRow("12.50 typed %s", locale) << "12.50" << locale << "typed" << 12.5 << true;
        QTest::addRow("1,234.50 typed %s", locale) << "1,234.50" << locale << "typed" << 1234.5 << true;
        QTest::addRow("12 pages typed %s", locale) << "12 pages" << locale << "typed" << 12.0 << true;
    }
    QTest::newRow("decimal comma typed de") << "12,5" << "de_DE" << "typed" << 12.5 << true;
    QTest::newRow("0,99 typed de") << "0,99" << "de_DE" << "typed" << 0.99 << true;
    QTest::newRow("12,45 typed de") << "12,45" << "de_DE" << "typed" << 12.45 << true;
    QTest::newRow("stored 0.125 de") << "0.125" << "de_DE" << "stored" << 0.125 << true;
    QTest::newRow("stored 1.500 de") << "1.500" << "de_DE" << "stored" << 1.5 << true;
    QTest::newRow("typed 1.500 de groups") << "1.500" << "de_DE" << "typed" << 1500.0 << true;
    QTest::newRow("1,234.5 typed en") << "1,234.5" << "en_US" << "typed" << 1234.5 << true;
    QTest::newRow("12,5 typed en") << "12,5" << "en_US" << "typed" << 12.0 << true;
    QTest::newRow("12,5 stored de") << "12,5" << "de_DE" << "stored" << 12.0 << true;
    QTest::newRow("12 pages stored") << "12 pages" << "de_DE" << "stored" << 12.0 << true;
    // Amounts typed under German settings: the field holds "." as its decimal mark.
    QTest::newRow("1.234 stored de") << "1.234" << "de_DE" << "stored" << 1.234 << true;
    QTest::newRow("1299. stored de") << "1299." << "de_DE" << "stored" << 1299.0 << true;
    // The return window's Fee Paid.
    QTest::newRow("fee 2.50 en") << "2.50" << "en_US" << "typed" << 2.5 << true;
    QTest::newRow("fee -2.50 en") << "-2.50" << "en_US" << "typed" << -2.5 << true;
    QTest::newRow("fee 2,25 de") << "2,25" << "de_DE" << "typed" << 2.25 << true;
    // The borrower import: a sign before or after a currency symbol.
    QTest::newRow("$-4.00") << "$-4.00" << "en_US" << "typed" << -4.0 << true;
    QTest::newRow("$ -12.50") << "$ -12.50" << "en_US" << "typed" << -12.5 << true;
    QTest::newRow("euro-7.25") << QStringLiteral("€-7.25") << "en_US" << "typed" << -7.25 << true;
    QTest::newRow("euro -7,25 de") << QStringLiteral("€ -7,25") << "de_DE" << "typed" << -7.25 << true;
    QTest::newRow("-4.00") << "-4.00" << "en_US" << "typed" << -4.0 << true;
    QTest::newRow("-$4.00") << "-$4.00" << "en_US" << "typed" << -4.0 << true;
    QTest::newRow("$12.50") << "$12.50" << "en_US" << "typed" << 12.5 << true;
    QTest::newRow("3 apples") << "3 apples" << "en_US" << "typed" << 3.0 << true;
    QTest::newRow("abc") << "abc" << "en_US" << "typed" << 0.0 << false;
    QTest::newRow("1,234.50 en") << "1,234.50" << "en_US" << "typed" << 1234.5 << true;
    QTest::newRow("12,50 de") << "12,50" << "de_DE" << "typed" << 12.5 << true;
    QTest::newRow("1.234,50 de") << "1.234,50" << "de_DE" << "typed" << 1234.5 << true;
    QTest::newRow("-4,25 de") << "-4,25" << "de_DE" << "typed" << -4.25 << true;
    QTest::newRow("2.500,50 de") << "2.500,50" << "de_DE" << "typed" << 2500.5 << true;
    // Service answers, read in their region's locale.
    QTest::newRow("US $1,299.00") << "$1,299.00" << "en_US" << "typed" << 1299.0 << true;
    QTest::newRow("CA CDN$ 12.99") << "CDN$ 12.99" << "en_CA" << "typed" << 12.99 << true;
    QTest::newRow("JP yen 1,500") << QStringLiteral("￥ 1,500") << "ja_JP" << "typed" << 1500.0 << true;
    QTest::newRow("UK pound 12.99") << QStringLiteral("£12.99") << "en_GB" << "typed" << 12.99 << true;
    QTest::newRow("DE EUR 12,99") << "EUR 12,99" << "de_DE" << "typed" << 12.99 << true;
    QTest::newRow("DE EUR 1.299,00") << "EUR 1.299,00" << "de_DE" << "typed" << 1299.0 << true;
    QTest::newRow("FR EUR 1 299,00") << "EUR 1 299,00" << "fr_FR" << "typed" << 1299.0 << true;
    QTest::newRow("FR EUR 1 nbsp 299,00") << "EUR 1" + nbsp + "299,00" << "fr_FR" << "typed" << 1299.0 << true;
    QTest::newRow("FR 12,99 EUR") << QStringLiteral("12,99 €") << "fr_FR" << "typed" << 12.99 << true;
    // Only digits, a sign, the decimal mark and grouping make a number.
    for (const char* entry : {"typed", "stored"}) {
        QTest::addRow("nan %s", entry) << "nan" << "en_US" << entry << 0.0 << false;
        QTest::addRow("inf %s", entry) << "inf" << "en_US" << entry << 0.0 << false;
        QTest::addRow("1e3 %s", entry) << "1e3" << "en_US" << entry << 1.0 << true;
        QTest::addRow("-.5 %s", entry) << "-.5" << "en_US" << entry << -0.5 << true;
        QTest::addRow("empty %s", entry) << "" << "en_US" << entry << 0.0 << false;
        QTest::addRow("lone sign %s", entry) << "-" << "en_US" << entry << 0.0 << false;
        QTest::addRow("blanks around %s", entry) << "  12  " << "de_DE" << entry << 12.0 << true;
        QTest::addRow("words first %s", entry) << "approx. 12" << "en_US" << entry << 0.0 << false;
        QTest::addRow("minus zero %s", entry) << "-0" << "en_US" << entry << 0.0 << true;
    }
}

void tst_EngineNumbers::readNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, locale);
    QFETCH(QString, entry);
    QFETCH(double, expected);
    QFETCH(bool, found);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    bool began = !found;
    const double value = entry == QLatin1String("typed") ? Engine::ReadLocaleNumberQOZ(text, QLocale(), &began)
                                                          : Engine::ReadNumberQOZ(text, &began);
    QCOMPARE(value, expected);
    if (expected == 0)
        QVERIFY(!std::signbit(value)); // never a negative zero
    QCOMPARE(began, found);
}

void tst_EngineNumbers::numberStoreText()
{
    // Written in C form under any locale, and read back unchanged by the program's own entry.
    const TestSupport::DefaultLocale scope{QLocale(QLocale::German, QLocale::Germany)};
    for (const double value : {12.5, -4.0, 1500.0, 0.125, 1e21, 1234567.891}) {
        const QString text = Engine::NumberStoreTextQOZ(value);
        QVERIFY2(!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('e')), qPrintable(text));
        QCOMPARE(Engine::ReadNumberQOZ(text), value);
    }
    QCOMPARE(Engine::NumberStoreTextQOZ(12.5), QStringLiteral("12.5"));
    QCOMPARE(Engine::NumberStoreTextQOZ(-0.0), QStringLiteral("0"));
}

void tst_EngineNumbers::stripAllNonNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upc") << "0-12345-67890-5" << "012345678905";
    QTest::newRow("price") << "12.50" << "1250";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("arabic-indic digits are not digits") << QStringLiteral("١٢3") << "3";
}

void tst_EngineNumbers::stripAllNonNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Engine::StripAllNonNumbers(text), expected);
}

void tst_EngineNumbers::variantType_data()
{
    QTest::addColumn<qint64>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("int32") << qint64(2) << "integer";
    QTest::newRow("int64") << qint64(3) << "integer";
    QTest::newRow("single") << qint64(4) << "single";
    QTest::newRow("double") << qint64(5) << "double";
    QTest::newRow("date") << qint64(7) << "date";
    QTest::newRow("string") << qint64(8) << "string";
    QTest::newRow("boolean") << qint64(11) << "boolean";
    QTest::newRow("color") << qint64(16) << "color";
    QTest::newRow("datetime") << qint64(38) << "datetime";
    QTest::newRow("array") << qint64(4096) << "array";
    QTest::newRow("array of string") << qint64(4104) << "4104";
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("negative") << qint64(-1) << "-1";
}

void tst_EngineNumbers::variantType()
{
    QFETCH(qint64, code);
    QFETCH(QString, expected);
    QCOMPARE(Engine::VariantType2English(code), expected);
}

void tst_EngineNumbers::windowIds()
{
    const qint64 first = Engine::GenerateNewUniqueWindowID();
    QCOMPARE(first, qint64(1));
    QCOMPARE(Engine::GenerateNewUniqueWindowID(), qint64(2));
    QCOMPARE(Engine::GenerateNewUniqueWindowID(), qint64(3));
}

void tst_EngineNumbers::duration_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("minutesSeconds");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("blanks") << "   " << false << 0.0;
    QTest::newRow("min") << "45 min" << false << 45.0;
    QTest::newRow("MIN") << "45 MIN" << false << 45.0;
    QTest::newRow("minutes attached") << "45minutes" << false << 45.0;
    QTest::newRow("sec") << "90 sec" << false << 1.5;
    QTest::newRow("hours") << "2 hours" << false << 120.0;
    QTest::newRow("fractional hr") << "1.5 hr" << false << 90.0;
    QTest::newRow("with comma") << "1 hr, 30 min" << false << 90.0;
    QTest::newRow("later overrides") << "5 min, 10 min" << false << 10.0;
    QTest::newRow("h m s") << "1:30:30" << false << 90.5;
    QTest::newRow("four fields") << "2:03:04:05" << false << 123.07;
    QTest::newRow("h:m") << "1:30" << false << 90.0;
    QTest::newRow("m:s") << "1:30" << true << 1.5;
    QTest::newRow("colon fraction dropped") << "1:30.9" << false << 90.0;
    QTest::newRow("colon wins over unit") << "2:00 min" << false << 120.0;
    QTest::newRow("other word ignored") << "2 discs, 95 min" << false << 95.0;
    // Faults mended: units without a comma, and a bare number of minutes.
    QTest::newRow("no comma") << "1 hr 30 min" << false << 90.0;
    QTest::newRow("all three") << "1 hour 2 min 30 sec" << false << 62.5;
    QTest::newRow("bare number") << "90" << false << 90.0;
    QTest::newRow("bare decimal") << "92.5" << false << 92.5;
    QTest::newRow("rating after minutes") << "120 min, PG-13" << false << 120.0;
    QTest::newRow("year after minutes") << "95 min, 2003" << false << 95.0;
    QTest::newRow("year before minutes") << "2003, 95 min" << false << 95.0;
    QTest::newRow("bare numbers, last one") << "90, 95" << false << 95.0;
}

void tst_EngineNumbers::duration()
{
    QFETCH(QString, text);
    QFETCH(bool, minutesSeconds);
    QFETCH(double, expected);
    QCOMPARE(Engine::ParseLegacyDuration(text, minutesSeconds), expected);
}

void tst_EngineNumbers::humanName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two words") << "Jane Public" << "Public, Jane";
    QTest::newRow("initial and particle") << "Jan Q. van Dijk" << "Q. van Dijk, Jan";
    QTest::newRow("particle") << "Ludwig van Beethoven" << "van Beethoven, Ludwig";
    QTest::newRow("trailing blank") << "Madonna " << "Madonna";
    QTest::newRow("two blanks") << "Jane  Public" << " Public, Jane";
    QTest::newRow("already sorted") << "Public, Jane" << "Public, Jane";
    QTest::newRow("one word") << "Cher" << "Cher";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("two names") << "Jane Public; John Doe" << "Public; John Doe, Jane";
}

void tst_EngineNumbers::humanName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(Engine::ParseHumanNameText(name), expected);
}

QTEST_MAIN(tst_EngineNumbers)
#include "tst_EngineNumbers.moc"

void tst_EngineNumbers::systemDefaultEncodingIsKnown()
{
    // The "System Default" row reads with the system's own encoding, not a silent fall-back.
    const auto& entries = Engine::EncodingEntries();
    const auto row = std::find_if(entries.begin(), entries.end(),
                                  [](const Engine::EncodingEntry& e) { return e.text == QStringLiteral("System Default"); });
    QVERIFY(row != entries.end());
    QStringDecoder decoder(row->encoding.toLatin1().constData());
    QVERIFY2(decoder.isValid(), qPrintable(row->encoding));
    QCOMPARE(QString(decoder.decode(QByteArray("Plain text"))), QStringLiteral("Plain text"));
}

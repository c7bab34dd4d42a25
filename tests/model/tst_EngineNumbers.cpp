#include <QStringDecoder>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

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
    void ownAmountTextsReadBack_data();
    void ownAmountTextsReadBack();
    void eachReadingTakesItsOwnLocale();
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
    // file, read in the locale (a service answer passes its region's); "amount" and "price" the
    // same reading a money amount or a priced text; "stored": text the program wrote itself. All
    // run with the locale as the user's default.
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
    // A comma followed by one or two digits is a decimal mark in any locale: no locale ends its
    // groups so. The program's own entry still reads C only.
    QTest::newRow("12,5 typed en") << "12,5" << "en_US" << "typed" << 12.5 << true;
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
    // Swiss grouping: the typewriter apostrophe and U+02BC stand for the locale's U+2019.
    for (const char* locale : {"de_CH", "it_CH", "en_CH", "de_LI", "rm_CH"}) {
        QTest::addRow("1'234.50 %s", locale) << "1'234.50" << locale << "typed" << 1234.5 << true;
        QTest::addRow("1 u2019 234.50 %s", locale) << QStringLiteral("1\u2019234.50") << locale << "typed" << 1234.5 << true;
        QTest::addRow("1 u02BC 234.50 %s", locale) << QStringLiteral("1\u02BC234.50") << locale << "typed" << 1234.5 << true;
        QTest::addRow("CHF 1'299.00 %s", locale) << "CHF 1'299.00" << locale << "typed" << 1299.0 << true;
        QTest::addRow("1'000 %s", locale) << "1'000" << locale << "typed" << 1000.0 << true;
        QTest::addRow("12.50 %s", locale) << "12.50" << locale << "typed" << 12.5 << true;
        QTest::addRow("12'5 %s", locale) << "12'5" << locale << "typed" << 12.0 << true;
    }
    QTest::newRow("fr_CH 1 u202F 234,50") << QStringLiteral("1\u202F234,50") << "fr_CH" << "typed" << 1234.5 << true;
    // Elsewhere too an apostrophe between groups of three before the decimal mark groups them.
    QTest::newRow("1'234.50 en_US") << "1'234.50" << "en_US" << "typed" << 1234.5 << true;
    // Indian grouping: two-digit groups below the last three, and Western grouping still.
    for (const char* locale : {"hi_IN", "en_IN", "bn_IN"}) {
        QTest::addRow("1,23,456.50 %s", locale) << "1,23,456.50" << locale << "typed" << 123456.5 << true;
        QTest::addRow("12,34,567 %s", locale) << "12,34,567" << locale << "typed" << 1234567.0 << true;
        QTest::addRow("123,456.50 %s", locale) << "123,456.50" << locale << "typed" << 123456.5 << true;
        QTest::addRow("1,234.5 %s", locale) << "1,234.5" << locale << "typed" << 1234.5 << true;
        QTest::addRow("1,000,000 %s", locale) << "1,000,000" << locale << "typed" << 1000000.0 << true;
        QTest::addRow("12,34 %s", locale) << "12,34" << locale << "typed" << 12.34 << true;
        QTest::addRow("1,23 %s", locale) << "1,23" << locale << "typed" << 1.23 << true;
        QTest::addRow("12,34,56 %s", locale) << "12,34,56" << locale << "typed" << 0.0 << false;
        QTest::addRow("1,2,345 %s", locale) << "1,2,345" << locale << "typed" << 0.0 << false;
        QTest::addRow("123,45,678 %s", locale) << "123,45,678" << locale << "typed" << 0.0 << false;
        QTest::addRow("nan %s", locale) << "nan" << locale << "typed" << 0.0 << false;
        QTest::addRow("1e3 %s", locale) << "1e3" << locale << "typed" << 1.0 << true;
    }
    // Elsewhere the Indian form is read whole too, where the locale's decimal mark is not ",".
    QTest::newRow("1,23,456.50 en_US") << "1,23,456.50" << "en_US" << "typed" << 123456.5 << true;
    QTest::newRow("12,34,567 en_US") << "12,34,567" << "en_US" << "typed" << 1234567.0 << true;
    // Signs with the direction marks of right-to-left locales, as the locale itself writes them.
    for (const char* locale : {"ar_EG", "ar_SA", "ar_AE", "he_IL", "fa_IR", "ur_PK", "ps_AF"}) {
        const QLocale l(QString::fromLatin1(locale));
        const QString shown = l.negativeSign() + QStringLiteral("3") + l.decimalPoint() + QStringLiteral("25");
        QTest::addRow("shown -3.25 %s", locale) << shown << locale << "typed" << -3.25 << true;
        QTest::addRow("shown -3.25 amount %s", locale) << shown << locale << "amount" << -3.25 << true;
        QTest::addRow("-3.25 %s", locale) << "-3.25" << locale << "typed" << -3.25 << true;
        QTest::addRow("12 mark 5 %s", locale) << QStringLiteral("12") + l.decimalPoint() + QStringLiteral("5") << locale << "typed" << 12.5 << true;
        QTest::addRow("euro first %s", locale) << QStringLiteral("\u20AC") + shown << locale << "typed" << -3.25 << true;
    }
    QTest::newRow("u061C-3 u066B 25 ar_EG") << QStringLiteral("\u061C-3\u066B25") << "ar_EG" << "typed" << -3.25 << true;
    QTest::newRow("euro u061C-3 u066B 25 ar_EG") << QStringLiteral("\u20AC\u061C-3\u066B25") << "ar_EG" << "typed" << -3.25 << true;
    QTest::newRow("u200E-3.25 he_IL") << QStringLiteral("\u200E-3.25") << "he_IL" << "typed" << -3.25 << true;
    QTest::newRow("u200E u2212 3 u066B 25 fa_IR") << QStringLiteral("\u200E\u22123\u066B25") << "fa_IR" << "typed" << -3.25 << true;
    QTest::newRow("u200E-u200E3.25 ps_AF") << QStringLiteral("\u200E-\u200E3\u066B25") << "ps_AF" << "typed" << -3.25 << true;
    QTest::newRow("u200F-3.25 stored") << QStringLiteral("\u200F-3.25") << "en_US" << "stored" << -3.25 << true;
    // Amounts as accounts write negatives; the same texts where no amount is asked for.
    for (const char* locale : {"en_US", "de_DE"}) {
        QTest::addRow("($4.00) amount %s", locale) << "($4.00)" << locale << "amount" << -4.0 << true;
        QTest::addRow("(4) amount %s", locale) << "(4)" << locale << "amount" << -4.0 << true;
        QTest::addRow("( 4 ) amount %s", locale) << " ( 4 ) " << locale << "amount" << -4.0 << true;
        QTest::addRow("4- amount %s", locale) << "4-" << locale << "amount" << -4.0 << true;
        QTest::addRow("($4.00) plain %s", locale) << "($4.00)" << locale << "typed" << 0.0 << false;
        QTest::addRow("(350) plain %s", locale) << "(350)" << locale << "typed" << 0.0 << false;
        QTest::addRow("4- plain %s", locale) << "4-" << locale << "typed" << 4.0 << true;
        QTest::addRow("(-4.00) amount %s", locale) << "(-4.00)" << locale << "amount" << 0.0 << false;
        QTest::addRow("-4.00- amount %s", locale) << "-4.00-" << locale << "amount" << -4.0 << true;
        QTest::addRow("(+4) amount %s", locale) << "(+4)" << locale << "amount" << 0.0 << false;
        QTest::addRow("-4.00 amount %s", locale) << "-4.00" << locale << "amount" << -4.0 << true;
        QTest::addRow("$-4.00 amount %s", locale) << "$-4.00" << locale << "amount" << -4.0 << true;
        QTest::addRow("$12.50 amount %s", locale) << "$12.50" << locale << "amount" << 12.5 << true;
        QTest::addRow("3 apples amount %s", locale) << "3 apples" << locale << "amount" << 3.0 << true;
        QTest::addRow("abc amount %s", locale) << "abc" << locale << "amount" << 0.0 << false;
        QTest::addRow("4-5 amount %s", locale) << "4-5" << locale << "amount" << 4.0 << true;
        QTest::addRow("date amount %s", locale) << "2021-03-04" << locale << "amount" << 2021.0 << true;
        QTest::addRow("isbn amount %s", locale) << "978-0-14-103614-4" << locale << "amount" << 978.0 << true;
        QTest::addRow("Dune (1965) amount %s", locale) << "Dune (1965)" << locale << "amount" << 0.0 << false;
        QTest::addRow("4 - amount %s", locale) << "4 -" << locale << "amount" << 4.0 << true;
        QTest::addRow("4-- amount %s", locale) << "4--" << locale << "amount" << 4.0 << true;
        QTest::addRow("4+ amount %s", locale) << "4+" << locale << "amount" << 4.0 << true;
        QTest::addRow("(4 pages) amount %s", locale) << "(4 pages)" << locale << "amount" << 0.0 << false;
        QTest::addRow("(4)(5) amount %s", locale) << "(4)(5)" << locale << "amount" << 0.0 << false;
        QTest::addRow("12 apples- amount %s", locale) << "12 apples-" << locale << "amount" << 12.0 << true;
        QTest::addRow("CHF 12.- amount %s", locale) << "CHF 12.-" << locale << "amount" << 12.0 << true;
        QTest::addRow("(EUR 4) amount %s", locale) << "(EUR 4)" << locale << "amount" << -4.0 << true;
        QTest::addRow("(4 EUR) amount %s", locale) << "(4 EUR)" << locale << "amount" << -4.0 << true;
    }
    QTest::newRow("($4.00) amount en") << "($4.00)" << "en_US" << "amount" << -4.0 << true;
    QTest::newRow("(4.00) amount en") << "(4.00)" << "en_US" << "amount" << -4.0 << true;
    QTest::newRow("4.00- amount en") << "4.00-" << "en_US" << "amount" << -4.0 << true;
    QTest::newRow("(1,234.50) amount en") << "(1,234.50)" << "en_US" << "amount" << -1234.5 << true;
    QTest::newRow("1,234.50 amount en") << "1,234.50" << "en_US" << "amount" << 1234.5 << true;
    QTest::newRow("12.50 (sale) amount en") << "12.50 (sale)" << "en_US" << "amount" << 12.5 << true;
    QTest::newRow("4,00- amount de") << "4,00-" << "de_DE" << "amount" << -4.0 << true;
    QTest::newRow("(4,00 euro) amount de") << QStringLiteral("(4,00 \u20AC)") << "de_DE" << "amount" << -4.0 << true;
    QTest::newRow("12,50 amount de") << "12,50" << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("12,- amount de") << "12,-" << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("12,-- amount de") << "12,--" << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("12,en dash amount de") << QStringLiteral("12,\u2013") << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("EUR 12,- amount de") << "EUR 12,-" << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("CHF 12.- amount de_CH") << "CHF 12.-" << "de_CH" << "amount" << 12.0 << true;
    QTest::newRow("12,- plain de") << "12,-" << "de_DE" << "typed" << 12.0 << true;
    QTest::newRow("1 234,50- amount fr") << "1 234,50-" << "fr_FR" << "amount" << -1234.5 << true;
    // Whole numbers and ratings read by the plain entry: "(350)" pages is no number.
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        QTest::addRow("1234 %s", locale) << "1234" << locale << "typed" << 1234.0 << true;
        QTest::addRow("350 pages %s", locale) << "350 pages" << locale << "typed" << 350.0 << true;
        QTest::addRow("4.5 rating %s", locale) << "4.5" << locale << "typed" << 4.5 << true;
    }
    QTest::newRow("1,234 pages en") << "1,234" << "en_US" << "typed" << 1234.0 << true;
    QTest::newRow("1,234 pages de") << "1,234" << "de_DE" << "typed" << 1.234 << true;
    QTest::newRow("4,5 rating de") << "4,5" << "de_DE" << "typed" << 4.5 << true;
    QTest::newRow("1.234 pages de") << "1.234" << "de_DE" << "typed" << 1234.0 << true;
    // Prices read by the conventions of the currency they name, in any locale.
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        QTest::addRow("EUR 12,99 price %s", locale) << "EUR 12,99" << locale << "price" << 12.99 << true;
        QTest::addRow("EUR 1.299,00 price %s", locale) << "EUR 1.299,00" << locale << "price" << 1299.0 << true;
        QTest::addRow("EUR 1 299,00 price %s", locale) << "EUR 1 299,00" << locale << "price" << 1299.0 << true;
        QTest::addRow("EUR 1 nbsp 299,00 price %s", locale) << "EUR 1" + nbsp + "299,00" << locale << "price" << 1299.0 << true;
        QTest::addRow("EUR 1 u202F 299,00 price %s", locale) << QStringLiteral("EUR 1\u202F299,00") << locale << "price" << 1299.0 << true;
        QTest::addRow("euro 12,99 price %s", locale) << QStringLiteral("\u20AC12,99") << locale << "price" << 12.99 << true;
        QTest::addRow("euro 12.99 price %s", locale) << QStringLiteral("\u20AC12.99") << locale << "price" << 12.99 << true;
        QTest::addRow("$24.95 price %s", locale) << "$24.95" << locale << "price" << 24.95 << true;
        QTest::addRow("$1.299 price %s", locale) << "$1.299" << locale << "price" << 1.299 << true;
        QTest::addRow("12.50 price %s", locale) << "12.50" << locale << "price" << 12.5 << true;
        QTest::addRow("n/a price %s", locale) << "n/a" << locale << "price" << 0.0 << false;
        QTest::addRow("CDN$ 1,299.00 price %s", locale) << "CDN$ 1,299.00" << locale << "price" << 1299.0 << true;
    }
    QTest::newRow("12,99 price en") << "12,99" << "en_US" << "price" << 12.99 << true;
    QTest::newRow("12,99 price de") << "12,99" << "de_DE" << "price" << 12.99 << true;
    QTest::newRow("EUR 1 299,00 plain en") << "EUR 1 299,00" << "en_US" << "typed" << 0.0 << false;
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
    // The locale's own currency sign in letters, before the number, after it and inside the
    // accounting parentheses on either side, as these locales' banks and shops write it.
    QTest::newRow("kr 1 234,50 nb_NO") << "kr 1 234,50" << "nb_NO" << "amount" << 1234.5 << true;
    QTest::newRow("kr 1 nbsp 234,50 nb_NO") << "kr" + nbsp + "1" + nbsp + "234,50" << "nb_NO" << "typed" << 1234.5 << true;
    QTest::newRow("R1 234,56 en_ZA") << "R1 234,56" << "en_ZA" << "amount" << 1234.56 << true;
    QTest::newRow("Rs1,234.50 ur_PK") << "Rs1,234.50" << "ur_PK" << "amount" << 1234.5 << true;
    QTest::newRow("Rp1.234,50 id_ID") << "Rp1.234,50" << "id_ID" << "amount" << 1234.5 << true;
    QTest::newRow("RM1,234.50 ms_MY") << "RM1,234.50" << "ms_MY" << "amount" << 1234.5 << true;
    QTest::newRow("S/1,234.50 es_PE") << "S/1,234.50" << "es_PE" << "amount" << 1234.5 << true;
    QTest::newRow("Ksh1,234.56 en_KE") << "Ksh1,234.56" << "en_KE" << "typed" << 1234.56 << true;
    QTest::newRow("NOK 1 234,50 nb_NO") << "NOK 1 234,50" << "nb_NO" << "amount" << 1234.5 << true;
    QTest::newRow("(1.234,56 kr) fo_FO") << "(1.234,56 kr)" << "fo_FO" << "amount" << -1234.56 << true;
    QTest::newRow("1.234,56 kr fo_FO") << "1.234,56 kr" << "fo_FO" << "amount" << 1234.56 << true;
    QTest::newRow("(1234,50 zl) pl_PL") << QStringLiteral("(1234,50 zł)") << "pl_PL" << "amount" << -1234.5 << true;
    QTest::newRow("(1234,56 lv.) bg_BG") << QStringLiteral("(1234,56 лв.)") << "bg_BG" << "amount" << -1234.56 << true;
    QTest::newRow("(1 234,56 DA) fr_DZ") << "(1 234,56 DA)" << "fr_DZ" << "amount" << -1234.56 << true;
    QTest::newRow("(kr 1 234,50) nb_NO") << "(kr 1 234,50)" << "nb_NO" << "amount" << -1234.5 << true;
    QTest::newRow("(R1 234,56) en_ZA") << "(R1 234,56)" << "en_ZA" << "amount" << -1234.56 << true;
    QTest::newRow("-kr 1 234,50 nb_NO") << QStringLiteral("\u2212kr 1 234,50") << "nb_NO" << "amount" << -1234.5 << true;
    QTest::newRow("kr -1 234,50 nb_NO") << "kr -1 234,50" << "nb_NO" << "amount" << -1234.5 << true;
    QTest::newRow("Rp-1.234,50 id_ID") << "Rp-1.234,50" << "id_ID" << "amount" << -1234.5 << true;
    QTest::newRow("(kr 1 234,50) plain nb_NO") << "(kr 1 234,50)" << "nb_NO" << "typed" << 0.0 << false;
    QTest::newRow("K 1,235 my_MM") << "K 1,235" << "my_MM" << "amount" << 1235.0 << true;
    QTest::newRow("R$12 en_ZA") << "R$12" << "en_ZA" << "amount" << 12.0 << true;
    // Letters that are not the locale's own sign are no currency.
    QTest::newRow("kr 12 en_US") << "kr 12" << "en_US" << "amount" << 0.0 << false;
    QTest::newRow("Rs 12 nb_NO") << "Rs 12" << "nb_NO" << "amount" << 0.0 << false;
    QTest::newRow("krone 12 nb_NO") << "krone 12" << "nb_NO" << "amount" << 0.0 << false;
    QTest::newRow("Rand 12 en_ZA") << "Rand 12" << "en_ZA" << "amount" << 0.0 << false;
    QTest::newRow("KR 12 nb_NO") << "KR 12" << "nb_NO" << "amount" << 0.0 << false;
    QTest::newRow("(1234,50 kr) pl_PL") << "(1234,50 kr)" << "pl_PL" << "amount" << 0.0 << false;
    QTest::newRow("3 epler nb_NO") << "3 epler" << "nb_NO" << "typed" << 3.0 << true;
    QTest::newRow("1234,50 zl pl_PL") << QStringLiteral("1234,50 zł") << "pl_PL" << "amount" << 1234.5 << true;
    for (const char* locale : {"en_US", "nb_NO", "en_ZA", "pl_PL"}) {
        QTest::addRow("Vol 3 %s", locale) << "Vol 3" << locale << "amount" << 0.0 << false;
        QTest::addRow("Dune (1965) own sign %s", locale) << "Dune (1965)" << locale << "amount" << 0.0 << false;
        QTest::addRow("abc own sign %s", locale) << "abc" << locale << "amount" << 0.0 << false;
        QTest::addRow("3 apples own sign %s", locale) << "3 apples" << locale << "amount" << 3.0 << true;
        QTest::addRow("$12.50 own sign %s", locale) << "$12.50" << locale << "amount" << 12.5 << true;
        QTest::addRow("($4.00) own sign %s", locale) << "($4.00)" << locale << "amount" << -4.0 << true;
    }
    // Every locale Qt knows (named with its script: ff_Adlm_BF and ff_Latn_BF differ) reads its own
    // currency text of an amount back, positive and negative.
    QList<QLocale> everyLocale = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    everyLocale.removeIf([](const QLocale& l) { return l.language() == QLocale::C; });
    const auto fullName = [](const QLocale& l) {
        return QLocale::languageToCode(l.language()) + QLatin1Char('_') + QLocale::scriptToCode(l.script())
            + QLatin1Char('_') + QLocale::territoryToCode(l.territory());
    };
    for (const QLocale& l : everyLocale) {
        const QByteArray name = fullName(l).toLatin1();
        for (const double value : {1234.5, -1234.5})
            QTest::addRow("own price %.1f %s", value, name.constData())
                << l.toCurrencyString(value, l.currencySymbol(), 2) << fullName(l) << "amount" << value << true;
    }
    // The locale's own digits, with its own decimal mark, grouping and minus sign; ASCII digits still.
    const auto digitsOf = [](const char* locale, const QString& ascii) {
        const char32_t zero = QLocale(QString::fromLatin1(locale)).zeroDigit().toUcs4().value(0);
        QString text;
        for (const QChar c : ascii) {
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                const char32_t digit[] = {zero + char32_t(c.unicode() - '0')};
                text += QString::fromUcs4(digit, 1);
            } else {
                text += c;
            }
        }
        return text;
    };
    QTest::newRow("arabic 12.5 ar_EG") << QStringLiteral("١٢٫٥") << "ar_EG" << "typed" << 12.5 << true;
    QTest::newRow("arabic 1,234.50 ar_EG") << QStringLiteral("١٬٢٣٤٫٥٠") << "ar_EG" << "typed" << 1234.5 << true;
    QTest::newRow("arabic 350 pages ar_EG") << QStringLiteral("٣٥٠") << "ar_EG" << "typed" << 350.0 << true;
    QTest::newRow("arabic -12.5 ar_EG") << QStringLiteral("\u061C-١٢٫٥") << "ar_EG" << "typed" << -12.5 << true;
    QTest::newRow("arabic (12.5) amount ar_EG") << QStringLiteral("(١٢٫٥)") << "ar_EG" << "amount" << -12.5 << true;
    QTest::newRow("arabic 12 words ar_EG") << QStringLiteral("١٢ صفحة") << "ar_EG" << "typed" << 12.0 << true;
    QTest::newRow("ascii 12.5 ar_EG") << "12.5" << "ar_EG" << "typed" << 12.5 << true;
    QTest::newRow("ascii 12 u066B 5 ar_EG") << QStringLiteral("12٫5") << "ar_EG" << "typed" << 12.5 << true;
    QTest::newRow("arabic 12.5 en_US") << QStringLiteral("١٢٫٥") << "en_US" << "typed" << 0.0 << false;
    QTest::newRow("arabic 12.5 stored ar_EG") << QStringLiteral("١٢٫٥") << "ar_EG" << "stored" << 0.0 << false;
    QTest::newRow("persian 12.5 fa_IR") << QStringLiteral("۱۲٫۵") << "fa_IR" << "typed" << 12.5 << true;
    QTest::newRow("persian -1,234.5 fa_IR") << QStringLiteral("\u200E\u2212۱٬۲۳۴٫۵") << "fa_IR" << "typed" << -1234.5 << true;
    QTest::newRow("bengali 1,234.50 bn_BD") << digitsOf("bn_BD", "1,234.50") << "bn_BD" << "typed" << 1234.5 << true;
    QTest::newRow("bengali 12,34,567 bn_IN") << digitsOf("bn_IN", "12,34,567") << "bn_IN" << "typed" << 1234567.0 << true;
    QTest::newRow("devanagari 12,34,567 mr_IN") << digitsOf("mr_IN", "12,34,567") << "mr_IN" << "typed" << 1234567.0 << true;
    QTest::newRow("devanagari 12.5 ne_NP") << digitsOf("ne_NP", "12.5") << "ne_NP" << "typed" << 12.5 << true;
    QTest::newRow("myanmar 1,234.5 my_MM") << digitsOf("my_MM", "1,234.5") << "my_MM" << "typed" << 1234.5 << true;
    QTest::newRow("chakma 12.5 ccp_BD") << digitsOf("ccp_BD", "12.5") << "ccp_BD" << "typed" << 12.5 << true;
    QTest::newRow("chakma 12,34,567 ccp_IN") << digitsOf("ccp_IN", "12,34,567") << "ccp_IN" << "typed" << 1234567.0 << true;
    QTest::newRow("chakma 12.5 en_US") << digitsOf("ccp_BD", "12.5") << "en_US" << "typed" << 0.0 << false;
    for (const QLocale& l : everyLocale) {
        const QByteArray name = fullName(l).toLatin1();
        for (const double value : {123456.25, -12.5})
            QTest::addRow("own number %.2f %s", value, name.constData()) << l.toString(value, 'f', 2) << fullName(l) << "typed" << value << true;
    }
    // Indian grouping where the locale's digits are surrogate pairs (Chakma): groups count digits.
    for (const char* locale : {"ccp_BD", "ccp_IN"}) {
        QTest::addRow("12,34,567 %s", locale) << "12,34,567" << locale << "typed" << 1234567.0 << true;
        QTest::addRow("1,23,456.50 %s", locale) << "1,23,456.50" << locale << "typed" << 123456.5 << true;
        QTest::addRow("1,234,567 %s", locale) << "1,234,567" << locale << "typed" << 1234567.0 << true;
        QTest::addRow("123,456.50 %s", locale) << "123,456.50" << locale << "typed" << 123456.5 << true;
        QTest::addRow("12,34 %s", locale) << "12,34" << locale << "typed" << 12.34 << true;
    }
    // Amounts grouped by "." or by blanks before the locale's decimal comma where the locale's own
    // data groups otherwise (Austrian shops write "€ 1.234,50", Qt's de_AT "1 234,50 €"), read
    // whole; a number written with two kinds of mark that no reading takes whole is no number.
    const QString nnbsp = QStringLiteral("\u202F");
    QTest::newRow("euro 1.234,50 amount de_AT") << QStringLiteral("€ 1.234,50") << "de_AT" << "amount" << 1234.5 << true;
    QTest::newRow("euro 1.234,50 typed de_AT") << QStringLiteral("€ 1.234,50") << "de_AT" << "typed" << 1234.5 << true;
    QTest::newRow("euro 12.345,67 amount de_AT") << QStringLiteral("€ 12.345,67") << "de_AT" << "amount" << 12345.67 << true;
    QTest::newRow("-euro 1.000,00 amount de_AT") << QStringLiteral("-€ 1.000,00") << "de_AT" << "amount" << -1000.0 << true;
    QTest::newRow("(euro 1.234,50) amount de_AT") << QStringLiteral("(€ 1.234,50)") << "de_AT" << "amount" << -1234.5 << true;
    QTest::newRow("euro 1.234,50 stored de_AT") << QStringLiteral("€ 1.234,50") << "de_AT" << "stored" << 0.0 << false;
    QTest::newRow("1 234,50 typed de_DE") << "1 234,50" << "de_DE" << "typed" << 1234.5 << true;
    QTest::newRow("1 234,50 amount de_DE") << "1 234,50" << "de_DE" << "amount" << 1234.5 << true;
    QTest::newRow("1.234,50 euro amount en_US") << QStringLiteral("1.234,50 €") << "en_US" << "amount" << 0.0 << false;
    QTest::newRow("1.234,50 euro stored en_US") << QStringLiteral("1.234,50 €") << "en_US" << "stored" << 0.0 << false;
    QTest::newRow("A.M. 1.000,00 amount ar_MR") << QStringLiteral("\u0623.\u0645.\u200F 1.000,00") << "ar_MR" << "amount" << 0.0 << false;
    QTest::newRow("1.000,00 PKR amount ps_PK") << "1.000,00 PKR" << "ps_PK" << "amount" << 0.0 << false;
    QTest::newRow("own 1 234,50 euro amount de_AT") << QLocale(QStringLiteral("de_AT")).toCurrencyString(1234.5) << "de_AT" << "amount" << 1234.5 << true;
    QTest::newRow("1234,50 amount de_AT") << "1234,50" << "de_AT" << "amount" << 1234.5 << true;
    QTest::newRow("12.50 amount de_AT") << "12.50" << "de_AT" << "amount" << 12.5 << true;
    QTest::newRow("1.234 amount de_AT") << "1.234" << "de_AT" << "amount" << 1.234 << true;
    QTest::newRow("2 x 1.234,50 amount de_AT") << "2 x 1.234,50" << "de_AT" << "amount" << 2.0 << true;
    QTest::newRow("12,50 1 St. de_DE") << "12,50 1 St." << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("12,50 100 St. de_DE") << "12,50 100 St." << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("1 234 de_DE") << "1 234" << "de_DE" << "amount" << 1234.0 << true;
    QTest::newRow("1.234 typed es_ES") << "1.234" << "es_ES" << "typed" << 1234.0 << true;
    QTest::newRow("euro 1.234,50 amount nl_NL") << QStringLiteral("€ 1.234,50") << "nl_NL" << "amount" << 1234.5 << true;
    QTest::newRow("1234,567.25 en_US") << "1234,567.25" << "en_US" << "amount" << 1234567.25 << true;
    QTest::newRow("12,34,567.50 en_IN") << "12,34,567.50" << "en_IN" << "amount" << 1234567.5 << true;
    QTest::newRow("1,299.50 amount de_DE") << "1,299.50" << "de_DE" << "amount" << 1299.5 << true;
    QTest::newRow("12,99 typed en_US") << "12,99" << "en_US" << "typed" << 12.99 << true;
    for (const char* locale : {"en_US", "de_DE", "de_AT"})
        QTest::addRow("12.03.2021 amount %s", locale) << "12.03.2021" << locale << "amount" << 0.0 << false;
    QTest::newRow("1.2.3 amount de_AT") << "1.2.3" << "de_AT" << "amount" << 0.0 << false;
    // Marks Qt's data does not know: a blank or an apostrophe before three digits, the Arabic
    // comma, and Cape Verde's escudo sign as the decimal mark.
    QTest::newRow("1 u202F 234.50 CHF fr_CH") << "1" + nnbsp + "234.50 CHF" << "fr_CH" << "amount" << 0.0 << false;
    QTest::newRow("12 u202F 345.67 CHF fr_CH") << "12" + nnbsp + "345.67 CHF" << "fr_CH" << "amount" << 0.0 << false;
    QTest::newRow("1 u202F 234,50 MAD fr_MA") << "1" + nnbsp + "234,50 MAD" << "fr_MA" << "amount" << 1234.5 << true;
    QTest::newRow("1 234,50 MAD fr_MA") << "1 234,50 MAD" << "fr_MA" << "amount" << 1234.5 << true;
    QTest::newRow("CHF 1 u202F 000,00 rm_CH") << "CHF 1" + nnbsp + "000,00" << "rm_CH" << "amount" << 0.0 << false;
    QTest::newRow("CHF 1 000,00 rm_CH") << "CHF 1 000,00" << "rm_CH" << "amount" << 0.0 << false;
    QTest::newRow("rupee 1 u060C 234.50 ks_IN") << QStringLiteral("₹1\u060C234.50") << "ks_IN" << "amount" << 0.0 << false;
    for (const char* locale : {"pt_CV", "kea_CV"}) {
        QTest::addRow("1234$50 %s", locale) << "1234$50" << locale << "amount" << 1234.5 << true;
        QTest::addRow("1234$50 typed %s", locale) << "1234$50" << locale << "typed" << 1234.5 << true;
        QTest::addRow("1 000$00 %s", locale) << "1 000$00" << locale << "amount" << 1000.0 << true;
        QTest::addRow("7$00 %s", locale) << "7$00" << locale << "amount" << 7.0 << true;
        QTest::addRow("12 euro 50 %s", locale) << QStringLiteral("12€50") << locale << "amount" << 12.5 << true;
        QTest::addRow("12$5 %s", locale) << "12$5" << locale << "amount" << 0.0 << false;
    }
    QTest::newRow("CHF 12,30 rm_CH") << "CHF 12,30" << "rm_CH" << "amount" << 12.3 << true;
    QTest::newRow("0,50 ar_MR") << "0,50" << "ar_MR" << "amount" << 0.5 << true;
    QTest::newRow("0,50 ps_PK") << "0,50" << "ps_PK" << "amount" << 0.5 << true;
    QTest::newRow("1.000 ar_LB") << "1.000" << "ar_LB" << "amount" << 1.0 << true;
    QTest::newRow("1.000 ps_AF") << "1.000" << "ps_AF" << "amount" << 1.0 << true;
    for (const char* locale : {"en_US", "fr_CH", "pt_CV"}) {
        QTest::addRow("3 apples marks %s", locale) << "3 apples" << locale << "amount" << 3.0 << true;
        QTest::addRow("12 pages marks %s", locale) << "12 pages" << locale << "typed" << 12.0 << true;
        QTest::addRow("1 1/2 %s", locale) << "1 1/2" << locale << "amount" << 0.0 << false;
    }
    QTest::newRow("12 34 en_US") << "12 34" << "en_US" << "amount" << 12.0 << true;
    // Qt's own text of an amount of a million or more, where the locale writes a first group of
    // four or five digits; the same first group where the locale does not write it is no number.
    QTest::newRow("1234 nbsp 567,25 pl_PL") << "1234" + nbsp + "567,25" << "pl_PL" << "typed" << 1234567.25 << true;
    QTest::newRow("(1234 nbsp 567,25 zl) pl_PL") << QStringLiteral("(1234\u00A0567,25\u00A0zł)") << "pl_PL" << "amount" << -1234567.25 << true;
    QTest::newRow("1234.567,25 es_ES") << "1234.567,25" << "es_ES" << "typed" << 1234567.25 << true;
    QTest::newRow("(GH cedi 12345,678.90) ee_GH") << QStringLiteral("(GH₵12345,678.90)") << "ee_GH" << "amount" << -12345678.9 << true;
    QTest::newRow("1 nbsp 234 nbsp 567,25 fr_FR") << "1" + nbsp + "234" + nbsp + "567,25" << "fr_FR" << "typed" << 1234567.25 << true;
    QTest::newRow("1.234.567,25 de_DE") << "1.234.567,25" << "de_DE" << "typed" << 1234567.25 << true;
    QTest::newRow("1,234,567.25 en_US") << "1,234,567.25" << "en_US" << "typed" << 1234567.25 << true;
    QTest::newRow("12,34,567.25 hi_IN") << "12,34,567.25" << "hi_IN" << "typed" << 1234567.25 << true;
    QTest::newRow("1234 nbsp 567,25 fr_FR") << "1234" + nbsp + "567,25" << "fr_FR" << "typed" << 0.0 << false;
    QTest::newRow("1234 567,25 fr_FR") << "1234 567,25" << "fr_FR" << "typed" << 0.0 << false;
    QTest::newRow("12345 nbsp 678,90 pl_PL") << "12345" + nbsp + "678,90" << "pl_PL" << "typed" << 0.0 << false;
    QTest::newRow("1234.567 es_ES") << "1234.567" << "es_ES" << "typed" << 1234.567 << true;
    // A whole number grouped by one and the same mark, no decimal part, where no convention takes
    // it whole: "." and "," where they join two or more groups, a blank or an apostrophe (and the
    // Arabic thousands mark) also where they join one. Digits behind such groups: no number.
    QTest::newRow("afghani 1.234.567 ps_AF") << QStringLiteral("؋ 1.234.567") << "ps_AF" << "amount" << 1234567.0 << true;
    for (const char* locale : {"ps_AF", "uz_AF", "ps_PK", "ar_LB"})
        QTest::addRow("1.234.567 %s", locale) << "1.234.567" << locale << "amount" << 1234567.0 << true;
    for (const char* entry : {"typed", "amount", "price"}) {
        QTest::addRow("1 234 567 %s en_US", entry) << "1 234 567" << "en_US" << entry << 1234567.0 << true;
        QTest::addRow("1'234'567 %s en_US", entry) << "1'234'567" << "en_US" << entry << 1234567.0 << true;
        QTest::addRow("1 234 %s en_US", entry) << "1 234" << "en_US" << entry << 1234.0 << true;
        QTest::addRow("1.234.567 %s en_US", entry) << "1.234.567" << "en_US" << entry << 1234567.0 << true;
        QTest::addRow("1 234 %s de_DE", entry) << "1 234" << "de_DE" << entry << 1234.0 << true;
        QTest::addRow("1.234.567 %s fr_FR", entry) << "1.234.567" << "fr_FR" << entry << 1234567.0 << true;
    }
    QTest::newRow("1 nnbsp 234 nnbsp 567 rm_CH") << "1" + nnbsp + "234" + nnbsp + "567" << "rm_CH" << "amount" << 1234567.0 << true;
    QTest::newRow("1 u060C 234 u060C 567 ks_IN") << QStringLiteral("1\u060C234\u060C567") << "ks_IN" << "amount" << 1234567.0 << true;
    QTest::newRow("1 u066C 234 en_US") << QStringLiteral("1\u066C234") << "en_US" << "amount" << 1234.0 << true;
    QTest::newRow("1 u2019 234 u2019 567 en_US") << QStringLiteral("1\u2019234\u2019567") << "en_US" << "amount" << 1234567.0 << true;
    QTest::newRow("1 234 567 euro en_US") << QStringLiteral("1 234 567 €") << "en_US" << "amount" << 1234567.0 << true;
    QTest::newRow("(1 234 567) en_US") << "(1 234 567)" << "en_US" << "amount" << -1234567.0 << true;
    QTest::newRow("-1 234 567 en_US") << "-1 234 567" << "en_US" << "typed" << -1234567.0 << true;
    QTest::newRow("1 234 567- en_US") << "1 234 567-" << "en_US" << "amount" << -1234567.0 << true;
    QTest::newRow("(1.234.567) fr_FR") << "(1.234.567)" << "fr_FR" << "amount" << -1234567.0 << true;
    for (const char* locale : {"en_US", "de_DE", "fr_FR"}) {
        QTest::addRow("555 123 4567 %s", locale) << "555 123 4567" << locale << "typed" << 0.0 << false;
        QTest::addRow("+1 555 123 4567 %s", locale) << "+1 555 123 4567" << locale << "typed" << 0.0 << false;
        QTest::addRow("192.168.1.1 %s", locale) << "192.168.1.1" << locale << "typed" << 0.0 << false;
        QTest::addRow("1.234.5 %s", locale) << "1.234.5" << locale << "amount" << 0.0 << false;
        QTest::addRow("1 234 56 %s", locale) << "1 234 56" << locale << "amount" << 0.0 << false;
        QTest::addRow("1.2.3 typed %s", locale) << "1.2.3" << locale << "typed" << 0.0 << false;
        QTest::addRow("12.03.2021 typed %s", locale) << "12.03.2021" << locale << "typed" << 0.0 << false;
        QTest::addRow("2 x 1.234 %s", locale) << "2 x 1.234" << locale << "amount" << 2.0 << true;
    }
    QTest::newRow("1.234 typed en_US") << "1.234" << "en_US" << "typed" << 1.234 << true;
    for (const char* locale : {"en_US", "de_DE", "fr_FR"})
        QTest::addRow("0 123 %s", locale) << "0 123" << locale << "amount" << 0.0 << false;
    // No locale groups a number behind a first group of 0.
    QTest::newRow("0 nbsp 123 fr_FR") << QStringLiteral("0\u00A0123") << "fr_FR" << "amount" << 0.0 << false;
    QTest::newRow("0.123 typed de_DE") << "0.123" << "de_DE" << "typed" << 0.123 << true;
    QTest::newRow("0,123 typed en_US") << "0,123" << "en_US" << "typed" << 0.0 << false;
    QTest::newRow("0,5 typed en_US") << "0,5" << "en_US" << "typed" << 0.5 << true;
    QTest::newRow("1,234 amount de_DE") << "1,234" << "de_DE" << "amount" << 1.234 << true;
    QTest::newRow("1.234 amount de_DE") << "1.234" << "de_DE" << "amount" << 1234.0 << true;
    QTest::newRow("1.234.567 de_DE") << "1.234.567" << "de_DE" << "amount" << 1234567.0 << true;
    QTest::newRow("1 234 567 fr_FR") << "1 234 567" << "fr_FR" << "amount" << 1234567.0 << true;
    QTest::newRow("1'234'567 de_CH") << "1'234'567" << "de_CH" << "amount" << 1234567.0 << true;
    QTest::newRow("1,234,567 en_US") << "1,234,567" << "en_US" << "amount" << 1234567.0 << true;
    QTest::newRow("1,2,345 amount hi_IN") << "1,2,345" << "hi_IN" << "amount" << 0.0 << false;
    QTest::newRow("1,2,3 en_US") << "1,2,3" << "en_US" << "amount" << 0.0 << false;
    {
        QString many = QStringLiteral("1");
        for (int group = 0; group < 110; ++group)
            many += QStringLiteral(" 123");
        QTest::newRow("110 groups en_US") << many << "en_US" << "amount" << 0.0 << true; // beyond a double, as a convention reads it
    }
    // A text that must be one amount and nothing else.
    QTest::newRow("12,50 euro whole de_DE") << QStringLiteral("12,50 €") << "de_DE" << "whole amount" << 12.5 << true;
    QTest::newRow("EUR 1.234,50 whole de_DE") << "EUR 1.234,50" << "de_DE" << "whole amount" << 1234.5 << true;
    QTest::newRow("-12,50 whole de_DE") << "-12,50" << "de_DE" << "whole amount" << -12.5 << true;
    QTest::newRow("12,50- whole de_DE") << "12,50-" << "de_DE" << "whole amount" << -12.5 << true;
    QTest::newRow("(4,00) whole de_DE") << "(4,00)" << "de_DE" << "whole amount" << -4.0 << true;
    QTest::newRow("34.9912,50 whole de_DE") << "34.9912,50" << "de_DE" << "whole amount" << 0.0 << false;
    QTest::newRow("34.9912.50 whole en_US") << "34.9912.50" << "en_US" << "whole amount" << 0.0 << false;
    QTest::newRow("12 pages whole en_US") << "12 pages" << "en_US" << "whole amount" << 0.0 << false;
    QTest::newRow("1 1/2 whole en_US") << "1 1/2" << "en_US" << "whole amount" << 0.0 << false;
    QTest::newRow("12,50 euro whole en_US") << QStringLiteral("12,50 €") << "en_US" << "whole amount" << 12.5 << true;
    QTest::newRow("12.50 USD whole en_US") << "12.50 USD" << "en_US" << "whole amount" << 12.5 << true;
    QTest::newRow("12.50 USD EUR whole en_US") << "12.50 USD EUR" << "en_US" << "whole amount" << 0.0 << false;
    // The program's own entry reads C only, as before.
    QTest::newRow("1 234 stored") << "1 234" << "en_US" << "stored" << 1.0 << true;
    QTest::newRow("1.234.567 stored") << "1.234.567" << "en_US" << "stored" << 1.234 << true;
    QTest::newRow("12,50 stored en_US") << "12,50" << "en_US" << "stored" << 12.0 << true;
    QTest::newRow("12,5 stored en_US") << "12,5" << "en_US" << "stored" << 12.0 << true;
    QTest::newRow("555 123 4567 stored") << "555 123 4567" << "en_US" << "stored" << 555.0 << true;
    // A comma followed by one or two digits that end the number, no other mark, under a locale
    // whose decimal mark is not ",": a decimal comma, whatever currency is named.
    QTest::newRow("12,50 euro en_US") << QStringLiteral("12,50 €") << "en_US" << "amount" << 12.5 << true;
    QTest::newRow("0,99 en_US") << "0,99" << "en_US" << "typed" << 0.99 << true;
    QTest::newRow("0,99 amount en_US") << "0,99" << "en_US" << "amount" << 0.99 << true;
    QTest::newRow("EUR 12,50 typed en_US") << "EUR 12,50" << "en_US" << "typed" << 12.5 << true;
    QTest::newRow("EUR 12,50 amount en_US") << "EUR 12,50" << "en_US" << "amount" << 12.5 << true;
    QTest::newRow("12,50 euro pro Stueck en_US") << QStringLiteral("12,50 € pro Stück") << "en_US" << "amount" << 12.5 << true;
    QTest::newRow("$12,50 price en_US") << "$12,50" << "en_US" << "price" << 12.5 << true;
    QTest::newRow("12,5 amount en_US") << "12,5" << "en_US" << "amount" << 12.5 << true;
    QTest::newRow("12,50 en_US") << "12,50" << "en_US" << "typed" << 12.5 << true;
    QTest::newRow("0,50 A.M. ar_MR") << QStringLiteral("0,50 \u0623.\u0645.") << "ar_MR" << "amount" << 0.5 << true;
    QTest::newRow("0,50 PKR ps_PK") << "0,50 PKR" << "ps_PK" << "amount" << 0.5 << true;
    QTest::newRow("(12,50 euro) en_US") << QStringLiteral("(12,50 €)") << "en_US" << "amount" << -12.5 << true;
    QTest::newRow("12,500 en_US") << "12,500" << "en_US" << "amount" << 12500.0 << true;
    QTest::newRow("1,234 amount en_US") << "1,234" << "en_US" << "amount" << 1234.0 << true;
    QTest::newRow("1,234.50 amount en_US") << "1,234.50" << "en_US" << "amount" << 1234.5 << true;
    QTest::newRow("12.50 amount en_US") << "12.50" << "en_US" << "amount" << 12.5 << true;
    for (const char* locale : {"en_US", "en_IE"}) {
        QTest::addRow("euro 1,234 %s", locale) << QStringLiteral("€1,234") << locale << "amount" << 1234.0 << true;
        QTest::addRow("euro 1,234.50 %s", locale) << QStringLiteral("€1,234.50") << locale << "amount" << 1234.5 << true;
    }
    QTest::newRow("EUR 1.234,56 amount en_US") << "EUR 1.234,56" << "en_US" << "amount" << 0.0 << false;
    QTest::newRow("12,50,3 en_US") << "12,50,3" << "en_US" << "amount" << 0.0 << false;
    QTest::newRow("EUR 12,- amount en_US") << "EUR 12,-" << "en_US" << "amount" << 12.0 << true;
    // A minus right behind the last digit with only blanks and a currency after it.
    QTest::newRow("12,50- EUR de_DE") << "12,50- EUR" << "de_DE" << "amount" << -12.5 << true;
    QTest::newRow("1.234,50- euro de_DE") << QStringLiteral("1.234,50- €") << "de_DE" << "amount" << -1234.5 << true;
    QTest::newRow("12.50- USD en_US") << "12.50- USD" << "en_US" << "amount" << -12.5 << true;
    QTest::newRow("12.50-USD en_US") << "12.50-USD" << "en_US" << "amount" << -12.5 << true;
    QTest::newRow("euro 1.299,00- fy_NL") << QStringLiteral("€ 1.299,00-") << "fy_NL" << "amount" << -1299.0 << true;
    QTest::newRow("12,50- EUR typed de_DE") << "12,50- EUR" << "de_DE" << "typed" << 12.5 << true;
    QTest::newRow("12,50- de_DE") << "12,50-" << "de_DE" << "amount" << -12.5 << true;
    QTest::newRow("(1 234,50 euro) fr_FR") << QStringLiteral("(1 234,50 €)") << "fr_FR" << "amount" << -1234.5 << true;
    QTest::newRow("(1 234,50 euro) de_DE") << QStringLiteral("(1 234,50 €)") << "de_DE" << "amount" << -1234.5 << true;
    QTest::newRow("12-14 euro en_US") << QStringLiteral("12-14 €") << "en_US" << "amount" << 12.0 << true;
    QTest::newRow("$12.50- en_US") << "$12.50-" << "en_US" << "amount" << -12.5 << true;
    QTest::newRow("12,- euro de_DE") << QStringLiteral("12,- €") << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("12,-- EUR de_DE") << "12,-- EUR" << "de_DE" << "amount" << 12.0 << true;
    QTest::newRow("12,50 - EUR de_DE") << "12,50 - EUR" << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("12,50- EUR EUR de_DE") << "12,50- EUR EUR" << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("12,50- St. de_DE") << "12,50- St." << "de_DE" << "amount" << 12.5 << true;
    QTest::newRow("350- USD typed en_US") << "350- USD" << "en_US" << "typed" << 350.0 << true;
    // Qt's own text of a whole amount in a currency it writes without decimals: the locale's long
    // first group before C's; without the currency, or in a currency with cents, as before.
    for (const char* entry : {"typed", "amount"}) {
        QTest::addRow("1234.567 FCFA %s es_GQ", entry) << "1234.567 FCFA" << "es_GQ" << entry << 1234567.0 << true;
        QTest::addRow("FCFA 1234.567 %s es_GQ", entry) << "FCFA 1234.567" << "es_GQ" << entry << 1234567.0 << true;
        QTest::addRow("1234.567 XAF %s es_GQ", entry) << "1234.567 XAF" << "es_GQ" << entry << 1234567.0 << true;
        QTest::addRow("1234.567 %s es_GQ", entry) << "1234.567" << "es_GQ" << entry << 1234.567 << true;
        QTest::addRow("1234.567 euro %s es_ES", entry) << QStringLiteral("1234.567 €") << "es_ES" << entry << 1234.567 << true;
        QTest::addRow("1234.567 %s es_ES", entry) << "1234.567" << "es_ES" << entry << 1234.567 << true;
        QTest::addRow("12.345 FCFA %s es_GQ", entry) << "12.345 FCFA" << "es_GQ" << entry << 12345.0 << true;
        QTest::addRow("1.234.567 FCFA %s es_GQ", entry) << "1.234.567 FCFA" << "es_GQ" << entry << 1234567.0 << true;
        QTest::addRow("12.345.678 FCFA %s es_GQ", entry) << "12.345.678 FCFA" << "es_GQ" << entry << 12345678.0 << true;
        QTest::addRow("1234.567,25 euro %s es_ES", entry) << QStringLiteral("1234.567,25 €") << "es_ES" << entry << 1234567.25 << true;
        QTest::addRow("1234.567 USD %s es_GQ", entry) << "1234.567 USD" << "es_GQ" << entry << 1234.567 << true;
    }
    QTest::newRow("(2500.000 FCFA) es_GQ") << "(2500.000 FCFA)" << "es_GQ" << "amount" << -2500000.0 << true;
    QTest::newRow("-1234.567 FCFA es_GQ") << "-1234.567 FCFA" << "es_GQ" << "amount" << -1234567.0 << true;
    QTest::newRow("1234.567 FCFA stored") << "1234.567 FCFA" << "es_GQ" << "stored" << 1234.567 << true;
    // Texts read by each entry of the locale's reading: as typed or imported, as an amount, by the
    // currency named, and as one amount and nothing else (a paste over a filled price).
    struct Read {
        const char* locale;
        QString text;
        double expected;
        bool found;
    };
    const QList<Read> readings = {
        // A comma run in the Indian form, where the locale's decimal mark is not ",": whole.
        {"en_US", QStringLiteral("₹1,23,456"), 123456.0, true},
        {"en_GB", QStringLiteral("₹1,23,456"), 123456.0, true},
        {"en_US", QStringLiteral("₹ 12,50,000"), 1250000.0, true},
        {"en_GB", QStringLiteral("₹ 12,50,000"), 1250000.0, true},
        {"en_US", QStringLiteral("1,00,000"), 100000.0, true},
        {"en_US", QStringLiteral("1,23,456.78"), 123456.78, true},
        {"kok_IN", QStringLiteral("12,34,567"), 1234567.0, true},
        {"kok_IN", QStringLiteral("1,23,456"), 123456.0, true},
        {"ur_IN", QStringLiteral("₹1,23,456"), 123456.0, true},
        // Any other comma followed by other than three digits, where no convention takes the
        // number whole, and a single Arabic comma: no number, never the digits before the comma.
        {"en_US", QStringLiteral("1234,5678"), 0.0, false},
        {"en_US", QStringLiteral("12,3456"), 0.0, false},
        {"en_US", QStringLiteral("12,34,56"), 0.0, false},
        {"en_US", QStringLiteral("1,2,345"), 0.0, false},
        {"en_US", QStringLiteral("1,2,3"), 0.0, false},
        {"en_US", QStringLiteral("12,50,3"), 0.0, false},
        {"en_GB", QStringLiteral("1234,5678"), 0.0, false},
        {"en_US", QStringLiteral("01,23,456"), 0.0, false},
        {"de_DE", QStringLiteral("1,23,456"), 0.0, false},
        {"de_DE", QStringLiteral("₹1,23,456"), 0.0, false},
        {"de_DE", QStringLiteral("1,2,3"), 0.0, false},
        {"en_US", QStringLiteral("1\u060C234"), 0.0, false},
        {"en_US", QStringLiteral("12\u060C345"), 0.0, false},
        {"de_DE", QStringLiteral("1\u060C234"), 0.0, false},
        {"ks_IN", QStringLiteral("1\u060C234"), 0.0, false},
        {"ks_IN", QStringLiteral("12\u060C345"), 0.0, false},
        {"ar_SA", QStringLiteral("12\u060C345"), 0.0, false},
        {"fa_IR", QStringLiteral("1\u060C234"), 0.0, false},
        // As before.
        {"hi_IN", QStringLiteral("1,23,456"), 123456.0, true},
        {"hi_IN", QStringLiteral("1,234,567"), 1234567.0, true},
        {"en_IN", QStringLiteral("₹12,34,567"), 1234567.0, true},
        {"en_US", QStringLiteral("1,234"), 1234.0, true},
        {"en_US", QStringLiteral("1,234,567"), 1234567.0, true},
        {"en_US", QStringLiteral("12,50"), 12.5, true},
        {"en_US", QStringLiteral("1,234.50"), 1234.5, true},
        {"en_US", QStringLiteral("1,234,56"), 0.0, false},
        {"de_DE", QStringLiteral("1234,5678"), 1234.5678, true},
        {"de_DE", QStringLiteral("12,50"), 12.5, true},
        {"ks_IN", QStringLiteral("1\u060C234\u060C567"), 1234567.0, true},
        // The locale's own currency written without decimals, where "." is not the locale's
        // decimal mark: a single "." before three digits groups.
        {"ps_AF", QStringLiteral("؋ 1.000"), 1000.0, true},
        {"ps_AF", QStringLiteral("1.000 ؋"), 1000.0, true},
        {"ps_AF", QStringLiteral("AFN 1.299"), 1299.0, true},
        {"ps_AF", QStringLiteral("؋ 12.346"), 12346.0, true},
        {"ps_AF", QStringLiteral("؋ 123.456"), 123456.0, true},
        {"uz_AF", QStringLiteral("1.000 ؋"), 1000.0, true},
        {"ar_LB", QStringLiteral("1.000 ل.ل."), 1000.0, true},
        {"fr_CM", QStringLiteral("1.000 FCFA"), 1000.0, true},
        {"sq_AL", QStringLiteral("1.000 Lekë"), 1000.0, true},
        // As before: no currency, another one, a first group of 0, no group of three, or "." the
        // locale's decimal mark.
        {"ps_AF", QStringLiteral("1.000"), 1.0, true},
        {"ar_LB", QStringLiteral("1.000"), 1.0, true},
        {"ps_AF", QStringLiteral("USD 1.299"), 1.299, true},
        {"ps_AF", QStringLiteral("$1.000"), 1.0, true},
        {"ps_AF", QStringLiteral("؋ 0.500"), 0.5, true},
        {"ps_AF", QStringLiteral("؋ 12.5"), 12.5, true},
        {"ps_AF", QStringLiteral("؋ 1.2345"), 1.2345, true},
        {"ps_AF", QStringLiteral("؋ 1,000"), 1000.0, true},
        {"ps_AF", QStringLiteral("؋ 1.234.567"), 1234567.0, true},
        {"ar_IQ", QStringLiteral("KWD 1.250"), 1.25, true},
        {"sq_AL", QStringLiteral("12.50 Lekë"), 12.5, true},
        {"ja_JP", QStringLiteral("¥1.000"), 1.0, true},
        {"ja_JP", QStringLiteral("¥12.5"), 12.5, true},
        {"es_GQ", QStringLiteral("12.345 FCFA"), 12345.0, true},
        {"es_GQ", QStringLiteral("1234.567 FCFA"), 1234567.0, true},
        {"es_ES", QStringLiteral("1234.567 €"), 1234.567, true},
        {"en_US", QStringLiteral("$1.000"), 1.0, true},
        // A first group of zeros never groups, whatever follows it.
        {"en_US", QStringLiteral("0,999.99"), 0.0, false},
        {"en_US", QStringLiteral("$0,123.45"), 0.0, false},
        {"en_US", QStringLiteral("0,123,456.78"), 0.0, false},
        {"en_US", QStringLiteral("00,123"), 0.0, false},
        {"en_US", QStringLiteral("00,123.45"), 0.0, false},
        {"de_DE", QStringLiteral("00.123"), 0.0, false},
        {"de_DE", QStringLiteral("00.123,45"), 0.0, false},
        {"de_DE", QStringLiteral("0,123.456"), 0.0, false},
        {"fr_FR", QStringLiteral("00 123"), 0.0, false},
        {"de_CH", QStringLiteral("00,123"), 0.0, false},
        // As before; zeros before a decimal mark, or before fewer than three digits.
        {"en_US", QStringLiteral("0,99"), 0.99, true},
        {"en_US", QStringLiteral("$0,99"), 0.99, true},
        {"en_US", QStringLiteral("0,5"), 0.5, true},
        {"en_US", QStringLiteral("0.123"), 0.123, true},
        {"en_US", QStringLiteral("00.50"), 0.5, true},
        {"en_US", QStringLiteral("00,50"), 0.5, true},
        {"de_DE", QStringLiteral("0,50"), 0.5, true},
        {"de_DE", QStringLiteral("00,50"), 0.5, true},
        {"de_DE", QStringLiteral("0.123"), 0.123, true},
        {"de_DE", QStringLiteral("00.50"), 0.5, true},
        {"de_DE", QStringLiteral("1.234,50"), 1234.5, true},
        {"de_DE", QStringLiteral("0.999,99"), 0.0, false},
        {"en_US", QStringLiteral("0,123"), 0.0, false},
    };
    for (const Read& r : readings) {
        const QByteArray text = r.text.toUtf8();
        for (const char* entry : {"typed", "amount", "price", "whole amount"})
            QTest::addRow("%s %s %s", text.constData(), entry, r.locale) << r.text << r.locale << entry << r.expected << r.found;
    }
    // Numbers with words after them, and a first group of more than three digits before groups of
    // three, as the readings that take the number a text begins with read them.
    for (const char* entry : {"typed", "amount"}) {
        QTest::addRow("12 pages %s each entry en_US", entry) << "12 pages" << "en_US" << entry << 12.0 << true;
        QTest::addRow("12,- %s each entry en_US", entry) << "12,-" << "en_US" << entry << 12.0 << true;
        QTest::addRow("EUR 12,- %s each entry en_US", entry) << "EUR 12,-" << "en_US" << entry << 12.0 << true;
        QTest::addRow("1234,567 %s en_US", entry) << "1234,567" << "en_US" << entry << 1234567.0 << true;
        QTest::addRow("1234,567.25 %s en_US", entry) << "1234,567.25" << "en_US" << entry << 1234567.25 << true;
        QTest::addRow("1,23,456 pages %s en_US", entry) << "1,23,456 pages" << "en_US" << entry << 123456.0 << true;
        QTest::addRow("1234,5678 pages %s en_US", entry) << "1234,5678 pages" << "en_US" << entry << 0.0 << false;
    }
    // The program's own entry reads as before.
    QTest::newRow("1,23,456 stored en_US") << "1,23,456" << "en_US" << "stored" << 1.0 << true;
    QTest::newRow("1234,5678 stored en_US") << "1234,5678" << "en_US" << "stored" << 1234.0 << true;
    QTest::newRow("afghani 1.000 stored ps_AF") << QStringLiteral("؋ 1.000") << "ps_AF" << "stored" << 1.0 << true;
    QTest::newRow("00,123 stored en_US") << "00,123" << "en_US" << "stored" << 123.0 << true;
    QTest::newRow("0,999.99 stored en_US") << "0,999.99" << "en_US" << "stored" << 999.99 << true;
    QTest::newRow("00.123 stored de_DE") << "00.123" << "de_DE" << "stored" << 0.123 << true;
    // Digits joined two or more times by one ".", blank, apostrophe or Arabic thousands mark, not
    // grouped by threes from the first join, by each reading of the locale's: no number, never the
    // digits before a mark; the Indian form of an apostrophe, of the Arabic thousands mark and of a
    // "." that is not the locale's decimal mark reads whole. As before where a convention takes
    // the run, where the mark joins once, or where the run is grouped by threes.
    const QString narrow = QStringLiteral("\u202F");
    const QList<Read> joined = {
        {"de_DE", QStringLiteral("12.34.567"), 1234567.0, true},
        {"de_DE", QStringLiteral("1.23.456"), 123456.0, true},
        {"de_DE", QStringLiteral("12.34.567,50"), 1234567.5, true},
        {"de_DE", QStringLiteral("12.34.567 €"), 1234567.0, true},
        {"it_IT", QStringLiteral("€ 1.23.456"), 123456.0, true},
        {"fr_FR", QStringLiteral("1.23.456"), 123456.0, true},
        {"de_CH", QStringLiteral("12'34'567"), 1234567.0, true},
        {"de_CH", QStringLiteral("12\u201934\u2019567.50"), 1234567.5, true},
        {"en_US", QStringLiteral("12\u066C34\u066C567"), 1234567.0, true},
        {"ur_IN", QStringLiteral("۱٬۲۳٬۴۵۶"), 123456.0, true},
        {"fa_IR", QStringLiteral("۱۲٬۳۴٬۵۶۷"), 1234567.0, true},
        {"en_US", QStringLiteral("1.2.3"), 0.0, false},
        {"en_US", QStringLiteral("10.20.30"), 0.0, false},
        {"en_US", QStringLiteral("10.0.0.1"), 0.0, false},
        {"en_US", QStringLiteral("4.3.2021"), 0.0, false},
        {"en_US", QStringLiteral("1.23.456"), 0.0, false},
        {"en_US", QStringLiteral("12.34.567"), 0.0, false},
        {"de_DE", QStringLiteral("4.3.2021"), 0.0, false},
        {"de_DE", QStringLiteral("01.23.456"), 0.0, false},
        {"de_DE", QStringLiteral("12.34.56"), 0.0, false},
        {"de_DE", QStringLiteral("123.45.678"), 0.0, false},
        {"de_DE", QStringLiteral("12.34.567.8"), 0.0, false},
        {"de_DE", QStringLiteral("12.34.567 89"), 0.0, false},
        {"fr_FR", QStringLiteral("1.2345.678"), 0.0, false},
        {"de_CH", QStringLiteral("1'2'3"), 0.0, false},
        {"de_CH", QStringLiteral("12'345'67"), 0.0, false},
        {"en_US", QStringLiteral("1\u066C2\u066C3"), 0.0, false},
        {"fr_FR", QStringLiteral("12 34 567"), 0.0, false},
        {"fr_FR", QStringLiteral("12") + nbsp + QStringLiteral("34") + nbsp + QStringLiteral("567"), 0.0, false},
        {"fr_FR", QStringLiteral("01 23 45 67 89"), 0.0, false},
        {"en_US", QStringLiteral("12 34 567"), 0.0, false},
        {"en_IN", QStringLiteral("12 34 567"), 0.0, false},
        {"de_DE", QStringLiteral("1 2 3"), 0.0, false},
        {"en_US", QStringLiteral("192.168.1.1"), 0.0, false},
        {"en_US", QStringLiteral("555 123 4567"), 0.0, false},
        {"de_DE", QStringLiteral("1.234.5"), 0.0, false},
        {"fr_FR", QStringLiteral("1 234 56"), 0.0, false},
        // As before.
        {"en_US", QStringLiteral("1.234.567"), 1234567.0, true},
        {"de_DE", QStringLiteral("1.234.567"), 1234567.0, true},
        {"en_US", QStringLiteral("12.5"), 12.5, true},
        {"de_DE", QStringLiteral("12.5"), 12.5, true},
        {"de_CH", QStringLiteral("1'234'567"), 1234567.0, true},
        {"de_CH", QStringLiteral("1'234.50"), 1234.5, true},
        {"fr_FR", QStringLiteral("1 234 567"), 1234567.0, true},
        {"fr_FR", QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567"), 1234567.0, true},
        {"fr_FR", QStringLiteral("1") + narrow + QStringLiteral("234") + narrow + QStringLiteral("567"), 1234567.0, true},
        {"fr_FR", QStringLiteral("1 234 567,25"), 1234567.25, true},
        {"ur_IN", QStringLiteral("۱۲۳٬۴۵۶"), 123456.0, true},
        {"ur_IN", QStringLiteral("۱,۲۳,۴۵۶"), 123456.0, true},
        {"en_US", QStringLiteral("1,23,456"), 123456.0, true},
        {"hi_IN", QStringLiteral("12,34,567"), 1234567.0, true},
    };
    for (const Read& r : joined) {
        const QByteArray text = r.text.toUtf8();
        for (const char* entry : {"typed", "amount", "price", "whole amount"})
            QTest::addRow("joined %s %s %s", text.constData(), entry, r.locale) << r.text << r.locale << entry << r.expected << r.found;
    }
    // As before, where the number is followed by more: one join, or words.
    const QList<Read> joinedOnce = {
        {"de_CH", QStringLiteral("12'5"), 12.0, true},
        {"en_US", QStringLiteral("12 34"), 12.0, true},
        {"fr_FR", QStringLiteral("12 34"), 12.0, true},
        {"en_US", QStringLiteral("1.5 kg"), 1.5, true},
        {"en_US", QStringLiteral("12 pages"), 12.0, true},
        {"en_US", QStringLiteral("12.-"), 12.0, true},
        {"de_CH", QStringLiteral("CHF 12.-"), 12.0, true},
        {"fr_FR", QStringLiteral("3 apples"), 3.0, true},
        {"en_US", QStringLiteral("2 x 1.234"), 2.0, true},
        {"de_DE", QStringLiteral("12,50 100 St."), 12.5, true},
        {"en_US", QStringLiteral("1.2 3"), 1.2, true},
    };
    for (const Read& r : joinedOnce) {
        const QByteArray text = r.text.toUtf8();
        for (const char* entry : {"typed", "amount", "price"})
            QTest::addRow("joined once %s %s %s", text.constData(), entry, r.locale) << r.text << r.locale << entry << r.expected << r.found;
    }
    // A number followed by "/" and a digit, directly or behind a blank and digits, is no amount
    // in any locale (a fraction, a day, or a decimal mark as some write it in Persian); without
    // the amount option, as before. A "/" in the currency before the number or before a unit
    // after it ends nothing.
    const QList<Read> slashed = {
        {"fa_IR", QStringLiteral("۱۲/۵"), 12.0, true},
        {"fa_IR", QStringLiteral("۲/۵"), 2.0, true},
        {"fa_IR", QStringLiteral("۱۳۹۹/۱۲/۱۴"), 1399.0, true},
        {"ps_AF", QStringLiteral("۱۲/۵"), 12.0, true},
        {"en_US", QStringLiteral("1/2"), 1.0, true},
        {"en_US", QStringLiteral("3 1/2"), 3.0, true},
        {"en_US", QStringLiteral("12/03/2021"), 12.0, true},
        {"en_US", QStringLiteral("$3 1/2"), 3.0, true},
        {"de_DE", QStringLiteral("1/2"), 1.0, true},
        {"de_DE", QStringLiteral("12,50/3"), 12.5, true},
        {"fr_CH", QStringLiteral("3 1/2"), 3.0, true},
        {"en_US", QStringLiteral("4/5"), 4.0, true},
    };
    for (const Read& r : slashed) {
        const QByteArray text = r.text.toUtf8();
        QTest::addRow("slash %s typed %s", text.constData(), r.locale) << r.text << r.locale << "typed" << r.expected << r.found;
        for (const char* entry : {"amount", "whole amount"})
            QTest::addRow("slash %s %s %s", text.constData(), entry, r.locale) << r.text << r.locale << entry << 0.0 << false;
    }
    for (const char* entry : {"typed", "amount"}) {
        QTest::addRow("slash 12,50/Stk %s de_DE", entry) << "12,50/Stk" << "de_DE" << entry << 12.5 << true;
        QTest::addRow("slash 12.50/ea %s en_US", entry) << "12.50/ea" << "en_US" << entry << 12.5 << true;
        QTest::addRow("slash 12 pages %s en_US", entry) << "12 pages" << "en_US" << entry << 12.0 << true;
        QTest::addRow("slash 12:30 %s en_US", entry) << "12:30" << "en_US" << entry << 12.0 << true;
        QTest::addRow("slash 4-5 %s en_US", entry) << "4-5" << "en_US" << entry << 4.0 << true;
        QTest::addRow("slash 2021-03-04 %s en_US", entry) << "2021-03-04" << "en_US" << entry << 2021.0 << true;
        QTest::addRow("slash n/a %s en_US", entry) << "n/a" << "en_US" << entry << 0.0 << false;
        QTest::addRow("slash 1 / 2 %s en_US", entry) << "1 / 2" << "en_US" << entry << 1.0 << true;
    }
    for (const char* entry : {"typed", "amount", "whole amount"}) {
        QTest::addRow("slash persian 12.5 %s fa_IR", entry) << QStringLiteral("۱۲٫۵") << "fa_IR" << entry << 12.5 << true;
        QTest::addRow("slash S/1,234.50 %s es_PE", entry) << "S/1,234.50" << "es_PE" << entry << 1234.5 << true;
        QTest::addRow("slash B/.1,234.50 %s es_PA", entry) << "B/.1,234.50" << "es_PA" << entry << 1234.5 << true;
        QTest::addRow("slash 12-14 euro %s en_US", entry) << QStringLiteral("12-14 €") << "en_US" << entry << (entry == QByteArrayView("whole amount") ? 0.0 : 12.0) << (entry != QByteArrayView("whole amount"));
    }
    QTest::newRow("slash 4.00- amount en_US") << "4.00-" << "en_US" << "amount" << -4.0 << true;
    QTest::newRow("slash 1/2 stored") << "1/2" << "en_US" << "stored" << 1.0 << true;
    QTest::newRow("slash 3 1/2 stored") << "3 1/2" << "en_US" << "stored" << 3.0 << true;
    QTest::newRow("joined 1.2.3 stored") << "1.2.3" << "en_US" << "stored" << 1.2 << true;
    QTest::newRow("joined 12.34.567 stored") << "12.34.567" << "de_DE" << "stored" << 12.34 << true;
    QTest::newRow("joined 12 34 567 stored") << "12 34 567" << "fr_FR" << "stored" << 12.0 << true;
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
    // "amount" and "price" are the typed entry reading a money amount or a priced text.
    Engine::NumberReadingQOZ reading;
    reading.amount = entry == QLatin1String("amount");
    reading.currencyConventions = entry == QLatin1String("price");
    if (entry == QLatin1String("whole amount"))
        reading.amount = reading.whole = true;
    const double value = entry == QLatin1String("stored") ? Engine::ReadNumberQOZ(text, &began)
                                                           : Engine::ReadLocaleNumberQOZ(text, QLocale(), &began, reading);
    QCOMPARE(value, expected);
    if (expected == 0)
        QVERIFY(!std::signbit(value)); // never a negative zero
    QCOMPARE(began, found);
}

void tst_EngineNumbers::ownAmountTextsReadBack_data()
{
    QTest::addColumn<QString>("locale");
    QList<QLocale> everyLocale = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    everyLocale.removeIf([](const QLocale& l) { return l.language() == QLocale::C; });
    for (const QLocale& l : everyLocale) {
        const QString name = QLocale::languageToCode(l.language()) + QLatin1Char('_') + QLocale::scriptToCode(l.script())
            + QLatin1Char('_') + QLocale::territoryToCode(l.territory());
        QTest::newRow(name.toLatin1().constData()) << name;
    }
}

void tst_EngineNumbers::ownAmountTextsReadBack()
{
    // What other Qt programs write of an amount, as a number and as a price without its sign, of
    // both signs and in the accounting parentheses, reads back as that amount in that locale: from
    // a cent to the largest amounts of eight digits, where some locales write a first group of
    // four or five digits ("1234 567,25").
    QFETCH(QString, locale);
    const QLocale l(locale);
    QStringList wrong;
    const auto check = [&](const QString& text, double expected, const Engine::NumberReadingQOZ& reading) {
        bool found = false;
        const double value = Engine::ReadLocaleNumberQOZ(text, l, &found, reading);
        if (value != expected || !found)
            wrong.append(QStringLiteral("\"%1\" gives %2").arg(text, QString::number(value, 'f', 2)));
    };
    for (const double amount : {0.01, 0.5, 7.0, 12.34, 999.99, 1000.0, 1234.5, 9999.99, 12345.67, 99999.99, 123456.78,
                                999999.99, 1000000.0, 1234567.25, 9999999.99, 12345678.9, 99999999.99}) {
        for (const double value : {amount, -amount}) {
            check(l.toString(value, 'f', 2), value, {});
            check(l.toString(value, 'f', 2), value, {.amount = true});
            check(l.toCurrencyString(value, QString(), 2), value, {.amount = true});
        }
        check(QLatin1Char('(') + l.toString(amount, 'f', 2) + QLatin1Char(')'), -amount, {.amount = true});
        check(QLatin1Char('(') + l.toCurrencyString(amount, QString(), 2) + QLatin1Char(')'), -amount, {.amount = true});
    }
    // Whole amounts at Qt's default precision, which writes a currency without cents with no
    // decimals ("1234.567 FCFA" in Equatorial Guinea), up to the largest of eight digits.
    for (const double amount : {1.0, 7.0, 12.0, 100.0, 999.0, 1000.0, 1234.0, 9999.0, 10000.0, 12345.0, 99999.0, 100000.0,
                                123456.0, 999999.0, 1000000.0, 1000001.0, 1234567.0, 2500000.0, 5000500.0, 9999999.0,
                                10000000.0, 12345678.0, 99999999.0}) {
        for (const double value : {amount, -amount})
            check(l.toCurrencyString(value), value, {.amount = true});
        check(QLatin1Char('(') + l.toCurrencyString(amount) + QLatin1Char(')'), -amount, {.amount = true});
    }
    // Where the locale writes its currency without decimals, whole amounts of seven and eight
    // digits all through their range.
    if (!l.toCurrencyString(1.0).contains(l.decimalPoint())) {
        for (double amount = 1000003.0; amount < 1e8; amount += 999983.0) {
            check(l.toCurrencyString(amount), amount, {.amount = true});
            check(QLatin1Char('(') + l.toCurrencyString(amount) + QLatin1Char(')'), -amount, {.amount = true});
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void tst_EngineNumbers::eachReadingTakesItsOwnLocale()
{
    // The conventions of a locale are kept between readings: a reading under another locale, in
    // this thread or in another one at the same time (an import beside the window), still reads by
    // its own.
    struct Case {
        QLocale locale;
        QString text;
        double expected;
    };
    const QList<Case> cases = {
        {QLocale(QStringLiteral("de_DE")), QStringLiteral("1.234,5"), 1234.5},
        {QLocale(QStringLiteral("en_US")), QStringLiteral("1.234,5"), 0.0},
        {QLocale(QStringLiteral("fr_FR")), QStringLiteral("1 234,5"), 1234.5},
        {QLocale(QStringLiteral("hi_IN")), QStringLiteral("12,34,567"), 1234567.0},
        {QLocale(QStringLiteral("en_US")), QStringLiteral("12,34,567"), 1234567.0},
        {QLocale(QStringLiteral("ar_EG")), QStringLiteral("١٢٫٥"), 12.5},
        {QLocale(QStringLiteral("en_US")), QStringLiteral("١٢٫٥"), 0.0},
        {QLocale(QStringLiteral("nb_NO")), QStringLiteral("(kr 12,50)"), -12.5},
        {QLocale(QStringLiteral("en_US")), QStringLiteral("(kr 12,50)"), 0.0},
    };
    std::atomic<int> wrong{0};
    const auto readAll = [&](qsizetype offset) {
        for (qsizetype round = 0; round < 3000; ++round) {
            const Case& c = cases.at((round + offset) % cases.size());
            if (Engine::ReadLocaleNumberQOZ(c.text, c.locale, nullptr, {.amount = true}) != c.expected)
                ++wrong;
        }
    };
    std::thread first(readAll, 1);
    std::thread second(readAll, 4);
    readAll(7);
    first.join();
    second.join();
    QCOMPARE(wrong.load(), 0);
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

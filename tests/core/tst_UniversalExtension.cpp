#include "Database.h"
#include "Dictionary.h"
#include "ExtensionDatabase.h"
#include "FolderItem.h"
#include "RowSet.h"
#include "UniversalExtension.h"

#include <QColor>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace UniversalExtension;

class TestUniversalExtension : public QObject
{
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void double2Str_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<qint64>("decimals");
        QTest::addColumn<QString>("us");
        QTest::addColumn<QString>("german");
        QTest::newRow("two decimals") << 1234.5 << false << qint64(2) << "1234.50" << "1234,50";
        QTest::newRow("grouped two") << 1234.5 << true << qint64(2) << "1,234.50" << "1.234,50";
        QTest::newRow("auto grouped") << 1234.567 << true << qint64(-1) << "1,234.57" << "1.234,57";
        QTest::newRow("auto whole") << 1234.0 << true << qint64(-1) << "1234" << "1234";
        QTest::newRow("auto 3.0") << 3.0 << true << qint64(-1) << "3" << "3";
        QTest::newRow("auto rounds to whole") << 2.999 << false << qint64(-1) << "3" << "3";
        QTest::newRow("auto 0.25") << 0.25 << false << qint64(-1) << "0.25" << "0,25";
        QTest::newRow("auto 0.5") << 0.5 << false << qint64(-1) << "0.5" << "0,5";
        QTest::newRow("auto million") << 1234567.891 << true << qint64(-1) << "1,234,567.89" << "1.234.567,89";
        QTest::newRow("one decimal") << -3.5 << false << qint64(1) << "-3.5" << "-3,5";
        QTest::newRow("no decimals") << 7.2 << false << qint64(0) << "7" << "7";
        QTest::newRow("decimals -2") << 7.2 << false << qint64(-2) << "7" << "7";
        QTest::newRow("auto negative whole") << -20.0 << true << qint64(-1) << "-20" << "-20";
        QTest::newRow("auto negative rounds whole") << -4.999 << false << qint64(-1) << "-5" << "-5";
    }
    void double2Str()
    {
        QFETCH(double, value);
        QFETCH(bool, thousands);
        QFETCH(qint64, decimals);
        QFETCH(QString, us);
        QFETCH(QString, german);
        QCOMPARE(Double2StrQOZ(value, thousands, decimals), us);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Double2StrQOZ(value, thousands, decimals), german);
    }

    void storeTextReadsBackExactly_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("third") << 1.0 / 3.0;
        QTest::newRow("price") << 19.99;
        QTest::newRow("whole") << 1234.0;
        QTest::newRow("huge") << 1.2345678901234567e300;
        QTest::newRow("tiny") << -4.9e-324;
        QTest::newRow("many decimals") << 0.1234567;
    }
    void storeTextReadsBackExactly()
    {
        QFETCH(double, value);
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString text = Double2StoreStrQOZ(value);
        QVERIFY(!text.contains(QLatin1Char(',')));
        bool ok = false;
        QCOMPARE(QLocale::c().toDouble(text, &ok), value);
        QVERIFY(ok);
        QCOMPARE(text.toDouble(), value);
    }

    void storedTextReadsLikeToDouble_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        for (const char* text : {"3.3333333333333335", "-0.5", "19.99", "0", "-0", "1e300", "4.9e-324", "1e999",
                                 "1e-999", "", " 2.5 ", "+2", "nan", "inf", "-inf", "infinity", "2,5", "0x10", "1.",
                                 ".5", "12abc", "-", "e5", "1e", "1.5e+3"})
            QTest::newRow(*text ? text : "empty") << QByteArray(text);
        QTest::newRow("Arabic-Indic digit") << QByteArray("\xd9\xa3");
        QTest::newRow("full-width digit") << QByteArray("\xef\xbc\x91");
    }
    void storedTextReadsLikeToDouble()
    {
        // The fast reader of stored numbers must never answer differently from the general one.
        QFETCH(QByteArray, utf8);
        bool expectedOk = false;
        const double expected = QString::fromUtf8(utf8).toDouble(&expectedOk);
        bool ok = !expectedOk;
        const double value = StoreStr2DoubleQOZ(utf8, &ok);
        QCOMPARE(ok, expectedOk);
        if (std::isnan(expected))
            QVERIFY(std::isnan(value));
        else
            QCOMPARE(value, expected);
        QCOMPARE(std::signbit(value), std::signbit(expected));
    }

    void valReadsTheLeadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "5" << 5.0;
        QTest::newRow("leading blank") << " 5" << 5.0;
        QTest::newRow("leading blanks and tab") << " \t 12.99" << 12.99;
        QTest::newRow("blank then sign") << "  -3.5e2x" << -350.0;
        QTest::newRow("trailing text") << "42 min" << 42.0;
        QTest::newRow("blank then letter") << " x5" << 0.0;
        QTest::newRow("only blanks") << "   " << 0.0;
        QTest::newRow("point first") << " .5" << 0.5;
    }
    void valReadsTheLeadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(UniversalExtension::ValQOZ(text), value);
    }

    void int2Str()
    {
        QCOMPARE(Int2StrQOZ(qint64(-1234567), true), QStringLiteral("-1,234,567"));
        QCOMPARE(Int2StrQOZ(qint64(-1234567), false), QStringLiteral("-1234567"));
        QCOMPARE(Int2StrQOZ(qint32(1000), true), QStringLiteral("1,000"));
        QCOMPARE(Int2StrQOZ(qint64(0), true), QStringLiteral("0"));
        // Exact beyond 2^53, where a detour through a double would round.
        QCOMPARE(Int2StrQOZ(qint64(9007199254740993), false), QStringLiteral("9007199254740993"));
        QCOMPARE(Int2StrQOZ(std::numeric_limits<qint64>::min(), false), QStringLiteral("-9223372036854775808"));
    }

    void toEnglish()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        QCOMPARE(ToEnglishQOZ(true), QStringLiteral("Yes"));
        QCOMPARE(ToEnglishQOZ(false), QStringLiteral("No"));
    }

    void integerArrays()
    {
        QCOMPARE(JoinIntegerArrayQOZ({}, QStringLiteral(",")), QString());
        QCOMPARE(JoinIntegerArrayQOZ({5}, QStringLiteral(",")), QStringLiteral("5"));
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(JoinIntegerArrayQOZ({1, -2, 3000}, QStringLiteral(", ")), QStringLiteral("1, -2, 3000"));
    }

    void splitIntegerArray_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<qint64>>("values");
        QTest::newRow("empty") << "" << "," << QList<qint64>{};
        QTest::newRow("empty part") << "1,,2" << "," << QList<qint64>{1, 0, 2};
        QTest::newRow("version") << "1.2.10" << "." << QList<qint64>{1, 2, 10};
        QTest::newRow("not a number") << "7,x" << "," << QList<qint64>{7, 0};
        QTest::newRow("truncated") << "3.9" << "," << QList<qint64>{3};
        QTest::newRow("negative truncated") << "-2.9,4abc" << "," << QList<qint64>{-2, 4};
        QTest::newRow("out of range") << "1e30" << "," << QList<qint64>{std::numeric_limits<qint64>::max()};
    }
    void splitIntegerArray()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QList<qint64>, values);
        QCOMPARE(SplitIntegerArrayQOZ(text, separator), values);
    }

    void ensureUTF8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("plain") << "plain";
        QTest::newRow("utf-8") << QByteArray("Caf\xC3\xA9") << QStringLiteral("Caf\u00E9");
        // Four bytes of Latin-1 are valid UTF-16LE too; they must not become two CJK characters.
        QTest::newRow("latin-1 even length") << QByteArray("Caf\xE9") << QStringLiteral("Caf\u00E9");
        QTest::newRow("latin-1 odd length") << QByteArray("Fa\xE7" "ade") << QStringLiteral("Fa\u00E7ade");
        QTest::newRow("windows-1252") << QByteArray("\x80 5 \x93quoted\x94") << QStringLiteral("\u20AC 5 \u201Cquoted\u201D");
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBFhi") << "hi";
        QTest::newRow("utf-16le bom") << QByteArray("\xFF\xFEh\0i\0", 6) << "hi";
        QTest::newRow("utf-16be bom") << QByteArray("\xFE\xFF\0h\0i", 6) << "hi";
        QTest::newRow("utf-16le pattern") << QByteArray("C\0a\0f\0\xE9\0", 8) << QStringLiteral("Caf\u00E9");
        QTest::newRow("utf-16be pattern") << QByteArray("\0C\0a\0f\0\xE9", 8) << QStringLiteral("Caf\u00E9");
        QTest::newRow("nul removed") << QByteArray("a\0b", 3) << "ab";
        QTest::newRow("empty") << QByteArray() << "";
    }
    void ensureUTF8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(EnsureUTF8EncodingQOZ(bytes), text);
    }

    void ensureUTF8KeepsDecodedText()
    {
        const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        QCOMPARE(EnsureUTF8EncodingQOZ(withNul), withNul);
    }

    void decodingFromURL()
    {
        QCOMPARE(DecodingFromURLQOZ(QStringLiteral("Caf%C3%A9%20bar")), QStringLiteral("Caf\u00E9 bar"));
        QCOMPARE(DecodingFromURLQOZ(QStringLiteral("Caf%E9")), QStringLiteral("Caf\u00E9"));
    }

    // The quick fold gives what the string-wide fold gives, for every text.
    void caseFolded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("lower") << QStringLiteral("the matrix 1999");
        QTest::newRow("mixed ASCII") << QStringLiteral("The MATRIX: Reloaded [Disc 2] @Zz");
        QTest::newRow("edges of the letters") << QStringLiteral("@AZ[`az{");
        QTest::newRow("accented") << QStringLiteral("ÉMILE Zola");
        QTest::newRow("sharp s and Greek") << QStringLiteral("Straße ΣΊΣΥΦΟΣ");
        QTest::newRow("ASCII then other") << QStringLiteral("ABC Дом");
        QTest::newRow("supplementary") << QStringLiteral("X \U00010400 Y");
        QTest::newRow("lone surrogate") << QString(QStringLiteral("AB") + QChar(0xD801) + QStringLiteral("C"));
        QTest::newRow("already folded, not ASCII") << QStringLiteral("straße ðæ");
    }
    void caseFolded()
    {
        QFETCH(QString, text);
        QCOMPARE(CaseFoldedQOZ(text), text.toCaseFolded());
    }
    void caseFoldedEveryCharacter()
    {
        for (char32_t c = 0; c <= 0xFFFF; ++c) {
            const QString text = QStringLiteral("aZ") + QChar(char16_t(c));
            if (CaseFoldedQOZ(text) != text.toCaseFolded())
                QFAIL(qPrintable(QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0'))));
        }
    }

    void cloneAndFolderName()
    {
        QStringList original{QStringLiteral("a"), QStringLiteral("b")};
        QStringList copy = CloneArrayStringQOZ(original);
        copy[0] = QStringLiteral("x");
        QCOMPARE(original.at(0), QStringLiteral("a"));
        QCOMPARE(FolderNameQOZ(QStringLiteral("HKEY_CURRENT_USER\\Software\\Stackhaven")), QStringLiteral("Stackhaven"));
        QCOMPARE(FolderNameQOZ(QStringLiteral("Alone")), QStringLiteral("Alone"));
        QCOMPARE(FolderNameQOZ(QStringLiteral("Ends\\")), QString());
    }

    void stringValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("nil") << QVariant() << "";
        QTest::newRow("true") << QVariant(true) << "Yes";
        QTest::newRow("double 2.5") << QVariant(2.5) << "2.5";
        QTest::newRow("double 3.0") << QVariant(3.0) << "3";
        QTest::newRow("int64 never grouped") << QVariant(qint64(-1234567)) << "-1234567";
        QTest::newRow("int32") << QVariant(int(42)) << "42";
        QTest::newRow("text") << QVariant(QStringLiteral("x")) << "x";
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << "<>";
        QTest::newRow("bytes") << QVariant(QByteArray("\x01\xAB\xFF", 3)) << "<01 AB FF>";
        QTest::newRow("colour") << QVariant(QColor(Qt::red)) << "";
        QTest::newRow("dictionary")
            << Dictionary{{QStringLiteral("a"), 1}, {QStringLiteral("b"), true}}.toVariant() << "{\"a\" => \"1\",\"b\" => \"Yes\"}";
        QTest::newRow("empty dictionary") << Dictionary().toVariant() << "{}";
        QTest::newRow("nested dictionary")
            << Dictionary{{QStringLiteral("o"), Dictionary{{QStringLiteral("i"), 2.5}}.toVariant()}}.toVariant()
            << "{\"o\" => \"{\"i\" => \"2.5\"}\"}";
        QTest::newRow("array") << QVariant(QVariantList{QStringLiteral("x"), QVariant(), QStringLiteral("y")})
                               << QStringLiteral("x") + EndOfLineQOZ() + QStringLiteral("y");
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("p"), QStringLiteral("q")})
                                     << QStringLiteral("p") + EndOfLineQOZ() + QStringLiteral("q");
    }
    void stringValue()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(StringValueQOZ(value, false), text);
        QCOMPARE(StringValueQOZ(value, true), text);
    }

    void stringValueOfDatesAndItems()
    {
        const QDateTime when(QDate(2013, 10, 12), QTime(10, 5, 9), Qt::LocalTime);
        QVERIFY(StringValueQOZ(QVariant(when), false).contains(QStringLiteral("10:05:09")));
        const FolderItem item(QDir::tempPath());
        QCOMPARE(StringValueQOZ(QVariant::fromValue(item), false), item.nativePath());
    }

    void arrayValue()
    {
        QVERIFY(ArrayValueQOZ(QVariant(QStringLiteral("text"))).isEmpty());
        QVERIFY(ArrayValueQOZ(QVariant()).isEmpty());
        const QVariantList nested{1, QVariant(QVariantList{2, 3}), 4};
        const QVariantList result = ArrayValueQOZ(QVariant(nested));
        QCOMPARE(result.size(), 3);
        QCOMPARE(result.at(1).typeId(), int(QMetaType::QVariantList));
        QCOMPARE(result.at(1).toList().size(), 2);
        QCOMPARE(result.at(0).typeId(), int(QMetaType::LongLong));
        const QVariantList ints = ArrayValueQOZ(QVariant::fromValue(QList<int>{7, 8}));
        QCOMPARE(ints, (QVariantList{qint64(7), qint64(8)}));
        QCOMPARE(ArrayValueAsStringQOZ(QVariant(QVariantList{QStringLiteral("a"), Dictionary().toVariant(), 5})),
                 (QStringList{QStringLiteral("a"), QStringLiteral("5")}));
    }

    void lookups()
    {
        const Dictionary inner{{QStringLiteral("k"), 1}};
        Dictionary d;
        d.insert(QStringLiteral("one"), inner.toVariant());
        d.insert(QStringLiteral("mixed"), QVariantList{inner.toVariant(), QStringLiteral("t"), inner.toVariant()});
        d.insert(QStringLiteral("texts"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
        d.insert(QStringLiteral("single"), QStringLiteral("a"));
        QCOMPARE(LookupDictionariesQOZ(d, QStringLiteral("ONE")).size(), 1);
        QCOMPARE(LookupDictionariesQOZ(d, QStringLiteral("mixed")).size(), 2);
        QVERIFY(LookupDictionariesQOZ(d, QStringLiteral("missing")).isEmpty());
        QCOMPARE(LookupStringsQOZ(d, QStringLiteral("texts")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(LookupStringsQOZ(d, QStringLiteral("missing")).isEmpty());
        QVERIFY(LookupStringsQOZ(d, QStringLiteral("single")).isEmpty());
    }

    void databaseColumns()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        Database db;
        QVERIFY(db.open(dir.filePath(QStringLiteral("t.sqlite"))));
        QVERIFY(db.executeScript(QStringLiteral(
            "CREATE TABLE t (a, b, c, d, e); "
            "INSERT INTO t VALUES (NULL, 42, '', CAST(X'436166E9' AS TEXT), 2.5);")));
        RowSet rows = db.select(QStringLiteral("SELECT a, b, c, d, e FROM t"));
        QVERIFY(!rows.atEnd());
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("a")), QString());
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("b")), QStringLiteral("42"));
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("c")), QString());
        // Text an older writer stored in Latin-1.
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("d")), QStringLiteral("Caf\u00E9"));
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("e")), QStringLiteral("2.5"));
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, QStringLiteral("missing")), QString());
        QCOMPARE(ExtensionDatabase::StringValueQOZ(rows, 99), QString());
    }
};

QTEST_MAIN(TestUniversalExtension)
#include "tst_UniversalExtension.moc"

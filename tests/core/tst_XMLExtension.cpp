#include "Dictionary.h"
#include "SmartFolderItemQOZ.h"
#include "XMLExtension.h"

#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <limits>

namespace {

Dictionary roundTrip(const Dictionary& d)
{
    const QVariant back = XMLExtension::AsDictionaryFromXMLStringQOZ(XMLExtension::AsXMLStringQOZ(d));
    [&] { QVERIFY(Dictionary::isDictionary(back)); }();
    return Dictionary::fromVariant(back);
}

Dictionary parse(const char* xml)
{
    return Dictionary::fromVariant(XMLExtension::AsDictionaryFromXMLStringQOZ(QString::fromUtf8(xml)));
}

} // namespace

class TestXMLExtension : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void writesTheDocumentForm()
    {
        Dictionary d;
        d.insert(QStringLiteral("Count"), 3);
        d.insert(QStringLiteral("Title"), QStringLiteral("Dune Messiah"));
        d.insert(QStringLiteral("Gone"), QVariant());
        const QString xml = XMLExtension::AsXMLStringQOZ(d);
        QVERIFY2(xml.endsWith(QStringLiteral("<root datatype=\"Dictionary\"><Count datatype=\"Integer\">3</Count>"
                                             "<Title datatype=\"String\">Dune%20Messiah</Title></root>")),
                 qPrintable(xml));
        const Dictionary back = roundTrip(d);
        QCOMPARE(back.count(), 2);
        QCOMPARE(back.value(QStringLiteral("Count")).typeId(), QMetaType::LongLong);
        QCOMPARE(back.value(QStringLiteral("Count")).toLongLong(), 3);
        QCOMPARE(back.value(QStringLiteral("Title")).toString(), QStringLiteral("Dune Messiah"));
        QVERIFY(!back.contains(QStringLiteral("Gone")));
    }

    void everyKindReadsBack()
    {
        const QDateTime when(QDate(2024, 3, 5), QTime(10, 5, 9), QTimeZone(5 * 3600 + 1800));
        const QDateTime utc(QDate(2001, 1, 2), QTime(3, 4, 5), Qt::UTC);
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(QColor(10, 20, 30, 128));
        Dictionary inner{{QStringLiteral("x"), QStringLiteral("y")}};

        Dictionary d;
        d.insert(QStringLiteral("yes"), true);
        d.insert(QStringLiteral("no"), false);
        d.insert(QStringLiteral("color"), QColor(1, 2, 3, 200));
        d.insert(QStringLiteral("when"), when);
        d.insert(QStringLiteral("utc"), utc);
        d.insert(QStringLiteral("third"), 1.0 / 3.0);
        d.insert(QStringLiteral("pi"), 3.14159);
        d.insert(QStringLiteral("almost3"), 2.999);
        d.insert(QStringLiteral("seven"), 7.0);
        d.insert(QStringLiteral("infinite"), -std::numeric_limits<double>::infinity());
        d.insert(QStringLiteral("big"), qint64(4611686018427387905LL)); // 2^62 + 1: beyond a double
        d.insert(QStringLiteral("neg"), -42);
        d.insert(QStringLiteral("single"), 0.1f);
        d.insert(QStringLiteral("text"), QStringLiteral("a & b <c> % \u00e9\u263A"));
        d.insert(QStringLiteral("bytes"), QByteArray("raw\xC3\xA9"));
        d.insert(QStringLiteral("empty"), QString());
        d.insert(QStringLiteral("picture"), picture);
        d.insert(QStringLiteral("inner"), inner.toVariant());
        d.insert(QStringLiteral("due date"), QStringLiteral("tomorrow"));
        d.insert(12, QStringLiteral("twelve"));
        d.insert(QStringLiteral("3D"), QStringLiteral("depth"));
        d.insert(QStringLiteral("1st copy"), QStringLiteral("first"));

        const QString xml = XMLExtension::AsXMLStringQOZ(d);
        QVERIFY2(xml.contains(QStringLiteral("<utc datatype=\"ISO8601TimeStampQOZ\">2001-01-02T03:04:05Z</utc>")),
                 qPrintable(xml));
        const Dictionary back = roundTrip(d);
        QCOMPARE(back.value("yes"), QVariant(true));
        QCOMPARE(back.value("no"), QVariant(false));
        QCOMPARE(back.value("color").value<QColor>(), QColor(1, 2, 3, 200));
        const QDateTime whenBack = back.value("when").toDateTime();
        QCOMPARE(whenBack, when);
        QCOMPARE(whenBack.offsetFromUtc(), when.offsetFromUtc());
        QCOMPARE(back.value("utc").toDateTime(), utc);
        // Doubles keep full precision.
        QCOMPARE(back.value("third").typeId(), QMetaType::Double);
        QCOMPARE(back.value("third").toDouble(), 1.0 / 3.0);
        QCOMPARE(back.value("pi").toDouble(), 3.14159);
        QCOMPARE(back.value("almost3").toDouble(), 2.999);
        QCOMPARE(back.value("seven").toDouble(), 7.0);
        QCOMPARE(back.value("infinite").toDouble(), -std::numeric_limits<double>::infinity());
        QCOMPARE(back.value("big").toLongLong(), qint64(4611686018427387905LL));
        QCOMPARE(back.value("neg").toLongLong(), qint64(-42));
        QCOMPARE(back.value("single").typeId(), QMetaType::Float);
        QCOMPARE(back.value("single").toFloat(), 0.1f);
        QCOMPARE(back.value("text").toString(), QStringLiteral("a & b <c> % \u00e9\u263A"));
        QCOMPARE(back.value("bytes").toString(), QStringLiteral("raw\u00e9"));
        QCOMPARE(back.value("empty").toString(), QString());
        QVERIFY(back.contains("empty"));
        const QImage pictureBack = back.value("picture").value<QImage>();
        QCOMPARE(pictureBack.size(), picture.size());
        QCOMPARE(pictureBack.pixelColor(1, 1), picture.pixelColor(1, 1));
        QCOMPARE(Dictionary::fromVariant(back.value("inner")), inner);
        // Key-name rule, never undone on reading.
        QCOMPARE(back.value("due_rdate").toString(), QStringLiteral("tomorrow"));
        QCOMPARE(back.value("_12").toString(), QStringLiteral("twelve"));
        QCOMPARE(back.value("_3D").toString(), QStringLiteral("depth"));
        QCOMPARE(back.value("_1st_rcopy").toString(), QStringLiteral("first"));
        // Written order is the dictionary's order.
        QCOMPARE(back.keyAt(0).toString(), QStringLiteral("yes"));
        QCOMPARE(back.keyAt(back.count() - 1).toString(), QStringLiteral("_1st_rcopy"));
    }

    void invalidNamesRaiseInsteadOfWritingBadXML_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString();
        QTest::newRow("angle") << QStringLiteral("a<b");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("quote") << QStringLiteral("it's");
        QTest::newRow("leading hyphen") << QStringLiteral("-x");
    }

    void invalidNamesRaiseInsteadOfWritingBadXML()
    {
        QFETCH(QString, key);
        Dictionary inner{{key, 1}};
        Dictionary d{{QStringLiteral("ok"), 1}, {QStringLiteral("nested"), inner.toVariant()}};
        QVERIFY_THROWS_EXCEPTION(XMLError, XMLExtension::AsXMLStringQOZ(d));
    }

    void arrays()
    {
        QImage picture(1, 1, QImage::Format_RGB32);
        picture.fill(Qt::red);
        Dictionary member{{QStringLiteral("n"), 1}};
        Dictionary d;
        d.insert(QStringLiteral("flags"), QVariant::fromValue(QList<bool>{true, false}));
        d.insert(QStringLiteral("names"), QStringList{QStringLiteral("a b"), QStringLiteral("c")});
        d.insert(QStringLiteral("objects"), QVariantList{member.toVariant(), QVariant(), picture});
        d.insert(QStringLiteral("mixed"), QVariantList{QVariant(), 5, QPoint(1, 2), QStringLiteral("z")});
        const QString xml = XMLExtension::AsXMLStringQOZ(d);
        QVERIFY2(xml.contains(QStringLiteral("<flags datatype=\"Array\"><array_0 datatype=\"Boolean\">True</array_0>"
                                             "<array_1 datatype=\"Boolean\">False</array_1></flags>")),
                 qPrintable(xml));
        QVERIFY2(xml.contains(QStringLiteral("<objects datatype=\"Array\"><array_0 datatype=\"Dictionary\">")),
                 qPrintable(xml));
        QVERIFY(!xml.contains(QStringLiteral("array_2 datatype=\"PNGPicture\"")));
        QVERIFY(xml.contains(QStringLiteral("<array_1 datatype=\"Integer\">5</array_1><array_3 datatype=\"String\">z</array_3>")));

        const Dictionary back = roundTrip(d);
        QCOMPARE(back.value("flags").toList(), QVariantList({true, false}));
        QCOMPARE(back.value("names").toList(), QVariantList({QStringLiteral("a b"), QStringLiteral("c")}));
        const QVariantList objects = back.value("objects").toList();
        QCOMPARE(objects.size(), 1);
        QCOMPARE(Dictionary::fromVariant(objects.at(0)).value("n").toLongLong(), 1);
        QCOMPARE(back.value("mixed").toList(), QVariantList({qint64(5), QStringLiteral("z")}));

        // A list of dictionaries is written as the array of dictionaries it is.
        Dictionary second{{QStringLiteral("n"), 2}};
        Dictionary lists;
        lists.insert(QStringLiteral("sites"), QVariant::fromValue(QList<Dictionary>{member, second}));
        const QString listXml = XMLExtension::AsXMLStringQOZ(lists);
        QVERIFY2(listXml.contains(QStringLiteral("<sites datatype=\"Array\"><array_0 datatype=\"Dictionary\">")),
                 qPrintable(listXml));
        const QVariantList sites = roundTrip(lists).value("sites").toList();
        QCOMPARE(sites.size(), 2);
        QCOMPARE(Dictionary::fromVariant(sites.at(1)).value("n").toLongLong(), 2);
    }

    void readerEdgeCases()
    {
        // Items come back in index order whatever the document order.
        Dictionary d = parse("<root datatype=\"Dictionary\"><a datatype=\"Array\">"
                             "<array_2 datatype=\"Integer\">2</array_2><array_0 datatype=\"Integer\">0</array_0>"
                             "<array_1 datatype=\"Integer\">1</array_1></a></root>");
        QCOMPARE(d.value("a").toList(), QVariantList({qint64(0), qint64(1), qint64(2)}));

        // Empty dictionary and array read back as empty text; untyped children are skipped inside,
        // unknown kinds kept as Nil inside and dropped at the top.
        d = parse("<root><e datatype=\"Dictionary\"/><f datatype=\"Array\"/>"
                  "<plain>not%20decoded</plain><odd datatype=\"Weird\">x</odd>"
                  "<g datatype=\"Dictionary\"><skip>1</skip><nil datatype=\"Weird\">x</nil>"
                  "<i datatype=\"Integer\">-3.9</i><c datatype=\"Double\">2,5</c></g>"
                  "<twice datatype=\"Integer\">1</twice><twice datatype=\"Integer\">2</twice></root>");
        QCOMPARE(d.value("e"), QVariant(QString()));
        QCOMPARE(d.value("f"), QVariant(QString()));
        QCOMPARE(d.value("plain").toString(), QStringLiteral("not%20decoded"));
        QVERIFY(!d.contains("odd"));
        const Dictionary g = Dictionary::fromVariant(d.value("g"));
        QVERIFY(!g.contains("skip"));
        QVERIFY(g.contains("nil"));
        QVERIFY(!g.value("nil").isValid());
        QCOMPARE(g.value("i").toLongLong(), -3);
        // An older store wrote the regional decimal comma.
        QCOMPARE(g.value("c").toDouble(), 2.5);
        QCOMPARE(d.value("twice").toLongLong(), 2);

        const Dictionary kinds = parse("<root><a datatype=\"SQLDateTime\">2020-01-02 03:04:05</a>"
                                       "<b datatype=\"GMTTimeStampQOZ\">2020-01-02T03:04:05Z</b>"
                                       "<c datatype=\"boolean\">off</c></root>");
        QCOMPARE(kinds.value("a").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        QCOMPARE(kinds.value("b").toDateTime(), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(kinds.value("c"), QVariant(false));
    }

    void deepNestingIsCutOff()
    {
        QString xml = QStringLiteral("<root>");
        for (int i = 0; i < 5000; ++i)
            xml += QStringLiteral("<d datatype=\"Dictionary\">");
        xml += QStringLiteral("<v datatype=\"Integer\">1</v>");
        for (int i = 0; i < 5000; ++i)
            xml += QStringLiteral("</d>");
        xml += QStringLiteral("<after datatype=\"Integer\">2</after></root>");
        QTest::ignoreMessage(QtWarningMsg, "XML dictionary nested too deeply; the rest was skipped.");
        const Dictionary d = Dictionary::fromVariant(XMLExtension::AsDictionaryFromXMLStringQOZ(xml));
        QCOMPARE(d.value("after").toLongLong(), 2);
        QVERIFY(Dictionary::isDictionary(d.value("d")));
    }

    void unsupportedKindLeavesEmptyElement()
    {
        Dictionary d{{QStringLiteral("p"), QPoint(1, 2)}, {QStringLiteral("q"), 1}};
        const QString xml = XMLExtension::AsXMLStringQOZ(d);
        QVERIFY2(xml.contains(QStringLiteral("<p/>")) || xml.contains(QStringLiteral("<p />")), qPrintable(xml));
        const Dictionary back = roundTrip(d);
        // At the top level an element without content reads as empty text.
        QCOMPARE(back.value("p"), QVariant(QString()));
        Dictionary outer{{QStringLiteral("o"), d.toVariant()}};
        QVERIFY(!Dictionary::fromVariant(roundTrip(outer).value("o")).contains("p"));
    }

    void emptyAndBadTextGiveNil()
    {
        QVERIFY(!XMLExtension::AsDictionaryFromXMLStringQOZ(QString()).isValid());
        QVERIFY(XMLExtension::AsXMLStringQOZ(QVariant()).indexOf(QStringLiteral("<root")) < 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The string could not be parsed as XML")));
        QVERIFY(!XMLExtension::AsDictionaryFromXMLStringQOZ(QStringLiteral("<root><a>")).isValid());
    }

    void fileReferences()
    {
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("a b.txt")));
        QFile f(file.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Dictionary d{{QStringLiteral("ref"), QVariant::fromValue(SmartFolderItemQOZ::Create(file))}};
        const QString xml = XMLExtension::AsXMLStringQOZ(d);
        QVERIFY2(xml.contains(QStringLiteral("<ref datatype=\"SmartFolderItemQOZ\">%3C")), qPrintable(xml));
        const Dictionary back = roundTrip(d);
        const auto ref = back.value("ref").value<std::shared_ptr<SmartFolderItemQOZ>>();
        QVERIFY(ref);
        QCOMPARE(ref->GetFile(), file);
    }

    void setStringAndChild()
    {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("root");
        XMLExtension::SetString(root, QStringLiteral("path"), QStringLiteral("a b/\u00e9"), true);
        XMLExtension::SetString(root, QStringLiteral("path"), QStringLiteral("a b"), false);
        int count = 0;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            ++count;
        QCOMPARE(count, 2);
        QCOMPARE(QString::fromUtf8(root.first_child().child_value()), QStringLiteral("a%20b%2F%C3%A9"));
        QVERIFY(!root.first_child().attribute("datatype"));
        QCOMPARE(QString::fromUtf8(root.last_child().child_value()), QStringLiteral("a b"));

        QCOMPARE(XMLExtension::Child(root, QStringLiteral("PATH")), root.first_child());
        QVERIFY(!XMLExtension::Child(root, QStringLiteral("none")));
        QVERIFY_THROWS_EXCEPTION(XMLError, XMLExtension::Child(pugi::xml_node(), QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(XMLError, XMLExtension::SetString(pugi::xml_node(), QStringLiteral("x"), QString(), false));
        QVERIFY_THROWS_EXCEPTION(XMLError, XMLExtension::SetString(root, QStringLiteral("9x"), QString(), false));
    }
};

QTEST_MAIN(TestXMLExtension)
#include "tst_XMLExtension.moc"

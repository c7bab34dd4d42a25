#include "CoreBasicUI.h"
#include "FolderItem.h"
#include "XMLData.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

class TestXMLData : public QObject
{
    Q_OBJECT

private:
    static XMLData sample()
    {
        return XMLData::CreateFromString(
            QStringLiteral("<answer kind=\"book\" blank=\"\">"
                           "<title>Dune &amp; more</title>"
                           "<count>3.9</count><neg>-3.9</neg><word>abc</word>"
                           "<empty/><emptyToo></emptyToo>"
                           "<flag>No</flag><yes>2</yes>"
                           "<coded>a%20b%C3%A9%00</coded>"
                           "<html>caf&amp;eacute; &amp;#x263A; &amp;bogus;</html>"
                           "<color>4294901760</color>"
                           "<when>86400.5</when>"
                           "<mixed>lead<b>bold</b>tail</mixed>"
                           "<list><item>one</item><ITEM>two</ITEM><item/><other>x</other><item>%41</item></list>"
                           "<n>1</n><n>2</n><n/>"
                           "</answer>"),
            false);
    }

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void emptyTextGivesReaderOnNoNodeSilently()
    {
        const XMLData r = XMLData::CreateFromString(QString(), true);
        QVERIFY(!r.Exists());
        QCOMPARE(r.GetRawString(QStringLiteral("a"), QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(!XMLData::CreateFromFile(FolderItem(), true).Exists());
        QVERIFY(!XMLData::CreateFromFile(FolderItem(QStringLiteral("/nonexistent/x.xml")), true).Exists());
    }

    void malformedTextIsLoggedAndAnswersDefaults()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^The string could not be parsed as XML\\.\n\nDefaults will be used if "
                                 "applicable\\.\n\nError Code: \\d+$")));
        const XMLData r = XMLData::CreateFromString(QStringLiteral("<a><b>1</b>"), false);
        QVERIFY(!r.Exists());
        QCOMPARE(r.GetInteger(QStringLiteral("b"), 42), 42);
        QCOMPARE(r.GetDouble(QStringLiteral("b"), 1.5), 1.5);
        QCOMPARE(r.GetBoolean(QStringLiteral("b"), true), true);
        QCOMPARE(r.GetColor(QStringLiteral("b"), QColor(Qt::red)), QColor(Qt::red));
        QVERIFY(r.GetRawStrings(QStringLiteral("b")).isEmpty());
        QVERIFY(r.GetArray(QString(), QStringLiteral("b"), false, false).isEmpty());
        QVERIFY(r.GetNode(QStringLiteral("b")).isNull());
        QVERIFY(r.GetNode(QString()).isNull());
        QVERIFY(!r.GetXMLData(QStringLiteral("b")).Exists());
        QVERIFY(!r.HasValue(QString()));
        QCOMPARE(r.ToString(), QString());
        QCOMPARE(r.GetElementName(), QString());
    }

    void malformedTextWithShowErrorsShowsMessage()
    {
        QStringList shown;
        const auto old = CoreBasicUI::SetMsgBoxPresenter([&](const CoreBasicUI::MsgBoxMessage& m) {
            shown << m.headline + QLatin1Char('|') + m.detail;
        });
        QVERIFY(!XMLData::CreateFromString(QStringLiteral("not xml <"), true).Exists());
        CoreBasicUI::SetMsgBoxPresenter(old);
        QCOMPARE(shown.size(), 1);
        // The whole report is one message: no headline is split off.
        QVERIFY2(shown.first().startsWith(QStringLiteral("|The string could not be parsed as XML.\n")), qPrintable(shown.first()));
        QVERIFY(shown.first().contains(QStringLiteral("Error Code: ")));
    }

    void malformedFileReportEndsWithoutSpace()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<a>");
        f.close();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^The file \"bad\\.xml\" could not be read\\.\n\nThe current user may not "
                                 "have permissions to read this file, or the XML syntax could be invalid\\. "
                                 "Defaults will be used if applicable\\.\n\nError Code:\\d+$")));
        QVERIFY(!XMLData::CreateFromFile(FolderItem(path), false).Exists());

        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<?xml version=\"1.0\"?><a><b>7</b></a>");
        f.close();
        const XMLData good = XMLData::CreateFromFile(FolderItem(path), false);
        QCOMPARE(good.GetElementName(), QStringLiteral("a"));
        QCOMPARE(good.GetInteger(QStringLiteral("b"), 0), 7);
    }

    void singleValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<bool>("boolean");
        // Defaults: "D", 99, true.
        QTest::newRow("text") << "title" << "Dune & more" << qint64(0) << true;
        QTest::newRow("truncates") << "count" << "3.9" << qint64(3) << true;
        QTest::newRow("truncates toward zero") << "neg" << "-3.9" << qint64(-3) << true;
        QTest::newRow("no number gives 0") << "word" << "abc" << qint64(0) << true;
        QTest::newRow("No is false") << "flag" << "No" << qint64(0) << false;
        QTest::newRow("2 is true") << "yes" << "2" << qint64(2) << true;
        QTest::newRow("empty element is missing") << "empty" << "D" << qint64(99) << true;
        QTest::newRow("open-close element is missing") << "emptyToo" << "D" << qint64(99) << true;
        QTest::newRow("absent") << "nothing" << "D" << qint64(99) << true;
        QTest::newRow("empty attribute is found") << "@blank" << "" << qint64(0) << false;
        QTest::newRow("attribute") << "@kind" << "book" << qint64(0) << true;
        QTest::newRow("mixed content: leading text") << "mixed" << "lead" << qint64(0) << true;
        QTest::newRow("deeper path") << "mixed/b" << "bold" << qint64(0) << true;
        QTest::newRow("first of several") << "n" << "1" << qint64(1) << true;
        QTest::newRow("exact case") << "TITLE" << "D" << qint64(99) << true;
    }

    void singleValues()
    {
        QFETCH(QString, name);
        QFETCH(QString, raw);
        QFETCH(qint64, integer);
        QFETCH(bool, boolean);
        const XMLData r = sample();
        QCOMPARE(r.GetRawString(name, QStringLiteral("D")), raw);
        QCOMPARE(r.GetInteger(name, 99), integer);
        QCOMPARE(r.GetBoolean(name, true), boolean);
    }

    void booleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        for (const char* f : {"false", "FALSE", "no", "No", "off", "OFF", "0", "0.0"})
            QTest::newRow(f) << QString::fromLatin1(f) << false;
        for (const char* t : {"true", "yes", "1", "-2", "0.5", "abc", "2"})
            QTest::newRow(t) << QString::fromLatin1(t) << true;
    }

    void booleans()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        const XMLData r = XMLData::CreateFromString(QStringLiteral("<r><v>%1</v></r>").arg(text), false);
        QCOMPARE(r.GetBoolean(QStringLiteral("v"), !expected), expected);
    }

    void decodedAndConvertedValues()
    {
        const XMLData r = sample();
        QCOMPARE(r.GetURLDecodedBytes(QStringLiteral("coded"), QByteArray()), QByteArray("a b\xC3\xA9\0", 6));
        QCOMPARE(r.GetURLDecodedString(QStringLiteral("coded"), QString(), true),
                 QString::fromLatin1("a b\xC3\xA9\0", 6));
        QCOMPARE(r.GetURLDecodedString(QStringLiteral("coded"), QString(), false), QStringLiteral("a b\u00e9"));
        QCOMPARE(r.GetURLDecodedString(QStringLiteral("nothing"), QStringLiteral("d"), false), QStringLiteral("d"));
        QCOMPARE(r.GetHTMLDecodedString(QStringLiteral("html"), QString()),
                 QStringLiteral("caf\u00e9 \u263A &bogus;"));
        QCOMPARE(r.GetColor(QStringLiteral("color"), QColor()), QColor(255, 0, 0, 0));
        const QDateTime when = r.GetDate(QStringLiteral("when"), QDateTime());
        QCOMPARE(when.toMSecsSinceEpoch(), qint64(86400500));
        QCOMPARE(when.timeZone(), QTimeZone::systemTimeZone());
        QCOMPARE(r.GetDouble(QStringLiteral("count"), 0), 3.9);
    }

    void nodesAndReaders()
    {
        XMLData list;
        {
            const XMLData r = sample();
            QVERIFY(r.Exists());
            QCOMPARE(r.GetNode(QString()), r.node());
            QCOMPARE(r.GetXMLData(QString()).node(), r.node());
            QVERIFY(r.HasValue(QStringLiteral("empty")));
            QVERIFY(!r.HasValue(QStringLiteral("nothing")));
            QCOMPARE(r.GetAttribute(QStringLiteral("kind"), QStringLiteral("d")), QStringLiteral("book"));
            QCOMPARE(r.GetAttribute(QStringLiteral("blank"), QStringLiteral("d")), QStringLiteral("d"));
            QCOMPARE(r.GetAttribute(QStringLiteral("missing"), QStringLiteral("d")), QStringLiteral("d"));
            const XMLNodeRef attr = r.GetNode(QStringLiteral("@kind"));
            QVERIFY(attr.isAttribute());
            QCOMPARE(attr.value(), QStringLiteral("book"));
            list = r.GetXMLData(QStringLiteral("list"));
        }
        // The sub-reader keeps the parsed document alive after the first reader is gone.
        QVERIFY(list.Exists());
        QCOMPARE(list.GetElementName(), QStringLiteral("list"));
        QCOMPARE(list.ToString(),
                 QStringLiteral("<list><item>one</item><ITEM>two</ITEM><item/><other>x</other><item>%41</item></list>"));
        QVERIFY(!list.GetXMLData(QStringLiteral("nothing")).Exists());
    }

    void lists()
    {
        const XMLData r = sample();
        QCOMPARE(r.GetRawStrings(QStringLiteral("n")), QStringList({"1", "2"}));
        QCOMPARE(r.GetRawStrings(QStringLiteral("list/item")), QStringList({"one", "%41"}));
        QCOMPARE(r.GetRawStrings(QStringLiteral("@kind")), QStringList({"book"}));
        QCOMPARE(r.GetArray(QStringLiteral("list"), QStringLiteral("item"), false, false),
                 QStringList({"one", "two", "", "%41"}));
        QCOMPARE(r.GetArray(QStringLiteral("list"), QStringLiteral("item"), true, false),
                 QStringList({"one", "two", "", "A"}));
        QVERIFY(r.GetArray(QStringLiteral("nothing"), QStringLiteral("item"), false, false).isEmpty());
        QCOMPARE(r.GetXMLData(QStringLiteral("list")).GetArray(QString(), QStringLiteral("other"), false, false),
                 QStringList({"x"}));
    }

    void fileReferences()
    {
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("f.xml")));
        QFile f(file.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString stored = QString::fromLatin1(QUrl::toPercentEncoding(SmartFolderItemQOZ::Create(file)->GetXML()));
        const XMLData r = XMLData::CreateFromString(
            QStringLiteral("<r e=\"\"><ref>%1</ref><none/></r>").arg(stored), false);
        QCOMPARE(r.GetFile(QStringLiteral("ref"), FolderItem()), file);
        QVERIFY(r.GetSmartFile(QStringLiteral("ref"), nullptr));
        const FolderItem fallback(QStringLiteral("/fallback"));
        QCOMPARE(r.GetFile(QStringLiteral("none"), fallback), fallback);
        QVERIFY(!r.GetSmartFile(QStringLiteral("missing"), nullptr));
        // Found but empty: none, not the default.
        const auto dflt = SmartFolderItemQOZ::Create(file);
        QVERIFY(!r.GetSmartFile(QStringLiteral("@e"), dflt));
        QVERIFY(r.GetFile(QStringLiteral("@e"), fallback).isNull());
    }

    void invalidQueryAnswersDefault()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("invalid path query")));
        QCOMPARE(sample().GetRawString(QStringLiteral("!!"), QStringLiteral("d")), QStringLiteral("d"));
    }

    void bytesUseTheirDeclaredEncoding()
    {
        const XMLData r = XMLData::CreateFromString(
            QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>caf\xE9</b></a>"), false);
        QCOMPARE(r.GetRawString(QStringLiteral("b"), QString()), QStringLiteral("caf\u00e9"));
        // A decoded text is UTF-8 now, whatever its declaration says.
        const XMLData s = XMLData::CreateFromString(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a><b>caf\u00e9</b></a>"), false);
        QCOMPARE(s.GetRawString(QStringLiteral("b"), QString()), QStringLiteral("caf\u00e9"));
    }
};

QTEST_MAIN(TestXMLData)
#include "tst_XMLData.moc"

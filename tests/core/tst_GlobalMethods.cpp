#include "Dictionary.h"
#include "GlobalMethods.h"
#include "RuntimeException.h"
#include "ThreadQOZ.h"
#include "UniversalExtension.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <pugixml.hpp>

using namespace GlobalMethods;

namespace {

QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("stackhaven"))
        logLines << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

// Reads the property-list element given as XML text.
QVariant plist(const char* xml)
{
    pugi::xml_document document;
    if (!document.load_string(xml))
        throw std::runtime_error("bad fixture");
    return PlistXMLNodeToVariant(document.document_element());
}

// A worker that waits until it is asked to stop.
class WaitingThread : public ThreadQOZ
{
public:
    ~WaitingThread() override { StopAndWait(); }

protected:
    void Run() override
    {
        while (!AskedToStop)
            QThread::msleep(5);
    }
};

// A worker that pauses at its hand-over point until resumed or stopped.
class PausingThread : public ThreadQOZ
{
public:
    ~PausingThread() override { StopAndWait(); }

protected:
    void Run() override { PauseForReason(1); }
};

} // namespace

class TestGlobalMethods : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { previousHandler = qInstallMessageHandler(recordMessage); }
    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }
    void init() { logLines.clear(); }

    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<qint64>("result");
        QTest::newRow("trailing zero") << "5.1" << "5.1.0" << qint64(0);
        QTest::newRow("numeric not textual") << "5.1.4" << "5.1.10" << qint64(-1);
        QTest::newRow("second place") << "5.10" << "5.9" << qint64(1);
        QTest::newRow("fourth ignored") << "1.2.3.4" << "1.2.3.9" << qint64(0);
        QTest::newRow("empty") << "" << "0.0.0" << qint64(0);
        QTest::newRow("letters") << "2.x" << "2.0" << qint64(0);
        QTest::newRow("major wins") << "6" << "5.9.9" << qint64(1);
        QTest::newRow("blank before a part") << "5. 2" << "5.1" << qint64(1);
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(qint64, result);
        QCOMPARE(CompareVersions(a, b), result);
        QCOMPARE(CompareVersions(b, a), -result);
    }

    void systemVersion()
    {
        const QString number = GetSystemVersion(true);
        QVERIFY(!number.isEmpty());
        QVERIFY(GetSystemVersion(false).endsWith(QLatin1Char(' ') + number));
        QVERIFY(IsAtLeastOSVersion(number));
        QVERIFY(IsAtLeastOSVersion(QStringLiteral("0.0.1")));
        QVERIFY(!IsAtLeastOSVersion(QStringLiteral("99999")));
    }

    void processQueries()
    {
        QVERIFY(!DebuggingEnabledQOZ());
        SetDebuggingEnabledQOZ(true);
        QVERIFY(DebuggingEnabledQOZ());
        SetDebuggingEnabledQOZ(false);
        QVERIFY(!IsSandboxed());
        QCOMPARE(logLines, QStringList{QStringLiteral("Failed to get current process info.")});
        QCOMPARE(GetMenuBarHeight(), qint64(0));
        QCOMPARE(GetMenuBarHeight(), qint64(0));
        QCOMPARE(logLines.count(QStringLiteral("GetMenuBarHeight is not suppoted on this platform.")), 2);
        QCOMPARE(GetBundleName(), QStringLiteral("Stackhaven 5"));
        QVERIFY(!GetNameOfUser().isEmpty());
        const FolderItem home = UserHomeActualQOZ();
        QCOMPARE(home, FolderItem(QDir::homePath()));
        QCOMPARE(UserHomeActualQOZ(), home);
    }

    void killExternal()
    {
        QVERIFY_THROWS_EXCEPTION(NilObjectException, KillExternalQOZ(nullptr));

        WaitingThread never; // not started: left alone
        KillExternalQOZ(&never);
        QVERIFY(!never.AskedToStop);

        WaitingThread running;
        running.start();
        KillExternalQOZ(&running);
        QVERIFY(running.wait(5000));

        PausingThread paused;
        paused.start();
        QTRY_VERIFY(paused.IsPaused());
        KillExternalQOZ(&paused);
        QVERIFY(paused.wait(5000));
        QVERIFY(paused.AskedToStop);
    }

    void htmlToText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        const QString eol = UniversalExtension::EndOfLineQOZ();
        QTest::newRow("br") << "a<br>b" << "a" + eol + "b";
        QTest::newRow("BR spaced") << "a<BR />b" << "a" + eol + "b";
        QTest::newRow("br/") << "a<Br/>b" << "a" + eol + "b";
        QTest::newRow("source line break") << "x\r\ny" << "xy";
        QTest::newRow("tags") << "<p class=\"d\">Great <b>film</b></p><!-- note -->" << "Great film";
        QTest::newRow("entities") << "Tom &amp; Jerry &lt;3 &eacute;t&eacute; &#233; &#x263A; &hearts;"
                                  << QStringLiteral("Tom & Jerry <3 \u00E9t\u00E9 \u00E9 \u263A \u2665");
        QTest::newRow("every HTML 4 name") << "&plusmn;5 &micro;m m&sup2; a &rarr; b &Omega; &infin; &OElig;"
                                           << QStringLiteral("\u00B15 \u00B5m m\u00B2 a \u2192 b \u03A9 \u221E \u0152");
        QTest::newRow("unknown and wrong case stay") << "&bogus; &PLUSMN; &amp" << "&bogus; &PLUSMN; &amp";
        QTest::newRow("lone angle") << "1 < 2 and 3 > 2" << "1 < 2 and 3 > 2";
    }
    void htmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(HTMLToTextQOZ(html), text);
    }

    void matches()
    {
        QVERIFY(LeftMatchQOZ(QStringLiteral("Hello"), QString()));
        QVERIFY(LeftMatchQOZ(QStringLiteral("Hello"), QStringLiteral("he")));
        QVERIFY(!LeftMatchQOZ(QStringLiteral("ab"), QStringLiteral("abc")));
        QVERIFY(RightMatchQOZ(QStringLiteral("Hello"), QStringLiteral("LO")));
        QVERIFY(RightMatchQOZ(QStringLiteral("Hello"), QString()));
        QVERIFY(!RightMatchQOZ(QStringLiteral("bc"), QStringLiteral("abc")));
        // An empty text starts and ends every text, an empty or null one too.
        const QString empty = QStringLiteral("");
        for (const QString& text : {QString(), empty}) {
            for (const QString& match : {QString(), empty}) {
                QVERIFY(LeftMatchQOZ(text, match));
                QVERIFY(RightMatchQOZ(text, match));
            }
            QVERIFY(!LeftMatchQOZ(text, QStringLiteral("a")));
            QVERIFY(!RightMatchQOZ(text, QStringLiteral("a")));
        }
        QCOMPARE(LiteralAsStringQOZ(QStringLiteral("x")), QStringLiteral("x"));
    }

    void cbool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("result");
        QTest::newRow("nil") << QVariant() << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("False") << QVariant(QStringLiteral("False")) << false;
        QTest::newRow("NO") << QVariant(QStringLiteral("NO")) << false;
        QTest::newRow("Off") << QVariant(QStringLiteral("Off")) << false;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        QTest::newRow("0.0") << QVariant(QStringLiteral("0.0")) << false;
        QTest::newRow("number 0") << QVariant(0) << false;
        QTest::newRow("bool false") << QVariant(false) << false;
        QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << true;
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << true;
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("-2") << QVariant(QStringLiteral("-2")) << true;
        QTest::newRow("0.5") << QVariant(QStringLiteral("0.5")) << true;
        QTest::newRow("abc") << QVariant(QStringLiteral("abc")) << true;
        QTest::newRow("bool true") << QVariant(true) << true;
    }
    void cbool()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, result);
        QCOMPARE(CBool(value), result);
    }

    void measuring()
    {
        const qint64 line = GetGraphicsTextHeight(QString(), 0, QString(), 12, false);
        QVERIFY(line > 0);
        QCOMPARE(GetGraphicsTextHeight(QStringLiteral("a"), 0, QString(), 12, false), line);
        const qint64 two = GetGraphicsTextHeight(QStringLiteral("a\nb"), 0, QString(), 12, false);
        QVERIFY(two > line);
        QCOMPARE(GetGraphicsTextHeight(QStringLiteral("a\n"), 0, QString(), 12, false), two);
        QCOMPARE(GetGraphicsTextHeight(QStringLiteral("a\r\n"), 0, QString(), 12, false), two);
        const QString longText = QStringLiteral("word ").repeated(40);
        QVERIFY(GetGraphicsTextHeight(longText, 60, QString(), 12, false) > two);
        QCOMPARE(GetGraphicsTextWidth(QString(), QString(), 12, false),
                 GetGraphicsTextWidth(QStringLiteral(" "), QString(), 12, false));
        QVERIFY(GetGraphicsTextWidth(QStringLiteral("wide text"), QString(), 12, true)
                > GetGraphicsTextWidth(QStringLiteral("w"), QString(), 12, true));

        QImage image(10, 10, QImage::Format_ARGB32);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setPointSize(12);
        painter.setFont(font);
        QCOMPARE(GetGraphicsTextHeight(QString(), 0, painter), GetGraphicsTextHeight(QString(), 0, font.family(), 12, false));
        QCOMPARE(painter.font().pointSize(), 12);
    }

    void fixFontSize()
    {
        QCOMPARE(Win32FixFontSize(QStringLiteral("SmallSystem"), 0), qint64(11));
        QCOMPARE(Win32FixFontSize(QString(), 0), qint64(11));
        QCOMPARE(Win32FixFontSize(QStringLiteral("SmallSystem"), 12), qint64(12));
        QCOMPARE(Win32FixFontSize(QStringLiteral("System"), 0), qint64(0));
        QCOMPARE(Win32FixFontSize(QStringLiteral("Arial"), 0), qint64(0));
    }

    void plistValues()
    {
        const QVariant root = plist(R"(<dict>
              <key>Name</key><string>Blue &amp; Gold</string>
              <key>Count</key><integer>42</integer>
              <key>Empty Int</key><integer/>
              <key>Empty Real</key><real></real>
              <key>Empty String</key><string/>
              <key>When</key><date>2013-10-12T10:05:09Z</date>
              <key>Bad Date</key><date>yesterday</date>
              <key>Empty Date</key><date/>
              <key>Yes</key><true/>
              <key>No</key><false>ignored</false>
              <key>Blob</key><data>
                  AQKr
                  /w==
              </data>
              <key>Empty Data</key><data/>
              <key>Odd</key><plist/>
              <key>List</key><array><integer>1</integer><array/><dict/></array>
              <key>Name</key><string>Second</string>
              <key><b>x</b></key><string>no text key</string>
            </dict>)");
        QVERIFY(Dictionary::isDictionary(root));
        const Dictionary d = Dictionary::fromVariant(root);
        QCOMPARE(d.value(QStringLiteral("Name")), QVariant(QStringLiteral("Second")));
        QCOMPARE(d.indexOf(QStringLiteral("Name")), 0);
        QCOMPARE(d.value(QStringLiteral("Count")), QVariant(QStringLiteral("42")));
        QCOMPARE(d.value(QStringLiteral("Empty Int")), QVariant(qint64(0)));
        QCOMPARE(d.value(QStringLiteral("Empty Real")), QVariant(qint64(0)));
        QCOMPARE(d.value(QStringLiteral("Empty String")), QVariant(QString()));
        QCOMPARE(d.value(QStringLiteral("When")).toDateTime(),
                 QDateTime(QDate(2013, 10, 12), QTime(10, 5, 9), Qt::UTC));
        QVERIFY(d.contains(QStringLiteral("Bad Date")));
        QVERIFY(!d.value(QStringLiteral("Bad Date")).isValid());
        QVERIFY(!d.value(QStringLiteral("Empty Date")).isValid());
        QCOMPARE(d.value(QStringLiteral("Yes")), QVariant(true));
        QCOMPARE(d.value(QStringLiteral("No")), QVariant(false));
        QCOMPARE(d.value(QStringLiteral("Blob")), QVariant(QByteArray("\x01\x02\xAB\xFF", 4)));
        QVERIFY(!d.value(QStringLiteral("Empty Data")).isValid());
        QVERIFY(d.contains(QStringLiteral("Odd")));
        QVERIFY(!d.value(QStringLiteral("Odd")).isValid());
        const QVariantList list = d.value(QStringLiteral("List")).toList();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0), QVariant(QStringLiteral("1")));
        QCOMPARE(list.at(1).toList().size(), 0);
        QVERIFY(Dictionary::isDictionary(list.at(2)));
        QCOMPARE(d.value(QString()), QVariant(QStringLiteral("no text key")));
        QVERIFY(Dictionary::fromVariant(plist("<dict/>")).isEmpty());
        QVERIFY(!plist("<plist><dict/></plist>").isValid());
    }

    void plistKeyWithoutValueFails()
    {
        QVERIFY_THROWS_EXCEPTION(RuntimeException, plist("<dict><key>A</key><string>x</string><key>Last</key></dict>"));
        QVERIFY_THROWS_EXCEPTION(RuntimeException, plist("<array><dict><key>Deep</key></dict></array>"));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, PlistXMLNodeToVariant(pugi::xml_node()));
    }

    void plistTooDeepFails()
    {
        const QByteArray xml = QByteArray("<array>").repeated(2000) + QByteArray("</array>").repeated(2000);
        QVERIFY_THROWS_EXCEPTION(RuntimeException, plist(xml.constData()));
    }
};

QTEST_MAIN(TestGlobalMethods)
#include "tst_GlobalMethods.moc"

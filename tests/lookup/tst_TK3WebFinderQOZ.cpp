#include "AmazonTestServer.h"
#include "CoreBasicUI.h"
#include "LookupTestFixture.h"
#include "TK3WebFinderQOZ.h"
#include "TestCredentials.h"
#include "WSLamazon.h"
#include "WebFinderAmazon.h"
#include "WebFinderBestBuy.h"
#include "WebFinderWalmart.h"
#include "WebFinderXMLRPC.h"

#include <QtTest>

using namespace ServiceTest;

namespace {

QByteArray bestBuyAnswer(const QList<QByteArray>& names)
{
    QByteArray inner;
    for (const QByteArray& name : names)
        inner += "<product><name>" + name + "</name><type>Movie</type></product>";
    return "<?xml version='1.0' encoding='UTF-8'?><products currentPage=\"1\" totalPages=\"1\" from=\"1\" to=\""
           + QByteArray::number(names.size()) + "\" total=\"" + QByteArray::number(names.size()) + "\">" + inner
           + "</products>";
}

// Every event of a coordinator, in order: status texts as they were, the other two by name.
struct Recorder {
    QStringList events;
    QList<int> foundAtProgress;
    QList<QStringList> titlesAtProgress;
    void attach(TK3WebFinderQOZ& finder)
    {
        QObject::connect(&finder, &TK3WebFinderQOZ::StatusUpdate, &finder,
                         [this, &finder] { events << QStringLiteral("status:") + finder.StatusMessage; });
        QObject::connect(&finder, &TK3WebFinderQOZ::LookupProgress, &finder, [this, &finder] {
            events << QStringLiteral("progress");
            QStringList titles;
            for (const auto& hit : finder.FoundItem)
                titles << hit->Title;
            titlesAtProgress << titles;
        });
        QObject::connect(&finder, &TK3WebFinderQOZ::LookupComplete, &finder,
                         [this] { events << QStringLiteral("complete"); });
    }
    QStringList statuses() const
    {
        QStringList out;
        for (const QString& e : events) {
            if (e.startsWith(QLatin1String("status:")))
                out << e.mid(7);
        }
        return out;
    }
    bool completed() const { return events.contains(QStringLiteral("complete")); }
};

} // namespace

class TestTK3WebFinderQOZ : public QObject
{
    Q_OBJECT

private:
    Server server;
    AmazonTestServer amazon;
    std::unique_ptr<LookupSettings> settings;
    std::shared_ptr<TestCredentials> credentials;
    std::shared_ptr<CredentialStore::Backend> previousCredentials;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    QStringList boxes;

    void pointAmazonAt(const QString& host)
    {
        CorePreferences::SetPrefsValue(
            WSLamazon::SettingKey(WSLamazon::RegionFor(QStringLiteral("US")), QStringLiteral("Host")), host);
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(amazon.start());
        amazon.secret = "coordinator-secret";
    }

    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        LookupSettings::enableOnly({});
        server.requests.clear();
        server.handler = nullptr;
        amazon.handler = nullptr;
        credentials = std::make_shared<TestCredentials>();
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesKey"), QStringLiteral("AKUS"));
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesSecret"), QStringLiteral("coordinator-secret"));
        previousCredentials = CredentialStore::SetBackend(credentials);
        boxes.clear();
        previousPresenter =
            CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { boxes << m.headline + QLatin1Char('|') + m.detail; });
    }

    void cleanup()
    {
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        CredentialStore::SetBackend(previousCredentials);
        settings.reset();
    }

    // With no service on, the lookup ends inside LookupItem with the three final events.
    void noServiceEndsAtOnce()
    {
        TK3WebFinderQOZ finder;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("dune")}, {QString()}));
        QCOMPARE(recorder.events, QStringList({QStringLiteral("status:Lookup complete."), QStringLiteral("progress"),
                                               QStringLiteral("complete")}));
        QVERIFY(!finder.CurrentlySearching);
        QCOMPARE(finder.CurrentState, qint64(0));
        QCOMPARE(finder.CurrentSocketIndex, qint64(-1));
    }

    void refusedLookups_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("scopes");
        QTest::newRow("no text") << QStringList() << QStringList();
        QTest::newRow("two texts, one scope") << QStringList({"a", "b"}) << QStringList({""});
    }

    void refusedLookups()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, scopes);
        TK3WebFinderQOZ finder;
        finder.StatusMessage = QStringLiteral("before");
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(!finder.LookupItem(texts, scopes));
        QCOMPARE(finder.StatusMessage, QStringLiteral("before"));
        QVERIFY(!finder.CurrentlySearching);
        QVERIFY(recorder.events.isEmpty());
    }

    // Amazon US on a port where nothing listens, then one Best Buy hit: the failure is reported as
    // Amazon's error (not as "no results") and the lookup goes on.
    void amazonFailureThenBestBuyHit()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderAmazonUnitedStates"), QStringLiteral("WebFinderBestBuy")});
        pointAmazonAt(QStringLiteral("127.0.0.1:%1").arg(refusedPort()));
        server.handler = [](const Request&) {
            Response r;
            r.body = bestBuyAnswer({"Alien"});
            return r;
        };
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("alien")}, {QString()}));
        QCOMPARE(finder.CurrentState, qint64(TK3WebFinderQOZ::StateAmazon));
        QCOMPARE(finder.CurrentSocketIndex, qint64(0));
        QVERIFY(waitFor([&] { return recorder.completed(); }, 20000));
        const QStringList statuses = recorder.statuses();
        QCOMPARE(statuses.size(), 6);
        QCOMPARE(statuses.at(0), QStringLiteral("Searching Amazon (US)... "));
        QVERIFY2(statuses.at(1).startsWith(QLatin1String("Amazon Error: ")), qPrintable(statuses.at(1)));
        QVERIFY(statuses.at(1).size() > 14);
        QVERIFY(!statuses.at(1).contains(QLatin1String("Signature")));
        QCOMPARE(statuses.mid(2), QStringList({QStringLiteral("Amazon Finished."), QStringLiteral("Searching BestBuy..."),
                                               QStringLiteral("BestBuy Finished."), QStringLiteral("Lookup complete.")}));
        QCOMPARE(finder.FoundItem.size(), 1);
        QCOMPARE(finder.FoundItem.first()->Title, QStringLiteral("Alien"));
        QVERIFY(boxes.isEmpty()); // a connection failure shows no box
        QVERIFY(!finder.CurrentlySearching);
    }

    // An Amazon keyword answer with one item is converted and collected; an error answer shows
    // the box with the code and the region, and the lookup goes on.
    void amazonAnswers()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderAmazonUnitedStates")});
        pointAmazonAt(amazon.host());
        amazon.handler = [](const AmazonTestServer::Request&) {
            AmazonTestServer::Response r;
            r.body = "<?xml version=\"1.0\"?><ItemSearchResponse><Items><Item><ASIN>B1</ASIN>"
                     "<DetailPageURL>https://example.invalid/b1</DetailPageURL><ItemAttributes><Title>Dune</Title>"
                     "<ProductGroup>Book</ProductGroup><ListPrice><FormattedPrice>$1,299.99</FormattedPrice>"
                     "<CurrencyCode>USD</CurrencyCode></ListPrice></ItemAttributes></Item></Items></ItemSearchResponse>";
            return r;
        };
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("dune")}, {QString()}));
        QVERIFY(waitFor([&] { return recorder.completed(); }));
        QCOMPARE(recorder.statuses(), QStringList({QStringLiteral("Searching Amazon (US)... "), QStringLiteral("Amazon Finished."),
                                                   QStringLiteral("Lookup complete.")}));
        QCOMPARE(finder.FoundItem.size(), 1);
        QCOMPARE(finder.FoundItem.first()->Title, QStringLiteral("Dune"));
        QCOMPARE(finder.FoundItem.first()->RecordType, qint64(TK3Record::KindBook));
        QCOMPARE(finder.FoundItem.first()->ListPrice, 1299.99);
        QCOMPARE(amazon.requests.last().parameters.value(QStringLiteral("Keywords")), QStringLiteral("dune"));

        amazon.handler = [](const AmazonTestServer::Request&) { return AmazonTestServer::Response{}; };
        Recorder second;
        second.attach(finder);
        // A code is searched without its blanks and hyphens.
        QVERIFY(finder.LookupItem({QStringLiteral("978-0 306.x")}, {QStringLiteral("ISBN")}));
        QVERIFY(waitFor([&] { return second.completed(); }));
        QCOMPARE(amazon.requests.last().parameters.value(QStringLiteral("Keywords")), QStringLiteral("9780306.x"));
        QCOMPARE(boxes, QStringList({QStringLiteral("No data returned in PageReceived.|Error Code: errNoData\nAmazon Locale: US")}));
        QVERIFY(finder.FoundItem.isEmpty());
    }

    // A failed UPC database call is shown under its service's name.
    void upcDatabaseFailure()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderUPCDatabase")});
        server.handler = [](const Request&) {
            Response r;
            r.status = 500;
            r.body = "oops";
            return r;
        };
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("012345678905")}, {QStringLiteral("UPC")}));
        QVERIFY(waitFor([&] { return recorder.completed(); }));
        const QStringList statuses = recorder.statuses();
        QCOMPARE(statuses.first(), QStringLiteral("Searching UPCDatabase..."));
        QVERIFY2(statuses.at(1).startsWith(QLatin1String("UPCDatabase Error: ")), qPrintable(statuses.at(1)));
        QCOMPARE(statuses.mid(2), QStringList({QStringLiteral("RPC Finished."), QStringLiteral("Lookup complete.")}));
    }

    // A server that never answers ends as the service's error after the adapter's time-out, and
    // the next adapter still runs.
    void silentServerEndsAsError()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderWalmart"), QStringLiteral("WebFinderBestBuy")});
        server.handler = [](const Request& request) {
            Response r;
            if (request.path().startsWith("/v1/search"))
                r.hang = true;
            else
                r.body = bestBuyAnswer({"Heat"});
            return r;
        };
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareSilentTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("heat")}, {QString()}));
        QVERIFY(waitFor([&] { return recorder.completed(); }, 20000));
        const QStringList statuses = recorder.statuses();
        // Best Buy runs before Walmart.
        QCOMPARE(statuses.mid(0, 3), QStringList({QStringLiteral("Searching BestBuy..."), QStringLiteral("BestBuy Finished."),
                                                  QStringLiteral("Searching Walmart...")}));
        QVERIFY2(statuses.at(3).startsWith(QLatin1String("Walmart Error: ")), qPrintable(statuses.join('|')));
        QCOMPARE(statuses.mid(4), QStringList({QStringLiteral("Walmart Finished."), QStringLiteral("Lookup complete.")}));
        QCOMPARE(finder.FoundItem.size(), 1);
    }

    // Halting while a request is on its way: the answer that comes afterwards reaches nothing.
    void stopNowDropsTheRunningRequest()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderBestBuy")});
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        bool asked = false;
        server.handler = [&](const Request&) {
            // The user halts the lookup while the server is still preparing its answer.
            asked = true;
            finder.StopNow();
            Response r;
            r.body = bestBuyAnswer({"Late"});
            return r;
        };
        QVERIFY(finder.LookupItem({QStringLiteral("late")}, {QString()}));
        QVERIFY(waitFor([&] { return asked; }));
        settle(500);
        QCOMPARE(recorder.statuses(), QStringList({QStringLiteral("Searching BestBuy..."), QStringLiteral("Halted")}));
        QCOMPARE(recorder.events.count(QStringLiteral("progress")), 1);
        QVERIFY(finder.FoundItem.isEmpty());
        QVERIFY(!finder.CurrentlySearching);
        QCOMPARE(finder.CurrentState, qint64(0));
        QVERIFY(finder.xClientBestBuy.isEmpty());
        // A new lookup is accepted at once.
        server.handler = [](const Request&) {
            Response r;
            r.body = bestBuyAnswer({"Again"});
            return r;
        };
        QVERIFY(finder.LookupItem({QStringLiteral("again")}, {QString()}));
        QVERIFY(waitFor([&] { return !finder.CurrentlySearching; }));
        QCOMPARE(finder.FoundItem.size(), 1);
    }

    // An untitled hit never reaches FoundItem, not even for a moment; a title with blanks around
    // a word is kept as stored.
    void untitledHitsAreDroppedAsCollected()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderUPCDatabase")});
        server.handler = [](const Request&) {
            const auto item = [](const QByteArray& description) {
                return "<value><struct><member><name>description</name><value><string>" + description
                       + "</string></value></member></struct></value>";
            };
            Response r;
            r.body = "<?xml version='1.0'?><methodResponse><params><param><value><struct>"
                     "<member><name>status</name><value><string>success</string></value></member>"
                     "<member><name>results</name><value><array><data>"
                     + item("   ") + item("  Blue Mug  ") + item("")
                     + "</data></array></value></member></struct></value></param></params></methodResponse>";
            return r;
        };
        TK3WebFinderQOZ finder;
        finder.AdapterCreatedQOZ = prepareTestAdapter;
        Recorder recorder;
        recorder.attach(finder);
        QVERIFY(finder.LookupItem({QStringLiteral("mug")}, {QString()}));
        QVERIFY(waitFor([&] { return recorder.completed(); }));
        QCOMPARE(recorder.titlesAtProgress.size(), 2);
        QCOMPARE(recorder.titlesAtProgress.first(), QStringList({QStringLiteral("  Blue Mug  ")}));
        QCOMPARE(finder.FoundItem.size(), 1);
        QCOMPARE(finder.FoundItem.first()->Title, QStringLiteral("  Blue Mug  "));
    }

    // Two texts with two Amazon regions: the adapters stand in text order, each with its region.
    void adaptersPerTextAndRegion()
    {
        LookupSettings::enableOnly({QStringLiteral("WebFinderAmazonGermany"), QStringLiteral("WebFinderAmazonJapan")});
        TK3WebFinderQOZ finder;
        // Nothing is sent: the first search is refused for want of a secret, which shows a box.
        QVERIFY(finder.LookupItem({QStringLiteral("one"), QStringLiteral("two")}, {QString(), QStringLiteral("ISBN")}));
        QCOMPARE(finder.xClientAmazon.size(), 4);
        QStringList seen;
        for (const WebFinderAmazon* a : finder.xClientAmazon)
            seen << a->NextSearchString + QLatin1Char('/') + a->NextSearchSite + QLatin1Char('/') + a->NextSearchScope;
        QCOMPARE(seen, QStringList({"one/DE/", "one/JP/", "two/DE/ISBN", "two/JP/ISBN"}));
        for (const WebFinderAmazon* a : finder.xClientAmazon) {
            QCOMPARE(a->NextSearchPageNum, qint64(1));
            QCOMPARE(a->NextSearchCategory, qint64(0));
            QVERIFY(a->EnableBrowseNodes);
        }
        finder.StopNow();
        QVERIFY(finder.xClientAmazon.isEmpty());
    }
};

QTEST_MAIN(TestTK3WebFinderQOZ)
#include "tst_TK3WebFinderQOZ.moc"

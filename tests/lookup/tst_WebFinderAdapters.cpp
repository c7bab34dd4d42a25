#include "LookupTestFixture.h"
#include "WebFinderBestBuy.h"
#include "WebFinderGoodReads.h"
#include "WebFinderGoogleBooks.h"
#include "WebFinderOMDB.h"
#include "WebFinderOpenLibrary.h"
#include "WebFinderQuorvel.h"
#include "WebFinderWalmart.h"

#include <QNetworkReply>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

using namespace ServiceTest;

namespace {

// One adapter as the lookup coordinator sees it, whatever its service.
struct Probe {
    std::unique_ptr<HTTPSocketQOZ> adapter;
    std::function<void(const QString& text, const QString& scope)> begin;
    std::function<bool()> completed;
    std::function<bool()> hadErrors;
    std::function<QString()> errorMessage;
    std::function<qsizetype()> records;
    std::shared_ptr<int> endings = std::make_shared<int>(0); // SearchComplete, the error event, Error

    bool finished() const { return completed() && !adapter->LikelyBusy; }
};

// silent: the server will not answer, and the adapter's silence limit is short (see kSilenceSeconds).
template <class Adapter, class ErrorSignal>
Probe makeProbe(bool Adapter::*flag, QString Adapter::*message, ErrorSignal errorSignal, bool silent)
{
    Probe probe;
    auto* adapter = new Adapter;
    probe.adapter.reset(adapter);
    if (silent)
        adapter->SetRequestTimeOut(kSilenceSeconds);
    const std::shared_ptr<int> endings = probe.endings;
    QObject::connect(adapter, &Adapter::SearchComplete, adapter, [endings] { ++*endings; });
    QObject::connect(adapter, errorSignal, adapter, [endings](const QString&, const QString&) { ++*endings; });
    QObject::connect(adapter, &HTTPSocketQOZ::Error, adapter, [endings](const RuntimeException&) { ++*endings; });
    probe.begin = [adapter](const QString& text, const QString& scope) {
        adapter->NextSearchString = text;
        adapter->NextSearchScope = scope;
        if constexpr (std::is_same_v<Adapter, WebFinderBestBuy>)
            adapter->NextSearchPage = 1;
        adapter->BeginNextSearch();
    };
    probe.completed = [adapter] { return adapter->CompletedSearch; };
    probe.hadErrors = [adapter, flag] { return adapter->*flag; };
    probe.errorMessage = [adapter, message] { return adapter->*message; };
    probe.records = [adapter] { return adapter->SearchResults.size(); };
    return probe;
}

Probe makeProbe(const QString& service, bool silent = false)
{
    if (service == QLatin1String("OMDB"))
        return makeProbe(&WebFinderOMDB::OMDBHadErrors, &WebFinderOMDB::OMDBErrorMessage, &OMDBSearcher::OMDBError, silent);
    if (service == QLatin1String("Walmart"))
        return makeProbe(&WebFinderWalmart::WalmartHadErrors, &WebFinderWalmart::WalmartErrorMessage,
                         &WalmartSearcher::WalmartError, silent);
    if (service == QLatin1String("GoodReads"))
        return makeProbe(&WebFinderGoodReads::GoodReadsHadErrors, &WebFinderGoodReads::GoodReadsErrorMessage,
                         &GoodReadsSearcher::GoodReadsError, silent);
    if (service == QLatin1String("GoogleBooks"))
        return makeProbe(&WebFinderGoogleBooks::GoogleBooksHadErrors, &WebFinderGoogleBooks::GoogleBooksErrorMessage,
                         &GoogleBooksSearcher::GoogleBooksError, silent);
    if (service == QLatin1String("OpenLibrary"))
        return makeProbe(&WebFinderOpenLibrary::OpenLibraryHadErrors, &WebFinderOpenLibrary::OpenLibraryErrorMessage,
                         &OpenLibrarySearcher::OpenLibraryError, silent);
    return makeProbe(&WebFinderBestBuy::BestBuyHadErrors, &WebFinderBestBuy::BestBuyErrorMessage,
                     &BestBuyRemix::BestBuyError, silent);
}

// A well-formed answer without hits, per service.
Response emptyAnswer(const QByteArray& path)
{
    Response response;
    if (path.startsWith("/search/index.xml"))
        response.body = "<GoodreadsResponse><search><results/></search></GoodreadsResponse>";
    else if (path.startsWith("/v1/products"))
        response.body = "<products currentPage=\"1\" totalPages=\"0\" from=\"0\" to=\"0\" total=\"0\"/>";
    else if (path.startsWith("/v1/search"))
        response.body = R"({"query":"x","totalResults":0,"start":1,"numItems":0,"items":[]})";
    else if (path.startsWith("/books/v1/volumes"))
        response.body = R"({"kind":"books#volumes","totalItems":0})";
    else if (path.startsWith("/search.json"))
        response.body = R"({"numFound":0,"docs":[]})";
    else
        response.body = R"({"Response":"False","Error":"Movie not found!"})";
    return response;
}

using Pairs = QList<QPair<QString, QString>>;

const QStringList kServices = {QStringLiteral("OMDB"), QStringLiteral("Walmart"), QStringLiteral("GoodReads"),
                               QStringLiteral("GoogleBooks"), QStringLiteral("OpenLibrary"), QStringLiteral("BestBuy")};
const QStringList kKeys = {QStringLiteral("7e2c9a35"), QStringLiteral("qd7mhr4pt9cavk2ey6nbsj3f"),
                           QStringLiteral("Rm4QxV8bLtNz2KpWc6Ja"), QStringLiteral("m5kw7rbh2dzc8nfq4xlv6gsy")};

} // namespace

class TestWebFinderAdapters : public QObject
{
    Q_OBJECT

private:
    Server server;
    Server plain{false};
    std::unique_ptr<LookupSettings> settings;

    // Runs the event loop until nothing of the adapter's search is left to raise an event: the
    // adapter holds no request and runs no timer of its own (its time-outs), neither server holds
    // a connection, and what was posted before that has run. False where something was still
    // alive after the bound.
    bool nothingLeft(const Probe& probe)
    {
        QObject* adapter = probe.adapter.get();
        const auto idle = [&] {
            for (const QTimer* timer : adapter->findChildren<QTimer*>())
                if (timer->isActive())
                    return false;
            return adapter->findChildren<QNetworkReply*>().isEmpty() && server.findChildren<QTcpSocket*>().isEmpty()
                && plain.findChildren<QTcpSocket*>().isEmpty();
        };
        if (!waitFor(idle, 10000))
            return false;
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return idle();
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(plain.start());
        plain.handler = [](const Request& r) { return emptyAnswer(r.path()); };
    }

    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        server.requests.clear();
        plain.requests.clear();
        server.handler = [](const Request& r) { return emptyAnswer(r.path()); };
        // A connection that a failed row before left open is none of this row's.
        for (Server* each : {&server, &plain})
            for (QTcpSocket* socket : each->findChildren<QTcpSocket*>())
                socket->abort();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void cleanup() { settings.reset(); }

    void requests_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<Pairs>("pairs");

        const QString omdb = kKeys.at(0);
        QTest::newRow("OMDb keyword with a blank") << "OMDB" << "Keyword" << "Blade Runner"
            << QByteArray("/?s=Blade%20Runner&apiKey=7e2c9a35&r=json")
            << Pairs{{"s", "Blade Runner"}, {"apiKey", omdb}, {"r", "json"}};
        QTest::newRow("OMDb ISBN as plain text") << "OMDB" << "ISBN" << "0345391802" << QByteArray()
            << Pairs{{"s", "0345391802"}, {"apiKey", omdb}, {"r", "json"}};
        QTest::newRow("Walmart quotes and &") << "Walmart" << "UPC" << "salt & pepper" << QByteArray()
            << Pairs{{"query", "\"salt & pepper\""}, {"apiKey", kKeys.at(1)}, {"format", "json"}, {"numItems", "25"}};
        QTest::newRow("Walmart already quoted") << "Walmart" << "Keyword" << "\"lamp\"" << QByteArray()
            << Pairs{{"query", "\"lamp\""}, {"apiKey", kKeys.at(1)}, {"format", "json"}, {"numItems", "25"}};
        QTest::newRow("Goodreads ISBN") << "GoodReads" << "ISBN" << "0345391802"
            << QByteArray("/search/index.xml?q=isbn%3A0345391802&key=Rm4QxV8bLtNz2KpWc6Ja")
            << Pairs{{"q", "isbn:0345391802"}, {"key", kKeys.at(2)}};
        QTest::newRow("Goodreads EAN") << "GoodReads" << "EAN" << "9780345391803" << QByteArray()
            << Pairs{{"q", "9780345391803"}, {"key", kKeys.at(2)}};
        QTest::newRow("Google Books ISBN") << "GoogleBooks" << "isbn" << "0345391802" << QByteArray()
            << Pairs{{"q", "isbn:0345391802"}, {"maxResults", "40"}};
        QTest::newRow("Google Books text with &") << "GoogleBooks" << "Keyword" << "war & peace"
            << QByteArray("/books/v1/volumes?q=war%20%26%20peace&maxResults=40")
            << Pairs{{"q", "war & peace"}, {"maxResults", "40"}};
        QTest::newRow("Open Library ISBN") << "OpenLibrary" << "ISBN" << "0345391802"
            << QByteArray("/search.json?isbn=%220345391802%22") << Pairs{{"isbn", "\"0345391802\""}};
        QTest::newRow("Open Library red fox") << "OpenLibrary" << "Keyword" << "red fox" << QByteArray()
            << Pairs{{"q", "\"red fox\""}};
        QTest::newRow("Open Library unknown scope") << "OpenLibrary" << "Title" << "\"x\"" << QByteArray()
            << Pairs{{"q", "\"x\""}};
        QTest::newRow("Best Buy UPC") << "BestBuy" << "UPC" << "0123456789012"
            << QByteArray("/v1/products(upc=%270123456789012%2A%27)?apiKey=m5kw7rbh2dzc8nfq4xlv6gsy&page=1")
            << Pairs{{"apiKey", kKeys.at(3)}, {"page", "1"}};
        QTest::newRow("Best Buy ISBN and EAN use upc") << "BestBuy" << "EAN" << "978" << QByteArray()
            << Pairs{{"apiKey", kKeys.at(3)}, {"page", "1"}};
        QTest::newRow("Best Buy apostrophe dropped") << "BestBuy" << "Keyword" << "Children's (DVD)"
            << QByteArray("/v1/products(name=%27Childrens%20%28DVD%29%2A%27)?apiKey=m5kw7rbh2dzc8nfq4xlv6gsy&page=1")
            << Pairs{{"apiKey", kKeys.at(3)}, {"page", "1"}};
        QTest::newRow("Best Buy empty text") << "BestBuy" << "Keyword" << ""
            << QByteArray("/v1/products(name=%27%2A%27)?apiKey=m5kw7rbh2dzc8nfq4xlv6gsy&page=1")
            << Pairs{{"apiKey", kKeys.at(3)}, {"page", "1"}};
    }

    // Each adapter sends exactly one well-formed request and completes without an error on an
    // answer without hits.
    void requests()
    {
        QFETCH(QString, service);
        QFETCH(QString, scope);
        QFETCH(QString, text);
        QFETCH(QByteArray, target);
        QFETCH(Pairs, pairs);
        Probe probe = makeProbe(service);
        probe.begin(text, scope);
        QVERIFY(waitFor([&] { return probe.finished(); }, 10000));
        QVERIFY(nothingLeft(probe));
        QCOMPARE(server.requests.size(), 1);
        const Request& sent = server.requests.first();
        QCOMPARE(sent.method, QByteArray("GET"));
        if (!target.isEmpty())
            QCOMPARE(sent.target, target);
        QCOMPARE(sent.pairs(), pairs);
        QCOMPARE(*probe.endings, 1);
        QVERIFY(!probe.hadErrors());
        QCOMPARE(probe.records(), 0);
    }

    void keyFromReader()
    {
        WebFinderOMDB adapter;
        adapter.SetKeyReader([](const QString& setting) {
            return setting == QLatin1String("WebFinderOMDBKey") ? QStringLiteral("user key/+") : QString();
        });
        adapter.NextSearchString = QStringLiteral("x");
        adapter.BeginNextSearch();
        QVERIFY(waitFor([&] { return adapter.CompletedSearch; }, 10000));
        QCOMPARE(server.requests.size(), 1);
        QVERIFY(server.requests.first().target.contains("apiKey=user%20key%2F%2B"));
    }

    void quorvelCompletesAtOnce()
    {
        WebFinderQuorvel adapter;
        adapter.NextSearchString = QStringLiteral("x");
        adapter.BeginNextSearch();
        QVERIFY(adapter.CompletedSearch);
        settle(100);
        QCOMPARE(server.requests.size(), 0);
    }

    void hostileAnswers_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("kind");
        const QStringList kinds = {QStringLiteral("html page"), QStringLiteral("server error"), QStringLiteral("key refused"),
                                   QStringLiteral("empty body"), QStringLiteral("truncated"), QStringLiteral("refused port"),
                                   QStringLiteral("silent server"), QStringLiteral("redirect loop"),
                                   QStringLiteral("redirect to http")};
        for (const QString& service : kServices)
            for (const QString& kind : kinds)
                QTest::newRow(qPrintable(service + QLatin1Char(' ') + kind)) << service << kind;
    }

    // Whatever comes back, the search ends exactly once, with the error flag, and the error
    // message never carries a key.
    void hostileAnswers()
    {
        QFETCH(QString, service);
        QFETCH(QString, kind);
        const QString plainBase = plain.base();
        server.handler = [kind, plainBase](const Request& r) {
            Response response;
            if (kind == QLatin1String("html page")) {
                response.body = "<html><body>Service unavailable<br></body></html>";
            } else if (kind == QLatin1String("server error")) {
                response.status = 503;
                response.body = "<html><body>Down<br></body></html>";
            } else if (kind == QLatin1String("key refused")) {
                response.status = 401;
                response.body = R"({"Response":"False","Error":"Invalid API key!"})";
            } else if (kind == QLatin1String("truncated")) {
                response.body = "{\"Response\":\"Tr";
                response.truncate = true;
            } else if (kind == QLatin1String("silent server")) {
                response.hang = true;
            } else if (kind == QLatin1String("redirect loop")) {
                response.status = 302;
                response.headers << qMakePair(QByteArray("Location"), r.target);
            } else if (kind == QLatin1String("redirect to http")) {
                response.status = 302;
                response.headers << qMakePair(QByteArray("Location"), plainBase.toUtf8() + r.target);
            }
            return response;
        };
        if (kind == QLatin1String("refused port"))
            settings->pointServicesAt(QStringLiteral("https://127.0.0.1:%1").arg(refusedPort()));
        Probe probe = makeProbe(service, kind == QLatin1String("silent server"));
        probe.begin(QStringLiteral("0345391802"), QStringLiteral("ISBN"));
        QVERIFY(waitFor([&] { return probe.finished(); }, 10000));
        // No further ending follows, from the connection or a time-out.
        QVERIFY(nothingLeft(probe));
        QCOMPARE(*probe.endings, 1);
        QVERIFY(probe.hadErrors());
        QVERIFY(!probe.errorMessage().isEmpty());
        for (const QString& key : kKeys)
            QVERIFY2(!probe.errorMessage().contains(key), qPrintable(probe.errorMessage()));
        QCOMPARE(plain.requests.size(), 0);
    }

    // A refused key or an outage is an error even when the body reads like "nothing found".
    void errorStatusIsNotNothingFound_data()
    {
        QTest::addColumn<QString>("service");
        for (const QString& service : kServices)
            QTest::newRow(qPrintable(service)) << service;
    }

    void errorStatusIsNotNothingFound()
    {
        QFETCH(QString, service);
        server.handler = [](const Request& r) {
            Response response = emptyAnswer(r.path());
            response.status = 403;
            return response;
        };
        Probe probe = makeProbe(service);
        probe.begin(QStringLiteral("dune"), QStringLiteral("Keyword"));
        QVERIFY(waitFor([&] { return probe.finished(); }, 10000));
        QVERIFY(nothingLeft(probe));
        QCOMPARE(*probe.endings, 1);
        QVERIFY(probe.hadErrors());
        QVERIFY2(probe.errorMessage().contains(QLatin1String("403")), qPrintable(probe.errorMessage()));
    }

    // A second search on a completed adapter clears the error first.
    void beginAgainClearsTheError()
    {
        Probe probe = makeProbe(QStringLiteral("GoogleBooks"));
        server.handler = [](const Request&) { Response r; r.status = 500; return r; };
        probe.begin(QStringLiteral("x"), QStringLiteral("Keyword"));
        QVERIFY(waitFor([&] { return probe.finished(); }, 10000));
        QVERIFY(probe.hadErrors());
        server.handler = [](const Request&) {
            Response r;
            r.body = R"({"totalItems":1,"items":[{"volumeInfo":{"title":"Dune"}}]})";
            return r;
        };
        probe.begin(QStringLiteral("x"), QStringLiteral("Keyword"));
        QVERIFY(!probe.hadErrors());
        QVERIFY(waitFor([&] { return probe.finished(); }, 10000));
        QVERIFY(!probe.hadErrors());
        QCOMPARE(probe.records(), 1);
    }

    // A client dropped while its request is in flight passes no further event on.
    void droppedInFlight()
    {
        server.handler = [](const Request&) { Response r; r.hang = true; return r; };
        // Short, so that a time-out the dropped client still ran would come within the settle.
        Probe probe = makeProbe(QStringLiteral("OMDB"), true);
        probe.begin(QStringLiteral("x"), QStringLiteral("Keyword"));
        QVERIFY(waitFor([&] { return server.requests.size() == 1; }, 10000));
        const std::shared_ptr<int> endings = probe.endings;
        probe.adapter.reset();
        settle(1500);
        QCOMPARE(*endings, 0);
    }
};

QTEST_MAIN(TestWebFinderAdapters)
#include "tst_WebFinderAdapters.moc"

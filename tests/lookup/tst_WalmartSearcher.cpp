#include "LookupTestFixture.h"
#include "WebFinderWalmart.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace ServiceTest;

namespace {

// A page of the answer: count items from the position, named "Item <n>".
QByteArray page(qint64 total, qint64 start, qint64 count)
{
    QJsonArray items;
    for (qint64 i = 0; i < count; ++i)
        items.append(QJsonObject{{"name", QStringLiteral("Item %1").arg(start + i)}, {"upc", "0001"}});
    return QJsonDocument(QJsonObject{{"totalResults", total}, {"start", start}, {"numItems", count}, {"items", items}})
        .toJson(QJsonDocument::Compact);
}

int search(WebFinderWalmart& adapter, const QString& text = QStringLiteral("lamp"))
{
    return runSearch(adapter, &WalmartSearcher::WalmartError, text, QStringLiteral("Keyword"));
}

} // namespace

class TestWalmartSearcher : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    std::function<Response(const Request&)> pages;

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request& r) { return pages(r); };
    }
    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        server.requests.clear();
    }
    void cleanup() { settings.reset(); }

    void paging_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<QList<qint64>>("starts"); // the positions asked for after the first page
        QTest::addColumn<int>("records");
        QTest::newRow("200 results: three pages") << qint64(200) << 25 << QList<qint64>{26, 51} << 75;
        QTest::newRow("30 results: two pages") << qint64(30) << 25 << QList<qint64>{26} << 30;
        QTest::newRow("26 results: one page") << qint64(26) << 25 << QList<qint64>{} << 25;
        QTest::newRow("no results") << qint64(0) << 25 << QList<qint64>{} << 0;
        QTest::newRow("numItems 0 does not ask again") << qint64(200) << 0 << QList<qint64>{} << 0;
        QTest::newRow("small pages stop at three") << qint64(200) << 5 << QList<qint64>{6, 11} << 15;
        // A page asks for 25 items: an answer of more adds 25 of them.
        QTest::newRow("an answer of more than asked") << qint64(200) << 100 << QList<qint64>{} << 25;
    }

    void paging()
    {
        QFETCH(qint64, total);
        QFETCH(int, perPage);
        QFETCH(QList<qint64>, starts);
        QFETCH(int, records);
        pages = [total, perPage](const Request& r) {
            qint64 start = 1;
            for (const auto& pair : r.pairs())
                if (pair.first == QLatin1String("start"))
                    start = pair.second.toLongLong();
            Response response;
            response.body = page(total, start, std::min<qint64>(perPage, std::max<qint64>(0, total - start + 1)));
            return response;
        };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter, QStringLiteral("desk lamp")), 1);
        QVERIFY(!adapter.WalmartHadErrors);
        QCOMPARE(adapter.SearchResults.size(), records);
        QCOMPARE(adapter.SearchResultsImageURLs.size(), records);
        QCOMPARE(server.requests.size(), 1 + starts.size());
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const QList<QPair<QString, QString>> pairs = server.requests.at(i + 1).pairs();
            const QList<QPair<QString, QString>> expected = {
                {"query", "desk lamp"}, {"start", QString::number(starts.at(i))}, {"apiKey", "qd7mhr4pt9cavk2ey6nbsj3f"},
                {"format", "json"}, {"numItems", "25"}};
            QCOMPARE(pairs, expected);
        }
        if (records > 0)
            QCOMPARE(adapter.SearchResults.first()->Title, QStringLiteral("Item 1"));
    }

    // A service that answers every page with the first position is not asked again.
    void positionMustGrow()
    {
        pages = [](const Request&) { Response r; r.body = page(200, 1, 25); return r; };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(adapter.SearchResults.size(), 50);
    }

    void kindsAndFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("kind");
        QTest::newRow("(DVD) beats the path") << "Alien (DVD)" << "Movies & TV Shows/Sci-Fi" << qint64(3);
        QTest::newRow("path when the name has no mark") << "Alien" << "movies & tv shows/Sci-Fi" << qint64(0);
        QTest::newRow("other department") << "Lamp" << "Home/Lighting" << qint64(7);
        QTest::newRow("EBOOK in capitals") << "Dune EBOOK" << "" << qint64(1);
        QTest::newRow("eBook at the start") << "eBook reader" << "Electronics" << qint64(7);
        QTest::newRow("Vudu") << "Alien (Vudu Digital Video on Demand)" << "" << qint64(0);
        QTest::newRow("path without slash") << "Abbey Road" << "Music" << qint64(3);
    }

    void kindsAndFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(qint64, kind);
        QJsonObject item{{"name", name}, {"thumbnailImage", "t.jpg"}, {"longDescription", ""},
                         {"shortDescription", "<b>Big</b><br>Deal"}};
        if (!path.isEmpty())
            item.insert("categoryPath", path);
        const QByteArray body = QJsonDocument(QJsonObject{{"totalResults", 1}, {"start", 1}, {"numItems", 1},
                                                          {"items", QJsonArray{item}}})
                                    .toJson(QJsonDocument::Compact);
        pages = [body](const Request&) { Response r; r.body = body; return r; };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.SearchResults.size(), 1);
        const TK3Record& record = *adapter.SearchResults.first();
        QCOMPARE(record.RecordType, kind);
        QCOMPARE(record.Title, name);
        QCOMPARE(record.ArtworkURL, QStringLiteral("t.jpg"));
        QCOMPARE(record.Summary, QStringLiteral("Big\nDeal"));
    }

    void missingElementsComplete_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no totalResults") << QByteArray(R"({"start":1,"numItems":0,"items":[]})");
        QTest::newRow("no items") << QByteArray(R"({"totalResults":5,"start":1,"numItems":0})");
        QTest::newRow("service error text") << QByteArray(R"({"errors":[{"code":4003,"message":"Account Inactive"}]})");
    }

    void missingElementsComplete()
    {
        QFETCH(QByteArray, body);
        pages = [body](const Request&) { Response r; r.body = body; return r; };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.WalmartHadErrors);
        QCOMPARE(adapter.SearchResults.size(), 0);
    }

    // A refused later page ends the search with the pages read before it; a refused first page
    // is the search's failure.
    void refusedPage_data()
    {
        QTest::addColumn<int>("refusedPage"); // 1, 2 or 3
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("records");
        QTest::newRow("429 on page 2") << 2 << 429 << false << 25;
        QTest::newRow("503 on page 3") << 3 << 503 << false << 50;
        QTest::newRow("403 on page 1") << 1 << 403 << true << 0;
    }

    void refusedPage()
    {
        QFETCH(int, refusedPage);
        QFETCH(int, status);
        QFETCH(bool, error);
        QFETCH(int, records);
        pages = [refusedPage, status](const Request& r) {
            qint64 start = 1;
            for (const auto& pair : r.pairs())
                if (pair.first == QLatin1String("start"))
                    start = pair.second.toLongLong();
            Response response;
            if ((start - 1) / 25 + 1 == refusedPage) {
                response.status = status;
                response.body = R"({"errors":[{"code":429,"message":"Too Many Requests"}]})";
            } else {
                response.body = page(200, start, 25);
            }
            return response;
        };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.WalmartHadErrors, error);
        QCOMPARE(adapter.SearchResults.size(), records);
        QCOMPARE(server.requests.size(), refusedPage);
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("summary");
        QTest::newRow("escaped list")
            << "&lt;ul&gt;&lt;li&gt;Bluetooth 5.0&lt;/li&gt;&lt;li&gt;Tom &amp;amp; Jerry&lt;/li&gt;&lt;/ul&gt;"
            << "Bluetooth 5.0\nTom & Jerry";
        QTest::newRow("escaped paragraph with break")
            << "&lt;p&gt;Fits &lt;b&gt;all&lt;/b&gt; phones&lt;br /&gt;Black&lt;/p&gt;" << "Fits all phones\nBlack";
        QTest::newRow("escaped, 5 &amp;lt; 6 stays text")
            << "&lt;p&gt;5 &amp;lt; 6 inches&lt;/p&gt;" << "5 < 6 inches";
        // Must not change: plain HTML with a literal "<" escaped once.
        QTest::newRow("plain HTML") << "<b>Fits</b> phones 5 &lt; 6 inches<br>Black" << "Fits phones 5 < 6 inches\nBlack";
        QTest::newRow("no markup") << "Just text & more" << "Just text & more";
    }

    void descriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, summary);
        const QJsonObject item{{"name", "Case"}, {"longDescription", description}};
        const QByteArray body = QJsonDocument(QJsonObject{{"totalResults", 1}, {"start", 1}, {"numItems", 1},
                                                          {"items", QJsonArray{item}}})
                                    .toJson(QJsonDocument::Compact);
        pages = [body](const Request&) { Response r; r.body = body; return r; };
        WebFinderWalmart adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.SearchResults.size(), 1);
        QCOMPARE(adapter.SearchResults.first()->Summary, summary);
    }

    // The client's own time-out ends the search without an error, with the pages read before.
    void ownTimeOutKeepsEarlierPages()
    {
        pages = [](const Request& r) {
            Response response;
            if (r.target.contains("start="))
                response.hang = true;
            else
                response.body = page(200, 1, 25);
            return response;
        };
        WebFinderWalmart adapter;
        adapter.SetAutoTimeOut(300);
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.WalmartHadErrors);
        QCOMPARE(adapter.SearchResults.size(), 25);
        settle(500);
    }

    // A first page that does not come within the client's own time-out is the search's failure,
    // reported once and with the time-out's words, however long the connection would still wait.
    void ownTimeOutOnTheFirstPageFails()
    {
        pages = [](const Request&) {
            Response response;
            response.hang = true;
            return response;
        };
        WebFinderWalmart adapter;
        adapter.SetAutoTimeOut(1000);
        QCOMPARE(search(adapter), 1);
        QVERIFY(adapter.WalmartHadErrors);
        QCOMPARE(adapter.WalmartErrorMessage, QStringLiteral("The request timed out: it took longer than 1 second(s)."));
        QVERIFY(adapter.SearchResults.isEmpty());
        QCOMPARE(server.requests.size(), 1);
    }

    // A connection failure ends the search once: the time-out does not end it again later.
    void connectionErrorCompletesOnce()
    {
        settings->pointServicesAt(QStringLiteral("https://127.0.0.1:%1").arg(refusedPort()));
        WebFinderWalmart adapter;
        adapter.SetAutoTimeOut(200);
        auto endings = std::make_shared<int>(0);
        connect(&adapter, &WalmartSearcher::SearchComplete, &adapter, [endings] { ++*endings; });
        connect(&adapter, &HTTPSocketQOZ::Error, &adapter, [endings](const RuntimeException&) { ++*endings; });
        adapter.NextSearchString = QStringLiteral("lamp");
        adapter.BeginNextSearch();
        QVERIFY(waitFor([&] { return adapter.CompletedSearch; }));
        settle(600);
        QCOMPARE(*endings, 1);
        QVERIFY(adapter.WalmartHadErrors);
    }
};

QTEST_MAIN(TestWalmartSearcher)
#include "tst_WalmartSearcher.moc"

#include "LookupTestFixture.h"
#include "WebFinderGoodReads.h"

#include <QtTest>

using namespace ServiceTest;

namespace {

QByteArray hit(const QByteArray& id, const QByteArray& title, const QByteArray& pictures = QByteArray())
{
    return "<work><best_book><id>" + id + "</id><title>" + title + "</title><author><name>Ann Author</name></author>"
           + pictures + "</best_book></work>";
}

QByteArray listing(const QByteArray& hits)
{
    return "<GoodreadsResponse><search><results>" + hits + "</results></search></GoodreadsResponse>";
}

QByteArray details(const QByteArray& isbn)
{
    return "<GoodreadsResponse><book><isbn> " + isbn + " </isbn><isbn13>978" + isbn
           + "</isbn13><publisher>Pub</publisher><language_code>eng</language_code><country_code>GB</country_code>"
             "</book></GoodreadsResponse>";
}

} // namespace

class TestGoodReadsSearcher : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    QByteArray searchAnswer;
    QMap<QByteArray, Response> detailAnswers; // by path

    int search(WebFinderGoodReads& adapter)
    {
        return runSearch(adapter, &GoodReadsSearcher::GoodReadsError, QStringLiteral("dune"), QStringLiteral("Keyword"));
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request& r) {
            if (r.path().startsWith("/search/")) {
                Response response;
                response.body = searchAnswer;
                return response;
            }
            if (detailAnswers.contains(r.path()))
                return detailAnswers.value(r.path());
            Response missing;
            missing.status = 404;
            missing.body = "<html>not found</html>";
            return missing;
        };
    }
    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        server.requests.clear();
        detailAnswers.clear();
    }
    void cleanup() { settings.reset(); }

    void searchThenOneDetailPerHit()
    {
        searchAnswer = listing(hit("11", "  First  ", "<image_url></image_url><small_image_url>s1.jpg</small_image_url>")
                               + "<work><other/></work>" + hit("22", "Second", "<image_url>i2.jpg</image_url>")
                               + hit("33", "", QByteArray()));
        Response one;
        one.body = details("0000000011");
        detailAnswers.insert("/book/show/11.xml", one);
        Response two;
        two.body = details("0000000022");
        detailAnswers.insert("/book/show/22.xml", two);
        // 33 is not known to the service: its record keeps what the listing gave it.
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.GoodReadsHadErrors);
        QCOMPARE(server.requests.size(), 4);
        QCOMPARE(server.requests.at(1).target, QByteArray("/book/show/11.xml?key=Rm4QxV8bLtNz2KpWc6Ja"));
        QCOMPARE(server.requests.at(2).path(), QByteArray("/book/show/22.xml"));
        QCOMPARE(server.requests.at(3).path(), QByteArray("/book/show/33.xml"));
        QCOMPARE(adapter.SearchResults.size(), 3);
        QCOMPARE(adapter.goodreadsIDs, (QStringList{"11", "22", "33"}));
        QCOMPARE(adapter.SearchResultsImageURLs, (QStringList{"s1.jpg", "i2.jpg", ""}));
        const TK3Record& first = *adapter.SearchResults.at(0);
        QCOMPARE(first.Title, QStringLiteral("First"));
        QCOMPARE(first.Book().z_BookAuthor, QStringLiteral("Ann Author"));
        QCOMPARE(first.ArtworkURL, QStringLiteral("s1.jpg"));
        QCOMPARE(first.ISBN, QStringLiteral("0000000011"));
        QCOMPARE(first.ISBN13, QStringLiteral("9780000000011"));
        QCOMPARE(first.Book().z_BookPublisher, QStringLiteral("Pub"));
        QCOMPARE(first.Languages, QStringLiteral("eng"));
        QCOMPARE(first.Country, QStringLiteral("GB"));
        QCOMPARE(adapter.SearchResults.at(1)->ISBN, QStringLiteral("0000000022"));
        QCOMPARE(adapter.SearchResults.at(2)->Title, QString());
        QCOMPARE(adapter.SearchResults.at(2)->ISBN, QString());
    }

    // Ids come from the answer: only digits are ever put into a path, and a hit without a usable
    // id is kept without a detail request.
    void onlyDigitIdsAreAskedFor()
    {
        searchAnswer = listing(hit("", "Empty") + hit("12%2F..%2Fadmin", "Encoded") + hit("../../admin?x=", "Path")
                               + hit("abc", "Letters") + hit("44", "Good"));
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.SearchResults.size(), 5);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(1).path(), QByteArray("/book/show/44.xml"));
    }

    void detailRequestsAreBounded()
    {
        QByteArray hits;
        for (int i = 1; i <= 30; ++i)
            hits += hit(QByteArray::number(i), "Book " + QByteArray::number(i));
        searchAnswer = listing(hits);
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.SearchResults.size(), 30);
        QCOMPARE(server.requests.size(), 1 + int(GoodReadsSearcher::MaxDetailRequests));
    }

    // The request asks for no count: one answer adds at most a hundred hits, and the details are
    // asked for among those only.
    void oneAnswerAddsAtMostAHundred_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kept");
        QTest::newRow("100 hits") << 100 << 100;
        QTest::newRow("101 hits") << 101 << 100;
        QTest::newRow("100,000 hits") << 100'000 << 100;
    }

    void oneAnswerAddsAtMostAHundred()
    {
        QFETCH(int, count);
        QFETCH(int, kept);
        QByteArray hits;
        for (int i = 1; i <= count; ++i)
            hits += hit(QByteArray::number(i), "Book " + QByteArray::number(i));
        searchAnswer = listing(hits);
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.GoodReadsHadErrors);
        QCOMPARE(adapter.SearchResults.size(), kept);
        QCOMPARE(adapter.goodreadsIDs.size(), kept);
        QCOMPARE(adapter.SearchResultsImageURLs.size(), kept);
        QCOMPARE(adapter.goodreadsIDs.last(), QString::number(kept));
        QCOMPARE(adapter.SearchResults.last()->Title, QStringLiteral("Book %1").arg(kept));
        QCOMPARE(server.requests.size(), 1 + int(GoodReadsSearcher::MaxDetailRequests));
    }

    void answersWithoutDetails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("error");
        QTest::newRow("empty results") << listing(QByteArray()) << false;
        QTest::newRow("no hit has best_book") << listing("<work><id>1</id></work>") << false;
        QTest::newRow("no results") << QByteArray("<GoodreadsResponse><search/></GoodreadsResponse>") << true;
        QTest::newRow("no search") << QByteArray("<error>Invalid API key</error>") << true;
        QTest::newRow("not XML") << QByteArray("Invalid API key") << true;
    }

    void answersWithoutDetails()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, error);
        searchAnswer = body;
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QCOMPARE(adapter.GoodReadsHadErrors, error);
        QCOMPARE(adapter.SearchResults.size(), 0);
        QCOMPARE(server.requests.size(), 1);
    }

    // A refused detail request leaves that book as listed and the chain goes on with the next.
    void detailRefusedKeepsTheChainGoing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("503") << 503;
        QTest::newRow("429") << 429;
        QTest::newRow("500") << 500;
    }

    void detailRefusedKeepsTheChainGoing()
    {
        QFETCH(int, status);
        searchAnswer = listing(hit("11", "A") + hit("22", "B"));
        Response down;
        down.status = status;
        down.body = "<html>Service Unavailable</html>";
        detailAnswers.insert("/book/show/11.xml", down);
        Response two;
        two.body = details("0000000022");
        detailAnswers.insert("/book/show/22.xml", two);
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.GoodReadsHadErrors);
        QCOMPARE(server.requests.size(), 3);
        QCOMPARE(adapter.SearchResults.size(), 2);
        QCOMPARE(adapter.SearchResults.at(0)->Title, QStringLiteral("A"));
        QCOMPARE(adapter.SearchResults.at(0)->ISBN, QString());
        QCOMPARE(adapter.SearchResults.at(1)->ISBN, QStringLiteral("0000000022"));
    }

    // A refused search request is the search's failure.
    void searchRefusedIsAnError()
    {
        searchAnswer = listing(hit("11", "A"));
        WebFinderGoodReads adapter;
        auto previous = server.handler;
        server.handler = [](const Request&) { Response r; r.status = 401; r.body = "Invalid API key"; return r; };
        const int endings = search(adapter);
        server.handler = previous;
        QCOMPARE(endings, 1);
        QVERIFY(adapter.GoodReadsHadErrors);
        QCOMPARE(adapter.SearchResults.size(), 0);
        QCOMPARE(server.requests.size(), 1);
    }

    void detailNotXMLKeepsTheChainGoing()
    {
        searchAnswer = listing(hit("11", "A") + hit("22", "B"));
        Response garbage;
        garbage.body = "<html><body>oops<br></body></html>";
        detailAnswers.insert("/book/show/11.xml", garbage);
        Response two;
        two.body = details("0000000022");
        detailAnswers.insert("/book/show/22.xml", two);
        WebFinderGoodReads adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.GoodReadsHadErrors);
        QCOMPARE(adapter.SearchResults.at(0)->ISBN, QString());
        QCOMPARE(adapter.SearchResults.at(1)->ISBN, QStringLiteral("0000000022"));
    }
};

QTEST_MAIN(TestGoodReadsSearcher)
#include "tst_GoodReadsSearcher.moc"

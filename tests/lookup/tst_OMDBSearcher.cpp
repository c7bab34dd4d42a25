#include "LookupTestFixture.h"
#include "WebFinderOMDB.h"

#include <QtTest>

using namespace ServiceTest;

namespace {

// Searches with the adapter against the current answer; the number of endings it saw.
int search(WebFinderOMDB& adapter, const QString& text = QStringLiteral("Blade Runner"))
{
    auto endings = std::make_shared<int>(0);
    QObject::connect(&adapter, &OMDBSearcher::SearchComplete, &adapter, [endings] { ++*endings; });
    QObject::connect(&adapter, &OMDBSearcher::OMDBError, &adapter, [endings](const QString&, const QString&) { ++*endings; });
    adapter.NextSearchString = text;
    adapter.NextSearchScope = QStringLiteral("Keyword");
    adapter.BeginNextSearch();
    waitFor([&] { return adapter.CompletedSearch && !adapter.LikelyBusy; });
    settle(100);
    return *endings;
}

} // namespace

class TestOMDBSearcher : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    QByteArray answer;

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request&) { Response r; r.body = answer; return r; };
    }
    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        server.requests.clear();
    }
    void cleanup() { settings.reset(); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qint64>>("kinds");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("Response False") << QByteArray(R"({"Response":"False","Error":"Movie not found!"})")
                                        << QList<qint64>{} << QStringList{};
        QTest::newRow("response false any case") << QByteArray(R"({"Response":"false","totalResults":"1","Search":[{"Title":"x"}]})")
                                                 << QList<qint64>{} << QStringList{};
        QTest::newRow("no totalResults") << QByteArray(R"({"Response":"True","Search":[{"Title":"x"}]})")
                                         << QList<qint64>{} << QStringList{};
        QTest::newRow("no Search") << QByteArray(R"({"Response":"True","totalResults":"0"})") << QList<qint64>{}
                                   << QStringList{};
        QTest::newRow("empty Search") << QByteArray(R"({"Response":"True","totalResults":"0","Search":[]})")
                                      << QList<qint64>{} << QStringList{};
        QTest::newRow("movie, series, no type")
            << QByteArray(R"({"Response":"True","totalResults":"3","Search":[ {"Title":"Blade Runner","Type":"Movie","Poster":"https:\/\/img.example/br.jpg"}, {"Title":"Blade Runner: Black Lotus","Type":"series"}, {"Title":"Untyped","Poster":"https:\/\/img.example/u.jpg"}]})")
            << QList<qint64>{0, 7, 7} << QStringList{"https://img.example/br.jpg", "", "https://img.example/u.jpg"};
        // The request asks for no count: one answer adds at most a hundred matches.
        const auto matches = [](int count) {
            QByteArray body = "{\"Response\":\"True\",\"totalResults\":\"" + QByteArray::number(count) + "\",\"Search\":[";
            for (int i = 0; i < count; ++i)
                body += (i ? "," : "") + QByteArray("{\"Title\":\"M") + QByteArray::number(i) + "\"}";
            return body + "]}";
        };
        QTest::newRow("100 matches") << matches(100) << QList<qint64>(100, 7) << QStringList(100, QString());
        QTest::newRow("101 matches") << matches(101) << QList<qint64>(100, 7) << QStringList(100, QString());
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<qint64>, kinds);
        QFETCH(QStringList, pictures);
        answer = body;
        WebFinderOMDB adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.OMDBHadErrors);
        QList<qint64> found;
        for (const auto& record : adapter.SearchResults)
            found << record->RecordType;
        QCOMPARE(found, kinds);
        QCOMPARE(adapter.SearchResultsImageURLs, pictures);
        for (qsizetype i = 0; i < adapter.SearchResults.size(); ++i)
            QCOMPARE(adapter.SearchResults.at(i)->ArtworkURL, pictures.at(i));
    }

    void fieldsOfAMatch()
    {
        answer = R"({"Response":"True","totalResults":"1","Search":[{"Title":"  Alien ","Type":"game", "Poster":"p","Director":"Ridley Scott","Production":"Fox","Actors":"Sigourney Weaver, Tom Skerritt", "Rated":"R","Language":"English","Awards":"Won 1 Oscar.","Year":"1979"}]})";
        WebFinderOMDB adapter;
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 1);
        const TK3Record& record = *adapter.SearchResults.first();
        QCOMPARE(record.RecordType, qint64(7));
        QCOMPARE(record.Title, QStringLiteral("  Alien "));
        QCOMPARE(record.Movie().z_MovieDirector, QStringLiteral("Ridley Scott"));
        QCOMPARE(record.Movie().z_MovieStudio, QStringLiteral("Fox"));
        QCOMPARE(record.Movie().z_MovieStars, QStringLiteral("Sigourney Weaver, Tom Skerritt"));
        QCOMPARE(record.Movie().z_MovieContentRating, QStringLiteral("R"));
        QCOMPARE(record.Languages, QStringLiteral("English"));
        QCOMPARE(record.Awards, QStringLiteral("Won 1 Oscar."));
    }

    void secondSearchAppendsAndPageIsNotSent()
    {
        answer = R"({"Response":"True","totalResults":"1","Search":[{"Title":"A","Type":"movie"}]})";
        WebFinderOMDB adapter;
        search(adapter);
        adapter.NextSearchPage = 2;
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 2);
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.at(0).target, server.requests.at(1).target);
    }

    void pictureWithoutAddress()
    {
        WebFinderOMDB adapter;
        QSignalSpy errors(&adapter, &OMDBSearcher::OMDBError);
        adapter.GetImage(0);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("errImageUnavailable"));
        QCOMPARE(errors.first().at(1).toString(), QStringLiteral("There were no valid images for this item."));
        QCOMPARE(adapter.LastRequestType, qint64(1));
        QVERIFY(adapter.OMDBHadErrors);
        QVERIFY(adapter.CompletedSearch);
        settle(100);
        QCOMPARE(server.requests.size(), 0);
    }
};

QTEST_MAIN(TestOMDBSearcher)
#include "tst_OMDBSearcher.moc"

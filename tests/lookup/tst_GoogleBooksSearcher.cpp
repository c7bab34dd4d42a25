#include "LookupTestFixture.h"
#include "WebFinderGoogleBooks.h"

#include <QtTest>

using namespace ServiceTest;

class TestGoogleBooksSearcher : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    QByteArray answer;

    int search(WebFinderGoogleBooks& adapter)
    {
        return runSearch(adapter, &GoogleBooksSearcher::GoogleBooksError, QStringLiteral("dune"), QStringLiteral("Keyword"));
    }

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
    }
    void cleanup() { settings.reset(); }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("pictures");
        QTest::newRow("totalItems 0") << QByteArray(R"({"totalItems":0,"items":[{"volumeInfo":{"title":"x"}}]})")
                                      << QStringList{} << QStringList{};
        QTest::newRow("no totalItems") << QByteArray(R"({"error":{"code":400}})") << QStringList{} << QStringList{};
        QTest::newRow("entry without volumeInfo skipped")
            << QByteArray(R"({"totalItems":3,"items":[{"volumeInfo":{"title":"A"}},{"id":"x"},{"volumeInfo":{"title":"C","imageLinks":{"smallThumbnail":"s.jpg"}}}]})")
            << QStringList{"A", "C"} << QStringList{"", "s.jpg"};
        QTest::newRow("thumbnail wins") << QByteArray(R"({"totalItems":1,"items":[{"volumeInfo":{"title":"T","imageLinks":{"smallThumbnail":"s.jpg","thumbnail":"t.jpg"}}}]})")
                                        << QStringList{"T"} << QStringList{"t.jpg"};
        QTest::newRow("identifier without type keeps those before")
            << QByteArray(R"({"totalItems":2,"items":[{"volumeInfo":{"title":"A"}},{"volumeInfo":{"title":"B","industryIdentifiers":[{"identifier":"1"}]}}]})")
            << QStringList{"A"} << QStringList{""};
        // The search asks for 40 volumes: an answer of more (900,000 tiny ones froze the lookup and
        // took a gigabyte) adds the first 40.
        const auto volumes = [](int count) {
            QByteArray body = "{\"totalItems\":" + QByteArray::number(count) + ",\"items\":[";
            for (int i = 0; i < count; ++i)
                body += (i ? "," : "") + QByteArray("{\"volumeInfo\":{\"title\":\"V") + QByteArray::number(i) + "\"}}";
            return body + "]}";
        };
        const auto titles = [](int count) {
            QStringList list;
            for (int i = 0; i < count; ++i)
                list << QStringLiteral("V%1").arg(i);
            return list;
        };
        QTest::newRow("40 volumes") << volumes(40) << titles(40) << QStringList(40, QString());
        QTest::newRow("41 volumes") << volumes(41) << titles(40) << QStringList(40, QString());
        QTest::newRow("100,000 volumes") << volumes(100'000) << titles(40) << QStringList(40, QString());
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, pictures);
        answer = body;
        WebFinderGoogleBooks adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.GoogleBooksHadErrors);
        QStringList found;
        for (const auto& record : adapter.SearchResults) {
            found << record->Title;
            QCOMPARE(record->RecordType, qint64(TK3Record::KindBook));
        }
        QCOMPARE(found, titles);
        QCOMPARE(adapter.SearchResultsImageURLs, pictures);
    }

    void fieldsOfAVolume()
    {
        answer = R"({"totalItems":1,"items":[{"volumeInfo":{"title":"Dune","authors":["Frank Herbert","Brian Herbert"],"publisher":"Ace","language":"en","industryIdentifiers":[{"type":"ISBN_13","identifier":"9780441013593"},{"type":"OTHER","identifier":"x"},{"type":"isbn_10","identifier":"0441013597"}]}}]})";
        WebFinderGoogleBooks adapter;
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 1);
        const TK3Record& record = *adapter.SearchResults.first();
        QCOMPARE(record.Book().z_BookAuthor, QStringLiteral("Frank Herbert, Brian Herbert"));
        QCOMPARE(record.Book().z_BookPublisher, QStringLiteral("Ace"));
        QCOMPARE(record.Languages, QStringLiteral("en"));
        QCOMPARE(record.ISBN13, QStringLiteral("9780441013593"));
        QCOMPARE(record.ISBN, QStringLiteral("0441013597"));
        QCOMPARE(record.ArtworkURL, QString());
    }

    void secondSearchAppends()
    {
        answer = R"({"totalItems":1,"items":[{"volumeInfo":{"title":"Dune"}}]})";
        WebFinderGoogleBooks adapter;
        search(adapter);
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 2);
        QCOMPARE(adapter.SearchResultsImageURLs.size(), 2);
    }
};

QTEST_MAIN(TestGoogleBooksSearcher)
#include "tst_GoogleBooksSearcher.moc"

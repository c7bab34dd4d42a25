#include "LookupTestFixture.h"
#include "WebFinderOpenLibrary.h"

#include <QtTest>

using namespace ServiceTest;

class TestOpenLibrarySearcher : public QObject
{
    Q_OBJECT

private:
    Server server;
    Server archive; // where covers are sent on to
    std::unique_ptr<LookupSettings> settings;
    QByteArray answer;

    int search(WebFinderOpenLibrary& adapter)
    {
        return runSearch(adapter, &OpenLibrarySearcher::OpenLibraryError, QStringLiteral("red fox"), QStringLiteral("Keyword"));
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(archive.start());
        const QString archiveBase = archive.base();
        server.handler = [this, archiveBase](const Request& r) {
            Response response;
            if (r.path().startsWith("/b/id/")) {
                response.status = 302;
                response.headers << qMakePair(QByteArray("Location"), (archiveBase + QStringLiteral("/covers/42.jpg")).toUtf8());
            } else {
                response.body = answer;
            }
            return response;
        };
        archive.handler = [](const Request&) {
            Response response;
            response.body = "JPEGDATA";
            return response;
        };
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
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("pictures");
        const QString cover = QStringLiteral("%1/b/id/42-M.jpg");
        QTest::newRow("empty docs") << QByteArray(R"({"numFound":0,"docs":[]})") << 0 << QStringList{};
        QTest::newRow("no docs") << QByteArray(R"({"error":"bad"})") << 0 << QStringList{};
        QTest::newRow("only the second has a cover")
            << QByteArray(R"({"docs":[{"title":"A"},{"title":"B","cover_i":42},{"title":"C"}]})") << 3
            << QStringList{"", cover, ""};
        // The request asks for no count: one answer adds at most a hundred docs.
        const auto docs = [](int count) {
            QByteArray body = "{\"docs\":[";
            for (int i = 0; i < count; ++i)
                body += (i ? "," : "") + QByteArray("{\"title\":\"D") + QByteArray::number(i) + "\"}";
            return body + "]}";
        };
        QTest::newRow("100 docs") << docs(100) << 100 << QStringList(100, QString());
        QTest::newRow("101 docs") << docs(101) << 100 << QStringList(100, QString());
        QTest::newRow("100,000 docs") << docs(100'000) << 100 << QStringList(100, QString());
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, records);
        QFETCH(QStringList, pictures);
        for (QString& picture : pictures)
            if (!picture.isEmpty())
                picture = picture.arg(server.base());
        answer = body;
        WebFinderOpenLibrary adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.OpenLibraryHadErrors);
        QCOMPARE(adapter.SearchResults.size(), records);
        QCOMPARE(adapter.SearchResultsImageURLs, pictures);
        for (qsizetype i = 0; i < adapter.SearchResults.size(); ++i)
            QCOMPARE(adapter.SearchResults.at(i)->ArtworkURL, pictures.at(i));
    }

    void fieldsOfAHit()
    {
        answer = R"({"docs":[{"title":"Fantastic Mr Fox","author_name":["Roald Dahl"],"lccn":[],"isbn":["9780140328721","0140328726"],"publisher":["Puffin","Knopf"],"publish_place":["London"],"language":["eng","fre"]}]})";
        WebFinderOpenLibrary adapter;
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 1);
        const TK3Record& record = *adapter.SearchResults.first();
        QCOMPARE(record.RecordType, qint64(TK3Record::KindBook));
        QCOMPARE(record.Title, QStringLiteral("Fantastic Mr Fox"));
        QCOMPARE(record.Book().z_BookAuthor, QStringLiteral("Roald Dahl"));
        QCOMPARE(record.Book().z_BookLCCN, QString());
        QCOMPARE(record.ISBN, QStringLiteral("9780140328721"));
        QCOMPARE(record.ISBN13, QString());
        QCOMPARE(record.Book().z_BookPublisher, QStringLiteral("Puffin"));
        QCOMPARE(record.Book().z_BookPlacePublished, QStringLiteral("London"));
        QCOMPARE(record.Languages, QStringLiteral("eng, fre"));
    }

    // A cover picture may move on to another host: the download follows it there.
    void coverFollowsToTheArchiveHost()
    {
        answer = R"({"docs":[{"title":"B","cover_i":42}]})";
        WebFinderOpenLibrary adapter;
        search(adapter);
        FolderItem received;
        connect(&adapter, &HTTPSocketQOZ::FileReceived, &adapter,
                [&received](const QString&, qint64, const FolderItem& file) { received = file; });
        QSignalSpy errors(&adapter, &OpenLibrarySearcher::OpenLibraryError);
        adapter.GetImage(0);
        QVERIFY(waitFor([&] { return !received.isNull(); }));
        QCOMPARE(errors.size(), 0);
        QCOMPARE(received.name().right(4), QStringLiteral(".jpg"));
        QFile file(received.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("JPEGDATA"));
        file.remove();
    }

    void pictureOutsideTheResults()
    {
        WebFinderOpenLibrary adapter;
        QSignalSpy errors(&adapter, &OpenLibrarySearcher::OpenLibraryError);
        adapter.GetImage(5);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().at(0).toString(), QStringLiteral("errImageUnavailable"));
        QCOMPARE(adapter.LastRequestGetImagePos, qint64(5));
    }
};

QTEST_MAIN(TestOpenLibrarySearcher)
#include "tst_OpenLibrarySearcher.moc"

#include "GlobalMethods.h"
#include "LookupTestFixture.h"
#include "WebFinderBestBuy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace ServiceTest;

namespace {

QByteArray products(const QByteArray& inner, const QByteArray& attributes = QByteArray())
{
    return "<?xml version='1.0' encoding='UTF-8'?><products" + attributes + ">" + inner + "</products>";
}

QByteArray product(const QByteArray& fields)
{
    return "<product>" + fields + "</product>";
}

// Fails while reading the second product, as a reader fault would.
class FailingBestBuy : public WebFinderBestBuy
{
public:
    int read = 0;

protected:
    std::shared_ptr<TK3Record> ReadProduct(const XMLNodeRef& node) override
    {
        if (++read == 2)
            throw RuntimeException(QStringLiteral("broken product"));
        return WebFinderBestBuy::ReadProduct(node);
    }
};

// Counts the products it is asked to read.
class CountingBestBuy : public WebFinderBestBuy
{
public:
    int read = 0;

protected:
    std::shared_ptr<TK3Record> ReadProduct(const XMLNodeRef& node) override
    {
        ++read;
        return WebFinderBestBuy::ReadProduct(node);
    }
};

// Hands a downloaded file to the client as the connection would.
class DownloadingBestBuy : public BestBuyRemix
{
public:
    void receive(const FolderItem& file) { Event_FileReceived(QString(), 200, file); }
};

} // namespace

class TestBestBuyRemix : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    QByteArray answer;
    int answerStatus = 200;

    int search(WebFinderBestBuy& adapter, const QString& scope = QStringLiteral("UPC"))
    {
        adapter.NextSearchPage = 1;
        return runSearch(adapter, &BestBuyRemix::BestBuyError, QStringLiteral("0123456789012"), scope);
    }

    // The records of one answer.
    QList<std::shared_ptr<TK3Record>> read(const QByteArray& body)
    {
        answer = body;
        WebFinderBestBuy adapter;
        const int endings = search(adapter);
        if (endings != 1 || adapter.BestBuyHadErrors)
            return {};
        return adapter.SearchResults;
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request&) {
            Response r;
            r.status = answerStatus;
            r.body = answer;
            return r;
        };
    }
    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        answerStatus = 200;
    }
    void cleanup() { settings.reset(); }

    void errorAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("error element") << 403 << QByteArray("<error><status>403 Forbidden</status><message>The key m5kw7rbh2dzc8nfq4xlv6gsy is over its limit</message></error>")
                                       << "403 Forbidden" << "The key (key) is over its limit";
        QTest::newRow("error element, no children") << 404 << QByteArray("<Error/>") << "" << "";
        QTest::newRow("not XML") << 200 << QByteArray("Service Unavailable") << "xmlParseFailed"
                                 << "The XML data received from the server was invalid!";
        QTest::newRow("empty body") << 200 << QByteArray() << "xmlParseFailed"
                                    << "The XML data received from the server was invalid!";
        QTest::newRow("XML with an error status") << 500 << products(QByteArray()) << "errHTTPStatus"
                                                  << "The service answered with the HTTP status 500.";
    }

    void errorAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, message);
        answer = body;
        answerStatus = status;
        WebFinderBestBuy adapter;
        adapter.CurrentPage = 7;
        QCOMPARE(search(adapter), 1);
        QVERIFY(adapter.BestBuyHadErrors);
        QCOMPARE(adapter.BestBuyErrorName, name);
        QCOMPARE(adapter.BestBuyErrorMessage, message);
        QCOMPARE(adapter.CurrentPage, qint64(7));
        QCOMPARE(adapter.SearchResults.size(), 0);
    }

    void counters_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<double>("queryTime");
        QTest::addColumn<QString>("url");
        QTest::newRow("all attributes")
            << products(QByteArray(), " currentPage='2.9' totalPages='12' from='11' to='20' total='abc' queryTime='0.025' totalTime='0.5' canonicalUrl='/v1/products(upc=1)'")
            << QList<qint64>{2, 12, 11, 20, 0} << 0.025 << "/v1/products(upc=1)";
        QTest::newRow("no attributes") << products(QByteArray()) << QList<qint64>{1, 1, 1, 1, 1} << 1.0 << "";
        QTest::newRow("empty attributes") << products(QByteArray(), " currentPage='' queryTime=''")
                                          << QList<qint64>{1, 1, 1, 1, 1} << 1.0 << "";
        QTest::newRow("neither products nor error") << QByteArray("<catalog><product><name>x</name></product></catalog>")
                                                     << QList<qint64>{1, 1, 1, 1, 1} << 1.0 << "";
        QTest::newRow("huge numbers stay in range") << products(QByteArray(), " total='1e400' currentPage='99999999999999999999999'")
                                                    << QList<qint64>{qint64(9e18), 1, 1, 1, 0} << 1.0 << "";
    }

    void counters()
    {
        QFETCH(QByteArray, body);
        QFETCH(QList<qint64>, counts);
        QFETCH(double, queryTime);
        QFETCH(QString, url);
        answer = body;
        WebFinderBestBuy adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.BestBuyHadErrors);
        QCOMPARE((QList<qint64>{adapter.CurrentPage, adapter.TotalPages, adapter.ResultFrom, adapter.ResultTo,
                                adapter.ResultTotal}),
                 counts);
        QCOMPARE(adapter.LastQueryTime, queryTime);
        QCOMPARE(adapter.LastRequestURL, url);
        QCOMPARE(adapter.SearchResults.size(), 0);
    }

    void kinds_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("productClass");
        QTest::addColumn<qint64>("kind");
        QTest::newRow("PC Gaming software") << QByteArray("Software") << QByteArray("PC Gaming") << qint64(6);
        QTest::newRow("other software") << QByteArray("software") << QByteArray("Utilities") << qint64(5);
        QTest::newRow("monitors") << QByteArray("HardGood") << QByteArray("Monitors") << qint64(4);
        QTest::newRow("AT&T hardware") << QByteArray("HardGood") << QByteArray("AT&amp;T Hardware") << qint64(4);
        QTest::newRow("books") << QByteArray("HardGood") << QByteArray("Books And Magazines") << qint64(1);
        QTest::newRow("other hard good") << QByteArray("HardGood") << QByteArray("Toys") << qint64(7);
        QTest::newRow("movie") << QByteArray("Movie") << QByteArray() << qint64(0);
        QTest::newRow("music") << QByteArray("MUSIC") << QByteArray() << qint64(3);
        QTest::newRow("game") << QByteArray("Game") << QByteArray() << qint64(6);
        QTest::newRow("no type") << QByteArray() << QByteArray("Monitors") << qint64(7);
    }

    void kinds()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, productClass);
        QFETCH(qint64, kind);
        QByteArray fields = "<name>Thing</name>";
        if (!type.isEmpty())
            fields += "<type>" + type + "</type>";
        if (!productClass.isEmpty())
            fields += "<class>" + productClass + "</class>";
        const auto records = read(products(product(fields)));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->RecordType, kind);
    }

    void fields()
    {
        const auto records = read(products(product(
            "<sku>123</sku><upc>0001</upc><upc></upc><modelNumber>M-1</modelNumber><name>  Alien  </name>"
            "<albumTitle>Ignored</albumTitle><type>Movie</type><manufacturer>Maker</manufacturer><studio>Studio</studio>"
            "<description>Features</description><releaseDate>2003-05-20</releaseDate>"
            "<theatricalReleaseDate>1979-05-25</theatricalReleaseDate><regularPrice>19.99</regularPrice>"
            "<lengthInMinutes>95.9</lengthInMinutes><onlinePlay>false</onlinePlay><batteryLifeMin>300</batteryLifeMin>"
            "<cast><member><name>Sigourney Weaver</name><role>Ripley</role></member><member><name>Tom</name></member></cast>"
            "<crew><member><name>Ridley Scott</name></member></crew>"
            "<languageOptions><languageOption><language>English</language></languageOption><languageOption><language>French</language></languageOption></languageOptions>"
            "<thumbnailImage>t.jpg</thumbnailImage><image>i.jpg</image><mediumImage></mediumImage>"
            "<shortDescription>Short</shortDescription><longDescription>  Long  </longDescription><plot>Plot</plot>"
            "<fooBar>unknown</fooBar><bestSellingRank>4</bestSellingRank>")));
        QCOMPARE(records.size(), 1);
        const TK3Record& r = *records.first();
        QCOMPARE(r.RecordType, qint64(0));
        QCOMPARE(r.Title, QStringLiteral("  Alien  "));
        QCOMPARE(r.SKU, QStringLiteral("123"));
        QCOMPARE(r.UPC, QStringLiteral("0001"));
        QCOMPARE(r.MPN, QStringLiteral("M-1"));
        QCOMPARE(r.Movie().z_MovieStudio, QStringLiteral("Studio"));
        QCOMPARE(r.VideoGame().z_VideoGamePublisher, QStringLiteral("Maker"));
        QCOMPARE(r.Software().z_SoftwareFeatures, QStringLiteral("Features"));
        QCOMPARE(r.Movie().z_MovieFeatures, QStringLiteral("Features"));
        QVERIFY(r.Electronics().z_HardwareReleased.isValid());
        QCOMPARE(r.Electronics().z_HardwareReleased, r.VideoGame().z_VideoGameReleased);
        QCOMPARE(r.Movie().z_MovieReleaseHome.date(), QDate(2003, 5, 20));
        QCOMPARE(r.Movie().z_MovieReleaseTheatre.date(), QDate(1979, 5, 25));
        QCOMPARE(r.NewValue, 19.99);
        QCOMPARE(r.Movie().z_MovieDuration, qint64(95));
        QCOMPARE(r.VideoGame().z_VideoGameMultiplayerMode, QStringLiteral("Online"));
        QCOMPARE(r.AdditionalValues.size(), 1);
        QCOMPARE(r.AdditionalValues.first().Name, QStringLiteral("Battery Life (min)"));
        QCOMPARE(r.AdditionalValues.first().Value, QStringLiteral("300"));
        QCOMPARE(r.Credits.size(), 2);
        QCOMPARE(r.Credits.at(0).Name, QStringLiteral("Sigourney Weaver"));
        QCOMPARE(r.Credits.at(0).Role, QStringLiteral("Ripley"));
        QCOMPARE(r.Credits.at(1).Name, QStringLiteral("Ridley Scott"));
        QCOMPARE(r.Credits.at(1).Role, QString());
        QCOMPARE(r.Languages, QStringLiteral("English"));
        QCOMPARE(r.ArtworkURL, QStringLiteral("i.jpg"));
        QCOMPARE(r.Summary, QStringLiteral("Long"));
    }

    void titlesAndSummaries_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("picture");
        QTest::newRow("album title fills an empty name") << QByteArray("<name></name><albumTitle>Abbey Road</albumTitle>")
                                                         << "Abbey Road" << "" << "";
        QTest::newRow("name after album title replaces it") << QByteArray("<albumTitle>A</albumTitle><name>N</name>")
                                                             << "N" << "" << "";
        QTest::newRow("plot alone") << QByteArray("<name>x</name><plot>  The plot. </plot>") << "x" << "The plot." << "";
        QTest::newRow("plot after long description ignored")
            << QByteArray("<name>x</name><longDescription>Long</longDescription><plot>P</plot>") << "x" << "Long" << "";
        QTest::newRow("long description after plot replaces it")
            << QByteArray("<name>x</name><plot>P</plot><longDescription>Long</longDescription>") << "x" << "Long" << "";
        QTest::newRow("short after long ignored")
            << QByteArray("<name>x</name><longDescription>L</longDescription><shortDescription>S</shortDescription>")
            << "x" << "L" << "";
        QTest::newRow("largeFrontImage wins")
            << QByteArray("<name>x</name><image>i.jpg</image><largeFrontImage>f.jpg</largeFrontImage>") << "x" << "" << "f.jpg";
        QTest::newRow("manufacturer after studio") << QByteArray("<name>x</name><studio>S</studio><manufacturer>M</manufacturer>")
                                                   << "x" << "" << "";
    }

    void titlesAndSummaries()
    {
        QFETCH(QByteArray, fields);
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QFETCH(QString, picture);
        const auto records = read(products(product(fields)));
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first()->Title, title);
        QCOMPARE(records.first()->Summary, summary);
        QCOMPARE(records.first()->ArtworkURL, picture);
    }

    void productsWithoutTitleAreDropped()
    {
        const auto records = read(products(product("<name>   </name>") + "<other><name>x</name></other>"
                                           + product("<name>Same</name>") + product("<name>Same</name>")));
        QCOMPARE(records.size(), 2);
    }

    // The request asks for no count: one answer reads at most a hundred products and adds those
    // among them that have a title.
    void oneAnswerReadsAtMostAHundred_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kept");
        const auto many = [](int count, const QByteArray& name) {
            QByteArray inner;
            for (int i = 0; i < count; ++i)
                inner += product("<name>" + name + QByteArray::number(i) + "</name>");
            return inner;
        };
        QTest::newRow("100 products") << products(many(100, "P")) << 100;
        QTest::newRow("101 products") << products(many(101, "P")) << 100;
        QTest::newRow("100,000 products") << products(many(100'000, "P")) << 100;
        QTest::newRow("100,000 without a title before one with")
            << products(QByteArray(product("<name> </name>")).repeated(100'000) + product("<name>Late</name>")) << 0;
    }

    void oneAnswerReadsAtMostAHundred()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, kept);
        answer = body;
        CountingBestBuy adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.BestBuyHadErrors);
        QCOMPARE(adapter.SearchResults.size(), kept);
        QCOMPARE(adapter.read, 100);
        for (qsizetype i = 0; i < adapter.SearchResults.size(); ++i)
            QCOMPARE(adapter.SearchResults.at(i)->Title, QStringLiteral("P%1").arg(i));
    }

    // A failure inside the reader ends the search once, with the products read before it.
    void readerFailureCompletesOnce()
    {
        answer = products(product("<name>One</name>") + product("<name>Two</name>") + product("<name>Three</name>"));
        FailingBestBuy adapter;
        QCOMPARE(search(adapter), 1);
        QVERIFY(!adapter.BestBuyHadErrors);
        QVERIFY(adapter.CompletedSearch);
        QCOMPARE(adapter.SearchResults.size(), 1);
        QCOMPARE(adapter.SearchResults.first()->Title, QStringLiteral("One"));
    }

    void clipboardUntouchedWithoutDebugging()
    {
        GlobalMethods::SetDebuggingEnabledQOZ(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's text"));
        const auto records = read(products(product("<name>x</name><fooBar>1</fooBar><zipZap>2</zipZap>")));
        QCOMPARE(records.size(), 1);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's text"));
    }

    void searchEmptiesTheResults()
    {
        answer = products(product("<name>One</name>"));
        WebFinderBestBuy adapter;
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 1);
        answer = QByteArray("<error><status>500</status><message>x</message></error>");
        search(adapter);
        QCOMPARE(adapter.SearchResults.size(), 0);
    }

    void downloadedPicture_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("kept");
        QTest::newRow("one pixel wide is refused") << 1 << false;
        QTest::newRow("two pixels wide is kept") << 2 << true;
    }

    void downloadedPicture()
    {
        QFETCH(int, width);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.png"));
        QImage picture(width, 3, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(path));
        DownloadingBestBuy client;
        QSignalSpy done(&client, &BestBuyRemix::DownloadComplete);
        QSignalSpy errors(&client, &BestBuyRemix::BestBuyError);
        client.GetImage(0); // nothing to send: the client keeps no picture addresses
        QCOMPARE(errors.size(), 1);
        client.receive(FolderItem(path));
        QCOMPARE(done.size(), 1);
        QCOMPARE(!client.LastDownloadedImage.isNull(), kept);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_MAIN(TestBestBuyRemix)
#include "tst_BestBuyRemix.moc"

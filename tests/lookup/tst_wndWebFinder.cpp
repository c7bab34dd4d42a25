#include "AmazonTestServer.h"
#include "CanvasQOZ.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "ProgressWheel.h"
#include "CrossToolbarQOZ.h"
#include "HTTPSocketQOZ.h"
#include "JunkStreamServer.h"
#include "LookupTestFixture.h"
#include "MenuBarMain.h"
#include "PictureFixtures.h"
#include "SidebarListbox.h"
#include "TK3WebFinderQOZ.h"
#include "TestCredentials.h"
#include "ToolbandSearchBarQOZ.h"
#include "WSLamazon.h"
#include "WalmartSearcher.h"
#include "WebFinderHost.h"
#include "WebSearcherBase.h"
#include "WindowListQOZ.h"
#include "wndWebFinder.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMutex>
#include <QPointer>
#include <QtTest>

using namespace ServiceTest;

namespace {

QByteArray finderPng(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::shared_ptr<TK3Record> hit(const QString& title, qint64 kind = TK3Record::KindBook)
{
    auto record = std::make_shared<TK3Record>(kind);
    record->Title = title;
    return record;
}

// A library window as the lookup sees one.
class FakeLibrary : public QWidget, public WebFinderHost
{
public:
    QList<std::shared_ptr<TK3Record>> created;
    QList<bool> artwork;
    void WebFinderCreateItem(const std::shared_ptr<TK3Record>& copy, bool loadArtwork) override
    {
        created << copy;
        artwork << loadArtwork;
    }
};

// An item editor as the lookup sees one (through the editor hooks).
class FakeEditor : public QWidget
{
public:
    QList<TK3Record> filled;
    QStringList artworkAddresses;
    QList<QImage> pictures;
};

// ---- a lookup against the local services ----
//
// A plan names what the services answer: "books:503" is Google Books' first request answered 503,
// "walmart/2:cut" Walmart's second page cut short, "goodreads/3:404" the second detail request of
// Goodreads answered 404. The services a plan names are on, the others off. A request the plan
// does not name gets its sound answer; a first request named with a word gets the listing that
// word says ("books:three", "books:none", "walmart:of50" for 25-item pages of 50 items).
using LookupPlan = QMap<QString, QMap<int, QString>>;

LookupPlan parsePlan(const QString& text)
{
    LookupPlan plan;
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString target = token.section(QLatin1Char(':'), 0, 0);
        const int request = target.contains(QLatin1Char('/')) ? target.section(QLatin1Char('/'), 1).toInt() : 1;
        plan[target.section(QLatin1Char('/'), 0, 0)][request] = token.section(QLatin1Char(':'), 1);
    }
    return plan;
}

const QMap<QString, QString>& planSwitches()
{
    static const QMap<QString, QString> switches{{"amazon", "WebFinderAmazonUnitedStates"},
                                                 {"upc", "WebFinderUPCDatabase"},
                                                 {"books", "WebFinderGoogleBooks"},
                                                 {"omdb", "WebFinderOMDB"},
                                                 {"walmart", "WebFinderWalmart"},
                                                 {"goodreads", "WebFinderGoodReads"}};
    return switches;
}

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The sound answer of a service's request, the listing of its first request as the plan words it.
QByteArray soundAnswer(const QString& service, const QString& listing, const Request& request)
{
    if (service == QLatin1String("books")) {
        if (listing == QLatin1String("none"))
            return compactJson({{"totalItems", 0}});
        QJsonArray items;
        for (const char* title : {"Volume A", "Volume B", "Volume C"})
            items.append(QJsonObject{{"volumeInfo", QJsonObject{{"title", title}}}});
        return compactJson({{"totalItems", 3}, {"items", items}});
    }
    if (service == QLatin1String("omdb")) {
        if (listing == QLatin1String("none"))
            return compactJson({{"Response", "False"}, {"Error", "Movie not found!"}});
        return compactJson({{"Response", "True"}, {"totalResults", "1"},
                            {"Search", QJsonArray{QJsonObject{{"Title", "Volume A"}, {"Type", "movie"}}}}});
    }
    if (service == QLatin1String("walmart")) {
        const qint64 total = listing == QLatin1String("of50") ? 50 : 75;
        qint64 start = 1;
        for (const auto& pair : request.pairs()) {
            if (pair.first == QLatin1String("start"))
                start = pair.second.toLongLong();
        }
        const qint64 count = std::min<qint64>(25, total - start + 1);
        QJsonArray items;
        for (qint64 i = 0; i < count; ++i)
            items.append(QJsonObject{{"name", QStringLiteral("Item %1").arg(start + i)}});
        return compactJson({{"totalResults", total}, {"start", start}, {"numItems", count}, {"items", items}});
    }
    if (service == QLatin1String("goodreads")) {
        if (request.path().startsWith("/book/show/")) {
            const QByteArray id = request.path().mid(11).chopped(4);
            return "<GoodreadsResponse><book><isbn>" + id.rightJustified(10, '0') + "</isbn></book></GoodreadsResponse>";
        }
        QByteArray hits;
        for (const QByteArray& book : {QByteArray("101|Book A"), QByteArray("102|Book B"), QByteArray("103|Book C")})
            hits += "<work><best_book><id>" + book.left(3) + "</id><title>" + book.mid(4) + "</title></best_book></work>";
        return "<GoodreadsResponse><search><results>" + hits + "</results></search></GoodreadsResponse>";
    }
    // The UPC database: a "success" whose one hit has no description.
    return "<?xml version='1.0'?><methodResponse><params><param><value><struct>"
           "<member><name>status</name><value><string>success</string></value></member>"
           "<member><name>results</name><value><array><data><value><struct><member><name>description</name>"
           "<value><string></string></value></member></struct></value></data></array></value></member>"
           "</struct></value></param></params></methodResponse>";
}

// What a request of the plan gets: its failure, or its sound answer.
Response plannedAnswer(const QString& kind, const QByteArray& sound, const QString& base)
{
    Response r;
    bool isStatus = false;
    const int status = kind.toInt(&isStatus);
    if (isStatus) {
        r.status = status;
        r.body = "<html><body>Refused</body></html>";
    } else if (kind == QLatin1String("html")) {
        r.body = "<!DOCTYPE html><html><body><h1>Service Unavailable</h1></body></html>";
    } else if (kind == QLatin1String("empty")) {
        // a 200 without a body: no JSON
    } else if (kind == QLatin1String("cut")) {
        r.body = sound.left(sound.size() / 2);
        r.truncate = true;
    } else if (kind == QLatin1String("http")) {
        r.status = 302;
        QString moved = base + QStringLiteral("/moved");
        moved.replace(QStringLiteral("https:"), QStringLiteral("http:"));
        r.headers.append({"Location", moved.toUtf8()});
    } else if (kind == QLatin1String("huge")) {
        r.stream = HTTPSocketQOZ::DefaultMaximumContentSize + 256 * 1024;
    } else if (kind == QLatin1String("silent")) {
        r.hang = true;
    } else {
        r.body = sound;
    }
    return r;
}

// The debug log of the lookup under way; lines may come from the connection's own threads.
QMutex gLogMutex;
QStringList* gLoggedLines = nullptr;

} // namespace

class TestWndWebFinder : public QObject
{
    Q_OBJECT

private:
    Server server;
    AmazonTestServer amazon;
    std::unique_ptr<LookupSettings> settings;
    int beeps = 0;

    // One lookup of "volume" in a window, the services answering as the plan says.
    struct LookupRun {
        std::unique_ptr<wndWebFinder> window;
        QStringList statuses; // every status of the coordinator, in order
        QStringList logged;   // the debug log meanwhile
        QStringList boxes; // every message box, "headline|detail"
    };

    LookupRun runLookup(const QString& planText)
    {
        const LookupPlan plan = parsePlan(planText);
        QStringList on;
        for (auto it = plan.cbegin(); it != plan.cend(); ++it)
            on << planSwitches().value(it.key());
        LookupSettings::enableOnly(on);
        CorePreferences::SetPrefsValue(
            WSLamazon::SettingKey(WSLamazon::RegionFor(QStringLiteral("US")), QStringLiteral("Host")), amazon.host());
        auto counts = std::make_shared<QMap<QString, int>>();
        const QString base = server.base();
        server.handler = [plan, counts, base](const Request& request) {
            const QByteArray path = request.path();
            QString service = QStringLiteral("omdb");
            if (path == "/books/v1/volumes")
                service = QStringLiteral("books");
            else if (path == "/v1/search")
                service = QStringLiteral("walmart");
            else if (path == "/search/index.xml" || path.startsWith("/book/show/"))
                service = QStringLiteral("goodreads");
            else if (path == "/xmlrpc")
                service = QStringLiteral("upc");
            const int number = ++(*counts)[service];
            const QString listing = plan.value(service).value(1);
            return plannedAnswer(plan.value(service).value(number), soundAnswer(service, listing, request), base);
        };
        amazon.handler = [](const AmazonTestServer::Request&) {
            AmazonTestServer::Response r;
            r.body = "<?xml version=\"1.0\"?><ItemSearchResponse><Items><TotalResults>0</TotalResults>"
                     "<TotalPages>0</TotalPages></Items></ItemSearchResponse>";
            return r;
        };
        // Walmart's own timer stands below the connection's time-out, as in the program; shortened
        // only where a request of Walmart never gets an answer. The connections' silence limits
        // are short only where a request of the plan is never answered.
        bool walmartSilent = false;
        for (const QString& kind : plan.value(QStringLiteral("walmart")))
            walmartSilent = walmartSilent || kind == QLatin1String("silent");
        bool silent = false;
        for (const auto& kinds : plan) {
            for (const QString& kind : kinds)
                silent = silent || kind == QLatin1String("silent");
        }

        LookupRun run;
        run.window = std::make_unique<wndWebFinder>();
        wndWebFinder& window = *run.window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.ConfigureControls();
        window.xWebFinder()->AdapterCreatedQOZ = [silent, walmartSilent](QObject* adapter) {
            if (!silent) {
                prepareTestAdapter(adapter);
                return;
            }
            prepareSilentTestAdapter(adapter);
            if (auto* walmart = qobject_cast<WalmartSearcher*>(adapter)) {
                walmart->SetRequestTimeOut(2);
                if (walmartSilent)
                    walmart->SetAutoTimeOut(1000);
            }
        };
        TK3WebFinderQOZ* finder = window.xWebFinder();
        connect(finder, &TK3WebFinderQOZ::StatusUpdate, &window, [&run, finder] { run.statuses << finder->StatusMessage; });
        window.show();

        auto credentials = std::make_shared<TestCredentials>();
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesKey"), QStringLiteral("AKUS"));
        credentials->values.insert(QStringLiteral("WebFinderAmazonUnitedStatesSecret"), QString::fromLatin1(amazon.secret));
        const std::shared_ptr<CredentialStore::Backend> previousCredentials = CredentialStore::SetBackend(credentials);
        const CoreBasicUI::MsgBoxPresenter previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
            [&run](const CoreBasicUI::MsgBoxMessage& m) { run.boxes << m.headline + QLatin1Char('|') + m.detail; });
        gLoggedLines = &run.logged;
        const QtMessageHandler previousHandler =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
                const QMutexLocker lock(&gLogMutex);
                if (gLoggedLines)
                    gLoggedLines->append(message);
            });

        window.barSearch()->txtSearch()->setFocus();
        window.barSearch()->txtSearch()->setText(QStringLiteral("volume"));
        QTest::keyClick(window.barSearch()->txtSearch(), Qt::Key_Return);
        const bool ended = waitFor([finder] { return !finder->CurrentlySearching; }, 60000);

        qInstallMessageHandler(previousHandler);
        {
            const QMutexLocker lock(&gLogMutex);
            gLoggedLines = nullptr;
        }
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        CredentialStore::SetBackend(previousCredentials);
        disconnect(finder, &TK3WebFinderQOZ::StatusUpdate, &window, nullptr);
        if (!ended)
            run.statuses << QStringLiteral("(the lookup did not end)");
        return run;
    }

    // A window as Engine::SearchForNewWebItem makes it, with only Best Buy on.
    std::unique_ptr<wndWebFinder> newWindow()
    {
        auto window = std::make_unique<wndWebFinder>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->ConfigureControls();
        window->xWebFinder()->AdapterCreatedQOZ = prepareTestAdapter;
        window->show();
        return window;
    }

    // Puts records into the window's list as a progress report of the coordinator does.
    static void deliver(wndWebFinder& window, const QList<std::shared_ptr<TK3Record>>& records)
    {
        window.xWebFinder()->FoundItem = records;
        window.xWebFinder_LookupProgress();
    }

    static void select(wndWebFinder& window, qint64 row) { window.lstFoundItems()->SetListIndex(row); }

    qint64 rowOf(wndWebFinder& window, const std::shared_ptr<TK3Record>& record)
    {
        for (qint64 row = 0; row < window.lstFoundItems()->ListCount(); ++row) {
            if (window.FoundRecordAt(row) == record)
                return row;
        }
        return -1;
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        QVERIFY(amazon.start());
        amazon.secret = "window-secret";
        wndWebFinder::SetBeepHookQOZ([this] { ++beeps; });
    }

    void init()
    {
        settings = std::make_unique<LookupSettings>();
        settings->pointServicesAt(server.base());
        for (const char* key : {"WebFinderGoogleBooks", "WebFinderWalmart", "WebFinderOMDB", "WebFinderUPCDatabase",
                                "WebFinderGoodReads", "WebFinderOpenLibrary"})
            CorePreferences::SetPrefsValue(QString::fromLatin1(key), false);
        CorePreferences::SetPrefsValue(QStringLiteral("WebFinderBestBuy"), true);
        server.requests.clear();
        server.handler = nullptr;
        beeps = 0;
        wndWebFinder::EditorHooks() = {};
    }

    void cleanup() { settings.reset(); }

    // The user types a text and presses Return: the lookup runs against the service and the
    // result list fills, the first row shown.
    void searchFillsTheResultList()
    {
        server.handler = [this](const Request& request) {
            Response r;
            if (request.path().startsWith("/v1/products"))
                r.body = "<products currentPage=\"1\" totalPages=\"1\" from=\"1\" to=\"2\" total=\"2\">"
                         "<product><name>Heat</name><type>Movie</type><sku>77</sku></product>"
                         "<product><name>Alien</name><type>Movie</type><image>" + server.base().toUtf8() +
                         "/alien.png</image></product></products>";
            else
                r.body = finderPng(20, 30);
            return r;
        };
        auto window = newWindow();
        QVERIFY(!window->lblStatus()->isVisible());
        window->barSearch()->txtSearch()->setFocus();
        window->barSearch()->txtSearch()->setText(QStringLiteral("heat"));
        QTest::keyClick(window->barSearch()->txtSearch(), Qt::Key_Return);
        QVERIFY(window->arwBusy()->isVisible());
        QCOMPARE(window->lblStatus()->text(), QStringLiteral("Searching BestBuy..."));
        QVERIFY(waitFor([&] { return !window->xWebFinder()->CurrentlySearching; }));
        QCOMPARE(window->lstFoundItems()->ListCount(), qint64(2));
        QCOMPARE(window->lblStatus()->text(), QStringLiteral("2 results"));
        QVERIFY(window->lblStatus()->isVisible());
        QCOMPARE(window->lblStatus()->x(), 12);
        QVERIFY(!window->arwBusy()->isVisible());
        // Sorted by name, the first row selected and shown.
        QCOMPARE(window->lstFoundItems()->Cell(0, 0), QStringLiteral("Alien"));
        QCOMPARE(window->lstFoundItems()->ListIndex(), qint64(0));
        QCOMPARE(window->lblItemTitle()->text(), QStringLiteral("Alien"));
        QVERIFY(window->ToolbarButtonEnabledQOZ(QStringLiteral("btnCreate")));
        QVERIFY(window->ToolbarButtonEnabledQOZ(QStringLiteral("btnNext")));
        QVERIFY(!window->ToolbarButtonEnabledQOZ(QStringLiteral("btnPrevious")));
        // Its picture is fetched and shown.
        QVERIFY(waitFor([&] { return !window->ArtworkBackdropQOZ().isNull(); }));
        QVERIFY(window->CurrentViewedItem()->ProductImage.image().size() == QSize(20, 30));
        QCOMPARE(window->centralWidget()->size(), QSize(800, 500));
        if (const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !keep.isEmpty())
            window->grab().save(keep + QStringLiteral("/lookup-results.png"));
        // Next shows the other record and its fields, without the title, in label order.
        window->ToolbarHandleClickQOZ(QStringLiteral("btnNext"));
        QCOMPARE(window->lblItemTitle()->text(), QStringLiteral("Heat"));
        QStringList labels;
        for (qint64 row = 0; row < window->lstData()->ListCount(); ++row)
            labels << window->lstData()->Cell(row, 0);
        QVERIFY(labels.contains(QStringLiteral("SKU")) || labels.contains(QStringLiteral("Sku")));
        QVERIFY(!labels.contains(QStringLiteral("Title")));
        QVERIFY(window->lstData()->CellBold(0, 0));
        QStringList sorted = labels;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(labels, sorted);
        QVERIFY(window->ArtworkBackdropQOZ().isNull());
    }

    void statusCounts_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("status");
        QTest::newRow("none") << 0 << "No results found!";
        QTest::newRow("one") << 1 << "1 result";
        QTest::newRow("two") << 2 << "2 results";
    }

    void statusCounts()
    {
        QFETCH(int, rows);
        QFETCH(QString, status);
        auto window = newWindow();
        QList<std::shared_ptr<TK3Record>> records;
        for (int i = 0; i < rows; ++i)
            records << hit(QStringLiteral("Book %1").arg(i));
        deliver(*window, records);
        QCOMPARE(window->lblStatus()->text(), status);
        QCOMPARE(window->lstFoundItems()->ListIndex(), qint64(rows > 0 ? 0 : -1));
        QVERIFY(window->xWebFinder()->FoundItem.isEmpty());
    }

    // A report that arrives while a row is selected keeps that selection.
    void laterRecordsKeepTheSelection()
    {
        auto window = newWindow();
        const auto middle = hit(QStringLiteral("M"));
        deliver(*window, {hit(QStringLiteral("B")), middle});
        select(*window, rowOf(*window, middle));
        deliver(*window, {hit(QStringLiteral("A")), hit(QStringLiteral("Z"))});
        QCOMPARE(window->CurrentViewedItem(), middle);
        QCOMPARE(window->lblStatus()->text(), QStringLiteral("4 results"));
    }

    void scopeMenu()
    {
        auto window = newWindow();
        window->SetCurrentSearchProvider(QStringLiteral("EAN"));
        QMenu menu;
        QVERIFY(!window->barSearch_PopulateDropDown(&menu));
        QStringList texts, tags, ticked;
        for (QAction* action : menu.actions()) {
            texts << action->text();
            tags << action->data().toString();
            if (action->isChecked())
                ticked << action->text();
        }
        QCOMPARE(texts, QStringList({"Keyword", "UPC", "EAN", "ISBN"}));
        QCOMPARE(tags, QStringList({"", "UPC", "EAN", "ISBN"}));
        QCOMPARE(ticked, QStringList({"EAN"}));
    }

    // An empty search field starts nothing, halts a running lookup and hides the status line.
    void emptySearchOnlyHalts()
    {
        server.handler = [](const Request&) {
            Response r;
            r.hang = true;
            return r;
        };
        auto window = newWindow();
        deliver(*window, {hit(QStringLiteral("Kept"))});
        window->barSearch()->txtSearch()->setText(QStringLiteral("x"));
        window->barSearch()->ForcePerformSearch();
        QVERIFY(window->xWebFinder()->CurrentlySearching);
        window->barSearch()->txtSearch()->clear();
        window->barSearch()->ForcePerformSearch();
        QVERIFY(!window->xWebFinder()->CurrentlySearching);
        QVERIFY(!window->lblStatus()->isVisible());
        QVERIFY(!window->arwBusy()->isVisible());
        QVERIFY(window->xWebFinder()->xClientBestBuy.isEmpty());
    }

    void artworkScaling_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("twin");
        QTest::addColumn<QSize>("normal");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("wide") << QSize(728, 364) << QSize(364, 182) << QSize(182, 91) << QPoint(1, 46);
        QTest::newRow("small square") << QSize(91, 91) << QSize(364, 364) << QSize(182, 182) << QPoint(1, 1);
    }

    void artworkScaling()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, twin);
        QFETCH(QSize, normal);
        QFETCH(QPoint, origin);
        auto window = newWindow();
        auto record = hit(QStringLiteral("Pictured"));
        QImage picture(source, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        record->ProductImage = picture;
        deliver(*window, {record});
        const PictureQOZ& shown = window->ArtworkBackdropQOZ();
        QCOMPARE(shown.Pic2x.size(), twin);
        QCOMPARE(shown.Pic.size(), normal);
        QCOMPARE(window->ArtworkOriginQOZ(), origin);
        QVERIFY(server.requests.isEmpty());
        const QImage drawn = window->cvsItemImage()->grab().toImage();
        QCOMPARE(drawn.pixelColor(origin.x() + 5, origin.y() + 5), QColor(Qt::red));
        QCOMPARE(drawn.pixelColor(origin.x() + normal.width() - 2, origin.y() + normal.height() - 2), QColor(Qt::red));
        if (origin.y() > 2)
            QVERIFY(drawn.pixelColor(90, origin.y() - 2) != QColor(Qt::red));
    }

    // Whatever goes wrong with a download, the canvas keeps "No Image", the record gets no
    // picture and no temporary file stays behind.
    void failedDownloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("garbage") << "/a.jpg" << 200 << QByteArray("\xff\xd8 this is no picture");
        QTest::newRow("not found") << "/b.png" << 404 << QByteArray("<html>not here</html>");
        QTest::newRow("not found with a picture") << "/c.png" << 404 << finderPng(40, 40);
        QTest::newRow("one pixel wide") << "/d.png" << 200 << finderPng(1, 40);
        QTest::newRow("refused address") << "refused" << 0 << QByteArray();
        QTest::newRow("not a web address") << "ftp" << 0 << QByteArray();
    }

    void failedDownloads()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        server.handler = [status, body](const Request&) {
            Response r;
            r.status = status;
            r.body = body;
            return r;
        };
        auto window = newWindow();
        auto record = hit(QStringLiteral("Broken"));
        if (path == QLatin1String("refused"))
            record->ArtworkURL = QStringLiteral("https://127.0.0.1:%1/x.png").arg(refusedPort());
        else if (path == QLatin1String("ftp"))
            record->ArtworkURL = QStringLiteral("ftp://127.0.0.1/x.png");
        else
            record->ArtworkURL = server.base() + path;
        deliver(*window, {record});
        const FolderItem file = window->ArtworkDownloadFileQOZ();
        QVERIFY(waitFor([&] { return !window->arwDownloadImage()->isVisible() && window->ArtworkDownloadFileQOZ().isNull(); }));
        settle(100);
        QVERIFY(window->ArtworkBackdropQOZ().isNull());
        QVERIFY(record->ProductImage.isNull());
        if (!file.isNull())
            QVERIFY(!QFile::exists(file.path()));
        QVERIFY(window->ToolbarButtonEnabledQOZ(QStringLiteral("btnDownloadArtwork")));
        QVERIFY(!window->ToolbarButtonEnabledQOZ(QStringLiteral("btnAutoFillArtwork")));
    }

    // A download that broke off is no picture, though the decoder makes a whole-sized one of it; a
    // photo tagged to be turned is kept upright.
    void downloadedPictureIsWholeAndUpright_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QSize>("size"); // invalid: no picture
        QTest::addColumn<QString>("red");
        QTest::newRow("whole") << "jpeg" << QSize(400, 300) << "top";
        QTest::newRow("cut at half") << "jpeg cut at half" << QSize() << "";
        QTest::newRow("progressive, cut before its third scan") << "progressive jpeg cut before its third scan" << QSize()
                                                                << "";
        QTest::newRow("tagged 6") << "jpeg tagged 6" << QSize(300, 400) << "right";
    }

    void downloadedPictureIsWholeAndUpright()
    {
        QFETCH(QString, fixture);
        QFETCH(QSize, size);
        QFETCH(QString, red);
        const QByteArray body = PictureFixtures::named(fixture).bytes;
        QVERIFY(!body.isEmpty());
        server.handler = [body](const Request&) {
            Response r;
            r.body = body;
            return r;
        };
        auto window = newWindow();
        auto record = hit(QStringLiteral("The Door's Voyage"));
        record->ArtworkURL = server.base() + QStringLiteral("/cover.jpg");
        deliver(*window, {record});
        QVERIFY(waitFor([&] { return !window->arwDownloadImage()->isVisible() && window->ArtworkDownloadFileQOZ().isNull(); }));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(record->ProductImage.isNull(), !size.isValid());
        QCOMPARE(window->ArtworkBackdropQOZ().isNull(), !size.isValid());
        if (size.isValid()) {
            const QImage picture = record->ProductImage.image();
            QCOMPARE(picture.size(), size);
            QCOMPARE(PictureFixtures::edgeHolding(picture, QColor(255, 0, 0)), red);
        }
    }

    // An address that streams junk without end: the download gives up at its size limit and
    // leaves no file behind; an ordinary cover still comes and shows.
    void endlessArtworkStopsAtTheSizeLimit()
    {
        JunkStream::Server junk;
        QVERIFY(junk.start(3 * HTTPSocketQOZ::DefaultMaximumContentSize));
        server.handler = [](const Request&) {
            Response r;
            r.body = finderPng(728, 364);
            return r;
        };
        auto window = newWindow();
        // What the download takes into its file, and how it ends.
        auto* socket = window->findChild<HTTPSocketQOZ*>(QStringLiteral("sktDownloadImage"));
        QVERIFY(socket);
        QObject watcher;
        qint64 written = 0;
        QList<qint64> errors;
        connect(socket, &HTTPSocketQOZ::ReceivingProgressed, &watcher,
                [&](qint64 received, qint64, const QByteArray&) { written = received; });
        connect(socket, &HTTPSocketQOZ::Error, &watcher, [&](const RuntimeException& error) { errors.append(error.ErrorNumber); });
        auto endless = hit(QStringLiteral("Aardvark"));
        endless->ArtworkURL = junk.url(QStringLiteral("/endless.png"));
        auto cover = hit(QStringLiteral("Zebra"));
        cover->ArtworkURL = server.base() + QStringLiteral("/cover.png");
        deliver(*window, {endless, cover});
        QCOMPARE(window->CurrentViewedItem(), endless);
        const FolderItem file = window->ArtworkDownloadFileQOZ();
        QVERIFY(!file.isNull());
        QVERIFY(waitFor([&] { return !window->arwDownloadImage()->isVisible() && window->ArtworkDownloadFileQOZ().isNull(); },
                        120000));
        QCOMPARE(errors, QList<qint64>{HTTPSocketQOZ::ErrorAnswerTooLarge});
        QVERIFY2(written <= HTTPSocketQOZ::DefaultMaximumContentSize, qPrintable(QString::number(written)));
        QVERIFY(waitFor([&] { return junk.closed() == 1; }));
        QVERIFY(!QFile::exists(file.path()));
        QVERIFY(endless->ProductImage.isNull());
        QVERIFY(window->ArtworkBackdropQOZ().isNull());

        select(*window, rowOf(*window, cover));
        QVERIFY(waitFor([&] { return !window->ArtworkBackdropQOZ().isNull(); }));
        QCOMPARE(cover->ProductImage.image().size(), QSize(728, 364));
    }

    // A picture asked for one record never lands in another that was selected meanwhile; the
    // record still selected keeps its picture and shows it again without a download.
    void artworkBelongsToItsRecord()
    {
        server.handler = [](const Request&) {
            Response r;
            r.body = finderPng(30, 30);
            return r;
        };
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), true);
        auto window = newWindow();
        auto first = hit(QStringLiteral("Alpha"));
        first->ArtworkURL = server.base() + QStringLiteral("/first.png");
        auto second = hit(QStringLiteral("Beta"));
        deliver(*window, {first, second});
        QCOMPARE(window->CurrentViewedItem(), first);
        // The user moves on before the picture has come.
        select(*window, rowOf(*window, second));
        settle(600);
        QVERIFY(second->ProductImage.isNull());
        QVERIFY(window->ArtworkBackdropQOZ().isNull());
        QVERIFY(!window->ToolbarButtonEnabledQOZ(QStringLiteral("btnAutoFillArtwork")));

        // Back on the first record its picture is fetched, kept and shown again from memory.
        select(*window, rowOf(*window, first));
        QVERIFY(waitFor([&] { return !first->ProductImage.isNull(); }));
        QVERIFY(!window->ArtworkBackdropQOZ().isNull());
        const qsizetype asked = server.requests.size();
        select(*window, rowOf(*window, second));
        select(*window, rowOf(*window, first));
        QVERIFY(!window->ArtworkBackdropQOZ().isNull());
        settle(200);
        QCOMPARE(server.requests.size(), asked);
        QVERIFY(second->ProductImage.isNull());
    }

    void buttonStates_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty list") << 0 << -1 << "";
        QTest::newRow("rows, no selection") << 3 << -1 << "btnNext";
        QTest::newRow("first of three") << 3 << 0 << "btnCreate btnAutoFillText btnNext";
        QTest::newRow("last of three") << 3 << 2 << "btnCreate btnAutoFillText btnPrevious";
        QTest::newRow("single row") << 1 << 0 << "btnCreate btnAutoFillText";
    }

    void buttonStates()
    {
        QFETCH(int, rows);
        QFETCH(int, selected);
        QFETCH(QString, enabled);
        auto window = newWindow();
        QList<std::shared_ptr<TK3Record>> records;
        for (int i = 0; i < rows; ++i)
            records << hit(QStringLiteral("Row %1").arg(i));
        deliver(*window, records);
        select(*window, selected);
        QStringList on;
        for (const char* id : {"btnCreate", "btnAutoFillText", "btnAutoFillArtwork", "btnDownloadArtwork", "btnPrevious", "btnNext"}) {
            if (window->ToolbarButtonEnabledQOZ(QString::fromLatin1(id)))
                on << QString::fromLatin1(id);
        }
        QCOMPARE(on.join(QLatin1Char(' ')), enabled);
        // The View menu's Previous and Next follow the same rules, and a refused one does nothing.
        window->Event_EnableMenuItems();
        QCOMPARE(MenuBarMain::Shared()->Item(QStringLiteral("ViewNext"))->isEnabled(), enabled.contains("btnNext"));
        QCOMPARE(MenuBarMain::Shared()->Item(QStringLiteral("ViewPrevious"))->isEnabled(), enabled.contains("btnPrevious"));
        const qint64 before = window->lstFoundItems()->ListIndex();
        QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewPrevious")));
        QCOMPARE(window->lstFoundItems()->ListIndex(), enabled.contains("btnPrevious") ? before - 1 : before);
    }

    // Next on the last row keeps it; Previous on the first row clears the selection.
    void stepsAtTheEnds()
    {
        auto window = newWindow();
        deliver(*window, {hit(QStringLiteral("One")), hit(QStringLiteral("Two"))});
        select(*window, 1);
        window->ToolbarHandleClickQOZ(QStringLiteral("btnNext"));
        QCOMPARE(window->lstFoundItems()->ListIndex(), qint64(1));
        select(*window, 0);
        window->ToolbarHandleClickQOZ(QStringLiteral("btnPrevious"));
        QCOMPARE(window->lstFoundItems()->ListIndex(), qint64(-1));
        QCOMPARE(window->lblItemTitle()->text(), QStringLiteral("No item"));
        window->ToolbarHandleClickQOZ(QStringLiteral("btnNext"));
        QCOMPARE(window->lstFoundItems()->ListIndex(), qint64(0));
    }

    // Create hands a copy of the viewed record to the first visible library window.
    void createGoesToTheVisibleLibrary()
    {
        auto window = newWindow();
        const auto record = hit(QStringLiteral("Dune"));
        record->ArtworkURL = QStringLiteral("https://127.0.0.1:1/none.png");
        CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
        deliver(*window, {record});

        window->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
        QCOMPARE(beeps, 1);

        FakeLibrary back;
        back.show();
        FakeLibrary front;
        front.show();
        WindowListQOZ::BringToFront(&front);
        front.hide();
        window->ToolbarHandleClickQOZ(QStringLiteral("btnCreate"));
        QCOMPARE(beeps, 1);
        QVERIFY(front.created.isEmpty());
        QCOMPARE(back.created.size(), 1);
        QVERIFY(back.created.first() != record);
        QCOMPARE(back.created.first()->Title, QStringLiteral("Dune"));
        QCOMPARE(back.artwork, QList<bool>({false}));
        // The found record stays in the list.
        QCOMPARE(window->CurrentViewedItem(), record);
    }

    // Auto-Fill writes the searched code into the found record, as typed, then hands it to the
    // item editor in front. An ISBN is told by its count of digits, hyphens or not.
    void autoFillWritesTheSearchedCode_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::newRow("ISBN-13 with hyphens") << "ISBN" << "978-0-306-40615-7" << "ISBN13";
        QTest::newRow("ISBN-13 plain") << "ISBN" << "9780306406157" << "ISBN13";
        QTest::newRow("ISBN-10 with hyphens") << "ISBN" << "0-306-40615-2" << "ISBN";
        QTest::newRow("ISBN-10 ending in X") << "ISBN" << "0-8044-2957-X" << "ISBN";
        QTest::newRow("UPC") << "UPC" << "036000291452" << "UPC";
        QTest::newRow("EAN") << "EAN" << "4006381333931" << "EAN";
        QTest::newRow("UPC without query") << "UPC" << "" << "";
        QTest::newRow("keyword") << "" << "dune" << "";
    }

    void autoFillWritesTheSearchedCode()
    {
        QFETCH(QString, provider);
        QFETCH(QString, query);
        QFETCH(QString, field);
        auto window = newWindow();
        const auto record = hit(QStringLiteral("Found"));
        deliver(*window, {record});
        window->barSearch()->LastSearchQuery = query;
        window->SetCurrentSearchProvider(provider);

        // No item editor: the alert, and the record is left alone.
        window->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QCOMPARE(beeps, 1);
        QVERIFY(record->ISBN.isEmpty() && record->ISBN13.isEmpty() && record->UPC.isEmpty() && record->EAN.isEmpty());

        FakeEditor editor;
        editor.show();
        WindowListQOZ::BringToFront(&editor);
        wndWebFinder::ItemEditorHooks& hooks = wndWebFinder::EditorHooks();
        hooks.IsItemEditor = [&editor](QWidget* w) { return w == &editor; };
        hooks.AutoFillFromWeb = [](QWidget* w, const TK3Record& found) { static_cast<FakeEditor*>(w)->filled << found; };
        window->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillText"));
        QCOMPARE(editor.filled.size(), 1);
        const QMap<QString, QString> codes{{"ISBN", record->ISBN}, {"ISBN13", record->ISBN13}, {"UPC", record->UPC}, {"EAN", record->EAN}};
        for (auto it = codes.cbegin(); it != codes.cend(); ++it)
            QCOMPARE(it.value(), it.key() == field ? query : QString());
        QCOMPARE(editor.filled.first().ISBN13, record->ISBN13);
    }

    void autoFillArtwork()
    {
        auto window = newWindow();
        const auto record = hit(QStringLiteral("Pictured"));
        record->ArtworkURL = QStringLiteral("https://example.invalid/p.png");
        QImage picture(10, 10, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        record->ProductImage = picture;
        deliver(*window, {record});
        QVERIFY(window->ToolbarButtonEnabledQOZ(QStringLiteral("btnAutoFillArtwork")));
        FakeEditor editor;
        editor.show();
        WindowListQOZ::BringToFront(&editor);
        wndWebFinder::ItemEditorHooks& hooks = wndWebFinder::EditorHooks();
        hooks.IsItemEditor = [&editor](QWidget* w) { return w == &editor; };
        hooks.AutoFillArtwork = [](QWidget* w, const QString& address, const QImage& image) {
            static_cast<FakeEditor*>(w)->artworkAddresses << address;
            static_cast<FakeEditor*>(w)->pictures << image;
        };
        window->ToolbarHandleClickQOZ(QStringLiteral("btnAutoFillArtwork"));
        QCOMPARE(editor.artworkAddresses, QStringList({QStringLiteral("https://example.invalid/p.png")}));
        QCOMPARE(editor.pictures.first().pixelColor(2, 2), QColor(Qt::blue));
    }

    // Closing the window halts its lookup and its download: nothing arrives afterwards and no
    // temporary file stays behind.
    void closingStopsEverything()
    {
        server.handler = [](const Request&) {
            Response r;
            r.hang = true;
            return r;
        };
        auto* window = new wndWebFinder();
        window->ConfigureControls();
        window->show();
        QPointer<wndWebFinder> guard(window);
        auto record = hit(QStringLiteral("Slow"));
        record->ArtworkURL = server.base() + QStringLiteral("/slow.png");
        deliver(*window, {record});
        const FolderItem file = window->ArtworkDownloadFileQOZ();
        QVERIFY(!file.isNull());
        window->barSearch()->txtSearch()->setText(QStringLiteral("slow"));
        window->barSearch()->ForcePerformSearch();
        TK3WebFinderQOZ* finder = window->xWebFinder();
        QVERIFY(finder->CurrentlySearching);
        QVERIFY(window->close());
        QVERIFY(waitFor([&] { return guard.isNull(); }));
        QVERIFY(!QFile::exists(file.path()));
        // The saved state brings the toolbar back next time.
        QVERIFY(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowWebFinder")).ToolbarVisible);
    }

    // How a lookup that found nothing ends: a failure of a service is said in the status line
    // (the last one when several failed), never as an honest empty answer. A hit of another
    // service still counts.
    void lookupStatus_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("status"); // one that ends in "*": its start
        const QString books503 = QStringLiteral("Google Books Error: The service answered with the HTTP status 503.");
        QTest::newRow("Google Books 503") << "books:503" << 0 << books503;
        QTest::newRow("Google Books HTML page")
            << "books:html" << 0 << "Google Books Error: The answer of the service could not be read.";
        // The connection's own words for a body cut short.
        QTest::newRow("Google Books cut short") << "books:cut" << 0 << "Google Books Error: *";
        QTest::newRow("Google Books redirection to http")
            << "books:http" << 0
            << "Google Books Error: The server redirected the request from a secure to an insecure address, which was refused.";
        QTest::newRow("Google Books over 32 MiB")
            << "books:huge" << 0
            << "Google Books Error: The answer is larger than the "
                   + QLocale().formattedDataSize(HTTPSocketQOZ::DefaultMaximumContentSize) + " allowed for it.";
        QTest::newRow("Google Books silent")
            << "books:silent" << 0 << "Google Books Error: The request timed out: the server sent nothing for 1 second(s).";
        QTest::newRow("OMDb 401") << "omdb:401" << 0 << "OMDB Error: The service answered with the HTTP status 401.";
        QTest::newRow("Walmart first page past its own timer")
            << "walmart:silent" << 0 << "Walmart Error: The request timed out: it took longer than 1 second(s).";
        QTest::newRow("Walmart first page 403")
            << "walmart:403" << 0 << "Walmart Error: The service answered with the HTTP status 403.";
        QTest::newRow("UPC database 500") << "upc:500" << 0 << "UPCDatabase Error: The server answered with the HTTP status 500.";
        QTest::newRow("Google Books 503 beside OMDb's Movie not found!") << "books:503 omdb:none" << 0 << books503;
        QTest::newRow("Google Books 503, then OMDb 401: the last")
            << "books:503 omdb:401" << 0 << "OMDB Error: The service answered with the HTTP status 401.";
        // Must not change.
        QTest::newRow("Google Books 503 beside OMDb's one hit") << "books:503 omdb:one" << 1 << "1 result";
        QTest::newRow("Google Books three volumes") << "books:three" << 3 << "3 results";
        // One item found by two services is listed twice.
        QTest::newRow("Google Books and OMDb both find Volume A") << "books:three omdb:one" << 4 << "4 results";
        QTest::newRow("Google Books no volume") << "books:none" << 0 << "No results found!";
        QTest::newRow("OMDb Movie not found!") << "omdb:none" << 0 << "No results found!";
        QTest::newRow("Amazon search without items") << "amazon:none" << 0 << "No results found!";
        QTest::newRow("UPC database hit without description") << "upc:untitled" << 0 << "No results found!";
    }

    void lookupStatus()
    {
        QFETCH(QString, plan);
        QFETCH(int, rows);
        QFETCH(QString, status);
        const LookupRun run = runLookup(plan);
        QVERIFY2(!run.statuses.contains(QStringLiteral("(the lookup did not end)")), qPrintable(run.statuses.join('|')));
        QCOMPARE(run.window->lstFoundItems()->ListCount(), qint64(rows));
        const QString shown = run.window->lblStatus()->text();
        if (status.endsWith(QLatin1Char('*')))
            QVERIFY2(shown.startsWith(status.chopped(1)) && shown.size() >= status.size(), qPrintable(shown));
        else
            QCOMPARE(shown, status);
        QVERIFY(!run.window->arwBusy()->isVisible());
        // The status line says it all: no box.
        QCOMPARE(run.boxes, QStringList());
        // Every failure still passes through the status and the debug log as it happens.
        for (const QString& line : run.statuses) {
            if (line.contains(QLatin1String(" Error: ")))
                QVERIFY2(run.logged.contains(line), qPrintable(line));
        }
        if (shown.contains(QLatin1String(" Error: ")))
            QVERIFY(run.statuses.contains(shown));
    }

    // A later request of a search that fails keeps the hits its earlier requests read, and its
    // failure still passes through the status line as it happens. How each searcher goes on after
    // such a request is its own: a Walmart page ends the search, a Goodreads detail that is refused
    // or unreadable lets the chain go on, one that fails as a transfer ends it.
    void laterRequestFailures_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("failure"); // the start of the failure shown meanwhile; "" for none
        QTest::addColumn<QStringList>("isbns"); // of the rows in their order, where the service gives any
        const QStringList chainEnded{"0000000101", "", ""};
        const QStringList chainWentOn{"0000000101", "", "0000000103"};
        for (const char* kind : {"cut", "html", "empty", "http", "huge"}) {
            // An answer over the size limit says so: read whole, the junk would be only unreadable.
            const QString error = qstrcmp(kind, "huge") == 0 ? QStringLiteral("Walmart Error: The answer is larger than ")
                                                             : QStringLiteral("Walmart Error: ");
            QTest::addRow("Walmart page 2 %s", kind) << QStringLiteral("walmart:of50 walmart/2:%1").arg(kind) << 25
                                                     << error << QStringList();
            QTest::addRow("Walmart page 3 %s", kind) << QStringLiteral("walmart:of75 walmart/3:%1").arg(kind) << 50
                                                     << error << QStringList();
        }
        for (const char* kind : {"cut", "http", "huge", "silent"})
            QTest::addRow("Goodreads detail 2 %s", kind)
                << QStringLiteral("goodreads:three goodreads/3:%1").arg(kind) << 3 << "Good Reads Error: " << chainEnded;
        // Must not change.
        QTest::newRow("Walmart page 2 503") << "walmart:of50 walmart/2:503" << 25 << "" << QStringList();
        QTest::newRow("Walmart page 2 silent") << "walmart:of50 walmart/2:silent" << 25 << "" << QStringList();
        QTest::newRow("Walmart both pages sound") << "walmart:of50" << 50 << "" << QStringList();
        QTest::newRow("Walmart page 3 503") << "walmart:of75 walmart/3:503" << 50 << "" << QStringList();
        QTest::newRow("Walmart page 3 silent") << "walmart:of75 walmart/3:silent" << 50 << "" << QStringList();
        QTest::newRow("Goodreads detail 2 404") << "goodreads:three goodreads/3:404" << 3 << "" << chainWentOn;
        QTest::newRow("Goodreads detail 2 503") << "goodreads:three goodreads/3:503" << 3 << "" << chainWentOn;
        QTest::newRow("Goodreads detail 2 HTML") << "goodreads:three goodreads/3:html" << 3 << "" << chainWentOn;
        QTest::newRow("Goodreads details sound")
            << "goodreads:three" << 3 << "" << QStringList{"0000000101", "0000000102", "0000000103"};
    }

    void laterRequestFailures()
    {
        QFETCH(QString, plan);
        QFETCH(int, rows);
        QFETCH(QString, failure);
        QFETCH(QStringList, isbns);
        const LookupRun run = runLookup(plan);
        QVERIFY2(!run.statuses.contains(QStringLiteral("(the lookup did not end)")), qPrintable(run.statuses.join('|')));
        QCOMPARE(run.window->lstFoundItems()->ListCount(), qint64(rows));
        QCOMPARE(run.window->lblStatus()->text(), QStringLiteral("%1 results").arg(rows));
        QCOMPARE(run.boxes, QStringList());
        QStringList failures;
        for (const QString& line : run.statuses) {
            if (line.contains(QLatin1String(" Error: ")))
                failures << line;
        }
        QCOMPARE(failures.size(), failure.isEmpty() ? 0 : 1);
        if (!failure.isEmpty())
            QVERIFY2(failures.first().startsWith(failure), qPrintable(failures.first()));
        if (!isbns.isEmpty()) {
            QStringList found;
            for (qint64 row = 0; row < run.window->lstFoundItems()->ListCount(); ++row)
                found << run.window->FoundRecordAt(row)->ISBN;
            QCOMPARE(found, isbns);
        }
    }
};

QTEST_MAIN(TestWndWebFinder)
#include "tst_wndWebFinder.moc"

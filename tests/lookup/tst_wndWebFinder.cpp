#include "CanvasQOZ.h"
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
#include "ToolbandSearchBarQOZ.h"
#include "WebFinderHost.h"
#include "WebSearcherBase.h"
#include "WindowListQOZ.h"
#include "wndWebFinder.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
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

} // namespace

class TestWndWebFinder : public QObject
{
    Q_OBJECT

private:
    Server server;
    std::unique_ptr<LookupSettings> settings;
    int beeps = 0;

    // A window as Engine::SearchForNewWebItem makes it, with only Best Buy on.
    std::unique_ptr<wndWebFinder> newWindow()
    {
        auto window = std::make_unique<wndWebFinder>();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->ConfigureControls();
        window->xWebFinder()->AdapterCreatedQOZ = [](QObject* adapter) {
            if (auto* searcher = qobject_cast<WebSearcherBase*>(adapter))
                searcher->SetRequestTimeOut(2);
        };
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
};

QTEST_MAIN(TestWndWebFinder)
#include "tst_wndWebFinder.moc"

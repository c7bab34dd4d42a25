// The item editor's artwork download against a loopback HTTPS server of the test authority: what
// is taken as the item's picture, the busy bar, the temporary file, and closing mid-download.

#include "CoreBasicUI.h"
#include "FolderItem.h"
#include "HTTPSocketQOZ.h"
#include "ItemEditorHost.h"
#include "JunkStreamServer.h"
#include "LibraryContents.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"
#include "TlsTestServer.h"
#include "wndItemDetails.h"

#include <QBuffer>
#include <QDir>
#include <QtTest>

using TlsTest::Request;
using TlsTest::Response;

namespace {

class FakeLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryContents contents;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return contents; }
    bool ItemEditorDocumentHasFile() const override { return false; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        return std::make_shared<TK3Record>(edited);
    }
    void ItemEditorLend(const QString&) override {}
    void ItemEditorSaveDocument() override {}
};

QByteArray png(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList tempFiles()
{
    return QDir(FolderItem::temporaryFolder().path()).entryList({QStringLiteral("QOZTemp-*")}, QDir::Files);
}

} // namespace

class tst_ItemEditorArtwork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void redirectToAnotherHost();
    void droppedConnectionPastesNothing();
    void noAddressNoDownload();
    void secondDownloadReplacesTheFirst();
    void closingMidDownloadRunsNoHandler();
    void endlessAnswerStopsAtTheSizeLimit();

private:
    TlsTest::TlsServer server;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<FakeLibrary> library;
    QPointer<wndItemDetails> editor;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    // Starts a download of address and waits for its end (the busy bar gone).
    void download(const QString& address)
    {
        editor->item_copy->ArtworkURL = address;
        editor->LoadArtwork();
        QVERIFY(editor->BusyBarShowingQOZ());
        QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
    }
};

void tst_ItemEditorArtwork::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("No TLS backend available");
    QVERIFY(server.start());
    HTTPSocketQOZ::SetExtraCaCertificates(
        QSslCertificate::fromData(TlsTest::readFixture(QStringLiteral("test-ca.pem"))));
}

void tst_ItemEditorArtwork::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    library = std::make_unique<FakeLibrary>();
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->Title = QStringLiteral("Emma");
    editor = wndItemDetails::OpenItemEditor(*library, item, false, false);
    QVERIFY(editor);
    server.requests.clear();
}

void tst_ItemEditorArtwork::cleanup()
{
    delete editor.data();
    library.reset();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
    QVERIFY(tempFiles().isEmpty());
}

void tst_ItemEditorArtwork::answers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("a picture") << 200 << png(3, 2) << true;
    QTest::newRow("a cover") << 200 << png(728, 364) << true;
    QTest::newRow("two pixels wide") << 200 << png(2, 5) << true;
    QTest::newRow("one pixel wide") << 200 << png(1, 1) << false;
    QTest::newRow("garbage") << 200 << QByteArray("not a picture at all") << false;
    QTest::newRow("not found") << 404 << QByteArray("<html>gone</html>") << false;
    QTest::newRow("not found, with a picture for a body") << 404 << png(3, 2) << false;
    QTest::newRow("server error") << 500 << png(3, 2) << false;
}

void tst_ItemEditorArtwork::answers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, pasted);
    server.handler = [&](const Request&) {
        Response response;
        response.status = status;
        response.body = body;
        return response;
    };
    QVERIFY(!editor->Changed());
    download(server.url(QStringLiteral("/cover.png")));
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(!editor->item_copy->ProductImage.isNull(), pasted);
    QCOMPARE(editor->Changed(), pasted);
    QCOMPARE(editor->ContentHeightQOZ(), qint64(508));
}

void tst_ItemEditorArtwork::redirectToAnotherHost()
{
    TlsTest::TlsServer other;
    QVERIFY(other.start());
    other.handler = [](const Request&) {
        Response response;
        response.body = png(4, 4);
        return response;
    };
    const QString target = QStringLiteral("https://localhost:%1/moved.png").arg(other.serverPort());
    server.handler = [&](const Request&) {
        Response response;
        response.status = 301;
        response.headers = {{"Location", target.toUtf8()}};
        return response;
    };
    download(server.url(QStringLiteral("/cover.png")));
    QCOMPARE(other.requests.size(), 1);
    QVERIFY(!editor->item_copy->ProductImage.isNull());
}

void tst_ItemEditorArtwork::droppedConnectionPastesNothing()
{
    auto dropping = std::make_unique<TlsTest::TlsServer>();
    QVERIFY(dropping->start());
    bool asked = false;
    dropping->handler = [&](const Request&) {
        asked = true;
        Response response;
        response.hang = true;
        return response;
    };
    editor->item_copy->ArtworkURL = dropping->url(QStringLiteral("/cover.png"));
    editor->LoadArtwork();
    QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
    dropping.reset(); // closes the connection without an answer
    QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(!editor->Changed());
}

void tst_ItemEditorArtwork::noAddressNoDownload()
{
    editor->item_copy->ArtworkURL = QString();
    editor->LoadArtwork();
    QVERIFY(!editor->BusyBarShowingQOZ());
    QCOMPARE(editor->ContentHeightQOZ(), qint64(508));
    QVERIFY(tempFiles().isEmpty());
    QCOMPARE(server.requests.size(), 0);
}

void tst_ItemEditorArtwork::secondDownloadReplacesTheFirst()
{
    server.handler = [](const Request& request) {
        Response response;
        if (request.path == "/slow.png")
            response.hang = true;
        else
            response.body = png(5, 3);
        return response;
    };
    editor->item_copy->ArtworkURL = server.url(QStringLiteral("/slow.png"));
    editor->LoadArtwork();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 15000);
    QCOMPARE(editor->ContentHeightQOZ(), qint64(534));
    QCOMPARE(tempFiles().size(), 1);
    editor->item_copy->ArtworkURL = server.url(QStringLiteral("/fast.png"));
    editor->LoadArtwork();
    QCOMPARE(editor->ContentHeightQOZ(), qint64(534));
    QCOMPARE(tempFiles().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!editor->BusyBarShowingQOZ(), 15000);
    QCOMPARE(editor->ContentHeightQOZ(), qint64(508));
    QCOMPARE(editor->item_copy->ProductImage.image().width(), 5);
}

void tst_ItemEditorArtwork::closingMidDownloadRunsNoHandler()
{
    bool asked = false;
    server.handler = [&](const Request&) {
        asked = true;
        Response response;
        response.hang = true;
        return response;
    };
    QSignalSpy pictures(editor.data(), &wndItemDetails::ItemPictureChangedQOZ);
    editor->item_copy->ArtworkURL = server.url(QStringLiteral("/cover.png"));
    editor->LoadArtwork();
    QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
    editor->discard_changes_on_close = true;
    QVERIFY(editor->close());
    QTRY_VERIFY(!editor);
    QTest::qWait(200);
    QCOMPARE(pictures.count(), 0);
}

void tst_ItemEditorArtwork::endlessAnswerStopsAtTheSizeLimit()
{
    JunkStream::Server junk;
    QVERIFY(junk.start(3 * HTTPSocketQOZ::DefaultMaximumContentSize));
    // What the download takes into its file, and how it ends.
    QObject watcher;
    qint64 written = 0;
    QList<qint64> errors;
    connect(editor->sktDownloadImage(), &HTTPSocketQOZ::ReceivingProgressed, &watcher,
            [&](qint64 received, qint64, const QByteArray&) { written = received; });
    connect(editor->sktDownloadImage(), &HTTPSocketQOZ::Error, &watcher,
            [&](const RuntimeException& error) { errors.append(error.ErrorNumber); });
    editor->item_copy->ArtworkURL = junk.url(QStringLiteral("/cover.png"));
    editor->LoadArtwork();
    QVERIFY(editor->BusyBarShowingQOZ());
    QVERIFY(QTest::qWaitFor([&] { return !editor->BusyBarShowingQOZ(); }, 120000));
    QCOMPARE(errors, QList<qint64>{HTTPSocketQOZ::ErrorAnswerTooLarge});
    QVERIFY2(written <= HTTPSocketQOZ::DefaultMaximumContentSize, qPrintable(QString::number(written)));
    QTRY_COMPARE_WITH_TIMEOUT(junk.closed(), 1, 15000);
    QVERIFY(editor->item_copy->ProductImage.isNull());
    QVERIFY(!editor->Changed());
    QVERIFY(tempFiles().isEmpty());
}

QTEST_MAIN(tst_ItemEditorArtwork)
#include "tst_ItemEditorArtwork.moc"

#include "CheckboxQOZ.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "FolderItem.h"
#include "HTTPSocketQOZ.h"
#include "LegacyUpdateEngine.h"
#include "NoticeBrowserQOZ.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "TlsTestServer.h"
#include "URLOpenerQOZ.h"
#include "ccSoftwareUpdate.h"
#include "wndUpdateAvailable.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace TlsTest;

namespace {

UpdateOffer offer(const QString& version = QStringLiteral("5.2"))
{
    UpdateOffer o;
    o.version = version;
    o.downloadURL = QStringLiteral("https://127.0.0.1/get/Setup.exe");
    o.requirements = QStringLiteral("Windows 10 or later");
    o.releaseNotesPage = LegacyUpdateEngine::ReleaseNotesPage(
        QStringLiteral("<h3>Faster search</h3><p>See <a href='https://www.example.com/notes'>the notes</a>."
                       "<img src='https://tracker.example/pixel.png'></p>"));
    return o;
}

void saveGrab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// The update-available window: its boxes, what "Download" does here, and the download loop against
// a loopback server (for a build that has a signature check).
class tst_UpdateAvailableWindow : public QObject
{
    Q_OBJECT

private:
    TlsServer server;
    std::function<Response(const Request&)> handler;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QList<QUrl> opened;
    QList<FolderItem> launched;
    QPointer<wndUpdateAvailable> window;
    std::unique_ptr<QTemporaryDir> downloads;

    QString headlines() const
    {
        QStringList all;
        for (const auto& m : messages)
            all << m.headline;
        return all.join(QLatin1Char('|'));
    }

    // Downloads path from the server and waits for the download to end, one way or the other.
    void download(const QString& path)
    {
        window->BeginDownload(server.url(path));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionStop);
        QTRY_VERIFY_WITH_TIMEOUT(window->btnDownload->text() != wndUpdateAvailable::kCaptionStop, 15000);
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request& r) { return handler ? handler(r) : Response(); };
        HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
        QCoreApplication::setApplicationVersion(QStringLiteral("5.1.4"));
        CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
        URLOpenerQOZ::SetURLOpener([this](const QUrl& u) { opened << u; });
        wndUpdateAvailable::SetInstallerLauncher([this](const FolderItem& f) { launched << f; });
    }

    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("CheckUpdatesAtStartup"), true);
        CorePreferences::Load();
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        downloads = std::make_unique<QTemporaryDir>();
        wndUpdateAvailable::SetDestinationFolderProvider([this] { return FolderItem(downloads->path()); });
        wndUpdateAvailable::SetSignatureVerifier({});
        messages.clear();
        opened.clear();
        launched.clear();
        handler = nullptr;
        server.requests.clear();
        window = wndUpdateAvailable::Present(offer());
    }

    void cleanup()
    {
        delete window.data();
        prefs.reset();
    }

    void opensFilled()
    {
        QVERIFY(window->isVisible());
        QCOMPARE(window->objectName(), QStringLiteral("wndUpdateAvailable"));
        QCOMPARE(window->property("foundVersion").toString(), QStringLiteral("5.2"));
        QCOMPARE(window->lblMessage->text(), QStringLiteral("A new version of Stackhaven is available!"));
        QCOMPARE(window->lblThixVersionName->text(), QStringLiteral("Installed Version: 5.1.4"));
        QCOMPARE(window->lblCurrentVersion->text(), QStringLiteral("What's new in version 5.2:"));
        QCOMPARE(window->lblRequirements->text(), QStringLiteral("Windows 10 or later"));
        QVERIFY(window->lblInstalledOSVersion->text() != QStringLiteral("--"));
        QVERIFY(window->htmlReleaseNotes->toPlainText().contains(QStringLiteral("Faster search")));
        QVERIFY(window->chkUpdates->Value());
        QVERIFY(!window->chkDoNotRemind->Value());
        QVERIFY(!window->progDownload->isVisible());
        QVERIFY(!window->lblDownloadProgress->isVisible());
        QVERIFY(window->btnDownload->isDefault());
        saveGrab(window, QStringLiteral("wndUpdateAvailable"));
        window->resize(800, 500);
        QCoreApplication::processEvents();
        // The notes take up the change of size; the buttons keep to the bottom right.
        QCOMPARE(window->htmlReleaseNotes->width(), 526 + 150);
        QCOMPARE(window->btnDownload->geometry().right() + 1, 800 - 20);
        saveGrab(window, QStringLiteral("wndUpdateAvailable-resized"));
    }

    void serverTextIsNotMarkup()
    {
        delete window.data();
        UpdateOffer o = offer(QStringLiteral("5.2<img src='x'>"));
        o.requirements = QStringLiteral("<b>8 GB</b>");
        window = wndUpdateAvailable::Present(o);
        QCOMPARE(window->lblRequirements->textFormat(), Qt::PlainText);
        QCOMPARE(window->lblCurrentVersion->textFormat(), Qt::PlainText);
        QCOMPARE(window->lblRequirements->text(), QStringLiteral("<b>8 GB</b>"));
    }

    void releaseNoteLinkGoesToOpener()
    {
        QList<QUrl> viaSignal;
        connect(window->htmlReleaseNotes, &NoticeBrowserQOZ::linkOpened, this, [&](const QUrl& u) { viaSignal << u; });
        emit window->htmlReleaseNotes->anchorClicked(QUrl(QStringLiteral("https://www.example.com/notes")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/notes"))});
        QVERIFY(window->htmlReleaseNotes->toPlainText().contains(QStringLiteral("Faster search")));
    }

    void ignoredVersionPresetsBoxWithoutWriting()
    {
        delete window.data();
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateIgnoreVersion"), QStringLiteral("5.2"));
        CorePreferences::SetPrefsValue(QStringLiteral("CheckUpdatesAtStartup"), false);
        window = wndUpdateAvailable::Present(offer());
        QVERIFY(window->chkDoNotRemind->Value());
        QVERIFY(!window->chkUpdates->Value());
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateIgnoreVersion")), QStringLiteral("5.2"));
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
    }

    void doNotRemindBox()
    {
        window->chkDoNotRemind->click();
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateIgnoreVersion")), QStringLiteral("5.2"));
        // Clearing deletes the setting, whatever version it held.
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateIgnoreVersion"), QStringLiteral("4.0"));
        window->chkDoNotRemind->click();
        QVERIFY(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateIgnoreVersion")).isEmpty());
    }

    void periodicBoxFollowsInOpenPane()
    {
        ccSoftwareUpdate pane;
        pane.show();
        QVERIFY(pane.chkSUCheckAtStartup->Value());
        int paneWrites = 0;
        connect(pane.chkSUCheckAtStartup, &CheckboxQOZ::Action, this, [&] {
            if (!pane.assigning_values)
                ++paneWrites;
        });
        window->chkUpdates->click();
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
        QVERIFY(!pane.chkSUCheckAtStartup->Value());
        QCOMPARE(paneWrites, 0);
        window->chkUpdates->click();
        QVERIFY(pane.chkSUCheckAtStartup->Value());
        QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
    }

    void downloadOpensHomePageHere()
    {
        // No signature check in this build: nothing is fetched; the maker's page opens instead.
        window->btnDownload->click();
        QCOMPARE(opened, QList<QUrl>{CoreWhiteLabel::HomePageURL()});
        QTRY_VERIFY(window.isNull());
        QVERIFY(server.requests.isEmpty());
    }

    void returnPressesDownload_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        for (const char* focus : {"check box", "release notes", "nothing"}) {
            QTest::addRow("%s, Return", focus) << focus << int(Qt::Key_Return);
            QTest::addRow("%s, Enter", focus) << focus << int(Qt::Key_Enter);
        }
    }
    void returnPressesDownload()
    {
        // Download, as pressed: the maker's page opens and the window closes.
        QFETCH(QString, focus);
        QFETCH(int, key);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = window;
        if (focus == QLatin1String("check box"))
            target = window->chkUpdates;
        else if (focus == QLatin1String("release notes"))
            target = window->htmlReleaseNotes;
        QVERIFY(TestSupport::FocusOn(target, window));
        TestSupport::PressReturnKey(target, key);
        QCOMPARE(opened, QList<QUrl>{CoreWhiteLabel::HomePageURL()});
        QTRY_VERIFY(window.isNull());
    }

    void downloadWithoutInstallerAddressOpensHomePage()
    {
        wndUpdateAvailable::SetSignatureVerifier([](const FolderItem&) { return true; });
        window->DownloadURL.clear();
        window->btnDownload->click();
        QCOMPARE(opened.size(), 1);
        QTRY_VERIFY(window.isNull());
    }

    void downloadFollowsRedirectAndNamesFromFinalAddress()
    {
        handler = [](const Request& r) {
            Response resp;
            if (r.path == "/get/latest") {
                resp.status = 302;
                resp.headers << qMakePair(QByteArray("Location"), QByteArray("../files/Stackhaven%20Setup.exe?x=1"));
            } else if (r.path.startsWith("/files/Stackhaven%20Setup.exe")) {
                resp.body = QByteArray(200000, 'x');
            } else {
                resp.status = 404;
            }
            return resp;
        };
        download(QStringLiteral("/get/latest"));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionInstall);
        QCOMPARE(window->FinalFileName, QStringLiteral("Stackhaven Setup.exe"));
        QCOMPARE(window->lblDownloadProgress->text(), QStringLiteral("Download Complete"));
        QCOMPARE(window->progDownload->value(), 100);
        QCOMPARE(window->progDownload->maximum(), 100);
        QVERIFY(!window->progWheel->isVisible());
        QCOMPARE(window->DownloadedFile.size(), qint64(200000));
        QVERIFY(messages.isEmpty());
        saveGrab(window, QStringLiteral("wndUpdateAvailable-downloaded"));
    }

    // A download that fails shows why and leaves the window open and ready to try again.
    void failedDownloadShowsFailureAndKeepsRunning_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dropConnection");
        QTest::addColumn<QString>("headline");
        QTest::newRow("not found") << 404 << false << QStringLiteral("The installer could not be downloaded (HTTP status 404).");
        QTest::newRow("server error") << 500 << false
                                      << QStringLiteral("The installer could not be downloaded (HTTP status 500).");
        QTest::newRow("redirect without target") << 302 << false << QStringLiteral("Redirect Failed");
        QTest::newRow("connection dropped") << 0 << true << QStringLiteral("Error: ");
    }

    void failedDownloadShowsFailureAndKeepsRunning()
    {
        QFETCH(int, status);
        QFETCH(bool, dropConnection);
        QFETCH(QString, headline);
        QTcpServer dead;
        QString address = server.url(QStringLiteral("/get/Setup.exe"));
        if (dropConnection) {
            // A port that accepts and closes at once.
            QVERIFY(dead.listen(QHostAddress::LocalHost));
            connect(&dead, &QTcpServer::newConnection, &dead, [&dead] {
                while (QTcpSocket* s = dead.nextPendingConnection())
                    s->abort();
            });
            address = QStringLiteral("https://127.0.0.1:%1/get/Setup.exe").arg(dead.serverPort());
        }
        handler = [status](const Request&) {
            Response r;
            r.status = status;
            r.body = "<html>gone</html>";
            return r;
        };
        window->BeginDownload(address);
        QTRY_VERIFY_WITH_TIMEOUT(window->btnDownload->text() != wndUpdateAvailable::kCaptionStop, 15000);
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionDownload);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().headline.startsWith(headline), qPrintable(messages.first().headline));
        QVERIFY(!window->progDownload->isVisible());
        QVERIFY(!window->progWheel->isVisible());
        QVERIFY(launched.isEmpty());
    }

    void stopReturnsToDownloadSilently()
    {
        handler = [](const Request&) {
            Response r;
            r.hang = true;
            return r;
        };
        window->BeginDownload(server.url(QStringLiteral("/get/Setup.exe")));
        QVERIFY(window->progDownload->isVisible());
        QCOMPARE(window->lblDownloadProgress->text(), QStringLiteral("Connecting..."));
        saveGrab(window, QStringLiteral("wndUpdateAvailable-downloading"));
        window->btnDownload->click();
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionDownload);
        QVERIFY(!window->progDownload->isVisible());
        QTest::qWait(100);
        QVERIFY(messages.isEmpty());
    }

    void closingDuringDownloadStopsIt()
    {
        handler = [](const Request&) {
            Response r;
            r.hang = true;
            return r;
        };
        window->BeginDownload(server.url(QStringLiteral("/get/Setup.exe")));
        window->close();
        QTRY_VERIFY(window.isNull());
        QTest::qWait(100);
        QVERIFY(messages.isEmpty());
    }

    void unverifiedInstallerIsNeverOpened()
    {
        handler = [](const Request&) {
            Response r;
            r.body = "MZ installer";
            return r;
        };
        download(QStringLiteral("/files/Setup.exe"));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionInstall);
        const FolderItem received = window->DownloadedFile;
        window->btnDownload->click();
        QVERIFY(launched.isEmpty());
        QCOMPARE(headlines(), QStringLiteral("File failed to be downloaded."));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionDownload);
        QVERIFY(QDir(downloads->path()).isEmpty());
        QVERIFY(window->isVisible());
    }

    void missingInstaller()
    {
        wndUpdateAvailable::SetSignatureVerifier([](const FolderItem&) { return true; });
        handler = [](const Request&) {
            Response r;
            r.body = "MZ installer";
            return r;
        };
        download(QStringLiteral("/files/Setup.exe"));
        QVERIFY(QFile::remove(window->DownloadedFile.path()));
        window->btnDownload->click();
        QCOMPARE(headlines(), QStringLiteral("Missing File|File failed to be downloaded."));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionDownload);
        QVERIFY(launched.isEmpty());
    }

    // A verified installer that cannot be moved is neither revealed nor opened, and the program
    // goes on running.
    void failedMoveShowsFailureAndKeepsRunning()
    {
        wndUpdateAvailable::SetSignatureVerifier([](const FolderItem&) { return true; });
        const QString gone = downloads->filePath(QStringLiteral("no-such-folder"));
        wndUpdateAvailable::SetDestinationFolderProvider([gone] { return FolderItem(gone); });
        handler = [](const Request&) {
            Response r;
            r.body = "MZ installer";
            return r;
        };
        download(QStringLiteral("/files/Setup.exe"));
        const FolderItem received = window->DownloadedFile;
        window->btnDownload->click();
        QVERIFY(launched.isEmpty());
        QVERIFY(!window.isNull());
        QVERIFY(window->isVisible());
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().headline.startsWith(QStringLiteral("The installer could not be saved")));
        QCOMPARE(window->btnDownload->text(), wndUpdateAvailable::kCaptionDownload);
        QVERIFY(received.exists());
    }

    void verifiedInstallerTakesFirstFreeName()
    {
        wndUpdateAvailable::SetSignatureVerifier([](const FolderItem&) { return true; });
        for (const char* name : {"Setup.exe", "Setup2.exe"}) {
            QFile f(downloads->filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        handler = [](const Request&) {
            Response r;
            r.body = "MZ installer";
            return r;
        };
        download(QStringLiteral("/files/Setup.exe"));
        window->btnDownload->click();
        QCOMPARE(launched.size(), 1);
        QCOMPARE(launched.first().name(), QStringLiteral("Setup3.exe"));
        QVERIFY(launched.first().exists());
        QTRY_VERIFY(window.isNull());
        QVERIFY(messages.isEmpty());
    }
};

QTEST_MAIN(tst_UpdateAvailableWindow)
#include "tst_UpdateAvailableWindow.moc"

#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "HTTPSocketQOZ.h"
#include "LegacyUpdateEngine.h"
#include "ScratchPreferences.h"
#include "TlsTestServer.h"
#include "WebNotices.h"

#include <QApplication>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QWidget>
#include <QtTest>

using namespace TlsTest;

namespace {

QByteArray feed(const QByteArray& version, const QByteArray& extra = QByteArray())
{
    return "<?xml version=\"1.0\"?><updates><other/><stackhaven><version>" + version
           + "</version><winpath>https://127.0.0.1/get/Stackhaven%20Setup.exe</winpath>"
             "<requirements_win>Windows 10</requirements_win>"
             "<releasenotes><![CDATA[<p>Faster <a href='https://example.com/x'>search</a></p>]]></releasenotes>"
           + extra + "</stackhaven></updates>";
}

} // namespace

// The version check and the announcement check against a loopback server.
class tst_UpdateCheck : public QObject
{
    Q_OBJECT

private:
    TlsServer server;
    Response next;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QList<UpdateOffer> offers;
    QList<QPair<qint64, QString>> notices;
    QList<std::tuple<qint64, qint64, bool, QString>> progress;

    // Runs one check through the update-check entry and waits for its outcome.
    void check(bool quiet)
    {
        QSignalSpy done(&CoreWhiteLabel::Relay(), &CoreWhiteLabel::ProgressRelay::progress);
        CoreBasicUI::ShowCheckForUpdates(QString(), quiet);
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && !std::get<2>(progress.last()), 15000);
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        server.handler = [this](const Request&) { return next; };
        HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
        QCoreApplication::setApplicationVersion(QStringLiteral("5.1.4"));
        CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
        LegacyUpdateEngine::SetOfferPresenter([this](const UpdateOffer& o) { offers << o; });
        WebNotices::SetNoticePresenter([this](qint64 id, const QString& html) { notices << qMakePair(id, html); });
        connect(&CoreWhiteLabel::Relay(), &CoreWhiteLabel::ProgressRelay::progress, this,
                [this](qint64 v, qint64 m, bool b, const QString& t) { progress << std::make_tuple(v, m, b, t); });
    }

    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("SoftwareUpdateLastMsg"), QStringLiteral("Not checked."));
        CorePreferences::Load();
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        CoreWhiteLabel::InstallUpdateHooks(true);
        CoreWhiteLabel::CreateWebNoticeChecker();
        server.requests.clear();
        messages.clear();
        offers.clear();
        notices.clear();
        progress.clear();
        next = Response();
    }

    void cleanup()
    {
        CoreWhiteLabel::ResetForTesting();
        prefs.reset();
    }

    void requestCarriesItsKeys()
    {
        next.body = feed("5.1.4");
        check(true);
        QCOMPARE(server.requests.size(), 1);
        const QUrl url(QString::fromLatin1(server.requests.first().path));
        QCOMPARE(url.path(), QStringLiteral("/postback/versioncheck.php"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue(QStringLiteral("fullappname"), QUrl::FullyDecoded), QStringLiteral("Stackhaven 5"));
        QCOMPARE(query.queryItemValue(QStringLiteral("appversion")), QStringLiteral("5.1.4"));
        QCOMPARE(query.queryItemValue(QStringLiteral("type")), QStringLiteral("normal"));
        QVERIFY(query.hasQueryItem(QStringLiteral("sysplatform")));
        QVERIFY(query.hasQueryItem(QStringLiteral("sysversion")));
        QVERIFY(CorePreferences::GetPrefsDateValue(QStringLiteral("SoftwareUpdateLastCheck"), QDateTime(), QString()).isValid());
        // The pane sees the check start and end.
        QCOMPARE(std::get<3>(progress.first()), QStringLiteral("Checking..."));
        QVERIFY(std::get<2>(progress.first()));
    }

    void outcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("windows");
        const QString available = QStringLiteral("An update to version %1 is available.");
        QTest::newRow("newer minor") << 200 << feed("5.2") << available.arg(QStringLiteral("5.2")) << 1;
        QTest::newRow("numbers not text") << 200 << feed("5.1.10") << available.arg(QStringLiteral("5.1.10")) << 1;
        QTest::newRow("fourth part ignored") << 200 << feed("5.1.4.9") << QStringLiteral("No new software updates were available.") << 0;
        QTest::newRow("same") << 200 << feed("5.1.4") << QStringLiteral("No new software updates were available.") << 0;
        QTest::newRow("word") << 200 << feed("beta") << QStringLiteral("This copy is newer than posted on our site!") << 0;
        QTest::newRow("error page without record")
            << 404 << QByteArray("<html><body>Not here</body></html>")
            << QStringLiteral("Software not found in Software Update XML feed.") << 0;
        QTest::newRow("record nested too deep")
            << 200 << QByteArray("<a><b><stackhaven><version>9</version></stackhaven></b></a>")
            << QStringLiteral("Software not found in Software Update XML feed.") << 0;
        QTest::newRow("not xml") << 500 << QByteArray("oops <<") << QStringLiteral("Software Update XML could not be parsed.") << 0;
    }

    void outcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(int, windows);
        next.status = status;
        next.body = body;
        check(true);
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateLastMsg")), outcome);
        QCOMPARE(offers.size(), windows);
        QVERIFY(messages.isEmpty()); // a quiet check tells nothing but a newer version
        if (windows) {
            QCOMPARE(offers.first().downloadURL, QStringLiteral("https://127.0.0.1/get/Stackhaven%20Setup.exe"));
            QCOMPARE(offers.first().requirements, QStringLiteral("Windows 10"));
            QVERIFY(offers.first().releaseNotesPage.contains(QStringLiteral("<p>Faster <a href='https://example.com/x'>search</a></p>")));
            QVERIFY(offers.first().releaseNotesPage.startsWith(QStringLiteral("<html><head><title>Update Available</title>")));
        }
    }

    void interactiveCheckTells()
    {
        next.body = feed("5.1.4");
        check(false);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, QStringLiteral("Software Update check has been run."));
        QCOMPARE(messages.first().detail, QStringLiteral("No new software updates were available."));
    }

    void ignoredVersion()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateIgnoreVersion"), QStringLiteral("5.2"));
        next.body = feed("5.2");
        check(true);
        QVERIFY(offers.isEmpty());
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateLastMsg")),
                 QStringLiteral("An update to version 5.2 is available."));
        progress.clear();
        check(false);
        QCOMPARE(offers.size(), 1);
        QVERIFY(offers.first().doNotRemind);
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateIgnoreVersion")), QStringLiteral("5.2"));
    }

    void openWindowForSameVersionStays()
    {
        QWidget window;
        window.setObjectName(QStringLiteral("wndUpdateAvailable"));
        window.setProperty("foundVersion", QStringLiteral("5.2"));
        window.show();
        next.body = feed("5.2");
        check(true);
        QVERIFY(offers.isEmpty());
        QVERIFY(window.isVisible());
        // Another version closes it and asks for a new window.
        progress.clear();
        next.body = feed("5.3");
        check(true);
        QCOMPARE(offers.size(), 1);
        QVERIFY(!window.isVisible());
    }

    void transportFailureKeepsLastCheck()
    {
        const QDateTime earlier = QDateTime::currentDateTime().addDays(-3);
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateLastCheck"), earlier);
        next.hang = true;
        server.close(); // nothing listens any more
        const QString host = CorePreferences::GetPrefsStrValue(CoreWhiteLabel::kWebServerHostKey);
        check(false);
        QVERIFY(CorePreferences::GetPrefsStrValue(QStringLiteral("SoftwareUpdateLastMsg")).startsWith(QStringLiteral("Error: ")));
        QCOMPARE(CorePreferences::GetPrefsDateValue(QStringLiteral("SoftwareUpdateLastCheck"), QDateTime(), QString()).toSecsSinceEpoch(),
                 earlier.toSecsSinceEpoch());
        QVERIFY(messages.isEmpty());
        QVERIFY(server.listen(QHostAddress::LocalHost, QUrl(QStringLiteral("https://") + host).port()));
    }

    void hostSettingTakesOnlyAHost_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("host");
        QTest::newRow("host and port") << "127.0.0.1:8443" << "127.0.0.1:8443";
        QTest::newRow("empty") << "" << CoreWhiteLabel::kDefaultWebServerHost;
        QTest::newRow("path smuggled") << "evil.example/x?" << CoreWhiteLabel::kDefaultWebServerHost;
        QTest::newRow("user info") << "me@evil.example" << CoreWhiteLabel::kDefaultWebServerHost;
    }

    void hostSettingTakesOnlyAHost()
    {
        QFETCH(QString, setting);
        QFETCH(QString, host);
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, setting);
        QCOMPARE(CoreWhiteLabel::WebServerHost(), host);
        QVERIFY(CoreWhiteLabel::UpdateCheckURL().startsWith(QStringLiteral("https://") + host + QStringLiteral("/postback/versioncheck.php?fullappname=Stackhaven%205&")));
    }

    void noticeShownOnceUntilAnswered()
    {
        next.body = "<?xml version=\"1.0\"?><notices><latestnotice><UUID>12.9</UUID>"
                    "<message><![CDATA[<b>Sale</b>]]></message></latestnotice></notices>";
        CoreWhiteLabel::CheckForWebNotices();
        QTRY_COMPARE_WITH_TIMEOUT(notices.size(), 1, 15000);
        QCOMPARE(notices.first().first, qint64(12));
        QCOMPARE(notices.first().second, QStringLiteral("<b>Sale</b>"));
        const QUrl url(QString::fromLatin1(server.requests.first().path));
        QCOMPARE(url.path(), QStringLiteral("/postback/checkannouncements.php"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("productsku"), QUrl::FullyDecoded), QStringLiteral("Stackhaven 5"));

        // Once closed it is not shown again.
        WebNotices::RecordNotice(QStringLiteral("WebNoticesAcknowledged"), 12);
        WebNotices::RecordNotice(QStringLiteral("WebNoticesAcknowledged"), 12);
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("WebNoticesAcknowledged")), QStringLiteral("12"));
        server.requests.clear();
        CoreWhiteLabel::CheckForWebNotices();
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 15000);
        QTest::qWait(300);
        QCOMPARE(notices.size(), 1);
    }

    void noticeIDs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("id");
        QTest::newRow("integer") << "12" << qint64(12);
        QTest::newRow("fraction") << "12.9" << qint64(12);
        QTest::newRow("negative") << "-3" << qint64(-3);
        QTest::newRow("trailing text") << "7abc" << qint64(7);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("word") << "abc" << qint64(0);
    }

    void noticeIDs()
    {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        QCOMPARE(WebNotices::NoticeID(text), id);
    }
};

QTEST_MAIN(tst_UpdateCheck)
#include "tst_UpdateCheck.moc"

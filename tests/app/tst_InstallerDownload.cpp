#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "InstallerDownload.h"
#include "ScratchPreferences.h"
#include "URLOpenerQOZ.h"

#include <QtTest>

// The download rules of the update-available window.
class tst_InstallerDownload : public QObject
{
    Q_OBJECT

private slots:
    void downloadOpensHomePageWithoutSignatureCheck()
    {
        TestSupport::ScratchPreferences prefs;
        CorePreferences::Load();
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:8443"));
        QList<QUrl> opened;
        const auto previous = URLOpenerQOZ::SetURLOpener([&opened](const QUrl& u) { opened << u; });
        QVERIFY(!InstallerDownload::CanVerifyInstallerSignature());
        QVERIFY(InstallerDownload::OpenHomePageInstead());
        URLOpenerQOZ::SetURLOpener(previous);
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://127.0.0.1:8443/"))});
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://a.example/dl/Setup.exe" << "Setup.exe";
        QTest::newRow("encoded space") << "https://a.example/dl/Stackhaven%20Setup.exe" << "Stackhaven Setup.exe";
        QTest::newRow("query ignored") << "https://a.example/dl/Setup.exe?token=a/b" << "Setup.exe";
        QTest::newRow("encoded slash") << "https://a.example/dl/..%2F..%2Fevil.exe" << "evil.exe";
        QTest::newRow("backslash") << "https://a.example/dl/..%5C..%5Cevil.exe" << "evil.exe";
        QTest::newRow("parent") << "https://a.example/dl/.." << InstallerDownload::kFallbackName;
        QTest::newRow("trailing slash") << "https://a.example/dl/" << InstallerDownload::kFallbackName;
        QTest::newRow("no path") << "https://a.example" << InstallerDownload::kFallbackName;
    }

    void fileName()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(InstallerDownload::InstallerFileName(QUrl(address)), name);
    }

    void redirects_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("hops");
        QTest::addColumn<QString>("target");
        QTest::newRow("absolute") << "https://cdn.example/f/Setup.exe" << 0 << "https://cdn.example/f/Setup.exe";
        QTest::newRow("root relative") << "/f/Setup.exe" << 0 << "https://a.example/f/Setup.exe";
        QTest::newRow("relative") << "v2/Setup.exe" << 3 << "https://a.example/dl/v2/Setup.exe";
        QTest::newRow("tenth hop refused") << "/f/Setup.exe" << 10 << "";
        QTest::newRow("empty") << "" << 0 << "";
        QTest::newRow("other scheme") << "file:///etc/passwd" << 0 << "";
    }

    void redirects()
    {
        QFETCH(QString, location);
        QFETCH(int, hops);
        QFETCH(QString, target);
        const auto next = InstallerDownload::RedirectTarget(QUrl(QStringLiteral("https://a.example/dl/get")), location, hops);
        QCOMPARE(next.has_value(), !target.isEmpty());
        if (next)
            QCOMPARE(next->toString(), target);
    }

    void followedStatuses()
    {
        for (int status : {301, 302, 303, 307, 308})
            QVERIFY(InstallerDownload::IsFollowedRedirect(status));
        for (int status : {200, 304, 404, 300})
            QVERIFY(!InstallerDownload::IsFollowedRedirect(status));
    }

    void progress_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("half") << qint64(500) << qint64(1000) << 50;
        QTest::newRow("complete") << qint64(1000) << qint64(1000) << 100;
        QTest::newRow("more than announced") << qint64(1500) << qint64(1000) << 100;
        QTest::newRow("unknown size") << qint64(10) << qint64(0) << -1;
    }

    void progress()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(InstallerDownload::ProgressPercent(received, total), percent);
    }
};

QTEST_MAIN(tst_InstallerDownload)
#include "tst_InstallerDownload.moc"

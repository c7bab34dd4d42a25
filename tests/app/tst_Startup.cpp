#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "FolderItem.h"
#include "ScratchPreferences.h"
#include "Startup.h"
#include "TimerCheckWebGlobal.h"

#include <QApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

// The start-up phases: the support-file inventory, the environment checks and the web checks.
class tst_Startup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QTemporaryDir install;

    // A program folder with "Resources" holding the inventory and the listed items.
    void makeInstall(const QByteArray& inventory, const QStringList& present)
    {
        QDir(install.path()).removeRecursively();
        QVERIFY(QDir().mkpath(install.filePath(QStringLiteral("Resources"))));
        QFile exe(install.filePath(QStringLiteral("stackhaven")));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        FolderItem::setExecutableFileOverride(FolderItem(exe.fileName()));
        if (!inventory.isNull()) {
            QFile list(install.filePath(QStringLiteral("Resources/ResourceInventory.txt")));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(inventory);
        }
        for (const QString& name : present) {
            QFile item(install.filePath(QStringLiteral("Resources/") + name));
            QVERIFY(item.open(QIODevice::WriteOnly));
        }
    }

private slots:
    void initTestCase()
    {
        CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
    }

    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        messages.clear();
        Startup::ResetForTesting();
    }

    void cleanup()
    {
        Startup::ResetForTesting();
        CoreWhiteLabel::ResetForTesting();
        FolderItem::setExecutableFileOverride(FolderItem());
        prefs.reset();
    }

    void inventory_data()
    {
        QTest::addColumn<QByteArray>("inventory");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("headline");
        const QString missing = QStringLiteral("Stackhaven 5 could not be launched as the internal resource \"%1\" was missing or could not be read.");
        QTest::newRow("all present") << QByteArray("a.png\r\nb.html\n") << QStringList{"a.png", "b.html"} << QString();
        QTest::newRow("empty list") << QByteArray("") << QStringList{} << QString();
        QTest::newRow("only empty lines") << QByteArray("\n\r\n\n") << QStringList{} << QString();
        QTest::newRow("UTF-16 with mark") << QByteArray("\xFF\xFE" "a\0.\0p\0n\0g\0\n\0", 14) << QStringList{"a.png"} << QString();
        QTest::newRow("first missing stops")
            << QByteArray("a.png\nb.html\nc.css\n") << QStringList{"a.png"} << missing.arg(QStringLiteral("b.html"));
        QTest::newRow("no inventory")
            << QByteArray() << QStringList{}
            << QStringLiteral("Stackhaven 5 could not be launched as the internal resource inventory file could not be found or read.");
    }

    void inventory()
    {
        QFETCH(QByteArray, inventory);
        QFETCH(QStringList, present);
        QFETCH(QString, headline);
        makeInstall(inventory, present);
        QCOMPARE(Startup::LoadEssentials(StartupOptionsQOZ()), headline.isEmpty());
        if (headline.isEmpty()) {
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().headline, headline);
            QVERIFY(messages.first().detail.startsWith(QStringLiteral("This copy of Stackhaven 5 is likely damaged.")));
        }
    }

    void freeSpace_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("passes");
        QTest::newRow("exactly 100 MB") << qint64(100000000) << true;
        QTest::newRow("one byte less") << qint64(99999999) << false;
    }

    void freeSpace()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, passes);
        makeInstall("", {});
        Startup::SetFreeSpaceProviderForTesting([bytes](QString& name) {
            name = QStringLiteral("System");
            return bytes;
        });
        QVERIFY(Startup::LoadEssentials(StartupOptionsQOZ()));
        QCOMPARE(Startup::StandardInitialize(), passes);
        if (!passes) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.first().headline,
                     QStringLiteral("A minium of 100 MB of free hard drive space is required on the startup disk \"System\" to use Stackhaven 5."));
        } else {
            QVERIFY(messages.isEmpty());
            QVERIFY(CoreWhiteLabel::UpdateChecker() != nullptr);
            QVERIFY(CoreWhiteLabel::WebNoticeChecker() != nullptr);
        }
    }

    void leftoverTemporaryFolderRemoved()
    {
        // A folder a killed run left behind: its lock names a process that no longer exists.
        const QString leftover = QDir::tempPath() + QStringLiteral("/Stackhaven-AbC123");
        QVERIFY(QDir().mkpath(leftover));
        QFile lock(leftover + QStringLiteral("/.run.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("2147480000\nstackhaven\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QFile copy(leftover + QStringLiteral("/QOZTemp-copy.tk3"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.close();
        makeInstall("", {});
        Startup::SetFreeSpaceProviderForTesting([](QString&) { return qint64(1) << 40; });
        QVERIFY(Startup::LoadEssentials(StartupOptionsQOZ()));
        QVERIFY(Startup::StandardInitialize());
        QVERIFY(!QDir(leftover).exists());
    }

    void firstLaunchRecordedOnce()
    {
        makeInstall("", {});
        Startup::SetFreeSpaceProviderForTesting([](QString&) { return qint64(1) << 40; });
        QVERIFY(Startup::LoadEssentials(StartupOptionsQOZ()));
        QVERIFY(!Startup::FirstLaunch().isValid());
        QVERIFY(Startup::StandardInitialize());
        const QDateTime first = Startup::FirstLaunch();
        QVERIFY(first.isValid());
        QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTime())) < 60);
        // A later start keeps the date of the first.
        const QDateTime earlier = QDateTime::currentDateTime().addDays(-40);
        CorePreferences::SetPrefsValue(QStringLiteral("FirstLaunchDate"), earlier);
        QVERIFY(Startup::StandardInitialize());
        QVERIFY(qAbs(Startup::FirstLaunch().secsTo(earlier)) < 2);
    }

    void missingBuildDateStops()
    {
        makeInstall("", {});
        Startup::SetFreeSpaceProviderForTesting([](QString&) { return qint64(1) << 40; });
        Startup::SetBuildDateForTesting(QString());
        QVERIFY(Startup::LoadEssentials(StartupOptionsQOZ()));
        QVERIFY(!Startup::StandardInitialize());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, QStringLiteral("Unable to determine build date for this application."));
    }

    void webChecksTimer_data()
    {
        QTest::addColumn<bool>("noticesDisabled");
        QTest::newRow("notices on") << false;
        QTest::newRow("notices off") << true;
    }

    void webChecksTimer()
    {
        QFETCH(bool, noticesDisabled);
        makeInstall("", {});
        // Nothing listens here: the checks fail quietly.
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:9"));
        CorePreferences::SetPrefsValue(QStringLiteral("WebNoticesCheckDisabled"), noticesDisabled);
        CorePreferences::SetPrefsValue(QStringLiteral("CheckUpdatesAtStartup"), false);
        Startup::SetFreeSpaceProviderForTesting([](QString&) { return qint64(1) << 40; });
        bool loaded = false;
        Startup::SetHooks({nullptr, nullptr, [&loaded] { loaded = Startup::ApplicationStartupHandled(); }, nullptr});
        QVERIFY(Startup::LoadEssentials(StartupOptionsQOZ()));
        QVERIFY(Startup::StandardInitialize());
        QVERIFY(!Startup::ApplicationStartupHandled());
        Startup::Finalize();
        QVERIFY(loaded);
        QVERIFY(Startup::WebChecksTimer());
        QCOMPARE(Startup::WebChecksTimer()->isActive(), !noticesDisabled);
        if (!noticesDisabled) {
            QCOMPARE(Startup::WebChecksTimer()->interval(), 43200000);
            QVERIFY(!Startup::WebChecksTimer()->isSingleShot());
        }
        Startup::SetHooks({});
    }
};

QTEST_MAIN(tst_Startup)
#include "tst_Startup.moc"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "FolderContents.h"
#include "FolderItem.h"
#include "ScratchPreferences.h"
#include "Startup.h"
#include "TimerCheckWebGlobal.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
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


    // The counts of a test program's "Totals:" line, without its time.
    static QString totalsOf(const QByteArray& output)
    {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Totals: ([^\\n]*blacklisted)"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(output));
        return match.captured(1);
    }

    struct Run {
        int exitCode = -1;
        QByteArray output;
    };

    static Run runTestProgram(const QStringList& command, const QProcessEnvironment& environment)
    {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(QCoreApplication::applicationDirPath());
        program.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + command.first(), command.mid(1));
        if (!program.waitForFinished(int(TestSupport::TimeBound(120000))) || program.exitStatus() != QProcess::NormalExit)
            return {};
        return {program.exitCode(), program.readAll()};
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

    // A test program run by hand, as a developer runs one class, in the user's own home: it keeps
    // out of that home and gives the result it gives under ctest.
    void testProgramRunByHandKeepsTheHome_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM as the developer gives it; empty: none
        const QString offscreen = QStringLiteral("offscreen");
        QTest::newRow("documents folder") << QStringList{QStringLiteral("core_tests"), QStringLiteral("tst_FolderItemExtension")}
                                          << offscreen;
        QTest::newRow("iTunes folder") << QStringList{QStringLiteral("import_tests"), QStringLiteral("tst_ccImportiTunes")}
                                       << offscreen;
        QTest::newRow("applications folder") << QStringList{QStringLiteral("import_tests"), QStringLiteral("tst_ccImportApplications")}
                                             << offscreen;
        QTest::newRow("gallery export") << QStringList{QStringLiteral("library_tests"), QStringLiteral("tst_WebGalleryExport"),
                                                       QStringLiteral("pagesDeclareTheEncodingTheyAreWrittenIn")}
                                        << offscreen;
        QTest::newRow("file dialog settings") << QStringList{QStringLiteral("ui_tests"), QStringLiteral("tst_QtFileDialogPresenter"),
                                                             QStringLiteral("openFile")}
                                              << offscreen;
        QTest::newRow("drawn fonts") << QStringList{QStringLiteral("model_tests"), QStringLiteral("tst_itempictures"),
                                                    QStringLiteral("drawnAtShownSizeLooksAsScaledDown")}
                                     << offscreen;
        QTest::newRow("temporary folder, own main") << QStringList{QStringLiteral("platform_tst_StaleTemporaryFolders")} << offscreen;
        QTest::newRow("no platform given") << QStringList{QStringLiteral("ui_tests"), QStringLiteral("tst_QtFileDialogPresenter"),
                                                          QStringLiteral("openFile")}
                                           << QString();
    }
    void testProgramRunByHandKeepsTheHome()
    {
        QFETCH(QStringList, command);
        QFETCH(QString, platform);
        QTemporaryDir user;
        QVERIFY(user.isValid());
        const QString home = user.filePath(QStringLiteral("home"));
        const QList<QPair<QString, QByteArray>> files = {
            {QStringLiteral("Documents/mine.tk3"), "SQLite format 3"},
            {QStringLiteral("Documents/letters/a.txt"), "Dear Ann"},
            {QStringLiteral("Music/iTunes/iTunes Library.xml"), "<plist/>"},
            {QStringLiteral(".config/Stackhaven/settings.xml"), "<settings/>"},
            // Another program's test run left its own files in Qt's test locations.
            {QStringLiteral(".qttest/share/applications/mine.desktop"), "[Desktop Entry]\n"},
        };
        for (const auto& [name, bytes] : files) {
            QVERIFY(QDir().mkpath(QFileInfo(home + QLatin1Char('/') + name).path()));
            QFile file(home + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        const QMap<QString, QByteArray> before = TestSupport::FolderContents(home);
        const QString homes = QCoreApplication::applicationDirPath() + QStringLiteral("/home");
        const QStringList homesBefore = QDir(homes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QProcessEnvironment byHand = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"STACKHAVEN_TEST_HOME", "TMPDIR", "FONTCONFIG_FILE", "QT_QPA_PLATFORM", "QT_LOGGING_RULES",
                                 "XDG_RUNTIME_DIR"})
            byHand.remove(QString::fromLatin1(name));
        if (!platform.isEmpty())
            byHand.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        byHand.insert(QStringLiteral("HOME"), home);
        byHand.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        byHand.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        byHand.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        const Run mine = runTestProgram(command, byHand);
        QVERIFY2(mine.exitCode == 0, mine.output.constData());
        QCOMPARE(TestSupport::FolderContents(home), before);
        QCOMPARE(QDir(homes).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), homesBefore);

        // The same class as ctest runs it: in a home of ctest's making, with ctest's settings.
        const QString ctestHome = user.filePath(QStringLiteral("ctest"));
        for (const char* sub : {"tmp", "config", "data", "cache", "runtime"})
            QVERIFY(QDir().mkpath(ctestHome + QLatin1Char('/') + QLatin1String(sub)));
        QVERIFY(QFile::setPermissions(ctestHome + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment underCtest = QProcessEnvironment::systemEnvironment();
        underCtest.insert(QStringLiteral("STACKHAVEN_TEST_HOME"), ctestHome);
        underCtest.insert(QStringLiteral("HOME"), ctestHome);
        underCtest.insert(QStringLiteral("TMPDIR"), ctestHome + QStringLiteral("/tmp"));
        underCtest.insert(QStringLiteral("XDG_CONFIG_HOME"), ctestHome + QStringLiteral("/config"));
        underCtest.insert(QStringLiteral("XDG_DATA_HOME"), ctestHome + QStringLiteral("/data"));
        underCtest.insert(QStringLiteral("XDG_CACHE_HOME"), ctestHome + QStringLiteral("/cache"));
        underCtest.insert(QStringLiteral("XDG_RUNTIME_DIR"), ctestHome + QStringLiteral("/runtime"));
        underCtest.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        underCtest.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("stackhaven.debug=false"));
        underCtest.insert(QStringLiteral("FONTCONFIG_FILE"), QCoreApplication::applicationDirPath() + QStringLiteral("/fonts.conf"));
        const Run theirs = runTestProgram(command, underCtest);
        QVERIFY2(theirs.exitCode == 0, theirs.output.constData());
        QVERIFY(!totalsOf(mine.output).isEmpty());
        QCOMPARE(totalsOf(mine.output), totalsOf(theirs.output));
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

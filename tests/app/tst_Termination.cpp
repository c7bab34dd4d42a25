#include "App.h"
#include "AppRecentFiles.h"
#include "AppWindowHooks.h"
#include "BookLibraryFile.h"
#include "CoreAutoComplete.h"
#include "CoreBasicUIPrefs.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "MenuBarMain.h"
#include "SettingsStore.h"
#include "SidebarListbox.h"
#include "Startup.h"
#include "TK3Record.h"
#include "ViewLibrary.h"
#include "CoreWhiteLabel.h"
#include "WindowPrefsMain.h"
#include "wndLibrary.h"
#include "wndPreferences.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

// SIGTERM, as at logout or shutdown, ends a run as Quit does when nothing is unsaved; with
// unsaved changes the run ends at once without a question and leaves its temporary folder to the
// next start's sweep.
namespace {

// The child: a run of the program with one library window open, unsaved or not, or open on a
// document (the next argument) whose list had a column widened, which is stored in its collection
// only when the window closes. It prints its temporary folder and runs until it is ended.
int terminationChild(int argc, char** argv)
{
    const bool unsaved = std::strcmp(argv[2], "unsaved") == 0;
    const bool widened = std::strcmp(argv[2], "widened") == 0 && argc >= 4;
    const bool fromMenu = std::strcmp(argv[2], "file menu") == 0;
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
    CoreFileTypes::_Initialize();
    int code = 0;
    {
        App app;
        MenuBarMain::Shared();
        app._ApplicationAddMenuHandlers();
        app.InstallTerminationHandler();
        auto* window = new wndLibrary;
        if (widened) {
            QSignalSpy opened(window, &wndLibrary::OpeningFinished);
            window->LoadFile(FolderItem(QString::fromLocal8Bit(argv[3])));
            window->xConfigWindow.LibraryViewMode = 0;
            if (!opened.wait(30000))
                return 3;
            SidebarListbox* list = window->wLibrary->lstRecords();
            list->SetColumnWidthActual(0, list->ColumnWidthActual(0) + 40);
            if (window->ContentsChanged())
                return 4;
        }
        window->show();
        if (unsaved)
            window->SetContentsChanged(true);
        if (fromMenu) {
            // File > Exit chosen while the File menu, open over the window, holds the focus.
            if (!QTest::qWaitForWindowActive(window))
                return 7;
            QMenu* file = MenuBarMain::Shared()->Menu(QStringLiteral("FileMenu"));
            file->popup(window->mapToGlobal(QPoint(10, 10)));
            file->setFocus();
            if (!QTest::qWaitFor([file] { return file->isVisible() && QApplication::focusWidget() == file; }))
                return 8;
            QTimer::singleShot(0, file, [] { MenuBarMain::Shared()->Item(QStringLiteral("FileQuit"))->trigger(); });
        }
        const FolderItem folder = FolderItem::temporaryFolder();
        if (folder.isNull())
            return 2;
        std::printf("%s\n", qPrintable(folder.path()));
        std::fflush(stdout);
        code = QCoreApplication::exec();
        delete window;
    }
    MenuBarMain::DestroyShared();
    return code;
}

// The child of the settings table: the program on its own settings file (the fourth argument),
// the document (the third) opened as File > Open opens it, then one change of the run's settings
// made ("autocomplete": a value added to an Auto-Complete list, as the pane's "+" leaves it;
// "moved": the library window moved; "edit ended", "edit open", "edit escaped", "edit empty": in
// the preferences window's Auto-Complete pane, "+" and "Zeta Shelf" typed, then Return, nothing,
// Escape, or nothing typed; "none"), the library changed or not. It prints the window's place and
// runs until it is ended.
int settingsChild(int argc, char** argv)
{
    const bool unsaved = std::strncmp(argv[2], "unsaved", 7) == 0;
    // The main thread busy (a long import) until the test writes a line: the signals come first.
    const bool busy = std::strstr(argv[2], "busy") != nullptr;
    const FolderItem document(QString::fromLocal8Bit(argv[3]));
    const QString settings = QString::fromLocal8Bit(argv[4]);
    const QByteArray change(argv[5]);
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
    CorePreferences::SetStore(std::make_shared<SettingsStore>(settings));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CoreFileTypes::_Initialize();
    int code = 0;
    {
        App app;
        MenuBarMain::Shared();
        app._ApplicationAddMenuHandlers();
        app.RecentFiles().InstallAsRecentFiles();
        app.InstallTerminationHandler();
        CorePreferences::Load();
        Startup::SetHooks({nullptr, nullptr, [&app] { app.EventLoadedPrefs(); }, nullptr});
        Startup::Finalize();
        app.Event_OpenDocument(document);
        QPointer<wndLibrary> window = app.LibraryWindowForFile(document);
        if (!window)
            return 3;
        if (!QTest::qWaitFor([&window] { return !window || (window->isVisible() && !window->tmrFullyLoaded->isActive()); }, 30000)
            || !window)
            return 4;
        if (change == "autocomplete") {
            Dictionary& lists = CoreAutoComplete::UserAutoCompleteDictionaries;
            if (lists.count() == 0)
                return 5;
            const QVariant key = lists.keyAt(0);
            QStringList values = lists.value(key).toStringList();
            values.append(QStringLiteral("Zeta Shelf"));
            lists.insert(key, values);
        } else if (change.startsWith("edit")) {
            // Edit > Preferences, as the program's start sets it up.
            AppWindowHooks::Install();
            CoreWhiteLabel::ShowPreferencesWindow();
            wndPreferences* preferences = wndPreferences::OpenWindow();
            if (!preferences)
                return 7;
            preferences->ChangeTitle(2, false, false); // Auto-Complete
            preferences->activateWindow();
            if (!QTest::qWaitForWindowActive(preferences))
                return 8;
            preferences->btnBarAdd_Action();
            QWidget* editor = QApplication::focusWidget();
            if (!editor || editor == preferences->lstAutoComplete())
                return 9;
            if (change != "edit empty")
                QTest::keyClicks(editor, QStringLiteral("Zeta Shelf"));
            if (change == "edit ended")
                QTest::keyClick(editor, Qt::Key_Return);
            else if (change == "edit escaped")
                QTest::keyClick(editor, Qt::Key_Escape);
        } else if (change == "moved") {
            const QPoint target = window->pos() + QPoint(37, 23);
            window->move(target);
            if (!QTest::qWaitFor([&window, target] { return window->pos() == target; }))
                return 6;
        }
        if (unsaved)
            window->SetContentsChanged(true);
        std::printf("%lld %lld\n", static_cast<long long>(window->Left()), static_cast<long long>(window->Top()));
        std::fflush(stdout);
        if (busy) {
            QTimer::singleShot(0, [] {
                char line[8];
                [[maybe_unused]] const char* read = std::fgets(line, sizeof(line), stdin);
            });
        }
        code = QCoreApplication::exec();
    }
    MenuBarMain::DestroyShared();
    return code;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The signals a process started with this mask of /proc/<pid>/status ("SigIgn", "SigCgt") holds.
bool signalInMask(qint64 pid, const QByteArray& mask, int signalNumber)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(mask + ':'))
            return (line.mid(mask.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signalNumber - 1)) & 1;
    }
    return false;
}

// What an ended run left: how it ended, and what its settings file holds, read as the program
// reads it.
struct EndedRun {
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1; // the exit code, or the signal that ended the process
    bool documentUnchanged = false;
    QByteArray settings;
    qsizetype recent = 0;
    qint64 paneRecorded = -1;
    QStringList firstList; // the Auto-Complete list the pane shows first
};

} // namespace

class tst_Termination : public QObject
{
    Q_OBJECT

    // A run of the settings child ended by the signal (twice: the second once the first was taken;
    // under nohup: started with the hang-up ignored).
    static EndedRun endRun(int signalNumber, const QString& state, const QString& change, bool twice = false,
                           bool nohup = false)
    {
        EndedRun ended;
        QTemporaryDir folder;
        if (!folder.isValid())
            return ended;
        const QString document = folder.filePath(QStringLiteral("lib.tk3"));
        const QString settings = folder.filePath(QStringLiteral("settings.xml"));
        if (!TestSupport::writeBooks(document, {QStringLiteral("Dune"), QStringLiteral("Emma")}))
            return ended;
        const QByteArray written = fileBytes(document);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--settings-child"), state, document, settings, change});
        // As a terminal starts it, whatever this test was started with: the signals at their
        // default action, no core file; nohup ignores the hang-up.
        child.setChildProcessModifier([nohup] {
            for (const int each : {SIGHUP, SIGINT, SIGQUIT, SIGTERM})
                ::signal(each, SIG_DFL);
            if (nohup)
                ::signal(SIGHUP, SIG_IGN);
            const rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
        });
        child.start();
        if (!child.waitForStarted(10000))
            return ended;
        if (!child.waitForReadyRead(30000)) {
            child.waitForFinished(5000);
            qWarning() << "the child did not get ready:" << child.exitCode() << child.readAllStandardError();
            return ended;
        }
        child.readLine();
        const qint64 pid = child.processId();
        if (nohup) {
            // Still ignored, and the program runs on past the hang-up; the system's end then
            // ends it.
            if (!signalInMask(pid, "SigIgn", SIGHUP) || signalInMask(pid, "SigCgt", SIGHUP)
                || ::kill(pid_t(pid), SIGHUP) != 0 || child.waitForFinished(500))
                return ended;
            signalNumber = SIGTERM;
        }
        ::kill(pid_t(pid), signalNumber);
        if (twice) {
            // The first taken (its handler gone with it, or the process ended by it), the second.
            if (!QTest::qWaitFor([&] { return child.state() != QProcess::Running || !signalInMask(pid, "SigCgt", signalNumber); },
                                 20000))
                return ended;
            ::kill(pid_t(pid), signalNumber);
        }
        if (!child.waitForFinished(20000)) {
            child.kill();
            child.waitForFinished(5000);
            return ended;
        }
        ended.status = child.exitStatus();
        ended.code = child.exitCode();
        ended.documentUnchanged = fileBytes(document) == written;
        ended.settings = fileBytes(settings);

        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
        const auto previous = CorePreferences::SetStore(std::make_shared<SettingsStore>(settings));
        CorePreferences::Load();
        ended.recent = CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ")).size();
        if (ended.settings.contains("WindowPreferences"))
            ended.paneRecorded = CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowPreferences")).LastPanel;
        const std::optional<Dictionary> lists = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"));
        if (lists && lists->count() > 0)
            ended.firstList = lists->value(lists->keyAt(0)).toStringList();
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(previous);
        QCoreApplication::setApplicationName(name);
        return ended;
    }

private slots:
    void terminationEndsTheRun_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("folderLeft");
        QTest::newRow("nothing unsaved: quits") << "saved" << 0 << false;
        QTest::newRow("unsaved changes: ends at once") << "unsaved" << App::TerminatedExitCode() << true;
        // The close stores the wider column and so finds the document changed: no question.
        QTest::newRow("a column widened in the list: ends at once") << "widened" << App::TerminatedExitCode() << true;
    }

    void terminationEndsTheRun()
    {
        QFETCH(QString, state);
        QFETCH(int, exitCode);
        QFETCH(bool, folderLeft);
        QTemporaryDir documents;
        QVERIFY(documents.isValid());
        const QString document = documents.filePath(QStringLiteral("Shelf.tk3"));
        {
            LibraryDocument library;
            QVERIFY(library.LoadFile(FolderItem()));
            for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma")}) {
                auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
                item->Title = title;
                item->UniqueID = library.GenerateNewUIDItem();
                library.AddItem(item);
            }
            QVERIFY(library.WriteDocumentFile(FolderItem(document), {}, false));
        }
        const auto bytes = [&document] {
            QFile file(document);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray written = bytes();
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--termination-child"), state, document});
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(20000));
        const QString folder = QString::fromLocal8Bit(child.readLine()).trimmed();
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir(folder).exists());

        child.terminate(); // SIGTERM
        QVERIFY2(child.waitForFinished(20000), "the run did not end (a question waits for an answer?)");
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        QCOMPARE(QDir(folder).exists(), folderLeft);
        QVERIFY2(!errors.contains("Could not remove"), errors.constData());
        QCOMPARE(bytes(), written);
        if (folderLeft)
            QDir(folder).removeRecursively();
    }

    // File > Exit chosen while the File menu holds the focus ends the run as any quit does, with
    // exit status 0: nothing of the menu bar runs once the bar is going.
    void exitFromTheOpenFileMenu()
    {
        QTemporaryDir documents;
        QVERIFY(documents.isValid());
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--termination-child"), QStringLiteral("file menu"),
                            documents.filePath(QStringLiteral("none.tk3"))});
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForFinished(30000), "the run did not end");
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QVERIFY2(child.exitCode() == 0, errors.constData());
        // The run's temporary folder went with it.
        const QString folder = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        QVERIFY(!folder.isEmpty());
        QVERIFY(!QDir(folder).exists());
    }

    // What the run changed in the settings is kept when the system ends the program, as a quit
    // keeps it, also where the library's unsaved changes end the process at once; the document's
    // file stays as it was.
    void terminationKeepsTheSettings_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("exitCode");
        for (const char* change : {"autocomplete", "moved", "none"}) {
            QTest::addRow("%s, nothing unsaved", change) << change << "saved" << 0;
            QTest::addRow("%s, the library changed", change) << change << "unsaved" << App::TerminatedExitCode();
        }
    }

    void terminationKeepsTheSettings()
    {
        QFETCH(QString, change);
        QFETCH(QString, state);
        QFETCH(int, exitCode);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString document = folder.filePath(QStringLiteral("shelf.tk3"));
        const QString settings = folder.filePath(QStringLiteral("settings.xml"));
        QVERIFY(TestSupport::writeBooks(document, {QStringLiteral("Dune"), QStringLiteral("Emma")}));
        const auto bytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray written = bytes(document);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--settings-child"), state, document, settings, change});
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QVERIFY2(child.waitForReadyRead(30000), child.readAllStandardError().constData());
        const QStringList place = QString::fromLocal8Bit(child.readLine()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(place.size(), 2);

        child.terminate(); // SIGTERM
        QVERIFY2(child.waitForFinished(20000), "the run did not end (a question waits for an answer?)");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        QCOMPARE(bytes(document), written);

        const QByteArray stored = bytes(settings);
        QCOMPARE(stored.contains("Zeta Shelf"), change == QLatin1String("autocomplete"));
        // Read as the program reads them.
        const QString name = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
        const auto previous = CorePreferences::SetStore(std::make_shared<SettingsStore>(settings));
        CorePreferences::Load();
        const auto restore = qScopeGuard([&] {
            CorePreferences::ResetForTesting();
            CorePreferences::SetStore(previous);
            QCoreApplication::setApplicationName(name);
        });
        // The document opened is the one recent document.
        QCOMPARE(CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ")).size(), 1);
        // The window's place, recorded under its document.
        QList<WindowPrefsMain> places;
        for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData")))
            places.append(WindowPrefsMain(dict));
        QCOMPARE(places.size(), 1);
        QCOMPARE(QString::number(places.first().X), place.at(0));
        QCOMPARE(QString::number(places.first().Y), place.at(1));
    }

    // The terminal's hang-up and Ctrl+C end the run as the system's end does, keeping the settings
    // of the run (an Auto-Complete value added in the preferences window, still in its edit or
    // not, the pane shown, the document opened among the recent ones); the document stays as it
    // was. A second Ctrl+C, SIGQUIT and a hang-up under nohup keep their own meaning.
    void endingSignalKeepsTheSettings_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<bool>("nohup");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("crashed"); // ended by the signal's default action
        QTest::addColumn<int>("exitCode"); // or the signal
        QTest::addColumn<bool>("kept");    // the settings of the run saved
        QTest::addColumn<bool>("zeta");    // "Zeta Shelf" among them
        const QString ended = QStringLiteral("edit ended");
        const QString open = QStringLiteral("edit open");
        QTest::newRow("SIGTERM, nothing unsaved, edit open") << SIGTERM << false << false << "saved" << open << false << 0 << true << true;
        QTest::newRow("SIGTERM, library changed, edit ended") << SIGTERM << false << false << "unsaved" << ended << false << 143 << true << true;
        QTest::newRow("SIGTERM, library changed, edit open") << SIGTERM << false << false << "unsaved" << open << false << 143 << true << true;
        QTest::newRow("SIGTERM, library changed, edit escaped")
            << SIGTERM << false << false << "unsaved" << "edit escaped" << false << 143 << true << false;
        QTest::newRow("SIGHUP, nothing unsaved, edit ended") << SIGHUP << false << false << "saved" << ended << false << 0 << true << true;
        QTest::newRow("SIGHUP, library changed, edit open") << SIGHUP << false << false << "unsaved" << open << false << 129 << true << true;
        QTest::newRow("SIGINT, nothing unsaved, edit ended") << SIGINT << false << false << "saved" << ended << false << 0 << true << true;
        QTest::newRow("SIGINT, library changed, edit open") << SIGINT << false << false << "unsaved" << open << false << 130 << true << true;
        // The second comes while the main thread is busy and has not read the first.
        QTest::newRow("SIGINT twice, library changed") << SIGINT << true << false << "unsaved, busy" << ended << true << SIGINT << false << false;
        QTest::newRow("SIGQUIT, library changed") << SIGQUIT << false << false << "unsaved" << ended << true << SIGQUIT << false << false;
        QTest::newRow("SIGHUP under nohup, then SIGTERM") << SIGHUP << false << true << "unsaved" << ended << false << 143 << true << true;
    }

    void endingSignalKeepsTheSettings()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, twice);
        QFETCH(bool, nohup);
        QFETCH(QString, state);
        QFETCH(QString, change);
        QFETCH(bool, crashed);
        QFETCH(int, exitCode);
        QFETCH(bool, kept);
        QFETCH(bool, zeta);
        const EndedRun ended = endRun(signalNumber, state, change, twice, nohup);
        QCOMPARE(ended.status, crashed ? QProcess::CrashExit : QProcess::NormalExit);
        QCOMPARE(ended.code, exitCode);
        QVERIFY(ended.documentUnchanged);
        QCOMPARE(ended.settings.contains("Zeta Shelf"), zeta);
        QCOMPARE(ended.recent, qsizetype(kept ? 1 : 0));
        // The pane shown, as the window's close records it.
        QCOMPARE(ended.paneRecorded, kept ? qint64(2) : qint64(-1));
    }

    // "+" with nothing typed: the forced end stores the list that the window's close stores.
    void forcedEndStoresAnEmptyEditAsTheCloseDoes()
    {
        const EndedRun closed = endRun(SIGTERM, QStringLiteral("saved"), QStringLiteral("edit empty"));
        QCOMPARE(closed.code, 0);
        const EndedRun forced = endRun(SIGTERM, QStringLiteral("unsaved"), QStringLiteral("edit empty"));
        QCOMPARE(forced.code, 143);
        QCOMPARE(forced.firstList, closed.firstList);
        QCOMPARE(forced.paneRecorded, closed.paneRecorded);
    }
};

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--termination-child") == 0)
        return terminationChild(argc, argv);
    if (argc >= 6 && std::strcmp(argv[1], "--settings-child") == 0)
        return settingsChild(argc, argv);
    QApplication app(argc, argv);
    tst_Termination test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Termination.moc"

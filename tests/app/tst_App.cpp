#include "App.h"
#include "AppWindowHooks.h"
#include "BookLibraryFile.h"
#include "BugReporter.h"
#include "ccMiscellaneousItemBasics.h"
#include "ccBugReporter.h"
#include "ccExportDorrisan.h"
#include "ccExportHTML.h"
#include "ccExportText.h"
#include "ComboBoxUndo.h"
#include "CoreBasicUI.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "CrashLogWriter.h"
#include "DefaultLocale.h"
#include "ExtensionDate.h"
#include "FileDialogPresenter.h"
#include "FolderItemExtension.h"
#include "DocumentLock.h"
#include "HeldLockFile.h"
#include "HeldToolRun.h"
#include "HomeFolder.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "LocalZone.h"
#include "MenuBarMain.h"
#include "MenuItem_Recent.h"
#include "PageSetupQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "QtFileDialogPresenter.h"
#include "ScratchPreferences.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "SidebarListbox.h"
#include "Startup.h"
#include "TK3Collection.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "ViewLibrary.h"
#include "CoreBasicUIMsgBox.h"
#include "wndBulkEdit.h"
#include "wndSmartCollection.h"
#include "wndMusicTrackEdit.h"
#include "wndDetected.h"
#include "ccMusicTracks.h"
#include "TimerAutoSave.h"
#include "ToolbandSearchBarQOZ.h"
#include "ViewCollections.h"
#include "WindowListQOZ.h"
#include "wndBugReporter.h"
#include "wndBugReporterFloating.h"
#include "wndExport.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"
#include "wndPreferences.h"
#include "wndPrint.h"

#include "Bounded.h"
#include "OtherProgramsFileLock.h"
#include "OtherSQLiteProgram.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDirIterator>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window whose close can be refused, as a library window refuses when its save question is
// cancelled; its changed flag stands for the unsaved document.
class QuestionWindow : public WindowQOZ
{
public:
    bool refuse = false;
    int asked = 0;

protected:
    bool CancelClose(bool appQuitting) override
    {
        Q_UNUSED(appQuitting)
        ++asked;
        return refuse;
    }
};

// A file dialog that picks a given file (or cancels with none).
class PickingPresenter : public FileDialogPresenter
{
public:
    FolderItem answer;
    QList<FileDialogRequest> requests;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answer.isNull() ? QList<FolderItem>() : QList<FolderItem>{answer};
    }
};

// A symbolic link's own text, as stored.
QByteArray linkTextOf(const QString& link)
{
    char text[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), text, sizeof text);
    return length < 0 ? QByteArray() : QByteArray(text, int(length));
}

// An empty library document written by the document code.
bool makeDocument(const QString& path)
{
    LibraryDocument document;
    return document.LoadFile(FolderItem()) && document.WriteDocumentFile(FolderItem(path), {}, false);
}

QList<wndLibrary*> libraryWindows()
{
    QList<wndLibrary*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<wndLibrary*>(w); window && !window->ClosedForSureQOZ)
            found.append(window);
    return found;
}

QStringList recentCaptions()
{
    QStringList captions;
    for (QAction* a : MenuBarMain::Shared()->Menu(QStringLiteral("FileOpenRecent"))->actions())
        if (qobject_cast<MenuItem_Recent*>(a))
            captions.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

MenuItem_Recent* recentEntry(const QString& caption)
{
    for (QAction* a : MenuBarMain::Shared()->Menu(QStringLiteral("FileOpenRecent"))->actions())
        if (auto* entry = qobject_cast<MenuItem_Recent*>(a); entry && !a->isSeparator() && a->text() == caption)
            return entry;
    return nullptr;
}

// The rows of a list of names and values (custom fields, credits, additional values) as
// "name=value".
template <class Row, class Name, class Value>
QStringList rowsOf(const QList<Row>& rows, Name name, Value value)
{
    QStringList texts;
    for (const Row& row : rows)
        texts.append(row.*name + QLatin1Char('=') + row.*value);
    return texts;
}

// The names of the collections that are not built in, in the document's order.
QStringList ownCollectionNames(const LibraryDocument& document)
{
    QStringList names;
    for (const LibraryContents::CollectionPtr& collection : document.xCollections())
        if (collection && !collection->IsStatic())
            names.append(collection->Name);
    return names;
}

// The sidebar's row of the collection named so; -1 when none.
qint64 collectionRow(wndLibrary* window, const QString& name)
{
    SidebarListbox* list = window->wCollections->lstCollections();
    for (qint64 row = 0; row < list->ListCount(); ++row)
        if (const LibraryContents::CollectionPtr c = window->wCollections->RowCollection(row); c && c->Name == name)
            return row;
    return -1;
}

// The line edit of a cell's edit that has the keyboard, once it has it.
QLineEdit* cellEditWithFocus()
{
    const auto opened = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };
    return QTest::qWaitFor(opened) ? qobject_cast<QLineEdit*>(QApplication::focusWidget()) : nullptr;
}

// Double-clicks the cell, with the pointer on it (the lists find the cell under the pointer).
void doubleClickCell(SidebarListbox* list, qint64 row, qint64 column)
{
    const QPoint at = list->visualRect(list->model()->index(int(row), int(column))).center();
    QCursor::setPos(list->viewport()->mapToGlobal(at));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class tst_App : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupWiresEverything();
    void failedStartupExitsWithOne();
    void aStartWithoutItsHomeSaysSoAndStops_data();
    void aStartWithoutItsHomeSaysSoAndStops();
    void autoSavePeriods_data();
    void autoSavePeriods();
    void autoSaveSavesVisibleLibrariesWithAFile();
    void autoSaveNeverStartsInsideAnotherSave();
    void autoSaveSaysOnceWhyItHoldsBack();
    void autoSaveGoesOnUnderASheetAndWaitsForAnAnswer_data();
    void autoSaveGoesOnUnderASheetAndWaitsForAnAnswer();
    void typingGoesOnInACellThroughASave_data();
    void typingGoesOnInACellThroughASave();
    void anAutoSaveAddsNoUndoStepToTheTyping();
    void saveWritesTheCollectionNameBeingTyped_data();
    void saveWritesTheCollectionNameBeingTyped();
    void requestsWaitForTheStartup();
    void pathsCompareAsThePlatformDoes();
    void documentThroughLinkOpensOnce_data();
    void documentThroughLinkOpensOnce();
    void recentMenu();
    void clearEntryToldByItsTag();
    void quitStopsAtARefusedClose();
    void quitClosesEverythingAndSaves();
    void aRunningToolWindowRefusesTheQuit_data();
    void aRunningToolWindowRefusesTheQuit();
    void parseURL_data();
    void parseURL();
    void urlCommandsWithoutLibrary_data();
    void urlCommandsWithoutLibrary();
    void urlDocumentCommands();
    void pathsThatAreNoLibraries_data();
    void pathsThatAreNoLibraries();
    void emptyQueryMatchesNothing_data();
    void emptyQueryMatchesNothing();
    void findItem_data();
    void findItem();
    void showItemAsksBeforeManyEditors();
    void addItem();
    void addItemReadsAmountsAsTyped_data();
    void addItemReadsAmountsAsTyped();
    void addItemReadsEveryAmountAlike();
    void addItemReadsDatesAsWritten_data();
    void addItemReadsDatesAsWritten();
    void applicationCommands();
    void nameSettingReachesEveryLibraryWindow();
    void pageSetupRemembered();
    void homeDatabaseEnabling();
    void startupURLCommandsActOnTheOpenedDocument_data();
    void startupURLCommandsActOnTheOpenedDocument();
    void startupURLCommandsWithoutDocument_data();
    void startupURLCommandsWithoutDocument();
    void recentCaptionsShowNamesAsTheyAre();
    void takenRequestsAreCarriedOutBeforeTheQuit();
    void linkDuringTheCloseQuestion_data();
    void linkDuringTheCloseQuestion();
    void documentDuringItsCloseQuestion_data();
    void documentDuringItsCloseQuestion();
    void handedLinkWaitsForTheLibraryBeingSetUp_data();
    void handedLinkWaitsForTheLibraryBeingSetUp();
    void relativeLinkPathMeansTheStartsFolder_data();
    void relativeLinkPathMeansTheStartsFolder();
    void aDocumentAnotherProgramShowsIsNeitherReadNorWritten_data();
    void aDocumentAnotherProgramShowsIsNeitherReadNorWritten();
    void aSecondProgramMeetsTheLockOfTheFileShown_data();
    void aSecondProgramMeetsTheLockOfTheFileShown();
    // After the function above, so that it runs in another share than aRunningToolWindowRefusesTheQuit.
    void writesNeverReplaceAnOpenLibrary_data();
    void writesNeverReplaceAnOpenLibrary();
    void aWorkingCopyPastTheTemporaryFoldersCleanersAgeIsSavedWhole();
    void aNameOpensAndSavesTheFileTheSystemNames_data();
    void aNameOpensAndSavesTheFileTheSystemNames();

public:
    // The address "Quit && Install" hands to the system to open.
    Q_INVOKABLE void recordOpenedURL(const QUrl& url) { openedURLs << url; }

private:
    void makeInstall(bool withInventory);
    void finishStartup();
    wndLibrary* libraryWithItems(const QStringList& titles);
    // Opens the document as the shell does and waits until its window stands shown.
    wndLibrary* openedLibrary(const QString& path);
    // Opens the item's editor on the page given, shown and active; none where it did not become so.
    wndItemDetails* editorInFront(wndLibrary* window, const QString& uid, qint64 page);

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<App> app;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QStringList questions;
    bool answer = true;
    QList<int> exitCodes;
    QList<QUrl> openedURLs;
    QTemporaryDir install;
    QTemporaryDir docs;
    // Libraries that rows copy in place of writing each afresh, written once (libraryTemplate).
    QTemporaryDir templates;
    QString libraryTemplate(const QString& name, const QStringList& titles);
};

void tst_App::initTestCase()
{
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
    App::SetConfirmer([this](const QString& text) {
        questions << text;
        return answer;
    });
    App::SetProcessExitForTesting([this](int code) { exitCodes << code; });
    BugReporter::SetCrashLogFolder(install.filePath(QStringLiteral("crashlogs")));
    CoreFileTypes::_Initialize();
    MenuBarMain::Shared();
}

void tst_App::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    Startup::ResetForTesting();
    messages.clear();
    questions.clear();
    exitCodes.clear();
    answer = true;
    // Nothing listens here: the web checks of the start-up fail quietly.
    CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:9"));
    CorePreferences::SetPrefsValue(QStringLiteral("WebNoticesCheckDisabled"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("CheckUpdatesAtStartup"), false);
    Startup::SetFreeSpaceProviderForTesting([](QString&) { return qint64(1) << 40; });
    app = std::make_unique<App>();
    app->_ApplicationAddMenuHandlers();
    // As the start-up does: the settings' recent list is this application's (a window that
    // finishes opening adds its document there).
    app->RecentFiles().InstallAsRecentFiles();
}

void tst_App::cleanup()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WindowQOZ*>(w) || qobject_cast<QDialog*>(w))
            windows.append(w);
    for (const QPointer<QWidget>& w : windows)
        delete w.data();
    LocalPreferences::SetRecentFilesHooks({});
    app.reset();
    MenuBarMain::ClearApplicationHandlers();
    TimerAutoSave::SetSaverForTesting({});
    App::SetPageSetupPresenter({});
    App::SetWindowHooks({});
    FileDialogPresenter::install(nullptr);
    Startup::ResetForTesting();
    CoreWhiteLabel::ResetForTesting();
    prefs.reset();
}

void tst_App::makeInstall(bool withInventory)
{
    QDir(install.filePath(QStringLiteral("program"))).removeRecursively();
    QVERIFY(QDir().mkpath(install.filePath(QStringLiteral("program/Resources"))));
    QFile exe(install.filePath(QStringLiteral("program/stackhaven")));
    QVERIFY(exe.open(QIODevice::WriteOnly));
    exe.close();
    FolderItem::setExecutableFileOverride(FolderItem(exe.fileName()));
    if (withInventory) {
        QFile list(install.filePath(QStringLiteral("program/Resources/ResourceInventory.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
    }
}

// The end of the start-up alone: settings loaded, requests no longer queued.
void tst_App::finishStartup()
{
    CorePreferences::Load();
    App* a = app.get();
    Startup::SetHooks({nullptr, nullptr, [a] { a->EventLoadedPrefs(); }, nullptr});
    Startup::Finalize();
    QVERIFY(Startup::ApplicationStartupHandled());
}

wndLibrary* tst_App::libraryWithItems(const QStringList& titles)
{
    auto* window = new wndLibrary;
    for (const QString& title : titles) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = title;
        item->UniqueID = window->Document().GenerateNewUIDItem();
        window->Document().AddItem(item);
    }
    window->show();
    return window;
}

// A library of the titles given (none: an empty one written by the document code), written
// the first time it is asked for and kept for the rows after; the path of that file, to copy.
QString tst_App::libraryTemplate(const QString& name, const QStringList& titles)
{
    const QString path = templates.filePath(name);
    if (!QFileInfo::exists(path) && !(titles.isEmpty() ? makeDocument(path) : TestSupport::writeBooks(path, titles)))
        QFile::remove(path);
    return path;
}

wndItemDetails* tst_App::editorInFront(wndLibrary* window, const QString& uid, qint64 page)
{
    window->ItemEdit(window->Document().ItemWithID(uid), false);
    const QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(window);
    if (editors.size() != 1)
        return nullptr;
    wndItemDetails* editor = editors.first();
    editor->ChangeTitle(page, true, false);
    editor->show();
    editor->activateWindow();
    return QTest::qWaitForWindowActive(editor) ? editor : nullptr;
}

wndLibrary* tst_App::openedLibrary(const QString& path)
{
    app->Event_OpenDocument(FolderItem(path));
    wndLibrary* window = app->LibraryWindowForFile(FolderItem(path));
    if (!window)
        return nullptr;
    QPointer<wndLibrary> guard(window);
    if (!QTest::qWaitFor([&guard] { return !guard || (guard->isVisible() && !guard->tmrFullyLoaded->isActive()); }, 15000) || !guard)
        return nullptr;
    return window;
}

// ---------------------------------------------------------------------------------------------

void tst_App::startupWiresEverything()
{
    makeInstall(true);
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveEnabled"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveMinInterval"), 2.5);
    QVERIFY(app->Event_Open());
    QVERIFY(exitCodes.isEmpty());
    QVERIFY(Startup::ApplicationStartupHandled());
    // The stored auto-save settings apply at once.
    QVERIFY(app->tmrAutoSave());
    QVERIFY(app->tmrAutoSave()->isActive());
    QCOMPARE(app->tmrAutoSave()->interval(), 150000);
    // File > Open Recent was built: an empty list shows a disabled "Clear Menu" alone.
    QCOMPARE(recentCaptions(), QStringList{QStringLiteral("Clear Menu")});
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(!recentEntry(QStringLiteral("Clear Menu"))->isEnabled());
    // The start-up's Help adjustments reached the one bar.
    QCOMPARE(MenuBarMain::Shared()->Item(QStringLiteral("HelpAbout"))->text(), QStringLiteral("About Stackhaven 5"));
    for (const char* name : {"HelpCheckforUpdates", "HelpAbout", "HelpHelp", "EditPreferences", "WindowBringAlltoFront",
                             "FileNewDatabase", "FileOpen", "FileOpenHomeDatabase", "HelpReportaBug", "HelpReleaseNotes",
                             "FilePageSetup", "ItemWebFinder", "FileQuit"})
        QVERIFY2(MenuBarMain::HasApplicationHandler(QString::fromLatin1(name)), name);
    QVERIFY(messages.isEmpty());
}

void tst_App::failedStartupExitsWithOne()
{
    makeInstall(false); // the support-file inventory is missing
    QVERIFY(!app->Event_Open());
    QCOMPARE(exitCodes, QList<int>{1});
    QCOMPARE(messages.size(), 1); // the failing check's own message
    QVERIFY(!Startup::ApplicationStartupHandled());
}

void tst_App::aStartWithoutItsHomeSaysSoAndStops_data()
{
    QTest::addColumn<QString>("home");    // what HOME names: "unset", "empty", or "home" in the row's folder
    QTest::addColumn<QString>("stands");  // what stands there: "nothing", "a file", "a folder", "a link to a folder", "a read-only folder"
    QTest::addColumn<bool>("starts");
    QTest::newRow("missing, in a folder that can be written") << "home" << "nothing" << false;
    QTest::newRow("a file") << "home" << "a file" << false;
    QTest::newRow("a link to nothing") << "home" << "a dangling link" << false;
    QTest::newRow("unset") << "unset" << "nothing" << false;
    QTest::newRow("empty") << "empty" << "nothing" << false;
    QTest::newRow("an existing folder") << "home" << "a folder" << true;
    QTest::newRow("a link to a folder") << "home" << "a link to a folder" << true;
    QTest::newRow("under a linked folder") << "home" << "a folder under a link" << true;
    QTest::newRow("an existing read-only folder") << "home" << "a read-only folder" << true;
}

// The start looks for the user's home folder, on which the settings and the crash logs are kept:
// where there is none, it says so and ends with exit code 1, no window open, no setting written and
// nothing made where the home should be. An existing home, also one reached through a link or one
// the program cannot write to, starts; in a fresh home the settings and crash-log folders are made.
void tst_App::aStartWithoutItsHomeSaysSoAndStops()
{
    QFETCH(QString, home);
    QFETCH(QString, stands);
    QFETCH(bool, starts);
    makeInstall(true);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("home"));
    const QString real = folder.filePath(QStringLiteral("real"));
    if (stands == QLatin1String("a file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("notes\n") == 6);
    } else if (stands == QLatin1String("a dangling link")) {
        QVERIFY(QFile::link(real, path));
    } else if (stands == QLatin1String("a folder") || stands == QLatin1String("a read-only folder")) {
        QVERIFY(QDir().mkdir(path));
    } else if (stands == QLatin1String("a link to a folder")) {
        QVERIFY(QDir().mkdir(real));
        QVERIFY(QFile::link(real, path));
    } else if (stands == QLatin1String("a folder under a link")) {
        QVERIFY(QDir().mkpath(real + QStringLiteral("/home")));
        QVERIFY(QFile::link(real, folder.filePath(QStringLiteral("linked"))));
    }
    const QString given = stands == QLatin1String("a folder under a link") ? folder.filePath(QStringLiteral("linked/home")) : path;
    if (stands == QLatin1String("a read-only folder"))
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QStringList before = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);

    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const QByteArray previousHome = qgetenv("HOME");
    if (home == QLatin1String("unset"))
        qunsetenv("HOME");
    else
        qputenv("HOME", home == QLatin1String("empty") ? QByteArray() : QFile::encodeName(given));
    // The settings and the crash log where the program keeps them, under this home.
    const QString settings = SettingsStore::defaultFilePath();
    const auto previousStore = CorePreferences::SetStore(std::make_shared<SettingsStore>(settings));
    BugReporter::SetCrashLogFolder(QString());
    const QString crashLogs = BugReporter::CrashLogFolder();
    const auto restore = qScopeGuard([&] {
        if (hadHome)
            qputenv("HOME", previousHome);
        else
            qunsetenv("HOME");
        CorePreferences::SetStore(previousStore);
        BugReporter::SetCrashLogFolder(install.filePath(QStringLiteral("crashlogs")));
        CrashLogWriter::Prepare(BugReporter::CrashLogFile().path());
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    QVERIFY(!QFileInfo::exists(settings));
    QVERIFY(!QFileInfo::exists(crashLogs));
    // As the crash handling is put in place at every start.
    CrashLogWriter::Prepare(BugReporter::CrashLogFile().path());

    QCOMPARE(app->Event_Open(), starts);
    CorePreferences::Synchronize();
    if (starts) {
        QVERIFY(exitCodes.isEmpty());
        QVERIFY(messages.isEmpty());
        QVERIFY(Startup::ApplicationStartupHandled());
        QVERIFY(QFileInfo(crashLogs).isDir());
        if (stands != QLatin1String("a read-only folder")) // where the user may not write
            QVERIFY(QFileInfo(settings).isFile());
        return;
    }
    QCOMPARE(exitCodes, QList<int>{1});
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().headline, QStringLiteral("Stackhaven 5  could not launch as the user home folder could not be found."));
    QCOMPARE(messages.first().detail, QStringLiteral("Please report this error immediately."));
    QVERIFY(!Startup::ApplicationStartupHandled());
    QVERIFY(libraryWindows().isEmpty());
    // Nothing was made: the next start says the same.
    QVERIFY(!QFileInfo::exists(settings));
    QVERIFY(!QFileInfo::exists(crashLogs));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System), before);
    if (stands == QLatin1String("a file")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("notes\n"));
    }
}

void tst_App::autoSavePeriods_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("minutes");
    QTest::addColumn<int>("period"); // 0: off
    QTest::newRow("5 minutes") << true << 5.0 << 300000;
    QTest::newRow("2.5 minutes") << true << 2.5 << 150000;
    QTest::newRow("under a minute") << true << 0.5 << 60000;
    QTest::newRow("zero") << true << 0.0 << 0;
    QTest::newRow("negative") << true << -3.0 << 0;
    QTest::newRow("disabled") << false << 5.0 << 0;
}

void tst_App::autoSavePeriods()
{
    QFETCH(bool, enabled);
    QFETCH(double, minutes);
    QFETCH(int, period);
    TimerAutoSave timer;
    QVERIFY(!timer.isActive()); // created stopped
    timer.Configure(true, 7);
    timer.Configure(enabled, minutes);
    QCOMPARE(timer.isActive(), period != 0);
    if (period)
        QCOMPARE(timer.interval(), period);

    // Through the application object and the settings.
    makeInstall(true);
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveEnabled"), enabled);
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveMinInterval"), minutes);
    QVERIFY(app->Event_Open());
    QCOMPARE(app->tmrAutoSave()->isActive(), period != 0);
}

void tst_App::autoSaveSavesVisibleLibrariesWithAFile()
{
    QList<wndLibrary*> saved;
    TimerAutoSave::SetSaverForTesting([&saved](wndLibrary* w, const FolderItem&) {
        saved << w;
        return true;
    });
    auto* withFile = new wndLibrary;
    withFile->SetWindowFileQOZ(FolderItem(docs.filePath(QStringLiteral("one.tk3"))));
    withFile->show();
    auto* untitled = new wndLibrary;
    untitled->show();
    auto* hidden = new wndLibrary;
    hidden->SetWindowFileQOZ(FolderItem(docs.filePath(QStringLiteral("two.tk3"))));
    auto* other = new QuestionWindow;
    other->show();
    TimerAutoSave timer;
    timer.Event_Action();
    QCOMPARE(saved, QList<wndLibrary*>{withFile});
    timer.Event_Action(); // unchanged documents are written again
    QCOMPARE(saved.size(), 2);
}

void tst_App::autoSaveNeverStartsInsideAnotherSave()
{
    TimerAutoSave timer;
    int saves = 0;
    // A save whose message runs an event loop, in which the timer fires again.
    TimerAutoSave::SetSaverForTesting([&](wndLibrary*, const FolderItem&) {
        ++saves;
        timer.Event_Action();
        return false;
    });
    auto* window = new wndLibrary;
    window->SetWindowFileQOZ(FolderItem(docs.filePath(QStringLiteral("one.tk3"))));
    window->show();
    timer.Event_Action();
    QCOMPARE(saves, 1);

    // A save dialog or a save question open: the firing starts nothing.
    auto* question = new QDialog;
    question->setModal(true);
    question->show();
    QVERIFY(QApplication::activeModalWidget());
    saves = 0;
    timer.Event_Action();
    QCOMPARE(saves, 0);
    delete question;
    timer.Event_Action();
    QCOMPARE(saves, 1);
}

// A tick that holds back a window with unsaved changes, its file changed by another program, says
// so once; the ticks go on saving the other windows, and write nothing over the changed file.
void tst_App::autoSaveSaysOnceWhyItHoldsBack()
{
    finishStartup();
    AppWindowHooks::Install();
    const QString held = docs.filePath(QStringLiteral("Held.tk3"));
    const QString free = docs.filePath(QStringLiteral("Free.tk3"));
    for (const QString& file : {held, free}) {
        QFile::remove(file);
        QVERIFY(TestSupport::writeBooks(file, {QStringLiteral("Read")}));
    }
    const auto titleIn = [](const QString& file) {
        LibraryDocument read;
        return read.LoadFile(FolderItem(file)) && read.xInventoryItems().size() == 1
                   ? read.xInventoryItems().first()->Title
                   : QStringLiteral("unreadable");
    };
    wndLibrary* a = openedLibrary(held);
    wndLibrary* b = openedLibrary(free);
    QVERIFY(a && b);
    a->Document().xInventoryItems().first()->Title = QStringLiteral("Unsaved");
    a->SetContentsChanged(true);
    {
        LibraryDocument other;
        QVERIFY(other.LoadFile(FolderItem(held)));
        other.xInventoryItems().first()->Title = QStringLiteral("Theirs");
        QVERIFY(other.SaveDocument(FolderItem(held), false));
    }
    messages.clear();
    TimerAutoSave timer;
    for (const QString& title : {QStringLiteral("First tick"), QStringLiteral("Second tick")}) {
        b->Document().xInventoryItems().first()->Title = title;
        b->SetContentsChanged(true);
        timer.Event_Action();
        QVERIFY(!b->ContentsChanged());
        QCOMPARE(titleIn(free), title);
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().headline, QStringLiteral("Auto Save did not save \"Held.tk3\"."));
    QCOMPARE(messages.first().detail, QStringLiteral("The file was changed by another program since this window read "
                                                     "it. Choose File > Save to decide what to keep."));
    QVERIFY(a->ContentsChanged());
    QCOMPARE(titleIn(held), QStringLiteral("Theirs"));
}

namespace {

// The values of the query's first column in the file as SQLite reads them, sorted, less those
// given (the built-in collections' names, say).
QStringList columnBySQLite(const QString& path, const char* query, const QStringList& besides = {})
{
    sqlite3* db = nullptr;
    QStringList names;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, query, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                if (!besides.contains(name))
                    names.append(name);
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    names.sort();
    return names;
}

QStringList collectionsBySQLite(const QString& path, const QStringList& besides)
{
    return columnBySQLite(path, "SELECT Name FROM Collections", besides);
}

// Runs act from inside the event loop of each window found() finds, once for each: the loops of
// the questions and messages that wait for their answer. Ends with the timer returned.
QTimer* whenShown(QObject* owner, const std::function<QWidget*()>& found, const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(5);
    auto* seen = new QList<QPointer<QWidget>>;
    QObject::connect(poll, &QObject::destroyed, [seen] { delete seen; });
    QObject::connect(poll, &QTimer::timeout, owner, [seen, found, act] {
        QWidget* shown = found();
        if (!shown || !shown->isVisible() || seen->contains(shown))
            return;
        seen->append(shown);
        act(shown);
    });
    poll->start();
    return poll;
}

QAbstractButton* buttonTitled(QWidget* window, const QString& text)
{
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

} // namespace

void tst_App::autoSaveGoesOnUnderASheetAndWaitsForAnAnswer_data()
{
    // "open": what stands open at the tick; "over": where ("lib": the library whose item editor
    // holds the edit, "Zq" typed at the end of "Kept"; "two": another library; "editor": that item
    // editor; "new": the window of a document being opened; "program": no window); "answer": what
    // is done after the tick; "waits": whether it waits for its answer (the tick is then fired from
    // inside its loop, and must write nothing); "lib", "two": the titles of each file once answered
    // and ticked again; "smart": lib's own collections then.
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<QStringList>("lib");
    QTest::addColumn<QStringList>("two");
    QTest::addColumn<QStringList>("smart");
    const QStringList saved{"ok", "KeptZq", "Last"};
    const QStringList unsaved{"ok", "Kept", "Last"};
    const QStringList two{"ok", "Second"};
    const QStringList wanted{"Wanted"};
    QTest::newRow("nothing") << "nothing" << "lib" << "" << false << saved << two << wanted;
    // Sheets: the user goes on working in the other windows, and the tick saves every one.
    QTest::newRow("Bulk Edit over lib, Change") << "Bulk Edit" << "lib" << "Change" << false
                                                << QStringList{"ok", "Bulk", "KeptZq"} << two << wanted;
    QTest::newRow("Bulk Edit over lib, Cancel") << "Bulk Edit" << "lib" << "Cancel" << false << saved << two << wanted;
    QTest::newRow("Bulk Edit over two, Change") << "Bulk Edit" << "two" << "Change" << false << saved
                                                << QStringList{"ok", "Bulk"} << wanted;
    QTest::newRow("Bulk Edit over two, Cancel") << "Bulk Edit" << "two" << "Cancel" << false << saved << two << wanted;
    QTest::newRow("new smart collection over lib, OK") << "new smart collection" << "lib" << "OK" << false << saved << two
                                                       << QStringList{"Fresh", "Wanted"};
    QTest::newRow("new smart collection over lib, Cancel")
        << "new smart collection" << "lib" << "Cancel" << false << saved << two
        << QStringList{"Wanted", "untitled smart collection"};
    QTest::newRow("smart collection over lib, OK") << "smart collection" << "lib" << "OK" << false << saved << two
                                                   << QStringList{"Fresh"};
    QTest::newRow("smart collection over lib, Cancel") << "smart collection" << "lib" << "Cancel" << false << saved
                                                       << two << wanted;
    QTest::newRow("new smart collection over two, Cancel") << "new smart collection" << "two" << "Cancel" << false
                                                           << saved << two << wanted;
    QTest::newRow("track editor over the editor, Done") << "track editor" << "editor" << "Done" << false << saved
                                                          << two << wanted;
    QTest::newRow("track editor over the editor, Cancel") << "track editor" << "editor" << "Cancel" << false << saved
                                                          << two << wanted;
    QTest::newRow("import offer over two") << "import offer" << "two" << "Cancel" << false << saved << two << wanted;
    QTest::newRow("message sheet over lib") << "message sheet" << "lib" << "OK" << false << saved << two << wanted;
    QTest::newRow("message sheet over two") << "message sheet" << "two" << "OK" << false << saved << two << wanted;
    // Windows that wait: nothing is written until the answer, which decides what is kept.
    QTest::newRow("editor's close question, Don't Save") << "close question" << "editor" << "&Don't Save" << true
                                                          << unsaved << two << wanted;
    QTest::newRow("editor's close question, Save") << "close question" << "editor" << "&Save" << true << saved << two
                                                    << wanted;
    QTest::newRow("editor's close question, Cancel") << "close question" << "editor" << "Cancel" << true << saved << two
                                                      << wanted;
    QTest::newRow("library's close question, Don't Save") << "close question" << "lib" << "&Don't Save" << true
                                                           << unsaved << two << wanted;
    QTest::newRow("library's close question, Save") << "close question" << "lib" << "&Save" << true << saved << two
                                                     << wanted;
    QTest::newRow("delete question over lib, Move to Trash") << "delete question" << "lib" << "&Move to Trash" << true
                                                             << saved << two << wanted;
    QTest::newRow("delete question over lib, Cancel") << "delete question" << "lib" << "&Cancel" << true << saved << two
                                                      << wanted;
    QTest::newRow("delete question over two, Move to Trash") << "delete question" << "two" << "&Move to Trash" << true
                                                             << saved << two << wanted;
    QTest::newRow("collection's removal question, Delete") << "removal question" << "lib" << "&Delete" << true << saved
                                                            << two << QStringList{};
    QTest::newRow("collection's removal question, Cancel") << "removal question" << "lib" << "Cancel" << true << saved
                                                            << two << wanted;
    QTest::newRow("hide question, Hide Collection") << "hide question" << "lib" << "Hide Collection" << true << saved
                                                     << two << wanted;
    // File > Save of two, its file changed by another program since it was read: the warning.
    QTest::newRow("save warning, Save Anyway") << "save warning" << "two" << "Save Anyway" << true << saved
                                                << QStringList{"ok", "Mine"} << wanted;
    QTest::newRow("save warning, Do Not Save") << "save warning" << "two" << "Do Not Save" << true << saved
                                                << QStringList{"ok", "Theirs"} << wanted;
    QTest::newRow("failed open's message") << "failed open" << "new" << "OK" << true << saved << two << wanted;
    QTest::newRow("file dialog") << "file dialog" << "program" << "Cancel" << true << saved << two << wanted;
}

// Auto Save ticks while a window stands open over one of two libraries, lib.tk3 with an item
// editor that holds an edit and two.tk3: a sheet, with which the user goes on working in the
// other windows, holds no tick back; a window that waits for an answer holds every tick back
// until it is answered. Real windows opened by the program's own commands, real keys, each file
// read back by SQLite.
void tst_App::autoSaveGoesOnUnderASheetAndWaitsForAnAnswer()
{
    QFETCH(QString, open);
    QFETCH(QString, over);
    QFETCH(QString, answer);
    QFETCH(bool, waits);
    QFETCH(QStringList, lib);
    QFETCH(QStringList, two);
    QFETCH(QStringList, smart);
    finishStartup();
    AppWindowHooks::Install();
    const QString libPath = docs.filePath(QStringLiteral("lib.tk3"));
    const QString twoPath = docs.filePath(QStringLiteral("two.tk3"));
    const QString emptyPath = docs.filePath(QStringLiteral("empty.tk3"));
    const QString badPath = docs.filePath(QStringLiteral("bad.tk3"));
    for (const QString& file : {libPath, twoPath, emptyPath, badPath})
        QFile::remove(file);
    QString keptID, lastID, wantedID;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const char* title : {"Kept", "Last"}) {
            const bool music = open == QLatin1String("track editor") && QLatin1String(title) == QLatin1String("Kept");
            auto item = std::make_shared<TK3Record>(music ? TK3Record::KindMusic : TK3Record::KindBook);
            item->Title = QString::fromLatin1(title);
            item->UniqueID = document.GenerateNewUIDItem();
            (item->Title == QLatin1String("Kept") ? keptID : lastID) = item->UniqueID;
            document.AddItem(item);
        }
        auto wantedCollection = std::make_shared<TK3Collection>(QStringLiteral("Wanted"));
        wantedCollection->SmartCollection = true;
        wantedCollection->UniqueID = wantedID = document.GenerateNewUIDCollection();
        document.AddCollection(wantedCollection);
        QVERIFY(document.WriteDocumentFile(FolderItem(libPath), {}, false));
    }
    QVERIFY(TestSupport::writeBooks(twoPath, {QStringLiteral("Second")}));
    QVERIFY(makeDocument(emptyPath));
    const QStringList builtIn = collectionsBySQLite(emptyPath, {});
    QVERIFY(!builtIn.isEmpty());
    QCOMPARE(collectionsBySQLite(libPath, builtIn), QStringList{"Wanted"});
    {
        QFile junk(badPath);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'j'));
    }
    QPointer<wndLibrary> libWindow = openedLibrary(libPath);
    // The first-open import offer, shown over two as it opens when another program's store is found.
    const auto candidates = wndLibrary::FirstImportCandidatesHook;
    const auto unhook = qScopeGuard([candidates] { wndLibrary::FirstImportCandidatesHook = candidates; });
    if (open == QLatin1String("import offer"))
        wndLibrary::FirstImportCandidatesHook = [emptyPath] { return QList<FolderItem>{FolderItem(emptyPath)}; };
    QPointer<wndLibrary> twoWindow = openedLibrary(twoPath);
    QVERIFY(libWindow && twoWindow);
    // The real windows of every message and question, as the program shows them.
    const CoreBasicUI::MsgBoxPresenter recorder = CoreBasicUI::SetMsgBoxPresenter({});
    CoreBasicUI::InstallMsgBoxWindowsQOZ();
    const auto restore = qScopeGuard([recorder] { CoreBasicUI::SetMsgBoxPresenter(recorder); });

    QPointer<wndItemDetails> editor = editorInFront(libWindow, keptID, 0);
    QVERIFY(editor);
    auto* title = editor->findChild<QLineEdit*>(QStringLiteral("txtTitle"));
    QVERIFY(title);
    title->setFocus();
    QTest::keyClick(title, Qt::Key_End);
    QTest::keyClicks(title, QStringLiteral("Zq"));
    QVERIFY(editor->Changed());
    QCOMPARE(TestSupport::readBySQLite(libPath), (QStringList{"ok", "Kept", "Last"}));

    wndLibrary* target = over == QLatin1String("two") ? twoWindow.data() : libWindow.data();
    TimerAutoSave timer;
    // What the tick left in the files and in the editor.
    QStringList libAtTick, twoAtTick;
    bool changedAtTick = false;
    bool ticked = false;
    const auto tick = [&] {
        timer.Event_Action();
        ticked = true;
        libAtTick = TestSupport::readBySQLite(libPath);
        twoAtTick = TestSupport::readBySQLite(twoPath);
        changedAtTick = editor && editor->Changed();
    };
    QPointer<QWidget> sheet;
    QLineEdit* nameField = nullptr;
    if (open == QLatin1String("Bulk Edit")) {
        QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("ViewAsList")));
        target->wLibrary->SelectMatchingRows({target == libWindow ? lastID : target->Document().xInventoryItems().first()->UniqueID}, {});
        QCOMPARE(target->GetCurrentItemRefs(true).size(), 1);
        target->activateWindow();
        QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("ItemBulkEdit")));
        auto* bulk = target->findChild<wndBulkEdit*>();
        QVERIFY(bulk && bulk->isVisible());
        sheet = bulk;
        bulk->AddChangeRow(QStringLiteral("Title"));
        bulk->lstChanges()->setFocus();
        bulk->lstChanges()->EditCell(0, 1);
        QTRY_VERIFY(bulk->lstChanges()->findChild<QLineEdit*>());
        auto* cell = bulk->lstChanges()->findChild<QLineEdit*>();
        cell->setFocus();
        QTest::keyClicks(cell, QStringLiteral("Bulk"));
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE(bulk->lstChanges()->Cell(0, 1), QStringLiteral("Bulk"));
    } else if (open.endsWith(QLatin1String("smart collection"))) {
        if (open == QLatin1String("smart collection")) {
            target->wCollections->SelectCollectionWithUID(wantedID);
            target->CollectionEdit();
        } else {
            QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("FileNewSmartCollection")));
        }
        auto* editorWindow = target->findChild<wndSmartCollection*>();
        QVERIFY(editorWindow && editorWindow->isVisible());
        sheet = editorWindow;
        nameField = editorWindow->txtName();
        nameField->setFocus();
        QTest::keyClick(nameField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(nameField, QStringLiteral("Fresh"));
    } else if (open == QLatin1String("track editor")) {
        // The tracks band's "+" opens a new track's editor over the item editor.
        auto* tracks = editor->findChild<ccMusicTracks*>();
        QVERIFY(tracks);
        tracks->cvsBandAdd_Action();
        auto* trackEditor = editor->findChild<wndMusicTrackEdit*>();
        QVERIFY(trackEditor && trackEditor->isVisible());
        sheet = trackEditor;
        nameField = trackEditor->txtName();
        nameField->setFocus();
        QTest::keyClicks(nameField, QStringLiteral("Fresh"));
    } else if (open == QLatin1String("import offer")) {
        sheet = target->findChild<wndDetected*>();
        QVERIFY(sheet && sheet->isVisible());
    } else if (open == QLatin1String("message sheet")) {
        // A message shown on the window that waits for nothing.
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("A note\n\nFor the record."), false, false, true, target);
        sheet = target->findChild<WindowQOZ*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->parentWidget() == target && qobject_cast<WindowQOZ*>(w))
                sheet = w;
        QVERIFY(sheet && sheet->isVisible() && sheet->isWindow());
    }
    if (!waits) {
        QVERIFY(!sheet == (open == QLatin1String("nothing")));
        tick();
        // The sheet stands and keeps what it holds; the tick saved the editor's edit.
        QVERIFY(!sheet == (open == QLatin1String("nothing")));
        if (sheet)
            QVERIFY(sheet->isVisible());
        QCOMPARE(libAtTick, (QStringList{"ok", "KeptZq", "Last"}));
        QCOMPARE(twoAtTick, (QStringList{"ok", "Second"}));
        QVERIFY(!changedAtTick);
        if (nameField)
            QCOMPARE(nameField->text(), QStringLiteral("Fresh"));
        if (auto* bulk = qobject_cast<wndBulkEdit*>(sheet.data()))
            QCOMPARE(bulk->lstChanges()->Cell(0, 1), QStringLiteral("Bulk"));
        if (sheet) {
            QAbstractButton* button = buttonTitled(sheet, answer);
            QVERIFY2(button, qPrintable(answer));
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY(!sheet || !sheet->isVisible());
        }
    } else {
        // The window's loop is where the tick fires; the window is answered then.
        std::unique_ptr<QTimer> answering(whenShown(this, [] { return QApplication::activeModalWidget(); }, [&](QWidget* shown) {
            if (!ticked)
                tick();
            if (open == QLatin1String("file dialog")) {
                QVERIFY(qobject_cast<QFileDialog*>(shown));
                static_cast<QFileDialog*>(shown)->reject();
                return;
            }
            QAbstractButton* button = buttonTitled(shown, answer);
            if (!button && answer == QLatin1String("OK"))
                for (QAbstractButton* b : shown->findChildren<QAbstractButton*>())
                    if (b->isVisible() && qobject_cast<QPushButton*>(b) && static_cast<QPushButton*>(b)->isDefault())
                        button = b;
            if (!button) {
                qWarning() << "No" << answer << "in" << shown;
                shown->close();
                return;
            }
            QTest::mouseClick(button, Qt::LeftButton);
        }));
        if (open == QLatin1String("close question")) {
            if (over == QLatin1String("editor"))
                editor->close();
            else
                libWindow->close();
        } else if (open == QLatin1String("delete question")) {
            QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("ViewAsList")));
            target->wLibrary->SelectMatchingRows({target == libWindow ? lastID : target->Document().xInventoryItems().first()->UniqueID}, {});
            QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("ItemDelete")));
        } else if (open == QLatin1String("removal question") || open == QLatin1String("hide question")) {
            target->wCollections->SelectCollectionWithUID(open == QLatin1String("hide question") ? QStringLiteral("BOOKS") : wantedID);
            target->CollectionRemove();
        } else if (open == QLatin1String("save warning")) {
            {
                LibraryDocument theirs;
                QVERIFY(theirs.LoadFile(FolderItem(twoPath)));
                theirs.xInventoryItems().first()->Title = QStringLiteral("Theirs");
                QVERIFY(theirs.SaveDocument(FolderItem(twoPath), false));
            }
            target->Document().xInventoryItems().first()->Title = QStringLiteral("Mine");
            target->SetContentsChanged(true);
            QVERIFY(target->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        } else if (open == QLatin1String("failed open")) {
            app->Event_OpenDocument(FolderItem(badPath));
            QTRY_VERIFY(ticked);
        } else if (open == QLatin1String("file dialog")) {
            QtFileDialogPresenter::installAsDefault();
            app->_FileOpen_Action();
        }
        answering.reset();
        QVERIFY(ticked);
        // Nothing was written while the window waited.
        QCOMPARE(libAtTick, (QStringList{"ok", "Kept", "Last"}));
        QCOMPARE(twoAtTick, (open == QLatin1String("save warning") ? QStringList{"ok", "Theirs"} : QStringList{"ok", "Second"}));
        QVERIFY(changedAtTick);
    }
    QCOMPARE(QFileInfo(badPath).size(), qint64(8192));
    // The next tick writes what the answer left.
    timer.Event_Action();
    QCOMPARE(TestSupport::readBySQLite(libPath), lib);
    QCOMPARE(TestSupport::readBySQLite(twoPath), two);
    QCOMPARE(collectionsBySQLite(libPath, builtIn), smart);
    // A track's Update marks the item editor changed again, and the tick writes the track.
    QCOMPARE(columnBySQLite(libPath, "SELECT TrackName FROM ItemMusicTracks"),
             open == QLatin1String("track editor") && answer == QLatin1String("Done") ? QStringList{"Fresh"} : QStringList{});
    if (editor && editor->isVisible())
        QVERIFY(!editor->Changed());
    if (libWindow && libWindow->isVisible())
        QVERIFY(!libWindow->ContentsChanged());
    QCOMPARE(TestSupport::readBySQLite(badPath), QStringList{"file is not a database"});
    QVERIFY(recorder);
    QCOMPARE(messages.size(), 0);
}

void tst_App::typingGoesOnInACellThroughASave_data()
{
    // "cell": the list cell typed into (End, "Q"); "save": what saves while it is open; "open":
    // whether the cell is still open after that; "stored": its list in the file written then;
    // "keys": what is typed next ("R", Backspace, or Escape); "kept": its list in the file once
    // the keys and Ctrl+W (Save) followed and the library was saved.
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("kept");
    const QStringList fields{"Material=WoodQ", "Size=33 x 25 cm"};
    const QStringList credits{"Vera Lind=AuthorQ"};
    const QStringList values{"Edition=FirstQ", "Pages=320"};
    const struct {
        const char* cell;
        QStringList typed, left, before;
    } cells[] = {
        {"custom field's value", fields, {"Size=33 x 25 cm"}, {"Material=Wood", "Size=33 x 25 cm"}},
        {"credit's role", credits, {}, {"Vera Lind=Author"}},
        {"additional value", values, {"Pages=320"}, {"Edition=First", "Pages=320"}},
    };
    const QString typing = QStringLiteral("R, Backspace");
    for (const auto& c : cells) {
        // The tick stores the text typed so far and leaves the edit to the typing: "R" and
        // Backspace edit the cell. Escape then puts back the text before the edit, which is kept.
        QTest::addRow("%s, Auto Save tick", c.cell) << c.cell << "auto save" << typing << true << c.typed << c.typed;
        QTest::addRow("%s, Auto Save tick, Escape", c.cell) << c.cell << "auto save" << "Escape" << true << c.typed << c.before;
        // A save the user asks for ends the edit as Return does: the keys go to the list, and
        // Backspace removes the selected row.
        QTest::addRow("%s, File > Save", c.cell) << c.cell << "File > Save" << typing << false << c.typed << c.left;
        QTest::addRow("%s, Ctrl+S", c.cell) << c.cell << "Ctrl+S" << typing << false << c.typed << c.left;
        QTest::addRow("%s, Ctrl+W's question", c.cell) << c.cell << "Ctrl+W" << typing << false << c.typed << c.typed;
    }
}

// The user types in a list cell of an item editor while a save happens: an Auto Save tick never
// ends the edit under the typing, the saves the user asks for end it as Return does. Real
// windows on a real document, real keys into the cell's editor, each list read back from the file.
void tst_App::typingGoesOnInACellThroughASave()
{
    QFETCH(QString, cell);
    QFETCH(QString, save);
    QFETCH(QString, keys);
    QFETCH(bool, open);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, kept);
    const bool custom = cell == QLatin1String("custom field's value");
    const bool credit = cell == QLatin1String("credit's role");
    finishStartup();
    AppWindowHooks::Install();
    const QString path = docs.filePath(QStringLiteral("Typing.tk3"));
    QFile::remove(path);
    QString robotID, mapID;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        robotID = TestSupport::addTinRobot(document);
        auto map = std::make_shared<TK3Record>(TK3Record::KindBook);
        map->Title = QStringLiteral("The Clock's Map");
        TK3RecordCredits author;
        author.Name = QStringLiteral("Vera Lind");
        author.Role = QStringLiteral("Author");
        map->Credits = {author};
        map->AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Edition"), QStringLiteral("First")),
                                 TK3RecordAdditionalValue(QStringLiteral("Pages"), QStringLiteral("320"))};
        map->UniqueID = mapID = document.GenerateNewUIDItem();
        document.AddItem(map);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const QString uid = custom ? robotID : mapID;
    const auto inFile = [&] {
        LibraryDocument reread;
        if (!reread.LoadFile(FolderItem(path)))
            return QStringList{"unreadable"};
        const LibraryContents::ItemPtr item = reread.ItemWithID(uid);
        if (!item)
            return QStringList{"missing"};
        if (custom)
            return rowsOf(item->z_MiscellaneousItemsCustomFields, &TK3RecordAdditionalValue::Name, &TK3RecordAdditionalValue::Value);
        if (credit)
            return rowsOf(item->Credits, &TK3RecordCredits::Name, &TK3RecordCredits::Role);
        return rowsOf(item->AdditionalValues, &TK3RecordAdditionalValue::Name, &TK3RecordAdditionalValue::Value);
    };
    int questions = 0;
    const auto previousQuestion = wndItemDetails::SetSaveQuestionPresenter([&questions](wndItemDetails*) {
        ++questions;
        return wndItemDetails::SaveQuestionAnswer::Save;
    });
    const auto restore = qScopeGuard([&] { wndItemDetails::SetSaveQuestionPresenter(previousQuestion); });
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveEnabled"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveMinInterval"), 1.0);

    wndLibrary* window = openedLibrary(path);
    QVERIFY(window);
    QPointer<wndItemDetails> editor = editorInFront(window, uid, custom ? 0 : 5);
    QVERIFY(editor);
    SidebarListbox* list = credit ? editor->lstCredits() : editor->lstProperties();
    if (custom) {
        auto* basics = qobject_cast<ccMiscellaneousItemBasics*>(editor->xContainers.value(0));
        QVERIFY(basics);
        list = basics->lstCustomFields();
    }
    // The value (or role) of the first row, opened by a double-click; End, "Q".
    QCOMPARE(list->Cell(0, 0), custom ? QStringLiteral("Material") : credit ? QStringLiteral("Vera Lind") : QStringLiteral("Edition"));
    doubleClickCell(list, 0, 1);
    QLineEdit* field = cellEditWithFocus();
    QVERIFY(field);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, QStringLiteral("Q"));
    const QString typed = field->text();
    QVERIFY(editor->Changed());

    if (save == QLatin1String("auto save")) {
        TimerAutoSave timer;
        timer.Event_Action();
    } else if (save == QLatin1String("File > Save")) {
        MenuBarMain::Shared()->RefreshMenuEnabling();
        QAction* fileSave = MenuBarMain::Shared()->Item(QStringLiteral("FileSave"));
        QVERIFY(fileSave->isEnabled());
        fileSave->trigger();
        window->PerformSaveDBAction();
    } else if (save == QLatin1String("Ctrl+S")) {
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
        window->PerformSaveDBAction();
    } else {
        QTest::keyClick(field, Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(questions, 1);
        QTRY_VERIFY(!editor);
        window->PerformSaveDBAction();
    }
    QCOMPARE(inFile(), stored);
    if (editor) {
        QCOMPARE(list->IsEditingQOZ(), open);
        QVERIFY(!editor->Changed());
        if (open) {
            // The edit stands as it was: its text, no selection, the caret after the "Q", the
            // keyboard in it.
            QCOMPARE(QApplication::focusWidget(), field);
            QCOMPARE(field->text(), typed);
            QVERIFY(!field->hasSelectedText());
            QCOMPARE(field->cursorPosition(), int(typed.size()));
        }
        // "R" and Backspace, or Escape, as the user types them next.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (keys == QLatin1String("Escape")) {
            QTest::keyClick(focus, Qt::Key_Escape);
            QTRY_VERIFY(!list->IsEditingQOZ());
            QVERIFY(editor->Changed());
        } else {
            QTest::keyClicks(focus, QStringLiteral("R"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            if (open)
                QCOMPARE(field->text(), typed);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!editor);
        QCOMPARE(questions, 1);
        window->PerformSaveDBAction();
    }
    QVERIFY(!window->ContentsChanged());
    QCOMPARE(inFile(), kept);
}

// An Auto Save tick while the user types in a choice field stores the text typed so far but makes
// no undo step of it: Ctrl+Z after more typing brings back the text before the typing, as it does
// without the tick. A save the user asks for is a step, as leaving the field is.
void tst_App::anAutoSaveAddsNoUndoStepToTheTyping()
{
    finishStartup();
    AppWindowHooks::Install();
    const QString path = docs.filePath(QStringLiteral("Genre.tk3"));
    QFile::remove(path);
    QString uid;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->Title = QStringLiteral("Clock of the City");
        book->Genre = CompactText(QStringLiteral("Urban Fantasy"));
        book->UniqueID = uid = document.GenerateNewUIDItem();
        document.AddItem(book);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const auto genreInFile = [&] {
        LibraryDocument reread;
        if (!reread.LoadFile(FolderItem(path)))
            return QStringLiteral("unreadable");
        const LibraryContents::ItemPtr item = reread.ItemWithID(uid);
        return item ? item->Genre.toString() : QStringLiteral("missing");
    };
    const auto previousQuestion = wndItemDetails::SetSaveQuestionPresenter(
        [](wndItemDetails*) { return wndItemDetails::SaveQuestionAnswer::Save; });
    const auto restore = qScopeGuard([&] { wndItemDetails::SetSaveQuestionPresenter(previousQuestion); });
    wndLibrary* window = openedLibrary(path);
    QVERIFY(window);
    QPointer<wndItemDetails> editor = editorInFront(window, uid, 0);
    QVERIFY(editor);
    auto* genre = editor->findChild<ComboBoxUndo*>(QStringLiteral("cmbGenre"));
    QVERIFY(genre);
    genre->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), genre);
    QTest::keyClick(genre, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(genre, QStringLiteral("Horr"));

    TimerAutoSave timer;
    timer.Event_Action();
    QCOMPARE(genreInFile(), QStringLiteral("Horr"));
    QCOMPARE(QApplication::focusWidget(), genre);
    QCOMPARE(genre->currentText(), QStringLiteral("Horr"));

    QTest::keyClicks(genre, QStringLiteral("or"));
    QTest::keyClick(genre, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(genre->currentText(), QStringLiteral("Urban Fantasy"));
    QTest::keyClick(genre, Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!editor);
    window->PerformSaveDBAction();
    QCOMPARE(genreInFile(), QStringLiteral("Urban Fantasy"));
}

void tst_App::saveWritesTheCollectionNameBeingTyped_data()
{
    // "before": "rename ended by a click" when another collection was renamed and the rename
    // ended by a click elsewhere first (the document changed), else nothing; "end": how the
    // rename being typed ends before the save ("" for not at all); "save": the save; "names":
    // the collections' names in the file written; "open": whether the rename is still open
    // after the save.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("open");
    const QString clicked = QStringLiteral("rename ended by a click");
    const QStringList oldNames{"Fantasy books", "Christmas wish list 🎄"};
    for (const QString& before : {QString(), clicked}) {
        const QStringList typed{before.isEmpty() ? "Fantasy books" : "Fantasy2", "Wishes"};
        const QStringList stored{before.isEmpty() ? "Fantasy books" : "Fantasy2", "Christmas wish list 🎄"};
        const char* said = before.isEmpty() ? "nothing changed" : "changed before";
        for (const char* save : {"File > Save", "Ctrl+S", "Save As...", "the close's question"})
            QTest::addRow("%s, %s", said, save) << before << "" << save << typed << false;
        // The tick writes what is stored and leaves the rename to the typing.
        QTest::addRow("%s, Auto Save", said) << before << "" << "auto save" << stored << true;
        QTest::addRow("%s, Return, File > Save", said) << before << "Return" << "File > Save" << typed << false;
        QTest::addRow("%s, Escape, File > Save", said) << before << "Escape" << "File > Save" << stored << false;
    }
}

// A collection's rename still being typed when a save happens: every save the user asks for
// writes the name shown and ends the rename as Return does; Auto Save writes the stored name and
// leaves the rename open, and its end marks the window changed for the next save. Real windows
// on a real document, real keys into the rename, the names read back from the file.
void tst_App::saveWritesTheCollectionNameBeingTyped()
{
    QFETCH(QString, before);
    QFETCH(QString, end);
    QFETCH(QString, save);
    QFETCH(QStringList, names);
    QFETCH(bool, open);
    finishStartup();
    AppWindowHooks::Install();
    const QString path = docs.filePath(QStringLiteral("Collections.tk3"));
    const QString copy = docs.filePath(QStringLiteral("Collections copy.tk3"));
    QFile::remove(path);
    QFile::remove(copy);
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const QString& name : {QStringLiteral("Fantasy books"), QStringLiteral("Christmas wish list 🎄")}) {
            auto collection = std::make_shared<TK3Collection>(name);
            collection->UniqueID = document.GenerateNewUIDCollection();
            document.AddCollection(collection);
        }
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    const auto namesIn = [](const QString& file) {
        LibraryDocument reread;
        return reread.LoadFile(FolderItem(file)) ? ownCollectionNames(reread) : QStringList{"unreadable"};
    };
    auto dialogs = std::make_shared<PickingPresenter>();
    dialogs->answer = FolderItem(copy);
    FileDialogPresenter::install(dialogs);
    const auto previousQuestion = wndLibrary::SetSaveQuestionPresenter(
        [](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::Save; });
    const auto restore = qScopeGuard([&] { wndLibrary::SetSaveQuestionPresenter(previousQuestion); });

    QPointer<wndLibrary> window = openedLibrary(path);
    QVERIFY(window);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    SidebarListbox* list = window->wCollections->lstCollections();
    const auto rename = [&](const QString& from, const QString& to) -> QLineEdit* {
        const qint64 row = collectionRow(window, from);
        if (row < 0)
            return nullptr;
        doubleClickCell(list, row, 0);
        QLineEdit* field = cellEditWithFocus();
        if (!field || !list->IsEditingQOZ())
            return nullptr;
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, to);
        return field;
    };
    if (!before.isEmpty()) {
        QVERIFY(rename(QStringLiteral("Fantasy books"), QStringLiteral("Fantasy2")));
        // A click elsewhere (on the library's row) ends the rename.
        qint64 library = -1;
        for (qint64 row = 0; row < list->ListCount() && library < 0; ++row)
            if (const LibraryContents::CollectionPtr c = window->wCollections->RowCollection(row); c && c->UniqueID == "MASTERLIBRARY")
                library = row;
        QVERIFY(library >= 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(int(library), 0)).center());
        QTRY_VERIFY(!list->IsEditingQOZ());
        QVERIFY(window->ContentsChanged());
    }
    QLineEdit* field = rename(QStringLiteral("Christmas wish list 🎄"), QStringLiteral("Wishes"));
    QVERIFY(field);
    // Changed at the first key: Save is offered while the name is typed.
    QVERIFY(window->ContentsChanged());
    QTRY_VERIFY(MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->isEnabled());
    if (end == QLatin1String("Return"))
        QTest::keyClick(field, Qt::Key_Return);
    else if (end == QLatin1String("Escape"))
        QTest::keyClick(field, Qt::Key_Escape);
    QWidget* keys = QApplication::focusWidget();
    QVERIFY(keys);

    QString written = path;
    if (save == QLatin1String("File > Save")) {
        MenuBarMain::Shared()->RefreshMenuEnabling();
        MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    } else if (save == QLatin1String("Ctrl+S")) {
        QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    } else if (save == QLatin1String("Save As...")) {
        MenuBarMain::Shared()->Item(QStringLiteral("FileSaveAs"))->trigger();
        written = copy;
    } else if (save == QLatin1String("the close's question")) {
        QTest::keyClick(keys, Qt::Key_W, Qt::ControlModifier);
        QTRY_VERIFY(!window || !window->isVisible());
    } else {
        TimerAutoSave timer;
        timer.Event_Action();
    }
    QCOMPARE(namesIn(written), names);
    if (!window || !window->isVisible())
        return;
    QVERIFY(!window->ContentsChanged());
    QCOMPARE(list->IsEditingQOZ(), open);
    if (open) {
        // The rename stands as typed, the keyboard in it; its end is a change the next save
        // writes.
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QStringLiteral("Wishes"));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(window->ContentsChanged());
        window->PerformSaveDBAction();
        QCOMPARE(namesIn(path), (QStringList{names.first(), "Wishes"}));
    }
}

void tst_App::requestsWaitForTheStartup()
{
    const FolderItem missing(docs.filePath(QStringLiteral("missing.tk3")));
    app->Event_OpenDocument(missing);
    app->Event_NewDocument();
    QVERIFY(messages.isEmpty());
    QCOMPARE(Startup::HaltedDocuments().size(), 2);
    QVERIFY(libraryWindows().isEmpty());
    finishStartup();
    // In arrival order: the missing file's message, then a new document.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).headline, QStringLiteral("Could not find the specified database on the disk to open."));
    QCOMPARE(libraryWindows().size(), 1);
}

void tst_App::pathsCompareAsThePlatformDoes()
{
    if (FolderItem::fileNameCaseSensitivity() != Qt::CaseSensitive)
        QSKIP("This file system does not tell letter cases apart.");
    finishStartup();
    const QString upper = docs.filePath(QStringLiteral("A.tk3"));
    const QString lower = docs.filePath(QStringLiteral("a.tk3"));
    for (const QString& path : {upper, lower})
        QVERIFY(makeDocument(path));
    auto* open = new wndLibrary;
    open->SetWindowFileQOZ(FolderItem(upper));
    open->show();
    QCOMPARE(app->LibraryWindowForFile(FolderItem(upper)), open);
    QCOMPARE(app->LibraryWindowForFile(FolderItem(lower)), nullptr);
    app->Event_OpenDocument(FolderItem(upper)); // already open: nothing new
    QCOMPARE(libraryWindows().size(), 1);
    app->Event_OpenDocument(FolderItem(lower)); // another file: its own window
    QCOMPARE(libraryWindows().size(), 2);

    // The recent list keeps the two files apart.
    app->RecentFiles().RecentFiles.clear();
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(upper)));
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(lower)));
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 2);
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(upper)));
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 2);
}

void tst_App::documentThroughLinkOpensOnce_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::newRow("opened one after the other") << false;
    QTest::newRow("both on the command line") << true;
}

// A document opened through a symbolic link while it is open under its real path (or the other
// way round) is the same document: one window, one recent entry.
void tst_App::documentThroughLinkOpensOnce()
{
    QFETCH(bool, commandLine);
    const QString real = docs.filePath(QStringLiteral("Real.tk3"));
    const QString link = docs.filePath(QStringLiteral("Link.tk3"));
    QVERIFY(makeDocument(real));
    QFile::remove(link);
    QVERIFY(QFile::link(real, link));
    app->RecentFiles().RecentFiles.clear();
    if (commandLine) {
        app->HandleCommandLine({real, link});
        finishStartup();
    } else {
        finishStartup();
        app->Event_OpenDocument(FolderItem(real));
        app->Event_OpenDocument(FolderItem(link));
    }
    QCOMPARE(libraryWindows().size(), 1);
    QCOMPARE(app->LibraryWindowForFile(FolderItem(link)), libraryWindows().first());
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 1);
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(link)));
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 1);
}

void tst_App::recentMenu()
{
    finishStartup();
    app->RebuildRecentMenu();
    QCOMPARE(recentCaptions(), QStringList{QStringLiteral("Clear Menu")});
    QStringList paths;
    for (int i = 1; i <= 12; ++i) {
        paths << docs.filePath(QStringLiteral("doc%1.tk3").arg(i));
        QVERIFY(makeDocument(paths.last()));
    }
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(paths.at(0))));
    QCOMPARE(recentCaptions(), (QStringList{QStringLiteral("doc1.tk3"), QStringLiteral("-"), QStringLiteral("Clear Menu")}));
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(recentEntry(QStringLiteral("doc1.tk3"))->isEnabled());
    QVERIFY(recentEntry(QStringLiteral("Clear Menu"))->isEnabled());
    QCOMPARE(recentEntry(QStringLiteral("Clear Menu"))->ClearTag(), 0);

    // Eleven files are kept; a twelfth pushes out the oldest. Newest first in the menu.
    for (int i = 1; i < 12; ++i)
        app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(paths.at(i))));
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 11);
    QCOMPARE(recentCaptions().first(), QStringLiteral("doc12.tk3"));
    QVERIFY(!recentCaptions().contains(QStringLiteral("doc1.tk3")));

    // Choosing an entry opens its document through the open road.
    recentEntry(QStringLiteral("doc5.tk3"))->trigger();
    QCOMPARE(libraryWindows().size(), 1);

    // A file that is gone stays listed and enabled; choosing it reports it.
    QVERIFY(QFile::remove(paths.at(6)));
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(recentEntry(QStringLiteral("doc7.tk3"))->isEnabled());
    messages.clear();
    recentEntry(QStringLiteral("doc7.tk3"))->trigger();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 11);

    recentEntry(QStringLiteral("Clear Menu"))->trigger();
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 0);
    QCOMPARE(recentCaptions(), QStringList{QStringLiteral("Clear Menu")});
}

void tst_App::clearEntryToldByItsTag()
{
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Clear Menu"));
    QVERIFY(makeDocument(path));
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(path)));
    // Two entries read "Clear Menu": the document's, first, and the clear entry, last.
    QCOMPARE(recentCaptions(), (QStringList{QStringLiteral("Clear Menu"), QStringLiteral("-"), QStringLiteral("Clear Menu")}));
    auto entries = MenuBarMain::Shared()->Menu(QStringLiteral("FileOpenRecent"))->actions();
    auto* documentEntry = qobject_cast<MenuItem_Recent*>(entries.first());
    QVERIFY(documentEntry && !documentEntry->IsClearEntry());
    documentEntry->trigger();
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 1); // the list is not cleared
    QCOMPARE(libraryWindows().size(), 1);               // the document is opened
    auto* clear = qobject_cast<MenuItem_Recent*>(entries.last());
    QVERIFY(clear && clear->IsClearEntry());
    clear->trigger();
    QCOMPARE(app->RecentFiles().RecentFiles.size(), 0);
}

void tst_App::quitStopsAtARefusedClose()
{
    auto* changed = new QuestionWindow;
    changed->refuse = true; // the user cancels the save question
    changed->setWindowModified(true);
    changed->show();
    auto* plain = new QuestionWindow;
    plain->show();
    QPointer<QuestionWindow> front(changed);
    front->Win32BringSelfForemostQOZ();

    QVERIFY(!app->RequestQuit());
    QVERIFY(front);
    QVERIFY(front->isVisible());
    QVERIFY(!front->ClosedForSureQOZ);
    QVERIFY(front->isWindowModified()); // nothing lost
    QCOMPARE(front->asked, 1);          // asked once, not closed a second time

    // "Quit && Install" goes the same way: nothing is opened, the window stays.
    QVERIFY(!app->InstallerReady(FolderItem(docs.filePath(QStringLiteral("setup.exe")))));
    QVERIFY(front && front->isVisible() && front->isWindowModified());
    QCOMPARE(front->asked, 2);

    // The user answers the question this time.
    front->refuse = false;
    QVERIFY(app->RequestQuit());
    QVERIFY(front->ClosedForSureQOZ);
}

void tst_App::quitClosesEverythingAndSaves()
{
    finishStartup();
    auto* a = new QuestionWindow;
    auto* b = new QuestionWindow;
    a->show();
    b->show();
    const QString version = CorePreferences::GetPrefsStrValue(QStringLiteral("LastVersion"));
    QVERIFY(app->PerformAlmostQuit());
    QVERIFY(a->ClosedForSureQOZ && b->ClosedForSureQOZ);
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("LastVersion")), QCoreApplication::applicationVersion());
    Q_UNUSED(version)
}

void tst_App::aRunningToolWindowRefusesTheQuit_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("run"); // "none": the Import window open, with no run
    QTest::addColumn<bool>("toolInFront"); // or its library, clicked while the run goes on
    for (const char* road : {"File > Exit", "Quit && Install", "SIGTERM"}) {
        for (const char* run : {"CSV import", "Text import", "HTML export", "borrower import"}) {
            QTest::addRow("%s, %s, the tool window in front", road, run) << road << run << true;
            QTest::addRow("%s, %s, the library in front", road, run) << road << run << false;
        }
    }
    // Quit && Install would open its installer for real.
    QTest::newRow("File > Exit, no run") << "File > Exit" << "none" << true;
    QTest::newRow("SIGTERM, no run") << "SIGTERM" << "none" << true;
}

// The quit (File > Exit, Quit && Install, the system's end) while a tool window of a library runs
// an import, an export or a borrower import asks no window to close: it beeps, brings that window
// forward and is refused, with every window, document and run as it was. The run goes on to its
// end, which closes its window as after any finished run, every row brought in; a later Exit
// quits. Refused on the system's end, the process ends at once with the document untouched.
void tst_App::aRunningToolWindowRefusesTheQuit()
{
    QFETCH(QString, road);
    QFETCH(QString, run);
    QFETCH(bool, toolInFront);
    finishStartup();
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("shelf.tk3"));
    QVERIFY(TestSupport::writeBooks(path, {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Ulysses"),
                                           QStringLiteral("Walden"), QStringLiteral("Beloved")}));
    const auto bytes = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray written = bytes();
    int questions = 0;
    const auto previousQuestion = wndLibrary::SetSaveQuestionPresenter([&questions](wndLibrary*) {
        ++questions;
        return wndLibrary::SaveQuestionAnswer::Save;
    });
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpenedURL");
    const auto restore = qScopeGuard([&] {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        wndLibrary::SetSaveQuestionPresenter(previousQuestion);
    });
    openedURLs.clear();
    QPointer<wndLibrary> library = openedLibrary(path);
    QVERIFY(library);
    const bool running = run != QLatin1String("none");
    TestSupport::HeldToolRun held(*library, running ? run : QStringLiteral("CSV import"), folder.path());
    QVERIFY(held.SetUp());
    const QPointer<ToolbarPagesWindowQOZ>& tool = held.tool;
    // The user works in the tool window, or has gone back to the library.
    QWidget* front = toolInFront ? static_cast<QWidget*>(tool.data()) : library.data();
    front->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(front));
    QCOMPARE(WindowListQOZ::Windows().first(), front);
    const FolderItem installer(folder.filePath(QStringLiteral("setup.run")));
    const auto quit = [&] {
        if (road == QLatin1String("File > Exit"))
            MenuBarMain::Shared()->Dispatch(QStringLiteral("FileQuit"));
        else if (road == QLatin1String("Quit && Install"))
            app->InstallerReady(installer);
        else
            app->Event_TerminationRequested();
    };

    if (!running) {
        quit();
        QVERIFY(exitCodes.isEmpty());
        QVERIFY(library.isNull() || library->ClosedForSureQOZ);
        QVERIFY(QTest::qWaitFor([&tool] { return tool.isNull(); }));
        QCOMPARE(questions, 0);
        QCOMPARE(bytes(), written);
        return;
    }
    // The quit comes while the run's first progress is still to be shown: the run is going.
    QVERIFY2(held.Start(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + QLatin1Char('|') + messages.first().detail));
    quit();
    // No window was asked to close, the run was not asked to stop; the tool window stands in front.
    QVERIFY(library && !library->ClosedForSureQOZ && library->isVisible());
    QVERIFY(tool && tool->isVisible() && !tool->ClosedForSureQOZ);
    QVERIFY(held.thread());
    QVERIFY(!held.thread()->AskedToStop);
    QVERIFY(!held.thread()->WantsToCloseWindow);
    QCOMPARE(questions, 0);
    QVERIFY(openedURLs.isEmpty());
    QCOMPARE(bytes(), written);
    if (road == QLatin1String("SIGTERM")) {
        // The process ends here, the document as it was on disk.
        QCOMPARE(exitCodes, QList<int>{App::TerminatedExitCode()});
        return;
    }
    QVERIFY(exitCodes.isEmpty());
    QVERIFY(QTest::qWaitFor([&tool] { return QApplication::activeWindow() == tool.data(); }));
    // Its end closes the window as after any finished run; the program goes on.
    QVERIFY(QTest::qWaitFor([&tool] { return tool.isNull(); }, 60000));
    QVERIFY(library && !library->ClosedForSureQOZ);
    QCOMPARE(questions, 0);
    QVERIFY(messages.isEmpty());
    // A later Exit quits, and asks to save what an import brought in (an export changes nothing).
    const bool changed = library->ContentsChanged();
    QCOMPARE(changed, run != QLatin1String("HTML export"));
    MenuBarMain::Shared()->Dispatch(QStringLiteral("FileQuit"));
    QVERIFY(library.isNull() || library->ClosedForSureQOZ);
    QCOMPARE(questions, changed ? 1 : 0);
    QVERIFY(exitCodes.isEmpty());
    QVERIFY(openedURLs.isEmpty());
    LibraryDocument saved;
    QVERIFY(saved.LoadFile(FolderItem(path)));
    QCOMPARE(held.Brought(saved), held.whole);
}

void tst_App::parseURL_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("query");
    QTest::newRow("no scheme") << "command=finditem" << false << "" << "" << "";
    QTest::newRow("plain") << "stackhaven://command=finditem&query=Dune" << true << "command=finditem&query=Dune"
                           << "finditem" << "Dune";
    QTest::newRow("capitals") << "stackhaven://Command=NewLibrary" << true << "Command=NewLibrary" << "NewLibrary" << "";
    QTest::newRow("second query counts") << "x://command=finditem&query=a&query=b" << true
                                         << "command=finditem&query=a&query=b" << "finditem" << "b";
    QTest::newRow("pair without =") << "x://command=finditem&query" << true << "command=finditem&query" << "finditem" << "";
    QTest::newRow("escaped &") << "x://command=finditem&query=R%26B" << true << "command=finditem&query=R%26B"
                               << "finditem" << "R&B";
    QTest::newRow("two ?") << "x://?command=finditem&query=a?query=b" << true << "command=finditem&query=a" << "finditem"
                           << "a";
    QTest::newRow("nothing after ?") << "x://?" << true << "" << "" << "";
    QTest::newRow("second = ends value") << "x://command=finditem&query=first=second" << true
                                         << "command=finditem&query=first=second" << "finditem" << "first";
}

void tst_App::parseURL()
{
    QFETCH(QString, url);
    QFETCH(bool, parsed);
    QFETCH(QString, commandText);
    QFETCH(QString, command);
    QFETCH(QString, query);
    QString text;
    QHash<QString, QString> arguments;
    QCOMPARE(App::ParseLoadURL(url, text, arguments), parsed);
    QCOMPARE(text, commandText);
    QCOMPARE(arguments.value(QStringLiteral("command")), command);
    QCOMPARE(arguments.value(QStringLiteral("query")), query);
    QCOMPARE(arguments.contains(QStringLiteral("query")), !query.isEmpty() || url.endsWith(QLatin1String("query=")));
}

void tst_App::urlCommandsWithoutLibrary_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("headline");
    QTest::newRow("no command") << "stackhaven://?" << "Failed to handle the URL below as the \"command\" value was not specified.";
    QTest::newRow("finditem") << "stackhaven://command=finditem&query=x"
                              << "Failed to add a new item as there are no libraries currently open.";
    QTest::newRow("showitem") << "stackhaven://command=showitem&dataprovider=Title&query=x"
                              << "Failed to add a new item as there are no libraries currently open.";
    QTest::newRow("additem") << "stackhaven://command=additem&itemtype=book"
                             << "Failed to add a new item as there are no libraries currently open.";
    QTest::newRow("returnitem") << "stackhaven://command=ReturnItem&dataprovider=Title&query=x"
                                << "Failed to add a new item as there are no libraries currently open.";
    QTest::newRow("unknown command") << "stackhaven://command=launch" << "";
    QTest::newRow("not a url") << "command=finditem" << "";
}

void tst_App::urlCommandsWithoutLibrary()
{
    QFETCH(QString, url);
    QFETCH(QString, headline);
    finishStartup();
    app->HandleLoadURL(url);
    if (headline.isEmpty()) {
        QVERIFY(messages.isEmpty());
        return;
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).headline, headline);
}

void tst_App::urlDocumentCommands()
{
    finishStartup();
    app->HandleLoadURL(QStringLiteral("stackhaven://command=opendatabasefrompath"));
    QCOMPARE(messages.last().headline, QStringLiteral("Failed to handle the URL below as the \"path\" value was not specified."));
    QVERIFY(messages.last().detail.endsWith(QLatin1String("command=opendatabasefrompath")));
    app->HandleLoadURL(QStringLiteral("stackhaven://command=opendatabasefrompath&path="));
    QCOMPARE(messages.last().headline, QStringLiteral("Failed to find the database at the path specified:"));
    app->HandleLoadURL(QStringLiteral("stackhaven://command=opendatabasefrompath&path=") + docs.filePath(QStringLiteral("none.tk3")));
    QCOMPARE(messages.last().headline, QStringLiteral("Could not find the specified database on the disk to open."));
    QVERIFY(libraryWindows().isEmpty());

    // newlibrary opens a new library only while none is open.
    app->HandleLoadURL(QStringLiteral("stackhaven://command=newlibrary"));
    QCOMPARE(libraryWindows().size(), 1);
    app->HandleLoadURL(QStringLiteral("stackhaven://command=NEWLIBRARY"));
    QCOMPARE(libraryWindows().size(), 1);

    // openhomedatabase without a home document reports the missing file.
    const int before = messages.size();
    app->HandleLoadURL(QStringLiteral("stackhaven://command=openhomedatabase"));
    QCOMPARE(messages.size(), before + 1);
    QCOMPARE(messages.last().headline, QStringLiteral("Could not find the specified database on the disk to open."));
}

void tst_App::pathsThatAreNoLibraries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("byURL"); // else as the system hands a file over (command line, Open, Open Recent)
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("recent"); // entries in the recent list afterwards
    for (const bool byURL : {false, true}) {
        const char* road = byURL ? ", link command" : ", opened";
        QTest::newRow(QByteArray("named pipe") + road) << "fifo" << byURL << false << 0;
        QTest::newRow(QByteArray("link to /dev/zero") + road) << "zero" << byURL << false << 0;
        // A regular file enters the recent list before it is loaded; its header refuses it at once.
        QTest::newRow(QByteArray("1 GB, no library") + road) << "big" << byURL << false << 1;
        QTest::newRow(QByteArray("library through a link") + road) << "link" << byURL << true << 1;
    }
}

// A path that leads to a named pipe or a device is refused with the not-valid message before the
// recent list is touched (the pipe held the program in open() for ever, the device was copied until
// the disk was full); a large file that is no library is refused without being copied.
void tst_App::pathsThatAreNoLibraries()
{
    QFETCH(QString, kind);
    QFETCH(bool, byURL);
    QFETCH(bool, opens);
    QFETCH(int, recent);
    const QString path = docs.filePath(QStringLiteral("%1-%2.tk3").arg(kind).arg(byURL));
    QFile::remove(path);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("big")) {
        QVERIFY(QFile(path).open(QIODevice::WriteOnly) && QFile::resize(path, qint64(1) << 30)); // sparse: no disk used
    } else {
        const QString real = docs.filePath(QStringLiteral("Real-%1.tk3").arg(byURL));
        QVERIFY(makeDocument(real));
        QVERIFY(QFile::link(real, path));
    }
    app->RecentFiles().RecentFiles.clear();
    finishStartup();
    // The window's loading needs this process's worker threads: bounded here, not in a child.
    {
        const TestSupport::InProcessBound bound(kind == QLatin1String("fifo") ? QStringList{path} : QStringList());
        if (byURL)
            app->HandleLoadURL(QStringLiteral("stackhaven://command=opendatabasefrompath&path=")
                               + QString::fromLatin1(QUrl::toPercentEncoding(path)));
        else
            app->Event_OpenDocument(FolderItem(path));
        QVERIFY2(!bound.fired(), "the open waited for a writer of the named pipe");
    }
    QCOMPARE(libraryWindows().size(), opens ? 1 : 0);
    QCOMPARE(app->RecentFiles().RecentFiles.size(), recent);
    if (opens) {
        QVERIFY(messages.isEmpty());
        return;
    }
    QCOMPARE(messages.size(), 1);
    // The link command names the file the link reaches.
    const QString headline = messages.constLast().headline;
    QVERIFY2(headline.startsWith(QLatin1String("The database \""))
                 && headline.endsWith(QLatin1String("\" is not a valid Stackhaven 3 database.")),
             qPrintable(headline));
}

void tst_App::emptyQueryMatchesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dataProvider");
    QTest::addColumn<QString>("headline");
    QTest::newRow("showitem, all fields") << "showitem" << "" << "No items matching the specified criteria were found!";
    QTest::newRow("showitem, title") << "showitem" << "Title" << "No items matching the specified criteria were found!";
    QTest::newRow("returnitem") << "returnitem" << "UniqueID"
                                << "Failed to mark the specified items as returned as they were not found in the library.";
}

void tst_App::emptyQueryMatchesNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, dataProvider);
    QFETCH(QString, headline);
    finishStartup();
    wndLibrary* window = libraryWithItems({QStringLiteral("Dune"), QStringLiteral("Emma")});
    // One open loan, so that the return operation opens its confirmation.
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = QStringLiteral("L1");
    loan->ParentItemUID = window->Document().xInventoryItems().at(1)->UniqueID;
    window->Document().AddBorrowRecord(loan);
    QStringList returned;
    wndLibrary::ChildWindowHooks().OpenReturnWindow = [&returned](wndLibrary&, const QStringList& ids,
                                                                  const QStringList&, const QString&) { returned << ids; };
    QVERIFY(App::MatchingItems(window, dataProvider, QString()).isEmpty());
    app->HandleLoadURL(QStringLiteral("stackhaven://command=%1&dataprovider=%2&query=").arg(command, dataProvider));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).headline, headline);
    QVERIFY(returned.isEmpty());
    QVERIFY(questions.isEmpty());

    // A real query still finds its items.
    QCOMPARE(App::MatchingItems(window, QStringLiteral("Title"), QStringLiteral("dun")).size(), 1);
    QCOMPARE(App::MatchingItems(window, QString(), QStringLiteral("Emma")).size(), 1);
    if (command == QLatin1String("returnitem")) {
        const QString id = window->Document().xInventoryItems().at(1)->UniqueID;
        app->HandleLoadURL(QStringLiteral("stackhaven://command=returnitem&dataprovider=UniqueID&query=") + id);
        QCOMPARE(returned, QStringList{id});
    }
    wndLibrary::ChildWindowHooks().OpenReturnWindow = nullptr;
}

void tst_App::findItem_data()
{
    QTest::addColumn<bool>("liveSearch");
    QTest::newRow("live search") << true;
    QTest::newRow("live search off") << false;
}

// The query goes into the search field as typed there: the field shows what the list is
// filtered by, and with live search off it waits there for the user.
void tst_App::findItem()
{
    QFETCH(bool, liveSearch);
    CorePreferences::SetPrefsValue(QStringLiteral("EnableLiveSearch"), liveSearch);
    finishStartup();
    wndLibrary* window = libraryWithItems({QStringLiteral("Dune")});
    ToolbandSearchBarQOZ* band = window->wLibrary->barSearch();
    band->CurrentSearchProvider = QStringLiteral("Title");
    app->HandleLoadURL(QStringLiteral("stackhaven://command=finditem"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).headline, QStringLiteral("Failed to handle the URL below as the \"query\" value was not specified."));
    app->HandleLoadURL(QStringLiteral("stackhaven://command=finditem&query=Frank%20Herbert"));
    QCOMPARE(band->txtSearch()->text(), QStringLiteral("Frank Herbert"));
    QCOMPARE(band->CurrentSearchProvider, QString()); // every field
    QCOMPARE(band->tmSearch()->isActive(), liveSearch);
    if (!liveSearch) {
        QCOMPARE(window->wLibrary->SearchText(), QString());
        return;
    }
    QTRY_COMPARE(window->wLibrary->SearchText(), QStringLiteral("Frank Herbert"));
    QCOMPARE(window->wLibrary->CurrentSearchProvider(), QString());
}

void tst_App::showItemAsksBeforeManyEditors()
{
    finishStartup();
    QStringList eleven;
    for (int i = 1; i <= 11; ++i)
        eleven << QStringLiteral("Dune %1").arg(i);
    libraryWithItems(eleven.mid(0, 10));
    app->HandleLoadURL(QStringLiteral("stackhaven://command=showitem&dataprovider=Title&query=Dune"));
    QVERIFY(questions.isEmpty()); // ten editors open without a question
    QVERIFY(messages.isEmpty());

    for (wndLibrary* w : libraryWindows())
        delete w;
    libraryWithItems(eleven);
    answer = false;
    app->HandleLoadURL(QStringLiteral("stackhaven://command=showitem&dataprovider=Title&query=Dune"));
    QCOMPARE(questions.size(), 1);
    QVERIFY(questions.at(0).contains(QLatin1String("11")));
}

void tst_App::addItem()
{
    finishStartup();
    wndLibrary* window = libraryWithItems({});
    window->SetContentsChanged(false);
    app->HandleLoadURL(QStringLiteral("stackhaven://command=additem&itemtype=Book&title=Dune&z_bookauthor=Frank%20Herbert"
                                      "&uniqueid=XYZ&recordtype=0"));
    QVERIFY(messages.isEmpty());
    QCOMPARE(window->Document().xInventoryItems().size(), 1);
    const auto item = window->Document().xInventoryItems().first();
    QCOMPARE(item->RecordType, TK3Record::KindBook);
    QCOMPARE(item->Title, QStringLiteral("Dune"));
    QCOMPARE(item->Book().z_BookAuthor, QStringLiteral("Frank Herbert"));
    QVERIFY(item->UniqueID != QLatin1String("XYZ") && !item->UniqueID.isEmpty());
    QVERIFY(window->ContentsChanged());

    app->HandleLoadURL(QStringLiteral("stackhaven://command=additem&itemtype=magazine"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).headline, QStringLiteral("Failed to handle the URL below as the \"itemtype\" value invalid."));
    QCOMPARE(window->Document().xInventoryItems().size(), 1);
}

void tst_App::addItemReadsAmountsAsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("value"); // as the link holds it
    QTest::addColumn<double>("amount");
    QTest::newRow("nan") << "en_US" << "nan" << 0.0;
    QTest::newRow("inf") << "en_US" << "inf" << 0.0;
    QTest::newRow("-inf") << "en_US" << "-inf" << 0.0;
    QTest::newRow("exponent") << "en_US" << "1e3" << 1.0;
    QTest::newRow("$-4.00") << "en_US" << "%24-4.00" << -4.0;
    QTest::newRow("-$4.00") << "en_US" << "-%244.00" << -4.0;
    QTest::newRow("12,50 en") << "en_US" << "12,50" << 12.5;
    QTest::newRow("12,50 de") << "de_DE" << "12,50" << 12.5;
    for (const char* locale : {"en_US", "de_DE", "fr_FR"})
        QTest::addRow("12.50 %s", locale) << locale << "12.50" << 12.5;
    // Indian grouping where the locale's digits lie outside the Basic Multilingual Plane.
    QTest::newRow("12,34,567.00 ccp_IN") << "ccp_IN" << "12,34,567.00" << 1234567.0;
    QTest::newRow("12,34,567.00 ccp_BD") << "ccp_BD" << "12,34,567.00" << 1234567.0;
    QTest::newRow("1,234,567.00 ccp_BD") << "ccp_BD" << "1,234,567.00" << 1234567.0;
    // The link's own escapes, and a "." grouping before the decimal comma.
    QTest::newRow("euro 1.234,50 de_AT") << "de_AT" << "%E2%82%AC%201.234,50" << 1234.5;
    // Amounts as an import reads them: as accounts write negatives, grouped whole numbers, a
    // decimal comma where the locale writes a point, Qt's text of a currency without cents.
    QTest::newRow("euro 1.299,00- fy_NL") << "fy_NL" << "%E2%82%AC%201.299,00-" << -1299.0;
    QTest::newRow("(4.00) en_US") << "en_US" << "(4.00)" << -4.0;
    QTest::newRow("12.50- USD en_US") << "en_US" << "12.50-%20USD" << -12.5;
    QTest::newRow("1 234 567 en_US") << "en_US" << "1%20234%20567" << 1234567.0;
    QTest::newRow("555 123 4567 en_US") << "en_US" << "555%20123%204567" << 0.0;
    QTest::newRow("12,50 euro en_US") << "en_US" << "12,50%20%E2%82%AC" << 12.5;
    QTest::newRow("1234.567 FCFA es_GQ") << "es_GQ" << "1234.567%20FCFA" << 1234567.0;
    QTest::newRow("$-4.00 amount en_US") << "en_US" << "%24-4.00" << -4.0;
    QTest::newRow("12-14 en_US") << "en_US" << "12-14" << 12.0;
    // Digits joined two or more times by one mark and not grouped by threes: whole in the Indian
    // form, else no amount; a number followed by "/" and a digit is no amount.
    const auto linked = [](const char* locale, const QString& text, double amount) {
        QTest::addRow("%s %s", text.toUtf8().constData(), locale)
            << QString::fromLatin1(locale) << QString::fromLatin1(QUrl::toPercentEncoding(text)) << amount;
    };
    linked("de_DE", QStringLiteral("12.34.567"), 1234567.0);
    linked("de_CH", QStringLiteral("12'34'567"), 1234567.0);
    linked("en_US", QStringLiteral("4.3.2021"), 0.0);
    linked("en_US", QStringLiteral("1.2.3"), 0.0);
    linked("fr_FR", QStringLiteral("12 34 567"), 0.0);
    linked("fa_IR", QStringLiteral("۲/۵"), 0.0);
    linked("en_US", QStringLiteral("1/2"), 0.0);
    linked("en_US", QStringLiteral("3 1/2"), 0.0);
    QTest::newRow("1/2 unescaped en_US") << "en_US" << "1/2" << 0.0;
    linked("en_US", QStringLiteral("12.50/ea"), 12.5);
    linked("es_PA", QStringLiteral("B/.1,234.50"), 1234.5);
    linked("fa_IR", QStringLiteral("۱۲٫۵"), 12.5);
    linked("de_DE", QStringLiteral("1.234.567"), 1234567.0);
}

void tst_App::addItemReadsAmountsAsTyped()
{
    QFETCH(QString, locale);
    QFETCH(QString, value);
    QFETCH(double, amount);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    finishStartup();
    wndLibrary* window = libraryWithItems({});
    app->HandleLoadURL(QStringLiteral("stackhaven://command=additem&itemtype=book&title=Dune&listprice=") + value);
    QVERIFY(messages.isEmpty());
    QCOMPARE(window->Document().xInventoryItems().size(), 1);
    QCOMPARE(window->Document().xInventoryItems().first()->ListPrice, amount);

    // The saved document holds the same amount.
    const QString path = docs.filePath(QStringLiteral("Link.tk3"));
    QVERIFY(window->Document().WriteDocumentFile(FolderItem(path)));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(FolderItem(path)));
    QCOMPARE(reread.xInventoryItems().size(), 1);
    QCOMPARE(reread.xInventoryItems().first()->ListPrice, amount);
}

void tst_App::addItemReadsEveryAmountAlike()
{
    // Every amount of a link reads as the import reads amount cells: CLDR's Frisian text of -1299.
    const TestSupport::DefaultLocale scope{QLocale(QStringLiteral("fy_NL"))};
    finishStartup();
    wndLibrary* window = libraryWithItems({});
    const QString amount = QStringLiteral("%E2%82%AC%201.299,00-");
    app->HandleLoadURL(QStringLiteral("stackhaven://command=additem&itemtype=book&title=Dune&listprice=%1&purchaseprice=%1"
                                      "&newvalue=%1&usedvalue=%1&saleprice=%1")
                           .arg(amount));
    QVERIFY(messages.isEmpty());
    const QString path = docs.filePath(QStringLiteral("Link.tk3"));
    QVERIFY(window->Document().WriteDocumentFile(FolderItem(path)));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(FolderItem(path)));
    QCOMPARE(reread.xInventoryItems().size(), 1);
    const auto& item = *reread.xInventoryItems().first();
    QCOMPARE(item.ListPrice, -1299.0);
    QCOMPARE(item.PurchasePrice, -1299.0);
    QCOMPARE(item.NewValue, -1299.0);
    QCOMPARE(item.UsedValue, -1299.0);
    QCOMPARE(item.Sale().SalePrice, -1299.0);
}

void tst_App::applicationCommands()
{
    finishStartup();
    // Dispatched by name with no window in front: the application answers. Twice: one About window.
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("HelpAbout")));
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("HelpAbout")));
    int aboutWindows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("wndAbout") && w->isVisible())
            ++aboutWindows;
    QCOMPARE(aboutWindows, 1);
    // Subsystems not built here: handled, nothing happens.
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("EditPreferences")));
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("ItemWebFinder")));

    // File > Open offers the library document first; a cancelled dialog opens nothing.
    auto presenter = std::make_shared<PickingPresenter>();
    FileDialogPresenter::install(presenter);
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("FileOpen")));
    QCOMPARE(presenter->requests.size(), 1);
    QCOMPARE(presenter->requests.at(0).title, QStringLiteral("Open Database"));
    QCOMPARE(presenter->requests.at(0).filter, QStringLiteral(".tk3;.skdb"));
    QVERIFY(libraryWindows().isEmpty());

    // File > New Database always makes a new window, even with one open.
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("FileNewDatabase")));
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("FileNewDatabase")));
    const QList<wndLibrary*> windows = libraryWindows();
    QCOMPARE(windows.size(), 2);
    QVERIFY(windows.at(0)->ThisDocumentCreationCountNumber != windows.at(1)->ThisDocumentCreationCountNumber);
}

// The name setting ticked in the preferences that Edit > Preferences opens sorts the lists of
// both open library windows by the new names at once.
void tst_App::nameSettingReachesEveryLibraryWindow()
{
    finishStartup();
    AppWindowHooks::Install();
    const QStringList authors = {QStringLiteral("Anna Castellano"), QStringLiteral("Chiara Park"),
                                 QStringLiteral("Felix Bergström")};
    QList<wndLibrary*> windows;
    for (int w = 0; w < 2; ++w) {
        auto* window = new wndLibrary;
        window->LoadFile(FolderItem());
        for (const QString& author : authors) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = author.section(QLatin1Char(' '), 0, 0);
            item->EditBook().z_BookAuthor = author;
            item->UniqueID = window->Document().GenerateNewUIDItem();
            window->Document().AddItem(item);
        }
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->Setup();
        window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        const LibraryContents::CollectionPtr all = window->wLibrary->xCurrentlyViewedCollectionRef;
        all->Columns = {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("z_BookAuthor"), 200)};
        all->SortedColumnProvider = QStringLiteral("z_BookAuthor");
        all->SortedColumnDirection = 1;
        window->wLibrary->Reload(false);
        window->SetContentsChanged(false);
        window->show();
        windows << window;
    }
    const auto titles = [](wndLibrary* window) {
        QStringList out;
        for (qint64 row = 0; row < window->wLibrary->lstRecords()->ListCount(); ++row)
            out << window->wLibrary->RowRecord(row).item->Title;
        return out;
    };
    QCOMPARE(titles(windows.at(1)), QStringList({"Anna", "Chiara", "Felix"}));
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("EditPreferences")));
    wndPreferences* preferences = wndPreferences::OpenWindow();
    QVERIFY(preferences);
    preferences->chkParseHumanNames()->click();
    for (wndLibrary* window : windows) {
        QCOMPARE(titles(window), QStringList({"Felix", "Anna", "Chiara"})); // Bergström, Castellano, Park
        QVERIFY(!window->ContentsChanged());
    }
}

void tst_App::pageSetupRemembered()
{
    finishStartup();
    QList<QPageLayout::Orientation> seen;
    App::SetPageSetupPresenter([&seen](QPrinter& printer) {
        seen << printer.pageLayout().orientation();
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    QVERIFY(app->_FilePageSetup_Action());
    QVERIFY(!CorePreferences::GetPrefsBinaryValue(QStringLiteral("PageSetup")).isEmpty());
    QVERIFY(app->_FilePageSetup_Action());
    QCOMPARE(seen, (QList<QPageLayout::Orientation>{QPageLayout::Portrait, QPageLayout::Landscape}));

    // Cancelled: the stored set-up stays.
    const QByteArray stored = CorePreferences::GetPrefsBinaryValue(QStringLiteral("PageSetup"));
    App::SetPageSetupPresenter([](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Portrait);
        return false;
    });
    QVERIFY(app->_FilePageSetup_Action());
    QCOMPARE(CorePreferences::GetPrefsBinaryValue(QStringLiteral("PageSetup")), stored);

    // A damaged stored value starts from the printer's defaults.
    CorePreferences::SetPrefsBinaryValue(QStringLiteral("PageSetup"), QByteArray("garbage"));
    App::SetPageSetupPresenter([&seen](QPrinter& printer) {
        seen << printer.pageLayout().orientation();
        return false;
    });
    QVERIFY(app->_FilePageSetup_Action());
    QCOMPARE(seen.last(), QPageLayout::Portrait);
}

void tst_App::homeDatabaseEnabling()
{
    finishStartup();
    MenuBarMain* bar = MenuBarMain::Shared();
    bar->RefreshMenuEnabling();
    QVERIFY(!bar->Item(QStringLiteral("FileOpenHomeDatabase"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("FileNewDatabase"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("FileOpen"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("FilePageSetup"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("HelpAbout"))->isEnabled());
    QVERIFY(!bar->Item(QStringLiteral("FileSave"))->isEnabled()); // a document command: no document
    const QString home = docs.filePath(QStringLiteral("home.tk3"));
    QFile f(home);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    CorePreferences::SetPrefsValue(QStringLiteral("HomeDatabaseFile"), FolderItem(home));
    bar->RefreshMenuEnabling();
    QVERIFY(bar->Item(QStringLiteral("FileOpenHomeDatabase"))->isEnabled());
}

void tst_App::startupURLCommandsActOnTheOpenedDocument_data()
{
    QTest::addColumn<bool>("home");
    QTest::newRow("document on the command line") << false;
    QTest::newRow("home document") << true;
}

// A URL command given with the start acts on the document opened at start, once it is shown.
void tst_App::startupURLCommandsActOnTheOpenedDocument()
{
    QFETCH(bool, home);
    const QString path = docs.filePath(home ? QStringLiteral("Home.tk3") : QStringLiteral("Lib.tk3"));
    QFile::remove(path);
    QVERIFY(makeDocument(path));
    const QString url = QStringLiteral("stackhaven://command=additem&itemtype=book&title=ViaURL");
    if (home) {
        CorePreferences::SetPrefsValue(QStringLiteral("UseHomeDatabase"), true);
        CorePreferences::SetPrefsValue(QStringLiteral("HomeDatabaseFile"), FolderItem(path));
        app->HandleCommandLine({url});
    } else {
        app->HandleCommandLine({path, url});
    }
    finishStartup();
    const auto added = [] {
        for (wndLibrary* window : libraryWindows())
            for (const auto& item : window->Document().xInventoryItems())
                if (item->Title == QLatin1String("ViaURL"))
                    return window;
        return static_cast<wndLibrary*>(nullptr);
    };
    QTRY_VERIFY_WITH_TIMEOUT(added() != nullptr, 15000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).headline));
    QCOMPARE(libraryWindows().size(), 1);
    QVERIFY(added()->isVisible());
    QCOMPARE(added()->GetWindowFileQOZ().nativePath(), FolderItem(path).nativePath());
    QVERIFY(added()->ContentsChanged());
}

void tst_App::startupURLCommandsWithoutDocument_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("headline");
    // An unknown command is ignored; the start still ends with a window, as one without arguments.
    QTest::newRow("unknown command") << "stackhaven://command=formatdisk" << "";
    QTest::newRow("additem with no library") << "stackhaven://command=additem&itemtype=book&title=X"
                                             << "Failed to add a new item as there are no libraries currently open.";
    QTest::newRow("newlibrary") << "stackhaven://command=newlibrary" << "";
}

void tst_App::startupURLCommandsWithoutDocument()
{
    QFETCH(QString, url);
    QFETCH(QString, headline);
    app->HandleCommandLine({url});
    finishStartup();
    QTRY_COMPARE_WITH_TIMEOUT(libraryWindows().size(), 1, 15000);
    QTest::qWait(100); // no second window follows
    QCOMPARE(libraryWindows().size(), 1);
    if (headline.isEmpty()) {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).headline));
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).headline, headline);
    }
}

// A "&" in a document's name is shown in File > Open Recent, not read as a shortcut mark.
void tst_App::recentCaptionsShowNamesAsTheyAre()
{
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Books & Movies.tk3"));
    QVERIFY(makeDocument(path));
    const QString plainPath = docs.filePath(QStringLiteral("Plain.tk3"));
    QVERIFY(makeDocument(plainPath));
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(plainPath)));
    app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(path)));
    QStringList shown;
    for (QAction* a : MenuBarMain::Shared()->Menu(QStringLiteral("FileOpenRecent"))->actions())
        if (qobject_cast<MenuItem_Recent*>(a) && !a->isSeparator())
            shown << a->iconText();
    QCOMPARE(shown, (QStringList{QStringLiteral("Books & Movies.tk3"), QStringLiteral("Plain.tk3"), QStringLiteral("Clear Menu")}));
    QCOMPARE(recentCaptions().last(), QStringLiteral("Clear Menu"));
    // The entry still opens its document.
    auto* entry = qobject_cast<MenuItem_Recent*>(MenuBarMain::Shared()->Menu(QStringLiteral("FileOpenRecent"))->actions().first());
    QVERIFY(entry && !entry->IsClearEntry());
    entry->trigger();
    QCOMPARE(libraryWindows().size(), 1);
    QCOMPARE(libraryWindows().first()->GetWindowFileQOZ().name(), QStringLiteral("Books & Movies.tk3"));
}

namespace {

QStringList titlesOf(const wndLibrary* window)
{
    QStringList titles;
    for (const auto& item : window->Document().xInventoryItems())
        titles.append(item->Title);
    return titles;
}

QStringList savedTitles(const QString& path)
{
    LibraryDocument document;
    QStringList titles;
    if (document.LoadFile(FolderItem(path)))
        for (const auto& item : document.xInventoryItems())
            titles.append(item->Title);
    return titles;
}

// The real item editors and the answer given to the library's save question, for one test.
struct EditorsAndQuestion {
    wndLibrary::OperationWindowHooks previousHooks = wndLibrary::ChildWindowHooks();
    wndLibrary::SaveQuestionPresenter previousQuestion;
    EditorsAndQuestion(wndLibrary::SaveQuestionPresenter question)
    {
        AppWindowHooks::Install();
        previousQuestion = wndLibrary::SetSaveQuestionPresenter(std::move(question));
    }
    ~EditorsAndQuestion()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors()) {
            editor->discard_changes_on_close = true;
            editor->close();
        }
        wndLibrary::SetSaveQuestionPresenter(previousQuestion);
        wndLibrary::ChildWindowHooks() = previousHooks;
    }
};

} // namespace

// A request a later start was told is taken is carried out, also when a quit comes before the
// event loop got to it: the quit then closes the windows with what the request did.
void tst_App::takenRequestsAreCarriedOutBeforeTheQuit()
{
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Taken.tk3"));
    QFile::remove(path);
    QVERIFY(makeDocument(path));
    QVERIFY(openedLibrary(path));
    int asked = 0;
    const auto previous = wndLibrary::SetSaveQuestionPresenter([&asked](wndLibrary*) {
        ++asked;
        return wndLibrary::SaveQuestionAnswer::Save;
    });
    const auto restore = qScopeGuard([previous] { wndLibrary::SetSaveQuestionPresenter(previous); });
    QVERIFY(app->AcceptHandedOverRequests({QStringLiteral("stackhaven://command=additem&itemtype=book&title=Taken")}));
    QVERIFY(app->RequestQuit());
    QCOMPARE(asked, 1);
    QCOMPARE(savedTitles(path), QStringList{QStringLiteral("Taken")});
    // Once the quit runs, nothing more is taken: the later start opens by itself.
    QVERIFY(libraryWindows().isEmpty());
}

void tst_App::linkDuringTheCloseQuestion_data()
{
    QTest::addColumn<int>("answer"); // wndLibrary::SaveQuestionAnswer
    QTest::addColumn<bool>("otherLibrary");
    QTest::addColumn<QString>("link");
    const QString add = QStringLiteral("stackhaven://command=additem&itemtype=book&title=Second");
    const QString show = QStringLiteral("stackhaven://command=showitem&dataprovider=Title&query=First");
    QTest::newRow("additem, Cancel") << int(wndLibrary::SaveQuestionAnswer::Cancel) << false << add;
    QTest::newRow("additem, Don't Save, last library") << int(wndLibrary::SaveQuestionAnswer::DontSave) << false << add;
    QTest::newRow("additem, Don't Save, another library open")
        << int(wndLibrary::SaveQuestionAnswer::DontSave) << true << add;
    QTest::newRow("showitem, Cancel") << int(wndLibrary::SaveQuestionAnswer::Cancel) << false << show;
    QTest::newRow("showitem, Don't Save, last library") << int(wndLibrary::SaveQuestionAnswer::DontSave) << false << show;
}

// A link that arrives while its library asks whether to save before it closes waits for the
// answer: no editor outlives its library.
void tst_App::linkDuringTheCloseQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, otherLibrary);
    QFETCH(QString, link);
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Closing.tk3"));
    QFile::remove(path);
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = QStringLiteral("First");
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }
    // The closing library is the rearmost: the one the link acts on.
    QPointer<wndLibrary> closing = openedLibrary(path);
    QVERIFY(closing);
    QPointer<wndLibrary> other;
    const QString otherPath = docs.filePath(QStringLiteral("Other.tk3"));
    if (otherLibrary) {
        QFile::remove(otherPath);
        QVERIFY(makeDocument(otherPath));
        other = openedLibrary(otherPath);
        QVERIFY(other);
        QCOMPARE(App::URLTargetWindow(), closing.data());
    }
    closing->SetContentsChanged(true);

    int editorsDuringQuestion = -1;
    const EditorsAndQuestion editors([&](wndLibrary*) {
        // The link arrives while the question is up, as the question's own event loop runs.
        app->AcceptHandedOverRequests({link});
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        editorsDuringQuestion = int(wndItemDetails::OpenItemEditors().size());
        return wndLibrary::SaveQuestionAnswer(answer);
    });
    closing->close();
    QCOMPARE(editorsDuringQuestion, 0);

    const bool add = link.contains(QLatin1String("additem"));
    if (answer == int(wndLibrary::SaveQuestionAnswer::Cancel)) {
        QVERIFY(closing && closing->isVisible());
        QTRY_COMPARE(wndItemDetails::OpenItemEditors().size(), qsizetype(1));
        QCOMPARE(wndItemDetails::OpenItemEditors().first()->wParentLibrary(), static_cast<ItemEditorHost*>(closing.data()));
        if (add)
            QCOMPARE(titlesOf(closing), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
        QVERIFY(messages.isEmpty());
        return;
    }
    QVERIFY(!closing || closing->ClosedForSureQOZ);
    if (otherLibrary) {
        // The library still open takes the item.
        QTRY_COMPARE(wndItemDetails::OpenItemEditors().size(), qsizetype(1));
        QCOMPARE(wndItemDetails::OpenItemEditors().first()->wParentLibrary(), static_cast<ItemEditorHost*>(other.data()));
        QCOMPARE(titlesOf(other), QStringList{QStringLiteral("Second")});
        QVERIFY(messages.isEmpty());
        return;
    }
    QTRY_COMPARE(messages.size(), 1);
    QCOMPARE(messages.first().headline, QStringLiteral("Failed to add a new item as there are no libraries currently open."));
    QVERIFY(wndItemDetails::OpenItemEditors().isEmpty());
    QCOMPARE(savedTitles(path), QStringList{QStringLiteral("First")});
}

void tst_App::documentDuringItsCloseQuestion_data()
{
    QTest::addColumn<int>("answer"); // wndLibrary::SaveQuestionAnswer
    QTest::addColumn<bool>("itself"); // the document handed over is the closing one, not another
    QTest::addColumn<bool>("byLink"); // asked for by an opendatabasefrompath link, not by its path
    QTest::addColumn<bool>("rearOpen"); // Rear.tk3 open and behind: the library links act on
    const int cancel = int(wndLibrary::SaveQuestionAnswer::Cancel);
    const int dontSave = int(wndLibrary::SaveQuestionAnswer::DontSave);
    const int save = int(wndLibrary::SaveQuestionAnswer::Save);
    QTest::newRow("Cancel") << cancel << true << false << false;
    QTest::newRow("Don't Save") << dontSave << true << false << false;
    QTest::newRow("Save") << save << true << false << false;
    QTest::newRow("another document, Cancel") << cancel << false << false << false;
    QTest::newRow("another document, Don't Save") << dontSave << false << false << false;
    QTest::newRow("link, Cancel") << cancel << true << true << false;
    QTest::newRow("link, Don't Save") << dontSave << true << true << false;
    QTest::newRow("link, another library open, Cancel") << cancel << true << true << true;
    QTest::newRow("link, another library open, Don't Save") << dontSave << true << true << true;
    QTest::newRow("link, another library open, Save") << save << true << true << true;
    QTest::newRow("link to another document, another library open, Cancel") << cancel << false << true << true;
}

// A later start asks for a document (by its path or by a link) while the document's window asks
// whether to save before it closes: once the answer is in, the document is open, in one window,
// also where the link would act on another library.
void tst_App::documentDuringItsCloseQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, itself);
    QFETCH(bool, byLink);
    QFETCH(bool, rearOpen);
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Closing.tk3"));
    const QString otherPath = docs.filePath(QStringLiteral("Other.tk3"));
    const QString rearPath = docs.filePath(QStringLiteral("Rear.tk3"));
    for (const QString& file : {path, otherPath, rearPath}) {
        QFile::remove(file);
        QVERIFY(makeDocument(file));
    }
    const QString handedPath = itself ? path : otherPath;
    const QString handed = byLink ? QStringLiteral("stackhaven://command=opendatabasefrompath&path=")
                                        + QString::fromLatin1(QUrl::toPercentEncoding(handedPath))
                                  : handedPath;
    QPointer<wndLibrary> rear;
    if (rearOpen) {
        rear = openedLibrary(rearPath);
        QVERIFY(rear);
    }
    QPointer<wndLibrary> closing = openedLibrary(path);
    QVERIFY(closing);
    const int openBefore = rearOpen ? 1 : 0;
    if (rearOpen)
        QCOMPARE(App::URLTargetWindow(), rear.data());
    if (byLink && itself) {
        // While the library is open and not closing, the link only brings it forward.
        app->AcceptHandedOverRequests({handed});
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(libraryWindows().size(), qsizetype(openBefore + 1));
        QCOMPARE(app->LibraryWindowForFile(FolderItem(path)), closing.data());
    }
    closing->SetContentsChanged(true);

    int windowsDuringQuestion = -1;
    const EditorsAndQuestion question([&](wndLibrary*) {
        app->AcceptHandedOverRequests({handed});
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        windowsDuringQuestion = int(libraryWindows().size());
        return wndLibrary::SaveQuestionAnswer(answer);
    });
    closing->close();
    // Another document opens at once; the closing one waits for the answer.
    QCOMPARE(windowsDuringQuestion, openBefore + (itself ? 1 : 2));

    const bool cancelled = answer == int(wndLibrary::SaveQuestionAnswer::Cancel);
    if (cancelled)
        QVERIFY(closing && closing->isVisible() && !closing->ClosedForSureQOZ);
    else
        QVERIFY(!closing || closing->ClosedForSureQOZ);
    const auto shownFor = [this](const QString& file) {
        wndLibrary* window = app->LibraryWindowForFile(FolderItem(file));
        return window && window->isVisible() && !window->IsOpeningQOZ() ? window : nullptr;
    };
    QTRY_VERIFY(shownFor(handedPath));
    if (cancelled || itself)
        QTRY_VERIFY(shownFor(path));
    // Each document once, and nothing more to come.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(libraryWindows().size(), qsizetype(openBefore + (cancelled && !itself ? 2 : 1)));
    if (cancelled)
        QCOMPARE(app->LibraryWindowForFile(FolderItem(path)), closing.data());
    if (rearOpen)
        QVERIFY(rear && rear->isVisible() && !rear->ClosedForSureQOZ);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.isEmpty() ? QString() : messages.first().headline));
}

void tst_App::handedLinkWaitsForTheLibraryBeingSetUp_data()
{
    QTest::addColumn<QString>("opening");    // a document opened just before the hand-over
    // One entry a start, its requests apart by "|"; "@" stands for the documents' folder.
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<bool>("otherOpen");     // A.tk3 open and shown before
    QTest::addColumn<QStringList>("inB");    // the titles B.tk3 then holds
    QTest::addColumn<int>("noneOpen");       // reports that no library is open
    const QString u1 = QStringLiteral("stackhaven://command=additem&itemtype=book&title=LinkU1");
    const QString u2 = QStringLiteral("stackhaven://command=additem&itemtype=book&title=LinkU2");
    QTest::newRow("link while the library opens")
        << "B.tk3" << QStringList{u1} << false << QStringList{QStringLiteral("LinkU1")} << 0;
    QTest::newRow("links keep their order") << "B.tk3" << QStringList{u1, u2} << false
                                            << QStringList{QStringLiteral("LinkU1"), QStringLiteral("LinkU2")} << 0;
    QTest::newRow("document and link while another is open")
        << "" << QStringList{QStringLiteral("@/B.tk3|") + u1} << true << QStringList{QStringLiteral("LinkU1")} << 0;
    QTest::newRow("no library open or opening") << "" << QStringList{u1} << false << QStringList() << 1;
    QTest::newRow("opening refused") << "" << QStringList{QStringLiteral("@/junk.tk3|") + u1} << false << QStringList() << 1;
}

// A link handed over while a library window is being set up waits for it and acts on it.
void tst_App::handedLinkWaitsForTheLibraryBeingSetUp()
{
    QFETCH(QString, opening);
    QFETCH(QStringList, handed);
    QFETCH(bool, otherOpen);
    QFETCH(QStringList, inB);
    QFETCH(int, noneOpen);
    finishStartup();
    const QString pathA = docs.filePath(QStringLiteral("A.tk3"));
    const QString pathB = docs.filePath(QStringLiteral("B.tk3"));
    for (const QString& path : {pathA, pathB}) {
        QFile::remove(path);
        QVERIFY(makeDocument(path));
    }
    QFile junk(docs.filePath(QStringLiteral("junk.tk3")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a library");
    junk.close();
    const EditorsAndQuestion editors([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::DontSave; });
    QPointer<wndLibrary> a;
    if (otherOpen) {
        a = openedLibrary(pathA);
        QVERIFY(a);
    }
    if (!opening.isEmpty())
        app->Event_OpenDocument(FolderItem(docs.filePath(opening)));
    for (QString& request : handed)
        request.replace(QLatin1Char('@'), docs.path());
    for (const QString& start : std::as_const(handed))
        QVERIFY(app->AcceptHandedOverRequests(start.split(QLatin1Char('|'))));
    const auto done = [&] {
        if (noneOpen)
            return messages.size() >= noneOpen + (handed.first().contains(QLatin1String("junk")) ? 1 : 0);
        wndLibrary* b = app->LibraryWindowForFile(FolderItem(pathB));
        return b && titlesOf(b).size() >= inB.size();
    };
    QVERIFY(QTest::qWaitFor(done, 15000));
    QTest::qWait(50); // nothing more follows
    int reports = 0;
    for (const CoreBasicUI::MsgBoxMessage& m : std::as_const(messages))
        if (m.headline == QLatin1String("Failed to add a new item as there are no libraries currently open."))
            ++reports;
    QCOMPARE(reports, noneOpen);
    if (!inB.isEmpty()) {
        wndLibrary* b = app->LibraryWindowForFile(FolderItem(pathB));
        QVERIFY(b && b->isVisible());
        QCOMPARE(titlesOf(b), inB);
        QCOMPARE(wndItemDetails::OpenItemEditors().size(), inB.size());
        if (a)
            QVERIFY(titlesOf(a).isEmpty());
    }
}

void tst_App::relativeLinkPathMeansTheStartsFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // "@" stands for the start's folder, encoded
    QTest::addColumn<QString>("path");     // as the URL reader then reads it; "@": the folder as it is
    const QString open = QStringLiteral("stackhaven://command=opendatabasefrompath&path=");
    QTest::newRow("relative") << open + "Rel.tk3" << open + "@/Rel.tk3" << "@/Rel.tk3";
    QTest::newRow("encoded relative, pairs after it") << open + "My%20Rel.tk3&z=a%26b" << open + "@/My%20Rel.tk3&z=a%26b"
                                                      << "@/My Rel.tk3";
    QTest::newRow("query form") << "stackhaven://run?command=opendatabasefrompath&path=sub/Rel.tk3"
                                << "stackhaven://run?command=opendatabasefrompath&path=@/sub/Rel.tk3" << "@/sub/Rel.tk3";
    QTest::newRow("absolute") << open + "/srv/R%26D/Lib.tk3" << open + "/srv/R%26D/Lib.tk3" << "/srv/R&D/Lib.tk3";
    QTest::newRow("empty") << open << open << "";
    QTest::newRow("additem title") << "stackhaven://command=additem&itemtype=book&title=Rel.tk3&path=x"
                                   << "stackhaven://command=additem&itemtype=book&title=Rel.tk3&path=x" << "x";
}

// A relative path in a link means the folder of the start that was given it, also once it is
// handed to a program running in another folder.
void tst_App::relativeLinkPathMeansTheStartsFolder()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QFETCH(QString, path);
    const QString folder = docs.filePath(QStringLiteral("R&D 50%?=x"));
    QVERIFY(QDir().mkpath(folder));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder));
    const auto back = qScopeGuard([previous] { QDir::setCurrent(previous); });
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    expected.replace(QLatin1Char('@'), QString::fromLatin1(QUrl::toPercentEncoding(absolute, "/")));
    path.replace(QLatin1Char('@'), absolute);
    const QStringList requests = App::CommandLineRequests({url});
    QCOMPARE(requests, QStringList{expected});
    QString commandText;
    QHash<QString, QString> arguments;
    QVERIFY(App::ParseLoadURL(requests.first(), commandText, arguments));
    QCOMPARE(arguments.value(QStringLiteral("path")), path);
}

// An additem link's dates: a year alone or a day written yyyyMMdd is that day, never a moment of
// 1970; another short number is no date; seconds and time stamps as they stand. The value as the
// editor opened on the new item holds it, and as the saved document reads back (a time stamp;
// empty for no date). A link holds no day of the user's locale: under settings whose short form
// is the SQL date's shape and writes Persian years, an SQL date of such a year stays Gregorian.
void tst_App::addItemReadsDatesAsWritten_data()
{
    QTest::addColumn<QString>("value"); // as the link holds it
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("locale"); // empty: the default one
    QTest::newRow("a year") << "2021" << "2021-01-01T00:00:00+01:00" << "";
    QTest::newRow("yyyyMMdd") << "20210304" << "2021-03-04T00:00:00+01:00" << "";
    QTest::newRow("no such day") << "20210230" << "" << "";
    QTest::newRow("three digits") << "123" << "" << "";
    QTest::newRow("seconds") << "1614812400" << "2021-03-04T00:00:00+01:00" << "";
    QTest::newRow("SQL date") << "1999-01-01" << "1999-01-01T00:00:00+01:00" << "";
    QTest::newRow("time stamp") << "2021-03-04T10:00:00%2B05:30" << "2021-03-04T10:00:00+05:30" << "";
    QTest::newRow("Persian year, ckb_IR") << "1399-12-14" << "1399-12-14T00:00:00+00:53" << "ckb_IR";
    QTest::newRow("Persian year, az_IR") << "1455-02-02" << "1455-02-02T00:00:00+00:53" << "az_IR";
}

void tst_App::addItemReadsDatesAsWritten()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(QString, locale);
    const TestSupport::DefaultLocale settings{locale.isEmpty() ? QLocale() : QLocale(locale)};
    const TestSupport::LocalZone berlin("Europe/Berlin");
    const EditorsAndQuestion editors([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::DontSave; });
    finishStartup();
    wndLibrary* window = libraryWithItems({});
    app->HandleLoadURL(QStringLiteral("stackhaven://command=additem&itemtype=book&title=Dune&purchaseddate=") + value);
    QVERIFY(messages.isEmpty());
    QCOMPARE(window->Document().xInventoryItems().size(), 1);
    const auto timeStamp = [](const QDateTime& date) { return date.isValid() ? ExtensionDate::ISO8601TimeStampQOZ(date) : QString(); };
    QCOMPARE(timeStamp(window->Document().xInventoryItems().first()->PurchasedDate), stored);
    QTRY_COMPARE(wndItemDetails::OpenItemEditors().size(), qsizetype(1));
    QCOMPARE(timeStamp(wndItemDetails::OpenItemEditors().first()->item_copy->PurchasedDate), stored);

    const QString path = docs.filePath(QStringLiteral("Link.tk3"));
    QVERIFY(window->Document().WriteDocumentFile(FolderItem(path)));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(FolderItem(path)));
    QCOMPARE(reread.xInventoryItems().size(), 1);
    QCOMPARE(timeStamp(reread.xInventoryItems().first()->PurchasedDate), stored);
}

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The hooks, presenters and the crash log a row of writesNeverReplaceAnOpenLibrary sets, undone.
struct WritingRoads {
    wndLibrary::OperationWindowHooks previousHooks = wndLibrary::ChildWindowHooks();
    wndLibrary::Hooks previousLibraryHooks = wndLibrary::HooksQOZ();
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    ~WritingRoads()
    {
        QFile::remove(BugReporter::CrashLogFile().path());
        PageSetupQOZ::SetPageSetupPresenter({});
        PageSetupQOZ::SetPrintDialogPresenter({});
        ccExportHTML::SetQuestionPresenter({});
        FileDialogPresenter::install(previousDialogs);
        wndLibrary::HooksQOZ() = previousLibraryHooks;
        wndLibrary::ChildWindowHooks() = previousHooks;
    }
};

template <typename Window>
Window* topLevel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<Window*>(w))
            return window;
    return nullptr;
}

// A user at the real file dialogs: goes to the start folder, types the whole name into the
// dialog's name field and accepts it, and says Yes when the dialog asks whether to replace a file.
// A dialog that stays open after its name was accepted is cancelled.
class TypingUser : public QObject
{
public:
    TypingUser(const QString& start, const QString& name) : m_start(start), m_name(name)
    {
        connect(&m_timer, &QTimer::timeout, this, &TypingUser::look);
        m_timer.start(5);
    }

    int dialogs = 0;
    QStringList questions; // the dialogs' questions whether to replace a file
    QString stayedIn;      // the folder a dialog showed when it stayed open after the name

private:
    void look()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && qobject_cast<QFileDialog*>(box->parentWidget())) {
                questions << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->reject();
                return;
            }
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_answered)
            return;
        m_answered = dialog;
        ++dialogs;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(m_start);
        // Typed as a user types: into the field that has the focus.
        dialog->activateWindow();
        field->setFocus(Qt::OtherFocusReason);
        if (!QTest::qWaitFor([field] { return field->hasFocus(); }, 5000)) {
            dialog->reject();
            return;
        }
        field->setText(m_name);
        // Accepted outside this tick, so that the question it may ask is answered by the next.
        QTimer::singleShot(0, dialog, [this, dialog] {
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible()) {
                stayedIn = dialog->directory().absolutePath();
                dialog->reject();
            }
        });
    }

    QString m_start;
    QString m_name;
    QTimer m_timer;
    QPointer<QFileDialog> m_answered;
};

} // namespace

void tst_App::writesNeverReplaceAnOpenLibrary_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("typed"); // the name typed into the real file dialog, not handed over
    QTest::addColumn<QString>("name"); // the text typed; empty: the destination's whole path

    const QStringList refusedEverywhere = {QStringLiteral("the document by its path"),
                                           QStringLiteral("the document by a symbolic link"),
                                           QStringLiteral("the document by a path through .."),
                                           QStringLiteral("the document by a hard link"),
                                           QStringLiteral("the document of another window"),
                                           QStringLiteral("a library another program shows"),
                                           QStringLiteral("a library another program with another runtime folder shows")};
    const QStringList keptEverywhere = {QStringLiteral("a new file beside it"), QStringLiteral("an existing file"),
                                        QStringLiteral("a closed library")};
    for (const char* road : {"Text", "HTML", "Dorrisan", "Submit Crash Logs", "crashed", "Print to File"}) {
        for (const QString& destination : refusedEverywhere)
            QTest::addRow("%s, %s", road, qPrintable(destination)) << QString::fromLatin1(road) << destination << true << false << QString();
        for (const QString& destination : keptEverywhere)
            QTest::addRow("%s, %s", road, qPrintable(destination)) << QString::fromLatin1(road) << destination << false << false << QString();
    }
    QTest::newRow("HTML, the folder that holds it") << "HTML" << "the folder that holds it" << true << false << "";
    QTest::newRow("HTML, the folder above that") << "HTML" << "the folder above that" << true << false << "";
    QTest::newRow("HTML, docs2 beside docs") << "HTML" << "docs2 beside docs" << false << false << "";
    QTest::newRow("HTML, an earlier export") << "HTML" << "an earlier export" << false << false << "";

    // A name typed as the user types it: the file the system names by it is the one checked,
    // asked about and written, however the folders before a ".." are reached.
    const QStringList refusedTyped = {QStringLiteral("the document through a linked folder and .."),
                                      QStringLiteral("the document by a path through .."),
                                      QStringLiteral("the document by a hard link"),
                                      QStringLiteral("the document by its path")};
    const QStringList keptTyped = {QStringLiteral("a new file through a linked folder and .."),
                                   QStringLiteral("a new file beside it")};
    for (const char* road : {"Text", "HTML", "Dorrisan", "Submit Crash Logs", "crashed"}) {
        for (const QString& destination : refusedTyped)
            QTest::addRow("%s, typed: %s", road, qPrintable(destination)) << QString::fromLatin1(road) << destination << true << true << QString();
        for (const QString& destination : keptTyped)
            QTest::addRow("%s, typed: %s", road, qPrintable(destination)) << QString::fromLatin1(road) << destination << false << true << QString();
    }
    // The print dialog's output name is typed already.
    QTest::newRow("Print to File, the document through a linked folder and ..")
        << "Print to File" << "the document through a linked folder and .." << true << true << "";
    QTest::newRow("Print to File, a new file through a linked folder and ..")
        << "Print to File" << "a new file through a linked folder and .." << false << true << "";
    // Open, Save As and Save Copy As take the file the dialog asked about; a name whose folders
    // before a ".." are real keeps its text, in the window, its title and the recent documents.
    for (const char* road : {"Open", "Save As", "Save Copy As"}) {
        for (const char* destination : {"the document by its path", "the document through a linked folder and ..",
                                        "the document by a path through .."})
            QTest::addRow("%s, typed: %s", road, destination)
                << QString::fromLatin1(road) << QString::fromLatin1(destination) << false << true << QString();
    }
    QTest::newRow("Open, typed: a closed library through a linked folder and ..")
        << "Open" << "a closed library through a linked folder and .." << false << true << "";

    // A name typed from the home folder, a "~" read as the file dialog reads it, is the file the
    // system names by it, as the same name typed whole; a "~" name that stands in the dialog's
    // folder, or of a user nobody knows, is a name in that folder.
    const std::pair<const char*, const char*> fromHome[] = {
        {"~/x/link/../lib.tk3", "the document through a linked folder and .."},
        {"~/docs/other.csv", "a new file in docs"},
        {"~", "the home folder"},
        {"~notes.csv", "a ~ name standing in the dialog's folder"},
        {"~nosuchuser/a.csv", "a name in a folder ~nosuchuser of the dialog's folder"}};
    for (const char* road : {"Text", "crashed", "Save Copy As", "Save As", "Open"}) {
        const bool writes = qstrcmp(road, "Text") == 0 || qstrcmp(road, "crashed") == 0;
        for (const auto& [name, destination] : fromHome) {
            const bool refused = writes && qstrcmp(name, "~/x/link/../lib.tk3") == 0;
            QTest::addRow("%s, typed from home: %s", road, name)
                << QString::fromLatin1(road) << QString::fromLatin1(destination) << refused << true << QString::fromLatin1(name);
        }
    }
}

// Every road that writes or deletes what the user chose (the three export pages, Save Report... of
// both crash windows, a print to a file) refuses the document of a library open in the program,
// however it is named, and for the web gallery, which replaces a folder, a folder that holds one:
// one message, the document byte for byte as it was, and the road ready for another choice. Any
// other file, a closed library among them, is written as before. A name typed through a linked
// folder and ".." is the file the system names by it, the one refused or written (and nothing at
// the name tidied by text), also where it starts with a "~" for the home folder; Open, Save As and
// Save Copy As take that file too, and a name the system reaches by its text keeps that text.
void tst_App::writesNeverReplaceAnOpenLibrary()
{
    QFETCH(QString, road);
    QFETCH(QString, destination);
    QFETCH(bool, refused);
    QFETCH(bool, typed);
    QFETCH(QString, name);
    // As the start-up does: the settings' defaults, the recent list and the windows' hooks.
    LocalPreferences::InstallPreferencesHooks();
    app->RecentFiles().InstallAsRecentFiles();
    finishStartup();
    WritingRoads roads;
    AppWindowHooks::Install();

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The test's folder is the home folder a typed "~" names.
    const TestSupport::HomeFolder home(root.path());
    const QString folder = root.filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("elsewhere"))));
    const QString library = folder + QStringLiteral("/lib.tk3");
    const QString other = folder + QStringLiteral("/second.tk3");
    const QStringList titles = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")};
    wndLibrary* window = libraryWithItems(titles);
    QVERIFY(window->SaveDocument(FolderItem(library), false));
    wndLibrary* otherWindow = libraryWithItems({QStringLiteral("Ulysses")});
    QVERIFY(otherWindow->SaveDocument(FolderItem(other), false));
    QCOMPARE(window->windowTitle(), QStringLiteral("lib.tk3"));
    QVERIFY(QFile::link(QStringLiteral("lib.tk3"), folder + QStringLiteral("/link.tk3")));
    const QString hardLink = root.filePath(QStringLiteral("elsewhere/lib copy.tk3"));
    QCOMPARE(::link(QFile::encodeName(library).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QString closed = folder + QStringLiteral("/closed.tk3");
    const QString emptyLibrary = libraryTemplate(QStringLiteral("empty.tk3"), {});
    QVERIFY(QFile::copy(emptyLibrary, closed));
    const QByteArray existing("an earlier file, no library");
    QVERIFY(writeFile(folder + QStringLiteral("/existing"), existing));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("docs2"))));
    QVERIFY(writeFile(root.filePath(QStringLiteral("docs2/note.txt")), "a note"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/gallery")));
    QVERIFY(writeFile(folder + QStringLiteral("/gallery/index.html"), "<p>an earlier gallery</p>"));
    // x/link leads to docs/sub, so x/link/.. is docs; beside the link stand files of the names
    // that x/link/.. tidied by text (x) would give.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("x"))));
    QVERIFY(QFile::link(QStringLiteral("../docs/sub"), root.filePath(QStringLiteral("x/link"))));
    const QByteArray besideLink("a file beside the link");
    QVERIFY(writeFile(root.filePath(QStringLiteral("x/new export")), besideLink));
    QVERIFY(QFile::copy(emptyLibrary, root.filePath(QStringLiteral("x/closed.tk3"))));
    // Another library stands at the name x/link/../lib.tk3 tidied by text gives.
    const QStringList besideTitles = {QStringLiteral("Walden"), QStringLiteral("Beloved")};
    QVERIFY(QFile::copy(libraryTemplate(QStringLiteral("beside.tk3"), besideTitles), root.filePath(QStringLiteral("x/lib.tk3"))));
    // The dialogs open in "elsewhere", which holds a file whose name starts with "~" and a folder
    // named as a user nobody knows.
    const QString start = root.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(start + QStringLiteral("/~notes.csv"), "a note of a name with a tilde"));
    QVERIFY(QDir().mkpath(start + QStringLiteral("/~nosuchuser")));

    const QMap<QString, QString> paths = {
        {QStringLiteral("the document by its path"), library},
        {QStringLiteral("the document by a symbolic link"), folder + QStringLiteral("/link.tk3")},
        {QStringLiteral("the document by a path through .."), folder + QStringLiteral("/sub/../lib.tk3")},
        {QStringLiteral("the document by a hard link"), hardLink},
        {QStringLiteral("the document of another window"), other},
        {QStringLiteral("a new file beside it"), folder + QStringLiteral("/new export")},
        {QStringLiteral("an existing file"), folder + QStringLiteral("/existing")},
        {QStringLiteral("a closed library"), closed},
        {QStringLiteral("a library another program shows"), closed},
        {QStringLiteral("a library another program with another runtime folder shows"), closed},
        {QStringLiteral("the folder that holds it"), folder},
        {QStringLiteral("the folder above that"), root.path()},
        {QStringLiteral("docs2 beside docs"), root.filePath(QStringLiteral("docs2"))},
        {QStringLiteral("an earlier export"), folder + QStringLiteral("/gallery")},
        {QStringLiteral("the document through a linked folder and .."), root.filePath(QStringLiteral("x/link/../lib.tk3"))},
        {QStringLiteral("a new file through a linked folder and .."), root.filePath(QStringLiteral("x/link/../new export"))},
        {QStringLiteral("a closed library through a linked folder and .."), root.filePath(QStringLiteral("x/link/../closed.tk3"))},
        {QStringLiteral("a new file in docs"), folder + QStringLiteral("/other.csv")},
        {QStringLiteral("the home folder"), root.path()},
        {QStringLiteral("a ~ name standing in the dialog's folder"), start + QStringLiteral("/~notes.csv")},
        {QStringLiteral("a name in a folder ~nosuchuser of the dialog's folder"), start + QStringLiteral("/~nosuchuser/a.csv")}};
    const QString target = paths.value(destination);
    QVERIFY(!target.isEmpty());
    // Its lock held by a file of its own open here, as another program holds it: one of an older
    // build holds the path's lock file alone, one with another runtime folder the lock on the
    // document's own file alone.
    HeldLockFile otherProgram(DocumentLock::LockPathFor(FolderItem(target)));
    TestSupport::FileLockedApart otherProgramsFile;
    if (destination == QLatin1String("a library another program shows"))
        QCOMPARE(otherProgram.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
    else if (destination == QLatin1String("a library another program with another runtime folder shows"))
        QVERIFY(otherProgramsFile.take(target));
    const QByteArray libraryBytes = bytesOf(library);
    const QByteArray otherBytes = bytesOf(other);
    const QByteArray before = bytesOf(target);
    // The file the name gives tidied by text, where that is another file than the system names.
    const QString tidied = target.contains(QStringLiteral("/x/link/")) ? QDir::cleanPath(target) : QString();
    const QByteArray tidiedBefore = tidied.isEmpty() ? QByteArray() : bytesOf(tidied);
    const bool tidiedExisted = !tidied.isEmpty() && QFileInfo::exists(tidied);
    const bool targetExisted = QFileInfo::exists(target);
    QVERIFY(messages.isEmpty());

    std::unique_ptr<TypingUser> user;
    if (typed) {
        roads.previousDialogs = FileDialogPresenter::install(std::make_shared<QtFileDialogPresenter>());
        user = std::make_unique<TypingUser>(start, name.isEmpty() ? target : name);
    } else {
        auto dialogs = std::make_shared<PickingPresenter>();
        dialogs->answer = FolderItem(target);
        roads.previousDialogs = FileDialogPresenter::install(dialogs);
    }
    // Nothing is written at the name tidied by text.
    const auto nothingAtTidied = [&]() -> void {
        if (tidied.isEmpty())
            return;
        QCOMPARE(QFileInfo::exists(tidied), tidiedExisted);
        QCOMPARE(bytesOf(tidied), tidiedBefore);
    };

    // The file dialog went to the folder the name gives and handed nothing over.
    const auto onlyShowedTheFolder = [&]() -> void {
        QCOMPARE(user->stayedIn, root.path());
        QCOMPARE(user->questions, QStringList());
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
    };
    const bool openRoad = road == QLatin1String("Open");
    if (openRoad || road == QLatin1String("Save As") || road == QLatin1String("Save Copy As")) {
        const bool saveAs = road == QLatin1String("Save As");
        if (openRoad)
            QVERIFY(app->_FileOpen_Action());
        else if (saveAs)
            QVERIFY(window->_FileSaveAs_Action());
        else
            QVERIFY(window->_FileSaveCopyAs_Action());
        QCOMPARE(user->dialogs, 1);
        nothingAtTidied();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(savedTitles(library), titles);
        QCOMPARE(titlesOf(window), titles);
        QCOMPARE(bytesOf(other), otherBytes);
        if (destination == QLatin1String("a closed library through a linked folder and ..")) {
            QCOMPARE(user->questions.size(), 0);
            QVERIFY(messages.isEmpty());
            // The library the system names opens, under its name as the system reaches it.
            const QString opened = folder + QStringLiteral("/closed.tk3");
            QTRY_VERIFY(app->LibraryWindowForFile(FolderItem(opened)));
            wndLibrary* added = app->LibraryWindowForFile(FolderItem(opened));
            QCOMPARE(libraryWindows().size(), 3);
            QCOMPARE(added->GetWindowFileQOZ().path(), opened);
            QTRY_COMPARE(added->windowTitle(), QStringLiteral("closed.tk3"));
            QCOMPARE(titlesOf(added), QStringList());
            return;
        }
        // Whatever the name, no other library opened, and the window stays on its document
        // unless Save As saved it elsewhere.
        QCOMPARE(libraryWindows().size(), 2);
        QCOMPARE(window->windowTitle(), QFileInfo(window->GetWindowFileQOZ().path()).fileName());
        if (destination == QLatin1String("the home folder")) {
            onlyShowedTheFolder();
            QCOMPARE(window->GetWindowFileQOZ().path(), library);
            QCOMPARE(bytesOf(library), libraryBytes);
            return;
        }
        if (destination.startsWith(QLatin1String("the document "))) {
            // The window's own document by any of these names: Open shows the window already open
            // on it, Save As and Save Copy As save it; the window stays on it under its plain name,
            // as by that name. The dialog asked whether to replace the file it then handed over.
            QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
            QCOMPARE(user->questions.size(), openRoad ? 0 : 1);
            QCOMPARE(window->GetWindowFileQOZ().path(), library);
            QCOMPARE(window->windowTitle(), QStringLiteral("lib.tk3"));
            if (openRoad)
                QCOMPARE(bytesOf(library), libraryBytes);
            else
                QCOMPARE(app->RecentFiles().RecentFiles.first()->GetFile().path(), library);
            return;
        }
        // A name of no library: Open finds no file, or says that the one it found is none; a save
        // writes the library under that name with ".tk3", and nothing at the name itself.
        QCOMPARE(bytesOf(target), before);
        QCOMPARE(QFileInfo::exists(target), targetExisted);
        if (openRoad) {
            QCOMPARE(window->GetWindowFileQOZ().path(), library);
            if (targetExisted) {
                QCOMPARE(user->questions, QStringList());
                QCOMPARE(messages.size(), 1);
                QCOMPARE(messages.first().headline,
                         QStringLiteral("The database \"%1\" is not a valid Stackhaven 3 database.").arg(QFileInfo(target).fileName()));
            } else {
                QCOMPARE(user->questions.size(), 1);
                QVERIFY2(user->questions.first().contains(QLatin1String("File not found")), qPrintable(user->questions.first()));
                QVERIFY(messages.isEmpty());
            }
            return;
        }
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
        QCOMPARE(user->questions.size(), targetExisted ? 1 : 0);
        const QString saved = QFileInfo(target).path() + QLatin1Char('/')
            + FolderItemExtension::FileNameWithNewExtension(QFileInfo(target).fileName(), QStringLiteral(".tk3"));
        QCOMPARE(savedTitles(saved), titles);
        QCOMPARE(window->GetWindowFileQOZ().path(), saveAs ? saved : library);
        return;
    }
    QStringList folderQuestions;
    ccExportHTML::SetQuestionPresenter([&folderQuestions](const QString& text) {
        folderQuestions << text;
        return true;
    });
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFields"), QStringList{QStringLiteral("Title")});
    CorePreferences::SetPrefsValue(QStringLiteral("ExportHTMLOptionsOpenInBrowser"), false);

    QString headline;
    std::function<bool()> written;   // the road's file is there, written by the road
    std::function<bool()> unchanged; // the road stands as it was before the choice
    QPointer<wndExport> exportWindow;
    std::unique_ptr<wndBugReporter> crashWindow;
    int printDialogs = 0;
    if (road == QLatin1String("Text") || road == QLatin1String("HTML") || road == QLatin1String("Dorrisan")) {
        QVERIFY(window->_ItemExport_Action());
        exportWindow = topLevel<wndExport>();
        QVERIFY(exportWindow);
        ExportPaneQOZ* pane = nullptr;
        QPushButton* button = nullptr;
        if (road == QLatin1String("Text")) {
            exportWindow->ChangeTitle(0);
            pane = exportWindow->myExportText;
            button = exportWindow->myExportText->btnExport;
            headline = QStringLiteral("Could not export to this file.");
            written = [target] { return bytesOf(target).contains("\"Dune\""); };
        } else if (road == QLatin1String("HTML")) {
            exportWindow->ChangeTitle(1);
            auto* html = qobject_cast<ccExportHTML*>(exportWindow->myExportHTML);
            QVERIFY(html);
            const QString shelf = TestSupport::dataPath(QStringLiteral("../../src/app/Resources/HTML Templates/Shelf"));
            html->popHTMLTemplate->SetCurrentFile(SmartFolderItemQOZ::Create(FolderItem(shelf)));
            pane = html;
            button = html->btnExportHTML;
            headline = QStringLiteral("Could not export to this folder.");
            written = [target] {
                const QByteArray index = bytesOf(target + QStringLiteral("/index.html"));
                return !index.isEmpty() && !index.contains("an earlier gallery");
            };
        } else {
            exportWindow->ChangeTitle(2);
            auto* dqx = qobject_cast<ccExportDorrisan*>(exportWindow->myExportDorrisan);
            QVERIFY(dqx);
            pane = dqx;
            button = dqx->btnExport;
            headline = QStringLiteral("Could not export to this file.");
            written = [target, before] {
                const QByteArray now = bytesOf(target);
                return !now.isEmpty() && now != before;
            };
        }
        QVERIFY(button->isEnabled());
        button->click();
        // An export that started has ended (a finished one closes the window); a refused one
        // leaves the page as it was.
        const QPointer<ExportPaneQOZ> running(pane);
        QVERIFY(QTest::qWaitFor([&running] { return !running || !running->ExportThread(); }, 60000));
        unchanged = [exportWindow, pane] {
            return exportWindow && exportWindow->isVisible() && pane->panMain->currentIndex() == 0 && !pane->ExportThread();
        };
    } else if (road == QLatin1String("Submit Crash Logs") || road == QLatin1String("crashed")) {
        ccBugReporter* pane = nullptr;
        if (road == QLatin1String("Submit Crash Logs")) {
            // A crash log of an earlier run, offered at the start beside the library window.
            QVERIFY(QDir().mkpath(BugReporter::CrashLogFolder()));
            QVERIFY(writeFile(BugReporter::CrashLogFile().path(),
                              "------> VM Stack: Begin <------\nException Type: SIGSEGV @ 0x10\n\n------> VM Stack: End <------"));
            BugReporter::CrashLogCheck();
            auto* offer = topLevel<wndBugReporterFloating>();
            QVERIFY(offer);
            QCOMPARE(offer->windowTitle(), QStringLiteral("Submit Crash Logs"));
            pane = offer->myBugReporter();
        } else {
            crashWindow = std::make_unique<wndBugReporter>();
            pane = crashWindow->myBugReporter();
            pane->ReporterStyle = -1;
            pane->ConfigureControls();
            pane->TheCrashLog = QStringLiteral("the crash");
            QVERIFY(crashWindow->windowTitle().endsWith(QStringLiteral(" has crashed!")));
        }
        QVERIFY(!pane->btnSaveReport->isHidden());
        pane->btnSaveReport->click();
        headline = QStringLiteral("Could not save the crash report to this file.");
        const bool offered = road == QLatin1String("Submit Crash Logs");
        written = [target, offered] {
            // A saved report is dealt with: the offer of the crash log ends.
            return bytesOf(target).startsWith("==> Basic Information <==") && (!offered || !BugReporter::CrashLogFile().exists());
        };
        // Not saved: the crash log is still offered.
        unchanged = [offered] { return !offered || BugReporter::CrashLogFile().exists(); };
    } else {
        PageSetupQOZ::SetPageSetupPresenter([](QPrinter&, QWidget*) { return true; });
        // The print dialog names the output file; shown again, it is cancelled.
        PageSetupQOZ::SetPrintDialogPresenter([&printDialogs, target](QPrinter& printer, QWidget*) {
            if (++printDialogs > 1)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(target);
            return true;
        });
        QVERIFY(window->_FilePrint_Action());
        auto* print = topLevel<wndPrint>();
        QVERIFY(print);
        print->btnPrint->click();
        headline = QStringLiteral("Could not print to this file.");
        written = [target] { return bytesOf(target).startsWith("%PDF"); };
        // The dialog came back for another choice.
        unchanged = [&printDialogs] { return printDialogs == 2; };
    }

    // Every open document is as it was and reads back whole.
    QCOMPARE(bytesOf(library), libraryBytes);
    QCOMPARE(bytesOf(other), otherBytes);
    QCOMPARE(savedTitles(library), titles);
    QCOMPARE(savedTitles(other), QStringList{QStringLiteral("Ulysses")});
    QCOMPARE(titlesOf(window), titles);
    if (destination == QLatin1String("the home folder")) {
        onlyShowedTheFolder();
        QVERIFY(unchanged());
        return;
    }
    if (refused) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, headline);
        // A folder holds both documents: the message names one of them.
        const bool inFolder = target == folder || target == root.path();
        const QString holder = destination == QLatin1String("the document of another window") ? QStringLiteral("second.tk3")
                                                                                                : QStringLiteral("lib.tk3");
        QString said = inFolder ? QStringLiteral("The folder \"%1\" holds the database \"").arg(QFileInfo(target).fileName())
                                : QStringLiteral("The database \"%1\" is open in the window \"%1\".").arg(holder);
        if (destination.startsWith(QLatin1String("a library another program")))
            said = QStringLiteral("The library \"closed.tk3\" is already open in another running copy of the program.");
        QVERIFY2(messages.first().detail.startsWith(said), qPrintable(messages.first().detail));
        // Refused before the web gallery's question whether to replace the folder.
        QVERIFY(folderQuestions.isEmpty());
        QVERIFY(unchanged());
        QCOMPARE(bytesOf(target), before);
        nothingAtTidied();
        if (QTest::currentTestFailed())
            return;
        // The file dialog asked about the document it then handed over.
        if (user)
            QCOMPARE(user->questions.size(), road == QLatin1String("Print to File") ? 0 : 1);
    } else {
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
        QVERIFY(written());
        // The web gallery asks before it replaces a folder that holds files, as before.
        const bool asked = destination == QLatin1String("docs2 beside docs") || destination == QLatin1String("an earlier export");
        QCOMPARE(folderQuestions.size(), asked ? 1 : 0);
        QCOMPARE(printDialogs, road == QLatin1String("Print to File") ? 1 : 0);
        nothingAtTidied();
        if (QTest::currentTestFailed())
            return;
        // A new file is not asked about: the one the dialog handed over does not exist.
        if (user)
            QCOMPARE(user->questions.size(), targetExisted && road != QLatin1String("Print to File") ? 1 : 0);
    }
}

void tst_App::aDocumentAnotherProgramShowsIsNeitherReadNorWritten_data()
{
    QTest::addColumn<QString>("road");
    // What holds the document's lock: "another program" (its path's lock alone, as a program of an
    // older build holds it), "another program with another runtime folder" (the lock on the
    // document's own file alone), "nobody", or "no lock file" (something else stands at the
    // path's lock's name, so that lock cannot be taken).
    QTest::addColumn<QString>("holder");
    for (const char* road : {"File > Open", "File > Open through a link", "Open Recent", "Open Home Database",
                             "a start's document", "a handed-over start", "a URL command", "Save As", "Save Copy As"}) {
        for (const char* holder : {"another program", "another program with another runtime folder", "nobody"})
            QTest::addRow("%s, %s", road, holder) << QString::fromLatin1(road) << QString::fromLatin1(holder);
    }
    for (const char* road : {"File > Open", "Save As"})
        QTest::addRow("%s, no lock file", road) << QString::fromLatin1(road) << QStringLiteral("no lock file");
}

// A document whose lock another program holds (here a lock file of its own open in this process,
// which the kernel tells apart from this program's as it tells two programs apart) is opened by
// no road and saved over by none: one message, no window, nothing in the recent list, the file
// byte for byte as it was. Nobody holding it, each road opens or writes it as before, and the
// window then holds the lock until it closes (Save As: the new file's, the old one's let go).
// Where no lock can be taken, every road goes on as before.
void tst_App::aDocumentAnotherProgramShowsIsNeitherReadNorWritten()
{
    QFETCH(QString, road);
    QFETCH(QString, holder);
    // A document given at the start waits in the queue for the end of the start-up.
    const bool atStart = road == QLatin1String("a start's document");
    if (!atStart)
        finishStartup();
    const QString shown = docs.filePath(QStringLiteral("Shown.tk3"));
    const QString link = docs.filePath(QStringLiteral("Shown link.tk3"));
    const QString own = docs.filePath(QStringLiteral("Own.tk3"));
    for (const QString& file : {shown, link, own})
        QFile::remove(file);
    QVERIFY(TestSupport::writeBooks(shown, {QStringLiteral("Dune")}));
    QVERIFY(QFile::link(shown, link));
    const QString lockPath = DocumentLock::LockPathFor(FolderItem(shown));
    QVERIFY2(!lockPath.isEmpty(), "the test's runtime folder is not usable");
    QCOMPARE(DocumentLock::LockPathFor(FolderItem(link)), lockPath);
    // A program with a runtime folder of its own holds only the lock on the document's file; one
    // of an older build holds only the path's lock file.
    const bool byFile = holder == QLatin1String("another program with another runtime folder");
    const bool otherProgram = byFile || holder == QLatin1String("another program");
    HeldLockFile other(lockPath);
    TestSupport::FileLockedApart otherFile;
    if (byFile)
        QVERIFY(otherFile.take(shown));
    else if (otherProgram)
        QCOMPARE(other.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
    else if (holder == QLatin1String("no lock file"))
        QVERIFY(QDir().mkpath(lockPath));
    const auto removeFolder = qScopeGuard([&] { QDir().rmdir(lockPath); });
    // How many of the document's two locks a program holds now (the path's lock file and the
    // file's own): another open file of each is refused.
    const auto locksHeld = [](const QString& document) {
        HeldLockFile probe(DocumentLock::LockPathFor(FolderItem(document)));
        return (probe.tryLock(HeldLockFile::Contents::Untouched) == HeldLockFile::Result::HeldElsewhere ? 1 : 0)
               + (TestSupport::fileLockHeld(document) ? 1 : 0);
    };
    const auto lockHeld = [&](const QString& document) { return locksHeld(document) == 2; };

    const bool saving = road.startsWith(QLatin1String("Save"));
    wndLibrary* window = nullptr;
    const QStringList ownTitles = {QStringLiteral("Emma"), QStringLiteral("Walden")};
    if (saving) {
        window = libraryWithItems(ownTitles);
        QVERIFY(window->SaveDocument(FolderItem(own), false));
    }
    if (road == QLatin1String("Open Recent") || road == QLatin1String("Open Home Database")) {
        app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(shown)));
        CorePreferences::SetPrefsValue(QStringLiteral("HomeDatabaseFile"), FolderItem(shown));
    }
    const QStringList recentBefore = recentCaptions();
    const QByteArray before = bytesOf(shown);
    messages.clear();

    auto dialogs = std::make_shared<PickingPresenter>();
    dialogs->answer = FolderItem(road == QLatin1String("File > Open through a link") ? link : shown);
    const std::shared_ptr<FileDialogPresenter> previousDialogs = FileDialogPresenter::install(dialogs);
    const auto restoreDialogs = qScopeGuard([&] { FileDialogPresenter::install(previousDialogs); });
    bool handled = true;
    if (road.startsWith(QLatin1String("File > Open")))
        handled = app->_FileOpen_Action();
    else if (road == QLatin1String("Open Recent"))
        recentEntry(QStringLiteral("Shown.tk3"))->trigger();
    else if (road == QLatin1String("Open Home Database"))
        handled = app->_FileOpenHomeDatabase_Action();
    else if (atStart) {
        app->HandleCommandLine({shown});
        QVERIFY(messages.isEmpty());
        finishStartup();
    } else if (road == QLatin1String("a handed-over start")) {
        // Taken, so that the start that handed it over ends; carried out here.
        handled = app->AcceptHandedOverRequests({shown});
        QTRY_VERIFY(!messages.isEmpty() || app->LibraryWindowForFile(FolderItem(shown)));
    } else if (road == QLatin1String("a URL command"))
        app->HandleLoadURL(QStringLiteral("stackhaven://command=opendatabasefrompath&path=")
                           + QString::fromLatin1(QUrl::toPercentEncoding(shown)));
    else if (road == QLatin1String("Save As"))
        handled = window->_FileSaveAs_Action();
    else
        handled = window->_FileSaveCopyAs_Action();
    QVERIFY(handled);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    if (otherProgram) {
        QCOMPARE(messages.size(), 1);
        // Named as the user named it.
        const QString said = QStringLiteral("The library \"%1\" is already open in another running copy of the program.")
                                 .arg(dialogs->answer.name());
        if (saving) {
            QCOMPARE(messages.first().headline, QStringLiteral("Could not save this file."));
            QCOMPARE(messages.first().detail, said);
            QCOMPARE(window->GetWindowFileQOZ().path(), own);
            QCOMPARE(titlesOf(window), ownTitles);
            QVERIFY(lockHeld(own));
        } else {
            QCOMPARE(messages.first().headline, said);
        }
        QCOMPARE(app->LibraryWindowForFile(FolderItem(shown)), nullptr);
        QCOMPARE(libraryWindows().size(), qsizetype(saving ? 1 : 0));
        QCOMPARE(recentCaptions(), recentBefore);
        QCOMPARE(bytesOf(shown), before);
        QVERIFY(byFile ? otherFile.isLocked() : other.isLocked());
        return;
    }

    QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
    const bool guarded = holder == QLatin1String("nobody");
    if (road == QLatin1String("Save Copy As")) {
        QCOMPARE(savedTitles(shown), ownTitles);
        QCOMPARE(window->GetWindowFileQOZ().path(), own);
        // The copy's locks went with its write.
        QCOMPARE(locksHeld(shown), 0);
        QCOMPARE(lockHeld(own), guarded);
        return;
    }
    wndLibrary* opened = saving ? window : app->LibraryWindowForFile(FolderItem(shown));
    QVERIFY(opened);
    QTRY_VERIFY(opened->isVisible() && !opened->tmrFullyLoaded->isActive());
    QCOMPARE(titlesOf(opened), saving ? ownTitles : QStringList{QStringLiteral("Dune")});
    QVERIFY(opened->GetWindowFileQOZ().isSameDocument(FolderItem(shown)));
    // With something else at the path's lock's name, the file's own lock still guards.
    QCOMPARE(locksHeld(shown), guarded ? 2 : 1);
    if (saving)
        QCOMPARE(locksHeld(own), 0);
    opened->close();
    QVERIFY(opened->ClosedForSureQOZ);
    QCOMPARE(locksHeld(shown), 0);
    if (!guarded)
        QVERIFY(QFileInfo(lockPath).isDir());
}

void tst_App::aSecondProgramMeetsTheLockOfTheFileShown_data()
{
    QTest::addColumn<QString>("reach"); // how the second program names the file
    QTest::addColumn<QString>("step");  // the holder's last step before the second program's open
    QTest::addColumn<bool>("refused");
    const char* nothing = "nothing";
    const char* save = "File > Save";
    const char* autoSave = "an Auto Save";
    const char* saveAs = "Save As elsewhere";
    for (const char* reach : {"its own path", "a symbolic link", "a link to its folder", "a second mount path of its folder"}) {
        QTest::addRow("%s, %s", reach, nothing) << QString::fromLatin1(reach) << QString::fromLatin1(nothing) << true;
        // Each save gives the file at the name a new inode; the window's lock goes with it.
        QTest::addRow("%s, %s", reach, save) << QString::fromLatin1(reach) << QString::fromLatin1(save) << true;
        QTest::addRow("%s, %s", reach, autoSave) << QString::fromLatin1(reach) << QString::fromLatin1(autoSave) << true;
        QTest::addRow("%s, %s", reach, saveAs) << QString::fromLatin1(reach) << QString::fromLatin1(saveAs) << false;
    }
    QTest::addRow("the file bind-mounted, %s", nothing) << "the file bind-mounted" << QString::fromLatin1(nothing) << true;
    // The two names are one file until the holder's next save.
    for (const char* reach : {"a hard link", "the file moved away"}) {
        QTest::addRow("%s, %s", reach, nothing) << QString::fromLatin1(reach) << QString::fromLatin1(nothing) << true;
        QTest::addRow("%s, %s", reach, save) << QString::fromLatin1(reach) << QString::fromLatin1(save) << false;
        QTest::addRow("%s, %s", reach, autoSave) << QString::fromLatin1(reach) << QString::fromLatin1(autoSave) << false;
        QTest::addRow("%s, %s", reach, saveAs) << QString::fromLatin1(reach) << QString::fromLatin1(saveAs) << false;
    }
    QTest::addRow("a new folder given the old folder's inode, %s", nothing)
        << "a new folder given the old folder's inode" << QString::fromLatin1(nothing) << false;
}

// A window shows d/doc.tk3, and its last step is one of the table's; then a second program (a
// process of its own, with nothing of this one's) opens the file by the row's reach to take its
// lock. It meets the window's lock wherever the reach leads to the file the window shows, and
// only there: a file the window has saved away from, or one that merely stands in a folder of the
// same number, is free. After Save As, the new file is the one held, by its own path.
void tst_App::aSecondProgramMeetsTheLockOfTheFileShown()
{
    QFETCH(QString, reach);
    QFETCH(QString, step);
    QFETCH(bool, refused);
    finishStartup();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("p/d"));
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(root.filePath(QStringLiteral("e")))
            && QDir().mkpath(root.filePath(QStringLiteral("view"))) && QDir().mkpath(root.filePath(QStringLiteral("m"))));
    const QString doc = folder + QStringLiteral("/doc.tk3");
    QVERIFY(TestSupport::writeBooks(doc, {QStringLiteral("Dune")}));
    wndLibrary* window = openedLibrary(doc);
    QVERIFY(window);
    const auto closeWindow = qScopeGuard([window] {
        window->SetContentsChanged(false);
        window->close();
    });

    QString named = doc;
    QStringList bind;
    if (reach == QLatin1String("a symbolic link")) {
        named = root.filePath(QStringLiteral("doc link.tk3"));
        QVERIFY(QFile::link(doc, named));
    } else if (reach == QLatin1String("a link to its folder")) {
        QVERIFY(QFile::link(folder, root.filePath(QStringLiteral("dlink"))));
        named = root.filePath(QStringLiteral("dlink/doc.tk3"));
    } else if (reach == QLatin1String("a second mount path of its folder")) {
        bind = {folder, root.filePath(QStringLiteral("view"))};
        named = root.filePath(QStringLiteral("view/doc.tk3"));
    } else if (reach == QLatin1String("the file bind-mounted")) {
        named = root.filePath(QStringLiteral("m/F.tk3"));
        QVERIFY(writeFile(named, QByteArray()));
        bind = {doc, named};
    } else if (reach == QLatin1String("a hard link")) {
        named = root.filePath(QStringLiteral("m/hard.tk3"));
        QCOMPARE(::link(QFile::encodeName(doc).constData(), QFile::encodeName(named).constData()), 0);
    } else if (reach == QLatin1String("the file moved away")) {
        named = root.filePath(QStringLiteral("m/moved.tk3"));
        QVERIFY(QFile::rename(doc, named));
    } else if (reach == QLatin1String("a new folder given the old folder's inode")) {
        // The user deletes the document and its folder and makes a folder of another name, which
        // the file system may give the old folder's number.
        struct stat old {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &old), 0);
        QVERIFY(QFile::remove(doc) && QDir().rmdir(folder));
        QString made;
        for (int attempt = 0; attempt < 200 && made.isEmpty(); ++attempt) {
            const QString candidate = root.filePath(QStringLiteral("p/n%1").arg(attempt));
            QVERIFY(QDir().mkdir(candidate));
            struct stat now {};
            QCOMPARE(::stat(QFile::encodeName(candidate).constData(), &now), 0);
            if (now.st_ino == old.st_ino)
                made = candidate;
        }
        // Where the file system does not give the number again, the new folder is one of
        // another number, which opens alike.
        if (made.isEmpty()) {
            made = root.filePath(QStringLiteral("p/n199"));
            qInfo("The new folder did not get the deleted folder's number.");
        }
        named = made + QStringLiteral("/doc.tk3");
        QVERIFY(TestSupport::writeBooks(named, {QStringLiteral("Emma")}));
    }

    const QString elsewhere = root.filePath(QStringLiteral("e/new.tk3"));
    messages.clear();
    if (step == QLatin1String("File > Save"))
        QVERIFY(window->SaveDocument(FolderItem(doc), false));
    else if (step == QLatin1String("an Auto Save"))
        QVERIFY(window->AutoSaveDocument());
    else if (step == QLatin1String("Save As elsewhere"))
        QVERIFY(window->SaveDocument(FolderItem(elsewhere), false));
    QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));

    const int found = TestSupport::lockFoundBySecondProgram(named, bind);
    if (found == -2)
        QSKIP("No private mount namespace can be made here (neither root nor a user namespace of its own).");
    QCOMPARE(found, refused ? 1 : 0);
    if (step == QLatin1String("Save As elsewhere")) {
        QCOMPARE(TestSupport::lockFoundBySecondProgram(elsewhere), 1);
        // The old name is let go (where a file still stands there).
        QCOMPARE(TestSupport::lockFoundBySecondProgram(doc), reach == QLatin1String("the file moved away") ? -1 : 0);
    }
}

// A library window left open past the age at which the system's cleaner empties the temporary
// folder (here a rule of the test's own, aged one second, over the folder that holds the run's
// folder, everything else there left out): the cleaner leaves the run's folder as it stood, and
// an edit and File > Save then write every item the window shows.
void tst_App::aWorkingCopyPastTheTemporaryFoldersCleanersAgeIsSavedWhole()
{
    const QString tmpfiles = QStandardPaths::findExecutable(QStringLiteral("systemd-tmpfiles"));
    if (tmpfiles.isEmpty())
        QSKIP("systemd-tmpfiles is missing: the cleaner of the temporary folder cannot be run (package systemd).");
    finishStartup();
    const QString path = docs.filePath(QStringLiteral("Holiday.tk3"));
    QFile::remove(path);
    QVERIFY(TestSupport::writeBooks(path, {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Walden")}));
    wndLibrary* window = openedLibrary(path);
    QVERIFY(window);
    const QString run = QFileInfo(FolderItem::temporaryFolder().path()).absoluteFilePath();
    QVERIFY(!run.isEmpty());
    const QString base = QFileInfo(run).absolutePath();
    // Everything in the run's folder aged past the rule's second.
    const auto newest = [&] {
        qint64 latest = 0;
        QStringList entries{run};
        QDirIterator it(run, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        for (const QString& entry : entries) {
            struct stat st {};
            if (::lstat(QFile::encodeName(entry).constData(), &st) == 0)
                latest = qMax(latest, qint64(qMax(st.st_mtime, qMax(st.st_atime, st.st_ctime))));
        }
        return latest;
    };
    QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > newest() + 2; }, 30000));
    const QStringList before = QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QVERIFY(!before.isEmpty());
    QTemporaryDir ruleFolder;
    QVERIFY(ruleFolder.isValid());
    QString rule = QStringLiteral("d %1 - - - 1s\n").arg(base);
    for (const QFileInfo& entry : QDir(base).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (entry.absoluteFilePath() != run)
            rule += QStringLiteral("x %1\n").arg(entry.absoluteFilePath());
    }
    QFile ruleFile(ruleFolder.filePath(QStringLiteral("clean.conf")));
    QVERIFY(ruleFile.open(QIODevice::WriteOnly));
    ruleFile.write(rule.toUtf8());
    ruleFile.close();
    QProcess clean;
    clean.start(tmpfiles, {QStringLiteral("--clean"), ruleFile.fileName()});
    QVERIFY(clean.waitForFinished(30000));
    QVERIFY2(clean.exitCode() == 0, clean.readAllStandardError().constData());
    // The run's folder, held by the running program, is left as it stood.
    QCOMPARE(QDir(run).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);

    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->Title = QStringLiteral("Beloved");
    item->UniqueID = window->Document().GenerateNewUIDItem();
    window->Document().AddItem(item);
    window->SetContentsChanged(true);
    const QStringList shown = titlesOf(window);
    QCOMPARE(shown.size(), 4);
    messages.clear();
    const bool saved = window->SaveDocument(FolderItem(path), false);
    if (saved) {
        QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline + u' ' + messages.first().detail));
        QCOMPARE(savedTitles(path), shown);
    } else {
        // Refused: said so, and the library on disk as it was.
        QVERIFY(!messages.isEmpty());
        QCOMPARE(savedTitles(path).size(), 3);
    }
    window->SetContentsChanged(false);
    window->close();
}

void tst_App::aNameOpensAndSavesTheFileTheSystemNames_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("name");    // read from the start's folder t; '@' is t's absolute path
    QTest::addColumn<QString>("reached"); // the library read and written; empty: none
    QTest::addColumn<QString>("file");    // the window's file, as its title and Open Recent name it
    const QString far = QStringLiteral("far/lib.tk3");
    const QString near = QStringLiteral("lib.tk3");
    for (const char* road : {"a start", "a hand-over", "a URL command", "Open Recent"}) {
        QTest::addRow("%s, .. after a linked folder", road) << road << "lnk/../lib.tk3" << far << far;
        QTest::addRow("%s, .. after a real folder", road) << road << "sub/../lib.tk3" << near << near;
        QTest::addRow("%s, no .., through a linked folder", road) << road << "lnk/x.tk3" << "far/in/x.tk3" << "lnk/x.tk3";
    }
    for (const char* road : {"a start's file URL", "a URL command", "a URL command's file URL"})
        QTest::addRow("%s, absolute, .. after a linked folder", road) << road << "@/lnk/../lib.tk3" << far << far;
    QTest::newRow("a start, .. after a missing folder") << "a start" << "none/../lib.tk3" << near << near;
    for (const char* road : {"a start", "File > Open", "Save As"}) {
        QTest::addRow("%s, link, .. after a linked folder", road) << road << "in-link.tk3" << far << "in-link.tk3";
        QTest::addRow("%s, link, absolute, .. after a linked folder", road) << road << "abs.tk3" << far << "abs.tk3";
        QTest::addRow("%s, link, ../ reached through a linked folder", road) << road << "lnk/up.tk3" << far << "lnk/up.tk3";
        QTest::addRow("%s, link, .. after a real folder", road) << road << "sub-link.tk3" << near << "sub-link.tk3";
        QTest::addRow("%s, chain of two", road) << road << "sub/chain.tk3" << near << "sub/chain.tk3";
    }
    QTest::newRow("Save As, link, .. after a missing folder") << "Save As" << "miss.tk3" << "" << "";
    QTest::newRow("Save As, .. after a linked folder, a new name") << "Save As" << "lnk/../new.tk3" << "far/new.tk3" << "far/new.tk3";
}

// By every road that takes a name, the window shows and saves the library the system names by it:
// a ".." after a linked folder, in the name or in a link's target, goes up from where the link
// leads. The other library keeps its file and items, the window keeps the name the user gave
// (a link stays the window's file), and a name the system reaches by its text keeps that text.
void tst_App::aNameOpensAndSavesTheFileTheSystemNames()
{
    QFETCH(QString, road);
    QFETCH(QString, name);
    QFETCH(QString, reached);
    QFETCH(QString, file);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString t = QFileInfo(root.path()).canonicalFilePath() + QStringLiteral("/t");
    const auto at = [&t](const QString& relative) { return t + QLatin1Char('/') + relative; };
    for (const char* folder : {"far/in", "sub", "../elsewhere"})
        QVERIFY(QDir().mkpath(at(QLatin1String(folder))));
    QStringList titles;
    for (int i = 1; i <= 12; ++i)
        titles << QStringLiteral("Far %1").arg(i);
    const QHash<QString, int> counts{{QStringLiteral("far/lib.tk3"), 12}, {QStringLiteral("lib.tk3"), 5}, {QStringLiteral("far/in/x.tk3"), 3}};
    QVERIFY(QFile::copy(libraryTemplate(QStringLiteral("twelve.tk3"), titles), at(QStringLiteral("far/lib.tk3"))));
    QVERIFY(QFile::copy(libraryTemplate(QStringLiteral("five.tk3"), titles.mid(0, 5)), at(QStringLiteral("lib.tk3"))));
    QVERIFY(QFile::copy(libraryTemplate(QStringLiteral("three.tk3"), titles.mid(0, 3)), at(QStringLiteral("far/in/x.tk3"))));
    const QList<QPair<QString, QString>> links{
        {"lnk", "far/in"},
        {"in-link.tk3", "lnk/../lib.tk3"},
        {"abs.tk3", at("lnk/../lib.tk3")},
        {"far/in/up.tk3", "../lib.tk3"},
        {"sub-link.tk3", "sub/../lib.tk3"},
        {"sub/up.tk3", "../lib.tk3"},
        {"sub/chain.tk3", "up.tk3"},
        {"miss.tk3", "missing/../lib.tk3"},
    };
    for (const auto& [link, target] : links)
        QVERIFY(QFile::link(target, at(link)));
    const auto fileOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qMakePair(st.st_dev, st.st_ino) : qMakePair(dev_t(0), ino_t(0));
    };
    QHash<QString, QPair<dev_t, ino_t>> before;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        before.insert(it.key(), fileOf(at(it.key())));
    name.replace(QLatin1Char('@'), t);
    app->RecentFiles().RecentFiles.clear();

    // The name is read in the start's folder; the program that opens it runs in another.
    const QString previous = QDir::currentPath();
    const auto back = qScopeGuard([previous] { QDir::setCurrent(previous); });
    QVERIFY(QDir::setCurrent(t));
    const QString open = QStringLiteral("stackhaven://command=opendatabasefrompath&path=");
    QString argument = name;
    if (road == QLatin1String("a start's file URL"))
        argument = QStringLiteral("file://") + name;
    else if (road == QLatin1String("a URL command"))
        argument = open + QString::fromLatin1(QUrl::toPercentEncoding(name, "/"));
    else if (road == QLatin1String("a URL command's file URL"))
        argument = open + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("file://") + name, "/"));
    const QStringList requests = App::CommandLineRequests({argument});
    if (road == QLatin1String("Open Recent"))
        app->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(name)));
    const FolderItem chosen(name);
    QVERIFY(QDir::setCurrent(at(QStringLiteral("../elsewhere"))));

    auto dialogs = std::make_shared<PickingPresenter>();
    dialogs->answer = chosen;
    const std::shared_ptr<FileDialogPresenter> previousDialogs = FileDialogPresenter::install(dialogs);
    const auto restoreDialogs = qScopeGuard([&] { FileDialogPresenter::install(previousDialogs); });
    wndLibrary* window = nullptr;
    const bool saveAs = road == QLatin1String("Save As");
    if (road == QLatin1String("a start") || road.startsWith(QLatin1String("a start's")) || road.startsWith(QLatin1String("a URL"))) {
        app->HandleCommandLine(requests);
        finishStartup();
    } else {
        finishStartup();
        if (road == QLatin1String("a hand-over")) {
            QVERIFY(app->AcceptHandedOverRequests(requests));
        } else if (road == QLatin1String("Open Recent")) {
            MenuItem_Recent* entry = recentEntry(QFileInfo(file).fileName());
            QVERIFY(entry);
            entry->trigger();
        } else if (road == QLatin1String("File > Open")) {
            QVERIFY(app->_FileOpen_Action());
        } else if (saveAs) {
            window = libraryWithItems({QStringLiteral("Own")});
            window->_FileSaveAs_Action();
        }
    }
    if (reached.isEmpty()) {
        // Nothing is written: the save is refused.
        QVERIFY(!messages.isEmpty());
        QVERIFY(window->GetWindowFileQOZ().isNull());
    } else {
        if (!saveAs) {
            QTRY_COMPARE_WITH_TIMEOUT(libraryWindows().size(), 1, 15000);
            window = libraryWindows().first();
            QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && !window->tmrFullyLoaded->isActive(), 15000);
            QVERIFY2(messages.isEmpty(), messages.isEmpty() ? "" : qPrintable(messages.first().headline));
            QCOMPARE(titlesOf(window).size(), counts.value(reached));
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->Title = QStringLiteral("Own");
            item->UniqueID = window->Document().GenerateNewUIDItem();
            window->Document().AddItem(item);
            QVERIFY(window->_FileSave_Action());
        }
        QCOMPARE(window->GetWindowFileQOZ().path(), at(file));
        QCOMPARE(window->windowTitle(), QFileInfo(file).fileName());
        QCOMPARE(app->RecentFiles().RecentFiles.first()->GetFile().path(), at(file));
        QCOMPARE(app->LibraryWindowForFile(FolderItem(at(reached))), window);
        const QStringList saved = savedTitles(at(reached));
        QCOMPARE(saved.size(), saveAs ? 1 : counts.value(reached) + 1);
        QVERIFY(saved.contains(QStringLiteral("Own")));
    }
    // Every link stays a link with its own text.
    for (const auto& [link, target] : links) {
        QVERIFY(QFileInfo(at(link)).isSymLink());
        QCOMPARE(QFile::encodeName(target), linkTextOf(at(link)));
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.key() == reached)
            continue;
        QCOMPARE(fileOf(at(it.key())), before.value(it.key()));
        QCOMPARE(savedTitles(at(it.key())).size(), it.value());
    }
}

QTEST_MAIN(tst_App)
#include "tst_App.moc"

#pragma once

#include "AppRecentFiles.h"
#include "Dictionary.h"
#include "DocumentLock.h"
#include "FolderItem.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <csignal>
#include <functional>
#include <memory>

class QPrinter;
class SmartFolderItemQOZ;
class TimerAutoSave;
class TK3Collection;
class TK3Record;
class wndLibrary;

// The program's one application object: it runs the start-up, opens and creates library documents
// (each in its own wndLibrary), keeps the recent-document list and File > Open Recent, answers the
// application's menu commands, keeps the auto-save timer, obeys the "stackhaven" URL commands and
// runs the quit sequence. It lives beside the QApplication (the crash guard) for the whole run and
// is reached through App::Instance().
class App : public QObject
{
    Q_OBJECT

public:
    // ---- version data ----
    static constexpr int MajorVersion = 5;
    static constexpr int MinorVersion = 1;
    static constexpr int BugVersion = 4;
    static constexpr int NonReleaseVersion = 0;
    static constexpr int StageCode = 3; // final release
    static QString ShortVersion();      // "5.1.4"
    static QString LongVersion();       // "5.1.4, " and the maker's notice
    static QString PackageInfo();       // "Stackhaven 5.1.4"
    // The moment the program was built (UTC).
    static QDateTime BuildDateTime();

    App();
    ~App() override;

    // The registered application object; nullptr before one exists and after it is gone.
    static App* Instance();

    // ---- windows of subsystems built elsewhere ----
    // Each is set by the subsystem that owns the window; while unset the command does nothing.
    // (The About, version history and preferences windows and the Help enabling are reached
    // through CoreWhiteLabel.)
    struct WindowHooks {
        // The web lookup window for a new item (search text, chosen source).
        std::function<void(const QString& search, const QString& provider)> searchForNewWebItem;
    };
    static void SetWindowHooks(const WindowHooks& hooks);
    static WindowHooks& Hooks();

    // ---- start-up ----
    // Binds the application's menu commands by item name (once, before the event loop).
    void _ApplicationAddMenuHandlers();
    // The start-up sequence; false when a phase refused to go on (it has shown its message).
    bool Event_Open();
    // End of start-up: the home document when asked for, then the documents that arrived
    // meanwhile; the URL commands that arrived meanwhile run once those documents are shown, and
    // when they leave no library open, a new library opens.
    void EventLoadedPrefs();
    // A start-up check failed: show the message (when any) and end the process with exit code 1.
    void AppInitFailed(const QString& message);
    // The command line of this platform: a document path or a "stackhaven://" URL command; with
    // neither, a new-document request (the home document is opened when the settings ask for it).
    void HandleCommandLine(const QStringList& arguments);
    // The command line as any process can obey it: document paths made absolute (file URLs made
    // paths), and so a plain relative path in an opendatabasefrompath command (its other pairs,
    // and a path given as a file URL, a stored file reference or relative data, as they are);
    // other URL commands as they are, empty arguments left out.
    static QStringList CommandLineRequests(const QStringList& arguments);
    // The command line of a later start of the program, which handed it over and ends: taken now
    // and obeyed as this program's own once the event loop is free, in the order the starts
    // handed them over (a quit carries out what was taken before it closes any window). A URL
    // command waits for a library window being set up and then acts on it, and waits while the
    // library it would act on decides whether it closes. False while the program quits: the
    // later start then opens by itself.
    bool AcceptHandedOverRequests(const QStringList& requests);

    // ---- documents ----
    void Event_OpenDocument(const FolderItem& file);
    void Event_NewDocument();
    void CreateDocument();
    void OpenHomeDatabase();
    // The library window showing that file (same file as the platform compares paths), or none.
    wndLibrary* LibraryWindowForFile(const FolderItem& file) const;
    // Creates a library window for the shell (tests may put their own in place).
    using WindowFactory = std::function<wndLibrary*()>;
    static void SetWindowFactoryForTesting(WindowFactory factory);

    // ---- recent documents ----
    AppRecentFiles& RecentFiles() { return recent; }
    void AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& reference);
    void RebuildRecentMenu();

    // ---- menu commands and enabling ----
    void Event_EnableMenuItems();
    bool _HelpCheckforUpdates_Action();
    bool _HelpAbout_Action();
    bool _HelpHelp_Action();
    bool _EditPreferences_Action();
    bool _WindowBringAlltoFront_Action();
    bool _FileNewDatabase_Action();
    bool _FileOpen_Action();
    bool _FileOpenHomeDatabase_Action();
    bool _HelpReportaBug_Action();
    bool _HelpReleaseNotes_Action();
    bool _FilePageSetup_Action();
    bool _ItemWebFinder_Action();
    bool _FileQuit_Action();
    // The page set-up dialog; tests answer it. True when the user confirmed.
    using PageSetupPresenter = std::function<bool(QPrinter& printer)>;
    static void SetPageSetupPresenter(PageSetupPresenter presenter);
    // The online manual's address on the maker's web server.
    static QUrl ManualURL();

    // ---- quitting ----
    // Quit requested (File > Exit, the last window closed, an installer about to run): saves the
    // settings, closes every window and quits. False when a window refused to close: then nothing
    // quits and every window still open keeps its document.
    bool RequestQuit();
    // "Quit && Install": a verified installer is opened only once the quit has gone through; a
    // refused close keeps the program running and opens nothing. True when it quit.
    bool InstallerReady(const FolderItem& installer);
    bool Event_CancelClose();
    // Closes every window from the back to the front and saves the settings. Any refused close
    // stops it and answers false: the quit is cancelled and nothing is lost. A tool window whose
    // run is going refuses it before any window is asked to close (it is brought forward and its
    // run goes on).
    bool PerformAlmostQuit();
    bool QuitWithoutSaving = false;
    // Whether any window holds changes that are not saved.
    bool HasUnsavedChanges() const;
    // The system or the terminal asks the program to end (SIGTERM, as at logout or shutdown;
    // SIGHUP, its terminal closed; SIGINT, Ctrl+C). With nothing unsaved it quits as the Quit
    // command does, which removes its temporary folder. Otherwise nobody may be there to answer
    // the save questions: the process ends at once with TerminatedExitCode(signalNumber), without
    // a word, and leaves its temporary folder with the working copies to the next start's sweep.
    // So it does when a window's close finds unsaved changes after all, or the quit is refused:
    // no question is asked during such a quit. Before such an end the settings are saved, as
    // every quit saves them.
    void Event_TerminationRequested(int signalNumber = SIGTERM);
    // Routes SIGTERM, SIGHUP and SIGINT to Event_TerminationRequested through the event loop
    // (once per process). A signal ignored at the start stays ignored; a second SIGINT ends the
    // process at once.
    void InstallTerminationHandler();
    // The exit code of a run that the signal ended while something was unsaved (the shell's
    // convention for a run ended by that signal).
    static int TerminatedExitCode(int signalNumber = SIGTERM);

    // ---- auto-save and loan calendars ----
    TimerAutoSave* tmrAutoSave() const { return autoSave; }
    void AdjustAutoSave();
    void FreshenOpenCalendars();
    void DeleteAllCalendars();

    // ---- URL commands ----
    // Parses a URL command: false when it holds no "://". commandText is the part that holds the
    // pairs; names are lower-cased, values keep their case, a later pair replaces an earlier one.
    static bool ParseLoadURL(const QString& url, QString& commandText, QHash<QString, QString>& arguments);
    void HandleLoadURL(const QString& url);
    // The same, acting on the window given (none: as when no library is open).
    void HandleLoadURL(const QString& url, wndLibrary* target);
    // The library window URL item commands act on: the rearmost visible one.
    static wndLibrary* URLTargetWindow();
    void HandleLoadURL_OpenDatabaseFromPath(const QString& commandText, wndLibrary* target,
                                            const QHash<QString, QString>& arguments);
    void HandleLoadURL_Find(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments);
    void HandleLoadURL_Open(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments);
    void HandleLoadURL_Add(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments);
    void HandleLoadURL_Return(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments);
    // The items of the window that pass the one-condition test of showitem and returnitem, in list
    // order. An empty query matches nothing.
    static QList<std::shared_ptr<TK3Record>> MatchingItems(wndLibrary* window, const QString& dataProvider,
                                                           const QString& query);
    // More editors than this are opened by showitem only when the user agrees.
    static constexpr int kShowItemEditorsWithoutAsking = 10;
    // Asks a yes/no question; tests answer it.
    using Confirmer = std::function<bool(const QString& text)>;
    static void SetConfirmer(Confirmer confirmer);

    // ---- ending the process ----
    using ProcessExit = std::function<void(int code)>;
    // How a forced end leaves the process; tests record the code instead.
    static void SetProcessExitForTesting(ProcessExit exit);

private:
    void startupRequestQueued(const FolderItem& file);
    void openDocumentNow(const FolderItem& file, DocumentLock lock);
    void installLastWindowQuit();
    // Runs the URL commands that came with the start once every library window opened at start
    // is shown; then opens a new library when none is open.
    void runStartupURLsOnceShown();
    // Carries out the requests later starts handed over, in order; stops to wait where a URL
    // command waits for a window, or a document for its own window's answer to the save question
    // before it closes. With waitForWindows false (the quit) nothing waits.
    void runHandedOverRequests(bool waitForWindows = true);
    // The library window a URL command must wait for before it runs: one being set up, or the
    // window it would act on while that decides whether it closes. None when it may run now.
    static wndLibrary* windowToWaitFor(wndLibrary* target);
    // The document a handed-over request opens: its path, or the file an opendatabasefrompath
    // command names. Null for any other command.
    static FolderItem documentOfRequest(const QString& request);
    // Calls resume once the window has opened, decided on its close, closed or gone; waiter holds
    // the wait meanwhile.
    void resumeWhenSettled(wndLibrary* window, QObject*& waiter, std::function<void(App&)> resume);
    static bool libraryWindowOpen();
    static void forceExit(int code);
    static bool confirm(const QString& text);

    AppRecentFiles recent;
    TimerAutoSave* autoSave = nullptr;
    QStringList pendingURLs; // URL commands that arrived before the start-up finished
    QObject* startupURLWaiter = nullptr; // while the start-up URL commands wait for a window
    // A request a later start handed over: a document path, a URL command, or (empty) the start
    // without arguments; the first of each start's requests is marked.
    struct HandedRequest {
        QString request;
        bool firstOfStart = false;
    };
    QList<HandedRequest> handedRequests; // taken, not yet carried out
    QObject* handedWaiter = nullptr;     // while they wait for a window
    bool runningHanded = false;
    // The library the current start's URL commands act on: the one its documents opened or its
    // commands waited for (the rearmost visible one when none).
    QPointer<wndLibrary> handedTarget;
    bool quitting = false;
};

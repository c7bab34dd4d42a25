#include "App.h"

#include "AppWindowHooks.h"
#include "BugReporter.h"
#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CoreBasicUIWindow.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "Logging.h"
#include "MenuBarMain.h"
#include "MenuItem_Recent.h"
#include "OutsideFile.h"
#include "PageSetupQOZ.h"
#include "SmartFolderItemQOZ.h"
#include "Startup.h"
#include "SystemPath.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "TimerAutoSave.h"
#include "ToolbarPagesWindowQOZ.h"
#include "URLOpenerQOZ.h"
#include "ViewLibrary.h"
#include "WindowListQOZ.h"
#include "wndLibrary.h"
#include "wndPreferences.h"
#include "wndUpdateAvailable.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

QPointer<App>& registered()
{
    static QPointer<App> app;
    return app;
}

App::WindowFactory& windowFactory()
{
    static App::WindowFactory factory;
    return factory;
}

App::Confirmer& confirmer()
{
    static App::Confirmer c;
    return c;
}

App::ProcessExit& processExit()
{
    static App::ProcessExit e;
    return e;
}

const QString kNoLibraryReport = QStringLiteral(
    "Failed to add a new item as there are no libraries currently open.\n\nPlease either open an existing library file "
    "or create a new one first.");

void report(const QString& text)
{
    CoreBasicUI::MsgBoxQOZ(text, false, true, false, nullptr);
}

// The argument report: headline, detail, then the command text.
void argumentReport(const QString& headline, const QString& detail, const QString& commandText)
{
    report(headline + QStringLiteral("\n\n") + detail + QStringLiteral("\n\n") + commandText);
}

const QString kQueryHeadline = QStringLiteral("Failed to handle the URL below as the \"query\" value was not specified.");
const QString kQueryDetail = QStringLiteral("This value can be any string.");
const QString kMatchHeadline = QStringLiteral("Failed to handle the URL below as the \"match\" value was not specified.");
const QString kMatchDetail =
    QStringLiteral("This value can be any Stackhaven data provider (ie. ") + QStringLiteral("Title") + QStringLiteral(") or left blank for all fields.");

wndLibrary* newLibraryWindow()
{
    if (const App::WindowFactory& factory = windowFactory())
        return factory();
    auto* window = new wndLibrary();
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Version data

QString App::ShortVersion()
{
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

QString App::LongVersion()
{
    return ShortVersion() + QStringLiteral(", \u00A9 2005-2020 ") + CoreWhiteLabel::kMakerName;
}

QString App::PackageInfo()
{
    return QStringLiteral("Stackhaven ") + ShortVersion();
}

QDateTime App::BuildDateTime()
{
    const QDateTime built = QDateTime::fromString(QStringLiteral(__DATE__ " " __TIME__).simplified(),
                                                  QStringLiteral("MMM d yyyy hh:mm:ss"));
    return QDateTime(built.date(), built.time(), QTimeZone::utc());
}

// ---------------------------------------------------------------------------------------------
// The object

App::App()
{
    registered() = this;
    recent.RebuildRecentMenu = [this] { RebuildRecentMenu(); };
}

App::~App()
{
    if (registered() == this)
        registered() = nullptr;
    MenuBarMain::SetApplicationEnabler({});
    recent.RebuildRecentMenu = nullptr;
}

App* App::Instance()
{
    return registered().data();
}

void App::SetWindowHooks(const WindowHooks& hooks)
{
    Hooks() = hooks;
}

App::WindowHooks& App::Hooks()
{
    static WindowHooks hooks;
    return hooks;
}

void App::SetWindowFactoryForTesting(WindowFactory factory)
{
    windowFactory() = std::move(factory);
}

void App::SetPageSetupPresenter(PageSetupPresenter presenter)
{
    if (!presenter) {
        PageSetupQOZ::SetPageSetupPresenter({});
        return;
    }
    PageSetupQOZ::SetPageSetupPresenter(
        [presenter = std::move(presenter)](QPrinter& printer, QWidget*) { return presenter(printer); });
}

void App::SetConfirmer(Confirmer c)
{
    confirmer() = std::move(c);
}

void App::SetProcessExitForTesting(ProcessExit exit)
{
    processExit() = std::move(exit);
}

void App::forceExit(int code)
{
    if (const ProcessExit& exit = processExit()) {
        exit(code);
        return;
    }
    std::_Exit(code);
}

bool App::confirm(const QString& text)
{
    if (const Confirmer& c = confirmer())
        return c(text);
    const CoreBasicUI::MsgBoxMessage message = CoreBasicUI::SplitMessageQOZ(text, false);
    QMessageBox box(QMessageBox::Question, GlobalMethods::GetBundleName(), message.headline,
                    QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(message.detail);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void App::_ApplicationAddMenuHandlers()
{
    const QList<QPair<const char*, bool (App::*)()>> table = {
        {"HelpCheckforUpdates", &App::_HelpCheckforUpdates_Action},
        {"HelpAbout", &App::_HelpAbout_Action},
        {"HelpHelp", &App::_HelpHelp_Action},
        {"EditPreferences", &App::_EditPreferences_Action},
        {"WindowBringAlltoFront", &App::_WindowBringAlltoFront_Action},
        {"FileNewDatabase", &App::_FileNewDatabase_Action},
        {"FileOpen", &App::_FileOpen_Action},
        {"FileOpenHomeDatabase", &App::_FileOpenHomeDatabase_Action},
        {"HelpReportaBug", &App::_HelpReportaBug_Action},
        {"HelpReleaseNotes", &App::_HelpReleaseNotes_Action},
        {"FilePageSetup", &App::_FilePageSetup_Action},
        {"ItemWebFinder", &App::_ItemWebFinder_Action},
        // The quit item's own action: the quit sequence, so that no window's changes are lost.
        {"FileQuit", &App::_FileQuit_Action},
    };
    QPointer<App> self(this);
    for (const auto& [name, handler] : table) {
        MenuBarMain::SetApplicationHandler(QString::fromLatin1(name), [self, handler]() {
            return self ? (self.data()->*handler)() : false;
        });
    }
    MenuBarMain::SetApplicationEnabler([self] {
        if (self)
            self->Event_EnableMenuItems();
    });
}

bool App::Event_Open()
{
    // Every optional behaviour of the start-up is on in this product.
    StartupOptionsQOZ options;
    options.AllowSparkle = true;
    options.CheckInventory = true;
    options.HasOnlineHelp = true;
    options.UpdateCheckingAllowed = true;
    options.WebNoticeCheckingAllowed = true;

    QPointer<App> self(this);
    Startup::Hooks hooks;
    hooks.crashHandlingInitialize = [] { BugReporter::Initialize(); };
    hooks.crashLogCheck = [] { BugReporter::CrashLogCheck(); };
    hooks.loadedPrefs = [self] {
        if (self)
            self->EventLoadedPrefs();
    };
    Startup::SetHooks(hooks);

    // The settings module loads and saves the recent list and the product's compound settings;
    // both must be in place before the settings load.
    LocalPreferences::InstallPreferencesHooks();
    AppWindowHooks::Install();
    recent.InstallAsRecentFiles();
    // Field texts of the e-mail recommendation, with the front library's document for the fields
    // that need it (only on the GUI thread, where the window list may be read).
    TK3RecordNaming::SetFieldDisplayProvider([](const TK3Record& item, const QString& key) {
        const LibraryContents* library = nullptr;
        if (QThread::currentThread() == qApp->thread()) {
            for (QWidget* w : WindowListQOZ::Windows()) {
                if (auto* window = qobject_cast<wndLibrary*>(w)) {
                    library = &window->Document();
                    break;
                }
            }
        }
        return item.GetDataProviderValueAsDisplay(true, library, key);
    });

    // An installer is started only through the quit sequence, so no window's changes are lost.
    wndUpdateAvailable::SetInstallerLauncher([self](const FolderItem& installer) {
        if (self)
            self->InstallerReady(installer);
    });

    if (!Startup::LoadEssentials(options)) {
        AppInitFailed(QString());
        return false;
    }
    CoreAutoComplete::SetupDefaults();
    // Created stopped: it runs only as the settings say, from AdjustAutoSave.
    autoSave = new TimerAutoSave(this);
    if (!Startup::StandardInitialize()) {
        AppInitFailed(QString());
        return false;
    }
    // The stored auto-save settings apply from the start, not only once the preferences change.
    AdjustAutoSave();
    RebuildRecentMenu();
    Startup::Finalize();
    return true;
}

void App::EventLoadedPrefs()
{
    installLastWindowQuit();
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("UseHomeDatabase")))
        OpenHomeDatabase();
    // A copy: opening may not add to the queue any more, but the list must not change under us.
    const QList<FolderItem> queued = Startup::HaltedDocuments();
    for (const FolderItem& file : queued) {
        if (file.isNull())
            Event_NewDocument(); // a new-document request; creates one only when no library is open
        else
            Event_OpenDocument(file);
    }
    runStartupURLsOnceShown();
}

bool App::libraryWindowOpen()
{
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (window && !window->ClosedForSureQOZ)
            return true;
    }
    return false;
}

wndLibrary* App::windowToWaitFor(wndLibrary* target)
{
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (window && window->IsOpeningQOZ())
            return window;
    }
    // Its save question is up: whether the library stays is not known yet, and an editor opened
    // on it now could outlive it.
    if (target && !target->ClosedForSureQOZ && target->CloseDecidingQOZ())
        return target;
    return nullptr;
}

void App::resumeWhenSettled(wndLibrary* window, QObject*& waiter, std::function<void(App&)> resume)
{
    if (waiter)
        return;
    // One waiter for the one window: whichever of its signals comes first ends the wait.
    QObject* mine = new QObject(this);
    waiter = mine;
    QPointer<App> self(this);
    QObject** slot = &waiter;
    const auto wake = [self, mine, slot, resume] {
        if (!self || *slot != mine)
            return;
        mine->deleteLater();
        *slot = nullptr;
        resume(*self);
    };
    connect(window, &wndLibrary::OpeningFinished, mine, wake, Qt::QueuedConnection);
    connect(window, &WindowQOZ::closeDecidedQOZ, mine, wake, Qt::QueuedConnection);
    connect(window, &WindowQOZ::closedQOZ, mine, wake, Qt::QueuedConnection);
    connect(window, &QObject::destroyed, mine, wake, Qt::QueuedConnection);
}

void App::runStartupURLsOnceShown()
{
    if (pendingURLs.isEmpty() || startupURLWaiter)
        return;
    // The URL commands act on the rearmost shown library: the documents opened at start are
    // shown first. Each window that is still being set up is waited for, one after the other.
    if (wndLibrary* window = windowToWaitFor(URLTargetWindow())) {
        resumeWhenSettled(window, startupURLWaiter, [](App& app) { app.runStartupURLsOnceShown(); });
        return;
    }
    const QStringList urls = pendingURLs;
    pendingURLs.clear();
    for (const QString& url : urls)
        HandleLoadURL(url);
    // A start with URL commands and no document must not end as a process without a window (an
    // unknown command does nothing, a command that needs a library reports that none is open):
    // when the commands left no library open, the start goes on as one without arguments does.
    if (!libraryWindowOpen())
        Event_NewDocument();
}

void App::AppInitFailed(const QString& message)
{
    if (!message.isEmpty()) {
        qCWarning(lcStackhaven).noquote() << message;
        CoreBasicUI::MsgBoxQOZ(message, false, true, false, nullptr);
    }
    // A program that could not start is a failure to whoever started it.
    forceExit(1);
}

namespace {

bool isURLCommand(const QString& argument)
{
    return argument.contains(QLatin1String("://")) && !argument.startsWith(QLatin1String("file://"));
}

QString documentPath(const QString& argument)
{
    const QString path = argument.startsWith(QLatin1String("file://")) ? QUrl(argument).toLocalFile() : argument;
    // Made absolute as the system reads it (a ".." after a linked folder goes up from where the
    // link leads): the program that takes the start may run in another folder.
    return QFileInfo(SystemPath::Resolved(path)).absoluteFilePath();
}

// Whether a file reference's text is a plain path relative to the working folder. The reader of
// references also takes a file URL, the stored form (XML, so it begins with "<") and the
// program's own relative data (read against the program's folder, wherever it was started):
// none of those depends on the folder of a start.
bool isPlainRelativePath(const QString& path)
{
    return !path.isEmpty() && !QDir::isAbsolutePath(path) && !path.startsWith(QLatin1Char('<'))
           && !QUrl(path, QUrl::TolerantMode).isLocalFile()
           && SmartFolderItemQOZ::FileForRelativeData(path.toUtf8()).isNull();
}

// A relative path in an opendatabasefrompath command means the folder of the start that was
// given it, also once a program running elsewhere obeys it: made absolute here, percent-encoded
// so that the URL reader reads it back whole. The rest of the URL, and a path of any other form,
// stays as it came.
QString urlWithAbsolutePath(const QString& url)
{
    QString commandText;
    QHash<QString, QString> arguments;
    if (!App::ParseLoadURL(url, commandText, arguments)
        || arguments.value(QStringLiteral("command")).toLower() != QLatin1String("opendatabasefrompath"))
        return url;
    const QString path = arguments.value(QStringLiteral("path"));
    if (!isPlainRelativePath(path))
        return url;
    // The pairs' span, found as the URL reader finds it.
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    qsizetype start = url.indexOf(QLatin1String("://")) + 3;
    qsizetype end = url.size();
    if (question >= 0) {
        start = question + 1;
        if (const qsizetype second = url.indexOf(QLatin1Char('?'), start); second >= 0)
            end = second;
    }
    // The last "path" pair is the one the reader keeps.
    qsizetype pairStart = -1;
    qsizetype pairEnd = -1;
    for (qsizetype at = start; at <= end;) {
        qsizetype next = url.indexOf(QLatin1Char('&'), at);
        if (next < 0 || next > end)
            next = end;
        const QString pair = url.mid(at, next - at);
        if (pair.contains(QLatin1Char('='))
            && QUrl::fromPercentEncoding(pair.section(QLatin1Char('='), 0, 0).toUtf8()).toLower() == QLatin1String("path")) {
            pairStart = at;
            pairEnd = next;
        }
        at = next + 1;
    }
    if (pairStart < 0)
        return url;
    const QString name = url.mid(pairStart, url.indexOf(QLatin1Char('='), pairStart) - pairStart);
    const QString value = QString::fromLatin1(
        QUrl::toPercentEncoding(QFileInfo(SystemPath::Resolved(path)).absoluteFilePath(), "/"));
    return url.left(pairStart) + name + QLatin1Char('=') + value + url.mid(pairEnd);
}

} // namespace

void App::HandleCommandLine(const QStringList& arguments)
{
    const QStringList requests = CommandLineRequests(arguments);
    for (const QString& request : requests) {
        if (isURLCommand(request)) {
            if (Startup::ApplicationStartupHandled())
                HandleLoadURL(request);
            else
                pendingURLs.append(request);
        } else {
            Event_OpenDocument(FolderItem(request));
        }
    }
    if (requests.isEmpty())
        Event_NewDocument();
}

QStringList App::CommandLineRequests(const QStringList& arguments)
{
    QStringList requests;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty())
            requests.append(isURLCommand(argument) ? urlWithAbsolutePath(argument) : documentPath(argument));
    }
    return requests;
}

bool App::AcceptHandedOverRequests(const QStringList& requests)
{
    if (quitting)
        return false;
    if (requests.isEmpty())
        handedRequests.append({QString(), true});
    for (qsizetype i = 0; i < requests.size(); ++i)
        handedRequests.append({requests.at(i), i == 0});
    // Not from inside the hand-over: a message these requests show must not keep the later start
    // waiting for its answer. Taken is taken: a quit that comes first carries them out.
    QPointer<App> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->runHandedOverRequests();
    });
    return true;
}

void App::runHandedOverRequests(bool waitForWindows)
{
    // A message shown by one request runs the event loop: the next ones wait for it, in order.
    if (runningHanded || (handedWaiter && waitForWindows))
        return;
    if (!waitForWindows && handedWaiter) {
        handedWaiter->deleteLater();
        handedWaiter = nullptr;
    }
    runningHanded = true;
    QPointer<App> self(this);
    while (self && !handedRequests.isEmpty()) {
        HandedRequest& next = handedRequests.first();
        if (next.firstOfStart) {
            next.firstOfStart = false;
            handedTarget = nullptr;
        }
        const QString request = next.request;
        if (!Startup::ApplicationStartupHandled()) {
            // Queued with the start's own until the start-up is done.
            handedRequests.removeFirst();
            if (request.isEmpty())
                HandleCommandLine({});
            else
                HandleCommandLine({request});
            continue;
        }
        if (request.isEmpty()) {
            handedRequests.removeFirst();
            Event_NewDocument();
            continue;
        }
        // A document, by its path or by a link that opens it, whose window asks whether to save
        // before it closes: only the answer tells whether the document stays open (it comes
        // forward) or must be opened again from its file.
        if (wndLibrary* window = LibraryWindowForFile(documentOfRequest(request));
            waitForWindows && window && window->CloseDecidingQOZ()) {
            resumeWhenSettled(window, handedWaiter, [](App& app) { app.runHandedOverRequests(); });
            break;
        }
        if (!isURLCommand(request)) {
            const FolderItem file(request);
            handedRequests.removeFirst();
            Event_OpenDocument(file);
            if (!self)
                return;
            if (wndLibrary* window = LibraryWindowForFile(file))
                handedTarget = window;
            continue;
        }
        wndLibrary* target = handedTarget && !handedTarget->ClosedForSureQOZ && handedTarget->isVisible()
                                 ? handedTarget.data()
                                 : URLTargetWindow();
        if (wndLibrary* window = windowToWaitFor(target)) {
            if (waitForWindows) {
                // A library being set up is the one the command acts on once it stands.
                if (window->IsOpeningQOZ())
                    handedTarget = window;
                resumeWhenSettled(window, handedWaiter, [](App& app) { app.runHandedOverRequests(); });
                break;
            }
            if (window == target)
                target = nullptr;
        }
        handedRequests.removeFirst();
        HandleLoadURL(request, target);
    }
    if (self)
        runningHanded = false;
}

FolderItem App::documentOfRequest(const QString& request)
{
    if (!isURLCommand(request))
        return FolderItem(request);
    QString commandText;
    QHash<QString, QString> arguments;
    if (!ParseLoadURL(request, commandText, arguments)
        || arguments.value(QStringLiteral("command")).toLower() != QLatin1String("opendatabasefrompath"))
        return {};
    // The file the command opens, found as it finds it.
    const std::shared_ptr<SmartFolderItemQOZ> reference = SmartFolderItemQOZ::Create(arguments.value(QStringLiteral("path")));
    return reference ? reference->GetFile() : FolderItem();
}

void App::installLastWindowQuit()
{
    // Closing the last window quits through the quit sequence (settings saved), from the end of
    // the start-up on: a message shown while starting is not the last window of a run.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        app->setQuitOnLastWindowClosed(false);
        QPointer<App> self(this);
        connect(app, &QGuiApplication::lastWindowClosed, this, [self] {
            if (!self || self->quitting)
                return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->isWindow() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
                    return;
            }
            // A library window still loading is hidden but open: it will show itself.
            for (QWidget* w : WindowListQOZ::Windows()) {
                auto* window = qobject_cast<wndLibrary*>(w);
                if (window && !window->ClosedForSureQOZ)
                    return;
            }
            self->RequestQuit();
        }, Qt::QueuedConnection);
    }
}

// ---------------------------------------------------------------------------------------------
// Documents

void App::startupRequestQueued(const FolderItem& file)
{
    Startup::HaltedDocuments().append(file);
}

wndLibrary* App::LibraryWindowForFile(const FolderItem& file) const
{
    if (file.isNull())
        return nullptr;
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (!window || window->ClosedForSureQOZ)
            continue;
        const FolderItem shown = window->GetWindowFileQOZ();
        // One document, however it is reached: a link and its target are one file; paths compare
        // as the platform compares them, so "a.tk3" and "A.tk3" are two files on Linux.
        if (!shown.isNull() && shown.exists() && shown.isSameDocument(file))
            return window;
    }
    return nullptr;
}

void App::Event_OpenDocument(const FolderItem& file)
{
    if (!Startup::ApplicationStartupHandled()) {
        startupRequestQueued(file);
        return;
    }
    if (file.isNull() || !file.exists()) {
        report(QStringLiteral("Could not find the specified database on the disk to open.\n\nThe database may have been "
                              "been moved, deleted, or renamed. If this was your primary database, please specify a new "
                              "one in the Preferences window."));
        return;
    }
    if (!file.isReadable()) {
        report(QStringLiteral("Stackhaven did not have permission to open the file \"") + file.displayName()
               + QStringLiteral(".\"\n\nPlease try opening this file again manually by choosing Open from the File menu. "
                                "If this fails, ensure the file permissions are set correctly.\n\n")
               + file.nativePath());
        return;
    }
    // A named pipe or a device is no document: refused before it enters the recent list, as a
    // missing file is, or one later click there would hang the program again.
    if (!file.isDirectory() && !OutsideFile::isReadableRegularFile(file)) {
        report(LibraryDocument::NotValidMessage(file));
        return;
    }
    if (wndLibrary* window = LibraryWindowForFile(file)) {
        if (window->isVisible())
            window->Show(QString(), false);
        return;
    }
    // Shown by another running program: a second working copy here would be written back over
    // the other's. Nothing is read, and the document does not enter the recent list.
    DocumentLock lock = DocumentLock::Take(file);
    if (lock.IsRefused()) {
        report(DocumentLock::RefusalMessage(file));
        return;
    }
    openDocumentNow(file, std::move(lock));
}

void App::openDocumentNow(const FolderItem& file, DocumentLock lock)
{
    // The file enters the recent list before the window exists, so it is listed even when it
    // then fails to load.
    AddFileToRecent(SmartFolderItemQOZ::Create(file));
    wndLibrary* window = newLibraryWindow();
    window->ThisDocumentCreationCountNumber = Engine::GenerateNewUniqueWindowID();
    window->HoldDocumentLock(std::move(lock));
    window->LoadFile(file, false);
}

void App::Event_NewDocument()
{
    if (!Startup::ApplicationStartupHandled()) {
        startupRequestQueued(FolderItem());
        return;
    }
    for (QWidget* w : WindowListQOZ::Windows()) {
        if (auto* window = qobject_cast<wndLibrary*>(w); window && !window->ClosedForSureQOZ) {
            if (window->isVisible())
                window->Show(QString(), false);
            return;
        }
    }
    CreateDocument();
}

void App::CreateDocument()
{
    wndLibrary* window = newLibraryWindow();
    window->ThisDocumentCreationCountNumber = Engine::GenerateNewUniqueWindowID();
    window->LoadFile(FolderItem(), false);
}

void App::OpenHomeDatabase()
{
    Event_OpenDocument(CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")));
}

bool App::_FileOpen_Action()
{
    QList<FileType> types;
    if (const FileType* current = CoreFileTypes::Stackhaven3Database())
        types.append(*current);
    if (const FileType* older = CoreFileTypes::TKDatabase())
        types.append(*older);
    const FolderItem chosen = FolderItemExtension::GetOpenFileQOZ(QStringLiteral("Open Database"), QString(), FolderItem(), types);
    if (!chosen.isNull())
        Event_OpenDocument(chosen);
    return true;
}

bool App::_FileNewDatabase_Action()
{
    CreateDocument();
    return true;
}

bool App::_FileOpenHomeDatabase_Action()
{
    OpenHomeDatabase();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recent documents

void App::AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& reference)
{
    recent.AddFileToRecent(reference);
}

void App::RebuildRecentMenu()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    QMenu* menu = bar ? bar->Menu(QStringLiteral("FileOpenRecent")) : nullptr;
    if (!menu)
        return;
    const QList<QAction*> children = menu->actions();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        if (auto* entry = qobject_cast<MenuItem_Recent*>(children.at(i))) {
            menu->removeAction(entry);
            entry->deleteLater();
        }
    }
    const QList<std::shared_ptr<SmartFolderItemQOZ>>& list = recent.RecentFiles;
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        auto* entry = new MenuItem_Recent(menu);
        entry->setText(MenuBarMain::CaptionFromName(list.at(i) ? list.at(i)->GetFileDisplayName() : QStringLiteral("unknown")));
        entry->SetFileReference(list.at(i));
        entry->setEnabled(true);
        menu->addAction(entry);
    }
    if (!list.isEmpty()) {
        auto* separator = new MenuItem_Recent(menu);
        separator->setSeparator(true);
        separator->setEnabled(false);
        menu->addAction(separator);
    }
    auto* clear = new MenuItem_Recent(menu);
    clear->setText(MenuItem_Recent::kClearMenuCaption);
    clear->SetClearEntry(list.size() - 1);
    clear->setEnabled(list.size() - 1 != -1);
    menu->addAction(clear);
}

// ---------------------------------------------------------------------------------------------
// Menu commands and enabling

void App::Event_EnableMenuItems()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    auto enable = [bar](const char* name, bool on) {
        if (QAction* item = bar->Item(QString::fromLatin1(name)))
            item->setEnabled(on);
    };
    enable("ItemWebFinder", true);
    enable("FileNewDatabase", true);
    enable("FileOpen", true);
    enable("FileOpenHomeDatabase", !CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")).isNull());
    enable("FilePageSetup", true);
    CoreBasicUI::WindowMenuEnable();
    CoreWhiteLabel::EnableMenus_AppHelp();
}

bool App::_HelpCheckforUpdates_Action()
{
    CoreBasicUI::ShowCheckForUpdates(QString(), false);
    return true;
}

bool App::_HelpAbout_Action()
{
    CoreWhiteLabel::ShowAboutWindow();
    return true;
}

QUrl App::ManualURL()
{
    return QUrl(QStringLiteral("https://") + CoreWhiteLabel::WebServerHost() + QStringLiteral("/products/stackhaven/manual.php"));
}

bool App::_HelpHelp_Action()
{
    URLOpenerQOZ::OpenURLQOZ(ManualURL());
    return true;
}

bool App::_EditPreferences_Action()
{
    CoreWhiteLabel::ShowPreferencesWindow();
    return true;
}

bool App::_WindowBringAlltoFront_Action()
{
    CoreBasicUI::ActivateApplication();
    return true;
}

bool App::_HelpReportaBug_Action()
{
    BugReporter::ShowInteractiveBugReporter();
    return true;
}

bool App::_HelpReleaseNotes_Action()
{
    CoreWhiteLabel::ShowReleaseNotes();
    return true;
}

bool App::_FilePageSetup_Action()
{
    PageSetupQOZ::RunPageSetup(nullptr);
    return true;
}

bool App::_ItemWebFinder_Action()
{
    if (Hooks().searchForNewWebItem)
        Hooks().searchForNewWebItem(QString(), QString());
    return true;
}

bool App::_FileQuit_Action()
{
    RequestQuit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quitting

bool App::Event_CancelClose()
{
    CorePreferences::Save();
    return false;
}

bool App::RequestQuit()
{
    if (quitting)
        return false;
    if (Event_CancelClose())
        return false;
    if (!PerformAlmostQuit())
        return false;
    QCoreApplication::quit();
    return true;
}

bool App::InstallerReady(const FolderItem& installer)
{
    if (!RequestQuit())
        return false;
    QDesktopServices::openUrl(installer.url());
    return true;
}

bool App::PerformAlmostQuit()
{
    // A tool window whose run is going refuses the quit before any window is asked to close, so
    // that every window, question and document stands as it was; its run goes on to its end.
    const QList<QWidget*> standing = WindowListQOZ::Windows();
    for (qsizetype i = standing.size() - 1; i >= 0; --i) {
        QWidget* w = standing.at(i);
        const auto* window = qobject_cast<WindowQOZ*>(w);
        if (w && !(window && window->ClosedForSureQOZ) && ToolbarPagesWindowQOZ::KeptOpenByItsRun(w))
            return false;
    }
    quitting = true;
    // What later starts were told is taken is carried out before any window closes: their
    // documents are open and their items added when the windows are asked to close.
    runHandedOverRequests(false);
    WindowQOZ::SetApplicationQuittingQOZ(true);
    bool refused = false;
    // Back to front; closing one window may close others (a library closes its editors), so the
    // list is held as guarded pointers and gone windows are passed over.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : WindowListQOZ::Windows())
        windows.append(w);
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        QWidget* w = windows.at(i).data();
        if (!w)
            continue;
        if (auto* window = qobject_cast<WindowQOZ*>(w)) {
            if (window->ClosedForSureQOZ)
                continue;
            QPointer<WindowQOZ> guard(window);
            window->close();
            // A refused close (a cancelled save question, a failed save) keeps the window and its
            // document, and the quit stops here.
            if (guard && !guard->ClosedForSureQOZ) {
                refused = true;
                break;
            }
        } else if (w->isVisible()) {
            w->close();
        }
    }
    WindowQOZ::SetApplicationQuittingQOZ(false);
    quitting = false;
    if (refused)
        return false;
    if (!QuitWithoutSaving)
        CorePreferences::Save();
    return true;
}

bool App::HasUnsavedChanges() const
{
    for (QWidget* w : WindowListQOZ::Windows()) {
        const auto* window = qobject_cast<WindowQOZ*>(w);
        if (window && window->ClosedForSureQOZ)
            continue;
        if (w->isWindowModified())
            return true;
    }
    return false;
}

int App::TerminatedExitCode(int signalNumber)
{
    return 128 + signalNumber;
}

void App::Event_TerminationRequested(int signalNumber)
{
    // The forced end leaves the documents unwritten (a save question would wait for nobody), but
    // keeps the settings of the run as every quit does: what the open preferences window's close
    // would store, and the place of each library window as its close would record it (in the
    // settings alone: its list's layout is the document's). No window is closed.
    const auto endNow = [signalNumber] {
        if (wndPreferences* preferences = wndPreferences::OpenWindow())
            preferences->StoreWhatItsCloseStores();
        for (QWidget* w : WindowListQOZ::Windows()) {
            auto* library = qobject_cast<wndLibrary*>(w);
            if (library && !library->ClosedForSureQOZ)
                library->WindowPrefsUpdate();
        }
        CorePreferences::Save();
        forceExit(TerminatedExitCode(signalNumber));
    };
    if (HasUnsavedChanges()) {
        endNow();
        return;
    }
    // A close may still find unsaved work that its own first steps stored (a library window keeps
    // the list's column widths and sort in its collection as it closes). Its question would wait
    // for nobody: it refuses instead, and the run ends at once as with unsaved changes.
    WindowQOZ::SetUnattendedQuitQOZ(true);
    const bool quit = RequestQuit();
    WindowQOZ::SetUnattendedQuitQOZ(false);
    if (!quit)
        endNow();
}

namespace {

// The signal handler may only write to a pipe; the event loop reads it.
int terminationPipe[2] = {-1, -1};

// The signals that ask the program to end as a quit does: the system's end (logout, shutdown),
// the terminal's hang-up and Ctrl+C. SIGQUIT keeps its own meaning (an end at once, with a core
// dump).
constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onTerminationSignal(int signalNumber)
{
    const int saved = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void App::InstallTerminationHandler()
{
    if (terminationPipe[0] >= 0)
        return;
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        terminationPipe[0] = terminationPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        // The first signal read is the one the run ends by; any after it (a hang-up from the
        // terminal and again from its shell) asks for the same end, and must not start a second
        // one in the middle of the first's quit.
        static bool ending = false;
        char bytes[16];
        int first = 0;
        for (ssize_t got; (got = ::read(terminationPipe[0], bytes, sizeof(bytes))) > 0;) {
            if (first == 0)
                first = static_cast<unsigned char>(bytes[0]);
        }
        if (first != 0 && !ending) {
            ending = true;
            Event_TerminationRequested(first);
        }
    });
    for (const int signalNumber : kTerminationSignals) {
        // A signal ignored when the program started stays ignored: nohup ignores the hang-up so
        // that the program outlives its terminal, and a shell may start a background job with
        // Ctrl+C ignored.
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        action.sa_flags = SA_RESTART;
        // A second Ctrl+C while the first is handled (a user who presses it twice, a main thread
        // busy in a long import) ends the process at once, by the default action. A hang-up may
        // come twice (from the terminal and from its shell): the second must not cut the save
        // short, nor must a second SIGTERM.
        if (signalNumber == SIGINT)
            action.sa_flags |= SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Auto-save and loan calendars

void App::AdjustAutoSave()
{
    if (!autoSave)
        return;
    autoSave->Configure(CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoSaveEnabled")),
                        CorePreferences::GetPrefsNumberValue(QStringLiteral("AutoSaveMinInterval")));
}

void App::FreshenOpenCalendars()
{
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (window && window->isVisible())
            window->FreshenCalendar(false);
    }
}

void App::DeleteAllCalendars()
{
    // No system calendar store on this platform: the program makes no calendars to remove.
}

// ---------------------------------------------------------------------------------------------
// URL commands

bool App::ParseLoadURL(const QString& url, QString& commandText, QHash<QString, QString>& arguments)
{
    arguments.clear();
    commandText.clear();
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd < 0)
        return false;
    const qsizetype question = url.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        const qsizetype second = url.indexOf(QLatin1Char('?'), question + 1);
        commandText = second >= 0 ? url.mid(question + 1, second - question - 1) : url.mid(question + 1);
    } else {
        commandText = url.mid(schemeEnd + 3);
    }
    const QStringList pairs = commandText.split(QLatin1Char('&'));
    for (const QString& pair : pairs) {
        if (!pair.contains(QLatin1Char('=')))
            continue;
        const QStringList parts = pair.split(QLatin1Char('='));
        const QString name = QUrl::fromPercentEncoding(parts.at(0).toUtf8()).toLower();
        const QString value = QUrl::fromPercentEncoding(parts.at(1).toUtf8());
        arguments.insert(name, value);
    }
    return true;
}

wndLibrary* App::URLTargetWindow()
{
    wndLibrary* target = nullptr;
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<wndLibrary*>(w);
        if (window && window->isVisible())
            target = window; // the last visible one in the list: the rearmost
    }
    return target;
}

void App::HandleLoadURL(const QString& url)
{
    HandleLoadURL(url, URLTargetWindow());
}

void App::HandleLoadURL(const QString& url, wndLibrary* target)
{
    QString commandText;
    QHash<QString, QString> arguments;
    if (!ParseLoadURL(url, commandText, arguments))
        return;
    if (!arguments.contains(QStringLiteral("command"))) {
        report(QStringLiteral("Failed to handle the URL below as the \"command\" value was not specified.\n\n") + commandText);
        return;
    }
    const QString command = arguments.value(QStringLiteral("command")).toLower();
    if (command == QLatin1String("newlibrary"))
        Event_NewDocument();
    else if (command == QLatin1String("openhomedatabase"))
        OpenHomeDatabase();
    else if (command == QLatin1String("opendatabasefrompath"))
        HandleLoadURL_OpenDatabaseFromPath(commandText, target, arguments);
    else if (command == QLatin1String("additem"))
        HandleLoadURL_Add(commandText, target, arguments);
    else if (command == QLatin1String("finditem"))
        HandleLoadURL_Find(commandText, target, arguments);
    else if (command == QLatin1String("showitem"))
        HandleLoadURL_Open(commandText, target, arguments);
    else if (command == QLatin1String("returnitem"))
        HandleLoadURL_Return(commandText, target, arguments);
}

void App::HandleLoadURL_OpenDatabaseFromPath(const QString& commandText, wndLibrary* target,
                                             const QHash<QString, QString>& arguments)
{
    Q_UNUSED(target)
    if (!arguments.contains(QStringLiteral("path"))) {
        argumentReport(QStringLiteral("Failed to handle the URL below as the \"path\" value was not specified."),
                       QStringLiteral("Must be a file system path."), commandText);
        return;
    }
    const QString path = arguments.value(QStringLiteral("path"));
    const std::shared_ptr<SmartFolderItemQOZ> reference = SmartFolderItemQOZ::Create(path);
    if (!reference) {
        report(QStringLiteral("Failed to find the database at the path specified:\n\n") + path);
        return;
    }
    Event_OpenDocument(reference->GetFile());
}

void App::HandleLoadURL_Find(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments)
{
    if (!target) {
        report(kNoLibraryReport);
        return;
    }
    target->Show(QString(), false);
    if (!arguments.contains(QStringLiteral("query"))) {
        argumentReport(kQueryHeadline, kQueryDetail, commandText);
        return;
    }
    // As typed into the search field, over every field, within the collection the window shows:
    // the field shows what the list is filtered by.
    if (ViewLibrary* view = target->wLibrary)
        view->TypeSearchText(arguments.value(QStringLiteral("query")));
}

QList<std::shared_ptr<TK3Record>> App::MatchingItems(wndLibrary* window, const QString& dataProvider, const QString& query)
{
    QList<std::shared_ptr<TK3Record>> found;
    // An empty text is "contained" in every text: it would pick every item of the library.
    if (!window || query.isEmpty())
        return found;
    TK3Collection test(QStringLiteral("MASTERLIBRARY"));
    test.SmartCollection = true;
    test.SmartMatchAllConditions = true;
    test.Conditions.clear();
    test.Conditions.append(TK3CollectionCondition(dataProvider, 0, query));
    const LibraryDocument& document = window->Document();
    for (const std::shared_ptr<TK3Record>& item : document.xInventoryItems()) {
        if (item && item->ItemMatchesCriteria(&document, test))
            found.append(item);
    }
    return found;
}

void App::HandleLoadURL_Open(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments)
{
    if (!target) {
        report(kNoLibraryReport);
        return;
    }
    target->Show(QString(), false);
    if (!arguments.contains(QStringLiteral("dataprovider"))) {
        argumentReport(kMatchHeadline, kMatchDetail, commandText);
        return;
    }
    if (!arguments.contains(QStringLiteral("query"))) {
        argumentReport(kQueryHeadline, kQueryDetail, commandText);
        return;
    }
    const QList<std::shared_ptr<TK3Record>> items =
        MatchingItems(target, arguments.value(QStringLiteral("dataprovider")), arguments.value(QStringLiteral("query")));
    if (items.isEmpty()) {
        report(QStringLiteral("No items matching the specified criteria were found!\n\nPlease try another query."));
        return;
    }
    if (items.size() > kShowItemEditorsWithoutAsking
        && !confirm(QStringLiteral("Open %1 item editors?\n\n%1 items match the specified criteria. Each opens in a "
                                   "window of its own.")
                        .arg(items.size())))
        return;
    QPointer<wndLibrary> guard(target);
    for (const std::shared_ptr<TK3Record>& item : items) {
        if (!guard)
            break;
        guard->ItemEdit(item, false);
    }
}

void App::HandleLoadURL_Add(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments)
{
    if (!target) {
        report(kNoLibraryReport);
        return;
    }
    target->Show(QString(), false);
    const QString detail =
        QStringLiteral("Must be one of: book, movie, music, electronics, software, videogame, miscellaneous");
    if (!arguments.contains(QStringLiteral("itemtype"))) {
        argumentReport(QStringLiteral("Failed to handle the URL below as the \"itemtype\" value was not specified."), detail,
                       commandText);
        return;
    }
    static const QHash<QString, qint64> kinds = {
        {QStringLiteral("book"), 1},        {QStringLiteral("movie"), 0},    {QStringLiteral("music"), 3},
        {QStringLiteral("electronics"), 4}, {QStringLiteral("software"), 5}, {QStringLiteral("videogame"), 6},
        {QStringLiteral("miscellaneous"), 7},
    };
    const QString kindName = arguments.value(QStringLiteral("itemtype")).toLower();
    if (!kinds.contains(kindName)) {
        argumentReport(QStringLiteral("Failed to handle the URL below as the \"itemtype\" value invalid."), detail,
                       commandText);
        return;
    }
    auto item = std::make_shared<TK3Record>(kinds.value(kindName));
    Dictionary fields;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        // The identity of the new item is never taken from the URL.
        if (it.key() == QLatin1String("command") || it.key() == QLatin1String("itemtype")
            || it.key() == QLatin1String("uniqueid") || it.key() == QLatin1String("recordtype"))
            continue;
        // A link comes from outside: its amounts are read as an import reads amount cells, so
        // that "nan", "inf" or "1e3" never become special values and "$-4.00", "(4.00)" and
        // "€ 1.299,00-" keep their sign.
        // Its dates likewise: "purchaseddate=2021" is that year, never a moment of 1970.
        const TK3Record::Property* property = TK3Record::StoredPropertyNamed(it.key());
        if (property && property->kind == TK3Record::PropertyKind::Number)
            fields.insert(it.key(), Engine::ReadLocaleNumberQOZ(it.value(), QLocale(), nullptr, {.amount = true}));
        else if (property && property->kind == TK3Record::PropertyKind::Date)
            fields.insert(it.key(), ExtensionDate::ParseOutsideDateQOZ(it.value()));
        else
            fields.insert(it.key(), it.value());
    }
    item->LoadFromDBRecord_SetupFinalDict(fields, false);
    item->UniqueID = target->Document().GenerateNewUIDItem();
    target->Document().AddItem(item);
    target->SetContentsChanged(true);
    target->MassiveUpdate(false, true, false);
    target->ItemEdit(item, false);
}

void App::HandleLoadURL_Return(const QString& commandText, wndLibrary* target, const QHash<QString, QString>& arguments)
{
    if (!target) {
        report(kNoLibraryReport);
        return;
    }
    target->Show(QString(), false);
    if (!arguments.contains(QStringLiteral("dataprovider"))) {
        argumentReport(kMatchHeadline, kMatchDetail, commandText);
        return;
    }
    if (!arguments.contains(QStringLiteral("query"))) {
        argumentReport(kQueryHeadline, kQueryDetail, commandText);
        return;
    }
    QStringList ids;
    for (const std::shared_ptr<TK3Record>& item :
         MatchingItems(target, arguments.value(QStringLiteral("dataprovider")), arguments.value(QStringLiteral("query"))))
        ids.append(item->UniqueID);
    if (ids.isEmpty()) {
        report(QStringLiteral("Failed to mark the specified items as returned as they were not found in the library.\n\n"
                              "Please try another query."));
        return;
    }
    target->BorrowRecord_Return(ids, QString());
}

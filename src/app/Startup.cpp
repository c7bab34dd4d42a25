#include "Startup.h"

#include "AppMenuBarQOZ.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CoreBasicUIWindow.h"
#include "CorePreferences.h"
#include "ProxySettings.h"
#include "CoreWhiteLabel.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "TimerCheckWebGlobal.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QStorageInfo>

#include <memory>
#include <optional>

namespace Startup {

namespace {

struct State
{
    bool startupHandled = false;
    bool cachedDebugMode = false;
    QList<FolderItem> halted;
    std::optional<StartupOptionsQOZ> options;
    std::unique_ptr<TimerCheckWebGlobal> timer;
    Hooks hooks;
    FreeSpaceProvider freeSpace;
    std::optional<QString> buildDate;
};

State& state()
{
    static State s;
    return s;
}

const StartupOptionsQOZ& defaultOptions()
{
    static const StartupOptionsQOZ options;
    return options;
}

QString lineEnd()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString damagedAdvice()
{
    return QStringLiteral("This copy of ") + GlobalMethods::GetBundleName()
           + QStringLiteral(" is likely damaged. Please download and install a fresh copy from the ")
           + CoreWhiteLabel::kMakerName + QStringLiteral(" web site.");
}

void fail(const QString& headline, const QString& advice)
{
    CoreBasicUI::MsgBoxQOZ(headline + lineEnd() + lineEnd() + advice, false, true, false, nullptr);
}

QString buildDate()
{
    if (state().buildDate)
        return *state().buildDate;
    return QStringLiteral(__DATE__);
}

qint64 bootVolumeFreeSpace(QString& name)
{
    if (state().freeSpace)
        return state().freeSpace(name);
    const QStorageInfo root = QStorageInfo::root();
    name = root.displayName();
    return root.bytesAvailable();
}

void loadColors()
{
    // The selection colours of the styled lists come from the system palette, once per run.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QPalette palette = QGuiApplication::palette();
    CoreBasicUI::InactiveHighlightColor = palette.color(QPalette::Disabled, QPalette::WindowText);
    CoreBasicUI::DarkHighlightColor = palette.color(QPalette::Active, QPalette::Highlight);
}

void adjustHelpMenu()
{
    const QString bundle = GlobalMethods::GetBundleName();
    for (const char* name : {"HelpAbout", "HelpHelp"}) {
        if (QAction* item = AppMenuBarQOZ::FindMenuItem(QString::fromLatin1(name)))
            item->setText(item->text().replace(QStringLiteral("^0"), bundle));
    }
    auto removeItem = [](const QString& name) {
        QAction* item = AppMenuBarQOZ::FindMenuItem(name);
        if (!item)
            return;
        const auto widgets = item->associatedObjects();
        for (QObject* owner : widgets) {
            if (auto* menu = qobject_cast<QWidget*>(owner))
                menu->removeAction(item);
        }
        item->setVisible(false);
    };
    if (QAction* help = AppMenuBarQOZ::FindMenuItem(QStringLiteral("HelpHelp"))) {
        if (Options().HasOnlineHelp)
            help->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
        else
            removeItem(QStringLiteral("HelpHelp"));
    }
    removeItem(QStringLiteral("HelpDividerSection4"));
}

} // namespace

void SetHooks(const Hooks& hooks)
{
    state().hooks = hooks;
}

bool CheckResourceInventory()
{
    const FolderItem inventory = FolderItemExtension::GetLocalSupportFileQOZ(false, {QStringLiteral("ResourceInventory.txt")});
    QString text;
    if (inventory.isNull() || !inventory.exists()
        || !FolderItemExtension::ReadContentsSmartQOZ(inventory, text, QByteArray(), false, true, true)) {
        fail(GlobalMethods::GetBundleName()
                 + QStringLiteral(" could not be launched as the internal resource inventory file could not be found or read."),
             damagedAdvice());
        return false;
    }
    const FolderItem supportFolder = FolderItemExtension::GetLocalSupportFileQOZ(false, {});
    const QStringList lines = text.split(lineEnd());
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        const FolderItem item = supportFolder.isNull() ? FolderItem() : supportFolder.child(line);
        if (item.isNull() || !item.exists() || !item.isReadable()) {
            fail(GlobalMethods::GetBundleName() + QStringLiteral(" could not be launched as the internal resource \"") + line
                     + QStringLiteral("\" was missing or could not be read."),
                 damagedAdvice());
            return false;
        }
        QCoreApplication::processEvents();
    }
    return true;
}

bool LoadEssentials(const StartupOptionsQOZ& options)
{
    state().options = options;
    loadColors();
    // The program's one random generator is Qt's global, securely seeded one: nothing to create.
    if (state().hooks.crashHandlingInitialize)
        state().hooks.crashHandlingInitialize();
    if (options.CheckInventory && !CheckResourceInventory())
        return false;
    state().cachedDebugMode = CorePreferences::GetPrefsBoolValue(QStringLiteral("ShowDebugMenu"), QString(), true);
    GlobalMethods::SetDebuggingEnabledQOZ(state().cachedDebugMode);
    return true;
}

bool StandardInitialize()
{
    CorePreferences::Load();
    ProxySettings::Apply();
    if (GlobalMethods::DebuggingEnabledQOZ())
        qCDebug(lcStackhaven).noquote() << QStringLiteral("Debugging Enabled: ") + GlobalMethods::GetBundleName();

    // Runs that ended abnormally left their working copies behind; a live run's folder is kept.
    const int stale = FolderItem::removeStaleTemporaryFolders();
    if (stale > 0)
        qCInfo(lcStackhaven).noquote() << QStringLiteral("Removed %1 temporary folder(s) left by earlier runs.").arg(stale);

    QString volumeName;
    if (bootVolumeFreeSpace(volumeName) < kMinimumFreeBytes) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to launch: Insufficient boot volume free disk space!");
        fail(QStringLiteral("A minium of 100 MB of free hard drive space is required on the startup disk \"") + volumeName
                 + QStringLiteral("\" to use ") + GlobalMethods::GetBundleName() + QStringLiteral("."),
             QStringLiteral("Please free up disk space and try again."));
        return false;
    }

    RecordFirstLaunch();
    CoreWhiteLabel::CreateWebNoticeChecker();
    CoreWhiteLabel::InstallWindows();
    adjustHelpMenu();

    const FolderItem executable = FolderItem::executableFile();
    if (executable.isNull() || !executable.exists()) {
        const QString text = QStringLiteral("This application was unable to find the executable file from where it was launched.");
        qCWarning(lcStackhaven).noquote() << text;
        fail(text, QStringLiteral("Please report this error to ") + CoreWhiteLabel::kMakerName
                       + QStringLiteral(" along with details about the installation of this application."));
        return false;
    }
    if (buildDate().isEmpty()) {
        const QString text = QStringLiteral("Unable to determine build date for this application.");
        qCWarning(lcStackhaven).noquote() << text;
        fail(text, QStringLiteral("Please redownload this program."));
        return false;
    }
    if (GlobalMethods::UserHomeActualQOZ().isNull()) {
        fail(GlobalMethods::GetBundleName() + QStringLiteral("  could not launch as the user home folder could not be found."),
             QStringLiteral("Please report this error immediately."));
        return false;
    }
    StandardInitialize_ConfigureSU();
    if (state().hooks.crashLogCheck)
        state().hooks.crashLogCheck();
    CoreWhiteLabel::StartupExtras();
    return true;
}

void StandardInitialize_ConfigureSU()
{
    if (!Options().UpdateCheckingAllowed) {
        if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("HelpCheckforUpdates"))) {
            for (QObject* owner : item->associatedObjects())
                if (auto* menu = qobject_cast<QWidget*>(owner))
                    menu->removeAction(item);
            item->setVisible(false);
        }
        CoreWhiteLabel::InstallUpdateHooks(false);
        return;
    }
    CoreWhiteLabel::InstallUpdateHooks(true);
}

void RunWebChecks(bool fromTimer)
{
    const bool updates = CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup"))
                         && (fromTimer || Options().UpdateCheckingAllowed);
    if (updates)
        CoreBasicUI::ShowCheckForUpdates(QString(), true);
    if (fromTimer && !CorePreferences::GetPrefsBoolValue(QStringLiteral("WebNoticesCheckDisabled")))
        CoreWhiteLabel::CheckForWebNotices();
}

void Finalize()
{
    State& s = state();
    s.timer = std::make_unique<TimerCheckWebGlobal>();
    RunWebChecks(false);
    if (Options().AllowAskToRate)
        CoreBasicUI::AskToRate();
    if (Options().WebNoticeCheckingAllowed && !CorePreferences::GetPrefsBoolValue(QStringLiteral("WebNoticesCheckDisabled"))) {
        CoreWhiteLabel::CheckForWebNotices();
        s.timer->setSingleShot(false);
        s.timer->start(TimerCheckWebGlobal::kPeriodMs);
    }
    s.startupHandled = true;
    if (s.hooks.loadedPrefs)
        s.hooks.loadedPrefs();
}

QDateTime FirstLaunch()
{
    return CorePreferences::GetPrefsDateValue(QStringLiteral("FirstLaunchDate"), QDateTime(), QString());
}

void RecordFirstLaunch()
{
    if (!FirstLaunch().isValid())
        CorePreferences::SetPrefsValue(QStringLiteral("FirstLaunchDate"), QDateTime::currentDateTime());
}

bool ApplicationStartupHandled()
{
    return state().startupHandled;
}

QList<FolderItem>& HaltedDocuments()
{
    return state().halted;
}

bool CachedDebugMode()
{
    return state().cachedDebugMode;
}

const StartupOptionsQOZ& Options()
{
    return state().options ? *state().options : defaultOptions();
}

TimerCheckWebGlobal* WebChecksTimer()
{
    return state().timer.get();
}

void SetFreeSpaceProviderForTesting(FreeSpaceProvider provider)
{
    state().freeSpace = std::move(provider);
}

void SetBuildDateForTesting(const QString& date)
{
    state().buildDate = date;
}

void ResetForTesting()
{
    State& s = state();
    s.startupHandled = false;
    s.cachedDebugMode = false;
    s.halted.clear();
    s.options.reset();
    s.timer.reset();
    s.freeSpace = nullptr;
    s.buildDate.reset();
}

} // namespace Startup

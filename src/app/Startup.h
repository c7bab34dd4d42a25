#pragma once

#include "FolderItem.h"
#include "StartupOptionsQOZ.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TimerCheckWebGlobal;

// The program's start-up in three phases, run once each by the application object in this order,
// each only when the one before returned true; a phase that returns false has shown its message and
// the program ends. The module also keeps the little state that outlives the start-up.
namespace Startup {

// What the start-up needs of the parts built above it or beside it; each may be empty.
struct Hooks
{
    std::function<void()> crashHandlingInitialize; // crash handling in place
    std::function<void()> crashLogCheck;           // crash logs of earlier runs
    std::function<void()> loadedPrefs;             // opens the home document and queued documents
    std::function<void()> onOpenRecentMenu;        // unused here; the shell rebuilds the menu itself
};
void SetHooks(const Hooks& hooks);

// Phase 1: colours, crash handling, the support-file inventory, the debug flag.
bool LoadEssentials(const StartupOptionsQOZ& options);
// Phase 2: settings, stale temporary folders, free space, Help menu, executable, build date, home
// folder, update engine, crash logs, the product's hook.
bool StandardInitialize();
// Phase 3: web checks and their timer, rating prompt, start-up finished.
void Finalize();

// The resource inventory check alone (part of phase 1 when the options ask for it).
bool CheckResourceInventory();
// The update engine set-up (part of phase 2).
void StandardInitialize_ConfigureSU();
// The quiet update check (when "CheckUpdatesAtStartup" is on) and, unless "WebNoticesCheckDisabled"
// is on, the announcement check. fromTimer: the 12-hour tick, which ignores the start-up options.
void RunWebChecks(bool fromTimer);

// The date and time of the program's first start on this account ("FirstLaunchDate", written once
// by the standard initialisation); invalid when none is recorded.
QDateTime FirstLaunch();
void RecordFirstLaunch();

bool ApplicationStartupHandled();
// Documents asked for before the start-up finished (an empty item stands for a new document).
QList<FolderItem>& HaltedDocuments();
bool CachedDebugMode();
const StartupOptionsQOZ& Options();
TimerCheckWebGlobal* WebChecksTimer();

// The free bytes of the boot volume and its display name; tests put a fixed answer in place.
using FreeSpaceProvider = std::function<qint64(QString& volumeName)>;
void SetFreeSpaceProviderForTesting(FreeSpaceProvider provider);
// The program's build date; tests may make it empty.
void SetBuildDateForTesting(const QString& date);
// Forgets the run's state (tests only).
void ResetForTesting();

inline constexpr qint64 kMinimumFreeBytes = 100000000;

} // namespace Startup

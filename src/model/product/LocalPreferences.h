#pragma once

#include "WindowPrefsMain.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class SmartFolderItemQOZ;

// The product's own settings: the defaults of every product setting, and three records kept in the
// settings store beside the plain settings: the recent documents ("NSRecentDocumentsQOZ"), the
// saved state of each document's main window ("WindowMainData") and the user's auto-complete lists
// ("AutoCompleteValues", with the flag "AutoCompleteInstalledDefaultsOnce"). Main thread only.
namespace LocalPreferences {

// Registers the default of every product setting. Runs inside CorePreferences::Load.
void SetupLocalDefaults();
// Reads the three records. Runs once, at the end of CorePreferences::Load. Needs
// CoreAutoComplete::SetupDefaults to have run.
void LoadLocalPreferences();
// Writes the three records: this run's changes since the last save (or the load) onto what the
// store holds then, in one change of the store, so that what another running copy of the program
// stored meanwhile stays; a record nobody else changed is written whole. The lists in memory stay
// as they are. Runs inside CorePreferences::Save.
void SaveLocalPreferences();
// Gives the settings store the three routines above; the start-up calls it before
// CorePreferences::Load.
void InstallPreferencesHooks();

// The loan defaults the check-out window starts from, as the settings hold them. A settings file
// edited by hand or written by another version may hold what the preferences never write: a late
// fee ("GlobalLateFee") that is not a finite number counts as absent (no fee); a due-date offset
// in days ("GlobalDueDate") that is not a finite number, or whose whole days put a due date
// counted from today outside the years 1 to 9999, counts as absent (its registered default). An
// unusable value is logged with the name of its setting.
double GlobalLateFee();
double GlobalDueDateDays();

// The saved window state of every document ever open, in stored order; entries are never removed.
extern QList<WindowPrefsMain> winMainPrefs;
// The index of the first entry whose FilePath equals path as the platform compares file names
// (with letter case on Linux, without on Windows), or -1.
qint64 GetMainWinPrefsArrayPosFromPath(const QString& path);

// What the application offers of its recent-document list (File > Open Recent): the list, oldest
// first, and the one way of adding to it. Until the application installs them, the recent list is
// neither read nor written.
struct RecentFilesHooks
{
    std::function<QList<std::shared_ptr<SmartFolderItemQOZ>>()> RecentFiles;
    std::function<void(const std::shared_ptr<SmartFolderItemQOZ>&)> AddFileToRecent;
};
void SetRecentFilesHooks(const RecentFilesHooks& hooks);
// Adds a document to the recent list through the installed hook; nothing while none is installed.
void AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& ref);

} // namespace LocalPreferences

#pragma once

#include <QList>

#include <memory>

class SmartFolderItemQOZ;

// What the preferences window needs of the application: the auto-save timer, the recent documents,
// the loan calendars and the open library windows. The application implements it and hands it to wndPreferences when it
// opens the window.
class PreferencesHost
{
public:
    virtual ~PreferencesHost() = default;
    // Stops the auto-save timer and starts it again from the current settings.
    virtual void AdjustAutoSave() = 0;
    // The recent-document list, oldest first.
    virtual QList<std::shared_ptr<SmartFolderItemQOZ>> RecentFiles() const = 0;
    // Every open library window rebuilds its loan calendar from the current settings.
    virtual void FreshenOpenCalendars() = 0;
    // Every open library window shows, sorts and gathers its items anew after a change of the
    // setting that writes person names last name first.
    virtual void PersonNameSettingChanged() = 0;
    // Removes the calendars the program made.
    virtual void DeleteAllCalendars() = 0;
};

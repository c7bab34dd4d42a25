#pragma once

#include <QList>

#include <memory>

class SmartFolderItemQOZ;

// What the preferences window needs of the application: the auto-save timer, the recent documents
// and the loan calendars. The application implements it and hands it to wndPreferences when it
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
    // Removes the calendars the program made.
    virtual void DeleteAllCalendars() = 0;
};

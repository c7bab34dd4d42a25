#pragma once

#include "PreferencesHost.h"
#include "SmartFolderItemQOZ.h"

#include <QList>

#include <memory>

// Preferences opened without a program around them: nothing to adjust, no recent files, no
// calendars, no library windows.
class NoPreferencesHost : public PreferencesHost
{
public:
    void AdjustAutoSave() override {}
    QList<std::shared_ptr<SmartFolderItemQOZ>> RecentFiles() const override { return {}; }
    void FreshenOpenCalendars() override {}
    void DeleteAllCalendars() override {}
    void PersonNameSettingChanged() override {}
};

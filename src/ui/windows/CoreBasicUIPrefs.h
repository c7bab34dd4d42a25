#pragma once

#include "WindowPrefs.h"

#include <QString>

#include <functional>

class WindowQOZ;

// The settings-backed interface operations: saved window state, the update-check entry and the
// rating prompt.
namespace CoreBasicUI {

// ---- saved window state ----
// Stores the window's geometry (kept from the last store while it is minimised or in full screen),
// its toolbar state and, when not 0, the page it shows, replacing what key held.
void SetPrefsValue(WindowQOZ* window, const QString& key, qint64 lastPanel);
// Reads back what SetPrefsValue stored under key, with a default for every missing value.
WindowPrefs GetPrefsWindowValue(const QString& key);

// ---- update check ----
// The update engine that the start-up sequence creates when update checks are allowed.
class UpdateEngineQOZ
{
public:
    virtual ~UpdateEngineQOZ() = default;
    virtual bool LikelyBusy() const = 0;
    virtual void SetShowAllNotices(bool showAll) = 0;
    // Sends the check asynchronously and returns at once.
    virtual void Get(const QString& url) = 0;
};

// What the update check needs of the start-up and update subsystem; each may be empty.
struct UpdateCheckHooks
{
    UpdateEngineQOZ* engine = nullptr; // none when update checks are not allowed
    std::function<QString()> updateCheckURL;
    std::function<void(qint64 value, qint64 maximum, bool busy, const QString& message)> softwareUpdateProgress;
    // Whether the machine is on a network; by default Qt's network information (online unless it
    // knows otherwise).
    std::function<bool()> isConnected;
};
void SetUpdateCheckHooks(const UpdateCheckHooks& hooks);

// Starts one check for a newer version; quiet checks (at start-up, the 12-hour timer) show nothing
// when they cannot start.
void ShowCheckForUpdates(const QString& text, bool quiet);

// ---- rating prompt ----
// Creates the rating window; set by the subsystem that owns it. Without it no prompt is shown.
void SetRateWindowFactory(std::function<WindowQOZ*()> factory);
// Asks the user to rate the program, at most once in 14 days, until rated or declined for good.
void AskToRate();

} // namespace CoreBasicUI

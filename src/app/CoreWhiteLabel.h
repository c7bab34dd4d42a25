#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class LegacyUpdateEngine;
class WebNotices;

// The product's glue between the shared start-up code and its own windows and web server.
namespace CoreWhiteLabel {

inline const QString kMakerName = QStringLiteral("Quorvel Software, Inc.");
// The setting that names the maker's web server (host, optionally with ":port").
inline const QString kWebServerHostKey = QStringLiteral("MakerWebServerHost");
inline const QString kDefaultWebServerHost = QStringLiteral("www.quorvelsoft.com");

// The maker's web server from the setting; https is always used.
QString WebServerHost();
// The maker's home page (the road of a "Download" that has no installer to run).
QUrl HomePageURL();

// The version-check address: "/postback/versioncheck.php" with its five keys.
QString UpdateCheckURL();
// The announcement address: "/postback/checkannouncements.php" with its four keys.
QString WebNoticesURL();

// Creates the run's one announcement client (start-up) and sends its request unless it is busy.
void CreateWebNoticeChecker();
WebNotices* WebNoticeChecker();
void CheckForWebNotices();

// With allowed, creates the run's one update engine and hands it, the request address and the
// progress relay to the update-check entry; without, the entry gets no engine.
void InstallUpdateHooks(bool allowed);
LegacyUpdateEngine* UpdateChecker();

// Relays the progress of an update check to every open Software Update pane.
class ProgressRelay : public QObject
{
    Q_OBJECT
signals:
    void progress(qint64 value, qint64 maximum, bool busy, const QString& message);
};
ProgressRelay& Relay();
void SoftwareUpdateProgress(qint64 value, qint64 maximum, bool busy, const QString& message);

// Passes the state of an update check to every Software Update pane of every open window, found
// afresh at each call.
void RelayToPanes(qint64 value, qint64 maximum, bool busy, const QString& message);
// Sets the launch-check box of the first open Software Update pane to match a change made in the
// update-available window, without that pane writing the setting again.
void SoftwareUpdateRefreshAutoCheckGUI(bool checked);

// ---- entry points for the application shell (the menu handlers and menu enabling) ----
// Registers this product's windows with the code that opens them: the update-available window
// (update check), the notice window (announcement check) and the rating prompt. The start-up's
// standard initialisation calls it; calling it again changes nothing.
void InstallWindows();
// Help > About: brings an open About window to the front, otherwise opens one.
void ShowAboutWindow();
// Help > Version History: the page "versionhistory.html" shipped with the program, in its window
// (an open one comes to the front, not reloaded); a missing file is reported in a message.
void ShowReleaseNotes();
// Edit > Preferences: opens the preferences window through the hook that window registers; does
// nothing while no preferences window exists in the program.
void SetPreferencesWindowHook(std::function<void()> show);
void ShowPreferencesWindow();
// Enables the Help menu's items that the menu bar holds (Check for Updates, About, Help, Version
// History, Contact Support); never disables anything. The shell's menu enabling calls it last.
void EnableMenus_AppHelp();

// The product's start-up hook; it makes no business menu in this product.
void StartupExtras();
void CreateBusinessMenu();

// Forgets the engine and the announcement client (tests only).
void ResetForTesting();

} // namespace CoreWhiteLabel

#include "CoreWhiteLabel.h"

#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "LegacyUpdateEngine.h"
#include "WebNotices.h"
#include "AppMenuBarQOZ.h"
#include "CoreBasicUI.h"
#include "FolderItemExtension.h"
#include "ccSoftwareUpdate.h"
#include "wndAbout.h"
#include "wndRate.h"
#include "wndUpdateAvailable.h"
#include "wndVersionHistory.h"
#include "wndWebNotice.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSysInfo>

#include <memory>

namespace CoreWhiteLabel {

namespace {

std::unique_ptr<LegacyUpdateEngine>& engine()
{
    static std::unique_ptr<LegacyUpdateEngine> e;
    return e;
}

std::unique_ptr<WebNotices>& notices()
{
    static std::unique_ptr<WebNotices> n;
    return n;
}

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString serverAddress(const QString& path)
{
    return QStringLiteral("https://") + WebServerHost() + path;
}

} // namespace

QString WebServerHost()
{
    QString host = CorePreferences::GetPrefsStrValue(kWebServerHostKey).trimmed();
    // Only a host name (with an optional port) is taken: anything that would change the path or
    // scheme of the requests falls back to the maker's own server.
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.-]+(:[0-9]{1,5})?$"));
    if (host.isEmpty() || !hostPattern.match(host).hasMatch())
        host = kDefaultWebServerHost;
    return host;
}

QUrl HomePageURL()
{
    return QUrl(serverAddress(QStringLiteral("/")));
}

QString UpdateCheckURL()
{
    return serverAddress(QStringLiteral("/postback/versioncheck.php")) + QStringLiteral("?fullappname=")
           + encoded(GlobalMethods::GetBundleName()) + QStringLiteral("&appversion=")
           + encoded(QCoreApplication::applicationVersion()) + QStringLiteral("&sysplatform=")
           + encoded(QSysInfo::productType()) + QStringLiteral("&sysversion=") + encoded(QSysInfo::productVersion())
           + QStringLiteral("&type=normal");
}

QString WebNoticesURL()
{
    return serverAddress(QStringLiteral("/postback/checkannouncements.php")) + QStringLiteral("?productsku=")
           + encoded(GlobalMethods::GetBundleName()) + QStringLiteral("&shortversion=")
           + encoded(QCoreApplication::applicationVersion()) + QStringLiteral("&osname=")
           + encoded(QSysInfo::productType()) + QStringLiteral("&osversion=") + encoded(QSysInfo::productVersion());
}

void CreateWebNoticeChecker()
{
    notices() = std::make_unique<WebNotices>();
}

WebNotices* WebNoticeChecker()
{
    return notices().get();
}

void CheckForWebNotices()
{
    WebNotices* checker = notices().get();
    if (!checker || checker->LikelyBusy)
        return;
    checker->Get(WebNoticesURL());
}

void InstallUpdateHooks(bool allowed)
{
    CoreBasicUI::UpdateCheckHooks hooks;
    if (allowed) {
        if (!engine())
            engine() = std::make_unique<LegacyUpdateEngine>();
        hooks.engine = engine()->Entry();
    }
    hooks.updateCheckURL = &UpdateCheckURL;
    hooks.softwareUpdateProgress = &SoftwareUpdateProgress;
    CoreBasicUI::SetUpdateCheckHooks(hooks);
}

LegacyUpdateEngine* UpdateChecker()
{
    return engine().get();
}

ProgressRelay& Relay()
{
    static ProgressRelay relay;
    return relay;
}

void SoftwareUpdateProgress(qint64 value, qint64 maximum, bool busy, const QString& message)
{
    RelayToPanes(value, maximum, busy, message);
    emit Relay().progress(value, maximum, busy, message);
}

namespace {

QList<ccSoftwareUpdate*> openPanes()
{
    QList<ccSoftwareUpdate*> panes;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return panes;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (auto* pane = qobject_cast<ccSoftwareUpdate*>(window))
            panes << pane;
        panes << window->findChildren<ccSoftwareUpdate*>();
    }
    return panes;
}

std::function<void()>& preferencesHook()
{
    static std::function<void()> hook;
    return hook;
}

template <typename W>
W* openWindow(const QString& name)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window->objectName() == name && window->isVisible())
            if (auto* w = qobject_cast<W*>(window))
                return w;
    }
    return nullptr;
}

void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void RelayToPanes(qint64 value, qint64 maximum, bool busy, const QString& message)
{
    // Every pane found now is updated; none is remembered between calls.
    // Guarded before any is updated: an update may close another pane.
    QList<QPointer<ccSoftwareUpdate>> panes;
    for (ccSoftwareUpdate* pane : openPanes())
        panes << pane;
    for (const QPointer<ccSoftwareUpdate>& pane : std::as_const(panes)) {
        if (pane)
            pane->UpdateFromStatus(value, maximum, busy, message);
    }
}

void SoftwareUpdateRefreshAutoCheckGUI(bool checked)
{
    const QList<ccSoftwareUpdate*> panes = openPanes();
    if (!panes.isEmpty())
        panes.first()->SetCheckAtStartupQuietly(checked);
}

void InstallWindows()
{
    LegacyUpdateEngine::SetOfferPresenter([](const UpdateOffer& offer) { wndUpdateAvailable::Present(offer); });
    WebNotices::SetNoticePresenter([](qint64 id, const QString& html) { wndWebNotice::Present(id, html); });
    CoreBasicUI::SetRateWindowFactory([]() -> WindowQOZ* { return new wndRate(); });
}

void ShowAboutWindow()
{
    if (auto* open = openWindow<wndAbout>(QStringLiteral("wndAbout"))) {
        bringToFront(open);
        return;
    }
    auto* window = new wndAbout();
    window->Show(QString(), false);
}

void ShowReleaseNotes()
{
    const FolderItem page = FolderItemExtension::GetLocalSupportFileQOZ(false, {QStringLiteral("versionhistory.html")});
    if (page.isNull() || !page.exists()) {
#ifdef Q_OS_WIN
        const QString end = QStringLiteral("\r\n");
#else
        const QString end = QStringLiteral("\n");
#endif
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to locate the version history for this product.") + end + end
                                   + QStringLiteral("Please redownload and install this application. If the problem "
                                                    "persists, please contact ")
                                   + kMakerName + QStringLiteral("."),
                               false, true, false, nullptr);
        return;
    }
    if (auto* open = openWindow<wndVersionHistory>(QStringLiteral("wndVersionHistory"))) {
        bringToFront(open);
        return;
    }
    auto* window = new wndVersionHistory();
    window->LoadURL(page.url());
    window->Show(QString(), false);
}

void SetPreferencesWindowHook(std::function<void()> show)
{
    preferencesHook() = std::move(show);
}

void ShowPreferencesWindow()
{
    if (preferencesHook())
        preferencesHook()();
}

void EnableMenus_AppHelp()
{
    for (const char* name : {"HelpCheckforUpdates", "HelpAbout", "HelpHelp", "HelpReleaseNotes", "HelpReportaBug"}) {
        if (QAction* item = AppMenuBarQOZ::FindMenuItem(QString::fromLatin1(name)))
            item->setEnabled(true);
    }
}

void StartupExtras()
{
    CreateBusinessMenu();
}

void CreateBusinessMenu()
{
}

void ResetForTesting()
{
    CoreBasicUI::SetUpdateCheckHooks({});
    engine().reset();
    notices().reset();
}

} // namespace CoreWhiteLabel

#include "CoreWhiteLabel.h"

#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "LegacyUpdateEngine.h"
#include "WebNotices.h"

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
    emit Relay().progress(value, maximum, busy, message);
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

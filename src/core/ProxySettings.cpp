#include "ProxySettings.h"

#include "CorePreferences.h"
#include "Logging.h"

#include <cmath>

namespace ProxySettings {

namespace {

bool usable(const QString& host, double port)
{
    return !host.trimmed().isEmpty() && port >= 1 && port <= 65535 && std::floor(port) == port;
}

} // namespace

QNetworkProxy FromSettings()
{
    if (!CorePreferences::GetPrefsBoolValue(QStringLiteral("ProxyEnabled")))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString host = CorePreferences::GetPrefsStrValue(QStringLiteral("ProxyAddress"));
    const double port = CorePreferences::GetPrefsNumberValue(QStringLiteral("ProxyPort"));
    if (!usable(host, port))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, host.trimmed(), static_cast<quint16>(port));
}

void Apply()
{
    const QNetworkProxy proxy = FromSettings();
    if (proxy.type() == QNetworkProxy::NoProxy && CorePreferences::GetPrefsBoolValue(QStringLiteral("ProxyEnabled")))
        qCInfo(lcStackhaven) << "The proxy is switched on without a usable address and port (1 to 65535); "
                                "connections go direct.";
    QNetworkProxy::setApplicationProxy(proxy);
}

} // namespace ProxySettings

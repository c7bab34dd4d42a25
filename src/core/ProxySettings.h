#pragma once

#include <QNetworkProxy>
#include <QString>

// The HTTP proxy of the advanced preferences ("ProxyEnabled", "ProxyAddress", "ProxyPort"), applied
// as the application's proxy so that every connection the program makes goes through it.
namespace ProxySettings {

// The proxy the settings describe: with the proxy on, a host that is not empty and a port of 1 to
// 65535 give an HTTP proxy; anything else gives none.
QNetworkProxy FromSettings();
// Makes FromSettings the application's proxy. A proxy switched on with an unusable host or port
// is logged and not used.
void Apply();

} // namespace ProxySettings

#pragma once

#include <QUrl>

#include <functional>

// The one way the model hands an address to the system (store pages, "mailto:" messages).
// Only http, https and mailto addresses are passed on; anything else is refused, because item
// fields and web answers could otherwise start arbitrary programs through a custom scheme.
namespace URLOpenerQOZ {

using Opener = std::function<void(const QUrl& url)>;

// True when the address was handed on: a test's opener takes every address; the default opener,
// QDesktopServices::openUrl, answers false when the system has no program to open it. Shows no
// message either way.
bool OpenURLQOZ(const QUrl& url);

// Opens an address taken from outside text (an item's stored URL) as it stands: http and https
// only. A "mailto:" address is refused too: its query can ask the mail program to attach a local
// file, and a stored address is no message the program wrote. Refusals are logged with the scheme.
bool OpenWebAddressQOZ(const QUrl& url);

// Opens a local file that the program names itself (a web gallery it wrote, a template's preview)
// with the system's handler, through the same opener. Never for address texts from item fields or
// web answers: those go through OpenURLQOZ. False when the path is empty or the system's opener
// could not start.
bool OpenLocalFileQOZ(const QString& path);

// Replaces the opener (tests record the address instead); an empty function restores the
// default. Returns the opener that was in place.
Opener SetURLOpener(const Opener& opener);

// True for http, https and mailto addresses.
bool IsAllowedScheme(const QUrl& url);

} // namespace URLOpenerQOZ

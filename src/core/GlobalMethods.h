#pragma once

#include "FolderItem.h"

#include <QString>
#include <QVariant>

#include <pugixml.hpp>

#include <optional>

class QPainter;
class ThreadQOZ;

// Questions about the system and the process, small text helpers, text measuring and the
// property-list reader.
namespace GlobalMethods {

// The operating system's version ("6.1.0"), with its name in front unless numberOnly.
QString GetSystemVersion(bool numberOnly);
// Compares the first three "."-separated numbers of two versions: 1, 0 or -1.
qint64 CompareVersions(const QString& first, const QString& second);
// True when the running system's version is the given one or later.
bool IsAtLeastOSVersion(const QString& version);
// The user's full name as the system knows it, else the login name.
QString GetNameOfUser();

// The program-wide debug flag: false until start-up assigns it once from the "ShowDebugMenu"
// setting (SetDebuggingEnabledQOZ); later changes of the setting count from the next start.
bool DebuggingEnabledQOZ();
void SetDebuggingEnabledQOZ(bool enabled);

// Names the local time zone's file in TZ when TZ is unset. Unset, the C library looks at
// /etc/localtime again on every local-time conversion, which a library of many dated records does
// hundreds of thousands of times on opening and saving; named once, the zone stays the same and
// that cost goes. Call it first thing in main, before any thread starts.
void PinLocalTimeZone();

// Whether the program runs in an application sandbox. This platform offers no such process
// information: the answer is false, with a line in the debug log.
bool IsSandboxed();
// The user's home folder, found once and then kept.
FolderItem UserHomeActualQOZ();
// "Stackhaven 5".
QString GetBundleName();
// The height of a system menu bar above the windows: none here, so 0 (with a line in the log).
qint64 GetMenuBarHeight();
// Ends the process at once: no window is closed and nothing is saved.
[[noreturn]] void ForceQuit();
// Asks a worker thread to stop at its next check, ending a pause it waits in. A thread that is not
// running is left alone. Throws NilObjectException for a null thread.
void KillExternalQOZ(ThreadQOZ* thread);

// HTML made plain text: line breaks of the source dropped, <br> as line endings, tags removed,
// character references and common named entities decoded.
QString HTMLToTextQOZ(const QString& html);
// Character references and common named entities decoded, once; nothing else changed.
QString DecodeHTMLEntities(const QString& text);
// Prefix and suffix tests that ignore letter case; an empty prefix or suffix always matches.
bool LeftMatchQOZ(const QString& text, const QString& prefix);
bool RightMatchQOZ(const QString& text, const QString& suffix);
QString LiteralAsStringQOZ(const QString& text);
// False for Nil, the empty text, "false", "no", "off" (any case) and numbers equal to 0; true
// for everything else.
bool CBool(const QVariant& value);

// The height of the text wrapped at the width (0: no wrapping) in the font; an empty text gives
// the height of one line, and a text ending in a line ending counts the empty line after it.
// A font size of 0 means the font's default size.
qint64 GetGraphicsTextHeight(const QString& text, qint64 wrapWidth, const QString& fontName, qint64 fontSize,
                             bool bold);
// The same with the font of a painter, which is not changed.
qint64 GetGraphicsTextHeight(const QString& text, qint64 wrapWidth, const QPainter& painter);
// The width of the text on one line; of one blank for the empty text.
qint64 GetGraphicsTextWidth(const QString& text, const QString& fontName, qint64 fontSize, bool bold);
// 11 for the default size (0) of the small system font ("SmallSystem" or no name); else the size.
qint64 Win32FixFontSize(const QString& fontName, qint64 fontSize);

// One element of a property list as a value: "dict" gives a Dictionary, "array" a QVariantList,
// "integer" and "real" their text (qint64 0 when empty), "string" its text, "date" a QDateTime
// (Nil when unreadable or empty), "true"/"false" a bool, "data" the Base64-decoded bytes
// (Nil when empty); any other element Nil. Only element children are paired in a "dict".
// Throws NilObjectException for a null node and RuntimeException for a "key" without a value
// or nesting deeper than any real property list.
QVariant PlistXMLNodeToVariant(const pugi::xml_node& node);
// The value of a property-list element that is no "dict" or "array", as PlistXMLNodeToVariant
// gives it, from the element's name in lower case and the text of its only child (none when it
// has no child or several; an only child that is an element has the empty text).
QVariant PlistScalarToVariant(const QString& lowerName, const std::optional<QString>& text);
// Property lists nest a few levels: a reader refuses an element deeper than this below the one
// it was asked to read, as a damaged or hostile file.
constexpr int kPlistMaxDepth = 256;

} // namespace GlobalMethods

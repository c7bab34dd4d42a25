#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class TK3Record;

// How an item presents itself to the user and to other programs: its display name, whether it
// is new, the e-mail recommendation and the web-store search pages. Nothing here changes the item.
namespace TK3RecordNaming {

// The title with a leading "The " or "A " (letter case ignored) moved to the end as ", The" or
// ", A"; for an empty title the kind's fixed name ("unnamed book"); empty for an untitled record
// of no known kind.
QString GetItemName(const TK3Record& item);

// True when DateAdded is strictly later than now less 30 calendar days (local time). An item
// without a date added is not recent.
bool WasRecentlyAdded(const TK3Record& item);
bool WasRecentlyAdded(const TK3Record& item, const QDateTime& now);
// The same test for many items at one moment: the cutoff (seconds since the epoch) once, then a
// comparison per item.
qint64 RecentlyAddedCutoff(const QDateTime& now);
bool WasRecentlyAdded(const TK3Record& item, qint64 cutoff);

// The display text of one field of an item, single-line, as the e-mail lists it.
using FieldDisplayProvider = std::function<QString(const TK3Record& item, const QString& key)>;
// Replaces the provider of field display texts; an empty function restores the built-in one, the
// item's own field display texts. Returns the previous one.
FieldDisplayProvider SetFieldDisplayProvider(const FieldDisplayProvider& provider);

// The body lines and subject of the recommendation, and the "mailto:" address made of them.
QStringList Send2EMail_Lines(const TK3Record& item, QString* subject = nullptr);
QUrl Send2EMail_URL(const TK3Record& item);
// Opens the recommendation in the user's mail program.
void Send2EMail(const TK3Record& item);

// Settings that hold the web host of each store, and their defaults.
QString StoreHostSettingKey(int storeIndex);
QString DefaultStoreHost(int storeIndex);
// The search text ViewOn uses (empty when the item has none), and the store's search page for the
// item (an invalid address when there is no search text or no such store).
QString ViewOn_SearchText(const TK3Record& item);
QUrl ViewOn_URL(const TK3Record& item, int storeIndex);
// Opens the store's search page for the item: 0 Best Buy, 1 Amazon, 2 Barnes and Noble, 3 eBay.
void ViewOn(const TK3Record& item, int storeIndex);

} // namespace TK3RecordNaming

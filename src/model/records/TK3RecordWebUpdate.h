#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class TK3Record;

// Filling and finding records outside the document loader: merging an online lookup result into
// an item, setting one stored field by its key, and finding a record by its ID.
namespace TK3RecordWebUpdate {

// The keys whose values a lookup result may bring into an item of that kind, in catalogue
// order: the assignable general keys and the keys of the kind. Leaves out what a found record
// only holds as a new record's defaults (DateAdded, Quantity, SaleStatus) and the kind itself.
QStringList MergeKeys(qint64 recordType);

// Merges the found record into item: empty fields of the item are filled (with the setting
// "kPrefsKeyWebFinderDestructive" on, non-empty ones are replaced too, identifiers only while
// "WebFinderDestructivelyUpdateRetainIdentifiers" is on), an amount and its currency taken or kept
// together, as one price; credits, additional values and tracks are merged; a found picture
// address is taken. The found record is left as it was: every entry the item takes is a copy.
void UpdateFromWeb(TK3Record& item, const TK3Record& found);

// Sets one stored field, named by its key (letter case ignored), converting value to the
// field's type as loading a document does. Unknown or ignored keys change nothing.
void SetSingleFieldValue(TK3Record& item, const QString& key, const QVariant& value);

// The index of the first record whose UniqueID equals uniqueID (letter case ignored); -1 when
// none does. Absent elements are passed over.
qint64 IndexOf(const QList<std::shared_ptr<TK3Record>>& records, const QString& uniqueID);
qint64 IndexOf(const QList<TK3Record*>& records, const QString& uniqueID);

} // namespace TK3RecordWebUpdate

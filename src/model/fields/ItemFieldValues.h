#pragma once

#include "TK3FieldValue.h"

#include <QString>
#include <QVariant>

#include <functional>

class LibraryContents;
class TK3Record;

// What field K of item I is: every list cell, sort, quick search, smart collection, print and export
// asks here for one key at a time. The key is found with one hash lookup (letter case ignored) and
// its value built afresh from the item; nothing is cached on the item. The library may be null: only
// the five loan keys use it, and without it they answer an undetermined value (type code -1).
namespace ItemFieldValues {

// A new field value for the key: display text, sort value, raw value and type code. With singleLine
// every line ending of the display text becomes one blank. A key that names no field answers empty
// texts, nil values and type code 0.
TK3FieldValue GetDataProviderValueAsClass(const TK3Record& item, bool singleLine, const LibraryContents* library,
                                          const QString& key);

// The sort value of the same field value without a library (GetDataProviderValueAsClass(item,
// true, nullptr, key).SortValue), made without the display text where the sort value does not need
// it: a sort of many rows asks for nothing else.
QVariant GetSortValue(const TK3Record& item, const QString& key);

// The display text of the same field value.
QString GetDataProviderValueAsDisplay(const TK3Record& item, bool singleLine, const LibraryContents* library,
                                      const QString& key);

// The display text of one key for item after item: the key is found and the settings its text
// depends on are read once, when the reader is made. Use it for one pass over many items.
std::function<QString(const TK3Record&)> DisplayReaderFor(bool singleLine, const LibraryContents* library,
                                                         const QString& key);

// Fills value from a stored property's raw value by value.DataProvider: prices with their currency,
// release dates read as time stamps, then by the raw value's type. Sets RawValue always; a nil raw
// value sets nothing else. Returns the same value.
TK3FieldValue& GetDataProviderValueAsClass_ProcessField(const TK3Record& item, TK3FieldValue& value,
                                                        const QVariant& raw);

// Whether the text occurs (letter case ignored) in the single-line display text of any field of the
// item's kind that a search offers, without a library window. To search many items for one text,
// build one ItemQuickSearch and ask it for each item.
bool ContainsString(const TK3Record& item, const QString& text);

// Whether the field of the key is worked out from today's date, so that its value (and with it a
// sort or a search by it) changes when the day changes, with no change to the library: the late
// fee owing. False for a key that names no field.
bool ReadsTheDay(const QString& key);

// The variant type code of a value (TK3FieldValue::Kind); KindNone for nil.
qint64 VariantTypeOf(const QVariant& value);

} // namespace ItemFieldValues

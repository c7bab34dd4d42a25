#pragma once

#include "Dictionary.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TK3Record;

// The value lists of the item editor's combo boxes. Each list is named by a list key: a type word
// ("All Items" or an item kind), a blank and a field name, as in "Movie Genres". Two dictionaries
// from list key to an array of texts live for the whole run: the built-in lists (read-only after
// start-up; a key without built-in values holds an invalid QVariant) and the user's own lists.
// Main thread only.
namespace CoreAutoComplete {

// The built-in lists, and the user's lists (filled from the settings at start-up). Both are made
// by SetupDefaults.
extern Dictionary DefaultAutoCompleteDictionaries;
extern Dictionary UserAutoCompleteDictionaries;

// Puts the 68 built-in lists in place, in their fixed order, and a new empty dictionary for the
// user's lists. Runs once at start-up, before the settings are loaded.
void SetupDefaults();

// The number of list keys, and of built-in values over all of them.
constexpr int kListKeyCount = 68;

// A new, sorted copy of the built-in list of a key; empty for a key without built-in values or
// unknown. Repeated values stay repeated.
QStringList GetDefaultStringsForType(const QString& key);
// The same from the user's lists.
QStringList GetCurrentStringsForType(const QString& key);

// The one text order used by every list of this module: without regard to letter case, ties
// broken with case, so the order is total and the same on every run.
void SortTexts(QStringList& texts);

// What the item editor tells the auto-complete about the item it edits and its library. The item
// editor window implements it; a combo box finds it through its top-level window.
class ItemEditorContext
{
public:
    virtual ~ItemEditorContext() = default;
    // The kind (RecordType) of the working copy being edited.
    virtual qint64 EditedRecordType() const = 0;
    // The items of the library window that opened the editor, in the library's order.
    virtual QList<std::shared_ptr<TK3Record>> LibraryItems() const = 0;
    // An item's display text for a data provider, on one line (line ends turned into blanks).
    virtual QString DisplayValueOneLine(const TK3Record& item, const QString& dataProvider) const = 0;
    // The same texts for item after item of one pass; a context can prepare the field key once.
    virtual std::function<QString(const TK3Record&)> DisplayReaderOneLine(const QString& dataProvider) const
    {
        return [this, dataProvider](const TK3Record& item) { return DisplayValueOneLine(item, dataProvider); };
    }
    // Where the context keeps the other items' values per field key while it fills several combo
    // boxes from one state of the library (the editor, while it loads an item), so that each
    // field key costs one pass over the library; nullptr keeps nothing.
    virtual QHash<QString, QStringList>* OtherItemValuesCacheQOZ() const { return nullptr; }
};

// The texts that the library's items of the edited kind hold in dataProvider, each once without
// regard to letter case (the first spelling met), empty texts left out, in library order. One
// pass over the library.
QStringList OtherItemValues(const ItemEditorContext& context, const QString& dataProvider);
// Puts the other items' values of every field key not yet in the context's cache into it, all in
// one pass over the library (each item is visited once, however many keys), when the context
// keeps a cache and "AutoCompleteUsingOtherItemValues" is on.
void CacheOtherItemValues(const ItemEditorContext& context, const QStringList& dataProviders);

// The rows for a combo box of the item editor: the values that other items of the edited kind
// have in dataProvider (when "AutoCompleteUsingOtherItemValues" is on and a context is given), then
// the user's list for listKey (when "IncludeDefaultValues" is on and listKey is not empty); empty
// texts left out, values that differ only in letter case shown once as first met, sorted.
QStringList ComboBoxValues(const ItemEditorContext* context, const QString& listKey,
                           const QString& dataProvider);

} // namespace CoreAutoComplete

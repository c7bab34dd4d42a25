#pragma once

#include <QSet>
#include <QString>

#include <array>

class TK3Record;

// Tells whether an imported item is already in the library: it is when it agrees with any existing
// item on any one of six identifying fields (EAN, UPC, ISBN, MPN, SKU or title), each compared only
// with the same field. Codes are compared trimmed and without letter case, titles also without their
// spaces ("Star Wars" and "starwars" agree). An empty key never matches.
//
// The library's items stay on the main thread: it takes their six texts (ItemKeys, cheap copies of
// shared text) and hands those to the import thread, which builds the sets from them.
class ImportDuplicateKeys
{
public:
    enum Key { EAN, UPC, ISBN, MPN, SKU, Title, KeyCount };
    // The six field texts of one item, as they stand.
    using ItemKeys = std::array<QString, KeyCount>;

    static ItemKeys KeysOf(const TK3Record& item);
    // A code without surrounding white space, in lower case.
    static QString NormaliseCode(const QString& text);
    // A title as a code, with every space removed as well.
    static QString NormaliseTitle(const QString& text);

    // Makes room for the keys of that many items at once.
    void Reserve(qsizetype items);
    // Adds the non-empty keys of one existing item.
    void Add(const ItemKeys& keys);
    // True when one of the item's non-empty keys is among the same field's keys.
    bool Contains(const ItemKeys& keys) const;
    bool IsEmpty() const;

private:
    static QString normalise(Key key, const QString& text);
    std::array<QSet<QString>, KeyCount> mSets;
};

#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

// A dictionary of variant keys to variant values that keeps its entries in insertion order (callers
// read entries by position) and compares text keys without regard to letter case. Keys of other
// kinds (numbers, Booleans, ...) compare by kind and value; a number key never equals a text key.
// Replacing the value of an existing key keeps the entry's position and its original key spelling.
//
// It is a value type (implicitly shared lists inside) and can sit inside a QVariant:
//     QVariant v = QVariant::fromValue(dict);  Dictionary::isDictionary(v);  Dictionary::fromVariant(v);
class Dictionary
{
public:
    struct Entry
    {
        QVariant key;
        QVariant value;
    };

    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<QVariant, QVariant>> entries);

    qsizetype count() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool contains(const QVariant& key) const { return indexOf(key) >= 0; }
    // Position of key, or -1.
    qsizetype indexOf(const QVariant& key) const;

    // The value of key, or defaultValue (an invalid QVariant unless given) when key is absent.
    QVariant value(const QVariant& key, const QVariant& defaultValue = QVariant()) const;
    // Sets the value of key: in place when key exists, else appended at the end.
    void insert(const QVariant& key, const QVariant& value);
    // Removes key; returns whether it was there.
    bool remove(const QVariant& key);
    void clear();

    // Entries by position, 0 to count() - 1. Out-of-range positions give an invalid QVariant.
    QVariant keyAt(qsizetype index) const;
    QVariant valueAt(qsizetype index) const;
    const Entry& entryAt(qsizetype index) const { return m_entries.at(index); }
    const QList<Entry>& entries() const { return m_entries; }

    QVariantList keys() const;
    QVariantList values() const;
    // Every key converted to text, in order.
    QStringList keyTexts() const;

    // Same entries in the same order, keys compared by the dictionary's rule, values by QVariant ==.
    bool operator==(const Dictionary& other) const;
    bool operator!=(const Dictionary& other) const { return !(*this == other); }

    QVariant toVariant() const { return QVariant::fromValue(*this); }
    static bool isDictionary(const QVariant& v);
    // The dictionary held by v; an empty dictionary when v holds none (ok tells them apart).
    static Dictionary fromVariant(const QVariant& v, bool* ok = nullptr);

    // The text keys compare by: case-folded, so "Name", "NAME" and "name" are one key.
    static QString foldKey(const QString& text) { return text.toCaseFolded(); }

private:
    static QString lookupKey(const QVariant& key);
    void rebuildIndex();

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index; // lookupKey -> position
};

Q_DECLARE_METATYPE(Dictionary)

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One typed value of a settings key. The kind numbers are those the settings code shows in its
// messages; they stay stable because settings files store them.
struct SettingsValue
{
    enum Kind : int {
        Text = 0,      // QString
        Int32 = 1,     // qint32
        MultiText = 3, // QStringList (several texts in one value)
        Int64 = 5,     // qint64
        Double = 6,    // double
        Boolean = 7,   // bool
        Binary = 8,    // QByteArray
        // Any other number is a kind this program does not write; its data is kept as text.
    };

    Kind kind = Text;
    QVariant data;

    bool operator==(const SettingsValue& other) const { return kind == other.kind && data == other.data; }
};

// A key of the settings tree: named values and named sub-keys, each list in the order in which
// its entries were added. Names compare without regard to letter case. A key is a value type:
// copies are independent (and cheap until one of them changes).
class SettingsKey
{
public:
    SettingsKey() = default;
    explicit SettingsKey(const QString& name) : m_name(name) {}

    QString name() const { return m_name; }
    // Renames a key that is not (yet) a sub-key: a parent finds its sub-keys by the names they had
    // when they were added, so a sub-key is renamed through its parent (remove, then add).
    void setName(const QString& name) { m_name = name; }

    // Values, by position (0 to valueCount() - 1) or by name.
    qsizetype valueCount() const { return m_values.size(); }
    QString valueNameAt(qsizetype index) const { return m_values.at(index).first; }
    const SettingsValue& valueAt(qsizetype index) const { return m_values.at(index).second; }
    // Nullptr when there is no value of that name.
    const SettingsValue* value(const QString& name) const;
    // Adds the value, or replaces the kind and data of the value of that name in place.
    void setValue(const QString& name, const SettingsValue& value);
    void setValue(const QString& name, SettingsValue::Kind kind, const QVariant& data)
    {
        setValue(name, SettingsValue{kind, data});
    }
    bool removeValue(const QString& name);

    // Sub-keys, by position or by name.
    qsizetype subKeyCount() const { return m_subKeys.size(); }
    const SettingsKey& subKeyAt(qsizetype index) const { return m_subKeys.at(index); }
    SettingsKey& subKeyAt(qsizetype index) { return m_subKeys[index]; }
    const SettingsKey* subKey(const QString& name) const;
    SettingsKey* subKey(const QString& name);
    // The sub-key of that name, added (empty, at the end) when missing.
    SettingsKey& addSubKey(const QString& name);
    // Puts key in place of the sub-key of the same name (at its position), or adds it at the end.
    void setSubKey(const SettingsKey& key);
    bool removeSubKey(const QString& name);

    // Removes the value and the sub-key of that name; true when either was there.
    bool removeEntry(const QString& name);

    bool isEmpty() const { return m_values.isEmpty() && m_subKeys.isEmpty(); }
    bool operator==(const SettingsKey& other) const;

    static bool sameName(const QString& a, const QString& b)
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
    // The form under which two names fall together exactly when sameName says they are the same.
    static QString foldedName(const QString& name);

private:
    qsizetype valueIndex(const QString& name) const;
    qsizetype subKeyIndex(const QString& name) const;
    void reindexValues();
    void reindexSubKeys();
    static const QString& nameOfKey(const SettingsKey& key) { return key.m_name; }

    QString m_name;
    QList<std::pair<QString, SettingsValue>> m_values;
    QList<SettingsKey> m_subKeys;
    // Each name's folded form to its position in the list, kept once a list holds more than a few
    // entries: a key of thousands (a long list of dictionaries, a large value list) is built entry
    // by entry at every read of the file, and a search along the list would make that build grow
    // with the square of its size.
    QHash<QString, qsizetype> m_valuePositions;
    QHash<QString, qsizetype> m_subKeyPositions;
};

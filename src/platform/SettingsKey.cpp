#include "SettingsKey.h"

QString SettingsKey::foldedName(const QString& name)
{
    // Unit by unit as sameName compares: a character of the basic plane by its folded form, the
    // second half of a surrogate pair by that of the folded character (folding keeps the first half).
    QString folded(name.size(), Qt::Uninitialized);
    char16_t last = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        char16_t out = unit;
        if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
            out = QChar::lowSurrogate(QChar::toCaseFolded(QChar::surrogateToUcs4(last, unit)));
        else if (!QChar::isSurrogate(unit))
            out = char16_t(QChar::toCaseFolded(char32_t(unit)));
        folded[i] = QChar(out);
        last = unit;
    }
    return folded;
}

namespace {

// Up to this many entries a name is found along the list: most keys hold a few, and an index for
// each would cost more than it saves.
constexpr qsizetype kListedOnly = 8;

template <typename List, typename NameOf>
qsizetype find(const List& list, const QHash<QString, qsizetype>& positions, const QString& name, NameOf nameOf)
{
    if (list.size() > kListedOnly)
        return positions.value(SettingsKey::foldedName(name), -1);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (SettingsKey::sameName(nameOf(list.at(i)), name))
            return i;
    }
    return -1;
}

// The index of list as it stands (after an entry was removed, say).
template <typename List, typename NameOf>
void reindex(const List& list, QHash<QString, qsizetype>& positions, NameOf nameOf)
{
    positions.clear();
    if (list.size() <= kListedOnly)
        return;
    positions.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        positions.insert(SettingsKey::foldedName(nameOf(list.at(i))), i);
}

// After an entry of that name was appended to list.
template <typename List, typename NameOf>
void indexAppended(const List& list, QHash<QString, qsizetype>& positions, const QString& name, NameOf nameOf)
{
    if (list.size() <= kListedOnly)
        return;
    if (list.size() == kListedOnly + 1) {
        reindex(list, positions, nameOf);
        return;
    }
    positions.insert(SettingsKey::foldedName(name), list.size() - 1);
}

const QString& nameOfValue(const std::pair<QString, SettingsValue>& entry)
{
    return entry.first;
}

} // namespace

qsizetype SettingsKey::valueIndex(const QString& name) const
{
    return find(m_values, m_valuePositions, name, nameOfValue);
}

qsizetype SettingsKey::subKeyIndex(const QString& name) const
{
    return find(m_subKeys, m_subKeyPositions, name, nameOfKey);
}

void SettingsKey::reindexValues()
{
    reindex(m_values, m_valuePositions, nameOfValue);
}

void SettingsKey::reindexSubKeys()
{
    reindex(m_subKeys, m_subKeyPositions, nameOfKey);
}

const SettingsValue* SettingsKey::value(const QString& name) const
{
    const qsizetype i = valueIndex(name);
    return i < 0 ? nullptr : &m_values.at(i).second;
}

void SettingsKey::setValue(const QString& name, const SettingsValue& value)
{
    const qsizetype i = valueIndex(name);
    if (i >= 0) {
        m_values[i].second = value;
        return;
    }
    m_values.append({name, value});
    indexAppended(m_values, m_valuePositions, name, nameOfValue);
}

bool SettingsKey::removeValue(const QString& name)
{
    const qsizetype i = valueIndex(name);
    if (i < 0)
        return false;
    m_values.removeAt(i);
    reindexValues();
    return true;
}

const SettingsKey* SettingsKey::subKey(const QString& name) const
{
    const qsizetype i = subKeyIndex(name);
    return i < 0 ? nullptr : &m_subKeys.at(i);
}

SettingsKey* SettingsKey::subKey(const QString& name)
{
    const qsizetype i = subKeyIndex(name);
    return i < 0 ? nullptr : &m_subKeys[i];
}

SettingsKey& SettingsKey::addSubKey(const QString& name)
{
    const qsizetype i = subKeyIndex(name);
    if (i >= 0)
        return m_subKeys[i];
    m_subKeys.append(SettingsKey(name));
    indexAppended(m_subKeys, m_subKeyPositions, name, nameOfKey);
    return m_subKeys.last();
}

void SettingsKey::setSubKey(const SettingsKey& key)
{
    const qsizetype i = subKeyIndex(key.m_name);
    if (i >= 0) {
        m_subKeys[i] = key;
        return;
    }
    m_subKeys.append(key);
    indexAppended(m_subKeys, m_subKeyPositions, key.m_name, nameOfKey);
}

bool SettingsKey::removeSubKey(const QString& name)
{
    const qsizetype i = subKeyIndex(name);
    if (i < 0)
        return false;
    m_subKeys.removeAt(i);
    reindexSubKeys();
    return true;
}

bool SettingsKey::removeEntry(const QString& name)
{
    const bool v = removeValue(name);
    const bool k = removeSubKey(name);
    return v || k;
}

bool SettingsKey::operator==(const SettingsKey& other) const
{
    return sameName(m_name, other.m_name) && m_values == other.m_values && m_subKeys == other.m_subKeys;
}

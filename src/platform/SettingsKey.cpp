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

qsizetype SettingsKey::valueIndex(const QString& name) const
{
    return m_valuePositions.value(foldedName(name), -1);
}

qsizetype SettingsKey::subKeyIndex(const QString& name) const
{
    return m_subKeyPositions.value(foldedName(name), -1);
}

void SettingsKey::reindexValues()
{
    m_valuePositions.clear();
    for (qsizetype i = 0; i < m_values.size(); ++i)
        m_valuePositions.insert(foldedName(m_values.at(i).first), i);
}

void SettingsKey::reindexSubKeys()
{
    m_subKeyPositions.clear();
    for (qsizetype i = 0; i < m_subKeys.size(); ++i)
        m_subKeyPositions.insert(foldedName(m_subKeys.at(i).m_name), i);
}

const SettingsValue* SettingsKey::value(const QString& name) const
{
    const qsizetype i = valueIndex(name);
    return i < 0 ? nullptr : &m_values.at(i).second;
}

void SettingsKey::setValue(const QString& name, const SettingsValue& value)
{
    const QString folded = foldedName(name);
    const auto at = m_valuePositions.constFind(folded);
    if (at == m_valuePositions.cend()) {
        m_valuePositions.insert(folded, m_values.size());
        m_values.append({name, value});
    } else {
        m_values[*at].second = value;
    }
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
    const QString folded = foldedName(name);
    const auto at = m_subKeyPositions.constFind(folded);
    if (at != m_subKeyPositions.cend())
        return m_subKeys[*at];
    m_subKeyPositions.insert(folded, m_subKeys.size());
    m_subKeys.append(SettingsKey(name));
    return m_subKeys.last();
}

void SettingsKey::setSubKey(const SettingsKey& key)
{
    const QString folded = foldedName(key.m_name);
    const auto at = m_subKeyPositions.constFind(folded);
    if (at == m_subKeyPositions.cend()) {
        m_subKeyPositions.insert(folded, m_subKeys.size());
        m_subKeys.append(key);
    } else {
        m_subKeys[*at] = key;
    }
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

#include "SettingsKey.h"

qsizetype SettingsKey::valueIndex(const QString& name) const
{
    for (qsizetype i = 0; i < m_values.size(); ++i) {
        if (sameName(m_values.at(i).first, name))
            return i;
    }
    return -1;
}

qsizetype SettingsKey::subKeyIndex(const QString& name) const
{
    for (qsizetype i = 0; i < m_subKeys.size(); ++i) {
        if (sameName(m_subKeys.at(i).m_name, name))
            return i;
    }
    return -1;
}

const SettingsValue* SettingsKey::value(const QString& name) const
{
    const qsizetype i = valueIndex(name);
    return i < 0 ? nullptr : &m_values.at(i).second;
}

void SettingsKey::setValue(const QString& name, const SettingsValue& value)
{
    const qsizetype i = valueIndex(name);
    if (i < 0)
        m_values.append({name, value});
    else
        m_values[i].second = value;
}

bool SettingsKey::removeValue(const QString& name)
{
    const qsizetype i = valueIndex(name);
    if (i < 0)
        return false;
    m_values.removeAt(i);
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
    return m_subKeys.last();
}

void SettingsKey::setSubKey(const SettingsKey& key)
{
    const qsizetype i = subKeyIndex(key.m_name);
    if (i < 0)
        m_subKeys.append(key);
    else
        m_subKeys[i] = key;
}

bool SettingsKey::removeSubKey(const QString& name)
{
    const qsizetype i = subKeyIndex(name);
    if (i < 0)
        return false;
    m_subKeys.removeAt(i);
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

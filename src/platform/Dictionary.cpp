#include "Dictionary.h"

#include <QDateTime>
#include <cmath>

Dictionary::Dictionary(std::initializer_list<std::pair<QVariant, QVariant>> entries)
{
    for (const auto& e : entries)
        insert(e.first, e.second);
}

// The hash key under which a dictionary key is found. Texts fold case; numbers compare by value
// (the integer 3 and the double 3.0 are one key); other kinds by type and text form.
QString Dictionary::lookupKey(const QVariant& key)
{
    switch (key.typeId()) {
    case QMetaType::QString:
        return QLatin1Char('s') + foldKey(key.toString());
    case QMetaType::QByteArray:
        return QLatin1Char('s') + foldKey(QString::fromUtf8(key.toByteArray()));
    case QMetaType::QChar:
        return QLatin1Char('s') + foldKey(QString(key.toChar()));
    case QMetaType::Bool:
        return key.toBool() ? QStringLiteral("b1") : QStringLiteral("b0");
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        return QLatin1Char('i') + QString::number(key.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        return QLatin1Char('i') + QString::number(key.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = key.toDouble();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e18)
            return QLatin1Char('i') + QString::number(static_cast<qint64>(d));
        return QLatin1Char('d') + QString::number(d, 'g', 17);
    }
    case QMetaType::QDateTime:
        return QLatin1Char('t') + QString::number(key.toDateTime().toMSecsSinceEpoch());
    case QMetaType::UnknownType:
        return QStringLiteral("n");
    default:
        return QLatin1Char('o') + QString::fromLatin1(key.typeName()) + QLatin1Char(':')
               + key.toString();
    }
}

void Dictionary::rebuildIndex()
{
    m_index.clear();
    m_index.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        m_index.insert(lookupKey(m_entries.at(i).key), i);
}

qsizetype Dictionary::indexOf(const QVariant& key) const
{
    return m_index.value(lookupKey(key), -1);
}

QVariant Dictionary::value(const QVariant& key, const QVariant& defaultValue) const
{
    const qsizetype i = indexOf(key);
    return i < 0 ? defaultValue : m_entries.at(i).value;
}

void Dictionary::insert(const QVariant& key, const QVariant& value)
{
    const QString lk = lookupKey(key);
    const auto it = m_index.constFind(lk);
    if (it != m_index.constEnd()) {
        m_entries[it.value()].value = value;
        return;
    }
    m_entries.append(Entry{key, value});
    m_index.insert(lk, m_entries.size() - 1);
}

bool Dictionary::remove(const QVariant& key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    rebuildIndex();
    return true;
}

void Dictionary::clear()
{
    m_entries.clear();
    m_index.clear();
}

QVariant Dictionary::keyAt(qsizetype index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).key : QVariant();
}

QVariant Dictionary::valueAt(qsizetype index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).value : QVariant();
}

QVariantList Dictionary::keys() const
{
    QVariantList out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.append(e.key);
    return out;
}

QVariantList Dictionary::values() const
{
    QVariantList out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.append(e.value);
    return out;
}

QStringList Dictionary::keyTexts() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.append(e.key.toString());
    return out;
}

bool Dictionary::operator==(const Dictionary& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Entry& a = m_entries.at(i);
        const Entry& b = other.m_entries.at(i);
        if (lookupKey(a.key) != lookupKey(b.key))
            return false;
        if (isDictionary(a.value) && isDictionary(b.value)) {
            if (fromVariant(a.value) != fromVariant(b.value))
                return false;
        } else if (a.value != b.value) {
            return false;
        }
    }
    return true;
}

bool Dictionary::isDictionary(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<Dictionary>();
}

Dictionary Dictionary::fromVariant(const QVariant& v, bool* ok)
{
    const bool is = isDictionary(v);
    if (ok)
        *ok = is;
    return is ? v.value<Dictionary>() : Dictionary();
}

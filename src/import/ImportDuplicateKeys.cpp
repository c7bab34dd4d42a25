#include "ImportDuplicateKeys.h"

#include "TK3Record.h"

ImportDuplicateKeys::ItemKeys ImportDuplicateKeys::KeysOf(const TK3Record& item)
{
    return {item.EAN, item.UPC, item.ISBN, item.MPN, item.SKU, item.Title};
}

QString ImportDuplicateKeys::NormaliseCode(const QString& text)
{
    return text.trimmed().toLower();
}

QString ImportDuplicateKeys::NormaliseTitle(const QString& text)
{
    QString key = NormaliseCode(text);
    key.remove(QLatin1Char(' '));
    return key;
}

QString ImportDuplicateKeys::normalise(Key key, const QString& text)
{
    if (text.isEmpty())
        return {};
    return key == Title ? NormaliseTitle(text) : NormaliseCode(text);
}

void ImportDuplicateKeys::Reserve(qsizetype items)
{
    for (QSet<QString>& set : mSets)
        set.reserve(items);
}

void ImportDuplicateKeys::Add(const ItemKeys& keys)
{
    for (int k = 0; k < KeyCount; ++k) {
        const QString key = normalise(Key(k), keys[size_t(k)]);
        if (!key.isEmpty())
            mSets[size_t(k)].insert(key);
    }
}

bool ImportDuplicateKeys::Contains(const ItemKeys& keys) const
{
    for (int k = 0; k < KeyCount; ++k) {
        if (mSets[size_t(k)].isEmpty())
            continue;
        const QString key = normalise(Key(k), keys[size_t(k)]);
        if (!key.isEmpty() && mSets[size_t(k)].contains(key))
            return true;
    }
    return false;
}

bool ImportDuplicateKeys::IsEmpty() const
{
    for (const QSet<QString>& set : mSets)
        if (!set.isEmpty())
            return false;
    return true;
}

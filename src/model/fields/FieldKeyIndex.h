#pragma once

#include <QHash>
#include <QString>

// A read-only map from field keys to values in which a key is found with one hash lookup, letter
// case ignored, without building a folded copy of the key: the hash folds each character as it goes
// and equal hashes are confirmed with a case-insensitive comparison.
template <typename T>
class FieldKeyIndex
{
public:
    void insert(const QString& key, const T& value) { m_map.insert(Key{key}, value); }
    // The value of the key, null when there is none.
    const T* find(const QString& key) const
    {
        const auto it = m_map.constFind(Key{key});
        return it == m_map.constEnd() ? nullptr : &it.value();
    }
    qsizetype size() const { return m_map.size(); }

private:
    struct Key {
        QString text;
        bool operator==(const Key& other) const
        {
            return text.compare(other.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const Key& key, size_t seed) noexcept
        {
            size_t h = seed ^ 0xcbf29ce484222325ULL;
            for (const QChar c : key.text) {
                const char16_t u = c.unicode();
                const char16_t folded = u < 0x80 ? ((u >= 'A' && u <= 'Z') ? char16_t(u | 0x20) : u)
                                                 : c.toCaseFolded().unicode();
                h = (h ^ folded) * 0x100000001b3ULL;
            }
            return h;
        }
    };
    QHash<Key, T> m_map;
};

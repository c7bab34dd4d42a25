#pragma once

#include <QString>

// A comparison of two texts for SortLibrary: negative when a sorts before b, zero when they are
// equal, positive when a sorts after b.
class StringComparator
{
public:
    virtual ~StringComparator() = default;
    virtual qint64 Compare(const QString& a, const QString& b) const = 0;
};

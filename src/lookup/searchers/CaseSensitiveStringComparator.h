#pragma once

#include "StringComparator.h"

// Byte order of the UTF-8 forms, bytes compared as unsigned numbers; a prefix sorts first. So every
// upper-case ASCII letter sorts before every lower-case one, and "=" after digits, before letters.
// Results are -1, 0 or 1.
class CaseSensitiveStringComparator : public StringComparator
{
public:
    qint64 Compare(const QString& a, const QString& b) const override;
};

#include "CaseSensitiveStringComparator.h"

#include <QByteArray>

#include <cstring>

qint64 CaseSensitiveStringComparator::Compare(const QString& a, const QString& b) const
{
    const QByteArray left = a.toUtf8();
    const QByteArray right = b.toUtf8();
    const qsizetype common = qMin(left.size(), right.size());
    const int bytes = common > 0 ? std::memcmp(left.constData(), right.constData(), size_t(common)) : 0;
    if (bytes != 0)
        return bytes < 0 ? -1 : 1;
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}

#include "GlobalLocalization.h"

namespace GlobalLocalization {

namespace {
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QString LocalizeQOZ(const QString& text, const QStringList& values)
{
    if (values.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('^') || i + 1 >= n || !isAsciiDigit(text.at(i + 1))) {
            result += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isAsciiDigit(text.at(end)))
            ++end;
        bool matched = false;
        // Longest index first; an index is written without leading zeros, as "^0" to "^N" are.
        for (qsizetype length = end - i - 1; length >= 1 && !matched; --length) {
            const QStringView digits = QStringView(text).mid(i + 1, length);
            if (length > 1 && digits.front() == QLatin1Char('0'))
                continue;
            bool ok = false;
            const qlonglong index = digits.toLongLong(&ok);
            if (ok && index >= 0 && index < values.size()) {
                result += values.at(qsizetype(index));
                i += 1 + length;
                matched = true;
            }
        }
        if (!matched) {
            result += c;
            ++i;
        }
    }
    return result;
}

} // namespace GlobalLocalization

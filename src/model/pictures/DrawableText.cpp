#include "DrawableText.h"

namespace DrawableText {

QString Prefix(const QString& text)
{
    if (text.size() <= kLongestDrawnText)
        return text;
    qsizetype length = kLongestDrawnText;
    // A character beyond the BMP is two units: the cut goes before it, never between them.
    if (text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.first(length);
}

bool IsBreak(QChar c)
{
    const char16_t u = c.unicode();
    return c.isSpace() && u != 0x00A0 && u != 0x2007 && u != 0x202F;
}

bool HoldsRunLongerThan(QStringView text, qsizetype most)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        if (IsBreak(c)) {
            run = 0;
        } else if (++run > most) {
            return true;
        }
    }
    return false;
}

QTextOption::WrapMode WrapModeFor(QStringView text)
{
    return HoldsRunLongerThan(text, kLongestWrappedRun) ? QTextOption::WrapAnywhere
                                                        : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace DrawableText

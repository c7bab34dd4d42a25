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

} // namespace DrawableText

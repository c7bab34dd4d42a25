#pragma once

#include <QString>

// What of an outside text (a title, a name, a field) is handed to text layout. Laying out a text
// costs time in proportion to its length, and a cell, a caption or a header line shows at most a
// few hundred characters of it: a 50 MB title laid out whole on every paint freezes the window for
// seconds. Every place that draws a text it did not write itself lays out this much of it and lets
// its clip or its elision end the line; the text itself stays whole wherever it is stored.
namespace DrawableText {

// The most UTF-16 units a drawn text is given: more than the widest cell or line shows at the
// narrowest glyphs, and laid out in well under a millisecond.
constexpr qsizetype kLongestDrawnText = 4096;

// The start of text that can show, at most kLongestDrawnText units (one less where the cut would
// part a surrogate pair); text itself when it is no longer.
QString Prefix(const QString& text);

} // namespace DrawableText

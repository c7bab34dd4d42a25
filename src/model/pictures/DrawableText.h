#pragma once

#include <QString>
#include <QStringView>
#include <QTextOption>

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

// The longest run of characters without a break that still wraps at word boundaries. Qt lays out
// a word too long for its line in time that grows with the square of its length (a run of 300,000
// takes seconds, one of 1,000,000 minutes): a text that holds a longer run wraps anywhere, and is
// laid out whole all the same.
constexpr qsizetype kLongestWrappedRun = 10'000;

// Where a line may break: white space, the paragraph and line separators included, but not the
// spaces that join their neighbours.
bool IsBreak(QChar c);

// Whether text holds more than most characters in a row without a break.
bool HoldsRunLongerThan(QStringView text, qsizetype most);

// How a whole text is wrapped: at word boundaries (inside a word only where it is wider than the
// line on its own), or anywhere where it holds a run longer than kLongestWrappedRun.
QTextOption::WrapMode WrapModeFor(QStringView text);

} // namespace DrawableText

#pragma once

#include <QList>
#include <QStringList>

// One row of a delimited file as a reader delivers it: the field texts in column order, the first
// column at index 0. The CSV and text import pages and the borrower text import produce these.
struct GenericImportRecord {
    QStringList Fields;

    // The rows of a text: cut at every record delimiter, each row at every field delimiter, both
    // literal and with case. An empty delimiter cuts nothing. A record delimiter at the very end
    // ends the last row and starts none (nearly every text file ends with a line break); a blank
    // row elsewhere stays a row of one empty field. removeQuotes drops one pair of double quotes
    // that enclose a whole field (a field of one quote becomes empty); quotes mean nothing else.
    static QList<GenericImportRecord> ParseDelimitedText(const QString& text, const QString& recordDelimiter,
                                                         const QString& fieldDelimiter, bool removeQuotes);
};

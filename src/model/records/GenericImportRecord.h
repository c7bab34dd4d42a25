#pragma once

#include <QList>
#include <QStringList>

// One row of a delimited file as a reader delivers it: the field texts in column order, the first
// column at index 0. The CSV and text import pages and the borrower text import produce these.
struct GenericImportRecord {
    // The most fields of one record a reader keeps. Only the first few take a destination, and a
    // record browser lists no more than these; a line of millions of fields (a binary file picked
    // by mistake) would otherwise fill memory. The fields past them are counted, not kept.
    static constexpr qsizetype kMostKeptFields = 10'000;

    QStringList Fields;
    // How many fields of the record were read past the kept ones and dropped.
    qint64 FieldsNotKept = 0;

    // The rows of a text: cut at every record delimiter, each row at every field delimiter, both
    // literal and with case. An empty delimiter cuts nothing. A record delimiter at the very end
    // ends the last row and starts none (nearly every text file ends with a line break); a blank
    // row elsewhere stays a row of one empty field. With removeQuotes, a field that begins with a
    // double quote and whose closing quote (the first one not doubled) ends it is one field without
    // its quotes, delimiters and line ends inside it included, and "" inside it is one quote; any
    // other field is cut at the next delimiter and loses one pair of quotes enclosing it (a field of
    // one quote becomes empty). Without it, quotes are text. A row keeps its first kMostKeptFields
    // fields.
    static QList<GenericImportRecord> ParseDelimitedText(const QString& text, const QString& recordDelimiter,
                                                         const QString& fieldDelimiter, bool removeQuotes);
};

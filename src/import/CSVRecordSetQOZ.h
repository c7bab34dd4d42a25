#pragma once

#include "CSVFieldQOZ.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Reads comma-separated text one record at a time, as RFC 4180 describes it: fields in double
// quotes may hold commas, line ends and doubled quotes; a line end outside quotes ends the record
// (CR LF, a lone CR and a lone LF each count as one). Only comma, double quote, CR and LF mean
// anything; every other character passes through unchanged.
//
// Malformed text is read the way spreadsheets read it, never refused: a quote inside an unquoted
// field is an ordinary character, a character after a closing quote continues the field unquoted,
// and a quoted field left open at the end of the text keeps what it holds. An empty last field at
// the very end of the text is no field.
//
// Positioned on the first record when constructed; MoveNext moves to the next one.
class CSVRecordSetQOZ
{
public:
    // With unifyLineEnds, a line end inside a quoted field (CR LF, CR or LF) comes out as the
    // platform's line end, as if the text had been read with its line ends unified first. A record
    // keeps no more than fieldLimit fields (negative: all); the ones past it are read and counted
    // only, so a line of millions of fields costs no list of them.
    explicit CSVRecordSetQOZ(const QString& text, bool unifyLineEnds = false, qsizetype fieldLimit = -1);

    // Rewinds and reads the first record; false when the text holds none.
    bool MoveFirst();
    // Reads the next record; false, leaving no current record, at the end of the text.
    bool MoveNext();
    // True when nothing is left to read (already so while the last record is current).
    bool EOF_() const;
    qint64 FieldCount() const { return currentRow.size(); }
    // Field index of the current record; null when out of range.
    std::unique_ptr<CSVFieldQOZ> ColumnAt(qint64 index) const;
    // The fields of the current record as text.
    QStringList Fields() const { return currentRow; }
    // The fields of the current record read past the field limit.
    qint64 FieldsDropped() const { return droppedFields; }

private:
    // The text is scanned in runs between the characters that mean something, and every run is
    // copied at once: a field of one run costs one allocation.
    void appendRun(const QChar* from, qsizetype length);
    void endField();

    QString xText;
    bool hasData = false;
    bool unifyLineEnds = false;
    QString lineEnd;
    qsizetype ReadPosition = 0;
    QString fieldBuffer;
    QStringList currentRow;
    qsizetype fieldLimit = -1;
    qint64 droppedFields = 0;
};

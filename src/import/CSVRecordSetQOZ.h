#pragma once

#include "CSVFieldQOZ.h"

#include <QByteArray>
#include <QList>

#include <memory>

// Reads comma-separated text one record at a time, as RFC 4180 describes it: fields in double
// quotes may hold commas, line ends and doubled quotes; a line end outside quotes ends the record
// (CR LF, a lone CR and a lone LF each count as one). Works on bytes: only comma, double quote, CR
// and LF mean anything, so UTF-8 passes through unchanged.
//
// Malformed text is read the way spreadsheets read it, never refused: a quote inside an unquoted
// field is an ordinary character, a byte after a closing quote continues the field unquoted, and
// a quoted field left open at the end of the text keeps its bytes.
//
// Positioned on the first record when constructed; MoveNext moves to the next one.
class CSVRecordSetQOZ
{
public:
    explicit CSVRecordSetQOZ(const QString& text);

    // Rewinds and reads the first record; false when the text holds none.
    bool MoveFirst();
    // Reads the next record; false, leaving no current record, at the end of the text.
    bool MoveNext();
    // True when no bytes are left to read (already so while the last record is current).
    bool EOF_() const;
    qint64 FieldCount() const { return currentRow.size(); }
    // Field index of the current record; null when out of range.
    std::unique_ptr<CSVFieldQOZ> ColumnAt(qint64 index) const;
    // The fields of the current record as text.
    QStringList Fields() const;

private:
    int ReadByte() { return uchar(xBinary.at(ReadPosition++)); }
    void newField(const QByteArray& value) { currentRow.append(value); }

    QByteArray xBinary;
    bool hasData = false;
    qint64 ReadPosition = 0;
    QByteArray fieldBuffer;
    QList<QByteArray> currentRow;
    qint64 CurrentState = 1;
};

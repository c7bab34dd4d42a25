#include "CSVRecordSetQOZ.h"

#include <QStringList>

namespace {

enum State : qint64 {
    StartOfField = 1,
    Unquoted = 2,
    Quoted = 5,
    QuoteInQuoted = 6,
};

constexpr int kComma = 0x2C;
constexpr int kQuote = 0x22;
constexpr int kLF = 0x0A;
constexpr int kCR = 0x0D;

} // namespace

CSVRecordSetQOZ::CSVRecordSetQOZ(const QString& text)
{
    if (text.isEmpty())
        return;
    xBinary = text.toUtf8();
    hasData = true;
    MoveFirst();
}

bool CSVRecordSetQOZ::MoveFirst()
{
    ReadPosition = 0;
    return MoveNext();
}

bool CSVRecordSetQOZ::EOF_() const
{
    return !hasData || ReadPosition >= xBinary.size();
}

bool CSVRecordSetQOZ::MoveNext()
{
    currentRow.clear();
    fieldBuffer.clear();
    CurrentState = StartOfField;
    if (!hasData || ReadPosition >= xBinary.size())
        return false;

    const qint64 size = xBinary.size();
    const auto appendField = [this] {
        newField(fieldBuffer);
        fieldBuffer.clear();
    };
    // CR LF and a lone CR are one line end each (a lone LF is one as well).
    const auto crLookAhead = [this, size] {
        if (ReadPosition < size && uchar(xBinary.at(ReadPosition)) == kLF)
            ++ReadPosition;
    };
    bool ended = false;
    while (!ended && ReadPosition < size) {
        const int byte = ReadByte();
        switch (CurrentState) {
        case StartOfField:
            if (byte == kComma) {
                appendField();
            } else if (byte == kQuote) {
                CurrentState = Quoted;
            } else if (byte == kLF || byte == kCR) {
                appendField();
                if (byte == kCR)
                    crLookAhead();
                ended = true;
            } else {
                fieldBuffer.append(char(byte));
                CurrentState = Unquoted;
            }
            break;
        case Unquoted:
            if (byte == kComma) {
                appendField();
                CurrentState = StartOfField;
            } else if (byte == kLF || byte == kCR) {
                appendField();
                if (byte == kCR)
                    crLookAhead();
                ended = true;
            } else {
                // A quote inside an unquoted field is an ordinary character.
                fieldBuffer.append(char(byte));
            }
            break;
        case Quoted:
            if (byte == kQuote)
                CurrentState = QuoteInQuoted;
            else
                fieldBuffer.append(char(byte));
            break;
        case QuoteInQuoted:
            if (byte == kQuote) {
                fieldBuffer.append(char(kQuote));
                CurrentState = Quoted;
            } else if (byte == kComma) {
                appendField();
                CurrentState = StartOfField;
            } else if (byte == kLF || byte == kCR) {
                appendField();
                if (byte == kCR)
                    crLookAhead();
                ended = true;
            } else {
                // Text after the closing quote continues the field, unquoted.
                fieldBuffer.append(char(byte));
                CurrentState = Unquoted;
            }
            break;
        }
    }
    // The end of the text ends the last field; a quoted field left open keeps what it read.
    if (!ended && !fieldBuffer.isEmpty())
        newField(fieldBuffer);
    return true;
}

std::unique_ptr<CSVFieldQOZ> CSVRecordSetQOZ::ColumnAt(qint64 index) const
{
    if (index < 0 || index >= currentRow.size())
        return nullptr;
    return std::make_unique<CSVFieldQOZ>(currentRow.at(index));
}

QStringList CSVRecordSetQOZ::Fields() const
{
    QStringList fields;
    fields.reserve(currentRow.size());
    for (const QByteArray& field : currentRow)
        fields.append(QString::fromUtf8(field));
    return fields;
}

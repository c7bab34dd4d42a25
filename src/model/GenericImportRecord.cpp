#include "GenericImportRecord.h"

namespace {

QStringList cut(const QString& text, const QString& delimiter)
{
    return delimiter.isEmpty() ? QStringList{text} : text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

} // namespace

QList<GenericImportRecord> GenericImportRecord::ParseDelimitedText(const QString& text, const QString& recordDelimiter,
                                                                   const QString& fieldDelimiter, bool removeQuotes)
{
    QList<GenericImportRecord> records;
    if (text.isEmpty())
        return records;
    QStringList pieces = cut(text, recordDelimiter);
    if (pieces.size() > 1 && pieces.constLast().isEmpty())
        pieces.removeLast();
    records.reserve(pieces.size());
    for (const QString& piece : std::as_const(pieces)) {
        GenericImportRecord record;
        record.Fields = cut(piece, fieldDelimiter);
        if (removeQuotes) {
            for (QString& field : record.Fields) {
                if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
            }
        }
        records.append(std::move(record));
    }
    return records;
}

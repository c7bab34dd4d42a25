#include "GenericImportRecord.h"

namespace {

// Where needle next occurs in text at or after from, with case; -1 when nowhere. The first
// character is looked for with the library's fast single-character search, the rest compared there.
qsizetype findFrom(QStringView text, qsizetype from, QStringView needle)
{
    const QChar first = needle.front();
    const QStringView rest = needle.sliced(1);
    for (;;) {
        const qsizetype at = text.indexOf(first, from, Qt::CaseSensitive);
        if (at < 0 || rest.isEmpty())
            return at;
        if (text.size() - at - 1 < rest.size())
            return -1;
        if (text.sliced(at + 1, rest.size()) == rest)
            return at;
        from = at + 1;
    }
}

// The fields of one row, cut at every field delimiter as QString::split cuts, empty parts kept;
// past the kept ones, fields are only counted.
void cutFields(QStringView row, QStringView delimiter, GenericImportRecord& record)
{
    QStringList& fields = record.Fields;
    const auto add = [&](QStringView field) {
        if (fields.size() < GenericImportRecord::kMostKeptFields)
            fields.append(field.toString());
        else
            ++record.FieldsNotKept;
    };
    if (delimiter.isEmpty()) {
        add(row);
        return;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = findFrom(row, start, delimiter);
        if (at < 0)
            break;
        add(row.sliced(start, at - start));
        start = at + delimiter.size();
    }
    add(row.sliced(start));
}

} // namespace

QList<GenericImportRecord> GenericImportRecord::ParseDelimitedText(const QString& text, const QString& recordDelimiter,
                                                                   const QString& fieldDelimiter, bool removeQuotes)
{
    QList<GenericImportRecord> records;
    if (text.isEmpty())
        return records;
    // The rows are cut straight into their fields: each field is copied out of the text once, with
    // no copy of the whole row between.
    const QStringView all(text);
    const auto addRow = [&](QStringView row) {
        GenericImportRecord record;
        cutFields(row, fieldDelimiter, record);
        if (removeQuotes) {
            for (QString& field : record.Fields) {
                if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
                    field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
            }
        }
        records.append(std::move(record));
    };
    if (recordDelimiter.isEmpty()) {
        addRow(all);
        return records;
    }
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = findFrom(all, start, recordDelimiter);
        if (at < 0)
            break;
        addRow(all.sliced(start, at - start));
        start = at + recordDelimiter.size();
    }
    // A delimiter at the very end ends the last row and starts none. (start is past a delimiter
    // here whenever it is not 0.)
    if (start == 0 || start < all.size())
        addRow(all.sliced(start));
    return records;
}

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

// Where a delimiter next occurs at or after a position, remembered: the quoted reading asks again
// after every field, and a delimiter found (or found nowhere) further on is still the answer for
// any position before it, so the text is searched once for each delimiter.
class NextDelimiter
{
public:
    NextDelimiter(QStringView text, QStringView delimiter) : mText(text), mDelimiter(delimiter) {}

    qsizetype from(qsizetype at)
    {
        if (mDelimiter.isEmpty())
            return -1;
        const bool stillTrue = mSearched && mSearchedFrom <= at && (mFound < 0 || mFound >= at);
        if (!stillTrue) {
            mFound = findFrom(mText, at, mDelimiter);
            mSearchedFrom = at;
            mSearched = true;
        }
        return mFound;
    }

private:
    QStringView mText;
    QStringView mDelimiter;
    qsizetype mFound = -1;
    qsizetype mSearchedFrom = 0;
    bool mSearched = false;
};

// One pair of double quotes that encloses a whole field goes; a field of one quote is empty.
void dropEnclosingQuotes(QString& field)
{
    if (field.startsWith(QLatin1Char('"')) && field.endsWith(QLatin1Char('"')))
        field = field.size() >= 2 ? field.mid(1, field.size() - 2) : QString();
}

// The rows of a text whose fields may be quoted, as spreadsheets and address books write them: a
// field that begins with a double quote runs to its closing quote (the first one not doubled), so
// the delimiters and line ends inside it are its text, and "" inside it is one quote. It is taken so
// only where the closing quote ends the field (a delimiter or the end of the text follows); any other
// field (text after the closing quote, or no closing quote at all) is cut at the next delimiter and
// loses enclosing quotes as a plain field does, so that a stray quote does not swallow the rows after
// it. Every search stops at the next quote or delimiter: the text is read in one pass.
void cutQuotedRows(QStringView all, QStringView recordDelimiter, QStringView fieldDelimiter,
                   QList<GenericImportRecord>& records)
{
    const qsizetype n = all.size();
    NextDelimiter nextRecord(all, recordDelimiter);
    NextDelimiter nextField(all, fieldDelimiter);
    NextDelimiter nextQuote(all, u"\"");
    GenericImportRecord record;
    // Whether the next field is kept; past the kept ones a field is only counted, never copied.
    const auto keeps = [&record] {
        if (record.Fields.size() < GenericImportRecord::kMostKeptFields)
            return true;
        ++record.FieldsNotKept;
        return false;
    };
    const auto endsWith = [&](qsizetype at, QStringView delimiter) {
        return !delimiter.isEmpty() && all.sliced(at).startsWith(delimiter);
    };
    qsizetype pos = 0;
    for (;;) {
        // pos is where a field begins. What ends it: the end of the text, a field delimiter, or a
        // record delimiter (which also ends the record).
        qsizetype end = -1;
        bool endsRecord = false;
        if (pos < n && all[pos] == u'"') {
            qsizetype close = nextQuote.from(pos + 1);
            while (close >= 0 && close + 1 < n && all[close + 1] == u'"')
                close = nextQuote.from(close + 2);
            if (close >= 0) {
                const qsizetype after = close + 1;
                if (after == n || endsWith(after, recordDelimiter) || endsWith(after, fieldDelimiter)) {
                    if (keeps())
                        record.Fields.append(all.sliced(pos + 1, close - pos - 1).toString().replace(
                            QStringLiteral("\"\""), QStringLiteral("\"")));
                    end = after;
                    endsRecord = after == n || endsWith(after, recordDelimiter);
                }
            }
        }
        if (end < 0) {
            const qsizetype atRecord = nextRecord.from(pos);
            const qsizetype atField = nextField.from(pos);
            // A field delimiter counts only where it lies wholly before the record's end, as in a
            // row cut out first.
            const bool fieldFirst =
                atField >= 0 && (atRecord < 0 || atField + fieldDelimiter.size() <= atRecord);
            end = fieldFirst ? atField : (atRecord >= 0 ? atRecord : n);
            endsRecord = !fieldFirst;
            if (keeps()) {
                QString field = all.sliced(pos, end - pos).toString();
                dropEnclosingQuotes(field);
                record.Fields.append(std::move(field));
            }
        }
        if (end == n) {
            records.append(std::move(record));
            return;
        }
        if (!endsRecord) {
            pos = end + fieldDelimiter.size();
            continue;
        }
        records.append(std::move(record));
        record = GenericImportRecord();
        pos = end + recordDelimiter.size();
        // A record delimiter at the very end ends the last row and starts none.
        if (pos == n)
            return;
    }
}

} // namespace

QList<GenericImportRecord> GenericImportRecord::ParseDelimitedText(const QString& text, const QString& recordDelimiter,
                                                                   const QString& fieldDelimiter, bool removeQuotes)
{
    QList<GenericImportRecord> records;
    if (text.isEmpty())
        return records;
    const QStringView all(text);
    if (removeQuotes) {
        cutQuotedRows(all, recordDelimiter, fieldDelimiter, records);
        return records;
    }
    // The rows are cut straight into their fields: each field is copied out of the text once, with
    // no copy of the whole row between.
    const auto addRow = [&](QStringView row) {
        GenericImportRecord record;
        cutFields(row, fieldDelimiter, record);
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

#pragma once

#include "Dictionary.h"

#include <QString>
#include <QStringList>

class TK3Record;

// The vocabulary of item fields: which field keys (data providers) each record kind has and in
// which order, the kinds and their English names, which kind owns a key, the variant type code of
// each key's value and the English label of every key. Nothing here reads or changes an item of a
// library; every answer is a new list or dictionary that the caller owns. Safe from any thread.
namespace ItemFieldCatalogue {

// The keys of a kind in catalogue order: recordType is a kind (0, 1, 3 to 7), -1 for every kind, any
// other value for no kind (the common keys only). forSearch and forDisplay each leave out the
// internal keys; kindFieldsOnly leaves out the common keys; assignableOnly leaves out the computed
// and internal keys, LinkToFile and z_MovieVideoFormat.
QStringList GetAllDataProviders(bool forSearch, qint64 recordType, bool kindFieldsOnly, bool forDisplay,
                                bool assignableOnly);

// Kind -> English name, seven entries in the order of the names: 1, 4, 7, 0, 3, 5, 6.
Dictionary GetAllRecordTypes();

// 0 "Movie", 1 "Book", 3 "Music", 4 "Electronics", 5 "Software", 6 "Video Game",
// 7 "Miscellaneous"; any other kind gives empty text.
QString RecordType2English(qint64 recordType);

// The kind whose own keys include the key (letter case ignored); -1 for common keys and unknown keys.
qint64 RecordTypeForDataProvider(const QString& key);

// The variant type code of the key's value (letter case ignored): the code that a field value of a
// fresh item carries for it; -1 for the loan keys; 0 for a key no field answers.
qint64 DataProvider2VarType(const QString& key);
// Whether the key's values are dates, whatever their type code: the stored date fields (Date
// Added, Purchase Date, the release and publication dates, ...) and the loan dates.
bool DataProviderHoldsDates(const QString& key);

// Key -> English label, the whole label table (153 entries) in its fixed order.
Dictionary DataProviderAsEnglish_Dict();
// The key's English label (letter case of the key ignored); the key itself when it has none.
QString DataProvider2English(const QString& key);
// One entry per distinct key: key -> label, inserted in ascending order of the labels (letter case
// ignored; equal labels keep the order of their keys' first appearance).
Dictionary DataProviders2SortedEnglish(const QStringList& keys);

// The display text of the item's "Title" (its name: "Apple Tree, The", "unnamed book" for an
// untitled book) in its single-line form (line endings become blanks), as the borrower lists show
// and sort it.
QString TitleForDisplay(const TK3Record& item);

// Every line ending (CR LF, lone CR, lone LF) replaced by one blank.
QString SingleLine(const QString& text);
// The same for n units of text, UTF-16 or UTF-8 (line endings are ASCII in both), appended to
// line: a buffer of Char with reserve and append (QString, QVarLengthArray).
template <typename Char, typename Line>
void SingleLineInto(const Char* text, qsizetype n, Line& line)
{
    line.reserve(line.size() + n);
    for (qsizetype i = 0; i < n; ++i) {
        const Char c = text[i];
        if (c == Char(u'\r')) {
            if (i + 1 < n && text[i + 1] == Char(u'\n'))
                ++i;
            line.append(Char(u' '));
        } else if (c == Char(u'\n')) {
            line.append(Char(u' '));
        } else {
            line.append(c);
        }
    }
}

} // namespace ItemFieldCatalogue

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Dictionary;

// Small value helpers: numbers, flags and integer lists as text, text of any origin made into
// proper text, and any variant value as readable text.
namespace UniversalExtension {

// The platform's line ending (CR LF on Windows, LF elsewhere).
QString EndOfLineQOZ();

// True when the whole text reads as one decimal number (sign, decimals and exponent allowed).
bool IsNumericQOZ(const QString& text);
// The leading number of a text, 0 when it has none ("12abc" gives 12, "x" gives 0).
double ValQOZ(const QString& text);

// A number as display text with the user's regional separators. decimals -1 means automatic: a
// whole number is written without separators, otherwise at most two decimals without trailing
// zeros. decimals 0 or below (other than -1) writes no decimals.
QString Double2StrQOZ(double value, bool thousands, qint64 decimals);
// A number as text to store: locale-independent ("." as decimal point, no grouping), the shortest
// text that reads back to exactly the same number with QString::toDouble.
QString Double2StoreStrQOZ(double value);
// A single-precision number as text to store: the shortest text that reads back to the same float,
// "." as decimal point in any locale; "nan", "inf" and "-inf" for the special values.
QString Single2StoreStrQOZ(float value);
// Reads a stored number given as UTF-8 bytes (as a database hands them out): the same answer as
// QString::toDouble on the same text (ok false when it is not a number). Fast for the texts
// Double2StoreStrQOZ writes, which is what a document load reads by the million.
double StoreStr2DoubleQOZ(QByteArrayView utf8, bool* ok = nullptr);
// A whole number as display text, with the regional thousands separator when asked. Exact over the
// whole range of the type.
QString Int2StrQOZ(qint32 value, bool thousands);
QString Int2StrQOZ(qint64 value, bool thousands);

// "Yes" or "No", never translated.
QString ToEnglishQOZ(bool value);

// Plain decimal digits joined with the separator.
QString JoinIntegerArrayQOZ(const QList<qint64>& values, const QString& separator);
// Splits at every separator; each part reads as its leading number truncated toward zero (0 when it
// has none). An empty text gives an empty list.
QList<qint64> SplitIntegerArrayQOZ(const QString& text, const QString& separator);

// Where the first count characters of the text end, in UTF-16 units: a character outside the basic
// plane takes two and is never cut in half. The text's size when it holds count characters or fewer.
qsizetype EndOfCharacters(QStringView text, qsizetype count);

// The invisible marks that set the direction of the text around them (the Arabic letter mark, the
// left-to-right and right-to-left marks): right-to-left locales write them with a minus sign, and
// right-to-left spreadsheets and pages around a number or a day.
bool IsDirectionMarkQOZ(QChar c);
bool IsBlankOrDirectionMarkQOZ(QChar c);
// The text without the blanks and direction marks at either end.
QStringView TrimmedOfDirectionMarksQOZ(QStringView text);

// Text already decoded comes back as it is.
QString EnsureUTF8EncodingQOZ(const QString& text);
// Bytes of unknown encoding made into text: a byte-order mark decides; else UTF-16 when the bytes
// show the clear NUL pattern of UTF-16 text; else UTF-8 when the bytes are valid UTF-8; else
// Windows-1252. NUL characters are removed.
QString EnsureUTF8EncodingQOZ(const QByteArray& bytes);
// Percent escapes decoded, then the bytes made into text as above.
QString DecodingFromURLQOZ(const QString& text);

QStringList CloneArrayStringQOZ(const QStringList& values);

// The text case-folded, exactly as QString::toCaseFolded gives it, at a fraction of the cost for
// the texts of the Basic Multilingual Plane that titles and keys nearly always are.
QString CaseFoldedQOZ(const QString& text);

// The last part of a registry path ("A\\B\\C" gives "C").
QString FolderNameQOZ(const QString& registryPath);

// Any variant as readable text: Nil gives "", a Boolean "Yes" or "No", a date its nice date with
// time, numbers their display text without grouping, bytes "<01 AB FF>", a dictionary
// {"key" => "value",...}, an array its elements' texts one per line; anything else "".
// The flag does not change the text.
QString StringValueQOZ(const QVariant& value, bool flag);

// The array held by a variant as a list of variants (integers become qint64; nested arrays become
// nested lists). A variant that holds no array gives an empty list.
QVariantList ArrayValueQOZ(const QVariant& value);
// The same array with each element's plain text; elements without plain text are left out.
QStringList ArrayValueAsStringQOZ(const QVariant& value);

// The entry under key as a list of dictionaries: a single dictionary, or the dictionaries among
// the elements of an array. Anything else gives an empty list.
QList<Dictionary> LookupDictionariesQOZ(const Dictionary& dictionary, const QString& key);
// The entry under key as a list of texts (see ArrayValueAsStringQOZ); empty when it is no array.
QStringList LookupStringsQOZ(const Dictionary& dictionary, const QString& key);

} // namespace UniversalExtension

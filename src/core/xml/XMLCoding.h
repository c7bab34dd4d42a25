#pragma once

#include <QByteArray>
#include <QString>

// Value codings shared by the XML helpers and the settings store.
namespace XMLCoding {

// Percent-encoding of any bytes: everything but ASCII letters, digits and "-._~" becomes "%" and
// two hexadecimal digits, so the result is plain ASCII. Texts are encoded as their UTF-8 bytes.
QByteArray EncodingToURL(const QByteArray& bytes);
QString EncodingToURL(const QString& text);
// Reverses the percent-encoding byte for byte ("+" stays "+"); malformed escapes stay as they are.
QByteArray DecodingFromURL(const QByteArray& encoded);
QByteArray DecodingFromURL(const QString& encoded);
// The lenient number reading of stored texts (UniversalExtension::ValQOZ) truncated toward zero
// and clamped to the 64-bit range. A plain integer text reads exactly, beyond 2^53 too.
qint64 LenientInteger(const QString& text);

// A number stored as text: locale-independent, the shortest text that reads back to exactly the
// same double.
QString NumberToStoredText(double value);
// Reads such a text back. Older stores wrote the regional decimal comma ("2,5"): a text with a
// comma and no point reads the comma as the decimal point.
double StoredTextToNumber(const QString& text);

// Flag texts: false for the empty text, "false", "no", "off" (any letter case) and any number equal
// to zero; true for every other text.
bool TextToBoolean(const QString& text);

// HTML character references (named ones of HTML 4 and the numeric forms) replaced by their
// characters; unknown references stay as they are.
QString DecodingFromHTML(const QString& text);
// Text made safe inside HTML elements and in quoted attributes of either kind: "&", "<", ">", '"'
// and "'" become character references. Everything else, line ends included, stays as it is.
QString EncodingToHTML(const QString& text);
// The character a named HTML 4 character reference stands for ("plusmn" gives U+00B1; names keep
// their letter case); 0 for a name that is none.
char32_t HTMLEntityCodePoint(const QString& name);

// Whether text is a valid XML 1.0 element name (no namespaces checked).
bool IsXMLName(const QString& text);

} // namespace XMLCoding

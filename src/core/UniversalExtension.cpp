#include "UniversalExtension.h"

#include "Dictionary.h"
#include "ExtensionDate.h"
#include "FolderItem.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSequentialIterable>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace UniversalExtension {

namespace {

const QRegularExpression& numberPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    return pattern;
}

// The same number, without the anchor at the start of the text: matched at an offset (with
// AnchorAtOffsetMatchOption) it starts there, where "^" would never match.
const QRegularExpression& numberAtOffsetPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("[+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+)(?:[eE][+-]?\\d+)?"));
    return pattern;
}

// Inserts the group separator between every three integer digits.
QString grouped(const QString& digits, const QString& separator)
{
    QString result;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return result;
}

bool hasNonZeroDigit(const QString& digits)
{
    for (const QChar c : digits) {
        if (c.isDigit() && c != QLatin1Char('0'))
            return true;
    }
    return false;
}

// The value with the given number of decimals, the user's regional separators and, when asked,
// grouping of the integer digits in threes. A minus sign only when the written value is not zero.
QString formatFixed(double value, int places, bool thousands)
{
    const QLocale locale;
    if (!std::isfinite(value))
        return locale.toString(value);
    const QString plain = QString::number(std::fabs(value), 'f', places);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString integerDigits = point < 0 ? plain : plain.left(point);
    const QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    QString text = thousands ? grouped(integerDigits, locale.groupSeparator()) : integerDigits;
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    if (value < 0 && hasNonZeroDigit(plain))
        text.prepend(locale.negativeSign());
    return text;
}

QString formatInteger(bool negative, quint64 magnitude, bool thousands)
{
    const QLocale locale;
    const QString digits = QString::number(magnitude);
    QString text = thousands ? grouped(digits, locale.groupSeparator()) : digits;
    if (negative && magnitude != 0)
        text.prepend(locale.negativeSign());
    return text;
}

// Windows-1252 characters for the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
// The five bytes the code page leaves undefined keep their Latin-1 control character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        text += (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

bool decodeStrict(QStringDecoder::Encoding encoding, const QByteArray& bytes, QString* text)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    *text = decoder.decode(bytes);
    return !decoder.hasError();
}

// UTF-16 without a byte-order mark is recognised only by its NUL pattern: most characters of
// ordinary text have one zero byte, always on the same side of the pair.
bool looksLikeUtf16(const QByteArray& bytes, bool* littleEndian)
{
    const qsizetype n = bytes.size();
    if (n < 2 || n % 2 != 0)
        return false;
    qsizetype zeroEven = 0;
    qsizetype zeroOdd = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes.at(i) == 0)
            ++(i % 2 == 0 ? zeroEven : zeroOdd);
    }
    const qsizetype pairs = n / 2;
    if (zeroOdd * 2 >= pairs && zeroEven * 10 <= zeroOdd) {
        *littleEndian = true;
        return true;
    }
    if (zeroEven * 2 >= pairs && zeroOdd * 10 <= zeroEven) {
        *littleEndian = false;
        return true;
    }
    return false;
}

bool isArrayVariant(const QVariant& value)
{
    if (!value.isValid())
        return false;
    const int type = value.typeId();
    if (type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar
        || Dictionary::isDictionary(value))
        return false;
    return type == QMetaType::QVariantList || type == QMetaType::QStringList
           || value.canView<QSequentialIterable>();
}

QVariant normalisedElement(const QVariant& element)
{
    switch (element.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        return QVariant(element.toLongLong());
    default:
        break;
    }
    if (isArrayVariant(element))
        return QVariant(ArrayValueQOZ(element));
    return element;
}

QString dictionaryText(const Dictionary& dictionary)
{
    QStringList entries;
    entries.reserve(dictionary.count());
    for (const Dictionary::Entry& entry : dictionary.entries()) {
        entries << QLatin1Char('"') + StringValueQOZ(entry.key, true) + QStringLiteral("\" => \"")
                       + StringValueQOZ(entry.value, true) + QLatin1Char('"');
    }
    return QLatin1Char('{') + entries.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QString EndOfLineQOZ()
{
#ifdef Q_OS_WIN
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

bool IsNumericQOZ(const QString& text)
{
    const QRegularExpressionMatch m = numberPattern().match(text);
    return m.hasMatch() && m.capturedLength() == text.size();
}

double ValQOZ(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QRegularExpressionMatch m =
        numberAtOffsetPattern().match(text, start, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    const double value = m.captured().toDouble(&ok);
    return ok ? value : 0;
}

QString Double2StrQOZ(double value, bool thousands, qint64 decimals)
{
    if (decimals == -1 && std::floor(value) == value)
        return formatFixed(value, 0, false);
    const int places = decimals == -1 ? 2 : int(std::clamp<qint64>(decimals, 0, 30));
    QString text = formatFixed(value, places, thousands);
    if (decimals == -1) {
        // Automatic decimals: trailing zeros go, and so does a decimal separator left at the end,
        // whatever character the region uses for it.
        const QString point = QLocale().decimalPoint();
        if (text.contains(point)) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(point))
                text.chop(point.size());
        }
    }
    return text;
}

QString Double2StoreStrQOZ(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString Single2StoreStrQOZ(float value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

double StoreStr2DoubleQOZ(QByteArrayView utf8, bool* ok)
{
    // Plain decimal forms go straight to the correctly rounded parser, without a UTF-16 copy. It
    // accepts no blanks and no "+"; anything it does not take whole (and "inf", "nan" and the like)
    // goes the general way, so both routes give the same answers.
    const char* begin = utf8.data();
    const char* end = begin + utf8.size();
    bool plain = !utf8.isEmpty();
    for (const char* c = begin; plain && c != end; ++c)
        plain = (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == 'e' || *c == 'E';
    if (plain) {
        double value = 0;
        const auto result = std::from_chars(begin, end, value);
        if (result.ec == std::errc() && result.ptr == end) {
            if (ok)
                *ok = true;
            return value;
        }
    }
    bool parsed = false;
    const double value = QString::fromUtf8(utf8).toDouble(&parsed);
    if (ok)
        *ok = parsed;
    return value;
}

QString Int2StrQOZ(qint32 value, bool thousands)
{
    return Int2StrQOZ(qint64(value), thousands);
}

QString Int2StrQOZ(qint64 value, bool thousands)
{
    const bool negative = value < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    return formatInteger(negative, magnitude, thousands);
}

QString ToEnglishQOZ(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString JoinIntegerArrayQOZ(const QList<qint64>& values, const QString& separator)
{
    QStringList parts;
    parts.reserve(values.size());
    for (const qint64 v : values)
        parts << QString::number(v);
    return parts.join(separator);
}

QList<qint64> SplitIntegerArrayQOZ(const QString& text, const QString& separator)
{
    QList<qint64> result;
    if (text.isEmpty())
        return result;
    const QStringList parts =
        separator.isEmpty() ? QStringList{text} : text.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (const QString& part : parts) {
        const double number = std::trunc(ValQOZ(part));
        if (number >= 9223372036854775807.0)
            result << std::numeric_limits<qint64>::max();
        else if (number <= -9223372036854775808.0)
            result << std::numeric_limits<qint64>::min();
        else
            result << qint64(number);
    }
    return result;
}

QString EnsureUTF8EncodingQOZ(const QString& text)
{
    return text;
}

QString EnsureUTF8EncodingQOZ(const QByteArray& bytes)
{
    QString text;
    bool littleEndian = true;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else if (!(looksLikeUtf16(bytes, &littleEndian)
                 && decodeStrict(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, bytes, &text))
               && !decodeStrict(QStringDecoder::Utf8, bytes, &text)) {
        text = decodeWindows1252(bytes);
    }
    text.remove(QChar(0));
    return text;
}

QString DecodingFromURLQOZ(const QString& text)
{
    return EnsureUTF8EncodingQOZ(QByteArray::fromPercentEncoding(text.toUtf8()));
}

QString CaseFoldedQOZ(const QString& text)
{
    // Folding is one character at a time, and a character of the Basic Multilingual Plane folds to
    // one such character: it is done here without the string-wide machinery. Text with surrogate
    // pairs goes the general way.
    const auto fold = [](char16_t c) -> char16_t {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
        return char16_t(QChar::toCaseFolded(char32_t(c)));
    };
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        if (QChar::isSurrogate(chars[i]))
            return text.toCaseFolded();
        if (fold(chars[i]) != chars[i])
            break;
    }
    if (i == n)
        return text; // already folded: shared, not copied
    QString folded = text;
    char16_t* out = reinterpret_cast<char16_t*>(folded.data());
    for (; i < n; ++i) {
        if (QChar::isSurrogate(out[i]))
            return text.toCaseFolded();
        out[i] = fold(out[i]);
    }
    return folded;
}

QStringList CloneArrayStringQOZ(const QStringList& values)
{
    QStringList copy = values;
    copy.detach();
    return copy;
}

QString FolderNameQOZ(const QString& registryPath)
{
    const qsizetype slash = registryPath.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? registryPath : registryPath.mid(slash + 1);
}

QString StringValueQOZ(const QVariant& value, bool /*flag*/)
{
    if (!value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ToEnglishQOZ(value.toBool());
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? ExtensionDate::NiceDateQOZ(date, false, true) : QString();
    }
    case QMetaType::Double:
        return Double2StrQOZ(value.toDouble(), false, -1);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Int2StrQOZ(value.toLongLong(), false);
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return formatInteger(false, value.toULongLong(), false);
    case QMetaType::Float:
        return QString::number(value.toFloat());
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QChar:
        return QString(value.toChar());
    case QMetaType::QByteArray:
        return QLatin1Char('<') + QString::fromLatin1(value.toByteArray().toHex(' ').toUpper()) + QLatin1Char('>');
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? ExtensionDate::ISO8601TimeStampQOZ(date.startOfDay()) : QString();
    }
    default:
        break;
    }
    if (value.typeId() == qMetaTypeId<FolderItem>())
        return value.value<FolderItem>().nativePath();
    if (Dictionary::isDictionary(value))
        return dictionaryText(Dictionary::fromVariant(value));
    if (isArrayVariant(value))
        return ArrayValueAsStringQOZ(value).join(EndOfLineQOZ());
    return QString();
}

QVariantList ArrayValueQOZ(const QVariant& value)
{
    QVariantList result;
    if (!isArrayVariant(value))
        return result;
    if (value.typeId() == QMetaType::QStringList) {
        for (const QString& text : value.toStringList())
            result << QVariant(text);
        return result;
    }
    const auto elements = value.value<QSequentialIterable>();
    for (auto it = elements.constBegin(); it != elements.constEnd(); ++it)
        result << normalisedElement(*it);
    return result;
}

QStringList ArrayValueAsStringQOZ(const QVariant& value)
{
    QStringList result;
    for (const QVariant& element : ArrayValueQOZ(value)) {
        if (!element.isValid() || isArrayVariant(element) || Dictionary::isDictionary(element)
            || !element.canConvert<QString>())
            continue;
        result << element.toString();
    }
    return result;
}

QList<Dictionary> LookupDictionariesQOZ(const Dictionary& dictionary, const QString& key)
{
    QList<Dictionary> result;
    const QVariant entry = dictionary.value(key);
    if (Dictionary::isDictionary(entry)) {
        result << Dictionary::fromVariant(entry);
    } else if (isArrayVariant(entry)) {
        for (const QVariant& element : ArrayValueQOZ(entry)) {
            if (Dictionary::isDictionary(element))
                result << Dictionary::fromVariant(element);
        }
    }
    return result;
}

QStringList LookupStringsQOZ(const Dictionary& dictionary, const QString& key)
{
    return ArrayValueAsStringQOZ(dictionary.value(key));
}

} // namespace UniversalExtension

qsizetype UniversalExtension::EndOfCharacters(QStringView text, qsizetype count)
{
    qsizetype at = 0;
    for (qsizetype n = 0; n < count && at < text.size(); ++n)
        at += text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate() ? 2 : 1;
    return at;
}

bool UniversalExtension::IsDirectionMarkQOZ(QChar c)
{
    return c == QChar(0x061C) || c == QChar(0x200E) || c == QChar(0x200F);
}

bool UniversalExtension::IsBlankOrDirectionMarkQOZ(QChar c)
{
    return c.isSpace() || IsDirectionMarkQOZ(c);
}

QStringView UniversalExtension::TrimmedOfDirectionMarksQOZ(QStringView text)
{
    while (!text.isEmpty() && IsBlankOrDirectionMarkQOZ(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && IsBlankOrDirectionMarkQOZ(text.back()))
        text.chop(1);
    return text;
}

#include "Engine.h"

#include "CorePreferences.h"
#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "ItemDataProviderCatalogue.h"
#include "ItemFieldCatalogue.h"
#include "ProjectImages.h"
#include "TK3BorrowerAccount.h"
#include "ExtensionGraphicsDraw.h"
#include "PictureQOZ.h"
#include "ProjectImagesStars.h"
#include "RuntimeException.h"
#include "TK3FieldValue.h"
#include "UniversalExtension.h"

#include <QFont>
#include <QFontMetrics>
#include <optional>
#include <span>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QStringConverter>
#include <QtMath>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The value of a kept number text such as "12.5", ".5" or "12."; 0 for "" and ".".
double keptNumberValue(const QString& kept)
{
    bool ok = false;
    const double value = kept.toDouble(&ok);
    return ok ? value : 0.0;
}

// Whether a "," at position i of text, met inside a number's whole part, is a group separator:
// a digit before it and exactly three digits after it.
bool isGroupSeparatorAt(QStringView text, qsizetype i)
{
    if (i == 0 || !isAsciiDigit(text.at(i - 1)))
        return false;
    for (qsizetype k = 1; k <= 3; ++k) {
        if (i + k >= text.size() || !isAsciiDigit(text.at(i + k)))
            return false;
    }
    return i + 4 >= text.size() || !isAsciiDigit(text.at(i + 4));
}

// The leading number of a text as a whole number, its fraction dropped; 0 when it has none.
qint64 wholeValue(const QString& text)
{
    const double value = UniversalExtension::ValQOZ(text);
    if (!std::isfinite(value) || std::abs(value) > 1e15)
        return 0;
    return qint64(value);
}


// A way of writing numbers: its decimal mark, the characters it groups digits with, whether its
// groups below the last three digits have two digits ("12,34,567"), its own minus sign, its own
// digits (the code point of its zero; 0 where it writes ASCII digits), its own currency sign and,
// for a locale that writes some numbers with a first group of more than three digits, the locale;
// its currency's code, and whether the locale writes that currency without decimals ("1 FCFA").
struct NumberConventions
{
    QChar decimal;
    QString groups;
    bool twoDigitGroups = false;
    QChar minus;
    char32_t zero = 0;
    QString currency;
    std::optional<QLocale> locale;
    QString currencyCode = QString();
    bool wholeCurrency = false;
};

// The conventions a reading tries, in order: at most a currency's, the locale's and C's.
using ConventionList = std::span<const NumberConventions* const>;

const NumberConventions kCConventions{QLatin1Char('.'), QStringLiteral(","), false, QChar(), 0, QString(), std::nullopt};

// The Indian way of grouping by commas ("12,34,567.50"), which shops and people in India write
// whatever their computer's locale, and which Qt's data gives only some Indian locales.
const NumberConventions kIndianConventions{QLatin1Char('.'), QStringLiteral(","), true, QChar(), 0, QString(), std::nullopt};

// Prices in euros are written with a decimal comma, grouped by the German "." or by the French
// blanks, whichever region the text comes from.
const NumberConventions kEuroConventions{QLatin1Char(','), QStringLiteral(". \u00A0\u202F"), false, QChar(), 0, QString(), std::nullopt};

bool isBlankGroup(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

using UniversalExtension::IsBlankOrDirectionMarkQOZ;
using UniversalExtension::IsDirectionMarkQOZ;

// The text with the digits of a locale whose zero is that code point written as ASCII digits. A
// locale's digits may lie outside the Basic Multilingual Plane (Chakma's do), so the text is read
// by code point.
QString withAsciiDigits(const QString& text, char32_t zero)
{
    const auto notAscii = [](QChar c) { return c.unicode() >= 0x80; };
    if (std::none_of(text.cbegin(), text.cend(), notAscii))
        return text;
    QString ascii;
    ascii.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
        if (code >= zero && code <= zero + 9) {
            ascii.append(QLatin1Char(char('0' + (code - zero))));
        } else {
            ascii.append(c);
            if (pair)
                ascii.append(text.at(i + 1));
        }
        if (pair)
            ++i;
    }
    return ascii;
}

// Whether the locale writes the digits below its last group of three in groups of two, counted in
// digits (code points) rather than UTF-16 units.
bool writesTwoDigitGroups(const QLocale& locale, const QString& group)
{
    const QString written = locale.toString(qlonglong(1234567));
    const QList<QStringView> groups = QStringView(written).split(group);
    const auto digits = [](QStringView part) { return part.toUcs4().size(); };
    return groups.size() == 3 && digits(groups.at(0)) == 2 && digits(groups.at(1)) == 2 && digits(groups.at(2)) == 3;
}

// The length of the leading run of digits of a locale's own text of a number.
qsizetype leadingDigits(const QLocale& locale, double whole, char32_t zero)
{
    const QString written = withAsciiDigits(locale.toString(whole, 'f', 0), zero);
    qsizetype digits = 0;
    while (digits < written.size() && isAsciiDigit(written.at(digits)))
        ++digits;
    return digits;
}

// Whether the locale writes a number of five to fifteen digits with a first group of more than
// three digits (Qt writes 1234567 "1234 567" in Polish, "1234.567" in Spanish).
bool writesLongFirstGroups(const QLocale& locale, char32_t zero)
{
    double whole = 1e4;
    for (int digits = 5; digits <= 15; ++digits, whole *= 10) {
        const qsizetype first = leadingDigits(locale, whole, zero);
        if (first > 3 && first < digits)
            return true;
    }
    return false;
}

NumberConventions findConventions(const QLocale& locale)
{
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    NumberConventions conventions{decimal.size() == 1 ? decimal.at(0) : QLatin1Char('.'), QString(), false, QChar(), 0, QString(), std::nullopt};
    if (group.size() == 1 && group.at(0) != conventions.decimal) {
        if (isBlankGroup(group.at(0))) {
            // A space as grouping is typed as a plain space as often as the locale's own kind of space.
            conventions.groups = QStringLiteral(" \u00A0\u202F");
        } else if (group.at(0) == QChar(0x2019)) {
            // So is an apostrophe: keyboards and spreadsheets give the typewriter one.
            conventions.groups = QStringLiteral("\u2019'\u02BC");
        } else {
            conventions.groups = group;
        }
        conventions.twoDigitGroups = writesTwoDigitGroups(locale, group);
    }
    QString minus = locale.negativeSign();
    minus.removeIf(IsDirectionMarkQOZ);
    if (minus.size() == 1)
        conventions.minus = minus.at(0);
    const QList<uint> zero = locale.zeroDigit().toUcs4();
    if (zero.size() == 1 && zero.at(0) != uint('0'))
        conventions.zero = char32_t(zero.at(0));
    // The sign as the locale writes it, in letters too ("kr", "Rs", "zł"); its code is three
    // capitals, which count as a currency in every locale.
    QString currency = locale.currencySymbol(QLocale::CurrencySymbol);
    currency.removeIf(IsDirectionMarkQOZ);
    conventions.currency = currency.trimmed();
    conventions.currencyCode = locale.currencySymbol(QLocale::CurrencyIsoCode);
    conventions.wholeCurrency = !locale.toCurrencyString(1.0).contains(locale.decimalPoint());
    if (writesLongFirstGroups(locale, conventions.zero))
        conventions.locale = locale;
    return conventions;
}

struct LocaleHash
{
    size_t operator()(const QLocale& locale) const noexcept { return qHash(locale); }
};

// The conventions of a locale, found once and kept: asking the locale costs a look-up in the
// system's settings for each mark (the program sets no default locale), and imports read them for
// every cell. The locale may change between two readings, and an import reads in its own thread
// beside the window's.
const NumberConventions& conventionsOf(const QLocale& locale)
{
    thread_local QLocale lastLocale = QLocale::c();
    thread_local const NumberConventions* last = nullptr;
    if (last && lastLocale == locale)
        return *last;
    static QMutex mutex;
    static std::unordered_map<QLocale, NumberConventions, LocaleHash> known; // never erased: stable references
    {
        const QMutexLocker lock(&mutex);
        auto it = known.find(locale);
        if (it == known.end())
            it = known.emplace(locale, findConventions(locale)).first;
        last = &it->second;
    }
    lastLocale = locale;
    return *last;
}

// The value of a number in C form, digits and at most one "."; 0 beyond what a double holds.
std::optional<double> cFormValue(const char* begin, const char* end)
{
    double value = 0.0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range)
        return 0.0;
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number a run of digits, decimal mark and group separators gives by one convention; none
// when the run breaks it: a second decimal mark, a group separator after the decimal mark or not
// between groups of three digits (the first of one to three), or no digit at all. Where the
// convention groups by two, the groups are a first of one or two digits, then twos, and a last
// group of three. Where longFirstGroup is given, a first group longer than the convention's is
// let through too, and its length is put there (0 for a run the convention takes as it is).
std::optional<double> readByConventions(QStringView run, const NumberConventions& conventions,
                                        qsizetype* longFirstGroup = nullptr)
{
    if (longFirstGroup)
        *longFirstGroup = 0;
    // The number in C form: its digits and at most one ".".
    char small[64];
    std::string large;
    char* plain = small;
    if (run.size() > qsizetype(sizeof small)) {
        large.resize(size_t(run.size()));
        plain = large.data();
    }
    qsizetype length = 0;
    bool point = false;
    bool anyDigit = false;
    qsizetype groupsSeen = 0;
    qsizetype firstDigits = 0;
    qsizetype groupDigits = 0;
    const qsizetype middle = conventions.twoDigitGroups ? 2 : 3;
    for (const QChar c : run) {
        if (isAsciiDigit(c)) {
            plain[length++] = char(c.unicode());
            anyDigit = true;
            ++groupDigits;
        } else if (c == conventions.decimal && !point) {
            point = true;
            plain[length++] = '.';
            if (groupsSeen && groupDigits != 3)
                return std::nullopt; // the last group, before the decimal mark
            groupDigits = 0;
        } else if (!point && conventions.groups.contains(c)) {
            if (groupsSeen == 0) {
                firstDigits = groupDigits;
                if (std::all_of(plain, plain + length, [](char digit) { return digit == '0'; }))
                    return std::nullopt; // no locale groups a number behind a first group of zeros
            }
            else if (groupDigits != middle)
                return std::nullopt; // a group between two separators
            ++groupsSeen;
            groupDigits = 0;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (groupsSeen) {
        if (!point && groupDigits != 3)
            return std::nullopt;
        const qsizetype longest = conventions.twoDigitGroups ? 2 : 3;
        if (firstDigits < 1 || (firstDigits > longest && !longFirstGroup))
            return std::nullopt;
        if (longFirstGroup && firstDigits > longest)
            *longFirstGroup = firstDigits;
    }
    return cFormValue(plain, plain + length);
}

bool isSign(QChar c, ConventionList conventions)
{
    if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212))
        return true;
    for (const NumberConventions* convention : conventions)
        if (!convention->minus.isNull() && c == convention->minus)
            return true;
    return false;
}

// The length of a currency symbol or code at position i ("$", "€", "EUR", "CDN$", "US$", and the
// locale's own sign: "kr", "Rs", "S/"): currency symbols, a code of three capital letters, one to
// three capitals before currency symbols, or the sign of one of the conventions, followed by no
// further letter; the longest of them. 0 when there is none.
qsizetype currencyLength(QStringView text, qsizetype i, ConventionList conventions)
{
    const auto letterAt = [&](qsizetype at) { return at < text.size() && text.at(at).isLetter(); };
    qsizetype end = i;
    while (end < text.size() && end - i < 3 && text.at(end) >= QLatin1Char('A') && text.at(end) <= QLatin1Char('Z'))
        ++end;
    const qsizetype letters = end - i;
    while (end < text.size() && text.at(end).category() == QChar::Symbol_Currency)
        ++end;
    const bool symbols = end - i > letters;
    qsizetype length = (!symbols && letters != 3) || letterAt(end) ? 0 : end - i;
    for (const NumberConventions* convention : conventions) {
        const QString& own = convention->currency;
        if (own.size() > length && text.mid(i).startsWith(own) && !letterAt(i + own.size()))
            length = own.size();
    }
    return length;
}

// The conventions of the currency a symbol or code names, where the program knows them.
const NumberConventions* currencyConventions(QStringView currency)
{
    static const QStringList euro = {QStringLiteral("EUR"), QStringLiteral("\u20AC")};
    static const QStringList pointDecimal = {QStringLiteral("$"), QStringLiteral("US$"), QStringLiteral("USD"),
                                             QStringLiteral("CDN$"), QStringLiteral("CA$"), QStringLiteral("CAD"),
                                             QStringLiteral("\u00A3"), QStringLiteral("GBP"), QStringLiteral("\u00A5"),
                                             QStringLiteral("\uFFE5"), QStringLiteral("JPY")};
    for (const QString& name : euro)
        if (currency == name)
            return &kEuroConventions;
    for (const QString& name : pointDecimal)
        if (currency == name)
            return &kCConventions;
    return nullptr;
}

// Whether a number read with a first group of that many digits, longer than its conventions'
// first group, is written so by the conventions' locale itself, as Qt writes amounts of a million
// and more in some locales ("1234 567,25" in Polish, "12345,678.90" in Ewe); "1234 567,25" is no
// number in French, which writes "1 234 567,25".
bool localeWritesFirstGroup(double value, qsizetype first, const NumberConventions& conventions)
{
    const double whole = std::floor(value);
    return conventions.locale && whole < 1e15 && leadingDigits(*conventions.locale, whole, conventions.zero) == first;
}

// The marks that stand between two digits of an amount in one or another of the ways the world
// writes amounts, whichever conventions a reading tries; the three blanks count as one mark, and
// so do the three apostrophes.
enum class WrittenMark : unsigned char {
    None,
    Point,
    Comma,
    Blank,
    Apostrophe,
    ArabicComma,
    ArabicDecimal,
    ArabicThousands,
    Currency
};

WrittenMark writtenMarkOf(QChar c)
{
    switch (c.unicode()) {
    case u'.':
        return WrittenMark::Point;
    case u',':
        return WrittenMark::Comma;
    case u' ':
    case 0x00A0:
    case 0x202F:
        return WrittenMark::Blank;
    case u'\'':
    case 0x2019:
    case 0x02BC:
        return WrittenMark::Apostrophe;
    case 0x060C:
        return WrittenMark::ArabicComma;
    case 0x066B:
        return WrittenMark::ArabicDecimal;
    case 0x066C:
        return WrittenMark::ArabicThousands;
    default:
        break;
    }
    return c.category() == QChar::Symbol_Currency ? WrittenMark::Currency : WrittenMark::None;
}

// The length of the number a text begins with as it may be written in any of those ways: digits
// with one mark between two of them and, before any other mark, a blank followed by exactly three
// digits ("1 234,50", but only "12,50" of "12,50 100 St." and "3" of "3 apples"). 0 where the text
// begins with no digit.
qsizetype writtenNumberLength(QStringView text)
{
    const auto digitsFrom = [&](qsizetype at) {
        while (at < text.size() && isAsciiDigit(text.at(at)))
            ++at;
        return at;
    };
    qsizetype end = digitsFrom(0);
    bool marked = false;
    while (end > 0 && end + 1 < text.size() && isAsciiDigit(text.at(end + 1))) {
        const WrittenMark mark = writtenMarkOf(text.at(end));
        if (mark == WrittenMark::None)
            break;
        const qsizetype next = digitsFrom(end + 1);
        if (mark == WrittenMark::Blank && (marked || next - end - 1 != 3))
            break;
        marked = marked || mark != WrittenMark::Blank;
        end = next;
    }
    return end;
}

// Whether GetNumbersOnly reads a written number to its end: its marks are at most one "." and,
// before it, "," each followed by exactly three digits.
bool numbersOnlyReadsWhole(QStringView number)
{
    bool point = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const QChar c = number.at(i);
        if (isAsciiDigit(c) || (c == QLatin1Char(',') && !point && isGroupSeparatorAt(number, i)))
            continue;
        if (c != QLatin1Char('.') || point)
            return false;
        point = true;
    }
    return true;
}

// The characters a written number may group its whole part with, as conventions list them: "."
// or one of the kinds of blank or of apostrophe. None for any other mark.
QString groupingCharacters(WrittenMark mark)
{
    switch (mark) {
    case WrittenMark::Point:
        return QStringLiteral(".");
    case WrittenMark::Blank:
        return QStringLiteral(" \u00A0\u202F");
    case WrittenMark::Apostrophe:
        return QStringLiteral("'\u2019\u02BC");
    default:
        return QString();
    }
}

// What a written number gives where the conventions do not take it whole: as before (a number
// with one kind of mark, or one GetNumbersOnly reads to its end), the whole number, or none.
struct WrittenReading
{
    enum class Outcome { AsBefore, Whole, Refused };
    Outcome outcome = Outcome::AsBefore;
    double value = 0.0;
};

// How far a number written with one kind of mark between its digits is grouped as whole numbers
// are: a first group of one to three digits not beginning with 0, then groups of three. joins
// counts the marks before such groups, from the first on; whole tells whether all of the number
// is so grouped.
struct Grouping
{
    qsizetype joins = 0;
    bool whole = false;
};

Grouping groupingOf(QStringView number)
{
    Grouping g;
    if (number.isEmpty() || number.front() == QLatin1Char('0'))
        return g;
    qsizetype digits = 0;
    qsizetype groups = 0; // the groups behind us
    for (const QChar c : number) {
        if (isAsciiDigit(c)) {
            ++digits;
            continue;
        }
        if (groups == 0 ? digits < 1 || digits > 3 : digits != 3)
            return g;
        if (groups > 0)
            ++g.joins;
        ++groups;
        digits = 0;
    }
    if (groups == 0 || digits != 3)
        return g;
    ++g.joins;
    g.whole = true;
    return g;
}

// Whether a number's digits before its first mark are all zeros, and a mark follows them.
bool firstGroupIsZeros(QStringView number)
{
    qsizetype i = 0;
    while (i < number.size() && number.at(i) == QLatin1Char('0'))
        ++i;
    return i > 0 && i < number.size() && !isAsciiDigit(number.at(i));
}

// Whether a text goes on behind a blank or a mark with a digit: more of a number than was read.
bool digitsFollow(QStringView following)
{
    qsizetype i = 0;
    while (i < following.size() && isBlankGroup(following.at(i)))
        ++i;
    if (i == 0 && !following.isEmpty() && writtenMarkOf(following.at(0)) != WrittenMark::None)
        ++i;
    return i > 0 && i < following.size() && isAsciiDigit(following.at(i));
}

// The value of a number's digits alone, its marks left out.
std::optional<double> digitsValue(QStringView number)
{
    std::string digits;
    digits.reserve(size_t(number.size()));
    for (const QChar c : number)
        if (isAsciiDigit(c))
            digits.push_back(char(c.unicode()));
    return cFormValue(digits.data(), digits.data() + digits.size());
}

// The number is whole where its last mark is one of the decimal marks given, or a currency sign
// with two digits after it ("1234$50" in Cape Verde), and its whole part is grouped by one mark
// (".", a blank or an apostrophe): "1.234,50" and "1 234,50" in a locale of a decimal comma. It
// is refused where it holds two kinds of mark, or a currency sign, and GetNumbersOnly would stop
// inside it ("1.234,50" in a locale of a decimal point would give 1.234).
//
// By a locale (entry a; the first decimal mark given is the locale's) there is more. Where the
// locale's decimal mark is not ",", a number whose only mark is a comma followed by one or two
// digits reads with the comma as its decimal mark ("12,50" gives 12.5): no locale ends its groups
// with one or two digits. And a number of whole groups joined by one and the same mark reads
// whole (1234567 for "1 234 567", "1.234.567", "1'234'567", "1،234،567"), the groups being a first
// of one to three digits not beginning with 0 and then threes: by "." and the commas only where
// they join two or more groups (a single one may be a decimal mark); by a blank, an apostrophe or
// the Arabic thousands mark also where they join one. Where digits follow such groups behind a
// blank or a mark (following is the text after the number), it is no number: "555 123 4567",
// "192.168.1.1". Where the locale's decimal mark is not ",", commas grouping the Indian way read
// whole ("1,23,456.78"). A first group of zeros groups nothing ("0,123" and "0,999.99" are no
// number), and a number GetNumbersOnly would read only up to a comma followed by other than three
// digits, or up to an Arabic comma, is no number ("1234,5678", "1,2,3", "1،234").
WrittenReading readWritten(QStringView number, QStringView following, std::span<const QChar> decimals, bool byLocale)
{
    const bool commaDecimal = byLocale && decimals.front() != QLatin1Char(',');
    qsizetype first = -1;
    qsizetype last = -1;
    WrittenMark firstKind = WrittenMark::None;
    bool twoKinds = false;
    bool currency = false;
    for (qsizetype i = 0; i < number.size(); ++i) {
        const WrittenMark mark = isAsciiDigit(number.at(i)) ? WrittenMark::None : writtenMarkOf(number.at(i));
        if (mark == WrittenMark::None)
            continue;
        if (first < 0)
            first = i;
        last = i;
        twoKinds = twoKinds || (firstKind != WrittenMark::None && mark != firstKind);
        firstKind = firstKind == WrittenMark::None ? mark : firstKind;
        currency = currency || mark == WrittenMark::Currency;
    }
    if (last < 0)
        return {};
    const WrittenMark lastKind = writtenMarkOf(number.at(last));
    const QStringView fraction = number.mid(last + 1);
    const bool decimal = std::find(decimals.begin(), decimals.end(), number.at(last)) != decimals.end()
        || (lastKind == WrittenMark::Currency && fraction.size() == 2)
        || (commaDecimal && first == last && lastKind == WrittenMark::Comma && fraction.size() <= 2);
    if (decimal) {
        // The whole part is grouped by its first mark, if any, which must group and differ from
        // the decimal mark; the conventions of those two marks then take the number or not.
        const WrittenMark grouping = first < last ? firstKind : WrittenMark::None;
        const QString groups = groupingCharacters(grouping);
        if (grouping == WrittenMark::None || (!groups.isEmpty() && grouping != lastKind)) {
            const NumberConventions written{number.at(last), groups, false, QChar(), 0, QString(), std::nullopt};
            if (const std::optional<double> value = readByConventions(number, written))
                return {WrittenReading::Outcome::Whole, *value};
        }
    }
    // The Indian form, which no convention of the locale took: a first group of one or two digits
    // not beginning with 0, groups of two, a last group of three and an optional "." decimal part.
    if (commaDecimal && firstKind == WrittenMark::Comma && number.front() != QLatin1Char('0') && !digitsFollow(following)) {
        if (const std::optional<double> value = readByConventions(number, kIndianConventions))
            return {WrittenReading::Outcome::Whole, *value};
    }
    // No locale groups a number behind a first group of zeros: "0,123" is no 123, "0,999.99" no
    // 999.99.
    if (byLocale && firstGroupIsZeros(number))
        return {WrittenReading::Outcome::Refused, 0.0};
    if ((twoKinds || currency) && !numbersOnlyReadsWhole(number))
        return {WrittenReading::Outcome::Refused, 0.0};
    if (twoKinds || currency || !byLocale)
        return {};
    bool groupsByOne = false; // a single mark of this kind groups
    switch (firstKind) {
    case WrittenMark::Blank:
    case WrittenMark::Apostrophe:
    case WrittenMark::ArabicThousands:
        groupsByOne = true;
        break;
    case WrittenMark::Point:
    case WrittenMark::Comma:
    case WrittenMark::ArabicComma:
        break;
    default:
        return {};
    }
    const Grouping grouping = groupingOf(number);
    if (grouping.whole && (grouping.joins >= 2 || groupsByOne)) {
        if (digitsFollow(following))
            return {WrittenReading::Outcome::Refused, 0.0};
        if (const std::optional<double> value = digitsValue(number))
            return {WrittenReading::Outcome::Whole, *value};
    }
    if (!grouping.whole && grouping.joins > 0)
        return {WrittenReading::Outcome::Refused, 0.0};
    // GetNumbersOnly would stop at a comma followed by other than three digits, or at an Arabic
    // comma, and give the digits before it: "1234,5678" is no 1234, "1،234" no 1.
    if (firstKind == WrittenMark::ArabicComma || (firstKind == WrittenMark::Comma && !numbersOnlyReadsWhole(number)))
        return {WrittenReading::Outcome::Refused, 0.0};
    return {};
}

// Whether a currency sign or code is the locale's own (its sign or its code).
bool isOwnCurrency(QStringView currency, const NumberConventions& conventions)
{
    return (!conventions.currency.isEmpty() && currency == conventions.currency)
        || (!conventions.currencyCode.isEmpty() && currency == conventions.currencyCode);
}

// Whether the locale's own currency sign or code stands at position i of text, blanks before it.
bool ownCurrencyAt(QStringView text, qsizetype i, const NumberConventions& conventions)
{
    while (i < text.size() && IsBlankOrDirectionMarkQOZ(text.at(i)))
        ++i;
    const QStringView from = text.mid(i);
    for (const QString& own : {conventions.currency, conventions.currencyCode}) {
        if (!own.isEmpty() && from.startsWith(own) && !(from.size() > own.size() && from.at(own.size()).isLetter()))
            return true;
    }
    return false;
}

// Whether a run begins with two or more zeros and then one of the group marks given before
// exactly three digits.
bool zerosBeforeGroup(QStringView run, const QString& groups)
{
    qsizetype zeros = 0;
    while (zeros < run.size() && run.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return zeros >= 2 && zeros < run.size() && groups.contains(run.at(zeros)) && isGroupSeparatorAt(run, zeros);
}

// Whether a run is a first group of one to three digits not beginning with 0, a single "." and
// exactly three digits ("1.000", "12.346").
bool groupedByOnePoint(QStringView run)
{
    const qsizetype point = run.size() - 4;
    return point >= 1 && point <= 3 && run.at(point) == QLatin1Char('.') && run.front() != QLatin1Char('0')
        && std::all_of(run.begin(), run.begin() + point, isAsciiDigit)
        && std::all_of(run.begin() + point + 1, run.end(), isAsciiDigit);
}

// The digits a text begins with joined by one and the same of the marks that group digits in one
// or another way of writing (".", a blank, an apostrophe, the Arabic thousands mark), one mark
// between two digits: the mark, how many times it joins, and the length of the run.
struct MarkedRun
{
    WrittenMark kind = WrittenMark::None;
    qsizetype joins = 0;
    qsizetype length = 0;
};

MarkedRun markedRunOf(QStringView text)
{
    const auto digitsFrom = [&](qsizetype at) {
        while (at < text.size() && isAsciiDigit(text.at(at)))
            ++at;
        return at;
    };
    MarkedRun r;
    r.length = digitsFrom(0);
    while (r.length > 0 && r.length + 1 < text.size() && isAsciiDigit(text.at(r.length + 1))) {
        const WrittenMark mark = writtenMarkOf(text.at(r.length));
        const bool groupingMark = mark == WrittenMark::Point || mark == WrittenMark::Blank
            || mark == WrittenMark::Apostrophe || mark == WrittenMark::ArabicThousands;
        if (!groupingMark || (r.kind != WrittenMark::None && mark != r.kind))
            break;
        r.kind = mark;
        ++r.joins;
        r.length = digitsFrom(r.length + 1);
    }
    return r;
}

// A run of one mark that joins two or more times in the Indian form (a first group of one or two
// digits not beginning with 0, groups of two, a last group of three), with an optional decimal
// part by the locale's mark behind it and no more digits after it: the number and its length.
// Only where that mark groups nothing else: an apostrophe, the Arabic thousands mark, or a "."
// where it is not the locale's decimal mark. Blanks never: "01 23 45 67 89" is a telephone number.
std::optional<std::pair<double, qsizetype>> indianByMark(QStringView text, const MarkedRun& marked, QChar decimal)
{
    QString groups;
    switch (marked.kind) {
    case WrittenMark::Apostrophe:
        groups = groupingCharacters(marked.kind);
        break;
    case WrittenMark::ArabicThousands:
        groups = QStringLiteral("\u066C");
        break;
    case WrittenMark::Point:
        if (decimal != QLatin1Char('.'))
            groups = QStringLiteral(".");
        break;
    default:
        break;
    }
    if (groups.isEmpty() || marked.joins < 2 || text.front() == QLatin1Char('0') || groups.contains(decimal))
        return std::nullopt;
    qsizetype length = marked.length;
    if (length + 1 < text.size() && text.at(length) == decimal && isAsciiDigit(text.at(length + 1))) {
        ++length;
        while (length < text.size() && isAsciiDigit(text.at(length)))
            ++length;
    }
    if (digitsFollow(text.mid(length)))
        return std::nullopt;
    const NumberConventions indian{decimal, groups, true, QChar(), 0, QString(), std::nullopt};
    if (const std::optional<double> value = readByConventions(text.left(length), indian))
        return std::pair{*value, length};
    return std::nullopt;
}

// Whether a "/" and a digit follow the number that ends at position end of a text, directly or
// behind blanks and digits ("1/2", "3 1/2", "12/03/2021"): a fraction or a day, no amount. A "/"
// before a unit ("12,50/Stk") ends the amount as any word does.
bool fractionFollows(QStringView text, qsizetype end)
{
    qsizetype i = end;
    if (i < text.size() && isBlankGroup(text.at(i))) {
        while (i < text.size() && isBlankGroup(text.at(i)))
            ++i;
        const qsizetype digits = i;
        while (i < text.size() && isAsciiDigit(text.at(i)))
            ++i;
        if (i == digits)
            return false;
    }
    return i + 1 < text.size() && text.at(i) == QLatin1Char('/') && isAsciiDigit(text.at(i + 1));
}

// What the leading number of a text gave: its value, whether there was one, whether a sign stood
// before it, whether one convention took its run whole, and where the run ends.
struct LeadingNumber
{
    double value = 0.0;
    bool found = false;
    bool signSeen = false;
    bool whole = false;
    qsizetype end = 0;
};

// Blanks, an optional sign and currency in either order (direction marks around the sign aside),
// then the number by the first convention that takes it whole, else as the locale writes a first
// group of more than three digits, else by the marks it is written with (readWritten), else by
// GetNumbersOnly. A number written on past what a convention takes ("1 234,50" in German, whose
// conventions take "1") is read by its marks too. With byCurrency the conventions of the currency
// named go first; byLocale is readWritten's. The first conventions given are the locale's
// (or C's): where the text names the locale's own currency and the locale writes it without
// decimals, the locale's long first group goes before a later convention's reading ("1234.567
// FCFA", Qt's text of 1234567 in Equatorial Guinea, is no 1234.567), and so does a single "."
// before three digits where "." is not the locale's decimal mark ("؋ 1.000" in Afghanistan).
LeadingNumber readLeading(QStringView t, ConventionList given, bool byCurrency, bool byLocale)
{
    LeadingNumber r;
    qsizetype i = 0;
    double sign = 1.0;
    bool currencySeen = false;
    QStringView currency; // the one before the number
    const NumberConventions* named = nullptr;
    for (;;) {
        while (i < t.size() && IsBlankOrDirectionMarkQOZ(t.at(i)))
            ++i;
        if (i >= t.size())
            return r;
        if (!r.signSeen && isSign(t.at(i), given)) {
            r.signSeen = true;
            sign = t.at(i) == QLatin1Char('+') ? 1.0 : -1.0;
            ++i;
            continue;
        }
        if (!currencySeen) {
            if (const qsizetype length = currencyLength(t, i, given)) {
                currencySeen = true;
                currency = t.mid(i, length);
                if (byCurrency)
                    named = currencyConventions(t.mid(i, length));
                i += length;
                continue;
            }
        }
        break;
    }
    std::array<const NumberConventions*, 4> tried{};
    qsizetype count = 0;
    if (named)
        tried[count++] = named;
    for (const NumberConventions* convention : given.first(std::min<size_t>(given.size(), 3)))
        tried[count++] = convention;
    const ConventionList conventions(tried.data(), size_t(count));
    const QStringView rest = t.mid(i);
    const auto isMark = [&](QChar c) {
        for (const NumberConventions* convention : conventions)
            if (c == convention->decimal)
                return true;
        return false;
    };
    const bool startsNumber =
        isAsciiDigit(rest.at(0)) || (isMark(rest.at(0)) && rest.size() > 1 && isAsciiDigit(rest.at(1)));
    if (!startsNumber)
        return r;
    r.found = true;
    // The run of characters any convention may write a number with; blanks behind it are no part.
    qsizetype end = 0;
    const auto inRun = [&](QChar c) {
        if (isAsciiDigit(c) || isMark(c))
            return true;
        for (const NumberConventions* convention : conventions)
            if (convention->groups.contains(c))
                return true;
        return false;
    };
    while (end < rest.size() && inRun(rest.at(end)))
        ++end;
    while (end > 0 && isBlankGroup(rest.at(end - 1)))
        --end;
    r.end = i + end;
    const QStringView run = rest.left(end);
    const NumberConventions& own = *given.front();
    // Two or more zeros before a group of three by the locale's own mark ("00.123" in German,
    // "00,123" in English) are no number: no locale groups behind zeros, and such a text is no
    // decimal where that mark groups. A lone 0 before it is C's decimal ("0.123" in German).
    if (byLocale && zerosBeforeGroup(run, own.groups))
        return LeadingNumber{};
    // A first group longer than a convention's counts only where no convention takes the run as it is.
    std::optional<double> value;
    std::optional<double> longFirst;
    for (const NumberConventions* convention : conventions) {
        qsizetype first = 0;
        value = readByConventions(run, *convention, convention->locale ? &first : nullptr);
        if (value && first == 0)
            break;
        if (value && !longFirst && localeWritesFirstGroup(*value, first, *convention))
            longFirst = value;
        value.reset();
    }
    // Where the text names the locale's own currency and the locale writes that currency without
    // decimals, its number is grouped as the locale writes it: by its long first group, and where
    // "." is not the locale's decimal mark, by a single "." before three digits ("؋ 1.000" in
    // Afghanistan is 1000 afghani, though C reads 1).
    const auto namesWholeCurrency = [&] {
        return own.wholeCurrency && (isOwnCurrency(currency, own) || ownCurrencyAt(rest, end, own));
    };
    if (!value)
        value = longFirst;
    else if (longFirst && namesWholeCurrency())
        value = longFirst;
    else if (own.wholeCurrency && own.decimal != QLatin1Char('.') && groupedByOnePoint(run) && namesWholeCurrency())
        value = digitsValue(run);
    // Digits joined two or more times by one mark that no convention takes and that are not
    // grouped by threes ("1.2.3", "4.3.2021", "12 34 567", "12'34'567") are no number, never the
    // digits before the first or second mark; the Indian form of some marks reads whole.
    if (byLocale) {
        const MarkedRun marked = markedRunOf(rest);
        if (marked.joins >= 2 && (!value || end < marked.length) && !groupingOf(rest.left(marked.length)).whole) {
            const auto indian = indianByMark(rest, marked, own.decimal);
            if (!indian)
                return LeadingNumber{};
            r.whole = true;
            r.value = sign * indian->first + 0.0;
            r.end = i + indian->second;
            return r;
        }
    }
    // The number as written, where no convention takes it or it runs on past what one takes.
    if (!value || end < rest.size()) {
        const qsizetype written = writtenNumberLength(rest);
        if (!value || written > end) {
            std::array<QChar, 2> decimals{own.decimal, named ? named->decimal : own.decimal};
            const WrittenReading reading = readWritten(rest.left(written), rest.mid(written), decimals, byLocale);
            if (reading.outcome == WrittenReading::Outcome::Refused)
                return LeadingNumber{};
            if (reading.outcome == WrittenReading::Outcome::Whole) {
                r.whole = true;
                r.value = sign * reading.value + 0.0;
                r.end = i + written;
                return r;
            }
        }
    }
    if (value) {
        r.whole = true;
        r.value = sign * *value + 0.0; // + 0.0 turns -0 into 0
        return r;
    }
    r.value = sign * Engine::GetNumbersOnly(rest.toString()) + 0.0;
    return r;
}

// Whether nothing but blanks and one currency symbol or code stands in text from position i.
bool onlyCurrencyFrom(QStringView text, qsizetype i, ConventionList conventions)
{
    while (i < text.size() && IsBlankOrDirectionMarkQOZ(text.at(i)))
        ++i;
    if (i < text.size())
        i += currencyLength(text, i, conventions);
    while (i < text.size() && IsBlankOrDirectionMarkQOZ(text.at(i)))
        ++i;
    return i == text.size();
}

// The rule both reading entries share. An amount is negative as accounts write it: in parentheses
// that hold only the number and a currency ("($4.00)", "(1.234,56 kr)"), or with a minus sign right
// behind its last digit and nothing after it but blanks and a currency ("4.00-", "12,50- EUR" on a
// bank statement). A number already signed is not turned round.
double readNumber(QStringView text, ConventionList conventions, bool* found, const Engine::NumberReadingQOZ& reading = {},
                  bool byLocale = false)
{
    if (found)
        *found = false;
    const QStringView t = UniversalExtension::TrimmedOfDirectionMarksQOZ(text);
    if (reading.amount && t.size() > 2 && t.front() == QLatin1Char('(') && t.back() == QLatin1Char(')')) {
        const QStringView inner = t.mid(1, t.size() - 2);
        const LeadingNumber r = readLeading(inner, conventions, reading.currencyConventions, byLocale);
        if (r.found && r.whole && !r.signSeen && onlyCurrencyFrom(inner, r.end, conventions)) {
            if (found)
                *found = true;
            return -r.value + 0.0;
        }
    }
    const LeadingNumber r = readLeading(t, conventions, reading.currencyConventions, byLocale);
    // An amount is never the whole part of a fraction or the first number of a day.
    if (reading.amount && r.found && fractionFollows(t, r.end))
        return 0.0;
    if (found)
        *found = r.found;
    if (reading.amount && r.found && r.whole && !r.signSeen && r.end < t.size() && r.end > 0
        && isAsciiDigit(t.at(r.end - 1)) && isSign(t.at(r.end), conventions) && t.at(r.end) != QLatin1Char('+')
        && onlyCurrencyFrom(t, r.end + 1, conventions))
        return -r.value + 0.0;
    if (reading.whole && !(r.whole && onlyCurrencyFrom(t, r.end, conventions))) {
        if (found)
            *found = false;
        return 0.0;
    }
    return r.value;
}
} // namespace

namespace Engine {

// ---- prices, numbers and value-type names ----

QString GetPriceWithCurrency(const QString& currencyCode, double value)
{
    QString code = currencyCode.trimmed().toUpper();
    if (code.isEmpty())
        code = QStringLiteral("USD");
    QString symbol = QStringLiteral("$");
    if (code == QLatin1String("GBP"))
        symbol = QStringLiteral("\u00A3");
    else if (code == QLatin1String("EUR"))
        symbol = QStringLiteral("\u20AC");
    else if (code == QLatin1String("JPY") || code == QLatin1String("CNY"))
        symbol = QStringLiteral("\u00A5");
    else if (code == QLatin1String("INR"))
        symbol = QStringLiteral("\u20B9");
    return symbol + UniversalExtension::Double2StrQOZ(value, false, 2);
}

double GetNumbersOnly(const QString& text)
{
    QString kept;
    bool digitsBegun = false;
    bool pointSeen = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('.')) {
            // A point counts only as a decimal mark, that is with a digit behind it; a full stop
            // after an abbreviation ("approx. 12") is just another character.
            const bool digitFollows = i + 1 < n && isAsciiDigit(text.at(i + 1));
            if (digitFollows) {
                if (pointSeen)
                    break;
                kept.append(c);
                pointSeen = true;
                continue;
            }
            if (digitsBegun)
                break;
            continue;
        }
        if (c == QLatin1Char(',') && digitsBegun && !pointSeen && isGroupSeparatorAt(text, i))
            continue;
        if (isAsciiDigit(c))
            digitsBegun = true;
        if (digitsBegun && !isAsciiDigit(c))
            break;
        if (digitsBegun)
            kept.append(c);
    }
    return keptNumberValue(kept);
}

double ReadLocaleNumberQOZ(const QString& text, const QLocale& locale, bool* found, const NumberReadingQOZ& reading)
{
    const NumberConventions& own = conventionsOf(locale);
    const NumberConventions* const conventions[] = {&own, &kCConventions};
    if (own.zero)
        return readNumber(withAsciiDigits(text, own.zero), conventions, found, reading, true);
    return readNumber(text, conventions, found, reading, true);
}

double ReadNumberQOZ(const QString& text, bool* found)
{
    const NumberConventions* const conventions[] = {&kCConventions};
    return readNumber(text, conventions, found);
}

QString NumberStoreTextQOZ(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value + 0.0, 'f', QLocale::FloatingPointShortest); // + 0.0 turns -0 into 0
}

QString StripAllNonNumbers(const QString& text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (isAsciiDigit(c))
            digits.append(c);
    }
    return digits;
}

QString VariantType2English(qint64 typeCode)
{
    switch (typeCode) {
    case 2:
    case 3:
        return QStringLiteral("integer");
    case 4:
        return QStringLiteral("single");
    case 5:
        return QStringLiteral("double");
    case 7:
        return QStringLiteral("date");
    case 8:
        return QStringLiteral("string");
    case 11:
        return QStringLiteral("boolean");
    case 16:
        return QStringLiteral("color");
    case 38:
        return QStringLiteral("datetime");
    case 4096:
        return QStringLiteral("array");
    default:
        return QString::number(typeCode);
    }
}

qint64 GenerateNewUniqueWindowID()
{
    // The application's count of document windows made in this run; nothing else changes it.
    static std::atomic<qint64> newDocCount{0};
    return ++newDocCount;
}

// ---- dates, durations and person names ----

namespace {

struct DurationParts
{
    double hours = 0;
    double minutes = 0;
    double seconds = 0;
};

enum class DurationUnit { None, Hours, Minutes, Seconds };

DurationUnit unitOfWord(const QString& word)
{
    const QString w = word.toLower();
    if (w.startsWith(QLatin1String("min")))
        return DurationUnit::Minutes;
    if (w.startsWith(QLatin1String("sec")))
        return DurationUnit::Seconds;
    if (w.startsWith(QLatin1String("hour")) || w.startsWith(QLatin1String("hr")))
        return DurationUnit::Hours;
    return DurationUnit::None;
}

double roundToHundredths(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

double ParseLegacyDuration(const QString& text, bool minutesSeconds)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;

    if (trimmed.contains(QLatin1Char(':'))) {
        const QStringList fields = trimmed.split(QLatin1Char(':'));
        const auto field = [&](int i) { return double(wholeValue(fields.at(i).trimmed())); };
        double result = 0;
        if (fields.size() >= 3)
            result = 60.0 * field(0) + field(1) + field(2) / 60.0;
        else if (minutesSeconds)
            result = field(0) + field(1) / 60.0;
        else
            result = 60.0 * field(0) + field(1);
        return roundToHundredths(result);
    }

    // Each number is paired with the word right after it (with or without a blank between). A later
    // number of the same unit replaces an earlier one; a number followed by any other word is not a
    // duration and is passed over. A number followed by no word is minutes only when no number in
    // the text has a unit: "90" is 90 minutes, but in "120 min, PG-13" or "95 min, 2003" the bare
    // number is a rating or a year.
    DurationParts parts;
    bool unitSeen = false;
    std::optional<double> bareMinutes;
    const qsizetype n = trimmed.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = trimmed.at(i);
        const bool startsNumber = isAsciiDigit(c)
            || (c == QLatin1Char('.') && i + 1 < n && isAsciiDigit(trimmed.at(i + 1)));
        if (!startsNumber) {
            ++i;
            continue;
        }
        QString number;
        bool pointSeen = false;
        while (i < n) {
            const QChar d = trimmed.at(i);
            if (isAsciiDigit(d)) {
                number.append(d);
            } else if (d == QLatin1Char('.') && !pointSeen && i + 1 < n && isAsciiDigit(trimmed.at(i + 1))) {
                number.append(d);
                pointSeen = true;
            } else {
                break;
            }
            ++i;
        }
        const double value = keptNumberValue(number);
        qsizetype j = i;
        while (j < n && trimmed.at(j).isSpace())
            ++j;
        qsizetype wordEnd = j;
        while (wordEnd < n && trimmed.at(wordEnd).isLetter())
            ++wordEnd;
        const QString word = trimmed.mid(j, wordEnd - j);
        if (word.isEmpty()) {
            bareMinutes = value;
            continue;
        }
        switch (unitOfWord(word)) {
        case DurationUnit::Hours:
            parts.hours = value;
            unitSeen = true;
            break;
        case DurationUnit::Minutes:
            parts.minutes = value;
            unitSeen = true;
            break;
        case DurationUnit::Seconds:
            parts.seconds = value;
            unitSeen = true;
            break;
        case DurationUnit::None:
            break;
        }
        i = wordEnd;
    }
    if (!unitSeen && bareMinutes)
        parts.minutes = *bareMinutes;
    return roundToHundredths(60.0 * parts.hours + parts.minutes + parts.seconds / 60.0);
}

namespace {

int monthOfWord(const QString& word)
{
    static const QHash<QString, int> months = {
        {QStringLiteral("january"), 1},   {QStringLiteral("jan"), 1},  {QStringLiteral("february"), 2},
        {QStringLiteral("feb"), 2},       {QStringLiteral("march"), 3}, {QStringLiteral("mar"), 3},
        {QStringLiteral("april"), 4},     {QStringLiteral("apr"), 4},  {QStringLiteral("may"), 5},
        {QStringLiteral("june"), 6},      {QStringLiteral("jun"), 6},  {QStringLiteral("july"), 7},
        {QStringLiteral("jul"), 7},       {QStringLiteral("august"), 8}, {QStringLiteral("aug"), 8},
        {QStringLiteral("september"), 9}, {QStringLiteral("sep"), 9},  {QStringLiteral("october"), 10},
        {QStringLiteral("oct"), 10},      {QStringLiteral("november"), 11}, {QStringLiteral("nov"), 11},
        {QStringLiteral("december"), 12}, {QStringLiteral("dec"), 12},
    };
    return months.value(word.toLower(), 0);
}

} // namespace

QDateTime ParseAmazonDate(const QString& text)
{
    if (text.isEmpty())
        return {};
    const QString trimmed = text.trimmed();

    if (trimmed.size() == 4 && UniversalExtension::IsNumericQOZ(trimmed)) {
        const double year = UniversalExtension::ValQOZ(trimmed);
        if (year >= 1000 && year <= 3000)
            return ExtensionDate::FirstMomentOfDay(QDate(int(year), 1, 1));
    }
    if (trimmed.size() == 10 && trimmed.split(QLatin1Char('-')).size() == 3)
        return ExtensionDate::ParseTimeStampQOZ(trimmed);

    std::optional<qint64> year;
    std::optional<qint64> month;
    std::optional<qint64> day;
    const QStringList words = QString(trimmed).replace(QLatin1Char(','), QLatin1Char(' ')).split(QLatin1Char(' '));
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        const bool numeric = UniversalExtension::IsNumericQOZ(word);
        if (word.size() == 4 && numeric) {
            year = wholeValue(word);
        } else if (const int m = monthOfWord(word); m > 0) {
            month = m;
        } else if (numeric && UniversalExtension::ValQOZ(word) <= 31) {
            day = wholeValue(word);
        }
    }
    if (!month)
        return ExtensionDate::ParseTimeStampQOZ(trimmed);

    // The parts are applied year, month, day to 1 January 2000, so the order of the words cannot
    // make a valid date fail on the way. A date that does not exist ("April 31 2010", year 0) has
    // no answer: nil, which leaves the caller's date field empty.
    if (year && *year <= 0)
        return {};
    try {
        // Built at noon, and given back as the first moment of its day (00:00 does not exist where
        // daylight saving starts at midnight; a day the clocks skipped whole gives the next).
        QDateTime date(QDate(2000, 1, 1), QTime(12, 0));
        if (year)
            date = ExtensionDate::SetYearQOZ(date, *year);
        date = ExtensionDate::SetMonthQOZ(date, *month);
        if (day)
            date = ExtensionDate::SetDayQOZ(date, *day);
        return ExtensionDate::FirstMomentOfDay(date.date());
    } catch (const RuntimeException&) {
        return {};
    }
}

QString ParseHumanNameText(const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char(',')) || !name.contains(QLatin1Char(' ')))
        return name;
    QStringList words = name.split(QLatin1Char(' '));
    const QString given = words.takeFirst();
    const QString rest = words.join(QLatin1Char(' '));
    return rest.isEmpty() ? given : rest + QLatin1String(", ") + given;
}

void ParseHumanName(TK3FieldValue& value)
{
    const QString& name = value.DisplayValue;
    if (name.isEmpty() || name.contains(QLatin1Char(',')) || !name.contains(QLatin1Char(' ')))
        return;
    value.DisplayValue = ParseHumanNameText(name);
    value.SortValue = value.DisplayValue;
}

// ---- star ratings ----

namespace {

enum class StarSlot { Empty, Half, Full };

PictureQOZ starPicture(StarSlot slot)
{
    switch (slot) {
    case StarSlot::Full:
        return PictureQOZ(ProjectImages::picGreyStarFull(), ProjectImages::picGreyStarFull2x());
    case StarSlot::Half:
        return PictureQOZ(ProjectImages::picGreyStarHalf(), ProjectImages::picGreyStarHalf2x());
    case StarSlot::Empty:
        break;
    }
    return PictureQOZ(ProjectImages::picGreyStarEmpty(), ProjectImages::picGreyStarEmpty2x());
}

constexpr int kStarSize = 15;

} // namespace

void DrawStarsImage(QPainter& g, float rating, bool flag1, bool flag2, qint64 top, qint64 scale, qint64 left)
{
    Q_UNUSED(flag1)
    Q_UNUSED(flag2)
    // The number of half stars: the count of bounds 0.5, 1, ... 5 the rating has reached. Anything
    // not below 5, a NaN included, shows five full stars.
    const double r = double(rating);
    int halves = 10;
    for (int i = 1; i <= 10; ++i) {
        if (r < i * 0.5) {
            halves = i - 1;
            break;
        }
    }
    for (int slot = 0; slot < 5; ++slot) {
        const int filled = halves - slot * 2;
        const StarSlot kind = filled >= 2 ? StarSlot::Full : (filled == 1 ? StarSlot::Half : StarSlot::Empty);
        ExtensionGraphics::DrawPictureQOZ(g, starPicture(kind), left + kStarSize * slot, top, scale);
    }
}

double GetRatingForXOffset(qint64 x, qint64 offset)
{
    const qint64 s = x + offset;
    // Bands begin every 7.5 units from 15, cut to whole units.
    static const qint64 bounds[] = {15, 22, 30, 37, 45, 52, 60, 67, 75, 82};
    double rating = 0;
    for (const qint64 bound : bounds) {
        if (s < bound)
            break;
        rating += 0.5;
    }
    return rating;
}

QImage GetWebStarsImage(double rating)
{
    const QImage& full = ProjectImages::picGreyStarFull();
    QImage picture(5 * full.width() + 10, ProjectImages::picGreyStarEmpty().height(),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    DrawStarsImage(painter, float(rating), false, false, 0, 1, 0);
    // Every slot takes the full star's shape as its transparency, whichever star was drawn in it;
    // all else, the spare columns on the right included, is transparent.
    QImage mask(picture.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        for (int slot = 0; slot < 5; ++slot)
            maskPainter.drawImage(QPoint(kStarSize * slot, 0), full);
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(QPoint(0, 0), mask);
    painter.end();
    return picture;
}

QImage GetBlankImage(qint64 width, qint64 height, qint64 scale, qint64 pen)
{
    // Sizes come from list rows and tiles; keep them within what a picture can hold.
    const qint64 w = std::clamp<qint64>(width * scale, 1, 8192);
    const qint64 h = std::clamp<qint64>(height * scale, 1, 8192);
    const qreal arc = qreal((width / 2) * scale);
    QImage picture(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Light grey, 187 of 255 opaque along a band pen pixels wide, 51 of 255 inside, transparent
    // outside the rounded rectangle.
    painter.setBrush(QColor(204, 204, 204, 187));
    painter.drawRoundedRect(QRectF(0, 0, qreal(w), qreal(h)), arc / 2.0, arc / 2.0);
    const qreal inset = qreal(pen);
    if (w - 2 * pen > 0 && h - 2 * pen > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setBrush(QColor(204, 204, 204, 51));
        painter.drawRoundedRect(QRectF(inset, inset, qreal(w - 2 * pen), qreal(h - 2 * pen)), arc / 2.0, arc / 2.0);
    }
    painter.end();
    return picture;
}

PictureQOZ GetBlankImage(qint64 width, qint64 height)
{
    const qint64 pen = qint64(std::ceil(double(width) / 32.0));
    return PictureQOZ(GetBlankImage(width, height, 1, pen), GetBlankImage(width, height, 2, 2 * pen));
}

// ---- loan alarms ----

QDateTime AlarmTriggerForDueDate(const QDateTime& dueDate)
{
    QDateTime trigger = ExtensionDate::SetSecondQOZ(
        ExtensionDate::SetMinuteQOZ(ExtensionDate::SetHourQOZ(dueDate, 9), 0), 0);
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("CalendarAlarmSpecificTimeEnabled"))) {
        const QDateTime specific = CorePreferences::GetPrefsDateValue(QStringLiteral("CalendarAlarmSpecificTime"),
                                                                      QDateTime::currentDateTime());
        if (specific.isValid()) {
            const QTime time = specific.time();
            trigger = ExtensionDate::SetSecondQOZ(
                ExtensionDate::SetMinuteQOZ(ExtensionDate::SetHourQOZ(trigger, time.hour()), time.minute()), 0);
        }
    }
    return trigger;
}

std::optional<CalendarAlarm> CreateEMailAlarm(const QString& address, const QDateTime& dueDate)
{
    if (address.isEmpty())
        return std::nullopt;
    CalendarAlarm alarm;
    alarm.absoluteTrigger = AlarmTriggerForDueDate(dueDate);
    alarm.Action = QStringLiteral("EMAIL");
    alarm.EmailAddress = address;
    return alarm;
}

CalendarAlarm CreateDisplayAlarm(bool withSound, const QDateTime& dueDate)
{
    CalendarAlarm alarm;
    alarm.absoluteTrigger = AlarmTriggerForDueDate(dueDate);
    alarm.Action = withSound ? QStringLiteral("AUDIO") : QStringLiteral("DISPLAY");
    return alarm;
}

bool CalendarStoreAvailable()
{
    return false;
}

// ---- field menus ----

namespace {

DataProviderMenuEntry separatorEntry()
{
    DataProviderMenuEntry entry;
    entry.type = DataProviderMenuEntry::Type::Separator;
    return entry;
}

DataProviderMenuEntry subMenuEntry(const QString& text, const PictureQOZ& icon)
{
    DataProviderMenuEntry entry;
    entry.type = DataProviderMenuEntry::Type::SubMenu;
    entry.text = text;
    entry.tag = QStringLiteral("-1");
    entry.icon = icon;
    return entry;
}

void appendFields(QList<DataProviderMenuEntry>& into, const Dictionary& sortedLabels, const QStringList* marked)
{
    for (const Dictionary::Entry& label : sortedLabels.entries()) {
        DataProviderMenuEntry entry;
        entry.tag = label.key.toString();
        entry.text = label.value.toString();
        entry.checked = marked && marked->contains(entry.tag);
        into.append(entry);
    }
}

} // namespace

QList<DataProviderMenuEntry> DataProviderMenuEntries(qint64 mode, qint64 kind, const QStringList& marked,
                                                     const ItemDataProviderCatalogue& catalogue)
{
    QList<DataProviderMenuEntry> menu;
    bool first = false;
    bool fourth = false;
    bool fifth = false;
    switch (mode) {
    case 0:
    case 4:
        first = true;
        break;
    case 1:
        fifth = true;
        break;
    case 2:
        fourth = true;
        break;
    case 3:
        break;
    default:
        return menu;
    }

    if (mode == 0 || mode == 4) {
        DataProviderMenuEntry everywhere;
        everywhere.text = QStringLiteral("Everywhere");
        everywhere.tag = QStringLiteral("kAbsValSearchOptionEverywhere");
        menu.append(everywhere);
    } else if (mode == 1) {
        DataProviderMenuEntry nowhere;
        nowhere.text = QStringLiteral("Nowhere");
        menu.append(nowhere);
    }

    if (mode == 0 || mode == 3) {
        if (!menu.isEmpty())
            menu.append(separatorEntry());
        DataProviderMenuEntry borrowers = subMenuEntry(
            QStringLiteral("Borrowers"),
            PictureQOZ(ProjectImages::picBorrowerIcon16px(), ProjectImages::picBorrowerIcon16px2x()));
        appendFields(borrowers.children,
                     TK3BorrowerAccount::DataProviders2SortedEnglish(TK3BorrowerAccount::GetAllDataProviders(true, false, true)),
                     nullptr);
        menu.append(borrowers);
    }
    if (mode == 3)
        return menu;

    QList<QPair<qint64, QString>> kinds;
    if (kind == -1)
        kinds = catalogue.AllRecordTypes();
    else if (kind != -2)
        kinds.append({kind, ItemFieldCatalogue::RecordType2English(kind)});
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (i == 0 && !menu.isEmpty())
            menu.append(separatorEntry());
        const qint64 code = kinds.at(i).first;
        DataProviderMenuEntry sub = subMenuEntry(kinds.at(i).second, catalogue.GetGenericIcon(code));
        appendFields(sub.children,
                     catalogue.DataProviders2SortedEnglish(catalogue.GetAllDataProviders(first, code, true, fourth, fifth)),
                     &marked);
        menu.append(sub);
    }

    if (!menu.isEmpty())
        menu.append(separatorEntry());
    appendFields(menu, catalogue.DataProviders2SortedEnglish(catalogue.GetAllDataProviders(first, -2, false, fourth, fifth)),
                 &marked);
    return menu;
}

// ---- the on-screen notice's picture ----

QImage MakeHUDPicture(const QString& text)
{
    const QString fontName = QStringLiteral("System");
    const qint64 textWidth = GlobalMethods::GetGraphicsTextWidth(text, fontName, 32, true);
    const qint64 textHeight = GlobalMethods::GetGraphicsTextHeight(text, 99999999, fontName, 32, true);
    // A text wider than any screen is never wrapped, but a picture has limits.
    const int width = int(std::clamp<qint64>(textWidth + 32, 33, 32000));
    const int height = int(std::clamp<qint64>(textHeight + 32, 33, 32000));
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 204));
    painter.drawRoundedRect(QRectF(0, 0, width, height), 16, 16);
    QFont font;
    font.setFamily(fontName);
    font.setPointSize(32);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    const QFontMetrics metrics(font, &picture);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int baseline = 16 + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(16, baseline, line);
        baseline += metrics.lineSpacing();
    }
    painter.end();
    return picture;
}

// ---- text encodings ----

const QList<EncodingEntry>& EncodingEntries()
{
    // Each row names its encoding by its IANA or ICU name (Mac OS scripts as "x-mac-..."). Not every
    // platform converts all of them; the pane's reader decides what to do with one it cannot.
    // "ANSI (Windows)" is Windows Latin 1 on every platform, so a file reads the same everywhere.
    static const QList<EncodingEntry> entries = {
        {QStringLiteral("Automatic"), QString()},
        {QString(), QString(), true},
        // The system's own encoding under a name Qt's decoder knows.
        {QStringLiteral("System Default"),
         QString::fromLatin1(QStringConverter::nameForEncoding(QStringConverter::System))},
        {QStringLiteral("ASCII"), QStringLiteral("US-ASCII")},
        {QStringLiteral("Chinese Simplified (Mac OS)"), QStringLiteral("x-mac-chinesesimp")},
        {QStringLiteral("Chinese Traditional (Mac OS)"), QStringLiteral("x-mac-chinesetrad")},
        {QStringLiteral("Japanese (Mac OS)"), QStringLiteral("x-mac-japanese")},
        {QStringLiteral("Japanese (Shift JIS)"), QStringLiteral("Shift_JIS")},
        {QStringLiteral("Korean (Mac OS)"), QStringLiteral("x-mac-korean")},
        {QStringLiteral("Unicode (UTF-16BE)"), QStringLiteral("UTF-16BE")},
        {QStringLiteral("Unicode (UTF-16LE)"), QStringLiteral("UTF-16LE")},
        {QStringLiteral("Unicode (UTF-16)"), QStringLiteral("UTF-16")},
        {QStringLiteral("Unicode (UTF-8)"), QStringLiteral("UTF-8")},
        {QStringLiteral("Western (Mac OS Roman)"), QStringLiteral("macintosh")},
        {QStringLiteral("Western (Windows Latin 1)"), QStringLiteral("windows-1252")},
        {QString(), QString(), true},
        {QStringLiteral("ANSI (Windows)"), QStringLiteral("windows-1252")},
        {QStringLiteral("Arabic (MS-DOS)"), QStringLiteral("IBM864")},
        {QStringLiteral("Arabic (Mac OS)"), QStringLiteral("x-mac-arabic")},
        {QStringLiteral("Arabic (Windows)"), QStringLiteral("windows-1256")},
        {QStringLiteral("Armenian (Mac OS)"), QStringLiteral("x-mac-armenian")},
        {QStringLiteral("Baltic Rim (MS-DOS)"), QStringLiteral("IBM775")},
        {QStringLiteral("Baltic Rim (Windows)"), QStringLiteral("windows-1257")},
        {QStringLiteral("Bengali (Mac OS)"), QStringLiteral("x-mac-bengali")},
        {QStringLiteral("Burmese (Mac OS)"), QStringLiteral("x-mac-burmese")},
        {QStringLiteral("Canadian French (MS-DOS)"), QStringLiteral("IBM863")},
        {QStringLiteral("Celtic (Mac OS)"), QStringLiteral("x-mac-celtic")},
        {QStringLiteral("Central European Roman (Mac OS)"), QStringLiteral("x-mac-centraleurroman")},
        {QStringLiteral("Chinese Simplified (MS-DOS)"), QStringLiteral("GBK")},
        {QStringLiteral("Chinese Traditional (MS-DOS)"), QStringLiteral("Big5")},
        {QStringLiteral("Croatian (Mac OS)"), QStringLiteral("x-mac-croatian")},
        {QStringLiteral("Cyrillic (MS-DOS)"), QStringLiteral("IBM855")},
        {QStringLiteral("Cyrillic (Mac OS)"), QStringLiteral("x-mac-cyrillic")},
        {QStringLiteral("Cyrillic (Windows)"), QStringLiteral("windows-1251")},
        {QStringLiteral("Devanagari (Mac OS)"), QStringLiteral("x-mac-devanagari")},
        {QStringLiteral("Dingbats (Mac OS)"), QStringLiteral("x-mac-dingbats")},
        {QStringLiteral("Ethiopic (Mac OS)"), QStringLiteral("x-mac-ethiopic")},
        {QStringLiteral("ExtArabic (Mac OS)"), QStringLiteral("x-mac-extarabic")},
        {QStringLiteral("Gaelic (Mac OS)"), QStringLiteral("x-mac-gaelic")},
        {QStringLiteral("Georgian (Mac OS)"), QStringLiteral("x-mac-georgian")},
        {QStringLiteral("Greek (MS-DOS)"), QStringLiteral("IBM737")},
        {QStringLiteral("Greek (Mac OS)"), QStringLiteral("x-mac-greek")},
        {QStringLiteral("Greek (Windows)"), QStringLiteral("windows-1253")},
        {QStringLiteral("Greek1 (MS-DOS)"), QStringLiteral("IBM851")},
        {QStringLiteral("Greek2 (MS-DOS)"), QStringLiteral("IBM869")},
        {QStringLiteral("Gujarati (Mac OS)"), QStringLiteral("x-mac-gujarati")},
        {QStringLiteral("Gurmukhi (Mac OS)"), QStringLiteral("x-mac-gurmukhi")},
        {QStringLiteral("Hebrew (MS-DOS)"), QStringLiteral("IBM862")},
        {QStringLiteral("Hebrew (Mac OS)"), QStringLiteral("x-mac-hebrew")},
        {QStringLiteral("Hebrew (Windows)"), QStringLiteral("windows-1255")},
        {QStringLiteral("Icelandic (MS-DOS)"), QStringLiteral("IBM861")},
        {QStringLiteral("Icelandic (Mac OS)"), QStringLiteral("x-mac-icelandic")},
        {QStringLiteral("Japanese (MS-DOS)"), QStringLiteral("windows-31j")},
        {QStringLiteral("Kannada (Mac OS)"), QStringLiteral("x-mac-kannada")},
        {QStringLiteral("Khmer (Mac OS)"), QStringLiteral("x-mac-khmer")},
        {QStringLiteral("KOI8_R"), QStringLiteral("KOI8-R")},
        {QStringLiteral("Korean (MS-DOS)"), QStringLiteral("windows-949")},
        {QStringLiteral("Korean Johab (Windows)"), QStringLiteral("johab")},
        {QStringLiteral("Laotian (Mac OS)"), QStringLiteral("x-mac-laotian")},
        {QStringLiteral("Latin1 (MS-DOS)"), QStringLiteral("IBM850")},
        {QStringLiteral("Latin1 (ISO)"), QStringLiteral("ISO-8859-1")},
        {QStringLiteral("Latin2 (MS-DOS)"), QStringLiteral("IBM852")},
        {QStringLiteral("Latin2 (ISO)"), QStringLiteral("ISO-8859-2")},
        {QStringLiteral("Latin2 (Windows)"), QStringLiteral("windows-1250")},
        {QStringLiteral("Latin3 (ISO)"), QStringLiteral("ISO-8859-3")},
        {QStringLiteral("Latin4 (ISO)"), QStringLiteral("ISO-8859-4")},
        {QStringLiteral("Latin5 (ISO)"), QStringLiteral("ISO-8859-9")},
        {QStringLiteral("Latin5 (Windows)"), QStringLiteral("windows-1254")},
        {QStringLiteral("Latin6 (ISO)"), QStringLiteral("ISO-8859-10")},
        {QStringLiteral("Latin7 (ISO)"), QStringLiteral("ISO-8859-13")},
        {QStringLiteral("Latin8 (ISO)"), QStringLiteral("ISO-8859-14")},
        {QStringLiteral("Latin9 (ISO)"), QStringLiteral("ISO-8859-15")},
        {QStringLiteral("Latin Arabic (ISO)"), QStringLiteral("ISO-8859-6")},
        {QStringLiteral("Latin Cyrillic (ISO)"), QStringLiteral("ISO-8859-5")},
        {QStringLiteral("Latin Greek (ISO)"), QStringLiteral("ISO-8859-7")},
        {QStringLiteral("Latin Hebrew (ISO)"), QStringLiteral("ISO-8859-8")},
        {QStringLiteral("Latin US (MS-DOS)"), QStringLiteral("IBM437")},
        {QStringLiteral("Malayalam (Mac OS)"), QStringLiteral("x-mac-malayalam")},
        {QStringLiteral("Mongolian (Mac OS)"), QStringLiteral("x-mac-mongolian")},
        {QStringLiteral("Nordic (MS-DOS)"), QStringLiteral("IBM865")},
        {QStringLiteral("Oriya (Mac OS)"), QStringLiteral("x-mac-oriya")},
        {QStringLiteral("Portuguese (MS-DOS)"), QStringLiteral("IBM860")},
        {QStringLiteral("Romanian (Mac OS)"), QStringLiteral("x-mac-romanian")},
        {QStringLiteral("Roman Latin1 (Mac OS)"), QStringLiteral("x-mac-romanlatin1")},
        {QStringLiteral("Russian (MS-DOS)"), QStringLiteral("IBM866")},
        {QStringLiteral("Sinhalese (Mac OS)"), QStringLiteral("x-mac-sinhalese")},
        {QStringLiteral("Symbol (Mac OS)"), QStringLiteral("x-mac-symbol")},
        {QStringLiteral("Tamil (Mac OS)"), QStringLiteral("x-mac-tamil")},
        {QStringLiteral("Telugu (Mac OS)"), QStringLiteral("x-mac-telugu")},
        {QStringLiteral("Thai (MS-DOS)"), QStringLiteral("IBM874")},
        {QStringLiteral("Thai (Mac OS)"), QStringLiteral("x-mac-thai")},
        {QStringLiteral("Tibetan (Mac OS)"), QStringLiteral("x-mac-tibetan")},
        {QStringLiteral("Turkish (MS-DOS)"), QStringLiteral("IBM857")},
        {QStringLiteral("Turkish (Mac OS)"), QStringLiteral("x-mac-turkish")},
        {QStringLiteral("Vietnamese (Mac OS)"), QStringLiteral("x-mac-vietnamese")},
        {QStringLiteral("Vietnamese (Windows)"), QStringLiteral("windows-1258")},
    };
    return entries;
}

} // namespace Engine

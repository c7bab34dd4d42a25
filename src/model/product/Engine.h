#pragma once

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

#include "PictureQOZ.h"

class ItemDataProviderCatalogue;
class QPainter;
class TK3FieldValue;

// Shared product routines: prices, numbers, dates, durations and names read from free text, star
// ratings, placeholder pictures, loan alarms and the text encodings offered by the importers. Nothing
// here keeps per-document state. The routines that need widgets live in EngineWidgets.h (ui layer).
namespace Engine {

// ---- prices, numbers and value-type names ----

// The amount with two decimals behind its currency's symbol, no space and no group separators:
// ("GBP", 12.5) gives "£12.50", ("USD", -3) gives "$-3.00". An empty code means USD; an unknown
// code gets "$". The code is trimmed and compared without case.
QString GetPriceWithCurrency(const QString& currencyCode, double value);

// The first number in a free text (prices and running times from web answers and imports). No sign
// is kept. A "," between digits, before any ".", followed by exactly three digits is a group
// separator ("1,299.00" gives 1299); a "." counts only when a digit follows it ("approx. 12" gives
// 12, "$.99" gives 0.99). Any other character after the first digit ends the number ("12,50" gives
// 12). Nothing readable gives 0.
double GetNumbersOnly(const QString& text);

// The reading of numbers that people type or files bring (entry a) and of numbers the program
// wrote itself (entry b), so that a number never changes by being shown, typed back or imported.
// Both skip blanks, then an optional sign and an optional currency symbol or code in either order
// ("-$4.00", "$-4.00", "EUR -7,25" are all negative); entry a also takes the locale's own currency
// sign, in letters too ("kr 1 234,50" under Norwegian settings), there and after the number. Other
// letters are no currency ("Vol 3" reads as 0). The number that follows is read whole by a
// convention's decimal mark and group separator, taking only digits, one decimal mark and group
// separators between groups of three digits (so "nan", "inf" and "1e3" are no special numbers).
// A first group of more than three digits is taken where the locale's own text of that number has
// one (Qt writes 1234567.25 "1234 567,25" in Polish). Where no convention takes the number whole,
// or it is written on past what one takes, it is read by the marks between its digits (".", ",",
// apostrophes, the Arabic comma, decimal and thousands marks, a currency sign, and before any of
// these a blank followed by exactly three digits): with the locale's decimal mark (or that of the
// currency named; entry b's ".") last and its whole part grouped by one mark, ".", a blank or an
// apostrophe, whole ("€ 1.234,50" and "1 234,50" under German settings give 1234.5); with a
// currency sign followed by two digits last, that sign is the decimal mark ("1234$50" gives
// 1234.5); holding two kinds of mark, or a currency sign, that GetNumbersOnly would stop at, it is
// no number ("1.234,50 €" and "EUR 1 299,00" in English). Any other number reads by
// GetNumbersOnly ("12 pages" gives 12, "12,5" by entry b gives 12). A text that does not begin
// with a number, or whose number cannot be read whole, reads as 0; where found is given, it tells
// whether the text began with a number that was read.
//
// Entry a, for text typed into a cell that shows numbers in the locale and text from an imported
// file: the locale's conventions first, then C's ("." decimal, "," grouping). Under German settings
// "12,5" gives 12.5, "1.234,5" 1234.5, "12.5" 12.5 and "1.500" 1500. A service answer passes the
// locale of its region or currency; a locale grouping with a space also takes a plain or no-break
// space, one grouping with an apostrophe (Swiss) also the typewriter apostrophe and U+02BC, and
// one that writes two-digit groups (Indian, "12,34,567.50") takes those too. The direction marks
// that right-to-left locales write around a sign are passed over, and the locale's own minus sign
// is a sign. Where the locale writes digits of its own ("١٢٫٥" under Egyptian Arabic settings,
// Chakma's outside the Basic Multilingual Plane), they read as digits too; under another locale they
// are no number. The conventions of each locale are found once and kept, for any thread.
// Where no convention takes a number whole, entry a also reads, by its marks: a comma followed by
// one or two digits as the decimal mark where the locale's is not "," ("12,50 €" in English gives
// 12.5; no locale ends its groups so); a whole number of a first group of one to three digits and
// groups of three joined by one and the same mark, "." and "," where they join two or more groups,
// a blank or an apostrophe also where they join one ("1 234 567", "1.234.567" and "1'234'567" in
// English give 1234567, "1 234" in German 1234); such groups with digits behind them after a
// blank or a mark are no number ("555 123 4567", "192.168.1.1"); where the locale's decimal mark
// is not ",", commas grouping the Indian way, with an optional "." decimal part ("₹1,23,456" and
// "1,23,456.78" in English give 123456 and 123456.78). A number with any other comma followed by
// other than three digits, or with an Arabic comma, is no number, never the digits before that
// comma ("1234,5678", "1,2,3" and "1،234" in English; "1,23,456" in German); nor is one grouped
// behind a first group of zeros ("0,999.99", "00,123"; "00.123" in German, where "0.123" is C's
// 0.123). Digits joined two or more times by one and the same ".", blank, apostrophe or Arabic
// thousands mark that no convention takes and that are not grouped by threes from the first join
// are no number, never the digits before a mark ("1.2.3", "4.3.2021", "12 34 567", "01 23 45 67
// 89" in any locale); where they are in the Indian form (a first group of one or two digits not
// beginning with 0, groups of two, a last group of three, an optional decimal part by the
// locale's mark) and the mark is an apostrophe, the Arabic thousands mark or a "." that is not
// the locale's decimal mark, they read whole ("12.34.567" in German gives 1234567, "12'34'567" in
// Swiss German too; "1.23.456" in English is no number). Where the text names the locale's own currency (sign or code) and the locale writes
// that currency without decimals, the locale's own long first group goes before C's ("1234.567
// FCFA" in Equatorial Guinea gives 1234567; "1234.567" alone 1234.567), and where "." is not the
// locale's decimal mark, a single "." between a first group of one to three digits not beginning
// with 0 and three digits groups ("؋ 1.000" in Afghanistan gives 1000; "1.000" alone 1).
//
// The reading may ask for more:
// - amount: a money amount, negative as accounts write it: "($4.00)", "(4.00)" and "(1.234,56 kr)"
//   (the parentheses hold the whole text and only the number with an optional currency before or
//   after it) and "4.00-" (the minus right after the last digit, behind it only blanks and at most
//   one currency symbol or code: "12,50- EUR", "1.234,50- €") give
//   negatives; a number signed already is never turned round ("(-4.00)" gives 0, "-4.00-" -4).
//   Not for counts and ratings, where "(350)" is no number. A number followed by "/" and a digit,
//   directly or behind a blank and digits, is no amount ("1/2", "3 1/2", "12/03/2021", Persian
//   "۱۲/۵"); a "/" before a unit ends the amount as a word does ("12,50/Stk" gives 12.5).
// - currencyConventions: the currency the text begins with names the conventions tried first:
//   "EUR" or "€" a decimal "," grouped by "." or blanks ("EUR 1.299,00" and "EUR 1 299,00" give
//   1299), dollars, pounds and yen C's. A text naming no currency reads as without it.
// - whole: the text is one number and nothing else: besides the number read whole, only blanks, a
//   sign, a currency symbol or code, and an amount's parentheses or trailing minus. Any other text
//   is not taken ("12 pages", "34.9912,50" and "1 1/2" are not found).
struct NumberReadingQOZ
{
    bool amount = false;
    bool currencyConventions = false;
    bool whole = false;
};
double ReadLocaleNumberQOZ(const QString& text, const QLocale& locale = QLocale(), bool* found = nullptr,
                           const NumberReadingQOZ& reading = {});

// Entry b, for text the program wrote itself (the amount fields, which hold "." as their decimal
// mark in every locale, and stored rule values): C's conventions only, whatever the locale, so
// "1.500" gives 1.5 and "1,234.5" 1234.5.
double ReadNumberQOZ(const QString& text, bool* found = nullptr);

// A number as entry b reads it back unchanged: "." decimal, no grouping, no exponent ("12.5",
// "-4", "1500").
QString NumberStoreTextQOZ(double value);

// The text with every character but the digits 0 to 9 removed.
QString StripAllNonNumbers(const QString& text);

// Lower-case English name of a value type code ("integer", "string", "datetime", ...); any other
// code comes back as its decimal digits.
QString VariantType2English(qint64 typeCode);

// A new run-time identity for a document window: 1 for the first of a run, then one more each call.
// Never reused within a run and never stored.
qint64 GenerateNewUniqueWindowID();

// ---- dates, durations and person names ----

// A date read from a release-date text: a year alone ("2010"), an ISO day ("2010-03-31") or words
// in any order ("March 5, 2010", "5 march 2010", "2010 December"); parts no word gives stay at
// 1 January 2000, 00:00:00 local time. An invalid QDateTime (nil) for an empty or unreadable text
// and for a date that cannot exist ("April 31 2010").
QDateTime ParseAmazonDate(const QString& text);

// A playing time in minutes, rounded to 2 decimals. Each number goes with the unit word after it
// ("hour"/"hr", "min", "sec"); a number without a unit word counts as minutes, so "1 hr 30 min" is
// 90 and "90" is 90. Texts with ":" read as h:m:s, or as h:m (m:s when minutesSeconds is true).
// What cannot be read gives 0.
double ParseLegacyDuration(const QString& text, bool minutesSeconds);

// A name written given name first turned into its sort form: the first word moves behind ", "
// ("Jane Q Public" gives "Q Public, Jane"). Values that are empty, hold a "," or hold no blank stay.
QString ParseHumanNameText(const QString& name);
// The same on a field value: DisplayValue and SortValue (as text) get the sort form.
void ParseHumanName(TK3FieldValue& value);

// ---- star ratings and placeholder pictures ----

// Draws a rating of 0 to 5 in half steps as five 15-unit grey stars from (left, top). The two flags
// change nothing; scale 2 or more draws the double-resolution pictures in the same 75 by 15 units.
void DrawStarsImage(QPainter& g, float rating, bool flag1, bool flag2, qint64 top, qint64 scale, qint64 left);

// The rating for a mouse x over a row of stars drawn at the given offset (callers pass 4).
double GetRatingForXOffset(qint64 x, qint64 offset);

// An 85 by 15 picture of the stars for a rating, transparent outside the five star shapes.
QImage GetWebStarsImage(double rating);

// A light-grey rounded placeholder tile of width x scale by height x scale pixels.
QImage GetBlankImage(qint64 width, qint64 height, qint64 scale, qint64 pen);
// The tile at normal and double resolution.
PictureQOZ GetBlankImage(qint64 width, qint64 height);

// ---- loan alarms ----

// An alarm of the system calendar. The calendar store exists only on macOS; elsewhere nothing
// attaches these to a calendar, but they are built the same way.
struct CalendarAlarm
{
    QDateTime absoluteTrigger;
    QString Action;       // "EMAIL", "DISPLAY" or "AUDIO"
    QString EmailAddress; // e-mail alarms only
};

// The moment a loan alarm fires: the due day at 09:00:00, or at the hour and minute of the setting
// "CalendarAlarmSpecificTime" when "CalendarAlarmSpecificTimeEnabled" is on.
QDateTime AlarmTriggerForDueDate(const QDateTime& dueDate);
// An e-mail alarm to the address; none for an empty address. The address is not validated.
std::optional<CalendarAlarm> CreateEMailAlarm(const QString& address, const QDateTime& dueDate);
// An on-screen alarm, "AUDIO" with sound, else "DISPLAY".
CalendarAlarm CreateDisplayAlarm(bool withSound, const QDateTime& dueDate);

// Whether the system calendar store is available for loan alarms. It is a macOS service; this
// build has none, so the calendar mirroring never runs.
bool CalendarStoreAvailable();

// ---- field menus ----

// One entry of a field menu. A sub-menu heading's tag is "-1"; a field's tag is its key.
struct DataProviderMenuEntry
{
    enum class Type { Field, Separator, SubMenu };
    Type type = Type::Field;
    QString text;
    QString tag;
    bool checked = false;
    PictureQOZ icon;
    QList<DataProviderMenuEntry> children;
};

// The entries of a field menu, in order. Mode 0 (search scope): "Everywhere", the borrower fields,
// the kinds' fields, the common fields; 1 (import destination): "Nowhere", stored fields only;
// 2 (columns, sort and summary fields): the kinds' and common fields; 3: the borrower fields only;
// 4 (conditions): as 0 without the borrowers; any other mode gives nothing. kind -1 gives every
// kind's sub-menu, -2 none, any other that kind's. Fields among marked carry a check mark, borrower
// fields never.
QList<DataProviderMenuEntry> DataProviderMenuEntries(qint64 mode, qint64 kind, const QStringList& marked,
                                                     const ItemDataProviderCatalogue& catalogue);

// ---- the on-screen notice's picture ----

// The notice picture for a text: white bold 32-point text on a rounded black panel of opacity 204,
// 16 pixels of panel around the text, transparent outside the panel.
QImage MakeHUDPicture(const QString& text);

// ---- text encodings ----

// One row of the encodings menu of the text importers: a separator, the "Automatic" row (empty
// encoding: detect from a byte-order mark) or a named encoding.
struct EncodingEntry
{
    QString text;
    QString encoding; // the codec name the file is read with; empty for "Automatic" and separators
    bool separator = false;
};
// The 96 rows in menu order, separators included.
const QList<EncodingEntry>& EncodingEntries();

} // namespace Engine

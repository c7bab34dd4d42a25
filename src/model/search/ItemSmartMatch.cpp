#include "ItemSmartMatch.h"

#include "Engine.h"
#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "ItemFieldArms.h"
#include "ItemFieldCatalogue.h"
#include "ItemQuickSearch.h"
#include "LibraryContents.h"
#include "TK3BorrowRecord.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UniversalExtension.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

using namespace ItemFieldArms;

namespace {

// A local time as milliseconds on a continuous count of days, read from its date and time alone:
// unlike its moment since 1970, this needs no look-up in the time-zone rules.
qint64 wallClockMSecs(const QDateTime& value)
{
    return value.date().toJulianDay() * qint64(86400000) + value.time().msecsSinceStartOfDay();
}

// The seconds since 1970 that ExtensionDate::ParseTimeStampQOZ reads a plain number as: the moments
// of the years 1 to 9999.
constexpr double kFirstMomentSecond = -62135596800.0;
constexpr double kLastMomentSecond = 253402300799.0;

// A text written as a plain decimal number: an optional leading "-", digits, and at most one
// point with digits after it, nothing else (up to 300 characters; Unit is a UTF-16 unit or a
// UTF-8 byte). Its number is then read without a pattern: NumberOfText gives value exactly where
// exact is set, else (a number of seconds that reads as a moment in local time and back) within a
// day of value.
template <typename Unit>
bool plainNumber(const Unit* units, qsizetype size, double* value, bool* exact)
{
    if (size == 0 || size > 300)
        return false;
    char ascii[300];
    bool digits = false, point = false, digitsAfterPoint = false;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<std::make_unsigned_t<Unit>>(units[i]);
        if (c >= '0' && c <= '9') {
            (point ? digitsAfterPoint : digits) = true;
        } else if (!((c == '-' && i == 0) || (c == '.' && digits && !point))) {
            return false;
        }
        point = point || c == '.';
        ascii[i] = char(c);
    }
    if (!digits || (point && !digitsAfterPoint))
        return false;
    const std::from_chars_result read = std::from_chars(ascii, ascii + size, *value);
    if (read.ec != std::errc() || read.ptr != ascii + size || !std::isfinite(*value))
        return false;
    *exact = *value < kFirstMomentSecond || *value > kLastMomentSecond;
    return true;
}

// A day in seconds, the most a moment read in local time and back can move.
constexpr double kMomentMargin = 86400.0;

// Whether the number a text begins with goes on past a comma followed by other than three digits
// (a "," after its decimal point too), or past an Arabic comma: "1234,5678", "1,2,3", "1،234". The
// locale's reading takes no such text, so it stays as typed; the program's own reading would give
// the digits before that comma.
bool runsOnPastComma(QStringView text)
{
    const auto digitAt = [&](qsizetype at) {
        return at < text.size() && text.at(at) >= QLatin1Char('0') && text.at(at) <= QLatin1Char('9');
    };
    qsizetype i = 0;
    while (i < text.size() && !digitAt(i))
        ++i;
    bool point = false;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (digitAt(i)) {
            ++i;
        } else if (c == QLatin1Char('.') && !point && digitAt(i + 1)) {
            point = true;
            ++i;
        } else if (c == QLatin1Char(',') && !point && digitAt(i + 3) && digitAt(i + 2) && digitAt(i + 1) && !digitAt(i + 4)) {
            i += 4;
        } else {
            return (c == QLatin1Char(',') || c == QChar(0x060C)) && digitAt(i + 1);
        }
    }
    return false;
}

// Whether a rule of the collection may read a field whose arm passes the test: a rule on such a
// field, or an any-field rule that judges field by field (all but "contains" and "does not
// contain", which look at the item alone) where such a field is among those it walks.
template <typename Test>
bool rulesReadFieldsWhere(const TK3Collection& collection, Test test)
{
    // The fields walked are the same for every collection: looked at once for each test.
    static const bool walkedPass = [&] {
        const auto& walked = SearchArms(-1);
        return std::any_of(walked.cbegin(), walked.cend(), [&](const auto& entry) { return test(*entry.second); });
    }();
    for (const TK3CollectionCondition& condition : collection.Conditions) {
        const QString& key = condition.DataProvider;
        if (key.isEmpty() || key.compare(QLatin1String("kAbsValSearchOptionEverywhere"), Qt::CaseInsensitive) == 0) {
            if (walkedPass && condition.Method != TK3CollectionCondition::Contains
                && condition.Method != TK3CollectionCondition::DoesNotContain)
                return true;
            continue;
        }
        if (test(ArmFor(key)))
            return true;
    }
    return false;
}

} // namespace

ItemSmartMatch::ItemSmartMatch(const TK3Collection& collection)
    : mMatchAll(collection.SmartMatchAllConditions)
    , mHumanNames(ParseHumanNames())
{
    mRules.reserve(collection.Conditions.size());
    for (const TK3CollectionCondition& condition : collection.Conditions) {
        Rule rule;
        rule.key = condition.DataProvider;
        rule.arm = &ArmFor(rule.key);
        rule.anyField = rule.key.isEmpty() ||
                        rule.key.compare(QLatin1String("kAbsValSearchOptionEverywhere"), Qt::CaseInsensitive) == 0;
        rule.method = condition.Method;
        rule.matchText = condition.MatchValue;
        rule.matchNumber = NumberOfMatchValue(rule.matchText, ComparesNumbers(rule.key, rule.method));
        rule.dateField = !rule.anyField && rule.arm->kind == ArmKind::Stored && rule.arm->property
                         && rule.arm->property->kind == TK3Record::PropertyKind::Date;
        rule.loanDate = !rule.anyField && (rule.arm->kind == ArmKind::LoanDueDate || rule.arm->kind == ArmKind::LoanBorrowedDate);
        if (rule.dateField || rule.loanDate)
            PrepareDateRule(rule);
        if (rule.method == TK3CollectionCondition::GreaterThan || rule.method == TK3CollectionCondition::LessThan)
            PrepareMatchWall(rule);
        if (rule.anyField) {
            rule.search = std::make_shared<const ItemQuickSearch>(rule.matchText);
            // A field that is, begins or ends with a text holds it, also on one line, as long as the
            // text holds no line ending itself; the empty text is held by every field.
            const bool textMethod = rule.method == TK3CollectionCondition::Is || rule.method == TK3CollectionCondition::IsNot
                                    || rule.method == TK3CollectionCondition::StartsWith
                                    || rule.method == TK3CollectionCondition::EndsWith;
            rule.searchHolds = textMethod && !rule.matchText.isEmpty() && !rule.matchText.contains(QLatin1Char('\n'))
                               && !rule.matchText.contains(QLatin1Char('\r'));
        }
        mRules.append(rule);
    }
}

double ItemSmartMatch::NumberOfText(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const QDateTime moment = ExtensionDate::ParseTimeStampQOZ(text);
    if (moment.isValid())
        return double(moment.toMSecsSinceEpoch()) / 1000.0;
    // Match values are stored in C form whatever the locale ("0.125", "1.500"); one kept as typed
    // because it holds no number the locale's reading takes has none here either.
    if (runsOnPastComma(text))
        return 0;
    return Engine::ReadNumberQOZ(text);
}

bool ItemSmartMatch::ComparesNumbers(const QString& dataProvider, qint64 method)
{
    if (method != TK3CollectionCondition::GreaterThan && method != TK3CollectionCondition::LessThan)
        return false;
    const qint64 type = ItemFieldCatalogue::DataProvider2VarType(dataProvider);
    return type == 2 || type == 3 || type == 4 || type == 5; // integers, single, double
}

double ItemSmartMatch::NumberOfMatchValue(const QString& value, bool comparesNumbers)
{
    if (value.isEmpty())
        return 0;
    if (const QDateTime moment = ExtensionDate::ParseTimeStampQOZ(value); moment.isValid())
        return double(moment.toMSecsSinceEpoch()) / 1000.0;
    // A value the locale's reading refused is kept as typed; the program's own reading would take
    // the digits before a mark inside it ("0,123" as 123, "1.234.567" as 1.234). Where C's
    // conventions take the value whole as the same number, the two readings agree on what it
    // writes; else it holds no number this rule can compare with. Another rule's value is kept
    // as typed in any case and compared with texts too ("2.0.1" as 2.0), as the program reads it,
    // but never as the digits before a comma that C's reading does not end the number with
    // ("1234,5678"; "1360,00" is 1360).
    if (!comparesNumbers && !runsOnPastComma(value))
        return Engine::ReadNumberQOZ(value);
    bool taken = false;
    const double whole = Engine::ReadLocaleNumberQOZ(value, QLocale::c(), &taken);
    const double own = Engine::ReadNumberQOZ(value);
    return taken && whole == own ? own : 0;
}

void ItemSmartMatch::PrepareDateRule(Rule& rule)
{
    // The editor keeps the precision typed: a year alone ("2021") names the whole year, any other
    // date-time its calendar day; a day typed alone is stored at midnight, which the text methods
    // leave out.
    static const QRegularExpression yearOnly(QStringLiteral("^\\s*(\\d{4})\\s*$"));
    if (const QRegularExpressionMatch m = yearOnly.match(rule.matchText); m.hasMatch()) {
        rule.matchYear = m.captured(1).toInt();
        const QDate firstDay(rule.matchYear, 1, 1);
        if (firstDay.isValid())
            rule.matchNumber = double(firstDay.startOfDay().toMSecsSinceEpoch()) / 1000.0;
    } else if (!rule.matchText.isEmpty()) {
        // The day the value writes, as the item's day is the one it shows: the same in every zone.
        const QDateTime wall = ExtensionDate::ParseWallClockQOZ(rule.matchText);
        if (wall.isValid())
            rule.matchDay = wall.date();
    }
    rule.dateText = rule.matchText;
    if (rule.dateText.endsWith(QLatin1String(" 00:00:00")))
        rule.dateText.chop(9);
}

void ItemSmartMatch::PrepareMatchWall(Rule& rule)
{
    // The value's date and time as written, which a date's own clock is compared with: a stored
    // rule's "2021-03-04 00:00:00" is that midnight wherever the library is opened, as an item's
    // date shows the same day and time everywhere. A year alone is its 1 January; a value that is
    // no time stamp counts by the moment of its number.
    QDateTime wall;
    if (rule.matchYear != 0) {
        if (const QDate firstDay(rule.matchYear, 1, 1); firstDay.isValid())
            wall = QDateTime(firstDay, QTime(0, 0), Qt::UTC);
    } else {
        wall = ExtensionDate::ParseWallClockQOZ(rule.matchText);
    }
    if (!wall.isValid() && std::isfinite(rule.matchNumber) && std::abs(rule.matchNumber) < 1e11)
        wall = QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(rule.matchNumber * 1000.0)), Qt::LocalTime);
    if (wall.isValid()) {
        rule.hasMatchWall = true;
        rule.matchWall = wallClockMSecs(wall);
    }
}

int ItemSmartMatch::EvaluateLoanDate(const Rule& rule, qint64 method, const TK3Record& item,
                                     const LibraryContents& library)
{
    // Judged as a stored date is, on each open loan's date: the rule holds when one of them passes
    // ("is not": when none is on the day).
    const bool dayRule = method == TK3CollectionCondition::Is || method == TK3CollectionCondition::IsNot;
    const bool wallRule = method == TK3CollectionCondition::GreaterThan || method == TK3CollectionCondition::LessThan;
    if ((dayRule && rule.matchYear == 0 && !rule.matchDay.isValid()) || (wallRule && !rule.hasMatchWall)
        || (!dayRule && !wallRule))
        return -1;
    const qint64 judged = method == TK3CollectionCondition::IsNot ? qint64(TK3CollectionCondition::Is) : method;
    bool passes = false;
    for (const auto& loan : library.LoansOfItem(item.UniqueID)) {
        if (passes || loan->IsReturned())
            continue;
        const QDateTime& date = rule.arm->kind == ArmKind::LoanDueDate ? loan->DateDue : loan->DateBorrowed;
        passes = date.isValid() && EvaluateDate(rule, judged, date) == 1;
    }
    return (method == TK3CollectionCondition::IsNot) != passes ? 1 : 0;
}

int ItemSmartMatch::EvaluateDate(const Rule& rule, qint64 method, const QDateTime& value)
{
    // The date is judged by its own date and time, as it is stored and shown: one held at an
    // offset keeps that offset's day in every zone, a "Z" date its UTC day, and one held in local
    // time its local day. Turning it into this computer's zone first would move a midnight typed
    // east of here onto the day before.
    switch (method) {
    case TK3CollectionCondition::Is:
    case TK3CollectionCondition::IsNot: {
        if (rule.matchYear == 0 && !rule.matchDay.isValid())
            return -1;
        const bool same = value.isValid()
                          && (rule.matchYear != 0 ? value.date().year() == rule.matchYear : value.date() == rule.matchDay);
        return (method == TK3CollectionCondition::Is) == same ? 1 : 0;
    }
    case TK3CollectionCondition::Contains:
    case TK3CollectionCondition::DoesNotContain:
    case TK3CollectionCondition::StartsWith:
    case TK3CollectionCondition::EndsWith: {
        const QString written = value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        if (method == TK3CollectionCondition::StartsWith)
            return written.startsWith(rule.dateText, Qt::CaseInsensitive) ? 1 : 0;
        if (method == TK3CollectionCondition::EndsWith)
            return written.endsWith(rule.dateText, Qt::CaseInsensitive) ? 1 : 0;
        const bool found = written.contains(rule.dateText, Qt::CaseInsensitive);
        return (method == TK3CollectionCondition::Contains) == found ? 1 : 0;
    }
    case TK3CollectionCondition::GreaterThan:
    case TK3CollectionCondition::LessThan: {
        // Both as their clocks show them, not as moments: a date typed in one zone and judged in
        // another stays on the same side of the rule's date.
        if (!rule.hasMatchWall)
            return -1;
        if (!value.isValid())
            return 0;
        const qint64 wall = wallClockMSecs(value);
        return (method == TK3CollectionCondition::GreaterThan ? wall > rule.matchWall : wall < rule.matchWall) ? 1 : 0;
    }
    default:
        return -1;
    }
}

namespace {

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

QString ItemSmartMatch::DisplayText(const QString& key, const Arm& arm, const TK3Record& item,
                                    const LibraryContents* library) const
{
    if (arm.kind == ArmKind::Title)
        return TK3RecordNaming::GetItemName(item);
    if (arm.kind == ArmKind::Stored && arm.property->kind == TK3Record::PropertyKind::Text) {
        const QString stored = item.GetText(*arm.property);
        return arm.personName && mHumanNames ? Engine::ParseHumanNameText(stored) : stored;
    }
    return ItemFieldArms::Evaluate(item, false, library, key, arm, mHumanNames).DisplayValue;
}

bool ItemSmartMatch::NumericValue(const QString& key, const Arm& arm, const TK3Record& item,
                                  const LibraryContents* library, double* number, QString* text) const
{
    if (arm.kind == ArmKind::MusicTrackCount) {
        *number = double(item.z_MusicTracks.size());
        return true;
    }
    if (arm.kind == ArmKind::Stored) {
        const TK3Record::Property& p = *arm.property;
        switch (p.kind) {
        case TK3Record::PropertyKind::Integer:
            *number = double(item.Get<qint64>(p));
            return true;
        case TK3Record::PropertyKind::Single:
            *number = double(item.Get<float>(p));
            return true;
        case TK3Record::PropertyKind::Number:
            *number = arm.price ? item.Get(arm.amount) : item.Get<double>(p);
            return true;
        case TK3Record::PropertyKind::Date: {
            // A release date held as a date-time sorts as it stands, as every other date does.
            const QDateTime& value = item.Get<QDateTime>(p);
            if (!value.isValid()) {
                text->clear();
                return false;
            }
            *number = double(value.toMSecsSinceEpoch()) / 1000.0;
            return true;
        }
        case TK3Record::PropertyKind::Text:
            *text = DisplayText(key, arm, item, library);
            return false;
        default:
            break;
        }
    } else if (arm.kind == ArmKind::Title) {
        *text = DisplayText(key, arm, item, library);
        return false;
    }
    const TK3FieldValue value = ItemFieldArms::Evaluate(item, false, library, key, arm, mHumanNames);
    if (isNumeric(value.SortValue)) {
        *number = value.SortValue.toDouble();
        return true;
    }
    *text = value.DisplayValue;
    return false;
}

int ItemSmartMatch::Evaluate(const Rule& rule, const TK3Record& item, const LibraryContents* library) const
{
    if (!rule.anyField)
        return EvaluateField(rule, rule.method, rule.key, *rule.arm, item, library);
    // Each method applies across the fields as it does to one field: a method that looks for
    // something (contains, is, starts with, ends with, greater than, less than) matches when some
    // field gives it; "does not contain" and "is not" match when no field has the text.
    switch (rule.method) {
    case TK3CollectionCondition::Contains:
        return rule.search->Matches(item) ? 1 : 0;
    case TK3CollectionCondition::DoesNotContain:
        return rule.search->Matches(item) ? 0 : 1;
    case TK3CollectionCondition::Is:
    case TK3CollectionCondition::StartsWith:
    case TK3CollectionCondition::EndsWith:
    case TK3CollectionCondition::GreaterThan:
    case TK3CollectionCondition::LessThan:
        return AnyFieldPasses(rule, item, library) ? 1 : 0;
    case TK3CollectionCondition::IsNot:
        return AnyFieldPasses(rule, item, library) ? 0 : 1;
    default:
        return -1;
    }
}

bool ItemSmartMatch::AnyFieldPasses(const Rule& rule, const TK3Record& item, const LibraryContents* library) const
{
    // "is not" holds for every field when no field is the text.
    const qint64 method = rule.method == TK3CollectionCondition::IsNot ? qint64(TK3CollectionCondition::Is) : rule.method;
    const auto passes = [&](const QString& key, const Arm& arm) {
        return EvaluateField(rule, method, key, arm, item, library) == 1;
    };
    const bool numeric = method == TK3CollectionCondition::GreaterThan || method == TK3CollectionCondition::LessThan;
    if (!numeric && !rule.searchHolds) {
        for (const auto& [key, arm] : SearchArms(item.RecordType))
            if (passes(key, *arm))
                return true;
        return false;
    }
    // The quick search's fields, judged only where they can pass; they leave out the loan fields,
    // which show nothing without the document and are judged here with it.
    if (numeric ? rule.search->AnyFieldWithNumber(item, passes) : rule.search->AnyFieldHolding(item, passes))
        return true;
    if (library) {
        for (const auto& [key, arm] : SearchArms(item.RecordType))
            if (arm->isLoan() && passes(key, *arm))
                return true;
    }
    return false;
}

int ItemSmartMatch::EvaluateField(const Rule& rule, qint64 method, const QString& key, const Arm& arm,
                                  const TK3Record& item, const LibraryContents* library) const
{
    // A text method on a date field judges the date itself, not how the locale shows it; an empty
    // match value still looks for items without that date.
    if (rule.dateField && !rule.matchText.isEmpty()) {
        const int result = EvaluateDate(rule, method, item.Get<QDateTime>(*arm.property));
        if (result >= 0)
            return result;
    }
    if (rule.loanDate && library && !rule.matchText.isEmpty()) {
        const int result = EvaluateLoanDate(rule, method, item, *library);
        if (result >= 0)
            return result;
    }
    // A compactly held text that shows as it stands (no name rewriting) is read in place, without
    // making a QString of it.
    const bool compactInPlace = arm.kind == ArmKind::Stored && arm.property
                                && arm.property->kind == TK3Record::PropertyKind::Text
                                && std::holds_alternative<TK3Record::FieldRef<CompactText>>(arm.property->member)
                                && !(arm.personName && mHumanNames);
    if (compactInPlace) {
        // The same tests as below, on the text where it is held (decoded on the stack if need be).
        const CompactText& held = item.Get(TK3Record::RefOf<CompactText>(*arm.property));
        switch (method) {
        case TK3CollectionCondition::Contains:
        case TK3CollectionCondition::DoesNotContain: {
            const CompactTextUtf16 text(held);
            const bool found = text.view().contains(rule.matchText, Qt::CaseInsensitive);
            return (method == TK3CollectionCondition::Contains) == found ? 1 : 0;
        }
        case TK3CollectionCondition::Is:
        case TK3CollectionCondition::IsNot: {
            // Texts equal but for letter case are as long as each other.
            if (held.size() != rule.matchText.size())
                return method == TK3CollectionCondition::Is ? 0 : 1;
            const CompactTextUtf16 text(held);
            const bool equal = text.view().compare(rule.matchText, Qt::CaseInsensitive) == 0;
            return (method == TK3CollectionCondition::Is) == equal ? 1 : 0;
        }
        case TK3CollectionCondition::GreaterThan:
        case TK3CollectionCondition::LessThan: {
            const QByteArrayView utf8 = held.utf8();
            const QStringView utf16 = held.utf16();
            const char16_t first
                = !utf8.isEmpty() ? char16_t(uchar(utf8.front())) : !utf16.isEmpty() ? utf16.front().unicode() : u'\0';
            if (held.isEmpty() || !MayBeginNumber(first))
                return 0;
            double value = 0;
            bool exact = false;
            const bool plain = !utf8.isEmpty() ? plainNumber(utf8.data(), utf8.size(), &value, &exact)
                                               : plainNumber(utf16.utf16(), utf16.size(), &value, &exact);
            if (plain && (exact || std::abs(value - rule.matchNumber) > kMomentMargin))
                return (method == TK3CollectionCondition::GreaterThan ? value > rule.matchNumber : value < rule.matchNumber)
                           ? 1
                           : 0;
            break;
        }
        default:
            break;
        }
    }
    switch (method) {
    case TK3CollectionCondition::Contains:
    case TK3CollectionCondition::DoesNotContain: {
        const bool found = DisplayText(key, arm, item, library).contains(rule.matchText, Qt::CaseInsensitive);
        return (method == TK3CollectionCondition::Contains) == found ? 1 : 0;
    }
    case TK3CollectionCondition::Is:
    case TK3CollectionCondition::IsNot: {
        const bool equal = DisplayText(key, arm, item, library).compare(rule.matchText, Qt::CaseInsensitive) == 0;
        return (method == TK3CollectionCondition::Is) == equal ? 1 : 0;
    }
    case TK3CollectionCondition::StartsWith:
        return GlobalMethods::LeftMatchQOZ(DisplayText(key, arm, item, library), rule.matchText) ? 1 : 0;
    case TK3CollectionCondition::EndsWith:
        return GlobalMethods::RightMatchQOZ(DisplayText(key, arm, item, library), rule.matchText) ? 1 : 0;
    case TK3CollectionCondition::GreaterThan:
    case TK3CollectionCondition::LessThan: {
        // A date field, also under an any-field rule, by its clock (see EvaluateDate).
        if (arm.kind == ArmKind::Stored && arm.property->kind == TK3Record::PropertyKind::Date) {
            const int result = EvaluateDate(rule, method, item.Get<QDateTime>(*arm.property));
            if (result >= 0)
                return result;
        }
        // The field's number is its numeric sort value where it has one (prices, dates, counts),
        // else read from its display text; a field with no number at all misses.
        double fieldNumber = 0;
        QString text;
        if (!NumericValue(key, arm, item, library, &fieldNumber, &text)) {
            if (text.isEmpty() || !MayBeginNumber(text.front().unicode()))
                return 0;
            bool exact = false;
            if (plainNumber(text.utf16(), text.size(), &fieldNumber, &exact)
                && (exact || std::abs(fieldNumber - rule.matchNumber) > kMomentMargin))
                return (method == TK3CollectionCondition::GreaterThan ? fieldNumber > rule.matchNumber
                                                                      : fieldNumber < rule.matchNumber)
                           ? 1
                           : 0;
            fieldNumber = NumberOfText(text);
            if (fieldNumber == 0 && !UniversalExtension::IsNumericQOZ(text))
                return 0;
        }
        if (method == TK3CollectionCondition::GreaterThan)
            return fieldNumber > rule.matchNumber ? 1 : 0;
        return fieldNumber < rule.matchNumber ? 1 : 0;
    }
    default:
        return -1;
    }
}

bool ItemSmartMatch::Matches(const TK3Record& item, const LibraryContents* library) const
{
    bool matchedAny = false;
    for (const Rule& rule : mRules) {
        const int result = Evaluate(rule, item, library);
        if (result == 1) {
            matchedAny = true;
            if (!mMatchAll)
                return true;
        } else if (result == 0 && mMatchAll) {
            return false;
        }
    }
    return matchedAny;
}

bool ItemSmartMatch::RulesReadLoans(const TK3Collection& collection)
{
    return rulesReadFieldsWhere(collection, [](const Arm& arm) { return arm.isLoan(); });
}

bool ItemSmartMatch::RulesReadTheDay(const TK3Collection& collection)
{
    return rulesReadFieldsWhere(collection, [](const Arm& arm) { return arm.readsTheDay(); });
}

bool ItemSmartMatch::ItemMatchesCriteria(const TK3Record& item, const LibraryContents* library,
                                         const TK3Collection& collection)
{
    return ItemSmartMatch(collection).Matches(item, library);
}

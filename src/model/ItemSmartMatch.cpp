#include "ItemSmartMatch.h"

#include "Engine.h"
#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "ItemFieldArms.h"
#include "ItemQuickSearch.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UniversalExtension.h"

#include <cmath>

using namespace ItemFieldArms;

namespace {

// A local time as milliseconds on a continuous count of days, read from its date and time alone:
// unlike its moment since 1970, this needs no look-up in the time-zone rules.
qint64 wallClockMSecs(const QDateTime& value)
{
    return value.date().toJulianDay() * qint64(86400000) + value.time().msecsSinceStartOfDay();
}

// Two local times further apart than this are in the same order as their moments: no local offset
// from UTC has ever been more than 16 hours.
constexpr qint64 kWallClockMargin = qint64(3) * 86400000;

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
        rule.matchNumber = NumberOfText(rule.matchText);
        if ((rule.method == TK3CollectionCondition::GreaterThan || rule.method == TK3CollectionCondition::LessThan) &&
            std::isfinite(rule.matchNumber) && std::abs(rule.matchNumber) < 1e11) {
            const QDateTime moment =
                QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(rule.matchNumber * 1000.0)), Qt::LocalTime);
            if (moment.isValid()) {
                rule.hasMatchWall = true;
                rule.matchWall = wallClockMSecs(moment);
            }
        }
        if (rule.anyField)
            rule.search = std::make_shared<const ItemQuickSearch>(rule.matchText);
        rule.compactInPlace = !rule.anyField && rule.arm->kind == ArmKind::Stored && rule.arm->property
                              && rule.arm->property->kind == TK3Record::PropertyKind::Text
                              && std::holds_alternative<TK3Record::FieldRef<CompactText>>(rule.arm->property->member)
                              && !(rule.arm->personName && mHumanNames);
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
    return UniversalExtension::ValQOZ(text);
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

QString ItemSmartMatch::DisplayText(const Rule& rule, const TK3Record& item, const LibraryContents* library) const
{
    const Arm& arm = *rule.arm;
    if (arm.kind == ArmKind::Title)
        return TK3RecordNaming::GetItemName(item);
    if (arm.kind == ArmKind::Stored && arm.property->kind == TK3Record::PropertyKind::Text) {
        const QString stored = item.GetText(*arm.property);
        return arm.personName && mHumanNames ? Engine::ParseHumanNameText(stored) : stored;
    }
    return ItemFieldArms::Evaluate(item, false, library, rule.key, arm, mHumanNames).DisplayValue;
}

bool ItemSmartMatch::NumericValue(const Rule& rule, const TK3Record& item, const LibraryContents* library,
                                  double* number, QString* text) const
{
    const Arm& arm = *rule.arm;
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
            const QDateTime& value = item.Get<QDateTime>(p);
            if (!value.isValid()) {
                text->clear();
                return false;
            }
            if (!arm.releaseDate) {
                *number = double(value.toMSecsSinceEpoch()) / 1000.0;
                return true;
            }
            break; // a release date's number is that of its time-stamp text
        }
        case TK3Record::PropertyKind::Text:
            *text = DisplayText(rule, item, library);
            return false;
        default:
            break;
        }
    } else if (arm.kind == ArmKind::Title) {
        *text = DisplayText(rule, item, library);
        return false;
    }
    const TK3FieldValue value = ItemFieldArms::Evaluate(item, false, library, rule.key, arm, mHumanNames);
    if (isNumeric(value.SortValue)) {
        *number = value.SortValue.toDouble();
        return true;
    }
    *text = value.DisplayValue;
    return false;
}

int ItemSmartMatch::Evaluate(const Rule& rule, const TK3Record& item, const LibraryContents* library) const
{
    if (rule.anyField) {
        // Each method applies across the fields as it does to one field: a method that looks for
        // something (contains, is, starts with, ends with, greater than, less than) matches when
        // some field gives it; "does not contain" and "is not" match when no field has the text.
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
        case TK3CollectionCondition::IsNot: {
            const bool everyField = rule.method == TK3CollectionCondition::IsNot;
            Rule field = rule;
            field.anyField = false;
            field.search.reset();
            for (const auto& [key, arm] : SearchArms(item.RecordType)) {
                field.key = key;
                field.arm = arm;
                const bool matched = Evaluate(field, item, library) == 1;
                if (everyField && !matched)
                    return 0;
                if (!everyField && matched)
                    return 1;
            }
            return everyField ? 1 : 0;
        }
        default:
            return -1;
        }
    }
    if (rule.compactInPlace) {
        // The same tests as below, on the text where it is held (decoded on the stack if need be).
        const CompactText& held = item.Get(TK3Record::RefOf<CompactText>(*rule.arm->property));
        switch (rule.method) {
        case TK3CollectionCondition::Contains:
        case TK3CollectionCondition::DoesNotContain: {
            const CompactTextUtf16 text(held);
            const bool found = text.view().contains(rule.matchText, Qt::CaseInsensitive);
            return (rule.method == TK3CollectionCondition::Contains) == found ? 1 : 0;
        }
        case TK3CollectionCondition::Is:
        case TK3CollectionCondition::IsNot: {
            const CompactTextUtf16 text(held);
            const bool equal = text.view().compare(rule.matchText, Qt::CaseInsensitive) == 0;
            return (rule.method == TK3CollectionCondition::Is) == equal ? 1 : 0;
        }
        default:
            break;
        }
    }
    switch (rule.method) {
    case TK3CollectionCondition::Contains:
    case TK3CollectionCondition::DoesNotContain: {
        const bool found = DisplayText(rule, item, library).contains(rule.matchText, Qt::CaseInsensitive);
        return (rule.method == TK3CollectionCondition::Contains) == found ? 1 : 0;
    }
    case TK3CollectionCondition::Is:
    case TK3CollectionCondition::IsNot: {
        const bool equal = DisplayText(rule, item, library).compare(rule.matchText, Qt::CaseInsensitive) == 0;
        return (rule.method == TK3CollectionCondition::Is) == equal ? 1 : 0;
    }
    case TK3CollectionCondition::StartsWith:
        return GlobalMethods::LeftMatchQOZ(DisplayText(rule, item, library), rule.matchText) ? 1 : 0;
    case TK3CollectionCondition::EndsWith:
        return GlobalMethods::RightMatchQOZ(DisplayText(rule, item, library), rule.matchText) ? 1 : 0;
    case TK3CollectionCondition::GreaterThan:
    case TK3CollectionCondition::LessThan: {
        // A local date far from the match moment is ordered by its wall-clock time, without the
        // time-zone look-up that its moment since 1970 costs.
        if (rule.hasMatchWall && rule.arm->kind == ArmKind::Stored &&
            rule.arm->property->kind == TK3Record::PropertyKind::Date && !rule.arm->releaseDate) {
            const QDateTime& value = item.Get<QDateTime>(*rule.arm->property);
            if (value.isValid() && value.timeSpec() == Qt::LocalTime) {
                const qint64 wall = wallClockMSecs(value);
                const bool greater = rule.method == TK3CollectionCondition::GreaterThan;
                if (wall - rule.matchWall > kWallClockMargin)
                    return greater ? 1 : 0;
                if (rule.matchWall - wall > kWallClockMargin)
                    return greater ? 0 : 1;
            }
        }
        // The field's number is its numeric sort value where it has one (prices, dates, counts),
        // else read from its display text; a field with no number at all misses.
        double fieldNumber = 0;
        QString text;
        if (!NumericValue(rule, item, library, &fieldNumber, &text)) {
            fieldNumber = NumberOfText(text);
            if (fieldNumber == 0 && !UniversalExtension::IsNumericQOZ(text))
                return 0;
        }
        if (rule.method == TK3CollectionCondition::GreaterThan)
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

bool ItemSmartMatch::ItemMatchesCriteria(const TK3Record& item, const LibraryContents* library,
                                         const TK3Collection& collection)
{
    return ItemSmartMatch(collection).Matches(item, library);
}

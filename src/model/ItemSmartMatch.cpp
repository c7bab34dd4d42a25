#include "ItemSmartMatch.h"

#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "ItemFieldValues.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

ItemSmartMatch::ItemSmartMatch(const TK3Collection& collection)
    : mMatchAll(collection.SmartMatchAllConditions)
{
    mRules.reserve(collection.Conditions.size());
    for (const TK3CollectionCondition& condition : collection.Conditions) {
        Rule rule;
        rule.key = condition.DataProvider;
        rule.anyField = rule.key.isEmpty() ||
                        rule.key.compare(QLatin1String("kAbsValSearchOptionEverywhere"), Qt::CaseInsensitive) == 0;
        rule.method = condition.Method;
        rule.matchText = condition.MatchValue;
        rule.matchNumber = NumberOfText(rule.matchText);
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

int ItemSmartMatch::Evaluate(const Rule& rule, const TK3Record& item, const LibraryContents* library)
{
    if (rule.anyField)
        return ItemFieldValues::ContainsString(item, rule.matchText) ? 1 : 0;
    switch (rule.method) {
    case TK3CollectionCondition::Contains:
    case TK3CollectionCondition::DoesNotContain: {
        const bool found = ItemFieldValues::GetDataProviderValueAsDisplay(item, false, library, rule.key)
                               .contains(rule.matchText, Qt::CaseInsensitive);
        return (rule.method == TK3CollectionCondition::Contains) == found ? 1 : 0;
    }
    case TK3CollectionCondition::Is:
    case TK3CollectionCondition::IsNot: {
        const bool equal = ItemFieldValues::GetDataProviderValueAsDisplay(item, false, library, rule.key)
                               .compare(rule.matchText, Qt::CaseInsensitive) == 0;
        return (rule.method == TK3CollectionCondition::Is) == equal ? 1 : 0;
    }
    case TK3CollectionCondition::StartsWith:
        return GlobalMethods::LeftMatchQOZ(
                   ItemFieldValues::GetDataProviderValueAsDisplay(item, false, library, rule.key), rule.matchText)
                   ? 1
                   : 0;
    case TK3CollectionCondition::EndsWith:
        return GlobalMethods::RightMatchQOZ(
                   ItemFieldValues::GetDataProviderValueAsDisplay(item, false, library, rule.key), rule.matchText)
                   ? 1
                   : 0;
    case TK3CollectionCondition::GreaterThan:
    case TK3CollectionCondition::LessThan: {
        // The field's number is its numeric sort value where it has one (prices, dates, counts),
        // else read from its display text; a field with no number at all misses.
        const TK3FieldValue value = ItemFieldValues::GetDataProviderValueAsClass(item, false, library, rule.key);
        double fieldNumber = 0;
        if (isNumeric(value.SortValue)) {
            fieldNumber = value.SortValue.toDouble();
        } else {
            fieldNumber = NumberOfText(value.DisplayValue);
            if (fieldNumber == 0 && !UniversalExtension::IsNumericQOZ(value.DisplayValue))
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

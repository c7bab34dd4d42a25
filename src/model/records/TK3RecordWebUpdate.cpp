#include "TK3RecordWebUpdate.h"

#include "CorePreferences.h"
#include "Dictionary.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"

#include <QHash>
#include <QSet>

namespace TK3RecordWebUpdate {

namespace {

using PK = TK3Record::PropertyKind;

const QStringList& generalKeys()
{
    // DateAdded, Quantity and SaleStatus are left out: a found record is a new record, so it holds
    // only the defaults of one there (the time it was made, 1 and "None"), never looked-up values.
    static const QStringList keys = {
        QStringLiteral("AdditionalNotes"), QStringLiteral("Awards"), QStringLiteral("Collection"),
        QStringLiteral("Condition"), QStringLiteral("Country"), QStringLiteral("EAN"), QStringLiteral("Genre"),
        QStringLiteral("ISBN"), QStringLiteral("ISBN13"), QStringLiteral("Languages"), QStringLiteral("LastUsed"),
        QStringLiteral("ListPrice"), QStringLiteral("ListPriceCurrency"), QStringLiteral("Location"),
        QStringLiteral("MediaFormat"),
        QStringLiteral("MPN"), QStringLiteral("NewValue"), QStringLiteral("NewValueCurrency"),
        QStringLiteral("NumberInSeries"), QStringLiteral("PurchasedDate"), QStringLiteral("PurchasedFrom"),
        QStringLiteral("PurchasePrice"), QStringLiteral("PurchasePriceCurrency"), QStringLiteral("PurchaseURL"),
        QStringLiteral("RatingPersonal"), QStringLiteral("Rental"), QStringLiteral("SaleBuyerAddress"),
        QStringLiteral("SaleBuyerEMail"), QStringLiteral("SaleBuyerName"), QStringLiteral("SaleDate"),
        QStringLiteral("SaleLocation"), QStringLiteral("SalePrice"), QStringLiteral("SalePriceCurrency"),
        QStringLiteral("SaleTransactionID"), QStringLiteral("SaleURL"), QStringLiteral("SerialNumber"),
        QStringLiteral("Series"), QStringLiteral("SKU"), QStringLiteral("Summary"), QStringLiteral("Title"),
        QStringLiteral("UPC"), QStringLiteral("URL"), QStringLiteral("UsedValue"), QStringLiteral("UsedValueCurrency"),
        QStringLiteral("Wanted"),
    };
    return keys;
}

bool isIdentifierKey(const QString& key)
{
    static const QSet<QString> identifiers = {QStringLiteral("upc"), QStringLiteral("ean"), QStringLiteral("mpn"),
                                              QStringLiteral("sku"), QStringLiteral("isbn"),
                                              QStringLiteral("isbn13")};
    return identifiers.contains(key.toLower());
}

// Whether a field holds no value worth keeping or taking: false, 0 of a whole or double number,
// empty text, no date.
bool isEmptyValue(const TK3Record::Property& property, const QVariant& value, bool foundSide)
{
    switch (property.kind) {
    case PK::Text: return value.toString().isEmpty();
    case PK::Integer: return value.toLongLong() == 0;
    case PK::Number: return value.toDouble() == 0.0;
    // A found record's rating of 0 is a new record's default, not a rating; the item's own 0 is
    // the user's and counts as a value.
    case PK::Single: return foundSide && value.toFloat() == 0.0f;
    case PK::Flag: return !value.toBool();
    case PK::Date: return !value.toDateTime().isValid();
    default: return true;
    }
}

// Each amount with the field that names its currency: the two make one price.
const QHash<QString, QString>& currencyKeyOfAmount()
{
    static const QHash<QString, QString> pairs = {
        {QStringLiteral("ListPrice"), QStringLiteral("ListPriceCurrency")},
        {QStringLiteral("NewValue"), QStringLiteral("NewValueCurrency")},
        {QStringLiteral("UsedValue"), QStringLiteral("UsedValueCurrency")},
        {QStringLiteral("PurchasePrice"), QStringLiteral("PurchasePriceCurrency")},
        {QStringLiteral("SalePrice"), QStringLiteral("SalePriceCurrency")},
    };
    return pairs;
}

bool isCurrencyKey(const QString& key)
{
    static const QSet<QString> currencies = [] {
        QSet<QString> keys;
        for (const QString& currency : currencyKeyOfAmount())
            keys.insert(currency);
        return keys;
    }();
    return currencies.contains(key);
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void mergeAdditionalValues(QList<TK3RecordAdditionalValue>& items, const QList<TK3RecordAdditionalValue>& found,
                           bool destructive)
{
    const qsizetype original = items.size();
    for (const TK3RecordAdditionalValue& entry : found) {
        qsizetype match = -1;
        for (qsizetype i = 0; i < original; ++i) {
            if (sameText(items.at(i).Name, entry.Name)) {
                match = i;
                break;
            }
        }
        if (match < 0) {
            bool alreadyAppended = false;
            for (qsizetype i = original; i < items.size(); ++i)
                alreadyAppended = alreadyAppended || (sameText(items.at(i).Name, entry.Name) && items.at(i).Value == entry.Value);
            if (!alreadyAppended)
                items.append(TK3RecordAdditionalValue(entry));
        } else if (destructive || items.at(match).Value.isEmpty()) {
            items[match].Value = entry.Value;
        }
    }
}

void mergeCredits(QList<TK3RecordCredits>& items, const QList<TK3RecordCredits>& found, bool destructive)
{
    const qsizetype original = items.size();
    QSet<qsizetype> replaced;
    for (const TK3RecordCredits& entry : found) {
        const auto present = [&](qsizetype from, qsizetype to) {
            for (qsizetype i = from; i < to; ++i) {
                if (sameText(items.at(i).Name, entry.Name) && sameText(items.at(i).Role, entry.Role))
                    return true;
            }
            return false;
        };
        if (!destructive) {
            if (!present(0, items.size()))
                items.append(TK3RecordCredits(entry));
            continue;
        }
        qsizetype match = -1;
        for (qsizetype i = 0; i < original; ++i) {
            if (sameText(items.at(i).Role, entry.Role)) {
                match = i;
                break;
            }
        }
        if (match >= 0 && !replaced.contains(match)) {
            items[match] = TK3RecordCredits(entry);
            replaced.insert(match);
        } else if (!present(0, items.size())) {
            // Its role already took a found credit in this merge: keep this one too.
            items.append(TK3RecordCredits(entry));
        }
    }
}

void mergeTracks(QList<TK3RecordMusicTrack>& items, const QList<TK3RecordMusicTrack>& found, bool destructive)
{
    const qsizetype original = items.size();
    for (const TK3RecordMusicTrack& entry : found) {
        qsizetype match = -1;
        for (qsizetype i = 0; i < original; ++i) {
            if (sameText(items.at(i).Name, entry.Name)) {
                match = i;
                break;
            }
        }
        if (match < 0) {
            items.append(TK3RecordMusicTrack(entry)); // the copy gets its own link object
        } else if (destructive) {
            TK3RecordMusicTrack replacement(entry);
            const TK3RecordMusicTrack& old = items.at(match);
            // A looked-up track knows nothing of the user's file: keep the link to it.
            if (!replacement.Extras().Link && old.Extras().Link)
                replacement.EditExtras().Link = old.Extras().Link;
            if (replacement.Extras().LinkComments.isEmpty() && !old.Extras().LinkComments.isEmpty())
                replacement.EditExtras().LinkComments = old.Extras().LinkComments;
            items[match] = std::move(replacement);
        }
    }
}

} // namespace

QStringList MergeKeys(qint64 recordType)
{
    QStringList keys = generalKeys();
    if (!TK3Record::IsRecordKind(recordType))
        return keys;
    static const QSet<QString> excluded = {QStringLiteral("z_MovieVideoFormat"), QStringLiteral("z_MusicTracksColumnWidths"),
                                           QStringLiteral("z_MusicTracksSortColumn"),
                                           QStringLiteral("z_MusicTracksSortDirection")};
    for (const TK3Record::Property& property : TK3Record::Properties()) {
        if (property.recordType != recordType || excluded.contains(property.name))
            continue;
        switch (property.kind) {
        case PK::Text:
        case PK::Integer:
        case PK::Number:
        case PK::Single:
        case PK::Flag:
        case PK::Date:
            keys.append(property.name);
            break;
        default:
            break;
        }
    }
    return keys;
}

void UpdateFromWeb(TK3Record& item, const TK3Record& found)
{
    const bool destructive = CorePreferences::GetPrefsBoolValue(QStringLiteral("kPrefsKeyWebFinderDestructive"));
    const bool replaceIdentifiers =
        CorePreferences::GetPrefsBoolValue(QStringLiteral("WebFinderDestructivelyUpdateRetainIdentifiers"));

    // 1. Field merge, against the values the item had when the merge began. An amount and its
    // currency go as one price: a found amount is taken with the found currency (none when it
    // names none), and an amount the item keeps keeps its own currency. A currency found without
    // an amount is no price and is not taken.
    Dictionary changes;
    const auto change = [&changes](const TK3Record::Property& property, const QVariant& value) {
        changes.insert(property.storedName.isEmpty() ? property.name : property.storedName, value);
    };
    for (const QString& key : MergeKeys(item.RecordType)) {
        const TK3Record::Property* property = TK3Record::PropertyNamed(key);
        if (!property || isCurrencyKey(property->name))
            continue;
        const QVariant foundValue = found.PropertyValue(*property);
        if (isEmptyValue(*property, foundValue, true))
            continue;
        const QVariant itemValue = item.PropertyValue(*property);
        bool take = isEmptyValue(*property, itemValue, false);
        if (!take && destructive)
            take = !isIdentifierKey(key) || replaceIdentifiers;
        if (!take)
            continue;
        change(*property, foundValue);
        const QString currencyKey = currencyKeyOfAmount().value(property->name);
        if (const TK3Record::Property* currency = currencyKey.isEmpty() ? nullptr : TK3Record::PropertyNamed(currencyKey))
            change(*currency, found.PropertyValue(*currency));
    }

    // 2. Lists: copies of the found entries, so the found record stays as it was.
    if (!found.AdditionalValues.isEmpty())
        mergeAdditionalValues(item.AdditionalValues, found.AdditionalValues, destructive);
    if (!found.Credits.isEmpty())
        mergeCredits(item.Credits, found.Credits, destructive);
    if (!found.z_MusicTracks.isEmpty())
        mergeTracks(item.z_MusicTracks, found.z_MusicTracks, destructive);

    // 3. Picture address.
    if (!found.ArtworkURL.isEmpty())
        item.ArtworkURL = found.ArtworkURL;

    // 4. Assignment.
    if (!changes.isEmpty())
        item.LoadFromDBRecord_SetupFinalDict(changes, false);
}

void SetSingleFieldValue(TK3Record& item, const QString& key, const QVariant& value)
{
    Dictionary single;
    single.insert(key, value);
    item.LoadFromDBRecord_SetupFinalDict(single, false);
}

qint64 IndexOf(const QList<std::shared_ptr<TK3Record>>& records, const QString& uniqueID)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i) && sameText(records.at(i)->UniqueID, uniqueID))
            return i;
    }
    return -1;
}

qint64 IndexOf(const QList<TK3Record*>& records, const QString& uniqueID)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records.at(i) && sameText(records.at(i)->UniqueID, uniqueID))
            return i;
    }
    return -1;
}

} // namespace TK3RecordWebUpdate

#include "ItemFieldValues.h"

#include "ItemFieldArms.h"

#include "CorePreferences.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "FieldKeyIndex.h"
#include "ItemFieldCatalogue.h"
#include "LibraryContents.h"
#include "SmartFolderItemQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "ItemQuickSearch.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UniversalExtension.h"

#include <QLocale>

#include <array>
#include <memory>

namespace ItemFieldValues {

using namespace ItemFieldArms;

namespace {

using FV = TK3FieldValue;

const char* const kReleaseDateKeys[] = {
    "z_BookReleasePublication", "z_MiscellaneousItemsReleased", "z_HardwareReleased", "z_MovieReleaseHome",
    "z_MovieReleaseTheatre", "z_MusicReleaseAgain", "z_MusicReleaseOriginal", "z_VideoGameReleased",
};
const char* const kPersonNameKeys[] = {
    "z_BookAuthor", "z_BookEditor", "z_BookIllustrator", "z_BookTranslator",
    "z_MovieCinematographer", "z_MovieComposer", "z_MovieDirector", "z_MovieStars",
    "z_MusicArtist", "z_MusicComposer", "z_MusicConductor", "z_MusicProducer",
};
// Properties that no key answers: the part lists (answered by their table keys), the editors' list
// settings and the bookkeeping fields.
const char* const kPropertiesWithoutArm[] = {
    "RecordType", "Legacy_UniqueID", "WasLastImport", "WasInTrash", "TemporaryQuorvelData", "ArtworkURL",
    "Credits", "CreditsSortColumn", "CreditsSortDirection", "ProductReviews", "ReviewSortColumn",
    "ReviewSortDirection", "AdditionalValues", "AdditionalValuesSortColumn", "AdditionalValuesSortDirection",
    "z_MiscellaneousItemsCustomFields", "z_MusicTracks", "z_MusicTracksSortColumn",
    "z_MusicTracksSortDirection", "z_MusicTracksColumnWidths",
};

template <std::size_t N>
bool listed(const char* const (&list)[N], const QString& name)
{
    for (const char* entry : list)
        if (name.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct ArmTable {
    FieldKeyIndex<Arm> arms;
    // The arms a quick search walks, per kind (index: see searchIndex).
    std::array<QList<std::pair<QString, const Arm*>>, 10> searchArms;

    // kind + 1 for a kind, 9 for every kind (-1), 0 for any other code (the common keys only).
    static int searchIndex(qint64 recordType)
    {
        if (recordType == -1)
            return 9;
        return TK3Record::IsRecordKind(recordType) ? int(recordType) + 1 : 0;
    }

    ArmTable()
    {
        auto computed = [this](const char* key, ArmKind kind, qint64 nilType = FV::KindNone) {
            Arm arm;
            arm.kind = kind;
            arm.nilType = nilType;
            arms.insert(QString::fromLatin1(key), arm);
        };
        computed("kAbsValSearchOptionEverywhere", ArmKind::Everywhere);
        computed("kAbsValTableCredits", ArmKind::TableCredits);
        computed("kAbsValTableAdditionalValues", ArmKind::TableAdditionalValues);
        computed("kAbsValTableReviews", ArmKind::TableReviews);
        computed("kAbsValTableMiscellaneousItemsCustomFields", ArmKind::TableCustomFields);
        computed("kAbsValTableMusicTracks", ArmKind::TableMusicTracks);
        computed("BorrowDueDate", ArmKind::LoanDueDate, FV::KindDate);
        computed("BorrowedDate", ArmKind::LoanBorrowedDate, FV::KindDate);
        computed("BorrowerName", ArmKind::LoanBorrowerName);
        computed("kAbsValFieldBorrowLateFee", ArmKind::LoanLateFee);
        computed("BorrowLateFeeCalculated", ArmKind::LoanFeeOwing);
        computed("MusicTrackCount", ArmKind::MusicTrackCount);
        computed("WasRecentlyAdded", ArmKind::WasRecentlyAdded);
        computed("RecordType", ArmKind::RecordType);

        // Each price with its own currency property.
        const std::pair<const char*, const char*> prices[] = {
            {"ListPrice", "ListPriceCurrency"},
            {"NewValue", "NewValueCurrency"},
            {"PurchasePrice", "PurchasePriceCurrency"},
            {"SalePrice", "SalePriceCurrency"},
            {"UsedValue", "UsedValueCurrency"},
        };
        for (const TK3Record::Property& p : TK3Record::Properties()) {
            if (listed(kPropertiesWithoutArm, p.name))
                continue;
            Arm arm;
            arm.kind = ArmKind::Stored;
            arm.property = &p;
            if (p.name == QLatin1String("Title"))
                arm.kind = ArmKind::Title;
            else if (p.name == QLatin1String("SaleStatus"))
                arm.kind = ArmKind::SaleStatus;
            else if (p.name == QLatin1String("z_MovieVideoFormat"))
                arm.kind = ArmKind::VideoFormat;
            for (const auto& [key, currencyKey] : prices)
                if (p.name == QLatin1String(key)) {
                    arm.price = true;
                    arm.amount = TK3Record::RefOf<double>(p);
                    arm.currency =
                        TK3Record::RefOf<CompactText>(*TK3Record::PropertyNamed(QLatin1String(currencyKey)));
                }
            arm.releaseDate = listed(kReleaseDateKeys, p.name);
            arm.personName = listed(kPersonNameKeys, p.name);
            if (p.kind == TK3Record::PropertyKind::Date)
                arm.nilType = FV::KindDate;
            else if (p.kind == TK3Record::PropertyKind::Picture || p.kind == TK3Record::PropertyKind::FileReference)
                arm.nilType = FV::KindObject;
            arms.insert(p.name, arm);
        }

        const qint64 kinds[] = {-2, 0, 1, 3, 4, 5, 6, 7, -1};
        for (qint64 kind : kinds) {
            auto& list = searchArms[searchIndex(kind)];
            for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, kind, false, true, false))
                if (const Arm* arm = arms.find(key))
                    list.append({key, arm});
        }
    }
};

const ArmTable& armTable()
{
    static const ArmTable instance;
    return instance;
}

const Arm kUnknownArm;

const Arm& armFor(const QString& key)
{
    const Arm* arm = armTable().arms.find(key);
    return arm ? *arm : kUnknownArm;
}

bool parseHumanNames()
{
    return CorePreferences::GetPrefsBoolValue(QStringLiteral("ParseHumanNames"), QString(), false);
}

// The display date of a moment (the date alone in the locale's medium style). The text depends
// only on the calendar day and the locale, so each thread remembers the locale's format and the
// texts of the days it has shown in it; item edits cannot make an entry wrong.
QString niceDate(const QDateTime& value, const QLocale& locale)
{
    if (!value.isValid())
        return ExtensionDate::NiceDateQOZ(value, false, false); // refuses it as every caller expects
    struct Memo {
        bool made = false;
        QLocale locale;
        QString format;
        QHash<qint64, QString> byDay;
    };
    thread_local Memo memo;
    if (!memo.made || !(memo.locale == locale) || memo.byDay.size() > 50000) {
        if (!memo.made || !(memo.locale == locale)) {
            memo.locale = locale;
            memo.format = ExtensionDate::MediumDateFormat(locale);
            memo.made = true;
        }
        memo.byDay.clear();
    }
    const qint64 day = value.date().toJulianDay();
    auto it = memo.byDay.constFind(day);
    if (it == memo.byDay.constEnd())
        it = memo.byDay.insert(day, locale.toString(value, memo.format));
    return *it;
}

QString niceDate(const QDateTime& value)
{
    return niceDate(value, QLocale());
}

double secondsSince1970(const QDateTime& value)
{
    return double(value.toMSecsSinceEpoch()) / 1000.0;
}

QString priceText(const QString& currency, double amount)
{
    return Engine::GetPriceWithCurrency(currency, amount);
}

// The conversion of a stored value by its type (the last step of ProcessField).
void convertByType(FV& value, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        value.DisplayValue = UniversalExtension::ToEnglishQOZ(v.toBool());
        value.SortValue = value.DisplayValue;
        break;
    case QMetaType::QString:
        value.DisplayValue = v.toString();
        value.SortValue = value.DisplayValue;
        break;
    case QMetaType::Double:
        value.DisplayValue = UniversalExtension::Double2StrQOZ(v.toDouble(), false, -1);
        value.SortValue = v.toDouble();
        break;
    case QMetaType::Float:
        value.DisplayValue = QString::number(v.toFloat());
        value.SortValue = v.toFloat();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        value.DisplayValue = QString::number(v.toLongLong());
        value.SortValue = v.toLongLong();
        break;
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        if (d.isValid()) {
            value.DisplayValue = niceDate(d);
            value.SortValue = secondsSince1970(d);
        }
        break;
    }
    default:
        if (v.canConvert<std::shared_ptr<SmartFolderItemQOZ>>()) {
            if (const auto ref = v.value<std::shared_ptr<SmartFolderItemQOZ>>()) {
                value.DisplayValue = ref->GetFileDisplayName();
                value.SortValue = value.DisplayValue;
            }
        }
        break; // a picture or any other object shows nothing
    }
}

bool isNil(const QVariant& v)
{
    if (!v.isValid())
        return true;
    if (v.typeId() == QMetaType::QDateTime)
        return !v.toDateTime().isValid();
    return false;
}

FV& processField(const TK3Record& item, FV& value, const QVariant& raw, const Arm& arm)
{
    value.RawValue = raw;
    if (isNil(raw))
        return value;
    QVariant working = raw;
    if (arm.releaseDate) {
        // Release dates held as text are read as time stamps. A date-time already is one: it shows
        // and sorts like every other date as it stands (its time-stamp text would not read back
        // for a year outside 1 to 9999).
        const QString text = raw.typeId() == QMetaType::QDateTime ? QString()
                                                                  : UniversalExtension::StringValueQOZ(raw, true);
        if (!text.isEmpty()) {
            const QDateTime parsed = ExtensionDate::ParseTimeStampQOZ(text);
            if (!parsed.isValid())
                return value;
            working = parsed;
        }
    } else if (arm.price) {
        value.DisplayValue = priceText(item.Get(arm.currency), item.Get(arm.amount));
        value.SortValue = double(item.Get(arm.amount));
        return value;
    }
    convertByType(value, working);
    return value;
}

// Entries joined with "; ".
template <typename List, typename Entry>
void tableArm(FV& value, const List& list, Entry entry, bool sortByText)
{
    QStringList entries;
    entries.reserve(list.size());
    for (const auto& part : list)
        entries.append(entry(part));
    value.RawValue = QString();
    value.DisplayValue = entries.join(QStringLiteral("; "));
    value.SortValue = sortByText ? QVariant(value.DisplayValue) : value.RawValue;
}

// The loan keys. False when there is no library: the value is then returned as it stands.
bool loanArm(const TK3Record& item, FV& value, const LibraryContents* library, ArmKind kind)
{
    if (!library)
        return false;
    QStringList texts;
    QVariantList sortKeys;
    for (const auto& loan : library->LoansOfItem(item.UniqueID)) {
        if (kind != ArmKind::LoanLateFee && loan->IsReturned())
            continue;
        switch (kind) {
        case ArmKind::LoanDueDate:
            if (loan->DateDue.isValid()) {
                texts.append(niceDate(loan->DateDue));
                sortKeys.append(secondsSince1970(loan->DateDue));
            } else {
                texts.append(QStringLiteral("Never"));
                sortKeys.append(0.0);
            }
            break;
        case ArmKind::LoanBorrowedDate:
            // A loan without a lending date lists an empty entry that sorts first.
            if (loan->DateBorrowed.isValid()) {
                texts.append(niceDate(loan->DateBorrowed));
                sortKeys.append(secondsSince1970(loan->DateBorrowed));
            } else {
                texts.append(QString());
                sortKeys.append(0.0);
            }
            break;
        case ArmKind::LoanBorrowerName: {
            const qint64 index = library->ReturnBorrowerArrayPosFromUID(loan->ParentBorrowerUID);
            const auto& borrowers = library->xBorrowers();
            if (index >= 0 && index < borrowers.size() && borrowers.at(index))
                texts.append(borrowers.at(index)->GetFullName());
            else
                texts.append(QStringLiteral("unknown borrower"));
            break;
        }
        case ArmKind::LoanLateFee:
            // Fees sort by their exact amount: 0.99 must not sort with 0.
            texts.append(priceText(QStringLiteral("USD"), loan->LateFeePerDay));
            sortKeys.append(loan->LateFeePerDay);
            break;
        case ArmKind::LoanFeeOwing: {
            const double fee = loan->CalculateOverdueFee();
            texts.append(priceText(QStringLiteral("USD"), fee));
            sortKeys.append(fee);
            break;
        }
        default:
            break;
        }
    }
    if (!texts.isEmpty()) {
        value.DisplayValue = texts.join(QStringLiteral(", "));
        value.RawValue = QString();
        value.SortValue = kind == ArmKind::LoanBorrowerName ? QVariant(value.DisplayValue) : sortKeys.first();
    } else if (kind == ArmKind::LoanBorrowerName) {
        value.RawValue = QString();
    } else if (kind == ArmKind::LoanLateFee || kind == ArmKind::LoanFeeOwing) {
        value.RawValue = 0.0;
    }
    return true;
}

// Runs the key's arm and the common end. humanNames: the "ParseHumanNames" setting, read by the
// caller for this evaluation.
FV evaluate(const TK3Record& item, bool singleLine, const LibraryContents* library, const QString& key,
            const Arm& arm, bool humanNames)
{
    FV value;
    value.DataProvider = key;
    value.VariantType = FV::KindUndecided;
    switch (arm.kind) {
    case ArmKind::Unknown:
        break;
    case ArmKind::Everywhere:
        value.RawValue = QString();
        value.DisplayValue = QString();
        value.SortValue = QString();
        break;
    case ArmKind::TableCredits:
        tableArm(value, item.Credits, [](const TK3RecordCredits& c) { return c.Name + QStringLiteral(": ") + c.Role; },
                 true);
        break;
    case ArmKind::TableAdditionalValues:
        tableArm(value, item.AdditionalValues,
                 [](const TK3RecordAdditionalValue& v) { return v.Name + QLatin1Char('=') + v.Value; }, false);
        break;
    case ArmKind::TableReviews:
        tableArm(value, item.ProductReviews, [](const TK3RecordReview& r) { return r.Title; }, true);
        break;
    case ArmKind::TableCustomFields:
        tableArm(value, item.z_MiscellaneousItemsCustomFields,
                 [](const TK3RecordAdditionalValue& v) { return v.Name + QLatin1Char('=') + v.Value; }, false);
        break;
    case ArmKind::TableMusicTracks:
        tableArm(value, item.z_MusicTracks,
                 [](const TK3RecordMusicTrack& t) {
                     QStringList parts;
                     if (!t.Artist.isEmpty())
                         parts.append(t.Artist);
                     if (!t.Name.isEmpty())
                         parts.append(t.Name);
                     return parts.join(QStringLiteral(" - "));
                 },
                 false);
        break;
    case ArmKind::LoanDueDate:
    case ArmKind::LoanBorrowedDate:
    case ArmKind::LoanBorrowerName:
    case ArmKind::LoanLateFee:
    case ArmKind::LoanFeeOwing:
        if (!loanArm(item, value, library, arm.kind))
            return value; // no library: undetermined, without the common end
        break;
    case ArmKind::MusicTrackCount:
        value.RawValue = qint32(item.z_MusicTracks.size());
        value.DisplayValue = QString::number(item.z_MusicTracks.size());
        value.SortValue = value.RawValue;
        break;
    case ArmKind::WasRecentlyAdded: {
        const bool recent = TK3RecordNaming::WasRecentlyAdded(item);
        value.RawValue = recent;
        value.DisplayValue = UniversalExtension::ToEnglishQOZ(recent);
        value.SortValue = recent;
        break;
    }
    case ArmKind::RecordType:
        value.RawValue = qint64(item.RecordType);
        value.DisplayValue = ItemFieldCatalogue::RecordType2English(item.RecordType);
        value.SortValue = value.DisplayValue;
        break;
    case ArmKind::Title:
        processField(item, value, TK3RecordNaming::GetItemName(item), arm);
        break;
    case ArmKind::SaleStatus:
        switch (item.Sale().SaleStatus) {
        case 0:
            value.DisplayValue = QStringLiteral("None");
            break;
        case 1:
            value.DisplayValue = QStringLiteral("Sold");
            break;
        case 2:
            value.DisplayValue = QStringLiteral("For Sale");
            break;
        default:
            break;
        }
        value.SortValue = value.DisplayValue;
        break;
    case ArmKind::VideoFormat:
        if (item.Movie().z_MovieVideoFormat == 0 || item.Movie().z_MovieVideoFormat == 1) {
            value.DisplayValue = item.Movie().z_MovieVideoFormat == 0 ? QStringLiteral("NTSC") : QStringLiteral("PAL");
            value.SortValue = value.DisplayValue;
        }
        break;
    case ArmKind::Stored:
        processField(item, value, item.PropertyValue(*arm.property), arm);
        if (arm.personName && humanNames)
            Engine::ParseHumanName(value);
        break;
    }

    // Common end.
    if (singleLine)
        value.DisplayValue = ItemFieldCatalogue::SingleLine(value.DisplayValue);
    value.VariantType = isNil(value.RawValue) ? arm.nilType : VariantTypeOf(value.RawValue);
    return value;
}

} // namespace

qint64 VariantTypeOf(const QVariant& value)
{
    if (isNil(value))
        return FV::KindNone;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return FV::KindBoolean;
    case QMetaType::Int:
        return FV::KindInteger;
    case QMetaType::LongLong:
        return FV::KindLong;
    case QMetaType::Float:
        return FV::KindSingle;
    case QMetaType::Double:
        return FV::KindDouble;
    case QMetaType::QDate:
        return FV::KindDate;
    case QMetaType::QString:
        return FV::KindText;
    case QMetaType::QDateTime:
        return FV::KindDateTime;
    default:
        return FV::KindObject;
    }
}

TK3FieldValue GetDataProviderValueAsClass(const TK3Record& item, bool singleLine, const LibraryContents* library,
                                          const QString& key)
{
    const Arm& arm = armFor(key);
    return evaluate(item, singleLine, library, key, arm, arm.personName && parseHumanNames());
}

QVariant GetSortValue(const TK3Record& item, const QString& key)
{
    const Arm& arm = armFor(key);
    // What processField and convertByType make the sort value of, for the arms that take a stored
    // value (or the item's name) as it stands; every other arm, a release date and a person's name
    // that the setting rewrites go the whole way.
    const bool stored
        = arm.kind == ArmKind::Stored && !arm.releaseDate && !(arm.personName && parseHumanNames());
    if (!stored && arm.kind != ArmKind::Title)
        return evaluate(item, true, nullptr, key, arm, arm.personName && parseHumanNames()).SortValue;
    const QVariant raw = arm.kind == ArmKind::Title ? QVariant(TK3RecordNaming::GetItemName(item))
                                                    : item.PropertyValue(*arm.property);
    if (isNil(raw))
        return {};
    if (arm.price)
        return double(item.Get(arm.amount));
    switch (raw.typeId()) {
    case QMetaType::Bool:
        return UniversalExtension::ToEnglishQOZ(raw.toBool());
    case QMetaType::QString:
        return raw;
    case QMetaType::Double:
        return raw.toDouble();
    case QMetaType::Float:
        return raw.toFloat();
    case QMetaType::Int:
    case QMetaType::LongLong:
        return raw.toLongLong();
    case QMetaType::QDateTime:
        return secondsSince1970(raw.toDateTime()); // valid: a nil one ended above
    default:
        return evaluate(item, true, nullptr, key, arm, false).SortValue;
    }
}

QString GetDataProviderValueAsDisplay(const TK3Record& item, bool singleLine, const LibraryContents* library,
                                      const QString& key)
{
    return GetDataProviderValueAsClass(item, singleLine, library, key).DisplayValue;
}

std::function<QString(const TK3Record&)> DisplayReaderFor(bool singleLine, const LibraryContents* library,
                                                         const QString& key)
{
    const Arm* arm = &armFor(key);
    const bool humanNames = arm->personName && parseHumanNames();
    // A stored text shows as it stands: read it without building the whole field value.
    if (arm->kind == ArmKind::Stored && arm->property && arm->property->kind == TK3Record::PropertyKind::Text
        && !arm->releaseDate && !arm->price && !humanNames) {
        const TK3Record::Property* property = arm->property;
        return [=](const TK3Record& item) {
            const QString text = item.GetText(*property);
            return singleLine ? ItemFieldCatalogue::SingleLine(text) : text;
        };
    }
    // A title shows the item's name as it stands.
    if (arm->kind == ArmKind::Title) {
        return [=](const TK3Record& item) {
            const QString name = TK3RecordNaming::GetItemName(item);
            return singleLine ? ItemFieldCatalogue::SingleLine(name) : name;
        };
    }
    // A stored date shows as its day; its sort value, which costs a time-zone conversion, is not
    // needed for the text.
    if (arm->kind == ArmKind::Stored && arm->property && arm->property->kind == TK3Record::PropertyKind::Date
        && !arm->releaseDate) {
        const TK3Record::Property* property = arm->property;
        return [=](const TK3Record& item) {
            const QDateTime& date = item.Get<QDateTime>(*property);
            return date.isValid() ? niceDate(date) : QString();
        };
    }
    return [=](const TK3Record& item) { return evaluate(item, singleLine, library, key, *arm, humanNames).DisplayValue; };
}

TK3FieldValue& GetDataProviderValueAsClass_ProcessField(const TK3Record& item, TK3FieldValue& value,
                                                        const QVariant& raw)
{
    return processField(item, value, raw, armFor(value.DataProvider));
}

bool ReadsTheDay(const QString& key)
{
    return armFor(key).readsTheDay();
}

bool ContainsString(const TK3Record& item, const QString& text)
{
    // Callers that ask item after item for the same text reuse one prepared search per thread.
    thread_local std::unique_ptr<ItemQuickSearch> last;
    if (!last || !last->ReuseFor(text))
        last = std::make_unique<ItemQuickSearch>(text);
    return last->Matches(item);
}

} // namespace ItemFieldValues

namespace ItemFieldArms {

const Arm& ArmFor(const QString& key)
{
    return ItemFieldValues::armFor(key);
}

int SearchIndex(qint64 recordType)
{
    return ItemFieldValues::ArmTable::searchIndex(recordType);
}

const QList<std::pair<QString, const Arm*>>& SearchArms(qint64 recordType)
{
    return ItemFieldValues::armTable().searchArms[ItemFieldValues::ArmTable::searchIndex(recordType)];
}

TK3FieldValue Evaluate(const TK3Record& item, bool singleLine, const LibraryContents* library, const QString& key,
                       const Arm& arm, bool humanNames)
{
    return ItemFieldValues::evaluate(item, singleLine, library, key, arm, humanNames);
}

bool ParseHumanNames()
{
    return ItemFieldValues::parseHumanNames();
}

QString NiceDate(const QDateTime& value)
{
    return ItemFieldValues::niceDate(value);
}

QString NiceDate(const QDateTime& value, const QLocale& locale)
{
    return ItemFieldValues::niceDate(value, locale);
}

} // namespace ItemFieldArms

#include "ItemFieldCatalogue.h"
#include "TK3RecordNaming.h"

#include "FieldKeyIndex.h"
#include "ItemFieldArms.h"
#include "ItemFieldValues.h"
#include "TK3Record.h"

#include <algorithm>

namespace ItemFieldCatalogue {

namespace {

enum RowFlag : quint8 {
    Computed = 1,      // derived, common to every kind: left out by kindFieldsOnly and assignableOnly
    Internal = 2,      // bookkeeping no user picks: left out by forSearch, forDisplay, assignableOnly
    NotAssignable = 4, // cannot be set from a plain value: left out by assignableOnly
};

struct Row {
    const char* key;
    qint64 kind; // -1 common to every kind
    quint8 flags;
};

// The catalogue in its fixed order: the common keys, then the kind blocks in the order of the
// kinds' English names.
const Row kRows[] = {
    {"BorrowDueDate", -1, Computed}, {"BorrowedDate", -1, Computed}, {"BorrowerName", -1, Computed},
    {"kAbsValFieldBorrowLateFee", -1, Computed}, {"BorrowLateFeeCalculated", -1, Computed},
    {"WasRecentlyAdded", -1, Computed}, {"kAbsValTableAdditionalValues", -1, Computed},
    {"kAbsValTableCredits", -1, Computed}, {"kAbsValTableReviews", -1, Computed},
    {"RecordType", -1, 0}, {"AdditionalNotes", -1, 0}, {"Awards", -1, 0}, {"Collection", -1, 0},
    {"Condition", -1, 0}, {"Country", -1, 0}, {"CreditsSortColumn", -1, Internal},
    {"CreditsSortDirection", -1, Internal}, {"DateAdded", -1, 0}, {"EAN", -1, 0}, {"Genre", -1, 0},
    {"ISBN", -1, 0}, {"Languages", -1, 0}, {"LastUsed", -1, 0}, {"LinkToFile", -1, NotAssignable},
    {"ListPrice", -1, 0}, {"ListPriceCurrency", -1, 0}, {"Location", -1, 0}, {"MediaFormat", -1, 0},
    {"MPN", -1, 0}, {"NewValue", -1, 0}, {"NewValueCurrency", -1, 0}, {"NumberInSeries", -1, 0},
    {"ProductImage", -1, Internal}, {"PurchasedDate", -1, 0}, {"PropertiesSortColumn", -1, Internal},
    {"PropertiesSortDirection", -1, Internal}, {"PurchasedFrom", -1, 0}, {"PurchasePrice", -1, 0},
    {"PurchasePriceCurrency", -1, 0}, {"PurchaseURL", -1, 0}, {"Quantity", -1, 0},
    {"RatingPersonal", -1, 0}, {"Rental", -1, 0}, {"ReviewSortColumn", -1, Internal},
    {"ReviewSortDirection", -1, Internal}, {"SaleBuyerAddress", -1, 0}, {"SaleBuyerEMail", -1, 0},
    {"SaleBuyerName", -1, 0}, {"SaleDate", -1, 0}, {"SaleLocation", -1, 0}, {"SalePrice", -1, 0},
    {"SalePriceCurrency", -1, 0}, {"SaleStatus", -1, 0}, {"SaleTransactionID", -1, 0},
    {"SaleURL", -1, 0}, {"SerialNumber", -1, 0}, {"Series", -1, 0}, {"SKU", -1, 0},
    {"Summary", -1, 0}, {"Title", -1, 0}, {"UPC", -1, 0}, {"URL", -1, 0}, {"UsedValue", -1, 0},
    {"UsedValueCurrency", -1, 0}, {"WasLastImport", -1, Internal}, {"WasInTrash", -1, Internal},
    {"Wanted", -1, 0},
    // Book
    {"z_BookAuthor", 1, 0}, {"z_BookCopyright", 1, 0}, {"z_BookCurrentPage", 1, 0},
    {"z_BookDeweyDecimal", 1, 0}, {"z_BookEdition", 1, 0}, {"z_BookEditor", 1, 0},
    {"z_BookFirstRead", 1, 0}, {"z_BookIllustrator", 1, 0}, {"z_BookLCCN", 1, 0},
    {"z_BookPages", 1, 0}, {"z_BookPlacePublished", 1, 0}, {"z_BookPublisher", 1, 0},
    {"z_BookReadingLevel", 1, 0}, {"z_BookReleasePublication", 1, 0}, {"z_BookSigned", 1, 0},
    {"z_BookTranslator", 1, 0},
    // Electronics
    {"z_HardwareBrand", 4, 0}, {"z_HardwareFeatures", 4, 0}, {"z_HardwareDimHeight", 4, 0},
    {"z_HardwareDimLength", 4, 0}, {"z_HardwareDimWeight", 4, 0}, {"z_HardwareDimWidth", 4, 0},
    {"z_HardwareMainColor", 4, 0}, {"z_HardwareManufacturer", 4, 0}, {"z_HardwarePlatform", 4, 0},
    {"z_HardwareReleased", 4, 0}, {"z_HardwareWarranty", 4, 0},
    // Miscellaneous
    {"z_MiscellaneousItemsReleased", 7, 0}, {"kAbsValTableMiscellaneousItemsCustomFields", 7, NotAssignable},
    // Movie
    {"z_MovieAspectRatio", 0, 0}, {"z_MovieAudioFormat", 0, 0}, {"z_MovieCinematographer", 0, 0},
    {"z_MovieComposer", 0, 0}, {"z_MovieContentRating", 0, 0}, {"z_MovieDirector", 0, 0},
    {"z_MovieDiscCount", 0, 0}, {"z_MovieDuration", 0, 0}, {"z_MovieFeatures", 0, 0},
    {"z_MoviePictureFormat", 0, 0}, {"z_MovieRegionCode", 0, 0}, {"z_MovieReleaseHome", 0, 0},
    {"z_MovieReleaseTheatre", 0, 0}, {"z_MovieStars", 0, 0}, {"z_MovieStudio", 0, 0},
    {"z_MovieSubtitleLanguages", 0, 0}, {"z_MovieVideoFormat", 0, NotAssignable},
    // Music
    {"MusicTrackCount", 3, NotAssignable}, {"z_MusicArtist", 3, 0}, {"z_MusicAudioFormat", 3, 0},
    {"z_MusicComposer", 3, 0}, {"z_MusicConductor", 3, 0}, {"z_MusicDiscCount", 3, 0},
    {"z_MusicDuration", 3, 0}, {"z_MusicLabel", 3, 0}, {"z_MusicMixer", 3, 0},
    {"z_MusicOrchestra", 3, 0}, {"z_MusicProducer", 3, 0}, {"z_MusicReleaseAgain", 3, 0},
    {"z_MusicReleaseOriginal", 3, 0}, {"z_MusicSpecialRemarks", 3, 0},
    {"z_MusicTracksColumnWidths", 3, Internal}, {"z_MusicTracksSortColumn", 3, Internal},
    {"z_MusicTracksSortDirection", 3, Internal}, {"kAbsValTableMusicTracks", 3, NotAssignable},
    // Software
    {"z_SoftwareASR", 5, 0}, {"z_SoftwareDeveloper", 5, 0}, {"z_SoftwareDeveloperEMail", 5, 0},
    {"z_SoftwareDeveloperURL", 5, 0}, {"z_SoftwareFeatures", 5, 0}, {"z_SoftwareLicenseKey", 5, 0},
    {"z_SoftwareLicenseType", 5, 0}, {"z_SoftwarePlatform", 5, 0}, {"z_SoftwarePublisher", 5, 0},
    {"z_SoftwareReleased", 5, 0}, {"z_SoftwareVersion", 5, 0},
    // Video game
    {"z_VideoGameAchievements", 6, 0}, {"z_VideoGameASR", 6, 0}, {"z_VideoGameBestTime", 6, 0},
    {"z_VideoGameCheats", 6, 0}, {"z_VideoGameCompleted", 6, 0}, {"z_VideoGameDeveloper", 6, 0},
    {"z_VideoGameDeveloperEMail", 6, 0}, {"z_VideoGameDeveloperURL", 6, 0},
    {"z_VideoGameDifficulty", 6, 0}, {"z_VideoGameESRB", 6, 0}, {"z_VideoGameFeatures", 6, 0},
    {"z_VideoGameHighScore", 6, 0}, {"z_VideoGameLicenseKey", 6, 0}, {"z_VideoGameLicenseType", 6, 0},
    {"z_VideoGameMultiplayerMode", 6, 0}, {"z_VideoGameNowPlaying", 6, 0},
    {"z_VideoGameNumberPlayers", 6, 0}, {"z_VideoGamePlatform", 6, 0}, {"z_VideoGamePublisher", 6, 0},
    {"z_VideoGameReleased", 6, 0}, {"z_VideoGameSpecialEdition", 6, 0},
};

const qint64 kKindOrder[] = {1, 4, 7, 0, 3, 5, 6};

const char* const kLabels[][2] = {
    {"kAbsValSearchOptionEverywhere", "Everywhere"}, {"BorrowDueDate", "Due Date"},
    {"BorrowedDate", "Date Borrowed"}, {"BorrowerName", "Borrower"},
    {"kAbsValFieldBorrowLateFee", "Late Fee"}, {"BorrowLateFeeCalculated", "Late Fee Owing"},
    {"MusicTrackCount", "Track Count"}, {"WasRecentlyAdded", "Was Recently Added"},
    {"kAbsValTableAdditionalValues", "Additional Values"}, {"kAbsValTableCredits", "Credits"},
    {"kAbsValTableReviews", "Reviews"}, {"RecordType", "Record Type"},
    // General
    {"AdditionalNotes", "Additional Notes"}, {"Awards", "Awards"}, {"Collection", "Collection"},
    {"Condition", "Condition"}, {"Country", "Country"}, {"DateAdded", "Date Added"}, {"EAN", "EAN"},
    {"Genre", "Genre"}, {"ISBN", "ISBN"}, {"ISBN13", "ISBN13"}, {"Languages", "Languages"},
    {"LastUsed", "Date Last Used"}, {"LinkToFile", "File"}, {"ListPrice", "List Price"},
    {"ListPriceCurrency", "List Price Currency"}, {"Location", "Location"},
    {"MediaFormat", "Media Format"}, {"MPN", "MPN"}, {"NewValue", "New Value"},
    {"NewValueCurrency", "New Value Currency"}, {"NumberInSeries", "Number in Series"},
    {"ProductImage", "Image"}, {"PurchasedDate", "Purchase Date"}, {"PurchasedFrom", "Purchased From"},
    {"PurchasePrice", "Purchase Price"}, {"PurchasePriceCurrency", "Purchase Price Currency"},
    {"PurchaseURL", "Purchase URL"}, {"Quantity", "Quantity"}, {"RatingPersonal", "Rating"},
    {"Rental", "Rental"}, {"SaleBuyerAddress", "Sale Buyer Address"},
    {"SaleBuyerEMail", "Sale Buyer E-Mail"}, {"SaleBuyerName", "Sale Buyer Name"},
    {"SaleDate", "Sale Date"}, {"SaleLocation", "Sale Location"}, {"SalePrice", "Sale Price"},
    {"SalePriceCurrency", "Sale Price Currency"}, {"SaleStatus", "Sale Status"},
    {"SaleTransactionID", "Sale Transaction ID"}, {"SaleURL", "Sale URL"},
    {"SerialNumber", "Serial Number"}, {"Series", "Series"}, {"SKU", "SKU"}, {"Summary", "Summary"},
    {"Title", "Title"}, {"UPC", "UPC"}, {"URL", "URL"}, {"UsedValue", "Used Value"},
    {"UsedValueCurrency", "Used Value Currency"},
    // Book
    {"z_BookAuthor", "Author"}, {"z_BookCopyright", "Copyright"}, {"z_BookCurrentPage", "Current Page"},
    {"z_BookDeweyDecimal", "Dewey Decimal"}, {"z_BookEdition", "Edition"}, {"z_BookEditor", "Editor"},
    {"z_BookFirstRead", "First Read"}, {"z_BookIllustrator", "Illustrator"}, {"z_BookLCCN", "LCCN"},
    {"z_BookPages", "Page Count"}, {"z_BookPlacePublished", "Place Published"},
    {"z_BookPublisher", "Publisher"}, {"z_BookReadingLevel", "Reading Level"},
    {"z_BookReleasePublication", "Release Publication"}, {"z_BookSigned", "Signed"},
    {"z_BookTranslator", "Translator"},
    // Electronics
    {"z_HardwareBrand", "Brand"}, {"z_HardwareFeatures", "Features"}, {"z_HardwareDimHeight", "Height"},
    {"z_HardwareDimLength", "Length"}, {"z_HardwareDimWeight", "Weight"}, {"z_HardwareDimWidth", "Width"},
    {"z_HardwareMainColor", "Main Color"}, {"z_HardwareManufacturer", "Manufacturer"},
    {"z_HardwarePlatform", "Platform"}, {"z_HardwareReleased", "Release Date"},
    {"z_HardwareWarranty", "Warranty"},
    // Miscellaneous
    {"z_MiscellaneousItemsReleased", "Release Date"},
    {"kAbsValTableMiscellaneousItemsCustomFields", "Custom Fields"},
    // Movie
    {"z_MovieAspectRatio", "Aspect Ratio"}, {"z_MovieAudioFormat", "Audio Format"},
    {"z_MovieCinematographer", "Cinematographer"}, {"z_MovieComposer", "Composer"},
    {"z_MovieContentRating", "Content Rating"}, {"z_MovieDirector", "Director"},
    {"z_MovieDiscCount", "Disc Count"}, {"z_MovieDuration", "Duration"}, {"z_MovieFeatures", "Features"},
    {"z_MoviePictureFormat", "Picture Format"}, {"z_MovieRegionCode", "Region Code"},
    {"z_MovieReleaseHome", "Home Release"}, {"z_MovieReleaseTheatre", "Theatre Release"},
    {"z_MovieStars", "Stars"}, {"z_MovieStudio", "Studio"},
    {"z_MovieSubtitleLanguages", "Subtitle Languages"}, {"z_MovieVideoFormat", "Video Format"},
    // Music
    {"z_MusicArtist", "Artist"}, {"z_MusicAudioFormat", "Audio Format"}, {"z_MusicComposer", "Composer"},
    {"z_MusicConductor", "Conductor"}, {"z_MusicDiscCount", "Disc Count"},
    {"z_MusicDuration", "Duration"}, {"z_MusicLabel", "Label"}, {"z_MusicMixer", "Mixer"},
    {"z_MusicOrchestra", "Orchestra"}, {"z_MusicProducer", "Producer"},
    {"z_MusicReleaseAgain", "Date Re-released"}, {"z_MusicReleaseOriginal", "Date Released"},
    {"z_MusicSpecialRemarks", "Special Remarks"}, {"kAbsValTableMusicTracks", "Music Tracks"},
    // Software
    {"z_SoftwareASR", "ASR"}, {"z_SoftwareDeveloper", "Developer Name"},
    {"z_SoftwareDeveloperEMail", "Developer E-Mail"}, {"z_SoftwareDeveloperURL", "Developer URL"},
    {"z_SoftwareFeatures", "Features"}, {"z_SoftwareLicenseKey", "License Key"},
    {"z_SoftwareLicenseType", "License Type"}, {"z_SoftwarePlatform", "Platform"},
    {"z_SoftwarePublisher", "Publisher"}, {"z_SoftwareReleased", "Release Date"},
    {"z_SoftwareVersion", "Version"},
    // Video game
    {"z_VideoGameAchievements", "Achievements"}, {"z_VideoGameASR", "ASR"},
    {"z_VideoGameBestTime", "Best Time"}, {"z_VideoGameCheats", "Cheats"},
    {"z_VideoGameCompleted", "Completed"}, {"z_VideoGameDeveloper", "Developer Name"},
    {"z_VideoGameDeveloperEMail", "Developer E-Mail"}, {"z_VideoGameDeveloperURL", "URL"},
    {"z_VideoGameDifficulty", "Difficulty"}, {"z_VideoGameESRB", "ESRB"},
    {"z_VideoGameFeatures", "Features"}, {"z_VideoGameHighScore", "High Score"},
    {"z_VideoGameLicenseKey", "License Key"}, {"z_VideoGameLicenseType", "License Type"},
    {"z_VideoGameMultiplayerMode", "Multiplayer Mode"}, {"z_VideoGameNowPlaying", "Now Playing"},
    {"z_VideoGameNumberPlayers", "Number of Players"}, {"z_VideoGamePlatform", "Platform"},
    {"z_VideoGamePublisher", "Publisher"}, {"z_VideoGameReleased", "Release Date"},
    {"z_VideoGameSpecialEdition", "Special Edition"},
};

// Read-only indexes over the two tables, built once on first use (thread-safe static init).
struct Indexes {
    FieldKeyIndex<qint64> kindOfKey; // kind keys only
    FieldKeyIndex<QString> labels;
    Indexes()
    {
        for (const Row& row : kRows)
            if (row.kind >= 0)
                kindOfKey.insert(QString::fromLatin1(row.key), row.kind);
        for (const auto& entry : kLabels)
            labels.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    }
};

const Indexes& indexes()
{
    static const Indexes instance;
    return instance;
}

bool isKind(qint64 code)
{
    return std::find(std::begin(kKindOrder), std::end(kKindOrder), code) != std::end(kKindOrder);
}

} // namespace

QStringList GetAllDataProviders(bool forSearch, qint64 recordType, bool kindFieldsOnly, bool forDisplay,
                                bool assignableOnly)
{
    const bool dropInternal = forSearch || forDisplay || assignableOnly;
    QStringList keys;
    auto take = [&](const Row& row) {
        if ((row.flags & Internal) && dropInternal)
            return;
        if ((row.flags & (Computed | NotAssignable)) && assignableOnly)
            return;
        keys.append(QString::fromLatin1(row.key));
    };
    if (!kindFieldsOnly)
        for (const Row& row : kRows)
            if (row.kind == -1)
                take(row);
    for (qint64 kind : kKindOrder) {
        if (recordType != -1 && recordType != kind)
            continue;
        for (const Row& row : kRows)
            if (row.kind == kind)
                take(row);
    }
    return keys;
}

Dictionary GetAllRecordTypes()
{
    Dictionary kinds;
    for (qint64 kind : kKindOrder)
        kinds.insert(kind, RecordType2English(kind));
    return kinds;
}

QString RecordType2English(qint64 recordType)
{
    switch (recordType) {
    case 0:
        return QStringLiteral("Movie");
    case 1:
        return QStringLiteral("Book");
    case 3:
        return QStringLiteral("Music");
    case 4:
        return QStringLiteral("Electronics");
    case 5:
        return QStringLiteral("Software");
    case 6:
        return QStringLiteral("Video Game");
    case 7:
        return QStringLiteral("Miscellaneous");
    default:
        return QString();
    }
}

qint64 RecordTypeForDataProvider(const QString& key)
{
    const qint64* kind = indexes().kindOfKey.find(key);
    return kind && isKind(*kind) ? *kind : -1;
}

qint64 DataProvider2VarType(const QString& key)
{
    // The code a field value carries for the key on a fresh item, without a library window: the
    // value operation is the one authority on type codes, so the two can never disagree.
    static const TK3Record blank(-1);
    return ItemFieldValues::GetDataProviderValueAsClass(blank, true, nullptr, key).VariantType;
}

bool DataProviderHoldsDates(const QString& key)
{
    using ItemFieldArms::ArmKind;
    const ItemFieldArms::Arm& arm = ItemFieldArms::ArmFor(key);
    if (arm.kind == ArmKind::LoanDueDate || arm.kind == ArmKind::LoanBorrowedDate)
        return true;
    return arm.kind == ArmKind::Stored && arm.property && arm.property->kind == TK3Record::PropertyKind::Date;
}

Dictionary DataProviderAsEnglish_Dict()
{
    Dictionary table;
    for (const auto& entry : kLabels)
        table.insert(QString::fromLatin1(entry[0]), QString::fromLatin1(entry[1]));
    return table;
}

QString DataProvider2English(const QString& key)
{
    const QString* label = indexes().labels.find(key);
    return label ? *label : key;
}

Dictionary DataProviders2SortedEnglish(const QStringList& keys)
{
    QList<std::pair<QString, QString>> pairs; // label, key
    pairs.reserve(keys.size());
    for (const QString& key : keys)
        pairs.append({DataProvider2English(key), key});
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    Dictionary sorted;
    for (const auto& [label, key] : pairs)
        sorted.insert(key, label);
    return sorted;
}

QString TitleForDisplay(const TK3Record& item)
{
    return SingleLine(TK3RecordNaming::GetItemName(item));
}

QString SingleLine(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString result;
    SingleLineInto(text.constData(), text.size(), result);
    return result;
}

} // namespace ItemFieldCatalogue

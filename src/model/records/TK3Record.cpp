#include "TK3Record.h"

#include "Database.h"
#include "DatabaseRow.h"
#include "ExtensionDate.h"
#include "GlobalMethods.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "ItemSmartMatch.h"
#include "RowSet.h"
#include "SmartFolderItemQOZ.h"
#include "TK3DatabaseQOZ.h"
#include "TK3RecordNaming.h"
#include "TK3RecordPictures.h"
#include "TK3RecordWebUpdate.h"
#include "UniversalExtension.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// PrefetchBlocks asks for the first 256 bytes of a block: every kind's fields and the sale fields.
static_assert(sizeof(TK3Record::BookFields) <= 256 && sizeof(TK3Record::ElectronicsFields) <= 256
              && sizeof(TK3Record::MovieFields) <= 256 && sizeof(TK3Record::MusicFields) <= 256
              && sizeof(TK3Record::SoftwareFields) <= 256 && sizeof(TK3Record::VideoGameFields) <= 256
              && sizeof(TK3Record::MiscellaneousFields) <= 256 && sizeof(TK3Record::SaleFields) <= 256);

namespace {

using PK = TK3Record::PropertyKind;

// Type codes of the ItemFields "Type" column.
constexpr qint64 TypeInteger32 = 2;
constexpr qint64 TypeInteger64 = 3;
constexpr qint64 TypeSingle = 4;
constexpr qint64 TypeDouble = 5;
constexpr qint64 TypeDate = 7;
constexpr qint64 TypeText = 8;
constexpr qint64 TypeBoolean = 11;
constexpr qint64 TypeDateTime = 38;
constexpr qint64 TypeFileReference = -500;
constexpr qint64 TypePicture = -501;

qint64 typeCodeOf(PK kind)
{
    switch (kind) {
    case PK::Text: return TypeText;
    case PK::Integer:
    case PK::SortDirection: return TypeInteger64;
    case PK::Number: return TypeDouble;
    case PK::Single: return TypeSingle;
    case PK::Flag: return TypeBoolean;
    case PK::Date: return TypeDateTime;
    case PK::Picture: return TypePicture;
    case PK::FileReference: return TypeFileReference;
    default: return 0;
    }
}

// The property table: built once, read from any thread afterwards.
struct Catalogue {
    QList<TK3Record::Property> properties;
    QHash<QString, qsizetype> byName;       // exact spelling
    QHash<QString, qsizetype> byNameFolded; // case-folded
    QHash<QString, qsizetype> byStored;
    QHash<QString, qsizetype> byStoredFolded;
    // Stored names as the database hands them out (UTF-8), so that a document load finds a row's
    // property without making a text of its name first.
    std::vector<std::string> storedUtf8;
    std::unordered_map<std::string_view, qsizetype> byStoredUtf8;
    QList<const TK3Record::Property*> groups[9]; // [0] general, [1 + kind] a kind's own
    QList<const TK3Record::Property*> none;
    TK3Record::StoredLayout layouts[8]; // [kind] for the seven kinds
    TK3Record::StoredLayout ofNoKind;

    Catalogue();
    // A property whose value lies in the item itself, or in a block of fields (see TK3Record.h).
    template <typename T>
    void add(const char* name, PK kind, T TK3Record::*member, bool stored = true)
    {
        static const TK3Record sample(TK3Record::KindMovie);
        addRef(name, kind, TK3Record::FieldRef<T>{TK3Record::Block::Item, offsetIn(sample, sample.*member)}, stored);
    }
    template <typename T, typename B>
    void add(const char* name, PK kind, T B::*member, bool stored = true)
    {
        static const B sample;
        const TK3Record::BlockFields& base = sample; // a block's fields are reached from its base
        addRef(name, kind, TK3Record::FieldRef<T>{B::kBlock, offsetIn(base, sample.*member)}, stored);
    }
    template <typename Whole, typename T>
    static quint32 offsetIn(const Whole& whole, const T& part)
    {
        return quint32(reinterpret_cast<const char*>(&part) - reinterpret_cast<const char*>(&whole));
    }
    void addRef(const char* name, PK kind, TK3Record::Member member, bool stored);
    void group(qint64 recordType, std::initializer_list<const char*> names);
};

Catalogue::Catalogue()
{
    using R = TK3Record;
    // Identity, kind and state
    add("UniqueID", PK::Text, &R::UniqueID, false);
    add("RecordType", PK::Integer, &R::RecordType, false);
    add("Legacy_UniqueID", PK::Integer, &R::ExtraFields::Legacy_UniqueID, false);
    add("DateAdded", PK::Date, &R::DateAdded);
    add("LastUsed", PK::Date, &R::LastUsed);
    add("WasLastImport", PK::Flag, &R::WasLastImport);
    add("WasInTrash", PK::Flag, &R::WasInTrash);
    add("Wanted", PK::Flag, &R::Wanted);
    add("TemporaryQuorvelData", PK::Dictionary, &R::ExtraFields::TemporaryQuorvelData, false);
    // General fields
    add("Title", PK::Text, &R::Title);
    add("Summary", PK::Text, &R::Summary);
    add("AdditionalNotes", PK::Text, &R::AdditionalNotes);
    add("Genre", PK::Text, &R::Genre);
    add("Series", PK::Text, &R::Series);
    add("NumberInSeries", PK::Text, &R::NumberInSeries);
    add("Collection", PK::Text, &R::Collection);
    add("Awards", PK::Text, &R::Awards);
    add("Country", PK::Text, &R::Country);
    add("Languages", PK::Text, &R::Languages);
    add("Condition", PK::Text, &R::Condition);
    add("Location", PK::Text, &R::Location);
    add("MediaFormat", PK::Text, &R::MediaFormat);
    add("RatingPersonal", PK::Single, &R::RatingPersonal);
    add("Quantity", PK::Integer, &R::Quantity);
    add("Rental", PK::Flag, &R::Rental);
    add("URL", PK::Text, &R::URL);
    add("SerialNumber", PK::Text, &R::ExtraFields::SerialNumber);
    add("ProductImage", PK::Picture, &R::ProductImage);
    add("ArtworkURL", PK::Text, &R::ArtworkURL);
    add("LinkToFile", PK::FileReference, &R::LinkToFile);
    // Identifiers
    add("EAN", PK::Text, &R::EAN);
    add("ISBN", PK::Text, &R::ISBN);
    add("ISBN13", PK::Text, &R::ISBN13);
    add("UPC", PK::Text, &R::UPC);
    add("MPN", PK::Text, &R::MPN);
    add("SKU", PK::Text, &R::SKU);
    // Values and prices
    add("ListPrice", PK::Number, &R::ListPrice);
    add("ListPriceCurrency", PK::Text, &R::ListPriceCurrency);
    add("NewValue", PK::Number, &R::NewValue);
    add("NewValueCurrency", PK::Text, &R::NewValueCurrency);
    add("UsedValue", PK::Number, &R::UsedValue);
    add("UsedValueCurrency", PK::Text, &R::UsedValueCurrency);
    // Purchase
    add("PurchasedDate", PK::Date, &R::PurchasedDate);
    add("PurchasedFrom", PK::Text, &R::PurchasedFrom);
    add("PurchasePrice", PK::Number, &R::PurchasePrice);
    add("PurchasePriceCurrency", PK::Text, &R::PurchasePriceCurrency);
    add("PurchaseURL", PK::Text, &R::ExtraFields::PurchaseURL);
    // Sale
    add("SaleStatus", PK::Integer, &R::SaleFields::SaleStatus);
    add("SaleDate", PK::Date, &R::SaleFields::SaleDate);
    add("SalePrice", PK::Number, &R::SaleFields::SalePrice);
    add("SalePriceCurrency", PK::Text, &R::SaleFields::SalePriceCurrency);
    add("SaleLocation", PK::Text, &R::SaleFields::SaleLocation);
    add("SaleTransactionID", PK::Text, &R::SaleFields::SaleTransactionID);
    add("SaleURL", PK::Text, &R::SaleFields::SaleURL);
    add("SaleBuyerName", PK::Text, &R::SaleFields::SaleBuyerName);
    add("SaleBuyerAddress", PK::Text, &R::SaleFields::SaleBuyerAddress);
    add("SaleBuyerEMail", PK::Text, &R::SaleFields::SaleBuyerEMail);
    add("SaleBuyerPhone", PK::Text, &R::SaleFields::SaleBuyerPhone);
    // Part lists and their settings
    add("Credits", PK::CreditsList, &R::Credits, false);
    add("CreditsSortColumn", PK::Integer, &R::ExtraFields::CreditsSortColumn);
    add("CreditsSortDirection", PK::SortDirection, &R::ExtraFields::CreditsSortDirection);
    add("ProductReviews", PK::ReviewsList, &R::ProductReviews, false);
    add("ReviewSortColumn", PK::Integer, &R::ExtraFields::ReviewSortColumn);
    add("ReviewSortDirection", PK::SortDirection, &R::ExtraFields::ReviewSortDirection);
    add("AdditionalValues", PK::AdditionalValuesList, &R::AdditionalValues, false);
    add("AdditionalValuesSortColumn", PK::Integer, &R::ExtraFields::AdditionalValuesSortColumn);
    add("AdditionalValuesSortDirection", PK::SortDirection, &R::ExtraFields::AdditionalValuesSortDirection);
    add("z_MiscellaneousItemsCustomFields", PK::AdditionalValuesList, &R::z_MiscellaneousItemsCustomFields, false);
    add("z_MusicTracks", PK::MusicTracksList, &R::z_MusicTracks, false);
    add("z_MusicTracksSortColumn", PK::Integer, &R::MusicFields::z_MusicTracksSortColumn);
    add("z_MusicTracksSortDirection", PK::SortDirection, &R::MusicFields::z_MusicTracksSortDirection);
    add("z_MusicTracksColumnWidths", PK::Text, &R::MusicFields::z_MusicTracksColumnWidths);
    // Book
    add("z_BookAuthor", PK::Text, &R::BookFields::z_BookAuthor);
    add("z_BookCopyright", PK::Text, &R::BookFields::z_BookCopyright);
    add("z_BookCurrentPage", PK::Integer, &R::BookFields::z_BookCurrentPage);
    add("z_BookDeweyDecimal", PK::Text, &R::BookFields::z_BookDeweyDecimal);
    add("z_BookEdition", PK::Text, &R::BookFields::z_BookEdition);
    add("z_BookEditor", PK::Text, &R::BookFields::z_BookEditor);
    add("z_BookFirstRead", PK::Date, &R::BookFields::z_BookFirstRead);
    add("z_BookIllustrator", PK::Text, &R::BookFields::z_BookIllustrator);
    add("z_BookLCCN", PK::Text, &R::BookFields::z_BookLCCN);
    add("z_BookPages", PK::Integer, &R::BookFields::z_BookPages);
    add("z_BookPlacePublished", PK::Text, &R::BookFields::z_BookPlacePublished);
    add("z_BookPublisher", PK::Text, &R::BookFields::z_BookPublisher);
    add("z_BookReadingLevel", PK::Text, &R::BookFields::z_BookReadingLevel);
    add("z_BookReleasePublication", PK::Date, &R::BookFields::z_BookReleasePublication);
    add("z_BookSigned", PK::Flag, &R::BookFields::z_BookSigned);
    add("z_BookTranslator", PK::Text, &R::BookFields::z_BookTranslator);
    // Electronics
    add("z_HardwareBrand", PK::Text, &R::ElectronicsFields::z_HardwareBrand);
    add("z_HardwareDimHeight", PK::Text, &R::ElectronicsFields::z_HardwareDimHeight);
    add("z_HardwareDimLength", PK::Text, &R::ElectronicsFields::z_HardwareDimLength);
    add("z_HardwareDimWeight", PK::Text, &R::ElectronicsFields::z_HardwareDimWeight);
    add("z_HardwareDimWidth", PK::Text, &R::ElectronicsFields::z_HardwareDimWidth);
    add("z_HardwareFeatures", PK::Text, &R::ElectronicsFields::z_HardwareFeatures);
    add("z_HardwareMainColor", PK::Text, &R::ElectronicsFields::z_HardwareMainColor);
    add("z_HardwareManufacturer", PK::Text, &R::ElectronicsFields::z_HardwareManufacturer);
    add("z_HardwarePlatform", PK::Text, &R::ElectronicsFields::z_HardwarePlatform);
    add("z_HardwareReleased", PK::Date, &R::ElectronicsFields::z_HardwareReleased);
    add("z_HardwareWarranty", PK::Text, &R::ElectronicsFields::z_HardwareWarranty);
    // Miscellaneous
    add("z_MiscellaneousItemsReleased", PK::Date, &R::MiscellaneousFields::z_MiscellaneousItemsReleased);
    // Movie
    add("z_MovieAspectRatio", PK::Text, &R::MovieFields::z_MovieAspectRatio);
    add("z_MovieAudioFormat", PK::Text, &R::MovieFields::z_MovieAudioFormat);
    add("z_MovieCinematographer", PK::Text, &R::MovieFields::z_MovieCinematographer);
    add("z_MovieComposer", PK::Text, &R::MovieFields::z_MovieComposer);
    add("z_MovieContentRating", PK::Text, &R::MovieFields::z_MovieContentRating);
    add("z_MovieDirector", PK::Text, &R::MovieFields::z_MovieDirector);
    add("z_MovieDiscCount", PK::Integer, &R::MovieFields::z_MovieDiscCount);
    add("z_MovieDuration", PK::Integer, &R::MovieFields::z_MovieDuration);
    add("z_MovieFeatures", PK::Text, &R::MovieFields::z_MovieFeatures);
    add("z_MoviePictureFormat", PK::Text, &R::MovieFields::z_MoviePictureFormat);
    add("z_MovieRegionCode", PK::Text, &R::MovieFields::z_MovieRegionCode);
    add("z_MovieReleaseHome", PK::Date, &R::MovieFields::z_MovieReleaseHome);
    add("z_MovieReleaseTheatre", PK::Date, &R::MovieFields::z_MovieReleaseTheatre);
    add("z_MovieStars", PK::Text, &R::MovieFields::z_MovieStars);
    add("z_MovieStudio", PK::Text, &R::MovieFields::z_MovieStudio);
    add("z_MovieSubtitleLanguages", PK::Text, &R::MovieFields::z_MovieSubtitleLanguages);
    add("z_MovieVideoFormat", PK::Integer, &R::MovieFields::z_MovieVideoFormat);
    // Music
    add("z_MusicArtist", PK::Text, &R::MusicFields::z_MusicArtist);
    add("z_MusicAudioFormat", PK::Text, &R::MusicFields::z_MusicAudioFormat);
    add("z_MusicComposer", PK::Text, &R::MusicFields::z_MusicComposer);
    add("z_MusicConductor", PK::Text, &R::MusicFields::z_MusicConductor);
    add("z_MusicDiscCount", PK::Integer, &R::MusicFields::z_MusicDiscCount);
    add("z_MusicDuration", PK::Integer, &R::MusicFields::z_MusicDuration);
    add("z_MusicLabel", PK::Text, &R::MusicFields::z_MusicLabel);
    add("z_MusicMixer", PK::Text, &R::MusicFields::z_MusicMixer);
    add("z_MusicOrchestra", PK::Text, &R::MusicFields::z_MusicOrchestra);
    add("z_MusicProducer", PK::Text, &R::MusicFields::z_MusicProducer);
    add("z_MusicReleaseAgain", PK::Date, &R::MusicFields::z_MusicReleaseAgain);
    add("z_MusicReleaseOriginal", PK::Date, &R::MusicFields::z_MusicReleaseOriginal);
    add("z_MusicSpecialRemarks", PK::Text, &R::MusicFields::z_MusicSpecialRemarks);
    // Software
    add("z_SoftwareASR", PK::Text, &R::SoftwareFields::z_SoftwareASR);
    add("z_SoftwareDeveloper", PK::Text, &R::SoftwareFields::z_SoftwareDeveloper);
    add("z_SoftwareDeveloperEMail", PK::Text, &R::SoftwareFields::z_SoftwareDeveloperEMail);
    add("z_SoftwareDeveloperURL", PK::Text, &R::SoftwareFields::z_SoftwareDeveloperURL);
    add("z_SoftwareFeatures", PK::Text, &R::SoftwareFields::z_SoftwareFeatures);
    add("z_SoftwareLicenseKey", PK::Text, &R::SoftwareFields::z_SoftwareLicenseKey);
    add("z_SoftwareLicenseType", PK::Text, &R::SoftwareFields::z_SoftwareLicenseType);
    add("z_SoftwarePlatform", PK::Text, &R::SoftwareFields::z_SoftwarePlatform);
    add("z_SoftwarePublisher", PK::Text, &R::SoftwareFields::z_SoftwarePublisher);
    add("z_SoftwareReleased", PK::Date, &R::SoftwareFields::z_SoftwareReleased);
    add("z_SoftwareVersion", PK::Text, &R::SoftwareFields::z_SoftwareVersion);
    // Video game
    add("z_VideoGameAchievements", PK::Text, &R::VideoGameFields::z_VideoGameAchievements);
    add("z_VideoGameASR", PK::Text, &R::VideoGameFields::z_VideoGameASR);
    add("z_VideoGameBestTime", PK::Text, &R::VideoGameFields::z_VideoGameBestTime);
    add("z_VideoGameCheats", PK::Text, &R::VideoGameFields::z_VideoGameCheats);
    add("z_VideoGameCompleted", PK::Flag, &R::VideoGameFields::z_VideoGameCompleted);
    add("z_VideoGameDeveloper", PK::Text, &R::VideoGameFields::z_VideoGameDeveloper);
    add("z_VideoGameDeveloperEMail", PK::Text, &R::VideoGameFields::z_VideoGameDeveloperEMail);
    add("z_VideoGameDeveloperURL", PK::Text, &R::VideoGameFields::z_VideoGameDeveloperURL);
    add("z_VideoGameDifficulty", PK::Text, &R::VideoGameFields::z_VideoGameDifficulty);
    add("z_VideoGameESRB", PK::Text, &R::VideoGameFields::z_VideoGameESRB);
    add("z_VideoGameFeatures", PK::Text, &R::VideoGameFields::z_VideoGameFeatures);
    add("z_VideoGameHighScore", PK::Text, &R::VideoGameFields::z_VideoGameHighScore);
    add("z_VideoGameLicenseKey", PK::Text, &R::VideoGameFields::z_VideoGameLicenseKey);
    add("z_VideoGameLicenseType", PK::Text, &R::VideoGameFields::z_VideoGameLicenseType);
    add("z_VideoGameMultiplayerMode", PK::Text, &R::VideoGameFields::z_VideoGameMultiplayerMode);
    add("z_VideoGameNowPlaying", PK::Flag, &R::VideoGameFields::z_VideoGameNowPlaying);
    add("z_VideoGameNumberPlayers", PK::Text, &R::VideoGameFields::z_VideoGameNumberPlayers);
    add("z_VideoGamePlatform", PK::Text, &R::VideoGameFields::z_VideoGamePlatform);
    add("z_VideoGamePublisher", PK::Text, &R::VideoGameFields::z_VideoGamePublisher);
    add("z_VideoGameReleased", PK::Date, &R::VideoGameFields::z_VideoGameReleased);
    add("z_VideoGameSpecialEdition", PK::Flag, &R::VideoGameFields::z_VideoGameSpecialEdition);

    // The two settings of the additional-value list go under older names.
    auto rename = [this](const char* name, const char* storedName) {
        TK3Record::Property& p = properties[byName.value(QLatin1String(name))];
        byStored.remove(p.storedName);
        byStoredFolded.remove(p.storedName.toCaseFolded());
        p.storedName = QLatin1String(storedName);
        byStored.insert(p.storedName, byName.value(p.name));
        byStoredFolded.insert(p.storedName.toCaseFolded(), byName.value(p.name));
    };
    rename("AdditionalValuesSortColumn", "PropertiesSortColumn");
    rename("AdditionalValuesSortDirection", "PropertiesSortDirection");

    // ItemFields rows of each group, in the order they are written.
    group(-1, {"ArtworkURL", "AdditionalNotes", "Awards", "Collection", "Condition", "Country",
               "CreditsSortColumn", "CreditsSortDirection", "DateAdded", "EAN", "Genre", "ISBN", "ISBN13",
               "Languages", "LastUsed", "LinkToFile", "ListPrice", "ListPriceCurrency", "Location",
               "MediaFormat", "MPN", "NewValue", "NewValueCurrency", "NumberInSeries", "ProductImage",
               "AdditionalValuesSortColumn", "AdditionalValuesSortDirection", "PurchasedDate",
               "PurchasedFrom", "PurchasePrice", "PurchasePriceCurrency", "PurchaseURL", "Quantity",
               "RatingPersonal", "Rental", "ReviewSortColumn", "ReviewSortDirection", "SaleBuyerAddress",
               "SaleBuyerEMail", "SaleBuyerName", "SaleBuyerPhone", "SaleDate", "SaleLocation", "SalePrice",
               "SalePriceCurrency", "SaleStatus", "SaleTransactionID", "SaleURL", "SerialNumber", "Series",
               "SKU", "Summary", "Title", "UPC", "URL", "UsedValue", "UsedValueCurrency", "WasLastImport",
               "WasInTrash", "Wanted"});
    group(TK3Record::KindBook,
          {"z_BookAuthor", "z_BookCopyright", "z_BookCurrentPage", "z_BookDeweyDecimal", "z_BookEdition",
           "z_BookEditor", "z_BookFirstRead", "z_BookIllustrator", "z_BookLCCN", "z_BookPages",
           "z_BookPlacePublished", "z_BookPublisher", "z_BookReadingLevel", "z_BookReleasePublication",
           "z_BookSigned", "z_BookTranslator"});
    group(TK3Record::KindElectronics,
          {"z_HardwareBrand", "z_HardwareDimHeight", "z_HardwareDimLength", "z_HardwareDimWeight",
           "z_HardwareDimWidth", "z_HardwareFeatures", "z_HardwareMainColor", "z_HardwareManufacturer",
           "z_HardwarePlatform", "z_HardwareReleased", "z_HardwareWarranty"});
    group(TK3Record::KindMiscellaneous, {"z_MiscellaneousItemsReleased"});
    group(TK3Record::KindMovie,
          {"z_MovieAspectRatio", "z_MovieAudioFormat", "z_MovieCinematographer", "z_MovieComposer",
           "z_MovieContentRating", "z_MovieDirector", "z_MovieDiscCount", "z_MovieDuration", "z_MovieFeatures",
           "z_MoviePictureFormat", "z_MovieRegionCode", "z_MovieReleaseHome", "z_MovieReleaseTheatre",
           "z_MovieStars", "z_MovieStudio", "z_MovieSubtitleLanguages", "z_MovieVideoFormat"});
    group(TK3Record::KindMusic,
          {"z_MusicArtist", "z_MusicAudioFormat", "z_MusicComposer", "z_MusicConductor", "z_MusicDiscCount",
           "z_MusicDuration", "z_MusicLabel", "z_MusicMixer", "z_MusicOrchestra", "z_MusicProducer",
           "z_MusicReleaseAgain", "z_MusicReleaseOriginal", "z_MusicSpecialRemarks",
           "z_MusicTracksColumnWidths", "z_MusicTracksSortColumn", "z_MusicTracksSortDirection"});
    group(TK3Record::KindSoftware,
          {"z_SoftwareASR", "z_SoftwareDeveloper", "z_SoftwareDeveloperURL", "z_SoftwareDeveloperEMail",
           "z_SoftwareFeatures", "z_SoftwareLicenseKey", "z_SoftwareLicenseType", "z_SoftwarePlatform",
           "z_SoftwarePublisher", "z_SoftwareReleased", "z_SoftwareVersion"});
    group(TK3Record::KindVideoGame,
          {"z_VideoGameAchievements", "z_VideoGameASR", "z_VideoGameBestTime", "z_VideoGameCheats",
           "z_VideoGameCompleted", "z_VideoGameDeveloper", "z_VideoGameDeveloperEMail",
           "z_VideoGameDeveloperURL", "z_VideoGameDifficulty", "z_VideoGameESRB", "z_VideoGameFeatures",
           "z_VideoGameHighScore", "z_VideoGameLicenseKey", "z_VideoGameLicenseType",
           "z_VideoGameMultiplayerMode", "z_VideoGameNowPlaying", "z_VideoGameNumberPlayers",
           "z_VideoGamePlatform", "z_VideoGamePublisher", "z_VideoGameReleased", "z_VideoGameSpecialEdition"});

    // What each code writes (see TK3Record::StoredLayoutFor).
    for (qint64 kind = TK3Record::KindMovie; kind <= TK3Record::KindMiscellaneous; ++kind) {
        if (!TK3Record::IsRecordKind(kind))
            continue;
        layouts[kind].groups = {&groups[0], &groups[kind + 1]};
        layouts[kind].customFields = kind == TK3Record::KindMiscellaneous;
        layouts[kind].tracks = kind == TK3Record::KindMusic;
    }
    for (const QList<const TK3Record::Property*>& g : groups) {
        if (!g.isEmpty())
            ofNoKind.groups.append(&g);
    }
    ofNoKind.customFields = true;
    ofNoKind.tracks = true;
    // The part lists of two kinds belong to those kinds.
    properties[byName.value(QStringLiteral("z_MusicTracks"))].recordType = TK3Record::KindMusic;
    properties[byName.value(QStringLiteral("z_MiscellaneousItemsCustomFields"))].recordType =
        TK3Record::KindMiscellaneous;

    // Sized before the views are taken: the strings never move afterwards.
    storedUtf8.resize(properties.size());
    for (qsizetype i = 0; i < properties.size(); ++i) {
        if (properties.at(i).storedName.isEmpty())
            continue;
        storedUtf8[i] = properties.at(i).storedName.toStdString();
        byStoredUtf8.emplace(std::string_view(storedUtf8[i]), i);
    }
}

void Catalogue::addRef(const char* name, PK kind, TK3Record::Member member, bool stored)
{
    TK3Record::Property p{QLatin1String(name), stored ? QLatin1String(name) : QString(), kind, -1,
                          stored ? typeCodeOf(kind) : 0, member};
    const qsizetype index = properties.size();
    byName.insert(p.name, index);
    byNameFolded.insert(p.name.toCaseFolded(), index);
    if (stored) {
        byStored.insert(p.storedName, index);
        byStoredFolded.insert(p.storedName.toCaseFolded(), index);
    }
    properties.append(std::move(p));
}

void Catalogue::group(qint64 recordType, std::initializer_list<const char*> names)
{
    QList<const TK3Record::Property*>& list = groups[recordType + 1];
    for (const char* name : names) {
        TK3Record::Property& p = properties[byName.value(QLatin1String(name), -1)];
        p.recordType = recordType;
        list.append(&p);
    }
}

const Catalogue& catalogue()
{
    static const Catalogue instance;
    return instance;
}

// The stored property of a name given as UTF-8: its exact spelling first, then letter case ignored.
const TK3Record::Property* storedPropertyNamedUtf8(QByteArrayView name)
{
    const Catalogue& c = catalogue();
    const auto it = c.byStoredUtf8.find(std::string_view(name.data(), size_t(name.size())));
    if (it != c.byStoredUtf8.end())
        return &c.properties.at(it->second);
    return TK3Record::StoredPropertyNamed(QString::fromUtf8(name));
}

const TK3Record::Property* lookup(const QHash<QString, qsizetype>& exact, const QHash<QString, qsizetype>& folded,
                                  const QString& name)
{
    const Catalogue& c = catalogue();
    auto it = exact.constFind(name);
    if (it == exact.constEnd()) {
        it = folded.constFind(name.toCaseFolded());
        if (it == folded.constEnd())
            return nullptr;
    }
    return &c.properties.at(*it);
}


// The float nearest a double, as QString::toFloat gives it: beyond the float range an infinity.
float narrowToSingle(double value)
{
    if (std::isfinite(value) && std::fabs(value) > double(std::numeric_limits<float>::max()))
        return value < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    return float(value);
}

qint64 truncateToInteger(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (t <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(t);
}

bool isNumericVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString textForm(const QVariant& v)
{
    return UniversalExtension::StringValueQOZ(v, true);
}

// A text that is wholly a number gives that number; else the longest leading number truncated.
qint64 textToInteger(const QString& text)
{
    bool ok = false;
    const qint64 whole = text.trimmed().toLongLong(&ok);
    if (ok)
        return whole;
    return truncateToInteger(UniversalExtension::ValQOZ(text));
}

qint64 toInteger(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
        return v.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        return u > qulonglong(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(u);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return truncateToInteger(v.toDouble());
    case QMetaType::QString:
        return textToInteger(v.toString());
    default:
        return textToInteger(textForm(v));
    }
}

double toNumber(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumericVariant(v))
        return v.toDouble();
    const QString text = v.typeId() == QMetaType::QString ? v.toString() : textForm(v);
    // The user's conventions first (an import may hold "3,5"), then the document's own form.
    bool ok = false;
    double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    return ok ? value : 0;
}

float toSingle(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (isNumericVariant(v))
        return float(v.toDouble());
    const QString text = v.typeId() == QMetaType::QString ? v.toString() : textForm(v);
    bool ok = false;
    const float whole = text.trimmed().toFloat(&ok);
    if (ok)
        return whole;
    return float(UniversalExtension::ValQOZ(text));
}

bool toFlag(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return GlobalMethods::CBool(v);
}

QDateTime toDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return ExtensionDate::ParseTimeStampQOZ(textForm(v));
}

qint64 toSortDirection(const QVariant& v)
{
    const qint64 n = toInteger(v);
    return n == 1 ? TK3Record::SortAscending : n == -1 ? TK3Record::SortDescending : TK3Record::SortNone;
}

// The block a property lies in.
TK3Record::Block blockOf(const TK3Record::Property& property)
{
    return std::visit([](auto ref) { return ref.block; }, property.member);
}

const TK3Record::Property* quantityProperty()
{
    static const TK3Record::Property* const quantity = TK3Record::PropertyNamed(QStringLiteral("Quantity"));
    return quantity;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

bool TK3Record::IsRecordKind(qint64 code)
{
    switch (code) {
    case KindMovie:
    case KindBook:
    case KindMusic:
    case KindElectronics:
    case KindSoftware:
    case KindVideoGame:
    case KindMiscellaneous:
        return true;
    default:
        return false;
    }
}

const QList<TK3Record::Property>& TK3Record::Properties()
{
    return catalogue().properties;
}

const TK3Record::Property* TK3Record::PropertyNamed(const QString& name)
{
    const Catalogue& c = catalogue();
    return lookup(c.byName, c.byNameFolded, name);
}

const TK3Record::Property* TK3Record::StoredPropertyNamed(const QString& storedName)
{
    const Catalogue& c = catalogue();
    return lookup(c.byStored, c.byStoredFolded, storedName);
}

bool TK3Record::FieldHoldsNumber(const QString& name, double value)
{
    if (name.compare(QLatin1String("RatingPersonal"), Qt::CaseInsensitive) == 0)
        return value >= 0 && value <= 5;
    if (name.compare(QLatin1String("SaleStatus"), Qt::CaseInsensitive) == 0)
        return value == 0 || value == 1 || value == 2;
    return true;
}

const QList<const TK3Record::Property*>& TK3Record::StoredGroup(qint64 recordType)
{
    const Catalogue& c = catalogue();
    if (recordType == -1 || IsRecordKind(recordType))
        return c.groups[recordType + 1];
    return c.none;
}

const TK3Record::StoredLayout& TK3Record::StoredLayoutFor(qint64 recordType)
{
    const Catalogue& c = catalogue();
    return IsRecordKind(recordType) ? c.layouts[recordType] : c.ofNoKind;
}

QString TK3Record::GetText(const Property& property) const
{
    if (const auto* compact = std::get_if<FieldRef<CompactText>>(&property.member))
        return Get(*compact).toString();
    return Get<QString>(property);
}

bool TK3Record::TextIsEmpty(const Property& property) const
{
    if (const auto* compact = std::get_if<FieldRef<CompactText>>(&property.member))
        return Get(*compact).isEmpty();
    return Get<QString>(property).isEmpty();
}

void TK3Record::SetText(const Property& property, const QString& text)
{
    if (const auto* compact = std::get_if<FieldRef<CompactText>>(&property.member))
        Edit(*compact) = CompactText(text);
    else
        Edit<QString>(property) = text;
}

// --- Construction ------------------------------------------------------------------------------------

TK3Record::TK3Record()
{
    Reset();
}

TK3Record::TK3Record(qint64 recordType)
{
    Reset();
    RecordType = IsRecordKind(recordType) ? recordType : KindMovie;
}

TK3Record::TK3Record(qint64 recordType, const QDateTime& now)
{
    Reset(now.isValid() ? now : QDateTime::currentDateTime());
    RecordType = IsRecordKind(recordType) ? recordType : KindMovie;
}

namespace {

// A whole number that a real stands for exactly; false for a fraction, an infinity or NaN, or a
// number beyond 64 bits.
bool wholeNumberOf(double value, qint64* whole)
{
    if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0) || std::trunc(value) != value)
        return false;
    *whole = qint64(value);
    return true;
}

// The kind code an EntireInventory row holds: a whole number, or a text or a real that SQLite
// converts to one exactly ('1', 1.0, '99'). A cell that tells no whole number (NULL, no column,
// 'abc', 1.5) tells no kind either: -1, the code of a damaged or foreign item, whose rows of every
// kind are kept. Taking such a cell as 0 (a movie) would drop the rows of the item's real kind.
qint64 recordTypeOf(const RowSet& rs)
{
    const int column = rs.columnIndex(QStringLiteral("RecordType"));
    qint64 code = -1;
    switch (rs.type(column)) {
    case RowSet::ColumnType::Integer:
        return rs.integer(column);
    case RowSet::ColumnType::Double:
        return wholeNumberOf(rs.real(column), &code) ? code : -1;
    case RowSet::ColumnType::Text: {
        const QByteArray text = rs.utf8(column).toByteArray().trimmed();
        bool ok = false;
        code = text.toLongLong(&ok);
        if (ok)
            return code;
        const double real = text.toDouble(&ok);
        return ok && wholeNumberOf(real, &code) ? code : -1;
    }
    default:
        return -1;
    }
}

} // namespace

TK3Record::TK3Record(TK3DatabaseQOZ& /*db*/, const RowSet& rs, const QDateTime& loadTime)
{
    if (loadTime.isValid())
        Reset(loadTime);
    else
        Reset();
    UniqueID = rs.text(QStringLiteral("UniqueID"));
    RecordType = recordTypeOf(rs);
}

TK3Record::TK3Record(const TK3Record& other)
{
    Reset();
    CopyFrom(other);
}

TK3Record& TK3Record::operator=(const TK3Record& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

TK3Record::~TK3Record() = default;

namespace {

// The moment a new item is made, in local time. Imports and copies make items by the thousand, and
// each local time costs a look at the time zone: one per millisecond is enough.
QDateTime nowForNewItem()
{
    thread_local qint64 millisecond = std::numeric_limits<qint64>::min();
    thread_local QDateTime now;
    const qint64 current = QDateTime::currentMSecsSinceEpoch();
    if (current != millisecond) {
        millisecond = current;
        now = QDateTime::fromMSecsSinceEpoch(current);
    }
    return now;
}

} // namespace

void TK3Record::Reset()
{
    Reset(nowForNewItem());
}

void TK3Record::Reset(const QDateTime& now)
{
    DateAdded = now;
    Quantity = 1;
}

void TK3Record::CopyFrom(const TK3Record& other)
{
    // The blocks hold plain values only: a copy of each is a deep copy.
    mBlocks.reset();
    std::unique_ptr<BlockFields>* tail = &mBlocks;
    for (const BlockFields* b = other.mBlocks.get(); b; b = b->next.get()) {
        *tail = b->Clone();
        tail = &(*tail)->next;
    }
    // The scratch dictionary belongs to the item it was made for.
    if (HasBlock(Block::Extras))
        EditExtras().TemporaryQuorvelData = ::Dictionary();
    for (const Property& p : Properties()) {
        if (blockOf(p) != Block::Item)
            continue;
        switch (p.kind) {
        case PK::Dictionary:
            break; // the scratch dictionary belongs to this object alone
        case PK::FileReference: {
            const auto& source = other.Get<std::shared_ptr<SmartFolderItemQOZ>>(p);
            Edit<std::shared_ptr<SmartFolderItemQOZ>>(p) = source ? source->DuplicateMe() : nullptr;
            break;
        }
        case PK::MusicTracksList: {
            // Copied one by one now, not shared until written: each track then owns its own link
            // object, which refreshes itself when read and so must not be shared between items.
            QList<TK3RecordMusicTrack>& tracks = Edit<QList<TK3RecordMusicTrack>>(p);
            const QList<TK3RecordMusicTrack>& source = other.Get<QList<TK3RecordMusicTrack>>(p);
            tracks.clear();
            tracks.reserve(source.size());
            for (const TK3RecordMusicTrack& track : source)
                tracks.append(TK3RecordMusicTrack(track));
            break;
        }
        default:
            std::visit([this, &other](auto ref) { Edit(ref) = other.Get(ref); }, p.member);
            break;
        }
    }
    // A copy is an item added now when the source tells no date of its own (a text it was read
    // from that gives no date still tells one: it goes back with the copy).
    static const FieldRef<QDateTime> dateAdded =
        RefOf<QDateTime>(*StoredPropertyNamed(QStringLiteral("DateAdded")));
    if (!DateAdded.isValid() && !KeptDateText(dateAdded).HeldText())
        DateAdded = nowForNewItem();
}

std::unique_ptr<TK3Record::BlockFields> TK3Record::ExtraFields::Clone() const
{
    return std::make_unique<ExtraFields>(*this);
}

const TK3Record::BlockFields& TK3Record::DefaultFields(Block block)
{
    static const BookFields book;
    static const ElectronicsFields electronics;
    static const MiscellaneousFields miscellaneous;
    static const MovieFields movie;
    static const MusicFields music;
    static const SoftwareFields software;
    static const VideoGameFields videoGame;
    static const SaleFields sale;
    static const ExtraFields extras;
    switch (block) {
    case Block::Book: return book;
    case Block::Electronics: return electronics;
    case Block::Miscellaneous: return miscellaneous;
    case Block::Movie: return movie;
    case Block::Music: return music;
    case Block::Software: return software;
    case Block::VideoGame: return videoGame;
    case Block::Sale: return sale;
    case Block::Extras: return extras;
    case Block::Item: break;
    }
    return book;
}

std::unique_ptr<TK3Record::BlockFields> TK3Record::NewFields(Block block)
{
    switch (block) {
    case Block::Book: return std::make_unique<BookFields>();
    case Block::Electronics: return std::make_unique<ElectronicsFields>();
    case Block::Miscellaneous: return std::make_unique<MiscellaneousFields>();
    case Block::Movie: return std::make_unique<MovieFields>();
    case Block::Music: return std::make_unique<MusicFields>();
    case Block::Software: return std::make_unique<SoftwareFields>();
    case Block::VideoGame: return std::make_unique<VideoGameFields>();
    case Block::Sale: return std::make_unique<SaleFields>();
    case Block::Extras: return std::make_unique<ExtraFields>();
    case Block::Item: break;
    }
    return nullptr;
}

// --- Saving --------------------------------------------------------------------------------------------

DatabaseRow TK3Record::ExportAsDBRecord_Basics() const
{
    DatabaseRow row;
    row.setText(QStringLiteral("UniqueID"), UniqueID);
    row.setInteger(QStringLiteral("RecordType"), RecordType);
    return row;
}

bool TK3Record::StoredFieldText(const Property& property, QString& text) const
{
    switch (property.kind) {
    case PK::Text:
        text = GetText(property);
        return !text.isEmpty();
    case PK::Integer:
    case PK::SortDirection: {
        const qint64 value = Get<qint64>(property);
        // A quantity of 0 is a real count: without a row it would read back as the default 1.
        if (value == 0 && &property != quantityProperty())
            return false;
        text = QString::number(value);
        break;
    }
    case PK::Number: {
        const double value = Get<double>(property);
        if (value == 0)
            return false;
        text = UniversalExtension::Double2StoreStrQOZ(value);
        break;
    }
    case PK::Single: {
        const float value = Get<float>(property);
        if (value == 0)
            return false;
        text = UniversalExtension::Single2StoreStrQOZ(value);
        break;
    }
    case PK::Flag:
        if (!Get<bool>(property))
            return false;
        text = QStringLiteral("True");
        break;
    case PK::Date: {
        const FieldRef<QDateTime> field = RefOf<QDateTime>(property);
        text = KeptDateText(field).TextToWrite(Get(field), &ExtensionDate::ISO8601TimeStampQOZ);
        if (text.isNull())
            return false;
        break;
    }
    case PK::FileReference: {
        const auto& value = Get<std::shared_ptr<SmartFolderItemQOZ>>(property);
        if (!value)
            return false;
        text = value->GetXML();
        break;
    }
    case PK::Picture:
        if (Get<EncodedPicture>(property).isNull())
            return false;
        text = QLatin1String("");
        break;
    default:
        return false;
    }

    return true;
}

bool TK3Record::ExportAsDBRecord_Fields_ThisOne(TK3DatabaseQOZ& db, const Property& property)
{
    QString text;
    if (!StoredFieldText(property, text))
        return true;
    DatabaseRow row;
    row.setText(QStringLiteral("Name"), property.storedName);
    row.setText(QStringLiteral("ParentRecordUID"), UniqueID);
    row.setInteger(QStringLiteral("Type"), property.typeCode);
    row.setText(QStringLiteral("Value"), text);
    if (property.kind == PK::Picture) {
        // A picture whose bytes cannot be read is not written as none.
        QByteArray bytes;
        QString problem;
        if (!Get<EncodedPicture>(property).readEncoded(&bytes, &problem)) {
            db.RecordFailure(problem);
            return false;
        }
        row.setBlob(QStringLiteral("ValuePicture"), bytes);
    }
    return db.WorkingDatabase && db.WorkingDatabase->insertRow(QStringLiteral("ItemFields"), row);
}

namespace {

template <typename Part>
bool exportParts(Database& database, const QString& table, const QList<Part>& parts, const QString& owner)
{
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!database.insertRow(table, parts.at(i).ExportAsDBRecord(owner, i)))
            return false;
    }
    return true;
}

} // namespace

bool TK3Record::ExportAsDBRecord_Fields(TK3DatabaseQOZ& db)
{
    const StoredLayout& layout = StoredLayoutFor(RecordType);
    for (const QList<const Property*>* group : layout.groups) {
        for (const Property* p : *group) {
            if (!ExportAsDBRecord_Fields_ThisOne(db, *p))
                return false;
        }
    }
    if (!db.WorkingDatabase)
        return false;
    Database& database = *db.WorkingDatabase;
    if (!exportParts(database, QStringLiteral("ItemReviews"), ProductReviews, UniqueID)
        || !exportParts(database, QStringLiteral("ItemProperties"), AdditionalValues, UniqueID)
        || !exportParts(database, QStringLiteral("ItemCredits"), Credits, UniqueID))
        return false;
    if (layout.customFields
        && !exportParts(database, QStringLiteral("ItemGeneralValues"), z_MiscellaneousItemsCustomFields, UniqueID))
        return false;
    if (layout.tracks && !exportParts(database, QStringLiteral("ItemMusicTracks"), z_MusicTracks, UniqueID))
        return false;
    return true;
}

// --- Loading -------------------------------------------------------------------------------------------

TK3Record::ItemFieldsColumns::ItemFieldsColumns(const RowSet& rs)
{
    // Every column is looked at, first to last, so a repeated column name counts by its last copy.
    const QStringList columns = rs.columnNames();
    for (int i = 0; i < columns.size(); ++i) {
        const QStringView column(columns.at(i));
        if (column.compare(u"Type", Qt::CaseInsensitive) == 0)
            type = i;
        else if (column.compare(u"Value", Qt::CaseInsensitive) == 0)
            value = i;
        else if (column.compare(u"ValuePicture", Qt::CaseInsensitive) == 0)
            picture = i;
        else if (column.compare(u"Name", Qt::CaseInsensitive) == 0)
            name = i;
        else if (column == QLatin1String(kPictureLengthColumn))
            pictureLength = i;
        else if (column == QLatin1String(kPictureRowColumn))
            pictureRow = i;
    }
}

namespace {

// A cell's text that is only parsed, never kept (a date, a number, a flag): decoded as it stands
// and not through the row set's interner, whose room is for the texts items keep. Equal to
// RowSet::text.
QString parsedText(const RowSet& rs, int column)
{
    const QByteArrayView utf8 = rs.utf8(column);
    return utf8.isNull() ? QString(QLatin1String("")) : QString::fromUtf8(utf8);
}

} // namespace

qint64 TK3Record::LoadFromDBRecord_TypeFor(const Property& property, const RowSet& rs, const ItemFieldsColumns& columns)
{
    const qint64 own = property.typeCode;
    if (columns.type < 0)
        return own;
    // The cell is read once, as a number: a NULL reads as 0, as does a text that is no number, and
    // no kind takes code 0, so either gives the field's own code below (an open reads millions of
    // these rows, and asking first whether the cell is NULL costs as much again).
    const qint64 type = rs.integer(columns.type);
    switch (property.kind) {
    case PK::Integer:
    case PK::SortDirection:
    case PK::Number:
    case PK::Single:
    case PK::Flag:
        if (type == TypeInteger32 || type == TypeInteger64 || type == TypeSingle || type == TypeDouble
            || type == TypeText)
            return type;
        break;
    case PK::Date:
        // A date row of code 8 reads as a date-time too: the same date as through a text, and only
        // the date road keeps the text read for the save.
        if (type == TypeDate || type == TypeDateTime)
            return type;
        break;
    default:
        break;
    }
    return own;
}

QVariant TK3Record::LoadFromDBRecord_FieldValue(const RowSet& rs, const ItemFieldsColumns& columns)
{
    return LoadFromDBRecord_FieldValue(rs, columns, rs.integer(columns.type));
}

QVariant TK3Record::LoadFromDBRecord_FieldValue(const RowSet& rs, const ItemFieldsColumns& columns, qint64 type)
{
    switch (type) {
    case TypeBoolean:
        return GlobalMethods::CBool(parsedText(rs, columns.value));
    case TypeText:
        return rs.text(columns.value);
    case TypeDouble:
        return parsedText(rs, columns.value).toDouble();
    case TypeSingle:
        return parsedText(rs, columns.value).toFloat();
    case TypeInteger64:
    case TypeInteger32:
        return textToInteger(parsedText(rs, columns.value));
    case TypeDateTime:
    case TypeDate: {
        const QDateTime date = ExtensionDate::ParseTimeStampQOZ(parsedText(rs, columns.value));
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case TypeFileReference: {
        std::shared_ptr<SmartFolderItemQOZ> reference = SmartFolderItemQOZ::Create(rs.text(columns.value));
        return reference ? QVariant::fromValue(reference) : QVariant();
    }
    case TypePicture: {
        const bool inDocument = columns.pictures && columns.pictureRow >= 0 && columns.pictureLength >= 0
                                && !rs.isNull(columns.pictureLength);
        const EncodedPicture picture =
            inDocument ? EncodedPicture::fromDocument(columns.pictures, rs.integer(columns.pictureRow),
                                                      rs.integer(columns.pictureLength))
                       : EncodedPicture::fromEncoded(rs.blob(columns.picture));
        return picture.isNull() ? QVariant() : QVariant::fromValue(picture);
    }
    default:
        return {};
    }
}

void TK3Record::LoadFromDBRecord_AddToDictFromDBField(const RowSet& rs, ::Dictionary& dict)
{
    const ItemFieldsColumns columns(rs);
    const QString name = rs.text(columns.name);
    const Property* p = StoredPropertyNamed(name);
    dict.insert(name, p ? LoadFromDBRecord_FieldValue(rs, columns, LoadFromDBRecord_TypeFor(*p, rs, columns))
                        : LoadFromDBRecord_FieldValue(rs, columns));
}

void TK3Record::LoadFromDBRecord_ApplyDBField(const RowSet& rs, const ItemFieldsColumns& columns)
{
    const Property* p = storedPropertyNamedUtf8(rs.utf8(columns.name));
    if (!p)
        return;
    // The pairs of row type and property kind that the writer produces go straight into the
    // property: the same values as through a variant, without one (a load reads millions of rows).
    const qint64 type = LoadFromDBRecord_TypeFor(*p, rs, columns);
    switch (type) {
    case TypeText:
        if (p->kind == PK::Text) {
            // A compactly held text is made from the bytes as read (equal short ones shared).
            if (const auto* compact = std::get_if<FieldRef<CompactText>>(&p->member))
                Edit(*compact) = rs.compactText(columns.value);
            else
                Edit<QString>(*p) = rs.text(columns.value);
            return;
        }
        break;
    case TypeDouble:
        if (p->kind == PK::Number) {
            Edit<double>(*p) = UniversalExtension::StoreStr2DoubleQOZ(rs.utf8(columns.value));
            return;
        }
        break;
    case TypeSingle:
        if (p->kind == PK::Single) {
            Edit<float>(*p) = narrowToSingle(UniversalExtension::StoreStr2DoubleQOZ(rs.utf8(columns.value)));
            return;
        }
        break;
    case TypeDateTime:
    case TypeDate:
        if (p->kind == PK::Date) {
            const FieldRef<QDateTime> field = RefOf<QDateTime>(*p);
            const bool null = rs.isNull(columns.value);
            KeepDateText(field, ExtensionDate::StoredDateText::Read(null, parsedText(rs, columns.value),
                                                                    &ExtensionDate::ISO8601TimeStampQOZ,
                                                                    &Edit(field)));
            return;
        }
        break;
    default:
        break;
    }
    LoadFromDBRecord_AssignFieldData(*p, LoadFromDBRecord_FieldValue(rs, columns, type));
}

void TK3Record::KeepDateText(FieldRef<QDateTime> field, const ExtensionDate::StoredDateText& text)
{
    const bool keep = text.Kept();
    if (!keep && !HasBlock(Block::Extras))
        return;
    QList<ExtraFields::KeptDateText>& kept = EditExtras().KeptDateTexts;
    kept.removeIf([field](const ExtraFields::KeptDateText& entry) { return entry.field == field; });
    if (keep)
        kept.append({field, text});
}

const ExtensionDate::StoredDateText& TK3Record::KeptDateText(FieldRef<QDateTime> field) const
{
    static const ExtensionDate::StoredDateText none;
    for (const ExtraFields::KeptDateText& entry : Extras().KeptDateTexts) {
        if (entry.field == field)
            return entry.text;
    }
    return none;
}

void TK3Record::LoadFromDBRecord_AssignFieldData(const Property& property, const QVariant& value)
{
    switch (property.kind) {
    case PK::Text:
        SetText(property, value.typeId() == QMetaType::QString ? value.toString() : textForm(value));
        break;
    case PK::Integer:
        Edit<qint64>(property) = toInteger(value);
        break;
    case PK::SortDirection:
        Edit<qint64>(property) = toSortDirection(value);
        break;
    case PK::Number:
        Edit<double>(property) = value.typeId() == QMetaType::Double ? value.toDouble() : toNumber(value);
        break;
    case PK::Single:
        Edit<float>(property) =
            value.typeId() == QMetaType::Float ? value.value<float>() : toSingle(value);
        break;
    case PK::Flag:
        Edit<bool>(property) = toFlag(value);
        break;
    case PK::Date:
        Edit<QDateTime>(property) = toDate(value);
        break;
    case PK::Picture:
        if (value.typeId() == qMetaTypeId<EncodedPicture>())
            Edit<EncodedPicture>(property) = value.value<EncodedPicture>();
        else if (value.typeId() == QMetaType::QImage && !value.value<QImage>().isNull())
            Edit<EncodedPicture>(property) = EncodedPicture(value.value<QImage>());
        break;
    case PK::FileReference:
        if (value.typeId() == qMetaTypeId<std::shared_ptr<SmartFolderItemQOZ>>()) {
            auto reference = value.value<std::shared_ptr<SmartFolderItemQOZ>>();
            if (reference)
                Edit<std::shared_ptr<SmartFolderItemQOZ>>(property) = reference;
        }
        break;
    default:
        break;
    }
}

void TK3Record::LoadFromDBRecord_SetupFinalDict(const ::Dictionary& dict, bool keepUnmatched)
{
    for (const ::Dictionary::Entry& entry : dict.entries()) {
        const QString key = entry.key.toString();
        if (const Property* p = StoredPropertyNamed(key)) {
            LoadFromDBRecord_AssignFieldData(*p, entry.value);
        } else if (keepUnmatched) {
            AdditionalValues.append(TK3RecordAdditionalValue(key, textForm(entry.value)));
        }
    }
}

QVariant TK3Record::PropertyValue(const Property& property) const
{
    switch (property.kind) {
    case PK::Text:
        return GetText(property);
    case PK::Integer:
    case PK::SortDirection:
        return Get<qint64>(property);
    case PK::Number:
        return Get<double>(property);
    case PK::Single:
        return Get<float>(property);
    case PK::Flag:
        return Get<bool>(property);
    case PK::Date: {
        const QDateTime& d = Get<QDateTime>(property);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case PK::Picture: {
        const EncodedPicture& p = Get<EncodedPicture>(property);
        return p.isNull() ? QVariant() : QVariant::fromValue(p);
    }
    case PK::FileReference: {
        const auto& r = Get<std::shared_ptr<SmartFolderItemQOZ>>(property);
        return r ? QVariant::fromValue(r) : QVariant();
    }
    case PK::Dictionary:
        return QVariant::fromValue(Get<::Dictionary>(property));
    default:
        return {};
    }
}

// --- Operations of other subsystems ---------------------------------------------------------------

TK3FieldValue TK3Record::GetDataProviderValueAsClass(bool singleLine, const LibraryContents* library,
                                                     const QString& key) const
{
    return ItemFieldValues::GetDataProviderValueAsClass(*this, singleLine, library, key);
}

QString TK3Record::GetDataProviderValueAsDisplay(bool singleLine, const LibraryContents* library,
                                                 const QString& key) const
{
    return ItemFieldValues::GetDataProviderValueAsDisplay(*this, singleLine, library, key);
}

bool TK3Record::ContainsString(const QString& text) const
{
    return ItemFieldValues::ContainsString(*this, text);
}

bool TK3Record::ItemMatchesCriteria(const LibraryContents* library, const TK3Collection& collection) const
{
    return ItemSmartMatch::ItemMatchesCriteria(*this, library, collection);
}

QString TK3Record::GetItemName() const
{
    return TK3RecordNaming::GetItemName(*this);
}

bool TK3Record::WasRecentlyAdded() const
{
    return TK3RecordNaming::WasRecentlyAdded(*this);
}

void TK3Record::Send2EMail() const
{
    TK3RecordNaming::Send2EMail(*this);
}

void TK3Record::ViewOn(qint64 storeIndex) const
{
    // An index beyond int's range names no store; it must not wrap round onto one that exists.
    TK3RecordNaming::ViewOn(*this, storeIndex < 0 || storeIndex > 1000 ? -1 : int(storeIndex));
}

void TK3Record::AssignNewImage(const QImage& pic)
{
    TK3RecordPictures::AssignNewImage(*this, pic);
}

QImage TK3Record::GetItemImageForDisplay(bool selected, qint64 width, qint64 height, qint64 mode, bool borrowed) const
{
    return TK3RecordPictures::GetItemImageForDisplay(*this, selected, width, height, mode, borrowed);
}

PictureQOZ TK3Record::GetItemImageForDisplayRetina(bool selected, qint64 width, qint64 height, qint64 mode,
                                                   bool borrowed) const
{
    return TK3RecordPictures::GetItemImageForDisplayRetina(*this, selected, width, height, mode, borrowed);
}

bool TK3Record::DrawExtras(QPainter& g, double scale, qint64 mode, bool drawTitle, bool borrowed) const
{
    return TK3RecordPictures::DrawExtras(*this, g, scale, mode, drawTitle, borrowed);
}

void TK3Record::UpdateFromWeb(const TK3Record& found)
{
    TK3RecordWebUpdate::UpdateFromWeb(*this, found);
}

void TK3Record::SetSingleFieldValue(const QString& key, const QVariant& value)
{
    TK3RecordWebUpdate::SetSingleFieldValue(*this, key, value);
}

PictureQOZ TK3Record::GetGenericIcon(qint64 recordType, bool small)
{
    return TK3RecordPictures::GetGenericIcon(recordType, small);
}

qint64 TK3Record::IndexOf(const QList<std::shared_ptr<TK3Record>>& records, const QString& uniqueID)
{
    return TK3RecordWebUpdate::IndexOf(records, uniqueID);
}

::Dictionary TK3Record::GetAllRecordTypes()
{
    return ItemFieldCatalogue::GetAllRecordTypes();
}

QString TK3Record::RecordType2English(qint64 recordType)
{
    return ItemFieldCatalogue::RecordType2English(recordType);
}

qint64 TK3Record::DataProvider2VarType(const QString& key)
{
    return ItemFieldCatalogue::DataProvider2VarType(key);
}

#pragma once

#include "Dictionary.h"
#include "EncodedPicture.h"
#include "PictureQOZ.h"
#include "TK3FieldValue.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordMusicTrack.h"
#include "TK3RecordReview.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <variant>

class DatabaseRow;
class LibraryContents;
class QPainter;
class RowSet;
class SmartFolderItemQOZ;
class TK3Collection;
class TK3DatabaseQOZ;

// One catalogue item of any of the seven kinds. Every field is a public property; a property's
// name is also its data-provider key. Every item carries all properties whatever its kind; only
// the fields of its own kind are stored.
//
// The properties are also described by a table (Property, Properties(), PropertyNamed()) that maps
// a key to its member in one hash lookup: code that works on fields by key (storage, field values,
// bulk edit, import) goes through it instead of comparing names one by one.
//
// Records are held by std::shared_ptr where a window or worker may keep one while the main window
// replaces it.
class TK3Record
{
public:
    // Record kinds (RecordType). 2 names no kind.
    enum Kind : qint64 {
        KindMovie = 0,
        KindBook = 1,
        KindMusic = 3,
        KindElectronics = 4,
        KindSoftware = 5,
        KindVideoGame = 6,
        KindMiscellaneous = 7,
    };
    static bool IsRecordKind(qint64 code);

    // List sort directions, held and stored as these integers.
    enum SortDirection : qint64 { SortNone = 0, SortAscending = 1, SortDescending = -1 };

    // --- Property table -------------------------------------------------------------------------
    enum class PropertyKind {
        Text,          // QString
        Integer,       // qint64
        Number,        // double
        Single,        // float
        Flag,          // bool
        Date,          // QDateTime, invalid when absent
        Picture,       // EncodedPicture, null when absent
        FileReference, // std::shared_ptr<SmartFolderItemQOZ>, null when absent
        SortDirection, // qint64 holding 0, 1 or -1
        Dictionary,    // Dictionary (the scratch dictionary)
        CreditsList,
        ReviewsList,
        AdditionalValuesList,
        MusicTracksList,
    };
    using Member = std::variant<QString TK3Record::*, qint64 TK3Record::*, double TK3Record::*,
                                float TK3Record::*, bool TK3Record::*, QDateTime TK3Record::*,
                                EncodedPicture TK3Record::*, std::shared_ptr<SmartFolderItemQOZ> TK3Record::*,
                                ::Dictionary TK3Record::*, QList<TK3RecordCredits> TK3Record::*,
                                QList<TK3RecordReview> TK3Record::*, QList<TK3RecordAdditionalValue> TK3Record::*,
                                QList<TK3RecordMusicTrack> TK3Record::*>;
    struct Property {
        QString name;        // the property name, which is also its data-provider key
        QString storedName;  // its "Name" in ItemFields; empty when it is never stored there
        PropertyKind kind;
        qint64 recordType;   // the kind that owns it (its fields carry the kind's prefix); -1 for all kinds
        qint64 typeCode;     // the ItemFields "Type" it is written with; 0 when never stored there
        Member member;
    };
    // Every property, in declaration order (162).
    static const QList<Property>& Properties();
    // The property of that name, letter case ignored; null when there is none.
    static const Property* PropertyNamed(const QString& name);
    // The property stored under that ItemFields name, letter case ignored; null when none is.
    static const Property* StoredPropertyNamed(const QString& storedName);
    // The ItemFields rows of a group in the order they are written: -1 the general group, else the
    // group of that kind (empty for a code that is no kind).
    static const QList<const Property*>& StoredGroup(qint64 recordType);

    // The value of a property wherever the item keeps it; T is the property's C++ type (QString for
    // Text, qint64 for Integer and SortDirection, double, float, bool, QDateTime, EncodedPicture,
    // the list types). Code that works on fields by key reads and writes through these, never
    // through Property::member, so the item is free to keep rarely used fields apart.
    template <typename T>
    const T& Get(const Property& property) const
    {
        return this->*std::get<T TK3Record::*>(property.member);
    }
    template <typename T>
    T& Edit(const Property& property)
    {
        return this->*std::get<T TK3Record::*>(property.member);
    }

    // --- Construction -----------------------------------------------------------------------------
    // A new, empty item of a kind; a code that names no kind gives a movie.
    explicit TK3Record(qint64 recordType);
    // An item from the "EntireInventory" row on which rs stands (identity and kind only; the loader
    // then applies the field dictionary and appends the parts). The database is not used. Its
    // DateAdded until a stored one replaces it is loadTime, or now when that is not valid: a loader
    // of many items reads the clock once.
    TK3Record(TK3DatabaseQOZ& db, const RowSet& rs, const QDateTime& loadTime = QDateTime());
    // A copy of every property and part; the copy gets its own empty scratch dictionary and its own
    // file-reference object.
    TK3Record(const TK3Record& other);
    TK3Record& operator=(const TK3Record& other);
    ~TK3Record();

    // --- Storage ----------------------------------------------------------------------------------
    // The "EntireInventory" row: UniqueID and RecordType.
    DatabaseRow ExportAsDBRecord_Basics() const;
    // Inserts the item's ItemFields rows and part rows into db's working database. False at the
    // first insert the database refuses (the rows written before it stay). Refreshes LinkToFile's
    // and the tracks' file locators.
    bool ExportAsDBRecord_Fields(TK3DatabaseQOZ& db);

    // Enters the ItemFields row on which rs stands into dict as name -> typed value.
    static void LoadFromDBRecord_AddToDictFromDBField(const RowSet& rs, ::Dictionary& dict);
    // Where the columns of an ItemFields query stand (-1 when absent), found once for all its rows.
    struct ItemFieldsColumns {
        explicit ItemFieldsColumns(const RowSet& rs);
        int name = -1;
        int type = -1;
        int value = -1;
        int picture = -1;
    };
    // The typed value of the ItemFields row on which rs stands (nothing for an unknown type code).
    static QVariant LoadFromDBRecord_FieldValue(const RowSet& rs, const ItemFieldsColumns& columns);
    // Assigns the ItemFields row on which rs stands to the property it names, as
    // LoadFromDBRecord_SetupFinalDict(dictionary, false) would. Applying an item's rows one by one
    // in the order read gives the same item as gathering them into one dictionary first (each
    // stored name sets its own property and a later row of the same name wins), without a
    // dictionary per item: the document loader uses this.
    void LoadFromDBRecord_ApplyDBField(const RowSet& rs, const ItemFieldsColumns& columns);
    // Assigns every entry of dict to the property it names (stored names, letter case ignored),
    // converting the value to the property's type. A key that names no property becomes a new
    // additional value when keepUnmatched, else it is dropped.
    void LoadFromDBRecord_SetupFinalDict(const ::Dictionary& dict, bool keepUnmatched);

    // Value of a property as a QVariant of its own type (picture: EncodedPicture; file reference:
    // std::shared_ptr<SmartFolderItemQOZ>; absent date, picture or reference: an invalid QVariant).
    QVariant PropertyValue(const Property& property) const;

    // --- Operations of the field catalogue, naming, pictures and web update --------------------
    // Each is written with its subsystem (ItemFieldValues, ItemSmartMatch, ItemFieldCatalogue,
    // TK3RecordNaming, TK3RecordPictures, TK3RecordWebUpdate), which says what it does; these
    // members let callers ask the item itself.
    TK3FieldValue GetDataProviderValueAsClass(bool singleLine, const LibraryContents* library, const QString& key) const;
    QString GetDataProviderValueAsDisplay(bool singleLine, const LibraryContents* library, const QString& key) const;
    bool ContainsString(const QString& text) const;
    bool ItemMatchesCriteria(const LibraryContents* library, const TK3Collection& collection) const;
    QString GetItemName() const;
    bool WasRecentlyAdded() const;
    void Send2EMail() const;
    void ViewOn(qint64 storeIndex) const;
    void AssignNewImage(const QImage& pic);
    QImage GetItemImageForDisplay(bool selected, qint64 width, qint64 height, qint64 mode, bool borrowed) const;
    PictureQOZ GetItemImageForDisplayRetina(bool selected, qint64 width, qint64 height, qint64 mode,
                                            bool borrowed) const;
    bool DrawExtras(QPainter& g, double scale, qint64 mode, bool drawTitle, bool borrowed) const;
    void UpdateFromWeb(const TK3Record& found);
    void SetSingleFieldValue(const QString& key, const QVariant& value);
    static PictureQOZ GetGenericIcon(qint64 recordType, bool small);
    static qint64 IndexOf(const QList<std::shared_ptr<TK3Record>>& records, const QString& uniqueID);
    static ::Dictionary GetAllRecordTypes();
    static QString RecordType2English(qint64 recordType);
    static qint64 DataProvider2VarType(const QString& key);

    // --- Properties -------------------------------------------------------------------------------
    // Identity, kind and state
    QString UniqueID;
    qint64 RecordType = KindMovie;
    qint64 Legacy_UniqueID = 0;
    QDateTime DateAdded;
    QDateTime LastUsed;
    bool WasLastImport = false;
    bool WasInTrash = false;
    bool Wanted = false;
    ::Dictionary TemporaryQuorvelData;

    // General fields
    QString Title;
    QString Summary;
    QString AdditionalNotes;
    QString Genre;
    QString Series;
    QString NumberInSeries;
    QString Collection;
    QString Awards;
    QString Country;
    QString Languages;
    QString Condition;
    QString Location;
    QString MediaFormat;
    float RatingPersonal = 0;
    qint64 Quantity = 1;
    bool Rental = false;
    QString URL;
    QString SerialNumber;
    EncodedPicture ProductImage;
    QString ArtworkURL;
    std::shared_ptr<SmartFolderItemQOZ> LinkToFile;

    // Identifiers
    QString EAN;
    QString ISBN;
    QString ISBN13;
    QString UPC;
    QString MPN;
    QString SKU;

    // Values and prices
    double ListPrice = 0;
    QString ListPriceCurrency;
    double NewValue = 0;
    QString NewValueCurrency;
    double UsedValue = 0;
    QString UsedValueCurrency;

    // Purchase
    QDateTime PurchasedDate;
    QString PurchasedFrom;
    double PurchasePrice = 0;
    QString PurchasePriceCurrency;
    QString PurchaseURL;

    // Sale
    qint64 SaleStatus = 0;
    QDateTime SaleDate;
    double SalePrice = 0;
    QString SalePriceCurrency;
    QString SaleLocation;
    QString SaleTransactionID;
    QString SaleURL;
    QString SaleBuyerName;
    QString SaleBuyerAddress;
    QString SaleBuyerEMail;
    QString SaleBuyerPhone;

    // Part lists and the item editor's settings for them
    QList<TK3RecordCredits> Credits;
    qint64 CreditsSortColumn = 0;
    qint64 CreditsSortDirection = SortNone;
    QList<TK3RecordReview> ProductReviews;
    qint64 ReviewSortColumn = 0;
    qint64 ReviewSortDirection = SortNone;
    QList<TK3RecordAdditionalValue> AdditionalValues;
    qint64 AdditionalValuesSortColumn = 0;    // stored as "PropertiesSortColumn"
    qint64 AdditionalValuesSortDirection = SortNone; // stored as "PropertiesSortDirection"
    QList<TK3RecordAdditionalValue> z_MiscellaneousItemsCustomFields;
    QList<TK3RecordMusicTrack> z_MusicTracks;
    qint64 z_MusicTracksSortColumn = 0;
    qint64 z_MusicTracksSortDirection = SortNone;
    QString z_MusicTracksColumnWidths;

    // Book (kind 1)
    QString z_BookAuthor;
    QString z_BookCopyright;
    qint64 z_BookCurrentPage = 0;
    QString z_BookDeweyDecimal;
    QString z_BookEdition;
    QString z_BookEditor;
    QDateTime z_BookFirstRead;
    QString z_BookIllustrator;
    QString z_BookLCCN;
    qint64 z_BookPages = 0;
    QString z_BookPlacePublished;
    QString z_BookPublisher;
    QString z_BookReadingLevel;
    QDateTime z_BookReleasePublication;
    bool z_BookSigned = false;
    QString z_BookTranslator;

    // Electronics (kind 4)
    QString z_HardwareBrand;
    QString z_HardwareDimHeight;
    QString z_HardwareDimLength;
    QString z_HardwareDimWeight;
    QString z_HardwareDimWidth;
    QString z_HardwareFeatures;
    QString z_HardwareMainColor;
    QString z_HardwareManufacturer;
    QString z_HardwarePlatform;
    QDateTime z_HardwareReleased;
    QString z_HardwareWarranty;

    // Miscellaneous (kind 7); its custom fields are the list z_MiscellaneousItemsCustomFields above
    QDateTime z_MiscellaneousItemsReleased;

    // Movie (kind 0)
    QString z_MovieAspectRatio;
    QString z_MovieAudioFormat;
    QString z_MovieCinematographer;
    QString z_MovieComposer;
    QString z_MovieContentRating;
    QString z_MovieDirector;
    qint64 z_MovieDiscCount = 0;
    qint64 z_MovieDuration = 0;
    QString z_MovieFeatures;
    QString z_MoviePictureFormat;
    QString z_MovieRegionCode;
    QDateTime z_MovieReleaseHome;
    QDateTime z_MovieReleaseTheatre;
    QString z_MovieStars;
    QString z_MovieStudio;
    QString z_MovieSubtitleLanguages;
    qint64 z_MovieVideoFormat = 0;

    // Music (kind 3); its tracks and their list settings are above
    QString z_MusicArtist;
    QString z_MusicAudioFormat;
    QString z_MusicComposer;
    QString z_MusicConductor;
    qint64 z_MusicDiscCount = 0;
    qint64 z_MusicDuration = 0;
    QString z_MusicLabel;
    QString z_MusicMixer;
    QString z_MusicOrchestra;
    QString z_MusicProducer;
    QDateTime z_MusicReleaseAgain;
    QDateTime z_MusicReleaseOriginal;
    QString z_MusicSpecialRemarks;

    // Software (kind 5)
    QString z_SoftwareASR;
    QString z_SoftwareDeveloper;
    QString z_SoftwareDeveloperEMail;
    QString z_SoftwareDeveloperURL;
    QString z_SoftwareFeatures;
    QString z_SoftwareLicenseKey;
    QString z_SoftwareLicenseType;
    QString z_SoftwarePlatform;
    QString z_SoftwarePublisher;
    QDateTime z_SoftwareReleased;
    QString z_SoftwareVersion;

    // Video game (kind 6)
    QString z_VideoGameAchievements;
    QString z_VideoGameASR;
    QString z_VideoGameBestTime;
    QString z_VideoGameCheats;
    bool z_VideoGameCompleted = false;
    QString z_VideoGameDeveloper;
    QString z_VideoGameDeveloperEMail;
    QString z_VideoGameDeveloperURL;
    QString z_VideoGameDifficulty;
    QString z_VideoGameESRB;
    QString z_VideoGameFeatures;
    QString z_VideoGameHighScore;
    QString z_VideoGameLicenseKey;
    QString z_VideoGameLicenseType;
    QString z_VideoGameMultiplayerMode;
    bool z_VideoGameNowPlaying = false;
    QString z_VideoGameNumberPlayers;
    QString z_VideoGamePlatform;
    QString z_VideoGamePublisher;
    QDateTime z_VideoGameReleased;
    bool z_VideoGameSpecialEdition = false;

private:
    TK3Record();
    // Gives a fresh object its special defaults: DateAdded now, a new scratch dictionary, Quantity 1.
    void Reset();
    void Reset(const QDateTime& now);
    void CopyFrom(const TK3Record& other);
    // Writes one ItemFields row for a stored property unless its value is empty.
    bool ExportAsDBRecord_Fields_ThisOne(TK3DatabaseQOZ& db, const Property& property);
    void LoadFromDBRecord_AssignFieldData(const Property& property, const QVariant& value);
};


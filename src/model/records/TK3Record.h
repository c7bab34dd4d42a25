#pragma once

#include "CompactText.h"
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

#include <cstdint>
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
// name is also its data-provider key. Every item carries all properties whatever its kind (the
// fields of each kind and the sale fields in blocks made on first write, see "Field blocks"); only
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
        Text,          // CompactText, or QString for UniqueID and Title (read them through GetText)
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
    // The part of an item where a property lies: the item itself, or one of the blocks of fields
    // that an item holds only once one of their fields is written (see "Field blocks" below).
    enum class Block : quint8 { Item = 0, Book, Electronics, Miscellaneous, Movie, Music, Software, VideoGame, Sale, Extras };
    static constexpr int kBlockCount = 9; // the blocks apart from Item
    // Where a value of type T lies: its block and its byte offset in it. Reading through it costs
    // a test of the block and an add; a code that reads one field of many items keeps one.
    template <typename T>
    struct FieldRef {
        Block block = Block::Item;
        quint32 offset = 0;
        bool operator==(const FieldRef&) const = default;
    };
    using Member = std::variant<FieldRef<QString>, FieldRef<CompactText>, FieldRef<qint64>, FieldRef<double>, FieldRef<float>, FieldRef<bool>,
                                FieldRef<QDateTime>, FieldRef<EncodedPicture>,
                                FieldRef<std::shared_ptr<SmartFolderItemQOZ>>, FieldRef<::Dictionary>,
                                FieldRef<QList<TK3RecordCredits>>, FieldRef<QList<TK3RecordReview>>,
                                FieldRef<QList<TK3RecordAdditionalValue>>, FieldRef<QList<TK3RecordMusicTrack>>>;
    struct Property {
        QString name;        // the property name, which is also its data-provider key
        QString storedName;  // its "Name" in ItemFields; empty when it is never stored there
        PropertyKind kind;
        qint64 recordType;   // the kind that owns it (its fields carry the kind's prefix); -1 for all kinds
        qint64 typeCode;     // the ItemFields "Type" it is written with; 0 when never stored there
        Member member;       // where the value lies: read it through Get and Edit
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
    // What the writers store of an item of that code besides its three common part lists (credits,
    // reviews, additional values): its ItemFields groups in the order they are written, the general
    // group first, and whether its custom fields and its tracks go too. An item of one of the seven
    // kinds writes its own group and its kind's list; an item of any other code (damaged, or from
    // another program) writes every group and both lists, since the rows it was read with may belong
    // to any kind and nothing read may be lost.
    struct StoredLayout {
        QList<const QList<const Property*>*> groups;
        bool customFields = false;
        bool tracks = false;
    };
    static const StoredLayout& StoredLayoutFor(qint64 recordType);
    // Whether the number field of that name can hold the number: the rating runs from 0 to 5 stars
    // and the sale status is one of its three states, as the item editor offers them; every other
    // number field takes any number. Every road that writes a number the user gave asks it.
    static bool FieldHoldsNumber(const QString& name, double value);

    // The value of a property wherever the item keeps it; T is the property's C++ type (CompactText,
    // or QString for UniqueID and Title: code that reads any text property uses GetText and SetText instead;
    // qint64 for Integer and SortDirection, double, float, bool, QDateTime, EncodedPicture,
    // the list types; a wrong T throws std::bad_variant_access). Code that works on fields by key
    // reads and writes through these. Get never allocates and may run on several threads at once: a
    // field of a block the item does not hold reads as its default. Edit creates the block first.
    template <typename T>
    const T& Get(const Property& property) const
    {
        return Get(std::get<FieldRef<T>>(property.member));
    }
    template <typename T>
    T& Edit(const Property& property)
    {
        return Edit(std::get<FieldRef<T>>(property.member));
    }
    template <typename T>
    const T& Get(FieldRef<T> ref) const
    {
        return *reinterpret_cast<const T*>(BlockBase(ref.block) + ref.offset);
    }
    template <typename T>
    T& Edit(FieldRef<T> ref)
    {
        return *reinterpret_cast<T*>(EditBlockBase(ref.block) + ref.offset);
    }
    // The text of a Text property, whichever type holds it (QString or CompactText).
    QString GetText(const Property& property) const;
    bool TextIsEmpty(const Property& property) const;
    void SetText(const Property& property, const QString& text);

    // Where the property lies (its member as a field reference of its own type).
    template <typename T>
    static FieldRef<T> RefOf(const Property& property)
    {
        return std::get<FieldRef<T>>(property.member);
    }

    // --- Construction -----------------------------------------------------------------------------
    // A new, empty item of a kind; a code that names no kind gives a movie.
    explicit TK3Record(qint64 recordType);
    // The same, added at the moment now: a maker of many items reads the clock once.
    TK3Record(qint64 recordType, const QDateTime& now);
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

    // The "Value" text of the ItemFields row of a stored property; false when the value counts as
    // empty and no row is written (a quantity of 0 is written: without a row it would read back as
    // 1). A picture gives an empty text: its bytes go in "ValuePicture".
    bool StoredFieldText(const Property& property, QString& text) const;

    // Enters the ItemFields row on which rs stands into dict as name -> typed value.
    static void LoadFromDBRecord_AddToDictFromDBField(const RowSet& rs, ::Dictionary& dict);
    // Where the columns of an ItemFields query stand (-1 when absent), found once for all its rows.
    struct ItemFieldsColumns {
        explicit ItemFieldsColumns(const RowSet& rs);
        int name = -1;
        int type = -1;
        int value = -1;
        int picture = -1;
        // A query that leaves the pictures in the document gives, for a blob, its length in
        // kPictureLengthColumn (the picture column is then NULL) and its rowid in kPictureRowColumn;
        // with a source set, the picture is then read from there when used.
        int pictureLength = -1;
        int pictureRow = -1;
        std::shared_ptr<DocumentPictureSource> pictures;
    };
    static constexpr const char* kPictureLengthColumn = "ValuePicture.length";
    static constexpr const char* kPictureRowColumn = "ValuePicture.row";
    // The typed value of the ItemFields row on which rs stands, read by the row's own type code
    // (nothing for an unknown one), or by the code given.
    static QVariant LoadFromDBRecord_FieldValue(const RowSet& rs, const ItemFieldsColumns& columns);
    static QVariant LoadFromDBRecord_FieldValue(const RowSet& rs, const ItemFieldsColumns& columns, qint64 type);
    // The type code by which the ItemFields row on which rs stands is read into property: the row's
    // own where it carries the row's value to the property (the property's own code, 2 counting as
    // 3 and 7 as 38; text on any property but a picture, a file reference or a date, whose
    // conversion reads the text; a number on a number or flag property), the property's own
    // otherwise (no "Type" column, NULL, a code of another kind or of none). A title, a date or a
    // picture is never lost to a wrong code, a number row is never read as text here (which would
    // take the user's locale), and every date row goes the date road, which keeps its text.
    static qint64 LoadFromDBRecord_TypeFor(const Property& property, const RowSet& rs, const ItemFieldsColumns& columns);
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
    // The texts are held compactly (CompactText: one pointer, UTF-8 where that is smaller) but for
    // the identity and the title, which are compared, sorted and drawn far more than the others.
    // The members are ordered so that none leaves a gap: the 8-byte ones first, then the float and
    // the flags.

    // Identity and kind
    QString UniqueID;
    qint64 RecordType = KindMovie;
    QDateTime DateAdded;
    QDateTime LastUsed;

    // General fields
    QString Title;
    CompactText Summary;
    CompactText AdditionalNotes;
    CompactText Genre;
    CompactText Series;
    CompactText NumberInSeries;
    CompactText Collection;
    CompactText Awards;
    CompactText Country;
    CompactText Languages;
    CompactText Condition;
    CompactText Location;
    CompactText MediaFormat;
    qint64 Quantity = 1;
    CompactText URL;
    EncodedPicture ProductImage;
    CompactText ArtworkURL;
    std::shared_ptr<SmartFolderItemQOZ> LinkToFile;

    // Identifiers
    CompactText EAN;
    CompactText ISBN;
    CompactText ISBN13;
    CompactText UPC;
    CompactText MPN;
    CompactText SKU;

    // Values and prices
    double ListPrice = 0;
    CompactText ListPriceCurrency;
    double NewValue = 0;
    CompactText NewValueCurrency;
    double UsedValue = 0;
    CompactText UsedValueCurrency;

    // Purchase
    QDateTime PurchasedDate;
    CompactText PurchasedFrom;
    double PurchasePrice = 0;
    CompactText PurchasePriceCurrency;

    // Part lists and the item editor's settings for them
    QList<TK3RecordCredits> Credits;
    QList<TK3RecordReview> ProductReviews;
    QList<TK3RecordAdditionalValue> AdditionalValues;
    QList<TK3RecordAdditionalValue> z_MiscellaneousItemsCustomFields;
    QList<TK3RecordMusicTrack> z_MusicTracks;

    // State, rating and flags (last: together they fill 8 bytes)
    float RatingPersonal = 0;
    bool Rental = false;
    bool WasLastImport = false;
    bool WasInTrash = false;
    bool Wanted = false;

    // --- Field blocks ------------------------------------------------------------------------------
    // The fields of each kind, and the sale fields, lie in blocks of their own: an item holds a
    // block only once one of its fields was written, as most items fill their own kind's fields
    // alone, few items were ever sold and the extras are rarely set. Field names are those of the properties:
    //     item.Book().z_BookAuthor           reads (const; never allocates, safe on many threads:
    //                                        a block the item lacks reads as all defaults)
    //     item.EditBook().z_BookAuthor = x   writes (creates the block on first use)
    // A field of another kind may be set on an item (a single field value, an import, a bulk edit):
    // it creates that kind's block. A copy of an item copies its blocks (but for the scratch
    // dictionary). Kind-specific part lists
    // (z_MusicTracks, z_MiscellaneousItemsCustomFields) stay in the item itself.
    struct BlockFields {
        virtual ~BlockFields() = default;
        virtual std::unique_ptr<BlockFields> Clone() const = 0;
        // The item's next block: an item holds its few blocks in a short chain, which costs it one
        // pointer where a slot for each block would cost nine.
        std::unique_ptr<BlockFields> next;
        // Last, so that a block's flags (declared first in it) fill the bytes after it.
        const Block id;

    protected:
        explicit BlockFields(Block block) : id(block) {}
        // A copy is a block of its own, in no chain yet.
        BlockFields(const BlockFields& other) : id(other.id) {}
        BlockFields& operator=(const BlockFields&) = delete;
    };
    // Book (kind 1)
    struct BookFields final : BlockFields {
        static constexpr Block kBlock = Block::Book;
        BookFields() : BlockFields(kBlock) {}
        bool z_BookSigned = false;
        CompactText z_BookAuthor;
        CompactText z_BookCopyright;
        qint64 z_BookCurrentPage = 0;
        CompactText z_BookDeweyDecimal;
        CompactText z_BookEdition;
        CompactText z_BookEditor;
        QDateTime z_BookFirstRead;
        CompactText z_BookIllustrator;
        CompactText z_BookLCCN;
        qint64 z_BookPages = 0;
        CompactText z_BookPlacePublished;
        CompactText z_BookPublisher;
        CompactText z_BookReadingLevel;
        QDateTime z_BookReleasePublication;
        CompactText z_BookTranslator;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<BookFields>(*this); }
    };
    // Electronics (kind 4)
    struct ElectronicsFields final : BlockFields {
        static constexpr Block kBlock = Block::Electronics;
        ElectronicsFields() : BlockFields(kBlock) {}
        CompactText z_HardwareBrand;
        CompactText z_HardwareDimHeight;
        CompactText z_HardwareDimLength;
        CompactText z_HardwareDimWeight;
        CompactText z_HardwareDimWidth;
        CompactText z_HardwareFeatures;
        CompactText z_HardwareMainColor;
        CompactText z_HardwareManufacturer;
        CompactText z_HardwarePlatform;
        QDateTime z_HardwareReleased;
        CompactText z_HardwareWarranty;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<ElectronicsFields>(*this); }
    };
    // Miscellaneous (kind 7); its custom fields are the list z_MiscellaneousItemsCustomFields above
    struct MiscellaneousFields final : BlockFields {
        static constexpr Block kBlock = Block::Miscellaneous;
        MiscellaneousFields() : BlockFields(kBlock) {}
        QDateTime z_MiscellaneousItemsReleased;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<MiscellaneousFields>(*this); }
    };
    // Movie (kind 0)
    struct MovieFields final : BlockFields {
        static constexpr Block kBlock = Block::Movie;
        MovieFields() : BlockFields(kBlock) {}
        CompactText z_MovieAspectRatio;
        CompactText z_MovieAudioFormat;
        CompactText z_MovieCinematographer;
        CompactText z_MovieComposer;
        CompactText z_MovieContentRating;
        CompactText z_MovieDirector;
        qint64 z_MovieDiscCount = 0;
        qint64 z_MovieDuration = 0;
        CompactText z_MovieFeatures;
        CompactText z_MoviePictureFormat;
        CompactText z_MovieRegionCode;
        QDateTime z_MovieReleaseHome;
        QDateTime z_MovieReleaseTheatre;
        CompactText z_MovieStars;
        CompactText z_MovieStudio;
        CompactText z_MovieSubtitleLanguages;
        qint64 z_MovieVideoFormat = 0;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<MovieFields>(*this); }
    };
    // Music (kind 3); its tracks are the list z_MusicTracks above
    struct MusicFields final : BlockFields {
        static constexpr Block kBlock = Block::Music;
        MusicFields() : BlockFields(kBlock) {}
        CompactText z_MusicArtist;
        CompactText z_MusicAudioFormat;
        CompactText z_MusicComposer;
        CompactText z_MusicConductor;
        qint64 z_MusicDiscCount = 0;
        qint64 z_MusicDuration = 0;
        CompactText z_MusicLabel;
        CompactText z_MusicMixer;
        CompactText z_MusicOrchestra;
        CompactText z_MusicProducer;
        QDateTime z_MusicReleaseAgain;
        QDateTime z_MusicReleaseOriginal;
        CompactText z_MusicSpecialRemarks;
        qint64 z_MusicTracksSortColumn = 0;
        qint64 z_MusicTracksSortDirection = SortNone;
        CompactText z_MusicTracksColumnWidths;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<MusicFields>(*this); }
    };
    // Software (kind 5)
    struct SoftwareFields final : BlockFields {
        static constexpr Block kBlock = Block::Software;
        SoftwareFields() : BlockFields(kBlock) {}
        CompactText z_SoftwareASR;
        CompactText z_SoftwareDeveloper;
        CompactText z_SoftwareDeveloperEMail;
        CompactText z_SoftwareDeveloperURL;
        CompactText z_SoftwareFeatures;
        CompactText z_SoftwareLicenseKey;
        CompactText z_SoftwareLicenseType;
        CompactText z_SoftwarePlatform;
        CompactText z_SoftwarePublisher;
        QDateTime z_SoftwareReleased;
        CompactText z_SoftwareVersion;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<SoftwareFields>(*this); }
    };
    // Video game (kind 6)
    struct VideoGameFields final : BlockFields {
        static constexpr Block kBlock = Block::VideoGame;
        VideoGameFields() : BlockFields(kBlock) {}
        bool z_VideoGameCompleted = false;
        bool z_VideoGameNowPlaying = false;
        bool z_VideoGameSpecialEdition = false;
        CompactText z_VideoGameAchievements;
        CompactText z_VideoGameASR;
        CompactText z_VideoGameBestTime;
        CompactText z_VideoGameCheats;
        CompactText z_VideoGameDeveloper;
        CompactText z_VideoGameDeveloperEMail;
        CompactText z_VideoGameDeveloperURL;
        CompactText z_VideoGameDifficulty;
        CompactText z_VideoGameESRB;
        CompactText z_VideoGameFeatures;
        CompactText z_VideoGameHighScore;
        CompactText z_VideoGameLicenseKey;
        CompactText z_VideoGameLicenseType;
        CompactText z_VideoGameMultiplayerMode;
        CompactText z_VideoGameNumberPlayers;
        CompactText z_VideoGamePlatform;
        CompactText z_VideoGamePublisher;
        QDateTime z_VideoGameReleased;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<VideoGameFields>(*this); }
    };
    // Fields most items leave at their defaults whatever their kind: the item editor's sort settings
    // of the part lists, the identifier of items from older documents (never stored), the scratch
    // dictionary (never stored, never copied) and two rarely filled texts.
    struct ExtraFields final : BlockFields {
        static constexpr Block kBlock = Block::Extras;
        ExtraFields() : BlockFields(kBlock) {}
        qint64 Legacy_UniqueID = 0;
        ::Dictionary TemporaryQuorvelData;
        CompactText SerialNumber;
        CompactText PurchaseURL;
        qint64 CreditsSortColumn = 0;
        qint64 CreditsSortDirection = SortNone;
        qint64 ReviewSortColumn = 0;
        qint64 ReviewSortDirection = SortNone;
        qint64 AdditionalValuesSortColumn = 0;           // stored as "PropertiesSortColumn"
        qint64 AdditionalValuesSortDirection = SortNone; // stored as "PropertiesSortDirection"
        // The texts date rows held that the program's own form would not give back (most items
        // have none), written back while their dates hold the values read from them.
        struct KeptDateText {
            FieldRef<QDateTime> field;
            ExtensionDate::StoredDateText text;
        };
        QList<KeptDateText> KeptDateTexts;
        std::unique_ptr<BlockFields> Clone() const override;
    };
    // Sale: filled for the few items that were sold
    struct SaleFields final : BlockFields {
        static constexpr Block kBlock = Block::Sale;
        SaleFields() : BlockFields(kBlock) {}
        qint64 SaleStatus = 0;
        QDateTime SaleDate;
        double SalePrice = 0;
        CompactText SalePriceCurrency;
        CompactText SaleLocation;
        CompactText SaleTransactionID;
        CompactText SaleURL;
        CompactText SaleBuyerName;
        CompactText SaleBuyerAddress;
        CompactText SaleBuyerEMail;
        CompactText SaleBuyerPhone;
        std::unique_ptr<BlockFields> Clone() const override { return std::make_unique<SaleFields>(*this); }
    };

    const BookFields& Book() const { return Fields<BookFields>(); }
    BookFields& EditBook() { return EditFields<BookFields>(); }
    const ElectronicsFields& Electronics() const { return Fields<ElectronicsFields>(); }
    ElectronicsFields& EditElectronics() { return EditFields<ElectronicsFields>(); }
    const MiscellaneousFields& Miscellaneous() const { return Fields<MiscellaneousFields>(); }
    MiscellaneousFields& EditMiscellaneous() { return EditFields<MiscellaneousFields>(); }
    const MovieFields& Movie() const { return Fields<MovieFields>(); }
    MovieFields& EditMovie() { return EditFields<MovieFields>(); }
    const MusicFields& Music() const { return Fields<MusicFields>(); }
    MusicFields& EditMusic() { return EditFields<MusicFields>(); }
    const SoftwareFields& Software() const { return Fields<SoftwareFields>(); }
    SoftwareFields& EditSoftware() { return EditFields<SoftwareFields>(); }
    const VideoGameFields& VideoGame() const { return Fields<VideoGameFields>(); }
    VideoGameFields& EditVideoGame() { return EditFields<VideoGameFields>(); }
    const SaleFields& Sale() const { return Fields<SaleFields>(); }
    SaleFields& EditSale() { return EditFields<SaleFields>(); }
    const ExtraFields& Extras() const { return Fields<ExtraFields>(); }
    ExtraFields& EditExtras() { return EditFields<ExtraFields>(); }
    // Ask the memory for the item, or for its first field block (its own kind's, mostly), ahead
    // of reading it, without waiting: a pass over many items that reads a little of each asks for
    // the items a few places ahead, and for an item's block once the item has come in (the item
    // points to it). The fields of a kind lie in the first 256 bytes of its block.
    void Prefetch() const noexcept
    {
        for (std::size_t at = 0; at < sizeof(TK3Record); at += 64)
            __builtin_prefetch(reinterpret_cast<const char*>(this) + at);
    }
    void PrefetchBlocks() const noexcept
    {
        if (const BlockFields* first = mBlocks.get())
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(reinterpret_cast<const char*>(first) + line * 64);
    }
    // Whether the item holds that block (for tests and measurements; Item: always).
    bool HasBlock(Block block) const { return block == Block::Item || FindBlock(block) != nullptr; }

    template <typename B>
    const B& Fields() const
    {
        const BlockFields* b = FindBlock(B::kBlock);
        return static_cast<const B&>(b ? *b : DefaultFields(B::kBlock));
    }
    template <typename B>
    B& EditFields()
    {
        return static_cast<B&>(*EditBlock(B::kBlock));
    }

private:
    // The blocks the item holds, chained through BlockFields::next in the order they were made; a
    // block is there once a field of it was written.
    std::unique_ptr<BlockFields> mBlocks;
    // A block of defaults of each kind, shared by every item that lacks that block.
    static const BlockFields& DefaultFields(Block block);
    static std::unique_ptr<BlockFields> NewFields(Block block);
    const BlockFields* FindBlock(Block block) const
    {
        for (const BlockFields* b = mBlocks.get(); b; b = b->next.get())
            if (b->id == block)
                return b;
        return nullptr;
    }
    BlockFields* EditBlock(Block block)
    {
        std::unique_ptr<BlockFields>* slot = &mBlocks;
        for (; *slot; slot = &(*slot)->next)
            if ((*slot)->id == block)
                return slot->get();
        *slot = NewFields(block);
        return slot->get();
    }
    const char* BlockBase(Block block) const
    {
        if (block == Block::Item)
            return reinterpret_cast<const char*>(this);
        const BlockFields* b = FindBlock(block);
        return reinterpret_cast<const char*>(b ? b : &DefaultFields(block));
    }
    char* EditBlockBase(Block block)
    {
        if (block == Block::Item)
            return reinterpret_cast<char*>(this);
        return reinterpret_cast<char*>(EditBlock(block));
    }
    TK3Record();
    // Gives a fresh object its special defaults: DateAdded now, a new scratch dictionary, Quantity 1.
    void Reset();
    void Reset(const QDateTime& now);
    void CopyFrom(const TK3Record& other);
    // Writes one ItemFields row for a stored property unless its value is empty.
    bool ExportAsDBRecord_Fields_ThisOne(TK3DatabaseQOZ& db, const Property& property);
    void LoadFromDBRecord_AssignFieldData(const Property& property, const QVariant& value);
    // A date row's text as read, kept for its property (an earlier text of it forgotten).
    void KeepDateText(FieldRef<QDateTime> field, const ExtensionDate::StoredDateText& text);
    // The text kept for a date property; an empty one (nothing kept) when there is none.
    const ExtensionDate::StoredDateText& KeptDateText(FieldRef<QDateTime> field) const;
};


#include "ThreadBrujiImport.h"

#include "ImportCoverQOZ.h"

#include "CorePreferences.h"
#include "Database.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "TK3Record.h"
#include "UniversalExtension.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// What a store column does to the new item.
enum class Conv {
    Skip,        // known and dropped
    Text,        // the text into a text field
    SaleFlag,    // SaleStatus = value when the text reads as true
    Amount,      // a price: the amount in the text
    WholeNumber, // the leading number, truncated
    Date,        // a date field; a text that gives no date keeps the field
    CustomDate,  // an additional value holding the date as text
    Extra,       // an additional value holding the text
    YesNoExtra,  // an additional value "Yes" or "No"
    Boolean,     // a flag field
    Credit,      // a credit: the person is the text, the role the label
    Duration,    // minutes, truncated; two parts "h:mm"
    AlbumLength, // minutes, truncated; two parts "mm:ss", as album running times are written
    VideoFormat, // "NTSC" 0, "PAL" 1, anything else keeps the field
    Cover,       // the text names the cover file
};

struct Rule {
    Conv conv = Conv::Skip;
    const TK3Record::Property* property = nullptr;
    QString label;
    qint64 value = 0;
};

struct Spec {
    const char* column;
    Conv conv;
    const char* target = nullptr; // a property name, or the label of an additional value or credit
    qint64 value = 0;
};

using ColumnTable = QHash<QString, Rule>;

TK3Record::PropertyKind expectedKind(Conv conv)
{
    switch (conv) {
    case Conv::Text:
        return TK3Record::PropertyKind::Text;
    case Conv::SaleFlag:
    case Conv::WholeNumber:
    case Conv::Duration:
    case Conv::AlbumLength:
    case Conv::VideoFormat:
        return TK3Record::PropertyKind::Integer;
    case Conv::Amount:
        return TK3Record::PropertyKind::Number;
    case Conv::Date:
        return TK3Record::PropertyKind::Date;
    case Conv::Boolean:
        return TK3Record::PropertyKind::Flag;
    default:
        return TK3Record::PropertyKind::Text;
    }
}

bool writesProperty(Conv conv)
{
    switch (conv) {
    case Conv::Text:
    case Conv::SaleFlag:
    case Conv::Amount:
    case Conv::WholeNumber:
    case Conv::Date:
    case Conv::Boolean:
    case Conv::Duration:
    case Conv::AlbumLength:
    case Conv::VideoFormat:
        return true;
    default:
        return false;
    }
}

void addRules(ColumnTable& table, std::initializer_list<Spec> specs)
{
    for (const Spec& spec : specs) {
        Rule rule;
        rule.conv = spec.conv;
        rule.value = spec.value;
        if (writesProperty(spec.conv)) {
            rule.property = TK3Record::PropertyNamed(QString::fromLatin1(spec.target));
            if (!rule.property || rule.property->kind != expectedKind(spec.conv))
                throw std::logic_error(std::string("store column without its field: ") + spec.column);
        } else if (spec.target) {
            rule.label = QString::fromLatin1(spec.target);
        }
        table.insert(QString::fromLatin1(spec.column).toLower(), rule);
    }
}

// The columns that every store of the family shares.
void addCommonRules(ColumnTable& table)
{
    addRules(table, {
        {"Z_PK", Conv::Skip}, {"Z_ENT", Conv::Skip}, {"Z_OPT", Conv::Skip},
        {"ZCUSTOMCHECKBOX1", Conv::Skip}, {"ZCUSTOMCHECKBOX2", Conv::Skip}, {"ZDOGTAG", Conv::Skip},
        {"ZHASMOVIELINK", Conv::Skip}, {"ZMYRATING", Conv::Skip}, {"ZSTATUS", Conv::Skip}, {"ZUPLOADED", Conv::Skip},
        {"ZHASBEENSOLD", Conv::SaleFlag, "SaleStatus", 1},
        {"ZONSALE", Conv::SaleFlag, "SaleStatus", 2},
        {"ZUID", Conv::Cover},
        {"ZBORROWEDON", Conv::Skip}, {"ZDATEEDITED", Conv::Skip}, {"ZDUEDATE", Conv::Skip},
        {"ZCUSTOMDATE1", Conv::CustomDate, "Custom Date 1"},
        {"ZCUSTOMDATE2", Conv::CustomDate, "Custom Date 2"},
        {"ZDATEADDED", Conv::Date, "DateAdded"},
        {"ZPURCHASEDON", Conv::Date, "PurchasedDate"},
        {"ZSOLDON", Conv::Date, "SaleDate"},
        {"ZADDRESSBOOKID", Conv::Skip}, {"ZBORROWEDBY", Conv::Skip},
        {"ZASIN", Conv::Extra, "ASIN"},
        {"ZASKINGPRICE", Conv::Extra, "Asking Price"},
        {"ZAWARDS", Conv::Text, "Awards"},
        {"ZBUYERADDRESS", Conv::Text, "SaleBuyerAddress"},
        {"ZBUYEREMAIL", Conv::Text, "SaleBuyerEMail"},
        {"ZBUYERNAME", Conv::Text, "SaleBuyerName"},
        {"ZCOLLECTIONID", Conv::Text, "Collection"},
        {"ZCOMMENTS", Conv::Text, "AdditionalNotes"},
        {"ZCONDITION", Conv::Text, "Condition"},
        {"ZCUSTOMTAG1", Conv::Extra, "Custom Tag 1"}, {"ZCUSTOMTAG2", Conv::Extra, "Custom Tag 2"},
        {"ZCUSTOMTEXT1", Conv::Extra, "Custom Text 1"}, {"ZCUSTOMTEXT2", Conv::Extra, "Custom Text 2"},
        {"ZFREEBASE", Conv::Extra, "Freebase"},
        {"ZGENRE", Conv::Text, "Genre"},
        {"ZLOCATION", Conv::Text, "Location"},
        {"ZLOWESTNEWPRICE", Conv::Amount, "NewValue"},
        {"ZLOWESTUSEDPRICE", Conv::Amount, "UsedValue"},
        {"ZPAID", Conv::Amount, "PurchasePrice"},
        {"ZPLACEDFORSALEAT", Conv::Text, "SaleLocation"},
        {"ZPRICE", Conv::Amount, "ListPrice"},
        {"ZPURCHASEDAT", Conv::Text, "PurchasedFrom"},
        {"ZRATING", Conv::Skip}, {"ZSORTTITLE", Conv::Skip},
        {"ZSERIES", Conv::Text, "Series"},
        {"ZSOLDPRICE", Conv::Amount, "SalePrice"},
        {"ZSUMMARY", Conv::Text, "Summary"},
        {"ZTAGS", Conv::Extra, "Tags"},
        {"ZTITLE", Conv::Text, "Title"},
        {"ZURL", Conv::Text, "URL"},
        {"ZEXTRADATA", Conv::Skip},
    });
    static const char* const customLabels[] = {"Custom 1", "Custom 2", "Custom 3", "Custom 4", "Custom 5",
                                               "Custom 6", "Custom 7", "Custom 8", "Custom 9", "Custom 10"};
    for (int i = 0; i < 10; ++i) {
        const QByteArray column = "ZCUSTOM" + QByteArray::number(i + 1);
        addRules(table, {{column.constData(), Conv::Extra, customLabels[i]}});
    }
}

const ColumnTable& bookpediaTable()
{
    static const ColumnTable table = [] {
        ColumnTable t;
        addCommonRules(t);
        addRules(t, {
            {"ZFORMAT", Conv::Text, "MediaFormat"},
            {"ZRELEASEDATE", Conv::Date, "z_BookReleasePublication"},
            {"ZLOCALE", Conv::Extra, "Locale"},
            {"ZLOCALELANGUAGE", Conv::Extra, "Locale Language"},
            {"ZCOMIC", Conv::YesNoExtra, "Comic"},
            {"ZSIGNED", Conv::Boolean, "z_BookSigned"},
            {"ZLASTREAD", Conv::Date, "LastUsed"},
            {"ZLANGUAGE", Conv::Text, "Languages"},
            {"ZORIGINALTITLE", Conv::Extra, "Original Title"},
            {"ZAUTHOR", Conv::Text, "z_BookAuthor"},
            {"ZCHARACTERS", Conv::Extra, "Characters"},
            {"ZCHILDREN", Conv::Extra, "Children"},
            {"ZCOLORIST", Conv::Credit, "Colorist"},
            {"ZCOVERARTIST", Conv::Credit, "Cover Artist"},
            {"ZCREATOR", Conv::Credit, "Creator"},
            {"ZDEWEY", Conv::Text, "z_BookDeweyDecimal"},
            {"ZDIMENSIONS", Conv::Credit, "Dimensions"},
            {"ZEDITION", Conv::Text, "z_BookEdition"},
            {"ZEDITOR", Conv::Text, "z_BookEditor"},
            {"ZGIFT", Conv::Extra, "Gift"},
            {"ZILLUSTRATOR", Conv::Text, "z_BookIllustrator"},
            {"ZINKER", Conv::Credit, "Inker"},
            {"ZISBN", Conv::Text, "ISBN"},
            {"ZISSUE", Conv::Extra, "Issue"},
            {"ZLCC", Conv::Text, "z_BookLCCN"},
            {"ZLETTERER", Conv::Credit, "Letterer"},
            {"ZNOTES", Conv::Extra, "Notes"},
            {"ZPAGEMARK", Conv::WholeNumber, "z_BookCurrentPage"},
            {"ZPAGES", Conv::WholeNumber, "z_BookPages"},
            {"ZPENCILLER", Conv::Credit, "Penciller"},
            {"ZPLACEPUBLISHED", Conv::Text, "z_BookPlacePublished"},
            {"ZPUBLISHER", Conv::Text, "z_BookPublisher"},
            {"ZSUBJECTS", Conv::Extra, "Subjects"},
            {"ZTRANSLATOR", Conv::Text, "z_BookTranslator"},
            {"ZVOLUME", Conv::Text, "NumberInSeries"},
        });
        return t;
    }();
    return table;
}

const ColumnTable& cdpediaTable()
{
    static const ColumnTable table = [] {
        ColumnTable t;
        addCommonRules(t);
        addRules(t, {
            {"ZFORMAT", Conv::Text, "MediaFormat"},
            {"ZRELEASEDATE", Conv::Date, "z_MusicReleaseAgain"},
            // Kept like the other stores do, rather than dropped.
            {"ZLOCALE", Conv::Extra, "Locale"},
            {"ZLOCALELANGUAGE", Conv::Text, "Languages"},
            {"ZLASTPLAYED", Conv::Date, "LastUsed"},
            {"ZORIGINALRELEASEDATE", Conv::Date, "z_MusicReleaseOriginal"},
            {"ZDISCS", Conv::WholeNumber, "z_MusicDiscCount"},
            {"ZPRODUCER", Conv::Text, "z_MusicProducer"},
            {"ZUPC", Conv::Text, "UPC"},
            {"ZARTIST", Conv::Text, "z_MusicArtist"},
            {"ZCOMPOSER", Conv::Text, "z_MusicComposer"},
            {"ZCONDUCTOR", Conv::Text, "z_MusicConductor"},
            {"ZDURATION", Conv::AlbumLength, "z_MusicDuration"},
            {"ZLABEL", Conv::Text, "z_MusicLabel"},
            {"ZMIXEDBY", Conv::Text, "z_MusicMixer"},
            {"ZITUNES", Conv::Skip}, {"ZARRANGEDBY", Conv::Skip}, {"ZCATALOGNUMBER", Conv::Skip},
            {"ZDISCID", Conv::Skip}, {"ZNUMBEROFTRACKS", Conv::Skip}, {"ZSORTARTIST", Conv::Skip},
        });
        return t;
    }();
    return table;
}

const ColumnTable& dvdpediaTable()
{
    static const ColumnTable table = [] {
        ColumnTable t;
        addCommonRules(t);
        addRules(t, {
            {"ZRELEASEDATE", Conv::Date, "z_MovieReleaseHome"},
            {"ZLOCALE", Conv::Extra, "Locale"},
            {"ZLOCALELANGUAGE", Conv::Extra, "Locale Language"},
            {"ZEPISODE", Conv::Extra, "Episode"},
            {"ZSEASON", Conv::Extra, "Season"},
            {"ZLASTSEEN", Conv::Date, "LastUsed"},
            {"ZTHEATRICAL", Conv::Date, "z_MovieReleaseTheatre"},
            {"ZDISCS", Conv::WholeNumber, "z_MovieDiscCount"},
            {"ZPRODUCER", Conv::Credit, "Producer"},
            {"ZTYPE", Conv::Skip},
            {"ZUPC", Conv::Text, "UPC"},
            {"ZASPECTRATIO", Conv::Text, "z_MovieAspectRatio"},
            {"ZCOUNTRY", Conv::Text, "Country"},
            {"ZCREATOR", Conv::Credit, "Creator"},
            {"ZDIRECTOR", Conv::Text, "z_MovieDirector"},
            {"ZDURATION", Conv::Duration, "z_MovieDuration"},
            {"ZFEATURES", Conv::Text, "z_MovieFeatures"},
            {"ZIMDB", Conv::Extra, "IMDB #"},
            {"ZLANGUAGES", Conv::Text, "Languages"},
            {"ZMEDIA", Conv::Text, "MediaFormat"},
            {"ZORIGINALTITLE", Conv::Extra, "Original Title"},
            {"ZPICTUREFORMAT", Conv::Text, "z_MoviePictureFormat"},
            {"ZRATED", Conv::Text, "z_MovieContentRating"},
            {"ZREGION", Conv::Text, "z_MovieRegionCode"},
            {"ZSOUND", Conv::Text, "z_MovieAudioFormat"},
            {"ZSTARRING", Conv::Text, "z_MovieStars"},
            {"ZSTUDIO", Conv::Text, "z_MovieStudio"},
            {"ZSUBTITLES", Conv::Text, "z_MovieSubtitleLanguages"},
            {"ZTAGLINE", Conv::Extra, "Tag Line"},
            {"ZVIDEOFORMAT", Conv::VideoFormat, "z_MovieVideoFormat"},
            {"ZWRITER", Conv::Extra, "Writer"},
        });
        return t;
    }();
    return table;
}

const ColumnTable& gamepediaTable()
{
    static const ColumnTable table = [] {
        ColumnTable t;
        addCommonRules(t);
        addRules(t, {
            {"ZFORMAT", Conv::Text, "MediaFormat"},
            {"ZRELEASEDATE", Conv::Date, "z_VideoGameReleased"},
            {"ZLOCALE", Conv::Extra, "Locale"},
            {"ZLOCALELANGUAGE", Conv::Extra, "Locale Language"},
            {"ZCOMPLETED", Conv::Boolean, "z_VideoGameCompleted"},
            {"ZNOWPLAYING", Conv::Boolean, "z_VideoGameNowPlaying"},
            {"ZLASTPLAYED", Conv::Date, "LastUsed"},
            {"ZUPC", Conv::Text, "UPC"},
            {"ZPRODUCER", Conv::Extra, "Producer"},
            {"ZACHIEVEMENTS", Conv::Text, "z_VideoGameAchievements"},
            {"ZARTIST", Conv::Credit, "Artist"},
            {"ZDEVELOPER", Conv::Text, "z_VideoGameDeveloper"},
            {"ZDIFFICULTY", Conv::Text, "z_VideoGameDifficulty"},
            {"ZEDITION", Conv::Text, "NumberInSeries"},
            {"ZFEATURES", Conv::Text, "z_VideoGameFeatures"},
            {"ZGAMEPLAY", Conv::Extra, "Game Play"},
            {"ZNUMBEROFPLAYERS", Conv::Text, "z_VideoGameNumberPlayers"},
            {"ZPLATFORM", Conv::Text, "z_VideoGamePlatform"},
            {"ZPUBLISHER", Conv::Text, "z_VideoGamePublisher"},
            {"ZRATED", Conv::Text, "z_VideoGameESRB"},
            {"ZREGION", Conv::Extra, "Region"},
            {"ZREQUIREMENTS", Conv::Extra, "Requirements"},
            {"ZSCORE", Conv::Text, "z_VideoGameHighScore"},
            {"ZTIME", Conv::Text, "z_VideoGameBestTime"},
        });
        return t;
    }();
    return table;
}

struct StoreInfo {
    QString name;
    qint64 kind;
    const ColumnTable& table;
};

StoreInfo storeInfo(ThreadBrujiImport::Store store)
{
    switch (store) {
    case ThreadBrujiImport::Store::Bookpedia:
        return {QStringLiteral("Bookpedia"), TK3Record::KindBook, bookpediaTable()};
    case ThreadBrujiImport::Store::CDpedia:
        return {QStringLiteral("CDpedia"), TK3Record::KindMusic, cdpediaTable()};
    case ThreadBrujiImport::Store::DVDpedia:
        return {QStringLiteral("DVDpedia"), TK3Record::KindMovie, dvdpediaTable()};
    case ThreadBrujiImport::Store::Gamepedia:
        break;
    }
    return {QStringLiteral("Gamepedia"), TK3Record::KindVideoGame, gamepediaTable()};
}

// These stores are Core Data files: a numeric date counts seconds from 2001-01-01 00:00 UTC.
constexpr double kSecondsFrom1970To2001 = 978307200.0;

QDateTime storeDate(const QString& text)
{
    if (UniversalExtension::IsNumericQOZ(text.trimmed())) {
        bool ok = false;
        const double seconds = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(seconds))
            return {};
        return ExtensionDate::ParseTimeStampQOZ(QString::number(seconds + kSecondsFrom1970To2001, 'f', 3));
    }
    return ExtensionDate::ParseTimeStampQOZ(text);
}

QString twoLineEnds()
{
    return UniversalExtension::EndOfLineQOZ() + UniversalExtension::EndOfLineQOZ();
}

QString codeKey(const QString& code)
{
    QString key = code.trimmed().toLower();
    key.remove(QLatin1Char(' '));
    key.remove(QLatin1Char('-'));
    return key;
}

QString titleKey(const QString& title)
{
    QString key = title.trimmed().toLower();
    key.remove(QLatin1Char(' '));
    return key;
}

} // namespace

// ---- duplicate check ----

ThreadBrujiImport::ItemKeys ThreadBrujiImport::KeysOf(const TK3Record& item)
{
    return {item.RecordType, item.EAN, item.UPC, item.ISBN, item.MPN, item.SKU, item.Title};
}

QList<ThreadBrujiImport::ItemKeys> ThreadBrujiImport::KeysOf(const QList<std::shared_ptr<TK3Record>>& items)
{
    QList<ItemKeys> keys;
    keys.reserve(items.size());
    for (const auto& item : items) {
        if (item)
            keys.append(KeysOf(*item));
    }
    return keys;
}

QString ThreadBrujiImport::SkippedDuplicatesNote(qint64 skipped)
{
    if (skipped <= 0)
        return {};
    return skipped == 1 ? QStringLiteral("1 item was not imported because the library already holds it.")
                        : QStringLiteral("%1 items were not imported because the library already holds them.").arg(skipped);
}

void ThreadBrujiImport::DuplicateChecker::Add(const ItemKeys& keys)
{
    const QString* codes[] = {&keys.EAN, &keys.UPC, &keys.ISBN, &keys.MPN, &keys.SKU};
    const int kind = KindIndex(keys.kind);
    quint32 mask = 0;
    for (int f = 0; f < 5; ++f) {
        QString code = codeKey(*codes[f]);
        if (code.isEmpty())
            continue;
        mask |= 1u << f;
        mCodes[kind][f].insert(std::move(code));
    }
    QString title = titleKey(keys.Title);
    if (!title.isEmpty())
        mTitles[kind][std::move(title)] |= 1u << mask;
}

bool ThreadBrujiImport::DuplicateChecker::IsDuplicate(const ItemKeys& keys) const
{
    const QString* codes[] = {&keys.EAN, &keys.UPC, &keys.ISBN, &keys.MPN, &keys.SKU};
    const int kind = KindIndex(keys.kind);
    quint32 mask = 0;
    for (int f = 0; f < 5; ++f) {
        const QString code = codeKey(*codes[f]);
        if (code.isEmpty())
            continue;
        mask |= 1u << f;
        if (mCodes[kind][f].contains(code))
            return true;
    }
    const QString title = titleKey(keys.Title);
    if (title.isEmpty())
        return false;
    const quint32 masks = mTitles[kind].value(title);
    // The title decides only against a library item with which no code field is filled on both.
    for (quint32 m = 0; m < 32; ++m) {
        if ((masks & (1u << m)) && (m & mask) == 0)
            return true;
    }
    return false;
}

// ---- thread ----

ThreadBrujiImport::ThreadBrujiImport(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadBrujiImport::~ThreadBrujiImport()
{
    StopAndWait();
}

FolderItem ThreadBrujiImport::GetFile_Bookpedia()
{
    return FolderItemExtension::GetSubFolderItemQOZ(FolderItemExtension::ApplicationDataFolderQOZ(),
                                                    {QStringLiteral("Bookpedia"), QStringLiteral("Database.bookpd")});
}

FolderItem ThreadBrujiImport::GetFile_CDPedia()
{
    return FolderItemExtension::GetSubFolderItemQOZ(FolderItemExtension::ApplicationDataFolderQOZ(),
                                                    {QStringLiteral("CDpedia"), QStringLiteral("Database.cdpd")});
}

FolderItem ThreadBrujiImport::GetFile_DVDPedia()
{
    return FolderItemExtension::GetSubFolderItemQOZ(FolderItemExtension::ApplicationDataFolderQOZ(),
                                                    {QStringLiteral("DVDpedia"), QStringLiteral("Database.dvdpd")});
}

FolderItem ThreadBrujiImport::GetFile_GamePedia()
{
    return FolderItemExtension::GetSubFolderItemQOZ(FolderItemExtension::ApplicationDataFolderQOZ(),
                                                    {QStringLiteral("Gamepedia"), QStringLiteral("Database.gamepd")});
}

void ThreadBrujiImport::Run()
{
    LastMajorStatus = QStringLiteral("Preparing...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    DuplicateChecker checker;
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiIgnoreDuplicates")))
        CompileDuplicateChecker(checker);

    const std::pair<Store, const FolderItem*> stores[] = {{Store::Bookpedia, &FBookpedia},
                                                          {Store::CDpedia, &FCDpedia},
                                                          {Store::DVDpedia, &FDVDpedia},
                                                          {Store::Gamepedia, &FGamepedia}};
    for (const auto& [store, file] : stores) {
        if (!file->isNull())
            ++TotalCategories;
    }

    LastMajorStatus = QStringLiteral("Importing...");
    ProgressMaximum = 100;
    ProgressValue = 0;
    RequestGUIUpdate(true);

    for (const auto& [store, file] : stores) {
        if (file->isNull())
            continue;
        ReadStore(store, *file);
        if (HadErrors || AskedToStop)
            break;
        ++TotalCategoriesComplete;
        ProgressValue = qint64(double(TotalCategoriesComplete) / double(TotalCategories) * 100.0);
        RequestGUIUpdate(true);
    }

    // What was read before a stop or a failed store is handed over too, so it is checked alike.
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiIgnoreDuplicates")))
        RemoveDuplicates(checker);
    if (HadErrors || AskedToStop) {
        CleanupEarly();
        return;
    }

    ProgressMaximum = 100;
    ProgressValue = 100;
    LastMajorStatus = QStringLiteral("Import Complete!");
    RequestGUIUpdate(true);
}

void ThreadBrujiImport::CleanupEarly()
{
    LastMajorStatus = QStringLiteral("Stopping...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
}

void ThreadBrujiImport::CompileDuplicateChecker(DuplicateChecker& checker)
{
    LastMajorStatus = QStringLiteral("Compiling duplicate checker...");
    ProgressMaximum = 0;
    ProgressValue = 0;
    RequestGUIUpdate(true);
    for (const ItemKeys& keys : std::as_const(xExistingItemKeys))
        checker.Add(keys);
}

void ThreadBrujiImport::RemoveDuplicates(const DuplicateChecker& checker)
{
    ProgressMaximum = 0;
    ProgressValue = 0;
    LastMajorStatus = QStringLiteral("Checking for duplicates...");
    RequestGUIUpdate(true);
    QList<std::shared_ptr<TK3Record>> kept;
    kept.reserve(xNewRecords.size());
    for (const auto& item : std::as_const(xNewRecords)) {
        if (checker.IsDuplicate(KeysOf(*item)))
            ++SkippedDuplicates;
        else
            kept.append(item);
    }
    xNewRecords = std::move(kept);
}

void ThreadBrujiImport::ImportBookpedia5x()
{
    ReadStore(Store::Bookpedia, FBookpedia);
}

void ThreadBrujiImport::ImportCDpedia5x()
{
    ReadStore(Store::CDpedia, FCDpedia);
}

void ThreadBrujiImport::ImportDVDPedia5x()
{
    ReadStore(Store::DVDpedia, FDVDpedia);
}

void ThreadBrujiImport::ImportGamepedia5x()
{
    ReadStore(Store::Gamepedia, FGamepedia);
}

void ThreadBrujiImport::ReadStore(Store store, const FolderItem& file)
{
    const StoreInfo info = storeInfo(store);
    LastMajorStatus = QStringLiteral("Importing %1...").arg(info.name);
    RequestGUIUpdate(true);

    if (file.isNull() || !file.exists() || file.isDirectory()) {
        ErrorMessage = QStringLiteral("Failed to locate the %1 database.").arg(info.name) + twoLineEnds()
            + QStringLiteral("Please uncheck this option in the import window or relocate the database and try again.");
        HadErrors = true;
        return;
    }
    const auto connectionFailed = [this, &info] {
        // A statement cut short by a stop is no failure of the store: the run ends as a stop does.
        if (AskedToStop)
            return;
        ErrorMessage = QStringLiteral("Failed to create an SQL connection to the %1 database.").arg(info.name)
            + twoLineEnds()
            + QStringLiteral("This error can occur if %1 is currently writing to the databsae. Please try again after "
                             "exiting the program if it is open.")
                  .arg(info.name);
        HadErrors = true;
    };

    // The store is only ever read. SQLite opens lazily, so the schema is read at once: a file that is
    // locked, unreadable or no database fails here rather than passing as an empty store. A stop
    // reaches a statement that gives no row for ever (an endless view).
    Database db;
    db.setInterruptCheck([this] { return AskedToStop.load(); });
    if (!Database::isRegularDatabaseFile(file.path()) || !db.open(file.path(), Database::OpenMode::ReadOnly)) {
        connectionFailed();
        return;
    }
    bool hasEntries = false;
    {
        RowSet tables = db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view')"));
        for (; !tables.atEnd(); tables.next()) {
            if (tables.text(0).compare(QLatin1String("ZENTRY"), Qt::CaseInsensitive) == 0)
                hasEntries = true;
        }
        if (tables.hasError()) {
            connectionFailed();
            return;
        }
    }
    if (!hasEntries) {
        ErrorMessage = QStringLiteral("The chosen file is not a %1 5 database.").arg(info.name);
        HadErrors = true;
        return;
    }
    const QVariant count = db.selectValue(QStringLiteral("SELECT count(*) FROM \"ZENTRY\""));
    if (db.hasError()) {
        connectionFailed();
        return;
    }
    const double rowCount = double(std::max<qint64>(1, count.toLongLong()));
    RowSet rows = db.select(QStringLiteral("SELECT * FROM \"ZENTRY\""));
    if (rows.hasError()) {
        connectionFailed();
        return;
    }

    // Column names are fixed for the whole result: each is looked up once.
    std::vector<const Rule*> rules(size_t(rows.columnCount()), nullptr);
    for (int i = 0; i < rows.columnCount(); ++i) {
        const auto found = info.table.constFind(rows.columnName(i).toLower());
        if (found != info.table.constEnd() && found->conv != Conv::Skip)
            rules[size_t(i)] = &found.value();
    }
    const FolderItem storeFolder = file.parent();
    // Read once per store: each reading checks the settings file, and a store holds tens of
    // thousands of rows.
    const bool withCovers = CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiImages"));

    qint64 begun = 0;
    for (; !rows.atEnd(); rows.next()) {
        ++begun;
        if (AskedToStop)
            return;
        ProgressValue = qint64(100.0 * (double(TotalCategoriesComplete) + double(begun) / rowCount)
                               / double(std::max<qint64>(1, TotalCategories)));
        RequestGUIUpdate(false);

        auto item = std::make_shared<TK3Record>(info.kind);
        for (int i = 0; i < int(rules.size()); ++i) {
            const Rule* rule = rules[size_t(i)];
            if (!rule || rows.isNull(i))
                continue;
            const QString text = rows.text(i);
            if (text.isEmpty())
                continue;
            switch (rule->conv) {
            case Conv::Skip:
                break;
            case Conv::Text:
                item->SetText(*rule->property, text);
                break;
            case Conv::SaleFlag:
                if (GlobalMethods::CBool(text))
                    item->Edit<qint64>(*rule->property) = rule->value;
                break;
            case Conv::Amount:
                // A store filled from a store of another region holds "EUR 1.299,00": read by the
                // conventions of the currency the price names, else as the user's own.
                item->Edit<double>(*rule->property) =
                    Engine::ReadLocaleNumberQOZ(text, QLocale(), nullptr, {.currencyConventions = true});
                break;
            case Conv::WholeNumber:
                item->Edit<qint64>(*rule->property) = qint64(std::trunc(UniversalExtension::ValQOZ(text)));
                break;
            case Conv::Date:
                if (const QDateTime date = storeDate(text); date.isValid())
                    item->Edit<QDateTime>(*rule->property) = date;
                break;
            case Conv::CustomDate:
                if (const QDateTime date = storeDate(text); date.isValid())
                    item->AdditionalValues.append(
                        TK3RecordAdditionalValue(rule->label, ExtensionDate::NiceDateQOZ(date, false, false)));
                break;
            case Conv::Extra:
                item->AdditionalValues.append(TK3RecordAdditionalValue(rule->label, text));
                break;
            case Conv::YesNoExtra:
                item->AdditionalValues.append(
                    TK3RecordAdditionalValue(rule->label, UniversalExtension::ToEnglishQOZ(GlobalMethods::CBool(text))));
                break;
            case Conv::Boolean:
                item->Edit<bool>(*rule->property) = GlobalMethods::CBool(text);
                break;
            case Conv::Credit:
                item->Credits.append(TK3RecordCredits(text, rule->label));
                break;
            case Conv::Duration:
            case Conv::AlbumLength:
                item->Edit<qint64>(*rule->property) =
                    qint64(std::trunc(Engine::ParseLegacyDuration(text, rule->conv == Conv::AlbumLength)));
                break;
            case Conv::VideoFormat:
                if (text.compare(QLatin1String("NTSC"), Qt::CaseInsensitive) == 0)
                    item->Edit<qint64>(*rule->property) = 0;
                else if (text.compare(QLatin1String("PAL"), Qt::CaseInsensitive) == 0)
                    item->Edit<qint64>(*rule->property) = 1;
                break;
            case Conv::Cover:
                // The name comes from the store: the folder helper refuses "/", "." and "..", so it
                // can only name a file inside "Covers".
                if (withCovers)
                    ImportCoverQOZ::AssignFromFile(
                        *item, FolderItemExtension::GetSubFolderItemQOZ(
                                   storeFolder, {QStringLiteral("Covers"), text + QStringLiteral(".jpg")}));
                break;
            }
        }
        xNewRecords.append(item);
    }
    if (rows.hasError())
        connectionFailed();
}

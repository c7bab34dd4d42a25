#include "ThreadDeliciousImport.h"

#include "ImportCoverBytes.h"

#include "CorePreferences.h"
#include "Database.h"
#include "Engine.h"
#include "ExtensionDatabase.h"
#include "ExtensionDate.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordMusicTrack.h"
#include "UniversalExtension.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

// Core Data stores count time from 2001-01-01 00:00 UTC.
constexpr double kStoreEpochOffsetSeconds = 978307200.0;
constexpr double kFirstSecond = -62135596800.0; // 0001-01-01T00:00:00Z
constexpr double kLastSecond = 253402300799.0;  // 9999-12-31T23:59:59Z

// What a column of the item table does. Every store column name maps to one of these; a name that
// is not listed is passed over like the bookkeeping columns.
enum class Column {
    PassOver,
    PrimaryKey,
    MaximumPlayers,
    MinimumPlayers,
    Minutes,
    NumberInSeries,
    NumberOfMedia,
    Pages,
    HasExperienced,
    PrivateCollection,
    IsSigned,
    Rare,
    Used,
    Loan,
    BoxHeight,
    BoxLength,
    BoxWeight,
    BoxWidth,
    PublishDate,
    Rating,
    TheatricalDate,
    CreationDate,
    Title,
    EAN,
    ISBN,
    AssociatedURL,
    Notes,
    Location,
    Format,
    SerialNumber,
    Genres,
    Languages,
    Price,
    BuyPrice,
    CurrentValue,
    ASIN,
    AudienceAge,
    DeweyDecimal,
    LibraryOfCongress,
    Key,
    Actors,
    Cinematographers,
    Composers,
    Conductors,
    Illustrators,
    Screenwriters,
    Creators,
    Publishers,
    Editions,
    Features,
    Platforms,
    Tracks,
};

const QHash<QString, Column>& columnTable()
{
    static const QHash<QString, Column> table = [] {
        QHash<QString, Column> t;
        // Columns that change nothing are simply absent: an unknown name is passed over.
        const std::pair<const char*, Column> entries[] = {
            {"Z_PK", Column::PrimaryKey},
            {"ZMAXIMUMPLAYERS", Column::MaximumPlayers},
            {"ZMINIMUMPLAYERS", Column::MinimumPlayers},
            {"ZMINUTES", Column::Minutes},
            {"ZNUMBERINSERIES", Column::NumberInSeries},
            {"ZNUMBEROFMEDIA", Column::NumberOfMedia},
            {"ZPAGES", Column::Pages},
            {"ZHASEXPERIENCED", Column::HasExperienced},
            {"ZPRIVATECOLLECTION", Column::PrivateCollection},
            {"ZISSIGNED", Column::IsSigned},
            {"ZRARE", Column::Rare},
            {"ZUSED", Column::Used},
            {"ZLOAN", Column::Loan},
            {"ZBOXHEIGHTININCHES", Column::BoxHeight},
            {"ZBOXLENGTHININCHES", Column::BoxLength},
            {"ZBOXWEIGHTINPOUNDS", Column::BoxWeight},
            {"ZBOXWIDTHININCHES", Column::BoxWidth},
            {"ZPUBLISHDATE", Column::PublishDate},
            {"ZRATING", Column::Rating},
            {"ZTHEATRICALDATE", Column::TheatricalDate},
            {"ZCREATIONDATE", Column::CreationDate},
            {"ZTITLE", Column::Title},
            {"ZEAN", Column::EAN},
            {"ZISBN", Column::ISBN},
            {"ZASSOCIATEDURL", Column::AssociatedURL},
            {"ZNOTES", Column::Notes},
            {"ZLOCATIONSINGULARSTRING", Column::Location},
            {"ZFORMATSINGULARSTRING", Column::Format},
            {"ZSERIALNUMBER", Column::SerialNumber},
            {"ZGENRESCOMPOSITESTRING", Column::Genres},
            {"ZLANGUAGESCOMPOSITESTRING", Column::Languages},
            {"ZPRICE", Column::Price},
            {"ZBUYPRICE", Column::BuyPrice},
            {"ZCURRENTVALUE", Column::CurrentValue},
            {"ZASIN", Column::ASIN},
            {"ZAUDIENCERECOMMENDEDAGESINGULARSTRING", Column::AudienceAge},
            {"ZDEWEYDECIMAL", Column::DeweyDecimal},
            {"ZLIBRARYOFCONGRESSCALLNUMBER", Column::LibraryOfCongress},
            {"ZKEY", Column::Key},
            {"ZACTORSCOMPOSITESTRING", Column::Actors},
            {"ZCINEMATOGRAPHERSCOMPOSITESTRING", Column::Cinematographers},
            {"ZCOMPOSERSCOMPOSITESTRING", Column::Composers},
            {"ZCONDUCTORSCOMPOSITESTRING", Column::Conductors},
            {"ZILLUSTRATORSCOMPOSITESTRING", Column::Illustrators},
            {"ZSCREENWRITERSCOMPOSITESTRING", Column::Screenwriters},
            {"ZCREATORSCOMPOSITESTRING", Column::Creators},
            {"ZPUBLISHERSCOMPOSITESTRING", Column::Publishers},
            {"ZEDITIONSCOMPOSITESTRING", Column::Editions},
            {"ZFEATURESCOMPOSITESTRING", Column::Features},
            {"ZPLATFORMSCOMPOSITESTRING", Column::Platforms},
            {"ZTRACKSCOMPOSITESTRING", Column::Tracks},
        };
        for (const auto& [name, column] : entries)
            t.insert(QString::fromLatin1(name), column);
        return t;
    }();
    return table;
}

Column columnNamed(const QString& name)
{
    return columnTable().value(name.toUpper(), Column::PassOver);
}

// The value of a number written plainly, [-]digits[.digits][e[+-]digits] in ASCII, as
// QString::toDouble reads it: both give the double nearest to the decimal. False for any other
// text (a plus sign, a bare point, other digits, ...) and for a value at the edges of the range
// (beyond it, below the normal numbers, or rounded to zero), which are left to QString::toDouble.
// A store row has several numbers, and QString::toDouble took thousands of instructions for each.
bool plainNumber(QStringView text, double& value)
{
    const qsizetype n = text.size();
    char buffer[48];
    if (n == 0 || n > qsizetype(sizeof buffer))
        return false;
    qsizetype i = 0;
    qsizetype out = 0;
    bool nonZeroDigit = false;
    const auto digit = [&](qsizetype k) { return k < n && text[k].unicode() >= '0' && text[k].unicode() <= '9'; };
    const auto digits = [&](bool mantissa) {
        qsizetype count = 0;
        for (; digit(i); ++i, ++count) {
            nonZeroDigit = nonZeroDigit || (mantissa && text[i].unicode() != '0');
            buffer[out++] = char(text[i].unicode());
        }
        return count;
    };
    if (text[0] == QLatin1Char('-')) {
        buffer[out++] = '-';
        ++i;
    }
    if (digits(true) == 0)
        return false;
    if (i < n && text[i] == QLatin1Char('.')) {
        buffer[out++] = '.';
        ++i;
        if (digits(true) == 0)
            return false;
    }
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        buffer[out++] = 'e';
        ++i;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            buffer[out++] = char(text[i++].unicode());
        const qsizetype exponentDigits = digits(false);
        if (exponentDigits == 0 || exponentDigits > 4)
            return false;
    }
    if (i != n)
        return false;
    double read = 0;
    const auto [end, error] = std::from_chars(buffer, buffer + out, read, std::chars_format::general);
    if (error != std::errc() || end != buffer + out || !std::isfinite(read))
        return false;
    if (read == 0 ? nonZeroDigit : std::fabs(read) < DBL_MIN)
        return false;
    value = read;
    return true;
}

// The number a text begins with (after white space: a sign, digits, a fraction); 0 when it begins
// with none. Read by hand: every row has several, and a pattern match per column was a tenth of the
// import's time.
double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    const QStringView number = QStringView(text).mid(start, i - start);
    double value = 0;
    if (plainNumber(number, value))
        return value;
    bool ok = false;
    value = number.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// The number a text begins with, truncated toward zero; 0 when it begins with none.
qint64 wholeNumber(const QString& text)
{
    const double value = std::trunc(leadingNumber(text));
    if (!std::isfinite(value) || std::abs(value) > 9.0e18)
        return 0;
    return qint64(value);
}

// A price as the store holds it, written in its own region ("EUR 1.299,00", "EUR 1 299,00",
// "$24.95"): read by the conventions of the currency it names, else as the user's own.
double storePrice(const QString& text)
{
    return Engine::ReadLocaleNumberQOZ(text, QLocale(), nullptr, {.currencyConventions = true});
}

void appendValue(TK3Record& record, const QString& name, const QString& value)
{
    record.AdditionalValues.append(TK3RecordAdditionalValue(name, value));
}

QString flagText(const QString& text)
{
    return UniversalExtension::ToEnglishQOZ(GlobalMethods::CBool(QVariant(text)));
}

QString joined(const QString& text)
{
    return ThreadDeliciousImport::GetCompositeArray(text).join(QStringLiteral(", "));
}

void credits(TK3Record& record, const QString& text, const char* label)
{
    ThreadDeliciousImport::IssueCompositeArray(text, record, QString::fromLatin1(label), true);
}

void values(TK3Record& record, const QString& text, const char* label)
{
    ThreadDeliciousImport::IssueCompositeArray(text, record, QString::fromLatin1(label), false);
}

void mapColumn(TK3Record& record, Column column, const QString& text, qint64& rowKey)
{
    const qint64 kind = record.RecordType;
    const bool movie = kind == TK3Record::KindMovie;
    const bool book = kind == TK3Record::KindBook;
    const bool music = kind == TK3Record::KindMusic;
    const bool software = kind == TK3Record::KindSoftware;
    const bool game = kind == TK3Record::KindVideoGame;
    switch (column) {
    case Column::PassOver:
        return;
    case Column::PrimaryKey:
        rowKey = wholeNumber(text);
        return;

    // Numbers, flags, measures and dates.
    case Column::MaximumPlayers:
        if (game)
            record.EditVideoGame().z_VideoGameNumberPlayers = text;
        else
            appendValue(record, QStringLiteral("Max Players"), text);
        return;
    case Column::MinimumPlayers:
        appendValue(record, QStringLiteral("Min Players"), text);
        return;
    case Column::Minutes:
        if (movie)
            record.EditMovie().z_MovieDuration = wholeNumber(text);
        else if (music)
            record.EditMusic().z_MusicDuration = wholeNumber(text);
        else
            appendValue(record, QStringLiteral("Duration"), text);
        return;
    case Column::NumberInSeries:
        record.NumberInSeries = text;
        return;
    case Column::NumberOfMedia:
        if (music)
            record.EditMusic().z_MusicDiscCount = wholeNumber(text);
        else
            appendValue(record, QStringLiteral("Number of Media"), text);
        return;
    case Column::Pages:
        // Only a book shows and keeps a page count: another kind keeps it as a value.
        if (book)
            record.EditBook().z_BookPages = wholeNumber(text);
        else
            appendValue(record, QStringLiteral("Page Count"), text);
        return;
    case Column::HasExperienced:
        appendValue(record, QStringLiteral("Has Experienced"), flagText(text));
        return;
    case Column::PrivateCollection:
        appendValue(record, QStringLiteral("Private Collection"), flagText(text));
        return;
    case Column::IsSigned:
        if (book)
            record.EditBook().z_BookSigned = GlobalMethods::CBool(QVariant(text));
        else
            appendValue(record, QStringLiteral("Signed"), flagText(text));
        return;
    case Column::Rare:
        appendValue(record, QStringLiteral("Rare"), flagText(text));
        return;
    case Column::Used:
        appendValue(record, QStringLiteral("Used"), flagText(text));
        return;
    case Column::Loan:
        appendValue(record, QStringLiteral("Loan"), flagText(text));
        return;
    case Column::BoxHeight:
        appendValue(record, QStringLiteral("Height"), text + QStringLiteral(" inches"));
        return;
    case Column::BoxLength:
        appendValue(record, QStringLiteral("Length"), text + QStringLiteral(" inches"));
        return;
    case Column::BoxWeight:
        appendValue(record, QStringLiteral("Weight"), text + QStringLiteral(" lbs"));
        return;
    case Column::BoxWidth:
        appendValue(record, QStringLiteral("Width"), text + QStringLiteral(" inches"));
        return;
    case Column::PublishDate: {
        const QDateTime date = ThreadDeliciousImport::ReadStoreDate(text);
        if (!date.isValid())
            return;
        switch (kind) {
        case TK3Record::KindBook:
            record.EditBook().z_BookReleasePublication = date;
            break;
        case TK3Record::KindMiscellaneous:
            record.EditMiscellaneous().z_MiscellaneousItemsReleased = date;
            break;
        case TK3Record::KindMovie:
            record.EditMovie().z_MovieReleaseHome = date;
            break;
        case TK3Record::KindMusic:
            record.EditMusic().z_MusicReleaseOriginal = date;
            break;
        case TK3Record::KindSoftware:
            record.EditSoftware().z_SoftwareReleased = date;
            break;
        case TK3Record::KindVideoGame:
            record.EditVideoGame().z_VideoGameReleased = date;
            break;
        default:
            break;
        }
        return;
    }
    case Column::Rating: {
        const double rating = leadingNumber(text);
        record.RatingPersonal = float(std::isfinite(rating) ? std::clamp(rating, 0.0, 5.0) : 0.0);
        return;
    }
    case Column::TheatricalDate: {
        const QDateTime date = ThreadDeliciousImport::ReadStoreDate(text);
        if (!date.isValid())
            return;
        if (movie)
            record.EditMovie().z_MovieReleaseTheatre = date;
        else
            appendValue(record, QStringLiteral("Theatrical Release"), ExtensionDate::NiceDateQOZ(date, false, false));
        return;
    }
    case Column::CreationDate: {
        const QDateTime date = ThreadDeliciousImport::ReadStoreDate(text);
        if (date.isValid())
            record.DateAdded = date;
        return;
    }

    // Texts, lists, credits and tracks.
    case Column::Title:
        record.Title = text;
        return;
    case Column::EAN:
        record.EAN = text;
        return;
    case Column::ISBN:
        record.ISBN = text;
        return;
    case Column::AssociatedURL:
        record.URL = text;
        return;
    case Column::Notes:
        record.AdditionalNotes = text;
        return;
    case Column::Location:
        record.Location = text;
        return;
    case Column::Format:
        record.MediaFormat = text;
        return;
    case Column::SerialNumber:
        record.EditExtras().SerialNumber = text;
        return;
    case Column::Genres:
        record.Genre = joined(text);
        return;
    case Column::Languages:
        record.Languages = joined(text);
        return;
    case Column::Price:
        record.ListPrice = storePrice(text);
        return;
    case Column::BuyPrice:
        record.NewValue = storePrice(text);
        return;
    case Column::CurrentValue:
        record.UsedValue = storePrice(text);
        return;
    case Column::ASIN:
        appendValue(record, QStringLiteral("ASIN"), text);
        return;
    case Column::AudienceAge:
        if (movie)
            record.EditMovie().z_MovieContentRating = text;
        else if (game)
            record.EditVideoGame().z_VideoGameESRB = text;
        else
            appendValue(record, QStringLiteral("Content Rating"), text);
        return;
    case Column::DeweyDecimal:
        if (book)
            record.EditBook().z_BookDeweyDecimal = text;
        else
            appendValue(record, QStringLiteral("Dewey Decimal"), text);
        return;
    case Column::LibraryOfCongress:
        if (book)
            record.EditBook().z_BookLCCN = text;
        else
            appendValue(record, QStringLiteral("LCCN"), text);
        return;
    case Column::Key:
        if (game)
            record.EditVideoGame().z_VideoGameLicenseKey = text;
        else if (software)
            record.EditSoftware().z_SoftwareLicenseKey = text;
        else
            appendValue(record, QStringLiteral("Key"), text);
        return;
    case Column::Actors:
        if (movie)
            record.EditMovie().z_MovieStars = joined(text);
        else
            credits(record, text, "Actor");
        return;
    case Column::Cinematographers:
        if (movie)
            record.EditMovie().z_MovieCinematographer = joined(text);
        else
            credits(record, text, "Cinematographer");
        return;
    case Column::Composers:
        if (movie)
            record.EditMovie().z_MovieComposer = joined(text);
        else if (music)
            record.EditMusic().z_MusicComposer = joined(text);
        else
            credits(record, text, "Composer");
        return;
    case Column::Conductors:
        if (music)
            record.EditMusic().z_MusicConductor = joined(text);
        else
            credits(record, text, "Conductor");
        return;
    case Column::Illustrators:
        if (book)
            record.EditBook().z_BookIllustrator = joined(text);
        else
            credits(record, text, "Illustrator");
        return;
    case Column::Screenwriters:
        credits(record, text, "Screenwriters");
        return;
    case Column::Creators:
        if (book)
            record.EditBook().z_BookAuthor = joined(text);
        else if (music)
            record.EditMusic().z_MusicArtist = joined(text);
        else if (software)
            record.EditSoftware().z_SoftwareDeveloper = joined(text);
        else if (game)
            record.EditVideoGame().z_VideoGameDeveloper = joined(text);
        else
            credits(record, text, "Creator");
        return;
    case Column::Publishers:
        if (book)
            record.EditBook().z_BookPublisher = joined(text);
        else if (music)
            record.EditMusic().z_MusicLabel = joined(text);
        else if (software)
            record.EditSoftware().z_SoftwarePublisher = joined(text);
        else if (movie)
            record.EditMovie().z_MovieStudio = joined(text);
        else if (game)
            record.EditVideoGame().z_VideoGamePublisher = joined(text);
        else
            credits(record, text, "Publisher");
        return;
    case Column::Editions:
        if (book)
            record.EditBook().z_BookEdition = joined(text);
        else
            values(record, text, "Edition");
        return;
    case Column::Features:
        if (movie)
            record.EditMovie().z_MovieFeatures = joined(text);
        else if (software)
            record.EditSoftware().z_SoftwareFeatures = joined(text);
        else if (game)
            record.EditVideoGame().z_VideoGameFeatures = joined(text);
        else
            values(record, text, "Feature");
        return;
    case Column::Platforms:
        if (software)
            record.EditSoftware().z_SoftwarePlatform = joined(text);
        else if (game)
            record.EditVideoGame().z_VideoGamePlatform = joined(text);
        else
            values(record, text, "Platform");
        return;
    case Column::Tracks: {
        const QStringList lines = ThreadDeliciousImport::GetCompositeArray(text);
        for (qsizetype p = 0; p < lines.size(); ++p) {
            if (music) {
                TK3RecordMusicTrack track;
                track.Name = lines.at(p);
                record.z_MusicTracks.append(std::move(track));
            } else {
                appendValue(record, QStringLiteral("Track %1").arg(p + 1), lines.at(p));
            }
        }
        return;
    }
    }
}

struct KindWord {
    const char* word;
    qint64 kind;
    const char* setting;
};
constexpr KindWord kKinds[] = {
    {"Movie", TK3Record::KindMovie, "ImportDelciousIncludeMovies"},
    {"Music", TK3Record::KindMusic, "ImportDelciousIncludeMusic"},
    {"Book", TK3Record::KindBook, "ImportDelciousIncludeBooks"},
    {"VideoGame", TK3Record::KindVideoGame, "ImportDelciousIncludeVideoGames"},
    {"Tool", TK3Record::KindMiscellaneous, "ImportDelciousIncludeTools"},
    {"Gadget", TK3Record::KindMiscellaneous, "ImportDelciousIncludeGadgets"},
    {"Software", TK3Record::KindSoftware, "ImportDelciousIncludeSoftware"},
    {"Toy", TK3Record::KindMiscellaneous, "ImportDelciousIncludeToys"},
    {"Apparel", TK3Record::KindMiscellaneous, "ImportDelciousIncludeApparel"},
};

bool setting(const char* key)
{
    return CorePreferences::GetPrefsBoolValue(QString::fromLatin1(key));
}

// A query SQLite could not prepare, as for a table the store lacks, has no columns; one whose
// rows failed to read has them.
bool tableMissing(const RowSet& rows)
{
    return rows.hasError() && rows.columnCount() == 0;
}

} // namespace

ThreadDeliciousImport::ThreadDeliciousImport(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadDeliciousImport::~ThreadDeliciousImport()
{
    StopAndWait();
}

QString ThreadDeliciousImport::ConnectionFailedMessage()
{
    return QStringLiteral("A connection to the Delicious Library 3 database failed to be established.\n\n"
                          "This error can often occur if Delicious Library 3 is open. Please ensure it is closed "
                          "and try again.");
}

QString ThreadDeliciousImport::NotAStoreMessage()
{
    return QStringLiteral("The chosen file is not a Delicious Library 3 database.");
}

FolderItem ThreadDeliciousImport::DefaultStoreFolder()
{
#ifdef Q_OS_MACOS
    const FolderItem library(QDir::homePath() + QStringLiteral("/Library"));
    return FolderItemExtension::GetSubFolderItemQOZ(
        library, {QStringLiteral("Containers"), QStringLiteral("com.delicious-monster.library3"), QStringLiteral("Data"),
                  QStringLiteral("Library"), QStringLiteral("Application Support"),
                  QStringLiteral("Delicious Library 3")});
#else
    // The program keeps its store in a macOS container folder, which no other system has.
    return FolderItem();
#endif
}

FolderItem ThreadDeliciousImport::GetFile_DeliciousLibrary()
{
    const FolderItem folder = DefaultStoreFolder();
    if (folder.isNull())
        return FolderItem();
    return FolderItemExtension::GetSubFolderItemQOZ(folder,
                                                    {QStringLiteral("Delicious Library Items.deliciouslibrary3")});
}

QStringList ThreadDeliciousImport::GetCompositeArray(const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

void ThreadDeliciousImport::IssueCompositeArray(const QString& text, TK3Record& record, const QString& label,
                                                bool credits)
{
    const QStringList lines = GetCompositeArray(text);
    for (qsizetype p = 0; p < lines.size(); ++p) {
        if (credits) {
            // As the item editor shows a credit: the person under Name, what they did under Role.
            record.Credits.append(TK3RecordCredits(lines.at(p), label));
        } else {
            const QString name = lines.size() == 1 ? label : label + QStringLiteral(" #") + QString::number(p + 1);
            record.AdditionalValues.append(TK3RecordAdditionalValue(name, lines.at(p)));
        }
    }
}

QDateTime ThreadDeliciousImport::ReadStoreDate(const QString& text)
{
    // A plain number is numeric and reads as QString::toDouble reads it, without a pattern match.
    double seconds = 0;
    bool numeric = plainNumber(text, seconds);
    if (!numeric && UniversalExtension::IsNumericQOZ(text)) {
        bool ok = false;
        seconds = text.toDouble(&ok);
        if (!ok || !std::isfinite(seconds))
            return {};
        numeric = true;
    }
    if (numeric) {
        const double unixSeconds = seconds + kStoreEpochOffsetSeconds;
        if (unixSeconds < kFirstSecond || unixSeconds > kLastSecond)
            return {};
        // In the system's zone, found once: a local-time date asks the C library, which reads the
        // zone file again for every date.
        static const QTimeZone zone = QTimeZone::systemTimeZone();
        return QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(unixSeconds * 1000.0)), zone);
    }
    return ExtensionDate::ParseTimeStampQOZ(text);
}

void ThreadDeliciousImport::MapColumn(TK3Record& record, const QString& name, const QString& text, qint64& rowKey)
{
    mapColumn(record, columnNamed(name), text, rowKey);
}

QString ThreadDeliciousImport::PlainDescription(const QString& html)
{
    // One pass: comments and tags removed, entities decoded, and the text's own lines kept. Each
    // line end of the source stays one line end; <br> and the end of a block (a paragraph, a list
    // entry, a heading) also end a line, and a source line end right after such a tag is the same
    // break written twice, so it is not doubled. A store holds a description for every item.
    const qsizetype n = html.size();
    const QChar* data = html.constData();
    auto special = [](QChar c) {
        return c == QLatin1Char('<') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    qsizetype i = 0;
    while (i < n && !special(data[i]))
        ++i;
    if (i == n)
        return html.contains(QLatin1Char('&')) ? GlobalMethods::DecodeHTMLEntities(html) : html;
    const QString lineEnd = UniversalExtension::EndOfLineQOZ();
    QString text;
    text.reserve(n);
    text.append(data, i);
    bool tagBroke = false;     // the text ends with a line end that a tag gave
    bool blockEnded = false;   // a block ended: a line end before any more text
    auto appendText = [&](const QChar* from, qsizetype count) {
        if (blockEnded)
            text.append(lineEnd);
        blockEnded = false;
        tagBroke = false;
        text.append(from, count);
    };
    for (; i < n; ++i) {
        const QChar c = data[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
                ++i;
            if (!tagBroke)
                text.append(lineEnd);
            tagBroke = false;
            blockEnded = false;
            continue;
        }
        if (c != QLatin1Char('<') || i + 1 >= n) {
            // Copy the run up to the next character that needs a look.
            qsizetype end = i + 1;
            while (end < n && !special(data[end]))
                ++end;
            appendText(data + i, end - i);
            i = end - 1;
            continue;
        }
        const QStringView rest = QStringView(html).mid(i);
        if (rest.startsWith(QLatin1String("<!--"))) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            if (end >= 0) {
                i = end + 2;
                continue;
            }
        }
        const QChar next = html.at(i + 1);
        const bool tagStart = (next.unicode() < 128 && next.isLetter()) || next == QLatin1Char('!')
            || next == QLatin1Char('/') || next == QLatin1Char('?');
        const qsizetype close = tagStart ? html.indexOf(QLatin1Char('>'), i + 1) : -1;
        if (close < 0) {
            appendText(data + i, 1);
            continue;
        }
        const QStringView tag = QStringView(html).mid(i, close - i + 1);
        static const QRegularExpression lineBreak(QStringLiteral("^<br\\s*/?>$"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression blockEnd(QStringLiteral("^</(p|div|li|h[1-6]|blockquote|pre|tr|dt|dd)\\s*>$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if ((next == QLatin1Char('b') || next == QLatin1Char('B')) && lineBreak.match(tag).hasMatch()) {
            if (blockEnded)
                text.append(lineEnd);
            blockEnded = false;
            text.append(lineEnd);
            tagBroke = true;
        } else if (next == QLatin1Char('/') && !tagBroke && !text.isEmpty() && blockEnd.match(tag).hasMatch()) {
            // Written only when text follows, so a description does not end in an empty line.
            blockEnded = true;
        }
        i = close;
    }
    return text.contains(QLatin1Char('&')) ? GlobalMethods::DecodeHTMLEntities(text) : text;
}

QString ThreadDeliciousImport::StoreText(const RowSet& rows, int column)
{
    const RowSet::ColumnType type = rows.type(column);
    // Numbers as QVariant gives them as text, without making the QVariant.
    if (type == RowSet::ColumnType::Integer)
        return QString::number(rows.integer(column));
    if (type == RowSet::ColumnType::Double)
        return QString::number(rows.real(column), 'g', QLocale::FloatingPointShortest);
    if (type == RowSet::ColumnType::Text || type == RowSet::ColumnType::Blob) {
        // Bytes that can only be UTF-8 (valid as UTF-8, no NUL, no mark of another encoding) are
        // read as UTF-8 at once, which is what the full reading concludes for them after trying
        // UTF-16 and strict UTF-8 decoders: nearly every text of a store is such.
        const QByteArray bytes = rows.blob(column);
        if (bytes.isEmpty())
            return QString();
        const bool marked = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        if (!marked && !bytes.contains('\0') && QByteArrayView(bytes).isValidUtf8())
            return QString::fromUtf8(bytes);
    }
    return ExtensionDatabase::StringValueQOZ(rows, column);
}

QString ThreadDeliciousImport::ColumnText(const RowSet& rows, int column) const
{
    return StoreText(rows, column);
}

void ThreadDeliciousImport::SetStatus(const QString& status, qint64 maximum, qint64 value)
{
    LastMajorStatus = status;
    ProgressMaximum = maximum;
    ProgressValue = value;
    RequestGUIUpdate(true);
}

void ThreadDeliciousImport::CleanupEarly()
{
    SetStatus(QStringLiteral("Stopping..."), 0, 0);
}

void ThreadDeliciousImport::Run()
{
    // A run that fails midway hands over nothing: its items were neither finished nor checked.
    try {
        SetStatus(QStringLiteral("Preparing..."), 0, 0);
        ThreadBrujiImport::DuplicateChecker existing;
        if (setting("ImportDelciousIgnoreDuplicates")) {
            SetStatus(QStringLiteral("Compiling duplicate checker..."), 0, 0);
            for (const ThreadBrujiImport::ItemKeys& keys : std::as_const(xExistingItemKeys))
                existing.Add(keys);
        }
        SetStatus(QStringLiteral("Importing..."), 0, 0);

        Database store;
        // A stop reaches a statement that gives no row for ever (an endless view in the store).
        store.setInterruptCheck([this] { return AskedToStop.load(); });
        // SQLite reads nothing until the first statement, so the schema is read at once: a file it
        // cannot read (missing, locked, not a database) fails here.
        bool hasItems = false;
        if (Database::isRegularDatabaseFile(FDatabase.path())
            && store.open(FDatabase.nativePath(), Database::OpenMode::ReadOnly)) {
            RowSet tables = store.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
            for (; !tables.atEnd(); tables.next())
                hasItems = hasItems || tables.text(0).compare(QLatin1String("ZABSTRACTMEDIUM"), Qt::CaseInsensitive) == 0;
            if (tables.hasError()) {
                store.close();
            }
        }
        if (AskedToStop) {
            CleanupEarly();
            return;
        }
        if (!store.isOpen()) {
            ErrorMessage = ConnectionFailedMessage();
            HadErrors = true;
            return;
        }
        if (!hasItems) {
            ErrorMessage = NotAStoreMessage();
            HadErrors = true;
            return;
        }

        // After a stop or a store that failed part-way, the items read until then are finished
        // and checked as those of a whole store are: the page adds whatever it is handed.
        const bool whole = ReadStore(store);
        store.close();

        PostPass();
        if (setting("ImportDelciousIgnoreDuplicates")) {
            SetStatus(QStringLiteral("Checking for duplicates..."), 0, 0);
            RemoveDuplicates(existing);
        }
        if (!whole) {
            CleanupEarly();
            return;
        }
        SetStatus(QStringLiteral("Import Complete!"), 100, 100);
    } catch (...) {
        xNewRecords.clear();
        throw;
    }
}

bool ThreadDeliciousImport::ReadStore(Database& store)
{
    QHash<qint64, CompactText> synopses;
    if (setting("ImportDelciousImportDescriptions") && !ReadSynopses(store, synopses))
        return false;
    SetStatus(QStringLiteral("Importing..."), 0, 0);
    QHash<qint64, QByteArray> covers;
    if (setting("ImportDelciousImportImages") && !ReadCovers(store, covers))
        return false;
    return ReadItems(store, synopses, covers);
}

bool ThreadDeliciousImport::WalkEnded(const RowSet& rows)
{
    // A stop that cut a statement short is a stop, not a damaged store.
    if (AskedToStop)
        return false;
    if (!rows.hasError())
        return true;
    // A damaged page of the store: what the pass read so far is all there is.
    ErrorMessage = ConnectionFailedMessage();
    HadErrors = true;
    return false;
}

bool ThreadDeliciousImport::ReadSynopses(Database& store, QHash<qint64, CompactText>& synopses)
{
    RowSet rows = store.select(QStringLiteral("select * from ZABSTRACTSYNOPSIS"));
    if (AskedToStop)
        return false;
    if (tableMissing(rows))
        return true;
    SetStatus(QStringLiteral("Importing Descriptions..."), 0, 0);
    const int keyColumn = rows.columnIndex(QStringLiteral("ZCONCEPTUALMEDIUM"));
    const int textColumn = rows.columnIndex(QStringLiteral("ZHTMLSTRING"));
    for (; !rows.atEnd(); rows.next()) {
        if (AskedToStop)
            return false;
        if (keyColumn < 0 || textColumn < 0)
            continue;
        // Held compactly, and shared with the item that takes it.
        synopses.insert(rows.integer(keyColumn), CompactText(PlainDescription(ColumnText(rows, textColumn))));
    }
    return WalkEnded(rows);
}

bool ThreadDeliciousImport::ReadCovers(Database& store, QHash<qint64, QByteArray>& covers)
{
    RowSet rows = store.select(QStringLiteral("select * from ZCOVERIMAGEDATAHOLDER"));
    if (AskedToStop)
        return false;
    if (tableMissing(rows))
        return true;
    SetStatus(QStringLiteral("Importing Images..."), 0, 0);
    const int keyColumn = rows.columnIndex(QStringLiteral("ZABSTRACTMEDIUM"));
    const int bytesColumn = rows.columnIndex(QStringLiteral("ZCOMPRESSEDIMAGEDATA"));
    for (; !rows.atEnd(); rows.next()) {
        if (AskedToStop)
            return false;
        if (keyColumn < 0 || bytesColumn < 0)
            continue;
        // The bytes are kept as they are; each item's picture is made from them when the item is.
        covers.insert(rows.integer(keyColumn), rows.blob(bytesColumn));
    }
    return WalkEnded(rows);
}

bool ThreadDeliciousImport::ReadItems(Database& store, const QHash<qint64, CompactText>& synopses,
                                      const QHash<qint64, QByteArray>& covers)
{
    SetStatus(QStringLiteral("Importing Items..."), 100, 0);
    const double rowCount = double(store.selectValue(QStringLiteral("select count(*) from `ZABSTRACTMEDIUM`")).toLongLong());
    xNewRecords.reserve(xNewRecords.size() + qsizetype(rowCount));
    RowSet rows = store.select(QStringLiteral("select * from `ZABSTRACTMEDIUM`"));
    if (AskedToStop)
        return false;
    if (tableMissing(rows))
        return true;

    const int typeColumn = rows.columnIndex(QStringLiteral("ZTYPE"));
    int shelfColumn = rows.columnIndex(QStringLiteral("Z25_ROOTSHELF"));
    if (shelfColumn < 0)
        shelfColumn = rows.columnIndex(QStringLiteral("ZROOTSHELF"));
    // What each column does is found once; columns that change nothing are not even read.
    struct Mapped {
        int index;
        Column column;
    };
    QList<Mapped> mapped;
    for (int i = 0; i < rows.columnCount(); ++i) {
        const Column column = columnNamed(rows.columnName(i));
        if (column != Column::PassOver)
            mapped.append({i, column});
    }

    // The settings are read once for the pass: a read looks at the settings file on disk, which
    // for every row took longer than the row itself.
    bool included[std::size(kKinds)];
    for (size_t k = 0; k < std::size(kKinds); ++k)
        included[k] = setting(kKinds[k].setting);
    const bool withDescriptions = setting("ImportDelciousImportDescriptions");
    const bool withImages = setting("ImportDelciousImportImages");
    // Every item of the import is added at the same moment; the clock is read once.
    const QDateTime now = QDateTime::currentDateTime();

    qint64 counter = 0;
    for (; !rows.atEnd(); rows.next()) {
        if (AskedToStop)
            return false;
        ++counter;
        ProgressValue = rowCount > 0 ? qint64(double(counter) / rowCount * 100.0) : 0;
        RequestGUIUpdate(false);

        if (typeColumn < 0 || shelfColumn < 0)
            continue;
        if (ColumnText(rows, shelfColumn).isEmpty())
            continue;
        const QString type = ColumnText(rows, typeColumn);
        const KindWord* kind = nullptr;
        for (const KindWord& k : kKinds) {
            if (type.compare(QLatin1String(k.word), Qt::CaseInsensitive) == 0) {
                kind = &k;
                break;
            }
        }
        if (!kind || !included[kind - kKinds])
            continue;

        auto record = std::make_shared<TK3Record>(kind->kind, now);
        qint64 rowKey = -1;
        for (const Mapped& m : std::as_const(mapped)) {
            if (rows.isNull(m.index))
                continue;
            const QString text = ColumnText(rows, m.index);
            if (text.isEmpty())
                continue;
            mapColumn(*record, m.column, text, rowKey);
        }
        if (withDescriptions)
            record->Summary = synopses.value(rowKey);
        if (withImages) {
            const auto cover = covers.constFind(rowKey);
            if (cover != covers.constEnd())
                ImportCoverBytes::AssignCoverBytes(*record, *cover);
        }
        xNewRecords.append(std::move(record));
    }
    return WalkEnded(rows);
}

void ThreadDeliciousImport::PostPass()
{
    for (const std::shared_ptr<TK3Record>& record : std::as_const(xNewRecords)) {
        if (record->RecordType != TK3Record::KindMiscellaneous)
            continue;
        record->z_MiscellaneousItemsCustomFields.append(record->AdditionalValues);
        record->AdditionalValues.clear();
    }
}

void ThreadDeliciousImport::RemoveDuplicates(const ThreadBrujiImport::DuplicateChecker& existing)
{
    QList<std::shared_ptr<TK3Record>> kept;
    kept.reserve(xNewRecords.size());
    for (std::shared_ptr<TK3Record>& record : xNewRecords) {
        if (existing.IsDuplicate(ThreadBrujiImport::KeysOf(*record)))
            ++SkippedDuplicates;
        else
            kept.append(std::move(record));
    }
    xNewRecords = std::move(kept);
}

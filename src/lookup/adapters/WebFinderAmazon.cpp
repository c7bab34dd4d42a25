#include "WebFinderAmazon.h"

#include "CoreBasicUI.h"
#include "Engine.h"
#include "GlobalMethods.h"
#include "TK3Record.h"
#include "WSLamazonImage.h"
#include "WSLamazonItem.h"
#include "WSLamazonListItem.h"
#include "WSLamazonTrack.h"
#include "WSLamazonXML.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

bool amzSame(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// A whole number of at least 1 read from the start of a text (an empty or odd text gives 1). The
// reading is clamped, so "1e300" gives the largest 64-bit number rather than an overflow.
qint64 amzCount(const QString& text)
{
    return std::max<qint64>(1, WSLamazonXML::ToInt64(text));
}

QString amzJoined(const QStringList& entries)
{
    return entries.join(QStringLiteral(", "));
}

// The locale whose conventions an answer writes its formatted prices in, for a price that names
// no currency: its site's region, or where the site names none of the other regions, its currency's.
QLocale answerLocale(const QString& site, const QString& currency)
{
    const QString region = site.trimmed().toUpper();
    const QString code = currency.trimmed().toUpper();
    if (region == QLatin1String("DE"))
        return QLocale(QLocale::German, QLocale::Germany);
    if (region == QLatin1String("FR"))
        return QLocale(QLocale::French, QLocale::France);
    if (region == QLatin1String("JP") || code == QLatin1String("JPY"))
        return QLocale(QLocale::Japanese, QLocale::Japan);
    if (region == QLatin1String("CA") || code == QLatin1String("CAD"))
        return QLocale(QLocale::English, QLocale::Canada);
    if (region == QLatin1String("UK") || code == QLatin1String("GBP"))
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    if (code == QLatin1String("EUR"))
        return QLocale(QLocale::German, QLocale::Germany);
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace


WebFinderAmazon::WebFinderAmazon(QObject* parent)
    : WSLamazon(parent)
{
    connect(this, &WSLamazon::SearchComplete, this, &WebFinderAmazon::Event_SearchComplete);
    connect(this, &WSLamazon::AmazonErrorMsg, this, &WebFinderAmazon::Event_AmazonErrorMsg);
}

void WebFinderAmazon::BeginNextSearch()
{
    CompletedSearch = false;
    QString keywords = NextSearchString;
    if (amzSame(NextSearchScope, "EAN") || amzSame(NextSearchScope, "ISBN") || amzSame(NextSearchScope, "UPC"))
        keywords = keywords.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    KeywordSearch(keywords, NextSearchCategory, NextSearchSite, NextSearchPageNum);
}

void WebFinderAmazon::Event_Error(const RuntimeException& failure)
{
    // The client records the failure (ErrorCodeString, ErrorMessage) before the search counts as
    // complete, so the lookup reports it as this service's error.
    WSLamazon::Event_Error(failure);
    CompletedSearch = true;
}

void WebFinderAmazon::Event_SearchComplete()
{
    CompletedSearch = true;
}

void WebFinderAmazon::Event_AmazonErrorMsg(const QString& code, const QString& message)
{
    const QString text = message + QLatin1Char('\n') + QLatin1Char('\n') + QStringLiteral("Error Code: ") + code +
                         QLatin1Char('\n') + QStringLiteral("Amazon Locale: ") + NextSearchSite;
    CoreBasicUI::MsgBoxQOZ(text, false, true, false, nullptr);
}

qint64 WebFinderAmazon::AmazonProductGroup2TK3ItemType(const QString& group)
{
    struct Group {
        std::initializer_list<const char*> names;
        qint64 kind;
    };
    static const Group groups[] = {
        {{"eBooks", "Digital Text Feeds", "Magazine", "Book"}, TK3Record::KindBook},
        {{"Amazon Devices", "Personal Computer", "CE"}, TK3Record::KindElectronics},
        {{"Toy", "Video Games", "Video Game"}, TK3Record::KindVideoGame},
        {{"DVD", "Movie", "TV Series Episode Video on Demand", "TV Series Video on Demand", "Video"},
         TK3Record::KindMovie},
        {{"Software"}, TK3Record::KindSoftware},
        {{"Music", "Digital Music Album", "Digital Music Artist", "Digital Music Track"}, TK3Record::KindMusic},
    };
    for (const Group& entry : groups) {
        for (const char* name : entry.names) {
            if (amzSame(group, name))
                return entry.kind;
        }
    }
    return TK3Record::KindMiscellaneous;
}

std::shared_ptr<TK3Record> WebFinderAmazon::ConvertResult(const WSLamazonItem& item)
{
    qint64 kind = AmazonProductGroup2TK3ItemType(item.ProductGroup);
    if (kind == TK3Record::KindMiscellaneous)
        kind = AmazonProductGroup2TK3ItemType(item.Binding);
    if (kind == TK3Record::KindMiscellaneous)
        kind = AmazonProductGroup2TK3ItemType(item.Category);
    auto record = std::make_shared<TK3Record>(kind);
    TK3Record& r = *record;
    const bool movie = kind == TK3Record::KindMovie;
    const bool book = kind == TK3Record::KindBook;
    const bool music = kind == TK3Record::KindMusic;
    const bool electronics = kind == TK3Record::KindElectronics;
    const bool software = kind == TK3Record::KindSoftware;
    const bool game = kind == TK3Record::KindVideoGame;
    const bool misc = kind == TK3Record::KindMiscellaneous;

    auto additional = [&r](const char* label, const QString& value) {
        r.AdditionalValues.append(TK3RecordAdditionalValue(QString::fromLatin1(label), value));
    };
    // The person goes to Name and the role word to Role, as every other credit of the program.
    auto credits = [&r](const QStringList& people, const char* role) {
        for (const QString& person : people)
            r.Credits.append(TK3RecordCredits(person, QString::fromLatin1(role)));
    };
    auto fill = [](CompactText& field, const QString& value) {
        if (field.isEmpty())
            field = value;
    };

    // Summary: the first editorial review, else the first feature.
    if (!item.Editorial.isEmpty() && item.Editorial.first() && r.Summary.isEmpty())
        r.Summary = GlobalMethods::HTMLToTextQOZ(item.Editorial.first()->Data);
    if (!item.Feature.isEmpty() && r.Summary.isEmpty())
        r.Summary = GlobalMethods::HTMLToTextQOZ(item.Feature.first());

    // 1-3: actors, artists, aspect ratio.
    if (movie)
        r.EditMovie().z_MovieStars = amzJoined(item.Actor);
    else
        credits(item.Actor, "Actor");
    if (music)
        r.EditMusic().z_MusicArtist = amzJoined(item.Artist);
    else
        credits(item.Artist, "Artist");
    if (movie)
        r.EditMovie().z_MovieAspectRatio = item.AspectRatio;
    else if (!item.AspectRatio.isEmpty())
        additional("Aspect Ratio", item.AspectRatio);
    // 4-6: audience rating, audio format, authors.
    if (movie)
        r.EditMovie().z_MovieContentRating = item.AudienceRating;
    else if (!item.AudienceRating.isEmpty())
        additional("Audience Rating", item.AudienceRating);
    if (movie)
        r.EditMovie().z_MovieAudioFormat = item.AudioFormat;
    else if (music)
        r.EditMusic().z_MusicAudioFormat = item.AudioFormat;
    else if (!item.AudioFormat.isEmpty())
        additional("Audio Format", item.AudioFormat);
    if (book)
        r.EditBook().z_BookAuthor = amzJoined(item.Author);
    else
        credits(item.Author, "Author");
    // 7: media format.
    r.MediaFormat = amzJoined(item.Format);
    if (r.MediaFormat.isEmpty())
        r.MediaFormat = item.Binding;
    // 8: brand.
    if (!item.Brand.isEmpty()) {
        if (book)
            fill(r.EditBook().z_BookPublisher, item.Brand);
        else if (electronics)
            fill(r.EditElectronics().z_HardwareBrand, item.Brand);
        else if (movie)
            fill(r.EditMovie().z_MovieStudio, item.Brand);
        else if (music)
            fill(r.EditMusic().z_MusicProducer, item.Brand);
        else if (software)
            fill(r.EditSoftware().z_SoftwareDeveloper, item.Brand);
        else if (game)
            fill(r.EditVideoGame().z_VideoGameDeveloper, item.Brand);
        else
            r.z_MiscellaneousItemsCustomFields.append(TK3RecordAdditionalValue(QStringLiteral("Brand"), item.Brand));
    }
    // 9-14: EAN, edition, ESRB, format, genre, ISBN.
    r.EAN = item.EAN;
    if (book)
        r.EditBook().z_BookEdition = item.Edition;
    else if (!item.Edition.isEmpty())
        additional("Editon", item.Edition);
    if (game)
        r.EditVideoGame().z_VideoGameESRB = item.ESRB;
    else if (!item.ESRB.isEmpty())
        additional("ESRB", item.ESRB);
    if (movie)
        r.EditMovie().z_MovieVideoFormat = item.Format.join(QString()).contains(QLatin1String("PAL"), Qt::CaseInsensitive) ? 1 : 0;
    else if (!item.Format.isEmpty())
        additional("Format", amzJoined(item.Format));
    r.Genre = item.Genre;
    r.ISBN = item.ISBN;
    // 15: dimensions.
    if (electronics) {
        auto& e = r.EditElectronics();
        e.z_HardwareDimHeight = item.ItemHeight;
        e.z_HardwareDimLength = item.ItemLength;
        e.z_HardwareDimWeight = item.ItemWeight;
        e.z_HardwareDimWidth = item.ItemWidth;
    }
    // 16: label.
    if (!item.Label.isEmpty()) {
        if (music)
            fill(r.EditMusic().z_MusicLabel, item.Label);
        else if (book)
            fill(r.EditBook().z_BookPublisher, item.Label);
        else if (electronics)
            fill(r.EditElectronics().z_HardwareManufacturer, item.Label);
        else if (movie)
            fill(r.EditMovie().z_MovieStudio, item.Label);
        else if (game)
            fill(r.EditVideoGame().z_VideoGameDeveloper, item.Label);
        else if (software)
            fill(r.EditSoftware().z_SoftwareDeveloper, item.Label);
        else
            additional("Label", item.Label);
    }
    // 17-19: languages, list price and its currency.
    r.Languages = amzJoined(item.Language);
    // The currency the price names decides first ("EUR 1 299,00" from a site of any region);
    // a price naming none reads by its site's or currency's locale.
    Engine::NumberReadingQOZ byCurrency;
    byCurrency.currencyConventions = true;
    r.ListPrice = Engine::ReadLocaleNumberQOZ(item.ListPrice, answerLocale(NextSearchSite, item.ListPriceCurrencyCode),
                                              nullptr, byCurrency);
    r.ListPriceCurrency = item.ListPriceCurrencyCode;
    // 20: main colour ("color" is the service's word for none).
    if (!item.MainColor.isEmpty() && !amzSame(item.MainColor, "color")) {
        if (electronics)
            r.EditElectronics().z_HardwareMainColor = item.MainColor;
        else
            additional("Main Color", item.MainColor);
    }
    // 21: manufacturer.
    if (!item.Manufacturer.isEmpty()) {
        if (electronics)
            r.EditElectronics().z_HardwareManufacturer = item.Manufacturer;
        else if (game)
            r.EditVideoGame().z_VideoGameDeveloper = item.Manufacturer;
        else if (software)
            r.EditSoftware().z_SoftwareDeveloper = item.Manufacturer;
        else if (movie || misc)
            additional("Manufacturer", item.Manufacturer);
    }
    // 22: model.
    if (!item.Model.isEmpty())
        additional("Model", item.Model);

    // 23-26: MPN, discs, pages, issues.
    r.MPN = item.MPN;
    if (movie)
        r.EditMovie().z_MovieDiscCount = amzCount(item.NumberOfDiscs);
    else if (music)
        r.EditMusic().z_MusicDiscCount = amzCount(item.NumberOfDiscs);
    else if (!item.NumberOfDiscs.isEmpty())
        additional("Disc Count", item.NumberOfDiscs);
    if (book)
        r.EditBook().z_BookPages = amzCount(item.NumberOfPages);
    else if (!item.NumberOfPages.isEmpty())
        additional("Page Count", item.NumberOfPages);
    if (!item.NumberOfIssues.isEmpty())
        additional("Issue Count", item.NumberOfIssues);
    // 27-28: picture format, platform.
    if (movie)
        r.EditMovie().z_MoviePictureFormat = item.PictureFormat;
    else if (!item.PictureFormat.isEmpty())
        additional("Picture Format", item.PictureFormat);
    if (game)
        r.EditVideoGame().z_VideoGamePlatform = amzJoined(item.Platform);
    else if (software)
        r.EditSoftware().z_SoftwarePlatform = amzJoined(item.Platform);
    else if (!item.Platform.isEmpty())
        additional("Platform", amzJoined(item.Platform));
    // 29: publisher.
    if (!item.Publisher.isEmpty()) {
        if (book)
            r.EditBook().z_BookPublisher = item.Publisher;
        else if (electronics)
            r.EditElectronics().z_HardwareManufacturer = item.Publisher;
        else if (movie)
            r.EditMovie().z_MovieStudio = item.Publisher;
        else if (music)
            r.EditMusic().z_MusicProducer = item.Publisher;
        else if (software)
            r.EditSoftware().z_SoftwarePublisher = item.Publisher;
        else if (game)
            r.EditVideoGame().z_VideoGamePublisher = item.Publisher;
        else
            additional("Publisher", item.Publisher);
    }
    // 30-31: region code, release date.
    if (movie)
        r.EditMovie().z_MovieRegionCode = item.RegionCode;
    else if (!item.RegionCode.isEmpty())
        additional("Region Code", item.RegionCode);
    const QDateTime released = Engine::ParseAmazonDate(item.ReleaseDate);
    if (book)
        r.EditBook().z_BookReleasePublication = released;
    else if (electronics)
        r.EditElectronics().z_HardwareReleased = released;
    else if (misc)
        r.EditMiscellaneous().z_MiscellaneousItemsReleased = released;
    else if (movie)
        r.EditMovie().z_MovieReleaseTheatre = released;
    else if (music)
        r.EditMusic().z_MusicReleaseOriginal = released;
    else if (software)
        r.EditSoftware().z_SoftwareReleased = released;
    else if (game)
        r.EditVideoGame().z_VideoGameReleased = released;
    // 32-35: running time, SKU, studio, title.
    if (movie || music) {
        const double minutes = Engine::ParseLegacyDuration(item.RunningTime, false);
        // Clamped before the cut to whole minutes: a value out of range is no duration.
        const qint64 whole = (minutes > 0 && minutes < 1e9) ? qint64(minutes) : 0;
        if (movie)
            r.EditMovie().z_MovieDuration = whole;
        else
            r.EditMusic().z_MusicDuration = whole;
    } else if (!item.RunningTime.isEmpty()) {
        additional("Running Time", item.RunningTime);
    }
    r.SKU = item.SKU;
    if (!item.Studio.isEmpty()) {
        if (book)
            r.EditBook().z_BookPublisher = item.Studio;
        else if (electronics)
            r.EditElectronics().z_HardwareManufacturer = item.Studio;
        else if (movie)
            r.EditMovie().z_MovieStudio = item.Studio;
        else if (music)
            r.EditMusic().z_MusicProducer = item.Studio;
        else if (software)
            r.EditSoftware().z_SoftwareDeveloper = item.Studio;
        else if (game)
            r.EditVideoGame().z_VideoGameDeveloper = item.Studio;
        else
            additional("Studio", item.Studio);
    }
    r.Title = item.Title;

    // 36: tracks, for every kind.
    for (const std::shared_ptr<WSLamazonTrack>& entry : item.Track) {
        if (!entry)
            continue;
        TK3RecordMusicTrack track;
        track.Disc = std::min(amzCount(entry->Disc), kMaximumTrackNumber);
        track.Number = std::min(amzCount(entry->Number), kMaximumTrackNumber);
        track.Name = entry->Title;
        r.z_MusicTracks.append(track);
    }
    // 37: codes.
    r.UPC = item.UPC;
    r.URL = item.URL;
    // 38: the genre from the browse nodes when the item named none.
    if (r.Genre.isEmpty()) {
        QStringList names;
        for (qsizetype i = 0; i < item.BrowseNodes.count(); ++i) {
            const QString name = item.BrowseNodes.valueAt(i).toString();
            if (amzSame(name, "All Products"))
                continue;
            const bool known = std::any_of(names.cbegin(), names.cend(), [&name](const QString& other) {
                return other.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                names.append(name);
        }
        std::stable_sort(names.begin(), names.end(),
                         [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        r.Genre = amzJoined(names);
    }
    // 39: the artwork address, the largest picture first.
    for (const std::shared_ptr<WSLamazonImage>& image : {item.ImageLarge, item.ImageMedium, item.ImageSmall}) {
        if (r.ArtworkURL.isEmpty() && image && !image->URL.isEmpty())
            r.ArtworkURL = image->URL;
    }
    return record;
}

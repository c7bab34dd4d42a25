#include "TK3RecordNaming.h"

#include "CorePreferences.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "ItemFieldCatalogue.h"
#include "RecentlyAddedTest.h"
#include "TK3Record.h"
#include "URLOpenerQOZ.h"
#include "UniversalExtension.h"

#include <QMutex>
#include <QRegularExpression>

#include <limits>
#include <optional>

namespace TK3RecordNaming {

namespace {

QMutex providerMutex;
FieldDisplayProvider& installedProvider()
{
    static FieldDisplayProvider provider;
    return provider;
}

// The field's display text as the lists show it (the "ParseHumanNames" setting, prices with
// their currency, ratings and dates as everywhere else), needing nothing installed at start-up.
QString builtInDisplayText(const TK3Record& item, const QString& key)
{
    return item.GetDataProviderValueAsDisplay(true, nullptr, key);
}

QString displayText(const TK3Record& item, const QString& key)
{
    FieldDisplayProvider provider;
    {
        QMutexLocker lock(&providerMutex);
        provider = installedProvider();
    }
    return provider ? provider(item, key) : builtInDisplayText(item, key);
}

struct EMailField {
    const char* key;
    const char* label;
};

void appendField(const TK3Record& item, QStringList& lines, const EMailField& field)
{
    const QString text = ItemFieldCatalogue::SingleLine(displayText(item, QLatin1String(field.key)));
    if (text.isEmpty())
        return;
    lines.append(QLatin1String(field.label) + QLatin1String(": ") + text);
}

QString percentEncoded(const QString& text)
{
    // Everything but the unreserved characters is escaped, so the text is one query value that
    // decodes back to itself.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

const char* const kStorePaths[] = {
    "/site/searchpage.jsp?_dyncharset=ISO-8859-1&_dynSessConf=&id=pcat17071&type=page&sc=Global&cp=1&nrp=15&sp=&qp="
    "&list=n&iht=y&usc=All+Categories&ks=960&fs=saas&saas=saas&st=",
    "/s/ref=nb_sb_noss?url=search-alias%3Daps&field-keywords=",
    "/s?store=allproducts&keyword=",
    "/sch/i.html?_nkw=",
};

bool isPlainHost(const QString& host)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?(?::[0-9]{1,5})?$"));
    return pattern.match(host).hasMatch();
}

} // namespace

QString GetItemName(const TK3Record& item)
{
    const QString& title = item.Title;
    if (title.isEmpty()) {
        switch (item.RecordType) {
        case TK3Record::KindMovie: return QStringLiteral("unnamed movie");
        case TK3Record::KindBook: return QStringLiteral("unnamed book");
        case TK3Record::KindMusic: return QStringLiteral("unnamed music item");
        case TK3Record::KindElectronics: return QStringLiteral("unnamed electronics item");
        case TK3Record::KindSoftware: return QStringLiteral("unnamed software");
        case TK3Record::KindVideoGame: return QStringLiteral("unnamed video game");
        case TK3Record::KindMiscellaneous: return QStringLiteral("unnamed miscellaneous item");
        default: return QString();
        }
    }
    if (title.left(4).compare(QLatin1String("The "), Qt::CaseInsensitive) == 0)
        return title.mid(4) + QStringLiteral(", The");
    if (title.left(2).compare(QLatin1String("A "), Qt::CaseInsensitive) == 0)
        return title.mid(2) + QStringLiteral(", A");
    return title;
}

qint64 RecentlyAddedCutoff(const QDateTime& now)
{
    return now.toLocalTime().addDays(-30).toSecsSinceEpoch();
}

bool WasRecentlyAdded(const TK3Record& item, qint64 cutoff)
{
    return item.DateAdded.isValid() && item.DateAdded.toSecsSinceEpoch() > cutoff;
}

bool WasRecentlyAdded(const TK3Record& item, const QDateTime& now)
{
    return WasRecentlyAdded(item, RecentlyAddedCutoff(now));
}

bool WasRecentlyAdded(const TK3Record& item)
{
    // Lists and exports ask item after item: the cutoff, which costs time-zone conversions, is
    // worked out again only when the clock has moved on by a second.
    thread_local qint64 second = std::numeric_limits<qint64>::min();
    thread_local std::optional<RecentlyAddedTest> test;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != second) {
        second = now;
        test.emplace(QDateTime::fromSecsSinceEpoch(now));
    }
    return test->Test(item);
}

FieldDisplayProvider SetFieldDisplayProvider(const FieldDisplayProvider& provider)
{
    QMutexLocker lock(&providerMutex);
    FieldDisplayProvider previous = installedProvider();
    installedProvider() = provider;
    return previous;
}

QStringList Send2EMail_Lines(const TK3Record& item, QString* subject)
{
    QStringList lines;
    appendField(item, lines, {"Title", "Title"});
    appendField(item, lines, {"Genre", "Genre"});

    QString theSubject;
    QList<EMailField> kindFields;
    switch (item.RecordType) {
    case TK3Record::KindMovie:
        theSubject = QStringLiteral("Movie Recommendation");
        kindFields = {{"z_MovieReleaseTheatre", "Theatre Release"}, {"z_MovieDuration", "Duration"},
                      {"z_MovieStars", "Stars"}};
        break;
    case TK3Record::KindBook:
        theSubject = QStringLiteral("Book Recommendation");
        kindFields = {{"z_BookAuthor", "Author"}, {"z_BookPublisher", "Publisher"}, {"z_BookEdition", "Edition"},
                      {"z_BookPages", "Page Count"}, {"z_BookReleasePublication", "Release Publication"}};
        break;
    case TK3Record::KindMusic:
        theSubject = QStringLiteral("Music Recommendation");
        kindFields = {{"z_MusicArtist", "Artist"}, {"z_MusicLabel", "Label"}, {"z_MusicDuration", "Duration"},
                      {"z_MusicReleaseOriginal", "Date Released"}};
        break;
    case TK3Record::KindElectronics:
        theSubject = QStringLiteral("Electronics Recommendation");
        kindFields = {{"z_HardwareBrand", "Brand"}, {"z_HardwareManufacturer", "Manufacturer"},
                      {"z_HardwarePlatform", "Platform"}};
        break;
    case TK3Record::KindSoftware:
        theSubject = QStringLiteral("Software Recommendation");
        kindFields = {{"z_SoftwareDeveloper", "Developer Name"}, {"z_SoftwareDeveloperURL", "Developer URL"},
                      {"z_SoftwarePlatform", "Platform"}, {"z_SoftwareReleased", "Release Date"}};
        break;
    case TK3Record::KindVideoGame:
        theSubject = QStringLiteral("Video Game Recommendation");
        kindFields = {{"z_VideoGamePublisher", "Publisher"}, {"z_VideoGameDeveloper", "Developer Name"},
                      {"z_VideoGameDeveloperURL", "URL"}, {"z_VideoGamePlatform", "Platform"},
                      {"z_VideoGameReleased", "Release Date"}};
        break;
    case TK3Record::KindMiscellaneous:
        theSubject = QStringLiteral("Miscellaneous Recommendation");
        kindFields = {{"z_MiscellaneousItemsReleased", "Release Date"}};
        break;
    default:
        break;
    }
    for (const EMailField& field : kindFields)
        appendField(item, lines, field);

    appendField(item, lines, {"MediaFormat", "Media Format"});
    appendField(item, lines, {"ListPrice", "List Price"});
    if (item.RatingPersonal != 0)
        appendField(item, lines, {"RatingPersonal", "Rating"});
    appendField(item, lines, {"URL", "URL"});
    if (subject)
        *subject = theSubject;
    return lines;
}

QUrl Send2EMail_URL(const TK3Record& item)
{
    QString subject;
    const QStringList lines = Send2EMail_Lines(item, &subject);
    const QString body = lines.join(QStringLiteral("\r\n"));
    return QUrl(QStringLiteral("mailto:?subject=") + percentEncoded(subject) + QStringLiteral("&body=")
                    + percentEncoded(body),
                QUrl::StrictMode);
}

void Send2EMail(const TK3Record& item)
{
    URLOpenerQOZ::OpenURLQOZ(Send2EMail_URL(item));
}

QString StoreHostSettingKey(int storeIndex)
{
    switch (storeIndex) {
    case 0: return QStringLiteral("StoreHostBestBuy");
    case 1: return QStringLiteral("StoreHostAmazon");
    case 2: return QStringLiteral("StoreHostBarnesAndNoble");
    case 3: return QStringLiteral("StoreHostEBay");
    default: return QString();
    }
}

QString DefaultStoreHost(int storeIndex)
{
    switch (storeIndex) {
    case 0: return QStringLiteral("www.bestbuy.com");
    case 1: return QStringLiteral("www.amazon.com");
    case 2: return QStringLiteral("www.barnesandnoble.com");
    case 3: return QStringLiteral("www.ebay.com");
    default: return QString();
    }
}

QString ViewOn_SearchText(const TK3Record& item)
{
    const QString codes[] = {item.UPC, item.EAN, item.MPN, item.ISBN, item.ISBN13};
    QString firstCode;
    for (const QString& code : codes) {
        if (!code.isEmpty()) {
            firstCode = code;
            break;
        }
    }
    if (CorePreferences::GetPrefsBoolValue(QStringLiteral("PreferBarcodesWhenUsingViewOn")))
        return firstCode.isEmpty() ? item.Title : firstCode;
    return item.Title.isEmpty() ? firstCode : item.Title;
}

QUrl ViewOn_URL(const TK3Record& item, int storeIndex)
{
    if (storeIndex < 0 || storeIndex > 3)
        return QUrl();
    const QString text = ViewOn_SearchText(item);
    if (text.isEmpty())
        return QUrl();
    QString host = CorePreferences::GetPrefsStrValue(StoreHostSettingKey(storeIndex)).trimmed();
    if (host.isEmpty() || !isPlainHost(host))
        host = DefaultStoreHost(storeIndex);
    QString address = QStringLiteral("http://") + host + QLatin1String(kStorePaths[storeIndex]) + percentEncoded(text);
    if (storeIndex == 3)
        address += QStringLiteral("&_sacat=0&_from=R40");
    return QUrl(address, QUrl::StrictMode);
}

void ViewOn(const TK3Record& item, int storeIndex)
{
    const QUrl url = ViewOn_URL(item, storeIndex);
    if (url.isValid())
        URLOpenerQOZ::OpenURLQOZ(url);
}

} // namespace TK3RecordNaming

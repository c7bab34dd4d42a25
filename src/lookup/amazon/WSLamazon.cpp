#include "WSLamazon.h"

#include "CorePreferences.h"
#include "CredentialStore.h"
#include "ExtensionDate.h"
#include "ExtensionGraphics.h"
#include "FolderItemExtension.h"
#include "Logging.h"
#include "RuntimeException.h"
#include "SearcherHelpers.h"
#include "SortLibrary.h"
#include "CaseSensitiveStringComparator.h"
#include "URLOpenerQOZ.h"
#include "WSLamazonXML.h"
#include "WSLglobals.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/hmac.h>

using namespace WSLamazonXML;

namespace {

const QString kNoExactMatches = QStringLiteral("AWS.ECommerceService.NoExactMatches");
const QString kGroupsWithBrowseNodes = QStringLiteral(
    "ItemAttributes,BrowseNodes,Images,EditorialReview,Reviews,SalesRank,Tracks,Offers,Accessories,Similarities,"
    "Small,Request");
const QString kGroupsWithoutBrowseNodes = QStringLiteral(
    "ItemAttributes,Images,EditorialReview,Reviews,SalesRank,Tracks,Offers,Accessories,Similarities,Small,Request");

// A transport message may quote the address; the query carries the key and the signature.
QString withoutQueries(QString message)
{
    static const QRegularExpression query(QStringLiteral("\\?[^\\s\"'<>]*"));
    return message.replace(query, QString());
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- regions ----

WSLamazon::Region WSLamazon::RegionFor(const QString& site)
{
    if (site == QLatin1String("uk") || site == QLatin1String("UK"))
        return {QStringLiteral("UnitedKingdom"), QStringLiteral("webservices.amazon.co.uk"), QStringLiteral("www.amazon.co.uk")};
    if (site == QLatin1String("de") || site == QLatin1String("DE"))
        return {QStringLiteral("Germany"), QStringLiteral("webservices.amazon.de"), QStringLiteral("www.amazon.de")};
    if (site == QLatin1String("fr") || site == QLatin1String("FR"))
        return {QStringLiteral("France"), QStringLiteral("webservices.amazon.fr"), QStringLiteral("www.amazon.fr")};
    if (site == QLatin1String("ca") || site == QLatin1String("CA"))
        return {QStringLiteral("Canada"), QStringLiteral("webservices.amazon.ca"), QStringLiteral("www.amazon.ca")};
    if (site == QLatin1String("jp") || site == QLatin1String("JP"))
        return {QStringLiteral("Japan"), QStringLiteral("webservices.amazon.co.jp"), QStringLiteral("www.amazon.co.jp")};
    return {QStringLiteral("UnitedStates"), QStringLiteral("webservices.amazon.com"), QStringLiteral("www.amazon.com")};
}

QString WSLamazon::SettingKey(const Region& region, const QString& what)
{
    return QStringLiteral("WebFinderAmazon") + region.name + what;
}

QString WSLamazon::EndpointHost(const Region& region)
{
    const QString host = CorePreferences::GetPrefsStrValue(SettingKey(region, QStringLiteral("Host")));
    return host.isEmpty() ? region.defaultHost : host;
}

QString WSLamazon::StoreHost(const Region& region)
{
    const QString host = CorePreferences::GetPrefsStrValue(SettingKey(region, QStringLiteral("StoreHost")));
    return host.isEmpty() ? region.defaultStoreHost : host;
}

// ---- signing ----

QString WSLamazon::URLEncode(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString WSLamazon::CanonicalQuery(const QStringList& keys, const QStringList& values)
{
    if (values.size() < keys.size())
        throw InvalidArgumentException(QStringLiteral("A request parameter has no value."));
    QStringList pairs;
    pairs.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        pairs << URLEncode(keys.at(i)) + QLatin1Char('=') + URLEncode(values.at(i));
    SortLibrary::Sort(pairs, CaseSensitiveStringComparator());
    return pairs.join(QLatin1Char('&'));
}

QString WSLamazon::StringToSign(const QString& host, const QString& query)
{
    return QStringLiteral("GET\n") + host.toLower() + QStringLiteral("\n/onca/xml\n") + query;
}

QString WSLamazon::Signature(const QByteArray& secret, const QString& stringToSign)
{
    const QByteArray data = stringToSign.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.constData(), int(secret.size()),
              reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()), digest, &length))
        throw RuntimeException(QStringLiteral("The request could not be signed."));
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toBase64());
}

// ---- life ----

WSLamazon::WSLamazon(QObject* parent)
    : HTTPSocketQOZ(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    connect(this, &HTTPSocketQOZ::Error, this, &WSLamazon::Event_Error);
}

WSLamazon::~WSLamazon()
{
    CloseQOZ();
    dropImageFile();
}

void WSLamazon::ClearCache(bool all)
{
    ErrorCodeString.clear();
    ErrorMessage.clear();
    QueryCode.clear();
    QueryMessage.clear();
    if (all) {
        TotalResults = 0;
        TotalPages = 0;
        Item.clear();
    }
}

// ---- the request ----

void WSLamazon::SendAmazonRequestQOZ(const QStringList& keys, const QStringList& values, const QString& site,
                                     qint64 kind)
{
    ReqSite = site;
    ReqKind = kind;
    ClearCache(kind != kOffers);

    const Region region = RegionFor(site);
    const QString secret = CredentialStore::Read(SettingKey(region, QStringLiteral("Secret")));
    if (secret.isEmpty()) {
        emit AmazonErrorMsg(QStringLiteral("missingElements"),
                            QStringLiteral("Missing Amazon \"secret\" in Preferences. This is required."));
        emit SearchComplete();
        return;
    }
    QStringList allKeys{QStringLiteral("Service"), QStringLiteral("AWSAccessKeyId"), QStringLiteral("AssociateTag")};
    QStringList allValues{QStringLiteral("AWSECommerceService"),
                          CredentialStore::Read(SettingKey(region, QStringLiteral("Key"))),
                          CorePreferences::GetPrefsStrValue(SettingKey(region, QStringLiteral("Tag")))};
    allKeys << QStringLiteral("Version") << QStringLiteral("Timestamp");
    allValues << QStringLiteral("2013-08-01") << ExtensionDate::ISO8601TimeStampQOZ(m_clock().toUTC());
    if (values.size() < keys.size())
        throw InvalidArgumentException(QStringLiteral("A request parameter has no value."));
    allKeys << keys;
    allValues << values.mid(0, keys.size());

    const QString host = EndpointHost(region);
    const QString query = CanonicalQuery(allKeys, allValues);
    const QString signature = Signature(secret.toUtf8(), StringToSign(host, query));
    startGet(QStringLiteral("http://") + host + QStringLiteral("/onca/xml?") + query + QStringLiteral("&Signature=")
                 + URLEncode(signature),
             nullptr);
}

void WSLamazon::startGet(const QString& address, const FolderItem* file)
{
    LikelyBusy = true;
    const auto clearBusy = qScopeGuard([this] { LikelyBusy = false; });
    const QString secure = EnsureHTTPS(address);
    try {
        if (file)
            Send(QStringLiteral("GET"), secure, *file, m_timeoutSeconds);
        else
            Send(QStringLiteral("GET"), secure, m_timeoutSeconds);
    } catch (const UnsupportedOperationException& refused) {
        Event_Error(refused);
    }
}

QString WSLamazon::GetSearchIndex(qint64 /*kind*/, const QString& /*site*/)
{
    IsBlended = false;
    return QStringLiteral("All");
}

void WSLamazon::GetGroupsItem(QStringList& keys, QStringList& values) const
{
    keys << QStringLiteral("Condition");
    values << QStringLiteral("New");
    if (!IsBlended) {
        keys << QStringLiteral("MerchantId");
        values << QStringLiteral("Amazon");
    }
    keys << QStringLiteral("ResponseGroup");
    values << (EnableBrowseNodes ? kGroupsWithBrowseNodes : kGroupsWithoutBrowseNodes);
}

void WSLamazon::GetGroupsList(QStringList& keys, QStringList& values) const
{
    keys << QStringLiteral("Condition") << QStringLiteral("MerchantId") << QStringLiteral("ResponseGroup");
    values << QStringLiteral("New") << QStringLiteral("Amazon")
           << (EnableBrowseNodes ? kGroupsWithBrowseNodes : kGroupsWithoutBrowseNodes);
}

void WSLamazon::GetGroupsOffer(QStringList& keys, QStringList& values) const
{
    keys << QStringLiteral("Condition") << QStringLiteral("MerchantId") << QStringLiteral("Availability")
         << QStringLiteral("ResponseGroup");
    values << QStringLiteral("All") << QStringLiteral("All") << QStringLiteral("Available")
           << QStringLiteral("OfferFull,Request");
}

// ---- searches and lookups ----

void WSLamazon::itemRequest(const QString& operation, const QStringList& ownKeys, const QStringList& ownValues,
                            std::optional<bool> blended, qint64 page, const QString& site, qint64 kind)
{
    QStringList keys{QStringLiteral("Operation")};
    QStringList values{operation};
    keys << ownKeys;
    values << ownValues;
    if (blended)
        IsBlended = *blended;
    GetGroupsItem(keys, values);
    keys << QStringLiteral("ItemPage");
    values << QString::number(page);
    CurrentPage = page;
    SendAmazonRequestQOZ(keys, values, site, kind);
}

void WSLamazon::KeywordSearch(const QString& keywords, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Keywords")},
                {index, keywords}, true, page, site, kKeywords);
}

void WSLamazon::AuthorSearch(const QString& author, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Author")},
                {index, author}, std::nullopt, page, site, kAuthor);
}

void WSLamazon::ArtistSearch(const QString& artist, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Artist")},
                {index, artist}, std::nullopt, page, site, kArtist);
}

void WSLamazon::ActorSearch(const QString& actor, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Actor")},
                {index, actor}, std::nullopt, page, site, kActor);
}

void WSLamazon::DirectorSearch(const QString& director, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Director")},
                {index, director}, std::nullopt, page, site, kDirector);
}

void WSLamazon::ManufacturerSearch(const QString& manufacturer, qint64 category, const QString& site, qint64 page)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("Manufacturer")},
                {index, manufacturer}, std::nullopt, page, site, kManufacturer);
}

void WSLamazon::TextStreamSearch(const QString& text, qint64 category, const QString& site)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemSearch"), {QStringLiteral("SearchIndex"), QStringLiteral("TextStream")},
                {index, text}, std::nullopt, 1, site, kTextStream);
}

void WSLamazon::ASINSearch(const QString& asin, const QString& site)
{
    itemRequest(QStringLiteral("ItemLookup"), {QStringLiteral("IdType"), QStringLiteral("ItemId")},
                {QStringLiteral("ASIN"), asin}, std::nullopt, 1, site, kASIN);
}

void WSLamazon::UPCSearch(const QString& upc, qint64 category, const QString& site)
{
    // The Canadian site has no lookup by UPC: the code is searched as keywords there.
    if (site == QLatin1String("CA") || site == QLatin1String("ca")) {
        KeywordSearch(upc, category, site, 1);
        return;
    }
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemLookup"),
                {QStringLiteral("IdType"), QStringLiteral("SearchIndex"), QStringLiteral("ItemId")},
                {QStringLiteral("UPC"), index, upc}, true, 1, site, kUPC);
}

void WSLamazon::EANSearch(const QString& ean, qint64 category, const QString& site)
{
    const QString index = GetSearchIndex(category, site);
    itemRequest(QStringLiteral("ItemLookup"),
                {QStringLiteral("IdType"), QStringLiteral("SearchIndex"), QStringLiteral("ItemId")},
                {QStringLiteral("EAN"), index, ean}, true, 1, site, kUPC);
}

void WSLamazon::ISBNSearch(const QString& isbn, const QString& site)
{
    const QString index = GetSearchIndex(0, site);
    itemRequest(QStringLiteral("ItemLookup"),
                {QStringLiteral("IdType"), QStringLiteral("SearchIndex"), QStringLiteral("ItemId")},
                {QStringLiteral("ISBN"), index, isbn}, true, 1, site, kISBN);
}

void WSLamazon::SimilaritySearch(const QString& asin, const QString& site)
{
    itemRequest(QStringLiteral("SimilarityLookup"), {QStringLiteral("ItemId"), QStringLiteral("SimilarityType")},
                {asin, QStringLiteral("Random")}, std::nullopt, 1, site, kSimilarity);
}

// ---- answers ----

pugi::xpath_node_set WSLamazon::select(const pugi::xml_node& context, const QString& path)
{
    const QByteArray utf8 = path.toUtf8();
    try {
        return Query(utf8.constData()).evaluate_node_set(context);
    } catch (const pugi::xpath_exception& failure) {
        throw XMLException(QString::fromUtf8(failure.what()));
    }
}

void WSLamazon::ConnectionContentReceived(const QString& /*address*/, qint64 /*status*/, const QByteArray& content)
{
    bool searchCompleted = false;
    try {
        handleContent(content, searchCompleted);
    } catch (const XMLException&) {
        if (!searchCompleted)
            emit SearchComplete();
        WSLglobals::DeveloperErrorMsg(QStringLiteral("XML Error in PageReceived"), WSLglobals::XMLErrorMessage());
    } catch (const NilObjectException&) {
        if (!searchCompleted)
            emit SearchComplete();
        WSLglobals::DeveloperErrorMsg(QStringLiteral("NOE Error in PageReceived"), WSLglobals::NilObjectErrorMessage());
    } catch (const std::exception& failure) {
        qCInfo(lcStackhaven).noquote() << "Amazon answer not read:" << failure.what();
        if (!searchCompleted)
            emit SearchComplete();
    }
}

void WSLamazon::handleContent(const QByteArray& content, bool& searchCompleted)
{
    auto complete = [&] {
        searchCompleted = true;
        emit SearchComplete();
    };
    ClearCache(false);
    if (content.isEmpty()) {
        emit AmazonErrorMsg(QStringLiteral("errNoData"), QStringLiteral("No data returned in PageReceived."));
        complete();
        return;
    }
    const std::shared_ptr<pugi::xml_document> document = Load(content);
    if (!document) {
        emit AmazonErrorMsg(QStringLiteral("xmlParseErr"), QStringLiteral("XML data structure could not be parsed."));
        complete();
        return;
    }
    const pugi::xml_node root = document->document_element();
    if (NameIs(root, "ItemSearchErrorResponse")) {
        const pugi::xml_node error = root.child("Error");
        const QString code = Read(error, "Code").value_or(QString());
        const QString message = Read(error, "Message").value_or(QString());
        if (!sameText(code, kNoExactMatches)) {
            emit AmazonErrorMsg(code, message);
            complete();
            return;
        }
    }

    QString itemsRoot;
    switch (ReqKind) {
    case kASIN:
    case kUPC:
    case kISBN:
        itemsRoot = QStringLiteral("ItemLookupResponse");
        break;
    case kSimilarity:
        itemsRoot = QStringLiteral("SimilarityLookupResponse");
        break;
    case kKeywords:
    case kAuthor:
    case kArtist:
    case kActor:
    case kDirector:
    case kTextStream:
    case kManufacturer:
        itemsRoot = QStringLiteral("ItemSearchResponse");
        break;
    case kOffers:
        OffersXMLResults = document;
        ParseOffers(ReqItemNum);
        emit PageReceived(true);
        return;
    case kCartAdd:
    case kCartModify:
    case kCartRemove:
    case kCartGet:
    case kCartClear:
    case kCartAddMulti: {
        ShoppingCart_Clear();
        CartXMLResults = document;
        QString name;
        if (ReqKind == kCartAdd || ReqKind == kCartAddMulti)
            name = CartExists ? QStringLiteral("CartAddResponse") : QStringLiteral("CartCreateResponse");
        else if (ReqKind == kCartGet)
            name = QStringLiteral("CartGetResponse");
        else if (ReqKind == kCartClear)
            name = QStringLiteral("CartClearResponse");
        else
            name = QStringLiteral("CartModifyResponse");
        ShoppingCart_Parse(name);
        emit PageReceived(false);
        return;
    }
    default:
        emit PageReceived(false);
        return;
    }
    RawXMLResults = document;
    ParseSearchItem(itemsRoot);
    complete();
    emit PageReceived(false);
}

void WSLamazon::ParseErrorMsg(const pugi::xpath_node_set& errors)
{
    const bool read = WSLglobals::ReadStep("ParseErrorMsg", [&] {
        const pugi::xml_node first = errors.empty() ? pugi::xml_node() : errors.first().node();
        ErrorCodeString = Read(first, "Code").value_or(QStringLiteral("No Error Code Reported"));
        ErrorMessage = Read(first, "Message").value_or(QStringLiteral("No Error Message Details Reported"));
    });
    if (read)
        emit AmazonErrorMsg(ErrorCodeString, ErrorMessage);
}

void WSLamazon::ParseQueryMsg(const pugi::xpath_node_set& remarks)
{
    const bool read = WSLglobals::ReadStep("ParseQueryMsg", [&] {
        const pugi::xml_node first = remarks.empty() ? pugi::xml_node() : remarks.first().node();
        QueryCode = Read(first, "Keywords").value_or(QStringLiteral("No Query Code Reported"));
        QueryMessage = Read(first, "Message").value_or(QStringLiteral("No Query Message Details Reported"));
    });
    if (read)
        emit AmazonQueryMsg(QueryCode, QueryMessage);
}

void WSLamazon::readSearchAnswer(const char* place, const QString& base, const QString& itemsPath)
{
    WSLglobals::ReadStep(place, [&] {
        if (!RawXMLResults)
            throw NilObjectException(QStringLiteral("No answer document."));
        const pugi::xml_node document = *RawXMLResults;
        const pugi::xpath_node_set errors = select(document, base + QStringLiteral("/Request/Errors/Error"));
        if (!errors.empty())
            ParseErrorMsg(errors);
        const pugi::xpath_node_set remarks = select(document, base + QStringLiteral("/CorrectedQuery"));
        if (!remarks.empty())
            ParseQueryMsg(remarks);
        const pugi::xpath_node_set results = select(document, base + QStringLiteral("/TotalResults"));
        if (!results.empty() && IsTextNode(results.first().node().first_child()))
            TotalResults = ToInt64(Text(results.first().node().first_child().value()));
        const pugi::xpath_node_set pages = select(document, base + QStringLiteral("/TotalPages"));
        if (!pages.empty() && IsTextNode(pages.first().node().first_child()))
            TotalPages = ToInt64(Text(pages.first().node().first_child().value()));
        else
            TotalPages = 1;
        // Read to the end without yielding: the user cannot start another request midway.
        qsizetype added = 0;
        for (const pugi::xpath_node& found : select(document, itemsPath)) {
            if (added++ == SearcherHelpers::kMostHitsPerAnswer)
                break;
            auto item = std::make_shared<WSLamazonItem>();
            Item.append(item);
            item->FromSite = ReqSite;
            item->Parse(found.node(), false);
        }
    });
}

void WSLamazon::ParseSearchItem(const QString& root)
{
    readSearchAnswer("ParseSearchItem", root + QStringLiteral("/Items"), root + QStringLiteral("/Items/Item"));
}

void WSLamazon::ParseSearchList()
{
    readSearchAnswer("ParseSearchList", QStringLiteral("ListLookupResponse/Lists"),
                     QStringLiteral("ListLookupResponse/Lists/List/ListItem/Item"));
}

// ---- connection failures ----

void WSLamazon::Event_Error(const RuntimeException& failure)
{
    if (LikelyBusy)
        Disconnect();
    if (ReqKind == kImage)
        dropImageFile();
    ErrorCodeString = QStringLiteral("errConnection");
    ErrorMessage = withoutQueries(failure.Message);
    emit Error(failure.ErrorNumber);
}

// ---- pictures ----

void WSLamazon::GetImage(const QString& size, qint64 itemNum)
{
    ClearCache(false);
    ReqKind = kImage;
    ReqItemNum = itemNum;
    ReqImgSize = size;
    if (itemNum < 0 || itemNum >= Item.size() || !Item.at(itemNum))
        throw InvalidArgumentException(QStringLiteral("There is no item at that position."));
    const WSLamazonItem& item = *Item.at(itemNum);
    const std::shared_ptr<WSLamazonImage>& image = sameText(size, QStringLiteral("Small"))    ? item.ImageSmall
                                                   : sameText(size, QStringLiteral("Medium")) ? item.ImageMedium
                                                                                               : item.ImageLarge;
    if (!image)
        throw InvalidArgumentException(QStringLiteral("The item has no image of that size."));
    // Only web addresses are fetched: an answer must not make the client read other schemes.
    const QUrl url(image->URL, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (image->URL.isEmpty() || !url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        emit AmazonErrorMsg(QStringLiteral("errImageSizeInvalid"),
                            QStringLiteral("Amazon's ") + size
                                + QStringLiteral(" image data for the selected item does not contain a valid image "
                                                 "URL. Please try a different image size."));
        return;
    }
    dropImageFile();
    m_imageFile = FolderItemExtension::GetTempFolderItemQOZ(true, QStringLiteral(".jpg"));
    if (m_imageFile.isNull()) {
        Event_Error(RuntimeException(QStringLiteral("No temporary file could be made for the picture.")));
        return;
    }
    const FolderItem file = m_imageFile;
    startGet(image->URL, &file);
}

void WSLamazon::dropImageFile()
{
    if (!m_imageFile.isNull())
        QFile::remove(m_imageFile.path());
    m_imageFile = FolderItem();
}

void WSLamazon::ConnectionFileReceived(const QString& /*address*/, qint64 /*status*/, const FolderItem& file)
{
    if (ReqKind != kImage || file.isNull()) {
        emit DownloadComplete();
        return;
    }
    try {
        QImage picture(file.path());
        if (!picture.isNull())
            picture = ExtensionGraphics::CloneQOZ(picture);
        if (!picture.isNull() && picture.width() != 1) {
            StoreImage(picture, ReqImgSize, ReqItemNum);
            SelectedImage = picture;
        } else {
            SelectedImage = QImage();
        }
    } catch (const std::exception&) {
        SelectedImage = QImage();
    }
    QFile::remove(file.path());
    if (m_imageFile.path() == file.path())
        m_imageFile = FolderItem();
    emit DownloadComplete();
}

void WSLamazon::StoreImage(const QImage& pict, const QString& size, qint64 itemNum)
{
    if (pict.isNull() || itemNum < 0 || itemNum >= Item.size() || !Item.at(itemNum))
        return;
    WSLamazonItem& item = *Item.at(itemNum);
    std::shared_ptr<WSLamazonImage> image;
    if (sameText(size, QStringLiteral("Small")))
        image = item.ImageSmall;
    else if (sameText(size, QStringLiteral("Medium")))
        image = item.ImageMedium;
    else if (sameText(size, QStringLiteral("Large")))
        image = item.ImageLarge;
    if (image)
        image->Pict = pict;
}

// ---- offers ----

void WSLamazon::GetOffers(const QString& asin, const QString& site, qint64 itemNum, qint64 page)
{
    QStringList keys{QStringLiteral("Operation"), QStringLiteral("IdType"), QStringLiteral("ItemId")};
    QStringList values{QStringLiteral("ItemLookup"), QStringLiteral("ASIN"), asin};
    ReqItemNum = itemNum;
    GetGroupsOffer(keys, values);
    keys << QStringLiteral("ItemPage");
    values << QString::number(page);
    CurrentPage = page;
    SendAmazonRequestQOZ(keys, values, site, kOffers);
}

void WSLamazon::ParseOffers(qint64 itemNum)
{
    WSLglobals::ReadStep("ParseOffers", [&] {
        if (!OffersXMLResults)
            throw NilObjectException(QStringLiteral("No answer document."));
        const pugi::xml_node document = *OffersXMLResults;
        const pugi::xpath_node_set errors = select(document, QStringLiteral("ItemLookupResponse/Items/Request/Errors/Error"));
        if (!errors.empty())
            ParseErrorMsg(errors);
        const pugi::xpath_node_set remarks = select(document, QStringLiteral("ItemLookupResponse/Items/CorrectedQuery"));
        if (!remarks.empty())
            ParseQueryMsg(remarks);
        if (itemNum < 0 || itemNum >= Item.size() || !Item.at(itemNum))
            return;
        WSLamazonItem& item = *Item.at(itemNum);
        item.ClearOffers();
        const pugi::xml_node summary = First(document, "ItemLookupResponse/Items/Item/OfferSummary");
        if (summary)
            item.ParseOfferSummary(summary);
        const pugi::xml_node offers = First(document, "ItemLookupResponse/Items/Item/Offers");
        if (offers)
            item.ParseOffers(offers);
    });
}

// ---- the remote cart ----

bool WSLamazon::refuseWithoutCart()
{
    if (CartExists)
        return false;
    emit AmazonErrorMsg(QStringLiteral("errCartDoesNotExist"),
                        QStringLiteral("A shopping cart for this country does not exist yet."));
    return true;
}

void WSLamazon::cartRequest(const QStringList& keys, const QStringList& values, const QString& site, qint64 kind)
{
    SendAmazonRequestQOZ(keys, values, site, kind);
}

void WSLamazon::ShoppingCart_AddItemID(const QString& offerListingID, const QString& country)
{
    CartCountry = country;
    QStringList keys;
    QStringList values;
    if (CartExists) {
        keys << QStringLiteral("Operation") << QStringLiteral("CartId") << QStringLiteral("HMAC");
        values << QStringLiteral("CartAdd") << CartID << CartHMAC;
    } else {
        keys << QStringLiteral("Operation");
        values << QStringLiteral("CartCreate");
    }
    keys << QStringLiteral("Item.1.OfferListingId") << QStringLiteral("Item.1.Quantity");
    values << offerListingID << QStringLiteral("1");
    cartRequest(keys, values, country, kCartAdd);
}

void WSLamazon::ShoppingCart_AddMulti(const QString& offerListingIDs, const QString& country)
{
    CartCountry = country;
    QStringList keys;
    QStringList values;
    if (CartExists) {
        keys << QStringLiteral("Operation") << QStringLiteral("CartId") << QStringLiteral("HMAC");
        values << QStringLiteral("CartAdd") << CartID << CartHMAC;
    } else {
        keys << QStringLiteral("Operation");
        values << QStringLiteral("CartCreate");
    }
    const QStringList entries = QString(offerListingIDs).remove(QLatin1Char(' ')).split(QLatin1Char(','));
    for (qsizetype n = 1; n <= entries.size(); ++n) {
        const QString prefix = QStringLiteral("Item.") + QString::number(n);
        keys << prefix + QStringLiteral(".OfferListingId") << prefix + QStringLiteral(".Quantity");
        values << entries.at(n - 1) << QStringLiteral("1");
    }
    cartRequest(keys, values, country, kCartAddMulti);
}

void WSLamazon::ShoppingCart_ModifyQuantity(const QString& cartItemID, const QString& quantity)
{
    if (refuseWithoutCart())
        return;
    cartRequest({QStringLiteral("Operation"), QStringLiteral("CartId"), QStringLiteral("HMAC"),
                 QStringLiteral("Item.1.CartItemId"), QStringLiteral("Item.1.Quantity")},
                {QStringLiteral("CartModify"), CartID, CartHMAC, cartItemID, quantity}, CartCountry, kCartModify);
}

void WSLamazon::ShoppingCart_RemoveItem(const QString& cartItemID)
{
    if (refuseWithoutCart())
        return;
    cartRequest({QStringLiteral("Operation"), QStringLiteral("CartId"), QStringLiteral("HMAC"),
                 QStringLiteral("Item.1.CartItemId"), QStringLiteral("Item.1.Quantity")},
                {QStringLiteral("CartModify"), CartID, CartHMAC, cartItemID, QStringLiteral("0")}, CartCountry,
                kCartRemove);
}

void WSLamazon::ShoppingCart_Get(const QString& country)
{
    CartCountry = country;
    if (refuseWithoutCart())
        return;
    cartRequest({QStringLiteral("Operation"), QStringLiteral("CartId"), QStringLiteral("HMAC")},
                {QStringLiteral("CartGet"), CartID, CartHMAC}, country, kCartGet);
}

void WSLamazon::ShoppingCart_EmptyCart()
{
    if (refuseWithoutCart())
        return;
    cartRequest({QStringLiteral("Operation"), QStringLiteral("CartId"), QStringLiteral("HMAC")},
                {QStringLiteral("CartClear"), CartID, CartHMAC}, CartCountry, kCartClear);
}

void WSLamazon::ShoppingCart_Clear()
{
    ErrorCodeString.clear();
    ErrorMessage.clear();
    CartItem.clear();
    CartPurchaseURL.clear();
}

bool WSLamazon::ShoppingCart_Checkout()
{
    if (CartItem.isEmpty())
        return false;
    // The purchase page lives on the store's own web site; an answer must not send the user anywhere
    // else, nor over plain http.
    const QUrl url(CartPurchaseURL, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https")
        || !sameText(url.host(), StoreHost(RegionFor(CartCountry)))) {
        qCInfo(lcStackhaven).noquote() << "Cart purchase address refused:"
                                       << url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString();
        return false;
    }
    return URLOpenerQOZ::OpenURLQOZ(url);
}

void WSLamazon::ShoppingCart_Parse(const QString& name)
{
    WSLglobals::ReadStep("ParseCart", [&] {
        if (!CartXMLResults)
            throw NilObjectException(QStringLiteral("No answer document."));
        const pugi::xml_node document = *CartXMLResults;
        const pugi::xpath_node_set errors = select(document, name + QStringLiteral("/Cart/Request/Errors/Error"));
        if (!errors.empty())
            ParseErrorMsg(errors);
        auto single = [&](const QString& suffix) -> std::optional<QString> {
            const pugi::xpath_node_set found = select(document, name + suffix);
            if (found.empty() || !IsTextNode(found.first().node().first_child()))
                return std::nullopt;
            return Text(found.first().node().first_child().value());
        };
        const std::optional<QString> id = single(QStringLiteral("/Cart/CartId"));
        const std::optional<QString> hmac = single(QStringLiteral("/Cart/HMAC"));
        if (id)
            CartID = *id;
        if (hmac)
            CartHMAC = *hmac;
        if (auto value = single(QStringLiteral("/Cart/PurchaseURL")))
            CartPurchaseURL = *value;
        if (auto value = single(QStringLiteral("/Cart/SubTotal/FormattedPrice")))
            CartSubTotal = *value;
        if (auto value = single(QStringLiteral("/Cart/SubTotal/CurrencyCode")))
            CartCurrency = *value;
        for (const pugi::xpath_node& found : select(document, name + QStringLiteral("/Cart/CartItems/CartItem"))) {
            auto line = std::make_shared<WSLamazonCartItem>();
            CartItem.append(line);
            line->Parse(found.node());
        }
        // Only an answer that names the cart makes it known: a failed creation must not leave a
        // cart behind that every later addition would be refused for.
        if (id && hmac && !id->isEmpty() && !hmac->isEmpty())
            CartExists = true;
    });
}

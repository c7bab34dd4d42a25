#pragma once

#include "FolderItem.h"
#include "HTTPSocketQOZ.h"
#include "WSLamazonCartItem.h"
#include "WSLamazonItem.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <optional>

// The client of the Amazon product-advertising service: signed GET requests, XML answers.
//
// One client carries one request at a time. Every operation builds its parameters as two parallel
// lists and hands them to SendAmazonRequestQOZ, which adds the common parameters, signs the
// byte-sorted query with the region's secret (HMAC-SHA256) and sends it. The answer is read by the
// kind of the request (ReqKind) into the result properties, and the events below report it.
//
// A search or lookup ends in exactly one SearchComplete or one Error. Region hosts and store hosts
// are settings; the access key and the secret come from the credential store. No signed address and
// no secret is ever logged or shown.
class WSLamazon : public HTTPSocketQOZ
{
    Q_OBJECT

public:
    // Request kinds (ReqKind).
    enum : qint64 {
        kImage = 0,
        kASIN = 1,
        kKeywords = 2,
        kAuthor = 3,
        kArtist = 4,
        kActor = 5,
        kDirector = 6,
        kManufacturer = 7,
        kUPC = 8,
        kSimilarity = 9,
        kISBN = 12,
        kTextStream = 13,
        kOffers = 20,
        kCartAdd = 30,
        kCartModify = 31,
        kCartRemove = 32,
        kCartGet = 33,
        kCartClear = 34,
        kCartAddMulti = 35,
    };

    // One region of the service: its name in the setting keys and its built-in hosts.
    struct Region {
        QString name;        // "UnitedStates", "UnitedKingdom", ...
        QString defaultHost; // the web-service endpoint
        QString defaultStoreHost; // the store's web site, where the cart's purchase page lives
    };
    // The region of a site code ("UK"/"uk", "DE", "FR", "CA", "JP"; anything else is the US).
    static Region RegionFor(const QString& site);
    // Settings: "WebFinderAmazon" + region + "Host" / "StoreHost" / "Tag"; the credential store:
    // "WebFinderAmazon" + region + "Key" / "Secret".
    static QString SettingKey(const Region& region, const QString& what);
    static QString EndpointHost(const Region& region);
    static QString StoreHost(const Region& region);

    // ---- signing, pure ----
    // RFC 3986 percent-encoding of the UTF-8 bytes (a space is %20).
    static QString URLEncode(const QString& text);
    // "key=value" pairs, encoded, byte-sorted, joined with "&". values must be at least as long as
    // keys (InvalidArgumentException otherwise); extra values are ignored.
    static QString CanonicalQuery(const QStringList& keys, const QStringList& values);
    // "GET\n" + host in lower case + "\n/onca/xml\n" + query.
    static QString StringToSign(const QString& host, const QString& query);
    // Base64 of HMAC-SHA256(secret, stringToSign): 44 characters, not yet URL-encoded.
    static QString Signature(const QByteArray& secret, const QString& stringToSign);

    explicit WSLamazon(QObject* parent = nullptr);
    ~WSLamazon() override;

    // Seams: the clock of the time stamp (UTC), the time-out of every request in seconds.
    using Clock = std::function<QDateTime()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    void SetTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }

    // ---- properties ----
    QString ErrorMessage;
    std::shared_ptr<pugi::xml_document> RawXMLResults;
    qint64 TotalResults = 0;
    qint64 ReqKind = 0;
    QImage SelectedImage;
    bool IsBlended = false;
    qint64 TotalPages = 0;
    qint64 CurrentPage = 0;
    QString CartID;
    QString CartHMAC;
    bool CartExists = false;
    std::shared_ptr<pugi::xml_document> CartXMLResults;
    QString CartCountry;
    QString CartPurchaseURL;
    QList<std::shared_ptr<WSLamazonItem>> Item;
    QList<std::shared_ptr<WSLamazonCartItem>> CartItem;
    qint64 ReqItemNum = 0;
    QString ReqImgSize;
    std::shared_ptr<pugi::xml_document> OffersXMLResults;
    QString ErrorCodeString;
    QString QueryCode;
    QString QueryMessage;
    QString CartSubTotal;
    QString CartCurrency;
    bool EnableBrowseNodes = false;
    QString ReqSite;

    // ---- searches and lookups ----
    virtual void KeywordSearch(const QString& keywords, qint64 category, const QString& site, qint64 page);
    virtual void ASINSearch(const QString& asin, const QString& site);
    // Empties the error and query texts; with all also the items and the counts.
    virtual void ClearCache(bool all);
    virtual void AuthorSearch(const QString& author, qint64 category, const QString& site, qint64 page);
    virtual void ArtistSearch(const QString& artist, qint64 category, const QString& site, qint64 page);
    virtual void ActorSearch(const QString& actor, qint64 category, const QString& site, qint64 page);
    virtual void DirectorSearch(const QString& director, qint64 category, const QString& site, qint64 page);
    virtual void ManufacturerSearch(const QString& manufacturer, qint64 category, const QString& site, qint64 page);
    virtual void UPCSearch(const QString& upc, qint64 category, const QString& site);
    virtual void SimilaritySearch(const QString& asin, const QString& site);
    virtual void TextStreamSearch(const QString& text, qint64 category, const QString& site);

    // ---- the remote cart ----
    virtual void ShoppingCart_AddItemID(const QString& offerListingID, const QString& country);
    virtual void ShoppingCart_ModifyQuantity(const QString& cartItemID, const QString& quantity);
    virtual void ShoppingCart_RemoveItem(const QString& cartItemID);
    virtual void ShoppingCart_Get(const QString& country);
    virtual void ShoppingCart_EmptyCart();
    virtual void ShoppingCart_Clear();
    // Opens the purchase page through the program's opener when the cart has lines and the address
    // is https on the store host of the cart's region. True when it was handed on.
    virtual bool ShoppingCart_Checkout();

    // ---- pictures and offers ----
    // Downloads the picture of item itemNum in the size "Small", "Medium" or "Large" (other texts:
    // the large one, stored nowhere). Only http and https addresses are fetched. Throws
    // InvalidArgumentException for an index outside Item or an item without that image.
    virtual void GetImage(const QString& size, qint64 itemNum);
    virtual void GetOffers(const QString& asin, const QString& site, qint64 itemNum, qint64 page);
    virtual void ShoppingCart_AddMulti(const QString& offerListingIDs, const QString& country);
    virtual void ISBNSearch(const QString& isbn, const QString& site);
    virtual void EANSearch(const QString& ean, qint64 category, const QString& site);

    // ---- the request ----
    void SendAmazonRequestQOZ(const QStringList& keys, const QStringList& values, const QString& site, qint64 kind);
    QString GetSearchIndex(qint64 kind, const QString& site);
    void GetGroupsItem(QStringList& keys, QStringList& values) const;
    void GetGroupsList(QStringList& keys, QStringList& values) const;
    void GetGroupsOffer(QStringList& keys, QStringList& values) const;

    // ---- the readers ----
    void ParseSearchItem(const QString& root);
    void ParseSearchList();
    void ParseErrorMsg(const pugi::xpath_node_set& errors);
    void ParseQueryMsg(const pugi::xpath_node_set& remarks);
    void ParseOffers(qint64 itemNum);
    void ShoppingCart_Parse(const QString& name);
    void StoreImage(const QImage& pict, const QString& size, qint64 itemNum);

signals:
    void PageReceived(bool offers);
    void DownloadComplete();
    void AmazonErrorMsg(const QString& code, const QString& message);
    void AmazonQueryMsg(const QString& code, const QString& message);
    void SearchComplete();
    // The connection failed; ErrorCodeString is "errConnection" and ErrorMessage the reason.
    void Error(qint64 errorNumber);

protected:
    void ConnectionContentReceived(const QString& address, qint64 status, const QByteArray& content) override;
    void ConnectionFileReceived(const QString& address, qint64 status, const FolderItem& file) override;
    virtual void Event_Error(const RuntimeException& failure);

private:
    void itemRequest(const QString& operation, const QStringList& ownKeys, const QStringList& ownValues,
                     std::optional<bool> blended, qint64 page, const QString& site, qint64 kind);
    void startGet(const QString& address, const FolderItem* file);
    void readSearchAnswer(const char* place, const QString& base, const QString& itemsPath);
    void cartRequest(const QStringList& keys, const QStringList& values, const QString& site, qint64 kind);
    bool refuseWithoutCart();
    void dropImageFile();
    void handleContent(const QByteArray& content, bool& searchCompleted);
    static pugi::xpath_node_set select(const pugi::xml_node& context, const QString& path);

    Clock m_clock;
    int m_timeoutSeconds = 60;
    FolderItem m_imageFile;
};

#pragma once

#include "Dictionary.h"
#include "WSLamazonImage.h"
#include "WSLamazonListItem.h"
#include "WSLamazonOffer.h"
#include "WSLamazonTrack.h"
#include "ZAVAmazonReview.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <memory>

// One product of an Amazon answer ("Item" element): identity and links, titles and credits, codes,
// prices and offers, dimensions, images, reviews, tracks, related products and browse nodes. Texts
// are kept as the answer gives them; counts are whole numbers clamped to their range.
//
// Every parser catches and reports its own failures and goes on with the next element; a reading
// that stopped early anywhere in the item sets Incomplete, so the lookup can tell a partial item
// from a whole one.
class WSLamazonItem
{
public:
    WSLamazonItem();
    virtual ~WSLamazonItem() = default;
    WSLamazonItem(const WSLamazonItem&) = delete;
    WSLamazonItem& operator=(const WSLamazonItem&) = delete;

    // Fills the record from one "Item" element: resets the lists and the own-offer fields, then
    // walks the children by name (letter case ignored). blended reads an "Offers" child as the offer
    // list instead of the item's own offer. A null node changes nothing.
    virtual void Parse(const pugi::xml_node& node, bool blended);
    // The offer summary ("OfferSummary"), the offer list ("Offers") and their reset.
    virtual void ParseOfferSummary(const pugi::xml_node& node);
    virtual void ParseOffers(const pugi::xml_node& node);
    virtual void ClearOffers();

    // Joiners: the entries of one list, separator between consecutive entries only.
    virtual QString GetAllActors(const QString& separator) const;
    virtual QString GetAllArtists(const QString& separator) const;
    virtual QString GetAllAuthors(const QString& separator) const;
    virtual QString GetAllDirectors(const QString& separator) const;
    // "Number. Title" per track.
    virtual QString GetAllTracks(const QString& separator) const;
    // Each creator's name, with " (role)" when withRoles.
    virtual QString GetAllCreators(const QString& separator, bool withRoles) const;
    // "<B>source:</B> content" per editorial review.
    virtual QString GetAllEditorials(const QString& separator) const;
    virtual QString GetAllLanguages(const QString& separator) const;
    virtual QString GetAllFormats(const QString& separator) const;
    virtual QString GetAllFeatures(const QString& separator) const;
    virtual QString GetAllPlatforms(const QString& separator) const;
    // The browse-node names in the order their ids were first met.
    virtual QString GetAllBrowseNodeNames(const QString& separator) const;

    QList<std::shared_ptr<WSLamazonListItem>> Accessory;
    QStringList Artist;
    QStringList Author;
    QString Availability;
    QStringList Actor;
    QString Category;
    QStringList Director;
    QString ESRB;
    QStringList Feature;
    std::shared_ptr<WSLamazonImage> ImageLarge;
    std::shared_ptr<WSLamazonImage> ImageMedium;
    std::shared_ptr<WSLamazonImage> ImageSmall;
    QString ISBN;
    QString ASIN;
    QString ListPrice;
    QString Manufacturer;
    QString Binding;
    qint64 ReviewsTotal = 0;
    QString OurPrice;
    QString Title;
    QString URL;
    QString Publisher;
    QString ReleaseDate;
    QString SalesRank;
    QList<std::shared_ptr<WSLamazonListItem>> Similar;
    QString UPC;
    QList<std::shared_ptr<WSLamazonTrack>> Track;
    QString EAN;
    QStringList Format;
    QString Label;
    QString Studio;
    qint64 ReviewsTotalPages = 0;
    QList<std::shared_ptr<WSLamazonListItem>> Editorial;
    QList<std::shared_ptr<WSLamazonListItem>> Creator;
    QStringList Language;
    QString OfferListingID;
    QString SavedAmount;
    QString SavedPercentage;
    qint64 Quantity = 0;
    QList<std::shared_ptr<ZAVAmazonReview>> Review;
    QString OffersCurrency;
    QString OffersLowestCollect;
    QString OffersLowestNew;
    QString OffersLowestUsed;
    qint64 OffersTotal = 0;
    qint64 OffersTotalCollect = 0;
    qint64 OffersTotalNew = 0;
    qint64 OffersTotalPages = 0;
    qint64 OffersTotalRefurb = 0;
    qint64 OffersTotalUsed = 0;
    QList<std::shared_ptr<WSLamazonOffer>> Offer;
    QString PackageHeight;
    QString PackageWidth;
    QString PackageLength;
    QString PackageWeight;
    QString Brand;
    QString RegionCode;
    QString Edition;
    QString MPN;
    QString AspectRatio;
    QString AudienceRating;
    QString RunningTime;
    QString ItemWidth;
    QString ItemHeight;
    QString ItemLength;
    QString ItemWeight;
    QString Warranty;
    QString Model;
    QStringList Platform;
    QString Genre;
    QString SKU;
    QString MainColor;
    QString Size;
    QString LegalDisclaimer;
    Dictionary BrowseNodes; // browse-node id to name, in the order the ids were first met
    QString FromSite;
    Dictionary LookupDictionary; // "ItemAttributes" child name to its text, in document order
    QString PictureFormat;
    QString AudioFormat;
    QString ListPriceCurrencyCode;
    QString NumberOfPages;
    QString NumberOfDiscs;
    QString NumberOfItems;
    QString NumberOfTracks;
    QString NumberOfIssues;
    float ReviewsAverageRating = 0.0f;
    QString MagazineType;
    QString ProductGroup;

    // Some reading of this item stopped early (reported and logged): the fields hold what was read.
    bool Incomplete = false;

private:
    void ParseAttributes(const pugi::xml_node& node);
    void ParseTracks(const pugi::xml_node& node);
    void ParseAmazonOffer(const pugi::xml_node& node);
    void ParseReviews(const pugi::xml_node& node);
    void ParseDimPackage(const pugi::xml_node& node);
    void ParseDimItems(const pugi::xml_node& node);
    void ParseBrowseNodes(const pugi::xml_node& node);

    void attribute(const pugi::xml_node& child);
    void dimensions(const pugi::xml_node& node, QString& width, QString& height, QString& length, QString& weight);
    // Records the outcome of one reading step: a false one marks the item incomplete.
    void note(bool complete)
    {
        if (!complete)
            Incomplete = true;
    }
};

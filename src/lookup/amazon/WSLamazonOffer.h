#pragma once

#include <QString>

#include <pugixml.hpp>

// One offer among an Amazon item's offers: the seller (a merchant or a seller), the condition and
// the listing's terms. Prices stay display texts.
class WSLamazonOffer
{
public:
    virtual ~WSLamazonOffer() = default;

    // Reads the offer's paths below an "Offer" element; the seller's values overwrite the merchant's.
    // A null node changes nothing. False when the reading stopped early (it is then reported).
    virtual bool Parse(const pugi::xml_node& node);

    QString Price;
    QString PriceCurrency;
    QString SellerID;
    float SellerRating = 0.0f;
    qint64 SellerFeedback = 0;
    QString Condition;
    QString OfferListingID;
    QString Availability;
    qint64 Quantity = 0;
    QString SellerName;
    QString SellerState;
    QString SellerCountry;
    QString ConditionSub;
    QString ConditionNote;
    QString ExchangeID;
    QString SavedAmount;
    QString SavedPercentage;
};

#include "WSLamazonOffer.h"

#include "WSLamazonXML.h"
#include "WSLglobals.h"

bool WSLamazonOffer::Parse(const pugi::xml_node& node)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep("Item.Offer.Parse", [&] {
        using namespace WSLamazonXML;
        auto text = [&](const char* path, QString& field) {
            if (auto value = Read(node, path))
                field = *value;
        };
        // A merchant or seller group counts only when its identifier element is there, empty or not.
        if (First(node, "Merchant/MerchantId")) {
            text("Merchant/MerchantId", SellerID);
            text("Merchant/Name", SellerName);
            if (auto value = Read(node, "Merchant/AverageFeedbackRating"))
                SellerRating = ToFloat(*value);
            if (auto value = Read(node, "Merchant/TotalFeedback"))
                SellerFeedback = ToInt64(*value);
        }
        if (First(node, "Seller/SellerId")) {
            text("Seller/SellerId", SellerID);
            text("Seller/Nickname", SellerName);
            text("Seller/Location/State", SellerState);
            text("Seller/Location/Country", SellerCountry);
            if (auto value = Read(node, "Seller/AverageFeedbackRating"))
                SellerRating = ToFloat(*value);
            if (auto value = Read(node, "Seller/TotalFeedback"))
                SellerFeedback = ToInt64(*value);
        }
        text("OfferAttributes/Condition", Condition);
        text("OfferAttributes/SubCondition", ConditionSub);
        text("OfferAttributes/ConditionNote", ConditionNote);
        text("OfferListing/OfferListingId", OfferListingID);
        text("OfferListing/ExchangeId", ExchangeID);
        text("OfferListing/Price/FormattedPrice", Price);
        text("OfferListing/Price/CurrencyCode", PriceCurrency);
        text("OfferListing/AmountSaved/FormattedPrice", SavedAmount);
        if (auto value = Read(node, "OfferListing/PercentageSaved"))
            SavedPercentage = *value + QLatin1Char('%');
        text("OfferListing/Availability", Availability);
        if (auto value = Read(node, "OfferListing/Quantity"))
            Quantity = ToInt64(*value);
    });
}

#include "WSLamazonCartItem.h"

#include "WSLamazonXML.h"
#include "WSLglobals.h"

bool WSLamazonCartItem::Parse(const pugi::xml_node& node)
{
    if (!node)
        return true;
    const bool complete = WSLglobals::ReadStep("CartItem.Parse", [&] {
        using namespace WSLamazonXML;
        auto text = [&](const char* path, QString& field) {
            if (auto value = Read(node, path))
                field = *value;
        };
        text("CartItemId", ID);
        text("ASIN", ASIN);
        text("MerchantId", MerchantID);
        text("SellerId", SellerID);
        if (auto value = Read(node, "Quantity"))
            Quantity = ToInt64(*value);
        text("Title", Title);
        text("ProductGroup", Category);
        text("Price/FormattedPrice", Price);
        text("Price/CurrencyCode", PriceCurrency);
    });
    if (!complete)
        Incomplete = true;
    return complete;
}

#pragma once

#include <QString>

#include <pugixml.hpp>

// One line of the remote shopping cart that the Amazon service keeps for the program.
class WSLamazonCartItem
{
public:
    virtual ~WSLamazonCartItem() = default;

    // Single-value reads of a "CartItem" element. A null node changes nothing. When the reading
    // stops early it is reported, Incomplete is set and false is returned.
    virtual bool Parse(const pugi::xml_node& node);

    QString ASIN;
    QString ID;
    qint64 Quantity = 0;
    QString Price;
    QString Title;
    QString MerchantID;
    QString SellerID;
    QString Category;
    QString PriceCurrency;
    // The line's reading stopped early: the fields hold what was read up to the failure.
    bool Incomplete = false;
};

#include "WSLamazonItem.h"

#include "RuntimeException.h"
#include "WSLamazonXML.h"
#include "WSLglobals.h"

#include <QHash>

using namespace WSLamazonXML;

namespace {

// The joiners' one rule: the separator stands between consecutive entries only.
template <typename List, typename Entry>
QString joined(const List& list, const QString& separator, Entry entryText)
{
    QString result;
    bool first = true;
    for (const auto& entry : list) {
        if (!first)
            result += separator;
        result += entryText(entry);
        first = false;
    }
    return result;
}

QString joinedTexts(const QStringList& list, const QString& separator)
{
    return joined(list, separator, [](const QString& text) { return text; });
}

// What an "ItemAttributes" child does, by its name (letter case ignored).
enum class AttributeAction { Store, Append, Creator, ItemDimensions, PackageDimensions, Languages, ListPrice, Quantity };

struct AttributeRow {
    const char* name;
    AttributeAction action;
    QString WSLamazonItem::*text = nullptr;
    QStringList WSLamazonItem::*list = nullptr;
};

const QHash<QByteArray, AttributeRow>& attributeRows()
{
    static const QHash<QByteArray, AttributeRow> rows = [] {
        using A = AttributeAction;
        using I = WSLamazonItem;
        const AttributeRow table[] = {
            {"Actor", A::Append, nullptr, &I::Actor},
            {"Artist", A::Append, nullptr, &I::Artist},
            {"ASIN", A::Store, &I::ASIN},
            {"AspectRatio", A::Store, &I::AspectRatio},
            {"AudienceRating", A::Store, &I::AudienceRating},
            {"AudioFormat", A::Store, &I::AudioFormat},
            {"Author", A::Append, nullptr, &I::Author},
            {"Availability", A::Store, &I::Availability},
            {"Binding", A::Store, &I::Binding},
            {"Brand", A::Store, &I::Brand},
            {"Category", A::Store, &I::Category},
            {"Color", A::Store, &I::MainColor},
            {"Creator", A::Creator},
            {"Director", A::Append, nullptr, &I::Director},
            {"EAN", A::Store, &I::EAN},
            {"Edition", A::Store, &I::Edition},
            {"ESRBAgeRating", A::Store, &I::ESRB},
            {"Feature", A::Append, nullptr, &I::Feature},
            {"Format", A::Append, nullptr, &I::Format},
            {"Genre", A::Store, &I::Genre},
            {"Height", A::Store, &I::ItemHeight},
            {"ISBN", A::Store, &I::ISBN},
            {"ItemDimensions", A::ItemDimensions},
            {"Label", A::Store, &I::Label},
            {"Language", A::Languages},
            {"Languages", A::Languages},
            {"LegalDisclaimer", A::Store, &I::LegalDisclaimer},
            {"Length", A::Store, &I::ItemLength},
            {"ListPrice", A::ListPrice},
            {"MagazineType", A::Store, &I::MagazineType},
            {"Manufacturer", A::Store, &I::Manufacturer},
            {"Model", A::Store, &I::Model},
            {"MPN", A::Store, &I::MPN},
            {"NumberOfDiscs", A::Store, &I::NumberOfDiscs},
            {"NumberOfIssues", A::Store, &I::NumberOfIssues},
            {"NumberOfItems", A::Store, &I::NumberOfItems},
            {"NumberOfPages", A::Store, &I::NumberOfPages},
            {"NumberOfTracks", A::Store, &I::NumberOfTracks},
            {"OfferListingId", A::Store, &I::OfferListingID},
            {"PackageDimensions", A::PackageDimensions},
            {"PictureFormat", A::Store, &I::PictureFormat},
            {"Platform", A::Append, nullptr, &I::Platform},
            {"ProductGroup", A::Store, &I::ProductGroup},
            {"Publisher", A::Store, &I::Publisher},
            {"Quantity", A::Quantity},
            {"RegionCode", A::Store, &I::RegionCode},
            {"ReleaseDate", A::Store, &I::ReleaseDate},
            {"RunningTime", A::Store, &I::RunningTime},
            {"SalesRank", A::Store, &I::SalesRank},
            {"Size", A::Store, &I::Size},
            {"SKU", A::Store, &I::SKU},
            {"Studio", A::Store, &I::Studio},
            {"Title", A::Store, &I::Title},
            {"UPC", A::Store, &I::UPC},
            {"URL", A::Store, &I::URL},
            {"Warranty", A::Store, &I::Warranty},
            {"Weight", A::Store, &I::ItemWeight},
            {"Width", A::Store, &I::ItemWidth},
        };
        QHash<QByteArray, AttributeRow> byName;
        for (const AttributeRow& row : table)
            byName.insert(QByteArray(row.name).toLower(), row);
        return byName;
    }();
    return rows;
}

} // namespace

WSLamazonItem::WSLamazonItem() = default;

// ---- the item walk ----

void WSLamazonItem::Parse(const pugi::xml_node& node, bool blended)
{
    if (!node)
        return;
    Incomplete = false; // describes this reading of the item
    note(WSLglobals::ReadStep("Item.Parse", [&] {
        Accessory.clear();
        Actor.clear();
        Artist.clear();
        Author.clear();
        Creator.clear();
        Director.clear();
        Editorial.clear();
        Feature.clear();
        Language.clear();
        Review.clear();
        Similar.clear();
        Track.clear();
        OfferListingID.clear();
        OurPrice.clear();
        Availability.clear();
        Quantity = 0;
        ClearOffers();

        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            const bool hasChildren = bool(child.first_child());
            if (NameIs(child, "Accessories")) {
                for (pugi::xml_node grandchild = child.first_child(); grandchild; grandchild = grandchild.next_sibling()) {
                    auto entry = std::make_shared<WSLamazonListItem>();
                    note(entry->ParseAccessory(grandchild));
                    Accessory.append(entry);
                }
            } else if (NameIs(child, "ASIN")) {
                ASIN = ElementText(child);
            } else if (NameIs(child, "BrowseNodes")) {
                if (hasChildren)
                    ParseBrowseNodes(child);
            } else if (NameIs(child, "CustomerReviews")) {
                if (hasChildren)
                    ParseReviews(child);
            } else if (NameIs(child, "DetailPageURL")) {
                URL = ElementText(child);
            } else if (NameIs(child, "EditorialReviews")) {
                for (pugi::xml_node grandchild = child.first_child(); grandchild; grandchild = grandchild.next_sibling()) {
                    auto entry = std::make_shared<WSLamazonListItem>();
                    note(entry->ParseEditorial(grandchild));
                    Editorial.append(entry);
                }
            } else if (NameIs(child, "ItemAttributes")) {
                if (hasChildren)
                    ParseAttributes(child);
            } else if (NameIs(child, "LargeImage")) {
                ImageLarge = std::make_shared<WSLamazonImage>();
                note(ImageLarge->Parse(child));
            } else if (NameIs(child, "MediumImage")) {
                ImageMedium = std::make_shared<WSLamazonImage>();
                note(ImageMedium->Parse(child));
            } else if (NameIs(child, "OfferSummary")) {
                if (hasChildren)
                    ParseOfferSummary(child);
            } else if (NameIs(child, "Offers")) {
                if (blended && hasChildren)
                    ParseOffers(child);
                else
                    ParseAmazonOffer(child);
            } else if (NameIs(child, "SalesRank")) {
                SalesRank = ElementText(child);
            } else if (NameIs(child, "SimilarProducts")) {
                for (pugi::xml_node grandchild = child.first_child(); grandchild; grandchild = grandchild.next_sibling()) {
                    auto entry = std::make_shared<WSLamazonListItem>();
                    note(entry->ParseSimilar(grandchild));
                    Similar.append(entry);
                }
            } else if (NameIs(child, "SmallImage")) {
                if (hasChildren) {
                    ImageSmall = std::make_shared<WSLamazonImage>();
                    note(ImageSmall->Parse(child));
                }
            } else if (NameIs(child, "Tracks")) {
                if (hasChildren)
                    ParseTracks(child);
            }
            // "ImageSets", "ItemLinks", "ParentASIN" and every other name: nothing.
        }
    }));
}

// ---- attributes ----

void WSLamazonItem::ParseAttributes(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseAttributes", [&] {
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            attribute(child);
    }));
}

void WSLamazonItem::attribute(const pugi::xml_node& child)
{
    const QString text = ElementText(child);
    LookupDictionary.insert(Text(child.name()), text);
    const auto& rows = attributeRows();
    const auto row = rows.constFind(QByteArray(child.name()).toLower());
    if (row == rows.constEnd())
        return;
    switch (row->action) {
    case AttributeAction::Store:
        this->*(row->text) = text;
        break;
    case AttributeAction::Append:
        (this->*(row->list)).append(text);
        break;
    case AttributeAction::Creator: {
        auto entry = std::make_shared<WSLamazonListItem>();
        Creator.append(entry);
        note(entry->ParseCreator(child));
        break;
    }
    case AttributeAction::ItemDimensions:
        ParseDimItems(child);
        break;
    case AttributeAction::PackageDimensions:
        ParseDimPackage(child);
        break;
    case AttributeAction::Quantity:
        Quantity = ToInt64(text);
        break;
    case AttributeAction::Languages:
        // Each "Name" grandchild once, in order of first appearance. An empty "Name" names no
        // language: it is skipped, and must not end the walk and lose every later attribute.
        for (pugi::xml_node language = child.first_child(); language; language = language.next_sibling()) {
            for (pugi::xml_node part = language.first_child(); part; part = part.next_sibling()) {
                if (!NameIs(part, "Name"))
                    continue;
                const QString name = FirstChildValue(part);
                if (!name.trimmed().isEmpty() && !Language.contains(name, Qt::CaseInsensitive))
                    Language.append(name);
            }
        }
        break;
    case AttributeAction::ListPrice:
        // An empty "FormattedPrice" or "CurrencyCode" reads as the empty text, as above.
        for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling()) {
            if (NameIs(part, "FormattedPrice"))
                ListPrice = FirstChildValue(part);
            else if (NameIs(part, "CurrencyCode"))
                ListPriceCurrencyCode = FirstChildValue(part);
        }
        break;
    }
}

// ---- dimensions and browse nodes ----

void WSLamazonItem::dimensions(const pugi::xml_node& node, QString& width, QString& height, QString& length,
                               QString& weight)
{
    const std::pair<const char*, QString*> rows[] = {{"Width", &width}, {"Height", &height}, {"Length", &length},
                                                     {"Weight", &weight}};
    for (const auto& [name, field] : rows) {
        const pugi::xml_node element = First(node, name);
        if (!element)
            continue;
        if (IsTextNode(element.first_child()))
            *field = Text(element.first_child().value());
        const QString units = Text(element.attribute("Units").value());
        if (!units.isEmpty())
            *field += QLatin1Char(' ') + units;
    }
}

void WSLamazonItem::ParseDimItems(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseDimItems",
                              [&] { dimensions(node, ItemWidth, ItemHeight, ItemLength, ItemWeight); }));
}

void WSLamazonItem::ParseDimPackage(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseDimPackage",
                              [&] { dimensions(node, PackageWidth, PackageHeight, PackageLength, PackageWeight); }));
}

void WSLamazonItem::ParseBrowseNodes(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseBrowseNodes", [&] {
        for (const pugi::xpath_node& found : Query("BrowseNode").evaluate_node_set(node)) {
            const auto id = Read(found.node(), "BrowseNodeId");
            if (!id)
                continue;
            const auto name = Read(found.node(), "Name");
            if (!name)
                continue;
            BrowseNodes.insert(*id, *name);
        }
    }));
}

QString WSLamazonItem::GetAllBrowseNodeNames(const QString& separator) const
{
    return joined(BrowseNodes.entries(), separator,
                  [](const Dictionary::Entry& entry) { return entry.value.toString(); });
}

// ---- offers ----

void WSLamazonItem::ClearOffers()
{
    Offer.clear();
    OffersCurrency.clear();
    OffersLowestCollect.clear();
    OffersLowestNew.clear();
    OffersLowestUsed.clear();
    OffersTotal = 0;
    OffersTotalPages = 0;
    OffersTotalCollect = 0;
    OffersTotalNew = 0;
    OffersTotalUsed = 0;
    OffersTotalRefurb = 0;
}

void WSLamazonItem::ParseOfferSummary(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseOfferSummary", [&] {
        auto text = [&](const char* path, QString& field) {
            if (auto value = Read(node, path))
                field = *value;
        };
        auto number = [&](const char* path, qint64& field) {
            if (auto value = Read(node, path))
                field = ToInt64(*value);
        };
        text("LowestNewPrice/FormattedPrice", OffersLowestNew);
        text("LowestUsedPrice/FormattedPrice", OffersLowestUsed);
        text("LowestCollectiblePrice/FormattedPrice", OffersLowestCollect);
        // The used price's currency counts only when no new-price currency element is there at all.
        if (First(node, "LowestNewPrice/CurrencyCode"))
            text("LowestNewPrice/CurrencyCode", OffersCurrency);
        else
            text("LowestUsedPrice/CurrencyCode", OffersCurrency);
        number("TotalNew", OffersTotalNew);
        number("TotalUsed", OffersTotalUsed);
        number("TotalCollectible", OffersTotalCollect);
        number("TotalRefurbished", OffersTotalRefurb);
    }));
}

void WSLamazonItem::ParseAmazonOffer(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseAmazonOffer", [&] {
        if (auto value = Read(node, "TotalOffers"))
            OffersTotal = ToInt64(*value);
        if (auto value = Read(node, "TotalOfferPages"))
            OffersTotalPages = ToInt64(*value);
        for (const pugi::xpath_node& found : Query("Offer").evaluate_node_set(node)) {
            const pugi::xml_node offer = found.node();
            auto text = [&](const char* path, QString& field) {
                if (auto value = Read(offer, path))
                    field = *value;
            };
            text("OfferListing/OfferListingId", OfferListingID);
            text("OfferListing/Price/FormattedPrice", OurPrice);
            text("OfferListing/AmountSaved/FormattedPrice", SavedAmount);
            if (auto value = Read(offer, "OfferListing/PercentageSaved"))
                SavedPercentage = *value + QLatin1Char('%');
            text("OfferListing/Availability", Availability);
            if (auto value = Read(offer, "OfferListing/Quantity"))
                Quantity = ToInt64(*value);
        }
    }));
}

void WSLamazonItem::ParseOffers(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseOffers", [&] {
        if (auto value = Read(node, "TotalOffers"))
            OffersTotal = ToInt64(*value);
        if (auto value = Read(node, "TotalOfferPages"))
            OffersTotalPages = ToInt64(*value);
        for (const pugi::xpath_node& found : Query("Offer").evaluate_node_set(node)) {
            auto offer = std::make_shared<WSLamazonOffer>();
            Offer.append(offer);
            note(offer->Parse(found.node()));
        }
    }));
}

// ---- tracks and reviews ----

void WSLamazonItem::ParseTracks(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseTracks", [&] {
        qint64 position = 0;
        for (const pugi::xpath_node& disc : Query("Disc").evaluate_node_set(node)) {
            ++position;
            QString discText = Text(disc.node().attribute("Number").value());
            if (discText.isEmpty())
                discText = QString::number(position);
            for (const pugi::xpath_node& trackNode : Query("Track").evaluate_node_set(disc.node())) {
                auto track = std::make_shared<WSLamazonTrack>();
                Track.append(track);
                note(track->Parse(trackNode.node(), discText));
            }
        }
    }));
}

void WSLamazonItem::ParseReviews(const pugi::xml_node& node)
{
    if (!node)
        return;
    note(WSLglobals::ReadStep("Item.ParseReviews", [&] {
        if (auto value = Read(node, "AverageRating"))
            ReviewsAverageRating = ToFloat(*value);
        if (auto value = Read(node, "TotalReviews"))
            ReviewsTotal = ToInt64(*value);
        if (auto value = Read(node, "TotalReviewPages"))
            ReviewsTotalPages = ToInt64(*value);
        for (const pugi::xpath_node& found : Query("Review").evaluate_node_set(node)) {
            auto review = std::make_shared<ZAVAmazonReview>();
            Review.append(review);
            note(review->Parse(found.node()));
        }
    }));
}

// ---- joiners ----

QString WSLamazonItem::GetAllActors(const QString& separator) const
{
    return joinedTexts(Actor, separator);
}

QString WSLamazonItem::GetAllArtists(const QString& separator) const
{
    return joinedTexts(Artist, separator);
}

QString WSLamazonItem::GetAllAuthors(const QString& separator) const
{
    return joinedTexts(Author, separator);
}

QString WSLamazonItem::GetAllDirectors(const QString& separator) const
{
    return joinedTexts(Director, separator);
}

QString WSLamazonItem::GetAllTracks(const QString& separator) const
{
    return joined(Track, separator, [](const std::shared_ptr<WSLamazonTrack>& track) {
        return track->Number + QStringLiteral(". ") + track->Title;
    });
}

QString WSLamazonItem::GetAllCreators(const QString& separator, bool withRoles) const
{
    return joined(Creator, separator, [withRoles](const std::shared_ptr<WSLamazonListItem>& creator) {
        return withRoles ? creator->Data + QStringLiteral(" (") + creator->ID + QLatin1Char(')') : creator->Data;
    });
}

QString WSLamazonItem::GetAllEditorials(const QString& separator) const
{
    return joined(Editorial, separator, [](const std::shared_ptr<WSLamazonListItem>& editorial) {
        return QStringLiteral("<B>") + editorial->ID + QStringLiteral(":</B> ") + editorial->Data;
    });
}

QString WSLamazonItem::GetAllLanguages(const QString& separator) const
{
    return joinedTexts(Language, separator);
}

QString WSLamazonItem::GetAllFormats(const QString& separator) const
{
    return joinedTexts(Format, separator);
}

QString WSLamazonItem::GetAllFeatures(const QString& separator) const
{
    return joinedTexts(Feature, separator);
}

QString WSLamazonItem::GetAllPlatforms(const QString& separator) const
{
    return joinedTexts(Platform, separator);
}

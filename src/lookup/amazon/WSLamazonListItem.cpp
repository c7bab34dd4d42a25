#include "WSLamazonListItem.h"

#include "WSLamazonXML.h"
#include "WSLglobals.h"

bool WSLamazonListItem::ParseCreator(const pugi::xml_node& node)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep("Item.Creator.Parse", [&] {
        ID = WSLamazonXML::Text(node.attribute("Role").value());
        const pugi::xml_node first = node.first_child();
        if (WSLamazonXML::IsTextNode(first))
            Data = WSLamazonXML::Text(first.value());
    });
}

bool WSLamazonListItem::parsePair(const pugi::xml_node& node, const char* place, const char* idPath,
                                  const char* dataPath)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep(place, [&] {
        if (auto text = WSLamazonXML::Read(node, idPath))
            ID = *text;
        if (auto text = WSLamazonXML::Read(node, dataPath))
            Data = *text;
    });
}

bool WSLamazonListItem::ParseSimilar(const pugi::xml_node& node)
{
    return parsePair(node, "Item.Similar.Parse", "ASIN", "Title");
}

bool WSLamazonListItem::ParseEditorial(const pugi::xml_node& node)
{
    return parsePair(node, "Item.Editorial.Parse", "Source", "Content");
}

bool WSLamazonListItem::ParseAccessory(const pugi::xml_node& node)
{
    return parsePair(node, "Item.Accessory.Parse", "ASIN", "Title");
}

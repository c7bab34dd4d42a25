#include "WSLamazonImage.h"

#include "WSLamazonXML.h"
#include "WSLglobals.h"

bool WSLamazonImage::Parse(const pugi::xml_node& node)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep("Item.Image.Parse", [&] {
        using namespace WSLamazonXML;
        if (auto text = Read(node, "URL"))
            URL = *text;
        if (auto text = Read(node, "Height"))
            Height = ToInt64(*text);
        if (auto text = Read(node, "Width"))
            Width = ToInt64(*text);
    });
}

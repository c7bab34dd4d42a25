#include "WSLamazonTrack.h"

#include "WSLamazonXML.h"
#include "WSLglobals.h"

bool WSLamazonTrack::Parse(const pugi::xml_node& node, const QString& disc)
{
    if (!node)
        return true;
    return WSLglobals::ReadStep("Item.Track.Parse", [&] {
        Disc = disc;
        Number = WSLamazonXML::Text(node.attribute("Number").value());
        const pugi::xml_node first = node.first_child();
        if (WSLamazonXML::IsTextNode(first))
            Title = WSLamazonXML::Text(first.value());
    });
}

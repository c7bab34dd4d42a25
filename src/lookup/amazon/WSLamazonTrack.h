#pragma once

#include <QString>

#include <pugixml.hpp>

// One track of a music item: its disc, its number and its title, texts as the answer gives them.
class WSLamazonTrack
{
public:
    virtual ~WSLamazonTrack() = default;

    // Disc := disc; Number := the "Number" attribute (always); Title := the element's text when its
    // first child is text. A null node changes nothing. False when the reading stopped early.
    virtual bool Parse(const pugi::xml_node& node, const QString& disc);

    QString Disc;
    QString Title;
    QString Number;
};

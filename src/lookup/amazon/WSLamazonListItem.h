#pragma once

#include <QString>

#include <pugixml.hpp>

// A two-text entry of an Amazon item: a creator (role, name), a similar product or an accessory
// (ASIN, title), or an editorial review (source, content). The list that holds it tells the kind.
class WSLamazonListItem
{
public:
    virtual ~WSLamazonListItem() = default;

    // Each reads one element; a null node changes nothing. They return false when the reading
    // stopped early (it is then reported).
    // ID := the "Role" attribute (always); Data := the element's text when its first child is text.
    virtual bool ParseCreator(const pugi::xml_node& node);
    // ID := "ASIN", Data := "Title" (single-value reads).
    virtual bool ParseSimilar(const pugi::xml_node& node);
    // ID := "Source", Data := "Content".
    virtual bool ParseEditorial(const pugi::xml_node& node);
    // ID := "ASIN", Data := "Title".
    virtual bool ParseAccessory(const pugi::xml_node& node);

    QString ID;
    QString Data;

private:
    bool parsePair(const pugi::xml_node& node, const char* place, const char* idPath, const char* dataPath);
};

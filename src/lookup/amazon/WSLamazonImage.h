#pragma once

#include <QImage>
#include <QString>

#include <pugixml.hpp>

// One product image of an Amazon item: its address and size as the answer states them and, once
// the client has fetched it, the picture.
class WSLamazonImage
{
public:
    virtual ~WSLamazonImage() = default;

    // Reads "URL", "Height" and "Width" (single-value reads; sizes as clamped whole numbers). A null
    // node changes nothing. Returns false when the reading stopped early (it is then reported).
    virtual bool Parse(const pugi::xml_node& node);

    qint64 Width = 0;
    qint64 Height = 0;
    QImage Pict; // null until the client stores the downloaded picture
    QString URL;
};

#pragma once

#include <QImage>

// A picture at normal resolution and its double-resolution twin, the pair that every part of the
// program passes around for drawing on normal and high-density screens. A plain value: QImage
// shares its pixels implicitly, so copies are cheap and holders that only draw share one image.
struct PictureQOZ
{
    PictureQOZ() = default;
    // Keeps both as passed. When exactly one is null it is made from the other, scaled to double
    // or half size.
    PictureQOZ(const QImage& pic, const QImage& pic2x);

    bool isNull() const { return Pic.isNull() && Pic2x.isNull(); }

    QImage Pic;
    QImage Pic2x;
};

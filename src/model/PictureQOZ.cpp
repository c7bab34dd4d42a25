#include "PictureQOZ.h"

PictureQOZ::PictureQOZ(const QImage& pic, const QImage& pic2x)
    : Pic(pic)
    , Pic2x(pic2x)
{
    if (Pic.isNull() && !Pic2x.isNull()) {
        Pic = Pic2x.scaled(qMax(1, Pic2x.width() / 2), qMax(1, Pic2x.height() / 2), Qt::IgnoreAspectRatio,
                           Qt::SmoothTransformation);
    } else if (Pic2x.isNull() && !Pic.isNull()) {
        Pic2x = Pic.scaled(Pic.width() * 2, Pic.height() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
}

#include "GalleryObject.h"

#include "TK3Record.h"

VMRect GalleryObject::SelectionRect() const
{
    if (xSourceItem) {
        switch (xSourceItem->RecordType) {
        case 1:
            return VMRects::VMMakeRect(272, 94, 482, 590);
        case 3:
            return VMRects::VMMakeRect(272, 286, 488, 398);
        case 4:
        case 7:
            return VMRects::VMMakeRect(254, 92, 498, 494);
        case 0:
        case 5:
        case 6:
            return VMRects::VMMakeRect(304, 106, 416, 580);
        default:
            return Picture.isNull() ? VMRect() : VMRects::VMMakeRect(0, 0, Picture.WidthQOZ(), Picture.HeightQOZ());
        }
    }
    if (xSourceBorrower)
        return VMRects::VMMakeRect(114, 70, 792, 618);
    return VMRect();
}

QString GalleryObject::GalleryPictureSuffix() const
{
    return QStringLiteral("GalleryPicture-") + QString::number(CurrentImageFontSize);
}

QString GalleryObject::GalleryPictureSelectedSuffix() const
{
    return QStringLiteral("GalleryPictureSelected-") + QString::number(CurrentImageFontSize);
}

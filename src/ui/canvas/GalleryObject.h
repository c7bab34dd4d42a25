#pragma once

#include "LibraryContents.h"
#include "PictureQOZ.h"
#include "VMRects.h"

#include <QString>

class GalleryViewCanvas;

// One item or borrower as the gallery shows it: the picture of its cell once loaded, the record it
// stands for, and where the cover sits in the full-size cell artwork (1024 points wide).
class GalleryObject
{
public:
    // The whole cell's picture (shelf and box), supplied by the view's picture loader.
    PictureQOZ Picture;
    LibraryContents::ItemPtr xSourceItem;
    LibraryContents::BorrowerPtr xSourceBorrower;
    // Set by the gallery's paint once it has asked for the picture.
    bool HasRequestedLazyLoad = false;
    // The collection's list size the cell was made for.
    qint64 CurrentImageFontSize = 0;
    // The item is on loan. While the object stands in a gallery, set through the gallery's
    // SetDrawAsBorrowed, which keeps its count of the lent covers selected.
    bool DrawAsBorrowed = false;

    const PictureQOZ& Render() const { return Picture; }
    // The cover, portrait or plain picture in the full-size artwork: by the record's kind, the
    // borrower's portrait, or the picture's own size for another kind; all zero without a source.
    VMRect SelectionRect() const;
    QString GalleryPictureSuffix() const;
    QString GalleryPictureSelectedSuffix() const;

private:
    friend class GalleryViewCanvas;
    // The place of the object's cell in the gallery that last took it (an object stands in one
    // cell); the gallery checks that the cell there still holds the object.
    qint64 mCellIndex = -1;
};

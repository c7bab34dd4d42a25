#pragma once

#include <QImage>

// The program's own pictures: simple icons and tile backgrounds drawn in code. Each accessor draws
// its picture on the first call (safely from any thread) and afterwards returns that same picture,
// so every holder shares one image. Callers only draw them, never into them. A name ending in
// "2x" is the double-resolution twin of the name without it.
namespace ProjectImages {

// Generic borrower pictures: 16, 32 and 128 pixels square, twins twice that.
const QImage& picBorrowerIcon16px();
const QImage& picBorrowerIcon16px2x();
const QImage& picBorrowerIcon32px();
const QImage& picBorrowerIcon32px2x();
const QImage& picBorrowerIcon128px();
const QImage& picBorrowerIcon128px2x();

// Backgrounds of a borrower's tile, at double resolution. Box_User2x and Box_User_Selected2x are
// 1018 by 760 pixels with the content area 184, 140, 650, 480; Box_User72px2x is 125 by 98 with
// the content area 13, 12, 99, 74.
const QImage& Box_User2x();
const QImage& Box_User72px2x();
const QImage& Box_User_Selected2x();

// Collection icons: 20 and 32 pixels square, twins twice that.
#define PROJECTIMAGES_COLLECTION_ICON(name)                                                                   \
    const QImage& picIconCollection##name##20px();                                                            \
    const QImage& picIconCollection##name##20px2x();                                                          \
    const QImage& picIconCollection##name##32px();                                                            \
    const QImage& picIconCollection##name##32px2x();
PROJECTIMAGES_COLLECTION_ICON(AllItems)
PROJECTIMAGES_COLLECTION_ICON(Book)
PROJECTIMAGES_COLLECTION_ICON(Miscellaneous)
PROJECTIMAGES_COLLECTION_ICON(Borrowed)
PROJECTIMAGES_COLLECTION_ICON(Movie)
PROJECTIMAGES_COLLECTION_ICON(Music)
PROJECTIMAGES_COLLECTION_ICON(Electronics)
PROJECTIMAGES_COLLECTION_ICON(Software)
PROJECTIMAGES_COLLECTION_ICON(VideoGame)
PROJECTIMAGES_COLLECTION_ICON(Overdue)
PROJECTIMAGES_COLLECTION_ICON(LastImport)
PROJECTIMAGES_COLLECTION_ICON(TrashEmpty)
PROJECTIMAGES_COLLECTION_ICON(Borrowers)
PROJECTIMAGES_COLLECTION_ICON(RecentlyAdded)
PROJECTIMAGES_COLLECTION_ICON(Summary)
PROJECTIMAGES_COLLECTION_ICON(Smart)
PROJECTIMAGES_COLLECTION_ICON()
#undef PROJECTIMAGES_COLLECTION_ICON

} // namespace ProjectImages

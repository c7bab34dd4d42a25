#pragma once

#include <QImage>

class QPainter;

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
// Draws the background of Box_User2x (or of Box_User_Selected2x when selected) in the painter's
// coordinates, so a scaled painter draws it at the size a tile is shown at.
void PaintUserTile(QPainter& painter, bool selected);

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

// Item-kind icons: 16 and 32 pixels square, twins twice that (the drawings of ItemBoxArt::KindIcon).
#define PROJECTIMAGES_RECORD_ICON(name)                                                                       \
    const QImage& picIconRecord##name##16px();                                                                \
    const QImage& picIconRecord##name##16px2x();                                                              \
    const QImage& picIconRecord##name##32px();                                                                \
    const QImage& picIconRecord##name##32px2x();
PROJECTIMAGES_RECORD_ICON(Movie)
PROJECTIMAGES_RECORD_ICON(Book)
PROJECTIMAGES_RECORD_ICON(Music)
PROJECTIMAGES_RECORD_ICON(Electronics)
PROJECTIMAGES_RECORD_ICON(Software)
PROJECTIMAGES_RECORD_ICON(VideoGame)
PROJECTIMAGES_RECORD_ICON(Miscellaneous)
#undef PROJECTIMAGES_RECORD_ICON

// Item boxes at double resolution only (the drawings of ItemBoxArt): the plain box (1024 by 768),
// the selection mark of the gallery (the same size) and the small box of list rows (200 by 200).
#define PROJECTIMAGES_BOX(name)                                                                               \
    const QImage& Box_##name##2x();                                                                           \
    const QImage& Box_##name##_Selected2x();                                                                  \
    const QImage& Box_##name##72px2x();
PROJECTIMAGES_BOX(DVD)
PROJECTIMAGES_BOX(Book)
PROJECTIMAGES_BOX(Disc)
PROJECTIMAGES_BOX(General)
#undef PROJECTIMAGES_BOX

// The gallery shelf at double resolution only, 1024 by 768 (the drawings of ItemBoxArt).
const QImage& shelf2x();
const QImage& shelf_overlay2x();
const QImage& shelf_empty2x();
const QImage& shelf_empty_overlay2x();

// The picture of a drag of several items, or of one without a picture: 256 by 256, double
// resolution only.
const QImage& picGenericBox128px2x();

} // namespace ProjectImages

#include "ProjectImagesGlyphs.h"

#include "ProjectImagesCanvas.h"

namespace ProjectImages {

namespace {

enum class Small {
    Add, Remove, Pencil, Menu, Return, Eye, Previous, Next,
    GeneralItemInfo, SmallFile, Groups, AddressBook,
};

struct SmallFigure {
    Small picture;
    int size;           // points square
    double pen;         // the strokes' width in points
    const char* script; // see ProjectImagesCanvas::Draw; the ink starts dark grey
};

constexpr SmallFigure kSmallFigures[] = {
    {Small::Add, 9, 1, "R 0 4 9 1; R 4 0 1 9"},
    {Small::Remove, 9, 1, "R 0 4 9 1"},
    {Small::Pencil, 9, 1.6, "l 1.5 7.5 7.5 1.5; P 0.5 8.5 0.8 6.6 2.4 8.2"},
    {Small::Menu, 9, 1, "R 0 1 9 1; R 0 4 9 1; R 0 7 9 1"},
    {Small::Return, 16, 1.4, "c 464646; l 12 12 12 6 4 6; l 7 3 4 6 7 9"},
    {Small::Eye, 16, 1.4, "c 464646; q 2 8 8 2 14 8 8 14 2 8; O 6 6 4 4"},
    {Small::Previous, 9, 1, "P 6.5 0.5 6.5 8.5 1.5 4.5"},
    {Small::Next, 9, 1, "P 2.5 0.5 2.5 8.5 7.5 4.5"},
    {Small::GeneralItemInfo, 16, 1, "c 3b7dd8; O 1 1 14 14; c ffffff; O 7 3.5 2 2; R 7 6.5 2 6.5 0.5"},
    {Small::SmallFile, 16, 1, "c ffffff; P 3 1.5 10 1.5 13 4.5 13 14.5 3 14.5; c 7a7a7a;"
                              "p 3 1.5 10 1.5 13 4.5 13 14.5 3 14.5; l 10 1.5 10 4.5 13 4.5;"
                              "l 5.5 7.5 10.5 7.5; l 5.5 10 10.5 10; l 5.5 12.5 9 12.5"},
    {Small::Groups, 16, 1, "c 7fb3d9; O 8.5 2 5 5; P 6.5 13 7.5 8 14.5 8 15.5 13; c 2c7fb8; O 3 3.5 5.5 5.5;"
                           "P 0.5 15 1.5 9.5 9.5 9.5 10.5 15"},
    {Small::AddressBook, 16, 1, "c a0522d; R 3 1 11 14 1.5; c ffffff; O 6.8 3.5 3.5 3.5; P 5.5 11.5 6.5 8 10.5 8 11.5 11.5;"
                                "c 6b3a1e; R 1.5 3.5 3 1; R 1.5 7.5 3 1; R 1.5 11.5 3 1"},
};

QImage drawSmall(Small picture, int scale)
{
    for (const SmallFigure& figure : kSmallFigures) {
        if (figure.picture != picture)
            continue;
        ProjectImagesCanvas canvas(figure.size, figure.size, scale);
        canvas.Draw(figure.script, QColor(0x40, 0x40, 0x40), figure.pen);
        return canvas.take();
    }
    return QImage();
}

} // namespace

#define PROJECTIMAGES_SMALL_PICTURE(accessor, picture)                                                        \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage image = drawSmall(Small::picture, 1);                                            \
        return image;                                                                                         \
    }                                                                                                         \
    const QImage& accessor##2x()                                                                              \
    {                                                                                                         \
        static const QImage image = drawSmall(Small::picture, 2);                                            \
        return image;                                                                                         \
    }

PROJECTIMAGES_SMALL_PICTURE(picGlyphAdd, Add)
PROJECTIMAGES_SMALL_PICTURE(picGlyphRemove, Remove)
PROJECTIMAGES_SMALL_PICTURE(picGlyphPencil, Pencil)
PROJECTIMAGES_SMALL_PICTURE(picGlyphMenu, Menu)
PROJECTIMAGES_SMALL_PICTURE(picGlyphReturn, Return)
PROJECTIMAGES_SMALL_PICTURE(picGlyphEye, Eye)
PROJECTIMAGES_SMALL_PICTURE(picGlyphPrevious, Previous)
PROJECTIMAGES_SMALL_PICTURE(picGlyphNext, Next)
PROJECTIMAGES_SMALL_PICTURE(picIconGeneralItemInfo16px, GeneralItemInfo)
PROJECTIMAGES_SMALL_PICTURE(picIconSmallFile16px, SmallFile)
PROJECTIMAGES_SMALL_PICTURE(picIconGroups, Groups)
PROJECTIMAGES_SMALL_PICTURE(picAddressBook, AddressBook)

} // namespace ProjectImages

#undef PROJECTIMAGES_SMALL_PICTURE

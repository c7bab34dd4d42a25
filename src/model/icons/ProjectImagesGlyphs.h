#pragma once

#include <QImage>

// Small pictures drawn in code like the program's other own pictures, each with its
// double-resolution twin ("2x", twice the pixel size). Drawn on first use, safely from any thread,
// and shared afterwards.
namespace ProjectImages {

// The glyphs of the small button bars under lists. Add, remove, edit, menu, previous and next are
// 9 by 9; return and view (the eye) are 16 by 16. All fit a bar 23 points high.
const QImage& picGlyphAdd();
const QImage& picGlyphAdd2x();
const QImage& picGlyphRemove();
const QImage& picGlyphRemove2x();
const QImage& picGlyphPencil();
const QImage& picGlyphPencil2x();
const QImage& picGlyphMenu();
const QImage& picGlyphMenu2x();
const QImage& picGlyphReturn();
const QImage& picGlyphReturn2x();
const QImage& picGlyphEye();
const QImage& picGlyphEye2x();
const QImage& picGlyphPrevious();
const QImage& picGlyphPrevious2x();
const QImage& picGlyphNext();
const QImage& picGlyphNext2x();

// Row icons of lists, 16 by 16: the fields every kind shares, a file, an address-book group and
// the whole address book.
const QImage& picIconGeneralItemInfo16px();
const QImage& picIconGeneralItemInfo16px2x();
const QImage& picIconSmallFile16px();
const QImage& picIconSmallFile16px2x();
const QImage& picIconGroups();
const QImage& picIconGroups2x();
const QImage& picAddressBook();
const QImage& picAddressBook2x();

} // namespace ProjectImages

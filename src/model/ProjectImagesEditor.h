#pragma once

#include <QImage>

// The pictures of the item editor, drawn in code like the program's other own pictures, each with
// its double-resolution twin ("2x", twice the pixel size). Drawn on first use, safely from any
// thread, and shared afterwards.
namespace ProjectImages {

// The page buttons of the editor's toolbar: 32 by 32, a grey glyph ("Normal") and the same glyph
// in the highlight colour ("Selected") for the page that is shown.
#define PROJECTIMAGES_TOOLBAR_PICTURE(name)                                                                   \
    const QImage& picToolbar##name##Normal();                                                                 \
    const QImage& picToolbar##name##Normal2x();                                                               \
    const QImage& picToolbar##name##Selected();                                                               \
    const QImage& picToolbar##name##Selected2x();
PROJECTIMAGES_TOOLBAR_PICTURE(About)
PROJECTIMAGES_TOOLBAR_PICTURE(Details)
PROJECTIMAGES_TOOLBAR_PICTURE(Tunora)
PROJECTIMAGES_TOOLBAR_PICTURE(Cheats)
PROJECTIMAGES_TOOLBAR_PICTURE(Inventory)
PROJECTIMAGES_TOOLBAR_PICTURE(Reviews)
PROJECTIMAGES_TOOLBAR_PICTURE(Ownership)
PROJECTIMAGES_TOOLBAR_PICTURE(Borrowing)
PROJECTIMAGES_TOOLBAR_PICTURE(Additional)
#undef PROJECTIMAGES_TOOLBAR_PICTURE

// The add and remove glyphs of the small button bars under the editor's lists: 9 by 9.
const QImage& picGlyphAdd();
const QImage& picGlyphAdd2x();
const QImage& picGlyphRemove();
const QImage& picGlyphRemove2x();

} // namespace ProjectImages

#pragma once

#include <QImage>

// The pictures of the preferences window, drawn in code like the program's other own pictures,
// each with its double-resolution twin. The Borrowing button shares the item editor's pictures.
namespace ProjectImages {

// The pane buttons of the preferences toolbar: 32 by 32, a grey glyph ("Normal") and the same glyph
// in the highlight colour ("Selected") for the pane that is shown.
#define PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(name)                                                       \
    const QImage& picToolbar##name##Normal();                                                                 \
    const QImage& picToolbar##name##Normal2x();                                                               \
    const QImage& picToolbar##name##Selected();                                                               \
    const QImage& picToolbar##name##Selected2x();
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(General)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(AutoComplete)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(WebFinder)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Items)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Updates)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Debug)
#undef PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE

// The edit and menu glyphs of the small button bars under lists: 9 by 9.
const QImage& picGlyphPencil();
const QImage& picGlyphPencil2x();
const QImage& picGlyphMenu();
const QImage& picGlyphMenu2x();

} // namespace ProjectImages

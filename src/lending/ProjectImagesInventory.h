#pragma once

#include <QImage>

// The pane buttons of the scanning window's toolbar, drawn in code like the program's other own
// pictures: 32 by 32, a grey glyph ("Normal") and the same glyph in the highlight colour
// ("Selected"), each with its double-resolution twin. The Options button uses the preferences
// window's General pictures.
namespace ProjectImages {

#define PROJECTIMAGES_INVENTORY_TOOLBAR_PICTURE(name)                                                         \
    const QImage& picToolbar##name##Normal();                                                                 \
    const QImage& picToolbar##name##Normal2x();                                                               \
    const QImage& picToolbar##name##Selected();                                                               \
    const QImage& picToolbar##name##Selected2x();
PROJECTIMAGES_INVENTORY_TOOLBAR_PICTURE(Scanner)
PROJECTIMAGES_INVENTORY_TOOLBAR_PICTURE(Hardware)
PROJECTIMAGES_INVENTORY_TOOLBAR_PICTURE(Logs)
#undef PROJECTIMAGES_INVENTORY_TOOLBAR_PICTURE

} // namespace ProjectImages

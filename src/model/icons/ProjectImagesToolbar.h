#pragma once

#include "PictureQOZ.h"

#include <QImage>

// The button pictures of the windows' toolbars, 32 by 32 points, each with its double-resolution
// twin ("2x", 64 by 64). A page button has a grey "Normal" picture and a "Selected" one in the
// highlight colour for the page on view; a command button has one picture. Drawn in code on first
// use, safely from any thread, and shared afterwards.
namespace ProjectImages {

// The bases with a Normal and a Selected picture. CSV is one of them but is listed apart: its
// selected twin is spelt picToolbarCSVSelected2X.
#define PROJECTIMAGES_TOOLBAR_TWO_STATE(X)                                                                    \
    X(General) X(Borrowing) X(AutoComplete) X(WebFinder) X(Items) X(Updates) X(Debug) X(Delicious) X(Bruji)    \
    X(Tunora) X(Apps) X(Text) X(HTML) X(Dorrisan) X(About) X(Details) X(Cheats) X(Inventory) X(Reviews)      \
    X(Ownership) X(Additional) X(AddressBook) X(History) X(Scanner) X(Hardware) X(Logs)
// The bases of the command buttons, one picture each.
#define PROJECTIMAGES_TOOLBAR_ONE_STATE(X)                                                                    \
    X(Add) X(ApplyDownloadedData) X(AutoFillImage) X(DownloadImage) X(Previous) X(Next)

#define PROJECTIMAGES_TOOLBAR_DECLARE_TWO(name)                                                               \
    const QImage& picToolbar##name##Normal();                                                                 \
    const QImage& picToolbar##name##Normal2x();                                                               \
    const QImage& picToolbar##name##Selected();                                                               \
    const QImage& picToolbar##name##Selected2x();
#define PROJECTIMAGES_TOOLBAR_DECLARE_ONE(name)                                                               \
    const QImage& picToolbar##name();                                                                         \
    const QImage& picToolbar##name##2x();
PROJECTIMAGES_TOOLBAR_TWO_STATE(PROJECTIMAGES_TOOLBAR_DECLARE_TWO)
PROJECTIMAGES_TOOLBAR_ONE_STATE(PROJECTIMAGES_TOOLBAR_DECLARE_ONE)
#undef PROJECTIMAGES_TOOLBAR_DECLARE_TWO
#undef PROJECTIMAGES_TOOLBAR_DECLARE_ONE

const QImage& picToolbarCSVNormal();
const QImage& picToolbarCSVNormal2x();
const QImage& picToolbarCSVSelected();
const QImage& picToolbarCSVSelected2X();

// Every base, for windows that build their buttons from a table.
#define PROJECTIMAGES_TOOLBAR_ENUM(name) name,
enum class ToolbarBase { PROJECTIMAGES_TOOLBAR_TWO_STATE(PROJECTIMAGES_TOOLBAR_ENUM) CSV,
                         PROJECTIMAGES_TOOLBAR_ONE_STATE(PROJECTIMAGES_TOOLBAR_ENUM) };
#undef PROJECTIMAGES_TOOLBAR_ENUM

// A new pair of a base's pictures: the Normal pair, or with selected the Selected pair. A one-state
// base gives its one pair either way.
PictureQOZ ToolbarPairQOZ(ToolbarBase base, bool selected = false);

} // namespace ProjectImages

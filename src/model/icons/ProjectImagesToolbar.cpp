#include "ProjectImagesToolbar.h"

#include "ProjectImagesCanvas.h"

namespace ProjectImages {

namespace {

enum class Look { Normal, Selected, Command };

struct ToolbarFigure {
    ToolbarBase base;
    const char* script; // in the 32-point square, see ProjectImagesCanvas::Draw
};

// One figure per base; the looks differ in ink only.
constexpr ToolbarFigure kToolbarFigures[] = {
    // Preferences panes.
    {ToolbarBase::General, "o 9 9 14 14; o 13.5 13.5 5 5; k 16 16 7 12 8"},
    {ToolbarBase::Borrowing, "l 5 11 25 11; l 20 6 25 11 20 16; l 27 22 7 22; l 12 17 7 22 12 27"},
    {ToolbarBase::AutoComplete, "r 4 5 24 8 2; l 8 9 15 9; l 18 7 18 11; l 8 18 24 18; l 8 22.5 24 22.5; l 8 27 18 27"},
    {ToolbarBase::WebFinder, "o 4 4 18 18; l 4 13 22 13; o 9.5 4 7 18; w 3; l 21 21 28 28"},
    {ToolbarBase::Items, "r 5 15 22 12 2; r 9 5 14 10 2; l 13 21 19 21"},
    {ToolbarBase::Updates, "a 6 6 20 20 60 300; l 21 7.5 21.5 2.5; l 21 7.5 26 9"},
    {ToolbarBase::Debug, "o 10 9 12 18; l 10 17 22 17; l 10 12 5 10; l 22 12 27 10; l 10 18 5 16; l 22 18 27 16;"
                         "l 10 24 5 22; l 22 24 27 22; l 13 9 11 5; l 19 9 21 5"},
    // Import sources.
    {ToolbarBase::Delicious, "r 4 4 24 24 2; l 4 16 28 16; R 7 7 3 9; R 11 8.5 3 7.5; R 15 6.5 2.5 9.5;"
                             "P 19 16 21.5 7 24.5 7.8 22 16; R 7 19 3 9; R 11 20.5 4 7.5; R 17 19 3 9; R 21.5 21 3 7"},
    {ToolbarBase::Bruji, "l 16 8 16 27; p 16 8 10 5 4 7 4 25 10 23 16 27; p 16 8 22 5 28 7 28 25 22 23 16 27;"
                         "l 7 11 13 12.5; l 7 15.5 13 17; l 19 12.5 25 11; l 19 17 25 15.5"},
    {ToolbarBase::Tunora, "l 12 22 12 7 24 5 24 19; O 6 19 6 5; O 18 16 6 5"},
    {ToolbarBase::Apps, "r 5 5 9 9 2; r 18 5 9 9 2; r 5 18 9 9 2; R 17 17 11 11 2"},
    {ToolbarBase::CSV, "r 4 6 24 20 2; l 4 12.5 28 12.5; l 4 19 28 19; l 12 6 12 26; l 20 6 20 26"},
    {ToolbarBase::Text, "p 8 4 19 4 25 10 25 28 8 28; l 19 4 19 10 25 10; l 11 15 22 15; l 11 19 22 19; l 11 23 18 23"},
    // Export pages.
    {ToolbarBase::HTML, "l 11 9 4 16 11 23; l 21 9 28 16 21 23; l 18 7 14 25"},
    {ToolbarBase::Dorrisan, "o 7 4 18 7; l 7 7.5 7 24.5; l 25 7.5 25 24.5; a 7 21 18 7 180 180; a 7 14 18 7 180 180"},
    // Item editor pages.
    {ToolbarBase::About, "o 4 4 24 24; O 14.5 8.5 3 3; R 14.5 13.5 3 10 1"},
    {ToolbarBase::Details, "r 7 4 18 24 2; l 11 10 21 10; l 11 14.5 21 14.5; l 11 19 21 19; l 11 23.5 17 23.5"},
    {ToolbarBase::Cheats, "r 3 10 26 14 7; l 9 17 13 17; l 11 15 11 19; O 20 14 2.5 2.5; O 23 17.5 2.5 2.5"},
    {ToolbarBase::Inventory, "r 4 7 24 18 2; R 8 11 1 10; R 10.5 11 1 10; R 14 11 2 10; R 16 11 1 10; R 19.5 11 1 10;"
                             "R 22 11 2 10"},
    {ToolbarBase::Reviews, "p 3 4 29 4 29 23 15 23 8 29 9 23 3 23; S 16 13.5 7 3"},
    {ToolbarBase::Ownership, "p 4 6 15 6 28 19 17 30 4 17; o 8 10 4 4"},
    {ToolbarBase::Additional, "r 5 5 22 22 4; l 16 10 16 22; l 10 16 22 16"},
    // Borrower import and editor.
    {ToolbarBase::AddressBook, "r 8 4 19 24 2; l 5 9 10 9; l 5 16 10 16; l 5 23 10 23; o 14.5 8 6 6;"
                               "a 12.5 16 10 10 0 180"},
    {ToolbarBase::History, "o 5 5 22 22; l 16 9 16 16 21 19"},
    // Scanning window.
    {ToolbarBase::Scanner, "r 4 10 24 16 3; r 11 6.5 10 3.5 1; o 10.5 12.5 11 11; O 14.5 16.5 3 3"},
    {ToolbarBase::Hardware, "p 4 6 24 6 24 14 15 14 13 27 7 27 9 14 4 14; l 26.5 7 29 5.5; l 26.5 10 29.5 10;"
                            "l 26.5 13 29 14.5"},
    {ToolbarBase::Logs, "r 6 4 20 24 2; O 9 8.5 2 2; l 13 9.5 23 9.5; O 9 13.5 2 2; l 13 14.5 23 14.5; O 9 18.5 2 2;"
                        "l 13 19.5 23 19.5; O 9 23.5 2 2; l 13 24.5 20 24.5"},
    // Lookup window commands.
    {ToolbarBase::Add, "o 4 4 24 24; l 16 9 16 23; l 9 16 23 16"},
    {ToolbarBase::ApplyDownloadedData, "r 6 4 20 24 2; l 10 11 22 11; l 10 16 22 16; l 10 21 18 21"},
    {ToolbarBase::AutoFillImage, "r 4 6 24 20 2; l 7 23 13 15 18 20 21 17 25 23; o 19 9 4 4"},
    {ToolbarBase::DownloadImage, "l 16 4 16 21; l 9 14 16 21 23 14; l 6 27 26 27"},
    {ToolbarBase::Previous, "l 20 6 10 16 20 26"},
    {ToolbarBase::Next, "l 12 6 22 16 12 26"},
};

QImage drawToolbar(ToolbarBase base, Look look, int scale)
{
    ProjectImagesCanvas canvas(32, 32, scale);
    for (const ToolbarFigure& figure : kToolbarFigures) {
        if (figure.base != base)
            continue;
        switch (look) {
        case Look::Normal: canvas.Draw(figure.script, QColor(0x6a, 0x6a, 0x6a), 2); break;
        case Look::Selected: canvas.Draw(figure.script, QColor(0x1f, 0x6f, 0xd6), 2); break;
        case Look::Command: canvas.Draw(figure.script, QColor(70, 70, 70), 2.5); break;
        }
        break;
    }
    return canvas.take();
}

} // namespace

#define PROJECTIMAGES_TOOLBAR_SLOT(accessor, base, look, scale)                                               \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage picture = drawToolbar(ToolbarBase::base, Look::look, scale);                     \
        return picture;                                                                                       \
    }
#define PROJECTIMAGES_TOOLBAR_DEFINE_TWO(name)                                                                \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name##Normal, name, Normal, 1)                                     \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name##Normal2x, name, Normal, 2)                                   \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name##Selected, name, Selected, 1)                                 \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name##Selected2x, name, Selected, 2)
#define PROJECTIMAGES_TOOLBAR_DEFINE_ONE(name)                                                                \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name, name, Command, 1)                                            \
    PROJECTIMAGES_TOOLBAR_SLOT(picToolbar##name##2x, name, Command, 2)

PROJECTIMAGES_TOOLBAR_TWO_STATE(PROJECTIMAGES_TOOLBAR_DEFINE_TWO)
PROJECTIMAGES_TOOLBAR_ONE_STATE(PROJECTIMAGES_TOOLBAR_DEFINE_ONE)
PROJECTIMAGES_TOOLBAR_SLOT(picToolbarCSVNormal, CSV, Normal, 1)
PROJECTIMAGES_TOOLBAR_SLOT(picToolbarCSVNormal2x, CSV, Normal, 2)
PROJECTIMAGES_TOOLBAR_SLOT(picToolbarCSVSelected, CSV, Selected, 1)
PROJECTIMAGES_TOOLBAR_SLOT(picToolbarCSVSelected2X, CSV, Selected, 2)

PictureQOZ ToolbarPairQOZ(ToolbarBase base, bool selected)
{
    switch (base) {
#define PROJECTIMAGES_TOOLBAR_PAIR_TWO(name)                                                                  \
    case ToolbarBase::name:                                                                                   \
        return selected ? PictureQOZ(picToolbar##name##Selected(), picToolbar##name##Selected2x())           \
                        : PictureQOZ(picToolbar##name##Normal(), picToolbar##name##Normal2x());
#define PROJECTIMAGES_TOOLBAR_PAIR_ONE(name)                                                                  \
    case ToolbarBase::name:                                                                                   \
        return PictureQOZ(picToolbar##name(), picToolbar##name##2x());
        PROJECTIMAGES_TOOLBAR_TWO_STATE(PROJECTIMAGES_TOOLBAR_PAIR_TWO)
        PROJECTIMAGES_TOOLBAR_ONE_STATE(PROJECTIMAGES_TOOLBAR_PAIR_ONE)
#undef PROJECTIMAGES_TOOLBAR_PAIR_TWO
#undef PROJECTIMAGES_TOOLBAR_PAIR_ONE
    case ToolbarBase::CSV:
        return selected ? PictureQOZ(picToolbarCSVSelected(), picToolbarCSVSelected2X())
                        : PictureQOZ(picToolbarCSVNormal(), picToolbarCSVNormal2x());
    }
    return PictureQOZ();
}

} // namespace ProjectImages

#undef PROJECTIMAGES_TOOLBAR_SLOT
#undef PROJECTIMAGES_TOOLBAR_DEFINE_TWO
#undef PROJECTIMAGES_TOOLBAR_DEFINE_ONE

#pragma once

// Every drawn picture of the program with its accessor and size, for the picture tests and the
// contact-sheet bench.
#include "ProjectImages.h"
#include "ProjectImagesBugReporter.h"
#include "ProjectImagesCalendar.h"
#include "ProjectImagesControls.h"
#include "ProjectImagesGlyphs.h"
#include "ProjectImagesStars.h"
#include "ProjectImagesToolband.h"
#include "ProjectImagesToolbar.h"
#include "ProjectImagesWidgets.h"

#include <QList>
#include <QSize>

namespace ProjectImagesCatalogue {

using Accessor = const QImage& (*)();

struct Entry {
    const char* name;
    Accessor get;
    QSize size;        // pixels
    Accessor normal;   // for a double-resolution twin, its normal picture; else null
};

// Every drawn picture of the program with its size. The program's icon, the one picture read from
// a file, is tested on its own.
inline const QList<Entry>& catalogue()
{
    static const QList<Entry> entries = [] {
        using namespace ProjectImages;
        QList<Entry> list;
        const auto pair = [&list](const char* name, Accessor normal, const char* name2x, Accessor twin, QSize size) {
            list.append({name, normal, size, nullptr});
            list.append({name2x, twin, size * 2, normal});
        };
        const auto single = [&list](const char* name, Accessor twin, QSize size) {
            list.append({name, twin, size, nullptr});
        };
#define PAIR(name, w, h) pair(#name, name, #name "2x", name##2x, QSize(w, h));
#define COLLECTION(base)                                                                                      \
    PAIR(picIconCollection##base##20px, 20, 20)                                                               \
    PAIR(picIconCollection##base##32px, 32, 32)
        COLLECTION(AllItems) COLLECTION(Book) COLLECTION(Miscellaneous) COLLECTION(Borrowed) COLLECTION(Movie)
        COLLECTION(Music) COLLECTION(Electronics) COLLECTION(Software) COLLECTION(VideoGame) COLLECTION(Overdue)
        COLLECTION(LastImport) COLLECTION(TrashEmpty) COLLECTION(Borrowers) COLLECTION(RecentlyAdded)
        COLLECTION(Summary) COLLECTION(Smart) COLLECTION()
#define RECORD(base)                                                                                          \
    PAIR(picIconRecord##base##16px, 16, 16)                                                                   \
    PAIR(picIconRecord##base##32px, 32, 32)
        RECORD(Movie) RECORD(Book) RECORD(Music) RECORD(Electronics) RECORD(Software) RECORD(VideoGame)
        RECORD(Miscellaneous)
        PAIR(picIconCalendar, 16, 16)
        PAIR(picIconGroups, 16, 16)
        PAIR(picIconGeneralItemInfo16px, 16, 16)
        PAIR(picIconSmallFile16px, 16, 16)
#define TOOLBAR_TWO(base)                                                                                     \
    PAIR(picToolbar##base##Normal, 32, 32)                                                                    \
    PAIR(picToolbar##base##Selected, 32, 32)
#define TOOLBAR_ONE(base) PAIR(picToolbar##base, 32, 32)
        PROJECTIMAGES_TOOLBAR_TWO_STATE(TOOLBAR_TWO)
        PROJECTIMAGES_TOOLBAR_ONE_STATE(TOOLBAR_ONE)
        PAIR(picToolbarCSVNormal, 32, 32)
        pair("picToolbarCSVSelected", picToolbarCSVSelected, "picToolbarCSVSelected2X", picToolbarCSVSelected2X,
             QSize(32, 32));
        PAIR(picGreyStarFull, 15, 15)
        PAIR(picGreyStarHalf, 15, 15)
        PAIR(picGreyStarEmpty, 15, 15)
#define BOX(base)                                                                                             \
    single("Box_" #base "2x", Box_##base##2x, QSize(1024, 768));                                              \
    single("Box_" #base "_Selected2x", Box_##base##_Selected2x, QSize(1024, 768));                            \
    single("Box_" #base "72px2x", Box_##base##72px2x, QSize(200, 200));
        BOX(DVD) BOX(Book) BOX(Disc) BOX(General)
        single("Box_User2x", Box_User2x, QSize(1018, 760));
        single("Box_User_Selected2x", Box_User_Selected2x, QSize(1018, 760));
        single("Box_User72px2x", Box_User72px2x, QSize(125, 98));
        single("shelf2x", shelf2x, QSize(1024, 768));
        single("shelf_overlay2x", shelf_overlay2x, QSize(1024, 768));
        single("shelf_empty2x", shelf_empty2x, QSize(1024, 768));
        single("shelf_empty_overlay2x", shelf_empty_overlay2x, QSize(1024, 768));
        PAIR(picToolbandAdd, 24, 24)
        PAIR(picToolbandPencil, 24, 24)
        PAIR(picToolbandTrash, 24, 24)
        PAIR(picToolbandInventory, 24, 24)
        PAIR(picToolbandWebFinder, 24, 24)
        PAIR(picGlyphAdd, 9, 9)
        PAIR(picGlyphRemove, 9, 9)
        PAIR(picGlyphPencil, 9, 9)
        PAIR(picGlyphMenu, 9, 9)
        PAIR(picGlyphReturn, 16, 16)
        PAIR(picGlyphEye, 16, 16)
        PAIR(picGlyphPrevious, 9, 9)
        PAIR(picGlyphNext, 9, 9)
        PAIR(picModernSidebarAdd, 16, 16)
        PAIR(picModernSidebarTrash, 16, 16)
        PAIR(picModernSidebarGear, 16, 16)
        PAIR(picFlatCheckboxOn, 14, 14)
        PAIR(picFlatCheckboxOff, 14, 14)
        PAIR(picModernAlert16px, 16, 16)
        PAIR(picBorderlessResizer, 8, 10)
        PAIR(picRoundLeft, 11, 22)
        PAIR(picRoundLeftWithArrow, 23, 22)
        PAIR(picRoundMiddle, 1, 22)
        PAIR(picRoundRight, 11, 22)
        PAIR(picRoundRightClose, 19, 22)
        PAIR(picRoundRightPressed, 19, 22)
        PAIR(imgHelpButton, 21, 21)
        PAIR(imgHelpButtonPressed, 21, 21)
        PAIR(picBorrowerIcon16px, 16, 16)
        PAIR(picBorrowerIcon32px, 32, 32)
        PAIR(picBorrowerIcon128px, 128, 128)
        PAIR(picAddressBook, 16, 16)
        PAIR(picQuickLink, 14, 14)
        single("picGenericBox128px2x", picGenericBox128px2x, QSize(256, 256));
        PAIR(picReportABug, 64, 64)
        PAIR(picReportReceived128px, 128, 128)
        PAIR(picBugReporterContactUs64px, 64, 64)
        PAIR(picBugReporterSendLogs64px, 64, 64)
        PAIR(picBugReporterCrashed64px, 64, 64)
        PAIR(imgDownArrow, 7, 4)
        PAIR(picPopupArrows, 7, 10)
        PAIR(picResizeWidget, 9, 9)
        PAIR(imgDarkCheckboxCheckedNormal, 14, 14)
        PAIR(imgDarkCheckboxUnCheckedNormal, 14, 14)
#undef PAIR
#undef COLLECTION
#undef RECORD
#undef TOOLBAR_TWO
#undef TOOLBAR_ONE
#undef BOX
        return list;
    }();
    return entries;
}

} // namespace ProjectImagesCatalogue

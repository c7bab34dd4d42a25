#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The items of the main menu bar that the library window binds, enables and looks up by name, per
// menu: the menu's own name first, then its items in menu order. A name in "Parent/Child" form is
// an entry of the submenu Parent.
namespace LibraryMenuNames {

struct Menu {
    QString title;
    QStringList names;
};

inline const QList<Menu>& Menus()
{
    static const QList<Menu> menus = {
        {QStringLiteral("File"),
         {"FileMenu", "FileNewDatabase", "FileOpen", "FileOpenHomeDatabase", "FileOpenRecent", "UntitledSeparator3",
          "FileNewCollection", "FileNewSmartCollection", "FileNewCollectionfromSelection", "UntitledSeparator0",
          "FileClose", "FileSave", "FileSaveAs", "FileSaveCopyAs", "UntitledSeparator", "FilePageSetup", "FilePrint",
          "UntitledSeparator10", "FileQuit"}},
        {QStringLiteral("Edit"),
         {"EditMenu", "EditUndo", "sepEdit", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll",
          "EditFindSubMenu", "EditFindSubMenu/EditFind", "EditFindSubMenu/FindNext", "EditFindSubMenu/FindPrevious",
          "EditSpeech", "EditSpeech/SpeechStartSpeaking", "EditSpeech/SpeechStopSpeaking", "UntitledSeparator2",
          "EditPreferences"}},
        {QStringLiteral("View"),
         {"ViewMenu", "ViewAsList", "ViewAsGallery", "ViewAsCoverFlow", "UntitledSeparator7", "ViewColumns",
          "ViewSortBy", "ViewListSize", "ViewListSize/ListSizeSmall", "ViewListSize/ListSizeMedium",
          "ViewListSize/ListSizeLarge", "ViewListSize/ListSizeExtraLarge", "ViewListSize/UntitledSeparator1",
          "ViewListSize/ListSizeApplytoAllCollections", "sepView", "ViewShowDuplicates", "UntitledSeparator16",
          "ViewShowLinkstoWeb", "ViewShowGridLines", "ViewShowCustomItemImages", "ViewShowCategoryCounts",
          "ViewUseSmallCollectionIcons", "UntitledSeparator15", "ViewPrevious", "ViewNext", "ViewHideShowToolbar",
          "ViewToolbarView", "ViewToolbarView/ToolbarViewIcons", "ViewToolbarView/ToolbarViewIconsText",
          "ViewToolbarView/ToolbarViewText", "ViewToolbarView/UntitledSeparator30", "ViewToolbarView/ToolbarViewSmall",
          "ViewCustomizeToolbar"}},
        {QStringLiteral("Item"),
         {"ItemMenu", "FileNewItem", "FileNewItem/NewItemBook", "FileNewItem/NewItemMiscellaneous",
          "FileNewItem/NewItemMovie", "FileNewItem/NewItemMusic", "FileNewItem/NewItemElectronics",
          "FileNewItem/NewItemSoftware", "FileNewItem/NewItemVideoGame", "UntitledSeparator12", "ItemEdit",
          "ItemDuplicate", "ItemDelete", "UntitledSeparator9", "ItemBulkEdit", "sepItem", "ItemWebFinder",
          "ItemDownloadItemArtwork", "ItemClearItemArtwork", "UntitledSeparator5", "ItemViewItemon",
          "ItemViewItemon/ViewItemonAmazon", "ItemViewItemon/ViewItemonBarnesandNobel",
          "ItemViewItemon/ViewItemonBestBuy", "ItemViewItemon/ViewItemoneBay", "ItemSendItemviaEMail",
          "UntitledSeparator11", "ItemImport", "ItemExport", "UntitledSeparator8", "ItemRevealinLibrary"}},
        {QStringLiteral("Borrow"),
         {"BorrowMenu", "BorrowNewBorrower", "BorrowEditBorrower", "BorrowDelete", "UntitledSeparator13",
          "BorrowMarkAsBorrowed", "ItemRevealBorrower", "UntitledSeparator14", "ItemInventory",
          "BorrowerImportBorrowers"}},
        {QStringLiteral("Window"),
         {"WindowMenu", "WindowMinimize", "WindowZoom", "UntitledSeparator6", "WindowBringAlltoFront",
          "WindowDivider5"}},
        {QStringLiteral("Help"),
         {"HelpMenu", "HelpHelp", "HelpReportaBug", "HelpDividerSection1", "HelpReleaseNotes", "HelpDividerSection2",
          "HelpAbout", "HelpDividerSection3", "HelpCheckforUpdates", "HelpDividerSection4"}},
    };
    return menus;
}

// Every item name, without the "Parent/" prefix.
inline QStringList AllNames()
{
    QStringList names;
    for (const Menu& menu : Menus()) {
        for (const QString& name : menu.names)
            names.append(name.section(QLatin1Char('/'), -1));
    }
    return names;
}

} // namespace LibraryMenuNames

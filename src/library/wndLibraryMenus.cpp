#include "wndLibrary.h"

#include "AppMenuBarQOZ.h"
#include "CoreFileTypes.h"
#include "EngineWidgets.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "MenuViewColumnsItem.h"
#include "MenuViewSortByItem.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <algorithm>

namespace {

using Handler = bool (wndLibrary::*)();

// Every command this window binds, by menu item name, in binding order.
const QList<QPair<QString, Handler>>& handlerTable()
{
    static const QList<QPair<QString, Handler>> table = {
        {QStringLiteral("FileSave"), &wndLibrary::_FileSave_Action},
        {QStringLiteral("FileSaveAs"), &wndLibrary::_FileSaveAs_Action},
        {QStringLiteral("FileSaveCopyAs"), &wndLibrary::_FileSaveCopyAs_Action},
        {QStringLiteral("BorrowerImportBorrowers"), &wndLibrary::_BorrowerImportBorrowers_Action},
        {QStringLiteral("ViewShowGridLines"), &wndLibrary::_ViewShowGridLines_Action},
        {QStringLiteral("ViewShowCategoryCounts"), &wndLibrary::_ViewShowCategoryCounts_Action},
        {QStringLiteral("ViewUseSmallCollectionIcons"), &wndLibrary::_ViewUseSmallCollectionIcons_Action},
        {QStringLiteral("ViewShowLinkstoWeb"), &wndLibrary::_ViewShowLinkstoWeb_Action},
        {QStringLiteral("ViewShowDuplicates"), &wndLibrary::_ViewShowDuplicates_Action},
        {QStringLiteral("BorrowNewBorrower"), &wndLibrary::_BorrowNewBorrower_Action},
        {QStringLiteral("FileNewCollection"), &wndLibrary::_FileNewCollection_Action},
        {QStringLiteral("FileNewSmartCollection"), &wndLibrary::_FileNewSmartCollection_Action},
        {QStringLiteral("FileNewCollectionfromSelection"), &wndLibrary::_FileNewCollectionfromSelection_Action},
        {QStringLiteral("ListSizeApplytoAllCollections"), &wndLibrary::_ListSizeApplytoAllCollections_Action},
        {QStringLiteral("ListSizeExtraLarge"), &wndLibrary::_ListSizeExtraLarge_Action},
        {QStringLiteral("ListSizeLarge"), &wndLibrary::_ListSizeLarge_Action},
        {QStringLiteral("ListSizeMedium"), &wndLibrary::_ListSizeMedium_Action},
        {QStringLiteral("ListSizeSmall"), &wndLibrary::_ListSizeSmall_Action},
        {QStringLiteral("BorrowEditBorrower"), &wndLibrary::_BorrowEditBorrower_Action},
        {QStringLiteral("NewItemBook"), &wndLibrary::_NewItemBook_Action},
        {QStringLiteral("NewItemMiscellaneous"), &wndLibrary::_NewItemMiscellaneous_Action},
        {QStringLiteral("NewItemMovie"), &wndLibrary::_NewItemMovie_Action},
        {QStringLiteral("NewItemMusic"), &wndLibrary::_NewItemMusic_Action},
        {QStringLiteral("NewItemElectronics"), &wndLibrary::_NewItemElectronics_Action},
        {QStringLiteral("NewItemSoftware"), &wndLibrary::_NewItemSoftware_Action},
        {QStringLiteral("NewItemVideoGame"), &wndLibrary::_NewItemVideoGame_Action},
        {QStringLiteral("ItemDuplicate"), &wndLibrary::_ItemDuplicate_Action},
        {QStringLiteral("ItemDelete"), &wndLibrary::_ItemDelete_Action},
        {QStringLiteral("BorrowDelete"), &wndLibrary::_BorrowDelete_Action},
        {QStringLiteral("ItemEdit"), &wndLibrary::_ItemEdit_Action},
        {QStringLiteral("ItemRevealinLibrary"), &wndLibrary::_ItemRevealinLibrary_Action},
        {QStringLiteral("ItemSendItemviaEMail"), &wndLibrary::_ItemSendItemviaEMail_Action},
        {QStringLiteral("ItemRevealBorrower"), &wndLibrary::_ItemRevealBorrower_Action},
        {QStringLiteral("BorrowMarkAsBorrowed"), &wndLibrary::_BorrowMarkAsBorrowed_Action},
        {QStringLiteral("ViewNext"), &wndLibrary::_ViewNext_Action},
        {QStringLiteral("ViewPrevious"), &wndLibrary::_ViewPrevious_Action},
        {QStringLiteral("ViewAsList"), &wndLibrary::_ViewAsList_Action},
        {QStringLiteral("ViewAsCoverFlow"), &wndLibrary::_ViewAsCoverFlow_Action},
        {QStringLiteral("ViewAsGallery"), &wndLibrary::_ViewAsGallery_Action},
        {QStringLiteral("ItemBulkEdit"), &wndLibrary::_ItemBulkEdit_Action},
        {QStringLiteral("ItemInventory"), &wndLibrary::_ItemInventory_Action},
        {QStringLiteral("FilePrint"), &wndLibrary::_FilePrint_Action},
        {QStringLiteral("ItemImport"), &wndLibrary::_ItemImport_Action},
        {QStringLiteral("ItemExport"), &wndLibrary::_ItemExport_Action},
        {QStringLiteral("ItemClearItemArtwork"), &wndLibrary::_ItemClearItemArtwork_Action},
        {QStringLiteral("ViewItemonAmazon"), &wndLibrary::_ViewItemonAmazon_Action},
        {QStringLiteral("ViewItemonBarnesandNobel"), &wndLibrary::_ViewItemonBarnesandNobel_Action},
        {QStringLiteral("ViewItemoneBay"), &wndLibrary::_ViewItemoneBay_Action},
        {QStringLiteral("ViewItemonBestBuy"), &wndLibrary::_ViewItemonBestBuy_Action},
        {QStringLiteral("ViewShowCustomItemImages"), &wndLibrary::_ViewShowCustomItemImages_Action},
    };
    return table;
}

// The window base's own commands, bound for every library window after its own.
const QStringList& baseCommandNames()
{
    static const QStringList names = {
        QStringLiteral("WindowMinimize"),    QStringLiteral("WindowZoom"),
        QStringLiteral("FileClose"),         QStringLiteral("ViewHideShowToolbar"),
        QStringLiteral("ViewCustomizeToolbar"), QStringLiteral("ToolbarViewIcons"),
        QStringLiteral("ToolbarViewText"),   QStringLiteral("ToolbarViewIconsText"),
        QStringLiteral("ToolbarViewSmall"),
    };
    return names;
}

// The items whose state the enabling pass decides; each is off at the start of a pass unless the
// pass turns it on.
const QStringList& governedItems()
{
    static const QStringList names = {
        QStringLiteral("FileSave"), QStringLiteral("FileSaveAs"), QStringLiteral("FileSaveCopyAs"),
        QStringLiteral("BorrowerImportBorrowers"), QStringLiteral("BorrowNewBorrower"), QStringLiteral("NewItemBook"),
        QStringLiteral("NewItemElectronics"), QStringLiteral("NewItemMiscellaneous"), QStringLiteral("NewItemMovie"),
        QStringLiteral("NewItemMusic"), QStringLiteral("NewItemSoftware"), QStringLiteral("NewItemVideoGame"),
        QStringLiteral("ItemInventory"), QStringLiteral("FilePrint"), QStringLiteral("ItemExport"),
        QStringLiteral("ItemImport"), QStringLiteral("BorrowEditBorrower"), QStringLiteral("BorrowDelete"),
        QStringLiteral("ItemClearItemArtwork"), QStringLiteral("ItemDuplicate"), QStringLiteral("ItemDelete"),
        QStringLiteral("ItemEdit"), QStringLiteral("ItemSendItemviaEMail"), QStringLiteral("ItemRevealinLibrary"),
        QStringLiteral("BorrowMarkAsBorrowed"), QStringLiteral("ItemRevealBorrower"), QStringLiteral("ViewItemonAmazon"),
        QStringLiteral("ViewItemonBarnesandNobel"), QStringLiteral("ViewItemoneBay"), QStringLiteral("ViewItemonBestBuy"),
        QStringLiteral("ViewShowDuplicates"), QStringLiteral("ViewShowCategoryCounts"),
        QStringLiteral("ViewUseSmallCollectionIcons"), QStringLiteral("FileNewCollection"),
        QStringLiteral("FileNewSmartCollection"), QStringLiteral("FileNewCollectionfromSelection"),
        QStringLiteral("ItemBulkEdit"), QStringLiteral("ListSizeSmall"), QStringLiteral("ListSizeMedium"),
        QStringLiteral("ListSizeLarge"), QStringLiteral("ListSizeExtraLarge"),
        QStringLiteral("ListSizeApplytoAllCollections"), QStringLiteral("ViewAsList"), QStringLiteral("ViewAsGallery"),
        QStringLiteral("ViewAsCoverFlow"), QStringLiteral("ViewShowCustomItemImages"), QStringLiteral("ViewShowGridLines"),
        QStringLiteral("ViewShowLinkstoWeb"), QStringLiteral("ViewNext"), QStringLiteral("ViewPrevious"),
        QStringLiteral("FileNewItem"), QStringLiteral("ItemViewItemon"),
    };
    return names;
}

void enable(const QString& name)
{
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(name))
        item->setEnabled(true);
}

void setCaption(const QString& name, const QString& caption)
{
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(name))
        item->setText(caption);
}

void setChecked(const QString& name, bool checked)
{
    QAction* item = AppMenuBarQOZ::FindMenuItem(name);
    if (!item)
        return;
    if (checked && !item->isCheckable())
        item->setCheckable(true);
    item->setChecked(checked);
}

bool isCollection(const LibraryContents::CollectionPtr& collection, const char* uid)
{
    return collection && collection->UniqueID.compare(QLatin1String(uid), Qt::CaseInsensitive) == 0;
}

// The submenu of a menu item, made when the item was built without children.
QMenu* submenuOf(const QString& name)
{
    QAction* item = AppMenuBarQOZ::FindMenuItem(name);
    if (!item)
        return nullptr;
    if (!item->menu()) {
        auto* menu = new QMenu(item->text(), qobject_cast<QWidget*>(item->parent()));
        menu->setObjectName(name + QStringLiteral("Menu"));
        item->setMenu(menu);
    }
    return item->menu();
}

// A run-time entry of View > Sort By or View > Columns; its class answers its choice.
template <typename Entry>
QAction* newRunTimeEntry(QMenu* menu, const QString& text, const QVariant& tag, bool enabled, bool autoEnable,
                         bool checked = false)
{
    auto* entry = new Entry(menu);
    if (text == QLatin1String("-"))
        entry->setSeparator(true);
    else
        entry->setText(text);
    entry->setData(tag);
    entry->setEnabled(enabled);
    entry->setProperty("AutoEnable", autoEnable);
    if (checked) {
        entry->setCheckable(true);
        entry->setChecked(true);
    }
    return entry;
}

QAction* copyEntry(const QAction* source, QMenu* into, bool withName)
{
    QAction* entry = newRunTimeEntry<MenuViewColumnsItem>(into, source->isSeparator() ? QStringLiteral("-") : source->text(),
                                                          source->data(), source->isEnabled(),
                                                          source->property("AutoEnable").toBool(), source->isChecked());
    entry->setIcon(source->icon());
    entry->setVisible(source->isVisible());
    if (withName)
        entry->setObjectName(source->objectName());
    return entry;
}

// The save dialogs offer the library document type alone.
QList<FileType> libraryFileTypes()
{
    QList<FileType> types;
    if (const FileType* type = CoreFileTypes::Stackhaven3Database())
        types.append(*type);
    return types;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Binding

bool wndLibrary::HandleMenuActionQOZ(const QString& itemName)
{
    // The library view answers the items it binds itself (Select All in its list).
    if (wLibrary && wLibrary->HandleMenuActionQOZ(itemName))
        return true;
    for (const auto& [name, handler] : handlerTable()) {
        if (name == itemName)
            return (this->*handler)();
    }
    return WindowQOZ::HandleMenuActionQOZ(itemName);
}

QStringList wndLibrary::BoundMenuItemNamesQOZ()
{
    QStringList names;
    for (const auto& entry : handlerTable())
        names.append(entry.first);
    names.append(baseCommandNames());
    return names;
}

QAction* wndLibrary::MenuItemNamed(const QString& name, qint64 index)
{
    return MenuBarMain::Shared()->Item(name, int(index));
}

// ---------------------------------------------------------------------------------------------
// Enabling

void wndLibrary::UpdateMenuStatesQOZ()
{
    // One pass from the event loop however many changes ask for it.
    MenuBarMain::Shared()->RequestMenuEnabling();
}

void wndLibrary::UpdateMenuStatesForSelectionQOZ()
{
    const ViewLibrary::SelectionSummary now = CurrentSelectionSummary();
    const auto same = [](const ViewLibrary::SelectionSummary& a, const ViewLibrary::SelectionSummary& b) {
        return (a.records > 0) == (b.records > 0) && a.items == b.items && a.borrowers == b.borrowers &&
               a.itemOnLoan == b.itemOnLoan;
    };
    if (mMenusEnabledFor && same(*mMenusEnabledFor, now))
        return;
    UpdateMenuStatesQOZ();
}

void wndLibrary::EnableMenuItems()
{
    OpeningStepClock clock("menu enabling");
    EnableMenuItemsForSummary(CurrentSelectionSummary());
}

bool wndLibrary::SelectionHasItemOnLoanQOZ(const QList<LibraryRecordRef>& selection) const
{
    QSet<QString> openLoanItems;
    for (const LibraryContents::LoanPtr& loan : mDocument->xBorrowRecords()) {
        if (loan && loan->IsOpen())
            openLoanItems.insert(loan->ParentItemUID.toCaseFolded());
    }
    for (const LibraryRecordRef& ref : selection) {
        if (ref.item && openLoanItems.contains(ref.item->UniqueID.toCaseFolded()))
            return true;
    }
    return false;
}

ViewLibrary::SelectionSummary wndLibrary::CurrentSelectionSummary() const
{
    // No selection where GetCurrentItemRefs has none.
    const qint64 stored = xConfigWindow.LibraryViewMode;
    if (stored < 0 || stored > 2 || !wLibrary)
        return {};
    return wLibrary->SelectedSummary();
}

ViewLibrary::SelectionSummary wndLibrary::SelectionSummaryOf(const QList<LibraryRecordRef>& selection) const
{
    ViewLibrary::SelectionSummary summary;
    summary.records = selection.size();
    for (const LibraryRecordRef& ref : selection) {
        if (ref.borrower)
            summary.borrowers = true;
        if (ref.item)
            summary.items = true;
    }
    summary.itemOnLoan = summary.items && SelectionHasItemOnLoanQOZ(selection);
    return summary;
}

void wndLibrary::EnableMenuItemsFor(const QList<LibraryRecordRef>& selection)
{
    EnableMenuItemsForSummary(SelectionSummaryOf(selection));
}

void wndLibrary::EnableMenuItemsForSummary(const ViewLibrary::SelectionSummary& selection)
{
    for (const QString& name : governedItems()) {
        if (QAction* item = AppMenuBarQOZ::FindMenuItem(name))
            item->setEnabled(false);
    }
    MenubarReset();

    if (ContentsChanged())
        enable(QStringLiteral("FileSave"));
    for (const char* name : {"FileSaveAs", "FileSaveCopyAs", "BorrowerImportBorrowers", "BorrowNewBorrower",
                             "NewItemBook", "NewItemElectronics", "NewItemMiscellaneous", "NewItemMovie",
                             "NewItemMusic", "NewItemSoftware", "NewItemVideoGame", "ItemInventory", "FileNewItem"})
        enable(QString::fromLatin1(name));
    if (!mDocument->xInventoryItems().isEmpty()) {
        enable(QStringLiteral("FilePrint"));
        enable(QStringLiteral("ItemExport"));
    }
    enable(QStringLiteral("ItemImport"));

    const bool itemSelected = selection.items;
    const bool borrowerSelected = selection.borrowers;
    const bool itemOnLoan = selection.itemOnLoan;
    const LibraryContents::CollectionPtr viewed = wLibrary ? wLibrary->xCurrentlyViewedCollectionRef : nullptr;

    if (borrowerSelected) {
        enable(QStringLiteral("BorrowEditBorrower"));
        enable(QStringLiteral("BorrowDelete"));
    }
    if (itemSelected) {
        for (const char* name : {"ItemClearItemArtwork", "ItemDuplicate", "ItemDelete", "ItemEdit", "ItemSendItemviaEMail"})
            enable(QString::fromLatin1(name));
        if (viewed && !isCollection(viewed, "MASTERLIBRARY") && !isCollection(viewed, "TRASH"))
            enable(QStringLiteral("ItemRevealinLibrary"));
        enable(QStringLiteral("BorrowMarkAsBorrowed"));
        if (itemOnLoan) {
            setCaption(QStringLiteral("BorrowMarkAsBorrowed"), QStringLiteral("Mark as Returned..."));
            enable(QStringLiteral("ItemRevealBorrower"));
        } else {
            setCaption(QStringLiteral("BorrowMarkAsBorrowed"), QStringLiteral("Mark as Borrowed..."));
        }
        for (const char* name : {"ItemViewItemon", "ViewItemonAmazon", "ViewItemonBarnesandNobel", "ViewItemoneBay",
                                 "ViewItemonBestBuy"})
            enable(QString::fromLatin1(name));
    }
    for (const char* name : {"ViewShowDuplicates", "ViewShowCategoryCounts", "ViewUseSmallCollectionIcons",
                             "FileNewCollection", "FileNewSmartCollection"})
        enable(QString::fromLatin1(name));
    if (itemSelected) {
        enable(QStringLiteral("FileNewCollectionfromSelection"));
        enable(QStringLiteral("ItemBulkEdit"));
    }

    const WindowPrefsMain& state = xConfigWindow;
    setCaption(QStringLiteral("ViewShowGridLines"),
               state.ShowGridlines ? QStringLiteral("Hide Grid Lines") : QStringLiteral("Show Grid Lines"));
    setCaption(QStringLiteral("ViewShowCategoryCounts"), state.ShowCollectionCounts
                                                            ? QStringLiteral("Hide Collection Counts")
                                                            : QStringLiteral("Show Collection Counts"));
    setCaption(QStringLiteral("ViewUseSmallCollectionIcons"), state.UseSmallIconsCollections
                                                                 ? QStringLiteral("Use Large Collection Icons")
                                                                 : QStringLiteral("Use Small Collection Icons"));
    setCaption(QStringLiteral("ViewShowLinkstoWeb"),
               state.ShowLinksToWeb ? QStringLiteral("Hide Links to Web") : QStringLiteral("Show Links to Web"));
    setCaption(QStringLiteral("ViewShowDuplicates"),
               state.ShowDuplicates ? QStringLiteral("Display All Items") : QStringLiteral("Display Duplicates"));
    setCaption(QStringLiteral("ViewShowCustomItemImages"), state.ShowCustomItemImages
                                                              ? QStringLiteral("Hide Custom Item Images")
                                                              : QStringLiteral("Show Custom Item Images"));

    MenuCreate_SortBy();
    MenuCreate_Columns();

    if (viewed) {
        for (const char* name : {"ListSizeSmall", "ListSizeMedium", "ListSizeLarge", "ListSizeExtraLarge"})
            enable(QString::fromLatin1(name));
        setChecked(QStringLiteral("ListSizeSmall"), viewed->FontSize == 11);
        setChecked(QStringLiteral("ListSizeMedium"), viewed->FontSize == 13);
        setChecked(QStringLiteral("ListSizeLarge"), viewed->FontSize == 24);
        setChecked(QStringLiteral("ListSizeExtraLarge"), viewed->FontSize == 48);
        enable(QStringLiteral("ListSizeApplytoAllCollections"));
    }

    const char* const modeItems[] = {"ViewAsList", "ViewAsGallery", "ViewAsCoverFlow"};
    for (qint64 mode = 0; mode < 3; ++mode) {
        setChecked(QString::fromLatin1(modeItems[mode]), false);
        if (wLibrary->DisplayModeAvailable(mode))
            enable(QString::fromLatin1(modeItems[mode]));
    }
    enable(QStringLiteral("ViewShowCustomItemImages"));
    // A mode no display stands for enables none of the mode items.
    const qint64 storedMode = state.LibraryViewMode;
    switch (storedMode >= 0 && storedMode <= 2 ? wLibrary->DisplayMode() : storedMode) {
    case 0:
        enable(QStringLiteral("ViewShowGridLines"));
        enable(QStringLiteral("ViewShowLinkstoWeb"));
        setChecked(QStringLiteral("ViewAsList"), true);
        if (selection.records > 0) {
            enable(QStringLiteral("ViewNext"));
            enable(QStringLiteral("ViewPrevious"));
        }
        break;
    case 1:
        setChecked(QStringLiteral("ViewAsGallery"), true);
        break;
    case 2:
        setChecked(QStringLiteral("ViewAsCoverFlow"), true);
        break;
    default:
        break;
    }
    mMenusEnabledFor = selection;
}

// ---------------------------------------------------------------------------------------------
// View > Sort By and View > Columns

void wndLibrary::MenubarReset()
{
    // The menus no longer show what a pass enabled them for.
    mMenusEnabledFor.reset();
    auto removeEntries = [](const QString& name, auto isEntry) {
        QAction* item = AppMenuBarQOZ::FindMenuItem(name);
        QMenu* menu = item ? item->menu() : nullptr;
        if (!menu)
            return;
        const QList<QAction*> entries = menu->actions();
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            QAction* entry = entries.at(i);
            if (!isEntry(entry))
                continue;
            menu->removeAction(entry);
            if (QMenu* group = entry->menu())
                group->deleteLater();
            entry->deleteLater();
        }
    };
    removeEntries(QStringLiteral("ViewColumns"), [](QAction* a) { return qobject_cast<MenuViewColumnsItem*>(a); });
    removeEntries(QStringLiteral("ViewSortBy"), [](QAction* a) { return qobject_cast<MenuViewSortByItem*>(a); });
}

void wndLibrary::MenuCreate_SortBy()
{
    const LibraryContents::CollectionPtr viewed = wLibrary ? wLibrary->xCurrentlyViewedCollectionRef : nullptr;
    if (!viewed)
        return;
    QMenu* menu = submenuOf(QStringLiteral("ViewSortBy"));
    if (!menu)
        return;
    const bool borrowers = isCollection(viewed, "BORROWERS");
    const QString sortKey = viewed->SortedColumnProvider;
    for (const TK3CollectionColumn& column : viewed->Columns) {
        const QString label = borrowers ? TK3BorrowerAccount::DataProvider2English(column.DataProvider)
                                        : ItemFieldCatalogue::DataProvider2English(column.DataProvider);
        const bool checked = !sortKey.isEmpty() && column.DataProvider == sortKey;
        menu->addAction(newRunTimeEntry<MenuViewSortByItem>(menu, label, column.DataProvider, true, false, checked));
    }
    if (!borrowers) {
        menu->addAction(newRunTimeEntry<MenuViewSortByItem>(menu, QStringLiteral("-"), QVariant(), false, false));
        menu->addAction(newRunTimeEntry<MenuViewSortByItem>(menu, QStringLiteral("Apply to All Collections"),
                                        QStringLiteral("kSortByApplytoAllCollections"), true, false));
    }
}

void wndLibrary::MenuCreate_Columns()
{
    const LibraryContents::CollectionPtr viewed = wLibrary ? wLibrary->xCurrentlyViewedCollectionRef : nullptr;
    if (!viewed)
        return;
    QMenu* menu = submenuOf(QStringLiteral("ViewColumns"));
    if (!menu)
        return;
    QStringList keys;
    for (const TK3CollectionColumn& column : viewed->Columns)
        keys.append(column.DataProvider);
    const bool borrowers = isCollection(viewed, "BORROWERS");
    QMenu scratch;
    const ItemFieldDataProviders catalogue;
    if (borrowers)
        Engine::PopulatePopup(&scratch, 3, -2, true, keys, catalogue);
    else
        Engine::PopulatePopup(&scratch, 2, -1, true, keys, catalogue);
    for (QAction* source : scratch.actions()) {
        QAction* entry = copyEntry(source, menu, false);
        if (QMenu* children = source->menu()) {
            auto* group = new QMenu(entry->text(), menu);
            group->setIcon(source->icon());
            for (QAction* child : children->actions())
                group->addAction(copyEntry(child, group, true));
            entry->setMenu(group);
        }
        menu->addAction(entry);
    }
    if (!borrowers) {
        menu->addAction(newRunTimeEntry<MenuViewColumnsItem>(menu, QStringLiteral("-"), QVariant(), false, false));
        menu->addAction(newRunTimeEntry<MenuViewColumnsItem>(menu, QStringLiteral("Resize for Best-Fit"),
                                        QStringLiteral("kColumnsAutoResizeColumns"), true, false));
        menu->addAction(newRunTimeEntry<MenuViewColumnsItem>(menu, QStringLiteral("-"), QVariant(), false, false));
        menu->addAction(newRunTimeEntry<MenuViewColumnsItem>(menu, QStringLiteral("Apply to All Collections"),
                                        QStringLiteral("kColumnsApplyToAllCollections"), true, false));
    }
}

// ---------------------------------------------------------------------------------------------
// Commands

LibraryContents::ItemPtr wndLibrary::firstSelectedItem() const
{
    const QList<LibraryRecordRef> selection = GetCurrentItemRefs(true);
    if (selection.isEmpty())
        return nullptr;
    return selection.first().item;
}

bool wndLibrary::saveThroughDialog(const QString& title, bool copy)
{
    const QString suggested = FolderItemExtension::FileNameWithNewExtension(GetDatabaseName(), QStringLiteral(".tk3"));
    // The chosen name is settled to ".tk3" before anything is written, and a file of the settled
    // name is asked about again, so no existing document is replaced unasked.
    const FolderItem chosen = LibraryDocument::ChooseSaveTarget(title, suggested, FolderItem(), libraryFileTypes());
    if (chosen.isNull())
        return false;
    return SaveDocument(chosen, copy);
}

bool wndLibrary::_FileSave_Action()
{
    PerformSaveDBAction();
    return true;
}

bool wndLibrary::_FileSaveAs_Action()
{
    saveThroughDialog(QStringLiteral("Save Database As"), false);
    return true;
}

bool wndLibrary::_FileSaveCopyAs_Action()
{
    saveThroughDialog(QStringLiteral("Save Database Copy As"), true);
    return true;
}

bool wndLibrary::_BorrowerImportBorrowers_Action()
{
    BorrowerImport();
    return true;
}

bool wndLibrary::_ViewShowGridLines_Action()
{
    xConfigWindow.ShowGridlines = !xConfigWindow.ShowGridlines;
    wLibrary->lstRecords()->SetShowGridLines(xConfigWindow.ShowGridlines);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewShowCategoryCounts_Action()
{
    xConfigWindow.ShowCollectionCounts = !xConfigWindow.ShowCollectionCounts;
    wCollections->UpdateCounts();
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewUseSmallCollectionIcons_Action()
{
    xConfigWindow.UseSmallIconsCollections = !xConfigWindow.UseSmallIconsCollections;
    wCollections->UpdateIcons();
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewShowLinkstoWeb_Action()
{
    xConfigWindow.ShowLinksToWeb = !xConfigWindow.ShowLinksToWeb;
    wLibrary->lstRecords()->InvalidateCell(-1, -1);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewShowDuplicates_Action()
{
    xConfigWindow.ShowDuplicates = !xConfigWindow.ShowDuplicates;
    wLibrary->Reload(true);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_BorrowNewBorrower_Action()
{
    BorrowerAdd();
    return true;
}

bool wndLibrary::_FileNewCollection_Action()
{
    CollectionAdd(false, false);
    return true;
}

bool wndLibrary::_FileNewSmartCollection_Action()
{
    CollectionAdd(false, true);
    return true;
}

bool wndLibrary::_FileNewCollectionfromSelection_Action()
{
    CollectionAdd(true, false);
    return true;
}

bool wndLibrary::setListSize(qint64 size)
{
    const LibraryContents::CollectionPtr viewed = wLibrary->xCurrentlyViewedCollectionRef;
    if (!viewed)
        return true;
    viewed->FontSize = size;
    wLibrary->UpdateIcons();
    SetContentsChanged(true);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ListSizeSmall_Action()
{
    return setListSize(11);
}

bool wndLibrary::_ListSizeMedium_Action()
{
    return setListSize(13);
}

bool wndLibrary::_ListSizeLarge_Action()
{
    return setListSize(24);
}

bool wndLibrary::_ListSizeExtraLarge_Action()
{
    return setListSize(48);
}

bool wndLibrary::_ListSizeApplytoAllCollections_Action()
{
    const LibraryContents::CollectionPtr viewed = wLibrary->xCurrentlyViewedCollectionRef;
    if (!viewed)
        return true;
    for (const LibraryContents::CollectionPtr& collection : mDocument->xCollections()) {
        if (collection && collection->UniqueID != viewed->UniqueID)
            collection->FontSize = viewed->FontSize;
    }
    wLibrary->UpdateIcons();
    SetContentsChanged(true);
    return true;
}

bool wndLibrary::_BorrowEditBorrower_Action()
{
    const QList<LibraryRecordRef> selection = GetCurrentItemRefs(true);
    if (!selection.isEmpty() && selection.first().borrower)
        BorrowerEdit(selection.first().borrower);
    return true;
}

bool wndLibrary::_NewItemBook_Action()
{
    ItemAdd(TK3Record::KindBook);
    return true;
}

bool wndLibrary::_NewItemMiscellaneous_Action()
{
    ItemAdd(TK3Record::KindMiscellaneous);
    return true;
}

bool wndLibrary::_NewItemMovie_Action()
{
    ItemAdd(TK3Record::KindMovie);
    return true;
}

bool wndLibrary::_NewItemMusic_Action()
{
    ItemAdd(TK3Record::KindMusic);
    return true;
}

bool wndLibrary::_NewItemElectronics_Action()
{
    ItemAdd(TK3Record::KindElectronics);
    return true;
}

bool wndLibrary::_NewItemSoftware_Action()
{
    ItemAdd(TK3Record::KindSoftware);
    return true;
}

bool wndLibrary::_NewItemVideoGame_Action()
{
    ItemAdd(TK3Record::KindVideoGame);
    return true;
}

bool wndLibrary::_ItemDuplicate_Action()
{
    Handle_DuplicateItem();
    return true;
}

bool wndLibrary::_ItemDelete_Action()
{
    Handle_Delete();
    return true;
}

bool wndLibrary::_BorrowDelete_Action()
{
    // Deletes the selected borrowers (the deletion asks first); with no borrower selected there is
    // nothing for this command to delete, whatever else is selected.
    const QList<LibraryRecordRef> selection = GetCurrentItemRefs(true);
    for (const LibraryRecordRef& ref : selection) {
        if (ref.borrower) {
            Handle_Delete();
            break;
        }
    }
    return true;
}

bool wndLibrary::_ItemEdit_Action()
{
    if (const LibraryContents::ItemPtr item = firstSelectedItem())
        ItemEdit(item, false);
    return true;
}

bool wndLibrary::_ItemRevealinLibrary_Action()
{
    Handle_RevealInLibrary();
    return true;
}

bool wndLibrary::_ItemSendItemviaEMail_Action()
{
    if (const LibraryContents::ItemPtr item = firstSelectedItem())
        item->Send2EMail();
    return true;
}

bool wndLibrary::_ItemRevealBorrower_Action()
{
    Handle_RevealBorrowers();
    return true;
}

bool wndLibrary::_BorrowMarkAsBorrowed_Action()
{
    // Decided from the loans now, not from the caption an earlier enabling pass left: a shortcut
    // can run this after the selection changed.
    const QList<LibraryRecordRef> selection = GetCurrentItemRefs(true);
    const bool anyItem = std::any_of(selection.cbegin(), selection.cend(),
                                     [](const LibraryRecordRef& ref) { return ref.item != nullptr; });
    if (!anyItem)
        return true;
    if (SelectionHasItemOnLoanQOZ(selection))
        Handle_ReturnSelectedItems();
    else
        Handle_MarkSelectedAsBorrowed();
    return true;
}

bool wndLibrary::_ViewNext_Action()
{
    if (wLibrary->DisplayMode() != 0)
        return true;
    SidebarListbox* list = wLibrary->lstRecords();
    list->setFocus();
    const qint64 selected = list->SelectedRowIndex();
    list->SetSelectedRowIndex(list->ListCount() == selected + 1 ? 0 : selected + 1);
    return true;
}

bool wndLibrary::_ViewPrevious_Action()
{
    if (wLibrary->DisplayMode() != 0)
        return true;
    SidebarListbox* list = wLibrary->lstRecords();
    list->setFocus();
    const qint64 selected = list->SelectedRowIndex();
    if (selected == -1)
        return true; // index minus one names no row
    list->SetSelectedRowIndex(selected == 0 ? list->ListCount() - 1 : selected - 1);
    return true;
}

bool wndLibrary::_ViewAsList_Action()
{
    ChangeLibraryView(0);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewAsCoverFlow_Action()
{
    ChangeLibraryView(2);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ViewAsGallery_Action()
{
    ChangeLibraryView(1);
    UpdateMenuStatesQOZ();
    return true;
}

bool wndLibrary::_ItemBulkEdit_Action()
{
    if (const auto& hook = HooksQOZ().ShowBulkEdit)
        hook(this);
    return true;
}

bool wndLibrary::_ItemInventory_Action()
{
    ShowInventoryWindow();
    return true;
}

bool wndLibrary::_FilePrint_Action()
{
    if (const auto& hook = HooksQOZ().ShowPrint)
        hook(this);
    return true;
}

bool wndLibrary::_ItemImport_Action()
{
    ShowImportWindow();
    return true;
}

bool wndLibrary::_ItemExport_Action()
{
    ShowExportWindow();
    return true;
}

bool wndLibrary::_ItemClearItemArtwork_Action()
{
    Handle_ClearItemArtwork();
    return true;
}

bool wndLibrary::viewItemOn(qint64 store)
{
    if (const LibraryContents::ItemPtr item = firstSelectedItem())
        item->ViewOn(store);
    return true;
}

bool wndLibrary::_ViewItemonAmazon_Action()
{
    return viewItemOn(1);
}

bool wndLibrary::_ViewItemonBarnesandNobel_Action()
{
    return viewItemOn(2);
}

bool wndLibrary::_ViewItemoneBay_Action()
{
    return viewItemOn(3);
}

bool wndLibrary::_ViewItemonBestBuy_Action()
{
    return viewItemOn(0);
}

bool wndLibrary::_ViewShowCustomItemImages_Action()
{
    xConfigWindow.ShowCustomItemImages = !xConfigWindow.ShowCustomItemImages;
    wLibrary->UpdateIcons();
    UpdateMenuStatesQOZ();
    return true;
}

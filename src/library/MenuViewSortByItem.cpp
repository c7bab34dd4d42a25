#include "MenuViewSortByItem.h"

#include "TK3Collection.h"
#include "ViewLibrary.h"
#include "WindowListQOZ.h"
#include "wndLibrary.h"

#include "LibraryDocument.h"

namespace {
const QString kBorrowers = QStringLiteral("BORROWERS");
}

MenuViewSortByItem::MenuViewSortByItem(QObject* parent)
    : MenuItemQOZ(parent)
{
}

wndLibrary* MenuViewSortByItem::FrontmostLibraryWindow()
{
    for (QWidget* w : WindowListQOZ::Windows()) {
        if (auto* window = qobject_cast<wndLibrary*>(w))
            return window;
    }
    return nullptr;
}

bool MenuViewSortByItem::Action()
{
    wndLibrary* window = FrontmostLibraryWindow();
    if (!window)
        return false;
    const LibraryContents::CollectionPtr viewed = window->wLibrary ? window->wLibrary->xCurrentlyViewedCollectionRef
                                                                    : LibraryContents::CollectionPtr();
    if (!viewed || viewed->UniqueID == kBorrowers)
        return true;
    // Start from what the list shows: its widths, sort column and direction.
    window->wLibrary->SaveColumnWidths(-2);

    const QString tag = data().toString();
    if (tag == QLatin1String("kSortByApplytoAllCollections")) {
        for (const LibraryContents::CollectionPtr& collection : window->Document().xCollections()) {
            if (!collection || collection->UniqueID == viewed->UniqueID || collection->UniqueID == kBorrowers)
                continue;
            collection->SortedColumnProvider.clear();
            for (const TK3CollectionColumn& column : collection->Columns) {
                if (column.DataProvider == viewed->SortedColumnProvider) {
                    collection->SortedColumnProvider = column.DataProvider;
                    collection->SortedColumnDirection = viewed->SortedColumnDirection;
                    break;
                }
            }
        }
    } else {
        // The direction stays as the list showed it, so choosing the sort column again keeps it.
        viewed->SortedColumnProvider = tag;
    }
    window->wLibrary->Reload(false);
    window->SetContentsChanged(true);
    return true;
}

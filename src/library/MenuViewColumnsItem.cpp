#include "MenuViewColumnsItem.h"

#include "MenuViewSortByItem.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include "LibraryDocument.h"

namespace {
const QString kBorrowers = QStringLiteral("BORROWERS");
}

MenuViewColumnsItem::MenuViewColumnsItem(QObject* parent)
    : MenuItemQOZ(parent)
{
}

bool MenuViewColumnsItem::Action()
{
    wndLibrary* window = MenuViewSortByItem::FrontmostLibraryWindow();
    if (!window)
        return false;
    const LibraryContents::CollectionPtr viewed = window->wLibrary ? window->wLibrary->xCurrentlyViewedCollectionRef
                                                                    : LibraryContents::CollectionPtr();
    if (!viewed || viewed->UniqueID == kBorrowers)
        return true;
    window->wLibrary->SaveColumnWidths(-2);

    const QString tag = data().toString();
    if (tag == QLatin1String("kColumnsApplyToAllCollections")) {
        for (const LibraryContents::CollectionPtr& collection : window->Document().xCollections()) {
            if (!collection || collection->UniqueID == viewed->UniqueID || collection->UniqueID == kBorrowers)
                continue;
            collection->Columns.clear();
            for (const TK3CollectionColumn& column : viewed->Columns)
                collection->Columns.append(TK3CollectionColumn(column.DataProvider, column.Width));
        }
    } else if (tag == QLatin1String("kColumnsAutoResizeColumns")) {
        if (SidebarListbox* list = window->wLibrary->lstRecords())
            list->AdjustColumnWidths();
        // Only the widths are written back; the window counts as changed only when one differed.
        window->wLibrary->SaveColumnWidths(-2);
        return true;
    } else {
        qsizetype found = -1;
        for (qsizetype i = 0; i < viewed->Columns.size(); ++i) {
            if (viewed->Columns.at(i).DataProvider == tag) {
                found = i;
                break;
            }
        }
        if (found >= 0)
            viewed->Columns.removeAt(found);
        else
            viewed->Columns.append(TK3CollectionColumn(tag, 100));
    }
    window->wLibrary->Reload(false);
    window->SetContentsChanged(true);
    return true;
}

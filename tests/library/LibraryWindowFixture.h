#pragma once

#include "AppMenuBarQOZ.h"
#include "LibraryMenuNames.h"
#include "MenuBarMain.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QAction>
#include <QMenu>

namespace LibraryWindowFixture {

// The program's one menu bar, built for the test (and registered as the application's).
inline MenuBarMain* MenuBar()
{
    return MenuBarMain::Shared();
}

// The name of the menu or submenu that holds the item, or an empty text when none does.
inline QString ParentMenuName(const QString& name)
{
    QAction* item = MenuBar()->Item(name);
    if (!item)
        return QString();
    for (QAction* candidate : MenuBar()->AllItems()) {
        if (QMenu* menu = candidate->menu(); menu && menu->actions().contains(item))
            return candidate->objectName();
    }
    return QString();
}

// The collections sidebar selects the collection, as when the user clicks it, and the library view
// reloads; with none, the sidebar is left empty.
inline void ShowCollection(wndLibrary& window, const std::shared_ptr<TK3Collection>& collection, bool save = false)
{
    SidebarListbox* sidebar = window.wCollections->lstCollections();
    sidebar->RemoveAllRows();
    if (collection) {
        sidebar->AddRowSmartQOZ(collection->Name, false, QVariant::fromValue(collection), PictureQOZ(), 0);
        sidebar->SetSelectedRowIndex(0);
    }
    window.wLibrary->Reload(save);
}

// The viewed collection shows these columns, sorted by the column of sortBy in the direction
// (1 up, -1 down), and the view is built again; its list.
inline SidebarListbox* ShowSortedBy(ViewLibrary& view, const QList<TK3CollectionColumn>& columns, const QString& sortBy,
                                    qint64 direction)
{
    const std::shared_ptr<TK3Collection>& shown = view.xCurrentlyViewedCollectionRef;
    shown->Columns = columns;
    shown->SortedColumnProvider = sortBy;
    shown->SortedColumnDirection = direction;
    view.Reload(false);
    return view.lstRecords();
}

// The titles of the list's items, top to bottom.
inline QStringList RowTitles(const ViewLibrary& view)
{
    QStringList titles;
    for (qint64 row = 0; row < view.lstRecords()->ListCount(); ++row)
        titles << view.RowRecord(row).item->Title;
    return titles;
}

// The titles of the selected items, in the order the window gives them.
inline QStringList SelectedTitles(const wndLibrary& window)
{
    QStringList titles;
    for (const LibraryRecordRef& ref : window.GetCurrentItemRefs(true))
        titles << ref.item->Title;
    return titles;
}

} // namespace LibraryWindowFixture

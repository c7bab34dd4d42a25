#pragma once

#include "AppMenuBarQOZ.h"
#include "LibraryMenuNames.h"
#include "MenuBarMain.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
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

} // namespace LibraryWindowFixture

#pragma once

#include "AppMenuBarQOZ.h"
#include "LibraryMenuNames.h"
#include "MenuBarMain.h"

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

} // namespace LibraryWindowFixture

#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

// Where the window base finds the application's menu items. The application shell registers its
// menu bar here; every lookup is by the item's name (the action's objectName) and may find nothing.
namespace AppMenuBarQOZ {

void SetMenuBar(QMenuBar* menuBar);
QMenuBar* MenuBar();

// The item of that name anywhere in the menu bar (a submenu answers with its menu action), or
// nullptr.
QAction* FindMenuItem(const QString& name);
// The menu of that name (the QMenu's objectName), or nullptr.
QMenu* FindMenu(const QString& name);

} // namespace AppMenuBarQOZ

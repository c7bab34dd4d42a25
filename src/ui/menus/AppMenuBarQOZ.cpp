#include "AppMenuBarQOZ.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

QPointer<QMenuBar>& registeredMenuBar()
{
    static QPointer<QMenuBar> menuBar;
    return menuBar;
}

QAction* findIn(const QList<QAction*>& actions, const QString& name)
{
    for (QAction* action : actions) {
        if (action->objectName() == name)
            return action;
        if (QMenu* sub = action->menu()) {
            if (sub->objectName() == name)
                return action;
            if (QAction* found = findIn(sub->actions(), name))
                return found;
        }
    }
    return nullptr;
}

} // namespace

namespace AppMenuBarQOZ {

void SetMenuBar(QMenuBar* menuBar)
{
    registeredMenuBar() = menuBar;
}

QMenuBar* MenuBar()
{
    return registeredMenuBar().data();
}

QAction* FindMenuItem(const QString& name)
{
    QMenuBar* bar = MenuBar();
    if (!bar || name.isEmpty())
        return nullptr;
    return findIn(bar->actions(), name);
}

QMenu* FindMenu(const QString& name)
{
    QAction* action = FindMenuItem(name);
    return action ? action->menu() : nullptr;
}

} // namespace AppMenuBarQOZ

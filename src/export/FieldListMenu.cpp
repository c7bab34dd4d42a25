#include "FieldListMenu.h"

#include "SidebarListbox.h"

#include <QCursor>
#include <QMenu>

int FieldListMenu::Choose(QWidget* bar, qint64 x, qint64 y)
{
    QMenu menu;
    QAction* checkAll = menu.addAction(QStringLiteral("Check All"));
    QAction* uncheckAll = menu.addAction(QStringLiteral("Uncheck All"));
    menu.addSeparator();
    QAction* restore = menu.addAction(QStringLiteral("Restore to Defaults"));
    QAction* chosen = menu.exec(QCursor::pos() + QPoint(int(-x), int(bar->height() - y)));
    if (chosen == checkAll)
        return 0;
    if (chosen == uncheckAll)
        return 1;
    if (chosen == restore)
        return 2;
    return -1;
}

QStringList FieldListMenu::CheckedKeys(SidebarListbox* list)
{
    QStringList keys;
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->CellCheck(row, 0))
            keys.append(list->RowTagAt(row).toString());
    }
    return keys;
}

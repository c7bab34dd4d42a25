#include "FieldListMenu.h"

#include "CorePreferences.h"
#include "EngineWidgets.h"
#include "ItemFieldDataProviders.h"
#include "PopupMenuQOZ.h"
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

void FieldListMenu::RunCommand(int command, SidebarListbox* list, const QString& settingKey, bool& assigning,
                               const std::function<void()>& reload)
{
    if (command == 0 || command == 1) {
        const bool was = assigning;
        assigning = true;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            list->SetCellCheckboxValueAt(row, 0, command == 0);
        assigning = was;
        CorePreferences::SetPrefsValue(settingKey, CheckedKeys(list));
    } else if (command == 2) {
        CorePreferences::SetPrefsValue(settingKey, CorePreferences::GetPrefsDefaultValue_StringArray(settingKey));
        reload();
    }
}

QString FieldListMenu::ChooseSortKey(PopupMenuQOZ* popup, bool withExtras)
{
    QMenu menu;
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(&menu, 2, -1, withExtras, QStringList{popup->currentData().toString()}, catalogue);
    QAction* chosen = menu.exec(popup->mapToGlobal(QPoint(0, popup->height())));
    if (!chosen)
        return QString();
    const QString key = chosen->data().toString();
    return key == QLatin1String("-1") ? QString() : key;
}

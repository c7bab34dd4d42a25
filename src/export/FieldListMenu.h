#pragma once

#include <QStringList>

#include <functional>

class PopupMenuQOZ;
class QWidget;
class SidebarListbox;

// The field list shared by the text export and the print window: a list of field keys, each row
// with a check box and its key as the row's tag, and the menu of its button bar.
class FieldListMenu
{
public:
    // Shows "Check All", "Uncheck All" and "Restore to Defaults" under the bar's menu segment
    // (x, y: the click within the bar); the command chosen, 0, 1 or 2, or -1 for none.
    static int Choose(QWidget* bar, qint64 x, qint64 y);
    // The keys of the checked rows, in list order.
    static QStringList CheckedKeys(SidebarListbox* list);
    // Carries out a command of Choose on the list whose checked keys are stored under settingKey:
    // 0 and 1 check and uncheck every row (assigning is set meanwhile, so that the rows' own
    // handlers store nothing) and store the checked keys; 2 stores the key's default list and calls
    // reload.
    static void RunCommand(int command, SidebarListbox* list, const QString& settingKey, bool& assigning,
                           const std::function<void()>& reload);
    // Shows the menu of sortable fields under the sort popup, the popup's field ticked, with or
    // without the extra choices the print window offers; the key chosen, or none.
    static QString ChooseSortKey(PopupMenuQOZ* popup, bool withExtras);
};

#pragma once

#include <QStringList>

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
};

#pragma once

#include "ExportKindBoxes.h"

#include <QStringList>

#include <functional>

class PictureQOZ;
class PopupMenuQOZ;
class QEvent;
class QFont;
class QObject;
class QRect;
class QWidget;
class SidebarListbox;
class UtilityButtonBar;

// The field list shared by the text export and the print window: a list of field keys, each row
// with a check box and its key as the row's tag, and the menu of its button bar.
class FieldListMenu
{
public:
    // Sets up a new field list: two columns (the field, its kind) of the given widths, no header,
    // rows the user may reorder but not drag away, in the given font.
    static void SetUpList(SidebarListbox* list, const QString& columnWidths, const QFont& font);
    // Makes the bar under the list whose frame is listFrame: an inactive spacer and, at its right
    // end, the menu button.
    static void AddButtonBar(QWidget* parent, const QRect& listFrame, UtilityButtonBar*& spacer,
                             UtilityButtonBar*& menu);
    // Rebuilds the list: the fields of every kind (shown with general), then those of each kind
    // whose box is ticked, in the order of kinds. The stored keys are ticked and come first, in
    // their stored order; the others follow by kind and then label.
    static void Fill(SidebarListbox* list, const QStringList& stored, const QList<ExportKindBoxes::Entry>& kinds,
                     const PictureQOZ& general);
    // Shows key (a field) as the only row of a sort popup.
    static void ShowSortKey(PopupMenuQOZ* popup, const QString& key);
    // Shows key in the sort popup and keeps it, until the program quits, as the default of the
    // popup's setting; nothing is stored.
    static void SetSortKey(PopupMenuQOZ* popup, const QString& settingKey, const QString& key);
    // Whether event is a click on the enabled sort popup: the popup then opens the field menu
    // (ChooseSortKeyFor) in place of its own list.
    static bool IsSortPopupClick(QObject* watched, QEvent* event, PopupMenuQOZ* popup);
    // The field menu of the sort popup; a field chosen goes to SetSortKey.
    static void ChooseSortKeyFor(PopupMenuQOZ* popup, const QString& settingKey, bool withExtras);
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

#pragma once

#include <QString>
#include <QVariant>

class QAction;
class QMenu;
struct PictureQOZ;

// Building menus item by item. An item's name is the action's objectName and its tag the action's
// data; Qt has no auto-enabling, so that flag is kept as the action's "AutoEnable" property and its
// position index as "Index".
namespace ExtensionMenu {

// Appends a new item at the end of menu (index is only recorded, it does not place the item).
QAction* AppendQOZ(QMenu* menu, const QString& text, const QVariant& tag = QVariant(), bool enabled = true,
                   const PictureQOZ* icon = nullptr, bool checked = false, const QString& name = QString(),
                   bool autoEnable = true, qint64 index = -1);
// Appends a separator item (text "-", disabled, not auto-enabled).
QAction* AddSeparatorQOZ(QMenu* menu);
// Sets the item's icon from the picture's normal resolution; nullptr or an empty picture removes it.
void IconQOZ(QAction* item, const PictureQOZ* icon);
// True when the menu is empty or its last item is a separator.
bool LastMenuItemWasSeparatorQOZ(const QMenu* menu);

} // namespace ExtensionMenu

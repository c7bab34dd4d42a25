#include "ExtensionMenu.h"

#include "PictureQOZ.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

namespace ExtensionMenu {

void IconQOZ(QAction* item, const PictureQOZ* icon)
{
    if (!item)
        return;
    if (!icon || icon->Pic.isNull()) {
        item->setIcon(QIcon());
        return;
    }
    QIcon qicon(QPixmap::fromImage(icon->Pic));
    if (!icon->Pic2x.isNull()) {
        QPixmap twin = QPixmap::fromImage(icon->Pic2x);
        twin.setDevicePixelRatio(2.0);
        qicon.addPixmap(twin);
    }
    item->setIcon(qicon);
}

QAction* AppendQOZ(QMenu* menu, const QString& text, const QVariant& tag, bool enabled, const PictureQOZ* icon,
                   bool checked, const QString& name, bool autoEnable, qint64 index)
{
    if (!menu)
        return nullptr;
    auto* item = new QAction(menu);
    if (icon)
        IconQOZ(item, icon);
    item->setText(text);
    item->setData(tag);
    item->setEnabled(enabled);
    if (checked) {
        item->setCheckable(true);
        item->setChecked(true);
    }
    item->setObjectName(name);
    item->setProperty("AutoEnable", autoEnable);
    if (index != -1)
        item->setProperty("Index", index);
    menu->addAction(item);
    return item;
}

QAction* AddSeparatorQOZ(QMenu* menu)
{
    if (!menu)
        return nullptr;
    QAction* item = menu->addSeparator();
    item->setText(QStringLiteral("-"));
    item->setEnabled(false);
    item->setProperty("AutoEnable", false);
    return item;
}

bool LastMenuItemWasSeparatorQOZ(const QMenu* menu)
{
    if (!menu)
        return true;
    const QList<QAction*> items = menu->actions();
    if (items.isEmpty())
        return true;
    QAction* last = items.last();
    return last->isSeparator() || last->text() == QLatin1String("-");
}

} // namespace ExtensionMenu

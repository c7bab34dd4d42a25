#include "MenuItemQOZ.h"

MenuItemQOZ::MenuItemQOZ(QObject* parent)
    : QAction(parent)
{
    // The entry answers its own choice; the bar's dispatcher leaves it alone.
    connect(this, &QAction::triggered, this, [this] { Action(); });
}

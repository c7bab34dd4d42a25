#pragma once

#include "MenuItemQOZ.h"

// An entry of View > Columns, made for the collection the frontmost library window shows. The tag
// (the action's data, as text) is a data provider to show or hide as a column,
// "kColumnsAutoResizeColumns" or "kColumnsApplyToAllCollections".
class MenuViewColumnsItem : public MenuItemQOZ
{
    Q_OBJECT

public:
    explicit MenuViewColumnsItem(QObject* parent = nullptr);

    // False when no library window is open; true on every other path.
    bool Action() override;
};

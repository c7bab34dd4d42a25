#pragma once

#include <QString>

// A control that answers application menu items itself while it has the keyboard focus (the text
// controls' Edit and Speech commands): the menu bar offers it a chosen item before its window.
class MenuItemTargetQOZ
{
public:
    virtual ~MenuItemTargetQOZ() = default;
    // True when the control handled the item of that name, also when it only refuses it.
    virtual bool HandleMenuItemQOZ(const QString& itemName) = 0;
};

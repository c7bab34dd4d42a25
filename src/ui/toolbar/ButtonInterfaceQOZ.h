#pragma once

#include <QString>

class QAction;

// How a toolbar back-end reports its buttons' presses and drop-down choices to the front.
class ButtonInterfaceQOZ
{
public:
    virtual ~ButtonInterfaceQOZ() = default;
    virtual void ButtonPressed(const QString& identifier) = 0;
    virtual void DropDownMenuAction(QAction* toolItem, QAction* menuItem) = 0;
};

#pragma once

#include "AddressBookQOZ.h"

#include <QList>

// What a people-picker view tells the window that hosts it.
class ABPeoplePickerQOZ_Interface
{
public:
    virtual ~ABPeoplePickerQOZ_Interface() = default;
    // The people now selected in the view, in the view's order; empty when none is.
    virtual void SelectionChanged(const QList<AddressBookQOZ::Card>& people) = 0;
};

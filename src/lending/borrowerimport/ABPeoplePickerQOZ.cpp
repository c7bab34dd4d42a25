#include "ABPeoplePickerQOZ.h"

#include "ABPeoplePickerQOZ_Interface.h"

ABPeoplePickerQOZ::ABPeoplePickerQOZ(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
}

ABPeoplePickerQOZ::~ABPeoplePickerQOZ()
{
    xInterface = nullptr;
}

void ABPeoplePickerQOZ::Event_NameSelectionDidChange()
{
    if (xInterface)
        xInterface->SelectionChanged(SelectedRecords());
}

#pragma once

#include "ABPeoplePickerQOZ_Interface.h"
#include "WindowQOZ.h"

#include <QPointer>

class ABPeoplePickerQOZ;
class QLabel;

// A small window in which the user picks one person of the address book: each pick writes the
// person's names (or a company's name), first phone number, first e-mail address, note, card ID
// and picture into the frontmost open borrower editor, through the editor's own fields, so the
// editor saves them as the user's edits. It holds no editor of its own; a closing editor closes
// every picker. The people come from the platform's people-picker view; where there is none (as
// here) the window closes as it opens.
class wndAddressBookPicker : public WindowQOZ, public ABPeoplePickerQOZ_Interface
{
    Q_OBJECT

public:
    explicit wndAddressBookPicker(QWidget* parent = nullptr);
    ~wndAddressBookPicker() override;

    // Closes every open picker, the last listed window first.
    static void CloseAll();

    void SelectionChanged(const QList<AddressBookQOZ::Card>& people) override;

    // The people-picker view the window made for its control; nullptr before the window opens
    // and where the platform has none.
    ABPeoplePickerQOZ* m() const;
    QLabel* Info1() const { return mInfo; }
    // The control that hosts the platform's view, filling the window.
    QWidget* xControl() const { return mControl; }

protected:
    void Open() override;

private:
    ABPeoplePickerQOZ* xControl_GetView(QWidget* control);

    QLabel* mInfo = nullptr;
    QWidget* mControl = nullptr;
    QPointer<ABPeoplePickerQOZ> mView;
};

#pragma once

#include "AddressBookQOZ.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class ABPeoplePickerQOZ_Interface;

// The platform's people-picker view: the address book's people, of whom the user selects some.
// A platform that has one subclasses this view, answers SelectedRecords and calls
// Event_NameSelectionDidChange whenever the selected names change; the view passes the change on
// to its xInterface. No platform here has one: MakeHook stays unset, and Available() is false.
class ABPeoplePickerQOZ : public QWidget
{
    Q_OBJECT

public:
    explicit ABPeoplePickerQOZ(const QRect& frame, QWidget* parent = nullptr);
    ~ABPeoplePickerQOZ() override;

    // The receiver of selection changes; none at construction.
    ABPeoplePickerQOZ_Interface* xInterface = nullptr;
    bool allowsGroupSelection = true;
    bool allowsMultipleSelection = true;
    // The card properties the view shows beside the names, in the order they were added.
    QStringList DisplayedProperties;
    void addProperty(const QString& name) { DisplayedProperties.append(name); }

    // The people selected now.
    virtual QList<AddressBookQOZ::Card> SelectedRecords() const = 0;
    // Passes the current selection to xInterface, when one is set.
    void Event_NameSelectionDidChange();

    // Makes the platform's view with that frame; unset where the platform has none.
    static inline std::function<ABPeoplePickerQOZ*(const QRect& frame)> MakeHook;
    static bool Available() { return bool(MakeHook); }
    // The platform's view, nullptr where there is none.
    static ABPeoplePickerQOZ* Make(const QRect& frame) { return MakeHook ? MakeHook(frame) : nullptr; }
};

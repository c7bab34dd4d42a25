#pragma once

#include "WindowQOZ.h"

#include <QDateTime>
#include <QPointer>

class QCalendarWidget;
class QGroupBox;

// The small "Select a Date" picker that the calendar button opens beside a date field. Clicking a
// day writes it into the field and closes the picker; Backspace or Delete clears the field and
// closes it; Escape, or activating any other window, closes it without a change.
class wndCalendar : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndCalendar(QWidget* parent = nullptr);
    ~wndCalendar() override;

    // The control that receives the date: a date field; anything else receives nothing.
    QPointer<QWidget> myControl;
    // The window holding the button that opened the picker, so it can close its pickers.
    QPointer<WindowQOZ> wParent;

    QGroupBox* grpCalendar() const { return mGrpCalendar; }
    QCalendarWidget* calQOZ() const { return mCalQOZ; }
    // Shows the month of the date with that day selected; an invalid date means today.
    void calQOZ_SetDate(const QDateTime& date);
    // The chosen day at its first moment: midnight, or the day's first hour where the clocks skip
    // midnight.
    QDateTime calQOZ_GetDate() const;

protected:
    void Open() override;
    void Deactivate() override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void CreateControls();
    void calQOZ_UserClickedDate();

    QGroupBox* mGrpCalendar = nullptr;
    QCalendarWidget* mCalQOZ = nullptr;
};

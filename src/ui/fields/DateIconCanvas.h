#pragma once

#include "PictureQOZ.h"

#include <QWidget>

#include <functional>

class DateFieldQOZ;

// The small calendar button beside a date field. Pressing darkens it; releasing over it opens a
// "Select a Date" picker at the button's place, preset to the field's date, which writes the
// chosen day into the field. The button learns its field only by asking its window.
class DateIconCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit DateIconCanvas(QWidget* parent = nullptr);
    ~DateIconCanvas() override;

    // The window's answer to GetDateField: the field this button serves, or nullptr.
    std::function<DateFieldQOZ*()> GetDateField;

    // The picture drawn centred in the button.
    const PictureQOZ& BackdropQOZ() const { return backdrop; }
    void SetBackdropQOZ(const PictureQOZ& picture);
    bool IsPressedQOZ() const { return pressed; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void SetNormalPictureQOZ();
    void SetPressedPictureQOZ();

    PictureQOZ backdrop;
    bool pressed = false;
};

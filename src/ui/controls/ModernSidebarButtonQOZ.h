#pragma once

#include "ButtonCanvasQOZ.h"

// A button of the collections sidebar: the drawn push button on a flat fill with a top line; the
// fill is lighter while its window is inactive.
class ModernSidebarButtonQOZ : public ButtonCanvasQOZ
{
    Q_OBJECT

public:
    explicit ModernSidebarButtonQOZ(QWidget* parent = nullptr);

protected:
    void PaintBackground(QPainter& g) override;
    void changeEvent(QEvent* event) override;
};

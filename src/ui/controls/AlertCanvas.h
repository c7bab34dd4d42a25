#pragma once

#include "CanvasQOZ.h"

// A 16 by 16 point warning glyph placed beside a warning text.
class AlertCanvas : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit AlertCanvas(QWidget* parent = nullptr);

protected:
    void Paint(QPainter& g) override;
    void Open() override;
};

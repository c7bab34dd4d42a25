#pragma once

#include "ButtonCanvasQOZ.h"

// A button of a tool band: the drawn push button on a shaded band that reaches one point past both
// of its side edges, so that a row of them reads as one strip. The band does not follow the mouse.
class ToolbandQOZ : public ButtonCanvasQOZ
{
    Q_OBJECT

public:
    explicit ToolbandQOZ(QWidget* parent = nullptr);

protected:
    void PaintBackground(QPainter& g) override;
};

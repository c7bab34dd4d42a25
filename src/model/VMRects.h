#pragma once

#include <QtGlobal>

// Whole-pixel sizes and rectangles and the fitting of one into the other, as the gallery and the
// record pictures lay out their tiles.
struct VMSize
{
    qint64 Width = 0;
    qint64 Height = 0;
};

struct VMRect
{
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Width = 0;
    qint64 Height = 0;
};

namespace VMRects {

VMSize VMMakeSize(qint64 width, qint64 height);
VMRect VMMakeRect(qint64 left, qint64 top, qint64 width, qint64 height);

// The rectangle of a size scaled (up or down) to fit within rect, keeping its proportions, and
// centred in it; rect first grows by the paddings (its left and top move back by half of each).
// Each side is at least 1 pixel; sizes and offsets are truncated to whole pixels.
VMRect FitWithin(const VMSize& size, const VMRect& rect, qint64 paddingH, qint64 paddingV);

} // namespace VMRects

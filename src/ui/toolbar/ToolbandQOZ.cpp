#include "ToolbandQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"

#include <QPainter>

ToolbandQOZ::ToolbandQOZ(QWidget* parent)
    : ButtonCanvasQOZ(parent)
{
}

void ToolbandQOZ::PaintBackground(QPainter& g)
{
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const double gH = ExtensionGraphics::ContextHeightQOZ(g);
    auto line = [&g](const QColor& colour, double x1, double y1, double x2, double y2) {
        g.setPen(colour);
        g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    if (ExtensionGraphics::IsDarkModeQOZ()) {
        line(QColor(0x09, 0x09, 0x09), 0, 0, gW - 1, 0);
        line(QColor(0x4D, 0x4D, 0x4D), 0, 1, gW - 1, 1);
        ExtensionGraphics::PaintGlassQOZ(g, -1, 2, qint64(gW + 2), qint64(gH - 2), QColor(0x24, 0x24, 0x24),
                                         QColor(0x19, 0x19, 0x19), QColor(0x19, 0x19, 0x19), QColor(0, 0, 0), false);
        return;
    }
    line(QColor(0x2E, 0x2E, 0x2E), -1, 0, gW, 0);
    line(QColor(0xDA, 0xDA, 0xDA), -1, 1, gW, 1);
    ExtensionGraphics::PaintGradientQOZ(g, 0, qint64(gH - 2), 2, QColor(0xB5, 0xB5, 0xB5), QColor(0x78, 0x78, 0x78), -1,
                                        -1, false);
}

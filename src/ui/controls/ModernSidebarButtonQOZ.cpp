#include "ModernSidebarButtonQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

ModernSidebarButtonQOZ::ModernSidebarButtonQOZ(QWidget* parent)
    : ButtonCanvasQOZ(parent)
{
}

void ModernSidebarButtonQOZ::changeEvent(QEvent* event)
{
    ButtonCanvasQOZ::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        update();
}

void ModernSidebarButtonQOZ::PaintBackground(QPainter& g)
{
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const double gH = ExtensionGraphics::ContextHeightQOZ(g);
    QColor fill;
    QColor line(0xC3, 0xC3, 0xC3);
    if (ExtensionGraphics::IsDarkModeQOZ()) {
        // The desktop's own control background and grid colours.
        fill = palette().color(QPalette::Base);
        line = palette().color(QPalette::Mid);
    } else {
        fill = isActiveWindow() ? QColor(0xEB, 0xED, 0xF2) : QColor(0xF4, 0xF4, 0xF4);
    }
    g.fillRect(QRectF(0, 0, gW, gH), fill);
    g.setPen(line);
    g.drawLine(QPointF(0, 0), QPointF(gW - 1, 0));
}

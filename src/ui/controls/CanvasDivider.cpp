#include "CanvasDivider.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "ProjectImagesControls.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <cmath>

CanvasDivider::CanvasDivider(QWidget* parent)
    : CanvasQOZ(parent)
{
}

void CanvasDivider::SetDrawModern(bool value)
{
    mDrawModern = value;
    update();
}

void CanvasDivider::ExecuteRequestNewPosition(qint64 position)
{
    emit RequestNewPosition(position);
}

void CanvasDivider::Open()
{
    setCursor(IsHorizontalQOZ() ? Qt::SplitVCursor : Qt::SplitHCursor);
    CanvasQOZ::Open();
}

bool CanvasDivider::MouseDown(qint64 x, qint64 y)
{
    // A press after a double click starts a drag again.
    iDownMode = 0;
    xMouseDown = x;
    yMouseDown = y;
    return true;
}

void CanvasDivider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of the double click: keep the press state right, then report the double
    // click once and ignore drags until the next press.
    mousePressEvent(event);
    iDownMode = 1;
    const QPoint p = event->position().toPoint();
    emit DoubleClick(p.x(), p.y());
}

void CanvasDivider::MouseDrag(qint64 x, qint64 y)
{
    if (iDownMode != 0)
        return;
    if (!IsHorizontalQOZ()) {
        const qint64 position = this->x() + x - xMouseDown;
        if (position != this->x())
            emit RequestNewPosition(position);
        return;
    }
    // The pointer's travel since the press, as for a vertical divider.
    const qint64 position = this->y() + y - yMouseDown;
    if (position != this->y())
        emit RequestNewPosition(position);
}

void CanvasDivider::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void CanvasDivider::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
}

void CanvasDivider::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

void CanvasDivider::Paint(QPainter& g)
{
    const double W = ExtensionGraphics::ContextWidthQOZ(g);
    const double H = ExtensionGraphics::ContextHeightQOZ(g);
    const bool dark = ExtensionGraphics::IsDarkModeQOZ();
    auto line = [&g](const QColor& colour, double x1, double y1, double x2, double y2) {
        g.setPen(colour);
        g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    if (mDrawModern) {
        QColor fill;
        QColor lineColour(0xC3, 0xC3, 0xC3);
        if (dark) {
            fill = palette().color(QPalette::Base);
            lineColour = palette().color(QPalette::Mid);
        } else {
            fill = isActiveWindow() ? QColor(0xEB, 0xED, 0xF2) : QColor(0xF4, 0xF4, 0xF4);
        }
        g.fillRect(QRectF(0, 0, W, H), fill);
        const qint64 h = height();
        const qint64 length = (h - 2) / 2;
        const double y1 = 2 + double(h - 2 - length) / 2;
        const double y2 = y1 + double(length);
        for (int x : {4, 7, 10})
            line(lineColour, x, y1, x, y2);
        line(dark ? palette().color(QPalette::Mid) : lineColour, 0, 0, W - 1, 0);
    } else {
        QColor start(0xFC, 0xFC, 0xFC);
        QColor end(0xDF, 0xDF, 0xDF);
        QColor border(0xA5, 0xA5, 0xA5);
        if (dark) {
            start = end = palette().color(QPalette::Base);
            border = palette().color(QPalette::Shadow);
        }
        const bool vertical = W <= H;
        const qint64 n = vertical ? qint64(W - 1) : qint64(H - 2);
        for (qint64 k = 1; k <= n; ++k) {
            const QColor colour = ExtensionGraphics::MixRGBQOZ(start, end, k, n);
            if (vertical)
                line(colour, double(k), 0, double(k), H);
            else
                line(colour, -1, double(k), W + 1, double(k));
        }
        if (!mHideBorder) {
            if (vertical) {
                line(border, 0, 0, 0, H);
                line(border, W - 1, 0, W - 1, H);
            } else {
                line(border, -1, 0, W + 1, 0);
                line(border, -1, H - 1, W + 1, H - 1);
            }
        }
        const PictureQOZ grip(ProjectImages::picResizeWidget(), ProjectImages::picResizeWidget2x());
        const double pw = grip.Pic.width();
        const double ph = grip.Pic.height();
        const qint64 x = vertical ? qint64(W / 2 - pw / 2 + 1) : qint64(W / 2 - pw / 2);
        const qint64 y = vertical ? qint64(H / 2 - ph / 2) : qint64(H / 2 - ph / 2 + 1);
        ExtensionGraphics::DrawPictureQOZ(g, grip, x, y, ExtensionGraphics::ScaleFactorQOZ(g));
    }
    CanvasQOZ::Paint(g);
}

#include "CanvasQOZ.h"

#include "ExtensionGraphicsDraw.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

CanvasQOZ::CanvasQOZ(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

CanvasQOZ::~CanvasQOZ() = default;

void CanvasQOZ::SetBackdropQOZ(const PictureQOZ& backdrop)
{
    mBackdropQOZ = backdrop;
    update();
}

bool CanvasQOZ::CheckMouseWithin(qint64 x, qint64 y) const
{
    if (x < 0 || x > width() - 1)
        return false;
    return y >= 0 && y <= height() - 1;
}

bool CanvasQOZ::IsEventImplemented(const QString& name) const
{
    const QString n = name.toLower();
    if (n == QLatin1String("paint"))
        return bool(PaintHandler);
    if (n == QLatin1String("mousedown"))
        return bool(MouseDownHandler);
    if (n == QLatin1String("mouseup"))
        return bool(MouseUpHandler);
    if (n == QLatin1String("mousedrag"))
        return bool(MouseDragHandler);
    if (n == QLatin1String("mouseenter"))
        return bool(MouseEnterHandler);
    if (n == QLatin1String("mouseexit"))
        return bool(MouseExitHandler);
    if (n == QLatin1String("mousemove"))
        return bool(MouseMoveHandler);
    if (n == QLatin1String("deactivate"))
        return bool(DeactivateHandler);
    if (n == QLatin1String("activate"))
        return bool(ActivateHandler);
    if (n == QLatin1String("open"))
        return bool(OpenHandler);
    return false;
}

qint64 CanvasQOZ::ScaleFactorQOZ() const
{
    return std::max<qint64>(1, qint64(devicePixelRatioF()));
}

void CanvasQOZ::Paint(QPainter& g)
{
    if (PaintHandler)
        PaintHandler(g);
}

bool CanvasQOZ::MouseDown(qint64 x, qint64 y)
{
    return MouseDownHandler ? MouseDownHandler(x, y) : false;
}

void CanvasQOZ::MouseUp(qint64 x, qint64 y)
{
    if (MouseUpHandler)
        MouseUpHandler(x, y);
}

void CanvasQOZ::MouseDrag(qint64 x, qint64 y)
{
    if (MouseDragHandler)
        MouseDragHandler(x, y);
}

void CanvasQOZ::MouseEnter()
{
    if (MouseEnterHandler)
        MouseEnterHandler();
}

void CanvasQOZ::MouseExit()
{
    if (MouseExitHandler)
        MouseExitHandler();
}

void CanvasQOZ::MouseMove(qint64 x, qint64 y)
{
    if (MouseMoveHandler)
        MouseMoveHandler(x, y);
}

void CanvasQOZ::Deactivate()
{
    if (DeactivateHandler)
        DeactivateHandler();
}

void CanvasQOZ::Activate()
{
    if (ActivateHandler)
        ActivateHandler();
}

void CanvasQOZ::Open()
{
    if (OpenHandler)
        OpenHandler();
}

void CanvasQOZ::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    // The painter's device knows the pixel ratio it really draws at (also when rendered offscreen).
    const qint64 scale = ExtensionGraphics::ScaleFactorQOZ(g);
    if (!mBackdropQOZ.Pic.isNull()) {
        const qint64 x = qint64((double(width()) - double(mBackdropQOZ.Pic.width())) / 2);
        const qint64 y = qint64((double(height()) - double(mBackdropQOZ.Pic.height())) / 2);
        ExtensionGraphics::DrawPictureQOZ(g, mBackdropQOZ, x, y, scale);
    }
    Paint(g);
}

void CanvasQOZ::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseLastDragX = p.x();
    MouseLastDragY = p.y();
    MouseIsWithin = CheckMouseWithin(p.x(), p.y());
    MouseIsDown = true;
    event->accept();
    WantsMouseUpEvent = MouseDown(p.x(), p.y());
}

void CanvasQOZ::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    MouseIsWithin = CheckMouseWithin(p.x(), p.y());
    MouseIsDown = false;
    event->accept();
    if (WantsMouseUpEvent)
        MouseUp(p.x(), p.y());
}

void CanvasQOZ::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    event->accept();
    if (MouseIsDown) {
        if (p.x() == MouseLastDragX && p.y() == MouseLastDragY)
            return;
        MouseLastDragX = p.x();
        MouseLastDragY = p.y();
        MouseIsWithin = CheckMouseWithin(p.x(), p.y());
        MouseDrag(p.x(), p.y());
        return;
    }
    MouseIsWithin = CheckMouseWithin(p.x(), p.y());
    MouseMove(p.x(), p.y());
}

void CanvasQOZ::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    MouseIsWithin = true;
    MouseEnter();
}

void CanvasQOZ::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    MouseIsWithin = false;
    MouseExit();
}

void CanvasQOZ::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Activate();
        else
            Deactivate();
    }
}

void CanvasQOZ::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!mOpened) {
        mOpened = true;
        Open();
    }
}

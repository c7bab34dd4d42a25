#pragma once

#include "PictureQOZ.h"

#include <QWidget>

#include <functional>

class QPainter;

// Base of every drawn widget. It keeps the mouse state in public fields that subclasses read while
// painting, paints an optional backdrop picture centred in the control (the double-resolution twin
// on screens scaled 2 or more), and turns Qt's paint and mouse events into events of its own,
// protected virtuals that subclasses override. A plain instance (a picture well) can take the
// same events as handlers instead: a handler runs when the subclass does not override the event.
//
// State is updated before an event is raised, so a handler sees the state of the current event.
// Nothing here repaints on a mouse event: a subclass whose look follows the mouse asks for its own
// repaint. Double clicks, the wheel, keys, focus and drops reach subclasses as Qt sends them; a
// double click arrives as a second press unless a subclass overrides mouseDoubleClickEvent.
class CanvasQOZ : public QWidget
{
    Q_OBJECT

public:
    explicit CanvasQOZ(QWidget* parent = nullptr);
    ~CanvasQOZ() override;

    // The backdrop; a null pair means none. Setting it (even to the same picture) repaints the
    // whole control.
    const PictureQOZ& BackdropQOZ() const { return mBackdropQOZ; }
    void SetBackdropQOZ(const PictureQOZ& backdrop);

    // True when 0 <= x <= width - 1 and 0 <= y <= height - 1.
    bool CheckMouseWithin(qint64 x, qint64 y) const;

    // Whether an instance handler is set for the named event ("Paint", "MouseDown", ...).
    bool IsEventImplemented(const QString& name) const;

    bool MouseIsWithin = false;
    bool MouseIsDown = false;
    qint64 MouseLastDragX = 0;
    qint64 MouseLastDragY = 0;

    // Instance handlers, for canvases used as they are.
    std::function<void(QPainter& g)> PaintHandler;
    std::function<bool(qint64 x, qint64 y)> MouseDownHandler;
    std::function<void(qint64 x, qint64 y)> MouseUpHandler;
    std::function<void(qint64 x, qint64 y)> MouseDragHandler;
    std::function<void()> MouseEnterHandler;
    std::function<void()> MouseExitHandler;
    std::function<void(qint64 x, qint64 y)> MouseMoveHandler;
    std::function<void()> DeactivateHandler;
    std::function<void()> ActivateHandler;
    std::function<void()> OpenHandler;

    // The whole-number scale factor of the screen the widget is on (its pixel ratio truncated
    // toward zero, at least 1).
    qint64 ScaleFactorQOZ() const;

protected:
    // The events of this class. Paint draws over the backdrop; MouseDown answers whether the
    // matching MouseUp is wanted; Open is raised once, when the widget is first shown.
    virtual void Paint(QPainter& g);
    virtual bool MouseDown(qint64 x, qint64 y);
    virtual void MouseUp(qint64 x, qint64 y);
    virtual void MouseDrag(qint64 x, qint64 y);
    virtual void MouseEnter();
    virtual void MouseExit();
    virtual void MouseMove(qint64 x, qint64 y);
    virtual void Deactivate();
    virtual void Activate();
    virtual void Open();

    // The Qt side. Subclasses that override these call the base to keep the state right.
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Whether Open has been raised.
    bool IsOpenQOZ() const { return mOpened; }

private:
    PictureQOZ mBackdropQOZ;
    bool WantsMouseUpEvent = false;
    bool mOpened = false;
};

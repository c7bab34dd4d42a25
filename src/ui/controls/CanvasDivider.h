#pragma once

#include "CanvasQOZ.h"

// A drawn grip that the user drags to move a split between two panes. It moves nothing itself: while
// dragged it asks its owner for a new position with RequestNewPosition (the new left of a vertical
// divider, the new top of a horizontal one), and the owner decides. Wider than tall is horizontal.
// DrawModern picks the flat look with three grip lines over the classic shaded one.
class CanvasDivider : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit CanvasDivider(QWidget* parent = nullptr);

    bool HideBorder() const { return mHideBorder; }
    void SetHideBorder(bool value) { mHideBorder = value; }
    bool DrawModern() const { return mDrawModern; }
    void SetDrawModern(bool value);

    // Raises RequestNewPosition as a drag would.
    void ExecuteRequestNewPosition(qint64 position);

    bool IsHorizontalQOZ() const { return height() < width(); }

signals:
    void RequestNewPosition(qint64 position);
    void DoubleClick(qint64 x, qint64 y);

protected:
    void Paint(QPainter& g) override;
    bool MouseDown(qint64 x, qint64 y) override;
    void MouseDrag(qint64 x, qint64 y) override;
    void Open() override;
    // A double click is taken from Qt's own double click alone, so that one double click is reported
    // once; drags after it are ignored until the next press.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    qint64 iDownMode = 0;
    qint64 xMouseDown = 0;
    qint64 yMouseDown = 0;
    bool mHideBorder = false;
    bool mDrawModern = false;
};

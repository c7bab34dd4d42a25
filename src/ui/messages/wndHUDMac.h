#pragma once

#include "WindowQOZ.h"

#include <QImage>

class QLabel;
class QTimer;

// A small floating window with one line of large white bold text on a rounded, translucent black
// panel. It closes on a mouse press or when its timer fires. Whoever opens it sets the text, runs
// SetupWindowQOZ once the size is final and starts the timer; the window itself does none of that.
class wndHUDMac : public WindowQOZ
{
    Q_OBJECT

public:
    explicit wndHUDMac(QWidget* parent = nullptr);

    bool NeedsPaint = false;
    QImage P;
    bool HasSetup = false;

    QLabel* lblMessage() const { return m_lblMessage; }
    QTimer* tmrAutoClose() const { return m_tmrAutoClose; }

    // Builds the panel picture at the window's current size; repaints when the window has already
    // been painted without it.
    void SetupWindowQOZ();

protected:
    void Open() override;
    void Close() override;
    void Paint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_lblMessage;
    QTimer* m_tmrAutoClose;
};

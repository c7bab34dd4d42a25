#pragma once

#include "TimerWindowClose.h"
#include "TimerWindowCloseInterface.h"

#include <QImage>
#include <QWidget>

// A borderless, translucent window that floats above every other window and shows one picture
// through its transparency. It takes neither the focus nor the activation from the current window,
// and closes itself 3 seconds after ConfigureControls or when it is clicked (on the release). It
// deletes itself once closed, and its timer with it, so a timer never fires for a closed overlay.
class DQXOverlayQOZ : public QWidget, public TimerWindowCloseInterface
{
    Q_OBJECT

public:
    DQXOverlayQOZ(qint64 left, qint64 top, qint64 width, qint64 height);

    // The picture shown; its alpha channel is the window's shape.
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }

    // Makes and starts the closing timer: 3000 ms, firing once (replacing an earlier one).
    void ConfigureControls();
    // Shows the overlay without activating it.
    void UpdateShow();
    // Closes the overlay (the timer's end).
    void TimerFinished() override;

    TimerWindowClose* tmrClose = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

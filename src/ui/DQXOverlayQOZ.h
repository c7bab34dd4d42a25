#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

// A borderless, translucent window that floats above every other window and shows one picture
// through its transparency. It takes neither the focus nor the activation from the current window,
// and closes itself when its timer fires or when it is clicked (on the release). It deletes itself
// once closed.
class DQXOverlayQOZ : public QWidget
{
    Q_OBJECT

public:
    DQXOverlayQOZ(qint64 left, qint64 top, qint64 width, qint64 height);

    // The picture shown; its alpha channel is the window's shape.
    void SetImage(const QImage& image);
    const QImage& Image() const { return m_image; }

    // Makes the closing timer: 3000 ms, firing once. It starts when the overlay is shown.
    void ConfigureControls();
    // Shows the overlay without activating it.
    void UpdateShow();
    // Closes the overlay (the timer's end).
    void TimerFinished();

    QTimer* tmrClose = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
};

#include "ProjectImagesCalendar.h"

#include <QPainter>

namespace {

// A leaf of a wall calendar: a red header with two rings, a white page with a grid of days.
QImage drawCalendar(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 16.0;
    const QRectF page(0.5 * s, 1.5 * s, 15.0 * s, 14.0 * s);
    p.setPen(QPen(QColor(120, 120, 120), s));
    p.setBrush(Qt::white);
    p.drawRoundedRect(page, 1.5 * s, 1.5 * s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 48, 49));
    p.drawRoundedRect(QRectF(1.0 * s, 2.0 * s, 14.0 * s, 3.5 * s), 1.0 * s, 1.0 * s);
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(4.0 * s, 0.5 * s, 1.5 * s, 3.0 * s), 0.5 * s, 0.5 * s);
    p.drawRoundedRect(QRectF(10.5 * s, 0.5 * s, 1.5 * s, 3.0 * s), 0.5 * s, 0.5 * s);
    p.setBrush(QColor(110, 110, 110));
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column)
            p.drawRect(QRectF((2.5 + column * 3.0) * s, (7.0 + row * 2.7) * s, 2.0 * s, 1.7 * s));
    }
    return image;
}

} // namespace

namespace ProjectImages {

const QImage& picIconCalendar()
{
    static const QImage image = drawCalendar(16);
    return image;
}

const QImage& picIconCalendar2x()
{
    static const QImage image = drawCalendar(32);
    return image;
}

} // namespace ProjectImages

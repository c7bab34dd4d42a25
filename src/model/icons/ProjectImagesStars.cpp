#include "ProjectImagesStars.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

enum class StarFill { Full, Half, Empty };

const QColor kStarDark(128, 128, 128);
const QColor kStarLight(216, 216, 216);

QPainterPath starPath(qreal size)
{
    // A five-pointed star inside the square, one point up.
    QPainterPath path;
    const qreal cx = size / 2.0;
    const qreal cy = size / 2.0 + size * 0.04;
    const qreal outer = size * 0.48;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        const qreal angle = -M_PI / 2.0 + i * M_PI / 5.0;
        const QPointF point(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

QImage drawStar(int size, StarFill fill)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPainterPath path = starPath(size);
    painter.fillPath(path, fill == StarFill::Full ? kStarDark : kStarLight);
    if (fill == StarFill::Half) {
        painter.setClipRect(QRectF(0, 0, size / 2.0, size));
        painter.fillPath(path, kStarDark);
    }
    painter.end();
    return image;
}

} // namespace

namespace ProjectImages {

const QImage& picGreyStarFull()
{
    static const QImage image = drawStar(15, StarFill::Full);
    return image;
}

const QImage& picGreyStarHalf()
{
    static const QImage image = drawStar(15, StarFill::Half);
    return image;
}

const QImage& picGreyStarEmpty()
{
    static const QImage image = drawStar(15, StarFill::Empty);
    return image;
}

const QImage& picGreyStarFull2x()
{
    static const QImage image = drawStar(30, StarFill::Full);
    return image;
}

const QImage& picGreyStarHalf2x()
{
    static const QImage image = drawStar(30, StarFill::Half);
    return image;
}

const QImage& picGreyStarEmpty2x()
{
    static const QImage image = drawStar(30, StarFill::Empty);
    return image;
}

} // namespace ProjectImages

#include "ExtensionGraphics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ExtensionGraphics {

namespace {
constexpr int dotsPerMeterAt72Dpi = 2835; // 72 / 0.0254
}

QImage CloneQOZ(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QImage copy = picture.copy();
    copy.setDotsPerMeterX(dotsPerMeterAt72Dpi);
    copy.setDotsPerMeterY(dotsPerMeterAt72Dpi);
    return copy;
}

QImage ScaleQOZ(const QImage& picture, qint64 width, qint64 height, bool flag1, bool flag2, bool flag3, bool flag4)
{
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    Q_UNUSED(flag3);
    Q_UNUSED(flag4);
    if (picture.isNull())
        return QImage();
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w == width && h == height)
        return CloneQOZ(picture);
    if (w <= width && h <= height)
        return picture;

    const double f = std::min(double(width) / double(std::max<qint64>(w, 1)),
                              double(height) / double(std::max<qint64>(h, 1)));
    // f < 1 here, so the result is never larger than the source.
    const int newWidth = int(std::max<double>(std::floor(double(w) * f), 1));
    const int newHeight = int(std::max<double>(std::floor(double(h) * f), 1));
    QImage result(newWidth, newHeight, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, newWidth, newHeight), picture);
    painter.end();
    return result;
}

} // namespace ExtensionGraphics

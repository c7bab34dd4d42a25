#include "FlowItem.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QUuid>

#include <algorithm>

FlowItem::FlowItem()
    : mUUID(QUuid::createUuid())
{
}

QString FlowItem::UUID() const
{
    return QString::fromLatin1(mUUID.toRfc4122().toHex());
}

qint64 FlowItem::Operator_Compare(const FlowItem* other) const
{
    if (!other)
        return 1;
    if (other->mUUID == mUUID)
        return 0;
    return other->UUID().compare(UUID(), Qt::CaseSensitive);
}

bool FlowItem::MakeParts(const PictureQOZ& pic, qint64 width, qint64 height, qint64 style, bool showReflection,
                         qint64 s, Parts& parts)
{
    const QImage& small = pic.Pic;
    const qint64 side = std::min({width * s, qint64(small.width()) * s, height * s - 35 * s, qint64(small.height()) * s});
    if (side <= 0)
        return false;
    parts.side = side;
    parts.left = qint64(double(width * s - side) / 2.0);
    parts.top = qint64(double(height * s - 35 * s - side) / 2.0);

    QImage cover{int(side), int(side), QImage::Format_ARGB32_Premultiplied};
    cover.fill(QColor(0, 0, 0));
    {
        QPainter g(&cover);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        QColor frame;
        if (style == 1 || style == 2)
            frame = QApplication::palette().color(QPalette::Highlight);
        else if (style == 4 || style == 5)
            frame = QColor(131, 131, 131);
        if (frame.isValid()) {
            g.setPen(Qt::NoPen);
            g.setBrush(frame);
            g.drawRoundedRect(QRectF(0, 0, double(side), double(side)), 8.0 * s, 8.0 * s);
        }
        const QImage& source = s > 1 && !pic.Pic2x.isNull() ? pic.Pic2x : small;
        const qint64 inner = side - 8 * s;
        if (inner > 0)
            g.drawImage(QRectF(4.0 * s, 4.0 * s, double(inner), double(inner)), source);
        if (style == 2 || style == 5)
            g.fillRect(cover.rect(), QColor(0, 0, 0, 124));
    }
    parts.reflection = QImage();
    if (showReflection) {
        // The cover mirrored top to bottom, fading from opacity 82/255 next to the cover to none at
        // its lower edge. The ground is black, so fading a row is scaling its premultiplied pixels.
        QImage reflection = cover.mirrored(false, true);
        for (int i = 0; i < reflection.height(); ++i) {
            const double f = double(i) / double(side);
            const int grey = int(173.0 * (1.0 - f) + 255.0 * f);
            const uint alpha = uint(255 - grey);
            QRgb* line = reinterpret_cast<QRgb*>(reflection.scanLine(i));
            for (int x = 0; x < reflection.width(); ++x) {
                const QRgb c = line[x];
                line[x] = qRgba(int(qRed(c) * alpha / 255), int(qGreen(c) * alpha / 255), int(qBlue(c) * alpha / 255),
                                int(qAlpha(c) * alpha / 255));
            }
        }
        parts.reflection = std::move(reflection);
    }
    parts.cover = std::move(cover);
    return true;
}

QImage FlowItem::Draw(const PictureQOZ& pic, qint64 width, qint64 height, qint64 style, bool showReflection,
                      qint64 scale)
{
    const qint64 s = std::max<qint64>(scale, 1);
    QImage result(int(std::max<qint64>(width * s, 1)), int(std::max<qint64>(height * s, 1)),
                  QImage::Format_ARGB32_Premultiplied);
    result.fill(QColor(0, 0, 0));
    Parts parts;
    if (!MakeParts(pic, width, height, style, showReflection, s, parts))
        return result;
    QPainter out(&result);
    if (!parts.reflection.isNull())
        out.drawImage(QPoint(int(parts.left), int(parts.top + parts.side)), parts.reflection);
    out.drawImage(QPoint(int(parts.left), int(parts.top)), parts.cover);
    return result;
}

void FlowItem::DrawOn(QPainter& g, qint64 x, const PictureQOZ& pic, qint64 width, qint64 height, qint64 style,
                      bool showReflection, qint64 scale)
{
    const qint64 s = std::max<qint64>(scale, 1);
    const double d = double(s);
    g.fillRect(QRectF(double(x), 0, double(std::max<qint64>(width * s, 1)) / d, double(std::max<qint64>(height * s, 1)) / d),
               QColor(0, 0, 0));
    Parts parts;
    if (!MakeParts(pic, width, height, style, showReflection, s, parts))
        return;
    const double left = double(x) + double(parts.left) / d;
    const double side = double(parts.side) / d;
    if (!parts.reflection.isNull())
        g.drawImage(QRectF(left, double(parts.top + parts.side) / d, side, side), parts.reflection);
    g.drawImage(QRectF(left, double(parts.top) / d, side, side), parts.cover);
}

QImage FlowItem::ClonePicture(const QImage& source)
{
    QImage copy(source.size(), QImage::Format_ARGB32_Premultiplied);
    copy.fill(Qt::transparent);
    QPainter g(&copy);
    g.drawImage(0, 0, source);
    return copy;
}

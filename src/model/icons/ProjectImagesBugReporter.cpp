#include "ProjectImagesBugReporter.h"

#include <QPainter>
#include <QPainterPath>

namespace ProjectImages {

namespace {

enum class ReportGlyph { Exclamation, Check, Bubble, Arrow, Cross };

// A round badge of the colour with a white glyph, drawn on a 64-unit grid scaled to the size.
QImage badge(int pixels, QColor colour, ReportGlyph glyph)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixels / 64.0, pixels / 64.0);
    QRadialGradient fill(QPointF(24, 20), 48);
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(115));
    p.setPen(QPen(colour.darker(150), 1.5));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 58, 58));
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case ReportGlyph::Exclamation:
        p.drawLine(QPointF(32, 16), QPointF(32, 36));
        p.drawPoint(QPointF(32, 47));
        break;
    case ReportGlyph::Check:
        p.drawPolyline(QPolygonF({QPointF(19, 33), QPointF(28, 43), QPointF(46, 22)}));
        break;
    case ReportGlyph::Bubble: {
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(15, 17, 34, 22), 6, 6);
        bubble.moveTo(24, 39);
        bubble.lineTo(21, 48);
        bubble.lineTo(32, 39);
        p.drawPath(bubble.simplified());
        break;
    }
    case ReportGlyph::Arrow:
        p.drawLine(QPointF(32, 46), QPointF(32, 18));
        p.drawPolyline(QPolygonF({QPointF(21, 29), QPointF(32, 18), QPointF(43, 29)}));
        break;
    case ReportGlyph::Cross:
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
        break;
    }
    return image;
}

} // namespace

#define SH_BADGE(name, pixels, colour, glyph)                                                                          \
    const QImage& name()                                                                                               \
    {                                                                                                                  \
        static const QImage image = badge(pixels, colour, glyph);                                                      \
        return image;                                                                                                  \
    }                                                                                                                  \
    const QImage& name##2x()                                                                                           \
    {                                                                                                                  \
        static const QImage image = badge(2 * (pixels), colour, glyph);                                                \
        return image;                                                                                                  \
    }

SH_BADGE(picReportABug, 64, QColor(0xE0, 0x8A, 0x1E), ReportGlyph::Exclamation)
SH_BADGE(picReportReceived128px, 128, QColor(0x3C, 0xA5, 0x4A), ReportGlyph::Check)
SH_BADGE(picBugReporterContactUs64px, 64, QColor(0x2F, 0x7B, 0xD8), ReportGlyph::Bubble)
SH_BADGE(picBugReporterSendLogs64px, 64, QColor(0x3C, 0xA5, 0x4A), ReportGlyph::Arrow)
SH_BADGE(picBugReporterCrashed64px, 64, QColor(0xC8, 0x32, 0x2C), ReportGlyph::Cross)

#undef SH_BADGE

} // namespace ProjectImages

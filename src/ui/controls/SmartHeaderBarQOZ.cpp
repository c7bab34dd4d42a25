#include "SmartHeaderBarQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

SmartHeaderBarQOZ::SmartHeaderBarQOZ(QWidget* parent)
    : CanvasQOZ(parent)
{
}

void SmartHeaderBarQOZ::SetCaption(const QString& caption)
{
    mCaption = caption;
    update();
}

void SmartHeaderBarQOZ::SetTinyCaption(const QString& caption)
{
    mTinyCaption = caption;
    update();
}

void SmartHeaderBarQOZ::SetDarkTheme(bool value)
{
    mDarkTheme = value;
    update();
}

void SmartHeaderBarQOZ::Paint(QPainter& g)
{
    const bool dark = mDarkTheme || ExtensionGraphics::IsDarkModeQOZ();
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const double gH = ExtensionGraphics::ContextHeightQOZ(g);
    const qint64 W = width();
    const qint64 H = height();
    auto line = [&g](const QColor& colour, double x1, double y1, double x2, double y2) {
        g.setPen(colour);
        g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    };
    if (dark) {
        ExtensionGraphics::PaintGlassQOZ(g, 0, 0, W, H, QColor(0x47, 0x47, 0x47), QColor(0x27, 0x27, 0x27),
                                         QColor(0x20, 0x20, 0x20), QColor(0, 0, 0), false);
    } else if (DarkHeaderBorder) {
        line(QColor(0x99, 0x99, 0x99), 0, 0, gW - 1, 0);
        line(QColor(0xDA, 0xDA, 0xDA), 0, 1, gW - 1, 1);
        ExtensionGraphics::PaintGradientQOZ(g, 0, qint64(gH - 4), 2, QColor(0xB5, 0xB5, 0xB5), QColor(0x79, 0x79, 0x79),
                                            -1, -1, false);
        line(QColor(0x5E, 0x5E, 0x5E), 0, gH - 1, gW - 1, gH - 1);
    } else {
        line(QColor(0xDA, 0xDA, 0xDA), 0, 0, gW - 1, 0);
        ExtensionGraphics::PaintGradientQOZ(g, 0, qint64(gH - 3), 1, QColor(0xB5, 0xB5, 0xB5), QColor(0x79, 0x79, 0x79),
                                            -1, -1, false);
        line(QColor(0x61, 0x61, 0x61), 0, gH - 1, gW - 1, gH - 1);
    }

    g.setRenderHint(QPainter::TextAntialiasing);
    double cx = 0;
    double cw = 0;
    QFont font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 14, true);
    if (!mCaption.isEmpty()) {
        g.setFont(font);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(mCaption);
        cw = std::trunc(textWidth);
        cx = std::trunc((gW - cw) / 2);
        const double b = (double(H) - metrics.height()) / 2 + metrics.ascent();
        g.setPen(dark ? QColor(0x1A, 0x1A, 0x1A) : QColor(0xA5, 0xA5, 0xA5));
        g.drawText(QPointF(cx, dark ? b - 1 : b + 1), mCaption);
        g.setPen(dark ? QColor(0xE3, 0xE3, 0xE3) : QColor(0x2E, 0x2E, 0x2E));
        g.drawText(QPointF((gW - textWidth) / 2, b), mCaption);
    }
    if (!mTinyCaption.isEmpty()) {
        font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 11, false);
        g.setFont(font);
        const QFontMetricsF metrics(font);
        const double tx = std::trunc(double(W) - metrics.horizontalAdvance(mTinyCaption) - 8);
        if (cx + cw + 8 < tx) {
            const double b = (double(H) - metrics.height()) / 2 + metrics.ascent();
            if (dark) {
                g.setPen(QColor(0x1A, 0x1A, 0x1A));
                g.drawText(QPointF(tx, b - 1), mTinyCaption);
                g.setPen(QColor(0xAA, 0xAA, 0xAA));
                g.drawText(QPointF(tx, b), mTinyCaption);
            } else {
                g.setPen(QColor(0xA5, 0xA5, 0xA5));
                g.drawText(QPointF(tx, b + 1), mTinyCaption);
                g.setPen(QColor(0x2E, 0x2E, 0x2E));
                g.drawText(QPointF(tx, b), mTinyCaption);
            }
        }
    }
}

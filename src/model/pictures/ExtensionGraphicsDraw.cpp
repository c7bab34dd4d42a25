#include "ExtensionGraphicsDraw.h"

#include "ExtensionGraphics.h"
#include "GlobalMethods.h"
#include "PictureQOZ.h"
#include "ProjectImagesControls.h"
#include "RuntimeException.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ExtensionGraphics {

namespace {

bool isSystemFontName(const QString& name)
{
    return name.isEmpty() || name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("SmallSystem"), Qt::CaseInsensitive) == 0;
}

QFont applicationFont()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::font();
    return QFont();
}

// A point of the drawing helpers is one unit of the painter (one pixel of a picture at scale 1),
// as on the screens these sizes were chosen for.
int pixelSizeForPoints(double points)
{
    return std::max(1, int(std::lround(points)));
}

void drawLine(QPainter& g, const QColor& colour, double x1, double y1, double x2, double y2)
{
    QPen pen = g.pen();
    pen.setColor(colour);
    pen.setStyle(Qt::SolidLine);
    g.setPen(pen);
    g.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

} // namespace

QFont FontQOZ(const QString& name, double size, bool bold)
{
    QFont font = applicationFont();
    if (!isSystemFontName(name))
        font.setFamily(name);
    const double points = size == 0 ? double(GlobalMethods::Win32FixFontSize(name, 0)) : size;
    if (points > 0)
        font.setPixelSize(pixelSizeForPoints(std::min(points, 1000.0)));
    font.setBold(bold);
    return font;
}

QFont FontFittingQOZ(const QFont& font, const QString& text, int width)
{
    QFont fitted = font;
    const bool pixels = font.pixelSize() > 0;
    const double step = pixels ? 1 : 0.5;
    double size = pixels ? font.pixelSize() : font.pointSizeF();
    const double smallest = std::min(size, pixels ? 8.0 : 6.0);
    while (std::ceil(QFontMetricsF(fitted).horizontalAdvance(text)) > width && size - step >= smallest) {
        size -= step;
        if (pixels)
            fitted.setPixelSize(int(size));
        else
            fitted.setPointSizeF(size);
    }
    return fitted;
}

void DrawStringQOZ(QPainter& g, const QString& text, double x, double y, double wrapWidth, bool condense)
{
    if (text.isEmpty())
        return;
    if (wrapWidth <= 0) {
        g.drawText(QPointF(x, y), text);
        return;
    }
    const QFontMetricsF metrics(g.font());
    if (condense) {
        QString line = text;
        line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        g.drawText(QPointF(x, y), metrics.elidedText(line, Qt::ElideRight, wrapWidth));
        return;
    }
    QTextLayout layout(text, g.font(), g.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double top = y - metrics.ascent();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, top - y + metrics.ascent()));
        top += line.height();
    }
    layout.endLayout();
    layout.draw(&g, QPointF(x, y - metrics.ascent()));
}

double StringHeightQOZ(const QFont& font, const QString& text, double wrapWidth)
{
    const QFontMetricsF metrics(font);
    if (wrapWidth <= 0)
        return metrics.height() * (text.count(QLatin1Char('\n')) + 1);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrapWidth);
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, metrics.height());
}

double ContextWidthQOZ(const QPainter& g)
{
    const QPaintDevice* device = g.device();
    if (!device)
        return 0;
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->deviceIndependentSize().width();
    if (device->devType() == QInternal::Pixmap)
        return static_cast<const QPixmap*>(device)->deviceIndependentSize().width();
    return device->width();
}

double ContextHeightQOZ(const QPainter& g)
{
    const QPaintDevice* device = g.device();
    if (!device)
        return 0;
    if (device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->deviceIndependentSize().height();
    if (device->devType() == QInternal::Pixmap)
        return static_cast<const QPixmap*>(device)->deviceIndependentSize().height();
    return device->height();
}

qint64 ScaleFactorQOZ(const QPainter& g)
{
    // The engine's device is the one really drawn on: the window's backing store on screen, or the
    // picture a widget is rendered into.
    const QPaintDevice* device = g.paintEngine() && g.paintEngine()->paintDevice() ? g.paintEngine()->paintDevice()
                                                                                   : g.device();
    if (!device)
        return 1;
    return std::max<qint64>(1, qint64(device->devicePixelRatioF()));
}

void DrawPictureQOZ(QPainter& g, const PictureQOZ& picture, qint64 x, qint64 y, qint64 scale)
{
    const QImage& chosen = scale > 1 ? picture.Pic2x : picture.Pic;
    if (chosen.isNull())
        return;
    const qreal divisor = scale > 1 ? qreal(scale) : 1.0;
    const QRectF target(qreal(x), qreal(y), chosen.width() / divisor, chosen.height() / divisor);
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(target, chosen);
    g.restore();
}

PictureQOZ MakePressedQOZ(const PictureQOZ& picture)
{
    if (picture.Pic.isNull() || picture.Pic2x.isNull())
        throw NilObjectException(QStringLiteral("MakePressedQOZ: the pair lacks a picture"));
    const QImage normal = MakePressedQOZ(picture.Pic);
    return PictureQOZ(normal, MakePressedQOZ(picture.Pic2x));
}

QColor MixRGBQOZ(const QColor& start, const QColor& end, qint64 step, qint64 divisor)
{
    if (divisor == 0)
        return QColor(start.red(), start.green(), start.blue());
    const double endWeight = double(step) / double(divisor);
    const double startWeight = double(divisor - step) / double(divisor);
    auto mix = [&](int a, int b) { return std::clamp(int(a * startWeight + b * endWeight), 0, 255); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue()));
}

QColor MixHSVQOZ(const QColor& start, const QColor& end, qint64 step, qint64 divisor)
{
    if (divisor == 0)
        return QColor(start.red(), start.green(), start.blue());
    const double endWeight = double(step) / double(divisor);
    const double startWeight = double(divisor - step) / double(divisor);
    auto hue = [](const QColor& c) { return std::max(0.0, double(c.hsvHueF())); };
    auto mix = [&](double a, double b) { return std::clamp(a * startWeight + b * endWeight, 0.0, 1.0); };
    return QColor::fromHsvF(float(mix(hue(start), hue(end))), float(mix(start.hsvSaturationF(), end.hsvSaturationF())),
                            float(mix(start.valueF(), end.valueF())));
}

void PaintGradientQOZ(QPainter& g, qint64 first, qint64 last, qint64 top, const QColor& startColour,
                      const QColor& endColour, qint64 left, qint64 width, bool vertical)
{
    if (!vertical) {
        const double right = width == -1 ? std::trunc(ContextWidthQOZ(g)) : double(left + width - 1);
        for (qint64 i = first; i <= last; ++i)
            drawLine(g, MixRGBQOZ(startColour, endColour, i, last), double(left), double(top + i), right,
                     double(top + i));
        return;
    }
    for (qint64 i = first; i <= width; ++i)
        drawLine(g, MixHSVQOZ(startColour, endColour, i, width), double(left + i), double(top), double(left + i),
                 double(last - top - 1));
}

void PaintGradientNewQOZ(QPainter& g, bool vertical, qint64 x, qint64 y, qint64 width, qint64 height,
                         const QColor& startColour, const QColor& endColour, qint64 first, bool systemGradient)
{
    Q_UNUSED(systemGradient);
    QPen pen = g.pen();
    pen.setWidth(1);
    g.setPen(pen);
    if (vertical) {
        for (qint64 i = first; i <= width; ++i)
            drawLine(g, MixHSVQOZ(startColour, endColour, i, width), double(x + i), double(y), double(x + i),
                     double(y + height));
        return;
    }
    const double right = width == -1 ? std::trunc(ContextWidthQOZ(g)) : double(x + width - 1);
    for (qint64 i = first; i <= height - 1; ++i)
        drawLine(g, MixRGBQOZ(startColour, endColour, i, height), double(x), double(y + i), right, double(y + i));
}

void PaintGlassQOZ(QPainter& g, qint64 x, qint64 y, qint64 width, qint64 height, const QColor& upperStart,
                   const QColor& upperEnd, const QColor& lowerStart, const QColor& lowerEnd, bool systemGradient)
{
    const qint64 half = qint64(std::floor(double(height) / 2));
    PaintGradientNewQOZ(g, false, x, y, width, half, upperStart, upperEnd, 0, systemGradient);
    PaintGradientNewQOZ(g, false, x, y + half, width, height - half, lowerStart, lowerEnd, 0, systemGradient);
}

qint64 DrawFlatButtonQOZ(QPainter& g, qint64 x, qint64 y, qint64 scale, const QString& caption,
                         const PictureQOZ* icon, qint64 width, qint64 maxWidth, qint64 style, bool square,
                         bool leftFlag, bool rightFlag, bool popup)
{
    const bool dark = IsDarkModeQOZ();
    PictureQOZ arrows;
    qint64 arrowWidth = 0;
    if (popup) {
        arrows = PictureQOZ(ProjectImages::picPopupArrows(), ProjectImages::picPopupArrows2x());
        if (dark)
            arrows = arrows.InvertQOZ();
        arrowWidth = arrows.Pic.width();
    }
    const qint64 margin = square ? 6 : 9;
    g.setFont(FontQOZ(QStringLiteral("SmallSystem"), double(GlobalMethods::Win32FixFontSize(QStringLiteral("SmallSystem"), 0))));
    const QFontMetricsF metrics(g.font());
    const qint64 captionWidth = qint64(metrics.horizontalAdvance(caption) + (popup ? 4 : 0));

    QColor faceTop, faceBottom, frame, text;
    const QPalette palette = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::palette()
                                                                                          : QPalette();
    const QColor disabledText = palette.color(QPalette::Disabled, QPalette::Text);
    if (dark) {
        faceTop = faceBottom = palette.color(QPalette::Button);
        frame = palette.color(QPalette::Mid);
        text = style == 2 ? disabledText : palette.color(QPalette::ButtonText);
    } else if (style == 1) {
        faceTop = QColor(0x82, 0x82, 0x82);
        faceBottom = QColor(0xBB, 0xBB, 0xBB);
        frame = QColor(0x65, 0x66, 0x66);
        text = QColor(0, 0, 0);
    } else if (style == 2) {
        faceTop = QColor(0xF6, 0xF6, 0xF6);
        faceBottom = QColor(0xEB, 0xEB, 0xEB);
        frame = QColor(0xB7, 0xB7, 0xB7);
        text = disabledText;
    } else {
        faceTop = QColor(0xFD, 0xFD, 0xFD);
        faceBottom = QColor(0xD9, 0xD9, 0xD9);
        frame = QColor(0x8D, 0x8D, 0x8D);
        text = QColor(0, 0, 0);
    }

    const bool hasIcon = icon && !icon->Pic.isNull();
    const qint64 iconWidth = hasIcon ? icon->Pic.width() + 4 : 0;
    const qint64 contentWidth = margin + iconWidth + captionWidth + arrowWidth + margin;
    qint64 w = width == -1 ? contentWidth : width;
    if (maxWidth != -1)
        w = std::min(w, maxWidth);
    w = std::max(w, margin + iconWidth + arrowWidth + margin);

    QPen pen(frame);
    pen.setWidth(1);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    if (square) {
        qint64 left = x;
        qint64 faceWidth = w;
        if (!leftFlag) {
            left = x - 1;
            faceWidth = w + 1;
        }
        if (!rightFlag)
            faceWidth += 1;
        QImage face = NewPictureQOZ(int(std::max<qint64>(2 * faceWidth, 1)), 32);
        {
            QPainter fp(&face);
            PaintGradientQOZ(fp, 0, 31, 0, faceTop, faceBottom, -1, -1, false);
        }
        g.drawImage(QRectF(double(left + 1), double(y + 1), face.width() / 2.0, face.height() / 2.0), face);
        g.setPen(pen);
        g.drawRect(QRectF(double(left) + 0.5, double(y) + 0.5, double(faceWidth) - 1, 17));
    } else {
        QImage face = NewPictureQOZ(int(std::max<qint64>(2 * (w - 2), 1)), 32);
        {
            QPainter fp(&face);
            PaintGradientQOZ(fp, 0, 31, 0, faceTop, faceBottom, -1, -1, false);
            // Cut the corners away: only the rounded rectangle stays opaque.
            fp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            fp.setRenderHint(QPainter::Antialiasing);
            fp.setPen(Qt::NoPen);
            fp.setBrush(Qt::black);
            fp.drawRoundedRect(QRectF(0, 0, face.width(), face.height()), margin / 2.0, margin / 2.0);
        }
        g.drawImage(QRectF(double(x + 1), double(y + 1), face.width() / 2.0, face.height() / 2.0), face);
        g.save();
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(pen);
        g.drawRoundedRect(QRectF(double(x) + 0.5, double(y) + 0.5, double(w) - 1, 17), margin / 2.0, margin / 2.0);
        g.restore();
    }

    if (popup)
        DrawPictureQOZ(g, arrows, x + w - arrowWidth - margin, y + (18 - arrows.Pic.height()) / 2, scale);
    if (hasIcon)
        DrawPictureQOZ(g, *icon, x + margin, y + (18 - icon->Pic.height()) / 2, scale);

    const qint64 textStart = x + margin + iconWidth;
    qint64 captionX = textStart;
    if (!popup)
        captionX = std::max(textStart, textStart + (w - margin - iconWidth - captionWidth - arrowWidth - margin) / 2);
    const qint64 room = qint64(ContextWidthQOZ(g) - double(x) - double(captionX) - double(margin) - double(arrowWidth));
    if (room >= 1) {
        g.setPen(text);
        const double baseline = double(y) + std::trunc(metrics.ascent())
                                + double(qint64((18 - qint64(metrics.height())) / 2));
        DrawStringQOZ(g, caption, double(captionX), baseline, double(room), true);
    }
    return w;
}

void DrawFlatPopupQOZ(QPainter& g, qint64 x, qint64 y, qint64 scale, const QString& caption, const PictureQOZ* icon,
                      qint64 width, qint64 maxWidth, qint64 style, bool square, bool leftFlag, bool rightFlag)
{
    DrawFlatButtonQOZ(g, x, y, scale, caption, icon, width, maxWidth, style, square, leftFlag, rightFlag, true);
}

} // namespace ExtensionGraphics

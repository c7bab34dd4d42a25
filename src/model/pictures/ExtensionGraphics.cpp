#include "ExtensionGraphics.h"

#include "OutsideFile.h"
#include "RuntimeException.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ExtensionGraphics {

namespace {

void requirePicture(const QImage& picture, const char* operation)
{
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("%1: no picture").arg(QLatin1String(operation)));
}

void setResolution72(QImage& picture)
{
    if (picture.dotsPerMeterX() != DotsPerMeterAt72Dpi)
        picture.setDotsPerMeterX(DotsPerMeterAt72Dpi);
    if (picture.dotsPerMeterY() != DotsPerMeterAt72Dpi)
        picture.setDotsPerMeterY(DotsPerMeterAt72Dpi);
}

// A format that keeps transparency and that QPainter draws into directly.
QImage paintableCopy(const QImage& picture)
{
    QImage copy = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (copy.constBits() == picture.constBits())
        copy.detach();
    return copy;
}

} // namespace

QImage ReadPictureFileQOZ(const FolderItem& file)
{
    OutsideFile source(file);
    if (!source.isOpen())
        return QImage();
    // The name's extension is tried first, then the content decides.
    QImageReader reader(&source.device(), QFileInfo(file.path()).suffix().toLatin1());
    reader.setAutoTransform(true);
    return reader.read();
}

QImage NewPictureQOZ(int width, int height)
{
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    setResolution72(picture);
    return picture;
}

QImage WithResolution72QOZ(const QImage& picture)
{
    if (picture.isNull())
        return picture;
    QImage result = picture;
    setResolution72(result);
    return result;
}

QImage CloneQOZ(const QImage& picture)
{
    if (picture.isNull())
        return QImage();
    QImage copy = picture.copy();
    setResolution72(copy);
    return copy;
}

QImage ScaleQOZ(const QImage& picture, qint64 width, qint64 height, bool enlarge, bool centre, bool exactSize,
                bool unused)
{
    Q_UNUSED(unused);
    if (picture.isNull())
        return QImage();
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w == width && h == height)
        return CloneQOZ(picture);

    const double f = std::min(double(width) / double(std::max<qint64>(w, 1)),
                              double(height) / double(std::max<qint64>(h, 1)));
    // Sizes are worked out in floating point: a wild request must not overflow an integer.
    double sizeX = 0;
    double sizeY = 0;
    if (w <= width && h <= height && !enlarge) {
        if (!exactSize)
            return picture;
        sizeX = double(w);
        sizeY = double(h);
    } else {
        sizeX = std::max(std::floor(double(w) * f), 1.0);
        sizeY = std::max(std::floor(double(h) * f), 1.0);
    }
    if (exactSize) {
        // The source is stretched over the whole result.
        sizeX = std::max(double(width), 1.0);
        sizeY = std::max(double(height), 1.0);
    }
    // Results are bounded by the request; clamp so a wild request cannot ask for gigabytes. Both
    // sides shrink by one factor, so the picture keeps its shape.
    constexpr double limit = 32768;
    if (sizeX >= sizeY && sizeX > limit) {
        sizeY = std::max(std::floor(sizeY * limit / sizeX), 1.0);
        sizeX = limit;
    } else if (sizeY > limit) {
        sizeX = std::max(std::floor(sizeX * limit / sizeY), 1.0);
        sizeY = limit;
    }
    const qint64 drawnWidth = qint64(sizeX);
    const qint64 drawnHeight = qint64(sizeY);
    const int resultWidth = int(drawnWidth);
    const int resultHeight = int(drawnHeight);

    QImage result(resultWidth, resultHeight, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int offsetX = centre ? (resultWidth - int(drawnWidth)) / 2 : 0;
    const int offsetY = centre ? (resultHeight - int(drawnHeight)) / 2 : 0;
    painter.drawImage(QRect(offsetX, offsetY, int(drawnWidth), int(drawnHeight)), picture);
    painter.end();
    return result;
}

QSize FittedSizeQOZ(const QSize& natural, qint64 width, qint64 height)
{
    if (natural.isEmpty())
        return QSize();
    const qint64 w = natural.width();
    const qint64 h = natural.height();
    if ((w == width && h == height) || (w <= width && h <= height))
        return natural;
    const double f = std::min(double(width) / double(w), double(height) / double(h));
    return QSize(int(std::max(std::floor(double(w) * f), 1.0)), int(std::max(std::floor(double(h) * f), 1.0)));
}

QImage MakeDisabledQOZ(const QImage& picture)
{
    requirePicture(picture, "MakeDisabledQOZ");
    QImage result(picture.width(), picture.height(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    result.setDotsPerMeterX(picture.dotsPerMeterX());
    result.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&result);
    painter.setOpacity(0.25);
    painter.drawImage(QRect(0, 0, picture.width(), picture.height()), picture);
    painter.end();
    return result;
}

QImage MakePressedQOZ(const QImage& picture)
{
    requirePicture(picture, "MakePressedQOZ");
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.constBits() == picture.constBits())
        result.detach();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(std::max(qRed(p) - 64, 0), std::max(qGreen(p) - 64, 0), std::max(qBlue(p) - 64, 0),
                            qAlpha(p));
        }
    }
    result = result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    setResolution72(result);
    return result;
}

QImage MakeLegacyPictureQOZ(const QImage& picture)
{
    requirePicture(picture, "MakeLegacyPictureQOZ");
    QImage result = paintableCopy(picture);
    setResolution72(result);
    return result;
}

QImage HMirrorQOZ(const QImage& picture)
{
    requirePicture(picture, "HMirrorQOZ");
    QImage result = picture.mirrored(true, false);
    setResolution72(result);
    return result;
}

QImage InvertQOZ(const QImage& picture)
{
    requirePicture(picture, "InvertQOZ");
    QImage result = picture.copy();
    // Inverting a premultiplied picture works on its unpremultiplied colours, so transparent and
    // translucent areas keep their transparency.
    result.invertPixels(QImage::InvertRgb);
    setResolution72(result);
    return result;
}

bool IsDarkModeQOZ()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

} // namespace ExtensionGraphics

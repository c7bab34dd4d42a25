#include "ProjectImagesWidgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>

namespace ProjectImages {

namespace {

QImage downArrow(int scale)
{
    // A solid triangle 7 wide and 4 high, point down.
    QImage image(7 * scale, 4 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.scale(scale, scale);
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(7, 0), QPointF(3.5, 4)}));
    return image;
}

QImage resizerGrip(int scale)
{
    // Three short vertical ridges, 8 by 10 points.
    QImage image(8 * scale, 10 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    for (int i = 0; i < 3; ++i) {
        p.fillRect(QRectF(1 + 2.5 * i, 1, 1, 8), QColor(0x80, 0x80, 0x80));
        p.fillRect(QRectF(2 + 2.5 * i, 1, 0.5, 8), QColor(0xFF, 0xFF, 0xFF, 0xC0));
    }
    return image;
}

enum class SidebarGlyph { Add, Trash, Gear };

QImage sidebarGlyph(SidebarGlyph glyph, int scale)
{
    QImage image(16 * scale, 16 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QColor ink(0x4A, 0x4A, 0x4A);
    switch (glyph) {
    case SidebarGlyph::Add:
        p.fillRect(QRectF(7, 3, 2, 10), ink);
        p.fillRect(QRectF(3, 7, 10, 2), ink);
        break;
    case SidebarGlyph::Trash: {
        p.setPen(QPen(ink, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
        p.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 2.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(9.5, 2.5));
        p.drawLine(QPointF(9.5, 2.5), QPointF(9.5, 4.5));
        p.drawPolygon(QPolygonF({QPointF(4.5, 5), QPointF(11.5, 5), QPointF(10.8, 14), QPointF(5.2, 14)}));
        p.drawLine(QPointF(7, 7), QPointF(7, 12));
        p.drawLine(QPointF(9, 7), QPointF(9, 12));
        break;
    }
    case SidebarGlyph::Gear: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.2, -7, 2.4, 3));
            p.rotate(45);
        }
        QPainterPath ring;
        ring.addEllipse(QPointF(0, 0), 5, 5);
        ring.addEllipse(QPointF(0, 0), 2, 2);
        p.drawPath(ring);
        break;
    }
    }
    return image;
}

QMutex fileMutex;
QString imageFolder;
QImage appIcon;
QImage appIcon2x;

// Loads a picture file once it exists; a failed load is tried again at the next call.
QImage loadKept(QImage& slot, const QString& name)
{
    QMutexLocker lock(&fileMutex);
    if (slot.isNull()) {
        QImage loaded(QDir(ImageFolderQOZ()).filePath(name));
        if (!loaded.isNull())
            slot = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    return slot;
}

} // namespace

const QImage& imgDownArrow()
{
    static const QImage image = downArrow(1);
    return image;
}

const QImage& imgDownArrow2x()
{
    static const QImage image = downArrow(2);
    return image;
}

const QImage& picBorderlessResizer()
{
    static const QImage image = resizerGrip(1);
    return image;
}

const QImage& picBorderlessResizer2x()
{
    static const QImage image = resizerGrip(2);
    return image;
}

const QImage& picModernSidebarAdd()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Add, 1);
    return image;
}

const QImage& picModernSidebarAdd2x()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Add, 2);
    return image;
}

const QImage& picModernSidebarTrash()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Trash, 1);
    return image;
}

const QImage& picModernSidebarTrash2x()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Trash, 2);
    return image;
}

const QImage& picModernSidebarGear()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Gear, 1);
    return image;
}

const QImage& picModernSidebarGear2x()
{
    static const QImage image = sidebarGlyph(SidebarGlyph::Gear, 2);
    return image;
}

QImage picAppIcon()
{
    return loadKept(appIcon, QStringLiteral("picAppIcon.png"));
}

QImage picAppIcon2x()
{
    return loadKept(appIcon2x, QStringLiteral("picAppIcon@2x.png"));
}

void SetImageFolderQOZ(const QString& folder)
{
    QMutexLocker lock(&fileMutex);
    imageFolder = folder;
    appIcon = QImage();
    appIcon2x = QImage();
}

QString ImageFolderQOZ()
{
    if (!imageFolder.isEmpty())
        return imageFolder;
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + QStringLiteral("/images") : QString();
}

} // namespace ProjectImages

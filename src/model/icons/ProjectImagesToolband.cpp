#include "ProjectImagesToolband.h"

#include "ProjectImagesCanvas.h"

namespace ProjectImages {

namespace {

enum class BandGlyph { Add, Pencil, Inventory, Trash, WebFinder };

QImage drawBandGlyph(BandGlyph glyph, int scale)
{
    ProjectImagesCanvas canvas(24, 24, scale);
    QPainter& p = canvas.painter;
    const QColor ink(0x3A, 0x3A, 0x3A);
    const QColor light(0xFF, 0xFF, 0xFF, 0x90);
    switch (glyph) {
    case BandGlyph::Add:
        // An embossed plus: a light copy one point lower under the dark one.
        p.fillRect(QRectF(10.5, 5, 3, 15), light);
        p.fillRect(QRectF(4.5, 11, 15, 3), light);
        p.fillRect(QRectF(10.5, 4, 3, 15), ink);
        p.fillRect(QRectF(4.5, 10, 15, 3), ink);
        break;
    case BandGlyph::Pencil: {
        p.translate(12, 12);
        p.rotate(45);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawRect(QRectF(-2.5, -9, 5, 12));
        p.drawPolygon(QPolygonF({QPointF(-2.5, 4), QPointF(2.5, 4), QPointF(0, 9)}));
        p.setBrush(light);
        p.drawRect(QRectF(-2.5, -6.5, 5, 1));
        break;
    }
    case BandGlyph::Inventory: {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 4, 14, 17), 1.5, 1.5);
        p.fillRect(QRectF(9, 2.5, 6, 3), ink);
        p.setPen(QPen(ink, 1.4));
        for (int i = 0; i < 3; ++i) {
            const double y = 9.5 + 4 * i;
            p.drawPolyline(QPolygonF({QPointF(7.5, y), QPointF(8.7, y + 1.2), QPointF(10.5, y - 1)}));
            p.drawLine(QPointF(12, y), QPointF(16.5, y));
        }
        break;
    }
    case BandGlyph::Trash: {
        p.setPen(QPen(ink, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
        p.drawPolyline(QPolygonF({QPointF(9.5, 6.5), QPointF(9.5, 3.5), QPointF(14.5, 3.5), QPointF(14.5, 6.5)}));
        p.drawPolygon(QPolygonF({QPointF(6.5, 7), QPointF(17.5, 7), QPointF(16.5, 21), QPointF(7.5, 21)}));
        p.drawLine(QPointF(10, 10), QPointF(10, 18));
        p.drawLine(QPointF(14, 10), QPointF(14, 18));
        break;
    }
    case BandGlyph::WebFinder: {
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        const QPointF centre(10, 10);
        p.drawEllipse(centre, 7, 7);
        p.drawEllipse(centre, 3, 7);
        p.drawLine(QPointF(3, 10), QPointF(17, 10));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15.5, 15.5), QPointF(20.5, 20.5));
        break;
    }
    }
    return canvas.take();
}

template <BandGlyph G, int Scale>
const QImage& kept()
{
    static const QImage image = drawBandGlyph(G, Scale);
    return image;
}

} // namespace

const QImage& picToolbandAdd() { return kept<BandGlyph::Add, 1>(); }
const QImage& picToolbandAdd2x() { return kept<BandGlyph::Add, 2>(); }
const QImage& picToolbandPencil() { return kept<BandGlyph::Pencil, 1>(); }
const QImage& picToolbandPencil2x() { return kept<BandGlyph::Pencil, 2>(); }
const QImage& picToolbandInventory() { return kept<BandGlyph::Inventory, 1>(); }
const QImage& picToolbandInventory2x() { return kept<BandGlyph::Inventory, 2>(); }
const QImage& picToolbandTrash() { return kept<BandGlyph::Trash, 1>(); }
const QImage& picToolbandTrash2x() { return kept<BandGlyph::Trash, 2>(); }
const QImage& picToolbandWebFinder() { return kept<BandGlyph::WebFinder, 1>(); }
const QImage& picToolbandWebFinder2x() { return kept<BandGlyph::WebFinder, 2>(); }

} // namespace ProjectImages

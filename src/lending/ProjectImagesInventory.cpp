#include "ProjectImagesInventory.h"

#include "ProjectImagesCanvas.h"

#include <QPainter>

namespace ProjectImages {

namespace {

const QColor inventoryNormalInk(0x6a, 0x6a, 0x6a);
const QColor inventorySelectedInk(0x1f, 0x6f, 0xd6);

enum class InventoryGlyph { Scanner, Hardware, Logs };

QImage drawInventoryToolbar(InventoryGlyph glyph, int scale, bool selected)
{
    ProjectImagesCanvas c(32, 32, scale);
    QPainter& p = c.painter;
    const QColor ink = selected ? inventorySelectedInk : inventoryNormalInk;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case InventoryGlyph::Scanner: // a web camera on its foot
        p.drawEllipse(QRectF(7, 3, 18, 18));
        p.drawEllipse(QRectF(12.5, 8.5, 7, 7));
        p.drawLine(QPointF(16, 21), QPointF(16, 25));
        p.drawRoundedRect(QRectF(8, 25, 16, 4), 2, 2);
        break;
    case InventoryGlyph::Hardware: // a hand scanner with its beam
        p.drawRoundedRect(QRectF(4, 5, 20, 9), 3, 3);
        p.drawLine(QPointF(12, 14), QPointF(9, 28));
        p.drawLine(QPointF(17, 14), QPointF(14, 28));
        p.drawLine(QPointF(9, 28), QPointF(14, 28));
        p.setPen(QPen(ink, 1.5, Qt::DashLine, Qt::RoundCap));
        p.drawLine(QPointF(24, 9.5), QPointF(30, 9.5));
        break;
    case InventoryGlyph::Logs: // a sheet with lines
        p.drawRoundedRect(QRectF(7, 3, 18, 26), 2, 2);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(11, 9 + i * 5), QPointF(i == 3 ? 17 : 21, 9 + i * 5));
        break;
    }
    return c.take();
}

} // namespace

#define PROJECTIMAGES_INVENTORY_TOOLBAR_DEFINE(name)                                                          \
    const QImage& picToolbar##name##Normal()                                                                  \
    {                                                                                                         \
        static const QImage image = drawInventoryToolbar(InventoryGlyph::name, 1, false);                     \
        return image;                                                                                         \
    }                                                                                                         \
    const QImage& picToolbar##name##Normal2x()                                                                \
    {                                                                                                         \
        static const QImage image = drawInventoryToolbar(InventoryGlyph::name, 2, false);                     \
        return image;                                                                                         \
    }                                                                                                         \
    const QImage& picToolbar##name##Selected()                                                                \
    {                                                                                                         \
        static const QImage image = drawInventoryToolbar(InventoryGlyph::name, 1, true);                      \
        return image;                                                                                         \
    }                                                                                                         \
    const QImage& picToolbar##name##Selected2x()                                                              \
    {                                                                                                         \
        static const QImage image = drawInventoryToolbar(InventoryGlyph::name, 2, true);                      \
        return image;                                                                                         \
    }
PROJECTIMAGES_INVENTORY_TOOLBAR_DEFINE(Scanner)
PROJECTIMAGES_INVENTORY_TOOLBAR_DEFINE(Hardware)
PROJECTIMAGES_INVENTORY_TOOLBAR_DEFINE(Logs)
#undef PROJECTIMAGES_INVENTORY_TOOLBAR_DEFINE

} // namespace ProjectImages

#include "ProjectImages.h"
#include "ProjectImagesCanvas.h"

#include "ItemBoxArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace ProjectImages {

namespace {

enum class Glyph {
    AllItems,
    Book,
    Miscellaneous,
    Borrowed,
    Movie,
    Music,
    Electronics,
    Software,
    VideoGame,
    Overdue,
    LastImport,
    TrashEmpty,
    Borrowers,
    RecentlyAdded,
    Summary,
    Smart,
    Plain,
};

QImage newCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A head and shoulders in the unit square.
void drawPerson(QPainter& p, const QRectF& box, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    const double w = box.width();
    const double h = box.height();
    p.drawEllipse(QRectF(box.left() + w * 0.3, box.top() + h * 0.05, w * 0.4, h * 0.4));
    QPainterPath body;
    body.moveTo(box.left() + w * 0.05, box.bottom());
    body.cubicTo(box.left() + w * 0.05, box.top() + h * 0.45, box.right() - w * 0.05, box.top() + h * 0.45,
                 box.right() - w * 0.05, box.bottom());
    body.closeSubpath();
    p.drawPath(body);
}

void drawFolder(QPainter& p, const QColor& colour)
{
    QPainterPath folder;
    folder.moveTo(0.08, 0.22);
    folder.lineTo(0.4, 0.22);
    folder.lineTo(0.48, 0.32);
    folder.lineTo(0.92, 0.32);
    folder.lineTo(0.92, 0.84);
    folder.lineTo(0.08, 0.84);
    folder.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(folder);
    p.setBrush(colour.lighter(130));
    p.drawRect(QRectF(0.08, 0.4, 0.84, 0.44));
}

// Draws one collection glyph in the unit square (the painter is scaled to the icon's size).
void drawGlyph(QPainter& p, Glyph glyph)
{
    const QColor white(Qt::white);
    auto solid = [&p](const QColor& c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
    };
    auto stroke = [&p](const QColor& c, double width) {
        p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };

    switch (glyph) {
    case Glyph::AllItems: {
        solid(QColor(0x4a, 0x7b, 0xd0));
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                p.drawRoundedRect(QRectF(0.1 + col * 0.43, 0.1 + row * 0.43, 0.37, 0.37), 0.06, 0.06);
        break;
    }
    case Glyph::Book: {
        solid(QColor(0xb5, 0x65, 0x1d));
        p.drawRoundedRect(QRectF(0.2, 0.08, 0.62, 0.84), 0.05, 0.05);
        solid(QColor(0xf5, 0xe6, 0xc8));
        p.drawRect(QRectF(0.3, 0.78, 0.52, 0.08));
        stroke(QColor(0x7a, 0x40, 0x10), 0.05);
        p.drawLine(QPointF(0.3, 0.1), QPointF(0.3, 0.9));
        break;
    }
    case Glyph::Miscellaneous: {
        solid(QColor(0xc8, 0x9b, 0x5a));
        p.drawRect(QRectF(0.12, 0.3, 0.76, 0.6));
        solid(QColor(0xa6, 0x7c, 0x40));
        p.drawRect(QRectF(0.08, 0.18, 0.84, 0.16));
        stroke(QColor(0x6d, 0x4c, 0x1e), 0.05);
        p.drawLine(QPointF(0.5, 0.18), QPointF(0.5, 0.9));
        break;
    }
    case Glyph::Borrowed: {
        solid(QColor(0x2e, 0x8b, 0x57));
        p.drawRoundedRect(QRectF(0.08, 0.2, 0.45, 0.6), 0.05, 0.05);
        QPainterPath arrow;
        arrow.moveTo(0.35, 0.42);
        arrow.lineTo(0.62, 0.42);
        arrow.lineTo(0.62, 0.28);
        arrow.lineTo(0.94, 0.5);
        arrow.lineTo(0.62, 0.72);
        arrow.lineTo(0.62, 0.58);
        arrow.lineTo(0.35, 0.58);
        arrow.closeSubpath();
        solid(QColor(0x1b, 0x5e, 0x38));
        p.drawPath(arrow);
        break;
    }
    case Glyph::Movie: {
        solid(QColor(0x44, 0x44, 0x44));
        p.drawRoundedRect(QRectF(0.12, 0.06, 0.76, 0.88), 0.05, 0.05);
        solid(white);
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(0.17, 0.12 + i * 0.2, 0.09, 0.1));
            p.drawRect(QRectF(0.74, 0.12 + i * 0.2, 0.09, 0.1));
        }
        solid(QColor(0x8a, 0xb4, 0xe8));
        p.drawRect(QRectF(0.32, 0.14, 0.36, 0.32));
        p.drawRect(QRectF(0.32, 0.54, 0.36, 0.32));
        break;
    }
    case Glyph::Music: {
        const QColor c(0xc0, 0x39, 0x2b);
        solid(c);
        p.drawEllipse(QRectF(0.1, 0.66, 0.28, 0.22));
        p.drawEllipse(QRectF(0.56, 0.56, 0.28, 0.22));
        stroke(c, 0.07);
        p.drawLine(QPointF(0.35, 0.76), QPointF(0.35, 0.2));
        p.drawLine(QPointF(0.81, 0.66), QPointF(0.81, 0.1));
        p.setPen(QPen(c, 0.12, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(0.35, 0.22), QPointF(0.81, 0.12));
        break;
    }
    case Glyph::Electronics: {
        QPainterPath bolt;
        bolt.moveTo(0.58, 0.04);
        bolt.lineTo(0.2, 0.56);
        bolt.lineTo(0.46, 0.56);
        bolt.lineTo(0.38, 0.96);
        bolt.lineTo(0.8, 0.42);
        bolt.lineTo(0.54, 0.42);
        bolt.closeSubpath();
        solid(QColor(0xe6, 0xa8, 0x00));
        p.drawPath(bolt);
        break;
    }
    case Glyph::Software: {
        solid(QColor(0x3b, 0x6f, 0xb6));
        p.drawEllipse(QRectF(0.08, 0.08, 0.84, 0.84));
        solid(QColor(0xb8, 0xd0, 0xf0));
        p.drawEllipse(QRectF(0.3, 0.3, 0.4, 0.4));
        p.setCompositionMode(QPainter::CompositionMode_Clear);
        p.drawEllipse(QRectF(0.42, 0.42, 0.16, 0.16));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    }
    case Glyph::VideoGame: {
        solid(QColor(0x6a, 0x4c, 0x93));
        p.drawRoundedRect(QRectF(0.04, 0.26, 0.92, 0.5), 0.22, 0.22);
        solid(white);
        p.drawRect(QRectF(0.16, 0.46, 0.24, 0.08));
        p.drawRect(QRectF(0.24, 0.38, 0.08, 0.24));
        p.drawEllipse(QRectF(0.62, 0.36, 0.11, 0.11));
        p.drawEllipse(QRectF(0.74, 0.5, 0.11, 0.11));
        break;
    }
    case Glyph::Overdue: {
        const QColor c(0xd0, 0x34, 0x2c);
        solid(c);
        p.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
        solid(white);
        p.drawEllipse(QRectF(0.16, 0.16, 0.68, 0.68));
        stroke(c, 0.08);
        p.drawLine(QPointF(0.5, 0.5), QPointF(0.5, 0.26));
        p.drawLine(QPointF(0.5, 0.5), QPointF(0.68, 0.6));
        break;
    }
    case Glyph::LastImport: {
        const QColor c(0x16, 0xa0, 0x85);
        stroke(c, 0.09);
        p.drawPolyline(QPolygonF({QPointF(0.1, 0.6), QPointF(0.1, 0.88), QPointF(0.9, 0.88), QPointF(0.9, 0.6)}));
        QPainterPath arrow;
        arrow.moveTo(0.4, 0.06);
        arrow.lineTo(0.6, 0.06);
        arrow.lineTo(0.6, 0.42);
        arrow.lineTo(0.76, 0.42);
        arrow.lineTo(0.5, 0.72);
        arrow.lineTo(0.24, 0.42);
        arrow.lineTo(0.4, 0.42);
        arrow.closeSubpath();
        solid(c);
        p.drawPath(arrow);
        break;
    }
    case Glyph::TrashEmpty: {
        const QColor c(0x7f, 0x8c, 0x8d);
        solid(c);
        p.drawRect(QRectF(0.14, 0.16, 0.72, 0.1));
        p.drawRect(QRectF(0.38, 0.08, 0.24, 0.1));
        QPainterPath can;
        can.moveTo(0.2, 0.3);
        can.lineTo(0.8, 0.3);
        can.lineTo(0.72, 0.94);
        can.lineTo(0.28, 0.94);
        can.closeSubpath();
        p.drawPath(can);
        stroke(white, 0.05);
        p.drawLine(QPointF(0.4, 0.4), QPointF(0.42, 0.84));
        p.drawLine(QPointF(0.6, 0.4), QPointF(0.58, 0.84));
        break;
    }
    case Glyph::Borrowers:
        drawPerson(p, QRectF(0.42, 0.12, 0.54, 0.76), QColor(0x7f, 0xb3, 0xd9));
        drawPerson(p, QRectF(0.04, 0.2, 0.6, 0.76), QColor(0x2c, 0x7f, 0xb8));
        break;
    case Glyph::RecentlyAdded:
        solid(QColor(0xf3, 0x9c, 0x12));
        p.drawPath(ProjectImagesCanvas::Star(QPointF(0.5, 0.53), 0.46, 0.19));
        break;
    case Glyph::Summary: {
        solid(QColor(0x8e, 0x44, 0xad));
        p.drawEllipse(QRectF(0.06, 0.06, 0.88, 0.88));
        solid(QColor(0xd2, 0xb4, 0xde));
        p.drawPie(QRectF(0.06, 0.06, 0.88, 0.88), 90 * 16, -120 * 16);
        break;
    }
    case Glyph::Smart:
        drawFolder(p, QColor(0x1f, 0x9e, 0xa3));
        solid(white);
        p.drawPath(ProjectImagesCanvas::Star(QPointF(0.5, 0.62), 0.17, 0.07));
        break;
    case Glyph::Plain:
        drawFolder(p, QColor(0x5d, 0x8f, 0xc9));
        break;
    }
}

QImage drawCollectionIcon(Glyph glyph, int size)
{
    QImage image = newCanvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size, size);
    drawGlyph(p, glyph);
    p.end();
    return image;
}

QImage drawBorrowerIcon(int size)
{
    QImage image = newCanvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size, size);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd6, 0xdd, 0xe6));
    p.drawEllipse(QRectF(0.02, 0.02, 0.96, 0.96));
    QPainterPath round;
    round.addEllipse(QRectF(0.02, 0.02, 0.96, 0.96));
    p.setClipPath(round);
    drawPerson(p, QRectF(0.18, 0.16, 0.64, 0.84), QColor(0x6b, 0x7b, 0x8c));
    p.end();
    return image;
}

// A tile background: a light card with a soft frame around the content area, drawn in the
// painter's coordinates.
void paintTileBackground(QPainter& p, int width, int height, const QRect& content, bool selected)
{
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = height * 0.05;
    const double frame = std::max(1.0, height * 0.008);
    const QRectF card = QRectF(0, 0, width, height).adjusted(frame, frame, -frame, -frame);
    p.setPen(QPen(selected ? QColor(0x2f, 0x74, 0xd0) : QColor(0xb8, 0xb8, 0xb8), selected ? frame * 3 : frame));
    p.setBrush(selected ? QColor(0xdc, 0xe9, 0xfa) : QColor(0xf7, 0xf7, 0xf7));
    p.drawRoundedRect(card, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(selected ? QColor(0xc6, 0xda, 0xf5) : QColor(0xea, 0xea, 0xea));
    p.drawRect(content);
}

QImage drawTileBackground(int width, int height, const QRect& content, bool selected)
{
    QImage image = newCanvas(width, height);
    QPainter p(&image);
    paintTileBackground(p, width, height, content, selected);
    p.end();
    return image;
}

} // namespace

#define PROJECTIMAGES_PICTURE(accessor, expression)                                                           \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage picture = (expression);                                                          \
        return picture;                                                                                       \
    }

PROJECTIMAGES_PICTURE(picBorrowerIcon16px, drawBorrowerIcon(16))
PROJECTIMAGES_PICTURE(picBorrowerIcon16px2x, drawBorrowerIcon(32))
PROJECTIMAGES_PICTURE(picBorrowerIcon32px, drawBorrowerIcon(32))
PROJECTIMAGES_PICTURE(picBorrowerIcon32px2x, drawBorrowerIcon(64))
PROJECTIMAGES_PICTURE(picBorrowerIcon128px, drawBorrowerIcon(128))
PROJECTIMAGES_PICTURE(picBorrowerIcon128px2x, drawBorrowerIcon(256))

void PaintUserTile(QPainter& painter, bool selected)
{
    painter.save();
    paintTileBackground(painter, 1018, 760, QRect(184, 140, 650, 480), selected);
    painter.restore();
}

PROJECTIMAGES_PICTURE(Box_User2x, drawTileBackground(1018, 760, QRect(184, 140, 650, 480), false))
PROJECTIMAGES_PICTURE(Box_User72px2x, drawTileBackground(125, 98, QRect(13, 12, 99, 74), false))
PROJECTIMAGES_PICTURE(Box_User_Selected2x, drawTileBackground(1018, 760, QRect(184, 140, 650, 480), true))

#define PROJECTIMAGES_COLLECTION_ICON(name, glyph)                                                            \
    PROJECTIMAGES_PICTURE(picIconCollection##name##20px, drawCollectionIcon(glyph, 20))                       \
    PROJECTIMAGES_PICTURE(picIconCollection##name##20px2x, drawCollectionIcon(glyph, 40))                     \
    PROJECTIMAGES_PICTURE(picIconCollection##name##32px, drawCollectionIcon(glyph, 32))                       \
    PROJECTIMAGES_PICTURE(picIconCollection##name##32px2x, drawCollectionIcon(glyph, 64))

PROJECTIMAGES_COLLECTION_ICON(AllItems, Glyph::AllItems)
PROJECTIMAGES_COLLECTION_ICON(Book, Glyph::Book)
PROJECTIMAGES_COLLECTION_ICON(Miscellaneous, Glyph::Miscellaneous)
PROJECTIMAGES_COLLECTION_ICON(Borrowed, Glyph::Borrowed)
PROJECTIMAGES_COLLECTION_ICON(Movie, Glyph::Movie)
PROJECTIMAGES_COLLECTION_ICON(Music, Glyph::Music)
PROJECTIMAGES_COLLECTION_ICON(Electronics, Glyph::Electronics)
PROJECTIMAGES_COLLECTION_ICON(Software, Glyph::Software)
PROJECTIMAGES_COLLECTION_ICON(VideoGame, Glyph::VideoGame)
PROJECTIMAGES_COLLECTION_ICON(Overdue, Glyph::Overdue)
PROJECTIMAGES_COLLECTION_ICON(LastImport, Glyph::LastImport)
PROJECTIMAGES_COLLECTION_ICON(TrashEmpty, Glyph::TrashEmpty)
PROJECTIMAGES_COLLECTION_ICON(Borrowers, Glyph::Borrowers)
PROJECTIMAGES_COLLECTION_ICON(RecentlyAdded, Glyph::RecentlyAdded)
PROJECTIMAGES_COLLECTION_ICON(Summary, Glyph::Summary)
PROJECTIMAGES_COLLECTION_ICON(Smart, Glyph::Smart)
PROJECTIMAGES_COLLECTION_ICON(, Glyph::Plain)

// The pictures that ItemBoxArt draws for the item pictures are handed out as they are.
#define PROJECTIMAGES_RECORD_ICON(name, kind)                                                                 \
    const QImage& picIconRecord##name##16px() { return ItemBoxArt::KindIcon(kind, true, false); }             \
    const QImage& picIconRecord##name##16px2x() { return ItemBoxArt::KindIcon(kind, true, true); }            \
    const QImage& picIconRecord##name##32px() { return ItemBoxArt::KindIcon(kind, false, false); }            \
    const QImage& picIconRecord##name##32px2x() { return ItemBoxArt::KindIcon(kind, false, true); }
PROJECTIMAGES_RECORD_ICON(Movie, 0)
PROJECTIMAGES_RECORD_ICON(Book, 1)
PROJECTIMAGES_RECORD_ICON(Music, 3)
PROJECTIMAGES_RECORD_ICON(Electronics, 4)
PROJECTIMAGES_RECORD_ICON(Software, 5)
PROJECTIMAGES_RECORD_ICON(VideoGame, 6)
PROJECTIMAGES_RECORD_ICON(Miscellaneous, 7)
#undef PROJECTIMAGES_RECORD_ICON

// The large pictures are drawn at the artwork's size only when asked for by name (the program
// draws them at the sizes it shows them).
#define PROJECTIMAGES_BOX(name, style)                                                                        \
    PROJECTIMAGES_PICTURE(Box_##name##2x, ItemBoxArt::LargeBox(ItemBoxArt::BoxStyle::style))                  \
    PROJECTIMAGES_PICTURE(Box_##name##_Selected2x, ItemBoxArt::LargeBoxSelected(ItemBoxArt::BoxStyle::style)) \
    const QImage& Box_##name##72px2x() { return ItemBoxArt::SmallBox(ItemBoxArt::BoxStyle::style); }
PROJECTIMAGES_BOX(DVD, DVD)
PROJECTIMAGES_BOX(Book, Book)
PROJECTIMAGES_BOX(Disc, Disc)
PROJECTIMAGES_BOX(General, General)
#undef PROJECTIMAGES_BOX

PROJECTIMAGES_PICTURE(shelf2x, ItemBoxArt::Shelf())
PROJECTIMAGES_PICTURE(shelf_overlay2x, ItemBoxArt::ShelfOverlay())
PROJECTIMAGES_PICTURE(shelf_empty2x, ItemBoxArt::ShelfEmpty())
PROJECTIMAGES_PICTURE(shelf_empty_overlay2x, ItemBoxArt::ShelfEmptyOverlay())
const QImage& picGenericBox128px2x() { return ItemBoxArt::GenericBox(); }

} // namespace ProjectImages

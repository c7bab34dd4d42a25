#include "ProjectImagesEditor.h"

#include "ProjectImagesCanvas.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ProjectImages {

namespace {

const QColor editorNormalInk(0x6a, 0x6a, 0x6a);
const QColor editorSelectedInk(0x1f, 0x6f, 0xd6);

enum class EditorGlyph { About, Details, Tunora, Cheats, Inventory, Reviews, Ownership, Borrowing, Additional };

QImage drawEditorToolbar(EditorGlyph glyph, int scale, bool selected)
{
    ProjectImagesCanvas c(32, 32, scale);
    QPainter& p = c.painter;
    const QColor ink = selected ? editorSelectedInk : editorNormalInk;
    const QPen outline(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(outline);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case EditorGlyph::About: // an "i" in a ring
        p.drawEllipse(QRectF(4, 4, 24, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(14.5, 8.5, 3, 3));
        p.drawRoundedRect(QRectF(14.5, 13.5, 3, 10), 1, 1);
        break;
    case EditorGlyph::Details: // a sheet with lines
        p.drawRoundedRect(QRectF(7, 4, 18, 24), 2, 2);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(11, 10 + i * 4.5), QPointF(i == 3 ? 17 : 21, 10 + i * 4.5));
        break;
    case EditorGlyph::Tunora: // a pair of notes
        p.drawLine(QPointF(12, 22), QPointF(12, 7));
        p.drawLine(QPointF(24, 19), QPointF(24, 5));
        p.drawLine(QPointF(12, 7), QPointF(24, 5));
        p.setBrush(ink);
        p.drawEllipse(QRectF(6, 19, 6, 5));
        p.drawEllipse(QRectF(18, 16, 6, 5));
        break;
    case EditorGlyph::Cheats: // a game pad
        p.drawRoundedRect(QRectF(3, 10, 26, 14), 7, 7);
        p.drawLine(QPointF(9, 17), QPointF(13, 17));
        p.drawLine(QPointF(11, 15), QPointF(11, 19));
        p.setBrush(ink);
        p.drawEllipse(QRectF(20, 14, 2.5, 2.5));
        p.drawEllipse(QRectF(23, 17.5, 2.5, 2.5));
        break;
    case EditorGlyph::Inventory: // a bar code
        p.drawRoundedRect(QRectF(4, 7, 24, 18), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (double x : {8.0, 10.5, 14.0, 16.0, 19.5, 22.0})
            p.drawRect(QRectF(x, 11, x == 14.0 || x == 22.0 ? 2 : 1, 10));
        break;
    case EditorGlyph::Reviews: // a star in a speech bubble
    {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(3, 4, 26, 19), 4, 4);
        bubble.moveTo(9, 23);
        bubble.lineTo(8, 29);
        bubble.lineTo(15, 23);
        p.drawPath(bubble.simplified());
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(ProjectImagesCanvas::Star(QPointF(16, 13.5), 7, 3));
        break;
    }
    case EditorGlyph::Ownership: // a price tag
    {
        QPainterPath tag;
        tag.moveTo(4, 6);
        tag.lineTo(15, 6);
        tag.lineTo(28, 19);
        tag.lineTo(17, 30);
        tag.lineTo(4, 17);
        tag.closeSubpath();
        p.drawPath(tag);
        p.drawEllipse(QRectF(8, 10, 4, 4));
        break;
    }
    case EditorGlyph::Borrowing: // two arrows, out and back
        p.drawLine(QPointF(5, 11), QPointF(25, 11));
        p.drawLine(QPointF(20, 6), QPointF(25, 11));
        p.drawLine(QPointF(20, 16), QPointF(25, 11));
        p.drawLine(QPointF(27, 22), QPointF(7, 22));
        p.drawLine(QPointF(12, 17), QPointF(7, 22));
        p.drawLine(QPointF(12, 27), QPointF(7, 22));
        break;
    case EditorGlyph::Additional: // a plus in a box
        p.drawRoundedRect(QRectF(5, 5, 22, 22), 4, 4);
        p.drawLine(QPointF(16, 10), QPointF(16, 22));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        break;
    }
    return c.take();
}

QImage drawEditorGlyph(int scale, bool add)
{
    ProjectImagesCanvas c(9, 9, scale);
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x40, 0x40));
    p.drawRect(QRectF(0, 4, 9, 1));
    if (add)
        p.drawRect(QRectF(4, 0, 1, 9));
    return c.take();
}

} // namespace

#define PROJECTIMAGES_EDITOR_PICTURE(accessor, expression)                                                    \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage picture = (expression);                                                          \
        return picture;                                                                                       \
    }
#define PROJECTIMAGES_TOOLBAR_PICTURE(name)                                                                   \
    PROJECTIMAGES_EDITOR_PICTURE(picToolbar##name##Normal, drawEditorToolbar(EditorGlyph::name, 1, false))                \
    PROJECTIMAGES_EDITOR_PICTURE(picToolbar##name##Normal2x, drawEditorToolbar(EditorGlyph::name, 2, false))              \
    PROJECTIMAGES_EDITOR_PICTURE(picToolbar##name##Selected, drawEditorToolbar(EditorGlyph::name, 1, true))               \
    PROJECTIMAGES_EDITOR_PICTURE(picToolbar##name##Selected2x, drawEditorToolbar(EditorGlyph::name, 2, true))

PROJECTIMAGES_TOOLBAR_PICTURE(About)
PROJECTIMAGES_TOOLBAR_PICTURE(Details)
PROJECTIMAGES_TOOLBAR_PICTURE(Tunora)
PROJECTIMAGES_TOOLBAR_PICTURE(Cheats)
PROJECTIMAGES_TOOLBAR_PICTURE(Inventory)
PROJECTIMAGES_TOOLBAR_PICTURE(Reviews)
PROJECTIMAGES_TOOLBAR_PICTURE(Ownership)
PROJECTIMAGES_TOOLBAR_PICTURE(Borrowing)
PROJECTIMAGES_TOOLBAR_PICTURE(Additional)

PROJECTIMAGES_EDITOR_PICTURE(picGlyphAdd, drawEditorGlyph(1, true))
PROJECTIMAGES_EDITOR_PICTURE(picGlyphAdd2x, drawEditorGlyph(2, true))
PROJECTIMAGES_EDITOR_PICTURE(picGlyphRemove, drawEditorGlyph(1, false))
PROJECTIMAGES_EDITOR_PICTURE(picGlyphRemove2x, drawEditorGlyph(2, false))

} // namespace ProjectImages

#undef PROJECTIMAGES_TOOLBAR_PICTURE
#undef PROJECTIMAGES_EDITOR_PICTURE

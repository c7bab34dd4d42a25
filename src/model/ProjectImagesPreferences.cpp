#include "ProjectImagesPreferences.h"

#include "ProjectImagesCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace ProjectImages {

namespace {

const QColor preferencesNormalInk(0x6a, 0x6a, 0x6a);
const QColor preferencesSelectedInk(0x1f, 0x6f, 0xd6);

enum class PreferencesGlyph { General, AutoComplete, WebFinder, Items, Updates, Debug };

QImage drawPreferencesToolbar(PreferencesGlyph glyph, int scale, bool selected)
{
    ProjectImagesCanvas c(32, 32, scale);
    QPainter& p = c.painter;
    const QColor ink = selected ? preferencesSelectedInk : preferencesNormalInk;
    p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case PreferencesGlyph::General: // a gear: a ring with eight teeth
        p.drawEllipse(QRectF(9, 9, 14, 14));
        p.drawEllipse(QRectF(13.5, 13.5, 5, 5));
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(16, 16);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -7), QPointF(0, -12));
            p.restore();
        }
        break;
    case PreferencesGlyph::AutoComplete: // a text line with a caret and a list below
        p.drawRoundedRect(QRectF(4, 5, 24, 8), 2, 2);
        p.drawLine(QPointF(8, 9), QPointF(15, 9));
        p.drawLine(QPointF(18, 7), QPointF(18, 11));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(8, 18 + i * 4.5), QPointF(i == 2 ? 18 : 24, 18 + i * 4.5));
        break;
    case PreferencesGlyph::WebFinder: // a globe under a magnifier
        p.drawEllipse(QRectF(4, 4, 18, 18));
        p.drawLine(QPointF(4, 13), QPointF(22, 13));
        p.drawEllipse(QRectF(9.5, 4, 7, 18));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(21, 21), QPointF(28, 28));
        break;
    case PreferencesGlyph::Items: // two stacked boxes
        p.drawRoundedRect(QRectF(5, 15, 22, 12), 2, 2);
        p.drawRoundedRect(QRectF(9, 5, 14, 10), 2, 2);
        p.drawLine(QPointF(13, 21), QPointF(19, 21));
        break;
    case PreferencesGlyph::Updates: // a circular arrow
    {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(6, 6, 20, 20), 60);
        arc.arcTo(QRectF(6, 6, 20, 20), 60, 300);
        p.drawPath(arc);
        p.drawLine(QPointF(21, 7.5), QPointF(21.5, 2.5));
        p.drawLine(QPointF(21, 7.5), QPointF(26, 9));
        break;
    }
    case PreferencesGlyph::Debug: // a beetle
        p.drawEllipse(QRectF(10, 9, 12, 18));
        p.drawLine(QPointF(10, 17), QPointF(22, 17));
        for (double y : {12.0, 18.0, 24.0}) {
            p.drawLine(QPointF(10, y), QPointF(5, y - 2));
            p.drawLine(QPointF(22, y), QPointF(27, y - 2));
        }
        p.drawLine(QPointF(13, 9), QPointF(11, 5));
        p.drawLine(QPointF(19, 9), QPointF(21, 5));
        break;
    }
    return c.take();
}

QImage drawListGlyph(int scale, bool pencil)
{
    ProjectImagesCanvas c(9, 9, scale);
    QPainter& p = c.painter;
    const QColor ink(0x40, 0x40, 0x40);
    if (pencil) {
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(1.5, 7.5), QPointF(7.5, 1.5));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(0.5, 8.5), QPointF(0.8, 6.6), QPointF(2.4, 8.2)}));
    } else {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        for (int row = 0; row < 3; ++row)
            p.drawRect(QRectF(0, 1 + row * 3, 9, 1));
    }
    return c.take();
}

} // namespace

#define PROJECTIMAGES_PREFERENCES_PICTURE(accessor, expression)                                               \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage picture = (expression);                                                          \
        return picture;                                                                                       \
    }
#define PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(name)                                                       \
    PROJECTIMAGES_PREFERENCES_PICTURE(picToolbar##name##Normal, drawPreferencesToolbar(PreferencesGlyph::name, 1, false))  \
    PROJECTIMAGES_PREFERENCES_PICTURE(picToolbar##name##Normal2x, drawPreferencesToolbar(PreferencesGlyph::name, 2, false)) \
    PROJECTIMAGES_PREFERENCES_PICTURE(picToolbar##name##Selected, drawPreferencesToolbar(PreferencesGlyph::name, 1, true))  \
    PROJECTIMAGES_PREFERENCES_PICTURE(picToolbar##name##Selected2x, drawPreferencesToolbar(PreferencesGlyph::name, 2, true))

PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(General)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(AutoComplete)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(WebFinder)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Items)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Updates)
PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE(Debug)

PROJECTIMAGES_PREFERENCES_PICTURE(picGlyphPencil, drawListGlyph(1, true))
PROJECTIMAGES_PREFERENCES_PICTURE(picGlyphPencil2x, drawListGlyph(2, true))
PROJECTIMAGES_PREFERENCES_PICTURE(picGlyphMenu, drawListGlyph(1, false))
PROJECTIMAGES_PREFERENCES_PICTURE(picGlyphMenu2x, drawListGlyph(2, false))

} // namespace ProjectImages

#undef PROJECTIMAGES_PREFERENCES_TOOLBAR_PICTURE
#undef PROJECTIMAGES_PREFERENCES_PICTURE

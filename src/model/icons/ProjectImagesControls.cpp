#include "ProjectImagesControls.h"

#include "ProjectImagesCanvas.h"

#include <QPainter>
#include <QPainterPath>

namespace ProjectImages {

namespace {

const QColor boxFrame(0x8a, 0x8a, 0x8a);
const QColor boxFill(0xff, 0xff, 0xff);

QImage drawHelpButton(int scale, bool pressed)
{
    ProjectImagesCanvas c(21, 21, scale);
    QPainter& p = c.painter;
    QLinearGradient face(0, 0, 0, 21);
    face.setColorAt(0, pressed ? QColor(0xb4, 0xb4, 0xb4) : QColor(0xff, 0xff, 0xff));
    face.setColorAt(1, pressed ? QColor(0x94, 0x94, 0x94) : QColor(0xe2, 0xe2, 0xe2));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1.5, 18, 18));
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRectF(1.5, 1.5, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
    return c.take();
}

QImage drawAlert(int scale)
{
    ProjectImagesCanvas c(16, 16, scale);
    QPainter& p = c.painter;
    QPainterPath triangle;
    triangle.moveTo(8, 1);
    triangle.lineTo(15.2, 14.5);
    triangle.lineTo(0.8, 14.5);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0xc8, 0x7a, 0x00), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xff, 0xb3, 0x1a));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(7.1, 5, 1.8, 5.5), 0.8, 0.8);
    p.drawEllipse(QRectF(7.05, 11.3, 1.9, 1.9));
    return c.take();
}

QImage drawPopupArrows(int scale)
{
    ProjectImagesCanvas c(7, 10, scale);
    QPainter& p = c.painter;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawPolygon(QPolygonF({QPointF(0.5, 4), QPointF(3.5, 0.5), QPointF(6.5, 4)}));
    p.drawPolygon(QPolygonF({QPointF(0.5, 6), QPointF(3.5, 9.5), QPointF(6.5, 6)}));
    return c.take();
}

QImage drawResizeWidget(int scale)
{
    ProjectImagesCanvas c(9, 9, scale);
    QPainter& p = c.painter;
    p.setPen(Qt::NoPen);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            p.setBrush(QColor(0xff, 0xff, 0xff, 0xc0));
            p.drawEllipse(QRectF(column * 3 + 0.5, row * 3 + 0.5, 2.2, 2.2));
            p.setBrush(QColor(0x70, 0x70, 0x70));
            p.drawEllipse(QRectF(column * 3, row * 3, 2, 2));
        }
    }
    return c.take();
}

// The box is 22 points high: a frame line at its top and bottom, white inside. The ends are the
// halves of a capsule with a radius of 11.
void drawBoxEnd(QPainter& p, double width, bool left)
{
    QPainterPath path;
    const QRectF box = left ? QRectF(0.5, 0.5, width * 2, 21) : QRectF(-width - 1, 0.5, width * 2 + 0.5, 21);
    path.addRoundedRect(box, 10.5, 10.5);
    p.setPen(QPen(boxFrame, 1));
    p.setBrush(boxFill);
    p.drawPath(path);
}

QImage drawRoundLeft(int scale, bool withArrow)
{
    const int width = withArrow ? 23 : 11;
    ProjectImagesCanvas c(width, 22, scale);
    QPainter& p = c.painter;
    drawBoxEnd(p, width, true);
    // Magnifier: a ring and a handle.
    const double cx = withArrow ? 10 : 8;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1.4));
    if (withArrow) {
        p.drawEllipse(QPointF(cx, 10), 3.6, 3.6);
        p.drawLine(QPointF(cx + 2.6, 12.6), QPointF(cx + 5.4, 15.4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x70, 0x70, 0x70));
        p.drawPolygon(QPolygonF({QPointF(17.5, 12), QPointF(22.5, 12), QPointF(20, 15)}));
    }
    return c.take();
}

QImage drawRoundMiddle(int scale)
{
    ProjectImagesCanvas c(1, 22, scale);
    QPainter& p = c.painter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(0, 0, 1, 22), boxFill);
    p.fillRect(QRectF(0, 0, 1, 1), boxFrame);
    p.fillRect(QRectF(0, 21, 1, 1), boxFrame);
    return c.take();
}

QImage drawRoundRight(int scale, int cross)
{
    const int width = cross == 0 ? 11 : 19;
    ProjectImagesCanvas c(width, 22, scale);
    QPainter& p = c.painter;
    drawBoxEnd(p, width, false);
    if (cross != 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(cross == 2 ? QColor(0x50, 0x50, 0x50) : QColor(0xa0, 0xa0, 0xa0));
        p.drawEllipse(QPointF(8, 11), 6, 6);
        p.setPen(QPen(QColor(0xff, 0xff, 0xff), 1.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 8.5), QPointF(10.5, 13.5));
        p.drawLine(QPointF(10.5, 8.5), QPointF(5.5, 13.5));
    }
    return c.take();
}

// A check box of styled lists, 14 points square: a rounded box, blue with a white tick when
// checked; dark for the lists on dark backgrounds.
QImage drawCheckbox(int scale, bool checked, bool dark)
{
    ProjectImagesCanvas c(14, 14, scale);
    QPainter& p = c.painter;
    QColor fill = dark ? QColor(52, 60, 72) : QColor(255, 255, 255);
    QColor border = dark ? QColor(20, 24, 30) : QColor(160, 160, 160);
    if (checked) {
        fill = dark ? QColor(49, 103, 194) : QColor(66, 137, 214);
        border = dark ? QColor(28, 66, 132) : QColor(46, 110, 190);
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    if (checked) {
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(6, 10), QPointF(10.5, 4)}));
    }
    return c.take();
}

// The link mark of the library list, 14 points square: an arrow leaving a blue disc.
QImage drawQuickLink(int scale)
{
    ProjectImagesCanvas c(14, 14, scale);
    c.Draw("c 5a8fd8; O 0.5 0.5 13 13; c ffffff; l 4.5 9.5 9.5 4.5; l 5.5 4.5 9.5 4.5 9.5 8.5", Qt::white, 1.6);
    return c.take();
}

} // namespace

#define PROJECTIMAGES_CONTROL_PICTURE(accessor, expression)                                                   \
    const QImage& accessor()                                                                                  \
    {                                                                                                         \
        static const QImage picture = (expression);                                                          \
        return picture;                                                                                       \
    }

PROJECTIMAGES_CONTROL_PICTURE(imgHelpButton, drawHelpButton(1, false))
PROJECTIMAGES_CONTROL_PICTURE(imgHelpButton2x, drawHelpButton(2, false))
PROJECTIMAGES_CONTROL_PICTURE(imgHelpButtonPressed, drawHelpButton(1, true))
PROJECTIMAGES_CONTROL_PICTURE(imgHelpButtonPressed2x, drawHelpButton(2, true))
PROJECTIMAGES_CONTROL_PICTURE(picModernAlert16px, drawAlert(1))
PROJECTIMAGES_CONTROL_PICTURE(picModernAlert16px2x, drawAlert(2))
PROJECTIMAGES_CONTROL_PICTURE(picPopupArrows, drawPopupArrows(1))
PROJECTIMAGES_CONTROL_PICTURE(picPopupArrows2x, drawPopupArrows(2))
PROJECTIMAGES_CONTROL_PICTURE(picResizeWidget, drawResizeWidget(1))
PROJECTIMAGES_CONTROL_PICTURE(picResizeWidget2x, drawResizeWidget(2))
PROJECTIMAGES_CONTROL_PICTURE(picRoundLeft, drawRoundLeft(1, false))
PROJECTIMAGES_CONTROL_PICTURE(picRoundLeft2x, drawRoundLeft(2, false))
PROJECTIMAGES_CONTROL_PICTURE(picRoundLeftWithArrow, drawRoundLeft(1, true))
PROJECTIMAGES_CONTROL_PICTURE(picRoundLeftWithArrow2x, drawRoundLeft(2, true))
PROJECTIMAGES_CONTROL_PICTURE(picRoundMiddle, drawRoundMiddle(1))
PROJECTIMAGES_CONTROL_PICTURE(picRoundMiddle2x, drawRoundMiddle(2))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRight, drawRoundRight(1, 0))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRight2x, drawRoundRight(2, 0))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRightClose, drawRoundRight(1, 1))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRightClose2x, drawRoundRight(2, 1))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRightPressed, drawRoundRight(1, 2))
PROJECTIMAGES_CONTROL_PICTURE(picRoundRightPressed2x, drawRoundRight(2, 2))

PROJECTIMAGES_CONTROL_PICTURE(picFlatCheckboxOn, drawCheckbox(1, true, false))
PROJECTIMAGES_CONTROL_PICTURE(picFlatCheckboxOn2x, drawCheckbox(2, true, false))
PROJECTIMAGES_CONTROL_PICTURE(picFlatCheckboxOff, drawCheckbox(1, false, false))
PROJECTIMAGES_CONTROL_PICTURE(picFlatCheckboxOff2x, drawCheckbox(2, false, false))
PROJECTIMAGES_CONTROL_PICTURE(imgDarkCheckboxCheckedNormal, drawCheckbox(1, true, true))
PROJECTIMAGES_CONTROL_PICTURE(imgDarkCheckboxCheckedNormal2x, drawCheckbox(2, true, true))
PROJECTIMAGES_CONTROL_PICTURE(imgDarkCheckboxUnCheckedNormal, drawCheckbox(1, false, true))
PROJECTIMAGES_CONTROL_PICTURE(imgDarkCheckboxUnCheckedNormal2x, drawCheckbox(2, false, true))
PROJECTIMAGES_CONTROL_PICTURE(picQuickLink, drawQuickLink(1))
PROJECTIMAGES_CONTROL_PICTURE(picQuickLink2x, drawQuickLink(2))

} // namespace ProjectImages

#include "ToolbandSearchCanvasQOZ.h"

#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "ProjectImagesControls.h"
#include "ToolbandSearchBarQOZ.h"

#include <QLineEdit>
#include <QPainter>

#include <cmath>

ToolbandSearchCanvasQOZ::ToolbandSearchCanvasQOZ(QWidget* parent)
    : CanvasQOZ(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void ToolbandSearchCanvasQOZ::SetHasSearchMenu(bool value)
{
    if (BlueType != 1)
        return;
    mHasSearchMenu = value;
    update();
}

bool ToolbandSearchCanvasQOZ::inBounds(qint64 x, qint64 y) const
{
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

bool ToolbandSearchCanvasQOZ::MouseDown(qint64 x, qint64 y)
{
    MouseInBounds = inBounds(x, y);
    MouseIsDown = true;
    if ((BlueType == 1 && mHasSearchMenu) || (BlueType == 4 && SearchActive)) {
        repaint();
        return true;
    }
    return false;
}

void ToolbandSearchCanvasQOZ::MouseDrag(qint64 x, qint64 y)
{
    MouseInBounds = inBounds(x, y);
    if (BlueType == 4 && SearchActive)
        repaint();
}

void ToolbandSearchCanvasQOZ::MouseUp(qint64 x, qint64 y)
{
    MouseInBounds = inBounds(x, y);
    MouseIsDown = false;
    if (!MouseInBounds)
        return;
    if (BlueType == 1) {
        repaint();
        emit ShowSearchMenu(x, y);
    } else if (BlueType == 4) {
        SearchActive = false;
        repaint();
        emit StopSearch();
    }
}

void ToolbandSearchCanvasQOZ::MouseEnter()
{
    MouseInBounds = true;
}

void ToolbandSearchCanvasQOZ::MouseExit()
{
    MouseInBounds = false;
}

void ToolbandSearchCanvasQOZ::MouseMove(qint64 x, qint64 y)
{
    MouseInBounds = inBounds(x, y);
}

void ToolbandSearchCanvasQOZ::Open()
{
    emit Opening();
}

void ToolbandSearchCanvasQOZ::Paint(QPainter& g)
{
    auto* band = qobject_cast<ToolbandSearchBarQOZ*>(parentWidget());
    if (BlueType < 0 || BlueType > 4 || !band) {
        CanvasQOZ::Paint(g);
        return;
    }
    const bool small = band->SmallVersion;
    const qint64 fieldTop = band->txtSearch() ? band->txtSearch()->y() : 0;
    const qint64 scale = ExtensionGraphics::ScaleFactorQOZ(g);
    const bool dark = ExtensionGraphics::IsDarkModeQOZ();
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const qint64 H = small ? 33 : 49;

    const qint64 shift = BlueType == 3 ? y() : 0;
    if (BlueType != 3) {
        g.setPen(dark ? QColor(0x09, 0x09, 0x09) : (small ? QColor(0x99, 0x99, 0x99) : QColor(0x2E, 0x2E, 0x2E)));
        g.drawLine(QPointF(-1, 0), QPointF(gW, 0));
        g.setPen(dark ? QColor(0x4D, 0x4D, 0x4D) : QColor(0xDA, 0xDA, 0xDA));
        g.drawLine(QPointF(-1, 1), QPointF(gW, 1));
    }
    if (dark)
        ExtensionGraphics::PaintGlassQOZ(g, 0, 2 - shift, qint64(gW + 1), H - 2, QColor(0x24, 0x24, 0x24),
                                         QColor(0x19, 0x19, 0x19), QColor(0x19, 0x19, 0x19), QColor(0, 0, 0), false);
    else
        ExtensionGraphics::PaintGradientQOZ(g, 0, H - 2, 2 - shift, QColor(0xB5, 0xB5, 0xB5),
                                            QColor(0x78, 0x78, 0x78), -1, -1, false);

    const qint64 fy = fieldTop - 3;
    switch (BlueType) {
    case 1: {
        const PictureQOZ end = mHasSearchMenu
                                   ? PictureQOZ(ProjectImages::picRoundLeftWithArrow(),
                                                ProjectImages::picRoundLeftWithArrow2x())
                                   : PictureQOZ(ProjectImages::picRoundLeft(), ProjectImages::picRoundLeft2x());
        ExtensionGraphics::DrawPictureQOZ(g, end, qint64(gW - end.Pic.width()), fy, scale);
        break;
    }
    case 2:
    case 3: {
        const PictureQOZ middle(ProjectImages::picRoundMiddle(), ProjectImages::picRoundMiddle2x());
        const qint64 y = BlueType == 2 ? fy : -19;
        for (qint64 x = 0; x <= qint64(gW); ++x)
            ExtensionGraphics::DrawPictureQOZ(g, middle, x, y, scale);
        break;
    }
    case 4: {
        PictureQOZ end(ProjectImages::picRoundRight(), ProjectImages::picRoundRight2x());
        if (SearchActive) {
            end = MouseIsDown && MouseInBounds
                      ? PictureQOZ(ProjectImages::picRoundRightPressed(), ProjectImages::picRoundRightPressed2x())
                      : PictureQOZ(ProjectImages::picRoundRightClose(), ProjectImages::picRoundRightClose2x());
        }
        ExtensionGraphics::DrawPictureQOZ(g, end, 0, fy, scale);
        break;
    }
    default:
        break;
    }
    CanvasQOZ::Paint(g);
}

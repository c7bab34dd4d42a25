#include "AlertCanvas.h"

#include "ExtensionGraphicsDraw.h"
#include "ProjectImagesControls.h"

#include <QPainter>

AlertCanvas::AlertCanvas(QWidget* parent)
    : CanvasQOZ(parent)
{
    // The glyph is 16 points square whatever a layout asks.
    setFixedSize(16, 16);
}

void AlertCanvas::Open()
{
    setFixedSize(16, 16);
}

void AlertCanvas::Paint(QPainter& g)
{
    const PictureQOZ glyph(ProjectImages::picModernAlert16px(), ProjectImages::picModernAlert16px2x());
    ExtensionGraphics::DrawPictureQOZ(g, glyph, 0, 0, ExtensionGraphics::ScaleFactorQOZ(g));
}

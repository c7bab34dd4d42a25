#include "CanvasColorPicker.h"

#include "ExtensionGraphicsDraw.h"

#include <QColorDialog>
#include <QPainter>

CanvasColorPicker::CanvasColorPicker(QWidget* parent)
    : CanvasQOZ(parent)
{
    ColorDialogQOZ = [this](const QColor& initial, const QString& prompt, QColor& chosen) {
        const QColor colour = QColorDialog::getColor(initial, this, prompt);
        if (!colour.isValid())
            return false;
        chosen = colour;
        return true;
    };
}

void CanvasColorPicker::SetThisColor(const QColor& colour)
{
    mThiscolor = colour;
    SetHasColor(true);
    update();
    emit ColorChanged();
}

void CanvasColorPicker::SetHasColor(bool value)
{
    mHascolor = value;
    update();
    emit ColorChanged();
}

void CanvasColorPicker::PickColor()
{
    const QString prompt = QStringLiteral("Choose the ") + ColorName + QStringLiteral(" color");
    QColor chosen;
    if (!ColorDialogQOZ || !ColorDialogQOZ(mThiscolor, prompt, chosen))
        return;
    SetThisColor(chosen);
    update();
}

bool CanvasColorPicker::MouseDown(qint64, qint64)
{
    return true;
}

void CanvasColorPicker::MouseUp(qint64 x, qint64 y)
{
    const bool inside = x >= 0 && x <= width() && y >= 0 && y <= height();
    if (inside && AllowPicking)
        PickColor();
}

void CanvasColorPicker::Paint(QPainter& g)
{
    const double gW = ExtensionGraphics::ContextWidthQOZ(g);
    const double gH = ExtensionGraphics::ContextHeightQOZ(g);
    const QColor bevel = palette().color(QPalette::Dark);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(Qt::NoPen);
    g.setBrush(bevel);
    g.drawEllipse(QRectF(0, 0, gW, gH));
    if (!isActiveWindow())
        return;
    if (mHascolor || AlwaysColored) {
        g.setBrush(mThiscolor);
        g.drawEllipse(QRectF(1, 1, gW - 2, gH - 2));
        return;
    }
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(QPen(QColor(0xFF, 0, 0), 1));
    g.drawLine(QPointF(3, 3), QPointF(gW - 4, gH - 4));
}

#include "PictureWellHost.h"

#include "ExtensionGraphics.h"
#include "PictureQOZ.h"
#include "ProductImageCanvasQOZ.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace {

// A picture fitted into a box (enlarged or reduced, proportions kept) with a frame along its edges.
QImage framedFit(const QImage& picture, int width, int height, int pen, const QColor& colour)
{
    QImage fitted = ExtensionGraphics::ScaleQOZ(picture, width, height, true);
    if (fitted.isNull())
        return fitted;
    if (fitted.cacheKey() == picture.cacheKey())
        fitted = ExtensionGraphics::CloneQOZ(picture);
    if (fitted.format() != QImage::Format_ARGB32_Premultiplied && fitted.format() != QImage::Format_RGB32)
        fitted = fitted.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter g(&fitted);
    g.setPen(QPen(colour, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    g.setBrush(Qt::NoBrush);
    const double inset = pen / 2.0;
    g.drawRect(QRectF(inset, inset, fitted.width() - pen, fitted.height() - pen));
    return fitted;
}

} // namespace

void PictureWellHost::HandlePasteImage(const QImage& picture, QWidget* target)
{
    auto* host = dynamic_cast<PictureWellHost*>(target);
    ProductImageCanvasQOZ* well = host ? host->PictureWellQOZ() : nullptr;
    if (!well)
        return;
    if (picture.isNull()) {
        well->SetBackdropQOZ(PictureQOZ());
    } else {
        const QColor frame = well->palette().color(QPalette::Dark);
        const int W = well->width();
        const int H = well->height();
        well->SetBackdropQOZ(
            PictureQOZ(framedFit(picture, W, H, 1, frame), framedFit(picture, 2 * W, 2 * H, 2, frame)));
    }
    if (!host->PictureWellLoadingQOZ())
        host->PictureWellStoreQOZ(picture);
}

QWidget* PictureWellHost::HostOf(const QWidget* well)
{
    for (QWidget* parent = well ? well->parentWidget() : nullptr; parent; parent = parent->parentWidget()) {
        if (dynamic_cast<PictureWellHost*>(parent))
            return parent;
    }
    return nullptr;
}

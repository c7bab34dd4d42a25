#include "ExtensionGraphicsDraw.h"

#include "PictureQOZ.h"
#include "RuntimeException.h"

#include <QPainter>

namespace ExtensionGraphics {

void DrawPictureQOZ(QPainter& g, const PictureQOZ& picture, qint64 x, qint64 y, qint64 scale)
{
    const QImage& chosen = scale > 1 ? picture.Pic2x : picture.Pic;
    if (chosen.isNull())
        throw NilObjectException(QStringLiteral("DrawPictureQOZ: no picture to draw"));
    const qreal divisor = scale > 1 ? qreal(scale) : 1.0;
    const QRectF target(qreal(x), qreal(y), chosen.width() / divisor, chosen.height() / divisor);
    g.drawImage(target, chosen);
}

} // namespace ExtensionGraphics

#include "TK3RecordPictures.h"

#include "DrawableText.h"
#include "ExtensionGraphics.h"
#include "ItemBoxArt.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "VMRects.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace TK3RecordPictures {

namespace {

const QString kBorrowedText = QStringLiteral("BORROWED");

QRect scaledRect(const QRect& rect, double scale)
{
    return QRect(int(std::floor(rect.left() * scale)), int(std::floor(rect.top() * scale)),
                 int(std::floor(rect.width() * scale)), int(std::floor(rect.height() * scale)));
}

// A horizontal gradient drawn column by column, each column blended in hue, saturation and value.
void paintHorizontalGradient(QPainter& g, int x, int y, int width, int height, const QColor& start, const QColor& end)
{
    if (width <= 0 || height <= 0)
        return;
    const QColor a = start.toHsv();
    const QColor b = end.toHsv();
    const auto hueOf = [](const QColor& c) { return c.hsvHueF() < 0 ? 0.0 : c.hsvHueF(); };
    for (int column = 0; column < width; ++column) {
        const double t = width > 1 ? double(column) / double(width - 1) : 0.0;
        const QColor c = QColor::fromHsvF(hueOf(a) + (hueOf(b) - hueOf(a)) * t,
                                          a.hsvSaturationF() + (b.hsvSaturationF() - a.hsvSaturationF()) * t,
                                          a.valueF() + (b.valueF() - a.valueF()) * t);
        g.fillRect(QRect(x + column, y, 1, height), c);
    }
}

} // namespace

QFont CoverFont(int pixelSize)
{
    QFont font;
    // "Arial" where it is installed; otherwise metric-compatible or common sans-serif faces, so
    // the text is drawn (and measured) on machines without it too.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(qMax(1, pixelSize));
    return font;
}

int BorrowedFontSize(double coverWidth, int maxSize)
{
    const int limit = qMax(1, maxSize);
    int size = 1;
    while (size < limit && QFontMetricsF(CoverFont(size)).horizontalAdvance(kBorrowedText) < 0.9 * coverWidth)
        ++size;
    return size;
}

PictureQOZ GetGenericIcon(qint64 recordType, bool small)
{
    const QImage& pic = ItemBoxArt::KindIcon(recordType, small, false);
    if (pic.isNull())
        return PictureQOZ();
    return PictureQOZ(pic, ItemBoxArt::KindIcon(recordType, small, true));
}

void AssignNewImage(TK3Record& item, const QImage& pic)
{
    if (pic.isNull()) {
        item.ProductImage = EncodedPicture();
        return;
    }
    item.ProductImage = EncodedPicture(ExtensionGraphics::ScaleQOZ(pic, 1024, 1024, false, false, false, true));
}

bool DrawExtras(const TK3Record& item, QPainter& g, double scale, qint64 mode, bool drawTitle, bool borrowed,
                double marginScale)
{
    const ItemBoxArt::BoxStyle style = ItemBoxArt::StyleForKind(item.RecordType);
    if (style == ItemBoxArt::BoxStyle::None)
        return false;
    const QRect cover = scaledRect(mode == ModeCoverFlow || mode == ModeGallery ? ItemBoxArt::LargeCoverRect(style)
                                                                                : ItemBoxArt::SmallCoverRect(style),
                                   scale);
    g.setClipRect(cover);
    g.translate(cover.topLeft());
    g.setClipRect(QRect(0, 0, cover.width(), cover.height()));
    const int W = cover.width();
    const int H = cover.height();

    if (drawTitle) {
        QColor colour(153, 153, 153);
        if (item.RecordType == TK3Record::KindElectronics || item.RecordType == TK3Record::KindMiscellaneous)
            colour = QColor(33, 33, 33);
        else if (item.RecordType == TK3Record::KindBook)
            colour = QColor(255, 255, 255);
        g.setPen(colour);
        g.setFont(CoverFont(H / 5));
        // Top of the text rectangle at 6 puts the first baseline at ascent + 6.
        const double margin = 6 * marginScale;
        g.drawText(QRectF(margin, margin, qMax(1.0, W - 2 * margin), qMax(1.0, H - margin)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   DrawableText::Prefix(TK3RecordNaming::GetItemName(item)));
    }

    if (borrowed && W > 0 && H > 0) {
        const QFont font = CoverFont(BorrowedFontSize(W, qMax(1, H)));
        const QFontMetricsF metrics(font);
        const double th = metrics.height();
        const int bandTop = int(H - th - th * 0.25 * 2);
        paintHorizontalGradient(g, 0, bandTop, W, H - bandTop, QColor(102, 0, 0), QColor(255, 0, 0));
        g.setFont(font);
        g.setPen(QColor(255, 255, 255));
        const QString text = metrics.elidedText(kBorrowedText, Qt::ElideRight, W);
        const double textWidth = metrics.horizontalAdvance(text);
        const int x = int((W - textWidth) / 2);
        const double baseline = metrics.ascent() + (H - th) - 0.25 * th;
        g.drawText(QPointF(x, baseline), text);
    }
    return true;
}

namespace {

// The list's picture: the small box with the cover drawn on it, fitted to width by height.
QImage smallBoxPicture(const TK3Record& item, ItemBoxArt::BoxStyle style, bool selected, qint64 width,
                       qint64 height, bool borrowed)
{
    const QImage& box = ItemBoxArt::SmallBox(style);
    const QRect cover = ItemBoxArt::SmallCoverRect(style);
    QImage canvas(box.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter g(&canvas);
        g.setRenderHint(QPainter::SmoothPixmapTransform);
        g.setRenderHint(QPainter::Antialiasing);
        g.setRenderHint(QPainter::TextAntialiasing);
        g.drawImage(canvas.rect(), box);
        if (!selected) {
            const QImage product = item.ProductImage.isNull() ? QImage() : item.ProductImage.image();
            if (product.isNull()) {
                DrawExtras(item, g, 1.0, ModeList, true, borrowed);
            } else {
                const VMRect fitted = VMRects::FitWithin(VMRects::VMMakeSize(product.width(), product.height()),
                                                         VMRects::VMMakeRect(cover.left(), cover.top(), cover.width(),
                                                                             cover.height()),
                                                         0, 0);
                g.drawImage(QRect(int(fitted.Origin.X), int(fitted.Origin.Y), int(fitted.Size.Width), int(fitted.Size.Height)), product);
                DrawExtras(item, g, 1.0, ModeList, false, borrowed);
            }
        }
    }
    if (width == -1 && height == -1)
        return canvas;
    if (width > 0 && height > 0) {
        // The small box fills only part of its picture (a DVD case is tall and narrow): the box
        // itself is fitted into the requested size and centred there, not its picture's corner.
        const QRect extent = ItemBoxArt::SmallBoxExtent(style);
        const QImage fitted = ExtensionGraphics::ScaleQOZ(extent.isEmpty() ? canvas : canvas.copy(extent), width,
                                                          height, false, false, false, true);
        if (fitted.isNull() || fitted.size() == QSize(int(width), int(height)))
            return fitted;
        QImage centred(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        centred.fill(Qt::transparent);
        QPainter g(&centred);
        g.drawImage((centred.width() - fitted.width()) / 2, (centred.height() - fitted.height()) / 2, fitted);
        return centred;
    }
    return ExtensionGraphics::ScaleQOZ(canvas, width, height, false, false, false, true);
}

// The part of the large artwork a display mode shows: the crop rectangle in the cover flow, the
// whole box in the gallery.
QRect largeSource(ItemBoxArt::BoxStyle style, qint64 mode)
{
    return mode == ModeCoverFlow ? ItemBoxArt::CropRect(style) : QRect(QPoint(0, 0), ItemBoxArt::LargeSize());
}

void paintLarge(const TK3Record& item, const QImage& product, QPainter& g, const QSize& size,
                ItemBoxArt::BoxStyle style, qint64 mode, bool selected, bool borrowed)
{
    const QRect source = largeSource(style, mode);
    g.drawImage(0, 0, mode == ModeGallery && selected ? ItemBoxArt::LargeBoxSelected(style, size, source)
                                                       : ItemBoxArt::LargeBox(style, size, source));
    if (selected)
        return;
    const double sx = double(size.width()) / source.width();
    const double sy = double(size.height()) / source.height();
    if (!product.isNull()) {
        const QRect cover = ItemBoxArt::LargeCoverRect(style);
        const VMRect fitted = VMRects::FitWithin(VMRects::VMMakeSize(product.width(), product.height()),
                                                 VMRects::VMMakeRect(cover.left(), cover.top(), cover.width(),
                                                                     cover.height()),
                                                 0, 0);
        // The product picture is drawn straight at the size it is shown at.
        const QRectF target((int(fitted.Origin.X) - source.left()) * sx, (int(fitted.Origin.Y) - source.top()) * sy,
                            int(fitted.Size.Width) * sx, int(fitted.Size.Height) * sy);
        g.drawImage(target, product);
    }
    // The texts are laid out at the shown size; the cover area lands on whole pixels.
    g.save();
    g.translate(-std::round(source.left() * sx), -std::round(source.top() * sy));
    DrawExtras(item, g, sx, mode, product.isNull(), borrowed, sx);
    g.restore();
}

QImage composeLarge(const TK3Record& item, const QImage& product, const QSize& size, ItemBoxArt::BoxStyle style,
                    qint64 mode, bool selected, bool borrowed)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter g(&canvas);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    paintLarge(item, product, g, size, style, mode, selected, borrowed);
    return canvas;
}

QImage productOf(const TK3Record& item, bool selected)
{
    return selected || item.ProductImage.isNull() ? QImage() : item.ProductImage.image();
}

} // namespace

QSize LargeArtworkSize(const TK3Record& item, qint64 mode)
{
    const ItemBoxArt::BoxStyle style = ItemBoxArt::StyleForKind(item.RecordType);
    if (style == ItemBoxArt::BoxStyle::None || (mode != ModeCoverFlow && mode != ModeGallery))
        return QSize();
    return largeSource(style, mode).size();
}

bool PaintItemImage(const TK3Record& item, const QImage& product, QPainter& g, const QSize& size, qint64 mode,
                    bool selected, bool borrowed)
{
    const ItemBoxArt::BoxStyle style = ItemBoxArt::StyleForKind(item.RecordType);
    if (style == ItemBoxArt::BoxStyle::None || (mode != ModeCoverFlow && mode != ModeGallery) || size.isEmpty())
        return false;
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    paintLarge(item, selected ? QImage() : product, g, size, style, mode, selected, borrowed);
    g.restore();
    return true;
}

QImage GetItemImageForDisplay(const TK3Record& item, bool selected, qint64 width, qint64 height, qint64 mode,
                              bool borrowed)
{
    const ItemBoxArt::BoxStyle style = ItemBoxArt::StyleForKind(item.RecordType);
    if (style == ItemBoxArt::BoxStyle::None || mode < 0 || mode > 2)
        return QImage();
    if (mode == ModeList)
        return smallBoxPicture(item, style, selected, width, height, borrowed);
    const QSize natural = largeSource(style, mode).size();
    const QSize size = width == -1 && height == -1 ? natural : ExtensionGraphics::FittedSizeQOZ(natural, width, height);
    return composeLarge(item, productOf(item, selected), size, style, mode, selected, borrowed);
}

PictureQOZ GetItemImageForDisplayRetina(const TK3Record& item, bool selected, qint64 width, qint64 height,
                                        qint64 mode, bool borrowed)
{
    const ItemBoxArt::BoxStyle style = ItemBoxArt::StyleForKind(item.RecordType);
    if (style == ItemBoxArt::BoxStyle::None || mode < 0 || mode > 2)
        return PictureQOZ();
    if (mode == ModeList) {
        const QImage twin = smallBoxPicture(item, style, selected, width * 2, height * 2, borrowed);
        if (twin.isNull())
            return PictureQOZ();
        return PictureQOZ(ExtensionGraphics::ScaleQOZ(twin, width, height, false, false, false, true), twin);
    }
    // Each of the pair is drawn at its own size, the twin fitted within twice the size and the
    // picture within the size, from one decoding of the product picture.
    const QSize twinSize = ExtensionGraphics::FittedSizeQOZ(largeSource(style, mode).size(), width * 2, height * 2);
    const QSize size = ExtensionGraphics::FittedSizeQOZ(twinSize, width, height);
    const QImage product = productOf(item, selected);
    return PictureQOZ(composeLarge(item, product, size, style, mode, selected, borrowed),
                      composeLarge(item, product, twinSize, style, mode, selected, borrowed));
}

} // namespace TK3RecordPictures

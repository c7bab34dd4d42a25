#include "ItemBoxArt.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <list>
#include <mutex>

namespace ItemBoxArt {

namespace {

constexpr QSize kLargeSize(1024, 768);
constexpr QSize kSmallSize(200, 200);

// The drawn large pictures, by what they show: the boxes of the four styles, then the same
// selected, then the four shelf pictures.
enum class Picture {
    BoxDisc, BoxGeneral, BoxDVD, BoxBook,
    SelectedBoxDisc, SelectedBoxGeneral, SelectedBoxDVD, SelectedBoxBook,
    Shelf, ShelfOverlay, ShelfEmpty, ShelfEmptyOverlay
};

QImage cachedPicture(Picture picture, const QSize& size, const QRect& source);

int styleIndex(BoxStyle style)
{
    switch (style) {
    case BoxStyle::Disc: return 0;
    case BoxStyle::General: return 1;
    case BoxStyle::DVD: return 2;
    case BoxStyle::Book: return 3;
    default: return -1;
    }
}

QImage transparentImage(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// One box around its cover rectangle: a case, a book or a carton, in the style's own shape.
// Drawn in the painter's coordinates, so a scaled painter draws the same box at another size.
void paintBox(QPainter& p, BoxStyle style, const QRect& cover, bool selected)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = qMax<qreal>(1.0, cover.width() / 40.0);
    const QRectF outer = QRectF(cover).adjusted(-3 * unit, -3 * unit, 3 * unit, 3 * unit);

    // Soft shadow beneath every box.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(outer.translated(2 * unit, 3 * unit), 2 * unit, 2 * unit);

    switch (style) {
    case BoxStyle::DVD:
        p.setBrush(QColor(30, 30, 36));
        p.drawRoundedRect(outer, 3 * unit, 3 * unit);
        p.setBrush(QColor(60, 60, 70));
        p.drawRect(QRectF(outer.left(), outer.top(), 2 * unit, outer.height()));
        break;
    case BoxStyle::Book:
        p.setBrush(QColor(92, 52, 28));
        p.drawRoundedRect(outer, unit, unit);
        p.setBrush(QColor(235, 228, 210));
        p.drawRect(QRectF(outer.right() - 2 * unit, outer.top() + unit, 2 * unit, outer.height() - 2 * unit));
        p.setBrush(QColor(70, 38, 20));
        p.drawRect(QRectF(outer.left(), outer.top(), 3 * unit, outer.height()));
        break;
    case BoxStyle::Disc: {
        p.setBrush(QColor(200, 205, 212, 220));
        p.drawRoundedRect(outer, unit, unit);
        // A disc peeking out on the right.
        const qreal r = cover.height() * 0.45;
        p.setBrush(QColor(190, 190, 198));
        p.drawEllipse(QPointF(outer.right(), outer.center().y()), r, r);
        p.setBrush(QColor(120, 120, 130));
        p.drawEllipse(QPointF(outer.right(), outer.center().y()), r / 5, r / 5);
        p.setBrush(QColor(60, 60, 66));
        p.drawRect(QRectF(outer.left(), outer.top(), 2 * unit, outer.height()));
        break;
    }
    case BoxStyle::General:
        p.setBrush(QColor(196, 160, 110));
        p.drawRect(outer);
        p.setBrush(QColor(170, 134, 88));
        p.drawRect(QRectF(outer.left(), outer.top(), outer.width(), 3 * unit));
        break;
    case BoxStyle::None:
        break;
    }
    // The empty cover.
    p.setBrush(style == BoxStyle::General ? QColor(236, 226, 206) : QColor(48, 48, 56));
    if (style == BoxStyle::Book)
        p.setBrush(QColor(128, 74, 40));
    p.drawRect(cover);
    if (selected) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(56, 117, 215), 4 * unit));
        p.drawRoundedRect(outer.adjusted(-2 * unit, -2 * unit, 2 * unit, 2 * unit), 3 * unit, 3 * unit);
    }
}

QImage drawBox(BoxStyle style, const QSize& size, const QRect& cover, bool selected)
{
    QImage image = transparentImage(size);
    QPainter p(&image);
    paintBox(p, style, cover, selected);
    return image;
}

// A small box picture, drawn on first use and then shared: a list shows only these.
struct LazyBox {
    std::once_flag once;
    QImage image;
    QRect extent;
};

// The smallest rectangle holding every pixel of the picture that is not fully transparent.
QRect opaqueExtent(const QImage& image)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            left = qMin(left, x);
            right = qMax(right, x);
            top = qMin(top, y);
            bottom = qMax(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The small box of the style at index.
const LazyBox& smallBox(int index)
{
    static LazyBox boxes[4];
    LazyBox& set = boxes[index];
    std::call_once(set.once, [&set, index] {
        const BoxStyle styles[] = {BoxStyle::Disc, BoxStyle::General, BoxStyle::DVD, BoxStyle::Book};
        const BoxStyle style = styles[index];
        set.image = drawBox(style, kSmallSize, SmallCoverRect(style), false);
        set.extent = opaqueExtent(set.image);
    });
    return set;
}

const QImage& nullImage()
{
    static const QImage none;
    return none;
}

int kindIndex(qint64 recordType)
{
    switch (recordType) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    case 6: return 5;
    case 7: return 6;
    default: return -1;
    }
}

// A kind icon: a rounded tile in the kind's colour with a simple emblem of the kind.
QImage drawKindIcon(int index, int size)
{
    static const QColor colours[] = {QColor(200, 60, 50), QColor(60, 120, 190), QColor(150, 70, 180),
                                     QColor(70, 150, 90), QColor(40, 150, 170), QColor(220, 130, 40),
                                     QColor(120, 120, 120)};
    QImage image = transparentImage(QSize(size, size));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(Qt::NoPen);
    p.setBrush(colours[index]);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s / 5, s / 5);
    p.setBrush(Qt::white);
    const QRectF inner(s * 0.25, s * 0.25, s * 0.5, s * 0.5);
    switch (index) {
    case 0: // movie: a film frame
        p.drawRect(inner);
        p.setBrush(colours[index]);
        p.drawRect(inner.adjusted(s * 0.08, s * 0.1, -s * 0.08, -s * 0.1));
        break;
    case 1: // book: an open book
        p.drawRect(QRectF(inner.left(), inner.top(), inner.width() * 0.46, inner.height()));
        p.drawRect(QRectF(inner.center().x() + inner.width() * 0.04, inner.top(), inner.width() * 0.46, inner.height()));
        break;
    case 2: { // music: a disc
        p.drawEllipse(inner);
        p.setBrush(colours[index]);
        p.drawEllipse(inner.center(), s * 0.06, s * 0.06);
        break;
    }
    case 3: // electronics: a screen on a stand
        p.drawRect(QRectF(inner.left(), inner.top(), inner.width(), inner.height() * 0.7));
        p.drawRect(QRectF(inner.center().x() - s * 0.05, inner.top() + inner.height() * 0.7, s * 0.1, inner.height() * 0.3));
        break;
    case 4: { // software: a window
        p.drawRect(inner);
        p.setBrush(colours[index]);
        p.drawRect(QRectF(inner.left() + s * 0.05, inner.top() + s * 0.12, inner.width() - s * 0.1, inner.height() - s * 0.17));
        break;
    }
    case 5: { // video game: a controller
        QPainterPath pad;
        pad.addRoundedRect(QRectF(inner.left() - s * 0.05, inner.top() + s * 0.1, inner.width() + s * 0.1, inner.height() * 0.6),
                           s * 0.1, s * 0.1);
        p.drawPath(pad);
        break;
    }
    default: // miscellaneous: a star-like diamond
        QPolygonF diamond;
        diamond << QPointF(s / 2, inner.top()) << QPointF(inner.right(), s / 2) << QPointF(s / 2, inner.bottom())
                << QPointF(inner.left(), s / 2);
        p.drawPolygon(diamond);
        break;
    }
    return image;
}

} // namespace

BoxStyle StyleForKind(qint64 recordType)
{
    switch (recordType) {
    case 3: return BoxStyle::Disc;
    case 4:
    case 7: return BoxStyle::General;
    case 0:
    case 5:
    case 6: return BoxStyle::DVD;
    case 1: return BoxStyle::Book;
    default: return BoxStyle::None;
    }
}

QRect SmallCoverRect(BoxStyle style)
{
    switch (style) {
    case BoxStyle::Disc: return QRect(20, 3, 113, 104);
    case BoxStyle::General: return QRect(35, 62, 137, 136);
    case BoxStyle::DVD: return QRect(6, 4, 92, 127);
    case BoxStyle::Book: return QRect(21, 10, 93, 133);
    default: return QRect();
    }
}

QRect LargeCoverRect(BoxStyle style)
{
    switch (style) {
    case BoxStyle::Disc: return QRect(320, 292, 418, 388);
    case BoxStyle::General: return QRect(324, 252, 358, 352);
    case BoxStyle::DVD: return QRect(304, 118, 404, 556);
    case BoxStyle::Book: return QRect(351, 131, 393, 542);
    default: return QRect();
    }
}

QRect CropRect(BoxStyle style)
{
    switch (style) {
    case BoxStyle::Disc: return QRect(248, 242, 534, 444);
    case BoxStyle::General: return QRect(230, 88, 542, 640);
    case BoxStyle::DVD: return QRect(281, 103, 462, 626);
    case BoxStyle::Book: return QRect(269, 92, 485, 591);
    default: return QRect();
    }
}

const QImage& SmallBox(BoxStyle style)
{
    const int i = styleIndex(style);
    return i < 0 ? nullImage() : smallBox(i).image;
}

QRect SmallBoxExtent(BoxStyle style)
{
    const int i = styleIndex(style);
    return i < 0 ? QRect() : smallBox(i).extent;
}

QImage LargeBox(BoxStyle style, const QSize& size, const QRect& source)
{
    const int i = styleIndex(style);
    return i < 0 ? QImage() : cachedPicture(Picture(int(Picture::BoxDisc) + i), size, source);
}

QImage LargeBoxSelected(BoxStyle style, const QSize& size, const QRect& source)
{
    const int i = styleIndex(style);
    return i < 0 ? QImage() : cachedPicture(Picture(int(Picture::SelectedBoxDisc) + i), size, source);
}

namespace {

int boardTop()
{
    return kLargeSize.height() * 17 / 20;
}

// The shelf board across the bottom of the cell; an empty place on the shelf is lit a little more.
void paintBoard(QPainter& p, bool empty)
{
    QLinearGradient wood(0, boardTop(), 0, kLargeSize.height());
    wood.setColorAt(0, empty ? QColor(160, 120, 78) : QColor(150, 110, 70));
    wood.setColorAt(1, empty ? QColor(104, 72, 44) : QColor(96, 66, 40));
    p.fillRect(QRectF(0, boardTop(), kLargeSize.width(), kLargeSize.height() - boardTop()), wood);
}

// The board's front edge, drawn over whatever stands on the shelf: a light line along the top of
// the edge and a shade towards its foot.
void paintBoardEdge(QPainter& p, bool empty)
{
    const int top = boardTop() + 48;
    p.fillRect(QRectF(0, top, kLargeSize.width(), 3), QColor(255, 240, 220, empty ? 70 : 90));
    QLinearGradient shade(0, top + 3, 0, kLargeSize.height());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, empty ? 50 : 60));
    p.fillRect(QRectF(0, top + 3, kLargeSize.width(), kLargeSize.height() - top - 3), shade);
}

// The large pictures drawn for the sizes the displays show, most recently used first. A display
// asks for a few sizes (its column or cover width, at single and double density), so a few
// megabytes hold every picture in use; a picture of the whole artwork's size is drawn for its
// caller alone.
constexpr qint64 kCacheLimit = qint64(12) << 20;

struct CacheEntry {
    Picture picture;
    QSize size;
    QRect source;
    QImage image;
};

struct PictureCache {
    QMutex mutex;
    std::list<CacheEntry> entries;
    qint64 bytes = 0;
};

PictureCache& pictureCache()
{
    static PictureCache cache;
    return cache;
}

QImage drawPicture(Picture picture, const QSize& size, const QRect& source)
{
    QImage image = transparentImage(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(double(size.width()) / source.width(), double(size.height()) / source.height());
    p.translate(-source.topLeft());
    const BoxStyle styles[] = {BoxStyle::Disc, BoxStyle::General, BoxStyle::DVD, BoxStyle::Book};
    const int index = int(picture);
    switch (picture) {
    case Picture::Shelf: paintBoard(p, false); break;
    case Picture::ShelfOverlay: paintBoardEdge(p, false); break;
    case Picture::ShelfEmpty: paintBoard(p, true); break;
    case Picture::ShelfEmptyOverlay: paintBoardEdge(p, true); break;
    default: {
        const BoxStyle style = styles[index % 4];
        paintBox(p, style, LargeCoverRect(style), index >= int(Picture::SelectedBoxDisc));
        break;
    }
    }
    return image;
}

QImage cachedPicture(Picture picture, const QSize& size, const QRect& requested)
{
    if (size.isEmpty())
        return QImage();
    const QRect source = requested.isEmpty() ? QRect(QPoint(0, 0), kLargeSize) : requested;
    PictureCache& cache = pictureCache();
    const auto find = [&]() {
        return std::find_if(cache.entries.begin(), cache.entries.end(), [&](const CacheEntry& e) {
            return e.picture == picture && e.size == size && e.source == source;
        });
    };
    {
        QMutexLocker lock(&cache.mutex);
        const auto it = find();
        if (it != cache.entries.end()) {
            cache.entries.splice(cache.entries.begin(), cache.entries, it);
            return it->image;
        }
    }
    // Drawn outside the lock, so loaders drawing other pictures do not wait; a twin drawn by
    // another thread meanwhile wins.
    const QImage image = drawPicture(picture, size, source);
    const qint64 bytes = image.sizeInBytes();
    if (bytes * 4 >= kCacheLimit)
        return image;
    QMutexLocker lock(&cache.mutex);
    const auto it = find();
    if (it != cache.entries.end())
        return it->image;
    cache.entries.push_front({picture, size, source, image});
    cache.bytes += bytes;
    while (cache.bytes > kCacheLimit && !cache.entries.empty()) {
        cache.bytes -= cache.entries.back().image.sizeInBytes();
        cache.entries.pop_back();
    }
    return image;
}

} // namespace

qint64 CacheLimitBytes()
{
    return kCacheLimit;
}

qint64 CacheBytes()
{
    PictureCache& cache = pictureCache();
    QMutexLocker lock(&cache.mutex);
    return cache.bytes;
}

QSize LargeSize()
{
    return kLargeSize;
}

QImage Shelf(const QSize& size)
{
    return cachedPicture(Picture::Shelf, size, QRect());
}

QImage ShelfOverlay(const QSize& size)
{
    return cachedPicture(Picture::ShelfOverlay, size, QRect());
}

QImage ShelfEmpty(const QSize& size)
{
    return cachedPicture(Picture::ShelfEmpty, size, QRect());
}

QImage ShelfEmptyOverlay(const QSize& size)
{
    return cachedPicture(Picture::ShelfEmptyOverlay, size, QRect());
}

const QImage& GenericBox()
{
    // A plain carton standing for items that have no picture of their own, 256 pixels square.
    static const QImage box = drawBox(BoxStyle::General, QSize(256, 256), QRect(52, 70, 152, 150), false);
    return box;
}

const QImage& KindIcon(qint64 recordType, bool small, bool twin)
{
    const int index = kindIndex(recordType);
    if (index < 0)
        return nullImage();
    // Per kind: 16, its twin, 32, its twin; every size a picture of its own.
    static std::array<std::array<QImage, 4>, 7> icons;
    static std::once_flag once;
    std::call_once(once, [] {
        for (int k = 0; k < 7; ++k) {
            icons[k][0] = drawKindIcon(k, 16);
            icons[k][1] = drawKindIcon(k, 32);
            icons[k][2] = drawKindIcon(k, 32);
            icons[k][3] = drawKindIcon(k, 64);
        }
    });
    const int slot = (small ? 0 : 2) + (twin ? 1 : 0);
    return icons[index][slot];
}

} // namespace ItemBoxArt

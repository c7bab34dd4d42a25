#pragma once

#include <QImage>
#include <QRect>

// The drawn artwork of item pictures: the box of each box style (small, large and large
// selected), the gallery shelf and the kind icons, safely from any thread. Callers draw them into
// pictures of their own, never into them.
namespace ItemBoxArt {

enum class BoxStyle { None, Disc, General, DVD, Book };

// The box style of a record kind (None for a code that is no kind).
BoxStyle StyleForKind(qint64 recordType);

// The artwork's own size of the large boxes and the shelf, 1024 by 768 (double resolution).
QSize LargeSize();

// Box pictures. Small boxes are 200 by 200 (double resolution), drawn once and shared. A large box
// is drawn for the size it is shown at: size pixels showing the part source of the artwork (the
// whole artwork when source is empty), the same drawing scaled by size / source size. Drawn
// pictures are kept in a small cache bounded in bytes, so the covers of one display size share
// them; none is kept for the life of the process.
const QImage& SmallBox(BoxStyle style);
QImage LargeBox(BoxStyle style, const QSize& size = LargeSize(), const QRect& source = QRect());
QImage LargeBoxSelected(BoxStyle style, const QSize& size = LargeSize(), const QRect& source = QRect());
// The part of the small box picture that the box covers (the rest of the picture is transparent).
QRect SmallBoxExtent(BoxStyle style);

// Rectangles in the box pictures' pixels.
QRect SmallCoverRect(BoxStyle style);
QRect LargeCoverRect(BoxStyle style);
QRect CropRect(BoxStyle style);

// The gallery shelf (artwork 1024 by 768) drawn at size pixels, as the large boxes are: the board
// of a cell that holds an item and the edge drawn over that item, and the same two for a cell
// without one.
QImage Shelf(const QSize& size = LargeSize());
QImage ShelfOverlay(const QSize& size = LargeSize());
QImage ShelfEmpty(const QSize& size = LargeSize());
QImage ShelfEmptyOverlay(const QSize& size = LargeSize());

// The bytes the cache of drawn large pictures holds at most, and holds now.
qint64 CacheLimitBytes();
qint64 CacheBytes();

// The box that stands for items without a picture of their own, 256 by 256.
const QImage& GenericBox();

// The kind icon of a record kind: 16 or 32 pixels, or the double-resolution twin (32 or 64).
// A null image for a code that is no kind.
const QImage& KindIcon(qint64 recordType, bool small, bool twin);

} // namespace ItemBoxArt

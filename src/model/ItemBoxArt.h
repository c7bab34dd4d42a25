#pragma once

#include <QImage>
#include <QRect>

// The drawn artwork of item pictures: the box of each box style (small, large and large
// selected) and the kind icons. Each picture is drawn once, on first use, safely from any thread,
// and then shared; callers draw them into pictures of their own, never into them.
namespace ItemBoxArt {

enum class BoxStyle { None, Disc, General, DVD, Book };

// The box style of a record kind (None for a code that is no kind).
BoxStyle StyleForKind(qint64 recordType);

// Box pictures (double resolution art: large boxes 1024 by 768, small boxes 200 by 200).
const QImage& SmallBox(BoxStyle style);
const QImage& LargeBox(BoxStyle style);
const QImage& LargeBoxSelected(BoxStyle style);
// The part of the small box picture that the box covers (the rest of the picture is transparent).
QRect SmallBoxExtent(BoxStyle style);

// Rectangles in the box pictures' pixels.
QRect SmallCoverRect(BoxStyle style);
QRect LargeCoverRect(BoxStyle style);
QRect CropRect(BoxStyle style);

// The gallery shelf at double resolution (1024 by 768): the board of a cell that holds an item and
// the edge drawn over that item, and the same two for a cell without one.
const QImage& Shelf();
const QImage& ShelfOverlay();
const QImage& ShelfEmpty();
const QImage& ShelfEmptyOverlay();

// The box that stands for items without a picture of their own, 256 by 256.
const QImage& GenericBox();

// The kind icon of a record kind: 16 or 32 pixels, or the double-resolution twin (32 or 64).
// A null image for a code that is no kind.
const QImage& KindIcon(qint64 recordType, bool small, bool twin);

} // namespace ItemBoxArt

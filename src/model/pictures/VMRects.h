#pragma once

#include <QtGlobal>

// Whole-unit points, sizes and rectangles (view points, or pixels of a picture), with y growing
// downwards: the geometry of the gallery's hit rectangles and of the record pictures' tiles. A
// rectangle covers the closed ranges [left, right] and [top, bottom]: its right and bottom edges
// belong to it in the tests below.
struct VMPoint
{
    qint64 X = 0;
    qint64 Y = 0;
};

struct VMSize
{
    qint64 Width = 0;
    qint64 Height = 0;
};

struct VMRect
{
    VMPoint Origin;
    VMSize Size;
};

namespace VMRects {

VMPoint VMMakePoint(qint64 x, qint64 y);
VMSize VMMakeSize(qint64 width, qint64 height);
VMRect VMMakeRect(qint64 left, qint64 top, qint64 width, qint64 height);

qint64 Right(const VMRect& rect);
qint64 Bottom(const VMRect& rect);
// All four edges inclusive.
bool PointInRect(const VMRect& rect, const VMPoint& point);
bool IsEqualTo(const VMPoint& point, const VMPoint& other);
// Overlap on both axes as closed intervals: touching edges and corners intersect. Negative sizes
// are not normalised.
bool IntersectsWith(const VMRect& rect, const VMRect& other);
// Every value times factor: the origin floored, the size raised to the next whole unit.
VMRect Scale(const VMRect& rect, double factor);

// The largest rectangle of the size's proportions that fits within rect, centred in it; rect first
// grows by growWidth and growHeight (its left and top move back by half of each, truncated toward
// zero). A small size is enlarged to fill. Each side is at least 1; every conversion truncates.
VMRect FitWithin(const VMSize& size, const VMRect& rect, qint64 growWidth, qint64 growHeight);

} // namespace VMRects

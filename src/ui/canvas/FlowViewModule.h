#pragma once

#include <QtGlobal>

// The integer geometry of the cover flow: a point, a size and a rectangle in pixels. A rectangle's
// right and bottom edges belong to it: PointWithin covers Width + 1 columns and Height + 1 rows.
namespace FlowViewModule {

struct Point
{
    qint64 X = 0;
    qint64 Y = 0;
    bool operator==(const Point&) const = default;
};

struct Dimensions
{
    qint64 Width = 0;
    qint64 Height = 0;
    bool operator==(const Dimensions&) const = default;
};

struct Rect
{
    Point Origin;
    Dimensions Size;
    bool operator==(const Rect&) const = default;
};

Point MakePoint(qint64 x, qint64 y);
Dimensions MakeDimensions(qint64 width, qint64 height);
Rect MakeRect(qint64 x, qint64 y, qint64 width, qint64 height);

qint64 Right(const Rect& r);
qint64 Bottom(const Rect& r);
// Every edge inside; a negative width or height contains no point.
bool PointWithin(const Rect& r, const Point& p);
// The baseline at which one line of text of the given font ascent sits centred in the height.
qint64 VerticalTextCenter(const Rect& r, double fontAscent);
// The left edge at which something width pixels wide sits centred (truncated toward zero).
qint64 HorizontalCenter(const Rect& r, qint64 width);

} // namespace FlowViewModule

#include "FlowViewModule.h"

namespace FlowViewModule {

Point MakePoint(qint64 x, qint64 y)
{
    return Point{x, y};
}

Dimensions MakeDimensions(qint64 width, qint64 height)
{
    return Dimensions{width, height};
}

Rect MakeRect(qint64 x, qint64 y, qint64 width, qint64 height)
{
    return Rect{MakePoint(x, y), MakeDimensions(width, height)};
}

qint64 Right(const Rect& r)
{
    return r.Origin.X + r.Size.Width;
}

qint64 Bottom(const Rect& r)
{
    return r.Origin.Y + r.Size.Height;
}

bool PointWithin(const Rect& r, const Point& p)
{
    return r.Origin.X <= p.X && p.X <= Right(r) && r.Origin.Y <= p.Y && p.Y <= Bottom(r);
}

qint64 VerticalTextCenter(const Rect& r, double fontAscent)
{
    return qint64(fontAscent / 2.0 + double(r.Size.Height) / 2.0 + double(r.Origin.Y));
}

qint64 HorizontalCenter(const Rect& r, qint64 width)
{
    return qint64(double(r.Origin.X) + double(r.Size.Width - width) / 2.0);
}

} // namespace FlowViewModule

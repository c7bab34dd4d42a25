#include "VMRects.h"

#include <algorithm>
#include <cmath>

namespace VMRects {

VMPoint VMMakePoint(qint64 x, qint64 y)
{
    return VMPoint{x, y};
}

VMSize VMMakeSize(qint64 width, qint64 height)
{
    return VMSize{width, height};
}

VMRect VMMakeRect(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return VMRect{VMPoint{left, top}, VMSize{width, height}};
}

qint64 Right(const VMRect& rect)
{
    return rect.Origin.X + rect.Size.Width;
}

qint64 Bottom(const VMRect& rect)
{
    return rect.Origin.Y + rect.Size.Height;
}

bool PointInRect(const VMRect& rect, const VMPoint& p)
{
    return rect.Origin.X <= p.X && rect.Origin.Y <= p.Y && p.X <= Right(rect) && p.Y <= Bottom(rect);
}

bool IsEqualTo(const VMPoint& point, const VMPoint& other)
{
    return point.X == other.X && point.Y == other.Y;
}

bool IntersectsWith(const VMRect& a, const VMRect& b)
{
    const bool horizontal = (b.Origin.X <= a.Origin.X && a.Origin.X <= Right(b)) ||
                            (a.Origin.X <= b.Origin.X && b.Origin.X <= Right(a));
    const bool vertical = (b.Origin.Y <= a.Origin.Y && a.Origin.Y <= Bottom(b)) ||
                          (a.Origin.Y <= b.Origin.Y && b.Origin.Y <= Bottom(a));
    return horizontal && vertical;
}

VMRect Scale(const VMRect& rect, double f)
{
    return VMMakeRect(qint64(std::floor(double(rect.Origin.X) * f)), qint64(std::floor(double(rect.Origin.Y) * f)),
                      qint64(std::ceil(double(rect.Size.Width) * f)), qint64(std::ceil(double(rect.Size.Height) * f)));
}

VMRect FitWithin(const VMSize& size, const VMRect& rect, qint64 growWidth, qint64 growHeight)
{
    VMRect t;
    t.Origin.X = qint64(double(rect.Origin.X) - double(growWidth) / 2.0);
    t.Origin.Y = qint64(double(rect.Origin.Y) - double(growHeight) / 2.0);
    t.Size.Width = rect.Size.Width + growWidth;
    t.Size.Height = rect.Size.Height + growHeight;

    const double rw = double(t.Size.Width) / std::max(double(size.Width), 1.0);
    const double rh = double(t.Size.Height) / std::max(double(size.Height), 1.0);
    const double k = std::min(rw, rh);
    const qint64 w = qint64(std::max(double(size.Width) * k, 1.0));
    const qint64 h = qint64(std::max(double(size.Height) * k, 1.0));
    return VMMakeRect(qint64(double(t.Origin.X) + double(t.Size.Width - w) / 2.0),
                      qint64(double(t.Origin.Y) + double(t.Size.Height - h) / 2.0), w, h);
}

} // namespace VMRects

#include "VMRects.h"

#include <algorithm>

namespace VMRects {

VMSize VMMakeSize(qint64 width, qint64 height)
{
    return VMSize{width, height};
}

VMRect VMMakeRect(qint64 left, qint64 top, qint64 width, qint64 height)
{
    return VMRect{left, top, width, height};
}

VMRect FitWithin(const VMSize& size, const VMRect& rect, qint64 paddingH, qint64 paddingV)
{
    VMRect area = rect;
    area.Left -= paddingH / 2;
    area.Top -= paddingV / 2;
    area.Width += paddingH;
    area.Height += paddingV;

    const double f = std::min(double(area.Width) / double(std::max<qint64>(size.Width, 1)),
                              double(area.Height) / double(std::max<qint64>(size.Height, 1)));
    VMRect result;
    result.Width = std::max<qint64>(qint64(double(size.Width) * f), 1);
    result.Height = std::max<qint64>(qint64(double(size.Height) * f), 1);
    result.Left = area.Left + (area.Width - result.Width) / 2;
    result.Top = area.Top + (area.Height - result.Height) / 2;
    return result;
}

} // namespace VMRects

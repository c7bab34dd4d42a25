#include "CalcGlobalsMBS.h"

namespace CalcGlobalsMBS {

quint32 Color2IntegerMBS(const QColor& color)
{
    const QColor c = color.isValid() ? color.toRgb() : QColor(Qt::black);
    const quint32 transparency = 255u - static_cast<quint32>(c.alpha());
    return (transparency << 24) | (static_cast<quint32>(c.red()) << 16)
           | (static_cast<quint32>(c.green()) << 8) | static_cast<quint32>(c.blue());
}

QColor Integer2ColorMBS(quint32 value)
{
    const int transparency = static_cast<int>((value >> 24) & 0xFF);
    return QColor(static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF), 255 - transparency);
}

} // namespace CalcGlobalsMBS

#pragma once

#include <QColor>
#include <QtGlobal>

// Colours as one unsigned 32-bit number, the form in which settings and the dictionary XML text
// store them. Layout: 0xTTRRGGBB where TT is the transparency (255 minus alpha), so that 0 is
// opaque black and an opaque colour is just its RGB value. The two functions are exact inverses
// for 8-bit channels.
namespace CalcGlobalsMBS {

quint32 Color2IntegerMBS(const QColor& color);
QColor Integer2ColorMBS(quint32 value);

} // namespace CalcGlobalsMBS

#pragma once

#include <QImage>

// The calendar picture of the date buttons, drawn in code like the program's other own pictures:
// 16 by 16 pixels, its twin 32 by 32. Each is drawn on first use, safely from any thread, and
// shared afterwards.
namespace ProjectImages {

const QImage& picIconCalendar();
const QImage& picIconCalendar2x();

} // namespace ProjectImages

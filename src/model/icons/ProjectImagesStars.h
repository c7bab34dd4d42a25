#pragma once

#include <QImage>

// The grey rating stars, drawn in code like the program's other own pictures: 15 by 15 pixels,
// twins 30 by 30. Every star covers the same star shape fully (the empty star in a light grey, the
// half star dark on its left half), so the shape of a full star masks any of them. Each is drawn on
// first use, safely from any thread, and shared afterwards.
namespace ProjectImages {

const QImage& picGreyStarFull();
const QImage& picGreyStarHalf();
const QImage& picGreyStarEmpty();
const QImage& picGreyStarFull2x();
const QImage& picGreyStarHalf2x();
const QImage& picGreyStarEmpty2x();

} // namespace ProjectImages

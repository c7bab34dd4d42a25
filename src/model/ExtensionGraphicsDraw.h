#pragma once

#include <QtGlobal>

class QPainter;
struct PictureQOZ;

namespace ExtensionGraphics {

// Draws a picture pair with its top-left corner at (x, y): the double-resolution twin when scale is
// above 1, else the normal picture, in both cases at the twin's pixel size divided by scale, so the
// same units are covered at any scale. Throws NilObjectException when the chosen picture is null.
void DrawPictureQOZ(QPainter& g, const PictureQOZ& picture, qint64 x, qint64 y, qint64 scale);

} // namespace ExtensionGraphics

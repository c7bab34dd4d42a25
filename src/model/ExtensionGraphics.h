#pragma once

#include <QImage>

// Picture helpers shared by the record pictures and the views.
namespace ExtensionGraphics {

// A new picture of the same size and pixels (alpha included) that shares nothing with the source,
// at 72 dots per inch.
QImage CloneQOZ(const QImage& picture);

// Fits a picture within width by height without ever enlarging it: a null picture gives null; a
// picture of exactly that size gives a copy; a picture that already fits is returned itself;
// anything larger is drawn scaled, keeping its proportions, into a new transparent picture of
// max(floor(W*f), 1) by max(floor(H*f), 1) pixels, f = min(width / W, height / H).
// Only this fitting mode (all flags false) is provided; the flags are accepted for the callers'
// sake and change nothing yet.
QImage ScaleQOZ(const QImage& picture, qint64 width, qint64 height, bool flag1 = false, bool flag2 = false,
                bool flag3 = false, bool flag4 = true);

} // namespace ExtensionGraphics

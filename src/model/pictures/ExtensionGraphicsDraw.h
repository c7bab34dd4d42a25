#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QtGlobal>

class QPainter;
struct PictureQOZ;

// Drawing helpers on a painter: pictures in the resolution that suits the screen, text, gradient
// and glass fills, and the flat push and pop-up button faces. They keep no state and may run on
// any thread that owns the painter.
namespace ExtensionGraphics {

// The font for one of the framework's font names: "System", "SmallSystem" or "" give the
// application's font family, any other name is used as it stands. Sizes are points (a point is one
// unit of the painter); 0 is the default size: the application font's size for "System" (and any
// named font), 11 points for "SmallSystem" and "".
QFont FontQOZ(const QString& name, double size, bool bold = false);

// The font made smaller, a pixel (or half a point) at a time, until text fits on one line within
// width, but not below 8 pixels (6 points): the font itself where the text fits already. For a
// caption that must read in full in the room its layout gives it.
QFont FontFittingQOZ(const QFont& font, const QString& text, int width);

// Draws text with its baseline at (x, y). A wrap width of 0 or less draws one line. With a wrap
// width and condense, the text stays on one line and is shortened with an ellipsis to fit; without
// condense it wraps at that width, the first line's baseline at y.
void DrawStringQOZ(QPainter& g, const QString& text, double x, double y, double wrapWidth, bool condense);

// The height of text wrapped at a width (one line per paragraph when the width is 0 or less).
double StringHeightQOZ(const QFont& font, const QString& text, double wrapWidth);

// The painter's drawing area in points (a picture's pixel size divided by its pixel ratio, a
// widget's own size).
double ContextWidthQOZ(const QPainter& g);
double ContextHeightQOZ(const QPainter& g);

// The whole-number scale of the screen a painter draws on: its pixel ratio truncated toward zero,
// at least 1 (1.5 gives 1, 2 gives 2).
qint64 ScaleFactorQOZ(const QPainter& g);

// Draws a picture pair with its top-left corner at (x, y): the double-resolution twin when scale is
// above 1, else the normal picture, at its pixel size divided by scale (not rounded). A null pair or
// a missing chosen picture draws nothing. The pair is not changed.
void DrawPictureQOZ(QPainter& g, const PictureQOZ& picture, qint64 x, qint64 y, qint64 scale);

// The pressed (darkened) forms of both pictures of a pair. Throws NilObjectException when the pair
// lacks either picture.
PictureQOZ MakePressedQOZ(const PictureQOZ& picture);

// The colour of step i of a ramp with divisor n: the start colour weighted (n - i) / n and the end
// colour i / n, each channel truncated toward zero (RGB), or hue, saturation and value mixed as
// plain numbers (HSV). A divisor of 0 gives the start colour. Colours made are opaque.
QColor MixRGBQOZ(const QColor& start, const QColor& end, qint64 step, qint64 divisor);
QColor MixHSVQOZ(const QColor& start, const QColor& end, qint64 step, qint64 divisor);

// A colour ramp drawn line by line. Horizontal mode (vertical false): steps first to last, one
// horizontal line per step at row top + i, from left to left + width - 1 (to the painter's width
// when width is -1), RGB mixing with last as divisor. Vertical mode: steps first to width, one
// vertical line per step at column left + i from top to last - top - 1, HSV mixing with width as
// divisor.
void PaintGradientQOZ(QPainter& g, qint64 first, qint64 last, qint64 top, const QColor& startColour,
                      const QColor& endColour, qint64 left, qint64 width, bool vertical);

// A colour ramp over a rectangle with a pen of 1. Horizontal mode: rows first to height - 1 with
// height as divisor (RGB), each from x to x + width - 1 (to the painter's width when width is -1).
// Vertical mode: columns first to width with width as divisor (HSV), each from y to y + height. The
// system-gradient flag only has an effect on macOS builds, which this program is not.
void PaintGradientNewQOZ(QPainter& g, bool vertical, qint64 x, qint64 y, qint64 width, qint64 height,
                         const QColor& startColour, const QColor& endColour, qint64 first, bool systemGradient);

// Two stacked horizontal ramps: the upper floor(height / 2) rows and the rest below.
void PaintGlassQOZ(QPainter& g, qint64 x, qint64 y, qint64 width, qint64 height, const QColor& upperStart,
                   const QColor& upperEnd, const QColor& lowerStart, const QColor& lowerEnd, bool systemGradient);

// A flat push-button (or, with popup, pop-up button) face 18 points high at (x, y): frame, gradient
// face, optional icon, caption and pop-up arrows. Styles: 0 normal, 1 pressed, 2 disabled (other
// numbers draw as 0). A width of -1 fits the content, a maximum width of -1 sets no maximum; the
// left and right flags only matter in the square look (false: the frame reaches one point past that
// side). Returns the width used, in points. Leaves the painter's font and pen set.
qint64 DrawFlatButtonQOZ(QPainter& g, qint64 x, qint64 y, qint64 scale, const QString& caption,
                         const PictureQOZ* icon, qint64 width, qint64 maxWidth, qint64 style, bool square,
                         bool leftFlag, bool rightFlag, bool popup);
void DrawFlatPopupQOZ(QPainter& g, qint64 x, qint64 y, qint64 scale, const QString& caption, const PictureQOZ* icon,
                      qint64 width, qint64 maxWidth, qint64 style, bool square, bool leftFlag, bool rightFlag);

} // namespace ExtensionGraphics

#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

class QPainter;

// Draws the bars of a 12-digit UPC-A or a 13-digit EAN-13 code, with the readable digits under and
// beside them, at a given height and within a given width. Set Code, EANMode, DestinationHeight
// and MaximumWidth, call Generate, and on true take LastBarcodeImage. Every Generate starts afresh
// from the properties, so one object may draw several codes. The check digit is drawn as given:
// it is neither computed nor verified.
class BarcodeUPC
{
public:
    BarcodeUPC();
    virtual ~BarcodeUPC() = default;

    // Height of the picture before any scale-down, in pixels (at least 1).
    qint64 DestinationHeight = 100;
    // The widest picture the caller takes: it chooses the module width, and a wider result is
    // scaled down to it.
    qint64 MaximumWidth = -1;
    // The code to draw; Generate leaves it trimmed.
    QString Code;
    // The picture of the last successful Generate; null after a failed one.
    QImage LastBarcodeImage;
    // A one-pixel red line after every segment.
    bool ShowDebugLines = false;
    // false: UPC-A from 12 digits; true: EAN-13 from 13 digits.
    bool EANMode = false;

    // Builds the picture from the properties; false (and no picture) for a code that is not
    // exactly 12 (UPC-A) or 13 (EAN-13) digits once trimmed.
    virtual bool Generate();
    // Whether Generate and Draw take Code: exactly 12 (UPC-A) or 13 (EAN-13) digits once trimmed.
    // Leaves Code trimmed, as they do.
    bool Accepts();

    // Draws what Generate makes straight onto a page: the bars as filled rectangles and the digits
    // as text, so that a printout holds a few dozen shapes instead of a large picture. Each pixel
    // of the picture Generate would make covers unitsX by unitsY units of g, its top left corner
    // at topLeft. Returns the frame drawn: empty, with nothing drawn, for a code Generate refuses.
    QRectF Draw(QPainter& g, const QPointF& topLeft, double unitsX, double unitsY);

    // The 7 modules ("0" white, "1" black) of one digit: set C on the right half, set B for an
    // even-parity left digit, set A otherwise.
    static QString Number2Pattern(qint64 digit, bool evenParity, bool rightHalf);
    // One segment of the symbol, moduleWidth pixels per module, with the digit drawn under
    // shortened bars when showDigit is set.
    static QImage PatternAsPicture(qint64 height, qint64 moduleWidth, const QString& pattern, qint64 digit,
                                   bool showDigit, bool smallDigit);
    // Whether the left digit at position (0 to 5) uses set B for an EAN-13 whose first digit is
    // firstDigit; a first digit of 0 (every UPC-A) gives set A throughout.
    static bool IsParityEven(qint64 firstDigit, qint64 position);

    // Modules across the whole row: two quiet zones of 9, two guards of 3, a centre guard of 5
    // and twelve digits of 7.
    static constexpr qint64 kModules = 113;

private:
    // One of the 17 segments of the row: its modules and the digit under or beside them.
    struct Segment {
        QString pattern;
        qint64 digit = 0;
        bool showDigit = false;
        bool smallDigit = false;
    };
    using Digits = std::array<qint64, 13>;

    // Trims Code and reads its 13 digits (a 0 first for UPC-A); false for a code not drawn.
    bool ReadDigits(Digits& digits);
    QList<Segment> SegmentsOf(const Digits& digits) const;
    qint64 ModuleWidth() const;
    // One segment with its left edge at x, in the picture's pixels.
    static void PaintSegment(QPainter& g, qint64 x, qint64 height, qint64 moduleWidth, const Segment& segment);
};

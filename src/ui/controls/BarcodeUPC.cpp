#include "BarcodeUPC.h"

#include "ExtensionGraphics.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <cmath>

namespace {

// The seven modules of each digit in the three sets of the UPC-A and EAN-13 symbologies.
constexpr std::array<const char*, 10> kSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                               "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr std::array<const char*, 10> kSetB = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                               "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr std::array<const char*, 10> kSetC = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                               "1001110", "1010000", "1000100", "1001000", "1110100"};

// For each first digit, which of the six left digits use set B ("1") rather than set A.
constexpr std::array<const char*, 10> kLeadingParity = {"000000", "001011", "001101", "001110", "010011",
                                                        "011001", "011100", "010101", "010110", "011010"};

QFont digitFont(qint64 pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(std::max<qint64>(1, pixelSize)));
    return font;
}

} // namespace

BarcodeUPC::BarcodeUPC() = default;

QString BarcodeUPC::Number2Pattern(qint64 digit, bool evenParity, bool rightHalf)
{
    const std::size_t d = digit >= 1 && digit <= 9 ? std::size_t(digit) : 0;
    if (rightHalf)
        return QString::fromLatin1(kSetC[d]);
    return QString::fromLatin1(evenParity ? kSetB[d] : kSetA[d]);
}

bool BarcodeUPC::IsParityEven(qint64 firstDigit, qint64 position)
{
    if (firstDigit < 1 || firstDigit > 9 || position < 0 || position > 5)
        return false;
    return kLeadingParity[std::size_t(firstDigit)][position] == '1';
}

void BarcodeUPC::PaintSegment(QPainter& g, qint64 x, qint64 height, qint64 moduleWidth, const Segment& segment)
{
    const QString& pattern = segment.pattern;
    const qint64 width = moduleWidth * pattern.size();
    const qint64 fontSize = segment.smallDigit
        ? qint64(std::floor(double(moduleWidth) / 2.0 * double(pattern.size())))
        : moduleWidth * pattern.size();
    const QFont font = digitFont(fontSize);
    const QFontMetrics metrics(font);
    const qint64 barHeight = height - (segment.showDigit ? metrics.height() : 0);
    // Neighbouring modules of one colour make one rectangle: a printout gets a few dozen shapes.
    for (qsizetype i = 0; i < pattern.size();) {
        qsizetype end = i + 1;
        while (end < pattern.size() && pattern.at(end) == pattern.at(i))
            ++end;
        const QColor colour = pattern.at(i) == QLatin1Char('1') ? Qt::black : Qt::white;
        g.fillRect(QRect(int(x + moduleWidth * i), 0, int(moduleWidth * (end - i)), int(barHeight)), colour);
        i = end;
    }
    if (segment.showDigit) {
        const QString text = QString::number(segment.digit);
        g.setFont(font);
        g.setPen(Qt::black);
        const int textWidth = metrics.horizontalAdvance(text);
        g.drawText(int(x + (width - textWidth) / 2), int(barHeight + metrics.ascent()), text);
    }
}

QImage BarcodeUPC::PatternAsPicture(qint64 height, qint64 moduleWidth, const QString& pattern, qint64 digit,
                                    bool showDigit, bool smallDigit)
{
    const qint64 width = moduleWidth * pattern.size();
    QImage picture(int(std::max<qint64>(1, width)), int(std::max<qint64>(1, height)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    PaintSegment(g, 0, height, moduleWidth, {pattern, digit, showDigit, smallDigit});
    return picture;
}

bool BarcodeUPC::ReadDigits(Digits& d)
{
    Code = Code.trimmed();
    if (Code.size() != (EANMode ? 13 : 12))
        return false;
    qsizetype count = 0;
    if (!EANMode)
        d[count++] = 0;
    for (const QChar c : std::as_const(Code)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (count >= 13)
            return false;
        d[count++] = c.unicode() - '0';
    }
    return count == 13;
}

QList<BarcodeUPC::Segment> BarcodeUPC::SegmentsOf(const Digits& d) const
{
    QList<Segment> segments;
    segments.append({QStringLiteral("000000000"), EANMode ? d[0] : d[1], true, true});
    segments.append({QStringLiteral("101"), 0, false, false});
    for (int j = 1; j <= 6; ++j)
        segments.append({Number2Pattern(d[j], IsParityEven(d[0], j - 1), false), d[j], EANMode || j != 1, false});
    segments.append({QStringLiteral("01010"), 0, false, false});
    for (int k = 7; k <= 12; ++k)
        segments.append({Number2Pattern(d[k], false, true), d[k], EANMode || k != 12, false});
    segments.append({QStringLiteral("101"), 0, false, false});
    segments.append({QStringLiteral("000000000"), d[12], !EANMode, true});
    return segments;
}

bool BarcodeUPC::Accepts()
{
    Digits d{};
    return ReadDigits(d);
}

qint64 BarcodeUPC::ModuleWidth() const
{
    return MaximumWidth >= kModules ? MaximumWidth / kModules : 1;
}

bool BarcodeUPC::Generate()
{
    LastBarcodeImage = QImage();
    Digits d{};
    if (!ReadDigits(d))
        return false;

    const qint64 module = ModuleWidth();
    const qint64 h = DestinationHeight;
    QList<QImage> segments;
    for (const Segment& segment : SegmentsOf(d))
        segments.append(PatternAsPicture(h, module, segment.pattern, segment.digit, segment.showDigit,
                                         segment.smallDigit));

    qint64 width = 0;
    for (const QImage& segment : segments)
        width += segment.width();
    if (ShowDebugLines)
        width += segments.size();
    QImage picture(int(width), int(std::max<qint64>(1, h)), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter g(&picture);
        int x = 0;
        for (const QImage& segment : segments) {
            g.drawImage(x, 0, segment);
            x += segment.width();
            if (ShowDebugLines) {
                g.setPen(QColor(255, 0, 0));
                g.drawLine(x, 0, x, segment.height() - 1);
                ++x;
            }
        }
    }
    LastBarcodeImage = MaximumWidth < width ? ExtensionGraphics::ScaleQOZ(picture, MaximumWidth, picture.height(),
                                                                          false, false, false)
                                            : picture;
    return true;
}

QRectF BarcodeUPC::Draw(QPainter& g, const QPointF& topLeft, double unitsX, double unitsY)
{
    Digits d{};
    if (!ReadDigits(d))
        return QRectF();
    const qint64 module = ModuleWidth();
    const qint64 h = std::max<qint64>(1, DestinationHeight);
    const QList<Segment> segments = SegmentsOf(d);
    const qint64 width = kModules * module + (ShowDebugLines ? segments.size() : 0);
    // The size Generate scales its picture down to when it is wider than allowed.
    double drawnWidth = double(width);
    double drawnHeight = double(h);
    if (MaximumWidth < width) {
        const double f = double(MaximumWidth) / double(width);
        drawnWidth = std::max(std::floor(double(width) * f), 1.0);
        drawnHeight = std::max(std::floor(double(h) * f), 1.0);
    }
    g.save();
    g.translate(topLeft);
    g.scale(unitsX * drawnWidth / double(width), unitsY * drawnHeight / double(h));
    qint64 x = 0;
    for (const Segment& segment : segments) {
        PaintSegment(g, x, h, module, segment);
        x += module * segment.pattern.size();
        if (ShowDebugLines) {
            g.fillRect(QRect(int(x), 0, 1, int(h)), QColor(255, 0, 0));
            ++x;
        }
    }
    g.restore();
    return QRectF(topLeft, QSizeF(drawnWidth * unitsX, drawnHeight * unitsY));
}

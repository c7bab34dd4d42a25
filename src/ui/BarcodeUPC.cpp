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

QImage BarcodeUPC::PatternAsPicture(qint64 height, qint64 moduleWidth, const QString& pattern, qint64 digit,
                                    bool showDigit, bool smallDigit)
{
    const qint64 width = moduleWidth * pattern.size();
    QImage picture(int(std::max<qint64>(1, width)), int(std::max<qint64>(1, height)),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter g(&picture);
    const qint64 fontSize = smallDigit ? qint64(std::floor(double(moduleWidth) / 2.0 * double(pattern.size())))
                                       : moduleWidth * pattern.size();
    const QFont font = digitFont(fontSize);
    const QFontMetrics metrics(font);
    const qint64 lineHeight = showDigit ? metrics.height() : 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QColor colour = pattern.at(i) == QLatin1Char('1') ? Qt::black : Qt::white;
        g.fillRect(QRect(int(moduleWidth * i), 0, int(moduleWidth), int(height - lineHeight)), colour);
    }
    if (showDigit) {
        const QString text = QString::number(digit);
        g.setFont(font);
        g.setPen(Qt::black);
        const int textWidth = metrics.horizontalAdvance(text);
        g.drawText(int((width - textWidth) / 2), int(height - lineHeight + metrics.ascent()), text);
    }
    return picture;
}

bool BarcodeUPC::Generate()
{
    LastBarcodeImage = QImage();
    Code = Code.trimmed();
    if (Code.size() != (EANMode ? 13 : 12))
        return false;
    std::array<qint64, 13> d{};
    qsizetype count = 0;
    if (!EANMode)
        d[count++] = 0;
    for (const QChar c : Code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        if (count >= 13)
            return false;
        d[count++] = c.unicode() - '0';
    }
    if (count < 13)
        return false;

    const qint64 module = MaximumWidth >= kModules ? MaximumWidth / kModules : 1;
    const qint64 h = DestinationHeight;
    QList<QImage> segments;
    segments.append(PatternAsPicture(h, module, QStringLiteral("000000000"), EANMode ? d[0] : d[1], true, true));
    segments.append(PatternAsPicture(h, module, QStringLiteral("101"), 0, false, false));
    for (int j = 1; j <= 6; ++j) {
        const bool digitShown = EANMode || j != 1;
        segments.append(PatternAsPicture(h, module, Number2Pattern(d[j], IsParityEven(d[0], j - 1), false), d[j],
                                         digitShown, false));
    }
    segments.append(PatternAsPicture(h, module, QStringLiteral("01010"), 0, false, false));
    for (int k = 7; k <= 12; ++k) {
        const bool digitShown = EANMode || k != 12;
        segments.append(PatternAsPicture(h, module, Number2Pattern(d[k], false, true), d[k], digitShown, false));
    }
    segments.append(PatternAsPicture(h, module, QStringLiteral("101"), 0, false, false));
    segments.append(PatternAsPicture(h, module, QStringLiteral("000000000"), d[12], !EANMode, true));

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

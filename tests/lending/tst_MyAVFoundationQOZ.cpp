// Reading retail product codes from pictures drawn by the barcode library's own writer: alone,
// centred in a camera-sized frame, and through the scanning window's grey middle strip.

#include "MyAVFoundationQOZ.h"
#include "wndInventoryManager.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QtTest>

namespace {

QImage symbol(ZXing::BarcodeFormat format, const std::string& text, int width, int height)
{
    const ZXing::BitMatrix bits = ZXing::MultiFormatWriter(format).setMargin(10).encode(text, width, height);
    QImage image(bits.width(), bits.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < bits.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < bits.width(); ++x)
            line[x] = bits.get(x, y) ? 0 : 255;
    }
    return image;
}

// A 640 by 480 colour frame with the symbol in its middle, as a camera would give it.
QImage inFrame(const QImage& picture)
{
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(QColor(235, 230, 220));
    QPainter p(&frame);
    p.drawImage((640 - picture.width()) / 2, (480 - picture.height()) / 2, picture);
    return frame;
}

} // namespace

class tst_MyAVFoundationQOZ : public QObject
{
    Q_OBJECT

private slots:
    void readsProductCodes_data();
    void readsProductCodes();
    void nothingToRead();
};

void tst_MyAVFoundationQOZ::readsProductCodes_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("EAN-13") << int(ZXing::BarcodeFormat::EAN13) << QStringLiteral("4006381333931")
                            << QStringLiteral("4006381333931");
    QTest::newRow("UPC-A as its 12 digits") << int(ZXing::BarcodeFormat::UPCA) << QStringLiteral("036000291452")
                                            << QStringLiteral("036000291452");
    QTest::newRow("EAN-13 with a leading zero is UPC-A")
        << int(ZXing::BarcodeFormat::EAN13) << QStringLiteral("0036000291452") << QStringLiteral("036000291452");
    QTest::newRow("EAN-8") << int(ZXing::BarcodeFormat::EAN8) << QStringLiteral("96385074")
                           << QStringLiteral("96385074");
    QTest::newRow("UPC-E") << int(ZXing::BarcodeFormat::UPCE) << QStringLiteral("01234565")
                           << QStringLiteral("01234565");
    QTest::newRow("QR code") << int(ZXing::BarcodeFormat::QRCode) << QStringLiteral("4006381333931") << QString();
}

void tst_MyAVFoundationQOZ::readsProductCodes()
{
    QFETCH(int, format);
    QFETCH(QString, written);
    QFETCH(QString, expected);
    const bool square = format == int(ZXing::BarcodeFormat::QRCode);
    const QImage picture = symbol(ZXing::BarcodeFormat(format), written.toStdString(), square ? 200 : 300,
                                  square ? 200 : 80);
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(picture), expected);
    const QImage frame = inFrame(picture);
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(frame), expected);
    const QImage strip = wndInventoryManager::ProcessedStrip(frame);
    QCOMPARE(strip.size(), QSize(320, 96));
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(strip), expected);
}

void tst_MyAVFoundationQOZ::nothingToRead()
{
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(QImage()), QString());
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(blank), QString());
    // A symbol outside the middle band is not in the strip.
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter(&frame).drawImage(170, 20, symbol(ZXing::BarcodeFormat::EAN13, "4006381333931", 300, 160));
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(frame), QStringLiteral("4006381333931"));
    QCOMPARE(MyAVFoundationQOZ::ScanForBarcode(wndInventoryManager::ProcessedStrip(frame)), QString());
}

QTEST_MAIN(tst_MyAVFoundationQOZ)
#include "tst_MyAVFoundationQOZ.moc"

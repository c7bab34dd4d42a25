// The bar-code picture of UPC-A and EAN-13 codes: which codes are drawn, the module width and the
// scale-down, the bars of both symbologies and the placement of the readable digits; the same
// symbol drawn straight onto a page.

#include "BarcodeReader.h"
#include "BarcodeUPC.h"
#include "PictureDifference.h"

#include <QPainter>
#include <QtTest>

namespace {

// The modules of a picture's top row (above the digits), one character per module: "1" black.
QString modules(const QImage& picture, int moduleWidth)
{
    QString row;
    for (int x = 0; x < picture.width(); x += moduleWidth)
        row += QColor::fromRgba(picture.pixel(x, 0)) == QColor(Qt::black) ? QLatin1Char('1') : QLatin1Char('0');
    return row;
}

bool hasBlackBelow(const QImage& picture, int x0, int x1, int y0)
{
    for (int y = y0; y < picture.height(); ++y) {
        for (int x = x0; x < x1; ++x) {
            if (qAlpha(picture.pixel(x, y)) > 0 && qGray(picture.pixel(x, y)) < 128)
                return true;
        }
    }
    return false;
}

// What a barcode reader makes of the picture put on white, with room around it; empty when nothing.
QString readBack(const QImage& barcode)
{
    QImage page(barcode.width() + 80, barcode.height() + 40, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter g(&page);
        g.drawImage(40, 20, barcode);
    }
    return TestSupport::readUpcOrEan(page);
}

BarcodeUPC made(bool ean, const QString& code, qint64 maximumWidth, qint64 height)
{
    BarcodeUPC barcode;
    barcode.EANMode = ean;
    barcode.Code = code;
    barcode.MaximumWidth = maximumWidth;
    barcode.DestinationHeight = height;
    return barcode;
}

} // namespace

class tst_BarcodeUPC : public QObject
{
    Q_OBJECT

private slots:
    void acceptsExactlyTwelveOrThirteenDigits_data();
    void acceptsExactlyTwelveOrThirteenDigits();
    void moduleWidthAndScaling_data();
    void moduleWidthAndScaling();
    void patternsOfTheSymbologies();
    void eanStartingWithZeroHasTheBarsOfTheUpc();
    void digitsBesideTheBars();
    void readsBackWithABarcodeReader_data();
    void readsBackWithABarcodeReader();
    void drawingOntoAPageMatchesThePicture_data();
    void drawingOntoAPageMatchesThePicture();
    void drawingARefusedCodeDrawsNothing();
};

void tst_BarcodeUPC::acceptsExactlyTwelveOrThirteenDigits_data()
{
    QTest::addColumn<bool>("ean");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QString>("codeAfter");
    QTest::newRow("UPC with blanks around") << false << "  036000291452 " << true << "036000291452";
    QTest::newRow("UPC wrong check digit") << false << "036000291450" << true << "036000291450";
    QTest::newRow("UPC 11 digits") << false << "03600029145" << false << "03600029145";
    QTest::newRow("UPC 13 digits") << false << "0360002914521" << false << "0360002914521";
    QTest::newRow("UPC with a letter") << false << "03600029145A" << false << "03600029145A";
    QTest::newRow("UPC with a hyphen") << false << "03600-291452" << false << "03600-291452";
    QTest::newRow("EAN 13 digits") << true << "4006381333931" << true << "4006381333931";
    QTest::newRow("EAN 12 digits") << true << "036000291452" << false << "036000291452";
    QTest::newRow("empty") << false << "" << false << "";
}

void tst_BarcodeUPC::acceptsExactlyTwelveOrThirteenDigits()
{
    QFETCH(bool, ean);
    QFETCH(QString, code);
    QFETCH(bool, drawn);
    QFETCH(QString, codeAfter);
    BarcodeUPC barcode;
    QCOMPARE(barcode.DestinationHeight, 100);
    QCOMPARE(barcode.MaximumWidth, -1);
    barcode.MaximumWidth = 226;
    barcode.EANMode = ean;
    // A failed Generate after a good one leaves no picture.
    barcode.Code = ean ? QStringLiteral("4006381333931") : QStringLiteral("036000291452");
    QVERIFY(barcode.Generate());
    barcode.Code = code;
    QCOMPARE(barcode.Generate(), drawn);
    QCOMPARE(!barcode.LastBarcodeImage.isNull(), drawn);
    QCOMPARE(barcode.Code, codeAfter);
}

void tst_BarcodeUPC::moduleWidthAndScaling_data()
{
    QTest::addColumn<qint64>("maximumWidth");
    QTest::addColumn<bool>("debugLines");
    QTest::addColumn<QSize>("size");
    QTest::newRow("226: modules of 2") << qint64(226) << false << QSize(226, 100);
    QTest::newRow("225: modules of 1") << qint64(225) << false << QSize(113, 100);
    QTest::newRow("100: scaled down") << qint64(100) << false << QSize(100, 88);
    QTest::newRow("debug lines scaled to 226") << qint64(226) << true << QSize(226, 93);
    QTest::newRow("twice the canvas") << qint64(506) << false << QSize(452, 100);
}

void tst_BarcodeUPC::moduleWidthAndScaling()
{
    QFETCH(qint64, maximumWidth);
    QFETCH(bool, debugLines);
    QFETCH(QSize, size);
    BarcodeUPC barcode;
    barcode.Code = QStringLiteral("036000291452");
    barcode.MaximumWidth = maximumWidth;
    barcode.ShowDebugLines = debugLines;
    QVERIFY(barcode.Generate());
    QCOMPARE(barcode.LastBarcodeImage.size(), size);
}

void tst_BarcodeUPC::patternsOfTheSymbologies()
{
    QCOMPARE(BarcodeUPC::Number2Pattern(0, false, false), QStringLiteral("0001101"));
    QCOMPARE(BarcodeUPC::Number2Pattern(0, true, false), QStringLiteral("0100111"));
    QCOMPARE(BarcodeUPC::Number2Pattern(0, false, true), QStringLiteral("1110010"));
    QCOMPARE(BarcodeUPC::Number2Pattern(9, false, true), QStringLiteral("1110100"));
    QCOMPARE(BarcodeUPC::Number2Pattern(12, false, false), BarcodeUPC::Number2Pattern(0, false, false));
    // First digit 4: A B A A B B.
    const QList<bool> four = {false, true, false, false, true, true};
    for (int position = 0; position < 6; ++position) {
        QCOMPARE(BarcodeUPC::IsParityEven(4, position), four.at(position));
        QVERIFY(!BarcodeUPC::IsParityEven(0, position));
    }
}

void tst_BarcodeUPC::eanStartingWithZeroHasTheBarsOfTheUpc()
{
    BarcodeUPC upc;
    upc.Code = QStringLiteral("036000291452");
    upc.MaximumWidth = 226;
    QVERIFY(upc.Generate());
    BarcodeUPC ean;
    ean.Code = QStringLiteral("0036000291452");
    ean.EANMode = true;
    ean.MaximumWidth = 226;
    QVERIFY(ean.Generate());
    const QString bars = modules(upc.LastBarcodeImage, 2);
    QCOMPARE(bars.size(), 113);
    QCOMPARE(modules(ean.LastBarcodeImage, 2), bars);
    // Quiet zone, guard, first digit (0, set A), ... right guard, quiet zone.
    QCOMPARE(bars.left(19), QStringLiteral("000000000") + QStringLiteral("101") + QStringLiteral("0001101"));
    QCOMPARE(bars.mid(9 + 3 + 42, 5), QStringLiteral("01010"));
    QCOMPARE(bars.right(12), QStringLiteral("101") + QStringLiteral("000000000"));
}

void tst_BarcodeUPC::digitsBesideTheBars()
{
    // UPC-A shows its number-system digit left and its check digit right of the bars; EAN-13 its
    // first digit left and nothing right.
    BarcodeUPC upc;
    upc.Code = QStringLiteral("036000291452");
    upc.MaximumWidth = 226;
    QVERIFY(upc.Generate());
    const QImage& u = upc.LastBarcodeImage;
    QVERIFY(hasBlackBelow(u, 0, 18, 0));
    QVERIFY(hasBlackBelow(u, 226 - 18, 226, 0));
    BarcodeUPC ean;
    ean.Code = QStringLiteral("4006381333931");
    ean.EANMode = true;
    ean.MaximumWidth = 226;
    QVERIFY(ean.Generate());
    const QImage& e = ean.LastBarcodeImage;
    QVERIFY(hasBlackBelow(e, 0, 18, 0));
    QVERIFY(!hasBlackBelow(e, 226 - 18, 226, 0));
}

void tst_BarcodeUPC::readsBackWithABarcodeReader_data()
{
    QTest::addColumn<bool>("ean");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("maximumWidth");
    QTest::addColumn<qint64>("height");
    QTest::newRow("UPC at one pixel a module") << false << "036000291452" << qint64(113) << qint64(60);
    QTest::newRow("UPC at two") << false << "036000291452" << qint64(226) << qint64(100);
    QTest::newRow("UPC ending in 5") << false << "012345678905" << qint64(339) << qint64(80);
    QTest::newRow("UPC as the print makes it") << false << "725272730706" << qint64(1296) << qint64(432);
    QTest::newRow("EAN at one") << true << "4006381333931" << qint64(113) << qint64(60);
    QTest::newRow("EAN at three") << true << "5901234123457" << qint64(339) << qint64(120);
    QTest::newRow("EAN beginning with 9") << true << "9780306406157" << qint64(500) << qint64(150);
}

void tst_BarcodeUPC::readsBackWithABarcodeReader()
{
    QFETCH(bool, ean);
    QFETCH(QString, code);
    QFETCH(qint64, maximumWidth);
    QFETCH(qint64, height);
    BarcodeUPC barcode = made(ean, code, maximumWidth, height);
    QVERIFY(barcode.Generate());
    QCOMPARE(readBack(barcode.LastBarcodeImage), code);
}

void tst_BarcodeUPC::drawingOntoAPageMatchesThePicture_data()
{
    QTest::addColumn<bool>("ean");
    QTest::addColumn<QString>("code");
    QTest::addColumn<qint64>("maximumWidth");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<bool>("debugLines");
    QTest::addColumn<bool>("scaledDown");
    QTest::newRow("UPC at two") << false << " 036000291452 " << qint64(226) << qint64(100) << false << false;
    QTest::newRow("UPC as the print makes it") << false << "725272730706" << qint64(1512) << qint64(504) << false
                                               << false;
    QTest::newRow("EAN at three") << true << "5901234123457" << qint64(339) << qint64(120) << false << false;
    QTest::newRow("debug lines") << true << "4006381333931" << qint64(1000) << qint64(90) << true << false;
    QTest::newRow("scaled down") << false << "036000291452" << qint64(100) << qint64(100) << false << true;
    QTest::newRow("debug lines scaled down") << false << "036000291452" << qint64(226) << qint64(100) << true << true;
}

// Drawn onto a page at one unit a pixel, the symbol is the picture Generate makes where the picture
// is not scaled down, and has its frame where it is.
void tst_BarcodeUPC::drawingOntoAPageMatchesThePicture()
{
    QFETCH(bool, ean);
    QFETCH(QString, code);
    QFETCH(qint64, maximumWidth);
    QFETCH(qint64, height);
    QFETCH(bool, debugLines);
    QFETCH(bool, scaledDown);
    BarcodeUPC barcode = made(ean, code, maximumWidth, height);
    barcode.ShowDebugLines = debugLines;
    QVERIFY(barcode.Generate());
    const QImage picture = barcode.LastBarcodeImage;
    QImage page(picture.size() + QSize(20, 10), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    QRectF frame;
    {
        QPainter g(&page);
        frame = barcode.Draw(g, QPointF(20, 10), 1, 1);
    }
    QCOMPARE(frame, QRectF(QPointF(20, 10), QSizeF(picture.size())));
    // The same bars and digits; large glyphs may differ at an antialiased edge or two.
    if (!scaledDown) {
        const double difference = TestSupport::MeanPictureDifference(
            page.copy(20, 10, picture.width(), picture.height()), picture);
        QVERIFY2(difference >= 0 && difference < 0.02, qPrintable(QString::number(difference)));
    }
    QCOMPARE(barcode.Code, code.trimmed());
}

void tst_BarcodeUPC::drawingARefusedCodeDrawsNothing()
{
    BarcodeUPC barcode;
    barcode.Code = QStringLiteral("0360002914521");
    barcode.MaximumWidth = 226;
    QImage page(300, 120, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::transparent);
    const QImage blank = page;
    {
        QPainter g(&page);
        QVERIFY(barcode.Draw(g, QPointF(0, 0), 1, 1).isEmpty());
    }
    QCOMPARE(page, blank);
}

QTEST_MAIN(tst_BarcodeUPC)
#include "tst_BarcodeUPC.moc"

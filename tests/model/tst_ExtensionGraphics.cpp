#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "PictureQOZ.h"
#include "ProjectImagesControls.h"
#include "RuntimeException.h"

#include <QPainter>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int dpm144 = 5669;

QImage solid(int w, int h, QColor colour, int dotsPerMeter = ExtensionGraphics::DotsPerMeterAt72Dpi)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

QRgb rgb(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace

class tst_ExtensionGraphics : public QObject
{
    Q_OBJECT

private slots:
    void scaleFitsKeepingProportions_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<bool>("enlarge");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("200x100 into 50x50") << QSize(200, 100) << QSize(50, 50) << false << QSize(50, 25);
        QTest::newRow("3x1000 into 10x10: no side of 0") << QSize(3, 1000) << QSize(10, 10) << false << QSize(1, 10);
        QTest::newRow("into 0x0") << QSize(20, 20) << QSize(0, 0) << false << QSize(1, 1);
        QTest::newRow("enlarged") << QSize(10, 10) << QSize(50, 50) << true << QSize(50, 50);
        QTest::newRow("enlarged keeps proportions") << QSize(10, 5) << QSize(50, 50) << true << QSize(50, 25);
        // Past the size limit both sides shrink by one factor.
        QTest::newRow("wide past the limit") << QSize(20000, 100) << QSize(40000, 200) << true << QSize(32768, 163);
        QTest::newRow("tall past the limit") << QSize(100, 20000) << QSize(200, 40000) << true << QSize(163, 32768);
    }

    void scaleFitsKeepingProportions()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, box);
        QFETCH(bool, enlarge);
        QFETCH(QSize, expected);
        const QImage result = ExtensionGraphics::ScaleQOZ(solid(source.width(), source.height(), Qt::red),
                                                          box.width(), box.height(), enlarge);
        QCOMPARE(result.size(), expected);
        QVERIFY(result.hasAlphaChannel());
    }

    void scaleReturnsTheSamePictureOnlyWhenItFits()
    {
        const QImage small = solid(10, 10, Qt::red);
        QCOMPARE(ExtensionGraphics::ScaleQOZ(small, 50, 50).cacheKey(), small.cacheKey());
        const QImage exact = ExtensionGraphics::ScaleQOZ(small, 10, 10);
        QVERIFY(exact.cacheKey() != small.cacheKey());
        QCOMPARE(exact, small);
        QVERIFY(ExtensionGraphics::ScaleQOZ(QImage(), 10, 10).isNull());
        QCOMPARE(ExtensionGraphics::ScaleQOZ(small, 30, 20, false, false, true).size(), QSize(30, 20));
    }

    // These helpers run on worker threads while the main thread draws the same pictures: they must
    // never change the picture they are given, not even its resolution.
    void helpersNeverChangeTheirInput()
    {
        const QImage source = solid(12, 12, QColor(200, 100, 50), dpm144);
        const QImage clone = ExtensionGraphics::CloneQOZ(source);
        QCOMPARE(clone.dotsPerMeterX(), ExtensionGraphics::DotsPerMeterAt72Dpi);
        QCOMPARE(clone.dotsPerMeterY(), ExtensionGraphics::DotsPerMeterAt72Dpi);
        QCOMPARE(ExtensionGraphics::MakeLegacyPictureQOZ(source).dotsPerMeterX(),
                 ExtensionGraphics::DotsPerMeterAt72Dpi);
        QCOMPARE(ExtensionGraphics::MakeDisabledQOZ(source).dotsPerMeterX(), dpm144);
        ExtensionGraphics::MakePressedQOZ(source);
        PictureQOZ pair;
        pair.Pic = source;
        pair.Pic2x = source;
        QImage target = canvas(20, 20);
        QPainter g(&target);
        ExtensionGraphics::DrawPictureQOZ(g, pair, 0, 0, 1);
        g.end();
        QCOMPARE(source.dotsPerMeterX(), dpm144);
        QCOMPARE(source.dotsPerMeterY(), dpm144);
        QCOMPARE(pair.Pic.dotsPerMeterX(), dpm144);
        QCOMPARE(source.pixelColor(3, 3), QColor(200, 100, 50));
    }

    void helpersAreSafeOnSharedPicturesAcrossThreads()
    {
        const QImage source = solid(64, 64, QColor(10, 200, 90), dpm144);
        const qint64 key = source.cacheKey();
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&]() {
                for (int i = 0; i < 50; ++i) {
                    const QImage a = ExtensionGraphics::CloneQOZ(source);
                    const QImage b = ExtensionGraphics::MakeLegacyPictureQOZ(source);
                    const QImage c = ExtensionGraphics::ScaleQOZ(source, 16, 16);
                    const PictureQOZ pair(source, QImage());
                    if (a.size() != source.size() || b.size() != source.size() || c.size() != QSize(16, 16)
                        || pair.Pic2x.size() != QSize(128, 128))
                        ++wrong;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(source.cacheKey(), key);
        QCOMPARE(source.dotsPerMeterX(), dpm144);
    }

    void disabledAndPressedLooks()
    {
        QImage source = solid(4, 4, Qt::transparent);
        source.setPixelColor(1, 1, QColor(100, 30, 255));
        const QImage pressed = ExtensionGraphics::MakePressedQOZ(source);
        QCOMPARE(pressed.pixelColor(1, 1), QColor(36, 0, 191));
        QCOMPARE(qAlpha(pressed.pixel(0, 0)), 0);
        const QImage disabled = ExtensionGraphics::MakeDisabledQOZ(source);
        QVERIFY(qAbs(qAlpha(disabled.pixel(1, 1)) - 64) <= 1);
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ExtensionGraphics::MakePressedQOZ(QImage()));
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ExtensionGraphics::MakeDisabledQOZ(QImage()));
    }

    void drawPictureChoosesTheTwinAboveScaleOne_data()
    {
        QTest::addColumn<int>("scale");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("scale 1: normal at its size") << 1 << QRect(2, 3, 32, 32) << QColor(Qt::red);
        QTest::newRow("scale 2: twin at half") << 2 << QRect(2, 3, 32, 32) << QColor(Qt::blue);
        QTest::newRow("scale 3: twin at a third") << 3 << QRect(2, 3, 22, 22) << QColor(Qt::blue);
    }

    void drawPictureChoosesTheTwinAboveScaleOne()
    {
        QFETCH(int, scale);
        QFETCH(QRect, expected);
        QFETCH(QColor, colour);
        const PictureQOZ pair(solid(32, 32, Qt::red), solid(64, 64, Qt::blue));
        QImage target = canvas(100, 100);
        QPainter g(&target);
        ExtensionGraphics::DrawPictureQOZ(g, pair, 2, 3, scale);
        g.end();
        const QRect box = inkBox(target);
        QCOMPARE(box.topLeft(), expected.topLeft());
        QVERIFY(qAbs(box.width() - expected.width()) <= 1);
        QCOMPARE(target.pixelColor(10, 10), colour);
    }

    void drawPictureOfNothingDrawsNothing()
    {
        QImage target = canvas(10, 10);
        QPainter g(&target);
        ExtensionGraphics::DrawPictureQOZ(g, PictureQOZ(), 0, 0, 2);
        g.end();
        QVERIFY(inkBox(target).isEmpty());
    }

    void gradientRowsRunAcrossTheContext()
    {
        QImage target = canvas(100, 40);
        QPainter g(&target);
        ExtensionGraphics::PaintGradientQOZ(g, 0, 31, 0, QColor(0, 0, 0), QColor(255, 255, 255), -1, -1, false);
        g.end();
        QCOMPARE(rgb(target, 0, 0), 0x000000u);
        QCOMPARE(rgb(target, 99, 0), 0x000000u);
        QCOMPARE(rgb(target, 50, 31), 0xFFFFFFu);
        QCOMPARE(qAlpha(target.pixel(50, 32)), 0);
    }

    void rampMixing_data()
    {
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("divisor");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("step 0") << qint64(0) << qint64(2) << QColor(0, 0, 0);
        QTest::newRow("middle, 127.5 truncated") << qint64(1) << qint64(2) << QColor(0x7F, 0x7F, 0x7F);
        QTest::newRow("last step") << qint64(2) << qint64(2) << QColor(0xFF, 0xFF, 0xFF);
        QTest::newRow("divisor 0 gives the start colour") << qint64(0) << qint64(0) << QColor(0, 0, 0);
    }

    void rampMixing()
    {
        QFETCH(qint64, step);
        QFETCH(qint64, divisor);
        QFETCH(QColor, expected);
        QCOMPARE(ExtensionGraphics::MixRGBQOZ(QColor(0, 0, 0), QColor(255, 255, 255), step, divisor), expected);
    }

    // A ramp of one step (last 0) or of width 0 used to divide 0 by 0: it draws the start colour.
    void rampWithDivisorZeroDrawsTheStartColour()
    {
        QImage target = canvas(20, 20);
        QPainter g(&target);
        ExtensionGraphics::PaintGradientQOZ(g, 0, 0, 2, QColor(200, 10, 10), QColor(0, 0, 255), 0, 10, false);
        ExtensionGraphics::PaintGradientQOZ(g, 0, 20, 0, QColor(10, 200, 10), QColor(0, 0, 255), 15, 0, true);
        ExtensionGraphics::PaintGradientNewQOZ(g, true, 17, 0, 0, 10, QColor(10, 10, 200), QColor(255, 0, 0), 0, false);
        g.end();
        QCOMPARE(target.pixelColor(5, 2), QColor(200, 10, 10));
        QCOMPARE(target.pixelColor(15, 5), QColor(10, 200, 10));
        QCOMPARE(target.pixelColor(17, 5), QColor(10, 10, 200));
        // A hue ramp between 0.9 and 0.1 is mixed as plain numbers and passes through 0.5.
        const QColor middle = ExtensionGraphics::MixHSVQOZ(QColor::fromHsvF(0.9f, 1, 1), QColor::fromHsvF(0.1f, 1, 1), 1, 2);
        QVERIFY(qAbs(middle.hsvHueF() - 0.5) < 0.01);
    }

    void newGradientRowsAndColumns()
    {
        QImage target = canvas(20, 20);
        QPainter g(&target);
        ExtensionGraphics::PaintGradientNewQOZ(g, false, 0, 0, 10, 4, QColor(0, 0, 0), QColor(200, 200, 200), 0, false);
        g.end();
        QCOMPARE(inkBox(target), QRect(0, 0, 10, 4));
        QCOMPARE(target.pixelColor(3, 3), QColor(150, 150, 150)); // weight 3/4, never the pure end colour

        QImage columns = canvas(20, 20);
        QPainter c(&columns);
        ExtensionGraphics::PaintGradientNewQOZ(c, true, 0, 0, 4, 5, QColor(255, 0, 0), QColor(0, 0, 255), 0, false);
        c.end();
        QCOMPARE(inkBox(columns), QRect(0, 0, 5, 6));
        QCOMPARE(columns.pixelColor(4, 2), QColor(0, 0, 255));
    }

    void glassSplitsAnOddHeightDownwards()
    {
        QImage target = canvas(10, 30);
        QPainter g(&target);
        ExtensionGraphics::PaintGlassQOZ(g, 0, 0, 10, 21, QColor(255, 0, 0), QColor(255, 0, 0), QColor(0, 0, 255),
                                         QColor(0, 0, 255), false);
        g.end();
        QCOMPARE(target.pixelColor(5, 9), QColor(255, 0, 0));
        QCOMPARE(target.pixelColor(5, 10), QColor(0, 0, 255));
        QCOMPARE(target.pixelColor(5, 20), QColor(0, 0, 255));
        QCOMPARE(qAlpha(target.pixel(5, 21)), 0);
    }

    void flatButtonWidths()
    {
        QImage target = canvas(300, 40);
        QPainter g(&target);
        const QString caption = QStringLiteral("Condition");
        const qint64 captionWidth = qint64(
            QFontMetricsF(ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 11)).horizontalAdvance(caption) + 4);
        const qint64 arrows = ProjectImages::picPopupArrows().width();
        QCOMPARE(ExtensionGraphics::DrawFlatButtonQOZ(g, 10, 5, 1, caption, nullptr, -1, -1, 0, false, false, false, true),
                 9 + captionWidth + arrows + 9);
        // A maximum below the minimum is overruled.
        QCOMPARE(ExtensionGraphics::DrawFlatButtonQOZ(g, 10, 5, 1, caption, nullptr, -1, 5, 0, false, false, false, true),
                 9 + arrows + 9);
        // An empty caption still draws a face.
        QCOMPARE(ExtensionGraphics::DrawFlatButtonQOZ(g, 10, 5, 1, QString(), nullptr, 40, -1, 2, false, false, false,
                                                      false),
                 40);
        g.end();
    }

    void squareFlatButtonReachesPastOpenSides()
    {
        QImage target = canvas(100, 30);
        QPainter g(&target);
        QCOMPARE(ExtensionGraphics::DrawFlatButtonQOZ(g, 10, 5, 1, QStringLiteral("A"), nullptr, 50, -1, 0, true, false,
                                                      false, false),
                 50);
        g.end();
        // The frame spans x - 1 to x + 50.
        QCOMPARE(inkBox(target).left(), 9);
        QCOMPARE(target.pixelColor(9, 10), QColor(0x8D, 0x8D, 0x8D));
        QCOMPARE(target.pixelColor(60, 10), QColor(0x8D, 0x8D, 0x8D));
        QCOMPARE(target.pixelColor(30, 5), QColor(0x8D, 0x8D, 0x8D));
        QCOMPARE(target.pixelColor(30, 22), QColor(0x8D, 0x8D, 0x8D));
    }
};

QTEST_MAIN(tst_ExtensionGraphics)
#include "tst_ExtensionGraphics.moc"

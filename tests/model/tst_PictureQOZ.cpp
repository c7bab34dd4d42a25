#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "PictureQOZ.h"
#include "RuntimeException.h"

#include <QPainter>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

QImage solid(int w, int h, QColor colour, int dotsPerMeter = ExtensionGraphics::DotsPerMeterAt72Dpi)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// The bounding box of the pixels that are not fully transparent.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

constexpr int dpm144 = 5669;

} // namespace

class tst_PictureQOZ : public QObject
{
    Q_OBJECT

private slots:
    void constructorWithNothingIsEmpty()
    {
        PictureQOZ pair{QImage(), QImage()};
        QVERIFY(pair.Pic.isNull());
        QVERIFY(pair.Pic2x.isNull());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, pair.WidthQOZ());
    }

    void constructorDerivesMissingPicture_data()
    {
        QTest::addColumn<QSize>("normal");
        QTest::addColumn<QSize>("twin");
        QTest::addColumn<QSize>("expectedNormal");
        QTest::addColumn<QSize>("expectedTwin");
        QTest::newRow("twin 64x32") << QSize() << QSize(64, 32) << QSize(32, 16) << QSize(64, 32);
        QTest::newRow("twin 65x33: box 32x16, fitted") << QSize() << QSize(65, 33) << QSize(31, 16) << QSize(65, 33);
        QTest::newRow("normal 10x7 enlarged") << QSize(10, 7) << QSize() << QSize(10, 7) << QSize(20, 14);
        QTest::newRow("both kept whatever their sizes") << QSize(10, 10) << QSize(7, 3) << QSize(10, 10) << QSize(7, 3);
    }

    void constructorDerivesMissingPicture()
    {
        QFETCH(QSize, normal);
        QFETCH(QSize, twin);
        QFETCH(QSize, expectedNormal);
        QFETCH(QSize, expectedTwin);
        const QImage n = normal.isValid() ? solid(normal.width(), normal.height(), Qt::red) : QImage();
        const QImage t = twin.isValid() ? solid(twin.width(), twin.height(), Qt::red) : QImage();
        const PictureQOZ pair(n, t);
        QCOMPARE(pair.Pic.size(), expectedNormal);
        QCOMPARE(pair.Pic2x.size(), expectedTwin);
        QCOMPARE(pair.WidthQOZ(), expectedNormal.width());
        QCOMPARE(pair.HeightQOZ(), expectedNormal.height());
    }

    void constructorSharesCallersPicturesAndLeavesThem()
    {
        const QImage normal = solid(8, 8, Qt::blue, dpm144);
        const QImage twin = solid(16, 16, Qt::blue, dpm144);
        const PictureQOZ pair(normal, twin);
        QCOMPARE(pair.Pic.cacheKey(), normal.cacheKey());
        QCOMPARE(pair.Pic2x.cacheKey(), twin.cacheKey());
        QCOMPARE(normal.dotsPerMeterX(), dpm144);
        QCOMPARE(twin.dotsPerMeterX(), dpm144);
        // Drawing through the pair changes the pair's pictures only.
        PictureQOZ drawn(normal, twin);
        drawn.SetForeColorQOZ(Qt::red);
        drawn.FillRectangleQOZ(0, 0, 2, 2);
        QCOMPARE(drawn.Pic.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(normal.pixelColor(0, 0), QColor(Qt::blue));
    }

    void fontSizeIsDoubledOnTheTwin()
    {
        PictureQOZ pair(solid(10, 10, Qt::white), QImage());
        pair.SetFontSizeQOZ(12.5);
        QCOMPARE(pair.FontSizeQOZ(), 12.5);
        QCOMPARE(pair.PicContext().TextSize, 12.5);
        QCOMPARE(pair.Pic2xContext().TextSize, 25.0);
        pair.SetTextFontQOZ(QStringLiteral("SmallSystem"));
        pair.SetForeColorQOZ(QColor(1, 2, 3));
        pair.SetBoldQOZ(true);
        QCOMPARE(pair.TextFontQOZ(), QStringLiteral("SmallSystem"));
        QCOMPARE(pair.Pic2xContext().ForeColor, QColor(1, 2, 3));
        QVERIFY(pair.Pic2xContext().Bold);
    }

    void settingWithoutTwinChangesNormalThenThrows()
    {
        PictureQOZ pair(solid(10, 10, Qt::white), QImage());
        pair.Pic2x = QImage();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, pair.SetFontSizeQOZ(10));
        QCOMPARE(pair.FontSizeQOZ(), 10.0);
    }

    void fillRectangleDoublesOnTheTwin()
    {
        PictureQOZ pair(solid(20, 20, Qt::transparent), QImage());
        pair.SetForeColorQOZ(QColor(0, 128, 0));
        pair.FillRectangleQOZ(1, 2, 3, 4);
        QCOMPARE(inkBox(pair.Pic), QRect(1, 2, 3, 4));
        QCOMPARE(inkBox(pair.Pic2x), QRect(2, 4, 6, 8));
        QCOMPARE(pair.Pic.pixelColor(2, 3), QColor(0, 128, 0));
    }

    void drawTextLandsInTheSamePlaceAtTwiceTheSize()
    {
        PictureQOZ pair(solid(60, 30, Qt::transparent), QImage());
        pair.SetFontSizeQOZ(12);
        pair.DrawTextQOZ(QStringLiteral("Hi"), 3, 20, 0, false);
        const QRect normal = inkBox(pair.Pic);
        const QRect twin = inkBox(pair.Pic2x);
        QVERIFY(!normal.isEmpty());
        QVERIFY(qAbs(twin.left() - 2 * normal.left()) <= 2);
        QVERIFY(qAbs(twin.bottom() - 2 * normal.bottom()) <= 3);
        QVERIFY(qAbs(twin.height() - 2 * normal.height()) <= 3);
        QVERIFY(normal.bottom() <= 20); // y is the baseline
    }

    void measuresReadTheNormalPicture()
    {
        PictureQOZ pair(solid(10, 10, Qt::white), QImage());
        pair.SetFontSizeQOZ(12);
        const double w = pair.TextWidthQOZ(QStringLiteral("Hello"));
        QVERIFY(w > 10);
        QVERIFY(pair.TextHeightQOZ() >= 12);
        QVERIFY(pair.FontAscentQOZ() > 0 && pair.FontAscentQOZ() < pair.TextHeightQOZ());
        const qint64 oneLine = pair.StringHeightQOZ(QStringLiteral("one two three four"), 0);
        QVERIFY(pair.StringHeightQOZ(QStringLiteral("one two three four"), 30) > oneLine);
    }

    void scaleSharesPicturesThatAlreadyFit()
    {
        const PictureQOZ pair(solid(10, 10, Qt::red), solid(20, 20, Qt::red));
        const PictureQOZ same = pair.ScaleQOZ(50, 50, false, false, false, true);
        QCOMPARE(same.Pic.cacheKey(), pair.Pic.cacheKey());
        QCOMPARE(same.Pic2x.cacheKey(), pair.Pic2x.cacheKey());
        const PictureQOZ smaller = pair.ScaleQOZ(5, 5);
        QCOMPARE(smaller.Pic.size(), QSize(5, 5));
        QCOMPARE(smaller.Pic2x.size(), QSize(10, 10));
    }

    void transformsReturnNewPairsAndLeaveTheReceiver()
    {
        QImage left = solid(4, 2, Qt::transparent);
        left.setPixelColor(0, 0, QColor(255, 0, 0));
        const PictureQOZ pair(left, QImage());
        const qint64 key = pair.Pic.cacheKey();
        const PictureQOZ mirrored = pair.HMirrorQOZ();
        QCOMPARE(mirrored.Pic.pixelColor(3, 0), QColor(255, 0, 0));
        QCOMPARE(qAlpha(mirrored.Pic.pixel(0, 0)), 0);
        const PictureQOZ inverted = pair.InvertQOZ();
        QCOMPARE(inverted.Pic.pixelColor(0, 0), QColor(0, 255, 255));
        QCOMPARE(qAlpha(inverted.Pic.pixel(1, 1)), 0);
        const PictureQOZ disabled = pair.MakeDisabledQOZ();
        QVERIFY(qAbs(qAlpha(disabled.Pic.pixel(0, 0)) - 64) <= 1);
        QCOMPARE(pair.CreateDisabledQOZ().Pic.size(), QSize(4, 2));
        const PictureQOZ copy = pair.CloneQOZ();
        QVERIFY(copy.Pic.cacheKey() != key);
        QCOMPARE(copy.Pic, pair.Pic);
        QCOMPARE(pair.Pic.cacheKey(), key);
        QCOMPARE(pair.Pic.pixelColor(0, 0), QColor(255, 0, 0));
    }

    void transformsNeedBothPictures()
    {
        PictureQOZ pair(solid(4, 4, Qt::red), QImage());
        pair.Pic2x = QImage();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, pair.HMirrorQOZ());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, pair.CloneQOZ());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, ExtensionGraphics::MakePressedQOZ(pair));
    }
};

QTEST_MAIN(tst_PictureQOZ)
#include "tst_PictureQOZ.moc"

#include <QtTest>

#include "Engine.h"
#include "PictureQOZ.h"
#include "ProjectImagesStars.h"

#include <cmath>

// Star ratings drawn, read from a mouse position and exported, and placeholder tiles.
class tst_EngineStars : public QObject
{
    Q_OBJECT

private slots:
    void drawStars_data();
    void drawStars();
    void drawStarsAtDoubleScale();
    void ratingForX_data();
    void ratingForX();
    void webStars();
    void blankTile_data();
    void blankTile();
    void blankTileShape();

private:
    // Which star each of the five slots of a drawn row shows: 'F', 'H', 'E', or '?' for none.
    static QString slotsOf(const QImage& row, int scale);
};

QString tst_EngineStars::slotsOf(const QImage& row, int scale)
{
    const int size = 15 * scale;
    const QImage full = scale > 1 ? ProjectImages::picGreyStarFull2x() : ProjectImages::picGreyStarFull();
    const QImage half = scale > 1 ? ProjectImages::picGreyStarHalf2x() : ProjectImages::picGreyStarHalf();
    const QImage empty = scale > 1 ? ProjectImages::picGreyStarEmpty2x() : ProjectImages::picGreyStarEmpty();
    QString result;
    for (int slot = 0; slot < 5; ++slot) {
        const QImage cell = row.copy(slot * size, 0, size, size).convertToFormat(full.format());
        if (cell == full)
            result += QLatin1Char('F');
        else if (cell == half)
            result += QLatin1Char('H');
        else if (cell == empty)
            result += QLatin1Char('E');
        else
            result += QLatin1Char('?');
    }
    return result;
}

void tst_EngineStars::drawStars_data()
{
    QTest::addColumn<float>("rating");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << 0.0f << "EEEEE";
    QTest::newRow("0.49") << 0.49f << "EEEEE";
    QTest::newRow("0.5") << 0.5f << "HEEEE";
    QTest::newRow("1") << 1.0f << "FEEEE";
    QTest::newRow("2.5") << 2.5f << "FFHEE";
    QTest::newRow("2.75") << 2.75f << "FFHEE";
    QTest::newRow("4.99") << 4.99f << "FFFFH";
    QTest::newRow("5") << 5.0f << "FFFFF";
    QTest::newRow("negative") << -1.0f << "EEEEE";
    QTest::newRow("above 5") << 7.0f << "FFFFF";
    QTest::newRow("not a number") << std::nanf("") << "FFFFF";
}

void tst_EngineStars::drawStars()
{
    QFETCH(float, rating);
    QFETCH(QString, expected);
    // The two flags change nothing: every combination draws the same row.
    for (int flags = 0; flags < 4; ++flags) {
        QImage row(75 + 10, 15 + 6, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::transparent);
        QPainter painter(&row);
        Engine::DrawStarsImage(painter, rating, flags & 1, flags & 2, 6, 1, 10);
        painter.end();
        QCOMPARE(slotsOf(row.copy(10, 6, 75, 15), 1), expected);
        // Nothing is drawn outside the 75 by 15 units of the row.
        QCOMPARE(row.pixelColor(5, 3).alpha(), 0);
    }
}

void tst_EngineStars::drawStarsAtDoubleScale()
{
    QImage row(150, 30, QImage::Format_ARGB32_Premultiplied);
    row.fill(Qt::transparent);
    QPainter painter(&row);
    painter.scale(2, 2);
    Engine::DrawStarsImage(painter, 3.5f, false, false, 0, 2, 0);
    painter.end();
    QCOMPARE(slotsOf(row, 2), QStringLiteral("FFFHE"));
}

void tst_EngineStars::ratingForX_data()
{
    QTest::addColumn<qint64>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("10") << qint64(10) << 0.0;
    QTest::newRow("11") << qint64(11) << 0.5;
    QTest::newRow("17") << qint64(17) << 0.5;
    QTest::newRow("18") << qint64(18) << 1.0;
    QTest::newRow("26") << qint64(26) << 1.5;
    QTest::newRow("33") << qint64(33) << 2.0;
    QTest::newRow("77") << qint64(77) << 4.5;
    QTest::newRow("78") << qint64(78) << 5.0;
    QTest::newRow("1000") << qint64(1000) << 5.0;
    QTest::newRow("negative") << qint64(-40) << 0.0;
}

void tst_EngineStars::ratingForX()
{
    QFETCH(qint64, x);
    QFETCH(double, expected);
    QCOMPARE(Engine::GetRatingForXOffset(x, 4), expected);
}

void tst_EngineStars::webStars()
{
    const QImage picture = Engine::GetWebStarsImage(2.5);
    QCOMPARE(picture.size(), QSize(85, 15));
    QVERIFY(picture.hasAlphaChannel());
    // Each slot is its star masked by the full star's shape.
    const auto masked = [](const QImage& star) {
        QImage result = star.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, ProjectImages::picGreyStarFull());
        return result;
    };
    const QList<QImage> expected = {masked(ProjectImages::picGreyStarFull()), masked(ProjectImages::picGreyStarFull()),
                                    masked(ProjectImages::picGreyStarHalf()), masked(ProjectImages::picGreyStarEmpty()),
                                    masked(ProjectImages::picGreyStarEmpty())};
    for (int slot = 0; slot < 5; ++slot)
        QCOMPARE(picture.copy(slot * 15, 0, 15, 15).convertToFormat(QImage::Format_ARGB32_Premultiplied), expected.at(slot));
    for (int x = 75; x < 85; ++x) {
        for (int y = 0; y < 15; ++y)
            QCOMPARE(picture.pixelColor(x, y).alpha(), 0);
    }
    // Outside the star shape is transparent, inside it opaque.
    QCOMPARE(picture.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(picture.pixelColor(7, 8).alpha(), 255);
}

void tst_EngineStars::blankTile_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<int>("pen");
    QTest::newRow("1") << qint64(1) << 1;
    QTest::newRow("32") << qint64(32) << 1;
    QTest::newRow("33") << qint64(33) << 2;
    QTest::newRow("64") << qint64(64) << 2;
    QTest::newRow("65") << qint64(65) << 3;
}

void tst_EngineStars::blankTile()
{
    QFETCH(qint64, width);
    QFETCH(int, pen);
    const PictureQOZ tile = Engine::GetBlankImage(width, 100);
    QCOMPARE(tile.Pic.size(), QSize(int(width), 100));
    QCOMPARE(tile.Pic2x.size(), QSize(int(width) * 2, 200));
    if (width < 8)
        return;
    // The band along the straight left edge is pen pixels wide at scale 1 and twice that at 2.
    QCOMPARE(tile.Pic.pixelColor(pen - 1, 50).alpha(), 187);
    QCOMPARE(tile.Pic.pixelColor(pen, 50).alpha(), 51);
    QCOMPARE(tile.Pic2x.pixelColor(2 * pen - 1, 100).alpha(), 187);
    QCOMPARE(tile.Pic2x.pixelColor(2 * pen, 100).alpha(), 51);
}

void tst_EngineStars::blankTileShape()
{
    const QImage tile = Engine::GetBlankImage(60, 60, 1, 2);
    QCOMPARE(tile.size(), QSize(60, 60));
    QVERIFY(tile.hasAlphaChannel());
    QCOMPARE(tile.pixelColor(0, 0).alpha(), 0); // rounded corner
    const QColor centre = tile.pixelColor(30, 30);
    QCOMPARE(centre.alpha(), 51);
    QVERIFY(std::abs(centre.red() - 204) <= 3 && centre.red() == centre.green() && centre.green() == centre.blue());
    const QImage twin = Engine::GetBlankImage(61, 61, 2, 4);
    QCOMPARE(twin.size(), QSize(122, 122));
    QCOMPARE(twin.pixelColor(1, 1).alpha(), 0);
}

QTEST_MAIN(tst_EngineStars)
#include "tst_EngineStars.moc"

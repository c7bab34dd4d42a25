// The star rating control: the rating a click or drag sets, what it reports, and what it draws.

#include "RatingCanvas.h"

#include <QSignalSpy>
#include <QtTest>

class tst_RatingCanvas : public QObject
{
    Q_OBJECT

private slots:
    void clickSetsTheBandOfItsX_data();
    void clickSetsTheBandOfItsX();
    void dragReportsEveryNewPoint();
    void readOnlyTakesNoPress();
    void setRatingKeepsTheValueAndReports();
    void paintsStarsForTheRating();
};

void tst_RatingCanvas::clickSetsTheBandOfItsX_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<float>("rating");
    const QList<QPair<int, float>> bands = {{0, 0}, {10, 0}, {11, 0.5f}, {17, 0.5f}, {18, 1}, {26, 1.5f}, {33, 2},
                                            {41, 2.5f}, {48, 3}, {56, 3.5f}, {62, 3.5f}, {63, 4}, {71, 4.5f},
                                            {77, 4.5f}, {78, 5}, {79, 5}};
    for (const auto& [x, rating] : bands)
        QTest::addRow("x %d", x) << x << rating;
}

void tst_RatingCanvas::clickSetsTheBandOfItsX()
{
    QFETCH(int, x);
    QFETCH(float, rating);
    RatingCanvas stars;
    stars.RatingEditable = true;
    stars.resize(80, 16);
    QSignalSpy changed(&stars, &RatingCanvas::RatingChanged);
    QTest::mouseClick(&stars, Qt::LeftButton, {}, QPoint(x, 8));
    QCOMPARE(stars.GetRating(), rating);
    QCOMPARE(changed.count(), 1); // a click sets the rating once, on release
}

void tst_RatingCanvas::dragReportsEveryNewPoint()
{
    RatingCanvas stars;
    stars.RatingEditable = true;
    stars.resize(80, 16);
    QSignalSpy changed(&stars, &RatingCanvas::RatingChanged);
    QTest::mousePress(&stars, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseMove(&stars, QPoint(40, 8));
    QTest::mouseMove(&stars, QPoint(40, 12)); // only vertically: still reported
    QTest::mouseMove(&stars, QPoint(200, 8)); // past the end while held
    QCOMPARE(stars.GetRating(), 5.0f);
    QTest::mouseRelease(&stars, Qt::LeftButton, {}, QPoint(-20, 8));
    QCOMPARE(stars.GetRating(), 0.0f);
    QCOMPARE(changed.count(), 4);
}

void tst_RatingCanvas::readOnlyTakesNoPress()
{
    RatingCanvas stars;
    stars.resize(80, 16);
    stars.SetRating(2);
    QSignalSpy changed(&stars, &RatingCanvas::RatingChanged);
    QTest::mousePress(&stars, Qt::LeftButton, {}, QPoint(70, 8));
    QTest::mouseMove(&stars, QPoint(75, 8));
    QTest::mouseRelease(&stars, Qt::LeftButton, {}, QPoint(75, 8));
    QCOMPARE(stars.GetRating(), 2.0f);
    QCOMPARE(changed.count(), 0);
}

void tst_RatingCanvas::setRatingKeepsTheValueAndReports()
{
    RatingCanvas stars;
    QSignalSpy changed(&stars, &RatingCanvas::RatingChanged);
    stars.SetRating(2.7f);
    QCOMPARE(stars.GetRating(), 2.7f);
    stars.SetRating(2.7f);
    stars.SetRating(-1);
    QCOMPARE(stars.GetRating(), -1.0f);
    QCOMPARE(changed.count(), 3);
}

void tst_RatingCanvas::paintsStarsForTheRating()
{
    // More stars drawn, more ink: a transparent control over a white page.
    const auto ink = [](float rating) {
        RatingCanvas stars;
        stars.resize(80, 16);
        stars.SetRating(rating);
        QImage image(80, 16, QImage::Format_ARGB32);
        image.fill(Qt::white);
        stars.render(&image);
        qint64 dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += 255 - qGray(image.pixel(x, y));
        return dark;
    };
    const qint64 none = ink(0);
    const qint64 half = ink(2.5f);
    const qint64 full = ink(5);
    QVERIFY(none > 0); // empty stars are outlines
    QVERIFY(half > none);
    QVERIFY(full > half);
    QCOMPARE(ink(2.7f), half); // the largest half step not above the rating
    QCOMPARE(ink(9), full);
}

QTEST_MAIN(tst_RatingCanvas)
#include "tst_RatingCanvas.moc"

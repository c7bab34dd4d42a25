#include "VMRects.h"

#include <QtTest>

using namespace VMRects;

Q_DECLARE_METATYPE(VMRect)
Q_DECLARE_METATYPE(VMSize)

class tst_VMRects : public QObject
{
    Q_OBJECT

private slots:
    void pointInRectCountsEveryEdge_data();
    void pointInRectCountsEveryEdge();
    void intersectsWithClosedIntervals_data();
    void intersectsWithClosedIntervals();
    void pointsAreEqualByTheirFields();
    void scaleFloorsTheOriginAndCeilsTheSize_data();
    void scaleFloorsTheOriginAndCeilsTheSize();
    void fitWithinCentresTheLargestFit_data();
    void fitWithinCentresTheLargestFit();
};

void tst_VMRects::pointInRectCountsEveryEdge_data()
{
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<bool>("inside");
    QTest::newRow("top left") << qint64(10) << qint64(20) << true;
    QTest::newRow("bottom right") << qint64(40) << qint64(60) << true;
    QTest::newRow("top right") << qint64(40) << qint64(20) << true;
    QTest::newRow("left of it") << qint64(9) << qint64(20) << false;
    QTest::newRow("right of it") << qint64(41) << qint64(30) << false;
    QTest::newRow("below it") << qint64(10) << qint64(61) << false;
}

void tst_VMRects::pointInRectCountsEveryEdge()
{
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(bool, inside);
    QCOMPARE(PointInRect(VMMakeRect(10, 20, 30, 40), VMMakePoint(x, y)), inside);
}

void tst_VMRects::intersectsWithClosedIntervals_data()
{
    QTest::addColumn<VMRect>("a");
    QTest::addColumn<VMRect>("b");
    QTest::addColumn<bool>("intersects");
    QTest::newRow("corner contact") << VMMakeRect(0, 0, 10, 10) << VMMakeRect(10, 10, 5, 5) << true;
    QTest::newRow("apart") << VMMakeRect(0, 0, 10, 10) << VMMakeRect(11, 0, 5, 5) << false;
    QTest::newRow("inside") << VMMakeRect(0, 0, 100, 100) << VMMakeRect(20, 30, 5, 5) << true;
    QTest::newRow("around") << VMMakeRect(20, 30, 5, 5) << VMMakeRect(0, 0, 100, 100) << true;
    QTest::newRow("below") << VMMakeRect(0, 0, 10, 10) << VMMakeRect(0, 11, 10, 10) << false;
}

void tst_VMRects::intersectsWithClosedIntervals()
{
    QFETCH(VMRect, a);
    QFETCH(VMRect, b);
    QFETCH(bool, intersects);
    QCOMPARE(IntersectsWith(a, b), intersects);
}

void tst_VMRects::pointsAreEqualByTheirFields()
{
    QVERIFY(!IsEqualTo(VMMakePoint(3, 4), VMMakePoint(3, 5)));
    VMPoint p;
    p.X = 3;
    p.Y = 4;
    QVERIFY(IsEqualTo(VMMakePoint(3, 4), p));
}

void tst_VMRects::scaleFloorsTheOriginAndCeilsTheSize_data()
{
    QTest::addColumn<VMRect>("rect");
    QTest::addColumn<double>("factor");
    QTest::addColumn<VMRect>("expected");
    QTest::newRow("half of ones") << VMMakeRect(1, 1, 1, 1) << 0.5 << VMMakeRect(0, 0, 1, 1);
    QTest::newRow("unchanged") << VMMakeRect(3, 5, 7, 9) << 1.0 << VMMakeRect(3, 5, 7, 9);
    QTest::newRow("negative floors") << VMMakeRect(-3, 0, 3, 0) << 0.5 << VMMakeRect(-2, 0, 2, 0);
}

void tst_VMRects::scaleFloorsTheOriginAndCeilsTheSize()
{
    QFETCH(VMRect, rect);
    QFETCH(double, factor);
    QFETCH(VMRect, expected);
    const VMRect r = Scale(rect, factor);
    QCOMPARE(r.Origin.X, expected.Origin.X);
    QCOMPARE(r.Origin.Y, expected.Origin.Y);
    QCOMPARE(r.Size.Width, expected.Size.Width);
    QCOMPARE(r.Size.Height, expected.Size.Height);
}

void tst_VMRects::fitWithinCentresTheLargestFit_data()
{
    QTest::addColumn<VMSize>("size");
    QTest::addColumn<VMRect>("target");
    QTest::addColumn<qint64>("growWidth");
    QTest::addColumn<VMRect>("expected");
    QTest::newRow("wide into square") << VMMakeSize(200, 100) << VMMakeRect(0, 0, 100, 100) << qint64(0)
                                      << VMMakeRect(0, 25, 100, 50);
    QTest::newRow("small is enlarged") << VMMakeSize(50, 50) << VMMakeRect(10, 10, 100, 60) << qint64(0)
                                       << VMMakeRect(30, 10, 60, 60);
    QTest::newRow("no size") << VMMakeSize(0, 0) << VMMakeRect(0, 0, 100, 100) << qint64(0) << VMMakeRect(49, 49, 1, 1);
    // The target grows by 3: its left moves back by 1.5, truncated toward zero.
    QTest::newRow("grow at 10") << VMMakeSize(103, 1) << VMMakeRect(10, 0, 100, 100) << qint64(3)
                                << VMMakeRect(8, 49, 103, 1);
    QTest::newRow("grow at -3") << VMMakeSize(103, 1) << VMMakeRect(-3, 0, 100, 100) << qint64(3)
                                << VMMakeRect(-4, 49, 103, 1);
}

void tst_VMRects::fitWithinCentresTheLargestFit()
{
    QFETCH(VMSize, size);
    QFETCH(VMRect, target);
    QFETCH(qint64, growWidth);
    QFETCH(VMRect, expected);
    const VMRect r = FitWithin(size, target, growWidth, 0);
    QCOMPARE(r.Origin.X, expected.Origin.X);
    QCOMPARE(r.Origin.Y, expected.Origin.Y);
    QCOMPARE(r.Size.Width, expected.Size.Width);
    QCOMPARE(r.Size.Height, expected.Size.Height);
}

QTEST_MAIN(tst_VMRects)
#include "tst_VMRects.moc"

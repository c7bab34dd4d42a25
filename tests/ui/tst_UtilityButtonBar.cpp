#include "UtilityButtonBar.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

class SteppedBar : public UtilityButtonBar
{
public:
    using UtilityButtonBar::UtilityButtonBar;
    double now = 100;

protected:
    double TicksQOZ() const override { return now; }
};

QImage solid(int size, QColor colour)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}


// What Qt delivers for a double click: press, release, then a double-click event in place of the
// second press, and its release.
void qtDoubleClick(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &second);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace

class TestUtilityButtonBar : public QObject
{
    Q_OBJECT

private:
    QWidget* host = nullptr;
    SteppedBar* bar = nullptr;

private slots:
    void init()
    {
        host = new QWidget;
        host->resize(200, 120);
        bar = new SteppedBar(host);
        bar->setGeometry(0, 50, 30, 23);
        bar->IsButton = true;
        bar->HasBottomBorder = true;
        bar->SetBorderColor(QColor(0xB8B8B8));
        host->show();
        QApplication::setActiveWindow(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
    }
    void cleanup() { delete host; }

    void actionOnlyForReleaseInside_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("acts");
        QTest::newRow("inside") << QPoint(10, 10) << true;
        QTest::newRow("far corner") << QPoint(30, 23) << true;
        QTest::newRow("dragged away") << QPoint(60, 10) << false;
        QTest::newRow("above") << QPoint(10, -5) << false;
    }

    void actionOnlyForReleaseInside()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, acts);
        QSignalSpy action(bar, &UtilityButtonBar::Action);
        int ups = 0;
        bar->MouseUpHandler = [&](qint64, qint64) { ++ups; };
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(bar, release);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, release);
        QCOMPARE(ups, 1);
        QCOMPARE(action.size(), acts ? 1 : 0);
    }

    void doubleClickWithinThirtyTicks_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<int>("doubles");
        QTest::newRow("30 ticks") << 30.0 << 1;
        QTest::newRow("31 ticks") << 31.0 << 0;
    }

    void doubleClickWithinThirtyTicks()
    {
        QFETCH(double, gap);
        QFETCH(int, doubles);
        QSignalSpy spy(bar, &UtilityButtonBar::DoubleClick);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        bar->now += gap;
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.size(), doubles);
    }

    void doubleClickFromOneSource()
    {
        QSignalSpy spy(bar, &UtilityButtonBar::DoubleClick);
        qtDoubleClick(bar, QPoint(5, 5));
        QCOMPARE(spy.size(), 1);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.size(), 2);
    }

    void keysActivateButtonsOnly_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("isButton");
        QTest::addColumn<bool>("acts");
        QTest::newRow("return") << int(Qt::Key_Return) << true << true;
        QTest::newRow("enter") << int(Qt::Key_Enter) << true << true;
        QTest::newRow("space") << int(Qt::Key_Space) << true << true;
        QTest::newRow("letter") << int(Qt::Key_A) << true << false;
        QTest::newRow("return on spacer") << int(Qt::Key_Return) << false << false;
    }

    void keysActivateButtonsOnly()
    {
        QFETCH(int, key);
        QFETCH(bool, isButton);
        QFETCH(bool, acts);
        bar->IsButton = isButton;
        QSignalSpy action(bar, &UtilityButtonBar::Action);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QCOMPARE(action.size(), acts ? 1 : 0);
        QCOMPARE(press.isAccepted(), acts);
        if (acts)
            QCOMPARE(action.first(), QVariantList({qint64(0), qint64(0)}));
    }

    void plainSegmentGetsReleaseOnlyWhenClaimed()
    {
        bar->IsButton = false;
        int ups = 0;
        bar->MouseUpHandler = [&](qint64, qint64) { ++ups; };
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ups, 0);
        bar->MouseDownHandler = [](qint64, qint64) { return true; };
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ups, 1);
    }

    void disabledIconFollowsIcon()
    {
        bar->SetIcon(PictureQOZ(solid(12, QColor(200, 0, 0)), QImage()));
        bar->grab();
        QCOMPARE(bar->IconDisabledQOZ().Pic.pixelColor(6, 6).toRgb().red() > 0, true);
        QCOMPARE(bar->IconDisabledQOZ().Pic.pixelColor(6, 6).toRgb().green(), 0);
        bar->SetIcon(PictureQOZ(solid(12, QColor(0, 200, 0)), QImage()));
        bar->grab();
        QCOMPARE(bar->IconDisabledQOZ().Pic.pixelColor(6, 6).toRgb().red(), 0);
        QVERIFY(bar->IconDisabledQOZ().Pic.pixelColor(6, 6).toRgb().green() > 0);
        // Inactive, the faded icon is drawn.
        host->setEnabled(false);
        const QColor faded = bar->grab().toImage().pixelColor(15, 11);
        host->setEnabled(true);
        const QColor full = bar->grab().toImage().pixelColor(15, 11);
        QCOMPARE(full, QColor(0, 200, 0));
        QVERIFY(faded != full);
    }

    void providedIconIsAskedEachPaint()
    {
        int asked = 0;
        bar->ProvideIcons = [&] {
            ++asked;
            return PictureQOZ(solid(10, Qt::blue), QImage());
        };
        bar->grab();
        bar->grab();
        QCOMPARE(asked, 2);
    }

    void gradientRows_data()
    {
        QTest::addColumn<bool>("topBorder");
        QTest::addColumn<int>("bandStart");
        QTest::newRow("no top border") << false << 0;
        QTest::newRow("top border") << true << 1;
    }

    void gradientRows()
    {
        QFETCH(bool, topBorder);
        QFETCH(int, bandStart);
        bar->IsButton = false;
        bar->HasTopBorder = topBorder;
        const QImage shot = bar->grab().toImage();
        QCOMPARE(shot.pixelColor(15, bandStart).rgb(), QColor(0xFEFEFE).rgb());
        QCOMPARE(shot.pixelColor(15, bandStart + 9).rgb(), QColor(0xF6F6F6).rgb());
        QCOMPARE(shot.pixelColor(15, bandStart + 10).rgb(), QColor(0xEBEBEB).rgb());
        QCOMPARE(shot.pixelColor(15, 22).rgb(), QColor(0xB8B8B8).rgb());
        if (topBorder)
            QCOMPARE(shot.pixelColor(15, 0).rgb(), QColor(0xB8B8B8).rgb());
    }

    void pressedLookWhileInside()
    {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(bar->grab().toImage().pixelColor(15, 0).rgb(), QColor(0xC5C5C5).rgb());
        QTest::mouseMove(bar, QPoint(80, 5));
        QCOMPARE(bar->grab().toImage().pixelColor(15, 0).rgb(), QColor(0xFEFEFE).rgb());
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(80, 5));
        bar->SetDrawPressed(true);
        QCOMPARE(bar->grab().toImage().pixelColor(15, 0).rgb(), QColor(0xC5C5C5).rgb());
    }

    void resizeHandleRequestsPositions_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("wide") << QSize(40, 6) << true;
        QTest::newRow("tall") << QSize(6, 40) << false;
        QTest::newRow("square") << QSize(10, 10) << false;
    }

    void resizeHandleRequestsPositions()
    {
        QFETCH(QSize, size);
        QFETCH(bool, vertical);
        bar->IsButton = false;
        bar->IsResizerHandle = true;
        bar->setGeometry(QRect(QPoint(20, 30), size));
        QSignalSpy spy(bar, &UtilityButtonBar::RequestNewPosition);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseMove(bar, QPoint(7, 9));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(7, 9));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toLongLong(), vertical ? qint64(30 + 7) : qint64(20 + 5));
        bar->hide();
        bar->show();
    }

    void screenshot()
    {
        host->resize(200, 23);
        bar->setGeometry(0, 0, 30, 23);
        bar->SetIcon(PictureQOZ(solid(12, QColor(60, 60, 60)), QImage()));
        auto* counter = new UtilityButtonBar(host);
        counter->setGeometry(30, 0, 100, 23);
        counter->HasBottomBorder = true;
        counter->HasLeftBorder = true;
        counter->SetBorderColor(QColor(0xB8B8B8));
        counter->SetCaption(QStringLiteral("Record 3 of 12"));
        auto* popup = new UtilityButtonBar(host);
        popup->setGeometry(130, 0, 70, 23);
        popup->IsPopupButton = true;
        popup->HasBottomBorder = true;
        popup->HasLeftBorder = true;
        popup->SetBorderColor(QColor(0xB8B8B8));
        popup->SetCaption(QStringLiteral("Menu"));
        counter->show();
        popup->show();
        host->grab().scaled(600, 69).save(QDir::temp().filePath(QStringLiteral("utilitybar.png")));
    }
};

QTEST_MAIN(TestUtilityButtonBar)
#include "tst_UtilityButtonBar.moc"

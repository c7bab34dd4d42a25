#include "ButtonCanvasQOZ.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A button whose clock the test steps by hand.
class SteppedButton : public ButtonCanvasQOZ
{
public:
    using ButtonCanvasQOZ::ButtonCanvasQOZ;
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

class TestButtonCanvasQOZ : public QObject
{
    Q_OBJECT

private:
    QWidget* host = nullptr;
    SteppedButton* button = nullptr;

private slots:
    void init()
    {
        host = new QWidget;
        host->resize(120, 80);
        button = new SteppedButton(host);
        button->setGeometry(10, 10, 40, 30);
        button->Icon = PictureQOZ(solid(16, QColor(0, 0, 200)), QImage());
        host->show();
        QApplication::setActiveWindow(host);
        QVERIFY(QTest::qWaitForWindowActive(host));
    }
    void cleanup() { delete host; }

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
        QSignalSpy spy(button, &ButtonCanvasQOZ::DoubleClick);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        button->now += gap;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.size(), doubles);
    }

    void quickClicksCountInPairs()
    {
        QSignalSpy spy(button, &ButtonCanvasQOZ::DoubleClick);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(spy.size(), 2);
    }

    void qtDoubleClickRaisesOnce()
    {
        QSignalSpy spy(button, &ButtonCanvasQOZ::DoubleClick);
        qtDoubleClick(button, QPoint(5, 5));
        QCOMPARE(spy.size(), 1);
    }

    void actionOnlyForReleaseInside_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("acts");
        QTest::newRow("inside") << QPoint(20, 15) << true;
        QTest::newRow("far corner") << QPoint(40, 30) << true;
        QTest::newRow("left of it") << QPoint(-1, 0) << false;
        QTest::newRow("right of it") << QPoint(41, 0) << false;
    }

    void actionOnlyForReleaseInside()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, acts);
        QSignalSpy action(button, &ButtonCanvasQOZ::Action);
        int ups = 0;
        button->MouseUpHandler = [&](qint64, qint64) { ++ups; };
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(button, release);
        QTest::mouseRelease(button, Qt::LeftButton, {}, release);
        QCOMPARE(ups, 1);
        QCOMPARE(action.size(), acts ? 1 : 0);
        if (acts)
            QCOMPARE(action.first(), QVariantList({qint64(release.x()), qint64(release.y())}));
    }

    void pushOnDisabledButton()
    {
        button->setEnabled(false);
        QSignalSpy action(button, &ButtonCanvasQOZ::Action);
        button->Push();
        QCOMPARE(action.size(), 1);
        QCOMPARE(action.first(), QVariantList({qint64(-1), qint64(-1)}));
    }

    void looks()
    {
        // Icon centred: (40 - 16) / 2 = 12, (30 - 16) / 2 = 7; the centre pixel shows it.
        const auto centre = [&] { return button->grab().toImage().pixelColor(20, 15); };
        QCOMPARE(centre(), QColor(0, 0, 200));
        // Default buttons that look pressed rest in the pressed (darker) look.
        button->SetDefault(true);
        button->SetDefaultLooksPressed(true);
        QVERIFY(centre().blue() < 200);
        button->SetDefault(false);
        // Disabled: the faded copy.
        button->setEnabled(false);
        QVERIFY(centre().alpha() < 255 || centre() != QColor(0, 0, 200));
        button->setEnabled(true);
        button->SetCaption(QStringLiteral("Create"));
        button->resize(80, 60);
        button->SetBoxOffset(2);
        button->grab().save(QDir::temp().filePath(QStringLiteral("buttoncanvas.png")));
    }

    void asksForIconsWhileNone()
    {
        ButtonCanvasQOZ plain(host);
        plain.resize(30, 30);
        int asked = 0;
        int painted = 0;
        connect(&plain, &ButtonCanvasQOZ::AskForIcons, this, [&] { ++asked; });
        plain.PaintHandler = [&](QPainter&) { ++painted; };
        plain.grab();
        plain.grab();
        QCOMPARE(asked, 2);
        QCOMPARE(painted, 2);
        plain.Icon = PictureQOZ(solid(8, Qt::red), QImage());
        plain.grab();
        plain.grab();
        QCOMPARE(asked, 2);
    }
};

QTEST_MAIN(TestButtonCanvasQOZ)
#include "tst_ButtonCanvasQOZ.moc"

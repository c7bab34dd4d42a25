#include "TexturedButtonQOZ.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

namespace {

void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_TexturedButtonQOZ : public QObject
{
    Q_OBJECT

private slots:
    void releaseInsideRaisesActionWithPosition_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("raised");
        QTest::newRow("inside") << QPoint(10, 10) << true;
        QTest::newRow("right edge counts") << QPoint(80, 10) << true;
        QTest::newRow("bottom edge counts") << QPoint(10, 23) << true;
        QTest::newRow("one past") << QPoint(81, 10) << false;
        QTest::newRow("left of it") << QPoint(-1, 10) << false;
    }

    void releaseInsideRaisesActionWithPosition()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, raised);
        TexturedButtonQOZ button;
        button.resize(80, 23);
        QSignalSpy actions(&button, &TexturedButtonQOZ::Action);
        send(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&button, QEvent::MouseMove, QPoint(200, 5), Qt::LeftButton);
        send(&button, QEvent::MouseMove, release, Qt::LeftButton);
        send(&button, QEvent::MouseButtonRelease, release, Qt::NoButton);
        QCOMPARE(actions.size(), raised ? 1 : 0);
        if (raised) {
            QCOMPARE(actions.at(0).at(0).toLongLong(), release.x());
            QCOMPARE(actions.at(0).at(1).toLongLong(), release.y());
        }
    }

    void pressedLookFollowsThePointer()
    {
        TexturedButtonQOZ button;
        button.resize(80, 23);
        const QColor normal = render(button).pixelColor(40, 3);
        send(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        const QColor pressed = render(button).pixelColor(40, 3);
        QVERIFY(pressed.lightness() < normal.lightness() - 40);
        send(&button, QEvent::MouseMove, QPoint(200, 5), Qt::LeftButton);
        QCOMPARE(render(button).pixelColor(40, 3), normal);
        send(&button, QEvent::MouseButtonRelease, QPoint(200, 5), Qt::NoButton);
        button.SetDrawPressed(true);
        QCOMPARE(render(button).pixelColor(40, 3), pressed);
    }

    void pushAndKeys()
    {
        TexturedButtonQOZ button;
        button.resize(80, 23);
        button.setEnabled(false);
        QSignalSpy actions(&button, &TexturedButtonQOZ::Action);
        button.Push();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.at(0).at(0).toLongLong(), 0);
        button.setEnabled(true);
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(&button, key);
        QCOMPARE(actions.size(), 4);
        QTest::keyClick(&button, Qt::Key_A);
        QCOMPARE(actions.size(), 4);
        // Ctrl chords carrying the control character X11 gives them name no key: no push.
        const QList<QPair<Qt::Key, QString>> chords = {{Qt::Key_M, QStringLiteral("\r")}, {Qt::Key_C, QStringLiteral("\x03")}};
        for (const auto& [key, text] : chords) {
            QTest::sendKeyEvent(QTest::Press, &button, key, text, Qt::ControlModifier);
            QTest::sendKeyEvent(QTest::Release, &button, key, text, Qt::ControlModifier);
        }
        QCOMPARE(actions.size(), 4);
    }

    void sizeClassIsDecidedAtTheFirstPaint_data()
    {
        QTest::addColumn<int>("firstHeight");
        QTest::addColumn<bool>("small");
        QTest::newRow("20 is small") << 20 << true;
        QTest::newRow("22 is small") << 22 << true;
        QTest::newRow("23 is normal") << 23 << false;
    }

    void sizeClassIsDecidedAtTheFirstPaint()
    {
        QFETCH(int, firstHeight);
        QFETCH(bool, small);
        TexturedButtonQOZ button;
        button.resize(80, firstHeight);
        render(button);
        button.resize(80, 40);
        render(button);
        QCOMPARE(button.IsSmallVersion(), small);
    }

    void faceHeights()
    {
        // Light look: the outline's bottom row is b - 1.
        TexturedButtonQOZ normal;
        normal.resize(60, 40);
        QImage image = render(normal);
        QVERIFY(qAlpha(image.pixel(30, 22)) > 0);
        QCOMPARE(qAlpha(image.pixel(30, 24)), 0);
        TexturedButtonQOZ dynamic;
        dynamic.resize(60, 30);
        dynamic.SetDynamicHeight(true);
        image = render(dynamic);
        QVERIFY(qAlpha(image.pixel(30, 29)) > 0);
        TexturedButtonQOZ eighteen;
        eighteen.resize(60, 18);
        image = render(eighteen);
        QVERIFY(qAlpha(image.pixel(30, 17)) > 0);
    }

    void darkLookAndCaption()
    {
        TexturedButtonQOZ button;
        button.resize(90, 23);
        button.SetDarkButton(true);
        button.SetCaption(QStringLiteral("Empty Trash"));
        const QImage image = render(button);
        QVERIFY(image.pixelColor(45, 4).lightness() < 90);
        // Some caption pixels in the light caption colour (not active: #666666).
        bool caption = false;
        for (int x = 10; x < 80; ++x)
            for (int y = 5; y < 18; ++y)
                caption |= image.pixelColor(x, y).lightness() > 90;
        QVERIFY(caption);
    }

    void narrowButtonDrawsNoCaption()
    {
        TexturedButtonQOZ narrow;
        narrow.resize(12, 23);
        const QImage empty = render(narrow);
        narrow.SetCaption(QStringLiteral("Wide caption"));
        QCOMPARE(render(narrow), empty);
    }

    void boldOnlyRedraws()
    {
        TexturedButtonQOZ button;
        button.resize(90, 23);
        button.SetCaption(QStringLiteral("Compare"));
        const QImage before = render(button);
        button.SetBold(true);
        QVERIFY(button.Bold());
        QCOMPARE(render(button), before);
    }
};

QTEST_MAIN(tst_TexturedButtonQOZ)
#include "tst_TexturedButtonQOZ.moc"

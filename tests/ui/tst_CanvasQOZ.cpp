#include "CanvasQOZ.h"
#include "ExtensionGraphics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

namespace {

class RecordingCanvas : public CanvasQOZ
{
public:
    using CanvasQOZ::CanvasQOZ;
    QStringList events;
    bool answerMouseDown = false;
    bool implementsMouseDown = true;
    // The state seen by each handler, as "within/down".
    QStringList states;

protected:
    void Paint(QPainter& g) override
    {
        events << QStringLiteral("Paint");
        CanvasQOZ::Paint(g);
    }
    bool MouseDown(qint64 x, qint64 y) override
    {
        record(QStringLiteral("MouseDown %1,%2").arg(x).arg(y));
        return implementsMouseDown ? answerMouseDown : CanvasQOZ::MouseDown(x, y);
    }
    void MouseUp(qint64 x, qint64 y) override { record(QStringLiteral("MouseUp %1,%2").arg(x).arg(y)); }
    void MouseDrag(qint64 x, qint64 y) override { record(QStringLiteral("MouseDrag %1,%2").arg(x).arg(y)); }
    void MouseMove(qint64 x, qint64 y) override { record(QStringLiteral("MouseMove %1,%2").arg(x).arg(y)); }
    void MouseEnter() override { record(QStringLiteral("MouseEnter")); }
    void MouseExit() override { record(QStringLiteral("MouseExit")); }
    void Open() override { events << QStringLiteral("Open"); }

private:
    void record(const QString& event)
    {
        events << event;
        states << QStringLiteral("%1/%2").arg(MouseIsWithin).arg(MouseIsDown);
    }
};

void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Renders the widget without its background into a transparent picture at a pixel ratio.
QImage render(QWidget& widget, qreal ratio)
{
    QImage image(int(widget.width() * ratio), int(widget.height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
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

} // namespace

class tst_CanvasQOZ : public QObject
{
    Q_OBJECT

private slots:
    void paintWithoutBackdropOnlyRaisesPaint()
    {
        RecordingCanvas canvas;
        canvas.resize(30, 20);
        const QImage image = render(canvas, 1);
        QVERIFY(inkBox(image).isEmpty());
        QCOMPARE(canvas.events, QStringList{QStringLiteral("Paint")});
    }

    void backdropIsCentredAndTruncated_data()
    {
        QTest::addColumn<int>("canvasWidth");
        QTest::addColumn<int>("pictureWidth");
        QTest::addColumn<int>("expectedLeft");
        QTest::addColumn<int>("expectedWidth");
        QTest::newRow("odd difference truncates") << 21 << 10 << 5 << 10;
        QTest::newRow("larger picture clipped on both sides") << 10 << 15 << 0 << 10;
    }

    void backdropIsCentredAndTruncated()
    {
        QFETCH(int, canvasWidth);
        QFETCH(int, pictureWidth);
        QFETCH(int, expectedLeft);
        QFETCH(int, expectedWidth);
        CanvasQOZ canvas;
        canvas.resize(canvasWidth, 10);
        QImage picture = solid(pictureWidth, 4, Qt::red);
        // A marker column shows where the picture really starts: at -2 it is clipped away.
        picture.setPixelColor(2, 0, Qt::blue);
        canvas.SetBackdropQOZ(PictureQOZ(picture, QImage()));
        const QImage image = render(canvas, 1);
        QCOMPARE(inkBox(image), QRect(expectedLeft, 3, expectedWidth, 4));
        if (pictureWidth > canvasWidth)
            QCOMPARE(image.pixelColor(0, 3), QColor(Qt::blue)); // x = -2 puts column 2 at 0
    }

    void backdropResolutionFollowsTheWholeScale_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1.5 draws the normal picture") << 1.5 << QColor(Qt::red);
        QTest::newRow("2 draws the twin") << 2.0 << QColor(Qt::blue);
    }

    void backdropResolutionFollowsTheWholeScale()
    {
        QFETCH(qreal, ratio);
        QFETCH(QColor, colour);
        CanvasQOZ canvas;
        canvas.resize(20, 20);
        canvas.SetBackdropQOZ(PictureQOZ(solid(10, 10, Qt::red), solid(20, 20, Qt::blue)));
        const QImage image = render(canvas, ratio);
        QCOMPARE(image.pixelColor(int(10 * ratio), int(10 * ratio)), colour);
    }

    void checkMouseWithinIncludesTheLastPixel_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("within");
        QTest::newRow("last column") << 29 << 5 << true;
        QTest::newRow("width") << 30 << 5 << false;
        QTest::newRow("-1") << -1 << 5 << false;
        QTest::newRow("height") << 3 << 20 << false;
        QTest::newRow("origin") << 0 << 0 << true;
    }

    void checkMouseWithinIncludesTheLastPixel()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, within);
        CanvasQOZ canvas;
        canvas.resize(30, 20);
        QCOMPARE(canvas.CheckMouseWithin(x, y), within);
    }

    void pressDragReleaseUpdateStateBeforeEvents()
    {
        RecordingCanvas canvas;
        canvas.resize(30, 20);
        canvas.answerMouseDown = true;
        send(&canvas, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&canvas, QEvent::MouseMove, QPoint(5, 5), Qt::LeftButton); // same place: no drag
        send(&canvas, QEvent::MouseMove, QPoint(40, 6), Qt::LeftButton);
        send(&canvas, QEvent::MouseMove, QPoint(40, 6), Qt::LeftButton); // repeated: no drag
        QCOMPARE(canvas.MouseLastDragX, 40);
        send(&canvas, QEvent::MouseButtonRelease, QPoint(40, 6), Qt::NoButton);
        QCOMPARE(canvas.events,
                 (QStringList{QStringLiteral("MouseDown 5,5"), QStringLiteral("MouseDrag 40,6"),
                              QStringLiteral("MouseUp 40,6")}));
        QCOMPARE(canvas.states, (QStringList{QStringLiteral("1/1"), QStringLiteral("0/1"), QStringLiteral("0/0")}));
        QVERIFY(!canvas.MouseIsDown);
        QVERIFY(!canvas.MouseIsWithin);
    }

    void noMouseUpUnlessMouseDownAskedForIt()
    {
        RecordingCanvas canvas;
        canvas.resize(30, 20);
        canvas.implementsMouseDown = false;
        send(&canvas, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&canvas, QEvent::MouseMove, QPoint(7, 5), Qt::LeftButton);
        send(&canvas, QEvent::MouseButtonRelease, QPoint(7, 5), Qt::NoButton);
        QCOMPARE(canvas.events, (QStringList{QStringLiteral("MouseDown 5,5"), QStringLiteral("MouseDrag 7,5")}));
        QVERIFY(canvas.MouseIsWithin);
    }

    void instanceHandlersAndMoves()
    {
        CanvasQOZ canvas;
        canvas.resize(30, 20);
        QStringList seen;
        canvas.MouseMoveHandler = [&](qint64 x, qint64 y) { seen << QStringLiteral("move %1,%2").arg(x).arg(y); };
        canvas.MouseDownHandler = [&](qint64, qint64) { return true; };
        canvas.MouseUpHandler = [&](qint64 x, qint64) { seen << QStringLiteral("up %1").arg(x); };
        int paints = 0;
        canvas.PaintHandler = [&](QPainter&) { ++paints; };
        QVERIFY(canvas.IsEventImplemented(QStringLiteral("MouseMove")));
        QVERIFY(!canvas.IsEventImplemented(QStringLiteral("MouseExit")));
        send(&canvas, QEvent::MouseMove, QPoint(3, 4), Qt::NoButton);
        send(&canvas, QEvent::MouseButtonPress, QPoint(3, 4), Qt::LeftButton);
        send(&canvas, QEvent::MouseButtonRelease, QPoint(3, 4), Qt::NoButton);
        render(canvas, 1);
        QCOMPARE(seen, (QStringList{QStringLiteral("move 3,4"), QStringLiteral("up 3")}));
        QCOMPARE(paints, 1);
    }

    void openIsRaisedOnceWhenShown()
    {
        RecordingCanvas canvas;
        canvas.resize(30, 20);
        canvas.show();
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        canvas.hide();
        canvas.show();
        QCOMPARE(canvas.events.count(QStringLiteral("Open")), 1);
    }
};

QTEST_MAIN(tst_CanvasQOZ)
#include "tst_CanvasQOZ.moc"

#include "AlertCanvas.h"
#include "CanvasColorPicker.h"
#include "CanvasDivider.h"
#include "SmartHeaderBarQOZ.h"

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

QImage render(QWidget& widget, qreal ratio = 1)
{
    QImage image(int(widget.width() * ratio), int(widget.height() * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool anyPixel(const QImage& image, QRect area, const std::function<bool(QColor)>& test)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

} // namespace

class tst_DrawnControls : public QObject
{
    Q_OBJECT

private slots:
    void headerBarLightGradientEndsAboveTheBottomLine_data()
    {
        QTest::addColumn<bool>("darkBorder");
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        QTest::newRow("plain") << false << QColor(0xDA, 0xDA, 0xDA) << QColor(0x61, 0x61, 0x61);
        QTest::newRow("dark border") << true << QColor(0x99, 0x99, 0x99) << QColor(0x5E, 0x5E, 0x5E);
    }

    void headerBarLightGradientEndsAboveTheBottomLine()
    {
        QFETCH(bool, darkBorder);
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        SmartHeaderBarQOZ bar;
        bar.resize(200, 30);
        bar.DarkHeaderBorder = darkBorder;
        const QImage image = render(bar);
        QCOMPARE(image.pixelColor(100, 0), top);
        QCOMPARE(image.pixelColor(100, 29), bottom);
        QCOMPARE(image.pixelColor(100, 28), QColor(0x79, 0x79, 0x79));
        QCOMPARE(image.pixelColor(100, darkBorder ? 2 : 1), QColor(0xB5, 0xB5, 0xB5));
    }

    void headerBarCaptions()
    {
        SmartHeaderBarQOZ bar;
        bar.resize(300, 30);
        const QImage background = render(bar);
        bar.SetTinyCaption(QStringLiteral("42 items"));
        QImage image = render(bar);
        QVERIFY(anyPixel(image, QRect(220, 5, 72, 20), [](QColor c) { return c.lightness() < 80; }));
        QVERIFY(!anyPixel(image, QRect(0, 5, 200, 20), [](QColor c) { return c.lightness() < 80; }));
        // A caption that leaves no 8 points of room hides the small caption entirely.
        bar.SetCaption(QStringLiteral("A very long collection name that fills the bar"));
        image = render(bar);
        bar.SetTinyCaption(QString());
        QCOMPARE(render(bar), image);
        bar.SetDarkTheme(true);
        image = render(bar);
        QVERIFY(image.pixelColor(2, 2).lightness() < 80);
        Q_UNUSED(background);
    }

    void dividerRequestsPositionsFromItsLeft()
    {
        QWidget owner;
        owner.resize(400, 100);
        CanvasDivider divider(&owner);
        divider.setGeometry(164, 10, 18, 38);
        QList<qint64> requests;
        connect(&divider, &CanvasDivider::RequestNewPosition, this, [&](qint64 p) { requests << p; });
        send(&divider, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&divider, QEvent::MouseMove, QPoint(12, 5), Qt::LeftButton);
        QCOMPARE(requests, QList<qint64>{171});
        // The owner ignored it: the next report asks again from the unchanged left.
        send(&divider, QEvent::MouseMove, QPoint(13, 5), Qt::LeftButton);
        QCOMPARE(requests.last(), 172);
        send(&divider, QEvent::MouseMove, QPoint(5, 6), Qt::LeftButton); // back at the left: nothing
        QCOMPARE(requests.size(), 2);
        send(&divider, QEvent::MouseButtonRelease, QPoint(5, 6), Qt::NoButton);
        divider.ExecuteRequestNewPosition(99);
        QCOMPARE(requests.last(), 99);
    }

    // One double click is reported once (it used to come from the press timing and from the
    // platform's own double click alike), and drags after it move nothing until the next press.
    void doubleClickIsReportedOnce()
    {
        QWidget owner;
        owner.resize(400, 100);
        CanvasDivider divider(&owner);
        divider.setGeometry(100, 10, 18, 38);
        QSignalSpy doubles(&divider, &CanvasDivider::DoubleClick);
        QSignalSpy requests(&divider, &CanvasDivider::RequestNewPosition);
        QTest::mouseDClick(&divider, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        QCOMPARE(doubles.size(), 1);
        send(&divider, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
        QCOMPARE(doubles.size(), 1); // a press after it is a plain press
        send(&divider, QEvent::MouseMove, QPoint(9, 4), Qt::LeftButton);
        QCOMPARE(requests.size(), 1);

        // Drags right after the double click's own press are ignored.
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(4, 4), divider.mapToGlobal(QPointF(4, 4)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&divider, &press);
        send(&divider, QEvent::MouseMove, QPoint(15, 4), Qt::LeftButton);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(doubles.size(), 2);
    }

    void dividerLooks()
    {
        CanvasDivider divider;
        divider.resize(18, 38);
        divider.SetDrawModern(true);
        QImage image = render(divider);
        QCOMPARE(image.pixelColor(4, 11), QColor(0xC3, 0xC3, 0xC3));
        QCOMPARE(image.pixelColor(4, 29), QColor(0xC3, 0xC3, 0xC3));
        QCOMPARE(image.pixelColor(5, 20), QColor(0xF4, 0xF4, 0xF4)); // inactive
        QCOMPARE(image.pixelColor(9, 0), QColor(0xC3, 0xC3, 0xC3));

        divider.SetDrawModern(false);
        image = render(divider);
        QCOMPARE(image.pixelColor(0, 5), QColor(0xA5, 0xA5, 0xA5));
        QCOMPARE(image.pixelColor(17, 5), QColor(0xA5, 0xA5, 0xA5));
        divider.SetHideBorder(true);
        image = render(divider);
        QVERIFY(image.pixelColor(0, 5) != QColor(0xA5, 0xA5, 0xA5));
        QVERIFY(anyPixel(image, QRect(4, 14, 10, 10), [](QColor c) { return c.lightness() < 150; })); // grip
    }

    void colourSwatch()
    {
        CanvasColorPicker swatch;
        swatch.resize(20, 20);
        int changes = 0;
        connect(&swatch, &CanvasColorPicker::ColorChanged, this, [&]() { ++changes; });
        swatch.SetThisColor(QColor(0, 0, 0));
        QCOMPARE(changes, 2);
        QVERIFY(swatch.HasColor());

        QString prompt;
        swatch.ColorDialogQOZ = [&](const QColor&, const QString& text, QColor& chosen) {
            prompt = text;
            chosen = QColor(10, 200, 30);
            return true;
        };
        send(&swatch, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&swatch, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton);
        QVERIFY(prompt.isEmpty()); // picking not allowed
        swatch.AllowPicking = true;
        send(&swatch, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        send(&swatch, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::NoButton); // edge counts
        QCOMPARE(prompt, QStringLiteral("Choose the  color"));
        QCOMPARE(swatch.ThisColor(), QColor(10, 200, 30));
        QCOMPARE(changes, 4);
        swatch.ColorDialogQOZ = [](const QColor&, const QString&, QColor&) { return false; };
        swatch.PickColor();
        QCOMPARE(changes, 4);

        // Inactive window: a plain disc, whatever the colour.
        const QImage inactive = render(swatch);
        QVERIFY(inactive.pixelColor(10, 10) != QColor(10, 200, 30));
        swatch.show();
        swatch.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&swatch));
        QCOMPARE(render(swatch).pixelColor(10, 10), QColor(10, 200, 30));
        swatch.SetHasColor(false);
        QVERIFY(anyPixel(render(swatch), QRect(3, 3, 14, 14), [](QColor c) { return c == QColor(255, 0, 0); }));
    }

    void alertGlyph()
    {
        QWidget window;
        auto* alert = new AlertCanvas(&window);
        alert->resize(40, 40);
        QCOMPARE(alert->size(), QSize(16, 16));
        const QImage normal = render(*alert, 1.5);
        const QImage twin = render(*alert, 2);
        QVERIFY(anyPixel(normal, QRect(0, 0, 24, 24), [](QColor c) { return c.alpha() > 0; }));
        QVERIFY(anyPixel(twin, QRect(0, 0, 32, 32), [](QColor c) { return c.alpha() > 0; }));
    }
};

QTEST_MAIN(tst_DrawnControls)
#include "tst_DrawnControls.moc"

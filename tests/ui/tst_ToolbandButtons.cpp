#include "HelpButtonQOZ.h"
#include "ModernSidebarButtonQOZ.h"
#include "ToolbandQOZ.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtTest>

namespace {

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void send(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_ToolbandButtons : public QObject
{
    Q_OBJECT

private slots:
    void toolbandBackgroundIgnoresTheMouse()
    {
        ToolbandQOZ button;
        button.resize(40, 49);
        const QImage released = render(button);
        QCOMPARE(released.pixelColor(0, 0), QColor(0x2E, 0x2E, 0x2E));
        QCOMPARE(released.pixelColor(39, 1), QColor(0xDA, 0xDA, 0xDA));
        QCOMPARE(released.pixelColor(20, 2), QColor(0xB5, 0xB5, 0xB5));
        send(&button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
        QCOMPARE(render(button).pixelColor(2, 2), released.pixelColor(2, 2));
        send(&button, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
        button.setEnabled(false);
        QCOMPARE(render(button).pixelColor(2, 2), released.pixelColor(2, 2));
    }

    void sidebarButtonFollowsActivation()
    {
        ModernSidebarButtonQOZ button;
        button.resize(30, 22);
        QImage image = render(button);
        QCOMPARE(image.pixelColor(10, 10), QColor(0xF4, 0xF4, 0xF4));
        QCOMPARE(image.pixelColor(10, 0), QColor(0xC3, 0xC3, 0xC3));
        button.show();
        button.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&button));
        QCOMPARE(render(button).pixelColor(2, 10), QColor(0xEB, 0xED, 0xF2));
    }

    void helpButtonHasItsOwnSizeAndPictures()
    {
        HelpButtonQOZ button;
        button.resize(100, 100);
        QCOMPARE(button.size(), QSize(25, 24));
        render(button);
        QVERIFY(!button.Icon.isNull());
        QVERIFY(!button.IconPressed.isNull());
        QVERIFY(!button.IconDisabled.isNull());
        QCOMPARE(button.Icon.Pic.size(), QSize(21, 21));
    }
};

QTEST_MAIN(tst_ToolbandButtons)
#include "tst_ToolbandButtons.moc"

#include "DQXOverlayQOZ.h"
#include "wndHUDMac.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>

class TestOverlayAndHUD : public QObject
{
    Q_OBJECT

private:
    static QImage notice()
    {
        QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0, 0, 0, 160));
        return image;
    }

private slots:
    void overlayTimerStartsWithConfigure()
    {
        QPointer<DQXOverlayQOZ> overlay = new DQXOverlayQOZ(10, 10, 120, 40);
        overlay->SetImage(notice());
        overlay->ConfigureControls();
        QVERIFY(overlay->tmrClose->isActive());
        QVERIFY(overlay->tmrClose->isSingleShot());
        QCOMPARE(overlay->tmrClose->interval(), 3000);
        QCOMPARE(overlay->tmrClose->xInterface, static_cast<TimerWindowCloseInterface*>(overlay.data()));
        overlay->UpdateShow();
        QVERIFY(overlay->isVisible());
        // The timer's action closes the overlay, which then goes away with its timer.
        overlay->tmrClose->Event_Action();
        QTRY_VERIFY(overlay.isNull());
    }

    void pressAloneDoesNotClose()
    {
        QPointer<DQXOverlayQOZ> overlay = new DQXOverlayQOZ(10, 10, 120, 40);
        overlay->SetImage(notice());
        overlay->ConfigureControls();
        overlay->UpdateShow();
        QTest::mousePress(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(overlay->isVisible());
        QTest::mouseRelease(overlay, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(overlay.isNull());
    }

    void secondConfigureReplacesTimer()
    {
        auto* overlay = new DQXOverlayQOZ(10, 10, 120, 40);
        overlay->ConfigureControls();
        QPointer<QTimer> first = overlay->tmrClose;
        overlay->ConfigureControls();
        QVERIFY(first.isNull());
        QVERIFY(overlay->tmrClose->isActive());
        delete overlay;
    }

    void hudWindowDesign()
    {
        wndHUDMac window;
        QCOMPARE(window.size(), QSize(560, 64));
        QCOMPARE(window.lblMessage()->text(), QStringLiteral("--"));
        QCOMPARE(window.lblMessage()->geometry(), QRect(20, 8, 520, 48));
        QVERIFY(window.lblMessage()->font().bold());
        QCOMPARE(window.lblMessage()->font().pointSize(), 32);
        QVERIFY(!window.tmrAutoClose()->isActive());
        QCOMPARE(window.tmrAutoClose()->interval(), 3000);
        QVERIFY(window.P.isNull());
        QVERIFY(!window.HasSetup);
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    }

    void panelBeforeAndAfterFirstPaint()
    {
        wndHUDMac window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.NeedsPaint);
        window.SetupWindowQOZ();
        QCOMPARE(window.P.size(), QSize(560, 64));
        // The panel is one pixel short of the picture: its last column and row stay clear.
        QCOMPARE(qAlpha(window.P.pixel(280, 63)), 0);
        QCOMPARE(qAlpha(window.P.pixel(559, 32)), 0);
        QCOMPARE(qAlpha(window.P.pixel(280, 32)), 204);
        const QImage shot = window.grab().toImage();
        // The panel darkens the middle of the window.
        QVERIFY(qGray(shot.pixel(10 * shot.width() / 560, 32 * shot.height() / 64)) < 80);
        window.lblMessage()->setText(QStringLiteral("Scanned: The Hobbit"));
        window.grab().save(QDir::temp().filePath(QStringLiteral("hud.png")));
    }

    void clickOrTimerCloses()
    {
        wndHUDMac window;
        window.show();
        window.tmrAutoClose()->start();
        QTest::mousePress(window.centralWidget(), Qt::LeftButton, {}, QPoint(300, 30));
        QVERIFY(!window.isVisible());
        QVERIFY(!window.tmrAutoClose()->isActive());

        wndHUDMac timed;
        timed.tmrAutoClose()->setInterval(10);
        timed.show();
        timed.tmrAutoClose()->start();
        QTRY_VERIFY(!timed.isVisible());
    }
};

QTEST_MAIN(TestOverlayAndHUD)
#include "tst_OverlayAndHUD.moc"

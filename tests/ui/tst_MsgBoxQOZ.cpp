#include "CoreBasicUI.h"
#include "CoreBasicUIMsgBox.h"
#include "WindowQOZ.h"
#include "ccMsgBox.h"
#include "wndMsgBox.h"
#include "wndMsgBoxModal.h"
#include "wndMsgBoxSheet.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace {

template <typename T>
T* visibleBox()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<T*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Runs check on the first visible box of type T once it appears (inside a modal loop).
template <typename T>
void whenShown(std::function<void(T*)> check)
{
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (T* box = visibleBox<T>()) {
            timer->stop();
            timer->deleteLater();
            check(box);
        }
    });
    timer->start();
}

QList<ScreenInfoQOZ> screenOfHeight(int available)
{
    return {{QRect(0, 0, 1920, available + 40), QRect(0, 0, 1920, available)}};
}

} // namespace

class tst_MsgBoxQOZ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void shortMessageIsAllHeadline();
    void emptyMessage();
    void beginsWithEmptyLine();
    void longDetailGrowsDownward();
    void tallMessageIsCappedAndScrolls();
    void modalBoxReturnsAfterReturnKey();
    void modalWithoutParentIgnoresSheet();
    void freeStandingBoxDoesNotBlock();
    void sheetAttachesToParent();
    void modalSheet();
};

void tst_MsgBoxQOZ::initTestCase()
{
    CoreBasicUI::InstallMsgBoxWindowsQOZ();
    WindowQOZ::SetScreenProviderQOZ([] { return screenOfHeight(1040); });
}

void tst_MsgBoxQOZ::cleanup()
{
    WindowQOZ::SetScreenProviderQOZ([] { return screenOfHeight(1040); });
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WindowQOZ*>(w))
            delete w;
    }
}

void tst_MsgBoxQOZ::shortMessageIsAllHeadline()
{
    wndMsgBoxModal box;
    CoreBasicUI::MsgBoxQOZ_Setup(box.ctnMsgBox(), QStringLiteral("The library was saved."), false);
    ccMsgBox* pane = box.ctnMsgBox();
    QVERIFY(!pane->lblHeader()->isHidden());
    QCOMPARE(pane->lblHeader()->text(), QStringLiteral("The library was saved."));
    QVERIFY(pane->lblHeader()->font().bold());
    QCOMPARE(pane->lblDescription()->text(), QString());
    QCOMPARE(pane->btnDismiss()->y(), 91);
    QCOMPARE(box.height(), 131);
    QCOMPARE(box.width(), 475);
    QVERIFY(!box.ResizeableQOZ());
}

void tst_MsgBoxQOZ::emptyMessage()
{
    wndMsgBoxModal box;
    CoreBasicUI::MsgBoxQOZ_Setup(box.ctnMsgBox(), QString(), false);
    ccMsgBox* pane = box.ctnMsgBox();
    QVERIFY(pane->lblHeader()->isHidden());
    QCOMPARE(pane->scrDescription()->y(), 15);
    QCOMPARE(pane->btnDismiss()->y(), 91);
    QCOMPARE(box.height(), 131);
}

void tst_MsgBoxQOZ::beginsWithEmptyLine()
{
    wndMsgBoxModal box;
    CoreBasicUI::MsgBoxQOZ_Setup(box.ctnMsgBox(), QStringLiteral("\n\nJust the detail."), false);
    ccMsgBox* pane = box.ctnMsgBox();
    QVERIFY(pane->lblHeader()->isHidden());
    QCOMPARE(pane->scrDescription()->y(), 15);
    QCOMPARE(pane->lblDescription()->text(), QStringLiteral("Just the detail."));
}

void tst_MsgBoxQOZ::longDetailGrowsDownward()
{
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("Line %1 of the detail").arg(i);
    wndMsgBox box;
    CoreBasicUI::MsgBoxQOZ_Setup(box.ctnMsgBox(), QStringLiteral("Headline\n\n") + lines.join(QLatin1Char('\n')), false);
    ccMsgBox* pane = box.ctnMsgBox();
    const int headerBottom = pane->lblHeader()->y() + pane->lblHeader()->height();
    QCOMPARE(pane->scrDescription()->y(), headerBottom + 8);
    QCOMPARE(pane->scrDescription()->height(), pane->lblDescription()->height());
    QCOMPARE(pane->btnDismiss()->y(), pane->scrDescription()->y() + pane->scrDescription()->height() + 12);
    QCOMPARE(box.height(), pane->btnDismiss()->y() + pane->btnDismiss()->height() + 20);
    QVERIFY(box.height() > 131);
    QCOMPARE(box.width(), 475);
    QCOMPARE(pane->lblHeader()->width(), 347);
    QCOMPARE(pane->lblDescription()->width(), 347);
}

void tst_MsgBoxQOZ::tallMessageIsCappedAndScrolls()
{
    WindowQOZ::SetScreenProviderQOZ([] { return screenOfHeight(500); });
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    wndMsgBoxModal box;
    CoreBasicUI::MsgBoxQOZ_Setup(box.ctnMsgBox(), QStringLiteral("Headline\n\n") + lines.join(QLatin1Char('\n')), false);
    ccMsgBox* pane = box.ctnMsgBox();
    QVERIFY(box.height() <= 500 - box.GetWindowFrameHeight());
    // OK stays inside the window, and the detail scrolls instead.
    QCOMPARE(box.height(), pane->btnDismiss()->y() + pane->btnDismiss()->height() + 20);
    QVERIFY(pane->lblDescription()->height() > pane->scrDescription()->height());
    box.show();
    QVERIFY(pane->scrDescription()->verticalScrollBar()->maximum() > 0);
}

void tst_MsgBoxQOZ::modalBoxReturnsAfterReturnKey()
{
    bool sawBox = false;
    whenShown<wndMsgBoxModal>([&](wndMsgBoxModal* box) {
        sawBox = true;
        QVERIFY(!box->IncludeInWindowMenu);
        QCOMPARE(box->ctnMsgBox()->lblHeader()->text(), QStringLiteral("Cannot open the file."));
        QCOMPARE(box->ctnMsgBox()->lblDescription()->text(), QStringLiteral("It is \"locked\"."));
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, Qt::Key_Return);
    });
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Cannot open the file.\n\nIt is 'locked'."), true, true, false, nullptr);
    QVERIFY(sawBox);
    QCOMPARE(visibleBox<wndMsgBoxModal>(), nullptr);
}

void tst_MsgBoxQOZ::modalWithoutParentIgnoresSheet()
{
    bool sawModal = false;
    whenShown<wndMsgBoxModal>([&](wndMsgBoxModal* box) {
        sawModal = true;
        box->ctnMsgBox()->btnDismiss()->click();
    });
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Sheet without parent"), false, true, true, nullptr);
    QVERIFY(sawModal);
    QCOMPARE(visibleBox<wndMsgBoxSheet>(), nullptr);
}

void tst_MsgBoxQOZ::freeStandingBoxDoesNotBlock()
{
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Done."), false, false, false, nullptr);
    wndMsgBox* box = visibleBox<wndMsgBox>();
    QVERIFY(box);
    QVERIFY(box->HasCloseBoxQOZ());
    QVERIFY(!box->IncludeInWindowMenu);
    QPointer<wndMsgBox> alive(box);
    box->ctnMsgBox()->btnDismiss()->click();
    QTRY_VERIFY(alive.isNull()); // each box lives only until it is dismissed
}

void tst_MsgBoxQOZ::sheetAttachesToParent()
{
    WindowQOZ parent;
    parent.resize(600, 400);
    parent.show();
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Attached."), false, false, true, &parent);
    wndMsgBoxSheet* sheet = nullptr;
    for (QWidget* w : parent.findChildren<QWidget*>()) {
        if (auto* s = qobject_cast<wndMsgBoxSheet*>(w))
            sheet = s;
    }
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    QCOMPARE(sheet->windowModality(), Qt::WindowModal);
    QVERIFY(!sheet->HasCloseBoxQOZ());
    sheet->ctnMsgBox()->btnDismiss()->click();
}

void tst_MsgBoxQOZ::modalSheet()
{
    WindowQOZ parent;
    parent.show();
    bool saw = false;
    whenShown<wndMsgBoxSheet>([&](wndMsgBoxSheet* sheet) {
        saw = true;
        QCOMPARE(sheet->parentWidget(), &parent);
        sheet->ctnMsgBox()->btnDismiss()->click();
    });
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Modal sheet."), false, true, true, &parent);
    QVERIFY(saw);
}

QTEST_MAIN(tst_MsgBoxQOZ)
#include "tst_MsgBoxQOZ.moc"

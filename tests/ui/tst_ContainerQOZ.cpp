#include "ContainerQOZ.h"
#include "WindowQOZ.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QtTest>

namespace {

class Pane : public ContainerQOZ
{
public:
    using ContainerQOZ::ContainerQOZ;
    QStringList events;

protected:
    void Open() override { events << QStringLiteral("Open"); }
    void Activate() override { events << QStringLiteral("Activate"); }
    void Deactivate() override { events << QStringLiteral("Deactivate"); }
};

// Counts its repaints.
class CanvasQOZ : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

class CountingLabel : public QLabel
{
public:
    using QLabel::QLabel;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++paints;
        QLabel::paintEvent(e);
    }
};

} // namespace

class tst_ContainerQOZ : public QObject
{
    Q_OBJECT

private slots:
    void openMarksActive();
    void followsWindowActivation();
    void redrawsOnlyActivationDependentControls();
    void performActivation();
};

void tst_ContainerQOZ::openMarksActive()
{
    WindowQOZ window;
    auto* pane = new Pane;
    window.setCentralWidget(pane);
    QVERIFY(!pane->isActive);
    window.show(); // the window itself need not be active
    QCOMPARE(pane->events.mid(0, 2), (QStringList{QStringLiteral("Open"), QStringLiteral("Activate")}));
    QVERIFY(pane->isActive);
}

void tst_ContainerQOZ::followsWindowActivation()
{
    WindowQOZ window;
    auto* pane = new Pane;
    window.setCentralWidget(pane);
    window.show();
    pane->events.clear();
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&window, &deactivate);
    QVERIFY(!pane->isActive);
    QVERIFY(!window.IsActive);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    QVERIFY(pane->isActive);
    QVERIFY(window.IsActive);
    QCOMPARE(pane->events, (QStringList{QStringLiteral("Deactivate"), QStringLiteral("Activate")}));
}

void tst_ContainerQOZ::redrawsOnlyActivationDependentControls()
{
    WindowQOZ window;
    auto* pane = new Pane;
    window.setCentralWidget(pane);
    auto* canvas = new CanvasQOZ(pane);
    canvas->setGeometry(0, 0, 50, 50);
    auto* label = new CountingLabel(QStringLiteral("text"), pane);
    label->setGeometry(60, 0, 50, 20);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);
    const int canvasBefore = canvas->paints;
    const int labelBefore = label->paints;
    pane->ActivateDeactivate();
    QTRY_VERIFY(canvas->paints > canvasBefore);
    QTest::qWait(20);
    QCOMPARE(label->paints, labelBefore);
}

void tst_ContainerQOZ::performActivation()
{
    Pane pane;
    pane.PerformActivation();
    QVERIFY(pane.isActive);
    QVERIFY(pane.events.isEmpty());
}

QTEST_MAIN(tst_ContainerQOZ)
#include "tst_ContainerQOZ.moc"

#include "AppMenuBarQOZ.h"
#include "CrossToolbarQOZ.h"
#include "TimerWindowResizeWait.h"
#include "TimerWindowWaitNotFullScreen.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window whose frame height is fixed, as the placement rules' examples assume.
class TestWindow : public WindowQOZ
{
public:
    explicit TestWindow(FrameQOZ frame = FrameDocument)
        : WindowQOZ(nullptr, frame)
    {
    }
    qint64 frameHeight = 31;
    bool cancel = false;
    int positioningCompletes = 0;
    int closes = 0;
    int maximizes = 0;
    int restores = 0;
    QStringList painted;

    qint64 GetWindowFrameHeight() const override { return frameHeight; }

protected:
    bool CancelClose(bool) override { return cancel; }
    void Close() override { ++closes; }
    void PositioningComplete() override { ++positioningCompletes; }
    void Maximize() override { ++maximizes; }
    void Restore() override { ++restores; }
    void Paint(QPainter& painter) override { painted.append(painter.pen().color().name()); }
};

// Undo-keeping input controls as the window base sees them: by class name, with invokable resets.
class TextFieldUndo : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    int resets = 0;
    Q_INVOKABLE void ResetHistory() { ++resets; }
};

class ComboBoxUndo : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    QStringList calls;
    Q_INVOKABLE void ResetHistory() { calls.append(QStringLiteral("reset")); }
    Q_INVOKABLE void ForceCheckTextChanged() { calls.append(QStringLiteral("force")); }
};

QList<ScreenInfoQOZ> oneScreen()
{
    return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)}};
}

} // namespace

class tst_WindowQOZ : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void fixTopLeft_data();
    void fixTopLeft();
    void fixWidthHeight_data();
    void fixWidthHeight();
    void secondScreenOnTheLeft();
    void screenIndex_data();
    void screenIndex();
    void centerOnTallWindow();
    void positionWithEmptyTextsCompletes();
    void positionAppliesSavedGeometry();
    void resizeWaitTimesOutOnMonotonicClock();
    void closeDuringWaitStopsTimers();
    void initializeOnce();
    void cancelCloseKeepsWindowOpen();
    void maximizeAndRestore();
    void menuCommands();
    void enableMenuItems();
    void paintKeepsPen();
    void showWithinHidesOnlyVisibleFloaters();
    void showWithinWithoutHiding();
    void adjustControlHeights();
    void resetUndo();
    void activationOrder();
    void modalEndsOnCloseOrHide();
    void returnPressesTheShownDefault_data();
    void returnPressesTheShownDefault();
};

void tst_WindowQOZ::cleanup()
{
    WindowQOZ::SetScreenProviderQOZ(nullptr);
    TimerWindowResizeWait::SetClockQOZ(nullptr);
    AppMenuBarQOZ::SetMenuBar(nullptr);
}

void tst_WindowQOZ::fixTopLeft_data()
{
    QTest::addColumn<qint64>("top");
    QTest::addColumn<qint64>("left");
    QTest::addColumn<qint64>("wantTop");
    QTest::addColumn<qint64>("wantLeft");
    QTest::newRow("top under frame") << qint64(20) << qint64(100) << qint64(-1) << qint64(100);
    QTest::newRow("top at frame + 1 stays") << qint64(32) << qint64(100) << qint64(32) << qint64(100);
    QTest::newRow("top past bottom") << qint64(1061) << qint64(100) << qint64(-1) << qint64(100);
    QTest::newRow("top at bottom - 20 stays") << qint64(1060) << qint64(100) << qint64(1060) << qint64(100);
    QTest::newRow("left -300 stays") << qint64(100) << qint64(-300) << qint64(100) << qint64(-300);
    QTest::newRow("left -381 rejected") << qint64(100) << qint64(-381) << qint64(100) << qint64(-1);
    QTest::newRow("left past right") << qint64(100) << qint64(1901) << qint64(100) << qint64(-1);
    QTest::newRow("not given stays") << qint64(-1) << qint64(-1) << qint64(-1) << qint64(-1);
}

void tst_WindowQOZ::fixTopLeft()
{
    QFETCH(qint64, top);
    QFETCH(qint64, left);
    QFETCH(qint64, wantTop);
    QFETCH(qint64, wantLeft);
    WindowQOZ::SetScreenProviderQOZ(oneScreen);
    TestWindow window;
    window.resize(400, 300);
    UniversalExtension::WindowDimensionsQOZ dims{top, left, -1, -1};
    WindowQOZ::FixTopLeftQOZ(&window, dims);
    QCOMPARE(dims.Top, wantTop);
    QCOMPARE(dims.Left, wantLeft);
}

void tst_WindowQOZ::fixWidthHeight_data()
{
    QTest::addColumn<qint64>("width");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<qint64>("wantWidth");
    QTest::addColumn<qint64>("wantHeight");
    QTest::newRow("taller than screens") << qint64(500) << qint64(1200) << qint64(500) << qint64(1048);
    QTest::newRow("wider than screens") << qint64(2500) << qint64(500) << qint64(1920) << qint64(500);
    QTest::newRow("below minimum width") << qint64(100) << qint64(500) << qint64(300) << qint64(500);
    QTest::newRow("above maximum height") << qint64(500) << qint64(1070) << qint64(500) << qint64(1050);
    QTest::newRow("not given stays") << qint64(-1) << qint64(-1) << qint64(-1) << qint64(-1);
}

void tst_WindowQOZ::fixWidthHeight()
{
    QFETCH(qint64, width);
    QFETCH(qint64, height);
    QFETCH(qint64, wantWidth);
    QFETCH(qint64, wantHeight);
    WindowQOZ::SetScreenProviderQOZ(oneScreen);
    TestWindow window;
    window.setMinimumSize(300, 200);
    window.setMaximumSize(2000, 1050);
    UniversalExtension::WindowDimensionsQOZ dims{-1, -1, width, height};
    WindowQOZ::FixWidthHeightQOZ(&window, dims);
    QCOMPARE(dims.Width, wantWidth);
    QCOMPARE(dims.Height, wantHeight);
}

void tst_WindowQOZ::secondScreenOnTheLeft()
{
    WindowQOZ::SetScreenProviderQOZ([] {
        return QList<ScreenInfoQOZ>{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                    {QRect(-1920, 0, 1920, 1080), QRect(-1920, 0, 1920, 1040)}};
    });
    TestWindow window;
    window.resize(400, 300);
    UniversalExtension::WindowDimensionsQOZ dims{2100, 3000, 5000, 2000};
    WindowQOZ::FixTopLeftQOZ(&window, dims);
    WindowQOZ::FixWidthHeightQOZ(&window, dims);
    QCOMPARE(dims.Top, 2100);   // totals are 3840 x 2160 whatever the screens' positions
    QCOMPARE(dims.Left, 3000);
    QCOMPARE(dims.Width, 3840);
    QCOMPARE(dims.Height, 2000);
    UniversalExtension::WindowDimensionsQOZ left{100, -381, -1, -1};
    WindowQOZ::FixTopLeftQOZ(&window, left);
    QCOMPARE(left.Left, -1);
}

void tst_WindowQOZ::screenIndex_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<qint64>("index");
    QTest::newRow("wholly on screen 1") << QRect(2000, 100, 400, 300) << qint64(1);
    QTest::newRow("60 % on screen 0") << QRect(1680, 100, 400, 300) << qint64(0);
    QTest::newRow("40 % on screen 0") << QRect(1760, 100, 400, 300) << qint64(1);
    QTest::newRow("beside every screen") << QRect(5000, 5000, 400, 300) << qint64(-1);
    QTest::newRow("zero width") << QRect(5000, 100, 0, 300) << qint64(0);
}

void tst_WindowQOZ::screenIndex()
{
    QFETCH(QRect, rect);
    QFETCH(qint64, index);
    const QList<ScreenInfoQOZ> screens{{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                       {QRect(1920, 0, 1920, 1080), QRect(1920, 0, 1920, 1040)}};
    QCOMPARE(WindowQOZ::ScreenIndexForRectQOZ(rect, screens), index);
}

void tst_WindowQOZ::centerOnTallWindow()
{
    WindowQOZ::SetScreenProviderQOZ([] { return QList<ScreenInfoQOZ>{{QRect(0, 0, 1920, 1080), QRect(0, 25, 1920, 1015)}}; });
    TestWindow window;
    window.resize(400, 1200);
    window.SetWindowCenterQOZ();
    QCOMPARE(window.Top(), 25 + 31);
    QCOMPARE(window.Left(), 1920 / 2 - 200);

    TestWindow small;
    small.resize(400, 301);
    small.SetWindowCenterQOZ();
    QCOMPARE(small.Top(), qint64((1015.0 - 301 - 31) / 3.0 + 31)); // (683 / 3) + 31, cut toward zero
}

void tst_WindowQOZ::positionWithEmptyTextsCompletes()
{
    WindowQOZ::SetScreenProviderQOZ(oneScreen);
    TestWindow window;
    window.setGeometry(100, 120, 400, 300);
    const QRect before = window.geometry();
    window.PositionWindowStrQOZ(QString(), QString(), QString(), QString());
    QTRY_COMPARE(window.positioningCompletes, 1);
    QCOMPARE(window.geometry(), before);
}

void tst_WindowQOZ::positionAppliesSavedGeometry()
{
    WindowQOZ::SetScreenProviderQOZ(oneScreen);
    TestWindow window;
    window.setGeometry(100, 120, 400, 300);
    window.PositionWindowStrQOZ(QStringLiteral("200"), QStringLiteral("-381"), QStringLiteral("500.7"),
                                QStringLiteral("350"));
    QTRY_COMPARE(window.positioningCompletes, 1);
    QCOMPARE(window.Top(), 200);
    QCOMPARE(window.Left(), 100); // rejected left leaves the window where it was
    QCOMPARE(window.Width(), 500);
    QCOMPARE(window.Height(), 350);
}

void tst_WindowQOZ::resizeWaitTimesOutOnMonotonicClock()
{
    qint64 clock = 1000;
    TimerWindowResizeWait::SetClockQOZ([&clock] { return clock; });
    TestWindow window;
    window.setMinimumWidth(300);
    window.resize(400, 300);
    auto* timer = window.ResizeWaitTimerQOZ();
    timer->BeginWaitForSize(&window, {-1, -1, 100, -1}); // below the minimum: never matches
    QTest::qWait(30);
    QCOMPARE(window.positioningCompletes, 0);
    clock += 4000;
    timer->BeginWaitForSize(&window, {-1, -1, 100, -1}); // the five seconds start again
    clock += 4999;
    QTest::qWait(30);
    QCOMPARE(window.positioningCompletes, 0);
    QVERIFY(timer->isActive());
    clock += 1;
    QTRY_COMPARE(window.positioningCompletes, 1);
    QVERIFY(!timer->isActive());
}

void tst_WindowQOZ::closeDuringWaitStopsTimers()
{
    qint64 clock = 0;
    TimerWindowResizeWait::SetClockQOZ([&clock] { return clock; });
    TestWindow window;
    window.setMinimumWidth(300);
    window.show();
    window.ResizeWaitTimerQOZ()->BeginWaitForSize(&window, {-1, -1, 10, -1});
    QVERIFY(window.close());
    QVERIFY(window.ClosedForSureQOZ);
    QVERIFY(!window.ResizeWaitTimerQOZ()->isActive());
    QCOMPARE(window.ResizeWaitTimerQOZ()->xInterface, nullptr);
    QCOMPARE(window.NotFullScreenTimerQOZ()->xInterface, nullptr);
    clock += 10000;
    QTest::qWait(20);
    QCOMPARE(window.positioningCompletes, 0);
    QCOMPARE(window.closes, 1);
}

void tst_WindowQOZ::initializeOnce()
{
    TestWindow window;
    auto* resize = window.ResizeWaitTimerQOZ();
    auto* fullScreen = window.NotFullScreenTimerQOZ();
    QVERIFY(resize && fullScreen);
    QVERIFY(!resize->isActive());
    QVERIFY(!fullScreen->isActive());
    window.resize(500, 400);
    window.show();
    window.resize(520, 410);
    QCOMPARE(window.ResizeWaitTimerQOZ(), resize);
    QCOMPARE(window.NotFullScreenTimerQOZ(), fullScreen);
    window.SetAnimationStyle(2);
    QCOMPARE(window.AnimationStyle(), 0);
    QVERIFY(!window.Interface_IsFullScreen());
}

void tst_WindowQOZ::cancelCloseKeepsWindowOpen()
{
    TestWindow window;
    window.show();
    window.cancel = true;
    QVERIFY(window._FileClose_Action());
    QVERIFY(window.isVisible());
    QVERIFY(!window.ClosedForSureQOZ);
    QCOMPARE(window.closes, 0);
    window.cancel = false;
    QVERIFY(window._FileClose_Action());
    QVERIFY(!window.isVisible());
    QVERIFY(window.ClosedForSureQOZ);
    QCOMPARE(window.closes, 1);
}

void tst_WindowQOZ::maximizeAndRestore()
{
    TestWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window._WindowZoom_Action());
    QTRY_VERIFY(window.IsMaximizedQOZ);
    QCOMPARE(window.maximizes, 1);
    QVERIFY(window._WindowZoom_Action());
    QTRY_VERIFY(!window.IsMaximizedQOZ);
    QCOMPARE(window.restores, 1);
    QVERIFY(window.IsRestoringQOZ() || window.pos() != QPoint()); // until the next move
}

void tst_WindowQOZ::menuCommands()
{
    TestWindow plain;
    for (const char* name : {"ViewHideShowToolbar", "ViewCustomizeToolbar", "ToolbarViewIcons", "ToolbarViewText",
                             "ToolbarViewIconsText", "ToolbarViewSmall"})
        QVERIFY(plain.HandleMenuActionQOZ(QString::fromLatin1(name)));
    QVERIFY(!plain.HandleMenuActionQOZ(QStringLiteral("FileSave")));

    TestWindow window;
    auto* toolbar = new CrossToolbarQOZ(&window);
    window.addToolBar(toolbar);
    QVERIFY(toolbar->Visible());
    QVERIFY(window.HandleMenuActionQOZ(QStringLiteral("ViewHideShowToolbar")));
    QVERIFY(!toolbar->Visible());
    QVERIFY(window.HandleMenuActionQOZ(QStringLiteral("ViewHideShowToolbar")));
    QVERIFY(toolbar->Visible());
    QCOMPARE(window.GetToolbarQOZ(), toolbar);
}

void tst_WindowQOZ::enableMenuItems()
{
    QMenuBar bar;
    QMenu* view = bar.addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("ViewMenu"));
    QAction* hideShow = view->addAction(QStringLiteral("Hide Toolbar"));
    hideShow->setObjectName(QStringLiteral("ViewHideShowToolbar"));
    hideShow->setEnabled(false);
    QAction* customize = view->addAction(QStringLiteral("Customize Toolbar..."));
    customize->setObjectName(QStringLiteral("ViewCustomizeToolbar"));
    QMenu* display = view->addMenu(QStringLiteral("Toolbar View"));
    display->menuAction()->setObjectName(QStringLiteral("ViewToolbarView"));
    QMenu* windowMenu = bar.addMenu(QStringLiteral("Window"));
    windowMenu->setObjectName(QStringLiteral("WindowMenu"));
    QAction* zoom = windowMenu->addAction(QStringLiteral("Zoom"));
    zoom->setObjectName(QStringLiteral("WindowZoom"));
    AppMenuBarQOZ::SetMenuBar(&bar);

    TestWindow window;
    auto* toolbar = new CrossToolbarQOZ(&window);
    window.addToolBar(toolbar);
    window.Event_EnableMenuItems();
    QVERIFY(!view->actions().contains(customize));
    QVERIFY(!view->actions().contains(display->menuAction()));
    QCOMPARE(zoom->text(), QStringLiteral("Maximize"));
    QCOMPARE(hideShow->text(), QStringLiteral("Hide Toolbar"));
    QVERIFY(hideShow->isEnabled());
    toolbar->SetVisible(false);
    window.IsMaximizedQOZ = true;
    window.Event_EnableMenuItems();
    QCOMPARE(hideShow->text(), QStringLiteral("Show Toolbar"));
    QCOMPARE(zoom->text(), QStringLiteral("Restore"));
}

void tst_WindowQOZ::paintKeepsPen()
{
    TestWindow window;
    auto* toolbar = new CrossToolbarQOZ(&window);
    window.addToolBar(toolbar);
    window.resize(300, 200);
    window.grab();
    QVERIFY(!window.painted.isEmpty());
    // The derived painting gets the context with the pen it had before the top line was drawn.
    QCOMPARE(window.painted.last(), QPainter(&window).pen().color().name());
}

void tst_WindowQOZ::showWithinHidesOnlyVisibleFloaters()
{
    TestWindow parent;
    parent.show();
    TestWindow shownFloater(WindowQOZ::FrameFloating);
    shownFloater.show();
    TestWindow hiddenFloater(WindowQOZ::FrameFloating);
    hiddenFloater.show();
    hiddenFloater.hide(); // hidden on purpose before the sheet appears
    TestWindow document;
    document.show();

    auto* sheet = new TestWindow(WindowQOZ::FrameSheet);
    sheet->ShowWithin(&parent, -1);
    QVERIFY(sheet->HasHiddenFloaters);
    QVERIFY(!shownFloater.isVisible());
    QVERIFY(!hiddenFloater.isVisible());
    QVERIFY(document.isVisible());
    QCOMPARE(sheet->parentWidget(), &parent);

    QVERIFY(sheet->close());
    QVERIFY(shownFloater.isVisible());
    QVERIFY(!hiddenFloater.isVisible()); // stays hidden: it was not showing when the sheet hid floaters
    delete sheet;
}

void tst_WindowQOZ::showWithinWithoutHiding()
{
    TestWindow parent;
    parent.show();
    TestWindow floater(WindowQOZ::FrameFloating);
    floater.show();
    auto* sheet = new TestWindow(WindowQOZ::FrameSheet);
    sheet->HideFloatersWhenShowWithin = false;
    sheet->ShowWithin(&parent, -1);
    QVERIFY(floater.isVisible());
    QVERIFY(!sheet->HasHiddenFloaters);
    delete sheet;
}

void tst_WindowQOZ::adjustControlHeights()
{
    TestWindow window;
    auto* combo = new QComboBox(&window);
    combo->resize(120, 22);
    auto* label = new QLabel(QStringLiteral("Title"), &window);
    QFont font = label->font();
    font.setPointSizeF(12.5);
    label->setFont(font);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->resize(80, 20);

    WindowQOZ::AdjustControlHeightForWin32QOZ(combo);
    QCOMPARE(combo->height(), 23);
    WindowQOZ::AdjustControlHeightForWin32QOZ(combo);
    QCOMPARE(combo->height(), 24);
    WindowQOZ::AdjustControlHeightForWin32QOZ(label);
    QCOMPARE(label->font().pointSizeF(), 12.0);
    WindowQOZ::AdjustControlHeightForWin32QOZ(button);
    QCOMPARE(button->height(), 20);
}

void tst_WindowQOZ::resetUndo()
{
    TestWindow window;
    auto* field = new TextFieldUndo(&window);
    auto* combo = new ComboBoxUndo(&window);
    auto* plain = new QLineEdit(&window);
    Q_UNUSED(plain)
    window.ResetUndo();
    QCOMPARE(field->resets, 1);
    QCOMPARE(combo->calls, (QStringList{QStringLiteral("reset"), QStringLiteral("force")}));
}

void tst_WindowQOZ::activationOrder()
{
    TestWindow a;
    TestWindow b;
    TestWindow c;
    a.show();
    b.show();
    c.show();
    QCOMPARE(WindowListQOZ::Window(0), &c);
    a.Win32BringSelfForemostQOZ();
    QCOMPARE(WindowListQOZ::Window(0), &a);
    const QList<QWidget*> order = WindowListQOZ::Windows();
    QVERIFY(order.indexOf(&c) < order.indexOf(&b));
}

void tst_WindowQOZ::modalEndsOnCloseOrHide()
{
    TestWindow closed;
    QTimer::singleShot(20, &closed, [&] { closed.close(); });
    closed.ShowModal();
    QVERIFY(closed.ClosedForSureQOZ);

    TestWindow hidden;
    QTimer::singleShot(20, &hidden, [&] { hidden.hide(); });
    hidden.ShowModal(); // returns although the window was only hidden
    QVERIFY(!hidden.isVisible());
    QVERIFY(!hidden.ClosedForSureQOZ);
}

void tst_WindowQOZ::returnPressesTheShownDefault_data()
{
    // A window of two pages, each with its default button, over a field, a menu and a button of
    // its own. "pressed": the button the key pressed ("" for none).
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");
    const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("field, Return") << "field" << "" << int(Qt::Key_Return) << none << "first";
    QTest::newRow("field, Enter") << "field" << "" << int(Qt::Key_Enter) << keypad << "first";
    QTest::newRow("closed menu, Return") << "menu" << "" << int(Qt::Key_Return) << none << "first";
    QTest::newRow("second page shown, Return") << "field" << "second page" << int(Qt::Key_Return) << none
                                               << "second";
    QTest::newRow("focused button, Return") << "button" << "" << int(Qt::Key_Return) << none << "other";
    QTest::newRow("focused button, Enter") << "button" << "" << int(Qt::Key_Enter) << keypad << "other";
    QTest::newRow("open menu list, Return") << "open menu" << "" << int(Qt::Key_Return) << none << "";
    QTest::newRow("default disabled, Return") << "field" << "disabled" << int(Qt::Key_Return) << none << "";
    QTest::newRow("two defaults shown, Return") << "field" << "two shown" << int(Qt::Key_Return) << none << "";
    QTest::newRow("Shift+Return") << "field" << "" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "";
    QTest::newRow("window without the rule, Return") << "field" << "off" << int(Qt::Key_Return) << none << "";
}

void tst_WindowQOZ::returnPressesTheShownDefault()
{
    QFETCH(QString, focus);
    QFETCH(QString, setting);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    TestWindow window;
    window.ReturnPressesDefaultQOZ = setting != QLatin1String("off");
    auto* content = new QWidget(&window);
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit(content);
    auto* menu = new QComboBox(content);
    menu->addItems({QStringLiteral("one"), QStringLiteral("two")});
    auto* other = new QPushButton(QStringLiteral("other"), content);
    auto* pages = new QStackedWidget(content);
    QStringList clicks;
    auto* first = new QPushButton(QStringLiteral("first"));
    auto* second = new QPushButton(QStringLiteral("second"));
    pages->addWidget(first);
    pages->addWidget(second);
    for (QPushButton* button : {first, second, other}) {
        connect(button, &QPushButton::clicked, &window, [&clicks, button] { clicks << button->text(); });
    }
    first->setDefault(true);
    second->setDefault(true);
    for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(menu), static_cast<QWidget*>(other),
                       static_cast<QWidget*>(pages)})
        layout->addWidget(w);
    if (setting == QLatin1String("two shown")) {
        auto* third = new QPushButton(QStringLiteral("third"), content);
        third->setDefault(true);
        layout->addWidget(third);
    }
    window.setCentralWidget(content);
    if (setting == QLatin1String("second page"))
        pages->setCurrentIndex(1);
    if (setting == QLatin1String("disabled"))
        first->setEnabled(false);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* target = focus == QLatin1String("button") ? static_cast<QWidget*>(other)
                      : focus == QLatin1String("field") ? static_cast<QWidget*>(field)
                                                        : static_cast<QWidget*>(menu);
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    if (focus == QLatin1String("open menu")) {
        menu->showPopup();
        QTRY_VERIFY(menu->view()->isVisible());
        QTest::keyClick(menu->view(), Qt::Key_Down);
        target = menu->view();
    }
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    if (focus == QLatin1String("open menu"))
        QTRY_COMPARE(menu->currentText(), QStringLiteral("two"));
}

QTEST_MAIN(tst_WindowQOZ)
#include "tst_WindowQOZ.moc"

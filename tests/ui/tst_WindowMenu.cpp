#include "AppMenuBarQOZ.h"
#include "CoreBasicUIWindow.h"
#include "MenuItem_Window.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include <memory>

namespace {

class MinimizableWindow : public WindowQOZ
{
public:
    using WindowQOZ::WindowQOZ;
    bool minimized = false;
    bool IsMinimizedQOZ() const override { return minimized; }
};

QList<MenuItem_Window*> entries(QMenu* menu)
{
    QList<MenuItem_Window*> found;
    for (QAction* a : menu->actions())
        if (auto* e = qobject_cast<MenuItem_Window*>(a))
            found.append(e);
    return found;
}

} // namespace

class tst_WindowMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsDocumentWindowsFrontToBack();
    void leavesOutExcludedHiddenAndFloating();
    void minimizedFrontWindowIsNotChecked();
    void entryFindsWindowByHandle();
    void staleEntryIsLeftAlone();
    void activateApplicationRaisesOnlyVisibleWindows();
    void namesWithAmpersandShowAsTheyAre();
    void builtWhenShownNotPerWindow();
    void windowsNeverShownFollowInTheOrderMade();

private:
    std::unique_ptr<QMenuBar> bar;
    QMenu* windowMenu = nullptr;
    QAction* bringAll = nullptr;
    QAction* preferences = nullptr;
};

void tst_WindowMenu::init()
{
    bar = std::make_unique<QMenuBar>();
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    preferences = edit->addAction(QStringLiteral("Preferences"));
    preferences->setObjectName(QStringLiteral("EditPreferences"));
    preferences->setEnabled(false);
    windowMenu = bar->addMenu(QStringLiteral("&Window"));
    windowMenu->setObjectName(QStringLiteral("WindowMenu"));
    windowMenu->addAction(QStringLiteral("Minimize"))->setObjectName(QStringLiteral("WindowMinimize"));
    windowMenu->addAction(QStringLiteral("Zoom"))->setObjectName(QStringLiteral("WindowZoom"));
    windowMenu->addSeparator();
    bringAll = windowMenu->addAction(QStringLiteral("Bring All to Front"));
    bringAll->setObjectName(QStringLiteral("WindowBringAlltoFront"));
    bringAll->setEnabled(false);
    windowMenu->addSeparator();
    AppMenuBarQOZ::SetMenuBar(bar.get());
}

void tst_WindowMenu::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WindowQOZ*>(w))
            delete w;
    AppMenuBarQOZ::SetMenuBar(nullptr);
    bar.reset();
}

void tst_WindowMenu::listsDocumentWindowsFrontToBack()
{
    auto* a = new MinimizableWindow;
    a->setWindowTitle(QStringLiteral("Stackhaven 5 - Movies"));
    auto* b = new MinimizableWindow;
    b->setWindowTitle(QStringLiteral("Books"));
    auto* c = new MinimizableWindow;
    c->setWindowTitle(QStringLiteral("Music"));
    a->show();
    b->show();
    c->show();
    a->Win32BringSelfForemostQOZ(); // order now a, c, b
    CoreBasicUI::WindowMenuCreate();
    const auto list = entries(windowMenu);
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0]->text(), QStringLiteral("Movies"));
    QCOMPARE(list[1]->text(), QStringLiteral("Music"));
    QCOMPARE(list[2]->text(), QStringLiteral("Books"));
    QVERIFY(!list[0]->isEnabled());
    QCOMPARE(windowMenu->actions().size(), 5 + 3); // the fixed entries stay

    CoreBasicUI::WindowMenuEnable();
    QVERIFY(list[0]->isEnabled() && list[1]->isEnabled() && list[2]->isEnabled());
    QVERIFY(list[0]->isChecked());
    QVERIFY(!list[1]->isChecked() && !list[2]->isChecked());
    QCOMPARE(list[0]->text(), QStringLiteral("Stackhaven 5 - Movies"));
    QVERIFY(bringAll->isEnabled());
    QVERIFY(preferences->isEnabled());

    CoreBasicUI::WindowMenuCreate(); // a rebuild replaces the entries, never adds to them
    QCOMPARE(entries(windowMenu).size(), 3);
}

// A "&" in a window's name is shown, not read as the mark of a shortcut letter.
void tst_WindowMenu::namesWithAmpersandShowAsTheyAre()
{
    auto* window = new WindowQOZ;
    window->setWindowTitle(QStringLiteral("Books & Movies"));
    window->show();
    auto* plain = new WindowQOZ;
    plain->setWindowTitle(QStringLiteral("Music"));
    plain->show();
    CoreBasicUI::WindowMenuCreate();
    for (int pass = 0; pass < 2; ++pass) {
        QStringList shown;
        for (MenuItem_Window* e : entries(windowMenu))
            shown << e->iconText();
        QVERIFY2(shown.contains(QStringLiteral("Books & Movies")), qPrintable(shown.join(QLatin1Char('|'))));
        QVERIFY(shown.contains(QStringLiteral("Music")));
        CoreBasicUI::WindowMenuEnable(); // the enabling pass sets the captions again
    }
}

void tst_WindowMenu::leavesOutExcludedHiddenAndFloating()
{
    auto* listed = new WindowQOZ;
    listed->setWindowTitle(QStringLiteral("Listed"));
    listed->show();
    auto* excluded = new WindowQOZ;
    excluded->IncludeInWindowMenu = false;
    excluded->show();
    auto* hidden = new WindowQOZ;
    Q_UNUSED(hidden)
    auto* palette = new WindowQOZ(nullptr, WindowQOZ::FrameFloating);
    palette->show();
    CoreBasicUI::WindowMenuCreate();
    const auto list = entries(windowMenu);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0]->text(), QStringLiteral("Listed"));

    listed->close(); // the menu shows without it from then on
    emit windowMenu->aboutToShow();
    QCOMPARE(entries(windowMenu).size(), 0);
}

void tst_WindowMenu::minimizedFrontWindowIsNotChecked()
{
    auto* back = new MinimizableWindow;
    back->show();
    auto* front = new MinimizableWindow;
    front->show();
    front->minimized = true;
    CoreBasicUI::WindowMenuCreate();
    CoreBasicUI::WindowMenuEnable();
    for (MenuItem_Window* e : entries(windowMenu))
        QVERIFY(!e->isChecked());
}

void tst_WindowMenu::entryFindsWindowByHandle()
{
    auto* first = new WindowQOZ;
    first->setWindowTitle(QStringLiteral("First"));
    first->show();
    auto* second = new WindowQOZ;
    second->show();
    CoreBasicUI::WindowMenuCreate();
    MenuItem_Window* entry = nullptr;
    for (MenuItem_Window* e : entries(windowMenu))
        if (e->TagQOZ() == first->HandleQOZ())
            entry = e;
    QVERIFY(entry);
    first->setWindowTitle(QStringLiteral("Renamed"));
    QVERIFY(entry->Action());
    QCOMPARE(WindowListQOZ::Window(0), first);
}

void tst_WindowMenu::staleEntryIsLeftAlone()
{
    auto* gone = new WindowQOZ;
    gone->show();
    CoreBasicUI::WindowMenuCreate();
    MenuItem_Window* entry = entries(windowMenu).value(0);
    QVERIFY(entry);
    delete gone;
    CoreBasicUI::WindowMenuEnable();
    QVERIFY(!entry->isEnabled());
    QVERIFY(!entry->Action());
}

void tst_WindowMenu::activateApplicationRaisesOnlyVisibleWindows()
{
    CoreBasicUI::ActivateApplication(); // no windows: nothing happens
    auto* a = new WindowQOZ;
    auto* b = new WindowQOZ;
    auto* hidden = new WindowQOZ;
    a->show();
    b->show();
    hidden->show();
    hidden->hide();
    QCOMPARE(WindowListQOZ::Window(0), hidden);
    CoreBasicUI::ActivateApplication();
    QVERIFY(!hidden->isVisible()); // a window hidden on purpose is not brought back
    QVERIFY(a->isVisible() && b->isVisible());
    // The frontmost of the raised windows ends in front, the order otherwise kept.
    QCOMPARE(WindowListQOZ::Window(0), b);
    QCOMPARE(WindowListQOZ::Window(1), a);
}

// Opening, raising and closing windows leaves the Window menu alone: built for every open window
// at each of those, opening many windows would take the square of their number. It is built when
// it shows, listing the windows front to back.
void tst_WindowMenu::builtWhenShownNotPerWindow()
{
    CoreBasicUI::WindowMenuCreate();
    QList<WindowQOZ*> opened;
    for (int i = 0; i < 40; ++i) {
        auto* window = new WindowQOZ;
        window->setWindowTitle(QStringLiteral("Window %1").arg(i));
        window->show();
        opened << window;
    }
    opened.at(3)->Win32BringSelfForemostQOZ();
    opened.at(7)->close();
    QVERIFY(entries(windowMenu).isEmpty());

    emit windowMenu->aboutToShow();
    const auto list = entries(windowMenu);
    QCOMPARE(list.size(), 39);
    QCOMPARE(list.at(0)->text(), QStringLiteral("Window 3"));
    QCOMPARE(list.at(1)->text(), QStringLiteral("Window 39"));
    QCOMPARE(list.last()->text(), QStringLiteral("Window 0"));
    // Shown again after another window came to the front: built and enabled anew.
    opened.at(5)->Win32BringSelfForemostQOZ();
    CoreBasicUI::WindowMenuEnable();
    QCOMPARE(entries(windowMenu).first()->text(), QStringLiteral("Window 3"));
    emit windowMenu->aboutToShow();
    QCOMPARE(entries(windowMenu).first()->text(), QStringLiteral("Window 5"));
    QVERIFY(entries(windowMenu).first()->isChecked());
    QVERIFY(entries(windowMenu).first()->isEnabled());
}

// The program's list of windows: those shown, front first, then those never shown in the order
// they were made; windows that are gone drop out, also when a new one takes a gone one's address.
void tst_WindowMenu::windowsNeverShownFollowInTheOrderMade()
{
    auto* shown = new WindowQOZ;
    shown->show();
    auto* first = new WindowQOZ;
    auto* second = new WindowQOZ;
    auto* gone = new WindowQOZ;
    gone->show();
    auto* child = new QWidget(shown);
    Q_UNUSED(child)
    QList<QWidget*> mine;
    for (QWidget* w : WindowListQOZ::Windows())
        if (w == shown || w == first || w == second || w == gone)
            mine << w;
    QCOMPARE(mine, (QList<QWidget*>{gone, shown, first, second}));
    delete gone;
    for (int i = 0; i < 20; ++i) {
        auto* again = new WindowQOZ;
        again->show();
        delete again;
    }
    auto* last = new WindowQOZ;
    mine.clear();
    for (QWidget* w : WindowListQOZ::Windows())
        mine << w;
    QVERIFY(!mine.contains(child));
    QCOMPARE(mine.count(last), 1);
    QCOMPARE(mine.indexOf(shown), 0);
    QVERIFY(mine.indexOf(first) < mine.indexOf(second));
    QVERIFY(mine.indexOf(second) < mine.indexOf(last));
    QCOMPARE(WindowListQOZ::WindowCount(), mine.size());
}

QTEST_MAIN(tst_WindowMenu)
#include "tst_WindowMenu.moc"

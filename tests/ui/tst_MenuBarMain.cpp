#include "AppMenuBarQOZ.h"
#include "MenuBarMain.h"
#include "MenuItemQOZ.h"
#include "TextFieldUndo.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window that answers some commands itself and records what it was asked.
class HandlingWindow : public WindowQOZ
{
public:
    QStringList asked;
    QStringList answers;
    int enablingPasses = 0;
    bool HandleMenuActionQOZ(const QString& name) override
    {
        asked.append(name);
        if (answers.contains(name))
            return true;
        return WindowQOZ::HandleMenuActionQOZ(name);
    }

protected:
    void EnableMenuItems() override
    {
        ++enablingPasses;
        if (QAction* item = MenuBarMain::Shared()->Item(QStringLiteral("FileSave")))
            item->setEnabled(true);
    }
};

class CountingEntry : public MenuItemQOZ
{
public:
    using MenuItemQOZ::MenuItemQOZ;
    int chosen = 0;
    bool enable = false;
    bool Action() override
    {
        ++chosen;
        return true;
    }
    void EnableMenu() override
    {
        if (enable)
            setEnabled(true);
    }
};

QStringList childNames(QMenu* menu)
{
    QStringList names;
    for (QAction* a : menu->actions())
        names.append(a->objectName());
    return names;
}

} // namespace

class tst_MenuBarMain : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void menusInOrder();
    void childCounts_data();
    void childCounts();
    void indexedSeparators();
    void captionsShortcutsAndEnabling_data();
    void captionsShortcutsAndEnabling();
    void oneBarOneObject();
    void windowBarsShareTheActions();
    void windowHandlerAnswersFirst();
    void applicationHandlerWhenWindowDeclines();
    void shortcutReachesTheDispatcher();
    void focusedTextFieldAnswersItsItems();
    void enablingPass();
    void runtimeEntriesAnswerThemselves();
    void screenshot();
};

void tst_MenuBarMain::cleanup()
{
    QList<QPointer<WindowQOZ>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<WindowQOZ*>(w))
            windows.append(window);
    for (const QPointer<WindowQOZ>& window : windows)
        delete window.data();
    MenuBarMain::ClearApplicationHandlers();
    MenuBarMain::SetApplicationEnabler({});
}

void tst_MenuBarMain::menusInOrder()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    QStringList captions;
    for (QMenu* m : bar->Menus())
        captions.append(m->title());
    QCOMPARE(captions, (QStringList{"&File", "&Edit", "&View", "Item", "Borrow", "&Window", "&Help"}));
    // Lookups by name through the registered bar work, as every window's code uses them.
    QCOMPARE(AppMenuBarQOZ::MenuBar(), bar);
    QCOMPARE(AppMenuBarQOZ::FindMenuItem(QStringLiteral("FileSave")), bar->Item(QStringLiteral("FileSave")));
    QVERIFY(AppMenuBarQOZ::FindMenu(QStringLiteral("FileOpenRecent")));
    QVERIFY(AppMenuBarQOZ::FindMenu(QStringLiteral("ViewSortBy")));
}

void tst_MenuBarMain::childCounts_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("count");
    QTest::newRow("File") << "FileMenu" << 18;
    QTest::newRow("Edit") << "EditMenu" << 12;
    QTest::newRow("View") << "ViewMenu" << 22;
    QTest::newRow("Item") << "ItemMenu" << 19;
    QTest::newRow("Borrow") << "BorrowMenu" << 9;
    QTest::newRow("Window") << "WindowMenu" << 5;
    QTest::newRow("Help") << "HelpMenu" << 9;
    QTest::newRow("Find") << "EditFindSubMenu" << 3;
    QTest::newRow("Speech") << "EditSpeech" << 2;
    QTest::newRow("List Size") << "ViewListSize" << 6;
    QTest::newRow("Toolbar View") << "ViewToolbarView" << 5;
    QTest::newRow("New Item") << "FileNewItem" << 7;
    QTest::newRow("View Item on") << "ItemViewItemon" << 4;
    QTest::newRow("Open Recent") << "FileOpenRecent" << 0;
    QTest::newRow("Columns") << "ViewColumns" << 0;
    QTest::newRow("Sort By") << "ViewSortBy" << 0;
}

void tst_MenuBarMain::childCounts()
{
    QFETCH(QString, menu);
    QFETCH(int, count);
    QMenu* m = MenuBarMain::Shared()->Menu(menu);
    QVERIFY(m);
    QCOMPARE(m->actions().size(), count);
}

void tst_MenuBarMain::indexedSeparators()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    const QStringList edit = childNames(bar->Menu(QStringLiteral("EditMenu")));
    QAction* sep0 = bar->Item(QStringLiteral("sepEdit"), 0);
    QAction* sep1 = bar->Item(QStringLiteral("sepEdit"), 1);
    QVERIFY(sep0 && sep1 && sep0 != sep1 && sep0->isSeparator());
    const QList<QAction*> editActions = bar->Menu(QStringLiteral("EditMenu"))->actions();
    QCOMPARE(editActions.indexOf(sep0), edit.indexOf(QStringLiteral("EditUndo")) + 1);
    QCOMPARE(editActions.indexOf(sep1), edit.indexOf(QStringLiteral("EditSelectAll")) + 1);
    const QList<QAction*> view = bar->Menu(QStringLiteral("ViewMenu"))->actions();
    QCOMPARE(view.indexOf(bar->Item(QStringLiteral("sepView"), 0)), view.indexOf(bar->Item(QStringLiteral("ViewListSize"))) + 1);
    QCOMPARE(view.indexOf(bar->Item(QStringLiteral("sepView"), 1)), view.indexOf(bar->Item(QStringLiteral("ViewNext"))) + 1);
    QCOMPARE(MenuBarMain::IndexOf(bar->Item(QStringLiteral("sepItem"))), 4);
    QCOMPARE(MenuBarMain::IndexOf(bar->Item(QStringLiteral("FileSave"))), -1);
}

void tst_MenuBarMain::captionsShortcutsAndEnabling_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("commandKey");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("autoEnable");
    QTest::newRow("save") << "FileSave" << "&Save" << "Ctrl+S" << QKeySequence(Qt::CTRL | Qt::Key_S) << false;
    QTest::newRow("save as") << "FileSaveAs" << "Save As..." << "Ctrl+Shift+S"
                             << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << false;
    QTest::newRow("quit") << "FileQuit" << "E&xit" << "" << QKeySequence() << true;
    QTest::newRow("delete") << "EditClear" << "&Delete" << "" << QKeySequence() << true;
    QTest::newRow("previous") << "ViewPrevious" << "Previous" << "Ctrl+LeftArrow" << QKeySequence(Qt::CTRL | Qt::Key_Left)
                              << false;
    QTest::newRow("toolbar") << "ViewHideShowToolbar" << "Show Toolbar" << "Ctrl+|" << QKeySequence(Qt::CTRL | Qt::Key_Bar)
                             << false;
    QTest::newRow("icons & text") << "ToolbarViewIconsText" << "Icons && Text" << "" << QKeySequence() << false;
    QTest::newRow("item delete") << "ItemDelete" << "Delete..." << "Ctrl+BackSpace"
                                 << QKeySequence(Qt::CTRL | Qt::Key_Backspace) << false;
    QTest::newRow("borrow delete") << "BorrowDelete" << "Delete..." << "Ctrl+Shift+Backspace"
                                   << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace) << false;
    QTest::newRow("new video game") << "NewItemVideoGame" << "Video Game" << "Ctrl+Alt+7"
                                    << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_7) << false;
    QTest::newRow("edit details") << "ItemEdit" << "Edit Details" << "Ctrl+Return"
                                  << QKeySequence(Qt::CTRL | Qt::Key_Return) << false;
    QTest::newRow("inventory") << "ItemInventory" << "Inventory Manager" << "Ctrl+T" << QKeySequence(Qt::CTRL | Qt::Key_T)
                               << true;
    QTest::newRow("preferences") << "EditPreferences" << "Preferences..." << "Ctrl+," << QKeySequence(Qt::CTRL | Qt::Key_Comma)
                                 << false;
    QTest::newRow("help") << "HelpHelp" << "^0 Help" << "Ctrl+?" << QKeySequence(Qt::CTRL | Qt::Key_Question) << false;
    QTest::newRow("about") << "HelpAbout" << "About ^0" << "" << QKeySequence() << false;
    QTest::newRow("find header") << "EditFindSubMenu" << "Find" << "" << QKeySequence() << false;
    QTest::newRow("find entry") << "EditFind" << "Find" << "Ctrl+F" << QKeySequence(Qt::CTRL | Qt::Key_F) << false;
    QTest::newRow("window divider") << "WindowDivider5" << "-" << "" << QKeySequence() << false;
}

void tst_MenuBarMain::captionsShortcutsAndEnabling()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, commandKey);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, autoEnable);
    QAction* item = MenuBarMain::Shared()->Item(name);
    QVERIFY(item);
    if (caption == QLatin1String("-"))
        QVERIFY(item->isSeparator());
    else
        QCOMPARE(item->text(), caption);
    QCOMPARE(MenuBarMain::CommandKey(item), commandKey);
    QCOMPARE(item->shortcut(), keys);
    QCOMPARE(MenuBarMain::AutoEnable(item), autoEnable);
    QVERIFY(item->isVisible());
}

void tst_MenuBarMain::oneBarOneObject()
{
    MenuBarMain* first = MenuBarMain::Shared();
    const int count = first->AllItems().size();
    QCOMPARE(MenuBarMain::Shared(), first);
    QCOMPARE(first->AllItems().size(), count);
    QCOMPARE(first->Item(QStringLiteral("FileQuit"))->menuRole(), QAction::QuitRole);
    QCOMPARE(first->Item(QStringLiteral("EditPreferences"))->menuRole(), QAction::PreferencesRole);
    QVERIFY(first->Item(QStringLiteral("ViewAsList"))->isCheckable());
    QVERIFY(first->Item(QStringLiteral("ListSizeLarge"))->isCheckable());
    // The hidden shared bar is not a window of the program.
    QVERIFY(!WindowListQOZ::Windows().contains(first));
}

void tst_MenuBarMain::windowBarsShareTheActions()
{
    auto* a = new HandlingWindow;
    auto* b = new HandlingWindow;
    MenuBarMain::Shared()->AttachTo(a);
    MenuBarMain::Shared()->AttachTo(b);
    QVERIFY(a->menuBar() != b->menuBar());
    QCOMPARE(a->menuBar()->actions().size(), 7);
    QCOMPARE(a->menuBar()->actions(), b->menuBar()->actions());
    QAction* zoom = MenuBarMain::Shared()->Item(QStringLiteral("WindowZoom"));
    zoom->setText(QStringLiteral("Maximize"));
    QCOMPARE(b->menuBar()->actions().at(5)->menu()->actions().at(1)->text(), QStringLiteral("Maximize"));
    delete a; // a window's bar goes with it; the shared menus stay
    QVERIFY(MenuBarMain::Shared()->Menu(QStringLiteral("WindowMenu")));
    QCOMPARE(b->menuBar()->actions().size(), 7);
}

void tst_MenuBarMain::windowHandlerAnswersFirst()
{
    auto* w = new HandlingWindow;
    MenuBarMain::Shared()->AttachTo(w);
    w->answers << QStringLiteral("FileSave");
    w->show();
    QApplication::setActiveWindow(w);
    int appCalls = 0;
    MenuBarMain::SetApplicationHandler(QStringLiteral("FileSave"), [&] { ++appCalls; return true; });
    QCOMPARE(MenuBarMain::ActiveWindowQOZ(), w);
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("FileSave")));
    QCOMPARE(w->asked, QStringList{QStringLiteral("FileSave")});
    QCOMPARE(appCalls, 0);
}

void tst_MenuBarMain::applicationHandlerWhenWindowDeclines()
{
    auto* w = new HandlingWindow;
    w->show();
    QApplication::setActiveWindow(w);
    QStringList order;
    MenuBarMain::SetApplicationHandler(QStringLiteral("HelpAbout"), [&] { order << "app"; return true; });
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("HelpAbout")));
    QCOMPARE(w->asked, QStringList{QStringLiteral("HelpAbout")});
    QCOMPARE(order, QStringList{QStringLiteral("app")});
    // Nobody answers: not handled.
    QVERIFY(!MenuBarMain::Shared()->Dispatch(QStringLiteral("ItemBulkEdit")));
    // No window at all: the application still answers.
    delete w;
    QVERIFY(MenuBarMain::Shared()->Dispatch(QStringLiteral("HelpAbout")));
    QCOMPARE(order.size(), 2);
}

void tst_MenuBarMain::shortcutReachesTheDispatcher()
{
    auto* w = new HandlingWindow;
    MenuBarMain::Shared()->AttachTo(w);
    w->setCentralWidget(new QLabel(QStringLiteral("library"), w));
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    MenuBarMain::Shared()->RefreshMenuEnabling(); // the window's enabling turns Save on
    QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->isEnabled());
    w->answers << QStringLiteral("FileSave");
    QSignalSpy dispatched(MenuBarMain::Shared(), &MenuBarMain::itemDispatched);
    QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(dispatched.size(), 1);
    QCOMPARE(dispatched.at(0).at(0).toString(), QStringLiteral("FileSave"));
    QVERIFY(dispatched.at(0).at(1).toBool());
    QCOMPARE(w->asked, QStringList{QStringLiteral("FileSave")});
}

void tst_MenuBarMain::focusedTextFieldAnswersItsItems()
{
    // Edit > Paste chosen in the menu reaches the text field that has the focus, before its
    // window; the items the field does not serve still go to the window, and with the focus
    // elsewhere every item does.
    auto* w = new HandlingWindow;
    MenuBarMain::Shared()->AttachTo(w);
    auto* central = new QWidget(w);
    auto* layout = new QVBoxLayout(central);
    auto* field = new TextFieldUndo(central);
    auto* button = new QPushButton(QStringLiteral("OK"), central);
    layout->addWidget(field);
    layout->addWidget(button);
    w->setCentralWidget(central);
    w->answers << QStringLiteral("EditPaste") << QStringLiteral("FileSave");
    w->show();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
    QCOMPARE(field->text(), QStringLiteral("pasted"));
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QCOMPARE(w->asked, QStringList{QStringLiteral("FileSave")});
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
    QCOMPARE(field->text(), QStringLiteral("pasted"));
    QCOMPARE(w->asked, (QStringList{QStringLiteral("FileSave"), QStringLiteral("EditPaste")}));
}

void tst_MenuBarMain::enablingPass()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    auto* w = new HandlingWindow;
    w->show();
    QApplication::setActiveWindow(w);
    bar->Item(QStringLiteral("FilePrint"))->setEnabled(true); // left over from an earlier pass
    QStringList order;
    const int before = w->enablingPasses;
    MenuBarMain::SetApplicationEnabler([&] {
        // The application's enabling runs before the window's.
        order << (w->enablingPasses == before ? QStringLiteral("app first") : QStringLiteral("app last"));
        bar->Item(QStringLiteral("ItemWebFinder"))->setEnabled(true);
    });
    bar->RefreshMenuEnabling();
    QCOMPARE(order, QStringList{QStringLiteral("app first")});
    QCOMPARE(w->enablingPasses, before + 1);
    QVERIFY(!bar->Item(QStringLiteral("FilePrint"))->isEnabled()); // off unless a routine enables it
    QVERIFY(bar->Item(QStringLiteral("ItemWebFinder"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("FileSave"))->isEnabled());
    QVERIFY(bar->Item(QStringLiteral("WindowMinimize"))->isEnabled()); // the window base's own enabling
    QVERIFY(bar->Item(QStringLiteral("FileSaveCopyAs"))->isEnabled()); // AutoEnable on
    QVERIFY(bar->Item(QStringLiteral("EditCopy"))->isEnabled());

    // Opening a menu runs a pass.
    bar->Item(QStringLiteral("FilePrint"))->setEnabled(true);
    emit bar->Menu(QStringLiteral("FileMenu"))->aboutToShow();
    QVERIFY(!bar->Item(QStringLiteral("FilePrint"))->isEnabled());
    QCOMPARE(w->enablingPasses, before + 2);
}

void tst_MenuBarMain::runtimeEntriesAnswerThemselves()
{
    MenuBarMain* bar = MenuBarMain::Shared();
    QMenu* sortBy = bar->Menu(QStringLiteral("ViewSortBy"));
    auto* on = new CountingEntry(sortBy);
    on->setText(QStringLiteral("Title"));
    on->enable = true;
    auto* off = new CountingEntry(sortBy);
    off->setText(QStringLiteral("-"));
    sortBy->addAction(on);
    sortBy->addAction(off);
    off->setEnabled(true);
    bar->RefreshMenuEnabling();
    QVERIFY(on->isEnabled());
    QVERIFY(!off->isEnabled());
    QSignalSpy dispatched(bar, &MenuBarMain::itemDispatched);
    on->trigger();
    QCOMPARE(on->chosen, 1);
    QCOMPARE(dispatched.size(), 0); // entries are not dispatched by name
    delete on;
    delete off;
    QCOMPARE(sortBy->actions().size(), 0);
}

void tst_MenuBarMain::screenshot()
{
    auto* w = new HandlingWindow;
    MenuBarMain::Shared()->AttachTo(w);
    w->setCentralWidget(new QLabel(QStringLiteral("Library"), w));
    w->resize(640, 240);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QString dir = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
    if (!dir.isEmpty()) {
        w->grab().save(dir + QStringLiteral("/menubar.png"));
        QMenu* file = MenuBarMain::Shared()->Menu(QStringLiteral("FileMenu"));
        file->popup(w->mapToGlobal(QPoint(0, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(file));
        file->grab().save(dir + QStringLiteral("/menu-file.png"));
        file->hide();
    }
    QVERIFY(w->menuBar()->isVisible());
}

QTEST_MAIN(tst_MenuBarMain)
#include "tst_MenuBarMain.moc"

#include "AppMenuBarQOZ.h"
#include "ComboBoxUndo.h"
#include "DateFieldQOZ.h"
#include "DefaultLocale.h"
#include "MenuBarMain.h"
#include "MenuItemQOZ.h"
#include "SidebarListbox.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "ToolbandSearchBarQOZ.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <optional>

namespace {

// A window that answers some commands itself and records what it was asked.
class HandlingWindow : public WindowQOZ
{
public:
    QStringList asked;
    QStringList answers;
    // Items the window's enabling turns on besides File > Save.
    QStringList enables;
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
        for (const QString& name : QStringList{QStringLiteral("FileSave")} + enables) {
            if (QAction* item = MenuBarMain::Shared()->Item(name))
                item->setEnabled(true);
        }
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

// The text controls a window of the program holds, as the tests read and select in them.
QLineEdit* lineOf(QWidget* control)
{
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(control);
}

QString textOf(QWidget* control)
{
    if (QLineEdit* line = lineOf(control))
        return line->text();
    if (auto* area = qobject_cast<QTextEdit*>(control))
        return area->toPlainText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->toPlainText();
    return QString();
}

QString selectedTextOf(QWidget* control)
{
    if (QLineEdit* line = lineOf(control))
        return line->selectedText();
    if (auto* area = qobject_cast<QTextEdit*>(control))
        return area->textCursor().selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return plain->textCursor().selectedText();
    return QString();
}

void select(QWidget* control, int start, int length)
{
    if (QLineEdit* line = lineOf(control)) {
        if (length == 0)
            line->setCursorPosition(start);
        else
            line->setSelection(start, length);
        return;
    }
    const auto selectIn = [start, length](auto* area) {
        QTextCursor cursor = area->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        area->setTextCursor(cursor);
    };
    if (auto* area = qobject_cast<QTextEdit*>(control))
        selectIn(area);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        selectIn(plain);
}

// The date a date field of the tests holds, and the text it shows for it.
const QDateTime kFieldDate(QDate(1903, 1, 25), QTime(10, 20, 30));
const QString kFieldDateText = QStringLiteral("1/25/1903");

// Puts a control of the kind into the window, holding the text (a date field holds kFieldDate),
// shows the window with the menu bar and gives the control the keyboard focus. Answers the control
// that then has the focus (for "cell editor", a list cell's editor), or nullptr when the focus did
// not come.
QWidget* focusedControl(HandlingWindow* window, const QString& kind, const QString& text)
{
    MenuBarMain::Shared()->AttachTo(window);
    auto* central = new QWidget(window);
    auto* layout = new QVBoxLayout(central);
    QWidget* control = nullptr;
    SidebarListbox* list = nullptr;
    if (kind == QLatin1String("text field") || kind == QLatin1String("read-only field")
        || kind == QLatin1String("currency field")) {
        auto* field = new TextFieldUndo(central);
        field->setText(text);
        field->setReadOnly(kind == QLatin1String("read-only field"));
        field->CurrencyField = kind == QLatin1String("currency field");
        control = field;
    } else if (kind == QLatin1String("search field")) {
        auto* band = new ToolbandSearchBarQOZ(central);
        band->setMinimumSize(187, 49);
        band->txtSearch()->setText(text);
        layout->addWidget(band);
        control = band->txtSearch();
    } else if (kind == QLatin1String("text area")) {
        auto* area = new TextAreaUndo(central);
        area->SetText(text);
        control = area;
    } else if (kind == QLatin1String("line edit")) {
        // One of Qt's own, as a file dialog's name or an editable QComboBox holds.
        control = new QLineEdit(text, central);
    } else if (kind == QLatin1String("plain text area")) {
        control = new QPlainTextEdit(text, central);
    } else if (kind == QLatin1String("combo box")) {
        auto* combo = new ComboBoxUndo(central);
        combo->addItem(QStringLiteral("Fantasy"));
        combo->setEditText(text);
        combo->ResetHistory();
        control = combo;
    } else if (kind == QLatin1String("date field")) {
        auto* date = new DateFieldQOZ(central);
        date->SetLocaleQOZ(QLocale(QLocale::English, QLocale::UnitedStates));
        date->SetCurrentDate(kFieldDate);
        control = date;
    } else if (kind == QLatin1String("cell editor")) {
        list = new SidebarListbox(central);
        list->SetColumnCount(1);
        list->AddRow(QStringList{text});
        list->SetCellTypeAt(0, 0, 3);
        control = list;
    } else {
        control = new QPushButton(QStringLiteral("OK"), central);
    }
    if (layout->isEmpty())
        layout->addWidget(control);
    window->setCentralWidget(central);
    window->show();
    QApplication::setActiveWindow(window);
    if (!QTest::qWaitForWindowActive(window))
        return nullptr;
    if (list) {
        list->EditCell(0, 0);
        if (!QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }))
            return nullptr;
        return QApplication::focusWidget();
    }
    control->setFocus(Qt::OtherFocusReason);
    if (!QTest::qWaitFor([control] { return QApplication::focusWidget() == control; }))
        return nullptr;
    return control;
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
    void editItemsDoWhatTheirKeysDo_data();
    void editItemsDoWhatTheirKeysDo();
    void deletingKeysStayInTheFocusedField_data();
    void deletingKeysStayInTheFocusedField();
    void enablingPass();
    void runtimeEntriesAnswerThemselves();
    void theBarGoesWithAMenuHoldingTheFocus();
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

void tst_MenuBarMain::editItemsDoWhatTheirKeysDo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("text");
    // Typed into the field before the item is chosen (what Undo takes back).
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedClipboard");
    QTest::addColumn<QString>("expectedSelected");
    const QString zeb = QStringLiteral("Zeb");
    const QString date = kFieldDateText;

    QTest::newRow("search field, Select All") << "search field" << "EditSelectAll" << "Clock" << "" << 5 << 0 << zeb
                                              << "Clock" << zeb << "Clock";
    QTest::newRow("search field, Paste") << "search field" << "EditPaste" << "Clock" << "" << 5 << 0 << zeb << "ClockZeb"
                                         << zeb << "";
    QTest::newRow("search field, Paste into it empty") << "search field" << "EditPaste" << "" << "" << 0 << 0 << zeb
                                                       << zeb << zeb << "";
    QTest::newRow("search field, Cut") << "search field" << "EditCut" << "Clock" << "" << 0 << 2 << zeb << "ock"
                                       << "Cl" << "";
    QTest::newRow("search field, Copy") << "search field" << "EditCopy" << "Clock" << "" << 1 << 3 << zeb << "Clock"
                                        << "loc" << "loc";
    QTest::newRow("search field, Delete") << "search field" << "EditClear" << "Clock" << "" << 0 << 2 << zeb << "ock"
                                          << zeb << "";
    QTest::newRow("search field, Delete without a selection")
        << "search field" << "EditClear" << "Clock" << "" << 2 << 0 << zeb << "Clock" << zeb << "";
    QTest::newRow("search field, Undo") << "search field" << "EditUndo" << "Clock" << "x" << 6 << 0 << zeb << "Clock"
                                        << zeb << "";
    {
        // A pasted amount in the locale's form is held as the amount it reads as.
        QTest::newRow("currency field, Paste under de_DE")
            << "currency field" << "EditPaste" << "" << "" << 0 << 0 << "12,50" << "12.50" << "12,50" << "";
    }
    QTest::newRow("combo box, Paste over the selection") << "combo box" << "EditPaste" << "Ebay" << "" << 0 << 4
                                                         << "Flohmarkt" << "Flohmarkt" << "Flohmarkt" << "";
    QTest::newRow("combo box, Cut") << "combo box" << "EditCut" << "Ebay" << "" << 0 << 2 << zeb << "ay" << "Eb" << "";
    QTest::newRow("combo box, Copy") << "combo box" << "EditCopy" << "Ebay" << "" << 1 << 2 << zeb << "Ebay" << "ba"
                                     << "ba";
    QTest::newRow("combo box, Delete") << "combo box" << "EditClear" << "Ebay" << "" << 0 << 2 << zeb << "ay" << zeb
                                       << "";
    QTest::newRow("combo box, Delete without a selection")
        << "combo box" << "EditClear" << "Ebay" << "" << 1 << 0 << zeb << "Ebay" << zeb << "";
    QTest::newRow("combo box, Select All") << "combo box" << "EditSelectAll" << "Ebay" << "" << 4 << 0 << zeb << "Ebay"
                                           << zeb << "Ebay";
    QTest::newRow("combo box, Undo in its own history") << "combo box" << "EditUndo" << "Ebay" << "x" << 5 << 0 << zeb
                                                        << "Ebay" << zeb << "";
    QTest::newRow("text area, Paste") << "text area" << "EditPaste" << "Clock" << "" << 5 << 0 << zeb << "ClockZeb"
                                      << zeb << "";
    QTest::newRow("text area, Cut") << "text area" << "EditCut" << "Clock" << "" << 0 << 2 << zeb << "ock" << "Cl" << "";
    QTest::newRow("text area, Delete without a selection")
        << "text area" << "EditClear" << "Clock" << "" << 2 << 0 << zeb << "Clock" << zeb << "";
    QTest::newRow("text area, Select All") << "text area" << "EditSelectAll" << "Clock" << "" << 0 << 0 << zeb
                                           << "Clock" << zeb << "Clock";
    // A date field's text is never edited as text: Cut, Paste, Delete and Select All change
    // nothing, its selection stays on the segment.
    QTest::newRow("date field, Cut") << "date field" << "EditCut" << "" << "" << 2 << 2 << zeb << date << zeb << "25";
    QTest::newRow("date field, Copy") << "date field" << "EditCopy" << "" << "" << 2 << 2 << zeb << date << "25" << "25";
    QTest::newRow("date field, Paste") << "date field" << "EditPaste" << "" << "" << 2 << 2 << "7" << date << "7"
                                       << "25";
    QTest::newRow("date field, Delete") << "date field" << "EditClear" << "" << "" << 2 << 2 << zeb << date << zeb
                                        << "25";
    QTest::newRow("date field, Select All") << "date field" << "EditSelectAll" << "" << "" << 2 << 2 << zeb << date
                                            << zeb << "25";
    QTest::newRow("cell editor, Paste") << "cell editor" << "EditPaste" << "Clock" << "" << 5 << 0 << zeb << "ClockZeb"
                                        << zeb << "";
    QTest::newRow("cell editor, Cut") << "cell editor" << "EditCut" << "Clock" << "" << 0 << 2 << zeb << "ock" << "Cl"
                                      << "";
    QTest::newRow("cell editor, Delete") << "cell editor" << "EditClear" << "Clock" << "" << 0 << 2 << zeb << "ock"
                                         << zeb << "";
    QTest::newRow("cell editor, Delete without a selection")
        << "cell editor" << "EditClear" << "Clock" << "" << 2 << 0 << zeb << "Clock" << zeb << "";
    QTest::newRow("cell editor, Select All") << "cell editor" << "EditSelectAll" << "Clock" << "" << 5 << 0 << zeb
                                             << "Clock" << zeb << "Clock";
    QTest::newRow("cell editor, Undo") << "cell editor" << "EditUndo" << "Clock" << "x" << 6 << 0 << zeb << "Clock"
                                       << zeb << "";
    // Text copied from a spreadsheet's cell or a line ends in a line end: a one-line control takes
    // it without, and a paste of only a line end changes nothing.
    const QString copiedLine = QStringLiteral("Zeb\n");
    for (const char* kind : {"line edit", "cell editor", "combo box", "search field"}) {
        QTest::addRow("%s, Paste a copied line", kind)
            << kind << "EditPaste" << "Clock" << "" << 5 << 0 << copiedLine << "ClockZeb" << copiedLine << "";
        QTest::addRow("%s, Paste only a line end over the selection", kind)
            << kind << "EditPaste" << "Clock" << "" << 0 << 5 << "\r\n" << "Clock" << "\r\n" << "Clock";
    }
    QTest::newRow("line edit, Paste") << "line edit" << "EditPaste" << "Clock" << "" << 5 << 0 << zeb << "ClockZeb"
                                      << zeb << "";
    QTest::newRow("plain text area, Cut") << "plain text area" << "EditCut" << "Clock" << "" << 0 << 2 << zeb << "ock"
                                          << "Cl" << "";
    QTest::newRow("plain text area, Delete") << "plain text area" << "EditClear" << "Clock" << "" << 0 << 2 << zeb
                                             << "ock" << zeb << "";
    QTest::newRow("read-only field, Paste") << "read-only field" << "EditPaste" << "Clock" << "" << 5 << 0 << zeb
                                            << "Clock" << zeb << "";
    QTest::newRow("read-only field, Copy") << "read-only field" << "EditCopy" << "Clock" << "" << 1 << 3 << zeb
                                           << "Clock" << "loc" << "loc";
}

void tst_MenuBarMain::editItemsDoWhatTheirKeysDo()
{
    QFETCH(QString, kind);
    QFETCH(QString, item);
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, clipboard);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedClipboard);
    QFETCH(QString, expectedSelected);
    std::optional<TestSupport::DefaultLocale> german;
    if (kind == QLatin1String("currency field"))
        german.emplace(QLocale(QLocale::German, QLocale::Germany));
    const QHash<QString, QKeySequence::StandardKey> keys = {
        {QStringLiteral("EditUndo"), QKeySequence::Undo},   {QStringLiteral("EditCut"), QKeySequence::Cut},
        {QStringLiteral("EditCopy"), QKeySequence::Copy},   {QStringLiteral("EditPaste"), QKeySequence::Paste},
        {QStringLiteral("EditSelectAll"), QKeySequence::SelectAll},
    };
    MenuBarMain* bar = MenuBarMain::Shared();
    struct Outcome {
        QString text;
        QString clipboard;
        QString selected;
    };
    // The item chosen in the Edit menu, then its key (Delete has none) in a control just the same.
    QList<Outcome> outcomes;
    for (const bool byMenu : {true, false}) {
        if (!byMenu && !keys.contains(item))
            break;
        auto* w = new HandlingWindow;
        QWidget* control = focusedControl(w, kind, text);
        QVERIFY(control);
        if (!typed.isEmpty()) {
            select(control, int(textOf(control).size()), 0);
            QTest::keyClicks(control, typed);
            QCOMPARE(textOf(control), text + typed);
        }
        // What the combo box records as a step of its history when the focus leaves it.
        if (auto* combo = qobject_cast<ComboBoxUndo*>(control))
            combo->ForceCheckTextChanged();
        select(control, start, length);
        QApplication::clipboard()->setText(clipboard);
        if (byMenu) {
            // The menu opens, its enabling runs: every Edit item stays on, whatever the control.
            emit bar->Menu(QStringLiteral("EditMenu"))->aboutToShow();
            for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear", "EditSelectAll"})
                QVERIFY2(bar->Item(QString::fromLatin1(name))->isEnabled(), name);
            bar->Item(item)->trigger();
        } else {
            QTest::keySequence(control, QKeySequence(keys.value(item)));
        }
        outcomes.append({textOf(control), QApplication::clipboard()->text(), selectedTextOf(control)});
        QVERIFY(w->asked.isEmpty()); // the control answered, not its window
        delete w;
    }
    QCOMPARE(outcomes.first().text, expectedText);
    QCOMPARE(outcomes.first().clipboard, expectedClipboard);
    QCOMPARE(outcomes.first().selected, expectedSelected);
    if (outcomes.size() == 2) {
        QCOMPARE(outcomes.last().text, outcomes.first().text);
        QCOMPARE(outcomes.last().clipboard, outcomes.first().clipboard);
        QCOMPARE(outcomes.last().selected, outcomes.first().selected);
    }
}

void tst_MenuBarMain::deletingKeysStayInTheFocusedField_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expectedText");
    // The items the window was asked for: none while the key edits the field.
    QTest::addColumn<QStringList>("expectedItems");
    const QKeySequence wordBack(Qt::CTRL | Qt::Key_Backspace);
    const QString text = QStringLiteral("abc def");
    const QString edited = QStringLiteral("abc ");
    for (const char* kind : {"text field", "search field", "text area", "plain text area", "combo box", "cell editor"})
        QTest::newRow(kind) << kind << wordBack << text << edited << QStringList{};
    QTest::newRow("text field with nothing to delete") << "text field" << wordBack << "" << "" << QStringList{};
    QTest::newRow("date field") << "date field" << wordBack << "" << kFieldDateText << QStringList{};
    // Where no text is edited, the shortcut runs its item as before.
    QTest::newRow("read-only field") << "read-only field" << wordBack << text << text << QStringList{"ItemDelete"};
    QTest::newRow("button") << "button" << wordBack << "" << "" << QStringList{"ItemDelete"};
    // Borrow > Delete... takes a key no field edits with.
    QTest::newRow("text field, Ctrl+Shift+Backspace")
        << "text field" << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace) << text << text
        << QStringList{"BorrowDelete"};
}

void tst_MenuBarMain::deletingKeysStayInTheFocusedField()
{
    QFETCH(QString, kind);
    QFETCH(QKeySequence, key);
    QFETCH(QString, text);
    QFETCH(QString, expectedText);
    QFETCH(QStringList, expectedItems);
    auto* w = new HandlingWindow;
    w->enables = w->answers = QStringList{QStringLiteral("ItemDelete"), QStringLiteral("BorrowDelete")};
    QWidget* control = focusedControl(w, kind, text);
    QVERIFY(control);
    select(control, int(textOf(control).size()), 0);
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("ItemDelete"))->isEnabled());
    QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("BorrowDelete"))->isEnabled());
    QTest::keySequence(control, key);
    QCOMPARE(textOf(control), expectedText);
    QCOMPARE(w->asked, expectedItems);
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

// The program's end deletes the bar while one of its menus holds the focus (File > Exit chosen
// from the open menu): the focus change that menu's deletion announces, and every later one,
// reaches nothing of the bar, which is already going; the program goes on as before.
void tst_MenuBarMain::theBarGoesWithAMenuHoldingTheFocus()
{
    auto* w = new HandlingWindow;
    auto* field = new QLineEdit(w);
    w->setCentralWidget(field);
    MenuBarMain::Shared()->AttachTo(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QPointer<QMenu> file = MenuBarMain::Shared()->Menu(QStringLiteral("FileMenu"));
    QVERIFY(file);
    file->popup(w->mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(file->isVisible());
    file->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), file.data());

    MenuBarMain::DestroyShared();
    QVERIFY(file.isNull());
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // A bar made anew answers again.
    MenuBarMain* bar = MenuBarMain::Shared();
    QVERIFY(bar->Menu(QStringLiteral("FileMenu")));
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

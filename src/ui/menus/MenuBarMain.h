#pragma once

#include <QHash>
#include <QMenuBar>
#include <QPointer>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QTimer;
class WindowQOZ;

// The program's one menu bar: File, Edit, View, Item, Borrow, Window and Help, each item a QAction
// whose objectName is the item's name ("FileSave"). Qt gives a widget one parent, so the shared bar
// itself is never shown: every window gets a QMenuBar of its own (CreateWindowMenuBar) that shows
// the same QMenus and actions, so a caption, check mark or enabled state set once shows everywhere.
//
// Choosing an item dispatches its name: the control with the keyboard focus in the active window
// answers first where it serves menu items (MenuItemTargetQOZ: the text fields' Edit commands; in
// Qt's own text controls the Edit items do what their keys do, EditMenuCommandsQOZ), then
// the window's handlers (WindowQOZ::HandleMenuActionQOZ), then the application's
// (SetApplicationHandler). Items of the MenuItemQOZ class (the entries made while the program runs)
// answer for themselves.
//
// Enabling: an item whose AutoEnable is off is enabled only when an enabling routine enables it in
// the current pass. A pass runs before any menu opens, when the active window or the focus changes,
// and whenever RefreshMenuEnabling is called (a window calls it when its state changes, so that
// shortcuts follow the state without a menu being opened).
//
// While an editable text field has the keyboard focus, the keys that delete text in it are its own
// and no item's shortcut (TextEditingKeysQOZ).
class MenuBarMain : public QMenuBar
{
    Q_OBJECT

public:
    // The one bar, built on the first call; later calls return the same object. Built on the GUI
    // thread after the QApplication exists.
    static MenuBarMain* Shared();
    // Deletes the shared bar (the next Shared() builds a new one); tests and shut-down only.
    static void DestroyShared();

    ~MenuBarMain() override;

    // A menu bar for one window over the shared menus. The bar is owned by parent.
    QMenuBar* CreateWindowMenuBar(QWidget* parent = nullptr);
    // Gives window its own bar over the shared menus (QMainWindow::setMenuBar).
    void AttachTo(QMainWindow* window);

    // ---- finding items ----
    // The item of that name anywhere in the bar (for a shared separator name, the one with that
    // Index); a submenu answers with its menu action. nullptr when there is none.
    QAction* Item(const QString& name, int index = -1) const;
    // The (sub)menu of that name, or nullptr.
    QMenu* Menu(const QString& name) const;
    // The top-level menus in bar order.
    QList<QMenu*> Menus() const;
    // Every action of the bar, depth first in menu order (menus' own actions included).
    QList<QAction*> AllItems() const;

    // The properties the program reads from every item.
    static bool AutoEnable(const QAction* item);
    // The shortcut as the program writes it ("Ctrl+Shift+S", "Ctrl+LeftArrow"); empty for none.
    static QString CommandKey(const QAction* item);
    // The index of an item of an indexed separator group; -1 for every other item.
    static int IndexOf(const QAction* item);
    // Turns the program's shortcut text into a key sequence ("Ctrl+LeftArrow" is Ctrl+Left).
    static QKeySequence KeySequenceFor(const QString& commandKey);
    // A menu caption that shows a name (a file's, a window's) as it is: every "&" doubled, so
    // that none is read as the mark of a shortcut letter.
    static QString CaptionFromName(const QString& name);

    // ---- handlers ----
    using Handler = std::function<bool()>;
    // Binds the application's handler of an item name (replacing any earlier one); an empty handler
    // unbinds it.
    static void SetApplicationHandler(const QString& name, Handler handler);
    static bool HasApplicationHandler(const QString& name);
    static void ClearApplicationHandlers();

    // The window whose handlers answer first: the active window (or the window that owns it, for a
    // dialog of a window), else the frontmost visible window of the program's window list.
    static WindowQOZ* ActiveWindowQOZ();

    // Runs the command of that name: the active window first, then the application. True when a
    // handler handled it. FileQuit with no application handler quits the application.
    bool Dispatch(const QString& name);

    // ---- enabling ----
    // The application's enabling routine, run in each pass after the items whose AutoEnable is off
    // have been disabled and before the active window's.
    static void SetApplicationEnabler(std::function<void()> enabler);
    // Runs one enabling pass now.
    void RefreshMenuEnabling();
    // Runs one pass from the event loop (several requests make one pass).
    void RequestMenuEnabling();

    // ---- the builders, one per top-level menu (run once, by the constructor) ----
    void Untitled0(); // File
    void Untitled1(); // Edit
    void Untitled2(); // View
    void Untitled3(); // Item
    void Untitled4(); // Borrow
    void Untitled6(); // Window
    void Untitled7(); // Help

signals:
    // An item was chosen and dispatched; handled says whether a handler answered.
    void itemDispatched(const QString& name, bool handled);

private:
    MenuBarMain();

    enum class Kind { Plain, Separator, Submenu, Quit, Prefs, ApplicationItem };
    struct ItemSpec {
        const char* parent; // the top-level menu's name
        const char* header; // the submenu header within it, or nullptr
        const char* name;
        const char* caption;
        const char* shortcut; // nullptr: none (separators and submenu headers)
        bool autoEnable;
        Kind kind = Kind::Plain;
        int index = -1;
    };
    void buildMenu(const char* name, const char* caption, bool autoEnable, const QList<ItemSpec>& items);
    QAction* addItem(const ItemSpec& spec);
    void onItemTriggered(QAction* action);
    void watchMenu(QMenu* menu);

    QList<QPointer<QMenuBar>> windowBars;
    QTimer* enablingTimer = nullptr;
    // What the bar hooked into the application; taken back first as the bar goes.
    QMetaObject::Connection focusConnection;
    QObject* editingKeys = nullptr;
};

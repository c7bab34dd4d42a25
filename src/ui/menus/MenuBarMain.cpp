#include "MenuBarMain.h"

#include "AppMenuBarQOZ.h"
#include "EditMenuCommandsQOZ.h"
#include "MenuItemQOZ.h"
#include "MenuItemTargetQOZ.h"
#include "TextEditingKeysQOZ.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTimer>

namespace {

const char* const kAutoEnable = "AutoEnable";
const char* const kCommandKey = "CommandKey";
const char* const kIndex = "Index";

QPointer<MenuBarMain>& sharedBar()
{
    static QPointer<MenuBarMain> bar;
    return bar;
}

QHash<QString, MenuBarMain::Handler>& applicationHandlers()
{
    static QHash<QString, MenuBarMain::Handler> handlers;
    return handlers;
}

std::function<void()>& applicationEnabler()
{
    static std::function<void()> enabler;
    return enabler;
}

void collect(const QList<QAction*>& actions, QList<QAction*>& out)
{
    for (QAction* action : actions) {
        out.append(action);
        if (QMenu* sub = action->menu())
            collect(sub->actions(), out);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The shared bar

MenuBarMain* MenuBarMain::Shared()
{
    QPointer<MenuBarMain>& bar = sharedBar();
    if (bar.isNull()) {
        // Kept only once every builder has run; a failed build leaves nothing behind.
        auto* built = new MenuBarMain();
        bar = built;
        AppMenuBarQOZ::SetMenuBar(built);
    }
    return bar.data();
}

void MenuBarMain::DestroyShared()
{
    QPointer<MenuBarMain>& bar = sharedBar();
    if (AppMenuBarQOZ::MenuBar() == bar.data())
        AppMenuBarQOZ::SetMenuBar(nullptr);
    delete bar.data();
    bar = nullptr;
}

MenuBarMain::MenuBarMain()
    : QMenuBar(nullptr)
{
    setObjectName(QStringLiteral("MenuBarMain"));
    setNativeMenuBar(false);
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled6();
    Untitled7();

    enablingTimer = new QTimer(this);
    enablingTimer->setSingleShot(true);
    enablingTimer->setInterval(0);
    connect(enablingTimer, &QTimer::timeout, this, &MenuBarMain::RefreshMenuEnabling);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        focusConnection = connect(app, &QApplication::focusChanged, this, &MenuBarMain::RequestMenuEnabling);
        // The items' shortcuts must not take a text field's own editing keys.
        editingKeys = new TextEditingKeysQOZ(this);
        app->installEventFilter(editingKeys);
    }
}

MenuBarMain::~MenuBarMain()
{
    // The base class still deletes the menus, and a menu holding the focus makes the application
    // announce a focus change: nothing of this bar may answer once its own part is gone.
    disconnect(focusConnection);
    if (QCoreApplication* app = QCoreApplication::instance(); app && editingKeys)
        app->removeEventFilter(editingKeys);
    // The window bars show our menus; they must not keep actions of menus that are going away.
    for (const QPointer<QMenuBar>& bar : windowBars) {
        if (bar)
            bar->clear();
    }
}

QMenuBar* MenuBarMain::CreateWindowMenuBar(QWidget* parent)
{
    auto* bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("WindowMenuBar"));
    for (QMenu* menu : Menus())
        bar->addMenu(menu);
    windowBars.removeIf([](const QPointer<QMenuBar>& b) { return b.isNull(); });
    windowBars.append(bar);
    return bar;
}

void MenuBarMain::AttachTo(QMainWindow* window)
{
    if (window)
        window->setMenuBar(CreateWindowMenuBar(window));
}

// ---------------------------------------------------------------------------------------------
// Finding items

QList<QAction*> MenuBarMain::AllItems() const
{
    QList<QAction*> all;
    collect(actions(), all);
    return all;
}

QAction* MenuBarMain::Item(const QString& name, int index) const
{
    if (name.isEmpty())
        return nullptr;
    for (QAction* action : AllItems()) {
        if (action->objectName() == name && (index < 0 || IndexOf(action) == index))
            return action;
    }
    return nullptr;
}

QMenu* MenuBarMain::Menu(const QString& name) const
{
    QAction* action = Item(name);
    return action ? action->menu() : nullptr;
}

QList<QMenu*> MenuBarMain::Menus() const
{
    QList<QMenu*> menus;
    for (QAction* action : actions()) {
        if (QMenu* menu = action->menu())
            menus.append(menu);
    }
    return menus;
}

bool MenuBarMain::AutoEnable(const QAction* item)
{
    const QVariant value = item ? item->property(kAutoEnable) : QVariant();
    return value.isValid() ? value.toBool() : true;
}

QString MenuBarMain::CommandKey(const QAction* item)
{
    return item ? item->property(kCommandKey).toString() : QString();
}

int MenuBarMain::IndexOf(const QAction* item)
{
    const QVariant value = item ? item->property(kIndex) : QVariant();
    return value.isValid() ? value.toInt() : -1;
}

QString MenuBarMain::CaptionFromName(const QString& name)
{
    QString caption = name;
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QKeySequence MenuBarMain::KeySequenceFor(const QString& commandKey)
{
    if (commandKey.isEmpty())
        return QKeySequence();
    QStringList parts = commandKey.split(QLatin1Char('+'));
    // "Ctrl++" style texts do not occur; a trailing empty part would be the plus key itself.
    for (QString& part : parts) {
        if (part.compare(QLatin1String("LeftArrow"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("Left");
        else if (part.compare(QLatin1String("RightArrow"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("Right");
        else if (part.compare(QLatin1String("UpArrow"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("Up");
        else if (part.compare(QLatin1String("DownArrow"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("Down");
        else if (part.compare(QLatin1String("BackSpace"), Qt::CaseInsensitive) == 0)
            part = QStringLiteral("Backspace");
    }
    return QKeySequence(parts.join(QLatin1Char('+')), QKeySequence::PortableText);
}

// ---------------------------------------------------------------------------------------------
// Handlers and dispatch

void MenuBarMain::SetApplicationHandler(const QString& name, Handler handler)
{
    if (handler)
        applicationHandlers().insert(name, std::move(handler));
    else
        applicationHandlers().remove(name);
}

bool MenuBarMain::HasApplicationHandler(const QString& name)
{
    return applicationHandlers().contains(name);
}

void MenuBarMain::ClearApplicationHandlers()
{
    applicationHandlers().clear();
}

WindowQOZ* MenuBarMain::ActiveWindowQOZ()
{
    for (QWidget* w = QApplication::activeWindow(); w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (auto* window = qobject_cast<WindowQOZ*>(w))
            return window;
    }
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<WindowQOZ*>(w);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

bool MenuBarMain::Dispatch(const QString& name)
{
    bool handled = false;
    if (QPointer<WindowQOZ> window = ActiveWindowQOZ()) {
        // The control with the keyboard focus answers its own items (a text field's Paste) first;
        // Qt's own text controls (a list cell's editor) carry out the Edit items as their keys do.
        QWidget* focused = QApplication::focusWidget();
        if (focused && focused->window() == window) {
            if (auto* control = dynamic_cast<MenuItemTargetQOZ*>(focused))
                handled = control->HandleMenuItemQOZ(name);
            else
                handled = EditMenuCommandsQOZ::HandleInTextControl(focused, name);
        }
        if (!handled && window)
            handled = window->HandleMenuActionQOZ(name);
    }
    if (!handled) {
        // A copy: the handler may rebind the table while it runs.
        const Handler handler = applicationHandlers().value(name);
        if (handler)
            handled = handler();
    }
    if (!handled && name == QLatin1String("FileQuit")) {
        // The quit item quits on its own when nobody answers for it.
        QCoreApplication::quit();
        handled = true;
    }
    emit itemDispatched(name, handled);
    return handled;
}

void MenuBarMain::onItemTriggered(QAction* action)
{
    if (!action || action->isSeparator() || action->menu() || qobject_cast<MenuItemQOZ*>(action))
        return;
    Dispatch(action->objectName());
}

// ---------------------------------------------------------------------------------------------
// Enabling

void MenuBarMain::SetApplicationEnabler(std::function<void()> enabler)
{
    applicationEnabler() = std::move(enabler);
}

void MenuBarMain::RefreshMenuEnabling()
{
    const QList<QAction*> all = AllItems();
    for (QAction* action : all) {
        if (auto* entry = qobject_cast<MenuItemQOZ*>(action)) {
            entry->setEnabled(false);
            entry->EnableMenu();
        } else if (action->property(kAutoEnable).isValid() && !AutoEnable(action)) {
            action->setEnabled(false);
        }
    }
    if (const std::function<void()> enabler = applicationEnabler())
        enabler();
    if (WindowQOZ* window = ActiveWindowQOZ())
        window->Event_EnableMenuItems();
}

void MenuBarMain::RequestMenuEnabling()
{
    if (enablingTimer)
        enablingTimer->start();
}

void MenuBarMain::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &MenuBarMain::RefreshMenuEnabling);
}

// ---------------------------------------------------------------------------------------------
// Building

void MenuBarMain::buildMenu(const char* name, const char* caption, bool autoEnable, const QList<ItemSpec>& items)
{
    auto* menu = new QMenu(QString::fromUtf8(caption), this);
    menu->setObjectName(QString::fromLatin1(name));
    QAction* menuAction = menu->menuAction();
    menuAction->setObjectName(QString::fromLatin1(name));
    menuAction->setProperty(kAutoEnable, autoEnable);
    menuAction->setProperty(kCommandKey, QString());
    menuAction->setVisible(true);
    addMenu(menu);
    watchMenu(menu);
    for (const ItemSpec& spec : items)
        addItem(spec);
}

QAction* MenuBarMain::addItem(const ItemSpec& spec)
{
    // The parent is looked up anew from the bar for each item, as the tables are written.
    QMenu* parent = nullptr;
    for (QMenu* menu : Menus()) {
        if (menu->objectName() == QLatin1String(spec.parent))
            parent = menu;
    }
    if (parent && spec.header) {
        QMenu* header = nullptr;
        for (QAction* child : parent->actions()) {
            if (child->menu() && child->objectName() == QLatin1String(spec.header))
                header = child->menu();
        }
        parent = header;
    }
    Q_ASSERT(parent);
    if (!parent)
        return nullptr;

    const QString name = QString::fromLatin1(spec.name);
    const QString caption = QString::fromUtf8(spec.caption);
    QAction* action = nullptr;
    if (spec.kind == Kind::Submenu) {
        auto* sub = new QMenu(caption, parent);
        sub->setObjectName(name);
        action = sub->menuAction();
    } else {
        action = new QAction(caption, parent);
    }
    action->setObjectName(name);
    action->setProperty(kAutoEnable, spec.autoEnable);
    if (spec.index >= 0)
        action->setProperty(kIndex, spec.index);
    if (spec.kind == Kind::Separator || caption == QLatin1String("-")) {
        // The caption "-" makes a separator line; some styles would draw the dash beside the line.
        action->setText(QString());
        action->setSeparator(true);
    }
    action->setVisible(true);
    if (spec.shortcut) {
        const QString key = QString::fromUtf8(spec.shortcut);
        action->setProperty(kCommandKey, key);
        action->setShortcut(KeySequenceFor(key));
    }
    switch (spec.kind) {
    case Kind::Quit:
        action->setMenuRole(QAction::QuitRole);
        break;
    case Kind::Prefs:
        action->setMenuRole(QAction::PreferencesRole);
        break;
    case Kind::ApplicationItem:
        action->setMenuRole(QAction::ApplicationSpecificRole);
        break;
    default:
        action->setMenuRole(QAction::NoRole);
        break;
    }
    if (!spec.autoEnable)
        action->setEnabled(false);
    parent->addAction(action);
    if (!action->isSeparator() && !action->menu())
        connect(action, &QAction::triggered, this, [this, action] { onItemTriggered(action); });
    return action;
}

void MenuBarMain::Untitled0()
{
    const char* m = "FileMenu";
    buildMenu(m, "&File", true,
              {
                  {m, nullptr, "FileNewDatabase", "New Database", "Ctrl+N", false},
                  {m, nullptr, "FileOpen", "Open Database...", "Ctrl+O", false},
                  {m, nullptr, "FileOpenHomeDatabase", "Open Home Database", "Ctrl+U", false},
                  {m, nullptr, "FileOpenRecent", "Open Recent", nullptr, true, Kind::Submenu},
                  {m, nullptr, "UntitledSeparator3", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "FileNewCollection", "New Collection...", "", false},
                  {m, nullptr, "FileNewSmartCollection", "New Smart Collection...", "", false},
                  {m, nullptr, "FileNewCollectionfromSelection", "New Collection from Selection...", "", false},
                  {m, nullptr, "UntitledSeparator0", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "FileClose", "&Close", "Ctrl+W", false},
                  {m, nullptr, "FileSave", "&Save", "Ctrl+S", false},
                  {m, nullptr, "FileSaveAs", "Save As...", "Ctrl+Shift+S", false},
                  {m, nullptr, "FileSaveCopyAs", "Save Copy As...", "", true},
                  {m, nullptr, "UntitledSeparator", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "FilePageSetup", "Page Setup...", "Ctrl+Shift+P", false},
                  {m, nullptr, "FilePrint", "Print...", "Ctrl+P", false},
                  {m, nullptr, "UntitledSeparator10", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "FileQuit", "E&xit", "", true, Kind::Quit},
              });
}

void MenuBarMain::Untitled1()
{
    const char* m = "EditMenu";
    buildMenu(m, "&Edit", true,
              {
                  {m, nullptr, "EditUndo", "&Undo", "Ctrl+Z", true},
                  {m, nullptr, "sepEdit", "-", nullptr, true, Kind::Separator, 0},
                  {m, nullptr, "EditCut", "Cu&t", "Ctrl+X", true},
                  {m, nullptr, "EditCopy", "&Copy", "Ctrl+C", true},
                  {m, nullptr, "EditPaste", "&Paste", "Ctrl+V", true},
                  {m, nullptr, "EditClear", "&Delete", "", true},
                  {m, nullptr, "EditSelectAll", "Select &All", "Ctrl+A", true},
                  {m, nullptr, "sepEdit", "-", nullptr, true, Kind::Separator, 1},
                  {m, nullptr, "EditFindSubMenu", "Find", nullptr, false, Kind::Submenu},
                  {m, "EditFindSubMenu", "EditFind", "Find", "Ctrl+F", false},
                  {m, "EditFindSubMenu", "FindNext", "Next", "Ctrl+G", false},
                  {m, "EditFindSubMenu", "FindPrevious", "Previous", "Ctrl+Shift+G", false},
                  {m, nullptr, "EditSpeech", "Speech", nullptr, false, Kind::Submenu},
                  {m, "EditSpeech", "SpeechStartSpeaking", "Start Speaking", "", false},
                  {m, "EditSpeech", "SpeechStopSpeaking", "Stop Speaking", "", false},
                  {m, nullptr, "UntitledSeparator2", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "EditPreferences", "Preferences...", "Ctrl+,", false, Kind::Prefs},
              });
}

void MenuBarMain::Untitled2()
{
    const char* m = "ViewMenu";
    buildMenu(m, "&View", true,
              {
                  {m, nullptr, "ViewAsList", "as List", "Ctrl+1", false},
                  {m, nullptr, "ViewAsGallery", "as Gallery", "Ctrl+2", false},
                  {m, nullptr, "ViewAsCoverFlow", "as Cover Flow", "Ctrl+3", false},
                  {m, nullptr, "UntitledSeparator7", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ViewColumns", "Columns", nullptr, true, Kind::Submenu},
                  {m, nullptr, "ViewSortBy", "Sort By", nullptr, true, Kind::Submenu},
                  {m, nullptr, "ViewListSize", "List Size", nullptr, true, Kind::Submenu},
                  {m, "ViewListSize", "ListSizeSmall", "Small", "", false},
                  {m, "ViewListSize", "ListSizeMedium", "Medium", "", false},
                  {m, "ViewListSize", "ListSizeLarge", "Large", "", false},
                  {m, "ViewListSize", "ListSizeExtraLarge", "Extra Large", "", false},
                  {m, "ViewListSize", "UntitledSeparator1", "-", nullptr, true, Kind::Separator},
                  {m, "ViewListSize", "ListSizeApplytoAllCollections", "Apply to All Collections", "", false},
                  {m, nullptr, "sepView", "-", nullptr, true, Kind::Separator, 0},
                  {m, nullptr, "ViewShowDuplicates", "Show Duplicates", "", false},
                  {m, nullptr, "UntitledSeparator16", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ViewShowLinkstoWeb", "Show Links to Amazon", "", false},
                  {m, nullptr, "ViewShowGridLines", "Show Grid Lines", "", false},
                  {m, nullptr, "ViewShowCustomItemImages", "Show Custom Item Images", "", true},
                  {m, nullptr, "ViewShowCategoryCounts", "Show Collection Counts", "", false},
                  {m, nullptr, "ViewUseSmallCollectionIcons", "Use Small Collection Icons", "", false},
                  {m, nullptr, "UntitledSeparator15", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ViewPrevious", "Previous", "Ctrl+LeftArrow", false},
                  {m, nullptr, "ViewNext", "Next", "Ctrl+RightArrow", false},
                  {m, nullptr, "sepView", "-", nullptr, true, Kind::Separator, 1},
                  {m, nullptr, "ViewHideShowToolbar", "Show Toolbar", "Ctrl+|", false},
                  {m, nullptr, "ViewToolbarView", "Toolbar View", nullptr, true, Kind::Submenu},
                  {m, "ViewToolbarView", "ToolbarViewIcons", "Icons", "", false},
                  {m, "ViewToolbarView", "ToolbarViewIconsText", "Icons && Text", "", false},
                  {m, "ViewToolbarView", "ToolbarViewText", "Text", "", false},
                  {m, "ViewToolbarView", "UntitledSeparator30", "-", nullptr, true, Kind::Separator},
                  {m, "ViewToolbarView", "ToolbarViewSmall", "Small", "", false},
                  {m, nullptr, "ViewCustomizeToolbar", "Customize Toolbar...", "", false},
              });
    // The items that carry a check mark while the program runs.
    for (const char* name : {"ViewAsList", "ViewAsGallery", "ViewAsCoverFlow", "ListSizeSmall", "ListSizeMedium",
                             "ListSizeLarge", "ListSizeExtraLarge", "ToolbarViewIcons", "ToolbarViewIconsText",
                             "ToolbarViewText", "ToolbarViewSmall"}) {
        if (QAction* item = Item(QString::fromLatin1(name)))
            item->setCheckable(true);
    }
}

void MenuBarMain::Untitled3()
{
    const char* m = "ItemMenu";
    buildMenu(m, "Item", true,
              {
                  {m, nullptr, "FileNewItem", "New Item", nullptr, false, Kind::Submenu},
                  {m, "FileNewItem", "NewItemBook", "Book", "Ctrl+Alt+1", false},
                  {m, "FileNewItem", "NewItemMiscellaneous", "Miscellaneous", "Ctrl+Alt+2", false},
                  {m, "FileNewItem", "NewItemMovie", "Movie", "Ctrl+Alt+3", false},
                  {m, "FileNewItem", "NewItemMusic", "Music", "Ctrl+Alt+4", false},
                  {m, "FileNewItem", "NewItemElectronics", "Electronics", "Ctrl+Alt+5", false},
                  {m, "FileNewItem", "NewItemSoftware", "Software", "Ctrl+Alt+6", false},
                  {m, "FileNewItem", "NewItemVideoGame", "Video Game", "Ctrl+Alt+7", false},
                  {m, nullptr, "UntitledSeparator12", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemEdit", "Edit Details", "Ctrl+Return", false},
                  {m, nullptr, "ItemDuplicate", "Duplicate", "Ctrl+D", false},
                  {m, nullptr, "ItemDelete", "Delete...", "Ctrl+BackSpace", false},
                  {m, nullptr, "UntitledSeparator9", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemBulkEdit", "Bulk Edit...", "", false},
                  {m, nullptr, "sepItem", "-", nullptr, true, Kind::Separator, 4},
                  {m, nullptr, "ItemWebFinder", "Search Web for Item...", "Ctrl+Shift+F", false},
                  {m, nullptr, "ItemDownloadItemArtwork", "Download Item Artwork", "", false},
                  {m, nullptr, "ItemClearItemArtwork", "Clear Item Artwork", "", false},
                  {m, nullptr, "UntitledSeparator5", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemViewItemon", "View Item on...", nullptr, false, Kind::Submenu},
                  {m, "ItemViewItemon", "ViewItemonAmazon", "Amazon", "", false},
                  {m, "ItemViewItemon", "ViewItemonBarnesandNobel", "Barnes and Nobel", "", false},
                  {m, "ItemViewItemon", "ViewItemonBestBuy", "Best Buy", "", false},
                  {m, "ItemViewItemon", "ViewItemoneBay", "eBay", "", false},
                  {m, nullptr, "ItemSendItemviaEMail", "Send Item via E-Mail", "Ctrl+I", false},
                  {m, nullptr, "UntitledSeparator11", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemImport", "Import...", "", false},
                  {m, nullptr, "ItemExport", "Export...", "", false},
                  {m, nullptr, "UntitledSeparator8", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemRevealinLibrary", "Reveal in Library", "Ctrl+R", false},
              });
}

void MenuBarMain::Untitled4()
{
    const char* m = "BorrowMenu";
    buildMenu(m, "Borrow", true,
              {
                  {m, nullptr, "BorrowNewBorrower", "New Borrower...", "Ctrl+Shift+N", false},
                  {m, nullptr, "BorrowEditBorrower", "Edit Borrower...", "Ctrl+Shift+Return", false},
                  {m, nullptr, "BorrowDelete", "Delete...", "Ctrl+Shift+Backspace", false},
                  {m, nullptr, "UntitledSeparator13", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "BorrowMarkAsBorrowed", "Mark as Borrowed...", "Ctrl+B", false},
                  {m, nullptr, "ItemRevealBorrower", "Reveal Borrower", "Ctrl+Shift+R", false},
                  {m, nullptr, "UntitledSeparator14", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "ItemInventory", "Inventory Manager", "Ctrl+T", true},
                  {m, nullptr, "BorrowerImportBorrowers", "Import Borrowers...", "", false},
              });
}

void MenuBarMain::Untitled6()
{
    const char* m = "WindowMenu";
    buildMenu(m, "&Window", true,
              {
                  {m, nullptr, "WindowMinimize", "Mi&nimize", "Ctrl+M", false},
                  {m, nullptr, "WindowZoom", "Zoom", "", false},
                  {m, nullptr, "UntitledSeparator6", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "WindowBringAlltoFront", "Bring All to Front", "", false},
                  {m, nullptr, "WindowDivider5", "-", nullptr, false, Kind::Separator},
              });
}

void MenuBarMain::Untitled7()
{
    const char* m = "HelpMenu";
    buildMenu(m, "&Help", true,
              {
                  {m, nullptr, "HelpHelp", "^0 Help", "Ctrl+?", false},
                  {m, nullptr, "HelpReportaBug", "Contact Support...", "", false},
                  {m, nullptr, "HelpDividerSection1", "-", nullptr, true, Kind::Separator},
                  {m, nullptr, "HelpReleaseNotes", "Version History", "", false},
                  {m, nullptr, "HelpDividerSection2", "-", nullptr, false, Kind::Separator},
                  {m, nullptr, "HelpAbout", "About ^0", "", false, Kind::ApplicationItem},
                  {m, nullptr, "HelpDividerSection3", "-", nullptr, false, Kind::ApplicationItem},
                  {m, nullptr, "HelpCheckforUpdates", "Check for Updates", "", false, Kind::ApplicationItem},
                  {m, nullptr, "HelpDividerSection4", "-", nullptr, false, Kind::ApplicationItem},
              });
}

#include "CoreBasicUIWindow.h"
#include "MenuBarMain.h"

#include "AppMenuBarQOZ.h"
#include "ContainerQOZ.h"
#include "FolderItemExtension.h"
#include "PictureQOZ.h"
#include "SmartFolderItemQOZ.h"
#include "MenuItem_Window.h"
#include "WindowListQOZ.h"
#include "WindowQOZ.h"
#include "ccMsgBox.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const QString kTitlePrefix = QStringLiteral("Stackhaven 5 - ");

bool isListed(QWidget* w)
{
    auto* window = qobject_cast<WindowQOZ*>(w);
    return window && window->Frame() == WindowQOZ::FrameDocument && window->isVisible() && !window->IsClosingQOZ()
        && window->IncludeInWindowMenu;
}

// The windows changed since the Window menu was last built.
bool windowMenuStale = false;

// The menu is rebuilt and enabled as it opens when the windows changed meanwhile; connected once
// per menu.
void watchWindowMenu(QMenu* menu)
{
    static const char* const kWatched = "stackhavenWindowMenuWatched";
    if (menu->property(kWatched).toBool())
        return;
    menu->setProperty(kWatched, true);
    QObject::connect(menu, &QMenu::aboutToShow, menu, [] {
        if (!windowMenuStale)
            return;
        CoreBasicUI::WindowMenuCreate();
        CoreBasicUI::WindowMenuEnable();
    });
}

} // namespace

namespace CoreBasicUI {

QColor DarkHighlightColor = QColor(0, 0, 0);
QColor InactiveHighlightColor = QColor(0, 0, 0);

void WindowMenuCreate()
{
    QMenu* menu = AppMenuBarQOZ::FindMenu(QStringLiteral("WindowMenu"));
    if (!menu)
        return;
    windowMenuStale = false;
    watchWindowMenu(menu);
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (auto* entry = qobject_cast<MenuItem_Window*>(items.at(i))) {
            menu->removeAction(entry);
            entry->deleteLater();
        }
    }
    for (QWidget* w : WindowListQOZ::Windows()) {
        if (!isListed(w))
            continue;
        auto* window = static_cast<WindowQOZ*>(w);
        auto* entry = new MenuItem_Window(menu);
        QString title = window->windowTitle();
        if (title.startsWith(kTitlePrefix))
            title = title.mid(kTitlePrefix.size());
        entry->setText(MenuBarMain::CaptionFromName(title));
        entry->setCheckable(true);
        entry->setChecked(false);
        entry->setData(window->HandleQOZ());
        entry->setEnabled(false);
        menu->addAction(entry);
    }
}

void WindowMenuChanged()
{
    windowMenuStale = true;
    if (QMenu* menu = AppMenuBarQOZ::FindMenu(QStringLiteral("WindowMenu")))
        watchWindowMenu(menu);
}

void WindowMenuEnable()
{
    QSet<qint64> front;
    QHash<qint64, WindowQOZ*> live;
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (!isListed(windows.at(i)))
            continue;
        auto* window = static_cast<WindowQOZ*>(windows.at(i));
        if (i == 0 && !window->IsMinimizedQOZ())
            front.insert(window->HandleQOZ());
        live.insert(window->HandleQOZ(), window);
    }
    if (QAction* preferences = AppMenuBarQOZ::FindMenuItem(QStringLiteral("EditPreferences")))
        preferences->setEnabled(true);

    QMenu* menu = AppMenuBarQOZ::FindMenu(QStringLiteral("WindowMenu"));
    if (!menu)
        return;
    QAction* bringAll = AppMenuBarQOZ::FindMenuItem(QStringLiteral("WindowBringAlltoFront"));
    const QList<QAction*> items = menu->actions();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        if (auto* entry = qobject_cast<MenuItem_Window*>(items.at(i))) {
            WindowQOZ* window = live.value(entry->TagQOZ(), nullptr);
            if (!window)
                continue; // closed since the last rebuild; the next rebuild removes it
            entry->setChecked(!window->IsMinimizedQOZ() && front.contains(window->HandleQOZ()));
            entry->setText(MenuBarMain::CaptionFromName(window->windowTitle()));
            entry->setEnabled(true);
        }
        if (bringAll)
            bringAll->setEnabled(true);
    }
}

void ActivateApplication()
{
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        auto* window = qobject_cast<WindowQOZ*>(windows.at(i));
        // Only windows that are showing: a window that was hidden on purpose stays hidden.
        if (window && window->isVisible())
            window->Win32BringSelfForemostQOZ();
    }
}

bool ParentsEnabledQOZ(const QWidget* control)
{
    for (const QWidget* current = control; current; current = current->isWindow() ? nullptr : current->parentWidget()) {
        if (!current->testAttribute(Qt::WA_ForceDisabled))
            continue;
        return false;
    }
    return true;
}

QList<QWidget*> FindContainers(const QWidget* window)
{
    QList<QWidget*> panes;
    if (!window)
        return panes;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if ((qobject_cast<ContainerQOZ*>(w) || qobject_cast<ccMsgBox*>(w)) && w->window() == window)
            panes.append(w);
    }
    return panes;
}

PictureQOZ GetFileIconRetina(SmartFolderItemQOZ* item, qint64 size, const PictureQOZ& fallback)
{
    if (!item)
        return fallback;
    const FolderItem file = item->GetFile();
    if (file.isNull() || !file.exists())
        return fallback;
    const qint64 clamped = std::clamp<qint64>(size, 1, 1024);
    const QImage icon = FolderItemExtension::IconQOZ(file, clamped);
    if (icon.isNull())
        return fallback;
    return PictureQOZ(icon, FolderItemExtension::IconQOZ(file, clamped * 2));
}

qint64 SortDirectionToIntegerQOZ(SortDirectionQOZ direction)
{
    switch (direction) {
    case SortDirectionQOZ::Ascending:
        return 1;
    case SortDirectionQOZ::Descending:
        return -1;
    default:
        return 0;
    }
}

SortDirectionQOZ SortDirectionFromIntegerQOZ(qint64 value)
{
    if (value == 1)
        return SortDirectionQOZ::Ascending;
    if (value == -1)
        return SortDirectionQOZ::Descending;
    return SortDirectionQOZ::None;
}

void RepaintForActivationQOZ(const QList<QWidget*>& controls)
{
    for (qsizetype i = controls.size() - 1; i >= 0; --i) {
        QWidget* control = controls.at(i);
        if (control->inherits("UtilityButtonBar") || control->inherits("CanvasQOZ"))
            control->update();
        else if (auto* list = qobject_cast<QAbstractItemView*>(control))
            list->viewport()->update();
        else if (qobject_cast<QToolButton*>(control))
            control->update();
    }
}

void CollectControlsQOZ(QWidget* parent, QList<QWidget*>& out)
{
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType())
            continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow())
            continue;
        out.append(w);
        if (qobject_cast<ContainerQOZ*>(w) || qobject_cast<QToolBar*>(w) || qobject_cast<QMenuBar*>(w)
            || qobject_cast<QStatusBar*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)
            || qobject_cast<QAbstractSpinBox*>(w))
            continue;
        CollectControlsQOZ(w, out);
    }
}

} // namespace CoreBasicUI

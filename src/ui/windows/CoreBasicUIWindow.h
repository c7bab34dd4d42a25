#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QWidget;
class SmartFolderItemQOZ;
class WindowQOZ;
struct PictureQOZ;

// The window side of the program-wide interface operations: the Window menu, bringing the program
// to the front, the update-check and rating entry points, and control helpers.
namespace CoreBasicUI {

// ---- Window menu ----
// Rebuilds the window entries of the Window menu ("WindowMenu") from the open document windows.
void WindowMenuCreate();
// The windows changed (one opened, came to the front, went behind or closed): the Window menu is
// rebuilt and enabled when it next shows. Rebuilt at once, or at every bringing up to date of the
// menus (each change of focus), opening many windows would rebuild it for all of them once per
// window.
void WindowMenuChanged();
// Enables live entries, checks the front window's, refreshes their texts, enables Bring All to
// Front and Preferences. The shell calls it when it brings its menus up to date.
void WindowMenuEnable();

// ---- activation ----
// Raises every window of the program, the frontmost last; hidden windows stay hidden.
void ActivateApplication();

// ---- control helpers ----
bool ParentsEnabledQOZ(const QWidget* control);
QList<QWidget*> FindContainers(const QWidget* window);
// The system icon of the referenced file at size and twice size; fallback when there is none.
PictureQOZ GetFileIconRetina(SmartFolderItemQOZ* item, qint64 size, const PictureQOZ& fallback);

enum class SortDirectionQOZ { Descending = -1, None = 0, Ascending = 1 };
qint64 SortDirectionToIntegerQOZ(SortDirectionQOZ direction);
SortDirectionQOZ SortDirectionFromIntegerQOZ(qint64 value);

// The selection colours of focused and unfocused lists; set once at start-up.
extern QColor DarkHighlightColor;
extern QColor InactiveHighlightColor;

// Repaints the controls whose look follows the window's active state (drawn canvases, lists,
// tool buttons), last control first.
void RepaintForActivationQOZ(const QList<QWidget*>& controls);

// Appends the controls inside parent, depth first: every child widget that is not a window of its
// own. It does not look inside panes (they list their own controls), nor inside the window's bars
// or composite widgets (combo boxes, item views, spin boxes), whose parts are not controls.
void CollectControlsQOZ(QWidget* parent, QList<QWidget*>& out);

} // namespace CoreBasicUI

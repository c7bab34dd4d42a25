#pragma once

#include <QImage>
#include <QPointer>
#include <QToolBar>

#include <memory>

class ButtonInterfaceQOZ;
class QMainWindow;
class QActionGroup;
class CrossToolbarItemQOZ;
class CrossToolbarQOZ;

// The toolbar that shows a window's buttons: one action per button description, named after the
// description's identifier, reporting its presses to its ButtonInterface. Toggle buttons are
// checkable actions in one exclusive group (at most one pushed, none allowed).
class PlToolbarQOZ : public QToolBar
{
    Q_OBJECT

public:
    explicit PlToolbarQOZ(QWidget* parent = nullptr);

    // A window's fixed toolbar along its top edge: not movable, no show/hide entry of its own, text
    // under 32-point pictures, no context menu; hidden until its buttons are built.
    static PlToolbarQOZ* AddToWindowQOZ(QMainWindow* window);

    // Receiver of the button events, set by the front before the first button is added.
    ButtonInterfaceQOZ* ButtonInterface = nullptr;

    // Appends the button of a description: the identifier as its name, the caption with every "&"
    // doubled (shown as written), the tag as its data, the icon at both resolutions. A separator or
    // space description adds a separator or spacer.
    QAction* AddItemQOZ(CrossToolbarQOZ* owner, const std::shared_ptr<CrossToolbarItemQOZ>& item);

    // The picture a description's button shows at a scale: the selected icon while highlighted (when
    // there is one), else the icon; the twin above 1. Null when there is none.
    static QImage CreateImageQOZ(double scale, const CrossToolbarItemQOZ& item);

    // The actions that are buttons (not separators or spacers), in toolbar order.
    QList<QAction*> ButtonActionsQOZ() const;

    // The group of the toggle buttons.
    QActionGroup* ToggleGroupQOZ() const { return mToggles; }

private:
    QActionGroup* mToggles = nullptr;
};

#include "MenuItem_Window.h"

#include "WindowListQOZ.h"
#include "WindowQOZ.h"

MenuItem_Window::MenuItem_Window(QObject* parent)
    : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] { Action(); });
}

bool MenuItem_Window::Action()
{
    const qint64 tag = TagQOZ();
    for (QWidget* w : WindowListQOZ::Windows()) {
        auto* window = qobject_cast<WindowQOZ*>(w);
        if (window && window->HandleQOZ() == tag) {
            window->Show(QString(), false);
            // Choosing a window from the menu brings it to the front even while the program is in front.
            window->raise();
            window->activateWindow();
            WindowListQOZ::BringToFront(window);
            return true;
        }
    }
    return false;
}

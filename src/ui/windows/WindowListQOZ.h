#pragma once

#include <QList>

class QWidget;

// The application's windows, front to back. Qt keeps no such order, so it is kept here from the
// windows' activations and showings: index 0 is the window that was activated or shown last.
// Windows that were never shown follow the others in creation order.
namespace WindowListQOZ {

// Starts watching the application's windows; called by every WindowQOZ, safe to call again.
void Install();

// The live top-level windows, front first.
QList<QWidget*> Windows();
int WindowCount();
// The window at index (0 is the frontmost), nullptr outside the list.
QWidget* Window(int index);

// Moves a window to the front of the list (it was raised or activated).
void BringToFront(QWidget* window);

} // namespace WindowListQOZ

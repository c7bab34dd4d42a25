#pragma once

#include "LibraryContents.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AnchoredControlsQOZ;
class LendingHost;
class QEvent;
class QLabel;
class QMimeData;
class QTimer;
class QWidget;
class SidebarListbox;
class TK3DragItemData;
class TextFieldUndo;
class WindowQOZ;

// What the lending windows share: their bold small labels, list settings, the case-free ID key,
// the reading of typed amounts, the checks and handling of a drop of the program's own drag
// payload, their placement and the finding of the open ones.
namespace LendingWindowParts {

// IDs compare without letter case.
QString KeyOf(const QString& uid);

// A bold label in the small system font, one line, plain text.
QLabel* SmallInfoLabel(const QString& text, QWidget* parent);

// The settings both lending lists share: one selected row at most, 22-point rows, type-ahead in
// column 0, no row dragging, no column resizing.
void SetUpList(SidebarListbox* list);

// Spreads the list's columns by widths (SidebarListbox::SetColumnWidths: pixels, "N%" or "*")
// now and whenever the list changes its size.
void KeepColumnWidths(SidebarListbox* list, const QString& widths);

// Sizes window so that its content area below the menu bar (and toolbars) has that size.
void SizeContent(QWidget* window, QWidget* content, const QSize& size);

// The amount a fee field holds (TextFieldUndo::AmountQOZ): its text read as a paste of it is, so
// "7,50" typed under English settings is 7.50. The fields show "." as the decimal mark once their
// text is taken, so what is shown reads back the same.
double ReadAmount(const TextFieldUndo* field);
// An amount as the fee fields show it: two decimals, "." as the mark, no grouping.
QString AmountText(double value);

// Whether a drag carries a payload of this run that a window of host may take (it came from the
// same library window).
bool AcceptsDrop(const QMimeData* data, LendingHost* host);

// Appends to uids, in their order, the IDs of dropped that it does not hold yet (IDs compare
// without case) and that qualify (qualifies gets the ID's KeyOf; every ID qualifies without it).
// Answers how many were appended.
qsizetype AppendNewUIDs(QStringList& uids, const QStringList& dropped,
                        const std::function<bool(const QString& key)>& qualifies = {});

// The borrower and item records a list row may carry as its tag.
LibraryContents::BorrowerPtr BorrowerOf(const QVariant& tag);
LibraryContents::ItemPtr ItemOf(const QVariant& tag);

// The drag events of a list's viewport that takes the program's own drags: a drag that
// AcceptsDrop for host and that wanted accepts is taken, and its drop goes to drop (true: taken).
// True for the drag events, which are handled; false for every other event.
bool TakeDragEvent(QEvent* event, LendingHost* host, const std::function<bool(const TK3DragItemData&)>& wanted,
                   const std::function<bool(const QMimeData*)>& drop);

// The set-up every lending window shares: deleted once closed, the title, a close box, the
// minimise and maximise boxes as asked, and the program's menu bar.
void SetUpWindow(WindowQOZ* window, const QString& title, bool minimizeBox, bool maximizeBox);

// Centres window on the screen of host's library window (the primary screen without one).
void CentreOnHostScreen(QWidget* window, LendingHost& host);

// Of windows, those not closed for sure that belong to host (every one when host is none);
// hostOf: the window's library window.
template <class Window>
QList<Window*> OpenOf(const QList<Window*>& windows, const LendingHost* host, LendingHost* (Window::*hostOf)() const)
{
    QList<Window*> found;
    for (Window* window : windows) {
        if (!window->ClosedForSureQOZ && (!host || (window->*hostOf)() == host))
            found.append(window);
    }
    return found;
}

} // namespace LendingWindowParts

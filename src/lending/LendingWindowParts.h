#pragma once

#include "LibraryContents.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class AnchoredControlsQOZ;
class PictureQOZ;
class LendingHost;
class QLabel;
class QMimeData;
class QWidget;
class SidebarListbox;
class ThreadQOZ;
class QTimer;

// What the lending windows share: their bold small labels, list settings, the case-free ID key,
// the reading of typed amounts, and the checks of a drop of the program's own drag payload.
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

// A typed amount: an optional sign, then the digits with "." as the decimal mark; 0 when the text
// does not start with a number. The fields show "." too, so what is shown reads back the same.
double ReadAmount(const QString& text);
// An amount as the fee fields show it: two decimals, "." as the mark, no grouping.
QString AmountText(double value);

// Whether a drag carries a payload of this run that a window of host may take (it came from the
// same library window).
bool AcceptsDrop(const QMimeData* data, LendingHost* host);

// The borrower and item records a list row may carry as its tag.
LibraryContents::BorrowerPtr BorrowerOf(const QVariant& tag);
LibraryContents::ItemPtr ItemOf(const QVariant& tag);

// One tick of a picture loader's timer: the pictures the loader has finished (taken by take, by
// record ID) go to the rows of list whose record they belong to (uidOfRow: the row's record ID,
// none for a row without one). True once the loader has ended: the caller then lets it go.
bool ServicePictureLoader(ThreadQOZ* loader, const std::function<QHash<QString, PictureQOZ>()>& take,
                          SidebarListbox* list, const std::function<std::optional<QString>(qint64 row)>& uidOfRow);

} // namespace LendingWindowParts

#pragma once

#include "ProjectImagesToolbar.h"
#include "WindowQOZ.h"

#include <QList>
#include <QPointer>

#include <memory>

class CrossToolbarItemQOZ;
class CrossToolbarQOZ;
class PlToolbarQOZ;
class QStackedWidget;

// A window of a library window whose pages are switched by a toolbar of page buttons: the import,
// export and borrower import windows. It holds the page stack (550 x 500 points), the toolbar and
// its buttons, and the library window it belongs to ("wParentLibraryQOZ"). It is deleted on close
// and keeps the library window open while it refuses to close ("GuardedCloseQOZ"); what a page
// shows and when the window may close are the subclass's.
class ToolbarPagesWindowQOZ : public WindowQOZ
{
    Q_OBJECT

public:
    struct PageButton {
        const char* identifier;
        const char* caption;
        ProjectImages::ToolbarBase picture;
    };

    ~ToolbarPagesWindowQOZ() override;

    // A toolbar button was pressed.
    virtual void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item) = 0;

    QStackedWidget* panMain = nullptr;
    CrossToolbarQOZ* xToolbar = nullptr;
    PlToolbarQOZ* xWinToolbar = nullptr;

protected:
    ToolbarPagesWindowQOZ(QWidget* parent, const QString& title, QList<PageButton> pages);

    // Builds the page buttons, between two flexible spaces, and fits the window to them.
    void BuildPageToolbar(const QString& identifier, qint64 viewMode, qint64 viewSize);
    // The page whose button is item's; -1 for any other.
    qint64 PageIndexOf(const std::shared_ptr<CrossToolbarItemQOZ>& item) const;
    // Highlights the page's button; an index outside the pages changes nothing.
    void HighlightPageButton(qint64 index);

    // The library window this window belongs to; none once it is gone.
    QWidget* HostWindowQOZ() const { return mHostWindow; }
    void SetHostWindowQOZ(QWidget* window);

private:
    QList<PageButton> mPages;
    QPointer<QWidget> mHostWindow;
};

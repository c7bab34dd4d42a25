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
// shows and when the window may close are the subclass's. Pages may run work of their own side by
// side; when one run ends, the window decides once for all of them whether it closes.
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

    // How a page's run ended.
    struct RunEnd {
        bool hadErrors = false;
        bool stopped = false;
        // The window was asked to close while the run went on.
        bool wantsClose = false;
    };
    // A page's run has ended and the page has let it go. A close asked for during the run goes on
    // as asked (the window's own close guard then stops the next run still going). A run stopped
    // or failed leaves the window open. A finished run closes the window of page
    // (CloseAfterFinishedRun); a page outside such a window closes its window.
    static void RunEndedOnPage(QWidget* page, const RunEnd& end);
    // A page's run finished: the window closes, unless another page's run is still going. Then
    // that page is shown as it stands, with its run's progress (it is not set up anew: that would
    // put back what its run was started from), and the window stays open until the last run ends.
    void CloseAfterFinishedRun();
    // True while a page of the window holds a run that has not ended.
    bool RunGoingQOZ() const;
    // True where window is such a window whose run is going: it keeps its library open, and the
    // program running, without being asked to close, since asked it would stop its run, which
    // would then end, cut short, as a finished one while the close or the quit was dropped. It is
    // brought forward with the system's alert, and its run goes on to its end.
    static bool KeptOpenByItsRun(QWidget* window);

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
    // True while the page at index holds a run that has not ended.
    virtual bool PageRuns(int index) const;

    // The library window this window belongs to; none once it is gone.
    QWidget* HostWindowQOZ() const { return mHostWindow; }
    void SetHostWindowQOZ(QWidget* window);

private:
    QList<PageButton> mPages;
    QPointer<QWidget> mHostWindow;
};

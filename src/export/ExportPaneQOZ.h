#pragma once

#include "ContainerQOZ.h"

#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;
class ThreadQOZ;

// One page of the export window. The window configures it each time its page is chosen, asks it
// whether it holds an export thread before closing, and tells it when the window closes if it was
// configured since the window opened. The pages
// whose exports are not built yet stay empty pages of this class.
class ExportPaneQOZ : public ContainerQOZ
{
    Q_OBJECT

public:
    explicit ExportPaneQOZ(QWidget* parent = nullptr);

    virtual void ConfigureControls() {}
    // The page's running export, set from its start until its end has been taken.
    virtual ThreadQOZ* ExportThread() const { return nullptr; }
    // The export window is closing (told only to a page that was configured).
    virtual void PaneClosing() {}

protected:
    // How a page's export ended.
    struct RunEnd {
        bool hadErrors = false;
        bool stopped = false;
        bool wantsClose = false;
    };
    // One tick of a page's poll of its export thread: the thread's status and progress go to the
    // progress page; once the thread has ended, the poll stops, the options page returns, an error
    // is shown (the thread still held, so a close meanwhile is only noted) and the end is told.
    static std::optional<RunEnd> ServiceExportThread(ThreadQOZ& thread, QTimer* poll, QStackedWidget* pages,
                                                     QLabel* status, QProgressBar* progress);
    // After the end is taken: a run whose window asked to close closes the export window; a
    // finished export closes it too, unless another page still exports (that run goes on, and the
    // window closes when it has finished).
    void CloseWindowAfter(const RunEnd& end);
};

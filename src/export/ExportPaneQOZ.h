#pragma once

#include "ContainerQOZ.h"
#include "ToolbarPagesWindowQOZ.h"

#include "FolderItem.h"
#include "LibraryContents.h"

#include <optional>

class ExportHost;
class PopupMenuQOZ;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class ThreadQOZ;

// One page of the export window, and the worker page every export builds on: its options page
// (page 0 of panMain, filled by the subclass) and its progress page (page 1: status, bar, Stop).
// A run started with StartExport is polled by the page's timer, which shows the status the worker
// hands over; once the worker has ended, the options page returns, an error is shown, the
// subclass takes its end (RunEnded) and lets the thread go, and the window closes when that is
// due. The window configures the page each time it is chosen, asks it whether it holds an export
// thread before closing, and tells it when the window closes if it was configured since the
// window opened.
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

    void btnImportStop_Action();
    void tmrCheckThreadFinished_Action();

    QStackedWidget* panMain = nullptr;
    QWidget* pageOptions = nullptr;
    QWidget* pageProgress = nullptr;
    QPushButton* btnImportStop = nullptr;
    QLabel* lblBigText = nullptr;
    QProgressBar* progImporting = nullptr;
    QTimer* tmrCheckThreadFinished = nullptr;

protected:
    // The library window of the export window that holds the page; none once it is gone.
    ExportHost* Host() const;
    // The start every export shares, once the page's own checks have passed: the library window,
    // what the user chose in the save dialog (suggested: the document's name and suffix), and the
    // items to choose from: the selection when the setting selectedOnlyKey says so, otherwise every
    // item. None when the library window is gone or the dialog was cancelled, and none, said in a
    // message, for the document of a library open in the program or, when the export replaces a
    // folder (replacesFolder), a folder that holds one: the page stays as it was.
    struct ExportStart {
        ExportHost* library = nullptr;
        FolderItem destination;
        QList<LibraryContents::ItemPtr> candidates;
    };
    std::optional<ExportStart> ChooseDestination(const QString& suffix, const QString& selectedOnlyKey,
                                                 bool replacesFolder = false) const;
    // The page's sort popup: a click opens the field menu in place of its own list, and the field
    // chosen becomes the default of the setting sortKey until the program quits.
    void UseSortPopup(PopupMenuQOZ* popup, const QString& sortKey);
    // Shows the stored sort field in the sort popup, enabled or not.
    void LoadSortPopup(bool enabled);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // How a page's export ended.
    using RunEnd = ToolbarPagesWindowQOZ::RunEnd;
    // Shows the progress page, enables Stop, starts the thread the subclass holds (ExportThread)
    // and then the poll.
    void StartExport(ThreadQOZ& thread);
    // The run has ended and its error, if any, was shown; the thread is still held.
    virtual void RunEnded(const RunEnd& end) { Q_UNUSED(end) }
    // Lets the ended thread go: ExportThread answers none from now on.
    virtual void ReleaseExportThread() {}

private:
    PopupMenuQOZ* mSortPopup = nullptr;
    QString mSortKey;

    // One tick of the poll: the thread's status and progress go to the progress page; once the
    // thread has ended, the poll stops, the options page returns, an error is shown (the thread
    // still held, so a close meanwhile is only noted) and the end is told.
    std::optional<RunEnd> serviceExportThread(ThreadQOZ& thread);
};

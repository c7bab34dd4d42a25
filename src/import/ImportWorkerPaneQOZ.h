#pragma once

#include "ImportPaneQOZ.h"

#include <QList>

#include <memory>

class ImportHost;
class TK3Record;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QWidget;

// An import page that runs one worker thread at a time: its options page (page 0, filled by the
// subclass) and its progress page (page 1: status, bar, Stop). While the worker runs, the page's
// poll timer (and the worker's own wake-up as it pauses) shows the status the worker hands over;
// once the worker has ended, the page takes its items into the library, shows its error, brings
// the options page back and closes the import window when that is due.
class ImportWorkerPaneQOZ : public ImportPaneQOZ
{
    Q_OBJECT

public:
    explicit ImportWorkerPaneQOZ(QWidget* parent = nullptr);
    // A worker still running is stopped and waited for before it is released.
    ~ImportWorkerPaneQOZ() override;

    ThreadQOZ* ImportThread() const override { return xThreadImport.get(); }

    QStackedWidget* panMain = nullptr;
    QWidget* pageOptions = nullptr;
    QWidget* pageProgress = nullptr;
    QPushButton* btnImportStop = nullptr;
    QLabel* lblBigText = nullptr;
    QProgressBar* progImporting = nullptr;
    QTimer* tmrCheckThreadFinished = nullptr;

    void btnImportStop_Action();
    void tmrCheckThreadFinished_Action();

protected:
    // Shows the progress page, enables Stop, holds the thread, starts it and then the poll timer.
    void StartImport(std::unique_ptr<ThreadQOZ> thread);
    // Hands the ended worker's items to the library (host may be null when the library is gone).
    virtual void TakeOver(ThreadQOZ& thread, ImportHost* host) = 0;
    // What the user is told once the run has ended, after its error message if it had one (empty:
    // nothing).
    virtual QString CompletionNote(const ThreadQOZ& thread) const = 0;

    // What TakeOver does for most pages: the new items into the library, the worker's list emptied.
    static void TakeNewRecords(ImportHost* host, QList<std::shared_ptr<TK3Record>>& records);

    std::unique_ptr<ThreadQOZ> xThreadImport;
    // How the worker's hand-overs are answered. At once (the default): each pause as soon as the
    // worker waits in it, and for a frame's time the ones that follow, for workers that hand over
    // once per item. Otherwise one hand-over per tick of the poll timer, for workers that hand
    // over only on their status throttle, which a faster answer does not speed up.
    bool AnswerPausesAtOnce = true;

private:
    void finishImport();

    bool mFinishing = false;
};

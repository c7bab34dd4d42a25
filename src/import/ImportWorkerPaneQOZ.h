#pragma once

#include "ImportPaneQOZ.h"

#include <memory>

class ImportHost;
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
    // What the user is told after a run without error (empty: nothing).
    virtual QString CompletionNote(const ThreadQOZ& thread) const = 0;

    std::unique_ptr<ThreadQOZ> xThreadImport;

private:
    void finishImport();

    bool mFinishing = false;
};

#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class FolderItem;

// Base of every worker thread. The worker runs truly in parallel with the interface, so the
// status fields are shared by one rule: the worker writes them, and publishes them only by pausing
// at its hand-over point (PauseForReason); the owner's polling timer reads them while the worker is
// paused (or after it has ended) and then resumes it. The two requests that travel the other way
// (AskedToStop, WantsToCloseWindow) are atomic and may be written by the owner at any time.
//
// A subclass implements Run(). Owners must let a thread object go only after it has ended:
// StopAndWait() asks it to stop, ends any pause and waits. A subclass whose Run() uses its own
// members calls StopAndWait() in its destructor, because the base destructor runs after those
// members are gone.
class ThreadQOZ : public QThread
{
    Q_OBJECT

public:
    enum class ThreadStateQOZ { NotRunning, Running, Paused };

    // What the owner's polling timer did on one tick (ServicePause).
    enum class ServiceResult { Nothing, Handled, Ended };

    explicit ThreadQOZ(QObject* parent = nullptr);
    ~ThreadQOZ() override;

    // Requests written by the interface.
    std::atomic<bool> WantsToCloseWindow{false};
    std::atomic<bool> AskedToStop{false};

    // Status written by the worker; read by the interface only while the worker is paused.
    QString LastMajorStatus;
    qint64 ProgressMaximum = 0;
    qint64 ProgressValue = 0;
    QString LastMinorStatus;
    qint64 PauseReason = 0;
    bool PauseReasonFinished = false;

    // True once Run() returned normally; false when it was cut short by an exception.
    std::atomic<bool> Finished{false};
    // True from construction until the thread starts running.
    std::atomic<bool> Fresh{true};

    bool SpotlightBegan = false;
    QStringList SpotlightResults;
    QString SpotlightQuery;

    bool HadErrors = false;
    QString ErrorMessage;

    // Worker side. Hands the status to the interface, at most once per 250,000 microseconds
    // unless forced; returns once the interface has read it (or at once when held back).
    void RequestGUIUpdate(bool force);
    // Worker side. Records the reason and waits until the interface resumes the thread or a stop
    // is requested.
    virtual void PauseForReason(qint64 reason);

    // Owner side, main thread. One step of the metadata search the worker waits for; this
    // platform has no metadata search, so the search ends at once without results.
    void HandlePausedSpotlight(const FolderItem* scope);

    // Owner side. Asks the worker to stop at its next check and ends a pause it is waiting in.
    void AskToStop();
    // Owner side. Asks the worker to stop and waits until its thread has ended. Called from within
    // ServicePause's handler (or a message box it shows), it ends the hand-over first, so the
    // worker can stop; the handler must not read the status after that.
    void StopAndWait();
    // Owner side. Ends the current pause.
    void Resume();

    ThreadStateQOZ State() const;
    bool IsPaused() const;

    // Owner side: one tick of the polling timer. When the worker waits for a reason that has not
    // been handled, calls handler(PauseReason) while the worker stays paused, then marks the reason
    // handled and resumes the worker, unless that pause already ended (the handler resumed it, or
    // stopped or deleted the thread): a later pause is left for the next tick. Answers Ended once
    // the thread is no longer running (after waiting for it, so its fields are safe to read).
    ServiceResult ServicePause(const std::function<void(qint64 reason)>& handler);
    // Owner side: ServicePause, then, for a worker that hands over again and again (once per item),
    // the pauses that follow quickly: for up to sliceMicroseconds it waits briefly, without
    // sleeping, for each next pause and hands it over too. Such a worker then costs neither a trip
    // through the event loop nor a wake-up of either thread per hand-over, while the owner still
    // returns to its event loop at least once a slice. Stops early when the handler stops or
    // deletes the thread.
    ServiceResult ServicePauses(const std::function<void(qint64 reason)>& handler, qint64 sliceMicroseconds);

signals:
    // Emitted by the worker once it waits in a pause, so an owner can answer at once instead of at
    // its next poll (connect it queued).
    void Paused();

protected:
    // The worker's body.
    virtual void Run() {}

    // The microsecond clock of the throttle; monotonic.
    virtual double CurrentMicroseconds() const;

    // Default for ErrorMessage when Run() ends with an exception that says nothing.
    static QString UnexpectedErrorText();

private:
    void run() final;
    void resumeLocked();
    // Owner side: waits up to maxMicroseconds, without sleeping, for a pause not yet handled or for
    // the end of Run(); true when one came.
    bool waitForNextPause(qint64 maxMicroseconds);

    double GUILastUpdateMicroseconds = 0;
    mutable QMutex pauseMutex;
    QWaitCondition pauseCondition;
    std::atomic<bool> paused{false}; // written under pauseMutex; read without it only to wait briefly
    bool ownerWatching = false;       // the owner waits in waitForNextPause: no Paused signal is due
    std::atomic<bool> runEnded{false};
    quint64 pauseSerial = 0;          // counts the worker's pauses
    bool handing = false;             // the owner is reading the status of pause handingSerial
    quint64 handingSerial = 0;
    QThread* handingThread = nullptr; // the thread running the hand-over's handler
    // Cleared when the object is destroyed: a handler that deleted its thread leaves nothing to tidy.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

#include "ThreadQOZ.h"

#include "AlternateSignalStack.h"
#include "Logging.h"

#include <chrono>
#include <exception>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {
// How long a paused worker sleeps before it looks at AskedToStop again, for owners that set the
// flag directly instead of calling AskToStop().
constexpr unsigned long kStopPollMs = 50;
constexpr double kUpdateIntervalMicroseconds = 250000.0;
// How long a worker whose owner watches waits for the answer, and the owner for the next pause,
// before falling back to sleeping (the worker) or to the event loop (the owner).
constexpr qint64 kWorkerSpinMicroseconds = 200;
constexpr qint64 kOwnerGapMicroseconds = 500;
// Spinning gives way to other threads after this long, so that the two sides never keep each
// other off a single processor.
constexpr qint64 kBusySpinMicroseconds = 20;

qint64 nowMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Spins until done() or the time is up; true when done() became true.
template <class Done>
bool spinUntil(qint64 maxMicroseconds, Done done)
{
    const qint64 start = nowMicroseconds();
    for (unsigned round = 0;; ++round) {
        if (done())
            return true;
        const qint64 spent = nowMicroseconds() - start;
        if (spent >= maxMicroseconds)
            return false;
        if (spent < kBusySpinMicroseconds) {
#if defined(__x86_64__) || defined(__i386__)
            for (int i = 0; i < 16; ++i)
                _mm_pause();
#endif
        } else {
            std::this_thread::yield();
        }
    }
}
} // namespace

ThreadQOZ::ThreadQOZ(QObject* parent)
    : QThread(parent)
{
    Fresh = true;
}

ThreadQOZ::~ThreadQOZ()
{
    // Never destroy a running QThread: ask it to stop and wait for it.
    StopAndWait();
    *alive = false;
}

void ThreadQOZ::run()
{
    AlternateSignalStack::EnsureForCurrentThread();
    Fresh = false;
    runEnded = false;
    try {
        Run();
        Finished = true;
    } catch (const std::exception& e) {
        // An exception must not leave the thread: the owner shows the error instead.
        HadErrors = true;
        const QString what = QString::fromUtf8(e.what()).trimmed();
        ErrorMessage = what.isEmpty() ? UnexpectedErrorText() : UnexpectedErrorText() + QStringLiteral("\n\n") + what;
        qCWarning(lcStackhaven) << "Worker thread ended with an exception:" << what;
    } catch (...) {
        HadErrors = true;
        ErrorMessage = UnexpectedErrorText();
        qCWarning(lcStackhaven) << "Worker thread ended with an unknown exception";
    }
    runEnded = true;
}

QString ThreadQOZ::UnexpectedErrorText()
{
    return QStringLiteral("The operation could not be completed because of an unexpected error.");
}

double ThreadQOZ::CurrentMicroseconds() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart).count()) / 1000.0;
}

void ThreadQOZ::RequestGUIUpdate(bool force)
{
    if (!force) {
        if (!(CurrentMicroseconds() > GUILastUpdateMicroseconds + kUpdateIntervalMicroseconds))
            return;
    }
    GUILastUpdateMicroseconds = CurrentMicroseconds();
    PauseForReason(-1);
}

void ThreadQOZ::PauseForReason(qint64 reason)
{
    if (QThread::currentThread() != this) {
        // Only the worker may wait for the interface; anyone else waiting here would never be resumed.
        qCWarning(lcStackhaven) << "PauseForReason called outside its worker thread; ignored";
        return;
    }
    QMutexLocker lock(&pauseMutex);
    PauseReason = reason;
    PauseReasonFinished = false;
    paused = true;
    const quint64 serial = ++pauseSerial;
    // An owner waiting for this pause in waitForNextPause sees it without a signal, and answers
    // within microseconds: the worker waits for it without sleeping first. Otherwise the pause is
    // announced, outside the lock; the owner may already have answered when it gets the lock back.
    const bool watched = ownerWatching;
    lock.unlock();
    if (watched)
        spinUntil(kWorkerSpinMicroseconds, [this] { return !paused.load(std::memory_order_acquire) || AskedToStop.load(); });
    else
        emit Paused();
    lock.relock();
    while (paused) {
        // A stop request ends the wait, but never while the owner is reading this pause's status.
        if (AskedToStop.load() && !(handing && handingSerial == serial))
            break;
        pauseCondition.wait(&pauseMutex, kStopPollMs);
    }
    paused = false;
}

void ThreadQOZ::resumeLocked()
{
    paused = false;
    pauseCondition.wakeAll();
}

void ThreadQOZ::Resume()
{
    QMutexLocker lock(&pauseMutex);
    resumeLocked();
}

void ThreadQOZ::AskToStop()
{
    AskedToStop = true;
    QMutexLocker lock(&pauseMutex);
    pauseCondition.wakeAll();
}

void ThreadQOZ::StopAndWait()
{
    AskedToStop = true;
    {
        QMutexLocker lock(&pauseMutex);
        // Called from the hand-over's own handler: the hand-over ends here, or the worker could
        // never stop and this wait would never return.
        if (handing && handingThread == QThread::currentThread())
            handing = false;
        pauseCondition.wakeAll();
    }
    if (QThread::currentThread() != this)
        wait();
}

bool ThreadQOZ::IsPaused() const
{
    QMutexLocker lock(&pauseMutex);
    return paused;
}

ThreadQOZ::ThreadStateQOZ ThreadQOZ::State() const
{
    if (!isRunning())
        return ThreadStateQOZ::NotRunning;
    return IsPaused() ? ThreadStateQOZ::Paused : ThreadStateQOZ::Running;
}

void ThreadQOZ::HandlePausedSpotlight(const FolderItem* scope)
{
    Q_UNUSED(scope)
    // No metadata search service on this platform: treat the query as one that cannot be created.
    QMutexLocker lock(&pauseMutex);
    if (!paused)
        return;
    SpotlightBegan = true;
    PauseReasonFinished = true;
    resumeLocked();
}

ThreadQOZ::ServiceResult ThreadQOZ::ServicePause(const std::function<void(qint64 reason)>& handler)
{
    if (!isRunning()) {
        wait(); // orders the worker's last writes before the owner's reads
        return ServiceResult::Ended;
    }

    qint64 reason = 0;
    quint64 serial = 0;
    {
        QMutexLocker lock(&pauseMutex);
        if (!paused || handing || PauseReasonFinished)
            return ServiceResult::Nothing;
        handing = true;
        serial = handingSerial = pauseSerial;
        handingThread = QThread::currentThread();
        reason = PauseReason;
    }

    // The worker stays paused while `handing` is set, so its fields are safe to read here even if
    // the handler runs a nested event loop (a message box). Afterwards only the pause that was
    // serviced is marked and resumed: when the handler ended it itself, the worker may already
    // wait in its next pause, which the next tick hands over. A handler that deleted the thread
    // leaves nothing to do.
    struct Release {
        ThreadQOZ* self;
        std::shared_ptr<bool> alive;
        quint64 serial;
        ~Release()
        {
            if (!*alive)
                return;
            QMutexLocker lock(&self->pauseMutex);
            if (self->handing && self->handingSerial == serial)
                self->handing = false;
            if (self->paused && self->pauseSerial == serial) {
                self->PauseReasonFinished = true;
                self->resumeLocked();
            }
        }
    } release{this, alive, serial};
    if (handler)
        handler(reason);
    return ServiceResult::Handled;
}

bool ThreadQOZ::waitForNextPause(qint64 maxMicroseconds)
{
    {
        QMutexLocker lock(&pauseMutex);
        ownerWatching = true;
    }
    spinUntil(maxMicroseconds, [this] { return paused.load(std::memory_order_acquire) || runEnded.load(); });
    QMutexLocker lock(&pauseMutex);
    ownerWatching = false;
    // A pause that began while the owner watched sent no signal: it is answered now, or never.
    return (paused && !handing && !PauseReasonFinished) || runEnded;
}

ThreadQOZ::ServiceResult ThreadQOZ::ServicePauses(const std::function<void(qint64 reason)>& handler,
                                                  qint64 sliceMicroseconds)
{
    const qint64 start = nowMicroseconds();
    // A handler may delete the thread: then nothing of it may be touched any more.
    const std::shared_ptr<bool> living = alive;
    ServiceResult result = ServicePause(handler);
    while (result == ServiceResult::Handled && *living && !AskedToStop && nowMicroseconds() - start < sliceMicroseconds) {
        if (!waitForNextPause(kOwnerGapMicroseconds))
            break;
        const ServiceResult next = ServicePause(handler);
        if (next == ServiceResult::Nothing)
            break;
        result = next;
    }
    return result;
}

#include "ThreadQOZ.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// Reports every step with a forced hand-over and gathers a result the owner reads at the end.
class CountingWorker : public ThreadQOZ
{
public:
    explicit CountingWorker(int steps)
        : steps(steps)
    {
    }
    ~CountingWorker() override { StopAndWait(); }

    QList<int> results;
    int steps;

protected:
    void Run() override
    {
        ProgressMaximum = steps;
        for (int i = 1; i <= steps && !AskedToStop; ++i) {
            results.append(i * i);
            LastMajorStatus = QStringLiteral("Step %1").arg(i);
            LastMinorStatus = QStringLiteral("%1 of %2").arg(i).arg(steps);
            ProgressValue = i;
            RequestGUIUpdate(true);
        }
    }
};

class ThrowingWorker : public ThreadQOZ
{
protected:
    void Run() override
    {
        LastMajorStatus = QStringLiteral("Reading");
        throw std::runtime_error("disk on fire");
    }
};

// Pauses for a reason nobody handles, then records whether it came back.
class WaitingWorker : public ThreadQOZ
{
public:
    ~WaitingWorker() override { StopAndWait(); }
    std::atomic<bool> cameBack{false};

protected:
    void Run() override
    {
        PauseForReason(42);
        cameBack = true;
    }
};

// A worker with a clock the test sets, to check the throttle without timing.
class ClockedWorker : public ThreadQOZ
{
public:
    ~ClockedWorker() override { StopAndWait(); }
    std::atomic<double> now{0};
    std::atomic<int> pauses{0};
    std::function<void(ClockedWorker*)> body;

    void PauseForReason(qint64 reason) override
    {
        ++pauses;
        ThreadQOZ::PauseForReason(reason);
    }

protected:
    double CurrentMicroseconds() const override { return now.load(); }
    void Run() override
    {
        if (body)
            body(this);
    }
};

struct Seen {
    QString major;
    QString minor;
    qint64 value;
    qint64 maximum;
};

} // namespace

class tst_ThreadQOZ : public QObject
{
    Q_OBJECT

private slots:
    void progressAndResultsArriveIntact();
    void exceptionBecomesError();
    void emptyRunFinishes();
    void otherPauseReasonIsHandedToOwner();
    void stopRequestEndsPause();
    void stopFlagWrittenDirectlyEndsPause();
    void destroyingPausedThreadWaitsForIt();
    void throttleHoldsBackUnforcedUpdates();
    void spotlightEndsAtOnce();
    void pauseOutsideWorkerDoesNotBlock();
    void handlerThatEndsThePauseLosesNoHandOver_data();
    void handlerThatEndsThePauseLosesNoHandOver();
    void stoppingFromTheHandlerReturns_data();
    void stoppingFromTheHandlerReturns();
    void pausesAnsweredInARunArriveWithoutAPoll_data();
    void pausesAnsweredInARunArriveWithoutAPoll();
};

void tst_ThreadQOZ::handlerThatEndsThePauseLosesNoHandOver_data()
{
    QTest::addColumn<bool>("spotlight");
    QTest::newRow("Resume") << false;
    QTest::newRow("HandlePausedSpotlight") << true;
}

void tst_ThreadQOZ::handlerThatEndsThePauseLosesNoHandOver()
{
    // The handler ends the pause itself; the worker may be in its next pause before the handler
    // returns, and that pause must still reach the owner.
    QFETCH(bool, spotlight);
    const int steps = 1000;
    CountingWorker worker(steps);
    QList<qint64> seen;
    bool ended = false;
    QTimer poll;
    poll.setInterval(0);
    connect(&poll, &QTimer::timeout, this, [&] {
        const auto result = worker.ServicePause([&](qint64) {
            seen.append(worker.ProgressValue);
            if (spotlight)
                worker.HandlePausedSpotlight(nullptr);
            else
                worker.Resume();
            QThread::yieldCurrentThread();
        });
        if (result == ThreadQOZ::ServiceResult::Ended) {
            poll.stop();
            ended = true;
        }
    });
    worker.start();
    poll.start();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QCOMPARE(seen.size(), steps);
    for (int i = 0; i < steps; ++i)
        QCOMPARE(seen[i], qint64(i + 1));
}

void tst_ThreadQOZ::stoppingFromTheHandlerReturns_data()
{
    QTest::addColumn<bool>("destroy");
    QTest::addColumn<bool>("inARun");
    QTest::newRow("StopAndWait") << false << false;
    QTest::newRow("delete") << true << false;
    QTest::newRow("StopAndWait in a run") << false << true;
    QTest::newRow("delete in a run") << true << true;
}

void tst_ThreadQOZ::stoppingFromTheHandlerReturns()
{
    // A window closed from a message box its pause handler shows stops or deletes the thread there.
    QFETCH(bool, destroy);
    QFETCH(bool, inARun);
    auto* worker = new CountingWorker(1000000);
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->IsPaused(), 20000);
    bool handled = false;
    const auto service = [&](const std::function<void(qint64)>& handler) {
        return inARun ? worker->ServicePauses(handler, 1000000) : worker->ServicePause(handler);
    };
    const auto result = service([&](qint64) {
        handled = true;
        if (destroy) {
            delete worker;
            worker = nullptr;
        } else {
            worker->StopAndWait();
            QVERIFY(worker->isFinished());
        }
    });
    QVERIFY(handled);
    QCOMPARE(result, ThreadQOZ::ServiceResult::Handled);
    if (worker) {
        QVERIFY(worker->AskedToStop);
        QCOMPARE(worker->ServicePause(nullptr), ThreadQOZ::ServiceResult::Ended);
        QVERIFY(worker->results.size() < 1000000);
        delete worker;
    }
}

void tst_ThreadQOZ::pausesAnsweredInARunArriveWithoutAPoll_data()
{
    QTest::addColumn<qint64>("slice");
    QTest::newRow("one pause a time") << qint64(0);
    QTest::newRow("short runs") << qint64(300);
    QTest::newRow("one long run") << qint64(60000000);
}

void tst_ThreadQOZ::pausesAnsweredInARunArriveWithoutAPoll()
{
    // The owner is woken only by the worker's Paused signal and its end, as a page is: a pause the
    // owner was waiting for when its run ended sends no signal, and must still be answered.
    QFETCH(qint64, slice);
    const int steps = 3000;
    CountingWorker worker(steps);
    QList<qint64> seen;
    bool ended = false;
    const auto answer = [&] {
        const auto result = worker.ServicePauses([&](qint64) { seen.append(worker.ProgressValue); }, slice);
        if (result == ThreadQOZ::ServiceResult::Ended)
            ended = true;
    };
    // Answers still queued when the test ends go with this receiver.
    QObject owner;
    connect(&worker, &ThreadQOZ::Paused, &owner, answer, Qt::QueuedConnection);
    connect(&worker, &QThread::finished, &owner, answer, Qt::QueuedConnection);
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 60000);
    QCOMPARE(seen.size(), steps);
    for (int i = 0; i < steps; ++i)
        QCOMPARE(seen[i], qint64(i + 1));
}

void tst_ThreadQOZ::progressAndResultsArriveIntact()
{
    const int steps = 60;
    CountingWorker worker(steps);
    QVERIFY(worker.Fresh);
    QList<Seen> seen;
    bool ended = false;

    QTimer poll;
    poll.setInterval(1);
    connect(&poll, &QTimer::timeout, this, [&] {
        const auto result = worker.ServicePause([&](qint64 reason) {
            QCOMPARE(reason, -1);
            seen.append({worker.LastMajorStatus, worker.LastMinorStatus, worker.ProgressValue,
                         worker.ProgressMaximum});
        });
        if (result == ThreadQOZ::ServiceResult::Ended) {
            poll.stop();
            ended = true;
        }
    });
    worker.start();
    poll.start();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 20000);

    QVERIFY(worker.Finished);
    QVERIFY(!worker.Fresh);
    QVERIFY(!worker.HadErrors);
    // Every forced update reached the owner, in order, with fields that belong together.
    QCOMPARE(seen.size(), steps);
    for (int i = 0; i < steps; ++i) {
        QCOMPARE(seen[i].value, i + 1);
        QCOMPARE(seen[i].maximum, steps);
        QCOMPARE(seen[i].major, QStringLiteral("Step %1").arg(i + 1));
        QCOMPARE(seen[i].minor, QStringLiteral("%1 of %2").arg(i + 1).arg(steps));
    }
    QCOMPARE(worker.results.size(), steps);
    QCOMPARE(worker.results.last(), steps * steps);
}

void tst_ThreadQOZ::exceptionBecomesError()
{
    ThrowingWorker worker;
    worker.start();
    QVERIFY(worker.wait(20000));
    QCOMPARE(worker.ServicePause(nullptr), ThreadQOZ::ServiceResult::Ended);
    QVERIFY(worker.HadErrors);
    QVERIFY(!worker.Finished);
    QVERIFY(worker.ErrorMessage.contains(QStringLiteral("disk on fire")));
}

void tst_ThreadQOZ::emptyRunFinishes()
{
    ThreadQOZ worker;
    worker.start();
    QVERIFY(worker.wait(20000));
    QVERIFY(worker.Finished);
    QVERIFY(!worker.HadErrors);
    QCOMPARE(worker.State(), ThreadQOZ::ThreadStateQOZ::NotRunning);
}

void tst_ThreadQOZ::otherPauseReasonIsHandedToOwner()
{
    WaitingWorker worker;
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.IsPaused(), 20000);
    QCOMPARE(worker.State(), ThreadQOZ::ThreadStateQOZ::Paused);
    QVERIFY(!worker.PauseReasonFinished);

    qint64 handled = 0;
    QCOMPARE(worker.ServicePause([&](qint64 reason) { handled = reason; }), ThreadQOZ::ServiceResult::Handled);
    QCOMPARE(handled, 42);
    QVERIFY(worker.wait(20000));
    QVERIFY(worker.cameBack);
    QVERIFY(worker.PauseReasonFinished);
    QVERIFY(worker.Finished);
}

void tst_ThreadQOZ::stopRequestEndsPause()
{
    WaitingWorker worker;
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.IsPaused(), 20000);
    // Nobody services the pause; a stop request alone must let the worker end.
    worker.AskToStop();
    QVERIFY(worker.wait(20000));
    QVERIFY(worker.cameBack);
    QVERIFY(worker.AskedToStop);
}

void tst_ThreadQOZ::stopFlagWrittenDirectlyEndsPause()
{
    WaitingWorker worker;
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.IsPaused(), 20000);
    worker.AskedToStop = true;
    QVERIFY(worker.wait(20000));
    QVERIFY(worker.cameBack);
}

void tst_ThreadQOZ::destroyingPausedThreadWaitsForIt()
{
    auto* worker = new WaitingWorker;
    worker->start();
    QTRY_VERIFY_WITH_TIMEOUT(worker->IsPaused(), 20000);
    delete worker; // must neither hang nor destroy a running thread
}

void tst_ThreadQOZ::throttleHoldsBackUnforcedUpdates()
{
    ClockedWorker worker;
    std::atomic<int> step{0};
    std::atomic<bool> go{false};
    // Each step waits for the test to set the clock, then makes one unforced or forced request.
    worker.body = [&](ClockedWorker* self) {
        const bool forced[] = {false, false, false, true, false, false};
        for (int i = 0; i < 6; ++i) {
            while (!go.load() && !self->AskedToStop)
                QThread::msleep(1);
            go = false;
            self->RequestGUIUpdate(forced[i]);
            step = i + 1;
        }
    };
    auto runStep = [&](double clock) {
        const int before = step.load();
        worker.now = clock;
        go = true;
        QElapsedTimer guard;
        guard.start();
        while (step.load() == before && guard.elapsed() < 20000) {
            worker.ServicePause(nullptr);
            QThread::msleep(1);
        }
        QCOMPARE(step.load(), before + 1);
    };
    worker.start();
    runStep(250000);            // not more than 0 + 250,000: held back
    QCOMPARE(worker.pauses.load(), 0);
    runStep(250001);            // passes
    QCOMPARE(worker.pauses.load(), 1);
    runStep(350001);            // 100,000 later: held back
    QCOMPARE(worker.pauses.load(), 1);
    runStep(400000);            // forced: passes and restarts the window
    QCOMPARE(worker.pauses.load(), 2);
    runStep(650000);            // exactly 250,000 after the forced one: held back
    QCOMPARE(worker.pauses.load(), 2);
    runStep(650001);
    QCOMPARE(worker.pauses.load(), 3);
    QVERIFY(worker.wait(20000));
}

void tst_ThreadQOZ::spotlightEndsAtOnce()
{
    ClockedWorker worker;
    worker.body = [](ClockedWorker* self) {
        self->SpotlightQuery = QStringLiteral("kind:movie");
        self->PauseForReason(9);
    };
    worker.start();
    QTRY_VERIFY_WITH_TIMEOUT(worker.IsPaused(), 20000);
    worker.HandlePausedSpotlight(nullptr);
    QVERIFY(worker.wait(20000));
    QVERIFY(worker.SpotlightBegan);
    QVERIFY(worker.PauseReasonFinished);
    QVERIFY(worker.SpotlightResults.isEmpty());
}

void tst_ThreadQOZ::pauseOutsideWorkerDoesNotBlock()
{
    ThreadQOZ worker;
    worker.PauseForReason(3); // from the main thread: must return instead of waiting forever
    QVERIFY(!worker.IsPaused());
}

QTEST_MAIN(tst_ThreadQOZ)
#include "tst_ThreadQOZ.moc"

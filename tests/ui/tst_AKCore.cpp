#include "AKCore.h"
#include "AKEasing.h"
#include "AKFrameTarget.h"
#include "AKFrameTask.h"
#include "AKMoveTask.h"
#include "AKTask.h"
#include "RuntimeException.h"

#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <QtTest>

namespace {

// A task that records what the engine does with it and completes after a number of frames.
class CountingTask : public AKTask
{
public:
    CountingTask(QObject* item, int framesToRun, QStringList* log, const QString& name)
        : framesToRun(framesToRun), log(log), name(name)
    {
        SetItem(item);
    }
    void Perform(bool final) override
    {
        if (final)
            *log << name + QStringLiteral(" final");
        else
            ++frames;
    }
    bool HasCompleted() override { return frames >= framesToRun; }
    int frames = 0;

protected:
    void Started() override { *log << name + QStringLiteral(" started"); }

private:
    int framesToRun;
    QStringList* log;
    QString name;
};

class FrameView : public QWidget, public AKFrameTarget
{
public:
    QList<qint64> shown;
    void ChangeFrame(qint64 index, const QImage&) override { shown << index; }
};

// Runs ticks until the engine is idle (or a bound is reached), one frame period apart.
void runUntilIdle(int maxTicks = 200)
{
    for (int i = 0; i < maxTicks && AKCore::TaskTimer(); ++i) {
        QTest::qWait(int(AKCore::FramePeriod() / 1000) + 1);
    }
}

} // namespace

class tst_AKCore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (const auto& task : QList<std::shared_ptr<AKTask>>(AKCore::Tasks()))
            AKCore::Cancel(task);
        runUntilIdle();
        AKCore::FPS = 32;
    }

    void rectangles()
    {
        const AKCore::AKRect rect = AKCore::CreateRect(10, 20, 300, 400);
        QCOMPARE(rect.Left, 20);
        QCOMPARE(rect.Top, 10);
        QCOMPARE(rect.Width, 400);
        QCOMPARE(rect.Height, 300);
        QCOMPARE(AKCore::FramePeriod(), 31250.0);
    }

    void identifiersHaveTwelveDigitsFromOne()
    {
        QObject item;
        QStringList log;
        for (int i = 0; i < 20; ++i) {
            CountingTask task(&item, 1, &log, QString());
            QVERIFY(task.UniqueID() >= 100000000000LL && task.UniqueID() <= 199999999999LL);
        }
    }

    void itemMustBeGiven()
    {
        QVERIFY_THROWS_EXCEPTION(NilObjectException, AKMoveTask(nullptr));
        QObject item;
        QStringList log;
        CountingTask task(&item, 1, &log, QString());
        QVERIFY_THROWS_EXCEPTION(NilObjectException, task.SetItem(nullptr));
        QCOMPARE(task.Item(), &item);
    }

    void tasksOfOneItemQueueAndOthersRunTogether()
    {
        QObject window;
        QObject other;
        QStringList log;
        auto first = std::make_shared<CountingTask>(&window, 2, &log, QStringLiteral("first"));
        auto second = std::make_shared<CountingTask>(&window, 1, &log, QStringLiteral("second"));
        auto third = std::make_shared<CountingTask>(&window, 1, &log, QStringLiteral("third"));
        auto parallel = std::make_shared<CountingTask>(&other, 1, &log, QStringLiteral("parallel"));
        AKCore::Run(first);
        AKCore::Run(second);
        AKCore::Run(third);
        AKCore::Run(parallel);
        QVERIFY(AKCore::TaskTimer());
        QCOMPARE(AKCore::Tasks().size(), 2);
        AKCore::Tick();
        // Started and performed on the same tick, in list order.
        QCOMPARE(log.mid(0, 2), (QStringList{QStringLiteral("first started"), QStringLiteral("parallel started")}));
        QCOMPARE(first->frames, 1);
        runUntilIdle();
        QVERIFY(!AKCore::TaskTimer());
        QVERIFY(log.indexOf(QStringLiteral("first final")) < log.indexOf(QStringLiteral("second started")));
        QVERIFY(log.indexOf(QStringLiteral("second final")) < log.indexOf(QStringLiteral("third started")));
        QVERIFY(log.contains(QStringLiteral("third final")));
    }

    void framesArePacedByTheFrameRate()
    {
        QObject item;
        QStringList log;
        auto task = std::make_shared<CountingTask>(&item, 1000, &log, QStringLiteral("t"));
        AKCore::Run(task);
        AKCore::Tick();
        AKCore::Tick();
        AKCore::Tick();
        QCOMPARE(task->frames, 1);
        AKCore::Cancel(task);
    }

    void cancelDropsListedTaskWithItsQueue()
    {
        QObject item;
        QStringList log;
        auto listed = std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("listed"));
        auto queued = std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("queued"));
        bool completed = false;
        listed->OnCompleteAction = [&](AKTask&) { completed = true; };
        AKCore::Run(listed);
        AKCore::Run(queued);
        AKCore::Cancel(listed);
        QVERIFY(AKCore::Tasks().isEmpty());
        QVERIFY(AKCore::TaskTimer()); // stopped by the next tick, not at once
        AKCore::Tick();
        QVERIFY(!AKCore::TaskTimer());
        QVERIFY(!completed);
        QVERIFY(log.isEmpty());
    }

    // A task waiting behind another used to stay in that queue when cancelled and ran later.
    void cancelTakesAQueuedTaskOutOfItsQueue()
    {
        QObject item;
        QStringList log;
        auto listed = std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("listed"));
        auto cancelled = std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("cancelled"));
        auto after = std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("after"));
        AKCore::Run(listed);
        AKCore::Run(cancelled);
        AKCore::Run(after);
        AKCore::Cancel(cancelled);
        runUntilIdle();
        QVERIFY(!log.join(QLatin1Char(' ')).contains(QStringLiteral("cancelled")));
        QVERIFY(log.contains(QStringLiteral("listed final")));
        QVERIFY(log.contains(QStringLiteral("after final")));
        // Cancelling a task that never ran changes nothing.
        AKCore::Cancel(std::make_shared<CountingTask>(&item, 1, &log, QStringLiteral("never")));
        QVERIFY(AKCore::Tasks().isEmpty());
    }

    void easingEnds_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i <= 30; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }

    void easingEnds()
    {
        QFETCH(int, index);
        const double d = 250000;
        QVERIFY(qAbs(AKEasing::getEaseValue(index, 0, 10, 90, d) - 10) < 1e-6);
        QVERIFY(qAbs(AKEasing::getEaseValue(index, d, 10, 90, d) - 100) < 1e-6);
        QCOMPARE(AKEasing::getEaseValue(index, d / 3, 7, 0, d), 7.0);
    }

    void easingValues()
    {
        QCOMPARE(AKEasing::getEaseValue(1, 50, 0, 100, 100), 25.0);
        QCOMPARE(AKEasing::getEaseValue(0, 50, 0, 100, 100), 50.0);
        QCOMPARE(AKEasing::getEaseValue(31, 50, 5, 100, 100), 0.0);
        QCOMPARE(AKEasing::getEaseValue(-1, 50, 5, 100, 100), 0.0);
        QCOMPARE(AKEasing::easeInQuad(200, 0, 100, 100), 400.0);
        QVERIFY(AKEasing::easeInBack(10, 0, 100, 100) < 0);
        bool overshoot = false;
        for (int t = 1; t < 100; ++t)
            overshoot |= AKEasing::easeOutElastic(t, 0, 100, 100) > 100;
        QVERIFY(overshoot);
        QCOMPARE(AKEasing::easeInExpo(0, 3, 100, 100), 3.0);
        QCOMPARE(AKEasing::easeOutExpo(100, 3, 100, 100), 103.0);
    }

    void moveTaskEndsExactlyOnTarget()
    {
        QWidget parent;
        parent.resize(400, 400);
        auto* control = new QWidget(&parent);
        control->setGeometry(10, 10, 50, 50);
        QList<QRect> seen;
        auto task = std::make_shared<AKMoveTask>(control, AKCore::CreateRect(30, 20, 100, 200), 0.15, 1);
        bool completed = false;
        task->OnCompleteAction = [&](AKTask&) { completed = true; };
        AKCore::Run(task);
        for (int i = 0; i < 100 && AKCore::TaskTimer(); ++i) {
            QTest::qWait(15);
            seen << control->geometry();
        }
        QVERIFY(completed);
        QCOMPARE(control->geometry(), QRect(20, 30, 200, 100));
        QVERIFY(seen.size() > 3);
        // Ease-in: the first steps move slowly.
        QVERIFY(seen.first().width() < 200);
    }

    void moveTaskWithoutTargetStaysPut()
    {
        QWidget parent;
        auto* control = new QWidget(&parent);
        control->setGeometry(5, 6, 7, 8);
        auto task = std::make_shared<AKMoveTask>(control);
        task->Duration = 0.05;
        AKCore::Run(task);
        runUntilIdle();
        QCOMPARE(control->geometry(), QRect(5, 6, 7, 8));
    }

    // A window that a size limit keeps from reaching the animated size still switches panes: the
    // switch comes with the completion of the move, not with a size check.
    void paneSwitchHappensWhenTheMoveCompletes()
    {
        QWidget window;
        window.setGeometry(100, 100, 300, 200);
        window.setMaximumSize(350, 250);
        auto* pages = new QStackedWidget(&window);
        pages->addWidget(new QWidget);
        pages->addWidget(new QWidget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect client = window.geometry();
        AKCore::Animate(&window, AKCore::CreateRect(client.top(), client.left(), 600, 500), 0.1, 1,
                        [&](AKTask&) { pages->setCurrentIndex(1); });
        runUntilIdle();
        QTRY_COMPARE(pages->currentIndex(), 1);
        QVERIFY(window.width() <= 350);
    }

    void twoAnimationsOfOneWindowRunInTurn()
    {
        QWidget window;
        window.setGeometry(50, 50, 100, 100);
        AKCore::Animate(&window, AKCore::CreateRect(50, 50, 150, 150), 0.05, 1);
        AKCore::Animate(&window, AKCore::CreateRect(50, 50, 120, 300), 0.05, 1);
        QCOMPARE(AKCore::Tasks().size(), 1);
        runUntilIdle();
        QCOMPARE(window.geometry().size(), QSize(300, 120));
    }

    void frameTaskStepsAndCompletes()
    {
        FrameView view;
        auto task = AKCore::NewFrameTask(&view);
        task->Frames = {QImage(1, 1, QImage::Format_ARGB32), QImage(1, 1, QImage::Format_ARGB32),
                        QImage(1, 1, QImage::Format_ARGB32), QImage(1, 1, QImage::Format_ARGB32)};
        task->Duration = 0.2;
        task->Looping = false;
        AKCore::Run(task);
        runUntilIdle();
        QCOMPARE(view.shown, (QList<qint64>{1, 2, 3}));
        QVERIFY(task->HasCompleted());
    }

    void taskOfDeletedItemIsDropped_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("frame task") << "frame";
        QTest::newRow("looping frame task") << "looping";
        QTest::newRow("move task") << "move";
    }

    // A view or window deleted while it animates: its task ends with it, with the tasks queued
    // behind it, and no completion is called for it.
    void taskOfDeletedItemIsDropped()
    {
        QFETCH(QString, kind);
        auto* view = new FrameView;
        view->setGeometry(0, 0, 40, 40);
        std::shared_ptr<AKTask> task;
        if (kind == QLatin1String("move")) {
            task = std::make_shared<AKMoveTask>(view, AKCore::CreateRect(0, 0, 80, 80), 0.1, 0);
        } else {
            auto frames = AKCore::NewFrameTask(view);
            frames->Frames = {QImage(1, 1, QImage::Format_ARGB32), QImage(1, 1, QImage::Format_ARGB32),
                              QImage(1, 1, QImage::Format_ARGB32), QImage(1, 1, QImage::Format_ARGB32)};
            frames->Duration = 0.2;
            frames->Looping = kind == QLatin1String("looping");
            task = frames;
        }
        bool completed = false;
        task->OnCompleteAction = [&](AKTask&) { completed = true; };
        QStringList log;
        auto queued = std::make_shared<CountingTask>(view, 1, &log, QStringLiteral("queued"));
        AKCore::Run(task);
        AKCore::Run(queued);
        AKCore::Tick();
        delete view;
        runUntilIdle(50);
        QVERIFY(AKCore::Tasks().isEmpty());
        QVERIFY(!AKCore::TaskTimer());
        QVERIFY(!completed);
        QVERIFY(log.isEmpty());
    }

    // A completion that deletes the item of another task completing in the same tick.
    void noCompletionAfterItsItemWentInTheSameTick()
    {
        QStringList log;
        auto* first = new QObject;
        QObject second;
        auto victim = std::make_shared<CountingTask>(first, 1, &log, QStringLiteral("victim"));
        auto killer = std::make_shared<CountingTask>(&second, 1, &log, QStringLiteral("killer"));
        bool victimCompleted = false;
        victim->OnCompleteAction = [&](AKTask&) { victimCompleted = true; };
        killer->OnCompleteAction = [&](AKTask&) { delete first; };
        AKCore::Run(victim);
        AKCore::Run(killer);
        AKCore::Tick();
        QVERIFY(!victimCompleted);
        QVERIFY(!log.contains(QStringLiteral("victim final")));
        QVERIFY(log.contains(QStringLiteral("killer final")));
        QVERIFY(AKCore::Tasks().isEmpty());
    }

    void loopingFrameTaskWrapsUntilCancelled()
    {
        FrameView view;
        auto task = AKCore::NewFrameTask(&view);
        task->Frames = {QImage(1, 1, QImage::Format_ARGB32), QImage(1, 1, QImage::Format_ARGB32),
                        QImage(1, 1, QImage::Format_ARGB32)};
        task->Duration = 0.09;
        AKCore::Run(task);
        QTRY_VERIFY(view.shown.size() >= 5);
        AKCore::Cancel(task);
        QCOMPARE(view.shown.mid(0, 5), (QList<qint64>{1, 2, 0, 1, 2}));
    }
};

QTEST_MAIN(tst_AKCore)
#include "tst_AKCore.moc"

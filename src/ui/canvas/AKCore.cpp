#include "AKCore.h"

#include "AKFrameTask.h"
#include "AKMoveTask.h"
#include "AKTask.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace AKCore {

qint64 FPS = 32;

namespace {

QList<std::shared_ptr<AKTask>>& taskList()
{
    static QList<std::shared_ptr<AKTask>> tasks;
    return tasks;
}

QPointer<QTimer>& timer()
{
    static QPointer<QTimer> taskTimer;
    return taskTimer;
}

} // namespace

const QList<std::shared_ptr<AKTask>>& Tasks()
{
    return taskList();
}

QTimer* TaskTimer()
{
    return timer();
}

double Microseconds()
{
    // The monotonic clock counts from the machine's start, so a task's first frame (its last frame
    // time still 0) is always due, and no reading is 0 ("not started").
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return double(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) + 1000000.0;
}

double FramePeriod()
{
    return 1000000.0 / double(FPS);
}

void Start()
{
    if (timer())
        return;
    auto* taskTimer = new QTimer();
    taskTimer->setInterval(10);
    taskTimer->setSingleShot(false);
    QObject::connect(taskTimer, &QTimer::timeout, taskTimer, &Tick);
    timer() = taskTimer;
    taskTimer->start();
}

void Stop()
{
    if (QTimer* taskTimer = timer()) {
        taskTimer->stop();
        // The tick that stops the timer runs inside its timeout.
        taskTimer->deleteLater();
    }
    timer() = nullptr;
}

void Run(const std::shared_ptr<AKTask>& task)
{
    if (!task)
        return;
    if (!timer())
        Start();
    for (const auto& listed : taskList()) {
        if (listed->Item() == task->Item()) {
            listed->SetNextTask(task);
            return;
        }
    }
    taskList().append(task);
}

void Cancel(const std::shared_ptr<AKTask>& task)
{
    if (!task)
        return;
    auto& tasks = taskList();
    bool listed = false;
    for (qsizetype i = tasks.size() - 1; i >= 0; --i) {
        if (tasks.at(i) == task) {
            tasks.removeAt(i);
            listed = true;
        }
    }
    if (listed)
        return;
    // A task waiting behind another would otherwise still run later.
    for (const auto& running : tasks) {
        if (running->RemoveFromQueue(task.get()))
            return;
    }
}

void Tick()
{
    auto& tasks = taskList();
    // A task whose window or view was deleted is dropped with the tasks queued behind it (they
    // animate the same item): a frame task on it would never complete and keep the timer running,
    // and a completion call would reach code that expects its item alive.
    tasks.removeIf([](const std::shared_ptr<AKTask>& task) { return task->ItemGone(); });
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const std::shared_ptr<AKTask> task = tasks.at(i);
        if (task->ItemGone())
            continue;
        if (!task->HasStarted())
            task->Start();
        const double period = FramePeriod();
        if (Microseconds() - task->LastFrameTime >= period) {
            task->Perform(false);
            task->LastFrameTime = Microseconds();
        }
    }
    const qsizetype count = tasks.size();
    for (qsizetype i = count - 1; i >= 0; --i) {
        if (i >= tasks.size())
            continue;
        const std::shared_ptr<AKTask> task = tasks.at(i);
        // A frame or an earlier completion in this tick may have deleted the item.
        if (task->ItemGone()) {
            tasks.removeAt(i);
            continue;
        }
        if (!task->HasCompleted())
            continue;
        task->Perform(true);
        tasks.removeAt(i);
        if (task->NextTask())
            Run(task->NextTask());
        if (task->OnCompleteAction)
            task->OnCompleteAction(*task);
    }
    if (tasks.isEmpty())
        Stop();
}

AKRect CreateRect(qint64 top, qint64 left, qint64 height, qint64 width)
{
    AKRect rect;
    rect.Left = left;
    rect.Top = top;
    rect.Width = width;
    rect.Height = height;
    return rect;
}

AKRect AKBounds(const QWidget* widget)
{
    if (!widget)
        return AKRect();
    const QRect g = widget->geometry();
    return AKRect{g.x(), g.y(), g.width(), g.height()};
}

void SetAKBounds(QWidget* widget, const AKRect& rect)
{
    if (!widget)
        return;
    widget->setGeometry(int(rect.Left), int(rect.Top), int(qMax<qint64>(rect.Width, 0)),
                        int(qMax<qint64>(rect.Height, 0)));
}

std::shared_ptr<AKMoveTask> Animate(QWidget* window, const AKRect& rect, double duration, qint64 easing,
                                    AKCompletionDelegate onComplete)
{
    auto task = NewMoveTask(window);
    task->Duration = duration;
    task->NewRect = rect;
    task->EasingMethod = easing;
    task->OnCompleteAction = std::move(onComplete);
    Run(task);
    return task;
}

std::shared_ptr<AKMoveTask> NewMoveTask(QWidget* window)
{
    return std::make_shared<AKMoveTask>(window);
}

std::shared_ptr<AKFrameTask> NewFrameTask(AKFrameTarget* target)
{
    return std::make_shared<AKFrameTask>(target);
}

} // namespace AKCore

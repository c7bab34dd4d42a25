#pragma once

#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>

class AKTask;
class AKFrameTask;
class AKFrameTarget;
class AKMoveTask;
class QTimer;
class QWidget;

// The animation engine: the running tasks, one shared timer that drives them at one frame rate,
// and a queue per animated item, so that two tasks never fight over one window or control. All on
// the main thread. The timer exists only while tasks run.
namespace AKCore {

// A rectangle in points.
struct AKRect
{
    qint64 Left = 0;
    qint64 Top = 0;
    qint64 Width = 0;
    qint64 Height = 0;
    bool operator==(const AKRect&) const = default;
};

// Called with a task when it completes.
using AKCompletionDelegate = std::function<void(AKTask& task)>;

// Frames per second of every task (32 unless changed).
extern qint64 FPS;

// The listed (running) tasks, in the order they were added.
const QList<std::shared_ptr<AKTask>>& Tasks();
// The animation timer, or none while idle.
QTimer* TaskTimer();

// Lists a task, or queues it behind the listed task of the same item; starts the timer when idle.
void Run(const std::shared_ptr<AKTask>& task);
// Takes a task out of the engine without finishing it: a listed task is removed with the tasks
// queued behind it; a queued task is taken out of its queue (the tasks behind it keep their turn).
// No final frame, no completion call.
void Cancel(const std::shared_ptr<AKTask>& task);
void Start();
void Stop();
// Microseconds between two frames of one task.
double FramePeriod();
// The microsecond clock of the engine (monotonic, never 0).
double Microseconds();

// Arguments in the order top, left, height, width.
AKRect CreateRect(qint64 top, qint64 left, qint64 height, qint64 width);
// A widget's position and size (a window's client area, a control's place in its parent).
AKRect AKBounds(const QWidget* widget);
void SetAKBounds(QWidget* widget, const AKRect& rect);

// Moves and resizes a window to rect over duration seconds along an easing curve. onComplete, when
// given, runs once the window has been set to the target (also when the window manager or a size
// limit gives it another size): the place to switch panes.
std::shared_ptr<AKMoveTask> Animate(QWidget* window, const AKRect& rect, double duration, qint64 easing,
                                    AKCompletionDelegate onComplete = {});
std::shared_ptr<AKMoveTask> NewMoveTask(QWidget* window);
std::shared_ptr<AKFrameTask> NewFrameTask(AKFrameTarget* target);

// One tick of the engine (what the timer runs); public for tests.
void Tick();

} // namespace AKCore

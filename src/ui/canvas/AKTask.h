#pragma once

#include "AKCore.h"

#include <QObject>
#include <QPointer>

#include <memory>

// An animation: moves or resizes one item, or steps through pictures on it. The engine starts it on
// the first tick after it is listed, performs a frame at most once per frame period, asks whether it
// has completed after the frames, and then performs the final frame once.
class AKTask
{
public:
    AKTask();
    virtual ~AKTask();

    // Starts the clock and raises Started.
    void Start();
    double StartTime() const { return pStartTime; }
    // Microseconds since the start.
    double RunTime() const;
    bool HasStarted() const { return pStartTime != 0; }

    // Appends a task at the end of this task's queue.
    void SetNextTask(const std::shared_ptr<AKTask>& task);
    const std::shared_ptr<AKTask>& NextTask() const { return pNextTask; }
    // Takes a task out of the queue behind this one; answers whether it was there.
    bool RemoveFromQueue(const AKTask* task);

    QObject* Item() const { return pItem; }
    // Throws NilObjectException for none.
    void SetItem(QObject* item);
    // The item was given and has been deleted since: the task has nothing left to animate.
    bool ItemGone() const { return pItemGiven && pItem.isNull(); }

    // One frame; final is true for the last call, after completion, which leaves the item in its
    // end state. The base throws NilObjectException: subclasses override both.
    virtual void Perform(bool final);
    virtual bool HasCompleted();

    qint64 UniqueID() const { return mIdentifier; }
    // A random integer from min to max, both included.
    static qint64 Rand(qint64 min, qint64 max);

    double LastFrameTime = 0;
    AKCore::AKCompletionDelegate OnCompleteAction;

protected:
    // Raised by Start, for a subclass to capture its starting state.
    virtual void Started() {}

private:
    double pStartTime = 0;
    std::shared_ptr<AKTask> pNextTask;
    QPointer<QObject> pItem;
    bool pItemGiven = false;
    qint64 mIdentifier = 0;
};

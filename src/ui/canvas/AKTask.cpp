#include "AKTask.h"

#include "GlobalMethods.h"
#include "RuntimeException.h"

#include <QRandomGenerator>

AKTask::AKTask()
{
    QString number = QStringLiteral("1");
    for (int i = 0; i < 11; ++i)
        number = GlobalMethods::LiteralAsStringQOZ(number + QString::number(Rand(0, 9)));
    mIdentifier = number.toLongLong();
}

AKTask::~AKTask() = default;

void AKTask::Start()
{
    pStartTime = AKCore::Microseconds();
    Started();
}

double AKTask::RunTime() const
{
    return AKCore::Microseconds() - pStartTime;
}

void AKTask::SetNextTask(const std::shared_ptr<AKTask>& task)
{
    AKTask* last = this;
    while (last->pNextTask)
        last = last->pNextTask.get();
    last->pNextTask = task;
}

bool AKTask::RemoveFromQueue(const AKTask* task)
{
    for (AKTask* previous = this; previous->pNextTask; previous = previous->pNextTask.get()) {
        if (previous->pNextTask.get() == task) {
            previous->pNextTask = task->pNextTask;
            return true;
        }
    }
    return false;
}

void AKTask::SetItem(QObject* item)
{
    if (!item)
        throw NilObjectException(QStringLiteral("AKTask must receive a non-nil item to animate."));
    pItem = item;
    pItemGiven = true;
}

void AKTask::Perform(bool)
{
    throw NilObjectException(QStringLiteral("Subclasses of AKTask must override the Perform method."));
}

bool AKTask::HasCompleted()
{
    throw NilObjectException(QStringLiteral("Subclasses of AKTask must override the HasCompleted method."));
}

qint64 AKTask::Rand(qint64 min, qint64 max)
{
    return QRandomGenerator::global()->bounded(min, max + 1);
}

#include "AKFrameTask.h"

#include "AKFrameTarget.h"

AKFrameTask::AKFrameTask(AKFrameTarget* target)
    : mTarget(target)
{
    SetItem(dynamic_cast<QObject*>(target));
}

void AKFrameTask::Perform(bool)
{
    if (!Item() || !mTarget)
        return;
    const double perFrame = Duration * 1000000.0 / double(Frames.size());
    const double now = AKCore::Microseconds();
    if (Frames.isEmpty() || now - pCurrentFrameStart < perFrame)
        return;
    pCurrentFrameStart = now;
    if (CurrentFrame >= Frames.size() - 1) {
        if (!Looping) {
            pComplete = true;
            return;
        }
        CurrentFrame = 0;
    } else {
        ++CurrentFrame;
    }
    mTarget->ChangeFrame(CurrentFrame, Frames.at(CurrentFrame));
}

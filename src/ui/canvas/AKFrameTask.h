#pragma once

#include "AKTask.h"

#include <QImage>
#include <QList>

class AKFrameTarget;

// Steps through Frames on a drawn view, one pass taking Duration seconds; starts over after the last
// frame when Looping, else completes.
class AKFrameTask : public AKTask
{
public:
    // The target must be a QObject (a drawn view); throws NilObjectException for none.
    explicit AKFrameTask(AKFrameTarget* target);

    void Perform(bool final) override;
    bool HasCompleted() override { return pComplete; }

    QList<QImage> Frames;
    qint64 CurrentFrame = 0;
    bool Looping = true;
    double Duration = 0;

private:
    AKFrameTarget* mTarget = nullptr;
    bool pComplete = false;
    double pCurrentFrameStart = 0;
};

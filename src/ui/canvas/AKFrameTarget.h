#pragma once

#include <QImage>
#include <QtGlobal>

// A drawn view that shows the frames of a frame task.
class AKFrameTarget
{
public:
    virtual ~AKFrameTarget() = default;
    virtual void ChangeFrame(qint64 index, const QImage& frame) = 0;
};

#include "AKMoveTask.h"

#include "AKEasing.h"

#include <QWidget>

AKMoveTask::AKMoveTask(QWidget* item)
{
    SetItem(item);
    NewRect = AKCore::AKBounds(item);
}

AKMoveTask::AKMoveTask(QWidget* item, const AKCore::AKRect& rect, double duration, qint64 easing)
{
    SetItem(item);
    NewRect = rect;
    Duration = duration;
    EasingMethod = easing;
}

void AKMoveTask::Started()
{
    pStartRect = GetCurrentRect();
}

bool AKMoveTask::HasCompleted()
{
    return RunTime() >= Duration * 1000000.0;
}

void AKMoveTask::Perform(bool final)
{
    if (final) {
        SetRectNow(NewRect);
        return;
    }
    const AKCore::AKRect start = OriginalRect();
    const AKCore::AKRect delta = Delta();
    const double d = Duration * 1000000.0;
    auto ease = [&](qint64 from, qint64 change) {
        return qint64(AKEasing::getEaseValue(EasingMethod, RunTime(), double(from), double(change), d));
    };
    AKCore::AKRect rect;
    rect.Top = ease(start.Top, delta.Top);
    rect.Left = ease(start.Left, delta.Left);
    rect.Width = ease(start.Width, delta.Width);
    rect.Height = ease(start.Height, delta.Height);
    SetRectNow(rect);
}

AKCore::AKRect AKMoveTask::GetCurrentRect() const
{
    return AKCore::AKBounds(qobject_cast<QWidget*>(Item()));
}

AKCore::AKRect AKMoveTask::Delta() const
{
    return AKCore::AKRect{NewRect.Left - pStartRect.Left, NewRect.Top - pStartRect.Top,
                          NewRect.Width - pStartRect.Width, NewRect.Height - pStartRect.Height};
}

void AKMoveTask::SetRectNow(const AKCore::AKRect& rect)
{
    if (auto* widget = qobject_cast<QWidget*>(Item()))
        AKCore::SetAKBounds(widget, rect);
}

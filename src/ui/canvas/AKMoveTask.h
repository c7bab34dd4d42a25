#pragma once

#include "AKTask.h"

class QWidget;

// Moves and resizes a window or a control from where it stands when the task starts to NewRect over
// Duration seconds, along the easing curve EasingMethod. The final frame puts it exactly on NewRect.
class AKMoveTask : public AKTask
{
public:
    // The item with NewRect its current bounds.
    explicit AKMoveTask(QWidget* item);
    AKMoveTask(QWidget* item, const AKCore::AKRect& rect, double duration, qint64 easing);

    void Perform(bool final) override;
    bool HasCompleted() override;

    // The item's bounds now (zeros when the item is gone).
    AKCore::AKRect GetCurrentRect() const;
    AKCore::AKRect OriginalRect() const { return pStartRect; }
    // NewRect minus OriginalRect.
    AKCore::AKRect Delta() const;
    void SetRectNow(const AKCore::AKRect& rect);

    double Duration = 0;
    qint64 EasingMethod = 0;
    AKCore::AKRect NewRect;

protected:
    void Started() override;

private:
    AKCore::AKRect pStartRect;
};

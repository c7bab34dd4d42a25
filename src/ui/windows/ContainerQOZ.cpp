#include "ContainerQOZ.h"

#include "CoreBasicUIWindow.h"
#include "WindowQOZ.h"

#include <QEvent>

ContainerQOZ::ContainerQOZ(QWidget* parent)
    : QWidget(parent)
{
}

QList<QWidget*> ContainerQOZ::ControlsQOZ() const
{
    QList<QWidget*> controls;
    CoreBasicUI::CollectControlsQOZ(const_cast<ContainerQOZ*>(this), controls);
    return controls;
}

bool ContainerQOZ::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        isActive = true;
        ActivateDeactivate();
        Activate();
    } else if (e->type() == QEvent::WindowDeactivate) {
        isActive = false;
        ActivateDeactivate();
        Deactivate();
    }
    return QWidget::event(e);
}

void ContainerQOZ::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!opened) {
        opened = true;
        Event_Open();
    }
}

void ContainerQOZ::Event_Open()
{
    for (QWidget* control : ControlsQOZ()) {
        WindowQOZ::AdjustControlHeightForWin32QOZ(control);
        WindowQOZ::DebugCheckControlHeightsMacQOZ(control);
    }
    Open();
    isActive = true;
    Activate();
    ActivateDeactivate();
}

void ContainerQOZ::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Resizing();
    Resized();
}

void ContainerQOZ::ActivateDeactivate()
{
    CoreBasicUI::RepaintForActivationQOZ(ControlsQOZ());
}

void ContainerQOZ::PerformActivation()
{
    isActive = true;
}

void ContainerQOZ::ResetUndo()
{
    for (QWidget* control : ControlsQOZ()) {
        if (control->inherits("TextFieldUndo") || control->inherits("TextAreaUndo") || control->inherits("ComboBoxUndo"))
            QMetaObject::invokeMethod(control, "ResetHistory");
    }
}

#include "CheckboxQOZ.h"

CheckboxQOZ::CheckboxQOZ(QWidget* parent)
    : CheckboxQOZ(QString(), parent)
{
}

CheckboxQOZ::CheckboxQOZ(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!ActionPaused)
            emit Action();
    });
}

CheckboxQOZ::~CheckboxQOZ() = default;

bool CheckboxQOZ::Value() const
{
    return State() == Checked;
}

void CheckboxQOZ::SetValue(bool value)
{
    AssignQOZ(value ? Checked : Unchecked);
}

CheckboxQOZ::VisualStates CheckboxQOZ::State() const
{
    switch (checkState()) {
    case Qt::Checked:
        return Checked;
    case Qt::PartiallyChecked:
        return Indeterminate;
    default:
        return Unchecked;
    }
}

void CheckboxQOZ::SetState(VisualStates state)
{
    AssignQOZ(state);
}

void CheckboxQOZ::SetIndeterminate()
{
    AssignQOZ(Indeterminate);
}

void CheckboxQOZ::AssignQOZ(VisualStates state)
{
    const bool kept = ActionPaused;
    ActionPaused = true;
    if (state == Indeterminate)
        setTristate(true);
    setCheckState(state == Checked ? Qt::Checked : state == Indeterminate ? Qt::PartiallyChecked : Qt::Unchecked);
    emit Action();
    ActionPaused = kept;
}

void CheckboxQOZ::nextCheckState()
{
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

#pragma once

#include <QCheckBox>
#include <QVariant>

// Check box whose every assignment from code raises Action exactly once, whether the state
// changed or not; a click by the user raises it as usual.
class CheckboxQOZ : public QCheckBox
{
    Q_OBJECT

public:
    enum VisualStates : qint64 { Unchecked = 0, Checked = 1, Indeterminate = 2 };

    explicit CheckboxQOZ(QWidget* parent = nullptr);
    explicit CheckboxQOZ(const QString& text, QWidget* parent = nullptr);
    ~CheckboxQOZ() override;

    // The holder's own value; the control never reads or writes it.
    QVariant Tag;

    virtual bool Value() const;
    virtual void SetValue(bool value);
    virtual VisualStates State() const;
    virtual void SetState(VisualStates state);
    virtual void SetIndeterminate();

signals:
    void Action();

protected:
    // A click on an indeterminate box checks it; clicks never make it indeterminate.
    void nextCheckState() override;

private:
    void AssignQOZ(VisualStates state);

    bool ActionPaused = false;
};

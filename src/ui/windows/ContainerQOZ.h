#pragma once

#include <QWidget>

// Base of the program's embedded panes. Keeps its own copy of the window's activation state,
// redraws its activation-dependent controls when that changes, fixes up its controls when it opens,
// and raises Qt's pane events to the derived pane as protected virtuals.
class ContainerQOZ : public QWidget
{
    Q_OBJECT

public:
    explicit ContainerQOZ(QWidget* parent = nullptr);

    bool isActive = false;

    void ResetUndo();
    void ActivateDeactivate();
    // Marks the pane active without redrawing or raising anything.
    void PerformActivation();

    // The pane's own controls (not those of panes inside it).
    QList<QWidget*> ControlsQOZ() const;

protected:
    virtual void Open() {}
    virtual void Activate() {}
    virtual void Deactivate() {}
    virtual void Resizing() {}
    virtual void Resized() {}

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Event_Open();

    bool opened = false;
};

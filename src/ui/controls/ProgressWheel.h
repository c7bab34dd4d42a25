#pragma once

#include <QWidget>

class QTimer;

// A small spinning wheel that says "busy": twelve spokes, the brightest one going round. It turns
// only while it is visible, so a hidden wheel costs no timer events.
class ProgressWheel : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    // The spoke drawn brightest, 0 to 11.
    int StepQOZ() const { return mStep; }
    bool IsSpinningQOZ() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* mTimer = nullptr;
    int mStep = 0;
};

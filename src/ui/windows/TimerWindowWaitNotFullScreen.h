#pragma once

#include <QTimer>

class TimerWindowWaitNotFullScreenInterface;

// Waits until its window has left full screen, then closes it. Nothing starts it on a platform
// without a full-screen notifier, where it stops at its first tick.
class TimerWindowWaitNotFullScreen : public QTimer
{
    Q_OBJECT

public:
    explicit TimerWindowWaitNotFullScreen(QObject* parent = nullptr);

    TimerWindowWaitNotFullScreenInterface* xInterface = nullptr;

    void StopTimer();

private:
    void Action();
};

#include "TimerWindowWaitNotFullScreen.h"

#include "WindowQOZ.h"

TimerWindowWaitNotFullScreen::TimerWindowWaitNotFullScreen(QObject* parent)
    : QTimer(parent)
{
    setInterval(1);
    connect(this, &QTimer::timeout, this, &TimerWindowWaitNotFullScreen::Action);
}

void TimerWindowWaitNotFullScreen::Action()
{
    // No platform full-screen notifier exists here, so the window is never in that mode.
    StopTimer();
}

void TimerWindowWaitNotFullScreen::StopTimer()
{
    stop();
    if (xInterface)
        xInterface->Interface_CloseAsFullScreenExited();
}

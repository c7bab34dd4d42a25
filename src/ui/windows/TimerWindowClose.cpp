#include "TimerWindowClose.h"

#include "TimerWindowCloseInterface.h"

TimerWindowClose::TimerWindowClose(QObject* parent)
    : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, &TimerWindowClose::Event_Action);
}

void TimerWindowClose::Event_Action()
{
    if (xInterface)
        xInterface->TimerFinished();
}

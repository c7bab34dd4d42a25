#include "TimerCheckWebGlobal.h"

#include "Startup.h"

TimerCheckWebGlobal::TimerCheckWebGlobal(QObject* parent)
    : QTimer(parent)
{
    connect(this, &QTimer::timeout, this, &TimerCheckWebGlobal::Event_Action);
}

void TimerCheckWebGlobal::Event_Action()
{
    if (!Startup::ApplicationStartupHandled())
        return;
    Startup::RunWebChecks(true);
}

#pragma once

// What a closing timer calls back when it fires.
class TimerWindowCloseInterface
{
public:
    virtual ~TimerWindowCloseInterface() = default;
    virtual void TimerFinished() = 0;
};

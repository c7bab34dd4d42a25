#pragma once

#include <QTimer>

class TimerWindowCloseInterface;

// A timer that calls its owner's TimerFinished when it fires; it knows nothing else of its owner.
class TimerWindowClose : public QTimer
{
    Q_OBJECT

public:
    explicit TimerWindowClose(QObject* parent = nullptr);

    TimerWindowCloseInterface* xInterface = nullptr;

    void Event_Action();
};

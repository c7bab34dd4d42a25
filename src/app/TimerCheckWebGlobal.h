#pragma once

#include <QTimer>

// The web checks every 12 hours: the quiet update check when "CheckUpdatesAtStartup" is on and the
// announcement check unless "WebNoticesCheckDisabled" is on, both settings read at every tick.
class TimerCheckWebGlobal : public QTimer
{
    Q_OBJECT

public:
    static constexpr int kPeriodMs = 43200000;

    explicit TimerCheckWebGlobal(QObject* parent = nullptr);

    // One periodic check; nothing before the start-up has finished.
    void Event_Action();
};

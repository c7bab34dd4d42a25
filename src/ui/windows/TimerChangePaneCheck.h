#pragma once

#include <QTimer>

// Carries the destination of a pane switch while a window animates its size; the window that holds
// it handles its timeout.
class TimerChangePaneCheck : public QTimer
{
public:
    using QTimer::QTimer;

    qint64 FinalWidth = 0;
    qint64 FinalHeight = 0;
    qint64 DestinationPanel = 0;
};

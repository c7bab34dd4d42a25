#pragma once

#include "WindowDimensionsQOZ.h"

#include <QTimer>

#include <functional>

class TimerWindowResizeWaitInterface;
class WindowQOZ;

// Waits until a window reports the geometry it was given, polling every millisecond for at most
// five seconds on a monotonic clock, then tells the window (PositioningComplete).
class TimerWindowResizeWait : public QTimer
{
    Q_OBJECT

public:
    explicit TimerWindowResizeWait(QObject* parent = nullptr);

    TimerWindowResizeWaitInterface* xInterface = nullptr;

    // Applies the wanted values that are given (height, top, left, width) and starts waiting;
    // a second call restarts the wait with the new values.
    void BeginWaitForSize(WindowQOZ* window, const UniversalExtension::WindowDimensionsQOZ& dims);
    void FinishUp();

    UniversalExtension::WindowDimensionsQOZ DestinationDimensionsQOZ() const { return DestinationDimensions; }

    // The monotonic clock of the time-out, in milliseconds; tests install their own.
    using Clock = std::function<qint64()>;
    static void SetClockQOZ(Clock clock);

    static constexpr qint64 kTimeoutMs = 5000;

private:
    void Action();

    qint64 StartedMs = 0;
    UniversalExtension::WindowDimensionsQOZ DestinationDimensions;
};

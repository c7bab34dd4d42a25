#include "TimerWindowResizeWait.h"

#include "GlobalMethods.h"
#include "Logging.h"
#include "WindowQOZ.h"

#include <QElapsedTimer>

namespace {

TimerWindowResizeWait::Clock& clockHook()
{
    static TimerWindowResizeWait::Clock clock;
    return clock;
}

qint64 nowMs()
{
    if (clockHook())
        return clockHook()();
    static QElapsedTimer monotonic;
    if (!monotonic.isValid())
        monotonic.start();
    return monotonic.elapsed();
}

} // namespace

TimerWindowResizeWait::TimerWindowResizeWait(QObject* parent)
    : QTimer(parent)
{
    setInterval(1);
    connect(this, &QTimer::timeout, this, &TimerWindowResizeWait::Action);
}

void TimerWindowResizeWait::SetClockQOZ(Clock clock)
{
    clockHook() = std::move(clock);
}

void TimerWindowResizeWait::BeginWaitForSize(WindowQOZ* window, const UniversalExtension::WindowDimensionsQOZ& dims)
{
    DestinationDimensions = dims;
    StartedMs = nowMs();
    if (window) {
        if (dims.Height != -1)
            window->SetHeight(dims.Height);
        if (dims.Top != -1)
            window->SetTop(dims.Top);
        if (dims.Left != -1)
            window->SetLeft(dims.Left);
        if (dims.Width != -1)
            window->SetWidth(dims.Width);
    }
    setInterval(1);
    if (!isActive())
        start();
}

void TimerWindowResizeWait::Action()
{
    if (!xInterface) {
        stop();
        return;
    }
    const qint64 now = nowMs();
    qint64 top = 0, left = 0, width = 0, height = 0;
    xInterface->Interface_GetWindowRect(top, left, width, height);
    const auto& want = DestinationDimensions;

    // The time-out comes first: a tick after five seconds always ends the wait this way.
    if (now >= StartedMs + kTimeoutMs) {
        if (GlobalMethods::DebuggingEnabledQOZ()) {
            qCDebug(lcStackhaven).noquote() << "Window did not get to desired position. Showing by default.";
            qCDebug(lcStackhaven).noquote() << QStringLiteral("Desired/Current Top: %1/%2").arg(want.Top).arg(top);
            qCDebug(lcStackhaven).noquote() << QStringLiteral("Desired/Current Left: %1/%2").arg(want.Left).arg(left);
            qCDebug(lcStackhaven).noquote() << QStringLiteral("Desired/Current Width: %1/%2").arg(want.Width).arg(width);
            qCDebug(lcStackhaven).noquote() << QStringLiteral("Desired/Current Height: %1/%2").arg(want.Height).arg(height);
        }
        FinishUp();
        return;
    }
    const bool matches = (want.Top == -1 || want.Top == top) && (want.Left == -1 || want.Left == left)
        && (want.Width == -1 || want.Width == width) && (want.Height == -1 || want.Height == height);
    if (matches)
        FinishUp();
}

void TimerWindowResizeWait::FinishUp()
{
    stop();
    if (xInterface)
        xInterface->Interface_PositioningComplete();
}

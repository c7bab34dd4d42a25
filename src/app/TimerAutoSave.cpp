#include "TimerAutoSave.h"

#include "WindowListQOZ.h"
#include "WindowQOZ.h"
#include "wndLibrary.h"

#include <QPointer>

#include <cmath>

namespace {
TimerAutoSave::Saver& saver()
{
    static TimerAutoSave::Saver s;
    return s;
}
} // namespace

TimerAutoSave::TimerAutoSave(QObject* parent)
    : QTimer(parent)
{
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &TimerAutoSave::Event_Action);
}

qint64 TimerAutoSave::PeriodFor(double minutes)
{
    if (!(minutes > 0))
        return 0;
    return static_cast<qint64>(std::trunc(std::max(minutes, 1.0) * 60.0 * 1000.0));
}

void TimerAutoSave::Configure(bool enabled, double minutes)
{
    stop();
    const qint64 period = PeriodFor(minutes);
    if (!enabled || period <= 0)
        return;
    // QTimer takes an int: about 24 days is as long as a period can be.
    setInterval(static_cast<int>(std::min<qint64>(period, std::numeric_limits<int>::max())));
    setSingleShot(false);
    start();
}

void TimerAutoSave::SetSaverForTesting(Saver s)
{
    saver() = std::move(s);
}

void TimerAutoSave::Event_Action()
{
    if (firing || WindowQOZ::AnswerAwaitedQOZ())
        return;
    firing = true;
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : WindowListQOZ::Windows())
        windows.append(w);
    for (const QPointer<QWidget>& w : windows) {
        auto* window = qobject_cast<wndLibrary*>(w.data());
        if (!window || !window->isVisible())
            continue;
        const FolderItem file = window->GetWindowFileQOZ();
        if (file.isNull())
            continue;
        // A save's failure message is its own; the firing goes on with the next window.
        if (const Saver& s = saver())
            s(window, file);
        else
            window->AutoSaveDocument();
    }
    firing = false;
}

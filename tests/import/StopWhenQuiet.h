#pragma once

#include "ThreadQOZ.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

// Runs an import worker to its end, noting the statuses it hands over. Once it has handed over
// `status` and then nothing more for a while (it is inside one statement of its store), the user
// clicks Stop. Answers the statuses seen.
inline QStringList RunAndStopWhenQuiet(ThreadQOZ& thread, const QString& status)
{
    QStringList statuses;
    thread.start();
    QElapsedTimer quiet;
    quiet.start();
    while (thread.ServicePause([&](qint64 reason) {
        if (reason == -1)
            statuses.append(thread.LastMajorStatus);
        quiet.restart();
    }) != ThreadQOZ::ServiceResult::Ended) {
        if (!thread.AskedToStop && statuses.contains(status) && quiet.elapsed() > 200)
            thread.AskedToStop = true;
        QThread::usleep(200);
    }
    return statuses;
}

#pragma once
// What the benches read about their own process: the item count asked for, CPU time and resident
// memory. On a shared machine the wall clock says little, so the benches print these beside it.
#include <QFile>
#include <QtGlobal>

#include <ctime>

namespace BenchProcess {

// 100,000 items, or the count in STACKHAVEN_BENCH_ITEMS (for profiling).
inline int itemCount()
{
    return qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS")
                                                                : 100000;
}

// CPU time of the process in ms, every thread together.
inline qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Resident memory of the process in MB; -1 where /proc cannot tell.
inline qint64 residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

} // namespace BenchProcess

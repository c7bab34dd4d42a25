#pragma once
// What the benches read about their own process: the item count asked for, CPU time and resident
// memory. On a shared machine the wall clock says little, so the benches print these beside it.
#include "FreedMemory.h"
#include "GlobalMethods.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace BenchProcess {

// The allocator and the local time zone set up as the program sets them up, before main: without
// the zone pinned every local date conversion asks the file system for the zone again.
[[maybe_unused]] inline const bool kAllocatorSetUp = (FreedMemory::SetUpAllocator(), true);
[[maybe_unused]] inline const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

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

// A memory line of /proc/self/status ("VmRSS:", ...) in MB; -1 where /proc cannot tell.
inline qint64 statusMB(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}

// Resident memory of the process in MB; -1 where /proc cannot tell.
inline qint64 residentMB()
{
    return statusMB("VmRSS:");
}

// The highest resident memory of the process so far (since the last resetPeakResident), in MB; -1
// where /proc cannot tell.
inline qint64 peakResidentMB()
{
    return statusMB("VmHWM:");
}

// Sets the kernel's peak of the resident memory back to the present size, so that
// peakResidentMB() tells the highest from now on. False where the kernel does not allow it.
inline bool resetPeakResident()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

// Where the resident memory is: anonymous (the heap and other private memory) and file pages, and
// the heap's bytes in use and held free, in MB; where the resident memory goes beyond what the
// heap holds in use, the rest is the allocator's slack or memory outside the heap.
inline QByteArray memoryBreakdown()
{
    QByteArray text;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            for (const char* key : {"VmRSS:", "VmHWM:", "RssAnon:", "RssFile:"}) {
                if (line.startsWith(key))
                    text += QByteArray(key).chopped(1) + ' '
                        + QByteArray::number(line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong() / 1024)
                        + " MB, ";
            }
        }
    }
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    text += "heap in use " + QByteArray::number(qint64((info.uordblks + info.hblkhd) >> 20)) + " MB, heap free "
        + QByteArray::number(qint64(info.fordblks >> 20)) + " MB, heap mapped " + QByteArray::number(qint64(info.hblkhd >> 20))
        + " MB";
#endif
    return text;
}

// The load average of the machine over the last minute, as /proc/loadavg gives it; "?" where it
// cannot tell. Every figure on a shared machine goes out with it.
inline QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    return file.readAll().split(' ').value(0);
}

struct StepTimes
{
    qint64 wallMs = 0; // the median of the runs
    qint64 cpuMs = 0;
    qint64 wallMin = 0;
    qint64 wallMax = 0;
};

// Prints the medians of the wall and CPU times of a step's runs, with the spread of the wall time
// and the load average, as one line "step <name>: ...": the lines the step figures are read from.
inline StepTimes report(const char* name, std::vector<qint64> walls, std::vector<qint64> cpus)
{
    StepTimes times;
    if (walls.empty())
        return times;
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    times.wallMin = walls.front();
    times.wallMax = walls.back();
    times.wallMs = walls[walls.size() / 2];
    times.cpuMs = cpus[cpus.size() / 2];
    qInfo("step %-44s wall %6lld ms (%lld..%lld), CPU %6lld ms, %d runs, load %s", name, times.wallMs,
        times.wallMin, times.wallMax, times.cpuMs, int(walls.size()), loadAverage().constData());
    return times;
}

// Runs work runs times, each after prepare (not timed), and reports the step.
template <typename Work, typename Prepare>
StepTimes step(const char* name, int runs, Work&& work, Prepare&& prepare)
{
    std::vector<qint64> walls, cpus;
    for (int r = 0; r < runs; ++r) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        work();
        cpus.push_back(cpuMs() - cpu);
        walls.push_back(timer.elapsed());
    }
    return report(name, std::move(walls), std::move(cpus));
}

template <typename Work> StepTimes step(const char* name, int runs, Work&& work)
{
    return step(name, runs, std::forward<Work>(work), [] {});
}

// How many runs a step is measured over: STACKHAVEN_BENCH_STEP_RUNS, or fallback.
inline int stepRuns(int fallback)
{
    const int runs = qEnvironmentVariableIntValue("STACKHAVEN_BENCH_STEP_RUNS");
    return runs > 0 ? runs : fallback;
}

} // namespace BenchProcess

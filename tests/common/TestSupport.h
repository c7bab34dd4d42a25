#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

// Helpers shared by the test programs.
namespace TestSupport {

#ifndef STACKHAVEN_TIME_FACTOR
#define STACKHAVEN_TIME_FACTOR 1
#endif
// A wall-clock bound of a test catches a hang, not a speed (speed is measured in bench/): every such
// bound goes through this factor, which the sanitizer build raises because everything runs several
// times slower there.
constexpr int kTimeFactor = STACKHAVEN_TIME_FACTOR;
constexpr long long TimeBound(long long milliseconds)
{
    return milliseconds * kTimeFactor;
}

// The cost of some of the program's own work. A bound that judges that work (a repaint, an open, a
// print) reads the CPU time the work spent, which a busy machine hardly changes, where its wall time
// grows with the machine's load; the wall time is read beside it, for the message and for a bound
// that catches a hang. Each bound still goes through TimeBound, since the sanitizer build spends
// several times the CPU.
struct WorkSpan {
    qint64 cpuMs = 0;
    qint64 wallMs = 0;
    // "412 ms of CPU time, 1020 ms on the clock", for a failure message.
    QString text() const;
};

class WorkClock
{
public:
    enum Cpu {
        ThisThread, // the work runs on the calling thread only: other threads' work is not counted
        Process,    // the work spreads over threads: every thread of the process counts
    };
    // Started at once.
    explicit WorkClock(Cpu cpu = ThisThread);
    void restart();
    // The CPU and wall time since the start.
    WorkSpan taken() const;

private:
    qint64 cpuNanoseconds() const;
    Cpu m_cpu;
    qint64 m_cpuStart = 0;
    qint64 m_wallStart = 0;
};

// A path of this build ("data", "program", "builddir", "cmake"), read from the TestPaths.ini CMake
// writes next to the test programs. Kept out of the compiled code, so that a build in another
// folder compiles the same text and ccache can reuse it.
QString buildPath(const QString& key);

// The folder of fixture files (tests/data).
inline QString dataPath(const QString& name = QString())
{
    const QString root = buildPath(QStringLiteral("data"));
    return name.isEmpty() ? root : root + QLatin1Char('/') + name;
}

// QTest::qExec, also taking "--share K N" as the first arguments: then only every Nth test
// function of the class, starting at the Kth (1 to N), runs. ctest runs a long class in several
// shares side by side; each share still names its class and functions in its output.
int qExecShare(QObject* test, int argc, char** argv);

// Where each thread of the running program with this process id stands, as gdb tells it, for the
// message of a wait for an answer that never came. Empty where gdb is missing or may not attach.
QString threadStacksOf(qint64 pid);

// The first folder on the way from the root to path (path included) that others may not pass
// (no search permission for others), or an empty text when every one lets them pass. The
// unprivileged steps of a test run as root can reach only files below such a path.
QString firstFolderOthersCannotPass(const QString& path);

} // namespace TestSupport

#pragma once

#include <QString>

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

// The first folder on the way from the root to path (path included) that others may not pass
// (no search permission for others), or an empty text when every one lets them pass. The
// unprivileged steps of a test run as root can reach only files below such a path.
QString firstFolderOthersCannotPass(const QString& path);

} // namespace TestSupport

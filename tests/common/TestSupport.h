#pragma once

#include <QString>

// Helpers shared by the test programs.
namespace TestSupport {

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

} // namespace TestSupport

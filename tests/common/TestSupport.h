#pragma once

#include <QString>

// Helpers shared by the test programs.
namespace TestSupport {

// The folder of fixture files (tests/data).
inline QString dataPath(const QString& name = QString())
{
    const QString root = QStringLiteral(STACKHAVEN_TEST_DATA);
    return name.isEmpty() ? root : root + QLatin1Char('/') + name;
}

} // namespace TestSupport

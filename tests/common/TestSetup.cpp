#include "TestSupport.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

QString TestSupport::buildPath(const QString& key)
{
    const QSettings paths(QCoreApplication::applicationDirPath() + QStringLiteral("/TestPaths.ini"), QSettings::IniFormat);
    const QString value = paths.value(key).toString();
    if (value.isEmpty())
        qFatal("TestPaths.ini next to the test program has no \"%s\": run CMake again", qPrintable(key));
    return value;
}

// Runs when a test program's application object is made: settings, caches and data go to the
// test locations, never to the user's.
static void stackhavenTestSetup()
{
    QStandardPaths::setTestModeEnabled(true);
}
Q_COREAPP_STARTUP_FUNCTION(stackhavenTestSetup)

#include <QCoreApplication>
#include <QStandardPaths>

// Runs when a test program's application object is made: settings, caches and data go to the
// test locations, never to the user's.
static void stackhavenTestSetup()
{
    QStandardPaths::setTestModeEnabled(true);
}
Q_COREAPP_STARTUP_FUNCTION(stackhavenTestSetup)

#include "CrashGuardApplication.h"

#include "BugReporter.h"

CrashGuardApplication::CrashGuardApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool CrashGuardApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        BugReporter::Event_UnhandledException(std::current_exception());
    }
}

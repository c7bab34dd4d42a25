#pragma once

#include <QApplication>

// The application object that lets no exception escape an event handler silently: an exception
// that leaves an event handler is handed to the crash reporter, which shows the crash window, and
// the process then ends with exit code 1. The application shell's own application class derives
// from it (or uses it as it is).
class CrashGuardApplication : public QApplication
{
    Q_OBJECT

public:
    CrashGuardApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

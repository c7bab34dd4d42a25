#pragma once

#include "ThreadQOZ.h"

#include <QString>

// Builds the system profile for a bug report away from the interface. It pauses once at the
// start for an interface update, then, when asked to, gathers the profile with its detailed
// section. The owner sets ObtainProfile before the start and reads SystemProfileResult only once
// the thread has ended.
class ThreadSystemReport : public ThreadQOZ
{
    Q_OBJECT

public:
    explicit ThreadSystemReport(QObject* parent = nullptr);
    ~ThreadSystemReport() override;

    bool ObtainProfile = false;
    QString SystemProfileResult;

protected:
    void Run() override;
};

#include "ThreadSystemReport.h"

#include "BugReporter.h"

ThreadSystemReport::ThreadSystemReport(QObject* parent)
    : ThreadQOZ(parent)
{
}

ThreadSystemReport::~ThreadSystemReport()
{
    StopAndWait();
}

void ThreadSystemReport::Run()
{
    RequestGUIUpdate(true);
    if (AskedToStop || !ObtainProfile)
        return;
    SystemProfileResult = BugReporter::GetSystemProfile(true, true);
}

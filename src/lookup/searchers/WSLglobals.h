#pragma once

#include <QString>

#include <functional>

// What the web clients share: the developer's report of answers that cannot be read.
namespace WSLglobals {

// Receives every report of an answer that could not be read: a title ("XML Error in Item.Parse")
// and a message.
using DeveloperErrorReporter = std::function<void(const QString& title, const QString& message)>;

// Reports a failure to read an answer. The installed reporter gets it; the program's own reporter
// writes a debug-log line always and, only while debugging is enabled, sounds the beep and shows a
// modal box whose headline is the title with ": " and whose detail is the message.
void DeveloperErrorMsg(const QString& title, const QString& message);

// Installs the reporter (tests record the reports); an empty function restores the program's own.
// Returns the reporter that was in place.
DeveloperErrorReporter SetDeveloperErrorReporter(DeveloperErrorReporter reporter);

// The two messages every reader uses.
QString XMLErrorMessage();
QString NilObjectErrorMessage();

// Runs one reading step named place ("Item.Parse") and catches what it raises: an XMLException is
// reported as "XML Error in " + place, a NilObjectException as "NOE Error in " + place, and any
// other failure is only logged. Returns true when the step ran to its end, false when it stopped
// early. A failure of the report itself passes to the caller.
bool ReadStep(const char* place, const std::function<void()>& step);

// For tests: a function asked at the start of every reading step whether that step should fail
// (as if the answer held a missing node there). An empty function turns it off.
using FaultInjector = std::function<bool(const QString& place)>;
FaultInjector SetFaultInjectorForTesting(FaultInjector injector);

} // namespace WSLglobals

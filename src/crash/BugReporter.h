#pragma once

#include "FolderItem.h"
#include "RuntimeException.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

// The end of the program's life and the report that tells the maker about it.
//
// Three paths end in a report: an exception that escapes an event handler (caught by
// CrashGuardApplication and passed to Event_UnhandledException), a native fault of the process
// (a signal) and an exception of native code that nothing caught (std::terminate). The first shows
// the crash window at once. The other two cannot safely show anything: they write the report to the
// crash log file and end the process with exit code 1, and CrashLogCheck offers that report at the
// next start.
namespace BugReporter {

// ---- for the application shell ----

// Run once at start-up, before any document opens: keeps the memory reserve and installs the
// native hooks (signal handlers on an alternate stack, the terminate handler). A further call while
// the reserve exists does nothing; after a crash released it, a call makes a new reserve but
// installs no second hook.
void Initialize();
// Run once at start-up after the settings are loaded: offers the report a native fault of an
// earlier run left behind (the crash-log window). Does nothing when there is none. The file stays
// until the server confirms the report or the user saves it; closing the offer without trying to
// send it drops it (see DropOfferedCrashLog), anything else offers it again at the next start.
void CrashLogCheck();
// Help > "Contact Support...": opens a new, non-modal contact-support window.
void ShowInteractiveBugReporter();
// An exception escaped an event handler: report it, then end the process with exit code 1.
[[noreturn]] void Event_UnhandledException(std::exception_ptr exception);

// ---- the crash report ----

// Builds and logs the crash report and shows the crash window modally; returns when it closed.
// Runs at most once per process. Without an exception the report names the description and the
// stack of this call. A RuntimeException gives its message and error number; any other exception
// its what() text and error number 0.
void HandleCrash(const QString& description, const std::exception* exception = nullptr,
                 const FolderItem& crashReportFile = FolderItem(), const QString& extraDetails = QString());
// The report text of HandleCrash (lines joined with "\n"), without its side effects other than
// reading and then deleting the crash report file.
QString CrashReportText(const QString& description, const std::exception* exception, const QStringList& stack,
                        const FolderItem& crashReportFile, const QString& extraDetails);
// Reads the text of a crash report file; the file is deleted only once it has been read, so a
// report that cannot be read now is still there to be read later.
bool ReadAndRemoveCrashReportFile(const FolderItem& file, QString& text);
// Reads the text of the crash log file and leaves the file where it is.
bool ReadCrashLogFile(const FolderItem& file, QString& text);
// The offered report is dealt with (sent, saved or dismissed): removes its file, unless the file no
// longer holds that report (a later crash wrote a new one there, which is kept for its own offer).
void DropOfferedCrashLog(const FolderItem& file, const QString& offeredText);

// The full class name of the exception ("NilObjectException").
QString GetExceptionName(const std::exception& exception);
// Writes the text as one line of the debug log and returns it.
QString Log(const QString& text);
// The stack of the caller, one entry per line.
QStringList CurrentCallStack();

// ---- the crash log a native fault leaves ----

// The folder of the crash log file; by default the program's local data folder. Tests choose
// their own. Set before Initialize.
void SetCrashLogFolder(const QString& folder);
QString CrashLogFolder();
FolderItem CrashLogFile();

// ---- the system profile ----

// The plain-text profile of the program and the computer. It never holds what names the user or
// the computer (computer and user names, the command line, hardware addresses, the machine
// identifier, network addresses): the report form calls it anonymous. includeDetails appends the
// system's own description from an external command. Safe on any thread.
QString GetSystemProfile(bool includeDetails, bool quiet);

// ---- seams ----

// Shows the crash window for a report text (mode -1) and returns when it has closed. Tests replace
// it; an empty function restores the window.
using CrashWindowPresenter = std::function<void(const QString& crashLog, int reporterStyle)>;
CrashWindowPresenter SetCrashWindowPresenter(CrashWindowPresenter presenter);

// Whether the crash path already ran in this process.
bool AppCrashed();
// Forgets the crash state and the reserve (tests only).
void ResetForTesting();

} // namespace BugReporter

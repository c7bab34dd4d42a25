#pragma once

// The hook for native faults of the process: handlers for the fault signals (SIGSEGV, SIGBUS,
// SIGILL, SIGFPE, SIGABRT) that run on an alternate stack, so that a stack overflow can still be
// reported. One instance per process, made by BugReporter::Initialize and kept until the end;
// making it installs the handlers.
//
// A handler cannot show a window or trust the heap: it writes the crash report to the crash log
// file with async-signal-safe calls only and ends the process with exit code 1. The report is
// offered at the next start (BugReporter::CrashLogCheck).
class WinExceptionQOZ
{
public:
    WinExceptionQOZ();
    WinExceptionQOZ(const WinExceptionQOZ&) = delete;
    WinExceptionQOZ& operator=(const WinExceptionQOZ&) = delete;

    // The description of a fault: the signal's name, " @ " and the fault address in hexadecimal,
    // written into out (at least 64 bytes). Async-signal-safe.
    static void Describe(int signalNumber, const void* address, char* out);

    // A fault arrived: writes the report and ends the process with exit code 1.
    [[noreturn]] static void Event_GotException(int signalNumber, const void* address);
};

#pragma once

#include <exception>

// The hook for an exception of native code that nothing caught: the terminate handler of the
// process. One instance per process, made by BugReporter::Initialize and kept until the end;
// making it installs the handler.
//
// std::terminate may run on any thread and with the program in any state, so the handler shows no
// window: it writes the crash report to the crash log file (with the exception's type and message
// as extra details when it has them) and ends the process with exit code 1. The report is offered
// at the next start.
class GlobalExceptionHandlerQOZ
{
public:
    GlobalExceptionHandlerQOZ();
    GlobalExceptionHandlerQOZ(const GlobalExceptionHandlerQOZ&) = delete;
    GlobalExceptionHandlerQOZ& operator=(const GlobalExceptionHandlerQOZ&) = delete;

    [[noreturn]] static void Event_GotException();
};

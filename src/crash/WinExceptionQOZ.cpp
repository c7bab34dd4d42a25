#include "WinExceptionQOZ.h"

#include "CrashLogWriter.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The alternate stack: a fixed block, because a handler for a stack overflow has no stack left.
alignas(16) char alternateStack[256 * 1024];

volatile sig_atomic_t handling = 0;

void onSignal(int signalNumber, siginfo_t* info, void*)
{
    WinExceptionQOZ::Event_GotException(signalNumber, info ? info->si_addr : nullptr);
}

const char* signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "SIGNAL";
    }
}

void append(char* out, size_t& at, const char* text, size_t capacity)
{
    while (*text && at + 1 < capacity)
        out[at++] = *text++;
    out[at] = 0;
}

} // namespace

WinExceptionQOZ::WinExceptionQOZ()
{
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof(alternateStack);
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        ::sigaction(signalNumber, &action, nullptr);
}

void WinExceptionQOZ::Describe(int signalNumber, const void* address, char* out)
{
    size_t at = 0;
    out[0] = 0;
    append(out, at, signalName(signalNumber), 64);
    append(out, at, " @ ", 64);
    char hex[20];
    CrashLogWriter::FormatHex(reinterpret_cast<unsigned long long>(address), hex);
    append(out, at, hex, 64);
}

void WinExceptionQOZ::Event_GotException(int signalNumber, const void* address)
{
    // A fault inside the handler (or a second thread faulting at once) must not loop or write a
    // second report over the first.
    if (handling)
        ::_exit(1);
    handling = 1;
    char description[64];
    Describe(signalNumber, address, description);
    CrashLogWriter::WriteReport(description, "");
    ::_exit(1);
}

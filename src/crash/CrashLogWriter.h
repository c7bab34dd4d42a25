#pragma once

#include <QString>

// Writes the crash report of a native fault into the crash log file. Everything the writing needs
// is prepared beforehand (Prepare), so that WriteReport uses only async-signal-safe calls (open,
// write, close, backtrace_symbols_fd) and may run inside a signal handler.
namespace CrashLogWriter {

// Keeps the path of the crash log file and loads the stack walker once, so that its first use in
// a handler does not allocate. Run on the main thread at start-up.
void Prepare(const QString& path);
bool IsPrepared();

// Writes a whole report: the begin marker, "Exception Type: " + the description, an empty line,
// the stack of the caller, the end marker and, when extra is not empty, the extra details. The
// file is created owner-only and replaces any earlier one. Async-signal-safe.
void WriteReport(const char* description, const char* extra);

// "0x" + 16 hexadecimal digits of value, written into out (at least 19 bytes). Async-signal-safe.
void FormatHex(unsigned long long value, char* out);

} // namespace CrashLogWriter

#include "GlobalExceptionHandlerQOZ.h"

#include "BugReporter.h"
#include "CrashLogWriter.h"

#include <atomic>
#include <string>
#include <unistd.h>

GlobalExceptionHandlerQOZ::GlobalExceptionHandlerQOZ()
{
    std::set_terminate(&GlobalExceptionHandlerQOZ::Event_GotException);
}

void GlobalExceptionHandlerQOZ::Event_GotException()
{
    static std::atomic<bool> handling{false};
    if (handling.exchange(true))
        ::_exit(1);

    std::string extra;
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            extra = "Exception: " + BugReporter::GetExceptionName(e).toStdString() + "\nMessage: " + e.what();
        } catch (...) {
            extra = "Exception: unknown";
        }
    }
    CrashLogWriter::WriteReport("C++ exception", extra.c_str());
    ::_exit(1);
}

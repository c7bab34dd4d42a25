#include "BugReporter.h"

#include "CrashLogWriter.h"
#include "FolderItemExtension.h"
#include "GlobalExceptionHandlerQOZ.h"
#include "Logging.h"
#include "OutsideFile.h"
#include "WinExceptionQOZ.h"
#include "ccBugReporter.h"
#include "wndBugReporter.h"
#include "wndBugReporterFloating.h"
#include "wndBugReporterInteractive.h"

#include <QFile>
#include <QStandardPaths>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>
#include <typeinfo>

namespace BugReporter {

namespace {

constexpr qsizetype kReserveSize = 0x100000;

std::unique_ptr<char[]> xBugReporterBuffer;
bool appCrashed = false;
bool hooksInstalled = false;
QString crashLogFolder;
CrashWindowPresenter crashWindowPresenter;

void showBugReporterWindow(const QString& crashLog, int reporterStyle, const FolderItem& crashLogFile)
{
    if (reporterStyle == -1) {
        wndBugReporter window;
        window.myBugReporter()->TheCrashLog = crashLog;
        window.myBugReporter()->ReporterStyle = reporterStyle;
        window.myBugReporter()->ConfigureControls();
        window.ShowModal();
        return;
    }
    auto* window = new wndBugReporterFloating;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->myBugReporter()->TheCrashLog = crashLog;
    window->myBugReporter()->ReporterStyle = reporterStyle;
    window->myBugReporter()->CrashLogFileQOZ = crashLogFile;
    window->myBugReporter()->ConfigureControls();
    window->Show(QString(), false);
}

} // namespace

void Initialize()
{
    if (xBugReporterBuffer)
        return;
    xBugReporterBuffer = std::make_unique<char[]>(kReserveSize);
    if (hooksInstalled)
        return;
    hooksInstalled = true;
    CrashLogWriter::Prepare(CrashLogFile().path());
    // Kept for the life of the process: creating them installs the hooks.
    static WinExceptionQOZ nativeHook;
    static GlobalExceptionHandlerQOZ nativeCodeHook;
}

void CrashLogCheck()
{
    const FolderItem file = CrashLogFile();
    if (file.isNull() || !file.exists())
        return;
    QString text;
    if (!ReadCrashLogFile(file, text))
        return;
    if (text.trimmed().isEmpty()) {
        QFile::remove(file.path()); // nothing to offer: a report cut short before its first line
        return;
    }
    Log(QStringLiteral("A crash report of an earlier run was found."));
    if (crashWindowPresenter)
        crashWindowPresenter(text, 1);
    else
        showBugReporterWindow(text, 1, file);
}

void ShowInteractiveBugReporter()
{
    auto* window = new wndBugReporterInteractive;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->myBugReporter()->TheCrashLog = QString();
    window->myBugReporter()->ReporterStyle = 0;
    window->myBugReporter()->ConfigureControls();
    window->Show(QString(), false);
}

void Event_UnhandledException(std::exception_ptr exception)
{
    try {
        if (exception)
            std::rethrow_exception(exception);
        HandleCrash(QStringLiteral("RuntimeException"));
    } catch (const std::exception& e) {
        try {
            HandleCrash(QStringLiteral("RuntimeException"), &e);
        } catch (...) {
        }
    } catch (...) {
        try {
            HandleCrash(QStringLiteral("C++ exception"));
        } catch (...) {
        }
    }
    std::_Exit(1);
}

void HandleCrash(const QString& description, const std::exception* exception, const FolderItem& crashReportFile,
                 const QString& extraDetails)
{
    if (appCrashed)
        return;
    appCrashed = true;
    const QString text = CrashReportText(description, exception, CurrentCallStack(), crashReportFile, extraDetails);
    xBugReporterBuffer.reset();
    qCWarning(lcStackhaven).noquote() << text;
    if (crashWindowPresenter)
        crashWindowPresenter(text, -1);
    else
        showBugReporterWindow(text, -1, FolderItem());
}

QString CrashReportText(const QString& description, const std::exception* exception, const QStringList& stack,
                        const FolderItem& crashReportFile, const QString& extraDetails)
{
    QStringList lines;
    lines << QStringLiteral("------> VM Stack: Begin <------");
    if (exception) {
        const auto* runtime = dynamic_cast<const RuntimeException*>(exception);
        const QString message = runtime ? runtime->Message : QString::fromUtf8(exception->what());
        lines << Log(QStringLiteral("Exception Type: ") + GetExceptionName(*exception));
        lines << Log(QStringLiteral("Message: ") + message);
        lines << Log(QStringLiteral("Error Number: ") + QString::number(runtime ? runtime->ErrorNumber : 0));
    } else {
        lines << Log(QStringLiteral("Exception Type: ") + description);
    }
    lines << Log(QString());
    lines << stack;
    lines << QStringLiteral("------> VM Stack: End <------");
    if (!crashReportFile.isNull()) {
        lines << QStringLiteral("Crash Peport: ") + crashReportFile.name();
        QString text;
        if (ReadAndRemoveCrashReportFile(crashReportFile, text))
            lines << text.split(QLatin1Char('\n'));
    }
    if (!extraDetails.isEmpty()) {
        lines << Log(QString());
        lines << Log(QStringLiteral("------> Extra Details <------"));
        lines << Log(extraDetails);
    }
    return lines.join(QLatin1Char('\n'));
}

bool ReadAndRemoveCrashReportFile(const FolderItem& file, QString& text)
{
    if (!ReadCrashLogFile(file, text))
        return false;
    // A file-system error while deleting is of no further concern: the report has been read.
    QFile::remove(file.path());
    return true;
}

bool ReadCrashLogFile(const FolderItem& file, QString& text)
{
    text.clear();
    // Only a regular file standing under the log's own name is a crash log: through a link put
    // there, another file's text would be offered and sent (and removed once sent); a named pipe
    // or a device is never read.
    OutsideFile source(file, OutsideFile::LastLink::Refuse);
    return FolderItemExtension::ReadContentsSmartQOZ(source, text, QByteArray(), false, true, true);
}

void DropOfferedCrashLog(const FolderItem& file, const QString& offeredText)
{
    if (file.isNull() || !file.exists())
        return;
    QString current;
    if (!ReadCrashLogFile(file, current) || current != offeredText)
        return;
    QFile::remove(file.path());
}

QString GetExceptionName(const std::exception& exception)
{
    const char* mangled = typeid(exception).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

QString Log(const QString& text)
{
    qCDebug(lcStackhaven).noquote() << text;
    return text;
}

QStringList CurrentCallStack()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    QStringList entries;
    if (count <= 0)
        return entries;
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return entries;
    for (int i = 0; i < count; ++i)
        entries << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return entries;
}

void SetCrashLogFolder(const QString& folder)
{
    crashLogFolder = folder;
}

QString CrashLogFolder()
{
    if (!crashLogFolder.isEmpty())
        return crashLogFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Crash Logs");
}

FolderItem CrashLogFile()
{
    return FolderItem(CrashLogFolder() + QStringLiteral("/Stackhaven crash.log"));
}

CrashWindowPresenter SetCrashWindowPresenter(CrashWindowPresenter presenter)
{
    CrashWindowPresenter previous = std::move(crashWindowPresenter);
    crashWindowPresenter = std::move(presenter);
    return previous;
}

bool AppCrashed()
{
    return appCrashed;
}

void ResetForTesting()
{
    appCrashed = false;
    xBugReporterBuffer.reset();
}

} // namespace BugReporter

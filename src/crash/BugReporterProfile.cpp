// The system profile of the bug report.
#include "BugReporter.h"

#include "ExtensionDate.h"
#include "FolderItemExtension.h"
#include "GlobalMethods.h"
#include "UniversalExtension.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <malloc.h>

namespace BugReporter {

namespace {

QString size(double bytes)
{
    return FolderItemExtension::FormatFileSize(bytes, 0, true);
}

QString byteCount(double bytes)
{
    return FolderItemExtension::FormatFileSize(bytes, 1, true);
}

// The "name: value kB" lines of a /proc file, in bytes; -1 for a name it lacks.
double procKilobytes(const QByteArray& content, const QByteArray& name)
{
    for (const QByteArray& line : content.split('\n')) {
        if (line.startsWith(name + ':')) {
            const QList<QByteArray> parts = line.mid(name.size() + 1).simplified().split(' ');
            bool ok = false;
            const double value = parts.value(0).toDouble(&ok);
            return ok ? value * 1024.0 : -1;
        }
    }
    return -1;
}

QByteArray readProc(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString cpuBrand()
{
    for (const QByteArray& line : readProc("/proc/cpuinfo").split('\n')) {
        if (line.startsWith("model name")) {
            const qsizetype colon = line.indexOf(':');
            if (colon >= 0)
                return QString::fromUtf8(line.mid(colon + 1).trimmed());
        }
    }
    return QSysInfo::currentCpuArchitecture();
}

qint64 pageFaults()
{
    // Fields after the command name, which ends with ')': minflt is the 8th, majflt the 10th.
    const QByteArray stat = readProc("/proc/self/stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(7).toLongLong() + fields.value(9).toLongLong();
}

// The four version numbers of the program ("5.1.4" reads 5.1.4.0).
QString fourPartVersion()
{
    QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    QStringList numbers;
    for (int i = 0; i < 4; ++i)
        numbers << QString::number(parts.value(i).toLongLong());
    return numbers.join(QLatin1Char('.'));
}

QDateTime buildDateTime()
{
    const QDateTime built = QLocale::c().toDateTime(QStringLiteral(__DATE__ " " __TIME__).simplified(),
                                                    QStringLiteral("MMM d yyyy hh:mm:ss"));
    return built.isValid() ? built : QDateTime::fromSecsSinceEpoch(0);
}

QString stamp(const QDateTime& value)
{
    return ExtensionDate::ISO8601TimeStampQOZ(value);
}

// A path as the profile shows it: the home folder, which names the user, written as "~".
// Both spellings of the home folder count: the one the environment gives and the one with its
// links resolved, which a resolved path (the executable's) begins with.
QString anonymousPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    for (const QString& home : {QDir::cleanPath(QDir::homePath()), QDir(QDir::homePath()).canonicalPath()}) {
        if (home.isEmpty() || home == QLatin1String("/"))
            continue;
        if (clean == home)
            return QStringLiteral("~");
        if (clean.startsWith(home + QLatin1Char('/')))
            return QStringLiteral("~") + clean.mid(home.size());
    }
    return path;
}

} // namespace

QString GetSystemProfile(bool includeDetails, bool quiet)
{
    Q_UNUSED(quiet)
    QStringList lines;
    lines << QStringLiteral("==> Basic Information <==");
    lines << QStringLiteral("Current date: ") + stamp(QDateTime::currentDateTime());
    lines << QStringLiteral("Version: ") + fourPartVersion();
    lines << QStringLiteral("Sandboxed: ") + UniversalExtension::ToEnglishQOZ(GlobalMethods::IsSandboxed());
    lines << QStringLiteral("Cocoa Build: No");
    lines << QStringLiteral("Available HDD: ") + size(double(QStorageInfo::root().bytesAvailable()));
    const QByteArray meminfo = readProc("/proc/meminfo");
    lines << QStringLiteral("Available RAM: ") + size(procKilobytes(meminfo, "MemAvailable"));
    const struct mallinfo2 heap = ::mallinfo2();
    lines << QStringLiteral("Runtime.MemoryUsed: ") + size(double(quint64(heap.uordblks)));
    lines << QStringLiteral("Runtime.ObjectCount: ") + QString::number(qint64(heap.ordblks));
    lines << QStringLiteral("User Library: ")
            + anonymousPath(FolderItemExtension::PathQOZ(
                FolderItem(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)), false));

    lines << QString() << QStringLiteral("==> Version Information <==");
    lines << QStringLiteral("Long Version: ") + GlobalMethods::GetBundleName() + QLatin1Char(' ')
            + QCoreApplication::applicationVersion();
    lines << QStringLiteral("Short Version: ") + QCoreApplication::applicationVersion();
    lines << QStringLiteral("Package Info: ") + GlobalMethods::GetBundleName();
    lines << QStringLiteral("Build Date: ") + stamp(buildDateTime());

    // The report form calls the profile anonymous: no computer name, user name (login or full) or
    // command line here.
    lines << QString() << QStringLiteral("==> Host Information <==");
    lines << QStringLiteral("OS Name: ") + QSysInfo::prettyProductName();
    lines << QStringLiteral("OS Version: ") + GlobalMethods::GetSystemVersion(false);
    lines << QStringLiteral("64bit Windows: False");
    lines << QStringLiteral("Windows Aero: False");

    lines << QString() << QStringLiteral("==> Executable Information <==");
    const QString executablePath = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QFileInfo executable(executablePath);
    if (!executablePath.isEmpty() && executable.exists()) {
        const QDateTime created = executable.birthTime().isValid() ? executable.birthTime() : executable.lastModified();
        lines << QStringLiteral("Executable Name: ") + executable.fileName();
        lines << QStringLiteral("Executable Path: ")
                + anonymousPath(FolderItemExtension::PathQOZ(FolderItem(executablePath), false));
        lines << QStringLiteral("Executable Size: ") + byteCount(double(quint64(executable.size())));
        lines << QStringLiteral("Executable Modification Date: ") + stamp(executable.lastModified());
        lines << QStringLiteral("Executable Creation Date: ") + stamp(created);
    }

    // Nor hardware addresses or a machine identifier.
    lines << QString() << QStringLiteral("==> Hardware Information <==");
    lines << QStringLiteral("CPU Brand: ") + cpuBrand();
    lines << QStringLiteral("Processor Count: ") + QString::number(QThread::idealThreadCount());

    const QByteArray status = readProc("/proc/self/status");
    const double total = procKilobytes(meminfo, "MemTotal");
    const double available = procKilobytes(meminfo, "MemAvailable");
    const double swapTotal = procKilobytes(meminfo, "SwapTotal");
    const double swapFree = procKilobytes(meminfo, "SwapFree");
    const qint64 load = total > 0 && available >= 0 ? qint64((1.0 - available / total) * 100.0 + 0.5) : 0;
    lines << QString() << QStringLiteral("==> Memory Information <==");
    lines << QStringLiteral("RAM: ") + size(total);
    lines << QStringLiteral("Available Page File Memory: ") + size(swapFree);
    lines << QStringLiteral("Available Physical Memory: ") + size(available);
    lines << QStringLiteral("Available Virtual Memory: ")
            + size(available >= 0 && swapFree >= 0 ? available + swapFree : -1);
    lines << QStringLiteral("Memoryload: ") + QString::number(std::clamp<qint64>(load, 0, 100)) + QLatin1Char('%');
    lines << QStringLiteral("Total Page File Memory: ") + size(swapTotal);
    lines << QStringLiteral("Total Physical Memory: ") + size(total);
    lines << QStringLiteral("Total Virtual Memory: ") + size(total >= 0 && swapTotal >= 0 ? total + swapTotal : -1);
    lines << QStringLiteral("Page Fault Count: ") + QString::number(pageFaults());
    lines << QStringLiteral("Peak Working Set Size: ") + size(procKilobytes(status, "VmHWM"));
    lines << QStringLiteral("Working Set Size: ") + size(procKilobytes(status, "VmRSS"));
    // The paged pools are Windows figures: this platform has none.
    lines << QStringLiteral("Quota Peak Paged Pool Usage: --");
    lines << QStringLiteral("Quota Paged Pool Usage: --");
    lines << QStringLiteral("Quota Peak Non Paged Pool Usage: --");
    lines << QStringLiteral("Quota Non Paged Pool Usage: --");
    lines << QStringLiteral("Pagefile Usage: ") + size(procKilobytes(status, "VmSwap"));
    lines << QStringLiteral("Peak Pagefile Usage: --");

    // Only the count: the addresses of the interfaces would name the computer.
    lines << QString() << QStringLiteral("==> Network Information <==");
    lines << QStringLiteral("Network Interface count: ") + QString::number(QNetworkInterface::allInterfaces().size());

    if (includeDetails) {
        lines << QString() << QStringLiteral("==> Detailed Information <==");
        // The kernel and system description without the host name (no -n).
        QProcess process;
        process.start(QStringLiteral("uname"), {QStringLiteral("-srvmo")});
        QString output;
        if (process.waitForStarted(30000)) {
            if (!process.waitForFinished(30000))
                process.kill();
            output = QString::fromLocal8Bit(process.readAllStandardOutput());
        }
        while (output.endsWith(QLatin1Char('\n')))
            output.chop(1);
        if (!output.isEmpty())
            lines << output;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace BugReporter

#pragma once

// What may stand at the name of a lock file when a program starts: nothing; a lock a program left
// that was killed (a regular file naming a process that no longer runs); or something that is no
// lock file at all, put there by a mistake or by another program: a named pipe, a folder, a link
// to /dev/zero.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

inline QStringList ThingsAtALockName()
{
    return {QStringLiteral("nothing"), QStringLiteral("ended lock"), QStringLiteral("named pipe"),
            QStringLiteral("folder"), QStringLiteral("link to /dev/zero")};
}

// Puts the thing named (one of ThingsAtALockName, or "link to an ended lock", whose lock is the
// path with ".target" added) at the path; false when it could not.
inline bool PutAtLockName(const QString& path, const QString& thing)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (thing == QLatin1String("nothing"))
        return !QFileInfo::exists(path);
    if (thing == QLatin1String("named pipe"))
        return ::mkfifo(encoded.constData(), 0600) == 0;
    if (thing == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (thing == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (thing == QLatin1String("link to an ended lock"))
        return PutAtLockName(path + QStringLiteral(".target"), QStringLiteral("ended lock"))
               && QFile::link(path + QStringLiteral(".target"), path);
    if (thing != QLatin1String("ended lock"))
        return false;
    // A process that has ended: its number names no process now.
    const pid_t ended = ::fork();
    if (ended < 0)
        return false;
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    if (::waitpid(ended, &status, 0) != ended)
        return false;
    QFile lock(path);
    if (!lock.open(QIODevice::WriteOnly))
        return false;
    // As QLockFile writes it: the process, the program, the machine.
    lock.write(QByteArray::number(ended) + "\nstackhaven\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    return true;
}

// Whether what the test put there stands as it was put: never opened for a lock, never removed.
inline bool StandsAtLockName(const QString& path, const QString& thing)
{
    struct stat st {};
    if (thing == QLatin1String("named pipe"))
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (thing == QLatin1String("folder"))
        return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
    if (thing == QLatin1String("link to /dev/zero"))
        return QFileInfo(path).symLinkTarget() == QLatin1String("/dev/zero");
    return true;
}

} // namespace TestSupport

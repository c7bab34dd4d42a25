#pragma once

// What may stand at the name of a lock file when a program starts: nothing; a lock a program left
// that was killed (a regular file naming a process that no longer runs); or something that is no
// lock file at all, put there by a mistake or by another program: a named pipe, a folder, a link
// to /dev/zero. And what a lock file may hold that names no process: nothing (a program killed
// between the file's making and its first line), a word, a process of another host, a file far
// larger than any lock (a link to one), or a named pipe beside it where QLockFile takes a stale
// lock over ("<lock>.rmlock").

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QString>
#include <QStringList>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

inline QStringList ThingsAtALockName()
{
    return {QStringLiteral("nothing"), QStringLiteral("ended lock"), QStringLiteral("named pipe"),
            QStringLiteral("folder"), QStringLiteral("link to /dev/zero")};
}

// What names no process at a lock's name, or reads without end (see above).
inline QStringList ThingsNamingNoProcess()
{
    return {QStringLiteral("empty file"), QStringLiteral("hello"), QStringLiteral("ended lock of another host"),
            QStringLiteral("large file"), QStringLiteral("link to a large file"),
            QStringLiteral("named pipe at rmlock beside a killed lock")};
}

// How large a file is that no lock is: far more than a lock's few lines, read whole at every try
// of a QLockFile. Sparse: it costs no disk.
constexpr qint64 kLargeLockBytes = qint64(256) << 20;

inline bool writeAt(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A lock file whose program was killed with -9 while it held it: a child takes a QLockFile there,
// as a program of the build before does, and is killed. Its lines name the ended process.
inline bool putKilledLock(const QString& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t holder = ::fork();
    if (holder < 0)
        return false;
    if (holder == 0) {
        ::close(ready[0]);
        QLockFile lock(path);
        const char taken = lock.tryLock(0) ? 'y' : 'n';
        (void)::write(ready[1], &taken, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char taken = 0;
    const bool read = ::read(ready[0], &taken, 1) == 1;
    ::close(ready[0]);
    ::kill(holder, SIGKILL);
    int status = 0;
    ::waitpid(holder, &status, 0);
    return read && taken == 'y' && QFileInfo(path).isFile();
}

// Puts the thing named (one of ThingsAtALockName or ThingsNamingNoProcess, "killed lock", or "link
// to an ended lock", whose lock is the path with ".target" added, as is a link's large file) at the
// path; false when it could not.
inline bool PutAtLockName(const QString& path, const QString& thing)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (thing == QLatin1String("nothing"))
        return !QFileInfo::exists(path);
    if (thing == QLatin1String("empty file"))
        return writeAt(path, {});
    if (thing == QLatin1String("hello"))
        return writeAt(path, "hello");
    // Pid 999999 of a machine whose name changed after a program was killed: nothing can tell
    // whether it runs.
    if (thing == QLatin1String("ended lock of another host"))
        return writeAt(path, "999999\nstackhaven\nsome-other-host\n");
    if (thing == QLatin1String("large file")) {
        QFile large(path);
        return large.open(QIODevice::WriteOnly) && large.resize(kLargeLockBytes);
    }
    if (thing == QLatin1String("link to a large file"))
        return PutAtLockName(path + QStringLiteral(".target"), QStringLiteral("large file"))
               && QFile::link(path + QStringLiteral(".target"), path);
    if (thing == QLatin1String("killed lock"))
        return putKilledLock(path);
    if (thing == QLatin1String("named pipe at rmlock beside a killed lock"))
        return putKilledLock(path) && ::mkfifo(QFile::encodeName(path + QStringLiteral(".rmlock")).constData(), 0600) == 0;
    // What a program killed while it took a stale lock over leaves beside it.
    if (thing == QLatin1String("small file at rmlock beside a killed lock"))
        return putKilledLock(path) && PutAtLockName(path + QStringLiteral(".rmlock"), QStringLiteral("ended lock"));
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

// Whether what the test put there stands as it was put: never opened for a lock, never removed;
// what a link leads to, and a pipe beside the lock, never changed.
inline bool StandsAtLockName(const QString& path, const QString& thing)
{
    struct stat st {};
    if (thing == QLatin1String("named pipe at rmlock beside a killed lock"))
        return ::lstat(QFile::encodeName(path + QStringLiteral(".rmlock")).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (thing == QLatin1String("link to a large file"))
        return ::lstat(QFile::encodeName(path + QStringLiteral(".target")).constData(), &st) == 0 && S_ISREG(st.st_mode)
               && st.st_size == kLargeLockBytes;
    if (thing == QLatin1String("link to an ended lock")) {
        QFile target(path + QStringLiteral(".target"));
        return target.open(QIODevice::ReadOnly) && target.readAll().endsWith("\nstackhaven\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    }
    if (thing == QLatin1String("named pipe"))
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (thing == QLatin1String("folder"))
        return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink();
    if (thing == QLatin1String("link to /dev/zero"))
        return QFileInfo(path).symLinkTarget() == QLatin1String("/dev/zero");
    return true;
}

} // namespace TestSupport

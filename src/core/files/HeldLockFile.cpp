#include "HeldLockFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How often a lock taken without waiting is tried again when the name changed under it (a
// holder that ended removed it meanwhile, a link was removed): more means the name is being
// fought over, and the lock is refused rather than taken at a name that names something else.
constexpr int kTries = 8;

#ifdef Q_OS_UNIX
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still names the file or link of `held`.
bool nameStillNames(const QByteArray& name, const struct stat& held)
{
    struct stat now {};
    return ::lstat(name.constData(), &now) == 0 && sameFile(now, held);
}

int lockFile(int descriptor, bool wait)
{
    for (;;) {
        const int done = ::flock(descriptor, LOCK_EX | (wait ? 0 : LOCK_NB));
        if (done == 0 || errno != EINTR)
            return done;
    }
}

bool tooFewResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOSPC;
}

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t done = ::pwrite(descriptor, bytes.constData() + written, size_t(bytes.size() - written), off_t(written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        written += done;
    }
    return true;
}
#endif

} // namespace

HeldLockFile::HeldLockFile(const QString& path) : mPath(path), mNativePath(QFile::encodeName(path))
{
}

HeldLockFile::~HeldLockFile()
{
    release();
}

QByteArray HeldLockFile::HolderLines()
{
    QString program;
#ifdef Q_OS_LINUX
    // The name the kernel gives the running program, as a reader of these lines checks it.
    QByteArray executable = QFile::encodeName(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    if (executable.endsWith(" (deleted)"))
        executable.chop(10);
    program = QFileInfo(QFile::decodeName(executable)).fileName();
#endif
    if (program.isEmpty())
        program = QCoreApplication::applicationName();
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' + program.toUtf8() + '\n'
           + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
           + QSysInfo::bootUniqueId() + '\n';
}

HeldLockFile::Result HeldLockFile::tryLock(Contents contents)
{
    if (isLocked())
        return Result::Taken;
    Result result = Result::Refused;
    for (int tries = 0; tries < kTries; ++tries) {
        if (attempt(false, contents, result) == Step::Done)
            return result;
    }
    return Result::Refused;
}

HeldLockFile::Result HeldLockFile::waitForLock(Contents contents)
{
    if (isLocked())
        return Result::Taken;
    // Every turn either takes the lock, gives up, or waited in the kernel for a holder to let go
    // or for a name to change: the loop never spins.
    Result result = Result::Refused;
    while (attempt(true, contents, result) == Step::Again) {
    }
    return result;
}

HeldLockFile::Step HeldLockFile::attempt(bool wait, Contents contents, Result& result)
{
#ifdef Q_OS_UNIX
    // Judged by its name before anything is opened: a device or a pipe must not even be opened.
    struct stat before {};
    bool existed = true;
    if (::lstat(mNativePath.constData(), &before) == 0) {
        if (S_ISLNK(before.st_mode))
            return attemptThroughLink(wait, result);
        if (!S_ISREG(before.st_mode)) {
            result = Result::NotALockFile;
            return Step::Done;
        }
    } else if (errno == ENOENT) {
        existed = false;
    } else {
        result = Result::Refused;
        return Step::Done;
    }
    const int descriptor = ::open(mNativePath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        if (errno == ELOOP)
            return Step::Again; // a link came to stand there meanwhile
        result = (errno == EISDIR || errno == ENXIO) ? Result::NotALockFile : Result::Refused;
        return Step::Done;
    }
    struct stat held {};
    if (::fstat(descriptor, &held) != 0) {
        ::close(descriptor);
        result = Result::Refused;
        return Step::Done;
    }
    if (!S_ISREG(held.st_mode) || held.st_uid != ::geteuid()) {
        ::close(descriptor);
        result = Result::NotALockFile;
        return Step::Done;
    }
    // A second name of a file that may be some other lock: never written.
    if (held.st_nlink > 1)
        return giveWay(descriptor, held, wait, result);
    if (lockFile(descriptor, wait) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            result = Result::HeldElsewhere;
        } else {
            // No flock here (or none to spare): a file made by this try is not left behind.
            if (!existed && nameStillNames(mNativePath, held))
                ::unlink(mNativePath.constData());
            result = Result::Refused;
        }
        return Step::Done;
    }
    // A holder that ended removed its name between the open and the lock (or a file stands
    // there now that another start made): the lock taken is on a file nobody finds.
    if (!nameStillNames(mNativePath, held)) {
        ::close(descriptor);
        return Step::Again;
    }
    // Holding the lock is what counts; the lines are for readers only, so a write that fails
    // changes nothing.
    if (contents == Contents::WriteHolder && ::ftruncate(descriptor, 0) == 0)
        writeAll(descriptor, HolderLines());
    mDescriptor = descriptor;
    mDevice = quint64(held.st_dev);
    mInode = quint64(held.st_ino);
    result = Result::Taken;
    return Step::Done;
#else
    Q_UNUSED(wait)
    Q_UNUSED(contents)
    result = Result::Refused;
    return Step::Done;
#endif
}

HeldLockFile::Step HeldLockFile::attemptThroughLink(bool wait, Result& result)
{
#ifdef Q_OS_UNIX
    struct stat link {};
    struct stat target {};
    if (::lstat(mNativePath.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return Step::Again;
    // A link to nothing, to a pipe or to a device is not a lock: what it leads to is not opened.
    if (::stat(mNativePath.constData(), &target) != 0) {
        result = tooFewResources(errno) ? Result::Refused : Result::NotALockFile;
        return Step::Done;
    }
    if (!S_ISREG(target.st_mode)) {
        result = Result::NotALockFile;
        return Step::Done;
    }
    const int descriptor = ::open(mNativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        result = tooFewResources(errno) ? Result::Refused : Result::NotALockFile;
        return Step::Done;
    }
    struct stat opened {};
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(descriptor);
        result = Result::NotALockFile;
        return Step::Done;
    }
    return giveWay(descriptor, link, wait, result);
#else
    Q_UNUSED(wait)
    result = Result::Refused;
    return Step::Done;
#endif
}

#ifdef Q_OS_UNIX
HeldLockFile::Step HeldLockFile::giveWay(int descriptor, const struct stat& name, bool wait, Result& result)
{
    if (lockFile(descriptor, false) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            ::close(descriptor);
            result = Result::Refused;
            return Step::Done;
        }
        // Somebody holds the file it leads to: a program holds the name.
        if (!wait) {
            ::close(descriptor);
            result = Result::HeldElsewhere;
            return Step::Done;
        }
        lockFile(descriptor, true);
        ::close(descriptor);
        return Step::Again;
    }
    // Nobody holds it: the name goes (never the file it leads to), and the name is tried again.
    if (nameStillNames(mNativePath, name))
        ::unlink(mNativePath.constData());
    ::close(descriptor);
    return Step::Again;
}
#endif

bool HeldLockFile::namesHeldFile() const
{
#ifdef Q_OS_UNIX
    struct stat now {};
    return mDescriptor >= 0 && ::lstat(mNativePath.constData(), &now) == 0 && quint64(now.st_dev) == mDevice
           && quint64(now.st_ino) == mInode;
#else
    return false;
#endif
}

void HeldLockFile::release()
{
#ifdef Q_OS_UNIX
    if (mDescriptor < 0)
        return;
    // Removed while still held: a start that waits on this file wakes to find the name gone and
    // takes a file of its own, and none takes this one after it.
    if (namesHeldFile())
        ::unlink(mNativePath.constData());
    ::close(mDescriptor);
    mDescriptor = -1;
#endif
}

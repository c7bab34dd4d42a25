#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

// The lock another program of this build holds on a document it shows, whatever runtime folder
// it was given: an flock on a descriptor of the file opened apart. An flock belongs to the open
// file, so the program under test meets it as it meets another process's.
class FileLockedApart
{
public:
    FileLockedApart() = default;
    explicit FileLockedApart(const QString& path) { take(path); }
    ~FileLockedApart() { release(); }
    FileLockedApart(const FileLockedApart&) = delete;
    FileLockedApart& operator=(const FileLockedApart&) = delete;

    bool take(const QString& path)
    {
        release();
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0)
            release();
        return m_fd >= 0;
    }
    bool isLocked() const { return m_fd >= 0; }
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Whether some open file of the file at the path, this process's own included, holds its flock:
// another open file's shared lock is refused.
inline bool fileLockHeld(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// What a second program finds when it opens the path to take the document's lock, asked in a
// child process; with bind (pairs of source and mount point), in a private mount namespace of the
// child's own in which those bind mounts are made first. 1: the file is locked by someone; 0: it
// is not; -1: there is nothing to lock at the path; -2: no such mount namespace can be made here.
inline int lockFoundBySecondProgram(const QString& path, const QStringList& bind = {})
{
    QList<QByteArray> mounts;
    for (const QString& entry : bind)
        mounts << QFile::encodeName(entry);
    const QByteArray file = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!mounts.isEmpty()) {
            // As root, or in a user namespace of the child's own.
            if ((::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
                || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(4);
            for (qsizetype i = 0; i + 1 < mounts.size(); i += 2)
                if (::mount(mounts[i].constData(), mounts[i + 1].constData(), nullptr, MS_BIND, nullptr) != 0)
                    ::_exit(4);
        }
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            ::_exit(3);
        ::_exit(::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 1 : 0);
    }
    if (child < 0)
        return -2;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status))
        return -2;
    switch (WEXITSTATUS(status)) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 3:
        return -1;
    default:
        return -2;
    }
}

} // namespace TestSupport

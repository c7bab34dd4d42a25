#include "OutsideFile.h"

#include <QFileInfo>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

OutsideFile::OutsideFile(const FolderItem& file, LastLink lastLink)
{
    if (file.isNull())
        return;
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(file.path());
    // Without O_NONBLOCK, opening a named pipe waits until some other process opens it for writing.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (lastLink == LastLink::Refuse ? O_NOFOLLOW : 0);
    int fd = ::open(path.constData(), flags | O_NONBLOCK);
    if (fd < 0 && (errno == EWOULDBLOCK || errno == EAGAIN)) {
        // A lease a file server holds: a regular file is worth waiting for, once.
        struct stat st {};
        if (::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode))
            fd = ::open(path.constData(), flags);
        else
            errno = EWOULDBLOCK;
    }
    if (fd < 0) {
        m_error = errno;
        m_refusal = m_error == ENOENT || m_error == ENOTDIR ? Refusal::NotFound : Refusal::Unreadable;
        if (m_error == ENXIO || m_error == EWOULDBLOCK || m_error == EAGAIN)
            m_refusal = Refusal::NotRegular; // a socket, or a device with nothing behind it
        if (m_error == ELOOP && lastLink == LastLink::Refuse) {
            m_refusal = Refusal::NotRegular; // a link, not followed
            m_error = 0;
        }
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        m_refusal = Refusal::Unreadable;
        ::close(fd);
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        m_refusal = Refusal::NotRegular;
        ::close(fd);
        return;
    }
    // Reads of a regular file wait for the disk, as every other read does.
    const int status = ::fcntl(fd, F_GETFL);
    if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        m_error = errno;
        m_refusal = Refusal::Unreadable;
        ::close(fd);
        return;
    }
    if (!m_device.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        m_error = EIO;
        m_refusal = Refusal::Unreadable;
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_size = qint64(st.st_size);
    m_refusal = Refusal::None;
#else
    const QFileInfo info(file.path());
    if (lastLink == LastLink::Refuse && info.isSymLink()) {
        m_refusal = Refusal::NotRegular;
        return;
    }
    if (!info.exists()) {
        m_error = ENOENT;
        return;
    }
    if (!info.isFile()) {
        m_refusal = Refusal::NotRegular;
        return;
    }
    m_device.setFileName(file.path());
    if (!m_device.open(QIODevice::ReadOnly)) {
        m_error = EACCES;
        m_refusal = Refusal::Unreadable;
        return;
    }
    m_size = m_device.size();
    m_refusal = Refusal::None;
#endif
}

OutsideFile::~OutsideFile()
{
    m_device.close();
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

qint64 OutsideFile::errorNumber() const
{
    switch (m_refusal) {
    case Refusal::None:
        return FolderItem::NoError;
    case Refusal::NotFound:
        return FolderItem::FileNotFound;
    case Refusal::NotRegular:
        return FolderItem::errorNumberFromErrno(EINVAL);
    case Refusal::Unreadable:
        break;
    }
    return m_error ? FolderItem::errorNumberFromErrno(m_error) : FolderItem::AccessDenied;
}

QString OutsideFile::errorString() const
{
    switch (m_refusal) {
    case Refusal::None:
        return {};
    case Refusal::NotRegular:
        return QStringLiteral("Not a regular file");
    case Refusal::NotFound:
        return qt_error_string(ENOENT);
    case Refusal::Unreadable:
        break;
    }
    return qt_error_string(m_error ? m_error : EACCES);
}

QByteArray OutsideFile::readAll(bool* ok)
{
    if (ok)
        *ok = false;
    if (!isOpen())
        return {};
    QByteArray bytes = m_device.readAll();
    if (m_device.error() != QFileDevice::NoError)
        return {};
    if (ok)
        *ok = true;
    return bytes;
}

QByteArray OutsideFile::head(qint64 count)
{
    if (!isOpen() || count <= 0)
        return {};
    return m_device.peek(count);
}

QByteArray OutsideFile::readAll(const FolderItem& file, bool* ok)
{
    OutsideFile source(file);
    return source.readAll(ok);
}

bool OutsideFile::isReadableRegularFile(const FolderItem& file)
{
    return OutsideFile(file).isOpen();
}

#include "FolderItem.h"
#include "SystemPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <linux/magic.h>
#include <sys/vfs.h>
#endif
#else
#include <QSaveFile>
#endif

namespace {

bool isValidChildName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
#ifdef Q_OS_WIN
    if (name.contains(QLatin1Char('\\')))
        return false;
#endif
    return true;
}

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// A name for a file being written beside its final place; hidden and unlikely to clash.
const QLatin1String kSideFilePrefix(".stackhaven-save-");

// The prefix, a short form of the target's name (whole characters, at most 40 bytes in UTF-8) and
// a random part: at most about 80 bytes, whatever the target's name, where a name's limit is 255.
QString sideFileName(const QString& targetName)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 12; ++i)
        random += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    QString shortName;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < targetName.size();) {
        const qsizetype length = targetName.at(i).isHighSurrogate() && i + 1 < targetName.size() ? 2 : 1;
        const QString piece = targetName.mid(i, length);
        const qsizetype pieceBytes = piece.toUtf8().size();
        if (bytes + pieceBytes > 40)
            break;
        shortName += piece;
        bytes += pieceBytes;
        i += length;
    }
    return kSideFilePrefix + shortName + QLatin1Char('.') + random + QLatin1String(".part");
}

QMutex executableMutex;
FolderItem& executableOverride()
{
    static FolderItem item;
    return item;
}

#ifdef Q_OS_UNIX
bool lstatPath(const QString& path, struct stat* st)
{
    return ::lstat(QFile::encodeName(path).constData(), st) == 0;
}

qint64 lastError()
{
    return FolderItem::errorNumberFromErrno(errno);
}

// Writes the whole buffer, retrying short writes.
bool writeAll(int fd, const char* data, ssize_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, data, size_t(length));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        length -= written;
    }
    return true;
}

// Copies one regular file or symbolic link to the target path. The new file is written beside
// the target under a hidden name and renamed over it when complete, so an existing target stays
// whole until then.
// Gives the open file fd the permissions, owner and group of the file it replaces.
void adoptAttributes(int fd, const struct stat& replaced)
{
    ::fchmod(fd, replaced.st_mode & 07777);
    // Keeping the owner needs privileges we rarely have; the group usually works. Neither is worth
    // failing the replacement over.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        (void)::fchown(fd, uid_t(-1), replaced.st_gid);
}

// The stat of the file a replacement takes its attributes from: a link's target (a link's own are
// meaningless), owner-only for a dangling link. False when nothing is at the path.
bool replacedStat(const QString& target, struct stat* st)
{
    if (!lstatPath(target, st))
        return false;
    if (S_ISLNK(st->st_mode)) {
        struct stat linked {};
        if (::stat(QFile::encodeName(target).constData(), &linked) == 0 && S_ISREG(linked.st_mode)) {
            *st = linked;
        } else {
            st->st_mode = S_IFREG | 0600;
        }
    }
    return true;
}

qint64 copyEntry(const QString& source, const struct stat& sourceStat, const QString& target, bool overwrite,
                 int* heldLock = nullptr)
{
    // A link is replaced by the new file, which takes the permissions of the file it pointed to.
    struct stat targetStat {};
    const bool targetExists = replacedStat(target, &targetStat);
    if (targetExists && !overwrite)
        return FolderItem::errorNumberFromErrno(EEXIST);
    if (targetExists && S_ISDIR(targetStat.st_mode))
        return FolderItem::errorNumberFromErrno(EISDIR);

    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!QFileInfo(folder).isDir())
        return FolderItem::DestDoesNotExist;

    if (S_ISLNK(sourceStat.st_mode)) {
        const QByteArray link = QFile::encodeName(source);
        QByteArray linkTarget(PATH_MAX, '\0');
        const ssize_t length = ::readlink(link.constData(), linkTarget.data(), size_t(linkTarget.size()));
        if (length < 0)
            return lastError();
        linkTarget.truncate(length);
        const QByteArray side = QFile::encodeName(joinPath(folder, sideFileName(targetInfo.fileName())));
        if (::symlink(linkTarget.constData(), side.constData()) != 0)
            return lastError();
        if (::rename(side.constData(), QFile::encodeName(target).constData()) != 0) {
            const qint64 error = lastError();
            ::unlink(side.constData());
            return error;
        }
        return FolderItem::NoError;
    }
    if (!S_ISREG(sourceStat.st_mode))
        return FolderItem::errorNumberFromErrno(EINVAL);

    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return lastError();

    // A new file takes the source's permissions (the umask applies); a replacement starts
    // owner-only and gets the old file's permissions once it is complete.
    const mode_t createMode = targetExists ? mode_t(0600) : mode_t(sourceStat.st_mode & 0777);
    QByteArray side;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        side = QFile::encodeName(joinPath(folder, sideFileName(targetInfo.fileName())));
        out = ::open(side.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const qint64 error = lastError();
        ::close(in);
        return error;
    }
    // Held while the copy is written, so that no sweep takes it for a killed save's leftover.
    const bool locked = ::flock(out, LOCK_EX | LOCK_NB) == 0;

    qint64 error = FolderItem::NoError;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = lastError();
            break;
        }
        if (got == 0)
            break;
        if (!writeAll(out, buffer, got)) {
            error = lastError();
            break;
        }
    }
    ::close(in);

    if (error == FolderItem::NoError) {
        if (targetExists) {
            adoptAttributes(out, targetStat);
        } else {
            const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
            ::futimens(out, times);
        }
        if (::fsync(out) != 0)
            error = lastError();
    }
    // A second descriptor of the same open file keeps its lock through the rename and after it.
    const int held = heldLock && locked && error == FolderItem::NoError ? ::fcntl(out, F_DUPFD_CLOEXEC, 0) : -1;
    if (::close(out) != 0 && error == FolderItem::NoError)
        error = lastError();
    if (error == FolderItem::NoError && ::rename(side.constData(), QFile::encodeName(target).constData()) != 0)
        error = lastError();
    if (error != FolderItem::NoError) {
        ::unlink(side.constData());
        if (held >= 0)
            ::close(held);
    } else if (heldLock) {
        *heldLock = held;
    }
    return error;
}
#endif

// Removes a tree below and including the path; links are removed, never followed.
qint64 removeTree(const FolderItem& item)
{
    if (item.isDirectory() && !item.isSymLink()) {
        const QList<FolderItem> children = item.children(false);
        for (const FolderItem& child : children) {
            if (const qint64 error = removeTree(child))
                return error;
        }
    }
    return item.remove();
}

// Whether the text holds "..": a look for each '.' (a vector search) costs far less than a
// search for the pair, and a name holds few dots.
bool mayClimb(const QString& path)
{
    for (qsizetype at = path.indexOf(QLatin1Char('.')); at >= 0 && at + 1 < path.size();
         at = path.indexOf(QLatin1Char('.'), at + 1)) {
        if (path.at(at + 1) == QLatin1Char('.'))
            return true;
    }
    return false;
}

} // namespace

FolderItem::FolderItem(const QString& path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return;
    // A ".." after a linked folder goes up from where the link leads, as the system goes; the
    // tidying below would go up from the link itself. Most paths have none and skip the walk.
    const QString reached = mayClimb(path) ? SystemPath::Resolved(path) : path;
    m_path = QDir::cleanPath(QDir(reached).absolutePath());
}

FolderItem FolderItem::fromNativePath(const QString& nativePath)
{
    return FolderItem(QDir::fromNativeSeparators(nativePath));
}

FolderItem FolderItem::fromURLPath(const QString& url)
{
    if (url.contains(QChar(0)))
        return {};
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid() || !parsed.isLocalFile() || !parsed.host().isEmpty())
        return {};
    return FolderItem(parsed.toLocalFile());
}

FolderItem FolderItem::fromShellPath(const QString& shellPath)
{
    return fromNativePath(shellPath);
}

QString FolderItem::nativePath() const
{
    return QDir::toNativeSeparators(m_path);
}

QString FolderItem::urlPath() const
{
    return isNull() ? QString() : url().toString(QUrl::FullyEncoded);
}

QUrl FolderItem::url() const
{
    return isNull() ? QUrl() : QUrl::fromLocalFile(m_path);
}

QString FolderItem::name() const
{
    if (isNull())
        return {};
    const qsizetype slash = m_path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_path : m_path.mid(slash + 1);
}

QString FolderItem::displayName() const
{
    return name();
}

bool FolderItem::exists() const
{
    if (isNull())
        return false;
#ifdef Q_OS_UNIX
    struct stat st {};
    return lstatPath(m_path, &st);
#else
    const QFileInfo info(m_path);
    return info.exists() || info.isSymLink();
#endif
}

bool FolderItem::isDirectory() const
{
    return !isNull() && QFileInfo(m_path).isDir();
}

bool FolderItem::isFile() const
{
    return !isNull() && QFileInfo(m_path).isFile();
}

bool FolderItem::isSymLink() const
{
    return !isNull() && QFileInfo(m_path).isSymLink();
}

bool FolderItem::isReadable() const
{
    return !isNull() && QFileInfo(m_path).isReadable();
}

bool FolderItem::isWritable() const
{
    return !isNull() && QFileInfo(m_path).isWritable();
}

bool FolderItem::isHidden() const
{
    if (isNull())
        return false;
#ifdef Q_OS_UNIX
    return name().startsWith(QLatin1Char('.'));
#else
    return QFileInfo(m_path).isHidden();
#endif
}

qint64 FolderItem::size() const
{
    return isNull() ? 0 : QFileInfo(m_path).size();
}

QDateTime FolderItem::created() const
{
    if (isNull())
        return {};
    const QFileInfo info(m_path);
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

QDateTime FolderItem::modified() const
{
    return isNull() ? QDateTime() : QFileInfo(m_path).lastModified();
}

int FolderItem::permissions() const
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (isNull() || !lstatPath(m_path, &st))
        return 0;
    return int(st.st_mode & 07777);
#else
    return 0;
#endif
}

qint64 FolderItem::setPermissions(int mode) const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    if (::chmod(QFile::encodeName(m_path).constData(), mode_t(mode & 07777)) != 0)
        return lastError();
    return NoError;
#else
    Q_UNUSED(mode);
    return NoError;
#endif
}

QString FolderItem::owner() const
{
    return isNull() ? QString() : QFileInfo(m_path).owner();
}

QString FolderItem::group() const
{
    return isNull() ? QString() : QFileInfo(m_path).group();
}

qint64 FolderItem::setOwner(const QString& owner) const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwnam_r(owner.toLocal8Bit().constData(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return errorNumberFromErrno(EINVAL);
    if (::lchown(QFile::encodeName(m_path).constData(), found->pw_uid, gid_t(-1)) != 0)
        return lastError();
#else
    Q_UNUSED(owner);
#endif
    return NoError;
}

qint64 FolderItem::setGroup(const QString& group) const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    struct group entry {};
    struct group* found = nullptr;
    char buffer[16384];
    if (::getgrnam_r(group.toLocal8Bit().constData(), &entry, buffer, sizeof buffer, &found) != 0 || !found)
        return errorNumberFromErrno(EINVAL);
    if (::lchown(QFile::encodeName(m_path).constData(), uid_t(-1), found->gr_gid) != 0)
        return lastError();
#else
    Q_UNUSED(group);
#endif
    return NoError;
}

FolderItem FolderItem::child(const QString& name, bool resolveAlias) const
{
    if (isNull() || !isValidChildName(name))
        return {};
    FolderItem item;
    item.m_path = joinPath(m_path, name);
    return resolveAlias ? item.resolved() : item;
}

FolderItem FolderItem::parent() const
{
    if (isNull() || QDir(m_path).isRoot())
        return {};
    return FolderItem(QFileInfo(m_path).absolutePath());
}

QList<FolderItem> FolderItem::children(bool resolveAliases) const
{
    QList<FolderItem> result;
    if (isNull() || !isDirectory())
        return result;
    const QStringList names = QDir(m_path).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    result.reserve(names.size());
    for (const QString& entry : names)
        result.append(child(entry, resolveAliases));
    return result;
}

FolderItem FolderItem::resolved() const
{
    if (!isSymLink())
        return *this;
    const QString target = SystemPath::LinkTarget(m_path);
    return target.isEmpty() ? *this : FolderItem(target);
}

QString FolderItem::canonicalPath() const
{
    if (isNull())
        return {};
    const FolderItem folder = parent();
    if (folder.isNull())
        return m_path;
    QString folderPath = QFileInfo(folder.m_path).canonicalFilePath();
    if (folderPath.isEmpty())
        folderPath = folder.canonicalPath();
    return joinPath(folderPath, name());
}

qint64 FolderItem::createFolder() const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    if (::mkdir(QFile::encodeName(m_path).constData(), 0777) != 0)
        return lastError();
    return NoError;
#else
    if (exists())
        return errorNumberFromErrno(EEXIST);
    return QDir().mkdir(m_path) ? NoError : AccessDenied;
#endif
}

qint64 FolderItem::createFileExclusive(int mode) const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode_t(mode & 0777));
    if (fd < 0)
        return lastError();
    if (::close(fd) != 0)
        return lastError();
    return NoError;
#else
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return exists() ? errorNumberFromErrno(EEXIST) : AccessDenied;
    Q_UNUSED(mode);
    return NoError;
#endif
}

qint64 FolderItem::copyTo(const FolderItem& destination, bool overwrite, int* heldLock) const
{
    if (heldLock)
        *heldLock = -1;
    if (isNull() || !exists())
        return FileNotFound;
    if (destination.isNull())
        return DestDoesNotExist;
    const FolderItem target = destination.isDirectory() ? destination.child(name(), false) : destination;
    if (target.isNull())
        return InvalidName;
    if (isSameFile(target))
        return errorNumberFromErrno(EINVAL);

    if (isDirectory() && !isSymLink()) {
        if (!target.exists()) {
            if (const qint64 error = target.createFolder())
                return error;
        } else if (!target.isDirectory() || target.isSymLink()) {
            return errorNumberFromErrno(EEXIST);
        }
        const QList<FolderItem> entries = children(false);
        for (const FolderItem& entry : entries) {
            if (const qint64 error = entry.copyTo(target.child(entry.name(), false), overwrite))
                return error;
        }
        return NoError;
    }

#ifdef Q_OS_UNIX
    struct stat st {};
    if (!lstatPath(m_path, &st))
        return lastError();
    return copyEntry(m_path, st, target.m_path, overwrite, heldLock);
#else
    if (target.exists() && !overwrite)
        return errorNumberFromErrno(EEXIST);
    QFile in(m_path);
    if (!in.open(QIODevice::ReadOnly))
        return AccessDenied;
    QSaveFile out(target.m_path);
    if (!out.open(QIODevice::WriteOnly))
        return AccessDenied;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(64 * 1024);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return AccessDenied;
        if (out.write(chunk) != chunk.size())
            return DiskFull;
    }
    return out.commit() ? NoError : AccessDenied;
#endif
}

FolderItem FolderItem::createSideFile(int* heldLock) const
{
    if (heldLock)
        *heldLock = -1;
    if (isNull())
        return {};
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const FolderItem side(joinPath(folder, sideFileName(info.fileName())));
#ifdef Q_OS_UNIX
        const int fd = ::open(QFile::encodeName(side.m_path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        // The lock tells the sweep of other runs that this file is still being written. A BSD lock
        // lives with this descriptor alone, so SQLite's own record locks on the file are untouched.
        if (heldLock && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            *heldLock = fd;
        else
            ::close(fd);
        return side;
#else
        const qint64 error = side.createFileExclusive(0600);
        if (error == NoError)
            return side;
        if (error != errorNumberFromErrno(EEXIST))
            return {};
#endif
    }
    return {};
}

QString FolderItem::sideFilePrefix()
{
    return kSideFilePrefix;
}

int FolderItem::removeAbandonedSideFiles(const FolderItem& folder)
{
    int removed = 0;
#ifdef Q_OS_UNIX
    if (folder.isNull() || !folder.isDirectory())
        return 0;
    const QStringList names = QDir(folder.m_path).entryList({kSideFilePrefix + QLatin1String("*.part")},
                                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(joinPath(folder.m_path, name));
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        // Only a plain file of this user's that no save holds; the lock is kept while it goes, so
        // no save can take the file up meanwhile.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now {};
            // Still the same file under that name (not replaced since it was opened).
            if (::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino
                && ::unlink(path.constData()) == 0)
                ++removed;
        }
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
    return removed;
}

qint64 FolderItem::replaceWith(const FolderItem& complete) const
{
    if (isNull())
        return InvalidName;
    if (complete.isNull() || !complete.isFile())
        return FileNotFound;
#ifdef Q_OS_UNIX
    const QByteArray side = QFile::encodeName(complete.m_path);
    const int fd = ::open(side.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    struct stat replaced {};
    if (replacedStat(m_path, &replaced)) {
        if (S_ISDIR(replaced.st_mode)) {
            ::close(fd);
            return errorNumberFromErrno(EISDIR);
        }
        adoptAttributes(fd, replaced);
    } else {
        // Written owner-only, it is finished as any new file of the user's.
        ::fchmod(fd, mode_t(newFileMode()));
    }
    qint64 error = NoError;
    if (::fsync(fd) != 0)
        error = lastError();
    if (::close(fd) != 0 && error == NoError)
        error = lastError();
    if (error != NoError)
        return error;
    if (::rename(side.constData(), QFile::encodeName(m_path).constData()) != 0)
        return lastError();
    // The rename itself is made durable with the folder; a failure here changes nothing on disk.
    const int folder = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return NoError;
#else
    if (const qint64 error = complete.copyTo(*this, true))
        return error;
    (void)complete.remove();
    return NoError;
#endif
}

int FolderItem::newFileMode()
{
#ifdef Q_OS_LINUX
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            if (ok)
                return 0666 & ~mask;
        }
    }
#endif
    return 0600;
}

qint64 FolderItem::moveTo(const FolderItem& destination) const
{
    if (isNull() || !exists())
        return FileNotFound;
    if (destination.isNull())
        return DestDoesNotExist;
    const FolderItem target = destination.isDirectory() ? destination.child(name(), false) : destination;
    if (target.isNull())
        return InvalidName;
    if (target.exists())
        return errorNumberFromErrno(EEXIST);
#ifdef Q_OS_UNIX
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target.m_path).constData()) == 0)
        return NoError;
    if (errno != EXDEV)
        return lastError();
#else
    if (QFile::rename(m_path, target.m_path))
        return NoError;
#endif
    if (const qint64 error = copyTo(target, false)) {
        removeTree(target);
        return error;
    }
    return removeTree(*this);
}

qint64 FolderItem::remove() const
{
    if (isNull())
        return FileNotFound;
#ifdef Q_OS_UNIX
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_path);
    if (!lstatPath(m_path, &st))
        return lastError();
    const int result = S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData());
    if (result != 0)
        return lastError();
    return NoError;
#else
    const QFileInfo info(m_path);
    if (!info.exists() && !info.isSymLink())
        return FileNotFound;
    const bool ok = info.isDir() && !info.isSymLink() ? QDir().rmdir(m_path) : QFile::remove(m_path);
    return ok ? NoError : AccessDenied;
#endif
}

bool FolderItem::isSameFile(const FolderItem& other) const
{
    if (isNull() || other.isNull())
        return false;
#ifdef Q_OS_UNIX
    struct stat a {};
    struct stat b {};
    if (lstatPath(m_path, &a) && lstatPath(other.m_path, &b))
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
    return QString::compare(canonicalPath(), other.canonicalPath(), fileNameCaseSensitivity()) == 0;
}

FolderItem FolderItem::finalTarget() const
{
    FolderItem item = *this;
    // The system's own limit on links followed in one path.
    for (int hop = 0; hop < 40 && item.isSymLink(); ++hop) {
        const FolderItem next = item.resolved();
        // A link that cannot be read, or whose text reaches nothing, is no way on: as with a
        // loop, only the link itself may be written.
        if (next == item)
            return *this;
        item = next;
    }
    return item.isSymLink() ? *this : item;
}

QString FolderItem::canonicalFilePath() const
{
    if (isNull())
        return {};
    const QString resolved = QFileInfo(m_path).canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    return finalTarget().canonicalPath();
}

bool FolderItem::isSameDocument(const FolderItem& other) const
{
    if (isNull() || other.isNull())
        return false;
#ifdef Q_OS_UNIX
    struct stat a {};
    struct stat b {};
    const bool hasA = ::stat(QFile::encodeName(m_path).constData(), &a) == 0;
    const bool hasB = ::stat(QFile::encodeName(other.m_path).constData(), &b) == 0;
    if (hasA && hasB)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (hasA != hasB)
        return false;
#endif
    return QString::compare(canonicalFilePath(), other.canonicalFilePath(), fileNameCaseSensitivity()) == 0;
}

QDateTime FolderItem::DiskStamp::modified() const
{
    return valid ? QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000) : QDateTime();
}

FolderItem::DiskStamp FolderItem::diskStamp() const
{
    DiskStamp stamp;
    if (isNull())
        return stamp;
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return stamp;
    stamp.valid = true;
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + qint64(st.st_mtim.tv_nsec);
#else
    const QFileInfo info(m_path);
    if (!info.exists())
        return stamp;
    stamp.valid = true;
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
#endif
    return stamp;
}

bool FolderItem::mayWriteContents() const
{
    if (isNull())
        return false;
#ifdef Q_OS_UNIX
    return ::access(QFile::encodeName(m_path).constData(), W_OK) == 0;
#else
    return QFileInfo(finalTarget().m_path).isWritable();
#endif
}

bool FolderItem::operator==(const FolderItem& other) const
{
    return QString::compare(m_path, other.m_path, fileNameCaseSensitivity()) == 0;
}

Qt::CaseSensitivity FolderItem::fileNameCaseSensitivity()
{
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

qint64 FolderItem::errorNumberFromErrno(int error)
{
    switch (error) {
    case 0:
        return NoError;
    case ENOENT:
    case ENOTDIR:
        return FileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    case ENOMEM:
        return NotEnoughMemory;
    case EBUSY:
    case ETXTBSY:
        return FileInUse;
    case ENAMETOOLONG:
    case EILSEQ:
        return InvalidName;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return DiskFull;
    default:
        return OtherErrorBase + error;
    }
}

namespace {

const QLatin1String kRunFolderPrefix("Stackhaven-");
const QLatin1String kRunLockName(".run.lock");

#ifdef Q_OS_LINUX
bool inMemory(const QString& folder)
{
    struct statfs fs {};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}
#endif

// The folders where run folders are made: the system's temporary folder, but for a temporary
// folder held in memory (tmpfs), where /var/tmp on disk comes first. The working copy of an open
// document stays in the run folder as long as its pictures are read from it: in memory it would
// cost the whole document's size in memory, which reading the pictures when used is there to save.
QStringList runFolderBases()
{
    // TMPDIR naming a folder that is missing (or one we cannot write in) gives an empty or useless
    // path: the run folder would be made at the root of the file system, and the sweep would scan
    // the current folder. The system's own temporary folder is used then, as when TMPDIR is unset.
    QString temp = QDir::tempPath();
    const QFileInfo tempInfo(temp);
    if (temp.isEmpty() || !tempInfo.isDir() || !tempInfo.isWritable()) {
#ifdef Q_OS_UNIX
        temp = QStringLiteral("/tmp");
#endif
    }
#ifdef Q_OS_LINUX
    const QString disk = QStringLiteral("/var/tmp");
    const QFileInfo diskInfo(disk);
    if (inMemory(temp) && diskInfo.isDir() && diskInfo.isWritable() && !inMemory(disk))
        return {disk, temp};
#endif
    return {temp};
}

// The run's private folder and the lock inside it that tells other runs this one is alive. The
// lock is released (and the folder removed) when the program ends normally; a run that dies
// leaves a lock no live process holds, which the next start recognises. The folder itself is held
// shared for the run, so that the system's cleaner of the temporary folder leaves the working
// copies of documents left open for weeks alone.
struct RunFolder {
    QTemporaryDir dir{runFolderBases().constFirst() + QLatin1String("/Stackhaven-XXXXXX")};
    std::unique_ptr<QLockFile> lock;
    int held = -1;

    RunFolder()
    {
        if (!dir.isValid())
            return;
        held = FolderItem::holdFolderShared(dir.path());
        lock = std::make_unique<QLockFile>(dir.path() + QLatin1Char('/') + kRunLockName);
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            lock.reset();
    }
    ~RunFolder()
    {
        letGoOfTheFolder();
        if (!lock)
            return;
        if (QFileInfo::exists(lock->fileName())) {
            lock->unlock();
            return;
        }
        // The folder was removed under us (a cleaner), its lock file with it: there is nothing left
        // to release, and unlocking would only complain that the file could not be removed. The
        // lock keeps its descriptor to the removed file until the process ends.
        (void)lock.release();
    }
    // Lets go of a folder that is gone or was replaced by someone else's: nothing is removed at
    // exit under its name, which is no longer ours. Its lock file went with it.
    void abandon()
    {
        letGoOfTheFolder();
        dir.setAutoRemove(false);
        abandoned = true;
        (void)lock.release();
    }
    bool usable() const { return dir.isValid() && lock && !abandoned; }
    void letGoOfTheFolder()
    {
#ifdef Q_OS_UNIX
        if (held >= 0)
            ::close(held);
#endif
        held = -1;
    }

    bool abandoned = false;
};

QMutex runFolderMutex;

std::unique_ptr<RunFolder>& runFolder()
{
    static std::unique_ptr<RunFolder> folder;
    return folder;
}

// The path of the run's folder, or empty while it has none. Caller holds runFolderMutex.
QString runFolderPath()
{
    const std::unique_ptr<RunFolder>& run = runFolder();
    return run && run->usable() ? QFileInfo(run->dir.path()).absoluteFilePath() : QString();
}

} // namespace

int FolderItem::holdFolderShared(const QString& path)
{
#ifdef Q_OS_UNIX
    int descriptor = -1;
    do
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    if (::flock(descriptor, LOCK_SH | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
#else
    Q_UNUSED(path)
    return -1;
#endif
}

FolderItem FolderItem::temporaryFolder()
{
    // One private folder per run: mode 0700, so no other user can see, create or swap the names
    // handed out inside it.
    QMutexLocker locker(&runFolderMutex);
    std::unique_ptr<RunFolder>& run = runFolder();
    if (!run)
        run = std::make_unique<RunFolder>();
    if (!run->dir.isValid())
        return {};
#ifdef Q_OS_UNIX
    struct stat st {};
    if (!lstatPath(run->dir.path(), &st)) {
        if (errno != ENOENT)
            return {};
        // A cleaner of the temporary folder removed it while the program runs: a new one takes
        // its place, or every use of temporary files would fail until the next start.
        run->abandon();
        run = std::make_unique<RunFolder>();
        if (!run->dir.isValid() || !lstatPath(run->dir.path(), &st))
            return {};
    }
    if (!run->usable())
        return {};
    // Refuse the folder if it was removed and someone else put one in its place; such a thing is
    // not ours to remove at exit either.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        run->abandon();
        return {};
    }
    if ((st.st_mode & 077) != 0)
        return {};
#else
    if (!FolderItem(run->dir.path()).isDirectory()) {
        if (FolderItem(run->dir.path()).exists())
            return {};
        run->abandon();
        run = std::make_unique<RunFolder>();
        if (!run->dir.isValid())
            return {};
    }
    if (!run->usable())
        return {};
#endif
    return FolderItem(run->dir.path());
}

int FolderItem::removeStaleTemporaryFolders()
{
    QString own;
    {
        QMutexLocker locker(&runFolderMutex);
        own = runFolderPath();
    }
    int removed = 0;
    QFileInfoList entries;
    for (const QString& base : runFolderBases())
        entries += QDir(base).entryInfoList({kRunFolderPrefix + QLatin1String("??????")},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (entry.absoluteFilePath() == own || entry.isSymLink() || !entry.isDir())
            continue;
#ifdef Q_OS_UNIX
        struct stat st {};
        if (!lstatPath(entry.absoluteFilePath(), &st) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
#endif
        // Only a folder whose lock exists and can be taken belongs to a run that has ended. A
        // folder without a lock may be one a starting run has just made: it is left alone.
        const QString lockPath = entry.absoluteFilePath() + QLatin1Char('/') + kRunLockName;
        if (!QFileInfo(lockPath).isFile())
            continue;
        // Something other than a lock file there, or beside it where QLockFile takes a stale lock
        // over, would hold the start: that folder stays as it stands.
        if (!mayHoldLockFile(lockPath))
            continue;
        QLockFile lock(lockPath);
        lock.setStaleLockTime(0);
        // A lock that names no process QLockFile can check (empty: the run was killed before it
        // wrote it; of another host: the machine's name changed since) is still held by its
        // kernel lock for as long as its run lives: once nobody holds that, it is stale.
        if (!lock.tryLock(0)
            && !(lock.error() == QLockFile::LockFailedError && lock.removeStaleLockFile() && lock.tryLock(0)))
            continue;
        // Everything but the lock goes while it is held, so no other run sweeps the same folder at
        // once; then the lock is released (which removes its file) and the empty folder goes.
        QDir folder(entry.absoluteFilePath());
        const QFileInfoList contents = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
        for (const QFileInfo& content : contents) {
            if (content.fileName() == kRunLockName)
                continue;
            if (content.isDir() && !content.isSymLink())
                QDir(content.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(content.absoluteFilePath());
        }
        lock.unlock();
        if (folder.rmdir(folder.absolutePath()))
            ++removed;
    }
    return removed;
}

FolderItem FolderItem::userHomeFolder()
{
    if (qEnvironmentVariableIsEmpty("HOME"))
        return {};
    const QString home = QDir::homePath();
    if (home.isEmpty() || !QFileInfo(home).isDir())
        return {};
    return FolderItem(home);
}

bool FolderItem::mayHoldLockFile(const QString& lockPath)
{
    // QLockFile writes a few short lines; anything larger is no lock of a program, and QLockFile
    // would read all of it, at every try, for its first line.
    constexpr qint64 kMaxLockFileBytes = 4096;
    // To take a stale lock over, QLockFile first takes "<lock>.rmlock" with a QLockFile of its own,
    // which opens and reads what stands there, and so on: every one of those names is judged too,
    // for as long as one exists. The name grows with each: the chain ends at the longest name the
    // file system allows, where nothing can stand.
    for (QString name = lockPath;; name += QStringLiteral(".rmlock")) {
#ifdef Q_OS_UNIX
        const QByteArray encoded = QFile::encodeName(name);
        struct stat st {};
        if (::lstat(encoded.constData(), &st) != 0)
            return true; // nothing there (or nothing QLockFile could reach either: it fails at once)
        if (S_ISLNK(st.st_mode) && ::stat(encoded.constData(), &st) != 0)
            return false; // a link to nothing: not the program's to replace
        if (!S_ISREG(st.st_mode) || qint64(st.st_size) > kMaxLockFileBytes)
            return false;
#else
        const QFileInfo info(name);
        if (!info.exists())
            return true;
        if (!info.isFile() || info.size() > kMaxLockFileBytes)
            return false;
#endif
    }
}

bool FolderItem::makeProgramFolder(const QString& path)
{
    if (QFileInfo(path).isDir())
        return true;
    if (userHomeFolder().isNull())
        return false;
    return QDir().mkpath(path);
}

FolderItem FolderItem::executableFile()
{
    {
        QMutexLocker lock(&executableMutex);
        if (!executableOverride().isNull())
            return executableOverride();
    }
    if (QCoreApplication::instance())
        return FolderItem(QCoreApplication::applicationFilePath());
#ifdef Q_OS_LINUX
    return FolderItem(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
#else
    return {};
#endif
}

void FolderItem::setExecutableFileOverride(const FolderItem& file)
{
    QMutexLocker lock(&executableMutex);
    executableOverride() = file;
}

size_t qHash(const FolderItem& item, size_t seed)
{
    const QString path = FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive ? item.path()
                                                                                    : item.path().toCaseFolded();
    return qHash(path, seed);
}

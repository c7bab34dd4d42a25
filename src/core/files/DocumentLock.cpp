#include "DocumentLock.h"

#include "FolderItemExtension.h"
#include "HeldLockFile.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace {

QString folded(const QString& key)
{
    return FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive ? key : key.toCaseFolded();
}

QString keyOf(const FolderItem& document)
{
    if (document.isNull())
        return {};
    QString path = document.canonicalFilePath();
    if (path.isEmpty())
        path = document.finalTarget().path();
    return folded(path);
}

QString lockPathIn(const QString& folder, const QString& key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(folder).filePath(QStringLiteral("stackhaven-document-") + QString::fromLatin1(digest) + QStringLiteral(".lock"));
}

} // namespace

// The lock file held open, shared by the holders in the program: the last one to let go
// releases it (its name removed while still held, so that nothing piles up in the folder).
struct DocumentLock::Held {
    explicit Held(const QString& path) : file(path) {}
    HeldLockFile file;
};

// The document's own file held open with its lock, shared by the holders in the program: the last
// one to let go closes it, which lets go of the lock.
struct DocumentLock::FileHeld {
    FileHeld(int descriptor, quint64 device, quint64 inode) : descriptor(descriptor), device(device), inode(inode) {}
    ~FileHeld()
    {
#ifdef Q_OS_UNIX
        ::close(descriptor);
#endif
    }
    FileHeld(const FileHeld&) = delete;
    FileHeld& operator=(const FileHeld&) = delete;
    int descriptor;
    quint64 device;
    quint64 inode;
};

namespace {

// The locks this program holds, by key: a document's lock is taken once in the program.
QMutex documentLocksMutex;
QHash<QString, std::weak_ptr<DocumentLock::Held>>& heldDocumentLocks()
{
    static QHash<QString, std::weak_ptr<DocumentLock::Held>> held;
    return held;
}

// The document files this program holds locked, by device and inode.
using FileKey = std::pair<quint64, quint64>;
QHash<FileKey, std::weak_ptr<DocumentLock::FileHeld>>& heldDocumentFiles()
{
    static QHash<FileKey, std::weak_ptr<DocumentLock::FileHeld>> held;
    return held;
}

#ifdef Q_OS_UNIX
// On NFS and SMB the kernel hands an flock to the server as a lock of the whole file's bytes,
// which meets SQLite's record locks (another program's sqlite3, the save's own check that
// nobody has the document open): no lock is taken on the document itself there.
bool onNetworkFileSystem(int descriptor)
{
    struct statfs fs {};
    if (::fstatfs(descriptor, &fs) != 0)
        return true;
    constexpr unsigned long kNfs = 0x6969;
    constexpr unsigned long kSmb = 0x517B;
    constexpr unsigned long kCifs = 0xFF534D42;
    constexpr unsigned long kSmb2 = 0xFE534D42;
    const unsigned long type = static_cast<unsigned long>(fs.f_type) & 0xFFFFFFFFUL;
    return type == kNfs || type == kSmb || type == kCifs || type == kSmb2;
}

// Opens the file the path names as the read of a document opens it: a regular file only, never
// waiting at a named pipe, and closed in any program started from this one (which would hold the
// lock after this program ended). -1 where it is none, or is on a network file system.
int openDocumentFile(const QString& path, struct stat* st)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return -1;
    if (::fstat(descriptor, st) != 0 || !S_ISREG(st->st_mode) || onNetworkFileSystem(descriptor)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

bool pathNames(const QString& path, quint64 device, quint64 inode)
{
    struct stat now {};
    return ::stat(QFile::encodeName(path).constData(), &now) == 0 && quint64(now.st_dev) == device
           && quint64(now.st_ino) == inode;
}
#endif

enum class Outcome { Held, Refused, Unguarded };

// The lock on the document's own file: the one held here already, or a new one taken on the file
// the path names. Caller holds documentLocksMutex.
Outcome takeFile(const FolderItem& document, std::shared_ptr<DocumentLock::FileHeld>& into)
{
#ifdef Q_OS_UNIX
    const QString path = document.path();
    // A save of another program that renames its new file over the name between the open and
    // the lock leaves the lock on a file nobody reads: it is taken again on the one there now.
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat st {};
        const int descriptor = openDocumentFile(path, &st);
        if (descriptor < 0)
            return Outcome::Unguarded;
        const FileKey key{quint64(st.st_dev), quint64(st.st_ino)};
        if (std::shared_ptr<DocumentLock::FileHeld> shared = heldDocumentFiles().value(key).lock()) {
            ::close(descriptor);
            into = std::move(shared);
            return Outcome::Held;
        }
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(descriptor);
            if (error == EWOULDBLOCK) {
                qCWarning(lcStackhaven).noquote() << DocumentLock::RefusalMessage(document)
                                                  << QStringLiteral("The file is locked by another process.");
                return Outcome::Refused;
            }
            return Outcome::Unguarded;
        }
        auto taken = std::make_shared<DocumentLock::FileHeld>(descriptor, key.first, key.second);
        if (!pathNames(path, key.first, key.second))
            continue; // let go with taken
        heldDocumentFiles().insert(key, taken);
        into = std::move(taken);
        return Outcome::Held;
    }
#else
    Q_UNUSED(document)
    Q_UNUSED(into)
#endif
    return Outcome::Unguarded;
}

// One of the document's locks for this program: the one held here already, or a new one taken.
// Caller holds documentLocksMutex.
Outcome takeOne(const FolderItem& document, const QString& key, std::shared_ptr<DocumentLock::Held>& into)
{
    QHash<QString, std::weak_ptr<DocumentLock::Held>>& held = heldDocumentLocks();
    if (std::shared_ptr<DocumentLock::Held> shared = held.value(key).lock()) {
        into = std::move(shared);
        return Outcome::Held;
    }
    const QString folder = FolderItemExtension::OwnRuntimeFolder();
    if (folder.isEmpty())
        return Outcome::Unguarded;
    auto taken = std::make_shared<DocumentLock::Held>(lockPathIn(folder, key));
    switch (taken->file.tryLock(HeldLockFile::Contents::Untouched)) {
    case HeldLockFile::Result::Taken:
        held.insert(key, taken);
        into = std::move(taken);
        return Outcome::Held;
    case HeldLockFile::Result::HeldElsewhere:
        qCWarning(lcStackhaven).noquote() << DocumentLock::RefusalMessage(document)
                                          << QStringLiteral("Its lock \"%1\" is held.").arg(taken->file.fileName());
        return Outcome::Refused;
    case HeldLockFile::Result::NotALockFile:
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Something other than a lock file stands at \"%1\": \"%2\" opens unguarded")
                                                 .arg(taken->file.fileName(), document.displayName());
        return Outcome::Unguarded;
    case HeldLockFile::Result::Refused:
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("The lock of \"%1\" cannot be taken: it opens unguarded").arg(document.displayName());
        return Outcome::Unguarded;
    }
    return Outcome::Unguarded;
}

void dropExpired()
{
    heldDocumentLocks().removeIf([](const auto& entry) { return entry.value().expired(); });
    heldDocumentFiles().removeIf([](const auto& entry) { return entry.value().expired(); });
}

} // namespace

DocumentLock DocumentLock::Take(const FolderItem& document)
{
    DocumentLock lock;
    lock.mKey = keyOf(document);
    if (lock.mKey.isEmpty())
        return lock;
    lock.mState = State::Unguarded;

    QMutexLocker locked(&documentLocksMutex);
    dropExpired();
    // Both locks before the document is read; another process holding either refuses it. The lock
    // on the document's own file is met through every path, mount and runtime folder; the path's
    // lock file is the one a program of an older build takes.
    std::shared_ptr<FileHeld> byFile;
    if (takeFile(document, byFile) == Outcome::Refused) {
        lock.mState = State::Refused;
        return lock;
    }
    std::shared_ptr<Held> byPath;
    if (takeOne(document, lock.mKey, byPath) == Outcome::Refused) {
        lock.mState = State::Refused;
        return lock;
    }
    lock.mHeld = std::move(byPath);
    lock.mFile = std::move(byFile);
    if (lock.mHeld || lock.mFile)
        lock.mState = State::Held;
    return lock;
}

void DocumentLock::HoldPlacedFile(const FolderItem& document, int descriptor)
{
#ifdef Q_OS_UNIX
    if (mState == State::None || mState == State::Refused) {
        if (descriptor >= 0)
            ::close(descriptor);
        return;
    }
    QMutexLocker locked(&documentLocksMutex);
    dropExpired();
    // The file the lock was on is no longer at the name: its lock goes, whatever is held now.
    std::shared_ptr<FileHeld> previous = std::move(mFile);
    struct stat st {};
    if (descriptor >= 0 && (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode) || onNetworkFileSystem(descriptor))) {
        ::close(descriptor);
        descriptor = -1;
    }
    if (descriptor >= 0 && pathNames(document.path(), quint64(st.st_dev), quint64(st.st_ino))) {
        mFile = std::make_shared<FileHeld>(descriptor, quint64(st.st_dev), quint64(st.st_ino));
        heldDocumentFiles().insert({mFile->device, mFile->inode}, mFile);
    } else if (descriptor >= 0) {
        ::close(descriptor);
    }
    previous.reset();
    if (mFile || mHeld)
        mState = State::Held;
    else
        mState = State::Unguarded;
#else
    Q_UNUSED(document)
    Q_UNUSED(descriptor)
#endif
}

bool DocumentLock::IsFor(const FolderItem& document) const
{
    if (mState == State::None || mState == State::Refused || mKey.isEmpty())
        return false;
    if (keyOf(document) == mKey)
        return true;
#ifdef Q_OS_UNIX
    return mFile && !document.isNull() && pathNames(document.path(), mFile->device, mFile->inode);
#else
    return false;
#endif
}

void DocumentLock::Release()
{
    mHeld.reset();
    mFile.reset();
    mState = State::None;
    mKey.clear();
}

bool DocumentLock::ShownElsewhere(const FolderItem& file)
{
    // Nothing there, or a folder: no program shows it as a document.
    if (!file.exists() || file.isDirectory())
        return false;
#ifdef Q_OS_UNIX
    {
        struct stat st {};
        const int descriptor = openDocumentFile(file.path(), &st);
        if (descriptor >= 0) {
            bool heldHere = false;
            {
                QMutexLocker locked(&documentLocksMutex);
                heldHere = !heldDocumentFiles().value({quint64(st.st_dev), quint64(st.st_ino)}).expired();
            }
            const bool held = !heldHere && ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(descriptor);
            if (held)
                return true;
        }
    }
#endif
    // A program of an older build holds the path's lock file alone.
    QMutexLocker locked(&documentLocksMutex);
    dropExpired();
    std::shared_ptr<Held> byPath;
    const QString key = keyOf(file);
    return !key.isEmpty() && takeOne(file, key, byPath) == Outcome::Refused;
}

QString DocumentLock::RefusalMessage(const FolderItem& document)
{
    return QStringLiteral("The library \"%1\" is already open in another running copy of the program.").arg(document.displayName());
}

QString DocumentLock::LockPathFor(const FolderItem& document)
{
    const QString folder = FolderItemExtension::OwnRuntimeFolder();
    const QString key = keyOf(document);
    return folder.isEmpty() || key.isEmpty() ? QString() : lockPathIn(folder, key);
}

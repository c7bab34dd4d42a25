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
#include <sys/stat.h>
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

// The document's name in the folder that holds its final target, that folder named by its device
// and inode: the same through every mount path, every link and a rename of the folder, and kept
// through the saves, which rename a new file over the document (the document's own inode changes
// at each of them). Empty where the folder cannot be stat'ed; only the path's lock guards then.
QString folderKeyOf(const FolderItem& document)
{
#ifdef Q_OS_UNIX
    if (document.isNull())
        return {};
    const FolderItem target = document.finalTarget();
    const FolderItem folder = target.parent();
    const QString name = target.name();
    if (folder.isNull() || name.isEmpty())
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(folder.path()).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    // Never a path (those start with "/"): the two kinds of key never name one lock.
    return folded(QStringLiteral("folder %1 %2/").arg(quint64(st.st_dev)).arg(quint64(st.st_ino)) + name);
#else
    Q_UNUSED(document)
    return {};
#endif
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

namespace {

// The locks this program holds, by key: a document's lock is taken once in the program.
QMutex documentLocksMutex;
QHash<QString, std::weak_ptr<DocumentLock::Held>>& heldDocumentLocks()
{
    static QHash<QString, std::weak_ptr<DocumentLock::Held>> held;
    return held;
}

} // namespace

namespace {

enum class Outcome { Held, Refused, Unguarded };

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

} // namespace

DocumentLock DocumentLock::Take(const FolderItem& document)
{
    DocumentLock lock;
    lock.mKey = keyOf(document);
    if (lock.mKey.isEmpty())
        return lock;
    lock.mFolderKey = folderKeyOf(document);
    lock.mState = State::Unguarded;

    QMutexLocker locked(&documentLocksMutex);
    heldDocumentLocks().removeIf([](const auto& entry) { return entry.value().expired(); });
    // Both locks before the document is read; another process holding either refuses it. The
    // path's lock is the one a program of an older build takes; the folder's is met through every
    // path to the folder.
    std::shared_ptr<Held> byPath;
    std::shared_ptr<Held> byFolder;
    const Outcome path = takeOne(document, lock.mKey, byPath);
    if (path == Outcome::Refused) {
        lock.mState = State::Refused;
        return lock;
    }
    const Outcome folder = lock.mFolderKey.isEmpty() ? Outcome::Unguarded : takeOne(document, lock.mFolderKey, byFolder);
    if (folder == Outcome::Refused) {
        lock.mState = State::Refused;
        return lock;
    }
    lock.mHeld = std::move(byPath);
    lock.mFolderHeld = std::move(byFolder);
    if (lock.mHeld || lock.mFolderHeld)
        lock.mState = State::Held;
    return lock;
}

bool DocumentLock::IsFor(const FolderItem& document) const
{
    return mState != State::None && mState != State::Refused && !mKey.isEmpty() && keyOf(document) == mKey
           && folderKeyOf(document) == mFolderKey;
}

void DocumentLock::Release()
{
    mHeld.reset();
    mFolderHeld.reset();
    mState = State::None;
    mKey.clear();
    mFolderKey.clear();
}

bool DocumentLock::ShownElsewhere(const FolderItem& file)
{
    // Nothing there, or a folder: no program shows it as a document.
    return file.exists() && !file.isDirectory() && Take(file).IsRefused();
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

QString DocumentLock::FolderLockPathFor(const FolderItem& document)
{
    const QString folder = FolderItemExtension::OwnRuntimeFolder();
    const QString key = folderKeyOf(document);
    return folder.isEmpty() || key.isEmpty() ? QString() : lockPathIn(folder, key);
}

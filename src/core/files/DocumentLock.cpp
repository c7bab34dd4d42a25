#include "DocumentLock.h"

#include "FolderItemExtension.h"
#include "HeldLockFile.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>

namespace {

QString keyOf(const FolderItem& document)
{
    if (document.isNull())
        return {};
    QString path = document.canonicalFilePath();
    if (path.isEmpty())
        path = document.finalTarget().path();
    return FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive ? path : path.toCaseFolded();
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

DocumentLock DocumentLock::Take(const FolderItem& document)
{
    DocumentLock lock;
    lock.mKey = keyOf(document);
    if (lock.mKey.isEmpty())
        return lock;
    lock.mState = State::Unguarded;

    QMutexLocker locked(&documentLocksMutex);
    QHash<QString, std::weak_ptr<Held>>& held = heldDocumentLocks();
    held.removeIf([](const auto& entry) { return entry.value().expired(); });
    if (std::shared_ptr<Held> shared = held.value(lock.mKey).lock()) {
        lock.mHeld = std::move(shared);
        lock.mState = State::Held;
        return lock;
    }
    const QString folder = FolderItemExtension::OwnRuntimeFolder();
    if (folder.isEmpty())
        return lock;
    auto taken = std::make_shared<Held>(lockPathIn(folder, lock.mKey));
    switch (taken->file.tryLock(HeldLockFile::Contents::Untouched)) {
    case HeldLockFile::Result::Taken:
        held.insert(lock.mKey, taken);
        lock.mHeld = std::move(taken);
        lock.mState = State::Held;
        break;
    case HeldLockFile::Result::HeldElsewhere:
        lock.mState = State::Refused;
        qCWarning(lcStackhaven).noquote() << RefusalMessage(document) << QStringLiteral("Its lock \"%1\" is held.").arg(taken->file.fileName());
        break;
    case HeldLockFile::Result::NotALockFile:
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Something other than a lock file stands at \"%1\": \"%2\" opens unguarded")
                                                 .arg(taken->file.fileName(), document.displayName());
        break;
    case HeldLockFile::Result::Refused:
        qCWarning(lcStackhaven).noquote()
            << QStringLiteral("The lock of \"%1\" cannot be taken: it opens unguarded").arg(document.displayName());
        break;
    }
    return lock;
}

bool DocumentLock::IsFor(const FolderItem& document) const
{
    return mState != State::None && mState != State::Refused && !mKey.isEmpty() && keyOf(document) == mKey;
}

void DocumentLock::Release()
{
    mHeld.reset();
    mState = State::None;
    mKey.clear();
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

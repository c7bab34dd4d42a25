#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUrl>

// A reference to a file or folder by its path. The item need not exist. A default-constructed item
// is null (names nothing); every other item holds an absolute, cleaned path.
//
// Operations that change the disk answer an error number: 0 for success, otherwise the platform's
// error mapped with errorNumberFromErrno() onto the numbers the file helpers know how to explain.
//
// Symbolic links: exists(), isSymLink(), remove() and the permission calls look at the entry itself;
// isDirectory(), size() and the dates follow the link. Callers walking a tree test isSymLink()
// before isDirectory() so that they never descend through a link.
class FolderItem
{
public:
    // Error numbers shared with the file helpers' error texts.
    enum ErrorNumber : qint64 {
        NoError = 0,
        DestDoesNotExist = 100,
        FileNotFound = 101,
        AccessDenied = 102,
        NotEnoughMemory = 103,
        FileInUse = 104,
        InvalidName = 105,
        DiskFull = -34,
        // Platform errors without a number of their own come back as this base plus the errno
        // value, so they never collide with the numbers above.
        OtherErrorBase = 1000,
    };

    FolderItem() = default;
    // Any path text; relative paths are taken relative to the current folder. An empty text gives
    // a null item.
    explicit FolderItem(const QString& path);

    static FolderItem fromNativePath(const QString& nativePath);
    // A "file:" URL; anything else (or a URL with a host) gives a null item.
    static FolderItem fromURLPath(const QString& url);
    // The shell path is the native path on every platform we build for.
    static FolderItem fromShellPath(const QString& shellPath);

    bool isNull() const { return m_path.isEmpty(); }

    // The path with "/" separators, as Qt uses it.
    QString path() const { return m_path; }
    QString nativePath() const;
    QString shellPath() const { return nativePath(); }
    QString urlPath() const;
    QUrl url() const;
    // The last path component; empty for a root.
    QString name() const;
    // The name as a file manager shows it (same as name() here).
    QString displayName() const;

    // True when an entry exists at the path (a dangling symbolic link counts).
    bool exists() const;
    bool isDirectory() const;
    bool isFile() const;
    bool isSymLink() const;
    bool isReadable() const;
    bool isWritable() const;
    bool isHidden() const;
    bool isVisible() const { return !isHidden(); }

    qint64 size() const;
    QDateTime created() const;
    QDateTime modified() const;

    // POSIX permission bits (07777) of the entry itself; 0 when unknown.
    int permissions() const;
    qint64 setPermissions(int mode) const;
    QString owner() const;
    QString group() const;
    qint64 setOwner(const QString& owner) const;
    qint64 setGroup(const QString& group) const;

    // The item of that name inside this one. Null for a null item and for a name that is not a
    // single path component (empty, ".", "..", or containing a separator or NUL). With
    // resolveAlias, a child that is a symbolic link gives its target instead.
    FolderItem child(const QString& name, bool resolveAlias = true) const;
    // The folder holding this item; null at a root.
    FolderItem parent() const;
    // Every entry of the folder, hidden ones included, in the order the platform lists them.
    // With resolveAliases, symbolic links are replaced by their targets.
    QList<FolderItem> children(bool resolveAliases = false) const;
    // The file a symbolic link leads to (one level), as the system reaches it; the item itself
    // when it is no link, when the link cannot be read, and when its text reaches nothing.
    FolderItem resolved() const;
    // The absolute path with every symbolic link of the folders above resolved and "." and ".."
    // removed; the last component is kept as it stands, so a link and its target differ.
    QString canonicalPath() const;

    // Creates this folder (its parent must exist).
    qint64 createFolder() const;
    // Creates an empty file exclusively, by default with owner-only permissions (0600; the umask
    // applies to any mode); fails if anything exists at the path, a dangling link included.
    qint64 createFileExclusive(int mode = 0600) const;
    // Copies a file or folder tree. When the destination is an existing folder (and not a link),
    // the copy goes into it under this item's name; otherwise it goes to the destination path.
    // A file replaces an existing target only with overwrite, and then only once the new file is
    // complete: it is written beside the target and renamed over it, and the old target's
    // permissions, owner and group are kept. A new file gets this file's permissions. With
    // heldLock (a file's copy), *heldLock receives a descriptor of the new file that holds its
    // flock from before it was renamed into place, for the caller to close (-1 when none).
    qint64 copyTo(const FolderItem& destination, bool overwrite = false, int* heldLock = nullptr) const;
    // For writing a new version of this file in place: creates an empty, hidden, owner-only file
    // beside it (in its folder) under a name of its own, which starts with sideFilePrefix() and
    // stays within the file system's name limit however long this file's name is. With heldLock,
    // the file is locked while it is written: *heldLock receives the descriptor that holds the
    // lock, for the caller to close when the file is in place or gone (-1 when none). Null when
    // none can be made there.
    FolderItem createSideFile(int* heldLock = nullptr) const;
    // The start of every side file's name.
    static QString sideFilePrefix();
    // Removes the side files in the folder that saves killed midway left: those with the side
    // files' prefix that belong to the current user and that no process holds locked (a save
    // running elsewhere keeps its own). Returns how many were removed.
    static int removeAbandonedSideFiles(const FolderItem& folder);
    // Puts complete, a file beside this one (from createSideFile), in this file's place by one
    // rename, after flushing it to disk, so that the path always holds either the old file whole or
    // the new one. The new file takes the old one's permissions, owner and group, as copyTo gives
    // them; where no file was, the permissions of any new file of the user's (newFileMode). On
    // failure this file is as it was and complete is still there.
    qint64 replaceWith(const FolderItem& complete) const;
    // The permissions the user's umask gives a new file: 0666 less the umask. Read without setting
    // the umask, which would change it for every thread while others create files; owner-only
    // (0600) where the system does not tell it.
    static int newFileMode();
    // Moves (renames) to the destination path, or into the destination when it is a folder;
    // across file systems the item is copied and the original removed.
    qint64 moveTo(const FolderItem& destination) const;
    // Removes a file, an empty folder or a symbolic link itself (never its target).
    qint64 remove() const;

    // Whether two items name the same file: the same entry on disk when both exist, otherwise the
    // same canonical path compared as the platform compares file names.
    bool isSameFile(const FolderItem& other) const;

    // ---- documents: one file, however it is reached ----
    // The file a chain of symbolic links ends at (the item itself when it is no link). A link
    // that points nowhere gives the path it points at; a loop, or a link whose text the system
    // cannot walk, gives the item itself.
    FolderItem finalTarget() const;
    // The path with every symbolic link resolved, the last component included; for an item that
    // does not exist, the canonical folder and the name.
    QString canonicalFilePath() const;
    // Whether two items reach the same file when links are followed: the same device and inode
    // when both exist, otherwise the same canonical path as the platform compares file names. So a
    // link and its target are one document; "a.tk3" and "A.tk3" stay two on a case-sensitive disk.
    bool isSameDocument(const FolderItem& other) const;
    // What tells whether the file (links followed) was replaced or written since it was read.
    struct DiskStamp {
        bool valid = false; // false: nothing exists there
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0; // since the epoch
        bool operator==(const DiskStamp& other) const = default;
        QDateTime modified() const;
    };
    DiskStamp diskStamp() const;
    // Whether the current user may change the file's contents (links followed). False for a file
    // the user made read-only, even where the folder would let a rename replace it.
    bool mayWriteContents() const;

    // Exact path equality under the platform's file-name comparison.
    bool operator==(const FolderItem& other) const;
    bool operator!=(const FolderItem& other) const { return !(*this == other); }

    // How the platform compares file names: with case on Linux, without on Windows and macOS.
    static Qt::CaseSensitivity fileNameCaseSensitivity();
    static qint64 errorNumberFromErrno(int error);

    // The program's private temporary folder (owner-only access, created on first use and removed
    // at exit), in the system's temporary folder, or in /var/tmp when that one is held in memory
    // (tmpfs) and /var/tmp is not. Null when it cannot be created.
    static FolderItem temporaryFolder();
    // Opens the folder and takes a shared kernel lock (flock) on it, kept while the returned
    // descriptor stays open: a cleaner of the temporary folder that honours such locks
    // (systemd-tmpfiles) then leaves the folder and all inside it alone. Several holders do not
    // exclude one another. The descriptor is not inherited by programs started from this one.
    // -1 where the folder cannot be opened or locked: nothing else changes then.
    static int holdFolderShared(const QString& path);
    // Removes the private temporary folders that runs of the program which are no longer alive
    // left behind (a crash, a kill, a power cut). A live run's folder is never touched. Returns
    // how many were removed.
    static int removeStaleTemporaryFolders();
    // The running program's executable file. Tests may put another in its place (an empty item
    // restores the real one).
    static FolderItem executableFile();
    static void setExecutableFileOverride(const FolderItem& file);
    // The user's home folder, on which every settings and data location of the program is built:
    // HOME as given, where it names an existing folder (links followed). None where HOME is unset
    // or empty (the root the system then answers is no user's home) or names no folder.
    static FolderItem userHomeFolder();
    // Makes the folder (and the folders above it) that the program keeps files of its own in, only
    // where the user's home folder is there: no start makes the home itself. True when the folder
    // stands.
    static bool makeProgramFolder(const QString& path);
    // Whether a lock file (QLockFile) may be made or judged at the path: nothing stands there, or
    // a regular file (links followed) of at most 4 KiB; and so at "<path>.rmlock", its own
    // ".rmlock", and on for as long as one exists, which QLockFile opens to take a stale lock
    // over. QLockFile opens and reads whatever stands at those names, whole, and a named pipe, a
    // device or a link to one would hold it for ever, a large file cost its size at every try; a
    // folder would hold it until its wait ends. Such a thing is not the program's: it is never
    // opened nor removed, and its caller goes on without the lock.
    static bool mayHoldLockFile(const QString& lockPath);

private:
    QString m_path;
};

Q_DECLARE_METATYPE(FolderItem)

size_t qHash(const FolderItem& item, size_t seed = 0);

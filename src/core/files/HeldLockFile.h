#pragma once

#include <QByteArray>
#include <QString>

struct stat;

// A lock on a file of the program's own, held by the kernel (flock) for as long as this object
// keeps the file open: whoever holds it is the process that holds it, whatever the file says, and
// a holder that ends in any way (a quit, a crash, kill -9) frees it at once. Nothing is ever read
// from the file and nothing is judged by its age or content.
//
// Only a regular file of this user's at the name is a lock file. Anything else there (a named
// pipe, a device, a folder, a socket, another user's file) is never opened for writing, read,
// emptied nor removed. A link at the name, or a file with a second name, is never written: when
// nobody holds the lock of the file it leads to, the name is removed (never the file it leads
// to) and the lock is taken on a file of its own; when somebody does, the name is held.
//
// An flock belongs to the open file: two HeldLockFile objects in one process exclude each other
// as two programs do. Older builds held a QLockFile at such names, which takes the same flock: its
// lock counts as held, and the lines written here are the ones it writes, so that it reads a lock
// held by this program as held.
class HeldLockFile
{
public:
    enum class Result {
        // This object holds the lock; the name names the file it holds.
        Taken,
        // Another open file of the name holds the lock: another program, or another object here.
        HeldElsewhere,
        // Something other than a lock file stands at the name (or at the end of its link).
        NotALockFile,
        // The lock could not be taken for another reason: no descriptor free, a folder that may
        // not be written, a file system without flock. Nothing made here is left at the name.
        Refused,
    };
    enum class Contents {
        // The file is left as it stands (a lock that only excludes).
        Untouched,
        // The file is emptied and given the holder's lines, the process number first.
        WriteHolder,
    };

    explicit HeldLockFile(const QString& path);
    // Releases the lock.
    ~HeldLockFile();
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;

    // Takes the lock without waiting.
    Result tryLock(Contents contents);
    // Takes the lock, waiting in the kernel for as long as another holds it: no timer, no poll.
    // Whenever the holder lets go, the name is judged again (a holder that quit removed it: the
    // new file at the name is waited for). Returns Taken, or NotALockFile or Refused once
    // something else comes to stand at the name. It cannot be interrupted: run it on a thread of
    // its own that the caller may leave behind.
    Result waitForLock(Contents contents);
    // Removes the name while the lock is still held (only where it still names the file held),
    // then closes the file. Nothing when not held.
    void release();

    bool isLocked() const { return mDescriptor >= 0; }
    // Whether the name still names the file held: false once something removed or replaced it
    // (a program of an older build removes its lock's name only after it let go of the lock, and
    // may so remove the name of a lock taken in that moment).
    bool namesHeldFile() const;
    QString fileName() const { return mPath; }

    // The lines written for Contents::WriteHolder: the process number, the program's name, the
    // host's name, the machine's and the boot's identity, each on a line.
    static QByteArray HolderLines();

private:
    enum class Step { Done, Again };
    Step attempt(bool wait, Contents contents, Result& result);
    Step attemptThroughLink(bool wait, Result& result);
#ifdef Q_OS_UNIX
    // The descriptor is open on a file reached by a link, or by a second name, at the name (whose
    // lstat is given): the name is held while another holds that file's lock, and removed once
    // nobody does. Closes the descriptor.
    Step giveWay(int descriptor, const struct stat& name, bool wait, Result& result);
#endif

    QString mPath;
    QByteArray mNativePath;
    int mDescriptor = -1;
    quint64 mDevice = 0;
    quint64 mInode = 0;
};

#pragma once

#include "FolderItem.h"

#include <QString>

#include <memory>

// A document is open in one program at a time, however the programs came to run (the hand-over
// sends every start to one program, but two programs run whenever one took no starts for a
// while). Each library window that shows a document holds that document's lock for as long as it
// shows it; a program that finds the lock held by another process does not open the document,
// and does not save over it.
//
// The lock is a kernel lock (flock) on the document's own file, held on a descriptor of it that is
// kept open while the window shows the document: whoever opens that file meets it, through every
// path, link, mount and runtime folder. Each save that renames a new file over the document locks
// the new file before the rename, and the holder then keeps that one (HoldPlacedFile), so that the
// file at the name is locked at every moment. Beside it, a lock file of the program's own in the
// user's runtime folder, named by a digest of the document's path with links resolved, is taken
// and held with it: the one older builds take and ask. Nothing is ever written beside the document
// (a document on a read-only medium opens as before). The kernel lets go of both at any end of the
// program, a kill or a crash included: a lock never outlives its program and is never judged by
// its age or content. On NFS and SMB, where the kernel hands an flock to the server as a lock of
// the file's bytes that meets SQLite's locks, and where the file cannot be opened or locked, the
// path's lock file alone guards.
//
// Within the program the lock of a document is taken once and shared by whoever asks for it again
// (a flock belongs to the open file: a second open would refuse the program itself), the file's
// by its device and inode. Where neither lock can be taken (no usable runtime folder, and a file
// that cannot be locked), the document opens as it always did: the lock guards against a second
// program, it never keeps the user from a document.
class DocumentLock
{
public:
    // Holds nothing.
    DocumentLock() = default;

    // The lock of the document for this program: held, shared with the holder in this program,
    // unguarded (no lock can be taken here), or refused because another process holds it.
    static DocumentLock Take(const FolderItem& document);

    // Another process holds the document's lock: the document must not be opened or written.
    bool IsRefused() const { return mState == State::Refused; }
    // Whether this is the lock (or the unguarded stand-in) of that document: by its path with links
    // resolved, or because the path names the file held.
    bool IsFor(const FolderItem& document) const;
    // A save put a new file at the document's name, and descriptor (owned from here on; -1 for
    // none) holds that file's lock, taken before the rename: this lock keeps it, and lets go of the
    // file it held before. Nothing where this lock holds nothing.
    void HoldPlacedFile(const FolderItem& document, int descriptor);
    // Lets go of the lock (the last holder in the program releases it) and holds nothing.
    void Release();

    // Whether the file exists and another process holds its lock now (a check: nothing is kept).
    static bool ShownElsewhere(const FolderItem& file);
    // What the user is told when a document's lock is held by another process.
    static QString RefusalMessage(const FolderItem& document);
    // The lock file of the document by its path; empty where no lock can be taken (no usable
    // runtime folder).
    static QString LockPathFor(const FolderItem& document);
    // The open lock file, shared by the holders in the program.
    struct Held;
    // The document's own file held open with its lock, shared by the holders in the program.
    struct FileHeld;

private:
    enum class State { None, Held, Unguarded, Refused };

    State mState = State::None;
    // The document's path with links resolved, as the platform compares file names.
    QString mKey;
    std::shared_ptr<Held> mHeld;
    std::shared_ptr<FileHeld> mFile;
};

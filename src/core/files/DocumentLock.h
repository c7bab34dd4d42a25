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
// The lock is a pair of kernel locks (flock) on files of the program's own in the user's runtime
// folder, taken, held and let go together. One is named by a digest of the document's path with
// links resolved (the one older builds take); the other by a digest of the identity (device and
// inode) of the folder that holds the document, and the document's name there, so that every path
// to that folder meets it, a second mount path included. Nothing is ever written beside the document (a document on a read-only
// medium opens as before). The kernel lets go of it at any end of the program, a kill or a crash
// included: a lock never outlives its program and is never judged by its age or content.
//
// Within the program the lock of a document is taken once and shared by whoever asks for it again
// (a flock belongs to the open file: a second open would refuse the program itself). Where the
// runtime folder cannot be used, or the lock file cannot be made there, no lock is taken and the
// document opens as it always did: the lock guards against a second program, it never keeps the
// user from a document.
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
    // Whether this is the lock (or the unguarded stand-in) of that document: both by its path with
    // links resolved and by its folder's identity and its name.
    bool IsFor(const FolderItem& document) const;
    // Lets go of the lock (the last holder in the program releases it) and holds nothing.
    void Release();

    // Whether the file exists and another process holds its lock now (a check: nothing is kept).
    static bool ShownElsewhere(const FolderItem& file);
    // What the user is told when a document's lock is held by another process.
    static QString RefusalMessage(const FolderItem& document);
    // The lock file of the document by its path; empty where no lock can be taken (no usable
    // runtime folder).
    static QString LockPathFor(const FolderItem& document);
    // The lock file of the document by its folder's identity; empty where no lock can be taken or
    // the folder cannot be stat'ed.
    static QString FolderLockPathFor(const FolderItem& document);

    // The open lock file, shared by the holders in the program.
    struct Held;

private:
    enum class State { None, Held, Unguarded, Refused };

    State mState = State::None;
    // The document's path with links resolved, as the platform compares file names.
    QString mKey;
    // The folder's identity and the document's name; empty where the folder could not be stat'ed.
    QString mFolderKey;
    std::shared_ptr<Held> mHeld;
    std::shared_ptr<Held> mFolderHeld;
};

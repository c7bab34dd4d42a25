#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class HeldLockFile;
class QFileSystemWatcher;
class QLocalServer;
class QLocalSocket;
class QSocketNotifier;
class QTimer;

// One running program per user and settings folder, as on every desktop: a start while the
// program runs (a document opened from the file manager, a "stackhaven://" link) hands its
// documents and URL commands to the running program and ends, so that a document is never open
// in two processes with two working copies. A program that is gone (it crashed) or does not
// answer in time (it hangs) never keeps a new start from opening.
//
// The program that runs holds a lock file and listens on a local socket beside it, both in the
// user's runtime folder (owner-only) and named after the settings folder: runs with settings of
// their own (another home, a test's) never meet. The lock is held by the kernel (HeldLockFile):
// the process that holds it is the program that runs, whatever the file says, and a program that
// ended in any way holds nothing.
//
// What arrives there is outside input: the program holds a bounded number of connections it has
// not carried out, and a bounded number of bytes for them, each for a bounded time; past a bound
// the oldest goes first, so that a start arriving during a flood of connections is still heard.
// A connection the program cannot take (its descriptors are all in use) is dropped, and never
// ends the listening.
class InstanceHandOver : public QObject
{
    Q_OBJECT

public:
    // What the running program does with the requests a later start hands over; false when it
    // takes none now (it is quitting): the later start then opens by itself.
    using Receiver = std::function<bool(const QStringList& requests)>;

    explicit InstanceHandOver(QObject* parent = nullptr);
    ~InstanceHandOver() override;

    // The socket's path; its lock file is the path with ".lock" added. Empty when the user has no
    // runtime folder of their own, or the path does not fit a socket address: then every start
    // opens by itself.
    static QString ServerPath();

    // Hands the requests to the program that runs already: true once it took them, and this start
    // ends. False when no program runs (this start now holds the name and should Listen), when the
    // one that runs did not answer within AnswerWaitMs, when it ended the hand-over without taking
    // them, or when no hand-over is possible. A false answer means the program never acts on them.
    bool HandToRunningProgram(const QStringList& requests);
    // Takes the requests of later starts, when this start holds the name. False otherwise. A start
    // that opened by itself because the program holding the name did not take its request waits
    // for that program to be gone and then takes the name and listens, in one step: IsListening
    // turns true then. Meanwhile the starts go to the program that holds the name. The wait sleeps
    // in the kernel until the holder lets go (a quit, a crash, a kill): it costs nothing while
    // that program runs, and never keeps this one from ending.
    bool Listen(Receiver receiver);
    bool IsListening() const;

    // How long a start waits for the running program to answer before it opens by itself: long
    // enough for a program busy for a moment, short for one that hangs. Once the program answered
    // in time, the start waits as long as it takes for the program to take the requests or end.
    static int AnswerWaitMs();
    static void SetAnswerWaitMsForTesting(int ms);

private:
    // What became of one try: the program took the requests; it was not ready within the wait
    // (or not there); or it ended the hand-over without taking them after the confirm.
    enum class Sent { Taken, NotReady, Refused };
    Sent sendTo(const QString& path, const QByteArray& message, const QDeadlineTimer& deadline);

    // A connection not carried out yet: still sending its requests, or answered "ready" and
    // waiting for the confirm, its requests then held as they were sent.
    struct Unfinished {
        QLocalSocket* socket = nullptr;
        QDeadlineTimer deadline;
        bool ready = false;
        QByteArray requests;
    };

    // Listens, this start holding the lock; false when the socket cannot be made.
    bool startListening();
    // Waits for the name on a thread of its own, blocked in the kernel on the holder's lock; the
    // main thread then takes over the lock the thread took and listens.
    struct LockWait;
    void waitOnTheLock();
    void lockWaitEnded();
    // The holder keeps its name: a program of an older build removes its lock file only after it
    // let go of its lock, and may so remove the file this program took in that moment. The watch
    // on the one file wakes only when it changes, and the name is then taken again.
    void keepTheName();

    void acceptConnections();
    // Descriptors are short: makes room for a connection waiting, or pauses accepting for a moment.
    // True when accepting may go on now.
    bool makeRoomForAConnection();
    void takeConnection(int descriptor);
    void readRequests(QLocalSocket* socket);
    qsizetype indexOf(const QLocalSocket* socket) const;
    // Ends the unfinished connections from the index on unread, at once: their descriptors are
    // free when it returns.
    void dropConnections(qsizetype from, qsizetype count);
    void keepWithinHeldBytes();
    // Times the next expiry, and restores the full bound once none is held.
    void unfinishedChanged();
    void expireConnections();

    // The hand-over's lock: held for the whole run by the program that listens; kept unheld by a
    // start that found it held elsewhere, for Listen to wait for it.
    std::unique_ptr<HeldLockFile> mLock;
    bool mHeldElsewhere = false;
    QLocalServer* mServer = nullptr;
    Receiver mReceiver;
    std::shared_ptr<LockWait> mLockWait;
    QFileSystemWatcher* mNameWatch = nullptr;
    QSocketNotifier* mIncoming = nullptr;
    QTimer* mAcceptAgain = nullptr;
    QTimer* mExpiry = nullptr;
    // Oldest first: the order they are dropped in, and the order their time runs out.
    QList<Unfinished> mUnfinished;
    // The most held at once: lowered while descriptors are short.
    qsizetype mMaxUnfinished;
    // Held for the moment all others are in use: with it a connection is still taken and ended.
    int mSpareDescriptor = -1;
};

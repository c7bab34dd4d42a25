#include "InstanceHandOver.h"

#include "FolderItemExtension.h"
#include "HeldLockFile.h"
#include "Logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// A request is "SKH2" and the length of what follows, then the requests in UTF-8, each ended by a
// zero byte (no path or URL holds one). The running program answers kReady and acts only once
// the start confirms with kConfirm, which it sends only while it still waits; the program then
// takes the requests and answers kTaken. A start that gave up sends no confirm, and a program
// that has not answered kTaken has done nothing: so a request is carried out by exactly one of
// the two. Programs that speak another version of this refuse each other's magic, and the start
// then opens by itself.
constexpr quint32 kMagic = 0x534B4832;
constexpr qint64 kHeaderSize = 8;
// A command line is never this long: anything longer is not a start of this program.
constexpr quint32 kMaxPayload = 1 << 20;
constexpr char kReady = 'R';
constexpr char kConfirm = 'C';
constexpr char kTaken = 'T';

// What the program holds for connections it has not carried out. Well above the twenty starts
// at once of a busy desktop, and room for one start of the largest request beside a few others:
// a flood of connections can hold no more than this (the oldest are dropped first).
constexpr qsizetype kMaxUnfinished = 64;
constexpr qint64 kMaxHeldBytes = 4 * (kHeaderSize + kMaxPayload);
// Descriptors the hand-over gives back once the program has none left: the rest of the program
// needs some for its own work meanwhile (a document opened, a picture read).
constexpr qsizetype kDescriptorsGivenBack = 16;
// Connections taken in one turn of the event loop: those taken are read between turns.
constexpr int kAcceptsPerTurn = 16;
// How soon accepting is tried again when not a descriptor is free.
constexpr int kAcceptAgainMs = 100;

int answerWait = 8000;

// How long an unfinished connection is held: twice a start's own wait, so that a start that
// confirmed within its wait is never dropped, also when the program was busy for a moment.
int keepUnfinishedMs()
{
    return 2 * answerWait;
}

QByteArray encodeRequests(const QStringList& requests)
{
    QByteArray payload;
    for (const QString& request : requests) {
        payload += request.toUtf8();
        payload += '\0';
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kMagic << quint32(payload.size());
    return message + payload;
}

QStringList decodeRequests(const QByteArray& payload)
{
    QStringList requests;
    for (const QByteArray& request : payload.split('\0'))
        requests.append(QString::fromUtf8(request));
    requests.removeLast(); // after the last zero byte
    return requests;
}

int remaining(const QDeadlineTimer& deadline)
{
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(std::numeric_limits<int>::max())));
}

// Whether the process at the other end of the connection is this user's.
bool peerIsThisUser(qintptr descriptor)
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(descriptor), &uid, &gid) == 0 && uid == ::getuid();
#else
    Q_UNUSED(descriptor)
    return false;
#endif
}

#ifdef Q_OS_UNIX
// A connection waiting on the listening socket, kept from the programs this one starts; -1 with
// errno set when none is taken.
int acceptConnection(int listening)
{
#ifdef Q_OS_LINUX
    return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
#else
    const int descriptor = ::accept(listening, nullptr, nullptr);
    if (descriptor >= 0)
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    return descriptor;
#endif
}
#endif

int openSpareDescriptor()
{
#ifdef Q_OS_UNIX
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
#else
    return -1;
#endif
}

} // namespace

// What the thread waiting for the name shares with the hand-over. The thread may outlive the
// hand-over (it cannot be woken but by the holder letting go): once the hand-over has ended, a
// lock the thread takes is released at once.
struct InstanceHandOver::LockWait {
    std::mutex mutex;
    // Null once the hand-over has ended.
    InstanceHandOver* handOver = nullptr;
    // The lock the thread took, until the hand-over takes it over.
    std::unique_ptr<HeldLockFile> taken;
    HeldLockFile::Result result = HeldLockFile::Result::Refused;
};

InstanceHandOver::InstanceHandOver(QObject* parent) : QObject(parent), mMaxUnfinished(kMaxUnfinished)
{
}

InstanceHandOver::~InstanceHandOver()
{
    // The socket goes before the lock: once the lock is free, a new start may put its own socket
    // in the same place, and closing this server removes the file at that path. Nothing watches
    // the socket once it is closed.
    delete mIncoming;
    mIncoming = nullptr;
    delete mServer;
    mServer = nullptr;
#ifdef Q_OS_UNIX
    if (mSpareDescriptor >= 0)
        ::close(mSpareDescriptor);
#endif
    if (mLockWait) {
        const std::lock_guard<std::mutex> guard(mLockWait->mutex);
        mLockWait->handOver = nullptr;
        mLockWait->taken.reset();
    }
    // The name goes while the lock is still held, then the lock: a start waiting for it wakes to
    // a name that is free.
    mLock.reset();
}

int InstanceHandOver::AnswerWaitMs()
{
    return answerWait;
}

void InstanceHandOver::SetAnswerWaitMsForTesting(int ms)
{
    answerWait = ms;
}

QString InstanceHandOver::ServerPath()
{
#ifdef Q_OS_UNIX
    // Only a folder of this user's that nobody else may write to: another user must neither
    // listen in our place nor read what is handed over.
    const QString runtime = FolderItemExtension::OwnRuntimeFolder();
    if (runtime.isEmpty())
        return {};
    const QByteArray settings = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toUtf8();
    const QString name = QStringLiteral("stackhaven-")
                         + QString::fromLatin1(QCryptographicHash::hash(settings, QCryptographicHash::Sha256).toHex().left(16));
    const QString path = QDir(runtime).filePath(name);
    if (QFile::encodeName(path).size() >= qsizetype(sizeof(sockaddr_un::sun_path)))
        return {};
    return path;
#else
    return {};
#endif
}

bool InstanceHandOver::HandToRunningProgram(const QStringList& requests)
{
    const QString path = ServerPath();
    if (path.isEmpty()) {
        if (FolderItemExtension::OwnRuntimeFolder().isEmpty())
            qCDebug(lcStackhaven) << "No runtime folder for handing a start over: this start opens by itself";
        else
            qCDebug(lcStackhaven) << "The runtime folder's path leaves no room for the hand-over's socket: this start opens by itself";
        return false;
    }
    const QString lockPath = path + QStringLiteral(".lock");
    mLock = std::make_unique<HeldLockFile>(lockPath);
    mHeldElsewhere = false;
    const QByteArray message = encodeRequests(requests);
    const QDeadlineTimer deadline(AnswerWaitMs());
    for (;;) {
        // The running program holds the lock for as long as it runs, whatever its file says.
        switch (mLock->tryLock(HeldLockFile::Contents::WriteHolder)) {
        case HeldLockFile::Result::Taken:
            return false; // no program runs: this one is it
        case HeldLockFile::Result::HeldElsewhere:
            mHeldElsewhere = true;
            break;
        case HeldLockFile::Result::NotALockFile:
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Something other than a lock file stands at \"%1\": this start opens by itself").arg(lockPath);
            mLock.reset();
            return false;
        case HeldLockFile::Result::Refused:
            qCDebug(lcStackhaven) << "The hand-over's lock is refused: this start opens by itself";
            mLock.reset();
            return false;
        }
        // A program runs; it listens soon after it starts, and takes nothing while it quits.
        switch (sendTo(path, message, deadline)) {
        case Sent::Taken:
            mLock.reset();
            return true;
        case Sent::Refused:
            // The lock is kept: Listen takes the name once that program is gone.
            qCWarning(lcStackhaven) << "The running program did not take the request: this start opens by itself";
            return false;
        case Sent::NotReady:
            break;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcStackhaven) << "The running program did not answer: this start opens by itself";
            return false;
        }
        QThread::msleep(50);
    }
}

InstanceHandOver::Sent InstanceHandOver::sendTo(const QString& path, const QByteArray& message,
                                                const QDeadlineTimer& deadline)
{
    const QFileInfo socketFile(path);
    if (!socketFile.exists() || socketFile.ownerId() != ::getuid())
        return Sent::NotReady;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(remaining(deadline)) || !peerIsThisUser(socket.socketDescriptor()))
        return Sent::NotReady;
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remaining(deadline)))
            return Sent::NotReady;
    }
    // "Ready" comes from the program's main thread: a program that hangs never gives it. Once the
    // wait is over, the connection is ended unconfirmed and the program drops the request.
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remaining(deadline)))
            return Sent::NotReady;
    }
    char answer = 0;
    if (!socket.getChar(&answer) || answer != kReady || deadline.hasExpired())
        return Sent::NotReady;
    socket.putChar(kConfirm);
    // From the confirm on, the program decides: it takes the requests (and answers so) or ends
    // the connection having done nothing. No deadline: giving up now could leave the request
    // carried out twice.
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(-1))
            return Sent::Refused;
    }
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(-1))
            return Sent::Refused;
    }
    return socket.getChar(&answer) && answer == kTaken ? Sent::Taken : Sent::Refused;
}

bool InstanceHandOver::Listen(Receiver receiver)
{
    if (!mLock || mServer || mLockWait)
        return false;
    if (!mLock->isLocked()) {
        // Another program holds the name (this start opened by itself beside it): it is taken
        // once that program is gone. A lock refused for any other reason is never waited for.
        if (!mHeldElsewhere)
            return false;
        mReceiver = std::move(receiver);
        waitOnTheLock();
        return false;
    }
    mReceiver = std::move(receiver);
    return startListening();
}

void InstanceHandOver::waitOnTheLock()
{
    // The thread blocks in the kernel on the holder's lock, and wakes for every end of the
    // holder: a quit (it removes its name while holding), a crash or a kill (the kernel lets go).
    // A holder that only stopped wakes nothing. The thread takes the lock as a start takes it,
    // or gives up once something other than a lock file stands at the name.
    auto wait = std::make_shared<LockWait>();
    wait->handOver = this;
    mLockWait = wait;
    auto lock = std::make_unique<HeldLockFile>(mLock->fileName());
    try {
        std::thread([wait, lock = std::move(lock)]() mutable {
            const HeldLockFile::Result result = lock->waitForLock(HeldLockFile::Contents::WriteHolder);
            const std::lock_guard<std::mutex> guard(wait->mutex);
            if (!wait->handOver)
                return; // the hand-over has ended: the lock goes with this thread
            wait->result = result;
            if (result == HeldLockFile::Result::Taken)
                wait->taken = std::move(lock);
            // Posted while the hand-over cannot end; dropped if it ends before it is delivered.
            InstanceHandOver* handOver = wait->handOver;
            QMetaObject::invokeMethod(handOver, [handOver] { handOver->lockWaitEnded(); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        qCWarning(lcStackhaven) << "No thread can wait for the running program to end: later starts open by themselves";
        mLockWait.reset();
    }
}

void InstanceHandOver::lockWaitEnded()
{
    if (!mLockWait)
        return;
    std::unique_ptr<HeldLockFile> taken;
    HeldLockFile::Result result = HeldLockFile::Result::Refused;
    {
        const std::lock_guard<std::mutex> guard(mLockWait->mutex);
        taken = std::move(mLockWait->taken);
        result = mLockWait->result;
    }
    mLockWait.reset();
    if (!taken) {
        if (result == HeldLockFile::Result::NotALockFile)
            qCWarning(lcStackhaven).noquote()
                << QStringLiteral("Something other than a lock file stands at \"%1\": later starts open by themselves").arg(mLock->fileName());
        return;
    }
    mLock = std::move(taken);
    startListening();
}

void InstanceHandOver::keepTheName()
{
    if (!mLock || !mNameWatch)
        return;
    if (!mLock->namesHeldFile()) {
        auto again = std::make_unique<HeldLockFile>(mLock->fileName());
        // Held elsewhere, another start took the name in that moment: this program keeps the
        // file it holds and goes on listening.
        if (again->tryLock(HeldLockFile::Contents::WriteHolder) == HeldLockFile::Result::Taken)
            mLock = std::move(again); // the file given up is closed, its name left alone
    }
    // The watch follows the file that now stands at the name.
    if (!mNameWatch->files().isEmpty())
        mNameWatch->removePaths(mNameWatch->files());
    if (mLock->namesHeldFile())
        mNameWatch->addPath(mLock->fileName());
}

bool InstanceHandOver::startListening()
{
#ifdef Q_OS_UNIX
    const QString path = ServerPath();
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The server makes the socket, owner-only, and removes it when it closes; the connections
    // are taken here. QLocalServer closes itself for good when a connection cannot be taken
    // (no descriptor is free), so it is given none to take.
    server->setMaxPendingConnections(0);
    // A socket left by a program that is gone: this start holds the lock, so nobody listens there.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qCWarning(lcStackhaven) << "Later starts cannot hand over their documents:" << server->errorString();
        delete server;
        return false;
    }
    mServer = server;
    mNameWatch = new QFileSystemWatcher(this);
    connect(mNameWatch, &QFileSystemWatcher::fileChanged, this, &InstanceHandOver::keepTheName);
    keepTheName();
    // Taken until none waits: accepting must never block the program.
    const int listening = int(mServer->socketDescriptor());
    ::fcntl(listening, F_SETFL, ::fcntl(listening, F_GETFL) | O_NONBLOCK);
    mSpareDescriptor = openSpareDescriptor();
    mIncoming = new QSocketNotifier(listening, QSocketNotifier::Read, this);
    connect(mIncoming, &QSocketNotifier::activated, this, &InstanceHandOver::acceptConnections);
    mAcceptAgain = new QTimer(this);
    mAcceptAgain->setSingleShot(true);
    mAcceptAgain->setInterval(kAcceptAgainMs);
    connect(mAcceptAgain, &QTimer::timeout, this, [this] {
        if (mSpareDescriptor < 0)
            mSpareDescriptor = openSpareDescriptor();
        mIncoming->setEnabled(true);
        acceptConnections();
    });
    mExpiry = new QTimer(this);
    mExpiry->setSingleShot(true);
    connect(mExpiry, &QTimer::timeout, this, &InstanceHandOver::expireConnections);
    return true;
#else
    return false;
#endif
}

bool InstanceHandOver::IsListening() const
{
    return mServer && mServer->isListening();
}

void InstanceHandOver::acceptConnections()
{
#ifdef Q_OS_UNIX
    const int listening = int(mServer->socketDescriptor());
    for (int turn = 0; turn < kAcceptsPerTurn; ++turn) {
        const int descriptor = acceptConnection(listening);
        if (descriptor >= 0) {
            takeConnection(descriptor);
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return; // none waits
        if ((errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) && !makeRoomForAConnection())
            return;
        // Otherwise the connection went before it was taken: the next one.
    }
#endif
}

bool InstanceHandOver::makeRoomForAConnection()
{
#ifdef Q_OS_UNIX
    // The hand-over's own oldest connections give way to the one waiting, which may be a start,
    // and it holds no more than it keeps now until the flood is over: the program then runs
    // with descriptors to spare.
    if (!mUnfinished.isEmpty()) {
        const qsizetype dropped = qMin(mUnfinished.size(), kDescriptorsGivenBack);
        dropConnections(0, dropped);
        mMaxUnfinished = qMax(mUnfinished.size(), qsizetype(1));
        return true;
    }
    // Holding none, the program is short elsewhere: the one waiting is taken with the spare
    // descriptor and ended at once, so that it learns at once rather than waiting in vain.
    if (mSpareDescriptor >= 0) {
        ::close(mSpareDescriptor);
        const int descriptor = acceptConnection(int(mServer->socketDescriptor()));
        if (descriptor >= 0)
            ::close(descriptor);
        mSpareDescriptor = openSpareDescriptor();
        if (descriptor >= 0 && mSpareDescriptor >= 0)
            return true;
    }
    // Not even that: accepting rests a moment and tries again, for as long as descriptors are
    // short. The socket listens all the while; connections wait in its queue.
    mIncoming->setEnabled(false);
    mAcceptAgain->start();
#endif
    return false;
}

void InstanceHandOver::takeConnection(int descriptor)
{
    if (!peerIsThisUser(descriptor)) {
#ifdef Q_OS_UNIX
        ::close(descriptor);
#endif
        return;
    }
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
#ifdef Q_OS_UNIX
        ::close(descriptor);
#endif
        delete socket;
        return;
    }
    if (mUnfinished.size() >= mMaxUnfinished)
        dropConnections(0, mUnfinished.size() - mMaxUnfinished + 1);
    // The largest request and its confirm: no more is ever read ahead for a connection.
    socket->setReadBufferSize(kHeaderSize + kMaxPayload + 1);
    mUnfinished.append({socket, QDeadlineTimer(keepUnfinishedMs()), false, {}});
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // Its buffers go with it, whether it ended before it was carried out or after.
        if (const qsizetype at = indexOf(socket); at >= 0) {
            mUnfinished.removeAt(at);
            unfinishedChanged();
        }
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
    unfinishedChanged();
    readRequests(socket);
}

qsizetype InstanceHandOver::indexOf(const QLocalSocket* socket) const
{
    for (qsizetype at = 0; at < mUnfinished.size(); ++at) {
        if (mUnfinished.at(at).socket == socket)
            return at;
    }
    return -1;
}

void InstanceHandOver::dropConnections(qsizetype from, qsizetype count)
{
    const QList<Unfinished> dropped = mUnfinished.mid(from, count);
    mUnfinished.remove(from, count);
    // All are ended before anything else is done: their descriptors are free at once.
    for (const Unfinished& connection : dropped) {
        disconnect(connection.socket, nullptr, this, nullptr);
        connection.socket->abort();
    }
    for (const Unfinished& connection : dropped)
        connection.socket->deleteLater();
    unfinishedChanged();
}

void InstanceHandOver::readRequests(QLocalSocket* socket)
{
    const qsizetype at = indexOf(socket);
    if (at < 0)
        return;
    if (mUnfinished.at(at).ready) {
        // Answered "ready": only the confirm may follow.
        char confirm = 0;
        if (!socket->getChar(&confirm))
            return;
        const QByteArray requests = mUnfinished.takeAt(at).requests;
        unfinishedChanged();
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        // The requests are taken, and "taken" is answered, in this one step: nothing between
        // the two can drop what the start was told is taken.
        if (confirm == kConfirm && mReceiver && mReceiver(decodeRequests(requests))) {
            socket->putChar(kTaken);
            socket->flush();
        }
        socket->disconnectFromServer();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize) {
        keepWithinHeldBytes();
        return;
    }
    quint32 magic = 0;
    quint32 length = 0;
    QDataStream header(socket->peek(kHeaderSize));
    header >> magic >> length;
    if (magic != kMagic || length > kMaxPayload) {
        dropConnections(at, 1);
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + length) {
        keepWithinHeldBytes();
        return;
    }
    socket->skip(kHeaderSize);
    // Nothing is done yet: a connection that ends before its confirm (the start gave up), or
    // whose time runs out, is dropped with its requests unread.
    Unfinished& connection = mUnfinished[at];
    connection.requests = socket->read(length);
    connection.ready = true;
    socket->putChar(kReady);
    socket->flush();
    if (socket->bytesAvailable() > 0)
        readRequests(socket);
    else
        keepWithinHeldBytes();
}

void InstanceHandOver::keepWithinHeldBytes()
{
    qint64 held = 0;
    for (const Unfinished& connection : std::as_const(mUnfinished))
        held += connection.socket->bytesAvailable() + connection.requests.size();
    while (held > kMaxHeldBytes && mUnfinished.size() > 1) {
        const Unfinished& oldest = mUnfinished.front();
        held -= oldest.socket->bytesAvailable() + oldest.requests.size();
        dropConnections(0, 1);
    }
}

void InstanceHandOver::unfinishedChanged()
{
    if (mUnfinished.isEmpty()) {
        // Whatever flood there was is over.
        mMaxUnfinished = kMaxUnfinished;
        if (mExpiry)
            mExpiry->stop();
    } else if (mExpiry) {
        mExpiry->start(remaining(mUnfinished.front().deadline));
    }
}

void InstanceHandOver::expireConnections()
{
    while (!mUnfinished.isEmpty() && mUnfinished.front().deadline.hasExpired()) {
        QLocalSocket* socket = mUnfinished.front().socket;
        // What came in time and is not read yet (the program was busy) is read first: a confirm
        // sent within the start's wait is carried out.
        socket->waitForReadyRead(0);
        if (const qsizetype at = indexOf(socket); at >= 0)
            dropConnections(at, 1);
    }
    unfinishedChanged();
}

#include "InstanceHandOver.h"

#include "Logging.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <limits>

#ifdef Q_OS_UNIX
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
// The requests a connection has sent and been answered kReady for, until its confirm.
const char* const kRequestsProperty = "stackhavenHandedRequests";

int answerWait = 8000;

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

int remaining(const QDeadlineTimer& deadline)
{
    return int(qBound(qint64(0), deadline.remainingTime(), qint64(std::numeric_limits<int>::max())));
}

// Whether the process at the other end of the connection is this user's.
bool peerIsThisUser(const QLocalSocket& socket)
{
#if defined(Q_OS_LINUX)
    ucred credentials{};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0
           && credentials.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &uid, &gid) == 0 && uid == ::getuid();
#else
    Q_UNUSED(socket)
    return false;
#endif
}

} // namespace

InstanceHandOver::InstanceHandOver(QObject* parent) : QObject(parent)
{
}

InstanceHandOver::~InstanceHandOver()
{
    // The socket goes before the lock: once the lock is free, a new start may put its own socket
    // in the same place, and closing this server removes the file at that path.
    delete mServer;
    mServer = nullptr;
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
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    // Only a folder of this user's that nobody else may write to: another user must neither
    // listen in our place nor read what is handed over.
    struct stat folder {};
    if (::stat(QFile::encodeName(runtime).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || folder.st_uid != ::getuid() || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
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
        qCDebug(lcStackhaven) << "No runtime folder for handing a start over: this start opens by itself";
        return false;
    }
    mLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    // The running program holds the lock for as long as it runs; only a lock whose process is
    // gone is stale.
    mLock->setStaleLockTime(0);
    const QByteArray message = encodeRequests(requests);
    const QDeadlineTimer deadline(AnswerWaitMs());
    for (;;) {
        if (mLock->tryLock(0))
            return false; // no program runs: this one is it
        if (mLock->error() != QLockFile::LockFailedError) {
            mLock.reset();
            return false;
        }
        // A program runs; it listens soon after it starts, and takes nothing while it quits.
        switch (sendTo(path, message, deadline)) {
        case Sent::Taken:
            return true;
        case Sent::Refused:
            qCWarning(lcStackhaven) << "The running program did not take the request: this start opens by itself";
            mLock.reset();
            return false;
        case Sent::NotReady:
            break;
        }
        if (deadline.hasExpired()) {
            qCWarning(lcStackhaven) << "The running program did not answer: this start opens by itself";
            mLock.reset();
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
    if (!socket.waitForConnected(remaining(deadline)) || !peerIsThisUser(socket))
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
    if (!mLock || !mLock->isLocked() || mServer)
        return false;
    const QString path = ServerPath();
    mReceiver = std::move(receiver);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that is gone: this start holds the lock, so nobody listens there.
    QLocalServer::removeServer(path);
    if (!server->listen(path)) {
        qCWarning(lcStackhaven) << "Later starts cannot hand over their documents:" << server->errorString();
        delete server;
        return false;
    }
    mServer = server;
    connect(mServer, &QLocalServer::newConnection, this, &InstanceHandOver::acceptConnections);
    return true;
}

bool InstanceHandOver::IsListening() const
{
    return mServer && mServer->isListening();
}

void InstanceHandOver::acceptConnections()
{
    while (QLocalSocket* socket = mServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsThisUser(*socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequests(socket); });
        readRequests(socket);
    }
}

void InstanceHandOver::readRequests(QLocalSocket* socket)
{
    const QVariant waiting = socket->property(kRequestsProperty);
    if (waiting.isValid()) {
        // Answered "ready": only the confirm may follow.
        char confirm = 0;
        if (!socket->getChar(&confirm))
            return;
        disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
        socket->setProperty(kRequestsProperty, QVariant());
        // The requests are taken, and "taken" is answered, in this one step: nothing between
        // the two can drop what the start was told is taken.
        if (confirm == kConfirm && mReceiver && mReceiver(waiting.toStringList())) {
            socket->putChar(kTaken);
            socket->flush();
        }
        socket->disconnectFromServer();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize)
        return;
    quint32 magic = 0;
    quint32 length = 0;
    QDataStream header(socket->peek(kHeaderSize));
    header >> magic >> length;
    if (magic != kMagic || length > kMaxPayload) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + length)
        return;
    socket->skip(kHeaderSize);
    const QByteArray payload = socket->read(length);
    QStringList requests;
    for (const QByteArray& request : payload.split('\0'))
        requests.append(QString::fromUtf8(request));
    requests.removeLast(); // after the last zero byte
    // Nothing is done yet: a connection that ends before its confirm (the start gave up) is
    // dropped with its requests unread.
    socket->setProperty(kRequestsProperty, requests);
    socket->putChar(kReady);
    socket->flush();
    if (socket->bytesAvailable() > 0)
        readRequests(socket);
}

// The hand-over of a start's requests to the program that runs already: what arrives, a program
// that takes nothing, and the runtime folders and sockets a start refuses to use.

#include "InstanceHandOver.h"
#include "Bounded.h"
#include "StandingAtName.h"
#include "TestSupport.h"

#include <QDir>
#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class tst_InstanceHandOver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsReachTheProgramThatRuns();
    void programThatTakesNothingLetsTheStartOpen();
    void startThatOpenedByItselfTakesTheNameOnceItIsFree_data();
    void startThatOpenedByItselfTakesTheNameOnceItIsFree();
    void nothingWaitsWhereTheLockIsRefused();
    void onlyALockFileIsTakenAtTheLockName_data();
    void onlyALockFileIsTakenAtTheLockName();
    void runtimeFolderOthersMayUseIsRefused_data();
    void runtimeFolderOthersMayUseIsRefused();
    void socketOfAnotherUserIsNeverUsed();
    void requestGivenUpOnIsNeverCarriedOut();
    void connectionWithoutConfirmIsDroppedUnread();
    void olderProgramsRequestIsRefused();
    void unfinishedConnectionsEndWhenTheirTimeIsOut();
    void startsAreTakenDuringAFlood_data();
    void startsAreTakenDuringAFlood();
    void connectionOfAnotherUserIsRefused();

private:
    // The program that runs: a hand-over listening in a thread of its own, as in a process of its
    // own, and what it received.
    struct Running {
        QThread thread;
        InstanceHandOver* handOver = nullptr;
        QStringList received;
        // Every request taken, in order.
        QList<QStringList> taken;
        int calls = 0;
    };
    // Starts it (it finds no program and holds the name) and lets it listen; false if it could not.
    bool startRunning(Running& running, bool takes);
    static void stopRunning(Running& running);
    // Holds the running program's thread (a debugger, a machine that swaps) until resume is
    // released.
    static void stall(Running& running, QSemaphore& resume);

    std::unique_ptr<QTemporaryDir> runtime;
    QByteArray previousRuntime;
};

void tst_InstanceHandOver::init()
{
    // Short enough for a socket address, owner-only as a user's runtime folder is.
    runtime = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/shho-XXXXXX"));
    QVERIFY(runtime->isValid());
    previousRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    InstanceHandOver::SetAnswerWaitMsForTesting(1500);
}

void tst_InstanceHandOver::cleanup()
{
    InstanceHandOver::SetAnswerWaitMsForTesting(8000);
    qputenv("XDG_RUNTIME_DIR", previousRuntime);
    runtime.reset();
}

bool tst_InstanceHandOver::startRunning(Running& running, bool takes)
{
    running.handOver = new InstanceHandOver;
    if (running.handOver->HandToRunningProgram({}))
        return false;
    running.handOver->moveToThread(&running.thread);
    running.thread.start();
    bool listening = false;
    QMetaObject::invokeMethod(
        running.handOver,
        [&running, &listening, takes] {
            listening = running.handOver->Listen([&running, takes](const QStringList& requests) {
                running.received = requests;
                running.taken.append(requests);
                ++running.calls;
                return takes;
            });
        },
        Qt::BlockingQueuedConnection);
    return listening;
}

void tst_InstanceHandOver::stopRunning(Running& running)
{
    if (running.thread.isRunning()) {
        QMetaObject::invokeMethod(running.handOver, [&running] { delete running.handOver; }, Qt::BlockingQueuedConnection);
        running.thread.quit();
        running.thread.wait();
    } else {
        delete running.handOver;
    }
    running.handOver = nullptr;
}

void tst_InstanceHandOver::stall(Running& running, QSemaphore& resume)
{
    QSemaphore stalled;
    QMetaObject::invokeMethod(running.handOver, [&stalled, &resume] {
        stalled.release();
        resume.acquire();
    });
    stalled.acquire();
}

void tst_InstanceHandOver::requestsReachTheProgramThatRuns()
{
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });

    // Spaces, letters beyond ASCII, escaped characters and a line break in a file name.
    const QStringList requests = {QStringLiteral("/home/ann/Meine Sammlung \u00FC.tk3"),
                                  QStringLiteral("stackhaven://command=finditem&query=R%26B"),
                                  QStringLiteral("/tmp/two\nlines.tk3")};
    InstanceHandOver later;
    QVERIFY(later.HandToRunningProgram(requests));
    QCOMPARE(running.calls, 1);
    QCOMPARE(running.received, requests);
    // A start without arguments hands over an empty list: the running program brings its window
    // forward.
    QVERIFY(later.HandToRunningProgram({}));
    QCOMPARE(running.calls, 2);
    QCOMPARE(running.received, QStringList());
    // The later start holds nothing: once the running program is gone, the next start holds the
    // name and listens.
    QVERIFY(!later.Listen([](const QStringList&) { return true; }));
    stopRunning(running);
    InstanceHandOver next;
    QVERIFY(!next.HandToRunningProgram({}));
    QVERIFY(next.Listen([](const QStringList&) { return true; }));
    QVERIFY(next.IsListening());
}

// A program that takes nothing (it is quitting) does not end the new start: it opens by itself.
void tst_InstanceHandOver::programThatTakesNothingLetsTheStartOpen()
{
    Running running;
    QVERIFY(startRunning(running, false));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    InstanceHandOver later;
    QVERIFY(!later.HandToRunningProgram({QStringLiteral("/tmp/a.tk3")}));
    QVERIFY(running.calls >= 1);
    QVERIFY(!later.Listen([](const QStringList&) { return true; }));
}

void tst_InstanceHandOver::startThatOpenedByItselfTakesTheNameOnceItIsFree_data()
{
    QTest::addColumn<bool>("answers"); // the running program answers, and takes nothing
    QTest::newRow("takes nothing") << true;
    QTest::newRow("does not answer") << false;
}

// The start that opened by itself beside a program that took nothing, or did not answer, takes
// the name once that program is gone: later starts hand over to it. Until then they go to the
// program that holds the name.
void tst_InstanceHandOver::startThatOpenedByItselfTakesTheNameOnceItIsFree()
{
    QFETCH(bool, answers);
    Running running;
    QVERIFY(startRunning(running, !answers));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    QSemaphore resume;
    if (!answers)
        stall(running, resume);
    InstanceHandOver byItself;
    QVERIFY(!byItself.HandToRunningProgram({QStringLiteral("/tmp/a.tk3")}));
    QStringList taken;
    QVERIFY(!byItself.Listen([&taken](const QStringList& requests) {
        taken += requests;
        return true;
    }));
    QVERIFY(!byItself.IsListening());
    // A start in a thread of its own, as in a process of its own: this thread's loop answers it.
    const auto handOverFromAnotherStart = [](const QString& path) {
        bool handed = false;
        std::unique_ptr<QThread> start(QThread::create([&handed, path] { handed = InstanceHandOver().HandToRunningProgram({path}); }));
        start->start();
        return QTest::qWaitFor([&start] { return start->wait(0); }, int(TestSupport::TimeBound(30000))) && handed;
    };
    if (!answers) {
        resume.release();
        // It runs on and holds the name: a later start goes to it.
        QVERIFY(handOverFromAnotherStart(QStringLiteral("/tmp/b.tk3")));
        QCOMPARE(running.received, QStringList{QStringLiteral("/tmp/b.tk3")});
        QVERIFY(!byItself.IsListening());
    }
    stopRunning(running);
    QTRY_VERIFY_WITH_TIMEOUT(byItself.IsListening(), int(TestSupport::TimeBound(10000)));
    QVERIFY(handOverFromAnotherStart(QStringLiteral("/tmp/c.tk3")));
    QCOMPARE(taken, QStringList{QStringLiteral("/tmp/c.tk3")});
}

// A lock refused for another reason than a program holding it (here no file may be opened at the
// moment): the start opens by itself and waits for nothing, also once the lock could be had.
void tst_InstanceHandOver::nothingWaitsWhereTheLockIsRefused()
{
    const QString folder = runtime->path();
    QVERIFY(TestSupport::RunBounded([&folder] {
        rlimit limit{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit none = limit;
        none.rlim_cur = rlim_t(lowestFree);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
        InstanceHandOver start;
        const bool handed = start.HandToRunningProgram({});
        const bool listens = start.Listen([](const QStringList&) { return true; });
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
        QVERIFY(!handed);
        QVERIFY(!listens);
        // Several of a waiting start's tries.
        QTest::qWait(400);
        QVERIFY(!start.IsListening());
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    }));
}

void tst_InstanceHandOver::onlyALockFileIsTakenAtTheLockName_data()
{
    QTest::addColumn<QString>("thing");
    QTest::addColumn<bool>("holds"); // the start holds the name and listens
    const QStringList notALock = {QStringLiteral("named pipe"), QStringLiteral("folder"), QStringLiteral("link to /dev/zero")};
    QStringList things = TestSupport::ThingsAtALockName();
    things += QStringLiteral("killed lock");
    things += TestSupport::ThingsNamingNoProcess();
    // Taken as any lock file is.
    things += QStringLiteral("link to an ended lock");
    for (const QString& thing : std::as_const(things))
        QTest::newRow(qPrintable(thing)) << thing << !notALock.contains(thing);
    // A program of the build before, which holds a QLockFile there: it runs, and is waited for.
    QTest::newRow("the lock of a running older build") << QStringLiteral("older build") << false;
}

// A named pipe or a link to /dev/zero at the lock's name held the start for ever: what is no lock
// file is left as it stands, and the start opens by itself without listening. A lock no process
// holds is taken over at once, whatever it holds: a killed program's, an empty one, one of another
// host, one far too large to be a lock (it was read whole at every try), or one beside a named
// pipe where a QLockFile takes a stale lock over (it waited there for ever). A QLockFile that is
// held counts as a program that runs: the start waits for it, and takes the name once it is gone.
void tst_InstanceHandOver::onlyALockFileIsTakenAtTheLockName()
{
    QFETCH(QString, thing);
    QFETCH(bool, holds);
    const QString lock = InstanceHandOver::ServerPath() + QStringLiteral(".lock");
    QVERIFY(lock.startsWith(runtime->path()));
    const bool older = thing == QLatin1String("older build");
    if (!older)
        QVERIFY(TestSupport::PutAtLockName(lock, thing));
    // Far less than the large file: a start that reads it whole fails.
    const TestSupport::Bounds bounds{8, qint64(64) << 20, qint64(64) << 20};
    QVERIFY(TestSupport::RunBounded([holds, older, &lock] {
        const bool isLockFile = holds || older;
        if (!isLockFile)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("other than a lock file")));
        QSemaphore olderTook;
        QSemaphore olderQuits;
        std::unique_ptr<QThread> olderBuild;
        if (older) {
            olderBuild.reset(QThread::create([&] {
                QLockFile held(lock);
                olderTook.release(held.tryLock(0) ? 1 : 2);
                olderQuits.acquire();
            }));
            olderBuild->start();
            olderTook.acquire();
            QVERIFY(!olderTook.tryAcquire()); // it took the lock
            InstanceHandOver::SetAnswerWaitMsForTesting(300);
            QTest::ignoreMessage(QtWarningMsg, "The running program did not answer: this start opens by itself");
        }
        QElapsedTimer took;
        took.start();
        InstanceHandOver start;
        QVERIFY(!start.HandToRunningProgram({QStringLiteral("/tmp/a.tk3")}));
        QCOMPARE(start.Listen([](const QStringList&) { return true; }), holds);
        QCOMPARE(start.IsListening(), holds);
        if (!older) {
            // Nothing was waited for: a start that took the thing for a running program's name
            // would wait the whole answer wait (8 s) for its answer. Quiet, the start takes under 5 ms.
            QVERIFY2(took.elapsed() < InstanceHandOver::AnswerWaitMs(), qPrintable(QString::number(took.elapsed())));
        }
        QFile held(lock);
        if (holds) {
            // The name is this start's, and says so.
            QVERIFY(held.open(QIODevice::ReadOnly));
            QCOMPARE(held.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
            return;
        }
        if (!older)
            return;
        // The older build quits (its lock file goes): the start that waited takes the name.
        olderQuits.release();
        olderBuild->wait();
        QTRY_VERIFY_WITH_TIMEOUT(start.IsListening(), int(TestSupport::TimeBound(5000)));
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(held.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
    }, bounds));
    QVERIFY(TestSupport::StandsAtLockName(lock, thing));
}

void tst_InstanceHandOver::runtimeFolderOthersMayUseIsRefused_data()
{
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<bool>("otherUsers");
    QTest::addColumn<bool>("usable"); // the socket goes there
    QTest::newRow("this user's") << QString() << false << true;
    QTest::newRow("another user's") << QString() << true << false;
    // No socket address holds a path this long.
    QTest::newRow("too long for a socket") << QString(100, QLatin1Char('r')) << false << false;
}

void tst_InstanceHandOver::runtimeFolderOthersMayUseIsRefused()
{
    QFETCH(QString, subfolder);
    QFETCH(bool, otherUsers);
    QFETCH(bool, usable);
    QString folder = runtime->path();
    if (!subfolder.isEmpty()) {
        folder += QLatin1Char('/') + subfolder;
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    }
    if (otherUsers) {
        if (::geteuid() != 0)
            QSKIP("only root can give the folder to another user");
        QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    }
    // Qt's own choice of a runtime folder may stand in for one that is not this user's.
    QCOMPARE(InstanceHandOver::ServerPath().startsWith(folder + QLatin1Char('/')), usable);
    if (usable)
        return;
    // Such a start leaves nothing in the folder.
    InstanceHandOver start;
    QVERIFY(!start.HandToRunningProgram({}));
    QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}

// A socket in the runtime folder that another user owns is not spoken to.
void tst_InstanceHandOver::socketOfAnotherUserIsNeverUsed()
{
    if (::geteuid() != 0)
        QSKIP("only root can give the socket to another user");
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    QCOMPARE(::chown(QFile::encodeName(InstanceHandOver::ServerPath()).constData(), 65534, 65534), 0);
    InstanceHandOver later;
    QVERIFY(!later.HandToRunningProgram({QStringLiteral("/tmp/a.tk3")}));
    QCOMPARE(running.calls, 0);
}

// The running program stalls (a debugger, a machine that swaps) past the start's wait: the start
// opens by itself, and the program, once it runs again, does not carry the request out too.
void tst_InstanceHandOver::requestGivenUpOnIsNeverCarriedOut()
{
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    QSemaphore resume;
    stall(running, resume);
    InstanceHandOver givenUp;
    QVERIFY(!givenUp.HandToRunningProgram({QStringLiteral("/tmp/B.tk3")}));
    resume.release();
    // The program reads its connections in order: once a later start is taken, the one before
    // has been dealt with.
    InstanceHandOver later;
    QVERIFY(later.HandToRunningProgram({QStringLiteral("/tmp/C.tk3")}));
    QCOMPARE(running.calls, 1);
    QCOMPARE(running.received, QStringList{QStringLiteral("/tmp/C.tk3")});
}

namespace {

QByteArray request(quint32 magic, const QByteArray& text)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << magic << quint32(text.size() + 1);
    return message + text + '\0';
}

} // namespace

// The program answers "ready" and acts only on the start's confirm, also one that comes late
// within the connection's time; a connection that ends before it is dropped.
void tst_InstanceHandOver::connectionWithoutConfirmIsDroppedUnread()
{
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    const auto readyAnswered = [](QLocalSocket& socket, const QByteArray& path) {
        socket.connectToServer(InstanceHandOver::ServerPath());
        if (!socket.waitForConnected(5000))
            return false;
        socket.write(request(0x534B4832, path));
        return socket.waitForBytesWritten(5000) && socket.waitForReadyRead(5000) && socket.read(1) == "R";
    };
    {
        QLocalSocket unconfirmed;
        QVERIFY(readyAnswered(unconfirmed, "/tmp/gone.tk3"));
    }
    // A start stopped after "ready" that confirms once it runs again: taken once.
    QLocalSocket late;
    QVERIFY(readyAnswered(late, "/tmp/late.tk3"));
    QThread::msleep(300);
    QCOMPARE(running.calls, 0);
    late.write("C");
    QVERIFY(late.waitForBytesWritten(5000));
    QVERIFY(late.waitForReadyRead(5000));
    QCOMPARE(late.read(1), QByteArray("T"));
    QCOMPARE(running.calls, 1);
    QCOMPARE(running.received, QStringList{QStringLiteral("/tmp/late.tk3")});
}

// A start of an older version (another magic) is refused, never obeyed: it opens by itself.
void tst_InstanceHandOver::olderProgramsRequestIsRefused()
{
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    QLocalSocket older;
    older.connectToServer(InstanceHandOver::ServerPath());
    QVERIFY(older.waitForConnected(5000));
    older.write(request(0x534B4856, "/tmp/old.tk3"));
    QVERIFY(older.waitForBytesWritten(5000));
    QTRY_COMPARE(older.state(), QLocalSocket::UnconnectedState);
    QVERIFY(older.readAll().isEmpty());
    QCOMPARE(running.calls, 0);
}

namespace {

// A client of the hand-over socket as a misbehaving local tool is: it connects and sends what it
// is given, and does nothing more unless told.
std::unique_ptr<QLocalSocket> connectedClient(const QByteArray& sent = QByteArray())
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(InstanceHandOver::ServerPath());
    if (!socket->waitForConnected(5000))
        return nullptr;
    if (!sent.isEmpty())
        socket->write(sent);
    return socket;
}

// A header announcing a request of the given length, and fewer bytes than that.
QByteArray unfinishedRequest(quint32 announced, qsizetype sent)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint32(0x534B4832) << announced;
    return message + QByteArray(sent, 'x');
}

} // namespace

// Connections that never finish (silent, half a request, a request never confirmed) are ended
// unread once their time is out, never before a start's own wait; a start that confirms within
// its wait is carried out.
void tst_InstanceHandOver::unfinishedConnectionsEndWhenTheirTimeIsOut()
{
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    QElapsedTimer since;
    since.start();
    std::vector<qint64> endedAfter(3, -1);
    const std::vector<std::shared_ptr<QLocalSocket>> hostile = {
        connectedClient(), connectedClient(unfinishedRequest(100, 40)),
        connectedClient(request(0x534B4832, "/tmp/never-confirmed.tk3"))};
    for (size_t i = 0; i < hostile.size(); ++i) {
        QVERIFY(hostile[i]);
        QLocalSocket* client = hostile[i].get();
        connect(client, &QLocalSocket::disconnected, client, [&endedAfter, &since, i] { endedAfter[i] = since.elapsed(); });
    }
    QTRY_COMPARE(hostile[2]->bytesAvailable(), qint64(1));
    QCOMPARE(hostile[2]->read(1), QByteArray("R"));

    const std::unique_ptr<QLocalSocket> inTime = connectedClient(request(0x534B4832, "/tmp/in-time.tk3"));
    QVERIFY(inTime);
    QTRY_COMPARE(inTime->bytesAvailable(), qint64(1));
    QCOMPARE(inTime->read(1), QByteArray("R"));
    // A start confirms at the latest as its wait ends.
    QTest::qWait(int(qMax(qint64(0), InstanceHandOver::AnswerWaitMs() - 100 - since.elapsed())));
    inTime->write("C");
    QTRY_COMPARE(inTime->bytesAvailable(), qint64(1));
    QCOMPARE(inTime->read(1), QByteArray("T"));

    for (size_t i = 0; i < hostile.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(endedAfter[i] >= 0, int(TestSupport::TimeBound(30000)));
        QVERIFY2(endedAfter[i] >= InstanceHandOver::AnswerWaitMs(), qPrintable(QString::number(endedAfter[i])));
        QVERIFY(hostile[i]->readAll().isEmpty());
    }
    QCOMPARE(running.taken, QList<QStringList>{QStringList{QStringLiteral("/tmp/in-time.tk3")}});
}

void tst_InstanceHandOver::startsAreTakenDuringAFlood_data()
{
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("requestSize");
    // Twenty links followed at once (a scanner tool, a script); one start near the largest
    // request allowed.
    QTest::newRow("twenty starts at once") << 20 << 200;
    QTest::newRow("the largest request") << 1 << (1 << 20) - 100;
}

// While many connections are open that never finish (silent ones, half-sent requests of the
// largest size, whole ones never confirmed), starts are still taken at once, each once.
void tst_InstanceHandOver::startsAreTakenDuringAFlood()
{
    QFETCH(int, starts);
    QFETCH(int, requestSize);
    // A start's own wait: twenty of them at once on a busy machine.
    InstanceHandOver::SetAnswerWaitMsForTesting(8000);
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });

    const QByteArray halfSent = unfinishedRequest(1 << 20, (1 << 20) - 1);
    const QByteArray neverConfirmed = request(0x534B4832, QByteArray((1 << 20) - 1, 'n'));
    std::vector<std::unique_ptr<QLocalSocket>> hostile;
    for (int i = 0; i < 100; ++i)
        hostile.push_back(connectedClient());
    for (int i = 0; i < 6; ++i) {
        hostile.push_back(connectedClient(halfSent));
        hostile.push_back(connectedClient(neverConfirmed));
    }
    // Each has sent all it has, or the program ended it.
    const auto settled = [&hostile] {
        return std::all_of(hostile.begin(), hostile.end(), [](const std::unique_ptr<QLocalSocket>& c) {
            return !c || c->state() != QLocalSocket::ConnectedState || c->bytesToWrite() == 0;
        });
    };
    QVERIFY(QTest::qWaitFor(settled, int(TestSupport::TimeBound(60000))));

    QStringList expected;
    std::vector<char> handed(size_t(starts), 0);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < starts; ++i) {
        QString path = QStringLiteral("/tmp/start-%1-").arg(i);
        path += QString(requestSize - 1 - path.size(), QLatin1Char('p'));
        expected.append(path);
        threads.emplace_back(QThread::create([path, &handed, i] {
            InstanceHandOver start;
            handed[size_t(i)] = start.HandToRunningProgram({path});
        }));
    }
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->start();
    for (const std::unique_ptr<QThread>& thread : threads)
        QVERIFY(QTest::qWaitFor([&thread] { return thread->wait(0); }, int(TestSupport::TimeBound(60000))));
    QCOMPARE(std::count(handed.begin(), handed.end(), 1), qsizetype(starts));
    QStringList taken;
    for (const QStringList& requests : std::as_const(running.taken))
        taken += requests;
    taken.sort();
    expected.sort();
    QCOMPARE(taken, expected);
}

// A process of another user that reaches the socket is never heard: its connection ends unread.
void tst_InstanceHandOver::connectionOfAnotherUserIsRefused()
{
    if (::geteuid() != 0)
        QSKIP("only root can connect as another user");
    Running running;
    QVERIFY(startRunning(running, true));
    const auto stop = qScopeGuard([&running] { stopRunning(running); });
    // Reachable by anyone, as a careless setup might leave them.
    const QByteArray path = QFile::encodeName(InstanceHandOver::ServerPath());
    QCOMPARE(::chmod(QFile::encodeName(runtime->path()).constData(), 0755), 0);
    QCOMPARE(::chmod(path.constData(), 0777), 0);
    const QByteArray sent = request(0x534B4832, "/tmp/other-user.tk3");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Only calls that are safe after a fork: exit 0 when the program ended the connection
        // without an answer.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(4);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const timeval wait{20, 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
            ::_exit(3);
        if (::write(socket, sent.constData(), size_t(sent.size())) != sent.size())
            ::_exit(0); // already ended
        char answer = 0;
        const ssize_t read = ::read(socket, &answer, 1);
        ::_exit(read == 0 || (read < 0 && errno == ECONNRESET) ? 0 : read > 0 ? 2 : 5);
    }
    int status = 0;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, int(TestSupport::TimeBound(60000))));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(running.calls, 0);
}

QTEST_MAIN(tst_InstanceHandOver)
#include "tst_InstanceHandOver.moc"

// The hand-over of a start's requests to the program that runs already: what arrives, a program
// that takes nothing, and the runtime folders and sockets a start refuses to use.

#include "InstanceHandOver.h"

#include <QDir>
#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <unistd.h>

class tst_InstanceHandOver : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestsReachTheProgramThatRuns();
    void programThatTakesNothingLetsTheStartOpen();
    void runtimeFolderOthersMayUseIsRefused_data();
    void runtimeFolderOthersMayUseIsRefused();
    void socketOfAnotherUserIsNeverUsed();
    void requestGivenUpOnIsNeverCarriedOut();
    void connectionWithoutConfirmIsDroppedUnread();
    void olderProgramsRequestIsRefused();

private:
    // The program that runs: a hand-over listening in a thread of its own, as in a process of its
    // own, and what it received.
    struct Running {
        QThread thread;
        InstanceHandOver* handOver = nullptr;
        QStringList received;
        int calls = 0;
    };
    // Starts it (it finds no program and holds the name) and lets it listen; false if it could not.
    bool startRunning(Running& running, bool takes);
    static void stopRunning(Running& running);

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
    QSemaphore stalled;
    QSemaphore resume;
    QMetaObject::invokeMethod(running.handOver, [&stalled, &resume] {
        stalled.release();
        resume.acquire();
    });
    stalled.acquire();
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

// The program answers "ready" and acts only on the start's confirm, however late it comes; a
// connection that ends before it is dropped.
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

QTEST_MAIN(tst_InstanceHandOver)
#include "tst_InstanceHandOver.moc"

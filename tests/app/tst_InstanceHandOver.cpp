// The hand-over of a start's requests to the program that runs already: what arrives, a program
// that takes nothing, and the runtime folders and sockets a start refuses to use.

#include "InstanceHandOver.h"

#include <QDir>
#include <QFile>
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

QTEST_MAIN(tst_InstanceHandOver)
#include "tst_InstanceHandOver.moc"

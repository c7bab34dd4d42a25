#include "OutsideFile.h"

#include "Bounded.h"
#include "Unprivileged.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int leaseDescriptor = -1;

void releaseLease(int)
{
    (void)::fcntl(leaseDescriptor, F_SETLEASE, F_UNLCK);
}

} // namespace

// The guard every reader of a file from outside goes through: only a regular file is opened, and
// it is read through the descriptor that was checked.
class tst_OutsideFile : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void leaseOfAFileServerIsWaitedFor();
};

void tst_OutsideFile::refusals_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("refusal");
    QTest::addColumn<bool>("refuseLastLink");
    QTest::newRow("file") << "file" << int(OutsideFile::Refusal::None) << false;
    QTest::newRow("link to a file") << "link" << int(OutsideFile::Refusal::None) << false;
    QTest::newRow("missing") << "missing" << int(OutsideFile::Refusal::NotFound) << false;
    QTest::newRow("folder") << "folder" << int(OutsideFile::Refusal::NotRegular) << false;
    QTest::newRow("named pipe") << "fifo" << int(OutsideFile::Refusal::NotRegular) << false;
    QTest::newRow("link to /dev/zero") << "zero" << int(OutsideFile::Refusal::NotRegular) << false;
    QTest::newRow("no permission") << "closed" << int(OutsideFile::Refusal::Unreadable) << false;
    // With the last link refused: a link there is not opened, the folders above are followed.
    QTest::newRow("file, last link refused") << "file" << int(OutsideFile::Refusal::None) << true;
    QTest::newRow("link to a file, last link refused") << "link" << int(OutsideFile::Refusal::NotRegular) << true;
    QTest::newRow("link to /dev/zero, last link refused") << "zero" << int(OutsideFile::Refusal::NotRegular) << true;
    QTest::newRow("missing, last link refused") << "missing" << int(OutsideFile::Refusal::NotFound) << true;
    QTest::newRow("named pipe, last link refused") << "fifo" << int(OutsideFile::Refusal::NotRegular) << true;
    QTest::newRow("file in a linked folder, last link refused") << "linked folder" << int(OutsideFile::Refusal::None) << true;
}

void tst_OutsideFile::refusals()
{
    QFETCH(QString, kind);
    QFETCH(int, refusal);
    QFETCH(bool, refuseLastLink);
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.txt"));
    {
        QFile file(real);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    QString path = dir.filePath(QStringLiteral("chosen"));
    if (kind == QLatin1String("file") || kind == QLatin1String("closed"))
        path = real;
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(real, path));
    else if (kind == QLatin1String("folder"))
        path = dir.path();
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("linked folder")) {
        QVERIFY(QFile::link(dir.path(), path));
        path += QStringLiteral("/real.txt");
    }
    if (kind == QLatin1String("closed")) {
        QVERIFY(QFile::setPermissions(real, QFileDevice::WriteOwner));
        TestSupport::GiveToUnprivileged(dir.path());
    }
    const auto check = [&] {
        OutsideFile source{FolderItem(path), refuseLastLink ? OutsideFile::LastLink::Refuse : OutsideFile::LastLink::Follow};
        QCOMPARE(int(source.refusal()), refusal);
        QCOMPARE(source.isOpen(), refusal == int(OutsideFile::Refusal::None));
        bool ok = false;
        const QByteArray bytes = source.readAll(&ok);
        QCOMPARE(ok, source.isOpen());
        QCOMPARE(bytes, source.isOpen() ? QByteArray("contents") : QByteArray());
        if (!source.isOpen())
            QVERIFY(source.errorNumber() != 0);
    };
    if (kind == QLatin1String("closed"))
        QVERIFY(TestSupport::RunUnprivileged(check));
    else
        QVERIFY(TestSupport::RunBounded(check));
}

// A file server's lease refuses an open that will not wait: a regular file is then opened once
// more, waiting until the holder lets go.
void tst_OutsideFile::leaseOfAFileServerIsWaitedFor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("leased.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("contents");
    }
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t holder = ::fork();
    QVERIFY(holder >= 0);
    if (holder == 0) {
        // The holder takes a write lease and gives it up when the kernel tells it a reader waits.
        ::close(ready[0]);
        leaseDescriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ::signal(SIGIO, releaseLease);
        const char answer = leaseDescriptor >= 0 && ::fcntl(leaseDescriptor, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    const bool told = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
    const auto stopHolder = qScopeGuard([holder] {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    });
    QVERIFY(told);
    if (answer != 'y')
        QSKIP("The file system of the temporary folder takes no leases.");

    QVERIFY(TestSupport::RunBounded([&] {
        OutsideFile source{FolderItem(path)};
        QVERIFY(source.isOpen());
        QCOMPARE(source.readAll(), QByteArray("contents"));
    }));
}

QTEST_MAIN(tst_OutsideFile)
#include "tst_OutsideFile.moc"

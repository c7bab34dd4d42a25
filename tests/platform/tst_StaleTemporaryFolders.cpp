#include "FolderItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

// A run's private temporary folder survives the run's death; the next start removes it, but never
// the folder of a run that is still alive.
class tst_StaleTemporaryFolders : public QObject {
    Q_OBJECT

private:
    // Starts this program as another run that makes its private folder, puts a working copy in
    // it and then waits to be killed. Returns the folder's path.
    static QString startRun(QProcess& process)
    {
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--hold-run-folder")});
        process.start();
        if (!process.waitForStarted(10000))
            return {};
        if (!process.waitForReadyRead(10000))
            return {};
        return QString::fromLocal8Bit(process.readLine()).trimmed();
    }

    static void killRun(QProcess& process)
    {
        process.kill();
        process.waitForFinished(10000);
    }

    // Another run's start-up sweep; answers how many folders it removed (-1: it failed).
    static int sweepInAnotherRun()
    {
        QProcess sweep;
        sweep.setProgram(QCoreApplication::applicationFilePath());
        sweep.setArguments({QStringLiteral("--sweep")});
        sweep.start();
        if (!sweep.waitForFinished(10000) || sweep.exitCode() != 0)
            return -1;
        return QString::fromLocal8Bit(sweep.readAllStandardOutput()).trimmed().toInt();
    }

    static int modeOf(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

private slots:
    void leftoverOfKilledRunIsRemovedLiveRunKept()
    {
        QProcess dead;
        const QString deadFolder = startRun(dead);
        QVERIFY(!deadFolder.isEmpty());
        QVERIFY(QFile::exists(deadFolder + QStringLiteral("/QOZTemp-working-copy.tk3")));
        killRun(dead);
        QVERIFY(QDir(deadFolder).exists()); // a kill removes nothing

        QProcess live;
        const QString liveFolder = startRun(live);
        QVERIFY(!liveFolder.isEmpty());

        // Folders that are not ours or have no lock are never touched.
        const QString foreign = QDir::tempPath() + QStringLiteral("/Other-abcdef");
        QVERIFY(QDir().mkpath(foreign));
        const QString unlocked = QDir::tempPath() + QStringLiteral("/Stackhaven-zzzzzz");
        QVERIFY(QDir().mkpath(unlocked));

        const int removed = FolderItem::removeStaleTemporaryFolders();
        QCOMPARE(removed, 1);
        QVERIFY(!QDir(deadFolder).exists());
        QVERIFY(QDir(liveFolder).exists());
        QVERIFY(QFile::exists(liveFolder + QStringLiteral("/QOZTemp-working-copy.tk3")));
        QVERIFY(QDir(foreign).exists());
        QVERIFY(QDir(unlocked).exists());

        // Our own folder is alive too.
        const FolderItem own = FolderItem::temporaryFolder();
        QVERIFY(!own.isNull());
        QCOMPARE(FolderItem::removeStaleTemporaryFolders(), 0);
        QVERIFY(own.isDirectory());
        QVERIFY(QDir(liveFolder).exists());

        // Once the live run dies as well, its folder goes at the next start.
        killRun(live);
        QCOMPARE(FolderItem::removeStaleTemporaryFolders(), 1);
        QVERIFY(!QDir(liveFolder).exists());
        QVERIFY(own.isDirectory());

        QDir(foreign).removeRecursively();
        QDir(unlocked).removeRecursively();
    }

    // Each stale folder's lock is released before the folder goes: the sweep has nothing to
    // complain about.
    void sweepIsQuiet()
    {
        QProcess dead;
        const QString deadFolder = startRun(dead);
        QVERIFY(!deadFolder.isEmpty());
        killRun(dead);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(FolderItem::removeStaleTemporaryFolders(), 1);
        QVERIFY(!QDir(deadFolder).exists());
    }

    void leftoverIsJudgedByItsLock_data()
    {
        QTest::addColumn<QString>("what"); // what stands at, or beside, the dead run's lock
        QTest::addColumn<bool>("swept");
        // Left by a run killed while it took a stale lock over: a lock file as any other.
        QTest::newRow("a small file beside") << QStringLiteral("small file beside") << true;
        // Opened for reading by the sweep's QLockFile, it held every start for ever.
        QTest::newRow("a named pipe beside") << QStringLiteral("named pipe beside") << false;
        QTest::newRow("a large file beside") << QStringLiteral("large file beside") << false;
        // A lock that names no process (the run was killed before it wrote it, the machine's name
        // changed since): nobody holds it, and the folder was never swept.
        QTest::newRow("an empty lock") << QStringLiteral("empty lock") << true;
        QTest::newRow("a lock of another host") << QStringLiteral("lock of another host") << true;
    }

    // A dead run's folder is judged by its lock and by what stands beside it, where a stale lock is
    // taken over: a lock nobody holds is stale whatever it says, and anything but a lock file beside
    // it leaves that folder as it stands, and the sweep goes on.
    void leftoverIsJudgedByItsLock()
    {
        QFETCH(QString, what);
        QFETCH(bool, swept);
        QProcess dead;
        const QString deadFolder = startRun(dead);
        QVERIFY(!deadFolder.isEmpty());
        killRun(dead);
        const QString lock = deadFolder + QStringLiteral("/.run.lock");
        const QString rmlock = lock + QStringLiteral(".rmlock");
        if (what == QLatin1String("named pipe beside")) {
            QCOMPARE(::mkfifo(QFile::encodeName(rmlock).constData(), 0600), 0);
        } else {
            QFile file(what.endsWith(QLatin1String("beside")) ? rmlock : lock);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (what == QLatin1String("large file beside"))
                QVERIFY(file.resize(qint64(256) << 20));
            else if (what == QLatin1String("small file beside"))
                file.write("999999\nstackhaven\n");
            else if (what == QLatin1String("lock of another host"))
                file.write("999999\nStackhaven\nsome-other-host\n");
        }
        const auto remove = qScopeGuard([&deadFolder] { QDir(deadFolder).removeRecursively(); });
        QCOMPARE(sweepInAnotherRun(), swept ? 1 : 0);
        QCOMPARE(QDir(deadFolder).exists(), !swept);
        if (!swept)
            QVERIFY(QFile::exists(deadFolder + QStringLiteral("/QOZTemp-working-copy.tk3")));
    }

    // A cleaner of the temporary folder removes the run's folder while the program runs: the next
    // use makes a new private one, which is a live run's folder to other runs.
    void removedFolderIsMadeAgain()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const FolderItem first = FolderItem::temporaryFolder();
        QVERIFY(!first.isNull());
        QVERIFY(QDir(first.path()).removeRecursively());

        const FolderItem second = FolderItem::temporaryFolder();
        QVERIFY(!second.isNull());
        QVERIFY(second != first);
        QVERIFY(second.isDirectory());
        QCOMPARE(modeOf(second.path()), 0700);
        QCOMPARE(FolderItem::temporaryFolder(), second);
        QFile copy(second.path() + QStringLiteral("/QOZTemp-working-copy.tk3"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.close();

        QCOMPARE(sweepInAnotherRun(), 0);
        QVERIFY(QFile::exists(copy.fileName()));
        QVERIFY(!QDir(first.path()).exists());
    }

    // A folder another user put in the place of the removed one is refused (and not removed at
    // exit as ours); once it is gone, a new private folder is made.
    void swappedFolderIsRefused_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("link to another folder") << false;
        // Only the superuser can give a folder to another user.
        if (::geteuid() == 0)
            QTest::newRow("folder of another user") << true;
    }
    void swappedFolderIsRefused()
    {
        QFETCH(bool, otherOwner);
        const FolderItem own = FolderItem::temporaryFolder();
        QVERIFY(!own.isNull());
        QVERIFY(QDir(own.path()).removeRecursively());
        QTemporaryDir elsewhere;
        QFile kept(elsewhere.filePath(QStringLiteral("kept.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        if (otherOwner) {
            QVERIFY(QDir().mkdir(own.path()));
            QVERIFY(::chmod(QFile::encodeName(own.path()).constData(), 0700) == 0);
            QVERIFY(::chown(QFile::encodeName(own.path()).constData(), 65534, 65534) == 0);
        } else {
            QVERIFY(QFile::link(elsewhere.path(), own.path()));
        }

        QVERIFY(FolderItem::temporaryFolder().isNull());
        QVERIFY(FolderItem::temporaryFolder().isNull());
        QVERIFY(QFile::exists(kept.fileName()));

        if (otherOwner)
            QVERIFY(QDir().rmdir(own.path()));
        else
            QVERIFY(QFile::remove(own.path()));
        const FolderItem fresh = FolderItem::temporaryFolder();
        QVERIFY(!fresh.isNull());
        QVERIFY(fresh != own);
        QCOMPARE(modeOf(fresh.path()), 0700);
    }

    // The run's folder is made in the temporary folder, or on disk in /var/tmp when the temporary
    // folder is held in memory; either way a normal end leaves nothing.
    void normalEndLeavesNothing_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("expected");
        QTest::newRow("temporary folder on disk") << QDir::tempPath() << QDir::tempPath();
        const auto inMemory = [](const char* path) {
            struct statfs fs {};
            return ::statfs(path, &fs) == 0 && fs.f_type == TMPFS_MAGIC;
        };
        const bool diskBeside = !inMemory("/var/tmp") && QFileInfo(QStringLiteral("/var/tmp")).isWritable();
        if (inMemory("/dev/shm") && diskBeside)
            QTest::newRow("temporary folder in memory") << QStringLiteral("/dev/shm") << QStringLiteral("/var/tmp");
        // TMPDIR naming no folder: the system's own temporary folder, as when TMPDIR is unset,
        // never the root of the file system.
        const QString system = inMemory("/tmp") && diskBeside ? QStringLiteral("/var/tmp") : QStringLiteral("/tmp");
        QTest::newRow("missing temporary folder") << QDir::tempPath() + QStringLiteral("/no-such-folder") << system;
    }
    // With TMPDIR naming no folder, the sweep looks in the system's temporary folder, never in the
    // current folder, where a folder of the same name shape is none of its business.
    void missingTemporaryFolderSweepsNotTheCurrentFolder()
    {
        QProcess dead;
        const QString deadFolder = startRun(dead);
        QVERIFY(!deadFolder.isEmpty());
        killRun(dead);
        QProcess sweep;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), QDir::tempPath() + QStringLiteral("/no-such-folder"));
        sweep.setProcessEnvironment(environment);
        sweep.setWorkingDirectory(QDir::tempPath());
        sweep.setProgram(QCoreApplication::applicationFilePath());
        sweep.setArguments({QStringLiteral("--sweep")});
        sweep.start();
        QVERIFY(sweep.waitForFinished(10000));
        QCOMPARE(sweep.exitCode(), 0);
        QVERIFY(QDir(deadFolder).exists());
        QCOMPARE(FolderItem::removeStaleTemporaryFolders(), 1);
    }

    void normalEndLeavesNothing()
    {
        QFETCH(QString, temp);
        QFETCH(QString, expected);
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        run.setProcessEnvironment(environment);
        run.setProgram(QCoreApplication::applicationFilePath());
        run.setArguments({QStringLiteral("--make-run-folder")});
        run.start();
        QVERIFY(run.waitForFinished(10000));
        const QString folder = QString::fromLocal8Bit(run.readAllStandardOutput()).trimmed();
        QVERIFY(!folder.isEmpty());
        QCOMPARE(QFileInfo(folder).absolutePath(), expected);
        QVERIFY(!QDir(folder).exists());
    }
};

int main(int argc, char* argv[])
{
    const bool hold = argc > 1 && std::strcmp(argv[1], "--hold-run-folder") == 0;
    const bool make = argc > 1 && std::strcmp(argv[1], "--make-run-folder") == 0;
    if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) {
        QCoreApplication app(argc, argv);
        std::printf("%d\n", FolderItem::removeStaleTemporaryFolders());
        return 0;
    }
    if (hold || make) {
        QCoreApplication app(argc, argv);
        // The program's name differs from its executable's, as it does in the shipped program.
        QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
        const FolderItem folder = FolderItem::temporaryFolder();
        if (folder.isNull())
            return 2;
        QFile copy(folder.path() + QStringLiteral("/QOZTemp-working-copy.tk3"));
        if (!copy.open(QIODevice::WriteOnly) || copy.write("copy") != 4)
            return 3;
        copy.close();
        std::printf("%s\n", qPrintable(folder.path()));
        std::fflush(stdout);
        while (hold)
            QThread::sleep(1);
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_StaleTemporaryFolders test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_StaleTemporaryFolders.moc"

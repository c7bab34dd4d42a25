#include "FolderItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <cstring>

#include <linux/magic.h>
#include <sys/vfs.h>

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
        if (inMemory("/dev/shm") && !inMemory("/var/tmp") && QFileInfo(QStringLiteral("/var/tmp")).isWritable())
            QTest::newRow("temporary folder in memory") << QStringLiteral("/dev/shm") << QStringLiteral("/var/tmp");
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

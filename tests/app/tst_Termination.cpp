#include "App.h"
#include "CoreFileTypes.h"
#include "FolderItem.h"
#include "MenuBarMain.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

// SIGTERM, as at logout or shutdown, ends a run as Quit does when nothing is unsaved; with
// unsaved changes the run ends at once without a question and leaves its temporary folder to the
// next start's sweep.
namespace {

// The child: a run of the program with one library window open, unsaved or not. It prints its
// temporary folder and runs until it is ended.
int terminationChild(int argc, char** argv)
{
    const bool unsaved = std::strcmp(argv[2], "unsaved") == 0;
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Stackhaven"));
    CoreFileTypes::_Initialize();
    int code = 0;
    {
        App app;
        MenuBarMain::Shared();
        app._ApplicationAddMenuHandlers();
        app.InstallTerminationHandler();
        auto* window = new wndLibrary;
        window->show();
        if (unsaved)
            window->SetContentsChanged(true);
        const FolderItem folder = FolderItem::temporaryFolder();
        if (folder.isNull())
            return 2;
        std::printf("%s\n", qPrintable(folder.path()));
        std::fflush(stdout);
        code = QCoreApplication::exec();
        delete window;
    }
    MenuBarMain::DestroyShared();
    return code;
}

} // namespace

class tst_Termination : public QObject
{
    Q_OBJECT

private slots:
    void terminationEndsTheRun_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("folderLeft");
        QTest::newRow("nothing unsaved: quits") << false << 0 << false;
        QTest::newRow("unsaved changes: ends at once") << true << App::TerminatedExitCode() << true;
    }

    void terminationEndsTheRun()
    {
        QFETCH(bool, unsaved);
        QFETCH(int, exitCode);
        QFETCH(bool, folderLeft);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--termination-child"),
                            unsaved ? QStringLiteral("unsaved") : QStringLiteral("saved")});
        child.start();
        QVERIFY(child.waitForStarted(10000));
        QVERIFY(child.waitForReadyRead(20000));
        const QString folder = QString::fromLocal8Bit(child.readLine()).trimmed();
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir(folder).exists());

        child.terminate(); // SIGTERM
        QVERIFY2(child.waitForFinished(20000), "the run did not end (a question waits for an answer?)");
        const QByteArray errors = child.readAllStandardError();
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        QCOMPARE(QDir(folder).exists(), folderLeft);
        QVERIFY2(!errors.contains("Could not remove"), errors.constData());
        if (folderLeft)
            QDir(folder).removeRecursively();
    }
};

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--termination-child") == 0)
        return terminationChild(argc, argv);
    QApplication app(argc, argv);
    tst_Termination test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Termination.moc"

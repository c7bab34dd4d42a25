#include "App.h"
#include "CoreFileTypes.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>

// SIGTERM, as at logout or shutdown, ends a run as Quit does when nothing is unsaved; with
// unsaved changes the run ends at once without a question and leaves its temporary folder to the
// next start's sweep.
namespace {

// The child: a run of the program with one library window open, unsaved or not, or open on a
// document (the next argument) whose list had a column widened, which is stored in its collection
// only when the window closes. It prints its temporary folder and runs until it is ended.
int terminationChild(int argc, char** argv)
{
    const bool unsaved = std::strcmp(argv[2], "unsaved") == 0;
    const bool widened = std::strcmp(argv[2], "widened") == 0 && argc >= 4;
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
        if (widened) {
            QSignalSpy opened(window, &wndLibrary::OpeningFinished);
            window->LoadFile(FolderItem(QString::fromLocal8Bit(argv[3])));
            window->xConfigWindow.LibraryViewMode = 0;
            if (!opened.wait(30000))
                return 3;
            SidebarListbox* list = window->wLibrary->lstRecords();
            list->SetColumnWidthActual(0, list->ColumnWidthActual(0) + 40);
            if (window->ContentsChanged())
                return 4;
        }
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
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("folderLeft");
        QTest::newRow("nothing unsaved: quits") << "saved" << 0 << false;
        QTest::newRow("unsaved changes: ends at once") << "unsaved" << App::TerminatedExitCode() << true;
        // The close stores the wider column and so finds the document changed: no question.
        QTest::newRow("a column widened in the list: ends at once") << "widened" << App::TerminatedExitCode() << true;
    }

    void terminationEndsTheRun()
    {
        QFETCH(QString, state);
        QFETCH(int, exitCode);
        QFETCH(bool, folderLeft);
        QTemporaryDir documents;
        QVERIFY(documents.isValid());
        const QString document = documents.filePath(QStringLiteral("Shelf.tk3"));
        {
            LibraryDocument library;
            QVERIFY(library.LoadFile(FolderItem()));
            for (const QString& title : {QStringLiteral("Dune"), QStringLiteral("Emma")}) {
                auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
                item->Title = title;
                item->UniqueID = library.GenerateNewUIDItem();
                library.AddItem(item);
            }
            QVERIFY(library.WriteDocumentFile(FolderItem(document), {}, false));
        }
        const auto bytes = [&document] {
            QFile file(document);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray written = bytes();
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--termination-child"), state, document});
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
        QCOMPARE(bytes(), written);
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

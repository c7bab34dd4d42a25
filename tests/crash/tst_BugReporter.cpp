#include "AlternateSignalStack.h"
#include "BugReporter.h"
#include "CrashGuardApplication.h"
#include "CrashLogWriter.h"
#include "CrashLogFixture.h"
#include "FolderContents.h"
#include "ThreadQOZ.h"
#include "WinExceptionQOZ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <sys/stat.h>

namespace {

// An object whose event handler throws, as a faulty slot or handler would.
class ThrowingObject : public QObject
{
public:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw NilObjectException(QStringLiteral("no record"), 7);
        return QObject::event(event);
    }
};

// Recurses until the stack runs out, as it is meant to.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int recurse(int depth)
{
    volatile char block[1024];
    block[0] = char(depth);
    return recurse(depth + 1) + block[0];
}
#pragma GCC diagnostic pop

// A worker whose stack overflows.
class OverflowingWorker : public ThreadQOZ
{
protected:
    void Run() override { recurse(0); }
};

// The crashing child: the test program started again with "--crash-child <kind> <folder>".
int crashChild(int argc, char** argv)
{
    const QByteArray kind = argv[2];
    BugReporter::SetCrashLogFolder(QString::fromLocal8Bit(argv[3]));
    if (kind == "notify") {
        CrashGuardApplication app(argc, argv);
        BugReporter::Initialize();
        BugReporter::SetCrashWindowPresenter([](const QString& text, int style) {
            std::printf("style %d\n%s\n", style, text.toUtf8().constData());
            std::fflush(stdout);
        });
        ThrowingObject object;
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    BugReporter::Initialize();
    if (kind == "segv") {
        volatile quintptr address = 16;
        *reinterpret_cast<volatile int*>(address) = 1;
    } else if (kind == "abort") {
        std::abort();
    } else if (kind == "overflow") {
        return recurse(0);
    } else if (kind == "worker overflow") {
        OverflowingWorker worker;
        worker.start();
        worker.wait();
    } else if (kind == "thread overflow") {
        std::thread thread = AlternateSignalStack::StartThread([] { recurse(0); });
        thread.join();
    } else if (kind == "bus") {
        std::raise(SIGBUS);
    } else if (kind == "ill") {
        std::raise(SIGILL);
    } else if (kind == "fpe") {
        std::raise(SIGFPE);
    } else if (kind == "throw") {
        throw std::logic_error("escaped from native code");
    } else if (kind == "none") {
        return 0;
    }
    return 3;
}

struct ChildResult {
    QProcess::ExitStatus status;
    int code;
    QByteArray output;
};

ChildResult runChild(const QString& kind, const QString& folder)
{
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--crash-child"), kind, folder});
    child.start();
    child.waitForFinished(30000);
    return {child.exitStatus(), child.exitCode(), child.readAllStandardOutput()};
}

QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TestBugReporter : public QObject
{
    Q_OBJECT

private:
    QList<QPair<QString, int>> shown;

private slots:
    void init()
    {
        shown.clear();
        BugReporter::ResetForTesting();
        BugReporter::SetCrashWindowPresenter([this](const QString& text, int style) { shown << qMakePair(text, style); });
    }
    void cleanup() { BugReporter::SetCrashWindowPresenter({}); }

    void reportWithException()
    {
        const NilObjectException exception(QStringLiteral("m"), 0);
        const QString text = BugReporter::CrashReportText(QStringLiteral("ignored"), &exception,
                                                          {QStringLiteral("frame 1"), QStringLiteral("frame 2")},
                                                          FolderItem(), QString());
        QCOMPARE(text, QStringLiteral("------> VM Stack: Begin <------\nException Type: NilObjectException\nMessage: m\n"
                                      "Error Number: 0\n\nframe 1\nframe 2\n------> VM Stack: End <------"));
    }

    void reportWithDescriptionAndExtraDetails()
    {
        const QString text = BugReporter::CrashReportText(QStringLiteral("C++ exception"), nullptr, {}, FolderItem(),
                                                          QStringLiteral("t"));
        QCOMPARE(text, QStringLiteral("------> VM Stack: Begin <------\nException Type: C++ exception\n\n"
                                      "------> VM Stack: End <------\n\n------> Extra Details <------\nt"));
    }

    void reportOfOtherException()
    {
        const std::out_of_range exception("index 9");
        const QString text = BugReporter::CrashReportText(QString(), &exception, {}, FolderItem(), QString());
        QVERIFY(text.contains(QStringLiteral("Exception Type: std::out_of_range\nMessage: index 9\nError Number: 0")));
    }

    void crashReportFileIsReadThenDeleted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("native.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("line a\r\nline b");
        file.close();
        const QString text = BugReporter::CrashReportText(QStringLiteral("x"), nullptr, {}, FolderItem(path), QString());
        QVERIFY(text.endsWith(QStringLiteral("------> VM Stack: End <------\nCrash Peport: native.log\nline a\nline b")));
        QVERIFY(!QFile::exists(path));
    }

    void unreadableCrashReportFileIsKept()
    {
        // A link to a folder exists but cannot be read as text (the test runs with every permission,
        // so a mode of 000 would still be readable).
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("native.log"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), path));
        const QString text = BugReporter::CrashReportText(QStringLiteral("x"), nullptr, {}, FolderItem(path), QString());
        QVERIFY(text.endsWith(QStringLiteral("Crash Peport: native.log")));
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void handleCrashRunsOnce()
    {
        BugReporter::HandleCrash(QStringLiteral("first"));
        BugReporter::HandleCrash(QStringLiteral("second"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().second, -1);
        QVERIFY(shown.first().first.contains(QStringLiteral("Exception Type: first\n\n")));
        QVERIFY(BugReporter::AppCrashed());
    }

    void describeNativeFault()
    {
        char text[64];
        WinExceptionQOZ::Describe(SIGSEGV, reinterpret_cast<void*>(quintptr(0xBEEF)), text);
        QCOMPARE(QString::fromLatin1(text), QStringLiteral("SIGSEGV @ 0x000000000000BEEF"));
    }

    void nativeFaultEndsWithReport_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("segmentation fault") << "segv" << "Exception Type: SIGSEGV @ 0x0000000000000010\n";
        QTest::newRow("abort") << "abort" << "Exception Type: SIGABRT @ ";
        QTest::newRow("stack overflow") << "overflow" << "Exception Type: SIGSEGV @ ";
        QTest::newRow("stack overflow on a worker") << "worker overflow" << "Exception Type: SIGSEGV @ ";
        QTest::newRow("stack overflow on a plain thread") << "thread overflow" << "Exception Type: SIGSEGV @ ";
        QTest::newRow("bus error") << "bus" << "Exception Type: SIGBUS @ ";
        QTest::newRow("illegal instruction") << "ill" << "Exception Type: SIGILL @ ";
        QTest::newRow("arithmetic fault") << "fpe" << "Exception Type: SIGFPE @ ";
        QTest::newRow("escaped exception") << "throw"
                                           << "Exception Type: C++ exception\n";
    }

    void nativeFaultEndsWithReport()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const ChildResult result = runChild(kind, dir.path());
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.code, 1);
        const QString report = readText(dir.filePath(QStringLiteral("Stackhaven crash.log")));
        QVERIFY2(report.startsWith(QStringLiteral("------> VM Stack: Begin <------\n")), qPrintable(report));
        QVERIFY2(report.contains(expected), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("------> VM Stack: End <------")));
        if (kind == QLatin1String("throw"))
            QVERIFY(report.endsWith(QStringLiteral("------> Extra Details <------\nException: std::logic_error\n"
                                                   "Message: escaped from native code")));
    }

    // A crash writes its log only into a fresh file of its own under the log's name, owner-only:
    // an earlier log is replaced, a link there goes (what it names stays as it was, a dangling one
    // names nothing afterwards), and so does a named pipe; where a folder stands, nothing is
    // written. The next start offers the log written.
    void crashWritesAFreshLogOfItsOwn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("expected");
        const QList<QPair<const char*, const char*>> kinds = {
            {"segv", "Exception Type: SIGSEGV @ 0x0000000000000010\n"},
            {"abort", "Exception Type: SIGABRT @ "},
            {"throw", "Exception Type: C++ exception\n"},
        };
        for (const auto& [kind, expected] : kinds)
            for (const QString& standing : CrashLogFixture::kStanding)
                if (standing != QLatin1String("empty file"))
                    QTest::addRow("%s, %s", kind, qPrintable(standing)) << kind << standing << false << expected;
        QTest::newRow("segv, link to a file, linked data folder")
            << "segv" << "link to a file" << true << "Exception Type: SIGSEGV @ 0x0000000000000010\n";
    }

    void crashWritesAFreshLogOfItsOwn()
    {
        QFETCH(QString, kind);
        QFETCH(QString, standing);
        QFETCH(bool, throughLink);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const CrashLogFixture::Layout layout = CrashLogFixture::Make(dir.path(), standing, throughLink);
        QVERIFY(!layout.folder.isEmpty());
        QMap<QString, QByteArray> contents = TestSupport::FolderContents(dir.path());
        const ChildResult result = runChild(kind, layout.folder);
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.code, 1);
        const QString inTheFolder = QStringLiteral("data/Crash Logs/Stackhaven crash.log");
        if (standing == QLatin1String("folder")) {
            QCOMPARE(TestSupport::FolderContents(dir.path()), contents);
            return;
        }
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(layout.log).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(int(st.st_mode & 07777), 0600);
        const QString report = readText(layout.log);
        QVERIFY2(report.startsWith(QStringLiteral("------> VM Stack: Begin <------\n")), qPrintable(report));
        QVERIFY2(report.contains(expected), qPrintable(report));
        if (kind == QLatin1String("throw"))
            QVERIFY(report.endsWith(QStringLiteral("Exception: std::logic_error\nMessage: escaped from native code")));
        // Only the log changed: the user's file and whatever a link named stand as they were.
        contents.insert(inTheFolder, "file " + report.toUtf8());
        QCOMPARE(TestSupport::FolderContents(dir.path()), contents);

        BugReporter::SetCrashLogFolder(layout.folder);
        BugReporter::CrashLogCheck();
        BugReporter::SetCrashLogFolder(QString());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first, report);
    }

    void cleanRunLeavesNoReport()
    {
        QTemporaryDir dir;
        const ChildResult result = runChild(QStringLiteral("none"), dir.path());
        QCOMPARE(result.code, 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Stackhaven crash.log"))));
    }

    void nextStartOffersTheReport()
    {
        QTemporaryDir dir;
        QCOMPARE(runChild(QStringLiteral("segv"), dir.path()).code, 1);
        const QString path = dir.filePath(QStringLiteral("Stackhaven crash.log"));
        const QString report = readText(path);
        BugReporter::SetCrashLogFolder(dir.path());
        BugReporter::CrashLogCheck();
        BugReporter::SetCrashLogFolder(QString());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().second, 1);
        QCOMPARE(shown.first().first, report);
        // Offering it is not sending it: the file stays until the report is dealt with.
        QVERIFY(QFile::exists(path));
    }

    void crashLogCheckWithoutReport()
    {
        QTemporaryDir dir;
        BugReporter::SetCrashLogFolder(dir.path());
        BugReporter::CrashLogCheck();
        BugReporter::CrashLogCheck();
        BugReporter::SetCrashLogFolder(QString());
        QVERIFY(shown.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void exceptionInEventHandlerShowsReportAndExits()
    {
        QTemporaryDir dir;
        const ChildResult result = runChild(QStringLiteral("notify"), dir.path());
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.code, 1);
        const QString output = QString::fromUtf8(result.output);
        QVERIFY2(output.startsWith(QStringLiteral("style -1\n------> VM Stack: Begin <------\n"
                                                  "Exception Type: NilObjectException\nMessage: no record\n"
                                                  "Error Number: 7\n\n")),
                 qPrintable(output));
    }
};

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--crash-child") == 0)
        return crashChild(argc, argv);
    QApplication app(argc, argv);
    TestBugReporter test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_BugReporter.moc"

// Starts of the real program beside one that runs, on a display of their own: each document and
// link is carried out by exactly one process, also when the running program stalls past the
// start's wait, when two starts come at once, and when a start runs in another folder.

#include "BookLibraryFile.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "ccMsgBox.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

class tst_HandOverStarts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void stalledProgramLeavesTheGivenUpDocumentToTheStart();
    void twoStartsAtOnceAreEachCarriedOutOnce();
    void relativeLinkPathMeansTheStartsFolder();
    void linkDuringTheLastLibrarysCloseQuestionReportsAndQuits();

private:
    // The program, started in the folder given (the documents' folder when none).
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& folder = QString());
    // The titles of the display's windows shown.
    QStringList titles();
    int countTitled(const QString& prefix);
    bool waitForTitled(const QString& prefix, int timeoutMs);
    // Starts the program with the arguments beside the one that runs; true once that start has
    // handed them over and ended.
    bool handOver(const QStringList& arguments);
    static bool writeBooks(const QString& path, const QStringList& titles)
    {
        return TestSupport::writeBooks(path, titles);
    }

    QTemporaryDir dir;
    // Owner-only, as a user's runtime folder is; short enough for the program's socket.
    QTemporaryDir runtime{QStringLiteral("/tmp/shhs-XXXXXX")};
    XDisplay xdisplay;
    std::vector<std::unique_ptr<QProcess>> started;

    bool xdotool(const QStringList& arguments) { return xdisplay.xdotool(arguments); }
};

void tst_HandOverStarts::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb, xwininfo and xdotool are needed (scripts/deps.sh installs them).");
    QVERIFY(dir.isValid());
    QVERIFY(runtime.isValid());
    const QString failure = xdisplay.start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void tst_HandOverStarts::cleanupTestCase()
{
    xdisplay.stop();
}

void tst_HandOverStarts::init()
{
    // Each test its own settings: its own socket, and no window state of another.
    QDir(dir.filePath(QStringLiteral("home"))).removeRecursively();
}

void tst_HandOverStarts::cleanup()
{
    for (const std::unique_ptr<QProcess>& process : started) {
        ::kill(pid_t(process->processId()), SIGCONT);
        process->kill();
        process->waitForFinished(5000);
    }
    started.clear();
    xdisplay.programRuns = nullptr;
}

std::unique_ptr<QProcess> tst_HandOverStarts::start(const QStringList& arguments, const QString& folder)
{
    return xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), arguments,
                                 folder.isEmpty() ? dir.path() : folder);
}

QStringList tst_HandOverStarts::titles()
{
    QStringList shown;
    for (const XDisplay::Window& w : xdisplay.windows())
        shown.append(w.title);
    return shown;
}

int tst_HandOverStarts::countTitled(const QString& prefix)
{
    const QStringList shown = titles();
    return int(std::count_if(shown.begin(), shown.end(), [&prefix](const QString& t) { return t.startsWith(prefix); }));
}

bool tst_HandOverStarts::waitForTitled(const QString& prefix, int timeoutMs)
{
    return QTest::qWaitFor([&] { return countTitled(prefix) > 0; }, timeoutMs);
}

bool tst_HandOverStarts::handOver(const QStringList& arguments)
{
    std::unique_ptr<QProcess> later = start(arguments);
    return later && later->waitForFinished(60000) && later->exitStatus() == QProcess::NormalExit
           && later->exitCode() == 0;
}

// The running program stops (Ctrl+Z, a debugger) while a start waits for it: the start opens its
// document by itself, and the program, once it runs on, does not open that document as well.
void tst_HandOverStarts::stalledProgramLeavesTheGivenUpDocumentToTheStart()
{
    for (const char* name : {"Stalled", "Withdrawn", "Later"})
        QVERIFY(writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    started.push_back(start({dir.filePath(QStringLiteral("Stalled.tk3"))}));
    QVERIFY(started.back());
    const qint64 running = started.back()->processId();
    QVERIFY2(waitForTitled(QStringLiteral("Stalled"), 30000), "the library window did not appear");
    QCOMPARE(::kill(pid_t(running), SIGSTOP), 0);
    started.push_back(start({dir.filePath(QStringLiteral("Withdrawn.tk3"))}));
    QProcess* own = started.back().get();
    QVERIFY2(waitForTitled(QStringLiteral("Withdrawn"), 60000), "the start did not open by itself");
    QCOMPARE(own->state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(running), SIGCONT), 0);
    // The program reads its connections in turn: once a later start's document is shown, the
    // given-up request before it has been dealt with.
    std::unique_ptr<QProcess> later = start({dir.filePath(QStringLiteral("Later.tk3"))});
    QVERIFY(later);
    QVERIFY(later->waitForFinished(60000));
    QCOMPARE(later->exitCode(), 0);
    QVERIFY2(waitForTitled(QStringLiteral("Later"), 30000), "the running program did not take a later start");
    QCOMPARE(countTitled(QStringLiteral("Withdrawn")), 1);
}

// Two links followed at once (a scanner tool, a browser): each start ends, and each item is added
// once.
void tst_HandOverStarts::twoStartsAtOnceAreEachCarriedOutOnce()
{
    const QString path = dir.filePath(QStringLiteral("Both.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Dune")}));
    started.push_back(start({path}));
    QVERIFY(started.back());
    QVERIFY2(waitForTitled(QStringLiteral("Both"), 30000), "the library window did not appear");
    std::unique_ptr<QProcess> first = start({QStringLiteral("stackhaven://command=additem&itemtype=book&title=AtOnce1")});
    std::unique_ptr<QProcess> second = start({QStringLiteral("stackhaven://command=additem&itemtype=book&title=AtOnce2")});
    QVERIFY(first && second);
    QVERIFY(first->waitForFinished(60000) && second->waitForFinished(60000));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(waitForTitled(QStringLiteral("AtOnce1"), 30000));
    QVERIFY(waitForTitled(QStringLiteral("AtOnce2"), 30000));
    QCOMPARE(countTitled(QStringLiteral("AtOnce1")), 1);
    QCOMPARE(countTitled(QStringLiteral("AtOnce2")), 1);
    QCOMPARE(countTitled(QStringLiteral("Both")), 1);
}

// A script in another folder hands over a link with a relative path: the running program opens
// the document of that folder.
void tst_HandOverStarts::relativeLinkPathMeansTheStartsFolder()
{
    const QString folder = dir.filePath(QStringLiteral("R&D 50%"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeBooks(folder + QStringLiteral("/Rel.tk3"), {QStringLiteral("Dune")}));
    QVERIFY(writeBooks(dir.filePath(QStringLiteral("Home.tk3")), {QStringLiteral("Emma")}));
    started.push_back(start({dir.filePath(QStringLiteral("Home.tk3"))}));
    QVERIFY(started.back());
    QVERIFY2(waitForTitled(QStringLiteral("Home"), 30000), "the library window did not appear");
    std::unique_ptr<QProcess> script =
        start({QStringLiteral("stackhaven://command=opendatabasefrompath&path=Rel.tk3")}, folder);
    QVERIFY(script);
    QVERIFY(script->waitForFinished(60000));
    QCOMPARE(script->exitCode(), 0);
    QVERIFY2(waitForTitled(QStringLiteral("Rel"), 30000), "the running program did not open the folder's document");
    QCOMPARE(countTitled(QStringLiteral("Rel")), 1);
}

// The user closes the one library, which has changes, and a link adds an item while the save
// question is up. "Don't Save" closes the library: the link finds none open and says so, and once
// that is dismissed the program quits, as on its last window closed, rather than staying on with
// no window at all.
void tst_HandOverStarts::linkDuringTheLastLibrarysCloseQuestionReportsAndQuits()
{
    const QString path = dir.filePath(QStringLiteral("Closing.tk3"));
    QVERIFY(writeBooks(path, {QStringLiteral("Dune")}));
    started.push_back(start({path}));
    QProcess* program = started.back().get();
    QVERIFY(program);
    xdisplay.programRuns = [program] { return program->state() == QProcess::Running; };
    const XDisplay::Window library = xdisplay.waitForWindow(
        [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("Closing")) && w.width > 200; }, 30000);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");

    // Changed without a question of its own: an item added by a link, its editor then closed.
    QVERIFY(handOver({QStringLiteral("stackhaven://command=additem&itemtype=book&title=First")}));
    const XDisplay::Window editor =
        xdisplay.waitForWindow([](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("First")); }, 30000);
    QVERIFY2(!editor.id.isEmpty(), "the link opened no editor");
    QVERIFY2(xdisplay.gesture(
                 editor.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}); },
                 [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(editor.id); }, XDisplay::kPerTry); }),
             "Ctrl+W did not close the editor");

    // Ctrl+W on the library: its save question, a window of its own titled as the library.
    const auto isQuestion = [&library](const XDisplay::Window& w) {
        return w.id != library.id && w.title.startsWith(QLatin1String("Closing"));
    };
    XDisplay::Window question;
    QVERIFY2(xdisplay.gesture(
                 library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}); },
                 [&] {
                     question = xdisplay.waitForWindow(isQuestion, XDisplay::kPerTry);
                     return !question.id.isEmpty();
                 }),
             "Ctrl+W on the changed library asked nothing");

    QVERIFY(handOver({QStringLiteral("stackhaven://command=additem&itemtype=book&title=Second")}));
    QVERIFY(xdisplay.isShown(question.id));
    // "Don't Save" (Alt+D): the library closes, and the link reports that no library is open, in a
    // message box of the program's own.
    const QSet<QString> before = xdisplay.shownIds();
    const auto isReport = [&before](const XDisplay::Window& w) {
        return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth;
    };
    XDisplay::Window report;
    QVERIFY2(xdisplay.gesture(
                 question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("alt+d")}); },
                 [&] {
                     report = xdisplay.waitForWindow(isReport, XDisplay::kPerTry);
                     return !report.id.isEmpty();
                 }),
             "Don't Save showed no report");
    QVERIFY(QTest::qWaitFor([&] { return !xdisplay.isShown(library.id) && !xdisplay.isShown(question.id); }, 30000));
    QCOMPARE(countTitled(QStringLiteral("Second")), 0);
    QCOMPARE(program->state(), QProcess::Running);

    // Dismissed, the report was the last window: the program ends.
    QVERIFY2(xdisplay.gesture(
                 report.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                 [&] { return !xdisplay.isShown(report.id) && program->waitForFinished(XDisplay::kPerTry); }),
             qPrintable(QStringLiteral("the program did not quit; shown: %1").arg(titles().join(QStringLiteral(", ")))));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
}

QTEST_MAIN(tst_HandOverStarts)
#include "tst_HandOverStarts.moc"

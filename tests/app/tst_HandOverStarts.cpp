// Starts of the real program beside one that runs, on a display of their own: each document and
// link is carried out by exactly one process, also when the running program stalls past the
// start's wait, when two starts come at once, and when a start runs in another folder.

#include "FolderItem.h"
#include "LibraryDocument.h"
#include "TK3Record.h"
#include "TestSupport.h"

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

private:
    // The program, started in the folder given (the documents' folder when none).
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& folder = QString());
    // The titles of the display's mapped windows.
    QStringList titles();
    int countTitled(const QString& prefix);
    bool waitForTitled(const QString& prefix, int timeoutMs);
    static bool writeBooks(const QString& path, const QStringList& titles);

    QTemporaryDir dir;
    // Owner-only, as a user's runtime folder is; short enough for the program's socket.
    QTemporaryDir runtime{QStringLiteral("/tmp/shhs-XXXXXX")};
    QProcess xvfb;
    QString display;
    std::vector<std::unique_ptr<QProcess>> started;
};

void tst_HandOverStarts::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/deps.sh installs them).");
    QVERIFY(dir.isValid());
    QVERIFY(runtime.isValid());
    xvfb.setProgram(QStringLiteral("Xvfb"));
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")});
    xvfb.start();
    QVERIFY(xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() != QProcess::Running, 60000);
    const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not start");
    display = QLatin1Char(':') + number;
}

void tst_HandOverStarts::cleanupTestCase()
{
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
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
}

std::unique_ptr<QProcess> tst_HandOverStarts::start(const QStringList& arguments, const QString& folder)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    for (const char* sub : {"config", "data", "cache", "tmp"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(folder.isEmpty() ? dir.path() : folder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(TestSupport::buildPath(QStringLiteral("program")), arguments);
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

QStringList tst_HandOverStarts::titles()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    QProcess search;
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QString(),
                  QStringLiteral("getwindowname"), QStringLiteral("%@")});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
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

bool tst_HandOverStarts::writeBooks(const QString& path, const QStringList& titles)
{
    LibraryDocument document;
    if (!document.LoadFile(FolderItem()))
        return false;
    for (const QString& title : titles) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = title;
        item->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(item);
    }
    return document.WriteDocumentFile(FolderItem(path), {}, false);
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

QTEST_MAIN(tst_HandOverStarts)
#include "tst_HandOverStarts.moc"

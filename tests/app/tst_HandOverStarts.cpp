// Starts of the real program beside one that runs, on a display of their own: each document and
// link is carried out by exactly one process, also when the running program stalls past the
// start's wait, when two starts come at once, when a start runs in another folder, and when a
// local tool floods the program's socket with connections.

#include "BookLibraryFile.h"
#include "FolderItem.h"
#include "SmartFolderItemQOZ.h"
#include "StandingAtName.h"
#include "TestSupport.h"
#include "XDisplay.h"
#include "ccMsgBox.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Bounds of the waits for a state of the program: a wait ends as soon as its state comes, so only
// a machine busy with other work comes near them. A window shown, a socket made:
constexpr int kShown = int(TestSupport::TimeBound(30000));
// A start's process ended, many connections sent and answered:
constexpr int kEnds = int(TestSupport::TimeBound(60000));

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
    void twoFirstStartsAtOnceMakeOneProgram();
    void linkPathOpensItsDocument_data();
    void linkPathOpensItsDocument();
    void linkDuringTheLastLibrarysCloseQuestionReportsAndQuits();
    void burstOfConnectionsLeavesTheHandOver_data();
    void burstOfConnectionsLeavesTheHandOver();
    void unfinishedRequestsHoldBoundedMemory();
    void onlyALockFileAtALockNameIsUsed_data();
    void onlyALockFileAtALockNameIsUsed();
    void startThatOpenedByItselfIsReachedOnceTheFirstIsGone_data();
    void startThatOpenedByItselfIsReachedOnceTheFirstIsGone();
    void startThatWaitsForTheNameCostsNothing_data();
    void startThatWaitsForTheNameCostsNothing();
    void theTemporaryFoldersCleanerLeavesTheRunningProgramsAlone_data();
    void theTemporaryFoldersCleanerLeavesTheRunningProgramsAlone();
    void aRuntimeFolderWithNoRoomForTheSocketStillOpensTheDocuments();
    void aDocumentAnotherProgramShowsIsRefusedByEveryPathToIt_data();
    void aDocumentAnotherProgramShowsIsRefusedByEveryPathToIt();
    void aStartThroughALinkedFolderAndDotDotFindsTheWindowOfItsFile_data();
    void aStartThroughALinkedFolderAndDotDotFindsTheWindowOfItsFile();
    void twoProgramsMeetAtTheDocumentWhateverRuntimeFolderEachWasGiven_data();
    void twoProgramsMeetAtTheDocumentWhateverRuntimeFolderEachWasGiven();
    void sqlite3ReadsTheShownDocumentAndItsWindowStillSaves();
    void aNewFolderGivenADeletedFoldersNumberHoldsNoShownDocument();

private:
    // The program, started in the folder given (the documents' folder when none).
    std::unique_ptr<QProcess> start(const QStringList& arguments, const QString& folder = QString());
    // The program, started in the documents' folder as start() does, set up further before it
    // starts (its environment, the limits of its process).
    std::unique_ptr<QProcess> startSetUp(const QStringList& arguments, const std::function<void(QProcess&)>& setUp);
    // The windows whose titles start with prefix, by the process that shows each.
    QMap<qint64, int> titledByProcess(const QString& prefix);
    // The socket the running program listens on, once it is there; empty when it did not appear.
    QString waitForSocket();
    // The titles of the display's windows shown.
    QStringList titles();
    int countTitled(const QString& prefix);
    bool waitForTitled(const QString& prefix, int timeoutMs);
    // Waits until a message box not among those shown before appears (into message), or a second
    // window titled title (the fault of a document opened twice), whichever comes first.
    bool waitForMessageOrSecondWindow(const QString& title, const QSet<QString>& shownBefore, XDisplay::Window& message);
    // Doc1.tk3, Doc2.tk3 and Doc3.tk3 made, and the program started with Doc1: true once its
    // library window shows and it listens.
    bool startFirstOfThree(QProcess*& first, XDisplay::Window& library, QString& socket);
    // File > Exit on the window, tried again until done holds; true once it does.
    bool fileExit(const XDisplay::Window& window, const std::function<bool()>& done);
    // File > Exit on the library window, which has changes: its save question, once it stands.
    XDisplay::Window askToQuit(const XDisplay::Window& library);
    // Starts the program with the arguments beside the one that runs; true once that start has
    // handed them over and ended.
    bool handOver(const QStringList& arguments);
    // Changes the running program's library without a question of its own: an item of that title
    // added by a link, its editor then closed. True once the editor is gone.
    bool changeByAnAddedItem(const QString& title);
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
    if (!runtime.isValid())
        QSKIP(qPrintable(QStringLiteral("No runtime folder short enough for a socket's address can be made in /tmp: ") + runtime.errorString()));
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
        // A start that has ended has no process number: kill(0) would wake every process of the
        // group, the stopped programs of tests that run beside this one included.
        if (const qint64 pid = process->processId(); pid > 0)
            ::kill(pid_t(pid), SIGCONT);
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

bool tst_HandOverStarts::waitForMessageOrSecondWindow(const QString& title, const QSet<QString>& shownBefore,
                                                      XDisplay::Window& message)
{
    return QTest::qWaitFor(
        [&] {
            message = xdisplay.waitForWindow(
                [&](const XDisplay::Window& w) { return !shownBefore.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, 200);
            return !message.id.isEmpty() || countTitled(title) > 1;
        },
        kEnds);
}

bool tst_HandOverStarts::handOver(const QStringList& arguments)
{
    std::unique_ptr<QProcess> later = start(arguments);
    return later && later->waitForFinished(kEnds) && later->exitStatus() == QProcess::NormalExit
           && later->exitCode() == 0;
}

bool tst_HandOverStarts::changeByAnAddedItem(const QString& title)
{
    if (!handOver({QStringLiteral("stackhaven://command=additem&itemtype=book&title=") + title}))
        return false;
    const XDisplay::Window editor =
        xdisplay.waitForWindow([&title](const XDisplay::Window& w) { return w.title.startsWith(title); }, kShown);
    return !editor.id.isEmpty()
           && xdisplay.gesture(
               editor.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}); },
               [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(editor.id); }, XDisplay::kPerTry); });
}

bool tst_HandOverStarts::startFirstOfThree(QProcess*& first, XDisplay::Window& library, QString& socket)
{
    for (const char* name : {"Doc1", "Doc2", "Doc3"}) {
        if (!writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}))
            return false;
    }
    started.push_back(start({dir.filePath(QStringLiteral("Doc1.tk3"))}));
    first = started.back().get();
    if (!first)
        return false;
    QProcess* program = first;
    xdisplay.programRuns = [program] { return program->state() == QProcess::Running; };
    library = xdisplay.waitForWindow(
        [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("Doc1")) && w.width > 200; }, kShown);
    if (library.id.isEmpty())
        return false;
    socket = waitForSocket();
    return !socket.isEmpty();
}

bool tst_HandOverStarts::fileExit(const XDisplay::Window& window, const std::function<bool()>& done)
{
    return xdisplay.gesture(
        window.id,
        [this] {
            const QSet<QString> before = xdisplay.shownIds();
            if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+f")}))
                return false;
            const XDisplay::Window menu =
                xdisplay.waitForWindow([&before](const XDisplay::Window& w) { return !before.contains(w.id); }, XDisplay::kPerTry);
            return !menu.id.isEmpty() && xdotool({QStringLiteral("key"), QStringLiteral("x")});
        },
        done);
}

XDisplay::Window tst_HandOverStarts::askToQuit(const XDisplay::Window& library)
{
    const QString title = library.title.section(QLatin1Char(' '), 0, 0);
    XDisplay::Window question;
    fileExit(library, [&] {
        question = xdisplay.waitForWindow(
            [&](const XDisplay::Window& w) { return w.id != library.id && w.title.startsWith(title); }, XDisplay::kPerTry);
        return !question.id.isEmpty();
    });
    return question;
}

std::unique_ptr<QProcess> tst_HandOverStarts::startSetUp(const QStringList& arguments,
                                                           const std::function<void(QProcess&)>& setUp)
{
    return xdisplay.startProgram(dir.filePath(QStringLiteral("home")), runtime.path(), arguments, dir.path(), setUp);
}

QString tst_HandOverStarts::waitForSocket()
{
    QString found;
    const bool appeared = QTest::qWaitFor(
        [&] {
            for (const QFileInfo& entry : QDir(runtime.path()).entryInfoList({QStringLiteral("stackhaven-*")}, QDir::System)) {
                if (!entry.fileName().endsWith(QLatin1String(".lock")))
                    found = entry.filePath();
            }
            return !found.isEmpty();
        },
        kShown);
    return appeared ? found : QString();
}

namespace {

// The first line of the hand-over's lock file: the process that holds it, as it says.
qint64 lockHolder(const QString& lock)
{
    QFile file(lock);
    return file.open(QIODevice::ReadOnly) ? file.readLine(64).trimmed().toLongLong() : qint64(0);
}

// A number read from /proc/<pid>/status ("VmRSS", in kB); -1 when it cannot be read.
qint64 statusValue(qint64 pid, const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int openDescriptors(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

// Allows this process at least that many open files (up to its hard limit); false when it cannot.
bool allowOpenFiles(rlim_t wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (limit.rlim_cur >= wanted)
        return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted)
        return false;
    limit.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

// The hand-over's message: "SKH2", the length announced, then what is sent of it.
QByteArray handOverMessage(quint32 announced, const QByteArray& sent)
{
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << quint32(0x534B4832) << announced;
    return message + sent;
}

// Clients of the program's socket as a misbehaving local tool makes them: each connects, sends
// what it is given (one text shared by many), reads what comes, and does nothing more.
class LocalClients
{
public:
    LocalClients() = default;
    LocalClients(const LocalClients&) = delete;
    LocalClients& operator=(const LocalClients&) = delete;
    ~LocalClients() { closeAll(); }

    // Connects count clients; a connection the socket refuses (it is gone) is left out. False when
    // the socket's queue did not take them within the time.
    bool connect(const QString& path, int count, const QByteArray* sent = nullptr, bool answered = false,
                 int timeoutMs = kEnds)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(path);
        std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
        QElapsedTimer since;
        since.start();
        for (int i = 0; i < count;) {
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (descriptor < 0)
                return false;
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                clients.push_back({descriptor, sent, answered, 0, {}, false});
                ++i;
                continue;
            }
            const int error = errno;
            ::close(descriptor);
            if (error == EAGAIN) {
                // The socket's queue is full: the program takes them at its pace.
                if (since.elapsed() > timeoutMs)
                    return false;
                ::usleep(500);
                continue;
            }
            ++i;
        }
        return true;
    }

    // Sends and reads until each client has sent all it has and, when it waits for an answer, been
    // answered, or the program has ended it. False when that did not come within the time.
    bool settle(int timeoutMs = kEnds)
    {
        QElapsedTimer since;
        since.start();
        for (;;) {
            std::vector<pollfd> polled;
            std::vector<Client*> polling;
            for (Client& client : clients) {
                if (client.ended || client.settled())
                    continue;
                const bool sending = client.sent && client.offset < client.sent->size();
                polled.push_back({client.descriptor, short(POLLIN | (sending ? POLLOUT : 0)), 0});
                polling.push_back(&client);
            }
            if (polled.empty())
                return true;
            if (since.elapsed() > timeoutMs)
                return false;
            if (::poll(polled.data(), nfds_t(polled.size()), 200) < 0 && errno != EINTR)
                return false;
            for (size_t i = 0; i < polled.size(); ++i) {
                Client& client = *polling[i];
                if (polled[i].revents & POLLIN) {
                    char answer[64];
                    const ssize_t read = ::recv(client.descriptor, answer, sizeof(answer), MSG_DONTWAIT);
                    if (read > 0)
                        client.answer.append(answer, read);
                    else if (read == 0 || (errno != EAGAIN && errno != EINTR))
                        client.ended = true;
                }
                if (!client.ended && (polled[i].revents & POLLOUT)) {
                    const ssize_t written = ::send(client.descriptor, client.sent->constData() + client.offset,
                                                   size_t(qMin(client.sent->size() - client.offset, qsizetype(65536))),
                                                   MSG_DONTWAIT | MSG_NOSIGNAL);
                    if (written > 0)
                        client.offset += written;
                    else if (written < 0 && errno != EAGAIN && errno != EINTR)
                        client.ended = true;
                }
                if (polled[i].revents & (POLLHUP | POLLERR))
                    client.ended = true;
            }
        }
    }

    void closeAll()
    {
        for (const Client& client : clients)
            ::close(client.descriptor);
        clients.clear();
    }

private:
    struct Client {
        int descriptor = -1;
        const QByteArray* sent = nullptr;
        bool answered = false;
        qsizetype offset = 0;
        QByteArray answer;
        bool ended = false;

        bool settled() const { return (!sent || offset == sent->size()) && (!answered || !answer.isEmpty()); }
    };
    std::vector<Client> clients;
};

} // namespace

// The running program stops (Ctrl+Z, a debugger) while a start waits for it: the start opens its
// document by itself, and the program, once it runs on, does not open that document as well.
void tst_HandOverStarts::stalledProgramLeavesTheGivenUpDocumentToTheStart()
{
    for (const char* name : {"Stalled", "Withdrawn", "Later"})
        QVERIFY(writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    started.push_back(start({dir.filePath(QStringLiteral("Stalled.tk3"))}));
    QVERIFY(started.back());
    const qint64 running = started.back()->processId();
    QVERIFY2(waitForTitled(QStringLiteral("Stalled"), kShown), "the library window did not appear");
    QCOMPARE(::kill(pid_t(running), SIGSTOP), 0);
    // Out of the group this test was started in: were that group left without a member whose
    // parent is outside it (the shell that started the run ends), the kernel would wake and hang
    // up every member of it while one is stopped, and the program would quit.
    QCOMPARE(::getpgid(pid_t(running)), pid_t(running));
    started.push_back(start({dir.filePath(QStringLiteral("Withdrawn.tk3"))}));
    QProcess* own = started.back().get();
    QVERIFY2(waitForTitled(QStringLiteral("Withdrawn"), kEnds), "the start did not open by itself");
    QCOMPARE(own->state(), QProcess::Running);
    QCOMPARE(::kill(pid_t(running), SIGCONT), 0);
    // The program reads its connections in turn: once a later start's document is shown, the
    // given-up request before it has been dealt with.
    std::unique_ptr<QProcess> later = start({dir.filePath(QStringLiteral("Later.tk3"))});
    QVERIFY(later);
    QVERIFY(later->waitForFinished(kEnds));
    QCOMPARE(later->exitCode(), 0);
    QVERIFY2(waitForTitled(QStringLiteral("Later"), kShown), "the running program did not take a later start");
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
    QVERIFY2(waitForTitled(QStringLiteral("Both"), kShown), "the library window did not appear");
    std::unique_ptr<QProcess> first = start({QStringLiteral("stackhaven://command=additem&itemtype=book&title=AtOnce1")});
    std::unique_ptr<QProcess> second = start({QStringLiteral("stackhaven://command=additem&itemtype=book&title=AtOnce2")});
    QVERIFY(first && second);
    QVERIFY(first->waitForFinished(kEnds) && second->waitForFinished(kEnds));
    QCOMPARE(first->exitCode(), 0);
    QCOMPARE(second->exitCode(), 0);
    QVERIFY(waitForTitled(QStringLiteral("AtOnce1"), kShown));
    QVERIFY(waitForTitled(QStringLiteral("AtOnce2"), kShown));
    QCOMPARE(countTitled(QStringLiteral("AtOnce1")), 1);
    QCOMPARE(countTitled(QStringLiteral("AtOnce2")), 1);
    QCOMPARE(countTitled(QStringLiteral("Both")), 1);
}

// Two documents opened at once with no program running (a file manager opening a selection):
// one start holds the name, the other hands over to it, and each document shows once.
void tst_HandOverStarts::twoFirstStartsAtOnceMakeOneProgram()
{
    for (const char* name : {"One", "Two"})
        QVERIFY(writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    started.push_back(start({dir.filePath(QStringLiteral("One.tk3"))}));
    started.push_back(start({dir.filePath(QStringLiteral("Two.tk3"))}));
    QProcess* one = started.at(0).get();
    QProcess* two = started.at(1).get();
    QVERIFY(one && two);
    QVERIFY2(waitForTitled(QStringLiteral("One"), kShown) && waitForTitled(QStringLiteral("Two"), kShown),
             qPrintable(QStringLiteral("shown: %1").arg(titles().join(QStringLiteral(", ")))));
    // The one that handed over ends.
    QVERIFY(QTest::qWaitFor([&] { return (one->state() == QProcess::Running) != (two->state() == QProcess::Running); }, kEnds));
    QProcess* ended = one->state() == QProcess::Running ? two : one;
    QProcess* running = ended == one ? two : one;
    QCOMPARE(ended->exitStatus(), QProcess::NormalExit);
    QCOMPARE(ended->exitCode(), 0);
    QCOMPARE(lockHolder(waitForSocket() + QStringLiteral(".lock")), running->processId());
    QCOMPARE(countTitled(QStringLiteral("One")), 1);
    QCOMPARE(countTitled(QStringLiteral("Two")), 1);
}

void tst_HandOverStarts::linkPathOpensItsDocument_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("handed"); // to a program that runs already, or the program's first start
    for (const char* form : {"relative path", "absolute path", "file URL", "stored reference", "relative data"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, first start").arg(QLatin1String(form)))) << QString::fromLatin1(form) << false;
        QTest::newRow(qPrintable(QStringLiteral("%1, handed over").arg(QLatin1String(form)))) << QString::fromLatin1(form) << true;
    }
}

// A link's "path" in every form the program reads a file reference in opens its document in a
// folder whose name needs percent-encoding: a relative path means the folder of the start (a
// script in another folder), every other form is read as it came.
void tst_HandOverStarts::linkPathOpensItsDocument()
{
    QFETCH(QString, form);
    QFETCH(bool, handed);
    const QString folder = dir.filePath(QStringLiteral("R&D 50%"));
    QVERIFY(QDir().mkpath(folder));
    const QString document = folder + QStringLiteral("/Linked.tk3");
    QVERIFY(writeBooks(document, {QStringLiteral("Dune")}));
    QString path;
    if (form == QLatin1String("relative path"))
        path = QStringLiteral("Linked.tk3");
    else if (form == QLatin1String("absolute path"))
        path = document;
    else if (form == QLatin1String("file URL"))
        path = QUrl::fromLocalFile(document).toString(QUrl::FullyEncoded); // ".../R&D%2050%25/Linked.tk3"
    else if (form == QLatin1String("stored reference"))
        path = SmartFolderItemQOZ::Create(FolderItem(document))->GetXML();
    else
        path = QStringLiteral("stackhaven-relative:")
               + QFileInfo(TestSupport::buildPath(QStringLiteral("program"))).dir().relativeFilePath(document);
    const QString link =
        QStringLiteral("stackhaven://command=opendatabasefrompath&path=") + QString::fromLatin1(QUrl::toPercentEncoding(path));
    // Every other form is followed from elsewhere: from a folder deeper than the program's own,
    // so that no form finds the document by a path climbing to the root from the start's folder.
    QString from = folder;
    if (form != QLatin1String("relative path")) {
        from = dir.filePath(QStringLiteral("elsewhere"));
        const QString programFolder = QFileInfo(TestSupport::buildPath(QStringLiteral("program"))).absolutePath();
        while (from.count(QLatin1Char('/')) <= programFolder.count(QLatin1Char('/')))
            from += QStringLiteral("/deeper");
        QVERIFY(QDir().mkpath(from));
    }

    if (!handed) {
        started.push_back(start({link}, from));
        QVERIFY(started.back());
        QVERIFY2(waitForTitled(QStringLiteral("Linked"), kShown),
                 qPrintable(QStringLiteral("the link opened no document; shown: %1").arg(titles().join(QStringLiteral(", ")))));
        QCOMPARE(countTitled(QStringLiteral("Linked")), 1);
        return;
    }
    QVERIFY(writeBooks(dir.filePath(QStringLiteral("Home.tk3")), {QStringLiteral("Emma")}));
    started.push_back(start({dir.filePath(QStringLiteral("Home.tk3"))}));
    QVERIFY(started.back());
    QVERIFY2(waitForTitled(QStringLiteral("Home"), kShown), "the library window did not appear");
    std::unique_ptr<QProcess> script = start({link}, from);
    QVERIFY(script);
    QVERIFY(script->waitForFinished(kEnds));
    QCOMPARE(script->exitCode(), 0);
    QVERIFY2(waitForTitled(QStringLiteral("Linked"), kShown),
             qPrintable(QStringLiteral("the running program did not open the document; shown: %1").arg(titles().join(QStringLiteral(", ")))));
    QCOMPARE(countTitled(QStringLiteral("Linked")), 1);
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
        [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("Closing")) && w.width > 200; }, kShown);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");

    QVERIFY2(changeByAnAddedItem(QStringLiteral("First")), "the link's editor did not open and close");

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
    QVERIFY(QTest::qWaitFor([&] { return !xdisplay.isShown(library.id) && !xdisplay.isShown(question.id); }, kShown));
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

void tst_HandOverStarts::burstOfConnectionsLeavesTheHandOver_data()
{
    QTest::addColumn<int>("openFiles");   // the program's limit
    QTest::addColumn<int>("connections"); // opened at once, then closed
    // A desktop session's usual limit, and a script opening more links than that at once.
    QTest::newRow("a desktop's limit") << 1024 << 1050;
    // Descriptors already short: the program cannot even hold as many as the hand-over would.
    QTest::newRow("few descriptors left") << 64 << 300;
}

// A local tool opens more connections at once than the program may have files open: the program
// holds few of them and keeps listening, and a start after the burst hands over, its document a
// window of the running program, as is the running program's own document.
void tst_HandOverStarts::burstOfConnectionsLeavesTheHandOver()
{
    QFETCH(int, openFiles);
    QFETCH(int, connections);
    if (!allowOpenFiles(rlim_t(connections) + 256))
        QSKIP("this process may not open enough files for the burst");
    const QString running = dir.filePath(QStringLiteral("Running.tk3"));
    const QString later = dir.filePath(QStringLiteral("Later.tk3"));
    QVERIFY(writeBooks(running, {QStringLiteral("Dune")}));
    QVERIFY(writeBooks(later, {QStringLiteral("Emma")}));
    // As a session's limit does.
    started.push_back(startSetUp({running}, [openFiles](QProcess& process) {
        process.setChildProcessModifier([openFiles] {
            const rlimit limit{rlim_t(openFiles), rlim_t(openFiles)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
    }));
    QProcess* program = started.back().get();
    QVERIFY(program);
    QVERIFY2(waitForTitled(QStringLiteral("Running"), kShown), "the library window did not appear");
    const QString socket = waitForSocket();
    QVERIFY2(!socket.isEmpty(), "the program does not listen");
    const int before = openDescriptors(program->processId());

    LocalClients burst;
    QVERIFY2(burst.connect(socket, connections), "the burst's connections were not taken");
    const int during = openDescriptors(program->processId());
    QVERIFY2(during < before + 100, qPrintable(QStringLiteral("%1 files open before, %2 during the burst").arg(before).arg(during)));
    burst.closeAll();

    QVERIFY2(handOver({later}), "the start after the burst did not hand over");
    QVERIFY2(waitForTitled(QStringLiteral("Later"), kShown), "the running program did not open the start's document");
    QVERIFY(handOver({running}));
    QCOMPARE(countTitled(QStringLiteral("Later")), 1);
    QCOMPARE(countTitled(QStringLiteral("Running")), 1);
    QCOMPARE(program->state(), QProcess::Running);
}

// Many connections that never finish (half-sent requests of the largest size, silent ones, whole
// requests never confirmed) hold little of the program's memory, and a second round no more;
// starts are heard meanwhile, one of a few bytes and one near the largest request allowed.
void tst_HandOverStarts::unfinishedRequestsHoldBoundedMemory()
{
    if (!allowOpenFiles(1024))
        QSKIP("this process may not open enough files for the clients");
    for (const char* name : {"Kept", "Small", "Large"})
        QVERIFY(writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    // The address sanitizer's build holds freed memory back for a while, to catch a later use of
    // it: what the program itself holds is measured with none held back.
    started.push_back(startSetUp({dir.filePath(QStringLiteral("Kept.tk3"))}, [](QProcess& process) {
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=0"));
        process.setProcessEnvironment(environment);
    }));
    QProcess* program = started.back().get();
    QVERIFY(program);
    QVERIFY2(waitForTitled(QStringLiteral("Kept"), kShown), "the library window did not appear");
    const QString socket = waitForSocket();
    QVERIFY2(!socket.isEmpty(), "the program does not listen");

    constexpr quint32 largest = 1 << 20;
    const QByteArray halfSent = handOverMessage(largest, QByteArray(largest - 1, 'h'));
    const QByteArray whole = handOverMessage(largest, QByteArray(largest - 1, 'w') + '\0');
    const auto flood = [&](LocalClients& clients) {
        return clients.connect(socket, 100, &halfSent) && clients.connect(socket, 50)
               && clients.connect(socket, 50, &whole, true) && clients.settle();
    };
    const qint64 base = statusValue(program->processId(), "VmRSS");
    QVERIFY(base > 0);
    LocalClients first;
    QVERIFY2(flood(first), "the first round did not settle");
    const qint64 during = statusValue(program->processId(), "VmRSS");
    QVERIFY2(during - base < 48 * 1024, qPrintable(QStringLiteral("%1 kB resident before, %2 kB during").arg(base).arg(during)));
    first.closeAll();

    LocalClients second;
    QVERIFY2(flood(second), "the second round did not settle");
    const qint64 again = statusValue(program->processId(), "VmRSS");
    QVERIFY2(again - during < 8 * 1024, qPrintable(QStringLiteral("%1 kB resident in the first round, %2 kB in the second").arg(during).arg(again)));

    QVERIFY2(handOver({dir.filePath(QStringLiteral("Small.tk3"))}), "a start of a few bytes was not taken");
    QVERIFY(waitForTitled(QStringLiteral("Small"), kShown));
    // Links of unknown commands do nothing: only their size counts.
    QStringList large(8, QStringLiteral("stackhaven://command=none&pad=") + QString(120000, QLatin1Char('p')));
    large.append(dir.filePath(QStringLiteral("Large.tk3")));
    QVERIFY2(handOver(large), "a start near the largest request was not taken");
    QVERIFY(waitForTitled(QStringLiteral("Large"), kShown));
    QCOMPARE(countTitled(QStringLiteral("Large")), 1);
}

void tst_HandOverStarts::onlyALockFileAtALockNameIsUsed_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("thing");
    for (const char* lock : {"settings", "hand-over"}) {
        for (const QString& thing : TestSupport::ThingsAtALockName())
            QTest::addRow("%s lock, %s", lock, qPrintable(thing)) << QString::fromLatin1(lock) << thing;
    }
    // A settings write read the large file whole at every try for 5 s; the pipe held every start.
    for (const char* thing : {"link to a large file", "named pipe at rmlock beside a killed lock"})
        QTest::addRow("settings lock, %s", thing) << QStringLiteral("settings") << QString::fromLatin1(thing);
    // Locks that name no running process: each start waited 8 s for a program that does not
    // exist and opened by itself, a second program; the large file was read whole ten times a
    // second; the pipe held every start.
    QStringList noProcess = TestSupport::ThingsNamingNoProcess();
    noProcess.prepend(QStringLiteral("killed lock"));
    noProcess.append(QStringLiteral("link to an ended lock"));
    for (const QString& thing : std::as_const(noProcess))
        QTest::addRow("hand-over lock, %s", qPrintable(thing)) << QStringLiteral("hand-over") << thing;
    // A program of the build before runs: it takes the start, and once it has quit, the program
    // takes the starts of that build.
    QTest::newRow("hand-over lock, older build") << QStringLiteral("hand-over") << QStringLiteral("older build");
}

namespace {

// The CPU time the process has used, in clock ticks (user and system); -1 when unknown.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the program's name, which may hold spaces: state is the first.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

// A program of the build before, as far as the hand-over sees it: it holds a QLockFile at the
// hand-over's name (which takes the kernel's lock on it) and takes the requests of the starts on
// the socket beside it, in the hand-over's protocol, which has not changed since.
class OlderBuild : public QObject
{
public:
    explicit OlderBuild(const QString& lock) : m_lock(lock)
    {
        m_lock.setStaleLockTime(0);
        const QString socket = lock.chopped(5);
        QLocalServer::removeServer(socket);
        m_running = m_lock.tryLock(0) && m_server.listen(socket);
        QObject::connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* connection = m_server.nextPendingConnection())
                QObject::connect(connection, &QLocalSocket::readyRead, this, [this, connection] { read(connection); });
        });
    }
    bool running() const { return m_running; }
    // Every request it took.
    QStringList received;
    // It quits: its socket goes, then its lock (QLockFile removes the file).
    void quit()
    {
        m_server.close();
        m_lock.unlock();
    }

private:
    void read(QLocalSocket* connection)
    {
        QByteArray& bytes = m_read[connection];
        bytes += connection->readAll();
        if (bytes.size() < 8)
            return;
        QDataStream header(bytes.left(8));
        quint32 magic = 0;
        quint32 length = 0;
        header >> magic >> length;
        if (bytes.size() < 8 + qint64(length))
            return;
        if (!m_ready.contains(connection)) {
            m_ready.insert(connection);
            connection->putChar('R');
        }
        if (bytes.size() > 8 + qint64(length) && bytes.at(8 + length) == 'C') {
            for (const QByteArray& request : bytes.mid(8, length).split('\0'))
                if (!request.isEmpty())
                    received.append(QString::fromUtf8(request));
            connection->putChar('T');
            connection->disconnectFromServer();
        }
    }

    QLockFile m_lock;
    QLocalServer m_server;
    bool m_running = false;
    QHash<QLocalSocket*, QByteArray> m_read;
    QSet<QLocalSocket*> m_ready;
};

} // namespace

// What stands at the name of either lock file: a named pipe or a link to /dev/zero held every
// start for ever with no window, a folder held each settings write 5 s; a hand-over lock that
// names no running process made every start wait 8 s and open a second program, a large one was
// read whole at every try, a named pipe beside a stale one held every start. The window shows at
// once, the program idles, the settings of the run are written at its end at once, and what is no
// lock file is left as it stands; with any lock no program holds, a second start hands over.
void tst_HandOverStarts::onlyALockFileAtALockNameIsUsed()
{
    QFETCH(QString, lock);
    QFETCH(QString, thing);
    const QString config = dir.filePath(QStringLiteral("home/config/Stackhaven"));
    QVERIFY(QDir().mkpath(config));
    // The hand-over's name, as the program makes it from its settings folder.
    const QString handOverLock =
        runtime.filePath(QStringLiteral("stackhaven-")
                         + QString::fromLatin1(QCryptographicHash::hash(config.toUtf8(), QCryptographicHash::Sha256).toHex().left(16))
                         + QStringLiteral(".lock"));
    const QString settingsLock = config + QStringLiteral("/settings.xml.lock");
    const QString at = lock == QLatin1String("settings") ? settingsLock : handOverLock;
    // A lock an earlier test's killed program left.
    QFile::remove(handOverLock);
    const bool older = thing == QLatin1String("older build");
    QVERIFY(older || TestSupport::PutAtLockName(at, thing));
    const auto remove = qScopeGuard([&at] {
        if (!QFile::remove(at))
            QDir().rmdir(at);
        QFile::remove(at + QStringLiteral(".target"));
        QFile::remove(at + QStringLiteral(".rmlock"));
    });
    for (const char* name : {"First", "Second"})
        QVERIFY(writeBooks(dir.filePath(QLatin1String(name) + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    if (older) {
        OlderBuild running(handOverLock);
        QVERIFY(running.running());
        std::unique_ptr<QProcess> handing = start({dir.filePath(QStringLiteral("First.tk3"))});
        QVERIFY(handing);
        QVERIFY2(QTest::qWaitFor([&] { return handing->state() == QProcess::NotRunning; }, kEnds), "the start did not end");
        QCOMPARE(handing->exitCode(), 0);
        QCOMPARE(running.received, QStringList{dir.filePath(QStringLiteral("First.tk3"))});
        QCOMPARE(countTitled(QStringLiteral("First")), 0);
        running.quit();
    }

    QElapsedTimer toWindow;
    toWindow.start();
    started.push_back(startSetUp({dir.filePath(QStringLiteral("First.tk3"))},
                                 [](QProcess& process) { process.setProcessChannelMode(QProcess::MergedChannels); }));
    QProcess* program = started.back().get();
    QVERIFY(program);
    QVERIFY2(waitForTitled(QStringLiteral("First"), kShown), "the library window did not appear");
    // Nothing was waited for. A start that took the thing for a running program's name would
    // wait the hand-over's whole answer wait (8 s) and then say so; quiet, the window takes 90 to
    // 150 ms. The sanitizer's factor takes the bound past those 8 s: the program's own line judges.
    QVERIFY2(toWindow.elapsed() < TestSupport::TimeBound(7000), qPrintable(QStringLiteral("the window took %1 ms").arg(toWindow.elapsed())));
    const QByteArray said = program->readAll();
    QVERIFY2(!said.contains("did not answer"), said.constData());
    const bool holds = !QStringList{QStringLiteral("named pipe"), QStringLiteral("folder"), QStringLiteral("link to /dev/zero")}.contains(thing);
    if (holds || lock == QLatin1String("settings")) {
        // The name the program holds, and says so.
        QVERIFY(QFileInfo(handOverLock).isFile() && !QFileInfo(handOverLock).isSymLink());
        QVERIFY(QTest::qWaitFor([&] { return lockHolder(handOverLock) == program->processId(); }, kShown));
        // A start of the build before finds it held by a program that runs, and hands over.
        QLockFile olderStart(handOverLock);
        olderStart.setStaleLockTime(0);
        QVERIFY(!olderStart.tryLock(0));
        QVERIFY(!olderStart.removeStaleLockFile());
        QVERIFY2(handOver({dir.filePath(QStringLiteral("Second.tk3"))}), "the second start did not hand over");
        QVERIFY2(waitForTitled(QStringLiteral("Second"), kShown), "the running program did not open the second document");
        QCOMPARE(countTitled(QStringLiteral("First")), 1);
    }
    QVERIFY(TestSupport::StandsAtLockName(at, thing));
    // Idle, the program costs nothing, and it never read a large file whole (256 MB).
    // Half a second: a core kept busy spends 50 clock ticks there.
    const qint64 ticks = cpuTicks(program->processId());
    QTest::qWait(500);
    const qint64 idleTicks = cpuTicks(program->processId()) - ticks;
    QVERIFY2(ticks >= 0 && idleTicks < 15, qPrintable(QStringLiteral("%1 clock ticks in 0.5 s idle").arg(idleTicks)));
    const qint64 peak = statusValue(program->processId(), "VmHWM");
    QVERIFY2(peak > 0 && peak < (qint64(200) << 10) * TestSupport::kTimeFactor, qPrintable(QStringLiteral("a peak of %1 kB resident").arg(peak)));

    // The end of the run writes its settings (the documents opened) at once.
    QElapsedTimer ending;
    ending.start();
    QCOMPARE(::kill(pid_t(program->processId()), SIGTERM), 0);
    QVERIFY2(program->waitForFinished(kEnds), "the program did not end");
    // An end held by the thing at a lock name would wait the settings store's 5 s for its lock;
    // quiet, the end takes 25 to 40 ms. Not scaled: that wait is the same in the sanitizer build.
    QVERIFY2(ending.elapsed() < 4000, qPrintable(QStringLiteral("the end took %1 ms").arg(ending.elapsed())));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QFile settings(config + QStringLiteral("/settings.xml"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    QVERIFY(stored.contains("First.tk3"));
    QVERIFY(TestSupport::StandsAtLockName(at, thing));
    // The holder removed its name as it ended.
    if (holds && lock == QLatin1String("hand-over"))
        QVERIFY(!QFileInfo::exists(handOverLock) && !QFileInfo(handOverLock).isSymLink());
}

void tst_HandOverStarts::startThatOpenedByItselfIsReachedOnceTheFirstIsGone_data()
{
    QTest::addColumn<QString>("stop");          // how the first program stops taking starts
    QTest::addColumn<QStringList>("meanwhile"); // the documents of the starts made meanwhile, at once
    QTest::addColumn<QString>("goes");          // how the first program goes: killed with -9, Don't
                                                // Save in its question, or it takes starts again
                                                // (continued after the stop, Cancel in the question)
    for (const QString& stop : {QStringLiteral("stopped"), QStringLiteral("quit question")}) {
        for (const QStringList& meanwhile : {QStringList{QStringLiteral("Doc2")}, QStringList{QStringLiteral("Doc2"), QStringLiteral("Doc3")}}) {
            for (const QString& goes : {QStringLiteral("killed"), QStringLiteral("Don't Save"), QStringLiteral("continued")}) {
                if (stop == QLatin1String("stopped") && goes == QLatin1String("Don't Save"))
                    continue;
                QTest::addRow("%s, %s meanwhile, %s", qPrintable(stop), qPrintable(meanwhile.join(QStringLiteral(" and "))),
                              qPrintable(goes))
                    << stop << meanwhile << goes;
            }
        }
    }
    QTest::newRow("killed before any start") << "killed before any start" << QStringList() << "killed";
}

// Starts that opened by themselves because the program holding the name did not take their
// requests (it was stopped, or its quit question stood) show their documents beside it. Once that
// program is gone, one of them takes the name and the later starts hand over to it; while the
// first program takes starts again, they go to it. Then each document is opened again, and once
// none: every start ends with 0, a document the receiving program shows comes to the front, a
// document no program shows opens there, and one that another running program shows is refused
// by the receiving program with its message, once. No document is shown twice at any moment.
void tst_HandOverStarts::startThatOpenedByItselfIsReachedOnceTheFirstIsGone()
{
    QFETCH(QString, stop);
    QFETCH(QStringList, meanwhile);
    QFETCH(QString, goes);
    const QStringList names = {QStringLiteral("Doc1"), QStringLiteral("Doc2"), QStringLiteral("Doc3")};
    for (const QString& name : names)
        QVERIFY(writeBooks(dir.filePath(name + QStringLiteral(".tk3")), {QStringLiteral("Dune")}));
    const auto document = [this](const QString& name) { return dir.filePath(name + QStringLiteral(".tk3")); };
    // Each program's output kept: a refused open is logged as it is shown.
    const auto launch = [this](const QStringList& arguments) {
        return startSetUp(arguments, [](QProcess& process) { process.setProcessChannelMode(QProcess::MergedChannels); });
    };
    const auto running = [](const QProcess* process) { return process && process->state() == QProcess::Running; };

    // The library windows of each document, sampled through the run; the quit question, a window
    // titled as its library, is none.
    QSet<QString> notLibraries;
    QHash<QString, int> most;
    const auto libraryWindows = [&](const QString& name) {
        int count = 0;
        for (const XDisplay::Window& w : xdisplay.windows())
            count += w.title.startsWith(name) && !notLibraries.contains(w.id) ? 1 : 0;
        most[name] = qMax(most.value(name), count);
        return count;
    };
    QTimer sampler;
    sampler.setInterval(200);
    connect(&sampler, &QTimer::timeout, &sampler, [&] {
        for (const QString& name : names)
            libraryWindows(name);
    });
    sampler.start();

    started.push_back(launch({document(QStringLiteral("Doc1"))}));
    QProcess* first = started.back().get();
    QVERIFY(first);
    xdisplay.programRuns = [first] { return first->state() == QProcess::Running; };
    const XDisplay::Window library = xdisplay.waitForWindow(
        [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("Doc1")) && w.width > 200; }, kShown);
    QVERIFY2(!library.id.isEmpty(), "the library window did not appear");
    const QString socket = waitForSocket();
    QVERIFY2(!socket.isEmpty(), "the program does not listen");
    const auto lockNames = [&socket] {
        QFile lock(socket + QStringLiteral(".lock"));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : qint64(0);
    };
    // The socket and the lock a killed program of the row before left may stand there still.
    QVERIFY2(QTest::qWaitFor([&] { return lockNames() == first->processId(); }, kShown), "the first program holds no name");

    XDisplay::Window question;
    if (stop == QLatin1String("stopped")) {
        QCOMPARE(::kill(pid_t(first->processId()), SIGSTOP), 0);
    } else if (stop == QLatin1String("quit question")) {
        QVERIFY2(changeByAnAddedItem(QStringLiteral("Added")), "the link's editor did not open and close");
        // File > Exit: the library's save question, a window of its own titled as the library,
        // not sampled until it is known (no other start runs meanwhile).
        sampler.stop();
        QVERIFY2(xdisplay.gesture(
                     library.id,
                     [this] {
                         const QSet<QString> before = xdisplay.shownIds();
                         if (!xdotool({QStringLiteral("key"), QStringLiteral("alt+f")}))
                             return false;
                         const XDisplay::Window menu = xdisplay.waitForWindow(
                             [&before](const XDisplay::Window& w) { return !before.contains(w.id); }, XDisplay::kPerTry);
                         return !menu.id.isEmpty() && xdotool({QStringLiteral("key"), QStringLiteral("x")});
                     },
                     [&] {
                         question = xdisplay.waitForWindow(
                             [&library](const XDisplay::Window& w) {
                                 return w.id != library.id && w.title.startsWith(QLatin1String("Doc1"));
                             },
                             XDisplay::kPerTry);
                         return !question.id.isEmpty();
                     }),
                 "File > Exit on the changed library asked nothing");
        notLibraries.insert(question.id);
        sampler.start();
    } else {
        QCOMPARE(::kill(pid_t(first->processId()), SIGKILL), 0);
        QVERIFY(first->waitForFinished(kEnds));
    }

    // The starts made meanwhile, at once: each opens by itself, and the first program keeps the name.
    QHash<QString, QProcess*> shownBy;
    if (running(first))
        shownBy.insert(QStringLiteral("Doc1"), first);
    QList<QProcess*> byItself;
    for (const QString& name : meanwhile) {
        started.push_back(launch({document(name)}));
        byItself.append(started.back().get());
        QVERIFY(byItself.last());
        shownBy.insert(name, byItself.last());
    }
    for (const QString& name : meanwhile) {
        QVERIFY2(waitForTitled(name, kEnds), qPrintable(QStringLiteral("the start of %1 did not open by itself").arg(name)));
        QVERIFY(running(shownBy.value(name)));
    }
    if (!byItself.isEmpty())
        QCOMPARE(lockNames(), first->processId());

    // The first program goes, or takes starts again.
    if (goes == QLatin1String("killed") && running(first)) {
        QCOMPARE(::kill(pid_t(first->processId()), SIGKILL), 0);
        QVERIFY(first->waitForFinished(kEnds));
    } else if (goes == QLatin1String("Don't Save")) {
        QVERIFY2(xdisplay.gesture(
                     question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("alt+d")}); },
                     [&] { return first->waitForFinished(XDisplay::kPerTry); }),
                 "Don't Save did not end the first program");
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QVERIFY2(first->exitCode() == 0, first->readAllStandardOutput().right(4000).constData());
    } else if (goes == QLatin1String("continued") && stop == QLatin1String("stopped")) {
        QCOMPARE(::kill(pid_t(first->processId()), SIGCONT), 0);
    } else if (goes == QLatin1String("continued")) {
        QVERIFY2(xdisplay.gesture(
                     question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); },
                     [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(question.id); }, XDisplay::kPerTry); }),
                 "Cancel did not take the question away");
    }
    const bool firstRuns = goes == QLatin1String("continued");
    QCOMPARE(running(first), firstRuns);
    if (!firstRuns)
        shownBy.remove(QStringLiteral("Doc1"));

    // Who takes the starts now: the first program, or one that opened by itself, which takes the
    // name once the first is gone (a killed program's lock stays behind it until then).
    QProcess* holder = nullptr;
    if (firstRuns) {
        holder = first;
    } else if (!byItself.isEmpty()) {
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (QProcess* process : byItself)
                             if (lockNames() == process->processId())
                                 holder = process;
                         return holder != nullptr;
                     },
                     kShown),
                 "no start that opened by itself took the name");
    }
    if (holder)
        xdisplay.programRuns = [holder] { return holder->state() == QProcess::Running; };

    // Each document again, and a start without one.
    QStringList refused;
    for (const QString& name : names + QStringList{QString()}) {
        const QString step = name.isEmpty() ? QStringLiteral("the start without a document") : QStringLiteral("the start of ") + name;
        const QSet<QString> before = xdisplay.shownIds();
        std::unique_ptr<QProcess> later = launch(name.isEmpty() ? QStringList() : QStringList{document(name)});
        QVERIFY(later);
        if (!holder) {
            // Nobody holds the name: this start opens at once and takes the starts after it.
            QVERIFY(!name.isEmpty());
            started.push_back(std::move(later));
            holder = started.back().get();
            xdisplay.programRuns = [holder] { return holder->state() == QProcess::Running; };
            QVERIFY2(waitForTitled(name, kShown), qPrintable(step + QStringLiteral(" did not open its document")));
            QVERIFY(QTest::qWaitFor([&] { return lockNames() == holder->processId(); }, kShown));
            shownBy.insert(name, holder);
            continue;
        }
        QVERIFY2(later->waitForFinished(kEnds), qPrintable(step + QStringLiteral(" did not end")));
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
        QProcess* shower = shownBy.value(name);
        if (name.isEmpty() || shower == holder)
            continue; // the library the holder shows comes to the front
        if (!shower) {
            QVERIFY2(waitForTitled(name, kShown), qPrintable(step + QStringLiteral(" opened nothing")));
            shownBy.insert(name, holder);
            continue;
        }
        // Another running program shows it: the program that took the start says so.
        const XDisplay::Window message = xdisplay.waitForWindow(
            [&before](const XDisplay::Window& w) { return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, kShown);
        QVERIFY2(!message.id.isEmpty(), qPrintable(step + QStringLiteral(" showed no message; shown: ") + titles().join(QStringLiteral(", "))));
        QByteArray pid;
        QVERIFY(xdisplay.xdotool({QStringLiteral("getwindowpid"), message.id}, &pid));
        QCOMPARE(pid.trimmed().toLongLong(), holder->processId());
        QVERIFY2(xdisplay.gesture(
                     message.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                     [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(message.id); }, XDisplay::kPerTry); }),
                 "the message was not dismissed");
        refused.append(name);
    }

    // Every document in one window, and every program that showed one still runs.
    for (const QString& name : names) {
        QCOMPARE(libraryWindows(name), 1);
        QVERIFY2(most.value(name) <= 1, qPrintable(QStringLiteral("%1 windows of %2 at once").arg(most.value(name)).arg(name)));
    }
    for (QProcess* process : shownBy)
        QVERIFY(running(process));
    QCOMPARE(lockNames(), holder->processId());
    // Each refusal was said once, by the program that took the start.
    for (const std::unique_ptr<QProcess>& process : started) {
        const QByteArray output = process->readAllStandardOutput();
        for (const QString& name : names) {
            const QByteArray said =
                QStringLiteral("The library \"%1.tk3\" is already open in another running copy of the program.").arg(name).toUtf8();
            QCOMPARE(int(output.count(said)), process.get() == holder && refused.contains(name) ? 1 : 0);
        }
    }
}

namespace {

// The context switches of each thread of the process so far, by thread id.
QHash<QString, qint64> contextSwitches(qint64 pid)
{
    QHash<QString, qint64> switches;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& thread : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks + QLatin1Char('/') + thread + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                count += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
        switches.insert(thread, count);
    }
    return switches;
}

// The switches made between the two counts, by every thread there both times.
qint64 switchesBetween(const QHash<QString, qint64>& before, const QHash<QString, qint64>& after, QString* byThread)
{
    qint64 total = 0;
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        const qint64 made = it.value() - before.value(it.key(), it.value());
        total += made;
        *byThread += QStringLiteral(" %1:%2").arg(it.key()).arg(made);
    }
    return total;
}

} // namespace

void tst_HandOverStarts::startThatWaitsForTheNameCostsNothing_data()
{
    QTest::addColumn<QString>("end"); // how the program holding the name ends, or the waiting start
    QTest::newRow("the holder quits") << QStringLiteral("the holder quits");
    QTest::newRow("the holder is killed") << QStringLiteral("the holder is killed");
    QTest::newRow("the waiting start is ended") << QStringLiteral("the waiting start is ended");
    QTest::newRow("the waiting start quits by File > Exit") << QStringLiteral("the waiting start quits");
}

// A start that opened by itself beside a program that took nothing (its quit question stood)
// waits for the name while that program runs on. It tried the name ten times a second for the
// other's whole run; it now costs no more than a lone program: it sleeps in the kernel until the
// holder ends, and then takes the name at once, through a quit and through kill -9. A waiting
// start ends at once when asked to.
void tst_HandOverStarts::startThatWaitsForTheNameCostsNothing()
{
    QFETCH(QString, end);
    const auto document = [this](const QString& name) { return dir.filePath(name + QStringLiteral(".tk3")); };
    QProcess* first = nullptr;
    XDisplay::Window library;
    QString socket;
    QVERIFY2(startFirstOfThree(first, library, socket), "the first program did not show Doc1 and listen");
    const QString lock = socket + QStringLiteral(".lock");
    QVERIFY2(changeByAnAddedItem(QStringLiteral("Added")), "the link's editor did not open and close");
    const XDisplay::Window question = askToQuit(library);
    QVERIFY2(!question.id.isEmpty(), "File > Exit on the changed library asked nothing");

    // While the question stands the program takes nothing: this start opens by itself at once.
    started.push_back(start({document(QStringLiteral("Doc2"))}));
    QProcess* waiting = started.back().get();
    QVERIFY(waiting);
    QVERIFY2(waitForTitled(QStringLiteral("Doc2"), kEnds), "the start did not open by itself");
    QVERIFY2(xdisplay.gesture(
                 question.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); },
                 [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(question.id); }, XDisplay::kPerTry); }),
             "Cancel did not take the question away");
    // The first program runs on and takes the starts.
    QVERIFY2(handOver({document(QStringLiteral("Doc1"))}), "the first program did not take a start");
    QCOMPARE(lockHolder(lock), first->processId());
    QCOMPARE(waiting->state(), QProcess::Running);

    // Both idle over the same time: the waiting start wakes no more than the lone program does
    // (a try ten times a second made 30 switches more in this time). Measured where the holder
    // ends next.
    if (!end.startsWith(QLatin1String("the waiting start"))) {
        constexpr int kIdleMs = 3000;
        const QHash<QString, qint64> firstBefore = contextSwitches(first->processId());
        const QHash<QString, qint64> waitingBefore = contextSwitches(waiting->processId());
        QTest::qWait(kIdleMs);
        QString firstThreads;
        QString waitingThreads;
        const qint64 firstMade = switchesBetween(firstBefore, contextSwitches(first->processId()), &firstThreads);
        const qint64 waitingMade = switchesBetween(waitingBefore, contextSwitches(waiting->processId()), &waitingThreads);
        QVERIFY2(waitingMade <= firstMade + kIdleMs / 1000,
                 qPrintable(QStringLiteral("in %1 ms the waiting start switched %2 times (%3), the lone program %4 times (%5)")
                                .arg(kIdleMs).arg(waitingMade).arg(waitingThreads).arg(firstMade).arg(firstThreads)));
        QCOMPARE(lockHolder(lock), first->processId());
    }

    if (end.startsWith(QLatin1String("the waiting start"))) {
        // It ends at once, its thread blocked on the lock notwithstanding; the first runs on.
        if (end == QLatin1String("the waiting start quits")) {
            const XDisplay::Window own = xdisplay.waitForWindow(
                [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("Doc2")) && w.width > 200; }, kShown);
            QVERIFY(!own.id.isEmpty());
            QVERIFY2(fileExit(own, [&] { return waiting->waitForFinished(XDisplay::kPerTry); }),
                     "File > Exit did not end the waiting start");
        } else {
            QElapsedTimer ending;
            ending.start();
            QCOMPARE(::kill(pid_t(waiting->processId()), SIGTERM), 0);
            QVERIFY2(waiting->waitForFinished(kEnds), "the waiting start did not end");
            // An end held by the thread blocked on the lock would wait as long as the holder runs,
            // past kEnds, or the settings store's 5 s for its own lock; quiet, the end takes 20 ms.
            // Not scaled: that wait is the same in the sanitizer build.
            QVERIFY2(ending.elapsed() < 4000, qPrintable(QStringLiteral("the end took %1 ms").arg(ending.elapsed())));
        }
        QCOMPARE(waiting->exitStatus(), QProcess::NormalExit);
        QCOMPARE(waiting->exitCode(), 0);
        QCOMPARE(lockHolder(lock), first->processId());
        QVERIFY2(handOver({document(QStringLiteral("Doc3"))}), "the first program did not take a start");
        QVERIFY(waitForTitled(QStringLiteral("Doc3"), kShown));
        return;
    }
    if (end == QLatin1String("the holder quits")) {
        // File > Exit and Don't Save: it removes its name as it ends.
        const XDisplay::Window again = askToQuit(library);
        QVERIFY2(!again.id.isEmpty(), "File > Exit on the changed library asked nothing");
        QVERIFY2(xdisplay.gesture(
                     again.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("alt+d")}); },
                     [&] { return first->waitForFinished(XDisplay::kPerTry); }),
                 "Don't Save did not end the first program");
        QCOMPARE(first->exitCode(), 0);
    } else {
        // Its lock file stays, naming it.
        QCOMPARE(::kill(pid_t(first->processId()), SIGKILL), 0);
        QVERIFY(first->waitForFinished(kEnds));
    }
    QElapsedTimer taking;
    taking.start();
    QVERIFY2(QTest::qWaitFor([&] { return lockHolder(lock) == waiting->processId(); }, kShown),
             "the waiting start did not take the name");
    const qint64 tookMs = taking.elapsed();
    // A retry of the name at an interval as short as the old one (100 ms) is judged by the
    // switches counted above, not by time; this bound catches a start that takes the name only
    // after a pause of seconds (a retry every few seconds, which makes too few switches to count).
    // Quiet, the name is taken before the first look, in under 10 ms.
    QVERIFY2(tookMs < TestSupport::TimeBound(3000), qPrintable(QStringLiteral("the name was taken after %1 ms").arg(tookMs)));
    QVERIFY2(handOver({document(QStringLiteral("Doc3"))}), "the next start did not hand over");
    QVERIFY2(waitForTitled(QStringLiteral("Doc3"), kShown), "the start that waited did not open the next start's document");
    QCOMPARE(countTitled(QStringLiteral("Doc2")), 1);
    QCOMPARE(countTitled(QStringLiteral("Doc3")), 1);
}

QTEST_MAIN(tst_HandOverStarts)
#include "tst_HandOverStarts.moc"

void tst_HandOverStarts::theTemporaryFoldersCleanerLeavesTheRunningProgramsAlone_data()
{
    QTest::addColumn<QString>("removal"); // what is removed while both programs run
    QTest::addColumn<bool>("ownRuntime"); // XDG_RUNTIME_DIR set to a folder of the user's own
    QTest::newRow("nothing removed") << QStringLiteral("nothing") << false;
    QTest::newRow("the hand-over's lock removed by hand") << QStringLiteral("the hand-over's lock") << false;
    QTest::newRow("the cleaner run") << QStringLiteral("the cleaner") << false;
    QTest::newRow("the cleaner run, XDG_RUNTIME_DIR set") << QStringLiteral("the cleaner") << true;
}

// Without XDG_RUNTIME_DIR the runtime folder lies in the temporary folder, which the system's
// cleaner ages. Program A shows Doc1 and takes the starts; B, started while A was stopped, shows
// Doc2 by itself. Whatever is removed meanwhile (nothing, the hand-over's lock by hand, or what the
// cleaner takes of a folder aged past its rule), a start with Doc2 hands over to A, which refuses
// it with its message, once, and a start with a new document hands over to A at once: every
// start ends with 0, two programs run, one window of each document.
void tst_HandOverStarts::theTemporaryFoldersCleanerLeavesTheRunningProgramsAlone()
{
    QFETCH(QString, removal);
    QFETCH(bool, ownRuntime);
    const bool cleaner = removal == QLatin1String("the cleaner");
    const QString tmpfiles = QStandardPaths::findExecutable(QStringLiteral("systemd-tmpfiles"));
    if (cleaner && tmpfiles.isEmpty())
        QSKIP("systemd-tmpfiles is missing: the cleaner of the temporary folder cannot be run (package systemd).");
    // A temporary folder of the row's own, short enough for the socket's name in its runtime folder.
    QTemporaryDir temporary(QStringLiteral("/tmp/shhc-XXXXXX"));
    if (!temporary.isValid())
        QSKIP(qPrintable(QStringLiteral("No temporary folder short enough for a socket's address can be made in /tmp: ") + temporary.errorString()));
    // The programs end before their folders go, also where the row fails.
    const auto endPrograms = qScopeGuard([this] { cleanup(); });
    const QString temp = QFileInfo(temporary.path()).canonicalFilePath();
    const QString runtimeFolder = ownRuntime ? runtime.path() : temp + QStringLiteral("/runtime-") + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
    const auto launch = [&](const QStringList& arguments) {
        return startSetUp(arguments, [&](QProcess& process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("TMPDIR"), temp);
            if (!ownRuntime)
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::MergedChannels);
        });
    };
    const auto document = [this](const QString& name) { return dir.filePath(name + QStringLiteral(".tk3")); };
    for (const char* name : {"Doc1", "Doc2", "Doc4"})
        QVERIFY(writeBooks(document(QLatin1String(name)), {QStringLiteral("Dune")}));
    const auto running = [](const QProcess* process) { return process && process->state() == QProcess::Running; };

    started.push_back(launch({document(QStringLiteral("Doc1"))}));
    QProcess* a = started.back().get();
    QVERIFY(a);
    xdisplay.programRuns = [a] { return a->state() == QProcess::Running; };
    QVERIFY2(waitForTitled(QStringLiteral("Doc1"), kShown), "A did not show Doc1");
    // The socket, named as its lock without ".lock".
    QString socket;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     for (const QFileInfo& entry : QDir(runtimeFolder).entryInfoList({QStringLiteral("stackhaven-*")}, QDir::System))
                         if (entry.isFile() == false && !entry.fileName().endsWith(QLatin1String(".lock")))
                             socket = entry.filePath();
                     return !socket.isEmpty() && lockHolder(socket + QStringLiteral(".lock")) == a->processId();
                 },
                 kShown),
             qPrintable(QStringLiteral("A does not listen in ") + runtimeFolder));

    // B, started while A takes no starts, opens Doc2 by itself.
    QCOMPARE(::kill(pid_t(a->processId()), SIGSTOP), 0);
    started.push_back(launch({document(QStringLiteral("Doc2"))}));
    QProcess* b = started.back().get();
    QVERIFY(b);
    const bool bShows = waitForTitled(QStringLiteral("Doc2"), kEnds);
    QCOMPARE(::kill(pid_t(a->processId()), SIGCONT), 0);
    QVERIFY2(bShows, "B did not open Doc2 by itself");
    const QStringList documentLocks = QDir(runtimeFolder).entryList({QStringLiteral("stackhaven-document-*.lock")}, QDir::Files);
    // The path's lock file of each of the two documents; a runtime folder of the class's own may
    // hold those that programs killed in the tests before left behind.
    if (ownRuntime)
        QVERIFY(documentLocks.size() >= 2);
    else
        QCOMPARE(documentLocks.size(), 2);

    if (removal == QLatin1String("the hand-over's lock")) {
        QVERIFY(QFile::remove(socket + QStringLiteral(".lock")));
    } else if (cleaner) {
        // Everything under the temporary folder aged past the rule's second, then the cleaner.
        const auto newest = [&] {
            qint64 latest = 0;
            QDirIterator it(temp, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                struct stat st {};
                if (::lstat(QFile::encodeName(it.next()).constData(), &st) == 0)
                    latest = qMax(latest, qint64(qMax(st.st_mtime, qMax(st.st_atime, st.st_ctime))));
            }
            return latest;
        };
        QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentSecsSinceEpoch() > newest() + 2; }, kShown));
        QFile rule(temp + QStringLiteral("/../") + QFileInfo(temp).fileName() + QStringLiteral(".conf"));
        const QString rulePath = QDir::cleanPath(rule.fileName());
        rule.setFileName(rulePath);
        const auto removeRule = qScopeGuard([&] { QFile::remove(rulePath); });
        QVERIFY(rule.open(QIODevice::WriteOnly));
        rule.write(QStringLiteral("d %1 - - - 1s\nx %1/Stackhaven-*\n").arg(temp).toUtf8());
        rule.close();
        QProcess clean;
        clean.start(tmpfiles, {QStringLiteral("--clean"), rulePath});
        QVERIFY(clean.waitForFinished(kEnds));
        QVERIFY2(clean.exitCode() == 0, clean.readAllStandardError().constData());
    }
    if (removal != QLatin1String("nothing")) {
        // What the runtime folder holds now.
        qInfo().noquote() << "Standing in the runtime folder:"
                          << QDir(runtimeFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).join(QStringLiteral(", "));
    }

    // A keeps its name: a lock removed by hand is put back by A, and only then can a start find
    // it (a start in between finds no program and opens by itself, as it should).
    QVERIFY2(QTest::qWaitFor([&] { return lockHolder(socket + QStringLiteral(".lock")) == a->processId(); }, kShown),
             "A did not hold the hand-over's lock again");

    // Doc2 handed over to A, which refuses it: B shows it.
    const QSet<QString> before = xdisplay.shownIds();
    std::unique_ptr<QProcess> again = launch({document(QStringLiteral("Doc2"))});
    QVERIFY(again);
    const bool ended = again->waitForFinished(kEnds);
    if (!ended)
        started.push_back(std::move(again));
    QVERIFY2(ended, "the start with Doc2 did not end: it opened by itself");
    QCOMPARE(again->exitCode(), 0);
    const XDisplay::Window message = xdisplay.waitForWindow(
        [&before](const XDisplay::Window& w) { return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, kShown);
    QVERIFY2(!message.id.isEmpty(), qPrintable(QStringLiteral("A showed no message; shown: ") + titles().join(QStringLiteral(", "))));
    QByteArray pid;
    QVERIFY(xdisplay.xdotool({QStringLiteral("getwindowpid"), message.id}, &pid));
    QCOMPARE(pid.trimmed().toLongLong(), a->processId());
    QVERIFY2(xdisplay.gesture(
                 message.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                 [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(message.id); }, XDisplay::kPerTry); }),
             "the message was not dismissed");

    // A new document: handed over to A, whose window shows well within a start's wait for an answer.
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> fresh = launch({document(QStringLiteral("Doc4"))});
    QVERIFY(fresh);
    const bool freshEnded = fresh->waitForFinished(kEnds);
    if (!freshEnded)
        started.push_back(std::move(fresh));
    QVERIFY2(freshEnded, "the start with Doc4 did not end: it opened by itself");
    QCOMPARE(fresh->exitCode(), 0);
    QVERIFY2(waitForTitled(QStringLiteral("Doc4"), kShown), "A did not open Doc4");
    qInfo() << "Doc4's window after" << clock.elapsed() << "ms";

    QVERIFY(running(a) && running(b));
    for (const char* name : {"Doc1", "Doc2", "Doc4"})
        QCOMPARE(countTitled(QLatin1String(name)), 1);
    QVERIFY(QFileInfo::exists(socket));
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(socket + QStringLiteral(".lock")), a->processId(), kShown);
    for (const QString& lock : documentLocks)
        QVERIFY2(QFileInfo::exists(QDir(runtimeFolder).filePath(lock)), qPrintable(lock + QStringLiteral(" is gone")));
    const QByteArray said = QByteArrayLiteral("The library \"Doc2.tk3\" is already open in another running copy of the program.");
    QCOMPARE(int(a->readAllStandardOutput().count(said)), 1);
}

// A runtime folder whose path leaves no room for the socket's name (a socket's address holds
// about a hundred bytes): each start opens its document by itself, says once why, and the
// documents' locks still keep one document to one program.
void tst_HandOverStarts::aRuntimeFolderWithNoRoomForTheSocketStillOpensTheDocuments()
{
    QTemporaryDir root(QStringLiteral("/tmp/shhl-XXXXXX"));
    if (!root.isValid())
        QSKIP(qPrintable(QStringLiteral("No folder can be made in /tmp: ") + root.errorString()));
    // The programs end before their folders go, also where the row fails.
    const auto endPrograms = qScopeGuard([this] { cleanup(); });
    const QString deep = root.path() + QLatin1Char('/') + QString(100 - root.path().size() - 1, QLatin1Char('r'));
    QVERIFY(QDir().mkpath(deep));
    QCOMPARE(::chmod(QFile::encodeName(deep).constData(), 0700), 0);
    QCOMPARE(QFile::encodeName(deep).size(), qsizetype(100));
    const auto launch = [&](const QStringList& arguments) {
        return startSetUp(arguments, [&](QProcess& process) {
            QProcessEnvironment env = process.processEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), deep);
            // Its log as a user's program writes it.
            env.remove(QStringLiteral("QT_LOGGING_RULES"));
            process.setProcessEnvironment(env);
            process.setProcessChannelMode(QProcess::MergedChannels);
        });
    };
    const auto document = [this](const QString& name) { return dir.filePath(name + QStringLiteral(".tk3")); };
    for (const char* name : {"Doc1", "Doc2"})
        QVERIFY(writeBooks(document(QLatin1String(name)), {QStringLiteral("Dune")}));

    QList<QProcess*> programs;
    for (const char* name : {"Doc1", "Doc2"}) {
        started.push_back(launch({document(QLatin1String(name))}));
        programs.append(started.back().get());
        QVERIFY(programs.last());
        QProcess* program = programs.last();
        xdisplay.programRuns = [program] { return program->state() == QProcess::Running; };
        QVERIFY2(waitForTitled(QLatin1String(name), kShown), qPrintable(QStringLiteral("%1 did not open").arg(QLatin1String(name))));
    }
    // Doc1 again, by itself too: refused, since the first program shows it.
    std::unique_ptr<QProcess> again = launch({document(QStringLiteral("Doc1"))});
    QVERIFY(again);
    const QByteArray refusal = QByteArrayLiteral("The library \"Doc1.tk3\" is already open in another running copy of the program.");
    QByteArray said;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     said += again->readAllStandardOutput();
                     return said.contains(refusal);
                 },
                 kEnds),
             said.constData());
    again->kill();
    again->waitForFinished(kEnds);

    for (QProcess* program : programs)
        QVERIFY(program->state() == QProcess::Running);
    QCOMPARE(countTitled(QStringLiteral("Doc1")), 1);
    QCOMPARE(countTitled(QStringLiteral("Doc2")), 1);
    const QByteArray why = QByteArrayLiteral("The runtime folder's path leaves no room for the hand-over's socket: this start opens by itself");
    QCOMPARE(int(said.count(why)), 1);
    for (QProcess* program : programs)
        QCOMPARE(int(program->readAllStandardOutput().count(why)), 1);
    QCOMPARE(QDir(deep).entryList({QStringLiteral("stackhaven-document-*.lock")}, QDir::Files).size(), 2);
    QCOMPARE(QDir(deep).entryList(QDir::System | QDir::NoDotAndDotDot).filter(QRegularExpression(QStringLiteral("^stackhaven-[0-9a-f]+$"))).size(), 0);
}

QMap<qint64, int> tst_HandOverStarts::titledByProcess(const QString& prefix)
{
    QMap<qint64, int> shown;
    for (const XDisplay::Window& w : xdisplay.windows()) {
        if (!w.title.startsWith(prefix))
            continue;
        QByteArray pid;
        shown[xdisplay.xdotool({QStringLiteral("getwindowpid"), w.id}, &pid) ? pid.trimmed().toLongLong() : -1] += 1;
    }
    return shown;
}

namespace {

// The items of a document as sqlite3 counts them; -1 where it does not answer.
int itemsOf(const QString& document)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {document, QStringLiteral("select count(*) from EntireInventory")});
    if (!sqlite.waitForFinished(kEnds) || sqlite.exitStatus() != QProcess::NormalExit || sqlite.exitCode() != 0)
        return -1;
    bool ok = false;
    const int count = sqlite.readAllStandardOutput().trimmed().toInt(&ok);
    return ok ? count : -1;
}

} // namespace

void tst_HandOverStarts::twoProgramsMeetAtTheDocumentWhateverRuntimeFolderEachWasGiven_data()
{
    QTest::addColumn<QString>("environments");
    QTest::addColumn<bool>("readOnly"); // the document and its folder read-only
    QTest::newRow("XDG_RUNTIME_DIR set for both") << "set for both" << false;
    QTest::newRow("XDG_RUNTIME_DIR set for A, unset for B") << "set for A" << false;
    QTest::newRow("both unset, two values of TMPDIR") << "both unset" << false;
    QTest::newRow("a read-only document, XDG_RUNTIME_DIR unset for B") << "set for A" << true;
}

// A shows doc.tk3; B, a program of the same user whose environment names another runtime folder
// (a shell after "su -", a per-user TMPDIR), is started with doc.tk3. With one runtime folder B's
// start is handed over to A; with two, B meets A's lock on the file itself and refuses it with
// the message. Either way one doc.tk3 window stands, A's, and the document keeps its items.
void tst_HandOverStarts::twoProgramsMeetAtTheDocumentWhateverRuntimeFolderEachWasGiven()
{
    QFETCH(QString, environments);
    QFETCH(bool, readOnly);
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("sqlite3 is needed to count the document's items (package sqlite3).");
    const QString folder = dir.filePath(QStringLiteral("d"));
    QDir(folder).removeRecursively();
    QVERIFY(QDir().mkpath(folder));
    const QString doc = folder + QStringLiteral("/doc.tk3");
    const QStringList books = {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Walden")};
    QVERIFY(writeBooks(doc, books));
    const auto writable = qScopeGuard([&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    });
    if (readOnly) {
        QVERIFY(QFile::setPermissions(doc, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QByteArray before = [&] {
        QFile file(doc);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString home = dir.filePath(QStringLiteral("home"));
    // How each program's environment names its runtime folder.
    const auto environment = [&](bool isA) {
        return [&, isA](QProcess& process) {
            process.setProcessChannelMode(QProcess::MergedChannels);
            QProcessEnvironment env = process.processEnvironment();
            if (environments == QLatin1String("both unset") || (!isA && environments == QLatin1String("set for A"))) {
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
                const QString tmp = home + (isA ? QStringLiteral("/tmpA") : QStringLiteral("/tmpB"));
                QDir().mkpath(tmp);
                env.insert(QStringLiteral("TMPDIR"), tmp);
            }
            process.setProcessEnvironment(env);
        };
    };

    started.push_back(startSetUp({doc}, environment(true)));
    QProcess* a = started.back().get();
    QVERIFY(a);
    xdisplay.programRuns = [a] { return a->state() == QProcess::Running; };
    QVERIFY2(waitForTitled(QStringLiteral("doc.tk3"), kShown), "A did not show doc.tk3");
    QCOMPARE(titledByProcess(QStringLiteral("doc.tk3")), (QMap<qint64, int>{{a->processId(), 1}}));

    const QSet<QString> shownBefore = xdisplay.shownIds();
    started.push_back(startSetUp({doc}, environment(false)));
    QProcess* b = started.back().get();
    QVERIFY(b);
    const qint64 bPid = b->processId();
    const QByteArray said = QByteArrayLiteral("The library \"doc.tk3\" is already open in another running copy of the program.");
    if (environments == QLatin1String("set for both")) {
        // Handed over: B ends, and A brings its window to the front.
        QVERIFY2(b->waitForFinished(kEnds), "B's start did not end");
        QCOMPARE(b->exitCode(), 0);
        QVERIFY(!b->readAll().contains(said));
    } else {
        // A message of B's own, or a second doc.tk3 window (the fault), whichever comes.
        XDisplay::Window message;
        QVERIFY(waitForMessageOrSecondWindow(QStringLiteral("doc.tk3"), shownBefore, message));
        QCOMPARE(titledByProcess(QStringLiteral("doc.tk3")), (QMap<qint64, int>{{a->processId(), 1}}));
        QVERIFY2(!message.id.isEmpty(), "B showed no message");
        QByteArray pid;
        QVERIFY(xdisplay.xdotool({QStringLiteral("getwindowpid"), message.id}, &pid));
        QCOMPARE(pid.trimmed().toLongLong(), bPid);
        QByteArray bSaid;
        QVERIFY(QTest::qWaitFor(
            [&] {
                bSaid += b->readAll();
                return bSaid.contains(said);
            },
            kShown));
        QVERIFY(xdisplay.gesture(
            message.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
            [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(message.id); }, XDisplay::kPerTry); }));
    }
    QCOMPARE(countTitled(QStringLiteral("doc.tk3")), 1);
    QVERIFY(a->state() == QProcess::Running);

    // Both programs end; the document is as it was and holds its items.
    for (QProcess* program : {a, b}) {
        if (program->state() == QProcess::Running) {
            program->terminate();
            QVERIFY(program->waitForFinished(kEnds) || (program->kill(), program->waitForFinished(kEnds)));
        }
    }
    QFile file(doc);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(itemsOf(doc), int(books.size()));
}

// While A shows read.tk3, sqlite3 reads it (the lock on the file is no SQLite lock), and A's own
// File > Save of a change then writes it, refused by nothing; afterwards a second program with another
// runtime folder is refused the new file at the name.
void tst_HandOverStarts::sqlite3ReadsTheShownDocumentAndItsWindowStillSaves()
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        QSKIP("sqlite3 is needed (package sqlite3).");
    const QString doc = dir.filePath(QStringLiteral("read.tk3"));
    QVERIFY(writeBooks(doc, {QStringLiteral("Dune"), QStringLiteral("Emma")}));
    started.push_back(startSetUp({doc}, [](QProcess& process) { process.setProcessChannelMode(QProcess::MergedChannels); }));
    QProcess* a = started.back().get();
    QVERIFY(a);
    xdisplay.programRuns = [a] { return a->state() == QProcess::Running; };
    const XDisplay::Window library = xdisplay.waitForWindow(
        [](const XDisplay::Window& w) { return w.title.startsWith(QLatin1String("read.tk3")) && w.width > 200; }, kShown);
    QVERIFY2(!library.id.isEmpty(), "A did not show read.tk3");
    QVERIFY(!waitForSocket().isEmpty());
    QCOMPARE(itemsOf(doc), 2);
    // A change, so that File > Save has something to write.
    QVERIFY(changeByAnAddedItem(QStringLiteral("Walden")));

    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(doc).constData(), &old), 0);
    const auto savedAnew = [&] {
        struct stat now {};
        return ::stat(QFile::encodeName(doc).constData(), &now) == 0 && now.st_ino != old.st_ino;
    };
    QVERIFY2(xdisplay.gesture(
                 library.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}); },
                 [&] { return QTest::qWaitFor(savedAnew, XDisplay::kPerTry); }),
             "File > Save wrote no new file");
    QCOMPARE(countTitled(QStringLiteral("read.tk3")), 1);
    QCOMPARE(itemsOf(doc), 3);

    const QSet<QString> shownBefore = xdisplay.shownIds();
    started.push_back(startSetUp({doc}, [this](QProcess& process) {
        process.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = process.processEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        const QString tmp = dir.filePath(QStringLiteral("home/tmpB"));
        QDir().mkpath(tmp);
        env.insert(QStringLiteral("TMPDIR"), tmp);
        process.setProcessEnvironment(env);
    }));
    QProcess* b = started.back().get();
    QVERIFY(b);
    XDisplay::Window message;
    QVERIFY(waitForMessageOrSecondWindow(QStringLiteral("read.tk3"), shownBefore, message));
    QCOMPARE(countTitled(QStringLiteral("read.tk3")), 1);
    QVERIFY2(!message.id.isEmpty(), "B showed no message");
}

// A shows p/q/doc.tk3. The user deletes the document and q, and makes a folder of another name,
// which the file system gives q's number, with a new doc.tk3 in it. B, of the same runtime
// folder and started while A takes no starts, opens the new document: no program shows it.
void tst_HandOverStarts::aNewFolderGivenADeletedFoldersNumberHoldsNoShownDocument()
{
    const QString parent = dir.filePath(QStringLiteral("p"));
    QDir(parent).removeRecursively();
    const QString folder = parent + QStringLiteral("/q");
    QVERIFY(QDir().mkpath(folder));
    const QString doc = folder + QStringLiteral("/doc.tk3");
    QVERIFY(writeBooks(doc, {QStringLiteral("Dune")}));
    const auto launch = [&](const QStringList& arguments) {
        return startSetUp(arguments, [](QProcess& process) { process.setProcessChannelMode(QProcess::MergedChannels); });
    };
    started.push_back(launch({doc}));
    QProcess* a = started.back().get();
    QVERIFY(a);
    xdisplay.programRuns = [a] { return a->state() == QProcess::Running; };
    QVERIFY2(waitForTitled(QStringLiteral("doc.tk3"), kShown), "A did not show doc.tk3");
    const QString socket = waitForSocket();
    QVERIFY2(!socket.isEmpty(), "A does not listen");
    QVERIFY(QTest::qWaitFor([&] { return lockHolder(socket + QStringLiteral(".lock")) == a->processId(); }, kShown));

    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &old), 0);
    QVERIFY(QFile::remove(doc) && QDir().rmdir(folder));
    QString made;
    for (int attempt = 0; attempt < 200 && made.isEmpty(); ++attempt) {
        const QString candidate = parent + QStringLiteral("/n%1").arg(attempt);
        QVERIFY(QDir().mkdir(candidate));
        struct stat now {};
        QCOMPARE(::stat(QFile::encodeName(candidate).constData(), &now), 0);
        if (now.st_dev == old.st_dev && now.st_ino == old.st_ino)
            made = candidate;
    }
    // Where the file system does not give the number again (a number held open nearby keeps
    // ext4 from it), the new folder is one of another number, and B opens its document alike.
    if (made.isEmpty()) {
        made = parent + QStringLiteral("/n199");
        qInfo("The new folder did not get the deleted folder's number.");
    }
    const QString fresh = made + QStringLiteral("/doc.tk3");
    QVERIFY(writeBooks(fresh, {QStringLiteral("Emma")}));

    const QSet<QString> shownBefore = xdisplay.shownIds();
    QCOMPARE(::kill(pid_t(a->processId()), SIGSTOP), 0);
    started.push_back(launch({fresh}));
    QProcess* b = started.back().get();
    QVERIFY(b);
    XDisplay::Window message;
    const bool ended = waitForMessageOrSecondWindow(QStringLiteral("doc.tk3"), shownBefore, message);
    QCOMPARE(::kill(pid_t(a->processId()), SIGCONT), 0);
    QVERIFY(ended);
    QVERIFY2(message.id.isEmpty(), qPrintable(QStringLiteral("B refused the new document: ") + QString::fromLocal8Bit(b->readAll())));
    QCOMPARE(titledByProcess(QStringLiteral("doc.tk3")), (QMap<qint64, int>{{a->processId(), 1}, {b->processId(), 1}}));
}

namespace {

// A mount namespace of the test's own in which a folder is bound at a second path, as a bind
// mount or a container's view gives it; the programs started in it see both paths. Made by
// unshare (as root, or in a user namespace of its own), ended with the test.
class SecondMountPath
{
public:
    SecondMountPath(const QString& folder, const QString& view)
    {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            m_why = QStringLiteral("unshare is missing");
            return;
        }
        QStringList arguments = ::geteuid() == 0 ? QStringList{QStringLiteral("-m")} : QStringList{QStringLiteral("-Urm")};
        arguments << QStringLiteral("--propagation") << QStringLiteral("private") << QStringLiteral("sh") << QStringLiteral("-c")
                  << QStringLiteral("mount --bind \"$0\" \"$1\" && echo bound && exec cat") << folder << view;
        m_holder.start(unshare, arguments);
        if (!m_holder.waitForStarted() || !QTest::qWaitFor([this] { return m_holder.canReadLine() || m_holder.state() != QProcess::Running; }, kShown)
            || m_holder.readLine().trimmed() != "bound") {
            m_why = QStringLiteral("no bind mount can be made here (neither root nor unshare -Urm): ")
                    + QString::fromLocal8Bit(m_holder.readAllStandardError()).trimmed();
            return;
        }
        const QString ns = QStringLiteral("/proc/%1/ns/").arg(m_holder.processId());
        m_user = ::geteuid() == 0 ? -1 : ::open(QFile::encodeName(ns + QStringLiteral("user")).constData(), O_RDONLY | O_CLOEXEC);
        m_mount = ::open(QFile::encodeName(ns + QStringLiteral("mnt")).constData(), O_RDONLY | O_CLOEXEC);
        if (m_mount < 0 || (::geteuid() != 0 && m_user < 0))
            m_why = QStringLiteral("the mount namespace cannot be entered");
    }
    ~SecondMountPath()
    {
        for (const int descriptor : {m_user, m_mount})
            if (descriptor >= 0)
                ::close(descriptor);
        m_holder.closeWriteChannel();
        if (!m_holder.waitForFinished(kShown))
            m_holder.kill();
        m_holder.waitForFinished(kShown);
    }
    // Why there is none; empty where there is.
    QString why() const { return m_why; }
    // The process enters the namespace before it runs the program.
    void enter(QProcess& process) const
    {
        const int user = m_user;
        const int mount = m_mount;
        process.setChildProcessModifier([user, mount] {
            if ((user >= 0 && ::setns(user, CLONE_NEWUSER) != 0) || ::setns(mount, CLONE_NEWNS) != 0)
                ::_exit(127);
        });
    }

private:
    QProcess m_holder;
    QString m_why;
    int m_user = -1;
    int m_mount = -1;
};

} // namespace

void tst_HandOverStarts::aDocumentAnotherProgramShowsIsRefusedByEveryPathToIt_data()
{
    QTest::addColumn<QString>("reach"); // how the start names B's document
    for (const char* reach : {"its own path", "a symbolic link to it", "a link to its folder", "a second mount path of its folder", "a hard link"})
        QTest::newRow(reach) << QString::fromLatin1(reach);
}

// Program A shows d/Doc1 and takes the starts; B, started while A was stopped, shows d/Doc2 by
// itself. A start that names Doc2 by another path is handed over to A, which refuses it with its
// message, once: one Doc2 window stays, B's, and the file is unchanged. A hard link is the same
// file while B shows it, and is refused alike.
void tst_HandOverStarts::aDocumentAnotherProgramShowsIsRefusedByEveryPathToIt()
{
    QFETCH(QString, reach);
    const QString folder = dir.filePath(QStringLiteral("d"));
    const QString view = dir.filePath(QStringLiteral("view"));
    QDir(folder).removeRecursively();
    QDir().rmdir(view);
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(view));
    const QString doc1 = folder + QStringLiteral("/Doc1.tk3");
    const QString doc2 = folder + QStringLiteral("/Doc2.tk3");
    QVERIFY(writeBooks(doc1, {QStringLiteral("Dune")}));
    QVERIFY(writeBooks(doc2, {QStringLiteral("Emma"), QStringLiteral("Walden")}));
    std::unique_ptr<SecondMountPath> mount;
    QString named = doc2;
    if (reach == QLatin1String("a symbolic link to it")) {
        named = dir.filePath(QStringLiteral("Doc2 link.tk3"));
        QFile::remove(named);
        QVERIFY(QFile::link(doc2, named));
    } else if (reach == QLatin1String("a link to its folder")) {
        const QString linked = dir.filePath(QStringLiteral("dlink"));
        QFile::remove(linked);
        QVERIFY(QFile::link(folder, linked));
        named = linked + QStringLiteral("/Doc2.tk3");
    } else if (reach == QLatin1String("a second mount path of its folder")) {
        mount = std::make_unique<SecondMountPath>(folder, view);
        if (!mount->why().isEmpty())
            QSKIP(qPrintable(mount->why()));
        named = view + QStringLiteral("/Doc2.tk3");
    } else if (reach == QLatin1String("a hard link")) {
        named = folder + QStringLiteral("/Doc2 hard.tk3");
        QCOMPARE(::link(QFile::encodeName(doc2).constData(), QFile::encodeName(named).constData()), 0);
    }
    const QByteArray doc2Bytes = [&] {
        QFile file(doc2);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const auto launch = [&](const QStringList& arguments) {
        return startSetUp(arguments, [&](QProcess& process) {
            process.setProcessChannelMode(QProcess::MergedChannels);
            if (mount)
                mount->enter(process);
        });
    };
    const auto running = [](const QProcess* process) { return process && process->state() == QProcess::Running; };

    started.push_back(launch({doc1}));
    QProcess* a = started.back().get();
    QVERIFY(a);
    xdisplay.programRuns = [a] { return a->state() == QProcess::Running; };
    QVERIFY2(waitForTitled(QStringLiteral("Doc1"), kShown), "A did not show Doc1");
    const QString socket = waitForSocket();
    QVERIFY2(!socket.isEmpty(), "A does not listen");
    QVERIFY(QTest::qWaitFor([&] { return lockHolder(socket + QStringLiteral(".lock")) == a->processId(); }, kShown));
    QCOMPARE(::kill(pid_t(a->processId()), SIGSTOP), 0);
    started.push_back(launch({doc2}));
    QProcess* b = started.back().get();
    QVERIFY(b);
    const bool bShows = waitForTitled(QStringLiteral("Doc2"), kEnds);
    QCOMPARE(::kill(pid_t(a->processId()), SIGCONT), 0);
    QVERIFY2(bShows, "B did not open Doc2 by itself");

    const QSet<QString> before = xdisplay.shownIds();
    std::unique_ptr<QProcess> later = launch({named});
    QVERIFY(later);
    QVERIFY2(later->waitForFinished(kEnds), "the start did not end");
    QCOMPARE(later->exitCode(), 0);
    const QByteArray said = QStringLiteral("The library \"%1\" is already open in another running copy of the program.")
                                .arg(QFileInfo(named).fileName())
                                .toUtf8();
    {
        const XDisplay::Window message = xdisplay.waitForWindow(
            [&before](const XDisplay::Window& w) { return !before.contains(w.id) && w.width == ccMsgBox::kDesignWidth; }, kShown);
        QVERIFY2(!message.id.isEmpty(), qPrintable(QStringLiteral("A showed no message; shown: ") + titles().join(QStringLiteral(", "))));
        QVERIFY2(xdisplay.gesture(
                     message.id, [this] { return xdotool({QStringLiteral("key"), QStringLiteral("Return")}); },
                     [&] { return QTest::qWaitFor([&] { return !xdisplay.isShown(message.id); }, XDisplay::kPerTry); }),
                 "the message was not dismissed");
        QCOMPARE(countTitled(QStringLiteral("Doc2")), 1);
        QCOMPARE(int(a->readAllStandardOutput().count(said)), 1);
    }
    QVERIFY(running(a) && running(b));
    QCOMPARE(countTitled(QStringLiteral("Doc1")), 1);
    QFile file(doc2);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), doc2Bytes);
}

void tst_HandOverStarts::aStartThroughALinkedFolderAndDotDotFindsTheWindowOfItsFile_data()
{
    QTest::addColumn<QString>("name"); // as the start in t gives it; '@' is t's path
    QTest::newRow("relative path") << "lnk/../lib.tk3";
    QTest::newRow("absolute path") << "@/lnk/../lib.tk3";
    QTest::newRow("file URL") << "file://@/lnk/../lib.tk3";
    QTest::newRow("a link whose target has ..") << "in-link.tk3";
}

// A program shows t/far/lib.tk3. A start in t, in another folder than the program's, names it
// through the linked folder lnk -> far/in and "..": it is handed over, and the program brings its
// window to the front rather than opening t/lib.tk3, the name tidied by text, beside it.
void tst_HandOverStarts::aStartThroughALinkedFolderAndDotDotFindsTheWindowOfItsFile()
{
    QFETCH(QString, name);
    const QString t = dir.filePath(QStringLiteral("t"));
    QDir(t).removeRecursively();
    QVERIFY(QDir().mkpath(t + QStringLiteral("/far/in")));
    QVERIFY(writeBooks(t + QStringLiteral("/far/lib.tk3"), {QStringLiteral("Dune"), QStringLiteral("Emma")}));
    QVERIFY(writeBooks(t + QStringLiteral("/lib.tk3"), {QStringLiteral("Walden")}));
    QVERIFY(writeBooks(t + QStringLiteral("/Marker.tk3"), {QStringLiteral("Ulysses")}));
    QVERIFY(QFile::link(QStringLiteral("far/in"), t + QStringLiteral("/lnk")));
    QVERIFY(QFile::link(QStringLiteral("lnk/../lib.tk3"), t + QStringLiteral("/in-link.tk3")));
    started.push_back(start({t + QStringLiteral("/far/lib.tk3")}));
    QVERIFY(started.back());
    QVERIFY2(waitForTitled(QStringLiteral("lib.tk3"), kShown), "the library window did not appear");
    QVERIFY(!waitForSocket().isEmpty());
    name.replace(QLatin1Char('@'), QFileInfo(t).absoluteFilePath());
    std::unique_ptr<QProcess> later = start({name}, t);
    QVERIFY(later);
    QVERIFY(later->waitForFinished(kEnds));
    QCOMPARE(later->exitCode(), 0);
    // Handed-over requests are carried out in order: once a later one shows, this one was.
    QVERIFY(handOver({t + QStringLiteral("/Marker.tk3")}));
    QVERIFY2(waitForTitled(QStringLiteral("Marker"), kShown), "the running program did not open the marker document");
    QVERIFY2(countTitled(QStringLiteral("lib.tk3")) == 1 && countTitled(QStringLiteral("in-link")) == 0,
             qPrintable(QStringLiteral("shown: %1").arg(titles().join(QStringLiteral(", ")))));
}

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_UNIX
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <sys/resource.h>
#include <time.h>

namespace {
qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}
qint64 wallNanoseconds()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return nanoseconds(now);
}

// QtTest ends a test function after five minutes, whatever the build. The waits inside a function
// are bounded through TimeBound and tell what they waited for and what they saw when they run out;
// the function's own limit lies beyond them (and below ctest's for the whole program), so that it
// catches only a hang no wait bounds. Set before main, for ctest's runs and a run by hand alike.
[[maybe_unused]] const bool functionTimeoutSet = [] {
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(TestSupport::TimeBound(480000)));
    return true;
}();
} // namespace

QString TestSupport::WorkSpan::text() const
{
    return QStringLiteral("%1 ms of CPU time, %2 ms on the clock").arg(cpuMs).arg(wallMs);
}

TestSupport::WorkClock::WorkClock(Cpu cpu)
    : m_cpu(cpu)
{
    restart();
}

void TestSupport::WorkClock::restart()
{
    m_cpuStart = cpuNanoseconds();
    m_wallStart = wallNanoseconds();
}

qint64 TestSupport::WorkClock::cpuNanoseconds() const
{
    if (m_cpu == ThisThread) {
        struct timespec now {};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return nanoseconds(now);
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1'000'000'000
           + (qint64(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

TestSupport::WorkSpan TestSupport::WorkClock::taken() const
{
    WorkSpan span;
    span.cpuMs = (cpuNanoseconds() - m_cpuStart) / 1'000'000;
    span.wallMs = (wallNanoseconds() - m_wallStart) / 1'000'000;
    return span;
}

QString TestSupport::firstFolderOthersCannotPass(const QString& path)
{
#ifdef Q_OS_UNIX
    QString folder = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty())
        return path;
    for (;;) {
        struct stat st {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
            return folder;
        if (folder == QLatin1String("/"))
            return {};
        folder = QFileInfo(folder).path();
    }
#else
    Q_UNUSED(path);
    return {};
#endif
}

#ifdef Q_OS_UNIX
namespace {

QByteArray& passableTemporaryFolder()
{
    static QByteArray folder;
    return folder;
}

void removePassableTemporaryFolder()
{
    // Only the process that made it: a forked child leaves through _exit, never here.
    if (!passableTemporaryFolder().isEmpty())
        QDir(QFile::decodeName(passableTemporaryFolder())).removeRecursively();
}

// Run as root, a test hands files to the unprivileged user (see Unprivileged.h), who must pass
// every folder above them. ctest puts a test's temporary folder inside the build folder, and a
// checkout under an owner-only folder (root's home, a fresh mktemp -d) closes that way. Such a run
// takes a fresh folder of its own under /tmp instead, removed when the program ends.
void makeTemporaryFolderPassable()
{
    if (::geteuid() != 0 || TestSupport::firstFolderOthersCannotPass(QDir::tempPath()).isEmpty())
        return;
    if (!TestSupport::firstFolderOthersCannotPass(QStringLiteral("/tmp")).isEmpty())
        return;
    QByteArray pattern("/tmp/stackhaven-test-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr || ::chmod(pattern.constData(), 0711) != 0)
        return;
    passableTemporaryFolder() = pattern;
    // Registered before the program's own run folder is made, so that it runs after that folder
    // is removed at exit.
    std::atexit(removePassableTemporaryFolder);
    qputenv("TMPDIR", pattern);
}

// The variable naming the home a test program runs in. ctest sets it with the folders of its
// test's home; a program run by hand sets it for the home it makes, so the programs its tests
// start (this program again, another test program) keep that home as ctest's keep ctest's.
constexpr char kTestHomeVariable[] = "STACKHAVEN_TEST_HOME";

QByteArray& homeOfThisRun()
{
    static QByteArray folder;
    return folder;
}

pid_t& homeMaker()
{
    static pid_t pid = 0;
    return pid;
}

void removeHomeOfThisRun()
{
    if (!homeOfThisRun().isEmpty() && ::getpid() == homeMaker())
        QDir(QFile::decodeName(homeOfThisRun())).removeRecursively();
}

// The folder of this program (the test programs' folder in the build, where ctest's homes,
// TestPaths.ini and fonts.conf are), read before any application object names it.
QByteArray programFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    QByteArray folder(path, length);
    const qsizetype slash = folder.lastIndexOf('/');
    return slash > 0 ? folder.left(slash) : QByteArray();
}

// A fresh folder made from the mkdtemp pattern, laid out as ctest's homes are.
QByteArray makeHome(QByteArray pattern)
{
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    bool made = ::chmod(pattern.constData(), 0755) == 0;
    for (const char* sub : {"tmp", "config", "data", "cache"})
        made = made && ::mkdir((pattern + '/' + sub).constData(), 0755) == 0;
    made = made && ::mkdir((pattern + "/runtime").constData(), 0700) == 0;
    if (!made) {
        QDir(QFile::decodeName(pattern)).removeRecursively();
        return {};
    }
    return pattern;
}

// A test program runs in a home of its own, never in the user's: the tests make, read and remove
// files in the home's folders (Documents, Music, the settings and data locations) and in the
// temporary folder. ctest gives each test one; a program run by hand makes one for its run beside
// ctest's and removes it at its end. It also gets the display, fonts and log rules ctest gives,
// so that a class has the same result either way.
void giveRunByHandItsOwnHome()
{
    if (!qEnvironmentVariableIsEmpty(kTestHomeVariable))
        return;
    const QByteArray folder = programFolder();
    QByteArray home;
    if (!folder.isEmpty() && (::mkdir((folder + "/home").constData(), 0755) == 0 || errno == EEXIST))
        home = makeHome(folder + "/home/run-XXXXXX");
    // A build folder that cannot be written: a folder of its own in the system's temporary folder.
    if (home.isEmpty())
        home = makeHome(QByteArray(P_tmpdir) + "/stackhaven-test-home-XXXXXX");
    if (home.isEmpty()) {
        std::fprintf(stderr, "The test program could not make a home of its own for its run.\n");
        std::exit(1);
    }
    homeOfThisRun() = home;
    homeMaker() = ::getpid();
    std::atexit(removeHomeOfThisRun);
    qputenv(kTestHomeVariable, home);
    qputenv("HOME", home);
    qputenv("TMPDIR", home + "/tmp");
    qputenv("XDG_CONFIG_HOME", home + "/config");
    qputenv("XDG_DATA_HOME", home + "/data");
    qputenv("XDG_CACHE_HOME", home + "/cache");
    qputenv("XDG_RUNTIME_DIR", home + "/runtime");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "stackhaven.debug=false");
    if (!folder.isEmpty())
        qputenv("FONTCONFIG_FILE", folder + "/fonts.conf");
}

// Before main, and so before any application object: the platform plugin and the locations are
// chosen when it is made.
[[maybe_unused]] const bool runByHandHasItsOwnHome = (giveRunByHandItsOwnHome(), true);

} // namespace
#endif

QString TestSupport::buildPath(const QString& key)
{
    const QSettings paths(QCoreApplication::applicationDirPath() + QStringLiteral("/TestPaths.ini"), QSettings::IniFormat);
    const QString value = paths.value(key).toString();
    if (value.isEmpty())
        qFatal("TestPaths.ini next to the test program has no \"%s\": run CMake again", qPrintable(key));
    return value;
}

// Runs when a test program's application object is made: settings, caches and data go to the
// test locations, never to the user's.
static void stackhavenTestSetup()
{
    QStandardPaths::setTestModeEnabled(true);
#ifdef Q_OS_UNIX
    makeTemporaryFolderPassable();
#endif
}
Q_COREAPP_STARTUP_FUNCTION(stackhavenTestSetup)

QString TestSupport::threadStacksOf(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty() || pid <= 0)
        return {};
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(gdb, {QStringLiteral("-nx"), QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid),
                        QStringLiteral("-ex"), QStringLiteral("thread apply all bt 40")});
    if (!process.waitForFinished(int(TimeBound(60000)))) {
        process.kill();
        process.waitForFinished();
    }
    return QString::fromLocal8Bit(process.readAll());
}

int TestSupport::qExecShare(QObject* test, int argc, char** argv)
{
    if (argc < 4 || qstrcmp(argv[1], "--share") != 0)
        return QTest::qExec(test, argc, argv);
    const int share = QByteArray(argv[2]).toInt();
    const int shares = QByteArray(argv[3]).toInt();
    if (shares < 1 || share < 1 || share > shares) {
        qCritical("--share wants K N with 1 <= K <= N");
        return 1;
    }
    static const QSet<QByteArray> fixtures = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    const QMetaObject* meta = test->metaObject();
    int index = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || fixtures.contains(name) || name.endsWith("_data"))
            continue;
        if (index++ % shares == share - 1)
            arguments.append(QString::fromLatin1(name));
    }
    // A share without functions would otherwise run them all.
    if (arguments.size() == 1)
        return 0;
    for (int i = 4; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return QTest::qExec(test, arguments);
}

#include "XDisplay.h"

#include "TestSupport.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// A test that dies (QtTest's watchdog aborts a function that hangs) takes the display and the
// program with it: left running, they would hold the test's output open, and ctest would wait
// for them until its own time-out.
// Each also runs in a process group of its own. The test shares its group with whatever started
// it (ctest, copies of itself beside it, a shell's job): when that group loses its last member
// whose parent is outside it (the job's shell ends while the tests run on), the kernel sends
// SIGHUP and SIGCONT to the whole group if any member is stopped. A program a test had stopped
// would then quit, and the display reset; a group of one, whose parent is the test, is never
// left so while the test runs. Nor does a signal sent to the test's group reach them.
// A modifier the caller set up already runs after this.
void endWithTheTest(QProcess& process)
{
    process.setChildProcessModifier([own = process.childProcessModifier()] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::setpgid(0, 0);
        if (own)
            own();
    });
}

} // namespace

XDisplay::~XDisplay()
{
    stop();
}

QString XDisplay::start()
{
    // Xvfb picks a free display number and writes it to the descriptor given (here its output).
    xvfb.setProgram(QStringLiteral("Xvfb"));
    endWithTheTest(xvfb);
    xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       // Without it the server resets when its last client leaves, and a program
                       // started in that moment cannot connect.
                       QStringLiteral("-noreset")});
    xvfb.start();
    if (!xvfb.waitForStarted())
        return QStringLiteral("Xvfb could not be started");
    if (!QTest::qWaitFor([this] { return xvfb.canReadLine() || xvfb.state() != QProcess::Running; }, 60000))
        return QStringLiteral("Xvfb named no display");
    const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start");
    display = QLatin1Char(':') + number;
    return {};
}

void XDisplay::stop()
{
    if (xvfb.state() == QProcess::Running) {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    }
}

QProcessEnvironment XDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    return env;
}

QProcessEnvironment XDisplay::qtEnvironment() const
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

QProcessEnvironment XDisplay::programEnvironment(const QString& home, const QString& runtime) const
{
    for (const char* sub : {"config", "data", "cache", "tmp"})
        QDir().mkpath(home + QLatin1Char('/') + QLatin1String(sub));
    QProcessEnvironment env = qtEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), home + QStringLiteral("/tmp"));
    return env;
}

std::unique_ptr<QProcess> XDisplay::startProgram(const QString& home, const QString& runtime, const QStringList& arguments,
                                                 const QString& folder, const std::function<void(QProcess&)>& setUp) const
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(programEnvironment(home, runtime));
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    if (setUp)
        setUp(*process);
    endWithTheTest(*process);
    process->start(TestSupport::buildPath(QStringLiteral("program")), arguments);
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

bool XDisplay::xdotool(const QStringList& arguments, QByteArray* output) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool finished = tool.waitForFinished(kPerTry);
    if (output)
        *output = tool.readAllStandardOutput();
    if (finished && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return true;
    qInfo().noquote() << "xdotool" << arguments.join(QLatin1Char(' '))
                      << (finished ? QStringLiteral("failed (%1):").arg(tool.exitCode()) : QStringLiteral("did not end:"))
                      << QString::fromLocal8Bit(tool.readAllStandardError()).trimmed();
    if (!finished) {
        tool.kill();
        tool.waitForFinished(5000);
    }
    return false;
}

namespace {

// One run of an X tool that walks the display's windows, and whether it answered the whole tree.
// A window destroyed while the tool walks ends the tool with an X error (BadWindow, BadDrawable)
// and its answer short of the windows it had not reached yet: a window shown throughout would be
// missing from it, and read as closed. A tool that did not end in time answers nothing either.
struct ToolAnswer {
    bool whole = false;
    QByteArray output;
};

ToolAnswer walkWindows(const QProcessEnvironment& env, const QString& tool, const QStringList& arguments,
                       bool noMatchIsAnAnswer)
{
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(tool, arguments);
    const bool finished = run.waitForFinished(XDisplay::kPerTry);
    if (!finished) {
        run.kill();
        run.waitForFinished(5000);
        return {};
    }
    ToolAnswer answer;
    answer.output = run.readAllStandardOutput();
    const QByteArray errors = run.readAllStandardError();
    // xdotool's search ends with 1, and says nothing, where no window matches.
    const bool answered = run.exitCode() == 0 || (noMatchIsAnAnswer && run.exitCode() == 1 && errors.trimmed().isEmpty());
    answer.whole = run.exitStatus() == QProcess::NormalExit && answered && !errors.contains("X Error");
    return answer;
}

} // namespace

std::optional<QList<XDisplay::Window>> XDisplay::readWindows() const
{
    const QProcessEnvironment env = environment();
    const ToolAnswer tree = walkWindows(env, QStringLiteral("xwininfo"),
                                        {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-tree")},
                                        false);
    if (!tree.whole)
        return std::nullopt;
    QList<Window> named;
    // "     0x400007 "Title": ("stackhaven" "stackhaven")  800x600+0+0  +0+0"
    static const QRegularExpression line(QStringLiteral(R"re(^\s*(0x[0-9a-f]+) "(.*)":.*\s(\d+)x(\d+)\+)re"));
    for (const QString& text : QString::fromUtf8(tree.output).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            named.append({m.captured(1), m.captured(2), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    if (named.isEmpty())
        return named;

    // The mapped ones: xdotool answers them all at once (in decimal); without it xwininfo answers
    // each window's map state.
    QList<Window> shown;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        const ToolAnswer search = walkWindows(env, QStringLiteral("xdotool"),
                                              {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QString()},
                                              true);
        if (!search.whole)
            return std::nullopt;
        QSet<QString> viewable;
        for (const QByteArray& id : search.output.split('\n')) {
            bool ok = false;
            const qulonglong number = id.trimmed().toULongLong(&ok);
            if (ok)
                viewable.insert(QStringLiteral("0x") + QString::number(number, 16));
        }
        for (const Window& w : std::as_const(named))
            if (viewable.contains(w.id))
                shown.append(w);
        return shown;
    }
    for (const Window& w : std::as_const(named)) {
        // One window asked after: an error here is that window gone, which is not shown.
        QProcess state;
        state.setProcessEnvironment(env);
        state.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-id"), w.id});
        if (!state.waitForFinished(kPerTry))
            return std::nullopt;
        if (state.readAllStandardOutput().contains("Map State: IsViewable"))
            shown.append(w);
    }
    return shown;
}

QList<XDisplay::Window> XDisplay::windows() const
{
    // A read cut short by a window that came or went meanwhile is read again: only a whole read
    // tells which windows are shown.
    QElapsedTimer timer;
    timer.start();
    int cutShort = 0;
    for (;;) {
        if (const std::optional<QList<Window>> read = readWindows())
            return *read;
        ++cutShort;
        if (timer.elapsed() >= kPerTry) {
            qWarning() << "the display's windows could not be read whole in" << kPerTry << "ms (" << cutShort << "tries)";
            return {};
        }
        QTest::qSleep(10);
    }
}

QSet<QString> XDisplay::shownIds() const
{
    QSet<QString> ids;
    for (const Window& w : windows())
        ids.insert(w.id);
    return ids;
}

bool XDisplay::isShown(const QString& windowId) const
{
    const QList<Window> shown = windows();
    return std::any_of(shown.begin(), shown.end(), [&windowId](const Window& w) { return w.id == windowId; });
}

QString XDisplay::focusedWindow() const
{
    QByteArray output;
    if (!xdotool({QStringLiteral("getwindowfocus"), QStringLiteral("-f")}, &output))
        return {};
    bool ok = false;
    const qulonglong id = output.trimmed().toULongLong(&ok);
    return ok ? QStringLiteral("0x") + QString::number(id, 16) : QString();
}

XDisplay::Window XDisplay::waitForWindow(const std::function<bool(const Window&)>& match, int timeoutMs) const
{
    // A window is resized after it is first mapped too (placed, laid out): its size counts once
    // it reads the same twice in a row. A window seen just before the time is up gets as long
    // again to settle.
    QElapsedTimer timer;
    timer.start();
    Window seen;
    while (timer.elapsed() < timeoutMs || (!seen.id.isEmpty() && timer.elapsed() < qint64(timeoutMs) * 2 + 2000)) {
        Window now;
        for (const Window& w : windows())
            if (match(w)) {
                now = w;
                break;
            }
        if (!now.id.isEmpty() && now.id == seen.id && now.width == seen.width && now.height == seen.height)
            return now;
        seen = now;
        if (!runs())
            break;
        QTest::qWait(seen.id.isEmpty() ? 200 : 100);
    }
    return {};
}

bool XDisplay::holdFocus(const QString& windowId) const
{
    // X moves the focus at once, but a window the program shows and activates takes it only once
    // the program has seen that window mapped: the focus counts once it stays put a while.
    constexpr int kSteadyReads = 4;
    QElapsedTimer timer;
    timer.start();
    int steady = 0;
    while (timer.elapsed() < kPerTry && runs()) {
        if (focusedWindow() == windowId) {
            if (++steady >= kSteadyReads)
                return true;
            QTest::qWait(100);
            continue;
        }
        steady = 0;
        if (!isShown(windowId))
            break;
        xdotool({QStringLiteral("windowfocus"), windowId});
        QTest::qWait(100);
    }
    qInfo() << "the window" << windowId << "did not hold the keyboard focus; it is on" << focusedWindow();
    return false;
}

bool XDisplay::gesture(const QString& intoWindowId, const std::function<bool()>& keys, const std::function<bool()>& outcome,
                       int tries) const
{
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const QSet<QString> before = shownIds();
        if (holdFocus(intoWindowId) && keys() && outcome())
            return true;
        if (!runs())
            return false;
        qInfo() << "try" << attempt << "of a gesture into" << intoWindowId << "brought nothing; the focus is on"
                << focusedWindow() << "and shown are:";
        for (const Window& w : windows())
            qInfo() << "  " << w.id << w.title << w.width << w.height;
        closeWindowsBesides(before);
    }
    return false;
}

void XDisplay::closeWindowsBesides(const QSet<QString>& kept) const
{
    // A menu left open holds the keyboard wherever the focus is: Escape closes it (and the next
    // leaves the menu bar). Other windows are given the focus and closed as a user would.
    const auto strays = [&] {
        QList<Window> found;
        for (const Window& w : windows())
            if (!kept.contains(w.id))
                found.append(w);
        return found;
    };
    const auto isMenu = [](const Window& w) { return w.title == QLatin1String("Stackhaven"); };
    for (int round = 0; round < 3; ++round) {
        const QList<Window> open = strays();
        if (open.isEmpty())
            return;
        for (const Window& w : open) {
            if (!isMenu(w) && round < 2 && askToClose) {
                askToClose(w.id);
            } else if (!isMenu(w)) {
                if (holdFocus(w.id))
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            } else {
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            }
            (void)QTest::qWaitFor([&] { return !isShown(w.id); }, 5000);
        }
    }
    for (const Window& w : strays())
        qInfo() << "a window opened by stray keys stays open:" << w.id << w.title << w.width << w.height;
}

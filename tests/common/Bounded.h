#pragma once

// Steps that would hang or write without end when the code under test is at fault (a named pipe
// opened for reading, a link to /dev/zero copied or read): RunBounded runs them in a child process
// that is killed once it runs over its time, whose files may not grow beyond a limit (a write past
// it fails with EFBIG) and whose memory may grow by a limited amount only. So a fault fails the
// test instead of hanging the suite or filling the disk.
//
//     QVERIFY(TestSupport::RunBounded([&] {
//         QCOMPARE(load(pipe), refused);
//     }));
//
// Checks inside the steps (QVERIFY, QCOMPARE) report as usual; a failed one makes the result false.
//
// A child process has only the thread that forked it: steps that need the process's worker threads
// (a library window, whose loading uses the thread pool) run here under an InProcessBound instead.

#include "TestSupport.h"
#include <QByteArray>
#include <QFile>
#include <QtTest>

#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace TestSupport {

struct Bounds {
    int seconds = 30;
    qint64 fileBytes = qint64(64) << 20;
    qint64 extraMemoryBytes = qint64(1) << 30;
};

namespace detail {
// The process's data size now (heap and private mappings), in bytes; 0 when unknown.
inline qint64 dataBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmData:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}
} // namespace detail

inline bool RunBounded(const std::function<void()>& steps, Bounds bounds = {})
{
    std::fflush(nullptr);
    const qint64 data = detail::dataBytes();
    const pid_t child = ::fork();
    if (child < 0) {
        qWarning("RunBounded: fork failed");
        return false;
    }
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit files {rlim_t(bounds.fileBytes), rlim_t(bounds.fileBytes)};
        ::setrlimit(RLIMIT_FSIZE, &files);
        if (data > 0) {
            const struct rlimit memory {rlim_t(data + bounds.extraMemoryBytes), rlim_t(data + bounds.extraMemoryBytes)};
            ::setrlimit(RLIMIT_DATA, &memory);
        }
        // A step that runs out of the memory it may take throws; that fails the steps at once
        // rather than ending the child in the test's crash handler, which a child cannot run.
        try {
            steps();
        } catch (const std::exception& error) {
            qWarning("RunBounded: the steps threw: %s", error.what());
            std::fflush(nullptr);
            ::_exit(1);
        }
        const bool failed = QTest::currentTestFailed();
        std::fflush(nullptr);
        // No exit handlers: they belong to the test process (its temporary folders above all).
        ::_exit(failed ? 1 : 0);
    }
    struct timespec start {};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR) {
            qWarning("RunBounded: waitpid failed");
            return false;
        }
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= bounds.seconds * TestSupport::kTimeFactor) {
            ::kill(child, SIGKILL);
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            qWarning("RunBounded: the steps did not end within %d s", bounds.seconds);
            return false;
        }
        ::usleep(5000);
    }
    if (WIFSIGNALED(status))
        qWarning("RunBounded: the steps ended by signal %d", WTERMSIG(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Bounds for steps run in this process, while the object lives: no file may grow beyond fileBytes
// (a write past it fails with EFBIG), and once `seconds` have passed, each named pipe given is
// opened for writing and closed again, which ends any read waiting on it. fired() tells whether
// that was needed: a test that sees it fails, where it would otherwise have hung.
class InProcessBound
{
public:
    explicit InProcessBound(const QStringList& pipes, int seconds = 10, qint64 fileBytes = qint64(64) << 20)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit files {rlim_t(fileBytes), m_previousLimit.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &files);
        QList<QByteArray> paths;
        for (const QString& pipe : pipes)
            paths.append(QFile::encodeName(pipe));
        m_watchdog = std::thread([this, paths, seconds] {
            std::unique_lock lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::seconds(seconds * TestSupport::kTimeFactor), [this] { return m_done; }))
                return;
            for (const QByteArray& path : paths) {
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    m_fired = true;
                    ::close(fd);
                }
            }
        });
    }
    ~InProcessBound()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_watchdog.join();
        ::setrlimit(RLIMIT_FSIZE, &m_previousLimit);
        ::signal(SIGXFSZ, m_previousHandler);
    }
    InProcessBound(const InProcessBound&) = delete;
    InProcessBound& operator=(const InProcessBound&) = delete;

    bool fired() const { return m_fired; }

private:
    struct rlimit m_previousLimit {};
    void (*m_previousHandler)(int) = SIG_DFL;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::atomic<bool> m_fired{false};
    std::thread m_watchdog;
};

} // namespace TestSupport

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

#include <QByteArray>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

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
        steps();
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
        if (now.tv_sec - start.tv_sec >= bounds.seconds) {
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

} // namespace TestSupport

#pragma once

// Tests of refused access. File permissions do not bind the superuser, and CI runs the tests as
// root, so a test whose steps must meet a refusal runs them through RunUnprivileged: as root they
// run in a child process that has dropped to the unprivileged user and group 65534 (nobody), as
// an ordinary user they run in the test itself, as before.
//
//     TestSupport::GiveToUnprivileged(mDir->path());      // the files the steps work on
//     QVERIFY(TestSupport::RunUnprivileged([&] {
//         QCOMPARE(FolderItem(file).remove(), qint64(FolderItem::AccessDenied));
//     }));
//
// Checks inside the steps (QVERIFY, QCOMPARE) report as usual; a failed one makes the result false.

#include "FolderItem.h"
#include "TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <functional>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace TestSupport {

inline constexpr unsigned kUnprivilegedId = 65534;

inline bool RunsAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

namespace detail {
#ifdef Q_OS_UNIX
// Hands the tree at path to the user (links themselves, never what they point at).
inline void chownTree(const QString& path, uid_t user, gid_t group)
{
    (void)::lchown(QFile::encodeName(path).constData(), user, group);
    if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        (void)::lchown(QFile::encodeName(it.next()).constData(), user, group);
}
#endif
} // namespace detail

// Gives the file or folder tree at path to the unprivileged user when the test runs as root, so
// that the steps of RunUnprivileged may use it as the user's own; does nothing otherwise. Its
// folders above must let others pass: a test's temporary folder does once given (the test
// programs see to it, even in a checkout under an owner-only folder).
inline void GiveToUnprivileged(const QString& path)
{
#ifdef Q_OS_UNIX
    if (RunsAsRoot())
        detail::chownTree(path, kUnprivilegedId, kUnprivilegedId);
#else
    Q_UNUSED(path);
#endif
}

// Runs steps where file permissions bind (see above). True when they ran to their end with no
// failed check.
inline bool RunUnprivileged(const std::function<void()>& steps)
{
    if (!RunsAsRoot()) {
        steps();
        return !QTest::currentTestFailed();
    }
#ifdef Q_OS_UNIX
    const QString closed = firstFolderOthersCannotPass(QDir::tempPath());
    if (!closed.isEmpty()) {
        qWarning("RunUnprivileged: uid %u cannot pass the folder %s above the test's temporary folder",
                 kUnprivilegedId, qPrintable(closed));
        return false;
    }
    // The program's private temporary folder is owner-only: lent to the child for its run, so
    // that the steps may make the working files the program makes, and taken back after.
    const FolderItem runFolder = FolderItem::temporaryFolder();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        qWarning("RunUnprivileged: fork failed");
        return false;
    }
    if (child == 0) {
        if (!runFolder.isNull())
            detail::chownTree(runFolder.path(), kUnprivilegedId, kUnprivilegedId);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0
            || ::geteuid() == 0) {
            std::fprintf(stderr, "RunUnprivileged: could not drop to uid/gid %u\n", kUnprivilegedId);
            std::fflush(nullptr);
            ::_exit(2);
        }
        steps();
        const bool failed = QTest::currentTestFailed();
        std::fflush(nullptr);
        // No exit handlers: they belong to the test process (its temporary folders above all).
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!runFolder.isNull())
        detail::chownTree(runFolder.path(), ::geteuid(), ::getegid());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
    return false;
#endif
}

} // namespace TestSupport

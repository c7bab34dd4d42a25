#include "FolderItem.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

} // namespace

class tst_FolderItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void names();
    void childRejectsPathsAndResolvesLinks();
    void parentAtRoot();
    void urlRoundTrip();
    void existsCountsDanglingLink();
    void childrenListsHiddenAndLinks();
    void caseDifferingNamesAreTwoFiles();
    void linkAndTargetAreDifferentFiles();
    void errnoMapping_data();
    void errnoMapping();
    void createFileExclusive();
    void copyIntoFolderAndOntoPath();
    void copyWithoutOverwriteKeepsTarget();
    void copyOverwriteKeepsPermissions();
    void failedCopyLeavesOldTarget();
    void copyFolderTreeKeepsLinks();
    void removeLinkLeavesTarget();
    void accessDeniedIsReported();
    void moveTo();
    void temporaryFolderIsPrivate();
    void namesTheFileTheSystemReaches_data();
    void namesTheFileTheSystemReaches();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void tst_FolderItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The scratch tree: files with names differing only in case, a hidden file, a folder and a
    // symbolic link to it, and a dangling link.
    writeFile(path("A.txt"), "upper");
    writeFile(path("a.txt"), "lower");
    writeFile(path(".hidden"), "h");
    QVERIFY(QDir(m_dir->path()).mkdir("folder"));
    writeFile(path("folder/inside.txt"), "inside");
    QVERIFY(QFile::link(path("folder"), path("link")));
    QVERIFY(QFile::link(path("missing"), path("dangling")));
}

void tst_FolderItem::names()
{
    const FolderItem item(path("folder/inside.txt"));
    QCOMPARE(item.name(), QStringLiteral("inside.txt"));
    QCOMPARE(item.parent().name(), QStringLiteral("folder"));
    QCOMPARE(item.nativePath(), QDir::toNativeSeparators(path("folder/inside.txt")));
    QVERIFY(FolderItem().isNull());
    QVERIFY(FolderItem(QString()).isNull());
    // "." and ".." are cleaned away.
    QCOMPARE(FolderItem(path("folder/../A.txt")).path(), path("A.txt"));
    QCOMPARE(item.size(), qint64(6));
    QVERIFY(item.modified().isValid());
}

void tst_FolderItem::childRejectsPathsAndResolvesLinks()
{
    const FolderItem root(m_dir->path());
    QVERIFY(root.child("..").isNull());
    QVERIFY(root.child(".").isNull());
    QVERIFY(root.child("").isNull());
    QVERIFY(root.child("folder/inside.txt").isNull());
    QVERIFY(root.child(QStringLiteral("a") + QChar(0) + QStringLiteral("b")).isNull());
    QVERIFY(FolderItem().child("x").isNull());

    const FolderItem link = root.child("link", false);
    QVERIFY(link.isSymLink());
    const FolderItem target = root.child("link", true);
    QVERIFY(!target.isSymLink());
    QCOMPARE(target.path(), path("folder"));
    // A missing child is still an item.
    QVERIFY(!root.child("nothing").exists());
    QVERIFY(!root.child("nothing").isNull());
}

void tst_FolderItem::parentAtRoot()
{
    QVERIFY(FolderItem("/").parent().isNull());
    QCOMPARE(FolderItem("/tmp").parent().path(), QStringLiteral("/"));
    QCOMPARE(FolderItem("/").name(), QString());
}

void tst_FolderItem::urlRoundTrip()
{
    writeFile(path("with space #1 é.txt"), "x");
    const FolderItem item(path("with space #1 é.txt"));
    const QString url = item.urlPath();
    QVERIFY(url.startsWith("file:///"));
    QVERIFY(!url.contains(' '));
    QCOMPARE(FolderItem::fromURLPath(url), item);
    QVERIFY(FolderItem::fromURLPath("http://example.com/x").isNull());
    QVERIFY(FolderItem::fromURLPath("file://otherhost/x").isNull());
}

void tst_FolderItem::existsCountsDanglingLink()
{
    const FolderItem dangling(path("dangling"));
    QVERIFY(dangling.exists());
    QVERIFY(dangling.isSymLink());
    QVERIFY(!dangling.isDirectory());
    QVERIFY(!FolderItem(path("missing")).exists());
}

void tst_FolderItem::childrenListsHiddenAndLinks()
{
    QStringList names;
    for (const FolderItem& child : FolderItem(m_dir->path()).children(false))
        names.append(child.name());
    names.sort();
    QCOMPARE(names, QStringList({".hidden", "A.txt", "a.txt", "dangling", "folder", "link"}));
    QVERIFY(FolderItem(path(".hidden")).isHidden());
    QVERIFY(FolderItem(path("A.txt")).isVisible());
}

void tst_FolderItem::caseDifferingNamesAreTwoFiles()
{
    const FolderItem upper(path("A.txt"));
    const FolderItem lower(path("a.txt"));
    QVERIFY(!upper.isSameFile(lower));
    QVERIFY(upper != lower);
    QVERIFY(upper.isSameFile(FolderItem(path("folder/../A.txt"))));
    // Through a linked folder it is the same file.
    QVERIFY(FolderItem(path("link/inside.txt")).isSameFile(FolderItem(path("folder/inside.txt"))));
    // Missing items compare by canonical path, with case.
    QVERIFY(FolderItem(path("link/new.txt")).isSameFile(FolderItem(path("folder/new.txt"))));
    QVERIFY(!FolderItem(path("folder/New.txt")).isSameFile(FolderItem(path("folder/new.txt"))));
    QVERIFY(!FolderItem().isSameFile(FolderItem()));
}

void tst_FolderItem::linkAndTargetAreDifferentFiles()
{
    QVERIFY(!FolderItem(path("link")).isSameFile(FolderItem(path("folder"))));
    QCOMPARE(FolderItem(path("link")).canonicalPath(), path("link"));
}

void tst_FolderItem::errnoMapping_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("number");
    QTest::newRow("none") << 0 << qint64(0);
    QTest::newRow("ENOENT") << ENOENT << qint64(101);
    QTest::newRow("EACCES") << EACCES << qint64(102);
    QTest::newRow("EPERM") << EPERM << qint64(102);
    QTest::newRow("ENOMEM") << ENOMEM << qint64(103);
    QTest::newRow("EBUSY") << EBUSY << qint64(104);
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << qint64(105);
    QTest::newRow("ENOSPC") << ENOSPC << qint64(-34);
    QTest::newRow("EEXIST") << EEXIST << qint64(1000 + EEXIST);
}

void tst_FolderItem::errnoMapping()
{
    QFETCH(int, error);
    QFETCH(qint64, number);
    QCOMPARE(FolderItem::errorNumberFromErrno(error), number);
}

void tst_FolderItem::createFileExclusive()
{
    const FolderItem item(path("new.bin"));
    QCOMPARE(item.createFileExclusive(), qint64(0));
    QCOMPARE(modeOf(item.path()), 0600);
    QCOMPARE(item.size(), qint64(0));
    QCOMPARE(item.createFileExclusive(), FolderItem::errorNumberFromErrno(EEXIST));
    // A dangling link is not followed to create its target.
    QCOMPARE(FolderItem(path("dangling")).createFileExclusive(), FolderItem::errorNumberFromErrno(EEXIST));
    QVERIFY(!QFileInfo::exists(path("missing")));
    QCOMPARE(FolderItem(path("nofolder/x")).createFileExclusive(), qint64(FolderItem::FileNotFound));
}

void tst_FolderItem::copyIntoFolderAndOntoPath()
{
    const FolderItem source(path("A.txt"));
    QCOMPARE(source.copyTo(FolderItem(path("folder"))), qint64(0));
    QCOMPARE(readFile(path("folder/A.txt")), QByteArray("upper"));
    QCOMPARE(source.copyTo(FolderItem(path("folder/renamed.txt"))), qint64(0));
    QCOMPARE(readFile(path("folder/renamed.txt")), QByteArray("upper"));
    QCOMPARE(source.copyTo(FolderItem(path("nofolder/x.txt"))), qint64(FolderItem::DestDoesNotExist));
    QCOMPARE(FolderItem(path("nothing")).copyTo(FolderItem(path("folder"))), qint64(FolderItem::FileNotFound));
    // No side files are left behind.
    QCOMPARE(QDir(path("folder")).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void tst_FolderItem::copyWithoutOverwriteKeepsTarget()
{
    QCOMPARE(FolderItem(path("A.txt")).copyTo(FolderItem(path("a.txt")), false), FolderItem::errorNumberFromErrno(EEXIST));
    QCOMPARE(readFile(path("a.txt")), QByteArray("lower"));
}

void tst_FolderItem::copyOverwriteKeepsPermissions()
{
    QVERIFY(::chmod(QFile::encodeName(path("a.txt")).constData(), 0640) == 0);
    QVERIFY(::chmod(QFile::encodeName(path("A.txt")).constData(), 0600) == 0);
    QCOMPARE(FolderItem(path("A.txt")).copyTo(FolderItem(path("a.txt")), true), qint64(0));
    QCOMPARE(readFile(path("a.txt")), QByteArray("upper"));
    QCOMPARE(modeOf(path("a.txt")), 0640);
    QCOMPARE(FolderItem(path("a.txt")).permissions(), 0640);
}

void tst_FolderItem::failedCopyLeavesOldTarget()
{
    // Reading this file fails at once with an I/O error, after the copy has started.
    const FolderItem unreadable("/proc/self/mem");
    if (!unreadable.exists())
        QSKIP("needs /proc");
    const qint64 error = unreadable.copyTo(FolderItem(path("a.txt")), true);
    QVERIFY(error != 0);
    QCOMPARE(readFile(path("a.txt")), QByteArray("lower"));
    QStringList names = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    QCOMPARE(names, QStringList({".hidden", "A.txt", "a.txt", "dangling"}));
}

void tst_FolderItem::copyFolderTreeKeepsLinks()
{
    QVERIFY(QFile::link("inside.txt", path("folder/rel-link")));
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    QCOMPARE(FolderItem(path("folder")).copyTo(FolderItem(path("out"))), qint64(0));
    QCOMPARE(readFile(path("out/folder/inside.txt")), QByteArray("inside"));
    QVERIFY(QFileInfo(path("out/folder/rel-link")).isSymLink());
    QCOMPARE(readFile(path("out/folder/rel-link")), QByteArray("inside"));
}

void tst_FolderItem::removeLinkLeavesTarget()
{
    QCOMPARE(FolderItem(path("link")).remove(), qint64(0));
    QVERIFY(!QFileInfo(path("link")).isSymLink());
    QVERIFY(QFileInfo::exists(path("folder/inside.txt")));
    QCOMPARE(FolderItem(path("dangling")).remove(), qint64(0));
    QVERIFY(!FolderItem(path("dangling")).exists());
    QCOMPARE(FolderItem(path("nothing")).remove(), qint64(FolderItem::FileNotFound));
    // A folder with contents is not removed.
    QVERIFY(FolderItem(path("folder")).remove() != 0);
}

void tst_FolderItem::accessDeniedIsReported()
{
    QVERIFY(::chmod(QFile::encodeName(path("folder")).constData(), 0500) == 0);
    auto restore = qScopeGuard([this] { ::chmod(QFile::encodeName(path("folder")).constData(), 0700); });
    TestSupport::GiveToUnprivileged(m_dir->path());
    QVERIFY(TestSupport::RunUnprivileged([this] {
        QCOMPARE(FolderItem(path("A.txt")).copyTo(FolderItem(path("folder"))), qint64(FolderItem::AccessDenied));
        QCOMPARE(FolderItem(path("folder/inside.txt")).remove(), qint64(FolderItem::AccessDenied));
    }));
}

void tst_FolderItem::moveTo()
{
    QCOMPARE(FolderItem(path("A.txt")).moveTo(FolderItem(path("folder"))), qint64(0));
    QCOMPARE(readFile(path("folder/A.txt")), QByteArray("upper"));
    QVERIFY(!QFileInfo::exists(path("A.txt")));
    // Never over an existing item.
    QCOMPARE(FolderItem(path("a.txt")).moveTo(FolderItem(path("folder/inside.txt"))), FolderItem::errorNumberFromErrno(EEXIST));
    QCOMPARE(readFile(path("folder/inside.txt")), QByteArray("inside"));
}

void tst_FolderItem::temporaryFolderIsPrivate()
{
    const FolderItem folder = FolderItem::temporaryFolder();
    QVERIFY(!folder.isNull());
    QVERIFY(folder.isDirectory());
    QCOMPARE(modeOf(folder.path()), 0700);
    QCOMPARE(FolderItem::temporaryFolder(), folder);
    QVERIFY(folder.path().startsWith(QDir::tempPath()));
}

void tst_FolderItem::namesTheFileTheSystemReaches_data()
{
    QTest::addColumn<QString>("given");    // relative names are read from the fixture's folder
    QTest::addColumn<QString>("expected"); // the file written through the name; "=" the name itself
    QTest::newRow("path, .. after a linked folder") << "t/lnk/../lib.tk3" << "t/far/lib.tk3";
    QTest::newRow("relative path, .. after a linked folder") << "lnk/../lib.tk3" << "t/far/lib.tk3";
    QTest::newRow("path, .. after a linked folder, a new name") << "t/lnk/../new.tk3" << "t/far/new.tk3";
    QTest::newRow("link, .. after a linked folder") << "t/in-link.tk3" << "t/far/lib.tk3";
    QTest::newRow("link, absolute, .. after a linked folder") << "t/abs.tk3" << "t/far/lib.tk3";
    QTest::newRow("link, ../ reached through a linked folder") << "t/lnk/up.tk3" << "t/far/lib.tk3";
    QTest::newRow("link, .. after a missing folder") << "t/miss.tk3" << "=";
    QTest::newRow("link, .. after a file") << "t/after-file.tk3" << "=";
    QTest::newRow("link through a link, .. after a missing folder") << "t/to-miss.tk3" << "=";
    QTest::newRow("path, .. after a real folder") << "t/sub/../lib.tk3" << "t/lib.tk3";
    QTest::newRow("path, no .., through a linked folder") << "t/lnk/x.tk3" << "t/lnk/x.tk3";
    QTest::newRow("path, .. after a missing folder") << "t/none/../lib.tk3" << "t/lib.tk3";
    QTest::newRow("path, .. after a file") << "t/lib.tk3/../x" << "t/x";
    QTest::newRow("link, .. after a real folder") << "t/sub-link.tk3" << "t/lib.tk3";
    QTest::newRow("link, ../ in a real folder") << "t/sub/up.tk3" << "t/lib.tk3";
    QTest::newRow("link, ../ by its own folder") << "t/far/in/up.tk3" << "t/far/lib.tk3";
    QTest::newRow("link, ../../x") << "t/a/b/deep.tk3" << "t/y.tk3";
    QTest::newRow("link, a/b/x") << "t/ab.tk3" << "t/a/b/x.tk3";
    QTest::newRow("link to a file") << "t/link.tk3" << "t/lib.tk3";
    QTest::newRow("chain of two") << "t/sub/chain.tk3" << "t/lib.tk3";
    QTest::newRow("link into a linked folder, no ..") << "t/x.tk3" << "t/lnk/lib2.tk3";
    QTest::newRow("in a linked folder") << "t/folder-link/lib.tk3" << "t/folder-link/lib.tk3";
    QTest::newRow("dangling link") << "t/dangling.tk3" << "t/gone.tk3";
    QTest::newRow("loop") << "t/loop.tk3" << "=";
}

// A name, and a link's target, name the file the system reaches: a ".." after a linked folder
// goes up from where the link leads. Where the system reaches nothing, only the link itself
// may be written, never the file its text tidies to.
void tst_FolderItem::namesTheFileTheSystemReaches()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    const auto at = [&root](const QString& name) { return root + QLatin1Char('/') + name; };
    for (const char* folder : {"t/far/in", "t/sub", "t/a/b"})
        QVERIFY(QDir().mkpath(at(QLatin1String(folder))));
    writeFile(at("t/far/lib.tk3"), "far");
    writeFile(at("t/lib.tk3"), "near");
    writeFile(at("t/sub/lib.tk3"), "sub");
    const QList<QPair<QString, QString>> links{
        {"t/lnk", "far/in"},
        {"t/folder-link", "sub"},
        {"t/in-link.tk3", "lnk/../lib.tk3"},
        {"t/abs.tk3", at("t/lnk/../lib.tk3")},
        {"t/far/in/up.tk3", "../lib.tk3"},
        {"t/miss.tk3", "missing/../lib.tk3"},
        {"t/after-file.tk3", "lib.tk3/../lib.tk3"},
        {"t/to-miss.tk3", "miss.tk3"},
        {"t/sub-link.tk3", "sub/../lib.tk3"},
        {"t/sub/up.tk3", "../lib.tk3"},
        {"t/a/b/deep.tk3", "../../y.tk3"},
        {"t/ab.tk3", "a/b/x.tk3"},
        {"t/link.tk3", "lib.tk3"},
        {"t/sub/chain.tk3", "up.tk3"},
        {"t/x.tk3", "lnk/lib2.tk3"},
        {"t/dangling.tk3", "gone.tk3"},
        {"t/loop.tk3", "loop.tk3"},
    };
    for (const auto& [link, target] : links)
        QVERIFY2(QFile::link(target, at(link)), qPrintable(link));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(at("t")));
    const FolderItem item(given.startsWith(QLatin1String("t/")) ? at(given) : given);
    const FolderItem written = item.finalTarget();
    QDir::setCurrent(previous);
    QCOMPARE(written.path(), expected == QLatin1String("=") ? item.path() : at(expected));
    // Where the system reaches a file by the name, that is the file.
    struct stat reached {};
    struct stat named {};
    const QString givenPath = given.startsWith(QLatin1String("t/")) ? at(given) : at("t/" + given);
    if (::stat(QFile::encodeName(givenPath).constData(), &reached) == 0) {
        QCOMPARE(::stat(QFile::encodeName(written.path()).constData(), &named), 0);
        QCOMPARE(named.st_dev, reached.st_dev);
        QCOMPARE(named.st_ino, reached.st_ino);
    }
}

QTEST_MAIN(tst_FolderItem)
#include "tst_FolderItem.moc"

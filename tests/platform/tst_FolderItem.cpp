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

QTEST_MAIN(tst_FolderItem)
#include "tst_FolderItem.moc"

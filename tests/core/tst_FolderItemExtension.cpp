#include "DocumentLock.h"
#include "FolderItemExtension.h"
#include "HeldLockFile.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace FolderItemExtension;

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList relativeNames(const QList<FolderItem>& items, const QString& root)
{
    QStringList names;
    for (const FolderItem& item : items)
        names.append(QDir(root).relativeFilePath(item.path()));
    return names;
}

// What stands at a path, read back without opening anything but a regular file: its kind, a
// link's target, a file's identity and bytes.
QString standing(const QString& path)
{
    struct stat at {};
    if (::lstat(QFile::encodeName(path).constData(), &at) != 0)
        return QStringLiteral("nothing");
    if (S_ISLNK(at.st_mode))
        return QStringLiteral("link to ") + QFile::symLinkTarget(path);
    if (S_ISFIFO(at.st_mode))
        return QStringLiteral("pipe");
    if (S_ISDIR(at.st_mode))
        return QStringLiteral("folder");
    if (S_ISSOCK(at.st_mode))
        return QStringLiteral("socket");
    if (!S_ISREG(at.st_mode))
        return QStringLiteral("device");
    return QStringLiteral("file %1 holding %2")
        .arg(at.st_ino)
        .arg(QString::fromLatin1(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha1).toHex()));
}

// A lock held on its own open file and let go as a killed program lets go: the file stays.
struct RawHolder {
    int descriptor = -1;
    explicit RawHolder(const QString& path)
    {
        descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    ~RawHolder() { letGo(); }
    void letGo()
    {
        if (descriptor >= 0)
            ::close(descriptor);
        descriptor = -1;
    }
};

} // namespace

class tst_FolderItemExtension : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void newExtension_data();
    void newExtension();
    void cleanFileName();

    void subFolderItem();
    void localSupportFileInApplicationData();
    void localSupportFileBesideProgram();
    void framework();

    void populateListsBreadthFirst();
    void populateKeepsCaseDifferingNames();
    void populateStopsLinkCycles();
    void populateHiddenAndFileRoots();

    void copyFolderTree();
    void copyOverwriteReplacesFile();
    void copyIntoItselfIsRefused();
    void failedOverwriteKeepsOldFile();
    void deleteFolderTree();
    void deleteRemovesLinkNotTarget();

    void errorMessages_data();
    void errorMessages();
    void fileSizes_data();
    void fileSizes();

    void pathText();
    void sameFile();
    void unixPaths();

    void heldLockFileJudgesTheName_data();
    void heldLockFileJudgesTheName();
    void heldLockFileReleasesOnlyItsOwnName();
    void heldLockFileWaitsForTheHolder_data();
    void heldLockFileWaitsForTheHolder();
    void documentLocksLeaveNothingBehind();
    void documentLockIsNoOtherProgramsAndNeverWaits();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void tst_FolderItemExtension::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // root/
    //   A.txt, a.txt, .hidden
    //   sub/ one.txt, deeper/ two.txt, up -> root (a link back to an ancestor)
    //   outside-link -> ../target.txt (a file outside the tree)
    QDir root(m_dir->path());
    QVERIFY(root.mkpath("tree/sub/deeper"));
    writeFile(path("tree/A.txt"), "upper");
    writeFile(path("tree/a.txt"), "lower");
    writeFile(path("tree/.hidden"), "hidden");
    writeFile(path("tree/sub/one.txt"), "one");
    writeFile(path("tree/sub/deeper/two.txt"), "two");
    writeFile(path("target.txt"), "target");
    QVERIFY(QFile::link(path("tree"), path("tree/sub/up")));
    QVERIFY(QFile::link(path("target.txt"), path("tree/outside-link")));
}

void tst_FolderItemExtension::cleanup()
{
    FolderItem::setExecutableFileOverride(FolderItem());
}

void tst_FolderItemExtension::fileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("stem");
    QTest::newRow("photo.JPG") << "photo.JPG" << ".JPG" << "photo";
    QTest::newRow("archive.tar.gz") << "archive.tar.gz" << ".gz" << "archive.tar";
    QTest::newRow("README") << "README" << "" << "README";
    QTest::newRow(".profile") << ".profile" << "" << ".profile";
    QTest::newRow(".config.xml") << ".config.xml" << ".xml" << ".config";
    QTest::newRow("name.") << "name." << "." << "name";
    QTest::newRow("a..b") << "a..b" << ".b" << "a.";
    QTest::newRow("empty") << "" << "" << "";
}

void tst_FolderItemExtension::fileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, stem);
    QCOMPARE(FileExtension(name), extension);
    QCOMPARE(FileNameWithoutExtension(name), stem);
}

void tst_FolderItemExtension::newExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("replace") << "Library.old" << ".tk3" << "Library.tk3";
    QTest::newRow("dot file") << ".profile" << ".bak" << ".profile.bak";
    QTest::newRow("long") << QString(300, 'x') << ".tk3" << QString(251, 'x') + ".tk3";
}

void tst_FolderItemExtension::newExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    QCOMPARE(FileNameWithNewExtension(name, extension), expected);
}

void tst_FolderItemExtension::cleanFileName()
{
    QCOMPARE(CleanFileName("a/b:c?"), QStringLiteral("a_b_c_"));
    QCOMPARE(CleanFileName(":/\\*<>|?\""), QString(9, '_'));
    QCOMPARE(CleanFileName("Émile's ÿ 日本 .txt"), QStringLiteral("Émile's ÿ 日本 .txt"));
}

void tst_FolderItemExtension::subFolderItem()
{
    const FolderItem root(m_dir->path());
    const FolderItem missing = GetSubFolderItemQOZ(root, {"tree", "sub", "nothing.txt"});
    QVERIFY(!missing.isNull());
    QVERIFY(!missing.exists());
    QVERIFY(GetSubFolderItemQOZ(root, {"nofolder", "x.txt"}).isNull());
    QVERIFY(GetSubFolderItemQOZ(FolderItem("/")).isNull());
    QVERIFY(GetSubFolderItemQOZ(FolderItem()).isNull());
    QVERIFY(GetSubFolderItemQOZ(root, {"tree", "..", "tree"}).isNull());
    QCOMPARE(GetSubFolderItemQOZ(root, {"tree"}).path(), path("tree"));
}

void tst_FolderItemExtension::localSupportFileInApplicationData()
{
    const FolderItem appData = ApplicationDataFolderQOZ();
    QVERIFY(!appData.isNull());
    QVERIFY(QDir().mkpath(appData.path()));
    const QString support = appData.child("com.quorvelsoft.Stackhaven").path();
    QDir(support).removeRecursively();

    QVERIFY(GetLocalSupportFileQOZ(true, {"HTML Templates"}).isNull());
    QVERIFY(QDir().mkpath(support));
    const FolderItem item = GetLocalSupportFileQOZ(true, {"HTML Templates"});
    QCOMPARE(item.path(), support + "/HTML Templates");
    QVERIFY(!item.exists());
    QCOMPARE(GetLocalSupportFileQOZ(true).path(), support);
    QDir(support).removeRecursively();
}

void tst_FolderItemExtension::localSupportFileBesideProgram()
{
    QVERIFY(QDir().mkpath(path("program/Resources")));
    writeFile(path("program/app"), "");
    FolderItem::setExecutableFileOverride(FolderItem(path("program/app")));

    // Neither exists: the item beside the executable.
    QCOMPARE(GetLocalSupportFileQOZ(false, {"list.txt"}).path(), path("program/list.txt"));
    writeFile(path("program/list.txt"), "");
    QCOMPARE(GetLocalSupportFileQOZ(false, {"list.txt"}).path(), path("program/list.txt"));
    // An existing one in Resources wins.
    writeFile(path("program/Resources/list.txt"), "");
    QCOMPARE(GetLocalSupportFileQOZ(false, {"list.txt"}).path(), path("program/Resources/list.txt"));
    QCOMPARE(GetLocalSupportFileQOZ(false).path(), path("program/Resources"));
}

void tst_FolderItemExtension::framework()
{
    QVERIFY(QDir().mkpath(path("program/Frameworks/Kit")));
    QVERIFY(QDir().mkpath(path("program/Kit")));
    writeFile(path("program/app"), "");
    FolderItem::setExecutableFileOverride(FolderItem(path("program/app")));
    QCOMPARE(GetFramework("Kit").path(), path("program/Frameworks/Kit"));
    const FolderItem absent = GetFramework("Nothing");
    QCOMPARE(absent.path(), path("program/Nothing"));
    QVERIFY(!absent.exists());
}

void tst_FolderItemExtension::populateListsBreadthFirst()
{
    QList<FolderItem> list{FolderItem(path("target.txt"))};
    PopulateFilesFromFolder(FolderItem(path("tree")), list, false, true, true);
    const QStringList names = relativeNames(list, m_dir->path());
    // Items already there stay in front; the hidden file is left out; links are listed as
    // themselves; a folder comes before its contents, level by level.
    QCOMPARE(names.first(), QStringLiteral("target.txt"));
    QVERIFY(!names.contains("tree/.hidden"));
    QVERIFY(names.contains("tree/outside-link"));
    QVERIFY(names.contains("tree/sub/up"));
    QVERIFY(names.indexOf("tree") < names.indexOf("tree/sub"));
    QVERIFY(names.indexOf("tree/sub") < names.indexOf("tree/sub/one.txt"));
    QVERIFY(names.indexOf("tree/A.txt") < names.indexOf("tree/sub/deeper"));
    QVERIFY(names.indexOf("tree/sub/deeper") < names.indexOf("tree/sub/deeper/two.txt"));
    QCOMPARE(names.size(), 10);

    QList<FolderItem> files;
    PopulateFilesFromFolder(FolderItem(path("tree")), files, true, false, true);
    QCOMPARE(files.size(), 7); // five files, two links
}

void tst_FolderItemExtension::populateKeepsCaseDifferingNames()
{
    QList<FolderItem> list;
    PopulateFilesFromFolder(FolderItem(path("tree")), list, false, false, true);
    const QStringList names = relativeNames(list, m_dir->path());
    QVERIFY(names.contains("tree/A.txt"));
    QVERIFY(names.contains("tree/a.txt"));
}

void tst_FolderItemExtension::populateStopsLinkCycles()
{
    // Following links: "up" leads back to the root, which is not visited again; the outside link
    // gives its target.
    QList<FolderItem> list;
    PopulateFilesFromFolder(FolderItem(path("tree")), list, true, true, false);
    const QStringList names = relativeNames(list, m_dir->path());
    QCOMPARE(names.count("tree"), 1);
    QVERIFY(names.contains("target.txt"));
    QVERIFY(!names.contains("tree/sub/up"));
    QCOMPARE(names.size(), 9);
}

void tst_FolderItemExtension::populateHiddenAndFileRoots()
{
    QList<FolderItem> list;
    PopulateFilesFromFolder(FolderItem(path("tree/.hidden")), list, false, true, true);
    QVERIFY(list.isEmpty());
    PopulateFilesFromFolder(FolderItem(path("tree/A.txt")), list, false, true, true);
    QCOMPARE(list.size(), 1);
    PopulateFilesFromFolder(FolderItem(), list, true, true, true);
    PopulateFilesFromFolder(FolderItem(path("nothing")), list, true, true, true);
    QCOMPARE(list.size(), 1);
}

void tst_FolderItemExtension::copyFolderTree()
{
    QVERIFY(QDir(m_dir->path()).mkdir("out"));
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub")), FolderItem(path("out")), true, true, "copied"), qint64(0));
    QCOMPARE(readFile(path("out/copied/one.txt")), QByteArray("one"));
    QCOMPARE(readFile(path("out/copied/deeper/two.txt")), QByteArray("two"));
    QVERIFY(QFileInfo(path("out/copied/up")).isSymLink());
    // Copying again merges into the existing folder.
    writeFile(path("tree/sub/one.txt"), "one again");
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub")), FolderItem(path("out")), true, true, "copied"), qint64(0));
    QCOMPARE(readFile(path("out/copied/one.txt")), QByteArray("one again"));
}

void tst_FolderItemExtension::copyIntoItselfIsRefused()
{
    const qint64 refused = FolderItem::OtherErrorBase + EINVAL;
    // Into its own sub-folder, into itself, onto itself, and through a link to itself.
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub")), FolderItem(path("tree/sub/deeper")), true, true), refused);
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree")), FolderItem(path("tree")), true, true), refused);
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub")), FolderItem(path("tree")), true, true), refused);
    QVERIFY(QFile::link(path("tree/sub"), path("linkToSub")));
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub")), FolderItem(path("linkToSub")), true, true, "again"), refused);
    QVERIFY(!QFileInfo::exists(path("tree/sub/deeper/sub")));
    QVERIFY(!QFileInfo::exists(path("tree/sub/again")));
    // A folder beside it, whose name starts the same, is no part of it.
    QVERIFY(QDir(m_dir->path()).mkpath("tree/subway"));
    QCOMPARE(CopyFileorFolder(FolderItem(path("tree/sub/deeper")), FolderItem(path("tree/subway")), true, true), qint64(0));
    QCOMPARE(readFile(path("tree/subway/deeper/two.txt")), QByteArray("two"));
}

void tst_FolderItemExtension::copyOverwriteReplacesFile()
{
    QCOMPARE(CopyFileorFolder(FolderItem(path("target.txt")), FolderItem(path("tree/sub")), true, true), qint64(0));
    writeFile(path("target.txt"), "new target");
    QCOMPARE(CopyFileorFolder(FolderItem(path("target.txt")), FolderItem(path("tree/sub")), true, true), qint64(0));
    QCOMPARE(readFile(path("tree/sub/target.txt")), QByteArray("new target"));
}

void tst_FolderItemExtension::failedOverwriteKeepsOldFile()
{
    // Reading this file fails with an I/O error once the copy has started.
    const FolderItem unreadable("/proc/self/mem");
    if (!unreadable.exists())
        QSKIP("needs /proc");
    const qint64 result = CopyFileorFolder(unreadable, FolderItem(path("tree/A.txt")), true, true);
    QVERIFY(result != 0);
    QCOMPARE(readFile(path("tree/A.txt")), QByteArray("upper"));
    QVERIFY(!RetrieveFolderItemErrMsg(result, true).isEmpty());
}

void tst_FolderItemExtension::deleteFolderTree()
{
    QCOMPARE(DeleteFolderQOZ(FolderItem(path("tree"))), qint64(0));
    QVERIFY(!QFileInfo::exists(path("tree")));
    // The targets of the links inside stay.
    QCOMPARE(readFile(path("target.txt")), QByteArray("target"));
    // A single file is removed; a missing item is nothing to do.
    QCOMPARE(DeleteFolderQOZ(FolderItem(path("target.txt"))), qint64(0));
    QVERIFY(!QFileInfo::exists(path("target.txt")));
    QCOMPARE(DeleteFolderQOZ(FolderItem(path("nothing"))), qint64(0));
    QVERIFY(IconQOZ(FolderItem(path("nothing")), 32).isNull());
}

void tst_FolderItemExtension::deleteRemovesLinkNotTarget()
{
    QVERIFY(QFile::link(path("tree/sub"), path("sub-link")));
    QCOMPARE(DeleteFolderQOZ(FolderItem(path("sub-link"))), qint64(0));
    QVERIFY(!QFileInfo(path("sub-link")).isSymLink());
    QCOMPARE(readFile(path("tree/sub/one.txt")), QByteArray("one"));
    QCOMPARE(readFile(path("tree/sub/deeper/two.txt")), QByteArray("two"));
}

void tst_FolderItemExtension::errorMessages_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("104") << qint64(104) << "FileInUse (Code 104)." << "The file is in use.";
    QTest::newRow("101") << qint64(101) << "FileNotFound (Code 101)." << "The file was not found.";
    QTest::newRow("-34") << qint64(-34) << "No space left on disk (Code -34)." << "The destination disk was full.";
    QTest::newRow("-5000") << qint64(-5000) << "Access denied (-5000)."
                           << "The current user does not have the applicable permissions to the file.";
    QTest::newRow("0") << qint64(0) << "Unknown File System Error (Code 0)." << "";
    QTest::newRow("7") << qint64(7) << "Unknown File System Error (Code 7)." << "";
    QTest::newRow("-36") << qint64(-36) << "Unknown File System Error (Code -36)." << "";
}

void tst_FolderItemExtension::errorMessages()
{
    QFETCH(qint64, number);
    QFETCH(QString, headline);
    QFETCH(QString, explanation);
    QCOMPARE(RetrieveFolderItemErrMsg(number, true), headline);
    const QString full = explanation.isEmpty() ? headline : headline + LineEndQOZ() + LineEndQOZ() + explanation;
    QCOMPARE(RetrieveFolderItemErrMsg(number, false), full);
}

void tst_FolderItemExtension::fileSizes_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<QString>("withDecimal");
    QTest::addColumn<QString>("withoutDecimal");
    QTest::newRow("0") << 0.0 << qint64(0) << "0 bytes" << "0 bytes";
    QTest::newRow("1") << 1.0 << qint64(0) << "1 byte" << "1 byte";
    QTest::newRow("999") << 999.0 << qint64(0) << "999 bytes" << "999 bytes";
    QTest::newRow("1000") << 1000.0 << qint64(0) << "1 KB" << "1 KB";
    QTest::newRow("1499") << 1499.0 << qint64(0) << "1 KB" << "1 KB";
    QTest::newRow("1600") << 1600.0 << qint64(0) << "2 KB" << "2 KB";
    QTest::newRow("999999") << 999999.0 << qint64(0) << "1,000 KB" << "1,000 KB";
    QTest::newRow("1940000") << 1940000.0 << qint64(0) << "1.9 MB" << "1 MB";
    QTest::newRow("1960000") << 1960000.0 << qint64(0) << "2 MB" << "2 MB";
    QTest::newRow("2.5e9") << 2.5e9 << qint64(0) << "2.5 GB" << "2 GB";
    QTest::newRow("5e15") << 5e15 << qint64(0) << "5,000 TB" << "5,000 TB";
    QTest::newRow("1000 binary") << 1000.0 << qint64(-1) << "1,000 bytes" << "1,000 bytes";
    QTest::newRow("1024 binary") << 1024.0 << qint64(-1) << "1 KiB" << "1 KiB";
    QTest::newRow("2^20 binary") << 1048576.0 << qint64(-1) << "1 MiB" << "1 MiB";
    QTest::newRow("1.5 MiB") << 1572864.0 << qint64(-1) << "1.5 MiB" << "1 MiB";
    QTest::newRow("-2048") << -2048.0 << qint64(0) << "2 KB" << "2 KB";
    QTest::newRow("-1") << -1.0 << qint64(4) << "--" << "--";
    QTest::newRow("500 MB") << 500.0 << qint64(4) << "0 MB" << "0 MB";
    QTest::newRow("bad unit") << 500.0 << qint64(10) << "" << "";
}

void tst_FolderItemExtension::fileSizes()
{
    QFETCH(double, bytes);
    QFETCH(qint64, unit);
    QFETCH(QString, withDecimal);
    QFETCH(QString, withoutDecimal);
    QCOMPARE(FormatFileSize(bytes, unit, true), withDecimal);
    QCOMPARE(FormatFileSize(bytes, unit, false), withoutDecimal);
}

void tst_FolderItemExtension::pathText()
{
    const FolderItem file(path("tree/A.txt"));
    QCOMPARE(PathQOZ(file, false), QDir::toNativeSeparators(path("tree/A.txt")));

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const FolderItem inHome = FolderItem(documents).parent().child("lib.tk3");
    QDir(documents).removeRecursively();
    // Without a documents folder there is no home to abbreviate.
    QCOMPARE(PathQOZ(inHome, true), inHome.nativePath());
    QVERIFY(QDir().mkpath(documents));
    QCOMPARE(PathQOZ(inHome, true), QStringLiteral("~/lib.tk3"));
    QCOMPARE(PathQOZ(FolderItem("/elsewhere/lib.tk3"), true), QDir::toNativeSeparators("/elsewhere/lib.tk3"));
    const FolderItem besideHome(FolderItem(documents).parent().path() + "ex/lib.tk3");
    QCOMPARE(PathQOZ(besideHome, true), besideHome.nativePath());

    QTest::ignoreMessage(QtWarningMsg, "Failed to get native path for file: ");
    QCOMPARE(PathQOZ(FolderItem(), false), QString());
}

void tst_FolderItemExtension::sameFile()
{
    QVERIFY(IsSameFileQOZ(FolderItem(path("tree/A.txt")), FolderItem(path("tree/sub/../A.txt"))));
    QVERIFY(!IsSameFileQOZ(FolderItem(path("tree/A.txt")), FolderItem(path("tree/a.txt"))));
    QVERIFY(!IsSameFileQOZ(FolderItem(path("tree/outside-link")), FolderItem(path("target.txt"))));
    QVERIFY(!IsSameFileQOZ(FolderItem(), FolderItem(path("target.txt"))));
    QVERIFY(!IsSameFileQOZ(FolderItem(path("target.txt")), FolderItem()));
}

void tst_FolderItemExtension::unixPaths()
{
    const QString home = QDir::homePath();
    QCOMPARE(UNIXPathToAbsoluteQOZ("~"), home);
    QCOMPARE(UNIXPathToAbsoluteQOZ("~/Documents"), home + "/Documents");
    QCOMPARE(UNIXPathToAbsoluteQOZ("~ann/x"), home + "ann/x");
    QCOMPARE(UNIXPathToAbsoluteQOZ("/a/~b"), QStringLiteral("/a/~b"));
    QCOMPARE(UNIXPathToFolderItemQOZ("~/x").path(), QDir::cleanPath(home + "/x"));
}

void tst_FolderItemExtension::heldLockFileJudgesTheName_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("expected");
    using R = HeldLockFile::Result;
    QTest::newRow("nothing") << "nothing" << int(R::Taken);
    QTest::newRow("an empty file") << "empty" << int(R::Taken);
    QTest::newRow("a file holding hello") << "hello" << int(R::Taken);
    QTest::newRow("an ended process's lock") << "ended" << int(R::Taken);
    QTest::newRow("a large file") << "large" << int(R::Taken);
    QTest::newRow("held by another lock of this process") << "held here" << int(R::HeldElsewhere);
    QTest::newRow("held by a QLockFile") << "QLockFile" << int(R::HeldElsewhere);
    QTest::newRow("held by a killed-to-be holder") << "held raw" << int(R::HeldElsewhere);
    QTest::newRow("a link to an ended lock") << "link to ended" << int(R::Taken);
    QTest::newRow("a link to a held lock") << "link to held" << int(R::HeldElsewhere);
    QTest::newRow("a link to nothing") << "link to nothing" << int(R::NotALockFile);
    QTest::newRow("a second name of an ended lock") << "second name" << int(R::Taken);
    QTest::newRow("a second name of a held lock") << "second name held" << int(R::HeldElsewhere);
    QTest::newRow("a named pipe") << "pipe" << int(R::NotALockFile);
    QTest::newRow("a folder") << "folder" << int(R::NotALockFile);
    QTest::newRow("a socket") << "socket" << int(R::NotALockFile);
    QTest::newRow("a link to /dev/zero") << "link to device" << int(R::NotALockFile);
    QTest::newRow("a link to a named pipe") << "link to pipe" << int(R::NotALockFile);
}

void tst_FolderItemExtension::heldLockFileJudgesTheName()
{
    QFETCH(QString, what);
    QFETCH(int, expected);
    const QString name = path("the.lock");
    const QString beside = path("beside.lock");
    const QByteArray ended = "999999\nstackhaven\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    std::unique_ptr<HeldLockFile> other;
    std::unique_ptr<QLockFile> older;
    std::unique_ptr<RawHolder> raw;
    int socketDescriptor = -1;
    if (what == "empty") {
        writeFile(name, {});
    } else if (what == "hello") {
        writeFile(name, "hello");
    } else if (what == "ended") {
        writeFile(name, ended);
    } else if (what == "large") {
        writeFile(name, QByteArray(1 << 20, 'x'));
    } else if (what == "held here") {
        other = std::make_unique<HeldLockFile>(name);
        QCOMPARE(other->tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::Taken);
    } else if (what == "QLockFile") {
        older = std::make_unique<QLockFile>(name);
        QVERIFY(older->tryLock(0));
        // The lines a holder writes are the ones an older build's lock writes.
        QCOMPARE(readFile(name), HeldLockFile::HolderLines());
    } else if (what == "held raw") {
        raw = std::make_unique<RawHolder>(name);
        QVERIFY(raw->descriptor >= 0);
    } else if (what == "link to ended") {
        writeFile(beside, ended);
        QVERIFY(QFile::link(beside, name));
    } else if (what == "link to held") {
        raw = std::make_unique<RawHolder>(beside);
        QVERIFY(raw->descriptor >= 0);
        QVERIFY(QFile::link(beside, name));
    } else if (what == "link to nothing") {
        QVERIFY(QFile::link(beside, name));
    } else if (what == "second name" || what == "second name held") {
        writeFile(beside, ended);
        QCOMPARE(::link(QFile::encodeName(beside).constData(), QFile::encodeName(name).constData()), 0);
        if (what == "second name held") {
            raw = std::make_unique<RawHolder>(beside);
            QVERIFY(raw->descriptor >= 0);
        }
    } else if (what == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    } else if (what == "folder") {
        QVERIFY(QDir().mkdir(name));
    } else if (what == "socket") {
        socketDescriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Bound by its name in its folder, from inside that folder: a socket's address holds
        // about a hundred bytes, fewer than the folder's path may have where the checkout lies deep.
        const QFileInfo socketPath(name);
        const QByteArray native = QFile::encodeName(socketPath.fileName());
        QVERIFY(native.size() < qsizetype(sizeof(address.sun_path)));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(socketPath.path()));
        const int bound = ::bind(socketDescriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(bound, 0);
    } else if (what == "link to device") {
        QVERIFY(QFile::link("/dev/zero", name));
    } else if (what == "link to pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(beside).constData(), 0600), 0);
        QVERIFY(QFile::link(beside, name));
    }
    const QString atName = standing(name);
    const QString atBeside = standing(beside);

    HeldLockFile lock(name);
    QCOMPARE(int(lock.tryLock(HeldLockFile::Contents::WriteHolder)), expected);
    QCOMPARE(lock.isLocked(), expected == int(HeldLockFile::Result::Taken));
    // What a link leads to, or a file's other name, is never written nor removed.
    QCOMPARE(standing(beside), atBeside);
    if (lock.isLocked()) {
        // A file of its own at the name, giving its holder.
        QVERIFY(standing(name).startsWith("file "));
        const QByteArray lines = readFile(name);
        QCOMPARE(lines, HeldLockFile::HolderLines());
        QCOMPARE(lines.left(lines.indexOf('\n')), QByteArray::number(QCoreApplication::applicationPid()));
        // A QLockFile (an older build) finds it held, and so does a second lock here.
        QLockFile reader(name);
        reader.setStaleLockTime(0);
        QVERIFY(!reader.tryLock(0));
        QCOMPARE(reader.error(), QLockFile::LockFailedError);
        HeldLockFile second(name);
        QCOMPARE(second.tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::HeldElsewhere);
        QCOMPARE(readFile(name), lines);
        lock.release();
        QCOMPARE(standing(name), QStringLiteral("nothing"));
    } else {
        QCOMPARE(standing(name), atName);
    }
    QCOMPARE(standing(beside), atBeside);
    if (socketDescriptor >= 0)
        ::close(socketDescriptor);
}

void tst_FolderItemExtension::heldLockFileReleasesOnlyItsOwnName()
{
    const QString name = path("the.lock");
    HeldLockFile lock(name);
    QCOMPARE(lock.tryLock(HeldLockFile::Contents::Untouched), HeldLockFile::Result::Taken);
    QCOMPARE(readFile(name), QByteArray());
    // Another file put in its place (by hand, or by a program that judged it otherwise) stays.
    writeFile(path("replacement"), "replacement");
    QCOMPARE(::rename(QFile::encodeName(path("replacement")).constData(), QFile::encodeName(name).constData()), 0);
    const QString replaced = standing(name);
    lock.release();
    QVERIFY(!lock.isLocked());
    QCOMPARE(standing(name), replaced);
    // Once released the name may be taken again, by this object or another.
    HeldLockFile again(name);
    QCOMPARE(again.tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::Taken);
    QCOMPARE(lock.tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::HeldElsewhere);
    again.release();
    QCOMPARE(lock.tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::Taken);
}

void tst_FolderItemExtension::heldLockFileWaitsForTheHolder_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QString>("ends");
    QTest::addColumn<int>("expected");
    using R = HeldLockFile::Result;
    QTest::newRow("the holder quits") << "lock" << "quits" << int(R::Taken);
    QTest::newRow("the holder is killed") << "raw" << "is killed" << int(R::Taken);
    QTest::newRow("the holder through a link is killed") << "link" << "is killed" << int(R::Taken);
    QTest::newRow("a new holder took the name first") << "lock" << "is followed" << int(R::Taken);
    QTest::newRow("a pipe stands there once the holder is killed") << "raw" << "leaves a pipe" << int(R::NotALockFile);
}

void tst_FolderItemExtension::heldLockFileWaitsForTheHolder()
{
    QFETCH(QString, holder);
    QFETCH(QString, ends);
    QFETCH(int, expected);
    const QString name = path("the.lock");
    const QString beside = path("beside.lock");
    HeldLockFile waiter(name);
    std::future<HeldLockFile::Result> waited;
    // Declared after the wait: whatever fails, the holders let go first and the wait returns.
    std::unique_ptr<HeldLockFile> lock;
    std::unique_ptr<RawHolder> follower;
    std::unique_ptr<RawHolder> raw;
    if (holder == "lock") {
        lock = std::make_unique<HeldLockFile>(name);
        QCOMPARE(lock->tryLock(HeldLockFile::Contents::WriteHolder), HeldLockFile::Result::Taken);
    } else {
        raw = std::make_unique<RawHolder>(holder == "link" ? beside : name);
        QVERIFY(raw->descriptor >= 0);
        if (holder == "link")
            QVERIFY(QFile::link(beside, name));
    }
    const QString atBeside = standing(beside);
    const QString atName = standing(name);
    waited = std::async(std::launch::async, [&waiter] { return waiter.waitForLock(HeldLockFile::Contents::WriteHolder); });
    // It waits for as long as the holder holds, and changes nothing meanwhile.
    QCOMPARE(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    QCOMPARE(standing(name), atName);
    if (ends == "quits") {
        lock->release();
    } else if (ends == "is followed") {
        // A start put a lock file of its own at the name before the holder let go: the waiter
        // wakes to a name that names another file, and waits on for that one.
        follower = std::make_unique<RawHolder>(path("follower.lock"));
        QVERIFY(follower->descriptor >= 0);
        QCOMPARE(::rename(QFile::encodeName(path("follower.lock")).constData(), QFile::encodeName(name).constData()), 0);
        lock->release();
        QCOMPARE(waited.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        follower->letGo();
    } else if (ends == "leaves a pipe") {
        QCOMPARE(::unlink(QFile::encodeName(name).constData()), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        raw->letGo();
    } else {
        raw->letGo();
    }
    QCOMPARE(waited.wait_for(std::chrono::milliseconds(TestSupport::TimeBound(10000))), std::future_status::ready);
    QCOMPARE(int(waited.get()), expected);
    QCOMPARE(standing(beside), atBeside);
    if (expected == int(HeldLockFile::Result::Taken)) {
        QVERIFY(waiter.isLocked());
        QCOMPARE(readFile(name), HeldLockFile::HolderLines());
        if (ends == "is killed" && holder == "raw")
            QCOMPARE(standing(name).section(' ', 0, 1), atName.section(' ', 0, 1)); // the same file
    } else {
        QVERIFY(!waiter.isLocked());
        QCOMPARE(standing(name), QStringLiteral("pipe"));
    }
}

namespace {

int openDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

// Whether an open file of the file other than the probe's own holds its flock.
bool lockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace

// 10,000 takes and releases over 500 documents, a shared second take among them, leave the
// program's descriptors and the runtime folder's entries as they were.
void tst_FolderItemExtension::documentLocksLeaveNothingBehind()
{
    const QString runtime = OwnRuntimeFolder();
    if (runtime.isEmpty())
        QSKIP("No usable runtime folder: the path's lock files cannot be counted.");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<FolderItem> documents;
    for (int i = 0; i < 500; ++i) {
        const QString path = dir.filePath(QStringLiteral("doc%1.tk3").arg(i));
        writeFile(path, "a document");
        documents << FolderItem(path);
    }
    const QStringList entriesBefore = QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const int descriptorsBefore = openDescriptors();
    for (int round = 0; round < 10000; ++round) {
        const FolderItem& document = documents.at(round % documents.size());
        DocumentLock lock = DocumentLock::Take(document);
        QVERIFY(!lock.IsRefused());
        QVERIFY(lock.IsFor(document));
        if (round % 7 == 0) {
            // Taken again in the program: shared, not refused.
            DocumentLock again = DocumentLock::Take(document);
            QVERIFY(!again.IsRefused());
            QVERIFY(!DocumentLock::ShownElsewhere(document));
        }
        if (round % 500 == 0)
            QVERIFY(lockedElsewhere(document.path()));
        lock.Release();
    }
    QCOMPARE(openDescriptors(), descriptorsBefore);
    QCOMPARE(QDir(runtime).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), entriesBefore);
    for (const FolderItem& document : std::as_const(documents))
        QVERIFY(!lockedElsewhere(document.path()));
}

// A document locked by another open file (another program's) is refused and counts as shown
// elsewhere; a program started from the holder does not hold the lock once the holder let go; a
// named pipe at a document's name is never waited at.
void tst_FolderItemExtension::documentLockIsNoOtherProgramsAndNeverWaits()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("doc.tk3"));
    writeFile(path, "a document");
    const FolderItem document(path);
    {
        const int other = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        QVERIFY(DocumentLock::Take(document).IsRefused());
        QVERIFY(DocumentLock::ShownElsewhere(document));
        ::close(other);
    }
    QVERIFY(!DocumentLock::ShownElsewhere(document));

    DocumentLock lock = DocumentLock::Take(document);
    QVERIFY(!lock.IsRefused());
    QVERIFY(lockedElsewhere(path));
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(child.waitForStarted());
    lock.Release();
    QVERIFY(!lockedElsewhere(path));
    child.kill();
    child.waitForFinished();

    const QString pipe = dir.filePath(QStringLiteral("pipe.tk3"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    DocumentLock atPipe = DocumentLock::Take(FolderItem(pipe));
    QVERIFY(!atPipe.IsRefused());
    QVERIFY(!DocumentLock::ShownElsewhere(FolderItem(pipe)));
}

QTEST_MAIN(tst_FolderItemExtension)
#include "tst_FolderItemExtension.moc"

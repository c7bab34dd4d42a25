#include "FolderItemExtension.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>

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

QTEST_MAIN(tst_FolderItemExtension)
#include "tst_FolderItemExtension.moc"

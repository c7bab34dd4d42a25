#include "SmartFolderItemQOZ.h"

#include "XMLCoding.h"
#include "XMLData.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString storedText(const QByteArray& rel, const QString& url, const QString& shell, const QString& path,
                   const QString& backup, const QByteArray& bookmark)
{
    const auto enc = [](const QByteArray& bytes) { return QString::fromLatin1(XMLCoding::EncodingToURL(bytes)); };
    return QStringLiteral("<?xml version=\"1.0\"?><root><rel_data>%1</rel_data><url_path>%2</url_path>"
                          "<shell_path>%3</shell_path><path>%4</path><backup_file_name>%5</backup_file_name>"
                          "<mac_bookmark_data>%6</mac_bookmark_data></root>")
        .arg(enc(rel), enc(url.toUtf8()), enc(shell.toUtf8()), enc(path.toUtf8()), enc(backup.toUtf8()), enc(bookmark));
}

} // namespace

class tst_SmartFolderItemQOZ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void createFromNothing();
    void createFromFile();
    void createFromMissingFile();
    void roundTrip();
    void roundTripFindsFileAfterMove();
    void laterLocatorWinsWhenEarlierFails();
    void foreignRelativeDataIsOpaque();
    void bookmarkDataWrittenBackUnchanged();
    void updateFromFile();
    void plainPathText();
    void storedTextVariants();
    void notFound();
    void caseDifferingNames();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void tst_SmartFolderItemQOZ::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The program lives in program/, its data beside it in program/data.
    QVERIFY(QDir().mkpath(path("program/data")));
    writeFile(path("program/app"), "");
    writeFile(path("program/data/Library ü #1.tk3"), "library");
    FolderItem::setExecutableFileOverride(FolderItem(path("program/app")));
}

void tst_SmartFolderItemQOZ::cleanup()
{
    FolderItem::setExecutableFileOverride(FolderItem());
}

void tst_SmartFolderItemQOZ::createFromNothing()
{
    QVERIFY(!SmartFolderItemQOZ::Create(QString()));
    QVERIFY(!SmartFolderItemQOZ::Create(FolderItem()));
}

void tst_SmartFolderItemQOZ::createFromFile()
{
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const auto reference = SmartFolderItemQOZ::Create(file);
    QVERIFY(reference);
    QCOMPARE(reference->LocatePath, file.nativePath());
    QCOMPARE(reference->LocateShellPath, file.nativePath());
    QCOMPARE(reference->LocateURLPath, file.urlPath());
    QCOMPARE(reference->BackupFileName, QStringLiteral("Library ü #1.tk3"));
    QVERIFY(!reference->LocateRelativeData.isEmpty());
    QCOMPARE(SmartFolderItemQOZ::FileForRelativeData(reference->LocateRelativeData), file);
    QCOMPARE(reference->GetFile(), file);
    QVERIFY(reference->GetFileExists());
    QCOMPARE(reference->GetFileDisplayName(), QStringLiteral("Library ü #1.tk3"));
    QVERIFY(!reference->GetFileKind().isEmpty());
}

void tst_SmartFolderItemQOZ::createFromMissingFile()
{
    const FolderItem missing(path("program/data/gone.tk3"));
    const auto reference = SmartFolderItemQOZ::Create(missing);
    QCOMPARE(reference->LocatePath, missing.nativePath());
    QVERIFY(!reference->GetFileExists());
    QCOMPARE(reference->GetFileDisplayName(), QStringLiteral("gone.tk3"));
    const QImage fallback(4, 4, QImage::Format_ARGB32);
    QCOMPARE(reference->GetFileIcon(32, fallback), fallback);
}

void tst_SmartFolderItemQOZ::roundTrip()
{
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const QString xml = SmartFolderItemQOZ::Create(file)->GetXML();
    const XMLData stored = XMLData::CreateFromString(xml, false);
    QCOMPARE(stored.GetElementName(), QStringLiteral("root"));
    QCOMPARE(stored.GetURLDecodedString("path", {}, false), file.nativePath());
    QCOMPARE(stored.GetURLDecodedString("backup_file_name", {}, false), QStringLiteral("Library ü #1.tk3"));
    // Every value is percent-encoded: no raw blank or non-ASCII character in the text.
    QVERIFY(!xml.contains(QStringLiteral("ü")));
    QVERIFY(!xml.contains(QStringLiteral("Library ")));

    const auto back = SmartFolderItemQOZ::Create(xml);
    QVERIFY(back);
    QCOMPARE(back->GetFile(), file);
    QVERIFY(back->GetFileExists());
}

void tst_SmartFolderItemQOZ::roundTripFindsFileAfterMove()
{
    // The program folder moves with its data: the paths are stale, the relative locator finds it.
    const QString xml = SmartFolderItemQOZ::Create(FolderItem(path("program/data/Library ü #1.tk3")))->GetXML();
    QVERIFY(QDir(m_dir->path()).rename("program", "moved"));
    FolderItem::setExecutableFileOverride(FolderItem(path("moved/app")));

    const auto back = SmartFolderItemQOZ::Create(xml);
    const FolderItem moved(path("moved/data/Library ü #1.tk3"));
    QCOMPARE(back->GetFile(), moved);
    // Bound to the new place: the locators now describe it.
    QCOMPARE(back->LocatePath, moved.nativePath());
    const auto again = SmartFolderItemQOZ::Create(back->GetXML());
    QCOMPARE(XMLData::CreateFromString(back->GetXML(), false).GetURLDecodedString("path", {}, false), moved.nativePath());
    QCOMPARE(again->GetFile(), moved);
}

void tst_SmartFolderItemQOZ::laterLocatorWinsWhenEarlierFails()
{
    // The program moved away from its data: the relative locator names nothing, the native path
    // still finds the file.
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const QString xml = SmartFolderItemQOZ::Create(file)->GetXML();
    QVERIFY(QDir().mkpath(path("elsewhere")));
    FolderItem::setExecutableFileOverride(FolderItem(path("elsewhere/app")));
    const auto back = SmartFolderItemQOZ::Create(xml);
    QCOMPARE(back->GetFile(), file);
    // The new relative locator is taken from where the file is now.
    QCOMPARE(SmartFolderItemQOZ::FileForRelativeData(back->LocateRelativeData), file);
}

void tst_SmartFolderItemQOZ::foreignRelativeDataIsOpaque()
{
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const QByteArray foreign = QByteArray::fromHex("000000d0626f6f6b0001ff80");
    const auto reference = SmartFolderItemQOZ::Create(storedText(foreign, {}, {}, file.nativePath(), {}, {}));
    QVERIFY(SmartFolderItemQOZ::FileForRelativeData(foreign).isNull());
    QCOMPARE(reference->GetFile(), file);

    // With nothing else to go on the reference resolves to nothing, quietly.
    const auto opaque = SmartFolderItemQOZ::Create(storedText(foreign, {}, {}, {}, "old.tk3", {}));
    QVERIFY(opaque->GetFile().isNull());
    QVERIFY(!opaque->GetFileExists());
    QCOMPARE(opaque->GetFileDisplayName(), QStringLiteral("old.tk3"));
    QCOMPARE(opaque->LocateRelativeData, foreign);
}

void tst_SmartFolderItemQOZ::bookmarkDataWrittenBackUnchanged()
{
    const QByteArray bookmark = QByteArray::fromHex("626f6f6b00ff10fe2025");
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const auto reference = SmartFolderItemQOZ::Create(storedText({}, {}, {}, file.nativePath(), {}, bookmark));
    QCOMPARE(reference->LocateMacBookmarkData, bookmark);
    const QString xml = reference->GetXML();
    QCOMPARE(XMLData::CreateFromString(xml, false).GetURLDecodedBytes("mac_bookmark_data", {}), bookmark);
    QCOMPARE(reference->DuplicateMe()->LocateMacBookmarkData, bookmark);
    QCOMPARE(SmartFolderItemQOZ::Create(xml)->LocateMacBookmarkData, bookmark);
}

void tst_SmartFolderItemQOZ::updateFromFile()
{
    writeFile(path("other.txt"), "other");
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const auto reference = SmartFolderItemQOZ::Create(file);
    reference->LocateMacBookmarkData = "mark";
    reference->UpdateFromFile(FolderItem(path("missing.txt")));
    QCOMPARE(reference->LocatePath, file.nativePath());
    reference->UpdateFromFile(FolderItem(path("other.txt")));
    QCOMPARE(reference->LocatePath, FolderItem(path("other.txt")).nativePath());
    QCOMPARE(reference->BackupFileName, QStringLiteral("other.txt"));
    QCOMPARE(reference->LocateMacBookmarkData, QByteArray("mark"));

    const auto copy = reference->DuplicateMe();
    QCOMPARE(copy->GetFile(), FolderItem(path("other.txt")));
    QCOMPARE(copy->LocatePath, reference->LocatePath);
}

void tst_SmartFolderItemQOZ::plainPathText()
{
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const auto found = SmartFolderItemQOZ::Create(file.nativePath());
    QCOMPARE(found->GetFile(), file);
    QCOMPARE(found->LocatePath, file.nativePath());
    QCOMPARE(found->LocateURLPath, file.urlPath());

    const auto missing = SmartFolderItemQOZ::Create(path("program/data/nothing.tk3"));
    QVERIFY(missing->LocatePath.isEmpty());
    QVERIFY(missing->LocateURLPath.isEmpty());
    QVERIFY(missing->LocateShellPath.isEmpty());
    QVERIFY(missing->LocateRelativeData.isEmpty());
    QCOMPARE(missing->BackupFileName, QStringLiteral("nothing.tk3"));
}

void tst_SmartFolderItemQOZ::storedTextVariants()
{
    const FolderItem file(path("program/data/Library ü #1.tk3"));
    const QString encodedPath = QString::fromLatin1(XMLCoding::EncodingToURL(file.nativePath().toUtf8()));
    // Another root name, the elements in another order, an extra element, no declaration.
    const auto reordered = SmartFolderItemQOZ::Create(
        QStringLiteral("<data><extra>1</extra><path>%1</path><rel_data/></data>").arg(encodedPath));
    QCOMPARE(reordered->GetFile(), file);

    const auto empty = SmartFolderItemQOZ::Create(QStringLiteral("<root><other>x</other></root>"));
    QVERIFY(empty);
    QVERIFY(empty->GetFile().isNull());
    QVERIFY(empty->LocatePath.isEmpty());
    QCOMPARE(empty->GetFileDisplayName(), QStringLiteral("unknown"));
    QCOMPARE(empty->GetFileKind(), QStringLiteral("unknown"));
}

void tst_SmartFolderItemQOZ::notFound()
{
    const auto reference = SmartFolderItemQOZ::Create(
        storedText({}, QStringLiteral("file:///nowhere/x.tk3"), QStringLiteral("/nowhere/x.tk3"),
                   QStringLiteral("/nowhere/x.tk3"), QStringLiteral("x.tk3"), {}));
    QVERIFY(!reference->GetFileExists());
    QCOMPARE(reference->GetFileDisplayName(), QStringLiteral("x.tk3"));
    // A locator with a NUL is skipped.
    const auto withNul = SmartFolderItemQOZ::Create(QStringLiteral("<root/>"));
    withNul->LocatePath = path("program/data/Library ü #1.tk3") + QChar(0) + "x";
    withNul->LocateShellPath = withNul->LocatePath;
    QVERIFY(withNul->GetFile().isNull());
}

void tst_SmartFolderItemQOZ::caseDifferingNames()
{
    writeFile(path("program/data/A.txt"), "upper");
    writeFile(path("program/data/a.txt"), "lower");
    const auto upper = SmartFolderItemQOZ::Create(SmartFolderItemQOZ::Create(FolderItem(path("program/data/A.txt")))->GetXML());
    QCOMPARE(upper->GetFile().name(), QStringLiteral("A.txt"));
}

QTEST_MAIN(tst_SmartFolderItemQOZ)
#include "tst_SmartFolderItemQOZ.moc"

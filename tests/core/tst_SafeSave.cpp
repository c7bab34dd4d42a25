#include "CoreBasicUI.h"
#include "FolderItemExtension.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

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

int modeOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

QStringList tempFilesLeft()
{
    return QDir(FolderItem::temporaryFolder().path()).entryList({"QOZTemp-*"}, QDir::Files | QDir::Hidden);
}

} // namespace

class tst_SafeSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tempNameShape();
    void tempNameWithCleanedName();
    void tempInUnusableFolder();
    void tempCreatedPrivate();
    void tempNeverReusesExistingName();

    void applyToNewDestination();
    void applyKeepsDestinationPermissions();
    void failedCopyKeepsOldDestination();
    void leftoverTempIsNotAFailedSave();
    void applyWithoutItems();

    void encodingMarks_data();
    void encodingMarks();
    void saveText_data();
    void saveText();
    void saveKeepsLineEnds();
    void saveKeepsALeadingByteOrderMark_data();
    void saveKeepsALeadingByteOrderMark();
    void saveQuietlyShowsNoMessage();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages;
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
};

void tst_SafeSave::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& message) {
        m_messages.append(message.headline + "\n\n" + message.detail);
    });
}

void tst_SafeSave::cleanup()
{
    CoreBasicUI::SetMsgBoxPresenter({});
}

void tst_SafeSave::tempNameShape()
{
    const FolderItem item = GetTempFolderItemQOZ(false);
    QVERIFY(!item.isNull());
    QVERIFY(!item.exists());
    QVERIFY(QRegularExpression("^QOZTemp-[a-z0-9]{20}$").match(item.name()).hasMatch());
    QCOMPARE(item.parent(), FolderItem::temporaryFolder());
    QVERIFY(GetTempFolderItemQOZ(false).name() != item.name());
}

void tst_SafeSave::tempNameWithCleanedName()
{
    QVERIFY(QRegularExpression("^QOZTemp-[a-z0-9]{20}\\.html$").match(GetTempFolderItemQOZ(false, ".html").name()).hasMatch());
    QVERIFY(QRegularExpression("^QOZTemp-[a-z0-9]{20}a_b_c$").match(GetTempFolderItemQOZ(false, "a:b/c").name()).hasMatch());
}

void tst_SafeSave::tempInUnusableFolder()
{
    writeFile(path("file"), "x");
    QVERIFY(GetTempFolderItemQOZ(true, {}, FolderItem(path("file"))).isNull());
    QVERIFY(GetTempFolderItemQOZ(true, {}, FolderItem(path("nothing"))).isNull());
    const FolderItem inGiven = GetTempFolderItemQOZ(true, ".jpg", FolderItem(m_dir->path()));
    QCOMPARE(inGiven.parent().path(), m_dir->path());
    QVERIFY(inGiven.exists());
}

void tst_SafeSave::tempCreatedPrivate()
{
    const FolderItem item = GetTempFolderItemQOZ(true);
    QVERIFY(item.exists());
    QCOMPARE(item.size(), qint64(0));
    QCOMPARE(modeOf(item.path()), 0600);
    QCOMPARE(modeOf(item.parent().path()), 0700);
    QCOMPARE(item.remove(), qint64(0));
}

void tst_SafeSave::tempNeverReusesExistingName()
{
    // Fill a folder with files and links; every name handed out is new and nothing is touched.
    const FolderItem folder(m_dir->path());
    QSet<QString> taken;
    for (int i = 0; i < 50; ++i) {
        const FolderItem item = GetTempFolderItemQOZ(true, {}, folder);
        QVERIFY(!item.isNull());
        QVERIFY(!taken.contains(item.name()));
        taken.insert(item.name());
        writeFile(item.path(), QByteArray::number(i));
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 50);
}

void tst_SafeSave::applyToNewDestination()
{
    const FolderItem temp = GetTempFolderItemQOZ(true);
    writeFile(temp.path(), "content");
    const FolderItem destination(path("new.txt"));
    QVERIFY(ApplyTempFile(temp, destination, false));
    QCOMPARE(readFile(destination.path()), QByteArray("content"));
    QVERIFY(!temp.exists());
    // A new file gets ordinary permissions, not the temporary file's owner-only ones.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(modeOf(destination.path()), 0666 & ~int(mask));
    QVERIFY(m_messages.isEmpty());
}

void tst_SafeSave::applyKeepsDestinationPermissions()
{
    writeFile(path("old.txt"), "old content");
    QVERIFY(QFile::setPermissions(path("old.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString group = FolderItem(path("old.txt")).group();
    const FolderItem temp = GetTempFolderItemQOZ(true);
    writeFile(temp.path(), "new content");
    QVERIFY(ApplyTempFile(temp, FolderItem(path("old.txt")), false));
    QCOMPARE(readFile(path("old.txt")), QByteArray("new content"));
    QCOMPARE(modeOf(path("old.txt")), 0640);
    QCOMPARE(FolderItem(path("old.txt")).group(), group);
    QVERIFY(!temp.exists());
}

void tst_SafeSave::failedCopyKeepsOldDestination()
{
    // A source that fails with an I/O error once reading starts.
    const FolderItem unreadable("/proc/self/mem");
    if (!unreadable.exists())
        QSKIP("needs /proc");
    writeFile(path("old.txt"), "old content");
    QVERIFY(!ApplyTempFile(unreadable, FolderItem(path("old.txt")), false));
    QCOMPARE(readFile(path("old.txt")), QByteArray("old content"));
    QCOMPARE(m_messages.size(), 1);
    QVERIFY(m_messages.first().startsWith("Failed to copy temporary file to destination file.\n\n"));
    QVERIFY(m_messages.first().contains("\nTo: " + QDir::toNativeSeparators(path("old.txt"))));
    // Nothing is left beside the destination, and a new destination is not left behind empty.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.txt"});
    QVERIFY(!ApplyTempFile(unreadable, FolderItem(path("fresh.txt")), true));
    QVERIFY(!QFileInfo::exists(path("fresh.txt")));
}

void tst_SafeSave::leftoverTempIsNotAFailedSave()
{
    // A readable file that cannot be removed: the save has succeeded, with a warning in the log.
    const FolderItem undeletable("/proc/version");
    if (!undeletable.exists())
        QSKIP("needs /proc");
    writeFile(path("old.txt"), "old content");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to delete temp file: -?\\d+\\(/proc/version\\)$"));
    QVERIFY(ApplyTempFile(undeletable, FolderItem(path("old.txt")), false));
    QCOMPARE(readFile(path("old.txt")), readFile("/proc/version"));
    QVERIFY(m_messages.isEmpty());
}

void tst_SafeSave::applyWithoutItems()
{
    QVERIFY(!ApplyTempFile(FolderItem(path("x")), FolderItem(), false));
    QVERIFY(!ApplyTempFile(FolderItem(), FolderItem(path("x")), false));
    QCOMPARE(m_messages, QStringList({"The destination location could not be found.\n\n",
                                      "The source file could not be found.\n\n"}));
    QVERIFY(!QFileInfo::exists(path("x")));
}

void tst_SafeSave::encodingMarks_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("mark");
    const QByteArray hostUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "FFFE" : "FEFF";
    QTest::newRow("none") << QByteArray() << QByteArray();
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray();
    QTest::newRow("UTF-16BE") << QByteArray("UTF-16BE") << QByteArray("FEFF");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("FFFE");
    QTest::newRow("UTF-32BE") << QByteArray("UTF-32BE") << QByteArray("0000FEFF");
    QTest::newRow("UTF-32LE") << QByteArray("utf-32le") << QByteArray("FFFE0000");
    QTest::newRow("UTF-16") << QByteArray("UTF-16") << hostUtf16;
    QTest::newRow("other") << QByteArray("windows-1252") << QByteArray();
}

void tst_SafeSave::encodingMarks()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, mark);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteEncodingBitsQOZ(buffer, encoding);
    QCOMPARE(buffer.data().toHex().toUpper(), mark);
}

void tst_SafeSave::saveText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << "Hé" << QByteArray("UTF-8") << QByteArray("48C3A9");
    QTest::newRow("UTF-16LE") << "Hi" << QByteArray("UTF-16LE") << QByteArray("FFFE48006900");
    QTest::newRow("UTF-32BE") << "H" << QByteArray("UTF-32BE") << QByteArray("0000FEFF00000048");
    QTest::newRow("empty UTF-8") << "" << QByteArray("UTF-8") << QByteArray();
    QTest::newRow("empty UTF-16BE") << "" << QByteArray("UTF-16BE") << QByteArray("FEFF");
}

void tst_SafeSave::saveText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, bytes);
    writeFile(path("out.txt"), "previous");
    QVERIFY(SaveInfoToFileQOZ(FolderItem(path("out.txt")), text, true, encoding));
    QCOMPARE(readFile(path("out.txt")).toHex().toUpper(), bytes);
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(tempFilesLeft(), QStringList());
}

void tst_SafeSave::saveKeepsLineEnds()
{
    QVERIFY(SaveInfoToFileQOZ(FolderItem(path("out.txt")), "a\nb\r\nc\rd", true));
    QCOMPARE(readFile(path("out.txt")), QByteArray("a\nb\r\nc\rd"));
}

void tst_SafeSave::saveKeepsALeadingByteOrderMark_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("UTF-8") << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF" "ab");
    QTest::newRow("UTF-16LE") << QByteArray("UTF-16LE") << QByteArray("\xFF\xFE\xFF\xFE" "a\0b\0", 8);
}

void tst_SafeSave::saveKeepsALeadingByteOrderMark()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, expected);
    QVERIFY(SaveInfoToFileQOZ(FolderItem(path("mark.txt")), QStringLiteral("\uFEFFab"), true, encoding));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(readFile(path("mark.txt")), expected);
}

void tst_SafeSave::saveQuietlyShowsNoMessage()
{
    // A destination in a missing folder fails, reported to the log only.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Failed to copy temporary file to destination file\\."));
    QVERIFY(!SaveInfoToFileQOZ(FolderItem(path("nofolder/out.txt")), "text", false));
    QVERIFY(m_messages.isEmpty());
    // With messages the same failure is shown.
    QVERIFY(!SaveInfoToFileQOZ(FolderItem(path("nofolder/out.txt")), "text", true));
    QCOMPARE(m_messages.size(), 1);
    // The system's own message follows the explanation, not the headline a second time.
    QVERIFY2(m_messages.first().contains("; " + QString::fromLocal8Bit(std::strerror(ENOENT)) + "\n"),
             qPrintable(m_messages.first()));
    // An encoding that cannot hold the text is an error, not a silently changed file.
    writeFile(path("kept.txt"), "kept");
    QVERIFY(!SaveInfoToFileQOZ(FolderItem(path("kept.txt")), QStringLiteral("日本"), true, "ISO-8859-1"));
    QCOMPARE(readFile(path("kept.txt")), QByteArray("kept"));
    QCOMPARE(m_messages.size(), 2);
    QVERIFY(m_messages.last().startsWith("There was en error writing to the destination file."));
    // Nor can a Unicode encoding hold half a surrogate pair.
    for (const char* unicode : {"UTF-8", "UTF-16LE"}) {
        QVERIFY(!SaveInfoToFileQOZ(FolderItem(path("kept.txt")), QString("a") + QChar(0xD800) + QString("b"), false, unicode));
        QCOMPARE(readFile(path("kept.txt")), QByteArray("kept"));
    }
}

QTEST_MAIN(tst_SafeSave)
#include "tst_SafeSave.moc"

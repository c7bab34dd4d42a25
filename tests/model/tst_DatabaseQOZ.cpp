#include "BlowfishECB.h"
#include "CoreBasicUI.h"
#include "DatabaseQOZ.h"
#include "DocumentPictureSource.h"
#include "FolderItem.h"
#include "Bounded.h"
#include "OtherSQLiteProgram.h"
#include "Unprivileged.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <QScopeGuard>

#include <optional>

#include <xxhash.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

int leftoverTempFiles()
{
    int count = 0;
    for (const FolderItem& item : FolderItem::temporaryFolder().children())
        count += item.name().startsWith(QLatin1String("QOZTemp-")) ? 1 : 0;
    return count;
}

// Fills the container's working database with a small table of rows.
void fill(DatabaseQOZ& db, int rows)
{
    QVERIFY(db.SQLExecuteMultiple({"CREATE TABLE Items (RawID INTEGER PRIMARY KEY, Name TEXT, Pic PICTURE)"}));
    db.TransactionBegin();
    for (int i = 0; i < rows; ++i) {
        DatabaseRow row;
        row.setText("Name", QStringLiteral("Item %1 'quoted'").arg(i));
        row.setBlob("Pic", QByteArray(100, char(i)));
        QVERIFY(db.WorkingDatabase->insertRow("Items", row));
    }
    QVERIFY(db.TransactionCommit());
}

} // namespace

class tst_DatabaseQOZ : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QList<CoreBasicUI::MsgBoxMessage> m_messages;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A saved plain document with n rows at the path.
    void makeDocument(const QString& file, int rows)
    {
        DatabaseQOZ db;
        fill(db, rows);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(file), QString(), true));
    }

private slots:
    void init();
    void cleanup();

    void constructorMakesPrivateWorkingFile();
    void blowfishKnownAnswers();
    void blowfishBlockVectors_data();
    void blowfishBlockVectors();
    void blowfishThreadsGiveTheSameBlocks();
    void blowfishLengths_data();
    void blowfishLengths();
    void decryptKeepsDataZeros();
    void passwordFormRoundTrip();
    void passwordFormOfALargeFile();
    void loadResults_data();
    void loadResults();
    void loadCopiesAndIsolates();
    void loadThroughLinkCopiesTheDocument();
    void keptWorkingCopyOutlivesContainer();
    void digestUnderWayStops_data();
    void digestUnderWayStops();
    void documentDigestFollowsTheBytes_data();
    void documentDigestFollowsTheBytes();
    void openKeepsTheDigestOfWhatItCopied_data();
    void openKeepsTheDigestOfWhatItCopied();
    void failedCopyLeavesNothing();
    void nestedTransactions();
    void beginRefused();
    void executeMultipleStopsAtFirstRefusal();
    void saveReplacesTarget_data();
    void saveReplacesTarget();
    void newDocumentGetsTheModeOfANewFile_data();
    void newDocumentGetsTheModeOfANewFile();
    void saveWithoutDestination();
    void failingCommitFailsSave();
    void refusedStatementFailsSave();
    void openQueryDoesNotStopSave();
    void uncommittedFailsSave();
    void readOnlyFolderFailsSave();
    void errorTexts();
};

void tst_DatabaseQOZ::init()
{
    m_messages.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { m_messages << m; });
}

void tst_DatabaseQOZ::cleanup()
{
    CoreBasicUI::SetMsgBoxPresenter({});
    // No container outlives its test, so none of its temporary files may either.
    QCOMPARE(leftoverTempFiles(), 0);
}

void tst_DatabaseQOZ::constructorMakesPrivateWorkingFile()
{
    FolderItem working;
    {
        DatabaseQOZ db;
        working = db.WorkingDatabaseFile;
        QVERIFY(db.WorkingDatabase && db.WorkingDatabase->isOpen());
        QVERIFY(working.name().startsWith("QOZTemp-"));
        QCOMPARE(working.parent(), FolderItem::temporaryFolder());
        QVERIFY(working.exists());
        QVERIFY(db.SourceDatabaseFile.isNull());
        QCOMPARE(db.TransactionLevel, 0);
    }
    QVERIFY(!working.exists());
}

void tst_DatabaseQOZ::blowfishKnownAnswers()
{
    // Published Blowfish vectors: an all-zero key and block, and the alphabet key on "BLOWFISH".
    const QString zeroKey(8, QChar(0));
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Encrypt(zeroKey, QByteArray(8, '\0')).toHex(),
             QByteArray("4ef997456198dd78" "4ef997456198dd78"));
    const QByteArray cipher = DatabaseQOZ::BlowfishMBS_Encrypt("abcdefghijklmnopqrstuvwxyz", "BLOWFISH");
    QCOMPARE(cipher.left(8).toHex(), QByteArray("324ed0fef413a203"));
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Decrypt("abcdefghijklmnopqrstuvwxyz", cipher), QByteArray("BLOWFISH"));
    // ECB: equal blocks give equal ciphertext; the same input always the same output.
    const QByteArray twice = DatabaseQOZ::BlowfishMBS_Encrypt("pw", "12345678" "12345678");
    QCOMPARE(twice.mid(0, 8), twice.mid(8, 8));
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Encrypt("pw", "x"), DatabaseQOZ::BlowfishMBS_Encrypt("pw", "x"));
}

void tst_DatabaseQOZ::blowfishBlockVectors_data()
{
    // Eric Young's published Blowfish vectors: key, plaintext, ciphertext.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    QTest::newRow("zeros") << QByteArray("0000000000000000") << QByteArray("0000000000000000") << QByteArray("4ef997456198dd78");
    QTest::newRow("ones") << QByteArray("ffffffffffffffff") << QByteArray("ffffffffffffffff") << QByteArray("51866fd5b85ecb8a");
    QTest::newRow("3000") << QByteArray("3000000000000000") << QByteArray("1000000000000001") << QByteArray("7d856f9a613063f2");
    QTest::newRow("1111") << QByteArray("1111111111111111") << QByteArray("1111111111111111") << QByteArray("2466dd878b963c9d");
    QTest::newRow("0123") << QByteArray("0123456789abcdef") << QByteArray("1111111111111111") << QByteArray("61f9c3802281b096");
    QTest::newRow("fedc") << QByteArray("fedcba9876543210") << QByteArray("0123456789abcdef") << QByteArray("0aceab0fc6a0a28d");
    QTest::newRow("0131") << QByteArray("0131d9619dc1376e") << QByteArray("5cd54ca83def57da") << QByteArray("b1b8cc0b250f09a0");
}

void tst_DatabaseQOZ::blowfishBlockVectors()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const BlowfishECB blowfish(QByteArray::fromHex(key));
    const QByteArray in = QByteArray::fromHex(plain);
    QByteArray out(8, '\0');
    blowfish.encrypt(in.constData(), out.data(), 1);
    QCOMPARE(out.toHex(), cipher);
    blowfish.decrypt(out.constData(), out.data(), 1);
    QCOMPARE(out.toHex(), plain);
}

void tst_DatabaseQOZ::blowfishThreadsGiveTheSameBlocks()
{
    // Split over threads or not, every block comes out the same; a length that does not split evenly
    // included.
    QByteArray data(8 * 100003, Qt::Uninitialized);
    QRandomGenerator random(42);
    for (char& c : data)
        c = char(random.bounded(256));
    const BlowfishECB blowfish(QByteArray("qoz_general_entrykey"));
    QByteArray serial(data.size(), Qt::Uninitialized);
    blowfish.encrypt(data.constData(), serial.data(), data.size() / 8);
    for (int threads : {2, 3, 8}) {
        QByteArray parallel(data.size(), Qt::Uninitialized);
        blowfish.encryptParallel(data.constData(), parallel.data(), data.size() / 8, threads);
        QCOMPARE(parallel, serial);
        blowfish.decryptParallel(parallel.constData(), parallel.data(), data.size() / 8, threads);
        QCOMPARE(parallel, data);
    }
    QCOMPARE(serial.left(8), DatabaseQOZ::BlowfishMBS_Encrypt("qoz_general_entrykey", data.left(8)).left(8));
}

void tst_DatabaseQOZ::blowfishLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("cipherLength");
    QTest::newRow("empty") << 0 << 8;
    QTest::newRow("8") << 8 << 16;
    QTest::newRow("13") << 13 << 16;
    QTest::newRow("16") << 16 << 24;
}

void tst_DatabaseQOZ::blowfishLengths()
{
    QFETCH(int, length);
    QFETCH(int, cipherLength);
    QByteArray data;
    for (int i = 0; i < length; ++i)
        data.append(char('a' + i));
    const QByteArray cipher = DatabaseQOZ::BlowfishMBS_Encrypt("Password", data);
    QCOMPARE(cipher.size(), cipherLength);
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Decrypt("Password", cipher), data);
}

void tst_DatabaseQOZ::decryptKeepsDataZeros()
{
    // A database page usually ends in zero bytes; only the block of padding may go.
    QByteArray page(4096, '\0');
    page.replace(0, 16, QByteArray("SQLite format 3\0", 16));
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Decrypt("key", DatabaseQOZ::BlowfishMBS_Encrypt("key", page)), page);
    const QByteArray shortData("ab\0\0\0", 5);
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Decrypt("key", DatabaseQOZ::BlowfishMBS_Encrypt("key", shortData)).size(),
             2); // within the last block the padding cannot be told from the data
}

void tst_DatabaseQOZ::passwordFormRoundTrip()
{
    const QString target = path("export.dqx");
    const QString password = QStringLiteral("Pässwort-1234567890");
    QByteArray plain;
    {
        DatabaseQOZ db;
        fill(db, 50);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(target), password, false));
        // With a password the working file stays until the container goes: it is the plaintext.
        plain = readAll(db.WorkingDatabaseFile.path());
    }
    const QByteArray file = readAll(target);
    QVERIFY(plain.startsWith("SQLite format 3"));
    QVERIFY(file.startsWith("QOZ"));
    QCOMPARE(file.size(), 3 + 8 * (plain.size() / 8 + 1));
    QCOMPARE(DatabaseQOZ::BlowfishMBS_Decrypt(password, file.mid(3)), plain);

    DatabaseQOZ loaded;
    QCOMPARE(loaded.LoadFile(FolderItem(target), password), DatabaseQOZ::LoadOK);
    QCOMPARE(loaded.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 50);
    QCOMPARE(readAll(loaded.WorkingDatabaseFile.path()), plain);
    DatabaseQOZ wrong;
    QCOMPARE(wrong.LoadFile(FolderItem(target), "other"), DatabaseQOZ::LoadBadPassword);
    DatabaseQOZ noPassword;
    QCOMPARE(noPassword.LoadFile(FolderItem(target), QString()), DatabaseQOZ::LoadNoConnection);
}

void tst_DatabaseQOZ::passwordFormOfALargeFile()
{
    // Several megabytes are enciphered in stretches on several threads: the file is the same as one
    // enciphered whole, and nothing but the file is left beside it.
    const QString target = path("large.dqx");
    writeFile(target, "old");
    const QString password = QStringLiteral("qoz_general_entrykey");
    QByteArray plain;
    {
        DatabaseQOZ db;
        QVERIFY(db.SQLExecuteMultiple({"CREATE TABLE Items (RawID INTEGER PRIMARY KEY, Pic BLOB)"}));
        db.TransactionBegin();
        for (int i = 0; i < 2500; ++i) {
            DatabaseRow row;
            row.setBlob("Pic", QByteArray(4000, char(i)));
            QVERIFY(db.WorkingDatabase->insertRow("Items", row));
        }
        QVERIFY(db.TransactionCommit());
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(target), password, false));
        plain = readAll(db.WorkingDatabaseFile.path());
    }
    QVERIFY(plain.size() > 9 * 1024 * 1024);
    const QByteArray file = readAll(target);
    QCOMPARE(file.size(), 3 + plain.size() + 8);
    QVERIFY(file.startsWith("QOZ"));
    QVERIFY(file.mid(3) == DatabaseQOZ::BlowfishMBS_Encrypt(password, plain));
    QCOMPARE(QDir(m_dir.path()).entryList({"large*", FolderItem::sideFilePrefix() + "*"},
                                          QDir::Files | QDir::Hidden),
             QStringList{"large.dqx"});
    DatabaseQOZ loaded;
    QCOMPARE(loaded.LoadFile(FolderItem(target), password), DatabaseQOZ::LoadOK);
    QCOMPARE(loaded.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 2500);
}

void tst_DatabaseQOZ::loadResults_data()
{
    QTest::addColumn<QByteArray>("content"); // "<none>": no file; "<dir>": a folder; "<sqlite>": a document
    QTest::addColumn<QString>("password");
    QTest::addColumn<qint64>("result");
    QTest::newRow("missing file") << QByteArray("<none>") << "" << qint64(DatabaseQOZ::LoadNotAccessible);
    QTest::newRow("folder") << QByteArray("<dir>") << "" << qint64(DatabaseQOZ::LoadNotAccessible);
    QTest::newRow("document") << QByteArray("<sqlite>") << "" << qint64(DatabaseQOZ::LoadOK);
    QTest::newRow("document with password") << QByteArray("<sqlite>") << "pw" << qint64(DatabaseQOZ::LoadCorrupt);
    QTest::newRow("empty, password") << QByteArray("") << "pw" << qint64(DatabaseQOZ::LoadCorrupt);
    QTest::newRow("two bytes, password") << QByteArray("QO") << "pw" << qint64(DatabaseQOZ::LoadCorrupt);
    QTest::newRow("marker only") << QByteArray("QOZ") << "pw" << qint64(DatabaseQOZ::LoadBadPassword);
    QTest::newRow("lower-case marker") << QByteArray("qoz12345678") << "pw" << qint64(DatabaseQOZ::LoadBadPassword);
    // Not a database: refused, never opened as an empty library.
    QTest::newRow("text file") << QByteArray(2048, 'x') << "" << qint64(DatabaseQOZ::LoadNoConnection);
    QTest::newRow("empty file") << QByteArray("") << "" << qint64(DatabaseQOZ::LoadNoConnection);
    QTest::newRow("header only") << QByteArray("SQLite format 3\0garbage-garbage-garbage", 39) << ""
                                 << qint64(DatabaseQOZ::LoadNoConnection);
    // Not a regular file: refused as not valid before anything is read or copied. A large file that
    // is not a library is refused by its header, before it is copied.
    QTest::newRow("named pipe") << QByteArray("<fifo>") << "" << qint64(DatabaseQOZ::LoadNoConnection);
    QTest::newRow("link to /dev/zero") << QByteArray("<zero>") << "" << qint64(DatabaseQOZ::LoadNoConnection);
    QTest::newRow("1 GB, no library") << QByteArray("<big>") << "" << qint64(DatabaseQOZ::LoadNoConnection);
    QTest::newRow("named pipe, password") << QByteArray("<fifo>") << "pw" << qint64(DatabaseQOZ::LoadCorrupt);
    QTest::newRow("link to /dev/zero, password") << QByteArray("<zero>") << "pw" << qint64(DatabaseQOZ::LoadCorrupt);
}

void tst_DatabaseQOZ::loadResults()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(qint64, result);
    const QString file = path(QStringLiteral("load-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char('/'), QLatin1Char('_'))));
    if (content == "<dir>")
        QVERIFY(QDir().mkpath(file));
    else if (content == "<sqlite>")
        makeDocument(file, 3);
    else if (content == "<fifo>")
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    else if (content == "<zero>")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else if (content == "<big>")
        QVERIFY(QFile(file).open(QIODevice::WriteOnly) && QFile::resize(file, qint64(1) << 30)); // sparse: no disk used
    else if (content != "<none>")
        writeFile(file, content);
    const bool special = content.startsWith('<') && content != "<none>" && content != "<dir>" && content != "<sqlite>";
    const QByteArray before = special ? QByteArray() : readAll(file);

    const auto load = [&] {
        DatabaseQOZ db;
        QCOMPARE(db.LoadFile(FolderItem(file), password), result);
        if (result == DatabaseQOZ::LoadOK) {
            QCOMPARE(db.SourceDatabaseFile, FolderItem(file));
        } else if (result == DatabaseQOZ::LoadNoConnection || result == DatabaseQOZ::LoadNotAccessible) {
            // A fresh, empty working database: nothing of the refused file.
            QVERIFY(db.WorkingDatabase && db.WorkingDatabase->isOpen());
            QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM sqlite_master").toInt(), 0);
            QVERIFY(db.SourceDatabaseFile.isNull());
        }
    };
    if (!special) {
        load();
        QCOMPARE(readAll(file), before);
        return;
    }
    // Such a file held the program in open() for ever, or was copied until the disk was full: each
    // runs bounded, with a write limit far below the file's size.
    QVERIFY(TestSupport::RunBounded(load));
}

void tst_DatabaseQOZ::loadCopiesAndIsolates()
{
    const QString file = path("isolated.tk3");
    makeDocument(file, 2);
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = readAll(file);
    DatabaseQOZ db;
    QCOMPARE(db.LoadFile(FolderItem(file), QString()), DatabaseQOZ::LoadOK);
    QVERIFY(db.WorkingDatabaseFile != FolderItem(file));
    QVERIFY(db.WorkingDatabaseFile.name().startsWith("QOZTemp-"));
    // The copy of a read-only document is writable, and writing it leaves the document alone.
    QVERIFY2(db.WorkingDatabase->execute("DELETE FROM Items"), qPrintable(db.WorkingDatabase->errorMessage()));
    QCOMPARE(readAll(file), before);
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// A document opened through a symbolic link: the working copy holds the document's bytes, not a
// second link, so writing the copy leaves the document alone.
void tst_DatabaseQOZ::loadThroughLinkCopiesTheDocument()
{
    const QString file = path("linked.tk3");
    makeDocument(file, 2);
    const QString link = path("link.tk3");
    QVERIFY(QFile::link(file, link));
    const QByteArray before = readAll(file);
    DatabaseQOZ db;
    QCOMPARE(db.LoadFile(FolderItem(link), QString()), DatabaseQOZ::LoadOK);
    const QFileInfo copy(db.WorkingDatabaseFile.path());
    QVERIFY(!copy.isSymLink());
    QCOMPARE(copy.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY2(db.WorkingDatabase->execute("DELETE FROM Items"), qPrintable(db.WorkingDatabase->errorMessage()));
    QCOMPARE(readAll(file), before);
}

// The loaded copy kept for the pictures is neither moved nor removed by the container, whether it
// saves, loads again or goes; it goes with the source.
void tst_DatabaseQOZ::digestUnderWayStops_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("cleared") << "clear";
    QTest::newRow("started again") << "start";
    QTest::newRow("holder goes") << "destroy";
}

// Hashing this file takes many minutes: a clear, a new digest or the holder's end that waited for
// it would run over the bound. Sparse, it uses no disk.
void tst_DatabaseQOZ::digestUnderWayStops()
{
    QFETCH(QString, ending);
    const QString huge = path("huge.tk3");
    QVERIFY(QFile(huge).open(QIODevice::WriteOnly) && QFile::resize(huge, qint64(1) << 40));
    const QString small = path("small.tk3");
    makeDocument(small, 2);
    const auto stamps = [](const QString& file) {
        return QList<FolderItem::DiskStamp>{FolderItem(file).diskStamp()} + DatabaseQOZ::LogStamps(FolderItem(file));
    };
    const QByteArray smallDigest = DatabaseQOZ::DocumentDigest(FolderItem(small));
    QVERIFY(!smallDigest.isEmpty());

    QVERIFY(TestSupport::RunBounded([&] {
        std::optional<DatabaseQOZ::DigestHolder> holder(std::in_place);
        holder->Start(FolderItem(huge), stamps(huge));
        if (ending == "clear") {
            holder->Clear();
            QCOMPARE(holder->Result(), QByteArray());
        } else if (ending == "start") {
            holder->Start(FolderItem(small), stamps(small));
            QCOMPARE(holder->Result(), smallDigest); // the new digest is still waited for in full
        } else {
            holder.reset();
        }
    }));
}

void tst_DatabaseQOZ::documentDigestFollowsTheBytes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<QString>("change"); // the byte changed (start, middle, end, log), or "copy"
    QTest::addColumn<bool>("same");
    constexpr qint64 MiB = qint64(1) << 20;
    QTest::newRow("empty, copied") << qint64(0) << false << "copy" << true;
    QTest::newRow("one byte, copied") << qint64(1) << false << "copy" << true;
    QTest::newRow("one byte, changed") << qint64(1) << false << "start" << false;
    QTest::newRow("1 MiB, copied") << MiB << false << "copy" << true;
    QTest::newRow("1 MiB, last byte") << MiB << false << "end" << false;
    QTest::newRow("64 MiB, copied") << 64 * MiB << false << "copy" << true;
    QTest::newRow("64 MiB, first byte") << 64 * MiB << false << "start" << false;
    QTest::newRow("64 MiB, middle byte") << 64 * MiB << false << "middle" << false;
    QTest::newRow("64 MiB, last byte") << 64 * MiB << false << "end" << false;
    QTest::newRow("with a log, copied") << 3 * MiB + 17 << true << "copy" << true;
    QTest::newRow("with a log, a byte of the document") << 3 * MiB + 17 << true << "middle" << false;
    QTest::newRow("with a log, a byte of the log") << 3 * MiB + 17 << true << "log" << false;
}

// The digest is the 128-bit XXH3 of the document's bytes, then of each log SQLite reads with it,
// named: taken in one go over those bytes here, it must be what the document's streaming read
// gives, and so equal exactly where the bytes are.
void tst_DatabaseQOZ::documentDigestFollowsTheBytes()
{
    QFETCH(qint64, size);
    QFETCH(bool, withLog);
    QFETCH(QString, change);
    QFETCH(bool, same);
    const QString file = path("digested.tk3");
    const QString log = file + "-journal";
    const auto cleanup = qScopeGuard([&] {
        QFile::remove(file);
        QFile::remove(log);
    });
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random{quint32(size)};
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        const quint32 word = random.generate();
        memcpy(bytes.data() + i, &word, 4);
    }
    for (qsizetype i = bytes.size() & ~qsizetype(3); i < bytes.size(); ++i)
        bytes[i] = char(random.generate());
    // A hot journal, which SQLite reads whole.
    QByteArray logBytes;
    if (withLog)
        logBytes = QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(4096, 'j');
    const auto expected = [](const QByteArray& document, const QByteArray& journal) {
        QByteArray all = document;
        if (!journal.isEmpty())
            all += QByteArray("-journal") + journal;
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits(all.constData(), size_t(all.size())));
        return QByteArray(reinterpret_cast<const char*>(canonical.digest), int(sizeof(canonical.digest)));
    };
    writeFile(file, bytes);
    if (withLog)
        writeFile(log, logBytes);
    const QByteArray before = DatabaseQOZ::DocumentDigest(FolderItem(file));
    QCOMPARE(before, expected(bytes, logBytes));

    if (change == "copy") {
        const QString other = path("digested-copy.tk3");
        writeFile(other, bytes);
        const auto inode = [](const QString& at) {
            struct stat st {};
            return ::stat(QFile::encodeName(at).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t old = inode(file);
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()) == 0);
        QVERIFY(inode(file) != old);
    } else {
        QByteArray& changed = change == "log" ? logBytes : bytes;
        const qsizetype at = change == "start" ? 0 : change == "end" ? changed.size() - 1 : changed.size() / 2;
        changed[at] = char(changed.at(at) ^ 0x01);
        writeFile(change == "log" ? log : file, changed);
    }
    const QByteArray after = DatabaseQOZ::DocumentDigest(FolderItem(file));
    QCOMPARE(after, expected(bytes, logBytes));
    QCOMPARE(after == before, same);
}

void tst_DatabaseQOZ::openKeepsTheDigestOfWhatItCopied_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QString>("beside"); // what stands beside the document, or how it is reached
    QTest::newRow("a few items") << 3 << "";
    QTest::newRow("20,000 items") << 20000 << "";
    QTest::newRow("a -wal SQLite reads") << 3 << "wal";
    QTest::newRow("a hot -journal") << 3 << "hot journal";
    QTest::newRow("a persistent -journal larger than the document") << 3 << "persistent journal";
    QTest::newRow("reached by a link") << 3 << "link";
    QTest::newRow("read-only") << 3 << "read-only";
}

// The digest an open keeps is of the bytes it copied, the logs SQLite reads with them included:
// it must be exactly what the document's own digest gives for the same files.
void tst_DatabaseQOZ::openKeepsTheDigestOfWhatItCopied()
{
    QFETCH(int, items);
    QFETCH(QString, beside);
    const QString file = path("opened.tk3");
    const QString link = path("opened-link.tk3");
    const auto cleanup = qScopeGuard([&] {
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString& name : {file, file + "-wal", file + "-shm", file + "-journal", link})
            QFile::remove(name);
    });
    makeDocument(file, items);
    using Program = TestSupport::OtherSQLiteProgram;
    // Larger than SQLite's cache, so that its pages go to the file before any commit.
    const QByteArray filler = "CREATE TABLE Filler(x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                              "WHERE i<2000) INSERT INTO Filler SELECT randomblob(3000) FROM n;";
    QString opened = file;
    QString expectedName = QStringLiteral("Item 0 'quoted'");
    if (beside == "wal") {
        QVERIFY(Program(file, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; UPDATE Items SET Name='from the log';",
                        Program::End::ExitWithoutClosing)
                    .ok());
        QVERIFY(QFileInfo(file + "-wal").size() > 0);
        expectedName = QStringLiteral("from the log");
    } else if (beside == "hot journal") {
        QVERIFY(Program(file, "PRAGMA cache_size=2; BEGIN; UPDATE Items SET Name='torn'; " + filler,
                        Program::End::ExitWithoutClosing)
                    .ok());
        QVERIFY(QFileInfo(file + "-journal").size() > 0);
    } else if (beside == "persistent journal") {
        QVERIFY(Program(file, "PRAGMA journal_mode=PERSIST; " + filler + " DROP TABLE Filler; VACUUM;",
                        Program::End::Close)
                    .ok());
        QVERIFY(QFileInfo(file + "-journal").size() > QFileInfo(file).size());
    } else if (beside == "link") {
        QVERIFY(QFile::link(file, link));
        opened = link;
    } else if (beside == "read-only") {
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }
    const QByteArray expected = DatabaseQOZ::DocumentDigest(FolderItem(file));
    QVERIFY(!expected.isEmpty());

    DatabaseQOZ db;
    QCOMPARE(db.LoadFile(FolderItem(opened), QString()), qint64(DatabaseQOZ::LoadOK));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), items);
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT Name FROM Items ORDER BY RawID LIMIT 1").toString(), expectedName);
    QCOMPARE(db.Digest.Result(), expected);
    QCOMPARE(DatabaseQOZ::DocumentDigest(FolderItem(file)), expected); // the open left the files alone
}

// A copy that fails midway (its writes stopped by the file size limit, as a full disk stops them):
// the open is refused, the temporary folder keeps nothing of it, and no digest is kept.
void tst_DatabaseQOZ::failedCopyLeavesNothing()
{
    const QString file = path("large.tk3");
    const auto cleanup = qScopeGuard([&] { QFile::remove(file); });
    makeDocument(file, 20000);
    constexpr qint64 MiB = qint64(1) << 20;
    QVERIFY(QFileInfo(file).size() > 2 * MiB);
    const auto temporaryNames = [] {
        QStringList names;
        for (const FolderItem& item : FolderItem::temporaryFolder().children())
            names.append(item.name());
        return names;
    };
    // In a child process, so that the limit binds nothing else of the test.
    TestSupport::Bounds bounds;
    bounds.fileBytes = MiB;
    QVERIFY(TestSupport::RunBounded(
        [&] {
            DatabaseQOZ db;
            const QStringList before = temporaryNames();
            QCOMPARE(db.LoadFile(FolderItem(file), QString()), qint64(DatabaseQOZ::LoadCannotCopy));
            for (const QString& name : temporaryNames())
                QVERIFY2(before.contains(name), qPrintable(name));
            QCOMPARE(db.Digest.Result(), QByteArray());
        },
        bounds));
}

void tst_DatabaseQOZ::keptWorkingCopyOutlivesContainer()
{
    const QString file = path("kept.tk3");
    makeDocument(file, 50);
    QVERIFY(!DatabaseQOZ().WorkingCopySource()); // a container that loaded nothing

    std::shared_ptr<DocumentPictureSource> first;
    std::shared_ptr<DocumentPictureSource> second;
    {
        DatabaseQOZ db;
        QCOMPARE(db.LoadFile(FolderItem(file), QString()), qint64(DatabaseQOZ::LoadOK));
        first = db.WorkingCopySource();
        QVERIFY(first);
        QCOMPARE(first->file(), db.WorkingDatabaseFile);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(path("saved.tk3")), QString(), true));
        QVERIFY(first->file().exists());
        QVERIFY(!readAll(path("saved.tk3")).isEmpty());

        QCOMPARE(db.LoadFile(FolderItem(file), QString()), qint64(DatabaseQOZ::LoadOK));
        QVERIFY(first->file().exists());
        second = db.WorkingCopySource();
        QVERIFY(second && second->file() != first->file());
    }
    QVERIFY(first->file().exists());
    QVERIFY(second->file().exists());
    const FolderItem firstFile = first->file();
    first.reset();
    QVERIFY(!firstFile.exists());
    second.reset();
    QCOMPARE(leftoverTempFiles(), 0);
}

void tst_DatabaseQOZ::nestedTransactions()
{
    DatabaseQOZ db;
    QVERIFY(db.TransactionCommit()); // nothing open: nothing issued
    QCOMPARE(db.TransactionLevel, 0);
    db.TransactionBegin();
    QVERIFY(db.WorkingDatabase->inTransaction());
    db.TransactionBegin();
    QCOMPARE(db.TransactionLevel, 2);
    QVERIFY(db.TransactionCommit());
    QCOMPARE(db.TransactionLevel, 1);
    QVERIFY(db.WorkingDatabase->inTransaction());
    QVERIFY(db.TransactionCommit());
    QCOMPARE(db.TransactionLevel, 0);
    QVERIFY(!db.WorkingDatabase->inTransaction());

    DatabaseQOZ without;
    QCOMPARE(without.LoadFile(FolderItem(path("no-such-file")), "pw"), DatabaseQOZ::LoadNotAccessible);
    without.WorkingDatabase.reset();
    without.TransactionBegin();
    QCOMPARE(without.TransactionLevel, 0);
}

void tst_DatabaseQOZ::beginRefused()
{
    DatabaseQOZ db;
    QVERIFY(db.WorkingDatabase->execute("BEGIN"));
    db.TransactionBegin();
    QCOMPARE(db.TransactionLevel, 0);
    QVERIFY(db.TransactionCommit()); // the matching commit issues nothing
    QVERIFY(db.WorkingDatabase->inTransaction());
    QVERIFY(db.WorkingDatabase->execute("ROLLBACK"));
}

void tst_DatabaseQOZ::executeMultipleStopsAtFirstRefusal()
{
    DatabaseQOZ db;
    QVERIFY(db.SQLExecuteMultiple({}));
    QVERIFY(db.RecordedFailure().isEmpty());
    QVERIFY(!db.SQLExecuteMultiple({"CREATE TABLE A (X)", "CREATE TABLE A (X)", "CREATE TABLE C (X)"}));
    QCOMPARE(db.WorkingDatabase->selectValue("SELECT group_concat(name) FROM sqlite_master").toString(), QString("A"));
    QVERIFY(db.RecordedFailure().contains("already exists"));
    QVERIFY(db.RecordedFailure().endsWith(": CREATE TABLE A (X)"));
}

void tst_DatabaseQOZ::newDocumentGetsTheModeOfANewFile_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("mask");
    for (const char* road : {"copied from the temporary folder", "written beside", "with a password", "from a loaded copy"})
        for (const int mask : {022, 027, 002})
            QTest::addRow("%s, umask %03o", road, mask) << QString::fromLatin1(road) << mask;
}

// A save that replaces no file leaves one that others may read as the umask allows, as any new
// file of the user's: a library kept in a shared folder is read by the others. The file stays
// owner-only while it is written.
void tst_DatabaseQOZ::newDocumentGetsTheModeOfANewFile()
{
    QFETCH(QString, road);
    QFETCH(int, mask);
    static int number = 0;
    const QString target = path(QStringLiteral("new-%1.tk3").arg(++number));
    const QString source = path(QStringLiteral("source-%1.tk3").arg(number));
    makeDocument(source, 3);
    const mode_t previous = ::umask(mode_t(mask));
    const auto restore = qScopeGuard([previous] { ::umask(previous); });
    {
        DatabaseQOZ db;
        if (road == QLatin1String("from a loaded copy")) {
            QCOMPARE(db.LoadFile(FolderItem(source), QString()), DatabaseQOZ::LoadOK);
        } else if (road == QLatin1String("written beside")) {
            QVERIFY(db.CreateWorkingDatabaseBeside(FolderItem(target)));
            QCOMPARE(db.WorkingDatabaseFile.parent(), FolderItem(target).parent());
            fill(db, 3);
            QCOMPARE(modeOf(db.WorkingDatabaseFile.path()), 0600);
        } else {
            fill(db, 3);
        }
        const QString password = road == QLatin1String("with a password") ? QStringLiteral("secret") : QString();
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(target), password, true));
    }
    QCOMPARE(modeOf(target), 0666 & ~mask);
    // Replaced, it keeps the mode it has.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0604) == 0);
    {
        DatabaseQOZ db;
        fill(db, 2);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(target), QString(), true));
    }
    QCOMPARE(modeOf(target), 0604);
    QVERIFY(m_messages.isEmpty());
}

void tst_DatabaseQOZ::saveReplacesTarget_data()
{
    QTest::addColumn<bool>("moveIntoPlace");
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("move over old") << true << true;
    QTest::newRow("copy over old") << false << true;
    QTest::newRow("copy, new target") << false << false;
}

void tst_DatabaseQOZ::saveReplacesTarget()
{
    QFETCH(bool, moveIntoPlace);
    QFETCH(bool, targetExists);
    const QString target = path(QStringLiteral("save-%1.tk3").arg(QTest::currentDataTag()));
    if (targetExists)
        writeFile(target, "old document");
    FolderItem working;
    {
        DatabaseQOZ db;
        fill(db, 10);
        working = db.WorkingDatabaseFile;
        QVERIFY(db.SaveAndCloseDatabase(true, FolderItem(target), QString(), moveIntoPlace));
        QVERIFY(!working.exists());
    }
    QVERIFY(m_messages.isEmpty());
    DatabaseQOZ loaded;
    QCOMPARE(loaded.LoadFile(FolderItem(target), QString()), DatabaseQOZ::LoadOK);
    QCOMPARE(loaded.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 10);
    // Saving again without a destination goes back to the loaded file.
    QVERIFY(loaded.WorkingDatabase->execute("DELETE FROM Items WHERE RawID > 4"));
    QVERIFY(loaded.SaveAndCloseDatabase(true, FolderItem(), QString(), true));
    DatabaseQOZ again;
    QCOMPARE(again.LoadFile(FolderItem(target), QString()), DatabaseQOZ::LoadOK);
    QCOMPARE(again.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 4);
}

void tst_DatabaseQOZ::saveWithoutDestination()
{
    DatabaseQOZ db;
    QVERIFY(!db.SaveAndCloseDatabase(true, FolderItem(), QString(), true));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].headline, QString("Failed to save this database."));
    QCOMPARE(m_messages[0].detail, QString("The destination file pointer could not be identified."));
    QVERIFY(db.WorkingDatabase->isOpen());
    // With showErrors false nothing is shown.
    QVERIFY(!db.SaveAndCloseDatabase(false, FolderItem(), QString(), true));
    QCOMPARE(m_messages.size(), 1);
}

void tst_DatabaseQOZ::failingCommitFailsSave()
{
    const QString target = path("commit.tk3");
    writeFile(target, "old document");
    DatabaseQOZ db;
    QVERIFY(db.WorkingDatabase->execute("PRAGMA foreign_keys = ON"));
    QVERIFY(db.SQLExecuteMultiple(
        {"CREATE TABLE Parent (ID INTEGER PRIMARY KEY)",
         "CREATE TABLE Child (ID INTEGER, P INTEGER REFERENCES Parent(ID) DEFERRABLE INITIALLY DEFERRED)"}));
    db.TransactionBegin();
    QVERIFY(db.WorkingDatabase->execute("INSERT INTO Child VALUES (1, 99)")); // checked only at COMMIT
    QVERIFY(!db.TransactionCommit());
    QCOMPARE(db.TransactionLevel, 0);
    QVERIFY(!db.SaveAndCloseDatabase(true, FolderItem(target), QString(), true));
    QCOMPARE(m_messages.size(), 1);
    QCOMPARE(m_messages[0].headline, QString("Failed to save this database."));
    QVERIFY2(m_messages[0].detail.contains("FOREIGN KEY constraint failed"), qPrintable(m_messages[0].detail));
    QCOMPARE(readAll(target), QByteArray("old document"));
}

void tst_DatabaseQOZ::refusedStatementFailsSave()
{
    const QString target = path("statement.tk3");
    writeFile(target, "old document");
    DatabaseQOZ db;
    QVERIFY(!db.SQLExecuteMultiple({"CREATE TABLE T (A)", "INSERT INTO Nowhere VALUES (1)"}));
    QVERIFY(!db.SaveAndCloseDatabase(false, FolderItem(target), QString(), true));
    QCOMPARE(readAll(target), QByteArray("old document"));

    DatabaseQOZ recorded;
    recorded.RecordFailure("disk I/O error");
    QVERIFY(!recorded.SaveAndCloseDatabase(true, FolderItem(target), QString(), true));
    QCOMPARE(m_messages.value(0).detail, QString("disk I/O error"));
    QCOMPARE(readAll(target), QByteArray("old document"));
}

void tst_DatabaseQOZ::openQueryDoesNotStopSave()
{
    const QString target = path("vacuum.tk3");
    writeFile(target, "old document");
    DatabaseQOZ db;
    fill(db, 3);
    // A query still stepping would keep VACUUM from running; the save compacts and succeeds all the
    // same, every time.
    RowSet open = db.WorkingDatabase->select("SELECT * FROM Items");
    QVERIFY(!open.atEnd());
    QVERIFY(db.SaveAndCloseDatabase(true, FolderItem(target), QString(), true));
    QVERIFY(m_messages.isEmpty());
    DatabaseQOZ loaded;
    QCOMPARE(loaded.LoadFile(FolderItem(target), QString()), DatabaseQOZ::LoadOK);
    QCOMPARE(loaded.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 3);
    RowSet stillOpen = loaded.WorkingDatabase->select("SELECT * FROM Items");
    QVERIFY(!stillOpen.atEnd());
    QVERIFY(loaded.WorkingDatabase->execute("DELETE FROM Items WHERE RawID = 1"));
    QVERIFY(loaded.SaveAndCloseDatabase(true, FolderItem(), QString(), true));
    QVERIFY(m_messages.isEmpty());
    DatabaseQOZ again;
    QCOMPARE(again.LoadFile(FolderItem(target), QString()), DatabaseQOZ::LoadOK);
    QCOMPARE(again.WorkingDatabase->selectValue("SELECT COUNT(*) FROM Items").toInt(), 2);
}

void tst_DatabaseQOZ::uncommittedFailsSave()
{
    const QString target = path("uncommitted.tk3");
    writeFile(target, "old document");
    DatabaseQOZ db;
    fill(db, 1);
    db.TransactionBegin();
    QVERIFY(db.WorkingDatabase->execute("INSERT INTO Items (Name) VALUES ('late')"));
    QVERIFY(!db.SaveAndCloseDatabase(true, FolderItem(target), QString(), true));
    QCOMPARE(m_messages.value(0).detail, QString("The changes to the database were not committed."));
    QCOMPARE(readAll(target), QByteArray("old document"));
}

void tst_DatabaseQOZ::readOnlyFolderFailsSave()
{
    const QString folder = path("readonly");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/doc.tk3";
    makeDocument(target, 5);
    const QByteArray before = readAll(target);

    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    TestSupport::GiveToUnprivileged(m_dir.path());
    QVERIFY(TestSupport::RunUnprivileged([&] {
        {
            DatabaseQOZ db;
            fill(db, 20);
            QVERIFY(!db.SaveAndCloseDatabase(true, FolderItem(target), QString(), true));
        }
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].headline, QString("Failed to save this database."));
        QVERIFY2(m_messages[0].detail.startsWith("Moving the temporary database to the final location failed (Code: "),
                 qPrintable(m_messages[0].detail));
        QCOMPARE(readAll(target), before);
    }));
}

void tst_DatabaseQOZ::errorTexts()
{
    const FolderItem file(path("My Library.tk3"));
    QCOMPARE(DatabaseQOZ::GetErrorStringBoxForCode(0, file), QString());
    QVERIFY(DatabaseQOZ::GetErrorStringBoxForCode(9, file).endsWith("Error Code: 9"));
    const QString two = DatabaseQOZ::GetErrorStringBoxForCode(2, file);
    QVERIFY(two.startsWith("The database \"My Library.tk3\" could not be accessed as the password was invalid\n\n"));
    QVERIFY(DatabaseQOZ::GetErrorStringBoxForCode(3, file)
                .startsWith("A connection to the database \"My Library.tk3\" could not be established.\n\n"));
}

QTEST_MAIN(tst_DatabaseQOZ)
#include "tst_DatabaseQOZ.moc"

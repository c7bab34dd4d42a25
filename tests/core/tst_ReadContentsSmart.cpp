#include "CoreBasicUI.h"
#include "FolderItemExtension.h"
#include "Bounded.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace FolderItemExtension;

namespace {

// A file "in.txt" of the bytes written in hex; its path, empty when it could not be written.
QString writeHex(const QTemporaryDir& dir, const QByteArray& hex)
{
    QFile file(dir.filePath("in.txt"));
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::fromHex(hex)) < 0)
        return {};
    return file.fileName();
}

} // namespace

class tst_ReadContentsSmart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void detection_data();
    void detection();
    void contents_data();
    void contents();
    void fixtures_data();
    void fixtures();
    void unifyLineEnds();
    void unreadableFile();
    void anEncodingNoDecoderTakes_data();
    void anEncodingNoDecoderTakes();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void largeFiles_data();
    void largeFiles();
    void writtenTextReadsBack();

private:
    QStringList m_messages;
    QStringList m_details;
};

void tst_ReadContentsSmart::init()
{
    m_messages.clear();
    m_details.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& message) {
        m_messages.append(message.headline);
        m_details.append(message.detail);
    });
}

void tst_ReadContentsSmart::cleanup()
{
    CoreBasicUI::SetMsgBoxPresenter({});
}

void tst_ReadContentsSmart::detection_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<qint64>("position");
    QTest::newRow("UTF-32LE") << QByteArray("FFFE00004100") << QByteArray("UTF-32LE") << qint64(4);
    QTest::newRow("UTF-32BE") << QByteArray("0000FEFF") << QByteArray("UTF-32BE") << qint64(4);
    QTest::newRow("UTF-16LE") << QByteArray("FFFE48006900") << QByteArray("UTF-16LE") << qint64(2);
    QTest::newRow("UTF-16BE") << QByteArray("FEFF00480069") << QByteArray("UTF-16BE") << qint64(2);
    QTest::newRow("UTF-8") << QByteArray("EFBBBF4869") << QByteArray("UTF-8") << qint64(3);
    QTest::newRow("zero first") << QByteArray("00480069") << QByteArray("UTF-16BE") << qint64(0);
    QTest::newRow("zero second") << QByteArray("48006900") << QByteArray("UTF-16LE") << qint64(0);
    QTest::newRow("one byte") << QByteArray("41") << QByteArray() << qint64(0);
    QTest::newRow("empty") << QByteArray() << QByteArray() << qint64(0);
    // Without a mark the text starts at its first byte, high bytes included.
    QTest::newRow("high bytes") << QByteArray("C96D696C65") << QByteArray() << qint64(0);
}

void tst_ReadContentsSmart::detection()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, encoding);
    QFETCH(qint64, position);
    QBuffer buffer;
    buffer.setData(QByteArray::fromHex(hex));
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(buffer.size());
    QCOMPARE(ReadEncodingBitsQOZ(buffer), encoding);
    QCOMPARE(buffer.pos(), position);
}

void tst_ReadContentsSmart::contents_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-16LE mark") << QByteArray("FFFE48006900") << QByteArray() << "Hi";
    QTest::newRow("UTF-8 mark") << QByteArray("EFBBBF4869") << QByteArray() << "Hi";
    QTest::newRow("UTF-16BE mark") << QByteArray("FEFF00480069") << QByteArray() << "Hi";
    QTest::newRow("UTF-32LE mark") << QByteArray("FFFE000048000000") << QByteArray() << "H";
    QTest::newRow("UTF-16BE no mark") << QByteArray("00480069") << QByteArray() << "Hi";
    QTest::newRow("UTF-16LE no mark") << QByteArray("48006900") << QByteArray() << "Hi";
    QTest::newRow("one byte") << QByteArray("41") << QByteArray() << "A";
    QTest::newRow("empty") << QByteArray() << QByteArray() << "";
    QTest::newRow("high bytes kept") << QByteArray("C96D696C65") << QByteArray() << QStringLiteral("Émile");
    QTest::newRow("only high bytes") << QByteArray("C9E9") << QByteArray() << QStringLiteral("Éé");
    QTest::newRow("UTF-8 no mark") << QByteArray("C3896D696C65") << QByteArray() << QStringLiteral("Émile");
    QTest::newRow("caller's encoding") << QByteArray("C96D696C65") << QByteArray("ISO-8859-1") << QStringLiteral("Émile");
    // A UTF-16 or UTF-32 mark wins over the caller's encoding.
    QTest::newRow("UTF-16LE mark over UTF-8") << QByteArray("FFFE48006900") << QByteArray("UTF-8") << "Hi";
    QTest::newRow("UTF-32BE mark over Latin-1") << QByteArray("0000FEFF00000048") << QByteArray("ISO-8859-1") << "H";
    // The caller's encoding wins over a UTF-8 mark and over a zero-byte guess.
    QTest::newRow("Latin-1 over UTF-8 mark") << QByteArray("EFBBBFC3A9") << QByteArray("ISO-8859-1") << QStringLiteral("Ã©");
    QTest::newRow("caller over zero guess") << QByteArray("48006900") << QByteArray("UTF-16BE") << QStringLiteral("䠀椀");
}

void tst_ReadContentsSmart::contents()
{
    QFETCH(QByteArray, hex);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writeHex(dir, hex);
    QVERIFY(!path.isEmpty());

    QString contents = "stale";
    QVERIFY(ReadContentsSmartQOZ(FolderItem(path), contents, encoding, true, false, true));
    QCOMPARE(contents, text);
    QVERIFY(m_messages.isEmpty());
}

void tst_ReadContentsSmart::fixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-16LE mark") << "utf16le-mark.txt" << "Hi";
    QTest::newRow("UTF-8 mark") << "utf8-mark.txt" << "Hi";
    QTest::newRow("no mark, high bytes") << "no-mark-high-bytes.txt" << QStringLiteral("Émile");
}

void tst_ReadContentsSmart::fixtures()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QString contents;
    QVERIFY(ReadContentsSmartQOZ(FolderItem(TestSupport::dataPath("filehelpers/" + name)), contents, {}, false, true, true));
    QCOMPARE(contents, text);
}

void tst_ReadContentsSmart::unifyLineEnds()
{
    const FolderItem file(TestSupport::dataPath("filehelpers/no-mark-lines.txt"));
    QString contents;
    QVERIFY(ReadContentsSmartQOZ(file, contents, {}, false, true, true));
    const QString lineEnd = LineEndQOZ();
    QCOMPARE(contents, "one" + lineEnd + "two" + lineEnd + "three" + lineEnd + "four");
    QVERIFY(ReadContentsSmartQOZ(file, contents, {}, false, false, true));
    QCOMPARE(contents, QStringLiteral("one\ntwo\rthree\r\nfour"));
}

void tst_ReadContentsSmart::unreadableFile()
{
    QTemporaryDir dir;
    QString contents = "stale";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\.\\n\\nReadContentsSmartQOZ\\(\\) failed"));
    QVERIFY(!ReadContentsSmartQOZ(FolderItem(dir.filePath("missing.txt")), contents, {}, false, true, true));
    QVERIFY(contents.isEmpty());
    QVERIFY(m_messages.isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
    QVERIFY(!ReadContentsSmartQOZ(FolderItem(), contents, {}, true, true, true));
    QCOMPARE(m_messages, QStringList{"The chosen file cannot be read."});

    // A folder cannot be read as text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
    QVERIFY(!ReadContentsSmartQOZ(FolderItem(dir.path()), contents, {}, false, true, true));
}

void tst_ReadContentsSmart::anEncodingNoDecoderTakes_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("showErrors");
    QTest::addColumn<QString>("text"); // null: refused
    // Named text is read in that encoding or not at all, never in another.
    QTest::newRow("no mark") << QByteArray("93FA967B") << true << QString();
    QTest::newRow("no mark, quietly") << QByteArray("93FA967B") << false << QString();
    QTest::newRow("UTF-8 mark") << QByteArray("EFBBBF93FA") << true << QString();
    QTest::newRow("zero-byte guess") << QByteArray("48006900") << true << QString();
    // A UTF-16 or UTF-32 mark still decides.
    QTest::newRow("UTF-16LE mark") << QByteArray("FFFEE5652C67") << true << QStringLiteral("日本");
    QTest::newRow("UTF-32BE mark") << QByteArray("0000FEFF000065E5") << true << QStringLiteral("日");
}

void tst_ReadContentsSmart::anEncodingNoDecoderTakes()
{
    QFETCH(QByteArray, hex);
    QFETCH(bool, showErrors);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = writeHex(dir, hex);
    QVERIFY(!path.isEmpty());

    QString contents = "stale";
    if (text.isNull())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\.\\n\\n.*x-no-such-encoding"));
    QCOMPARE(ReadContentsSmartQOZ(FolderItem(path), contents, "x-no-such-encoding", showErrors, false, true),
             !text.isNull());
    QCOMPARE(contents, text.isNull() ? QString() : text);
    const bool shown = text.isNull() && showErrors;
    QCOMPARE(m_messages, shown ? QStringList{"The chosen file cannot be read."} : QStringList());
    if (shown)
        QVERIFY2(m_details.first().contains(QLatin1String("x-no-such-encoding")), qPrintable(m_details.first()));
}

void tst_ReadContentsSmart::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("named pipe") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("link to a text file") << "link" << true;
}

// The text importers, the borrower import and the HTML templates read through here: a named pipe
// held the program in open() for ever. Such a file is refused with the unreadable-file message.
void tst_ReadContentsSmart::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("chosen.csv");
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile text(dir.filePath("real.csv"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Title\nDune\n");
        text.close();
        QVERIFY(QFile::link(text.fileName(), path));
    }
    QVERIFY(TestSupport::RunBounded([&] {
        if (!read)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
        QString contents;
        QCOMPARE(ReadContentsSmartQOZ(FolderItem(path), contents, {}, true, true, true), read);
        QCOMPARE(contents, read ? QStringLiteral("Title\nDune\n") : QString());
        QCOMPARE(m_messages, read ? QStringList() : QStringList{"The chosen file cannot be read."});
    }));
}

void tst_ReadContentsSmart::largeFiles_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::newRow("20 MB") << (qint64(20) << 20) << true;
    QTest::newRow("just over 256 MB") << (qint64(256) << 20) + 1 << false;
    QTest::newRow("6 GB") << (qint64(6) << 30) << false;
}

// A disk image picked for a text import by mistake was read whole and decoded into a text twice
// its size: the allocation failed, or the system killed the program. Such a file is refused by
// its size before anything is read. The large files are sparse: they take no room on the disk.
void tst_ReadContentsSmart::largeFiles()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath("chosen.csv");
    const QByteArray header = "Title,Author\r\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(header);
        if (read) {
            const QByteArray row = "Dune,Frank Herbert\r\n";
            while (file.size() + row.size() <= size)
                file.write(row);
            file.write(QByteArray(size - file.size(), 'x'));
        }
        QVERIFY(file.resize(size));
    }
    QVERIFY(TestSupport::RunBounded([&] {
        if (!read)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The chosen file cannot be read\\."));
        QString contents;
        QCOMPARE(ReadContentsSmartQOZ(FolderItem(path), contents, {}, true, false, true), read);
        QCOMPARE(contents.size(), read ? size : 0);
        if (read)
            QVERIFY(contents.startsWith(QLatin1String(header)));
        QCOMPARE(m_messages, read ? QStringList() : QStringList{"The chosen file cannot be read."});
        QCOMPARE(m_details, read ? QStringList() : QStringList{"The file is too large to read (over 256 MB)."});
    }, {60, qint64(64) << 20, qint64(512) << 20}));
}

void tst_ReadContentsSmart::writtenTextReadsBack()
{
    QTemporaryDir dir;
    const FolderItem file(dir.filePath("out.txt"));
    for (const QByteArray& encoding : {QByteArray("UTF-8"), QByteArray("UTF-16LE"), QByteArray("UTF-16BE"),
                                       QByteArray("UTF-32LE"), QByteArray("UTF-32BE")}) {
        QVERIFY(SaveInfoToFileQOZ(file, QStringLiteral("Émile 日本\n"), true, encoding));
        QString contents;
        QVERIFY(ReadContentsSmartQOZ(file, contents, {}, true, false, true));
        QCOMPARE(contents, QStringLiteral("Émile 日本\n"));
    }
}

QTEST_MAIN(tst_ReadContentsSmart)
#include "tst_ReadContentsSmart.moc"

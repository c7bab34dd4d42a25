#include "ThreadExportText.h"

#include "FolderItem.h"
#include "LibraryContents.h"
#include "TK3Record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a writer to its end, answering its hand-overs as the export page does.
void runToEnd(ThreadExportText& thread)
{
    thread.start();
    QElapsedTimer timer;
    timer.start();
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended && timer.elapsed() < 20000)
        QTest::qWait(1);
}

std::shared_ptr<TK3Record> item(const QString& genre, const QString& location)
{
    auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
    record->Genre = genre;
    record->Location = location;
    return record;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An RFC 4180 reader for a delimiter of any length (the test's own, for ";;").
QList<QStringList> readDelimited(const QString& text, const QString& delimiter, const QString& recordDelimiter)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    qsizetype i = 0;
    while (i < text.size()) {
        if (quoted) {
            if (text.at(i) == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field.append(QLatin1Char('"'));
                    i += 2;
                    continue;
                }
                quoted = false;
                ++i;
                continue;
            }
            field.append(text.at(i++));
        } else if (field.isEmpty() && text.at(i) == QLatin1Char('"')) {
            quoted = true;
            ++i;
        } else if (text.mid(i, delimiter.size()) == delimiter) {
            fields.append(field);
            field.clear();
            i += delimiter.size();
        } else if (text.mid(i, recordDelimiter.size()) == recordDelimiter) {
            fields.append(field);
            records.append(fields);
            fields.clear();
            field.clear();
            i += recordDelimiter.size();
        } else {
            field.append(text.at(i++));
        }
    }
    fields.append(field);
    records.append(fields);
    return records;
}

} // namespace

class tst_ThreadExportText : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileBytes_data();
    void fileBytes();
    void rfc4180ReadersGetTheValuesBack_data();
    void rfc4180ReadersGetTheValuesBack();
    void failedSaveKeepsTheExistingFile();
    void failedSaveByTheFileHelpersReportsTheirDetail();
    void stopKeepsTheExistingFile();
    void worksOnASnapshot();

private:
    std::unique_ptr<QTemporaryDir> dir;
};

void tst_ThreadExportText::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

void tst_ThreadExportText::cleanup()
{
    ThreadExportText::SaveFileForTests() = {};
    dir.reset();
}

void tst_ThreadExportText::fileBytes_data()
{
    QTest::addColumn<QString>("fieldDelimiter");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QStringList>("values"); // genre, location of each item in turn
    QTest::addColumn<QByteArray>("expected");
    const QString crlf = QStringLiteral("\r\n");
    QTest::newRow("comma, header, backslash stays one")
        << "," << true << QStringList{QStringLiteral("A\\BC"), QStringLiteral("Drama")}
        << QByteArray("\"Genre\",\"Location\"\r\n\"A\\BC\",\"Drama\"");
    QTest::newRow("comma, quotes doubled, comma inside")
        << "," << false << QStringList{QStringLiteral("12\" vinyl, \"live\""), QStringLiteral("x")}
        << QByteArray("\"12\"\" vinyl, \"\"live\"\"\",\"x\"");
    QTest::newRow("comma, line ends kept")
        << "," << false << QStringList{QStringLiteral("one\r\ntwo"), QStringLiteral("a\nb")}
        << QByteArray("\"one\r\ntwo\",\"a\nb\"");
    QTest::newRow("comma, two items")
        << "," << false << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}
        << QByteArray("\"a\",\"b\"\r\n\"c\",\"d\"");
    QTest::newRow("tab, plain fields unquoted")
        << "\t" << true << QStringList{QStringLiteral("12\" vinyl"), QStringLiteral("back\\slash")}
        << QByteArray("Genre\tLocation\r\n12\" vinyl\tback\\slash");
    QTest::newRow("tab inside a value is quoted")
        << "\t" << false << QStringList{QStringLiteral("a\tb"), QStringLiteral("c")} << QByteArray("\"a\tb\"\tc");
    QTest::newRow("tab, line ends become spaces")
        << "\t" << false << QStringList{QStringLiteral("one\r\ntwo"), QStringLiteral("a\nb")} << QByteArray("one two\ta b");
    QTest::newRow("semicolon, delimiter and leading quote quoted")
        << ";" << false << QStringList{QStringLiteral("x;y"), QStringLiteral("\"q\" first")}
        << QByteArray("\"x;y\";\"\"\"q\"\" first\"");
    QTest::newRow("double semicolon")
        << ";;" << false << QStringList{QStringLiteral("a;;b"), QStringLiteral("a;b")} << QByteArray("\"a;;b\";;a;b");
    QTest::newRow("non-ASCII, no byte-order mark")
        << "," << false << QStringList{QStringLiteral("\u00C9t\u00E9"), QStringLiteral("\u6771\u4EAC")}
        << QByteArray("\"\xC3\x89t\xC3\xA9\",\"\xE6\x9D\xB1\xE4\xBA\xAC\"");
    Q_UNUSED(crlf)
}

void tst_ThreadExportText::fileBytes()
{
    QFETCH(QString, fieldDelimiter);
    QFETCH(bool, header);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, expected);
    LibraryContents library;
    QList<LibraryContents::ItemPtr> items;
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        items.append(item(values.at(i), values.at(i + 1)));
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(dir->filePath(QStringLiteral("out.txt")));
    thread.FieldDelimiter = fieldDelimiter;
    thread.RecordDelimiter = QStringLiteral("\r\n");
    thread.Fields = {QStringLiteral("Genre"), QStringLiteral("Location")};
    thread.IncludeHeaderRow = header;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Completed"));
    QCOMPARE(readAll(dir->filePath(QStringLiteral("out.txt"))), expected);
}

void tst_ThreadExportText::rfc4180ReadersGetTheValuesBack_data()
{
    QTest::addColumn<QString>("fieldDelimiter");
    QTest::newRow("comma") << ",";
    QTest::newRow("tab") << "\t";
    QTest::newRow("semicolon") << ";";
    QTest::newRow("double semicolon") << ";;";
}

void tst_ThreadExportText::rfc4180ReadersGetTheValuesBack()
{
    QFETCH(QString, fieldDelimiter);
    const QStringList genres = {QStringLiteral("12\" vinyl"), QStringLiteral("a,b;c\td"), QStringLiteral("\"quoted\""),
                                QStringLiteral("back\\slash\\"), QStringLiteral("x;;y"), QStringLiteral("plain")};
    LibraryContents library;
    QList<LibraryContents::ItemPtr> items;
    for (const QString& genre : genres)
        items.append(item(genre, QStringLiteral("Shelf 2")));
    const QString path = dir->filePath(QStringLiteral("back.txt"));
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(path);
    thread.FieldDelimiter = fieldDelimiter;
    thread.RecordDelimiter = QStringLiteral("\r\n");
    thread.Fields = {QStringLiteral("Genre"), QStringLiteral("Location")};
    thread.IncludeHeaderRow = true;
    thread.TakeSnapshot(library, items);
    runToEnd(thread);
    QVERIFY(!thread.HadErrors);

    QList<QStringList> rows;
    if (fieldDelimiter.size() == 1) {
        // Python's csv module, the reference reader of spreadsheets' dialect.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is needed to read the file back");
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import csv,json,sys\n"
                                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                             "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                              path, fieldDelimiter});
        QVERIFY(reader.waitForFinished(20000));
        QCOMPARE(reader.exitCode(), 0);
        for (const QJsonValue& row : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
            QStringList fields;
            for (const QJsonValue& field : row.toArray())
                fields.append(field.toString());
            rows.append(fields);
        }
    } else {
        rows = readDelimited(QString::fromUtf8(readAll(path)), fieldDelimiter, QStringLiteral("\r\n"));
    }
    QCOMPARE(rows.size(), genres.size() + 1);
    QCOMPARE(rows.at(0), QStringList({QStringLiteral("Genre"), QStringLiteral("Location")}));
    for (qsizetype i = 0; i < genres.size(); ++i)
        QCOMPARE(rows.at(i + 1), QStringList({genres.at(i), QStringLiteral("Shelf 2")}));
}

void tst_ThreadExportText::failedSaveKeepsTheExistingFile()
{
    const QString path = dir->filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
    }
    ThreadExportText::SaveFileForTests() = [](const FolderItem&, const QString&, QString& detail) {
        detail = QStringLiteral("No space left on device");
        return false;
    };
    LibraryContents library;
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(path);
    thread.Fields = {QStringLiteral("Genre")};
    thread.TakeSnapshot(library, {item(QStringLiteral("Drama"), QString())});
    runToEnd(thread);
    QVERIFY(thread.HadErrors);
    QCOMPARE(thread.ErrorMessage, QStringLiteral("Failed to save to destination file.\n\nNo space left on device"));
    QCOMPARE(readAll(path), QByteArray("the earlier export"));
}

void tst_ThreadExportText::failedSaveByTheFileHelpersReportsTheirDetail()
{
    // A folder where the file should go: the save fails and says why.
    const QString path = dir->filePath(QStringLiteral("folder.csv"));
    QVERIFY(QDir().mkpath(path));
    LibraryContents library;
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(path);
    thread.Fields = {QStringLiteral("Genre")};
    thread.TakeSnapshot(library, {item(QStringLiteral("Drama"), QString())});
    runToEnd(thread);
    QVERIFY(thread.HadErrors);
    QVERIFY2(thread.ErrorMessage.startsWith(QLatin1String("Failed to save to destination file.\n\n")), qPrintable(thread.ErrorMessage));
    QVERIFY(thread.ErrorMessage.size() > int(qstrlen("Failed to save to destination file.\n\n")));
    QVERIFY(QFileInfo(path).isDir());
}

void tst_ThreadExportText::stopKeepsTheExistingFile()
{
    const QString path = dir->filePath(QStringLiteral("kept.csv"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier export");
    }
    LibraryContents library;
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(path);
    thread.Fields = {QStringLiteral("Genre")};
    thread.TakeSnapshot(library, {item(QStringLiteral("Drama"), QString()), item(QStringLiteral("Noir"), QString())});
    thread.AskedToStop = true;
    runToEnd(thread);
    QVERIFY(!thread.HadErrors);
    QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
    QCOMPARE(readAll(path), QByteArray("the earlier export"));
}

void tst_ThreadExportText::worksOnASnapshot()
{
    LibraryContents library;
    auto live = item(QStringLiteral("Drama"), QString());
    ThreadExportText thread;
    thread.DestinationFile = FolderItem(dir->filePath(QStringLiteral("snap.csv")));
    thread.Fields = {QStringLiteral("Genre")};
    thread.TakeSnapshot(library, {live});
    QVERIFY(thread.xItemRefs.at(0) != live);
    // An edit in the library after the start does not reach the file.
    live->Genre = QStringLiteral("Changed");
    runToEnd(thread);
    QCOMPARE(readAll(dir->filePath(QStringLiteral("snap.csv"))), QByteArray("\"Drama\""));
}

QTEST_MAIN(tst_ThreadExportText)
#include "tst_ThreadExportText.moc"

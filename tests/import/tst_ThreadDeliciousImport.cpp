#include "ThreadBrujiImport.h"
#include "ThreadDeliciousImport.h"

#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "Database.h"
#include "ExtensionDatabase.h"
#include "ExtensionDate.h"
#include "UniversalExtension.h"
#include "LocalPreferences.h"
#include "RowSet.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordMusicTrack.h"

#include "Bounded.h"
#include "DefaultLocale.h"
#include "StopWhenQuiet.h"
#include "StorePriceRows.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <functional>
#include <stdexcept>

#include <sys/stat.h>

namespace {

// Hands over only where the run forces it, so the statuses seen are exactly the run's own.
class QuietImport : public ThreadDeliciousImport
{
protected:
    double CurrentMicroseconds() const override { return 0; }
};

// Hands its status over at every chance, so a test can stop it at a row of its choice.
class SteppedImport : public ThreadDeliciousImport
{
protected:
    double CurrentMicroseconds() const override { return clock += 1e6; }

private:
    mutable double clock = 0;
};

// A column read that fails at the second item, as a damaged store can make it.
class FailingColumnImport : public QuietImport
{
protected:
    QString ColumnText(const RowSet& rows, int column) const override
    {
        const QString text = ThreadDeliciousImport::ColumnText(rows, column);
        if (text == QLatin1String("Emma"))
            throw std::runtime_error("The disk could not be read.");
        return text;
    }
};

QByteArray imageBytes(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// One item row: its type word, root shelf and further columns by name.
struct Row {
    QVariant type;
    QVariant shelf = 1;
    QList<std::pair<QString, QVariant>> columns;
};

const QStringList kItemColumns = {
    QStringLiteral("Z_ENT"), QStringLiteral("Z_OPT"), QStringLiteral("ZTITLE"), QStringLiteral("ZEAN"),
    QStringLiteral("ZISBN"), QStringLiteral("ZMAXIMUMPLAYERS"), QStringLiteral("ZMINIMUMPLAYERS"),
    QStringLiteral("ZMINUTES"), QStringLiteral("ZNUMBEROFMEDIA"), QStringLiteral("ZPAGES"), QStringLiteral("ZISSIGNED"),
    QStringLiteral("ZRARE"), QStringLiteral("ZLOAN"), QStringLiteral("ZBOXWEIGHTINPOUNDS"),
    QStringLiteral("ZBOXHEIGHTININCHES"), QStringLiteral("ZPUBLISHDATE"), QStringLiteral("ZRATING"),
    QStringLiteral("ZTHEATRICALDATE"), QStringLiteral("ZCREATIONDATE"), QStringLiteral("ZNETRATING"),
    QStringLiteral("ZPRICE"), QStringLiteral("ZBUYPRICE"), QStringLiteral("ZCURRENTVALUE"), QStringLiteral("ZKEY"),
    QStringLiteral("ZGENRESCOMPOSITESTRING"),
    QStringLiteral("ZACTORSCOMPOSITESTRING"), QStringLiteral("ZSCREENWRITERSCOMPOSITESTRING"),
    QStringLiteral("ZCREATORSCOMPOSITESTRING"), QStringLiteral("ZPUBLISHERSCOMPOSITESTRING"),
    QStringLiteral("ZEDITIONSCOMPOSITESTRING"), QStringLiteral("ZTRACKSCOMPOSITESTRING"), QStringLiteral("ZSUBTITLE"),
    QStringLiteral("ZPURCHASEDATE"), QStringLiteral("ZSOMETHINGNEW"), QStringLiteral("ZUPC"),
    QStringLiteral("ZROOTSHELF")};

struct Store {
    bool synopsisTable = true;
    bool coverTable = true;
    bool itemTable = true;
    QList<Row> rows;
    QList<std::pair<qint64, QString>> synopses;
    QList<std::pair<qint64, QByteArray>> covers;
};

bool writeStore(const QString& path, const Store& store)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate))
        return false;
    bool ok = db.execute(QStringLiteral("BEGIN TRANSACTION"));
    if (store.itemTable) {
        // Columns without a declared type keep every value as it was given, as the store's do.
        ok = ok && db.execute(QStringLiteral("CREATE TABLE ZABSTRACTMEDIUM (Z_PK INTEGER PRIMARY KEY, ZTYPE, Z25_ROOTSHELF, ")
                              + kItemColumns.join(QStringLiteral(", ")) + QLatin1Char(')'));
        for (const Row& row : store.rows) {
            DatabaseRow r;
            r.setColumn(QStringLiteral("ZTYPE"), row.type);
            r.setColumn(QStringLiteral("Z25_ROOTSHELF"), row.shelf);
            for (const auto& [name, value] : row.columns)
                r.setColumn(name, value);
            ok = ok && db.insertRow(QStringLiteral("ZABSTRACTMEDIUM"), r);
        }
    } else {
        ok = ok && db.execute(QStringLiteral("CREATE TABLE ZOTHER (Z_PK INTEGER PRIMARY KEY)"));
    }
    if (store.synopsisTable) {
        ok = ok && db.execute(QStringLiteral("CREATE TABLE ZABSTRACTSYNOPSIS (Z_PK INTEGER PRIMARY KEY, "
                                             "ZCONCEPTUALMEDIUM INTEGER, ZHTMLSTRING VARCHAR)"));
        for (const auto& [key, html] : store.synopses)
            ok = ok && db.execute(QStringLiteral("INSERT INTO ZABSTRACTSYNOPSIS (ZCONCEPTUALMEDIUM, ZHTMLSTRING) VALUES (?, ?)"),
                                  {key, html});
    }
    if (store.coverTable) {
        ok = ok && db.execute(QStringLiteral("CREATE TABLE ZCOVERIMAGEDATAHOLDER (Z_PK INTEGER PRIMARY KEY, "
                                             "ZABSTRACTMEDIUM INTEGER, ZCOMPRESSEDIMAGEDATA BLOB)"));
        for (const auto& [key, bytes] : store.covers)
            ok = ok && db.execute(
                           QStringLiteral("INSERT INTO ZCOVERIMAGEDATAHOLDER (ZABSTRACTMEDIUM, ZCOMPRESSEDIMAGEDATA) VALUES (?, ?)"),
                           {key, bytes});
    }
    return db.execute(QStringLiteral("COMMIT TRANSACTION")) && ok;
}

// Overwrites, in the middle of the walk over a table, one leaf page of the store with bytes that
// are no page, as a disk error leaves it. False when the table has fewer than three leaves.
bool damageLeafOf(const QString& path, const QString& table)
{
    qint64 pageSize = 0;
    qint64 page = 0;
    {
        Database db;
        if (!db.open(path, Database::OpenMode::ReadOnly))
            return false;
        pageSize = db.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
        QList<qint64> leaves;
        // The walk visits the leaves in the order of their paths down the tree.
        RowSet rows = db.select(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path"),
                                {table});
        for (; !rows.atEnd(); rows.next())
            leaves.append(rows.integer(0));
        if (leaves.size() < 3)
            return false;
        page = leaves.at(leaves.size() / 2);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize))
        return false;
    return file.write(QByteArray(int(pageSize), '\xFF')) == pageSize;
}

struct Result {
    QStringList statuses;
    QList<std::pair<qint64, qint64>> progress;
    QList<std::shared_ptr<TK3Record>> items;
    bool hadErrors = false;
    QString error;
    bool finished = false;
};

// Runs the thread to its end, noting every status it hands over and then its last one; atPause may act during a hand-over.
Result runToEnd(ThreadDeliciousImport& thread, const std::function<void(ThreadDeliciousImport&)>& atPause = {})
{
    Result result;
    thread.start();
    while (thread.ServicePause([&](qint64 reason) {
        if (reason != -1)
            return;
        result.statuses.append(thread.LastMajorStatus);
        result.progress.append({thread.ProgressMaximum, thread.ProgressValue});
        if (atPause)
            atPause(thread);
    }) != ThreadQOZ::ServiceResult::Ended)
        QThread::usleep(100);
    // A stop request ends the run without a last hand-over: its last status is read here.
    if (result.statuses.isEmpty() || result.statuses.last() != thread.LastMajorStatus) {
        result.statuses.append(thread.LastMajorStatus);
        result.progress.append({thread.ProgressMaximum, thread.ProgressValue});
    }
    result.items = thread.xNewRecords;
    result.hadErrors = thread.HadErrors;
    result.error = thread.ErrorMessage;
    result.finished = thread.Finished;
    return result;
}

QString valuesOf(const QList<TK3RecordAdditionalValue>& values)
{
    QStringList parts;
    for (const TK3RecordAdditionalValue& v : values)
        parts.append(v.Name + QLatin1Char('=') + v.Value);
    return parts.join(QLatin1Char('|'));
}

QString creditsOf(const TK3Record& item)
{
    QStringList parts;
    for (const TK3RecordCredits& c : item.Credits)
        parts.append(c.Name + QLatin1Char('/') + c.Role);
    return parts.join(QLatin1Char('|'));
}

// A field as text, dates as UTC ISO text.
QString fieldText(const TK3Record& item, const QString& field)
{
    const TK3Record::Property* property = TK3Record::PropertyNamed(field);
    if (!property)
        return QStringLiteral("<no such field>");
    const QVariant value = item.PropertyValue(*property);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toUTC().toString(Qt::ISODate);
    return value.toString();
}

} // namespace

class tst_ThreadDeliciousImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void allExtrasOffGivesTheBareStatusList();
    void descriptionsAndCoversJoinTheirItems();
    void storeThatCannotBeRead_data();
    void storeThatCannotBeRead();
    void storeWithoutSynopsisTableStillImports();
    void damagedStoreEndsWithItsMessage_data();
    void damagedStoreEndsWithItsMessage();
    void stopDuringDescriptionsKeepsNothing();
    void stopDuringItemsFinishesAndChecksTheItemsRead();
    void stopReachesAnEndlessView_data();
    void stopReachesAnEndlessView();
    void storeThatIsANamedPipe();
    void rowsByKindAndShelf_data();
    void rowsByKindAndShelf();
    void columnMapping_data();
    void columnMapping();
    void pricesReadByTheirCurrency_data();
    void pricesReadByTheirCurrency();
    void storeDates_data();
    void storeDates();
    void listLines_data();
    void listLines();
    void descriptionsReadAsTheProgramReadsHTML_data();
    void descriptionsReadAsTheProgramReadsHTML();
    void miscellaneousValuesBecomeCustomFields();
    void duplicates_data();
    void duplicates();
    void failingColumnReadEndsWithItsMessage();
    void storeTextAsTheFullReading();
    void numbersAndDatesReadAsBefore();

private:
    QString storePath(const Store& store);
    static void setAllExtras(bool on);
    std::unique_ptr<QTemporaryDir> dir;
    int stores = 0;
};

void tst_ThreadDeliciousImport::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CorePreferences::Load();
}

void tst_ThreadDeliciousImport::cleanup()
{
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

QString tst_ThreadDeliciousImport::storePath(const Store& store)
{
    const QString path = dir->filePath(QStringLiteral("store%1.deliciouslibrary3").arg(++stores));
    return writeStore(path, store) ? path : QString();
}

void tst_ThreadDeliciousImport::setAllExtras(bool on)
{
    CorePreferences::SetPrefsValue(QStringLiteral("ImportDelciousImportDescriptions"), on, false);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportDelciousImportImages"), on, false);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportDelciousIgnoreDuplicates"), on, false);
}

void tst_ThreadDeliciousImport::allExtrasOffGivesTheBareStatusList()
{
    setAllExtras(false);
    Store store;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("Z_PK"), 5}, {QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    store.synopses = {{5, QStringLiteral("<p>A novel</p>")}};
    store.covers = {{5, imageBytes(120, 160, "JPEG")}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    TK3Record held(TK3Record::KindBook);
    held.Title = QStringLiteral("Emma");
    thread.xExistingItemKeys = {ThreadBrujiImport::KeysOf(held)};
    const Result result = runToEnd(thread);
    QCOMPARE(result.statuses, QStringList({QStringLiteral("Preparing..."), QStringLiteral("Importing..."),
                                           QStringLiteral("Importing..."), QStringLiteral("Importing Items..."),
                                           QStringLiteral("Import Complete!")}));
    QCOMPARE(result.progress.last(), std::make_pair(qint64(100), qint64(100)));
    QVERIFY(result.finished);
    QVERIFY(!result.hadErrors);
    QCOMPARE(result.items.size(), 1);
    QCOMPARE(result.items.at(0)->Title, QStringLiteral("Emma"));
    QVERIFY(result.items.at(0)->Summary.isEmpty());
    QVERIFY(result.items.at(0)->ProductImage.isNull());
}

void tst_ThreadDeliciousImport::descriptionsAndCoversJoinTheirItems()
{
    Store store;
    const QByteArray jpeg = imageBytes(120, 160, "JPEG");
    // Z_PK stands after the other columns here: the lookups wait for the end of the row.
    for (int key : {1, 2, 3, 4})
        store.rows.append({QStringLiteral("Movie"), 1,
                           {{QStringLiteral("ZTITLE"), QStringLiteral("Film %1").arg(key)}, {QStringLiteral("Z_PK"), key}}});
    store.synopses = {{1, QStringLiteral("An <b>early</b> draft")},
                      {1, QStringLiteral("A <b>bold</b> &amp; brave story")},
                      {2, QStringLiteral("Second")}};
    store.covers = {{1, jpeg}, {2, imageBytes(2000, 1500, "PNG")}, {3, QByteArray("not an image at all")}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QVERIFY(!result.hadErrors);
    QCOMPARE(result.statuses, QStringList({QStringLiteral("Preparing..."), QStringLiteral("Compiling duplicate checker..."),
                                           QStringLiteral("Importing..."), QStringLiteral("Importing Descriptions..."),
                                           QStringLiteral("Importing..."), QStringLiteral("Importing Images..."),
                                           QStringLiteral("Importing Items..."), QStringLiteral("Checking for duplicates..."),
                                           QStringLiteral("Import Complete!")}));
    QCOMPARE(result.items.size(), 4);
    // The later synopsis of a medium wins; its markup goes, its words stay.
    QCOMPARE(result.items.at(0)->Summary.toString(), QStringLiteral("A bold & brave story"));
    QCOMPARE(result.items.at(1)->Summary.toString(), QStringLiteral("Second"));
    QVERIFY(result.items.at(2)->Summary.isEmpty());
    // A cover that fits stays the store's bytes; a larger one is reduced; garbage gives none.
    QVERIFY(result.items.at(0)->ProductImage.hasSourceBytes());
    QCOMPARE(result.items.at(0)->ProductImage.encoded(), jpeg);
    QCOMPARE(result.items.at(0)->ProductImage.image().size(), QSize(120, 160));
    QCOMPARE(result.items.at(1)->ProductImage.image().size(), QSize(1024, 768));
    QVERIFY(result.items.at(2)->ProductImage.isNull());
    QVERIFY(result.items.at(3)->ProductImage.isNull());
}

void tst_ThreadDeliciousImport::storeThatCannotBeRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    const QString connection = ThreadDeliciousImport::ConnectionFailedMessage();
    QTest::newRow("missing file") << "missing" << connection;
    QTest::newRow("not SQLite") << "garbage" << connection;
    QTest::newRow("locked") << "locked" << connection;
    QTest::newRow("no item table") << "noitems" << ThreadDeliciousImport::NotAStoreMessage();
    QTest::newRow("empty file") << "empty" << ThreadDeliciousImport::NotAStoreMessage();
}

void tst_ThreadDeliciousImport::storeThatCannotBeRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Store store;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    QString path = dir->filePath(QStringLiteral("missing.deliciouslibrary3"));
    Database locker;
    if (kind == QLatin1String("garbage") || kind == QLatin1String("empty")) {
        path = dir->filePath(QStringLiteral("notes.deliciouslibrary3"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("garbage"))
            file.write(QByteArray("These are my notes, not a database.\n").repeated(200));
    } else if (kind == QLatin1String("locked")) {
        path = storePath(store);
        // The owning program holds the store's exclusive lock while it writes.
        QVERIFY(locker.open(path, Database::OpenMode::ReadWrite));
        QVERIFY(locker.execute(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        QVERIFY(locker.execute(QStringLiteral("BEGIN EXCLUSIVE")));
    } else if (kind == QLatin1String("noitems")) {
        store.itemTable = false;
        path = storePath(store);
    }
    QuietImport thread;
    thread.FDatabase = FolderItem(path);
    const Result result = runToEnd(thread);
    QVERIFY(result.hadErrors);
    QCOMPARE(result.error, message);
    QVERIFY(result.items.isEmpty());
    QVERIFY(!result.statuses.contains(QStringLiteral("Import Complete!")));
    QCOMPARE(result.statuses.last(), QStringLiteral("Importing..."));
}

void tst_ThreadDeliciousImport::storeWithoutSynopsisTableStillImports()
{
    Store store;
    store.synopsisTable = false;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("Z_PK"), 3}, {QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QVERIFY(!result.hadErrors);
    QVERIFY(result.error.isEmpty());
    QVERIFY(!result.statuses.contains(QStringLiteral("Importing Descriptions...")));
    QCOMPARE(result.items.size(), 1);
    QVERIFY(result.items.at(0)->Summary.isEmpty());
}

void tst_ThreadDeliciousImport::damagedStoreEndsWithItsMessage_data()
{
    QTest::addColumn<QString>("table"); // the table with a damaged page; empty: the file cut short
    QTest::newRow("items") << "ZABSTRACTMEDIUM";
    QTest::newRow("descriptions") << "ZABSTRACTSYNOPSIS";
    QTest::newRow("covers") << "ZCOVERIMAGEDATAHOLDER";
    QTest::newRow("cut short") << "";
}

void tst_ThreadDeliciousImport::damagedStoreEndsWithItsMessage()
{
    QFETCH(QString, table);
    const QString padding(150, QLatin1Char('x'));
    Store store;
    const QByteArray cover = imageBytes(40, 60, "PNG");
    for (int key = 1; key <= 400; ++key) {
        store.rows.append({QStringLiteral("Book"), 1,
                           {{QStringLiteral("Z_PK"), key}, {QStringLiteral("ZTITLE"), QStringLiteral("Book %1 ").arg(key) + padding}}});
        store.synopses.append({key, QStringLiteral("About book %1 ").arg(key) + padding});
        store.covers.append({key, cover});
    }
    const QString path = storePath(store);
    if (table.isEmpty()) {
        QFile file(path);
        QVERIFY(file.resize(file.size() / 2));
    } else {
        QVERIFY(damageLeafOf(path, table));
    }
    QuietImport thread;
    thread.FDatabase = FolderItem(path);
    TK3Record held(TK3Record::KindBook);
    held.Title = QStringLiteral("Book 1 ") + padding;
    thread.xExistingItemKeys = {ThreadBrujiImport::KeysOf(held)};
    const Result result = runToEnd(thread);
    QVERIFY(result.finished);
    QVERIFY(result.hadErrors);
    QCOMPARE(result.error, ThreadDeliciousImport::ConnectionFailedMessage());
    QVERIFY(!result.statuses.contains(QStringLiteral("Import Complete!")));
    QVERIFY(result.items.size() < 399);
    if (table == QLatin1String("ZABSTRACTMEDIUM")) {
        // The books read before the damaged page are handed over, finished and checked.
        QVERIFY(!result.items.isEmpty());
        QCOMPARE(thread.SkippedDuplicates, qint64(1));
        QVERIFY(result.items.first()->Title.startsWith(QStringLiteral("Book 2 ")));
        QCOMPARE(result.items.first()->Summary.toString(), QStringLiteral("About book 2 ") + padding);
        QCOMPARE(result.statuses.last(), QStringLiteral("Stopping..."));
    }
}

void tst_ThreadDeliciousImport::stopDuringDescriptionsKeepsNothing()
{
    Store store;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("Z_PK"), 1}, {QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    store.synopses = {{1, QStringLiteral("One")}, {1, QStringLiteral("Two")}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread, [](ThreadDeliciousImport& t) {
        if (t.LastMajorStatus == QLatin1String("Importing Descriptions..."))
            t.AskedToStop = true;
    });
    QCOMPARE(result.statuses.last(), QStringLiteral("Stopping..."));
    QCOMPARE(result.progress.last(), std::make_pair(qint64(0), qint64(0)));
    QVERIFY(!result.statuses.contains(QStringLiteral("Importing Items...")));
    QVERIFY(result.items.isEmpty());
    QVERIFY(result.finished);
    QVERIFY(!result.hadErrors);
}

void tst_ThreadDeliciousImport::stopDuringItemsFinishesAndChecksTheItemsRead()
{
    Store store;
    for (int i = 1; i <= 20; ++i)
        store.rows.append({i % 2 ? QStringLiteral("Toy") : QStringLiteral("Book"), 1,
                           {{QStringLiteral("ZTITLE"), QStringLiteral("Thing %1").arg(i)}, {QStringLiteral("ZRARE"), 1}}});
    SteppedImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    TK3Record held(TK3Record::KindBook);
    held.Title = QStringLiteral("Thing 2");
    thread.xExistingItemKeys = {ThreadBrujiImport::KeysOf(held)};
    // Row 10 of 20 hands over 50.
    const Result result = runToEnd(thread, [](ThreadDeliciousImport& t) {
        if (t.LastMajorStatus == QLatin1String("Importing Items...") && t.ProgressValue >= 50)
            t.AskedToStop = true;
    });
    QVERIFY(!result.hadErrors);
    QCOMPARE(result.statuses.last(), QStringLiteral("Stopping..."));
    QCOMPARE(result.progress.last(), std::make_pair(qint64(0), qint64(0)));
    QStringList titles;
    for (const auto& item : result.items) {
        titles.append(item->Title);
        // The miscellaneous items' values are their custom fields, as after a whole store.
        if (item->RecordType == TK3Record::KindMiscellaneous) {
            QVERIFY(item->AdditionalValues.isEmpty());
            QCOMPARE(valuesOf(item->z_MiscellaneousItemsCustomFields), QStringLiteral("Rare=Yes"));
        }
    }
    QCOMPARE(titles, QStringList({"Thing 1", "Thing 3", "Thing 4", "Thing 5", "Thing 6", "Thing 7", "Thing 8", "Thing 9",
                                  "Thing 10"}));
    QCOMPARE(thread.SkippedDuplicates, qint64(1));
}

void tst_ThreadDeliciousImport::stopReachesAnEndlessView_data()
{
    QTest::addColumn<QString>("table"); // the table that is an endless view
    QTest::newRow("descriptions") << "ZABSTRACTSYNOPSIS";
    QTest::newRow("covers") << "ZCOVERIMAGEDATAHOLDER";
}

// A table of the store that is an endless view gives no row, ever: Stop still ends the run as a
// stop between rows does, with no error.
void tst_ThreadDeliciousImport::stopReachesAnEndlessView()
{
    QFETCH(QString, table);
    Store store;
    store.synopsisTable = table != QLatin1String("ZABSTRACTSYNOPSIS");
    store.coverTable = table != QLatin1String("ZCOVERIMAGEDATAHOLDER");
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("Z_PK"), 1}, {QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    const QString path = storePath(store);
    {
        Database db;
        QVERIFY(db.open(path));
        QVERIFY(db.execute(QStringLiteral("CREATE VIEW %1 AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) "
                                          "SELECT x AS Z_PK FROM n WHERE x < 0")
                               .arg(table)));
    }
    QVERIFY(TestSupport::RunBounded([&] {
        QuietImport thread;
        thread.FDatabase = FolderItem(path);
        const QStringList statuses = RunAndStopWhenQuiet(thread, QStringLiteral("Importing..."));
        QVERIFY(thread.Finished);
        QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
        QCOMPARE(thread.LastMajorStatus, QStringLiteral("Stopping..."));
        QVERIFY(!statuses.contains(QStringLiteral("Import Complete!")));
    }));
}

// A store file that is a named pipe is refused as a store that cannot be read, before SQLite
// would wait in open() for ever.
void tst_ThreadDeliciousImport::storeThatIsANamedPipe()
{
    const QString path = dir->filePath(QStringLiteral("pipe.deliciouslibrary3"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QVERIFY(TestSupport::RunBounded([&] {
        QuietImport thread;
        thread.FDatabase = FolderItem(path);
        const Result result = runToEnd(thread);
        QVERIFY(result.hadErrors);
        QCOMPARE(result.error, ThreadDeliciousImport::ConnectionFailedMessage());
        QVERIFY(result.items.isEmpty());
    }));
}

void tst_ThreadDeliciousImport::rowsByKindAndShelf_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QVariant>("shelf");
    QTest::addColumn<QVariant>("otherShelf");
    QTest::addColumn<QString>("excludedSetting");
    QTest::addColumn<qint64>("kind"); // -1: no item

    const QVariant none;
    QTest::newRow("Movie") << QVariant("Movie") << QVariant(1) << none << QString() << qint64(0);
    QTest::newRow("case ignored") << QVariant("MOVIE") << QVariant(1) << none << QString() << qint64(0);
    QTest::newRow("Music") << QVariant("Music") << QVariant(1) << none << QString() << qint64(3);
    QTest::newRow("Book") << QVariant("book") << QVariant(1) << none << QString() << qint64(1);
    QTest::newRow("VideoGame") << QVariant("VideoGame") << QVariant(1) << none << QString() << qint64(6);
    QTest::newRow("Software") << QVariant("Software") << QVariant(1) << none << QString() << qint64(5);
    QTest::newRow("Gadget is miscellaneous") << QVariant("Gadget") << QVariant(1) << none << QString() << qint64(7);
    QTest::newRow("Tool") << QVariant("Tool") << QVariant(1) << none << QString() << qint64(7);
    QTest::newRow("Toy") << QVariant("Toy") << QVariant(1) << none << QString() << qint64(7);
    QTest::newRow("Apparel") << QVariant("Apparel") << QVariant(1) << none << QString() << qint64(7);
    QTest::newRow("trailing blank") << QVariant("Movie ") << QVariant(1) << none << QString() << qint64(-1);
    QTest::newRow("unknown word") << QVariant("Magazine") << QVariant(1) << none << QString() << qint64(-1);
    QTest::newRow("no type") << none << QVariant(1) << none << QString() << qint64(-1);
    QTest::newRow("no shelf") << QVariant("Book") << none << none << QString() << qint64(-1);
    QTest::newRow("null shelf wins over the other")
        << QVariant("Book") << none << QVariant(4) << QString() << qint64(-1);
    QTest::newRow("books excluded") << QVariant("Book") << QVariant(1) << none
                                    << QStringLiteral("ImportDelciousIncludeBooks") << qint64(-1);
    QTest::newRow("others still in") << QVariant("Movie") << QVariant(1) << none
                                     << QStringLiteral("ImportDelciousIncludeBooks") << qint64(0);
}

void tst_ThreadDeliciousImport::rowsByKindAndShelf()
{
    QFETCH(QVariant, type);
    QFETCH(QVariant, shelf);
    QFETCH(QVariant, otherShelf);
    QFETCH(QString, excludedSetting);
    QFETCH(qint64, kind);
    if (!excludedSetting.isEmpty())
        CorePreferences::SetPrefsValue(excludedSetting, false, false);
    Store store;
    store.rows = {{type, shelf, {{QStringLiteral("ZROOTSHELF"), otherShelf}, {QStringLiteral("ZTITLE"), QStringLiteral("Thing")}}}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QVERIFY(!result.hadErrors);
    QCOMPARE(result.statuses.last(), QStringLiteral("Import Complete!"));
    if (kind < 0) {
        QVERIFY(result.items.isEmpty());
    } else {
        QCOMPARE(result.items.size(), 1);
        QCOMPARE(result.items.at(0)->RecordType, kind);
        QCOMPARE(result.items.at(0)->Title, QStringLiteral("Thing"));
    }
}

void tst_ThreadDeliciousImport::columnMapping_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");    // a field to read, or empty
    QTest::addColumn<QString>("expected"); // the field's text
    QTest::addColumn<QString>("values");   // additional values, Name=Value|...
    QTest::addColumn<QString>("credits");  // credits, Name/Role|...

    const QString none;
    auto row = [](const char* name, const char* type, const char* column, const QVariant& value, const char* field,
                  const QString& expected, const QString& values, const QString& credits) {
        QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(column) << value
                            << QString::fromLatin1(field) << expected << values << credits;
    };
    // Numbers, flags and measures.
    row("max players, game", "VideoGame", "ZMAXIMUMPLAYERS", "4", "z_VideoGameNumberPlayers", "4", none, none);
    row("max players, book", "Book", "ZMAXIMUMPLAYERS", "4", "", none, "Max Players=4", none);
    row("min players, game", "VideoGame", "ZMINIMUMPLAYERS", "2", "", none, "Min Players=2", none);
    row("minutes, movie", "Movie", "ZMINUTES", 95.9, "z_MovieDuration", "95", none, none);
    row("minutes, music", "Music", "ZMINUTES", "95.9", "z_MusicDuration", "95", none, none);
    row("minutes, book", "Book", "ZMINUTES", "95.9", "", none, "Duration=95.9", none);
    row("media, music", "Music", "ZNUMBEROFMEDIA", 2, "z_MusicDiscCount", "2", none, none);
    row("media, movie", "Movie", "ZNUMBEROFMEDIA", 2, "", none, "Number of Media=2", none);
    row("pages on a book", "Book", "ZPAGES", "320.7", "z_BookPages", "320", none, none);
    row("pages on a movie", "Movie", "ZPAGES", "320.7", "z_BookPages", "0", "Page Count=320.7", none);
    row("signed book", "Book", "ZISSIGNED", 1, "z_BookSigned", "true", none, none);
    row("unsigned book", "Book", "ZISSIGNED", "no", "z_BookSigned", "false", none, none);
    row("signed, movie", "Movie", "ZISSIGNED", 0, "", none, "Signed=No", none);
    row("signed, software", "Software", "ZISSIGNED", "yes", "", none, "Signed=Yes", none);
    row("rare on a book", "Book", "ZRARE", 1, "", none, "Rare=Yes", none);
    row("weight", "Book", "ZBOXWEIGHTINPOUNDS", "2.5", "", none, "Weight=2.5 lbs", none);
    row("height, no number", "Book", "ZBOXHEIGHTININCHES", "tall", "", none, "Height=tall inches", none);
    row("rating above 5", "Book", "ZRATING", 7, "RatingPersonal", "5", none, none);
    row("rating below 0", "Book", "ZRATING", -1, "RatingPersonal", "0", none, none);
    row("rating with fraction", "Book", "ZRATING", 3.5, "RatingPersonal", "3.5", none, none);
    row("rating not a number", "Book", "ZRATING", "great", "RatingPersonal", "0", none, none);
    row("passed over", "Book", "ZNETRATING", "4", "RatingPersonal", "0", none, none);
    // Texts, lists, credits and tracks.
    row("actors, one line, book", "Book", "ZACTORSCOMPOSITESTRING", "Ada Lovelace", "", none, none, "Ada Lovelace/Actor");
    row("actors, three lines, book", "Book", "ZACTORSCOMPOSITESTRING", "Ann\nBen\nCal", "", none, none,
        "Ann/Actor|Ben/Actor|Cal/Actor");
    row("actors, movie", "Movie", "ZACTORSCOMPOSITESTRING", "Ann\nBen\nCal", "z_MovieStars", "Ann, Ben, Cal", none, none);
    row("screenwriters, movie", "Movie", "ZSCREENWRITERSCOMPOSITESTRING", "Ann", "", none, none, "Ann/Screenwriters");
    row("publishers, gadget", "Gadget", "ZPUBLISHERSCOMPOSITESTRING", "Acme", "", none, none, "Acme/Publisher");
    row("values of a gadget", "Gadget", "ZRARE", 0, "", none, "Rare=No", none);
    row("publishers, movie", "Movie", "ZPUBLISHERSCOMPOSITESTRING", "Acme", "z_MovieStudio", "Acme", none, none);
    row("publishers, music", "Music", "ZPUBLISHERSCOMPOSITESTRING", "Acme", "z_MusicLabel", "Acme", none, none);
    row("creators, movie", "Movie", "ZCREATORSCOMPOSITESTRING", "Ann", "", none, none, "Ann/Creator");
    row("empty line, joined", "Movie", "ZACTORSCOMPOSITESTRING", "Ann\n\nBen", "z_MovieStars", "Ann, , Ben", none, none);
    row("empty line, credits", "Book", "ZACTORSCOMPOSITESTRING", "Ann\r\n\r\nBen", "", none, none, "Ann/Actor|/Actor|Ben/Actor");
    row("final break, joined", "Movie", "ZACTORSCOMPOSITESTRING", "Ann\r", "z_MovieStars", "Ann, ", none, none);
    row("one line edition", "Music", "ZEDITIONSCOMPOSITESTRING", "First", "", none, "Edition=First", none);
    row("two line edition", "Music", "ZEDITIONSCOMPOSITESTRING", "First\rSecond", "", none,
        "Edition #1=First|Edition #2=Second", none);
    row("edition, book", "Book", "ZEDITIONSCOMPOSITESTRING", "First\nSecond", "z_BookEdition", "First, Second", none, none);
    row("one track on a book", "Book", "ZTRACKSCOMPOSITESTRING", "Intro", "", none, "Track 1=Intro", none);
    row("tracks on a book", "Book", "ZTRACKSCOMPOSITESTRING", "A\nB\nC", "", none, "Track 1=A|Track 2=B|Track 3=C", none);
    row("price with thousands", "Book", "ZPRICE", "$1,299.99", "ListPrice", "1299.99", none, none);
    row("price with comma decimals", "Book", "ZPRICE", "12,50", "ListPrice", "12.5", none, none);
    row("price", "Book", "ZBUYPRICE", "$12.99", "NewValue", "12.99", none, none);
    row("price without digits", "Book", "ZPRICE", "free", "ListPrice", "0", none, none);
    row("key, software", "Software", "ZKEY", "AB-12", "z_SoftwareLicenseKey", "AB-12", none, none);
    row("key, game", "VideoGame", "ZKEY", "AB-12", "z_VideoGameLicenseKey", "AB-12", none, none);
    row("key, book", "Book", "ZKEY", "AB-12", "", none, "Key=AB-12", none);
    row("genres", "Book", "ZGENRESCOMPOSITESTRING", "Crime\nDrama", "Genre", "Crime, Drama", none, none);
    row("purchase date ignored", "Book", "ZPURCHASEDATE", "2013-10-12", "PurchasedDate", "", none, none);
    row("subtitle ignored", "Book", "ZSUBTITLE", "Part two", "Title", "Base", none, none);
    row("unknown column", "Book", "ZSOMETHINGNEW", "x", "Title", "Base", none, none);
}

void tst_ThreadDeliciousImport::columnMapping()
{
    QFETCH(QString, type);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(QString, values);
    QFETCH(QString, credits);
    setAllExtras(false);
    Store store;
    QList<std::pair<QString, QVariant>> columns = {{QStringLiteral("ZTITLE"), QStringLiteral("Base")}};
    if (column != QLatin1String("ZTITLE"))
        columns.append({column, value});
    store.rows = {{type, 1, columns}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QCOMPARE(result.items.size(), 1);
    const TK3Record& item = *result.items.at(0);
    if (!field.isEmpty())
        QCOMPARE(fieldText(item, field), expected);
    // A miscellaneous item's values end as its custom fields.
    QCOMPARE(valuesOf(item.AdditionalValues + item.z_MiscellaneousItemsCustomFields), values);
    QCOMPARE(creditsOf(item), credits);
}

void tst_ThreadDeliciousImport::pricesReadByTheirCurrency_data()
{
    TestSupport::addStorePriceRows({"ZPRICE", "ZBUYPRICE", "ZCURRENTVALUE"});
}

void tst_ThreadDeliciousImport::pricesReadByTheirCurrency()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(double, amount);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    setAllExtras(false);
    Store store;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("ZTITLE"), QStringLiteral("Base")}, {column, text}}}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QCOMPARE(result.items.size(), 1);
    const TK3Record& item = *result.items.at(0);
    const double read = column == QLatin1String("ZPRICE")      ? item.ListPrice
                        : column == QLatin1String("ZBUYPRICE") ? item.NewValue
                                                               : item.UsedValue;
    QCOMPARE(read, amount);
}

void tst_ThreadDeliciousImport::storeDates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // UTC, or empty for no date

    QTest::newRow("creation 0") << "Book" << "ZCREATIONDATE" << QVariant(0) << "DateAdded" << "2001-01-01T00:00:00Z";
    QTest::newRow("publish 60, music") << "Music" << "ZPUBLISHDATE" << QVariant("60") << "z_MusicReleaseOriginal"
                                       << "2001-01-01T00:01:00Z";
    QTest::newRow("publish, movie") << "Movie" << "ZPUBLISHDATE" << QVariant(60.5) << "z_MovieReleaseHome"
                                    << "2001-01-01T00:01:00Z";
    QTest::newRow("publish, tool") << "Tool" << "ZPUBLISHDATE" << QVariant(441763200) << "z_MiscellaneousItemsReleased"
                                   << "2015-01-01T00:00:00Z";
    QTest::newRow("ISO text as it stands") << "Book" << "ZPUBLISHDATE" << QVariant("2013-10-12T10:05:09Z")
                                           << "z_BookReleasePublication" << "2013-10-12T10:05:09Z";
    QTest::newRow("theatrical, movie") << "Movie" << "ZTHEATRICALDATE" << QVariant(0) << "z_MovieReleaseTheatre"
                                       << "2001-01-01T00:00:00Z";
    QTest::newRow("no date") << "Music" << "ZPUBLISHDATE" << QVariant("soon") << "z_MusicReleaseOriginal" << "";
}

void tst_ThreadDeliciousImport::storeDates()
{
    QFETCH(QString, type);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    Store store;
    store.rows = {{type, 1, {{column, value}}}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QCOMPARE(result.items.size(), 1);
    QCOMPARE(fieldText(*result.items.at(0), field), expected);
    QVERIFY(result.items.at(0)->AdditionalValues.isEmpty());
}

void tst_ThreadDeliciousImport::listLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("one line") << "Ann" << QStringList{"Ann"};
    QTest::newRow("CR LF, CR and LF") << "a\r\nb\rc\nd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("only a break") << "\r\n" << QStringList{"", ""};
    QTest::newRow("blank line kept") << "a\n\nb" << QStringList{"a", "", "b"};
}

void tst_ThreadDeliciousImport::listLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(ThreadDeliciousImport::GetCompositeArray(text), lines);
}

void tst_ThreadDeliciousImport::descriptionsReadAsTheProgramReadsHTML_data()
{
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "A quiet story.";
    QTest::newRow("bold word") << "A <b>bold</b> move";
    QTest::newRow("line breaks") << "One<br>Two<BR />Three<br/>\r\nFour<br class=\"x\">Five";
    QTest::newRow("comment") << "Keep <!-- <b>not this</b> --> this";
    QTest::newRow("open comment") << "Keep <!-- this > and";
    QTest::newRow("not tags") << "1 < 2 and 3 <4 > 2, <";
    QTest::newRow("entities") << "Caf&eacute; &amp; &#233;t&#xE9; &lt;b&gt;";
    QTest::newRow("unclosed tag") << "End <b";
    QTest::newRow("attributes") << "<p style=\"x\">Para</p><?xml x?><!DOCTYPE y>";
}

void tst_ThreadDeliciousImport::descriptionsReadAsTheProgramReadsHTML()
{
    QFETCH(QString, html);
    QCOMPARE(ThreadDeliciousImport::PlainDescription(html), GlobalMethods::HTMLToTextQOZ(html));
}

void tst_ThreadDeliciousImport::miscellaneousValuesBecomeCustomFields()
{
    Store store;
    const QList<std::pair<QString, QVariant>> columns = {{QStringLiteral("ZRARE"), 1}, {QStringLiteral("ZLOAN"), 0},
                                                         {QStringLiteral("ZTRACKSCOMPOSITESTRING"), QStringLiteral("A\nB")}};
    store.rows = {{QStringLiteral("Toy"), 1, columns}, {QStringLiteral("Music"), 1, columns},
                  {QStringLiteral("Book"), 1, columns}};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QCOMPARE(result.items.size(), 3);
    const TK3Record& toy = *result.items.at(0);
    QVERIFY(toy.AdditionalValues.isEmpty());
    QCOMPARE(valuesOf(toy.z_MiscellaneousItemsCustomFields), QStringLiteral("Rare=Yes|Loan=No|Track 1=A|Track 2=B"));
    const TK3Record& music = *result.items.at(1);
    QCOMPARE(valuesOf(music.AdditionalValues), QStringLiteral("Rare=Yes|Loan=No"));
    QCOMPARE(music.z_MusicTracks.size(), 2);
    QCOMPARE(music.z_MusicTracks.at(1).Name, QStringLiteral("B"));
    QCOMPARE(music.z_MusicTracks.at(1).Number, qint64(1));
    QCOMPARE(music.z_MusicTracks.at(1).Disc, qint64(1));
    QCOMPARE(valuesOf(result.items.at(2)->AdditionalValues), QStringLiteral("Rare=Yes|Loan=No|Track 1=A|Track 2=B"));
}

void tst_ThreadDeliciousImport::duplicates_data()
{
    QTest::addColumn<QString>("existing");   // the library's item: kind|title[|field=code], or empty
    QTest::addColumn<QString>("incoming");   // a store row, twice: type|title[|column=code]
    QTest::addColumn<bool>("ignoreDuplicates");
    QTest::addColumn<bool>("duplicate");

    QTest::newRow("empty library") << "" << "Book|Dune" << true << false;
    QTest::newRow("title, case and spaces") << "Book|  D u N E  " << "Book|Dune" << true << true;
    QTest::newRow("title of another kind") << "Movie|Dune" << "Book|Dune" << true << false;
    QTest::newRow("title of another kind, own ISBN") << "Movie|Dune" << "Book|Dune|ZISBN=0441172717" << true << false;
    QTest::newRow("same ISBN, title in other case") << "Book|emma|ISBN=0141439513" << "Book|Emma|ZISBN=0141439513" << true
                                                    << true;
    QTest::newRow("same title, other ISBN") << "Book|Dune|ISBN=0441172717" << "Book|Dune|ZISBN=0340960191" << true << false;
    QTest::newRow("title, ISBN only on one side") << "Book|Dune" << "Book|Dune|ZISBN=0441172717" << true << true;
    QTest::newRow("ISBN with hyphens and spaces") << "Book|A|ISBN=0-14-143951 3" << "Book|B|ZISBN=0141439513" << true << true;
    QTest::newRow("EAN trimmed") << "Book|A|EAN= 978 " << "Book|B|ZEAN=978" << true << true;
    QTest::newRow("EAN leading zeros differ") << "Book|A|EAN=0978" << "Book|B|ZEAN=978" << true << false;
    QTest::newRow("ISBN against EAN") << "Book|A|EAN=0141439513" << "Book|B|ZISBN=0141439513" << true << false;
    QTest::newRow("blank title") << "Book|   " << "Book|  " << true << false;
    QTest::newRow("setting off") << "Book|Dune" << "Book|Dune" << false << false;
}

void tst_ThreadDeliciousImport::duplicates()
{
    QFETCH(QString, existing);
    QFETCH(QString, incoming);
    QFETCH(bool, ignoreDuplicates);
    QFETCH(bool, duplicate);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportDelciousIgnoreDuplicates"), ignoreDuplicates, false);
    const QStringList in = incoming.split(QLatin1Char('|'));
    Row row{in.at(0), 1, {{QStringLiteral("ZTITLE"), in.at(1)}}};
    if (in.size() > 2)
        row.columns.append({in.at(2).section(QLatin1Char('='), 0, 0), in.at(2).section(QLatin1Char('='), 1)});
    Store store;
    // Two equal new items: they are not compared with each other, only with the library.
    store.rows = {row, row};
    QuietImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    if (!existing.isEmpty()) {
        const QStringList parts = existing.split(QLatin1Char('|'));
        TK3Record item(parts.at(0) == QLatin1String("Movie") ? TK3Record::KindMovie : TK3Record::KindBook);
        item.Title = parts.at(1);
        if (parts.size() > 2) {
            const QString field = parts.at(2).section(QLatin1Char('='), 0, 0);
            item.SetText(*TK3Record::PropertyNamed(field), parts.at(2).section(QLatin1Char('='), 1));
        }
        thread.xExistingItemKeys.append(ThreadBrujiImport::KeysOf(item));
    }
    const Result result = runToEnd(thread);
    QVERIFY(!result.hadErrors);
    QCOMPARE(result.items.size(), duplicate ? 0 : 2);
    QCOMPARE(thread.SkippedDuplicates, duplicate ? 2 : 0);
    QCOMPARE(result.statuses.contains(QStringLiteral("Checking for duplicates...")), ignoreDuplicates);
    QCOMPARE(result.statuses.contains(QStringLiteral("Compiling duplicate checker...")), ignoreDuplicates);
}

void tst_ThreadDeliciousImport::failingColumnReadEndsWithItsMessage()
{
    Store store;
    store.rows = {{QStringLiteral("Book"), 1, {{QStringLiteral("ZTITLE"), QStringLiteral("Dune")}}},
                  {QStringLiteral("Book"), 1, {{QStringLiteral("ZTITLE"), QStringLiteral("Emma")}}}};
    FailingColumnImport thread;
    thread.FDatabase = FolderItem(storePath(store));
    const Result result = runToEnd(thread);
    QVERIFY(result.hadErrors);
    QVERIFY(!result.finished);
    QVERIFY2(result.error.contains(QStringLiteral("The disk could not be read.")), qPrintable(result.error));
    // The item read before the failure is not handed over: the run never finished or checked it.
    QVERIFY(result.items.isEmpty());
}

void tst_ThreadDeliciousImport::storeTextAsTheFullReading()
{
    // Bytes of every kind a column can hold: plain and accented UTF-8, broken sequences, NULs,
    // byte-order marks, UTF-16, Windows-1252; as text, as blob, and numbers and NULL.
    const QList<QByteArray> samples = {
        "Dune", "Caf\xC3\xA9", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xF0\x9F\x98\x80", "\xC0\x80", "\xED\xA0\x80",
        "\xF4\x90\x80\x80", "\xC3", "\x80", "Caf\xE9", "\xEF\xBB\xBFmarked", "\xFF\xFEh\0i\0", "\xFE\xFF\0h\0i",
        QByteArray("a\0b", 3), QByteArray("h\0i\0", 4), "\xEF\xBF\xBE", "\xEF\xBF\xBF", "x", "",
    };
    QTemporaryDir dir;
    Database db;
    QVERIFY(db.open(dir.filePath(QStringLiteral("texts.sqlite")), Database::OpenMode::ReadWriteCreate));
    QVERIFY(db.execute(QStringLiteral("CREATE TABLE T (V)")));
    QRandomGenerator random(43);
    QList<QVariant> values;
    for (int i = 0; i < 400; ++i) {
        QByteArray bytes;
        const int parts = random.bounded(4);
        for (int p = 0; p < parts; ++p)
            bytes += samples.at(random.bounded(samples.size()));
        values.append(bytes);
    }
    values << QVariant(42) << QVariant(-1.5) << QVariant(6e8) << QVariant() << QVariant(qint64(1) << 62)
           << QVariant(0.1) << QVariant(1e21) << QVariant(-0.0) << QVariant(4.9e-324) << QVariant(599616000.123456);
    for (int i = 0; i < 200; ++i)
        values << QVariant(std::ldexp(random.generateDouble() - 0.5, random.bounded(-60, 80)));
    for (const QVariant& value : std::as_const(values)) {
        QVERIFY(db.execute(QStringLiteral("INSERT INTO T VALUES (?)"), {value}));
        if (value.typeId() == QMetaType::QByteArray) // the same bytes stored as text
            QVERIFY(db.execute(QStringLiteral("INSERT INTO T VALUES (CAST(? AS TEXT))"), {value}));
    }
    int read = 0;
    for (RowSet rows = db.select(QStringLiteral("SELECT V FROM T")); !rows.atEnd(); rows.next(), ++read)
        QCOMPARE(ThreadDeliciousImport::StoreText(rows, 0), ExtensionDatabase::StringValueQOZ(rows, 0));
    QVERIFY(read > 400);
}

namespace {

// The number a text begins with, read as it first was: by QString::toDouble.
double leadingNumberAsBefore(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    qsizetype digits = 0;
    for (; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i)
        ++digits;
    if (i < n && text.at(i) == QLatin1Char('.'))
        for (++i; i < n && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i)
            ++digits;
    if (digits == 0)
        return 0;
    bool ok = false;
    const double value = QStringView(text).mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QDateTime storeDateAsBefore(const QString& text)
{
    if (!UniversalExtension::IsNumericQOZ(text))
        return ExtensionDate::ParseTimeStampQOZ(text);
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds))
        return {};
    const double unixSeconds = seconds + 978307200.0;
    if (unixSeconds < -62135596800.0 || unixSeconds > 253402300799.0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(std::trunc(unixSeconds * 1000.0)), QTimeZone::systemTimeZone());
}

} // namespace

void tst_ThreadDeliciousImport::numbersAndDatesReadAsBefore()
{
    QStringList texts = {QStringLiteral("0"), QStringLiteral("-0"), QStringLiteral("60"), QStringLiteral("5."),
                         QStringLiteral(".5"), QStringLiteral("+5"), QStringLiteral("-.5"), QStringLiteral("1e400"),
                         QStringLiteral("1e-400"), QStringLiteral("4.9e-324"), QStringLiteral("2.2250738585072014e-308"),
                         QStringLiteral("0.000"), QStringLiteral("6e+08"), QStringLiteral("599616000.123456789012345"),
                         QStringLiteral(" 12"), QStringLiteral("12 "), QStringLiteral("12abc"), QStringLiteral("1e"),
                         QStringLiteral("1e+"), QStringLiteral("1e99999"), QStringLiteral("\u0661\u0662"),
                         QStringLiteral("0x10"), QStringLiteral("nan"), QStringLiteral("inf"), QStringLiteral("-"),
                         QStringLiteral("2013-10-12T10:05:09Z"), QStringLiteral("1.7976931348623157e308"),
                         QString(100, QLatin1Char('9'))};
    QRandomGenerator random(1970);
    const QString alphabet = QStringLiteral("0123456789012345678901234567890123456789..eE+- ");
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = 1 + random.bounded(22);
        for (int c = 0; c < length; ++c)
            text += alphabet.at(random.bounded(alphabet.size()));
        texts.append(text);
    }
    for (const QString& text : std::as_const(texts)) {
        QCOMPARE(ThreadDeliciousImport::ReadStoreDate(text), storeDateAsBefore(text));
        TK3Record record(TK3Record::KindBook);
        qint64 rowKey = -1;
        ThreadDeliciousImport::MapColumn(record, QStringLiteral("ZRATING"), text, rowKey);
        const double rating = leadingNumberAsBefore(text);
        QCOMPARE(record.RatingPersonal, float(std::isfinite(rating) ? std::clamp(rating, 0.0, 5.0) : 0.0));
        ThreadDeliciousImport::MapColumn(record, QStringLiteral("Z_PK"), text, rowKey);
        const double whole = std::trunc(leadingNumberAsBefore(text));
        QCOMPARE(rowKey, !std::isfinite(whole) || std::abs(whole) > 9.0e18 ? 0 : qint64(whole));
    }
}

QTEST_MAIN(tst_ThreadDeliciousImport)
#include "tst_ThreadDeliciousImport.moc"

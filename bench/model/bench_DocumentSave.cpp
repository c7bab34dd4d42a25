// Creating, filling and saving a library document of 100,000 items, as the document save does it:
// a fresh container, the schema, every row in one transaction through prepared statements, then
// VACUUM and the file put in place. Run by hand; each phase's time is printed.
//
// realisticLibrary() goes the program's own road on the bench library (or, with
// STACKHAVEN_BENCH_PROFILE=collector, the collector's): LibraryDocument::WriteDocumentFile of the
// made items, LibraryDocument::LoadFile of the written file, and the save of the opened document
// (its pictures read back from the opened file). The "step" lines give each step's wall and CPU
// time (medians over STACKHAVEN_BENCH_STEP_RUNS runs, 3 by default) and the load average;
// STACKHAVEN_BENCH_ITEMS sets another count of items.
#include "BenchProcess.h"
#include "LibraryDocument.h"
#include "RealisticLibrary.h"

#include "Database.h"
#include "FolderItem.h"
#include "GlobalMethods.h"
#include "TK3DatabaseQOZ.h"
#include "TK3DBConfiguration.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

constexpr int kItems = 100000;
constexpr int kFieldsPerItem = 20;

QString uid(int i)
{
    return QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
}

void report(const char* phase, QElapsedTimer& timer)
{
    qInfo("%-44s %8lld ms", phase, timer.restart());
}

} // namespace

class bench_DocumentSave : public QObject
{
    Q_OBJECT

private slots:
    // One row of twenty columns per item.
    void flatRowsOfTwentyFields();
    // The library schema: one EntireInventory row and twenty ItemFields rows per item.
    void libraryDocument();
    // The realistic library written, opened and saved again through the document.
    void realisticLibrary();
    // The same library with ItemCredits made a plain view of its rows, as another program may
    // leave it: the open reads it under the bound of its work, and must still read it whole.
    void realisticLibraryWithACreditsView();
    // The same library with Configuration, EntireInventory or ItemFields a view: endless views
    // that write SQLite's temporary files or write nothing, refused, and a slow finite view of
    // ItemFields, opened. Each gives the time of the open, its message and the room the temporary
    // folder held at most (each file once).
    void realisticLibraryWithEndlessViews();
    // The same views in the library that keeps 192 MB of free pages (a table of that much deleted,
    // the file never made smaller).
    void realisticLibraryKeepingFreePagesWithEndlessViews();

private:
    void openWithEndlessViews(bool freePages);
};

void bench_DocumentSave::flatRowsOfTwentyFields()
{
    QTemporaryDir dir;
    QBENCHMARK_ONCE {
        QElapsedTimer timer;
        timer.start();
        TK3DatabaseQOZ db;
        db.SetupDatabase();
        TableDef def;
        def.SetTableName("Items");
        def.AddColumn("RawID", "INTEGER PRIMARY KEY", true);
        for (int f = 0; f < kFieldsPerItem; ++f)
            def.AddColumn(QStringLiteral("Field%1").arg(f), f % 4 == 0 ? "INTEGER" : "TEXT", false);
        QVERIFY(db.SQLExecuteMultiple(def.Save()));
        report("flat: create container and schema", timer);

        db.TransactionBegin();
        for (int i = 0; i < kItems; ++i) {
            DatabaseRow row;
            for (int f = 0; f < kFieldsPerItem; ++f) {
                const QString name = QStringLiteral("Field%1").arg(f);
                if (f % 4 == 0)
                    row.setInteger(name, i * 31 + f);
                else
                    row.setText(name, QStringLiteral("Value %1 of item %2").arg(f).arg(i));
            }
            if (!db.WorkingDatabase->insertRow("Items", row))
                QFAIL(qPrintable(db.WorkingDatabase->errorMessage()));
        }
        report("flat: fill 100,000 rows x 20 fields", timer);
        QVERIFY(db.TransactionCommit());
        report("flat: commit", timer);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(dir.filePath("flat.tk3")), QString(), true));
        report("flat: VACUUM and put in place", timer);
    }
    qInfo("flat: file size %lld bytes", QFileInfo(dir.filePath("flat.tk3")).size());
}

void bench_DocumentSave::libraryDocument()
{
    QTemporaryDir dir;
    QBENCHMARK_ONCE {
        QElapsedTimer timer;
        timer.start();
        TK3DatabaseQOZ db;
        db.SetupDatabase();
        report("library: create container and schema", timer);

        db.TransactionBegin();
        QVERIFY(db.WorkingDatabase->execute("delete from Configuration"));
        TK3DBConfiguration config;
        QVERIFY(db.WorkingDatabase->insertRow("Configuration", config.ExportAsDBRecord()));
        const QString item = QStringLiteral("EntireInventory");
        const QString fields = QStringLiteral("ItemFields");
        for (int i = 0; i < kItems; ++i) {
            const QString id = uid(i);
            DatabaseRow row;
            row.setText("UniqueID", id);
            row.setInteger("RecordType", i % 7);
            if (!db.WorkingDatabase->insertRow(item, row))
                QFAIL(qPrintable(db.WorkingDatabase->errorMessage()));
            for (int f = 0; f < kFieldsPerItem; ++f) {
                DatabaseRow field;
                field.setText("ParentRecordUID", id);
                field.setText("Name", QStringLiteral("Field%1").arg(f));
                field.setText("Value", QStringLiteral("Value %1 of item %2").arg(f).arg(i));
                field.setInteger("Type", 8);
                if (!db.WorkingDatabase->insertRow(fields, field))
                    QFAIL(qPrintable(db.WorkingDatabase->errorMessage()));
            }
        }
        report("library: fill 100,000 items x 20 field rows", timer);
        QVERIFY(db.TransactionCommit());
        report("library: commit", timer);
        QVERIFY(db.SaveAndCloseDatabase(false, FolderItem(dir.filePath("library.tk3")), QString(), true));
        report("library: VACUUM and put in place", timer);
    }
    qInfo("library: file size %lld bytes", QFileInfo(dir.filePath("library.tk3")).size());
    QElapsedTimer timer;
    timer.start();
    TK3DatabaseQOZ loaded;
    QCOMPARE(loaded.LoadFile(FolderItem(dir.filePath("library.tk3")), QString()), DatabaseQOZ::LoadOK);
    report("library: LoadFile (copy and checks)", timer);
    qint64 count = 0;
    for (RowSet rows = loaded.WorkingDatabase->select("SELECT ParentRecordUID, Name, Value, Type FROM ItemFields");
         !rows.atEnd(); rows.next()) {
        count += rows.text("Value").size() > 0 ? 1 : 0;
    }
    QCOMPARE(count, qint64(kItems) * kFieldsPerItem);
    report("library: read every field row", timer);
}

namespace {

// Writes the bench library of the profile and count of items asked for to made through the
// document, as the "save of the made library" step; false when the write failed.
bool writeRealisticLibrary(const QString& made)
{
    const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
    const int items = BenchProcess::itemCount();
    qInfo("%d items of the %s profile, %d cores", items, RealisticLibrary::profileName(profile),
        QThread::idealThreadCount());
    LibraryDocument doc;
    if (!doc.LoadFile(FolderItem()))
        return false;
    doc.SetItems(RealisticLibrary::make(items, profile));
    bool ok = true;
    BenchProcess::step("save of the made library", 1, [&] { ok = doc.WriteDocumentFile(FolderItem(made), {}, false); });
    qInfo("  file %.1f MB", double(QFileInfo(made).size()) / 1e6);
    return ok;
}

} // namespace

void bench_DocumentSave::realisticLibrary()
{
    QTemporaryDir dir;
    const int items = BenchProcess::itemCount();
    const int runs = BenchProcess::stepRuns(3);
    const QString made = dir.filePath(QStringLiteral("made.tk3"));
    QVERIFY(writeRealisticLibrary(made));
    LibraryDocument opened;
    bool ok = true;
    BenchProcess::step("document read (LoadFile)", runs, [&] { ok = ok && opened.LoadFile(FolderItem(made)); });
    QVERIFY(ok);
    QCOMPARE(opened.xInventoryItems().size(), qsizetype(items));
    qInfo("  resident after the read: %lld MB", BenchProcess::residentMB());
    const QString saved = dir.filePath(QStringLiteral("saved.tk3"));
    BenchProcess::step(
        "save of the opened document", runs, [&] { ok = ok && opened.WriteDocumentFile(FolderItem(saved), {}, false); },
        [&] { QFile::remove(saved); });
    QVERIFY(ok);
}

void bench_DocumentSave::realisticLibraryWithACreditsView()
{
    QTemporaryDir dir;
    const int items = BenchProcess::itemCount();
    const int runs = BenchProcess::stepRuns(3);
    const QString stored = dir.filePath(QStringLiteral("stored.tk3"));
    QVERIFY(writeRealisticLibrary(stored));
    const QString viewed = dir.filePath(QStringLiteral("viewed.tk3"));
    QVERIFY(QFile::copy(stored, viewed));
    {
        Database db;
        QVERIFY(db.open(viewed, Database::OpenMode::ReadWrite));
        QVERIFY(db.executeScript(QStringLiteral("ALTER TABLE ItemCredits RENAME TO ItemCredits_data;"
                                                "CREATE VIEW ItemCredits AS SELECT * FROM ItemCredits_data;")));
    }
    const QStringList tables = {"EntireInventory", "ItemFields", "ItemCredits", "ItemProperties",
                                "ItemGeneralValues", "ItemReviews", "ItemMusicTracks"};
    const auto counts = [&tables](const QString& file) {
        QStringList found;
        Database db;
        if (!db.open(file, Database::OpenMode::ReadOnly))
            return QStringList{db.errorMessage()};
        for (const QString& table : tables)
            found << table + QLatin1Char('=') + db.selectValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toString();
        found << db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString();
        return found;
    };
    const QStringList written = counts(viewed);
    qInfo("  rows: %s", qPrintable(written.join(QStringLiteral(", "))));
    bool ok = true;
    {
        LibraryDocument opened;
        BenchProcess::step("document read, stored tables", runs, [&] { ok = ok && opened.LoadFile(FolderItem(stored)); });
        QVERIFY(ok);
    }
    LibraryDocument opened;
    QString refusal;
    BenchProcess::step("document read, ItemCredits a view", runs,
                       [&] { ok = ok && opened.LoadFile(FolderItem(viewed), &refusal); });
    QVERIFY2(ok, qPrintable(refusal));
    QCOMPARE(opened.xInventoryItems().size(), qsizetype(items));
    const QString saved = dir.filePath(QStringLiteral("saved.tk3"));
    BenchProcess::step(
        "save of the opened document", runs, [&] { ok = ok && opened.WriteDocumentFile(FolderItem(saved), {}, false); },
        [&] { QFile::remove(saved); });
    QVERIFY(ok);
    QCOMPARE(counts(saved), written);
}

void bench_DocumentSave::realisticLibraryWithEndlessViews()
{
    openWithEndlessViews(false);
}

void bench_DocumentSave::realisticLibraryKeepingFreePagesWithEndlessViews()
{
    openWithEndlessViews(true);
}

void bench_DocumentSave::openWithEndlessViews(bool freePages)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.tk3"));
    QVERIFY(writeRealisticLibrary(stored));
    if (freePages) {
        Database db;
        QVERIFY(db.open(stored, Database::OpenMode::ReadWrite));
        QVERIFY(db.executeScript(QStringLiteral(
            "CREATE TABLE big(x BLOB); WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 192) "
            "INSERT INTO big SELECT randomblob(1000000) FROM c; DROP TABLE big;")));
    }
    const QString writes = QStringLiteral(
        "ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT "
        "n + 1 FROM r) SELECT %1_data.* FROM %1_data, r;");
    const QString writesNothing = QStringLiteral(
        "ALTER TABLE %1 RENAME TO %1_data; CREATE VIEW %1 AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT "
        "n + 1 FROM r) SELECT %1_data.* FROM %1_data WHERE (SELECT count(*) FROM r) > 0;");
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Configuration, a view that writes"), writes.arg(QStringLiteral("Configuration"))},
        {QStringLiteral("Configuration, a view that writes nothing"), writesNothing.arg(QStringLiteral("Configuration"))},
        {QStringLiteral("EntireInventory, a view that writes"), writes.arg(QStringLiteral("EntireInventory"))},
        {QStringLiteral("EntireInventory, a view that writes nothing"),
         writesNothing.arg(QStringLiteral("EntireInventory"))},
        {QStringLiteral("ItemFields through a correlated subquery"),
         QStringLiteral("ALTER TABLE ItemFields RENAME TO ItemFields_data; CREATE VIEW ItemFields AS SELECT f.* FROM "
                        "ItemFields_data f WHERE (SELECT count(*) FROM Collections c WHERE c.FieldOrder + f.Type < "
                        "-1000) = 0;")},
    };
    // SQLite deletes its temporary files at once: they are found through the process's open
    // files, each once, outside the bench's own folder. Without TMPDIR, SQLite writes them into
    // /var/tmp.
    const QStringList temporary = {QDir::tempPath(), QStringLiteral("/var/tmp")};
    const QString own = dir.path();
    // In all, and in SQLite's temporary files alone (deleted, unlike the working copy).
    const auto held = [&] {
        QPair<qint64, qint64> room{0, 0};
        QSet<QPair<quint64, quint64>> seen;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
            struct stat info {};
            const QString target = fd.symLinkTarget();
            if (std::none_of(temporary.cbegin(), temporary.cend(), [&](const QString& folder) { return target.startsWith(folder); })
                || target.startsWith(own)
                || ::stat(QFile::encodeName(fd.filePath()).constData(), &info) != 0
                || seen.contains({quint64(info.st_dev), quint64(info.st_ino)}))
                continue;
            seen.insert({quint64(info.st_dev), quint64(info.st_ino)});
            room.first += qint64(info.st_blocks) * 512;
            if (target.endsWith(QLatin1String(" (deleted)")))
                room.second += qint64(info.st_blocks) * 512;
        }
        return room;
    };
    for (const auto& [caseName, script] : cases) {
        const QString name = caseName + (freePages ? QStringLiteral(", 192 MB of free pages") : QString());
        const QString viewed = dir.filePath(QStringLiteral("viewed.tk3"));
        QFile::remove(viewed);
        QVERIFY(QFile::copy(stored, viewed));
        {
            Database db;
            QVERIFY(db.open(viewed, Database::OpenMode::ReadWrite));
            QVERIFY2(db.executeScript(script), qPrintable(db.errorMessage()));
        }
        std::atomic<bool> done{false};
        std::atomic<qint64> peak{0};
        std::atomic<qint64> peakTemporaries{0};
        const QPair<qint64, qint64> before = held();
        std::thread watcher([&] {
            while (!done) {
                const QPair<qint64, qint64> now = held();
                peak = std::max(peak.load(), now.first - before.first);
                peakTemporaries = std::max(peakTemporaries.load(), now.second - before.second);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        QString refusal;
        bool opened = false;
        {
            LibraryDocument document;
            BenchProcess::step(qPrintable(name), 1, [&] { opened = document.LoadFile(FolderItem(viewed), &refusal); });
        }
        done = true;
        watcher.join();
        qInfo("  %s (%lld MB document): %s; the temporary folder held at most %lld MB, SQLite's temporary files %lld MB",
              qPrintable(name), QFileInfo(viewed).size() >> 20, opened ? "opened" : qPrintable(refusal.simplified()),
              peak.load() >> 20, peakTemporaries.load() >> 20);
    }
}

QTEST_MAIN(bench_DocumentSave)
#include "bench_DocumentSave.moc"

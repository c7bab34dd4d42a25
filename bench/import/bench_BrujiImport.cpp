// Importing a 100,000-row Bookpedia store and a 100,000-row DVDpedia store of realistic text into a
// library of 100,000 items, with the duplicate check on and covers off; the completion is timed
// on its own too.
#include "../model/RealisticLibrary.h"

#include "ImportBench.h"
#include "ThreadBrujiImport.h"
#include "wndImport.h"

#include "CorePreferences.h"
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A store of one row per item, with the columns the other program fills most.
bool writeStore(const QString& path, bool movies, const QList<std::shared_ptr<TK3Record>>& items)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate))
        return false;
    const QString extra = movies ? QStringLiteral("ZDIRECTOR VARCHAR, ZSTARRING VARCHAR, ZDURATION VARCHAR, ZUPC VARCHAR")
                                 : QStringLiteral("ZAUTHOR VARCHAR, ZPUBLISHER VARCHAR, ZPAGES INTEGER, ZISBN VARCHAR");
    if (!db.execute(QStringLiteral("CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZUID VARCHAR, ZTITLE "
                                   "VARCHAR, ZSUMMARY VARCHAR, ZGENRE VARCHAR, ZURL VARCHAR, ZDATEADDED TIMESTAMP, "
                                   "ZPRICE VARCHAR, ZCOMMENTS VARCHAR, ZCUSTOM1 VARCHAR, ZTAGS VARCHAR, %1)")
                        .arg(extra)))
        return false;
    db.execute(QStringLiteral("BEGIN TRANSACTION"));
    const QString insert = QStringLiteral("INSERT INTO ZENTRY (Z_ENT, ZUID, ZTITLE, ZSUMMARY, ZGENRE, ZURL, ZDATEADDED, "
                                          "ZPRICE, ZCOMMENTS, ZCUSTOM1, ZTAGS, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?, ?, ?)")
                               .arg(movies ? QStringLiteral("ZDIRECTOR, ZSTARRING, ZDURATION, ZUPC")
                                           : QStringLiteral("ZAUTHOR, ZPUBLISHER, ZPAGES, ZISBN"));
    int i = 0;
    for (const auto& item : items) {
        QStringList people;
        for (const TK3RecordCredits& credit : item->Credits)
            people.append(credit.Name);
        const QVariantList own = movies
            ? QVariantList{people.value(0), people.join(QStringLiteral(", ")), QStringLiteral("1:%1").arg(i % 60),
                           item->UPC.toString()}
            : QVariantList{people.value(0), item->Genre.toString() + QStringLiteral(" Press"), 120 + i % 500, item->ISBN.toString()};
        QVariantList row{1, QStringLiteral("%1-%2").arg(i).arg(item->Title.size()), item->Title, item->Summary.toString(),
                         item->Genre.toString(), item->URL.toString(), 300000000.0 + i * 97.0, QStringLiteral("1,%1.99").arg(i % 1000, 3, 10, QLatin1Char('0')),
                         i % 4 == 0 ? item->Title + QStringLiteral(" — signed") : QVariant(),
                         i % 3 == 0 ? QStringLiteral("Shelf %1").arg(i % 40) : QVariant(), item->Genre.toString()};
        row += own;
        if (!db.execute(insert, row))
            return false;
        ++i;
    }
    return db.execute(QStringLiteral("COMMIT TRANSACTION"));
}

} // namespace

class bench_BrujiImport : public QObject
{
    Q_OBJECT

private slots:
    void importIntoALargeLibrary();
};

void bench_BrujiImport::importIntoALargeLibrary()
{
    const int count = 100000;
    QTemporaryDir dir;
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CorePreferences::Load();
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiImages"), false, false);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiIgnoreDuplicates"), true, false);

    for (const bool movies : {false, true}) {
        const QString store = dir.filePath(movies ? QStringLiteral("Database.dvdpd") : QStringLiteral("Database.bookpd"));
        QVERIFY(writeStore(store, movies, RealisticLibrary::make(count, movies ? 41 : 31)));

        ImportBench::Library library;
        QVERIFY(library.document.LoadFile(FolderItem()));
        library.document.SetItems(RealisticLibrary::make(count, 23));

        QElapsedTimer timer;
        timer.start();
        ThreadBrujiImport thread;
        thread.xExistingItemKeys = ThreadBrujiImport::KeysOf(library.document.xInventoryItems());
        (movies ? thread.FDVDpedia : thread.FBookpedia) = FolderItem(store);
        thread.start();
        while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
            QThread::usleep(200);
        const qint64 read = timer.elapsed();
        QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
        QElapsedTimer completion;
        completion.start();
        wndImport::CompleteItemImport(&library, thread.xNewRecords);
        qInfo("%s store of %d rows into %d items: %lld ms (reading and duplicate check %lld ms, completion %lld ms); "
              "%lld left out as duplicates",
              movies ? "DVDpedia" : "Bookpedia", count, count, timer.elapsed(), read, completion.elapsed(),
              thread.SkippedDuplicates);
        QCOMPARE(library.document.xInventoryItems().size(), qsizetype(2 * count - thread.SkippedDuplicates));
    }
    CorePreferences::SetStore(nullptr);
}

QTEST_MAIN(bench_BrujiImport)
#include "bench_BrujiImport.moc"

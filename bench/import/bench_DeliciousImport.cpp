// Importing a Delicious Library 3 store of 100,000 items, with 120 x 160 JPEG covers on a tenth of
// them (or 1000 x 1000 ones on a tenth of the first 20,000) and a description on every one, into a
// library of 100,000 items with duplicate checking on; completion included. Reports the time and
// how much resident memory the import added.
#include "../model/RealisticLibrary.h"

#include "ImportBench.h"
#include "ThreadBrujiImport.h"
#include "ThreadDeliciousImport.h"
#include "wndImport.h"

#include "CorePreferences.h"
#include "Database.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "TK3RecordCredits.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <ctime>
#include <malloc.h>
#include <unistd.h>

namespace {

// CPU time of the whole process, in ms: on a shared machine it says more than the wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Bytes the allocator has handed out and not taken back, in MB: what the program holds, apart from
// memory the allocator keeps in reserve.
double heapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / 1e6;
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// A cover of that size, shaded so that its JPEG is no flat block; one per hue is made and reused.
QByteArray jpegCover(int i, const QSize& size)
{
    static QHash<std::pair<int, int>, QByteArray> made;
    const int hue = (i * 37) % 360;
    QByteArray& bytes = made[{hue, size.width()}];
    if (bytes.isEmpty()) {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = QColor::fromHsv(hue, 60 + (x * 7 + y * 3) % 160, 120 + (x ^ y) % 120).rgb();
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
    }
    return bytes;
}

const char* typeWord(qint64 kind)
{
    switch (kind) {
    case TK3Record::KindMovie: return "Movie";
    case TK3Record::KindBook: return "Book";
    case TK3Record::KindMusic: return "Music";
    case TK3Record::KindSoftware: return "Software";
    case TK3Record::KindVideoGame: return "VideoGame";
    case TK3Record::KindElectronics: return "Gadget";
    default: return "Toy";
    }
}

} // namespace

class bench_DeliciousImport : public QObject
{
    Q_OBJECT

private slots:
    void importStore_data();
    void importStore();
};

void bench_DeliciousImport::importStore_data()
{
    QTest::addColumn<QSize>("coverSize");
    QTest::addColumn<int>("largestCoverCount");
    QTest::newRow("120 x 160 covers") << QSize(120, 160) << INT_MAX;
    QTest::newRow("2,000 covers of 1000 x 1000") << QSize(1000, 1000) << 2000;
}

void bench_DeliciousImport::importStore()
{
    QFETCH(QSize, coverSize);
    QFETCH(int, largestCoverCount);
    // STACKHAVEN_BENCH_ITEMS sets a smaller count for profiling runs.
    const int count = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS") : 100000;
    QTemporaryDir dir;
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CorePreferences::Load();

    const QString path = dir.filePath(QStringLiteral("Delicious Library Items.deliciouslibrary3"));
    qint64 coverBytes = 0;
    {
        const QList<std::shared_ptr<TK3Record>> source = RealisticLibrary::make(count, 41);
        Database db;
        QVERIFY(db.open(path, Database::OpenMode::ReadWriteCreate));
        QVERIFY(db.executeScript(QStringLiteral(
            "CREATE TABLE ZABSTRACTMEDIUM (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER, ZTYPE VARCHAR, "
            "Z25_ROOTSHELF INTEGER, ZTITLE VARCHAR, ZEAN VARCHAR, ZISBN VARCHAR, ZCREATORSCOMPOSITESTRING VARCHAR, "
            "ZACTORSCOMPOSITESTRING VARCHAR, ZGENRESCOMPOSITESTRING VARCHAR, ZPRICE VARCHAR, ZRATING FLOAT, "
            "ZPUBLISHDATE TIMESTAMP, ZCREATIONDATE TIMESTAMP, ZMINUTES INTEGER, ZNOTES VARCHAR, ZASSOCIATEDURL VARCHAR, "
            "ZUUIDSTRING VARCHAR, ZCOVERIMAGETINYIMAGEDATA BLOB, ZTRACKSCOMPOSITESTRING VARCHAR);"
            "CREATE TABLE ZABSTRACTSYNOPSIS (Z_PK INTEGER PRIMARY KEY, ZCONCEPTUALMEDIUM INTEGER, ZHTMLSTRING VARCHAR);"
            "CREATE TABLE ZCOVERIMAGEDATAHOLDER (Z_PK INTEGER PRIMARY KEY, ZABSTRACTMEDIUM INTEGER, "
            "ZCOMPRESSEDIMAGEDATA BLOB);")));
        QVERIFY(db.execute(QStringLiteral("BEGIN TRANSACTION")));
        const QByteArray tiny(64, 'x');
        for (int i = 0; i < count; ++i) {
            const TK3Record& item = *source.at(i);
            QStringList people;
            for (const TK3RecordCredits& c : item.Credits)
                people.append(c.Name);
            QStringList tracks;
            for (const auto& t : item.z_MusicTracks)
                tracks.append(t.Name);
            QVERIFY(db.execute(
                QStringLiteral("INSERT INTO ZABSTRACTMEDIUM VALUES (?, 1, 1, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {i + 1, QString::fromLatin1(typeWord(item.RecordType)), item.Title, item.EAN.toString(), item.ISBN.toString(),
                 people.join(QLatin1Char('\n')), people.mid(0, 2).join(QLatin1Char('\n')), item.Genre.toString(),
                 QStringLiteral("$%1.99").arg(i % 90), double(i % 5), double(300000000 + i), double(600000000 + i),
                 90 + i % 60, item.AdditionalNotes.toString(), item.URL.toString(),
                 QStringLiteral("%1-UUID").arg(i), tiny, tracks.join(QLatin1Char('\n'))}));
            QVERIFY(db.execute(QStringLiteral("INSERT INTO ZABSTRACTSYNOPSIS (ZCONCEPTUALMEDIUM, ZHTMLSTRING) VALUES (?, ?)"),
                               {i + 1, QStringLiteral("<p>") + item.Summary.toString().toHtmlEscaped() + QStringLiteral("</p>")}));
            if (i % 10 == 0 && i / 10 < largestCoverCount) {
                const QByteArray cover = jpegCover(i, coverSize);
                coverBytes += cover.size();
                QVERIFY(db.execute(
                    QStringLiteral("INSERT INTO ZCOVERIMAGEDATAHOLDER (ZABSTRACTMEDIUM, ZCOMPRESSEDIMAGEDATA) VALUES (?, ?)"),
                    {i + 1, cover}));
            }
        }
        QVERIFY(db.execute(QStringLiteral("COMMIT TRANSACTION")));
    }
    const int covers = qMin(count / 10 + (count % 10 != 0), largestCoverCount);
    qInfo("Store %.1f MB, %d covers %.1f MB (decoded they would be %.1f MB)", QFileInfo(path).size() / 1e6, covers,
          coverBytes / 1e6, covers * double(coverSize.width()) * coverSize.height() * 4.0 / 1e6);

    ImportBench::Library library;
    QVERIFY(library.document.LoadFile(FolderItem()));
    library.document.SetItems(RealisticLibrary::make(count, 23));
    const double before = residentMB();
    const double heapBefore = heapInUseMB();

    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs();
    ThreadDeliciousImport thread;
    // What the page does at Import: copies of the library's key texts.
    thread.xExistingItemKeys = ThreadBrujiImport::KeysOf(library.document.xInventoryItems());
    thread.FDatabase = FolderItem(path);
    thread.start();
    QString status;
    while (thread.ServicePause([&](qint64) {
        if (thread.LastMajorStatus != status) {
            status = thread.LastMajorStatus;
            qInfo("%6lld ms  %s", timer.elapsed(), qPrintable(status));
        }
    }) != ThreadQOZ::ServiceResult::Ended)
        QThread::usleep(200);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    const double heapAfterThread = heapInUseMB();
    const double residentAfterThread = residentMB();
    const qsizetype imported = thread.xNewRecords.size();
    qint64 keptBytes = 0;
    qsizetype covered = 0;
    for (const auto& item : thread.xNewRecords) {
        if (item->ProductImage.isNull())
            continue;
        ++covered;
        QVERIFY(item->ProductImage.hasSourceBytes()); // kept as the store's bytes, not decoded
        keptBytes += item->ProductImage.encoded().size();
    }
    wndImport::CompleteItemImport(&library, thread.xNewRecords);
    thread.xNewRecords.clear();
    const qint64 elapsed = timer.elapsed();
    qInfo("Delicious import of %d rows into %d items: %lld ms (CPU %.0f ms), %lld new items; resident memory +%.1f MB",
          count, count, elapsed, cpuMs() - cpuBefore, qint64(imported), residentMB() - before);
    qInfo("%lld new items have covers, held as %.1f MB of the store's bytes", qint64(covered), keptBytes / 1e6);
    // What the growth is made of: the new items as the thread hands them over, then the library's
    // own additions at completion (new IDs, indexes); the rest is memory the allocator keeps.
    qInfo("Held by the allocator: +%.1f MB when the thread ended (%.0f bytes per new item, %d of them in the "
          "item object itself), +%.1f MB after completion; resident +%.1f MB when the thread ended",
          heapAfterThread - heapBefore, (heapAfterThread - heapBefore) * 1e6 / double(qMax<qsizetype>(1, imported)),
          int(sizeof(TK3Record)), heapInUseMB() - heapBefore, residentAfterThread - before);
    QVERIFY(imported > count / 2);
    QCOMPARE(library.document.xInventoryItems().size(), count + imported);
    CorePreferences::SetStore(nullptr);
}

QTEST_MAIN(bench_DeliciousImport)
#include "bench_DeliciousImport.moc"

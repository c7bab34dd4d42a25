// Loading and importing 100,000 rows of realistic text: a CSV file and a tab-delimited text file
// read into rows, then imported into a library of 100,000 items, completion included.
#include "../model/RealisticLibrary.h"

#include "ImportBench.h"
#include "ThreadGenericImporter.h"
#include "ccImportCSV.h"
#include "ccImportText.h"
#include "wndImport.h"

#include "FolderItem.h"
#include "FolderItemExtension.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <sys/resource.h>

namespace {

// CPU time of the whole process, in ms: on a shared machine it says more than the wall clock.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's system time (ms) and page faults so far: a load touches a great deal of new memory,
// and on a virtual machine the faults can cost more than the reading.
struct Faults {
    double systemMs = 0;
    long faults = 0;
    static Faults now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3, usage.ru_minflt};
    }
    QByteArray since() const
    {
        const Faults later = now();
        return QStringLiteral("system %1 ms, %2 page faults").arg(later.systemMs - systemMs, 0, 'f', 0).arg(later.faults - faults).toLatin1();
    }
};

using ImportBench::csvField;

} // namespace

class bench_CSVImport : public QObject
{
    Q_OBJECT

private slots:
    void loadAndImport();
};

void bench_CSVImport::loadAndImport()
{
    // STACKHAVEN_BENCH_ITEMS sets a smaller count for profiling runs.
    const int count = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS") : 100000;
    const QList<std::shared_ptr<TK3Record>> source = RealisticLibrary::make(count);
    QString csv;
    QString text;
    for (const auto& item : source) {
        const QString summary = item->Summary.toString();
        csv += csvField(item->Title) + QLatin1Char(',') + csvField(item->Genre) + QLatin1Char(',') + csvField(summary)
            + QStringLiteral("\r\n");
        QString flat = summary;
        flat.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += item->Title + QLatin1Char('\t') + item->Genre + QLatin1Char('\t') + flat + QStringLiteral("\r\n");
    }
    QTemporaryDir dir;
    const FolderItem csvFile(dir.filePath(QStringLiteral("items.csv")));
    const FolderItem textFile(dir.filePath(QStringLiteral("items.txt")));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(csvFile, csv, false));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(textFile, text, false));
    qInfo("CSV file %.1f MB, text file %.1f MB", csv.toUtf8().size() / 1e6, text.toUtf8().size() / 1e6);

    // Each load as its page does it: read, decode, cut into rows.
    QElapsedTimer timer;
    timer.start();
    double cpu = cpuMs();
    Faults faults = Faults::now();
    QList<GenericImportRecord> csvRows;
    bool empty = false;
    QVERIFY(ccImportCSV::ReadFileRecords(csvFile, QByteArray(), false, csvRows, empty));
    qInfo("CSV load: %lld ms (CPU %.0f ms, %s) for %lld rows", timer.elapsed(), cpuMs() - cpu, faults.since().constData(),
          qint64(csvRows.size()));
    QCOMPARE(csvRows.size(), qsizetype(count));

    timer.restart();
    cpu = cpuMs();
    faults = Faults::now();
    QString read;
    QVERIFY(ccImportText::ReadFileText(textFile, QByteArray(), false, read));
    const QList<GenericImportRecord> textRows =
        ccImportText::ParseText(read, QStringLiteral("\r\n"), QStringLiteral("\t"), false);
    qInfo("Text load: %lld ms (CPU %.0f ms, %s) for %lld rows", timer.elapsed(), cpuMs() - cpu, faults.since().constData(),
          qint64(textRows.size()));
    QCOMPARE(textRows.size(), qsizetype(count));

    const QList<GenericImportRecord>* const loaded[] = {&csvRows, &textRows};
    for (const QList<GenericImportRecord>* rows : loaded) {
        ImportBench::Library library;
        QVERIFY(library.document.LoadFile(FolderItem()));
        library.document.SetItems(RealisticLibrary::make(count, 23));
        timer.restart();
        cpu = cpuMs();
        ThreadGenericImporter thread;
        thread.xPreloadedRecords = *rows;
        thread.DestRecordType = TK3Record::KindBook;
        thread.DestinationFieldNames = {QStringLiteral("Title"), QStringLiteral("Genre"), QStringLiteral("Summary")};
        thread.StartRecord = 0;
        thread.LastRecord = rows->size() - 1;
        thread.start();
        while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
            QThread::usleep(200);
        wndImport::CompleteItemImport(&library, thread.xNewRecords);
        qInfo("%s import into %d items: %lld ms (CPU %.0f ms)", rows == &csvRows ? "CSV" : "Text", count, timer.elapsed(),
              cpuMs() - cpu);
        QCOMPARE(library.document.xInventoryItems().size(), qsizetype(2 * count));
    }
}

QTEST_MAIN(bench_CSVImport)
#include "bench_CSVImport.moc"

// A web gallery of 100,000 realistic items: collecting, filtering, sorting and the snapshot the
// HTML page makes before the run starts, then the whole run through a template without picture
// tags (item pages, index pages of 15 items, the main page). And the pages of a template made of
// thousands of conditional blocks, whose brackets pair up or not.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "ExportHTMLTemplate.h"
#include "ThreadExportHTML.h"
#include "ccExportHTML.h"

#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class bench_HTMLExport : public QObject
{
    Q_OBJECT

private slots:
    void exportAll();
    void pagesOfManyBlocks_data();
    void pagesOfManyBlocks();
};

void bench_HTMLExport::exportAll()
{
    QTemporaryDir dir;
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::SetupLocalDefaults();
    const int count = BenchProcess::itemCount();
    LibraryContents library;
    library.SetItems(RealisticLibrary::make(count));

    // A template like a real one, without picture tags.
    const QString source = dir.filePath(QStringLiteral("Plain"));
    QDir().mkpath(source);
    const QString page = QStringLiteral(
        "[settings][/settings]<html><head><title>[TKMain:DatabaseTitle] - [TKMain:PageType]</title></head><body>"
        "<h1><a href='[TKMain:HomeURL]'>[TKMain:DatabaseTitle]</a></h1>"
        "<nav>[IfBookPage]<a href='[TKMain:BookURL]'>Books</a>[/IfBookPage][IfMoviePage]<a href='[TKMain:MovieURL]'>Movies"
        "</a>[/IfMoviePage][IfMusicPage]<a href='[TKMain:MusicURL]'>Music</a>[/IfMusicPage]</nav>"
        "[IfThisIsIndexPage]<ul>[ELSE]<article>[/IfThisIsIndexPage]"
        "[item][IfThisIsIndexPage]<li><a href='[TKItem:ItemPageURL]'>[TKItem:Title]</a> [TKItem:Genre]</li>[ELSE]"
        "<h2>[TKItem:Title]</h2><p>[TKItem:RatingPersonal]</p><dl><dt>Genre</dt><dd>[TKItem:Genre]</dd>"
        "<dt>Released</dt><dd>[TKItem:ReleaseDate]</dd></dl><p>[TKItem:Summary]</p>[/IfThisIsIndexPage][/item]"
        "[IfThisIsIndexPage]</ul>[ELSE]</article>[/IfThisIsIndexPage]"
        "<p>[IfPrevPage]<a href='[TKMain:PrevPageURL]'>Previous</a>[/IfPrevPage] [TKMain:CurrentPage] of "
        "[TKMain:TotalPages] [IfNextPage]<a href='[TKMain:NextPageURL]'>Next</a>[/IfNextPage]</p></body></html>");
    for (const QString& name : ExportHTMLTemplate::PageTemplateNames())
        writeFile(source + u'/' + name, page);
    auto tmpl = std::make_shared<ExportHTMLTemplate>(FolderItem(source));
    QString message;
    QVERIFY(tmpl->Validate(message));

    const qint64 startMB = BenchProcess::residentMB();
    QElapsedTimer timer;
    timer.start();
    const QList<LibraryContents::ItemPtr> items = ccExportHTML::CollectItems(library, library.xInventoryItems());
    const qint64 collected = timer.elapsed();
    ThreadExportHTML thread;
    // STACKHAVEN_BENCH_OUTPUT keeps the gallery in that (new) folder, to compare runs.
    const QString output = qEnvironmentVariable("STACKHAVEN_BENCH_OUTPUT");
    thread.DestinationFile = FolderItem(output.isEmpty() ? dir.filePath(QStringLiteral("Gallery")) : output);
    thread.xTemplate = tmpl;
    thread.MaxItemsPerPage = 15;
    thread.DatabaseName = QStringLiteral("Bench");
    thread.TakeSnapshot(library, items);
    const qint64 beforeRun = timer.elapsed();
    const qint64 snapshotMB = BenchProcess::residentMB();
    const qint64 cpuBefore = BenchProcess::cpuMs();
    thread.start();
    qint64 peakMB = snapshotMB;
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended) {
        peakMB = std::max(peakMB, BenchProcess::residentMB());
        QThread::usleep(2000);
    }
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    qInfo("%lld items: before the run %lld ms (collect and sort %lld, snapshot %lld); run %lld ms, CPU %lld ms",
          qint64(items.size()), beforeRun, collected, beforeRun - collected, timer.elapsed() - beforeRun,
          BenchProcess::cpuMs() - cpuBefore);
    qInfo("resident memory: %lld MB at start, %lld MB with the snapshot, %lld MB at most during the run (%+lld MB); "
          "load average %s",
          startMB, snapshotMB, peakMB, peakMB - snapshotMB, BenchProcess::loadAverage().constData());
    CorePreferences::SetStore(nullptr);
}

void bench_HTMLExport::pagesOfManyBlocks_data()
{
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("pairedUp"); // false: one stray "[" sends the page down the text passes
    for (const int blocks : {4000, 30000, 96000}) {
        QTest::addRow("%d blocks, brackets paired", blocks) << blocks << true;
        QTest::addRow("%d blocks, a stray bracket", blocks) << blocks << false;
    }
}

void bench_HTMLExport::pagesOfManyBlocks()
{
    // An item page template made of one block after the other: 30,000 of them are a megabyte.
    QFETCH(int, blocks);
    QFETCH(bool, pairedUp);
    QString text = QStringLiteral("[IfNextPage]a[ELSE]b[/IfNextPage]").repeated(blocks);
    if (!pairedUp)
        text.prepend(u'[');
    ThreadExportHTML thread;
    const ThreadExportHTML::KindCounts counts{{1, 3}};
    const ThreadExportHTML::PreparedPart part = ThreadExportHTML::PreparePart(text);
    QCOMPARE(part.bracketsPairUp, pairedUp);
    std::vector<qint64> times;
    for (qint64 page = 1; page <= 3; ++page) {
        QElapsedTimer timer;
        timer.start();
        QString out;
        thread.FillPart(out, part, nullptr, nullptr, false, page, 3, 1, counts, false);
        times.push_back(timer.nsecsElapsed() / 1000);
        QCOMPARE(out.size(), qsizetype(blocks + (pairedUp ? 0 : 1)));
    }
    std::sort(times.begin(), times.end());
    qInfo("%d blocks (%lld KB), brackets %s: %.1f ms a page (median of 3); load average %s", blocks,
          qint64(text.size() / 1024), pairedUp ? "paired" : "not paired", double(times[1]) / 1000.0,
          BenchProcess::loadAverage().constData());
}

QTEST_MAIN(bench_HTMLExport)
#include "bench_HTMLExport.moc"

// The scan log as it grows: 20,000 codes typed one after another into the scanning window, each
// adding two log rows ("Code Scanned" and a match or "Missing Item"), so that the log ends at
// 40,000 rows. The library is small (1,000 realistic items) so that the log, not the matching,
// is what is measured; half the codes find an item. The event loop runs after every code, as in
// the program, so the list's layout and painting count too. Measured with the log pane on show,
// in order of arrival and sorted by a click on its "Item" heading, and with the hand-scanner
// pane on show. Prints the time a code takes, as the median of each run of 500 codes, at the
// start and at every 5,000 codes. STACKHAVEN_BENCH_CODES sets another number of codes; a run
// longer than QtTest's five minutes a function needs QTEST_FUNCTION_TIMEOUT (milliseconds) raised.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/lending_bench_inventory_log
#include "../model/RealisticLibrary.h"

#include "LendingBenchHost.h"
#include "SidebarListbox.h"
#include "wndInventoryManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

class BenchInventoryLog : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 1000;
    static constexpr int kRun = 500;
    LendingBenchHost host;
    QStringList codes;

private slots:
    void initTestCase()
    {
        SetUpScanBench();
        QVERIFY(host.doc.LoadFile(FolderItem()));
        const auto items = RealisticLibrary::make(kItems);
        host.doc.SetItems(items);
        host.show();
        const int count = qEnvironmentVariableIsSet("STACKHAVEN_BENCH_CODES")
                              ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_CODES")
                              : 20000;
        QRandomGenerator rng(5);
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0)
                codes.append(items.at(rng.bounded(kItems))->UPC);
            else
                codes.append(QString::number(200000000000LL + rng.bounded(90000000)));
        }
    }
    void cleanupTestCase() { InventoryCameraSource::SetFactory({}); }

    void logGrows_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("sortColumn");
        QTest::newRow("log on show, in order of arrival") << 1 << -1;
        QTest::newRow("log on show, sorted by Item") << 1 << 1;
        QTest::newRow("hand scanner on show, log sorted by Item") << 2 << 1;
    }
    void logGrows()
    {
        QFETCH(int, page);
        QFETCH(int, sortColumn);
        auto* window = new wndInventoryManager();
        window->ConfigureControls();
        window->ChangeTitle(page, false, true);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (sortColumn >= 0)
            window->lstLog->PressHeader(sortColumn);
        std::vector<double> run;
        QElapsedTimer all;
        all.start();
        for (int i = 0; i < codes.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            window->ProcessCode(codes.at(i), true);
            QCoreApplication::processEvents();
            run.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (run.size() == kRun) {
                const int done = i + 1;
                if (done == kRun || done % 5000 == 0 || done == codes.size())
                    qInfo("%6d codes, %6lld log rows: %.3f ms a code (median of the last %d)", done,
                          window->lstLog->ListCount(), median(run), kRun);
                run.clear();
            }
        }
        qInfo("%d codes in %.1f s", int(codes.size()), double(all.elapsed()) / 1000.0);
        QCOMPARE(window->lstLog->ListCount(), qint64(2 * codes.size()));
        delete window;
    }
};

QTEST_MAIN(BenchInventoryLog)
#include "bench_inventory_log.moc"

// A scan against a large library: 100,000 realistic items (STACKHAVEN_BENCH_PROFILE=collector for
// the heavier shape) behind a visible stand-in library window. Measures ProcessCode for a code
// that one item holds (a UPC typed with spaces in the item), for a code no item holds, and for
// an SKU written with letters. The aim is under 50 ms a scan. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/lending_bench_inventory_scan
#include "../model/RealisticLibrary.h"

#include "LendingBenchHost.h"
#include "SidebarListbox.h"
#include "wndInventoryManager.h"

#include <QApplication>
#include <QtTest>

class BenchInventoryScan : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    LendingBenchHost host;
    wndInventoryManager* window = nullptr;
    QString upc;

private slots:
    void initTestCase()
    {
        SetUpScanBench();
        QVERIFY(host.doc.LoadFile(FolderItem()));
        const auto items = RealisticLibrary::make(kItems, RealisticLibrary::profileFromEnvironment());
        qsizetype at = kItems / 2;
        while (at < items.size() - 1 && items.at(at)->UPC.size() < 7)
            ++at;
        const auto& target = items.at(at);
        upc = target->UPC;
        target->UPC = upc.left(1) + QLatin1Char(' ') + upc.mid(1, 5) + QLatin1Char(' ') + upc.mid(6);
        items.at(kItems / 3)->SKU = QStringLiteral("SH-2024-0042");
        host.doc.SetItems(items);
        host.show();
        window = new wndInventoryManager();
        window->ConfigureControls();
        window->show();
    }
    void cleanupTestCase()
    {
        delete window;
        InventoryCameraSource::SetFactory({});
    }
    void scanFound()
    {
        QBENCHMARK {
            window->ProcessCode(upc, true);
        }
        QVERIFY(window->lstLog->ListCount() > 0);
    }
    void scanMissing()
    {
        QBENCHMARK {
            window->ProcessCode(QStringLiteral("0000000000017"), true);
        }
    }
    void scanSKU()
    {
        QBENCHMARK {
            window->ProcessCode(QStringLiteral("sh-2024-0042"), true);
        }
    }
};

QTEST_MAIN(BenchInventoryScan)
#include "bench_inventory_scan.moc"

// Printing 100,000 realistic items: collecting and sorting them in the print window, composing the
// first page into a PDF file, and the memory over a thousand items (each item's picture made and dropped).
// Printing 2,000 realistic items whole into a PDF file with the print window's first options (their
// UPC and EAN codes with barcodes): the time, the file's size and its bytes a barcode.
#include "../model/RealisticLibrary.h"

#include "ExportHost.h"
#include "PrintComposer.h"
#include "wndPrint.h"

#include "CorePreferences.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

namespace {

class BenchLibrary : public QWidget, public ExportHost
{
public:
    LibraryContents contents;
    QWidget* ExportHostWindow() override { return this; }
    const LibraryContents& ExportHostLibrary() const override { return contents; }
    QString ExportHostDatabaseName() const override { return QStringLiteral("Bench"); }
    QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const override { return {}; }
};

class PdfTarget : public PrintTarget
{
public:
    PdfTarget(QPrinter& printer, QPainter& painter)
        : printer(printer)
        , painter(painter)
    {
    }
    QPainter& Graphics() override { return painter; }
    qint64 PageWidth() const override { return printer.width(); }
    qint64 PageHeight() const override { return printer.height(); }
    void NewPage() override
    {
        ++pages;
        printer.newPage();
    }
    void Placed(Element element, const QRect&, const QString&) override
    {
        barcodes += element == Element::Barcode;
    }
    QPrinter& printer;
    QPainter& painter;
    int pages = 1;
    int barcodes = 0;
};

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A library of realistic items and its print window, on settings of their own.
struct PrintBench {
    explicit PrintBench(int items)
    {
        CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
        LocalPreferences::SetupLocalDefaults();
        library.contents.SetItems(RealisticLibrary::make(items));
        window = wndPrint::OpenPrintWindow(library);
    }
    ~PrintBench()
    {
        delete window;
        CorePreferences::SetStore(nullptr);
    }
    // A printer of PDF files at 72 dots per inch.
    void toPdf(QPrinter& printer, const QString& name) const
    {
        printer.setResolution(72);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(name));
    }
    QTemporaryDir dir;
    BenchLibrary library;
    wndPrint* window = nullptr;
};

} // namespace

class bench_PrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void collectComposeAndMemory();
    void printTwoThousandItems_data();
    void printTwoThousandItems();
};

void bench_PrintLayout::collectComposeAndMemory()
{
    PrintBench bench(100000);
    wndPrint* window = bench.window;
    window->chkSelectedItemsOnly->setChecked(false);
    window->chkSortAlphabetically->setChecked(true);

    QElapsedTimer timer;
    timer.start();
    const QList<LibraryContents::ItemPtr> records = window->CollectRecordsToPrint();
    qInfo("collect and sort %lld items: %lld ms", qint64(records.size()), timer.elapsed());

    QPrinter printer(QPrinter::HighResolution);
    bench.toPdf(printer, QStringLiteral("print.pdf"));
    const PrintOptions options = window->CurrentPrintOptions();
    timer.restart();
    QPainter painter(&printer);
    PdfTarget target(printer, painter);
    PrintComposer composer(target, options, 1, 1, &bench.library.contents);
    qsizetype i = 0;
    for (; i < records.size() && target.pages == 1; ++i)
        composer.PrintItem(*records.at(i));
    qInfo("first page (%lld items): %lld ms", qint64(i), timer.elapsed());
    const qint64 start = residentKiB();
    for (int round = 1; round <= 4; ++round) {
        for (const qsizetype end = i + 250; i < end && i < records.size(); ++i)
            composer.PrintItem(*records.at(i));
        qInfo("after %lld items: resident %lld KiB (%+lld)", qint64(i), residentKiB(), residentKiB() - start);
    }
    painter.end();
}

void bench_PrintLayout::printTwoThousandItems_data()
{
    QTest::addColumn<bool>("pictures");
    QTest::newRow("with the item pictures") << true;
    QTest::newRow("text and barcodes") << false;
}

void bench_PrintLayout::printTwoThousandItems()
{
    QFETCH(bool, pictures);
    PrintBench bench(2000);
    const QList<LibraryContents::ItemPtr> records = bench.window->CollectRecordsToPrint();
    PrintOptions options = bench.window->CurrentPrintOptions();
    options.includePicture = pictures;
    const QString path = bench.dir.filePath(QStringLiteral("print.pdf"));

    // The machine may be shared: the processor time is given beside the time on the clock.
    const std::clock_t cpuStart = std::clock();
    QElapsedTimer timer;
    timer.start();
    QPrinter printer(QPrinter::HighResolution);
    bench.toPdf(printer, QStringLiteral("print.pdf"));
    QPainter painter(&printer);
    PdfTarget target(printer, painter);
    PrintComposer composer(target, options, 1, 1, &bench.library.contents);
    for (const LibraryContents::ItemPtr& record : records)
        composer.PrintItem(*record);
    const qint64 composed = timer.elapsed();
    painter.end();
    const qint64 total = timer.elapsed();
    const qint64 cpu = qint64(double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC);
    const qint64 bytes = QFileInfo(path).size();
    qInfo("print %lld items, %d pages, %d barcodes: %lld ms (composed in %lld ms; %lld ms of processor time), "
          "%.1f MB of PDF, %.1f KB an item",
          qint64(records.size()), target.pages, target.barcodes, total, composed, cpu, bytes / 1e6,
          bytes / 1e3 / double(std::max<qsizetype>(1, records.size())));
    if (const QString keep = qEnvironmentVariable("STACKHAVEN_BENCH_KEEP"); !keep.isEmpty()) {
        const QString kept = keep + (pictures ? QStringLiteral("-pictures.pdf") : QStringLiteral(".pdf"));
        QFile::remove(kept);
        QFile::copy(path, kept);
    }
}

QTEST_MAIN(bench_PrintLayout)
#include "bench_PrintLayout.moc"

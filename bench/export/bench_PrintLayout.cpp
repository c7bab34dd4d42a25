// Printing 100,000 realistic items: collecting and sorting them in the print window, composing the
// first page into a PDF file, and the memory over a thousand items (each item's picture made and dropped).
// Printing 2,000 realistic items whole into a PDF file with the print window's first options (their
// UPC and EAN codes with barcodes): the time, the file's size and its bytes a barcode.
// Printing 2,000 items with 1000 x 1000 covers one a page through the print window into a PDF
// file, with copies and last page first (which the program makes itself for a file): each print's
// processor time against one copy in order, and its peak memory (STACKHAVEN_BENCH_ITEMS sets
// another count of items); the same for 40 items whose summaries fill several pages each, whose
// pages begin inside the items; for three items whose middle one's summary holds 16,000 short
// lines; and for three whose middle one's summary is one line of 1,000,000 characters. At 2,000 items the prints take longer than QtTest's five minutes a
// function: run with QTEST_FUNCTION_TIMEOUT (milliseconds) raised.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "ExportHost.h"
#include "PrintComposer.h"
#include "wndPrint.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "EncodedPicture.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "PageSetupQOZ.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPageLayout>
#include <QPrinter>
#include <QRandomGenerator>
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

// A cover as a camera or a shop's picture gives it: 1000 x 1000, shaded, with shapes, as JPEG
// (about a hundred kilobytes), different per seed.
QByteArray largeCover(int seed)
{
    QImage picture(1000, 1000, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed) + 1);
    QPainter painter(&picture);
    QLinearGradient shade(0, 0, 1000, 1000);
    shade.setColorAt(0, QColor::fromHsv(int(rng.bounded(360)), 160, 230));
    shade.setColorAt(1, QColor::fromHsv(int(rng.bounded(360)), 200, 90));
    painter.fillRect(picture.rect(), shade);
    for (int i = 0; i < 60; ++i) {
        painter.setBrush(QColor::fromHsv(int(rng.bounded(360)), int(rng.bounded(256)), int(rng.bounded(256))));
        painter.drawEllipse(int(rng.bounded(1000)), int(rng.bounded(1000)), 20 + int(rng.bounded(200)),
                            20 + int(rng.bounded(200)));
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 60, QFont::Bold));
    painter.drawText(picture.rect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Cover %1").arg(seed));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "JPEG").write(picture);
    return bytes;
}

} // namespace

class bench_PrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void collectComposeAndMemory();
    void printTwoThousandItems_data();
    void printTwoThousandItems();
    void printCopiesAndLastFirst_data();
    void printCopiesAndLastFirst();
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

void bench_PrintLayout::printCopiesAndLastFirst_data()
{
    QTest::addColumn<QString>("layout");
    for (const char* layout : {"covers, one item a page", "summaries of several pages", "many short lines",
                               "one enormous line"})
        QTest::newRow(layout) << QString::fromLatin1(layout);
}

void bench_PrintLayout::printCopiesAndLastFirst()
{
    QFETCH(QString, layout);
    const bool covers = layout == QLatin1String("covers, one item a page");
    const bool longSummaries = layout == QLatin1String("summaries of several pages");
    const bool shortLines = layout == QLatin1String("many short lines");
    const bool enormousLine = layout == QLatin1String("one enormous line");
    const int count = longSummaries                                    ? 40
        : shortLines || enormousLine                                   ? 3
        : qEnvironmentVariableIsSet("STACKHAVEN_BENCH_ITEMS") ? qEnvironmentVariableIntValue("STACKHAVEN_BENCH_ITEMS")
                                                                       : 2000;
    PrintBench bench(count);
    if (shortLines || enormousLine) {
        // One long item between two short ones, in a list: its pages begin inside it.
        const LibraryContents::ItemPtr middle = bench.library.contents.xInventoryItems().at(1);
        if (shortLines) {
            QStringList lines;
            for (int line = 1; line <= 16000; ++line)
                lines.append(QStringLiteral("Contents note line %1 of the long item, in a few words").arg(line));
            middle->Summary = lines.join(QLatin1Char('\n'));
        } else {
            QRandomGenerator words(11);
            QString line = RealisticLibrary::phrase(words, 200000);
            line.truncate(1000000);
            while (line.size() < 1000000)
                line += QStringLiteral(" and more words");
            line.truncate(1000000);
            middle->Summary = line;
        }
        qInfo("3 items, the middle one's summary of %lld characters", qint64(QString(middle->Summary).size()));
    } else if (longSummaries) {
        // About 4,000 words a summary, in one paragraph: six or seven pages an item.
        QRandomGenerator words(7);
        for (const LibraryContents::ItemPtr& item : bench.library.contents.xInventoryItems())
            item->Summary = RealisticLibrary::phrase(words, 4000);
        qInfo("%d items, summaries of %lld characters", count,
              qint64(QString(bench.library.contents.xInventoryItems().first()->Summary).size()));
    } else {
        QList<QByteArray> covers;
        for (int seed = 0; seed < 16; ++seed)
            covers.append(largeCover(seed));
        qsizetype i = 0;
        for (const LibraryContents::ItemPtr& item : bench.library.contents.xInventoryItems())
            item->ProductImage = EncodedPicture::fromEncoded(covers.at(i++ % covers.size()));
        qInfo("%d items, covers of %.0f KB", count, double(covers.first().size()) / 1024);
    }
    wndPrint* window = bench.window;
    window->chkSelectedItemsOnly->setChecked(false);
    window->chkOneItemPerPage->setChecked(!shortLines && !enormousLine);
    window->chkPrintImageIncludePicture->setChecked(covers);
    // The page set-up asked once, as a user answers it: Letter, half an inch all round.
    PageSetupQOZ::SetPageSetupPresenter([](QPrinter& printer, QWidget*) {
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(36, 36, 36, 36)));
        return true;
    });
    QStringList messages;
    const CoreBasicUI::MsgBoxPresenter before =
        CoreBasicUI::SetMsgBoxPresenter([&messages](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline); });

    struct Case {
        const char* name;
        int copies;
        bool collate;
        bool lastFirst;
    };
    const Case cases[] = {
        {"copies 1", 1, true, false},
        {"copies 3 collated", 3, true, false},
        {"copies 3 not collated", 3, false, false},
        {"copies 1 last first", 1, true, true},
        {"copies 3 collated, last first", 3, true, true},
        // On a shared machine the speed drifts over minutes: the first print again tells by how much.
        {"copies 1 again", 1, true, false},
    };
    const QString path = bench.dir.filePath(QStringLiteral("copies.pdf"));
    qint64 oneCopyCpu = 0;
    qint64 oneCopyPeak = 0;
    for (const Case& c : cases) {
        PageSetupQOZ::SetPrintDialogPresenter([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
            printer.setPageOrder(c.lastFirst ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            return true;
        });
        QFile::remove(path);
        messages.clear();
        BenchProcess::resetPeakResident();
        const qint64 startMB = BenchProcess::residentMB();
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = BenchProcess::cpuMs();
        window->ExecutePrintAction();
        const qint64 cpu = BenchProcess::cpuMs() - cpuStart;
        const qint64 wall = timer.elapsed();
        const qint64 peak = BenchProcess::peakResidentMB();
        QFile file(path);
        const QByteArray pdf = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const qint64 pages = pdf.count("/Type /Page\n") + pdf.count("/Type /Page>") + pdf.count("/Type /Page/");
        if (oneCopyCpu == 0) {
            oneCopyCpu = std::max<qint64>(cpu, 1);
            oneCopyPeak = peak;
        }
        qInfo("%-30s %5lld pages, %6lld ms (%6lld ms of processor time, %.2f x one copy), peak %lld MB (%+lld MB "
              "against one copy; %lld MB before), %.1f MB of PDF, load %s%s",
              c.name, pages, wall, cpu, double(cpu) / double(std::max<qint64>(oneCopyCpu, 1)), peak, peak - oneCopyPeak,
              startMB, double(pdf.size()) / 1e6, BenchProcess::loadAverage().constData(),
              messages.isEmpty() ? "" : qPrintable(QStringLiteral(", said: ") + messages.join(QStringLiteral(" / "))));
    }
    PageSetupQOZ::SetPrintDialogPresenter({});
    PageSetupQOZ::SetPageSetupPresenter({});
    CoreBasicUI::SetMsgBoxPresenter(before);
}

QTEST_MAIN(bench_PrintLayout)
#include "bench_PrintLayout.moc"

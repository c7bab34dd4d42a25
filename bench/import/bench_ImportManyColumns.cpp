// Importing 100,000 books of many number and date columns: a CSV file and a tab-delimited text
// file written from a library the program saved and read back (prices, values, rating, quantity,
// pages and dates as the program's text export writes them, further dates as spreadsheets write
// them), loaded into rows and imported into a library of 100,000 items, completion included. The
// reading of the number cells is timed alone as well, per cell.
//
// STACKHAVEN_BENCH_ITEMS sets a smaller count, STACKHAVEN_BENCH_STEP_RUNS the runs of each step
// (3). The locale is the process's (LANG), as the program takes it.
#include "../model/BenchProcess.h"
#include "../model/RealisticLibrary.h"

#include "Engine.h"
#include "ImportBench.h"
#include "ItemFieldValues.h"
#include "ThreadGenericImporter.h"
#include "ccImportCSV.h"
#include "ccImportText.h"
#include "wndImport.h"

#include "FolderItem.h"
#include "FolderItemExtension.h"
#include "LibraryDocument.h"
#include "TK3Record.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <ctime>

namespace {

// CPU time of the calling thread, in ns.
double threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

using ImportBench::csvField;

QString flat(QString value)
{
    return value.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// The columns, in file order: three texts, nine numbers, five dates.
const QStringList& textColumns()
{
    static const QStringList columns = {QStringLiteral("Title"), QStringLiteral("Genre"), QStringLiteral("Summary")};
    return columns;
}
const QStringList& numberColumns()
{
    static const QStringList columns = {QStringLiteral("ListPrice"),      QStringLiteral("PurchasePrice"),
                                        QStringLiteral("NewValue"),       QStringLiteral("UsedValue"),
                                        QStringLiteral("SalePrice"),      QStringLiteral("RatingPersonal"),
                                        QStringLiteral("Quantity"),       QStringLiteral("z_BookPages"),
                                        QStringLiteral("z_BookCurrentPage")};
    return columns;
}
// The first two as the program's export writes them (the locale's medium date), then an ISO day, an
// SQL time stamp and a short numeric date (M/d/yyyy), which stores no date.
const QStringList& dateColumns()
{
    static const QStringList columns = {QStringLiteral("DateAdded"), QStringLiteral("PurchasedDate"),
                                        QStringLiteral("SaleDate"), QStringLiteral("z_BookFirstRead"),
                                        QStringLiteral("z_BookReleasePublication")};
    return columns;
}

// Books with every one of those fields filled: the texts of a collector's library, and the numbers
// and dates it holds or, where it holds none, ones of the same shape.
QList<std::shared_ptr<TK3Record>> makeBooks(int count)
{
    const QList<std::shared_ptr<TK3Record>> shaped = RealisticLibrary::make(count, 29, RealisticLibrary::Profile::Collector);
    QRandomGenerator rng(31);
    const auto price = [&](double held) { return held > 0 ? held : 1 + rng.bounded(9000) / 100.0; };
    const auto day = [&](const QDateTime& held, int fromYear, int days) {
        return held.isValid() ? held : QDateTime(QDate(fromYear, 1, 1).addDays(rng.bounded(days)), QTime(0, 0));
    };
    QList<std::shared_ptr<TK3Record>> books;
    books.reserve(count);
    for (const auto& source : shaped) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = source->UniqueID;
        book->Title = source->Title;
        book->Genre = source->Genre;
        book->Summary = source->Summary;
        book->ListPrice = price(source->ListPrice);
        book->ListPriceCurrency = QStringLiteral("USD");
        book->PurchasePrice = price(source->PurchasePrice);
        book->NewValue = price(source->NewValue);
        book->UsedValue = price(source->UsedValue);
        book->EditSale().SalePrice = price(source->Sale().SalePrice);
        book->RatingPersonal = source->RatingPersonal > 0 ? source->RatingPersonal : float(1 + rng.bounded(10)) / 2.0f;
        book->Quantity = std::max<qint64>(source->Quantity, 1);
        const bool isBook = source->RecordType == TK3Record::KindBook;
        const qint64 pages = isBook && source->Book().z_BookPages > 0 ? source->Book().z_BookPages : 100 + rng.bounded(700);
        book->EditBook().z_BookPages = pages;
        book->EditBook().z_BookCurrentPage = rng.bounded(int(pages));
        book->DateAdded = source->DateAdded;
        book->PurchasedDate = day(source->PurchasedDate, 1995, 11000);
        book->EditSale().SaleDate = day(source->Sale().SaleDate, 2005, 7000);
        book->EditBook().z_BookFirstRead = day(QDateTime(), 1990, 12000).addSecs(rng.bounded(86400));
        book->EditBook().z_BookReleasePublication
            = day(isBook ? source->Book().z_BookReleasePublication : QDateTime(), 1950, 26000);
        books.append(book);
    }
    return books;
}

struct Files {
    QString csv;
    QString text;
    QStringList numberCells; // every number cell, for the timing of the reading alone
};

// The cells of each item as the program's export writes them (texts, numbers and the first two
// dates) and as a spreadsheet writes the other dates.
Files writeFiles(const QList<std::shared_ptr<TK3Record>>& items)
{
    using Reader = std::function<QString(const TK3Record&)>;
    QList<Reader> exported;
    for (const QStringList* columns : {&textColumns(), &numberColumns()})
        for (const QString& key : *columns)
            exported.append(ItemFieldValues::DisplayReaderFor(true, nullptr, key));
    const Reader added = ItemFieldValues::DisplayReaderFor(true, nullptr, dateColumns().at(0));
    const Reader purchased = ItemFieldValues::DisplayReaderFor(true, nullptr, dateColumns().at(1));
    Files files;
    files.numberCells.reserve(items.size() * numberColumns().size());
    const qsizetype texts = textColumns().size();
    for (const auto& item : items) {
        QStringList cells;
        for (qsizetype c = 0; c < exported.size(); ++c) {
            cells.append(exported.at(c)(*item));
            if (c >= texts)
                files.numberCells.append(cells.last());
        }
        cells.append(added(*item));
        cells.append(purchased(*item));
        cells.append(item->Sale().SaleDate.date().toString(Qt::ISODate));
        cells.append(item->Book().z_BookFirstRead.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        cells.append(item->Book().z_BookReleasePublication.date().toString(QStringLiteral("M/d/yyyy")));
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (c) {
                files.csv += QLatin1Char(',');
                files.text += QLatin1Char('\t');
            }
            files.csv += csvField(cells.at(c));
            files.text += flat(cells.at(c));
        }
        files.csv += QStringLiteral("\r\n");
        files.text += QStringLiteral("\r\n");
    }
    return files;
}

} // namespace

class bench_ImportManyColumns : public QObject
{
    Q_OBJECT

private slots:
    void loadAndImport();
};

void bench_ImportManyColumns::loadAndImport()
{
    const int count = BenchProcess::itemCount();
    const int runs = BenchProcess::stepRuns(3);
    qInfo("Locale %s, %d rows, %lld number and %lld date columns", qPrintable(QLocale().name()), count,
          qint64(numberColumns().size()), qint64(dateColumns().size()));

    // The books go through a document file the program saved, and are read back from it.
    QTemporaryDir dir;
    const FolderItem documentFile(dir.filePath(QStringLiteral("Books.tk3")));
    {
        LibraryDocument saved;
        QVERIFY(saved.LoadFile(FolderItem()));
        saved.SetItems(makeBooks(count));
        QVERIFY(saved.SaveDocument(documentFile, false));
    }
    LibraryDocument source;
    QVERIFY(source.LoadFile(documentFile));
    const QList<std::shared_ptr<TK3Record>> items = source.xInventoryItems();
    QCOMPARE(items.size(), qsizetype(count));
    const Files files = writeFiles(items);
    const FolderItem csvFile(dir.filePath(QStringLiteral("books.csv")));
    const FolderItem textFile(dir.filePath(QStringLiteral("books.txt")));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(csvFile, files.csv, false));
    QVERIFY(FolderItemExtension::SaveInfoToFileQOZ(textFile, files.text, false));
    qInfo("CSV file %.1f MB, text file %.1f MB; a row: %s", files.csv.toUtf8().size() / 1e6,
          files.text.toUtf8().size() / 1e6, qPrintable(files.csv.section(QStringLiteral("\r\n"), 0, 0).right(160)));

    // Each number cell read as the import reads a price, alone.
    {
        double sum = 0;
        double best = 0;
        for (int run = 0; run < 5; ++run) {
            const double started = threadNs();
            for (const QString& cell : files.numberCells)
                sum += ThreadGenericImporter::ReadAmount(cell);
            const double perCell = (threadNs() - started) / double(files.numberCells.size());
            best = run == 0 ? perCell : std::min(best, perCell);
        }
        qInfo("Number cell read: %.0f ns per cell, fastest of 5 runs over %lld cells (sum %.2f)", best,
              qint64(files.numberCells.size()), sum);
    }

    QList<GenericImportRecord> csvRows;
    bool empty = false;
    QVERIFY(ccImportCSV::ReadFileRecords(csvFile, QByteArray(), false, csvRows, empty));
    QCOMPARE(csvRows.size(), qsizetype(count));
    QString read;
    QVERIFY(ccImportText::ReadFileText(textFile, QByteArray(), false, read));
    const QList<GenericImportRecord> textRows = ccImportText::ParseText(read, QStringLiteral("\r\n"), QStringLiteral("\t"), false);
    QCOMPARE(textRows.size(), qsizetype(count));

    // Every column, then the same files with their date columns left unmapped: the part the
    // number and text cells take.
    const QStringList withDates = textColumns() + numberColumns() + dateColumns();
    const QStringList withoutDates = textColumns() + numberColumns() + QStringList(dateColumns().size(), QString());
    const QList<GenericImportRecord>* const loaded[] = {&csvRows, &textRows};
    for (const QStringList* destinations : {&withDates, &withoutDates}) {
        for (const QList<GenericImportRecord>* rows : loaded) {
            std::unique_ptr<ImportBench::Library> library;
            std::unique_ptr<ThreadGenericImporter> thread;
            const QByteArray name = QByteArray(rows == &csvRows ? "CSV" : "Text") + " import"
                + (destinations == &withDates ? "" : ", dates unmapped");
            BenchProcess::step(
                name.constData(), runs,
                [&] {
                    thread = std::make_unique<ThreadGenericImporter>();
                    thread->xPreloadedRecords = *rows;
                    thread->DestRecordType = TK3Record::KindBook;
                    thread->DestinationFieldNames = *destinations;
                    thread->StartRecord = 0;
                    thread->LastRecord = rows->size() - 1;
                    thread->ForTextImport = rows == &textRows;
                    thread->start();
                    while (thread->ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
                        QThread::usleep(200);
                    wndImport::CompleteItemImport(library.get(), thread->xNewRecords);
                },
                [&] {
                    thread.reset();
                    library = std::make_unique<ImportBench::Library>();
                    QVERIFY(library->document.LoadFile(FolderItem()));
                    library->document.SetItems(RealisticLibrary::make(count, 23));
                });
            QCOMPARE(library->document.xInventoryItems().size(), qsizetype(2 * count));
            // The numbers arrive as the document held them.
            for (qsizetype i = 0; i < thread->xNewRecords.size(); i += 997) {
                const TK3Record& made = *thread->xNewRecords.at(i);
                const TK3Record& held = *items.at(i);
                QCOMPARE(made.ListPrice, held.ListPrice);
                QCOMPARE(made.Sale().SalePrice, held.Sale().SalePrice);
                QCOMPARE(made.RatingPersonal, held.RatingPersonal);
                QCOMPARE(made.Book().z_BookPages, held.Book().z_BookPages);
            }
        }
    }
}

QTEST_MAIN(bench_ImportManyColumns)
#include "bench_ImportManyColumns.moc"

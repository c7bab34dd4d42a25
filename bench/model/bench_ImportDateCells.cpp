// The date step of an import: what one Date cell costs when a row becomes an item, for the
// shapes of date a file holds (time stamps, SQL dates, the locale's medium and short forms, a
// year alone, texts that give no date), under English and German settings. The cost of a cell is
// the time of rows with the cell less the time of the same rows with the cell left empty.
#include "BenchProcess.h"

#include "GenericImportRecord.h"
#include "ThreadGenericImporter.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QtTest>

namespace {

// Nanoseconds per row for rows of the given cells (one per destination), best of a few rounds.
double nsPerRow(const QStringList& cells, const QStringList& destinations, int rows)
{
    GenericImportRecord record;
    record.Fields = cells;
    double best = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i)
            ThreadGenericImporter::MakeItem(record, destinations, 1);
        const double ns = double(timer.nsecsElapsed()) / rows;
        best = round == 0 ? ns : std::min(best, ns);
    }
    return best;
}

} // namespace

class bench_ImportDateCells : public QObject
{
    Q_OBJECT

private slots:
    void dateCell_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("cell");
        for (const char* name : {"en_US", "de_DE"}) {
            QTest::addRow("%s time stamp", name) << name << "2021-03-04T10:00:00+01:00";
            QTest::addRow("%s SQL date", name) << name << "2021-03-04";
            QTest::addRow("%s SQL date-time", name) << name << "2021-03-04 10:00:00";
            QTest::addRow("%s year alone", name) << name << "1965";
            QTest::addRow("%s slashes", name) << name << "3/4/2021";
            QTest::addRow("%s dots", name) << name << "04.03.2021";
            QTest::addRow("%s words", name) << name << "soon";
        }
        QTest::newRow("en_US medium") << "en_US" << "Mar 4, 2021";
        QTest::newRow("de_DE medium") << "de_DE" << QStringLiteral("4. M\u00E4rz 2021");
        // Iranian settings: the Persian calendar's short and medium forms, and the Gregorian
        // medium form the program writes, of a late year and of an early one.
        QTest::newRow("fa_IR Persian short") << "fa_IR" << QStringLiteral("۱۳۹۹/۱۲/۱۴");
        QTest::newRow("fa_IR Persian medium") << "fa_IR" << QStringLiteral("۱۴ اسفند ۱۳۹۹");
        QTest::newRow("fa_IR medium") << "fa_IR" << QStringLiteral("۴ مارس ۲۰۲۱");
        QTest::newRow("fa_IR medium 1455") << "fa_IR" << QStringLiteral("۲ فوریه ۱۴۵۵");
    }
    void dateCell()
    {
        QFETCH(QString, locale);
        QFETCH(QString, cell);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const int rows = BenchProcess::itemCount() / 2;
        const QStringList destinations = {QStringLiteral("Title"), QStringLiteral("PurchasedDate")};
        const double with = nsPerRow({QStringLiteral("Dune"), cell}, destinations, rows);
        const double without = nsPerRow({QStringLiteral("Dune"), QString()}, destinations, rows);
        qInfo("%-28s %8.0f ns per cell (row %.0f ns, row without the cell %.0f ns)", qPrintable(cell), with - without,
              with, without);
        QLocale::setDefault(before);
    }
};

QTEST_MAIN(bench_ImportDateCells)
#include "bench_ImportDateCells.moc"

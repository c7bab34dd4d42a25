// The summary page on a library of 100,000 generated items (RealisticLibrary; the heavier shape
// with STACKHAVEN_BENCH_PROFILE=collector): the value table, a chart's texts and counts, and ten
// refreshes in a row while the page shows. Run by hand; the aims are 200 ms for the table, 200 ms
// for a chart's texts and counts, and one rebuild for the ten refreshes.

#include "../model/RealisticLibrary.h"
#include "CorePreferences.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "LibraryContents.h"
#include "SummaryLibraryHost.h"
#include "TK3Record.h"
#include "ThreadLoadGraphQOZ.h"
#include "ViewSummary.h"
#include "ViewSummary_TotalValues.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

constexpr int kItems = 100000;

class BenchLibrary : public SummaryLibraryHost
{
public:
    const LibraryContents* SummaryContents() const override { return &contents; }
    LibraryContents contents;
};

} // namespace

class bench_ViewSummary : public QObject
{
    Q_OBJECT

    BenchLibrary library;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
        library.contents.SetItems(RealisticLibrary::make(kItems, profile));
        qInfo("%d cores, %d items", QThread::idealThreadCount(), kItems);
    }

    void valueTable()
    {
        QBENCHMARK {
            const auto rows = ViewSummary_TotalValues::Rows(library.contents);
            QVERIFY(!rows.isEmpty());
        }
    }

    // What a chart pane does on the main thread (the texts) and its worker does (the counts).
    void chartTextsAndCounts_data()
    {
        QTest::addColumn<QString>("provider");
        QTest::newRow("RecordType") << "RecordType";
        QTest::newRow("Genre") << "Genre";
        QTest::newRow("z_BookAuthor") << "z_BookAuthor";
    }

    void chartTextsAndCounts()
    {
        QFETCH(QString, provider);
        const qint64 kind = ItemFieldCatalogue::RecordTypeForDataProvider(provider);
        QBENCHMARK {
            QStringList values;
            values.reserve(kItems);
            for (const auto& item : library.contents.xInventoryItems()) {
                if (item->WasInTrash || (kind != -1 && item->RecordType != kind))
                    continue;
                values.append(ThreadLoadGraphQOZ::CountedText(
                    ItemFieldValues::GetDataProviderValueAsClass(*item, true, &library.contents, provider).DisplayValue));
            }
            const auto slices = ThreadLoadGraphQOZ::SlicesFor(values);
            QVERIFY(!slices.isEmpty());
        }
    }

    void tenRefreshesOneRebuild()
    {
        ViewSummary view(&library);
        view.resize(900, 700);
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 10; ++i)
            view.RecreateSummarySoon();
        QTRY_COMPARE(view.RebuildCountQOZ(), qint64(1));
        qInfo("ten refreshes: %lld rebuild(s), %lld ms", qlonglong(view.RebuildCountQOZ()), qlonglong(timer.elapsed()));
    }
};

QTEST_MAIN(bench_ViewSummary)
#include "bench_ViewSummary.moc"

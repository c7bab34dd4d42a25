// Exporting 100,000 realistic items as CSV: the default fields, then every general field; the
// item collection (filters and sort), the snapshot and the writing thread included.
#include "../model/RealisticLibrary.h"

#include "ThreadExportText.h"
#include "ccExportText.h"

#include "CorePreferences.h"
#include "FolderItem.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldValues.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3BorrowRecord.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

class bench_TextExport : public QObject
{
    Q_OBJECT

private slots:
    void exportAll();
};

void bench_TextExport::exportAll()
{
    QTemporaryDir dir;
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::SetupLocalDefaults();
    const int count = 100000;
    LibraryContents library;
    library.SetItems(RealisticLibrary::make(count));
    QList<LibraryContents::LoanPtr> loans;
    for (int i = 0; i < count; i += 50) {
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->ParentItemUID = library.xInventoryItems().at(i)->UniqueID;
        loans.append(loan);
    }
    library.SetBorrowRecords(loans);
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsExcludeBorrowed"), true);

    const QStringList general = ItemFieldCatalogue::GetAllDataProviders(false, -2, false, true, false);
    // The fields that cost the most per item, on a sample.
    QList<QPair<qint64, QString>> costs;
    for (const QString& key : general) {
        const auto read = ItemFieldValues::DisplayReaderFor(false, &library, key);
        QElapsedTimer keyTimer;
        keyTimer.start();
        for (int i = 0; i < 2000; ++i)
            read(*library.xInventoryItems().at(i));
        costs.append({keyTimer.nsecsElapsed() / 2000, key});
    }
    std::sort(costs.begin(), costs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < 5 && i < costs.size(); ++i)
        qInfo("%s: %lld ns per item", qPrintable(costs.at(i).second), costs.at(i).first);
    for (const QStringList& fields : {QStringList{QStringLiteral("Title"), QStringLiteral("Genre"), QStringLiteral("RatingPersonal")}, general}) {
        QElapsedTimer timer;
        timer.start();
        const QList<LibraryContents::ItemPtr> items = ccExportText::CollectItems(library, library.xInventoryItems());
        const qint64 collected = timer.elapsed();
        ThreadExportText thread;
        thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("export.csv")));
        thread.Fields = fields;
        thread.IncludeHeaderRow = true;
        thread.TakeSnapshot(library, items);
        const qint64 snapshot = timer.elapsed();
        thread.start();
        while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
            QThread::usleep(200);
        QVERIFY(!thread.HadErrors);
        qInfo("%lld fields, %lld items: %lld ms (collect and sort %lld, snapshot %lld)", qint64(fields.size()),
              qint64(items.size()), timer.elapsed(), collected, snapshot - collected);
    }
    CorePreferences::SetStore(nullptr);
}

QTEST_MAIN(bench_TextExport)
#include "bench_TextExport.moc"

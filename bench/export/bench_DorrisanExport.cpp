// Exporting 100,000 realistic items to a Dorrisan file with "Item images" off: the item
// collection, the snapshot, the rows and the password form included (the aim: under 5 s). The
// thread's own steps (rows, commit, password form) are printed as it logs them.
#include "../model/RealisticLibrary.h"

#include "ThreadExportDorrisan.h"
#include "ccExportDorrisan.h"

#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QtTest>

class bench_DorrisanExport : public QObject
{
    Q_OBJECT

private slots:
    void exportAll();
};

void bench_DorrisanExport::exportAll()
{
    QTemporaryDir dir;
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::SetupLocalDefaults();
    LibraryContents library;
    library.SetItems(RealisticLibrary::make(100000));

    QLoggingCategory::setFilterRules(QStringLiteral("stackhaven.export.dorrisan.debug=true"));
    QElapsedTimer timer;
    timer.start();
    const QList<LibraryContents::ItemPtr> items = ccExportDorrisan::CollectItems(library.xInventoryItems());
    const qint64 collected = timer.elapsed();
    ThreadExportDorrisan thread;
    thread.DestinationFile = FolderItem(dir.filePath(QStringLiteral("export.dqx3")));
    thread.IncludeItemImages = false;
    thread.TakeSnapshot(library, items);
    const qint64 snapshot = timer.elapsed();
    thread.start();
    while (thread.ServicePause([](qint64) {}) != ThreadQOZ::ServiceResult::Ended)
        QThread::usleep(200);
    QVERIFY2(!thread.HadErrors, qPrintable(thread.ErrorMessage));
    qInfo("%lld items: %lld ms (collect %lld, snapshot %lld, thread %lld), file %lld bytes", qint64(items.size()),
          timer.elapsed(), collected, snapshot - collected, timer.elapsed() - snapshot,
          QFileInfo(dir.filePath(QStringLiteral("export.dqx3"))).size());
    CorePreferences::SetStore(nullptr);
}

QTEST_MAIN(bench_DorrisanExport)
#include "bench_DorrisanExport.moc"

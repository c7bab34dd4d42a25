// The library view's selection and the bulk edit dialog over 100,000 items of the realistic shape
// (STACKHAVEN_BENCH_PROFILE=collector for the heavier one): selecting 10,000 records by ID in the
// list, counted in selection notifications, and Change of a bulk edit of three fields over every
// item selected. Run by hand; each phase's time is printed.

#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "../model/RealisticLibrary.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndBulkEdit.h"
#include "wndLibrary.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QtTest>

namespace {

constexpr int kItems = 100000;
constexpr int kChosen = 10000;

} // namespace

class bench_wndBulkEdit : public QObject
{
    Q_OBJECT

private slots:
    void selectionAndChange()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        wndLibrary w;
        w.LoadFile(FolderItem());
        w.xConfigWindow.LibraryViewMode = 0;
        const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
        const QList<LibraryContents::ItemPtr> items = RealisticLibrary::make(kItems, profile);
        w.Document().SetItems(items);
        w.wCollections->Setup();
        w.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* list = w.wLibrary->lstRecords();
        qInfo("%lld rows of the %s profile", list->ListCount(), RealisticLibrary::profileName(profile));

        QStringList chosen;
        for (int i = 0; i < kChosen; ++i)
            chosen.append(items.at((i * 6571) % kItems)->UniqueID);
        int notifications = 0;
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++notifications; });
        QElapsedTimer timer;
        for (int run = 0; run < 5; ++run) {
            list->SetSelectedRowIndex(-1);
            notifications = 0;
            timer.start();
            w.wLibrary->SelectMatchingRows(chosen, {});
            qInfo("select 10,000 records by ID in the list: %lld ms, %d selection notification(s)",
                  timer.elapsed(), notifications);
        }
        QCOMPARE(list->SelCount(), qint64(kChosen));

        list->SetSelectedRunsQOZ({{0, list->ListCount() - 1}});
        QCOMPARE(w.GetCurrentItemRefs(true).size(), qsizetype(kItems));
        wndBulkEdit dialog;
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.wParent = &w;
        dialog.ConfigureControls();
        dialog.AddChangeRow(QStringLiteral("Genre"));
        dialog.lstChanges()->SetCell(0, 1, QStringLiteral("Essays"));
        dialog.AddChangeRow(QStringLiteral("PurchasePrice"));
        dialog.lstChanges()->SetCell(1, 1, QStringLiteral("1,299.00"));
        dialog.lstChanges_CellAction(1, 1);
        dialog.AddChangeRow(QStringLiteral("PurchasedDate"));
        dialog.lstChanges()->SetCell(2, 1, QStringLiteral("2015"));
        dialog.lstChanges_CellAction(2, 1);
        timer.start();
        dialog.btnChange_Action();
        qInfo("bulk edit Change, 3 fields over 100,000 selected items (refresh included): %lld ms", timer.elapsed());
        timer.start();
        w.MassiveUpdate(false, true, false);
        qInfo("  of it, the one refresh alone (measured again): %lld ms", timer.elapsed());
        QCOMPARE(items.first()->Genre, QStringLiteral("Essays"));
        QCOMPARE(items.last()->PurchasePrice, 1299.0);
    }
};

[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(bench_wndBulkEdit)
#include "bench_wndBulkEdit.moc"

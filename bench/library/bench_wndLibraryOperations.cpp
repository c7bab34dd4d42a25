// The main window's item operations on a library of 100,000 items in twenty plain collections of
// 20,000 members each: dropping 10,000 items onto the Trash, back onto All Items and onto a
// collection, emptying a Trash of 10,000 items, selecting 10,000 records by ID, and the refresh
// after a rating click against the full refresh. Each drop and the emptying end with the one full
// refresh (sidebar counts, library view rebuilt), timed alone first. Rating clicks in a smart
// collection of 22,500 items, one that keeps the item and one that drops it, and one in All Items
// with that collection's badge to count. Then selections of many scattered rows: 20,000 of
// 40,000, and Reveal in Library of 15,000 items in 100,000. Last, the refreshes of a sorted All
// Items of 100,000 items, 20,000 of them lent: a rating click sorted by Rating, and a check-out
// through the check-out window and a return by scan sorted by Borrower. Run by hand; each phase's
// time is printed.

#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndConfirmBorrow.h"
#include "wndLibrary.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

constexpr int kItems = 100000;
constexpr int kCollections = 20;
constexpr int kMembers = 20000;
constexpr int kMoved = 10000;

void report(const char* phase, QElapsedTimer& timer)
{
    qInfo("%-52s %8lld ms", phase, timer.restart());
}

QString summaryFor(int i)
{
    return QStringLiteral("Ein Roman über Erinnerung, Schuld und die Zeit – %1. Édition revue, « préface » de "
                          "l'auteur; 旅の記録と写真。 Enthält Register, Anmerkungen und eine Zeittafel der "
                          "Ereignisse zwischen 1933 und 1955, dazu Karten und ein Nachwort. https://example.org/b/%1")
        .arg(i);
}

// The 100,000 items of a generated library: the i-th of the kind kindOf(i), with its own ID and
// title, then as fill leaves it.
QList<LibraryContents::ItemPtr> generatedItems(LibraryDocument& doc, const std::function<qint64(int)>& kindOf,
                                               const std::function<void(TK3Record&, int)>& fill)
{
    QList<LibraryContents::ItemPtr> items;
    items.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        auto item = std::make_shared<TK3Record>(kindOf(i));
        item->UniqueID = doc.GenerateNewUIDItem();
        item->Title = QStringLiteral("Titel %1 – Die Blechtrommel / 千と千尋").arg(i);
        fill(*item, i);
        items.append(item);
    }
    return items;
}

std::unique_ptr<QMimeData> dragOf(const wndLibrary& w, const QStringList& ids, const QString& from)
{
    TK3DragItemData payload;
    payload.ParentWindowUID = w.ThisDocumentCreationCountNumber;
    payload.CurrentSelectedCollectionUID = from;
    payload.SelectedItemUIDs = ids;
    auto data = std::make_unique<QMimeData>();
    payload.ApplyDragItemData(*data);
    return data;
}

} // namespace

class bench_wndLibraryOperations : public QObject
{
    Q_OBJECT

private slots:
    void operations()
    {
        wndLibrary w;
        w.LoadFile(FolderItem());
        LibraryDocument& doc = w.Document();
        QElapsedTimer timer;
        timer.start();
        static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
        const QList<LibraryContents::ItemPtr> items = generatedItems(
            doc, [](int i) { return kinds[i % 7]; }, [](TK3Record& item, int i) { item.Summary = summaryFor(i); });
        doc.SetItems(items);
        QList<LibraryContents::CollectionPtr> collections = doc.xCollections();
        for (int c = 0; c < kCollections; ++c) {
            auto collection = std::make_shared<TK3Collection>(QStringLiteral("Shelf %1").arg(c));
            collection->UniqueID = doc.GenerateNewUIDCollection();
            for (int m = 0; m < kMembers; ++m)
                collection->MemberUIDs.append(items.at((c * 4999 + m) % kItems)->UniqueID);
            collections.append(collection);
        }
        doc.SetCollections(collections);
        const LibraryContents::CollectionPtr shelf = collections.last();
        const auto builtIn = [&](const QString& uid) { return collections.at(doc.ReturnCollectionArrayPosFromUID(uid)); };
        QStringList moved;
        for (int i = 0; i < kMoved; ++i)
            moved.append(items.at(i * 7 + 3)->UniqueID);
        report("generate 100,000 items, 20 collections", timer);
        w.xConfigWindow.LibraryViewMode = 0;
        w.wCollections->Setup();
        w.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        w.wLibrary->lstRecords()->SetMultipleSelection(true);
        report("sidebar and library view of all items", timer);
        w.MassiveUpdate(false, true, false);
        report("  the refresh alone (in every drop and empty below)", timer);
        w.wCollections->UpdateCounts();
        report("  of it, the sidebar counts", timer);

        auto drag = dragOf(w, moved, QStringLiteral("MASTERLIBRARY"));
        w.Handle_LibraryDrop(drag.get(), builtIn(QStringLiteral("TRASH")));
        report("drop 10,000 items onto the Trash", timer);

        drag = dragOf(w, moved, QStringLiteral("TRASH"));
        w.Handle_LibraryDrop(drag.get(), builtIn(QStringLiteral("MASTERLIBRARY")));
        report("drop 10,000 items from the Trash onto All Items", timer);

        drag = dragOf(w, moved, QStringLiteral("MASTERLIBRARY"));
        w.Handle_LibraryDrop(drag.get(), shelf);
        report("drop 10,000 items onto a collection of 20,000", timer);

        drag = dragOf(w, moved, shelf->UniqueID);
        w.Handle_LibraryDrop(drag.get(), builtIn(QStringLiteral("MASTERLIBRARY")));
        report("drop 10,000 items onto All Items (out of 20 lists)", timer);

        for (int i = 0; i < kMoved; ++i)
            items.at(i * 5 + 1)->WasInTrash = true;
        timer.restart();
        w.EmptyTrash(true);
        report("empty a Trash of 10,000 items", timer);
        QCOMPARE(doc.xInventoryItems().size(), qsizetype(kItems - kMoved));

        w.SelectMatchingRecords(moved, {});
        report("select 10,000 records by ID", timer);
        const QStringList selectedIDs = moved;
        qsizetype stillHeld = 0;
        for (const QString& uid : moved)
            stillHeld += doc.ItemWithID(uid) ? 1 : 0;
        QCOMPARE(w.GetCurrentItemRefs(true).size(), stillHeld);
        report("read a selection of 10,000", timer);

        const LibraryContents::ItemPtr rated = doc.xInventoryItems().at(500);
        rated->RatingPersonal = 5;
        w.RefreshChangedItems({rated});
        report("refresh after a rating click", timer);
        w.MassiveUpdate(false, true, false);
        report("full refresh, 10,000 rows selected and kept", timer);
        w.wLibrary->lstRecords()->clearSelection();
        timer.restart();
        w.MassiveUpdate(false, true, false);
        report("full refresh (library view reloaded)", timer);

        // Rating clicks in a smart collection of a quarter of the items: one the rules still take
        // (the rows repainted) and one they drop (the view rebuilt).
        for (qsizetype i = 0; i < doc.xInventoryItems().size(); i += 4)
            doc.xInventoryItems().at(i)->RatingPersonal = 5;
        auto favourites = std::make_shared<TK3Collection>(QStringLiteral("Five-star favourites"));
        favourites->UniqueID = doc.GenerateNewUIDCollection();
        favourites->SmartCollection = true;
        favourites->Conditions = {TK3CollectionCondition(QStringLiteral("RatingPersonal"),
                                                         TK3CollectionCondition::GreaterThan, QStringLiteral("4"))};
        doc.AddCollection(favourites);
        w.wCollections->Setup();
        w.wCollections->SelectCollectionWithUID(favourites->UniqueID);
        const LibraryContents::ItemPtr favourite = doc.xInventoryItems().at(400);
        timer.restart();
        favourite->RatingPersonal = 4.5;
        w.RefreshChangedItems({favourite});
        report("rating click kept in a smart collection", timer);
        favourite->RatingPersonal = 1;
        w.RefreshChangedItems({favourite});
        report("rating click out of a smart collection", timer);
        w.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        timer.restart();
        favourite->RatingPersonal = 5;
        w.RefreshChangedItems({favourite});
        report("rating click in All Items, a smart collection counted", timer);
    }

    // Selections of many scattered rows: every other row of 40,000 chosen by ID and kept through a
    // refresh, chosen again over that selection, and Reveal in Library of a collection of 15,000
    // items spread over a library of 100,000.
    void scatteredSelection()
    {
        wndLibrary w;
        w.LoadFile(FolderItem());
        LibraryDocument& doc = w.Document();
        QElapsedTimer timer;
        timer.start();
        QList<LibraryContents::ItemPtr> items;
        items.reserve(kItems);
        static const qint64 kinds[] = {0, 1, 3, 4, 5, 6, 7};
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<TK3Record>(kinds[i % 7]);
            item->UniqueID = doc.GenerateNewUIDItem();
            item->Title =
                QStringLiteral("Titel %1 – Die Blechtrommel / 千と千尋").arg(i, 6, 10, QLatin1Char('0'));
            item->Summary = summaryFor(i);
            items.append(item);
        }
        constexpr int kShown = 40000;
        doc.SetItems(items.mid(0, kShown));
        QList<LibraryContents::CollectionPtr> collections = doc.xCollections();
        auto shelf = std::make_shared<TK3Collection>(QStringLiteral("Spread shelf"));
        shelf->UniqueID = doc.GenerateNewUIDCollection();
        collections.append(shelf);
        doc.SetCollections(collections);
        QStringList everyOther;
        for (int i = 0; i < kShown; i += 2)
            everyOther.append(items.at(i)->UniqueID);
        w.xConfigWindow.LibraryViewMode = 0;
        w.wCollections->Setup();
        w.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* list = w.wLibrary->lstRecords();
        list->SetMultipleSelection(true);
        report("40,000 items listed", timer);

        w.SelectMatchingRecords(everyOther, {});
        report("select 20,000 scattered rows of 40,000", timer);
        QCOMPARE(list->SelCount(), qint64(everyOther.size()));
        w.MassiveUpdate(false, true, false);
        report("full refresh, the 20,000 kept", timer);
        QCOMPARE(list->SelCount(), qint64(everyOther.size()));
        QStringList others;
        for (int i = 1; i < kShown; i += 2)
            others.append(items.at(i)->UniqueID);
        w.SelectMatchingRecords(others, {});
        report("select the other 20,000 over them", timer);
        QCOMPARE(list->SelCount(), qint64(others.size()));

        doc.SetItems(items);
        for (int i = 0; i < 15000; ++i)
            shelf->MemberUIDs.append(items.at((i * 6571) % kItems)->UniqueID);
        w.wCollections->SelectCollectionWithUID(shelf->UniqueID);
        w.SelectMatchingRecords(shelf->MemberUIDs, {});
        QCOMPARE(list->SelCount(), qint64(15000));
        timer.restart();
        w.Handle_RevealInLibrary();
        report("reveal 15,000 of a collection in 100,000 items", timer);
        QCOMPARE(list->SelCount(), qint64(15000));
    }

    // A sorted list after a change of one row: rating clicks in All Items sorted by Rating, then
    // check-outs and returns by scan sorted by Borrower. Each is timed three times.
    void sortedListRefreshes()
    {
        wndLibrary w;
        w.LoadFile(FolderItem());
        LibraryDocument& doc = w.Document();
        QElapsedTimer timer;
        timer.start();
        const QList<LibraryContents::ItemPtr> items = generatedItems(
            doc, [](int) { return TK3Record::KindBook; },
            [](TK3Record& item, int i) { item.RatingPersonal = float((i * 7) % 11) / 2; });
        doc.SetItems(items);
        QList<LibraryContents::BorrowerPtr> borrowers;
        for (int b = 0; b < 100; ++b) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
            borrower->FirstName = QStringLiteral("Leser %1").arg(b);
            borrower->LastName = QStringLiteral("Müller");
            doc.AddBorrower(borrower);
            borrowers.append(borrower);
        }
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < kItems; i += 5) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = items.at(i)->UniqueID;
            loan->ParentBorrowerUID = borrowers.at((i / 5) % borrowers.size())->UniqueID;
            loan->DateBorrowed = now.addDays(-(i % 30));
            loan->DateDue = now.addDays(14 - (i % 30));
            doc.AddBorrowRecord(loan);
        }
        report("generate 100,000 items, 20,000 of them lent", timer);
        w.xConfigWindow.LibraryViewMode = 0;
        w.wCollections->Setup();
        w.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        ViewLibrary* view = w.wLibrary;
        SidebarListbox* list = view->lstRecords();
        const LibraryContents::CollectionPtr all = view->xCurrentlyViewedCollectionRef;
        all->Columns = {TK3CollectionColumn(QStringLiteral("Title"), 200),
                        TK3CollectionColumn(QStringLiteral("RatingPersonal"), 85),
                        TK3CollectionColumn(QStringLiteral("BorrowerName"), 100)};
        all->SortedColumnProvider = QStringLiteral("RatingPersonal");
        all->SortedColumnDirection = 1;
        view->Reload(false);
        report("All Items sorted by Rating", timer);
        for (const int x : {80, 40, 10}) {
            timer.restart();
            list->events.CellClick(0, 1, x, 5);
            report("  rating click on the first row", timer);
        }

        all->SortedColumnProvider = QStringLiteral("BorrowerName");
        view->Reload(false);
        report("All Items sorted by Borrower", timer);
        for (int i = 1; i <= 3; ++i) {
            const LibraryContents::ItemPtr item = items.at(i * 5000 + 1); // not lent
            wndConfirmBorrow* checkOut =
                wndConfirmBorrow::OpenCheckOutWindow(w, {item->UniqueID}, borrowers.at(i)->UniqueID);
            QVERIFY(checkOut);
            timer.restart();
            checkOut->btnBorrow()->click();
            report("  check-out of one item", timer);
            delete checkOut;
        }
        for (int i = 1; i <= 3; ++i) {
            timer.restart();
            w.BorrowRecord_ReturnNow({items.at(i * 5000 + 1)->UniqueID}, QString());
            report("  return by scan of one item", timer);
        }
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(bench_wndLibraryOperations)
#include "bench_wndLibraryOperations.moc"

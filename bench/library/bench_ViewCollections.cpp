// The collections sidebar on a library of 100,000 generated items (RealisticLibrary; the heavier
// shape with STACKHAVEN_BENCH_PROFILE=collector), 250 of them lent out, with five smart collections
// of varied rules and two plain collections of 20,000 members: the recount of every badge, with
// the one any-field rule of the five under each method in turn, and a drag of items over the
// sidebar with "DragChangeCollection" on, which must switch the library view once per newly
// highlighted row however often the pointer moves. Run by hand; the aim for the recount is under
// 300 ms.

#include "../model/RealisticLibrary.h"
#include "CorePreferences.h"
#include "GlobalMethods.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DragItemData.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QtTest>

namespace {

constexpr int kItems = 100000;

LibraryContents::CollectionPtr addCollection(LibraryDocument& doc, const QString& name, bool smart,
                                             const QList<TK3CollectionCondition>& rules = {}, bool all = false)
{
    auto collection = std::make_shared<TK3Collection>(name);
    collection->UniqueID = doc.GenerateNewUIDCollection();
    collection->SmartCollection = smart;
    collection->Conditions = rules;
    collection->SmartMatchAllConditions = all;
    doc.AddCollection(collection);
    return collection;
}

} // namespace

class bench_ViewCollections : public QObject
{
    Q_OBJECT

    std::unique_ptr<wndLibrary> window;
    LibraryContents::CollectionPtr plainA, plainB, anywhere;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        window = std::make_unique<wndLibrary>();
        window->LoadFile(FolderItem());
        window->xConfigWindow.LibraryViewMode = 0;
        window->resize(1200, 900);
        window->show();
        LibraryDocument& doc = window->Document();
        const RealisticLibrary::Profile profile = RealisticLibrary::profileFromEnvironment();
        doc.SetItems(RealisticLibrary::make(kItems, profile));
        using C = TK3CollectionCondition;
        addCollection(doc, QStringLiteral("River titles"), true, {C(QStringLiteral("Title"), C::Contains, QStringLiteral("river"))});
        addCollection(doc, QStringLiteral("Well rated"), true,
                      {C(QStringLiteral("RatingPersonal"), C::GreaterThan, QStringLiteral("3"))});
        addCollection(doc, QStringLiteral("Added lately"), true,
                      {C(QStringLiteral("DateAdded"), C::GreaterThan, QStringLiteral("2020-01-01 00:00:00"))});
        anywhere = addCollection(doc, QStringLiteral("Anywhere zebra"), true,
                                 {C(QStringLiteral("kAbsValSearchOptionEverywhere"), C::Contains, QStringLiteral("zebra"))});
        addCollection(doc, QStringLiteral("S and not T"), true,
                      {C(QStringLiteral("Title"), C::StartsWith, QStringLiteral("S")),
                       C(QStringLiteral("Genre"), C::IsNot, QStringLiteral("Drama"))},
                      true);
        plainA = addCollection(doc, QStringLiteral("Shelf A"), false);
        plainB = addCollection(doc, QStringLiteral("Shelf B"), false);
        const auto& items = doc.xInventoryItems();
        for (int i = 0; i < 20000; ++i) {
            plainA->MemberUIDs.append(items.at(i * 5)->UniqueID);
            plainB->MemberUIDs.append(items.at(i * 5 + 2)->UniqueID);
        }
        // A few borrowers with an item or two each, as a library that lends keeps them.
        QList<LibraryContents::BorrowerPtr> borrowers;
        QList<LibraryContents::LoanPtr> loans;
        for (int b = 0; b < 50; ++b) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QStringLiteral("BORROWER%1").arg(b);
            borrower->FirstName = QStringLiteral("Friend");
            borrower->LastName = QString::number(b);
            borrowers.append(borrower);
        }
        for (int i = 0; i < 250; ++i) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = QStringLiteral("LOAN%1").arg(i);
            loan->ParentItemUID = items.at(i * 397)->UniqueID;
            loan->ParentBorrowerUID = borrowers.at(i % 50)->UniqueID;
            loan->DateBorrowed = QDateTime::currentDateTime().addDays(-i % 40);
            loan->DateDue = loan->DateBorrowed.addDays(21);
            loans.append(loan);
        }
        doc.SetBorrowers(borrowers);
        doc.SetBorrowRecords(loans);
        window->wCollections->Setup();
        qInfo("%d cores, %d items of the %s profile", QThread::idealThreadCount(), kItems,
              RealisticLibrary::profileName(profile));
    }

    void updateCounts_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        using C = TK3CollectionCondition;
        QTest::newRow("anywhere contains zebra") << qint64(C::Contains) << "zebra";
        QTest::newRow("anywhere is Jazz") << qint64(C::Is) << "Jazz";
        QTest::newRow("anywhere is not Jazz") << qint64(C::IsNot) << "Jazz";
        QTest::newRow("anywhere starts with Jazz") << qint64(C::StartsWith) << "Jazz";
        QTest::newRow("anywhere ends with the") << qint64(C::EndsWith) << "the";
        QTest::newRow("anywhere greater than 5") << qint64(C::GreaterThan) << "5";
        QTest::newRow("anywhere less than 1") << qint64(C::LessThan) << "1";
    }

    void updateCounts()
    {
        QFETCH(qint64, method);
        QFETCH(QString, match);
        anywhere->Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"), method, match)};
        QBENCHMARK {
            window->wCollections->UpdateCounts();
        }
        SidebarListbox* list = window->wCollections->lstCollections();
        for (qint64 row = 0; row < list->ListCount(); ++row)
            if (window->wCollections->RowCollection(row) == anywhere)
                qInfo("%lld items", list->RowCountBoxValue(row).toLongLong());
    }

    void dragSwitchesTheViewOncePerNewRow()
    {
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("DragChangeCollection"), true);
        QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("DragChangeCollection")));
        ViewCollections* pane = window->wCollections;
        SidebarListbox* list = pane->lstCollections();
        list->SetSelectedRowIndex(-1);
        TK3DragItemData payload;
        payload.ParentWindowUID = window->ThisDocumentCreationCountNumber;
        payload.CurrentSelectedCollectionUID = QStringLiteral("MOVIES");
        payload.SelectedItemUIDs = {window->Document().xInventoryItems().at(1)->UniqueID};
        QMimeData data;
        payload.ApplyDragItemData(data);
        QList<qint64> targets;
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            const LibraryContents::CollectionPtr c = pane->RowCollection(row);
            if (c == plainA || c == plainB || (c && c->UniqueID == QLatin1String("MASTERLIBRARY")))
                targets.append(row);
        }
        QSignalSpy switches(list->selectionModel(), &QItemSelectionModel::selectionChanged);
        const qint64 height = list->DefaultRowHeight();
        QElapsedTimer timer;
        timer.start();
        int moves = 0;
        for (const qint64 row : targets) {
            for (int dy = 1; dy < height; dy += 2, ++moves)
                pane->lstCollections_DragOver(20, row * height + dy, &data);
        }
        const qint64 elapsed = timer.elapsed();
        pane->lstCollections_DragExit();
        qInfo("%d drag moves over %lld rows: %lld view switches, %lld ms", moves, qlonglong(targets.size()),
              qlonglong(switches.count()), qlonglong(elapsed));
        QCOMPARE(switches.count(), targets.size());
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(bench_ViewCollections)
#include "bench_ViewCollections.moc"

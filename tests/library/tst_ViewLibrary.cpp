// The library view of a real main window, offscreen, over a generated document: which rows each
// kind of collection shows, the search, the duplicates view, sorting of mixed numbers and texts,
// the count line, the empty-list messages, star and link clicks, reloads asked for during a
// reload, and a picture of the view to look at.
#include "ItemFieldValues.h"
#include "LibraryWindowFixture.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TexturedButtonQOZ.h"
#include "URLOpenerQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;
using CollectionPtr = LibraryContents::CollectionPtr;

namespace {

ItemPtr makeItem(const QString& id, qint64 kind, const QString& title)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->UniqueID = id;
    item->RecordType = kind;
    item->Title = title;
    item->DateAdded = QDateTime::currentDateTime().addDays(-100);
    return item;
}

std::shared_ptr<TK3BorrowerAccount> makeBorrower(const QString& id, const QString& first, const QString& last)
{
    auto b = std::make_shared<TK3BorrowerAccount>();
    b->UniqueID = id;
    b->FirstName = first;
    b->LastName = last;
    return b;
}

} // namespace

class tst_ViewLibrary : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    std::unique_ptr<wndLibrary> window;

    ViewLibrary* view() const { return window->wLibrary; }
    SidebarListbox* list() const { return view()->lstRecords(); }
    LibraryDocument& doc() const { return window->Document(); }

    // The sidebar selects the collection, as the collections sidebar does, and the view reloads.
    void show(const CollectionPtr& collection, bool save = false)
    {
        LibraryWindowFixture::ShowCollection(*window, collection, save);
    }

    // Every reload first stops the picture loaders through this hook, and so does the view when
    // it closes, after a test's locals are gone: `count` runs besides the loaders' stop until the
    // returned guard ends, which puts the view's own hook back.
    [[nodiscard]] auto countReloads(std::function<void()> count)
    {
        const std::function<void()> stopLoaders = view()->KillThread_List_IconGetterHook;
        view()->KillThread_List_IconGetterHook = [count = std::move(count), stopLoaders] {
            count();
            if (stopLoaders)
                stopLoaders();
        };
        return qScopeGuard([this, stopLoaders] { view()->KillThread_List_IconGetterHook = stopLoaders; });
    }

    CollectionPtr builtIn(const QString& key)
    {
        auto c = std::make_shared<TK3Collection>(key);
        return c;
    }

    QStringList shownIDs() const
    {
        QStringList ids;
        for (qint64 row = 0; row < list()->ListCount(); ++row) {
            const LibraryRecordRef ref = view()->RowRecord(row);
            ids << (ref.item ? ref.item->UniqueID : ref.borrower ? ref.borrower->UniqueID : QStringLiteral("?"));
        }
        return ids;
    }

    QStringList sorted(QStringList ids) const
    {
        ids.sort();
        return ids;
    }

    // A small library: every kind, the trash, the last import, loans, borrowers.
    void fillDocument()
    {
        QList<ItemPtr> items;
        items << makeItem("b1", TK3Record::KindBook, "Emma") << makeItem("b2", TK3Record::KindBook, "Dune")
              << makeItem("m1", TK3Record::KindMovie, "Alien") << makeItem("u1", TK3Record::KindMusic, "Kind of Blue")
              << makeItem("e1", TK3Record::KindElectronics, "Radio") << makeItem("s1", TK3Record::KindSoftware, "Editor")
              << makeItem("v1", TK3Record::KindVideoGame, "Tetris") << makeItem("g1", TK3Record::KindMiscellaneous, "Vase")
              << makeItem("x2", 2, "Odd kind") << makeItem("t1", TK3Record::KindBook, "Trashed book");
        items[9]->WasInTrash = true;
        items[2]->WasLastImport = true;
        items[9]->WasLastImport = true;
        items[0]->DateAdded = QDateTime::currentDateTime().addDays(-2);
        items[1]->DateAdded = QDateTime(); // no date added: not recent, and no failure
        items[2]->DateAdded = QDateTime::currentDateTime().addDays(-29);
        items[3]->DateAdded = QDateTime::currentDateTime().addDays(-31);
        items[0]->Genre = QStringLiteral("Classic novel");
        items[0]->URL = QStringLiteral("https://example.org/emma");
        items[0]->RatingPersonal = 4.5f;
        doc().SetItems(items);

        QList<LibraryContents::BorrowerPtr> borrowers;
        borrowers << makeBorrower("p1", "Ann", "Lee") << makeBorrower("p2", "ann", "lee") << makeBorrower("p3", "Bob", "");
        doc().SetBorrowers(borrowers);

        QList<LibraryContents::LoanPtr> loans;
        auto open = std::make_shared<TK3BorrowRecord>();
        open->UniqueID = "l1";
        open->ParentItemUID = "m1";
        open->ParentBorrowerUID = "p1";
        open->DateBorrowed = QDateTime::currentDateTime().addDays(-20);
        open->DateDue = QDateTime::currentDateTime().addDays(-10);
        auto second = std::make_shared<TK3BorrowRecord>(*open);
        second->UniqueID = "l2";
        auto returned = std::make_shared<TK3BorrowRecord>(*open);
        returned->UniqueID = "l3";
        returned->ParentItemUID = "b2";
        returned->DateReturned = QDateTime::currentDateTime();
        auto trashed = std::make_shared<TK3BorrowRecord>(*open);
        trashed->UniqueID = "l4";
        trashed->ParentItemUID = "t1";
        trashed->DateDue = QDateTime::currentDateTime().addDays(5);
        auto nobody = std::make_shared<TK3BorrowRecord>(*open);
        nobody->UniqueID = "l5";
        nobody->ParentItemUID = "missing";
        loans << open << second << returned << trashed << nobody;
        doc().SetBorrowRecords(loans);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void init()
    {
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        window = std::make_unique<wndLibrary>();
        window->resize(900, 500);
        window->xConfigWindow.LibraryViewMode = 0; // the list (a new window state starts in the gallery)
        // The tests reload the view themselves: the sidebar's own reload on a selection change is
        // left out, so each step reloads exactly once.
        window->wCollections->lstCollections()->events.Change = nullptr;
        fillDocument();
    }
    void cleanup()
    {
        window.reset();
        m_prefs.reset();
        URLOpenerQOZ::SetURLOpener({});
    }

    void builtInCollections_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all items") << "MASTERLIBRARY" << QStringList{"b1", "b2", "m1", "u1", "e1", "s1", "v1", "g1", "x2"};
        QTest::newRow("books") << "BOOKS" << QStringList{"b1", "b2"};
        QTest::newRow("movies") << "MOVIES" << QStringList{"m1"};
        QTest::newRow("music") << "MUSIC" << QStringList{"u1"};
        QTest::newRow("electronics") << "ELECTRONICS" << QStringList{"e1"};
        QTest::newRow("software") << "SOFTWARE" << QStringList{"s1"};
        QTest::newRow("video games") << "VIDEOGAMES" << QStringList{"v1"};
        QTest::newRow("miscellaneous") << "GENERAL" << QStringList{"g1"};
        QTest::newRow("last import leaves the trash out") << "LASTIMPORT" << QStringList{"m1"};
        QTest::newRow("recent: no date added is not recent") << "RECENTLYADDED" << QStringList{"b1", "m1"};
        QTest::newRow("borrowed: open loans, trash too, once each") << "BORROWED" << QStringList{"m1", "t1"};
        QTest::newRow("overdue") << "OVERDUE" << QStringList{"m1"};
        QTest::newRow("trash") << "TRASH" << QStringList{"t1"};
        QTest::newRow("summary") << "SUMMARY" << QStringList{};
        QTest::newRow("borrowers") << "BORROWERS" << QStringList{"p1", "p2", "p3"};
    }
    void builtInCollections()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        show(builtIn(key));
        QCOMPARE(sorted(shownIDs()), sorted(expected));
        QCOMPARE(view()->cvsHeaderBar()->Caption(), view()->xCurrentlyViewedCollectionRef->Name);
        QCOMPARE(view()->btnEmptyTrash()->isVisibleTo(view()), key == QLatin1String("TRASH"));
        QCOMPARE(view()->btnEmptyTrash()->isEnabled(), key == QLatin1String("TRASH"));
        QVERIFY(!view()->assigningValues);
    }

    void userCollections()
    {
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("My shelf"));
        plain->UniqueID = QStringLiteral("U-1");
        plain->MemberUIDs = {"e1", "b1", "e1", "t1", "nothing"};
        show(plain);
        QCOMPARE(shownIDs(), (QStringList{"b1", "e1"})); // sorted by title: Emma, Radio
        QCOMPARE(plain->MemberUIDs.size(), 5);

        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Smart"));
        smart->UniqueID = QStringLiteral("U-2");
        smart->SmartCollection = true;
        smart->SmartMatchAllConditions = true;
        smart->Conditions = {TK3CollectionCondition("RecordType", TK3CollectionCondition::Is, "Book"),
                             TK3CollectionCondition("Title", TK3CollectionCondition::Contains, "e"),
                             TK3CollectionCondition("Title", TK3CollectionCondition::DoesNotContain, "Dune")};
        show(smart);
        QCOMPARE(shownIDs(), QStringList{"b1"}); // the trashed book matches but stays out
        smart->Conditions.clear();
        show(smart);
        QCOMPARE(shownIDs(), QStringList{});
    }

    void noCollection()
    {
        show(nullptr);
        QCOMPARE(view()->cvsHeaderBar()->Caption(), QStringLiteral("No Collection Selected"));
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("0 items"));
        QVERIFY(!list()->HasHeader());
        QVERIFY(!view()->btnEmptyTrash()->isVisibleTo(view()));
        QCOMPARE(view()->EmptyStateMessage(), QStringLiteral("No collection selected."));
    }

    void search_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("any field, letter case ignored") << "MASTERLIBRARY" << "CLASSIC" << "" << QStringList{"b1"};
        QTest::newRow("everywhere as no scope") << "MASTERLIBRARY" << "classic" << "kAbsValSearchOptionEverywhere"
                                                << QStringList{"b1"};
        QTest::newRow("scope: title only") << "MASTERLIBRARY" << "classic" << "Title" << QStringList{};
        QTest::newRow("scope: genre") << "MASTERLIBRARY" << "novel" << "Genre" << QStringList{"b1"};
        QTest::newRow("blanks are a search text") << "MASTERLIBRARY" << "  " << "" << QStringList{};
        QTest::newRow("borrowers by their fields") << "BORROWERS" << "bob" << "" << QStringList{"p3"};
        QTest::newRow("nothing found") << "BOOKS" << "zebra" << "" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(QString, scope);
        QFETCH(QStringList, expected);
        view()->SetSearchProvider(scope);
        view()->SetSearchText(text);
        show(builtIn(key));
        QCOMPARE(sorted(shownIDs()), sorted(expected));
        if (expected.isEmpty())
            QCOMPARE(view()->EmptyStateMessage(),
                     key == QLatin1String("BORROWERS") ? QStringLiteral("No borrowers found.") : QStringLiteral("No items found."));
    }

    // Keystrokes that arrive together give one reload, for the last text.
    void keystrokesCoalesce()
    {
        show(builtIn("MASTERLIBRARY"));
        int reloads = 0;
        const auto restore = countReloads([&reloads] { ++reloads; });
        view()->SetSearchText("D");
        view()->SetSearchText("Du");
        view()->SetSearchText("Dun");
        QCOMPARE(reloads, 0);
        QTRY_COMPARE(reloads, 1);
        QCoreApplication::processEvents();
        QCOMPARE(reloads, 1);
        QCOMPARE(shownIDs(), QStringList{"b2"});
    }

    // A reload asked for while one runs is neither nested nor lost: it runs once, afterwards.
    void reloadDuringReload()
    {
        show(builtIn("MASTERLIBRARY"));
        int depth = 0;
        int maxDepth = 0;
        int runs = 0;
        const auto restore = countReloads([&] {
            ++runs;
            maxDepth = qMax(maxDepth, ++depth);
            if (runs == 1) {
                view()->Reload(false);
                view()->Reload(true);
            }
            --depth;
        });
        view()->Reload(false);
        QCOMPARE(runs, 2);
        QCOMPARE(maxDepth, 1);
        QCOMPARE(shownIDs().size(), 9);
    }

    void duplicates()
    {
        QList<ItemPtr> items;
        auto add = [&items](const QString& id, qint64 kind, const QString& title) {
            items << makeItem(id, kind, title);
            return items.last();
        };
        add("a", TK3Record::KindBook, "  Same Title ");
        add("b", TK3Record::KindBook, "same title");
        add("c", TK3Record::KindBook, "same  title");
        add("d", TK3Record::KindMovie, "Same Title");
        add("e", TK3Record::KindMovie, "Only one")->UPC = "123";
        add("f", TK3Record::KindMovie, "Other")->UPC = " 123";
        const ItemPtr g = add("g", TK3Record::KindBook, "Alone");
        g->ISBN = "978-1";
        g->ISBN13 = "978-1"; // the same code in both fields of one item is no duplicate by itself
        const ItemPtr h = add("h", TK3Record::KindBook, "Blank codes");
        h->SKU = "   ";
        const ItemPtr i = add("i", TK3Record::KindBook, "More blank codes");
        i->SKU = " ";      // values of blanks only match nothing
        i->ISBN = "9781";
        const ItemPtr j = add("j", TK3Record::KindSoftware, "Cross");
        j->ISBN13 = "9781"; // one item's ISBN against another's ISBN13
        const ItemPtr k = add("k", TK3Record::KindBook, "Hyphen");
        k->EAN = "978-2";
        add("l", TK3Record::KindBook, "Hyphen2")->EAN = "9782";
        add("z", TK3Record::KindBook, "same title")->WasInTrash = true; // outside the viewed rows
        doc().SetItems(items);
        window->xConfigWindow.ShowDuplicates = true;
        show(builtIn("MASTERLIBRARY"));
        QCOMPARE(sorted(shownIDs()), sorted({"a", "b", "e", "f", "i", "j"}));

        show(builtIn("BORROWERS"));
        QCOMPARE(sorted(shownIDs()), sorted({"p1", "p2"}));

        show(builtIn("ELECTRONICS"));
        QCOMPARE(shownIDs(), QStringList{});
        QCOMPARE(view()->EmptyStateMessage(), QStringLiteral("No duplicates in collection."));
        view()->SetSearchText("x");
        QCOMPARE(view()->EmptyStateMessage(), QStringLiteral("No duplicates found."));
    }

    // Sort values that mix numbers and texts: numbers first, by value; texts after them; rows that
    // compare equal keep their order, in both directions. The list's header sort agrees.
    void sortMixedNumbersAndTexts()
    {
        QList<ItemPtr> items;
        const QStringList titles = {"b", "10", "abc", "9", "0", "same", "same", "2.5", "Zed", "\u00C9mile"};
        for (int n = 0; n < titles.size(); ++n)
            items << makeItem(QStringLiteral("i%1").arg(n), TK3Record::KindBook, titles[n]);
        doc().SetItems(items);
        auto coll = builtIn("BOOKS");
        coll->Columns = {TK3CollectionColumn("Title", 200), TK3CollectionColumn("Genre", 100)};
        coll->SortedColumnProvider = "Title";
        coll->SortedColumnDirection = 1;
        show(coll);
        QStringList shown;
        for (qint64 r = 0; r < list()->ListCount(); ++r)
            shown << list()->Cell(r, 0);
        QCOMPARE(shown, (QStringList{"0", "2.5", "9", "10", "abc", "b", "\u00C9mile", "same", "same", "Zed"}));
        QCOMPARE(shownIDs().mid(7, 2), (QStringList{"i5", "i6"}));
        QCOMPARE(list()->HeadingIndex(), 0);

        coll->SortedColumnDirection = -1;
        show(coll);
        QCOMPARE(list()->Cell(0, 0), QStringLiteral("Zed"));
        QCOMPARE(list()->Cell(list()->ListCount() - 1, 0), QStringLiteral("0"));
        QCOMPARE(shownIDs().mid(1, 2), (QStringList{"i5", "i6"}));

        // The list sorting itself (a header click) orders the same way.
        list()->SetColumnSortDirection(0, 1);
        list()->Sort();
        shown.clear();
        for (qint64 r = 0; r < list()->ListCount(); ++r)
            shown << list()->Cell(r, 0);
        QCOMPARE(shown, (QStringList{"0", "2.5", "9", "10", "abc", "b", "\u00C9mile", "same", "same", "Zed"}));

        // A sort key that no column shows leaves the rows in the collection's order.
        coll->SortedColumnProvider = "Summary";
        show(coll);
        QCOMPARE(shownIDs().first(), QStringLiteral("i0"));
    }

    // Number columns of many rows (sorted on several cores): by value, negative ones and -0 among
    // them; an empty value after a real 0; equal values in the rows' order; both directions. The
    // order is checked against the rule applied to every row's field value.
    void sortNumbersOfManyRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("ListPrice") << QStringLiteral("ListPrice");
        QTest::newRow("PurchasedDate") << QStringLiteral("PurchasedDate");
        QTest::newRow("RatingPersonal") << QStringLiteral("RatingPersonal");
        QTest::newRow("z_BookPages") << QStringLiteral("z_BookPages");
    }
    void sortNumbersOfManyRows()
    {
        QFETCH(QString, key);
        QList<ItemPtr> items;
        const double prices[] = { 0.0, -0.0, -2.5, 3.0, 1e300, -1e-300, 3.0, 0.0, 17.25 };
        for (int n = 0; n < 30000; ++n) {
            auto item = makeItem(QStringLiteral("i%1").arg(n), TK3Record::KindBook, QStringLiteral("T"));
            item->ListPrice = prices[(n * 7) % 9];
            if (n % 5 == 1)
                item->PurchasedDate = QDateTime::fromSecsSinceEpoch(0); // sorts as 0, as an empty date does
            else if (n % 5 != 0)
                item->PurchasedDate = QDateTime(QDate(1960, 1, 1).addDays((n * 37) % 40000), QTime(12, 0));
            item->RatingPersonal = float((n * 3) % 11) / 2;
            item->EditBook().z_BookPages = (n * 13) % 17 - 3;
            items << item;
        }
        doc().SetItems(items);
        auto coll = builtIn("BOOKS");
        coll->Columns = { TK3CollectionColumn("Title", 200), TK3CollectionColumn(key, 100) };
        coll->SortedColumnProvider = QStringLiteral("Summary"); // shown by no column: the rows' own order
        show(coll);
        const QStringList base = shownIDs();
        QCOMPARE(base.size(), 30000);
        QHash<QString, ItemPtr> byID;
        for (const ItemPtr& item : std::as_const(items))
            byID.insert(item->UniqueID, item);
        for (const qint64 direction : { qint64(1), qint64(-1) }) {
            // The rule: a number by value, an empty value as 0 after a real 0; ties keep their order.
            struct Row
            {
                double number;
                bool empty;
                QString id;
            };
            std::vector<Row> rows;
            for (const QString& id : base) {
                const QVariant v
                    = ItemFieldValues::GetDataProviderValueAsClass(*byID.value(id), true, nullptr, key)
                          .SortValue;
                const bool empty = !v.isValid();
                rows.push_back({ empty ? 0.0 : v.toDouble(), empty, id });
            }
            std::stable_sort(rows.begin(), rows.end(), [direction](const Row& a, const Row& b) {
                int r = a.number != b.number ? (a.number < b.number ? -1 : 1)
                                             : (a.empty != b.empty ? (a.empty ? 1 : -1) : 0);
                return direction * r < 0;
            });
            QStringList expected;
            for (const Row& row : rows)
                expected << row.id;
            coll->SortedColumnProvider = key;
            coll->SortedColumnDirection = direction;
            show(coll);
            QCOMPARE(shownIDs(), expected);
            coll->SortedColumnProvider = QStringLiteral("Summary");
            show(coll);
        }
    }

    void counts()
    {
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("One"));
        plain->UniqueID = "U-9";
        plain->MemberUIDs = {"b1"};
        show(plain);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("1 item"));
        list()->SetSelectedRowIndex(0);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("1 item, 1 selected"));
        QList<ItemPtr> many;
        for (int n = 0; n < 1234; ++n)
            many << makeItem(QStringLiteral("n%1").arg(n), TK3Record::KindBook, QStringLiteral("T%1").arg(n));
        doc().SetItems(many);
        show(builtIn("BOOKS"));
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(), QStringLiteral("1234 items"));
    }

    // The same collection shown again keeps the selection; another collection starts afresh.
    void selectionKept()
    {
        auto books = builtIn("MASTERLIBRARY");
        show(books);
        const qint64 row = shownIDs().indexOf("m1");
        list()->SetSelectedRowIndex(row);
        view()->Reload(false);
        QCOMPARE(view()->CurrentRecordRefs(true).size(), 1);
        QCOMPARE(view()->CurrentRecordRefs(true).first().item->UniqueID, QStringLiteral("m1"));
        show(builtIn("MOVIES"));
        QCOMPARE(list()->SelCount(), 0);
    }

    // The selection is kept by ID: an item replaced by another object of the same ID stays selected.
    void selectionKeptByID()
    {
        show(builtIn("MASTERLIBRARY"));
        list()->SetMultipleSelection(true);
        list()->SetSelected(shownIDs().indexOf("m1"), true);
        list()->SetSelected(shownIDs().indexOf("b1"), true);
        QList<ItemPtr> items = doc().xInventoryItems();
        for (ItemPtr& item : items)
            if (item->UniqueID == QLatin1String("m1"))
                item = makeItem("m1", TK3Record::KindMovie, "Alien");
        doc().SetItems(items);
        view()->Reload(false);
        QStringList kept;
        for (const LibraryRecordRef& ref : view()->CurrentRecordRefs(true))
            kept << ref.item->UniqueID;
        QCOMPARE(sorted(kept), (QStringList{"b1", "m1"}));
    }

    // Several runs of selected rows come back as they were, in row order.
    void severalRunsOfSelectionKept()
    {
        show(builtIn("MASTERLIBRARY"));
        list()->SetMultipleSelection(true);
        const QStringList ids = shownIDs();
        QVERIFY(ids.size() >= 6);
        const QStringList chosen{ids.at(0), ids.at(1), ids.at(3), ids.at(5)};
        for (const QString& id : chosen)
            list()->SetSelected(ids.indexOf(id), true);
        view()->Reload(false);
        QStringList kept;
        for (const LibraryRecordRef& ref : view()->CurrentRecordRefs(true))
            kept << ref.item->UniqueID;
        QCOMPARE(kept, chosen);
        QCOMPARE(window->GetCurrentItemRefs(true).size(), chosen.size());
    }

    void emptyStates_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("glass");
        QTest::newRow("empty collection") << "GENERAL" << false << "" << "No items in this collection." << false;
        QTest::newRow("no borrowers") << "BORROWERS" << false << "" << "No borrowers exist." << false;
        QTest::newRow("search in items") << "GENERAL" << false << "qqq" << "No items found." << true;
        QTest::newRow("search in borrowers") << "BORROWERS" << false << "qqq" << "No borrowers found." << true;
        QTest::newRow("duplicates win over borrowers") << "BORROWERS" << true << "" << "No duplicates in collection." << true;
        QTest::newRow("duplicates with search") << "BORROWERS" << true << "qqq" << "No duplicates found." << true;
    }
    void emptyStates()
    {
        QFETCH(QString, key);
        QFETCH(bool, duplicates);
        QFETCH(QString, search);
        QFETCH(QString, message);
        QFETCH(bool, glass);
        doc().SetItems({});
        doc().SetBorrowers({});
        window->xConfigWindow.ShowDuplicates = duplicates;
        view()->SetSearchText(search);
        show(builtIn(key));
        QCOMPARE(list()->ListCount(), 0);
        bool isGlass = !glass;
        QCOMPARE(view()->EmptyStateMessage(&isGlass), message);
        QCOMPARE(isGlass, glass);
        // The painted list: the glass bar's red across row 0, or no fill.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage image = list()->grab().toImage();
        const QColor middle = image.pixelColor(60, list()->header()->height() + list()->DefaultRowHeight() / 2);
        QCOMPARE(middle.red() > 150 && middle.green() < 90, glass);
    }

    void ratingClick()
    {
        show(builtIn("BOOKS"));
        const qint64 row = shownIDs().indexOf("b2");
        qint64 column = -1;
        for (qsizetype c = 0; c < view()->xCurrentlyViewedCollectionRef->Columns.size(); ++c)
            if (view()->xCurrentlyViewedCollectionRef->Columns.at(c).DataProvider == QLatin1String("RatingPersonal"))
                column = c;
        QVERIFY(column > 0);
        window->SetContentsChanged(false);
        QVERIFY(list()->events.CellClick(row, column, 41, 5));
        QCOMPARE(doc().ItemWithID("b2")->RatingPersonal, 2.5f);
        QVERIFY(window->ContentsChanged());
        QCOMPARE(view()->CellFieldValue(row, column).RawValue.toFloat(), 2.5f);
        QCOMPARE(list()->Cell(row, column), QStringLiteral("2.5"));
        QVERIFY(!list()->events.CellClick(row, 1, 40, 5)); // any other column of an item: not taken
    }

    // The link marker opens web and mail addresses only, through the program's one opener.
    // The marker opens web addresses only, handed on exactly as read; a stored mail address (whose
    // query could ask the mail program to attach a file) and every other scheme open nothing.
    void linkMarker_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened"); // the address handed on, or empty for none
        QTest::newRow("https") << "https://www.example.com/item/412427" << "https://www.example.com/item/412427";
        QTest::newRow("http") << "http://example.org/a" << "http://example.org/a";
        QTest::newRow("no scheme") << "www.example.com/item" << "http://www.example.com/item";
        QTest::newRow("mailto") << "mailto:someone@example.org" << "";
        QTest::newRow("mailto attach") << "mailto:someone@example.com?subject=Hi&attach=/etc/passwd" << "";
        QTest::newRow("mailto attachment") << "mailto:someone@example.com?attachment=/etc/passwd" << "";
        QTest::newRow("MAILTO") << "MAILTO:someone@example.org" << "";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("custom scheme") << "steam://run/1" << "";
        QTest::newRow("a path") << "/usr/bin/xterm" << "";
    }
    void linkMarker()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        QList<QUrl> seen;
        URLOpenerQOZ::SetURLOpener([&seen](const QUrl& u) { seen << u; });
        doc().ItemWithID("b1")->URL = url;
        window->xConfigWindow.ShowLinksToWeb = true;
        window->show();
        show(builtIn("BOOKS"));
        const qint64 row = shownIDs().indexOf("b1");
        const qint64 width = list()->ColumnWidthActual(0);
        QVERIFY(!list()->events.CellClick(row, 0, 10, 5)); // the title text, not the marker
        QVERIFY(list()->events.CellClick(row, 0, width - 8, 5)); // taken, whatever it opens
        QCOMPARE(seen.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(seen.first().toString(), opened);
        window->xConfigWindow.ShowLinksToWeb = false;
        QVERIFY(!list()->events.CellClick(row, 0, width - 8, 5));
        QCOMPARE(seen.size(), opened.isEmpty() ? 0 : 1);
    }

    // The list's cells are made from the records when read or painted: an item edited after the
    // fill shows its new values without a reload.
    void editedItemShowsWithoutReload()
    {
        window->show();
        show(builtIn("BOOKS"));
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const qint64 row = shownIDs().indexOf("b2");
        QCOMPARE(list()->Cell(row, 0), QStringLiteral("Dune"));
        const QRect cell(0, int(row * list()->DefaultRowHeight()), int(list()->ColumnWidthActual(0)),
                         int(list()->DefaultRowHeight()));
        const QImage before = list()->viewport()->grab(cell).toImage();
        doc().ItemWithID("b2")->Title = QStringLiteral("Dune Messiah");
        window->RefreshChangedItems({doc().ItemWithID("b2")});
        QCOMPARE(list()->Cell(row, 0), QStringLiteral("Dune Messiah"));
        QVERIFY(list()->viewport()->grab(cell).toImage() != before);
        QCOMPARE(list()->RowTagAt(row).toLongLong(), row); // the row's tag: its record's index
    }

    // Items that share an ID: the last of them stands where the first was; IDs that differ in
    // letter case only are two items. The same whether the document's IDs are unique or not.
    void repeatedItemIDs()
    {
        QList<ItemPtr> items;
        items << makeItem("d1", TK3Record::KindBook, "First d1") << makeItem("x1", TK3Record::KindBook, "X")
              << makeItem("d1", TK3Record::KindBook, "Second d1") << makeItem("k1", TK3Record::KindBook, "Lower")
              << makeItem("K1", TK3Record::KindBook, "Upper");
        doc().SetItems(items);
        auto titles = [this] {
            QStringList out;
            for (qint64 r = 0; r < list()->ListCount(); ++r)
                out << view()->RowRecord(r).item->Title;
            return out;
        };
        show(builtIn("MASTERLIBRARY"));
        QCOMPARE(titles(), (QStringList{"Lower", "Second d1", "Upper", "X"}));
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
        plain->UniqueID = QStringLiteral("U-7");
        plain->MemberUIDs = {"d1", "K1", "k1", "d1", "none"};
        show(plain);
        QCOMPARE(titles(), (QStringList{"Lower", "Second d1", "Upper"}));

        doc().SetItems({items[1], items[3]}); // unique IDs: the items are taken as they come
        plain->MemberUIDs = {"k1", "K1", "x1", "k1"};
        show(plain);
        QCOMPARE(titles(), (QStringList{"Lower", "X"}));
    }

    // A member entry or a loan's item ID in other letters than the item's ID names that item, as
    // the sidebar counts it; an entry naming no item shows nothing, and an exact ID of several items
    // still names the last of them.
    void idsInOtherLetterCase_data()
    {
        QTest::addColumn<bool>("repeatedIDs");
        QTest::newRow("unique IDs") << false;
        QTest::newRow("an ID held twice") << true;
    }
    void idsInOtherLetterCase()
    {
        QFETCH(bool, repeatedIDs);
        if (repeatedIDs) {
            QList<ItemPtr> items = doc().xInventoryItems();
            items << makeItem("g1", TK3Record::KindMiscellaneous, "Vase again");
            doc().SetItems(items);
        }
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("My shelf"));
        plain->UniqueID = QStringLiteral("U-3");
        plain->MemberUIDs = {"B1", "e1", "E1", "NOTHING", "g1"};
        show(plain);
        QCOMPARE(sorted(shownIDs()), (QStringList{"b1", "e1", "g1"}));
        const qint64 vase = shownIDs().indexOf("g1");
        QCOMPARE(view()->RowRecord(vase).item->Title,
                 repeatedIDs ? QStringLiteral("Vase again") : QStringLiteral("Vase"));
        QCOMPARE(plain->MemberUIDs.size(), 5);

        for (const LibraryContents::LoanPtr& loan : doc().xBorrowRecords())
            loan->ParentItemUID = loan->ParentItemUID.toUpper(); // "M1", "T1", "MISSING"
        show(builtIn("BORROWED"));
        QCOMPARE(sorted(shownIDs()), (QStringList{"m1", "t1"}));
        show(builtIn("OVERDUE"));
        QCOMPARE(shownIDs(), QStringList{"m1"});
    }

    // A library large enough to be walked, matched and sorted on every core: the rows, their
    // order (ties keep the library's order in both directions) and a selection of several runs
    // come out as from a walk on one thread.
    void largeLibrary()
    {
        const int n = 30000;
        QList<ItemPtr> items;
        items.reserve(n);
        for (int i = 0; i < n; ++i) {
            items << makeItem(QStringLiteral("i%1").arg(i, 5, 10, QLatin1Char('0')), TK3Record::KindBook,
                              QStringLiteral("t%1").arg((i * 7919) % 300));
            items.last()->RatingPersonal = float(i % 5);
            items.last()->WasInTrash = i % 97 == 0;
        }
        doc().SetItems(items);
        const auto expected = [&](const std::function<bool(const TK3Record&)>& keep, int direction) {
            QList<int> rows;
            for (int i = 0; i < n; ++i)
                if (!items[i]->WasInTrash && keep(*items[i]))
                    rows << i;
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                const int r = items[a]->Title.compare(items[b]->Title);
                return direction * r < 0;
            });
            QStringList ids;
            for (int i : rows)
                ids << items[i]->UniqueID;
            return ids;
        };
        auto all = builtIn("MASTERLIBRARY");
        show(all);
        QCOMPARE(shownIDs(), expected([](const TK3Record&) { return true; }, 1));
        all->SortedColumnDirection = -1;
        show(all);
        QCOMPARE(shownIDs(), expected([](const TK3Record&) { return true; }, -1));

        auto smart = std::make_shared<TK3Collection>(QStringLiteral("Smart"));
        smart->UniqueID = QStringLiteral("U-3");
        smart->SmartCollection = true;
        smart->SmartMatchAllConditions = true;
        smart->Conditions = {TK3CollectionCondition("Title", TK3CollectionCondition::Contains, "t1"),
                             TK3CollectionCondition("RatingPersonal", TK3CollectionCondition::GreaterThan, "2")};
        show(smart);
        const QStringList matched =
            expected([](const TK3Record& item) { return item.Title.contains("t1") && item.RatingPersonal > 2; }, 1);
        QVERIFY(matched.size() > 1000);
        QCOMPARE(shownIDs(), matched);

        // Two runs of rows selected, one far down: both come back after a reload.
        list()->SetMultipleSelection(true);
        QItemSelection selection;
        selection.select(list()->model()->index(5, 0), list()->model()->index(9, 0));
        selection.select(list()->model()->index(1500, 0), list()->model()->index(1502, 0));
        list()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QStringList chosen = shownIDs().mid(5, 5) + shownIDs().mid(1500, 3);
        view()->Reload(false);
        QStringList kept;
        for (const LibraryRecordRef& ref : view()->CurrentRecordRefs(true))
            kept << ref.item->UniqueID;
        QCOMPARE(kept, chosen);
        QCOMPARE(view()->cvsHeaderBar()->TinyCaption(),
                 QStringLiteral("%1 items, 8 selected").arg(matched.size()));
    }

    void columnWidthsSaved()
    {
        auto coll = builtIn("BOOKS");
        show(coll);
        window->SetContentsChanged(false);
        list()->SetColumnWidthActual(1, 177);
        show(coll, true);
        QCOMPARE(coll->Columns.at(1).Width, 177);
        QVERIFY(window->ContentsChanged());
        window->SetContentsChanged(false);
        view()->SaveColumnWidths(-2);
        QVERIFY(!window->ContentsChanged());
    }

    // The canvases get their rows in the order of the sort key on every fill, the key unchanged.
    void coverFlowSortedOnEveryFill()
    {
        QList<QStringList> fills;
        view()->CoverFlowHooks.Fill = [&fills](const QList<LibraryRecordRef>& rows, const QSet<QString>&, qint64,
                                               const QString& key) {
            QStringList titles;
            for (const auto& r : rows)
                titles << r.item->Title;
            fills << titles;
            QCOMPARE(key, QStringLiteral("Title"));
        };
        window->xConfigWindow.LibraryViewMode = 2;
        show(builtIn("BOOKS"));
        doc().AddItem(makeItem("b0", TK3Record::KindBook, "Abacus"));
        view()->Reload(false);
        QCOMPARE(fills.size(), 2);
        QCOMPARE(fills.at(0), (QStringList{"Dune", "Emma"}));
        QCOMPARE(fills.at(1), (QStringList{"Abacus", "Dune", "Emma"}));
        QCOMPARE(view()->panMain()->currentIndex(), 2);
    }

    // A new window state asks for the gallery; while no gallery is there to show, the records are
    // listed rather than shown as an empty page.
    void modeWithoutDisplayShowsTheList_data()
    {
        QTest::addColumn<qint64>("mode");
        QTest::newRow("gallery") << qint64(1);
        QTest::newRow("cover flow") << qint64(2);
    }
    void modeWithoutDisplayShowsTheList()
    {
        QFETCH(qint64, mode);
        view()->GalleryHooks = {};
        view()->CoverFlowHooks = {};
        window->xConfigWindow.LibraryViewMode = mode;
        show(builtIn("BOOKS"));
        QCOMPARE(view()->DisplayMode(), qint64(0));
        QCOMPARE(sorted(shownIDs()), (QStringList{"b1", "b2"}));
        QCOMPARE(view()->panMain()->currentIndex(), 0);
        QCOMPARE(window->xConfigWindow.LibraryViewMode, mode); // the stored choice is kept
    }

    void screenshot()
    {
        window->xConfigWindow.ShowLinksToWeb = true;
        window->show();
        view()->resize(700, 300);
        show(builtIn("MASTERLIBRARY"));
        list()->SetSelectedRowIndex(1);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QImage shot = view()->grab().toImage();
        QVERIFY(!shot.isNull());
        shot.save(QDir::temp().filePath("ViewLibrary.png"));
        qInfo("picture: %s", qPrintable(QDir::temp().filePath("ViewLibrary.png")));
        view()->SetSearchText("zebra");
        view()->Reload(false);
        view()->grab().toImage().save(QDir::temp().filePath("ViewLibrary-empty.png"));
    }
};

QTEST_MAIN(tst_ViewLibrary)
#include "tst_ViewLibrary.moc"

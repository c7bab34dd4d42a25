// The library view's frame around its records, in a real main window offscreen: the places of the
// header bar, the page panel and the tool-band row at the design size and grown, the search band
// driving the view, the tool bands' enabling, the records' context menu for each kind of selection
// and its column commands, and the answers of the list to drags passing over it.
#include "LibraryDocument.h"
#include "LibraryWindowFixture.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "SmartHeaderBarQOZ.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "TexturedButtonQOZ.h"
#include "ToolbandQOZ.h"
#include "ToolbandSearchBarQOZ.h"
#include "ToolbandSearchCanvasQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStackedWidget>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;
using CollectionPtr = LibraryContents::CollectionPtr;
using Entries = QList<QPair<QString, QString>>;

namespace {

ItemPtr makeItem(const QString& id, qint64 kind, const QString& title)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->UniqueID = id;
    item->RecordType = kind;
    item->Title = title;
    return item;
}

// The menu as (caption, tag) pairs, separators as ("-", ""), a submenu by its caption and "menu".
Entries entriesOf(const QMenu* menu)
{
    Entries entries;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator() || action->text() == QLatin1String("-"))
            entries.append({QStringLiteral("-"), QString()});
        else if (action->menu())
            entries.append({action->text(), QStringLiteral("menu")});
        else
            entries.append({action->text(), action->data().toString()});
    }
    return entries;
}

QAction* findEntry(QMenu* menu, const QString& tag)
{
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == tag)
            return action;
        if (action->menu())
            if (QAction* inner = findEntry(action->menu(), tag))
                return inner;
    }
    return nullptr;
}

} // namespace

class tst_ViewLibraryForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    std::unique_ptr<wndLibrary> window;
    CollectionPtr shelf;

    ViewLibrary* view() const { return window->wLibrary; }
    SidebarListbox* list() const { return view()->lstRecords(); }
    LibraryDocument& doc() const { return window->Document(); }

    void show(const CollectionPtr& collection) { LibraryWindowFixture::ShowCollection(*window, collection); }
    void showBuiltIn(const QString& key) { show(std::make_shared<TK3Collection>(key)); }

    QStringList shownTitles() const
    {
        QStringList titles;
        for (qint64 row = 0; row < list()->ListCount(); ++row) {
            const LibraryRecordRef ref = view()->RowRecord(row);
            titles << (ref.item ? ref.item->Title : ref.borrower ? ref.borrower->FirstName : QString());
        }
        titles.sort();
        return titles;
    }

    void selectIDs(const QStringList& items, const QStringList& borrowers = {})
    {
        window->SelectMatchingRecords(items, borrowers);
    }

    // The menu the view builds for the current selection (into a base, so nothing pops up).
    Entries menuFor(bool forList, qint64 x = -1, qint64 y = -1)
    {
        QMenu base;
        view()->ShowListPopupMenu(forList, x, y, &base);
        return entriesOf(&base);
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
        window->resize(900, 600);
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->lstCollections()->events.Change = nullptr;
        QList<ItemPtr> items;
        items << makeItem("b1", TK3Record::KindBook, "Emma") << makeItem("b2", TK3Record::KindBook, "Dune")
              << makeItem("m1", TK3Record::KindMovie, "Alien") << makeItem("t1", TK3Record::KindBook, "Trashed");
        items[0]->Genre = QStringLiteral("Classic novel");
        items[3]->WasInTrash = true;
        doc().SetItems(items);
        auto ann = std::make_shared<TK3BorrowerAccount>();
        ann->UniqueID = "p1";
        ann->FirstName = "Ann";
        doc().SetBorrowers({ann});
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = "l1";
        loan->ParentItemUID = "m1";
        loan->ParentBorrowerUID = "p1";
        loan->DateBorrowed = QDateTime::currentDateTime().addDays(-3);
        auto returned = std::make_shared<TK3BorrowRecord>(*loan);
        returned->UniqueID = "l2";
        returned->ParentItemUID = "b2";
        returned->DateReturned = QDateTime::currentDateTime();
        doc().SetBorrowRecords({loan, returned});
        shelf = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
        shelf->Name = QStringLiteral("Shelf");
        shelf->MemberUIDs = QStringList{"b1", "b2", "m1"};
        shelf->Columns = {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("Genre"), 120),
                          TK3CollectionColumn(QStringLiteral("Author"), 150)};
    }
    void cleanup()
    {
        window.reset();
        m_prefs.reset();
    }

    // ---- the form ----

    void formKeepsItsPlaces_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("expected");
        const QSize design(618, 421);
        const QList<std::pair<QString, QRect>> places = {
            {"barSearch", {0, 372, 187, 49}},      {"cvsUtilityBar", {187, 372, 36, 49}},
            {"cvsBandAdd", {223, 372, 52, 49}},    {"cvsBandEdit", {275, 372, 52, 49}},
            {"cvsBandSpacer1", {327, 372, 32, 49}}, {"cvsBandInventory", {359, 372, 76, 49}},
            {"cvsBandWebFinder", {435, 372, 75, 49}}, {"cvsBandSpacer", {510, 372, 32, 49}},
            {"cvsBandDelete", {542, 372, 52, 49}}, {"cvsBandEndcap", {594, 372, 24, 49}},
            {"cvsHeaderBar", {0, 0, 618, 36}},     {"panMain", {0, 36, 618, 336}},
        };
        for (const auto& [name, rect] : places)
            QTest::newRow(qPrintable("design " + name)) << design << name << rect;
        // 600 high: the bottom row moves down by 179 and the page panel grows by as much.
        QTest::newRow("taller barSearch") << QSize(618, 600) << "barSearch" << QRect(0, 551, 187, 49);
        QTest::newRow("taller cvsBandDelete") << QSize(618, 600) << "cvsBandDelete" << QRect(542, 551, 52, 49);
        QTest::newRow("taller panMain") << QSize(618, 600) << "panMain" << QRect(0, 36, 618, 515);
        QTest::newRow("taller cvsHeaderBar") << QSize(618, 600) << "cvsHeaderBar" << QRect(0, 0, 618, 36);
        // 100 wider: the utility bar stretches, the buttons keep their distance to the right edge.
        QTest::newRow("wider barSearch") << QSize(718, 421) << "barSearch" << QRect(0, 372, 187, 49);
        QTest::newRow("wider cvsUtilityBar") << QSize(718, 421) << "cvsUtilityBar" << QRect(187, 372, 136, 49);
        QTest::newRow("wider cvsBandAdd") << QSize(718, 421) << "cvsBandAdd" << QRect(323, 372, 52, 49);
        QTest::newRow("wider cvsBandEndcap") << QSize(718, 421) << "cvsBandEndcap" << QRect(694, 372, 24, 49);
        QTest::newRow("wider cvsHeaderBar") << QSize(718, 421) << "cvsHeaderBar" << QRect(0, 0, 718, 36);
        QTest::newRow("wider panMain") << QSize(718, 421) << "panMain" << QRect(0, 36, 718, 336);
    }
    void formKeepsItsPlaces()
    {
        QFETCH(QSize, size);
        QFETCH(QString, control);
        QFETCH(QRect, expected);
        ViewLibrary pane(nullptr);
        pane.resize(size);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        auto* widget = pane.findChild<QWidget*>(control);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), expected);
        // The Empty Trash button sits in the header bar; the list fills page 0.
        QCOMPARE(pane.btnEmptyTrash()->parentWidget(), static_cast<QWidget*>(pane.cvsHeaderBar()));
        QCOMPARE(pane.btnEmptyTrash()->geometry(), QRect(8, 7, 114, 23));
        QCOMPARE(pane.lstRecords()->size(), pane.panMain()->size());
    }

    void startsWithEditAndDeleteOff()
    {
        ViewLibrary pane(nullptr);
        QVERIFY(!pane.cvsBandEdit()->isEnabled());
        QVERIFY(!pane.cvsBandDelete()->isEnabled());
        QVERIFY(pane.cvsBandAdd()->isEnabled());
        QVERIFY(pane.cvsBandInventory()->isEnabled());
        QVERIFY(pane.cvsBandWebFinder()->isEnabled());
        QCOMPARE(pane.cvsBandWebFinder()->Caption(), QStringLiteral("Dov Arevoz"));
        QCOMPARE(pane.cvsBandAdd()->Caption(), QStringLiteral("Create"));
        QVERIFY(pane.barSearch()->HasSearchMenu);
        QVERIFY(pane.barSearch()->txtSearch()->text().isEmpty());
        QCOMPARE(pane.panMain()->currentIndex(), 0);
        QVERIFY(!pane.btnEmptyTrash()->isVisibleTo(&pane));
    }

    void toolBandsFollowTheSelection()
    {
        showBuiltIn("MASTERLIBRARY");
        QVERIFY(!view()->cvsBandEdit()->isEnabled());
        list()->SetSelectedRowIndex(0);
        QVERIFY(view()->cvsBandEdit()->isEnabled());
        QVERIFY(view()->cvsBandDelete()->isEnabled());
        list()->SetSelectedRowIndex(-1);
        QVERIFY(!view()->cvsBandEdit()->isEnabled());
        QVERIFY(!view()->cvsBandDelete()->isEnabled());
    }

    // ---- the search band ----

    // The search band is the library's search: the window binds no Find command of its own.
    void findStaysOffInTheLibraryWindow()
    {
        showBuiltIn("MASTERLIBRARY");
        QVERIFY(!wndLibrary::BoundMenuItemNamesQOZ().contains(QStringLiteral("EditFind")));
        QVERIFY(!window->HandleMenuActionQOZ(QStringLiteral("EditFind")));
        QCOMPARE(list()->ListCount(), 3);
    }

    void searchBandFiltersTheList()
    {
        showBuiltIn("MASTERLIBRARY");
        QCOMPARE(shownTitles(), (QStringList{"Alien", "Dune", "Emma"}));
        ToolbandSearchBarQOZ* bar = view()->barSearch();
        QTest::keyClicks(bar->txtSearch(), QStringLiteral("dun"));
        bar->ForcePerformSearch();
        QTRY_COMPARE(shownTitles(), QStringList{"Dune"});

        // A scope picked with the same text reloads: "dun" is in no genre.
        bar->PopUpMenuQOZ = [](QMenu* menu, const QPoint&) { return findEntry(menu, QStringLiteral("Genre")); };
        emit bar->cvsDrop()->ShowSearchMenu(0, 0);
        QCOMPARE(bar->CurrentSearchProvider, QStringLiteral("Genre"));
        QTRY_COMPARE(shownTitles(), QStringList{});

        // The cancel cross empties the field and shows every row again.
        emit bar->cvsCancel()->StopSearch();
        QTRY_COMPARE(shownTitles(), (QStringList{"Alien", "Dune", "Emma"}));
        QVERIFY(view()->SearchText().isEmpty());
    }

    void scopePickReloadsWithAnEmptyField()
    {
        showBuiltIn("MASTERLIBRARY");
        // An item that reaches the document without a reload appears only when something reloads.
        doc().AddItem(makeItem("n1", TK3Record::KindBook, "Nostromo"));
        QCOMPARE(list()->ListCount(), 3);
        ToolbandSearchBarQOZ* bar = view()->barSearch();
        bar->PopUpMenuQOZ = [](QMenu* menu, const QPoint&) {
            return findEntry(menu, QStringLiteral("kAbsValSearchOptionEverywhere"));
        };
        emit bar->cvsDrop()->ShowSearchMenu(0, 0);
        QCOMPARE(view()->CurrentSearchProvider(), QStringLiteral("kAbsValSearchOptionEverywhere"));
        QCOMPARE(list()->ListCount(), 4);
        // The next drop-down ticks the scope chosen.
        bool ticked = false;
        bar->PopUpMenuQOZ = [&ticked](QMenu* menu, const QPoint&) -> QAction* {
            const QAction* everywhere = findEntry(menu, QStringLiteral("kAbsValSearchOptionEverywhere"));
            ticked = everywhere && everywhere->isChecked();
            return nullptr;
        };
        emit bar->cvsDrop()->ShowSearchMenu(0, 0);
        QVERIFY(ticked);
    }

    void createBandOffersTheKinds()
    {
        showBuiltIn("MASTERLIBRARY");
        Entries offered;
        view()->PopUpMenuQOZ = [&offered](QMenu* menu, const QPoint&) {
            offered = entriesOf(menu);
            return nullptr;
        };
        emit view()->cvsBandAdd()->Action(3, 4);
        QCOMPARE(offered, (Entries{{"Book", "1"}, {"Electronics", "4"}, {"Miscellaneous", "7"}, {"Movie", "0"},
                                   {"Music", "3"}, {"Software", "5"}, {"Video Game", "6"}}));
    }

    // ---- the context menu ----

    void contextMenuFollowsTheSelection_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("borrowers");
        QTest::addColumn<Entries>("expected");
        const Entries head{{"New Item", "menu"}};
        const Entries commands{{"-", ""}, {"Edit...", "EDIT"}, {"Duplicate", "DUPLICATE"}, {"Delete...", "DELETE"}};
        const Entries onLoan{{"-", ""}, {"Reveal Borrowers", "REVEALBORROWERS"}, {"Mark as Returned...", "MARKASRETURNED"},
                             {"-", ""}, {"Send via E-Mail", "SENDVIAEMAIL"}};
        const Entries notOnLoan{{"-", ""}, {"Mark as Borrowed...", "MARKASBORROWED"}, {"-", ""},
                                {"Send via E-Mail", "SENDVIAEMAIL"}};
        const Entries reveal{{"-", ""}, {"Reveal in Library", "REVEALINLIBRARY"}};
        QTest::newRow("nothing selected") << "MASTERLIBRARY" << QStringList{} << QStringList{} << head;
        QTest::newRow("borrowers only") << "BORROWERS" << QStringList{} << QStringList{"p1"} << head + commands;
        QTest::newRow("one lent, one not") << "MASTERLIBRARY" << QStringList{"m1", "b1"} << QStringList{}
                                          << head + commands + onLoan;
        QTest::newRow("returned loan is not on loan")
            << "MASTERLIBRARY" << QStringList{"b2"} << QStringList{} << head + commands + notOnLoan;
        QTest::newRow("a user collection reveals") << "Shelf" << QStringList{"b1"} << QStringList{}
                                                  << head + commands + notOnLoan + reveal;
        QTest::newRow("a kind collection reveals") << "BOOKS" << QStringList{"b1"} << QStringList{}
                                                  << head + commands + notOnLoan + reveal;
        QTest::newRow("the trash does not") << "TRASH" << QStringList{"t1"} << QStringList{}
                                           << head + commands + notOnLoan;
    }
    void contextMenuFollowsTheSelection()
    {
        QFETCH(QString, collection);
        QFETCH(QStringList, items);
        QFETCH(QStringList, borrowers);
        QFETCH(Entries, expected);
        if (collection == QLatin1String("Shelf"))
            show(shelf);
        else
            showBuiltIn(collection);
        selectIDs(items, borrowers);
        QCOMPARE(view()->CurrentRecordRefs(true).size(), items.size() + borrowers.size());
        QCOMPARE(menuFor(false), expected);
        // The list adds a separator, and no column entries when no column is hit.
        QCOMPARE(menuFor(true, 100000, 5), (expected + Entries{{"-", ""}}));
    }

    void newItemSubmenuHoldsTheKinds()
    {
        showBuiltIn("MASTERLIBRARY");
        QMenu base;
        view()->ShowListPopupMenu(false, -1, -1, &base);
        QMenu* kinds = base.actions().first()->menu();
        QVERIFY(kinds);
        QCOMPARE(entriesOf(kinds), (Entries{{"Book", "1"}, {"Electronics", "4"}, {"Miscellaneous", "7"}, {"Movie", "0"},
                                            {"Music", "3"}, {"Software", "5"}, {"Video Game", "6"}}));
    }

    void columnEntriesOfTheHitColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<Entries>("expected");
        QTest::newRow("first") << 0 << Entries{{"Move Column \"Title\" Right", "MOVE_COL_RIGHT:0"},
                                               {"Remove Column \"Title\"", "REMOVE_COLUMN:0"}};
        QTest::newRow("middle") << 1 << Entries{{"Move Column \"Genre\" Left", "MOVE_COL_LEFT:1"},
                                                {"Move Column \"Genre\" Right", "MOVE_COL_RIGHT:1"},
                                                {"Remove Column \"Genre\"", "REMOVE_COLUMN:1"}};
        QTest::newRow("last") << 2 << Entries{{"Move Column \"Author\" Left", "MOVE_COL_LEFT:2"},
                                              {"Remove Column \"Author\"", "REMOVE_COLUMN:2"}};
    }
    void columnEntriesOfTheHitColumn()
    {
        QFETCH(int, column);
        QFETCH(Entries, expected);
        show(shelf);
        qint64 x = 0;
        for (int c = 0; c < column; ++c)
            x += list()->ColumnWidthActual(c);
        const Entries menu = menuFor(true, x + 5, 30);
        QCOMPARE(menu.mid(menu.size() - expected.size()), expected);
        QCOMPARE(menu.at(menu.size() - expected.size() - 1).first, QStringLiteral("-"));
    }

    void columnCommandsChangeTheCollection()
    {
        show(shelf);
        window->SetContentsChanged(false);
        const auto choose = [this](const QString& tag) {
            QAction entry;
            entry.setData(tag);
            view()->HandleListPopupResult(&entry);
        };
        const auto providers = [this] {
            QStringList keys;
            for (const TK3CollectionColumn& c : shelf->Columns)
                keys << c.DataProvider + QLatin1Char('/') + QString::number(c.Width);
            return keys;
        };
        choose("MOVE_COL_LEFT:1");
        QCOMPARE(providers(), (QStringList{"Genre/120", "Title/200", "Author/150"}));
        QVERIFY(window->ContentsChanged());
        QCOMPARE(list()->HeaderAt(0), QStringLiteral("Genre"));
        window->SetContentsChanged(false);
        choose("MOVE_COL_RIGHT:0");
        QCOMPARE(providers(), (QStringList{"Title/200", "Genre/120", "Author/150"}));
        QVERIFY(window->ContentsChanged());
        // Moves past an edge and indexes outside the columns change nothing.
        window->SetContentsChanged(false);
        choose("MOVE_COL_LEFT:0");
        choose("MOVE_COL_RIGHT:2");
        choose("REMOVE_COLUMN:7");
        QCOMPARE(providers(), (QStringList{"Title/200", "Genre/120", "Author/150"}));
        QVERIFY(!window->ContentsChanged());
        choose("REMOVE_COLUMN:1");
        QCOMPARE(providers(), (QStringList{"Title/200", "Author/150"}));
        QCOMPARE(list()->ColumnCount(), 2);
        QVERIFY(window->ContentsChanged());
    }

    // A column command starts from what the list shows: a width just dragged and a sort just
    // clicked are kept on screen and in the saved document, as View > Columns keeps them. Shelf
    // lists Title 200, Genre 120 and Author 150, sorted by Title ascending.
    void columnCommandsKeepTheLayoutShown_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("columns"); // after the command: provider/width
        QTest::addColumn<QString>("sortedBy");
        QTest::addColumn<int>("direction");
        struct Command {
            const char* tag;
            QStringList columns;        // nothing dragged
            QStringList widenedColumns; // Genre dragged 200 wider
        };
        const QList<Command> commands = {
            {"MOVE_COL_RIGHT:1", {"Title/200", "Author/150", "Genre/120"}, {"Title/200", "Author/150", "Genre/320"}},
            {"MOVE_COL_LEFT:1", {"Genre/120", "Title/200", "Author/150"}, {"Genre/320", "Title/200", "Author/150"}},
            {"REMOVE_COLUMN:2", {"Title/200", "Genre/120"}, {"Title/200", "Genre/320"}},
        };
        for (const Command& c : commands) {
            for (const char* road : {"cell", "header"}) {
                QTest::addRow("%s on a %s, nothing before", c.tag, road)
                    << c.tag << road << "nothing" << c.columns << "Title" << 1;
                QTest::addRow("%s on a %s, a widened column", c.tag, road)
                    << c.tag << road << "widen" << c.widenedColumns << "Title" << 1;
                QTest::addRow("%s on a %s, the sort reversed", c.tag, road)
                    << c.tag << road << "reverse" << c.columns << "Title" << -1;
                QTest::addRow("%s on a %s, another header clicked", c.tag, road)
                    << c.tag << road << "other" << c.columns << "Genre" << 1;
            }
        }
    }
    void columnCommandsKeepTheLayoutShown()
    {
        QFETCH(QString, command);
        QFETCH(QString, road);
        QFETCH(QString, before);
        QFETCH(QStringList, columns);
        QFETCH(QString, sortedBy);
        QFETCH(int, direction);
        shelf->UniqueID = doc().GenerateNewUIDCollection();
        doc().AddCollection(shelf);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        show(shelf);
        window->SetContentsChanged(false);
        QHeaderView* header = list()->header();
        const auto clickHeader = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        if (before == QLatin1String("widen")) {
            // The Genre/Author edge, dragged 200 to the right.
            const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
            const int y = header->height() / 2;
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
            for (int step = 1; step <= 10; ++step)
                QTest::mouseMove(header->viewport(), QPoint(edge + step * 20, y));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 200, y));
            QCOMPARE(list()->ColumnWidthActual(1), 320);
        } else if (before == QLatin1String("reverse")) {
            clickHeader(0);
        } else if (before == QLatin1String("other")) {
            clickHeader(0);
            clickHeader(1);
        }
        const QString entryTag = command;
        view()->PopUpMenuQOZ = [entryTag](QMenu* menu, const QPoint&) { return findEntry(menu, entryTag); };
        const int column = command.section(QLatin1Char(':'), 1).toInt();
        const int x = header->sectionViewportPosition(column) + 5;
        if (road == QLatin1String("cell")) {
            const QPoint at(x, int(list()->DefaultRowHeight() / 2));
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, list()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list()->viewport(), &event);
        } else {
            QMenu base; // as the header's own context press asks for the menu
            QVERIFY(list()->events.ConstructContextualMenu);
            list()->events.ConstructContextualMenu(&base, x, 0);
        }
        QStringList shown;
        for (qint64 c = 0; c < list()->ColumnCount(); ++c)
            shown << list()->HeaderAt(c) + QLatin1Char('/') + QString::number(list()->ColumnWidthActual(c));
        QStringList expectedShown;
        for (const QString& c : columns)
            expectedShown << (c.startsWith(QLatin1String("Author")) ? QStringLiteral("Author") : c.section(QLatin1Char('/'), 0, 0))
                                 + QLatin1Char('/') + c.section(QLatin1Char('/'), 1);
        QCOMPARE(shown, expectedShown);
        qint64 sortColumn = -1;
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns.at(c).startsWith(sortedBy + QLatin1Char('/')))
                sortColumn = c;
        QCOMPARE(list()->SortedColumn(), sortColumn);
        QCOMPARE(list()->ColumnSortDirection(sortColumn) == -1 ? -1 : 1, direction);
        QVERIFY(window->ContentsChanged());

        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Columns.tk3")));
        QVERIFY(window->SaveDocument(file, false));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        LibraryContents::CollectionPtr stored;
        for (const auto& c : reread.xCollections())
            if (c->UniqueID == shelf->UniqueID)
                stored = c;
        QVERIFY(stored);
        QStringList storedColumns;
        for (const TK3CollectionColumn& c : stored->Columns)
            storedColumns << c.DataProvider + QLatin1Char('/') + QString::number(c.Width);
        QCOMPARE(storedColumns, columns);
        QCOMPARE(stored->SortedColumnProvider, sortedBy);
        QCOMPARE(stored->SortedColumnDirection, qint64(direction));
    }

    void popupChoiceRunsTheCommand()
    {
        show(shelf);
        selectIDs({"b1", "b2"});
        QStringList lent;
        auto& hooks = wndLibrary::ChildWindowHooks();
        const auto saved = hooks.OpenCheckOutWindow;
        hooks.OpenCheckOutWindow = [&lent](wndLibrary&, const QStringList& itemUIDs, const QString&) { lent = itemUIDs; };
        view()->PopUpMenuQOZ = [](QMenu* menu, const QPoint&) { return findEntry(menu, QStringLiteral("MARKASBORROWED")); };
        view()->ShowListPopupMenu(true, 5, 30, nullptr);
        hooks.OpenCheckOutWindow = saved;
        lent.sort();
        QCOMPARE(lent, (QStringList{"b1", "b2"}));
        // A dismissed menu does nothing.
        lent.clear();
        view()->PopUpMenuQOZ = [](QMenu*, const QPoint&) { return nullptr; };
        view()->ShowListPopupMenu(true, 5, 30, nullptr);
        QVERIFY(lent.isEmpty());
    }

    // ---- drags over the list ----

    void dragOverAnswersByTheViewedCollection_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<bool>("programData");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("cursor");
        QTest::newRow("trash") << "TRASH" << true << false << int(Qt::ClosedHandCursor);
        QTest::newRow("whole library") << "MASTERLIBRARY" << true << false << int(Qt::ClosedHandCursor);
        QTest::newRow("user collection") << "Shelf" << true << false << int(Qt::DragCopyCursor);
        QTest::newRow("kind collection") << "BOOKS" << true << true << int(Qt::ArrowCursor);
        QTest::newRow("borrowers") << "BORROWERS" << true << true << int(Qt::ArrowCursor);
        QTest::newRow("other data") << "Shelf" << false << false << int(Qt::ArrowCursor);
    }
    void dragOverAnswersByTheViewedCollection()
    {
        QFETCH(QString, collection);
        QFETCH(bool, programData);
        QFETCH(bool, refused);
        QFETCH(int, cursor);
        if (collection == QLatin1String("Shelf"))
            show(shelf);
        else
            showBuiltIn(collection);
        QMimeData data;
        if (programData) {
            TK3DragItemData payload;
            payload.SelectedItemUIDs = QStringList{"b1"};
            payload.ApplyDragItemData(data);
        } else {
            data.setText(QStringLiteral("plain"));
        }
        QCOMPARE(view()->lstRecords_DragOver(&data), refused);
        QCOMPARE(int(view()->DragCursorShape()), cursor);
        view()->lstRecords_DragExit();
        QCOMPARE(view()->DragCursorShape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(tst_ViewLibraryForm)
#include "tst_ViewLibraryForm.moc"

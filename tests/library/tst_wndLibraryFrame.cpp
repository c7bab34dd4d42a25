// The library window's frame and layout, its deferred set-up after a load, the collections
// sidebar it builds, and the close handling with the save question.
#include "LibraryWindowFixture.h"
#include "ScratchPreferences.h"

#include "CanvasDivider.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SmartFolderItemQOZ.h"
#include "ModernSidebarButtonQOZ.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QMenu>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class AnsweringDialogs : public FileDialogPresenter
{
public:
    QList<QList<FolderItem>> answers;
    QList<FileDialogRequest> requests;

    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answers.isEmpty() ? QList<FolderItem>() : answers.takeFirst();
    }
    void beep() override {}
    void openFolder(const FolderItem&) override {}
};

// A window that works for a library window, as the editors and tool windows do.
class DependentWindow : public WindowQOZ
{
public:
    explicit DependentWindow(wndLibrary* owner, bool guarded = false)
    {
        setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(owner));
        setProperty("GuardedCloseQOZ", guarded);
    }
    bool refuseClose = false;

protected:
    bool CancelClose(bool) override { return refuseClose; }
};

LibraryContents::ItemPtr newItem(const QString& uid)
{
    auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
    record->UniqueID = uid;
    return record;
}

LibraryContents::CollectionPtr collectionOf(wndLibrary& window, const QString& uid)
{
    for (const LibraryContents::CollectionPtr& collection : window.Document().xCollections()) {
        if (collection->UniqueID == uid)
            return collection;
    }
    return nullptr;
}

QStringList rowTexts(SidebarListbox* list)
{
    QStringList texts;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        texts.append(list->Cell(row, 0));
    return texts;
}

// Runs the deferred set-up as a load does, to its end.
bool finishSetup(wndLibrary& window)
{
    window.FullyLoaded = true;
    window.tmrFullyLoaded->start();
    return QTest::qWaitFor([&] { return !window.tmrFullyLoaded->isActive(); }, 10000);
}

} // namespace

class tst_wndLibraryFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { CoreFileTypes::_Initialize(); }
    void init();
    void cleanup();

    void frameLayoutAtTheInitialSize();
    void greyBarIsASolidLine();
    void sidebarSectionsAndSelection();
    void sidebarCounts();
    void typeAheadInTheWindowsLists();
    void addButtonMenu();
    void deferredSetUpOfANewDocument_data();
    void deferredSetUpOfANewDocument();
    void deferredSetUpRestoresTheLastCollection_data();
    void deferredSetUpRestoresTheLastCollection();
    void deferredSetUpRegistersRecordIDs();
    void usedIDsRegisteredWhateverTheOrder_data();
    void usedIDsRegisteredWhateverTheOrder();
    void openingCountsUserCollectionsOnceShown();
    void countsSoonInAShownWindowAreCountedAtOnce();
    void countsAskedForMeanwhileLeaveNothingToCountLater();

    void closeWithoutChangesAsksNothing();
    void closeAnswers_data();
    void closeAnswers();
    void closeClosesOnlyThisLibrarysWindows();
    void editorThatStaysOpenKeepsTheLibraryOpen();
    void saveAsNeverReplacesADocumentUnasked_data();
    void saveAsNeverReplacesADocumentUnasked();

    void screenshot();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::shared_ptr<AnsweringDialogs> dialogs;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
};

void tst_wndLibraryFrame::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    LibraryWindowFixture::MenuBar();
    dialogs = std::make_shared<AnsweringDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    wndLibrary::HooksQOZ() = wndLibrary::Hooks();
}

void tst_wndLibraryFrame::cleanup()
{
    wndLibrary::HooksQOZ() = wndLibrary::Hooks();
    wndLibrary::SetSaveQuestionPresenter({});
    FileDialogPresenter::install(previousDialogs);
    MenuBarMain::DestroyShared();
    prefs.reset();
}

void tst_wndLibraryFrame::frameLayoutAtTheInitialSize()
{
    wndLibrary window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The window's menu bar takes its own strip; the frame fills the area below it.
    QVERIFY(window.menuBar()->isVisible());
    QCOMPARE(window.centralWidget()->width(), 800);
    const int h = window.centralWidget()->height();
    QVERIFY(h > 500);
    QCOMPARE(window.wCollections->geometry(), QRect(0, 0, 182, h - 38));
    QCOMPARE(window.cvsCollectionsAdd->geometry(), QRect(0, h - 38, 39, 38));
    QCOMPARE(window.cvsCollectionsRemove->geometry(), QRect(39, h - 38, 39, 38));
    QCOMPARE(window.cvsCollectionsSpecial->geometry(), QRect(78, h - 38, 39, 38));
    QCOMPARE(window.cvsCollectionsSpacer->geometry(), QRect(117, h - 38, 47, 38));
    QCOMPARE(window.cvsDividerVert->geometry(), QRect(164, h - 38, 18, 38));
    QCOMPARE(window.cvsGreyBar->geometry(), QRect(182, 0, 1, h));
    QCOMPARE(window.panMain->geometry(), QRect(183, 0, 617, h));
    QCOMPARE(window.panMain->currentIndex(), 0);
    QVERIFY(window.cvsCollectionsAdd->isEnabled());
    QVERIFY(!window.cvsCollectionsRemove->isEnabled());
    QVERIFY(window.cvsDividerVert->DrawModern());

    // The locks: a resize keeps the sidebar column and moves the bar with the bottom edge.
    window.resize(780, 560);
    QTRY_COMPARE(window.centralWidget()->width(), 780);
    const int h2 = window.centralWidget()->height();
    QCOMPARE(window.cvsDividerVert->geometry(), QRect(164, h2 - 38, 18, 38));
    QCOMPARE(window.wCollections->geometry(), QRect(0, 0, 182, h2 - 38));
    QCOMPARE(window.cvsGreyBar->geometry(), QRect(182, 0, 1, h2));
    QCOMPARE(window.panMain->geometry(), QRect(183, 0, 597, h2));
    // After a divider layout the window cannot be made narrower than the sidebar column + 570.
    QCOMPARE(window.minimumWidth(), 182 + 570);

    // Dragging the divider: clamped, and everything right of it follows.
    window.cvsDividerVert->ExecuteRequestNewPosition(10);
    QCOMPARE(window.cvsDividerVert->x(), 150);
    QCOMPARE(window.cvsGreyBar->x(), 168);
    QCOMPARE(window.panMain->geometry(), QRect(169, 0, 780 - 169, h2));
    window.cvsDividerVert->ExecuteRequestNewPosition(2000);
    QCOMPARE(window.cvsDividerVert->x(), 780 - 570 - 18);
}

void tst_wndLibraryFrame::greyBarIsASolidLine()
{
    wndLibrary window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.cvsGreyBar->grab().toImage();
    QCOMPARE(image.height(), window.centralWidget()->height());
    for (int y : {0, 300, image.height() - 1})
        QCOMPARE(image.pixelColor(0, y), QColor(0x2E, 0x2E, 0x2E));
}

// Typing a name's first letters selects its row, in the collections sidebar and in the library
// list; with no row selected, the arrow keys select nothing.
void tst_wndLibraryFrame::typeAheadInTheWindowsLists()
{
    wndLibrary window;
    window.LoadFile(FolderItem());
    window.xConfigWindow.LibraryViewMode = 0;
    QList<LibraryContents::ItemPtr> items;
    for (const char* title : {"Emma", "Dracula", "Dune", "Zorba"}) {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->UniqueID = window.Document().GenerateNewUIDItem();
        item->Title = QString::fromLatin1(title);
        items << item;
    }
    window.Document().SetItems(items);
    window.wCollections->Setup();
    window.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
    SidebarListbox* sidebar = window.wCollections->lstCollections();
    SidebarListbox* list = window.wLibrary->lstRecords();
    QCOMPARE(list->ListCount(), 4);
    double now = 1000;
    list->SetTickSourceQOZ([&] { return now; });
    sidebar->SetTickSourceQOZ([&] { return now; });

    list->SetSelectedRowIndex(-1);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->SelCount(), 0);
    QTest::keyClick(list, 'd');
    now += 10;
    QTest::keyClick(list, 'u');
    QCOMPARE(list->SelCount(), 1);
    QCOMPARE(window.wLibrary->RowRecord(list->SelectedRowIndex()).item->Title, QStringLiteral("Dune"));

    now += 100;
    sidebar->SetSelectedRowIndex(-1);
    QTest::keyClick(sidebar, Qt::Key_Down);
    QCOMPARE(sidebar->SelectedRowIndex(), -1);
    QTest::keyClick(sidebar, 't');
    now += 10;
    QTest::keyClick(sidebar, 'r');
    QVERIFY(window.wCollections->SelectedCollection());
    QCOMPARE(window.wCollections->SelectedCollection()->UniqueID, QStringLiteral("TRASH"));
    QCOMPARE(window.wLibrary->xCurrentlyViewedCollectionRef, window.wCollections->SelectedCollection());
}

void tst_wndLibraryFrame::sidebarSectionsAndSelection()
{
    wndLibrary window;
    window.LoadFile(FolderItem());
    const LibraryContents::CollectionPtr hidden = collectionOf(window, QStringLiteral("MUSIC"));
    hidden->Hidden = true;
    int summaries = 0;
    wndLibrary::ChildWindowHooks().RecreateSummary = [&](wndLibrary& w) {
        if (&w == &window)
            ++summaries;
    };
    window.wCollections->Setup();
    const QStringList rows = rowTexts(window.wCollections->lstCollections());
    QCOMPARE(rows.first(), QStringLiteral("LIBRARY"));
    QVERIFY(rows.indexOf(QStringLiteral("COLLECTIONS")) > rows.indexOf(QStringLiteral("All Items")));
    QVERIFY(rows.indexOf(QStringLiteral("BORROWING")) > rows.indexOf(QStringLiteral("Books")));
    QVERIFY(rows.indexOf(QStringLiteral("Borrowers")) > rows.indexOf(QStringLiteral("BORROWING")));
    QVERIFY(!rows.contains(QStringLiteral("Music")));
    QVERIFY(rows.contains(QStringLiteral("Summary")));

    window.wCollections->SelectCollectionWithUID(QStringLiteral("summary"));
    QCOMPARE(window.panMain->currentIndex(), 1);
    QCOMPARE(summaries, 1);
    QCOMPARE(window.xConfigWindow.LastViewedCollectionUID, QStringLiteral("SUMMARY"));
    QVERIFY(!window.cvsCollectionsRemove->isEnabled());

    window.wCollections->SelectCollectionWithUID(QStringLiteral("BOOKS"));
    QCOMPARE(window.panMain->currentIndex(), 0);
    QVERIFY(window.cvsCollectionsRemove->isEnabled());
    QCOMPARE(window.wCollections->SelectedCollection()->UniqueID, QStringLiteral("BOOKS"));

    // An ID no row carries leaves the selection as it was; so does the hidden one.
    window.wCollections->SelectCollectionWithUID(QStringLiteral("NOSUCHID"));
    window.wCollections->SelectCollectionWithUID(QStringLiteral("MUSIC"));
    QCOMPARE(window.wCollections->SelectedCollection()->UniqueID, QStringLiteral("BOOKS"));

    window.wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
    QVERIFY(!window.cvsCollectionsRemove->isEnabled());
    QCOMPARE(summaries, 1);
    wndLibrary::ChildWindowHooks().RecreateSummary = {};
}

void tst_wndLibraryFrame::sidebarCounts()
{
    wndLibrary window;
    window.LoadFile(FolderItem());
    LibraryDocument& document = window.Document();
    const LibraryContents::ItemPtr book = newItem(QStringLiteral("B1"));
    const LibraryContents::ItemPtr trashed = newItem(QStringLiteral("B2"));
    trashed->WasInTrash = true;
    document.SetItems({book, trashed});
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = QStringLiteral("L1");
    loan->ParentItemUID = QStringLiteral("b2");
    auto ghost = std::make_shared<TK3BorrowRecord>();
    ghost->UniqueID = QStringLiteral("L2");
    ghost->ParentItemUID = QStringLiteral("GONE");
    document.SetBorrowRecords({loan, ghost});
    auto mine = std::make_shared<TK3Collection>(QStringLiteral("Mine"));
    mine->MemberUIDs = {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("GONE")};
    document.AddCollection(mine);
    window.xConfigWindow.ShowCollectionCounts = true;
    window.wCollections->Setup();

    SidebarListbox* list = window.wCollections->lstCollections();
    auto countOf = [&](const QString& name) -> qint64 {
        const qint64 row = rowTexts(list).indexOf(name);
        return list->RowShowCount(row) ? list->RowCountBoxValue(row).toLongLong() : -1;
    };
    QCOMPARE(countOf(QStringLiteral("All Items")), 1);
    QCOMPARE(countOf(QStringLiteral("Books")), 1);
    QCOMPARE(countOf(QStringLiteral("Trash")), 1);
    QCOMPARE(countOf(QStringLiteral("Borrowed")), 1);
    QCOMPARE(countOf(QStringLiteral("Mine")), 1); // B2 is in the Trash, GONE names no item
    QCOMPARE(countOf(QStringLiteral("Summary")), -1);

    window.xConfigWindow.ShowCollectionCounts = false;
    window.wCollections->UpdateCounts();
    QCOMPARE(countOf(QStringLiteral("All Items")), -1);
}

void tst_wndLibraryFrame::addButtonMenu()
{
    wndLibrary window;
    QStringList offered;
    QString choose;
    wndLibrary::HooksQOZ().PopUpMenu = [&](QMenu* menu, const QPoint&) -> QAction* {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            offered.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == choose)
                chosen = action;
        }
        return chosen;
    };
    window.cvsCollectionsAdd->Push();
    QCOMPARE(offered, (QStringList{"New Collection", "New Smart Collection", "-", "New Borrower",
                                   "Import Borrowers..."}));
    // Dismissed without a choice: nothing changes.
    QVERIFY(!window.ContentsChanged());
    QCOMPARE(window.Document().xCollections().size(), 0);
}

void tst_wndLibraryFrame::deferredSetUpOfANewDocument_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::newRow("new untitled document") << false;
    QTest::newRow("document from a file") << true;
}

void tst_wndLibraryFrame::deferredSetUpOfANewDocument()
{
    QFETCH(bool, withFile);
    CorePreferences::Load();
    CorePreferences::SetPrefsValue(QStringLiteral("AddFamilyNewDB"), true);
    int familyOffers = 0, firstImportChecks = 0;
    QStringList recent;
    LocalPreferences::SetRecentFilesHooks(
        {{}, [&](const std::shared_ptr<SmartFolderItemQOZ>& ref) { recent.append(ref->GetFile().path()); }});
    wndLibrary::FirstImportCandidatesHook = [&] {
        ++firstImportChecks;
        return QList<FolderItem>();
    };
    // The family-import question is answered Cancel when it shows.
    QTimer answer;
    connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++familyOffers;
            box->reject();
        }
    });
    answer.start(5);

    QTemporaryDir folder;
    FolderItem file;
    if (withFile) {
        wndLibrary writer;
        writer.LoadFile(FolderItem());
        file = FolderItem(folder.filePath(QStringLiteral("Library.tk3")));
        QVERIFY(writer.Document().SaveDocument(file, true));
    }
    wndLibrary window;
    window.LoadFile(file);
    QVERIFY(!window.isVisible());
    QVERIFY(window.tmrFullyLoaded->isActive());
    window.xConfigWindow.Fresh = true;
    QVERIFY(QTest::qWaitFor([&] { return !window.tmrFullyLoaded->isActive(); }, 10000));
    QVERIFY(window.isVisible());
    QVERIFY(window.HasDoneStep1Finalization);
    QVERIFY(window.HasDoneStep2Finalization);
    QCOMPARE(window.wCollections->SelectedCollection()->UniqueID, QStringLiteral("MASTERLIBRARY"));
    QCOMPARE(window.cvsDividerVert->x(), 164);
    QCOMPARE(familyOffers, withFile ? 0 : 1);
    QCOMPARE(firstImportChecks, 1);
    QCOMPARE(recent, withFile ? QStringList{file.path()} : QStringList());
    // The timer stays off once the set-up is done.
    QTest::qWait(20);
    QVERIFY(!window.tmrFullyLoaded->isActive());
    QCOMPARE(firstImportChecks, 1);
    wndLibrary::FirstImportCandidatesHook = {};
    LocalPreferences::SetRecentFilesHooks({});
}

void tst_wndLibraryFrame::deferredSetUpRestoresTheLastCollection_data()
{
    QTest::addColumn<QString>("lastViewed");
    QTest::addColumn<bool>("hideIt");
    QTest::addColumn<QString>("selected");
    QTest::newRow("a built-in collection") << "BOOKS" << false << "BOOKS";
    QTest::newRow("the summary") << "SUMMARY" << false << "SUMMARY";
    QTest::newRow("a collection since hidden") << "BOOKS" << true << "MASTERLIBRARY";
    QTest::newRow("a collection since removed") << "0123456789ABCDEF0123456789ABCDEF" << false << "MASTERLIBRARY";
}

void tst_wndLibraryFrame::deferredSetUpRestoresTheLastCollection()
{
    QFETCH(QString, lastViewed);
    QFETCH(bool, hideIt);
    QFETCH(QString, selected);
    wndLibrary window;
    window.LoadFile(FolderItem());
    collectionOf(window, QStringLiteral("BOOKS"))->Hidden = hideIt;
    window.xConfigWindow.Fresh = false;
    window.xConfigWindow.LastViewedCollectionUID = lastViewed;
    window.xConfigWindow.X = 40;
    window.xConfigWindow.Y = 50;
    // Within the offscreen screen (800 x 600) and wide enough for the divider, so that no limit
    // applies.
    window.xConfigWindow.Width = 780;
    window.xConfigWindow.Height = 500;
    window.xConfigWindow.DivVert = 190;
    QVERIFY(finishSetup(window));
    QCOMPARE(window.wCollections->SelectedCollection()->UniqueID, selected);
    QCOMPARE(window.panMain->currentIndex(), selected == QLatin1String("SUMMARY") ? 1 : 0);
    QCOMPARE(window.xConfigWindow.LastViewedCollectionUID, selected);
    QCOMPARE(window.Width(), 780);
    QCOMPARE(window.Height(), 500);
    QCOMPARE(window.cvsDividerVert->x(), 190);
    QCOMPARE(window.panMain->geometry(), QRect(209, 0, 780 - 209, window.centralWidget()->height()));
}

void tst_wndLibraryFrame::deferredSetUpRegistersRecordIDs()
{
    wndLibrary window;
    window.LoadFile(FolderItem());
    LibraryDocument& document = window.Document();
    document.SetItems({newItem(QStringLiteral("AAAA")), newItem(QStringLiteral("BBBB"))});
    document.xConfigDatabase.UsedItemUIDs = {QStringLiteral("aaaa"), QStringLiteral("ZZZZ")};
    const qsizetype collections = document.xConfigDatabase.UsedCollectionUIDs.size();
    QVERIFY(finishSetup(window));
    // Listed IDs stay where they are (letter case ignored); missing ones are appended; IDs of
    // records that no longer exist stay.
    QCOMPARE(document.xConfigDatabase.UsedItemUIDs, (QStringList{"aaaa", "ZZZZ", "BBBB"}));
    QVERIFY(document.xConfigDatabase.UsedCollectionUIDs.size() >= collections);
    for (const LibraryContents::CollectionPtr& collection : document.xCollections())
        QVERIFY(document.xConfigDatabase.UsedCollectionUIDs.contains(collection->UniqueID, Qt::CaseInsensitive));
    QVERIFY(!window.ContentsChanged());
}

void tst_wndLibraryFrame::usedIDsRegisteredWhateverTheOrder_data()
{
    QTest::addColumn<QStringList>("used");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("listed in order, deleted ones between")
        << QStringList{"A1", "X9", "A2", "Y9", "A3"} << QStringList{"A1", "A2", "A3"}
        << QStringList{"A1", "X9", "A2", "Y9", "A3"};
    QTest::newRow("listed out of order, one new") << QStringList{"A3", "A1", "A2"} << QStringList{"A1", "A2", "A3", "B1"}
                                                  << QStringList{"A3", "A1", "A2", "B1"};
    QTest::newRow("the first one listed last") << QStringList{"A2", "A1"} << QStringList{"A1", "A2", "B1"}
                                               << QStringList{"A2", "A1", "B1"};
    QTest::newRow("letter case ignored") << QStringList{"abc1"} << QStringList{"ABC1", "abc2"}
                                         << QStringList{"abc1", "abc2"};
    QTest::newRow("none listed, one ID twice") << QStringList{} << QStringList{"Q1", "B2", "q1"}
                                               << QStringList{"Q1", "B2"};
    // U+10400 and U+10428: a letter outside the basic plane and its lower case.
    QTest::newRow("letters outside the basic plane")
        << QStringList{QString::fromUtf8("\xF0\x90\x90\x80" "1")} << QStringList{QString::fromUtf8("\xF0\x90\x90\xA8" "1")}
        << QStringList{QString::fromUtf8("\xF0\x90\x90\x80" "1")};
}

void tst_wndLibraryFrame::usedIDsRegisteredWhateverTheOrder()
{
    QFETCH(QStringList, used);
    QFETCH(QStringList, items);
    QFETCH(QStringList, expected);
    wndLibrary window;
    window.LoadFile(FolderItem());
    LibraryDocument& document = window.Document();
    QList<LibraryContents::ItemPtr> records;
    for (const QString& uid : items)
        records.append(newItem(uid));
    document.SetItems(records);
    document.xConfigDatabase.UsedItemUIDs = used;
    QVERIFY(finishSetup(window));
    QCOMPARE(document.xConfigDatabase.UsedItemUIDs, expected);
    // An ID drawn now is none of them.
    const QString drawn = document.GenerateNewUIDItem();
    for (const QString& uid : items)
        QVERIFY(drawn.compare(uid, Qt::CaseInsensitive) != 0);
}

void tst_wndLibraryFrame::openingCountsUserCollectionsOnceShown()
{
    // More items than the count shares out among threads, of every kind, some in the Trash, some
    // lent; plain collections with members in the Trash or gone; smart collections whose rules
    // read the item only (counted on every core), walk every field, or read a loan.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Counted.tk3"));
    QHash<QString, qint64> expected;
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        static const qint64 kinds[] = {TK3Record::KindBook, TK3Record::KindMovie, TK3Record::KindMusic,
                                       TK3Record::KindVideoGame, TK3Record::KindMiscellaneous};
        static const char* const words[] = {"river", "River stone", "night", "Straße", "storm", "quiet"};
        QList<LibraryContents::ItemPtr> items;
        for (int i = 0; i < 6000; ++i) {
            auto item = std::make_shared<TK3Record>(kinds[i % 5]);
            item->UniqueID = QStringLiteral("ITEM%1").arg(i, 5, 10, QLatin1Char('0'));
            item->Title = QString::fromUtf8(words[i % 6]) + QStringLiteral(" %1").arg(i % 13);
            item->Genre = QString::fromUtf8(words[(i / 7) % 6]);
            item->RatingPersonal = float(i % 11) / 2;
            item->WasInTrash = i % 17 == 0;
            items.append(item);
        }
        document.SetItems(items);
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = QStringLiteral("BORROWER1");
        borrower->FirstName = QStringLiteral("Zoë");
        borrower->LastName = QStringLiteral("Åberg");
        document.SetBorrowers({borrower});
        QList<LibraryContents::LoanPtr> loans;
        for (int i = 0; i < 40; ++i) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = QStringLiteral("LOAN%1").arg(i);
            loan->ParentItemUID = items.at(i * 31)->UniqueID;
            loan->ParentBorrowerUID = borrower->UniqueID;
            loan->DateBorrowed = QDateTime::currentDateTime().addDays(-3);
            loans.append(loan);
        }
        document.SetBorrowRecords(loans);
        auto plain = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
        plain->UniqueID = QStringLiteral("SHELF");
        for (int i = 0; i < 3000; i += 3)
            plain->MemberUIDs.append(items.at(i)->UniqueID);
        plain->MemberUIDs.append(QStringLiteral("GONE"));
        document.AddCollection(plain);
        auto smart = [&](const QString& uid, bool all, const QList<TK3CollectionCondition>& conditions) {
            auto collection = std::make_shared<TK3Collection>(uid);
            collection->UniqueID = uid;
            collection->SmartCollection = true;
            collection->SmartMatchAllConditions = all;
            collection->Conditions = conditions;
            document.AddCollection(collection);
        };
        using C = TK3CollectionCondition;
        smart(QStringLiteral("WELLRATED"), true,
              {C(QStringLiteral("RatingPersonal"), C::GreaterThan, QStringLiteral("3")),
               C(QStringLiteral("Genre"), C::DoesNotContain, QStringLiteral("storm"))});
        smart(QStringLiteral("ANYRIVER"), false, {C(QString(), C::Contains, QStringLiteral("river"))});
        smart(QStringLiteral("ISRIVER"), true,
              {C(QStringLiteral("kAbsValSearchOptionEverywhere"), C::Is, QStringLiteral("river stone"))});
        smart(QStringLiteral("LENTTOZOE"), true, {C(QStringLiteral("BorrowerName"), C::Contains, QStringLiteral("Zoë"))});
        // The counts as a single pass over every item gives them.
        for (const LibraryContents::CollectionPtr& collection : document.xCollections()) {
            if (collection->UniqueID == QLatin1String("SHELF")) {
                qint64 count = 0;
                for (const QString& member : collection->MemberUIDs)
                    count += document.ItemWithID(member) && !document.ItemWithID(member)->WasInTrash;
                expected.insert(collection->Name, count);
            } else if (collection->SmartCollection && !collection->IsStatic()) {
                qint64 count = 0;
                for (const LibraryContents::ItemPtr& item : items)
                    count += !item->WasInTrash && item->ItemMatchesCriteria(&document, *collection);
                expected.insert(collection->Name, count);
            }
        }
        QCOMPARE(expected.size(), 5);
        QVERIFY(expected.value(QStringLiteral("LENTTOZOE")) > 0);
        QVERIFY(expected.value(QStringLiteral("ISRIVER")) > 0);
        QVERIFY(document.WriteDocumentFile(FolderItem(path), {}, false));
    }

    // Counted besides the view's own stop of its loaders, which it calls again when it closes.
    int reloads = 0;
    wndLibrary window;
    window.wLibrary->KillThread_List_IconGetterHook = [&reloads, stopLoaders = window.wLibrary->KillThread_List_IconGetterHook] {
        ++reloads;
        if (stopLoaders)
            stopLoaders();
    };
    QSignalSpy opened(&window, &wndLibrary::OpeningFinished);
    QSignalSpy counted(window.wCollections, &ViewCollections::CountsUpdated);
    window.LoadFile(FolderItem(path));
    QVERIFY(opened.wait(10000));
    QVERIFY(window.isVisible());
    SidebarListbox* list = window.wCollections->lstCollections();
    auto countOf = [&](const QString& name) -> qint64 {
        const qint64 row = rowTexts(list).indexOf(name);
        return list->RowShowCount(row) ? list->RowCountBoxValue(row).toLongLong() : -1;
    };
    // Shown with the built-in counts; the user collections' follow.
    QCOMPARE(countOf(QStringLiteral("All Items")), 6000 - 353);
    QCOMPARE(countOf(QStringLiteral("Borrowed")), 40);
    QTRY_VERIFY(!window.wCollections->CountsPending());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(countOf(it.key()), it.value());
    // The view was filled once and every count worked out once, also after the latest moment of
    // the user collections' pass.
    QTest::qWait(ViewCollections::kUserCountsLatestMs + 100);
    QCOMPARE(reloads, 1);
    QCOMPARE(counted.size(), 1);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(window.wLibrary->CurrentRecordRefs(false).size(), 6000 - 353);
}

// A window whose sidebar is driven by hand, on items B1 and B2 and the collection "Mine" holding
// B2, with counts shown.
static std::shared_ptr<TK3Collection> twoItemsAndCollectionMine(wndLibrary& window)
{
    window.LoadFile(FolderItem());
    window.tmrFullyLoaded->stop();
    window.Document().SetItems({newItem(QStringLiteral("B1")), newItem(QStringLiteral("B2"))});
    auto mine = std::make_shared<TK3Collection>(QStringLiteral("Mine"));
    mine->UniqueID = QStringLiteral("MINE");
    mine->MemberUIDs = {QStringLiteral("B2")};
    window.Document().AddCollection(mine);
    window.xConfigWindow.ShowCollectionCounts = true;
    return mine;
}

void tst_wndLibraryFrame::countsSoonInAShownWindowAreCountedAtOnce()
{
    wndLibrary window;
    const auto mine = twoItemsAndCollectionMine(window);
    window.wCollections->Setup();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    mine->MemberUIDs.append(QStringLiteral("B1"));
    window.wCollections->UpdateCountsSoon();
    // No badge goes off and comes back in a window on screen.
    QVERIFY(!window.wCollections->CountsPending());
    SidebarListbox* list = window.wCollections->lstCollections();
    const qint64 row = rowTexts(list).indexOf(QStringLiteral("Mine"));
    QVERIFY(list->RowShowCount(row));
    QCOMPARE(list->RowCountBoxValue(row).toLongLong(), 2);
}

void tst_wndLibraryFrame::countsAskedForMeanwhileLeaveNothingToCountLater()
{
    wndLibrary window;
    const auto mine = twoItemsAndCollectionMine(window);
    window.wCollections->SetupForOpening();
    SidebarListbox* list = window.wCollections->lstCollections();
    const qint64 row = rowTexts(list).indexOf(QStringLiteral("Mine"));
    const qint64 all = rowTexts(list).indexOf(QStringLiteral("All Items"));
    QVERIFY(window.wCollections->CountsPending());
    QVERIFY(!list->RowShowCount(row));
    QCOMPARE(list->RowCountBoxValue(all).toLongLong(), 2);

    QSignalSpy counted(window.wCollections, &ViewCollections::CountsUpdated);
    window.wCollections->UpdateCounts();
    QVERIFY(!window.wCollections->CountsPending());
    QCOMPARE(list->RowCountBoxValue(row).toLongLong(), 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(ViewCollections::kUserCountsLatestMs + 100);
    QCOMPARE(counted.size(), 1);
    QVERIFY(list->RowShowCount(row));
}

void tst_wndLibraryFrame::closeWithoutChangesAsksNothing()
{
    int questions = 0;
    wndLibrary::SetSaveQuestionPresenter([&](wndLibrary*) {
        ++questions;
        return wndLibrary::SaveQuestionAnswer::Cancel;
    });
    wndLibrary window;
    window.LoadFile(FolderItem());
    window.show();
    QVERIFY(window.close());
    QCOMPARE(questions, 0);
    QVERIFY(window.ClosedForSureQOZ);
}

void tst_wndLibraryFrame::closeAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("dialogChoosesFile");
    QTest::addColumn<bool>("closes");
    QTest::newRow("don't save") << int(wndLibrary::SaveQuestionAnswer::DontSave) << false << true;
    QTest::newRow("cancel") << int(wndLibrary::SaveQuestionAnswer::Cancel) << false << false;
    QTest::newRow("save, dialog cancelled") << int(wndLibrary::SaveQuestionAnswer::Save) << false << false;
}

void tst_wndLibraryFrame::closeAnswers()
{
    QFETCH(int, answer);
    QFETCH(bool, dialogChoosesFile);
    QFETCH(bool, closes);
    Q_UNUSED(dialogChoosesFile)
    int questions = 0;
    bool askedWhileShown = false;
    wndLibrary window;
    wndLibrary::SetSaveQuestionPresenter([&](wndLibrary* w) {
        ++questions;
        askedWhileShown = w->SaveQuestionShowingQOZ() && w->isVisible();
        // A second close attempt while the question is up is refused without a second question.
        return static_cast<wndLibrary::SaveQuestionAnswer>(answer);
    });
    window.LoadFile(FolderItem());
    window.setWindowTitle(QStringLiteral("untitled database"));
    window.show();
    window.SetContentsChanged(true);
    QCOMPARE(window.close(), closes);
    QCOMPARE(questions, 1);
    QVERIFY(askedWhileShown);
    QVERIFY(!window.SaveQuestionShowingQOZ());
    QCOMPARE(window.ClosedForSureQOZ, closes);
    if (answer == int(wndLibrary::SaveQuestionAnswer::Save)) {
        QCOMPARE(dialogs->requests.size(), 1);
        QCOMPARE(dialogs->requests.first().title, QStringLiteral("Save Database"));
        QCOMPARE(dialogs->requests.first().suggestedFileName, QStringLiteral("untitled database.tk3"));
        QVERIFY(dialogs->requests.first().filter.contains(QLatin1String("tk3")));
        QVERIFY(window.ContentsChanged());
    } else {
        QVERIFY(dialogs->requests.isEmpty());
    }
}

void tst_wndLibraryFrame::closeClosesOnlyThisLibrarysWindows()
{
    wndLibrary first;
    wndLibrary second;
    first.show();
    second.show();
    auto* mine = new DependentWindow(&first);
    auto* theirs = new DependentWindow(&second);
    mine->setAttribute(Qt::WA_DeleteOnClose, false);
    theirs->setAttribute(Qt::WA_DeleteOnClose, false);
    mine->show();
    theirs->show();
    // An import window the operations opened for the first library.
    QPointer<QWidget> import;
    wndLibrary::ChildWindowHooks().OpenImportWindow = [&](wndLibrary&, const QString&) -> QWidget* {
        import = new QWidget;
        import->setAttribute(Qt::WA_DeleteOnClose);
        import->show();
        return import;
    };
    first.ShowImportWindow();
    QVERIFY(import && import->isVisible());
    QVERIFY(first.close());
    QVERIFY(mine->ClosedForSureQOZ);
    QVERIFY(!theirs->ClosedForSureQOZ);
    QVERIFY(theirs->isVisible());
    QTRY_VERIFY(!import);
    wndLibrary::ChildWindowHooks().OpenImportWindow = {};
    delete mine;
    delete theirs;
}

void tst_wndLibraryFrame::editorThatStaysOpenKeepsTheLibraryOpen()
{
    int questions = 0;
    wndLibrary::SetSaveQuestionPresenter([&](wndLibrary*) {
        ++questions;
        return wndLibrary::SaveQuestionAnswer::DontSave;
    });
    wndLibrary window;
    window.show();
    window.SetContentsChanged(true);
    auto* tool = new DependentWindow(&window);
    auto* editor = new DependentWindow(&window, true);
    editor->refuseClose = true;
    tool->show();
    editor->show();
    QVERIFY(!window.close());
    QCOMPARE(questions, 0);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->ClosedForSureQOZ);

    // An editor showing its own question is brought forward and not asked to close.
    editor->setProperty("wMsgQOZ", true);
    editor->refuseClose = false;
    QVERIFY(!window.close());
    QVERIFY(!editor->ClosedForSureQOZ);

    editor->setProperty("wMsgQOZ", false);
    QVERIFY(window.close());
    QVERIFY(editor->ClosedForSureQOZ);
    QCOMPARE(questions, 1);
    delete tool;
    delete editor;
}

void tst_wndLibraryFrame::saveAsNeverReplacesADocumentUnasked_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save As") << "FileSaveAs";
    QTest::newRow("Save Copy As") << "FileSaveCopyAs";
    QTest::newRow("close question") << "close";
}

void tst_wndLibraryFrame::saveAsNeverReplacesADocumentUnasked()
{
    QFETCH(QString, command);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A document the user keeps, and a name typed with another extension that would become it.
    const QString kept = folder.filePath(QStringLiteral("Books.tk3"));
    {
        QFile file(kept);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the user's other document");
    }
    dialogs->answers = {{FolderItem(folder.filePath(QStringLiteral("Books.txt")))}, {}};
    wndLibrary::SetSaveQuestionPresenter([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::Save; });

    wndLibrary window;
    window.LoadFile(FolderItem());
    window.setWindowTitle(QStringLiteral("untitled database"));
    window.show();
    window.SetContentsChanged(true);
    if (command == QLatin1String("close"))
        QVERIFY(!window.close());
    else
        QVERIFY(window.HandleMenuActionQOZ(command));

    // The dialog was asked again, about the file that would have been replaced; cancelling it
    // leaves that file whole.
    QCOMPARE(dialogs->requests.size(), 2);
    QCOMPARE(dialogs->requests.at(1).suggestedFileName, QStringLiteral("Books.tk3"));
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the user's other document"));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("Books.txt"))));
    QVERIFY(window.ContentsChanged());
}

void tst_wndLibraryFrame::screenshot()
{
    // Writes the window as a user sees it after opening a document, for a person to look at.
    const QString target = qEnvironmentVariable("STACKHAVEN_SCREENSHOT");
    if (target.isEmpty())
        QSKIP("STACKHAVEN_SCREENSHOT names no file");
    wndLibrary window;
    window.LoadFile(FolderItem());
    window.setWindowTitle(QStringLiteral("untitled database"));
    window.xConfigWindow.Fresh = true;
    window.xConfigWindow.ShowCollectionCounts = true;
    window.xConfigWindow.UseSmallIconsCollections = true;
    window.xConfigWindow.LibraryViewMode = 0;
    QList<LibraryContents::ItemPtr> items;
    const QList<QPair<qint64, QString>> titles = {
        {TK3Record::KindBook, QStringLiteral("Die Blechtrommel")}, {TK3Record::KindBook, QStringLiteral("Moby-Dick")},
        {TK3Record::KindMovie, QStringLiteral("Rashomon")}, {TK3Record::KindMusic, QStringLiteral("Kind of Blue")},
        {TK3Record::KindVideoGame, QStringLiteral("Ōkami")}};
    for (const auto& [kind, title] : titles) {
        auto item = std::make_shared<TK3Record>(kind);
        item->UniqueID = QStringLiteral("ITEM%1").arg(items.size());
        item->RecordType = kind;
        item->Title = title;
        items.append(item);
    }
    window.Document().SetItems(items);
    QVERIFY(finishSetup(window));
    QTest::qWait(100);
    QVERIFY(window.grab().save(target));
}

QTEST_MAIN(tst_wndLibraryFrame)
#include "tst_wndLibraryFrame.moc"

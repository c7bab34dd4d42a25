// The main window's operations on a real window (offscreen) holding a generated document: items of
// several kinds, plain, smart and built-in collections, borrowers and loans.

#include "CanvasDivider.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "XMLExtension.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QStackedWidget>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;
using CollectionPtr = LibraryContents::CollectionPtr;
using BorrowerPtr = LibraryContents::BorrowerPtr;
using LoanPtr = LibraryContents::LoanPtr;

namespace {

// One window with its document, and the records the tests point at.
struct Library {
    std::unique_ptr<wndLibrary> window;
    ItemPtr book, movie, music, game, misc;
    CollectionPtr plainA, plainB, smart;
    BorrowerPtr ann, bob;
    LoanPtr bookLoan, bookLoan2, movieReturned, gameLoan;

    LibraryDocument& doc() { return window->Document(); }
    CollectionPtr collection(const QString& uid)
    {
        const qint64 pos = doc().ReturnCollectionArrayPosFromUID(uid);
        return pos < 0 ? nullptr : doc().xCollections().at(pos);
    }
    ItemPtr item(const QString& uid) { return doc().ItemWithID(uid); }
};

ItemPtr addItem(LibraryDocument& doc, qint64 kind, const QString& title)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->UniqueID = doc.GenerateNewUIDItem();
    doc.AddItem(item);
    return item;
}

CollectionPtr addCollection(LibraryDocument& doc, const QString& name, bool smart)
{
    auto collection = std::make_shared<TK3Collection>(name);
    collection->UniqueID = doc.GenerateNewUIDCollection();
    collection->SmartCollection = smart;
    doc.AddCollection(collection);
    return collection;
}

BorrowerPtr addBorrower(LibraryDocument& doc, const QString& first, const QString& last)
{
    auto borrower = std::make_shared<TK3BorrowerAccount>();
    borrower->FirstName = first;
    borrower->LastName = last;
    borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
    doc.AddBorrower(borrower);
    return borrower;
}

LoanPtr addLoan(LibraryDocument& doc, const ItemPtr& item, const BorrowerPtr& borrower, bool returned)
{
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
    loan->ParentItemUID = item->UniqueID;
    loan->ParentBorrowerUID = borrower->UniqueID;
    loan->DateBorrowed = QDateTime::currentDateTime().addDays(-10);
    loan->DateDue = QDateTime::currentDateTime().addDays(4);
    if (returned)
        loan->DateReturned = QDateTime::currentDateTime().addDays(-1);
    doc.AddBorrowRecord(loan);
    return loan;
}

Library makeLibrary()
{
    Library lib;
    lib.window = std::make_unique<wndLibrary>();
    lib.window->LoadFile(FolderItem());
    lib.window->setWindowTitle(QStringLiteral("Home Shelf"));
    LibraryDocument& doc = lib.doc();
    lib.book = addItem(doc, TK3Record::KindBook, QStringLiteral("Die Blechtrommel"));
    lib.movie = addItem(doc, TK3Record::KindMovie, QStringLiteral("千と千尋の神隠し"));
    lib.music = addItem(doc, TK3Record::KindMusic, QStringLiteral("Kind of Blue"));
    lib.game = addItem(doc, TK3Record::KindVideoGame, QString());
    lib.misc = addItem(doc, TK3Record::KindMiscellaneous, QStringLiteral("Brass compass"));
    lib.book->RatingPersonal = 4;
    lib.book->ProductImage = EncodedPicture(QImage(8, 8, QImage::Format_ARGB32));
    lib.plainA = addCollection(doc, QStringLiteral("Shelf A"), false);
    lib.plainB = addCollection(doc, QStringLiteral("Shelf B"), false);
    lib.smart = addCollection(doc, QStringLiteral("Rated"), true);
    TK3CollectionCondition rule;
    rule.DataProvider = QStringLiteral("Title");
    rule.Method = 0; // contains
    rule.MatchValue = QStringLiteral("Blech");
    lib.smart->Conditions = {rule};
    lib.plainA->MemberUIDs = {lib.book->UniqueID, lib.movie->UniqueID, lib.music->UniqueID};
    lib.plainB->MemberUIDs = {lib.book->UniqueID, lib.game->UniqueID, lib.book->UniqueID.toLower()};
    lib.ann = addBorrower(doc, QStringLiteral("Ann"), QStringLiteral("Øberg"));
    lib.bob = addBorrower(doc, QStringLiteral("Bob"), QString());
    lib.bookLoan = addLoan(doc, lib.book, lib.ann, false);
    lib.bookLoan2 = addLoan(doc, lib.book, lib.bob, false);
    lib.movieReturned = addLoan(doc, lib.movie, lib.ann, true);
    lib.gameLoan = addLoan(doc, lib.game, lib.bob, false);
    lib.window->xConfigWindow.LibraryViewMode = 0; // the list (a new window state starts in the gallery)
    lib.window->wCollections->Setup(); // the sidebar rows of the generated collections
    lib.window->SetContentsChanged(false);
    return lib;
}

std::unique_ptr<QMimeData> dragOf(const wndLibrary& source, const QStringList& itemIDs, const QString& fromCollection,
                                  const QStringList& borrowerIDs = {})
{
    TK3DragItemData payload;
    payload.ParentWindowUID = source.ThisDocumentCreationCountNumber;
    payload.CurrentSelectedCollectionUID = fromCollection;
    payload.SelectedItemUIDs = itemIDs;
    payload.SelectedBorrowerUIDs = borrowerIDs;
    auto data = std::make_unique<QMimeData>();
    payload.ApplyDragItemData(*data);
    return data;
}

// Shows a collection through the sidebar and selects the records with these IDs in the library
// view, as the user would. What went wrong, or empty: the sidebar must show the collection, the view
// list its records, and exactly the records asked for end up selected.
QString showAndSelect(Library& lib, const QString& collectionUID, const QStringList& itemIDs,
                      const QStringList& borrowerIDs = {})
{
    wndLibrary& w = *lib.window;
    w.wCollections->SelectCollectionWithUID(collectionUID);
    if (w.wCollections->SelectedCollection() != lib.collection(collectionUID))
        return QStringLiteral("the sidebar does not select the collection %1").arg(collectionUID);
    if (w.wLibrary->xCurrentlyViewedCollectionRef != lib.collection(collectionUID))
        return QStringLiteral("the library view does not show the collection %1").arg(collectionUID);
    SidebarListbox* list = w.wLibrary->lstRecords();
    if (list->ListCount() == 0 || w.wLibrary->RowRecord(0).IsNull())
        return QStringLiteral("the library view lists no records of %1").arg(collectionUID);
    list->SetMultipleSelection(true);
    w.SelectMatchingRecords(itemIDs, borrowerIDs);
    QSet<QString> selected;
    for (const LibraryRecordRef& ref : w.GetCurrentItemRefs(true))
        selected.insert(ref.item ? ref.item->UniqueID : ref.borrower ? ref.borrower->UniqueID : QString());
    const QSet<QString> wanted = QSet<QString>(itemIDs.begin(), itemIDs.end()) +
                                 QSet<QString>(borrowerIDs.begin(), borrowerIDs.end());
    if (selected != wanted)
        return QStringLiteral("the library view selects %1 of the %2 records asked for")
            .arg(selected.size())
            .arg(wanted.size());
    return {};
}

#define SHOW_AND_SELECT(lib, uid, ...)                                                                             \
    do {                                                                                                           \
        const QString failure = showAndSelect(lib, uid, __VA_ARGS__);                                              \
        if (!failure.isEmpty())                                                                                    \
            QFAIL(qPrintable(failure));                                                                            \
    } while (false)

// Records what the library list's selection model is given. Qt merges ranges given with the Rows
// flag one into another, and compares an old selection with a new one range by range: a selection
// of many runs must come as ranges as wide as the list, without that flag, onto no selection.
class RecordingSelectionModel : public QItemSelectionModel
{
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;
    struct Call {
        qsizetype ranges = 0;
        SelectionFlags command;
        bool hadSelection = false;
        bool fullWidth = true;
    };
    QList<Call> calls;
    void select(const QItemSelection& selection, SelectionFlags command) override
    {
        Call call{selection.size(), command, hasSelection(), true};
        for (const QItemSelectionRange& range : selection)
            call.fullWidth = call.fullWidth && range.left() == 0 && range.right() == model()->columnCount() - 1;
        calls.append(call);
        QItemSelectionModel::select(selection, command);
    }
    // Every selection of several ranges given since the last look, each as it must be.
    QString manyRangeFaults()
    {
        QStringList faults;
        for (const Call& call : std::as_const(calls)) {
            if (call.ranges < 2)
                continue;
            if (call.command & (Rows | Columns))
                faults << QStringLiteral("%1 ranges with the Rows flag").arg(call.ranges);
            if (!call.fullWidth)
                faults << QStringLiteral("%1 ranges not as wide as the list").arg(call.ranges);
            if (call.hadSelection)
                faults << QStringLiteral("%1 ranges onto an older selection").arg(call.ranges);
        }
        calls.clear();
        return faults.join(QStringLiteral("; "));
    }
};

} // namespace

class tst_wndLibraryOperations : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QStringList messages;
    QStringList questions;
    bool answer = false;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        messages.clear();
        questions.clear();
        answer = false;
        previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
            [this](const CoreBasicUI::MsgBoxMessage& m) { messages << m.headline; });
        wndLibrary::SetQuestionAnswererForTests([this](const QString& message) {
            questions << message;
            return answer;
        });
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    }
    void cleanup()
    {
        wndLibrary::SetQuestionAnswererForTests({});
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        prefs.reset();
    }

    // ---- Emptying the Trash ----------------------------------------------------------------

    void emptyTrash_data()
    {
        QTest::addColumn<bool>("alreadyConfirmed");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("questionsAsked");
        QTest::newRow("asked, agreed") << false << true << true << 1;
        QTest::newRow("asked, cancelled") << false << false << false << 1;
        QTest::newRow("already confirmed") << true << false << true << 0;
    }
    void emptyTrash()
    {
        QFETCH(bool, alreadyConfirmed);
        QFETCH(bool, agree);
        QFETCH(bool, removed);
        QFETCH(int, questionsAsked);
        Library lib = makeLibrary();
        lib.book->WasInTrash = true;
        lib.game->WasInTrash = true;
        const QString bookID = lib.book->UniqueID;
        const QString gameID = lib.game->UniqueID;
        QSet<QString> closedEditors;
        wndLibrary::ChildWindowHooks().CloseItemEditors = [&](wndLibrary& w, const QSet<QString>& keys) {
            QCOMPARE(&w, lib.window.get());
            closedEditors = keys;
        };
        answer = agree;

        lib.window->EmptyTrash(alreadyConfirmed);

        QCOMPARE(questions.size(), questionsAsked);
        QCOMPARE(lib.item(bookID) == nullptr, removed);
        QCOMPARE(lib.item(gameID) == nullptr, removed);
        QCOMPARE(lib.window->ContentsChanged(), removed);
        if (!removed) {
            QCOMPARE(lib.doc().xInventoryItems().size(), 5);
            QVERIFY(closedEditors.isEmpty());
            return;
        }
        QCOMPARE(questions.value(0, QStringLiteral("Are you sure you want to empty the Trash?")),
                 QStringLiteral("Are you sure you want to empty the Trash?"));
        // Out of every collection, every spelling of the ID; the others keep their order.
        QCOMPARE(lib.plainA->MemberUIDs, QStringList({lib.movie->UniqueID, lib.music->UniqueID}));
        QVERIFY(lib.plainB->MemberUIDs.isEmpty());
        QCOMPARE(lib.doc().xInventoryItems(), QList<ItemPtr>({lib.movie, lib.music, lib.misc}));
        QCOMPARE(closedEditors, QSet<QString>({bookID.toUpper(), gameID.toUpper()}));
        // Loans of removed items stay; removed IDs are never issued again.
        QCOMPARE(lib.doc().xBorrowRecords().size(), 4);
        QVERIFY(lib.doc().xConfigDatabase.UsedItemUIDs.contains(bookID));
    }

    void emptyTrash_nothingThere()
    {
        Library lib = makeLibrary();
        lib.window->EmptyTrash(false);
        QCOMPARE(messages, QStringList({QStringLiteral("There no items in the Trash to remove!")}));
        QVERIFY(questions.isEmpty());
        QVERIFY(!lib.window->ContentsChanged());
    }

    void emptyTrash_secondRequestWhileAskingIsIgnored()
    {
        Library lib = makeLibrary();
        lib.book->WasInTrash = true;
        int asked = 0;
        wndLibrary::SetQuestionAnswererForTests([&](const QString&) {
            ++asked;
            lib.window->EmptyTrash(false); // a second request while the question is up
            return false;
        });
        lib.window->EmptyTrash(false);
        QCOMPARE(asked, 1);
        QVERIFY(lib.item(lib.book->UniqueID));
        // The question is gone afterwards: the next request asks again.
        lib.window->EmptyTrash(false);
        QCOMPARE(asked, 2);
    }

    void itemDeleteNow_itemsNotHeldStillMarkChanged()
    {
        Library lib = makeLibrary();
        int reloads = 0;
        wndLibrary::ChildWindowHooks().ReloadChildWindows = {[&] { ++reloads; }};
        auto stranger = std::make_shared<TK3Record>(TK3Record::KindBook);
        stranger->UniqueID = QStringLiteral("NOT-IN-THIS-DOCUMENT");
        lib.window->ItemDeleteNow({stranger});
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
        QCOMPARE(reloads, 0);
        QVERIFY(lib.window->ContentsChanged());
    }

    // ---- The delete command -----------------------------------------------------------------

    void delete_inTrashOffersToEmptyIt_data()
    {
        QTest::addColumn<qint64>("choice");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("empty trash") << qint64(2) << true;
        QTest::newRow("cancel") << qint64(0) << false;
    }
    void delete_inTrashOffersToEmptyIt()
    {
        QFETCH(qint64, choice);
        QFETCH(bool, emptied);
        Library lib = makeLibrary();
        lib.music->WasInTrash = true;
        lib.window->wLibrary->xCurrentlyViewedCollectionRef = lib.collection(QStringLiteral("TRASH"));
        wndLibrary::DeleteQuestion asked;
        wndLibrary::ChildWindowHooks().AskDeleteItems = [&](wndLibrary&, const wndLibrary::DeleteQuestion& q) {
            asked = q;
            return choice;
        };
        lib.window->Handle_Delete();
        QCOMPARE(asked.headline, QStringLiteral("Items in the Trash cannot be individually deleted, would you like "
                                                "to empty the Trash instead?"));
        QCOMPARE(asked.detail, QStringLiteral("This action cannot be undone."));
        QCOMPARE(asked.deleteCaption, QStringLiteral("Empty Trash"));
        QVERIFY(!asked.showRemoveFromCollectionOnly);
        QVERIFY(questions.isEmpty()); // no second question
        QCOMPARE(lib.item(lib.music->UniqueID) == nullptr, emptied);
    }

    void delete_withoutDeleteDialogChangesNothing()
    {
        Library lib = makeLibrary();
        lib.music->WasInTrash = true;
        lib.window->wLibrary->xCurrentlyViewedCollectionRef = lib.collection(QStringLiteral("TRASH"));
        lib.window->Handle_Delete(); // no delete dialog registered: the answer is Cancel
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
        QVERIFY(!lib.window->ContentsChanged());
    }

    void delete_nothingSelected_data()
    {
        QTest::addColumn<QString>("viewed");
        QTest::addColumn<QString>("message");
        QTest::newRow("items") << QStringLiteral("MASTERLIBRARY") << QStringLiteral("There were no items selected to delete!");
        QTest::newRow("borrowers") << QStringLiteral("BORROWERS")
                                   << QStringLiteral("There were no borrowers selected to delete!");
    }
    void delete_nothingSelected()
    {
        QFETCH(QString, viewed);
        QFETCH(QString, message);
        Library lib = makeLibrary();
        lib.window->wLibrary->xCurrentlyViewedCollectionRef = lib.collection(viewed);
        lib.window->Handle_Delete();
        QCOMPARE(messages, QStringList({message}));
        QVERIFY(!lib.window->ContentsChanged());
    }

    void delete_moveToTrashKeepsMemberships()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, lib.plainA->UniqueID, {lib.book->UniqueID, lib.music->UniqueID});
        wndLibrary::DeleteQuestion asked;
        wndLibrary::ChildWindowHooks().AskDeleteItems = [&](wndLibrary&, const wndLibrary::DeleteQuestion& q) {
            asked = q;
            return qint64(2);
        };
        lib.window->Handle_Delete();
        QCOMPARE(asked.headline, QStringLiteral("Are you sure you wish to remove the selected items?"));
        QVERIFY(asked.showRemoveFromCollectionOnly);
        QVERIFY(lib.book->WasInTrash);
        QVERIFY(lib.music->WasInTrash);
        QVERIFY(!lib.movie->WasInTrash);
        QCOMPARE(lib.window->wLibrary->xCurrentlyViewedCollectionRef, lib.collection(QStringLiteral("TRASH")));
        // Memberships stay while in the Trash, so dragging the items back out restores them.
        QCOMPARE(lib.plainA->MemberUIDs.size(), 3);
        QCOMPARE(lib.plainB->MemberUIDs.size(), 3);
        QVERIFY(lib.window->ContentsChanged());
        // Dragged back onto All Items, they leave the Trash and are in their collections again.
        auto drag = dragOf(*lib.window, {lib.book->UniqueID}, QStringLiteral("TRASH"));
        lib.window->Handle_LibraryDrop(drag.get(), lib.collection(QStringLiteral("MASTERLIBRARY")));
        QVERIFY(!lib.book->WasInTrash);
        QVERIFY(lib.plainA->MemberUIDs.contains(lib.book->UniqueID));
        QVERIFY(lib.plainB->MemberUIDs.contains(lib.book->UniqueID));
    }

    void delete_removeFromCollectionOnly()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, lib.plainB->UniqueID, {lib.book->UniqueID});
        wndLibrary::DeleteQuestion asked;
        wndLibrary::ChildWindowHooks().AskDeleteItems = [&](wndLibrary&, const wndLibrary::DeleteQuestion& q) {
            asked = q;
            return qint64(1);
        };
        lib.window->Handle_Delete();
        QCOMPARE(asked.headline, QStringLiteral("Are you sure you wish to remove the item \"Die Blechtrommel\"?"));
        QCOMPARE(lib.plainB->MemberUIDs, QStringList({lib.game->UniqueID})); // every spelling
        QVERIFY(lib.plainA->MemberUIDs.contains(lib.book->UniqueID));
        QVERIFY(!lib.book->WasInTrash);
    }

    void delete_removeOnlyNotOfferedInBuiltInOrSmart_data()
    {
        QTest::addColumn<bool>("smart");
        QTest::newRow("built-in") << false;
        QTest::newRow("smart") << true;
    }
    void delete_removeOnlyNotOfferedInBuiltInOrSmart()
    {
        QFETCH(bool, smart);
        Library lib = makeLibrary();
        lib.smart->MemberUIDs = {lib.book->UniqueID};
        SHOW_AND_SELECT(lib, smart ? lib.smart->UniqueID : QStringLiteral("MASTERLIBRARY"), {lib.book->UniqueID});
        bool offered = true;
        wndLibrary::ChildWindowHooks().AskDeleteItems = [&](wndLibrary&, const wndLibrary::DeleteQuestion& q) {
            offered = q.showRemoveFromCollectionOnly;
            return qint64(0);
        };
        lib.window->Handle_Delete();
        QVERIFY(!offered);
        QVERIFY(!lib.window->ContentsChanged());
    }

    void delete_borrowers_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("goneMeanwhile");
        QTest::newRow("agreed") << true << false;
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("one removed while asking") << true << true;
    }
    void delete_borrowers()
    {
        QFETCH(bool, agree);
        QFETCH(bool, goneMeanwhile);
        Library lib = makeLibrary();
        auto carl = addBorrower(lib.doc(), QStringLiteral("Carl"), QStringLiteral("Nyström"));
        SHOW_AND_SELECT(lib, QStringLiteral("BORROWERS"), {}, {lib.ann->UniqueID, lib.bob->UniqueID});
        QSet<QString> closed;
        wndLibrary::ChildWindowHooks().CloseBorrowerEditors = [&](wndLibrary&, const QSet<QString>& keys) {
            closed = keys;
        };
        wndLibrary::SetQuestionAnswererForTests([&](const QString& message) {
            questions << message;
            if (goneMeanwhile)
                lib.doc().RemoveBorrower(lib.bob); // an import or another command took it away
            return agree;
        });
        lib.window->Handle_Delete();
        QCOMPARE(questions, QStringList({QStringLiteral("Are you sure you wish to remove the selected borrowers?")}));
        if (!agree) {
            QCOMPARE(lib.doc().xBorrowers().size(), 3);
            QVERIFY(!lib.window->ContentsChanged());
            return;
        }
        // Only the selected borrowers go, never the one an emptied lookup would point at.
        QCOMPARE(lib.doc().xBorrowers(), QList<BorrowerPtr>({carl}));
        QCOMPARE(closed.size(), 2);
        QCOMPARE(lib.doc().xBorrowRecords().size(), 4); // their loans stay
        QVERIFY(lib.window->ContentsChanged());
    }

    // ---- The editor's save ------------------------------------------------------------------

    void itemSave_writesOnlyWhatTheEditorChanged()
    {
        Library lib = makeLibrary();
        const TK3Record loaded(*lib.book);
        TK3Record edited(loaded);
        edited.Title = QStringLiteral("Die Blechtrommel (Erstausgabe)");
        edited.Credits.append(TK3RecordCredits());
        // Meanwhile, elsewhere: moved to the Trash, picture cleared, rating clicked.
        lib.book->WasInTrash = true;
        lib.book->AssignNewImage(QImage());
        lib.book->RatingPersonal = 2;

        const ItemPtr stored = lib.window->Item_Save(loaded, edited);

        QCOMPARE(stored, lib.book);
        QCOMPARE(lib.book->Title, edited.Title);
        QCOMPARE(lib.book->Credits.size(), 1);
        QVERIFY(lib.book->WasInTrash);
        QVERIFY(lib.book->ProductImage.isNull());
        QCOMPARE(lib.book->RatingPersonal, 2.0f);
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
        QVERIFY(lib.window->ContentsChanged());
    }

    void itemSave_editorChangesWin()
    {
        Library lib = makeLibrary();
        const TK3Record loaded(*lib.book);
        TK3Record edited(loaded);
        edited.RatingPersonal = 5;
        edited.AssignNewImage(QImage(4, 4, QImage::Format_ARGB32));
        lib.book->RatingPersonal = 1;
        lib.window->Item_Save(loaded, edited);
        QCOMPARE(lib.book->RatingPersonal, 5.0f);
        QVERIFY(lib.book->ProductImage.isSameAs(edited.ProductImage));
    }

    void itemSave_newItem_data()
    {
        QTest::addColumn<bool>("toViewed");
        QTest::newRow("library only") << false;
        QTest::newRow("into the viewed collection") << true;
    }
    void itemSave_newItem()
    {
        QFETCH(bool, toViewed);
        Library lib = makeLibrary();
        CorePreferences::SetPrefsValue(QStringLiteral("SaveNewItemsToViewedCollection"), toViewed);
        lib.window->wLibrary->xCurrentlyViewedCollectionRef = lib.plainA;
        const TK3Record loaded(TK3Record::KindSoftware);
        TK3Record edited(loaded);
        edited.Title = QStringLiteral("Emacs");
        const ItemPtr stored = lib.window->Item_Save(loaded, edited);
        QVERIFY(!stored->UniqueID.isEmpty());
        QCOMPARE(lib.item(stored->UniqueID), stored);
        QCOMPARE(stored->Title, QStringLiteral("Emacs"));
        QCOMPARE(lib.plainA->MemberUIDs.contains(stored->UniqueID), toViewed);
    }

    void itemSave_itemRemovedMeanwhileIsKept()
    {
        Library lib = makeLibrary();
        const TK3Record loaded(*lib.music);
        TK3Record edited(loaded);
        edited.Summary = QStringLiteral("Typed before the Trash was emptied.");
        lib.music->WasInTrash = true;
        lib.window->EmptyTrash(true);
        QVERIFY(!lib.item(loaded.UniqueID));
        const ItemPtr stored = lib.window->Item_Save(loaded, edited);
        QCOMPARE(stored->Summary, edited.Summary);
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
    }

    // ---- Dropping -----------------------------------------------------------------------------

    void drop_data()
    {
        QTest::addColumn<QString>("target"); // "A", "MASTERLIBRARY", "TRASH"
        QTest::addColumn<bool>("fromTrash");
        QTest::addColumn<bool>("inTrashAfter");
        QTest::addColumn<bool>("inPlainAAfter");
        QTest::addColumn<bool>("inPlainBAfter");
        QTest::newRow("plain collection") << "B" << false << false << true << true;
        QTest::newRow("plain collection, from the Trash") << "B" << true << false << true << true;
        QTest::newRow("all items") << "MASTERLIBRARY" << false << false << false << false;
        QTest::newRow("all items, from the Trash: mark cleared only") << "MASTERLIBRARY" << true << false << true << false;
        QTest::newRow("trash keeps memberships") << "TRASH" << false << true << true << false;
    }
    void drop()
    {
        QFETCH(QString, target);
        QFETCH(bool, fromTrash);
        QFETCH(bool, inTrashAfter);
        QFETCH(bool, inPlainAAfter);
        QFETCH(bool, inPlainBAfter);
        Library lib = makeLibrary();
        lib.plainB->MemberUIDs = {lib.book->UniqueID};
        lib.music->WasInTrash = fromTrash;
        const CollectionPtr to = target == QLatin1String("B") ? lib.plainB : lib.collection(target);
        auto drag = dragOf(*lib.window, {lib.music->UniqueID, QStringLiteral("NO-SUCH-ITEM")},
                           fromTrash ? QStringLiteral("TRASH") : lib.plainA->UniqueID);
        lib.window->Handle_LibraryDrop(drag.get(), to);
        QCOMPARE(lib.music->WasInTrash, inTrashAfter);
        QCOMPARE(lib.plainA->MemberUIDs.contains(lib.music->UniqueID), inPlainAAfter);
        QCOMPARE(lib.plainB->MemberUIDs.contains(lib.music->UniqueID), inPlainBAfter);
        QVERIFY(!lib.plainB->MemberUIDs.contains(QStringLiteral("NO-SUCH-ITEM")));
        QVERIFY(lib.window->ContentsChanged());
        QVERIFY(messages.isEmpty());
    }

    void drop_refused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("smart") << "SMART";
        QTest::newRow("books") << "BOOKS";
        QTest::newRow("borrowed") << "BORROWED";
        QTest::newRow("last import") << "LASTIMPORT";
    }
    void drop_refused()
    {
        QFETCH(QString, target);
        Library lib = makeLibrary();
        Library other = makeLibrary();
        const CollectionPtr to = target == QLatin1String("SMART") ? lib.smart : lib.collection(target);
        auto drag = dragOf(*other.window, {other.book->UniqueID}, QStringLiteral("MASTERLIBRARY"));
        lib.window->Handle_LibraryDrop(drag.get(), to);
        QCOMPARE(messages, QStringList({QStringLiteral("Cannot add items manually to smart collections.")}));
        QCOMPARE(lib.doc().xInventoryItems().size(), 5); // nothing copied either
        QVERIFY(!lib.window->ContentsChanged());
    }

    void drop_ignored_data()
    {
        QTest::addColumn<int>("kind"); // 0 back where it came from, 1 already members, 2 borrowers only
        QTest::newRow("onto its own collection, even a smart one") << 0;
        QTest::newRow("already members") << 1;
        QTest::newRow("borrowers only") << 2;
    }
    void drop_ignored()
    {
        QFETCH(int, kind);
        Library lib = makeLibrary();
        std::unique_ptr<QMimeData> drag;
        CollectionPtr to = lib.plainA;
        if (kind == 0) {
            drag = dragOf(*lib.window, {lib.book->UniqueID}, lib.smart->UniqueID);
            to = lib.smart;
        } else if (kind == 1) {
            drag = dragOf(*lib.window, {lib.book->UniqueID, lib.movie->UniqueID}, QStringLiteral("MASTERLIBRARY"));
        } else {
            drag = dragOf(*lib.window, {}, QStringLiteral("BORROWERS"), {lib.ann->UniqueID});
        }
        int reloads = 0;
        wndLibrary::ChildWindowHooks().ReloadChildWindows = {[&] { ++reloads; }};
        lib.window->Handle_LibraryDrop(drag.get(), to);
        QCOMPARE(reloads, 0);
        QVERIFY(messages.isEmpty());
        QVERIFY(!lib.window->ContentsChanged());
        QCOMPARE(lib.plainA->MemberUIDs.size(), 3);
    }

    void drop_notOurs_data()
    {
        QTest::addColumn<int>("kind"); // 0 another run of the program, 1 no payload, 2 garbage
        QTest::newRow("another running copy") << 0;
        QTest::newRow("plain text") << 1;
        QTest::newRow("unreadable payload") << 2;
    }
    void drop_notOurs()
    {
        QFETCH(int, kind);
        Library lib = makeLibrary();
        QMimeData data;
        if (kind == 0) {
            // The same window number and item IDs as ours, made by another process.
            Dictionary dict;
            dict.insert(QStringLiteral("ParentWindowUID"), lib.window->ThisDocumentCreationCountNumber);
            dict.insert(QStringLiteral("SelectedItemUIDs"), lib.music->UniqueID);
            dict.insert(QStringLiteral("CurrentSelectedCollectionUID"), QStringLiteral("MASTERLIBRARY"));
            dict.insert(QStringLiteral("ProcessToken"), QStringLiteral("another-process"));
            data.setData(TK3DragItemData::MimeType(), XMLExtension::AsXMLStringQOZ(dict).toUtf8());
        } else if (kind == 1) {
            data.setText(lib.music->UniqueID);
        } else {
            data.setData(TK3DragItemData::MimeType(), QByteArray("<root><ParentWindowUID>1"));
        }
        QVERIFY(!TK3DragItemData::CarriesPayload(&data));
        lib.window->Handle_LibraryDrop(&data, lib.plainB);
        lib.window->Handle_LibraryDrop(&data, lib.smart);
        QVERIFY(!lib.plainB->MemberUIDs.contains(lib.music->UniqueID));
        QVERIFY(messages.isEmpty());
        QVERIFY(!lib.window->ContentsChanged());
    }

    void drop_fromAnotherWindowCopies_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("copiesInTrash");
        QTest::newRow("plain") << "A" << false;
        QTest::newRow("all items") << "MASTERLIBRARY" << false;
        QTest::newRow("trash") << "TRASH" << true;
    }
    void drop_fromAnotherWindowCopies()
    {
        QFETCH(QString, target);
        QFETCH(bool, copiesInTrash);
        Library lib = makeLibrary();
        Library other = makeLibrary();
        other.book->WasInTrash = true;
        other.book->WasLastImport = true;
        auto drag = dragOf(*other.window, {other.book->UniqueID, QStringLiteral("GONE"), other.music->UniqueID},
                           QStringLiteral("MASTERLIBRARY"));
        const CollectionPtr to = target == QLatin1String("A") ? lib.plainA : lib.collection(target);
        lib.window->Handle_LibraryDrop(drag.get(), to);
        QCOMPARE(lib.doc().xInventoryItems().size(), 7);
        const ItemPtr bookCopy = lib.doc().xInventoryItems().at(5);
        const ItemPtr musicCopy = lib.doc().xInventoryItems().at(6);
        QCOMPARE(bookCopy->Title, other.book->Title);
        QVERIFY(bookCopy->UniqueID != other.book->UniqueID);
        QVERIFY(!bookCopy->WasLastImport);
        QCOMPARE(bookCopy->WasInTrash, copiesInTrash);
        QCOMPARE(musicCopy->WasInTrash, copiesInTrash);
        QCOMPARE(lib.plainA->MemberUIDs.contains(bookCopy->UniqueID), target == QLatin1String("A"));
        // The other document is left as it was.
        QCOMPARE(other.doc().xInventoryItems().size(), 5);
        QVERIFY(other.book->WasInTrash);
        QVERIFY(!other.window->ContentsChanged());
        QVERIFY(lib.window->ContentsChanged());
    }

    void drop_fromClosedWindowChangesNothing()
    {
        Library lib = makeLibrary();
        std::unique_ptr<QMimeData> drag;
        {
            Library other = makeLibrary();
            drag = dragOf(*other.window, {other.book->UniqueID}, QStringLiteral("MASTERLIBRARY"));
        }
        lib.window->Handle_LibraryDrop(drag.get(), lib.plainA);
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
        QVERIFY(!lib.window->ContentsChanged());
    }

    void dropOntoTheWindowsLists_data()
    {
        QTest::addColumn<bool>("sidebar");
        QTest::newRow("a sidebar row") << true;
        QTest::newRow("the library list of the viewed collection") << false;
    }
    void dropOntoTheWindowsLists()
    {
        QFETCH(bool, sidebar);
        // The program's default: a row that takes the drag becomes the selection, and the drop
        // goes to it (with nothing selected a sidebar drop does nothing).
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), true);
        Library lib = makeLibrary();
        lib.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(lib.window.get()));
        SidebarListbox* list = lib.window->wCollections->lstCollections();
        QPoint at;
        if (sidebar) {
            qint64 row = -1;
            for (qint64 r = 0; r < list->ListCount(); ++r) {
                if (list->RowTagAt(r).value<CollectionPtr>() == lib.plainB)
                    row = r;
            }
            QVERIFY(row >= 0);
            list->scrollTo(list->model()->index(int(row), 0));
            at = list->visualRect(list->model()->index(int(row), 0)).center();
        } else {
            lib.window->wCollections->SelectCollectionWithUID(lib.plainB->UniqueID);
            QCOMPARE(lib.window->wLibrary->xCurrentlyViewedCollectionRef, lib.plainB);
            list = lib.window->wLibrary->lstRecords();
            at = list->viewport()->rect().center();
        }
        // Plain text is not ours: nothing happens.
        QMimeData text;
        text.setText(lib.music->UniqueID);
        QDropEvent textDrop(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &textDrop);
        QVERIFY(!lib.plainB->MemberUIDs.contains(lib.music->UniqueID));

        auto drag = dragOf(*lib.window, {lib.music->UniqueID}, QStringLiteral("MASTERLIBRARY"));
        QDragEnterEvent enter(at, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(lib.plainB->MemberUIDs.contains(lib.music->UniqueID));
        QVERIFY(lib.window->ContentsChanged());
    }

    void dragPayload_roundTrip()
    {
        TK3DragItemData payload;
        payload.ParentWindowUID = 7;
        payload.CurrentSelectedCollectionUID = QStringLiteral("TRASH");
        payload.SelectedItemUIDs = {QStringLiteral("A1"), QStringLiteral("B2")};
        QMimeData data;
        payload.ApplyDragItemData(data);
        QCOMPARE(data.formats(), QStringList({TK3DragItemData::MimeType()}));
        const TK3DragItemData back(&data);
        QVERIFY(back.IsFromThisProcess());
        QCOMPARE(back.ParentWindowUID, qint64(7));
        QCOMPARE(back.CurrentSelectedCollectionUID, QStringLiteral("TRASH"));
        QCOMPARE(back.SelectedItemUIDs, payload.SelectedItemUIDs);
        QVERIFY(back.SelectedBorrowerUIDs.isEmpty());
        QVERIFY(back.HasItems());
    }

    // ---- Lending and returning ----------------------------------------------------------------

    void returnNow()
    {
        Library lib = makeLibrary();
        int reloads = 0;
        wndLibrary::ChildWindowHooks().ReloadChildWindows = {[&] { ++reloads; }};
        const QDateTime returnedBefore = lib.movieReturned->DateReturned;
        lib.window->BorrowRecord_ReturnNow({lib.book->UniqueID, lib.movie->UniqueID}, QStringLiteral("Fine shape"));
        QVERIFY(lib.bookLoan->DateReturned.isValid());
        QVERIFY(lib.bookLoan2->DateReturned.isValid());
        QCOMPARE(lib.bookLoan->NotesReturned, QStringLiteral("Fine shape"));
        QCOMPARE(lib.bookLoan2->NotesReturned, QStringLiteral("Fine shape"));
        QCOMPARE(lib.movieReturned->DateReturned, returnedBefore);
        QVERIFY(lib.movieReturned->NotesReturned.isEmpty());
        QVERIFY(!lib.gameLoan->DateReturned.isValid());
        QCOMPARE(lib.doc().OpenLoansOfBorrower(lib.ann->UniqueID).size(), 0);
        QCOMPARE(reloads, 1);
        QVERIFY(lib.window->ContentsChanged());
    }

    void returnWindow_onlyWithOpenLoans()
    {
        Library lib = makeLibrary();
        int opened = 0;
        QStringList items, loans;
        QString notes;
        wndLibrary::ChildWindowHooks().OpenReturnWindow = [&](wndLibrary&, const QStringList& i, const QStringList& l,
                                                              const QString& n) {
            ++opened;
            items = i;
            loans = l;
            notes = n;
        };
        lib.window->BorrowRecord_Return({lib.misc->UniqueID}, QStringLiteral("note"));
        QCOMPARE(opened, 1); // another item is lent, so the window opens (and lists nothing)
        QCOMPARE(items, QStringList({lib.misc->UniqueID}));
        QVERIFY(loans.isEmpty());
        QCOMPARE(notes, QStringLiteral("note"));
        lib.window->BorrowRecord_ReturnNow({lib.book->UniqueID, lib.game->UniqueID}, QString());
        lib.window->BorrowRecord_Return({}, {lib.bookLoan->UniqueID}, QString());
        QCOMPARE(opened, 1); // no open loan left anywhere
    }

    void loanViewers()
    {
        Library lib = makeLibrary();
        QStringList opened;
        wndLibrary::ChildWindowHooks().LoanViewersOnView = [&](wndLibrary&) {
            return QStringList({lib.gameLoan->UniqueID});
        };
        wndLibrary::ChildWindowHooks().OpenLoanViewer = [&](wndLibrary&, const QString& uid) { opened << uid; };
        lib.window->BorrowRecord_Edit(
            {lib.bookLoan->UniqueID, QStringLiteral("NO-SUCH-LOAN"), lib.gameLoan->UniqueID, lib.movieReturned->UniqueID});
        QCOMPARE(opened, QStringList({lib.bookLoan->UniqueID, lib.movieReturned->UniqueID}));
        opened.clear();
        lib.window->BorrowRecord_Edit({});
        QVERIFY(opened.isEmpty());
    }

    void checkOutWindow_eachCallOpensOne()
    {
        Library lib = makeLibrary();
        QList<QStringList> opened;
        wndLibrary::ChildWindowHooks().OpenCheckOutWindow = [&](wndLibrary&, const QStringList& ids,
                                                                const QString& borrower) {
            opened << ids;
            QCOMPARE(borrower, lib.ann->UniqueID);
        };
        lib.window->BorrowRecord_CreateForItems({lib.misc->UniqueID}, lib.ann->UniqueID);
        lib.window->BorrowRecord_CreateForItems({lib.misc->UniqueID}, lib.ann->UniqueID);
        QCOMPARE(opened.size(), 2);
        QVERIFY(!lib.window->ContentsChanged());
    }

    // ---- Editors --------------------------------------------------------------------------------

    void itemEdit_reusesOpenEditorOfThisWindow()
    {
        Library lib = makeLibrary();
        QStringList open; // IDs with an open editor in this window
        QList<ItemPtr> copies;
        auto& hooks = wndLibrary::ChildWindowHooks();
        hooks.BringItemEditorForward = [&](wndLibrary&, const QString& uid, bool) { return open.contains(uid); };
        hooks.OpenItemEditor = [&](wndLibrary&, const ItemPtr& copy, bool isNew, bool) {
            QVERIFY(!isNew);
            copies << copy;
            open << copy->UniqueID;
        };
        lib.window->ItemEdit(lib.book, false);
        lib.window->ItemEdit(lib.book, true);
        QCOMPARE(copies.size(), 1);
        QVERIFY(copies.first() != lib.book); // a working copy, not the stored item
        QCOMPARE(copies.first()->UniqueID, lib.book->UniqueID);
        copies.first()->Title = QStringLiteral("changed in the editor");
        QCOMPARE(lib.book->Title, QStringLiteral("Die Blechtrommel"));
    }

    void itemAdd_opensEditorOnNewItem_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("book") << qint64(1) << qint64(1);
        QTest::newRow("not a kind") << qint64(2) << qint64(0);
    }
    void itemAdd_opensEditorOnNewItem()
    {
        QFETCH(qint64, kind);
        QFETCH(qint64, expected);
        Library lib = makeLibrary();
        ItemPtr opened;
        bool asNew = false;
        wndLibrary::ChildWindowHooks().OpenItemEditor = [&](wndLibrary&, const ItemPtr& copy, bool isNew, bool) {
            opened = copy;
            asNew = isNew;
        };
        lib.window->ItemAdd(kind);
        QVERIFY(opened);
        QVERIFY(asNew);
        QCOMPARE(opened->RecordType, expected);
        QVERIFY(opened->UniqueID.isEmpty());
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
    }

    void borrowerEditors()
    {
        Library lib = makeLibrary();
        QList<std::pair<BorrowerPtr, bool>> opened;
        auto& hooks = wndLibrary::ChildWindowHooks();
        hooks.OpenBorrowerEditor = [&](wndLibrary&, const BorrowerPtr& b, bool isNew) { opened.append({b, isNew}); };
        hooks.BringBorrowerEditorForward = [&](wndLibrary&, const QString& uid) { return uid == lib.bob->UniqueID; };
        lib.window->BorrowerAdd();
        lib.window->BorrowerEdit(lib.ann);
        lib.window->BorrowerEdit(lib.bob);
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened[0].second);
        QVERIFY(opened[0].first->UniqueID.isEmpty());
        QVERIFY(!opened[1].second);
        QVERIFY(opened[1].first != lib.ann);
        QCOMPARE(opened[1].first->UniqueID, lib.ann->UniqueID);
        QCOMPARE(opened[1].first->LastName, QStringLiteral("Øberg"));
    }

    void unregisteredWindowsOpenNothing()
    {
        Library lib = makeLibrary();
        lib.window->ItemAdd(1);
        lib.window->ItemEdit(lib.book, false);
        lib.window->BorrowerAdd();
        lib.window->BorrowerEdit(lib.ann);
        lib.window->BorrowRecord_CreateForItems({lib.book->UniqueID}, QString());
        lib.window->BorrowRecord_Return({lib.book->UniqueID}, QString());
        lib.window->BorrowRecord_Edit({lib.bookLoan->UniqueID});
        lib.window->ShowImportWindow();
        lib.window->ShowExportWindow();
        lib.window->BorrowerImport();
        lib.window->ShowInventoryWindow();
        QVERIFY(!lib.window->ContentsChanged());
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
    }

    // ---- Tool windows -----------------------------------------------------------------------

    void toolWindows_onePerLibrary()
    {
        Library lib = makeLibrary();
        Library other = makeLibrary();
        other.window->setWindowTitle(QStringLiteral("Office"));
        QStringList titles;
        QList<QWidget*> made;
        wndLibrary::ChildWindowHooks().OpenImportWindow = [&](wndLibrary&, const QString& title) -> QWidget* {
            titles << title;
            auto* w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            w->setWindowTitle(title);
            made << w;
            return w;
        };
        wndLibrary::ChildWindowHooks().OpenExportWindow = wndLibrary::ChildWindowHooks().OpenImportWindow;
        lib.window->ShowImportWindow();
        lib.window->ShowImportWindow();
        other.window->ShowImportWindow();
        lib.window->ShowExportWindow();
        QCOMPARE(titles, QStringList({QStringLiteral("Import into \"Home Shelf\""), QStringLiteral("Import into \"Office\""),
                                      QStringLiteral("Export from \"Home Shelf\"")}));
        made.first()->close(); // closed: the next request opens a new one
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        lib.window->ShowImportWindow();
        QCOMPARE(titles.size(), 4);
        for (QWidget* w : made.mid(1))
            delete w;
    }

    void inventoryWindow_oneForTheProgram()
    {
        Library lib = makeLibrary();
        Library other = makeLibrary();
        int made = 0;
        QWidget* window = nullptr;
        wndLibrary::ChildWindowHooks().OpenInventoryWindow = [&]() -> QWidget* {
            ++made;
            window = new QWidget;
            return window;
        };
        lib.window->ShowInventoryWindow();
        other.window->ShowInventoryWindow();
        QCOMPARE(made, 1);
        delete window;
        other.window->ShowInventoryWindow();
        QCOMPARE(made, 2);
        delete window;
    }

    // ---- Collections ------------------------------------------------------------------------

    void collectionAdd_data()
    {
        QTest::addColumn<bool>("smart");
        QTest::newRow("plain") << false;
        QTest::newRow("smart") << true;
    }
    void collectionAdd()
    {
        QFETCH(bool, smart);
        Library lib = makeLibrary();
        CollectionPtr edited;
        wndLibrary::ChildWindowHooks().OpenSmartCollectionEditor = [&](wndLibrary&, const CollectionPtr& c) {
            edited = c;
        };
        const qsizetype before = lib.doc().xCollections().size();
        const QStringList issuedBefore = lib.doc().xConfigDatabase.UsedCollectionUIDs;
        lib.window->CollectionAdd(false, smart);
        QCOMPARE(lib.doc().xCollections().size(), before + 1);
        const CollectionPtr added = lib.doc().xCollections().last();
        QCOMPARE(added->SmartCollection, smart);
        QVERIFY(!issuedBefore.contains(added->UniqueID));
        QVERIFY(!added->IsStatic());
        QVERIFY(lib.window->ContentsChanged());
        if (smart) {
            QCOMPARE(added->Name, QStringLiteral("untitled smart collection"));
            QCOMPARE(added->Conditions.size(), 1);
            QCOMPARE(added->Conditions.first().DataProvider, QStringLiteral("Title"));
            QCOMPARE(added->Conditions.first().Method, qint64(0));
            QVERIFY(added->Conditions.first().MatchValue.isEmpty());
            QCOMPARE(edited, added);
        } else {
            QCOMPARE(added->Name, QStringLiteral("untitled collection"));
            QVERIFY(added->Conditions.isEmpty() || !added->SmartCollection);
            QVERIFY(!edited);
        }
    }

    void collectionAdd_fromSelection()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.misc->UniqueID, lib.book->UniqueID});
        lib.window->CollectionAdd(true, false);
        const CollectionPtr added = lib.doc().xCollections().last();
        QCOMPARE(QSet<QString>(added->MemberUIDs.begin(), added->MemberUIDs.end()),
                 QSet<QString>({lib.misc->UniqueID, lib.book->UniqueID}));
    }

    void collectionAddRow_endsTheCollectionsSection()
    {
        Library lib = makeLibrary();
        SidebarListbox* list = lib.window->wCollections->lstCollections();
        if (list->ListCount() == 0) {
            list->AddRowSmartQOZ(QStringLiteral("LIBRARY"), true, QVariant(), PictureQOZ(), 0);
            list->AddRowSmartQOZ(QStringLiteral("COLLECTIONS"), true, QVariant(), PictureQOZ(), 0);
            list->AddRowSmartQOZ(QStringLiteral("BORROWING"), true, QVariant(), PictureQOZ(), 0);
        }
        qint64 borrowing = -1;
        for (qint64 r = 0; r < list->ListCount(); ++r) {
            if (list->RowIsHeader(r) && list->Cell(r, 0) == QLatin1String("BORROWING"))
                borrowing = r;
        }
        QVERIFY(borrowing > 0);
        auto copy = std::make_shared<TK3Collection>(*lib.plainA);
        lib.window->CollectionAdd_Row(copy);
        QCOMPARE(list->Cell(borrowing, 0), copy->Name);
        QCOMPARE(list->RowTagAt(borrowing).value<CollectionPtr>(), copy);
        QVERIFY(list->RowIsHeader(borrowing + 1));
        QCOMPARE(list->SelectedRowIndex(), borrowing);
    }

    void collectionDuplicate()
    {
        Library lib = makeLibrary();
        lib.window->wCollections->SelectCollectionWithUID(lib.plainA->UniqueID);
        QCOMPARE(lib.window->wCollections->SelectedCollection(), lib.plainA);
        lib.window->CollectionDuplicate();
        const CollectionPtr copy = lib.doc().xCollections().last();
        QCOMPARE(copy->Name, QStringLiteral("Shelf A copy"));
        QVERIFY(copy->UniqueID != lib.plainA->UniqueID);
        QCOMPARE(copy->MemberUIDs, lib.plainA->MemberUIDs);
        copy->MemberUIDs.clear();
        QCOMPARE(lib.plainA->MemberUIDs.size(), 3);
    }

    void collectionRemove_data()
    {
        QTest::addColumn<QString>("which"); // "A" or a built-in key
        QTest::addColumn<bool>("agree");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("user collection, agreed") << "A" << true << true << false;
        QTest::newRow("user collection, cancelled") << "A" << false << false << false;
        QTest::newRow("books, hidden") << "BOOKS" << true << false << true;
        QTest::newRow("books, cancelled") << "BOOKS" << false << false << false;
        QTest::newRow("trash: nothing") << "TRASH" << true << false << false;
    }
    void collectionRemove()
    {
        QFETCH(QString, which);
        QFETCH(bool, agree);
        QFETCH(bool, removed);
        QFETCH(bool, hidden);
        Library lib = makeLibrary();
        const CollectionPtr target = which == QLatin1String("A") ? lib.plainA : lib.collection(which);
        lib.window->wCollections->SelectCollectionWithUID(target->UniqueID);
        QCOMPARE(lib.window->wCollections->SelectedCollection(), target);
        answer = agree;
        QString hidePrompt;
        wndLibrary::ChildWindowHooks().AskHideCollection = [&](wndLibrary&, const QString& headline) {
            hidePrompt = headline;
            return agree;
        };
        const qsizetype before = lib.doc().xCollections().size();
        lib.window->CollectionRemove();
        QCOMPARE(lib.doc().xCollections().size(), removed ? before - 1 : before);
        QCOMPARE(target->Hidden, hidden);
        QCOMPARE(lib.window->ContentsChanged(), removed || hidden);
        QCOMPARE(lib.doc().xInventoryItems().size(), 5);
        if (which == QLatin1String("BOOKS"))
            QCOMPARE(hidePrompt, QStringLiteral("The collection %1 cannot be deleted. Would you like to hide it instead?")
                                     .arg(target->Name));
    }

    void collectionRemove_goneWhileAskingRemovesNoOther()
    {
        Library lib = makeLibrary();
        lib.window->wCollections->SelectCollectionWithUID(lib.plainA->UniqueID);
        QCOMPARE(lib.window->wCollections->SelectedCollection(), lib.plainA);
        QList<CollectionPtr> others = lib.doc().xCollections();
        others.removeOne(lib.plainA);
        wndLibrary::SetQuestionAnswererForTests([&](const QString&) {
            lib.doc().SetCollections(others); // taken away meanwhile: its ID now finds nothing
            return true;
        });
        lib.window->CollectionRemove();
        QCOMPARE(lib.doc().xCollections(), others);
    }

    // ---- Selection, duplicating, revealing ------------------------------------------------------

    void selection_listModeInRowOrder()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.music->UniqueID, lib.book->UniqueID});
        const QList<LibraryRecordRef> selected = lib.window->GetCurrentItemRefs(true);
        QCOMPARE(selected.size(), 2);
        const QList<LibraryRecordRef> all = lib.window->GetCurrentItemRefs(false);
        QCOMPARE(all.size(), lib.window->wLibrary->lstRecords()->ListCount());
        lib.window->xConfigWindow.LibraryViewMode = 5;
        QVERIFY(lib.window->GetCurrentItemRefs(true).isEmpty());
        QVERIFY(lib.window->GetCurrentItemRefs(false).isEmpty());
    }

    // Many scattered rows, chosen by ID and kept through a reload: exactly those rows are selected,
    // given to the list in one piece that Qt need not merge or compare range by range (which takes
    // seconds for thousands of rows).
    void selection_manyScatteredRows()
    {
        Library lib = makeLibrary();
        QStringList chosen;
        for (int i = 0; i < 60; ++i) {
            const ItemPtr item =
                addItem(lib.doc(), TK3Record::KindBook, QStringLiteral("Band %1").arg(i, 2, 10, QLatin1Char('0')));
            if (i % 2 == 0)
                chosen << item->UniqueID;
        }
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.book->UniqueID});
        SidebarListbox* list = lib.window->wLibrary->lstRecords();
        auto* recorder = new RecordingSelectionModel(list->model(), list);
        list->setSelectionModel(recorder);
        list->SetSelectedRowIndex(0); // an older selection to replace
        recorder->calls.clear();
        auto selectedIDs = [&] {
            QStringList ids;
            for (const LibraryRecordRef& ref : lib.window->GetCurrentItemRefs(true))
                ids << ref.item->UniqueID;
            ids.sort();
            return ids;
        };
        QStringList expected = chosen;
        expected.sort();

        lib.window->SelectMatchingRecords(chosen, {});
        QCOMPARE(selectedIDs(), expected);
        QCOMPARE(list->SelCount(), qint64(chosen.size()));
        QCOMPARE(recorder->manyRangeFaults(), QString());

        lib.window->wLibrary->Reload(false); // the same collection again keeps the selection
        QCOMPARE(selectedIDs(), expected);
        QCOMPARE(recorder->manyRangeFaults(), QString());

        lib.window->SelectMatchingRecords({lib.book->UniqueID}, {});
        QCOMPARE(selectedIDs(), QStringList{lib.book->UniqueID});
        lib.window->SelectMatchingRecords({}, {});
        QCOMPARE(list->SelCount(), 0);
    }

    void duplicate()
    {
        Library lib = makeLibrary();
        lib.game->WasInTrash = true;
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.book->UniqueID});
        lib.window->Handle_DuplicateItem();
        QCOMPARE(lib.doc().xInventoryItems().size(), 6);
        const ItemPtr copy = lib.doc().xInventoryItems().last();
        QCOMPARE(copy->Title, QStringLiteral("Die Blechtrommel copy"));
        QCOMPARE(copy->DateAdded, lib.book->DateAdded);
        QVERIFY(copy->UniqueID != lib.book->UniqueID);
        QVERIFY(!lib.plainA->MemberUIDs.contains(copy->UniqueID));
        QVERIFY(lib.window->ContentsChanged());
    }

    // A duplicated borrower keeps every field and the picture but has paid nothing: its credit
    // starts at zero, in the window and in the saved document.
    void duplicateBorrower()
    {
        Library lib = makeLibrary();
        lib.ann->PaidCredits = 20;
        lib.ann->City = QStringLiteral("Göteborg");
        QImage face(40, 30, QImage::Format_ARGB32);
        face.fill(Qt::red);
        lib.ann->SetUserIcon(face);
        SHOW_AND_SELECT(lib, QStringLiteral("BORROWERS"), {}, {lib.ann->UniqueID});
        lib.window->Handle_DuplicateItem();
        QCOMPARE(lib.doc().xBorrowers().size(), 3);
        const BorrowerPtr copy = lib.doc().xBorrowers().last();
        QCOMPARE(copy->PaidCredits, 0.0);
        QCOMPARE(lib.ann->PaidCredits, 20.0);

        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Copies.tk3")));
        QVERIFY(lib.window->SaveDocument(file, false));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const BorrowerPtr saved = reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(copy->UniqueID));
        QCOMPARE(saved->LastName, QStringLiteral("Øberg copy"));
        QCOMPARE(saved->FirstName, QStringLiteral("Ann"));
        QCOMPARE(saved->City, QStringLiteral("Göteborg"));
        QCOMPARE(saved->PaidCredits, 0.0);
        QCOMPARE(saved->UserIcon().size(), QSize(40, 30));
        QCOMPARE(reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(lib.ann->UniqueID))->PaidCredits, 20.0);
    }

    void clearArtwork()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.book->UniqueID});
        lib.window->Handle_ClearItemArtwork();
        QVERIFY(lib.book->ProductImage.isNull());
        QVERIFY(lib.window->ContentsChanged());
    }

    void revealBorrowers()
    {
        Library lib = makeLibrary();
        SHOW_AND_SELECT(lib, QStringLiteral("MASTERLIBRARY"), {lib.book->UniqueID, lib.movie->UniqueID});
        lib.window->Handle_RevealBorrowers();
        QCOMPARE(lib.window->wLibrary->xCurrentlyViewedCollectionRef, lib.collection(QStringLiteral("BORROWERS")));
        QList<BorrowerPtr> selected;
        for (const LibraryRecordRef& ref : lib.window->GetCurrentItemRefs(true))
            selected << ref.borrower;
        QCOMPARE(selected.size(), 2); // the book's two borrowers; the returned movie reveals none
        QVERIFY(!lib.window->ContentsChanged());
    }

    // ---- Refreshing, view mode, divider --------------------------------------------------------

    void massiveUpdate_data()
    {
        QTest::addColumn<bool>("borrowers");
        QTest::addColumn<bool>("items");
        QTest::addColumn<bool>("loans");
        QTest::addColumn<int>("summaryPage");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<int>("summaries");
        QTest::newRow("nothing changed") << false << false << false << 1 << 0 << 0;
        QTest::newRow("loans, library shown") << false << false << true << 0 << 1 << 0;
        QTest::newRow("items, summary shown") << false << true << false << 1 << 1 << 1;
        QTest::newRow("borrowers and loans, summary shown") << true << false << true << 1 << 1 << 1;
    }
    void massiveUpdate()
    {
        QFETCH(bool, borrowers);
        QFETCH(bool, items);
        QFETCH(bool, loans);
        QFETCH(int, summaryPage);
        QFETCH(int, reloads);
        QFETCH(int, summaries);
        Library lib = makeLibrary();
        int reloaded = 0;
        int summarized = 0;
        // The page first: turning to the summary page rebuilds the summary by itself.
        lib.window->panMain->setCurrentIndex(summaryPage);
        wndLibrary::ChildWindowHooks().ReloadChildWindows = {[&] { ++reloaded; }};
        wndLibrary::ChildWindowHooks().RecreateSummary = [&](wndLibrary&) { ++summarized; };
        lib.window->MassiveUpdate(borrowers, items, loans);
        QCOMPARE(reloaded, reloads);
        QCOMPARE(summarized, summaries);
        QVERIFY(!lib.window->ContentsChanged()); // the callers mark the document changed
    }

    void changeLibraryView()
    {
        Library lib = makeLibrary();
        lib.window->ChangeLibraryView(0);
        QCOMPARE(lib.window->xConfigWindow.LibraryViewMode, qint64(0));
        lib.window->ChangeLibraryView(1);
        QCOMPARE(lib.window->xConfigWindow.LibraryViewMode, qint64(1));
        QVERIFY(!lib.window->ContentsChanged());
    }

    void divider_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<qint64>("requested");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("inside the limits") << 1200 << qint64(300) << qint64(300);
        QTest::newRow("far left") << 1200 << qint64(10) << qint64(150);
        QTest::newRow("far right") << 1200 << qint64(2000) << qint64(-1); // 1200 - 570 - divider width
        QTest::newRow("window too narrow") << 600 << qint64(300) << qint64(150);
    }
    void divider()
    {
        QFETCH(int, windowWidth);
        QFETCH(qint64, requested);
        QFETCH(qint64, expected);
        Library lib = makeLibrary();
        wndLibrary& w = *lib.window;
        w.setMinimumWidth(0);
        w.resize(windowWidth, 700);
        const int d = w.cvsDividerVert->width();
        if (expected < 0)
            expected = windowWidth - 570 - d;
        w.SetVertDivider(requested);
        QCOMPARE(qint64(w.cvsDividerVert->x()), expected);
        QCOMPARE(qint64(w.wCollections->width()), expected + d);
        QCOMPARE(qint64(w.cvsGreyBar->x()), expected + d);
        QCOMPARE(qint64(w.panMain->x()), expected + d + 1);
        QCOMPARE(w.minimumWidth(), int(expected + d + 570));
        // The same position again moves nothing but still sets the minimum width.
        w.setMinimumWidth(0);
        w.SetVertDivider(expected);
        QCOMPARE(qint64(w.cvsDividerVert->x()), expected);
        QCOMPARE(w.minimumWidth(), int(expected + d + 570));
    }

    void freshenCalendar_withoutStoreChangesNothing()
    {
        Library lib = makeLibrary();
        CorePreferences::SetPrefsValue(QStringLiteral("CalendarEnabled"), true);
        lib.window->xConfigWindow.CalendarUID = QStringLiteral("KEEP");
        lib.window->show();
        lib.window->FreshenCalendar(false);
        lib.window->FreshenCalendar(true);
        QCOMPARE(lib.window->xConfigWindow.CalendarUID, QStringLiteral("KEEP"));
    }
};

#undef SHOW_AND_SELECT

QTEST_MAIN(tst_wndLibraryOperations)
#include "tst_wndLibraryOperations.moc"

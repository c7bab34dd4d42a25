// A view that lists by loans (Borrowed, a smart collection on the borrower's name) on a real
// library window follows a loan made in the check-out window and a return made at once (as a
// scan returns), listing what its badge counts; the document saved afterwards holds the loans.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndConfirmBorrow.h"
#include "wndLibrary.h"

#include <QPushButton>
#include <QtTest>

class tst_LoanViewsFollowLending : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theShownViewFollowsALoanAndAReturn_data();
    void theShownViewFollowsALoanAndAReturn();
    void anotherViewKeepsItsRows();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    LibraryContents::BorrowerPtr ann;
    LibraryContents::ItemPtr lent, kept;
    LibraryContents::CollectionPtr byBorrower;

    LibraryDocument& doc() { return window->Document(); }
    // The titles the library view lists, sorted.
    QStringList listed() const
    {
        QStringList titles;
        const SidebarListbox* list = window->wLibrary->lstRecords();
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            if (const auto item = window->wLibrary->RowRecord(row).item)
                titles << item->Title;
        }
        titles.sort();
        return titles;
    }
};

void tst_LoanViewsFollowLending::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    wndLibrary::ChildWindowHooks().ReloadChildWindows.append([] { wndConfirmBorrow::ReloadAll(); });
    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    ann = std::make_shared<TK3BorrowerAccount>();
    ann->UniqueID = doc().GenerateNewUIDBorrowerAccount();
    ann->FirstName = QStringLiteral("Ann");
    ann->LastName = QStringLiteral("Lee");
    doc().AddBorrower(ann);
    const auto addBook = [&](const QString& title) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = title;
        doc().AddItem(book);
        return book;
    };
    lent = addBook(QStringLiteral("Der Zauberberg"));
    kept = addBook(QStringLiteral("Égalité"));
    addBook(QStringLiteral("Never lent"));
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = doc().GenerateNewUIDBorrowRecord();
    loan->ParentItemUID = lent->UniqueID;
    loan->ParentBorrowerUID = ann->UniqueID;
    loan->DateBorrowed = QDateTime::currentDateTime().addDays(-3);
    doc().AddBorrowRecord(loan);
    byBorrower = std::make_shared<TK3Collection>(QStringLiteral("Lent to Ann"));
    byBorrower->UniqueID = doc().GenerateNewUIDCollection();
    byBorrower->SmartCollection = true;
    TK3CollectionCondition rule;
    rule.DataProvider = QStringLiteral("BorrowerName");
    rule.Method = TK3CollectionCondition::Contains;
    rule.MatchValue = QStringLiteral("Ann");
    byBorrower->Conditions = {rule};
    doc().AddCollection(byBorrower);
    window->xConfigWindow.LibraryViewMode = 0; // the list (a new window state starts in the gallery)
    window->wCollections->Setup();
}

void tst_LoanViewsFollowLending::cleanup()
{
    for (wndConfirmBorrow* checkOut : wndConfirmBorrow::OpenWindows())
        delete checkOut;
    window.reset();
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    CoreBasicUI::SetMsgBoxPresenter({});
    prefs.reset();
}

void tst_LoanViewsFollowLending::theShownViewFollowsALoanAndAReturn_data()
{
    QTest::addColumn<bool>("smart");
    QTest::newRow("Borrowed") << false;
    QTest::newRow("smart collection on the borrower") << true;
}

void tst_LoanViewsFollowLending::theShownViewFollowsALoanAndAReturn()
{
    QFETCH(bool, smart);
    const QString shown = smart ? byBorrower->UniqueID : QStringLiteral("BORROWED");
    window->wCollections->SelectCollectionWithUID(shown);
    QCOMPARE(window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, shown);
    QCOMPARE(listed(), QStringList{lent->Title});

    // Lent from the check-out window: the view lists it at once.
    wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, ann->UniqueID);
    QVERIFY(checkOut);
    QVERIFY(checkOut->btnBorrow()->isEnabled());
    checkOut->btnBorrow()->click();
    QCOMPARE(doc().OpenLoansOfBorrower(ann->UniqueID).size(), 2);
    QCOMPARE(listed(), QStringList({lent->Title, kept->Title}));

    // Returned at once, as a scan returns it: the view drops it.
    window->BorrowRecord_ReturnNow({lent->UniqueID}, QString());
    QCOMPARE(listed(), QStringList{kept->Title});
    QCOMPARE(window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, shown);

    // What the view lists is what the document holds once saved and read back.
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Loans.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QStringList open;
    for (const auto& loan : reread.OpenLoansOfBorrower(ann->UniqueID))
        open << reread.ItemWithID(loan->ParentItemUID)->Title;
    QCOMPARE(open, QStringList{kept->Title});
}

void tst_LoanViewsFollowLending::anotherViewKeepsItsRows()
{
    // A view that does not list by loans keeps its rows (and its selection) through a loan.
    window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
    const QStringList before = listed();
    QCOMPARE(before.size(), 3);
    window->SelectMatchingRecords({kept->UniqueID}, {});
    window->BorrowRecord_ReturnNow({lent->UniqueID}, QString());
    QCOMPARE(listed(), before);
    const QList<LibraryRecordRef> selected = window->GetCurrentItemRefs(true);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().item, kept);
}

QTEST_MAIN(tst_LoanViewsFollowLending)
#include "tst_LoanViewsFollowLending.moc"

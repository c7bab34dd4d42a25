// The return window on a small library in memory: the rows it lists, what Return closes and
// credits, the ticks across reloads, the fee in every locale and drops of the program's payload.

#include "CoreBasicUI.h"
#include "FileDialogPresenter.h"
#include "LendingTestLibrary.h"
#include "SidebarListbox.h"
#include "TK3DragItemData.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "wndConfirmReturnMultipleItems.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2024, 3, 10), QTime(15, 30));

// Ann holds Alpha and Beta (Beta four days overdue at 0.75 a day), Bob holds Alpha's second copy;
// a loan of a deleted item to a deleted borrower; a returned loan of Alpha.
struct Loans {
    LendingTestLibrary lib;
    std::shared_ptr<TK3BorrowerAccount> ann;
    std::shared_ptr<TK3BorrowerAccount> bob;
    Loans()
    {
        ann = lib.addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Smith"));
        ann->PaidCredits = 1.0;
        bob = lib.addBorrower(QStringLiteral("BOB"), QStringLiteral("Bob"), QString());
        lib.addItem(QStringLiteral("A"), QStringLiteral("Alpha"), 2);
        lib.addItem(QStringLiteral("B"), QStringLiteral("Beta"));
        lib.addLoan(QStringLiteral("L1"), QStringLiteral("A"), QStringLiteral("ANN"), kNow.addDays(2));
        lib.addLoan(QStringLiteral("L2"), QStringLiteral("B"), QStringLiteral("ANN"), kNow.addDays(-4))->LateFeePerDay = 0.75;
        lib.addLoan(QStringLiteral("L3"), QStringLiteral("a"), QStringLiteral("BOB"));
        lib.addLoan(QStringLiteral("L4"), QStringLiteral("GONE"), QStringLiteral("NOBODY"), kNow.addDays(1));
        lib.addLoan(QStringLiteral("L5"), QStringLiteral("A"), QStringLiteral("ANN"), QDateTime(), true);
    }
    std::shared_ptr<TK3BorrowRecord> loan(const QString& uid) const
    {
        return lib.doc.xBorrowRecords().at(lib.doc.ReturnBorrowRecordArrayPosFromUID(uid));
    }
};

class BeepCounter : public FileDialogPresenter
{
public:
    int count = 0;
    void beep() override { ++count; }
};

qint64 rowOfLoan(SidebarListbox* list, const QString& uid)
{
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->RowTagAt(row).toString() == uid)
            return row;
    }
    return -1;
}

} // namespace

class tst_wndConfirmReturnMultipleItems : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsTheOpenLoansNamed();
    void returnTicked_data();
    void returnTicked();
    void typedFeeIsCreditedAsTyped_data();
    void typedFeeIsCreditedAsTyped();
    void reloadKeepsTheTicks();
    void missingLoansAreReported();
    void dropsOfThisLibraryAddTheirLoans();

private:
    QStringList mMessages;
};

void tst_wndConfirmReturnMultipleItems::init()
{
    mMessages.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) {
        mMessages.append(m.headline + QLatin1Char('|') + m.detail);
    });
    TK3BorrowRecord::SetClockQOZ([] { return kNow; });
}

void tst_wndConfirmReturnMultipleItems::cleanup()
{
    for (auto* window : wndConfirmReturnMultipleItems::OpenWindows())
        delete window;
    CoreBasicUI::SetMsgBoxPresenter({});
    TK3BorrowRecord::SetClockQOZ({});
    QLocale::setDefault(QLocale::c());
}

void tst_wndConfirmReturnMultipleItems::listsTheOpenLoansNamed()
{
    Loans loans;
    auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(
        loans.lib, {QStringLiteral("a")}, {QStringLiteral("L2"), QStringLiteral("l4"), QStringLiteral("L5"), QStringLiteral("L1")},
        QStringLiteral("thanks"));
    SidebarListbox* list = window->lstBorrowRecords();
    QCOMPARE(list->ListCount(), 4); // L1 (named twice), L2, L3, L4; never the returned L5
    QCOMPARE(list->RowTagAt(0).toString(), QStringLiteral("L1"));
    QCOMPARE(window->txtNotes()->toPlainText(), QStringLiteral("thanks"));
    QCOMPARE(window->txtFieldPaid()->text(), QStringLiteral("0.00"));
    const qint64 overdue = rowOfLoan(list, QStringLiteral("L2"));
    QCOMPARE(list->Cell(overdue, 0), QStringLiteral("Beta"));
    QCOMPARE(list->Cell(overdue, 1), QStringLiteral("Ann Smith"));
    QVERIFY(list->Cell(overdue, 3).endsWith(QStringLiteral("0.75")));
    QVERIFY(list->Cell(overdue, 4).endsWith(QStringLiteral("3.00")));
    const qint64 undated = rowOfLoan(list, QStringLiteral("L3"));
    QCOMPARE(list->Cell(undated, 1), QStringLiteral("Bob"));
    QCOMPARE(list->Cell(undated, 2), QString());
    QCOMPARE(list->Cell(undated, 4), QString());
    const qint64 orphan = rowOfLoan(list, QStringLiteral("L4"));
    QCOMPARE(list->Cell(orphan, 0), QStringLiteral("unknown item"));
    QCOMPARE(list->Cell(orphan, 1), QStringLiteral("unknown borrower"));
    for (qint64 row = 0; row < list->ListCount(); ++row)
        QVERIFY(list->CellCheck(row, 0));
}

void tst_wndConfirmReturnMultipleItems::returnTicked_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("unticked");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<double>("annCredits");
    QTest::addColumn<double>("bobCredits");

    // Ann returns L1 and L2, Bob L3: the fee is paid once per returned loan. L2 owes 3.00 at the
    // return, which the 2.50 paid on it goes to: only L1's fee is credited.
    QTest::newRow("fee 2.50") << "C" << QStringList() << "2.50" << 3.5 << 2.5;
    QTest::newRow("fee 2.50, German") << "de_DE" << QStringList() << "2.50" << 3.5 << 2.5;
    QTest::newRow("fee 1.25, one unticked") << "C" << QStringList{QStringLiteral("L2")} << "1.25" << 2.25 << 1.25;
    QTest::newRow("fee 1.25, one unticked, German")
        << "de_DE" << QStringList{QStringLiteral("L2")} << "1.25" << 2.25 << 1.25;
    QTest::newRow("no fee") << "C" << QStringList() << "0.00" << 1.0 << 0.0;
    QTest::newRow("letters") << "C" << QStringList() << "abc" << 1.0 << 0.0;
    QTest::newRow("empty") << "C" << QStringList() << "" << 1.0 << 0.0;
    QTest::newRow("negative") << "C" << QStringList() << "-1" << -1.0 << -1.0;
    QTest::newRow("nothing ticked") << "C" << QStringList{"L1", "L2", "L3"} << "5" << 1.0 << 0.0;
}

void tst_wndConfirmReturnMultipleItems::returnTicked()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, unticked);
    QFETCH(QString, fee);
    QFETCH(double, annCredits);
    QFETCH(double, bobCredits);
    QLocale::setDefault(QLocale(locale));
    Loans loans;
    loans.loan(QStringLiteral("L1"))->NotesReturned = QStringLiteral("an earlier note");
    QPointer<wndConfirmReturnMultipleItems> window = wndConfirmReturnMultipleItems::OpenReturnWindow(
        loans.lib, {QStringLiteral("A"), QStringLiteral("B")}, {}, QString());
    SidebarListbox* list = window->lstBorrowRecords();
    QCOMPARE(list->ListCount(), 3);
    for (const QString& uid : unticked)
        list->SetCellCheck(rowOfLoan(list, uid), 0, false);
    window->txtFieldPaid()->setText(fee);
    window->txtNotes()->setPlainText(QString());
    window->btnReturn_Action();

    for (const QString& uid : {QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")}) {
        const auto loan = loans.loan(uid);
        if (unticked.contains(uid)) {
            QVERIFY(!loan->DateReturned.isValid());
        } else {
            QCOMPARE(loan->DateReturned, kNow);
            QCOMPARE(loan->NotesReturned, QString());
        }
    }
    QVERIFY(!loans.loan(QStringLiteral("L4"))->DateReturned.isValid());
    QCOMPARE(loans.ann->PaidCredits, annCredits);
    QCOMPARE(loans.bob->PaidCredits, bobCredits);
    QVERIFY(loans.lib.changed);
    QCOMPARE(loans.lib.updates.size(), 1);
    QVERIFY(loans.lib.updates.first().borrowers && loans.lib.updates.first().loans);
    QVERIFY(mMessages.isEmpty());
    QTRY_VERIFY(!window);
}

void tst_wndConfirmReturnMultipleItems::typedFeeIsCreditedAsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("bobCredits");
    QTest::newRow("negative fee") << "en_US" << "-2.50" << -2.5;
    QTest::newRow("fee 2.50") << "en_US" << "2.50" << 2.5;
    QTest::newRow("German 2,25") << "de_DE" << "2,25" << 2.25;
    QTest::newRow("German -1,5") << "de_DE" << "-1,5" << -1.5;
    QTest::newRow("accounting (2.50)") << "en_US" << "(2.50)" << -2.5;
    QTest::newRow("ledger 2.50-") << "en_US" << "2.50-" << -2.5;
    QTest::newRow("German ledger 2,50-") << "de_DE" << "2,50-" << -2.5;
}

// The fee typed key by key over the field's "0.00", as a user does: Bob returns L3 and gets the
// fee, also in the saved document read back.
void tst_wndConfirmReturnMultipleItems::typedFeeIsCreditedAsTyped()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(double, bobCredits);
    QLocale::setDefault(QLocale(locale)); // cleanup restores it
    Loans loans;
    QPointer<wndConfirmReturnMultipleItems> window =
        wndConfirmReturnMultipleItems::OpenReturnWindow(loans.lib, {}, {QStringLiteral("L3")}, QString());
    QCOMPARE(window->lstBorrowRecords()->ListCount(), 1);
    TextFieldUndo* fee = window->txtFieldPaid();
    fee->selectAll();
    QTest::keyClicks(fee, typed);
    QCOMPARE(fee->text(), typed);
    window->btnReturn_Action();
    QCOMPARE(loans.bob->PaidCredits, bobCredits);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Loans.tk3")));
    QVERIFY(loans.lib.doc.WriteDocumentFile(file));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const qint64 bob = reread.ReturnBorrowerArrayPosFromUID(QStringLiteral("BOB"));
    QVERIFY(bob >= 0);
    QCOMPARE(reread.xBorrowers().at(bob)->PaidCredits, bobCredits);
}

void tst_wndConfirmReturnMultipleItems::reloadKeepsTheTicks()
{
    Loans loans;
    auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(loans.lib, {QStringLiteral("A")}, {}, QString());
    SidebarListbox* list = window->lstBorrowRecords();
    list->SetCellCheck(rowOfLoan(list, QStringLiteral("L3")), 0, false);
    // Another window lends Alpha again meanwhile: the library reloads every return window.
    loans.lib.addLoan(QStringLiteral("L6"), QStringLiteral("A"), QStringLiteral("BOB"));
    wndConfirmReturnMultipleItems::ReloadAll();
    QCOMPARE(list->ListCount(), 3);
    QVERIFY(list->CellCheck(rowOfLoan(list, QStringLiteral("L1")), 0));
    QVERIFY(!list->CellCheck(rowOfLoan(list, QStringLiteral("L3")), 0));
    QVERIFY(list->CellCheck(rowOfLoan(list, QStringLiteral("L6")), 0));
    window->btnReturn_Action();
    QVERIFY(!loans.loan(QStringLiteral("L3"))->DateReturned.isValid());
    QVERIFY(loans.loan(QStringLiteral("L6"))->DateReturned.isValid());
}

void tst_wndConfirmReturnMultipleItems::missingLoansAreReported()
{
    Loans loans;
    auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(loans.lib, {QStringLiteral("A")}, {}, QString());
    SidebarListbox* list = window->lstBorrowRecords();
    loans.lib.doc.RemoveBorrowRecord(loans.loan(QStringLiteral("L3")));
    list->SetRowTagAt(rowOfLoan(list, QStringLiteral("L1")), QString());
    window->btnReturn_Action();
    QCOMPARE(mMessages.size(), 1);
    QCOMPARE(mMessages.first(), QStringLiteral("Some errors occured while returning items.|"
                                              "Borrow Record  could not be updated as it could not be found!\n"
                                              "Borrow Record L3 could not be updated as it could not be found!"));
}

void tst_wndConfirmReturnMultipleItems::dropsOfThisLibraryAddTheirLoans()
{
    const auto beeps = std::make_shared<BeepCounter>();
    const auto restore = qScopeGuard([previous = FileDialogPresenter::install(beeps)] {
        FileDialogPresenter::install(previous);
    });
    Loans loans;
    auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(loans.lib, {QStringLiteral("B")}, {}, QString());
    SidebarListbox* list = window->lstBorrowRecords();
    auto drop = [&](qint64 number, const QStringList& items) {
        TK3DragItemData payload;
        payload.SelectedItemUIDs = items;
        payload.ParentWindowUID = number;
        QMimeData data;
        payload.ApplyDragItemData(data);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &event);
        return event.isAccepted();
    };
    QVERIFY(!drop(loans.lib.number + 1, {QStringLiteral("A")}));
    QCOMPARE(list->ListCount(), 1);
    QCOMPARE(beeps->count, 0);
    QVERIFY(drop(loans.lib.number, {QStringLiteral("A")}));
    QCOMPARE(list->ListCount(), 3);
    QCOMPARE(window->AutoReturnProductUIDs, (QStringList{"B", "A"}));
    // Items not on loan (one returned long ago, one never lent, one gone) and items already
    // listed add nothing: a beep says so.
    loans.lib.addItem(QStringLiteral("C"), QStringLiteral("Gamma"));
    loans.lib.addLoan(QStringLiteral("L6"), QStringLiteral("C"), QStringLiteral("BOB"), QDateTime(), true);
    loans.lib.addItem(QStringLiteral("D"), QStringLiteral("Delta"));
    QVERIFY(!drop(loans.lib.number,
                  {QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("NONE"), QStringLiteral("a")}));
    QCOMPARE(beeps->count, 1);
    QCOMPARE(list->ListCount(), 3);
    QCOMPARE(window->AutoReturnProductUIDs, (QStringList{"B", "A"}));
    // A mix appends the lent items alone, without a beep.
    loans.lib.addLoan(QStringLiteral("L7"), QStringLiteral("D"), QStringLiteral("ANN"));
    QVERIFY(drop(loans.lib.number, {QStringLiteral("C"), QStringLiteral("D")}));
    QCOMPARE(beeps->count, 1);
    QCOMPARE(list->ListCount(), 4);
    QCOMPARE(window->AutoReturnProductUIDs, (QStringList{"B", "A", "D"}));
}

QTEST_MAIN(tst_wndConfirmReturnMultipleItems)
#include "tst_wndConfirmReturnMultipleItems.moc"

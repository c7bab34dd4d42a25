// The loans list and the loan viewer on a small library in memory: which loans a reload lists,
// the date columns and their order, the bar buttons, and what the viewer shows.

#include "CorePreferences.h"
#include "ExtensionDate.h"
#include "LendingTestLibrary.h"
#include "SidebarListbox.h"
#include "TextAreaUndo.h"
#include "UtilityButtonBar.h"
#include "ccBorrowRecordList.h"
#include "wndBorrowRecord.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2024, 3, 10), QTime(15, 30));

// Loans of Ann and Bob: due on the 2nd of May, the 20th of April, the 9th of December and none;
// one returned; one of an item gone; one of a borrower gone; one that lost its borrower ID. The
// dates are chosen so that their texts sort in another order than the dates.
struct Loans {
    LendingTestLibrary lib;
    Loans()
    {
        lib.addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
        lib.addBorrower(QStringLiteral("BOB"), QStringLiteral("Bob"), QString());
        lib.addItem(QStringLiteral("A"), QStringLiteral("Alpha"));
        lib.addItem(QStringLiteral("B"), QStringLiteral("Beta"));
        lib.addLoan(QStringLiteral("L1"), QStringLiteral("A"), QStringLiteral("ANN"), QDateTime(QDate(2024, 5, 2), QTime(12, 0)));
        lib.addLoan(QStringLiteral("L2"), QStringLiteral("B"), QStringLiteral("ANN"), QDateTime(QDate(2024, 4, 20), QTime(12, 0)));
        lib.addLoan(QStringLiteral("L3"), QStringLiteral("A"), QStringLiteral("ANN"));
        lib.addLoan(QStringLiteral("L4"), QStringLiteral("B"), QStringLiteral("ANN"), QDateTime(QDate(2023, 12, 9), QTime(12, 0)));
        lib.addLoan(QStringLiteral("L5"), QStringLiteral("A"), QStringLiteral("ANN"), kNow, true);
        lib.addLoan(QStringLiteral("L6"), QStringLiteral("GONE"), QStringLiteral("ANN"), kNow);
        lib.addLoan(QStringLiteral("L7"), QStringLiteral("B"), QStringLiteral("NOBODY"), kNow);
        lib.addLoan(QStringLiteral("L8"), QStringLiteral("B"), QStringLiteral("BOB"), kNow);
        lib.addLoan(QStringLiteral("L9"), QStringLiteral("A"), QString(), kNow);
        loan(QStringLiteral("L3"))->DateBorrowed = QDateTime();
    }
    std::shared_ptr<TK3BorrowRecord> loan(const QString& uid) const
    {
        return lib.doc.xBorrowRecords().at(lib.doc.ReturnBorrowRecordArrayPosFromUID(uid));
    }
};

QStringList loanOrder(SidebarListbox* list)
{
    QStringList uids;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        uids.append(list->RowTagAt(row).value<std::shared_ptr<TK3BorrowRecord>>()->UniqueID);
    return uids;
}

} // namespace

class tst_ccBorrowRecordList : public QObject
{
    Q_OBJECT

private slots:
    void init() { TK3BorrowRecord::SetClockQOZ([] { return kNow; }); }
    void cleanup()
    {
        for (wndBorrowRecord* viewer : wndBorrowRecord::OpenWindows())
            delete viewer;
        TK3BorrowRecord::SetClockQOZ({});
    }
    void reloadListsTheAskedLoans_data();
    void reloadListsTheAskedLoans();
    void datesSortByDateUndatedLast();
    void barButtonsFollowTheSelection();
    void closingStopsThePictureLoading();
    void viewerShowsTheLoan();
    void viewerHasNoDefaultButton_data();
    void viewerHasNoDefaultButton();
};

void tst_ccBorrowRecordList::reloadListsTheAskedLoans_data()
{
    QTest::addColumn<bool>("byBorrower");
    QTest::addColumn<bool>("byItem");
    QTest::addColumn<QString>("borrower");
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("hideReturned");
    QTest::addColumn<bool>("hideMissing");
    QTest::addColumn<int>("rows");
    QTest::newRow("Ann, everything") << true << false << "ANN" << "" << false << false << 6;
    QTest::newRow("Ann, no returned") << true << false << "ann" << "" << true << false << 5;
    QTest::newRow("Ann, no missing") << true << false << "ANN" << "" << false << true << 5;
    QTest::newRow("Ann, open of items held") << true << false << "ANN" << "" << true << true << 4;
    QTest::newRow("item B, every borrower") << false << true << "" << "B" << false << false << 4;
    QTest::newRow("Ann and item A") << true << true << "ANN" << "A" << false << false << 3;
    QTest::newRow("item A, every borrower") << false << true << "" << "A" << false << false << 4;
    QTest::newRow("every loan") << false << false << "" << "" << false << false << 9;
    // A borrower not saved yet has no ID, and no loans.
    QTest::newRow("a borrower without an ID") << true << false << "" << "" << false << false << 0;
}

void tst_ccBorrowRecordList::reloadListsTheAskedLoans()
{
    QFETCH(bool, byBorrower);
    QFETCH(bool, byItem);
    QFETCH(QString, borrower);
    QFETCH(QString, item);
    QFETCH(bool, hideReturned);
    QFETCH(bool, hideMissing);
    QFETCH(int, rows);
    Loans loans;
    ccBorrowRecordList list;
    list.SetParentLibrary(&loans.lib);
    list.HideReturnedItems = hideReturned;
    list.HideMissingItems = hideMissing;
    list.ReloadBorrowRecordList(byBorrower, byItem, borrower, item);
    QCOMPARE(list.lstBorrowRecords()->ListCount(), qint64(rows));
}

void tst_ccBorrowRecordList::datesSortByDateUndatedLast()
{
    Loans loans;
    ccBorrowRecordList list;
    list.resize(519, 358);
    list.SetParentLibrary(&loans.lib);
    list.ReloadBorrowRecordList(true, false, QStringLiteral("ANN"), QString());
    SidebarListbox* rows = list.lstBorrowRecords();
    // Opens sorted on "Due": by date, the undated loan last.
    QCOMPARE(loanOrder(rows), (QStringList{"L4", "L5", "L6", "L2", "L1", "L3"}));
    // An undated loan's cells stay empty.
    const qint64 undated = loanOrder(rows).indexOf(QStringLiteral("L3"));
    QCOMPARE(rows->Cell(undated, 2), QString());
    QCOMPARE(rows->Cell(undated, 3), QString());
    QCOMPARE(rows->Cell(undated, 1), QStringLiteral("Alpha"));
    QCOMPARE(rows->Cell(loanOrder(rows).indexOf(QStringLiteral("L6")), 1), QStringLiteral("unknown item"));
    QCOMPARE(rows->Cell(0, 3), ExtensionDate::NiceDateQOZ(QDateTime(QDate(2023, 12, 9), QTime(12, 0)), false, false));
    // "Returned": the returned loan first, the open ones after it.
    rows->SetSortedColumn(4);
    rows->Sort();
    QCOMPARE(loanOrder(rows).first(), QStringLiteral("L5"));
}

void tst_ccBorrowRecordList::barButtonsFollowTheSelection()
{
    Loans loans;
    ccBorrowRecordList list;
    list.SetParentLibrary(&loans.lib);
    list.ReloadBorrowRecordList(true, false, QStringLiteral("ANN"), QString());
    SidebarListbox* rows = list.lstBorrowRecords();
    QVERIFY(!list.btnBorrowRecordEdit()->isEnabled());
    QVERIFY(!list.btnBorrowRecordReturn()->isEnabled());
    const QStringList order = loanOrder(rows);
    rows->SetSelected(order.indexOf(QStringLiteral("L5")), true); // returned: Edit only
    QVERIFY(list.btnBorrowRecordEdit()->isEnabled());
    QVERIFY(!list.btnBorrowRecordReturn()->isEnabled());
    rows->SetSelected(order.indexOf(QStringLiteral("L5")), false);
    rows->SetSelected(order.indexOf(QStringLiteral("L4")), true);
    rows->SetSelected(order.indexOf(QStringLiteral("L1")), true);
    QVERIFY(list.btnBorrowRecordReturn()->isEnabled());
    list.btnBorrowRecordReturn_Action();
    QCOMPARE(loans.lib.returnsOpened, (QStringList{"L4", "L1"}));
    list.btnBorrowRecordEdit_Action();
    QCOMPARE(loans.lib.loansViewed, (QStringList{"L4", "L1"}));
}

void tst_ccBorrowRecordList::closingStopsThePictureLoading()
{
    Loans loans;
    for (int i = 0; i < 300; ++i) {
        const QString uid = QStringLiteral("P%1").arg(i);
        loans.lib.addBorrower(uid, QStringLiteral("Person"), QString::number(i));
        loans.lib.addLoan(QStringLiteral("LP%1").arg(i), QStringLiteral("A"), uid);
    }
    QList<QPointer<QThread>> loaders;
    {
        ccBorrowRecordList list;
        list.SetParentLibrary(&loans.lib);
        list.ReloadBorrowRecordList(false, false, QString(), QString());
        QVERIFY(list.LoadingPicturesQOZ());
        loaders.append(list.findChild<QThread*>());
        list.ReloadBorrowRecordList(false, false, QString(), QString());
        loaders.append(list.findChild<QThread*>());
        QVERIFY(loaders.at(0) != loaders.at(1));
    }
    for (const QPointer<QThread>& loader : loaders)
        QTRY_VERIFY(!loader);
}

void tst_ccBorrowRecordList::viewerShowsTheLoan()
{
    Loans loans;
    const auto overdue = loans.loan(QStringLiteral("L4"));
    overdue->LateFeePerDay = 0.25;
    overdue->NotesBorrowed = QStringLiteral("careful");
    wndBorrowRecord* viewer = wndBorrowRecord::OpenLoanViewer(loans.lib, QStringLiteral("L4"));
    QCOMPARE(viewer->windowTitle(), QStringLiteral("Borrow Record for Beta"));
    QCOMPARE(viewer->lblBorrowerName()->text(), QStringLiteral("Ann Lee"));
    QCOMPARE(viewer->lblLateFee()->text(), QStringLiteral("$0.25"));
    QVERIFY(viewer->lblCurrentLateFee()->text().startsWith(QLatin1Char('$')));
    QVERIFY(viewer->lblCurrentLateFee()->text() != QStringLiteral("$0.00"));
    QCOMPARE(viewer->lblDateReturned()->text(), QStringLiteral("--"));
    QCOMPARE(viewer->txtNotesCheckout()->toPlainText(), QStringLiteral("careful"));
    QVERIFY(viewer->btnReturnItem()->isEnabled());
    viewer->btnReturnItem_Action();
    QCOMPARE(loans.lib.returnsOpened, QStringList{QStringLiteral("L4")});
    QCOMPARE(wndBorrowRecord::LoansOnView(loans.lib), QStringList{QStringLiteral("L4")});

    // Returned meanwhile: the refill shows the return and disables the button.
    loans.lib.doc.ReturnBorrowRecord(overdue, kNow, QStringLiteral("fine"));
    wndBorrowRecord::ReloadAll();
    QCOMPARE(viewer->lblDateReturned()->text(), ExtensionDate::NiceDateQOZ(kNow, false, false));
    QCOMPARE(viewer->lblCurrentLateFee()->text(), QStringLiteral("$0.00"));
    QCOMPARE(viewer->txtNotesReturn()->toPlainText(), QStringLiteral("fine"));
    QVERIFY(!viewer->btnReturnItem()->isEnabled());

    // Without a lending date, nor an item, nor a borrower.
    wndBorrowRecord* undated = wndBorrowRecord::OpenLoanViewer(loans.lib, QStringLiteral("L3"));
    QCOMPARE(undated->lblDateBorrowed()->text(), QStringLiteral("--"));
    QCOMPARE(undated->lblDateDue()->text(), QStringLiteral("--"));
    wndBorrowRecord* orphan = wndBorrowRecord::OpenLoanViewer(loans.lib, QStringLiteral("L7"));
    QCOMPARE(orphan->lblBorrowerName()->text(), QStringLiteral("unknown borrower"));
    wndBorrowRecord* gone = wndBorrowRecord::OpenLoanViewer(loans.lib, QStringLiteral("L6"));
    QCOMPARE(gone->windowTitle(), QStringLiteral("Borrow Record for unknown item"));
}

void tst_ccBorrowRecordList::viewerHasNoDefaultButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void tst_ccBorrowRecordList::viewerHasNoDefaultButton()
{
    // The loan viewer gives no default: Return in its notes does not press Return Item.
    QFETCH(int, key);
    Loans loans;
    wndBorrowRecord* viewer = wndBorrowRecord::OpenLoanViewer(loans.lib, QStringLiteral("L4"));
    QVERIFY(!viewer->btnReturnItem()->isDefault());
    viewer->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(viewer));
    viewer->txtNotesCheckout()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), viewer->txtNotesCheckout());
    QTest::keyClick(viewer->txtNotesCheckout(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QVERIFY(loans.lib.returnsOpened.isEmpty());
    QVERIFY(viewer->isVisible());
}

QTEST_MAIN(tst_ccBorrowRecordList)
#include "tst_ccBorrowRecordList.moc"

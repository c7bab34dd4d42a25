// The check-out window on a small library in memory: the rows and counts it lists, what a press of
// Borrow lends, renews or refuses, the late fee as typed and as read, and drops of the program's
// own drag payload.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DateFieldQOZ.h"
#include "LendingTestLibrary.h"
#include "ProgressWheel.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3DragItemData.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "wndConfirmBorrow.h"

#include <QMimeData>
#include <QPushButton>
#include <QtTest>

namespace {

const QDateTime kNow(QDate(2024, 3, 10), QTime(15, 30));

// Ann borrows. Alpha: one copy, out to Bob. Beta: two copies, one out to Bob. Gamma: one copy,
// out to Ann. Delta: no copies. Echo: one copy, in.
struct Shelf {
    LendingTestLibrary lib;
    std::shared_ptr<TK3BorrowRecord> gammaLoan;
    Shelf()
    {
        lib.addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Smith"));
        lib.addBorrower(QStringLiteral("BOB"), QStringLiteral("Bob"), QStringLiteral("Jones"));
        lib.addItem(QStringLiteral("A"), QStringLiteral("Alpha"), 1);
        lib.addItem(QStringLiteral("B"), QStringLiteral("Beta"), 2);
        lib.addItem(QStringLiteral("C"), QStringLiteral("Gamma"), 1);
        lib.addItem(QStringLiteral("D"), QStringLiteral("Delta"), 0);
        lib.addItem(QStringLiteral("E"), QStringLiteral("Echo"), 1);
        lib.addLoan(QStringLiteral("L-A"), QStringLiteral("A"), QStringLiteral("BOB"), kNow.addDays(3));
        lib.addLoan(QStringLiteral("L-B"), QStringLiteral("B"), QStringLiteral("BOB"), kNow.addDays(3));
        lib.addLoan(QStringLiteral("L-B-OLD"), QStringLiteral("B"), QStringLiteral("ANN"), kNow.addDays(-9), true);
        gammaLoan = lib.addLoan(QStringLiteral("L-C"), QStringLiteral("c"), QStringLiteral("ann"), kNow.addDays(1));
        gammaLoan->NotesBorrowed = QStringLiteral("first time");
    }
    wndConfirmBorrow* open(const QStringList& items, const QString& borrower = QStringLiteral("ANN"))
    {
        return wndConfirmBorrow::OpenCheckOutWindow(lib, items, borrower);
    }
};

qint64 rowOf(SidebarListbox* list, const QString& text)
{
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->Cell(row, 0) == text)
            return row;
    }
    return -1;
}

} // namespace

class tst_wndConfirmBorrow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsItemsWithTheirCopies();
    void borrow_data();
    void borrow();
    void refusedBorrowChangesNoLoan();
    void borrowNeedsABorrowerAndItems();
    void lateFeeIsRead_data();
    void lateFeeIsRead();
    void lateFeeShowsAPeriodInEveryLocale();
    void lateFeeKeys_data();
    void lateFeeKeys();
    void dropsOfThisLibraryAreTaken();
    void closingStopsThePictureLoaders();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    QStringList mMessages;
};

void tst_wndConfirmBorrow::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    mMessages.clear();
    CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { mMessages.append(m.headline); });
    TK3BorrowRecord::SetClockQOZ([] { return kNow; });
}

void tst_wndConfirmBorrow::cleanup()
{
    for (wndConfirmBorrow* window : wndConfirmBorrow::OpenWindows())
        delete window;
    CoreBasicUI::SetMsgBoxPresenter({});
    TK3BorrowRecord::SetClockQOZ({});
    QLocale::setDefault(QLocale::c());
    mPrefs.reset();
}

void tst_wndConfirmBorrow::listsItemsWithTheirCopies()
{
    Shelf shelf;
    shelf.lib.addLoan(QStringLiteral("L-B2"), QStringLiteral("B"), QStringLiteral("ANN"));
    wndConfirmBorrow* window = shelf.open({QStringLiteral("B"), QStringLiteral("GONE"), QStringLiteral("D"),
                                           QStringLiteral("b")},
                                          QString());
    SidebarListbox* items = window->lstItems();
    QCOMPARE(items->ListCount(), 3); // the unknown ID gives no row; a repeated one a second row
    const qint64 beta = rowOf(items, QStringLiteral("Beta"));
    QCOMPARE(items->Cell(beta, 1), QStringLiteral("2"));
    QCOMPARE(items->Cell(beta, 2), QStringLiteral("2"));
    QCOMPARE(items->Cell(beta, 3), QStringLiteral("0"));
    QCOMPARE(items->Cell(rowOf(items, QStringLiteral("Delta")), 3), QStringLiteral("0"));
    QCOMPARE(window->lstBorrowers()->ListCount(), 2);
    QCOMPARE(window->lstBorrowers()->SelectedRowIndex(), -1);
    QVERIFY(!window->btnBorrow()->isEnabled());

    window->SelectBorrowerUID(QStringLiteral("bob"));
    QCOMPARE(window->lstBorrowers()->Cell(window->lstBorrowers()->SelectedRowIndex(), 0), QStringLiteral("Bob Jones"));
    QVERIFY(window->btnBorrow()->isEnabled());
}

void tst_wndConfirmBorrow::borrow_data()
{
    QTest::addColumn<bool>("quantityAware");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("lentNow"); // items with a new loan to Ann

    const QString cancelled;
    QTest::newRow("last copy out, quantity aware")
        << true << QStringList{QStringLiteral("A")} << QStringLiteral("All copies of \"Alpha\" have been checked out.")
        << QStringList();
    QTest::newRow("last copy out, setting off") << false << QStringList{QStringLiteral("A")} << QString()
                                                 << QStringList{QStringLiteral("A")};
    QTest::newRow("one copy free") << true << QStringList{QStringLiteral("B")} << QString()
                                   << QStringList{QStringLiteral("B")};
    QTest::newRow("no copies owned")
        << true << QStringList{QStringLiteral("D")} << QStringLiteral("All copies of \"Delta\" have been checked out.")
        << QStringList();
    // The borrower's own loan is renewed: a renewal needs no free copy.
    QTest::newRow("renewal, quantity aware") << true << QStringList{QStringLiteral("C")} << QString() << QStringList();
    QTest::newRow("renewal, setting off") << false << QStringList{QStringLiteral("C")} << QString() << QStringList();
    // A repeated row lends its item once.
    QTest::newRow("one-copy item twice, quantity aware")
        << true << QStringList{QStringLiteral("E"), QStringLiteral("e")} << QString() << QStringList{QStringLiteral("E")};
    QTest::newRow("item twice, setting off")
        << false << QStringList{QStringLiteral("B"), QStringLiteral("B")} << QString() << QStringList{QStringLiteral("B")};
    QTest::newRow("second of three refused")
        << true << QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("E")}
        << QStringLiteral("All copies of \"Alpha\" have been checked out.") << QStringList();
    QTest::newRow("two items") << true << QStringList{QStringLiteral("B"), QStringLiteral("E")} << QString()
                               << QStringList{QStringLiteral("B"), QStringLiteral("E")};
}

void tst_wndConfirmBorrow::borrow()
{
    QFETCH(bool, quantityAware);
    QFETCH(QStringList, items);
    QFETCH(QString, refusal);
    QFETCH(QStringList, lentNow);
    CorePreferences::SetPrefsValue(QStringLiteral("CheckoutQuantityAware"), quantityAware);
    Shelf shelf;
    const qsizetype loansBefore = shelf.lib.doc.xBorrowRecords().size();
    QPointer<wndConfirmBorrow> window = shelf.open(items);
    QVERIFY(window->btnBorrow()->isEnabled());
    window->txtLateFee()->setText(QStringLiteral("0.25"));
    window->txtNotes()->setPlainText(QStringLiteral("back by Friday"));
    const QDateTime due = window->txtDueDate()->GetCurrentDate();
    window->btnBorrow_Action();

    if (!refusal.isEmpty()) {
        QCOMPARE(mMessages, QStringList{refusal});
        QCOMPARE(shelf.lib.doc.xBorrowRecords().size(), loansBefore);
        QVERIFY(!shelf.lib.changed);
        QVERIFY(shelf.lib.updates.isEmpty());
        QVERIFY(window);
        return;
    }
    QVERIFY(mMessages.isEmpty());
    const auto& loans = shelf.lib.doc.xBorrowRecords();
    QCOMPARE(loans.size(), loansBefore + lentNow.size());
    for (qsizetype i = 0; i < lentNow.size(); ++i) {
        const auto& loan = loans.at(loansBefore + i);
        QCOMPARE(loan->ParentItemUID, lentNow.at(i));
        QCOMPARE(loan->ParentBorrowerUID, QStringLiteral("ANN"));
        QCOMPARE(loan->LateFeePerDay, 0.25);
        QCOMPARE(loan->NotesBorrowed, QStringLiteral("back by Friday"));
        QCOMPARE(loan->DateBorrowed, kNow);
        QCOMPARE(loan->DateDue, due);
        QVERIFY(!loan->DateReturned.isValid());
        QVERIFY(!loan->UniqueID.isEmpty());
    }
    if (items.contains(QStringLiteral("C"))) {
        QCOMPARE(shelf.gammaLoan->NotesBorrowed, QStringLiteral("back by Friday"));
        QCOMPARE(shelf.gammaLoan->DateDue, due);
        QCOMPARE(shelf.gammaLoan->LateFeePerDay, 0.25);
    }
    QVERIFY(shelf.lib.changed);
    QCOMPARE(shelf.lib.updates.size(), 1);
    QVERIFY(shelf.lib.updates.first().loans && !shelf.lib.updates.first().items);
    QTRY_VERIFY(!window);
}

void tst_wndConfirmBorrow::refusedBorrowChangesNoLoan()
{
    // The first rows would renew Ann's loans of Gamma and Golf (three copies, so a free one
    // either way), the last is refused: no renewal may happen either.
    CorePreferences::SetPrefsValue(QStringLiteral("CheckoutQuantityAware"), true);
    Shelf shelf;
    shelf.lib.addItem(QStringLiteral("G"), QStringLiteral("Golf"), 3);
    const auto golfLoan = shelf.lib.addLoan(QStringLiteral("L-G"), QStringLiteral("G"), QStringLiteral("ANN"), kNow);
    const QDateTime dueBefore = shelf.gammaLoan->DateDue;
    wndConfirmBorrow* window = shelf.open({QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("A")});
    window->txtNotes()->setPlainText(QStringLiteral("renewed"));
    window->txtDueDate()->SetCurrentDate(kNow.addDays(30));
    window->btnBorrow_Action();
    QCOMPARE(mMessages.size(), 1);
    QCOMPARE(shelf.gammaLoan->DateDue, dueBefore);
    QCOMPARE(shelf.gammaLoan->NotesBorrowed, QStringLiteral("first time"));
    QCOMPARE(golfLoan->DateDue, kNow);
    QVERIFY(golfLoan->NotesBorrowed.isEmpty());
    QVERIFY(!shelf.lib.changed);
}

void tst_wndConfirmBorrow::borrowNeedsABorrowerAndItems()
{
    Shelf shelf;
    wndConfirmBorrow* none = shelf.open({}, QString());
    none->btnBorrow_Action();
    QCOMPARE(mMessages, QStringList{QStringLiteral("A borrower must be selected to check this item out.")});
    mMessages.clear();
    wndConfirmBorrow* empty = shelf.open({QStringLiteral("GONE")});
    empty->btnBorrow_Action();
    QCOMPARE(mMessages, QStringList{QStringLiteral("No items have been chosen to lend out.")});
    // An item removed after the list was filled.
    mMessages.clear();
    wndConfirmBorrow* window = shelf.open({QStringLiteral("E")});
    shelf.lib.doc.RemoveItem(shelf.lib.doc.ItemWithID(QStringLiteral("E")));
    window->btnBorrow_Action();
    QCOMPARE(mMessages, QStringList{QStringLiteral("The item \"Echo\" was no longer in the library and could not be "
                                                   "checked out.")});
    QVERIFY(!shelf.lib.changed);
}

void tst_wndConfirmBorrow::lateFeeIsRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("fee");
    QTest::newRow("0.50") << QStringLiteral("0.50") << 0.5;
    QTest::newRow("1.50") << QStringLiteral("1.50") << 1.5;
    QTest::newRow("2.5x") << QStringLiteral("2.5x") << 2.5;
    QTest::newRow("abc") << QStringLiteral("abc") << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("-1") << QStringLiteral("-1") << -1.0;
}

void tst_wndConfirmBorrow::lateFeeIsRead()
{
    QFETCH(QString, text);
    QFETCH(double, fee);
    Shelf shelf;
    wndConfirmBorrow* window = shelf.open({QStringLiteral("E")});
    window->txtLateFee()->setText(text);
    window->btnBorrow_Action();
    QCOMPARE(shelf.lib.doc.xBorrowRecords().last()->LateFeePerDay, fee);
}

void tst_wndConfirmBorrow::lateFeeShowsAPeriodInEveryLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), 0.5);
    Shelf shelf;
    wndConfirmBorrow* window = shelf.open({QStringLiteral("E")});
    QCOMPARE(window->txtLateFee()->text(), QStringLiteral("0.50"));
    window->btnBorrow_Action();
    QCOMPARE(shelf.lib.doc.xBorrowRecords().last()->LateFeePerDay, 0.5);
}

void tst_wndConfirmBorrow::lateFeeKeys_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("locale"); // empty: the test's own
    QTest::newRow("digits and a point") << QString() << QStringLiteral("1.5") << QStringLiteral("1.5") << QString();
    QTest::newRow("a letter") << QStringLiteral("1") << QStringLiteral("a") << QStringLiteral("1") << QString();
    QTest::newRow("a semicolon") << QStringLiteral("1") << QStringLiteral(";") << QStringLiteral("1") << QString();
    QTest::newRow("a second point") << QString() << QStringLiteral("1.2.5") << QStringLiteral("1.25") << QString();
    QTest::newRow("backspace") << QStringLiteral("12") << QStringLiteral("\b") << QStringLiteral("1") << QString();
    // Where the decimal mark is a comma, its key types the point, once.
    QTest::newRow("German comma") << QStringLiteral("2") << QStringLiteral(",5") << QStringLiteral("2.5") << "de_DE";
    QTest::newRow("German second comma") << QString() << QStringLiteral("2,5,0") << QStringLiteral("2.50") << "de_DE";
    QTest::newRow("German comma after a point") << QString() << QStringLiteral("2.5,") << QStringLiteral("2.5")
                                                << "de_DE";
    // Where it is a point, the comma key types itself: the fee is read as its paste would be.
    QTest::newRow("English comma") << QStringLiteral("1") << QStringLiteral(",") << QStringLiteral("1,") << "en_US";
}

void tst_wndConfirmBorrow::lateFeeKeys()
{
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QFETCH(QString, locale);
    if (!locale.isEmpty())
        QLocale::setDefault(QLocale(locale));
    Shelf shelf;
    wndConfirmBorrow* window = shelf.open({QStringLiteral("E")});
    TextFieldUndo* field = window->txtLateFee();
    field->setText(start);
    field->setCursorPosition(start.size());
    for (const QChar c : typed) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString(c));
    }
    QCOMPARE(field->text(), result);
}

void tst_wndConfirmBorrow::dropsOfThisLibraryAreTaken()
{
    Shelf shelf;
    wndConfirmBorrow* window = shelf.open({QStringLiteral("E")}, QString());
    auto dropOn = [](SidebarListbox* list, qint64 windowNumber, const QStringList& items, const QStringList& borrowers) {
        TK3DragItemData payload;
        payload.SelectedItemUIDs = items;
        payload.SelectedBorrowerUIDs = borrowers;
        payload.ParentWindowUID = windowNumber;
        QMimeData data;
        payload.ApplyDragItemData(data);
        // A drop reaches the list only after it took the drag's entry.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
        return drop.isAccepted();
    };
    QVERIFY(!dropOn(window->lstItems(), 99, {QStringLiteral("B")}, {}));
    QCOMPARE(window->lstItems()->ListCount(), 1);
    QVERIFY(dropOn(window->lstItems(), shelf.lib.number, {QStringLiteral("B")}, {}));
    QCOMPARE(window->lstItems()->ListCount(), 2);
    QVERIFY(dropOn(window->lstBorrowers(), shelf.lib.number, {}, {QStringLiteral("BOB")}));
    QCOMPARE(window->lstBorrowers()->Cell(window->lstBorrowers()->SelectedRowIndex(), 0), QStringLiteral("Bob Jones"));
    // Items already listed are not listed again, in one drag or in two; new ones come behind.
    QVERIFY(dropOn(window->lstItems(), shelf.lib.number, {QStringLiteral("E"), QStringLiteral("b")}, {}));
    QVERIFY(dropOn(window->lstItems(), shelf.lib.number,
                   {QStringLiteral("D"), QStringLiteral("B"), QStringLiteral("d"), QStringLiteral("E")}, {}));
    QCOMPARE(window->lstItems()->ListCount(), 3);
    QCOMPARE(window->AutoAddProductUIDs, (QStringList{"E", "B", "D"}));

    // A payload that is not of this run is never taken.
    QMimeData foreign;
    foreign.setData(TK3DragItemData::MimeType(), QByteArrayLiteral("<root><SelectedItemUIDs>A</SelectedItemUIDs></root>"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->lstItems()->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &foreign, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->lstItems()->viewport(), &drop);
    QCOMPARE(window->lstItems()->ListCount(), 3);

    // Borrow lends each listed item once.
    window->btnBorrow_Action();
    QCOMPARE(shelf.lib.openLoansOf(QStringLiteral("E")).size(), 1);
    QCOMPARE(shelf.lib.openLoansOf(QStringLiteral("D")).size(), 1);
    QCOMPARE(shelf.lib.openLoansOf(QStringLiteral("B")).size(), 1); // Bob's loan of it is renewed
}

void tst_wndConfirmBorrow::closingStopsThePictureLoaders()
{
    Shelf shelf;
    for (int i = 0; i < 200; ++i)
        shelf.lib.addItem(QStringLiteral("X%1").arg(i), QStringLiteral("Extra %1").arg(i));
    QStringList ids;
    for (const auto& item : shelf.lib.doc.xInventoryItems())
        ids.append(item->UniqueID);
    QPointer<wndConfirmBorrow> window = shelf.open(ids);
    QVERIFY(window->LoadingPicturesQOZ());
    QVERIFY(window->arwBusy()->isVisibleTo(window.data()));
    QList<QPointer<QThread>> loaders;
    for (QThread* thread : window->findChildren<QThread*>())
        loaders.append(thread);
    window->ReloadDetails(); // a reload while loading replaces the loaders
    QVERIFY(window->LoadingPicturesQOZ());
    for (QThread* thread : window->findChildren<QThread*>())
        loaders.append(thread);
    QCOMPARE(loaders.size(), 4);
    window->close();
    QTRY_VERIFY(!window);
    // Every loader, replaced or closed, ends and is let go.
    for (const QPointer<QThread>& loader : loaders)
        QTRY_VERIFY(!loader);
}

QTEST_MAIN(tst_wndConfirmBorrow)
#include "tst_wndConfirmBorrow.moc"

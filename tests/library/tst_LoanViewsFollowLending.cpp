// A view that lists by loans (Borrowed, a smart collection on the borrower's name) on a real
// library window follows a loan made in the check-out window and a return made at once (as a
// scan returns), listing what its badge counts; the document saved afterwards holds the loans,
// with the late fee pasted, dropped or typed into the check-out window as it showed, and the
// borrower's credits with the fee paid in the return window as it showed. Return and keypad Enter
// press the check-out and the return window's default button, unless the focused control takes
// the key itself. Every amount field a user types into (the item editor's, a borrower's credits,
// the late fee and the settings' Overdue Charge) keeps the amount it holds through an Undo by any
// road, and stores what it shows after a paste, a drop, a Cut or a Delete.

#include "BeepCount.h"
#include "BookLibraryFile.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DateFieldQOZ.h"
#include "Database.h"
#include "DefaultLocale.h"
#include "Engine.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryItemEditors.h"
#include "LocalZone.h"
#include "LocalPreferences.h"
#include "LibraryDocument.h"
#include "LibraryWindowFixture.h"
#include "MenuBarMain.h"
#include "NoPreferencesHost.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordReview.h"
#include "TextDrop.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "ToolbandSearchBarQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"
#include "wndConfirmBorrow.h"
#include "wndBorrowerDetails.h"
#include "wndConfirmReturnMultipleItems.h"
#include "wndLibrary.h"
#include "wndPreferences.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <optional>

class tst_LoanViewsFollowLending : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void theShownViewFollowsALoanAndAReturn_data();
    void theShownViewFollowsALoanAndAReturn();
    void anotherViewKeepsItsRows();
    void aSortedListStaysSorted_data();
    void aSortedListStaysSorted();
    void aChangedRowGoesWhereAWholeSortPutsIt_data();
    void aChangedRowGoesWhereAWholeSortPutsIt();
    void feesOwedSortWholeOnANewDay();
    void aViewShownFollowsTheDay_data();
    void aViewShownFollowsTheDay();
    void lateFeeIsStoredAsShown_data();
    void lateFeeIsStoredAsShown();
    void lateFeeTypedOverTheSettingsFee_data();
    void lateFeeTypedOverTheSettingsFee();
    void undoBackToARefusedAmountKeepsTheAmountHeld_data();
    void undoBackToARefusedAmountKeepsTheAmountHeld();
    void amountPastedCutOrDeletedIsStoredAsShown_data();
    void amountPastedCutOrDeletedIsStoredAsShown();
    void dueDateTypedIsStored_data();
    void dueDateTypedIsStored();
    void loanDefaultsFromTheSettings_data();
    void loanDefaultsFromTheSettings();
    void overdueChargeFromOutsideReachesTheNextLoan_data();
    void overdueChargeFromOutsideReachesTheNextLoan();
    void feePaidIsCreditedAsShown_data();
    void feePaidIsCreditedAsShown();
    void returnPressesTheLendingWindowsDefault_data();
    void returnPressesTheLendingWindowsDefault();
    void returnInTheLibraryListOpensTheItemEditor_data();
    void returnInTheLibraryListOpensTheItemEditor();
    void storedDatesGoBackAsRead_data();
    void storedDatesGoBackAsRead();
    void dateRowOfAnyCodeKeepsItsText_data();
    void dateRowOfAnyCodeKeepsItsText();
    void aViewShownAcrossTheDayIsTheViewOpenedAfresh_data();
    void aViewShownAcrossTheDayIsTheViewOpenedAfresh();
    void cleanupTestCase();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    LibraryContents::BorrowerPtr ann;
    LibraryContents::ItemPtr lent, kept;
    LibraryContents::CollectionPtr byBorrower;

    LibraryDocument& doc() { return window->Document(); }
    // The borrower of the loans, Ann Lee, added to the window's library.
    void addAnn()
    {
        ann = std::make_shared<TK3BorrowerAccount>();
        ann->UniqueID = doc().GenerateNewUIDBorrowerAccount();
        ann->FirstName = QStringLiteral("Ann");
        ann->LastName = QStringLiteral("Lee");
        doc().AddBorrower(ann);
    }
    // The window again, on the file as saved: the fixture's records are its no longer.
    void reopen(const FolderItem& file)
    {
        lent.reset();
        kept.reset();
        ann.reset();
        window = std::make_unique<wndLibrary>();
        window->LoadFile(file);
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->Setup();
    }
    // Ann's open loan of the kept book as the file holds it; null where it holds none.
    LibraryContents::LoanPtr savedLoanOfKept(const FolderItem& file) const
    {
        LibraryDocument reread;
        if (!reread.LoadFile(file))
            return nullptr;
        for (const auto& loan : reread.OpenLoansOfBorrower(ann->UniqueID))
            if (loan->ParentItemUID == kept->UniqueID)
                return loan;
        return nullptr;
    }
    // The check-out window of Kept for Ann, open and active; null when it did not open or take the
    // focus.
    wndConfirmBorrow* activeCheckOutOfKept() const
    {
        wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, ann->UniqueID);
        if (!checkOut)
            return nullptr;
        checkOut->activateWindow();
        return QTest::qWaitForWindowActive(checkOut) ? checkOut : nullptr;
    }
    // The library saved into the file, then the check-out window of Kept for Ann, open and active;
    // null when the save failed or the window did not open or take the focus.
    wndConfirmBorrow* activeCheckOutOfKeptSavedIn(const FolderItem& file) const
    {
        return window->SaveDocument(file, false) ? activeCheckOutOfKept() : nullptr;
    }
    // Borrow in the check-out window, then File > Save as the menu and Ctrl+S do it: the loan of
    // Kept as the file then holds it; null when the save or the loan failed.
    LibraryContents::LoanPtr lendAndSave(wndConfirmBorrow* checkOut, const FolderItem& file) const
    {
        checkOut->btnBorrow()->click();
        return window->HandleMenuActionQOZ(QStringLiteral("FileSave")) ? savedLoanOfKept(file) : nullptr;
    }
    // The columns of a fee that enterFee brings, and the text the field then shows.
    static void addFeeColumns()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("allSelected");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("shown");
    }
    // Focuses the fee field, which shows "0.00", types the row's "typed" over it where given, then
    // selects all of it or puts the cursor at its end, and brings the row's text by its road (the
    // clipboard's through Ctrl+V, Shift+Insert, Edit > Paste or the context menu, a drop where the
    // cursor stands, or the keys); the field then shows "shown". A drop the field refuses must not
    // be accepted.
    static void enterFee(TextFieldUndo* fee)
    {
        QFETCH(QString, typed);
        QFETCH(bool, allSelected);
        QFETCH(QString, text);
        QFETCH(QString, road);
        QFETCH(QString, shown);
        QCOMPARE(fee->text(), QStringLiteral("0.00"));
        fee->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(fee->HasFocus);
        if (!typed.isEmpty()) {
            fee->selectAll();
            QTest::keyClicks(fee, typed);
            QCOMPARE(fee->text(), typed);
        }
        const QString before = fee->text();
        if (allSelected)
            fee->selectAll();
        else
            fee->setCursorPosition(int(fee->text().size()));
        if (road == QLatin1String("drop")) {
            // Let go at the end of the fee: the drop is taken where it changes the text.
            const bool taken = TestSupport::DropTextAt(fee, int(fee->text().size()), text);
            QCOMPARE(taken, fee->text() != before);
        } else if (road == QLatin1String("keys")) {
            QTest::keyClicks(fee, text);
        } else {
            QApplication::clipboard()->setText(text);
            if (road == QLatin1String("Ctrl+V"))
                QTest::keyClick(fee, Qt::Key_V, Qt::ControlModifier);
            else if (road == QLatin1String("Shift+Insert"))
                QTest::keyClick(fee, Qt::Key_Insert, Qt::ShiftModifier);
            else if (road == QLatin1String("context menu"))
                fee->HandleMenuAction(QStringLiteral("Paste"));
            else
                MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
        }
        QCOMPARE(fee->text(), shown);
    }
    // A loan of the item to the borrower, lent then, added to the document.
    LibraryContents::LoanPtr addLoan(const LibraryContents::ItemPtr& item, const LibraryContents::BorrowerPtr& borrower,
                                     const QDateTime& lent)
    {
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = doc().GenerateNewUIDBorrowRecord();
        loan->ParentItemUID = item->UniqueID;
        loan->ParentBorrowerUID = borrower->UniqueID;
        loan->DateBorrowed = lent;
        doc().AddBorrowRecord(loan);
        return loan;
    }
    // The sidebar built again, All Items shown with these columns and sorted: its list.
    SidebarListbox* allItemsSortedBy(const QList<TK3CollectionColumn>& columns, const QString& sortBy, int direction)
    {
        window->wCollections->Setup();
        window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        return LibraryWindowFixture::ShowSortedBy(*window->wLibrary, columns, sortBy, direction);
    }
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

    // The amount fields a user types into, each in the window that holds it: the five of the item
    // editor's Ownership page (of Égalité), Ann's Total Credits in her editor, the check-out
    // window's Late Fee (of Égalité for Ann) and the Overdue Charge of the settings.
    static QList<const char*> amountFields()
    {
        return {"txtListPrice", "txtPurchasedPrice", "txtUsedValue", "txtNewValue", "txtSellingPrice",
                "txtTotalCredits", "txtLateFee", "txtGlobalLateFee"};
    }
    // Every amount the fields show set to held (Égalité's, Ann's credits and the settings' Overdue
    // Charge, which the check-out window's Late Fee starts from), the library saved into a file of
    // a new temporary folder (amountsFile), and the window that holds the field opened, active,
    // with the focus in the field, which shows the amount: the field, or none where any of that
    // did not come about.
    TextFieldUndo* openAmountField(const QString& name, double held)
    {
        amountsFolder = std::make_unique<QTemporaryDir>();
        amountsFile = FolderItem(amountsFolder->filePath(QStringLiteral("Amounts.tk3")));
        kept->ListPrice = kept->PurchasePrice = kept->UsedValue = kept->NewValue = held;
        kept->EditSale().SalePrice = held;
        ann->PaidCredits = held;
        CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), held, false);
        // The library window shown, as in the program, before the window that holds the field.
        window->show();
        if (!window->SaveDocument(amountsFile, false) || !QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        WindowQOZ* holder = nullptr;
        if (name == QLatin1String("txtTotalCredits")) {
            LibraryBorrowerEditors::SetHooks();
            window->BorrowerEdit(ann);
            const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
            if (editors.size() != 1)
                return nullptr;
            editors.first()->ChangeTitle(1, false, false);
            holder = editors.first();
        } else if (name == QLatin1String("txtLateFee")) {
            holder = wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, ann->UniqueID);
        } else if (name == QLatin1String("txtGlobalLateFee")) {
            preferences = wndPreferences::ShowPreferencesWindow(&preferencesHost);
            if (preferences)
                preferences->ChangeTitle(1, false, false);
            holder = preferences;
        } else {
            LibraryItemEditors::SetHooks();
            wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, kept);
            if (editor)
                editor->ChangeTitle(3, false, false);
            holder = editor;
        }
        if (!holder)
            return nullptr;
        holder->show();
        holder->activateWindow();
        auto* field = holder->findChild<TextFieldUndo*>(name);
        if (!QTest::qWaitForWindowActive(holder) || !field || !TestSupport::FocusOn(field, holder)
            || field->text() != QString::number(held, 'f', 2))
            return nullptr;
        return field;
    }
    // The field's window saves what it holds as its user saves it (File > Save in an editor,
    // Borrow in the check-out window, the settings window closed), then the library is saved into
    // amountsFile: the amount read back from the file (the item's row of the field, none for 0; Ann's
    // credits; the new loan's fee per day) or from the settings as stored. NaN where the save failed
    // or the item's row is there for 0.
    double storedAmount(TextFieldUndo* field)
    {
        const FolderItem& file = amountsFile;
        const QString name = field->objectName();
        auto* holder = qobject_cast<WindowQOZ*>(field->window());
        if (name == QLatin1String("txtLateFee")) {
            const LibraryContents::LoanPtr loan = lendAndSave(qobject_cast<wndConfirmBorrow*>(holder), file);
            return loan ? loan->LateFeePerDay : qQNaN();
        }
        if (name == QLatin1String("txtGlobalLateFee")) {
            holder->close();
            delete holder;
            CorePreferences::Synchronize();
            CorePreferences::Load();
            LocalPreferences::SetupLocalDefaults();
            return CorePreferences::GetPrefsNumberValue(QStringLiteral("GlobalLateFee"));
        }
        if (!holder->HandleMenuActionQOZ(QStringLiteral("FileSave")) || !window->SaveDocument(file, false))
            return qQNaN();
        if (name == QLatin1String("txtTotalCredits")) {
            LibraryDocument reread;
            if (!reread.LoadFile(file))
                return qQNaN();
            const qint64 at = reread.ReturnBorrowerArrayPosFromUID(ann->UniqueID);
            return at < 0 ? qQNaN() : reread.xBorrowers().at(at)->PaidCredits;
        }
        const QHash<QString, QString> rowNames = {
            {QStringLiteral("txtListPrice"), QStringLiteral("ListPrice")},
            {QStringLiteral("txtPurchasedPrice"), QStringLiteral("PurchasePrice")},
            {QStringLiteral("txtUsedValue"), QStringLiteral("UsedValue")},
            {QStringLiteral("txtNewValue"), QStringLiteral("NewValue")},
            {QStringLiteral("txtSellingPrice"), QStringLiteral("SalePrice")},
        };
        const QStringList rows = TestSupport::fieldRowsOf(file.nativePath(), kept->UniqueID)
                                     .filter(QRegularExpression(QStringLiteral("^%1\\|").arg(rowNames.value(name))));
        if (rows.isEmpty())
            return 0;
        const double value = rows.first().section(QLatin1Char('|'), 3, 3).toDouble();
        return rows.size() == 1 && value != 0 ? value : qQNaN();
    }
    // Tab out of the amount field: it then shows left, the beeps counted come to the number given,
    // and what its window saves holds the amount stored.
    void leaveAndSave(TextFieldUndo* amount, const QString& left, int beeps, const TestSupport::BeepCount& beeped,
                      double stored)
    {
        QTest::keyClick(amount, Qt::Key_Tab);
        QTRY_VERIFY(!amount->HasFocus);
        QCOMPARE(amount->text(), left);
        QCOMPARE(beeped.count(), beeps);
        QCOMPARE(storedAmount(amount), stored);
    }
    // Chooses the item in the field's own context menu as a user can choose it: only where the menu
    // shows it enabled. Whether it did. (The menu itself is run by a right click in the program;
    // here, where a closing pop-up leaves no window active, its choice is carried out as the menu
    // carries it out once closed.)
    static bool chooseInContextMenu(TextFieldUndo* field, const QString& item)
    {
        QMenu menu;
        field->CreatePopup(&menu);
        for (QAction* action : menu.actions()) {
            if (action->text() == item && action->isEnabled()) {
                field->HandleMenuAction(action->data().toString());
                return true;
            }
        }
        return false;
    }
    // Carries out the Edit menu's item (by its name) in the field, as a user chooses it: only while
    // it is enabled. Whether it was.
    static bool chooseInEditMenu(const QString& item)
    {
        MenuBarMain::Shared()->RefreshMenuEnabling();
        QAction* action = MenuBarMain::Shared()->Item(item);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

    // The library of the day's views, built once for every row of its table (a window shown and
    // loaded is the costly part): the loans' clock, the smart collections and the count of builds.
    struct DayLibrary {
        QDateTime now;
        std::function<QDateTime()> previousClock;
        LibraryContents::CollectionPtr feeOwing, anyField;
        int builds = 0;
        QTemporaryDir folder;
        FolderItem file;
    };
    std::unique_ptr<DayLibrary> dayLibrary;
    static bool dayTableRunning()
    {
        return qstrcmp(QTest::currentTestFunction(), "aViewShownAcrossTheDayIsTheViewOpenedAfresh") == 0;
    }
    void buildDayLibrary();
    void tearDown();

    // The tables of the amount fields keep the library window from row to row (a window built,
    // loaded and shown is the costly part of a row), each row with settings of its own. The function
    // whose table keeps it; empty while none is kept. A row that failed, or one that lent Kept
    // (the Late Fee's), leaves no window behind: the next row builds its own.
    QByteArray amountLibraryOf;
    static bool amountTableRunning()
    {
        return qstrcmp(QTest::currentTestFunction(), "undoBackToARefusedAmountKeepsTheAmountHeld") == 0
            || qstrcmp(QTest::currentTestFunction(), "amountPastedCutOrDeletedIsStoredAsShown") == 0;
    }
    // Closes the windows a row opened over the library.
    void closeHolders();

    // The date rows judge the file they save once they have written its date row by hand: the
    // library of init() saved in the row's zone, with its Der Zauberberg bought on 6 May 2020, is
    // that file's start. It is saved once for each zone, by the first row of the zone, and copied
    // by the others, which then start with no window of their own.
    struct DateFiles {
        QTemporaryDir folder;
        QHash<QByteArray, QString> lentOfZone; // Der Zauberberg's ID in the zone's file
        QString fileOf(const QByteArray& zone) const
        {
            return folder.filePath(QString::fromLatin1(zone.toHex()) + QStringLiteral(".tk3"));
        }
    };
    std::unique_ptr<DateFiles> dateFiles;
    bool dateRowCopiesItsFile() const
    {
        if (!dateFiles || qstrcmp(QTest::currentTestFunction(), "dateRowOfAnyCodeKeepsItsText") != 0)
            return false;
        QFETCH(QByteArray, zone);
        return dateFiles->lentOfZone.contains(zone);
    }
    // The library kept from the row before, as a row starts: its own settings, no window over it,
    // and the fixture's records as init() made them, every loan the fixture's.
    void startRowOnKeptLibrary();

    NoPreferencesHost preferencesHost;
    QPointer<wndPreferences> preferences;
    std::unique_ptr<QTemporaryDir> amountsFolder;
    FolderItem amountsFile;
};

void tst_LoanViewsFollowLending::init()
{
    // The day's table keeps its library from row to row.
    if (dayLibrary && dayTableRunning())
        return;
    if (!amountLibraryOf.isEmpty()) {
        if (amountLibraryOf == QTest::currentTestFunction()) {
            startRowOnKeptLibrary();
            return;
        }
        tearDown();
    }
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    wndLibrary::ChildWindowHooks().ReloadChildWindows.append([] { wndConfirmBorrow::ReloadAll(); });
    if (dateRowCopiesItsFile())
        return;
    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    addAnn();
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
    if (amountTableRunning())
        amountLibraryOf = QTest::currentTestFunction();
}

void tst_LoanViewsFollowLending::startRowOnKeptLibrary()
{
    amountLibraryOf.clear(); // until the row is set up
    prefs.reset();
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    QVERIFY(window && window->isVisible());
    const QWidgetList shown = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(shown.cbegin(), shown.cend(), [](const QWidget* w) { return w->isVisible(); }), 1);
    QCOMPARE(doc().xInventoryItems().size(), 3);
    const qint64 keptAt = doc().ReturnItemArrayPosFromUID(kept->UniqueID);
    const qint64 lentAt = doc().ReturnItemArrayPosFromUID(lent->UniqueID);
    QVERIFY(keptAt >= 0 && lentAt >= 0);
    QCOMPARE(doc().xInventoryItems().at(keptAt), kept);
    QCOMPARE(doc().xInventoryItems().at(lentAt), lent);
    QCOMPARE(doc().xBorrowers().size(), 1);
    QCOMPARE(doc().xBorrowers().first(), ann);
    QCOMPARE(doc().xBorrowRecords().size(), 1);
    QCOMPARE(doc().xBorrowRecords().first()->ParentItemUID, lent->UniqueID);
    QVERIFY(doc().LoansOfItem(kept->UniqueID).isEmpty());
    amountLibraryOf = QTest::currentTestFunction();
}

void tst_LoanViewsFollowLending::cleanup()
{
    if (dayLibrary && dayTableRunning())
        return;
    const bool lentKept = QByteArray(QTest::currentDataTag()).startsWith("txtLateFee");
    if (!amountLibraryOf.isEmpty() && !QTest::currentTestFailed() && !lentKept) {
        closeHolders();
        amountsFolder.reset();
        return;
    }
    tearDown();
}

void tst_LoanViewsFollowLending::cleanupTestCase()
{
    if (dayLibrary || !amountLibraryOf.isEmpty())
        tearDown();
    dateFiles.reset();
}

void tst_LoanViewsFollowLending::tearDown()
{
    if (dayLibrary) {
        TK3BorrowRecord::SetClockQOZ(dayLibrary->previousClock);
        window.reset();
        dayLibrary.reset();
    }
    amountLibraryOf.clear();
    closeHolders();
    amountsFolder.reset();
    window.reset();
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    CoreBasicUI::SetMsgBoxPresenter({});
    prefs.reset();
}

void tst_LoanViewsFollowLending::closeHolders()
{
    for (wndConfirmBorrow* checkOut : wndConfirmBorrow::OpenWindows())
        delete checkOut;
    for (wndConfirmReturnMultipleItems* back : wndConfirmReturnMultipleItems::OpenWindows())
        delete back;
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows())
        delete editor;
    delete preferences.data();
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

void tst_LoanViewsFollowLending::aSortedListStaysSorted_data()
{
    // All Items listed by Title, Rating and Borrower, sorted by "sortBy" in "direction"; the
    // ratings: Der Zauberberg 1 (lent to Ann), Égalité 0, Never lent 0, Alpha 2 (lent to Bob where
    // the row returns it), Omega 4. After the change the rows stand in "rows", top to bottom: the
    // order the header shows, equal rows in the order they stood.
    QTest::addColumn<QString>("sortBy");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("rows");
    const QString z = QStringLiteral("Der Zauberberg"), e = QStringLiteral("Égalité"), n = QStringLiteral("Never lent"),
                  a = QStringLiteral("Alpha"), o = QStringLiteral("Omega");
    QTest::newRow("rating up, first rated 5") << "RatingPersonal" << 1 << "rate first 5" << QStringList{e, n, z, a, o}
                                              << QStringList{n, z, a, o, e};
    QTest::newRow("rating up, last rated 0") << "RatingPersonal" << 1 << "rate last 0" << QStringList{e, n, z, a, o}
                                             << QStringList{e, n, o, z, a};
    QTest::newRow("rating down, last rated 5") << "RatingPersonal" << -1 << "rate last 5" << QStringList{o, a, z, e, n}
                                               << QStringList{n, o, a, z, e};
    QTest::newRow("borrower up, check-out") << "BorrowerName" << 1 << "check-out" << QStringList{e, n, a, o, z}
                                            << QStringList{n, a, o, z, e};
    QTest::newRow("borrower down, return by scan") << "BorrowerName" << -1 << "return" << QStringList{a, z, e, n, o}
                                                   << QStringList{z, a, e, n, o};
    // Another sort column: the rows stay where they stand.
    QTest::newRow("title, first rated 5") << "Title" << 1 << "rate first 5" << QStringList{a, z, e, n, o}
                                          << QStringList{a, z, e, n, o};
    QTest::newRow("title, check-out") << "Title" << 1 << "check-out" << QStringList{a, z, e, n, o}
                                      << QStringList{a, z, e, n, o};
}

void tst_LoanViewsFollowLending::aSortedListStaysSorted()
{
    QFETCH(QString, sortBy);
    QFETCH(int, direction);
    QFETCH(QString, change);
    QFETCH(QStringList, before);
    QFETCH(QStringList, rows);
    const auto addBook = [&](const QString& title, float rating) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = title;
        book->RatingPersonal = rating;
        doc().AddItem(book);
        return book;
    };
    lent->RatingPersonal = 1;
    const auto alpha = addBook(QStringLiteral("Alpha"), 2);
    addBook(QStringLiteral("Omega"), 4);
    auto bob = std::make_shared<TK3BorrowerAccount>();
    bob->UniqueID = doc().GenerateNewUIDBorrowerAccount();
    bob->FirstName = QStringLiteral("Bob");
    bob->LastName = QStringLiteral("Ray");
    doc().AddBorrower(bob);
    if (change == QLatin1String("return"))
        addLoan(alpha, bob, QDateTime::currentDateTime().addDays(-1));
    ViewLibrary* view = window->wLibrary;
    SidebarListbox* list = allItemsSortedBy({TK3CollectionColumn(QStringLiteral("Title"), 200),
                                             TK3CollectionColumn(QStringLiteral("RatingPersonal"), 85),
                                             TK3CollectionColumn(QStringLiteral("BorrowerName"), 100)},
                                            sortBy, direction);
    const auto titles = [view] { return LibraryWindowFixture::RowTitles(*view); };
    const auto selected = [this] { return LibraryWindowFixture::SelectedTitles(*window); };
    QCOMPARE(titles(), before);
    const qint64 scroll = list->ScrollPosition();
    QStringList selectedBefore;
    if (change.startsWith(QLatin1String("rate"))) {
        const qint64 row = change.contains(QLatin1String("first")) ? 0 : list->ListCount() - 1;
        const int x = change.endsWith(QLatin1Char('5')) ? 80 : 0;
        QVERIFY(list->events.CellClick(row, 1, x, 5));
        QCOMPARE(float(view->RowRecord(rows.indexOf(before.at(int(row)))).item->RatingPersonal),
                 change.endsWith(QLatin1Char('5')) ? 5.0f : 0.0f);
        QVERIFY(window->ContentsChanged());
    } else if (change == QLatin1String("check-out")) {
        list->SetSelectedRowIndex(0);
        selectedBefore = selected();
        wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(
            *window, {view->RowRecord(0).item->UniqueID}, bob->UniqueID);
        QVERIFY(checkOut);
        checkOut->btnBorrow()->click();
    } else {
        list->SetSelectedRowIndex(2);
        selectedBefore = selected();
        window->BorrowRecord_ReturnNow({alpha->UniqueID}, QString());
    }
    QCOMPARE(titles(), rows);
    QCOMPARE(selected(), selectedBefore);
    QCOMPARE(list->ScrollPosition(), scroll);
    const qint64 sortColumn = sortBy == QLatin1String("Title") ? 0 : sortBy == QLatin1String("RatingPersonal") ? 1 : 2;
    QCOMPARE(list->SortedColumn(), sortColumn); // the header shows the sort it had
    QCOMPARE(list->ColumnSortDirection(sortColumn) == -1 ? -1 : 1, direction);
}

void tst_LoanViewsFollowLending::aChangedRowGoesWhereAWholeSortPutsIt_data()
{
    // All Items of 2,003 items, few values among many rows: ratings of six values, a third lent to
    // three borrowers, four due days and a few fees owed. Sorted by "sortBy" in "direction", then
    // "change": a rating click on the first, middle or last row or on five rows in turn, a
    // check-out of one item or of three, a renewal, or a return by scan.
    QTest::addColumn<QString>("sortBy");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("change");
    const char* columns[] = {"RatingPersonal", "BorrowerName", "BorrowDueDate", "BorrowLateFeeCalculated"};
    const char* changes[] = {"rate first", "rate middle", "rate last", "rate five rows", "check-out one",
                             "check-out three", "renewal", "return"};
    for (const char* column : columns)
        for (const int direction : {1, -1})
            for (const char* change : changes)
                QTest::addRow("%s %s, %s", column, direction > 0 ? "up" : "down", change)
                    << QString::fromLatin1(column) << direction << QString::fromLatin1(change);
}

void tst_LoanViewsFollowLending::aChangedRowGoesWhereAWholeSortPutsIt()
{
    QFETCH(QString, sortBy);
    QFETCH(int, direction);
    QFETCH(QString, change);
    const auto addBorrower = [&](const QString& first) {
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = doc().GenerateNewUIDBorrowerAccount();
        borrower->FirstName = first;
        borrower->LastName = QStringLiteral("Ray");
        doc().AddBorrower(borrower);
        return borrower;
    };
    const QList<LibraryContents::BorrowerPtr> borrowers = {ann, addBorrower(QStringLiteral("Bob")),
                                                           addBorrower(QStringLiteral("Cy"))};
    const QDateTime now = QDateTime::currentDateTime();
    // The days of the loans, reckoned once: each a local day's reckoning in the zone's rules.
    const QDateTime lentOn = now.addDays(-10);
    const QDateTime dueOn[] = {now.addDays(-2), now.addDays(-1), now, now.addDays(1)};
    for (int i = 0; i < 2000; ++i) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = QStringLiteral("Book %1").arg(i, 4, 10, QLatin1Char('0'));
        book->RatingPersonal = float((i * 7) % 6);
        doc().AddItem(book);
        if (i % 3 != 0)
            continue;
        const LibraryContents::LoanPtr loan = addLoan(book, borrowers.at((i / 3) % 3), lentOn);
        loan->DateDue = dueOn[i % 4];
        loan->LateFeePerDay = 0.5 * (i % 2);
    }
    ViewLibrary* view = window->wLibrary;
    SidebarListbox* list = allItemsSortedBy(
        {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("RatingPersonal"), 85),
         TK3CollectionColumn(QStringLiteral("BorrowerName"), 100), TK3CollectionColumn(QStringLiteral("BorrowDueDate"), 100),
         TK3CollectionColumn(QStringLiteral("BorrowLateFeeCalculated"), 100)},
        sortBy, direction);
    const qint64 n = list->ListCount();
    QCOMPARE(n, qint64(2003));
    const auto rowItems = [&] {
        QList<LibraryContents::ItemPtr> out;
        for (qint64 row = 0; row < n; ++row)
            out << view->RowRecord(row).item;
        return out;
    };
    const auto titlesOf = [](const QList<LibraryContents::ItemPtr>& items) {
        QStringList out;
        for (const auto& item : items)
            out << item->Title;
        return out;
    };
    const auto selected = [this] {
        QStringList out = LibraryWindowFixture::SelectedTitles(*window);
        out.sort();
        return out;
    };
    const auto lentTo = [&](const LibraryContents::ItemPtr& item) {
        for (const auto& loan : doc().xBorrowRecords())
            if (loan->IsOpen() && loan->ParentItemUID == item->UniqueID)
                return loan->ParentBorrowerUID;
        return QString();
    };
    // Rows of the list's middle selected, the list scrolled to them.
    for (const qint64 row : {900, 901, 950, 1003})
        list->SetSelected(row, true);
    list->SetScrollPosition(880);
    const qint64 scroll = list->ScrollPosition();
    QVERIFY(scroll > 0);
    const QStringList selectedBefore = selected();
    QCOMPARE(selectedBefore.size(), 4);
    const QList<LibraryContents::ItemPtr> before = rowItems();

    // The items of the change, lent ones or not: from the middle of the list on, then from its top.
    const auto pick = [&](int count, bool onLoan) {
        QList<LibraryContents::ItemPtr> out;
        for (qint64 step = 0; step < n && out.size() < count; ++step) {
            const LibraryContents::ItemPtr& item = before.at((n / 2 + step * 37) % n);
            if (lentTo(item).isEmpty() != onLoan)
                out << item;
        }
        return out;
    };
    // After each step of the change: the selection and the scroll stay, and the list's own whole
    // sort from the order before the step puts every row where it stands.
    const auto stepKeepsTheWholeSortsOrder = [&](const std::function<void()>& step) {
        const QList<LibraryContents::ItemPtr> stepBefore = rowItems();
        step();
        const QList<LibraryContents::ItemPtr> after = rowItems();
        QCOMPARE(selected(), selectedBefore);
        QCOMPARE(list->ScrollPosition(), scroll);
        std::vector<int> back(static_cast<size_t>(n), 0);
        for (qint64 row = 0; row < n; ++row)
            back[size_t(row)] = int(after.indexOf(stepBefore.at(row)));
        list->ReorderRowsQOZ(back);
        QCOMPARE(titlesOf(rowItems()), titlesOf(stepBefore));
        list->Sort();
        QCOMPARE(titlesOf(after), titlesOf(rowItems()));
        QCOMPARE(selected(), selectedBefore);
    };
    if (change.startsWith(QLatin1String("rate"))) {
        const QList<qint64> rows = change.endsWith(QLatin1String("first")) ? QList<qint64>{0}
            : change.endsWith(QLatin1String("last"))                        ? QList<qint64>{n - 1}
            : change.endsWith(QLatin1String("middle"))                      ? QList<qint64>{n / 2}
                                                                            : QList<qint64>{0, n / 4, n / 2, 3 * n / 4, n - 1};
        for (const qint64 row : rows) {
            stepKeepsTheWholeSortsOrder([&] {
                const LibraryContents::ItemPtr item = view->RowRecord(row).item;
                const float old = item->RatingPersonal;
                QVERIFY(list->events.CellClick(row, 1, old >= 3 ? 10 : 80, 5));
                QVERIFY(item->RatingPersonal != old);
            });
            if (QTest::currentTestFailed())
                return;
        }
    } else if (change.startsWith(QLatin1String("check-out")) || change == QLatin1String("renewal")) {
        const bool renewal = change == QLatin1String("renewal");
        const QList<LibraryContents::ItemPtr> items = pick(change.endsWith(QLatin1String("three")) ? 3 : 1, renewal);
        QVERIFY(!items.isEmpty());
        QStringList uids;
        for (const auto& item : items)
            uids << item->UniqueID;
        const QString borrower = renewal ? lentTo(items.first()) : borrowers.at(1)->UniqueID;
        stepKeepsTheWholeSortsOrder([&] {
            wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, uids, borrower);
            QVERIFY(checkOut);
            checkOut->btnBorrow()->click();
        });
        for (const auto& item : items)
            QCOMPARE(lentTo(item), borrower);
    } else {
        const LibraryContents::ItemPtr item = pick(1, true).first();
        stepKeepsTheWholeSortsOrder([&] { window->BorrowRecord_ReturnNow({item->UniqueID}, QString()); });
        QVERIFY(lentTo(item).isEmpty());
    }
}

// The fee owed grows with the days the loans are overdue: a day later the rows that did not change
// stand in another order than the last sort left, and a return sorts the list whole again.
void tst_LoanViewsFollowLending::feesOwedSortWholeOnANewDay()
{
    const QDateTime start(QDate(2026, 12, 28), QTime(12, 0));
    QDateTime now = start;
    const auto previous = TK3BorrowRecord::SetClockQOZ([&now] { return now; });
    const auto restore = qScopeGuard([&] { TK3BorrowRecord::SetClockQOZ(previous); });
    // Due in days from the start, and the fee a day: 0, 0.5, 1 and 4 owed at the start; 20, 0.8,
    // 4 and 10 three days later.
    const struct {
        const char* title;
        int due;
        double fee;
    } loans[] = {{"Owes A", 1, 10}, {"Owes B", -5, 0.1}, {"Owes C", -1, 1}, {"Owes D", -2, 2}};
    QList<LibraryContents::ItemPtr> lent;
    for (const auto& row : loans) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = QString::fromLatin1(row.title);
        doc().AddItem(book);
        const LibraryContents::LoanPtr loan = addLoan(book, ann, start.addDays(-10));
        loan->DateDue = start.addDays(row.due);
        loan->LateFeePerDay = row.fee;
        lent << book;
    }
    SidebarListbox* list = allItemsSortedBy(
        {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("BorrowLateFeeCalculated"), 100)},
        QStringLiteral("BorrowLateFeeCalculated"), 1);
    const auto titles = [&] {
        QStringList out;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            out << window->wLibrary->RowRecord(row).item->Title;
        return out.filter(QStringLiteral("Owes "));
    };
    QCOMPARE(titles(), QStringList({"Owes A", "Owes B", "Owes C", "Owes D"}));

    now = start.addDays(3);
    window->BorrowRecord_ReturnNow({lent.at(3)->UniqueID}, QString());
    const QStringList shown = titles();
    list->Sort();
    QCOMPARE(shown, titles());
    QCOMPARE(shown, QStringList({"Owes D", "Owes B", "Owes C", "Owes A"}));
}

void tst_LoanViewsFollowLending::aViewShownFollowsTheDay_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("selected"); // the title selected before the tick; empty for none
    for (const char* view : {"Overdue", "fee owing", "All Items", "Borrowed", "borrower's name"})
        for (const char* clock : {"same day", "past midnight", "a day back", "zone across midnight"})
            for (const char* selected : {"", "Due 27", "Due 28"})
                QTest::addRow("%s, %s, %s", view, clock, *selected ? selected : "nothing selected")
                    << QString::fromLatin1(view) << QString::fromLatin1(clock) << QString::fromLatin1(selected);
}

// Forty books overdue since 1 December at 0.05 a day, and three due on 27, 28 and 29 December at
// 1.00 a day, the clock at 29 December late in the evening in London. The one-minute tick runs
// after the clock passes midnight, goes back a day, or the zone moves to Berlin, where it is the
// next day, or after a few seconds of the same day. Overdue and a smart collection on the late fee
// owing (over 0.50 and under 2.50) are built again at once: their rows are what their badges count,
// the selection stays on a row still a member, the sort chosen by a header click and the scroll
// stay. All Items, Borrowed and a smart collection on the borrower's name are not built again, and
// paint today's fees.
void tst_LoanViewsFollowLending::aViewShownFollowsTheDay()
{
    QFETCH(QString, view);
    QFETCH(QString, clock);
    QFETCH(QString, selected);
    TestSupport::LocalZone london("Europe/London");
    std::optional<TestSupport::LocalZone> berlin;
    const QDate day(2026, 12, 29);
    const bool zone = clock == QLatin1String("zone across midnight");
    // 23:30 in London, 00:30 in Berlin.
    QDateTime now = zone ? QDateTime(day, QTime(23, 30), Qt::UTC) : QDateTime(day, QTime(23, 59, 50));
    const auto previous = TK3BorrowRecord::SetClockQOZ([&now] { return now; });
    const auto restore = qScopeGuard([&] { TK3BorrowRecord::SetClockQOZ(previous); });

    const auto lend = [&](const QString& title, const QDate& due, double fee) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = title;
        doc().AddItem(book);
        const LibraryContents::LoanPtr loan = addLoan(book, ann, QDateTime(QDate(2026, 11, 20), QTime(12, 0)));
        loan->DateDue = QDateTime(due, QTime(12, 0));
        loan->LateFeePerDay = fee;
        return book;
    };
    QHash<QString, LibraryContents::ItemPtr> books;
    for (int n = 1; n <= 40; ++n)
        lend(QStringLiteral("Long overdue %1").arg(n, 2, 10, QLatin1Char('0')), QDate(2026, 12, 1), 0.05);
    for (const int due : {27, 28, 29})
        books.insert(QStringLiteral("Due %1").arg(due), lend(QStringLiteral("Due %1").arg(due), QDate(2026, 12, due), 1));
    auto owing = std::make_shared<TK3Collection>(QStringLiteral("Owing some"));
    owing->UniqueID = doc().GenerateNewUIDCollection();
    owing->SmartCollection = true;
    owing->SmartMatchAllConditions = true;
    owing->Conditions = {TK3CollectionCondition(QStringLiteral("BorrowLateFeeCalculated"), TK3CollectionCondition::GreaterThan,
                                                QStringLiteral("0.5")),
                         TK3CollectionCondition(QStringLiteral("BorrowLateFeeCalculated"), TK3CollectionCondition::LessThan,
                                                QStringLiteral("2.5"))};
    doc().AddCollection(owing);
    const QString uid = view == QLatin1String("Overdue")     ? QStringLiteral("OVERDUE")
                        : view == QLatin1String("fee owing") ? owing->UniqueID
                        : view == QLatin1String("All Items") ? QStringLiteral("MASTERLIBRARY")
                        : view == QLatin1String("Borrowed")  ? QStringLiteral("BORROWED")
                                                             : byBorrower->UniqueID;
    // The "Due" books the view lists at the start, and after the tick.
    const bool newDay = clock != QLatin1String("same day");
    const bool back = clock == QLatin1String("a day back");
    const QHash<QString, QStringList> dueAtStart = {
        {QStringLiteral("Overdue"), {"Due 27", "Due 28"}},
        {QStringLiteral("fee owing"), {"Due 27", "Due 28"}},
        {QStringLiteral("All Items"), {"Due 27", "Due 28", "Due 29"}},
        {QStringLiteral("Borrowed"), {"Due 27", "Due 28", "Due 29"}},
        {QStringLiteral("borrower's name"), {"Due 27", "Due 28", "Due 29"}},
    };
    QStringList dueAfter = dueAtStart.value(view);
    if (newDay && view == QLatin1String("Overdue"))
        dueAfter = back ? QStringList{"Due 27"} : QStringList{"Due 27", "Due 28", "Due 29"};
    if (newDay && view == QLatin1String("fee owing"))
        dueAfter = back ? QStringList{"Due 27"} : QStringList{"Due 28", "Due 29"};
    // The rows the view lists, top to bottom, sorted by title downwards as the header click left it.
    const qint64 others = view == QLatin1String("All Items") ? 3 : view == QLatin1String("Overdue") || view == QLatin1String("fee owing") ? 0 : 1;
    const auto rowsOf = [&](const QStringList& due) { return qint64(40 + due.size()) + others; };

    window->wCollections->Setup();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->FullyLoaded && window->HasDoneStep2Finalization);
    window->wCollections->SelectCollectionWithUID(uid);
    QCOMPARE(window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, uid);
    SidebarListbox* list = LibraryWindowFixture::ShowSortedBy(
        *window->wLibrary,
        {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("BorrowLateFeeCalculated"), 100)},
        QStringLiteral("Title"), 1);
    QHeaderView* header = list->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    QCOMPARE(list->ColumnSortDirection(0), qint64(-1));
    // The titles of this test's books the list shows, top to bottom, and the same sorted down.
    const auto titlesShown = [&] {
        QStringList titles;
        for (const QString& title : LibraryWindowFixture::RowTitles(*window->wLibrary))
            if (title.startsWith(QLatin1String("Due ")) || title.startsWith(QLatin1String("Long overdue ")))
                titles << title;
        return titles;
    };
    const auto sortedDown = [](QStringList titles) {
        std::sort(titles.begin(), titles.end(), std::greater<QString>());
        return titles;
    };
    QCOMPARE(list->ListCount(), rowsOf(dueAtStart.value(view)));
    QCOMPARE(titlesShown(), sortedDown(titlesShown()));
    if (!selected.isEmpty())
        window->SelectMatchingRecords({books.value(selected)->UniqueID}, {});
    list->SetScrollPosition(12);
    QCOMPARE(list->ScrollPosition(), qint64(12));

    SidebarListbox* sidebar = window->wCollections->lstCollections();
    qint64 badgeRow = -1;
    for (qint64 row = 0; row < sidebar->ListCount(); ++row)
        if (const auto collection = window->wCollections->RowCollection(row); collection && collection->UniqueID == uid)
            badgeRow = row;
    QVERIFY(badgeRow >= 0);
    QCOMPARE(sidebar->RowCountBoxValue(badgeRow).toLongLong(), list->ListCount());

    // The view's list built again, and painted, from here on: once the paints the steps so far
    // asked for are over (a short quiet), a paint comes only from what the tick asks for. Watched
    // where no build paints it anyway, once for each view and clock.
    const bool rebuilt = newDay && (view == QLatin1String("Overdue") || view == QLatin1String("fee owing"));
    const bool watchPaints = newDay && !rebuilt && selected.isEmpty();
    QSignalSpy builds(list->model(), &QAbstractItemModel::modelReset);
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    list->viewport()->installEventFilter(&painted);
    const auto removeFilter = qScopeGuard([&] { list->viewport()->removeEventFilter(&painted); });
    for (int paints = -1; watchPaints && paints != painted.paints;) {
        paints = painted.paints;
        QTest::qWait(150);
    }
    painted.paints = 0;

    if (zone)
        berlin.emplace("Europe/Berlin");
    else if (back)
        now = now.addDays(-1);
    else
        now = newDay ? QDateTime(day.addDays(1), QTime(0, 0, 5)) : QDateTime(day, QTime(23, 59, 55));
    auto* tick = window->wCollections->findChild<QTimer*>(QStringLiteral("tmrDayCheck"));
    QVERIFY(tick);
    QVERIFY(QMetaObject::invokeMethod(tick, "timeout"));

    QCOMPARE(builds.size() > 0, rebuilt);
    QCOMPARE(window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, uid);
    const qint64 rows = rowsOf(dueAfter);
    QCOMPARE(list->ListCount(), rows);
    QCOMPARE(sidebar->RowCountBoxValue(badgeRow).toLongLong(), rows);
    const bool stillSelected = !selected.isEmpty() && dueAfter.contains(selected);
    QCOMPARE(window->wLibrary->cvsHeaderBar()->TinyCaption(),
             QStringLiteral("%1 items").arg(rows) + (stillSelected ? QStringLiteral(", 1 selected") : QString()));
    QStringList due = titlesShown().filter(QStringLiteral("Due "));
    QCOMPARE(due, sortedDown(dueAfter));
    QCOMPARE(titlesShown(), sortedDown(titlesShown()));
    QCOMPARE(list->SortedColumn(), qint64(0));
    QCOMPARE(list->ColumnSortDirection(0), qint64(-1));
    QCOMPARE(LibraryWindowFixture::SelectedTitles(*window), stillSelected ? QStringList{selected} : QStringList());
    QCOMPARE(list->ScrollPosition(), qint64(12));
    // Each fee shown is today's, and a new day paints it.
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        const LibraryContents::ItemPtr item = window->wLibrary->RowRecord(row).item;
        const auto loans = doc().LoansOfItem(item->UniqueID);
        const QString owed = loans.isEmpty() ? QString() : Engine::GetPriceWithCurrency(QStringLiteral("USD"), loans.first()->CalculateOverdueFee());
        QCOMPARE(list->Cell(row, 1), owed);
    }
    if (watchPaints)
        QTRY_VERIFY(painted.paints > 0);
}

void tst_LoanViewsFollowLending::lateFeeIsStoredAsShown_data()
{
    // The fee field holds "0.00", or what "typed" types over it, all of it selected (as Tab leaves
    // it) or the cursor at its end, when the text arrives by the road: Ctrl+V, Edit > Paste, a drop
    // where the cursor stands or the keys. "shown" is the field's text at once, "left" once Tab
    // has left it; Borrow lends with that fee, and File > Save writes the loan that the file then
    // holds.
    addFeeColumns();
    QTest::addColumn<QString>("left");
    QTest::addColumn<double>("stored");
    struct Row {
        const char* name;
        const char* locale;
        bool allSelected;
        QString text;
        const char* shown;
        const char* left;
        double stored;
        const char* typed = "";
    };
    const QList<Row> rows = {
        // As the locale writes amounts, held with "." at once.
        {"de 0,50 over 0.00", "de_DE", true, QStringLiteral("0,50"), "0.50", "0.50", 0.5},
        {"de 0,50 after 0.00", "de_DE", false, QStringLiteral("0,50"), "0.50", "0.50", 0.5},
        {"en 0.50 over 0.00", "en_US", true, QStringLiteral("0.50"), "0.50", "0.50", 0.5},
        {"en 0.50 after 0.00", "en_US", false, QStringLiteral("0.50"), "0.50", "0.50", 0.5},
        // No amount: refused, the "0.00" stays.
        {"de abc over 0.00", "de_DE", true, QStringLiteral("abc"), "0.00", "0.00", 0.0},
        // A negative fee is not taken.
        {"de -0,50 over 0.00", "de_DE", true, QStringLiteral("-0,50"), "0.00", "0.00", 0.0},
        {"en -0.50 over 0.00", "en_US", true, QStringLiteral("-0.50"), "0.00", "0.00", 0.0},
        {"en (0.50) after 0.00", "en_US", false, QStringLiteral("(0.50)"), "0.00", "0.00", 0.0},
        // After a fee with its ".", no reading of the whole that takes the "." for a thousands mark.
        {"de 0,5 after 1.50 typed", "de_DE", false, QStringLiteral("0,5"), "1.50", "1.50", 1.5, "1.50"},
        {"en 0,5 after 1.50 typed", "en_US", false, QStringLiteral("0,5"), "1.50", "1.50", 1.5, "1.50"},
        {"de ,50 after 1.234 typed", "de_DE", false, QStringLiteral(",50"), "1234.50", "1234.50", 1234.5, "1.234"},
        {"de ,50 after 12 typed", "de_DE", false, QStringLiteral(",50"), "12.50", "12.50", 12.5, "12"},
    };
    for (const Row& row : rows) {
        for (const char* road : {"Ctrl+V", "Edit > Paste", "drop"}) {
            // A drop replaces nothing: it goes in beside the selected "0.00" as at its end.
            if (row.allSelected && QLatin1String(road) == QLatin1String("drop"))
                continue;
            QTest::addRow("%s, %s", row.name, road) << row.typed << row.locale << row.allSelected << row.text << road
                                                    << row.shown << row.left << row.stored;
        }
    }
    // Typed: the decimal comma key types the ".".
    QTest::newRow("de 0,25 typed over 0.00") << "" << "de_DE" << true << "0,25" << "keys" << "0.25" << "0.25" << 0.25;
    QTest::newRow("de -0,25 typed over 0.00") << "" << "de_DE" << true << "-0,25" << "keys" << "0.25" << "0.25"
                                              << 0.25;
    // Where the decimal mark is a point, the comma key types itself and the fee is read as its
    // paste would be; one that holds no amount gives back the fee held before the typing.
    QTest::newRow("en 7,50 typed over 0.00") << "" << "en_US" << true << "7,50" << "keys" << "7,50" << "7.50" << 7.5;
    QTest::newRow("en 1,234.50 typed over 0.00") << "" << "en_US" << true << "1,234.50" << "keys" << "1,234.50"
                                                 << "1234.50" << 1234.5;
    QTest::newRow("en 1,234 typed over 0.00") << "" << "en_US" << true << "1,234" << "keys" << "1,234" << "1234.00"
                                              << 1234.0;
    QTest::newRow("en 12,500 typed over 0.00") << "" << "en_US" << true << "12,500" << "keys" << "12,500"
                                               << "12500.00" << 12500.0;
    QTest::newRow("en 7.50 typed over 0.00") << "" << "en_US" << true << "7.50" << "keys" << "7.50" << "7.50" << 7.5;
    QTest::newRow("en 1,2,3 typed over 0.00") << "" << "en_US" << true << "1,2,3" << "keys" << "1,2,3" << "0.00" << 0.0;
    QTest::newRow("de 7,50 typed over 0.00") << "" << "de_DE" << true << "7,50" << "keys" << "7.50" << "7.50" << 7.5;
}

void tst_LoanViewsFollowLending::lateFeeIsStoredAsShown()
{
    QFETCH(QString, locale);
    QFETCH(QString, left);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Fees.tk3")));
    wndConfirmBorrow* checkOut = activeCheckOutOfKeptSavedIn(file);
    QVERIFY(checkOut);
    TextFieldUndo* fee = checkOut->txtLateFee();
    enterFee(fee);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(fee, Qt::Key_Tab);
    QTRY_VERIFY(!fee->HasFocus);
    QCOMPARE(fee->text(), left);
    const auto lentNow = lendAndSave(checkOut, file);
    QVERIFY(lentNow);
    QCOMPARE(lentNow->LateFeePerDay, stored);
}

// The check-out window opens with the settings' fee of 0.25; "typed" goes over all of it. Borrow
// lends after Tab or with the focus still in the field, and File > Save writes the loan. A text
// that gives no amount is refused, never read as 0: the fee of 0.25 comes back, with a beep once the
// focus leaves the field (by Tab, or as the window closes).
void tst_LoanViewsFollowLending::lateFeeTypedOverTheSettingsFee_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed"); // empty: nothing typed
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("shown"); // after Tab
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("beeps");
    const struct {
        const char* locale;
        const char* typed;
        const char* shown;
        double stored;
    } rows[] = {{"en_US", "1.234,50", "0.25", 0.25}, {"en_US", ",50", "0.25", 0.25},   {"en_US", ",", "0.25", 0.25},
                {"en_US", "0,0,0", "0.25", 0.25},    {"hi_IN", "1.234,50", "0.25", 0.25}, {"hi_IN", ",50", "0.25", 0.25},
                {"en_US", "7,50", "7.50", 7.5},      {"hi_IN", "1,234.50", "1234.50", 1234.5},
                {"en_US", "0,00", "0.00", 0.0},      {"de_DE", ",50", "0.50", 0.5},     {"de_DE", "1.299,50", "1299.50", 1299.5},
                {"en_US", "", "0.25", 0.25}};
    for (const auto& row : rows) {
        for (const bool tab : {true, false}) {
            const bool refused = *row.typed && qstrcmp(row.shown, "0.25") == 0;
            QTest::addRow("%s %s, %s", row.locale, *row.typed ? row.typed : "nothing typed",
                          tab ? "Tab" : "lent in the field")
                << row.locale << row.typed << tab << row.shown << row.stored << (refused ? 1 : 0);
        }
    }
}

void tst_LoanViewsFollowLending::lateFeeTypedOverTheSettingsFee()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, beeps);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const TestSupport::BeepCount beeped;
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), 0.25, false);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Fees.tk3")));
    wndConfirmBorrow* checkOut = activeCheckOutOfKeptSavedIn(file);
    QVERIFY(checkOut);
    TextFieldUndo* fee = checkOut->txtLateFee();
    QCOMPARE(fee->text(), QStringLiteral("0.25"));
    QVERIFY(TestSupport::FocusOn(fee, checkOut));
    if (!typed.isEmpty()) {
        QVERIFY(TestSupport::TypeOver(fee, typed, tab));
        if (tab)
            QCOMPARE(fee->text(), shown);
    }
    const auto lentNow = lendAndSave(checkOut, file);
    QVERIFY(lentNow);
    QCOMPARE(lentNow->LateFeePerDay, stored);
    QCOMPARE(beeped.count(), beeps);
}

// Each amount field, holding an amount, is given a text typed over all of it and Tab, then the
// focus again and an Undo (once or twice) by a road: the context menu's Undo, Edit > Undo or Ctrl+Z.
// The Undo brings back the text typed; where it gives no amount, the field still holds the amount
// it held when the Undo began, as its holder reads it while the text changes, and Tab gives that
// amount back with a beep: it is the one stored, never 0.
void tst_LoanViewsFollowLending::undoBackToARefusedAmountKeepsTheAmountHeld_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("held");
    QTest::addColumn<QString>("typed"); // "\b": Backspace, which empties the field
    QTest::addColumn<QString>("taken"); // the text after the Tab that follows the typing
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("undos");
    QTest::addColumn<QString>("undone");         // the text after the Undo or Undos
    QTest::addColumn<QList<double>>("readings"); // the amount read at each text change of the Undos
    QTest::addColumn<QString>("left");           // the text after Tab
    QTest::addColumn<int>("beeps");              // at that Tab
    QTest::addColumn<double>("stored");
    struct Undone {
        const char* text;       // nullptr: the amount held
        QList<double> readings; // NaN: the amount held
        const char* left;       // nullptr: the amount held
        double stored;          // NaN: the amount held
        bool beep = false;
    };
    struct Row {
        const char* locale;
        const char* typed;
        const char* taken; // nullptr: the amount held
        Undone once, twice;
    };
    const double held = qQNaN();
    const QList<Row> rows = {
        {"en_US", "1.234,50", nullptr, {"1.234,50", {held}, nullptr, held, true},
         {"1.234,5", {held, held}, nullptr, held, true}},
        {"en_US", ",50", nullptr, {",50", {held}, nullptr, held, true}, {",5", {held, held}, nullptr, held, true}},
        {"hi_IN", "1.234,50", nullptr, {"1.234,50", {held}, nullptr, held, true},
         {"1.234,5", {held, held}, nullptr, held, true}},
        // An Undo back to an amount gives that amount.
        {"en_US", "7.25", "7.25", {"7.2", {7.2}, "7.20", 7.2}, {"7.", {7.2, 7.0}, "7.00", 7.0}},
        // Back to the empty text: 0, no beep; the second Undo brings back the amount held.
        {"en_US", "\b", "0.00", {"", {0.0}, "0.00", 0.0}, {nullptr, {0.0, held}, nullptr, held}},
    };
    const auto add = [](const char* field, double amount, const Row& row, const char* road, int undos) {
        const Undone& undone = undos == 1 ? row.once : row.twice;
        const QString heldText = QString::number(amount, 'f', 2);
        const auto orHeld = [&heldText](const char* text) { return text ? QString::fromLatin1(text) : heldText; };
        QList<double> readings;
        for (const double reading : undone.readings)
            readings << (qIsNaN(reading) ? amount : reading);
        QTest::addRow("%s %s, %s %s and Tab, %s%s", field, qPrintable(heldText), row.locale,
                      *row.typed == '\b' ? "emptied" : row.typed, road, undos == 2 ? " twice" : "")
            << field << row.locale << amount << row.typed << orHeld(row.taken) << road << undos << orHeld(undone.text)
            << readings << orHeld(undone.left) << (undone.beep ? 1 : 0)
            << (qIsNaN(undone.stored) ? amount : undone.stored);
    };
    for (const char* field : amountFields()) {
        for (const char* road : {"context menu", "Edit > Undo", "Ctrl+Z"}) {
            for (const int undos : {1, 2}) {
                for (const Row& row : rows)
                    add(field, 16.99, row, road, undos);
                // A debt is held as any amount.
                if (qstrcmp(field, "txtTotalCredits") == 0)
                    add(field, -5.0, rows.first(), road, undos);
            }
        }
    }
}

void tst_LoanViewsFollowLending::undoBackToARefusedAmountKeepsTheAmountHeld()
{
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(double, held);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(QString, road);
    QFETCH(int, undos);
    QFETCH(QString, undone);
    QFETCH(QList<double>, readings);
    QFETCH(QString, left);
    QFETCH(int, beeps);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const TestSupport::BeepCount beeped;
    TextFieldUndo* amount = openAmountField(field, held);
    QVERIFY(amount);
    QVERIFY(TestSupport::TypeOver(amount, typed, true));
    QCOMPARE(amount->text(), taken);
    QVERIFY(TestSupport::FocusOn(amount, amount->window()));

    // What the holder reads at each change of the text the Undo makes.
    QList<double> read;
    const QMetaObject::Connection reading =
        connect(amount, &TextFieldUndo::TextChange, this, [&read, amount] { read << amount->AmountQOZ(); });
    const int beepsBefore = beeped.count();
    for (int undo = 0; undo < undos; ++undo) {
        if (road == QLatin1String("Ctrl+Z"))
            QTest::keyClick(amount, Qt::Key_Z, Qt::ControlModifier);
        else if (road == QLatin1String("context menu"))
            QVERIFY(chooseInContextMenu(amount, QStringLiteral("Undo")));
        else
            QVERIFY(chooseInEditMenu(QStringLiteral("EditUndo")));
    }
    disconnect(reading);
    QCOMPARE(amount->text(), undone);
    QCOMPARE(read, readings);
    QCOMPARE(beeped.count(), beepsBefore);
    // The settings take the Overdue Charge at each change.
    if (field == QLatin1String("txtGlobalLateFee"))
        QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("GlobalLateFee")), readings.last());

    leaveAndSave(amount, left, beepsBefore + beeps, beeped, stored);
}

// The roads that change an amount field's text with no key and no Undo: a paste (Edit > Paste or
// the context menu's, over all of the text) or a drop (at its end) of a text into a field emptied
// by Backspace, one showing "0.00" (an amount of 0) and one holding an amount; and Cut or Delete
// (from the Edit menu or the context menu) of part or all of the amount held. A text that gives no
// amount is refused and changes nothing; an amount is taken in the field's form. Tab then takes
// what the field shows, with no beep, and that is the amount stored.
void tst_LoanViewsFollowLending::amountPastedCutOrDeletedIsStoredAsShown_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("held");
    QTest::addColumn<bool>("emptied");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("text"); // pasted or dropped; for Cut and Delete, the part selected
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left"); // after Tab
    QTest::addColumn<double>("stored");
    // One field of each holder: the item editor's five amounts share one handling.
    for (const char* field : {"txtListPrice", "txtTotalCredits", "txtLateFee", "txtGlobalLateFee"}) {
        for (const char* road : {"Edit > Paste", "context menu Paste", "drop"}) {
            const struct {
                const char* name;
                double held;
                bool emptied;
                const char* before;
            } intos[] = {{"into an emptied field", 16.99, true, ""},
                         {"into 0.00", 0.0, false, "0.00"},
                         {"into 16.99", 16.99, false, "16.99"}};
            for (const auto& into : intos) {
                // No amount: refused, the text stays.
                for (const char* text : {"abc", ",50"}) {
                    const QString left = *into.before ? into.before : "0.00";
                    QTest::addRow("%s, en_US %s %s, %s", field, text, into.name, road)
                        << field << "en_US" << into.held << into.emptied << road << text << into.before << left
                        << left.toDouble();
                }
                // An amount as German settings write it: taken, except where it goes in after the
                // amount held, which it would make no amount.
                const bool afterHeld = into.held != 0 && !into.emptied && qstrcmp(road, "drop") == 0;
                const QString shown = afterHeld ? "16.99" : "12.50";
                QTest::addRow("%s, de_DE 12,50 %s, %s", field, into.name, road)
                    << field << "de_DE" << into.held << into.emptied << road << "12,50" << shown << shown
                    << shown.toDouble();
            }
        }
        const struct {
            const char* part;
            int start;
            int length;
            const char* shown;
            const char* left;
        } parts[] = {{"the last 9", 4, 1, "16.9", "16.90"}, {"16", 0, 2, ".99", "0.99"}, {"all of it", 0, 5, "", "0.00"}};
        for (const auto& part : parts) {
            for (const char* road : {"Edit > Cut", "context menu Cut", "Edit > Delete", "context menu Delete"}) {
                QTest::addRow("%s, %s of 16.99, %s", field, road, part.part)
                    << field << "en_US" << 16.99 << false << road
                    << QStringLiteral("%1,%2").arg(part.start).arg(part.length) << part.shown << part.left
                    << QString::fromLatin1(part.left).toDouble();
            }
        }
    }
}

void tst_LoanViewsFollowLending::amountPastedCutOrDeletedIsStoredAsShown()
{
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(double, held);
    QFETCH(bool, emptied);
    QFETCH(QString, road);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const TestSupport::BeepCount beeped;
    TextFieldUndo* amount = openAmountField(field, held);
    QVERIFY(amount);
    if (emptied)
        QVERIFY(TestSupport::TypeOver(amount, QStringLiteral("\b"), false));

    if (road.endsWith(QLatin1String("Paste"))) {
        amount->selectAll();
        QApplication::clipboard()->setText(text);
        QVERIFY(road.startsWith(QLatin1String("Edit")) ? chooseInEditMenu(QStringLiteral("EditPaste"))
                                                       : chooseInContextMenu(amount, QStringLiteral("Paste")));
    } else if (road == QLatin1String("drop")) {
        // Let go at the end of the text.
        const QString before = amount->text();
        const bool taken = TestSupport::DropTextAt(amount, int(before.size()), text);
        if (shown != before)
            QVERIFY(taken);
    } else {
        amount->setSelection(text.section(QLatin1Char(','), 0, 0).toInt(), text.section(QLatin1Char(','), 1).toInt());
        const bool cut = road.endsWith(QLatin1String("Cut"));
        if (road.startsWith(QLatin1String("Edit")))
            QVERIFY(chooseInEditMenu(cut ? QStringLiteral("EditCut") : QStringLiteral("EditClear")));
        else
            QVERIFY(chooseInContextMenu(amount, cut ? QStringLiteral("Cut") : QStringLiteral("Delete")));
    }
    QCOMPARE(amount->text(), shown);
    leaveAndSave(amount, left, 0, beeped, stored);
}

void tst_LoanViewsFollowLending::dueDateTypedIsStored_data()
{
    // The Due Date holds "held"; a click on Late Fee and Tab bring the focus into its first
    // segment, and "keys" are typed there (T: Tab). Borrow lends until that day, and File > Save
    // writes it: the date as typed, with its separators or segment by segment.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("stored");
    QTest::newRow("en_US 12/1/2026") << "en_US" << QDate(2027, 1, 5) << "12/1/2026" << QDate(2026, 12, 1);
    QTest::newRow("en_US 2/9/2027") << "en_US" << QDate(2027, 1, 12) << "2/9/2027" << QDate(2027, 2, 9);
    QTest::newRow("de_DE 01.12.2026") << "de_DE" << QDate(2027, 1, 5) << "01.12.2026" << QDate(2026, 12, 1);
    QTest::newRow("de_DE 5.1.2027") << "de_DE" << QDate(2026, 12, 12) << "5.1.2027" << QDate(2027, 1, 5);
    QTest::newRow("en_GB 29, 02, 2024") << "en_GB" << QDate(1973, 9, 9) << "29T02T2024" << QDate(2024, 2, 29);
    QTest::newRow("en_US 02, 29, 2024") << "en_US" << QDate(1973, 9, 9) << "02T29T2024" << QDate(2024, 2, 29);
    QTest::newRow("en_US 12, 1, 2026") << "en_US" << QDate(2027, 1, 5) << "12T1T2026" << QDate(2026, 12, 1);
}

void tst_LoanViewsFollowLending::dueDateTypedIsStored()
{
    QFETCH(QString, locale);
    QFETCH(QDate, held);
    QFETCH(QString, keys);
    QFETCH(QDate, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Due.tk3")));
    wndConfirmBorrow* checkOut = activeCheckOutOfKeptSavedIn(file);
    QVERIFY(checkOut);
    DateFieldQOZ* due = checkOut->txtDueDate();
    due->SetCurrentDate(QDateTime(held, QTime(12, 0)));
    TextFieldUndo* fee = checkOut->txtLateFee();
    QTest::mouseClick(fee, Qt::LeftButton);
    QTRY_VERIFY(fee->HasFocus);
    QTest::keyClick(fee, Qt::Key_Tab);
    QTRY_VERIFY(due->HasFocus);
    TestSupport::TypeWithTabs(due, keys);
    QCOMPARE(due->GetCurrentDate().date(), stored);
    const auto lentNow = lendAndSave(checkOut, file);
    QVERIFY(lentNow);
    QCOMPARE(lentNow->DateDue.date(), stored);
}

void tst_LoanViewsFollowLending::loanDefaultsFromTheSettings_data()
{
    // The settings hold "dueSetting" as GlobalDueDate and "feeSetting" as GlobalLateFee, as a file
    // edited by hand may hold them; the check-out window opens with its Late Fee showing "fee" and
    // its due date "days" from today, Borrow lends with them and File > Save writes the loan.
    // "warned": the setting the log names as unusable, "" none.
    QTest::addColumn<double>("dueSetting");
    QTest::addColumn<double>("feeSetting");
    QTest::addColumn<qint64>("days");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("warned");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("due 1e300") << 1e300 << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due -1e9") << -1e9 << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due nan") << nan << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due inf") << inf << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due -inf") << -inf << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    // Past the year 9999, and before the year 1.
    QTest::newRow("due 3000000") << 3e6 << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due -741000") << -741000.0 << 0.25 << qint64(7) << "0.25" << 0.25 << "GlobalDueDate";
    QTest::newRow("due 14, fee 0.25") << 14.0 << 0.25 << qint64(14) << "0.25" << 0.25 << "";
    QTest::newRow("due 7.9") << 7.9 << 0.25 << qint64(7) << "0.25" << 0.25 << "";
    QTest::newRow("due -3") << -3.0 << 0.25 << qint64(-3) << "0.25" << 0.25 << "";
    QTest::newRow("due 0") << 0.0 << 0.25 << qint64(0) << "0.25" << 0.25 << "";
    QTest::newRow("due 1000000") << 1e6 << 0.25 << qint64(1000000) << "0.25" << 0.25 << "";
    QTest::newRow("fee nan") << 14.0 << nan << qint64(14) << "0.00" << 0.0 << "GlobalLateFee";
    QTest::newRow("fee inf") << 14.0 << inf << qint64(14) << "0.00" << 0.0 << "GlobalLateFee";
    QTest::newRow("fee -inf") << 14.0 << -inf << qint64(14) << "0.00" << 0.0 << "GlobalLateFee";
    QTest::newRow("fee -0.5") << 14.0 << -0.5 << qint64(14) << "-0.50" << -0.5 << "";
}

void tst_LoanViewsFollowLending::loanDefaultsFromTheSettings()
{
    QFETCH(double, dueSetting);
    QFETCH(double, feeSetting);
    QFETCH(qint64, days);
    QFETCH(QString, fee);
    QFETCH(double, stored);
    QFETCH(QString, warned);
    // The program's own defaults: GlobalDueDate 7, no GlobalLateFee.
    LocalPreferences::SetupLocalDefaults();
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalDueDate"), dueSetting, false);
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), feeSetting, false);
    CorePreferences::Synchronize();
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Defaults.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    if (!warned.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("\\b%1\\b").arg(warned)));
    QTest::failOnWarning(QRegularExpression(QStringLiteral("GlobalDueDate|GlobalLateFee")));
    const QDate today = QDate::currentDate();
    wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, ann->UniqueID);
    QVERIFY(checkOut);
    QCOMPARE(checkOut->txtLateFee()->text(), fee);
    QCOMPARE(checkOut->txtDueDate()->GetCurrentDate().date(), today.addDays(days));
    QVERIFY(checkOut->btnBorrow()->isEnabled());
    const auto lentNow = lendAndSave(checkOut, file);
    QVERIFY(lentNow);
    QCOMPARE(lentNow->DateDue.date(), today.addDays(days));
    QCOMPARE(lentNow->LateFeePerDay, stored);
}

// Text from outside put into Preferences > Borrowing's Overdue Charge, then a loan: the check-out
// window's Late Fee and the loan the file holds take the charge the preferences kept. A negative
// one is refused, so the loan keeps the 2.50 stored before (or the 0 a drop went onto).
void tst_LoanViewsFollowLending::overdueChargeFromOutsideReachesTheNextLoan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("fee");
    QTest::addColumn<double>("stored");
    QTest::newRow("-1, Ctrl+V") << "-1" << "Ctrl+V" << "2.50" << 2.5;
    QTest::newRow("-5, context menu") << "-5" << "context menu" << "2.50" << 2.5;
    QTest::newRow("-0.01, drop") << "-0.01" << "drop" << "0.00" << 0.0;
    QTest::newRow("3, Ctrl+V") << "3" << "Ctrl+V" << "3.00" << 3.0;
    QTest::newRow("$4, context menu") << "$4" << "context menu" << "4.00" << 4.0;
    QTest::newRow("3, drop") << "3" << "drop" << "3.00" << 3.0;
}

void tst_LoanViewsFollowLending::overdueChargeFromOutsideReachesTheNextLoan()
{
    QFETCH(QString, text);
    QFETCH(QString, road);
    QFETCH(QString, fee);
    QFETCH(double, stored);
    NoPreferencesHost host;
    const bool drop = road == QLatin1String("drop");
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), drop ? 0.0 : 2.5, false);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Charge.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    QPointer<wndPreferences> preferences = wndPreferences::ShowPreferencesWindow(&host);
    QVERIFY(preferences);
    preferences->ChangeTitle(1, false, false);
    TextFieldUndo* charge = preferences->txtGlobalLateFee();
    QCOMPARE(charge->text(), drop ? QStringLiteral("0.00") : QStringLiteral("2.50"));
    charge->setFocus();
    charge->selectAll();
    TestSupport::PutTextFromOutside(charge, road, text, 0);
    preferences->close();
    delete preferences.data();

    wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, ann->UniqueID);
    QVERIFY(checkOut);
    QCOMPARE(checkOut->txtLateFee()->text(), fee);
    const auto lentNow = lendAndSave(checkOut, file);
    QVERIFY(lentNow);
    QCOMPARE(lentNow->LateFeePerDay, stored);
}

void tst_LoanViewsFollowLending::feePaidIsCreditedAsShown_data()
{
    // The return window takes back "Der Zauberberg", lent to Ann. Its fee field holds "0.00", or
    // what "typed" types over it, all of it selected or the cursor at its end, when the text
    // arrives by the road: Ctrl+V, Shift+Insert, Edit > Paste, the context menu, a drop where the
    // cursor stands, or the keys, which the field takes as a plain field does. "shown" is the
    // field's text; Return credits that fee to Ann, and File > Save writes her credits to the file.
    addFeeColumns();
    QTest::addColumn<double>("credited");
    struct Row {
        const char* name;
        const char* locale;
        bool allSelected;
        QString text;
        const char* shown;
        double credited;
        const char* typed = "";
    };
    const QList<Row> rows = {
        // As the locale writes amounts, held with "." at once, in place of the "0.00" it opens with.
        {"de 2,50 after 0.00", "de_DE", false, QStringLiteral("2,50"), "2.50", 2.5},
        {"de 2,50 over 0.00", "de_DE", true, QStringLiteral("2,50"), "2.50", 2.5},
        {"en 12.50 after 0.00", "en_US", false, QStringLiteral("12.50"), "12.50", 12.5},
        {"fr_CH 2,50 after 0.00", "fr_CH", false, QStringLiteral("2,50"), "2.50", 2.5},
        // A negative fee is taken: it lowers the credits.
        {"de -2,50 after 0.00", "de_DE", false, QStringLiteral("-2,50"), "-2.50", -2.5},
        {"de -2,50 over 0.00", "de_DE", true, QStringLiteral("-2,50"), "-2.50", -2.5},
        {"en (4.00) after 0.00", "en_US", false, QStringLiteral("(4.00)"), "-4.00", -4.0},
        // After a fee with its ".", no reading of the whole that takes the "." for a thousands mark.
        {"de 0,5 after 2.50 typed", "de_DE", false, QStringLiteral("0,5"), "2.50", 2.5, "2.50"},
        {"en 1.234 after 2.50 typed", "en_US", false, QStringLiteral("1.234"), "2.50", 2.5, "2.50"},
        {"de ,50 after 1.234 typed", "de_DE", false, QStringLiteral(",50"), "1234.50", 1234.5, "1.234"},
        // An amount in the amount fields' own form is the amount they read it as; where the locale
        // would read its "." as a thousands mark, it is shown in the form both read alike.
        {"de 1.500 over 0.00", "de_DE", true, QStringLiteral("1.500"), "1.50", 1.5},
        {"de 1.500 after 0.00", "de_DE", false, QStringLiteral("1.500"), "1.50", 1.5},
        {"de -1.500 over 0.00", "de_DE", true, QStringLiteral("-1.500"), "-1.50", -1.5},
        {"de .500 after 1 typed", "de_DE", false, QStringLiteral(".500"), "1.50", 1.5, "1"},
        {"de 12.50 over 0.00", "de_DE", true, QStringLiteral("12.50"), "12.50", 12.5},
        {"en 1.500 over 0.00", "en_US", true, QStringLiteral("1.500"), "1.500", 1.5},
        {"en 1.500 after 0.00", "en_US", false, QStringLiteral("1.500"), "1.500", 1.5},
        {"en 12.50 over 0.00", "en_US", true, QStringLiteral("12.50"), "12.50", 12.5},
        {"en 2,50 over 0.00", "en_US", true, QStringLiteral("2,50"), "2.50", 2.5},
    };
    for (const Row& row : rows) {
        for (const char* road : {"Ctrl+V", "Shift+Insert", "Edit > Paste", "context menu", "drop"}) {
            // A drop replaces nothing: it goes in beside the selected "0.00" as at its end.
            if (row.allSelected && QLatin1String(road) == QLatin1String("drop"))
                continue;
            QTest::addRow("%s, %s", row.name, road) << row.typed << row.locale << row.allSelected << row.text << road
                                                    << row.shown << row.credited;
        }
    }
    // Typed, the fee stays as the keys make it; left at "0.00", nothing is credited.
    QTest::newRow("en 2.50 typed over 0.00") << "" << "en_US" << true << "2.50" << "keys" << "2.50" << 2.5;
    QTest::newRow("en -1.00 typed over 0.00") << "" << "en_US" << true << "-1.00" << "keys" << "-1.00" << -1.0;
    QTest::newRow("de 2,50 typed over 0.00") << "" << "de_DE" << true << "2,50" << "keys" << "2,50" << 2.5;
    QTest::newRow("de 1.500 typed over 0.00") << "" << "de_DE" << true << "1.500" << "keys" << "1.500" << 1500.0;
    QTest::newRow("en 1.500 typed over 0.00") << "" << "en_US" << true << "1.500" << "keys" << "1.500" << 1.5;
    QTest::newRow("de 0.00 left") << "" << "de_DE" << false << "" << "keys" << "0.00" << 0.0;
}

void tst_LoanViewsFollowLending::feePaidIsCreditedAsShown()
{
    QFETCH(QString, locale);
    QFETCH(double, credited);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Credits.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    wndConfirmReturnMultipleItems* back =
        wndConfirmReturnMultipleItems::OpenReturnWindow(*window, {lent->UniqueID}, {}, QString());
    QVERIFY(back);
    back->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(back));
    TextFieldUndo* fee = back->txtFieldPaid();
    enterFee(fee);
    if (QTest::currentTestFailed())
        return;
    back->btnReturn()->click();

    // File > Save, as the menu and Ctrl+S do it; the loan and Ann's credits as the file holds them.
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QVERIFY(reread.OpenLoansOfBorrower(ann->UniqueID).isEmpty());
    const auto& borrowers = reread.xBorrowers();
    const auto annNow = std::find_if(borrowers.cbegin(), borrowers.cend(),
                                     [&](const auto& borrower) { return borrower->UniqueID == ann->UniqueID; });
    QVERIFY(annNow != borrowers.cend());
    QCOMPARE((*annNow)->PaidCredits, credited);
}

void tst_LoanViewsFollowLending::returnPressesTheLendingWindowsDefault_data()
{
    // "which": the check-out window lends "Égalité" to the chosen borrower (Ann, or none), the
    // return window takes back "Der Zauberberg". The control named by "focus" holds the focus when
    // the key is pressed; "done": the window lent or returned; "open": it is still open; "newLine":
    // Notes took the key.
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("newLine");
    struct Row {
        const char* window;
        bool chosen;
        const char* focus;
        bool done;
        bool open;
        bool newLine;
    };
    const QList<Row> rows = {
        // Borrow is pressed, as after a click on a borrower, from every control that leaves Return.
        {"borrow", true, "borrower list", true, false, false},
        {"borrow", true, "item list", true, false, false},
        {"borrow", true, "Late Fee", true, false, false},
        {"borrow", true, "Due Date", true, false, false},
        {"borrow", true, "Borrow", true, false, false},
        // Taken by the control: a new line, the search, the focused Cancel.
        {"borrow", true, "Notes", false, true, true},
        {"borrow", true, "search field", false, true, false},
        {"borrow", true, "Cancel", false, false, false},
        // Borrow is disabled with no borrower chosen.
        {"borrow", false, "item list", false, true, false},
        {"borrow", false, "Late Fee", false, true, false},
        {"return", false, "loan list", true, false, false},
        {"return", false, "Fee Paid", true, false, false},
        {"return", false, "Return", true, false, false},
        {"return", false, "Notes", false, true, true},
        {"return", false, "Cancel", false, false, false},
    };
    for (const Row& row : rows) {
        for (const auto& [name, key] : {std::pair{"Return", Qt::Key_Return}, std::pair{"Enter", Qt::Key_Enter}})
            QTest::addRow("%s, %s%s, %s", row.window, row.chosen || QLatin1String(row.window) == QLatin1String("return")
                                                          ? ""
                                                          : "no borrower, ",
                          row.focus, name)
                << row.window << row.chosen << row.focus << int(key) << row.done << row.open << row.newLine;
    }
    // Escape cancels either window: nothing lent or returned.
    QTest::newRow("borrow, borrower list, Escape") << "borrow" << true << "borrower list" << int(Qt::Key_Escape)
                                                   << false << false << false;
    QTest::newRow("borrow, Notes, Escape") << "borrow" << true << "Notes" << int(Qt::Key_Escape) << false << false
                                           << false;
    QTest::newRow("return, loan list, Escape") << "return" << false << "loan list" << int(Qt::Key_Escape) << false
                                               << false << false;
    QTest::newRow("return, Notes, Escape") << "return" << false << "Notes" << int(Qt::Key_Escape) << false << false
                                           << false;
}

void tst_LoanViewsFollowLending::returnPressesTheLendingWindowsDefault()
{
    QFETCH(QString, which);
    QFETCH(bool, chosen);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, done);
    QFETCH(bool, open);
    QFETCH(bool, newLine);
    // A second borrower, whom the search for "Ann" leaves out.
    auto bob = std::make_shared<TK3BorrowerAccount>();
    bob->UniqueID = doc().GenerateNewUIDBorrowerAccount();
    bob->FirstName = QStringLiteral("Bob");
    bob->LastName = QStringLiteral("Ray");
    doc().AddBorrower(bob);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Keys.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    QPointer<WindowQOZ> shown;
    QWidget* target = nullptr;
    TextAreaUndo* notes = nullptr;
    SidebarListbox* borrowers = nullptr;
    if (which == QLatin1String("borrow")) {
        wndConfirmBorrow* checkOut =
            wndConfirmBorrow::OpenCheckOutWindow(*window, {kept->UniqueID}, chosen ? ann->UniqueID : QString());
        QVERIFY(checkOut);
        shown = checkOut;
        QCOMPARE(checkOut->btnBorrow()->isEnabled(), chosen);
        QVERIFY(checkOut->btnBorrow()->isDefault());
        notes = checkOut->txtNotes();
        borrowers = checkOut->lstBorrowers();
        QCOMPARE(borrowers->ListCount(), 2);
        const QHash<QString, QWidget*> controls = {
            {QStringLiteral("borrower list"), checkOut->lstBorrowers()},
            {QStringLiteral("item list"), checkOut->lstItems()},
            {QStringLiteral("Late Fee"), checkOut->txtLateFee()},
            {QStringLiteral("Due Date"), checkOut->txtDueDate()},
            {QStringLiteral("Notes"), checkOut->txtNotes()},
            {QStringLiteral("search field"), checkOut->barSearch()->txtSearch()},
            {QStringLiteral("Cancel"), checkOut->btnCancel()},
            {QStringLiteral("Borrow"), checkOut->btnBorrow()},
        };
        target = controls.value(focus);
    } else {
        wndConfirmReturnMultipleItems* back =
            wndConfirmReturnMultipleItems::OpenReturnWindow(*window, {lent->UniqueID}, {}, QString());
        QVERIFY(back);
        shown = back;
        QVERIFY(back->btnReturn()->isEnabled());
        QVERIFY(back->btnReturn()->isDefault());
        notes = back->txtNotes();
        const QHash<QString, QWidget*> controls = {
            {QStringLiteral("loan list"), back->lstBorrowRecords()},
            {QStringLiteral("Fee Paid"), back->txtFieldPaid()},
            {QStringLiteral("Notes"), back->txtNotes()},
            {QStringLiteral("Cancel"), back->btnCancel()},
            {QStringLiteral("Return"), back->btnReturn()},
        };
        target = controls.value(focus);
    }
    QVERIFY(target);
    shown->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(shown));
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    if (focus == QLatin1String("search field"))
        QTest::keyClicks(target, QStringLiteral("Ann"));
    if (focus == QLatin1String("Notes"))
        QTest::keyClicks(target, QStringLiteral("shelf"));
    TestSupport::PressReturnKey(target, key);

    // Escape presses Cancel by its shortcut, which clicks after a moment.
    if (open)
        QVERIFY(shown && shown->isVisible());
    else
        QTRY_VERIFY(!shown || !shown->isVisible());
    if (newLine)
        QCOMPARE(notes->toPlainText(), QStringLiteral("shelf\n"));
    // The search ran at once (its timer waits a second): Bob is left out.
    if (focus == QLatin1String("search field") && key != Qt::Key_Escape)
        QCOMPARE(borrowers->ListCount(), 1);

    // What the window did is what File > Save writes.
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QStringList openTitles;
    for (const auto& loan : reread.OpenLoansOfBorrower(ann->UniqueID))
        openTitles << reread.ItemWithID(loan->ParentItemUID)->Title;
    openTitles.sort();
    QStringList expected{lent->Title};
    if (which == QLatin1String("borrow") && done)
        expected = QStringList{lent->Title, kept->Title};
    if (which == QLatin1String("return") && done)
        expected.clear();
    expected.sort();
    QCOMPARE(openTitles, expected);
    QVERIFY(reread.OpenLoansOfBorrower(bob->UniqueID).isEmpty());
}

void tst_LoanViewsFollowLending::returnInTheLibraryListOpensTheItemEditor_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void tst_LoanViewsFollowLending::returnInTheLibraryListOpensTheItemEditor()
{
    QFETCH(int, key);
    QStringList edited;
    wndLibrary::ChildWindowHooks().OpenItemEditor = [&](wndLibrary&, const LibraryContents::ItemPtr& copy, bool, bool) {
        edited << copy->UniqueID;
    };
    window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->SelectMatchingRecords({kept->UniqueID}, {});
    SidebarListbox* list = window->wLibrary->lstRecords();
    list->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), list);
    TestSupport::PressReturnKey(list, key);
    QCOMPARE(edited, QStringList{kept->UniqueID});
}

// The fixture's date columns, each changed by SQL to the text of a row.
namespace {

struct DateColumn {
    const char* name;
    const char* table;
    const char* set; // the UPDATE that puts ?1 into the column
    const char* read; // the SELECT of its text
};

const DateColumn kDateColumns[] = {
    {"DateBorrowed", "BorrowRecords", "UPDATE BorrowRecords SET DateBorrowed = ?",
     "SELECT DateBorrowed FROM BorrowRecords"},
    {"DateDue", "BorrowRecords", "UPDATE BorrowRecords SET DateDue = ?", "SELECT DateDue FROM BorrowRecords"},
    {"DateReturned", "BorrowRecords", "UPDATE BorrowRecords SET DateReturned = ?",
     "SELECT DateReturned FROM BorrowRecords"},
    {"DateAdded", "ItemFields",
     "UPDATE ItemFields SET Value = ? WHERE Name = 'DateAdded' AND ParentRecordUID = ?",
     "SELECT Value FROM ItemFields WHERE Name = 'DateAdded' AND ParentRecordUID = ?"},
    {"PurchasedDate", "ItemFields",
     "UPDATE ItemFields SET Value = ? WHERE Name = 'PurchasedDate' AND ParentRecordUID = ?",
     "SELECT Value FROM ItemFields WHERE Name = 'PurchasedDate' AND ParentRecordUID = ?"},
    {"Review", "ItemReviews", "UPDATE ItemReviews SET Date = ? WHERE ParentRecordUID = ?",
     "SELECT Date FROM ItemReviews WHERE ParentRecordUID = ?"},
};

const DateColumn& dateColumn(const QString& name)
{
    for (const DateColumn& column : kDateColumns)
        if (name == QLatin1String(column.name))
            return column;
    return kDateColumns[0];
}

} // namespace

void tst_LoanViewsFollowLending::storedDatesGoBackAsRead_data()
{
    // A column's text (QString() for NULL), the zone it is opened and saved in, and what happens
    // before the save: nothing, another item lent, another field of the item changed in its
    // editor, the item duplicated (the copy holds the same), or the date changed. Unchanged, the
    // text goes back as it was stored (NULL as NULL); changed, in the program's own form. While
    // the document is open, the loan is open exactly while DateReturned held no text but blanks;
    // it is overdue unless returned or without a readable lending or due date (-1: not looked at).
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("open");
    QTest::addColumn<int>("overdue");
    struct Text {
        QByteArray label;
        QString loan, item, review; // the text in a loan column, an item's date row, a review
        bool readable;
    };
    const QList<QByteArray> zones{"UTC", "Pacific/Apia", "America/New_York", "Asia/Tehran"};
    const QList<QByteArray> actions{"nothing", "another item lent", "changed", "item edited",
                                    "item duplicated"};
    for (const DateColumn& c : kDateColumns) {
        const QString column = QString::fromLatin1(c.name);
        const bool loan = QByteArray(c.table) == "BorrowRecords";
        const bool review = column == QLatin1String("Review");
        const bool returnedColumn = column == QLatin1String("DateReturned");
        const bool lendingColumn =
            column == QLatin1String("DateBorrowed") || column == QLatin1String("DateDue");
        for (const QByteArray& zone : zones) {
            QList<Text> texts{
                {"unreadable", "2026-10-32", "2024-02-30", "2024-02-30 12:00:00", false},
                {"readable", "2024-03-10", "2011-12-29T10:00:00-10:00", "2024-03-10 03:30:00", true},
            };
            // The days and times that the zone's clocks skip.
            if (zone == "Pacific/Apia")
                texts << Text{"skipped day", "2011-12-30", "2011-12-30", "2011-12-30 12:00:00", false};
            if (zone == "America/New_York" && review)
                texts << Text{"skipped time", {}, {}, "2024-03-10 02:30:00", true};
            if (zone == "Asia/Tehran")
                texts << Text{"skipped midnight", "2021-03-22", "2021-03-22", "2021-03-22 00:30:00", true};
            if (zone == "UTC") {
                texts << Text{"another form", "2024-3-10", "2024-03-10T02:30:00+0000", "2024-03-10", true};
                texts << Text{"empty", "", "", "", false};
                // Without a DateAdded row an item is one added at the opening.
                if (column != QLatin1String("DateAdded"))
                    texts << Text{"NULL", QString(), QString(), QString(), false};
            }
            for (const Text& text : texts) {
                const QString stored = loan ? text.loan : review ? text.review : text.item;
                // Another loan, an edit, a copy and a change are tried on the texts a save lost;
                // another loan on every return too.
                const bool lost = text.label == "unreadable" || text.label.startsWith("skipped")
                                  || text.label == "another form";
                for (const QByteArray& action : actions) {
                    if (action == "another item lent" && !lost && !returnedColumn)
                        continue;
                    if (action == "changed" && !lost && text.label != "NULL")
                        continue;
                    if (action.startsWith("item ") && (!lost || loan))
                        continue;
                    const bool open = !returnedColumn || stored.trimmed().isEmpty();
                    int overdue = open ? 1 : 0;
                    if (lendingColumn && !text.readable)
                        overdue = text.label == "skipped day" ? -1 : 0;
                    QTest::addRow("%s %s %s %s", c.name, text.label.constData(), zone.constData(),
                                  action.constData())
                        << column << stored << zone << QString::fromLatin1(action) << open << overdue;
                }
            }
        }
    }
}

void tst_LoanViewsFollowLending::storedDatesGoBackAsRead()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QByteArray, zone);
    QFETCH(QString, action);
    QFETCH(bool, open);
    QFETCH(int, overdue);
    const DateColumn& c = dateColumn(column);
    const TestSupport::LocalZone inZone(zone);

    // The fixture: Ann's loan of the lent book, due in the past; the book with a purchase date and
    // a review.
    const auto loan = doc().OpenLoansOfBorrower(ann->UniqueID).value(0);
    QVERIFY(loan);
    loan->DateBorrowed = QDateTime(QDate(2024, 2, 20), QTime(0, 0));
    loan->DateDue = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    lent->PurchasedDate = QDateTime(QDate(2020, 5, 6), QTime(12, 0), Qt::UTC);
    TK3RecordReview review;
    review.Title = QStringLiteral("Long");
    review.ReviewDate = QDateTime(QDate(2020, 5, 6), QTime(12, 0));
    lent->ProductReviews = {review};
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Dates.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    const QString lentUID = lent->UniqueID, keptUID = kept->UniqueID, annUID = ann->UniqueID;
    const bool loanColumn = QByteArray(c.table) == "BorrowRecords";
    const QVariantList owner = loanColumn ? QVariantList() : QVariantList{lentUID};
    {
        Database raw;
        QVERIFY(raw.open(file.nativePath()));
        const QVariant text = stored.isNull() ? QVariant() : QVariant(stored);
        QVERIFY(raw.execute(QString::fromLatin1(c.set), QVariantList{text} + owner));
        QCOMPARE(raw.selectValue(QString::fromLatin1(c.read), owner).toString(), stored);
    }

    // Opened in the window: the loan's state on the roads that list lent and overdue items.
    reopen(file);
    QCOMPARE(doc().xBorrowRecords().size(), 1);
    const auto opened = doc().xBorrowRecords().first();
    QCOMPARE(opened->IsOpen(), open);
    QCOMPARE(doc().OpenLoansOfBorrower(annUID).size(), open ? 1 : 0);
    const QString lentTitle = QStringLiteral("Der Zauberberg");
    window->wCollections->SelectCollectionWithUID(QStringLiteral("BORROWED"));
    QCOMPARE(listed().contains(lentTitle), open);
    if (overdue >= 0) {
        window->wCollections->SelectCollectionWithUID(QStringLiteral("OVERDUE"));
        QCOMPARE(listed().contains(lentTitle), overdue == 1);
        QCOMPARE(opened->IsOverdue(), overdue == 1);
    }

    QString expected = stored;
    if (action == QLatin1String("another item lent")) {
        wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(*window, {keptUID}, annUID);
        QVERIFY(checkOut);
        checkOut->btnBorrow()->click();
        QCOMPARE(doc().xBorrowRecords().size(), 2);
    } else if (action == QLatin1String("item edited")) {
        // Another field of the item changed in its editor: the editor's copy carries the text.
        LibraryItemEditors::SetHooks();
        const QPointer<wndItemDetails> editor =
            LibraryItemEditors::EditorOf(*window, doc().ItemWithID(lentUID));
        QVERIFY(editor);
        editor->txtSKU()->setText(QStringLiteral("edited"));
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QCOMPARE(doc().ItemWithID(lentUID)->SKU, QStringLiteral("edited"));
        delete editor;
    } else if (action == QLatin1String("item duplicated")) {
        window->SelectMatchingRecords({lentUID}, {});
        window->Handle_DuplicateItem();
        QCOMPARE(doc().xInventoryItems().size(), 4);
    } else if (action == QLatin1String("changed")) {
        // A date the program or the user gives is stored in the program's own form.
        const QDate day(2025, 1, 15);
        const LibraryContents::ItemPtr item = doc().ItemWithID(lentUID);
        QVERIFY(item);
        if (column == QLatin1String("DateBorrowed"))
            opened->DateBorrowed = day.startOfDay();
        else if (column == QLatin1String("DateDue"))
            opened->DateDue = day.startOfDay();
        else if (column == QLatin1String("DateReturned"))
            doc().ReturnBorrowRecord(opened, day.startOfDay(), QString());
        else if (column == QLatin1String("DateAdded"))
            item->DateAdded = QDateTime(day, QTime(12, 0), Qt::UTC);
        else if (column == QLatin1String("PurchasedDate"))
            item->PurchasedDate = QDateTime(day, QTime(12, 0), Qt::UTC);
        else
            item->ProductReviews[0].ReviewDate = QDateTime(day, QTime(12, 0));
        expected = column == QLatin1String("Review") ? QStringLiteral("2025-01-15 12:00:00")
                 : c.table == QByteArray("ItemFields") ? QStringLiteral("2025-01-15T12:00:00Z")
                                                       : QStringLiteral("2025-01-15");
        window->SetContentsChanged(true);
    }
    // File > Save, as the menu and Ctrl+S do it.
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    Database raw;
    QVERIFY(raw.open(file.nativePath()));
    const QString read =
        QString::fromLatin1(c.read) + (loanColumn ? QStringLiteral(" WHERE ParentItemUID = ?") : QString());
    QStringList owners{lentUID};
    if (action == QLatin1String("item duplicated")) {
        // The copy holds what the item holds.
        for (const auto& item : doc().xInventoryItems())
            if (item->Title == lentTitle + QStringLiteral(" copy"))
                owners << item->UniqueID;
        QCOMPARE(owners.size(), 2);
    }
    for (const QString& owner : owners) {
        const QVariant saved = raw.selectValue(read, {owner});
        QCOMPARE(saved.isNull(), expected.isNull());
        QCOMPARE(saved.toString(), expected);
    }
}

void tst_LoanViewsFollowLending::dateRowOfAnyCodeKeepsItsText_data()
{
    // An item's PurchasedDate row under a code another program may have written (a quoted code is
    // stored as text; "none": the table has no Type column), the row's Value (QString() for NULL),
    // the zone it is opened and saved in, and what happens before File > Save. Whatever the code,
    // a date that is not changed goes back as its text was read, under the writer's code 38; a
    // NULL Value leaves no row; a date changed in the editor is written in the program's form.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("saved"); // QString(): no row
    struct Text {
        const char* label;
        QString value;
        QByteArray zone;
    };
    const QList<Text> texts{
        {"no month 13", QStringLiteral("2024-13-01"), "UTC"},
        {"30 February", QStringLiteral("2024-02-30"), "UTC"},
        {"New York's skipped time", QStringLiteral("2024-03-10 02:30:00"), "America/New_York"},
        {"Samoa's skipped day", QStringLiteral("2011-12-30"), "Pacific/Apia"},
        {"own form", QStringLiteral("2024-03-10T02:30:00Z"), "UTC"},
        {"SQL day", QStringLiteral("2024-03-10"), "America/New_York"},
        {"empty", QStringLiteral(""), "UTC"},
        {"NULL", QString(), "UTC"},
    };
    for (const char* code : {"8", "'8'", "38", "7", "NULL", "none", "3", "99"}) {
        for (const Text& text : texts)
            QTest::addRow("%s %s", code, text.label) << code << text.value << text.zone << "nothing" << text.value;
    }
    for (const char* code : {"8", "'8'"}) {
        for (const Text& text : {texts.at(0), texts.at(3)}) {
            QTest::addRow("%s %s duplicated", code, text.label)
                << code << text.value << text.zone << "duplicated" << text.value;
            QTest::addRow("%s %s changed in the editor", code, text.label)
                << code << text.value << text.zone << "changed"
                << (text.zone == "UTC" ? QStringLiteral("2025-01-15T12:00:00Z")
                                       : QStringLiteral("2025-01-15T12:00:00+13:00"));
        }
    }
}

void tst_LoanViewsFollowLending::dateRowOfAnyCodeKeepsItsText()
{
    QFETCH(QString, code);
    QFETCH(QString, stored);
    QFETCH(QByteArray, zone);
    QFETCH(QString, action);
    QFETCH(QString, saved);
    const TestSupport::LocalZone inZone(zone);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Dates.tk3")));
    QString lentUID;
    if (!window) {
        // The zone's file as the first of its rows saved it.
        QVERIFY(dateFiles && dateFiles->lentOfZone.contains(zone));
        QVERIFY(QFile::copy(dateFiles->fileOf(zone), file.nativePath()));
        lentUID = dateFiles->lentOfZone.value(zone);
    } else {
        lent->PurchasedDate = QDateTime(QDate(2020, 5, 6), QTime(12, 0), Qt::UTC);
        QVERIFY(window->SaveDocument(file, false));
        lentUID = lent->UniqueID;
        if (!dateFiles)
            dateFiles = std::make_unique<DateFiles>();
        QVERIFY(dateFiles->folder.isValid());
        QVERIFY(QFile::copy(file.nativePath(), dateFiles->fileOf(zone)));
        dateFiles->lentOfZone.insert(zone, lentUID);
    }
    {
        Database raw;
        QVERIFY(raw.open(file.nativePath()));
        const QVariant text = stored.isNull() ? QVariant() : QVariant(stored);
        QVERIFY(raw.execute(QStringLiteral("UPDATE ItemFields SET Value = ?, Type = %1 WHERE ParentRecordUID = ? AND "
                                           "Name = 'PurchasedDate'").arg(code == QLatin1String("none") ? "38" : code),
                            {text, lentUID}));
        if (code == QLatin1String("none"))
            QVERIFY(raw.execute(QStringLiteral("ALTER TABLE ItemFields DROP COLUMN Type")));
        // The table's Type column takes a text code as a number: a table of another program's,
        // whose column is of text, keeps it as text.
        if (code.startsWith(QLatin1Char('\''))) {
            QVERIFY(raw.executeScript(QStringLiteral(
                "ALTER TABLE ItemFields RENAME TO Written; CREATE TABLE ItemFields AS SELECT RawID, UniqueID, "
                "ParentRecordUID, Name, Value, ValuePicture, CAST(Type AS TEXT) AS Type FROM Written; DROP TABLE Written;")));
            QCOMPARE(raw.selectValue(QStringLiteral("SELECT typeof(Type) FROM ItemFields WHERE Name = 'PurchasedDate'"))
                         .toString(),
                     QStringLiteral("text"));
        }
    }
    reopen(file);
    QStringList owners{lentUID};
    if (action == QLatin1String("duplicated")) {
        window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        window->SelectMatchingRecords({lentUID}, {});
        QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ItemDuplicate")));
        for (const auto& item : doc().xInventoryItems())
            if (item->Title == QStringLiteral("Der Zauberberg copy"))
                owners << item->UniqueID;
        QCOMPARE(owners.size(), 2);
    } else if (action == QLatin1String("changed")) {
        LibraryItemEditors::SetHooks();
        const QPointer<wndItemDetails> editor = LibraryItemEditors::EditorOf(*window, doc().ItemWithID(lentUID));
        QVERIFY(editor);
        editor->txtPurchasedDate()->SetCurrentDate(QDateTime(QDate(2025, 1, 15), QTime(12, 0)));
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        delete editor;
    }
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    Database raw;
    QVERIFY(raw.open(file.nativePath()));
    for (const QString& owner : std::as_const(owners)) {
        const QVariant row = raw.selectValue(QStringLiteral("SELECT quote(Value) || ' ' || quote(Type) FROM ItemFields "
                                                            "WHERE ParentRecordUID = ? AND Name = 'PurchasedDate'"),
                                             {owner});
        QCOMPARE(row.isNull(), saved.isNull());
        if (!saved.isNull())
            QCOMPARE(row.toString(), QStringLiteral("'%1' 38").arg(saved));
    }
}

// The library of the day's table, in Europe/London: Ann holds "Tie 28" (due 28 December, 0.75 a
// day), "Tie 27" (due 27 December, 0.50), "Ten days" (due 19 December, 0.10), "One day" (due 28
// December, 0.60) and "Due today" (due 29 December, 0.75); "Not lent", thirty shelved books and a
// movie are not lent. A smart collection of the fee owing over 0.50, and one of any field
// starting with "$1". On 29 December Tie 27 and Ten days owe $1.00, Tie 28 $0.75; on 30 December
// both ties owe $1.50, so that a sort from the day before leaves them in another order than the
// library's.
void tst_LoanViewsFollowLending::buildDayLibrary()
{
    dayLibrary = std::make_unique<DayLibrary>();
    DayLibrary& day = *dayLibrary;
    day.file = FolderItem(day.folder.filePath(QStringLiteral("Across the day.tk3")));
    day.previousClock = TK3BorrowRecord::SetClockQOZ([&day] { return day.now; });
    lent.reset();
    kept.reset();
    byBorrower.reset();
    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    addAnn();
    const auto add = [&](const QString& title, qint64 kind = TK3Record::KindBook) {
        auto item = std::make_shared<TK3Record>(kind);
        item->UniqueID = doc().GenerateNewUIDItem();
        item->Title = title;
        doc().AddItem(item);
        return item;
    };
    const struct {
        const char* title;
        int due;
        double fee;
    } loans[] = {{"Tie 28", 28, 0.75}, {"Tie 27", 27, 0.5}, {"Ten days", 19, 0.1}, {"One day", 28, 0.6}, {"Due today", 29, 0.75}};
    for (const auto& row : loans) {
        const LibraryContents::LoanPtr loan =
            addLoan(add(QString::fromLatin1(row.title)), ann, QDateTime(QDate(2026, 11, 20), QTime(12, 0)));
        loan->DateDue = QDateTime(QDate(2026, 12, row.due), QTime(12, 0));
        loan->LateFeePerDay = row.fee;
    }
    add(QStringLiteral("Not lent"));
    for (int n = 1; n <= 30; ++n)
        add(QStringLiteral("Shelf %1").arg(n, 2, 10, QLatin1Char('0')));
    add(QStringLiteral("Not a book"), TK3Record::KindMovie);
    const auto smart = [&](const QString& name, const TK3CollectionCondition& rule) {
        auto collection = std::make_shared<TK3Collection>(name);
        collection->UniqueID = doc().GenerateNewUIDCollection();
        collection->SmartCollection = true;
        collection->Conditions = {rule};
        doc().AddCollection(collection);
        return collection;
    };
    day.feeOwing = smart(QStringLiteral("Owing"), TK3CollectionCondition(QStringLiteral("BorrowLateFeeCalculated"),
                                                                         TK3CollectionCondition::GreaterThan, QStringLiteral("0.5")));
    day.anyField = smart(QStringLiteral("Any field $1"),
                         TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"),
                                                TK3CollectionCondition::StartsWith, QStringLiteral("$1")));
    // Every build of the view, whatever its display, stops the picture loaders first.
    ViewLibrary* view = window->wLibrary;
    view->KillThread_List_IconGetterHook = [&day, stop = view->KillThread_List_IconGetterHook] {
        ++day.builds;
        if (stop)
            stop();
    };
    window->wCollections->Setup();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->FullyLoaded && window->HasDoneStep2Finalization);
}

void tst_LoanViewsFollowLending::aViewShownAcrossTheDayIsTheViewOpenedAfresh_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("display"); // 0 the list, 1 the gallery, 2 the cover flow
    QTest::addColumn<QString>("reads"); // what of the view's order and search reads the day
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QStringList>("selected"); // the titles selected (in front) before the tick
    const char* displays[] = {"list", "gallery", "cover flow"};
    const auto row = [&](const char* view, int display, const char* reads, const char* clock, const QStringList& selected) {
        QTest::addRow("%s, %s, %s, %s, %s", view, displays[display], reads, clock,
                      selected.isEmpty() ? "nothing selected" : qPrintable(selected.join(QLatin1Char('+'))))
            << QString::fromLatin1(view) << display << QString::fromLatin1(reads) << QString::fromLatin1(clock) << selected;
    };
    const QStringList oneDay{QStringLiteral("One day")}, tenDays{QStringLiteral("Ten days")};
    // Views whose members do not change with the day, sorted by the fee owed or searched in it.
    for (const char* view : {"All Items", "Borrowed", "Books"})
        for (int display = 0; display < 3; ++display)
            for (const char* reads : {"fee largest first", "fee smallest first"}) {
                row(view, display, reads, "past midnight", oneDay);
                if (display == 0) {
                    row(view, display, reads, "a day back", oneDay);
                    row(view, display, reads, "London to Berlin", oneDay);
                }
            }
    // The sort a user's header clicks chose (largest first after two clicks).
    for (const char* view : {"All Items", "Borrowed"})
        for (const char* clock : {"past midnight", "a day back"})
            row(view, 0, "fee by header clicks", clock, oneDay);
    for (const char* view : {"All Items", "Borrowed"})
        for (int display = 0; display < 3; ++display)
            for (const char* reads : {"search fee 0.60", "search fee 1.2"}) {
                const QStringList selected = reads[11] == '0' ? oneDay : QStringList();
                row(view, display, reads, "past midnight", selected);
                if (display == 0)
                    row(view, display, reads, "a day back", selected);
            }
    // Nothing of theirs reads the day, or the day stays the same: nothing is built again.
    for (const char* view : {"All Items", "Borrowed", "Books"})
        for (int display = 0; display < 3; ++display)
            row(view, display, "title", "past midnight", oneDay);
    for (const char* view : {"All Items", "Borrowed"})
        row(view, 0, "search title day", "past midnight", oneDay);
    for (const char* view : {"All Items", "Overdue"})
        for (int display = 0; display < 3; ++display)
            row(view, display, "fee largest first", "same day", tenDays);
    // Views whose members change with the day: the selection on the records still members.
    for (const char* view : {"Overdue", "fee owing", "any field"})
        for (int display = 0; display < 3; ++display) {
            for (const char* clock : {"past midnight", "a day back", "London to Berlin"})
                row(view, display, "title", clock, tenDays);
            // A day back takes the record out of the view.
            row(view, display, "fee largest first", "a day back",
                {qstrcmp(view, "any field") == 0 ? QStringLiteral("Tie 27") : QStringLiteral("One day")});
            row(view, display, "fee largest first", "past midnight", {});
        }
    for (const char* view : {"Overdue", "fee owing"})
        row(view, 1, "title", "a day back", {QStringLiteral("One day"), QStringLiteral("Ten days")});
    for (int display = 0; display < 2; ++display)
        row("Overdue", display, "search fee 1.2", "past midnight", {});
}

// The view shown when the day changes (past midnight, the clock a day back, the zone moved to
// Berlin, where it is the next day), or a few seconds later on the same day, against the same view
// opened afresh then with the same records selected and the same scroll: the same rows in the
// same order, the same count line, badge, selection and scroll. A view is built again where its
// members, its order or its search read the day, and nothing else is; the library is not marked
// changed, and the search band keeps its text and scope.
void tst_LoanViewsFollowLending::aViewShownAcrossTheDayIsTheViewOpenedAfresh()
{
    QFETCH(QString, view);
    QFETCH(int, display);
    QFETCH(QString, reads);
    QFETCH(QString, clock);
    QFETCH(QStringList, selected);
    TestSupport::LocalZone london("Europe/London");
    std::optional<TestSupport::LocalZone> berlin;
    if (!dayLibrary)
        buildDayLibrary();
    QVERIFY(dayLibrary && window && window->isVisible());
    DayLibrary& day = *dayLibrary;
    const QDate date(2026, 12, 29);
    // 23:30 in London, 00:30 in Berlin.
    day.now = clock == QLatin1String("London to Berlin") ? QDateTime(date, QTime(23, 30), Qt::UTC)
                                                         : QDateTime(date, QTime(23, 59, 50));
    ViewLibrary* shown = window->wLibrary;
    auto* displays = shown->findChild<ViewLibraryDisplays*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(displays);
    SidebarListbox* list = shown->lstRecords();
    const QString uid = view == QLatin1String("All Items") ? QStringLiteral("MASTERLIBRARY")
                        : view == QLatin1String("Borrowed") ? QStringLiteral("BORROWED")
                        : view == QLatin1String("Books")    ? QStringLiteral("BOOKS")
                        : view == QLatin1String("Overdue")  ? QStringLiteral("OVERDUE")
                        : view == QLatin1String("fee owing") ? day.feeOwing->UniqueID
                                                             : day.anyField->UniqueID;
    const QString fee = QStringLiteral("BorrowLateFeeCalculated");
    const bool searched = reads.startsWith(QLatin1String("search"));
    shown->SetSearchProvider(!searched ? QString() : reads.contains(QLatin1String("fee")) ? fee : QStringLiteral("Title"));
    shown->SetSearchText(searched ? reads.section(QLatin1Char(' '), -1) : QString());
    const QString searchScope = shown->CurrentSearchProvider(), searchText = shown->SearchText();
    window->xConfigWindow.LibraryViewMode = display;
    // The view opened: from the empty Trash, so that nothing of the row before is given back.
    const auto open = [&] {
        window->wCollections->SelectCollectionWithUID(QStringLiteral("TRASH"));
        window->wCollections->SelectCollectionWithUID(uid);
    };
    open();
    QCOMPARE(shown->xCurrentlyViewedCollectionRef->UniqueID, uid);
    const bool byFee = reads.startsWith(QLatin1String("fee"));
    const bool clicked = reads == QLatin1String("fee by header clicks");
    LibraryWindowFixture::ShowSortedBy(*shown, {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(fee, 100)},
                                       byFee && !clicked ? fee : QStringLiteral("Title"),
                                       reads.contains(QLatin1String("largest")) ? -1 : 1);
    if (clicked) {
        QHeaderView* header = list->header();
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
        QCOMPARE(list->SortedColumn(), qint64(1));
        QCOMPARE(list->ColumnSortDirection(1), qint64(-1));
    }
    QCOMPARE(shown->DisplayMode(), qint64(display));
    FlowView* flow = displays->CoverFlow();
    GalleryViewCanvas* gallery = displays->Gallery();

    // What the view shows, once the cover flow has laid out its front cover.
    struct Shown {
        QStringList rows, selection;
        QString count;
        qint64 badge = -1, scroll = 0;
        // The list's sort as its header shows it.
        qint64 sortColumn = -1, sortDirection = 0;
    };
    SidebarListbox* sidebar = window->wCollections->lstCollections();
    const auto settle = [&] {
        if (display == 2) {
            (void)QTest::qWaitFor([&] { return !flow->AnimationRunning(); });
            flow->repaint();
        }
        QCoreApplication::processEvents();
    };
    const auto titles = [](const QList<LibraryRecordRef>& refs) {
        QStringList out;
        for (const LibraryRecordRef& ref : refs)
            out << (ref.item ? ref.item->Title : QString());
        return out;
    };
    const auto capture = [&] {
        settle();
        Shown now;
        now.rows = titles(shown->CurrentRecordRefs(false));
        now.selection = titles(shown->CurrentRecordRefs(true));
        now.count = shown->cvsHeaderBar()->TinyCaption();
        for (qint64 row = 0; row < sidebar->ListCount(); ++row)
            if (const auto collection = window->wCollections->RowCollection(row); collection && collection->UniqueID == uid)
                now.badge = sidebar->RowCountBoxValue(row).toLongLong();
        now.scroll = display == 0 ? list->ScrollPosition() : display == 1 ? gallery->ScrollPosition() : 0;
        now.sortColumn = list->SortedColumn();
        now.sortDirection = now.sortColumn >= 0 ? list->ColumnSortDirection(now.sortColumn) : 0;
        return now;
    };
    // The records selected, where the view shows them (the cover flow's first of them in front),
    // then the scroll.
    const auto select = [&](const QStringList& wanted, qint64 scroll) {
        const QList<LibraryRecordRef> refs = shown->CurrentRecordRefs(false);
        QStringList uids;
        qint64 front = -1;
        for (qint64 i = 0; i < refs.size(); ++i)
            if (refs.at(i).item && wanted.contains(refs.at(i).item->Title)) {
                uids << refs.at(i).item->UniqueID;
                if (front < 0)
                    front = i;
            }
        if (display == 2) {
            // As a click on the cover brings it to the front.
            if (front >= 0)
                flow->SetCurrentItem(flow->ItemAtIndex(front));
        } else if (!uids.isEmpty()) {
            window->SelectMatchingRecords(uids, {});
        }
        if (display == 0)
            list->SetScrollPosition(scroll);
        else if (display == 1)
            gallery->SetScrollPosition(scroll);
    };
    select(selected, display == 0 ? 3 : 60);
    const Shown before = capture();
    if (display != 2)
        QCOMPARE(before.selection, selected);
    else
        QCOMPARE(before.selection, selected.isEmpty() ? before.rows.mid(0, 1) : selected.mid(0, 1));
    // Saved, as a user saves it (the view's sort read back into its collection first).
    QVERIFY(window->SaveDocument(day.file, false));
    QVERIFY(!window->ContentsChanged());
    const auto fileBytes = [&day] {
        QFile file(day.file.nativePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = fileBytes();
    QVERIFY(!saved.isEmpty());
    day.builds = 0;

    const bool newDay = clock != QLatin1String("same day");
    if (clock == QLatin1String("London to Berlin"))
        berlin.emplace("Europe/Berlin");
    else if (clock == QLatin1String("a day back"))
        day.now = day.now.addDays(-1);
    else
        day.now = newDay ? QDateTime(date.addDays(1), QTime(0, 0, 5)) : QDateTime(date, QTime(23, 59, 55));
    auto* tick = window->wCollections->findChild<QTimer*>(QStringLiteral("tmrDayCheck"));
    QVERIFY(tick);
    QVERIFY(QMetaObject::invokeMethod(tick, "timeout"));
    const Shown after = capture();
    const int builds = day.builds;
    QCOMPARE(window->ContentsChanged(), false);
    QVERIFY(fileBytes() == saved);
    QCOMPARE(shown->CurrentSearchProvider(), searchScope);
    QCOMPARE(shown->SearchText(), searchText);

    open();
    // The cover flow always has a record in front: the one in front before, where still shown.
    select(display == 2 ? before.selection : selected, before.scroll);
    const Shown fresh = capture();
    QCOMPARE(after.rows, fresh.rows);
    QCOMPARE(after.count, fresh.count);
    QCOMPARE(after.badge, fresh.badge);
    QCOMPARE(after.selection, fresh.selection);
    QCOMPARE(after.scroll, fresh.scroll);
    QCOMPARE(after.sortColumn, before.sortColumn);
    QCOMPARE(after.sortDirection, before.sortDirection);
    QCOMPARE(fresh.sortColumn, before.sortColumn);
    QCOMPARE(fresh.sortDirection, before.sortDirection);
    const bool membersChange = view == QLatin1String("Overdue") || view == QLatin1String("fee owing") || view == QLatin1String("any field");
    const bool readsTheDay = membersChange || byFee || (searched && searchScope == fee);
    QCOMPARE(builds > 0, newDay && readsTheDay);
    QVERIFY(builds <= 1);

    // A build the user asks for (as a search or View > Sort By asks) gives the gallery no selection
    // back and puts the cover flow's first cover in front, as the switch of collection did.
    if (display != 0) {
        shown->Reload(true);
        const Shown reloaded = capture();
        QCOMPARE(reloaded.rows, fresh.rows);
        QCOMPARE(reloaded.selection, display == 1 ? QStringList() : fresh.rows.mid(0, 1));
    }
}

QTEST_MAIN(tst_LoanViewsFollowLending)
#include "tst_LoanViewsFollowLending.moc"

// The borrower editor on a real library window and its document: a fee paid at a return made
// from the editor's History page while the editor stays open, then a save of the editor and of
// the document.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DefaultLocale.h"
#include "LendingWindowParts.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryDocument.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ccBorrowRecordList.h"
#include "wndBorrowerDetails.h"
#include "wndConfirmReturnMultipleItems.h"
#include "wndLibrary.h"

#include <QPushButton>
#include <QtTest>

class tst_BorrowerEditorSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFeePaidWhileTheEditorIsOpenIsKept_data();
    void aFeePaidWhileTheEditorIsOpenIsKept();
    void creditsTypedKeyByKey_data();
    void creditsTypedKeyByKey();
    void closedWhileTheCreditsHaveTheFocus_data();
    void closedWhileTheCreditsHaveTheFocus();
    void undoAfterAReturn_data();
    void undoAfterAReturn();
    void undoAroundTheEditorsSave_data();
    void undoAroundTheEditorsSave();
    void aFeePaidPaysTheFeeOwedFirst_data();
    void aFeePaidPaysTheFeeOwedFirst();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    std::unique_ptr<QTemporaryDir> dir;
    FolderItem file;
    LibraryContents::BorrowerPtr ann;

    LibraryDocument& doc() { return window->Document(); }
    // Returns the borrower's one loan from the editor's History page, with the fee paid.
    void returnFromHistory(wndBorrowerDetails* editor, const QString& paid)
    {
        editor->ChangeTitle(1, false, false);
        ccBorrowRecordList* loans = editor->thisBorrowerBorrowedList();
        QCOMPARE(loans->lstBorrowRecords()->ListCount(), 1);
        loans->lstBorrowRecords()->setFocus();
        loans->lstBorrowRecords()->SetListIndex(0);
        loans->btnBorrowRecordReturn_Action();
        const QList<wndConfirmReturnMultipleItems*> returns = wndConfirmReturnMultipleItems::OpenWindows(window.get());
        QCOMPARE(returns.size(), 1);
        returns.first()->txtFieldPaid()->setText(paid);
        returns.first()->btnReturn()->click();
    }
    // The editor saved with File > Save and closed, then the document saved and read back into
    // reread.
    void saveEditorAndDocument(wndBorrowerDetails* editor, LibraryDocument& reread)
    {
        editor->HandleMenuActionQOZ(QStringLiteral("FileSave"));
        QPointer<wndBorrowerDetails> guard = editor;
        editor->close();
        QTRY_VERIFY(!guard);
        QVERIFY(window->SaveDocument(file, false));
        QVERIFY(reread.LoadFile(file));
    }
};

void tst_BorrowerEditorSave::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    auto& hooks = wndLibrary::ChildWindowHooks();
    hooks.OpenReturnWindow = [](wndLibrary& library, const QStringList& items, const QStringList& loans,
                                const QString& notes) {
        wndConfirmReturnMultipleItems::OpenReturnWindow(library, items, loans, notes);
    };
    hooks.ReloadChildWindows.append([] { wndConfirmReturnMultipleItems::ReloadAll(); });
    LibraryBorrowerEditors::SetHooks();

    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    ann = std::make_shared<TK3BorrowerAccount>();
    ann->UniqueID = doc().GenerateNewUIDBorrowerAccount();
    ann->FirstName = QStringLiteral("Ann");
    ann->PaidCredits = 2;
    doc().AddBorrower(ann);
    auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->UniqueID = doc().GenerateNewUIDItem();
    book->Title = QStringLiteral("Der Zauberberg");
    doc().AddItem(book);
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = doc().GenerateNewUIDBorrowRecord();
    loan->ParentItemUID = book->UniqueID;
    loan->ParentBorrowerUID = ann->UniqueID;
    loan->DateBorrowed = QDateTime::currentDateTime().addDays(-3);
    doc().AddBorrowRecord(loan);
    // Saved once, so that the later save is one of changes.
    dir = std::make_unique<QTemporaryDir>();
    file = FolderItem(dir->filePath(QStringLiteral("Loans.tk3")));
    QVERIFY(window->SaveDocument(file, false));
}

void tst_BorrowerEditorSave::cleanup()
{
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    for (wndConfirmReturnMultipleItems* returns : wndConfirmReturnMultipleItems::OpenWindows())
        delete returns;
    wndBorrowerDetails::SetSaveQuestionPresenter({});
    window.reset();
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    CoreBasicUI::SetMsgBoxPresenter({});
    dir.reset();
    prefs.reset();
}

void tst_BorrowerEditorSave::aFeePaidWhileTheEditorIsOpenIsKept_data()
{
    QTest::addColumn<QString>("typed"); // credits typed into the editor before the return; "" none
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("shown"); // the editor's credits after the return
    QTest::addColumn<double>("stored");
    QTest::newRow("credits untouched") << "" << "12.25" << "14.25" << 14.25;
    QTest::newRow("credits edited before the fee") << "20.00" << "12.25" << "20.00" << 32.25;
    QTest::newRow("credits typed, no fee") << "20.00" << "0.00" << "20.00" << 20.0;
}

void tst_BorrowerEditorSave::aFeePaidWhileTheEditorIsOpenIsKept()
{
    QFETCH(QString, typed);
    QFETCH(QString, paid);
    QFETCH(QString, shown);
    QFETCH(double, stored);

    window->BorrowerEdit(ann);
    const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
    QCOMPARE(editors.size(), 1);
    wndBorrowerDetails* editor = editors.first();
    QCOMPARE(editor->txtTotalCredits()->text(), QStringLiteral("2.00"));
    if (!typed.isEmpty())
        editor->txtTotalCredits()->setText(typed);

    returnFromHistory(editor, paid);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ann->PaidCredits, 2 + paid.toDouble());
    QCOMPARE(editor->txtTotalCredits()->text(), shown);
    QCOMPARE(editor->Changed(), !typed.isEmpty());

    // An edit of another field, the editor closed answering Save, the document saved.
    editor->txtPhone()->setText(QStringLiteral("555-0100"));
    wndBorrowerDetails::SetSaveQuestionPresenter(
        [](wndBorrowerDetails*) { return wndBorrowerDetails::SaveQuestionAnswer::Save; });
    QPointer<wndBorrowerDetails> guard = editor;
    editor->close();
    QTRY_VERIFY(!guard);
    QCOMPARE(ann->PaidCredits, stored);
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const auto saved = reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(ann->UniqueID));
    QCOMPARE(saved->PaidCredits, stored);
    QCOMPARE(saved->PhoneNumber, QStringLiteral("555-0100"));
}

void tst_BorrowerEditorSave::creditsTypedKeyByKey_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("keys");  // typed over the whole field
    QTest::addColumn<QString>("typed"); // the field while it has the focus
    QTest::addColumn<QString>("shown"); // the field once left
    QTest::addColumn<double>("stored");
    for (const char* locale : {"en_US", "de_DE"}) {
        QTest::addRow("debt %s", locale) << locale << "-7.25" << "-7.25" << "-7.25" << -7.25;
        QTest::addRow("credit %s", locale) << locale << "7.25" << "7.25" << "7.25" << 7.25;
        QTest::addRow("minus after %s", locale) << locale << "7-" << "7" << "7.00" << 7.0;
        QTest::addRow("second minus %s", locale) << locale << "--7.25" << "-7.25" << "-7.25" << -7.25;
        QTest::addRow("second point and letters %s", locale) << locale << "-7a.2.5" << "-7.25" << "-7.25" << -7.25;
        QTest::addRow("lone minus %s", locale) << locale << "-" << "-" << "0.00" << 0.0;
    }
    QTest::newRow("decimal comma de_DE") << "de_DE" << "-7,25" << "-7.25" << "-7.25" << -7.25;
    // Where the decimal mark is a point, the comma key types itself and the text is read as its
    // paste would be; one that holds no amount gives back the amount held before the typing.
    QTest::newRow("decimal comma en_US") << "en_US" << "7,50" << "7,50" << "7.50" << 7.5;
    QTest::newRow("debt with a decimal comma en_US") << "en_US" << "-7,50" << "-7,50" << "-7.50" << -7.5;
    QTest::newRow("grouped en_US") << "en_US" << "1,234.50" << "1,234.50" << "1234.50" << 1234.5;
    QTest::newRow("grouped whole en_US") << "en_US" << "1,234" << "1,234" << "1234.00" << 1234.0;
    QTest::newRow("grouped thousands en_US") << "en_US" << "12,500" << "12,500" << "12500.00" << 12500.0;
    QTest::newRow("no amount en_US") << "en_US" << "1,2,3" << "1,2,3" << "-2.50" << -2.5;
    QTest::newRow("no amount de_DE") << "de_DE" << "1,2,3" << "1.23" << "1.23" << 1.23;
    // No amount, whatever the plain reading would take: refused, never 0.
    for (const char* locale : {"en_US", "hi_IN"}) {
        QTest::addRow(",50 %s", locale) << locale << ",50" << ",50" << "-2.50" << -2.5;
        QTest::addRow("1.234,50 %s", locale) << locale << "1.234,50" << "1.234,50" << "-2.50" << -2.5;
        QTest::addRow("comma alone %s", locale) << locale << "," << "," << "-2.50" << -2.5;
        QTest::addRow("0,0,0 %s", locale) << locale << "0,0,0" << "0,0,0" << "-2.50" << -2.5;
        QTest::addRow("0,00 %s", locale) << locale << "0,00" << "0,00" << "0.00" << 0.0;
    }
    QTest::newRow("Indian grouping hi_IN") << "hi_IN" << "1,23,456.50" << "1,23,456.50" << "123456.50" << 123456.5;
    QTest::newRow(",50 de_DE") << "de_DE" << ",50" << ".50" << "0.50" << 0.5;
    QTest::newRow("zero en_US") << "en_US" << "0" << "0" << "0.00" << 0.0;
}

void tst_BorrowerEditorSave::creditsTypedKeyByKey()
{
    QFETCH(QString, locale);
    QFETCH(QString, keys);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale scope{QLocale(locale)};
    ann->PaidCredits = -2.5;
    window->BorrowerEdit(ann);
    const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
    QCOMPARE(editors.size(), 1);
    wndBorrowerDetails* editor = editors.first();
    editor->ChangeTitle(1, false, false);
    editor->activateWindow();
    TextFieldUndo* credits = editor->txtTotalCredits();
    QCOMPARE(credits->text(), QStringLiteral("-2.50"));
    credits->setFocus();
    QTRY_VERIFY(credits->hasFocus());
    credits->selectAll();
    QTest::keyClicks(credits, keys);
    QCOMPARE(credits->text(), typed);
    // Nothing goes before a leading minus.
    if (typed.startsWith(QLatin1Char('-'))) {
        QTest::keyClick(credits, Qt::Key_Home);
        QTest::keyClicks(credits, QStringLiteral("5-"));
        QCOMPARE(credits->text(), typed);
    }
    editor->txtFirstName()->setFocus();
    QTRY_COMPARE(credits->text(), shown);

    editor->HandleMenuActionQOZ(QStringLiteral("FileSave"));
    QCOMPARE(ann->PaidCredits, stored);
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(ann->UniqueID))->PaidCredits, stored);
}

void tst_BorrowerEditorSave::closedWhileTheCreditsHaveTheFocus_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("File > Close") << "menu";
    QTest::newRow("library window closes") << "library";
    QTest::newRow("editor deleted") << "delete";
}

// The editor goes while Total Credits is being typed into: its focus leaving on the way out must
// not reach the parts of the editor already taken down.
void tst_BorrowerEditorSave::closedWhileTheCreditsHaveTheFocus()
{
    QFETCH(QString, how);
    window->show();
    window->BorrowerEdit(ann);
    const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
    QCOMPARE(editors.size(), 1);
    QPointer<wndBorrowerDetails> editor = editors.first();
    editor->doNotSave = true;
    editor->ChangeTitle(1, false, false);
    editor->activateWindow();
    TextFieldUndo* credits = editor->txtTotalCredits();
    credits->setFocus();
    QTRY_VERIFY(credits->hasFocus());
    QTest::keyClicks(credits, QStringLiteral("5"));
    QVERIFY(credits->hasFocus());

    if (how == QLatin1String("close")) {
        editor->close();
    } else if (how == QLatin1String("menu")) {
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileClose")));
    } else if (how == QLatin1String("library")) {
        QVERIFY(window->close());
    } else {
        delete editor.data();
    }
    QTRY_VERIFY(!editor);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void tst_BorrowerEditorSave::undoAfterAReturn_data()
{
    QTest::addColumn<QString>("field");  // the field typed into and undone in: "credits" or "phone"
    QTest::addColumn<QString>("before"); // typed over the field before the return; "" nothing
    QTest::addColumn<QString>("paid");   // Fee Paid at the return
    QTest::addColumn<QString>("shown");  // Total Credits after the return
    QTest::addColumn<QString>("after");  // typed over the field after the return; "" nothing
    QTest::addColumn<QString>("undone"); // the field after one Ctrl+Z
    QTest::addColumn<double>("stored");  // the credits in the saved file
    QTest::addColumn<QString>("phone");  // the phone in the saved file
    // Ann holds 0 in credits and the phone 555-0199 when the editor opens.
    QTest::newRow("credits untouched, Undo changes nothing")
        << "credits" << "" << "16" << "16.00" << "" << "16.00" << 16.0 << "555-0199";
    QTest::newRow("credits typed after the return, Undo takes the typing back")
        << "credits" << "" << "3" << "3.00" << "5" << "3.00" << 3.0 << "555-0199";
    QTest::newRow("credits typed before the return stay, Undo takes the typing back")
        << "credits" << "5" << "16" << "5.00" << "" << "5" << 21.0 << "555-0199";
    QTest::newRow("phone typed before the return, Undo takes it back")
        << "phone" << "7" << "16" << "16.00" << "" << "555-0199" << 16.0 << "555-0199";
    QTest::newRow("phone typed after the return, Undo takes it back")
        << "phone" << "" << "16" << "16.00" << "7" << "555-0199" << 16.0 << "555-0199";
}

// A fee paid at a return made from the editor's History page is the amount Total Credits then
// starts from: an Undo takes back only what the user typed, and the file holds what the field
// shows.
void tst_BorrowerEditorSave::undoAfterAReturn()
{
    QFETCH(QString, field);
    QFETCH(QString, before);
    QFETCH(QString, paid);
    QFETCH(QString, shown);
    QFETCH(QString, after);
    QFETCH(QString, undone);
    QFETCH(double, stored);
    QFETCH(QString, phone);
    ann->PaidCredits = 0;
    ann->PhoneNumber = QStringLiteral("555-0199");
    window->show();
    window->BorrowerEdit(ann);
    const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
    QCOMPARE(editors.size(), 1);
    wndBorrowerDetails* editor = editors.first();
    TextFieldUndo* typedInto = field == QLatin1String("credits") ? editor->txtTotalCredits() : editor->txtPhone();
    const auto typeOver = [&](const QString& keys) {
        editor->ChangeTitle(field == QLatin1String("credits") ? 1 : 0, false, false);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        typedInto->setFocus();
        QTRY_VERIFY(typedInto->hasFocus());
        if (keys.isEmpty())
            return;
        QTest::keyClick(typedInto, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(typedInto, keys);
        QCOMPARE(typedInto->text(), keys);
    };
    if (!before.isEmpty()) {
        typeOver(before);
        if (QTest::currentTestFailed())
            return;
    }

    returnFromHistory(editor, paid);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(editor->txtTotalCredits()->text(), shown);

    // Back in the editor: the field clicked, typed over or not, Ctrl+Z, Tab, Ctrl+S.
    typeOver(after);
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(typedInto, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(typedInto->text(), undone);
    QTest::keyClick(typedInto, Qt::Key_Tab);
    QTRY_VERIFY(!typedInto->hasFocus());
    LibraryDocument reread;
    saveEditorAndDocument(editor, reread);
    if (QTest::currentTestFailed())
        return;
    const auto saved = reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(ann->UniqueID));
    QCOMPARE(saved->PaidCredits, stored);
    QCOMPARE(saved->PhoneNumber, phone);
    QVERIFY(reread.OpenLoansOfBorrower(ann->UniqueID).isEmpty());
}

void tst_BorrowerEditorSave::undoAroundTheEditorsSave_data()
{
    QTest::addColumn<bool>("typed");      // 5 typed over Total Credits first
    QTest::addColumn<bool>("returned");   // then a return from the History page with 16 paid
    QTest::addColumn<bool>("afterSave");  // Ctrl+Z after the editor's Save, or before it
    QTest::addColumn<bool>("untilZero");  // Ctrl+Z until 0.00 shows (a few at the most), or once
    QTest::addColumn<QString>("undone");  // Total Credits after the Ctrl+Z
    QTest::addColumn<double>("stored");   // the credits in the saved file
    // Ann holds 0 in credits when the editor opens.
    for (const bool afterSave : {false, true}) {
        for (const bool untilZero : {false, true}) {
            const char* when = afterSave ? "after the Save" : "before the Save";
            const char* times = untilZero ? "until 0.00" : "once";
            QTest::addRow("nothing typed, no return, Ctrl+Z %s, %s", when, times)
                << false << false << afterSave << untilZero << "0.00" << 0.0;
            QTest::addRow("nothing typed, a return, Ctrl+Z %s, %s", when, times)
                << false << true << afterSave << untilZero << "16.00" << 16.0;
            // The user's own typing stays undoable, after a Save too.
            QTest::addRow("5 typed, no return, Ctrl+Z %s, %s", when, times)
                << true << false << afterSave << untilZero << (untilZero ? "0.00" : "5") << (untilZero ? 0.0 : 5.0);
        }
    }
    QTest::newRow("5 typed, a return, Ctrl+Z before the Save, once") << true << true << false << false << "5" << 21.0;
    QTest::newRow("5 typed, a return, Ctrl+Z before the Save, until 0.00")
        << true << true << false << true << "0.00" << 16.0;
    // The Save shows the sum it stored, 21.00: the field's edits begin there.
    QTest::newRow("5 typed, a return, Ctrl+Z after the Save, once") << true << true << true << false << "21.00" << 21.0;
    QTest::newRow("5 typed, a return, Ctrl+Z after the Save, until 0.00")
        << true << true << true << true << "21.00" << 21.0;
}

// Every amount the editor shows as the borrower's credits (at the opening, after a return, after
// its own Save) is where an Undo of Total Credits stops: no Undo takes back a fee paid.
void tst_BorrowerEditorSave::undoAroundTheEditorsSave()
{
    QFETCH(bool, typed);
    QFETCH(bool, returned);
    QFETCH(bool, afterSave);
    QFETCH(bool, untilZero);
    QFETCH(QString, undone);
    QFETCH(double, stored);
    ann->PaidCredits = 0;
    window->show();
    window->BorrowerEdit(ann);
    const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
    QCOMPARE(editors.size(), 1);
    wndBorrowerDetails* editor = editors.first();
    TextFieldUndo* credits = editor->txtTotalCredits();
    const auto clickCredits = [&] {
        editor->ChangeTitle(1, false, false);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        QTest::mouseClick(credits, Qt::LeftButton);
        QTRY_VERIFY(credits->hasFocus());
    };
    const auto leaveCredits = [&] {
        QTest::keyClick(credits, Qt::Key_Tab);
        QTRY_VERIFY(!credits->hasFocus());
    };
    if (typed) {
        clickCredits();
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(credits, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(credits, QStringLiteral("5"));
        leaveCredits();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(credits->text(), QStringLiteral("5.00"));
    }
    if (returned) {
        returnFromHistory(editor, QStringLiteral("16"));
        if (QTest::currentTestFailed())
            return;
    }
    if (afterSave) {
        editor->HandleMenuActionQOZ(QStringLiteral("FileSave"));
        QCOMPARE(ann->PaidCredits, (typed ? 5.0 : 0.0) + (returned ? 16.0 : 0.0));
    }

    clickCredits();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(credits, Qt::Key_Z, Qt::ControlModifier);
    for (int more = 0; untilZero && more < 5 && credits->text() != QLatin1String("0.00"); ++more)
        QTest::keyClick(credits, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(credits->text(), undone);
    leaveCredits();
    if (QTest::currentTestFailed())
        return;
    LibraryDocument reread;
    saveEditorAndDocument(editor, reread);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(ann->UniqueID))->PaidCredits, stored);
}

void tst_BorrowerEditorSave::aFeePaidPaysTheFeeOwedFirst_data()
{
    // Cleo (credits 0.00) returns her loans with the fee paid, from her editor's History page or
    // with Borrow > Mark as Returned... on the items selected in the library. "overdue" is 4 days
    // overdue at 0.25 a day, owing 1.00; "not overdue" is due in two days at 0.25; "three" are the
    // overdue loan, the one not overdue and one without a due date, all ticked. The fee is paid on
    // each loan. "fees" and "due" are the editor's Total Fees and Total Due after the return.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("loans");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<double>("credits");
    QTest::addColumn<QString>("due");
    struct Row {
        const char* name;
        const char* loans;
        const char* paid;
        double credits;
        const char* due;
    };
    const QList<Row> rows = {
        {"nothing paid", "overdue", "0.00", 0.0, "$0.00"},
        {"less than owed", "overdue", "0.50", 0.0, "$0.00"},
        {"what is owed", "overdue", "1.00", 0.0, "$0.00"},
        {"more than owed", "overdue", "1.50", 0.5, "$0.50"},
        {"negative", "overdue", "-1.00", -1.0, "$-1.00"},
        {"empty", "overdue", "", 0.0, "$0.00"},
        {"letters", "overdue", "abc", 0.0, "$0.00"},
        {"not overdue", "not overdue", "2.50", 2.5, "$2.50"},
        {"three, one overdue", "three", "1.50", 3.5, "$3.50"},
        {"three, less than owed", "three", "0.50", 1.0, "$1.00"},
    };
    for (const char* road : {"History page", "Mark as Returned"}) {
        for (const Row& row : rows)
            QTest::addRow("%s, %s", row.name, road) << road << row.loans << row.paid << row.credits << row.due;
    }
}

void tst_BorrowerEditorSave::aFeePaidPaysTheFeeOwedFirst()
{
    QFETCH(QString, road);
    QFETCH(QString, loans);
    QFETCH(QString, paid);
    QFETCH(double, credits);
    QFETCH(QString, due);
    const TestSupport::DefaultLocale scope{QLocale(QStringLiteral("en_US"))};
    auto cleo = std::make_shared<TK3BorrowerAccount>();
    cleo->UniqueID = doc().GenerateNewUIDBorrowerAccount();
    cleo->FirstName = QStringLiteral("Cleo");
    doc().AddBorrower(cleo);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList items;
    const auto lend = [&](const QString& title, const QDateTime& dueDate) {
        auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
        book->UniqueID = doc().GenerateNewUIDItem();
        book->Title = title;
        doc().AddItem(book);
        items.append(book->UniqueID);
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->UniqueID = doc().GenerateNewUIDBorrowRecord();
        loan->ParentItemUID = book->UniqueID;
        loan->ParentBorrowerUID = cleo->UniqueID;
        loan->DateBorrowed = now.addDays(-20);
        loan->DateDue = dueDate;
        loan->LateFeePerDay = 0.25;
        doc().AddBorrowRecord(loan);
    };
    if (loans != QLatin1String("not overdue"))
        lend(QStringLiteral("Overdue"), now.addDays(-4));
    if (loans != QLatin1String("overdue"))
        lend(QStringLiteral("Due Soon"), now.addDays(2));
    if (loans == QLatin1String("three"))
        lend(QStringLiteral("Undated"), QDateTime());
    const FolderItem fees(dir->filePath(QStringLiteral("Fees.tk3")));
    QVERIFY(window->SaveDocument(fees, false));

    const auto openEditor = [&]() -> wndBorrowerDetails* {
        window->BorrowerEdit(cleo);
        const QList<wndBorrowerDetails*> editors = wndBorrowerDetails::OpenWindows(window.get());
        return editors.size() == 1 ? editors.first() : nullptr;
    };
    const auto enterFeeAndReturn = [&] {
        const QList<wndConfirmReturnMultipleItems*> returns = wndConfirmReturnMultipleItems::OpenWindows(window.get());
        QCOMPARE(returns.size(), 1);
        QCOMPARE(returns.first()->lstBorrowRecords()->ListCount(), qint64(items.size()));
        returns.first()->txtFieldPaid()->setText(paid);
        returns.first()->btnReturn()->click();
    };
    wndBorrowerDetails* editor = nullptr;
    if (road == QLatin1String("History page")) {
        editor = openEditor();
        QVERIFY(editor);
        if (loans == QLatin1String("overdue")) {
            QCOMPARE(editor->lblTotalFees()->text(), QStringLiteral("$1.00"));
            QCOMPARE(editor->lblTotalDue()->text(), QStringLiteral("$-1.00"));
        }
        editor->ChangeTitle(1, false, false);
        SidebarListbox* history = editor->thisBorrowerBorrowedList()->lstBorrowRecords();
        QCOMPARE(history->ListCount(), qint64(items.size()));
        history->setFocus();
        for (qint64 row = 0; row < history->ListCount(); ++row)
            history->SetSelected(row, true);
        editor->thisBorrowerBorrowedList()->btnBorrowRecordReturn_Action();
        enterFeeAndReturn();
    } else {
        window->xConfigWindow.LibraryViewMode = 0; // the list
        window->wCollections->Setup();
        window->wCollections->SelectCollectionWithUID(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* list = window->wLibrary->lstRecords();
        list->SetMultipleSelection(true);
        list->SetSelectedRowIndex(-1);
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            const LibraryRecordRef ref = window->wLibrary->RowRecord(row);
            if (ref.item && items.contains(ref.item->UniqueID))
                list->SetSelected(row, true);
        }
        QCOMPARE(window->GetCurrentItemRefs(true).size(), items.size());
        QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowMarkAsBorrowed")));
        enterFeeAndReturn();
        editor = openEditor();
        QVERIFY(editor);
    }
    if (QTest::currentTestFailed())
        return;
    QVERIFY(doc().OpenLoansOfBorrower(cleo->UniqueID).isEmpty());
    QCOMPARE(cleo->PaidCredits, credits);
    QCOMPARE(editor->txtTotalCredits()->text(), LendingWindowParts::AmountText(credits));
    QCOMPARE(editor->lblTotalFees()->text(), QStringLiteral("$0.00"));
    QCOMPARE(editor->lblTotalDue()->text(), due);

    QVERIFY(window->SaveDocument(fees, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(fees));
    QVERIFY(reread.OpenLoansOfBorrower(cleo->UniqueID).isEmpty());
    QCOMPARE(reread.xBorrowers().at(reread.ReturnBorrowerArrayPosFromUID(cleo->UniqueID))->PaidCredits, credits);
}

QTEST_MAIN(tst_BorrowerEditorSave)
#include "tst_BorrowerEditorSave.moc"

// The borrower editor on a small library in memory: loading, the totals, the credits field as
// typed and as saved, saving a new and an existing borrower, and the question before closing.

#include "Bounded.h"
#include "CoreBasicUI.h"
#include "FileDialogPresenter.h"
#include "UtilityButtonBar.h"
#include "CorePreferences.h"
#include "Database.h"
#include "DefaultLocale.h"
#include "LendingTestLibrary.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TextAreaUndo.h"
#include "TextDrop.h"
#include "TextFieldUndo.h"
#include "ccBorrowRecordList.h"
#include "wndBorrowerDetails.h"
#include "wndConfirmBorrow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QDateTime kNow(QDate(2024, 3, 10), QTime(15, 30));

// Ann: credits 0; an open loan three days overdue at $1.00 a day, one not yet due, one returned
// late, one undated, and one of an item no longer in the library.
struct Ledger {
    LendingTestLibrary lib;
    std::shared_ptr<TK3BorrowerAccount> ann;
    Ledger()
    {
        ann = lib.addBorrower(QStringLiteral("ANN"), QStringLiteral("Ann"), QStringLiteral("Lee"));
        lib.addItem(QStringLiteral("A"), QStringLiteral("Alpha"));
        lib.addItem(QStringLiteral("B"), QStringLiteral("Beta"));
        lib.addItem(QStringLiteral("C"), QStringLiteral("Gamma"));
        lib.addLoan(QStringLiteral("L1"), QStringLiteral("A"), QStringLiteral("ANN"), kNow.addDays(-3))->LateFeePerDay = 1;
        lib.addLoan(QStringLiteral("L2"), QStringLiteral("B"), QStringLiteral("ANN"), kNow.addDays(5))->LateFeePerDay = 1;
        lib.addLoan(QStringLiteral("L3"), QStringLiteral("C"), QStringLiteral("ANN"), kNow.addDays(-30), true)->LateFeePerDay = 1;
        auto undated = lib.addLoan(QStringLiteral("L4"), QStringLiteral("C"), QStringLiteral("ANN"));
        undated->DateBorrowed = QDateTime();
        lib.addLoan(QStringLiteral("L5"), QStringLiteral("GONE"), QStringLiteral("ANN"), kNow.addDays(2));
    }
    wndBorrowerDetails* edit()
    {
        return wndBorrowerDetails::OpenBorrowerEditor(lib, std::make_shared<TK3BorrowerAccount>(ann.get()), false);
    }
};

// The editor's credits field on its page, holding the focus; none where it never gets it.
TextFieldUndo* focusedCredits(wndBorrowerDetails* editor)
{
    editor->ChangeTitle(1, false, false);
    editor->activateWindow();
    TextFieldUndo* credits = editor->txtTotalCredits();
    credits->setFocus();
    return QTest::qWaitFor([credits] { return credits->hasFocus(); }) ? credits : nullptr;
}

} // namespace

class tst_wndBorrowerDetails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsTheBorrower();
    void totals_data();
    void totals();
    void feesThatAreNoNumberAreLeftOut_data();
    void feesThatAreNoNumberAreLeftOut();
    void creditsAreNotRewrittenWhileTyped();
    void creditsSurviveEveryLocale();
    void pastedCreditsKeepTheirPoint_data();
    void pastedCreditsKeepTheirPoint();
    void savingANewBorrowerAddsACopy();
    void dontSaveLeavesTheLibraryAlone();
    void theSaveQuestion_data();
    void theSaveQuestion();
    void historyFilters();
    void fileSaveFollowsTheChangedMark();
    void pictureChosenMustBeAFile_data();
    void pictureChosenMustBeAFile();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> mPrefs;
    wndBorrowerDetails::SaveQuestionAnswer mAnswer = wndBorrowerDetails::SaveQuestionAnswer::Cancel;
    int mQuestions = 0;
};

void tst_wndBorrowerDetails::init()
{
    mPrefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    TK3BorrowRecord::SetClockQOZ([] { return kNow; });
    mQuestions = 0;
    wndBorrowerDetails::SetSaveQuestionPresenter([this](wndBorrowerDetails*) {
        ++mQuestions;
        return mAnswer;
    });
}

void tst_wndBorrowerDetails::cleanup()
{
    for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
        editor->doNotSave = true;
        delete editor;
    }
    for (wndConfirmBorrow* window : wndConfirmBorrow::OpenWindows())
        delete window;
    wndBorrowerDetails::SetSaveQuestionPresenter({});
    CoreBasicUI::SetMsgBoxPresenter({});
    TK3BorrowRecord::SetClockQOZ({});
    QLocale::setDefault(QLocale::c());
    mPrefs.reset();
}

void tst_wndBorrowerDetails::loadsTheBorrower()
{
    Ledger ledger;
    ledger.ann->City = QStringLiteral("Cork");
    ledger.ann->PaidCredits = 12.5;
    wndBorrowerDetails* editor = ledger.edit();
    QCOMPARE(editor->txtFirstName()->text(), QStringLiteral("Ann"));
    QCOMPARE(editor->txtCity()->text(), QStringLiteral("Cork"));
    QCOMPARE(editor->txtTotalCredits()->text(), QStringLiteral("12.50"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Ann Lee's Info[*]"));
    QVERIFY(!editor->Changed());
    editor->ChangeTitle(1, true, false);
    QCOMPARE(editor->CurrentPageQOZ(), 1);
    QCOMPARE(editor->windowTitle(), QStringLiteral("Ann Lee's History[*]"));
    editor->txtLastName()->setText(QString());
    QCOMPARE(editor->windowTitle(), QStringLiteral("Ann's History[*]"));
    QVERIFY(editor->Changed());
    // Edit brings the open editor forward rather than a second one.
    QVERIFY(wndBorrowerDetails::BringBorrowerEditorForward(ledger.lib, QStringLiteral("ann")));
    QCOMPARE(wndBorrowerDetails::OpenWindows().size(), 1);
}

void tst_wndBorrowerDetails::totals_data()
{
    QTest::addColumn<double>("credits");
    QTest::addColumn<double>("feePerDay");
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("due");
    QTest::newRow("three days at $1.00, no credits") << 0.0 << 1.0 << "$3.00" << "$-3.00";
    QTest::newRow("three days at $0.25, credits 0") << 0.0 << 0.25 << "$0.75" << "$-0.75";
    QTest::newRow("credits cover the fees") << 5.0 << 1.0 << "$3.00" << "$2.00";
}

void tst_wndBorrowerDetails::totals()
{
    QFETCH(double, credits);
    QFETCH(double, feePerDay);
    QFETCH(QString, fees);
    QFETCH(QString, due);
    Ledger ledger;
    ledger.ann->PaidCredits = credits;
    ledger.lib.doc.xBorrowRecords().first()->LateFeePerDay = feePerDay;
    wndBorrowerDetails* editor = ledger.edit();
    QCOMPARE(editor->lblTotalFees()->text(), fees);
    QCOMPARE(editor->lblTotalDue()->text(), due);
}

void tst_wndBorrowerDetails::feesThatAreNoNumberAreLeftOut_data()
{
    QTest::addColumn<QString>("stored"); // the three-day loan's LateFeePerDay as its file holds it
    QTest::addColumn<QString>("fees");
    QTest::addColumn<QString>("due");
    // Beside it, a loan four days overdue at $0.25 a day.
    QTest::newRow("1e999, read as infinity") << "1e999" << "$1.00" << "$-1.00";
    QTest::newRow("-1e999") << "-1e999" << "$1.00" << "$-1.00";
    QTest::newRow("0") << "0" << "$1.00" << "$-1.00";
    QTest::newRow("1") << "1" << "$4.00" << "$-4.00";
}

// A loan's fee that is no number (its file edited by hand or written elsewhere) is left out of
// the totals; the other loans' fees still show.
void tst_wndBorrowerDetails::feesThatAreNoNumberAreLeftOut()
{
    QFETCH(QString, stored);
    QFETCH(QString, fees);
    QFETCH(QString, due);
    Ledger ledger;
    ledger.lib.addItem(QStringLiteral("D"), QStringLiteral("Delta"));
    auto late = ledger.lib.addLoan(QStringLiteral("L6"), QStringLiteral("D"), QStringLiteral("ANN"), kNow.addDays(-4));
    late->LateFeePerDay = 0.25;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FolderItem file(dir.filePath(QStringLiteral("Fees.tk3")));
    QVERIFY(ledger.lib.doc.WriteDocumentFile(file, {}, false));
    {
        Database raw;
        QVERIFY(raw.open(file.path()));
        // As SQL reads the literal: 1e999 is stored as infinity.
        QVERIFY(raw.execute(
            QStringLiteral("UPDATE BorrowRecords SET LateFeePerDay = %1 WHERE UniqueID = 'L1'").arg(stored)));
    }
    QVERIFY(ledger.lib.doc.LoadFile(file));
    LibraryDocument& doc = ledger.lib.doc;
    const auto ann = doc.xBorrowers().at(doc.ReturnBorrowerArrayPosFromUID(QStringLiteral("ANN")));
    const auto loan = doc.xBorrowRecords().at(doc.ReturnBorrowRecordArrayPosFromUID(QStringLiteral("L1")));
    QCOMPARE(loan->LateFeePerDay, stored.toDouble());
    wndBorrowerDetails* editor =
        wndBorrowerDetails::OpenBorrowerEditor(ledger.lib, std::make_shared<TK3BorrowerAccount>(ann.get()), false);
    QCOMPARE(editor->lblTotalFees()->text(), fees);
    QCOMPARE(editor->lblTotalDue()->text(), due);
}

void tst_wndBorrowerDetails::creditsAreNotRewrittenWhileTyped()
{
    Ledger ledger;
    wndBorrowerDetails* editor = ledger.edit();
    TextFieldUndo* credits = focusedCredits(editor);
    QVERIFY(credits);
    credits->selectAll();
    QTest::keyClicks(credits, QStringLiteral("12"));
    QCOMPARE(credits->text(), QStringLiteral("12"));
    QCOMPARE(editor->lblTotalDue()->text(), QStringLiteral("$9.00")); // the totals follow at once
    QVERIFY(editor->Changed());
    // Saved from the focused field (File > Save), the amount is stored to the cent.
    credits->setText(QStringLiteral("7.5"));
    editor->HandleMenuActionQOZ(QStringLiteral("FileSave"));
    QCOMPARE(ledger.ann->PaidCredits, 7.5);
    QCOMPARE(credits->text(), QStringLiteral("7.5"));
    // Once editing ends the field takes its two-decimal form.
    editor->txtFirstName()->setFocus();
    QTRY_COMPARE(credits->text(), QStringLiteral("7.50"));
    // A negative amount set in the field is saved as such.
    credits->setText(QStringLiteral("-4"));
    editor->SaveItem();
    QCOMPARE(ledger.ann->PaidCredits, -4.0);
}

void tst_wndBorrowerDetails::creditsSurviveEveryLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Ledger ledger;
    ledger.ann->PaidCredits = 12.5;
    wndBorrowerDetails* editor = ledger.edit();
    QCOMPARE(editor->txtTotalCredits()->text(), QStringLiteral("12.50"));
    editor->SaveItem();
    QCOMPARE(ledger.ann->PaidCredits, 12.5);
    ledger.ann->PaidCredits = -4;
    wndBorrowerDetails* second = ledger.edit();
    QCOMPARE(second->txtTotalCredits()->text(), QStringLiteral("-4.00"));
    second->SaveItem();
    QCOMPARE(ledger.ann->PaidCredits, -4.0);
}

void tst_wndBorrowerDetails::pastedCreditsKeepTheirPoint_data()
{
    // Under German settings the credits field holds "before" with length characters selected from
    // start when the text arrives by Ctrl+V, or by a drop where the cursor stands (the field then
    // holds "before" without the selection); the borrower is saved with what it shows.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("shown");
    for (const char* road : {"Ctrl+V", "drop"}) {
        QTest::addRow("0,5 after 16.99, %s", road) << "16.99" << 5 << 0 << "0,5" << road << "16.99";
        QTest::addRow(",50 after 1.234, %s", road) << "1.234" << 5 << 0 << ",50" << road << "1234.50";
    }
    QTest::newRow("-2,50 over the whole 16.99, Ctrl+V") << "16.99" << 0 << 5 << "-2,50" << "Ctrl+V" << "-2.50";
}

void tst_wndBorrowerDetails::pastedCreditsKeepTheirPoint()
{
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, road);
    QFETCH(QString, shown);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::German, QLocale::Germany)};
    Ledger ledger;
    wndBorrowerDetails* editor = ledger.edit();
    TextFieldUndo* credits = focusedCredits(editor);
    QVERIFY(credits);
    if (road == QLatin1String("drop")) {
        credits->setText(QString(before).remove(start, length));
        QCOMPARE(TestSupport::DropTextAt(credits, start, pasted), shown != credits->text());
    } else {
        credits->setText(before);
        credits->setSelection(start, length);
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(credits, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(credits->text(), shown);
    editor->SaveItem();
    QCOMPARE(ledger.ann->PaidCredits, shown.toDouble());
}

void tst_wndBorrowerDetails::savingANewBorrowerAddsACopy()
{
    Ledger ledger;
    // A loan that lost its borrower's ID is no loan of a borrower that has none yet.
    ledger.lib.addLoan(QStringLiteral("L6"), QStringLiteral("B"), QString(), kNow.addDays(1));
    wndConfirmBorrow* checkOut = wndConfirmBorrow::OpenCheckOutWindow(ledger.lib, {QStringLiteral("A")}, QString());
    wndBorrowerDetails* editor =
        wndBorrowerDetails::OpenBorrowerEditor(ledger.lib, std::make_shared<TK3BorrowerAccount>(), true);
    SidebarListbox* history = editor->thisBorrowerBorrowedList()->lstBorrowRecords();
    QCOMPARE(history->ListCount(), 0);
    editor->txtFirstName()->setText(QStringLiteral("Bo"));
    editor->txtTotalCredits()->setText(QStringLiteral("5.25"));
    editor->SaveItem();
    QCOMPARE(ledger.lib.doc.xBorrowers().size(), 2);
    const auto stored = ledger.lib.doc.xBorrowers().last();
    QCOMPARE(stored->FirstName, QStringLiteral("Bo"));
    QCOMPARE(stored->PaidCredits, 5.25);
    QVERIFY(!stored->UniqueID.isEmpty());
    QCOMPARE(editor->xBorrowerCopy->UniqueID, stored->UniqueID); // Edit finds this editor again
    QVERIFY(editor->xBorrowerCopy != stored);
    QVERIFY(ledger.lib.changed);
    QVERIFY(!editor->Changed());
    // The library refreshes every check-out window; the new borrower is selected in them.
    checkOut->ReloadDetails();
    checkOut->SelectBorrowerUID(QString());
    wndConfirmBorrow::SelectBorrowerInWindowsOf(ledger.lib, stored->UniqueID);
    QCOMPARE(checkOut->lstBorrowers()->Cell(checkOut->lstBorrowers()->SelectedRowIndex(), 0), QStringLiteral("Bo"));
    // A second save changes the stored borrower, adding none.
    editor->txtLastName()->setText(QStringLiteral("Diddley"));
    editor->SaveItem();
    QCOMPARE(ledger.lib.doc.xBorrowers().size(), 2);
    QCOMPARE(stored->LastName, QStringLiteral("Diddley"));
    QVERIFY(wndBorrowerDetails::BringBorrowerEditorForward(ledger.lib, stored->UniqueID));
}

void tst_wndBorrowerDetails::dontSaveLeavesTheLibraryAlone()
{
    // After a first save, a new picture and "Don't Save" must leave the library's borrower as
    // it was saved.
    Ledger ledger;
    wndBorrowerDetails* editor =
        wndBorrowerDetails::OpenBorrowerEditor(ledger.lib, std::make_shared<TK3BorrowerAccount>(), true);
    editor->txtFirstName()->setText(QStringLiteral("Cy"));
    editor->SaveItem();
    const auto stored = ledger.lib.doc.xBorrowers().last();
    ledger.lib.changed = false;
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    PictureWellHost::HandlePasteImage(picture, editor);
    editor->txtFirstName()->setText(QStringLiteral("Cyril"));
    QVERIFY(editor->Changed());
    mAnswer = wndBorrowerDetails::SaveQuestionAnswer::DontSave;
    QPointer<wndBorrowerDetails> guard = editor;
    editor->close();
    QCOMPARE(mQuestions, 1);
    QTRY_VERIFY(!guard);
    QVERIFY(stored->UserIcon().isNull());
    QCOMPARE(stored->FirstName, QStringLiteral("Cy"));
    QVERIFY(!ledger.lib.changed);
    // The same with an existing borrower.
    wndBorrowerDetails* existing = ledger.edit();
    PictureWellHost::HandlePasteImage(picture, existing);
    existing->close();
    QVERIFY(ledger.ann->UserIcon().isNull());
}

void tst_wndBorrowerDetails::theSaveQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("save") << int(wndBorrowerDetails::SaveQuestionAnswer::Save) << false << "Annie";
    QTest::newRow("don't save") << int(wndBorrowerDetails::SaveQuestionAnswer::DontSave) << false << "Ann";
    QTest::newRow("cancel") << int(wndBorrowerDetails::SaveQuestionAnswer::Cancel) << true << "Ann";
}

void tst_wndBorrowerDetails::theSaveQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, stillOpen);
    QFETCH(QString, storedName);
    Ledger ledger;
    QPointer<wndBorrowerDetails> editor = ledger.edit();
    editor->close(); // unchanged: no question
    QCOMPARE(mQuestions, 0);
    QTRY_VERIFY(!editor);
    editor = ledger.edit();
    editor->txtFirstName()->setText(QStringLiteral("Annie"));
    mAnswer = wndBorrowerDetails::SaveQuestionAnswer(answer);
    editor->close();
    QCOMPARE(mQuestions, 1);
    QCOMPARE(ledger.ann->FirstName, storedName);
    if (stillOpen) {
        QVERIFY(editor && editor->isVisible());
        QVERIFY(editor->Changed());
    } else {
        QTRY_VERIFY(!editor);
    }
}

void tst_wndBorrowerDetails::historyFilters()
{
    Ledger ledger;
    wndBorrowerDetails* editor = ledger.edit();
    SidebarListbox* list = editor->thisBorrowerBorrowedList()->lstBorrowRecords();
    QCOMPARE(list->ListCount(), 3); // neither the returned loan nor the missing item's
    editor->chkShowReturned()->click();
    QCOMPARE(list->ListCount(), 4);
    editor->chkShowMissingItems()->click();
    QCOMPARE(list->ListCount(), 5);
    QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("BorrowerShowReturnedItems")));
}

void tst_wndBorrowerDetails::fileSaveFollowsTheChangedMark()
{
    Ledger ledger;
    wndBorrowerDetails* editor = ledger.edit();
    editor->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), editor);
    QAction* save = MenuBarMain::Shared()->Item(QStringLiteral("FileSave"));
    QVERIFY(save);
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(!save->isEnabled()); // nothing to save
    QTest::keyClicks(editor->txtPhone(), QStringLiteral("555"));
    QVERIFY(editor->Changed());
    QVERIFY(save->isEnabled());
    // What Ctrl+S does: the borrower is saved, the editor stays open and unchanged.
    save->trigger();
    QCOMPARE(ledger.ann->PhoneNumber, QStringLiteral("555"));
    QVERIFY(!editor->Changed());
    QVERIFY(editor->isVisible());
    QVERIFY(!save->isEnabled());
}

namespace {
// The open dialog answers with one file.
class ChoosingPresenter : public FileDialogPresenter
{
public:
    explicit ChoosingPresenter(const QString& path) : mPath(path) {}
    QList<FolderItem> showDialog(const FileDialogRequest&) override { return {FolderItem(mPath)}; }

private:
    QString mPath;
};
} // namespace

void tst_wndBorrowerDetails::pictureChosenMustBeAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("named pipe") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("picture") << "png";
}

// A named pipe chosen as the borrower's picture held the window in open() for ever; it and a device
// change nothing, a picture file is taken.
void tst_wndBorrowerDetails::pictureChosenMustBeAFile()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("face.png"));
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QImage face(40, 30, QImage::Format_RGB32);
        face.fill(Qt::darkGreen);
        QVERIFY(face.save(path));
    }
    Ledger ledger;
    wndBorrowerDetails* editor = ledger.edit();
    auto* pick = editor->findChild<UtilityButtonBar*>(QStringLiteral("btnIconPick"));
    QVERIFY(pick);
    const auto previous = FileDialogPresenter::install(std::make_shared<ChoosingPresenter>(path));
    // The picture is taken with the help of this process's worker threads, which a forked child
    // would not have: bounded here.
    {
        const TestSupport::InProcessBound bound(kind == QLatin1String("fifo") ? QStringList{path} : QStringList());
        emit pick->Action(0, 0);
        QVERIFY2(!bound.fired(), "the choice waited for a writer of the named pipe");
    }
    FileDialogPresenter::install(previous);
    QCOMPARE(editor->Changed(), kind == QLatin1String("png"));
}

QTEST_MAIN(tst_wndBorrowerDetails)
#include "tst_wndBorrowerDetails.moc"

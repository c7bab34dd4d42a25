// The item editor's frame and page layout on real widgets (offscreen): the toolbar of each kind,
// page switching, the accessors' classes, the busy bar's heights, the five-digit fields, the Date
// Added field, and how editors open, are found again and close for their library window.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "ItemEditorHost.h"
#include "LibraryContents.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"
#include "wndItemDetails.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

namespace {

// A library window as the editor sees it: a document in memory and the save and lend calls.
class FakeLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryContents contents;
    QList<QString> lent;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return contents; }
    bool ItemEditorDocumentHasFile() const override { return false; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        return std::make_shared<TK3Record>(edited);
    }
    void ItemEditorLend(const QString& itemUID) override { lent.append(itemUID); }
    void ItemEditorSaveDocument() override {}
};

const qint64 editableKinds[] = {0, 1, 3, 4, 5, 6, 7};

// The program's debug-log lines written while a recorder is installed.
QStringList debugLog;
void recordDebugLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg && QLatin1String(context.category) == QLatin1String("stackhaven"))
        debugLog.append(text);
}

QStringList buttonNames(wndItemDetails& editor)
{
    QStringList names;
    for (QAction* action : editor.xWinToolbar()->ButtonActionsQOZ())
        names.append(action->objectName());
    return names;
}

QStringList highlighted(wndItemDetails& editor)
{
    QStringList names;
    for (const auto& item : editor.xToolbar()->xItems) {
        if (item->Highlighted)
            names.append(item->Identifier);
    }
    return names;
}

// The action of a toolbar button, pressed the way a click presses it.
QAction* button(wndItemDetails& editor, const QString& identifier)
{
    for (QAction* action : editor.xWinToolbar()->ButtonActionsQOZ()) {
        if (action->objectName() == identifier)
            return action;
    }
    return nullptr;
}

} // namespace

class tst_wndItemDetails : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void toolbarOfEachKind_data();
    void toolbarOfEachKind();
    void pressShowsThePageOfItsTag_data();
    void pressShowsThePageOfItsTag();
    void accessorsReturnTheirControls();
    void controlSetsHoldTheirCaptions();
    void busyBarGrowsTheContentOnce();
    void fiveDigitFields_data();
    void fiveDigitFields();
    void quantityIsStoredAsNumberAndSeriesAsText();
    void dateAddedStaysReadOnly();
    void otherDateFieldsOpenForEntry();
    void kindWithoutPagesOpensNoEditor();
    void openFindAndCloseForTheirLibrary();
    void loansListComesFromItsFactory();
    void failedLoadRestoresAssigningValues();
    void webFillKeepsRowsNotYetGathered();
    void captionsReadInFull_data();
    void captionsReadInFull();
    void preparingTheMoviePanesWritesItsMarkers_data();
    void preparingTheMoviePanesWritesItsMarkers();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<FakeLibrary> library;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;

    wndItemDetails* open(qint64 kind, bool isNew = false, bool borrowing = false)
    {
        auto item = std::make_shared<TK3Record>(kind);
        item->RecordType = kind; // also a kind the constructor would not take
        item->Title = QStringLiteral("Item of kind %1").arg(kind);
        return wndItemDetails::OpenItemEditor(*library, item, isNew, borrowing);
    }
};

void tst_wndItemDetails::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    library = std::make_unique<FakeLibrary>();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& message) { messages.append(message.headline); });
}

void tst_wndItemDetails::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    wndItemDetails::BorrowRecordListHooksQOZ() = {};
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    prefs.reset();
}

void tst_wndItemDetails::toolbarOfEachKind_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("customCaption");
    const QStringList plain = {"btnBasics", "btnDetails", "btnInventory", "btnReviews", "btnOwnership",
                               "btnBorrowing", "btnAdditional"};
    QStringList custom = plain;
    custom.insert(2, QStringLiteral("btnCustom1"));
    QTest::newRow("movie") << qint64(0) << plain << QString();
    QTest::newRow("book") << qint64(1) << plain << QString();
    QTest::newRow("music") << qint64(3) << custom << QStringLiteral("Music");
    QTest::newRow("electronics") << qint64(4) << plain << QString();
    QTest::newRow("software") << qint64(5) << plain << QString();
    QTest::newRow("video game") << qint64(6) << custom << QStringLiteral("Cheats");
    QTest::newRow("miscellaneous") << qint64(7) << plain << QString();
}

void tst_wndItemDetails::toolbarOfEachKind()
{
    QFETCH(qint64, kind);
    QFETCH(QStringList, buttons);
    QFETCH(QString, customCaption);
    wndItemDetails* editor = open(kind);
    QVERIFY(editor);
    QCOMPARE(buttonNames(*editor), buttons);
    // Flexible spaces open and close the row.
    const auto& items = editor->xToolbar()->xItems;
    QCOMPARE(items.size(), buttons.size() + 2);
    QCOMPARE(items.first()->Style, qint64(CrossToolbarItemQOZ::FlexibleSpace));
    QCOMPARE(items.last()->Style, qint64(CrossToolbarItemQOZ::FlexibleSpace));
    for (qsizetype i = 1; i + 1 < items.size(); ++i) {
        QVERIFY(items.at(i)->Enabled);
        QVERIFY(!items.at(i)->Icon.isNull());
        QVERIFY(!items.at(i)->SelectedIcon.isNull());
    }
    QCOMPARE(editor->xToolbar()->GetButtonCaption(QStringLiteral("btnInventory")), QStringLiteral("Inventory"));
    if (!customCaption.isEmpty())
        QCOMPARE(editor->xToolbar()->GetButtonCaption(QStringLiteral("btnCustom1")), customCaption);
    QVERIFY(editor->xWinToolbar()->isVisibleTo(editor));
    QVERIFY(!editor->xToolbar()->isVisibleTo(editor));
    // After set-up the Basics page is shown with its button alone highlighted.
    QCOMPARE(editor->CurrentPageQOZ(), qint64(0));
    QCOMPARE(highlighted(*editor), QStringList{QStringLiteral("btnBasics")});
    QCOMPARE(editor->tabMain()->count(), 8);
}

void tst_wndItemDetails::pressShowsThePageOfItsTag_data()
{
    QTest::addColumn<qint64>("kind");
    for (qint64 kind : editableKinds)
        QTest::newRow(qPrintable(TK3Record::RecordType2English(kind))) << kind;
}

void tst_wndItemDetails::pressShowsThePageOfItsTag()
{
    QFETCH(qint64, kind);
    wndItemDetails* editor = open(kind);
    QVERIFY(editor);
    const QList<QPair<QString, qint64>> pages = {
        {"btnInventory", 6}, {"btnReviews", 2}, {"btnOwnership", 3}, {"btnBorrowing", 4},
        {"btnAdditional", 5}, {"btnDetails", 1}, {"btnCustom1", 7}, {"btnBasics", 0}, {"btnBasics", 0}};
    for (const auto& [identifier, page] : pages) {
        QAction* action = button(*editor, identifier);
        if (page == 7 && kind != 3 && kind != 6) {
            QVERIFY2(!action, "only music and video games have a page of their own");
            continue;
        }
        QVERIFY2(action, qPrintable(identifier));
        action->trigger();
        QCOMPARE(editor->CurrentPageQOZ(), page);
        QCOMPARE(editor->tabMain()->currentIndex(), int(page));
        QCOMPARE(highlighted(*editor), QStringList{identifier});
    }
}

void tst_wndItemDetails::accessorsReturnTheirControls()
{
    wndItemDetails* editor = open(1);
    QVERIFY(editor);
    // Each accessor finds its control, of its class, on its page; the same object every time.
    const QList<QPair<QObject*, qint64>> onPages = {
        {editor->cmbSeries(), 1}, {editor->txtNumberInSeries(), 1}, {editor->cmbCountry(), 1},
        {editor->sepDetails(), 1}, {editor->cmbMediaFormat(), 1}, {editor->cmbAwards(), 1},
        {editor->cmbLanguages(), 1}, {editor->Label6(11), 1},
        {editor->lstReviews(), 2}, {editor->btnReviewAdd(), 2}, {editor->btnReviewRemove(), 2},
        {editor->btnReviewsBar(), 2}, {editor->cvsReviewDetails(), 2}, {editor->txtReviewDate(), 2},
        {editor->cvsReviewRating(), 2}, {editor->btnCreateReview(), 2}, {editor->txtReview(), 2},
        {editor->cvsReviewDateSelect(), 2}, {editor->lblReviewRating(), 2},
        {editor->txtPurchasedDate(), 3}, {editor->cmbPurchasedFrom(), 3}, {editor->txtPurchaseURL(), 3},
        {editor->txtListPrice(), 3}, {editor->chkRental(), 3}, {editor->chkWanted(), 3},
        {editor->popSaleStatus(), 3}, {editor->txtSaleDate(), 3}, {editor->cvsSaleDate(), 3},
        {editor->cmbSalePriceCurrency(), 3}, {editor->txtBuyerEMail(), 3}, {editor->sepMain(1), 3},
        {editor->txtQuantity(), 4}, {editor->btnBorrow(), 4}, {editor->myBorrowRecordList(), 4},
        {editor->sepMain(0), 4},
        {editor->lstProperties(), 5}, {editor->lstCredits(), 5}, {editor->txtAdditionalNotes(), 5},
        {editor->btnCreditsAdd(), 5}, {editor->btnPropertiesBar(), 5},
        {editor->txtUPC(), 6}, {editor->cvsUPC(), 6}, {editor->txtDateAdded(), 6}, {editor->popLinkToFile(), 6},
        {editor->cmbCondition(), 6}, {editor->Separator1(), 6}, {editor->Separator2(), 6}, {editor->txtURL(), 6}};
    for (const auto& [control, page] : onPages) {
        QVERIFY(control);
        auto* widget = qobject_cast<QWidget*>(control);
        QVERIFY(widget);
        QVERIFY2(editor->tabMain()->widget(int(page))->isAncestorOf(widget), qPrintable(control->objectName()));
    }
    QCOMPARE(editor->txtUPC(), editor->txtUPC());
    QVERIFY(editor->sktDownloadImage());
    QVERIFY(editor->cvsBusyProgress()->isAncestorOf(editor->ProgressWheel1()));
    QVERIFY(editor->cvsBusyProgress()->isAncestorOf(editor->Label7()));
    QCOMPARE(editor->Label7()->text(), QStringLiteral("Downloading..."));
    // The Basics page and the kind's own page hold none of the window's controls.
    for (const QString& name : editor->RegisteredNamesQOZ()) {
        auto* widget = qobject_cast<QWidget*>(editor->findChild<QObject*>(name));
        if (!widget)
            continue;
        QVERIFY2(!editor->tabMain()->widget(0)->isAncestorOf(widget), qPrintable(name));
        QVERIFY2(!editor->tabMain()->widget(7)->isAncestorOf(widget), qPrintable(name));
    }
    // Every design name is registered: a control of the wrong class would answer nullptr above.
    QCOMPARE(editor->RegisteredNamesQOZ().size(), qsizetype(136));
    // Positions are the design's, in window coordinates; the review details lie in their area.
    QCOMPARE(editor->txtUPC()->geometry(), QRect(285, 148, 254, 22));
    QCOMPARE(editor->txtReviewTitle()->mapTo(editor->tabMain(), QPoint(0, 0)), QPoint(20, 378));
    QCOMPARE(editor->popLinkToFile()->pos(), QPoint(19, 464));
    QCOMPARE(editor->sepMain(2)->frameShape(), QFrame::VLine);
}

void tst_wndItemDetails::controlSetsHoldTheirCaptions()
{
    wndItemDetails* editor = open(0);
    QVERIFY(editor);
    QCOMPARE(editor->lblSmallInfo(11)->text(), QStringLiteral("Purchase Date"));
    QVERIFY(editor->lblSmallInfo(11)->font().bold());
    QVERIFY(editor->lblSmallInfo(0)->text().startsWith(QStringLiteral("This is the number of copies")));
    QVERIFY(!editor->lblSmallInfo(0)->font().bold());
    QVERIFY(editor->lblSmallInfo(0)->wordWrap());
    for (qint64 i = 36; i <= 39; ++i)
        QCOMPARE(editor->lblSmallInfo(i)->text(), QStringLiteral("Currency"));
    for (qint64 i = 0; i <= 44; ++i)
        QVERIFY2(editor->lblSmallInfo(i), qPrintable(QString::number(i)));
    QVERIFY(!editor->lblSmallInfo(45));
    QCOMPARE(editor->Label6(11)->text(), QStringLiteral("Media Format"));
    QVERIFY(!editor->Label6(0));
    QCOMPARE(editor->Label1(0)->text(), QStringLiteral("Languages"));
    QCOMPARE(editor->Label5(3)->text(), QStringLiteral("Series #"));
    QCOMPARE(editor->popSaleStatus()->count(), 3);
    QCOMPARE(editor->popSaleStatus()->itemText(2), QStringLiteral("For Sale"));
    QCOMPARE(editor->btnCreateReview()->text(), QStringLiteral("Modify Review"));
    QVERIFY(!editor->cvsReviewDetails()->isEnabled());
    QVERIFY(!editor->btnReviewRemove()->isEnabled());
    QVERIFY(editor->btnReviewAdd()->isEnabled());
    QVERIFY(!editor->btnCreditsRemove()->isEnabled());
    QCOMPARE(editor->lstReviews()->ColumnCount(), qint64(3));
    QCOMPARE(editor->lstReviews()->HeaderAt(2), QStringLiteral("Rating"));
    QCOMPARE(editor->lstCredits()->HeaderAt(1), QStringLiteral("Role"));
    QVERIFY(editor->txtURL()->URLField);
    QVERIFY(editor->txtSellingPrice()->CurrencyField);
    QVERIFY(editor->cvsReviewRating()->RatingEditable);
}

void tst_wndItemDetails::busyBarGrowsTheContentOnce()
{
    wndItemDetails* editor = open(4);
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    editor->layout()->activate();
    const int windowHeight = editor->height();
    QCOMPARE(editor->ContentHeightQOZ(), qint64(508));
    QCOMPARE(editor->centralWidget()->width(), 559);
    QVERIFY(!editor->cvsBusyProgress()->isVisible());

    editor->ShowBusyBarQOZ();
    editor->layout()->activate();
    QCOMPARE(editor->ContentHeightQOZ(), qint64(534));
    QCOMPARE(editor->height(), windowHeight + 26);
    QCOMPARE(editor->cvsBusyProgress()->geometry(), QRect(0, 508, 559, 26));
    QVERIFY(editor->cvsBusyProgress()->isVisible());
    QVERIFY(editor->ProgressWheel1()->IsSpinningQOZ());
    // A second download while one runs: still one bar.
    editor->ShowBusyBarQOZ();
    editor->layout()->activate();
    QCOMPARE(editor->ContentHeightQOZ(), qint64(534));
    QCOMPARE(editor->height(), windowHeight + 26);
    // The pages keep their height below the toolbar.
    QCOMPARE(editor->tabMain()->height(), 508);

    editor->HideBusyBarQOZ();
    editor->layout()->activate();
    QCOMPARE(editor->ContentHeightQOZ(), qint64(508));
    QCOMPARE(editor->height(), windowHeight);
    QVERIFY(!editor->cvsBusyProgress()->isVisible());
    QVERIFY(!editor->ProgressWheel1()->IsSpinningQOZ());
    editor->HideBusyBarQOZ();
    editor->layout()->activate();
    QCOMPARE(editor->height(), windowHeight);
}

void tst_wndItemDetails::fiveDigitFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    for (const QString& field : {QStringLiteral("txtNumberInSeries"), QStringLiteral("txtQuantity")}) {
        QTest::newRow(qPrintable(field + " digits")) << field << "007" << "007";
        QTest::newRow(qPrintable(field + " six digits")) << field << "123456" << "12345";
        QTest::newRow(qPrintable(field + " signs and letters")) << field << "-1+2 a3." << "123";
    }
}

void tst_wndItemDetails::fiveDigitFields()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    wndItemDetails* editor = open(1);
    QVERIFY(editor);
    auto* text = qobject_cast<TextFieldUndo*>(editor->RegisteredControlQOZ(field));
    QVERIFY(text);
    QCOMPARE(text->maxLength(), 5);
    QVERIFY(text->inputMask().isEmpty());
    editor->ChangeTitle(field == QLatin1String("txtQuantity") ? 4 : 1, false, false);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    text->clear();
    text->setFocus();
    QTest::keyClicks(text, typed);
    QCOMPARE(text->text(), shown);
}

void tst_wndItemDetails::quantityIsStoredAsNumberAndSeriesAsText()
{
    wndItemDetails* editor = open(1);
    QVERIFY(editor);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    editor->ChangeTitle(4, false, false);
    QCOMPARE(editor->txtQuantity()->text(), QStringLiteral("1")); // a new item holds one copy
    editor->txtQuantity()->clear();
    QTest::keyClicks(editor->txtQuantity(), QStringLiteral("00042"));
    QCOMPARE(editor->item_copy->Quantity, qint64(42));
    QVERIFY(editor->Changed());
    editor->txtQuantity()->clear();
    QCOMPARE(editor->item_copy->Quantity, qint64(0));
    editor->ChangeTitle(1, false, false);
    QTest::keyClicks(editor->txtNumberInSeries(), QStringLiteral("007"));
    QCOMPARE(editor->item_copy->NumberInSeries, QStringLiteral("007"));
    // While values are put in, nothing is written back.
    editor->SetChanged(false);
    editor->assigning_values = true;
    editor->txtNumberInSeries()->setText(QStringLiteral("9"));
    editor->assigning_values = false;
    QCOMPARE(editor->item_copy->NumberInSeries, QStringLiteral("007"));
    QVERIFY(!editor->Changed());
}

void tst_wndItemDetails::dateAddedStaysReadOnly()
{
    wndItemDetails* editor = open(7);
    QVERIFY(editor);
    const QDateTime added(QDate(2014, 5, 6), QTime(10, 0));
    editor->txtDateAdded()->SetCurrentDate(added);
    editor->ChangeTitle(6, false, false);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    DateFieldQOZ* field = editor->txtDateAdded();
    QVERIFY(field->isReadOnly());
    QSignalSpy changed(field, &DateFieldQOZ::DateChanged);
    field->setFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2));
    QTest::keyClicks(field, QStringLiteral("1999"));
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QApplication::clipboard()->setText(QStringLiteral("1/1/2001"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(field->GetCurrentDate(), added);
    QCOMPARE(changed.count(), 0);
}

void tst_wndItemDetails::otherDateFieldsOpenForEntry()
{
    wndItemDetails* editor = open(7);
    QVERIFY(editor);
    editor->ChangeTitle(3, false, false);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    DateFieldQOZ* field = editor->txtPurchasedDate();
    // Read-only as designed, opened for entry by the field itself.
    QVERIFY(!field->isReadOnly());
    const QDateTime start(QDate(2014, 5, 6), QTime(10, 0));
    field->SetCurrentDate(start);
    field->setFocus();
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(field->width() - 8, field->height() / 2));
    QTest::keyClick(field, Qt::Key_Up);
    QVERIFY(field->GetCurrentDate() != start);
}

void tst_wndItemDetails::kindWithoutPagesOpensNoEditor()
{
    QVERIFY(!open(2));
    QVERIFY(!open(9));
    QVERIFY(wndItemDetails::OpenItemEditors().isEmpty());
    QCOMPARE(messages.size(), 2);
    QVERIFY(open(7));
}

void tst_wndItemDetails::openFindAndCloseForTheirLibrary()
{
    auto stored = std::make_shared<TK3Record>(TK3Record::KindBook);
    stored->UniqueID = QStringLiteral("abc-1");
    QPointer<wndItemDetails> editor = wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*stored), false, false);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QVERIFY(!editor->Changed());
    QCOMPARE(editor->wParentLibrary(), library.get());
    QCOMPARE(editor->property("wParentLibraryQOZ").value<QObject*>(), static_cast<QObject*>(library.get()));
    QVERIFY(editor->property("GuardedCloseQOZ").toBool());
    QVERIFY(!editor->property("wMsgQOZ").toBool());
    QCOMPARE(editor->windowTitle().remove(QStringLiteral("[*]")), stored->GetItemName());

    QPointer<wndItemDetails> fresh = open(3, true);
    QVERIFY(fresh->Changed());
    // A new item has no ID, so it is never found again by one.
    QVERIFY(!wndItemDetails::BringItemEditorForward(*library, QString(), false));

    FakeLibrary other;
    QVERIFY(!wndItemDetails::BringItemEditorForward(other, QStringLiteral("abc-1"), false));
    QVERIFY(wndItemDetails::BringItemEditorForward(*library, QStringLiteral("ABC-1"), true));
    QCOMPARE(editor->CurrentPageQOZ(), qint64(4));
    QCOMPARE(highlighted(*editor), QStringList{QStringLiteral("btnBorrowing")});

    wndItemDetails::CloseItemEditors(other, {QStringLiteral("ABC-1")});
    QVERIFY(editor && editor->isVisible());
    wndItemDetails::CloseItemEditors(*library, {QStringLiteral("ABC-1")});
    QTRY_VERIFY(!editor);
    QVERIFY(fresh);
    QCOMPARE(wndItemDetails::OpenItemEditors(library.get()), QList<wndItemDetails*>{fresh.data()});

    QPointer<wndItemDetails> onLoans = open(5, false, true);
    QCOMPARE(onLoans->CurrentPageQOZ(), qint64(4));
    QCOMPARE(highlighted(*onLoans), QStringList{QStringLiteral("btnBorrowing")});
}

void tst_wndItemDetails::loansListComesFromItsFactory()
{
    // Without a registered list the place stays empty.
    wndItemDetails* plain = open(1);
    QVERIFY(plain->myBorrowRecordList());
    QCOMPARE(plain->myBorrowRecordList()->geometry(), QRect(20, 110, 519, 378));

    QStringList reloaded;
    wndItemDetails::BorrowRecordListHooksQOZ().Create = [](QWidget* parent) {
        auto* list = new QLabel(QStringLiteral("loans"), parent);
        return list;
    };
    wndItemDetails::BorrowRecordListHooksQOZ().Reload = [&](QWidget* list, ItemEditorHost& host, const QString& uid) {
        QVERIFY(qobject_cast<QLabel*>(list));
        QCOMPARE(&host, static_cast<ItemEditorHost*>(library.get()));
        reloaded.append(uid);
    };
    auto item = std::make_shared<TK3Record>(TK3Record::KindMovie);
    item->UniqueID = QStringLiteral("m-1");
    wndItemDetails* editor = wndItemDetails::OpenItemEditor(*library, item, false, false);
    QVERIFY(qobject_cast<QLabel*>(editor->myBorrowRecordList()));
    QCOMPARE(editor->myBorrowRecordList()->geometry(), QRect(20, 110, 519, 378));
    QCOMPARE(reloaded, QStringList{QStringLiteral("m-1")});
    editor->ReloadBorrowRecordList();
    QCOMPARE(reloaded.size(), 2);
}

void tst_wndItemDetails::failedLoadRestoresAssigningValues()
{
    wndItemDetails* editor = open(1);
    QVERIFY(editor);
    editor->item_copy->UniqueID = QStringLiteral("SAVED"); // a saved item's loans are read
    wndItemDetails::BorrowRecordListHooksQOZ().Reload = [](QWidget*, ItemEditorHost&, const QString&) {
        throw std::runtime_error("the loans could not be read");
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, editor->Item_Load(false));
    QVERIFY(!editor->assigning_values);
    // Edits are written again.
    editor->txtSKU()->setText(QStringLiteral("after"));
    QCOMPARE(editor->item_copy->SKU, QStringLiteral("after"));
}

void tst_wndItemDetails::webFillKeepsRowsNotYetGathered()
{
    wndItemDetails* editor = open(1);
    QVERIFY(editor);
    // Rows added in the lists are gathered only at a save; a web fill must not drop them.
    editor->lstCredits()->AddRow(QStringList{QStringLiteral("Jane Austen"), QStringLiteral("Author")});
    editor->lstProperties()->AddRow(QStringList{QStringLiteral("Binding"), QStringLiteral("Cloth")});
    editor->txtSKU()->setText(QStringLiteral("typed"));
    TK3Record found(TK3Record::KindBook);
    found.Title = QStringLiteral("Found title");
    found.UPC = QStringLiteral("036000291452");
    CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
    editor->AutoFillFromWeb(found);
    QCOMPARE(editor->item_copy->Credits.size(), 1);
    QCOMPARE(editor->lstCredits()->ListCount(), qint64(1));
    QCOMPARE(editor->lstCredits()->Cell(0, 0), QStringLiteral("Jane Austen"));
    QCOMPARE(editor->lstProperties()->Cell(0, 1), QStringLiteral("Cloth"));
    QCOMPARE(editor->item_copy->SKU, QStringLiteral("typed"));
    QCOMPARE(editor->txtUPC()->text(), QStringLiteral("036000291452"));
    QVERIFY(editor->Changed());
    QVERIFY(!editor->BusyBarShowingQOZ());
}

void tst_wndItemDetails::captionsReadInFull_data()
{
    QTest::addColumn<qint64>("kind");
    for (const qint64 kind : editableKinds)
        QTest::addRow("kind %lld", qlonglong(kind)) << kind;
}

void tst_wndItemDetails::captionsReadInFull()
{
    QFETCH(qint64, kind);
    wndItemDetails* editor = open(kind);
    QVERIFY(editor);
    // Every page, its kind's panes included: a caption is a bold one-line label naming a field.
    const QList<QLabel*> labels = editor->findChildren<QLabel*>();
    QVERIFY(labels.size() > 20);
    QStringList cut;
    int checked = 0;
    for (const QLabel* label : labels) {
        if (!label->font().bold() || label->wordWrap() || label->text().isEmpty())
            continue;
        ++checked;
        const int room = label->contentsRect().width();
        if (std::ceil(QFontMetricsF(label->font()).horizontalAdvance(label->text())) > room)
            cut.append(QStringLiteral("%1 (%2 px)").arg(label->text()).arg(room));
        // A caption that fits in the designed font keeps it.
        const QFont designed = ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0, true);
        if (std::ceil(QFontMetricsF(designed).horizontalAdvance(label->text())) <= room)
            QVERIFY2(label->font() == designed, qPrintable(label->text()));
    }
    QVERIFY(checked > 20);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void tst_wndItemDetails::preparingTheMoviePanesWritesItsMarkers_data()
{
    QTest::addColumn<bool>("debugging");
    QTest::addColumn<QStringList>("expected");
    QStringList lines = {"ccMovieBasics.PerformPrepareWindow.Pre", "ccMovieBasics.PerformPrepareWindowPost",
                         "ccMovieDetails.PerformPrepareWindow.Pre"};
    for (const char* step : {"1", "2", "3", "4", "5", "6", "Post"})
        lines.append(QStringLiteral("ccMovieDetails.PerformPrepareWindow.") + QLatin1String(step));
    lines << "wndItemDetails.ItemLoad.Pre" << "wndItemDetails.ItemLoad.Post";
    QTest::newRow("debugging") << true << lines;
    QTest::newRow("not debugging") << false << QStringList();
}

void tst_wndItemDetails::preparingTheMoviePanesWritesItsMarkers()
{
    QFETCH(bool, debugging);
    QFETCH(QStringList, expected);
    const bool wasDebugging = GlobalMethods::DebuggingEnabledQOZ();
    const bool wasLogged = lcStackhaven().isDebugEnabled();
    GlobalMethods::SetDebuggingEnabledQOZ(debugging);
    const_cast<QLoggingCategory&>(lcStackhaven()).setEnabled(QtDebugMsg, true);
    debugLog.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordDebugLog);
    const auto restore = qScopeGuard([&] {
        qInstallMessageHandler(previous);
        const_cast<QLoggingCategory&>(lcStackhaven()).setEnabled(QtDebugMsg, wasLogged);
        GlobalMethods::SetDebuggingEnabledQOZ(wasDebugging);
    });
    wndItemDetails* editor = open(0);
    QVERIFY(editor);
    QCOMPARE(debugLog, expected);
    // A load writes no marker of the panes.
    debugLog.clear();
    editor->Item_Load(false);
    QVERIFY(debugLog.isEmpty());
}

QTEST_MAIN(tst_wndItemDetails)
#include "tst_wndItemDetails.moc"

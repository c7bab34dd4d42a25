// The item editor on a real library window (offscreen): loading an item into its pages, the
// edits it writes, and its saves into the library and the document.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "ScratchPreferences.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordCredits.h"
#include "ViewLibrary.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;

class tst_ItemEditorSave : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadShowsTheItemAndChangesNothing();
    void editsReachTheLibraryOnSave();
    void newItemSavedTwiceIsOneRecord_data();
    void newItemSavedTwiceIsOneRecord();
    void saveKeepsARatingSetElsewhere();
    void saveFromTheEditorWritesTheDocumentOnce();
    void librarySaveGathersChangedEditorsOnce();
    void doubleClickOpensTheEditor();
    void closingAChangedEditorAsks_data();
    void closingAChangedEditorAsks();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    ItemPtr book;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    int documentSaves = 0;

    LibraryDocument& doc() { return window->Document(); }
    wndItemDetails* editorOf(const ItemPtr& item) { return LibraryItemEditors::EditorOf(*window, item); }
};

void tst_ItemEditorSave::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryItemEditors::SetHooks();
    documentSaves = 0;
    wndLibrary::CommitItemEditorsHook = [this](wndLibrary* library) {
        ++documentSaves;
        wndItemDetails::CommitChangedEditors(*library);
    };
    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->Title = QStringLiteral("Die Blechtrommel");
    book->Series = QStringLiteral("Danzig");
    book->NumberInSeries = QStringLiteral("007");
    book->PurchasePrice = 12.5;
    book->Quantity = 3;
    book->EditSale().SaleStatus = 2;
    book->Condition = QStringLiteral("Good");
    book->RatingPersonal = 4;
    TK3RecordCredits credit;
    credit.Name = QStringLiteral("Günter Grass");
    credit.Role = QStringLiteral("Author");
    book->Credits = {credit};
    book->UniqueID = doc().GenerateNewUIDItem();
    doc().AddItem(book);
    window->SetContentsChanged(false);
}

void tst_ItemEditorSave::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    window.reset();
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    wndLibrary::CommitItemEditorsHook = {};
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    prefs.reset();
}

void tst_ItemEditorSave::loadShowsTheItemAndChangesNothing()
{
    wndItemDetails* editor = editorOf(book);
    QVERIFY(editor);
    const TK3Record before(*editor->item_copy);
    QCOMPARE(editor->cmbSeries()->currentText(), QStringLiteral("Danzig"));
    QCOMPARE(editor->txtNumberInSeries()->text(), QStringLiteral("007"));
    QCOMPARE(editor->txtPurchasedPrice()->text(), QStringLiteral("12.50"));
    QCOMPARE(editor->txtQuantity()->text(), QStringLiteral("3"));
    QCOMPARE(editor->popSaleStatus()->currentIndex(), 2);
    QCOMPARE(editor->cmbCondition()->currentText(), QStringLiteral("Good"));
    QCOMPARE(editor->lstCredits()->Cell(0, 0), QStringLiteral("Günter Grass"));
    QCOMPARE(editor->txtDateAdded()->GetCurrentDate().date(), book->DateAdded.date());
    QVERIFY(!editor->Changed());
    QVERIFY(!editor->assigning_values);
    QCOMPARE(editor->item_copy->Series, before.Series);
    QCOMPARE(editor->item_copy->PurchasePrice, 12.5);
    QCOMPARE(editor->item_copy->Condition, QStringLiteral("Good"));
    // A second edit command brings the same editor forward.
    window->ItemEdit(book, false);
    QCOMPARE(wndItemDetails::OpenItemEditors(window.get()).size(), 1);
}

void tst_ItemEditorSave::editsReachTheLibraryOnSave()
{
    wndItemDetails* editor = editorOf(book);
    QVERIFY(editor);
    editor->cmbSeries()->setEditText(QStringLiteral("Danziger Trilogie"));
    editor->txtQuantity()->setText(QStringLiteral("00042"));
    editor->txtPurchasedPrice()->setText(QStringLiteral("1.999"));
    editor->popSaleStatus()->setCurrentIndex(1);
    editor->chkWanted()->setChecked(true);
    QVERIFY(editor->Changed());
    QCOMPARE(book->Series, QStringLiteral("Danzig")); // nothing reaches the library before the save
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QVERIFY(!editor->Changed());
    QVERIFY(window->ContentsChanged());
    const ItemPtr stored = doc().ItemWithID(book->UniqueID);
    QCOMPARE(stored->Series, QStringLiteral("Danziger Trilogie"));
    QCOMPARE(stored->Quantity, qint64(42));
    QCOMPARE(stored->PurchasePrice, 1.999);
    QCOMPARE(stored->Sale().SaleStatus, qint64(1));
    QVERIFY(stored->Wanted);
    QCOMPARE(stored->Credits.size(), 1);
    QCOMPARE(doc().xInventoryItems().size(), 1);
}

void tst_ItemEditorSave::newItemSavedTwiceIsOneRecord_data()
{
    QTest::addColumn<bool>("toViewed");
    QTest::newRow("setting off") << false;
    QTest::newRow("setting on") << true;
}

void tst_ItemEditorSave::newItemSavedTwiceIsOneRecord()
{
    QFETCH(bool, toViewed);
    CorePreferences::SetPrefsValue(QStringLiteral("SaveNewItemsToViewedCollection"), toViewed);
    auto shelf = std::make_shared<TK3Collection>(QStringLiteral("Shelf"));
    shelf->UniqueID = doc().GenerateNewUIDCollection();
    doc().AddCollection(shelf);
    window->wLibrary->xCurrentlyViewedCollectionRef = shelf;
    window->ItemAdd(TK3Record::KindMovie);
    QList<wndItemDetails*> editors = wndItemDetails::OpenItemEditors(window.get());
    QCOMPARE(editors.size(), 1);
    wndItemDetails* editor = editors.first();
    QVERIFY(editor->Changed());
    editor->txtSKU()->setText(QStringLiteral("SKU-1"));
    editor->Item_Save(false);
    const QString id = editor->item_copy->UniqueID;
    QVERIFY(!id.isEmpty());
    editor->txtSKU()->setText(QStringLiteral("SKU-2"));
    editor->Item_Save(false);
    QCOMPARE(editor->item_copy->UniqueID, id);
    QCOMPARE(doc().xInventoryItems().size(), 2);
    QCOMPARE(doc().ItemWithID(id)->SKU, QStringLiteral("SKU-2"));
    QCOMPARE(shelf->MemberUIDs.count(id), toViewed ? 1 : 0);
}

void tst_ItemEditorSave::saveKeepsARatingSetElsewhere()
{
    wndItemDetails* editor = editorOf(book);
    QVERIFY(editor);
    editor->txtMPN()->setText(QStringLiteral("MPN-7"));
    book->RatingPersonal = 1.5f; // a click on the stars in the library view
    editor->Item_Save(false);
    QCOMPARE(book->RatingPersonal, 1.5f);
    QCOMPARE(book->MPN, QStringLiteral("MPN-7"));
    // And after a first save, a second one still leaves a later outside change alone.
    book->RatingPersonal = 3;
    editor->txtMPN()->setText(QStringLiteral("MPN-8"));
    editor->Item_Save(false);
    QCOMPARE(book->RatingPersonal, 3.0f);
    QCOMPARE(book->MPN, QStringLiteral("MPN-8"));
}

void tst_ItemEditorSave::saveFromTheEditorWritesTheDocumentOnce()
{
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Shelf.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    documentSaves = 0;
    CorePreferences::SetPrefsValue(QStringLiteral("SaveDBOnItemSave"), true);
    wndItemDetails* editor = editorOf(book);
    QVERIFY(editor);
    editor->txtSKU()->setText(QStringLiteral("written"));
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QCOMPARE(documentSaves, 1);
    QVERIFY(!window->ContentsChanged());
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(reread.ItemWithID(book->UniqueID)->SKU, QStringLiteral("written"));
}

void tst_ItemEditorSave::librarySaveGathersChangedEditorsOnce()
{
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Shelf.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    documentSaves = 0;
    CorePreferences::SetPrefsValue(QStringLiteral("SaveDBOnItemSave"), true);
    wndItemDetails* editor = editorOf(book);
    QVERIFY(editor);
    editor->txtEAN()->setText(QStringLiteral("4006381333931"));
    window->PerformSaveDBAction();
    QCOMPARE(documentSaves, 1);
    QVERIFY(!editor->Changed());
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(reread.ItemWithID(book->UniqueID)->EAN, QStringLiteral("4006381333931"));
}

void tst_ItemEditorSave::doubleClickOpensTheEditor()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->FullyLoaded && window->HasDoneStep2Finalization);
    QVERIFY(window->wLibrary->EditSelectionHook);
    window->SelectMatchingRecords({book->UniqueID}, {});
    window->wLibrary->EditSelectionHook();
    QCOMPARE(wndItemDetails::OpenItemEditors(window.get()).size(), 1);
}

void tst_ItemEditorSave::closingAChangedEditorAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("stored");
    QTest::newRow("save") << int(wndItemDetails::SaveQuestionAnswer::Save) << false << "typed";
    QTest::newRow("don't save") << int(wndItemDetails::SaveQuestionAnswer::DontSave) << false << "";
    QTest::newRow("cancel") << int(wndItemDetails::SaveQuestionAnswer::Cancel) << true << "";
}

void tst_ItemEditorSave::closingAChangedEditorAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(QString, stored);
    int asked = 0;
    const auto previous = wndItemDetails::SetSaveQuestionPresenter([&](wndItemDetails* editor) {
        ++asked;
        // A second close while the question shows waits for the answer.
        editor->close();
        return wndItemDetails::SaveQuestionAnswer(answer);
    });
    QPointer<wndItemDetails> editor = editorOf(book);
    QVERIFY(editor);
    // Unchanged: closes without a question.
    editor->close();
    QTRY_VERIFY(!editor);
    QCOMPARE(asked, 0);
    editor = editorOf(book);
    editor->txtSKU()->setText(QStringLiteral("typed"));
    editor->close();
    QCOMPARE(asked, 1);
    QTRY_COMPARE(bool(editor), staysOpen);
    QCOMPARE(book->SKU, stored);
    wndItemDetails::SetSaveQuestionPresenter(previous);
}

QTEST_MAIN(tst_ItemEditorSave)
#include "tst_ItemEditorSave.moc"

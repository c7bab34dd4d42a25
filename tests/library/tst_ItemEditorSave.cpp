// The item editor on a real library window (offscreen): loading an item into its pages, the
// edits it writes, and its saves into the library and the document.

#include "ComboBoxUndo.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordMusicTrack.h"
#include "TK3RecordReview.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"
#include "ViewLibrary.h"
#include "ccMiscellaneousItemBasics.h"
#include "ccMusicBasics.h"
#include "ccMusicTracks.h"
#include "ReturnKey.h"
#include "wndMusicTrackEdit.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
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
    void saveFromTheEditorWritesTheDocumentOnce_data();
    void saveFromTheEditorWritesTheDocumentOnce();
    void librarySaveGathersChangedEditorsOnce();
    void doubleClickOpensTheEditor();
    void closingAChangedEditorAsks_data();
    void closingAChangedEditorAsks();
    void cellStillBeingEditedIsSaved_data();
    void cellStillBeingEditedIsSaved();
    void tabFromACustomFieldNameOpensItsValue();
    void typedReviewReachesTheDocument_data();
    void typedReviewReachesTheDocument();
    void reviewLookedAtOrRemovedChangesNoOther();
    void headerClickSortReopensAsShown_data();
    void headerClickSortReopensAsShown();
    void storedSortColumnOutsideTheList_data();
    void storedSortColumnOutsideTheList();
    void durationSortReopensByLength();
    void comboUndoTakesTheTextBack_data();
    void comboUndoTakesTheTextBack();
    void discCountSetByTheProgramIsNoUndoStep();
    void closedWhileAPriceHasTheFocus_data();
    void closedWhileAPriceHasTheFocus();
    void cellTypedIntoIsKept_data();
    void cellTypedIntoIsKept();
    void customFieldKeysWithoutAnOpenCell();
    void longStoredTrackNumbersStayWhole_data();
    void longStoredTrackNumbersStayWhole();
    void typedTrackNumbersTakeEightDigits();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    ItemPtr book;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    int documentSaves = 0;

    // Asked when a changed editor closes: counted, and answered Save.
    int saveQuestions = 0;
    wndItemDetails::SaveQuestionPresenter previousQuestion;

    LibraryDocument& doc() { return window->Document(); }
    wndItemDetails* editorOf(const ItemPtr& item) { return LibraryItemEditors::EditorOf(*window, item); }
    // The book's reviews: "Great!" (rated 3.3, which the stars hold only nearly, and dated at a
    // time of day the date field does not show) and "Meh".
    void giveTwoReviews()
    {
        TK3RecordReview great;
        great.Title = QStringLiteral("Great!");
        great.Rating = 3.3;
        great.Content = QStringLiteral("old text");
        great.ReviewDate = QDateTime(QDate(2020, 5, 17), QTime(14, 35, 12));
        TK3RecordReview meh;
        meh.Title = QStringLiteral("Meh");
        meh.Rating = 2;
        meh.Content = QStringLiteral("meh text");
        book->ProductReviews = {great, meh};
    }
    // The same rows in the book's reviews (title, reviewer), credits (name, role) and additional
    // values (name, value).
    void giveListRows(const QList<std::pair<QString, QString>>& rows)
    {
        book->ProductReviews.clear();
        book->Credits.clear();
        book->AdditionalValues.clear();
        for (const auto& [first, second] : rows) {
            TK3RecordReview review;
            review.Title = first;
            review.Reviewer = second;
            book->ProductReviews.append(review);
            TK3RecordCredits credit;
            credit.Name = first;
            credit.Role = second;
            book->Credits.append(credit);
            book->AdditionalValues.append(TK3RecordAdditionalValue(first, second));
        }
    }
    // The editor of the item shown on one of its pages, as the user sees it.
    wndItemDetails* shownEditorOf(const ItemPtr& item, qint64 page)
    {
        wndItemDetails* editor = editorOf(item);
        if (!editor)
            return nullptr;
        editor->show();
        editor->ChangeTitle(page, true, false);
        return QTest::qWaitForWindowExposed(editor) ? editor : nullptr;
    }
    // An album "Gardens" with one track "Quiet Garden" of the numbers, saved to the file; its
    // editor on the Music page with the track editor open and active on the track (edit) or on a
    // new track. Fails the test where any of that does not come about.
    struct TrackSheet {
        std::shared_ptr<TK3Record> album;
        wndItemDetails* editor = nullptr;
        QPointer<wndMusicTrackEdit> sheet;
    };
    void openTrackSheet(qint64 number, qint64 disc, bool edit, const FolderItem& file, TrackSheet& out)
    {
        out.album = std::make_shared<TK3Record>(TK3Record::KindMusic);
        out.album->Title = QStringLiteral("Gardens");
        TK3RecordMusicTrack quiet;
        quiet.Name = QStringLiteral("Quiet Garden");
        quiet.Number = number;
        quiet.Disc = disc;
        out.album->z_MusicTracks = {quiet};
        out.album->UniqueID = doc().GenerateNewUIDItem();
        doc().AddItem(out.album);
        QVERIFY(window->SaveDocument(file, false));
        out.editor = shownEditorOf(out.album, 7);
        QVERIFY(out.editor);
        ccMusicTracks* tracks = nullptr;
        for (QWidget* pane : out.editor->xContainers)
            if (auto* t = qobject_cast<ccMusicTracks*>(pane))
                tracks = t;
        QVERIFY(tracks);
        tracks->lstTracks()->SetSelected(0, edit);
        if (edit)
            tracks->cvsBandEdit_Action();
        else
            tracks->cvsBandAdd_Action();
        out.sheet = tracks->OpenTrackEditorsQOZ().value(0);
        QVERIFY(out.sheet);
        out.sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(out.sheet));
    }
    // The text field of the cell being edited in place, which has the keyboard (another one than
    // the field of an edit that just ended).
    static QWidget* cellField(const QWidget* ended = nullptr)
    {
        const auto opened = [ended] {
            QWidget* focus = QApplication::focusWidget();
            return qobject_cast<QLineEdit*>(focus) && focus != ended;
        };
        return QTest::qWaitFor(opened) ? QApplication::focusWidget() : nullptr;
    }
    static QStringList columnTexts(SidebarListbox* list, qint64 col)
    {
        QStringList texts;
        for (qint64 row = 0; row < list->ListCount(); ++row)
            texts.append(list->Cell(row, col));
        return texts;
    }
    static SidebarListbox* tracksList(wndItemDetails* editor)
    {
        for (QWidget* pane : editor->xContainers)
            if (auto* tracks = qobject_cast<ccMusicTracks*>(pane))
                return tracks->lstTracks();
        return nullptr;
    }
    static qint64 rowOf(SidebarListbox* list, const QString& text)
    {
        for (qint64 row = 0; row < list->ListCount(); ++row)
            if (list->Cell(row, 0) == text)
                return row;
        return -1;
    }
};

void tst_ItemEditorSave::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryItemEditors::SetHooks();
    documentSaves = 0;
    saveQuestions = 0;
    previousQuestion = wndItemDetails::SetSaveQuestionPresenter([this](wndItemDetails*) {
        ++saveQuestions;
        return wndItemDetails::SaveQuestionAnswer::Save;
    });
    wndLibrary::CommitItemEditorsHook = [this](wndLibrary* library, bool automatic) {
        ++documentSaves;
        wndItemDetails::CommitChangedEditors(*library, automatic);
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
    wndItemDetails::SetSaveQuestionPresenter(previousQuestion);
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

void tst_ItemEditorSave::saveFromTheEditorWritesTheDocumentOnce_data()
{
    QTest::addColumn<bool>("newItem");
    QTest::newRow("existing item") << false;
    QTest::newRow("new item") << true;
}

// With "SaveDBOnItemSave" on, the editor's save writes the document, and the document's save,
// which stores every changed editor first, stores this one no second time.
void tst_ItemEditorSave::saveFromTheEditorWritesTheDocumentOnce()
{
    QFETCH(bool, newItem);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Shelf.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    documentSaves = 0;
    CorePreferences::SetPrefsValue(QStringLiteral("SaveDBOnItemSave"), true);
    if (newItem)
        window->ItemAdd(TK3Record::KindMovie);
    wndItemDetails* editor = newItem ? wndItemDetails::OpenItemEditors(window.get()).value(0) : editorOf(book);
    QVERIFY(editor);
    const qsizetype items = newItem ? 2 : 1;
    for (const QString& sku : {QStringLiteral("written"), QStringLiteral("written again")}) {
        editor->txtSKU()->setText(sku);
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(!editor->Changed());
        QVERIFY(!window->ContentsChanged());
        const QString id = editor->item_copy->UniqueID;
        QVERIFY(!id.isEmpty());
        QCOMPARE(doc().xInventoryItems().size(), items);
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        QCOMPARE(reread.xInventoryItems().size(), items);
        QCOMPARE(reread.ItemWithID(id)->SKU, sku);
    }
    QCOMPARE(documentSaves, 2);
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

void tst_ItemEditorSave::cellStillBeingEditedIsSaved_data()
{
    QTest::addColumn<bool>("credits");
    QTest::newRow("credits") << true;
    QTest::newRow("additional values") << false;
}

// A cell of the credits or the additional values still open for editing is part of what a save
// and a close take: its text is stored, and typing in it changes the editor at once.
void tst_ItemEditorSave::cellStillBeingEditedIsSaved()
{
    QFETCH(bool, credits);
    const auto stored = [this, credits] {
        QStringList rows;
        const ItemPtr item = doc().ItemWithID(book->UniqueID);
        if (credits) {
            for (const TK3RecordCredits& c : item->Credits)
                rows.append(c.Name + QLatin1Char('/') + c.Role);
        } else {
            for (const TK3RecordAdditionalValue& v : item->AdditionalValues)
                rows.append(v.Name + QLatin1Char('/') + v.Value);
        }
        rows.sort();
        return rows;
    };
    const auto with = [](QStringList rows, const QString& row) {
        rows.append(row);
        rows.sort();
        return rows;
    };
    const QStringList before = stored();

    // "+", a name typed, Save: the typed name is stored, not an empty row.
    QPointer<wndItemDetails> editor = shownEditorOf(book, 5);
    QVERIFY(editor);
    SidebarListbox* list = credits ? editor->lstCredits() : editor->lstProperties();
    UtilityButtonBar* add = credits ? editor->btnCreditsAdd() : editor->btnPropertiesAdd();
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(16, 11));
    QWidget* field = cellField();
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("Alice"));
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QVERIFY(!editor->Changed());
    QCOMPARE(stored(), with(before, QStringLiteral("Alice/")));
    QVERIFY(!list->IsEditingQOZ());

    // An existing row's second cell typed into: changed at once (Save is enabled); a close asks,
    // and the answer Save stores the text.
    const qint64 row = rowOf(list, QStringLiteral("Alice"));
    QVERIFY(row != -1);
    list->EditCell(row, 1);
    field = cellField();
    QVERIFY(field);
    QVERIFY(!editor->Changed());
    QTest::keyClicks(field, QStringLiteral("Editor"));
    QVERIFY(editor->Changed());
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->isEnabled());
    editor->close();
    QCOMPARE(saveQuestions, 1);
    QTRY_VERIFY(!editor);
    QCOMPARE(stored(), with(before, QStringLiteral("Alice/Editor")));

    // A row added and left empty is still an empty row.
    editor = shownEditorOf(book, 5);
    QVERIFY(editor);
    QTest::mouseClick(credits ? editor->btnCreditsAdd() : editor->btnPropertiesAdd(), Qt::LeftButton, {},
                      QPoint(16, 11));
    QVERIFY(cellField());
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QCOMPARE(stored(), with(with(before, QStringLiteral("Alice/Editor")), QStringLiteral("/")));
}

// Tab from a custom field's name keeps the name and goes on to its value.
void tst_ItemEditorSave::tabFromACustomFieldNameOpensItsValue()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    item->Title = QStringLiteral("Lamp");
    item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Age"), QStringLiteral("40"))};
    item->UniqueID = doc().GenerateNewUIDItem();
    doc().AddItem(item);
    wndItemDetails* editor = shownEditorOf(item, 0);
    QVERIFY(editor);
    auto* pane = qobject_cast<ccMiscellaneousItemBasics*>(editor->xContainers.at(0));
    QVERIFY(pane);
    SidebarListbox* list = pane->lstCustomFields();
    QTest::mouseClick(pane->btnCustomFieldsAdd(), Qt::LeftButton, {}, QPoint(16, 11));
    QWidget* field = cellField();
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("Color"));
    QTest::keyClick(field, Qt::Key_Tab);
    field = cellField(field);
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("Brown"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!list->IsEditingQOZ());

    // A double-click on a value, typing and Return store the value.
    const qint64 age = rowOf(list, QStringLiteral("Age"));
    QVERIFY(age != -1);
    const QPoint valueCell = list->visualRect(list->model()->index(int(age), 1)).center();
    QCursor::setPos(list->viewport()->mapToGlobal(valueCell));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, valueCell);
    field = cellField();
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("41"));
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(!list->IsEditingQOZ());

    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QStringList fields;
    for (const TK3RecordAdditionalValue& f : doc().ItemWithID(item->UniqueID)->z_MiscellaneousItemsCustomFields)
        fields.append(f.Name + QLatin1Char('=') + f.Value);
    fields.sort();
    QCOMPARE(fields, (QStringList{"Age=41", "Color=Brown"}));
}

void tst_ItemEditorSave::typedReviewReachesTheDocument_data()
{
    QTest::addColumn<QString>("gathering");
    QTest::newRow("Save") << "save";
    QTest::newRow("a close answered Save") << "close";
    QTest::newRow("another review shown, then Save") << "select";
    QTest::newRow("a web fill, then Save") << "fill";
}

// Text typed into the selected review changes the editor and reaches that review whatever
// gathers the working copy; the other review and the untouched stars stay as stored.
void tst_ItemEditorSave::typedReviewReachesTheDocument()
{
    QFETCH(QString, gathering);
    giveTwoReviews();
    QPointer<wndItemDetails> editor = shownEditorOf(book, 2);
    QVERIFY(editor);
    SidebarListbox* list = editor->lstReviews();
    list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Great!")));
    QCOMPARE(editor->txtReview()->Text(), QStringLiteral("old text"));
    QVERIFY(!editor->Changed());
    editor->txtReview()->setFocus();
    editor->txtReview()->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor->txtReview(), QStringLiteral(", typed"));
    QVERIFY(editor->Changed());

    if (gathering == QLatin1String("close")) {
        editor->close();
        QCOMPARE(saveQuestions, 1);
        QTRY_VERIFY(!editor);
    } else {
        if (gathering == QLatin1String("select")) {
            list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Meh")));
            QCOMPARE(editor->txtReview()->Text(), QStringLiteral("meh text"));
        } else if (gathering == QLatin1String("fill")) {
            CorePreferences::SetPrefsValue(QStringLiteral("AutoDLImages"), false);
            TK3Record found(TK3Record::KindBook);
            found.Summary = QStringLiteral("Looked up");
            editor->AutoFillFromWeb(found);
        }
        QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QVERIFY(!editor->Changed());
    }
    const QList<TK3RecordReview>& reviews = doc().ItemWithID(book->UniqueID)->ProductReviews;
    QCOMPARE(reviews.size(), 2);
    QCOMPARE(reviews.at(0).Content.toString(), QStringLiteral("old text, typed"));
    QCOMPARE(reviews.at(0).Rating, 3.3);
    QCOMPARE(reviews.at(0).ReviewDate, QDateTime(QDate(2020, 5, 17), QTime(14, 35, 12)));
    QCOMPARE(reviews.at(1).Content.toString(), QStringLiteral("meh text"));
    QCOMPARE(reviews.at(1).Title, QStringLiteral("Meh"));
}

// Looking at reviews changes nothing (also a rating the stars hold only nearly); removing the
// review being typed into drops what was typed and changes no other review.
void tst_ItemEditorSave::reviewLookedAtOrRemovedChangesNoOther()
{
    giveTwoReviews();
    const TK3RecordReview great = book->ProductReviews.at(0);
    const TK3RecordReview meh = book->ProductReviews.at(1);

    QPointer<wndItemDetails> editor = shownEditorOf(book, 2);
    QVERIFY(editor);
    SidebarListbox* list = editor->lstReviews();
    list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Great!")));
    list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Meh")));
    list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Great!")));
    QVERIFY(!editor->Changed());
    editor->close();
    QTRY_VERIFY(!editor);
    QCOMPARE(saveQuestions, 0);
    QVERIFY(!window->ContentsChanged());
    QCOMPARE(book->ProductReviews.at(0), great);

    // Typed into, then removed: the other review is as it was.
    editor = shownEditorOf(book, 2);
    QVERIFY(editor);
    list = editor->lstReviews();
    list->SetSelectedRowIndex(rowOf(list, QStringLiteral("Great!")));
    QTest::keyClicks(editor->txtReviewTitle(), QStringLiteral(" (typed)"));
    QVERIFY(editor->Changed());
    editor->btnReviewRemove_Action();
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    const QList<TK3RecordReview>& reviews = doc().ItemWithID(book->UniqueID)->ProductReviews;
    QCOMPARE(reviews.size(), 1);
    QCOMPARE(reviews.first(), meh);
}

void tst_ItemEditorSave::headerClickSortReopensAsShown_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<int>("direction"); // stored for the first column: 1 ascending, 0 never sorted
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("shown"); // the first column after the clicks
    // Either way the list opens ascending by its first column.
    const QStringList ascending{"Great!", "Meh", "Meh"};
    const QStringList descending{"Meh", "Meh", "Great!"};
    const QStringList byTheSecond{"Meh", "Great!", "Meh"};
    QTest::newRow("reviews, one click") << "lstReviews" << 1 << 0 << 1 << descending;
    QTest::newRow("reviews, two clicks") << "lstReviews" << 1 << 0 << 2 << ascending;
    QTest::newRow("credits, one click") << "lstCredits" << 1 << 0 << 1 << descending;
    QTest::newRow("additional values, one click") << "lstProperties" << 1 << 0 << 1 << descending;
    QTest::newRow("never sorted, one click") << "lstReviews" << 0 << 0 << 1 << descending;
    QTest::newRow("never sorted, two clicks") << "lstCredits" << 0 << 0 << 2 << ascending;
    // A first click on another column sorts by it ascending.
    QTest::newRow("reviews, by reviewer") << "lstReviews" << 1 << 1 << 1 << byTheSecond;
    QTest::newRow("credits, by role") << "lstCredits" << 1 << 1 << 1 << byTheSecond;
}

// A list sorted by clicks on its header opens again the way it was shown.
void tst_ItemEditorSave::headerClickSortReopensAsShown()
{
    QFETCH(QString, listName);
    QFETCH(int, direction);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, shown);
    // Second column: "b", "a", "c" against the first: sorting by it gives Meh, Great!, Meh.
    const QList<std::pair<QString, QString>> rows{{"Meh", "c"}, {"Great!", "b"}, {"Meh", "a"}};
    giveListRows(rows);
    TK3Record::ExtraFields& extras = book->EditExtras();
    extras.ReviewSortColumn = extras.CreditsSortColumn = extras.AdditionalValuesSortColumn = 0;
    extras.ReviewSortDirection = extras.CreditsSortDirection = extras.AdditionalValuesSortDirection = direction;
    const qint64 page = listName == QLatin1String("lstReviews") ? 2 : 5;
    QPointer<wndItemDetails> editor = shownEditorOf(book, page);
    QVERIFY(editor);
    auto list = [&editor, &listName] { return qobject_cast<SidebarListbox*>(editor->RegisteredControlQOZ(listName)); };
    QVERIFY(list());
    QCOMPARE(columnTexts(list(), 0), (QStringList{"Great!", "Meh", "Meh"}));
    QHeaderView* header = list()->header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    for (int i = 0; i < clicks; ++i)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(columnTexts(list(), 0), shown);
    QVERIFY(editor->Changed());
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    editor->close();
    QTRY_VERIFY(!editor);

    editor = shownEditorOf(book, page);
    QVERIFY(editor);
    QCOMPARE(columnTexts(list(), 0), shown);
}

void tst_ItemEditorSave::storedSortColumnOutsideTheList_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("shown"); // the first column as the list opens
    const QStringList stored{"Meh", "Great!", "Fine"};
    QTest::newRow("reviews, -2") << "lstReviews" << -2 << stored;
    QTest::newRow("reviews, far below") << "lstReviews" << -1000 << stored;
    QTest::newRow("credits, -2") << "lstCredits" << -2 << stored;
    QTest::newRow("additional values, -2") << "lstProperties" << -2 << stored;
    QTest::newRow("reviews, beyond the last") << "lstReviews" << 3 << stored;
    QTest::newRow("reviews, -1") << "lstReviews" << -1 << stored;
    QTest::newRow("credits, -1") << "lstCredits" << -1 << stored;
    QTest::newRow("credits, by role") << "lstCredits" << 1 << QStringList{"Great!", "Fine", "Meh"};
}

// A sort column read from a document that the list does not have opens the list in stored order;
// a column it has still sorts it.
void tst_ItemEditorSave::storedSortColumnOutsideTheList()
{
    QFETCH(QString, listName);
    QFETCH(int, column);
    QFETCH(QStringList, shown);
    const QList<std::pair<QString, QString>> rows{{"Meh", "c"}, {"Great!", "a"}, {"Fine", "b"}};
    giveListRows(rows);
    // The column stored for the list looked at; the others keep no sort.
    TK3Record::ExtraFields& extras = book->EditExtras();
    extras.ReviewSortColumn = extras.CreditsSortColumn = extras.AdditionalValuesSortColumn = -1;
    qint64& stored = listName == QLatin1String("lstReviews")   ? extras.ReviewSortColumn
                     : listName == QLatin1String("lstCredits") ? extras.CreditsSortColumn
                                                               : extras.AdditionalValuesSortColumn;
    stored = column;
    extras.ReviewSortDirection = extras.CreditsSortDirection = extras.AdditionalValuesSortDirection = 1;
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Sorted.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    wndLibrary opened;
    const auto closeEditors = qScopeGuard([&opened] {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors(&opened))
            delete editor;
    });
    opened.LoadFile(file);
    const ItemPtr item = opened.Document().ItemWithID(book->UniqueID);
    QVERIFY(item);
    QCOMPARE(item->Extras().ReviewSortColumn, extras.ReviewSortColumn);
    QCOMPARE(item->Extras().CreditsSortColumn, extras.CreditsSortColumn);
    QCOMPARE(item->Extras().AdditionalValuesSortColumn, extras.AdditionalValuesSortColumn);
    wndItemDetails* editor = LibraryItemEditors::EditorOf(opened, item);
    QVERIFY(editor);
    editor->show();
    editor->ChangeTitle(listName == QLatin1String("lstReviews") ? 2 : 5, true, false);
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    auto* list = qobject_cast<SidebarListbox*>(editor->RegisteredControlQOZ(listName));
    QVERIFY(list);
    QCOMPARE(columnTexts(list, 0), shown);
    QVERIFY(!editor->Changed());
}

// A press on the Duration header sorts the tracks by their length, the sort reaches the document,
// and the document opens again in that order; the tracks are stored in the order they were given.
void tst_ItemEditorSave::durationSortReopensByLength()
{
    const QList<std::pair<QString, double>> given{
        {"ten", 10 + 5.0 / 60}, {"hour", 62}, {"short", 0.75}, {"three", 3 + 20.0 / 60}};
    auto album = std::make_shared<TK3Record>(TK3Record::KindMusic);
    album->Title = QStringLiteral("Lengths");
    for (const auto& [name, minutes] : given) {
        TK3RecordMusicTrack track;
        track.Name = name;
        track.Duration = minutes;
        album->z_MusicTracks.append(track);
    }
    album->EditMusic().z_MusicTracksSortColumn = -1;
    album->UniqueID = doc().GenerateNewUIDItem();
    doc().AddItem(album);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Lengths.tk3")));
    QVERIFY(window->SaveDocument(file, false));

    const QStringList byLength{"short", "three", "ten", "hour"};
    const QStringList storedNames{"ten", "hour", "short", "three"};
    const auto names = [](const QList<TK3RecordMusicTrack>& tracks) {
        QStringList all;
        for (const TK3RecordMusicTrack& track : tracks)
            all.append(track.Name);
        return all;
    };
    const qint64 tracksPage = 7;
    wndItemDetails* editor = shownEditorOf(album, tracksPage);
    QVERIFY(editor);
    SidebarListbox* list = tracksList(editor);
    QVERIFY(list);
    QCOMPARE(columnTexts(list, 2), storedNames);
    QHeaderView* header = list->header();
    const QPoint duration(header->sectionViewportPosition(4) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, duration);
    QCOMPARE(columnTexts(list, 2), byLength);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, duration);
    QCOMPARE(columnTexts(list, 2), (QStringList{"hour", "ten", "three", "short"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, duration);
    QCOMPARE(columnTexts(list, 2), byLength);
    QCOMPARE(columnTexts(list, 4),
             (QStringList{"0hr 0min 45sec", "0hr 3min 20sec", "0hr 10min 5sec", "1hr 2min 0sec"}));
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QVERIFY(window->SaveDocument(file, false));

    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const ItemPtr stored = reread.ItemWithID(album->UniqueID);
    QVERIFY(stored);
    QCOMPARE(stored->Music().z_MusicTracksSortColumn, 4);
    QCOMPARE(stored->Music().z_MusicTracksSortDirection, 1);
    QCOMPARE(names(stored->z_MusicTracks), storedNames);

    wndLibrary opened;
    const auto closeEditors = qScopeGuard([&opened] {
        for (wndItemDetails* open : wndItemDetails::OpenItemEditors(&opened))
            delete open;
    });
    opened.LoadFile(file);
    const ItemPtr item = opened.Document().ItemWithID(album->UniqueID);
    QVERIFY(item);
    wndItemDetails* again = LibraryItemEditors::EditorOf(opened, item);
    QVERIFY(again);
    SidebarListbox* reopened = tracksList(again);
    QVERIFY(reopened);
    QCOMPARE(columnTexts(reopened, 2), byLength);
    QCOMPARE(names(again->item_copy->z_MusicTracks), storedNames);
    QVERIFY(!again->Changed());
}

void tst_ItemEditorSave::comboUndoTakesTheTextBack_data()
{
    QTest::addColumn<QString>("typed"); // at the end of the genre, before the focus leaves
    QTest::addColumn<QString>("shownAfterUndo");
    QTest::newRow("typed, left, undone") << "X" << "Mystery";
    QTest::newRow("left without typing") << "" << "Mystery";
}

// What was typed in a combo box and committed when the focus left is one step of its undo: Ctrl+Z
// after coming back shows the text before it, and the item and the document take that text.
void tst_ItemEditorSave::comboUndoTakesTheTextBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, shownAfterUndo);
    book->Genre = QStringLiteral("Mystery");
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Genre.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    wndItemDetails* editor = shownEditorOf(book, 0);
    QVERIFY(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    ComboBoxUndo* genre = nullptr;
    for (QWidget* pane : editor->xContainers)
        if (auto* container = qobject_cast<ItemDetailsContainer*>(pane); container && !genre)
            genre = container->ControlQOZ<ComboBoxUndo>(QStringLiteral("cmbGenre"));
    QVERIFY(genre);
    QCOMPARE(genre->currentText(), QStringLiteral("Mystery"));
    genre->setFocus();
    QTRY_VERIFY(genre->hasFocus());
    QTest::keyClick(genre, Qt::Key_End);
    QTest::keyClicks(genre, typed);
    QCOMPARE(genre->currentText(), QStringLiteral("Mystery") + typed);
    QTest::keyClick(genre, Qt::Key_Tab);
    QTRY_VERIFY(!genre->hasFocus());
    QCOMPARE(QString(editor->item_copy->Genre), QStringLiteral("Mystery") + typed);
    QCOMPARE(editor->Changed(), !typed.isEmpty());
    genre->setFocus();
    QTRY_VERIFY(genre->hasFocus());
    QTest::keySequence(genre, QKeySequence::Undo);
    QCOMPARE(genre->currentText(), shownAfterUndo);
    QCOMPARE(QString(editor->item_copy->Genre), shownAfterUndo);
    // A second Ctrl+Z has nothing left to take back.
    QTest::keySequence(genre, QKeySequence::Undo);
    QCOMPARE(genre->currentText(), shownAfterUndo);
    QCOMPARE(editor->Changed(), !typed.isEmpty());
    if (typed.isEmpty())
        return;
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(QString(reread.ItemWithID(book->UniqueID)->Genre), shownAfterUndo);
}

// The disc count the program shows (loaded, its choices refilled after a new track) and a save's
// commit of every combo box add no step of its own: Ctrl+Z has nothing to take back.
void tst_ItemEditorSave::discCountSetByTheProgramIsNoUndoStep()
{
    auto album = std::make_shared<TK3Record>(TK3Record::KindMusic);
    album->Title = QStringLiteral("Discs");
    album->EditMusic().z_MusicDiscCount = 2;
    album->UniqueID = doc().GenerateNewUIDItem();
    doc().AddItem(album);
    wndItemDetails* editor = shownEditorOf(album, 0);
    QVERIFY(editor);
    ComboBoxUndo* discs = nullptr;
    ccMusicTracks* tracks = nullptr;
    for (QWidget* pane : editor->xContainers) {
        if (auto* basics = qobject_cast<ccMusicBasics*>(pane))
            discs = basics->cmbDiscCount();
        if (auto* list = qobject_cast<ccMusicTracks*>(pane))
            tracks = list;
    }
    QVERIFY(discs && tracks);
    QCOMPARE(discs->currentText(), QStringLiteral("2"));
    tracks->RepopulateDiscCount();
    editor->EnsureTempItemEqualToGUI();
    QCOMPARE(discs->HistoryCountQOZ(), 1);
    QVERIFY(!editor->Changed());
    QTest::keySequence(discs, QKeySequence::Undo);
    QCOMPARE(discs->currentText(), QStringLiteral("2"));
    QCOMPARE(editor->item_copy->Music().z_MusicDiscCount, 2);
}

void tst_ItemEditorSave::closedWhileAPriceHasTheFocus_data()
{
    QTest::addColumn<bool>("deleted"); // the editor deleted outright rather than closed
    QTest::newRow("closed") << false;
    QTest::newRow("deleted") << true;
}

// A price being typed when the editor goes: the field takes its currency form as the focus
// leaves it, and that change must not reach an editor already being taken down.
void tst_ItemEditorSave::closedWhileAPriceHasTheFocus()
{
    QFETCH(bool, deleted);
    wndItemDetails::SetSaveQuestionPresenter([](wndItemDetails*) { return wndItemDetails::SaveQuestionAnswer::DontSave; });
    window->show();
    QPointer<wndItemDetails> editor = shownEditorOf(book, 0);
    QVERIFY(editor);
    QLineEdit* price = editor->txtPurchasedPrice();
    for (qint64 page = 0; page < 8 && !price->isVisible(); ++page)
        editor->ChangeTitle(page, true, false);
    QVERIFY(price->isVisible());
    editor->activateWindow();
    price->setFocus();
    QTRY_VERIFY(price->hasFocus());
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("5"));
    QVERIFY(price->hasFocus());
    if (deleted)
        delete editor.data();
    else
        editor->close();
    QTRY_VERIFY(!editor);
    QCOMPARE(doc().ItemWithID(book->UniqueID)->PurchasePrice, 12.5);
}

void tst_ItemEditorSave::cellTypedIntoIsKept_data()
{
    // "list": the custom fields of a miscellaneous item, or the book's additional values (a new
    // row's name typed); "end": how the edit, still open, is left.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("questions");
    for (const char* list : {"custom fields", "additional values"}) {
        QTest::addRow("%s, Ctrl+W", list) << list << "Ctrl+W" << 1;
        QTest::addRow("%s, window closed", list) << list << "close" << 1;
        QTest::addRow("%s, File > Save", list) << list << "document save" << 0;
        QTest::addRow("%s, Auto Save", list) << list << "auto save" << 0;
        QTest::addRow("%s, Return, Ctrl+W", list) << list << "Return" << 1;
    }
}

// Text typed into a cell changes the editor at the first key: a close asks (and Save stores the
// text), and the document's save and auto-save take the editor along, though the cell's edit
// never ended. Each value is read back from the saved file.
void tst_ItemEditorSave::cellTypedIntoIsKept()
{
    QFETCH(QString, list);
    QFETCH(QString, end);
    QFETCH(int, questions);
    const bool custom = list == QLatin1String("custom fields");
    ItemPtr item = book;
    if (custom) {
        item = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
        item->Title = QStringLiteral("Handmade Poster");
        item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Size"), QStringLiteral("A2")),
                                                  TK3RecordAdditionalValue(QStringLiteral("Paper"), QStringLiteral("Matt"))};
        item->UniqueID = doc().GenerateNewUIDItem();
        doc().AddItem(item);
    }
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Poster.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    const auto saved = [&] {
        LibraryDocument reread;
        if (!reread.LoadFile(file))
            return QStringList{"unreadable"};
        const ItemPtr back = reread.ItemWithID(item->UniqueID);
        if (!back)
            return QStringList{"missing"};
        QStringList rows;
        for (const TK3RecordAdditionalValue& v : custom ? back->z_MiscellaneousItemsCustomFields : back->AdditionalValues)
            rows.append(v.Name + QLatin1Char('=') + v.Value);
        return rows;
    };
    const QStringList before = saved();

    QPointer<wndItemDetails> editor = shownEditorOf(item, custom ? 0 : 5);
    QVERIFY(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    SidebarListbox* rows = nullptr;
    QStringList expected;
    QWidget* field = nullptr;
    if (custom) {
        auto* pane = qobject_cast<ccMiscellaneousItemBasics*>(editor->xContainers.at(0));
        QVERIFY(pane);
        rows = pane->lstCustomFields();
        // The rows in their stored order under a sort by name, as after a header press that
        // was not saved: an edit ended by Return sorts them.
        if (end == QLatin1String("Return"))
            rows->SetSortedColumn(0);
        // A double-click on the value "A2", Ctrl+A, "A3".
        const qint64 size = rowOf(rows, QStringLiteral("Size"));
        QVERIFY(size != -1);
        const QPoint cell = rows->visualRect(rows->model()->index(int(size), 1)).center();
        QCursor::setPos(rows->viewport()->mapToGlobal(cell));
        QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell);
        field = cellField();
        QVERIFY(field);
        QVERIFY(!editor->Changed());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("A3"));
        expected = {"Size=A3", "Paper=Matt"};
    } else {
        // "+" and a name typed.
        rows = editor->lstProperties();
        QTest::mouseClick(editor->btnPropertiesAdd(), Qt::LeftButton, {}, QPoint(16, 11));
        field = cellField();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Frame"));
        expected = before;
        expected.append(QStringLiteral("Frame="));
    }
    QVERIFY(editor->Changed());
    QVERIFY(rows->IsEditingQOZ());

    if (end == QLatin1String("Return")) {
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(!rows->IsEditingQOZ());
        QVERIFY(editor->Changed());
        // The edited row moves to its place under the list's sort (by name, ascending).
        if (custom) {
            QCOMPARE(columnTexts(rows, 0), (QStringList{"Paper", "Size"}));
            expected = QStringList{"Paper=Matt", "Size=A3"};
        }
    }
    if (end == QLatin1String("Ctrl+W") || end == QLatin1String("Return")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    } else if (end == QLatin1String("close")) {
        editor->close();
    } else if (end == QLatin1String("document save")) {
        window->PerformSaveDBAction();
    } else {
        QVERIFY(window->AutoSaveDocument());
    }
    QCOMPARE(saveQuestions, questions);
    if (questions) {
        QTRY_VERIFY(!editor);
        window->PerformSaveDBAction();
    } else {
        QVERIFY(editor);
        QVERIFY(!editor->Changed());
    }
    QCOMPARE(saved(), expected);
}

// Keys typed in the custom-field list with no cell open find a row and change nothing; Backspace
// and Delete remove the selected rows.
void tst_ItemEditorSave::customFieldKeysWithoutAnOpenCell()
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindMiscellaneous);
    item->Title = QStringLiteral("Handmade Poster");
    item->z_MiscellaneousItemsCustomFields = {TK3RecordAdditionalValue(QStringLiteral("Size"), QStringLiteral("A2")),
                                              TK3RecordAdditionalValue(QStringLiteral("Paper"), QStringLiteral("Matt")),
                                              TK3RecordAdditionalValue(QStringLiteral("Frame"), QStringLiteral("Oak"))};
    item->UniqueID = doc().GenerateNewUIDItem();
    doc().AddItem(item);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Poster.tk3")));
    QVERIFY(window->SaveDocument(file, false));
    QPointer<wndItemDetails> editor = shownEditorOf(item, 0);
    QVERIFY(editor);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto* pane = qobject_cast<ccMiscellaneousItemBasics*>(editor->xContainers.at(0));
    QVERIFY(pane);
    SidebarListbox* rows = pane->lstCustomFields();
    rows->setFocus();
    QTRY_VERIFY(rows->hasFocus());
    QTest::keyClicks(rows, QStringLiteral("pa"));
    QVERIFY(!rows->IsEditingQOZ());
    QVERIFY(!editor->Changed());
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        rows->SetSelected(0, true);
        const QString removed = rows->Cell(0, 0);
        QTest::keyClick(rows, key);
        QVERIFY(editor->Changed());
        QVERIFY(!columnTexts(rows, 0).contains(removed));
    }
    QCOMPARE(rows->ListCount(), 1);
    const QString left = rows->Cell(0, 0);
    editor->close();
    QTRY_VERIFY(!editor);
    QCOMPARE(saveQuestions, 1);
    window->PerformSaveDBAction();
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const QList<TK3RecordAdditionalValue> fields = reread.ItemWithID(item->UniqueID)->z_MiscellaneousItemsCustomFields;
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first().Name, left);
}

void tst_ItemEditorSave::longStoredTrackNumbersStayWhole_data()
{
    // "disc": the disc's number rather than the track's; "stored": the number in the document;
    // "backspace": a Backspace at the end of the number's field, rather than the name edited.
    QTest::addColumn<bool>("disc");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("backspace");
    for (const bool disc : {false, true}) {
        for (const qint64 stored : {qint64(12345678), qint64(123456789), qint64(1234567890), qint64(98765432109)}) {
            for (const bool backspace : {false, true}) {
                QTest::addRow("%s %lld, %s", disc ? "disc" : "track", static_cast<long long>(stored),
                              backspace ? "Backspace" : "name edited")
                    << disc << stored << backspace;
            }
        }
    }
}

// A stored track or disc number longer than the eight digits typing takes is shown whole; Done
// (Return in the field) gives it back unchanged, or one digit shorter after a Backspace.
void tst_ItemEditorSave::longStoredTrackNumbersStayWhole()
{
    QFETCH(bool, disc);
    QFETCH(qint64, stored);
    QFETCH(bool, backspace);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Gardens.tk3")));
    TrackSheet opened;
    openTrackSheet(disc ? 3 : stored, disc ? stored : 1, true, file, opened);
    if (QTest::currentTestFailed())
        return;
    const auto& [album, editor, sheet] = opened;
    TextFieldUndo* number = disc ? sheet->txtDiscNumber() : sheet->txtTrackNumber();
    QCOMPARE(number->text(), QString::number(stored));
    qint64 expected = stored;
    QWidget* target = number;
    if (backspace) {
        number->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(number->hasFocus());
        QTest::keyClick(number, Qt::Key_End);
        QTest::keyClick(number, Qt::Key_Backspace);
        expected = stored / 10;
        QCOMPARE(number->text(), QString::number(expected));
    } else {
        sheet->txtName()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(sheet->txtName()->hasFocus());
        QTest::keyClick(sheet->txtName(), Qt::Key_End);
        QTest::keyClicks(sheet->txtName(), QStringLiteral(" II"));
        target = sheet->txtName();
    }
    TestSupport::PressReturnKey(target, Qt::Key_Return);
    QTRY_VERIFY(!sheet);
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    window->PerformSaveDBAction();
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    const QList<TK3RecordMusicTrack> back = reread.ItemWithID(album->UniqueID)->z_MusicTracks;
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.first().Name, backspace ? QStringLiteral("Quiet Garden") : QStringLiteral("Quiet Garden II"));
    QCOMPARE(disc ? back.first().Disc : back.first().Number, expected);
    QCOMPARE(disc ? back.first().Number : back.first().Disc, qint64(disc ? 3 : 1));
}

// A number typed into a field of eight digits or fewer takes at most eight digits, and a new
// track is proposed the number after the highest, however long.
void tst_ItemEditorSave::typedTrackNumbersTakeEightDigits()
{
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Gardens.tk3")));
    TrackSheet opened;
    openTrackSheet(1234567890, 1, false, file, opened);
    if (QTest::currentTestFailed())
        return;
    const auto& [album, editor, sheet] = opened;
    QCOMPARE(sheet->txtTrackNumber()->text(), QStringLiteral("1234567891"));
    QCOMPARE(sheet->txtDiscNumber()->text(), QStringLiteral("1"));
    sheet->txtName()->setText(QStringLiteral("Loud Garden"));
    // The disc field emptied and ten digits typed: eight are taken.
    sheet->txtDiscNumber()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(sheet->txtDiscNumber()->hasFocus());
    QTest::keyClick(sheet->txtDiscNumber(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(sheet->txtDiscNumber(), Qt::Key_Backspace);
    QTest::keyClicks(sheet->txtDiscNumber(), QStringLiteral("9876543210"));
    QCOMPARE(sheet->txtDiscNumber()->text(), QStringLiteral("98765432"));
    TestSupport::PressReturnKey(sheet->txtDiscNumber(), Qt::Key_Return);
    QTRY_VERIFY(!sheet);
    QVERIFY(editor->HandleMenuActionQOZ(QStringLiteral("FileSave")));
    window->PerformSaveDBAction();
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QStringList back;
    for (const TK3RecordMusicTrack& t : reread.ItemWithID(album->UniqueID)->z_MusicTracks)
        back.append(QStringLiteral("%1 %2/%3").arg(t.Name).arg(t.Disc).arg(t.Number));
    back.sort();
    QCOMPARE(back, (QStringList{"Loud Garden 98765432/1234567891", "Quiet Garden 1/1234567890"}));
}

QTEST_MAIN(tst_ItemEditorSave)
#include "tst_ItemEditorSave.moc"

// The item editor's own pages at work on real widgets (offscreen): loading changes nothing, the
// reviews and the editable credit and property lists, prices, bar-code previews, addresses,
// lending, the menus' states and commands, and what closing a changed editor does.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "ItemEditorHost.h"
#include "LibraryContents.h"
#include "MenuBarMain.h"
#include "ScratchPreferences.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordReview.h"
#include "URLOpenerQOZ.h"
#include "wndCalendar.h"
#include "wndItemDetails.h"

#include <QApplication>
#include <QtTest>

namespace {

class FakeLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryContents contents;
    bool hasFile = false;
    QList<QString> lent;
    QList<TK3Record> saved;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return contents; }
    bool ItemEditorDocumentHasFile() const override { return hasFile; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        auto stored = std::make_shared<TK3Record>(edited);
        if (stored->UniqueID.isEmpty())
            stored->UniqueID = QStringLiteral("ITEM-%1").arg(saved.size() + 1);
        saved.append(*stored);
        return stored;
    }
    void ItemEditorLend(const QString& itemUID) override { lent.append(itemUID); }
    void ItemEditorSaveDocument() override {}
};

// Every stored value of an item as text, property by property, so that two items compare whole.
QStringList snapshot(const TK3Record& item)
{
    using Kind = TK3Record::PropertyKind;
    QStringList values;
    for (const TK3Record::Property& p : TK3Record::Properties()) {
        QString v;
        switch (p.kind) {
        case Kind::Text: v = item.GetText(p); break;
        case Kind::Integer:
        case Kind::SortDirection: v = QString::number(item.Get<qint64>(p)); break;
        case Kind::Number: v = QString::number(item.Get<double>(p), 'g', 17); break;
        case Kind::Single: v = QString::number(double(item.Get<float>(p)), 'g', 9); break;
        case Kind::Flag: v = item.Get<bool>(p) ? QStringLiteral("1") : QStringLiteral("0"); break;
        case Kind::Date: v = item.Get<QDateTime>(p).toString(Qt::ISODateWithMs); break;
        case Kind::CreditsList:
            for (const TK3RecordCredits& c : item.Credits)
                v += c.Name + QLatin1Char('/') + c.Role + QLatin1Char(';');
            break;
        case Kind::ReviewsList:
            for (const TK3RecordReview& r : item.ProductReviews)
                v += r.Title + QLatin1Char('/') + r.Reviewer + QLatin1Char('/') + QString::number(r.Rating) +
                     QLatin1Char('/') + r.Content.toString() + QLatin1Char(';');
            break;
        case Kind::AdditionalValuesList:
            for (const TK3RecordAdditionalValue& a : item.AdditionalValues)
                v += a.Name + QLatin1Char('/') + a.Value + QLatin1Char(';');
            break;
        default: continue;
        }
        values.append(p.name + QLatin1Char('=') + v);
    }
    return values;
}

TK3RecordReview review(const QString& title, const QString& reviewer, double rating, const QString& content = {})
{
    TK3RecordReview r;
    r.Title = title;
    r.Reviewer = reviewer;
    r.Rating = rating;
    r.Content = content;
    return r;
}

QStringList column(SidebarListbox* list, qint64 col)
{
    QStringList texts;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        texts.append(list->Cell(row, col));
    return texts;
}

} // namespace

class tst_ItemEditorPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadingChangesNothing();
    void firstEditEnablesSaveAndCtrlSSaves();
    void closeTable_data();
    void closeTable();
    void unknownAnswerKeepsTheEditorOpen();
    void closeAttemptClosesItsDatePickers();
    void priceReading_data();
    void priceReading();
    void storedAmountSurvivesLoadAndFocusLoss_data();
    void storedAmountSurvivesLoadAndFocusLoss();
    void barcodePreviews_data();
    void barcodePreviews();
    void altClickOpensAddressOnce_data();
    void altClickOpensAddressOnce();
    void neverSavedItemListsNoLoans();
    void borrowNeedsASavedItem();
    void reviewsAddModifyRemove();
    void reviewSortIsStoredAndApplied();
    void additionalListsEditAndGatherInShownOrder();
    void deleteKeyInEmptySelectionStillCountsAsChange();
    void webFinderAndArtworkFollowTheItem_data();
    void webFinderAndArtworkFollowTheItem();
    void storeItemsPassTheirStoreNumbers();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<FakeLibrary> library;
    QStringList messages;
    QList<QUrl> opened;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    URLOpenerQOZ::Opener previousOpener;
    wndItemDetails::SaveQuestionPresenter previousQuestion;

    std::shared_ptr<TK3Record> fullItem()
    {
        auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
        item->Title = QStringLiteral("The Long Road");
        item->Languages = QStringLiteral("English");
        item->Series = QStringLiteral("Roads");
        item->NumberInSeries = QStringLiteral("007");
        item->PurchasePrice = 1234.5;
        item->ListPrice = -3;
        item->NewValue = 0.1;
        item->PurchasePriceCurrency = QStringLiteral("EUR");
        item->EditSale().SaleStatus = 2;
        item->EditSale().SaleURL = QStringLiteral("https://shop.example/sold");
        item->EditExtras().PurchaseURL = QStringLiteral("shop.example");
        item->UPC = QStringLiteral("0-12345-67890-5");
        item->EAN = QStringLiteral("4006381333931");
        item->Condition = QStringLiteral("Good");
        item->Quantity = 2;
        item->Credits = {TK3RecordCredits()};
        item->Credits[0].Name = QStringLiteral("Ann");
        item->Credits[0].Role = QStringLiteral("Editor");
        item->AdditionalValues = {TK3RecordAdditionalValue(QStringLiteral("Shelf"), QStringLiteral("B2"))};
        item->ProductReviews = {review(QStringLiteral("Fine"), QStringLiteral("Bo"), 3.5, QStringLiteral("Liked it"))};
        item->AdditionalNotes = QStringLiteral("Signed copy");
        return item;
    }

    wndItemDetails* open(const std::shared_ptr<TK3Record>& item, bool isNew = false)
    {
        return wndItemDetails::OpenItemEditor(*library, item, isNew, false);
    }
};

void tst_ItemEditorPages::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    library = std::make_unique<FakeLibrary>();
    messages.clear();
    opened.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& message) { messages.append(message.headline); });
    previousOpener = URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { opened.append(url); });
    previousQuestion = wndItemDetails::SetSaveQuestionPresenter(
        [](wndItemDetails*) { return wndItemDetails::SaveQuestionAnswer::Cancel; });
}

void tst_ItemEditorPages::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    wndItemDetails::BorrowRecordListHooksQOZ() = {};
    wndItemDetails::SetSaveQuestionPresenter(previousQuestion);
    URLOpenerQOZ::SetURLOpener(previousOpener);
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    QLocale::setDefault(QLocale::c());
    library.reset();
    prefs.reset();
}

void tst_ItemEditorPages::loadingChangesNothing()
{
    const auto item = fullItem();
    const QStringList before = snapshot(*item);
    wndItemDetails* editor = open(item);
    QVERIFY(editor);
    QCOMPARE(snapshot(*editor->item_copy), before);
    QVERIFY(!editor->Changed());
    QVERIFY(!editor->assigning_values);
    // Every page shown once changes nothing either.
    const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
    for (qint64 page = 0; page <= 6; ++page) {
        editor->ChangeTitle(page, true, false);
        QCoreApplication::processEvents();
        // Kept to look at the pages against their design.
        if (!keep.isEmpty())
            editor->grab().save(keep + QStringLiteral("/item-editor-page-%1.png").arg(page));
    }
    QCOMPARE(snapshot(*editor->item_copy), before);
    QVERIFY(!editor->Changed());
    // What the pages show.
    QCOMPARE(editor->txtPurchasedPrice()->text(), QStringLiteral("1234.50"));
    QCOMPARE(editor->txtListPrice()->text(), QStringLiteral("-3.00"));
    QCOMPARE(editor->popSaleStatus()->currentIndex(), 2);
    QCOMPARE(editor->txtNumberInSeries()->text(), QStringLiteral("007"));
    QCOMPARE(column(editor->lstReviews(), 0), QStringList{QStringLiteral("Fine")});
    QCOMPARE(column(editor->lstCredits(), 1), QStringList{QStringLiteral("Editor")});
}

void tst_ItemEditorPages::firstEditEnablesSaveAndCtrlSSaves()
{
    wndItemDetails* editor = open(fullItem());
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    QAction* save = MenuBarMain::Shared()->Item(QStringLiteral("FileSave"));
    QVERIFY(save);
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(!save->isEnabled());
    // The first edit enables Save at once, with no menu opened and no event loop turn.
    editor->txtSKU()->setText(QStringLiteral("SKU-1"));
    QVERIFY(editor->Changed());
    QVERIFY(save->isEnabled());
    QTest::keyClick(editor->txtSKU(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(library->saved.size(), 1);
    QCOMPARE(library->saved.first().SKU, QStringLiteral("SKU-1"));
    QVERIFY(!editor->Changed());
    QVERIFY(!save->isEnabled());
}

void tst_ItemEditorPages::closeTable_data()
{
    QTest::addColumn<bool>("discard");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("answer"); // 0 Save, 1 Don't Save, 2 Cancel
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("unchanged") << false << false << false << false << 0 << false << true << false;
    QTest::newRow("discard beats changed") << true << true << true << true << 0 << false << true << false;
    QTest::newRow("auto-save with a file") << false << true << true << true << 2 << false << true << true;
    QTest::newRow("auto-save without a file asks") << false << true << true << false << 0 << true << true << true;
    QTest::newRow("save") << false << true << false << true << 0 << true << true << true;
    QTest::newRow("don't save") << false << true << false << true << 1 << true << true << false;
    QTest::newRow("cancel") << false << true << false << true << 2 << true << false << false;
}

void tst_ItemEditorPages::closeTable()
{
    QFETCH(bool, discard);
    QFETCH(bool, changed);
    QFETCH(bool, autoSave);
    QFETCH(bool, hasFile);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    library->hasFile = hasFile;
    CorePreferences::SetPrefsValue(QStringLiteral("AssumeItemAutoSave"), autoSave);
    int questions = 0;
    wndItemDetails::SetSaveQuestionPresenter([&](wndItemDetails* asking) {
        ++questions;
        // A second close request while the question shows (the application quitting) is refused.
        QCloseEvent second;
        QApplication::sendEvent(asking, &second);
        if (second.isAccepted())
            return wndItemDetails::SaveQuestionAnswer::Save;
        return static_cast<wndItemDetails::SaveQuestionAnswer>(answer);
    });
    QPointer<wndItemDetails> editor = open(fullItem());
    if (changed)
        editor->txtSKU()->setText(QStringLiteral("new"));
    editor->discard_changes_on_close = discard;
    const bool result = editor->close();
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(result, closed);
    QCOMPARE(library->saved.size(), saved ? 1 : 0);
    if (!closed) {
        QVERIFY(editor->Changed());
        // Asked again next time.
        editor->close();
        QCOMPARE(questions, 2);
    }
}

void tst_ItemEditorPages::unknownAnswerKeepsTheEditorOpen()
{
    wndItemDetails::SetSaveQuestionPresenter(
        [](wndItemDetails*) { return static_cast<wndItemDetails::SaveQuestionAnswer>(7); });
    wndItemDetails* editor = open(fullItem());
    editor->txtSKU()->setText(QStringLiteral("kept"));
    QVERIFY(!editor->close());
    QVERIFY(editor->isVisible());
    QVERIFY(editor->Changed());
    QCOMPARE(editor->item_copy->SKU, QStringLiteral("kept"));
    QVERIFY(library->saved.isEmpty());
}

void tst_ItemEditorPages::closeAttemptClosesItsDatePickers()
{
    wndItemDetails* editor = open(fullItem());
    wndItemDetails* other = open(fullItem());
    const auto pickerOf = [](wndItemDetails* owner) -> wndCalendar* {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* calendar = qobject_cast<wndCalendar*>(w); calendar && calendar->isVisible() && calendar->wParent == owner)
                return calendar;
        }
        return nullptr;
    };
    for (wndItemDetails* owner : {editor, other}) {
        owner->ChangeTitle(3, true, false);
        QTest::mouseClick(owner->cvsSaleDate(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 8));
        QVERIFY(pickerOf(owner));
    }
    // Cancel keeps the editor open, but its picker is gone; the other editor's picker stays.
    editor->txtSKU()->setText(QStringLiteral("changed"));
    editor->showMinimized();
    QVERIFY(!editor->close());
    QVERIFY(!editor->isMinimized());
    QTRY_VERIFY(!pickerOf(editor));
    QVERIFY(pickerOf(other));
}

void tst_ItemEditorPages::priceReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("stored");
    QTest::newRow("grouped") << "1,234.50" << 1234.5;
    QTest::newRow("decimal") << "12.5" << 12.5;
    QTest::newRow("a decimal comma") << "12,50" << 12.5;
    QTest::newRow("loader's negative") << "-3.00" << -3.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_ItemEditorPages::priceReading()
{
    QFETCH(QString, text);
    QFETCH(double, stored);
    wndItemDetails* editor = open(fullItem());
    editor->txtPurchasedPrice()->setText(text);
    QCOMPARE(editor->item_copy->PurchasePrice, stored);
    QVERIFY(editor->Changed());
}

void tst_ItemEditorPages::storedAmountSurvivesLoadAndFocusLoss_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("amount");
    for (const QString& locale : {QStringLiteral("C"), QStringLiteral("de_DE")}) {
        for (double amount : {1234.5, -3.0, 0.0, 0.1, 999999.99}) {
            QTest::addRow("%s %g", qPrintable(locale), amount) << locale << amount;
        }
    }
}

void tst_ItemEditorPages::storedAmountSurvivesLoadAndFocusLoss()
{
    QFETCH(QString, locale);
    QFETCH(double, amount);
    QLocale::setDefault(QLocale(locale));
    auto item = fullItem();
    item->EditSale().SalePrice = amount;
    wndItemDetails* editor = open(item);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    editor->ChangeTitle(3, true, false);
    TextFieldUndo* field = editor->txtSellingPrice();
    const QString shown = field->text();
    field->setFocus();
    editor->txtBuyerName()->setFocus(); // the price field loses the focus and tidies its text
    QCoreApplication::processEvents();
    QCOMPARE(field->text(), shown);
    QCOMPARE(editor->item_copy->Sale().SalePrice, amount);
    QVERIFY(!editor->Changed());
}

void tst_ItemEditorPages::barcodePreviews_data()
{
    QTest::addColumn<bool>("ean");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("UPC 12 digits") << false << "012345678905" << true;
    QTest::newRow("UPC with dashes and blanks") << false << "0 12345-67890 5" << true;
    QTest::newRow("UPC wrong check digit") << false << "012345678901" << true;
    QTest::newRow("UPC 13 digits") << false << "4006381333931" << false;
    QTest::newRow("UPC 11 digits") << false << "01234567890" << false;
    QTest::newRow("UPC empty") << false << "" << false;
    QTest::newRow("EAN 13 digits") << true << "4006381333931" << true;
    QTest::newRow("EAN 12 digits") << true << "012345678905" << false;
    QTest::newRow("EAN letters between") << true << "400-638-133-393-1 x" << true;
}

void tst_ItemEditorPages::barcodePreviews()
{
    QFETCH(bool, ean);
    QFETCH(QString, text);
    QFETCH(bool, drawn);
    auto item = fullItem();
    item->UPC.clear();
    item->EAN.clear();
    wndItemDetails* editor = open(item);
    CanvasQOZ* canvas = ean ? editor->cvsEAN() : editor->cvsUPC();
    QVERIFY(canvas->BackdropQOZ().isNull()); // an empty field shows the invalid-code box
    TextFieldUndo* field = ean ? editor->txtEAN() : editor->txtUPC();
    field->setText(text);
    QCOMPARE(!canvas->BackdropQOZ().isNull(), drawn);
    if (drawn) {
        // 113 modules of 2 points in the 253 x 80 canvas; the twin at 4 per module.
        QCOMPARE(canvas->BackdropQOZ().Pic.size(), QSize(226, 80));
        QCOMPARE(canvas->BackdropQOZ().Pic2x.size(), QSize(452, 160));
    }
    // Stored exactly as typed.
    QCOMPARE(ean ? editor->item_copy->EAN : editor->item_copy->UPC, text);
    // A valid code edited into an invalid one drops the bars at once.
    if (drawn) {
        field->setText(text + QStringLiteral("9"));
        QVERIFY(canvas->BackdropQOZ().isNull());
    }
}

void tst_ItemEditorPages::altClickOpensAddressOnce_data()
{
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sale, plain host") << "txtSaleURL" << "example.com" << "http://example.com";
    QTest::newRow("purchase, mail") << "txtPurchaseURL" << "shop@example.com" << "mailto:shop@example.com";
    QTest::newRow("item, https with @") << "txtURL" << "https://www.youtube.com/@shop"
                                        << "https://www.youtube.com/@shop";
}

void tst_ItemEditorPages::altClickOpensAddressOnce()
{
    QFETCH(QString, fieldName);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    wndItemDetails* editor = open(fullItem());
    auto* field = qobject_cast<TextFieldUndo*>(editor->RegisteredControlQOZ(fieldName));
    QVERIFY(field);
    editor->ChangeTitle(fieldName == QLatin1String("txtURL") ? 6 : 3, true, false);
    field->setText(text);
    editor->SetChanged(false);
    QTest::mousePress(field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
    QVERIFY(opened.isEmpty()); // nothing opens on the press
    QTest::mouseRelease(field, Qt::LeftButton, Qt::AltModifier, QPoint(5, 5));
    QCOMPARE(opened, QList<QUrl>{QUrl(expected)});
    QCOMPARE(field->text(), text);
    QVERIFY(!editor->Changed());
}

void tst_ItemEditorPages::neverSavedItemListsNoLoans()
{
    QStringList reloads;
    wndItemDetails::BorrowRecordListHooksQOZ().Reload = [&](QWidget*, ItemEditorHost&, const QString& uid) {
        reloads.append(uid);
    };
    wndItemDetails* editor = open(std::make_shared<TK3Record>(TK3Record::KindMovie), true);
    editor->ReloadBorrowRecordList(); // as the library's refresh does
    QVERIFY2(reloads.isEmpty(), qPrintable(reloads.join(QLatin1Char(','))));
    editor->Item_Save(false);
    editor->ReloadBorrowRecordList();
    QCOMPARE(reloads, QStringList{QStringLiteral("ITEM-1")});
    // A saved item loads its own loans when opened.
    reloads.clear();
    auto savedItem = fullItem();
    savedItem->UniqueID = QStringLiteral("ABC");
    open(savedItem);
    QCOMPARE(reloads, QStringList{QStringLiteral("ABC")});
}

void tst_ItemEditorPages::borrowNeedsASavedItem()
{
    wndItemDetails* editor = open(std::make_shared<TK3Record>(TK3Record::KindMovie), true);
    editor->btnBorrow()->click();
    editor->HandleMenuActionQOZ(QStringLiteral("BorrowMarkAsBorrowed"));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.first(), QStringLiteral("Before marking this item as borrowed, it must be first be saved."));
    QVERIFY(library->lent.isEmpty());
    editor->Item_Save(false);
    editor->btnBorrow()->click();
    QCOMPARE(library->lent, QStringList{QStringLiteral("ITEM-1")});
}

void tst_ItemEditorPages::reviewsAddModifyRemove()
{
    auto item = fullItem();
    item->ProductReviews = {review(QStringLiteral("A"), QStringLiteral("x"), 1),
                            review(QStringLiteral("B"), QStringLiteral("y"), 2),
                            review(QStringLiteral("C"), QStringLiteral("z"), 3)};
    wndItemDetails* editor = open(item);
    SidebarListbox* list = editor->lstReviews();
    QVERIFY(!editor->cvsReviewDetails()->isEnabled());
    QVERIFY(!editor->btnReviewRemove()->isEnabled());

    // Add: "New Review" by "Me", selected, shown, the label "0".
    editor->btnReviewAdd_Action();
    QCOMPARE(editor->item_copy->ProductReviews.size(), 4);
    QVERIFY(editor->Changed());
    const qint64 added = list->ListIndex();
    QVERIFY(added != -1);
    QCOMPARE(list->Cell(added, 0), QStringLiteral("New Review"));
    QCOMPARE(list->Cell(added, 1), QStringLiteral("Me"));
    QVERIFY(editor->cvsReviewDetails()->isEnabled());
    QVERIFY(editor->btnReviewRemove()->isEnabled());
    QCOMPARE(editor->lblReviewRating()->text(), QStringLiteral("0"));
    QVERIFY(!editor->txtReviewDate()->GetCurrentDate().isValid());

    // Detail edits change the editor at once; they reach the review at Modify Review.
    editor->SetChanged(false);
    editor->txtReviewTitle()->setText(QStringLiteral("Mine"));
    editor->cvsReviewRating()->SetRating(3.5f);
    QCOMPARE(editor->lblReviewRating()->text(), QStringLiteral("3.5"));
    QVERIFY(editor->Changed());
    QCOMPARE(editor->item_copy->ProductReviews.last().Title, QStringLiteral("New Review"));
    editor->btnCreateReview_Action();
    QCOMPARE(editor->item_copy->ProductReviews.last().Title, QStringLiteral("Mine"));
    QCOMPARE(editor->item_copy->ProductReviews.last().Rating, 3.5);
    QVERIFY(!editor->item_copy->ProductReviews.last().ReviewDate.isValid());
    QVERIFY(editor->Changed());

    // Removing the middle review: the rest keep the right reviews behind their rows.
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->Cell(row, 0) == QLatin1String("B"))
            list->SetSelectedRowIndex(row);
    }
    QVERIFY(editor->lstReviews_KeyDown(QString(QChar(127))));
    QCOMPARE(editor->item_copy->ProductReviews.size(), 3);
    QCOMPARE(list->ListIndex(), -1);
    QVERIFY(!editor->cvsReviewDetails()->isEnabled());
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        list->SetSelectedRowIndex(row);
        QCOMPARE(editor->txtReviewTitle()->text(), list->Cell(row, 0));
    }
    // Delete with nothing selected is not used up.
    list->SetSelectedRowIndex(-1);
    QVERIFY(!editor->lstReviews_KeyDown(QString(QChar(8))));
    QCOMPARE(editor->item_copy->ProductReviews.size(), 3);
}

void tst_ItemEditorPages::reviewSortIsStoredAndApplied()
{
    auto item = fullItem();
    item->ProductReviews = {review(QStringLiteral("A"), QStringLiteral("x"), 1),
                            review(QStringLiteral("B"), QStringLiteral("y"), 0.5),
                            review(QStringLiteral("C"), QStringLiteral("z"), 0)};
    item->EditExtras().ReviewSortColumn = -1;
    wndItemDetails* editor = open(item);
    QCOMPARE(column(editor->lstReviews(), 0), (QStringList{"A", "B", "C"}));
    QVERIFY(!editor->Changed());
    editor->lstReviews()->PressHeader(2);
    QCOMPARE(editor->item_copy->Extras().ReviewSortColumn, 2);
    QCOMPARE(editor->item_copy->Extras().ReviewSortDirection, 1);
    QCOMPARE(column(editor->lstReviews(), 0), (QStringList{"C", "B", "A"}));
    QVERIFY(editor->Changed());
    // The array keeps its order; a new editor applies the stored sort.
    QCOMPARE(editor->item_copy->ProductReviews.first().Title, QStringLiteral("A"));
    wndItemDetails* again = open(std::make_shared<TK3Record>(*editor->item_copy));
    QCOMPARE(column(again->lstReviews(), 0), (QStringList{"C", "B", "A"}));
    QVERIFY(!again->Changed());
}

void tst_ItemEditorPages::additionalListsEditAndGatherInShownOrder()
{
    auto item = fullItem();
    item->Credits.clear();
    for (const auto& [name, role] : {std::pair{"Zoe", "Author"}, std::pair{"Al", "Editor"}, std::pair{"Mo", "Cover"}}) {
        TK3RecordCredits credit;
        credit.Name = QString::fromLatin1(name);
        credit.Role = QString::fromLatin1(role);
        item->Credits.append(credit);
    }
    item->EditExtras().CreditsSortColumn = 1;
    item->EditExtras().CreditsSortDirection = 1;
    item->EditExtras().AdditionalValuesSortColumn = -1;
    wndItemDetails* editor = open(item);
    SidebarListbox* credits = editor->lstCredits();
    // Opened sorted by role, as stored.
    QCOMPARE(column(credits, 1), (QStringList{"Author", "Cover", "Editor"}));
    QVERIFY(!editor->Changed());
    QVERIFY(!editor->btnCreditsRemove()->isEnabled());

    // Add: an empty row at the bottom, the window changed.
    editor->btnCreditsAdd()->Action(0, 0);
    QCOMPARE(credits->ListCount(), 4);
    QCOMPARE(credits->Cell(3, 0), QString());
    QVERIFY(editor->Changed());
    credits->SetCell(3, 0, QStringLiteral("Bea"));
    credits->SetCell(3, 1, QStringLiteral("Agent"));
    credits->events.CellAction(3, 1);
    QCOMPARE(column(credits, 1), (QStringList{"Agent", "Author", "Cover", "Editor"}));

    // Removing two selected rows.
    credits->SetSelected(1, true);
    credits->SetSelected(2, true);
    QVERIFY(editor->btnCreditsRemove()->isEnabled());
    editor->btnCreditsRemove()->Action(0, 0);
    QCOMPARE(column(credits, 0), (QStringList{"Bea", "Al"}));

    // The save gathers the rows in the order shown.
    editor->Item_Save(false);
    const TK3Record& stored = library->saved.last();
    QCOMPARE(stored.Credits.size(), 2);
    QCOMPARE(stored.Credits.at(0).Name, QStringLiteral("Bea"));
    QCOMPARE(stored.Credits.at(1).Role, QStringLiteral("Editor"));
    QCOMPARE(stored.AdditionalValues.size(), 1);
}

void tst_ItemEditorPages::deleteKeyInEmptySelectionStillCountsAsChange()
{
    wndItemDetails* editor = open(fullItem());
    SidebarListbox* properties = editor->lstProperties();
    QVERIFY(properties->events.KeyDown(QString(QChar(127))));
    QCOMPARE(properties->ListCount(), 1);
    QVERIFY(editor->Changed());
    QVERIFY(!properties->events.KeyDown(QStringLiteral("a")));
}

void tst_ItemEditorPages::webFinderAndArtworkFollowTheItem_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("finder");
    QTest::addColumn<bool>("artwork");
    QTest::newRow("nothing") << "" << "" << false << false;
    QTest::newRow("title only") << "Title" << "T" << true << false;
    QTest::newRow("ISBN-13 only") << "ISBN13" << "9780000000002" << true << false;
    QTest::newRow("blank UPC counts") << "UPC" << " " << true << false;
    QTest::newRow("blank artwork address counts") << "ArtworkURL" << " " << false << true;
}

void tst_ItemEditorPages::webFinderAndArtworkFollowTheItem()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, finder);
    QFETCH(bool, artwork);
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    if (!field.isEmpty())
        item->SetText(*TK3Record::PropertyNamed(field), value);
    wndItemDetails* editor = open(item);
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    MenuBarMain* bar = MenuBarMain::Shared();
    bar->RefreshMenuEnabling();
    QCOMPARE(bar->Item(QStringLiteral("ItemWebFinder"))->isEnabled(), finder);
    QCOMPARE(bar->Item(QStringLiteral("ItemDownloadItemArtwork"))->isEnabled(), artwork);
    for (const char* name : {"FileClose", "BorrowMarkAsBorrowed", "ItemSendItemviaEMail", "ViewItemonAmazon",
                             "ViewItemonBarnesandNobel", "ViewItemonBestBuy", "ViewItemoneBay"})
        QVERIFY2(bar->Item(QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!bar->Item(QStringLiteral("FileSave"))->isEnabled());
}

void tst_ItemEditorPages::storeItemsPassTheirStoreNumbers()
{
    auto item = fullItem();
    item->ISBN = QStringLiteral("0306406152");
    wndItemDetails* editor = open(item);
    // Each store item opens the page ViewOn makes for its store number.
    const QList<QPair<QString, qint64>> stores = {{QStringLiteral("ViewItemonBestBuy"), 0},
                                                  {QStringLiteral("ViewItemonAmazon"), 1},
                                                  {QStringLiteral("ViewItemonBarnesandNobel"), 2},
                                                  {QStringLiteral("ViewItemoneBay"), 3}};
    for (const auto& [name, store] : stores) {
        opened.clear();
        editor->item_copy->ViewOn(store);
        const QList<QUrl> expected = opened;
        opened.clear();
        QVERIFY(editor->HandleMenuActionQOZ(name));
        QCOMPARE(opened, expected);
        QVERIFY(!expected.isEmpty());
    }
}

QTEST_MAIN(tst_ItemEditorPages)
#include "tst_ItemEditorPages.moc"

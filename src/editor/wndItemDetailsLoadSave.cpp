// Loading the working copy into the item editor's own pages, the change handlers that write the
// copy as the user edits, and saving the copy back into the library.

#include "wndItemDetails.h"

#include <QScopeGuard>

#include "CorePreferences.h"
#include "DrawableText.h"
#include "EngineWidgets.h"
#include "ItemDetailsContainer.h"
#include "ItemEditorHost.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "TK3RecordCredits.h"
#include "TK3RecordReview.h"

namespace {

// Restores a flag on every way out of a scope.
class FlagRestorer
{
public:
    FlagRestorer(bool& flag, bool value) : mFlag(flag), mOld(flag) { mFlag = value; }
    ~FlagRestorer() { mFlag = mOld; }
    FlagRestorer(const FlagRestorer&) = delete;
    FlagRestorer& operator=(const FlagRestorer&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

// The start of the names of a kind's own auto-complete lists ("Book Awards").
QString kindListPrefix(qint64 kind)
{
    switch (kind) {
    case TK3Record::KindMovie: return QStringLiteral("Movie");
    case TK3Record::KindBook: return QStringLiteral("Book");
    case TK3Record::KindMusic: return QStringLiteral("Music");
    case TK3Record::KindElectronics: return QStringLiteral("Electronics");
    case TK3Record::KindSoftware: return QStringLiteral("Software");
    case TK3Record::KindVideoGame: return QStringLiteral("Video Game");
    case TK3Record::KindMiscellaneous: return QStringLiteral("Miscellaneous Item");
    default: return QString();
    }
}

QString kindList(qint64 kind, const char* list)
{
    const QString prefix = kindListPrefix(kind);
    return prefix.isEmpty() ? QString() : prefix + QLatin1Char(' ') + QLatin1String(list);
}

// An amount as the fields show it: two decimals, a point, no grouping.
QString amountText(double value)
{
    return QString::number(value, 'f', 2);
}

void setComboText(ComboBoxUndo* combo, const QString& listKey, const QString& dataProvider, const QString& text)
{
    CoreAutoComplete::PopulateComboBox(combo, listKey, dataProvider);
    combo->setEditText(text);
    combo->ResetHistory();
}

void setFieldText(TextFieldUndo* field, const QString& text)
{
    field->ShowStoredTextQOZ(text);
    field->ResetHistory();
}

} // namespace

// ==== Loading ===================================================================================

void wndItemDetails::Item_Load(bool firstLoad)
{
    if (!item_copy)
        return;
    // Raised for the whole load, and put back however the load ends.
    const FlagRestorer loading(assigning_values, true);
    // The suggestion lists of one load share one look at the library, dropped when the load ends
    // so that the next load sees the library as it is then.
    const bool caching = BeginOtherValuesCacheQOZ(PageSuggestionKeysQOZ());
    const auto endCaching = qScopeGuard([this, caching] { EndOtherValuesCacheQOZ(caching); });
    const TK3Record& item = *item_copy;
    // The title bar and the Window menu show the start of a long title only.
    setWindowTitle(DrawableText::Prefix(item.GetItemName()) + QStringLiteral("[*]"));
    const qint64 kind = item.RecordType;

    // Details.
    setComboText(cmbLanguages(), QStringLiteral("All Items Languages"), QStringLiteral("Languages"), item.Languages);
    setComboText(cmbCountry(), QStringLiteral("All Items Country"), QStringLiteral("Country"), item.Country);
    setComboText(cmbMediaFormat(), kindList(kind, "Media Formats"), QStringLiteral("MediaFormat"), item.MediaFormat);
    setComboText(cmbAwards(), kindList(kind, "Awards"), QStringLiteral("Awards"), item.Awards);
    setComboText(cmbSeries(), kindList(kind, "Series"), QStringLiteral("Series"), item.Series);
    setFieldText(txtNumberInSeries(), item.NumberInSeries);

    // Reviews: the stored sort only when the editor is set up; a web fill keeps the list's own.
    LoadReviews(firstLoad);

    // Ownership.
    setComboText(cmbPurchasedFrom(), QStringLiteral("All Items Purchased From"), QStringLiteral("PurchasedFrom"),
                 item.PurchasedFrom);
    txtPurchasedDate()->SetCurrentDate(item.PurchasedDate);
    const QString currencies = QStringLiteral("All Items Currency");
    setComboText(cmbPurchasedPriceCurrency(), currencies, QStringLiteral("PurchasePriceCurrency"),
                 item.PurchasePriceCurrency);
    setFieldText(txtPurchasedPrice(), amountText(item.PurchasePrice));
    setComboText(cmbListPriceCurrency(), currencies, QStringLiteral("ListPriceCurrency"), item.ListPriceCurrency);
    setFieldText(txtListPrice(), amountText(item.ListPrice));
    setComboText(cmbUsedValueCurrency(), currencies, QStringLiteral("UsedValueCurrency"), item.UsedValueCurrency);
    setFieldText(txtUsedValue(), amountText(item.UsedValue));
    setComboText(cmbNewValueCurrency(), currencies, QStringLiteral("NewValueCurrency"), item.NewValueCurrency);
    setFieldText(txtNewValue(), amountText(item.NewValue));
    setFieldText(txtPurchaseURL(), item.Extras().PurchaseURL);
    chkRental()->setChecked(item.Rental);
    chkWanted()->setChecked(item.Wanted);
    const TK3Record::SaleFields& sale = item.Sale();
    setFieldText(txtSaleLocation(), sale.SaleLocation);
    setFieldText(txtTransactionID(), sale.SaleTransactionID);
    // A status outside the three rows (written elsewhere) shows no row and stays stored as it is.
    popSaleStatus()->setCurrentIndex(sale.SaleStatus >= 0 && sale.SaleStatus <= 2 ? int(sale.SaleStatus) : -1);
    txtSaleDate()->SetCurrentDate(sale.SaleDate);
    setComboText(cmbSalePriceCurrency(), currencies, QStringLiteral("SalePriceCurrency"), sale.SalePriceCurrency);
    setFieldText(txtSellingPrice(), amountText(sale.SalePrice));
    setFieldText(txtBuyerName(), sale.SaleBuyerName);
    setFieldText(txtBuyerPhone(), sale.SaleBuyerPhone);
    setFieldText(txtBuyerEMail(), sale.SaleBuyerEMail);
    setFieldText(txtBuyerAddress(), sale.SaleBuyerAddress);
    setFieldText(txtSaleURL(), sale.SaleURL);

    // Borrowing.
    ReloadBorrowRecordList();
    setFieldText(txtQuantity(), QString::number(item.Quantity));

    // Additional.
    LoadAdditional();

    // Inventory.
    setComboText(cmbCondition(), QStringLiteral("All Items Conditions"), QStringLiteral("Condition"), item.Condition);
    setComboText(cmbLocation(), QStringLiteral("All Items Location"), QStringLiteral("Location"), item.Location);
    setComboText(cmbCollection(), QStringLiteral("All Items Collection"), QStringLiteral("Collection"),
                 item.Collection);
    txtDateAdded()->SetCurrentDate(item.DateAdded);
    setFieldText(txtSKU(), item.SKU);
    setFieldText(txtUPC(), item.UPC);
    setFieldText(txtEAN(), item.EAN);
    setFieldText(txtSerialNumber(), item.Extras().SerialNumber);
    setFieldText(txtMPN(), item.MPN);
    popLinkToFile()->SetCurrentFile(item.LinkToFile);
    setFieldText(txtURL(), item.URL.toString());

    // The kind's panes, in their order; the first load puts the caret after the title.
    for (QWidget* widget : xContainers) {
        auto* pane = static_cast<ItemDetailsContainer*>(widget);
        pane->PerformLoadValues();
        if (firstLoad && pane->IsBasicsPane()) {
            if (auto* title = pane->ControlQOZ<TextFieldUndo>(QStringLiteral("txtTitle"))) {
                title->setFocus();
                title->setCursorPosition(int(title->text().size()));
            }
        }
    }

    // The copy a save compares against is the one the editor opened on, or the last one saved: a
    // reload inside the editor (a web fill) brings in changes of its own that the save must write.
    if (firstLoad || !mLoaded)
        mLoaded = std::make_shared<TK3Record>(item);
    SetChanged(false);
}

// ==== Change handlers ===========================================================================

void wndItemDetails::connectFieldHandlers()
{
    // Each edit goes into the working copy at once and marks the editor changed; nothing is
    // written while values are being put into the controls.
    const auto write = [this](const std::function<void(TK3Record&)>& store) {
        if (assigning_values || !item_copy)
            return;
        store(*item_copy);
        SetChanged(true);
    };
    const auto onText = [this, write](TextFieldUndo* field, std::function<void(TK3Record&, const QString&)> store) {
        connect(field, &TextFieldUndo::TextChange, this,
                [field, write, store] { write([&](TK3Record& item) { store(item, field->text()); }); });
    };
    const auto onCombo = [this, write](ComboBoxUndo* combo, std::function<void(TK3Record&, const QString&)> store) {
        connect(combo, &ComboBoxUndo::TextChanged, this,
                [combo, write, store] { write([&](TK3Record& item) { store(item, combo->currentText()); }); });
    };
    const auto onAmount = [this, write](TextFieldUndo* field, std::function<void(TK3Record&, double)> store) {
        connect(field, &TextFieldUndo::TextChange, this, [field, write, store] {
            write([&](TK3Record& item) { store(item, field->AmountQOZ()); });
        });
    };
    const auto onDate = [this, write](DateFieldQOZ* field, std::function<void(TK3Record&, const QDateTime&)> store) {
        connect(field, &DateFieldQOZ::DateChanged, this,
                [field, write, store] { write([&](TK3Record& item) { store(item, field->GetCurrentDate()); }); });
    };

    onCombo(cmbLanguages(), [](TK3Record& i, const QString& t) { i.Languages = t; });
    onCombo(cmbCountry(), [](TK3Record& i, const QString& t) { i.Country = t; });
    onCombo(cmbAwards(), [](TK3Record& i, const QString& t) { i.Awards = t; });
    onCombo(cmbSeries(), [](TK3Record& i, const QString& t) { i.Series = t; });
    onCombo(cmbMediaFormat(), [](TK3Record& i, const QString& t) { i.MediaFormat = t; });

    onCombo(cmbPurchasedFrom(), [](TK3Record& i, const QString& t) { i.PurchasedFrom = t; });
    onDate(txtPurchasedDate(), [](TK3Record& i, const QDateTime& d) { i.PurchasedDate = d; });
    onCombo(cmbPurchasedPriceCurrency(), [](TK3Record& i, const QString& t) { i.PurchasePriceCurrency = t; });
    onAmount(txtPurchasedPrice(), [](TK3Record& i, double v) { i.PurchasePrice = v; });
    onCombo(cmbListPriceCurrency(), [](TK3Record& i, const QString& t) { i.ListPriceCurrency = t; });
    onAmount(txtListPrice(), [](TK3Record& i, double v) { i.ListPrice = v; });
    onCombo(cmbUsedValueCurrency(), [](TK3Record& i, const QString& t) { i.UsedValueCurrency = t; });
    onAmount(txtUsedValue(), [](TK3Record& i, double v) { i.UsedValue = v; });
    onCombo(cmbNewValueCurrency(), [](TK3Record& i, const QString& t) { i.NewValueCurrency = t; });
    onAmount(txtNewValue(), [](TK3Record& i, double v) { i.NewValue = v; });
    onText(txtPurchaseURL(), [](TK3Record& i, const QString& t) { i.EditExtras().PurchaseURL = t; });
    connect(chkRental(), &QCheckBox::toggled, this,
            [this, write] { write([this](TK3Record& i) { i.Rental = chkRental()->isChecked(); }); });
    connect(chkWanted(), &QCheckBox::toggled, this,
            [this, write] { write([this](TK3Record& i) { i.Wanted = chkWanted()->isChecked(); }); });

    onText(txtSaleLocation(), [](TK3Record& i, const QString& t) { i.EditSale().SaleLocation = t; });
    onText(txtTransactionID(), [](TK3Record& i, const QString& t) { i.EditSale().SaleTransactionID = t; });
    connect(popSaleStatus(), &QComboBox::currentIndexChanged, this, [this, write](int row) {
        if (row >= 0)
            write([row](TK3Record& i) { i.EditSale().SaleStatus = row; });
    });
    onDate(txtSaleDate(), [](TK3Record& i, const QDateTime& d) { i.EditSale().SaleDate = d; });
    onCombo(cmbSalePriceCurrency(), [](TK3Record& i, const QString& t) { i.EditSale().SalePriceCurrency = t; });
    onAmount(txtSellingPrice(), [](TK3Record& i, double v) { i.EditSale().SalePrice = v; });
    onText(txtBuyerName(), [](TK3Record& i, const QString& t) { i.EditSale().SaleBuyerName = t; });
    onText(txtBuyerPhone(), [](TK3Record& i, const QString& t) { i.EditSale().SaleBuyerPhone = t; });
    onText(txtBuyerEMail(), [](TK3Record& i, const QString& t) { i.EditSale().SaleBuyerEMail = t; });
    onText(txtBuyerAddress(), [](TK3Record& i, const QString& t) { i.EditSale().SaleBuyerAddress = t; });
    onText(txtSaleURL(), [](TK3Record& i, const QString& t) { i.EditSale().SaleURL = t; });

    connect(txtAdditionalNotes(), &QTextEdit::textChanged, this, [this, write] {
        write([this](TK3Record& i) { i.AdditionalNotes = txtAdditionalNotes()->Text(); });
    });

    onCombo(cmbCondition(), [](TK3Record& i, const QString& t) { i.Condition = t; });
    onCombo(cmbLocation(), [](TK3Record& i, const QString& t) { i.Location = t; });
    onCombo(cmbCollection(), [](TK3Record& i, const QString& t) { i.Collection = t; });
    onText(txtEAN(), [](TK3Record& i, const QString& t) { i.EAN = t; });
    onText(txtUPC(), [](TK3Record& i, const QString& t) { i.UPC = t; });
    onText(txtSerialNumber(), [](TK3Record& i, const QString& t) { i.EditExtras().SerialNumber = t; });
    onText(txtSKU(), [](TK3Record& i, const QString& t) { i.SKU = t; });
    onText(txtMPN(), [](TK3Record& i, const QString& t) { i.MPN = t; });
    onText(txtURL(), [](TK3Record& i, const QString& t) { i.URL = t; });
    connect(popLinkToFile(), &PopupFolderMenuQOZ::FileChanged, this,
            [this, write] { write([this](TK3Record& i) { i.LinkToFile = popLinkToFile()->CurrentFile(); }); });
    connect(btnBorrow(), &QPushButton::clicked, this, [this] { AttemptToAssignBorrower(); });
    connectPageHandlers();
}

// ==== Saving ====================================================================================

void wndItemDetails::EnsureTempItemEqualToGUI(bool keepOpenEdits)
{
    if (!item_copy)
        return;
    // What the kind's panes do not write on each change (custom fields, column widths).
    for (QWidget* pane : xContainers)
        static_cast<ItemDetailsContainer*>(pane)->PeformManualSaveOperations(keepOpenEdits);
    // A text typed into a combo box whose change was not reported yet still reaches the item. A
    // save the user asks for commits it as leaving the field does; one that happens on its own
    // leaves the typing to go on as one step.
    for (ComboBoxUndo* combo : findChildren<ComboBoxUndo*>())
        combo->TakeTextForSaveQOZ(keepOpenEdits);
    // What was typed for the review shown goes into that review.
    ApplyReviewDraftQOZ();
    // A cell still being edited ends as Return ends it (the row takes its text, the list sorts,
    // the editor is changed), so its text is in the rows read below. Kept open, its text is read
    // as typed so far: the user's next keys go on editing it (an edit ended under the typing
    // hands the next Backspace to the list, which removes the row).
    if (keepOpenEdits) {
        for (const SidebarListbox* list : {lstProperties(), lstCredits()})
            if (list->IsEditingQOZ())
                mEditsStoredOpen.insert(list);
    } else {
        lstProperties()->CommitOpenEditQOZ();
        lstCredits()->CommitOpenEditQOZ();
        mEditsStoredOpen.clear();
    }
    // The list rows are the working state of credits and additional values, in the order shown.
    SidebarListbox* properties = lstProperties();
    item_copy->AdditionalValues.clear();
    for (qint64 row = 0; row < properties->ListCount(); ++row)
        item_copy->AdditionalValues.append(
            TK3RecordAdditionalValue(properties->CellAsShownQOZ(row, 0), properties->CellAsShownQOZ(row, 1)));
    SidebarListbox* credits = lstCredits();
    item_copy->Credits.clear();
    for (qint64 row = 0; row < credits->ListCount(); ++row) {
        TK3RecordCredits credit;
        credit.Name = credits->CellAsShownQOZ(row, 0);
        credit.Role = credits->CellAsShownQOZ(row, 1);
        item_copy->Credits.append(credit);
    }
}

void wndItemDetails::Item_Save(bool noDocumentSave, bool keepOpenEdits)
{
    ItemEditorHost* host = wParentLibrary();
    if (!host || !item_copy)
        return;
    EnsureTempItemEqualToGUI(keepOpenEdits);
    const TK3Record loaded = mLoaded ? *mLoaded : TK3Record(item_copy->RecordType);
    const std::shared_ptr<TK3Record> stored = host->ItemEditorSave(loaded, *item_copy);
    if (stored)
        item_copy->UniqueID = stored->UniqueID;
    // What was saved is what a later save compares against, so it does not undo a change made
    // elsewhere meanwhile.
    mLoaded = std::make_shared<TK3Record>(*item_copy);
    SetChanged(false);
    // Only now: the document's save stores every changed editor first, and a new item whose
    // editor still had no ID would be added a second time.
    if (!noDocumentSave && CorePreferences::GetPrefsBoolValue(QStringLiteral("SaveDBOnItemSave")))
        host->ItemEditorSaveDocument();
}

QStringList wndItemDetails::PageSuggestionKeysQOZ()
{
    return {QStringLiteral("Languages"), QStringLiteral("Country"), QStringLiteral("MediaFormat"),
            QStringLiteral("Awards"), QStringLiteral("Series"), QStringLiteral("PurchasedFrom"),
            QStringLiteral("PurchasePriceCurrency"), QStringLiteral("ListPriceCurrency"),
            QStringLiteral("UsedValueCurrency"), QStringLiteral("NewValueCurrency"),
            QStringLiteral("SalePriceCurrency"), QStringLiteral("Condition"), QStringLiteral("Location"),
            QStringLiteral("Collection")};
}

bool wndItemDetails::BeginOtherValuesCacheQOZ(const QStringList& fieldKeys)
{
    // A cache already kept (set-up keeps one across the panes and the first load) serves as it is.
    const bool started = !mCachingOtherItemValues;
    if (started) {
        mOtherItemValues.clear();
        mCachingOtherItemValues = true;
    }
    // The field keys of the suggestion lists, read from the library in one pass.
    CoreAutoComplete::CacheOtherItemValues(*this, fieldKeys);
    return started;
}

void wndItemDetails::EndOtherValuesCacheQOZ(bool started)
{
    if (!started)
        return;
    mCachingOtherItemValues = false;
    mOtherItemValues.clear();
}

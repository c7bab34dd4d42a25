#include "wndBorrowerDetails.h"

#include "CoreBasicUIMsgBox.h"
#include "CorePreferences.h"
#include "Engine.h"
#include "ExtensionGraphicsDraw.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "LibraryDocument.h"
#include "MenuBarMain.h"
#include "ProductImageCanvasQOZ.h"
#include "ProjectImagesEditor.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"
#include "ccBorrowRecordList.h"
#include "wndAddressBookPicker.h"
#include "wndConfirmBorrow.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QToolBar>

#include <cmath>

using LendingWindowParts::KeyOf;

namespace {

constexpr int kEditorWidth = 608;
constexpr int kEditorHeight = 410;

QList<wndBorrowerDetails*>& openEditors()
{
    static QList<wndBorrowerDetails*> editors;
    return editors;
}

wndBorrowerDetails::SaveQuestionPresenter& borrowerSaveQuestion()
{
    static wndBorrowerDetails::SaveQuestionPresenter presenter;
    return presenter;
}

wndBorrowerDetails::SaveQuestionAnswer askBorrowerSaveQuestion(wndBorrowerDetails* editor)
{
    switch (CoreBasicUI::AskSaveChangesQOZ(editor)) {
    case 0:
        return wndBorrowerDetails::SaveQuestionAnswer::Save;
    case 1:
        return wndBorrowerDetails::SaveQuestionAnswer::DontSave;
    default:
        return wndBorrowerDetails::SaveQuestionAnswer::Cancel;
    }
}

// An amount to the cent, as the credits are stored.
double toCents(double amount)
{
    return LendingWindowParts::AmountText(amount).toDouble();
}

// The credits as stored: the amount typed, to the cent.
double creditsOf(const TextFieldUndo* field)
{
    return toCents(LendingWindowParts::ReadAmount(field));
}

} // namespace

wndBorrowerDetails::wndBorrowerDetails(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , mAnchors(QSize(kEditorWidth, kEditorHeight))
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("unnamed borrower[*]"), true, true);
    // Read when the library window closes: the editor may keep itself open with its question.
    setProperty("GuardedCloseQOZ", true);
    setProperty("wMsgQOZ", false);
    createControls();
    setMinimumWidth(kEditorWidth);
    openEditors().append(this);
}

wndBorrowerDetails::~wndBorrowerDetails()
{
    openEditors().removeAll(this);
}

// ==== Opening, finding, closing =================================================================

wndBorrowerDetails* wndBorrowerDetails::OpenBorrowerEditor(LendingHost& host,
                                                           const LibraryContents::BorrowerPtr& workingCopy, bool isNew)
{
    auto* editor = new wndBorrowerDetails();
    editor->SetParent(&host);
    editor->xBorrowerCopy = workingCopy ? workingCopy : std::make_shared<TK3BorrowerAccount>();
    editor->PrepareWindow();
    editor->IfNewSelectInConfirmWindow = isNew;
    if (!isNew) {
        editor->txtFirstName()->setFocus();
        editor->txtFirstName()->setCursorPosition(editor->txtFirstName()->text().size());
    }
    editor->Show(QString(), false);
    return editor;
}

bool wndBorrowerDetails::BringBorrowerEditorForward(LendingHost& host, const QString& borrowerUID)
{
    if (borrowerUID.isEmpty())
        return false;
    for (wndBorrowerDetails* editor : OpenWindows(&host)) {
        if (editor->xBorrowerCopy && KeyOf(editor->xBorrowerCopy->UniqueID) == KeyOf(borrowerUID)) {
            editor->Show(QString(), false);
            editor->raise();
            editor->activateWindow();
            return true;
        }
    }
    return false;
}

void wndBorrowerDetails::CloseBorrowerEditors(LendingHost& host, const QSet<QString>& borrowerKeys)
{
    for (wndBorrowerDetails* editor : OpenWindows(&host)) {
        if (editor->xBorrowerCopy && borrowerKeys.contains(KeyOf(editor->xBorrowerCopy->UniqueID))) {
            editor->doNotSave = true;
            editor->close();
        }
    }
}

QList<wndBorrowerDetails*> wndBorrowerDetails::OpenWindows(const LendingHost* host)
{
    return LendingWindowParts::OpenOf(openEditors(), host, &wndBorrowerDetails::wParent);
}

void wndBorrowerDetails::ReloadAll()
{
    for (wndBorrowerDetails* editor : OpenWindows())
        editor->ReloadBorrowedItems();
}

LendingHost* wndBorrowerDetails::wParent() const
{
    return mHostLink.Host();
}

void wndBorrowerDetails::SetParent(LendingHost* host)
{
    mHostLink.Set(host, this);
    mLoans->SetParentLibrary(host);
}

// ==== Controls ==================================================================================

void wndBorrowerDetails::createControls()
{
    mToolbar = new QToolBar(this);
    mToolbar->setObjectName(QStringLiteral("xWinToolbar"));
    mToolbar->setMovable(false);
    mToolbar->setFloatable(false);
    mToolbar->toggleViewAction()->setVisible(false);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mToolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, mToolbar);
    auto* group = new QActionGroup(this);
    mDetailsAction = mToolbar->addAction(QStringLiteral("Details"));
    mDetailsAction->setObjectName(QStringLiteral("btnDetails"));
    mHistoryAction = mToolbar->addAction(QStringLiteral("History"));
    mHistoryAction->setObjectName(QStringLiteral("btnHistory"));
    for (QAction* action : {mDetailsAction, mHistoryAction}) {
        action->setCheckable(true);
        group->addAction(action);
    }
    connect(mDetailsAction, &QAction::triggered, this, [this] { ChangeTitle(0, true, false); });
    connect(mHistoryAction, &QAction::triggered, this, [this] { ChangeTitle(1, true, false); });

    mContent = new QWidget(this);
    setCentralWidget(mContent);
    mContent->resize(kEditorWidth, kEditorHeight);
    mPages = new QStackedWidget(mContent);
    mPages->setObjectName(QStringLiteral("panMain"));
    mPages->setGeometry(0, 0, kEditorWidth, kEditorHeight);
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(mPages);
        page->setObjectName(QStringLiteral("panMainPage%1").arg(i));
        mPages->addWidget(page);
    }
    connect(mPages, &QStackedWidget::currentChanged, this, [this] { UpdateTitle(); });

    const int L = AnchoredControlsQOZ::Left, T = AnchoredControlsQOZ::Top, R = AnchoredControlsQOZ::Right,
              B = AnchoredControlsQOZ::Bottom;
    QWidget* details = pageWidget(0);
    QWidget* history = pageWidget(1);
    auto label = [&](QWidget* page, qint64 index, const QString& text, int x, int y, int w, int edges) {
        QLabel* l = LendingWindowParts::SmallInfoLabel(text, page);
        l->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
        mAnchors.Place(l, x, y, w, 14, edges);
        mLabels.insert(index, l);
        return l;
    };
    auto field = [&](const char* name, int x, int y, int w, int edges, QWidget* page) {
        auto* f = mAnchors.Place(new TextFieldUndo(page), x, y, w, 22, edges);
        f->setObjectName(QString::fromLatin1(name));
        mFields.insert(f->objectName(), f);
        return f;
    };
    label(details, 0, QStringLiteral("First Name"), 168, 14, 204, L | T);
    field("txtFirstName", 168, 32, 204, L | T, details);
    label(details, 1, QStringLiteral("Last Name"), 384, 14, 204, L | T | R);
    field("txtLastName", 384, 32, 204, L | T | R, details);
    label(details, 2, QStringLiteral("E-Mail"), 168, 58, 204, L | T);
    label(details, 3, QStringLiteral("Phone"), 384, 58, 204, L | T | R);
    field("txtPhone", 384, 76, 204, L | T | R, details);
    label(details, 5, QStringLiteral("Notes"), 168, 242, 436, L | T);
    mNotes = mAnchors.Place(new TextAreaUndo(details), 168, 260, 420, 98, L | T | R | B);
    mNotes->setObjectName(QStringLiteral("txtNotes"));
    mNotes->setAcceptRichText(false);
    mNotes->setTabChangesFocus(true);
    field("txtAddressLine1", 168, 120, 204, L | T, details);
    label(details, 7, QStringLiteral("Address Line 1"), 168, 102, 204, L | T);
    field("txtEMail", 168, 76, 204, L | T, details);
    field("txtAddressLine2", 384, 120, 204, L | T | R, details);
    label(details, 6, QStringLiteral("Address Line 2"), 384, 102, 204, L | T | R);
    field("txtCity", 168, 164, 204, L | T, details);
    label(details, 9, QStringLiteral("City"), 168, 146, 204, L | T);
    label(details, 8, QStringLiteral("Province/State"), 384, 146, 204, L | T | R);
    field("txtState", 384, 164, 204, L | T | R, details);
    label(details, 10, QStringLiteral("Postal/Zip Code"), 168, 190, 204, L | T);
    field("txtZip", 168, 208, 204, L | T, details);
    field("txtCountry", 384, 208, 204, L | T | R, details);
    label(details, 11, QStringLiteral("Country"), 384, 190, 204, L | T | R);
    // The address book is not offered on this platform; the hidden button only gives the page
    // its height.
    mABImport = mAnchors.Place(new QPushButton(QStringLiteral("Fill Details from Address Book"), details), 360, 370, 228,
                               20, R | B);
    mABImport->setObjectName(QStringLiteral("btnABImport"));
    mABImport->setVisible(false);

    auto iconSegment = [&](const char* name, int x, int w, bool button) {
        auto* bar = mAnchors.Place(new UtilityButtonBar(details), x, 142, w, 23, L | T);
        bar->setObjectName(QString::fromLatin1(name));
        bar->IsButton = button;
        bar->HasLeftBorder = true;
        bar->HasBottomBorder = true;
        bar->HasRightBorder = !button;
        bar->SetBorderColor(QColor(184, 184, 184));
        bar->setFocusPolicy(Qt::NoFocus);
        return bar;
    };
    mIconBar = iconSegment("barIcon", 72, 76, false);
    mIconPick = iconSegment("btnIconPick", 20, 26, true);
    mIconPick->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x()); };
    connect(mIconPick, &UtilityButtonBar::Action, this, [this](qint64, qint64) { mIcon->ChooseImageQOZ(); });
    mIconRemove = iconSegment("btnIconRemove", 46, 26, true);
    mIconRemove->ProvideIcons = [] {
        return PictureQOZ(ProjectImages::picGlyphRemove(), ProjectImages::picGlyphRemove2x());
    };
    connect(mIconRemove, &UtilityButtonBar::Action, this, [this](qint64, qint64) { HandlePasteImage(QImage(), this); });
    mIcon = mAnchors.Place(new ProductImageCanvasQOZ(details), 20, 14, 128, 128, L | T);
    mIcon->setObjectName(QStringLiteral("cvsIcon"));

    auto caption = [&](qint64 index, const QString& text, int y) {
        auto* l = new QLabel(text, history);
        l->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mAnchors.Place(l, 20, y, 92, 17, L | T);
        mLabels.insert(index, l);
    };
    caption(12, QStringLiteral("Total Credits:"), 17);
    caption(4, QStringLiteral("Total Fees:"), 44);
    caption(13, QStringLiteral("Total Due:"), 68);
    auto amount = [&](const char* name, int y) {
        auto* l = mAnchors.Place(new QLabel(QStringLiteral("0.00"), history), 120, y, 127, 17, L | T);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    mTotalDue = amount("lblTotalDue", 68);
    mTotalFees = amount("lblTotalFees", 44);
    TextFieldUndo* credits = field("txtTotalCredits", 120, 14, 65, L | T, history);
    // Digits, one "." and the editing keys, and a leading "-": a borrower's credits may be a debt.
    // The two-decimal form once editing ends.
    credits->CurrencyField = true;
    credits->NumberFieldAllowNegative = true;
    credits->setText(QStringLiteral("0.00"));
    mShowReturned = mAnchors.Place(new QCheckBox(QStringLiteral("Show items that have been returned"), history), 20,
                                   370, 568, 20, L | B);
    mShowReturned->setObjectName(QStringLiteral("chkShowReturned"));
    mShowMissing = mAnchors.Place(new QCheckBox(QStringLiteral("Show items no longer in the library"), history), 20,
                                  346, 568, 20, L | B);
    mShowMissing->setObjectName(QStringLiteral("chkShowMissingItems"));
    mLoans = mAnchors.Place(new ccBorrowRecordList(history), 20, 97, 568, 237, L | T | R | B);
    mLoans->setObjectName(QStringLiteral("thisBorrowerBorrowedList"));

    // Events.
    for (TextFieldUndo* f : mFields) {
        if (f == credits)
            continue;
        connect(f, &TextFieldUndo::TextChange, this, [this, f] {
            if (assigningValues)
                return;
            if (f == txtFirstName() || f == txtLastName())
                UpdateTitle();
            fieldChanged();
        });
    }
    connect(mNotes, &TextAreaUndo::TextChange, this, [this] {
        if (!assigningValues)
            fieldChanged();
    });
    connect(credits, &TextFieldUndo::TextChange, this, [this] {
        UpdateTotals();
        if (!assigningValues) {
            mCreditsEdited = true;
            fieldChanged();
        }
    });
    connect(credits, &TextFieldUndo::LostFocus, this, [this] { UpdateTotals(); });
    connect(mShowReturned, &QCheckBox::clicked, this, [this](bool on) {
        CorePreferences::SetPrefsValue(QStringLiteral("BorrowerShowReturnedItems"), on);
        ReloadBorrowedItems();
    });
    connect(mShowMissing, &QCheckBox::clicked, this, [this](bool on) {
        CorePreferences::SetPrefsValue(QStringLiteral("BorrowerShowMissingItems"), on);
        ReloadBorrowedItems();
    });

    QWidget* order[] = {txtFirstName(), txtLastName(), txtPhone(), mNotes, txtAddressLine1(), txtEMail(),
                        txtAddressLine2(), txtCity(), txtState(), txtZip(), txtCountry()};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QWidget::setTabOrder(credits, mShowReturned);
    QWidget::setTabOrder(mShowReturned, mShowMissing);
    mPages->setCurrentIndex(0);
    mAnchors.Apply(QSize(kEditorWidth, kEditorHeight));
    LendingWindowParts::SizeContent(this, mContent, QSize(kEditorWidth, kEditorHeight));
}

QWidget* wndBorrowerDetails::pageWidget(qint64 page) const
{
    return mPages->widget(int(page));
}

void wndBorrowerDetails::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    if (mContent && mPages) {
        mPages->setGeometry(0, 0, mContent->width(), mContent->height());
        mAnchors.Apply(mContent->size());
    }
}

void wndBorrowerDetails::fieldChanged()
{
    SetChanged(true);
}

void wndBorrowerDetails::SetChanged(bool changed)
{
    const bool flipped = changed != Changed();
    setWindowModified(changed);
    // Shortcuts follow the state without a menu being opened.
    if (flipped)
        MenuBarMain::Shared()->RefreshMenuEnabling();
}

// ==== Pages and title ===========================================================================

qint64 wndBorrowerDetails::CurrentPageQOZ() const
{
    return mPages->currentIndex();
}

void wndBorrowerDetails::ChangeTitle(qint64 page, bool animate, bool flag)
{
    Q_UNUSED(animate)
    Q_UNUSED(flag)
    // Both pages have the design height; the page is shown at once, nothing waits for a size.
    (page == 0 ? mDetailsAction : mHistoryAction)->setChecked(true);
    mPages->setCurrentIndex(int(page));
    UpdateTitle();
}

void wndBorrowerDetails::UpdateTitle()
{
    TK3BorrowerAccount scratch;
    scratch.FirstName = txtFirstName()->text();
    scratch.LastName = txtLastName()->text();
    const QString name = scratch.GetFullName();
    setWindowTitle(name + (mPages->currentIndex() == 0 ? QStringLiteral("'s Info[*]") : QStringLiteral("'s History[*]")));
}

// ==== Loading, totals, saving ===================================================================

void wndBorrowerDetails::PrepareWindow()
{
    const bool was = assigningValues;
    assigningValues = true;
    SetChanged(false);
    mIcon->setAcceptDrops(true);
    // Shown from a picture of twice the well's size: the whole photo is not decoded for it, and
    // nothing is stored while the window fills.
    HandlePasteImage(xBorrowerCopy->UserIconWithin(2 * mIcon->width(), 2 * mIcon->height()), this);
    const TK3BorrowerAccount& b = *xBorrowerCopy;
    txtFirstName()->setText(b.FirstName);
    txtLastName()->setText(b.LastName);
    txtEMail()->setText(b.EMailAddress);
    txtPhone()->setText(b.PhoneNumber);
    mNotes->setPlainText(b.Notes);
    txtAddressLine1()->setText(b.AddressLine1);
    txtAddressLine2()->setText(b.AddressLine2);
    txtCity()->setText(b.City);
    txtState()->setText(b.State);
    txtZip()->setText(b.ZipCode);
    txtCountry()->setText(b.Country);
    // "." as the decimal mark whatever the locale: the text reads back as the same amount.
    showCredits(b.PaidCredits);
    mLoadedCredits = b.PaidCredits;
    mCreditsEdited = false;
    for (TextFieldUndo* f : mFields)
        f->ResetHistory();
    mShowMissing->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("BorrowerShowMissingItems")));
    mShowReturned->setChecked(CorePreferences::GetPrefsBoolValue(QStringLiteral("BorrowerShowReturnedItems")));
    ReloadBorrowedItems();
    ChangeTitle(0, false, true);
    SetChanged(false);
    assigningValues = was;
}

void wndBorrowerDetails::ReloadBorrowedItems()
{
    mLoans->HideMissingItems = !mShowMissing->isChecked();
    mLoans->HideReturnedItems = !mShowReturned->isChecked();
    mLoans->ReloadBorrowRecordList(true, false, xBorrowerCopy ? xBorrowerCopy->UniqueID : QString(), QString());
    // A return credits the fee paid to the library's borrower, behind this editor's back.
    takeLibraryCredits();
    UpdateTotals();
}

void wndBorrowerDetails::takeLibraryCredits()
{
    LendingHost* host = wParent();
    if (mCreditsEdited || !host || !xBorrowerCopy || xBorrowerCopy->UniqueID.isEmpty())
        return;
    const LibraryDocument& doc = host->LendingLibrary();
    const qint64 pos = doc.ReturnBorrowerArrayPosFromUID(xBorrowerCopy->UniqueID);
    if (pos < 0)
        return;
    const double current = doc.xBorrowers().at(pos)->PaidCredits;
    if (current == mLoadedCredits)
        return;
    mLoadedCredits = current;
    showCredits(current);
}

void wndBorrowerDetails::showCredits(double amount)
{
    const bool was = assigningValues;
    assigningValues = true;
    txtTotalCredits()->setText(LendingWindowParts::AmountText(amount));
    // An amount shown as the borrower's credits (at the opening, after a return, after a save) is
    // where the user's edits of the field begin: an Undo must not bring back an amount that no
    // longer stands, and so take back a fee paid meanwhile.
    txtTotalCredits()->ResetHistory();
    assigningValues = was;
}

void wndBorrowerDetails::UpdateTotals()
{
    const bool was = assigningValues;
    assigningValues = true;
    double fees = 0;
    LendingHost* host = wParent();
    if (host && xBorrowerCopy && !xBorrowerCopy->UniqueID.isEmpty()) {
        // A returned loan owes nothing, so the open loans give every fee. A fee that is no number
        // (a rate stored as 1e999 reads as infinity) is left out: added, it would hide the others.
        const QString& uid = xBorrowerCopy->UniqueID;
        for (const LibraryContents::LoanPtr& loan : host->LendingLibrary().OpenLoansOfBorrower(uid)) {
            if (const double fee = loan->CalculateOverdueFee(); std::isfinite(fee))
                fees += fee;
        }
    }
    TextFieldUndo* field = txtTotalCredits();
    const double credits = LendingWindowParts::ReadAmount(field);
    // The totals follow every keystroke; the field itself takes its two-decimal form only once
    // editing ends, so what is being typed is never rewritten under the caret.
    if (!field->hasFocus()) {
        const QString shown = LendingWindowParts::AmountText(credits);
        if (field->text() != shown)
            field->setText(shown);
    }
    mTotalFees->setText(Engine::GetPriceWithCurrency(QStringLiteral("USD"), fees));
    mTotalDue->setText(Engine::GetPriceWithCurrency(QStringLiteral("USD"), credits - fees));
    assigningValues = was;
}

void wndBorrowerDetails::SaveItem()
{
    LendingHost* host = wParent();
    if (!host || !xBorrowerCopy)
        return;
    LibraryDocument& doc = host->LendingLibrary();
    const qint64 pos = xBorrowerCopy->UniqueID.isEmpty() ? -1 : doc.ReturnBorrowerArrayPosFromUID(xBorrowerCopy->UniqueID);
    TK3BorrowerAccount& b = *xBorrowerCopy;
    b.AddressLine1 = txtAddressLine1()->text();
    b.AddressLine2 = txtAddressLine2()->text();
    b.City = txtCity()->text();
    b.Country = txtCountry()->text();
    b.EMailAddress = txtEMail()->text();
    b.FirstName = txtFirstName()->text();
    b.LastName = txtLastName()->text();
    b.Notes = mNotes->toPlainText();
    const double typed = creditsOf(txtTotalCredits());
    // The amount last loaded as the field showed it: an unedited field adds nothing.
    const double credits =
        pos < 0 ? typed : toCents(doc.xBorrowers().at(pos)->PaidCredits + typed - toCents(mLoadedCredits));
    b.PaidCredits = credits;
    b.PhoneNumber = txtPhone()->text();
    b.State = txtState()->text();
    b.ZipCode = txtZip()->text();
    // The library gets a copy: the editor's later edits (a picture, say) reach the library only
    // through the next save.
    if (pos < 0) {
        b.UniqueID = doc.GenerateNewUIDBorrowerAccount();
        doc.AddBorrower(std::make_shared<TK3BorrowerAccount>(b));
    } else {
        *doc.xBorrowers().at(pos) = b;
    }
    // Loaded before the refresh below, which would otherwise take the saved amount for a change
    // made elsewhere.
    mLoadedCredits = credits;
    mCreditsEdited = false;
    if (LendingWindowParts::ReadAmount(txtTotalCredits()) != credits)
        showCredits(credits);
    host->LendingMassiveUpdate(true, false, false);
    SetChanged(false);
    host->LendingSetContentsChanged(true);
    if (IfNewSelectInConfirmWindow && pos < 0)
        wndConfirmBorrow::SelectBorrowerInWindowsOf(*host, b.UniqueID);
}

ProductImageCanvasQOZ* wndBorrowerDetails::PictureWellQOZ() const
{
    return mIcon;
}

QImage wndBorrowerDetails::PictureWellRecordPictureQOZ() const
{
    return xBorrowerCopy ? xBorrowerCopy->UserIcon() : QImage();
}

bool wndBorrowerDetails::PictureWellHasRecordPictureQOZ() const
{
    return xBorrowerCopy && xBorrowerCopy->HasUserIcon();
}

bool wndBorrowerDetails::PictureWellLoadingQOZ() const
{
    return assigningValues || !xBorrowerCopy;
}

void wndBorrowerDetails::PictureWellStoreQOZ(const QImage& picture)
{
    // The borrower keeps the picture as given, unscaled.
    xBorrowerCopy->SetUserIcon(picture);
    SetChanged(true);
}

// ==== Menus and closing =========================================================================

bool wndBorrowerDetails::HandleMenuActionQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("FileSave")) {
        SaveItem();
        return true;
    }
    return WindowQOZ::HandleMenuActionQOZ(itemName);
}

void wndBorrowerDetails::EnableMenuItems()
{
    if (!Changed())
        return;
    if (QAction* item = MenuBarMain::Shared()->Item(QStringLiteral("FileSave")))
        item->setEnabled(true);
}

wndBorrowerDetails::SaveQuestionPresenter wndBorrowerDetails::SetSaveQuestionPresenter(SaveQuestionPresenter presenter)
{
    SaveQuestionPresenter previous = borrowerSaveQuestion();
    borrowerSaveQuestion() = std::move(presenter);
    return previous;
}

bool wndBorrowerDetails::CancelClose(bool appQuitting)
{
    Q_UNUSED(appQuitting)
    if (isMinimized())
        showNormal();
    if (property("wMsgQOZ").toBool())
        return true;
    if (doNotSave || !Changed())
        return false;
    if (UnattendedQuitQOZ())
        return true;
    Show(QString(), false);
    setProperty("wMsgQOZ", true);
    const SaveQuestionPresenter& presenter = borrowerSaveQuestion();
    const SaveQuestionAnswer answer = presenter ? presenter(this) : askBorrowerSaveQuestion(this);
    setProperty("wMsgQOZ", false);
    switch (answer) {
    case SaveQuestionAnswer::Save:
        SaveItem();
        return false;
    case SaveQuestionAnswer::DontSave:
        return false;
    case SaveQuestionAnswer::Cancel:
        return true;
    }
    return false;
}

void wndBorrowerDetails::Close()
{
    mLoans->StopThreads();
    // A picker fills whichever editor is in front; with this one gone it would fill another.
    wndAddressBookPicker::CloseAll();
    CorePreferences::SetPrefsValue(QStringLiteral("WindowBorrowerDetails"), qint64(mPages->currentIndex()));
    openEditors().removeAll(this);
}

#include "wndConfirmBorrow.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DateFieldQOZ.h"
#include "DateIconCanvas.h"
#include "Engine.h"
#include "InputControlsQOZ.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "LibraryDocument.h"
#include "ListPictureLoad.h"
#include "LocalPreferences.h"
#include "ProgressWheel.h"
#include "ProjectImagesEditor.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "ToolbandSearchBarQOZ.h"
#include "UniversalExtension.h"
#include "UtilityButtonBar.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

using LendingWindowParts::KeyOf;

namespace {

constexpr int kBorrowWidth = 632;
constexpr int kBorrowHeight = 350;

QList<wndConfirmBorrow*>& openBorrowWindows()
{
    static QList<wndConfirmBorrow*> windows;
    return windows;
}

QString refusal(const QString& headline, const QString& advice)
{
    return headline + QStringLiteral("\n\n") + advice;
}

} // namespace

wndConfirmBorrow::wndConfirmBorrow(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , mAnchors(QSize(kBorrowWidth, kBorrowHeight))
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Confirm Borrow"), true, true);
    createControls();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    openBorrowWindows().append(this);
}

wndConfirmBorrow::~wndConfirmBorrow()
{
    openBorrowWindows().removeAll(this);
    StopThreads();
}

// ==== Opening and finding =======================================================================

wndConfirmBorrow* wndConfirmBorrow::OpenCheckOutWindow(LendingHost& host, const QStringList& itemUIDs,
                                                       const QString& borrowerUID)
{
    auto* window = new wndConfirmBorrow();
    window->AutoSelectBorrowerUID = borrowerUID;
    window->AutoAddProductUIDs = itemUIDs;
    window->SetParentLibrary(&host);
    window->SetupWindow();
    LendingWindowParts::CentreOnHostScreen(window, host);
    window->Show(QString(), false);
    return window;
}

QList<wndConfirmBorrow*> wndConfirmBorrow::OpenWindows(const LendingHost* host)
{
    return LendingWindowParts::OpenOf(openBorrowWindows(), host, &wndConfirmBorrow::wParentLibrary);
}

void wndConfirmBorrow::ReloadAll()
{
    for (wndConfirmBorrow* window : OpenWindows())
        window->ReloadDetails();
}

void wndConfirmBorrow::SelectBorrowerInWindowsOf(const LendingHost& host, const QString& borrowerUID)
{
    for (wndConfirmBorrow* window : OpenWindows(&host))
        window->SelectBorrowerUID(borrowerUID);
}

LendingHost* wndConfirmBorrow::wParentLibrary() const
{
    return mHostLink.Host();
}

void wndConfirmBorrow::SetParentLibrary(LendingHost* host)
{
    mHostLink.Set(host, this);
}

// ==== Controls ==================================================================================

void wndConfirmBorrow::createControls()
{
    mContent = new QWidget(this);
    setCentralWidget(mContent);
    const int L = AnchoredControlsQOZ::Left, T = AnchoredControlsQOZ::Top, R = AnchoredControlsQOZ::Right,
              B = AnchoredControlsQOZ::Bottom;

    auto label = [&](qint64 index, const QString& text, int x, int y, int w, int edges) {
        QLabel* l = LendingWindowParts::SmallInfoLabel(text, mContent);
        l->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
        mLabels.insert(index, l);
        mAnchors.Place(l, x, y, w, 14, edges);
    };
    label(0, QStringLiteral("Select a Borrower"), 20, 14, 187, L | T);

    mSearch = mAnchors.Place(new ToolbandSearchBarQOZ(mContent), 20, 32, 187, 33, L | T);
    mSearch->setObjectName(QStringLiteral("barSearch"));
    mSearch->SmallVersion = true;
    mSearch->HasSearchMenu = false;
    mSearch->TopOfWindowToolband = false;
    mSearch->setFocusPolicy(Qt::NoFocus);
    connect(mSearch, &ToolbandSearchBarQOZ::SearchBegin, this, [this](const QString&) { ReloadDetails(); });

    mBorrowers = mAnchors.Place(new SidebarListbox(mContent), 20, 65, 187, 242, L | T | B);
    mBorrowers->setObjectName(QStringLiteral("lstBorrowers"));
    LendingWindowParts::SetUpList(mBorrowers);
    mBorrowers->SetColumnCount(1);
    mBorrowers->SetHasHeader(false);
    mBorrowers->events.Change = [this] { mBorrow->setEnabled(mBorrowers->SelectedRowIndex() >= 0); };
    mBorrowers->events.GetCustomRowIcon = [this](qint64 row) { return placeholderFor(mBorrowers, row); };

    mBarAdd = mAnchors.Place(new UtilityButtonBar(mContent), 20, 307, 33, 23, L | B);
    mBarAdd->setObjectName(QStringLiteral("btnBarAdd"));
    mBarAdd->IsButton = true;
    mBarAdd->HasLeftBorder = true;
    mBarAdd->HasRightBorder = true;
    mBarAdd->HasBottomBorder = true;
    mBarAdd->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
    mBarAdd->setFocusPolicy(Qt::NoFocus);
    mBarAdd->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x()); };
    connect(mBarAdd, &UtilityButtonBar::Action, this, [this](qint64, qint64) {
        if (LendingHost* host = wParentLibrary())
            host->LendingBorrowerAdd();
    });
    mBarSpacer = mAnchors.Place(new UtilityButtonBar(mContent), 53, 307, 154, 23, L | B);
    mBarSpacer->setObjectName(QStringLiteral("btnBarSpacer"));
    mBarSpacer->HasRightBorder = true;
    mBarSpacer->HasBottomBorder = true;
    mBarSpacer->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
    mBarSpacer->setEnabled(false);
    mBarSpacer->setFocusPolicy(Qt::NoFocus);

    label(1, QStringLiteral("Items"), 219, 14, 393, L | T | R);
    mBusy = mAnchors.Place(new ProgressWheel(mContent), 596, 9, 16, 16, T | R);
    mBusy->setObjectName(QStringLiteral("arwBusy"));
    mBusy->setVisible(false);

    mItems = mAnchors.Place(new SidebarListbox(mContent), 219, 32, 393, 141, L | T | R | B);
    mItems->setObjectName(QStringLiteral("lstItems"));
    LendingWindowParts::SetUpList(mItems);
    mItems->SetColumnCount(4);
    mItems->SetHasHeader(true);
    mItems->SetHeaderAt(0, QStringLiteral("Title"));
    mItems->SetHeaderAt(1, QStringLiteral("Copies"));
    mItems->SetHeaderAt(2, QStringLiteral("Out"));
    mItems->SetHeaderAt(3, QStringLiteral("In"));
    mItems->SetHeadingIndex(0);
    mItems->SetSortedColumn(0);
    mItems->events.GetCustomRowIcon = [this](qint64 row) { return placeholderFor(mItems, row); };

    label(4, QStringLiteral("Notes"), 219, 185, 393, L | R | B);
    mNotes = mAnchors.Place(new TextAreaUndo(mContent), 219, 203, 393, 77, L | R | B);
    mNotes->setObjectName(QStringLiteral("txtNotes"));
    mNotes->setAcceptRichText(false);
    mNotes->setTabChangesFocus(true);

    label(2, QStringLiteral("Late Fee"), 219, 290, 55, L | B);
    mLateFee = mAnchors.Place(new TextFieldUndo(mContent), 219, 308, 55, 22, L | B);
    mLateFee->setObjectName(QStringLiteral("txtLateFee"));
    mLateFee->setText(QStringLiteral("0.00"));
    mLateFee->ResetHistory();
    mLateFee->KeyDownHandler = [this](const QString& key) { return txtLateFee_KeyDown(key); };
    // A pasted or dropped fee is read as the locale writes amounts ("0,50" under German settings
    // is 0.50), as the amount fields read one, and a negative one is not taken, as "-" is not typed.
    mLateFee->NonNegativeAmountQOZ = true;
    // Shown with "." and read with ".": on losing the focus the fee takes its two-decimal form.
    connect(mLateFee, &TextFieldUndo::LostFocus, this, [this] { mLateFee->TakeAmountQOZ(); });

    label(3, QStringLiteral("Due Date"), 286, 290, 90, L | B);
    mDueDate = mAnchors.Place(new DateFieldQOZ(mContent), 286, 308, 90, 22, L | B);
    mDueDate->setObjectName(QStringLiteral("txtDueDate"));
    mDueDate->SetCurrentDate(QDateTime::currentDateTime());
    mSetDateDue = mAnchors.Place(new DateIconCanvas(mContent), 384, 311, 16, 16, L | B);
    mSetDateDue->setObjectName(QStringLiteral("cvsSetDateDue"));
    mSetDateDue->setFocusPolicy(Qt::NoFocus);
    mSetDateDue->GetDateField = [this] { return mDueDate; };

    mCancel = mAnchors.Place(new QPushButton(QStringLiteral("Cancel"), mContent), 440, 309, 80, 20, R | B);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(mCancel, &QPushButton::clicked, this, &wndConfirmBorrow::btnCancel_Action);
    mBorrow = mAnchors.Place(new QPushButton(QStringLiteral("Borrow"), mContent), 532, 309, 80, 20, R | B);
    mBorrow->setObjectName(QStringLiteral("btnBorrow"));
    mBorrow->setDefault(true);
    ReturnPressesDefaultQOZ = true;
    mBorrow->setEnabled(false);
    connect(mBorrow, &QPushButton::clicked, this, &wndConfirmBorrow::btnBorrow_Action);

    mBorrowerPictures = new ListPictureLoad(
        mBorrowers, [this](qint64 row) { return mBorrowers->RowTagAt(row); },
        QStringLiteral("tmrThreadLoadBorrowerImages"), this);
    mItemPictures = new ListPictureLoad(
        mItems, [this](qint64 row) { return mItems->RowTagAt(row); }, QStringLiteral("tmrThreadLoadItemImages"), this);
    for (ListPictureLoad* load : {mBorrowerPictures, mItemPictures})
        connect(load, &ListPictureLoad::Ended, this, &wndConfirmBorrow::UpdateProgressWheel);

    QWidget::setTabOrder(mBorrowers, mItems);
    QWidget::setTabOrder(mItems, mNotes);
    QWidget::setTabOrder(mNotes, mLateFee);
    QWidget::setTabOrder(mLateFee, mDueDate);
    QWidget::setTabOrder(mDueDate, mCancel);
    QWidget::setTabOrder(mCancel, mBorrow);

    LendingWindowParts::SizeContent(this, mContent, QSize(kBorrowWidth, kBorrowHeight));
    mAnchors.Apply(mContent->size());
    LendingWindowParts::KeepColumnWidths(mItems, QStringLiteral("*,55,55,55"));
    LendingWindowParts::KeepColumnWidths(mBorrowers, QStringLiteral("*"));
}

void wndConfirmBorrow::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    if (mContent)
        mAnchors.Apply(mContent->size());
}

// ==== Set-up and loading ========================================================================

void wndConfirmBorrow::SetupWindow()
{
    for (SidebarListbox* list : {mItems, mBorrowers}) {
        list->viewport()->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
    }
    mLateFee->setText(LendingWindowParts::AmountText(LocalPreferences::GlobalLateFee()));
    mLateFee->ResetHistory();
    const double days = LocalPreferences::GlobalDueDateDays();
    if (days != 0)
        mDueDate->SetCurrentDate(QDateTime::currentDateTime().addDays(qint64(std::trunc(days))));
    ReloadDetails();
}

wndConfirmBorrow::Availability wndConfirmBorrow::CalculateDictionaries() const
{
    Availability tables;
    LendingHost* host = wParentLibrary();
    if (!host)
        return tables;
    const LibraryDocument& doc = host->LendingLibrary();
    QHash<QString, QString> uidOfKey;
    for (const QString& uid : AutoAddProductUIDs) {
        const QString key = KeyOf(uid);
        if (uidOfKey.contains(key))
            continue;
        const LibraryContents::ItemPtr item = doc.ItemWithID(uid);
        if (!item)
            continue;
        uidOfKey.insert(key, key);
        tables.ItemsByUID.insert(key, item);
        tables.QuantitiesByUID.insert(key, item->Quantity);
        tables.OpenLoansByUID.insert(key, 0);
    }
    if (tables.ItemsByUID.isEmpty())
        return tables;
    for (const LibraryContents::LoanPtr& loan : doc.xBorrowRecords()) {
        if (loan->IsReturned())
            continue;
        const auto found = tables.OpenLoansByUID.find(KeyOf(loan->ParentItemUID));
        if (found != tables.OpenLoansByUID.end())
            ++found.value();
    }
    return tables;
}

void wndConfirmBorrow::ReloadDetails()
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    const LibraryDocument& doc = host->LendingLibrary();

    QString keep = AutoSelectBorrowerUID;
    if (mBorrowers->SelectedRowIndex() >= 0) {
        if (const auto borrower = LendingWindowParts::BorrowerOf(mBorrowers->RowTagAt(mBorrowers->SelectedRowIndex())))
            keep = borrower->UniqueID;
    }
    StopThreads();

    const QString search = mSearch->txtSearch() ? mSearch->txtSearch()->text() : QString();
    mBorrowers->RemoveAllRows();
    mBorrowers->BeginBulkLoadQOZ();
    for (const LibraryContents::BorrowerPtr& borrower : doc.xBorrowers()) {
        if (!search.isEmpty() && !borrower->ContainsString(search))
            continue;
        mBorrowers->AddRow(borrower->GetFullName());
        mBorrowers->SetRowTagAt(mBorrowers->LastIndex(), QVariant::fromValue(borrower));
    }
    mBorrowers->EndBulkLoadQOZ();
    mBorrowers->SetSortedColumn(0);
    mBorrowers->Sort();
    SelectBorrowerUID(keep);
    if (mBorrowers->ListCount() > 0)
        mBorrowerPictures->LoadBorrowerPictures(doc.xBorrowers());

    const Availability tables = CalculateDictionaries();
    QList<LibraryContents::ItemPtr> pictures;
    mItems->RemoveAllRows();
    mItems->BeginBulkLoadQOZ();
    for (const QString& uid : AutoAddProductUIDs) {
        const QString key = KeyOf(uid);
        const LibraryContents::ItemPtr item = tables.ItemsByUID.value(key);
        if (!item)
            continue;
        const qint64 copies = tables.QuantitiesByUID.value(key);
        const qint64 out = tables.OpenLoansByUID.value(key);
        mItems->AddRow(QStringList{item->GetItemName(), QString::number(copies), QString::number(out),
                                   QString::number(copies - out)});
        mItems->SetRowTagAt(mItems->LastIndex(), QVariant::fromValue(item));
        pictures.append(item);
    }
    mItems->EndBulkLoadQOZ();
    mItems->Sort();
    if (mItems->ListCount() > 0)
        mItemPictures->LoadItemPictures(pictures);
    UpdateProgressWheel();
}

void wndConfirmBorrow::SelectBorrowerUID(const QString& uid)
{
    const QString key = KeyOf(uid);
    qint64 match = -1;
    for (qint64 row = 0; row < mBorrowers->ListCount(); ++row) {
        const auto borrower = LendingWindowParts::BorrowerOf(mBorrowers->RowTagAt(row));
        if (match < 0 && borrower && !uid.isEmpty() && KeyOf(borrower->UniqueID) == key)
            match = row;
    }
    mBorrowers->SetListIndex(match);
    mBorrow->setEnabled(mBorrowers->SelectedRowIndex() >= 0);
}

bool wndConfirmBorrow::txtLateFee_KeyDown(const QString& key)
{
    // Digits and one "."; editing and moving keys pass, every other key is swallowed. A decimal
    // comma key types the "." itself.
    InputControlsQOZ::NumberModeQOZ mode;
    mode.currency = true;
    const QString typed = InputControlsQOZ::CurrencyKeyQOZ(key);
    if (typed != key && InputControlsQOZ::GroupingCommaQOZ(mLateFee)) {
        InputControlsQOZ::TypeGroupingCommaQOZ(mLateFee);
        return true;
    }
    // The filter judges the text the key makes, typed over the selection.
    const qsizetype start = mLateFee->hasSelectedText() ? mLateFee->selectionStart() : mLateFee->cursorPosition();
    if (!InputControlsQOZ::KeyPassesNumberFilterQOZ(mode, typed, mLateFee->text(), start,
                                                    mLateFee->selectedText().size()))
        return true;
    if (typed != key) {
        mLateFee->insert(typed);
        InputControlsQOZ::NoteCommaPointQOZ(mLateFee);
        return true;
    }
    return false;
}

// ==== Lending ===================================================================================

void wndConfirmBorrow::btnBorrow_Action()
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    const qint64 selected = mBorrowers->SelectedRowIndex();
    const auto borrower = selected >= 0 ? LendingWindowParts::BorrowerOf(mBorrowers->RowTagAt(selected)) : nullptr;
    if (!borrower) {
        CoreBasicUI::MsgBoxQOZ(refusal(QStringLiteral("A borrower must be selected to check this item out."),
                                       QStringLiteral("Highlight a borrow in the list on the left, and try again.")),
                               false, true, false, nullptr);
        return;
    }
    const QString borrowerUID = borrower->UniqueID;
    if (mItems->ListCount() == 0) {
        CoreBasicUI::MsgBoxQOZ(refusal(QStringLiteral("No items have been chosen to lend out."),
                                       QStringLiteral("Add some items to the borrow list, and try again.")),
                               false, true, false, nullptr);
        return;
    }
    LibraryDocument& doc = host->LendingLibrary();
    const Availability tables = CalculateDictionaries();

    // The borrower's open loans by item: a row of an item the borrower holds renews that loan.
    QHash<QString, QList<LibraryContents::LoanPtr>> heldByItem;
    for (const LibraryContents::LoanPtr& loan : doc.OpenLoansOfBorrower(borrowerUID))
        heldByItem[KeyOf(loan->ParentItemUID)].append(loan);

    const QString cancelled = QStringLiteral("Borrow operation has been cancelled. No items have been checked out.");
    // Every row is checked before anything changes, so a refusal leaves every loan as it was. A
    // loan this press is about to make counts as open: a repeated row renews it rather than
    // lending the item twice.
    QSet<QString> pendingItems;
    QList<LibraryContents::ItemPtr> newLoanItems;
    QList<LibraryContents::LoanPtr> renewals;
    for (qint64 row = 0; row < mItems->ListCount(); ++row) {
        const auto item = LendingWindowParts::ItemOf(mItems->RowTagAt(row));
        const QString key = item ? KeyOf(item->UniqueID) : QString();
        const QString name = mItems->Cell(row, 0);
        if (!item || !tables.ItemsByUID.contains(key) || doc.ItemWithID(item->UniqueID) != item) {
            CoreBasicUI::MsgBoxQOZ(refusal(QStringLiteral("The item \"%1\" was no longer in the library and could not be "
                                                          "checked out.").arg(name),
                                           cancelled),
                                   false, true, false, nullptr);
            return;
        }
        const auto held = heldByItem.constFind(key);
        if (held != heldByItem.constEnd()) {
            renewals.append(held.value());
            continue;
        }
        if (pendingItems.contains(key))
            continue; // renews the loan made for its first row
        // A repeated row renews the loan this press makes for the item's first row (above), so
        // an item gets one new loan at most and its free copies are the document's.
        const qint64 free = tables.QuantitiesByUID.value(key) - tables.OpenLoansByUID.value(key);
        if (free <= 0 && CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckoutQuantityAware"), QString(), false)) {
            CoreBasicUI::MsgBoxQOZ(
                refusal(QStringLiteral("All copies of \"%1\" have been checked out.").arg(name), cancelled), false, true,
                false, nullptr);
            return;
        }
        pendingItems.insert(key);
        newLoanItems.append(item);
    }

    const QDateTime due = mDueDate->GetCurrentDate();
    const double fee = LendingWindowParts::ReadAmount(mLateFee);
    const QString notes = mNotes->toPlainText();
    QSet<const TK3BorrowRecord*> renewed;
    // The items whose loans change: the list of a library window sorted by a loan column moves
    // their rows only, each once (an item may hold several of the loans renewed).
    QList<LibraryContents::ItemPtr> changedItems = newLoanItems;
    QSet<const TK3Record*> listedItems;
    for (const LibraryContents::LoanPtr& loan : renewals) {
        if (renewed.contains(loan.get()))
            continue;
        renewed.insert(loan.get());
        const auto item = doc.ItemWithID(loan->ParentItemUID);
        if (item && !listedItems.contains(item.get())) {
            listedItems.insert(item.get());
            changedItems.append(item);
        }
        loan->DateDue = due;
        loan->LateFeePerDay = fee;
        loan->NotesBorrowed = notes;
    }
    for (const LibraryContents::ItemPtr& item : newLoanItems) {
        auto loan = std::make_shared<TK3BorrowRecord>();
        loan->ParentBorrowerUID = borrowerUID;
        loan->DateBorrowed = TK3BorrowRecord::NowQOZ();
        loan->DateDue = due;
        loan->ParentItemUID = item->UniqueID;
        loan->LateFeePerDay = fee;
        loan->NotesBorrowed = notes;
        loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
        doc.AddBorrowRecord(loan);
    }
    host->LendingSetContentsChanged(true);
    host->LendingLoansChanged(changedItems);
    close();
}

void wndConfirmBorrow::btnCancel_Action()
{
    close();
}

void wndConfirmBorrow::Close()
{
    StopThreads();
}

// ==== Pictures ==================================================================================

PictureQOZ wndConfirmBorrow::placeholderFor(SidebarListbox* list, qint64 row) const
{
    if (list->RowPictureRetina(row, false).isNull())
        return Engine::GetBlankImage(16, 16);
    return PictureQOZ();
}

void wndConfirmBorrow::StopThreads()
{
    mBorrowerPictures->Stop();
    mItemPictures->Stop();
}

void wndConfirmBorrow::UpdateProgressWheel()
{
    mBusy->setVisible(LoadingPicturesQOZ());
}

QTimer* wndConfirmBorrow::tmrThreadLoadBorrowerImages() const
{
    return mBorrowerPictures->Timer();
}

QTimer* wndConfirmBorrow::tmrThreadLoadItemImages() const
{
    return mItemPictures->Timer();
}

bool wndConfirmBorrow::LoadingPicturesQOZ() const
{
    return mBorrowerPictures->Loading() || mItemPictures->Loading();
}

void wndConfirmBorrow::tmrThreadLoadBorrowerImages_Action()
{
    mBorrowerPictures->Tick();
}

void wndConfirmBorrow::tmrThreadLoadItemImages_Action()
{
    mItemPictures->Tick();
}

// ==== Drops =====================================================================================

bool wndConfirmBorrow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mItems->viewport()
        && LendingWindowParts::TakeDragEvent(
            event, wParentLibrary(), [](const TK3DragItemData& payload) { return !payload.SelectedItemUIDs.isEmpty(); },
            [this](const QMimeData* data) { return lstItems_DropObject(data); }))
        return true;
    if (watched == mBorrowers->viewport()
        && LendingWindowParts::TakeDragEvent(
            event, wParentLibrary(),
            [](const TK3DragItemData& payload) { return !payload.SelectedBorrowerUIDs.isEmpty(); },
            [this](const QMimeData* data) { return lstBorrowers_DropObject(data); }))
        return true;
    return WindowQOZ::eventFilter(watched, event);
}

bool wndConfirmBorrow::lstItems_DropObject(const QMimeData* data)
{
    if (!LendingWindowParts::AcceptsDrop(data, wParentLibrary()))
        return false;
    const TK3DragItemData payload(data);
    if (payload.SelectedItemUIDs.isEmpty())
        return false;
    mItems->setFocus();
    mItems->HasFocus = true;
    LendingWindowParts::AppendNewUIDs(AutoAddProductUIDs, payload.SelectedItemUIDs);
    ReloadDetails();
    return true;
}

bool wndConfirmBorrow::lstBorrowers_DropObject(const QMimeData* data)
{
    if (!LendingWindowParts::AcceptsDrop(data, wParentLibrary()))
        return false;
    const TK3DragItemData payload(data);
    if (payload.SelectedBorrowerUIDs.isEmpty())
        return false;
    mBorrowers->setFocus();
    mBorrowers->HasFocus = true;
    SelectBorrowerUID(payload.SelectedBorrowerUIDs.first());
    return true;
}

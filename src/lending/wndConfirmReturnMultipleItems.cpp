#include "wndConfirmReturnMultipleItems.h"

#include "CoreBasicUI.h"
#include "Engine.h"
#include "ExtensionDate.h"
#include "FileDialogPresenter.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "LibraryDocument.h"
#include "ListPictureLoad.h"
#include "ProgressWheel.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

using LendingWindowParts::KeyOf;

namespace {

constexpr int kReturnWidth = 560;
constexpr int kReturnHeight = 400;

QList<wndConfirmReturnMultipleItems*>& openReturnWindows()
{
    static QList<wndConfirmReturnMultipleItems*> windows;
    return windows;
}

// What a fee paid at a return adds to the borrower's credits: it first pays the fee the loan owes,
// which the return then ends; only what is paid over it is money in hand. A fee that is no number
// (a rate stored as 1e999) counts as none, as in the borrower's totals. Nothing paid, or a negative
// amount, is taken as it stands.
double CreditOfFeePaid(double paid, double owed)
{
    if (!(paid > 0))
        return paid;
    const double fee = std::isfinite(owed) && owed > 0 ? QString::number(owed, 'f', 2).toDouble() : 0.0;
    if (paid <= fee)
        return 0;
    // In millionths, so that 1.5 paid over a fee of 0.3 is credited as 1.2, not as 1.2000000000000002.
    const double over = paid - fee;
    return over < 1e9 ? std::round(over * 1e6) / 1e6 : over;
}

} // namespace

wndConfirmReturnMultipleItems::wndConfirmReturnMultipleItems(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , mAnchors(QSize(kReturnWidth, kReturnHeight))
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Confirm Return"), true, true);
    createControls();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    openReturnWindows().append(this);
}

wndConfirmReturnMultipleItems::~wndConfirmReturnMultipleItems()
{
    openReturnWindows().removeAll(this);
    StopThreads();
}

wndConfirmReturnMultipleItems* wndConfirmReturnMultipleItems::OpenReturnWindow(LendingHost& host,
                                                                               const QStringList& itemUIDs,
                                                                               const QStringList& loanUIDs,
                                                                               const QString& notes)
{
    auto* window = new wndConfirmReturnMultipleItems();
    window->AutoReturnProductUIDs = itemUIDs;
    window->AutoReturnBorrowRecordUIDs = loanUIDs;
    window->SetParentLibrary(&host);
    window->mNotes->setPlainText(notes);
    window->ReloadDetails();
    LendingWindowParts::CentreOnHostScreen(window, host);
    window->Show(QString(), false);
    return window;
}

QList<wndConfirmReturnMultipleItems*> wndConfirmReturnMultipleItems::OpenWindows(const LendingHost* host)
{
    return LendingWindowParts::OpenOf(openReturnWindows(), host, &wndConfirmReturnMultipleItems::wParentLibrary);
}

void wndConfirmReturnMultipleItems::ReloadAll()
{
    for (auto* window : OpenWindows())
        window->ReloadDetails();
}

LendingHost* wndConfirmReturnMultipleItems::wParentLibrary() const
{
    return mHostLink.Host();
}

void wndConfirmReturnMultipleItems::SetParentLibrary(LendingHost* host)
{
    mHostLink.Set(host, this);
}

void wndConfirmReturnMultipleItems::createControls()
{
    mContent = new QWidget(this);
    setCentralWidget(mContent);
    const int L = AnchoredControlsQOZ::Left, T = AnchoredControlsQOZ::Top, R = AnchoredControlsQOZ::Right,
              B = AnchoredControlsQOZ::Bottom;

    mReturn = mAnchors.Place(new QPushButton(QStringLiteral("Return"), mContent), 460, 360, 80, 20, R | B);
    mReturn->setObjectName(QStringLiteral("btnReturn"));
    mReturn->setDefault(true);
    ReturnPressesDefaultQOZ = true;
    connect(mReturn, &QPushButton::clicked, this, &wndConfirmReturnMultipleItems::btnReturn_Action);
    mCancel = mAnchors.Place(new QPushButton(QStringLiteral("Cancel"), mContent), 368, 360, 80, 20, R | B);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(mCancel, &QPushButton::clicked, this, &wndConfirmReturnMultipleItems::btnCancel_Action);

    auto label = [&](qint64 index, const QString& text, int x, int y, int w, int edges) {
        QLabel* l = LendingWindowParts::SmallInfoLabel(text, mContent);
        l->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
        mLabels.insert(index, l);
        mAnchors.Place(l, x, y, w, 14, edges);
    };
    label(1, QStringLiteral("Items"), 20, 14, 520, L | T | R);

    mList = mAnchors.Place(new SidebarListbox(mContent), 20, 32, 520, 190, L | T | R | B);
    mList->setObjectName(QStringLiteral("lstBorrowRecords"));
    LendingWindowParts::SetUpList(mList);
    mList->SetColumnCount(5);
    mList->SetHasHeader(true);
    const QStringList headings{QStringLiteral("Title"), QStringLiteral("Borrower"), QStringLiteral("Due Date"),
                               QStringLiteral("Daily Late Fee"), QStringLiteral("Owing")};
    for (int c = 0; c < headings.size(); ++c)
        mList->SetHeaderAt(c, headings.at(c));
    mList->SetHeadingIndex(0);
    mList->SetSortedColumn(0);
    mList->events.GetCustomRowIcon = [this](qint64 row) {
        if (!mList->RowPictureRetina(row, false).isNull())
            return PictureQOZ();
        if (!LendingWindowParts::ItemOf(mList->CellTagAt(row, 0)))
            return TK3Record::GetGenericIcon(7, true);
        return Engine::GetBlankImage(16, 16);
    };

    label(4, QStringLiteral("Return Notes"), 20, 234, 428, L | R | B);
    mNotes = mAnchors.Place(new TextAreaUndo(mContent), 20, 252, 428, 96, L | R | B);
    mNotes->setObjectName(QStringLiteral("txtNotes"));
    mNotes->setAcceptRichText(false);
    mNotes->setTabChangesFocus(true);
    label(5, QStringLiteral("Fee Paid"), 460, 234, 80, R | B);
    mPaid = mAnchors.Place(new TextFieldUndo(mContent), 460, 252, 80, 22, R | B);
    mPaid->setObjectName(QStringLiteral("txtFieldPaid"));
    // A plain text field, so that a fee can be negative; read as the locale writes amounts. A fee
    // pasted or dropped in is taken as an amount, so that "2,50" after the "0.00" it opens with
    // holds 2.50, never "0.002,50", and held in a form that reading takes as that amount: "1.500",
    // 1.5 in the amount fields, shows as "1.50" under German settings, where "1.500" reads 1500.
    mPaid->AmountFromOutsideQOZ = true;
    mPaid->setText(QStringLiteral("0.00"));
    mPaid->ResetHistory();

    mBusy = mAnchors.Place(new ProgressWheel(mContent), 524, 9, 16, 16, L | T);
    mBusy->setObjectName(QStringLiteral("arwBusy"));
    mBusy->setVisible(false);

    mItemPictures = new ListPictureLoad(
        mList, [this](qint64 row) { return mList->CellTagAt(row, 0); }, QStringLiteral("tmrThreadLoadItemImages"), this);
    connect(mItemPictures, &ListPictureLoad::Ended, this, &wndConfirmReturnMultipleItems::UpdateProgressWheel);

    QWidget::setTabOrder(mList, mNotes);
    QWidget::setTabOrder(mNotes, mPaid);
    QWidget::setTabOrder(mPaid, mCancel);
    QWidget::setTabOrder(mCancel, mReturn);
    LendingWindowParts::SizeContent(this, mContent, QSize(kReturnWidth, kReturnHeight));
    mAnchors.Apply(mContent->size());
    LendingWindowParts::KeepColumnWidths(mList, QStringLiteral("*,*,100,95,75"));
}

void wndConfirmReturnMultipleItems::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    if (mContent)
        mAnchors.Apply(mContent->size());
}

void wndConfirmReturnMultipleItems::ReloadDetails()
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    StopThreads();
    mList->viewport()->setAcceptDrops(true);
    mList->viewport()->installEventFilter(this);
    const LibraryDocument& doc = host->LendingLibrary();

    // The ticks the user gave, by loan: a reload keeps them.
    QHash<QString, bool> ticks;
    for (qint64 row = 0; row < mList->ListCount(); ++row)
        ticks.insert(KeyOf(mList->RowTagAt(row).toString()), mList->CellCheck(row, 0));

    QSet<QString> itemKeys, loanKeys;
    for (const QString& uid : AutoReturnProductUIDs)
        itemKeys.insert(KeyOf(uid));
    for (const QString& uid : AutoReturnBorrowRecordUIDs)
        loanKeys.insert(KeyOf(uid));

    QHash<QString, LibraryContents::BorrowerPtr> borrowers;
    for (const LibraryContents::BorrowerPtr& borrower : doc.xBorrowers())
        borrowers.insert(KeyOf(borrower->UniqueID), borrower);

    QList<LibraryContents::ItemPtr> pictures;
    mList->RemoveAllRows();
    mList->BeginBulkLoadQOZ();
    for (const LibraryContents::LoanPtr& loan : doc.xBorrowRecords()) {
        if (loan->IsReturned())
            continue;
        if (!itemKeys.contains(KeyOf(loan->ParentItemUID)) && !loanKeys.contains(KeyOf(loan->UniqueID)))
            continue;
        const LibraryContents::ItemPtr item = doc.ItemWithID(loan->ParentItemUID);
        mList->AddRow(item ? item->GetItemName() : QStringLiteral("unknown item"));
        const qint64 row = mList->LastIndex();
        if (item) {
            mList->SetCellTagAt(row, 0, QVariant::fromValue(item));
            pictures.append(item);
        } else {
            mList->SetCellTagAt(row, 0, QVariant());
        }
        mList->SetCellHasCheckBoxQOZ(row, 0, true);
        mList->SetCellCheck(row, 0, ticks.value(KeyOf(loan->UniqueID), true));
        mList->SetRowTagAt(row, loan->UniqueID);
        const auto borrower = borrowers.value(KeyOf(loan->ParentBorrowerUID));
        mList->SetCell(row, 1, borrower ? borrower->GetFullName() : QStringLiteral("unknown borrower"));
        if (loan->DateDue.isValid())
            mList->SetCell(row, 2, ExtensionDate::NiceDateQOZ(loan->DateDue, false, false));
        mList->SetCell(row, 3, Engine::GetPriceWithCurrency(QStringLiteral("USD"), loan->LateFeePerDay));
        if (loan->IsOverdue())
            mList->SetCell(row, 4, Engine::GetPriceWithCurrency(QStringLiteral("USD"), loan->CalculateOverdueFee()));
    }
    mList->EndBulkLoadQOZ();
    if (mList->ListCount() > 0)
        mItemPictures->LoadItemPictures(pictures);
    UpdateProgressWheel();
}

void wndConfirmReturnMultipleItems::btnReturn_Action()
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    LibraryDocument& doc = host->LendingLibrary();
    QStringList errors;
    QHash<QString, LibraryContents::LoanPtr> loans;
    for (const LibraryContents::LoanPtr& loan : doc.xBorrowRecords())
        loans.insert(KeyOf(loan->UniqueID), loan);
    QHash<QString, LibraryContents::BorrowerPtr> borrowers;
    for (const LibraryContents::BorrowerPtr& borrower : doc.xBorrowers())
        borrowers.insert(KeyOf(borrower->UniqueID), borrower);

    const qint64 rows = mList->ListCount();
    for (qint64 row = 0; row < rows; ++row) {
        if (!mList->CellCheck(row, 0))
            continue;
        const QString uid = mList->RowTagAt(row).toString();
        const LibraryContents::LoanPtr loan = uid.isEmpty() ? nullptr : loans.value(KeyOf(uid));
        if (!loan) {
            errors.append(QStringLiteral("Borrow Record %1 could not be updated as it could not be found!").arg(uid));
            continue;
        }
        // The fee owed up to this moment, to the cent as the fee column shows it; the return ends it.
        const double owed = loan->CalculateOverdueFee();
        doc.ReturnBorrowRecord(loan, TK3BorrowRecord::NowQOZ(), mNotes->toPlainText());
        const auto borrower = borrowers.value(KeyOf(loan->ParentBorrowerUID));
        if (!borrower)
            continue;
        // The reading the fee field holds text from outside for (TextFieldUndo::AmountFromOutsideQOZ).
        borrower->PaidCredits += CreditOfFeePaid(
            Engine::ReadLocaleNumberQOZ(mPaid->text(), QLocale(), nullptr, {.amount = true}), owed);
    }
    host->LendingSetContentsChanged(true);
    host->LendingMassiveUpdate(true, false, true);
    if (!errors.isEmpty())
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Some errors occured while returning items.\n\n") + errors.join(QLatin1Char('\n')),
                               false, true, false, nullptr);
    close();
}

void wndConfirmReturnMultipleItems::btnCancel_Action()
{
    close();
}

void wndConfirmReturnMultipleItems::Close()
{
    StopThreads();
}

void wndConfirmReturnMultipleItems::StopThreads()
{
    mItemPictures->Stop();
}

void wndConfirmReturnMultipleItems::UpdateProgressWheel()
{
    mBusy->setVisible(mItemPictures->Loading());
}

QTimer* wndConfirmReturnMultipleItems::tmrThreadLoadItemImages() const
{
    return mItemPictures->Timer();
}

bool wndConfirmReturnMultipleItems::LoadingPicturesQOZ() const
{
    return mItemPictures->Loading();
}

void wndConfirmReturnMultipleItems::tmrThreadLoadItemImages_Action()
{
    mItemPictures->Tick();
}

bool wndConfirmReturnMultipleItems::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mList->viewport()
        && LendingWindowParts::TakeDragEvent(
            event, wParentLibrary(), [](const TK3DragItemData& payload) { return !payload.SelectedItemUIDs.isEmpty(); },
            [this](const QMimeData* data) { return lstBorrowRecords_DropObject(data); }))
        return true;
    return WindowQOZ::eventFilter(watched, event);
}

bool wndConfirmReturnMultipleItems::lstBorrowRecords_DropObject(const QMimeData* data)
{
    if (!LendingWindowParts::AcceptsDrop(data, wParentLibrary()))
        return false;
    const TK3DragItemData payload(data);
    mList->setFocus();
    mList->HasFocus = true;
    // Only items on loan have a loan to return.
    QSet<QString> lent;
    for (const LibraryContents::LoanPtr& loan : wParentLibrary()->LendingLibrary().xBorrowRecords()) {
        if (loan->IsOpen())
            lent.insert(KeyOf(loan->ParentItemUID));
    }
    const qsizetype added = LendingWindowParts::AppendNewUIDs(
        AutoReturnProductUIDs, payload.SelectedItemUIDs, [&lent](const QString& key) { return lent.contains(key); });
    if (added == 0) {
        FileDialogPresenter::current()->beep();
        return false;
    }
    ReloadDetails();
    return true;
}

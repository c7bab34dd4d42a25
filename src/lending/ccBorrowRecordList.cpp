#include "ccBorrowRecordList.h"

#include "Engine.h"
#include "ExtensionDate.h"
#include "LendingHost.h"
#include "LendingWindowParts.h"
#include "LibraryDocument.h"
#include "ListPictureLoad.h"
#include "ProjectImagesGlyphs.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"
#include "UtilityButtonBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>

using LendingWindowParts::KeyOf;

namespace {

// The borrower of a row rides as the tag of its name's cell.
constexpr qint64 kBorrowerColumn = 0;
constexpr qint64 kDueColumn = 3;

QList<ccBorrowRecordList*>& liveLists()
{
    static QList<ccBorrowRecordList*> lists;
    return lists;
}

// A date and time as its clock shows it, in milliseconds: no time-zone conversion.
qint64 wallClockKey(const QDateTime& date)
{
    return date.date().toJulianDay() * 86400000 + date.time().msecsSinceStartOfDay();
}

} // namespace

ccBorrowRecordList::ccBorrowRecordList(QWidget* parent)
    : QWidget(parent)
    , mAnchors(QSize(519, 358))
{
    resize(519, 358);
    setFocusPolicy(Qt::NoFocus);
    const int L = AnchoredControlsQOZ::Left, T = AnchoredControlsQOZ::Top, R = AnchoredControlsQOZ::Right,
              B = AnchoredControlsQOZ::Bottom;
    mList = mAnchors.Place(new SidebarListbox(this), 0, 0, 519, 335, L | T | R | B);
    mList->setObjectName(QStringLiteral("lstBorrowRecords"));
    LendingWindowParts::SetUpList(mList);
    mList->SetMultipleSelection(true);
    mList->SetColumnCount(5);
    mList->SetHasHeader(true);
    const QStringList headings{QStringLiteral("Borrower"), QStringLiteral("Item"), QStringLiteral("Out"),
                               QStringLiteral("Due"), QStringLiteral("Returned")};
    for (int c = 0; c < headings.size(); ++c)
        mList->SetHeaderAt(c, headings.at(c));
    mList->SetAllowResizableColumns(true);
    mList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mList->SetHeadingIndex(kDueColumn);
    mList->SetSortedColumn(kDueColumn);
    mList->events.Change = [this] { lstBorrowRecords_Change(); };
    mList->events.GetCustomRowIcon = [this](qint64 row) {
        if (!mList->RowPictureRetina(row, false).isNull())
            return PictureQOZ();
        if (LendingWindowParts::BorrowerOf(mList->CellTagAt(row, kBorrowerColumn)))
            return Engine::GetBlankImage(16, 16);
        const auto generic = TK3BorrowerAccount::GetGenericImage(16, 16);
        return generic ? *generic : PictureQOZ();
    };
    // The date columns sort by the dates, undated rows last; the text of a date says nothing of
    // its order.
    mList->events.CompareRows = [this](qint64 row1, qint64 row2, qint64 column, qint64& result) {
        if (column < 2 || column > 4)
            return false;
        const QDateTime a = mList->CellTagAt(row1, column).toDateTime();
        const QDateTime b = mList->CellTagAt(row2, column).toDateTime();
        if (a.isValid() != b.isValid())
            result = a.isValid() ? -1 : 1;
        else if (!a.isValid() || a == b)
            result = 0;
        else
            result = a < b ? -1 : 1;
        return true;
    };
    // The same order worked out once per row: each distinct date is converted to its instant once,
    // not once per comparison, and the date texts are never collated.
    mList->events.SortRows = [this](qint64 column, qint64 direction, std::vector<int>& order) {
        if (column < 2 || column > 4)
            return false;
        const int n = int(mList->ListCount());
        QHash<qint64, qint64> instants;
        std::vector<std::pair<bool, qint64>> keys(size_t(n), {false, 0});
        for (int row = 0; row < n; ++row) {
            const QDateTime date = mList->CellTagAt(row, column).toDateTime();
            if (!date.isValid())
                continue;
            const qint64 wall = wallClockKey(date);
            auto found = instants.constFind(wall);
            if (found == instants.constEnd())
                found = instants.insert(wall, date.toMSecsSinceEpoch());
            keys[size_t(row)] = {true, found.value()};
        }
        order.resize(size_t(n));
        for (int row = 0; row < n; ++row)
            order[size_t(row)] = row;
        std::stable_sort(order.begin(), order.end(), [&keys, direction](int ra, int rb) {
            const auto& a = keys[size_t(ra)];
            const auto& b = keys[size_t(rb)];
            qint64 result = 0;
            if (a.first != b.first)
                result = a.first ? -1 : 1;
            else if (a.first && a.second != b.second)
                result = a.second < b.second ? -1 : 1;
            return direction * result < 0;
        });
        return true;
    };

    auto segment = [&](const char* name, int x, int w, int edges, bool button) {
        auto* bar = mAnchors.Place(new UtilityButtonBar(this), x, 335, w, 23, edges);
        bar->setObjectName(QString::fromLatin1(name));
        bar->IsButton = button;
        bar->HasLeftBorder = true;
        bar->HasBottomBorder = true;
        bar->HasRightBorder = !button;
        bar->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setEnabled(false);
        return bar;
    };
    mBar = segment("btnBorrowRecordBar", 64, 455, L | R | B, false);
    mReturn = segment("btnBorrowRecordReturn", 32, 32, L | B, true);
    mReturn->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphReturn(), ProjectImages::picGlyphReturn2x()); };
    mReturn->setToolTip(QString());
    connect(mReturn, &UtilityButtonBar::Action, this, [this](qint64, qint64) { btnBorrowRecordReturn_Action(); });
    mEdit = segment("btnBorrowRecordEdit", 0, 32, L | B, true);
    mEdit->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphEye(), ProjectImages::picGlyphEye2x()); };
    connect(mEdit, &UtilityButtonBar::Action, this, [this](qint64, qint64) { btnBorrowRecordEdit_Action(); });

    mPictures = new ListPictureLoad(
        mList, [this](qint64 row) { return mList->CellTagAt(row, kBorrowerColumn); },
        QStringLiteral("tmrThreadLoadBorrowerImages"), this);
    mAnchors.Apply(size());
    LendingWindowParts::KeepColumnWidths(mList, QStringLiteral("*,*,*,*,*"));
    liveLists().append(this);
}

ccBorrowRecordList::~ccBorrowRecordList()
{
    liveLists().removeAll(this);
    StopThreads();
}

void ccBorrowRecordList::ReloadAll()
{
    const QList<ccBorrowRecordList*> lists = liveLists();
    for (ccBorrowRecordList* list : lists) {
        if (list->mLoaded)
            list->ReloadBorrowRecordList(list->mLimitToBorrower, list->mLimitToItem, list->LimitToBorrowerUID,
                                         list->LimitToItemUID);
    }
}

LendingHost* ccBorrowRecordList::wParentLibrary() const
{
    return mHostLink.Host();
}

void ccBorrowRecordList::SetParentLibrary(LendingHost* host)
{
    mHostLink.Set(host, nullptr);
}

void ccBorrowRecordList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mAnchors.Apply(size());
}

void ccBorrowRecordList::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Closing the host window hides the list: the loading stops with it.
    if (window() && !window()->isVisible())
        StopThreads();
}

void ccBorrowRecordList::ReloadBorrowRecordList(bool limitToBorrower, bool limitToItem, const QString& borrowerUID,
                                                const QString& itemUID)
{
    LendingHost* host = wParentLibrary();
    if (!host)
        return;
    const LibraryDocument& doc = host->LendingLibrary();
    const bool wasAssigning = assigning_values;
    assigning_values = true;
    mLimitToBorrower = limitToBorrower;
    mLimitToItem = limitToItem;
    mLoaded = true;
    LimitToItemUID = itemUID;
    LimitToBorrowerUID = borrowerUID;
    const QString itemKey = KeyOf(itemUID);
    const QString borrowerKey = KeyOf(borrowerUID);

    // The borrowers by ID; the items through the document's own index.
    QHash<QString, LibraryContents::BorrowerPtr> borrowers;
    QList<LibraryContents::LoanPtr> loans;
    if (limitToBorrower) {
        const qint64 pos = doc.ReturnBorrowerArrayPosFromUID(borrowerUID);
        if (pos >= 0)
            borrowers.insert(borrowerKey, doc.xBorrowers().at(pos));
    } else {
        for (const LibraryContents::BorrowerPtr& borrower : doc.xBorrowers())
            borrowers.insert(KeyOf(borrower->UniqueID), borrower);
    }

    StopThreads();
    mList->RemoveAllRows();
    QList<LibraryContents::BorrowerPtr> pictures;
    QSet<const TK3BorrowerAccount*> queued;
    mList->BeginBulkLoadQOZ();
    // Loans share their days (a document keeps only the day), so each is formatted once. Keyed by
    // the date as shown: hashing a QDateTime converts it to UTC, a time-zone look-up every time.
    QHash<qint64, QString> dateTexts;
    auto dateText = [&dateTexts](const QDateTime& date) {
        if (!date.isValid())
            return QString();
        const qint64 key = wallClockKey(date);
        auto found = dateTexts.constFind(key);
        if (found == dateTexts.constEnd())
            found = dateTexts.insert(key, ExtensionDate::NiceDateQOZ(date, false, false));
        return found.value();
    };
    // A borrower without an ID (a new one, not saved yet) has no loans: an empty ID would match
    // the loans that lost their borrower.
    static const QList<LibraryContents::LoanPtr> none;
    const QList<LibraryContents::LoanPtr>& candidates =
        limitToBorrower && borrowerKey.isEmpty() ? none : doc.xBorrowRecords();
    for (const LibraryContents::LoanPtr& loan : candidates) {
        if (limitToItem && KeyOf(loan->ParentItemUID) != itemKey)
            continue;
        if (limitToBorrower && KeyOf(loan->ParentBorrowerUID) != borrowerKey)
            continue;
        if (loan->IsReturned() && HideReturnedItems)
            continue;
        const LibraryContents::ItemPtr item = doc.ItemWithID(loan->ParentItemUID);
        if (HideMissingItems && !item)
            continue;
        const LibraryContents::BorrowerPtr borrower = borrowers.value(KeyOf(loan->ParentBorrowerUID));
        mList->AddRow(QStringList{borrower ? borrower->GetFullName() : QStringLiteral("unknown borrower"),
                                  item ? item->GetItemName() : QStringLiteral("unknown item"),
                                  dateText(loan->DateBorrowed), dateText(loan->DateDue), dateText(loan->DateReturned)});
        const qint64 row = mList->LastIndex();
        mList->SetRowTagAt(row, QVariant::fromValue(loan));
        mList->SetCellTagAt(row, 1, bool(item));
        mList->SetCellTagAt(row, 2, loan->DateBorrowed);
        mList->SetCellTagAt(row, 3, loan->DateDue);
        mList->SetCellTagAt(row, 4, loan->DateReturned);
        if (borrower) {
            mList->SetCellTagAt(row, kBorrowerColumn, QVariant::fromValue(borrower));
            if (!queued.contains(borrower.get())) {
                queued.insert(borrower.get());
                pictures.append(borrower);
            }
        } else {
            mList->SetCellTagAt(row, kBorrowerColumn, QVariant());
        }
    }
    mList->EndBulkLoadQOZ();
    mList->Sort();
    if (!pictures.isEmpty())
        mPictures->LoadBorrowerPictures(pictures);
    lstBorrowRecords_Change();
    assigning_values = wasAssigning;
}

void ccBorrowRecordList::StopThreads()
{
    mPictures->Stop();
}

bool ccBorrowRecordList::LoadingPicturesQOZ() const
{
    return mPictures->Loading();
}

QTimer* ccBorrowRecordList::tmrThreadLoadBorrowerImages() const
{
    return mPictures->Timer();
}

void ccBorrowRecordList::tmrThreadLoadBorrowerImages_Action()
{
    mPictures->Tick();
}

void ccBorrowRecordList::lstBorrowRecords_Change()
{
    const qint64 first = mList->SelectedRowIndex();
    mEdit->setEnabled(first >= 0);
    const auto loan = first >= 0 ? mList->RowTagAt(first).value<LibraryContents::LoanPtr>() : nullptr;
    mReturn->setEnabled(loan && loan->IsOpen());
}

QStringList ccBorrowRecordList::selectedLoanUIDs() const
{
    QStringList uids;
    for (qint64 row = 0; row < mList->ListCount(); ++row) {
        if (!mList->Selected(row))
            continue;
        if (const auto loan = mList->RowTagAt(row).value<LibraryContents::LoanPtr>())
            uids.append(loan->UniqueID);
    }
    return uids;
}

void ccBorrowRecordList::btnBorrowRecordReturn_Action()
{
    if (LendingHost* host = wParentLibrary())
        host->LendingReturn({}, selectedLoanUIDs(), QString());
}

void ccBorrowRecordList::btnBorrowRecordEdit_Action()
{
    if (LendingHost* host = wParentLibrary())
        host->LendingEditLoans(selectedLoanUIDs());
}

// The handlers of the item editor's Reviews, Additional, Inventory and Borrowing pages that go
// beyond writing one control's value into the working copy: the review list and its detail area,
// the editable credit and property lists, the bar-code previews and lending.

#include "wndItemDetails.h"

#include "BarcodeUPC.h"
#include "CoreBasicUI.h"
#include "Engine.h"
#include "ItemEditorHost.h"
#include "PictureQOZ.h"
#include "ProjectImagesStars.h"
#include "SidebarListboxGraphics.h"
#include "TK3Record.h"
#include "TK3RecordReview.h"

#include <QCursor>

namespace {

// Restores a flag on every way out of a scope.
class FlagScope
{
public:
    FlagScope(bool& flag, bool value) : mFlag(flag), mOld(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

bool isDeleteKey(const QString& key)
{
    return !key.isEmpty() && (key.at(0).unicode() == 8 || key.at(0).unicode() == 127);
}

// The editable text cell type of the list.
constexpr qint64 kEditableCell = 3;

} // namespace

void wndItemDetails::connectPageHandlers()
{
    // Reviews.
    SidebarListbox* reviews = lstReviews();
    reviews->events.Change = [this] { lstReviews_Change(); };
    reviews->events.CompareRows = [this](qint64 r1, qint64 r2, qint64 c, qint64& result) {
        return lstReviews_CompareRows(r1, r2, c, result);
    };
    // The sort is stored once the press has sorted the list: the direction kept is the one shown.
    reviews->events.HeaderSorted = [this](qint64 column) { lstReviews_HeaderPressed(column); };
    reviews->events.KeyDown = [this](const QString& key) { return lstReviews_KeyDown(key); };
    reviews->events.CellBackgroundPaint = [this, reviews](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        if (column != 2 || row >= reviews->ListCount())
            return false;
        const float rating = reviews->CellTagAt(row, 2).toFloat();
        const qint64 top = (reviews->DefaultRowHeight() - ProjectImages::picGreyStarFull().height()) / 2;
        Engine::DrawStarsImage(g.Painter(), rating, false, false, top, qint64(devicePixelRatioF()), 5);
        return false;
    };
    connect(btnReviewAdd(), &UtilityButtonBar::Action, this, [this] { btnReviewAdd_Action(); });
    connect(btnReviewRemove(), &UtilityButtonBar::Action, this, [this] { btnReviewRemove_Action(); });
    connect(btnCreateReview(), &QPushButton::clicked, this, [this] { btnCreateReview_Action(); });
    connect(cvsReviewRating(), &RatingCanvas::RatingChanged, this, [this] {
        // General form: 3 shows "3", 3.5 shows "3.5".
        lblReviewRating()->setText(QString::number(double(cvsReviewRating()->GetRating()), 'g', 16));
    });
    // An edit of the detail area is a change of the item: it is kept as a draft of the review it
    // was filled from until Modify Review, another review shown or a gathering of the working
    // copy (save, close, e-mail, web fill) applies it. Filling the area is no edit.
    const auto reviewEdited = [this] {
        if (assigning_values || mReviewShown == -1)
            return;
        mReviewEdited = true;
        SetChanged(true);
    };
    connect(txtReview(), &TextAreaUndo::TextChange, this, reviewEdited);
    connect(txtReviewTitle(), &TextFieldUndo::TextChange, this, reviewEdited);
    connect(txtReviewReviewer(), &TextFieldUndo::TextChange, this, reviewEdited);
    connect(txtReviewLocation(), &TextFieldUndo::TextChange, this, reviewEdited);
    connect(txtReviewDate(), &DateFieldQOZ::DateChanged, this, reviewEdited);
    connect(cvsReviewRating(), &RatingCanvas::RatingChanged, this, reviewEdited);

    // Additional.
    connectEditableList(lstProperties(), btnPropertiesAdd(), btnPropertiesRemove(), false);
    connectEditableList(lstCredits(), btnCreditsAdd(), btnCreditsRemove(), true);

    // Inventory: the previews follow their fields also while values are put in.
    connect(txtUPC(), &TextFieldUndo::TextChange, this, [this] { UpdateBarcodePreviewQOZ(false); });
    connect(txtEAN(), &TextFieldUndo::TextChange, this, [this] { UpdateBarcodePreviewQOZ(true); });
}

// ==== Reviews ===================================================================================

namespace {

void addReviewRow(SidebarListbox* list, const TK3RecordReview& review, qint64 position)
{
    list->AddRow(review.Title);
    const qint64 row = list->LastIndex();
    list->SetRowTagAt(row, QVariant(position));
    list->SetCell(row, 1, review.Reviewer);
    list->SetCellTagAt(row, 2, QVariant(review.Rating));
}

// A stored column outside the list (below -1 as well as beyond its last) gives no sort column:
// the rows stay in stored order.
void applyStoredSort(SidebarListbox* list, qint64 column, qint64 direction)
{
    if (column < 0 || column >= list->ColumnCount())
        return;
    list->SetColumnSortDirection(column, direction);
    list->SetSortingColumn(column);
    list->Sort();
}

} // namespace

void wndItemDetails::LoadReviews(bool applyStoredSort)
{
    if (!item_copy)
        return;
    const FlagScope loading(assigning_values, true);
    // The rows are made anew from item_copy: a draft not applied by now (a web fill gathers it
    // first) has no review left to go to.
    mReviewShown = -1;
    mReviewEdited = false;
    SidebarListbox* list = lstReviews();
    list->RemoveAllRows();
    for (qsizetype i = 0; i < item_copy->ProductReviews.size(); ++i)
        addReviewRow(list, item_copy->ProductReviews.at(i), i);
    if (applyStoredSort)
        ::applyStoredSort(list, item_copy->Extras().ReviewSortColumn, item_copy->Extras().ReviewSortDirection);
    else
        list->Sort();
    lstReviews_Change();
}

void wndItemDetails::lstReviews_Change()
{
    // The review shown until now keeps what was typed for it.
    ApplyReviewDraftQOZ();
    const FlagScope filling(assigning_values, true);
    SidebarListbox* list = lstReviews();
    const qint64 row = list->ListIndex();
    btnReviewRemove()->setEnabled(row != -1);
    mReviewShown = -1;
    mReviewEdited = false;
    if (row == -1 || !item_copy) {
        txtReview()->SetText(QString());
        txtReviewTitle()->setText(QString());
        txtReviewDate()->SetCurrentDate(QDateTime());
        txtReviewReviewer()->setText(QString());
        txtReviewLocation()->setText(QString());
        cvsReviewRating()->SetRating(0);
        cvsReviewDetails()->setEnabled(false);
        return;
    }
    const qint64 position = list->RowTagAt(row).toLongLong();
    if (position < 0 || position >= item_copy->ProductReviews.size())
        return;
    const TK3RecordReview& review = item_copy->ProductReviews.at(position);
    txtReview()->SetText(review.Content.toString());
    txtReviewTitle()->setText(review.Title);
    cvsReviewRating()->SetRating(float(review.Rating));
    txtReviewDate()->SetCurrentDate(review.ReviewDate);
    txtReviewReviewer()->setText(review.Reviewer);
    txtReviewLocation()->setText(review.Location);
    cvsReviewDetails()->setEnabled(true);
    mReviewShown = position;
    mReviewShownReadings = readReviewDetails();
}

TK3RecordReview wndItemDetails::readReviewDetails() const
{
    TK3RecordReview review;
    review.Content = txtReview()->Text();
    review.ReviewDate = txtReviewDate()->GetCurrentDate();
    review.Location = txtReviewLocation()->text();
    review.Rating = double(cvsReviewRating()->GetRating());
    review.Reviewer = txtReviewReviewer()->text();
    review.Title = txtReviewTitle()->text();
    return review;
}

void wndItemDetails::writeReviewDetails()
{
    if (!item_copy || mReviewShown < 0 || mReviewShown >= item_copy->ProductReviews.size())
        return;
    const qint64 position = mReviewShown;
    // Only what differs from the area as it was filled is written: a value the controls cannot
    // hold exactly (a rating of 3.3 in the stars' single precision, a time of day behind a date)
    // stays as stored while its control is left alone.
    const TK3RecordReview now = readReviewDetails();
    const TK3RecordReview& was = mReviewShownReadings;
    TK3RecordReview& review = item_copy->ProductReviews[position];
    const auto take = [&](auto TK3RecordReview::*field) {
        if (!(now.*field == was.*field))
            review.*field = now.*field;
    };
    take(&TK3RecordReview::Content);
    take(&TK3RecordReview::ReviewDate);
    take(&TK3RecordReview::Location);
    take(&TK3RecordReview::Rating);
    take(&TK3RecordReview::Reviewer);
    take(&TK3RecordReview::Title);
    mReviewShownReadings = now;
    mReviewEdited = false;
    // The review's row, wherever the sort has put it.
    SidebarListbox* list = lstReviews();
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        if (list->RowTagAt(row).toLongLong() != position)
            continue;
        list->SetCell(row, 0, review.Title);
        list->SetCell(row, 1, review.Reviewer);
        list->SetCellTagAt(row, 2, QVariant(review.Rating));
        list->InvalidateCell(row, 2);
        break;
    }
    list->Sort();
}

void wndItemDetails::ApplyReviewDraftQOZ()
{
    if (mReviewEdited)
        writeReviewDetails();
    mReviewEdited = false;
}

bool wndItemDetails::lstReviews_CompareRows(qint64 row1, qint64 row2, qint64 column, qint64& result)
{
    if (column != 2)
        return false;
    SidebarListbox* list = lstReviews();
    const double a = list->CellTagAt(row1, 2).toDouble();
    const double b = list->CellTagAt(row2, 2).toDouble();
    result = a == b ? 0 : (a > b ? 1 : -1);
    return true;
}

bool wndItemDetails::lstReviews_HeaderPressed(qint64 column)
{
    if (assigning_values || !item_copy)
        return false;
    TK3Record::ExtraFields& extras = item_copy->EditExtras();
    if (column != -1)
        extras.ReviewSortDirection = lstReviews()->ColumnSortDirection(column);
    extras.ReviewSortColumn = column;
    SetChanged(true);
    return false;
}

bool wndItemDetails::lstReviews_KeyDown(const QString& key)
{
    if (!isDeleteKey(key) || lstReviews()->ListIndex() == -1)
        return false;
    btnReviewRemove_Action();
    return true;
}

void wndItemDetails::btnReviewAdd_Action()
{
    if (!item_copy)
        return;
    TK3RecordReview review;
    review.Content = QString();
    review.ReviewDate = QDateTime();
    review.Location.clear();
    review.Nickname.clear();
    review.Rating = 0;
    review.Reviewer = QStringLiteral("Me");
    review.Title = QStringLiteral("New Review");
    item_copy->ProductReviews.append(review);
    SidebarListbox* list = lstReviews();
    addReviewRow(list, review, item_copy->ProductReviews.size() - 1);
    list->SetSelectedRowIndex(list->LastIndex());
    list->Sort();
    SetChanged(true);
}

void wndItemDetails::btnReviewRemove_Action()
{
    SidebarListbox* list = lstReviews();
    const qint64 row = list->ListIndex();
    if (row == -1 || !item_copy)
        return;
    const qint64 position = list->RowTagAt(row).toLongLong();
    // What was typed for the removed review goes with it; no other review takes it.
    mReviewShown = -1;
    mReviewEdited = false;
    if (position >= 0 && position < item_copy->ProductReviews.size())
        item_copy->ProductReviews.removeAt(position);
    LoadReviews(false);
    SetChanged(true);
}

void wndItemDetails::btnCreateReview_Action()
{
    if (!item_copy || mReviewShown < 0 || mReviewShown >= item_copy->ProductReviews.size())
        return;
    writeReviewDetails();
    SetChanged(true);
}

// ==== Additional ================================================================================

namespace {

void addEditableRow(SidebarListbox* list, const QString& first, const QString& second)
{
    list->AddRow(QStringList{first, second});
    const qint64 row = list->LastIndex();
    list->SetCellTypeAt(row, 0, kEditableCell);
    list->SetCellTypeAt(row, 1, kEditableCell);
}

} // namespace

void wndItemDetails::LoadAdditional()
{
    if (!item_copy)
        return;
    const FlagScope loading(assigning_values, true);
    const TK3Record& item = *item_copy;
    SidebarListbox* properties = lstProperties();
    properties->RemoveAllRows();
    for (const TK3RecordAdditionalValue& value : item.AdditionalValues)
        addEditableRow(properties, value.Name, value.Value);
    applyStoredSort(properties, item.Extras().AdditionalValuesSortColumn, item.Extras().AdditionalValuesSortDirection);
    SidebarListbox* credits = lstCredits();
    credits->RemoveAllRows();
    for (const TK3RecordCredits& credit : item.Credits)
        addEditableRow(credits, credit.Name, credit.Role);
    applyStoredSort(credits, item.Extras().CreditsSortColumn, item.Extras().CreditsSortDirection);
    txtAdditionalNotes()->SetText(item.AdditionalNotes.toString());
    txtAdditionalNotes()->ResetHistory();
}

void wndItemDetails::removeSelectedRows(SidebarListbox* list)
{
    for (qint64 row = list->ListCount() - 1; row >= 0; --row) {
        if (list->Selected(row))
            list->RemoveRowAt(row);
    }
    SetChanged(true);
}

void wndItemDetails::connectEditableList(SidebarListbox* list, UtilityButtonBar* add, UtilityButtonBar* remove,
                                         bool credits)
{
    list->events.Change = [list, remove] {
        bool any = false;
        for (qint64 row = 0; row < list->ListCount() && !any; ++row)
            any = list->Selected(row);
        remove->setEnabled(any);
    };
    // Stored once the press has sorted the list, so the direction kept is the one shown.
    list->events.HeaderSorted = [this, list, credits](qint64 column) {
        if (assigning_values || !item_copy)
            return;
        TK3Record::ExtraFields& extras = item_copy->EditExtras();
        qint64& sortColumn = credits ? extras.CreditsSortColumn : extras.AdditionalValuesSortColumn;
        qint64& sortDirection = credits ? extras.CreditsSortDirection : extras.AdditionalValuesSortDirection;
        if (column != -1)
            sortDirection = list->ColumnSortDirection(column);
        sortColumn = column;
        SetChanged(true);
    };
    // Typing in a cell is an edit at once, as typing in a field is (its text is stored when the
    // edit ends, or when the working copy is gathered).
    connect(list, &SidebarListbox::cellTextEdited, this, [this] {
        if (!assigning_values)
            SetChanged(true);
    });
    // Delete and Backspace remove the selection, and are used up even when nothing is selected.
    list->events.KeyDown = [this, list](const QString& key) {
        if (!isDeleteKey(key))
            return false;
        removeSelectedRows(list);
        return true;
    };
    // An edited row moves to its place under the list's sort.
    list->events.CellAction = [this, list](qint64, qint64) {
        list->Sort();
        SetChanged(true);
    };
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this, list] {
        if (mEditsStoredOpen.remove(list))
            SetChanged(true);
    });
    list->events.DoubleClick = [list] {
        const QPoint at = list->viewport()->mapFromGlobal(QCursor::pos());
        const qint64 row = list->RowFromXY(at.x(), at.y());
        const qint64 column = list->ColumnFromXY(at.x(), at.y(), false);
        if (row >= 0 && row < list->ListCount() && column >= 0 && column < list->ColumnCount())
            list->EditCell(row, column);
    };
    connect(add, &UtilityButtonBar::Action, this, [this, list] {
        addEditableRow(list, QString(), QString());
        list->EditCell(list->LastIndex(), 0);
        SetChanged(true);
    });
    connect(remove, &UtilityButtonBar::Action, this, [this, list] { removeSelectedRows(list); });
}

// ==== Inventory =================================================================================

void wndItemDetails::UpdateBarcodePreviewQOZ(bool ean)
{
    TextFieldUndo* field = ean ? txtEAN() : txtUPC();
    CanvasQOZ* canvas = ean ? cvsEAN() : cvsUPC();
    BarcodeUPC barcode;
    barcode.Code = Engine::StripAllNonNumbers(field->text());
    barcode.EANMode = ean;
    barcode.ShowDebugLines = false;
    barcode.MaximumWidth = canvas->width();
    barcode.DestinationHeight = canvas->height();
    if (!barcode.Generate()) {
        canvas->SetBackdropQOZ(PictureQOZ());
        return;
    }
    const QImage normal = barcode.LastBarcodeImage;
    barcode.MaximumWidth = canvas->width() * 2;
    barcode.DestinationHeight = canvas->height() * 2;
    barcode.Generate();
    canvas->SetBackdropQOZ(PictureQOZ(normal, barcode.LastBarcodeImage));
}

// ==== Borrowing =================================================================================

void wndItemDetails::AttemptToAssignBorrower()
{
    if (!item_copy)
        return;
    // A loan refers to the item by its ID, which a never-saved item does not have yet.
    if (item_copy->UniqueID.isEmpty()) {
        const QString quote = QStringLiteral("\"");
        const QString message = QStringLiteral("Before marking this item as borrowed, it must be first be saved.") +
                                QStringLiteral("\n\n") + QStringLiteral("Choose ") + quote + QStringLiteral("Save") +
                                quote + QStringLiteral(" from the ") + quote + QStringLiteral("File") + quote +
                                QStringLiteral(" menu.");
        CoreBasicUI::MsgBoxQOZ(message, false, true, false, nullptr);
        return;
    }
    if (ItemEditorHost* host = wParentLibrary())
        host->ItemEditorLend(item_copy->UniqueID);
}

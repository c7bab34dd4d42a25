// The fixed controls of the item editor's pages, as designed: positions are in window coordinates
// (every page fills the content area from its top-left corner), created in design order, each
// page's tab order following its design.

#include "wndItemDetails.h"

#include "CanvasQOZ.h"
#include "ComboBoxUndo.h"
#include "DateFieldQOZ.h"
#include "DateIconCanvas.h"
#include "Engine.h"
#include "ExtensionGraphicsDraw.h"
#include "PictureQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesEditor.h"
#include "RatingCanvas.h"
#include "SidebarListbox.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

const QColor barBorderColour(0xB8, 0xB8, 0xB8);

QFont smallSystemFont(bool bold)
{
    return ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0, bold);
}

// The placeholder of a bar-code preview whose field does not hold a code of the right length.
void paintInvalidCode(QPainter& g, const QWidget& canvas, const QString& words)
{
    const QRect area(0, 0, canvas.width(), canvas.height());
    const QPalette& palette = canvas.palette();
    g.fillRect(area, palette.color(QPalette::Base));
    g.setPen(palette.color(QPalette::Mid));
    g.drawRect(area.adjusted(0, 0, -1, -1));
    QFont font = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 24, true);
    g.setFont(font);
    g.setPen(palette.color(QPalette::Disabled, QPalette::Text));
    const QString line = QFontMetrics(font).elidedText(words, Qt::ElideRight, area.width() - 8);
    g.drawText(area, Qt::AlignCenter, line);
}

// Widths given with "*" share what the list's viewport leaves, which is known only once the list
// is laid out: they are given again when the list first shows.
void setColumnWidthsWhenShown(SidebarListbox* list, const QString& widths)
{
    list->SetColumnWidths(widths);
    list->events.Open = [list, widths] { list->SetColumnWidths(widths); };
}

} // namespace

// ==== Placing controls ==========================================================================

void wndItemDetails::placeControl(QWidget* control, const QString& name, qint64 index, int x, int y, int width,
                                  int height, qint64 tab)
{
    control->setGeometry(x - mOrigin.x(), y - mOrigin.y(), width, height);
    registerControl(control, name, index);
    if (tab >= 0 && control->focusPolicy() != Qt::NoFocus)
        mTabStops.append({tab, control});
}

void wndItemDetails::finishTabs()
{
    orderTabs(mTabStops);
    mTabStops.clear();
}

QLabel* wndItemDetails::makeLabel(QWidget* parent, const QString& set, qint64 index, const QString& caption, int x,
                                  int y, int width, int height, bool bold)
{
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(smallSystemFont(bold));
    placeControl(label, set, index, x, y, width, height);
    // A bold caption names the field below it and must read in full: where the design's width is
    // too narrow for it in this font, it is set a little smaller.
    if (bold)
        label->setFont(ExtensionGraphics::FontFittingQOZ(label->font(), caption, label->contentsRect().width()));
    return label;
}

TextFieldUndo* wndItemDetails::makeTextField(QWidget* parent, const QString& name, int x, int y, int width,
                                             int height, qint64 tab)
{
    auto* field = new TextFieldUndo(parent);
    placeControl(field, name, -1, x, y, width, height, tab);
    return field;
}

ComboBoxUndo* wndItemDetails::makeComboBox(QWidget* parent, const QString& name, int x, int y, int width,
                                           int height, qint64 tab)
{
    auto* combo = new ComboBoxUndo(parent);
    // Auto-complete: typing completes the text from the rows, in place.
    auto* completer = new QCompleter(combo->model(), combo);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    combo->setCompleter(completer);
    placeControl(combo, name, -1, x, y, width, height, tab);
    return combo;
}

DateFieldQOZ* wndItemDetails::makeDateField(QWidget* parent, const QString& name, int x, int y, qint64 tab)
{
    auto* field = new DateFieldQOZ(parent);
    // As designed read-only; the field opens itself for entry when it is first shown.
    field->setReadOnly(true);
    placeControl(field, name, -1, x, y, 94, 22, tab);
    return field;
}

QFrame* wndItemDetails::makeSeparator(QWidget* parent, const QString& name, qint64 index, int x, int y, int width,
                                      int height)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(width < height ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    placeControl(line, name, index, x, y, width, height);
    return line;
}

UtilityButtonBar* wndItemDetails::makeBarSegment(QWidget* parent, const QString& name, int x, int y, int width,
                                                 bool button, bool enabled, bool add)
{
    auto* segment = new UtilityButtonBar(parent);
    segment->IsButton = button;
    segment->HasLeftBorder = true;
    segment->HasBottomBorder = true;
    segment->HasRightBorder = !button;
    segment->SetBorderColor(barBorderColour);
    segment->setFocusPolicy(Qt::NoFocus);
    segment->setEnabled(enabled);
    if (button) {
        segment->ProvideIcons = [add] {
            return add ? PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x())
                       : PictureQOZ(ProjectImages::picGlyphRemove(), ProjectImages::picGlyphRemove2x());
        };
    }
    placeControl(segment, name, -1, x, y, width, 23);
    return segment;
}

SidebarListbox* wndItemDetails::makeList(QWidget* parent, const QString& name, int x, int y, int width, int height,
                                         qint64 tab)
{
    auto* list = new SidebarListbox(parent);
    list->SetHasHeader(true);
    list->SetCellTextFont(QStringLiteral("SmallSystem"));
    list->SetDefaultRowHeight(20);
    list->SetBackgroundStyle(1);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeControl(list, name, -1, x, y, width, height, tab);
    return list;
}

// ==== Details ===================================================================================

void wndItemDetails::createDetailsPage(QWidget* page)
{
    makeLabel(page, QStringLiteral("Label2"), 1, QStringLiteral("Country"), 285, 14, 253, 14);
    makeLabel(page, QStringLiteral("Label4"), 2, QStringLiteral("Series"), 285, 64, 184, 14);
    makeComboBox(page, QStringLiteral("cmbSeries"), 285, 82, 184, 20, 7);
    makeLabel(page, QStringLiteral("Label5"), 3, QStringLiteral("Series #"), 481, 64, 57, 14);
    TextFieldUndo* number = makeTextField(page, QStringLiteral("txtNumberInSeries"), 481, 82, 57, 22, 9);
    number->SetDigitsOnlyQOZ(5); // the design's "#####" entry mask
    connect(number, &TextFieldUndo::TextChange, this, &wndItemDetails::txtNumberInSeries_TextChange);
    makeComboBox(page, QStringLiteral("cmbCountry"), 285, 32, 253, 20, 3);
    makeSeparator(page, QStringLiteral("sepDetails"), -1, 19, 164, 519, 4);
    makeLabel(page, QStringLiteral("Label6"), 11, QStringLiteral("Media Format"), 20, 114, 253, 14);
    makeComboBox(page, QStringLiteral("cmbMediaFormat"), 20, 132, 253, 20, 11);
    makeComboBox(page, QStringLiteral("cmbAwards"), 20, 82, 253, 20, 5);
    makeComboBox(page, QStringLiteral("cmbLanguages"), 20, 32, 253, 20, 1);
    makeLabel(page, QStringLiteral("Label3"), 4, QStringLiteral("Awards"), 20, 64, 253, 14);
    makeLabel(page, QStringLiteral("Label1"), 0, QStringLiteral("Languages"), 20, 14, 253, 14);
    finishTabs();
}

// ==== Reviews ===================================================================================

void wndItemDetails::createReviewsPage(QWidget* page)
{
    makeBarSegment(page, QStringLiteral("btnReviewsBar"), 84, 159, 455, false, false, false);
    SidebarListbox* reviews = makeList(page, QStringLiteral("lstReviews"), 20, 14, 519, 145, 0);
    reviews->SetColumnCount(3);
    setColumnWidthsWhenShown(reviews, QStringLiteral("*,150,95"));
    reviews->SetHeaderAt(0, QStringLiteral("Title"));
    reviews->SetHeaderAt(1, QStringLiteral("Reviewer"));
    reviews->SetHeaderAt(2, QStringLiteral("Rating"));
    reviews->SetMultipleSelection(false);
    reviews->SetAllowResizableColumns(false);
    reviews->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    makeBarSegment(page, QStringLiteral("btnReviewRemove"), 52, 159, 32, true, false, false);
    makeBarSegment(page, QStringLiteral("btnReviewAdd"), 20, 159, 32, true, true, true);

    auto* details = new CanvasQOZ(page);
    placeControl(details, QStringLiteral("cvsReviewDetails"), -1, 8, 186, 543, 306, 0);
    details->setEnabled(false);
    finishTabs();

    // The detail area's own controls, placed inside it.
    mOrigin = QPoint(8, 186);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 6, QStringLiteral("Review Date"), 423, 360, 116, 14);
    DateFieldQOZ* date = makeDateField(details, QStringLiteral("txtReviewDate"), 423, 378, 8);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 8, QStringLiteral("Location"), 293, 412, 246, 14);
    makeTextField(details, QStringLiteral("txtReviewLocation"), 293, 430, 246, 22, 12);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 5, QStringLiteral("Rating"), 293, 360, 104, 14);
    makeLabel(details, QStringLiteral("lblReviewRating"), -1, QStringLiteral("0"), 382, 383, 20, 14, false);
    makeTextField(details, QStringLiteral("txtReviewTitle"), 20, 378, 261, 22, 3);
    auto* text = new TextAreaUndo(details);
    text->SetMultiLine(true);
    text->SetAllowStyledText(false);
    text->setFont(smallSystemFont(false));
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeControl(text, QStringLiteral("txtReview"), -1, 20, 212, 519, 136, 1);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 3, QStringLiteral("Review"), 20, 194, 442, 14);
    auto* modify = new QPushButton(QStringLiteral("Modify Review"), details);
    placeControl(modify, QStringLiteral("btnCreateReview"), -1, 414, 460, 125, 20, 13);
    makeTextField(details, QStringLiteral("txtReviewReviewer"), 20, 430, 261, 22, 10);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 7, QStringLiteral("Reviewer"), 20, 412, 261, 14);
    makeLabel(details, QStringLiteral("lblSmallInfo"), 4, QStringLiteral("Title"), 20, 360, 261, 14);
    auto* dateIcon = new DateIconCanvas(details);
    dateIcon->setFocusPolicy(Qt::NoFocus);
    dateIcon->GetDateField = [date] { return date; };
    placeControl(dateIcon, QStringLiteral("cvsReviewDateSelect"), -1, 525, 381, 16, 16);
    auto* rating = new RatingCanvas(details);
    rating->RatingEditable = true;
    placeControl(rating, QStringLiteral("cvsReviewRating"), -1, 293, 382, 80, 16);
    finishTabs();
    mOrigin = QPoint();
}

// ==== Ownership =================================================================================

void wndItemDetails::createOwnershipPage(QWidget* page)
{
    const QString info = QStringLiteral("lblSmallInfo");
    // Purchase and value.
    makeLabel(page, info, 11, QStringLiteral("Purchase Date"), 277, 14, 116, 14);
    DateFieldQOZ* purchased = makeDateField(page, QStringLiteral("txtPurchasedDate"), 277, 32, 3);
    makeComboBox(page, QStringLiteral("cmbPurchasedFrom"), 20, 32, 245, 20, 1);
    makeLabel(page, info, 9, QStringLiteral("Purchased From"), 20, 14, 245, 14);
    makeTextField(page, QStringLiteral("txtPurchaseURL"), 20, 136, 519, 22, 24)->URLField = true;
    makeLabel(page, info, 40, QStringLiteral("Purchase URL"), 20, 118, 338, 14);
    makeLabel(page, info, 14, QStringLiteral("List Price"), 82, 66, 72, 14);
    makeTextField(page, QStringLiteral("txtListPrice"), 82, 84, 72, 22, 12)->CurrencyField = true;
    makeComboBox(page, QStringLiteral("cmbListPriceCurrency"), 20, 84, 54, 20, 10);
    makeLabel(page, info, 15, QStringLiteral("Currency"), 20, 66, 54, 14);
    makeComboBox(page, QStringLiteral("cmbPurchasedPriceCurrency"), 405, 32, 54, 20, 6);
    makeLabel(page, info, 38, QStringLiteral("Currency"), 405, 14, 54, 14);
    makeLabel(page, info, 10, QStringLiteral("Price Paid"), 467, 14, 72, 14);
    makeTextField(page, QStringLiteral("txtPurchasedPrice"), 467, 32, 72, 22, 8)->CurrencyField = true;
    makeLabel(page, info, 13, QStringLiteral("Used Value"), 244, 66, 72, 14);
    makeTextField(page, QStringLiteral("txtUsedValue"), 244, 84, 72, 22, 17)->CurrencyField = true;
    makeComboBox(page, QStringLiteral("cmbUsedValueCurrency"), 182, 84, 54, 20, 14);
    makeLabel(page, info, 36, QStringLiteral("Currency"), 182, 66, 54, 14);
    makeLabel(page, info, 12, QStringLiteral("New Value"), 406, 66, 72, 14);
    makeTextField(page, QStringLiteral("txtNewValue"), 406, 84, 72, 22, 22)->CurrencyField = true;
    makeComboBox(page, QStringLiteral("cmbNewValueCurrency"), 344, 84, 54, 20, 20);
    makeLabel(page, info, 37, QStringLiteral("Currency"), 344, 66, 54, 14);
    makeSeparator(page, QStringLiteral("sepMain"), 2, 166, 66, 4, 40);
    makeSeparator(page, QStringLiteral("sepMain"), 3, 328, 66, 4, 40);
    placeControl(new QCheckBox(QStringLiteral("This item is a rental"), page), QStringLiteral("chkRental"), -1, 20, 170,
                 155, 20, 25);
    placeControl(new QCheckBox(QStringLiteral("I want this item"), page), QStringLiteral("chkWanted"), -1, 187, 170,
                 124, 20, 26);
    auto* purchasedIcon = new DateIconCanvas(page);
    purchasedIcon->setFocusPolicy(Qt::NoFocus);
    purchasedIcon->GetDateField = [purchased] { return purchased; };
    placeControl(purchasedIcon, QStringLiteral("cvsPurchasedDateSelect"), -1, 379, 35, 16, 16);

    // Sale and buyer.
    makeLabel(page, info, 19, QStringLiteral("Transaction ID"), 286, 218, 252, 14);
    makeTextField(page, QStringLiteral("txtTransactionID"), 286, 236, 252, 22, 31);
    makeLabel(page, info, 24, QStringLiteral("Buyer Address"), 248, 374, 290, 14);
    makeTextField(page, QStringLiteral("txtBuyerAddress"), 248, 392, 290, 22, 48);
    makeTextField(page, QStringLiteral("txtSaleURL"), 19, 444, 519, 22, 50)->URLField = true;
    makeLabel(page, info, 25, QStringLiteral("Sale URL"), 19, 426, 519, 14);
    makeTextField(page, QStringLiteral("txtBuyerEMail"), 19, 392, 217, 22, 46)->URLField = true;
    makeLabel(page, info, 23, QStringLiteral("Buyer E-Mail"), 19, 374, 217, 14);
    makeTextField(page, QStringLiteral("txtBuyerName"), 19, 340, 217, 22, 42);
    makeLabel(page, info, 20, QStringLiteral("Buyer Name"), 19, 322, 217, 14);
    makeSeparator(page, QStringLiteral("sepMain"), 1, 19, 202, 519, 4);
    makeTextField(page, QStringLiteral("txtBuyerPhone"), 248, 340, 290, 22, 44);
    makeLabel(page, info, 22, QStringLiteral("Buyer Phone"), 248, 322, 290, 14);
    makeLabel(page, info, 18, QStringLiteral("Sale Location"), 19, 218, 255, 14);
    makeTextField(page, QStringLiteral("txtSaleLocation"), 19, 236, 255, 22, 29);
    makeLabel(page, info, 16, QStringLiteral("Sale Status"), 19, 270, 110, 14);
    DateFieldQOZ* sold = makeDateField(page, QStringLiteral("txtSaleDate"), 141, 288, 35);
    makeLabel(page, info, 21, QStringLiteral("Sale Date"), 141, 270, 116, 14);
    makeLabel(page, info, 17, QStringLiteral("Selling Price"), 348, 270, 72, 14);
    makeTextField(page, QStringLiteral("txtSellingPrice"), 348, 288, 72, 22, 40)->CurrencyField = true;
    makeComboBox(page, QStringLiteral("cmbSalePriceCurrency"), 286, 288, 54, 20, 38);
    makeLabel(page, info, 39, QStringLiteral("Currency"), 286, 270, 54, 14);
    auto* status = new PopupMenuQOZ(page);
    for (const QString& row : {QStringLiteral("None"), QStringLiteral("Sold"), QStringLiteral("For Sale")})
        status->addItem(row);
    status->setCurrentIndex(0);
    placeControl(status, QStringLiteral("popSaleStatus"), -1, 19, 288, 110, 20, 33);
    auto* soldIcon = new DateIconCanvas(page);
    soldIcon->setFocusPolicy(Qt::NoFocus);
    soldIcon->GetDateField = [sold] { return sold; };
    placeControl(soldIcon, QStringLiteral("cvsSaleDate"), -1, 243, 291, 16, 16);
    finishTabs();
}

// ==== Borrowing =================================================================================

void wndItemDetails::createBorrowingPage(QWidget* page)
{
    const QString info = QStringLiteral("lblSmallInfo");
    TextFieldUndo* quantity = makeTextField(page, QStringLiteral("txtQuantity"), 20, 32, 50, 22, 3);
    quantity->SetDigitsOnlyQOZ(5);
    connect(quantity, &TextFieldUndo::TextChange, this, &wndItemDetails::txtQuantity_TextChange);
    makeLabel(page, info, 1, QStringLiteral("Quantity"), 20, 14, 50, 14);
    QLabel* note = makeLabel(page, info, 0,
                             QStringLiteral("This is the number of copies of this item in the library. Stackhaven can "
                                            "monitor this number and disallow checking more of this item out when "
                                            "the limit has been reached."),
                             82, 14, 347, 42, false);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    makeSeparator(page, QStringLiteral("sepMain"), 0, 20, 68, 519, 4);
    makeLabel(page, info, 2, QStringLiteral("Borrow History"), 20, 84, 235, 14);
    placeControl(new QPushButton(QStringLiteral("Borrow"), page), QStringLiteral("btnBorrow"), -1, 462, 23, 77, 20, 2);
    // The loans list belongs to the lending part of the program; while it has registered none, the
    // place stays empty.
    const auto& create = BorrowRecordListHooksQOZ().Create;
    QWidget* loans = create ? create(page) : nullptr;
    if (!loans)
        loans = new QWidget(page);
    loans->setParent(page);
    loans->setFocusPolicy(Qt::NoFocus);
    placeControl(loans, QStringLiteral("myBorrowRecordList"), -1, 20, 110, 519, 378);
    finishTabs();
}

// ==== Additional ================================================================================

void wndItemDetails::createAdditionalPage(QWidget* page)
{
    auto* notes = new TextAreaUndo(page);
    notes->SetMultiLine(true);
    notes->SetAllowStyledText(false);
    notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placeControl(notes, QStringLiteral("txtAdditionalNotes"), -1, 19, 260, 520, 228, 11);
    makeLabel(page, QStringLiteral("lblSmallInfo"), 33, QStringLiteral("Notes"), 19, 242, 254, 14);
    makeBarSegment(page, QStringLiteral("btnPropertiesBar"), 83, 207, 190, false, false, false);
    makeBarSegment(page, QStringLiteral("btnPropertiesRemove"), 51, 207, 32, true, false, false);
    makeBarSegment(page, QStringLiteral("btnPropertiesAdd"), 19, 207, 32, true, true, true);
    SidebarListbox* properties = makeList(page, QStringLiteral("lstProperties"), 19, 32, 254, 175, 1);
    properties->SetColumnCount(2);
    setColumnWidthsWhenShown(properties, QStringLiteral("*,150"));
    properties->SetHeaderAt(0, QStringLiteral("Name"));
    properties->SetHeaderAt(1, QStringLiteral("Value"));
    properties->SetMultipleSelection(true);
    makeLabel(page, QStringLiteral("lblSmallInfo"), 31, QStringLiteral("Additional Values"), 19, 14, 254, 14);
    makeLabel(page, QStringLiteral("lblSmallInfo"), 32, QStringLiteral("Additional Credits"), 285, 14, 254, 14);
    SidebarListbox* credits = makeList(page, QStringLiteral("lstCredits"), 285, 32, 254, 175, 6);
    credits->SetColumnCount(2);
    setColumnWidthsWhenShown(credits, QStringLiteral("*,*"));
    credits->SetHeaderAt(0, QStringLiteral("Name"));
    credits->SetHeaderAt(1, QStringLiteral("Role"));
    credits->SetMultipleSelection(true);
    makeBarSegment(page, QStringLiteral("btnCreditsAdd"), 285, 207, 32, true, true, true);
    makeBarSegment(page, QStringLiteral("btnCreditsRemove"), 317, 207, 32, true, false, false);
    makeBarSegment(page, QStringLiteral("btnCreditsBar"), 349, 207, 190, false, false, false);
    finishTabs();
}

// ==== Inventory =================================================================================

void wndItemDetails::createInventoryPage(QWidget* page)
{
    const QString info = QStringLiteral("lblSmallInfo");
    makeLabel(page, info, 28, QStringLiteral("Date Added"), 285, 64, 94, 14);
    makeComboBox(page, QStringLiteral("cmbLocation"), 285, 32, 254, 20, 3);
    makeLabel(page, info, 30, QStringLiteral("Location"), 285, 14, 254, 14);
    makeLabel(page, info, 34, QStringLiteral("Universal Product Code (UPC)"), 285, 130, 254, 14);
    makeTextField(page, QStringLiteral("txtUPC"), 285, 148, 254, 22, 13);
    makeLabel(page, info, 35, QStringLiteral("Serial Number"), 19, 274, 254, 14);
    makeTextField(page, QStringLiteral("txtSerialNumber"), 19, 292, 254, 22, 16);
    makeLabel(page, info, 42, QStringLiteral("Link to File or Folder"), 19, 446, 519, 14);
    makeSeparator(page, QStringLiteral("Separator2"), -1, 20, 378, 519, 4);
    makeSeparator(page, QStringLiteral("Separator1"), -1, 20, 114, 519, 4);
    TextFieldUndo* url = makeTextField(page, QStringLiteral("txtURL"), 20, 412, 519, 22, 23);
    url->URLField = true;
    makeLabel(page, info, 41, QStringLiteral("Item URL"), 20, 394, 519, 14);
    makeLabel(page, info, 29, QStringLiteral("Stock Keeping Unit (SKU)"), 285, 274, 253, 14);
    makeTextField(page, QStringLiteral("txtSKU"), 285, 292, 253, 22, 18);
    makeTextField(page, QStringLiteral("txtMPN"), 20, 344, 253, 22, 20);
    makeLabel(page, info, 27, QStringLiteral("Manufacturer Part Number (MPN)"), 20, 326, 253, 14);
    makeTextField(page, QStringLiteral("txtEAN"), 20, 148, 253, 22, 10);
    makeLabel(page, info, 26, QStringLiteral("International Article Number (EAN)"), 20, 130, 253, 14);
    makeLabel(page, info, 43, QStringLiteral("Condition"), 20, 14, 253, 14);
    makeComboBox(page, QStringLiteral("cmbCondition"), 20, 32, 253, 20, 1);
    makeLabel(page, info, 44, QStringLiteral("Collection"), 20, 64, 253, 14);
    makeComboBox(page, QStringLiteral("cmbCollection"), 20, 82, 253, 20, 5);
    DateFieldQOZ* added = makeDateField(page, QStringLiteral("txtDateAdded"), 285, 82, 7);
    // Only shown: nothing stores a date typed here, so the field stays closed to entry after the
    // date field's own opening has made it editable.
    connect(added, &DateFieldQOZ::Open, added, [added] { added->setReadOnly(true); });
    auto* upcCanvas = new CanvasQOZ(page);
    placeControl(upcCanvas, QStringLiteral("cvsUPC"), -1, 284, 182, 253, 80, 14);
    auto* eanCanvas = new CanvasQOZ(page);
    placeControl(eanCanvas, QStringLiteral("cvsEAN"), -1, 19, 182, 253, 80, 11);
    // A preview shows the bar code its field's handler drew as its backdrop; without one it shows
    // that the code is not valid.
    upcCanvas->PaintHandler = [upcCanvas](QPainter& g) {
        if (upcCanvas->BackdropQOZ().isNull())
            paintInvalidCode(g, *upcCanvas, QStringLiteral("Invalid UPC"));
    };
    eanCanvas->PaintHandler = [eanCanvas](QPainter& g) {
        if (eanCanvas->BackdropQOZ().isNull())
            paintInvalidCode(g, *eanCanvas, QStringLiteral("Invalid EAN"));
    };
    auto* link = new PopupFolderMenuQOZ(page);
    link->SelectionMode = 0;
    link->SaveFileMode = false;
    link->AllowDrop = false;
    link->setAcceptDrops(false);
    link->HideNoneOption = false;
    link->HideRevealMenuItem = false;
    link->HideLaunchMenuItem = false;
    link->ShowPathInsteadOfFileName = false;
    link->SetNoneMenuItemName(QString());
    placeControl(link, QStringLiteral("popLinkToFile"), -1, 19, 464, 254, 20, 25);
    finishTabs();
}

// ==== Handlers of the pages =====================================================================

void wndItemDetails::txtNumberInSeries_TextChange()
{
    if (assigning_values || !item_copy)
        return;
    // The number in a series is text: "007" stays "007".
    item_copy->NumberInSeries = txtNumberInSeries()->text();
    SetChanged(true);
}

void wndItemDetails::txtQuantity_TextChange()
{
    if (assigning_values || !item_copy)
        return;
    item_copy->Quantity = txtQuantity()->text().toLongLong();
    SetChanged(true);
}

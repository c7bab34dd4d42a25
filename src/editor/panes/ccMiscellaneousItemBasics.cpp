#include "ccMiscellaneousItemBasics.h"

#include "PictureQOZ.h"
#include "ProjectImagesEditor.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "TK3Record.h"
#include "TK3RecordAdditionalValue.h"
#include "UtilityButtonBar.h"
#include "wndItemDetails.h"

#include <QAbstractItemDelegate>
#include <QCursor>
#include <QLineEdit>
#include <QPainter>

namespace {

using K = ItemDetailsContainer::ControlKind;

// An editable text cell of the list.
constexpr qint64 kCustomFieldCell = 3;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits. The custom-field
// list and its buttons are made by the pane itself.
const std::vector<ItemDetailsContainer::ControlSpec>& ccMiscellaneousItemBasicsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
        {K::Well, "cvsItemImage", -1, 20, 60, 160, 160, 0},
        {K::Caption, "lblSmallInfo", 6, 192, 60, 109, 14, 3, "My Rating"},
        {K::Rating, "cvsMyRating", -1, 192, 82, 80, 16, 2},
        {K::RatingLabel, "lblMyRating", -1, 281, 83, 20, 14, 5, "0"},
        {K::Title, "txtTitle", -1, 20, 14, 520, 34, 0, "new miscellaneous item"},
        {K::Caption, "lblSmallInfo", 1, 422, 280, 118, 14, 11, "Released"},
        {K::Date, "txtReleased", -1, 422, 298, 94, 22, 12, "", "z_MiscellaneousItemsReleased"},
        {K::DateIcon, "cvsReleaseSelect", -1, 524, 301, 16, 16, 0, "", "txtReleased"},
        {K::Caption, "lblSmallInfo", 2, 20, 280, 390, 14, 9, "Genre"},
        {K::Caption, "lblSmallInfo", 7, 192, 109, 348, 14, 6, "Summary"},
        {K::Area, "txtSummary", -1, 192, 127, 348, 125, 7, "", "Summary"},
        {K::Caption, "lblSmallInfo", 4, 20, 332, 512, 14, 14, "Custom Fields"},
        {K::Combo, "cmbGenre", -1, 20, 298, 390, 20, 10, "", "Genre", "Miscellanous Item Genres"},
        {K::Separator, "sepMain", -1, 20, 264, 520, 4, 8},
    };
    return table;
}

UtilityButtonBar* customFieldSegment(QWidget* parent, int x, int width, bool button, bool enabled, bool add)
{
    auto* segment = new UtilityButtonBar(parent);
    segment->IsButton = button;
    segment->HasLeftBorder = true;
    segment->HasBottomBorder = true;
    segment->HasRightBorder = !button;
    segment->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
    segment->setFocusPolicy(Qt::NoFocus);
    segment->setEnabled(enabled);
    if (button) {
        segment->ProvideIcons = [add] {
            return add ? PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x())
                       : PictureQOZ(ProjectImages::picGlyphRemove(), ProjectImages::picGlyphRemove2x());
        };
    }
    segment->setGeometry(x, 465, width, 23);
    return segment;
}

} // namespace

ccMiscellaneousItemBasics::ccMiscellaneousItemBasics(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccMiscellaneousItemBasics"), 559, 508, ccMiscellaneousItemBasicsControls())
{
    auto* list = new SidebarListbox(this);
    list->setGeometry(20, 350, 520, 115);
    list->SetColumnCount(2);
    list->SetHasHeader(true);
    list->SetHeaderAt(0, QStringLiteral("Name"));
    list->SetHeaderAt(1, QStringLiteral("Value"));
    list->SetMultipleSelection(true);
    list->SetCellTextFont(QStringLiteral("SmallSystem"));
    list->SetDefaultRowHeight(20);
    list->SetBackgroundStyle(1);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->SetColumnWidths(QStringLiteral("260,260"));
    RegisterControlQOZ(list, QStringLiteral("lstCustomFields"));
    RegisterControlQOZ(customFieldSegment(this, 20, 32, true, true, true), QStringLiteral("btnCustomFieldsAdd"));
    RegisterControlQOZ(customFieldSegment(this, 52, 32, true, false, false), QStringLiteral("btnCustomFieldsRemove"));
    RegisterControlQOZ(customFieldSegment(this, 84, 456, false, false, false), QStringLiteral("btnCustomFieldsBar"));
    if (QWidget* genre = ControlNamedQOZ(QStringLiteral("cmbGenre")))
        QWidget::setTabOrder(genre, list);

    list->events.Change = [this] { btnCustomFieldsRemove()->setEnabled(lstCustomFields()->SelCount() != 0); };
    list->events.KeyDown = [this](const QString& key) {
        const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
        if (code != 8 && code != 127)
            return false;
        RemoveSelectedCustomFieldsQOZ();
        return true;
    };
    list->events.DoubleClick = [this] {
        SidebarListbox* l = lstCustomFields();
        const QPoint p = l->viewport()->mapFromGlobal(QCursor::pos());
        const qint64 row = l->RowFromXY(p.x(), p.y());
        const qint64 column = l->ColumnFromXY(p.x(), p.y(), false);
        if (row >= 0 && column >= 0 && row < l->ListCount() && column < l->ColumnCount())
            l->EditCell(row, column);
    };
    // "<none>" is drawn in an empty cell of a row not selected; it never becomes the cell's text.
    list->events.CellTextPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) {
        SidebarListbox* l = lstCustomFields();
        if (!l->Cell(row, column).isEmpty() || l->Selected(row))
            return false;
        g.DrawingColor = l->palette().color(QPalette::Disabled, QPalette::Text);
        g.DrawText(QStringLiteral("<none>"), double(x), double(y), 0, false);
        return true;
    };
    // Typing in a cell is an edit at once, as typing in a field is: a close or a save before the
    // cell's edit ends must know there is something to keep (its text is taken in when the edit
    // ends, or when the working copy is gathered).
    connect(list, &SidebarListbox::cellTextEdited, this, [this] {
        if (MayWriteQOZ())
            MarkChangedQOZ();
    });
    // An in-place edit that ends keeps its text, and the list sorts again by its sort column.
    connect(list->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        lstCustomFields()->Sort();
        MarkChangedQOZ();
    });
    // A header press re-sorts the rows the commit will store in that order.
    list->events.HeaderPressed = [this](qint64) {
        MarkChangedQOZ();
        return false;
    };
    connect(btnCustomFieldsAdd(), &UtilityButtonBar::Action, this, [this] { AddCustomFieldQOZ(); });
    connect(btnCustomFieldsRemove(), &UtilityButtonBar::Action, this, [this] { RemoveSelectedCustomFieldsQOZ(); });
}

SidebarListbox* ccMiscellaneousItemBasics::lstCustomFields() const
{
    return ControlQOZ<SidebarListbox>(QStringLiteral("lstCustomFields"));
}

UtilityButtonBar* ccMiscellaneousItemBasics::btnCustomFieldsAdd() const
{
    return ControlQOZ<UtilityButtonBar>(QStringLiteral("btnCustomFieldsAdd"));
}

UtilityButtonBar* ccMiscellaneousItemBasics::btnCustomFieldsRemove() const
{
    return ControlQOZ<UtilityButtonBar>(QStringLiteral("btnCustomFieldsRemove"));
}

void ccMiscellaneousItemBasics::AddCustomFieldQOZ()
{
    SidebarListbox* list = lstCustomFields();
    list->AddRow(QStringList{QString(), QString()});
    const qint64 row = list->LastIndex();
    list->SetCellTypeAt(row, 0, kCustomFieldCell);
    list->SetCellTypeAt(row, 1, kCustomFieldCell);
    list->EditCell(row, 0);
    MarkChangedQOZ();
}

void ccMiscellaneousItemBasics::RemoveSelectedCustomFieldsQOZ()
{
    finishCellEditQOZ();
    SidebarListbox* list = lstCustomFields();
    for (qint64 row = list->ListCount() - 1; row >= 0; --row) {
        if (list->Selected(row))
            list->RemoveRowAt(row);
    }
    btnCustomFieldsRemove()->setEnabled(list->SelCount() != 0);
    MarkChangedQOZ();
}

void ccMiscellaneousItemBasics::LoadValues()
{
    wndItemDetails* editor = wItemParent();
    SidebarListbox* list = lstCustomFields();
    list->RemoveAllRows();
    for (const TK3RecordAdditionalValue& field : editor->item_copy->z_MiscellaneousItemsCustomFields) {
        list->AddRow(field.Name);
        const qint64 row = list->LastIndex();
        list->SetCell(row, 1, field.Value);
        list->SetCellTypeAt(row, 0, kCustomFieldCell);
        list->SetCellTypeAt(row, 1, kCustomFieldCell);
    }
    btnCustomFieldsRemove()->setEnabled(list->SelCount() != 0);
}

void ccMiscellaneousItemBasics::finishCellEditQOZ()
{
    SidebarListbox* list = lstCustomFields();
    // The editor of the cell lies on the list's viewport; committing it puts its text in the cell.
    for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
        if (!editor->isVisible())
            continue;
        QMetaObject::invokeMethod(list, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(list, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void ccMiscellaneousItemBasics::ManualSaveOperations(bool keepOpenEdits)
{
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return;
    // Kept open, the cell being edited gives its text as typed so far.
    if (!keepOpenEdits)
        finishCellEditQOZ();
    // The rows as shown, in their order, are the item's custom fields.
    SidebarListbox* list = lstCustomFields();
    QList<TK3RecordAdditionalValue> fields;
    for (qint64 row = 0; row < list->ListCount(); ++row)
        fields.append(TK3RecordAdditionalValue(list->CellAsShownQOZ(row, 0), list->CellAsShownQOZ(row, 1)));
    editor->item_copy->z_MiscellaneousItemsCustomFields = fields;
}

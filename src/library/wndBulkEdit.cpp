#include "wndBulkEdit.h"

#include "AnchoredControlsQOZ.h"
#include "Dictionary.h"
#include "Engine.h"
#include "EngineWidgets.h"
#include "ExtensionDate.h"
#include "ExtensionMenu.h"
#include "ItemFieldCatalogue.h"
#include "LibraryDocument.h"
#include "PictureQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesEditor.h"
#include "ProjectImagesPreferences.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "TK3Record.h"
#include "UniversalExtension.h"
#include "UtilityButtonBar.h"
#include "wndLibrary.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>

#include <cmath>

namespace {

// Cell types of the list: plain, check box, editable text.
constexpr qint64 kPlainCell = 1;
constexpr qint64 kCheckCell = 2;
constexpr qint64 kEditCell = 3;
constexpr qint64 kDateType = 38;

bool isNumberType(qint64 code)
{
    return code == 2 || code == 3 || code == 4 || code == 5;
}

qint64 cellTypeFor(qint64 code)
{
    if (isNumberType(code) || code == 8 || code == kDateType)
        return kEditCell;
    if (code == 11)
        return kCheckCell;
    return kPlainCell;
}

QString typeName(qint64 code)
{
    switch (code) {
    case 2:
    case 3:
        return QStringLiteral("integer");
    case 4:
        return QStringLiteral("single");
    case 5:
        return QStringLiteral("double");
    case 8:
        return QStringLiteral("string");
    case kDateType:
        return QStringLiteral("datetime");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace

wndBulkEdit::wndBulkEdit(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Bulk Edit"));
    resize(550, 400);
    setMinimumSize(500, 400);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);
    mAnchors = new AnchoredControlsQOZ(QSize(550, 400));
    using A = AnchoredControlsQOZ;

    mInfoTop = mAnchors->Place(new QLabel(QStringLiteral("Choose new values for the selected items:"), content), 20, 14,
                               510, 17, A::Left | A::Top | A::Right);
    mChangeType = mAnchors->Place(new QCheckBox(QStringLiteral("Change item type to:"), content), 20, 44, 155, 18);
    mChangeType->setObjectName(QStringLiteral("chkChangeItemType"));
    mNewType = mAnchors->Place(new PopupMenuQOZ(content), 187, 43, 150, 20);
    mNewType->setObjectName(QStringLiteral("popNewType"));
    mSeparator = mAnchors->Place(new QFrame(content), 20, 75, 510, 4, A::Left | A::Top | A::Right);
    mSeparator->setFrameShape(QFrame::HLine);
    mSeparator->setFrameShadow(QFrame::Sunken);
    mInfoList = mAnchors->Place(new QLabel(QStringLiteral("Change the following field values:"), content), 20, 91, 460, 17);
    for (QLabel* label : {mInfoTop, mInfoList})
        label->setTextFormat(Qt::PlainText);

    mChanges = mAnchors->Place(new SidebarListbox(content), 20, 116, 510, 201, A::All);
    mChanges->setObjectName(QStringLiteral("lstChanges"));
    mChanges->SetColumnCount(2);
    mChanges->SetHasHeader(true);
    mChanges->SetHeaderAt(0, QStringLiteral("Field"));
    mChanges->SetHeaderAt(1, QStringLiteral("New Value"));
    mChanges->SetMultipleSelection(true);
    mChanges->SetDefaultRowHeight(20);
    mChanges->SetBackgroundStyle(1);
    mChanges->SearchOnKeydown = true;
    mChanges->DefaultSearchColumn = 0;
    mChanges->SetAllowResizableColumns(false);
    mChanges->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto segment = [this, content](const QString& name, int left, int width, int edges) {
        auto* bar = mAnchors->Place(new UtilityButtonBar(content), left, 317, width, 23, edges);
        bar->setObjectName(name);
        bar->HasBottomBorder = true;
        bar->HasRightBorder = true;
        bar->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
        return bar;
    };
    mBarAdd = segment(QStringLiteral("btnBarAdd"), 20, 33, A::Left | A::Bottom);
    mBarAdd->HasLeftBorder = true;
    mBarEdit = segment(QStringLiteral("btnBarEdit"), 53, 32, A::Left | A::Bottom);
    mBarRemove = segment(QStringLiteral("btnBarRemove"), 85, 32, A::Left | A::Bottom);
    mBarSpacer = segment(QStringLiteral("btnBarSpacer"), 117, 413, A::Left | A::Right | A::Bottom);
    for (UtilityButtonBar* bar : {mBarAdd, mBarEdit, mBarRemove})
        bar->IsButton = true;
    mBarSpacer->setEnabled(false);
    mBarEdit->setEnabled(false);
    mBarRemove->setEnabled(false);
    mBarAdd->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x()); };
    mBarEdit->ProvideIcons = [] {
        return PictureQOZ(ProjectImages::picGlyphPencil(), ProjectImages::picGlyphPencil2x());
    };
    mBarRemove->ProvideIcons = [] {
        return PictureQOZ(ProjectImages::picGlyphRemove(), ProjectImages::picGlyphRemove2x());
    };

    mCancel = mAnchors->Place(new QPushButton(QStringLiteral("Cancel"), content), 20, 360, 80, 20, A::Left | A::Bottom);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mChange = mAnchors->Place(new QPushButton(QStringLiteral("Change"), content), 450, 360, 80, 20, A::Right | A::Bottom);
    mChange->setObjectName(QStringLiteral("btnChange"));
    mChange->setDefault(true);
    ReturnPressesDefaultQOZ = true;
    content->installEventFilter(this);

    SidebarListbox::Events& e = mChanges->events;
    e.KeyDown = [this](const QString& key) { return lstChanges_KeyDown(key); };
    e.Change = [this] { lstChanges_Change(); };
    e.CellTextPaint = [](SidebarListboxGraphics&, qint64, qint64, qint64, qint64) { return true; };
    e.CellBackgroundPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        return cellBackgroundPaint(g, row, column);
    };
    e.DoubleClick = [this] { lstChanges_DoubleClick(); };
    e.CellAction = [this](qint64 row, qint64 column) { lstChanges_CellAction(row, column); };
    connect(mBarAdd, &UtilityButtonBar::Action, this, &wndBulkEdit::btnBarAdd_Action);
    connect(mBarEdit, &UtilityButtonBar::Action, this, [this] { btnBarEdit_Action(); });
    connect(mBarRemove, &UtilityButtonBar::Action, this, [this] { btnBarRemove_Action(); });
    connect(mCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(mChange, &QPushButton::clicked, this, &wndBulkEdit::btnChange_Action);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, mCancel, &QPushButton::click);

    PopUpMenuQOZ = [](QMenu* menu, const QPoint& position) { return menu->exec(position); };
}

wndBulkEdit::~wndBulkEdit()
{
    delete mAnchors;
}

bool wndBulkEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize) {
        mAnchors->Apply(centralWidget()->size());
        // The labels take two fifths of the list, the values the rest.
        const int room = qMax(40, mChanges->width() - 2 - mChanges->verticalScrollBar()->sizeHint().width());
        const int labels = room * 2 / 5;
        mChanges->SetColumnWidths(QString::number(labels) + QLatin1Char(',') + QString::number(room - labels));
    }
    return WindowQOZ::eventFilter(watched, event);
}

void wndBulkEdit::ConfigureControls()
{
    const ::Dictionary kinds = TK3Record::GetAllRecordTypes();
    for (const QVariant& key : kinds.keys())
        mNewType->AddRowWithTagQOZ(kinds.value(key).toString(), key.toLongLong());
    mNewType->SetListIndex(0);
}

wndBulkEdit* wndBulkEdit::Open(wndLibrary& library)
{
    auto* dialog = new wndBulkEdit();
    dialog->wParent = &library;
    // Closing the library window closes the dialog without applying it.
    dialog->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(&library));
    dialog->ConfigureControls();
    dialog->KeepSelectedItems();
    dialog->ShowWithin(&library, -1);
    return dialog;
}

void wndBulkEdit::KeepSelectedItems()
{
    mItems.clear();
    if (!wParent)
        return;
    for (const LibraryRecordRef& ref : wParent->GetCurrentItemRefs(true)) {
        if (ref.item)
            mItems.append(ref.item);
    }
}

// ---------------------------------------------------------------- rows

qint64 wndBulkEdit::RowTypeForField(const QString& key)
{
    const qint64 code = TK3Record::DataProvider2VarType(key);
    const TK3Record::Property* property = TK3Record::PropertyNamed(key);
    if (!property)
        return code;
    // The catalogue reports a date field that a fresh item leaves empty as "no value" (7), and some
    // number fields as 0: both still take a value of their own kind.
    switch (property->kind) {
    case TK3Record::PropertyKind::Date:
        return kDateType;
    case TK3Record::PropertyKind::Integer:
        return isNumberType(code) ? code : 3;
    case TK3Record::PropertyKind::Number:
        return isNumberType(code) ? code : 5;
    case TK3Record::PropertyKind::Single:
        return isNumberType(code) ? code : 4;
    default:
        return code;
    }
}

void wndBulkEdit::AddChangeRow(const QString& key)
{
    const qint64 code = RowTypeForField(key);
    mChanges->AddRow(QStringList{QString(), QString()});
    const qint64 row = mChanges->LastIndex();
    mChanges->SetRowTagAt(row, key);
    mChanges->SetCellTagAt(row, 0, code);
    mChanges->SetCellTypeAt(row, 1, cellTypeFor(code));
    mChanges->SetSelectedRowIndex(row);
}

void wndBulkEdit::btnBarAdd_Action(qint64 x, qint64 y)
{
    QMenu menu(this);
    const ::Dictionary kinds = TK3Record::GetAllRecordTypes();
    for (const QVariant& kindKey : kinds.keys()) {
        const qint64 kind = kindKey.toLongLong();
        auto* sub = new QMenu(TK3Record::RecordType2English(kind), &menu);
        const PictureQOZ icon = TK3Record::GetGenericIcon(kind, true);
        ExtensionMenu::IconQOZ(sub->menuAction(), &icon);
        sub->menuAction()->setData(QStringLiteral("-1"));
        const ::Dictionary fields = ItemFieldCatalogue::DataProviders2SortedEnglish(
            ItemFieldCatalogue::GetAllDataProviders(false, kind, true, false, true));
        for (const QVariant& field : fields.keys())
            ExtensionMenu::AppendQOZ(sub, fields.value(field).toString(), field.toString());
        menu.addMenu(sub);
    }
    ExtensionMenu::AddSeparatorQOZ(&menu);
    const ::Dictionary general = ItemFieldCatalogue::DataProviders2SortedEnglish(
        ItemFieldCatalogue::GetAllDataProviders(false, -2, false, false, true));
    for (const QVariant& field : general.keys())
        ExtensionMenu::AppendQOZ(&menu, general.value(field).toString(), field.toString());

    const QPoint pointer = QCursor::pos();
    const QAction* chosen =
        PopUpMenuQOZ ? PopUpMenuQOZ(&menu, QPoint(int(pointer.x() - x), int(pointer.y() + mBarAdd->height() - y)))
                     : nullptr;
    if (!chosen)
        return;
    AddChangeRow(chosen->data().toString());
}

void wndBulkEdit::lstChanges_DoubleClick()
{
    const qint64 row = mChanges->SelectedRowIndex();
    if (row >= 0 && mChanges->CellTypeAt(row, 1) == kEditCell)
        mChanges->EditCell(row, 1);
}

void wndBulkEdit::btnBarEdit_Action()
{
    lstChanges_DoubleClick();
}

void wndBulkEdit::btnBarRemove_Action()
{
    for (qint64 row = mChanges->ListCount() - 1; row >= 0; --row) {
        if (mChanges->Selected(row))
            mChanges->RemoveRow(row);
    }
}

bool wndBulkEdit::lstChanges_KeyDown(const QString& key)
{
    if (key.size() != 1)
        return false;
    const ushort code = key.at(0).unicode();
    if (code == 8 || code == 127) {
        mBarRemove->Push();
        return false;
    }
    if (code == 13 || code == 3) {
        // The Return that ends a value cell's edit stays with the list and never comes here: this
        // one edits the selected row, and is used up so that it never presses Change.
        mBarEdit->Push();
        return true;
    }
    return false;
}

void wndBulkEdit::lstChanges_Change()
{
    const qint64 selected = mChanges->SelCount();
    mBarRemove->setEnabled(selected > 0);
    const qint64 row = mChanges->SelectedRowIndex();
    mBarEdit->setEnabled(selected == 1 && row >= 0 && mChanges->CellTypeAt(row, 1) == kEditCell);
}

// ---------------------------------------------------------------- values

QDateTime wndBulkEdit::ParseDateRowText(const QString& text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression bareNumber(QStringLiteral("^[+-]?\\d+$"));
    if (bareNumber.match(trimmed).hasMatch()) {
        // A year typed alone; stored time stamps are counted in seconds, which nobody types here.
        static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
        if (!year.match(trimmed).hasMatch())
            return {};
        return QDateTime(QDate(trimmed.toInt(), 1, 1), QTime(0, 0));
    }
    return ExtensionDate::ParseTimeStampQOZ(trimmed);
}

void wndBulkEdit::lstChanges_CellAction(qint64 row, qint64 column)
{
    Q_UNUSED(column)
    if (!mChanges->CellInBounds(row, 1))
        return;
    const qint64 code = mChanges->CellTagAt(row, 0).toLongLong();
    const QString text = mChanges->Cell(row, 1);
    const QVariant kept = mChanges->CellTagAt(row, 1);
    if (isNumberType(code)) {
        if (text.trimmed().isEmpty()) {
            mChanges->SetCell(row, 1, QString());
            mChanges->SetCellTagAt(row, 1, QVariant());
            return;
        }
        // An edit that left the shown text as it was keeps the exact value behind it.
        if (kept.isValid() && text == UniversalExtension::Double2StrQOZ(kept.toDouble(), false, -1))
            return;
        // The cell shows numbers as the locale writes them, and is typed the same way; an amount
        // (a double field) also as accounts write a negative ("(4.00)", "4.00-").
        const double value = Engine::ReadLocaleNumberQOZ(text, QLocale(), nullptr, {.amount = code == 5});
        if (!TK3Record::FieldHoldsNumber(mChanges->RowTagAt(row).toString(), value)) {
            // A number the field cannot hold: neither shown nor applied, as an emptied row.
            mChanges->SetCell(row, 1, QString());
            mChanges->SetCellTagAt(row, 1, QVariant());
            return;
        }
        mChanges->SetCellTagAt(row, 1, value);
        mChanges->SetCell(row, 1, UniversalExtension::Double2StrQOZ(value, false, -1));
    } else if (code == kDateType) {
        if (kept.isValid() && text == ExtensionDate::NiceDateQOZ(kept.toDateTime(), false, false))
            return;
        const QDateTime date = ParseDateRowText(text);
        if (!date.isValid()) {
            // The text gives no date: neither shown nor applied.
            mChanges->SetCell(row, 1, QString());
            mChanges->SetCellTagAt(row, 1, QVariant());
            return;
        }
        mChanges->SetCellTagAt(row, 1, date);
        mChanges->SetCell(row, 1, ExtensionDate::NiceDateQOZ(date, false, false));
    }
}

QVariant wndBulkEdit::RowValue(qint64 row)
{
    const qint64 code = mChanges->CellTagAt(row, 0).toLongLong();
    if (isNumberType(code)) {
        const QVariant value = mChanges->CellTagAt(row, 1);
        if (!value.isValid() || !TK3Record::FieldHoldsNumber(mChanges->RowTagAt(row).toString(), value.toDouble()))
            return {};
        return value.toDouble();
    }
    if (code == 8)
        return mChanges->Cell(row, 1);
    if (code == kDateType) {
        const QVariant value = mChanges->CellTagAt(row, 1);
        return value.isValid() && value.toDateTime().isValid() ? value : QVariant();
    }
    if (code == 11)
        return mChanges->CellCheck(row, 1);
    return {};
}

void wndBulkEdit::btnChange_Action()
{
    if (mChanges->hasFocus() || mChanges->HasFocus) {
        // Ends a cell edit in progress, so its text is normalised before the rows are read.
        mChanges->clearFocus();
        setFocus();
    }
    ::Dictionary changes;
    for (qint64 row = 0; row < mChanges->ListCount(); ++row) {
        const QVariant value = RowValue(row);
        const QString key = mChanges->RowTagAt(row).toString();
        // A row without a value applies nothing (an earlier row's value for the field stands).
        if (value.isValid())
            changes.insert(key, value);
    }
    const bool changeKind = mChangeType->isChecked();
    const qint64 kind = mNewType->RowTag(mNewType->ListIndex()).toLongLong();
    if (wParent) {
        // An item taken out of the document since the dialog opened gets nothing.
        QSet<const TK3Record*> held;
        for (const LibraryContents::ItemPtr& item : wParent->Document().xInventoryItems())
            held.insert(item.get());
        for (const std::shared_ptr<TK3Record>& item : std::as_const(mItems)) {
            if (!held.contains(item.get()))
                continue;
            if (!changes.isEmpty())
                item->LoadFromDBRecord_SetupFinalDict(changes, false);
            if (changeKind)
                item->RecordType = kind;
        }
        wParent->MassiveUpdate(false, true, false);
        wParent->SetContentsChanged(true);
    }
    close();
}

// ---------------------------------------------------------------- painting

bool wndBulkEdit::cellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    if (!mChanges->CellInBounds(row, column))
        return false;
    const double baseline = std::trunc(g.FontAscent() + (double(mChanges->DefaultRowHeight()) - g.TextHeight()) / 2);
    const auto fitted = [&g](const QString& text, double width) {
        QString shown = text;
        if (g.TextWidth(shown) <= width)
            return shown;
        while (!shown.isEmpty() && g.TextWidth(shown + QStringLiteral("…")) > width)
            shown.chop(1);
        return shown + QStringLiteral("…");
    };
    if (mChanges->Selected(row))
        g.DrawingColor = QColor(0xFF, 0xFF, 0xFF); // on the selection's dark band
    if (column == 0) {
        g.Bold = true;
        const double room = g.Width - 8;
        const QString label = fitted(ItemFieldCatalogue::DataProvider2English(mChanges->RowTagAt(row).toString()), room);
        g.DrawText(label, g.Width - 4 - g.TextWidth(label), baseline, 0, false);
        return true;
    }
    if (mChanges->CellTypeAt(row, 1) != kEditCell)
        return false;
    const QString text = mChanges->Cell(row, 1);
    if (!text.isEmpty()) {
        g.DrawText(fitted(text, g.Width - 8), 4, baseline, 0, false);
        return false;
    }
    const QVariant tag = mChanges->CellTagAt(row, 0);
    QString placeholder;
    if (!tag.isValid()) {
        placeholder = QStringLiteral("unknown");
    } else {
        const qint64 code = tag.toLongLong();
        if (code == 11)
            return false;
        placeholder = typeName(code);
        if (code == kDateType)
            placeholder += QStringLiteral(" (ie. ") + QDate::currentDate().toString(Qt::ISODate) + QLatin1Char(')');
    }
    g.DrawingColor = palette().color(QPalette::Disabled, QPalette::Text);
    g.DrawText(fitted(placeholder, g.Width - 8), 4, baseline, 0, false);
    return true;
}

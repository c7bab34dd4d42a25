#include "wndSmartCollection.h"

#include "Engine.h"
#include "EngineWidgets.h"
#include "ExtensionDate.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "ItemFieldCatalogue.h"
#include "ItemFieldDataProviders.h"
#include "ItemSmartMatch.h"
#include "LocaleDateForms.h"
#include "PopupMenuQOZ.h"
#include "ProjectImagesEditor.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "UniversalExtension.h"
#include "UtilityButtonBar.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndLibrary.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kMinWidth = 550;
constexpr int kMinHeight = 350;
const QColor kBarBorder(184, 184, 184);
const QString kEverywhere = QStringLiteral("kAbsValSearchOptionEverywhere");

constexpr qint64 kTypeBoolean = 11;
constexpr qint64 kTypeDate = 7;
constexpr qint64 kTypeDateTime = 38;

} // namespace

std::function<QAction*(QMenu*, const QPoint&)>& wndSmartCollection::PopUpMenuQOZ()
{
    static std::function<QAction*(QMenu*, const QPoint&)> popUp = [](QMenu* menu, const QPoint& at) {
        return menu->exec(at);
    };
    return popUp;
}

wndSmartCollection::wndSmartCollection(QWidget* parent) : WindowQOZ(parent, FrameSheet)
{
    setWindowTitle(QStringLiteral("Smart Collection Settings"));
    resize(kMinWidth, kMinHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    setMaximumSize(32000, 32000);
    SetHasCloseBoxQOZ(true);
    SetHasMinimizeBoxQOZ(false);
    SetHasMaximizeBoxQOZ(false);

    auto* content = new QWidget(this);
    setCentralWidget(content);

    const auto makeLabel = [&](const QString& text, Qt::Alignment alignment) {
        auto* label = new QLabel(text, content);
        label->setObjectName(QStringLiteral("lblBigInfo"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment | Qt::AlignVCenter);
        mLabels.append(label);
        return label;
    };
    makeLabel(QStringLiteral("Match"), Qt::AlignRight);
    mMatchRule = new PopupMenuQOZ(content);
    mMatchRule->setObjectName(QStringLiteral("popMatchRule"));
    mMatchRule->addItem(QStringLiteral("Any"));
    mMatchRule->addItem(QStringLiteral("All"));
    mMatchRule->setCurrentIndex(-1);
    makeLabel(QStringLiteral("of the following rules:"), Qt::AlignLeft);

    mCancel = new QPushButton(QStringLiteral("Cancel"), content);
    mCancel->setObjectName(QStringLiteral("btnCancel"));
    mOK = new QPushButton(QStringLiteral("OK"), content);
    mOK->setObjectName(QStringLiteral("btnOK"));
    mOK->setDefault(true);
    connect(mCancel, &QPushButton::clicked, this, &wndSmartCollection::btnCancel_Action);
    connect(mOK, &QPushButton::clicked, this, &wndSmartCollection::btnOK_Action);

    mConditions = new SidebarListbox(content);
    mConditions->setObjectName(QStringLiteral("lstConditions"));
    mConditions->SetColumnCount(3);
    mConditions->SetHasHeader(true);
    mConditions->SetHeaderAt(0, QStringLiteral("Field"));
    mConditions->SetHeaderAt(1, QStringLiteral("Operator"));
    mConditions->SetHeaderAt(2, QStringLiteral("Match"));
    mConditions->SetColumnWidths(QStringLiteral("*,140,*"));
    mConditions->SetCellTextFont(QStringLiteral("SmallSystem"));
    mConditions->SetDefaultRowHeight(20);
    mConditions->SetMultipleSelection(true);
    mConditions->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mConditions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mConditions->SetAllowResizableColumns(false);
    mConditions->SetShowGridLines(false);
    mConditions->SetBackgroundStyle(1);
    mConditions->SearchOnKeydown = true;
    mConditions->DefaultSearchColumn = 0;
    mConditions->header()->setStretchLastSection(false);
    // The shared columns follow the list's width.
    mConditions->viewport()->installEventFilter(this);
    mConditions->events.HeaderPressed = [](qint64) { return true; };
    mConditions->events.Change = [this] { lstConditions_Change(); };
    mConditions->events.CellAction = [this](qint64 row, qint64 column) { lstConditions_CellAction(row, column); };
    mConditions->events.CellTextPaint = [](SidebarListboxGraphics&, qint64, qint64, qint64, qint64) { return true; };
    mConditions->events.CellBackgroundPaint = [this](SidebarListboxGraphics& g, qint64 row, qint64 column) {
        return lstConditions_CellBackgroundPaint(g, row, column);
    };
    mConditions->events.KeyDown = [this](const QString& key) { return lstConditions_KeyDown(key); };
    mConditions->events.MouseDown = [this](qint64 x, qint64 y, qint64 xInCell, qint64 row, qint64 column) {
        return lstConditions_MouseDown(x, y, xInCell, row, column);
    };

    const auto makeBar = [&](const QString& name, bool button, bool left) {
        auto* bar = new UtilityButtonBar(content);
        bar->setObjectName(name);
        bar->IsButton = button;
        bar->HasLeftBorder = left;
        bar->HasBottomBorder = true;
        bar->HasRightBorder = true;
        bar->SetBorderColor(kBarBorder);
        bar->setFocusPolicy(Qt::NoFocus);
        return bar;
    };
    mBarRemove = makeBar(QStringLiteral("btnBarRemove"), true, false);
    mBarRemove->setEnabled(false);
    mBarRemove->ProvideIcons = [] {
        return PictureQOZ(ProjectImages::picGlyphRemove(), ProjectImages::picGlyphRemove2x());
    };
    mBarAdd = makeBar(QStringLiteral("btnBarAdd"), true, true);
    mBarAdd->ProvideIcons = [] { return PictureQOZ(ProjectImages::picGlyphAdd(), ProjectImages::picGlyphAdd2x()); };
    mBarSpacer = makeBar(QStringLiteral("btnBarSpacer"), false, false);
    mBarSpacer->setEnabled(false);
    connect(mBarAdd, &UtilityButtonBar::Action, this, [this] { AddNewCondition(); });
    connect(mBarRemove, &UtilityButtonBar::Action, this, [this] { RemoveSelectedConditions(); });

    makeLabel(QStringLiteral("Name:"), Qt::AlignRight);
    mName = new TextFieldUndo(content);
    mName->setObjectName(QStringLiteral("txtName"));
    mSeparator = new QFrame(content);
    mSeparator->setObjectName(QStringLiteral("sepMain"));
    mSeparator->setFrameShape(QFrame::HLine);
    mSeparator->setFrameShadow(QFrame::Sunken);

    setTabOrder(mName, mMatchRule);
    setTabOrder(mMatchRule, mConditions);
    setTabOrder(mConditions, mCancel);
    setTabOrder(mCancel, mOK);
    placeControls();
}

wndSmartCollection::~wndSmartCollection() = default;

void wndSmartCollection::placeControls()
{
    QWidget* content = centralWidget();
    const int w = content && content->width() > 0 ? qMax(content->width(), kMinWidth) : kMinWidth;
    const int h = content && content->height() > 0 ? qMax(content->height(), kMinHeight) : kMinHeight;
    // Right and bottom anchors keep their distance to those edges of the 550 x 350 design.
    const int dx = w - kMinWidth;
    const int dy = h - kMinHeight;
    mLabels.at(0)->setGeometry(20, 65, 40, 17);
    mMatchRule->setGeometry(68, 64, 62, 20);
    mLabels.at(1)->setGeometry(142, 65, 146, 17);
    mCancel->setGeometry(358 + dx, 310 + dy, 80, 20);
    mOK->setGeometry(450 + dx, 310 + dy, 80, 20);
    mConditions->setGeometry(20, 96, 510 + dx, 175 + dy);
    mBarRemove->setGeometry(53, 271 + dy, 32, 23);
    mBarAdd->setGeometry(20, 271 + dy, 33, 23);
    mBarSpacer->setGeometry(85, 271 + dy, 445 + dx, 23);
    mLabels.at(2)->setGeometry(20, 17, 40, 17);
    mName->setGeometry(69, 14, 461 + dx, 22);
    mSeparator->setGeometry(20, 48, 510 + dx, 4);
}

void wndSmartCollection::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    placeControls();
}

bool wndSmartCollection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mConditions->viewport() && event->type() == QEvent::Resize)
        mConditions->SetColumnWidths(QStringLiteral("*,140,*"));
    return WindowQOZ::eventFilter(watched, event);
}

void wndSmartCollection::keyPressEvent(QKeyEvent* event)
{
    // Keys reach the window only when the control with the focus leaves them (an open cell edit
    // takes its own Return and Escape).
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            mOK->click();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            mCancel->click();
            return;
        }
    }
    WindowQOZ::keyPressEvent(event);
}

std::shared_ptr<TK3CollectionCondition> wndSmartCollection::RowCondition(qint64 row) const
{
    if (!mConditions->RowInBounds(row))
        return nullptr;
    return mConditions->RowTagAt(row).value<std::shared_ptr<TK3CollectionCondition>>();
}

void wndSmartCollection::addConditionRow(const std::shared_ptr<TK3CollectionCondition>& condition)
{
    mConditions->AddRowSmartQOZ(QString(), false, QVariant::fromValue(condition), PictureQOZ(), 0);
    const qint64 row = mConditions->LastIndex();
    mConditions->SetCellTypeAt(row, 2, 3);
    mConditions->SetCell(row, 2, condition->MatchValue);
}

// A row whose match value was typed and kept as typed (a text method) carries a mark on its match
// cell until its value is read into a stored form: only such a value is read by the locale, so
// that a number once stored in C form ("1.234") is never read again as German grouping.
bool wndSmartCollection::typedValueAt(qint64 row)
{
    return mConditions->CellTagAt(row, 2).toBool();
}

void wndSmartCollection::setTypedValueAt(qint64 row, bool typed)
{
    mConditions->SetCellTagAt(row, 2, typed ? QVariant(true) : QVariant());
}

void wndSmartCollection::settleTypedValue(qint64 row)
{
    const auto condition = RowCondition(row);
    if (!condition || !typedValueAt(row))
        return;
    bool settled = false;
    condition->MatchValue = NormalisedMatchValue(condition->DataProvider, condition->MatchValue, condition->Method, &settled);
    mConditions->SetCell(row, 2, condition->MatchValue);
    setTypedValueAt(row, !settled);
}

void wndSmartCollection::PrepareWindow()
{
    if (!xCollectionRef)
        return;
    mMatchRule->setCurrentIndex(xCollectionRef->SmartMatchAllConditions ? 1 : 0);
    mConditions->RemoveAllRows();
    mName->setText(xCollectionRef->Name);
    for (const TK3CollectionCondition& condition : xCollectionRef->Conditions)
        addConditionRow(std::make_shared<TK3CollectionCondition>(condition));
    lstConditions_Change();
}

void wndSmartCollection::btnOK_Action()
{
    // A match value still being typed counts, normalised as when its edit ends.
    mConditions->CommitOpenEditQOZ();
    for (qint64 row = 0; row < mConditions->ListCount(); ++row)
        settleTypedValue(row);
    if (xCollectionRef) {
        xCollectionRef->Name = mName->text();
        xCollectionRef->Conditions.clear();
        for (qint64 row = 0; row < mConditions->ListCount(); ++row) {
            if (const auto condition = RowCondition(row))
                xCollectionRef->Conditions.append(*condition);
        }
        xCollectionRef->SmartMatchAllConditions = mMatchRule->currentIndex() == 1;
    }
    if (wndLibrary* library = wParent.data(); library && xCollectionRef) {
        if (ViewCollections* sidebar = library->wCollections) {
            SidebarListbox* rows = sidebar->lstCollections();
            for (qint64 row = 0; row < rows->ListCount(); ++row) {
                const LibraryContents::CollectionPtr collection = sidebar->RowCollection(row);
                if (collection && collection->UniqueID == xCollectionRef->UniqueID) {
                    rows->SetCell(row, 0, xCollectionRef->Name);
                    break;
                }
            }
            sidebar->UpdateCounts();
        }
        if (library->wLibrary)
            library->wLibrary->Reload(true);
        library->SetContentsChanged(true);
    }
    close();
}

void wndSmartCollection::btnCancel_Action()
{
    close();
}

void wndSmartCollection::AddNewCondition()
{
    std::shared_ptr<TK3CollectionCondition> condition;
    for (qint64 row = 0; row < mConditions->ListCount() && !condition; ++row) {
        if (mConditions->Selected(row))
            if (const auto selected = RowCondition(row)) {
                condition = std::make_shared<TK3CollectionCondition>(*selected);
                condition->MatchValue.clear();
            }
    }
    if (!condition)
        condition = std::make_shared<TK3CollectionCondition>();
    addConditionRow(condition);
    mConditions->EditCell(mConditions->LastIndex(), 2);
}

void wndSmartCollection::RemoveSelectedConditions()
{
    for (qint64 row = mConditions->ListCount() - 1; row >= 0; --row) {
        if (mConditions->Selected(row))
            mConditions->RemoveRow(row);
    }
    lstConditions_Change();
}

void wndSmartCollection::lstConditions_Change()
{
    mBarRemove->setEnabled(mConditions->SelCount() > 0);
}

bool wndSmartCollection::lstConditions_KeyDown(const QString& key)
{
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (code != 8 && code != 127)
        return false;
    RemoveSelectedConditions();
    return true;
}

QString wndSmartCollection::NormalisedMatchValue(const QString& dataProvider, const QString& typed, qint64 method,
                                                 bool* settled)
{
    const qint64 type = TK3Record::DataProvider2VarType(dataProvider);
    const bool compares = method == TK3CollectionCondition::GreaterThan || method == TK3CollectionCondition::LessThan;
    const bool number = ItemSmartMatch::ComparesNumbers(dataProvider, method);
    // A date field's value is read as a date for the methods that judge the date itself; the text
    // methods compare the date written out, so a part of one ("2021-03") stays as typed.
    const bool date = ItemFieldCatalogue::DataProviderHoldsDates(dataProvider)
                      && (compares || method == TK3CollectionCondition::Is || method == TK3CollectionCondition::IsNot);
    if (settled)
        *settled = type == kTypeBoolean || date || number;
    if (type == kTypeBoolean)
        return UniversalExtension::ToEnglishQOZ(GlobalMethods::CBool(typed));
    if (number) {
        // Typed as the locale writes numbers, stored as the program reads them back in any locale;
        // a text the locale's reading does not take stays as typed, and the rule finds no number
        // in it (ItemSmartMatch::NumberOfMatchValue). The text methods compare the field's display
        // text, so their values stay as typed.
        bool found = false;
        const double value = Engine::ReadLocaleNumberQOZ(typed, QLocale(), &found);
        return found ? Engine::NumberStoreTextQOZ(value) : typed;
    }
    if (!date)
        return typed;
    // A bare number would read as seconds since 1970: a four-digit one is meant as a year, kept as
    // one so that "is" takes the whole year, and any other one is no date a user types.
    const QString trimmed = UniversalExtension::TrimmedOfDirectionMarksQOZ(typed).toString();
    static const QRegularExpression year(QStringLiteral("^(\\d{4})$"));
    if (const QRegularExpressionMatch m = year.match(trimmed); m.hasMatch()) {
        const QDate firstDay(m.captured(1).toInt(), 1, 1);
        return firstDay.isValid() ? m.captured(1) : QString();
    }
    if (UniversalExtension::IsNumericQOZ(trimmed))
        return QString();
    // The time-stamp forms, then the day as the locale writes it ("04.03.2021", "4. März 2021").
    // Stored as the date and time written, which the rule compares with the clock a date shows.
    // A Persian year in the SQL date's shape is the locale's own day where its short form has
    // that shape. Blanks and direction marks around the value count for nothing.
    static const QString sqlForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QLocale locale;
    if (!LocaleDateForms::TakesSqlShapedDay(trimmed, locale))
        if (const QDateTime wall = ExtensionDate::ParseWallClockQOZ(trimmed); wall.isValid())
            return wall.toString(sqlForm);
    if (const QDate day = LocaleDateForms::ReadDay(trimmed, locale); day.isValid())
        return QDateTime(day, QTime(0, 0), Qt::UTC).toString(sqlForm);
    return QString();
}

QString wndSmartCollection::MatchHint(const QString& dataProvider)
{
    const qint64 type = TK3Record::DataProvider2VarType(dataProvider);
    if (type == kTypeBoolean)
        return QStringLiteral("boolean (ie. Yes/No)");
    if (ItemFieldCatalogue::DataProviderHoldsDates(dataProvider))
        return Engine::VariantType2English(type == kTypeDateTime ? kTypeDateTime : kTypeDate) + QStringLiteral(" (ie. ") +
               QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(")");
    return QStringLiteral("string");
}

void wndSmartCollection::lstConditions_CellAction(qint64 row, qint64 column)
{
    if (column != 2)
        return;
    const auto condition = RowCondition(row);
    if (!condition)
        return;
    // An edit that leaves the stored value as it was reads nothing again.
    const QString typed = mConditions->Cell(row, 2);
    if (typed == condition->MatchValue && !typedValueAt(row))
        return;
    condition->MatchValue = typed;
    setTypedValueAt(row, true);
    settleTypedValue(row);
}

bool wndSmartCollection::lstConditions_MouseDown(qint64 x, qint64 y, qint64 xInCell, qint64 row, qint64 column)
{
    const auto condition = RowCondition(row);
    if (!condition)
        return false;
    if (column != 0 && column != 1)
        return false;
    mConditions->SetSelectedRowIndex(row);
    const QPoint at = mConditions->viewport()->mapToGlobal(QPoint(int(x - xInCell), int(y)));
    QMenu menu(this);
    if (column == 1) {
        for (const qint64 method : TK3CollectionCondition::GetAllMethods()) {
            QAction* entry = menu.addAction(TK3CollectionCondition::MatchMethod2English(method));
            entry->setData(method);
            entry->setCheckable(true);
            entry->setChecked(method == condition->Method);
        }
        if (QAction* chosen = PopUpMenuQOZ()(&menu, at)) {
            condition->Method = chosen->data().toLongLong();
            settleTypedValue(row);
            mConditions->InvalidateCell(row, column);
        }
        return true;
    }
    const ItemFieldDataProviders catalogue;
    Engine::PopulatePopup(&menu, 4, -1, false, QStringList{condition->DataProvider}, catalogue);
    QAction* chosen = PopUpMenuQOZ()(&menu, at);
    // A sub-menu heading carries "-1": it is no field.
    if (chosen && !chosen->data().toString().isEmpty() && chosen->data().toString() != QLatin1String("-1")) {
        condition->DataProvider = chosen->data().toString();
        settleTypedValue(row);
        mConditions->InvalidateCell(row, column);
    }
    return true;
}

bool wndSmartCollection::lstConditions_CellBackgroundPaint(SidebarListboxGraphics& g, qint64 row, qint64 column)
{
    const auto condition = RowCondition(row);
    if (!condition)
        return false;
    const qint64 style = isActiveWindow() && mConditions->isEnabled() ? 0 : 2;
    const qint64 rowHeight = mConditions->DefaultRowHeight();
    if (column == 0 || column == 1) {
        QString caption;
        if (column == 0)
            caption = condition->DataProvider.isEmpty() ? QStringLiteral("Everywhere")
                                                        : ItemFieldCatalogue::DataProvider2English(condition->DataProvider);
        else
            caption = TK3CollectionCondition::MatchMethod2English(condition->Method);
        const qint64 scale = qMax<qint64>(1, qint64(std::trunc(devicePixelRatioF())));
        QPainter& painter = g.Painter();
        painter.save();
        ExtensionGraphics::DrawFlatPopupQOZ(painter, 4, (rowHeight - 18) / 2, scale, caption, nullptr, -1,
                                            qint64(g.Width) - 8, style, false, true, true);
        painter.restore();
        return false;
    }
    if (column == 2) {
        QString text = condition->MatchValue;
        if (text.isEmpty()) {
            text = MatchHint(condition->DataProvider);
            g.DrawingColor = palette().color(QPalette::Disabled, QPalette::Text);
        }
        const double baseline = g.FontAscent() + (double(rowHeight) - g.TextHeight()) / 2;
        g.DrawText(text, 4, baseline, g.Width - 8, true);
    }
    return false;
}

wndSmartCollection* wndSmartCollection::Open(wndLibrary& library, const LibraryContents::CollectionPtr& collection)
{
    auto* editor = new wndSmartCollection();
    editor->setAttribute(Qt::WA_DeleteOnClose, true);
    editor->wParent = &library;
    // Closing the library window closes its editors with it, writing nothing.
    editor->setProperty("wParentLibraryQOZ", QVariant::fromValue<QObject*>(&library));
    editor->xCollectionRef = collection;
    editor->PrepareWindow();
    editor->ShowWithin(&library, -1);
    return editor;
}

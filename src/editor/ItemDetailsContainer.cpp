#include "ItemDetailsContainer.h"

#include "ComboBoxUndo.h"
#include "DateFieldQOZ.h"
#include "DateIconCanvas.h"
#include "DrawableText.h"
#include "EngineWidgets.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "MenuBarMain.h"
#include "PictureQOZ.h"
#include "PopupMenuQOZ.h"
#include "ProductImageCanvasQOZ.h"
#include "RatingCanvas.h"
#include "TK3Record.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "ccBookBasics.h"
#include "ccBookDetails.h"
#include "ccElectronicsBasics.h"
#include "ccElectronicsDetails.h"
#include "ccMiscellaneousItemBasics.h"
#include "ccMiscellaneousItemDetails.h"
#include "ccMovieBasics.h"
#include "ccMovieDetails.h"
#include "ccMusicBasics.h"
#include "ccMusicDetails.h"
#include "ccMusicTracks.h"
#include "ccSoftwareBasics.h"
#include "ccSoftwareDetails.h"
#include "ccVideoGameBasics.h"
#include "ccVideoGameCheats.h"
#include "ccVideoGameDetails.h"
#include "wndItemDetails.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QStackedWidget>

#include <algorithm>
#include <limits>

namespace {

// Puts a flag back as it was on every way out of a scope, an exception included: a load that
// stopped part-way must not leave the editor deaf to every later edit.
class PaneFlagRestorer
{
public:
    PaneFlagRestorer(bool& flag, bool value) : mFlag(flag), mOld(flag) { mFlag = value; }
    ~PaneFlagRestorer() { mFlag = mOld; }
    PaneFlagRestorer(const PaneFlagRestorer&) = delete;
    PaneFlagRestorer& operator=(const PaneFlagRestorer&) = delete;

private:
    bool& mFlag;
    bool mOld;
};

QString controlKey(const QString& name, qint64 index)
{
    return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')');
}

bool isTextKind(const TK3Record::Property* p)
{
    return p && p->kind == TK3Record::PropertyKind::Text;
}

} // namespace

ItemDetailsContainer::ItemDetailsContainer(QWidget* parent, const QString& className, int width, int height,
                                           const std::vector<ControlSpec>& table)
    : ContainerQOZ(parent), mClassName(className)
{
    setObjectName(className);
    setFocusPolicy(Qt::NoFocus);
    resize(width, height);
    buildControls(table);
}

ItemDetailsContainer::~ItemDetailsContainer() = default;

// ==== The controls ==============================================================================

void ItemDetailsContainer::RegisterControlQOZ(QWidget* control, const QString& name, qint64 index)
{
    control->setObjectName(name);
    mControls.insert(controlKey(name, index), control);
}

QWidget* ItemDetailsContainer::ControlNamedQOZ(const QString& name, qint64 index) const
{
    return mControls.value(controlKey(name, index)).data();
}

bool ItemDetailsContainer::IsBasicsPane() const
{
    return ControlNamedQOZ(QStringLiteral("txtTitle")) && ControlNamedQOZ(QStringLiteral("cvsItemImage"));
}

void ItemDetailsContainer::buildControls(const std::vector<ControlSpec>& table)
{
    struct Stop {
        int tab;
        QWidget* widget;
    };
    QList<Stop> stops;
    const QFont smallBold = ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0, true);
    const QFont smallPlain = ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0, false);
    const QFont system = ExtensionGraphics::FontQOZ(QStringLiteral("System"), 0, false);

    for (const ControlSpec& spec : table) {
        const QString name = QString::fromLatin1(spec.name);
        const QString text = QString::fromUtf8(spec.text);
        QWidget* control = nullptr;
        switch (spec.kind) {
        case ControlKind::Caption:
        case ControlKind::Label:
        case ControlKind::RatingLabel: {
            auto* label = new QLabel(text, this);
            label->setTextFormat(Qt::PlainText);
            label->setFont(spec.kind == ControlKind::Caption ? smallBold
                           : spec.kind == ControlKind::Label ? system
                                                             : smallPlain);
            control = label;
            break;
        }
        case ControlKind::Title:
        case ControlKind::Text:
        case ControlKind::WebLink:
        case ControlKind::MailLink:
        case ControlKind::Digits: {
            auto* field = new TextFieldUndo(this);
            if (spec.kind == ControlKind::Title) {
                field->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("System"), 24, false));
                field->setAlignment(Qt::AlignCenter);
                field->setPlaceholderText(text);
            }
            field->URLField = spec.kind == ControlKind::WebLink || spec.kind == ControlKind::MailLink;
            field->MailLinkOnly = spec.kind == ControlKind::MailLink;
            if (spec.kind == ControlKind::Digits)
                field->SetDigitsOnlyQOZ(spec.maxDigits);
            control = field;
            break;
        }
        case ControlKind::Area: {
            auto* area = new TextAreaUndo(this);
            area->SetMultiLine(true);
            area->SetAllowStyledText(false);
            area->setTabChangesFocus(true);
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            control = area;
            break;
        }
        case ControlKind::Combo:
        case ControlKind::ComboNumber: {
            auto* combo = new ComboBoxUndo(this);
            auto* completer = new QCompleter(combo->model(), combo);
            completer->setCompletionMode(QCompleter::InlineCompletion);
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            combo->setCompleter(completer);
            control = combo;
            break;
        }
        case ControlKind::Date: {
            auto* field = new DateFieldQOZ(this);
            // As designed read-only; the field opens itself for entry when it is first shown.
            field->setReadOnly(true);
            control = field;
            break;
        }
        case ControlKind::DateIcon: {
            auto* icon = new DateIconCanvas(this);
            const QString fieldName = QString::fromLatin1(spec.field);
            icon->GetDateField = [this, fieldName] { return ControlQOZ<DateFieldQOZ>(fieldName); };
            icon->setFocusPolicy(Qt::NoFocus);
            control = icon;
            break;
        }
        case ControlKind::Check: {
            auto* box = new QCheckBox(text, this);
            box->setFont(system);
            control = box;
            break;
        }
        case ControlKind::Rating: {
            auto* stars = new RatingCanvas(this);
            stars->RatingEditable = true;
            control = stars;
            break;
        }
        case ControlKind::Well:
            control = new ProductImageCanvasQOZ(this);
            break;
        case ControlKind::Separator: {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            control = line;
            break;
        }
        case ControlKind::Choice: {
            auto* popup = new PopupMenuQOZ(this);
            const QStringList rows = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
            for (qsizetype i = 0; i < rows.size(); ++i)
                popup->AddRowWithTagQOZ(rows.at(i), QVariant(qint64(i)));
            popup->setCurrentIndex(-1);
            control = popup;
            break;
        }
        }
        control->setGeometry(spec.x, spec.y, spec.width, spec.height);
        // A caption names the field below it and must read in full: where the design's width is
        // too narrow for it in this font, it is set a little smaller.
        if (spec.kind == ControlKind::Caption)
            control->setFont(ExtensionGraphics::FontFittingQOZ(control->font(), text, control->contentsRect().width()));
        RegisterControlQOZ(control, name, spec.index);
        if (control->focusPolicy() != Qt::NoFocus && spec.kind != ControlKind::Caption &&
            spec.kind != ControlKind::Label && spec.kind != ControlKind::RatingLabel)
            stops.append({spec.tab, control});

        QString fieldKey = QString::fromLatin1(spec.field);
        if (spec.kind == ControlKind::Title)
            fieldKey = QStringLiteral("Title");
        else if (spec.kind == ControlKind::Rating)
            fieldKey = QStringLiteral("RatingPersonal");
        if (spec.kind == ControlKind::DateIcon || fieldKey.isEmpty())
            continue;
        const Binding binding{spec.kind, control, fieldKey, QString::fromLatin1(spec.list)};
        mBindings.push_back(binding);
        bindControl(binding);
    }

    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.tab < b.tab; });
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1).widget, stops.at(i).widget);
}

// ==== Writing ===================================================================================

wndItemDetails* ItemDetailsContainer::wItemParent() const
{
    return qobject_cast<wndItemDetails*>(window());
}

bool ItemDetailsContainer::MayWriteQOZ() const
{
    const wndItemDetails* editor = wItemParent();
    return editor && editor->item_copy && !editor->assigning_values;
}

void ItemDetailsContainer::MarkChangedQOZ()
{
    if (wndItemDetails* editor = wItemParent())
        editor->SetChanged(true);
}

qint64 ItemDetailsContainer::LeadingIntegerQOZ(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch())
        return 0;
    const bool negative = match.capturedView(1) == QLatin1String("-");
    qint64 value = 0;
    for (const QChar digit : match.capturedView(2)) {
        const int d = digit.digitValue();
        if (value > (std::numeric_limits<qint64>::max() - d) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + d;
    }
    return negative ? -value : value;
}

void ItemDetailsContainer::showRating(float rating)
{
    if (auto* label = ControlQOZ<QLabel>(QStringLiteral("lblMyRating")))
        label->setText(QString::number(rating));
}

void ItemDetailsContainer::bindControl(const Binding& binding)
{
    const TK3Record::Property* property = TK3Record::PropertyNamed(binding.fieldKey);
    if (!property)
        return;
    QWidget* control = binding.control;
    // Every handler: nothing while values are assigned; otherwise the value goes into the working
    // copy as the control holds it, and the editor is changed.
    const auto write = [this, property](const std::function<void(TK3Record&)>& store) {
        if (!MayWriteQOZ())
            return;
        wndItemDetails* editor = wItemParent();
        store(*editor->item_copy);
        editor->SetChanged(true);
    };
    const auto writeText = [property, write](const QString& text) {
        if (isTextKind(property))
            write([&](TK3Record& item) { item.SetText(*property, text); });
    };
    const auto writeInteger = [property, write](qint64 value) {
        if (property->kind == TK3Record::PropertyKind::Integer)
            write([&](TK3Record& item) { item.Edit<qint64>(*property) = value; });
    };

    switch (binding.kind) {
    case ControlKind::Title: {
        auto* field = static_cast<TextFieldUndo*>(control);
        connect(field, &TextFieldUndo::TextChange, this, [this, field, writeText] {
            if (!MayWriteQOZ())
                return;
            writeText(field->text());
            wndItemDetails* editor = wItemParent();
            editor->setWindowTitle(DrawableText::Prefix(editor->item_copy->GetItemName()) + QStringLiteral("[*]"));
        });
        break;
    }
    case ControlKind::Text:
    case ControlKind::WebLink:
    case ControlKind::MailLink: {
        auto* field = static_cast<TextFieldUndo*>(control);
        connect(field, &TextFieldUndo::TextChange, this, [field, writeText] { writeText(field->text()); });
        break;
    }
    case ControlKind::Digits: {
        auto* field = static_cast<TextFieldUndo*>(control);
        connect(field, &TextFieldUndo::TextChange, this,
                [field, writeInteger] { writeInteger(LeadingIntegerQOZ(field->text())); });
        break;
    }
    case ControlKind::Area: {
        auto* area = static_cast<TextAreaUndo*>(control);
        connect(area, &TextAreaUndo::TextChange, this, [area, writeText] { writeText(area->Text()); });
        break;
    }
    case ControlKind::Combo: {
        auto* combo = static_cast<ComboBoxUndo*>(control);
        connect(combo, &ComboBoxUndo::TextChanged, this, [combo, writeText] { writeText(combo->currentText()); });
        break;
    }
    case ControlKind::ComboNumber: {
        auto* combo = static_cast<ComboBoxUndo*>(control);
        connect(combo, &ComboBoxUndo::TextChanged, this,
                [combo, writeInteger] { writeInteger(LeadingIntegerQOZ(combo->currentText())); });
        break;
    }
    case ControlKind::Date: {
        auto* field = static_cast<DateFieldQOZ*>(control);
        connect(field, &DateFieldQOZ::DateChanged, this, [property, field, write] {
            if (property->kind == TK3Record::PropertyKind::Date)
                write([&](TK3Record& item) { item.Edit<QDateTime>(*property) = field->GetCurrentDate(); });
        });
        break;
    }
    case ControlKind::Check: {
        auto* box = static_cast<QCheckBox*>(control);
        connect(box, &QCheckBox::toggled, this, [property, box, write] {
            if (property->kind == TK3Record::PropertyKind::Flag)
                write([&](TK3Record& item) { item.Edit<bool>(*property) = box->isChecked(); });
        });
        break;
    }
    case ControlKind::Rating: {
        auto* stars = static_cast<RatingCanvas*>(control);
        connect(stars, &RatingCanvas::RatingChanged, this, [this, property, stars, write] {
            // The label follows every rating, a load's included.
            showRating(stars->GetRating());
            if (property->kind == TK3Record::PropertyKind::Single)
                write([&](TK3Record& item) { item.Edit<float>(*property) = stars->GetRating(); });
        });
        break;
    }
    case ControlKind::Choice: {
        auto* popup = static_cast<PopupMenuQOZ*>(control);
        connect(popup, &QComboBox::currentIndexChanged, this, [writeInteger](int row) {
            if (row >= 0)
                writeInteger(row);
        });
        break;
    }
    default:
        break;
    }
}

// ==== The contract ==============================================================================

QStringList ItemDetailsContainer::SuggestionFieldKeysQOZ() const
{
    QStringList keys;
    for (const Binding& binding : mBindings) {
        if (binding.kind == ControlKind::Combo && !binding.listKey.isEmpty())
            keys.append(binding.fieldKey);
    }
    return keys;
}

void ItemDetailsContainer::SetPrepareMarkersQOZ(const QString& before, const QStringList& afterEachList)
{
    mPrepareMarkerBefore = before;
    mPrepareMarkersAfterLists = afterEachList;
}

void ItemDetailsContainer::PerformPrepareWindow()
{
    // Debugging may be switched while the lists fill: it is asked again for every marker.
    const auto mark = [](const QString& marker) {
        if (!marker.isEmpty() && GlobalMethods::DebuggingEnabledQOZ())
            qCDebug(lcStackhaven).noquote() << marker;
    };
    if (auto* well = ControlQOZ<ProductImageCanvasQOZ>(QStringLiteral("cvsItemImage")))
        well->setAcceptDrops(true);
    mark(mPrepareMarkerBefore);
    qsizetype filled = 0;
    for (const Binding& binding : mBindings) {
        if (binding.kind == ControlKind::Combo && !binding.listKey.isEmpty()) {
            CoreAutoComplete::PopulateComboBox(static_cast<ComboBoxUndo*>(binding.control), binding.listKey,
                                               binding.fieldKey);
            mark(mPrepareMarkersAfterLists.value(filled++));
        }
    }
    PrepareWindow();
}

void ItemDetailsContainer::loadBinding(const Binding& binding, const TK3Record& item)
{
    const TK3Record::Property* property = TK3Record::PropertyNamed(binding.fieldKey);
    if (!property)
        return;
    QWidget* control = binding.control;
    const auto integer = [&] {
        return property->kind == TK3Record::PropertyKind::Integer ? item.Get<qint64>(*property) : 0;
    };
    switch (binding.kind) {
    case ControlKind::Title:
    case ControlKind::Text:
    case ControlKind::WebLink:
    case ControlKind::MailLink:
        if (isTextKind(property))
            static_cast<TextFieldUndo*>(control)->setText(item.GetText(*property));
        break;
    case ControlKind::Digits:
        // The digit limit is the typing's: a larger stored number shows whole.
        static_cast<TextFieldUndo*>(control)->ShowStoredTextQOZ(QString::number(integer()));
        break;
    case ControlKind::Area:
        if (isTextKind(property))
            static_cast<TextAreaUndo*>(control)->SetText(item.GetText(*property));
        break;
    case ControlKind::Combo:
        if (isTextKind(property))
            static_cast<ComboBoxUndo*>(control)->setEditText(item.GetText(*property));
        break;
    case ControlKind::ComboNumber:
        static_cast<ComboBoxUndo*>(control)->setEditText(QString::number(integer()));
        break;
    case ControlKind::Date:
        if (property->kind == TK3Record::PropertyKind::Date)
            static_cast<DateFieldQOZ*>(control)->SetCurrentDate(item.Get<QDateTime>(*property));
        break;
    case ControlKind::Check:
        if (property->kind == TK3Record::PropertyKind::Flag)
            static_cast<QCheckBox*>(control)->setChecked(item.Get<bool>(*property));
        break;
    case ControlKind::Rating:
        if (property->kind == TK3Record::PropertyKind::Single)
            static_cast<RatingCanvas*>(control)->SetRating(item.Get<float>(*property));
        break;
    case ControlKind::Choice: {
        // A stored code outside the rows shows the nearest row and stays stored as it is.
        auto* popup = static_cast<PopupMenuQOZ*>(control);
        const qint64 last = popup->count() - 1;
        popup->setCurrentIndex(int(std::clamp<qint64>(integer(), 0, std::max<qint64>(last, 0))));
        break;
    }
    default:
        break;
    }
}

void ItemDetailsContainer::PerformLoadValues()
{
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return;
    const PaneFlagRestorer loading(editor->assigning_values, true);
    const std::shared_ptr<TK3Record> item = editor->item_copy;
    if (IsBasicsPane())
        HandlePasteImage(item->ProductImage.isNull() ? QImage() : item->ProductImage.image(), this);
    for (const Binding& binding : mBindings)
        loadBinding(binding, *item);
    LoadValues();
    ResetUndo();
}

void ItemDetailsContainer::PeformManualSaveOperations(bool keepOpenEdits)
{
    for (QWidget* control : ControlsQOZ()) {
        if (auto* combo = qobject_cast<ComboBoxUndo*>(control))
            combo->TakeTextForSaveQOZ(keepOpenEdits);
    }
    ManualSaveOperations(keepOpenEdits);
}

// ==== Menu ======================================================================================

bool ItemDetailsContainer::HandleMenuActionQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("ItemClearItemArtwork") && IsBasicsPane()) {
        HandlePasteImage(QImage(), this);
        return true;
    }
    return false;
}

void ItemDetailsContainer::Event_EnableMenuItems()
{
    const wndItemDetails* editor = wItemParent();
    if (!IsBasicsPane() || !editor || !editor->item_copy || editor->item_copy->ProductImage.isNull())
        return;
    if (QAction* clear = MenuBarMain::Shared()->Item(QStringLiteral("ItemClearItemArtwork")))
        clear->setEnabled(true);
}

// ==== Pictures ==================================================================================

ProductImageCanvasQOZ* ItemDetailsContainer::PictureWellQOZ() const
{
    for (QWidget* control : ControlsQOZ()) {
        if (auto* well = qobject_cast<ProductImageCanvasQOZ*>(control))
            return well;
    }
    return nullptr;
}

QImage ItemDetailsContainer::PictureWellRecordPictureQOZ() const
{
    const wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy || editor->item_copy->ProductImage.isNull())
        return QImage();
    return editor->item_copy->ProductImage.image();
}

bool ItemDetailsContainer::PictureWellLoadingQOZ() const
{
    // Without an editor there is no item to store into.
    const wndItemDetails* editor = wItemParent();
    return !editor || !editor->item_copy || editor->assigning_values;
}

void ItemDetailsContainer::PictureWellStoreQOZ(const QImage& picture)
{
    wndItemDetails* editor = wItemParent();
    if (!editor || !editor->item_copy)
        return;
    editor->item_copy->AssignNewImage(picture);
    editor->SetChanged(true);
}

// ==== The panes of each kind ====================================================================

QList<ItemDetailsContainer*> ItemDetailsContainer::CreatePanesForKind(qint64 recordType, QStackedWidget* pages,
                                                                      int detailsTop)
{
    QList<ItemDetailsContainer*> panes;
    if (!pages || pages->count() < 8)
        return panes;
    QWidget* basics = pages->widget(0);
    QWidget* details = pages->widget(1);
    QWidget* own = pages->widget(7);
    const auto add = [&](ItemDetailsContainer* pane, int top) {
        pane->move(0, top);
        panes.append(pane);
    };
    switch (recordType) {
    case TK3Record::KindMovie:
        add(new ccMovieBasics(basics), 0);
        add(new ccMovieDetails(details), detailsTop);
        break;
    case TK3Record::KindBook:
        add(new ccBookBasics(basics), 0);
        add(new ccBookDetails(details), detailsTop);
        break;
    case TK3Record::KindMusic: {
        add(new ccMusicBasics(basics), 0);
        add(new ccMusicDetails(details), detailsTop);
        auto* tracks = new ccMusicTracks(own);
        tracks->setGeometry(0, 0, pages->width(), pages->height());
        panes.append(tracks);
        break;
    }
    case TK3Record::KindElectronics:
        add(new ccElectronicsBasics(basics), 0);
        add(new ccElectronicsDetails(details), detailsTop);
        break;
    case TK3Record::KindSoftware:
        add(new ccSoftwareBasics(basics), 0);
        add(new ccSoftwareDetails(details), detailsTop);
        break;
    case TK3Record::KindVideoGame:
        add(new ccVideoGameBasics(basics), 0);
        add(new ccVideoGameDetails(details), detailsTop);
        add(new ccVideoGameCheats(own), 0);
        break;
    case TK3Record::KindMiscellaneous:
        add(new ccMiscellaneousItemBasics(basics), 0);
        add(new ccMiscellaneousItemDetails(details), detailsTop);
        break;
    default:
        break;
    }
    return panes;
}

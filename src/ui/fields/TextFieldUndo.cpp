#include "TextFieldUndo.h"

#include "AppMenuBarQOZ.h"
#include "Engine.h"
#include "FileDialogPresenter.h"
#include "InputControlsQOZ.h"
#include "OneLineEditQOZ.h"
#include "SpeechQOZ.h"
#include "URLOpenerQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype kMaxHistory = 21;

void setTextColorQOZ(QLineEdit* field, const QColor& color)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, color);
    field->setPalette(palette);
}

// The amount held in a field whose holder reads its text as the locale writes amounts
// (AmountFromOutsideQOZ). An amount in the field's own form (ASCII digits, one ".", a leading "-")
// that this reading takes otherwise than the amount fields do ("1.500" under German settings, its
// "." a thousands mark there, 1.5 in an amount field) is held with two decimals ("1.50"), which
// both read alike, so that the amount shown is the amount the holder reads. None where the
// locale's reading takes even that otherwise.
std::optional<QString> heldForLocaleReading(const QString& held)
{
    static const QRegularExpression ownForm(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    const auto readAlike = [](const QString& text) {
        bool found = false;
        const double asLocale = Engine::ReadLocaleNumberQOZ(text, QLocale(), &found, {.amount = true});
        return found && asLocale == Engine::ReadNumberQOZ(text);
    };
    if (!ownForm.match(held).hasMatch() || !std::any_of(held.cbegin(), held.cend(), [](QChar c) { return c.isDigit(); })
        || readAlike(held))
        return held;
    InputControlsQOZ::NumberModeQOZ amount;
    amount.currency = true;
    const QString twoDecimals = InputControlsQOZ::NormalisedNumberTextQOZ(amount, held);
    if (!readAlike(twoDecimals))
        return std::nullopt;
    return twoDecimals;
}

} // namespace

TextFieldUndo::TextFieldUndo(QWidget* parent)
    : QLineEdit(parent)
{
    // A plain line edit cuts every text at 32,767 characters, also one the program puts in: an
    // imported field of any length must show, and save again, whole.
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this] { Event_TextChange(); });
}

TextFieldUndo::~TextFieldUndo() = default;

// ---- history ----

void TextFieldUndo::ResetHistory()
{
    undoString.clear();
    undoString.append(text());
    sLastText = text();
}

QString TextFieldUndo::LastText() const
{
    return sLastText;
}

bool TextFieldUndo::CanUndoQOZ() const
{
    return !isReadOnly() && undoString.size() >= 2;
}

void TextFieldUndo::UndoAction()
{
    if (!CanUndoQOZ())
        return;
    // Ctrl+Z, Edit > Undo and the context menu's Undo are one road: back to a text that gives no
    // amount, the amount held when the Undo began is what the field still holds and gives back.
    holdTextBeforeTypingQOZ();
    Undoing = true;
    setText(undoString.at(undoString.size() - 2));
    undoString.removeLast();
    setCursorPosition(static_cast<int>(text().size()));
    Undoing = false;
}

void TextFieldUndo::Event_TextChange()
{
    const QString present = text();
    // A text that ends in a line end is cut at once; the change of the shortened text, handled
    // within, is the one step recorded and reported.
    qsizetype cut = 0;
    if (present.endsWith(QLatin1String("\r\n")))
        cut = 2;
    else if (present.endsWith(QLatin1Char('\r')) || present.endsWith(QLatin1Char('\n')))
        cut = 1;
    if (cut > 0) {
        const QString shortened = present.left(present.size() - cut);
        setText(shortened);
        setCursorPosition(static_cast<int>(shortened.size()));
        return;
    }
    if (!Undoing && present != sLastText) {
        undoString.append(present);
        while (undoString.size() > kMaxHistory)
            undoString.removeFirst();
    }
    sLastText = present;
    RaiseTextChange();
}

// ---- modes ----

void TextFieldUndo::ValidateFieldQOZ()
{
    InputControlsQOZ::NumberModeQOZ mode;
    mode.currency = CurrencyField;
    mode.number = NumberField;
    mode.allowDecimal = NumberFieldAllowDecimal;
    mode.allowEmpty = NumberFieldAllowEmpty;
    mode.allowNegative = NumberFieldAllowNegative;
    if (!mode.currency && !mode.number)
        return;
    if (mode.currency) {
        TakeAmountQOZ();
        return;
    }
    const QString target = InputControlsQOZ::NormalisedNumberTextQOZ(mode, text());
    if (target != text())
        setText(target);
}

QString TextFieldUndo::amountBeforeTypingQOZ() const
{
    InputControlsQOZ::NumberModeQOZ amount;
    amount.currency = true;
    return InputControlsQOZ::NormalisedNumberTextQOZ(amount, textBeforeTyping.value_or(QString()));
}

void TextFieldUndo::holdTextBeforeTypingQOZ()
{
    if (!textBeforeTyping)
        textBeforeTyping = text();
}

double TextFieldUndo::AmountQOZ() const
{
    if (const std::optional<double> amount = InputControlsQOZ::AmountFieldValueQOZ(text()))
        return *amount;
    return textBeforeTyping ? Engine::ReadNumberQOZ(amountBeforeTypingQOZ()) : Engine::ReadNumberQOZ(text());
}

void TextFieldUndo::TakeAmountQOZ()
{
    QString target;
    if (InputControlsQOZ::AmountFieldValueQOZ(text())) {
        InputControlsQOZ::NumberModeQOZ amount;
        amount.currency = true;
        target = InputControlsQOZ::NormalisedNumberTextQOZ(amount, text());
    } else {
        target = amountBeforeTypingQOZ();
        FileDialogPresenter::current()->beep();
    }
    if (target != text())
        setText(target);
    textBeforeTyping.reset();
}

void TextFieldUndo::SetPassword1(bool password)
{
    const bool readOnly = isReadOnly();
    const bool focusRing = testAttribute(Qt::WA_MacShowFocusRect);
    setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    setAttribute(Qt::WA_MacShowFocusRect, focusRing);
    setReadOnly(readOnly);
}

bool TextFieldUndo::Password1() const
{
    return echoMode() != QLineEdit::Normal;
}

bool TextFieldUndo::IsPasswordQOZ() const
{
    return Password1();
}

void TextFieldUndo::StyleReplace(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    const qsizetype at = text().indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    setSelection(static_cast<int>(at), static_cast<int>(find.size()));
    insert(replacement);
}

void TextFieldUndo::StyleReplaceAll(const QString& find, const QString& replacement)
{
    // An empty find text would match everywhere and never end.
    if (isReadOnly() || find.isEmpty())
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text().indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        setSelection(static_cast<int>(at), static_cast<int>(find.size()));
        insert(replacement);
        from = at + replacement.size();
    }
}

void TextFieldUndo::SetDigitsOnlyQOZ(int digits)
{
    typingLimit = std::max(digits, 0);
    setMaxLength(typingLimit > 0 ? typingLimit : std::numeric_limits<int>::max());
    // The validator checks only that the text is digits: the length limit counts them, and it
    // can stretch to a longer stored value (ShowStoredTextQOZ), which must stay editable.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void TextFieldUndo::ShowStoredTextQOZ(const QString& text)
{
    if (typingLimit > 0)
        setMaxLength(int(std::clamp<qsizetype>(text.size(), typingLimit, std::numeric_limits<int>::max())));
    setText(text);
}

// ---- events raised for the holder ----

void TextFieldUndo::RaiseTextChange()
{
    emit TextChange();
}

bool TextFieldUndo::RaiseKeyDown(const QString& key)
{
    return KeyDownHandler ? KeyDownHandler(key) : false;
}

bool TextFieldUndo::RaiseMouseDown(qint64 x, qint64 y)
{
    return MouseDownHandler ? MouseDownHandler(x, y) : false;
}

void TextFieldUndo::RaiseGotFocus()
{
    emit GotFocus();
}

void TextFieldUndo::RaiseLostFocus()
{
    emit LostFocus();
}

void TextFieldUndo::RaiseOpen()
{
    emit Open();
}

// ---- Qt events ----

void TextFieldUndo::showEvent(QShowEvent* e)
{
    QLineEdit::showEvent(e);
    if (!opened) {
        opened = true;
        Event_Open();
    }
}

void TextFieldUndo::Event_Open()
{
    if (URLField) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
        setTextColorQOZ(this, QColor(0, 0, 255));
    }
    ResetHistory();
    RaiseOpen();
}

bool TextFieldUndo::event(QEvent* e)
{
    if (AcceptTabQOZ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            if (!keyConsumed)
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            // Handled here: it must not travel on to the parent, which would move the focus again.
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void TextFieldUndo::keyPressEvent(QKeyEvent* e)
{
    keyConsumed = true;
    shiftHeld = (e->modifiers() & Qt::ShiftModifier) || e->key() == Qt::Key_Backtab;
    holdTextBeforeTypingQOZ();
    // The field's own commands stand in for Qt's editing shortcuts.
    static const QList<QPair<QKeySequence::StandardKey, QString>> commands = {
        {QKeySequence::Undo, QStringLiteral("EditUndo")},   {QKeySequence::SelectAll, QStringLiteral("EditSelectAll")},
        {QKeySequence::Cut, QStringLiteral("EditCut")},     {QKeySequence::Copy, QStringLiteral("EditCopy")},
        {QKeySequence::Paste, QStringLiteral("EditPaste")},
    };
    for (const auto& [standardKey, item] : commands) {
        if (e->matches(standardKey)) {
            HandleMenuItemQOZ(item);
            return;
        }
    }
    if (e->matches(QKeySequence::Redo))
        return;
    const QString typed = InputControlsQOZ::KeyTextQOZ(e);
    const QString key = CurrencyField ? InputControlsQOZ::CurrencyKeyQOZ(typed) : typed;
    // The decimal comma after "1.299" makes that "." grouping instead of being refused.
    if (key != typed && !isReadOnly() && InputControlsQOZ::GroupingCommaQOZ(this)) {
        if (!RaiseKeyDown(key))
            InputControlsQOZ::TypeGroupingCommaQOZ(this);
        return;
    }
    if (Event_KeyDown(key))
        return;
    if (key != typed) {
        // Typed as the key it stands for; a read-only field takes no typing.
        if (!isReadOnly()) {
            insert(key);
            InputControlsQOZ::NoteCommaPointQOZ(this);
        }
        return;
    }
    keyConsumed = false;
    QLineEdit::keyPressEvent(e);
}

bool TextFieldUndo::Event_KeyDown(const QString& key)
{
    if (RaiseKeyDown(key))
        return true;
    if (CaptureEnterKey && !key.isEmpty() && (key.at(0).unicode() == 13 || key.at(0).unicode() == 3)) {
        emit Action();
        return true;
    }
    InputControlsQOZ::NumberModeQOZ mode;
    mode.currency = CurrencyField;
    mode.number = NumberField;
    mode.allowDecimal = NumberFieldAllowDecimal;
    mode.allowNegative = NumberFieldAllowNegative;
    mode.allowFirstPlus = NumberFieldAllowFirstPlus;
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    return !InputControlsQOZ::KeyPassesNumberFilterQOZ(mode, key, text(), start, selectedText().size());
}

void TextFieldUndo::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // Back from a pop-up of its own: the field never lost the focus.
    if (HasFocus)
        return;
    HasFocus = true;
    textBeforeTyping.reset();
    RaiseGotFocus();
}

void TextFieldUndo::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A context menu of the field's own takes the focus only for a moment.
    if (e->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget())
        return;
    HasFocus = false;
    if (hasSelectedText())
        setCursorPosition(cursorPosition());
    ValidateFieldQOZ();
    RaiseLostFocus();
}

void TextFieldUndo::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(e);
        return;
    }
    mouseDownConsumed = false;
    const double previous = LastMouseDownTicks;
    // The tick clock starts near 0 with the program, as the press time does, so a first press (or
    // the first after a double click) must not count as the second of a pair.
    const bool pairStarted = pressPending;
    LastMouseDownTicks = InputControlsQOZ::TicksQOZ();
    pressPending = true;
    const qint64 x = static_cast<qint64>(e->position().x());
    const qint64 y = static_cast<qint64>(e->position().y());
    if (RaiseMouseDown(x, y)) {
        mouseDownConsumed = true;
        return;
    }
    if (pairStarted && LastMouseDownTicks - previous <= 60) {
        emit DoubleClick(x, y);
        LastMouseDownTicks = -1;
        pressPending = false;
    }
    if (URLField && !text().isEmpty() && (e->modifiers() & Qt::AltModifier)) {
        setTextColorQOZ(this, QColor(255, 0, 0));
        mouseDownConsumed = true;
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TextFieldUndo::mouseReleaseEvent(QMouseEvent* e)
{
    // The middle click's paste of the X11 selection, where the press put the cursor, is taken as any
    // other text from outside: the line edit's own would put it in as it stands.
    if (e->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        PasteQOZ(QGuiApplication::clipboard()->text(QClipboard::Selection));
        e->accept();
        return;
    }
    if (e->button() != Qt::LeftButton || !mouseDownConsumed) {
        QLineEdit::mouseReleaseEvent(e);
        return;
    }
    mouseDownConsumed = false;
    if (URLField) {
        setTextColorQOZ(this, QColor(0, 0, 255));
        OpenLinkQOZ();
    }
}

void TextFieldUndo::OpenLinkQOZ()
{
    // Only web and mail addresses are opened: a field's text could otherwise start any program
    // registered for a scheme ("file:", custom handlers). An address that names its scheme opens
    // as it stands only for http and https, so "https://host/@team" stays a web address. A typed
    // address is read as a browser reads one: blanks around it dropped, a blank or "|" inside it
    // encoded rather than refused.
    const QString t = text().trimmed();
    if (t.isEmpty())
        return;
    const QString mail = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(t, "@"));
    QUrl url;
    if (MailLinkOnly) {
        url = QUrl(mail, QUrl::StrictMode);
    } else if (t.contains(QLatin1String("://"))) {
        url = QUrl(t, QUrl::TolerantMode);
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return;
    } else if (t.contains(QLatin1Char('@'))) {
        url = QUrl(mail, QUrl::StrictMode);
    } else {
        url = QUrl(QStringLiteral("http://") + t);
    }
    if (url.isValid() && URLOpenerQOZ::IsAllowedScheme(url))
        URLOpenerQOZ::OpenURLQOZ(url);
}

// ---- context menu and menu commands ----

void TextFieldUndo::contextMenuEvent(QContextMenuEvent* e)
{
    EditPopupQOZ::Show(*this, this, e->globalPos());
}

TextFieldUndo::OutsideTextQOZ TextFieldUndo::TakeOutsideAmountQOZ(const QString& inserted, qsizetype start,
                                                                   qsizetype length)
{
    QString made = text();
    made.replace(start, length, inserted);
    std::optional<QString> held = made;
    QString commaPoint = InputControlsQOZ::CommaPointQOZ(this);
    if (TakesOutsideAmountQOZ() && !isReadOnly()) {
        // The amount rule first: the field's limits then judge the text it would hold, "12.50" for
        // "12,50" put into "0.00", never the "0.0012,50" the paste makes where it goes in.
        held = InputControlsQOZ::OutsideAmountTextQOZ(text(), start, length, inserted, &commaPoint);
        if (held && AmountFromOutsideQOZ)
            held = heldForLocaleReading(*held);
        if (!held || (NonNegativeAmountQOZ && Engine::ReadNumberQOZ(*held) < 0))
            return OutsideTextQOZ::Refused;
    }
    const bool asItStands = *held == made;
    if (!HoldsWholeQOZ(*held, asItStands ? start + inserted.size() : held->size()))
        return OutsideTextQOZ::Refused;
    if (asItStands)
        return OutsideTextQOZ::AsItStands;
    setText(*held);
    InputControlsQOZ::NoteCommaPointQOZ(this, commaPoint);
    return OutsideTextQOZ::Held;
}

bool TextFieldUndo::HoldsWholeQOZ(QString made, qsizetype cursor) const
{
    if (made.size() > maxLength())
        return false;
    // The line edit would put nothing in, yet take a drop as done, and a source that moves its text
    // would lose it.
    int position = int(cursor);
    return !validator() || validator()->validate(made, position) != QValidator::Invalid;
}

void TextFieldUndo::PasteQOZ(const QString& pasted)
{
    // A paste that brings no text (a clipboard empty, or with a picture or HTML alone), or only a
    // line end, leaves the text and the selection as they stand, where the line edit's would
    // replace the selection.
    const qsizetype start = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString taken = OneLineEditQOZ::TakenTextQOZ(pasted, start + selectedText().size() == text().size());
    if (taken.isEmpty())
        return;
    const OutsideTextQOZ outside = TakeOutsideAmountQOZ(taken, start, selectedText().size());
    if (outside == OutsideTextQOZ::AsItStands)
        insert(taken);
    // What typing then refuses goes back to the amount the paste made.
    if (outside != OutsideTextQOZ::Refused)
        textBeforeTyping.reset();
}

void TextFieldUndo::PopupPasteQOZ(const QString& pasted)
{
    PasteQOZ(pasted);
}

void TextFieldUndo::dropEvent(QDropEvent* e)
{
    // A drop goes in where it is let go and replaces nothing, taken as a paste is; text moved
    // within the field is the field's own.
    if (e->source() == this || !e->mimeData()->hasText() || isReadOnly()) {
        QLineEdit::dropEvent(e);
        return;
    }
    const int at = cursorPositionAt(e->position().toPoint());
    const QString dropped = OneLineEditQOZ::TakenTextQOZ(e->mimeData()->text(), at == text().size());
    const OutsideTextQOZ taken = dropped.isEmpty() ? OutsideTextQOZ::Refused : TakeOutsideAmountQOZ(dropped, at, 0);
    if (taken != OutsideTextQOZ::AsItStands) {
        // A refused drop is not taken, so that a source that moves its text keeps it.
        if (taken == OutsideTextQOZ::Held) {
            e->acceptProposedAction();
            textBeforeTyping.reset();
        } else
            e->ignore();
        // The cursor the drag showed at the drop point goes, as after any drop.
        QDragLeaveEvent leave;
        QLineEdit::dragLeaveEvent(&leave);
        return;
    }
    textBeforeTyping.reset();
    if (dropped == e->mimeData()->text()) {
        QLineEdit::dropEvent(e);
        return;
    }
    QMimeData data;
    data.setText(dropped);
    QDropEvent shaped(e->position(), e->possibleActions(), &data, e->buttons(), e->modifiers());
    QLineEdit::dropEvent(&shaped);
    e->setDropAction(shaped.dropAction());
    e->setAccepted(shaped.isAccepted());
}

void TextFieldUndo::CreatePopup(QMenu* base)
{
    EditPopupQOZ::Fill(base, *this);
}

void TextFieldUndo::HandleMenuAction(const QString& tag)
{
    EditPopupQOZ::Handle(*this, tag);
}

void TextFieldUndo::SpeakQOZ()
{
    if (IsPasswordQOZ())
        return;
    SpeechQOZ::Speak(hasSelectedText() ? selectedText() : text());
}

bool TextFieldUndo::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("EditUndo"))
        UndoAction();
    else if (itemName == QLatin1String("EditSelectAll"))
        selectAll();
    else if (itemName == QLatin1String("SpeechStartSpeaking"))
        SpeakQOZ();
    else if (itemName == QLatin1String("SpeechStopSpeaking"))
        SpeechQOZ::Speak(QStringLiteral(" "));
    // The rest are the platform field's own commands, which refuse a read-only field and keep a
    // password off the clipboard. Its cut of a password would still delete the selection with
    // nothing copied, so a password field refuses Cut, as its context menu does.
    else if (itemName == QLatin1String("EditCut")) {
        if (!IsPasswordQOZ())
            cut();
    }
    else if (itemName == QLatin1String("EditCopy"))
        copy();
    else if (itemName == QLatin1String("EditPaste")) {
        if (!isReadOnly())
            PasteQOZ(QApplication::clipboard()->text());
    }
    else if (itemName == QLatin1String("EditClear")) {
        if (!isReadOnly() && hasSelectedText())
            insert(QString());
    } else
        return false;
    return true;
}

void TextFieldUndo::Event_EnableMenuItems()
{
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("EditUndo"))) {
        if (CanUndoQOZ())
            item->setEnabled(true);
    }
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("EditSelectAll")))
        item->setEnabled(selectedText().size() != text().size() && !text().isEmpty());
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("SpeechStartSpeaking"))) {
        if (!text().isEmpty() && !IsPasswordQOZ() && SpeechQOZ::Available())
            item->setEnabled(true);
    }
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("SpeechStopSpeaking"))) {
        if (SpeechQOZ::Available())
            item->setEnabled(true);
    }
    emit EnableMenuItems();
}

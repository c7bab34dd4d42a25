#include "TextAreaUndo.h"

#include "AppMenuBarQOZ.h"
#include "DrawableText.h"
#include "InputControlsQOZ.h"
#include "SpeechQOZ.h"
#include "UniversalExtension.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>

#include <algorithm>

namespace {

constexpr qsizetype kMaxHistory = 21;

} // namespace

TextAreaUndo::TextAreaUndo(QWidget* parent)
    : QTextEdit(parent)
{
    // The area's own history stands in for Qt's.
    setUndoRedoEnabled(false);
    setAcceptRichText(false);
    connect(this, &QTextEdit::textChanged, this, [this] { Event_TextChange(); });
    // Judged before the changed text is laid out, whoever changed it (setPlainText included).
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int removed, int added) { judgeWrap(from, removed, added); });
}

void TextAreaUndo::judgeWrap(int from, int removed, int added)
{
    QTextDocument* doc = document();
    // A run that the change made or lengthened passes through it: only the changed part and as
    // much on either side as a run can reach is read.
    const int last = std::max(0, doc->characterCount() - 1);
    const int reach = int(DrawableText::kLongestWrappedRun) + 1;
    QTextCursor around(doc);
    around.setPosition(std::clamp(from - reach, 0, last));
    around.setPosition(std::clamp(from + added + reach, 0, last), QTextCursor::KeepAnchor);
    const QString near = around.selectedText();
    bool longRun = DrawableText::HoldsRunLongerThan(near, DrawableText::kLongestWrappedRun);
    if (!longRun && mLongRun) {
        // The long run lay elsewhere and stands as it was unless the change could have broken it
        // (it removed characters or added a break); only then is the whole text read again.
        const QStringView addedPart = QStringView(near).mid(std::min<qsizetype>(from, reach), added);
        const bool mayBreak = removed > 0 || std::any_of(addedPart.begin(), addedPart.end(), DrawableText::IsBreak);
        longRun = !mayBreak || DrawableText::HoldsRunLongerThan(doc->toPlainText(), DrawableText::kLongestWrappedRun);
    }
    if (longRun == mLongRun)
        return;
    mLongRun = longRun;
    setWordWrapMode(longRun ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TextAreaUndo::~TextAreaUndo() = default;

// ---- text and selection ----

void TextAreaUndo::SetText(const QString& text)
{
    setPlainText(text);
    FixScrollbars();
}

QString TextAreaUndo::SelectedText() const
{
    // Qt marks paragraph ends in a selection with U+2029.
    QString s = textCursor().selectedText();
    s.replace(QChar(0x2029), QLatin1Char('\n'));
    return s;
}

void TextAreaUndo::SetSelectedText(const QString& text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    FixScrollbars();
}

qsizetype TextAreaUndo::SelStart() const
{
    return textCursor().selectionStart();
}

qsizetype TextAreaUndo::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void TextAreaUndo::SetSelStart(qsizetype start)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(qBound<qsizetype>(0, start, toPlainText().size())));
    setTextCursor(cursor);
}

void TextAreaUndo::SetSelLength(qsizetype length)
{
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    cursor.setPosition(static_cast<int>(qBound<qsizetype>(0, start + length, toPlainText().size())),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void TextAreaUndo::AddText(const QString& text)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    FixScrollbars();
}

void TextAreaUndo::Paste()
{
    paste();
    FixScrollbars();
}

bool TextAreaUndo::canInsertFromMimeData(const QMimeData* source) const
{
    return InputControlsQOZ::TextAreaTakesQOZ(source, acceptRichText()) && QTextEdit::canInsertFromMimeData(source);
}

void TextAreaUndo::insertFromMimeData(const QMimeData* source)
{
    if (InputControlsQOZ::TextAreaTakesQOZ(source, acceptRichText()))
        QTextEdit::insertFromMimeData(source);
}

void TextAreaUndo::FixScrollbars()
{
    // Scroll bars left stale by edits in composited windows are a platform problem that Qt's
    // windows do not have; the area only needs to be in a window.
    if (!window())
        return;
}

// ---- history ----

void TextAreaUndo::RecordSnapshotQOZ()
{
    UndoString.append(toPlainText());
    UndoStringBinary.append(acceptRichText() ? toHtml() : QString());
    UndoStringParagraphAlignments.append(UniversalExtension::JoinIntegerArrayQOZ(ParaghraphAlignments(),
                                                                                QStringLiteral(",")));
    while (UndoString.size() > kMaxHistory) {
        UndoString.removeFirst();
        UndoStringBinary.removeFirst();
        UndoStringParagraphAlignments.removeFirst();
    }
    sLastText = toPlainText();
}

void TextAreaUndo::ResetHistory()
{
    if (DisableUndo)
        return;
    UndoString.clear();
    UndoStringBinary.clear();
    UndoStringParagraphAlignments.clear();
    RecordSnapshotQOZ();
}

QString TextAreaUndo::LastText() const
{
    return sLastText;
}

void TextAreaUndo::Event_TextChange()
{
    const QString present = toPlainText();
    if (!DisableUndo && !multiLine && !Undoing && present != sLastText)
        RecordSnapshotQOZ();
    if (!multiLine) {
        qsizetype cut = 0;
        if (present.endsWith(QLatin1String("\r\n")))
            cut = 2;
        else if (present.endsWith(QLatin1Char('\r')) || present.endsWith(QLatin1Char('\n')))
            cut = 1;
        if (cut > 0) {
            setPlainText(present.left(present.size() - cut));
            SetSelStart(toPlainText().size());
            verticalScrollBar()->setValue(0);
            emit Action();
        }
    }
    emit TextChange();
}

void TextAreaUndo::UndoAction()
{
    if (isReadOnly() || DisableUndo || UndoString.size() < 2)
        return;
    const int scroll = verticalScrollBar()->value();
    Undoing = true;
    const qsizetype previous = UndoString.size() - 2;
    if (acceptRichText()) {
        setHtml(UndoStringBinary.at(previous));
        // The alignments of the entry being dropped, as the history always did.
        SetParaghraphAlignments(UniversalExtension::SplitIntegerArrayQOZ(UndoStringParagraphAlignments.last(),
                                                                         QStringLiteral(",")));
    } else {
        setPlainText(UndoString.at(previous));
    }
    UndoString.removeLast();
    UndoStringBinary.removeLast();
    UndoStringParagraphAlignments.removeLast();
    SetSelStart(toPlainText().size());
    Undoing = false;
    if (verticalScrollBar()->value() != scroll)
        verticalScrollBar()->setValue(scroll);
}

// ---- selection keeping, normalisation, replace ----

void TextAreaUndo::SaveSelectionQOZ()
{
    SavedSelStart = SelStart();
    SavedSelLength = SelLength();
}

void TextAreaUndo::RestoreSelectionQOZ()
{
    SetSelStart(SavedSelStart);
    SetSelLength(SavedSelLength);
}

void TextAreaUndo::ValidateFieldQOZ()
{
    InputControlsQOZ::NumberModeQOZ mode;
    mode.currency = CurrencyField;
    mode.number = NumberField;
    mode.allowDecimal = NumberFieldAllowDecimal;
    mode.allowEmpty = NumberFieldAllowEmpty;
    mode.allowNegative = NumberFieldAllowNegative;
    if (!mode.currency && !mode.number)
        return;
    const QString target = InputControlsQOZ::NormalisedNumberTextQOZ(mode, toPlainText());
    if (target != toPlainText())
        SetText(target);
}

void TextAreaUndo::StyleReplace(const QString& find, const QString& replacement)
{
    if (isReadOnly() || find.isEmpty())
        return;
    const qsizetype at = toPlainText().indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return;
    SetSelStart(at);
    SetSelLength(find.size());
    SetSelectedText(replacement);
}

void TextAreaUndo::StyleReplaceAll(const QString& find, const QString& replacement)
{
    // An empty find text would match everywhere and never end.
    if (isReadOnly() || find.isEmpty())
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = toPlainText().indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        SetSelStart(at);
        SetSelLength(find.size());
        SetSelectedText(replacement);
        from = at + replacement.size();
    }
}

// ---- paragraph and selection style ----

QList<qint64> TextAreaUndo::ParaghraphAlignments() const
{
    return {};
}

void TextAreaUndo::SetParaghraphAlignments(const QList<qint64>& codes)
{
    if (!acceptRichText())
        return;
    QTextBlock block = document()->begin();
    for (qsizetype i = 0; i < codes.size() && block.isValid(); ++i, block = block.next()) {
        Qt::Alignment alignment;
        switch (codes.at(i)) {
        case 0:
            alignment = Qt::AlignLeft;
            break;
        case 1:
            alignment = Qt::AlignHCenter;
            break;
        case 2:
            alignment = Qt::AlignRight;
            break;
        case -1:
        case -2:
            alignment = Qt::AlignLeading;
            break;
        default:
            continue;
        }
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(alignment);
        cursor.setBlockFormat(format);
    }
}

bool TextAreaUndo::SelBold() const
{
    return SelLength() != 0 && textCursor().charFormat().fontWeight() >= QFont::Bold;
}

void TextAreaUndo::SetSelBold(bool on)
{
    if (SelLength() == 0)
        return;
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    textCursor().mergeCharFormat(format);
}

bool TextAreaUndo::SelItalic() const
{
    return SelLength() != 0 && textCursor().charFormat().fontItalic();
}

void TextAreaUndo::SetSelItalic(bool on)
{
    if (SelLength() == 0)
        return;
    QTextCharFormat format;
    format.setFontItalic(on);
    textCursor().mergeCharFormat(format);
}

bool TextAreaUndo::SelUnderline() const
{
    return SelLength() != 0 && textCursor().charFormat().fontUnderline();
}

void TextAreaUndo::SetSelUnderline(bool on)
{
    if (SelLength() == 0)
        return;
    QTextCharFormat format;
    format.setFontUnderline(on);
    textCursor().mergeCharFormat(format);
}

Qt::Alignment TextAreaUndo::SelAlignment() const
{
    if (SelLength() == 0)
        return Qt::AlignLeft;
    return textCursor().blockFormat().alignment();
}

void TextAreaUndo::SetSelAlignment(Qt::Alignment alignment)
{
    if (SelLength() == 0)
        return;
    QTextBlockFormat format;
    format.setAlignment(alignment);
    textCursor().mergeBlockFormat(format);
}

// ---- Qt events ----

void TextAreaUndo::showEvent(QShowEvent* e)
{
    QTextEdit::showEvent(e);
    if (!opened) {
        opened = true;
        ResetHistory();
        emit Open();
    }
}

void TextAreaUndo::keyPressEvent(QKeyEvent* e)
{
    // The area's own commands stand in for Qt's editing shortcuts.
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
    const QString key = InputControlsQOZ::KeyTextQOZ(e);
    if (KeyDownHandler && KeyDownHandler(key))
        return;
    if (!multiLine && !key.isEmpty() && (key.at(0).unicode() == 3 || key.at(0).unicode() == 13))
        emit Action();
    InputControlsQOZ::NumberModeQOZ mode;
    mode.currency = CurrencyField;
    mode.number = NumberField;
    mode.allowDecimal = NumberFieldAllowDecimal;
    mode.allowNegative = NumberFieldAllowNegative;
    if (!InputControlsQOZ::KeyPassesNumberFilterQOZ(mode, key, toPlainText(), SelStart(), SelLength()))
        return;
    QTextEdit::keyPressEvent(e);
}

void TextAreaUndo::focusInEvent(QFocusEvent* e)
{
    QTextEdit::focusInEvent(e);
    // Back from a pop-up of its own: the field never lost the focus.
    if (HasFocus)
        return;
    HasFocus = true;
    emit GotFocus();
}

void TextAreaUndo::focusOutEvent(QFocusEvent* e)
{
    QTextEdit::focusOutEvent(e);
    // A context menu of the area's own takes the focus only for a moment.
    if (e->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget())
        return;
    HasFocus = false;
    if (!mKeepSelectionOnLosingFocus && SelLength() > 0) {
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
    }
    ValidateFieldQOZ();
    emit LostFocus();
}

void TextAreaUndo::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        const double previous = LastMouseDownTicks;
        // The tick clock starts near 0 with the program, as the press time does, so a first press
        // (or the first after a double click) must not count as the second of a pair.
        const bool pairStarted = pressPending;
        LastMouseDownTicks = InputControlsQOZ::TicksQOZ();
        pressPending = true;
        const qint64 x = static_cast<qint64>(e->position().x());
        const qint64 y = static_cast<qint64>(e->position().y());
        if (MouseDownHandler && MouseDownHandler(x, y))
            return;
        if (pairStarted && LastMouseDownTicks - previous <= 60) {
            emit DoubleClick(x, y);
            LastMouseDownTicks = -1;
            pressPending = false;
        }
    }
    QTextEdit::mousePressEvent(e);
}

// ---- context menu and menu commands ----

void TextAreaUndo::contextMenuEvent(QContextMenuEvent* e)
{
    EditPopupQOZ::Show(*this, this, e->globalPos());
}

void TextAreaUndo::CreatePopup(QMenu* base)
{
    EditPopupQOZ::Fill(base, *this);
}

void TextAreaUndo::HandleMenuAction(const QString& tag)
{
    EditPopupQOZ::Handle(*this, tag);
}

void TextAreaUndo::SpeakQOZ()
{
    SpeechQOZ::Speak(SelLength() != 0 ? SelectedText() : toPlainText());
}

bool TextAreaUndo::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("EditUndo")) {
        UndoAction();
    } else if (itemName == QLatin1String("EditCut")) {
        // Like the context menu, the Edit menu never changes a read-only area; and a cut of
        // nothing leaves the clipboard to what the user copied last.
        if (!isReadOnly() && SelLength() != 0) {
            QApplication::clipboard()->setText(SelectedText());
            SetSelectedText(QString());
        }
        FixScrollbars();
    } else if (itemName == QLatin1String("EditCopy")) {
        if (SelLength() != 0)
            QApplication::clipboard()->setText(SelectedText());
    } else if (itemName == QLatin1String("EditClear")) {
        if (!isReadOnly())
            SetSelectedText(QString());
        FixScrollbars();
    } else if (itemName == QLatin1String("EditPaste")) {
        if (!isReadOnly())
            Paste();
        FixScrollbars();
    } else if (itemName == QLatin1String("EditSelectAll")) {
        selectAll();
    } else if (itemName == QLatin1String("SpeechStartSpeaking")) {
        SpeakQOZ();
    } else if (itemName == QLatin1String("SpeechStopSpeaking")) {
        SpeechQOZ::Speak(QStringLiteral(" "));
    } else if (itemName == QLatin1String("EditFind") || itemName == QLatin1String("FindNext")
               || itemName == QLatin1String("FindPrevious")) {
        // The native find panel exists on macOS only.
    } else {
        return false;
    }
    return true;
}

void TextAreaUndo::Event_EnableMenuItems()
{
    const QString text = toPlainText();
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("EditUndo"))) {
        if (!isReadOnly() && !DisableUndo && UndoString.size() >= 2)
            item->setEnabled(true);
    }
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("EditSelectAll")))
        item->setEnabled(SelLength() != text.size() && !text.isEmpty());
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("SpeechStartSpeaking"))) {
        if (!text.isEmpty() && SpeechQOZ::Available())
            item->setEnabled(true);
    }
    if (QAction* item = AppMenuBarQOZ::FindMenuItem(QStringLiteral("SpeechStopSpeaking"))) {
        if (SpeechQOZ::Available())
            item->setEnabled(true);
    }
    emit EnableMenuItems();
}

#include "ComboBoxUndo.h"

#include "EditMenuCommandsQOZ.h"
#include "ExtensionMenu.h"
#include "InputControlsQOZ.h"
#include "OneLineEditQOZ.h"
#include "SpeechQOZ.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <limits>

ComboBoxUndo::ComboBoxUndo(QWidget* parent)
    : QComboBox(parent)
{
    // Its edit field takes text from outside as every one-line field does; a paste is a step of
    // the history of its own, the text before it committed first.
    auto* edit = new OneLineEditQOZ(this);
    setLineEdit(edit);
    edit->BeforePasteQOZ = [this] { ForceCheckTextChanged(); };
    edit->AfterPasteQOZ = [this] { ForceCheckTextChanged(); };
    // Return commits the text to the holder, it does not add a row; and the typed text stays as
    // typed (the panes offer their own completions).
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    // As in the text fields: no 32,767-character cut of a stored text.
    lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    lineEdit()->setContextMenuPolicy(Qt::DefaultContextMenu);
    connect(this, &QComboBox::editTextChanged, this, [this] {
        LastChangedText = currentText();
        emit TextChanged();
    });
    LastChangedText = currentText();
    ResetHistory();
}

ComboBoxUndo::~ComboBoxUndo() = default;

void ComboBoxUndo::ResetHistory()
{
    undoString.clear();
    undoString.append(currentText());
}

void ComboBoxUndo::ForceCheckTextChanged()
{
    const QString present = currentText();
    // Typing has told the holder of every change already, so the history cannot wait for a
    // change unreported: what stands here is a step of its own whenever it differs from the
    // newest entry.
    if (!Undoing && (undoString.isEmpty() || undoString.last() != present))
        undoString.append(present);
    reportTextChanged();
}

void ComboBoxUndo::TakeTextForSaveQOZ(bool automatic)
{
    if (automatic)
        reportTextChanged();
    else
        ForceCheckTextChanged();
}

void ComboBoxUndo::reportTextChanged()
{
    const QString present = currentText();
    if (present == LastChangedText)
        return;
    LastChangedText = present;
    emit TextChanged();
}

void ComboBoxUndo::AddRowWithTagQOZ(const QString& text, const QVariant& tag)
{
    // Adding the first row would otherwise put that row's text in the edit field.
    const QString kept = currentText();
    {
        const QSignalBlocker blocker(this);
        addItem(text, tag);
        if (currentText() != kept)
            setEditText(kept);
    }
}

bool ComboBoxUndo::CanUndoQOZ() const
{
    return undoString.size() >= 2 || (!undoString.isEmpty() && currentText() != undoString.last());
}

void ComboBoxUndo::UndoAction()
{
    if (!CanUndoQOZ())
        return;
    Undoing = true;
    // Text typed or picked since the last commit is the step taken back: the newest entry is what
    // stood before it, and it stays the newest. Only a text shown as committed steps further back.
    if (currentText() != undoString.last()) {
        setEditText(undoString.last());
    } else {
        setEditText(undoString.at(undoString.size() - 2));
        undoString.removeLast();
    }
    lineEdit()->setCursorPosition(static_cast<int>(currentText().size()));
    Undoing = false;
}

bool ComboBoxUndo::HandleMenuItemQOZ(const QString& itemName)
{
    // As Ctrl+Z does, Undo takes back the combo box's own history, not the line edit's.
    if (itemName == QLatin1String("EditUndo")) {
        UndoAction();
        return true;
    }
    if (auto* edit = qobject_cast<OneLineEditQOZ*>(lineEdit()))
        return edit->HandleMenuItemQOZ(itemName);
    QLineEdit* edit = lineEdit();
    return edit && EditMenuCommandsQOZ::HandleInLineEdit(edit, itemName);
}

// ---- context menu ----

void ComboBoxUndo::PopulateBase(QMenu* base)
{
    QLineEdit* edit = lineEdit();
    const bool selection = edit->hasSelectedText();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    const bool speech = SpeechQOZ::Available();
    using ExtensionMenu::AppendQOZ;
    AppendQOZ(base, QStringLiteral("Undo"), QString(), CanUndoQOZ());
    ExtensionMenu::AddSeparatorQOZ(base);
    AppendQOZ(base, QStringLiteral("Cut"), QString(), selection);
    AppendQOZ(base, QStringLiteral("Copy"), QString(), selection);
    AppendQOZ(base, QStringLiteral("Paste"), QString(), clip && clip->hasText());
    AppendQOZ(base, QStringLiteral("Delete"), QString(), selection);
    ExtensionMenu::AddSeparatorQOZ(base);
    AppendQOZ(base, QStringLiteral("Select All"), QString(),
              edit->selectedText().size() != currentText().size() && !currentText().isEmpty());
    ExtensionMenu::AddSeparatorQOZ(base);
    QMenu* speechMenu = base->addMenu(QStringLiteral("Speech"));
    AppendQOZ(speechMenu, QStringLiteral("Start Speaking"), QString(), speech && !currentText().isEmpty());
    AppendQOZ(speechMenu, QStringLiteral("Stop Speaking"), QString(), speech);
}

void ComboBoxUndo::HandleItem(const QAction* item)
{
    if (!item)
        return;
    QLineEdit* edit = lineEdit();
    QClipboard* clipboard = QApplication::clipboard();
    const QString caption = item->text();
    const QString t = currentText();
    const qsizetype s = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const qsizetype l = edit->selectedText().size();
    const QString left = t.left(s);
    const QString right = t.mid(s + l);
    if (caption == QLatin1String("Undo")) {
        UndoAction();
    } else if (caption == QLatin1String("Cut")) {
        clipboard->setText(t.mid(s, l));
        setEditText(left + right);
        edit->setCursorPosition(static_cast<int>(s));
    } else if (caption == QLatin1String("Copy")) {
        clipboard->setText(t.mid(s, l));
    } else if (caption == QLatin1String("Paste")) {
        // Taken as by the keys: a clipboard whose data holds no text, or only a line end, pastes
        // nothing and the selection stays. The pasted text is left selected.
        const QString pasted = clipboard->text();
        auto* field = qobject_cast<OneLineEditQOZ*>(edit);
        if (field && field->PasteTextQOZ(pasted))
            edit->setSelection(static_cast<int>(s), static_cast<int>(currentText().size() - (t.size() - l)));
    } else if (caption == QLatin1String("Delete")) {
        setEditText(left + right);
        edit->setCursorPosition(static_cast<int>(s));
    } else if (caption == QLatin1String("Select All")) {
        edit->selectAll();
    } else if (caption == QLatin1String("Start Speaking")) {
        SpeechQOZ::Speak(l != 0 ? t.mid(s, l) : t);
    } else if (caption == QLatin1String("Stop Speaking")) {
        SpeechQOZ::Speak(QStringLiteral(" "));
    }
}

void ComboBoxUndo::ShowContextMenuQOZ(const QPoint& globalPos)
{
    QMenu menu(this);
    PopulateBase(&menu);
    // The menu acts on the selection the user saw when opening it.
    QLineEdit* edit = lineEdit();
    const QString shown = currentText();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = static_cast<int>(edit->selectedText().size());
    QAction* chosen = menu.exec(globalPos);
    if (currentText() == shown)
        edit->setSelection(start, length);
    HandleItem(chosen);
}

void ComboBoxUndo::contextMenuEvent(QContextMenuEvent* e)
{
    if (!mHasFocus)
        setFocus(Qt::MouseFocusReason);
    ShowContextMenuQOZ(e->globalPos());
}

// ---- events ----

bool ComboBoxUndo::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == lineEdit()) {
        if (e->type() == QEvent::ContextMenu) {
            contextMenuEvent(static_cast<QContextMenuEvent*>(e));
            return true;
        }
        if (e->type() == QEvent::MouseButtonPress)
            return Event_MouseDown(static_cast<QMouseEvent*>(e));
    }
    return QComboBox::eventFilter(watched, e);
}

bool ComboBoxUndo::Event_MouseDown(QMouseEvent* e)
{
    if (!mHasFocus)
        setFocus(Qt::MouseFocusReason);
    // A right press only brings up the context menu, which the context-menu event shows.
    if (e->button() == Qt::RightButton)
        return true;
    return MouseDownHandler ? MouseDownHandler(static_cast<qint64>(e->position().x()),
                                               static_cast<qint64>(e->position().y()))
                            : false;
}

void ComboBoxUndo::mousePressEvent(QMouseEvent* e)
{
    if (Event_MouseDown(e))
        return;
    QComboBox::mousePressEvent(e);
}

void ComboBoxUndo::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    if (mHasFocus)
        return;
    mHasFocus = true;
    emit GotFocus();
}

void ComboBoxUndo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    // The list and the context menu take the focus only for a moment.
    if (e->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget())
        return;
    mHasFocus = false;
    ForceCheckTextChanged();
    emit LostFocus();
}

void ComboBoxUndo::keyPressEvent(QKeyEvent* e)
{
    // The combo box's own history stands in for Qt's undo of the edit field.
    if (e->matches(QKeySequence::Undo)) {
        UndoAction();
        return;
    }
    if (e->matches(QKeySequence::Redo))
        return;
    if (KeyDownHandler && KeyDownHandler(InputControlsQOZ::KeyTextQOZ(e)))
        return;
    QComboBox::keyPressEvent(e);
}

void ComboBoxUndo::showEvent(QShowEvent* e)
{
    QComboBox::showEvent(e);
    if (!opened) {
        opened = true;
        emit Open();
    }
}

#include "TextEditingKeysQOZ.h"

#include "EditMenuCommandsQOZ.h"
#include "MenuItemTargetQOZ.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// An editable one-line control: a line edit, or an editable combo box (the focus widget while its
// line edit is typed into).
bool isEditableLineControl(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable() && combo->lineEdit() && !combo->lineEdit()->isReadOnly();
    return false;
}

// The line edit that takes a paste into an editable one-line control: the control itself or the
// combo box's line edit; none for any other control.
QLineEdit* pastedLineEdit(QWidget* widget)
{
    if (!isEditableLineControl(widget))
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(widget);
}

// A control that takes typed text: an editable one-line control, text area or plain-text area.
bool isEditableTextControl(const QWidget* widget)
{
    if (const auto* area = qobject_cast<const QTextEdit*>(widget))
        return !area->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return isEditableLineControl(widget);
}

// One of the platform's keys that delete text in a field. Deleting the whole line (Ctrl+U under
// X11) is left out: a line edit claims it already, and a text area does nothing with it, so there
// it stays the menu's.
bool isTextDeletingKey(const QKeyEvent* key)
{
    for (const QKeySequence::StandardKey deleting : {QKeySequence::Delete, QKeySequence::Backspace,
                                                     QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                                     QKeySequence::DeleteEndOfLine}) {
        if (key->matches(deleting))
            return true;
    }
    return false;
}

} // namespace

TextEditingKeysQOZ::TextEditingKeysQOZ(QObject* parent)
    : QObject(parent)
{
}

TextEditingKeysQOZ::~TextEditingKeysQOZ() = default;

bool TextEditingKeysQOZ::eventFilter(QObject* watched, QEvent* event)
{
    // Qt asks the focus widget, then its parents, whether it takes a key before any shortcut runs.
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()
        && isEditableTextControl(static_cast<QWidget*>(watched))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isTextDeletingKey(key)) {
            key->accept();
            return true;
        }
    }
    // Qt's line edit pastes the empty text over the selection when the clipboard brings none: its
    // paste key is carried out as the Edit menu's Paste is, asking the clipboard for its text once.
    // A field of the program's own takes its paste itself.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        QLineEdit* line = pastedLineEdit(static_cast<QWidget*>(watched));
        if (line && !dynamic_cast<MenuItemTargetQOZ*>(line)) {
            EditMenuCommandsQOZ::PasteIntoLineEditQOZ(line);
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

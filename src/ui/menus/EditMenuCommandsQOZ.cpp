#include "EditMenuCommandsQOZ.h"

#include "OneLineEditQOZ.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

namespace EditMenuCommandsQOZ {

namespace {

// The line edit, QTextEdit and QPlainTextEdit share the calls used here, not a base that declares
// them; removeSelection is the control's way of deleting the selection alone.
template <typename Control, typename RemoveSelection>
bool handleInControl(Control* control, const QString& itemName, RemoveSelection removeSelection)
{
    const bool editable = !control->isReadOnly();
    if (itemName == QLatin1String("EditUndo")) {
        if (editable)
            control->undo();
    } else if (itemName == QLatin1String("EditCut")) {
        if (editable)
            control->cut();
    } else if (itemName == QLatin1String("EditCopy")) {
        control->copy();
    } else if (itemName == QLatin1String("EditPaste")) {
        // A text area takes what it can make of a clipboard without text itself.
        if constexpr (std::is_base_of_v<QLineEdit, Control>)
            PasteIntoLineEditQOZ(control);
        else if (editable)
            control->paste();
    } else if (itemName == QLatin1String("EditClear")) {
        if (editable)
            removeSelection();
    } else if (itemName == QLatin1String("EditSelectAll")) {
        control->selectAll();
    } else {
        return false;
    }
    return true;
}

template <typename Area>
bool handleInArea(Area* area, const QString& itemName)
{
    return handleInControl(area, itemName, [area] { area->textCursor().removeSelectedText(); });
}

} // namespace

void PasteIntoLineEditQOZ(QLineEdit* field)
{
    if (field->isReadOnly())
        return;
    const QString pasted = QGuiApplication::clipboard()->text();
    if (auto* own = qobject_cast<OneLineEditQOZ*>(field))
        own->PasteTextQOZ(pasted);
    else
        OneLineEditQOZ::PasteIntoQOZ(field, pasted);
}

bool HandleInLineEdit(QLineEdit* field, const QString& itemName)
{
    return handleInControl(field, itemName, [field] {
        // The line edit's own delete takes the character after the cursor when nothing is selected.
        if (field->hasSelectedText())
            field->del();
    });
}

bool HandleInTextControl(QWidget* control, const QString& itemName)
{
    if (auto* line = qobject_cast<QLineEdit*>(control))
        return HandleInLineEdit(line, itemName);
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->isEditable() && combo->lineEdit() && HandleInLineEdit(combo->lineEdit(), itemName);
    if (auto* area = qobject_cast<QTextEdit*>(control))
        return handleInArea(area, itemName);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        return handleInArea(plain, itemName);
    return false;
}

} // namespace EditMenuCommandsQOZ

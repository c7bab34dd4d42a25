#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The Edit menu's Undo, Cut, Copy, Paste, Delete and Select All carried out in Qt's own text
// controls, which have no menu handling of their own (a list cell's editor, a plain text area, a
// combo box's line edit): each does what its key does there, Delete removes the selection and
// nothing without one, and a read-only control keeps its text.
namespace EditMenuCommandsQOZ {

// Carries out the item in the line edit; false for an item that is no such Edit command.
bool HandleInLineEdit(QLineEdit* field, const QString& itemName);
// A paste from the clipboard into a line edit, as the program's one-line fields take text from
// outside (OneLineEditQOZ::PasteIntoQOZ: no line end at its end, a step of its undo of its own).
// The clipboard is asked for its text once, which another program holding it sends whole for
// each asking. One that brings no text (the clipboard empty or without an owner, or holding only
// a picture or HTML) changes nothing: the text and the selection stay, where the line edit's own
// paste would put the empty text over the selection. Nothing in a read-only line edit.
void PasteIntoLineEditQOZ(QLineEdit* field);
// The same in the control, when it is a line edit, an editable combo box, a text area or a
// plain-text area; false for any other control or item.
bool HandleInTextControl(QWidget* control, const QString& itemName);

} // namespace EditMenuCommandsQOZ

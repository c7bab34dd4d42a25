#pragma once

#include "MenuItemTargetQOZ.h"

#include <QLineEdit>

#include <functional>

// A plain one-line edit (a list cell's editor, a combo box's edit field, a dialog's field) that
// takes text from outside as every one-line field of the program takes it (TakenTextQOZ), by every
// road a paste comes: Ctrl+V, Shift+Insert, Edit > Paste, its context menu, a drop and the X11
// middle click. The line end is cut in the same step as the paste, so one Undo takes it back.
class OneLineEditQOZ : public QLineEdit, public MenuItemTargetQOZ
{
    Q_OBJECT

public:
    explicit OneLineEditQOZ(QWidget* parent = nullptr);
    ~OneLineEditQOZ() override;

    // The text a one-line field takes from outside: a cell copied from a spreadsheet or a line
    // copied from a text ends in a line end, which the field would keep, unseen, in the value it
    // stores. One line end at the end ("\r\n", "\r" or "\n") is cut; line ends inside stay as the
    // line edit takes them, and a blank at the end stays. Where the text goes in at the end of the
    // field's (atEnd), every line end at its end is cut: a field's text never ends in one. A text
    // that is only a line end gives the empty text: such a paste changes nothing, as a paste of
    // nothing does.
    static QString TakenTextQOZ(const QString& outside, bool atEnd);

    // Puts text from outside in over the selection, or at the cursor, taken as above, in one step
    // of the line edit's undo; nothing on a read-only edit or where the taken text is empty. True
    // when the text changed.
    bool PasteTextQOZ(const QString& outside);
    // The same in any line edit (one of Qt's own: a file dialog's name, an editable QComboBox's),
    // before and after called around a change of the text.
    static bool PasteIntoQOZ(QLineEdit* field, const QString& outside, const std::function<void()>& before = {},
                             const std::function<void()>& after = {});

    // The Edit menu's items as the line edit's keys do them, Paste taking the text as above.
    bool HandleMenuItemQOZ(const QString& itemName) override;

    // As a list cell's editor: the edit widens with its text, from the width it is first given up
    // to the right edge of its parent, as the list's own editor of a text does.
    void GrowWithTextQOZ();

    // Told just before and just after a paste changes the text (a combo box records its undo
    // steps around it).
    std::function<void()> BeforePasteQOZ;
    std::function<void()> AfterPasteQOZ;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    void changeEvent(QEvent* e) override;

private:
    void FitWidthToTextQOZ();
    void UpdateMinimumWidthQOZ();

    bool growing = false;
    int originalWidth = -1;

    // Ends the line edit's undo step at the cursor, so that typing next to a paste is a step of
    // its own, as after the line edit's own paste.
    static void EndUndoStepQOZ(QLineEdit* field);
};

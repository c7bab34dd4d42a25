#pragma once

#include <QObject>

// Gives the text field that has the keyboard focus the keys that the platform's key bindings use
// to delete text (Ctrl+D and Ctrl+K under X11, Ctrl+Backspace, Ctrl+Delete), ahead of any
// shortcut. Qt's fields claim their other editing keys ahead of the menu but not these, so a menu
// item with such a shortcut (Item > Duplicate, Item > Delete...) would run in place of the edit.
// The menu bar installs one on the application. With a read-only field or any other control
// focused, the shortcuts act as they are.
// It also carries out the paste keys (Ctrl+V, Shift+Insert) of Qt's own one-line controls (a list
// cell's editor, a combo box's line edit, a plain line edit) as the Edit menu's Paste does there
// (EditMenuCommandsQOZ::PasteIntoLineEditQOZ): the clipboard is asked for its text once, and one
// that brings none changes nothing, where their own paste would put the empty text over the
// selection. The program's own fields take their paste keys themselves.
class TextEditingKeysQOZ : public QObject
{
    Q_OBJECT

public:
    explicit TextEditingKeysQOZ(QObject* parent = nullptr);
    ~TextEditingKeysQOZ() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

#pragma once

#include <QString>

class QMenu;

// The context menu the program's text field and text area share: its items, when each is
// enabled, and what each does, over what a control tells of itself and the few edits it makes.
class EditPopupQOZ
{
public:
    // What the menu reads of a control and asks of it.
    class Target
    {
    public:
        virtual ~Target() = default;
        // Whether the menu's Cut, Paste and Delete may change the text.
        virtual bool PopupMayEditQOZ() const = 0;
        // A password is never copied, cut or read aloud.
        virtual bool PopupPasswordQOZ() const { return false; }
        virtual bool PopupShowsUndoQOZ() const { return true; }
        virtual bool PopupCanUndoQOZ() const = 0;
        virtual QString PopupTextQOZ() const = 0;
        virtual QString PopupSelectedTextQOZ() const = 0;
        virtual void PopupReplaceSelectionQOZ(const QString& text) = 0;
        virtual void PopupUndoQOZ() = 0;
        virtual void PopupSelectAllQOZ() = 0;
        virtual void PopupSpeakQOZ() = 0;
    };

    // Fills base with Undo, Cut, Copy, Paste, Delete, Select All and the Speech submenu.
    static void Fill(QMenu* base, const Target& target);
    // Carries out the item tagged tag; an item the control's state does not allow does nothing.
    static void Handle(Target& target, const QString& tag);
};

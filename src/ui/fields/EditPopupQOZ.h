#pragma once

#include <QPair>
#include <QString>

class QMenu;
class QPoint;
class QWidget;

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
        // Paste puts the clipboard's text over the selection; a control may read it first.
        virtual void PopupPasteQOZ(const QString& text) { PopupReplaceSelectionQOZ(text); }
        virtual void PopupUndoQOZ() = 0;
        virtual void PopupSelectAllQOZ() = 0;
        virtual void PopupSpeakQOZ() = 0;
        // The selection as start and length, and putting it back.
        virtual QPair<qsizetype, qsizetype> PopupSelectionQOZ() const = 0;
        virtual void PopupSetSelectionQOZ(qsizetype start, qsizetype length) = 0;
    };

    // Shows the menu for owner at a screen position and carries out the chosen item on the
    // selection the user saw when opening it.
    static void Show(Target& target, QWidget* owner, const QPoint& globalPosition);

    // Fills base with Undo, Cut, Copy, Paste, Delete, Select All and the Speech submenu.
    static void Fill(QMenu* base, const Target& target);
    // Carries out the item tagged tag; an item the control's state does not allow does nothing.
    static void Handle(Target& target, const QString& tag);
};

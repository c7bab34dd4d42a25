#pragma once

#include "EditPopupQOZ.h"
#include "MenuItemTargetQOZ.h"

#include <QLineEdit>
#include <QStringList>

#include <functional>
#include <optional>

class QMenu;

// The program's single-line edit field. It keeps its own undo history of whole texts (at most 21),
// builds its own context menu, serves the Edit and Speech menu commands, filters and normalises
// number and currency entry, drops a line end from the end of its text, raises Action on Return
// when asked, and opens its text as a link on Alt+click in link mode.
//
// Events for the holder are signals; the two with an answer (KeyDown, MouseDown) are handler
// functions that answer true to consume. Subclasses replace the protected Raise* handlers.
class TextFieldUndo : public QLineEdit, protected EditPopupQOZ::Target, public MenuItemTargetQOZ
{
    Q_OBJECT

public:
    explicit TextFieldUndo(QWidget* parent = nullptr);
    ~TextFieldUndo() override;

    bool CaptureEnterKey = false;
    bool CurrencyField = false;
    bool HasFocus = false;
    double LastMouseDownTicks = 0;
    bool NumberField = false;
    bool NumberFieldAllowDecimal = false;
    bool NumberFieldAllowEmpty = false;
    bool NumberFieldAllowFirstPlus = false;
    bool NumberFieldAllowNegative = false;
    bool URLField = false;
    // In link mode, the text is always a mail address: an Alt-click writes a message to it.
    bool MailLinkOnly = false;
    // The field holds an amount that is never negative, its holder filtering the keys (no "-") and
    // reading the text: text from outside (a paste or a drop) is taken as an amount, as in currency
    // mode, and refused where the amount it makes would be negative.
    bool NonNegativeAmountQOZ = false;
    // The field holds an amount that may be negative while typing stays plain, its holder reading
    // the text as the locale writes amounts (Engine::ReadLocaleNumberQOZ, amount): text from
    // outside is taken as an amount, as in currency mode, and held in a form that reading takes
    // as that amount ("1.500" under German settings is held as "1.50").
    bool AmountFromOutsideQOZ = false;

    // The holder's answers to KeyDown(key) and MouseDown(x, y); true consumes the key or press.
    std::function<bool(const QString& key)> KeyDownHandler;
    std::function<bool(qint64 x, qint64 y)> MouseDownHandler;

    // Makes the present text the only history entry.
    Q_INVOKABLE virtual void ResetHistory();
    // The text as it stood after the latest text change handling or reset.
    virtual QString LastText() const;
    // Normalises the text in currency or number mode; run at every loss of focus.
    virtual void ValidateFieldQOZ();
    // The amount an amount field holds: its text read as a paste of it is read
    // (InputControlsQOZ::AmountFieldValueQOZ), so "7,50" typed under English settings is 7.50;
    // where that takes no amount ("1,2,3"), the amount the field held when the typing began.
    double AmountQOZ() const;
    // Takes an amount field's text when its editing ends (ValidateFieldQOZ in currency mode): its
    // two-decimal form; a text that holds no amount is refused as its paste is: the field shows
    // again the amount it held when the typing began, with the system beep.
    void TakeAmountQOZ();
    // Password mode that keeps the read-only setting.
    virtual void SetPassword1(bool password);
    virtual bool Password1() const;
    // Replace the first, or every, occurrence (ignoring case) through the selection, so each
    // replacement is an ordinary, recorded text change. Nothing on a read-only field.
    virtual void StyleReplace(const QString& find, const QString& replacement);
    virtual void StyleReplaceAll(const QString& find, const QString& replacement);

    // Typing and pasting take digits only, at most that many (a Qt input mask would take blanks
    // and signs as well). The field has no length limit otherwise.
    void SetDigitsOnlyQOZ(int digits);
    // Puts a value the program holds into the field whole, however long: a typing limit then holds
    // from that length on, so a stored value is never shortened by being shown and saved again.
    void ShowStoredTextQOZ(const QString& text);

    // The application menu commands while the field has the focus, by item name ("EditUndo",
    // "EditSelectAll", "EditCut", "EditCopy", "EditPaste", "EditClear", "SpeechStartSpeaking",
    // "SpeechStopSpeaking"); true when the field handled the item.
    bool HandleMenuItemQOZ(const QString& itemName) override;
    // Enables the application menu items the field serves, then raises EnableMenuItems.
    virtual void Event_EnableMenuItems();

    // The context menu: filled into base, and one of its items carried out by tag.
    void CreatePopup(QMenu* base);
    void HandleMenuAction(const QString& tag);

    qsizetype HistoryCountQOZ() const { return undoString.size(); }
    // Tab reaches the key handling instead of moving the focus; a Tab the handling lets through
    // then moves the focus.
    bool AcceptTabQOZ = false;

signals:
    void TextChange();
    void Action();
    void DoubleClick(qint64 x, qint64 y);
    void GotFocus();
    void LostFocus();
    void EnableMenuItems();
    void Open();

protected:
    // The events raised for the holder, or replaced by a subclass.
    virtual void RaiseTextChange();
    virtual bool RaiseKeyDown(const QString& key);
    virtual bool RaiseMouseDown(qint64 x, qint64 y);
    virtual void RaiseGotFocus();
    virtual void RaiseLostFocus();
    virtual void RaiseOpen();

    // Whether Shift was held at the latest key press (Shift+Tab counts as Shift held).
    bool ShiftHeldQOZ() const { return shiftHeld; }
    // Undo from the Edit menu, the context menu or the keyboard, and whether it would act.
    virtual void UndoAction();
    virtual bool CanUndoQOZ() const;
    bool IsOpenQOZ() const { return opened; }

    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    // What the context menu reads and does.
    bool PopupMayEditQOZ() const override { return !isReadOnly(); }
    bool PopupPasswordQOZ() const override { return IsPasswordQOZ(); }
    bool PopupCanUndoQOZ() const override { return CanUndoQOZ(); }
    QString PopupTextQOZ() const override { return text(); }
    QString PopupSelectedTextQOZ() const override { return selectedText(); }
    void PopupReplaceSelectionQOZ(const QString& replacement) override { insert(replacement); }
    void PopupPasteQOZ(const QString& pasted) override;
    void PopupUndoQOZ() override { UndoAction(); }
    void PopupSelectAllQOZ() override { selectAll(); }
    void PopupSpeakQOZ() override { SpeakQOZ(); }
    QPair<qsizetype, qsizetype> PopupSelectionQOZ() const override
    {
        return {hasSelectedText() ? selectionStart() : cursorPosition(), selectedText().size()};
    }
    void PopupSetSelectionQOZ(qsizetype start, qsizetype length) override
    {
        setSelection(static_cast<int>(start), static_cast<int>(length));
    }

private:
    void Event_TextChange();
    bool Event_KeyDown(const QString& key);
    void Event_Open();
    void SpeakQOZ();
    void OpenLinkQOZ();
    bool IsPasswordQOZ() const;
    // Whether the field takes text from outside as an amount.
    bool TakesOutsideAmountQOZ() const
    {
        return CurrencyField || NonNegativeAmountQOZ || AmountFromOutsideQOZ;
    }
    // Text from outside (a paste or a drop) put in over length characters from start: in an amount
    // field, a text of another form, or an amount put into a field that shows none, is held at once
    // as the amount it reads as (InputControlsQOZ::OutsideAmountTextQOZ), in one change (Held).
    // AsItStands when the field takes the text as it stands, which the caller then puts in as
    // usual; Refused when it takes nothing (a text that gives no amount, or would leave none where
    // the field holds one, a negative amount where NonNegativeAmountQOZ, or a text the field cannot
    // hold whole: HoldsWholeQOZ of the text the field would end with).
    enum class OutsideTextQOZ { AsItStands, Held, Refused };
    OutsideTextQOZ TakeOutsideAmountQOZ(const QString& inserted, qsizetype start, qsizetype length);
    // Whether the field can hold whole the text made, the cursor then at that position: a text
    // longer than the field's maximum length is refused whole, never cut to its first characters
    // ("36500" is no 365), and so is one its validator refuses.
    bool HoldsWholeQOZ(QString made, qsizetype cursor) const;
    // A paste over the selection, of the text given (the clipboard's, the X11 selection's or the
    // context menu's); an empty text changes nothing.
    void PasteQOZ(const QString& pasted);

    QString sLastText;
    bool Undoing = false;
    QStringList undoString;
    bool opened = false;
    bool shiftHeld = false;
    bool keyConsumed = false;
    bool mouseDownConsumed = false;
    // A press is waiting for a second one that would make it a double click.
    bool pressPending = false;
    // The most characters typing may reach (SetDigitsOnlyQOZ); 0: no limit.
    int typingLimit = 0;
    // The text as it stood when the typing began, until the field takes its text as an amount
    // (TakeAmountQOZ, a paste or a drop taken) or gets the focus again.
    std::optional<QString> textBeforeTyping;
    // The text an amount field shows again when it refuses what was typed.
    QString amountBeforeTypingQOZ() const;
    // Keeps the present text as the one the typing began at, unless one is kept already: run by a
    // key press and by an Undo, whatever road it came by.
    void holdTextBeforeTypingQOZ();
};

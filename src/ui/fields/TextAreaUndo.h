#pragma once

#include "EditPopupQOZ.h"
#include "MenuItemTargetQOZ.h"

#include <QStringList>
#include <QTextEdit>

#include <functional>

class QMenu;

// The program's text area. It builds its own context menu and serves the Edit and Speech menu
// commands; while single-line (MultiLine off) it keeps an undo history of whole states (plain
// text, styled text and paragraph alignments; at most 21) and turns Return or a trailing line end
// into its Action event. It filters and normalises number and currency entry, keeps or drops the
// selection when the focus leaves, and offers the selection's style, paragraph alignments and
// find-and-replace.
//
// Events for the holder are signals; KeyDown and MouseDown are handler functions whose true
// answer consumes the key or press.
class TextAreaUndo : public QTextEdit, private EditPopupQOZ::Target, public MenuItemTargetQOZ
{
    Q_OBJECT

public:
    explicit TextAreaUndo(QWidget* parent = nullptr);
    ~TextAreaUndo() override;

    bool DisableUndo = false;
    bool HasFocus = false;
    bool NumberField = false;
    bool NumberFieldAllowNegative = false;
    bool NumberFieldAllowDecimal = false;
    bool NumberFieldAllowEmpty = false;
    bool CurrencyField = false;
    double LastMouseDownTicks = 0;

    std::function<bool(const QString& key)> KeyDownHandler;
    std::function<bool(qint64 x, qint64 y)> MouseDownHandler;

    bool KeepSelectionOnLosingFocus() const { return mKeepSelectionOnLosingFocus; }
    void SetKeepSelectionOnLosingFocus(bool keep) { mKeepSelectionOnLosingFocus = keep; }
    // Off: one line of text whose Return raises Action; the history is kept only then.
    bool MultiLine() const { return multiLine; }
    void SetMultiLine(bool on) { multiLine = on; }
    // Styled text is kept in the history as HTML.
    bool AllowStyledText() const { return acceptRichText(); }
    void SetAllowStyledText(bool on) { setAcceptRichText(on); }

    // Plain text, selection and its replacement in characters.
    QString Text() const { return toPlainText(); }
    virtual void SetText(const QString& text);
    QString SelectedText() const;
    virtual void SetSelectedText(const QString& text);
    qsizetype SelStart() const;
    qsizetype SelLength() const;
    void SetSelStart(qsizetype start);
    void SetSelLength(qsizetype length);
    virtual void AddText(const QString& text);
    virtual void Paste();

    Q_INVOKABLE virtual void ResetHistory();
    virtual QString LastText() const;
    virtual void SaveSelectionQOZ();
    virtual void RestoreSelectionQOZ();
    virtual void ValidateFieldQOZ();
    virtual void StyleReplace(const QString& find, const QString& replacement);
    virtual void StyleReplaceAll(const QString& find, const QString& replacement);
    // Codes 0 left, 1 centre, 2 right, -1 and -2 default; other codes leave a paragraph as it is.
    // The getter answers an empty list: alignments are not read back.
    virtual QList<qint64> ParaghraphAlignments() const;
    virtual void SetParaghraphAlignments(const QList<qint64>& codes);
    bool SelBold() const;
    void SetSelBold(bool on);
    bool SelItalic() const;
    void SetSelItalic(bool on);
    bool SelUnderline() const;
    void SetSelUnderline(bool on);
    Qt::Alignment SelAlignment() const;
    void SetSelAlignment(Qt::Alignment alignment);
    virtual void CocoaBeginEditingQOZ() {}
    virtual void CocoaEndEditingQOZ() {}

    // The application menu commands while the area has the focus ("EditUndo", "EditCut",
    // "EditCopy", "EditClear", "EditPaste", "EditSelectAll", "SpeechStartSpeaking",
    // "SpeechStopSpeaking", "EditFind", "FindNext", "FindPrevious"); true when handled.
    bool HandleMenuItemQOZ(const QString& itemName) override;
    virtual void Event_EnableMenuItems();

    void CreatePopup(QMenu* base);
    void HandleMenuAction(const QString& tag);

    qsizetype HistoryCountQOZ() const { return UndoString.size(); }

signals:
    void Action();
    void TextChange();
    void Open();
    void GotFocus();
    void LostFocus();
    void EnableMenuItems();
    void DoubleClick(qint64 x, qint64 y);

protected:
    void UndoAction();
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    // Every paste, middle-click paste and drop comes through these; what brings no text is not
    // taken (InputControlsQOZ::TextAreaTakesQOZ).
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // What the context menu reads and does.
    bool PopupMayEditQOZ() const override { return !isReadOnly(); }
    bool PopupShowsUndoQOZ() const override { return !DisableUndo; }
    bool PopupCanUndoQOZ() const override { return !isReadOnly() && UndoString.size() >= 2; }
    QString PopupTextQOZ() const override { return toPlainText(); }
    QString PopupSelectedTextQOZ() const override { return SelectedText(); }
    void PopupReplaceSelectionQOZ(const QString& replacement) override { SetSelectedText(replacement); }
    void PopupUndoQOZ() override { UndoAction(); }
    void PopupSelectAllQOZ() override { selectAll(); }
    void PopupSpeakQOZ() override { SpeakQOZ(); }
    QPair<qsizetype, qsizetype> PopupSelectionQOZ() const override { return {SelStart(), SelLength()}; }
    void PopupSetSelectionQOZ(qsizetype start, qsizetype length) override
    {
        SetSelStart(start);
        SetSelLength(length);
    }

    void Event_TextChange();
    // Judges the wrap mode after the document changed at from (added characters there).
    void judgeWrap(int from, int removed, int added);
    void RecordSnapshotQOZ();
    void FixScrollbars();
    void SpeakQOZ();

    bool mKeepSelectionOnLosingFocus = false;
    bool multiLine = true;
    QString sLastText;
    QStringList UndoString;
    QStringList UndoStringBinary;
    QStringList UndoStringParagraphAlignments;
    bool Undoing = false;
    qsizetype SavedSelStart = 0;
    qsizetype SavedSelLength = 0;
    bool opened = false;
    // A press is waiting for a second one that would make it a double click.
    bool pressPending = false;
    // The text holds a run longer than DrawableText::kLongestWrappedRun, so it wraps anywhere; the
    // wrap mode holds for the whole text.
    bool mLongRun = false;
};

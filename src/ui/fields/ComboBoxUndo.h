#pragma once

#include "MenuItemTargetQOZ.h"

#include <QComboBox>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;

// The program's editable combo box. Its undo history holds the texts that stood when they were
// committed (by ForceCheckTextChanged, when the focus leaves or before a save, and before and after
// a paste, so that one Undo takes a paste back); Undo first takes back what was typed or picked
// since the last commit. It builds its own context menu, serves the Edit menu's commands as its
// keys do them, takes the focus on any mouse press and adds rows with their tags. Its edit field
// takes text from outside as every one-line field does (OneLineEditQOZ).
//
// Events for the holder are signals; KeyDown and MouseDown are handler functions whose true
// answer consumes the key or press.
class ComboBoxUndo : public QComboBox, public MenuItemTargetQOZ
{
    Q_OBJECT

public:
    explicit ComboBoxUndo(QWidget* parent = nullptr);
    ~ComboBoxUndo() override;

    std::function<bool(const QString& key)> KeyDownHandler;
    std::function<bool(qint64 x, qint64 y)> MouseDownHandler;

    // Makes the present text the only history entry.
    Q_INVOKABLE virtual void ResetHistory();
    // Records the present text in the history when it differs from the newest entry, and reports
    // a change the holder has not yet been told of.
    Q_INVOKABLE virtual void ForceCheckTextChanged();
    // What a save asks of the field: a save the user asks for commits the text as
    // ForceCheckTextChanged does; one that happens on its own (Auto Save) only reports a change
    // the holder has not yet been told of, so that the text being typed makes no undo step.
    void TakeTextForSaveQOZ(bool automatic);
    // Appends a row with the text as it stands and the tag as its data; the edit text stays.
    virtual void AddRowWithTagQOZ(const QString& text, const QVariant& tag);

    // The Edit menu's commands while the combo box has the focus ("EditUndo", "EditCut",
    // "EditCopy", "EditPaste", "EditClear", "EditSelectAll"), each as its key: Undo takes back a
    // step of the combo box's own history, the rest act on the text being edited; true when the
    // combo box handled the item.
    bool HandleMenuItemQOZ(const QString& itemName) override;

    // The context menu: filled into base, and one of its items carried out by caption.
    void PopulateBase(QMenu* base);
    void HandleItem(const QAction* item);

    qsizetype HistoryCountQOZ() const { return undoString.size(); }
    // Whether Undo has a step to take back: text typed or picked since the last commit, or an
    // entry before the newest.
    bool CanUndoQOZ() const;

private:
    void reportTextChanged();

signals:
    void LostFocus();
    void GotFocus();
    void TextChanged();
    void Open();

protected:
    void UndoAction();
    bool eventFilter(QObject* watched, QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool Event_MouseDown(QMouseEvent* e);
    void ShowContextMenuQOZ(const QPoint& globalPos);

    QStringList undoString;
    bool Undoing = false;
    bool mHasFocus = false;
    QString LastChangedText;
    bool opened = false;
};

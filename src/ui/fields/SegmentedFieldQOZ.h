#pragma once

#include "TextFieldUndo.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <array>
#include <optional>

// The base of the fields that show a value in segments (a date's day, month and year; a time's
// hour, minute and AM or PM) and edit it segment by segment: a click or any selection change
// snaps the selection to a segment, digits overwrite it, arrow keys step it or move between
// segments. The shown text is never edited as text: Cut, Paste and Clear do nothing, as do a
// middle click's paste of the X11 selection and a drop of text (which the field does not accept),
// and Undo takes the value itself back to the one before the latest change, so what the field
// shows is always the value it holds and hands on.
class SegmentedFieldQOZ : public TextFieldUndo
{
    Q_OBJECT

public:
    explicit SegmentedFieldQOZ(QWidget* parent = nullptr);
    ~SegmentedFieldQOZ() override;

    // The locale whose format the field follows; the system's unless set.
    void SetLocaleQOZ(const QLocale& locale);

    // The Edit menu's Cut, Paste, Clear and Select All do nothing; Undo takes the value back.
    bool HandleMenuItemQOZ(const QString& itemName) override;
    // Makes the present value the only history entry.
    void ResetHistory() override;

    qint64 ActiveSegmentQOZ() const { return iLastFrame; }
    // Start and length of a segment (1 to 3) in the text, as laid out by the latest redisplay;
    // a start of -1 for a segment the layout leaves out.
    QPair<qint64, qint64> SegmentRangeQOZ(qint64 segment) const;

protected:
    // The value the field holds; invalid for none.
    virtual QDateTime SegmentValueQOZ() const = 0;
    // Takes a value back: stores it, raises the field's change event and redisplays.
    virtual void RestoreSegmentValueQOZ(const QDateTime& value) = 0;
    // Lays the text out again and selects the segment (0: none).
    virtual void RedisplayQOZ(qint64 segment) = 0;
    // The segments in the order a position is tested against them.
    virtual QList<qint64> SegmentsQOZ() const = 0;
    // The selection moved to another segment, or a press came into a segment: what a run of
    // digits typed into the segment kept ends (both by default).
    virtual void SegmentLeftQOZ() {}
    virtual void SegmentPressedQOZ() { SegmentLeftQOZ(); }

    void SetSegmentRangeQOZ(qint64 segment, qint64 start, qint64 length);
    QString GetSelectedText() const { return selectedText(); }
    // Each change of the value made through the field or by the holder is recorded for Undo.
    void RecordValueQOZ();
    QLocale LocaleQOZ() const { return locale.value_or(QLocale()); }
    // A key as the segment handling reads it: Tab and Shift+Tab as Right and Left (wasTab tells).
    ushort NavigationCodeQOZ(const QString& key, bool* wasTab) const;
    static bool IsDigitKeyQOZ(const QString& key);

    void UndoAction() override;
    bool CanUndoQOZ() const override;
    bool PopupMayEditQOZ() const override { return false; }
    bool RaiseMouseDown(qint64 x, qint64 y) override;
    void RaiseOpen() override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    bool assigningSelection = false;
    // The active segment; 0 when none.
    qint64 iLastFrame = 0;

private:
    void Event_SelChange();
    qint64 HitTestQOZ(qint64 position) const;

    std::optional<QLocale> locale;
    std::array<QPair<qint64, qint64>, 4> segmentRanges{};
    QList<QDateTime> valueHistory;
    bool restoring = false;
};

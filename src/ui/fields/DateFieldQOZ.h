#pragma once

#include "SegmentedFieldQOZ.h"

#include <array>
#include <optional>

// The parts of a regional short-date format that a date field lays out by.
struct RegionalDateFormatQOZ {
    QString separator = QStringLiteral("/");
    // "0" month-day-year, "1" day-month-year, "2" year-month-day; anything else is not an order.
    QString ordering = QStringLiteral("0");
    bool leadingZeroDay = false;
    bool leadingZeroMonth = false;
};

// Entry field for a calendar date, or for no date. It shows day, month and four-digit year by the
// regional short-date format (read again at every redisplay) and is edited segment by segment:
// a click or selection change snaps to a segment, digits overwrite it, Up and Down step it, Left,
// Right, Tab and Shift+Tab move between segments (Tab leaves the field from the last segment),
// and the format's own separator typed ends a segment's number and moves on as Right does.
// Every change made through the field raises DateChanged.
class DateFieldQOZ : public SegmentedFieldQOZ
{
    Q_OBJECT

public:
    enum SegmentQOZ : qint64 { SegmentNone = 0, SegmentYear = 1, SegmentMonth = 2, SegmentDay = 3 };

    explicit DateFieldQOZ(QWidget* parent = nullptr);
    ~DateFieldQOZ() override;

    // A copy of the value; invalid when the field holds no date.
    virtual QDateTime GetCurrentDate() const;
    // Stores a copy (an invalid value: no date), raises DateChanged and redisplays.
    virtual void SetCurrentDate(const QDateTime& value);
    virtual void Up();
    virtual void Down();

    static RegionalDateFormatQOZ DateFormatFromLocale(const QLocale& locale);


signals:
    void DateChanged();

protected:
    void RaiseTextChange() override {}
    bool RaiseKeyDown(const QString& key) override;
    void RaiseGotFocus() override;
    void RaiseLostFocus() override;

    QDateTime SegmentValueQOZ() const override { return GetCurrentDate(); }
    void RestoreSegmentValueQOZ(const QDateTime& value) override { SetCurrentDate(value); }
    void RedisplayQOZ(qint64 segment) override { UpdateDateDisplay(segment); }
    QList<qint64> SegmentsQOZ() const override { return {SegmentDay, SegmentMonth, SegmentYear}; }
    void SegmentLeftQOZ() override;
    void SegmentPressedQOZ() override;

private:
    void UpdateDateDisplay(qint64 segment);
    void DigitEntryQOZ(int digit);
    // The date held with the segment set to the number digits gave it (0 stands as 1).
    QDateTime DateWithSegmentNumberQOZ(qint64 segment, int number);
    void StepQOZ(int direction);
    bool IsSeparatorKeyQOZ(const QString& key) const;
    void ForgetSegmentDigitsQOZ();

    QDateTime CurrentDate;
    std::array<qint64, 3> FormatDateOrder = {0, 0, 0};
    QString FormatDateSep;
    bool FormatLeadingZeroDay = false;
    bool FormatLeadingZeroMonth = false;
    bool FormatShowCentury = false;
    // The day the field held when a run of month or year digits began: the run keeps it wherever
    // the resulting month has room for it.
    std::optional<int> dayBeforeDigits;
    // A 0 typed into the day or month stands as 1, but the digit typed next into the same segment
    // pairs with the 0 ("0", "5" gives 5), not with the "01" shown. Moving, a click, a step or a
    // new date forgets it.
    bool zeroTyped = false;
    // The day typed during this visit of the field. It stays across segments, so that a month
    // or year typed later gives it back where the month has room for it; leaving the field, a
    // step or a new date forgets it.
    std::optional<int> dayTyped;
    // The digits typed into the active segment since it became active; the separator typed ends
    // the segment's number with them alone.
    QString segmentDigits;
    // The segment was reached by typing the separator: its digits pair only with each other.
    bool digitsAlone = false;
};

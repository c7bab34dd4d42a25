#pragma once

#include "SegmentedFieldQOZ.h"

// The parts of a regional time format that a time field lays out by.
struct RegionalTimeFormatQOZ {
    QString am = QStringLiteral("AM");
    QString pm = QStringLiteral("PM");
    QString separator = QStringLiteral(":");
    bool is24Hour = false;
    bool hourLeadingZero = false;
};

// Entry field for a time of day. It shows hour, minute and, in 12-hour format, AM or PM by the
// regional time format (read again at every redisplay) and is edited segment by segment like the
// date field. Every change made through the field raises TimeChanged.
class TimeFieldQOZ : public SegmentedFieldQOZ
{
    Q_OBJECT

public:
    enum SegmentQOZ : qint64 { SegmentNone = 0, SegmentHour = 1, SegmentMinute = 2, SegmentAMPM = 3 };

    explicit TimeFieldQOZ(QWidget* parent = nullptr);
    ~TimeFieldQOZ() override;

    virtual QDateTime GetCurrentTime() const;
    // Stores a copy, or the present moment for an invalid value; raises TimeChanged; redisplays.
    virtual void SetCurrentTime(const QDateTime& value);
    // 1 January of year 1 at that time.
    virtual void SetCurrentTime(qint64 hour, qint64 minute, qint64 second);
    virtual void Up();
    virtual void Down();

    static RegionalTimeFormatQOZ TimeFormatFromLocale(const QLocale& locale);


signals:
    void TimeChanged();

protected:
    bool RaiseKeyDown(const QString& key) override;
    void RaiseGotFocus() override;
    void RaiseLostFocus() override;

    QDateTime SegmentValueQOZ() const override { return GetCurrentTime(); }
    void RestoreSegmentValueQOZ(const QDateTime& value) override { SetCurrentTime(value); }
    void RedisplayQOZ(qint64 segment) override { UpdateTimeDisplay(segment); }
    QList<qint64> SegmentsQOZ() const override { return {SegmentHour, SegmentMinute, SegmentAMPM}; }

private:
    void UpdateTimeDisplay(qint64 segment);
    void DigitEntryQOZ(int digit);
    void StepQOZ(bool up);

    QDateTime CurrentTime;
    QString FormatAMStr;
    QString FormatPMStr;
    QString FormatTimeSepStr;
    bool FormatIs24Hr = false;
    bool FormatHasHourLeadingZero = false;
    bool FormatHasMinuteLeadingZero = true;
};

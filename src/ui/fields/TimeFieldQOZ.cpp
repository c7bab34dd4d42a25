#include "TimeFieldQOZ.h"

#include "ExtensionDate.h"

#include <QRegularExpression>

TimeFieldQOZ::TimeFieldQOZ(QWidget* parent)
    : SegmentedFieldQOZ(parent)
    // Set now rather than when the field is first shown, so that a value the holder assigns
    // before that is never replaced by the present time.
    , CurrentTime(QDateTime::currentDateTime())
{
    UpdateTimeDisplay(0);
}

TimeFieldQOZ::~TimeFieldQOZ() = default;

RegionalTimeFormatQOZ TimeFieldQOZ::TimeFormatFromLocale(const QLocale& l)
{
    QString format = l.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    RegionalTimeFormatQOZ f;
    f.am = l.amText();
    f.pm = l.pmText();
    f.is24Hour = !format.contains(QLatin1Char('a'), Qt::CaseInsensitive);
    qsizetype hour = format.indexOf(QLatin1Char('h'), 0, Qt::CaseInsensitive);
    if (hour < 0)
        return f;
    qsizetype hourEnd = hour;
    while (hourEnd < format.size() && format.at(hourEnd).toLower() == QLatin1Char('h'))
        ++hourEnd;
    f.hourLeadingZero = hourEnd - hour >= 2;
    const qsizetype minute = format.indexOf(QLatin1Char('m'), hourEnd);
    if (minute > hourEnd)
        f.separator = format.mid(hourEnd, minute - hourEnd);
    return f;
}

QDateTime TimeFieldQOZ::GetCurrentTime() const
{
    return CurrentTime;
}

void TimeFieldQOZ::SetCurrentTime(const QDateTime& value)
{
    CurrentTime = value.isValid() ? QDateTime(value) : QDateTime::currentDateTime();
    RecordValueQOZ();
    emit TimeChanged();
    UpdateTimeDisplay(iLastFrame);
}

void TimeFieldQOZ::SetCurrentTime(qint64 hour, qint64 minute, qint64 second)
{
    CurrentTime = QDateTime(QDate(1, 1, 1), QTime(static_cast<int>(hour), static_cast<int>(minute),
                                                  static_cast<int>(second)));
    RecordValueQOZ();
    emit TimeChanged();
    UpdateTimeDisplay(iLastFrame);
}

void TimeFieldQOZ::UpdateTimeDisplay(qint64 segment)
{
    const bool kept = assigningSelection;
    assigningSelection = true;
    const RegionalTimeFormatQOZ f = TimeFormatFromLocale(LocaleQOZ());
    FormatAMStr = QStringLiteral(" ") + f.am;
    FormatPMStr = QStringLiteral(" ") + f.pm;
    FormatTimeSepStr = f.separator;
    FormatIs24Hr = f.is24Hour;
    FormatHasHourLeadingZero = f.hourLeadingZero;
    FormatHasMinuteLeadingZero = true;

    const int hour = CurrentTime.time().hour();
    int shownHour = hour;
    if (!FormatIs24Hr) {
        if (shownHour == 0)
            shownHour = 12;
        else if (shownHour > 12)
            shownHour -= 12;
    }
    const QString hourText = FormatHasHourLeadingZero ? QStringLiteral("%1").arg(shownHour, 2, 10, QLatin1Char('0'))
                                                      : QString::number(shownHour);
    const int minute = CurrentTime.time().minute();
    const QString minuteText = FormatHasMinuteLeadingZero ? QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'))
                                                          : QString::number(minute);
    const QString ampmText = FormatIs24Hr ? QString() : (hour > 11 ? FormatPMStr : FormatAMStr);
    const qint64 minuteStart = hourText.size() + FormatTimeSepStr.size();
    SetSegmentRangeQOZ(SegmentHour, 0, hourText.size());
    SetSegmentRangeQOZ(SegmentMinute, minuteStart, minuteText.size());
    if (FormatIs24Hr) {
        SetSegmentRangeQOZ(SegmentAMPM, -1, 0);
    } else {
        const QString trimmed = ampmText.trimmed();
        SetSegmentRangeQOZ(SegmentAMPM, minuteStart + minuteText.size() + (ampmText.size() - trimmed.size()),
                           trimmed.size());
    }
    setText(hourText + FormatTimeSepStr + minuteText + ampmText);
    if (HasFocus) {
        const auto [start, length] = SegmentRangeQOZ(segment);
        if (segment >= SegmentHour && segment <= SegmentAMPM && start >= 0)
            setSelection(static_cast<int>(start), static_cast<int>(length));
        else
            setCursorPosition(0);
        iLastFrame = segment;
    } else {
        setCursorPosition(0);
        iLastFrame = 0;
    }
    assigningSelection = kept;
}

void TimeFieldQOZ::RaiseGotFocus()
{
    UpdateTimeDisplay(SegmentHour);
    emit GotFocus();
}

void TimeFieldQOZ::RaiseLostFocus()
{
    UpdateTimeDisplay(0);
    emit LostFocus();
}

bool TimeFieldQOZ::RaiseKeyDown(const QString& key)
{
    bool wasTab = false;
    const ushort code = NavigationCodeQOZ(key, &wasTab);
    if (code == 27 || code == 3 || code == 13)
        return false;
    switch (iLastFrame) {
    case SegmentHour:
        if (code == 29) {
            UpdateTimeDisplay(SegmentMinute);
            return true;
        }
        if (code == 28)
            return !wasTab;
        break;
    case SegmentMinute:
        if (code == 29) {
            if (FormatIs24Hr)
                return false;
            UpdateTimeDisplay(SegmentAMPM);
            return true;
        }
        if (code == 28) {
            UpdateTimeDisplay(SegmentHour);
            return true;
        }
        break;
    case SegmentAMPM:
        if (code == 29)
            return !wasTab;
        if (code == 28) {
            UpdateTimeDisplay(SegmentMinute);
            return true;
        }
        // Both arrow keys flip between AM and PM.
        if (code == 30 || code == 31) {
            Up();
            return true;
        }
        return true;
    default:
        return true;
    }
    if (code == 30) {
        Up();
        return true;
    }
    if (code == 31) {
        Down();
        return true;
    }
    if (IsDigitKeyQOZ(key))
        DigitEntryQOZ(key.at(0).unicode() - '0');
    return true;
}

void TimeFieldQOZ::DigitEntryQOZ(int digit)
{
    const int candidate = (GetSelectedText() + QString::number(digit)).right(2).toInt();
    const int hour = CurrentTime.time().hour();
    if (iLastFrame == SegmentHour) {
        int newHour;
        if (FormatIs24Hr) {
            newHour = candidate <= 23 ? candidate : digit;
        } else if (hour >= 12) {
            newHour = candidate > 12 ? 12 + digit : candidate + 12;
            if (newHour == 24)
                newHour = 12;
        } else {
            newHour = candidate > 12 ? digit : (candidate == 12 ? 0 : candidate);
        }
        CurrentTime = ExtensionDate::SetHourQOZ(CurrentTime, newHour);
    } else if (iLastFrame == SegmentMinute) {
        CurrentTime = ExtensionDate::SetMinuteQOZ(CurrentTime, candidate <= 59 ? candidate : digit);
    } else {
        return;
    }
    RecordValueQOZ();
    emit TimeChanged();
    UpdateTimeDisplay(iLastFrame);
}

void TimeFieldQOZ::Up()
{
    StepQOZ(true);
}

void TimeFieldQOZ::Down()
{
    StepQOZ(false);
}

void TimeFieldQOZ::StepQOZ(bool up)
{
    if (iLastFrame < SegmentHour || iLastFrame > SegmentAMPM) {
        setFocus(Qt::OtherFocusReason);
        UpdateTimeDisplay(SegmentMinute);
        if (iLastFrame < SegmentHour || iLastFrame > SegmentAMPM)
            return;
    }
    const int sign = up ? 1 : -1;
    if (iLastFrame == SegmentHour) {
        CurrentTime = CurrentTime.addSecs(3600 * sign);
    } else if (iLastFrame == SegmentMinute) {
        CurrentTime = CurrentTime.addSecs(60 * sign);
    } else {
        const bool pm = CurrentTime.time().hour() >= 12;
        // Up flips within the day; Down flips the other way, moving the date by a day.
        const int hours = up ? (pm ? -12 : 12) : (pm ? 12 : -12);
        CurrentTime = CurrentTime.addSecs(3600 * hours);
    }
    RecordValueQOZ();
    emit TimeChanged();
    UpdateTimeDisplay(iLastFrame);
}

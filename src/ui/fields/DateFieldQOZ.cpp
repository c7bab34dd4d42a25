#include "DateFieldQOZ.h"

#include "ExtensionDate.h"
#include "FileDialogPresenter.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

// The length of the run of letter c at the first place it occurs in format, 0 when absent.
qsizetype runLength(const QString& format, QChar c, qsizetype* at)
{
    *at = format.indexOf(c);
    if (*at < 0)
        return 0;
    qsizetype n = 0;
    while (*at + n < format.size() && format.at(*at + n) == c)
        ++n;
    return n;
}

int daysIn(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

// The number a digit typed into a segment gives, paired with the digits before it: the last two
// while they make a day (up to 31, whatever the month) or a month, else the digit alone; a year
// shifts the digit in at its end. 0 is what a day or month 0 gives.
int pairedNumber(const QString& before, int digit, qint64 segment)
{
    const QString digitText = QString::number(digit);
    if (segment == DateFieldQOZ::SegmentYear) {
        const int candidate = (before.right(3) + digitText).toInt();
        return candidate > 9999 ? digit : candidate;
    }
    const int most = segment == DateFieldQOZ::SegmentDay ? 31 : 12;
    const int candidate = (before + digitText).right(2).toInt();
    return candidate > most ? digit : candidate;
}

} // namespace

DateFieldQOZ::DateFieldQOZ(QWidget* parent)
    : SegmentedFieldQOZ(parent)
    // Set now rather than when the field is first shown, so that a value the holder assigns
    // before that is never replaced by today.
    , CurrentDate(QDateTime::currentDateTime())
{
    UpdateDateDisplay(0);
}

DateFieldQOZ::~DateFieldQOZ() = default;

RegionalDateFormatQOZ DateFieldQOZ::DateFormatFromLocale(const QLocale& l)
{
    // Quoted literals play no part in the order or the separator.
    QString format = l.dateFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("'[^']*'")));
    RegionalDateFormatQOZ f;
    qsizetype d = -1, m = -1, y = -1;
    const qsizetype dn = runLength(format, QLatin1Char('d'), &d);
    const qsizetype mn = runLength(format, QLatin1Char('M'), &m);
    const qsizetype yn = runLength(format, QLatin1Char('y'), &y);
    if (d < 0 || m < 0 || y < 0)
        return f;
    f.leadingZeroDay = dn >= 2;
    f.leadingZeroMonth = mn >= 2;
    qsizetype firstEnd = 0, secondStart = 0;
    if (m < d && d < y) {
        f.ordering = QStringLiteral("0");
        firstEnd = m + mn;
        secondStart = d;
    } else if (d < m && m < y) {
        f.ordering = QStringLiteral("1");
        firstEnd = d + dn;
        secondStart = m;
    } else if (y < m && m < d) {
        f.ordering = QStringLiteral("2");
        firstEnd = y + yn;
        secondStart = m;
    } else {
        f.ordering = QString();
        return f;
    }
    f.separator = format.mid(firstEnd, secondStart - firstEnd);
    return f;
}

QDateTime DateFieldQOZ::GetCurrentDate() const
{
    return CurrentDate.isValid() ? QDateTime(CurrentDate) : QDateTime();
}

void DateFieldQOZ::SetCurrentDate(const QDateTime& value)
{
    CurrentDate = value.isValid() ? QDateTime(value) : QDateTime();
    dayBeforeDigits.reset();
    zeroTyped = false;
    dayTyped.reset();
    ForgetSegmentDigitsQOZ();
    RecordValueQOZ();
    emit DateChanged();
    UpdateDateDisplay(iLastFrame);
}

void DateFieldQOZ::SegmentLeftQOZ()
{
    dayBeforeDigits.reset();
    zeroTyped = false;
    ForgetSegmentDigitsQOZ();
}

void DateFieldQOZ::SegmentPressedQOZ()
{
    zeroTyped = false;
    ForgetSegmentDigitsQOZ();
}

void DateFieldQOZ::ForgetSegmentDigitsQOZ()
{
    segmentDigits.clear();
    digitsAlone = false;
}

void DateFieldQOZ::UpdateDateDisplay(qint64 segment)
{
    const bool kept = assigningSelection;
    assigningSelection = true;
    if (!CurrentDate.isValid()) {
        setText(QString());
        assigningSelection = kept;
        return;
    }
    const RegionalDateFormatQOZ f = DateFormatFromLocale(LocaleQOZ());
    FormatDateSep = f.separator;
    FormatLeadingZeroDay = f.leadingZeroDay;
    FormatLeadingZeroMonth = f.leadingZeroMonth;
    FormatShowCentury = true;
    if (f.ordering == QLatin1String("0"))
        FormatDateOrder = {SegmentMonth, SegmentDay, SegmentYear};
    else if (f.ordering == QLatin1String("1"))
        FormatDateOrder = {SegmentDay, SegmentMonth, SegmentYear};
    else if (f.ordering == QLatin1String("2"))
        FormatDateOrder = {SegmentYear, SegmentMonth, SegmentDay};

    const QDate date = CurrentDate.date();
    const QString yearText = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString monthText = FormatLeadingZeroMonth ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                                                     : QString::number(date.month());
    const QString dayText = FormatLeadingZeroDay ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                                                 : QString::number(date.day());
    QStringList parts;
    qint64 offset = 0;
    for (int i = 0; i < 3; ++i) {
        QString part;
        switch (FormatDateOrder[i]) {
        case SegmentYear:
            part = yearText;
            SetSegmentRangeQOZ(SegmentYear, offset, part.size());
            break;
        case SegmentMonth:
            part = monthText;
            SetSegmentRangeQOZ(SegmentMonth, offset, part.size());
            break;
        case SegmentDay:
            part = dayText;
            SetSegmentRangeQOZ(SegmentDay, offset, part.size());
            break;
        default:
            break;
        }
        parts.append(part);
        offset += part.size();
        if (i < 2)
            offset += FormatDateSep.size();
    }
    setText(parts.join(FormatDateSep));

    qint64 target = segment;
    const auto at = std::find(FormatDateOrder.begin(), FormatDateOrder.end(), iLastFrame);
    const qsizetype active = at == FormatDateOrder.end() ? -1 : at - FormatDateOrder.begin();
    if (segment == -1)
        target = FormatDateOrder[0];
    else if (segment == -2)
        target = active >= 0 && active < 2 ? FormatDateOrder[active + 1] : 0;
    else if (segment == -3)
        target = active > 0 ? FormatDateOrder[active - 1] : 0;

    const qint64 before = iLastFrame;
    if (HasFocus) {
        const auto [start, length] = SegmentRangeQOZ(target);
        if (target >= SegmentYear && target <= SegmentDay)
            setSelection(static_cast<int>(start), static_cast<int>(length));
        else
            setCursorPosition(0);
        iLastFrame = target;
    } else {
        setCursorPosition(0);
        iLastFrame = 0;
    }
    if (iLastFrame != before) {
        dayBeforeDigits.reset();
        zeroTyped = false;
        ForgetSegmentDigitsQOZ();
    }
    assigningSelection = kept;
}

void DateFieldQOZ::RaiseGotFocus()
{
    dayTyped.reset();
    UpdateDateDisplay(-1);
}

void DateFieldQOZ::RaiseLostFocus()
{
    // The field keeps the last day of the month it shows, never a day of another month, and says
    // that the day typed did not fit.
    if (dayTyped && CurrentDate.isValid() && *dayTyped > CurrentDate.date().daysInMonth())
        FileDialogPresenter::current()->beep();
    dayTyped.reset();
    UpdateDateDisplay(0);
}

bool DateFieldQOZ::IsSeparatorKeyQOZ(const QString& key) const
{
    return key.size() == 1 && !key.at(0).isSpace() && !key.at(0).isDigit() && FormatDateSep.contains(key.at(0));
}

bool DateFieldQOZ::RaiseKeyDown(const QString& key)
{
    bool wasTab = false;
    const ushort code = NavigationCodeQOZ(key, &wasTab);
    // An empty field has no segment to move to: Tab leaves it.
    if (wasTab && text().isEmpty())
        return false;
    if (code == 27 || code == 3 || code == 13)
        return false;
    if (iLastFrame < SegmentYear || iLastFrame > SegmentDay) {
        UpdateDateDisplay(0);
        return true;
    }
    const auto at = std::find(FormatDateOrder.begin(), FormatDateOrder.end(), iLastFrame);
    const qsizetype index = at == FormatDateOrder.end() ? -1 : at - FormatDateOrder.begin();
    if (code == 29) {
        if (index >= 0 && index < 2) {
            UpdateDateDisplay(-2);
            return true;
        }
        return !wasTab;
    }
    if (code == 28) {
        if (index > 0) {
            UpdateDateDisplay(-3);
            return true;
        }
        return !wasTab;
    }
    // A read-only field keeps its date: the keys that would change it are taken and ignored.
    if (isReadOnly())
        return true;
    if (code == 30) {
        Up();
        return true;
    }
    if (code == 31) {
        Down();
        return true;
    }
    if (IsSeparatorKeyQOZ(key) && CurrentDate.isValid()) {
        // The separator ends the segment's number with the digits typed into it alone, as the
        // date is written, and moves on; the next segment's digits pair only with each other.
        // On the last segment there is nothing to end.
        if (index < 0 || index >= 2)
            return true;
        if (!segmentDigits.isEmpty()) {
            const int number = pairedNumber(segmentDigits.chopped(1), segmentDigits.back().digitValue(), iLastFrame);
            const std::optional<int> typedBefore = dayTyped;
            const QDateTime ended = DateWithSegmentNumberQOZ(iLastFrame, number);
            if (ended != CurrentDate || dayTyped != typedBefore) {
                CurrentDate = ended;
                UpdateDateDisplay(iLastFrame);
                RecordValueQOZ();
                emit DateChanged();
            }
        }
        UpdateDateDisplay(-2);
        digitsAlone = true;
        return true;
    }
    if (IsDigitKeyQOZ(key) && CurrentDate.isValid())
        DigitEntryQOZ(key.at(0).unicode() - '0');
    return true;
}

void DateFieldQOZ::DigitEntryQOZ(int digit)
{
    if (iLastFrame < SegmentYear || iLastFrame > SegmentDay)
        return;
    // What the digit pairs with: a 0 typed just before, the digits typed alone, the day typed
    // (not the last day of a shorter month shown for it), or what the segment shows.
    QString before;
    if (zeroTyped)
        before = QStringLiteral("0");
    else if (digitsAlone)
        before = segmentDigits;
    else if (iLastFrame == SegmentDay && dayTyped)
        before = QString::number(*dayTyped);
    else
        before = GetSelectedText();
    segmentDigits += QString::number(digit);
    const int number = pairedNumber(before, digit, iLastFrame);
    zeroTyped = number == 0 && iLastFrame != SegmentYear;
    CurrentDate = DateWithSegmentNumberQOZ(iLastFrame, number);
    UpdateDateDisplay(iLastFrame);
    RecordValueQOZ();
    emit DateChanged();
}

QDateTime DateFieldQOZ::DateWithSegmentNumberQOZ(qint64 segment, int number)
{
    const QDate date = CurrentDate.date();
    int year = date.year();
    int month = date.month();
    int day = date.day();
    const int value = std::max(number, 1);
    if (segment == SegmentDay) {
        dayTyped = value;
        dayBeforeDigits.reset();
        day = std::min(value, daysIn(year, month));
    } else {
        // A month or year keeps the day typed, or else the day held when its run of digits began,
        // wherever the month has room for it.
        if (!dayTyped && !dayBeforeDigits)
            dayBeforeDigits = day;
        if (segment == SegmentMonth)
            month = value;
        else
            year = value;
        day = std::min(dayTyped ? *dayTyped : *dayBeforeDigits, daysIn(year, month));
    }
    const QTime time = CurrentDate.time();
    return ExtensionDate::LocalMomentOnDay(QDate(year, month, day), QTime(time.hour(), time.minute(), time.second()));
}

void DateFieldQOZ::Up()
{
    StepQOZ(1);
}

void DateFieldQOZ::Down()
{
    StepQOZ(-1);
}

namespace {

// The whole days from the value to the next day (direction 1) or the previous one (-1) that the
// value's zone has: 1, or 2 across a day its clocks skipped whole. A step onto such a day would
// land on no moment, and Qt puts it on one side or the other by how the value was made, so that
// Up and then Down would not come back.
int daysToNextDayOfZone(const QDateTime& value, int direction)
{
    const auto zoneHas = [&value](const QDate& day) {
        return value.timeSpec() == Qt::LocalTime ? ExtensionDate::ZoneHasDay(day)
                                                 : ExtensionDate::ZoneHasDay(day, value.timeZone());
    };
    // A skip of the clocks lasts well under a week.
    constexpr int kLongestSkipDays = 7;
    for (int days = direction; std::abs(days) <= kLongestSkipDays; days += direction) {
        if (zoneHas(value.date().addDays(days)))
            return days;
    }
    return direction;
}

} // namespace

void DateFieldQOZ::StepQOZ(int direction)
{
    if (!CurrentDate.isValid())
        return;
    if (iLastFrame < SegmentYear || iLastFrame > SegmentDay) {
        setFocus(Qt::OtherFocusReason);
        UpdateDateDisplay(SegmentDay);
        if (iLastFrame < SegmentYear || iLastFrame > SegmentDay)
            return;
    }
    QDateTime stepped;
    if (iLastFrame == SegmentYear)
        stepped = CurrentDate.addYears(direction);
    else if (iLastFrame == SegmentMonth)
        stepped = CurrentDate.addMonths(direction);
    else
        stepped = CurrentDate.addDays(daysToNextDayOfZone(CurrentDate, direction));
    // The field shows four-digit years only.
    if (stepped.isValid() && stepped.date().year() >= 1 && stepped.date().year() <= 9999)
        CurrentDate = stepped;
    dayBeforeDigits.reset();
    zeroTyped = false;
    dayTyped.reset();
    ForgetSegmentDigitsQOZ();
    RecordValueQOZ();
    emit DateChanged();
    UpdateDateDisplay(iLastFrame);
}

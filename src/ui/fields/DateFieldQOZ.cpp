#include "DateFieldQOZ.h"

#include "ExtensionDate.h"

#include <QRegularExpression>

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
    RecordValueQOZ();
    emit DateChanged();
    UpdateDateDisplay(iLastFrame);
}

void DateFieldQOZ::SegmentLeftQOZ()
{
    dayBeforeDigits.reset();
    zeroTyped = false;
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
    }
    assigningSelection = kept;
}

void DateFieldQOZ::RaiseGotFocus()
{
    UpdateDateDisplay(-1);
}

void DateFieldQOZ::RaiseLostFocus()
{
    UpdateDateDisplay(0);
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
    if (IsDigitKeyQOZ(key) && CurrentDate.isValid())
        DigitEntryQOZ(key.at(0).unicode() - '0');
    return true;
}

void DateFieldQOZ::DigitEntryQOZ(int digit)
{
    const QDate date = CurrentDate.date();
    int year = date.year();
    int month = date.month();
    int day = date.day();
    const QString typed = (zeroTyped ? QStringLiteral("0") : GetSelectedText()) + QString::number(digit);
    zeroTyped = false;
    switch (iLastFrame) {
    case SegmentDay: {
        const int candidate = typed.right(2).toInt();
        day = candidate > ExtensionDate::DaysInMonth(CurrentDate) ? digit : candidate;
        if (day == 0) {
            day = 1;
            zeroTyped = true;
        }
        dayBeforeDigits.reset();
        break;
    }
    case SegmentMonth: {
        if (!dayBeforeDigits)
            dayBeforeDigits = day;
        const int candidate = typed.right(2).toInt();
        month = candidate > 12 ? digit : candidate;
        if (month == 0) {
            month = 1;
            zeroTyped = true;
        }
        day = std::min(*dayBeforeDigits, daysIn(year, month));
        break;
    }
    case SegmentYear: {
        if (!dayBeforeDigits)
            dayBeforeDigits = day;
        const int candidate = (GetSelectedText().right(3) + QString::number(digit)).toInt();
        year = candidate > 9999 ? digit : candidate;
        if (year == 0)
            year = 1;
        day = std::min(*dayBeforeDigits, daysIn(year, month));
        break;
    }
    default:
        return;
    }
    const QTime time = CurrentDate.time();
    CurrentDate = ExtensionDate::LocalMomentOnDay(QDate(year, month, day), QTime(time.hour(), time.minute(), time.second()));
    UpdateDateDisplay(iLastFrame);
    RecordValueQOZ();
    emit DateChanged();
}

void DateFieldQOZ::Up()
{
    StepQOZ(1);
}

void DateFieldQOZ::Down()
{
    StepQOZ(-1);
}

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
        stepped = CurrentDate.addDays(direction);
    // The field shows four-digit years only.
    if (stepped.isValid() && stepped.date().year() >= 1 && stepped.date().year() <= 9999)
        CurrentDate = stepped;
    dayBeforeDigits.reset();
    zeroTyped = false;
    RecordValueQOZ();
    emit DateChanged();
    UpdateDateDisplay(iLastFrame);
}

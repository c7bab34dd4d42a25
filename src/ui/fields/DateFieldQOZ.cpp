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

bool isDigitKey(const QString& key)
{
    return key.size() == 1 && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9');
}

int daysIn(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

} // namespace

DateFieldQOZ::DateFieldQOZ(QWidget* parent)
    : TextFieldUndo(parent)
    // Set now rather than when the field is first shown, so that a value the holder assigns
    // before that is never replaced by today.
    , CurrentDate(QDateTime::currentDateTime())
{
    setAlignment(Qt::AlignRight);
    AcceptTabQOZ = true;
    connect(this, &QLineEdit::selectionChanged, this, [this] { Event_SelChange(); });
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { Event_SelChange(); });
    UpdateDateDisplay(0);
}

DateFieldQOZ::~DateFieldQOZ() = default;

void DateFieldQOZ::SetLocaleQOZ(const QLocale& l)
{
    locale = l;
    UpdateDateDisplay(iLastFrameType);
}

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
    emit DateChanged();
    UpdateDateDisplay(iLastFrameType);
}

QPair<qint64, qint64> DateFieldQOZ::SegmentRangeQOZ(qint64 kind) const
{
    switch (kind) {
    case SegmentYear:
        return {iPositionYearStart, iPositionYearLength};
    case SegmentMonth:
        return {iPositionMonthStart, iPositionMonthLength};
    case SegmentDay:
        return {iPositionDayStart, iPositionDayLength};
    default:
        return {0, 0};
    }
}

QString DateFieldQOZ::GetSelectedText() const
{
    return selectedText();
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
    const RegionalDateFormatQOZ f = DateFormatFromLocale(locale.value_or(QLocale()));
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
            iPositionYearStart = offset;
            iPositionYearLength = part.size();
            break;
        case SegmentMonth:
            part = monthText;
            iPositionMonthStart = offset;
            iPositionMonthLength = part.size();
            break;
        case SegmentDay:
            part = dayText;
            iPositionDayStart = offset;
            iPositionDayLength = part.size();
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
    const auto at = std::find(FormatDateOrder.begin(), FormatDateOrder.end(), iLastFrameType);
    const qsizetype active = at == FormatDateOrder.end() ? -1 : at - FormatDateOrder.begin();
    if (segment == -1)
        target = FormatDateOrder[0];
    else if (segment == -2)
        target = active >= 0 && active < 2 ? FormatDateOrder[active + 1] : 0;
    else if (segment == -3)
        target = active > 0 ? FormatDateOrder[active - 1] : 0;

    const qint64 before = iLastFrameType;
    if (HasFocus) {
        const auto [start, length] = SegmentRangeQOZ(target);
        if (target >= SegmentYear && target <= SegmentDay)
            setSelection(static_cast<int>(start), static_cast<int>(length));
        else
            setCursorPosition(0);
        iLastFrameType = target;
    } else {
        setCursorPosition(0);
        iLastFrameType = 0;
    }
    if (iLastFrameType != before) {
        dayBeforeDigits.reset();
        zeroTyped = false;
    }
    assigningSelection = kept;
}

qint64 DateFieldQOZ::HitTestQOZ(qint64 position) const
{
    if (position >= iPositionDayStart && position <= iPositionDayStart + iPositionDayLength)
        return SegmentDay;
    if (position >= iPositionMonthStart && position <= iPositionMonthStart + iPositionMonthLength)
        return SegmentMonth;
    if (position >= iPositionYearStart && position <= iPositionYearStart + iPositionYearLength)
        return SegmentYear;
    return SegmentNone;
}

void DateFieldQOZ::Event_SelChange()
{
    if (assigningSelection)
        return;
    const bool kept = assigningSelection;
    assigningSelection = true;
    if (HasFocus) {
        const qint64 start = hasSelectedText() ? selectionStart() : cursorPosition();
        const qint64 length = selectedText().size();
        const qint64 kind = HitTestQOZ(start);
        if (kind != iLastFrameType) {
            dayBeforeDigits.reset();
            zeroTyped = false;
        }
        iLastFrameType = kind;
        const auto [segStart, segLength] = SegmentRangeQOZ(kind);
        if (start != segStart || length != segLength) {
            if (segLength > 0)
                setSelection(static_cast<int>(segStart), static_cast<int>(segLength));
            else
                setCursorPosition(static_cast<int>(segStart));
        }
    } else {
        setCursorPosition(0);
        iLastFrameType = 0;
    }
    assigningSelection = kept;
}

bool DateFieldQOZ::RaiseMouseDown(qint64 x, qint64 y)
{
    if (!HasFocus)
        setFocus(Qt::MouseFocusReason);
    zeroTyped = false;
    const qint64 position = cursorPositionAt(QPoint(static_cast<int>(x), static_cast<int>(y)));
    UpdateDateDisplay(HitTestQOZ(position));
    return true;
}

void DateFieldQOZ::RaiseGotFocus()
{
    UpdateDateDisplay(-1);
}

void DateFieldQOZ::RaiseLostFocus()
{
    UpdateDateDisplay(0);
}

void DateFieldQOZ::RaiseOpen()
{
    setReadOnly(false);
    AcceptTabQOZ = true;
    setAlignment(Qt::AlignRight);
    UpdateDateDisplay(0);
    emit Open();
}

bool DateFieldQOZ::HandleMenuItemQOZ(const QString& itemName)
{
    if (itemName == QLatin1String("EditCut") || itemName == QLatin1String("EditPaste")
        || itemName == QLatin1String("EditClear") || itemName == QLatin1String("EditSelectAll"))
        return true;
    return TextFieldUndo::HandleMenuItemQOZ(itemName);
}

bool DateFieldQOZ::RaiseKeyDown(const QString& key)
{
    ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    bool wasTab = false;
    if (code == 9) {
        if (text().isEmpty())
            return false;
        wasTab = true;
        code = ShiftHeldQOZ() ? 28 : 29;
    }
    if (code == 27 || code == 3 || code == 13)
        return false;
    if (iLastFrameType < SegmentYear || iLastFrameType > SegmentDay) {
        UpdateDateDisplay(0);
        return true;
    }
    const auto at = std::find(FormatDateOrder.begin(), FormatDateOrder.end(), iLastFrameType);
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
    if (isDigitKey(key) && CurrentDate.isValid())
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
    switch (iLastFrameType) {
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
    CurrentDate = QDateTime(QDate(year, month, day), QTime(time.hour(), time.minute(), time.second()));
    UpdateDateDisplay(iLastFrameType);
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
    if (iLastFrameType < SegmentYear || iLastFrameType > SegmentDay) {
        setFocus(Qt::OtherFocusReason);
        UpdateDateDisplay(SegmentDay);
        if (iLastFrameType < SegmentYear || iLastFrameType > SegmentDay)
            return;
    }
    QDateTime stepped;
    if (iLastFrameType == SegmentYear)
        stepped = CurrentDate.addYears(direction);
    else if (iLastFrameType == SegmentMonth)
        stepped = CurrentDate.addMonths(direction);
    else
        stepped = CurrentDate.addDays(direction);
    // The field shows four-digit years only.
    if (stepped.isValid() && stepped.date().year() >= 1 && stepped.date().year() <= 9999)
        CurrentDate = stepped;
    dayBeforeDigits.reset();
    zeroTyped = false;
    emit DateChanged();
    UpdateDateDisplay(iLastFrameType);
}

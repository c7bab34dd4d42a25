#include "CalendarQOZ.h"

#include "ExtensionDate.h"
#include "ExtensionGraphics.h"
#include "ExtensionGraphicsDraw.h"
#include "ExtensionMenu.h"
#include "ProjectImagesWidgets.h"

#include <QAction>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace {

double roundHalfAway(double value)
{
    return std::round(value);
}

// Weekday of a date as 1 Sunday to 7 Saturday.
qint64 weekdayOf(const QDate& date)
{
    return date.dayOfWeek() % 7 + 1;
}

// A date of that year and month with the day clamped to the month's length (29 February of a
// year that has none gives the 28th).
QDate clampedDate(int year, int month, int day)
{
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, std::clamp(day, 1, first.daysInMonth())) : QDate();
}

} // namespace

CalendarQOZ::CalendarQOZ(QWidget* parent)
    : CanvasQOZ(parent)
{
    ChosenDate = QDateTime::currentDateTime();
}

CalendarQOZ::Lang CalendarQOZ::languageQOZ() const
{
    if (Language.compare(QLatin1String("Spanish"), Qt::CaseInsensitive) == 0)
        return Lang::Spanish;
    if (Language.compare(QLatin1String("German"), Qt::CaseInsensitive) == 0)
        return Lang::German;
    if (Language.compare(QLatin1String("French"), Qt::CaseInsensitive) == 0)
        return Lang::French;
    return Lang::English;
}

QString CalendarQOZ::GetMonthName(qint64 month) const
{
    static const char* const english[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    static const char* const spanish[] = {"Enero", "Febrero", "Marcha",     "Abril",   "Puede",     "Junio",
                                          "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    static const char* const german[] = {"Januar", "Februar", "M\u00e4rz",  "April",   "Mag",      "Juni",
                                         "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
    static const char* const french[] = {"Janvier", "F\u00e9vrier", "Mars",      "Avril",   "Peut",     "Juin",
                                         "Juillet", "Ao\u00fbt",    "Septembre", "Octobre", "Novembre", "D\u00e9cembre"};
    if (month < 1 || month > 12)
        return QString();
    switch (languageQOZ()) {
    case Lang::Spanish: return QString::fromUtf8(spanish[month - 1]);
    case Lang::German: return QString::fromUtf8(german[month - 1]);
    case Lang::French: return QString::fromUtf8(french[month - 1]);
    case Lang::English: break;
    }
    return QString::fromUtf8(english[month - 1]);
}

QString CalendarQOZ::GetWeekdayName(qint64 weekday) const
{
    static const char* const english[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const spanish[] = {"Domingo", "Lunes", "Martes", "Mi\u00e9rcoles", "Jueves", "Viernes", "S\u00e1bado"};
    static const char* const german[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    static const char* const french[] = {"Dimanche", "Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi"};
    if (weekday < 1 || weekday > 7)
        return QString();
    switch (languageQOZ()) {
    case Lang::Spanish: return QString::fromUtf8(spanish[weekday - 1]);
    case Lang::German: return QString::fromUtf8(german[weekday - 1]);
    case Lang::French: return QString::fromUtf8(french[weekday - 1]);
    case Lang::English: break;
    }
    return QString::fromUtf8(english[weekday - 1]);
}

QDateTime CalendarQOZ::dayAtMidnight(const QDate& date) const
{
    // Where the clocks skip midnight (a daylight-saving change at 00:00) the day begins at the
    // first moment it has, 01:00; a plain 00:00 there would be no valid time at all. A day the
    // clocks skipped whole gives the first moment after the skip.
    return ExtensionDate::FirstMomentOfDay(date);
}

void CalendarQOZ::Initialize()
{
    const QDate today = QDate::currentDate();
    const int year = InitialYear != 0 ? int(InitialYear) : today.year();
    const int month = InitialMonth >= 1 && InitialMonth <= 12 ? int(InitialMonth) : today.month();
    const int day = InitialDay != 0 ? int(InitialDay) : today.day();
    const QDate initial = clampedDate(year, month, day);
    ChosenDate = dayAtMidnight(initial.isValid() ? initial : today);
    UnitH = qint64(std::floor((width() - 1) / 7.0));
    UnitV = qint64(std::floor((height() - 1) / 8.0));
    resize(int(7 * UnitH + 1), int(8 * UnitV + 1));
}

void CalendarQOZ::SetDate(const std::optional<QDateTime>& date)
{
    const QDateTime fallback = QDateTime::currentDateTime();
    Initialize();
    ChosenDate = date && date->isValid() ? dayAtMidnight(date->date()) : fallback;
    update();
    emit DateChanged();
}

QDateTime CalendarQOZ::GetDate() const
{
    return ChosenDate;
}

QFont CalendarQOZ::textFontQOZ(double size, bool bold) const
{
    return ExtensionGraphics::FontQOZ(TextFont.isEmpty() ? QStringLiteral("System") : TextFont, std::max(1.0, size), bold);
}

qint64 CalendarQOZ::baselineQOZ(const QFont& font, const QString& text, qint64 row, double wrapWidth) const
{
    const qint64 t = qint64(2.0 / 3.0 * ExtensionGraphics::StringHeightQOZ(font, text, wrapWidth));
    return (row - 1) * UnitV + t + qint64(roundHalfAway((UnitV - t) / 2.0));
}

void CalendarQOZ::Paint(QPainter& g)
{
    currentFont = textFontQOZ(double(UnitV - 8), false);
    currentColour = GridColor;
    g.setPen(QPen(GridColor, 1));
    sub_ShowBackMonth(g);
    if (PaintHandler)
        PaintHandler(g);
}

void CalendarQOZ::sub_ShowBackMonth(QPainter& g)
{
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(QRectF(0, 0, ExtensionGraphics::ContextWidthQOZ(g), ExtensionGraphics::ContextHeightQOZ(g)), Qt::transparent);
    g.restore();

    sub_ShowBackTitles(g);

    if (UseBackColor)
        g.fillRect(QRect(0, int(2 * UnitV), int(7 * UnitH), int(6 * UnitV)), BackColor);

    // Values outside 1 to 7 draw as Sunday first.
    const qint64 firstDay = FirstDayOfWeek >= 1 && FirstDayOfWeek <= 7 ? FirstDayOfWeek : 1;
    const QDate first(ChosenDate.date().year(), ChosenDate.date().month(), 1);
    qint64 c = weekdayOf(first) - (firstDay - 1);
    if (c < 1)
        c += 7;
    const QDate start = first.addDays(-(c - 1));
    const QDate today = QDate::currentDate();
    for (int cell = 0; cell < 42; ++cell) {
        const QDate day = start.addDays(cell);
        ArrayDates[cell] = double(dayAtMidnight(day).toSecsSinceEpoch());
        ArrayTextColor[cell] = day.month() == ChosenDate.date().month() ? 0 : 1;
        if (day == today)
            ArrayTextColor[cell] = 2;
    }

    g.save();
    g.setPen(Qt::NoPen);
    g.setRenderHint(QPainter::Antialiasing);
    const double chosenSeconds = double(ChosenDate.toSecsSinceEpoch());
    for (qint64 column = 1; column <= 7; ++column) {
        qint64 weekday = firstDay + column - 1;
        if (weekday > 7)
            weekday -= 7;
        for (qint64 week = 1; week <= 6; ++week) {
            const int cell = int((week - 1) * 7 + (column - 1));
            QColor colour = UseWeekendBackColor && (weekday == 1 || weekday == 7) ? WeekendBackColor : RoundedRowsColor;
            // A day the clocks skipped whole holds the next day's moment, but is not that day.
            if (ShowSelection && ArrayDates[cell] == chosenSeconds && start.addDays(cell) == ChosenDate.date())
                colour = SelectedDayBackColor;
            g.setBrush(colour);
            const double y = double((week + 1) * UnitV);
            const double a = 0.75 * double(UnitH);
            if (Theme == 2) {
                if (column == 1) {
                    g.drawEllipse(QRectF(0, y + 1, a, double(UnitV - 2)));
                    g.drawRect(QRectF(a / 2, y + 1, double(UnitH - qint64(a) / 2), double(UnitV - 2)));
                } else if (column == 7) {
                    g.drawEllipse(QRectF(double(6 * UnitH + UnitH) - a, y + 1, a, double(UnitV - 2)));
                    g.drawRect(QRectF(double(6 * UnitH), y + 1, a, double(UnitV - 2)));
                } else {
                    g.drawRect(QRectF(double((column - 1) * UnitH), y + 1, double(UnitH), double(UnitV - 2)));
                }
            } else {
                g.drawRect(QRectF(double((column - 1) * UnitH), y, double(UnitH), double(UnitV)));
            }
        }
    }
    g.restore();

    g.setPen(QPen(GridColor, 1));
    if (Theme == 1) {
        const int right = int(7 * UnitH);
        const int bottom = int(8 * UnitV);
        g.drawLine(0, 0, 0, bottom);
        g.drawLine(right, 0, right, bottom);
        for (int k = 0; k <= 8; ++k)
            g.drawLine(0, int(k * UnitV), right, int(k * UnitV));
        for (int l = 1; l <= 6; ++l)
            g.drawLine(int(l * UnitH), int(UnitV), int(l * UnitH), bottom);
    }

    currentFont = textFontQOZ(double(UnitV - 8), false);
    for (int cell = 0; cell < 42; ++cell) {
        const qint64 row = cell / 7 + 3;
        const qint64 column = cell % 7 + 1;
        const QDate day = start.addDays(cell); // its own number, also for a day the clocks skipped
        QColor colour = day.month() == ChosenDate.date().month() ? DayTextColor : OOBDayTextColor;
        if (day == today)
            colour = TodayTextColor;
        if (ArrayTextColor[cell] == 1 && !ShowOOBDays)
            continue;
        const QString key = day.toString(QStringLiteral("yyyy-MM-dd"));
        const bool special = dSpecialDates && dSpecialDates->contains(key);
        currentFont.setUnderline(special);
        currentColour = special ? QColor(255, 0, 0) : colour;
        sub_TextInSquareCenter(g, QString::number(day.day()), column, row);
    }
    currentFont.setUnderline(false);
}

void CalendarQOZ::sub_ShowBackTitles(QPainter& g)
{
    g.save();
    g.setCompositionMode(QPainter::CompositionMode_Source);
    g.fillRect(QRect(0, 0, int(7 * UnitH), int(UnitV)), UseBackColor ? BackColor : QColor(Qt::transparent));
    g.fillRect(QRect(0, int(UnitV), int(7 * UnitH), int(UnitV)),
               UseWeekdayHeaderColor ? WeekdayHeaderColor : QColor(Qt::transparent));
    g.restore();

    const bool dark = ExtensionGraphics::IsDarkModeQOZ();
    const QColor titleColour = dark ? palette().color(QPalette::Active, QPalette::WindowText) : TitleTextColor;
    currentColour = titleColour;
    currentFont = textFontQOZ(double(UnitV - 6), true);
    sub_TextInSquareLeft(g, GetMonthName(ChosenDate.date().month()), 1);
    sub_TextInSquareRight(g, QString::number(ChosenDate.date().year()), 1);

    currentFont = textFontQOZ(double(UnitV - 8), false);
    currentColour = titleColour;
    const qint64 firstDay = FirstDayOfWeek >= 1 && FirstDayOfWeek <= 7 ? FirstDayOfWeek : 1;
    for (qint64 column = 1; column <= 7; ++column) {
        qint64 weekday = firstDay + column - 1;
        if (weekday > 7)
            weekday -= 7;
        sub_TextInSquareCenter(g, GetWeekdayName(weekday).left(1), column, 2);
    }
}

void CalendarQOZ::sub_TextInSquareCenter(QPainter& g, const QString& text, qint64 column, qint64 row)
{
    const qint64 y = baselineQOZ(currentFont, text, row, 100);
    const qint64 w = qint64(QFontMetricsF(currentFont).horizontalAdvance(text));
    const qint64 x = (column - 1) * UnitH + qint64(roundHalfAway(UnitH / 2.0)) - qint64(roundHalfAway(w / 2.0));
    g.setFont(currentFont);
    g.setPen(currentColour);
    g.drawText(QPointF(double(x), double(y)), text);
}

void CalendarQOZ::sub_TextInSquareLeft(QPainter& g, const QString& text, qint64 row)
{
    const qint64 y = baselineQOZ(currentFont, text, row, double(width()));
    iMonthRight = qint64(QFontMetricsF(currentFont).horizontalAdvance(text) + 4);
    g.setFont(currentFont);
    g.setPen(currentColour);
    g.drawText(QPointF(4, double(y)), text);
    const PictureQOZ arrow(ProjectImages::imgDownArrow(), ProjectImages::imgDownArrow2x());
    ExtensionGraphics::DrawPictureQOZ(g, arrow, iMonthRight + 2, y - arrow.Pic.height(), ScaleFactorQOZ());
}

void CalendarQOZ::sub_TextInSquareRight(QPainter& g, const QString& text, qint64 row)
{
    const qint64 y = baselineQOZ(currentFont, text, row, 100);
    const qint64 w = qint64(QFontMetricsF(currentFont).horizontalAdvance(text));
    iYearLeft = 7 * UnitH - w - 4;
    g.setFont(currentFont);
    g.setPen(currentColour);
    g.drawText(QPointF(double(iYearLeft), double(y)), text);
    const PictureQOZ arrow(ProjectImages::imgDownArrow(), ProjectImages::imgDownArrow2x());
    ExtensionGraphics::DrawPictureQOZ(g, arrow, iYearLeft - arrow.Pic.width() - 2, y - arrow.Pic.height(),
                                      ScaleFactorQOZ());
}

std::optional<qint64> CalendarQOZ::PopupMenuQOZ(QMenu& menu, const QPoint& screenPoint)
{
    QAction* chosen = menu.exec(screenPoint);
    if (!chosen)
        return std::nullopt;
    return chosen->data().toLongLong();
}

bool CalendarQOZ::MouseDown(qint64 x, qint64 y)
{
    LastClickSetUserDate = false;
    if (UnitH <= 0 || UnitV <= 0)
        return false;
    const qint64 column = qint64(std::floor(double(x) / double(UnitH))) + 1;
    const qint64 row = qint64(std::floor(double(y) / double(UnitV))) + 1;
    const QDate chosen = ChosenDate.date();

    if (row == 1 && x <= iMonthRight) {
        QMenu menu(this);
        for (int m = 1; m <= 12; ++m)
            ExtensionMenu::AppendQOZ(&menu, GetMonthName(m), m, m != chosen.month());
        if (const auto month = PopupMenuQOZ(menu, mapToGlobal(QPoint(0, 0))))
            SetDate(dayAtMidnight(QDate(chosen.year(), int(*month), 1)));
        return true;
    }
    if (row == 1 && x >= iYearLeft) {
        const int year = chosen.year();
        QMenu menu(this);
        ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Next Year"), year + 1);
        ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Previous Year"), year - 1);
        ExtensionMenu::AddSeparatorQOZ(&menu);
        ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Next Decade"), year + 10);
        ExtensionMenu::AppendQOZ(&menu, QStringLiteral("Previous Decade"), year - 10);
        ExtensionMenu::AddSeparatorQOZ(&menu);
        for (int y2 = year - 5; y2 <= year + 5; ++y2)
            ExtensionMenu::AppendQOZ(&menu, QString::number(y2), y2, y2 != year);
        if (const auto chosenYear = PopupMenuQOZ(menu, mapToGlobal(QPoint(int(iYearLeft), 0)))) {
            const QDate date = clampedDate(int(*chosenYear), chosen.month(), chosen.day());
            if (date.isValid())
                SetDate(dayAtMidnight(date));
        }
        return true;
    }
    if (column >= 8 || row < 3 || row >= 9)
        return false;

    const int cell = int((row - 3) * 7 + (column - 1));
    const QDateTime day = QDateTime::fromSecsSinceEpoch(qint64(ArrayDates[cell]));
    if (day.date().month() != chosen.month()) {
        if (!AllowOOBClicks)
            return false;
        if (OOBClick && OOBClick(day))
            return false;
    }
    SetDate(day);
    LastClickSetUserDate = true;
    return true;
}

void CalendarQOZ::MouseUp(qint64 x, qint64 y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    if (LastClickSetUserDate)
        emit UserClickedDate();
}

void CalendarQOZ::MouseDrag(qint64 x, qint64 y)
{
    Q_UNUSED(x)
    Q_UNUSED(y)
}

void CalendarQOZ::Open()
{
    Initialize();
    emit Opened();
    if (OpenHandler)
        OpenHandler();
}

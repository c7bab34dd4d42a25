#pragma once

#include "CanvasQOZ.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QMenu;

// A month calendar drawn on a canvas: a title row with the month name (left) and the year (right),
// each opening a menu; a header row of weekday letters; six weeks of day cells that cover the
// chosen month and fill the weeks with days of the neighbouring months. A press on a day selects
// it; the release then reports UserClickedDate.
class CalendarQOZ : public CanvasQOZ
{
    Q_OBJECT

public:
    explicit CalendarQOZ(QWidget* parent = nullptr);

    QColor GridColor = QColor(0, 0, 0);
    QColor DayTextColor = QColor(0, 0, 0);
    QColor WeekdayHeaderColor = QColor(0, 0, 0);
    QColor WeekendBackColor = QColor(0, 0, 0);
    QColor TodayTextColor = QColor(0, 0, 0);
    QColor SelectedDayBackColor = QColor(0, 0, 0);
    QColor BackColor = QColor(0, 0, 0);
    bool UseBackColor = false;
    QColor TitleTextColor = QColor(0, 0, 0);
    QColor OOBDayTextColor = QColor(0, 0, 0);
    bool UseWeekendBackColor = false;
    bool UseWeekdayHeaderColor = false;
    bool AllowOOBClicks = false;
    bool ShowSelection = false;
    QString TextFont;
    bool ShowOOBDays = false;
    qint64 FirstDayOfWeek = 0;
    QColor RoundedRowsColor = QColor(0, 0, 0);
    qint64 Theme = 0;
    qint64 InitialYear = 0;
    qint64 InitialDay = 0;
    qint64 InitialMonth = 0;
    QString Language;
    // Dates drawn underlined in red: keys "yyyy-MM-dd". Shared with whoever set it.
    std::shared_ptr<QHash<QString, QVariant>> dSpecialDates;

    // Answers a press on a day of a neighbouring month: true keeps the calendar from selecting it.
    std::function<bool(const QDateTime& day)> OOBClick;

    // Selects the date (its day at 00:00, local time), or the current moment when none is given,
    // shows its month, repaints and raises DateChanged.
    virtual void SetDate(const std::optional<QDateTime>& date);
    virtual QDateTime GetDate() const;
    virtual QString GetMonthName(qint64 month) const;
    virtual QString GetWeekdayName(qint64 weekday) const;
    // Takes the date from the initial settings and snaps the size to whole cells.
    virtual void Initialize();

    qint64 UnitH = 0;
    qint64 UnitV = 0;
    // Right edge of the month title's hit area and left edge of the year's, from the last paint.
    qint64 iMonthRight = 0;
    qint64 iYearLeft = 0;
    // The day of each of the 42 cells at 00:00 (seconds since 1970), and 0 shown month, 1 another
    // month, 2 today; both from the last paint.
    double ArrayDates[42] = {};
    qint64 ArrayTextColor[42] = {};

signals:
    void DateChanged();
    void Opened();
    void UserClickedDate();

protected:
    bool LastClickSetUserDate = false;

    // Shows a pop-up menu at a screen point and returns the tag (an integer) of the chosen item, or
    // nothing when it was closed without a choice. Tests answer it without a menu.
    virtual std::optional<qint64> PopupMenuQOZ(QMenu& menu, const QPoint& screenPoint);

    virtual void sub_ShowBackMonth(QPainter& g);

    void Paint(QPainter& g) final;
    bool MouseDown(qint64 x, qint64 y) final;
    void MouseUp(qint64 x, qint64 y) final;
    void MouseDrag(qint64 x, qint64 y) final;
    void Open() final;

private:
    enum class Lang { English, Spanish, German, French };
    Lang languageQOZ() const;
    QFont textFontQOZ(double size, bool bold) const;
    qint64 baselineQOZ(const QFont& font, const QString& text, qint64 row, double wrapWidth) const;
    void sub_ShowBackTitles(QPainter& g);
    void sub_TextInSquareLeft(QPainter& g, const QString& text, qint64 row);
    void sub_TextInSquareRight(QPainter& g, const QString& text, qint64 row);
    void sub_TextInSquareCenter(QPainter& g, const QString& text, qint64 column, qint64 row);
    QDateTime dayAtMidnight(const QDate& date) const;

    QDateTime ChosenDate;
    QFont currentFont;
    QColor currentColour;
};

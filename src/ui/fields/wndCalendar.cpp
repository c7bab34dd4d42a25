#include "wndCalendar.h"

#include "DateFieldQOZ.h"
#include "ExtensionDate.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {

// The grid needs more room than the classic 134 by 145 points to show its month bar and six
// weeks legibly; the margins around it stay as laid out.
constexpr int kCalendarLeft = 9;
constexpr int kCalendarTop = 10;
constexpr int kGroupMargin = 10;

} // namespace

wndCalendar::wndCalendar(QWidget* parent)
    : WindowQOZ(parent, FrameFloating)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A small titled pop-up without buttons that cannot be resized.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Select a Date"));
    IncludeInWindowMenu = false;
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);
    setAutoFillBackground(true);
    CreateControls();
}

wndCalendar::~wndCalendar() = default;

void wndCalendar::CreateControls()
{
    auto* content = new QWidget(this);
    setCentralWidget(content);
    mGrpCalendar = new QGroupBox(content);
    mGrpCalendar->setObjectName(QStringLiteral("grpCalendar"));
    mGrpCalendar->setFlat(false);
    mCalQOZ = new QCalendarWidget(mGrpCalendar);
    mCalQOZ->setObjectName(QStringLiteral("calQOZ"));
    mCalQOZ->setFirstDayOfWeek(Qt::Sunday);
    mCalQOZ->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    mCalQOZ->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    mCalQOZ->setGridVisible(false);
    mCalQOZ->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Keys belong to the picker (Backspace, Delete, Escape), not to the grid.
    mCalQOZ->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : mCalQOZ->findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);

    QPalette grid = mCalQOZ->palette();
    grid.setColor(QPalette::Highlight, QColor(164, 204, 250));
    grid.setColor(QPalette::HighlightedText, Qt::black);
    grid.setColor(QPalette::Base, Qt::white);
    mCalQOZ->setPalette(grid);
    QTextCharFormat weekday;
    weekday.setForeground(QColor(64, 128, 0));
    for (Qt::DayOfWeek day : {Qt::Monday, Qt::Tuesday, Qt::Wednesday, Qt::Thursday, Qt::Friday})
        mCalQOZ->setWeekdayTextFormat(day, weekday);
    QTextCharFormat weekend;
    weekend.setForeground(QColor(64, 128, 0));
    weekend.setBackground(QColor(255, 251, 226));
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday})
        mCalQOZ->setWeekdayTextFormat(day, weekend);
    QTextCharFormat header;
    header.setForeground(QColor(0, 0, 0));
    mCalQOZ->setHeaderTextFormat(header);
    QTextCharFormat today = mCalQOZ->dateTextFormat(QDate::currentDate());
    today.setForeground(QColor(255, 0, 0));
    mCalQOZ->setDateTextFormat(QDate::currentDate(), today);

    const QSize calendar = mCalQOZ->sizeHint().expandedTo(QSize(134, 145));
    mCalQOZ->setGeometry(kCalendarLeft, kCalendarTop, calendar.width(), calendar.height());
    mGrpCalendar->setGeometry(kGroupMargin, kGroupMargin, calendar.width() + 2 * kCalendarLeft,
                              calendar.height() + 2 * kCalendarTop);
    setFixedSize(mGrpCalendar->width() + 2 * kGroupMargin, mGrpCalendar->height() + 2 * kGroupMargin);

    connect(mCalQOZ, &QCalendarWidget::clicked, this, [this] { calQOZ_UserClickedDate(); });
}

void wndCalendar::calQOZ_SetDate(const QDateTime& date)
{
    const QDate day = date.isValid() ? date.date() : QDate::currentDate();
    mCalQOZ->setSelectedDate(day);
    mCalQOZ->setCurrentPage(day.year(), day.month());
}

QDateTime wndCalendar::calQOZ_GetDate() const
{
    // The day's first moment: where the clocks skip midnight, 00:00 is no valid time, and a day
    // skipped whole has none; either way the field would lose its date.
    return ExtensionDate::FirstMomentOfDay(mCalQOZ->selectedDate());
}

void wndCalendar::calQOZ_UserClickedDate()
{
    if (auto* field = qobject_cast<DateFieldQOZ*>(myControl.data()))
        field->SetCurrentDate(calQOZ_GetDate());
    close();
}

void wndCalendar::Open()
{
    SetAnimationStyle(2);
}

void wndCalendar::Deactivate()
{
    close();
}

void wndCalendar::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (auto* field = qobject_cast<DateFieldQOZ*>(myControl.data()))
            field->SetCurrentDate(QDateTime());
        close();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        WindowQOZ::keyPressEvent(e);
    }
}

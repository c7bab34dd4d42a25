#include "CalendarQOZ.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <ctime>

namespace {

// A calendar whose menus the test answers: the item whose text is `choice` is chosen.
class AnsweredCalendar : public CalendarQOZ
{
public:
    using CalendarQOZ::CalendarQOZ;
    QString choice;
    QStringList lastItems;
    QStringList lastDisabled;

protected:
    std::optional<qint64> PopupMenuQOZ(QMenu& menu, const QPoint&) override
    {
        lastItems.clear();
        lastDisabled.clear();
        std::optional<qint64> tag;
        for (QAction* action : menu.actions()) {
            lastItems << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (!action->isEnabled() && !action->isSeparator())
                lastDisabled << action->text();
            if (action->text() == choice && action->isEnabled())
                tag = action->data().toLongLong();
        }
        return tag;
    }
};

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

QDate cellDate(const CalendarQOZ& calendar, int cell)
{
    return QDateTime::fromSecsSinceEpoch(qint64(calendar.ArrayDates[cell])).date();
}

// Runs the rest of a scope in another local time zone.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray& zone)
        : had(qEnvironmentVariableIsSet("TZ")), previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (had)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool had;
    QByteArray previous;
};

} // namespace

class TestCalendarQOZ : public QObject
{
    Q_OBJECT

private:
    QWidget* host = nullptr;
    AnsweredCalendar* calendar = nullptr;

    // The centre of a day cell (row 3 to 8, column 1 to 7).
    QPoint cellCentre(int row, int column) const
    {
        return QPoint(int((column - 1) * calendar->UnitH + calendar->UnitH / 2),
                      int((row - 1) * calendar->UnitV + calendar->UnitV / 2));
    }

private slots:
    void init()
    {
        host = new QWidget;
        host->resize(200, 200);
        calendar = new AnsweredCalendar(host);
        calendar->setGeometry(10, 10, 140, 150);
        calendar->GridColor = QColor(0x666666);
        calendar->DayTextColor = QColor(0x408000);
        calendar->WeekdayHeaderColor = QColor(0xB3B3B3);
        calendar->WeekendBackColor = QColor(0xFFFBE2);
        calendar->TodayTextColor = QColor(0xFF0000);
        calendar->SelectedDayBackColor = QColor(0xA4CCFA);
        calendar->BackColor = QColor(0xE6E6E6);
        calendar->OOBDayTextColor = QColor(0xB3B3B3);
        calendar->UseWeekendBackColor = true;
        calendar->AllowOOBClicks = true;
        calendar->ShowSelection = true;
        calendar->TextFont = QStringLiteral("System");
        calendar->ShowOOBDays = true;
        calendar->FirstDayOfWeek = 1;
        calendar->RoundedRowsColor = QColor(0xE6E6E6);
        calendar->Theme = 2;
        calendar->Language = QStringLiteral("0");
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
    }
    void cleanup() { delete host; }

    void opensSnappedToWholeCells()
    {
        QCOMPARE(calendar->size(), QSize(134, 145));
        QCOMPARE(calendar->UnitH, qint64(19));
        QCOMPARE(calendar->UnitV, qint64(18));
    }

    void gridOfMonth_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDate>("firstCell");
        QTest::addColumn<QDate>("lastCell");
        QTest::newRow("March 2024") << QDate(2024, 3, 15) << 1 << QDate(2024, 2, 25) << QDate(2024, 4, 6);
        QTest::newRow("September 2024") << QDate(2024, 9, 10) << 1 << QDate(2024, 9, 1) << QDate(2024, 10, 12);
        QTest::newRow("September 2024, Monday first") << QDate(2024, 9, 10) << 2 << QDate(2024, 8, 26)
                                                       << QDate(2024, 10, 6);
    }

    void gridOfMonth()
    {
        QFETCH(QDate, date);
        QFETCH(int, firstDay);
        QFETCH(QDate, firstCell);
        QFETCH(QDate, lastCell);
        calendar->FirstDayOfWeek = firstDay;
        calendar->SetDate(QDateTime(date, QTime(0, 0)));
        calendar->grab();
        QCOMPARE(cellDate(*calendar, 0), firstCell);
        QCOMPARE(cellDate(*calendar, 41), lastCell);
        QCOMPARE(calendar->ArrayTextColor[0], qint64(firstCell.month() == date.month() ? 0 : 1));
    }

    void menusChangeMonthAndYear_data()
    {
        QTest::addColumn<bool>("yearMenu");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("next decade") << true << "Next Decade" << QDate(2034, 3, 15);
        QTest::newRow("year from the list") << true << "2022" << QDate(2022, 3, 15);
        QTest::newRow("previous year") << true << "Previous Year" << QDate(2023, 3, 15);
        QTest::newRow("May") << false << "May" << QDate(2024, 5, 1);
        QTest::newRow("closed without choice") << false << "" << QDate(2024, 3, 15);
        QTest::newRow("current month is disabled") << false << "March" << QDate(2024, 3, 15);
    }

    void menusChangeMonthAndYear()
    {
        QFETCH(bool, yearMenu);
        QFETCH(QString, choice);
        QFETCH(QDate, expected);
        calendar->SetDate(day(2024, 3, 15));
        calendar->grab();
        calendar->choice = choice;
        QSignalSpy clicked(calendar, &CalendarQOZ::UserClickedDate);
        const QPoint where = yearMenu ? QPoint(int(calendar->iYearLeft) + 2, 5) : QPoint(6, 5);
        QTest::mouseClick(calendar, Qt::LeftButton, {}, where);
        QCOMPARE(calendar->GetDate(), QDateTime(expected, QTime(0, 0)));
        QCOMPARE(clicked.size(), 0);
        if (yearMenu) {
            QCOMPARE(calendar->lastItems.mid(0, 7),
                     QStringList({"Next Year", "Previous Year", "-", "Next Decade", "Previous Decade", "-", "2019"}));
            QCOMPARE(calendar->lastItems.last(), QStringLiteral("2029"));
            QCOMPARE(calendar->lastDisabled, QStringList({"2024"}));
        } else {
            QCOMPARE(calendar->lastItems.size(), 12);
            QCOMPARE(calendar->lastDisabled, QStringList({"March"}));
        }
    }

    void leapDayInAnotherYear()
    {
        calendar->SetDate(day(2024, 2, 29));
        calendar->grab();
        calendar->choice = QStringLiteral("Next Year");
        QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(int(calendar->iYearLeft) + 2, 5));
        QCOMPARE(calendar->GetDate(), day(2025, 2, 28));
    }

    void pressOnDay()
    {
        calendar->SetDate(day(2024, 3, 15));
        calendar->grab();
        QSignalSpy changed(calendar, &CalendarQOZ::DateChanged);
        QSignalSpy clicked(calendar, &CalendarQOZ::UserClickedDate);
        // Row 4, column 4: Wednesday 6 March.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, cellCentre(4, 4));
        QCOMPARE(calendar->GetDate(), day(2024, 3, 6));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(clicked.size(), 1);
    }

    void pressOnNeighbouringMonth_data()
    {
        QTest::addColumn<bool>("allow");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("allowed") << true << false << QDate(2024, 2, 25);
        QTest::newRow("not allowed") << false << false << QDate(2024, 3, 15);
        QTest::newRow("refused by the owner") << true << true << QDate(2024, 3, 15);
    }

    void pressOnNeighbouringMonth()
    {
        QFETCH(bool, allow);
        QFETCH(bool, refuse);
        QFETCH(QDate, expected);
        calendar->AllowOOBClicks = allow;
        if (refuse)
            calendar->OOBClick = [](const QDateTime&) { return true; };
        calendar->SetDate(day(2024, 3, 15));
        calendar->grab();
        QSignalSpy clicked(calendar, &CalendarQOZ::UserClickedDate);
        QTest::mouseClick(calendar, Qt::LeftButton, {}, cellCentre(3, 1));
        QCOMPARE(calendar->GetDate().date(), expected);
        QCOMPARE(clicked.size(), expected.month() == 2 ? 1 : 0);
    }

    void pressesThatDoNothing_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::newRow("weekday header") << QPoint(30, 27);
        QTest::newRow("closing line at the right") << QPoint(133, 60);
        QTest::newRow("below the last week") << QPoint(30, 144);
    }

    void pressesThatDoNothing()
    {
        QFETCH(QPoint, where);
        calendar->SetDate(day(2024, 3, 15));
        calendar->grab();
        calendar->choice = QStringLiteral("May");
        QSignalSpy changed(calendar, &CalendarQOZ::DateChanged);
        QTest::mouseClick(calendar, Qt::LeftButton, {}, where);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(calendar->GetDate(), day(2024, 3, 15));
    }

    void names()
    {
        calendar->Language = QStringLiteral("german");
        QCOMPARE(calendar->GetMonthName(3), QString::fromUtf8("M\u00e4rz"));
        QCOMPARE(calendar->GetWeekdayName(1), QStringLiteral("Sonntag"));
        calendar->Language = QStringLiteral("Italian");
        QCOMPARE(calendar->GetMonthName(5), QStringLiteral("May"));
        QCOMPARE(calendar->GetMonthName(13), QString());
        QCOMPARE(calendar->GetWeekdayName(0), QString());
        calendar->Language = QStringLiteral("French");
        QCOMPARE(calendar->GetMonthName(8), QString::fromUtf8("Ao\u00fbt"));
    }

    void setDateWithoutDate()
    {
        const QDateTime before = QDateTime::currentDateTime();
        calendar->SetDate(std::nullopt);
        QVERIFY(calendar->GetDate() >= before.addSecs(-1));
        QVERIFY(calendar->GetDate().time() != QTime(0, 0) || before.time() < QTime(0, 0, 2));
    }

    void dayWhoseMidnightIsSkipped_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("start");
        // Summer time began there at midnight: the day starts at 01:00.
        QTest::newRow("Sao Paulo, 4 November 2018") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 4)
                                                    << QTime(1, 0);
        QTest::newRow("Sao Paulo, 5 November 2018") << QByteArray("America/Sao_Paulo") << QDate(2018, 11, 5)
                                                    << QTime(0, 0);
        QTest::newRow("Berlin, 4 November 2018") << QByteArray("Europe/Berlin") << QDate(2018, 11, 4) << QTime(0, 0);
    }

    void dayWhoseMidnightIsSkipped()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, date);
        QFETCH(QTime, start);
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
            QSKIP("The machine has no time zone data");
        LocalZone local(zone);
        calendar->SetDate(QDateTime(date, QTime(12, 0)));
        const QDateTime chosen = calendar->GetDate();
        QVERIFY(chosen.isValid());
        QCOMPARE(chosen.date(), date);
        QCOMPARE(chosen.time(), start);
        // The day's cell holds the same moment, so it shows as selected.
        calendar->grab();
        const auto cell = std::find(std::begin(calendar->ArrayDates), std::end(calendar->ArrayDates),
                                    double(chosen.toSecsSinceEpoch()));
        QVERIFY(cell != std::end(calendar->ArrayDates));
        QCOMPARE(cellDate(*calendar, int(cell - std::begin(calendar->ArrayDates))), date);
    }

    // Samoa skipped 30 December 2011 whole: its cell holds the first moment after the skip, and a
    // press on it chooses that moment, 31 December 00:00.
    void dayTheClocksSkippedWhole_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("expected"); // in UTC
        QTest::newRow("Apia") << QByteArray("Pacific/Apia") << QDateTime(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
        QTest::newRow("UTC") << QByteArray("UTC") << QDateTime(QDate(2011, 12, 30), QTime(0, 0), Qt::UTC);
    }

    void dayTheClocksSkippedWhole()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, expected);
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
            QSKIP("The machine has no time zone data");
        LocalZone local(zone);
        calendar->SetDate(QDateTime(QDate(2011, 12, 29), QTime(12, 0)));
        calendar->grab();
        const double before = double(QDate(2011, 12, 29).startOfDay().toSecsSinceEpoch());
        const auto at29 = std::find(std::begin(calendar->ArrayDates), std::end(calendar->ArrayDates), before);
        QVERIFY(at29 != std::end(calendar->ArrayDates));
        const int cell = int(at29 - std::begin(calendar->ArrayDates)) + 1; // the 30th
        QTest::mouseClick(calendar, Qt::LeftButton, {}, cellCentre(cell / 7 + 3, cell % 7 + 1));
        const QDateTime chosen = calendar->GetDate();
        QVERIFY(chosen.isValid());
        QCOMPARE(chosen.toUTC(), expected);
    }

    // The skipped day's cell still shows its own number, 30, and is not shown as chosen with the
    // 31st: it looks as the 30th does where the day was not skipped.
    void dayTheClocksSkippedWholeLooksAsItsOwnDay()
    {
        const auto cellImage = [this](const QByteArray& zone) {
            LocalZone local(zone);
            calendar->SetDate(QDateTime(QDate(2011, 12, 31), QTime(12, 0)));
            const QImage image = calendar->grab().toImage();
            const double perPixel = image.width() / double(calendar->width());
            // Friday 30 December 2011: row 7, column 6 of the grid beginning on Sunday.
            const QPoint centre = cellCentre(7, 6);
            const QRect cell(int((centre.x() - calendar->UnitH / 2) * perPixel), int((centre.y() - calendar->UnitV / 2) * perPixel),
                             int(calendar->UnitH * perPixel), int(calendar->UnitV * perPixel));
            return image.copy(cell);
        };
        if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/Pacific/Apia")))
            QSKIP("The machine has no time zone data");
        const QImage skipped = cellImage("Pacific/Apia");
        const QImage kept = cellImage("UTC");
        QVERIFY(!kept.isNull());
        QCOMPARE(skipped, kept);
    }

    void specialDateAndScreenshot()
    {
        calendar->dSpecialDates = std::make_shared<QHash<QString, QVariant>>();
        calendar->dSpecialDates->insert(QStringLiteral("2024-03-07"), true);
        calendar->SetDate(day(2024, 3, 15));
        const QImage shot = calendar->grab().toImage();
        // The selected day's cell (Friday 15 March: row 5, column 6) carries the selection colour.
        QCOMPARE(shot.pixelColor(cellCentre(5, 6).x(), int(4 * calendar->UnitV + 2)).rgb(), QColor(0xA4CCFA).rgb());
        calendar->grab().scaled(402, 435).save(QDir::temp().filePath(QStringLiteral("calendar.png")));
    }
};

QTEST_MAIN(TestCalendarQOZ)
#include "tst_CalendarQOZ.moc"

#include "DateFieldQOZ.h"
#include "FileDialogPresenter.h"
#include "LocalZone.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates);  // M/d/yy
const QLocale kGerman(QLocale::German, QLocale::Germany);    // dd.MM.yy
const QLocale kSwedish(QLocale::Swedish, QLocale::Sweden);   // yyyy-MM-dd
const QLocale kUK(QLocale::English, QLocale::UnitedKingdom); // dd/MM/yyyy
const QLocale kJapan(QLocale::Japanese, QLocale::Japan);     // yyyy/MM/dd

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 20, 30));
}

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A window with the date field and a second control to take the focus.
struct Fixture {
    QWidget window;
    DateFieldQOZ* field = new DateFieldQOZ;
    QLineEdit* other = new QLineEdit;

    explicit Fixture(const QLocale& locale, const QDateTime& date)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->SetLocaleQOZ(locale);
        field->SetCurrentDate(date);
        window.show();
        window.activateWindow();
    }
    bool focus()
    {
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        field->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([this] { return field->HasFocus; });
    }
};

// Counts the system beeps the program sounds while it is installed.
struct BeepCounter : FileDialogPresenter {
    int count = 0;
    void beep() override { ++count; }
};

// Keys into the field as a user types them: T Tab, S Shift+Tab, R Right, U Up, D Down, L a click
// into the other control, F the focus back into the field; any other character is typed as it
// stands.
void typeKeys(Fixture& f, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('T'))
            QTest::keyClick(f.field, Qt::Key_Tab);
        else if (c == QLatin1Char('S'))
            QTest::keyClick(f.field, Qt::Key_Backtab, Qt::ShiftModifier);
        else if (c == QLatin1Char('R'))
            QTest::keyClick(f.field, Qt::Key_Right);
        else if (c == QLatin1Char('U'))
            QTest::keyClick(f.field, Qt::Key_Up);
        else if (c == QLatin1Char('D'))
            QTest::keyClick(f.field, Qt::Key_Down);
        else if (c == QLatin1Char('L'))
            QTest::mouseClick(f.other, Qt::LeftButton);
        else if (c == QLatin1Char('F'))
            QVERIFY(f.focus());
        else
            QTest::keyClicks(f.field, QString(c));
    }
}

// The columns of a table that typeOnADayInZone runs.
void addDayInZoneColumns()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("startDay");
    QTest::addColumn<QTime>("startTime");
    QTest::addColumn<int>("rights"); // Right presses from the month (US order: month, day, year)
    QTest::addColumn<QString>("keys"); // as typeKeys takes them
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QTime>("time");
}

// Runs a row of a table of zone, start day and time, Right presses, keys and the day and time then held:
// the field shows the day held, and a midnight the day skips gives the day's first moment.
void typeOnADayInZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, startDay);
    QFETCH(QTime, startTime);
    QFETCH(int, rights);
    QFETCH(QString, keys);
    QFETCH(QDate, day);
    QFETCH(QTime, time);
    const TestSupport::LocalZone inZone(zone);
    const QDateTime start(startDay, startTime);
    QVERIFY(start.isValid());
    Fixture f(kUS, start);
    QVERIFY(f.focus());
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.field, Qt::Key_Right);
    typeKeys(f, keys);
    const QDateTime held = f.field->GetCurrentDate();
    QVERIFY2(held.isValid(), qPrintable(f.field->text()));
    QCOMPARE(held.date(), day);
    QCOMPARE(held.time(), time);
    QCOMPARE(f.field->text(), kUS.toString(day, QStringLiteral("M/d/yyyy")));
    if (time == QTime(1, 0) && startTime <= QTime(0, 0))
        QCOMPARE(held, day.startOfDay());
}

} // namespace

class tst_DateFieldQOZ : public QObject
{
    Q_OBJECT

private slots:
    void formatFromLocale_data();
    void formatFromLocale();
    void layoutByRegion();
    void segmentsMoveInDisplayOrder();
    void hitTestOnSeparator();
    void digitEntry_data();
    void digitEntry();
    void digitRunKeepsOriginalDay();
    void typedDayStaysThroughTheVisit_data();
    void typedDayStaysThroughTheVisit();
    void separatorEndsTheSegment_data();
    void separatorEndsTheSegment();
    void digitsOnADayWhoseClockSkips_data();
    void digitsOnADayWhoseClockSkips();
    void dayTheClocksSkippedWhole_data();
    void dayTheClocksSkippedWhole();
    void stepsGoToTheDaysTheZoneHas_data();
    void stepsGoToTheDaysTheZoneHas();
    void zeroPairsWithTheNextDigit_data();
    void zeroPairsWithTheNextDigit();
    void yearDigitsAnnounceEachYear();
    void stepping_data();
    void stepping();
    void stepWithoutSegmentTakesFocus();
    void clickSelectsSegment();
    void noDate();
    void valueIsCopied();
    void lettersAndEditCommandsChangeNothing();
    void undoTakesTheDateBack_data();
    void undoTakesTheDateBack();
    void contextMenuEditsNoText();
    void valueSetBeforeShowingStays();
    void look();
};

void tst_DateFieldQOZ::formatFromLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("ordering");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("zeroDay");
    QTest::addColumn<bool>("zeroMonth");
    QTest::newRow("US") << kUS << "0" << "/" << false << false;
    QTest::newRow("German") << kGerman << "1" << "." << true << true;
    QTest::newRow("Swedish") << kSwedish << "2" << "-" << true << true;
}

void tst_DateFieldQOZ::formatFromLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, ordering);
    QFETCH(QString, separator);
    QFETCH(bool, zeroDay);
    QFETCH(bool, zeroMonth);
    const RegionalDateFormatQOZ f = DateFieldQOZ::DateFormatFromLocale(locale);
    QCOMPARE(f.ordering, ordering);
    QCOMPARE(f.separator, separator);
    QCOMPARE(f.leadingZeroDay, zeroDay);
    QCOMPARE(f.leadingZeroMonth, zeroMonth);
}

void tst_DateFieldQOZ::layoutByRegion()
{
    Fixture us(kUS, at(2024, 3, 5));
    QCOMPARE(us.field->text(), QStringLiteral("3/5/2024"));
    QCOMPARE(us.field->SegmentRangeQOZ(DateFieldQOZ::SegmentMonth), qMakePair(qint64(0), qint64(1)));
    QCOMPARE(us.field->SegmentRangeQOZ(DateFieldQOZ::SegmentDay), qMakePair(qint64(2), qint64(1)));
    QCOMPARE(us.field->SegmentRangeQOZ(DateFieldQOZ::SegmentYear), qMakePair(qint64(4), qint64(4)));
    QVERIFY(us.focus());
    QCOMPARE(us.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentMonth));
    QCOMPARE(us.field->selectedText(), QStringLiteral("3"));

    Fixture iso(kSwedish, at(7, 3, 5));
    QCOMPARE(iso.field->text(), QStringLiteral("0007-03-05"));
    QVERIFY(iso.focus());
    QCOMPARE(iso.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentYear));
}

void tst_DateFieldQOZ::segmentsMoveInDisplayOrder()
{
    Fixture f(kGerman, at(2024, 3, 5));
    QCOMPARE(f.field->text(), QStringLiteral("05.03.2024"));
    QVERIFY(f.focus());
    QCOMPARE(f.field->selectionStart(), 0);
    QCOMPARE(f.field->selectedText(), QStringLiteral("05"));
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->selectionStart(), 3);
    QCOMPARE(f.field->selectedText(), QStringLiteral("03"));
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->selectionStart(), 6);
    QCOMPARE(f.field->selectedText(), QStringLiteral("2024"));
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentYear));
    QTest::keyClick(f.field, Qt::Key_Left);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentMonth));
    // Tab walks on, and leaves the field from the last segment.
    QTest::keyClick(f.field, Qt::Key_Tab);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentYear));
    QTest::keyClick(f.field, Qt::Key_Tab);
    QTRY_VERIFY(f.other->hasFocus());
    QVERIFY(!f.field->HasFocus);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(0));
    QCOMPARE(f.field->selectedText(), QString());
}

void tst_DateFieldQOZ::hitTestOnSeparator()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(f.focus());
    f.field->setCursorPosition(1); // the separator after the month
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentMonth));
    QCOMPARE(f.field->selectedText(), QStringLiteral("3"));
    f.field->setCursorPosition(3);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentDay));
    f.field->setCursorPosition(8);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentYear));
    QCOMPARE(f.field->selectedText(), QStringLiteral("2024"));
}

void tst_DateFieldQOZ::digitEntry_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("rights"); // Right presses from the month (US order: month, day, year)
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day 5 then 1") << at(2024, 3, 5) << 1 << "1" << QDate(2024, 3, 1);
    QTest::newRow("day 5 then 1 2") << at(2024, 3, 5) << 1 << "12" << QDate(2024, 3, 12);
    // "30" is the day typed, shown as February's last day.
    QTest::newRow("day 3 then 0 is 30, cut to February") << at(2023, 2, 3) << 1 << "0" << QDate(2023, 2, 28);
    QTest::newRow("31 January, month 4") << at(2024, 1, 31) << 0 << "4" << QDate(2024, 4, 30);
    QTest::newRow("15 October, month 0") << at(2024, 10, 15) << 0 << "0" << QDate(2024, 1, 15);
    QTest::newRow("29 February, year 5") << at(2024, 2, 29) << 2 << "5" << QDate(245, 2, 28);
    QTest::newRow("year 1999") << at(2024, 3, 5) << 2 << "1999" << QDate(1999, 3, 5);
    QTest::newRow("year 0000") << at(2024, 3, 5) << 2 << "0000" << QDate(1, 3, 5);
    // The day the field held is kept through a run of month or year digits.
    QTest::newRow("31 January, month 1 2") << at(2024, 1, 31) << 0 << "12" << QDate(2024, 12, 31);
    QTest::newRow("29 February, year 2028") << at(2024, 2, 29) << 2 << "2028" << QDate(2028, 2, 29);
    QTest::newRow("31 March, month 2 then 5") << at(2024, 3, 31) << 0 << "25" << QDate(2024, 5, 31);
    // A 0 that stands as 1 pairs with the next digit, not with the 1 shown.
    QTest::newRow("25 December, day 0 1") << at(2026, 12, 25) << 1 << "01" << QDate(2026, 12, 1);
    QTest::newRow("25 December, day 0 5") << at(2026, 12, 25) << 1 << "05" << QDate(2026, 12, 5);
    QTest::newRow("25 December, month 0 1") << at(2026, 12, 25) << 0 << "01" << QDate(2026, 1, 25);
    QTest::newRow("day 2 8") << at(2024, 3, 5) << 1 << "28" << QDate(2024, 3, 28);
    QTest::newRow("31-day month, day 4 5") << at(2024, 3, 5) << 1 << "45" << QDate(2024, 3, 5);
}

void tst_DateFieldQOZ::digitEntry()
{
    QFETCH(QDateTime, start);
    QFETCH(int, rights);
    QFETCH(QString, digits);
    QFETCH(QDate, expected);
    Fixture f(kUS, start);
    QVERIFY(f.focus());
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.field, Qt::Key_Right);
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    QTest::keyClicks(f.field, digits);
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
    QCOMPARE(f.field->GetCurrentDate().time(), QTime(10, 20, 30));
    QCOMPARE(changed.count(), digits.size());
}

// Typing a day whose midnight the clocks skip (Santiago, 8 September 2024) gives that day's first
// moment, as the calendar does; a time held that the day skips becomes the first moment after it,
// and one the day has is kept. The arrow keys step as they did.
void tst_DateFieldQOZ::digitsOnADayWhoseClockSkips_data()
{
    addDayInZoneColumns();
    const QByteArray santiago("America/Santiago");
    QTest::newRow("midnight, day 08") << santiago << QDate(2024, 9, 1) << QTime(0, 0) << 1 << "08" << QDate(2024, 9, 8)
                                      << QTime(1, 0);
    QTest::newRow("midnight, day 09") << santiago << QDate(2024, 9, 1) << QTime(0, 0) << 1 << "09" << QDate(2024, 9, 9)
                                      << QTime(0, 0);
    QTest::newRow("00:30, day 08") << santiago << QDate(2024, 9, 1) << QTime(0, 30) << 1 << "08" << QDate(2024, 9, 8)
                                   << QTime(1, 0);
    QTest::newRow("00:59:59, day 08") << santiago << QDate(2024, 9, 1) << QTime(0, 59, 59) << 1 << "08"
                                      << QDate(2024, 9, 8) << QTime(1, 0);
    QTest::newRow("a time the day has, day 08") << santiago << QDate(2024, 9, 1) << QTime(10, 20, 30) << 1 << "08"
                                                << QDate(2024, 9, 8) << QTime(10, 20, 30);
    QTest::newRow("midnight, month 9") << santiago << QDate(2024, 8, 8) << QTime(0, 0) << 0 << "9" << QDate(2024, 9, 8)
                                       << QTime(1, 0);
    QTest::newRow("midnight, year 2024") << santiago << QDate(2023, 9, 8) << QTime(0, 0) << 2 << "2024"
                                         << QDate(2024, 9, 8) << QTime(1, 0);
    // A skip in the middle of the night.
    QTest::newRow("Berlin 02:30, day 31") << QByteArray("Europe/Berlin") << QDate(2024, 3, 1) << QTime(2, 30) << 1 << "31"
                                          << QDate(2024, 3, 31) << QTime(3, 0);
    QTest::newRow("Berlin 02:30, day 30") << QByteArray("Europe/Berlin") << QDate(2024, 3, 1) << QTime(2, 30) << 1 << "30"
                                          << QDate(2024, 3, 30) << QTime(2, 30);
    // The arrow keys, as before: Qt's own step over the skip.
    const QDateTime before = [] {
        const TestSupport::LocalZone zone("America/Santiago");
        return QDateTime(QDate(2024, 9, 7), QTime(0, 30)).addDays(1);
    }();
    QTest::newRow("00:30, up arrow") << santiago << QDate(2024, 9, 7) << QTime(0, 30) << 1 << "U" << before.date()
                                     << before.time();
}

void tst_DateFieldQOZ::digitsOnADayWhoseClockSkips()
{
    typeOnADayInZone();
}

// A day the clocks skipped whole (Samoa, 30 December 2011) has no moment: digits or a step onto it
// give the first moment after the skip, 31 December 00:00, and the field keeps a date.
void tst_DateFieldQOZ::dayTheClocksSkippedWhole_data()
{
    addDayInZoneColumns();
    const QByteArray apia("Pacific/Apia");
    const QTime noon(12, 0);
    QTest::newRow("Apia, day 30") << apia << QDate(2011, 12, 29) << noon << 1 << "30" << QDate(2011, 12, 31) << QTime(0, 0);
    QTest::newRow("Apia, month 12") << apia << QDate(2011, 11, 30) << noon << 0 << "12" << QDate(2011, 12, 31)
                                    << QTime(0, 0);
    QTest::newRow("Apia, year 2011") << apia << QDate(2010, 12, 30) << noon << 2 << "2011" << QDate(2011, 12, 31)
                                     << QTime(0, 0);
    QTest::newRow("Apia, up from 00:00") << apia << QDate(2011, 12, 29) << QTime(0, 0) << 1 << "U" << QDate(2011, 12, 31)
                                         << QTime(0, 0);
    QTest::newRow("Apia, up from noon") << apia << QDate(2011, 12, 29) << noon << 1 << "U" << QDate(2011, 12, 31) << noon;
    QTest::newRow("Apia, month up") << apia << QDate(2011, 11, 30) << QTime(0, 0) << 0 << "U" << QDate(2011, 12, 31)
                                    << QTime(0, 0);
    // As before.
    QTest::newRow("Apia, day 31") << apia << QDate(2011, 12, 29) << noon << 1 << "31" << QDate(2011, 12, 31) << noon;
    QTest::newRow("Apia, down from 31") << apia << QDate(2011, 12, 31) << noon << 1 << "D" << QDate(2011, 12, 29) << noon;
    QTest::newRow("UTC, day 30") << QByteArray("UTC") << QDate(2011, 12, 29) << noon << 1 << "30" << QDate(2011, 12, 30)
                                 << noon;
    const QByteArray tehran("Asia/Tehran");
    QTest::newRow("Tehran, day 22") << tehran << QDate(2021, 3, 21) << QTime(0, 0) << 1 << "22" << QDate(2021, 3, 22)
                                    << QTime(1, 0);
    QTest::newRow("Tehran, month 3") << tehran << QDate(2021, 2, 22) << QTime(0, 0) << 0 << "3" << QDate(2021, 3, 22)
                                     << QTime(1, 0);
    QTest::newRow("Tehran, year 2021") << tehran << QDate(2020, 3, 22) << QTime(0, 0) << 2 << "2021" << QDate(2021, 3, 22)
                                       << QTime(1, 0);
    const QByteArray saoPaulo("America/Sao_Paulo");
    QTest::newRow("Sao Paulo, day 04") << saoPaulo << QDate(2018, 11, 1) << QTime(0, 0) << 1 << "04" << QDate(2018, 11, 4)
                                       << QTime(1, 0);
}

void tst_DateFieldQOZ::dayTheClocksSkippedWhole()
{
    typeOnADayInZone();
}

// Up and Down on the day go to the next and the previous day the zone has, stepping over a day its
// clocks skipped whole, the time of day kept, so that Down after Up comes back; every other step is
// Qt's own (a time the day skips, a month or a year onto the missing day). Under British settings,
// from the day segment, each gesture in turn (T Tab to the next segment, U Up, D Down, digits) and
// the date and time held after it.
void tst_DateFieldQOZ::stepsGoToTheDaysTheZoneHas_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start"); // made in the zone: the day and time of day
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QStringList>("held"); // "dd/MM/yyyy HH:mm" after each gesture
    const auto row = [](const char* name, const char* zone, const QDate& day, const QTime& time,
                        const QStringList& gestures, const QStringList& held) {
        QTest::newRow(name) << QByteArray(zone) << QDateTime(day, time) << gestures << held;
    };
    const QTime noon(12, 0);
    const QDate apia29(2011, 12, 29);
    // Samoa skipped 30 December 2011.
    row("Apia, U D", "Pacific/Apia", apia29, noon, {"U", "D"}, {"31/12/2011 12:00", "29/12/2011 12:00"});
    row("Apia, U D D", "Pacific/Apia", apia29, noon, {"U", "D", "D"},
        {"31/12/2011 12:00", "29/12/2011 12:00", "28/12/2011 12:00"});
    row("Apia, D U from 31", "Pacific/Apia", QDate(2011, 12, 31), noon, {"D", "U"},
        {"29/12/2011 12:00", "31/12/2011 12:00"});
    row("Apia, 30 D U U", "Pacific/Apia", apia29, noon, {"30", "D", "U", "U"},
        {"31/12/2011 00:00", "29/12/2011 00:00", "31/12/2011 00:00", "01/01/2012 00:00"});
    row("Apia, U U D D from 28", "Pacific/Apia", QDate(2011, 12, 28), noon, {"U", "U", "D", "D"},
        {"29/12/2011 12:00", "31/12/2011 12:00", "29/12/2011 12:00", "28/12/2011 12:00"});
    row("Apia, U from 00:00, D", "Pacific/Apia", apia29, QTime(0, 0), {"U", "D"},
        {"31/12/2011 00:00", "29/12/2011 00:00"});
    // Digits after a step pair with the day shown.
    row("Apia, U then 28", "Pacific/Apia", apia29, noon, {"U", "28"}, {"31/12/2011 12:00", "28/12/2011 12:00"});
    // The month and the year step as Qt's date arithmetic does, on in their direction and back.
    row("Apia, month U D", "Pacific/Apia", QDate(2011, 11, 30), noon, {"T", "U", "D"},
        {"30/11/2011 12:00", "31/12/2011 12:00", "30/11/2011 12:00"});
    row("Apia, month D", "Pacific/Apia", QDate(2012, 1, 30), noon, {"T", "D"},
        {"30/01/2012 12:00", "29/12/2011 12:00"});
    row("Apia, year U", "Pacific/Apia", QDate(2010, 12, 30), noon, {"TT", "U"},
        {"30/12/2010 12:00", "31/12/2011 12:00"});
    // Kiribati's Line Islands skipped 31 December 1994, Kwajalein 21 August 1993.
    row("Kiritimati, U D", "Pacific/Kiritimati", QDate(1994, 12, 30), noon, {"U", "D"},
        {"01/01/1995 12:00", "30/12/1994 12:00"});
    row("Kwajalein, U D", "Pacific/Kwajalein", QDate(1993, 8, 20), noon, {"U", "D"},
        {"22/08/1993 12:00", "20/08/1993 12:00"});
    // A zone that has every day.
    row("UTC, U D", "UTC", apia29, noon, {"U", "D"}, {"30/12/2011 12:00", "29/12/2011 12:00"});
    row("UTC, 30 D U", "UTC", apia29, noon, {"30", "D", "U"},
        {"30/12/2011 12:00", "29/12/2011 12:00", "30/12/2011 12:00"});
    row("UTC, U over the year", "UTC", QDate(2024, 12, 31), noon, {"U"}, {"01/01/2025 12:00"});
    row("UTC, U past 9999", "UTC", QDate(9999, 12, 31), noon, {"U"}, {"31/12/9999 12:00"});
    row("UTC, D before year 1", "UTC", QDate(1, 1, 1), noon, {"D"}, {"01/01/0001 12:00"});
    // A day whose clocks skip an hour: Qt's own step onto the time skipped.
    row("Santiago 00:30, U D", "America/Santiago", QDate(2024, 9, 7), QTime(0, 30), {"U", "D"},
        {"08/09/2024 01:30", "07/09/2024 01:30"});
    row("Santiago, 08 D U", "America/Santiago", QDate(2024, 9, 1), QTime(0, 0), {"08", "D", "U"},
        {"08/09/2024 01:00", "07/09/2024 01:00", "08/09/2024 01:00"});
    row("Berlin 02:30, U D", "Europe/Berlin", QDate(2024, 3, 30), QTime(2, 30), {"U", "D"},
        {"31/03/2024 03:30", "30/03/2024 03:30"});
    row("Berlin, 31 D U", "Europe/Berlin", QDate(2024, 3, 1), QTime(2, 30), {"31", "D", "U"},
        {"31/03/2024 03:00", "30/03/2024 03:00", "31/03/2024 03:00"});
}

void tst_DateFieldQOZ::stepsGoToTheDaysTheZoneHas()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(QStringList, gestures);
    QFETCH(QStringList, held);
    const TestSupport::LocalZone inZone(zone);
    const QDateTime startInZone(start.date(), start.time());
    QVERIFY(startInZone.isValid());
    Fixture f(kUK, startInZone);
    QVERIFY(f.focus());
    QStringList after;
    for (const QString& gesture : gestures) {
        QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
        typeKeys(f, gesture);
        const QDateTime now = f.field->GetCurrentDate();
        after << now.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        // The field shows the day it holds, one change for each step.
        QCOMPARE(f.field->text(), now.toString(QStringLiteral("dd/MM/yyyy")));
        if (gesture == QLatin1String("U") || gesture == QLatin1String("D"))
            QCOMPARE(changed.count(), 1);
    }
    QCOMPARE(after, held);
}

void tst_DateFieldQOZ::digitRunKeepsOriginalDay()
{
    Fixture f(kUS, at(2024, 3, 31));
    QVERIFY(f.focus());
    QTest::keyClicks(f.field, QStringLiteral("2")); // 32 is no month: February, day 29
    QCOMPARE(f.field->GetCurrentDate().date(), QDate(2024, 2, 29));
    // Leaving the segment ends the run: the day now held is 29.
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClick(f.field, Qt::Key_Left);
    QTest::keyClicks(f.field, QStringLiteral("3"));
    QCOMPARE(f.field->GetCurrentDate().date(), QDate(2024, 3, 29));
}

void tst_DateFieldQOZ::typedDayStaysThroughTheVisit_data()
{
    // Typing begins in the first segment of the locale's order.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("beeps");
    QTest::newRow("29, 02, 2024 over 1973") << kUK << QDate(1973, 9, 9) << "29T02T2024" << QDate(2024, 2, 29)
                                            << "29/02/2024" << 0;
    QTest::newRow("31, 03, 2023 over February") << kUK << QDate(2023, 2, 15) << "31T03T2023" << QDate(2023, 3, 31)
                                                << "31/03/2023" << 0;
    QTest::newRow("German 30, 04, 2023") << kGerman << QDate(2023, 2, 15) << "30T04T2023" << QDate(2023, 4, 30)
                                         << "30.04.2023" << 0;
    QTest::newRow("US 02, 29, 2024 over 1973") << kUS << QDate(1973, 9, 9) << "02T29T2024" << QDate(2024, 2, 29)
                                               << "2/29/2024" << 0;
    QTest::newRow("31 cut while shown") << kUK << QDate(2023, 2, 15) << "31" << QDate(2023, 2, 28) << "28/02/2023" << 0;
    // Later digits pair with the 31 typed, not with the 28 shown.
    QTest::newRow("31 then 0") << kUK << QDate(2023, 2, 15) << "310" << QDate(2023, 2, 10) << "10/02/2023" << 0;
    QTest::newRow("back with Shift+Tab, 31 kept") << kUK << QDate(2023, 2, 15) << "31T02T2023S03" << QDate(2023, 3, 31)
                                                  << "31/03/2023" << 0;
    // Leaving while the day typed is still cut keeps the month's last day, with a beep.
    QTest::newRow("left by Tab, cut") << kUK << QDate(2023, 2, 15) << "31T02T2023T" << QDate(2023, 2, 28)
                                      << "28/02/2023" << 1;
    QTest::newRow("left by Tab, cut, from January") << kUK << QDate(2023, 1, 10) << "31T02T2023T" << QDate(2023, 2, 28)
                                                    << "28/02/2023" << 1;
    QTest::newRow("left by a click, cut") << kUK << QDate(2023, 2, 15) << "31T02T2023L" << QDate(2023, 2, 28)
                                          << "28/02/2023" << 1;
    QTest::newRow("left by Shift+Tab, cut") << kUK << QDate(2023, 3, 15) << "31T04SS" << QDate(2023, 4, 30)
                                            << "30/04/2023" << 1;
    QTest::newRow("left by Shift+Tab, fits") << kUK << QDate(2023, 2, 15) << "31T03SS" << QDate(2023, 3, 31)
                                             << "31/03/2023" << 0;
    // A new visit, or a step, forgets the day typed.
    QTest::newRow("cut, left, back") << kUK << QDate(2023, 2, 15) << "31LFT03" << QDate(2023, 3, 28) << "28/03/2023" << 1;
    QTest::newRow("cut, stepped") << kUK << QDate(2023, 2, 15) << "31T02UT2023" << QDate(2023, 3, 28) << "28/03/2023"
                                  << 0;
    // As before.
    QTest::newRow("15, 06, 2025") << kUK << QDate(2024, 1, 10) << "15T06T2025T" << QDate(2025, 6, 15) << "15/06/2025"
                                  << 0;
    QTest::newRow("Japanese 2024, 02, 29") << kJapan << QDate(1973, 9, 9) << "2024T02T29T" << QDate(2024, 2, 29)
                                           << "2024/02/29" << 0;
    QTest::newRow("45 in the day") << kUK << QDate(2024, 3, 5) << "45" << QDate(2024, 3, 5) << "05/03/2024" << 0;
    QTest::newRow("13 in the month") << kUK << QDate(2024, 5, 5) << "T13" << QDate(2024, 3, 5) << "05/03/2024" << 0;
    QTest::newRow("held day not given back") << kUK << QDate(2024, 3, 31) << "T2RS3" << QDate(2024, 3, 29)
                                             << "29/03/2024" << 0;
    QTest::newRow("held day, left cut") << kUK << QDate(2024, 3, 31) << "T2TT" << QDate(2024, 2, 29) << "29/02/2024" << 0;
}

void tst_DateFieldQOZ::typedDayStaysThroughTheVisit()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, held);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(QString, shown);
    QFETCH(int, beeps);
    const auto beeper = std::make_shared<BeepCounter>();
    const auto restore = qScopeGuard([previous = FileDialogPresenter::install(beeper)] { FileDialogPresenter::install(previous); });
    Fixture f(locale, QDateTime(held, QTime(10, 20, 30)));
    QVERIFY(f.focus());
    typeKeys(f, keys);
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
    QCOMPARE(f.field->GetCurrentDate().time(), QTime(10, 20, 30));
    QCOMPARE(f.field->text(), shown);
    QCOMPARE(beeper->count, beeps);
}

void tst_DateFieldQOZ::separatorEndsTheSegment_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("held");
    QTest::addColumn<int>("rights"); // from the first segment of the locale's order
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("shown");
    QTest::newRow("US 12/1/2026 from the month") << kUS << QDate(2027, 1, 5) << 0 << "12/1/2026" << QDate(2026, 12, 1)
                                                 << "12/1/2026";
    QTest::newRow("US 2/9/2027 over January's 1") << kUS << QDate(2027, 1, 12) << 0 << "2/9/2027" << QDate(2027, 2, 9)
                                                  << "2/9/2027";
    QTest::newRow("US from the day") << kUS << QDate(2027, 1, 5) << 1 << "12/2026" << QDate(2026, 1, 12)
                                     << "1/12/2026";
    QTest::newRow("US month cut to its last day") << kUS << QDate(2027, 1, 31) << 0 << "2/" << QDate(2027, 2, 28)
                                                  << "2/28/2027";
    QTest::newRow("US separator alone moves on") << kUS << QDate(2027, 1, 5) << 0 << "/7" << QDate(2027, 1, 7)
                                                 << "1/7/2027";
    QTest::newRow("UK 9/2/2024") << kUK << QDate(2027, 1, 12) << 0 << "9/2/2024" << QDate(2024, 2, 9) << "09/02/2024";
    QTest::newRow("German 01.12.2026") << kGerman << QDate(2027, 1, 5) << 0 << "01.12.2026" << QDate(2026, 12, 1)
                                       << "01.12.2026";
    QTest::newRow("German 5.1.2027 over the 12th") << kGerman << QDate(2026, 12, 12) << 0 << "5.1.2027"
                                                   << QDate(2027, 1, 5) << "05.01.2027";
    QTest::newRow("Japanese 2027/2/9") << kJapan << QDate(2027, 1, 12) << 0 << "2027/2/9" << QDate(2027, 2, 9)
                                       << "2027/02/09";
    QTest::newRow("Swedish 2026-3-4") << kSwedish << QDate(2027, 1, 12) << 0 << "2026-3-4" << QDate(2026, 3, 4)
                                      << "2026-03-04";
    // As before: the separator on the last segment, another mark, and digits without a separator.
    QTest::newRow("US year, separator") << kUS << QDate(2027, 1, 5) << 2 << "2026/" << QDate(2026, 1, 5) << "1/5/2026";
    QTest::newRow("German, a slash") << kGerman << QDate(2027, 1, 5) << 0 << "1/2" << QDate(2027, 1, 12)
                                     << "12.01.2027";
    QTest::newRow("US 12 alone") << kUS << QDate(2027, 1, 5) << 0 << "12" << QDate(2027, 12, 5) << "12/5/2027";
    QTest::newRow("US 12, Tab, 1, Tab, 2026") << kUS << QDate(2027, 1, 5) << 0 << "12T1T2026" << QDate(2026, 12, 1)
                                              << "12/1/2026";
}

void tst_DateFieldQOZ::separatorEndsTheSegment()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, held);
    QFETCH(int, rights);
    QFETCH(QString, keys);
    QFETCH(QDate, expected);
    QFETCH(QString, shown);
    Fixture f(locale, QDateTime(held, QTime(10, 20, 30)));
    QVERIFY(f.focus());
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.field, Qt::Key_Right);
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    typeKeys(f, keys);
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
    QCOMPARE(f.field->GetCurrentDate().time(), QTime(10, 20, 30));
    QCOMPARE(f.field->text(), shown);
    QVERIFY(f.field->HasFocus);
    QVERIFY(changed.count() >= 1);
}

void tst_DateFieldQOZ::zeroPairsWithTheNextDigit_data()
{
    // German order: day, month, year, with leading zeros; the field holds 25 December 2026.
    QTest::addColumn<bool>("month");
    QTest::addColumn<QString>("between"); // what happens after the 0
    QTest::addColumn<QString>("digits");  // typed after it
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day 0 1") << false << "" << "1" << QDate(2026, 12, 1);
    QTest::newRow("day 0 5") << false << "" << "5" << QDate(2026, 12, 5);
    QTest::newRow("day 0 0 7") << false << "" << "07" << QDate(2026, 12, 7);
    QTest::newRow("month 0 1") << true << "" << "1" << QDate(2026, 1, 25);
    QTest::newRow("month 0 9") << true << "" << "9" << QDate(2026, 9, 25);
    // Moving away and back, a click, a step or a new date forget the 0: the digit pairs with
    // what the field shows.
    QTest::newRow("moved") << false << "move" << "5" << QDate(2026, 12, 15);
    QTest::newRow("clicked") << false << "click" << "5" << QDate(2026, 12, 15);
    QTest::newRow("stepped") << false << "step" << "5" << QDate(2026, 12, 25);
    QTest::newRow("new date") << false << "date" << "1" << QDate(2026, 12, 31);
}

void tst_DateFieldQOZ::zeroPairsWithTheNextDigit()
{
    QFETCH(bool, month);
    QFETCH(QString, between);
    QFETCH(QString, digits);
    QFETCH(QDate, expected);
    Fixture f(kGerman, at(2026, 12, 25));
    QVERIFY(f.focus());
    if (month)
        QTest::keyClick(f.field, Qt::Key_Right);
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    QTest::keyClicks(f.field, QStringLiteral("0"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(month ? f.field->GetCurrentDate().date().month() : f.field->GetCurrentDate().date().day(), 1);
    if (between == QLatin1String("move")) {
        QTest::keyClick(f.field, Qt::Key_Right);
        QTest::keyClick(f.field, Qt::Key_Left);
    } else if (between == QLatin1String("click")) {
        // Left of the right-aligned text: the first segment, the day.
        QTest::mouseClick(f.field, Qt::LeftButton, Qt::NoModifier, QPoint(3, f.field->height() / 2));
        QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentDay));
    } else if (between == QLatin1String("step")) {
        QTest::keyClick(f.field, Qt::Key_Up);
    } else if (between == QLatin1String("date")) {
        f.field->SetCurrentDate(at(2026, 12, 3));
    }
    QCOMPARE(f.field->selectedText().size(), 2);
    QTest::keyClicks(f.field, digits);
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
}

void tst_DateFieldQOZ::yearDigitsAnnounceEachYear()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClick(f.field, Qt::Key_Right);
    QList<int> years;
    connect(f.field, &DateFieldQOZ::DateChanged, f.field,
            [&] { years.append(f.field->GetCurrentDate().date().year()); });
    QTest::keyClicks(f.field, QStringLiteral("1999"));
    QCOMPARE(years, QList<int>({241, 2419, 4199, 1999}));
    QCOMPARE(f.field->text(), QStringLiteral("3/5/1999"));
}

void tst_DateFieldQOZ::stepping_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day up over the year") << at(2024, 12, 31) << 1 << true << QDate(2025, 1, 1);
    QTest::newRow("month down") << at(2024, 3, 15) << 0 << false << QDate(2024, 2, 15);
    QTest::newRow("year up") << at(2024, 3, 5) << 2 << true << QDate(2025, 3, 5);
    QTest::newRow("year 1 down stays") << at(1, 3, 5) << 2 << false << QDate(1, 3, 5);
}

void tst_DateFieldQOZ::stepping()
{
    QFETCH(QDateTime, start);
    QFETCH(int, rights);
    QFETCH(bool, up);
    QFETCH(QDate, expected);
    Fixture f(kUS, start);
    QVERIFY(f.focus());
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.field, Qt::Key_Right);
    const qint64 segment = f.field->ActiveSegmentQOZ();
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    QTest::keyClick(f.field, up ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(f.field->GetCurrentDate().date(), expected);
    QCOMPARE(f.field->ActiveSegmentQOZ(), segment);
    QCOMPARE(changed.count(), 1);
}

void tst_DateFieldQOZ::stepWithoutSegmentTakesFocus()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.other->setFocus();
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    f.field->Up();
    QVERIFY(f.field->HasFocus);
    QCOMPARE(f.field->GetCurrentDate().date(), QDate(2024, 3, 6));
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentDay));
    QCOMPARE(changed.count(), 1);
}

void tst_DateFieldQOZ::clickSelectsSegment()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    f.other->setFocus();
    // A point inside the year, which is right-aligned at the field's end.
    const QPoint point(f.field->width() - 12, f.field->height() / 2);
    QTest::mouseClick(f.field, Qt::LeftButton, Qt::NoModifier, point);
    QVERIFY(f.field->HasFocus);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentYear));
    QCOMPARE(f.field->selectedText(), QStringLiteral("2024"));
}

void tst_DateFieldQOZ::noDate()
{
    Fixture f(kUS, at(2024, 3, 5));
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    f.field->SetCurrentDate(QDateTime());
    QCOMPARE(changed.count(), 1);
    QVERIFY(f.field->text().isEmpty());
    QVERIFY(!f.field->GetCurrentDate().isValid());
    QVERIFY(f.focus());
    QTest::keyClicks(f.field, QStringLiteral("12"));
    QTest::keyClick(f.field, Qt::Key_Up);
    QVERIFY(f.field->text().isEmpty());
    QVERIFY(!f.field->GetCurrentDate().isValid());
    QCOMPARE(changed.count(), 1);
    QTest::keyClick(f.field, Qt::Key_Tab);
    QTRY_VERIFY(f.other->hasFocus());
    // The same date again still announces.
    f.field->SetCurrentDate(at(2024, 3, 5));
    f.field->SetCurrentDate(at(2024, 3, 5));
    QCOMPARE(changed.count(), 3);
}

void tst_DateFieldQOZ::valueIsCopied()
{
    DateFieldQOZ field;
    QDateTime value = at(2024, 3, 5);
    field.SetCurrentDate(value);
    value = value.addDays(3);
    QDateTime read = field.GetCurrentDate();
    read = read.addDays(1);
    QCOMPARE(field.GetCurrentDate().date(), QDate(2024, 3, 5));
}

void tst_DateFieldQOZ::lettersAndEditCommandsChangeNothing()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(f.focus());
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    QTest::keyClicks(f.field, QStringLiteral("a"));
    // The separator on the last segment has nothing to end.
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClicks(f.field, QStringLiteral("a/"));
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QTest::keyClick(f.field, Qt::Key_Delete);
    QTest::keySequence(f.field, QKeySequence::Paste);
    QTest::keySequence(f.field, QKeySequence::Cut);
    QTest::keySequence(f.field, QKeySequence::SelectAll);
    for (const char* item : {"EditCut", "EditPaste", "EditClear", "EditSelectAll"})
        QVERIFY(f.field->HandleMenuItemQOZ(QString::fromLatin1(item)));
    QCOMPARE(f.field->text(), QStringLiteral("3/5/2024"));
    QCOMPARE(f.field->selectedText(), QStringLiteral("2024"));
    QCOMPARE(changed.count(), 0);
}

void tst_DateFieldQOZ::undoTakesTheDateBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+Z") << "keys";
    QTest::newRow("Edit menu") << "EditUndo";
    QTest::newRow("context menu") << "Undo";
}

void tst_DateFieldQOZ::undoTakesTheDateBack()
{
    QFETCH(QString, how);
    Fixture f(kUS, at(1903, 1, 1));
    QVERIFY(f.focus());
    const auto undo = [&] {
        if (how == QLatin1String("keys"))
            QTest::keySequence(f.field, QKeySequence::Undo);
        else if (how == QLatin1String("EditUndo"))
            QVERIFY(f.field->HandleMenuItemQOZ(how));
        else
            f.field->HandleMenuAction(how);
    };
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClicks(f.field, QStringLiteral("25"));
    QCOMPARE(f.field->text(), QStringLiteral("1/25/1903"));
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    // What the field shows after each Undo is the date it holds and hands on.
    undo();
    QCOMPARE(f.field->GetCurrentDate().date(), QDate(1903, 1, 12));
    QCOMPARE(f.field->text(), QStringLiteral("1/12/1903"));
    QCOMPARE(changed.count(), 1);
    undo();
    QCOMPARE(f.field->GetCurrentDate(), at(1903, 1, 1));
    QCOMPARE(f.field->text(), QStringLiteral("1/1/1903"));
    undo();
    QCOMPARE(f.field->GetCurrentDate(), at(1903, 1, 1));
    QCOMPARE(changed.count(), 2);
}

void tst_DateFieldQOZ::contextMenuEditsNoText()
{
    Fixture f(kUS, at(2024, 3, 5));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    QApplication::clipboard()->setText(QStringLiteral("7"));
    QMenu menu;
    f.field->CreatePopup(&menu);
    for (QAction* action : menu.actions()) {
        const QString tag = action->data().toString();
        if (tag == QLatin1String("Cut") || tag == QLatin1String("Paste") || tag == QLatin1String("Delete"))
            QVERIFY2(!action->isEnabled(), qPrintable(tag));
        if (tag == QLatin1String("Copy"))
            QVERIFY(action->isEnabled());
    }
    QSignalSpy changed(f.field, &DateFieldQOZ::DateChanged);
    for (const char* tag : {"Cut", "Paste", "Delete"})
        f.field->HandleMenuAction(QString::fromLatin1(tag));
    QCOMPARE(f.field->text(), QStringLiteral("3/5/2024"));
    QCOMPARE(f.field->GetCurrentDate(), at(2024, 3, 5));
    QCOMPARE(changed.count(), 0);
    f.field->HandleMenuAction(QStringLiteral("Copy"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5"));
}

void tst_DateFieldQOZ::valueSetBeforeShowingStays()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new DateFieldQOZ;
    layout->addWidget(field);
    field->SetLocaleQOZ(kUS);
    field->SetCurrentDate(at(1999, 12, 31));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(field->GetCurrentDate().date(), QDate(1999, 12, 31));
    QCOMPARE(field->text(), QStringLiteral("12/31/1999"));
}

void tst_DateFieldQOZ::look()
{
    Fixture f(kGerman, at(2024, 3, 5));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    f.window.resize(200, 70);
    grabTo(&f.window, QStringLiteral("DateFieldQOZ"));
}

QTEST_MAIN(tst_DateFieldQOZ)
#include "tst_DateFieldQOZ.moc"

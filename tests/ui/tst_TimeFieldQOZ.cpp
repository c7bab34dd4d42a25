#include "DateStaticField.h"
#include "TextDrop.h"
#include "TimeFieldQOZ.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QLocale kUS(QLocale::English, QLocale::UnitedStates); // h:mm AP
const QLocale kGerman(QLocale::German, QLocale::Germany);   // HH:mm

QDateTime at(int h, int m)
{
    return QDateTime(QDate(2024, 3, 5), QTime(h, m, 7));
}

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct Fixture {
    QWidget window;
    TimeFieldQOZ* field = new TimeFieldQOZ;
    QLineEdit* other = new QLineEdit;

    explicit Fixture(const QLocale& locale, const QDateTime& time)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        field->SetLocaleQOZ(locale);
        field->SetCurrentTime(time);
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

} // namespace

class tst_TimeFieldQOZ : public QObject
{
    Q_OBJECT

private slots:
    void formatFromLocale();
    void layoutTwelveHour();
    void layoutTwentyFourHour();
    void midnightAndNoon();
    void hourDigits_data();
    void hourDigits();
    void minuteDigits();
    void stepping_data();
    void stepping();
    void ampmFlipsWithBothArrows();
    void tabWalksAndLeaves();
    void focusEventsReachHolder();
    void setCurrentTimeForms();
    void lettersAndEditCommandsChangeNothing();
    void dropOfTextChangesNothing_data();
    void dropOfTextChangesNothing();
    void undoTakesTheTimeBack();
    void dateLabelCarriesDate();
    void look();
};

void tst_TimeFieldQOZ::formatFromLocale()
{
    const RegionalTimeFormatQOZ us = TimeFieldQOZ::TimeFormatFromLocale(kUS);
    QCOMPARE(us.is24Hour, false);
    QCOMPARE(us.hourLeadingZero, false);
    QCOMPARE(us.separator, QStringLiteral(":"));
    QCOMPARE(us.am, QStringLiteral("AM"));
    QCOMPARE(us.pm, QStringLiteral("PM"));
    const RegionalTimeFormatQOZ de = TimeFieldQOZ::TimeFormatFromLocale(kGerman);
    QCOMPARE(de.is24Hour, true);
    QCOMPARE(de.hourLeadingZero, true);
    QCOMPARE(de.separator, QStringLiteral(":"));
}

void tst_TimeFieldQOZ::layoutTwelveHour()
{
    Fixture f(kUS, at(9, 5));
    QCOMPARE(f.field->text(), QStringLiteral("9:05 AM"));
    QCOMPARE(f.field->SegmentRangeQOZ(TimeFieldQOZ::SegmentHour), qMakePair(qint64(0), qint64(1)));
    QCOMPARE(f.field->SegmentRangeQOZ(TimeFieldQOZ::SegmentMinute), qMakePair(qint64(2), qint64(2)));
    QCOMPARE(f.field->SegmentRangeQOZ(TimeFieldQOZ::SegmentAMPM), qMakePair(qint64(5), qint64(2)));
    QVERIFY(f.focus());
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentHour));
    f.field->setCursorPosition(1);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentHour));
    f.field->setCursorPosition(4); // the space before AM
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentMinute));
    QCOMPARE(f.field->selectedText(), QStringLiteral("05"));
    f.field->setCursorPosition(6);
    QCOMPARE(f.field->selectedText(), QStringLiteral("AM"));
}

void tst_TimeFieldQOZ::layoutTwentyFourHour()
{
    Fixture f(kGerman, at(9, 5));
    QCOMPARE(f.field->text(), QStringLiteral("09:05"));
    QCOMPARE(f.field->SegmentRangeQOZ(TimeFieldQOZ::SegmentAMPM), qMakePair(qint64(-1), qint64(0)));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentMinute));
    // Right on the minute goes to the platform field, whose caret snaps back to the minute.
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentMinute));
    QCOMPARE(f.field->selectedText(), QStringLiteral("05"));
}

void tst_TimeFieldQOZ::midnightAndNoon()
{
    TimeFieldQOZ field;
    field.SetLocaleQOZ(kUS);
    field.SetCurrentTime(0, 15, 0);
    QCOMPARE(field.text(), QStringLiteral("12:15 AM"));
    field.SetCurrentTime(12, 15, 0);
    QCOMPARE(field.text(), QStringLiteral("12:15 PM"));
}

void tst_TimeFieldQOZ::hourDigits_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("expected");
    QTest::newRow("24h 1 5") << kGerman << at(9, 0) << "15" << 15;
    QTest::newRow("24h 1 5 7") << kGerman << at(9, 0) << "157" << 7;
    QTest::newRow("1 PM then 5") << kUS << at(13, 0) << "5" << 17;
    QTest::newRow("10 AM then 1 2") << kUS << at(10, 0) << "12" << 0;
    QTest::newRow("1 PM then 1 2") << kUS << at(13, 0) << "12" << 12;
}

void tst_TimeFieldQOZ::hourDigits()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, start);
    QFETCH(QString, digits);
    QFETCH(int, expected);
    Fixture f(locale, start);
    QVERIFY(f.focus());
    QSignalSpy changed(f.field, &TimeFieldQOZ::TimeChanged);
    QTest::keyClicks(f.field, digits);
    QCOMPARE(f.field->GetCurrentTime().time().hour(), expected);
    QCOMPARE(f.field->GetCurrentTime().date(), QDate(2024, 3, 5));
    QCOMPARE(f.field->GetCurrentTime().time().second(), 7);
    QCOMPARE(changed.count(), digits.size());
}

void tst_TimeFieldQOZ::minuteDigits()
{
    Fixture f(kUS, at(9, 0));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClicks(f.field, QStringLiteral("7"));
    QCOMPARE(f.field->GetCurrentTime().time().minute(), 7);
    QTest::keyClicks(f.field, QStringLiteral("5"));
    QCOMPARE(f.field->GetCurrentTime().time().minute(), 5); // 75 is out of range
}

void tst_TimeFieldQOZ::stepping_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("rights");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("minute up") << at(10, 59) << 1 << true << at(11, 0);
    QTest::newRow("hour up past midnight") << at(23, 30) << 0 << true << QDateTime(QDate(2024, 3, 6), QTime(0, 30, 7));
    QTest::newRow("hour down") << at(10, 0) << 0 << false << at(9, 0);
}

void tst_TimeFieldQOZ::stepping()
{
    QFETCH(QDateTime, start);
    QFETCH(int, rights);
    QFETCH(bool, up);
    QFETCH(QDateTime, expected);
    Fixture f(kGerman, start);
    QVERIFY(f.focus());
    for (int i = 0; i < rights; ++i)
        QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClick(f.field, up ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(f.field->GetCurrentTime(), expected);
}

void tst_TimeFieldQOZ::ampmFlipsWithBothArrows()
{
    Fixture f(kUS, at(9, 0));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    QTest::keyClick(f.field, Qt::Key_Right);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentAMPM));
    QTest::keyClick(f.field, Qt::Key_Down);
    QCOMPARE(f.field->GetCurrentTime(), at(21, 0));
    QCOMPARE(f.field->text(), QStringLiteral("9:00 PM"));
    QTest::keyClick(f.field, Qt::Key_Up);
    QCOMPARE(f.field->GetCurrentTime(), at(9, 0));
    // Down called directly on PM moves on to the next morning.
    f.field->SetCurrentTime(at(21, 0));
    f.field->Down();
    QCOMPARE(f.field->GetCurrentTime(), QDateTime(QDate(2024, 3, 6), QTime(9, 0, 7)));
}

void tst_TimeFieldQOZ::tabWalksAndLeaves()
{
    Fixture f(kUS, at(9, 0));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Tab);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentMinute));
    QTest::keyClick(f.field, Qt::Key_Tab);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentAMPM));
    QTest::keyClick(f.field, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(TimeFieldQOZ::SegmentMinute));
    QTest::keyClick(f.field, Qt::Key_Tab);
    QTest::keyClick(f.field, Qt::Key_Tab);
    QTRY_VERIFY(f.other->hasFocus());
}

void tst_TimeFieldQOZ::focusEventsReachHolder()
{
    Fixture f(kUS, at(9, 0));
    QSignalSpy got(f.field, &TextFieldUndo::GotFocus);
    QSignalSpy lost(f.field, &TextFieldUndo::LostFocus);
    QVERIFY(f.focus());
    QCOMPARE(got.count(), 1);
    QCOMPARE(f.field->selectedText(), QStringLiteral("9"));
    f.other->setFocus();
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(f.field->selectedText(), QString());
    QCOMPARE(f.field->ActiveSegmentQOZ(), qint64(0));
}

void tst_TimeFieldQOZ::setCurrentTimeForms()
{
    TimeFieldQOZ field;
    QSignalSpy changed(&field, &TimeFieldQOZ::TimeChanged);
    field.SetCurrentTime(14, 30, 0);
    QCOMPARE(field.GetCurrentTime(), QDateTime(QDate(1, 1, 1), QTime(14, 30, 0)));
    const QDateTime before = QDateTime::currentDateTime();
    field.SetCurrentTime(QDateTime());
    QVERIFY(field.GetCurrentTime() >= before.addSecs(-1));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(field.ActiveSegmentQOZ(), qint64(0));
}

void tst_TimeFieldQOZ::lettersAndEditCommandsChangeNothing()
{
    Fixture f(kUS, at(9, 5));
    QVERIFY(f.focus());
    QSignalSpy changed(f.field, &TimeFieldQOZ::TimeChanged);
    QTest::keyClicks(f.field, QStringLiteral("x:"));
    QTest::keyClick(f.field, Qt::Key_Backspace);
    QTest::keyClick(f.field, Qt::Key_Delete);
    for (const char* item : {"EditCut", "EditPaste", "EditClear", "EditSelectAll"})
        QVERIFY(f.field->HandleMenuItemQOZ(QString::fromLatin1(item)));
    QCOMPARE(f.field->text(), QStringLiteral("9:05 AM"));
    QCOMPARE(changed.count(), 0);
}

// Text dropped on the field is not taken, wherever it is let go: the time shown is the one held.
void tst_TimeFieldQOZ::dropOfTextChangesNothing_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("a time on the hour") << 0 << "11:30 PM";
    QTest::newRow("a digit in the minute") << 3 << "4";
    QTest::newRow("a word at the end") << 7 << "noon";
}

void tst_TimeFieldQOZ::dropOfTextChangesNothing()
{
    QFETCH(int, position);
    QFETCH(QString, dropped);
    Fixture f(kUS, at(9, 5));
    QVERIFY(f.focus());
    QSignalSpy changed(f.field, &TimeFieldQOZ::TimeChanged);
    QVERIFY(!TestSupport::DropTextAt(f.field, position, dropped));
    QCOMPARE(f.field->text(), QStringLiteral("9:05 AM"));
    QCOMPARE(f.field->GetCurrentTime(), at(9, 5));
    QCOMPARE(changed.count(), 0);
    // The keys still set the time.
    f.field->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(f.field, QStringLiteral("11"));
    QCOMPARE(f.field->text(), QStringLiteral("11:05 AM"));
}

void tst_TimeFieldQOZ::undoTakesTheTimeBack()
{
    Fixture f(kUS, at(9, 5));
    QVERIFY(f.focus());
    QTest::keyClicks(f.field, QStringLiteral("11"));
    QCOMPARE(f.field->text(), QStringLiteral("11:05 AM"));
    QSignalSpy changed(f.field, &TimeFieldQOZ::TimeChanged);
    QTest::keySequence(f.field, QKeySequence::Undo);
    QCOMPARE(f.field->GetCurrentTime().time(), QTime(1, 5, 7));
    QCOMPARE(f.field->text(), QStringLiteral("1:05 AM"));
    f.field->HandleMenuAction(QStringLiteral("Undo"));
    QCOMPARE(f.field->GetCurrentTime().time(), QTime(9, 5, 7));
    QCOMPARE(f.field->text(), QStringLiteral("9:05 AM"));
    QCOMPARE(changed.count(), 2);
    f.field->HandleMenuAction(QStringLiteral("Delete"));
    QCOMPARE(f.field->text(), QStringLiteral("9:05 AM"));
}

void tst_TimeFieldQOZ::dateLabelCarriesDate()
{
    DateStaticField label(QStringLiteral("Due"));
    QVERIFY(!label.myDate.isValid());
    label.myDate = QDateTime(QDate(2024, 3, 5), QTime(0, 0));
    QCOMPARE(label.text(), QStringLiteral("Due"));
    QCOMPARE(label.myDate.date(), QDate(2024, 3, 5));
}

void tst_TimeFieldQOZ::look()
{
    Fixture f(kUS, at(21, 45));
    QVERIFY(f.focus());
    QTest::keyClick(f.field, Qt::Key_Right);
    f.window.resize(200, 70);
    grabTo(&f.window, QStringLiteral("TimeFieldQOZ"));
}

QTEST_MAIN(tst_TimeFieldQOZ)
#include "tst_TimeFieldQOZ.moc"

#include "DateFieldQOZ.h"
#include "DateIconCanvas.h"
#include "WindowQOZ.h"
#include "wndCalendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

#include <ctime>

namespace {

void grabTo(QWidget* widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

wndCalendar* openPicker()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* picker = qobject_cast<wndCalendar*>(w); picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

// A window holding a date field and its calendar button.
class Holder : public WindowQOZ
{
public:
    DateFieldQOZ* field = nullptr;
    DateIconCanvas* icon = nullptr;

    Holder()
    {
        auto* content = new QWidget(this);
        auto* layout = new QHBoxLayout(content);
        field = new DateFieldQOZ;
        field->SetLocaleQOZ(QLocale(QLocale::English, QLocale::UnitedStates));
        icon = new DateIconCanvas;
        icon->setFixedSize(22, 22);
        icon->GetDateField = [this] { return field; };
        layout->addWidget(field);
        layout->addWidget(icon);
        setCentralWidget(content);
        move(100, 100);
        resize(220, 50);
    }
};

// The grid cell of a day from 8 to 21 of the shown month: such days appear once, in the middle
// rows (row 0 holds the weekday names).
QPoint midMonthCell(QCalendarWidget* calendar, int day)
{
    auto* view = calendar->findChild<QTableView*>();
    for (int row = 2; row <= 5; ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data(Qt::DisplayRole).toInt() == day)
                return view->visualRect(index).center();
        }
    }
    return {};
}

// The grid cell of a day of the shown month, also of a first or last week, where the days of the
// months beside it appear too: those of the month before in the first rows, of the month after
// in the last.
QPoint monthCell(QCalendarWidget* calendar, int day)
{
    auto* view = calendar->findChild<QTableView*>();
    const int first = day >= 15 ? 3 : 1;
    for (int row = first; row < first + 4 && row < view->model()->rowCount(); ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data(Qt::DisplayRole).toInt() == day)
                return view->visualRect(index).center();
        }
    }
    return {};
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

class tst_DatePicker : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void pressedLook();
    void releaseOpensPickerOnFieldDate();
    void releaseOffButtonOpensNothing();
    void noFieldOpensNothing();
    void emptyFieldOpensOnToday();
    void textWithoutDateIsRead();
    void clickedDayGoesIntoField();
    void neighbouringMonthDay();
    void dayWhoseMidnightIsSkipped();
    void dayTheClocksSkippedWhole_data();
    void dayTheClocksSkippedWhole();
    void backspaceClearsField();
    void escapeKeepsField();
    void deactivationCloses();
    void pickerLayout();

private:
    wndCalendar* openFor(Holder& holder, const QPoint& at = QPoint(11, 11));
};

void tst_DatePicker::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<wndCalendar*>(w))
            w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

wndCalendar* tst_DatePicker::openFor(Holder& holder, const QPoint& at)
{
    holder.show();
    holder.activateWindow();
    if (!QTest::qWaitForWindowActive(&holder))
        return nullptr;
    QTest::mousePress(holder.icon, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    QTest::mouseRelease(holder.icon, Qt::LeftButton, Qt::NoModifier, at);
    return openPicker();
}

void tst_DatePicker::pressedLook()
{
    DateIconCanvas icon;
    icon.resize(22, 22);
    icon.show();
    QVERIFY(QTest::qWaitForWindowExposed(&icon));
    const QImage normal = icon.grab().toImage();
    grabTo(&icon, QStringLiteral("DateIconCanvas"));
    QTest::mousePress(&icon, Qt::LeftButton, Qt::NoModifier, QPoint(11, 11));
    QVERIFY(icon.IsPressedQOZ());
    const QImage pressed = icon.grab().toImage();
    grabTo(&icon, QStringLiteral("DateIconCanvas-pressed"));
    QVERIFY(normal != pressed);
    // Released elsewhere: the normal look comes back and nothing opens.
    QTest::mouseRelease(&icon, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QVERIFY(!icon.IsPressedQOZ());
    QCOMPARE(icon.grab().toImage(), normal);
}

void tst_DatePicker::releaseOpensPickerOnFieldDate()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
    // The bottom-right corner itself still counts as over the button.
    wndCalendar* picker = openFor(holder, QPoint(22, 22));
    QVERIFY(picker);
    QCOMPARE(picker->windowTitle(), QStringLiteral("Select a Date"));
    QCOMPARE(picker->calQOZ()->selectedDate(), QDate(2023, 7, 14));
    QCOMPARE(picker->calQOZ()->monthShown(), 7);
    QCOMPARE(picker->myControl.data(), holder.field);
    QCOMPARE(picker->wParent.data(), &holder);
    QCOMPARE(picker->pos(), holder.icon->mapToGlobal(QPoint(0, 0)));
}

void tst_DatePicker::releaseOffButtonOpensNothing()
{
    Holder holder;
    int asked = 0;
    holder.icon->GetDateField = [&] {
        ++asked;
        return holder.field;
    };
    QVERIFY(!openFor(holder, QPoint(23, 5)));
    QCOMPARE(asked, 1);
}

void tst_DatePicker::noFieldOpensNothing()
{
    Holder holder;
    holder.icon->GetDateField = nullptr;
    QVERIFY(!openFor(holder));
    holder.icon->GetDateField = [] { return nullptr; };
    QVERIFY(!openFor(holder));
}

void tst_DatePicker::emptyFieldOpensOnToday()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime());
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QCOMPARE(picker->calQOZ()->selectedDate(), QDate::currentDate());
}

void tst_DatePicker::textWithoutDateIsRead()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime());
    holder.show();
    holder.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&holder));
    // Text put in by other means than the field's own editing, which never gives it a date.
    holder.field->setText(QStringLiteral("2019-05-06 10:00:00"));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QCOMPARE(picker->calQOZ()->selectedDate(), QDate(2019, 5, 6));
}

void tst_DatePicker::clickedDayGoesIntoField()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    QSignalSpy changed(holder.field, &DateFieldQOZ::DateChanged);
    QPointer<wndCalendar> alive(picker);
    auto* view = picker->calQOZ()->findChild<QTableView*>();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, midMonthCell(picker->calQOZ(), 20));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(holder.field->GetCurrentDate(), QDateTime(QDate(2023, 7, 20), QTime(0, 0)));
    QCOMPARE(holder.field->text(), QStringLiteral("7/20/2023"));
    QTRY_VERIFY(!alive);
}

void tst_DatePicker::neighbouringMonthDay()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // July 2023 starts on a Saturday, so the first row shows 25 to 30 June.
    auto* view = picker->calQOZ()->findChild<QTableView*>();
    const QModelIndex first = view->model()->index(1, 0);
    QCOMPARE(first.data().toInt(), 25);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(first).center());
    QCOMPARE(holder.field->GetCurrentDate().date(), QDate(2023, 6, 25));
}

void tst_DatePicker::dayWhoseMidnightIsSkipped()
{
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/Sao_Paulo")))
        QSKIP("The machine has no time zone data");
    // Summer time began there at midnight on 4 November 2018: that day starts at 01:00.
    LocalZone local("America/Sao_Paulo");
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2018, 11, 10), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    // The week rows begin on Sunday: 4 November opens the second one.
    auto* view = picker->calQOZ()->findChild<QTableView*>();
    const QModelIndex fourth = view->model()->index(2, 0);
    QCOMPARE(fourth.data().toInt(), 4);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(fourth).center());
    QCOMPARE(holder.field->GetCurrentDate(), QDateTime(QDate(2018, 11, 4), QTime(1, 0)));
    QCOMPARE(holder.field->text(), QStringLiteral("11/4/2018"));
}

// Samoa skipped 30 December 2011 whole: its day in the picker gives the first moment after the
// skip, 31 December 00:00, and the field keeps a date.
void tst_DatePicker::dayTheClocksSkippedWhole_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("clicked");
    QTest::addColumn<QDateTime>("expected"); // in UTC
    QTest::newRow("Apia, 30 December") << QByteArray("Pacific/Apia") << QDate(2011, 12, 30)
                                       << QDateTime(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
    QTest::newRow("Apia, 31 December") << QByteArray("Pacific/Apia") << QDate(2011, 12, 31)
                                       << QDateTime(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
    QTest::newRow("Apia, 29 December") << QByteArray("Pacific/Apia") << QDate(2011, 12, 29)
                                       << QDateTime(QDate(2011, 12, 29), QTime(10, 0), Qt::UTC);
    QTest::newRow("UTC, 30 December") << QByteArray("UTC") << QDate(2011, 12, 30)
                                      << QDateTime(QDate(2011, 12, 30), QTime(0, 0), Qt::UTC);
    QTest::newRow("Tehran, 22 March") << QByteArray("Asia/Tehran") << QDate(2021, 3, 22)
                                      << QDateTime(QDate(2021, 3, 21), QTime(20, 30), Qt::UTC);
}

void tst_DatePicker::dayTheClocksSkippedWhole()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, clicked);
    QFETCH(QDateTime, expected);
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
        QSKIP("The machine has no time zone data");
    LocalZone local(zone);
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(clicked.addDays(-12), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QVERIFY(QTest::qWaitForWindowExposed(picker));
    auto* view = picker->calQOZ()->findChild<QTableView*>();
    const QPoint cell = monthCell(picker->calQOZ(), clicked.day());
    QVERIFY(!cell.isNull());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    const QDateTime held = holder.field->GetCurrentDate();
    QVERIFY2(held.isValid(), qPrintable(holder.field->text()));
    QCOMPARE(held.toUTC(), expected);
    QCOMPARE(holder.field->text(), QLocale(QLocale::English, QLocale::UnitedStates).toString(held.date(), QStringLiteral("M/d/yyyy")));
}

void tst_DatePicker::backspaceClearsField()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QPointer<wndCalendar> alive(picker);
    QSignalSpy changed(holder.field, &DateFieldQOZ::DateChanged);
    QTest::keyClick(picker, Qt::Key_Backspace);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!holder.field->GetCurrentDate().isValid());
    QVERIFY(holder.field->text().isEmpty());
    QTRY_VERIFY(!alive);
}

void tst_DatePicker::escapeKeepsField()
{
    Holder holder;
    holder.field->SetCurrentDate(QDateTime(QDate(2023, 7, 14), QTime(9, 0)));
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QPointer<wndCalendar> alive(picker);
    QSignalSpy changed(holder.field, &DateFieldQOZ::DateChanged);
    QTest::keyClick(picker, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(holder.field->GetCurrentDate().date(), QDate(2023, 7, 14));
}

void tst_DatePicker::deactivationCloses()
{
    Holder holder;
    wndCalendar* picker = openFor(holder);
    QVERIFY(picker);
    QPointer<wndCalendar> alive(picker);
    picker->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    holder.activateWindow();
    QTRY_VERIFY(!alive);
}

void tst_DatePicker::pickerLayout()
{
    wndCalendar picker;
    picker.calQOZ_SetDate(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    QCOMPARE(picker.grpCalendar()->geometry().topLeft(), QPoint(10, 10));
    QCOMPARE(picker.calQOZ()->geometry().topLeft(), QPoint(9, 10));
    QCOMPARE(picker.calQOZ()->firstDayOfWeek(), Qt::Sunday);
    QVERIFY(picker.width() >= 173 && picker.height() >= 185);
    QCOMPARE(picker.calQOZ_GetDate(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    grabTo(&picker, QStringLiteral("wndCalendar"));
}

QTEST_MAIN(tst_DatePicker)
#include "tst_DatePicker.moc"

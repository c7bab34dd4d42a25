#include <QtTest>

#include "CorePreferences.h"
#include "Engine.h"
#include "LocalPreferences.h"
#include "ScratchPreferences.h"

// Loan alarms and the on-screen notice's picture.
class tst_EngineAlarms : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void triggerAtNine();
    void triggerAtSpecificTime();
    void emailAlarm();
    void displayAlarm();
    void noCalendarStore();
    void hudPicture();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
};

void tst_EngineAlarms::init()
{
    m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
    LocalPreferences::InstallPreferencesHooks();
    CorePreferences::Load();
}

void tst_EngineAlarms::cleanup()
{
    m_prefs.reset();
}

void tst_EngineAlarms::triggerAtNine()
{
    const QDateTime due(QDate(2026, 3, 15), QTime(17, 45, 12));
    const QDateTime trigger = Engine::AlarmTriggerForDueDate(due);
    QCOMPARE(trigger, QDateTime(QDate(2026, 3, 15), QTime(9, 0, 0)));
    QCOMPARE(due.time(), QTime(17, 45, 12));
}

void tst_EngineAlarms::triggerAtSpecificTime()
{
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarAlarmSpecificTimeEnabled"), true, false);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarAlarmSpecificTime"),
                                   QDateTime(QDate(2019, 7, 1), QTime(18, 30, 45)));
    const QDateTime trigger = Engine::AlarmTriggerForDueDate(QDateTime(QDate(2026, 3, 15), QTime(17, 45)));
    QCOMPARE(trigger, QDateTime(QDate(2026, 3, 15), QTime(18, 30, 0)));
}

void tst_EngineAlarms::emailAlarm()
{
    const QDateTime due(QDate(2026, 3, 15), QTime(17, 45));
    QVERIFY(!Engine::CreateEMailAlarm(QString(), due).has_value());
    const auto alarm = Engine::CreateEMailAlarm(QStringLiteral("not an address"), due);
    QVERIFY(alarm.has_value());
    QCOMPARE(alarm->Action, QStringLiteral("EMAIL"));
    QCOMPARE(alarm->EmailAddress, QStringLiteral("not an address"));
    QCOMPARE(alarm->absoluteTrigger, QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
}

void tst_EngineAlarms::displayAlarm()
{
    const QDateTime due(QDate(2026, 3, 15), QTime(17, 45));
    QCOMPARE(Engine::CreateDisplayAlarm(true, due).Action, QStringLiteral("AUDIO"));
    const Engine::CalendarAlarm silent = Engine::CreateDisplayAlarm(false, due);
    QCOMPARE(silent.Action, QStringLiteral("DISPLAY"));
    QVERIFY(silent.EmailAddress.isEmpty());
}

void tst_EngineAlarms::noCalendarStore()
{
    QVERIFY(!Engine::CalendarStoreAvailable());
}

void tst_EngineAlarms::hudPicture()
{
    const QImage empty = Engine::MakeHUDPicture(QString());
    const QImage text = Engine::MakeHUDPicture(QStringLiteral("Casablanca added to library"));
    QVERIFY(empty.hasAlphaChannel());
    QVERIFY(empty.width() > 32 && empty.height() > 32);
    QCOMPARE(text.height(), empty.height());
    QVERIFY(text.width() > empty.width() * 5);
    // Transparent corners, the dark panel at opacity 204 inside, white text on it.
    QCOMPARE(text.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(text.pixelColor(8, text.height() / 2).alpha(), 204);
    bool white = false;
    for (int x = 16; x < text.width() - 16 && !white; ++x)
        white = text.pixelColor(x, text.height() / 2) == QColor(255, 255, 255);
    QVERIFY(white);
}

QTEST_MAIN(tst_EngineAlarms)
#include "tst_EngineAlarms.moc"

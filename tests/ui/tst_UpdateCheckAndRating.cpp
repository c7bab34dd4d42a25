#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "ScratchPreferences.h"
#include "WindowQOZ.h"

#include <QApplication>
#include <QtTest>

#include <memory>

namespace {

class FakeEngine : public CoreBasicUI::UpdateEngineQOZ
{
public:
    bool busy = false;
    bool showAll = false;
    QStringList requests;
    bool LikelyBusy() const override { return busy; }
    void SetShowAllNotices(bool value) override { showAll = value; }
    void Get(const QString& url) override { requests.append(url); }
};

} // namespace

class tst_UpdateCheckAndRating : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void updateCheck_data();
    void updateCheck();
    void ratePrompt_data();
    void ratePrompt();
    void firstStartOnlyRecordsDate();

private:
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QStringList progress;
    FakeEngine engine;
    int ratesShown = 0;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_UpdateCheckAndRating::init()
{
    messages.clear();
    progress.clear();
    engine = FakeEngine();
    ratesShown = 0;
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m); });
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    CoreBasicUI::SetRateWindowFactory([this]() -> WindowQOZ* {
        ++ratesShown;
        return new WindowQOZ;
    });
}

void tst_UpdateCheckAndRating::cleanup()
{
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    CoreBasicUI::SetUpdateCheckHooks({});
    CoreBasicUI::SetRateWindowFactory(nullptr);
    prefs.reset();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WindowQOZ*>(w))
            delete w;
}

void tst_UpdateCheckAndRating::updateCheck_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("hasEngine");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<int>("requests");
    QTest::newRow("offline, asked") << false << false << true << false
                                   << QStringLiteral("Cannot check for updates without an internet connection.") << 0;
    QTest::newRow("offline, quiet still sends") << true << false << true << false << QString() << 1;
    QTest::newRow("no engine, asked") << false << true << false << false
                                     << QStringLiteral("Cannot check for updates as this copy of Stackhaven 5 is damaged.") << 0;
    QTest::newRow("no engine, quiet ends silently") << true << true << false << false << QString() << 0;
    QTest::newRow("busy, asked") << false << true << true << true
                                << QStringLiteral("Cannot check for updates while another update checking process is still active.") << 0;
    QTest::newRow("busy, quiet") << true << true << true << true << QString() << 0;
    QTest::newRow("starts") << false << true << true << false << QString() << 1;
}

void tst_UpdateCheckAndRating::updateCheck()
{
    QFETCH(bool, quiet);
    QFETCH(bool, online);
    QFETCH(bool, hasEngine);
    QFETCH(bool, busy);
    QFETCH(QString, headline);
    QFETCH(int, requests);
    engine.busy = busy;
    engine.showAll = quiet; // the check must set it to the opposite of quiet
    CoreBasicUI::UpdateCheckHooks hooks;
    hooks.engine = hasEngine ? &engine : nullptr;
    hooks.isConnected = [online] { return online; };
    hooks.updateCheckURL = [] { return QStringLiteral("http://127.0.0.1:1/postback/versioncheck.php"); };
    hooks.softwareUpdateProgress = [this](qint64 v, qint64 max, bool b, const QString& text) {
        progress.append(QStringLiteral("%1/%2/%3/%4").arg(v).arg(max).arg(b).arg(text));
    };
    CoreBasicUI::SetUpdateCheckHooks(hooks);
    CoreBasicUI::ShowCheckForUpdates(QString(), quiet);

    if (headline.isEmpty()) {
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, headline);
        QVERIFY(messages.first().modal);
    }
    QCOMPARE(engine.requests.size(), requests);
    if (requests) {
        QCOMPARE(progress, QStringList{QStringLiteral("0/100/1/Checking...")});
        QCOMPARE(engine.showAll, !quiet);
    } else {
        QVERIFY(progress.isEmpty());
    }
}

void tst_UpdateCheckAndRating::ratePrompt_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<bool>("hasRated");
    QTest::addColumn<bool>("dontAsk");
    QTest::addColumn<bool>("shown");
    const qint64 days14 = 14 * 24 * 3600;
    QTest::newRow("just under 14 days") << days14 - 2 << false << false << false;
    QTest::newRow("just over 14 days") << days14 + 1 << false << false << true;
    QTest::newRow("rated") << days14 * 3 << true << false << false;
    QTest::newRow("do not ask again") << days14 * 3 << false << true << false;
}

void tst_UpdateCheckAndRating::ratePrompt()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(bool, hasRated);
    QFETCH(bool, dontAsk);
    QFETCH(bool, shown);
    const QDateTime lastAsk = QDateTime::currentDateTime().addSecs(-secondsAgo);
    CorePreferences::SetPrefsValue(QStringLiteral("AppStoreRateLastAsk"), lastAsk);
    CorePreferences::SetPrefsValue(QStringLiteral("HasRated"), hasRated);
    CorePreferences::SetPrefsValue(QStringLiteral("AppStoreRateDontAskAgain"), dontAsk);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CoreBasicUI::AskToRate();
    QCOMPARE(ratesShown, shown ? 1 : 0);
    const QDateTime stored = CorePreferences::GetPrefsDateValue(QStringLiteral("AppStoreRateLastAsk"), QDateTime(), QString());
    if (shown)
        QVERIFY(stored >= before);
    else
        QVERIFY(stored < before);
}

void tst_UpdateCheckAndRating::firstStartOnlyRecordsDate()
{
    CoreBasicUI::AskToRate();
    QCOMPARE(ratesShown, 0);
    QVERIFY(CorePreferences::GetPrefsDateValue(QStringLiteral("AppStoreRateLastAsk"), QDateTime(), QString()).isValid());
}

QTEST_MAIN(tst_UpdateCheckAndRating)
#include "tst_UpdateCheckAndRating.moc"

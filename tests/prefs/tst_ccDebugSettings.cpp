#include "CheckboxQOZ.h"
#include "CorePreferences.h"
#include "Dictionary.h"
#include "ScratchPreferences.h"
#include "TextFieldUndo.h"
#include "ccDebugSettings.h"

#include <QLabel>
#include <QNetworkProxy>
#include <QTabWidget>
#include <QtTest>

namespace {

bool isStored(const QString& key)
{
    const std::optional<Dictionary> all = CorePreferences::GetPrefsDictionaryValue(QString());
    return all && all->contains(key);
}

} // namespace

class tst_ccDebugSettings : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
    }
    void cleanup()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        prefs.reset();
    }

    void freshPaneShowsTheDefaultsAndWritesNothing()
    {
        CorePreferences::Synchronize();
        const std::optional<Dictionary> before = CorePreferences::GetPrefsDictionaryValue(QString());
        ccDebugSettings pane;
        QCOMPARE(CorePreferences::GetPrefsDictionaryValue(QString()), before);
        QVERIFY(pane.chkEnableLiveSearch()->Value());
        QVERIFY(!pane.chkResolveFileLocationsExtensively()->Value());
        QVERIFY(!pane.chkWebNoticesCheckDisabled()->Value());
        QVERIFY(!pane.chkAppStoreRateDontAskAgain()->Value());
        QVERIFY(!pane.chkAppStoreRateHasRated()->Value());
        QVERIFY(pane.chkShowUnsupportedWarning()->Value());
        QVERIFY(!pane.chkShowDebugMenu()->Value());
        QVERIFY(!pane.chkEnableProxy()->Value());
        QCOMPARE(pane.txtProxyAddress()->text(), QString());
        QCOMPARE(pane.txtProxyPort()->text(), QStringLiteral("80"));
        QVERIFY(!pane.txtProxyAddress()->isEnabled());
        QVERIFY(!pane.txtProxyPort()->isEnabled());
        QVERIFY(!pane.assigning_values);
        QCOMPARE(pane.tabAdvanced()->count(), 5);
        QStringList titles;
        for (int i = 0; i < 5; ++i)
            titles << pane.tabAdvanced()->tabText(i);
        QCOMPARE(titles, QStringList({"General", "App Store", "Errors", "Debugging", "Web"}));
        QCOMPARE(pane.lblSmallInfo(0)->text(), ccDebugSettings::kGUI_LiveSearchHelp());
        QCOMPARE(pane.lblBigInfo(2)->text(), QStringLiteral("Address:"));
    }

    void proxyFieldsFollowTheStoredSwitch_data()
    {
        QTest::addColumn<QString>("stored"); // empty: none
        QTest::addColumn<bool>("enabled");
        QTest::newRow("on") << "true" << true;
        QTest::newRow("off") << "false" << false;
        QTest::newRow("absent") << "" << false;
    }

    void proxyFieldsFollowTheStoredSwitch()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        if (!stored.isEmpty())
            CorePreferences::SetPrefsValue(QStringLiteral("ProxyEnabled"), stored == QLatin1String("true"), false);
        ccDebugSettings pane;
        QCOMPARE(pane.txtProxyAddress()->isEnabled(), enabled);
        QCOMPARE(pane.txtProxyPort()->isEnabled(), enabled);
    }

    void eachControlWritesItsSetting_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored"); // empty: deleted
        QTest::newRow("live search") << "chkEnableLiveSearch" << "" << "EnableLiveSearch" << "false";
        QTest::newRow("resolve") << "chkResolveFileLocationsExtensively" << "" << "ResolveFileLocationsExtensively"
                                 << "true";
        QTest::newRow("web notices") << "chkWebNoticesCheckDisabled" << "" << "WebNoticesCheckDisabled" << "true";
        QTest::newRow("don't ask") << "chkAppStoreRateDontAskAgain" << "" << "AppStoreRateDontAskAgain" << "true";
        QTest::newRow("rated") << "chkAppStoreRateHasRated" << "" << "HasRated" << "true";
        QTest::newRow("unsupported") << "chkShowUnsupportedWarning" << "" << "ShowUnsupportedWarning" << "false";
        QTest::newRow("debug") << "chkShowDebugMenu" << "" << "ShowDebugMenu" << "true";
        QTest::newRow("proxy") << "chkEnableProxy" << "" << "ProxyEnabled" << "true";
        QTest::newRow("address") << "txtProxyAddress" << " proxy.lan" << "ProxyAddress" << " proxy.lan";
        QTest::newRow("port") << "txtProxyPort" << "007" << "ProxyPort" << "007";
        QTest::newRow("port cleared") << "txtProxyPort" << "" << "ProxyPort" << "";
    }

    void eachControlWritesItsSetting()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(QString, stored);
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyPort"), QStringLiteral("3128"));
        ccDebugSettings pane;
        QObject* target = pane.findChild<QObject*>(control);
        QVERIFY(target);
        if (auto* box = qobject_cast<CheckboxQOZ*>(target))
            box->click();
        else
            qobject_cast<TextFieldUndo*>(target)->setText(text);
        if (stored.isEmpty()) {
            QVERIFY(!isStored(key));
        } else if (stored == QLatin1String("true") || stored == QLatin1String("false")) {
            QVERIFY(isStored(key));
            QCOMPARE(CorePreferences::GetPrefsBoolValue(key), stored == QLatin1String("true"));
        } else {
            QCOMPARE(CorePreferences::GetPrefsStrValue(key), stored);
        }
    }

    // A port typed with leading zeros is stored as typed and shown as its number next time.
    void portIsShownAsItsNumber()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("ProxyPort"), QStringLiteral("007"));
        ccDebugSettings pane;
        QCOMPARE(pane.txtProxyPort()->text(), QStringLiteral("7"));
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ProxyPort")), QStringLiteral("007"));
    }

    // The proxy is applied when the box changes and when a field's editing ends, not per keystroke;
    // unticking the box keeps the stored address and port.
    void proxyTakesEffectWhenItsSettingsAreComplete()
    {
        ccDebugSettings pane;
        pane.show();
        pane.chkEnableProxy()->click();
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy); // no address yet
        pane.txtProxyAddress()->setFocus();
        QTest::keyClicks(pane.txtProxyAddress(), QStringLiteral("127.0.0.1"));
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        QTest::keyClick(pane.txtProxyAddress(), Qt::Key_Return);
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::HttpProxy);
        QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(int(QNetworkProxy::applicationProxy().port()), 80);
        pane.chkEnableProxy()->click();
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ProxyAddress")), QStringLiteral("127.0.0.1"));
        QVERIFY(!pane.txtProxyAddress()->isEnabled());
    }

    void textsFallBackToEnglish()
    {
        QCOMPARE(ccDebugSettings::kGUI_IntialSetupComplete(), QStringLiteral("Initial setup complete"));
        QCOMPARE(ccDebugSettings::kGUI_Port(), QStringLiteral("Port:"));
        QCOMPARE(ccDebugSettings::kGUI_EnableProxiesHelp(),
                 QStringLiteral("Used when checking for web notices, software updates, reporting bugs, and virtually "
                                "any other time this product needs to connect to the web."));
    }

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
};

QTEST_MAIN(tst_ccDebugSettings)
#include "tst_ccDebugSettings.moc"

#include "CheckboxQOZ.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "ExtensionDate.h"
#include "ScratchPreferences.h"
#include "ccSoftwareUpdate.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// The Software Update pane: what it shows from the stored outcome, the two states a check puts it
// in, and what it writes.
class tst_ccSoftwareUpdate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;

    static void saveGrab(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
        if (!dir.isEmpty())
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("CheckUpdatesAtStartup"), true);
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("SoftwareUpdateLastMsg"), QStringLiteral("Not checked."));
        CorePreferences::Load();
    }

    void cleanup() { prefs.reset(); }

    void freshInstallation()
    {
        ccSoftwareUpdate pane;
        pane.show();
        QCOMPARE(pane.height(), ccSoftwareUpdate::kOpenHeight);
        QCOMPARE(pane.lblDescription->text(),
                 QStringLiteral("Software Update checks for new and updated versions of Stackhaven 5 by requesting "
                                "information from our website."));
        QCOMPARE(pane.lblSoftwareUpdateBigStatus->text(), QStringLiteral("Not checked."));
        QCOMPARE(pane.lblSoftwareUpdateSmallStatus->text(), QStringLiteral("Last Checked: Never"));
        QCOMPARE(pane.lblBigInfo->text(), QStringLiteral("Last check:"));
        QCOMPARE(pane.chkSUCheckAtStartup->text(), QStringLiteral("Check for updates on launch"));
        QVERIFY(pane.chkSUCheckAtStartup->Value());
        QVERIFY(!pane.progUpdates->isVisible());
        QVERIFY(pane.lblSoftwareUpdateSmallStatus->isVisible());
        QVERIFY(pane.btnUpdateCheck->isEnabled());
        saveGrab(&pane, QStringLiteral("ccSoftwareUpdate"));
    }

    void loadingWritesNothing()
    {
        // Nothing stored: the box shows the registered default and stores nothing of its own.
        ccSoftwareUpdate pane;
        pane.show();
        QVERIFY(pane.chkSUCheckAtStartup->Value());
        CorePreferences::SetPrefsDefaultValue(QStringLiteral("CheckUpdatesAtStartup"), false);
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
        pane.LoadSettings();
        QVERIFY(!pane.chkSUCheckAtStartup->Value());
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
    }

    void boxWritesSetting()
    {
        ccSoftwareUpdate pane;
        pane.show();
        pane.chkSUCheckAtStartup->click();
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
        pane.SetCheckAtStartupQuietly(true);
        QVERIFY(pane.chkSUCheckAtStartup->Value());
        QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("CheckUpdatesAtStartup")));
    }

    void checkingThenIdle()
    {
        ccSoftwareUpdate pane;
        pane.show();
        pane.UpdateFromStatus(40, 100, true, QStringLiteral("Checking..."));
        QVERIFY(pane.progUpdates->isVisible());
        QVERIFY(!pane.lblSoftwareUpdateSmallStatus->isVisible());
        QVERIFY(!pane.btnUpdateCheck->isEnabled());
        QCOMPARE(pane.lblSoftwareUpdateBigStatus->text(), QStringLiteral("Checking..."));
        QCOMPARE(pane.progUpdates->value(), 40);
        saveGrab(&pane, QStringLiteral("ccSoftwareUpdate-checking"));
        // No size announced: the bar gets maximum 0 unchanged (Qt draws it as busy).
        pane.UpdateFromStatus(0, 0, true, QStringLiteral("Checking..."));
        QCOMPARE(pane.progUpdates->maximum(), 0);

        const QDateTime when(QDate(2026, 3, 4), QTime(10, 5));
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateLastMsg"),
                                       QStringLiteral("No new software updates were available."));
        CorePreferences::SetPrefsValue(QStringLiteral("SoftwareUpdateLastCheck"), when);
        pane.UpdateFromStatus(0, 0, false, QString());
        QVERIFY(!pane.progUpdates->isVisible());
        QVERIFY(pane.lblSoftwareUpdateSmallStatus->isVisible());
        QVERIFY(pane.btnUpdateCheck->isEnabled());
        QCOMPARE(pane.lblSoftwareUpdateBigStatus->text(), QStringLiteral("No new software updates were available."));
        // After a check the bare date; a new pane frames it with "Last Checked: ".
        const QString date = ExtensionDate::NiceDateQOZ(when, false, true);
        QCOMPARE(pane.lblSoftwareUpdateSmallStatus->text(), date);
        QCOMPARE(pane.progUpdates->maximum(), 100);
        ccSoftwareUpdate reopened;
        QCOMPARE(reopened.lblSoftwareUpdateSmallStatus->text(), QStringLiteral("Last Checked: ") + date);
    }

    void checkNowStartsInteractiveCheck()
    {
        QList<CoreBasicUI::MsgBoxMessage> messages;
        const auto previous = CoreBasicUI::SetMsgBoxPresenter([&](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
        CoreBasicUI::SetUpdateCheckHooks({}); // no engine: the interactive check says so
        ccSoftwareUpdate pane;
        pane.show();
        pane.btnUpdateCheck->click();
        CoreBasicUI::SetMsgBoxPresenter(previous);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().headline.startsWith(QStringLiteral("Cannot check for updates")));
        QVERIFY(pane.btnUpdateCheck->isEnabled());
    }

    void checkNowStaysCentred_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("left");
        QTest::newRow("design") << 481 << 185;
        QTest::newRow("wider") << 600 << 245;
    }

    void checkNowStaysCentred()
    {
        QFETCH(int, width);
        QFETCH(int, left);
        ccSoftwareUpdate pane;
        pane.show();
        pane.resize(width, 215);
        QCoreApplication::processEvents();
        QCOMPARE(pane.btnUpdateCheck->x(), left);
        QCOMPARE(pane.lblSoftwareUpdateBigStatus->width(), 359 + width - 481);
    }
};

QTEST_MAIN(tst_ccSoftwareUpdate)
#include "tst_ccSoftwareUpdate.moc"

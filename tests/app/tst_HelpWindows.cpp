#include "AppMenuBarQOZ.h"
#include "CoreBasicUI.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "FolderItem.h"
#include "HTMLViewerQOZ.h"
#include "NoticeBrowserQOZ.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "Startup.h"
#include "URLOpenerQOZ.h"
#include "WebNotices.h"
#include "ccSoftwareUpdate.h"
#include "wndAbout.h"
#include "wndRate.h"
#include "wndVersionHistory.h"
#include "wndWebNotice.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

namespace {

template <typename W>
QList<W*> openWindows(const QString& name)
{
    QList<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto* x = qobject_cast<W*>(w))
                found << x;
    return found;
}

void closeAll()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<WindowQOZ*>(w))
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void saveGrab(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("STACKHAVEN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString notice(const QByteArray& id, const QByteArray& message)
{
    return QString::fromUtf8("<?xml version=\"1.0\"?><notices><latestnotice><UUID>" + id + "</UUID><message><![CDATA["
                             + message + "]]></message></latestnotice></notices>");
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// The notice, version history, About and rating windows, the Help menu enabling and the update
// progress relay to the Software Update panes.
class tst_HelpWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QList<QUrl> opened;

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("5.1.4"));
        CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
        URLOpenerQOZ::SetURLOpener([this](const QUrl& u) { opened << u; });
        CoreWhiteLabel::InstallWindows();
    }

    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        messages.clear();
        opened.clear();
    }

    void cleanup()
    {
        closeAll();
        FolderItem::setExecutableFileOverride(FolderItem());
        prefs.reset();
    }

    // ---- notices ----

    void noticeOpensOnceAndLinksLeaveThroughOpener()
    {
        WebNotices notices;
        notices.PageReceived(notice("7", "<h2>Server moved</h2><p><a href='https://www.example.com/n'>More</a>"
                                         "<a href='file:///etc/passwd'>x</a><img src='https://t.example/p.png'></p>"));
        notices.PageReceived(notice("7", "<p>again</p>"));
        QList<wndWebNotice*> shown = openWindows<wndWebNotice>(QStringLiteral("wndWebNotice"));
        QCOMPARE(shown.size(), 1);
        wndWebNotice* w = shown.first();
        QCOMPARE(w->ThisUUID, qint64(7));
        QVERIFY(w->htmlMessage->toPlainText().contains(QStringLiteral("Server moved")));
        saveGrab(w, QStringLiteral("wndWebNotice"));
        emit w->htmlMessage->anchorClicked(QUrl(QStringLiteral("https://www.example.com/n")));
        emit w->htmlMessage->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/n"))});
        QVERIFY(w->htmlMessage->toPlainText().contains(QStringLiteral("Server moved")));
        // A notice with another ID opens beside it.
        notices.PageReceived(notice("8", "<p>other</p>"));
        QCOMPARE(openWindows<wndWebNotice>(QStringLiteral("wndWebNotice")).size(), 2);
    }

    void noticeHasNoDefaultButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void noticeHasNoDefaultButton()
    {
        // The notice window gives no default: Return answers nothing and the window stays.
        QFETCH(int, key);
        QPointer<wndWebNotice> w = wndWebNotice::Present(9, QStringLiteral("<p>Hello</p>"));
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
        QVERIFY(!qobject_cast<QPushButton*>(target));
        TestSupport::PressReturnKey(target, key);
        QVERIFY(w && w->isVisible());
        QVERIFY(CorePreferences::GetPrefsStrValue(QStringLiteral("WebNoticesAcknowledged")).isEmpty());
        QVERIFY(CorePreferences::GetPrefsStrValue(QStringLiteral("WebNoticesIgnored")).isEmpty());
        delete w.data();
    }

    void noticeAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("acknowledged");
        QTest::addColumn<QString>("ignored");
        QTest::newRow("done") << "btnDone" << "3,9" << "";
        QTest::newRow("remind later") << "btnRemindMeLater" << "3,9" << "";
        QTest::newRow("ignore") << "btnIgnore" << "3,9" << "9";
        QTest::newRow("close box") << "" << "3,9" << "";
    }

    void noticeAnswers()
    {
        QFETCH(QString, button);
        QFETCH(QString, acknowledged);
        QFETCH(QString, ignored);
        CorePreferences::SetPrefsValue(QStringLiteral("WebNoticesAcknowledged"), QStringLiteral("3"));
        QPointer<wndWebNotice> w = wndWebNotice::Present(9, QStringLiteral("<p>Hello</p>"));
        if (button.isEmpty())
            w->close();
        if (button == QLatin1String("btnDone"))
            w->btnDone->click();
        else if (button == QLatin1String("btnRemindMeLater"))
            w->btnRemindMeLater->click();
        else if (button == QLatin1String("btnIgnore"))
            w->btnIgnore->click();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("WebNoticesAcknowledged")), acknowledged);
        QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("WebNoticesIgnored")), ignored);
        // Acknowledged: the same notice is not offered again.
        WebNotices notices;
        notices.PageReceived(notice("9", "<p>Hello</p>"));
        QVERIFY(openWindows<wndWebNotice>(QStringLiteral("wndWebNotice")).isEmpty());
    }

    // ---- version history ----

    void versionHistoryPrefersResources()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("stackhaven")), "#!");
        writeFile(dir.filePath(QStringLiteral("versionhistory.html")), "<p>beside</p>");
        writeFile(dir.filePath(QStringLiteral("Resources/versionhistory.html")), "<p>resources</p>");
        FolderItem::setExecutableFileOverride(FolderItem(dir.filePath(QStringLiteral("stackhaven"))));
        CoreWhiteLabel::ShowReleaseNotes();
        QList<wndVersionHistory*> shown = openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->htmlMessage->toPlainText().trimmed(), QStringLiteral("resources"));
        QCOMPARE(shown.first()->windowTitle(), QStringLiteral("Version History"));
        // A second request brings the same window to the front without reloading it.
        writeFile(dir.filePath(QStringLiteral("Resources/versionhistory.html")), "<p>changed</p>");
        CoreWhiteLabel::ShowReleaseNotes();
        shown = openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->htmlMessage->toPlainText().trimmed(), QStringLiteral("resources"));
        QVERIFY(messages.isEmpty());
    }

    void versionHistoryLinkOpensOnce()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("stackhaven")), "#!");
        writeFile(dir.filePath(QStringLiteral("Resources/versionhistory.html")),
                  "<p><a href='https://www.example.com/release'>Notes</a> <a href='#v5'>5.0</a></p>"
                  "<h2><a name='v5'>5.0</a></h2>");
        FolderItem::setExecutableFileOverride(FolderItem(dir.filePath(QStringLiteral("stackhaven"))));
        CoreWhiteLabel::ShowReleaseNotes();
        const QList<wndVersionHistory*> shown = openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory"));
        QCOMPARE(shown.size(), 1);
        emit shown.first()->htmlMessage->anchorClicked(QUrl(QStringLiteral("https://www.example.com/release")));
        QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/release"))});
        // The page's own anchors stay in the window; other schemes go nowhere.
        emit shown.first()->htmlMessage->anchorClicked(QUrl(QStringLiteral("#v5")));
        emit shown.first()->htmlMessage->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
        QCOMPARE(opened.size(), 1);
    }

    void versionHistoryBesideExecutable()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("stackhaven")), "#!");
        writeFile(dir.filePath(QStringLiteral("versionhistory.html")), "<p>beside</p>");
        QDir().mkpath(dir.filePath(QStringLiteral("Resources")));
        FolderItem::setExecutableFileOverride(FolderItem(dir.filePath(QStringLiteral("stackhaven"))));
        CoreWhiteLabel::ShowReleaseNotes();
        const QList<wndVersionHistory*> shown = openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->htmlMessage->toPlainText().trimmed(), QStringLiteral("beside"));
    }

    void versionHistoryMissing()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("stackhaven")), "#!");
        FolderItem::setExecutableFileOverride(FolderItem(dir.filePath(QStringLiteral("stackhaven"))));
        CoreWhiteLabel::ShowReleaseNotes();
        CoreWhiteLabel::ShowReleaseNotes();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages.first().headline, QStringLiteral("Failed to locate the version history for this product."));
        QVERIFY(messages.first().detail.endsWith(QStringLiteral("Quorvel Software, Inc..")));
        QVERIFY(openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory")).isEmpty());
    }

    // The page shipped with the build, found through the generated inventory.
    void shippedSupportFilesPassInventory()
    {
        // The program is built beside the tests' folder, in src/app.
        const QString appDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app"));
        const QString resources = appDir + QStringLiteral("/Resources");
        if (!QFileInfo::exists(resources + QStringLiteral("/ResourceInventory.txt")))
            QSKIP("The program's support files are built with the program");
        FolderItem::setExecutableFileOverride(FolderItem(appDir + QStringLiteral("/stackhaven")));
        QVERIFY(Startup::CheckResourceInventory());
        CoreWhiteLabel::ShowReleaseNotes();
        QVERIFY(messages.isEmpty());
        const QList<wndVersionHistory*> shown = openWindows<wndVersionHistory>(QStringLiteral("wndVersionHistory"));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first()->htmlMessage->toPlainText().contains(QStringLiteral("Version History")));
        saveGrab(shown.first(), QStringLiteral("wndVersionHistory"));
    }

    // ---- About ----

    void aboutWindow()
    {
        CoreWhiteLabel::ShowAboutWindow();
        CoreWhiteLabel::ShowAboutWindow();
        QList<wndAbout*> shown = openWindows<wndAbout>(QStringLiteral("wndAbout"));
        QCOMPARE(shown.size(), 1);
        wndAbout* w = shown.first();
        QVERIFY(!w->IncludeInWindowMenu);
        QCOMPARE(w->lblAppName->text(), QStringLiteral("Stackhaven 5"));
        QCOMPARE(w->lblAppVersion->text(), QStringLiteral("Version 5.1.4"));
        QVERIFY(w->lblCopyright->text().contains(QString::number(QDate::currentDate().year())));
        QVERIFY(w->lblCopyright->textInteractionFlags() & Qt::TextSelectableByMouse);
        saveGrab(w, QStringLiteral("wndAbout"));
        QPointer<wndAbout> guard(w);
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_A)})
            QTest::keyClick(w, Qt::Key(key));
        QVERIFY(w->isVisible());
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(guard.isNull());
    }

    void copyrightYear()
    {
        const QDateTime now(QDate(2031, 5, 1), QTime(9, 0));
        QCOMPARE(wndAbout::CopyrightText(QStringLiteral("5.1.4, (c) 2004-[THIS_YEAR] Maker; [THIS_YEAR]"), now),
                 QStringLiteral("(c) 2004-2031 Maker; 2031"));
    }

    // ---- rating ----

    void daysInUse_data()
    {
        QTest::addColumn<QDateTime>("first");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("days");
        const QDateTime base(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc());
        QTest::newRow("14 days 23 hours") << base << base.addDays(14).addSecs(23 * 3600) << qint64(14);
        QTest::newRow("one") << base << base.addDays(1) << qint64(1);
        QTest::newRow("1.5 ahead") << base.addSecs(36 * 3600) << base << qint64(-1);
        QTest::newRow("half a day ahead") << base.addSecs(12 * 3600) << base << qint64(0);
        const QTimeZone berlin("Europe/Berlin");
        if (berlin.isValid()) {
            // 10:00 before the change to summer time and 10:00 seven days later: exactly 7.
            QTest::newRow("daylight saving") << QDateTime(QDate(2026, 3, 25), QTime(10, 0), berlin)
                                             << QDateTime(QDate(2026, 4, 1), QTime(10, 0), berlin) << qint64(7);
        }
    }

    void daysInUse()
    {
        QFETCH(QDateTime, first);
        QFETCH(QDateTime, now);
        QFETCH(qint64, days);
        QCOMPARE(wndRate::DaysInUse(first, now), days);
    }

    void ratePromptOpensWhenDue()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("FirstLaunchDate"), QDateTime::currentDateTime().addDays(-30));
        CorePreferences::SetPrefsValue(QStringLiteral("AppStoreRateLastAsk"), QDateTime::currentDateTime().addDays(-13));
        CoreBasicUI::AskToRate();
        QVERIFY(openWindows<wndRate>(QStringLiteral("wndRate")).isEmpty());
        CorePreferences::SetPrefsValue(QStringLiteral("AppStoreRateLastAsk"), QDateTime::currentDateTime().addDays(-15));
        CoreBasicUI::AskToRate();
        const QList<wndRate*> shown = openWindows<wndRate>(QStringLiteral("wndRate"));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->lblSmallInfo->text(), QStringLiteral("You have been using Stackhaven 5 for 30 days."));
        QVERIFY(shown.first()->lblBigInfo->text().startsWith(QStringLiteral("If you enjoy using Stackhaven 5,")));
        QVERIFY(CorePreferences::GetPrefsDateValue(QStringLiteral("AppStoreRateLastAsk"), QDateTime(), QString())
                    .secsTo(QDateTime::currentDateTime())
                < 60);
        saveGrab(shown.first(), QStringLiteral("wndRate"));
    }

    void rateAnswers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("hasRated");
        QTest::addColumn<bool>("dontAsk");
        QTest::addColumn<int>("pagesOpened");
        QTest::newRow("rate") << 0 << "btnRate" << true << false << 1;
        QTest::newRow("return rates") << int(Qt::Key_Return) << "" << true << false << 1;
        QTest::newRow("not now") << 0 << "btnNotNow" << false << false << 0;
        QTest::newRow("escape") << int(Qt::Key_Escape) << "" << false << false << 0;
        QTest::newRow("don't ask again") << 0 << "btnDontAskAgain" << false << true << 0;
    }

    void rateAnswers()
    {
        QFETCH(int, key);
        QFETCH(QString, button);
        QFETCH(bool, hasRated);
        QFETCH(bool, dontAsk);
        QFETCH(int, pagesOpened);
        CorePreferences::SetPrefsValue(CoreWhiteLabel::kWebServerHostKey, QStringLiteral("127.0.0.1:9"));
        QPointer<wndRate> w = new wndRate();
        w->Show(QString(), false);
        if (key)
            QTest::keyClick(w.data(), Qt::Key(key));
        if (button == QLatin1String("btnRate"))
            w->btnRate->click();
        else if (button == QLatin1String("btnNotNow"))
            w->btnNotNow->click();
        else if (button == QLatin1String("btnDontAskAgain"))
            w->btnDontAskAgain->click();
        QTRY_VERIFY(w.isNull());
        QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("HasRated")), hasRated);
        QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("AppStoreRateDontAskAgain")), dontAsk);
        QCOMPARE(opened.size(), pagesOpened);
        if (pagesOpened)
            QCOMPARE(opened.first(), QUrl(QStringLiteral("https://127.0.0.1:9/products/review.php?family_sku=stackhaven")));
    }

    // ---- Help menu ----

    void helpMenuEnabling()
    {
        QMainWindow host;
        auto* bar = new QMenuBar(&host);
        QMenu* help = bar->addMenu(QStringLiteral("Help"));
        QStringList names = {QStringLiteral("HelpAbout"), QStringLiteral("HelpHelp"), QStringLiteral("HelpReleaseNotes"),
                             QStringLiteral("HelpReportaBug"), QStringLiteral("ItemWebFinder")};
        for (const QString& name : names) {
            QAction* a = help->addAction(name);
            a->setObjectName(name);
            a->setEnabled(false);
        }
        AppMenuBarQOZ::SetMenuBar(bar);
        // Check for Updates was removed at start-up: the other four are still enabled.
        CoreWhiteLabel::EnableMenus_AppHelp();
        for (const QString& name : names.mid(0, 4))
            QVERIFY2(AppMenuBarQOZ::FindMenuItem(name)->isEnabled(), qPrintable(name));
        QVERIFY(!AppMenuBarQOZ::FindMenuItem(QStringLiteral("ItemWebFinder"))->isEnabled());
        AppMenuBarQOZ::SetMenuBar(nullptr);
    }

    // ---- progress relay ----

    void relayReachesNestedPanes()
    {
        QMainWindow window;
        auto* page = new QWidget(&window);
        window.setCentralWidget(page);
        auto* first = new ccSoftwareUpdate(page);
        auto* hiddenPage = new QWidget(page);
        auto* second = new ccSoftwareUpdate(hiddenPage);
        hiddenPage->hide();
        window.show();
        CoreWhiteLabel::SoftwareUpdateProgress(30, 100, true, QStringLiteral("Checking..."));
        QCOMPARE(first->progUpdates->value(), 30);
        QCOMPARE(second->progUpdates->value(), 30);
        QCOMPARE(second->lblSoftwareUpdateBigStatus->text(), QStringLiteral("Checking..."));
        QVERIFY(!second->btnUpdateCheck->isEnabled());
        CoreWhiteLabel::SoftwareUpdateProgress(0, 0, false, QString());
        QVERIFY(first->btnUpdateCheck->isEnabled());
        QVERIFY(second->btnUpdateCheck->isEnabled());
    }

    void preferencesHook()
    {
        CoreWhiteLabel::ShowPreferencesWindow(); // nothing registered: nothing happens
        int shown = 0;
        CoreWhiteLabel::SetPreferencesWindowHook([&] { ++shown; });
        CoreWhiteLabel::ShowPreferencesWindow();
        CoreWhiteLabel::SetPreferencesWindowHook({});
        QCOMPARE(shown, 1);
    }
};

QTEST_MAIN(tst_HelpWindows)
#include "tst_HelpWindows.moc"

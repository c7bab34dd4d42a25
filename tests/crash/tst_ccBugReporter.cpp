#include "BugReporter.h"
#include "CoreBasicUI.h"
#include "CrashLogFixture.h"
#include "FolderContents.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "HTTPSocketQOZ.h"
#include "ScratchPreferences.h"
#include "TestSupport.h"
#include "ThreadSystemReport.h"
#include "TlsTestServer.h"
#include "URLOpenerQOZ.h"
#include "WindowQOZ.h"
#include "ccBugReporter.h"
#include "wndBugReporter.h"
#include "wndBugReporterFloating.h"
#include "wndBugReporterInteractive.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSysInfo>
#include <QSslKey>
#include <QSslSocket>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

using namespace TlsTest;


// Answers every save dialog with one file and records the request.
class SavePresenter : public FileDialogPresenter
{
public:
    QString answer;
    FileDialogRequest last;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        last = request;
        return answer.isEmpty() ? QList<FolderItem>() : QList<FolderItem>{FolderItem(answer)};
    }
};

// The form fields of a request body, in order.
QList<QPair<QString, QString>> formFields(const QByteArray& body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        fields << qMakePair(QString::fromUtf8(pair.left(equals)),
                            QUrl::fromPercentEncoding(pair.mid(equals + 1).replace('+', ' ')));
    }
    return fields;
}

QString field(const QList<QPair<QString, QString>>& fields, const QString& key)
{
    for (const auto& f : fields)
        if (f.first == key)
            return f.second;
    return QStringLiteral("<missing>");
}

const QStringList identifyingLabels = {QStringLiteral("Computer name: "), QStringLiteral("User Name: "),
                                       QStringLiteral("Short Username: "),
                                       QStringLiteral("Command Line: "),  QStringLiteral("MAC Address: "),
                                       QStringLiteral("Machine ID: "),    QStringLiteral("> IPAddress: "),
                                       QStringLiteral("> MACAddress: "),  QStringLiteral("> SubnetMask: ")};

} // namespace

class TestBugReporterPane : public QObject
{
    Q_OBJECT

private:
    TlsServer server;
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QList<CoreBasicUI::MsgBoxMessage> messages;
    QList<QUrl> opened;
    std::shared_ptr<SavePresenter> saver;

    // A pane in a window of its own, as the contact-support window holds it.
    std::unique_ptr<wndBugReporterInteractive> makeWindow(qint64 style = 0)
    {
        auto window = std::make_unique<wndBugReporterInteractive>();
        window->myBugReporter()->ReporterStyle = style;
        window->myBugReporter()->ConfigureControls();
        return window;
    }

    void submit(ccBugReporter* pane, const QString& email = QStringLiteral("me@example.org"))
    {
        pane->txtEMail->setText(email);
        pane->btnSubmitReport->click();
    }

    // The check made at the start: the window it opens to offer a crash log, or null.
    static wndBugReporterFloating* checkForCrashLog()
    {
        const auto before = QApplication::topLevelWidgets();
        BugReporter::CrashLogCheck();
        wndBugReporterFloating* offer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w))
                if (auto* floating = qobject_cast<wndBugReporterFloating*>(w))
                    offer = floating;
        return offer;
    }

    // Waits until the upload has ended one way or the other.
    bool waitForOutcome(ccBugReporter* pane)
    {
        return QTest::qWaitFor([&] { return pane->panMain->currentIndex() != 1; }, 20000);
    }

private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("No TLS backend available");
        QVERIFY(server.start());
        HTTPSocketQOZ::SetExtraCaCertificates(QSslCertificate::fromData(readFixture(QStringLiteral("test-ca.pem"))));
        CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage& m) { messages << m; });
        URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { opened << url; });
        saver = std::make_shared<SavePresenter>();
        FileDialogPresenter::install(saver);
        ccBugReporter::SetNetworkCheck([] { return true; });
        QCoreApplication::setApplicationVersion(QStringLiteral("5.1.4"));
    }

    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        CorePreferences::SetPrefsValue(ccBugReporter::ReportHostSettingKey(),
                                       QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        messages.clear();
        opened.clear();
        server.requests.clear();
        server.handler = [](const Request&) {
            Response r;
            r.body = "success https://support.example.org/ticket/42";
            return r;
        };
    }

    void cleanup() { prefs.reset(); }

    void newPane()
    {
        ccBugReporter pane;
        QCOMPARE(pane.panMain->currentIndex(), 0);
        QVERIFY(pane.btnSaveReport->isHidden());
        QVERIFY(!pane.tmrThreadCheckFinished->isActive());
        QCOMPARE(pane.tmrThreadCheckFinished->interval(), 25);
        QCOMPARE(pane.lblBigInfo(0)->text(), QStringLiteral("Name:"));
        QCOMPARE(pane.lblBigInfo(1)->text(), QStringLiteral("E-Mail:"));
        QCOMPARE(pane.chkIncludeProfile->text(), QStringLiteral("Attach anonymous system information"));
        QVERIFY(!pane.chkIncludeProfile->isChecked());
        QCOMPARE(pane.ReporterStyle, qint64(0));
        QVERIFY(pane.TheCrashLog.isEmpty());
    }

    void configureControls_data()
    {
        QTest::addColumn<qint64>("style");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<bool>("saveShown");
        QTest::addColumn<QString>("closeCaption");
        QTest::addColumn<bool>("closeShown");
        QTest::newRow("contact support") << qint64(0) << "Contact Support" << "Create a technical support ticket."
                                         << false << "Close" << false;
        QTest::newRow("crash log") << qint64(1) << "Submit Crash Logs" << "Stackhaven 5 crashed last time it was used."
                                   << true << "Close" << false;
        QTest::newRow("crash") << qint64(-1) << "Stackhaven 5 has crashed!"
                               << "This program has become unstable and must be closed." << true << "Quit Now" << true;
        QTest::newRow("unknown mode") << qint64(5) << "" << "Create a technical support ticket." << false << "Close" << true;
    }

    void configureControls()
    {
        QFETCH(qint64, style);
        QFETCH(QString, title);
        QFETCH(QString, headline);
        QFETCH(bool, saveShown);
        QFETCH(QString, closeCaption);
        QFETCH(bool, closeShown);
        auto window = makeWindow(style);
        ccBugReporter* pane = window->myBugReporter();
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(pane->lblBigBoldInfo->text(), headline);
        QCOMPARE(!pane->btnSaveReport->isHidden(), saveShown);
        QCOMPARE(pane->btnCloseQuitFirstPage->text(), closeCaption);
        QCOMPARE(!pane->btnCloseQuitFirstPage->isHidden(), closeShown);
        QCOMPARE(!pane->btnCloseQuitLastPage->isHidden(), closeShown);
        if (style == -1) {
            QCOMPARE(pane->btnCloseQuitLastPage->width(), 95);
            QCOMPARE(pane->btnCloseQuitLastPage->x(), 252);
            QCOMPARE(pane->lblSubjectTitle->text(), QStringLiteral("Summary of issue:"));
        }
    }

    void resizingKeepsLockedEdges()
    {
        ccBugReporter pane;
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        pane.resize(700, 650);
        QCOMPARE(pane.txtName->geometry(), QRect(161, 96, 481, 22));
        QCOMPARE(pane.txtReproducing->geometry(), QRect(96, 262, 584, 293));
        QCOMPARE(pane.chkIncludeProfile->geometry(), QRect(96, 567, 584, 18));
        QCOMPARE(pane.btnCloseQuitFirstPage->pos(), QPoint(96, 605));
        QCOMPARE(pane.btnSubmitReport->pos(), QPoint(566, 605));
        QCOMPARE(pane.btnSaveReport->pos(), QPoint(436, 605));
        QCOMPARE(pane.cvsAppIcon->pos(), QPoint(20, 14));
        QCOMPARE(pane.lblBigInfo(1)->pos(), QPoint(96, 133));
        QCOMPARE(pane.lblUploadingReport->width(), 660);
        // Re-centred on every resize.
        QCOMPARE(pane.btnViewReport->x(), (700 - 144) / 2);
        QCOMPARE(pane.arwBusy->x(), (700 - 32) / 2);
    }

    void blankAddressIsRefused_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
    }

    void blankAddressIsRefused()
    {
        QFETCH(QString, email);
        auto window = makeWindow();
        submit(window->myBugReporter(), email);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().headline.startsWith(QStringLiteral("Sorry, we cannot submit this report")));
        QCOMPARE(window->myBugReporter()->panMain->currentIndex(), 0);
        QVERIFY(!window->myBugReporter()->SystemProfilerThreadQOZ());
    }

    void noNetworkIsRefused()
    {
        auto previous = ccBugReporter::SetNetworkCheck([] { return false; });
        auto window = makeWindow();
        submit(window->myBugReporter());
        ccBugReporter::SetNetworkCheck(previous);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, QStringLiteral("Failed to submit report as no internet connection was found."));
        QCOMPARE(window->myBugReporter()->panMain->currentIndex(), 0);
    }

    void reportIsSentWithoutSettings()
    {
        // Secrets in the settings must never travel with a report.
        CorePreferences::SetPrefsValue(QStringLiteral("AmazonSecretKey"), QStringLiteral("TopSecret123"));
        auto window = makeWindow(-1);
        ccBugReporter* pane = window->myBugReporter();
        pane->TheCrashLog = QStringLiteral("crash & text");
        pane->txtName->setText(QStringLiteral("Ann Example"));
        pane->txtNameOfFeature->setText(QStringLiteral("It fell over"));
        submit(pane, QStringLiteral(" me@example.org "));
        QCOMPARE(pane->panMain->currentIndex(), 1);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), 2);
        QCOMPARE(pane->SupportTicketLinkQOZ(), QStringLiteral("https://support.example.org/ticket/42"));
        QCOMPARE(server.requests.size(), 1);
        const Request& request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/postback/bugreporter.php"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!request.body.contains("TopSecret123"));
        const auto fields = formFields(request.body);
        QStringList keys;
        for (const auto& f : fields)
            keys << f.first;
        QCOMPARE(keys, QStringList({"reporttype", "appname", "appversion", "sysversion", "systemprofile", "name", "email",
                                    "subject", "message", "crashlog", "contact_us_style"}));
        QCOMPARE(field(fields, "reporttype"), QStringLiteral("bugreport"));
        QCOMPARE(field(fields, "appname"), QStringLiteral("Stackhaven 5"));
        QCOMPARE(field(fields, "appversion"), QStringLiteral("5.1.4"));
        QCOMPARE(field(fields, "systemprofile"), QString());
        QCOMPARE(field(fields, "email"), QStringLiteral(" me@example.org "));
        QCOMPARE(field(fields, "message"), QStringLiteral("No information from the user provided."));
        QCOMPARE(field(fields, "crashlog"), QStringLiteral("crash & text"));
        QCOMPARE(field(fields, "contact_us_style"), QStringLiteral("n"));
        QVERIFY(messages.isEmpty());
    }

    void profileSentIsAnonymous()
    {
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        pane->chkIncludeProfile->setChecked(true);
        pane->txtReproducing->setPlainText(QStringLiteral("   "));
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(server.requests.size(), 1);
        const auto fields = formFields(server.requests.first().body);
        const QString profile = field(fields, "systemprofile");
        QVERIFY(profile.startsWith(QStringLiteral("==> Basic Information <==\n")));
        QVERIFY(profile.contains(QStringLiteral("\n\n==> Detailed Information <==")));
        QVERIFY(profile.contains(QStringLiteral("\nNetwork Interface count: ")));
        for (const QString& label : identifyingLabels)
            QVERIFY2(!profile.contains(label), qPrintable(label));
        QCOMPARE(field(fields, "message"), QStringLiteral("   "));
        QCOMPARE(field(fields, "contact_us_style"), QStringLiteral("y"));
    }

    void answerDecides_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("link");
        QTest::newRow("only the word") << 200 << QByteArray("success") << true << "";
        QTest::newRow("capitalised with link") << 200 << QByteArray("Success\nhttps://t.example/9") << true << "https://t.example/9";
        QTest::newRow("link up to the next word") << 201 << QByteArray("SUCCESS a SUCCESS b") << true << "a";
        QTest::newRow("unsuccessful") << 200 << QByteArray("Upload unsuccessful") << false << "";
        QTest::newRow("word not at the start") << 200 << QByteArray("no success here") << false << "";
        QTest::newRow("error status") << 500 << QByteArray("success") << false << "";
        QTest::newRow("error page") << 404 << QByteArray("<h1>Not found</h1>") << false << "";
    }

    void answerDecides()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QFETCH(QString, link);
        server.handler = [&](const Request&) {
            Response r;
            r.status = status;
            r.body = body;
            return r;
        };
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        pane->txtNameOfFeature->setText(QStringLiteral("typed"));
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), accepted ? 2 : 0);
        QCOMPARE(messages.size(), accepted ? 0 : 1);
        if (accepted) {
            QCOMPARE(pane->SupportTicketLinkQOZ(), link);
        } else {
            QCOMPARE(messages.first().headline, QStringLiteral("Report failed to be submitted!"));
            QCOMPARE(pane->txtNameOfFeature->text(), QStringLiteral("typed"));
            if (status / 100 == 2)
                QCOMPARE(messages.first().detail, QString::fromUtf8(body));
        }
    }

    // A redirection that turns the POST into a GET fetches another page: whatever it says, the
    // server did not take the report.
    void redirectedReportIsNotReceived_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("302") << 302;
        QTest::newRow("301") << 301;
        QTest::newRow("303") << 303;
    }

    void redirectedReportIsNotReceived()
    {
        QFETCH(int, status);
        server.handler = [status](const Request& request) {
            Response r;
            if (request.method == "POST") {
                r.status = status;
                r.headers << qMakePair(QByteArray("Location"), QByteArray("/welcome?session=abc"));
            } else {
                r.body = "success https://support.example.org/welcome";
            }
            return r;
        };
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        pane->txtNameOfFeature->setText(QStringLiteral("typed"));
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(server.requests.last().method, QByteArray("GET"));
        QCOMPARE(pane->panMain->currentIndex(), 0);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().headline, QStringLiteral("Report failed to be submitted!"));
        QVERIFY2(messages.first().detail.contains(QStringLiteral("/welcome")), qPrintable(messages.first().detail));
        QVERIFY(!messages.first().detail.contains(QStringLiteral("session=abc")));
        QVERIFY(pane->SupportTicketLinkQOZ().isEmpty());
        QCOMPARE(pane->txtNameOfFeature->text(), QStringLiteral("typed"));
    }

    // A server's error page can be megabytes: the message shows a short excerpt of its text.
    void largeErrorAnswerShowsExcerpt()
    {
        QByteArray body;
        while (body.size() < 2 * 1024 * 1024)
            body += "Internal error detail\n";
        server.handler = [&](const Request&) {
            Response r;
            r.status = 500;
            r.body = body;
            return r;
        };
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), 0);
        QCOMPARE(messages.size(), 1);
        const QString detail = messages.first().detail;
        QVERIFY2(detail.size() <= ccBugReporter::kAnswerExcerptLength + 1, qPrintable(QString::number(detail.size())));
        QVERIFY(detail.startsWith(QStringLiteral("Internal error detail\nInternal error detail")));
        QVERIFY(detail.endsWith(QChar(0x2026)));
    }

    void answerExcerpt_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("excerpt");
        QTest::newRow("short text in full") << "Upload unsuccessful" << "Upload unsuccessful";
        QTest::newRow("text lines kept") << "Upload unsuccessful\r\n  try later  \n" << "Upload unsuccessful\ntry later";
        QTest::newRow("error page as text")
            << "<html><head><title>500</title><style>body { color: red }</style>"
               "<script>var a = '<p>';</script></head>\n<body><h1>Internal   Server Error</h1>\n"
               "<p>Try &amp; again<br>later</p></body></html>"
            << "500\nInternal Server Error\nTry & again\nlater";
        QTest::newRow("long text cut") << QString(1000, QLatin1Char('a')) << QString(400, QLatin1Char('a')) + QChar(0x2026);
        QTest::newRow("deeply nested markup")
            << QStringLiteral("<table><tr><td>").repeated(3000) + QStringLiteral("deep") << "deep";
        QTest::newRow("markup cut inside a tag")
            << QStringLiteral("<table><tr><td>").repeated(6000) + QStringLiteral("deep") << QString(QChar(0x2026));
        QTest::newRow("huge answer") << QString(16 * 1024 * 1024, QLatin1Char('b'))
                                     << QString(400, QLatin1Char('b')) + QChar(0x2026);
    }

    void answerExcerpt()
    {
        QFETCH(QString, answer);
        QFETCH(QString, excerpt);
        QCOMPARE(ccBugReporter::AnswerExcerptQOZ(answer), excerpt);
    }

    void failedRequestShowsError()
    {
        CorePreferences::SetPrefsValue(ccBugReporter::ReportHostSettingKey(), QStringLiteral("127.0.0.1:1"));
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), 0);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().detail.startsWith(QStringLiteral("Error: ")));
        // Submit starts over with a new worker.
        ThreadSystemReport* first = pane->SystemProfilerThreadQOZ();
        CorePreferences::SetPrefsValue(ccBugReporter::ReportHostSettingKey(),
                                       QStringLiteral("127.0.0.1:%1").arg(server.serverPort()));
        pane->btnSubmitReport->click();
        QVERIFY(pane->SystemProfilerThreadQOZ() != first);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), 2);
    }

    void ticketLinkOpensOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "success https://support.example.org/t/1" << true;
        QTest::newRow("http") << "success http://support.example.org/t/1" << true;
        QTest::newRow("file") << "success file:///etc/passwd" << false;
        QTest::newRow("script") << "success javascript:alert(1)" << false;
        QTest::newRow("mail") << "success mailto:someone@example.org" << false;
        QTest::newRow("custom scheme") << "success launcher://run?cmd=rm" << false;
        QTest::newRow("empty") << "success" << false;
    }

    void ticketLinkOpensOnlyWebAddresses()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        server.handler = [&](const Request&) {
            Response r;
            r.body = answer.toUtf8();
            return r;
        };
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        submit(pane);
        QVERIFY(waitForOutcome(pane));
        QCOMPARE(pane->panMain->currentIndex(), 2);
        pane->btnViewReport->click();
        QCOMPARE(opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(opened.first().toString(), answer.mid(8));
    }

    void closingWhileUploadingStaysQuiet()
    {
        server.handler = [](const Request&) {
            Response r;
            r.hang = true;
            return r;
        };
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        pane->chkIncludeProfile->setChecked(true);
        submit(pane);
        QVERIFY(QTest::qWaitFor([&] { return !server.requests.isEmpty(); }, 20000));
        window->show();
        window->close();
        QVERIFY(!pane->SystemProfilerThreadQOZ());
        QVERIFY(!pane->tmrThreadCheckFinished->isActive());
        QTest::qWait(200);
        QVERIFY(messages.isEmpty());
    }

    void closingWhileGatheringStopsWorker()
    {
        auto window = makeWindow();
        ccBugReporter* pane = window->myBugReporter();
        submit(pane);
        QVERIFY(pane->SystemProfilerThreadQOZ());
        pane->Event_Close();
        QVERIFY(!pane->SystemProfilerThreadQOZ());
        QTest::qWait(100);
        QVERIFY(server.requests.isEmpty());
        QVERIFY(messages.isEmpty());
    }

    void saveReport()
    {
        QTemporaryDir dir;
        saver->answer = dir.filePath(QStringLiteral("report.txt"));
        auto window = makeWindow(-1);
        ccBugReporter* pane = window->myBugReporter();
        pane->TheCrashLog = QStringLiteral("the crash");
        pane->btnSaveReport->click();
        QCOMPARE(saver->last.suggestedFileName, QStringLiteral("Crash log for Stackhaven 5 (5.1.4).txt"));
        QFile file(saver->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("==> Basic Information <==\n")));
        QVERIFY(text.endsWith(QStringLiteral("\n\nthe crash")));
        QVERIFY(!text.contains(QStringLiteral("==> Detailed Information <==")));
        QVERIFY(messages.isEmpty());

        saver->answer = dir.filePath(QStringLiteral("missing/folder/report.txt"));
        pane->btnSaveReport->click();
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().headline, QStringLiteral("Failed to save crash report!"));

        messages.clear();
        saver->answer.clear();
        pane->btnSaveReport->click();
        QVERIFY(messages.isEmpty());
        saver->answer.clear();
    }

    void quitNowEndsProcess()
    {
        int exitCode = -1;
        auto previous = ccBugReporter::SetProcessExit([&](int code) { exitCode = code; });
        wndBugReporter crashWindow;
        crashWindow.myBugReporter()->ReporterStyle = -1;
        crashWindow.myBugReporter()->ConfigureControls();
        crashWindow.myBugReporter()->btnCloseQuitFirstPage->click();
        ccBugReporter::SetProcessExit(previous);
        QCOMPARE(exitCode, 1);
    }

    void closeButtonClosesWindow()
    {
        int exitCode = -1;
        auto previous = ccBugReporter::SetProcessExit([&](int code) { exitCode = code; });
        auto window = makeWindow(5);
        window->show();
        window->myBugReporter()->btnCloseQuitFirstPage->click();
        ccBugReporter::SetProcessExit(previous);
        QCOMPARE(exitCode, -1);
        QVERIFY(!window->isVisible());
    }

    void windows()
    {
        wndBugReporter crash;
        QVERIFY(!(crash.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(crash.size(), QSize(600, 550));
        QCOMPARE(crash.minimumSize(), crash.maximumSize());
        QVERIFY(crash.windowTitle().isEmpty());
        QCOMPARE(crash.myBugReporter()->ReporterStyle, 0);

        wndBugReporterInteractive interactive;
        QCOMPARE(interactive.minimumSize(), QSize(600, 550));
        interactive.show();
        QVERIFY(QTest::qWaitForWindowExposed(&interactive));
        interactive.resize(800, 700);
        QTRY_COMPARE(interactive.myBugReporter()->size(), QSize(800, 700));

        wndBugReporterFloating floating;
        QCOMPARE(floating.minimumSize(), QSize(454, 444));
    }

    void contactSupportOpensNewWindows()
    {
        const auto before = QApplication::topLevelWidgets();
        BugReporter::ShowInteractiveBugReporter();
        BugReporter::ShowInteractiveBugReporter();
        QList<QWidget*> opened;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && qobject_cast<wndBugReporterInteractive*>(w))
                opened << w;
        QCOMPARE(opened.size(), 2);
        for (QWidget* w : opened) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Contact Support"));
            QVERIFY(w->isVisible());
            w->close();
        }
    }

    void systemProfile()
    {
        const QString profile = BugReporter::GetSystemProfile(false, false);
        QVERIFY(profile.startsWith(QStringLiteral("==> Basic Information <==\nCurrent date: ")));
        const QStringList lines = profile.split(QLatin1Char('\n'));
        QVERIFY(lines.last().startsWith(QStringLiteral("Network Interface count: ")));
        QVERIFY(lines.contains(QStringLiteral("Version: 5.1.4.0")));
        QVERIFY(lines.contains(QStringLiteral("Sandboxed: No")));
        QVERIFY(lines.contains(QStringLiteral("Cocoa Build: No")));
        QVERIFY(lines.contains(QStringLiteral("64bit Windows: False")));
        QVERIFY(profile.contains(QStringLiteral("\n\n==> Executable Information <==\nExecutable Name: ")));
        QVERIFY(QRegularExpression(QStringLiteral("\nExecutable Size: [0-9,.\u00a0 ]+ bytes\n")).match(profile).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("\nMemoryload: [0-9]+%\n")).match(profile).hasMatch());
        for (const QString& label : identifyingLabels)
            QVERIFY2(!profile.contains(label), qPrintable(label));
        const QString detailed = BugReporter::GetSystemProfile(true, true);
        QVERIFY(detailed.contains(QStringLiteral("\n\n==> Detailed Information <==")));
        QVERIFY(!detailed.contains(QSysInfo::machineHostName()) || QSysInfo::machineHostName().isEmpty());
    }

    // The anonymous profile names neither the login nor, through a path, the home folder.
    void systemProfileNamesNobody()
    {
        const QString executableFolder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        const QString home = QFileInfo(executableFolder).absolutePath();
        const QList<QByteArray> names = {"HOME", "USER", "LOGNAME"};
        QList<QPair<bool, QByteArray>> saved;
        for (const QByteArray& name : names)
            saved << qMakePair(qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData()));
        qputenv("HOME", QFile::encodeName(home));
        qputenv("USER", "zqlogin");
        qputenv("LOGNAME", "zqlogin");
        const QString profile = BugReporter::GetSystemProfile(false, false);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (saved.at(i).first)
                qputenv(names.at(i).constData(), saved.at(i).second);
            else
                qunsetenv(names.at(i).constData());
        }
        QVERIFY(!profile.contains(QStringLiteral("zqlogin")));
        QVERIFY(!profile.contains(QStringLiteral("Short Username: ")));
        QVERIFY2(!profile.contains(home + QLatin1Char('/')), qPrintable(profile));
        QVERIFY2(profile.contains(QStringLiteral("\nUser Library: ~/")), qPrintable(profile));
        QVERIFY2(profile.contains(QStringLiteral("\nExecutable Path: ~/") + QFileInfo(executableFolder).fileName()
                                  + QLatin1Char('/')),
                 qPrintable(profile));
        QVERIFY(profile.startsWith(QStringLiteral("==> Basic Information <==\n")));
        QVERIFY(profile.contains(QStringLiteral("\nOS Name: ")));
        QVERIFY(profile.contains(QStringLiteral("\nNetwork Interface count: ")));
    }

    // The crash log of an earlier run, offered at start-up: it stays on disk until the server
    // confirms the report or the user saves it, and goes only when the offer is closed untried.
    void offeredCrashLogKeptUntilDealtWith_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("kept");
        QTest::newRow("closed without sending") << "close" << false;
        QTest::newRow("send failed, then closed") << "server down" << true;
        QTest::newRow("server refused, then closed") << "refused" << true;
        QTest::newRow("program quit with the offer open") << "quit" << true;
        QTest::newRow("a later crash wrote a new report") << "newer" << true;
        QTest::newRow("confirmed by the server") << "confirmed" << false;
        QTest::newRow("saved") << "saved" << false;
    }

    void offeredCrashLogKeptUntilDealtWith()
    {
        QFETCH(QString, action);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Stackhaven crash.log"));
        const auto write = [&](const QByteArray& text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        QVERIFY(write("------> VM Stack: Begin <------\nException Type: SIGSEGV @ 0x10\n\n------> VM Stack: End <------"));
        BugReporter::SetCrashLogFolder(dir.path());
        QPointer<wndBugReporterFloating> offer = checkForCrashLog();
        QVERIFY(offer);
        ccBugReporter* pane = offer->myBugReporter();
        QCOMPARE(pane->ReporterStyle, qint64(1));
        QVERIFY(pane->TheCrashLog.contains(QStringLiteral("SIGSEGV")));
        QVERIFY(QFile::exists(path));

        if (action == QLatin1String("server down")) {
            CorePreferences::SetPrefsValue(ccBugReporter::ReportHostSettingKey(), QStringLiteral("127.0.0.1:1"));
            submit(pane);
            QVERIFY(waitForOutcome(pane));
            QCOMPARE(pane->panMain->currentIndex(), 0);
        } else if (action == QLatin1String("refused")) {
            server.handler = [](const Request&) {
                Response r;
                r.body = "Upload unsuccessful";
                return r;
            };
            submit(pane);
            QVERIFY(waitForOutcome(pane));
            QCOMPARE(pane->panMain->currentIndex(), 0);
        } else if (action == QLatin1String("confirmed")) {
            submit(pane);
            QVERIFY(waitForOutcome(pane));
            QCOMPARE(pane->panMain->currentIndex(), 2);
        } else if (action == QLatin1String("saved")) {
            saver->answer = dir.filePath(QStringLiteral("saved report.txt"));
            pane->btnSaveReport->click();
            saver->answer.clear();
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("saved report.txt"))));
        } else if (action == QLatin1String("newer")) {
            QVERIFY(write("------> VM Stack: Begin <------\nException Type: SIGBUS @ 0x20\n\n------> VM Stack: End <------"));
        }
        if (offer) {
            const bool quitting = action == QLatin1String("quit");
            WindowQOZ::SetApplicationQuittingQOZ(quitting);
            offer->close();
            WindowQOZ::SetApplicationQuittingQOZ(false);
        }
        QTRY_VERIFY(!offer);
        QCOMPARE(QFile::exists(path), kept);

        // What is kept is offered again at the next start; what was dealt with is not.
        QList<QString> offered;
        BugReporter::SetCrashWindowPresenter([&](const QString& text, int) { offered << text; });
        BugReporter::CrashLogCheck();
        BugReporter::SetCrashWindowPresenter({});
        BugReporter::SetCrashLogFolder(QString());
        QCOMPARE(offered.size(), kept ? 1 : 0);
        if (action == QLatin1String("newer"))
            QVERIFY(offered.first().contains(QStringLiteral("SIGBUS")));
    }

    // Only a regular file under the log's name is a crash log: it is offered at the start, sent,
    // and gone once the server took it. Anything else standing there (a link to a file of the
    // user's, a dangling link, a link to a folder, a named pipe, a folder) is not read, offered
    // or sent, and nothing is removed through it; an empty log goes without an offer. The folder
    // may lie under a linked folder.
    void onlyARegularLogIsOfferedAndSent_data()
    {
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("throughLink");
        for (const QString& standing : CrashLogFixture::kStanding)
            if (standing != QLatin1String("nothing"))
                QTest::addRow("%s", qPrintable(standing)) << standing << false;
        QTest::newRow("real log, linked data folder") << QStringLiteral("real log") << true;
        QTest::newRow("link to a file, linked data folder") << QStringLiteral("link to a file") << true;
    }

    void onlyARegularLogIsOfferedAndSent()
    {
        QFETCH(QString, standing);
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const CrashLogFixture::Layout layout = CrashLogFixture::Make(dir.path(), standing, throughLink);
        QVERIFY(!layout.folder.isEmpty());
        QMap<QString, QByteArray> expected = TestSupport::FolderContents(dir.path());
        BugReporter::SetCrashLogFolder(layout.folder);
        const auto cleanUp = qScopeGuard([] { BugReporter::SetCrashLogFolder(QString()); });
        QPointer<wndBugReporterFloating> offer = checkForCrashLog();
        const bool regular = standing == QLatin1String("real log");
        QCOMPARE(bool(offer), regular);
        if (offer) {
            ccBugReporter* pane = offer->myBugReporter();
            QCOMPARE(pane->TheCrashLog, QString::fromUtf8(CrashLogFixture::kLog));
            submit(pane);
            QVERIFY(waitForOutcome(pane));
            QCOMPARE(pane->panMain->currentIndex(), 2);
            offer->close();
            QTRY_VERIFY(!offer);
        }
        if (regular) {
            QCOMPARE(server.requests.size(), 1);
            QCOMPARE(field(formFields(server.requests.first().body), "crashlog"), QString::fromUtf8(CrashLogFixture::kLog));
        } else {
            QVERIFY(server.requests.isEmpty());
        }
        // The log taken by the server goes, and so does an empty one; everything else stands as it was.
        if (regular || standing == QLatin1String("empty file"))
            expected.remove(QStringLiteral("data/Crash Logs/Stackhaven crash.log"));
        QCOMPARE(TestSupport::FolderContents(dir.path()), expected);
    }

    void workerWithoutProfile()
    {
        ThreadSystemReport thread;
        thread.ObtainProfile = false;
        thread.start();
        int pauses = 0;
        ThreadQOZ::ServiceResult result = ThreadQOZ::ServiceResult::Nothing;
        QVERIFY(QTest::qWaitFor([&] {
            result = thread.ServicePause([&](qint64 reason) { pauses += reason == -1; });
            return result == ThreadQOZ::ServiceResult::Ended;
        }, 10000));
        QCOMPARE(pauses, 1);
        QVERIFY(thread.SystemProfileResult.isEmpty());
        QVERIFY(thread.Finished);
    }

    void screenshots()
    {
        for (qint64 style : {qint64(0), qint64(-1)}) {
            auto window = makeWindow(style);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            window->grab().save(QDir::temp().filePath(QStringLiteral("bugreporter_%1.png").arg(style == 0 ? "contact" : "crash")));
            window->myBugReporter()->panMain->setCurrentIndex(2);
            window->grab().save(QDir::temp().filePath(QStringLiteral("bugreporter_%1_received.png").arg(style == 0 ? "contact" : "crash")));
            window->close();
        }
    }
};

QTEST_MAIN(TestBugReporterPane)
#include "tst_ccBugReporter.moc"

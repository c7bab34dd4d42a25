#include "ccBugReporter.h"

#include "BugReporter.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Dictionary.h"
#include "FileType.h"
#include "FolderItemExtension.h"
#include "GlobalLocalization.h"
#include "GlobalMethods.h"
#include "HTTPSocketQOZ.h"
#include "Logging.h"
#include "OneLineEditQOZ.h"
#include "OpenDocumentGuard.h"
#include "PictureQOZ.h"
#include "PlainTextAreaQOZ.h"
#include "ProjectImagesBugReporter.h"
#include "ThreadSystemReport.h"
#include "URLOpenerQOZ.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace {

const QString kQuitNow = QStringLiteral("Quit Now");

std::function<bool()>& networkCheck()
{
    static std::function<bool()> check;
    return check;
}

std::function<void(int)>& processExit()
{
    static std::function<void(int)> exit;
    return exit;
}

bool hasNetworkConnection()
{
    if (networkCheck())
        return networkCheck()();
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !interface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

QString bundleName()
{
    return GlobalMethods::GetBundleName();
}

} // namespace

ccBugReporter::ccBugReporter(QWidget* parent)
    : ContainerQOZ(parent)
{
    setObjectName(QStringLiteral("myBugReporter"));
    resize(kDesignWidth, kDesignHeight);
    setFocusPolicy(Qt::NoFocus);

    panMain = place(new QStackedWidget(this), 0, 0, 600, 550, "LTRB");
    QWidget* pages[3];
    for (QWidget*& page : pages) {
        page = new QWidget;
        panMain->addWidget(page);
    }
    QWidget* form = pages[0];
    QWidget* uploading = pages[1];
    QWidget* received = pages[2];

    lblBigBoldInfo = place(new QLabel(QStringLiteral("Create a technical support ticket."), form), 96, 14, 484, 17, "LTR");
    QFont bold = lblBigBoldInfo->font();
    bold.setBold(true);
    lblBigBoldInfo->setFont(bold);
    lblBigBoldInfo->setWordWrap(true);

    lblShortHelp = place(new QLabel(QStringLiteral("Providing as much information as possible can help dramatically "
                                                   "reduce the time required to isolate and fix bugs."),
                                    form),
                         96, 39, 484, 28, "LTR");
    QFont small = lblShortHelp->font();
    small.setPointSizeF(std::max(7.0, small.pointSizeF() - 1.5));
    lblShortHelp->setFont(small);
    lblShortHelp->setWordWrap(true);

    cvsAppIcon = place(new QLabel(form), 20, 14, 64, 64, "LT");
    cvsAppIcon->setAlignment(Qt::AlignCenter);

    btnSubmitReport = place(new QPushButton(QStringLiteral("Send Report"), form), 466, 505, 114, 20, "RB");

    arwBusy = place(new QProgressBar(uploading), 284, 210, 32, 32, "LT");
    arwBusy->setRange(0, 0);
    arwBusy->setTextVisible(false);

    QFont big = font();
    big.setPointSize(24);
    big.setBold(true);
    lblUploadingReport = place(new QLabel(QStringLiteral("Uploading report..."), uploading), 20, 254, 560, 34, "LTR");
    lblUploadingReport->setFont(big);
    lblUploadingReport->setAlignment(Qt::AlignCenter);
    lblReportReceived = place(new QLabel(QStringLiteral("Report received. Thank you!"), received), 20, 254, 560, 34, "LT");
    lblReportReceived->setFont(big);
    lblReportReceived->setAlignment(Qt::AlignCenter);

    cvsSmile = place(new QLabel(received), 236, 114, 128, 128, "LT");
    cvsSmile->setAlignment(Qt::AlignCenter);

    btnCloseQuitFirstPage = place(new QPushButton(QStringLiteral("Close"), form), 96, 505, 80, 20, "LB");
    btnCloseQuitLastPage = place(new QPushButton(QStringLiteral("Done"), received), 260, 332, 80, 20, "LT");
    btnSaveReport = place(new QPushButton(QStringLiteral("Save Report..."), form), 336, 505, 118, 20, "RB");
    btnSaveReport->setVisible(false);
    btnViewReport = place(new QPushButton(QStringLiteral("View Report Online"), received), 228, 300, 144, 20, "LT");

    m_lblBigInfo[0] = place(new QLabel(QStringLiteral("Name:"), form), 96, 99, 53, 17, "LT");
    m_lblBigInfo[1] = place(new QLabel(QStringLiteral("E-Mail:"), form), 96, 133, 53, 17, "LT");
    for (QLabel* label : m_lblBigInfo)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    txtEMail = place(new OneLineEditQOZ(form), 161, 130, 381, 22, "LTR");
    txtEMail->setPlaceholderText(QStringLiteral("name@example.com"));
    txtName = place(new OneLineEditQOZ(form), 161, 96, 381, 22, "LTR");
    txtName->setPlaceholderText(QStringLiteral("your full name"));
    lblSubjectTitle = place(new QLabel(QStringLiteral("Subject:"), form), 96, 178, 484, 17, "LTR");
    Separator1 = place(new QFrame(form), 96, 164, 484, 2, "LTR");
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    txtNameOfFeature = place(new OneLineEditQOZ(form), 96, 203, 484, 22, "LTR");
    txtNameOfFeature->setPlaceholderText(QStringLiteral("a brief description of the problem"));
    lblStepsTitle = place(new QLabel(QStringLiteral("Message:"), form), 96, 237, 484, 17, "LTR");
    txtReproducing = place(new PlainTextAreaQOZ(form), 96, 262, 484, 193, "LTRB");
    txtReproducing->setTabChangesFocus(true);
    txtReproducing->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chkIncludeProfile = place(new QCheckBox(QStringLiteral("Attach anonymous system information"), form), 96, 467, 484, 18, "LRB");
    btnAutoFill = place(new QToolButton(form), 554, 109, 26, 22, "LT");
    btnAutoFill->setText(QString(QChar(0x270E)));
    btnAutoFill->setFocusPolicy(Qt::NoFocus);

    for (QLabel* label : findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    for (QPushButton* button : {btnSubmitReport, btnCloseQuitFirstPage, btnCloseQuitLastPage, btnSaveReport, btnViewReport}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    setTabOrder(txtName, txtEMail);
    setTabOrder(txtEMail, txtNameOfFeature);
    setTabOrder(txtNameOfFeature, txtReproducing);
    setTabOrder(txtReproducing, chkIncludeProfile);
    setTabOrder(chkIncludeProfile, btnCloseQuitFirstPage);
    setTabOrder(btnCloseQuitFirstPage, btnSaveReport);
    setTabOrder(btnSaveReport, btnSubmitReport);
    setTabOrder(btnViewReport, btnCloseQuitLastPage);

    sktReport = new HTTPSocketQOZ(this);
    tmrThreadCheckFinished = new QTimer(this);
    tmrThreadCheckFinished->setInterval(25);

    connect(btnSubmitReport, &QPushButton::clicked, this, &ccBugReporter::btnSubmitReport_Action);
    connect(btnCloseQuitFirstPage, &QPushButton::clicked, this, [this] { btnCloseQuit_Action(btnCloseQuitFirstPage); });
    connect(btnCloseQuitLastPage, &QPushButton::clicked, this, [this] { btnCloseQuit_Action(btnCloseQuitLastPage); });
    connect(btnSaveReport, &QPushButton::clicked, this, &ccBugReporter::btnSaveReport_Action);
    connect(btnViewReport, &QPushButton::clicked, this, &ccBugReporter::btnViewReport_Action);
    connect(btnAutoFill, &QToolButton::clicked, this, &ccBugReporter::btnAutoFill_Action);
    connect(sktReport, &HTTPSocketQOZ::ContentReceived, this, &ccBugReporter::sktReport_ContentReceived);
    connect(sktReport, &HTTPSocketQOZ::Error, this, &ccBugReporter::sktReport_Error);
    connect(tmrThreadCheckFinished, &QTimer::timeout, this, &ccBugReporter::tmrThreadCheckFinished_Action);

    cvsAppIcon_Open();
    cvsSmile_Open();
    applyAnchors();
}

ccBugReporter::~ccBugReporter()
{
    Event_Close();
}

template <typename T>
T* ccBugReporter::place(T* control, int left, int top, int width, int height, const char* locks)
{
    const QByteArray lock(locks);
    m_anchored.append({control, QRect(left, top, width, height), lock.contains('L'), lock.contains('T'),
                       lock.contains('R'), lock.contains('B')});
    control->setGeometry(left, top, width, height);
    return control;
}

void ccBugReporter::applyAnchors()
{
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    for (const Anchored& a : m_anchored) {
        QRect r = a.design;
        if (a.right && a.left)
            r.setWidth(r.width() + dw);
        else if (a.right)
            r.moveLeft(r.left() + dw);
        if (a.bottom && a.top)
            r.setHeight(r.height() + dh);
        else if (a.bottom)
            r.moveTop(r.top() + dh);
        a.control->setGeometry(r);
    }
}

void ccBugReporter::setDesignWidth(QWidget* control, int width)
{
    for (Anchored& a : m_anchored) {
        if (a.control == control)
            a.design.setWidth(width);
    }
    control->resize(width, control->height());
}

void ccBugReporter::setBackdrop(QLabel* canvas, const PictureQOZ& picture)
{
    // The double-resolution twin only from a scale factor of 2 on.
    const int scale = int(canvas->devicePixelRatioF());
    QPixmap pixmap = QPixmap::fromImage(scale > 1 ? picture.Pic2x : picture.Pic);
    pixmap.setDevicePixelRatio(scale > 1 ? scale : 1);
    canvas->setPixmap(pixmap);
}

void ccBugReporter::cvsAppIcon_Open()
{
    setBackdrop(cvsAppIcon, PictureQOZ(ProjectImages::picReportABug(), ProjectImages::picReportABug2x()));
}

void ccBugReporter::cvsSmile_Open()
{
    setBackdrop(cvsSmile, PictureQOZ(ProjectImages::picReportReceived128px(), ProjectImages::picReportReceived128px2x()));
}

void ccBugReporter::ConfigureControls()
{
    switch (ReporterStyle) {
    case 0:
        window()->setWindowTitle(QStringLiteral("Contact Support"));
        setBackdrop(cvsAppIcon, PictureQOZ(ProjectImages::picBugReporterContactUs64px(),
                                           ProjectImages::picBugReporterContactUs64px2x()));
        btnSaveReport->setVisible(false);
        btnCloseQuitFirstPage->setVisible(false);
        btnCloseQuitLastPage->setVisible(false);
        break;
    case 1:
        window()->setWindowTitle(QStringLiteral("Submit Crash Logs"));
        setBackdrop(cvsAppIcon, PictureQOZ(ProjectImages::picBugReporterSendLogs64px(),
                                           ProjectImages::picBugReporterSendLogs64px2x()));
        lblBigBoldInfo->setText(bundleName() + QStringLiteral(" crashed last time it was used."));
        lblSubjectTitle->setText(QStringLiteral("Summary of issue:"));
        lblStepsTitle->setText(QStringLiteral("Steps to reproduce:"));
        btnSaveReport->setVisible(true);
        btnCloseQuitFirstPage->setVisible(false);
        btnCloseQuitLastPage->setVisible(false);
        break;
    case -1:
        window()->setWindowTitle(GlobalLocalization::LocalizeQOZ(QStringLiteral("^0 has crashed!"), {bundleName()}));
        setBackdrop(cvsAppIcon, PictureQOZ(ProjectImages::picBugReporterCrashed64px(),
                                           ProjectImages::picBugReporterCrashed64px2x()));
        lblBigBoldInfo->setText(QStringLiteral("This program has become unstable and must be closed."));
        lblSubjectTitle->setText(QStringLiteral("Summary of issue:"));
        lblStepsTitle->setText(QStringLiteral("Steps to reproduce:"));
        btnCloseQuitFirstPage->setText(kQuitNow);
        setDesignWidth(btnCloseQuitFirstPage, 95);
        btnCloseQuitLastPage->setText(kQuitNow);
        setDesignWidth(btnCloseQuitLastPage, 95);
        RepositionControls();
        btnSaveReport->setVisible(true);
        break;
    default:
        break;
    }
}

void ccBugReporter::RepositionControls()
{
    for (QWidget* control : {static_cast<QWidget*>(arwBusy), static_cast<QWidget*>(lblReportReceived),
                             static_cast<QWidget*>(cvsSmile), static_cast<QWidget*>(btnViewReport),
                             static_cast<QWidget*>(btnCloseQuitLastPage)}) {
        control->move(int((width() - control->width()) / 2.0), control->y());
    }
}

void ccBugReporter::resizeEvent(QResizeEvent* event)
{
    applyAnchors();
    ContainerQOZ::resizeEvent(event);
}

void ccBugReporter::Resizing()
{
    RepositionControls();
}

void ccBugReporter::Resized()
{
    RepositionControls();
}

void ccBugReporter::btnSubmitReport_Action()
{
    // From the first press on, the user wants the report sent: it is kept until it is.
    m_sendTried = true;
    if (txtEMail->text().trimmed().isEmpty()) {
        CoreBasicUI::MsgBoxQOZ(
            QStringLiteral("Sorry, we cannot submit this report as you have not specified an e-mail address, and we "
                           "need it to process this request.\n\nIf we cannot reproduce this issue from the details "
                           "in the report, we may need to contact you for more information. Additionally, without "
                           "specifying an e-mail address, we would not be able to contact you when this bug has been "
                           "resolved."),
            false, true, false, nullptr);
        return;
    }
    if (!hasNetworkConnection()) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to submit report as no internet connection was found.\n\n"
                                              "Please connect to the internet and try again."),
                               false, true, false, nullptr);
        return;
    }
    panMain->setCurrentIndex(1);
    xSystemProfilerThread = std::make_unique<ThreadSystemReport>();
    xSystemProfilerThread->ObtainProfile = chkIncludeProfile->isChecked();
    xSystemProfilerThread->start();
    tmrThreadCheckFinished->start();
}

void ccBugReporter::tmrThreadCheckFinished_Action()
{
    if (!xSystemProfilerThread) {
        tmrThreadCheckFinished->stop();
        return;
    }
    const auto result = xSystemProfilerThread->ServicePause([this](qint64 reason) {
        if (reason == -1)
            repaint();
    });
    if (result == ThreadQOZ::ServiceResult::Ended) {
        tmrThreadCheckFinished->stop();
        sendReport();
    }
}

void ccBugReporter::sendReport()
{
    const QString message = txtReproducing->toPlainText();
    // The form never carries the program's settings: they hold the user's keys and secrets.
    Dictionary form;
    form.insert(QStringLiteral("reporttype"), QStringLiteral("bugreport"));
    form.insert(QStringLiteral("appname"), bundleName());
    form.insert(QStringLiteral("appversion"), QCoreApplication::applicationVersion());
    form.insert(QStringLiteral("sysversion"), GlobalMethods::GetSystemVersion(false));
    form.insert(QStringLiteral("systemprofile"), xSystemProfilerThread ? xSystemProfilerThread->SystemProfileResult : QString());
    form.insert(QStringLiteral("name"), txtName->text());
    form.insert(QStringLiteral("email"), txtEMail->text());
    form.insert(QStringLiteral("subject"), txtNameOfFeature->text());
    form.insert(QStringLiteral("message"),
                message.isEmpty() ? QStringLiteral("No information from the user provided.") : message);
    form.insert(QStringLiteral("crashlog"), TheCrashLog);
    form.insert(QStringLiteral("contact_us_style"), ReporterStyle == 0 ? QStringLiteral("y") : QStringLiteral("n"));
    sktReport->SetFormData(form);
    sktReport->Post(ReportURL(), 60);
}

void ccBugReporter::sktReport_ContentReceived(const QString& address, qint64 status, const QString& content)
{
    Q_UNUSED(address)
    if (m_closed)
        return;
    // Only a successful answer that says so counts: an error page or "Upload unsuccessful" is no
    // confirmation.
    static const QString word = QStringLiteral("success");
    const QString headline = QStringLiteral("Report failed to be submitted!\n\n");
    // Only the answer to the POST that carried the form counts. A redirection that turned it into
    // a GET (301, 302, 303) fetched another page, whatever that page says: the form was not taken.
    if (sktReport->LastLegMethod() != "POST") {
        panMain->setCurrentIndex(0);
        QUrl where = sktReport->LastLegAddress();
        where.setQuery(QString());
        where.setFragment(QString());
        CoreBasicUI::MsgBoxQOZ(headline
                                   + GlobalLocalization::LocalizeQOZ(
                                       QStringLiteral("The server sent the report on to another page (^0) instead of "
                                                      "taking it."),
                                       {where.toDisplayString()}),
                               false, true, false, nullptr);
        return;
    }
    const QString answer = content.trimmed();
    if (status < 200 || status > 299 || !answer.startsWith(word, Qt::CaseInsensitive)) {
        panMain->setCurrentIndex(0);
        CoreBasicUI::MsgBoxQOZ(headline + AnswerExcerptQOZ(content), false, true, false, nullptr);
        return;
    }
    const qsizetype next = answer.indexOf(word, word.size(), Qt::CaseInsensitive);
    SupportTicketLink = answer.mid(word.size(), next < 0 ? -1 : next - word.size()).trimmed();
    panMain->setCurrentIndex(2);
    crashLogDealtWith();
}

QString ccBugReporter::AnswerExcerptQOZ(const QString& content)
{
    // Only the beginning is looked at: the work stays small however large the answer is.
    constexpr qsizetype kLookedAt = 64 * 1024;
    QString text = content.left(kLookedAt);
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z!/?][^>]*>"));
    const bool markup = text.contains(tag);
    QStringList lines;
    if (markup) {
        if (content.size() > kLookedAt) {
            // Cut inside a tag: the rest of it is not text.
            const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
            if (open >= 0 && text.indexOf(QLatin1Char('>'), open) < 0)
                text.truncate(open);
        }
        // An error page: its text, one line per block, without scripts and style sheets.
        static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b[^>]*>.*?(</\\1\\s*>|$)"),
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression block(
            QStringLiteral("<br\\s*/?>|</(p|div|h[1-6]|li|tr|title|pre|table|ul|ol|dd|dt|header|footer)\\s*>"),
            QRegularExpression::CaseInsensitiveOption);
        text.remove(hidden);
        for (const QString& piece : text.split(block))
            lines << GlobalMethods::HTMLToTextQOZ(piece).split(QLatin1Char('\n'));
    } else {
        lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    }
    for (QString& line : lines) {
        for (QChar& c : line) {
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                c = QLatin1Char(' ');
        }
        line = markup ? line.simplified() : line.trimmed();
    }
    lines.removeAll(QString());
    QString excerpt = lines.join(QLatin1Char('\n'));
    if (excerpt.size() > kAnswerExcerptLength || content.size() > kLookedAt) {
        qsizetype cut = qMin(excerpt.size(), kAnswerExcerptLength);
        if (cut > 0 && excerpt.at(cut - 1).isHighSurrogate())
            --cut;
        excerpt = excerpt.left(cut).trimmed() + QChar(0x2026);
    }
    return excerpt;
}

void ccBugReporter::sktReport_Error(const RuntimeException& error)
{
    if (m_closed)
        return;
    panMain->setCurrentIndex(0);
    CoreBasicUI::MsgBoxQOZ(QStringLiteral("Report failed to be submitted!\n\n")
                               + GlobalLocalization::LocalizeQOZ(QStringLiteral("Error: ^0"), {error.Message}),
                           false, true, false, nullptr);
}

void ccBugReporter::btnSaveReport_Action()
{
    const QString name = GlobalLocalization::LocalizeQOZ(
                             QStringLiteral("Crash log for ^0"),
                             {bundleName() + QStringLiteral(" (") + QCoreApplication::applicationVersion() + QLatin1Char(')')})
        + QStringLiteral(".txt");
    const FolderItem file = FolderItemExtension::GetSaveFileQOZ(QString(), QString(), name);
    if (file.isNull())
        return;
    // The report stays unsaved, and the crash log offered, until another file is chosen.
    if (OpenDocumentGuard::Refuses(file, false, QStringLiteral("Could not save the crash report to this file.")))
        return;
    const QString text = BugReporter::GetSystemProfile(false, false) + QStringLiteral("\n\n") + TheCrashLog;
    if (!FolderItemExtension::SaveInfoToFileQOZ(file, text, true)) {
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Failed to save crash report!"), false, true, false, nullptr);
        return;
    }
    crashLogDealtWith();
}

void ccBugReporter::crashLogDealtWith()
{
    if (CrashLogFileQOZ.isNull())
        return;
    BugReporter::DropOfferedCrashLog(CrashLogFileQOZ, TheCrashLog);
    CrashLogFileQOZ = FolderItem();
}

void ccBugReporter::OfferDismissedQOZ()
{
    if (!m_sendTried)
        crashLogDealtWith();
}

void ccBugReporter::btnViewReport_Action()
{
    // The link comes from a web answer: only a web address may open, and only through the opener.
    const QUrl url(SupportTicketLink, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCDebug(lcStackhaven) << "The support ticket link is no web address; it is not opened.";
        return;
    }
    URLOpenerQOZ::OpenURLQOZ(url);
}

void ccBugReporter::btnAutoFill_Action()
{
    // The program keeps no e-mail address of its own for the user.
    txtEMail->setText(QString());
    txtName->setText(GlobalMethods::GetNameOfUser());
}

void ccBugReporter::btnCloseQuit_Action(QPushButton* button)
{
    if (button->text() == kQuitNow) {
        if (processExit())
            processExit()(1);
        else
            std::_Exit(1);
        return;
    }
    window()->close();
}

void ccBugReporter::Event_Close()
{
    if (m_closed)
        return;
    m_closed = true;
    tmrThreadCheckFinished->stop();
    if (xSystemProfilerThread) {
        GlobalMethods::KillExternalQOZ(xSystemProfilerThread.get());
        xSystemProfilerThread->StopAndWait();
        xSystemProfilerThread.reset();
    }
    sktReport->CloseQOZ();
}

QString ccBugReporter::ReportHostSettingKey()
{
    return QStringLiteral("BugReporterHost");
}

QString ccBugReporter::DefaultReportHost()
{
    return QStringLiteral("www.quorvelsoft.com");
}

QString ccBugReporter::ReportURL()
{
    QString host = CorePreferences::GetPrefsStrValue(ReportHostSettingKey()).trimmed();
    if (host.isEmpty())
        host = DefaultReportHost();
    return QStringLiteral("https://") + host + QStringLiteral("/postback/bugreporter.php");
}

std::function<bool()> ccBugReporter::SetNetworkCheck(std::function<bool()> check)
{
    std::function<bool()> previous = std::move(networkCheck());
    networkCheck() = std::move(check);
    return previous;
}

std::function<void(int)> ccBugReporter::SetProcessExit(std::function<void(int)> exit)
{
    std::function<void(int)> previous = std::move(processExit());
    processExit() = std::move(exit);
    return previous;
}

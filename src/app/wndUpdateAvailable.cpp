#include "wndUpdateAvailable.h"

#include "ApplicationIconCanvas.h"
#include "CheckboxQOZ.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "FolderItemExtension.h"
#include "GlobalLocalization.h"
#include "GlobalMethods.h"
#include "HTTPSocketQOZ.h"
#include "InstallerDownload.h"
#include "LegacyUpdateEngine.h"
#include "Logging.h"
#include "NoticeBrowserQOZ.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>

namespace {

const QString kCheckAtStartup = QStringLiteral("CheckUpdatesAtStartup");
const QString kIgnoreVersion = QStringLiteral("SoftwareUpdateIgnoreVersion");

wndUpdateAvailable::SignatureVerifier& verifier()
{
    static wndUpdateAvailable::SignatureVerifier v;
    return v;
}

wndUpdateAvailable::InstallerLauncher& launcher()
{
    static wndUpdateAvailable::InstallerLauncher l;
    return l;
}

wndUpdateAvailable::FolderProvider& folderProvider()
{
    static wndUpdateAvailable::FolderProvider p;
    return p;
}

QLabel* label(const QString& text, QWidget* parent, bool bold = false, bool wrap = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(wrap);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QString twoPart(const QString& headline, const QString& advice)
{
    return headline + QStringLiteral("\n\n") + advice;
}

} // namespace

wndUpdateAvailable::wndUpdateAvailable(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
    , m_anchors(QSize(kDesignWidth, kDesignHeight))
{
    setObjectName(QStringLiteral("wndUpdateAvailable"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Update Available"));
    m_body = new QWidget(this);
    setCentralWidget(m_body);
    resize(kDesignWidth, kDesignHeight);
    setMinimumSize(500, 368);
    setMaximumSize(32000, 32000);
    using A = AnchoredControlsQOZ;
    const int LTR = A::Left | A::Top | A::Right;
    const int LB = A::Left | A::Bottom;
    const int LBR = A::Left | A::Bottom | A::Right;

    cvsAppIcon = m_anchors.Place(new ApplicationIconCanvas(m_body), 20, 15, 64, 64);
    lblMessage = m_anchors.Place(label(QStringLiteral("A new version of ^0 is available!"), m_body, true, true), 104, 15,
                                 526, 17, LTR);
    lblDetails = m_anchors.Place(
        label(QStringLiteral("IMPORTANT: Please read the release notes carefully prior to downloading to ensure this "
                             "computer meets the minimum requirements to run this latest version."),
              m_body, false, true),
        104, 40, 526, 28, LTR);
    {
        QFont f = lblDetails->font();
        f.setPointSizeF(qMax(7.0, f.pointSizeF() - 2.0));
        lblDetails->setFont(f);
        QPalette p = lblDetails->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblDetails->setPalette(p);
    }
    lblThixVersionName = m_anchors.Place(label(QStringLiteral("Installed Version: ^0"), m_body, false, true), 382, 88,
                                         248, 17, A::Top | A::Right);
    lblThixVersionName->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The heading's layout size gives way to the platform's default size.
    lblCurrentVersion = m_anchors.Place(label(QStringLiteral("What's new in version ^0:"), m_body, true), 104, 88, 266, 17);
    htmlReleaseNotes = m_anchors.Place(new NoticeBrowserQOZ(m_body), 104, 117, 526, 344, A::All);
    htmlReleaseNotes->setFrameShape(QFrame::NoFrame);
    lblThixVersionName1 = m_anchors.Place(label(QStringLiteral("Requirements:"), m_body), 104, 473, 131, 17, LB);
    lblThixVersionName1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblRequirements = m_anchors.Place(label(QStringLiteral("--"), m_body, false, true), 247, 473, 383, 17, LBR);
    lblThixVersionName2 = m_anchors.Place(label(QStringLiteral("Installed OS Version:"), m_body), 104, 502, 131, 17, LB);
    lblThixVersionName2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    lblInstalledOSVersion = m_anchors.Place(label(QStringLiteral("--"), m_body, false, true), 247, 502, 383, 17, LBR);
    Separator1 = m_anchors.Place(new QFrame(m_body), 104, 531, 526, 4, LBR);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    chkUpdates = m_anchors.Place(new CheckboxQOZ(QStringLiteral("Check for updates periodically"), m_body), 104, 547, 526,
                                 18, LB);
    chkDoNotRemind = m_anchors.Place(
        new CheckboxQOZ(QStringLiteral("Do not automatically remind me again for this version"), m_body), 104, 572, 526,
        18, LB);
    progWheel = m_anchors.Place(new QProgressBar(m_body), 76, 612, 16, 16, LB);
    progWheel->setRange(0, 0);
    progWheel->setTextVisible(false);
    progWheel->setVisible(false);
    progDownload = m_anchors.Place(new QProgressBar(m_body), 104, 610, 229, 20, LB);
    progDownload->setRange(0, 0);
    progDownload->setTextVisible(false);
    progDownload->setVisible(false);
    lblDownloadProgress = m_anchors.Place(label(QStringLiteral("Idle."), m_body), 345, 611, 158, 17, LB);
    lblDownloadProgress->setVisible(false);
    btnDownload = m_anchors.Place(new QPushButton(kCaptionDownload, m_body), 515, 610, 115, 20, A::Right | A::Bottom);
    btnDownload->setDefault(true);
    ReturnPressesDefaultQOZ = true;

    setTabOrder(htmlReleaseNotes, chkUpdates);
    setTabOrder(chkUpdates, chkDoNotRemind);
    setTabOrder(chkDoNotRemind, btnDownload);

    sktDownload = new HTTPSocketQOZ(this);
    sktDownload->SetAuthenticationHandler([this](const QString&, QString&, QString&) {
        setStatus(QStringLiteral("Authentication Required!"));
        return false;
    });
    connect(sktDownload, &HTTPSocketQOZ::HeadersReceived, this, &wndUpdateAvailable::sktDownload_HeadersReceived);
    connect(sktDownload, &HTTPSocketQOZ::ReceivingProgressed, this, &wndUpdateAvailable::sktDownload_ReceivingProgressed);
    connect(sktDownload, &HTTPSocketQOZ::FileReceived, this, &wndUpdateAvailable::sktDownload_FileReceived);
    connect(sktDownload, &HTTPSocketQOZ::ContentReceived, this, &wndUpdateAvailable::sktDownload_ContentReceived);
    connect(sktDownload, &HTTPSocketQOZ::Error, this, &wndUpdateAvailable::sktDownload_Error);

    // The opening work is done at creation: the update check fills the rest right afterwards.
    assigning_values = true;
    chkUpdates->SetValue(CorePreferences::GetPrefsBoolValue(kCheckAtStartup));
    assigning_values = false;
    lblThixVersionName->setText(
        GlobalLocalization::LocalizeQOZ(lblThixVersionName->text(), {QCoreApplication::applicationVersion()}));
    lblMessage->setText(GlobalLocalization::LocalizeQOZ(lblMessage->text(), {QStringLiteral("Stackhaven")}));
    lblInstalledOSVersion->setText(QSysInfo::prettyProductName());

    connect(chkUpdates, &CheckboxQOZ::Action, this, &wndUpdateAvailable::chkUpdates_Action);
    connect(chkDoNotRemind, &CheckboxQOZ::Action, this, &wndUpdateAvailable::chkDoNotRemind_Action);
    connect(btnDownload, &QPushButton::clicked, this, &wndUpdateAvailable::btnDownload_Action);
    // Texts from the server and the system are shown as they are, never read as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    SetWindowCenterQOZ();
}

wndUpdateAvailable::~wndUpdateAvailable()
{
    sktDownload->CloseQOZ();
}

wndUpdateAvailable* wndUpdateAvailable::Present(const UpdateOffer& offer)
{
    auto* window = new wndUpdateAvailable();
    window->Fill(offer);
    window->Show(QString(), false);
    return window;
}

void wndUpdateAvailable::Fill(const UpdateOffer& offer)
{
    lblCurrentVersion->setText(GlobalLocalization::LocalizeQOZ(QStringLiteral("What's new in version ^0:"), {offer.version}));
    DownloadURL = offer.downloadURL;
    foundVersion = offer.version;
    setProperty("foundVersion", foundVersion);
    lblRequirements->setText(offer.requirements);
    const bool was = assigning_values;
    assigning_values = true;
    chkDoNotRemind->SetValue(CorePreferences::GetPrefsStrValue(kIgnoreVersion) == offer.version);
    assigning_values = was;
    htmlReleaseNotes->LoadTemporaryPageQOZ(offer.releaseNotesPage);
}

void wndUpdateAvailable::chkUpdates_Action()
{
    if (assigning_values)
        return;
    CoreWhiteLabel::SoftwareUpdateRefreshAutoCheckGUI(chkUpdates->Value());
    CorePreferences::SetPrefsValue(kCheckAtStartup, chkUpdates->Value());
}

void wndUpdateAvailable::chkDoNotRemind_Action()
{
    if (assigning_values)
        return;
    // The empty text deletes the setting.
    CorePreferences::SetPrefsValue(kIgnoreVersion, chkDoNotRemind->Value() ? foundVersion : QString());
}

void wndUpdateAvailable::Paint(QPainter& painter)
{
    // A one-pixel frame just outside the release notes, following the viewer as the window resizes.
    const QRect viewer(htmlReleaseNotes->mapTo(this, QPoint(0, 0)), htmlReleaseNotes->size());
    painter.save();
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(viewer.adjusted(-1, -1, 0, 0));
    painter.restore();
}

void wndUpdateAvailable::resizeEvent(QResizeEvent* event)
{
    WindowQOZ::resizeEvent(event);
    if (m_body)
        m_anchors.Apply(m_body->size());
}

void wndUpdateAvailable::Close()
{
    // A running download stops, and no event of the connection reaches the window any more.
    sktDownload->CloseQOZ();
}

// ---------------------------------------------------------------------------------------------
// The download

void wndUpdateAvailable::btnDownload_Action()
{
    const QString caption = btnDownload->text();
    if (caption == kCaptionDownload) {
        if (DownloadURL.isEmpty() || !InstallerDownload::CanVerifyInstallerSignature()) {
            InstallerDownload::OpenHomePageInstead();
            close();
            return;
        }
        BeginDownload(DownloadURL);
    } else if (caption == kCaptionStop) {
        CancelDownload(QString());
    } else if (caption == kCaptionInstall) {
        install();
    }
}

void wndUpdateAvailable::BeginDownload(const QString& url)
{
    btnDownload->setText(kCaptionStop);
    progDownload->setRange(0, 0);
    progDownload->setValue(0);
    progDownload->setVisible(true);
    lblDownloadProgress->setVisible(true);
    setStatus(QStringLiteral("Connecting..."));
    progWheel->setVisible(true);
    FinalFileName.clear();
    DownloadedFile = FolderItemExtension::GetTempFolderItemQOZ(false);
    if (DownloadedFile.isNull()) {
        CancelDownload(twoPart(QStringLiteral("The download could not be started."),
                               QStringLiteral("No temporary file could be made for it.")));
        return;
    }
    // The connection follows redirections itself (at most ten, never from https to http).
    sktDownload->Get(url, DownloadedFile, HTTPSocketQOZ::DefaultTimeout);
}

void wndUpdateAvailable::CancelDownload(const QString& reason)
{
    sktDownload->Disconnect();
    btnDownload->setText(kCaptionDownload);
    lblDownloadProgress->setVisible(false);
    lblDownloadProgress->setText(reason.section(QLatin1Char('\n'), 0, 0));
    progDownload->setRange(0, 100);
    progDownload->setValue(0);
    progDownload->setVisible(false);
    progWheel->setVisible(false);
    if (!reason.isEmpty())
        showFailure(reason);
}

void wndUpdateAvailable::setStatus(const QString& text)
{
    if (lblDownloadProgress->text() != text)
        lblDownloadProgress->setText(text);
}

void wndUpdateAvailable::showFailure(const QString& text)
{
    CoreBasicUI::MsgBoxQOZ(text, false, true, false, nullptr);
}

void wndUpdateAvailable::sktDownload_HeadersReceived(const QString& address, qint64 status)
{
    Q_UNUSED(address)
    Q_UNUSED(status)
    setStatus(QStringLiteral("Headers Received"));
}

void wndUpdateAvailable::sktDownload_ReceivingProgressed(qint64 received, qint64 total, const QByteArray& data)
{
    Q_UNUSED(data) // already counted in received
    const int percent = InstallerDownload::ProgressPercent(received, total);
    if (percent < 0) {
        progDownload->setRange(0, 0);
        progDownload->setValue(0);
    } else {
        progDownload->setRange(0, 100);
        progDownload->setValue(percent);
    }
    setStatus(QStringLiteral("Downloading..."));
}

void wndUpdateAvailable::sktDownload_ContentReceived(const QString& address, qint64 status, const QString& content)
{
    Q_UNUSED(address)
    Q_UNUSED(status)
    Q_UNUSED(content)
    setStatus(QStringLiteral("Page Received"));
}

void wndUpdateAvailable::sktDownload_FileReceived(const QString& address, qint64 status, const FolderItem& file)
{
    progWheel->setVisible(false);
    if (status != 200) {
        // Not the installer (an error page, a redirection without a target): say so and stay usable.
        if (!file.isNull() && file.exists())
            file.remove();
        if (InstallerDownload::IsFollowedRedirect(int(status))) {
            CancelDownload(QStringLiteral("Redirect Failed"));
            return;
        }
        CancelDownload(twoPart(QStringLiteral("The installer could not be downloaded (HTTP status %1).").arg(status),
                               QStringLiteral("Please try again later.")));
        return;
    }
    setStatus(QStringLiteral("Download Complete"));
    progDownload->setRange(0, 100);
    progDownload->setValue(100);
    // Named after the address that finally delivered it, so a redirected file keeps its own name.
    const QUrl delivered = sktDownload->LastLegAddress();
    FinalFileName = InstallerDownload::InstallerFileName(delivered.isValid() ? delivered : QUrl(address));
    DownloadedFile = file;
    btnDownload->setText(kCaptionInstall);
}

void wndUpdateAvailable::sktDownload_Error(const RuntimeException& error)
{
    CancelDownload(QStringLiteral("Error: ") + error.Message);
}

void wndUpdateAvailable::install()
{
    const QString failed = twoPart(QStringLiteral("File failed to be downloaded."), QStringLiteral("Please try again."));
    if (DownloadedFile.isNull() || !DownloadedFile.exists()) {
        CancelDownload(QStringLiteral("Missing File"));
        showFailure(failed);
        return;
    }
    if (!VerifyInstallerSignature(DownloadedFile)) {
        qCWarning(lcStackhaven).noquote() << QStringLiteral("The downloaded installer %1 was not opened: its signature could not be verified.")
                                                 .arg(DownloadedFile.nativePath());
        CancelDownload(QString());
        showFailure(failed);
        return;
    }
    const FolderItem folder = DestinationFolder();
    if (FinalFileName.isEmpty())
        FinalFileName = DownloadedFile.name();
    const FolderItem target = FreeDestination(folder, FinalFileName);
    if (target.isNull() || DownloadedFile.moveTo(target) != 0) {
        // The installer stays where it is and the program keeps running: nothing is revealed or
        // opened at a name where no file is.
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to move ") + DownloadedFile.nativePath()
                                                 + QStringLiteral(" to ")
                                                 + (target.isNull() ? folder.nativePath() : target.nativePath());
        CancelDownload(QString());
        showFailure(twoPart(QStringLiteral("The installer could not be saved in the folder \"%1\".")
                                .arg(folder.isNull() ? QString() : folder.nativePath()),
                            QStringLiteral("Please check that the folder can be written to and try again.")));
        return;
    }
    close();
    CorePreferences::Save();
    FolderItemExtension::RevealQOZ(target);
    if (launcher()) {
        launcher()(target);
        return;
    }
    QDesktopServices::openUrl(target.url());
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void wndUpdateAvailable::SetSignatureVerifier(SignatureVerifier v)
{
    verifier() = std::move(v);
}

bool wndUpdateAvailable::VerifyInstallerSignature(const FolderItem& installer)
{
    if (verifier())
        return verifier()(installer);
    // No trust check of executables exists in this build: nothing downloaded passes.
    Q_UNUSED(installer)
    return false;
}

void wndUpdateAvailable::SetInstallerLauncher(InstallerLauncher l)
{
    launcher() = std::move(l);
}

void wndUpdateAvailable::SetDestinationFolderProvider(FolderProvider p)
{
    folderProvider() = std::move(p);
}

FolderItem wndUpdateAvailable::DestinationFolder()
{
    if (folderProvider())
        return folderProvider()();
    const FolderItem home = GlobalMethods::UserHomeActualQOZ();
    const FolderItem downloads = FolderItemExtension::GetSubFolderItemQOZ(home, {QStringLiteral("Downloads")});
    if (!downloads.isNull() && downloads.isDirectory())
        return downloads;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::CacheLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && FolderItem(path).isDirectory())
            return FolderItem(path);
    }
    return home;
}

FolderItem wndUpdateAvailable::FreeDestination(const FolderItem& folder, const QString& name)
{
    if (folder.isNull())
        return {};
    FolderItem candidate = folder.child(name);
    const QString base = FolderItemExtension::FileNameWithoutExtension(name);
    const QString extension = FolderItemExtension::FileExtension(name);
    for (int n = 2; !candidate.isNull() && candidate.exists(); ++n)
        candidate = folder.child(base + QString::number(n) + extension);
    return candidate;
}

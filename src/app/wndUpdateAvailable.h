#pragma once

#include "AnchoredControlsQOZ.h"
#include "FolderItem.h"
#include "WindowQOZ.h"

#include <QString>

#include <functional>

class ApplicationIconCanvas;
class CheckboxQOZ;
class HTTPSocketQOZ;
class NoticeBrowserQOZ;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class RuntimeException;
struct UpdateOffer;

// Tells the user that the maker's server announces a newer version: the versions, the
// requirements, the installed system and the release notes (server HTML, shown without loading
// anything remote), the periodic-check and do-not-remind boxes, and one button whose caption is the
// state of the download ("Download", "Stop", "Quit && Install").
//
// Downloaded code is never run unchecked: an installer is opened only after the maker's signature
// on it has been verified. This build has no such check, so "Download" opens the maker's home page
// and closes the window, the road the window also takes when the answer names no installer.
class wndUpdateAvailable : public WindowQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 650;
    static constexpr int kDesignHeight = 650;
    static inline const QString kCaptionDownload = QStringLiteral("Download");
    static inline const QString kCaptionStop = QStringLiteral("Stop");
    static inline const QString kCaptionInstall = QStringLiteral("Quit && Install");

    explicit wndUpdateAvailable(QWidget* parent = nullptr);
    ~wndUpdateAvailable() override;

    // Creates the window for an announced version, fills it and shows it (the update check's
    // presenter). Returns the window, which deletes itself when closed.
    static wndUpdateAvailable* Present(const UpdateOffer& offer);
    // Fills the version-dependent parts from the update answer.
    void Fill(const UpdateOffer& offer);

    QString DownloadURL;
    QString foundVersion;
    bool assigning_values = false;
    FolderItem DownloadedFile;
    QString FinalFileName;
    QString RequiredSystemVersionMac;

    // ---- controls ----
    ApplicationIconCanvas* cvsAppIcon = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblDetails = nullptr;
    QLabel* lblThixVersionName = nullptr;
    QLabel* lblCurrentVersion = nullptr;
    NoticeBrowserQOZ* htmlReleaseNotes = nullptr;
    CheckboxQOZ* chkUpdates = nullptr;
    CheckboxQOZ* chkDoNotRemind = nullptr;
    QPushButton* btnDownload = nullptr;
    QProgressBar* progDownload = nullptr;
    QLabel* lblDownloadProgress = nullptr;
    QProgressBar* progWheel = nullptr;
    QLabel* lblThixVersionName1 = nullptr;
    QLabel* lblRequirements = nullptr;
    QLabel* lblThixVersionName2 = nullptr;
    QLabel* lblInstalledOSVersion = nullptr;
    QFrame* Separator1 = nullptr;
    HTTPSocketQOZ* sktDownload = nullptr;

    // ---- the download ----
    void btnDownload_Action();
    // Starts a download of url into a new temporary file.
    void BeginDownload(const QString& url);
    // Stops the connection and returns to "Download"; a non-empty reason is also shown in a message.
    void CancelDownload(const QString& reason);

    // Whether the maker's signature on a received installer is valid; this build has no check and
    // answers false, so nothing downloaded is ever opened. Tests put a verifier in place.
    using SignatureVerifier = std::function<bool(const FolderItem& installer)>;
    static void SetSignatureVerifier(SignatureVerifier verifier);
    static bool VerifyInstallerSignature(const FolderItem& installer);
    // Opens a verified installer and asks the program to quit (default: the system's opener, then
    // the application's quit). Tests record the call instead.
    using InstallerLauncher = std::function<void(const FolderItem& installer)>;
    static void SetInstallerLauncher(InstallerLauncher launcher);
    // The folder a verified installer is moved to: "Downloads" in the home folder, else the
    // desktop, the documents folder, the cache folder, else the home folder itself.
    static FolderItem DestinationFolder();
    using FolderProvider = std::function<FolderItem()>;
    static void SetDestinationFolderProvider(FolderProvider provider);
    // The first free name for name in folder: name, then name2, name3... before the extension.
    static FolderItem FreeDestination(const FolderItem& folder, const QString& name);

protected:
    void Close() override;
    void Paint(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chkUpdates_Action();
    void chkDoNotRemind_Action();
    void install();
    void sktDownload_HeadersReceived(const QString& address, qint64 status);
    void sktDownload_ReceivingProgressed(qint64 received, qint64 total, const QByteArray& data);
    void sktDownload_FileReceived(const QString& address, qint64 status, const FolderItem& file);
    void sktDownload_ContentReceived(const QString& address, qint64 status, const QString& content);
    void sktDownload_Error(const RuntimeException& error);
    void setStatus(const QString& text);
    void showFailure(const QString& text);

    QWidget* m_body = nullptr;
    AnchoredControlsQOZ m_anchors;
};

#pragma once

#include "ContainerQOZ.h"
#include "FolderItem.h"

#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class HTTPSocketQOZ;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class RuntimeException;
class ThreadSystemReport;
struct PictureQOZ;

// The bug and crash report form: a form page, an uploading page and a received page. It adapts
// itself to the mode its host sets (ReporterStyle: 0 contact support, 1 a crash log found at
// start-up, -1 crash), sends the report with an optional anonymous system profile to the maker's
// server (host: the setting "BugReporterHost") and shows the server's answer, or saves the report
// to a file.
class ccBugReporter : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 600;
    static constexpr int kDesignHeight = 550;

    explicit ccBugReporter(QWidget* parent = nullptr);
    ~ccBugReporter() override;

    QString TheCrashLog;
    qint64 ReporterStyle = 0;
    // The file a crash-log offer (mode 1) took TheCrashLog from. The file stays until the server
    // confirms the report or the user saves it, so a failed send is offered again at the next start.
    FolderItem CrashLogFileQOZ;

    void ConfigureControls();
    void RepositionControls();
    // The window that holds the pane is closing: stops the timer, the worker and the socket.
    void Event_Close();
    // The user closed the window (not the program's quit): an offered crash log that the user
    // never tried to send is dropped.
    void OfferDismissedQOZ();

    // What an answer that is no confirmation shows of itself: a short plain-text excerpt, since a
    // server's error page may be megabytes of markup.
    static QString AnswerExcerptQOZ(const QString& content);
    static constexpr qsizetype kAnswerExcerptLength = 400;

    // The server that receives reports: the setting, with its default.
    static QString ReportHostSettingKey();
    static QString DefaultReportHost();
    static QString ReportURL();

    // Seams for tests: whether the computer has a network connection, and how "Quit Now" ends the
    // process (std::_Exit). Each returns the one it replaces; an empty function restores the default.
    static std::function<bool()> SetNetworkCheck(std::function<bool()> check);
    static std::function<void(int)> SetProcessExit(std::function<void(int)> exit);

    // ---- controls ----
    QStackedWidget* panMain = nullptr;
    QLabel* lblBigBoldInfo = nullptr;
    QLabel* lblShortHelp = nullptr;
    QLabel* cvsAppIcon = nullptr;
    QPushButton* btnSubmitReport = nullptr;
    QProgressBar* arwBusy = nullptr;
    QLabel* lblUploadingReport = nullptr;
    QLabel* lblReportReceived = nullptr;
    QLabel* cvsSmile = nullptr;
    QPushButton* btnCloseQuitFirstPage = nullptr;
    QPushButton* btnCloseQuitLastPage = nullptr;
    QPushButton* btnSaveReport = nullptr;
    QPushButton* btnViewReport = nullptr;
    QLabel* lblBigInfo(int index) const { return m_lblBigInfo[index]; }
    QLineEdit* txtEMail = nullptr;
    QLineEdit* txtName = nullptr;
    QLabel* lblSubjectTitle = nullptr;
    QFrame* Separator1 = nullptr;
    QLineEdit* txtNameOfFeature = nullptr;
    QLabel* lblStepsTitle = nullptr;
    QPlainTextEdit* txtReproducing = nullptr;
    QCheckBox* chkIncludeProfile = nullptr;
    QToolButton* btnAutoFill = nullptr;
    HTTPSocketQOZ* sktReport = nullptr;
    QTimer* tmrThreadCheckFinished = nullptr;

    // Read-only views for the tests and the host.
    const QString& SupportTicketLinkQOZ() const { return SupportTicketLink; }
    ThreadSystemReport* SystemProfilerThreadQOZ() const { return xSystemProfilerThread.get(); }

    // ---- handlers ----
    void btnSubmitReport_Action();
    void tmrThreadCheckFinished_Action();
    void sktReport_ContentReceived(const QString& address, qint64 status, const QString& content);
    void sktReport_Error(const RuntimeException& error);
    void btnSaveReport_Action();
    void btnViewReport_Action();
    void btnAutoFill_Action();
    void btnCloseQuit_Action(QPushButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void Resizing() override;
    void Resized() override;

private:
    struct Anchored {
        QWidget* control;
        QRect design;
        bool left, top, right, bottom;
    };

    template <typename T>
    T* place(T* control, int left, int top, int width, int height, const char* locks);
    void applyAnchors();
    void setDesignWidth(QWidget* control, int width);
    void setBackdrop(QLabel* canvas, const PictureQOZ& picture);
    void cvsAppIcon_Open();
    void cvsSmile_Open();
    void sendReport();
    void crashLogDealtWith();

    QLabel* m_lblBigInfo[2] = {nullptr, nullptr};
    QList<Anchored> m_anchored;
    std::unique_ptr<ThreadSystemReport> xSystemProfilerThread;
    QString SupportTicketLink;
    bool m_closed = false;
    bool m_sendTried = false;
};

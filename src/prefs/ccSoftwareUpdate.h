#pragma once

#include "AnchoredControlsQOZ.h"
#include "ContainerQOZ.h"

#include <QString>

class CheckboxQOZ;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

// The Software Update page of the preferences window: the launch-check setting, a Check Now button
// and the outcome of the last update check, or the progress of the running one.
//
// The preferences window does not exist yet; this pane is a self-contained widget that the future
// preferences window hosts on its Software Update page (481 by 215 at 0, 0). The pane never runs a
// check itself: it hears of every check through UpdateFromStatus, which the update-progress relay
// calls on every pane of every open window, and reads the stored outcome when it is created.
class ccSoftwareUpdate : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 481;
    static constexpr int kDesignHeight = 218;
    static constexpr int kOpenHeight = 215;

    explicit ccSoftwareUpdate(QWidget* parent = nullptr);

    bool assigning_values = false;

    QLabel* lblDescription = nullptr;
    CheckboxQOZ* chkSUCheckAtStartup = nullptr;
    QPushButton* btnUpdateCheck = nullptr;
    QFrame* Separator1 = nullptr;
    QLabel* lblBigInfo = nullptr;
    QLabel* lblSoftwareUpdateBigStatus = nullptr;
    QProgressBar* progUpdates = nullptr;
    QLabel* lblSoftwareUpdateSmallStatus = nullptr;

    // Fills the controls from the stored settings; writes nothing.
    void LoadSettings();
    // The state of an update check: busy true while it runs (bar, message), false once its outcome
    // is stored (the stored message and the date of the last answer).
    void UpdateFromStatus(qint64 value, qint64 maximum, bool busy, const QString& message);
    // Sets the launch-check box to match a change made elsewhere, without writing the setting.
    void SetCheckAtStartupQuietly(bool checked);

    // The pane's localisable texts.
    static QString kGUI_CheckUpdatesLaunch();
    static QString kGUI_CheckNow();
    static QString kGUI_LastCheck();
    static QString kGUI_NotChecked();
    static QString kLocalDyn_LastCheckedDate();
    static QString kLocal_Never();

protected:
    void Open() override;
    void Resized() override;
    void Resizing() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void chkSUCheckAtStartup_Action();
    void btnUpdateCheck_Action();
    void centreCheckNow();

    AnchoredControlsQOZ m_anchors;
    QString m_descriptionTemplate;
};

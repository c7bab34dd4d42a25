#include "ccSoftwareUpdate.h"

#include "CheckboxQOZ.h"
#include "CoreBasicUIPrefs.h"
#include "CorePreferences.h"
#include "ExtensionDate.h"
#include "GlobalLocalization.h"

#include <QCoreApplication>
#include <climits>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>

namespace {

const QString kCheckAtStartup = QStringLiteral("CheckUpdatesAtStartup");
const QString kLastMsg = QStringLiteral("SoftwareUpdateLastMsg");
const QString kLastCheck = QStringLiteral("SoftwareUpdateLastCheck");

QString text(const char* key, const char* english)
{
    const QString translated = QCoreApplication::translate("ccSoftwareUpdate", key);
    return translated == QLatin1String(key) ? QString::fromUtf8(english) : translated;
}

} // namespace

QString ccSoftwareUpdate::kGUI_CheckUpdatesLaunch()
{
    return text("ccSoftwareUpdate.kGUI_CheckUpdatesLaunch", "Check for updates on launch");
}
QString ccSoftwareUpdate::kGUI_CheckNow()
{
    return text("ccSoftwareUpdate.kGUI_CheckNow", "Check Now");
}
QString ccSoftwareUpdate::kGUI_LastCheck()
{
    return text("ccSoftwareUpdate.kGUI_LastCheck", "Last check:");
}
QString ccSoftwareUpdate::kGUI_NotChecked()
{
    return text("ccSoftwareUpdate.kGUI_NotChecked", "Not checked.");
}
QString ccSoftwareUpdate::kLocalDyn_LastCheckedDate()
{
    return text("ccSoftwareUpdate.kLocalDyn_LastCheckedDate", "Last Checked: ^0");
}
QString ccSoftwareUpdate::kLocal_Never()
{
    return text("ccSoftwareUpdate.kLocal_Never", "Never");
}

ccSoftwareUpdate::ccSoftwareUpdate(QWidget* parent)
    : ContainerQOZ(parent)
    , m_anchors(QSize(kDesignWidth, kDesignHeight))
{
    setObjectName(QStringLiteral("ccSoftwareUpdate"));
    resize(kDesignWidth, kDesignHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    using A = AnchoredControlsQOZ;

    m_descriptionTemplate = QStringLiteral(
        "Software Update checks for new and updated versions of ^0 by requesting information from our website.");
    lblDescription = m_anchors.Place(new QLabel(m_descriptionTemplate, this), 20, 14, 441, 34, A::Left | A::Top | A::Right);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    chkSUCheckAtStartup = m_anchors.Place(new CheckboxQOZ(kGUI_CheckUpdatesLaunch(), this), 20, 68, 441, 20);
    btnUpdateCheck = m_anchors.Place(new QPushButton(kGUI_CheckNow(), this), 185, 104, 110, 20);

    Separator1 = m_anchors.Place(new QFrame(this), 20, 140, 441, 4, A::Left | A::Top | A::Right);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);

    lblBigInfo = m_anchors.Place(new QLabel(kGUI_LastCheck(), this), 20, 156, 74, 17);
    lblBigInfo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSoftwareUpdateBigStatus =
        m_anchors.Place(new QLabel(kGUI_NotChecked(), this), 102, 156, 359, 17, A::Left | A::Top | A::Right);

    progUpdates = m_anchors.Place(new QProgressBar(this), 103, 178, 358, 20, A::Left | A::Top | A::Right);
    progUpdates->setRange(0, 100);
    progUpdates->setValue(0);
    progUpdates->setTextVisible(false);
    progUpdates->setVisible(false);

    lblSoftwareUpdateSmallStatus =
        m_anchors.Place(new QLabel(kLocalDyn_LastCheckedDate(), this), 102, 178, 359, 14, A::Left | A::Top | A::Right);
    QFont small = lblSoftwareUpdateSmallStatus->font();
    small.setPointSizeF(qMax(7.0, small.pointSizeF() - 2.0));
    lblSoftwareUpdateSmallStatus->setFont(small);
    QPalette grey = lblSoftwareUpdateSmallStatus->palette();
    grey.setColor(QPalette::WindowText, QColor(107, 107, 107));
    lblSoftwareUpdateSmallStatus->setPalette(grey);

    connect(chkSUCheckAtStartup, &CheckboxQOZ::Action, this, &ccSoftwareUpdate::chkSUCheckAtStartup_Action);
    connect(btnUpdateCheck, &QPushButton::clicked, this, &ccSoftwareUpdate::btnUpdateCheck_Action);

    // Texts from the server and the system are shown as they are, never read as markup.
    for (QLabel* l : findChildren<QLabel*>())
        l->setTextFormat(Qt::PlainText);
    // Read at creation, that is when the preferences window opens, so that progress reported while
    // the pane's page is not yet shown is not overwritten by a later first showing.
    LoadSettings();
}

void ccSoftwareUpdate::Open()
{
    resize(width(), kOpenHeight);
}

void ccSoftwareUpdate::LoadSettings()
{
    const bool was = assigning_values;
    assigning_values = true;
    lblDescription->setText(GlobalLocalization::LocalizeQOZ(m_descriptionTemplate, {QStringLiteral("Stackhaven 5")}));
    const QString lastMsg = CorePreferences::GetPrefsStrValue(kLastMsg);
    lblSoftwareUpdateBigStatus->setText(lastMsg.isEmpty() ? kGUI_NotChecked() : lastMsg);
    const QDateTime last = CorePreferences::GetPrefsDateValue(kLastCheck, QDateTime(), QString());
    const QString when = last.isValid() ? ExtensionDate::NiceDateQOZ(last, false, true) : kLocal_Never();
    lblSoftwareUpdateSmallStatus->setText(GlobalLocalization::LocalizeQOZ(kLocalDyn_LastCheckedDate(), {when}));
    chkSUCheckAtStartup->SetValue(CorePreferences::GetPrefsBoolValue(kCheckAtStartup));
    assigning_values = was;
}

void ccSoftwareUpdate::UpdateFromStatus(qint64 value, qint64 maximum, bool busy, const QString& message)
{
    if (busy) {
        lblSoftwareUpdateSmallStatus->setVisible(false);
        progUpdates->setVisible(true);
        btnUpdateCheck->setEnabled(false);
        lblSoftwareUpdateBigStatus->setText(message);
        // A maximum of 0 (no size announced) makes Qt's bar indeterminate, which is what it means.
        progUpdates->setMaximum(int(qBound(qint64(0), maximum, qint64(INT_MAX))));
        progUpdates->setValue(int(qBound(qint64(0), value, qMax(qint64(0), maximum))));
        return;
    }
    lblSoftwareUpdateSmallStatus->setVisible(true);
    progUpdates->setVisible(false);
    btnUpdateCheck->setEnabled(true);
    const QString lastMsg = CorePreferences::GetPrefsStrValue(kLastMsg);
    lblSoftwareUpdateBigStatus->setText(lastMsg.isEmpty() ? kGUI_NotChecked() : lastMsg);
    const QDateTime last = CorePreferences::GetPrefsDateValue(kLastCheck, QDateTime::currentDateTime(), QString());
    lblSoftwareUpdateSmallStatus->setText(ExtensionDate::NiceDateQOZ(last, false, true));
    progUpdates->setMaximum(100);
    progUpdates->setValue(0);
}

void ccSoftwareUpdate::SetCheckAtStartupQuietly(bool checked)
{
    const bool was = assigning_values;
    assigning_values = true;
    chkSUCheckAtStartup->SetValue(checked);
    assigning_values = was;
}

void ccSoftwareUpdate::chkSUCheckAtStartup_Action()
{
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(kCheckAtStartup, chkSUCheckAtStartup->Value());
}

void ccSoftwareUpdate::btnUpdateCheck_Action()
{
    CoreBasicUI::ShowCheckForUpdates(QString(), false);
}

void ccSoftwareUpdate::centreCheckNow()
{
    QRect r = m_anchors.DesignRect(btnUpdateCheck);
    r.moveLeft(int(double(width() - r.width()) / 2.0));
    btnUpdateCheck->setGeometry(r);
}

void ccSoftwareUpdate::resizeEvent(QResizeEvent* event)
{
    m_anchors.Apply(event->size());
    ContainerQOZ::resizeEvent(event);
}

void ccSoftwareUpdate::Resized()
{
    centreCheckNow();
}

void ccSoftwareUpdate::Resizing()
{
    centreCheckNow();
}

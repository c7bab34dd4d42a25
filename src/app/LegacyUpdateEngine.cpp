#include "LegacyUpdateEngine.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CoreWhiteLabel.h"
#include "GlobalLocalization.h"
#include "GlobalMethods.h"
#include "Logging.h"
#include "UniversalExtension.h"
#include "XMLData.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QVersionNumber>
#include <QWidget>

namespace {

LegacyUpdateEngine::OfferPresenter& presenter()
{
    static LegacyUpdateEngine::OfferPresenter p;
    return p;
}

const QString kLastMsg = QStringLiteral("SoftwareUpdateLastMsg");
const QString kLastCheck = QStringLiteral("SoftwareUpdateLastCheck");
const QString kIgnoreVersion = QStringLiteral("SoftwareUpdateIgnoreVersion");
const QString kChecking = QStringLiteral("Checking...");

QString runningVersion()
{
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

} // namespace

LegacyUpdateEngine::LegacyUpdateEngine(QObject* parent)
    : HTTPSocketQOZ(parent)
{
    connect(this, &HTTPSocketQOZ::Error, this, &LegacyUpdateEngine::onError);
    connect(this, &HTTPSocketQOZ::ReceivingProgressed, this, &LegacyUpdateEngine::onProgress);
    connect(this, &HTTPSocketQOZ::ContentReceived, this, &LegacyUpdateEngine::onContent);
}

LegacyUpdateEngine::~LegacyUpdateEngine() = default;

bool LegacyUpdateEngine::EntryAdapter::LikelyBusy() const
{
    return m_engine->LikelyBusy || m_engine->m_running;
}

void LegacyUpdateEngine::EntryAdapter::SetShowAllNotices(bool showAll)
{
    m_engine->showAllNotices = showAll;
}

void LegacyUpdateEngine::EntryAdapter::Get(const QString& url)
{
    m_engine->m_running = true;
    m_engine->HTTPSocketQOZ::Get(url);
}

void LegacyUpdateEngine::SetOfferPresenter(OfferPresenter p)
{
    presenter() = std::move(p);
}

QString LegacyUpdateEngine::ReleaseNotesPage(const QString& notes)
{
    return QStringLiteral("<html><head><title>Update Available</title>"
                          "<style type='text/css'>body {font-family:Verdana;font-size:11px;padding:0px;margin:10px;}</style>"
                          "</head><body bgcolor='#FFFFFF'>")
           + notes + QStringLiteral("</body></html>");
}

void LegacyUpdateEngine::onProgress(qint64 received, qint64 total, const QByteArray& data)
{
    Q_UNUSED(data)
    if (total <= 0) {
        CoreWhiteLabel::SoftwareUpdateProgress(0, 0, true, kChecking);
        return;
    }
    // The count already includes the piece just received; at most 100 however the server counts.
    const qint64 percent = qBound(qint64(0), static_cast<qint64>(double(received) / double(total) * 100.0), qint64(100));
    CoreWhiteLabel::SoftwareUpdateProgress(percent, 100, true, kChecking);
}

void LegacyUpdateEngine::onError(const RuntimeException& error)
{
    m_running = false;
    CorePreferences::SetPrefsValue(kLastMsg, QStringLiteral("Error: ") + error.Message);
    CoreWhiteLabel::SoftwareUpdateProgress(0, 0, false, QString());
}

void LegacyUpdateEngine::onContent(const QString& address, qint64 status, const QString& content)
{
    Q_UNUSED(address)
    Q_UNUSED(status) // any answer with a body is read; an error page reads as no version record
    m_running = false;
    const QDateTime now = QDateTime::currentDateTime();
    const QString outcome = ParsePage(UniversalExtension::EnsureUTF8EncodingQOZ(content));
    CorePreferences::SetPrefsValue(kLastMsg, outcome);
    CorePreferences::SetPrefsValue(kLastCheck, now);
    CoreWhiteLabel::SoftwareUpdateProgress(0, 0, false, QString());
}

void LegacyUpdateEngine::tell(const QString& outcome) const
{
    if (showAllNotices)
        CoreBasicUI::MsgBoxQOZ(QStringLiteral("Software Update check has been run.\n\n") + outcome, false, true, false,
                               nullptr);
}

QString LegacyUpdateEngine::ParsePage(const QString& text)
{
    const XMLData document = XMLData::CreateFromString(text, showAllNotices);
    if (!document.Exists()) {
        const QString outcome = QStringLiteral("Software Update XML could not be parsed.");
        tell(outcome);
        qCWarning(lcStackhaven).noquote() << QStringLiteral("Failed to parse update feed. Result returned was invalid.");
        qCWarning(lcStackhaven).noquote() << text;
        return outcome;
    }
    const XMLData root(document.GetNode(QStringLiteral("/*")));
    const XMLData record = root.Exists() ? root.GetXMLData(QStringLiteral("stackhaven")) : XMLData();
    if (!record.Exists()) {
        const QString outcome = QStringLiteral("Software not found in Software Update XML feed.");
        tell(outcome);
        return outcome;
    }
    const QString version = record.GetRawString(QStringLiteral("version"), QString());
    const QString winPath = record.GetRawString(QStringLiteral("winpath"), QString());
    const QString notes = record.GetRawString(QStringLiteral("releasenotes"), QString());
    const qint64 c = GlobalMethods::CompareVersions(version, runningVersion());
    if (c == 0) {
        const QString outcome = QStringLiteral("No new software updates were available.");
        tell(outcome);
        return outcome;
    }
    if (c < 0) {
        const QString outcome = QStringLiteral("This copy is newer than posted on our site!");
        tell(outcome);
        return outcome;
    }
    const QString outcome = GlobalLocalization::LocalizeQOZ(QStringLiteral("An update to version ^0 is available."), {version});
    if (version == CorePreferences::GetPrefsStrValue(kIgnoreVersion) && !showAllNotices)
        return outcome;

    // One window per announced version: an open one for this version stays as it is; windows
    // announcing another version make way for the new one.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Q_UNUSED(app)
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            QWidget* window = windows.at(i);
            if (window->objectName() != QLatin1String("wndUpdateAvailable"))
                continue;
            if (window->property("foundVersion").toString() == version)
                return outcome;
            window->close();
        }
    }
    UpdateOffer offer;
    offer.version = version;
    offer.downloadURL = winPath;
    offer.requirements = record.GetRawString(QStringLiteral("requirements_win"), QString());
    offer.releaseNotesPage = ReleaseNotesPage(notes);
    offer.doNotRemind = CorePreferences::GetPrefsStrValue(kIgnoreVersion) == version;
    if (presenter())
        presenter()(offer);
    else
        qCWarning(lcStackhaven).noquote() << QStringLiteral("No update-available window to show version %1.").arg(version);
    return outcome;
}

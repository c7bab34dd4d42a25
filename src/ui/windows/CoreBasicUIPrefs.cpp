#include "CoreBasicUIPrefs.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "CrossToolbarQOZ.h"
#include "Dictionary.h"
#include "Logging.h"
#include "WindowQOZ.h"

#include <QDateTime>
#include <QNetworkInformation>

namespace {

CoreBasicUI::UpdateCheckHooks& updateHooks()
{
    static CoreBasicUI::UpdateCheckHooks hooks;
    return hooks;
}

std::function<WindowQOZ*()>& rateFactory()
{
    static std::function<WindowQOZ*()> factory;
    return factory;
}

bool networkIsConnected()
{
    if (updateHooks().isConnected)
        return updateHooks().isConnected();
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadDefaultBackend();
    const QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return true; // nothing can tell: try, and let the request fail if it must
    return info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

const QString kDontAskAgain = QStringLiteral("AppStoreRateDontAskAgain");
const QString kHasRated = QStringLiteral("HasRated");
const QString kLastAsk = QStringLiteral("AppStoreRateLastAsk");
constexpr qint64 kRatePromptDays = 14;

} // namespace

namespace CoreBasicUI {

void SetPrefsValue(WindowQOZ* window, const QString& key, qint64 lastPanel)
{
    if (!window)
        return;
    Dictionary dict;
    if (!window->IsMinimizedQOZ() && !window->FullScreen()) {
        dict.insert(QStringLiteral("Width"), QString::number(window->Width()));
        dict.insert(QStringLiteral("Height"), QString::number(window->Height()));
        dict.insert(QStringLiteral("Top"), QString::number(window->Top()));
        dict.insert(QStringLiteral("Left"), QString::number(window->Left()));
    } else {
        const WindowPrefs previous = GetPrefsWindowValue(key);
        dict.insert(QStringLiteral("Width"), previous.Width);
        dict.insert(QStringLiteral("Height"), previous.Height);
        dict.insert(QStringLiteral("Top"), previous.Top);
        dict.insert(QStringLiteral("Left"), previous.Left);
    }
    if (CrossToolbarQOZ* toolbar = window->GetToolbarQOZ()) {
        dict.insert(QStringLiteral("ToolbarViewSize"), toolbar->ViewSize());
        dict.insert(QStringLiteral("ToolbarViewMode"), toolbar->ViewMode());
        dict.insert(QStringLiteral("ToolbarVisible"), toolbar->Visible());
    }
    if (lastPanel != 0)
        dict.insert(QStringLiteral("LastPanel"), lastPanel);
    CorePreferences::SetPrefsDictionaryValue(key, dict);
}

WindowPrefs GetPrefsWindowValue(const QString& key)
{
    Dictionary dict;
    if (CorePreferences::HasInitialized()) {
        if (const std::optional<Dictionary> stored = CorePreferences::GetPrefsDictionaryValue(key))
            dict = *stored;
    }
    auto text = [&](const char* name) { return dict.value(QString::fromLatin1(name), QString()).toString(); };
    auto integer = [&](const char* name, qint64 fallback) {
        bool ok = false;
        const qint64 v = dict.value(QString::fromLatin1(name), fallback).toLongLong(&ok);
        return ok ? v : fallback;
    };
    WindowPrefs prefs;
    prefs.Top = text("Top");
    prefs.Left = text("Left");
    prefs.Width = text("Width");
    prefs.Height = text("Height");
    prefs.ToolbarViewSize = integer("ToolbarViewSize", 1);
    prefs.ToolbarViewMode = integer("ToolbarViewMode", 1);
    prefs.ToolbarVisible = dict.value(QStringLiteral("ToolbarVisible"), true).toBool();
    prefs.LastPanel = integer("LastPanel", 0);
    return prefs;
}

void SetUpdateCheckHooks(const UpdateCheckHooks& hooks)
{
    updateHooks() = hooks;
}

void ShowCheckForUpdates(const QString& text, bool quiet)
{
    Q_UNUSED(text)
    const UpdateCheckHooks& hooks = updateHooks();
    if (!quiet && !networkIsConnected()) {
        MsgBoxQOZ(QStringLiteral("Cannot check for updates without an internet connection.\n\n"
                                 "Please connect to the internet and try again."),
                  false, true, false, nullptr);
        return;
    }
    if (!hooks.engine) {
        // A background check has nobody to tell; only a check the user asked for says why.
        if (!quiet)
            MsgBoxQOZ(QStringLiteral("Cannot check for updates as this copy of Stackhaven 5 is damaged.\n\n"
                                     "Please redownload this product from our web site."),
                      false, true, false, nullptr);
        return;
    }
    if (hooks.engine->LikelyBusy()) {
        if (!quiet)
            MsgBoxQOZ(QStringLiteral("Cannot check for updates while another update checking process is still active."),
                      false, true, false, nullptr);
        return;
    }
    if (hooks.softwareUpdateProgress)
        hooks.softwareUpdateProgress(0, 100, true, QStringLiteral("Checking..."));
    hooks.engine->SetShowAllNotices(!quiet);
    hooks.engine->Get(hooks.updateCheckURL ? hooks.updateCheckURL() : QString());
}

void SetRateWindowFactory(std::function<WindowQOZ*()> factory)
{
    rateFactory() = std::move(factory);
}

void AskToRate()
{
    if (CorePreferences::GetPrefsBoolValue(kDontAskAgain, QString(), false)
        || CorePreferences::GetPrefsBoolValue(kHasRated, QString(), false))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime lastAsk = CorePreferences::GetPrefsDateValue(kLastAsk, QDateTime(), QString());
    if (!lastAsk.isValid()) {
        // The first start is the date the first prompt is timed from: it comes 14 days later.
        CorePreferences::SetPrefsValue(kLastAsk, now);
        return;
    }
    if (!(now > lastAsk.addDays(kRatePromptDays)))
        return;
    if (!rateFactory()) {
        qCDebug(lcStackhaven) << "AskToRate: no rating window available";
        return;
    }
    if (WindowQOZ* window = rateFactory()()) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->Show(QString(), false);
        CorePreferences::SetPrefsValue(kLastAsk, now);
    }
}

} // namespace CoreBasicUI

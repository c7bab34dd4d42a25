#include "ccDebugSettings.h"

#include "CheckboxQOZ.h"
#include "CorePreferences.h"
#include "ExtensionGraphicsDraw.h"
#include "ProxySettings.h"
#include "TextFieldUndo.h"
#include "UniversalExtension.h"

#include <QCoreApplication>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>

namespace {

QString debugSettingsText(const char* name, const char* english)
{
    const QString key = QStringLiteral("ccDebugSettings.") + QLatin1String(name);
    const QString translated = QCoreApplication::translate("ccDebugSettings", key.toUtf8().constData());
    return translated == key ? QString::fromUtf8(english) : translated;
}

// Where a control laid out in pane coordinates lies on a page of the tab panel.
QPoint debugTabPageOrigin(const QTabWidget* tabs)
{
    return tabs->geometry().topLeft() + QPoint(1, tabs->tabBar()->sizeHint().height() + 1);
}

} // namespace

#define CCDEBUGSETTINGS_TEXT(name, english)                                                                   \
    QString ccDebugSettings::kGUI_##name() { return debugSettingsText("kGUI_" #name, english); }
CCDEBUGSETTINGS_TEXT(LiveSearch, "Live search")
CCDEBUGSETTINGS_TEXT(LiveSearchHelp,
                     "When searching a list will search live instead of waiting for the enter key to be pressed.")
CCDEBUGSETTINGS_TEXT(ResolveFileLocationsExtensively, "Resolve file locations extensively")
CCDEBUGSETTINGS_TEXT(ResolveFileLocationsExtensivelyHelp,
                     "Will go above and beyond the call of duty when trying to locate files. Will mount disks, "
                     "connect to servers, etc. to try and find them.")
CCDEBUGSETTINGS_TEXT(IntialSetupComplete, "Initial setup complete")
CCDEBUGSETTINGS_TEXT(IntialSetupCompleteHelp,
                     "Unchecking this box will prompt the user with the initial setup dialog on the next restart "
                     "(non-App Store copies only).")
CCDEBUGSETTINGS_TEXT(SavePrefsAllUsers, "Save preferences for all users")
CCDEBUGSETTINGS_TEXT(SavePrefsAllUsersHelp,
                     "If possible, will attempt to read and write preferences in a global location usable to all "
                     "users (Mac Only).")
CCDEBUGSETTINGS_TEXT(DoNotAskRateAgain, "Do not ask to rate product again")
CCDEBUGSETTINGS_TEXT(DoNotAskRateAgainHelp,
                     "Will no longer ask the user to rate the product on the App Store after a period of time passes.")
CCDEBUGSETTINGS_TEXT(UserHasRatedAppStore, "User has rated this product on App Store")
CCDEBUGSETTINGS_TEXT(UserHasRatedAppStoreHelp,
                     "If the user has clicked the button to rate this app on the App Store. Enabling this feature will "
                     "prevent the prompt from being shown again.")
CCDEBUGSETTINGS_TEXT(PromptLargeXML, "Prompt for large XML Files")
CCDEBUGSETTINGS_TEXT(PromptLargeXMLHelp,
                     "If the program tries to load a very large XML file (which could make the program appear as it "
                     "has stalled), prompt the user for a decision.")
CCDEBUGSETTINGS_TEXT(SkipLargeXML, "Skip large XML files")
CCDEBUGSETTINGS_TEXT(SkipLargeXMLHelp,
                     "If the prompt has been disabled, this feature determines if the file should be automatically "
                     "read or ignored.")
CCDEBUGSETTINGS_TEXT(AlertUnsupported, "Alert if being run on an unsupported system")
CCDEBUGSETTINGS_TEXT(AlertUnsupportedHelp,
                     "Will display a warning if the application is being run on an operating system which is not "
                     "offically supported.")
CCDEBUGSETTINGS_TEXT(DebuggingMode, "Debugging mode")
CCDEBUGSETTINGS_TEXT(DebuggingModeHelp,
                     "May require a restart. Will show more errors and log more detail to the system console and show "
                     "this panel in Preferences. Additionally, a Debug menu might be shown.")
CCDEBUGSETTINGS_TEXT(AllowCheckingWebNotices, "Allow checking for web notices")
CCDEBUGSETTINGS_TEXT(EnableProxies, "Enable proxy support for HTTP Sockets")
CCDEBUGSETTINGS_TEXT(EnableProxiesHelp,
                     "Used when checking for web notices, software updates, reporting bugs, and virtually any other "
                     "time this product needs to connect to the web.")
CCDEBUGSETTINGS_TEXT(Address, "Address:")
CCDEBUGSETTINGS_TEXT(Port, "Port:")
CCDEBUGSETTINGS_TEXT(General, "General")
CCDEBUGSETTINGS_TEXT(AppStore, "App Store")
CCDEBUGSETTINGS_TEXT(Errors, "Errors")
CCDEBUGSETTINGS_TEXT(Debugging, "Debugging")
CCDEBUGSETTINGS_TEXT(Web, "Web")
#undef CCDEBUGSETTINGS_TEXT

ccDebugSettings::ccDebugSettings(QWidget* parent)
    : ContainerQOZ(parent)
{
    resize(kWidth, kOpenHeight);
    setFocusPolicy(Qt::NoFocus);
    mTabs = new QTabWidget(this);
    mTabs->setObjectName(QStringLiteral("tabAdvanced"));
    mTabs->setGeometry(20, 6, 441, 415);
    QWidget* tab[5];
    const QString titles[5] = {kGUI_General(), kGUI_AppStore(), kGUI_Errors(), kGUI_Debugging(), kGUI_Web()};
    for (int i = 0; i < 5; ++i) {
        tab[i] = new QWidget(mTabs);
        mTabs->addTab(tab[i], titles[i]);
    }
    mTabs->setCurrentIndex(0);

    mLiveSearch = addBox(tab[0], QStringLiteral("chkEnableLiveSearch"), kGUI_LiveSearch(), 47, 417,
                         QStringLiteral("EnableLiveSearch"));
    addSmallInfo(tab[0], 0, kGUI_LiveSearchHelp(), 52, 71, 397, 28);
    mResolve = addBox(tab[0], QStringLiteral("chkResolveFileLocationsExtensively"),
                      kGUI_ResolveFileLocationsExtensively(), 103, 417, QStringLiteral("ResolveFileLocationsExtensively"));
    addSmallInfo(tab[0], 1, kGUI_ResolveFileLocationsExtensivelyHelp(), 52, 127, 397, 28);

    mDontAskRate = addBox(tab[1], QStringLiteral("chkAppStoreRateDontAskAgain"), kGUI_DoNotAskRateAgain(), 47, 417,
                          QStringLiteral("AppStoreRateDontAskAgain"));
    addSmallInfo(tab[1], 5, kGUI_DoNotAskRateAgainHelp(), 52, 71, 397, 28);
    mHasRated = addBox(tab[1], QStringLiteral("chkAppStoreRateHasRated"), kGUI_UserHasRatedAppStore(), 103, 417,
                       QStringLiteral("HasRated"));
    addSmallInfo(tab[1], 6, kGUI_UserHasRatedAppStoreHelp(), 52, 127, 397, 28);

    mUnsupported = addBox(tab[2], QStringLiteral("chkShowUnsupportedWarning"), kGUI_AlertUnsupported(), 47, 416,
                          QStringLiteral("ShowUnsupportedWarning"));
    addSmallInfo(tab[2], 12, kGUI_AlertUnsupportedHelp(), 52, 71, 396, 28);

    mDebugMenu = addBox(tab[3], QStringLiteral("chkShowDebugMenu"), kGUI_DebuggingMode(), 47, 417,
                        QStringLiteral("ShowDebugMenu"));
    addSmallInfo(tab[3], 13, kGUI_DebuggingModeHelp(), 52, 71, 397, 42);

    mWebNotices = addBox(tab[4], QStringLiteral("chkWebNoticesCheckDisabled"),
                         QStringLiteral("Disable checking for web notices"), 47, 417,
                         QStringLiteral("WebNoticesCheckDisabled"));
    addSmallInfo(tab[4], 3,
                 QStringLiteral("Prevents pinging our web server for important announcements that are displayed to "
                                "the user."),
                 53, 71, 396, 28);
    mProxy = addBox(tab[4], QStringLiteral("chkEnableProxy"), kGUI_EnableProxies(), 103, 417, QString());
    connect(mProxy, &CheckboxQOZ::Action, this, &ccDebugSettings::chkEnableProxy_Action);
    addSmallInfo(tab[4], 14,
                 QStringLiteral("Used when checking for web notices, software updates, reporting bugs, and virtually "
                                "any other time this product needs to connect to the web."),
                 53, 127, 396, 28);
    const QPoint origin = debugTabPageOrigin(mTabs);
    const auto bigInfo = [&](qint64 index, const QString& caption, int left) {
        auto* label = new QLabel(caption, tab[4]);
        label->setObjectName(QStringLiteral("lblBigInfo(%1)").arg(index));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(QRect(QPoint(left, 170) - origin, QSize(index == 2 ? 60 : 33, 17)));
        mBigInfo.insert(index, label);
    };
    const auto field = [&](const QString& name, const QString& key, int left, int width) {
        auto* edit = new TextFieldUndo(tab[4]);
        edit->setObjectName(name);
        edit->setGeometry(QRect(QPoint(left, 167) - origin, QSize(width, 22)));
        edit->setEnabled(false);
        connect(edit, &TextFieldUndo::TextChange, this, [this, edit, key] {
            if (assigning_values)
                return;
            CorePreferences::SetPrefsValue(key, edit->text());
        });
        // The proxy follows the fields when their editing ends, not at every keystroke.
        connect(edit, &QLineEdit::editingFinished, this, [this] {
            if (!assigning_values)
                applyProxy();
        });
        return edit;
    };
    bigInfo(2, kGUI_Address(), 53);
    mProxyAddress = field(QStringLiteral("txtProxyAddress"), QStringLiteral("ProxyAddress"), 121, 217);
    bigInfo(3, kGUI_Port(), 350);
    mProxyPort = field(QStringLiteral("txtProxyPort"), QStringLiteral("ProxyPort"), 391, 58);
    mProxyPort->setMaxLength(6);
    mProxyPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), mProxyPort));
    LoadSettings();
}

CheckboxQOZ* ccDebugSettings::addBox(QWidget* tab, const QString& name, const QString& caption, int top, int width,
                                     const QString& key)
{
    auto* box = new CheckboxQOZ(caption, tab);
    box->setObjectName(name);
    box->setGeometry(QRect(QPoint(32, top) - debugTabPageOrigin(mTabs), QSize(width, 20)));
    if (!key.isEmpty()) {
        connect(box, &CheckboxQOZ::Action, this, [this, box, key] {
            if (assigning_values)
                return;
            CorePreferences::SetPrefsValue(key, box->Value(), false);
        });
    }
    return box;
}

QLabel* ccDebugSettings::addSmallInfo(QWidget* tab, qint64 index, const QString& text, int left, int top, int width,
                                      int height)
{
    auto* label = new QLabel(text, tab);
    label->setObjectName(QStringLiteral("lblSmallInfo(%1)").arg(index));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0));
    label->setGeometry(QRect(QPoint(left, top) - debugTabPageOrigin(mTabs), QSize(width, height)));
    mSmallInfo.insert(index, label);
    return label;
}

void ccDebugSettings::Open()
{
    resize(width(), kOpenHeight);
}

void ccDebugSettings::LoadSettings()
{
    const bool was = assigning_values;
    assigning_values = true;
    // Whatever ends the load, the pane goes on saving afterwards.
    const auto restore = qScopeGuard([this, was] { assigning_values = was; });
    using CorePreferences::GetPrefsBoolValue;
    mLiveSearch->SetValue(GetPrefsBoolValue(QStringLiteral("EnableLiveSearch")));
    mResolve->SetValue(GetPrefsBoolValue(QStringLiteral("ResolveFileLocationsExtensively")));
    mWebNotices->SetValue(GetPrefsBoolValue(QStringLiteral("WebNoticesCheckDisabled")));
    mDontAskRate->SetValue(GetPrefsBoolValue(QStringLiteral("AppStoreRateDontAskAgain")));
    mHasRated->SetValue(GetPrefsBoolValue(QStringLiteral("HasRated")));
    mUnsupported->SetValue(GetPrefsBoolValue(QStringLiteral("ShowUnsupportedWarning")));
    mDebugMenu->SetValue(GetPrefsBoolValue(QStringLiteral("ShowDebugMenu")));
    mProxy->SetValue(GetPrefsBoolValue(QStringLiteral("ProxyEnabled")));
    mProxyAddress->setText(CorePreferences::GetPrefsStrValue(QStringLiteral("ProxyAddress")));
    mProxyPort->setText(
        UniversalExtension::Double2StoreStrQOZ(CorePreferences::GetPrefsNumberValue(QStringLiteral("ProxyPort"))));
}

void ccDebugSettings::chkEnableProxy_Action()
{
    mProxyAddress->setEnabled(mProxy->Value());
    mProxyPort->setEnabled(mProxy->Value());
    if (assigning_values)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("ProxyEnabled"), mProxy->Value(), false);
    applyProxy();
}

void ccDebugSettings::applyProxy()
{
    ProxySettings::Apply();
}

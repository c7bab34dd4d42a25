#pragma once

#include "ContainerQOZ.h"

#include <QMap>
#include <QString>

class CheckboxQOZ;
class QLabel;
class QTabWidget;
class TextFieldUndo;

// The Debug page of the preferences window: live search, file-location resolution, web notices,
// the rating prompt, the unsupported-system alert, debugging mode and the HTTP proxy, on five tabs.
// Every control writes its setting as it changes; LoadSettings fills them under assigning_values,
// so opening the pane writes nothing. The proxy takes effect as the application's proxy when its
// box changes and when editing one of its fields ends.
class ccDebugSettings : public ContainerQOZ
{
    Q_OBJECT

public:
    static constexpr int kWidth = 481;
    static constexpr int kOpenHeight = 441;

    explicit ccDebugSettings(QWidget* parent = nullptr);

    bool assigning_values = false;

    QTabWidget* tabAdvanced() const { return mTabs; }
    CheckboxQOZ* chkEnableLiveSearch() const { return mLiveSearch; }
    CheckboxQOZ* chkAppStoreRateDontAskAgain() const { return mDontAskRate; }
    CheckboxQOZ* chkAppStoreRateHasRated() const { return mHasRated; }
    CheckboxQOZ* chkResolveFileLocationsExtensively() const { return mResolve; }
    CheckboxQOZ* chkShowUnsupportedWarning() const { return mUnsupported; }
    CheckboxQOZ* chkShowDebugMenu() const { return mDebugMenu; }
    CheckboxQOZ* chkWebNoticesCheckDisabled() const { return mWebNotices; }
    CheckboxQOZ* chkEnableProxy() const { return mProxy; }
    TextFieldUndo* txtProxyAddress() const { return mProxyAddress; }
    TextFieldUndo* txtProxyPort() const { return mProxyPort; }
    QLabel* lblSmallInfo(qint64 index) const { return mSmallInfo.value(index); }
    QLabel* lblBigInfo(qint64 index) const { return mBigInfo.value(index); }

    // Fills the controls from the settings; writes nothing. The flag is put back on every way out.
    void LoadSettings();

    // The pane's texts, each looked up as a translation with its English text as the fallback.
#define CCDEBUGSETTINGS_TEXT(name) static QString kGUI_##name();
    CCDEBUGSETTINGS_TEXT(LiveSearch)
    CCDEBUGSETTINGS_TEXT(LiveSearchHelp)
    CCDEBUGSETTINGS_TEXT(ResolveFileLocationsExtensively)
    CCDEBUGSETTINGS_TEXT(ResolveFileLocationsExtensivelyHelp)
    CCDEBUGSETTINGS_TEXT(IntialSetupComplete)
    CCDEBUGSETTINGS_TEXT(IntialSetupCompleteHelp)
    CCDEBUGSETTINGS_TEXT(SavePrefsAllUsers)
    CCDEBUGSETTINGS_TEXT(SavePrefsAllUsersHelp)
    CCDEBUGSETTINGS_TEXT(DoNotAskRateAgain)
    CCDEBUGSETTINGS_TEXT(DoNotAskRateAgainHelp)
    CCDEBUGSETTINGS_TEXT(UserHasRatedAppStore)
    CCDEBUGSETTINGS_TEXT(UserHasRatedAppStoreHelp)
    CCDEBUGSETTINGS_TEXT(PromptLargeXML)
    CCDEBUGSETTINGS_TEXT(PromptLargeXMLHelp)
    CCDEBUGSETTINGS_TEXT(SkipLargeXML)
    CCDEBUGSETTINGS_TEXT(SkipLargeXMLHelp)
    CCDEBUGSETTINGS_TEXT(AlertUnsupported)
    CCDEBUGSETTINGS_TEXT(AlertUnsupportedHelp)
    CCDEBUGSETTINGS_TEXT(DebuggingMode)
    CCDEBUGSETTINGS_TEXT(DebuggingModeHelp)
    CCDEBUGSETTINGS_TEXT(AllowCheckingWebNotices)
    CCDEBUGSETTINGS_TEXT(EnableProxies)
    CCDEBUGSETTINGS_TEXT(EnableProxiesHelp)
    CCDEBUGSETTINGS_TEXT(Address)
    CCDEBUGSETTINGS_TEXT(Port)
    CCDEBUGSETTINGS_TEXT(General)
    CCDEBUGSETTINGS_TEXT(AppStore)
    CCDEBUGSETTINGS_TEXT(Errors)
    CCDEBUGSETTINGS_TEXT(Debugging)
    CCDEBUGSETTINGS_TEXT(Web)
#undef CCDEBUGSETTINGS_TEXT

protected:
    void Open() override;

private:
    CheckboxQOZ* addBox(QWidget* tab, const QString& name, const QString& caption, int top, int width,
                        const QString& key);
    QLabel* addSmallInfo(QWidget* tab, qint64 index, const QString& text, int left, int top, int width, int height);
    void chkEnableProxy_Action();
    void applyProxy();

    QTabWidget* mTabs = nullptr;
    CheckboxQOZ* mLiveSearch = nullptr;
    CheckboxQOZ* mDontAskRate = nullptr;
    CheckboxQOZ* mHasRated = nullptr;
    CheckboxQOZ* mResolve = nullptr;
    CheckboxQOZ* mUnsupported = nullptr;
    CheckboxQOZ* mDebugMenu = nullptr;
    CheckboxQOZ* mWebNotices = nullptr;
    CheckboxQOZ* mProxy = nullptr;
    TextFieldUndo* mProxyAddress = nullptr;
    TextFieldUndo* mProxyPort = nullptr;
    QMap<qint64, QLabel*> mSmallInfo;
    QMap<qint64, QLabel*> mBigInfo;
};

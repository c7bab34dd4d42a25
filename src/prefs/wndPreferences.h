#pragma once

#include "AlertCanvas.h"
#include "CheckboxQOZ.h"
#include "CrossToolbarQOZ.h"
#include "PlToolbarQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "PopupMenuQOZ.h"
#include "SidebarListbox.h"
#include "TextFieldUndo.h"
#include "TimeFieldQOZ.h"
#include "UtilityButtonBar.h"
#include "WindowQOZ.h"
#include "ccDebugSettings.h"
#include "ccSoftwareUpdate.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QPointer>
#include <QStringList>

#include <memory>

class CrossToolbarItemQOZ;
class PreferencesHost;
class TimerChangePaneCheck;

// The program's one preferences window: seven panes on a page panel, one shown at a time under a
// toolbar with a button per pane. Every control writes its setting the moment it changes; there is
// no OK or Cancel, and the window keeps no copy of the settings. Loading the controls
// (ConfigureControls) runs under assigningValues, so opening the window writes nothing.
//
// Pane numbers are page indexes of panMain: 0 General, 1 Borrowing, 2 Auto-Complete, 3 Items,
// 4 Dov Arevoz, 5 Software Update, 6 Debug; page 7 is the blank page shown while the window's
// height moves to the next pane's. Heights are those of the content below the toolbar.
class wndPreferences : public WindowQOZ
{
    Q_OBJECT

public:
    static constexpr int kWidth = 481;
    static constexpr int kLayoutHeight = 708;
    static constexpr int kPageCount = 8;
    static constexpr int kBlankPage = kPageCount - 1;

    explicit wndPreferences(PreferencesHost* host, QWidget* parent = nullptr);
    ~wndPreferences() override;

    // Brings the open preferences window to the front, or makes, loads and shows a new one on the
    // pane shown when the last one closed.
    static wndPreferences* ShowPreferencesWindow(PreferencesHost* host);
    // The open preferences window, if any.
    static wndPreferences* OpenWindow();

    bool assigningValues = false;

    void ConfigureControls();
    // Shows a pane: its title, its toolbar button highlighted, the window's height fitted to it.
    // animate moves the height in a quarter second with the blank page shown meanwhile; otherwise
    // the change is immediate. flag is not used.
    void ChangeTitle(qint64 pane, bool animate, bool flag);
    void ToolbarInitialize();

    // The content height a pane asks for, measured from its lowest control now.
    qint64 PaneHeight(qint64 pane) const;
    static QString PaneTitle(qint64 pane);
    static QString PaneButton(qint64 pane);
    // The height of the content area below the toolbar.
    qint64 ContentHeight() const;
    // The pane a switch under way leads to, else the shown page.
    qint64 PaneShownOrComing() const;

    // Whether the Alt key is down, read when the toolbar is built; replaceable by tests.
    static std::function<bool()>& AltKeyDownQOZ();
    // The restore menu of the Auto-Complete pane: answers the chosen item's text, or empty.
    // Replaceable by tests.
    std::function<QString(const QStringList& items, const QPoint& at)> PopUpRestoreMenuQOZ;

    // ---- controls ----
    QObject* ControlQOZ(const QString& name, qint64 index = -1) const;
    template <typename T>
    T* controlQOZ(const QString& name, qint64 index = -1) const
    {
        return qobject_cast<T*>(ControlQOZ(name, index));
    }
#define PREFERENCES_CONTROL(Class, name)                                                                      \
    Class* name() const { return controlQOZ<Class>(QStringLiteral(#name)); }
    PREFERENCES_CONTROL(QStackedWidget, panMain)
    PREFERENCES_CONTROL(ccSoftwareUpdate, ccSoftwareUpdate1)
    PREFERENCES_CONTROL(ccDebugSettings, ccDebugSettings1)
    PREFERENCES_CONTROL(QTabWidget, tabItems)
    PREFERENCES_CONTROL(CrossToolbarQOZ, xToolbar)
    PREFERENCES_CONTROL(PlToolbarQOZ, xWinToolbar)
    // General
    PREFERENCES_CONTROL(CheckboxQOZ, chkChangeDrag)
    PREFERENCES_CONTROL(CheckboxQOZ, chkAddFamily)
    PREFERENCES_CONTROL(CheckboxQOZ, chkAutoSave)
    PREFERENCES_CONTROL(TextFieldUndo, txtAutoSaveMin)
    PREFERENCES_CONTROL(PopupFolderMenuQOZ, popHomeDatabase)
    PREFERENCES_CONTROL(CheckboxQOZ, chkOpenHomeDB)
    // Borrowing
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarEnabled)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarCreateAlarm)
    PREFERENCES_CONTROL(QWidget, cvsAlarmOptions)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarCreateEarlyReminder)
    PREFERENCES_CONTROL(TextFieldUndo, txtCalendarEarlyReminderDaysPrior)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarAlarmSpecificTimeEnabled)
    PREFERENCES_CONTROL(TimeFieldQOZ, txtCalendarAlarmSpecificTime)
    PREFERENCES_CONTROL(AlertCanvas, cvsAlert)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarAlarmEMailMyselfEnabled)
    PREFERENCES_CONTROL(TextFieldUndo, txtCalendarAlarmEMailMyselfAddress)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarAlarmEMailBorrowerEnabled)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarAlarmDisplayAlert)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCalendarAlarmDisplayAlertWithSound)
    PREFERENCES_CONTROL(CheckboxQOZ, chkCheckoutQuantityAware)
    PREFERENCES_CONTROL(TextFieldUndo, txtGlobalLateFee)
    PREFERENCES_CONTROL(TextFieldUndo, txtGlobalDueDate)
    PREFERENCES_CONTROL(QLabel, lblGlobalDueDate)
    // Auto-Complete
    PREFERENCES_CONTROL(PopupMenuQOZ, popAutoCompleteCategory)
    PREFERENCES_CONTROL(SidebarListbox, lstAutoComplete)
    PREFERENCES_CONTROL(CheckboxQOZ, chkAutoCompleteIncludeDefaultValues)
    PREFERENCES_CONTROL(CheckboxQOZ, chkAutoCompleteUsingOtherItemValues)
    PREFERENCES_CONTROL(QLabel, lblAutoCompleteUsingOtherItemValues)
    PREFERENCES_CONTROL(UtilityButtonBar, btnBarAdd)
    PREFERENCES_CONTROL(UtilityButtonBar, btnBarEdit)
    PREFERENCES_CONTROL(UtilityButtonBar, btnBarRemove)
    PREFERENCES_CONTROL(UtilityButtonBar, btnBarSpacer)
    PREFERENCES_CONTROL(UtilityButtonBar, btnBarMenu)
    // Items
    PREFERENCES_CONTROL(CheckboxQOZ, chkParseHumanNames)
    PREFERENCES_CONTROL(CheckboxQOZ, chkPreferBarcodesWhenUsingViewOn)
    PREFERENCES_CONTROL(CheckboxQOZ, chkAssumeItemAutoSave)
    PREFERENCES_CONTROL(CheckboxQOZ, chkSaveDBOnItemSave)
    PREFERENCES_CONTROL(CheckboxQOZ, chkSaveNewItemsToViewedCollection)
    PREFERENCES_CONTROL(QLabel, lblHelpSaveNewItemsCurrentCollection)
#undef PREFERENCES_CONTROL
    QLabel* lblBigInfo(qint64 index) const { return controlQOZ<QLabel>(QStringLiteral("lblBigInfo"), index); }
    QLabel* lblSmallInfo(qint64 index) const { return controlQOZ<QLabel>(QStringLiteral("lblSmallInfo"), index); }
    QLabel* Label1(qint64 index) const { return controlQOZ<QLabel>(QStringLiteral("Label1"), index); }
    TimerChangePaneCheck* tmrChangePaneCheck() const { return mPaneCheck; }

    // The Amazon associates sign-up page of a region ("Canada", ..., "UK", "US").
    static QString AmazonSignupAddress(const QString& region);

    // ---- handlers (public so that tests can drive what the user's clicks drive) ----
    void xToolbar_Action(const std::shared_ptr<CrossToolbarItemQOZ>& item);
    void tmrChangePaneCheck_Action();
    void SaveAutoCompleteValues();
    void btnBarAdd_Action();
    void btnBarEdit_Action();
    void btnBarRemove_Action();
    void btnBarMenu_Action(qint64 x, qint64 y);

    // Stores in the settings what the window's close stores, the window left open: the
    // Auto-Complete list's open edit ends as a focus change ends it, and the pane shown is
    // recorded. For an end of the program that closes no window.
    void StoreWhatItsCloseStores();

protected:
    void Open() override;
    void Close() override;

private:
    void registerControl(QObject* control, const QString& name, qint64 index = -1);
    QWidget* page(int index) const;
    void createFrame();
    void createGeneralPane(QWidget* page);
    void createBorrowingPane(QWidget* page);
    void createAutoCompletePane(QWidget* page);
    void createItemsPane(QWidget* page);
    void createWebFinderPane(QWidget* page);
    void configureWebFinder();
    // A check box that writes its Boolean setting when the user changes it.
    CheckboxQOZ* addSettingCheckbox(QWidget* parent, const QString& name, const QString& caption,
                                    const QRect& bounds, const QString& key);
    QLabel* addLabel(QWidget* parent, const QString& name, qint64 index, const QString& text, const QRect& bounds,
                     bool small = false, bool wrap = false, Qt::Alignment alignment = Qt::AlignLeft);

    void configureGeneral();
    void configureBorrowing();
    void configureAutoCompleteFields();
    // The height in window terms that gives the content area a height.
    qint64 windowHeightFor(qint64 contentHeight) const;
    void setHeightNow(qint64 windowHeight);
    void showPane(qint64 pane);

    // General
    void txtAutoSaveMin_TextChange();
    void popHomeDatabase_FileChanged();
    // Borrowing
    void chkCalendarEnabled_Action();
    void chkCalendarCreateAlarm_Action();
    void updateAlarmOptionsEnabled();
    void freshenCalendars();
    // Auto-Complete
    void popAutoCompleteCategory_Change();
    void lstAutoComplete_Change();
    bool lstAutoComplete_KeyDown(const QString& key);
    void lstAutoComplete_CellAction();
    QString chosenAutoCompleteKey() const;

    PreferencesHost* mHost = nullptr;
    QHash<QString, QPointer<QObject>> mControls;
    // The Dov Arevoz pane's boxes, in the order they load.
    QList<CheckboxQOZ*> mWebFinderBoxes;
    TimerChangePaneCheck* mPaneCheck = nullptr;
    // The newest animated switch; an older move's end shows nothing.
    qint64 mSwitchSerial = 0;
};

// The General, Borrowing, Auto-Complete and Items panes of the preferences window: their controls,
// their loading and the handlers that write each setting as it changes.

#include "wndPreferences.h"

#include "AlertCanvas.h"
#include "CheckboxQOZ.h"
#include "CoreAutoComplete.h"
#include "CoreFileTypes.h"
#include "CorePreferences.h"
#include "CredentialStore.h"
#include "ExtensionGraphicsDraw.h"
#include "FileType.h"
#include "InputControlsQOZ.h"
#include "LocalPreferences.h"
#include "PictureQOZ.h"
#include "PopupFolderMenuQOZ.h"
#include "PopupMenuQOZ.h"
#include "PreferencesHost.h"
#include "ProjectImagesEditor.h"
#include "ProjectImagesPreferences.h"
#include "SidebarListbox.h"
#include "SidebarListboxGraphics.h"
#include "SmartFolderItemQOZ.h"
#include "TextFieldUndo.h"
#include "TimeFieldQOZ.h"
#include "URLOpenerQOZ.h"
#include "UniversalExtension.h"
#include "UtilityButtonBar.h"

#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QUrl>

namespace {

// A number setting shown as plain text: a whole number without decimals.
QString plainNumberText(double value)
{
    return UniversalExtension::Double2StoreStrQOZ(value);
}

QFont smallFont()
{
    return ExtensionGraphics::FontQOZ(QStringLiteral("SmallSystem"), 0);
}

// At most three digits, as the "###" fields of the window allow.
void limitToThreeDigits(TextFieldUndo* field)
{
    field->setMaxLength(3);
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
}

QFrame* addSeparator(QWidget* parent, const QString& name, const QRect& bounds)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(bounds);
    line->setObjectName(name);
    return line;
}

} // namespace

CheckboxQOZ* wndPreferences::addSettingCheckbox(QWidget* parent, const QString& name, const QString& caption,
                                                const QRect& bounds, const QString& key)
{
    auto* box = new CheckboxQOZ(caption, parent);
    box->setGeometry(bounds);
    registerControl(box, name);
    if (!key.isEmpty()) {
        box->setProperty("settingKey", key);
        connect(box, &CheckboxQOZ::Action, this, [this, box, key] {
            if (assigningValues)
                return;
            CorePreferences::SetPrefsValue(key, box->Value(), false);
        });
    }
    return box;
}

QLabel* wndPreferences::addLabel(QWidget* parent, const QString& name, qint64 index, const QString& text,
                                 const QRect& bounds, bool small, bool wrap, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(bounds);
    label->setWordWrap(wrap);
    label->setAlignment(alignment | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    if (small)
        label->setFont(smallFont());
    registerControl(label, name, index);
    return label;
}

// ==== General ===================================================================================

void wndPreferences::createGeneralPane(QWidget* page)
{
    addSettingCheckbox(page, QStringLiteral("chkChangeDrag"),
                       QStringLiteral("Automatically change the collection when dragging and dropping"),
                       QRect(20, 14, 441, 20), QStringLiteral("DragChangeCollection"));
    addSettingCheckbox(page, QStringLiteral("chkAddFamily"),
                       QStringLiteral("Add family members to new databases from Address Book"), QRect(20, 44, 441, 20),
                       QStringLiteral("AddFamilyNewDB"));
    CheckboxQOZ* autoSave = addSettingCheckbox(page, QStringLiteral("chkAutoSave"),
                                               QStringLiteral("Auto-save databases every"), QRect(20, 74, 195, 20),
                                               QString());
    connect(autoSave, &CheckboxQOZ::Action, this, [this, autoSave] {
        if (assigningValues)
            return;
        CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveEnabled"), autoSave->Value(), false);
        if (mHost)
            mHost->AdjustAutoSave();
    });
    auto* interval = new TextFieldUndo(page);
    interval->setGeometry(223, 72, 33, 22);
    limitToThreeDigits(interval);
    registerControl(interval, QStringLiteral("txtAutoSaveMin"));
    connect(interval, &TextFieldUndo::TextChange, this, &wndPreferences::txtAutoSaveMin_TextChange);
    addLabel(page, QStringLiteral("Label1"), 3, QStringLiteral("minutes"), QRect(264, 75, 53, 17));
    addSeparator(page, QStringLiteral("Separator3"), QRect(20, 104, 441, 4));
    addLabel(page, QStringLiteral("lblBigInfo"), 2, QStringLiteral("Home Database:"), QRect(19, 121, 116, 17), false,
             false, Qt::AlignRight);
    auto* home = new PopupFolderMenuQOZ(page);
    home->setGeometry(142, 120, 318, 20);
    home->HideNoneOption = false;
    home->ShowPathInsteadOfFileName = false;
    home->HideRevealMenuItem = false;
    home->HideLaunchMenuItem = false;
    // Only a library document can be the home document: start-up and File > Open Home Database
    // open it, and they refuse a folder or another kind of file.
    home->SelectionMode = 1;
    home->SaveFileMode = false;
    home->AllowDrop = false;
    if (const FileType* document = CoreFileTypes::Stackhaven3Database())
        home->LimitFileTypes = {*document};
    registerControl(home, QStringLiteral("popHomeDatabase"));
    connect(home, &PopupFolderMenuQOZ::FileChanged, this, &wndPreferences::popHomeDatabase_FileChanged);
    addSettingCheckbox(page, QStringLiteral("chkOpenHomeDB"), QStringLiteral("Open Home Database on launch"),
                       QRect(142, 148, 318, 20), QStringLiteral("UseHomeDatabase"));
}

void wndPreferences::configureGeneral()
{
    txtAutoSaveMin()->setText(plainNumberText(CorePreferences::GetPrefsNumberValue(QStringLiteral("AutoSaveMinInterval"))));
    chkAutoSave()->SetValue(CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoSaveEnabled")));
    chkChangeDrag()->SetValue(CorePreferences::GetPrefsBoolValue(QStringLiteral("DragChangeCollection")));
    chkAddFamily()->SetValue(CorePreferences::GetPrefsBoolValue(QStringLiteral("AddFamilyNewDB")));
    // The address book does not exist here: the option shows, but cannot be changed.
    chkAddFamily()->setEnabled(false);
    chkOpenHomeDB()->SetValue(CorePreferences::GetPrefsBoolValue(QStringLiteral("UseHomeDatabase")));
    popHomeDatabase()->SetCurrentFile(CorePreferences::GetPrefsSmartFileValue(QStringLiteral("HomeDatabaseFile")));
    popHomeDatabase()->SetAdditionalFiles(mHost ? mHost->RecentFiles() : QList<std::shared_ptr<SmartFolderItemQOZ>>());
}

void wndPreferences::txtAutoSaveMin_TextChange()
{
    if (assigningValues)
        return;
    // An empty field or 0 would stop auto-save while its box stays ticked: keep the last interval
    // until a number of at least 1 is typed.
    const double minutes = UniversalExtension::ValQOZ(txtAutoSaveMin()->text());
    if (minutes <= 0)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("AutoSaveMinInterval"), minutes, false);
    if (mHost)
        mHost->AdjustAutoSave();
}

void wndPreferences::popHomeDatabase_FileChanged()
{
    if (assigningValues)
        return;
    const std::shared_ptr<SmartFolderItemQOZ> chosen = popHomeDatabase()->CurrentFile();
    const QString key = QStringLiteral("HomeDatabaseFile");
    if (!chosen) {
        CorePreferences::SetPrefsValue(key, FolderItem());
        return;
    }
    CorePreferences::SetPrefsValue(key, chosen->GetFile());
}

// ==== Borrowing =================================================================================

void wndPreferences::createBorrowingPane(QWidget* page)
{
    CheckboxQOZ* calendar = addSettingCheckbox(page, QStringLiteral("chkCalendarEnabled"),
                                               QStringLiteral("Automatically schedule item due dates into Calendar.app"),
                                               QRect(20, 14, 441, 20), QString());
    connect(calendar, &CheckboxQOZ::Action, this, &wndPreferences::chkCalendarEnabled_Action);
    CheckboxQOZ* alarm = addSettingCheckbox(page, QStringLiteral("chkCalendarCreateAlarm"),
                                            QStringLiteral("Schedule alarm for due date"), QRect(40, 46, 421, 20),
                                            QString());
    alarm->setEnabled(false);
    connect(alarm, &CheckboxQOZ::Action, this, &wndPreferences::chkCalendarCreateAlarm_Action);

    // The alarm options, placed in window coordinates within their group.
    auto* group = new QWidget(page);
    const QPoint origin(52, 68);
    group->setGeometry(QRect(origin, QSize(417, 162)));
    group->setEnabled(false);
    group->setFocusPolicy(Qt::NoFocus);
    registerControl(group, QStringLiteral("cvsAlarmOptions"));
    const auto inGroup = [origin](int left, int top, int width, int height) {
        return QRect(QPoint(left, top) - origin, QSize(width, height));
    };
    // A box of the group that writes its setting and refreshes the calendars, after enabling the
    // control it governs (also while loading).
    const auto alarmBox = [&](const QString& name, const QString& caption, const QRect& bounds, const QString& key,
                              std::function<QWidget*()> governed) {
        CheckboxQOZ* box = addSettingCheckbox(group, name, caption, bounds, QString());
        connect(box, &CheckboxQOZ::Action, this, [this, box, key, governed] {
            if (governed)
                if (QWidget* dependent = governed())
                    dependent->setEnabled(box->Value());
            if (assigningValues)
                return;
            CorePreferences::SetPrefsValue(key, box->Value(), false);
            freshenCalendars();
        });
        return box;
    };
    const auto calendarText = [&](TextFieldUndo* field, const QString& name, const QString& key) {
        registerControl(field, name);
        connect(field, &TextFieldUndo::TextChange, this, [this, field, key] {
            if (assigningValues)
                return;
            CorePreferences::SetPrefsValue(key, field->text());
            freshenCalendars();
        });
    };

    alarmBox(QStringLiteral("chkCalendarCreateEarlyReminder"), QStringLiteral("Also schedule alarm for"),
             inGroup(60, 78, 176, 20), QStringLiteral("CalendarCreateEarlyReminder"),
             [this] { return txtCalendarEarlyReminderDaysPrior(); });
    auto* days = new TextFieldUndo(group);
    days->setGeometry(inGroup(248, 76, 33, 22));
    days->setEnabled(false);
    limitToThreeDigits(days);
    calendarText(days, QStringLiteral("txtCalendarEarlyReminderDaysPrior"),
                 QStringLiteral("CalendarEarlyReminderDaysPrior"));
    addLabel(group, QStringLiteral("Label1"), 4, QStringLiteral("days prior to due date"), inGroup(289, 79, 172, 17));
    alarmBox(QStringLiteral("chkCalendarAlarmSpecificTimeEnabled"), QStringLiteral("Specific alarm time:"),
             inGroup(60, 110, 150, 20), QStringLiteral("CalendarAlarmSpecificTimeEnabled"),
             [this]() -> QWidget* { return txtCalendarAlarmSpecificTime(); });
    auto* alert = new AlertCanvas(group);
    alert->setGeometry(inGroup(310, 111, 16, 16));
    alert->setFocusPolicy(Qt::NoFocus);
    registerControl(alert, QStringLiteral("cvsAlert"));
    addLabel(group, QStringLiteral("Label1"), 5, QStringLiteral("9am is default"), inGroup(334, 112, 83, 14), true);
    alarmBox(QStringLiteral("chkCalendarAlarmEMailMyselfEnabled"), QStringLiteral("Send e-mail to myself:"),
             inGroup(60, 144, 169, 20), QStringLiteral("CalendarAlarmEMailMyselfEnabled"),
             [this] { return txtCalendarAlarmEMailMyselfAddress(); });
    auto* mail = new TextFieldUndo(group);
    mail->setGeometry(inGroup(241, 142, 220, 22));
    mail->setEnabled(false);
    mail->setPlaceholderText(QStringLiteral("me@example.com"));
    calendarText(mail, QStringLiteral("txtCalendarAlarmEMailMyselfAddress"),
                 QStringLiteral("CalendarAlarmEMailMyselfAddress"));
    alarmBox(QStringLiteral("chkCalendarAlarmEMailBorrowerEnabled"),
             QStringLiteral("Send e-mail to borrower (if e-mail specified)"), inGroup(60, 174, 401, 20),
             QStringLiteral("CalendarAlarmEMailBorrowerEnabled"), {});
    alarmBox(QStringLiteral("chkCalendarAlarmDisplayAlert"), QStringLiteral("Display an alert"),
             inGroup(60, 202, 125, 20), QStringLiteral("CalendarAlarmDisplayAlert"),
             [this]() -> QWidget* { return chkCalendarAlarmDisplayAlertWithSound(); });
    alarmBox(QStringLiteral("chkCalendarAlarmDisplayAlertWithSound"), QStringLiteral("with sound"),
             inGroup(189, 202, 96, 20), QStringLiteral("CalendarAlarmDisplayAlertWithSound"), {})
        ->setEnabled(false);
    auto* time = new TimeFieldQOZ(group);
    time->setGeometry(inGroup(213, 108, 85, 22));
    time->setEnabled(false);
    registerControl(time, QStringLiteral("txtCalendarAlarmSpecificTime"));
    connect(time, &TimeFieldQOZ::TimeChanged, this, [this, time] {
        if (assigningValues)
            return;
        CorePreferences::SetPrefsValue(QStringLiteral("CalendarAlarmSpecificTime"), time->GetCurrentTime());
        freshenCalendars();
    });

    addSeparator(page, QStringLiteral("sepMain(4)"), QRect(20, 234, 441, 4));
    addSettingCheckbox(page, QStringLiteral("chkCheckoutQuantityAware"), QStringLiteral("Item checkout is quantity-aware"),
                       QRect(20, 250, 441, 20), QStringLiteral("CheckoutQuantityAware"));
    addLabel(page, QStringLiteral("lblSmallInfo"), 12,
             QStringLiteral("Additional item checkouts will fail if the number of copies in stock matches the number "
                            "copies currently borrowed."),
             QRect(40, 274, 421, 28), true, true);
    addSeparator(page, QStringLiteral("sepMain(6)"), QRect(20, 314, 441, 4));
    addLabel(page, QStringLiteral("lblBigInfo"), 3, QStringLiteral("Overdue Charge:"), QRect(20, 333, 109, 17), false,
             false, Qt::AlignRight);
    auto* fee = new TextFieldUndo(page);
    fee->setGeometry(137, 330, 55, 22);
    fee->CurrencyField = true;
    // No key types a "-" here, and a new loan takes this fee: a negative one from outside would
    // take money off what every late borrower owes.
    fee->NonNegativeAmountQOZ = true;
    fee->setText(QStringLiteral("0.00"));
    registerControl(fee, QStringLiteral("txtGlobalLateFee"));
    connect(fee, &TextFieldUndo::TextChange, this, [this, fee] {
        if (assigningValues)
            return;
        CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), fee->AmountQOZ(), false);
    });
    addLabel(page, QStringLiteral("lblSmallInfo"), 8,
             QStringLiteral("When marking an item as borrowed, this is the value to use by default in the late fee "
                            "field."),
             QRect(137, 356, 324, 28), true, true);
    addLabel(page, QStringLiteral("lblBigInfo"), 4, QStringLiteral("Due Date:"), QRect(20, 395, 109, 17), false, false,
             Qt::AlignRight);
    auto* due = new TextFieldUndo(page);
    due->setGeometry(137, 392, 55, 22);
    due->setText(QStringLiteral("7"));
    limitToThreeDigits(due);
    due->KeyDownHandler = [](const QString& key) {
        // Only digits pass; editing keys are refused as well.
        return key.size() != 1 || !key.at(0).isDigit();
    };
    registerControl(due, QStringLiteral("txtGlobalDueDate"));
    connect(due, &TextFieldUndo::TextChange, this, [this, due] {
        if (assigningValues)
            return;
        CorePreferences::SetPrefsValue(QStringLiteral("GlobalDueDate"), UniversalExtension::ValQOZ(due->text()), false);
    });
    addLabel(page, QStringLiteral("lblBigInfo"), 5, QStringLiteral("days"), QRect(204, 395, 109, 17));
    addLabel(page, QStringLiteral("lblGlobalDueDate"), -1,
             QStringLiteral("When marking an item as borrowed, this is how many days in the future the default due "
                            "date will be set to."),
             QRect(137, 418, 324, 28), true, true);
}

void wndPreferences::chkCalendarEnabled_Action()
{
    chkCalendarCreateAlarm()->setEnabled(chkCalendarEnabled()->Value());
    updateAlarmOptionsEnabled();
    if (assigningValues)
        return;
    const bool on = chkCalendarEnabled()->Value();
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarEnabled"), on, false);
    if (!mHost)
        return;
    if (on)
        mHost->FreshenOpenCalendars();
    else
        mHost->DeleteAllCalendars();
}

void wndPreferences::chkCalendarCreateAlarm_Action()
{
    updateAlarmOptionsEnabled();
    if (assigningValues)
        return;
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarCreateAlarm"), chkCalendarCreateAlarm()->Value(), false);
    freshenCalendars();
}

void wndPreferences::updateAlarmOptionsEnabled()
{
    cvsAlarmOptions()->setEnabled(chkCalendarEnabled()->Value() && chkCalendarCreateAlarm()->Value());
}

void wndPreferences::freshenCalendars()
{
    if (mHost)
        mHost->FreshenOpenCalendars();
}

void wndPreferences::configureBorrowing()
{
    using namespace CorePreferences;
    // The system calendar does not exist here: its settings show, but cannot be switched on.
    chkCalendarEnabled()->setEnabled(false);
    chkCalendarEnabled()->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarEnabled")));
    chkCalendarCreateAlarm()->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarCreateAlarm")));
    controlQOZ<CheckboxQOZ>(QStringLiteral("chkCalendarCreateEarlyReminder"))
        ->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarCreateEarlyReminder")));
    txtCalendarEarlyReminderDaysPrior()->setText(
        plainNumberText(GetPrefsNumberValue(QStringLiteral("CalendarEarlyReminderDaysPrior"))));
    chkCalendarAlarmSpecificTimeEnabled()->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarAlarmSpecificTimeEnabled")));
    txtCalendarAlarmSpecificTime()->SetCurrentTime(GetPrefsDateValue(QStringLiteral("CalendarAlarmSpecificTime")));
    chkCalendarAlarmEMailMyselfEnabled()->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarAlarmEMailMyselfEnabled")));
    txtCalendarAlarmEMailMyselfAddress()->setText(GetPrefsStrValue(QStringLiteral("CalendarAlarmEMailMyselfAddress")));
    chkCalendarAlarmEMailBorrowerEnabled()->SetValue(
        GetPrefsBoolValue(QStringLiteral("CalendarAlarmEMailBorrowerEnabled")));
    chkCalendarAlarmDisplayAlert()->SetValue(GetPrefsBoolValue(QStringLiteral("CalendarAlarmDisplayAlert")));
    chkCalendarAlarmDisplayAlertWithSound()->SetValue(
        GetPrefsBoolValue(QStringLiteral("CalendarAlarmDisplayAlertWithSound")));
    chkCheckoutQuantityAware()->SetValue(GetPrefsBoolValue(QStringLiteral("CheckoutQuantityAware")));
    // As the check-out window takes them: a value the settings hold that no loan can use shows
    // as the one a loan is made with.
    txtGlobalLateFee()->setText(QString::number(LocalPreferences::GlobalLateFee(), 'f', 2));
    txtGlobalDueDate()->setText(plainNumberText(LocalPreferences::GlobalDueDateDays()));
}

// ==== Auto-Complete =============================================================================

void wndPreferences::createAutoCompletePane(QWidget* page)
{
    addLabel(page, QStringLiteral("lblBigInfo"), 1,
             QStringLiteral("The following values help auto-complete when typing in certain fields. Edit these "
                            "presets below."),
             QRect(20, 14, 441, 34), false, true);
    addLabel(page, QStringLiteral("lblBigInfo"), 6, QStringLiteral("Field:"), QRect(20, 61, 38, 17));
    auto* fields = new PopupMenuQOZ(page);
    fields->setGeometry(66, 60, 395, 20);
    fields->setEnabled(false);
    registerControl(fields, QStringLiteral("popAutoCompleteCategory"));
    connect(fields, &QComboBox::currentIndexChanged, this, &wndPreferences::popAutoCompleteCategory_Change);

    auto* list = new SidebarListbox(page);
    list->setGeometry(20, 90, 441, 355);
    list->SetColumnCount(1);
    list->SetHasHeader(false);
    list->SetDefaultRowHeight(20);
    list->SetCellTextFont(QStringLiteral("SmallSystem"));
    list->SetMultipleSelection(true);
    list->SetShowGridLines(false);
    list->SetBackgroundStyle(1);
    list->SetSortedColumn(0);
    list->SetColumnSortDirection(0, 1);
    registerControl(list, QStringLiteral("lstAutoComplete"));
    // The one column fills the list; "*" is known only once the list is laid out, so again on show.
    list->SetColumnWidths(QStringLiteral("*"));
    list->events.Open = [list] { list->SetColumnWidths(QStringLiteral("*")); };
    list->events.Change = [this] { lstAutoComplete_Change(); };
    list->events.KeyDown = [this](const QString& key) { return lstAutoComplete_KeyDown(key); };
    list->events.DoubleClick = [this] { btnBarEdit_Action(); };
    list->events.CellAction = [this](qint64, qint64) { lstAutoComplete_CellAction(); };
    list->events.CellTextPaint = [list](SidebarListboxGraphics& g, qint64 row, qint64 column, qint64 x, qint64 y) {
        if (!list->Cell(row, column).isEmpty())
            return false;
        // An empty value shows a placeholder, never stored.
        g.DrawingColor = list->palette().color(QPalette::Disabled, QPalette::Text);
        g.DrawText(QStringLiteral("no value"), double(x), double(y), double(list->ColumnWidthActual(column) - x - 4),
                   true);
        return true;
    };

    addSettingCheckbox(page, QStringLiteral("chkAutoCompleteIncludeDefaultValues"),
                       QStringLiteral("Include the default auto-complete values above"), QRect(20, 480, 441, 20),
                       QStringLiteral("IncludeDefaultValues"));
    CheckboxQOZ* others = addSettingCheckbox(page, QStringLiteral("chkAutoCompleteUsingOtherItemValues"),
                                             QStringLiteral("Use other item values to assist in auto-complete"),
                                             QRect(20, 508, 441, 20), QStringLiteral("AutoCompleteUsingOtherItemValues"));
    others->setToolTip(QStringLiteral(
        "Uses field values from other records of the same type to help auto-complete some item fields."));
    addLabel(page, QStringLiteral("lblAutoCompleteUsingOtherItemValues"), -1,
             QStringLiteral("Some item fields have an auto-complete feature. Coupled with this option, auto-complete "
                            "will not only suggest common values, but also values other items in your library of the "
                            "same type have."),
             QRect(40, 532, 421, 42), true, true);

    // The button strip under the list.
    const auto segment = [&](const QString& name, const QRect& bounds, bool button, bool enabled, bool leftBorder,
                             const QImage* icon, const QImage* icon2x) {
        auto* bar = new UtilityButtonBar(page);
        bar->setGeometry(bounds);
        bar->IsButton = button;
        bar->HasTopBorder = false;
        bar->HasLeftBorder = leftBorder;
        bar->HasBottomBorder = true;
        bar->HasRightBorder = true;
        bar->SetBorderColor(QColor(0xB8, 0xB8, 0xB8));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setEnabled(enabled);
        if (icon) {
            const PictureQOZ picture(*icon, *icon2x);
            bar->ProvideIcons = [picture] { return picture; };
        }
        registerControl(bar, name);
        return bar;
    };
    using namespace ProjectImages;
    UtilityButtonBar* add = segment(QStringLiteral("btnBarAdd"), QRect(20, 445, 33, 23), true, true, true,
                                    &picGlyphAdd(), &picGlyphAdd2x());
    UtilityButtonBar* edit = segment(QStringLiteral("btnBarEdit"), QRect(53, 445, 32, 23), true, false, false,
                                     &picGlyphPencil(), &picGlyphPencil2x());
    UtilityButtonBar* remove = segment(QStringLiteral("btnBarRemove"), QRect(85, 445, 32, 23), true, false, false,
                                       &picGlyphRemove(), &picGlyphRemove2x());
    segment(QStringLiteral("btnBarSpacer"), QRect(117, 445, 312, 23), false, false, false, nullptr, nullptr);
    UtilityButtonBar* menu = segment(QStringLiteral("btnBarMenu"), QRect(429, 445, 32, 23), true, false, false,
                                     &picGlyphMenu(), &picGlyphMenu2x());
    connect(add, &UtilityButtonBar::Action, this, [this] { btnBarAdd_Action(); });
    connect(edit, &UtilityButtonBar::Action, this, [this] { btnBarEdit_Action(); });
    connect(remove, &UtilityButtonBar::Action, this, [this] { btnBarRemove_Action(); });
    connect(menu, &UtilityButtonBar::Action, this, &wndPreferences::btnBarMenu_Action);
}

void wndPreferences::configureAutoCompleteFields()
{
    PopupMenuQOZ* fields = popAutoCompleteCategory();
    fields->clear();
    const Dictionary& defaults = CoreAutoComplete::DefaultAutoCompleteDictionaries;
    for (qsizetype i = 0; i < defaults.count(); ++i) {
        const QString key = defaults.keyAt(i).toString();
        fields->AddRowWithTagQOZ(key, key, nullptr, false);
    }
    if (fields->count() > 0) {
        fields->setCurrentIndex(-1);
        fields->setCurrentIndex(0);
        fields->setEnabled(true);
    }
    chkAutoCompleteUsingOtherItemValues()->SetValue(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoCompleteUsingOtherItemValues")));
    chkAutoCompleteIncludeDefaultValues()->SetValue(
        CorePreferences::GetPrefsBoolValue(QStringLiteral("IncludeDefaultValues")));
    // Items.
    for (const char* name : {"chkPreferBarcodesWhenUsingViewOn", "chkParseHumanNames", "chkAssumeItemAutoSave",
                             "chkSaveDBOnItemSave", "chkSaveNewItemsToViewedCollection"}) {
        CheckboxQOZ* box = controlQOZ<CheckboxQOZ>(QString::fromLatin1(name));
        box->SetValue(CorePreferences::GetPrefsBoolValue(box->property("settingKey").toString()));
    }
}

QString wndPreferences::chosenAutoCompleteKey() const
{
    const PopupMenuQOZ* fields = popAutoCompleteCategory();
    const int index = fields->currentIndex();
    return index < 0 ? QString() : fields->RowTag(index).toString();
}

void wndPreferences::popAutoCompleteCategory_Change()
{
    SidebarListbox* list = lstAutoComplete();
    list->RemoveAllRows();
    const bool chosen = popAutoCompleteCategory()->currentIndex() != -1;
    btnBarMenu()->setEnabled(chosen);
    if (!chosen)
        return;
    const QStringList values = CoreAutoComplete::GetCurrentStringsForType(chosenAutoCompleteKey());
    list->BeginBulkLoadQOZ();
    for (const QString& value : values) {
        list->AddRow(value);
        list->SetCellTypeAt(list->LastIndex(), 0, 3);
    }
    list->EndBulkLoadQOZ();
    list->Sort();
    lstAutoComplete_Change();
}

void wndPreferences::SaveAutoCompleteValues()
{
    const QString key = chosenAutoCompleteKey();
    if (popAutoCompleteCategory()->currentIndex() == -1)
        return;
    SidebarListbox* list = lstAutoComplete();
    QStringList values;
    values.reserve(list->ListCount());
    for (qint64 row = 0; row < list->ListCount(); ++row)
        values.append(list->Cell(row, 0));
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(key, values);
}

void wndPreferences::btnBarAdd_Action()
{
    SidebarListbox* list = lstAutoComplete();
    list->AddRow(QString());
    const qint64 row = list->LastIndex();
    list->SetCellTypeAt(row, 0, 3);
    list->SetSelectedRowIndex(row);
    list->EditCell(row, 0);
    SaveAutoCompleteValues();
}

void wndPreferences::btnBarEdit_Action()
{
    SidebarListbox* list = lstAutoComplete();
    const qint64 row = list->SelectedRowIndex();
    if (row != -1)
        list->EditCell(row, 0);
}

void wndPreferences::btnBarRemove_Action()
{
    SidebarListbox* list = lstAutoComplete();
    for (qint64 row = list->ListCount() - 1; row >= 0; --row) {
        if (list->Selected(row))
            list->RemoveRow(row);
    }
    SaveAutoCompleteValues();
    lstAutoComplete_Change();
}

void wndPreferences::lstAutoComplete_Change()
{
    const bool any = lstAutoComplete()->SelCount() > 0;
    btnBarRemove()->setEnabled(any);
    btnBarEdit()->setEnabled(any);
}

bool wndPreferences::lstAutoComplete_KeyDown(const QString& key)
{
    if (key.size() != 1)
        return false;
    const ushort code = key.at(0).unicode();
    if (code == 8 || code == 127) {
        btnBarRemove()->Push();
        return false;
    }
    if (code == 13 || code == 3) {
        btnBarEdit()->Push();
        return true;
    }
    return false;
}

void wndPreferences::lstAutoComplete_CellAction()
{
    SaveAutoCompleteValues();
    lstAutoComplete()->Sort();
}

void wndPreferences::btnBarMenu_Action(qint64 x, qint64 y)
{
    const QString restoreOne = QStringLiteral("Restore Defaults");
    const QString restoreAll = QStringLiteral("Restore Defaults for All");
    UtilityButtonBar* segment = btnBarMenu();
    const QPoint at = QCursor::pos() - QPoint(static_cast<int>(x), static_cast<int>(y) - segment->height());
    QString chosen;
    if (PopUpRestoreMenuQOZ) {
        chosen = PopUpRestoreMenuQOZ({restoreOne, QString(), restoreAll}, at);
    } else {
        QMenu menu(this);
        menu.addAction(restoreOne);
        menu.addSeparator();
        menu.addAction(restoreAll);
        if (QAction* action = menu.exec(at))
            chosen = action->text();
    }
    if (chosen.isEmpty())
        return;
    const QString key = chosenAutoCompleteKey();
    Dictionary& current = CoreAutoComplete::UserAutoCompleteDictionaries;
    if (chosen == restoreOne) {
        const QVariant builtIn = CoreAutoComplete::DefaultAutoCompleteDictionaries.value(key);
        current.insert(key, builtIn.isValid() ? QVariant(builtIn.toStringList()) : QVariant());
    } else if (chosen == restoreAll) {
        Dictionary restored;
        const Dictionary& defaults = CoreAutoComplete::DefaultAutoCompleteDictionaries;
        for (qsizetype i = 0; i < defaults.count(); ++i) {
            const QString listKey = defaults.keyAt(i).toString();
            restored.insert(listKey, CoreAutoComplete::GetDefaultStringsForType(listKey));
        }
        current = restored;
        CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteInstalledDefaultsOnce"), true, false);
    } else {
        return;
    }
    popAutoCompleteCategory()->setCurrentIndex(-1);
    popAutoCompleteCategory()->SetPopupSelectionQOZ(key, true, 0, false);
}

// ==== Items =====================================================================================

void wndPreferences::createItemsPane(QWidget* page)
{
    CheckboxQOZ* names = addSettingCheckbox(page, QStringLiteral("chkParseHumanNames"),
                                            QStringLiteral("Attempt to parse human names to last name, first name"),
                                            QRect(20, 14, 441, 20), QStringLiteral("ParseHumanNames"));
    // The lists show and sort the names the new way at once (the setting is written first).
    connect(names, &CheckboxQOZ::Action, this, [this] {
        if (!assigningValues && mHost)
            mHost->PersonNameSettingChanged();
    });
    addLabel(page, QStringLiteral("lblHelpSaveNewItemsCurrentCollection1"), -1,
             QStringLiteral("When outputting a name filed such as a book's author for display, Stackhaven will "
                            "attempt to display it with last name first."),
             QRect(40, 38, 421, 28), true, true);
    addSettingCheckbox(page, QStringLiteral("chkPreferBarcodesWhenUsingViewOn"),
                       QStringLiteral("Prefer using barcodes instead of titles when using \"View on\u2026\""),
                       QRect(20, 78, 441, 20), QStringLiteral("PreferBarcodesWhenUsingViewOn"));
    addSettingCheckbox(page, QStringLiteral("chkAssumeItemAutoSave"), QStringLiteral("Save items automatically when closing"),
                       QRect(20, 106, 441, 20), QStringLiteral("AssumeItemAutoSave"));
    addSettingCheckbox(page, QStringLiteral("chkSaveDBOnItemSave"),
                       QStringLiteral("Save database automatically when saving items"), QRect(20, 134, 441, 20),
                       QStringLiteral("SaveDBOnItemSave"));
    addSettingCheckbox(page, QStringLiteral("chkSaveNewItemsToViewedCollection"),
                       QStringLiteral("Save new items in the currently viewed collection"), QRect(20, 162, 441, 20),
                       QStringLiteral("SaveNewItemsToViewedCollection"));
    addLabel(page, QStringLiteral("lblHelpSaveNewItemsCurrentCollection"), -1,
             QStringLiteral("When saving items for the first time, they will be automatically added to the currently "
                            "viewed collection if possible.\r\n\r\nIf the currently viewed collection is a smart "
                            "collection, or type collection (ie. Movies, Music), the item will not be added unless it "
                            "applies to the rules of that collection."),
             QRect(40, 186, 421, 84), true, true);
}

// ==== Dov Arevoz ================================================================================

namespace {

struct AmazonRegion
{
    const char* box;    // the region word of the check box and the settings
    const char* field;  // the region word of the fields and the button
    const char* caption;
    int boxLeft;
    int boxWidth;
    int top;            // of the check box and the button
    int rows[3];        // tops of the tag, key and secret fields
    qint64 labels[3];   // lblSmallInfo members of the tag, key and secret labels
    const char* signup;
};

const AmazonRegion kAmazonRegions[] = {
    {"Canada", "Canada", "Canada", 36, 113, 46, {70, 96, 122}, {15, 13, 14},
     "https://associates.amazon.ca/gp/associates/join/"},
    {"France", "France", "France", 36, 124, 152, {176, 202, 228}, {17, 16, 18},
     "https://partenaires.amazon.fr/gp/associates/join/main.html"},
    {"Germany", "Germany", "Germany", 40, 124, 258, {282, 308, 334}, {20, 19, 21},
     "https://partnernet.amazon.de/gp/associates/join/main.html"},
    {"Japan", "Japan", "Japan", 40, 124, 364, {388, 414, 440}, {23, 22, 24},
     "https://affiliate.amazon.co.jp/gp/associates/join/main.html"},
    {"UnitedKingdom", "UK", "United Kingdom", 40, 124, 470, {494, 520, 545}, {26, 25, 27},
     "https://affiliate-program.amazon.co.uk/gp/associates/join/main.html"},
    {"UnitedStates", "US", "United States", 40, 124, 575, {599, 625, 651}, {29, 28, 30},
     "https://affiliate-program.amazon.com/welcome"},
};

} // namespace

QString wndPreferences::AmazonSignupAddress(const QString& region)
{
    for (const AmazonRegion& r : kAmazonRegions) {
        if (region == QLatin1String(r.field) || region == QLatin1String(r.box))
            return QString::fromLatin1(r.signup);
    }
    return QString();
}

void wndPreferences::createWebFinderPane(QWidget* page)
{
    auto* tabs = new QTabWidget(page);
    tabs->setGeometry(20, 8, 441, 680);
    registerControl(tabs, QStringLiteral("tabItems"));
    QWidget* tab[4];
    const char* titles[4] = {"Searching", "Sites", "Amazon", "Update Logic"};
    for (int i = 0; i < 4; ++i) {
        tab[i] = new QWidget(tabs);
        tabs->addTab(tab[i], QString::fromLatin1(titles[i]));
    }
    tabs->setCurrentIndex(0);
    // The controls are laid out in window coordinates; a tab's page starts below the tab bar.
    const QPoint origin = tabs->geometry().topLeft() + QPoint(1, tabs->tabBar()->sizeHint().height() + 1);
    const auto at = [origin](int left, int top, int width, int height) {
        return QRect(QPoint(left, top) - origin, QSize(width, height));
    };
    const auto box = [&](QWidget* parent, const char* name, const char* caption, const QRect& bounds, const char* key) {
        CheckboxQOZ* made = addSettingCheckbox(parent, QString::fromLatin1(name), QString::fromUtf8(caption), bounds,
                                               QString::fromLatin1(key));
        mWebFinderBoxes.append(made);
        return made;
    };

    box(tab[0], "chkAutoDLImages", "Automatically download item images", at(32, 48, 417, 20), "AutoDLImages");
    box(tab[0], "chkWebFinderSortAlphabetically", "Alphabetically sort search results", at(32, 76, 417, 20),
        "WebFinderSortAlphabetically");

    struct Site { const char* name; const char* caption; const char* key; };
    const Site sites[] = {
        {"chkWebFinderBestBuy", "Best Buy", "WebFinderBestBuy"},
        {"chkWebFinderGoogleBooks", "Google Books", "WebFinderGoogleBooks"},
        {"chkWebFinderGoodReads", "Good Reads", "WebFinderGoodReads"},
        {"chkWebFinderOpenLibrary", "Open Library", "WebFinderOpenLibrary"},
        {"chkWebFinderOMDB", "OMDB", "WebFinderOMDB"},
        {"chkWebFinderUPCDatabase", "UPC Database", "WebFinderUPCDatabase"},
        {"chkWebFinderWalmart", "Walmart", "WebFinderWalmart"},
    };
    int top = 48;
    for (const Site& site : sites) {
        box(tab[1], site.name, site.caption, at(32, top, 179, 20), site.key);
        top += 24;
    }

    for (const AmazonRegion& region : kAmazonRegions) {
        const QString boxWord = QString::fromLatin1(region.box);
        const QString fieldWord = QString::fromLatin1(region.field);
        box(tab[2], ("chkWebFinderAmazon" + boxWord).toLatin1().constData(), region.caption,
            at(region.boxLeft, region.top, region.boxWidth, 20), ("WebFinderAmazon" + boxWord).toLatin1().constData());
        auto* signup = new QPushButton(QStringLiteral("Sign up..."), tab[2]);
        signup->setGeometry(at(355, region.top, 86, 20));
        registerControl(signup, QStringLiteral("btnAmazon%1Signup").arg(fieldWord));
        const QString address = QString::fromLatin1(region.signup);
        connect(signup, &QPushButton::clicked, this, [address] { URLOpenerQOZ::OpenURLQOZ(QUrl(address)); });
        const char* parts[3] = {"Tag", "Key", "Secret"};
        const char* captions[3] = {"Associate Tag:", "API Key:", "API Secret:"};
        for (int i = 0; i < 3; ++i) {
            const QString part = QString::fromLatin1(parts[i]);
            addLabel(tab[2], QStringLiteral("lblSmallInfo"), region.labels[i], QString::fromLatin1(captions[i]),
                     at(60, region.rows[i] + 3, 93, 17), false, false, Qt::AlignRight);
            auto* field = new TextFieldUndo(tab[2]);
            field->setGeometry(at(161, region.rows[i], 280, 22));
            const QString key = QStringLiteral("WebFinderAmazon") + boxWord + part;
            field->setProperty("settingKey", key);
            registerControl(field, QStringLiteral("txtAmazon%1%2").arg(fieldWord, part));
            // The associate tag is an ordinary setting; the key and the secret are the user's
            // credentials and live in the credential store, never in the clear.
            const bool credential = part != QLatin1String("Tag");
            field->setProperty("credential", credential);
            if (part == QLatin1String("Secret"))
                field->SetPassword1(true);
            connect(field, &TextFieldUndo::TextChange, this, [this, field, key, credential] {
                if (assigningValues)
                    return;
                if (credential)
                    CredentialStore::Write(key, field->text());
                else
                    CorePreferences::SetPrefsValue(key, field->text());
            });
        }
    }

    box(tab[3], "chkWebFinderDestructive", "Destructively update items", at(32, 48, 417, 20),
        "kPrefsKeyWebFinderDestructive");
    addLabel(tab[3], QStringLiteral("lblSmallInfo"), 11,
             QStringLiteral("When enabled, information from the web will not only auto-fill items with missing "
                            "information but update and replace existing information as well."),
             at(52, 76, 397, 28), true, true);
    box(tab[3], "chkWebFinderDestructiveRetainIdentifiers", "Even replace ISBN, EAN, MPN and UPC values",
        at(52, 112, 397, 20), "WebFinderDestructivelyUpdateRetainIdentifiers");
    addLabel(tab[3], QStringLiteral("lblSmallInfo"), 10,
             QStringLiteral("Replacing these fields with values from the web may result in unexpected results as "
                            "these codes may differ slightly between item types and locales."),
             at(72, 140, 377, 42), true, true);
}

void wndPreferences::configureWebFinder()
{
    for (CheckboxQOZ* box : std::as_const(mWebFinderBoxes))
        box->SetValue(CorePreferences::GetPrefsBoolValue(box->property("settingKey").toString()));
    for (const AmazonRegion& region : kAmazonRegions) {
        for (const char* part : {"Key", "Secret", "Tag"}) {
            auto* field = controlQOZ<TextFieldUndo>(
                QStringLiteral("txtAmazon%1%2").arg(QLatin1String(region.field), QLatin1String(part)));
            const QString key = field->property("settingKey").toString();
            field->setText(field->property("credential").toBool() ? CredentialStore::Read(key)
                                                                 : CorePreferences::GetPrefsStrValue(key));
        }
    }
}

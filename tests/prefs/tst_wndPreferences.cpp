#include "CoreAutoComplete.h"
#include "CoreBasicUIPrefs.h"
#include "CoreFileTypes.h"
#include "CredentialStore.h"
#include "CorePreferences.h"
#include "CrossToolbarItemQOZ.h"
#include "DefaultLocale.h"
#include "FileDialogPresenter.h"
#include "GlobalMethods.h"
#include "LocalPreferences.h"
#include "PreferencesHost.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SmartFolderItemQOZ.h"
#include "TextDrop.h"
#include "TimerChangePaneCheck.h"
#include "URLOpenerQOZ.h"
#include "wndPreferences.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

class CountingHost : public PreferencesHost
{
public:
    void AdjustAutoSave() override { ++adjusted; }
    QList<std::shared_ptr<SmartFolderItemQOZ>> RecentFiles() const override { return recent; }
    void FreshenOpenCalendars() override { ++freshened; }
    void DeleteAllCalendars() override { ++deleted; }
    void PersonNameSettingChanged() override { ++namesChanged; }

    int adjusted = 0;
    int freshened = 0;
    int deleted = 0;
    int namesChanged = 0;
    QList<std::shared_ptr<SmartFolderItemQOZ>> recent;
};

class ChoosingPresenter : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answer.isNull() ? QList<FolderItem>() : QList<FolderItem>{answer};
    }
    QList<FileDialogRequest> requests;
    FolderItem answer;
};

// Credentials in memory, with every write noted.
class MemoryCredentials : public CredentialStore::Backend
{
public:
    std::optional<QString> Read(const QString& key) override
    {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    }
    bool Write(const QString& key, const QString& value) override
    {
        writes.append(key);
        values.insert(key, value);
        return true;
    }
    bool Remove(const QString& key) override
    {
        writes.append(key);
        values.remove(key);
        return true;
    }
    QMap<QString, QString> values;
    QStringList writes;
};

QByteArray fileBytes(const QString& path)
{
    CorePreferences::Synchronize();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// A number setting as the settings file holds it.
double storedNumber(const QString& key)
{
    CorePreferences::Synchronize();
    CorePreferences::Load();
    LocalPreferences::SetupLocalDefaults();
    return CorePreferences::GetPrefsNumberValue(key);
}

bool isStored(const QString& key)
{
    const std::optional<Dictionary> all = CorePreferences::GetPrefsDictionaryValue(QString());
    return all && all->contains(key);
}

} // namespace

class tst_wndPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openingWritesNoSetting_data();
    void openingWritesNoSetting();
    void emptyStoreShowsTheDefaults();
    void loanDefaultsShowAsALoanTakesThem_data();
    void loanDefaultsShowAsALoanTakesThem();
    void eachControlWritesItsSetting_data();
    void eachControlWritesItsSetting();
    void lateFeeTypedOverItsText();
    void lateFeePastedAfterItsTextKeepsItsPoint_data();
    void lateFeePastedAfterItsTextKeepsItsPoint();
    void overdueChargeTypedIsReadAsItsPaste_data();
    void overdueChargeTypedIsReadAsItsPaste();
    void overdueChargeTakesNoNegativeFromOutside_data();
    void overdueChargeTakesNoNegativeFromOutside();
    void threeDigitFieldsRefuseWhatTheyCannotHold_data();
    void threeDigitFieldsRefuseWhatTheyCannotHold();
    void calendarEnablingFollowsTheStoredValues_data();
    void calendarEnablingFollowsTheStoredValues();
    void paneTitleButtonAndHeight_data();
    void paneTitleButtonAndHeight();
    void savedPaneIsRestored_data();
    void savedPaneIsRestored();
    void secondCommandBringsTheOpenWindowForward();
    void debugButtonOnlyWithDebuggingOrAlt();
    void animatedSwitchShowsThePaneWhenTheMoveEnds();
    void secondSwitchDuringAMoveNeverShowsThePaneBetween();
    void paneShowsEvenWhenTheSizeIsRefused();
    void closingDuringASwitchStoresThePaneComing();
    void autoSaveIntervalKeepsTheLastUsableValue();
    void homeDatabaseOffersLibraryDocumentsOnly();
    void autoCompleteAddEditRemove();
    void autoCompleteKeysOnASelectedValue_data();
    void autoCompleteKeysOnASelectedValue();
    void autoCompleteRestores();
    void eachPaneDraws();
    void webFinderControlsWriteTheirSettings_data();
    void webFinderControlsWriteTheirSettings();
    void credentialsLoadFromTheCredentialStore();
    void signupOpensTheRegionsPage_data();
    void signupOpensTheRegionsPage();

private:
    wndPreferences* openWindow();

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::shared_ptr<MemoryCredentials> credentials;
    std::shared_ptr<CredentialStore::Backend> previousCredentials;
    CountingHost host;
    QList<QPointer<wndPreferences>> windows;
};

void tst_wndPreferences::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CoreFileTypes::_Initialize();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    // Load forgets the defaults registered before it: the product's are registered after.
    LocalPreferences::SetupLocalDefaults();
    GlobalMethods::SetDebuggingEnabledQOZ(false);
    wndPreferences::AltKeyDownQOZ() = [] { return false; };
    host = CountingHost();
    credentials = std::make_shared<MemoryCredentials>();
    previousCredentials = CredentialStore::SetBackend(credentials);
    // The user's lists as the first run installs them.
    for (const QString& key : CoreAutoComplete::DefaultAutoCompleteDictionaries.keyTexts())
        CoreAutoComplete::UserAutoCompleteDictionaries.insert(key, CoreAutoComplete::GetDefaultStringsForType(key));
}

void tst_wndPreferences::cleanup()
{
    for (const QPointer<wndPreferences>& window : std::as_const(windows))
        delete window.data();
    windows.clear();
    CredentialStore::SetBackend(previousCredentials);
    prefs.reset();
}

wndPreferences* tst_wndPreferences::openWindow()
{
    wndPreferences* window = wndPreferences::ShowPreferencesWindow(&host);
    windows.append(window);
    return window;
}

void tst_wndPreferences::openingWritesNoSetting_data()
{
    QTest::addColumn<bool>("nonDefaults");
    QTest::newRow("empty store") << false;
    QTest::newRow("non-default values") << true;
}

void tst_wndPreferences::openingWritesNoSetting()
{
    QFETCH(bool, nonDefaults);
    if (nonDefaults) {
        using CorePreferences::SetPrefsValue;
        SetPrefsValue(QStringLiteral("DragChangeCollection"), false, false);
        SetPrefsValue(QStringLiteral("AutoSaveEnabled"), true, false);
        SetPrefsValue(QStringLiteral("AutoSaveMinInterval"), 12.0, false);
        SetPrefsValue(QStringLiteral("CalendarEnabled"), true, false);
        SetPrefsValue(QStringLiteral("CalendarCreateAlarm"), true, false);
        SetPrefsValue(QStringLiteral("CalendarAlarmEMailMyselfAddress"), QStringLiteral("me@example.org"));
        SetPrefsValue(QStringLiteral("GlobalLateFee"), 2.5, false);
        SetPrefsValue(QStringLiteral("GlobalDueDate"), 14.0, false);
        SetPrefsValue(QStringLiteral("SaveNewItemsToViewedCollection"), false, false);
        SetPrefsValue(QStringLiteral("IncludeDefaultValues"), false, false);
    }
    const QString file = prefs->filePath(QStringLiteral("settings.xml"));
    const QByteArray before = fileBytes(file);
    wndPreferences* window = openWindow();
    QCOMPARE(fileBytes(file), before);
    QVERIFY(credentials->writes.isEmpty());
    QCOMPARE(host.adjusted, 0);
    QCOMPARE(host.freshened + host.deleted, 0);
    if (nonDefaults) {
        QCOMPARE(window->txtAutoSaveMin()->text(), QStringLiteral("12"));
        QVERIFY(window->chkAutoSave()->Value());
        QVERIFY(!window->chkChangeDrag()->Value());
        QCOMPARE(window->txtGlobalLateFee()->text(), QStringLiteral("2.50"));
        QCOMPARE(window->txtGlobalDueDate()->text(), QStringLiteral("14"));
        QCOMPARE(window->txtCalendarAlarmEMailMyselfAddress()->text(), QStringLiteral("me@example.org"));
        QVERIFY(!window->chkSaveNewItemsToViewedCollection()->Value());
    }
}

void tst_wndPreferences::loanDefaultsShowAsALoanTakesThem_data()
{
    // The settings hold "due" as GlobalDueDate and "fee" as GlobalLateFee, as a file edited by hand
    // may hold them; the Borrowing pane shows what a loan is then made with, and writes nothing.
    QTest::addColumn<double>("due");
    QTest::addColumn<double>("fee");
    QTest::addColumn<QString>("dueShown");
    QTest::addColumn<QString>("feeShown");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("due 1e300") << 1e300 << 0.25 << "7" << "0.25";
    QTest::newRow("due -1e9") << -1e9 << 0.25 << "7" << "0.25";
    QTest::newRow("due nan") << nan << 0.25 << "7" << "0.25";
    QTest::newRow("due inf") << inf << 0.25 << "7" << "0.25";
    QTest::newRow("fee nan") << 14.0 << nan << "14" << "0.00";
    QTest::newRow("fee inf") << 14.0 << inf << "14" << "0.00";
    QTest::newRow("fee -inf") << 14.0 << -inf << "14" << "0.00";
    QTest::newRow("due 14, fee 0.25") << 14.0 << 0.25 << "14" << "0.25";
    QTest::newRow("due 7.9") << 7.9 << 0.25 << "7.9" << "0.25";
    QTest::newRow("due -3") << -3.0 << 0.25 << "-3" << "0.25";
    QTest::newRow("due 0") << 0.0 << 0.25 << "0" << "0.25";
    QTest::newRow("fee -0.5") << 14.0 << -0.5 << "14" << "-0.50";
}

void tst_wndPreferences::loanDefaultsShowAsALoanTakesThem()
{
    QFETCH(double, due);
    QFETCH(double, fee);
    QFETCH(QString, dueShown);
    QFETCH(QString, feeShown);
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalDueDate"), due, false);
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), fee, false);
    CorePreferences::Synchronize();
    const QString file = prefs->filePath(QStringLiteral("settings.xml"));
    const QByteArray before = fileBytes(file);
    const QRegularExpression named(QStringLiteral("GlobalDueDate|GlobalLateFee"));
    if (dueShown != QString::number(due) || feeShown != QString::number(fee, 'f', 2))
        QTest::ignoreMessage(QtWarningMsg, named);
    QTest::failOnWarning(named);
    wndPreferences* window = openWindow();
    QCOMPARE(window->txtGlobalDueDate()->text(), dueShown);
    QCOMPARE(window->txtGlobalLateFee()->text(), feeShown);
    QCOMPARE(fileBytes(file), before);
}

void tst_wndPreferences::emptyStoreShowsTheDefaults()
{
    wndPreferences* window = openWindow();
    QVERIFY(window->chkChangeDrag()->Value());
    QVERIFY(window->chkAddFamily()->Value());
    QVERIFY(!window->chkAddFamily()->isEnabled());
    QVERIFY(!window->chkAutoSave()->Value());
    QCOMPARE(window->txtAutoSaveMin()->text(), QStringLiteral("5"));
    QVERIFY(!window->popHomeDatabase()->CurrentFile());
    QVERIFY(!window->chkOpenHomeDB()->Value());
    QVERIFY(!window->chkCalendarEnabled()->isEnabled());
    QCOMPARE(window->txtCalendarEarlyReminderDaysPrior()->text(), QStringLiteral("2"));
    QCOMPARE(window->txtGlobalLateFee()->text(), QStringLiteral("0.00"));
    QCOMPARE(window->txtGlobalDueDate()->text(), QStringLiteral("7"));
    QVERIFY(window->chkSaveNewItemsToViewedCollection()->Value());
    QVERIFY(!window->chkParseHumanNames()->Value());
    QVERIFY(window->chkAutoCompleteIncludeDefaultValues()->Value());
    QVERIFY(!window->chkAutoCompleteUsingOtherItemValues()->Value());
    QVERIFY(window->popAutoCompleteCategory()->isEnabled());
    QCOMPARE(window->popAutoCompleteCategory()->currentIndex(), 0);
    QVERIFY(window->btnBarMenu()->isEnabled());
    QVERIFY(!window->btnBarRemove()->isEnabled());
    QCOMPARE(window->windowTitle(), QStringLiteral("General"));
}

void tst_wndPreferences::eachControlWritesItsSetting_data()
{
    // A check box is clicked once (from its loaded state); a text field is given the text.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored"); // empty: deleted
    QTest::addColumn<int>("adjusted");
    QTest::addColumn<int>("freshened");

    QTest::newRow("drag") << "chkChangeDrag" << "" << "DragChangeCollection" << "false" << 0 << 0;
    QTest::newRow("auto-save") << "chkAutoSave" << "" << "AutoSaveEnabled" << "true" << 1 << 0;
    QTest::newRow("interval") << "txtAutoSaveMin" << "15" << "AutoSaveMinInterval" << "15" << 1 << 0;
    QTest::newRow("open home") << "chkOpenHomeDB" << "" << "UseHomeDatabase" << "true" << 0 << 0;
    QTest::newRow("quantity") << "chkCheckoutQuantityAware" << "" << "CheckoutQuantityAware" << "true" << 0 << 0;
    QTest::newRow("late fee") << "txtGlobalLateFee" << "2.5" << "GlobalLateFee" << "2.5" << 0 << 0;
    QTest::newRow("late fee empty") << "txtGlobalLateFee" << "" << "GlobalLateFee" << "0" << 0 << 0;
    QTest::newRow("late fee grouped") << "txtGlobalLateFee" << "1,234.50" << "GlobalLateFee" << "1234.5" << 0 << 0;
    QTest::newRow("due date") << "txtGlobalDueDate" << "21" << "GlobalDueDate" << "21" << 0 << 0;
    QTest::newRow("due date empty") << "txtGlobalDueDate" << "" << "GlobalDueDate" << "0" << 0 << 0;
    QTest::newRow("early days") << "txtCalendarEarlyReminderDaysPrior" << "4" << "CalendarEarlyReminderDaysPrior"
                                << "4" << 0 << 1;
    QTest::newRow("early days empty") << "txtCalendarEarlyReminderDaysPrior" << "" << "CalendarEarlyReminderDaysPrior"
                                      << "" << 0 << 1;
    QTest::newRow("mail") << "txtCalendarAlarmEMailMyselfAddress" << "a@b.c" << "CalendarAlarmEMailMyselfAddress"
                          << "a@b.c" << 0 << 1;
    QTest::newRow("display alert") << "chkCalendarAlarmDisplayAlert" << "" << "CalendarAlarmDisplayAlert" << "true"
                                   << 0 << 1;
    QTest::newRow("include defaults") << "chkAutoCompleteIncludeDefaultValues" << "" << "IncludeDefaultValues"
                                      << "false" << 0 << 0;
    QTest::newRow("other items") << "chkAutoCompleteUsingOtherItemValues" << "" << "AutoCompleteUsingOtherItemValues"
                                 << "true" << 0 << 0;
    QTest::newRow("names") << "chkParseHumanNames" << "" << "ParseHumanNames" << "true" << 0 << 0;
    QTest::newRow("barcodes") << "chkPreferBarcodesWhenUsingViewOn" << "" << "PreferBarcodesWhenUsingViewOn" << "true"
                              << 0 << 0;
    QTest::newRow("auto-save items") << "chkAssumeItemAutoSave" << "" << "AssumeItemAutoSave" << "true" << 0 << 0;
    QTest::newRow("save document") << "chkSaveDBOnItemSave" << "" << "SaveDBOnItemSave" << "true" << 0 << 0;
    QTest::newRow("viewed collection") << "chkSaveNewItemsToViewedCollection" << ""
                                       << "SaveNewItemsToViewedCollection" << "false" << 0 << 0;
}

void tst_wndPreferences::eachControlWritesItsSetting()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, adjusted);
    QFETCH(int, freshened);
    // The early-reminder value has a default: store another so that emptying it shows. The alarm
    // options are reachable only under a stored calendar with alarms.
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarEarlyReminderDaysPrior"), QStringLiteral("3"));
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarEnabled"), true, false);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarCreateAlarm"), true, false);
    wndPreferences* window = openWindow();
    QObject* target = window->ControlQOZ(control);
    QVERIFY(target);
    if (auto* box = qobject_cast<CheckboxQOZ*>(target)) {
        box->click();
    } else {
        auto* field = qobject_cast<TextFieldUndo*>(target);
        QVERIFY(field);
        field->setText(text);
    }
    if (stored.isEmpty()) {
        QVERIFY(!isStored(key));
    } else if (stored == QLatin1String("true") || stored == QLatin1String("false")) {
        QVERIFY(isStored(key));
        QCOMPARE(CorePreferences::GetPrefsBoolValue(key), stored == QLatin1String("true"));
    } else {
        QVERIFY(isStored(key));
        QCOMPARE(CorePreferences::GetPrefsStrValue(key), stored);
    }
    QCOMPARE(host.adjusted, adjusted);
    QCOMPARE(host.freshened, freshened);
    // Only the name setting changes what the library windows show and sort by.
    QCOMPARE(host.namesChanged, key == QLatin1String("ParseHumanNames") ? 1 : 0);
}

// Tabbing into the fee selects its "0.00"; a point typed over it is taken, so ".5" is a half.
void tst_wndPreferences::lateFeeTypedOverItsText()
{
    wndPreferences* window = openWindow();
    TextFieldUndo* fee = window->txtGlobalLateFee();
    QCOMPARE(fee->text(), QStringLiteral("0.00"));
    fee->selectAll();
    QTest::keyClicks(fee, QStringLiteral(".5"));
    QCOMPARE(fee->text(), QStringLiteral(".5"));
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("GlobalLateFee")), 0.5);
}

// Under German settings, text pasted at the end of the fee's "before" leaves the setting at the
// amount the field shows: the fee's "." is never read as a thousands mark.
void tst_wndPreferences::lateFeePastedAfterItsTextKeepsItsPoint_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("contextMenu");
    QTest::addColumn<QString>("shown");
    for (const bool contextMenu : {false, true}) {
        const char* road = contextMenu ? "context menu" : "Ctrl+V";
        QTest::addRow("0,5 after 1.50, %s", road) << "1.50" << "0,5" << contextMenu << "1.50";
        QTest::addRow(",50 after 1.234, %s", road) << "1.234" << ",50" << contextMenu << "1234.50";
    }
}

void tst_wndPreferences::lateFeePastedAfterItsTextKeepsItsPoint()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(bool, contextMenu);
    QFETCH(QString, shown);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::German, QLocale::Germany)};
    wndPreferences* window = openWindow();
    TextFieldUndo* fee = window->txtGlobalLateFee();
    fee->setText(before);
    fee->setCursorPosition(int(before.size()));
    QApplication::clipboard()->setText(pasted);
    if (contextMenu)
        fee->HandleMenuAction(QStringLiteral("Paste"));
    else
        QTest::keyClick(fee, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(fee->text(), shown);
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("GlobalLateFee")), shown.toDouble());
}

// The Overdue Charge, its 2.50 selected, takes the keys typed: the setting holds what the text
// reads as when pasted, whether Tab leaves the field or the window closes with the focus in it. A
// text that holds no amount gives back the 2.50.
void tst_wndPreferences::overdueChargeTypedIsReadAsItsPaste_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tab");
    QTest::addColumn<QString>("shown"); // after Tab
    QTest::addColumn<double>("stored");
    const struct {
        const char* locale;
        const char* typed;
        const char* shown;
        double stored;
    } rows[] = {{"en_US", "7,50", "7.50", 7.5},       {"en_US", "1,234.50", "1234.50", 1234.5},
                {"en_US", "1,234", "1234.00", 1234.0}, {"en_US", "12,500", "12500.00", 12500.0},
                {"en_US", "7.50", "7.50", 7.5},       {"en_US", "0.25", "0.25", 0.25},
                {"en_US", "1,2,3", "2.50", 2.5},      {"de_DE", "7,50", "7.50", 7.5},
                {"de_DE", "1.299,50", "1299.50", 1299.5}, {"de_DE", "1,2,3", "1.23", 1.23},
                // No amount, whatever the plain reading would take: refused, never 0.
                {"en_US", "1.234,50", "2.50", 2.5},  {"en_US", ",50", "2.50", 2.5},
                {"en_US", ",", "2.50", 2.5},         {"en_US", "0,0,0", "2.50", 2.5},
                {"hi_IN", "1.234,50", "2.50", 2.5},  {"hi_IN", ",50", "2.50", 2.5},
                {"hi_IN", "1,23,456.50", "123456.50", 123456.5},
                {"en_US", "0,00", "0.00", 0.0},      {"de_DE", ",50", "0.50", 0.5}};
    for (const auto& row : rows) {
        for (const bool tab : {true, false})
            QTest::addRow("%s %s, %s", row.locale, row.typed, tab ? "Tab" : "closed in the field")
                << row.locale << row.typed << tab << row.shown << row.stored;
    }
}

void tst_wndPreferences::overdueChargeTypedIsReadAsItsPaste()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), 2.5, false);
    wndPreferences* window = openWindow();
    window->ChangeTitle(1, false, false);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    TextFieldUndo* fee = window->txtGlobalLateFee();
    QVERIFY(TestSupport::FocusOn(fee, window));
    QCOMPARE(fee->text(), QStringLiteral("2.50"));
    QVERIFY(TestSupport::TypeOver(fee, typed, tab));
    if (tab)
        QCOMPARE(fee->text(), shown);
    window->close();
    delete window;
    QCOMPARE(storedNumber(QStringLiteral("GlobalLateFee")), stored);
}

// The Overdue Charge takes from outside only an amount that is not negative; a refused text
// leaves the fee shown and stored. A paste goes over the selected 2.50, a drop onto the 0.00 of a
// fee of 0.
void tst_wndPreferences::overdueChargeTakesNoNegativeFromOutside_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");  // empty: the fee shown before
    QTest::addColumn<double>("stored"); // -99: the fee stored before
    for (const char* road : {"Ctrl+V", "context menu", "drop"}) {
        QTest::addRow("-1, %s", road) << road << "-1" << "" << -99.0;
        QTest::addRow("-0.01, %s", road) << road << "-0.01" << "" << -99.0;
        QTest::addRow("-5, %s", road) << road << "-5" << "" << -99.0;
        QTest::addRow("3, %s", road) << road << "3" << "3" << 3.0;
        QTest::addRow("$4, %s", road) << road << "$4" << "4.00" << 4.0;
        if (qstrcmp(road, "drop") != 0)
            QTest::addRow("abc, %s", road) << road << "abc" << "" << -99.0;
    }
}

void tst_wndPreferences::overdueChargeTakesNoNegativeFromOutside()
{
    QFETCH(QString, road);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const bool drop = road == QLatin1String("drop");
    const double before = drop ? 0.0 : 2.5;
    CorePreferences::SetPrefsValue(QStringLiteral("GlobalLateFee"), before, false);
    wndPreferences* window = openWindow();
    window->ChangeTitle(1, false, false);
    TextFieldUndo* fee = window->txtGlobalLateFee();
    const QString shownBefore = fee->text();
    QCOMPARE(shownBefore, drop ? QStringLiteral("0.00") : QStringLiteral("2.50"));
    fee->setFocus();
    fee->selectAll();
    TestSupport::PutTextFromOutside(fee, road, text, 0);
    QCOMPARE(fee->text(), shown.isEmpty() ? shownBefore : shown);
    delete window;
    QCOMPARE(storedNumber(QStringLiteral("GlobalLateFee")), stored == -99.0 ? before : stored);
}

// A three-digit field takes from outside only a text it can hold whole: a longer one leaves its
// text and its setting as they were, never cut to the first three digits.
void tst_wndPreferences::threeDigitFieldsRefuseWhatTheyCannotHold_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("overAll"); // the whole text selected, or the cursor at its end
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const struct {
        const char* control;
        const char* key;
        const char* before;
    } fields[] = {{"txtGlobalDueDate", "GlobalDueDate", "7"}, {"txtAutoSaveMin", "AutoSaveMinInterval", "5"}};
    for (const auto& f : fields) {
        const QString before = QString::fromLatin1(f.before);
        for (const char* road : {"Ctrl+V", "drop"}) {
            if (qstrcmp(road, "drop") != 0) {
                QTest::addRow("%s, 36500 over it, %s", f.control, road) << f.control << f.key << road << true << "36500" << before;
                QTest::addRow("%s, 20 nines over it, %s", f.control, road)
                    << f.control << f.key << road << true << QString(20, QLatin1Char('9')) << before;
                QTest::addRow("%s, 100000 over it, %s", f.control, road) << f.control << f.key << road << true << "100000" << before;
                QTest::addRow("%s, 365 over it, %s", f.control, road) << f.control << f.key << road << true << "365" << "365";
                QTest::addRow("%s, 14 with a line end over it, %s", f.control, road)
                    << f.control << f.key << road << true << "14\n" << "14";
                QTest::addRow("%s, -5 over it, %s", f.control, road) << f.control << f.key << road << true << "-5" << before;
                QTest::addRow("%s, 1.5 over it, %s", f.control, road) << f.control << f.key << road << true << "1.5" << before;
            }
            QTest::addRow("%s, 365 after it, %s", f.control, road) << f.control << f.key << road << false << "365" << before;
            QTest::addRow("%s, 12 after it, %s", f.control, road) << f.control << f.key << road << false << "12" << before + "12";
        }
    }
}

void tst_wndPreferences::threeDigitFieldsRefuseWhatTheyCannotHold()
{
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QString, road);
    QFETCH(bool, overAll);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    wndPreferences* window = openWindow();
    window->ChangeTitle(control == QLatin1String("txtAutoSaveMin") ? 0 : 1, false, false);
    auto* field = window->findChild<TextFieldUndo*>(control);
    QVERIFY(field);
    const QString before = field->text();
    const double storedBefore = CorePreferences::GetPrefsNumberValue(key);
    QCOMPARE(storedBefore, before.toDouble());
    field->setFocus();
    if (overAll)
        field->selectAll();
    else
        field->setCursorPosition(int(before.size()));
    TestSupport::PutTextFromOutside(field, road, text, int(before.size()));
    QCOMPARE(field->text(), shown);
    delete window;
    QCOMPARE(storedNumber(key), shown.toDouble());
}

void tst_wndPreferences::calendarEnablingFollowsTheStoredValues_data()
{
    QTest::addColumn<bool>("calendar");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("alarmEnabled");
    QTest::addColumn<bool>("groupEnabled");
    QTest::newRow("off, alarm on") << false << true << false << false;
    QTest::newRow("on, alarm off") << true << false << true << false;
    QTest::newRow("on, alarm on") << true << true << true << true;
}

void tst_wndPreferences::calendarEnablingFollowsTheStoredValues()
{
    QFETCH(bool, calendar);
    QFETCH(bool, alarm);
    QFETCH(bool, alarmEnabled);
    QFETCH(bool, groupEnabled);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarEnabled"), calendar, false);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarCreateAlarm"), alarm, false);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarAlarmDisplayAlert"), false, false);
    CorePreferences::SetPrefsValue(QStringLiteral("CalendarAlarmDisplayAlertWithSound"), true, false);
    wndPreferences* window = openWindow();
    QVERIFY(!window->chkCalendarEnabled()->isEnabled());
    QCOMPARE(window->chkCalendarEnabled()->Value(), calendar);
    QCOMPARE(window->chkCalendarCreateAlarm()->Value(), alarm);
    QCOMPARE(window->chkCalendarCreateAlarm()->isEnabled(), alarmEnabled);
    QCOMPARE(window->cvsAlarmOptions()->isEnabled(), groupEnabled);
    // "with sound" keeps its value while "Display an alert" is off, and is disabled.
    QVERIFY(window->chkCalendarAlarmDisplayAlertWithSound()->Value());
    QVERIFY(!window->chkCalendarAlarmDisplayAlertWithSound()->isEnabledTo(window->cvsAlarmOptions()));
}

void tst_wndPreferences::paneTitleButtonAndHeight_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("height");
    QTest::newRow("General") << 0 << "General" << "btnGeneral" << 188;
    QTest::newRow("Borrowing") << 1 << "Borrowing" << "btnBorrowing" << 466;
    QTest::newRow("Auto-Complete") << 2 << "Auto-Complete" << "btnAutoComplete" << 594;
    QTest::newRow("Items") << 3 << "Items" << "btnItems" << 290;
    QTest::newRow("Dov Arevoz") << 4 << "Dov Arevoz" << "btnWebFinder" << 708;
    QTest::newRow("Software Update") << 5 << "Software Update" << "btnSoftwareUpdate" << 215;
    QTest::newRow("Debug") << 6 << "Debug" << "btnDebug" << 441;
}

void tst_wndPreferences::paneTitleButtonAndHeight()
{
    QFETCH(int, pane);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(int, height);
    GlobalMethods::SetDebuggingEnabledQOZ(true);
    wndPreferences* window = openWindow();
    window->ChangeTitle(pane, false, true);
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(window->panMain()->currentIndex(), pane);
    QCOMPARE(window->ContentHeight(), qint64(height));
    QCOMPARE(window->PaneHeight(pane), qint64(height));
    for (const auto& item : window->xToolbar()->xItems)
        QCOMPARE(item->Highlighted, item->Identifier == button);
}

void tst_wndPreferences::savedPaneIsRestored_data()
{
    QTest::addColumn<int>("lastPanel");
    QTest::addColumn<int>("pane");
    QTest::newRow("-1") << -1 << 0;
    QTest::newRow("3") << 3 << 3;
    QTest::newRow("6 without its button") << 6 << 6;
    QTest::newRow("7") << 7 << 6;
    QTest::newRow("99") << 99 << 6;
}

void tst_wndPreferences::savedPaneIsRestored()
{
    QFETCH(int, lastPanel);
    QFETCH(int, pane);
    {
        WindowQOZ stand;
        CoreBasicUI::SetPrefsValue(&stand, QStringLiteral("WindowPreferences"), lastPanel);
    }
    wndPreferences* window = openWindow();
    QCOMPARE(window->panMain()->currentIndex(), pane);
    QCOMPARE(window->windowTitle(), wndPreferences::PaneTitle(pane));
    QCOMPARE(window->ContentHeight(), window->PaneHeight(pane));
    if (pane == 6) {
        for (const auto& item : window->xToolbar()->xItems)
            QVERIFY(!item->Highlighted);
    }
}

void tst_wndPreferences::secondCommandBringsTheOpenWindowForward()
{
    wndPreferences* first = openWindow();
    first->ChangeTitle(3, false, false);
    first->chkParseHumanNames()->SetValue(true); // shown, not stored while loading was not running
    wndPreferences* second = wndPreferences::ShowPreferencesWindow(&host);
    QCOMPARE(second, first);
    QCOMPARE(second->panMain()->currentIndex(), 3);
    QVERIFY(second->isVisible());
    QVERIFY(!second->IncludeInWindowMenu);
}

void tst_wndPreferences::debugButtonOnlyWithDebuggingOrAlt()
{
    const auto identifiers = [](wndPreferences* window) {
        QStringList ids;
        for (const auto& item : window->xToolbar()->xItems)
            ids.append(item->Identifier);
        return ids;
    };
    const QStringList plain = {"", "btnGeneral", "btnBorrowing", "btnAutoComplete", "btnWebFinder",
                               "btnItems", "btnSoftwareUpdate", ""};
    wndPreferences* window = openWindow();
    QCOMPARE(identifiers(window), plain);
    window->close();
    wndPreferences::AltKeyDownQOZ() = [] { return true; };
    window = openWindow();
    QStringList withDebug = plain;
    withDebug.insert(7, QStringLiteral("btnDebug"));
    QCOMPARE(identifiers(window), withDebug);
}

void tst_wndPreferences::animatedSwitchShowsThePaneWhenTheMoveEnds()
{
    wndPreferences* window = openWindow();
    const int top = window->geometry().top();
    window->ChangeTitle(3, true, false);
    QCOMPARE(window->windowTitle(), QStringLiteral("Items"));
    QCOMPARE(window->panMain()->currentIndex(), wndPreferences::kBlankPage);
    QTRY_COMPARE_WITH_TIMEOUT(window->panMain()->currentIndex(), 3, 3000);
    QCOMPARE(window->ContentHeight(), 290);
    QCOMPARE(window->geometry().top(), top);
    QCOMPARE(window->width(), wndPreferences::kWidth);
    QVERIFY(!window->tmrChangePaneCheck()->isActive());
    // The pane already shown changes nothing.
    window->ChangeTitle(3, true, false);
    QCOMPARE(window->panMain()->currentIndex(), 3);
}

void tst_wndPreferences::secondSwitchDuringAMoveNeverShowsThePaneBetween()
{
    wndPreferences* window = openWindow();
    QList<int> shown;
    connect(window->panMain(), &QStackedWidget::currentChanged, window, [&shown](int page) { shown.append(page); });
    window->ChangeTitle(3, true, false);
    QTest::qWait(60);
    window->ChangeTitle(1, true, false);
    QCOMPARE(window->windowTitle(), QStringLiteral("Borrowing"));
    QTRY_COMPARE_WITH_TIMEOUT(window->panMain()->currentIndex(), 1, 3000);
    QCOMPARE(window->ContentHeight(), 466);
    QVERIFY2(!shown.contains(3), qPrintable(QString::number(shown.size())));
}

void tst_wndPreferences::paneShowsEvenWhenTheSizeIsRefused()
{
    wndPreferences* window = openWindow();
    // The window cannot grow as far as the Borrowing pane asks.
    window->setMaximumHeight(window->height() + 100);
    window->ChangeTitle(1, true, false);
    QTRY_COMPARE_WITH_TIMEOUT(window->panMain()->currentIndex(), 1, 3000);
    QVERIFY(!window->tmrChangePaneCheck()->isActive());
}

void tst_wndPreferences::closingDuringASwitchStoresThePaneComing()
{
    wndPreferences* window = openWindow();
    window->ChangeTitle(3, true, false);
    QCOMPARE(window->panMain()->currentIndex(), wndPreferences::kBlankPage);
    window->close();
    QCOMPARE(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowPreferences")).LastPanel, qint64(3));
    // A settled window stores the page it shows.
    window = openWindow();
    QCOMPARE(window->panMain()->currentIndex(), 3);
    window->ChangeTitle(1, false, false);
    window->close();
    QCOMPARE(CoreBasicUI::GetPrefsWindowValue(QStringLiteral("WindowPreferences")).LastPanel, qint64(1));
}

void tst_wndPreferences::autoSaveIntervalKeepsTheLastUsableValue()
{
    wndPreferences* window = openWindow();
    TextFieldUndo* field = window->txtAutoSaveMin();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    QCOMPARE(field->text(), QString());
    QCOMPARE(CorePreferences::GetPrefsNumberValue(QStringLiteral("AutoSaveMinInterval")), 5.0);
    QVERIFY(!isStored(QStringLiteral("AutoSaveMinInterval")));
    QCOMPARE(host.adjusted, 0);
    QTest::keyClicks(field, QStringLiteral("0"));
    QVERIFY(!isStored(QStringLiteral("AutoSaveMinInterval")));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("15"));
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("AutoSaveMinInterval")), QStringLiteral("15"));
    QCOMPARE(host.adjusted, 2); // 1, then 15
}

void tst_wndPreferences::homeDatabaseOffersLibraryDocumentsOnly()
{
    auto presenter = std::make_shared<ChoosingPresenter>();
    const auto previous = FileDialogPresenter::install(presenter);
    const QString path = prefs->filePath(QStringLiteral("Books.TK3"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    presenter->answer = FolderItem(path);
    wndPreferences* window = openWindow();
    PopupFolderMenuQOZ* popup = window->popHomeDatabase();
    popup->setCurrentIndex(popup->findText(QStringLiteral("Choose...")));
    FileDialogPresenter::install(previous);
    QCOMPARE(presenter->requests.size(), 1);
    QCOMPARE(presenter->requests.first().kind, FileDialogRequest::OpenFile);
    QCOMPARE(presenter->requests.first().filter, QStringLiteral(".tk3"));
    QVERIFY(isStored(QStringLiteral("HomeDatabaseFile")));
    QCOMPARE(CorePreferences::GetPrefsFileValue(QStringLiteral("HomeDatabaseFile")).name(),
             QStringLiteral("Books.TK3"));
    // "None" deletes it.
    popup->setCurrentIndex(0);
    QVERIFY(!isStored(QStringLiteral("HomeDatabaseFile")));
}

void tst_wndPreferences::autoCompleteAddEditRemove()
{
    wndPreferences* window = openWindow();
    PopupMenuQOZ* fields = window->popAutoCompleteCategory();
    fields->SetPopupSelectionQOZ(QStringLiteral("Book Authors"), true, 0, false);
    SidebarListbox* list = window->lstAutoComplete();
    QCOMPARE(list->ListCount(), qint64(0));
    const auto stored = [] { return CoreAutoComplete::UserAutoCompleteDictionaries.value(QStringLiteral("Book Authors")).toStringList(); };

    // Add stores an empty value at once.
    window->btnBarAdd_Action();
    QCOMPARE(list->ListCount(), qint64(1));
    QCOMPARE(stored(), QStringList({QString()}));
    list->SetCell(0, 0, QStringLiteral("Zadie"));
    window->SaveAutoCompleteValues();
    for (const char* name : {"Austen", "Borges", "Calvino", "Dickens", "Eco"})
        list->AddRow(QString::fromLatin1(name));
    window->SaveAutoCompleteValues();
    list->Sort();
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Austen"));

    // Rows 1, 3 and 4 selected: Delete removes them, keeps the order and stores once.
    list->SetSelectedRowIndex(-1);
    for (int row : {1, 3, 4})
        list->SetSelected(row, true);
    QVERIFY(window->btnBarRemove()->isEnabled());
    window->btnBarRemove_Action();
    QCOMPARE(stored(), QStringList({"Austen", "Calvino", "Zadie"}));

    // Switching fields writes nothing; switching back shows the stored values, sorted.
    fields->SetPopupSelectionQOZ(QStringLiteral("Movie Genres"), true, 0, false);
    fields->SetPopupSelectionQOZ(QStringLiteral("Book Authors"), true, 0, false);
    QCOMPARE(list->ListCount(), qint64(3));
    QCOMPARE(list->Cell(2, 0), QStringLiteral("Zadie"));
}

// A key on a selected value with no edit open: Return and keypad Enter open its edit, Backspace and
// Delete remove it; a Ctrl chord, whose text under X11 is a control character, is neither. "q"
// follows, into the edit opened or to the list; the values are read back from the settings.
void tst_wndPreferences::autoCompleteKeysOnASelectedValue_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text"); // empty: the key's own
    QTest::addColumn<QStringList>("stored");
    const QStringList kept = {"Austen", "Borges", "Calvino"};
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << "" << QStringList{"Austen", "Calvino", "q"};
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << ""
                                  << QStringList{"Austen", "Calvino", "q"};
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << "" << QStringList{"Austen", "Calvino"};
    QTest::newRow("Delete") << int(Qt::Key_Delete) << int(Qt::NoModifier) << "" << QStringList{"Austen", "Calvino"};
    QTest::newRow("Ctrl+M") << int(Qt::Key_M) << int(Qt::ControlModifier) << "\r" << kept;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << kept;
    QTest::newRow("Ctrl+H") << int(Qt::Key_H) << int(Qt::ControlModifier) << "\b" << kept;
    QTest::newRow("Ctrl+D") << int(Qt::Key_D) << int(Qt::ControlModifier) << "\x04" << kept;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << int(Qt::ControlModifier) << "\t" << kept;
    QTest::newRow("Ctrl+[") << int(Qt::Key_BracketLeft) << int(Qt::ControlModifier) << "\x1b" << kept;
}

void tst_wndPreferences::autoCompleteKeysOnASelectedValue()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, stored);
    const QString authors = QStringLiteral("Book Authors");
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(authors, QStringList{"Austen", "Borges", "Calvino"});
    wndPreferences* window = openWindow();
    window->ChangeTitle(2, false, false);
    window->popAutoCompleteCategory()->SetPopupSelectionQOZ(authors, true, 0, false);
    SidebarListbox* list = window->lstAutoComplete();
    QCOMPARE(list->ListCount(), qint64(3));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    list->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), list);
    list->SetSelectedRowIndex(1);
    QCOMPARE(list->Cell(1, 0), QStringLiteral("Borges"));
    const auto modifierKeys = Qt::KeyboardModifiers(modifiers);
    if (text.isEmpty()) {
        QTest::keyClick(list, Qt::Key(key), modifierKeys);
    } else {
        QTest::sendKeyEvent(QTest::Press, list, Qt::Key(key), text, modifierKeys);
        QTest::sendKeyEvent(QTest::Release, list, Qt::Key(key), text, modifierKeys);
    }
    const bool edits = stored.contains(QStringLiteral("q"));
    QCOMPARE(list->IsEditingQOZ(), edits);
    QTest::keyClick(QApplication::focusWidget(), 'q');
    if (edits) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!list->IsEditingQOZ());
    }
    QVERIFY(!list->IsEditingQOZ());
    LocalPreferences::SaveLocalPreferences();
    CorePreferences::Synchronize();
    CorePreferences::Load();
    const std::optional<Dictionary> lists = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"));
    QStringList saved = lists ? lists->value(authors).toStringList() : QStringList{QStringLiteral("none stored")};
    saved.sort(Qt::CaseInsensitive);
    QCOMPARE(saved, stored);
}

void tst_wndPreferences::autoCompleteRestores()
{
    wndPreferences* window = openWindow();
    PopupMenuQOZ* fields = window->popAutoCompleteCategory();
    Dictionary& user = CoreAutoComplete::UserAutoCompleteDictionaries;
    user.insert(QStringLiteral("Movie Genres"), QStringList({"Mine"}));
    user.insert(QStringLiteral("Book Genres"), QStringList({"Also mine"}));
    user.insert(QStringLiteral("Book Authors"), QStringList({"Someone"}));

    QString answer = QStringLiteral("Restore Defaults");
    window->PopUpRestoreMenuQOZ = [&answer](const QStringList& items, const QPoint&) {
        return items.contains(answer) ? answer : QString();
    };
    fields->SetPopupSelectionQOZ(QStringLiteral("Movie Genres"), true, 0, false);
    window->btnBarMenu_Action(0, 0);
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Movie Genres")),
             CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Movie Genres")));
    QCOMPARE(user.value(QStringLiteral("Book Genres")).toStringList(), QStringList({"Also mine"}));
    QCOMPARE(fields->currentText(), QStringLiteral("Movie Genres"));
    QCOMPARE(window->lstAutoComplete()->ListCount(),
             qint64(CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Movie Genres")).size()));

    // A list without built-in values becomes empty.
    fields->SetPopupSelectionQOZ(QStringLiteral("Book Authors"), true, 0, false);
    window->btnBarMenu_Action(0, 0);
    QVERIFY(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Book Authors")).isEmpty());

    answer = QStringLiteral("Restore Defaults for All");
    window->btnBarMenu_Action(0, 0);
    QCOMPARE(user.value(QStringLiteral("Book Genres")).toStringList(),
             CoreAutoComplete::GetDefaultStringsForType(QStringLiteral("Book Genres")));
    QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoCompleteInstalledDefaultsOnce")));
    QCOMPARE(fields->currentText(), QStringLiteral("Book Authors"));

    // Nothing chosen in the menu changes nothing.
    user.insert(QStringLiteral("Book Authors"), QStringList({"Kept"}));
    answer = QStringLiteral("none of them");
    window->btnBarMenu_Action(0, 0);
    QCOMPARE(user.value(QStringLiteral("Book Authors")).toStringList(), QStringList({"Kept"}));
}

void tst_wndPreferences::eachPaneDraws()
{
    GlobalMethods::SetDebuggingEnabledQOZ(true);
    wndPreferences* window = openWindow();
    const QString keep = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS");
    for (int pane = 0; pane <= 6; ++pane) {
        window->ChangeTitle(pane, false, false);
        const QImage image = window->grab().toImage();
        QCOMPARE(image.width() / image.devicePixelRatio(), qreal(wndPreferences::kWidth));
        // The lowest control of the pane is inside the window.
        QCOMPARE(window->panMain()->currentWidget()->childrenRect().bottom() <= window->ContentHeight() || pane >= 4, true);
        if (!keep.isEmpty())
            image.save(keep + QStringLiteral("/preferences-pane-%1.png").arg(pane));
    }
    // The tabs of the lookup and Debug panes.
    const auto eachTab = [&](QTabWidget* tabs, int pane) {
        window->ChangeTitle(pane, false, false);
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            const QImage image = window->grab().toImage();
            QVERIFY(!image.isNull());
            if (!keep.isEmpty())
                image.save(keep + QStringLiteral("/preferences-pane-%1-tab-%2.png").arg(pane).arg(tab));
        }
        tabs->setCurrentIndex(0);
    };
    eachTab(window->tabItems(), 4);
    eachTab(window->ccDebugSettings1()->tabAdvanced(), 6);
}

void tst_wndPreferences::webFinderControlsWriteTheirSettings_data()
{
    // A check box is clicked once; a field is given the text. where: "settings" or "credentials".
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("stored"); // empty: deleted

    QTest::newRow("images") << "chkAutoDLImages" << "" << "AutoDLImages" << "settings" << "false";
    QTest::newRow("sort") << "chkWebFinderSortAlphabetically" << "" << "WebFinderSortAlphabetically" << "settings"
                          << "true";
    QTest::newRow("Best Buy") << "chkWebFinderBestBuy" << "" << "WebFinderBestBuy" << "settings" << "false";
    QTest::newRow("Google Books") << "chkWebFinderGoogleBooks" << "" << "WebFinderGoogleBooks" << "settings" << "false";
    QTest::newRow("Good Reads") << "chkWebFinderGoodReads" << "" << "WebFinderGoodReads" << "settings" << "true";
    QTest::newRow("Open Library") << "chkWebFinderOpenLibrary" << "" << "WebFinderOpenLibrary" << "settings" << "true";
    QTest::newRow("OMDB") << "chkWebFinderOMDB" << "" << "WebFinderOMDB" << "settings" << "false";
    QTest::newRow("UPC Database") << "chkWebFinderUPCDatabase" << "" << "WebFinderUPCDatabase" << "settings" << "false";
    QTest::newRow("Walmart") << "chkWebFinderWalmart" << "" << "WebFinderWalmart" << "settings" << "false";
    QTest::newRow("destructive") << "chkWebFinderDestructive" << "" << "kPrefsKeyWebFinderDestructive" << "settings"
                                 << "true";
    QTest::newRow("identifiers") << "chkWebFinderDestructiveRetainIdentifiers" << ""
                                 << "WebFinderDestructivelyUpdateRetainIdentifiers" << "settings" << "false";
    QTest::newRow("Japan") << "chkWebFinderAmazonJapan" << "" << "WebFinderAmazonJapan" << "settings" << "true";
    QTest::newRow("United Kingdom") << "chkWebFinderAmazonUnitedKingdom" << "" << "WebFinderAmazonUnitedKingdom"
                                    << "settings" << "true";
    QTest::newRow("UK tag") << "txtAmazonUKTag" << " tag-21 " << "WebFinderAmazonUnitedKingdomTag" << "settings"
                            << " tag-21 ";
    QTest::newRow("UK key") << "txtAmazonUKKey" << "AKIA1" << "WebFinderAmazonUnitedKingdomKey" << "credentials"
                            << "AKIA1";
    QTest::newRow("US secret") << "txtAmazonUSSecret" << "s3 cret" << "WebFinderAmazonUnitedStatesSecret"
                               << "credentials" << "s3 cret";
    QTest::newRow("emptied key") << "txtAmazonCanadaKey" << "" << "WebFinderAmazonCanadaKey" << "credentials" << "";
    QTest::newRow("emptied tag") << "txtAmazonCanadaTag" << "" << "WebFinderAmazonCanadaTag" << "settings" << "";
}

void tst_wndPreferences::webFinderControlsWriteTheirSettings()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, where);
    QFETCH(QString, stored);
    credentials->values.insert(QStringLiteral("WebFinderAmazonCanadaKey"), QStringLiteral("old"));
    CorePreferences::SetPrefsValue(QStringLiteral("WebFinderAmazonCanadaTag"), QStringLiteral("old-20"));
    wndPreferences* window = openWindow();
    QObject* target = window->ControlQOZ(control);
    QVERIFY(target);
    if (auto* box = qobject_cast<CheckboxQOZ*>(target)) {
        box->click();
    } else {
        auto* field = qobject_cast<TextFieldUndo*>(target);
        QVERIFY(field);
        field->setText(text);
    }
    if (where == QLatin1String("credentials")) {
        QCOMPARE(credentials->values.contains(key), !stored.isEmpty());
        QCOMPARE(credentials->values.value(key), stored);
        // Never in the clear in the settings.
        QVERIFY(!isStored(key));
    } else if (stored.isEmpty()) {
        QVERIFY(!isStored(key));
    } else if (stored == QLatin1String("true") || stored == QLatin1String("false")) {
        QVERIFY(isStored(key));
        QCOMPARE(CorePreferences::GetPrefsBoolValue(key), stored == QLatin1String("true"));
    } else {
        QCOMPARE(CorePreferences::GetPrefsStrValue(key), stored);
    }
}

void tst_wndPreferences::credentialsLoadFromTheCredentialStore()
{
    credentials->values.insert(QStringLiteral("WebFinderAmazonGermanyKey"), QStringLiteral("key-de"));
    credentials->values.insert(QStringLiteral("WebFinderAmazonGermanySecret"), QStringLiteral("secret-de"));
    CorePreferences::SetPrefsValue(QStringLiteral("WebFinderAmazonGermanyTag"), QStringLiteral("tag-de"));
    wndPreferences* window = openWindow();
    QCOMPARE(window->controlQOZ<TextFieldUndo>(QStringLiteral("txtAmazonGermanyKey"))->text(), QStringLiteral("key-de"));
    TextFieldUndo* secret = window->controlQOZ<TextFieldUndo>(QStringLiteral("txtAmazonGermanySecret"));
    QCOMPARE(secret->text(), QStringLiteral("secret-de"));
    QCOMPARE(secret->echoMode(), QLineEdit::Password);
    QCOMPARE(window->controlQOZ<TextFieldUndo>(QStringLiteral("txtAmazonGermanyTag"))->text(), QStringLiteral("tag-de"));
    QCOMPARE(window->controlQOZ<TextFieldUndo>(QStringLiteral("txtAmazonGermanyKey"))->echoMode(), QLineEdit::Normal);
    QVERIFY(credentials->writes.isEmpty());
}

void tst_wndPreferences::signupOpensTheRegionsPage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("path");
    QTest::newRow("Canada") << "btnAmazonCanadaSignup" << "/gp/associates/join/";
    QTest::newRow("France") << "btnAmazonFranceSignup" << "/gp/associates/join/main.html";
    QTest::newRow("Germany") << "btnAmazonGermanySignup" << "/gp/associates/join/main.html";
    QTest::newRow("Japan") << "btnAmazonJapanSignup" << "/gp/associates/join/main.html";
    QTest::newRow("UK") << "btnAmazonUKSignup" << "/gp/associates/join/main.html";
    QTest::newRow("US") << "btnAmazonUSSignup" << "/welcome";
}

void tst_wndPreferences::signupOpensTheRegionsPage()
{
    QFETCH(QString, button);
    QFETCH(QString, path);
    QList<QUrl> opened;
    const auto previous = URLOpenerQOZ::SetURLOpener([&opened](const QUrl& url) { opened.append(url); });
    wndPreferences* window = openWindow();
    window->controlQOZ<QPushButton>(button)->click();
    URLOpenerQOZ::SetURLOpener(previous);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
    QVERIFY(opened.first().host().contains(QLatin1String("amazon")));
    QCOMPARE(opened.first().path(), path);
}

QTEST_MAIN(tst_wndPreferences)
#include "tst_wndPreferences.moc"

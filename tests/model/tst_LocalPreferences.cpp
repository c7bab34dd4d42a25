#include <QtTest>

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "AppRecentFiles.h"
#include "CoreBasicUI.h"
#include "FolderItem.h"
#include "LocalPreferences.h"
#include "SmartFolderItemQOZ.h"
#include "SettingsStore.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// The product's setting defaults and the records kept beside them: window states and the user's
// auto-complete lists, across a restart.
class tst_LocalPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void boolDefaults_data();
    void boolDefaults();
    void numberDefaults_data();
    void numberDefaults();
    void textDefaults_data();
    void textDefaults();
    void otherDefaults();
    void storedValueWins();
    void runTimeDefaultLastsForTheRun();

    void firstRunInstallsListsAtOnce();
    void flagWithoutListsGivesEmptyLists();
    void listsSurviveRestart();

    void windowStatesRoundTrip();
    void windowStateLookup();
    void emptyWindowStatesRemoveKey();

    void recentListKeepsNewestInOrder();
    void recentListSkipsUnusableEntries();

    void twoProgramsKeepEachOthersRecords_data();
    void twoProgramsKeepEachOthersRecords();
    void recentListOfTwoProgramsKeepsPlacesAndEleven();

private:
    // A fresh program run over the same settings file.
    void startRun();

    // A new readable file in the test folder.
    std::shared_ptr<SmartFolderItemQOZ> makeDocument(const QString& name);
    static QStringList namesOf(const AppRecentFiles& recent);

    // One program's action in its run, on the records as this process holds them.
    void act(const QString& action);
    // Another running copy of the program over the same settings file: a child process that
    // starts (loads the settings), does action, and quits (saves them). With holdSave, it waits
    // after its start until finishOtherProgram lets it go on; finishOtherProgram waits for its end
    // either way. The child's pid; -1 on failure.
    pid_t startOtherProgram(const QString& action, bool holdSave);
    bool finishOtherProgram(pid_t pid);
    int m_go = -1; // the pipe's end that lets a held program go on

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppRecentFiles> m_recent;
};

std::shared_ptr<SmartFolderItemQOZ> tst_LocalPreferences::makeDocument(const QString& name)
{
    QFile file(m_dir->filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write("SQLite format 3");
    file.close();
    return SmartFolderItemQOZ::Create(FolderItem(file.fileName()));
}

QStringList tst_LocalPreferences::namesOf(const AppRecentFiles& recent)
{
    QStringList names;
    for (const auto& ref : recent.RecentFiles)
        names.append(ref->GetFile().name());
    return names;
}

void tst_LocalPreferences::startRun()
{
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(m_dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::winMainPrefs.clear();
    m_recent = std::make_unique<AppRecentFiles>();
    m_recent->InstallAsRecentFiles();
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
}

void tst_LocalPreferences::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    startRun();
}

void tst_LocalPreferences::cleanup()
{
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    LocalPreferences::SetRecentFilesHooks({});
    m_recent.reset();
    m_dir.reset();
}

void tst_LocalPreferences::boolDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expected");
    const char* trueKeys[] = {"AddFamilyNewDB", "DragChangeCollection", "SaveNewItemsToViewedCollection",
                              "EnableLiveSearch", "IncludeDefaultValues", "ImportDoNotAddNew",
                              "ImportExcludeNonFamily", "ImportDoNotOverwriteIcons", "ImportUpdateDetails",
                              "WebFinderBestBuy", "WebFinderUPCDatabase", "WebFinderGoogleBooks", "WebFinderWalmart",
                              "WebFinderOMDB", "WebFinderDestructivelyUpdateRetainIdentifiers", "AutoDLImages",
                              "InventoryFlashName", "InventorySpeakName", "InventoryLogEntry",
                              "InventoryExistsShowItemWindow", "InventoryExistsShowItemWindowDefaultBorrowing",
                              "InventoryNotExistsAutoFillWeb", "InventoryNotExistsAddToLibrary",
                              "InventoryNotExistsMissingAddShowItemWindow",
                              "InventoryNotExistsMissingAddShowItemWindowDefaultBorrowing",
                              "ImportDelciousIncludeMovies", "ImportDelciousIncludeApparel",
                              "ImportDelciousImportImages", "ImportBrujiDataBookpedia", "ImportBrujiDVDpedia",
                              "ImportBrujiImages", "ImportTunesIncludeImages", "ImportSoftwareIgnoreDuplicates",
                              "ExportTextIncludeMiscellaneousItems", "ExportTextOptionsSortAlphabetically",
                              "ExportHTMLOptionsSortAlphabetically", "ExportHTMLOptionsOpenInBrowser",
                              "ExportHTMLIncludeMiscellaneous", "ExportDQXIncludeVideoGames",
                              "ExportDQXOptionsCollections", "ExportDQXOptionsItemImages",
                              "PrintItemMiscellaneousItem", "PrintSortAlphabetically", "PrintOneItemPerPage",
                              "PrintSyleHeaderBold", "PrintImageIncludePicture"};
    for (const char* key : trueKeys)
        QTest::newRow(key) << QString::fromLatin1(key) << true;
    const char* falseKeys[] = {"WebFinderAmazonUnitedStates", "WebFinderAmazonUnitedKingdom", "WebFinderAmazonGermany",
                               "WebFinderAmazonCanada", "WebFinderAmazonFrance", "WebFinderGoodReads",
                               "WebFinderOpenLibrary", "kPrefsKeyWebFinderDestructive", "CameraProcessImage",
                               "ExportHTMLOptionsSelectedOnly", "PrintHugeItemImage",
                               // no default registered
                               "WebFinderAmazonJapan", "ImportIncludeBusinesses", "ImportContactIcons",
                               "AutoCompleteUsingOtherItemValues", "SerialRequireControlCharacter"};
    for (const char* key : falseKeys)
        QTest::newRow(key) << QString::fromLatin1(key) << false;
}

void tst_LocalPreferences::boolDefaults()
{
    QFETCH(QString, key);
    QFETCH(bool, expected);
    QCOMPARE(CorePreferences::GetPrefsBoolValue(key), expected);
    // A change is stored and read back in this run and the next.
    CorePreferences::SetPrefsValue(key, !expected, false);
    QCOMPARE(CorePreferences::GetPrefsBoolValue(key), !expected);
    startRun();
    QCOMPARE(CorePreferences::GetPrefsBoolValue(key), !expected);
}

void tst_LocalPreferences::numberDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("expected");
    QTest::newRow("AutoSaveMinInterval") << "AutoSaveMinInterval" << 5.0;
    QTest::newRow("GlobalDueDate") << "GlobalDueDate" << 7.0;
    QTest::newRow("CalendarEarlyReminderDaysPrior") << "CalendarEarlyReminderDaysPrior" << 2.0;
    QTest::newRow("SerialBaud") << "SerialBaud" << 13.0;
    QTest::newRow("SerialBits") << "SerialBits" << 3.0;
    QTest::newRow("SerialStopBits") << "SerialStopBits" << 2.0;
    QTest::newRow("InventoryDefaultItemType") << "InventoryDefaultItemType" << 0.0;
    QTest::newRow("ExportHTMLOptionsMaxItemsPerPage") << "ExportHTMLOptionsMaxItemsPerPage" << 15.0;
    QTest::newRow("ExportHTMLOptionsImageQualityPercent") << "ExportHTMLOptionsImageQualityPercent" << 80.0;
    QTest::newRow("PrintSyleHeaderSize") << "PrintSyleHeaderSize" << 18.0;
    QTest::newRow("PrintSyleFieldSize") << "PrintSyleFieldSize" << 12.0;
}

void tst_LocalPreferences::numberDefaults()
{
    QFETCH(QString, key);
    QFETCH(double, expected);
    QCOMPARE(CorePreferences::GetPrefsNumberValue(key), expected);
    CorePreferences::SetPrefsValue(key, expected + 3, false);
    startRun();
    QCOMPARE(CorePreferences::GetPrefsNumberValue(key), expected + 3);
}

void tst_LocalPreferences::textDefaults_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("SerialParity") << "SerialParity" << "";
    QTest::newRow("InventoryBarcodeType") << "InventoryBarcodeType" << "UPC";
    QTest::newRow("InventoryDefaultItemType as text") << "InventoryDefaultItemType" << "0";
    QTest::newRow("ImportTextFieldDelimter") << "ImportTextFieldDelimter" << "\t";
    QTest::newRow("ImportTextRecordDelimter") << "ImportTextRecordDelimter" << "\r\n";
    QTest::newRow("ExportTextFieldDelimter") << "ExportTextFieldDelimter" << ",";
    QTest::newRow("ExportTextRecordDelimter") << "ExportTextRecordDelimter" << "\r\n";
    QTest::newRow("ExportTextOptionsSortAlphabeticallyDataProvider")
        << "ExportTextOptionsSortAlphabeticallyDataProvider" << "Title";
    QTest::newRow("ExportHTMLOptionsSortAlphabeticallyDataProvider")
        << "ExportHTMLOptionsSortAlphabeticallyDataProvider" << "Title";
    QTest::newRow("PrintSortKey") << "PrintSortKey" << "Title";
    QTest::newRow("PrintSyleHeaderFont") << "PrintSyleHeaderFont" << "Arial";
    QTest::newRow("PrintSyleFieldFont") << "PrintSyleFieldFont" << "Arial";
}

void tst_LocalPreferences::textDefaults()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QCOMPARE(CorePreferences::GetPrefsStrValue(key), expected);
    CorePreferences::SetPrefsValue(key, QStringLiteral("Odd"));
    startRun();
    QCOMPARE(CorePreferences::GetPrefsStrValue(key), QStringLiteral("Odd"));
}

void tst_LocalPreferences::otherDefaults()
{
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("SummaryProviders")),
             QStringList({"RecordType", "kSpecialKeyLibraryValues"}));
    QStringList copy = CorePreferences::GetPrefsDefaultValue_StringArray(QStringLiteral("SummaryProviders"));
    copy.append(QStringLiteral("Genre"));
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("SummaryProviders")).size(), 2);
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields")),
             QStringList({"Title", "Genre", "RatingPersonal"}));

    // The fields to print are an ordered list, read as one.
    const QStringList checked = CorePreferences::GetPrefsStrArrayValue(QStringLiteral("PrintCheckedProviders"));
    QCOMPARE(checked,
             QStringList({"BorrowedDate", "BorrowerName", "BorrowDueDate", "kAbsValFieldBorrowLateFee",
                          "BorrowLateFeeCalculated", "Collection", "Condition", "EAN", "Genre", "ISBN", "ISBN13",
                          "MediaFormat", "Quantity", "SerialNumber", "SKU", "Summary", "UPC"}));
    QCOMPARE(CorePreferences::GetPrefsDefaultValue_StringArray(QStringLiteral("PrintCheckedProviders")), checked);

    QCOMPARE(CorePreferences::GetPrefsColorValue(QStringLiteral("PrintSyleHeaderTextColor")), QColor(102, 102, 102));
    QCOMPARE(CorePreferences::GetPrefsColorValue(QStringLiteral("PrintSyleHeaderBackColor")), QColor(204, 204, 204));

    // The alarm time defaults to the moment the defaults were registered.
    const QDateTime alarm = CorePreferences::GetPrefsDateValue(QStringLiteral("CalendarAlarmSpecificTime"));
    QVERIFY(alarm.isValid());
    QVERIFY(qAbs(alarm.secsTo(QDateTime::currentDateTime())) < 120);
}

void tst_LocalPreferences::storedValueWins()
{
    CorePreferences::SetPrefsValue(QStringLiteral("WebFinderBestBuy"), false, false);
    startRun();
    QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("WebFinderBestBuy")), false);
    QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("WebFinderWalmart")), true);
}

void tst_LocalPreferences::runTimeDefaultLastsForTheRun()
{
    CorePreferences::SetPrefsDefaultValue(QStringLiteral("PrintSortKey"), QStringLiteral("Genre"));
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("PrintSortKey")), QStringLiteral("Genre"));
    startRun();
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("PrintSortKey")), QStringLiteral("Title"));
}

void tst_LocalPreferences::firstRunInstallsListsAtOnce()
{
    QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("AutoCompleteInstalledDefaultsOnce")));
    const Dictionary& user = CoreAutoComplete::UserAutoCompleteDictionaries;
    QCOMPARE(user.count(), qsizetype(CoreAutoComplete::kListKeyCount));
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("All Items Conditions")),
             QStringList({"Excellent", "Fair", "Good", "Poor"}));
    QVERIFY(user.contains(QStringLiteral("Book Authors")));
    QVERIFY(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Book Authors")).isEmpty());

    // The lists reach the store together with the flag: a run that ends without saving (a crash)
    // still finds them at the next start.
    const std::optional<Dictionary> stored = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"));
    QVERIFY(stored.has_value());
    QCOMPARE(stored->count(), qsizetype(CoreAutoComplete::kListKeyCount));
    startRun();
    QCOMPARE(CoreAutoComplete::UserAutoCompleteDictionaries.count(), qsizetype(CoreAutoComplete::kListKeyCount));
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Movie Ratings")),
             QStringList({"G", "NC-17", "PG", "PG-13", "R"}));
}

void tst_LocalPreferences::flagWithoutListsGivesEmptyLists()
{
    CorePreferences::SetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"), std::nullopt);
    startRun();
    QVERIFY(CoreAutoComplete::UserAutoCompleteDictionaries.isEmpty());
    QVERIFY(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Movie Genres")).isEmpty());
}

void tst_LocalPreferences::listsSurviveRestart()
{
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(QStringLiteral("Movie Genres"),
                                                          QStringList({"Zombie", "Heist"}));
    CorePreferences::Save();
    startRun();
    // Taken as stored, not sorted.
    QCOMPARE(CoreAutoComplete::UserAutoCompleteDictionaries.value(QStringLiteral("Movie Genres")).toStringList(),
             QStringList({"Zombie", "Heist"}));
    QCOMPARE(CoreAutoComplete::GetCurrentStringsForType(QStringLiteral("Movie Genres")),
             QStringList({"Heist", "Zombie"}));
}

void tst_LocalPreferences::windowStatesRoundTrip()
{
    WindowPrefsMain first;
    first.FilePath = QStringLiteral("/data/Films.tk3");
    first.Width = 900;
    first.LibraryViewMode = 2;
    first.Fresh = false;
    WindowPrefsMain pathless;
    pathless.Width = 5;
    LocalPreferences::winMainPrefs = {first, pathless};
    // Twelve more, so that the stored order must be numeric ("10" after "9").
    for (int i = 0; i < 12; ++i) {
        WindowPrefsMain state;
        state.FilePath = QStringLiteral("/data/Lib%1.tk3").arg(i);
        state.X = i;
        LocalPreferences::winMainPrefs.append(state);
    }
    CorePreferences::Save();
    startRun();

    QCOMPARE(LocalPreferences::winMainPrefs.size(), 13);
    const WindowPrefsMain& loaded = LocalPreferences::winMainPrefs.first();
    QCOMPARE(loaded.FilePath, QStringLiteral("/data/Films.tk3"));
    QCOMPARE(loaded.Width, qint64(900));
    QCOMPARE(loaded.LibraryViewMode, qint64(2));
    QCOMPARE(loaded.Fresh, false);
    for (int i = 0; i < 12; ++i)
        QCOMPARE(LocalPreferences::winMainPrefs.at(i + 1).X, qint64(i));
}

void tst_LocalPreferences::windowStateLookup()
{
    QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/a.tk3")), qint64(-1));
    WindowPrefsMain a;
    a.FilePath = QStringLiteral("/Data/A.tk3");
    WindowPrefsMain b;
    b.FilePath = QStringLiteral("/data/a.tk3");
    LocalPreferences::winMainPrefs = {WindowPrefsMain(), a, b};
    // Paths compare as the platform compares file names: where letter case tells two files apart,
    // each has its own entry; elsewhere the first matching entry is the document's.
    if (FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive) {
        QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/data/a.tk3")), qint64(2));
        QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/Data/A.tk3")), qint64(1));
        QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/DATA/a.TK3")), qint64(-1));
    } else {
        QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/DATA/a.TK3")), qint64(1));
    }
    QCOMPARE(LocalPreferences::GetMainWinPrefsArrayPosFromPath(QStringLiteral("/data/b.tk3")), qint64(-1));
}

void tst_LocalPreferences::emptyWindowStatesRemoveKey()
{
    WindowPrefsMain state;
    state.FilePath = QStringLiteral("/x.tk3");
    LocalPreferences::winMainPrefs = {state};
    CorePreferences::Save();
    QCOMPARE(CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData")).size(), 1);
    LocalPreferences::winMainPrefs.clear();
    CorePreferences::Save();
    QVERIFY(CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData")).isEmpty());
    QVERIFY(!CorePreferences::Store()->keyExists(CorePreferences::ApplicationKeyPath() + QStringLiteral("\\WindowMainData")));
}

void tst_LocalPreferences::recentListKeepsNewestInOrder()
{
    QStringList expected;
    for (int i = 0; i < 13; ++i) {
        const QString name = QStringLiteral("Lib%1.tk3").arg(i);
        m_recent->AddFileToRecent(makeDocument(name));
        if (i >= 2)
            expected.append(name);
    }
    // The same file again keeps its place and adds nothing.
    m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath(QStringLiteral("Lib5.tk3")))));
    QCOMPARE(namesOf(*m_recent), expected);

    CorePreferences::Save();
    startRun();
    // Stored elements "0" to "10" come back in numeric order.
    QCOMPARE(namesOf(*m_recent), expected);
}

void tst_LocalPreferences::recentListSkipsUnusableEntries()
{
    QStringList messages;
    const auto previous = CoreBasicUI::SetMsgBoxPresenter(
        [&messages](const CoreBasicUI::MsgBoxMessage& message) { messages.append(message.headline); });
    m_recent->AddFileToRecent(makeDocument(QStringLiteral("Kept.tk3")));
    m_recent->AddFileToRecent(makeDocument(QStringLiteral("Gone.tk3")));
    CorePreferences::Save();
    // A stored entry without data, and one whose file has gone since.
    QList<Dictionary> stored = CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ"));
    QCOMPARE(stored.size(), 2);
    stored.append(Dictionary{{QStringLiteral("data"), QString()}});
    stored.append(Dictionary());
    CorePreferences::SetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ"), stored);
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("Gone.tk3"))));

    startRun();
    QCOMPARE(namesOf(*m_recent), QStringList({"Kept.tk3"}));
    CorePreferences::Save();
    QCOMPARE(CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ")).size(), 1);
    QVERIFY(messages.isEmpty());

    // Adding a missing file by hand tells the user and changes nothing.
    m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath(QStringLiteral("Gone.tk3")))));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(namesOf(*m_recent), QStringList({"Kept.tk3"}));

    // With the list empty, saving removes the key.
    m_recent->RecentFiles.clear();
    CorePreferences::Save();
    QVERIFY(CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ")).isEmpty());
    CoreBasicUI::SetMsgBoxPresenter(previous);
}

const QString kCountries = QStringLiteral("All Items Country");

void tst_LocalPreferences::act(const QString& action)
{
    Dictionary& lists = CoreAutoComplete::UserAutoCompleteDictionaries;
    QStringList countries = lists.value(kCountries).toStringList();
    if (action == QLatin1String("open doc2") || action == QLatin1String("open doc3")) {
        m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath(action.mid(5) + ".tk3"))));
    } else if (action.startsWith(QLatin1String("open "))) {
        m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath(action.mid(5)))));
    } else if (action == QLatin1String("Clear Menu")) {
        m_recent->RecentFiles.clear();
    } else if (action == QLatin1String("add Zeta")) {
        lists.insert(kCountries, countries << QStringLiteral("Zeta Country"));
    } else if (action == QLatin1String("remove Alpha")) {
        countries.removeAll(QStringLiteral("Alpha Country"));
        lists.insert(kCountries, countries);
    } else if (action == QLatin1String("move doc1")) {
        LocalPreferences::winMainPrefs[LocalPreferences::GetMainWinPrefsArrayPosFromPath(m_dir->filePath("doc1.tk3"))].X = 321;
    } else if (action == QLatin1String("place doc2")) {
        WindowPrefsMain state;
        state.FilePath = m_dir->filePath(QStringLiteral("doc2.tk3"));
        state.X = 77;
        LocalPreferences::winMainPrefs.append(state);
    }
}

pid_t tst_LocalPreferences::startOtherProgram(const QString& action, bool holdSave)
{
    int started[2];
    int go[2];
    if (pipe(started) != 0 || pipe(go) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        alarm(30); // a child that hangs ends instead of holding the test
        close(started[0]);
        close(go[1]);
        startRun();
        // A plain setting of the other program stays beside the records.
        CorePreferences::SetPrefsValue(QStringLiteral("SetByTheOtherProgram"), true);
        char byte = 's';
        bool ok = write(started[1], &byte, 1) == 1;
        if (holdSave)
            ok = ok && read(go[0], &byte, 1) == 1;
        act(action);
        CorePreferences::Save();
        _exit(ok ? 0 : 1);
    }
    close(started[1]);
    close(go[0]);
    // Only a held program reads the pipe: one that goes on by itself may have ended, and closed its
    // end, by the time this process would write to it (a write that kills this one with SIGPIPE).
    if (holdSave) {
        m_go = go[1];
    } else {
        close(go[1]);
        m_go = -1;
    }
    pollfd wait{started[0], POLLIN, 0};
    char byte = 0;
    const bool up = poll(&wait, 1, 30000) == 1 && read(started[0], &byte, 1) == 1;
    close(started[0]);
    return up ? pid : -1;
}

bool tst_LocalPreferences::finishOtherProgram(pid_t pid)
{
    bool sent = true;
    if (m_go >= 0) {
        char byte = 'g';
        sent = write(m_go, &byte, 1) == 1;
        close(m_go);
        m_go = -1;
    }
    int status = 0;
    return sent && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two running copies of the program: this one (A) loads its settings, the other (B) loads, does
// what it does and saves, before or after A's save, and A saves. Each program's changes to the
// recent documents, window places and auto-complete lists are in the file at the end.
void tst_LocalPreferences::twoProgramsKeepEachOthersRecords_data()
{
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<bool>("oursLast");
    for (const char* other : {"nothing", "open doc2", "place doc2", "add Zeta", "remove Alpha", "Clear Menu"}) {
        for (const char* ours : {"nothing", "open doc3", "Clear Menu", "add Zeta", "remove Alpha", "move doc1"}) {
            for (const bool oursLast : {true, false}) {
                QTest::addRow("other: %s, this: %s, %s saves last", other, ours, oursLast ? "this" : "other")
                    << QString::fromLatin1(other) << QString::fromLatin1(ours) << oursLast;
            }
        }
    }
}

void tst_LocalPreferences::twoProgramsKeepEachOthersRecords()
{
    QFETCH(QString, other);
    QFETCH(QString, ours);
    QFETCH(bool, oursLast);
    for (const char* name : {"doc1.tk3", "doc2.tk3", "doc3.tk3", "gone.tk3"})
        QVERIFY(makeDocument(QString::fromLatin1(name)));
    // The settings as an earlier run left them: doc1 and a document deleted since in the recent
    // list, with an entry without data; doc1's window place and one without a path; a country list.
    m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath("gone.tk3"))));
    m_recent->AddFileToRecent(SmartFolderItemQOZ::Create(FolderItem(m_dir->filePath("doc1.tk3"))));
    WindowPrefsMain doc1;
    doc1.FilePath = m_dir->filePath(QStringLiteral("doc1.tk3"));
    doc1.X = 10;
    LocalPreferences::winMainPrefs = {doc1, WindowPrefsMain()};
    CoreAutoComplete::UserAutoCompleteDictionaries.insert(kCountries, QStringList{"Alpha Country", "China"});
    CorePreferences::Save();
    QList<Dictionary> recent = CorePreferences::GetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ"));
    recent.append(Dictionary{{QStringLiteral("data"), QString()}});
    CorePreferences::SetPrefsDictionariesValue(QStringLiteral("NSRecentDocumentsQOZ"), recent);
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("gone.tk3"))));

    startRun();
    const pid_t b = startOtherProgram(other, !oursLast);
    QVERIFY(b > 0);
    if (oursLast)
        QVERIFY(finishOtherProgram(b));
    act(ours);
    CorePreferences::Save();
    if (!oursLast)
        QVERIFY(finishOtherProgram(b));

    const auto did = [&](const char* action) { return other == QLatin1String(action) || ours == QLatin1String(action); };
    SettingsStore file(m_dir->filePath(QStringLiteral("settings.xml")));
    const QString app = CorePreferences::ApplicationKeyPath() + QLatin1Char('\\');
    QVERIFY(file.readValue(CorePreferences::ApplicationKeyPath(), QStringLiteral("SetByTheOtherProgram")));

    // Recent documents: one entry per file, each usable; doc1 unless a Clear Menu removed it.
    QStringList names;
    if (const auto key = file.readKey(app + QStringLiteral("NSRecentDocumentsQOZ"))) {
        for (const Dictionary& entry : CorePreferences::PlDictsFromRegItem(*key)) {
            const auto ref = SmartFolderItemQOZ::Create(QUrl::fromPercentEncoding(entry.value("data").toString().toUtf8()));
            QVERIFY(ref && ref->GetFileExists());
            names.append(ref->GetFile().name());
        }
    }
    QStringList expected;
    if (!did("Clear Menu"))
        expected << QStringLiteral("doc1.tk3");
    if (did("open doc2"))
        expected << QStringLiteral("doc2.tk3");
    if (did("open doc3"))
        expected << QStringLiteral("doc3.tk3");
    names.sort();
    QCOMPARE(names, expected);

    // Window places: doc1's as last moved, doc2's where recorded, none without a path.
    QMap<QString, qint64> places;
    if (const auto key = file.readKey(app + QStringLiteral("WindowMainData"))) {
        for (const Dictionary& entry : CorePreferences::PlDictsFromRegItem(*key)) {
            const WindowPrefsMain state(entry);
            QVERIFY(!state.FilePath.isEmpty());
            QVERIFY(!places.contains(QFileInfo(state.FilePath).fileName()));
            places.insert(QFileInfo(state.FilePath).fileName(), state.X);
        }
    }
    QMap<QString, qint64> expectedPlaces{{QStringLiteral("doc1.tk3"), did("move doc1") ? 321 : 10}};
    if (did("place doc2"))
        expectedPlaces.insert(QStringLiteral("doc2.tk3"), 77);
    QCOMPARE(places, expectedPlaces);

    // The country list: Zeta where either added it, Alpha unless either removed it.
    const auto lists = file.readKey(app + QStringLiteral("AutoCompleteValues"));
    QVERIFY(lists);
    QStringList countries = CorePreferences::PlDictFromRegItem(*lists).value(kCountries).toStringList();
    countries.sort();
    QStringList expectedCountries{QStringLiteral("China")};
    if (!did("remove Alpha"))
        expectedCountries.prepend(QStringLiteral("Alpha Country"));
    if (did("add Zeta"))
        expectedCountries.append(QStringLiteral("Zeta Country"));
    QCOMPARE(countries, expectedCountries);
    QCOMPARE(CorePreferences::PlDictFromRegItem(*lists).count(), qsizetype(CoreAutoComplete::kListKeyCount));

    // A later save of this program with nothing new changes none of the three records.
    const auto records = [&] {
        return QList<std::optional<SettingsKey>>{SettingsStore(file.filePath()).readKey(app + QStringLiteral("NSRecentDocumentsQOZ")),
                                                 SettingsStore(file.filePath()).readKey(app + QStringLiteral("WindowMainData")),
                                                 SettingsStore(file.filePath()).readKey(app + QStringLiteral("AutoCompleteValues"))};
    };
    const auto before = records();
    CorePreferences::Save();
    QVERIFY(records() == before);
}

// The other program opened a document while this one ran: this one's save, which opens one listed
// document again and a new one, keeps each listed document in its place and drops the oldest.
void tst_LocalPreferences::recentListOfTwoProgramsKeepsPlacesAndEleven()
{
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        names << QStringLiteral("Lib%1.tk3").arg(i);
        m_recent->AddFileToRecent(makeDocument(names.last()));
    }
    QVERIFY(makeDocument(QStringLiteral("Other.tk3")) && makeDocument(QStringLiteral("New.tk3")));
    CorePreferences::Save();
    startRun();
    const pid_t other = startOtherProgram(QStringLiteral("open Other.tk3"), false);
    QVERIFY(other > 0);
    QVERIFY(finishOtherProgram(other));
    act(QStringLiteral("open Lib3.tk3"));
    act(QStringLiteral("open New.tk3"));
    CorePreferences::Save();
    startRun();
    names.removeFirst();
    names << QStringLiteral("Other.tk3") << QStringLiteral("New.tk3");
    QCOMPARE(namesOf(*m_recent), names);
}

QTEST_MAIN(tst_LocalPreferences)
#include "tst_LocalPreferences.moc"

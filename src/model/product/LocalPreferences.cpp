#include "LocalPreferences.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "Logging.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "UniversalExtension.h"

#include <QColor>
#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace LocalPreferences {

QList<WindowPrefsMain> winMainPrefs;

namespace {

RecentFilesHooks& recentFilesHooks()
{
    static RecentFilesHooks hooks;
    return hooks;
}

void setBool(const char* key, bool value)
{
    CorePreferences::SetPrefsDefaultValue(QString::fromLatin1(key), value);
}

void setNumber(const char* key, qint64 value)
{
    CorePreferences::SetPrefsDefaultValue(QString::fromLatin1(key), value);
}

void setText(const char* key, const QString& value)
{
    CorePreferences::SetPrefsDefaultValue(QString::fromLatin1(key), value);
}

void setColor(const char* key, const QColor& value)
{
    CorePreferences::SetPrefsDefaultValue(QString::fromLatin1(key), value);
}

void setTextList(const char* key, const QStringList& values)
{
    Dictionary list;
    list.insert(QStringLiteral("values"), values);
    CorePreferences::SetPrefsDefaultValue(QString::fromLatin1(key), list.toVariant());
}

const QString kRecordDelimiter = QStringLiteral("\r\n");

// A number setting read as the store holds it; one its reader cannot use is taken as absent: the
// registered default, or 0 where none is registered.
double usableNumber(const QString& key, const std::function<bool(double)>& usable)
{
    const double value = CorePreferences::GetPrefsNumberValue(key);
    if (usable(value))
        return value;
    const double absent = CorePreferences::GetDefault(key, 0.0).toDouble();
    qCWarning(lcStackhaven).nospace() << "The setting " << key << " holds " << value
                                      << ", which cannot be used; " << absent << " is used in its place";
    return absent;
}

} // namespace

double GlobalLateFee()
{
    return usableNumber(QStringLiteral("GlobalLateFee"), [](double fee) { return std::isfinite(fee); });
}

double GlobalDueDateDays()
{
    return usableNumber(QStringLiteral("GlobalDueDate"), [](double days) {
        if (!std::isfinite(days))
            return false;
        const double whole = std::trunc(days);
        // The years 1 to 9999 span some 3.65 million days: beyond that no date is counted.
        if (std::abs(whole) > 4e6)
            return false;
        const int year = QDate::currentDate().addDays(qint64(whole)).year();
        return year >= 1 && year <= 9999;
    });
}

void SetupLocalDefaults()
{
    // General, library window and summary
    setBool("AddFamilyNewDB", true);
    setBool("DragChangeCollection", true);
    setBool("SaveNewItemsToViewedCollection", true);
    setNumber("AutoSaveMinInterval", 5);
    setBool("EnableLiveSearch", true);
    setTextList("SummaryProviders", {QStringLiteral("RecordType"), QStringLiteral("kSpecialKeyLibraryValues")});
    setBool("IncludeDefaultValues", true);

    // Loans and loan reminders
    setNumber("GlobalDueDate", 7);
    CorePreferences::SetPrefsDefaultValue(QStringLiteral("CalendarAlarmSpecificTime"), QDateTime::currentDateTime());
    setNumber("CalendarEarlyReminderDaysPrior", 2);

    // Borrower import from the address book: each holds its check box as shown, whatever the key says.
    setBool("ImportDoNotAddNew", true);
    setBool("ImportExcludeNonFamily", true);
    setBool("ImportDoNotOverwriteIcons", true);
    setBool("ImportUpdateDetails", true);

    // Online lookup
    for (const char* key : {"WebFinderAmazonUnitedStates", "WebFinderAmazonUnitedKingdom", "WebFinderAmazonGermany",
                            "WebFinderAmazonCanada", "WebFinderAmazonFrance"})
        setBool(key, false);
    for (const char* key :
         {"WebFinderBestBuy", "WebFinderUPCDatabase", "WebFinderGoogleBooks", "WebFinderWalmart", "WebFinderOMDB"})
        setBool(key, true);
    setBool("WebFinderGoodReads", false);
    setBool("WebFinderOpenLibrary", false);
    setBool("kPrefsKeyWebFinderDestructive", false);
    setBool("WebFinderDestructivelyUpdateRetainIdentifiers", true);
    setBool("AutoDLImages", true);
    // Access keys of the lookup services (a key the user enters is kept by the credential store)
    // and the base addresses the services are reached at.
    setText("WebFinderOMDBKey", QStringLiteral("7e2c9a35"));
    setText("WebFinderWalmartKey", QStringLiteral("qd7mhr4pt9cavk2ey6nbsj3f"));
    setText("WebFinderGoodReadsKey", QStringLiteral("Rm4QxV8bLtNz2KpWc6Ja"));
    setText("WebFinderBestBuyKey", QStringLiteral("m5kw7rbh2dzc8nfq4xlv6gsy"));
    setText("WebFinderUPCDatabaseKey", QStringLiteral("3b7d1e09c6f2a58e4d7b0c93e1f6a28d5c0b7e64"));
    setText("WebFinderOMDBAddress", QStringLiteral("https://www.omdbapi.com"));
    setText("WebFinderWalmartAddress", QStringLiteral("https://api.walmartlabs.com"));
    setText("WebFinderGoodReadsAddress", QStringLiteral("https://www.goodreads.com"));
    setText("WebFinderGoogleBooksAddress", QStringLiteral("https://www.googleapis.com"));
    setText("WebFinderOpenLibraryAddress", QStringLiteral("https://openlibrary.org"));
    setText("WebFinderOpenLibraryCoverAddress", QStringLiteral("https://covers.openlibrary.org"));
    setText("WebFinderBestBuyAddress", QStringLiteral("https://api.bestbuy.com"));
    setText("WebFinderUPCDatabaseAddress", QStringLiteral("https://www.upcdatabase.com"));

    // Inventory scanning
    setNumber("SerialBaud", 13);
    setNumber("SerialBits", 3);
    setText("SerialParity", QString());
    setNumber("SerialStopBits", 2);
    setBool("CameraProcessImage", false);
    for (const char* key : {"InventoryFlashName", "InventorySpeakName", "InventoryLogEntry",
                            "InventoryExistsShowItemWindow", "InventoryExistsShowItemWindowDefaultBorrowing",
                            "InventoryNotExistsAutoFillWeb", "InventoryNotExistsAddToLibrary",
                            "InventoryNotExistsMissingAddShowItemWindow",
                            "InventoryNotExistsMissingAddShowItemWindowDefaultBorrowing"})
        setBool(key, true);
    setText("InventoryBarcodeType", QStringLiteral("UPC"));
    setNumber("InventoryDefaultItemType", 0);

    // Import (the "Delimter" and "Delcious" spellings are the stored keys)
    setText("ImportTextFieldDelimter", QStringLiteral("\t"));
    setText("ImportTextRecordDelimter", kRecordDelimiter);
    for (const char* key : {"ImportDelciousIncludeMovies", "ImportDelciousIncludeMusic", "ImportDelciousIncludeBooks",
                            "ImportDelciousIncludeVideoGames", "ImportDelciousIncludeTools",
                            "ImportDelciousIncludeGadgets", "ImportDelciousIncludeSoftware",
                            "ImportDelciousIncludeToys", "ImportDelciousIncludeApparel",
                            "ImportDelciousIgnoreDuplicates", "ImportDelciousImportDescriptions",
                            "ImportDelciousImportImages", "ImportBrujiDataBookpedia", "ImportBrujiDataCDpedia",
                            "ImportBrujiDVDpedia", "ImportBrujiGamepedia", "ImportBrujiIgnoreDuplicates",
                            "ImportBrujiImages", "ImportTunesIgnoreDuplicates", "ImportTunesIncludeImages",
                            "ImportSoftwareIgnoreDuplicates"})
        setBool(key, true);

    // Export
    setTextList("ExportTextFields", {QStringLiteral("Title"), QStringLiteral("Genre"), QStringLiteral("RatingPersonal")});
    setText("ExportTextFieldDelimter", QStringLiteral(","));
    setText("ExportTextRecordDelimter", kRecordDelimiter);
    for (const char* key : {"ExportTextIncludeBooks", "ExportTextIncludeMovies", "ExportTextIncludeMusic",
                            "ExportTextIncludeVideoGames", "ExportTextIncludeSoftware",
                            "ExportTextIncludeElectronics", "ExportTextIncludeMiscellaneousItems",
                            "ExportTextOptionsSortAlphabetically"})
        setBool(key, true);
    setText("ExportTextOptionsSortAlphabeticallyDataProvider", QStringLiteral("Title"));
    setBool("ExportHTMLOptionsSelectedOnly", false);
    setBool("ExportHTMLOptionsSortAlphabetically", true);
    setText("ExportHTMLOptionsSortAlphabeticallyDataProvider", QStringLiteral("Title"));
    setNumber("ExportHTMLOptionsMaxItemsPerPage", 15);
    setNumber("ExportHTMLOptionsImageQualityPercent", 80);
    setBool("ExportHTMLOptionsOpenInBrowser", true);
    for (const char* key : {"ExportHTMLIncludeBooks", "ExportHTMLIncludeMovies", "ExportHTMLIncludeMusic",
                            "ExportHTMLIncludeMiscellaneous", "ExportHTMLIncludeElectronics",
                            "ExportHTMLIncludeSoftware", "ExportHTMLIncludeVideoGames", "ExportDQXIncludeBooks",
                            "ExportDQXIncludeMovies", "ExportDQXIncludeMusic", "ExportDQXIncludeMiscellaneous",
                            "ExportDQXIncludeElectronics", "ExportDQXIncludeSoftware", "ExportDQXIncludeVideoGames",
                            "ExportDQXOptionsCollections", "ExportDQXOptionsItemImages"})
        setBool(key, true);

    // Printing (the "Syle" spelling is the stored key)
    for (const char* key : {"PrintItemBooks", "PrintItemMovies", "PrintItemMusic", "PrintItemMiscellaneousItem",
                            "PrintItemElectronics", "PrintItemSoftware", "PrintItemVideoGames",
                            "PrintSortAlphabetically"})
        setBool(key, true);
    setText("PrintSortKey", QStringLiteral("Title"));
    setBool("PrintOneItemPerPage", true);
    // The fields to print, in print order.
    setTextList("PrintCheckedProviders",
                {QStringLiteral("BorrowedDate"), QStringLiteral("BorrowerName"), QStringLiteral("BorrowDueDate"),
                 QStringLiteral("kAbsValFieldBorrowLateFee"), QStringLiteral("BorrowLateFeeCalculated"),
                 QStringLiteral("Collection"), QStringLiteral("Condition"), QStringLiteral("EAN"),
                 QStringLiteral("Genre"), QStringLiteral("ISBN"), QStringLiteral("ISBN13"),
                 QStringLiteral("MediaFormat"), QStringLiteral("Quantity"), QStringLiteral("SerialNumber"),
                 QStringLiteral("SKU"), QStringLiteral("Summary"), QStringLiteral("UPC")});
    setText("PrintSyleHeaderFont", QStringLiteral("Arial"));
    setNumber("PrintSyleHeaderSize", 18);
    setColor("PrintSyleHeaderTextColor", QColor(102, 102, 102));
    setColor("PrintSyleHeaderBackColor", QColor(204, 204, 204));
    setBool("PrintSyleHeaderBold", true);
    setText("PrintSyleFieldFont", QStringLiteral("Arial"));
    setNumber("PrintSyleFieldSize", 12);
    setBool("PrintImageIncludePicture", true);
    setBool("PrintHugeItemImage", false);
}

void SetRecentFilesHooks(const RecentFilesHooks& hooks)
{
    recentFilesHooks() = hooks;
}

void AddFileToRecent(const std::shared_ptr<SmartFolderItemQOZ>& ref)
{
    const RecentFilesHooks& hooks = recentFilesHooks();
    if (hooks.AddFileToRecent)
        hooks.AddFileToRecent(ref);
}

qint64 GetMainWinPrefsArrayPosFromPath(const QString& path)
{
    for (qsizetype i = 0; i < winMainPrefs.size(); ++i) {
        if (winMainPrefs.at(i).FilePath.compare(path, FolderItem::fileNameCaseSensitivity()) == 0)
            return i;
    }
    return -1;
}

namespace {

const QString kAutoCompleteValues = QStringLiteral("AutoCompleteValues");
const QString kAutoCompleteInstalledDefaultsOnce = QStringLiteral("AutoCompleteInstalledDefaultsOnce");

void saveAutoCompleteLists()
{
    CorePreferences::SetPrefsDictionaryValue(kAutoCompleteValues, CoreAutoComplete::UserAutoCompleteDictionaries);
}

void loadRecentDocuments();
void rememberLoadedRecords();
void saveStoredRecords();

} // namespace

void LoadLocalPreferences()
{
    loadRecentDocuments();

    for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(QStringLiteral("WindowMainData"))) {
        const WindowPrefsMain state(dict);
        if (state.FilePath.isEmpty())
            continue;
        winMainPrefs.append(state.DuplicateMe());
    }

    if (!CorePreferences::GetPrefsBoolValue(kAutoCompleteInstalledDefaultsOnce)) {
        const Dictionary& defaults = CoreAutoComplete::DefaultAutoCompleteDictionaries;
        for (qsizetype i = 0; i < defaults.count(); ++i) {
            const QString key = defaults.keyAt(i).toString();
            CoreAutoComplete::UserAutoCompleteDictionaries.insert(key, CoreAutoComplete::GetDefaultStringsForType(key));
        }
        // The lists are written before the flag that says they were installed: a run that ends
        // without saving must not leave the flag set over no lists, or the user's lists would
        // start empty for good.
        saveAutoCompleteLists();
        CorePreferences::SetPrefsValue(kAutoCompleteInstalledDefaultsOnce, true, false);
    } else {
        const std::optional<Dictionary> stored = CorePreferences::GetPrefsDictionaryValue(kAutoCompleteValues);
        CoreAutoComplete::UserAutoCompleteDictionaries = stored.value_or(Dictionary());
    }
    rememberLoadedRecords();
}

void SaveLocalPreferences()
{
    saveStoredRecords();
}

void InstallPreferencesHooks()
{
    CorePreferences::LocalPreferencesHooks hooks;
    hooks.SetupLocalDefaults = &SetupLocalDefaults;
    hooks.LoadLocalPreferences = &LoadLocalPreferences;
    hooks.SaveLocalPreferences = &SaveLocalPreferences;
    CorePreferences::SetLocalPreferencesHooks(hooks);
}

namespace {

const QString kRecentDocuments = QStringLiteral("NSRecentDocumentsQOZ");
const QString kData = QStringLiteral("data");

// The document of a stored recent entry; null where the entry has no data, or its file is gone
// or cannot be read.
std::shared_ptr<SmartFolderItemQOZ> usableRecentEntry(const Dictionary& dict)
{
    const QString xml = QUrl::fromPercentEncoding(dict.value(kData, QString()).toString().toUtf8());
    if (xml.isEmpty())
        return nullptr;
    std::shared_ptr<SmartFolderItemQOZ> ref = SmartFolderItemQOZ::Create(xml);
    if (!ref || !ref->GetFileExists() || !ref->GetFile().isReadable())
        return nullptr;
    return ref;
}

void loadRecentDocuments()
{
    const RecentFilesHooks& hooks = recentFilesHooks();
    if (!hooks.AddFileToRecent)
        return;
    // Entries that cannot be used are dropped without a message; the next save leaves them out.
    for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(kRecentDocuments)) {
        if (const std::shared_ptr<SmartFolderItemQOZ> ref = usableRecentEntry(dict))
            hooks.AddFileToRecent(ref);
    }
}

const QString kWindowMainData = QStringLiteral("WindowMainData");

// Several running copies of the program share the settings file, and each holds the three records
// as it read them at its start. A save therefore writes this run's changes onto what the file holds
// at that moment: what another copy stored meanwhile stays. The changes are told from the records
// as this program last stored them (or loaded them).
// A record as the file held it when this program last loaded or stored it.
struct FileRecord
{
    // The file then held what this program holds in memory (after the load's drops): while the file
    // still holds key, no other copy wrote the record, and the save writes it whole, as a program
    // running alone does. Not so once a save merged what another copy stored: this program's
    // lists do not show that until its next start, and every later save merges.
    bool ours = false;
    std::optional<SettingsKey> key;
    // False until the record was first loaded or stored: a save then writes it whole.
    bool known = false;
};

struct StoredRecords
{
    QList<std::shared_ptr<SmartFolderItemQOZ>> recent; // the recent list this program held
    QList<Dictionary> windows;                          // winMainPrefs, as stored
    Dictionary autoComplete;                            // the user's auto-complete lists
    FileRecord recentInFile;
    FileRecord windowsInFile;
    FileRecord autoCompleteInFile;
    // The store these were read from: with no records remembered from the store in use, a save
    // writes the records whole.
    std::weak_ptr<SettingsStore> store;
};

StoredRecords& storedRecords()
{
    static StoredRecords records;
    return records;
}

QString recordPath(const QString& name)
{
    return CorePreferences::ApplicationKeyPath() + QLatin1Char('\\') + name;
}

// What a save makes of one record: left as the file holds it, removed, or this key.
struct RecordChange
{
    bool keep = false;
    std::optional<SettingsKey> key; // none: the record is removed
};

// The record a list of dictionaries is stored as ("0", "1", ... in order); an empty list removes it.
RecordChange listRecord(const QString& name, const QList<Dictionary>& entries)
{
    if (entries.isEmpty())
        return {};
    SettingsKey list(name);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!CorePreferences::PlDictAppendToRegItem(entries.at(i), list, QString::number(i)))
            return {true, std::nullopt};
    }
    return {false, list};
}

RecordChange dictionaryRecord(const QString& name, const Dictionary& dictionary)
{
    SettingsKey holder;
    if (!CorePreferences::PlDictAppendToRegItem(dictionary, holder, name))
        return {true, std::nullopt};
    return {false, holder.subKeyAt(0)};
}

// Applies one record's save to the application key of the file: the record written whole where
// the file holds it as this program last stored it, this run's changes merged onto the file's
// record otherwise.
void saveRecord(SettingsKey& app, const QString& name, const FileRecord& lastStored, const RecordChange& whole,
                const std::function<RecordChange(const SettingsKey* inFile)>& merged)
{
    const SettingsKey* inFile = app.subKey(name);
    const bool untouched = !lastStored.known
                           || (lastStored.ours && (inFile ? lastStored.key && *inFile == *lastStored.key : !lastStored.key));
    const RecordChange change = untouched ? whole : merged(inFile);
    if (change.keep)
        return;
    if (!change.key) {
        app.removeEntry(name);
        return;
    }
    app.removeValue(name);
    app.setSubKey(*change.key);
}

// One recent document: its file, and its entry as stored.
struct RecentEntry
{
    FolderItem file;
    Dictionary entry;
};

RecentEntry recentEntryOf(const std::shared_ptr<SmartFolderItemQOZ>& ref)
{
    Dictionary entry;
    entry.insert(kData, QString::fromLatin1(QUrl::toPercentEncoding(ref->GetXML())));
    return {ref->GetFile(), entry};
}

bool listsDocument(const QList<RecentEntry>& entries, const FolderItem& file)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const RecentEntry& e) { return e.file.isSameDocument(file); });
}

// Adds as AppRecentFiles adds: a document already listed takes that entry's place; otherwise the
// oldest entries beyond ten go and it is appended.
void addRecent(QList<RecentEntry>& list, const RecentEntry& entry)
{
    for (RecentEntry& listed : list) {
        if (listed.file.isSameDocument(entry.file)) {
            listed = entry;
            return;
        }
    }
    while (list.size() > 10)
        list.removeFirst();
    list.append(entry);
}

// The recent list of the file, as a load takes it, less the documents this run removed (Clear
// Menu), plus those it added, in their order.
RecordChange mergedRecent(const SettingsKey* inFile, const QList<RecentEntry>& ours, const QList<FolderItem>& removed,
                          const QList<RecentEntry>& added)
{
    QList<RecentEntry> list;
    for (const Dictionary& dict : inFile ? CorePreferences::PlDictsFromRegItem(*inFile) : QList<Dictionary>()) {
        const std::shared_ptr<SmartFolderItemQOZ> ref = usableRecentEntry(dict);
        if (!ref)
            continue;
        RecentEntry entry{ref->GetFile(), dict};
        if (std::any_of(removed.cbegin(), removed.cend(), [&](const FolderItem& f) { return f.isSameDocument(entry.file); }))
            continue;
        // A document this program lists is written as this program refers to it.
        for (const RecentEntry& own : ours) {
            if (own.file.isSameDocument(entry.file))
                entry = own;
        }
        addRecent(list, entry);
    }
    for (const RecentEntry& entry : added)
        addRecent(list, entry);
    QList<Dictionary> entries;
    for (const RecentEntry& entry : std::as_const(list))
        entries.append(entry.entry);
    return listRecord(kRecentDocuments, entries);
}

// The file's window places, those without a path left out, with each place this run recorded in
// place of the file's first one of its path, or appended.
// A window place's path as GetMainWinPrefsArrayPosFromPath compares paths.
QString pathKey(const QString& path)
{
    return FolderItem::fileNameCaseSensitivity() == Qt::CaseSensitive ? path : path.toCaseFolded();
}

// The file's window places, those without a path left out, with each place this run recorded in
// place of the file's first one of its path, or appended.
RecordChange mergedWindows(const SettingsKey* inFile, const QList<Dictionary>& recorded)
{
    QList<Dictionary> entries;
    for (const Dictionary& dict : inFile ? CorePreferences::PlDictsFromRegItem(*inFile) : QList<Dictionary>()) {
        if (!WindowPrefsMain(dict).FilePath.isEmpty())
            entries.append(dict);
    }
    QHash<QString, qsizetype> firstOfPath;
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        firstOfPath.insert(pathKey(WindowPrefsMain(entries.at(i)).FilePath), i);
    for (const Dictionary& dict : recorded) {
        const QString key = pathKey(WindowPrefsMain(dict).FilePath);
        const auto at = firstOfPath.constFind(key);
        if (at == firstOfPath.cend()) {
            firstOfPath.insert(key, entries.size());
            entries.append(dict);
        } else {
            entries[*at] = dict;
        }
    }
    return listRecord(kWindowMainData, entries);
}

// One auto-complete list's changes in this run.
struct ListChange
{
    QString key;
    QStringList added;
    QStringList removed;
};

// Lists may hold thousands of values: each is looked up in a set, never along the list.
QStringList valuesNotIn(const QStringList& values, const QStringList& other)
{
    const QSet<QString> others(other.cbegin(), other.cend());
    QSet<QString> seen;
    QStringList out;
    for (const QString& value : values) {
        if (!others.contains(value) && !seen.contains(value)) {
            seen.insert(value);
            out.append(value);
        }
    }
    return out;
}

QList<ListChange> autoCompleteChanges(const Dictionary& before, const Dictionary& now)
{
    QStringList keys;
    for (const Dictionary* lists : {&before, &now}) {
        for (qsizetype i = 0; i < lists->count(); ++i) {
            const QString key = lists->keyAt(i).toString();
            if (!keys.contains(key))
                keys.append(key);
        }
    }
    QList<ListChange> changes;
    for (const QString& key : std::as_const(keys)) {
        const QStringList old = UniversalExtension::LookupStringsQOZ(before, key);
        const QStringList current = UniversalExtension::LookupStringsQOZ(now, key);
        ListChange change{key, valuesNotIn(current, old), valuesNotIn(old, current)};
        if (!change.added.isEmpty() || !change.removed.isEmpty())
            changes.append(change);
    }
    return changes;
}

RecordChange mergedAutoComplete(const SettingsKey* inFile, const QList<ListChange>& changes)
{
    Dictionary lists = inFile ? CorePreferences::PlDictFromRegItem(*inFile) : Dictionary();
    for (const ListChange& change : changes) {
        QStringList values = valuesNotIn(UniversalExtension::LookupStringsQOZ(lists, change.key), change.removed);
        values += valuesNotIn(change.added, values);
        lists.insert(change.key, values);
    }
    return dictionaryRecord(kAutoCompleteValues, lists);
}

QList<Dictionary> windowStates()
{
    QList<Dictionary> states;
    states.reserve(winMainPrefs.size());
    for (const WindowPrefsMain& state : winMainPrefs)
        states.append(state.ExportAsDictionary());
    return states;
}

QList<std::shared_ptr<SmartFolderItemQOZ>> recentList()
{
    const RecentFilesHooks& hooks = recentFilesHooks();
    return hooks.RecentFiles ? hooks.RecentFiles() : QList<std::shared_ptr<SmartFolderItemQOZ>>();
}

// After the load (wholes null), or after a save that wrote wholes where a record was untouched.
void rememberStoredRecords(const QList<RecordChange>* wholes)
{
    StoredRecords& records = storedRecords();
    records.recent = recentList();
    records.windows = windowStates();
    records.autoComplete = CoreAutoComplete::UserAutoCompleteDictionaries;
    const std::shared_ptr<SettingsStore> store = CorePreferences::Store();
    records.store = store;
    FileRecord* inFile[] = {&records.recentInFile, &records.windowsInFile, &records.autoCompleteInFile};
    const QString names[] = {kRecentDocuments, kWindowMainData, kAutoCompleteValues};
    for (int i = 0; i < 3; ++i) {
        inFile[i]->key = store->readKey(recordPath(names[i]));
        inFile[i]->known = true;
        if (wholes)
            inFile[i]->ours = !wholes->at(i).keep && wholes->at(i).key == inFile[i]->key;
        else
            inFile[i]->ours = true;
    }
}

void rememberLoadedRecords()
{
    rememberStoredRecords(nullptr);
}

// The three records in one read-change-write of the store, under its lock; remembered as stored
// once written.
void saveStoredRecords()
{
    if (storedRecords().store.lock() != CorePreferences::Store())
        storedRecords() = StoredRecords{};
    const StoredRecords& records = storedRecords();

    // Recent documents (only while the application's list is installed).
    const bool withRecent = bool(recentFilesHooks().RecentFiles);
    QList<RecentEntry> ours;
    for (const std::shared_ptr<SmartFolderItemQOZ>& ref : recentList()) {
        if (ref && ref->GetFileExists())
            ours.append(recentEntryOf(ref));
    }
    QList<RecentEntry> before;
    for (const std::shared_ptr<SmartFolderItemQOZ>& ref : records.recent) {
        if (ref && ref->GetFileExists())
            before.append({ref->GetFile(), Dictionary()});
    }
    QList<FolderItem> removed;
    for (const RecentEntry& entry : std::as_const(before)) {
        if (!listsDocument(ours, entry.file))
            removed.append(entry.file);
    }
    QList<RecentEntry> added;
    for (const RecentEntry& entry : std::as_const(ours)) {
        if (!listsDocument(before, entry.file))
            added.append(entry);
    }
    QList<Dictionary> recentEntries;
    for (const RecentEntry& entry : std::as_const(ours))
        recentEntries.append(entry.entry);
    const RecordChange wholeRecent = listRecord(kRecentDocuments, recentEntries);

    // Window places: those recorded in this run are the ones that differ from the last save.
    const QList<Dictionary> states = windowStates();
    QHash<QString, qsizetype> lastOfPath; // each path's first place as last stored
    for (qsizetype i = records.windows.size() - 1; i >= 0; --i)
        lastOfPath.insert(pathKey(WindowPrefsMain(records.windows.at(i)).FilePath), i);
    QList<Dictionary> recorded;
    for (const Dictionary& state : states) {
        const QString path = WindowPrefsMain(state).FilePath;
        if (path.isEmpty())
            continue;
        const auto last = lastOfPath.constFind(pathKey(path));
        if (last == lastOfPath.cend() || !(records.windows.at(*last) == state))
            recorded.append(state);
    }
    const RecordChange wholeWindows = listRecord(kWindowMainData, states);

    const QList<ListChange> listChanges =
        autoCompleteChanges(records.autoComplete, CoreAutoComplete::UserAutoCompleteDictionaries);
    const RecordChange wholeAutoComplete =
        dictionaryRecord(kAutoCompleteValues, CoreAutoComplete::UserAutoCompleteDictionaries);

    const QList<RecordChange> wholes{wholeRecent, wholeWindows, wholeAutoComplete};
    const QStringList appPath = SettingsStore::splitPath(CorePreferences::ApplicationKeyPath());
    const bool written = CorePreferences::Store()->update([=](SettingsKey& root) {
        SettingsKey* app = &root;
        for (const QString& name : appPath)
            app = &app->addSubKey(name);
        if (withRecent) {
            saveRecord(*app, kRecentDocuments, records.recentInFile, wholeRecent, [&](const SettingsKey* inFile) {
                return mergedRecent(inFile, ours, removed, added);
            });
        }
        saveRecord(*app, kWindowMainData, records.windowsInFile, wholeWindows,
                   [&](const SettingsKey* inFile) { return mergedWindows(inFile, recorded); });
        saveRecord(*app, kAutoCompleteValues, records.autoCompleteInFile, wholeAutoComplete,
                   [&](const SettingsKey* inFile) { return mergedAutoComplete(inFile, listChanges); });
        return true;
    });
    if (written)
        rememberStoredRecords(&wholes);
}

} // namespace

} // namespace LocalPreferences

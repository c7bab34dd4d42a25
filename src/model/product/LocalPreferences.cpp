#include "LocalPreferences.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "Logging.h"
#include "SmartFolderItemQOZ.h"

#include <QColor>
#include <QDateTime>
#include <QUrl>

#include <cmath>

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
void saveRecentDocuments();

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
}

void SaveLocalPreferences()
{
    saveRecentDocuments();

    QList<Dictionary> states;
    states.reserve(winMainPrefs.size());
    for (const WindowPrefsMain& state : winMainPrefs)
        states.append(state.ExportAsDictionary());
    CorePreferences::SetPrefsDictionariesValue(QStringLiteral("WindowMainData"), states);

    saveAutoCompleteLists();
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

void loadRecentDocuments()
{
    const RecentFilesHooks& hooks = recentFilesHooks();
    if (!hooks.AddFileToRecent)
        return;
    // Entries that cannot be used are dropped without a message; the next save leaves them out.
    for (const Dictionary& dict : CorePreferences::GetPrefsDictionariesValue(kRecentDocuments)) {
        const QString xml = QUrl::fromPercentEncoding(dict.value(kData, QString()).toString().toUtf8());
        if (xml.isEmpty())
            continue;
        const std::shared_ptr<SmartFolderItemQOZ> ref = SmartFolderItemQOZ::Create(xml);
        if (!ref || !ref->GetFileExists())
            continue;
        if (!ref->GetFile().isReadable())
            continue;
        hooks.AddFileToRecent(ref);
    }
}

void saveRecentDocuments()
{
    const RecentFilesHooks& hooks = recentFilesHooks();
    if (!hooks.RecentFiles)
        return;
    QList<Dictionary> entries;
    for (const std::shared_ptr<SmartFolderItemQOZ>& ref : hooks.RecentFiles()) {
        if (!ref || !ref->GetFileExists())
            continue;
        Dictionary entry;
        entry.insert(kData, QString::fromLatin1(QUrl::toPercentEncoding(ref->GetXML())));
        entries.append(entry);
    }
    CorePreferences::SetPrefsDictionariesValue(kRecentDocuments, entries);
}

} // namespace

} // namespace LocalPreferences

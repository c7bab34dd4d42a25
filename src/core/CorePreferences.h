#pragma once

#include "Dictionary.h"
#include "FolderItem.h"
#include "SettingsKey.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class SettingsStore;
class SmartFolderItemQOZ;

// The program's settings: every named setting is one typed value of the application key of the
// settings store, read and written through the typed operations below. A key never written (or not
// readable) answers its registered default, else the fixed value of the getter's type. Names
// compare without regard to letter case. Until Load() every getter answers from the defaults only;
// setters write at any time. Safe to use from any thread.
namespace CorePreferences {

// The application's id and the store paths of its settings.
inline constexpr char16_t kApplicationID[] = u"com.quorvelsoft.Stackhaven";
// "Software\Quorvel Software": the parent of every domain's key.
QString CompanyKeyPath();
// "Software\Quorvel Software\com.quorvelsoft.Stackhaven": where every setting lives.
QString ApplicationKeyPath();

// ---- the store and the neighbours' hooks ----

// The store the settings live in; by default the user's settings file, made on first use. Tests put
// a store over a temporary file in its place; returns the store it replaces.
std::shared_ptr<SettingsStore> SetStore(std::shared_ptr<SettingsStore> store);
std::shared_ptr<SettingsStore> Store();

// The product settings (defaults, and the compound settings loaded and saved with the store) are
// registered by the product layer; each hook may be empty.
struct LocalPreferencesHooks
{
    std::function<void()> SetupLocalDefaults;   // registers the product defaults (inside Load)
    std::function<void()> LoadLocalPreferences; // reads the compound settings (end of Load)
    std::function<void()> SaveLocalPreferences; // writes them back (inside Save)
};
void SetLocalPreferencesHooks(const LocalPreferencesHooks& hooks);
// The short version text stored by Save under "LastVersion"; by default the application's version.
void SetVersionTextProvider(const std::function<QString()>& provider);

// ---- life cycle ----

// Loads the store once: registers the defaults, then counts as loaded and reads the product's
// compound settings. A second call does nothing.
void Load();
// Stores the version text and the product's compound settings.
void Save();
// Writes pending preferences to disk: the changes made since control last returned to the event loop.
void Synchronize();
// Registers the defaults of the general settings.
void SetupGlobalDefaults();
bool HasInitialized();
// Forgets the loaded state and every registered default. For tests only.
void ResetForTesting();

// ---- defaults ----

// Registers value as the default of key, replacing an earlier one (creating the defaults store
// when there is none yet).
void SetPrefsDefaultValue(const QString& key, const QVariant& value);
// The registered default of key, or fallback.
QVariant GetDefault(const QString& key, const QVariant& fallback);
// The registered default of key; an invalid QVariant before any default exists or when none is
// registered.
QVariant GetPrefsDefaultValue(const QString& key);
// A copy of the text array registered as the default of a text-array key (registered as a
// dictionary with the one entry "values"); empty when there is none.
QStringList GetPrefsDefaultValue_StringArray(const QString& key);
// Makes an empty defaults store when there is none (the debug-flag query needs one early).
void EnsureDefaultsStore();

// ---- scalar settings ----

QString GetPrefsStrValue(const QString& key);
// With readBeforeLoad the store is read even before Load (start-up reads "ShowDebugMenu" so).
bool GetPrefsBoolValue(const QString& key, const QString& domain = QString(), bool readBeforeLoad = false);
double GetPrefsNumberValue(const QString& key, const QString& domain = QString());
// Before Load: fallback. A stored number reads as legacy seconds since 1904 (local time), any other
// text as a time stamp.
QDateTime GetPrefsDateValue(const QString& key, const QDateTime& fallback = QDateTime(),
                            const QString& domain = QString());
QColor GetPrefsColorValue(const QString& key);
QByteArray GetPrefsBinaryValue(const QString& key);
// The stored file reference of a file setting; null before Load and when there is none.
std::shared_ptr<SmartFolderItemQOZ> GetPrefsSmartFileValue(const QString& key);
// The file a file setting refers to; a null item when there is none.
FolderItem GetPrefsFileValue(const QString& key);

// An empty text removes the value.
void SetPrefsValue(const QString& key, const QString& value);
void SetPrefsValue(const QString& key, const char* value);
void SetPrefsValue(const QString& key, bool value, bool remove = false);
// Numbers are stored as locale-independent text that reads back exactly.
void SetPrefsValue(const QString& key, double value, bool remove = false);
void SetPrefsValue(const QString& key, int value, bool remove = false);
void SetPrefsValue(const QString& key, qint64 value, bool remove = false);
// A null date-time removes the value; any other is stored as an ISO 8601 time stamp.
void SetPrefsValue(const QString& key, const QDateTime& value);
void SetPrefsValue(const QString& key, const QColor& value, bool remove = false);
// A null item, or one whose file does not exist, removes the value.
void SetPrefsValue(const QString& key, const FolderItem& file);
// An empty byte string removes the value.
void SetPrefsBinaryValue(const QString& key, const QByteArray& data);

// ---- dictionary settings ----

// std::nullopt removes the setting.
void SetPrefsDictionaryValue(const QString& key, const std::optional<Dictionary>& dictionary);
// The empty key reads the whole application key as one dictionary. None when nothing is stored and
// no default is registered.
std::optional<Dictionary> GetPrefsDictionaryValue(const QString& key);
// std::nullopt leaves the setting as it is; an empty list removes it.
void SetPrefsDictionariesValue(const QString& key, const std::optional<QList<Dictionary>>& dictionaries);
QList<Dictionary> GetPrefsDictionariesValue(const QString& key, const QString& domain = QString());
// Text arrays are dictionary settings with the one entry "values".
void SetPrefsValue(const QString& key, const QStringList& values);
QStringList GetPrefsStrArrayValue(const QString& key);

// The workers on an in-memory key tree. PlDictAppendToRegItem writes the dictionary as the sub-key
// name of parent; it returns false when the dictionary holds what cannot be stored (an array of
// dictionaries with another element), leaving that sub-key partly built, so callers build into a
// scratch key and store it only on success. PlDictFromRegItem reads a key back as a dictionary,
// skipping (with a log line) values of kinds it does not know.
bool PlDictAppendToRegItem(const Dictionary& dictionary, SettingsKey& parent, const QString& name);
Dictionary PlDictFromRegItem(const SettingsKey& key);
// A list of dictionaries as SetPrefsDictionariesValue stores it (one sub-key "0", "1", ... each),
// read back in the order of those numbers.
QList<Dictionary> PlDictsFromRegItem(const SettingsKey& list);

// The dictionary as XML text (the settings attachment of bug reports); empty, with a log line, when
// it holds a key that cannot be written as XML.
QString PlDictToNativeStr(const Dictionary& dictionary);

} // namespace CorePreferences

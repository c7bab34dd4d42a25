#pragma once

#include "SettingsKey.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <optional>

// The typed settings store of the current user: a tree of keys (SettingsKey) kept in one file and
// addressed by paths whose key names are separated by "\" (the empty path is the root). Names
// compare without regard to letter case; values keep their kind across save and load.
//
// Every change is written at once, atomically (a complete new file replaces the old one), and a
// change that cannot be written is undone, so memory and file never disagree. A file that cannot be
// read is set aside (never overwritten) and the store starts empty. All operations are
// thread-safe.
class SettingsStore
{
public:
    // The store kept in the given file (created on the first change).
    explicit SettingsStore(const QString& filePath);

    // The program's settings file: "settings.xml" in the user's config folder of the program.
    static QString defaultFilePath();

    QString filePath() const { return m_filePath; }
    // Why the last change failed; empty after a success.
    QString lastError() const;

    bool keyExists(const QString& path) const;
    // A copy of the key at path with everything beneath it; none when there is no such key.
    std::optional<SettingsKey> readKey(const QString& path) const;
    // The value of that name in the key at path; none when the key or the value is missing.
    std::optional<SettingsValue> readValue(const QString& path, const QString& name) const;

    // Each change below returns false, and leaves the store as it was, when it cannot be written.
    // Writes the value into the key at path, creating the key (and the keys above it) if missing.
    bool writeValue(const QString& path, const QString& name, const SettingsValue& value);
    // Deletes the value of that name; a missing key or value is no error.
    bool deleteValue(const QString& path, const QString& name);
    // Deletes the value and the sub-key of that name, with everything beneath it.
    bool deleteEntry(const QString& path, const QString& name);
    // Creates the key at path when missing.
    bool createKey(const QString& path);
    // Puts key (with its whole tree) in place of the entry of the same name in the key at path, in
    // one change: a value of that name goes, a sub-key of that name is replaced.
    bool replaceSubKey(const QString& path, const SettingsKey& key);
    // Applies change to a copy of the whole tree and keeps the result only when change returns true
    // and the file is written. change must not call back into the store.
    bool update(const std::function<bool(SettingsKey& root)>& change);

    // The names of a path ("A\\B" gives A and B; empty parts are ignored).
    static QStringList splitPath(const QString& path);

private:
    static const SettingsKey* find(const SettingsKey& root, const QStringList& names);
    static SettingsKey& findOrCreate(SettingsKey& root, const QStringList& names);
    void load();
    bool save(const SettingsKey& root);

    const QString m_filePath;
    mutable QMutex m_mutex;
    SettingsKey m_root;
    QString m_lastError;
    bool m_setAsideUnreadable = false; // the file on disk could not be read: keep it before writing
};

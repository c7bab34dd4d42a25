#pragma once

#include "SettingsKey.h"

#include <QMutex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The typed settings store of the current user: a tree of keys (SettingsKey) kept in one file and
// addressed by paths whose key names are separated by "\" (the empty path is the root). Names
// compare without regard to letter case; values keep their kind across save and load.
//
// Several running copies of the program share the file, so nothing is trusted from memory alone: a
// read first checks (by a stat) whether the file changed since it was last read and re-reads it if
// so, and a write re-reads the file under a lock file, applies the change to what it finds (so a
// change made by another copy is kept) and replaces the file atomically (a complete new file). A
// change that cannot be written is undone, so memory and file never disagree. Changes made on the
// main thread while its event loop runs are written together when control returns to the loop (a
// burst of setters costs one write; such a change reports success and a failure to write it is
// logged and undone then); elsewhere, and before the loop runs, each change is written at once. A
// file that cannot be read is set aside (never overwritten) and the store starts empty. All
// operations are thread-safe.
class SettingsStore
{
public:
    // The store kept in the given file (created on the first change).
    explicit SettingsStore(const QString& filePath);
    // Writes any change still waiting for the event loop.
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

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
    // and the file is written. change must not call back into the store, and must hold what it
    // needs by value: it is applied again to the file's content as found when it is written.
    bool update(const std::function<bool(SettingsKey& root)>& change);
    // Writes the changes still waiting for the event loop now; false when they could not be.
    bool flush();

    // The names of a path ("A\\B" gives A and B; empty parts are ignored).
    static QStringList splitPath(const QString& path);

    // What a stat tells of the file: enough to see that another writer replaced it.
    struct FileStamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds where the platform tells them
        quint64 fileId = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    // The largest settings file that is read. The store writes a small fraction of this; a file
    // beyond it is not one of its own and would only fill memory.
    static constexpr qint64 kLargestFile = qint64(64) << 20;

    using Change = std::function<bool(SettingsKey& root)>;
    static const SettingsKey* find(const SettingsKey& root, const QStringList& names);
    static SettingsKey& findOrCreate(SettingsKey& root, const QStringList& names);
    static FileStamp stampOf(const QString& path);
    // Reads the file into root; false (root untouched) when it is missing or cannot be read.
    bool readFile(SettingsKey& root, bool* unreadable) const;
    // Re-reads the file when its stamp changed (always when force), replaying the changes that
    // wait to be written on top of what it holds. Called with m_mutex held.
    void refresh(bool force) const;
    // Writes m_root with change applied (none: the waiting changes alone), under the lock file.
    bool writeThrough(const Change& change);
    bool save(const SettingsKey& root);
    void scheduleFlush();

    const QString m_filePath;
    mutable QMutex m_mutex;
    mutable SettingsKey m_root;                // the file as last read, with m_pending applied
    mutable FileStamp m_stamp;                 // the file when m_root was read or written
    mutable std::vector<Change> m_pending;     // changes waiting for the event loop to write them
    bool m_flushScheduled = false;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // tells a scheduled flush the store is gone
    QString m_lastError;
    mutable bool m_setAsideUnreadable = false; // the file on disk could not be read: keep it before writing
};

#pragma once

#include <QString>

#include <memory>
#include <optional>

// The one place web-service keys and secrets the user enters are kept. By default the system
// keyring (through qtkeychain) where one answers, otherwise the settings file, which only its owner
// may read. A value is never logged. Tests put a backend of their own in place.
class CredentialStore
{
public:
    class Backend
    {
    public:
        virtual ~Backend() = default;
        // The value stored under key; none when there is none.
        virtual std::optional<QString> Read(const QString& key) = 0;
        // False when the value could not be stored.
        virtual bool Write(const QString& key, const QString& value) = 0;
        virtual bool Remove(const QString& key) = 0;
    };

    // The value under key; "" when none is stored.
    static QString Read(const QString& key);
    // An empty value removes the key. False when it could not be stored.
    static bool Write(const QString& key, const QString& value);
    static bool Remove(const QString& key);

    // A system keyring as the program's own backend sees it.
    class Keyring
    {
    public:
        enum Status { Ok, NotFound, Unavailable, Failed };
        virtual ~Keyring() = default;
        virtual Status Read(const QString& key, QString& value) = 0;
        virtual Status Write(const QString& key, const QString& value) = 0;
        virtual Status Remove(const QString& key) = 0;
    };

    // Installs a backend; null restores the program's own. Returns the backend that was in place
    // (null for the program's own).
    static std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);

    // The program's own backend: the keyring first, the settings file where no keyring answers.
    // A value found only in the settings file while a keyring answers (left there by an older
    // version) moves into the keyring. keyring null: the system's, through qtkeychain.
    static std::shared_ptr<Backend> ProgramBackend(std::shared_ptr<Keyring> keyring = nullptr);
};

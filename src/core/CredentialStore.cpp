#include "CredentialStore.h"

#include "CorePreferences.h"
#include "Logging.h"
#include "UserInputBlockerQOZ.h"

#include <QEventLoop>
#include <QMutex>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

QMutex& backendMutex()
{
    static QMutex mutex;
    return mutex;
}

std::shared_ptr<CredentialStore::Backend>& installedBackend()
{
    static std::shared_ptr<CredentialStore::Backend> backend;
    return backend;
}

const QString kService = QStringLiteral("com.quorvelsoft.Stackhaven");

// The system keyring through qtkeychain. Keyring calls are quick, local and asynchronous; they are
// awaited with user input held back.
class QtKeychainKeyring : public CredentialStore::Keyring
{
public:
    Status Read(const QString& key, QString& value) override
    {
        QKeychain::ReadPasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key);
        run(job);
        if (job.error() == QKeychain::NoError)
            value = job.textData();
        return status(job);
    }

    Status Write(const QString& key, const QString& value) override
    {
        QKeychain::WritePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key);
        job.setTextData(value);
        run(job);
        return status(job);
    }

    Status Remove(const QString& key) override
    {
        QKeychain::DeletePasswordJob job(kService);
        job.setAutoDelete(false);
        job.setKey(key);
        run(job);
        return status(job);
    }

private:
    static void run(QKeychain::Job& job)
    {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &job, [&job] { job.start(); });
        UserInputBlockerQOZ::ExecWithoutUserInput(loop);
    }

    static Status status(const QKeychain::Job& job)
    {
        switch (job.error()) {
        case QKeychain::NoError:
            return Ok;
        case QKeychain::EntryNotFound:
            return NotFound;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError:
            return Unavailable;
        default:
            return Failed;
        }
    }
};

// Keyring first; where no keyring answers (no secret service, a locked-down session), the settings
// file, which the settings store keeps readable by its owner only. A value that an older version
// left in the settings file is still found, and moves into the keyring once one answers.
class KeyringOrSettingsBackend : public CredentialStore::Backend
{
public:
    explicit KeyringOrSettingsBackend(std::shared_ptr<CredentialStore::Keyring> keyring)
        : m_keyring(std::move(keyring))
    {
    }

    std::optional<QString> Read(const QString& key) override
    {
        QString value;
        const CredentialStore::Keyring::Status status =
            m_keyringAnswers ? m_keyring->Read(key, value) : CredentialStore::Keyring::Unavailable;
        if (status == CredentialStore::Keyring::Ok)
            return value;
        noteFailure(status);
        const QString stored = CorePreferences::GetPrefsStrValue(key);
        if (stored.isEmpty())
            return std::nullopt;
        // Found only in the file while the keyring answers: move it there, leaving no copy behind.
        if (status == CredentialStore::Keyring::NotFound && m_keyring->Write(key, stored) == CredentialStore::Keyring::Ok)
            CorePreferences::SetPrefsValue(key, QString());
        return stored;
    }

    bool Write(const QString& key, const QString& value) override
    {
        if (m_keyringAnswers) {
            const CredentialStore::Keyring::Status status = m_keyring->Write(key, value);
            if (status == CredentialStore::Keyring::Ok) {
                CorePreferences::SetPrefsValue(key, QString()); // no second copy in the file
                return true;
            }
            noteFailure(status);
        }
        CorePreferences::SetPrefsValue(key, value);
        return CorePreferences::GetPrefsStrValue(key) == value;
    }

    bool Remove(const QString& key) override
    {
        if (m_keyringAnswers) {
            const CredentialStore::Keyring::Status status = m_keyring->Remove(key);
            if (status != CredentialStore::Keyring::Ok && status != CredentialStore::Keyring::NotFound)
                noteFailure(status);
        }
        CorePreferences::SetPrefsValue(key, QString());
        return true;
    }

private:
    void noteFailure(CredentialStore::Keyring::Status status)
    {
        if (status == CredentialStore::Keyring::Unavailable && m_keyringAnswers) {
            m_keyringAnswers = false;
            qCInfo(lcStackhaven) << "No keyring answers; web-service keys are kept in the settings file.";
        }
    }

    std::shared_ptr<CredentialStore::Keyring> m_keyring;
    bool m_keyringAnswers = true;
};

std::shared_ptr<CredentialStore::Backend> currentBackend()
{
    const QMutexLocker lock(&backendMutex());
    if (!installedBackend())
        installedBackend() = CredentialStore::ProgramBackend();
    return installedBackend();
}

} // namespace

std::shared_ptr<CredentialStore::Backend> CredentialStore::ProgramBackend(std::shared_ptr<Keyring> keyring)
{
    if (!keyring)
        keyring = std::make_shared<QtKeychainKeyring>();
    return std::make_shared<KeyringOrSettingsBackend>(std::move(keyring));
}

std::shared_ptr<CredentialStore::Backend> CredentialStore::SetBackend(std::shared_ptr<Backend> backend)
{
    const QMutexLocker lock(&backendMutex());
    return std::exchange(installedBackend(), std::move(backend));
}

QString CredentialStore::Read(const QString& key)
{
    return currentBackend()->Read(key).value_or(QString());
}

bool CredentialStore::Write(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return Remove(key);
    return currentBackend()->Write(key, value);
}

bool CredentialStore::Remove(const QString& key)
{
    return currentBackend()->Remove(key);
}

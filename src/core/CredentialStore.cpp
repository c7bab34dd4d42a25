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

// Keyring first; where no keyring answers (no secret service, a locked-down session), the settings
// file, which the settings store keeps readable by its owner only. Values that an older version
// left in the settings file keep working: they are read from there when the keyring has none.
class KeyringOrSettingsBackend : public CredentialStore::Backend
{
public:
    std::optional<QString> Read(const QString& key) override
    {
        if (m_keyringAnswers) {
            QKeychain::ReadPasswordJob job(kService);
            job.setAutoDelete(false);
            job.setKey(key);
            run(job);
            if (job.error() == QKeychain::NoError)
                return job.textData();
            noteFailure(job);
        }
        const QString stored = CorePreferences::GetPrefsStrValue(key);
        if (stored.isEmpty())
            return std::nullopt;
        return stored;
    }

    bool Write(const QString& key, const QString& value) override
    {
        if (m_keyringAnswers) {
            QKeychain::WritePasswordJob job(kService);
            job.setAutoDelete(false);
            job.setKey(key);
            job.setTextData(value);
            run(job);
            if (job.error() == QKeychain::NoError) {
                CorePreferences::SetPrefsValue(key, QString()); // no second copy in the file
                return true;
            }
            noteFailure(job);
        }
        CorePreferences::SetPrefsValue(key, value);
        return CorePreferences::GetPrefsStrValue(key) == value;
    }

    bool Remove(const QString& key) override
    {
        if (m_keyringAnswers) {
            QKeychain::DeletePasswordJob job(kService);
            job.setAutoDelete(false);
            job.setKey(key);
            run(job);
            if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
                noteFailure(job);
        }
        CorePreferences::SetPrefsValue(key, QString());
        return true;
    }

private:
    // Keyring calls are quick, local and asynchronous; they are awaited with user input held back.
    static void run(QKeychain::Job& job)
    {
        QEventLoop loop;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(0, &job, [&job] { job.start(); });
        UserInputBlockerQOZ::ExecWithoutUserInput(loop);
    }

    void noteFailure(const QKeychain::Job& job)
    {
        if (job.error() == QKeychain::EntryNotFound)
            return;
        if (job.error() == QKeychain::NoBackendAvailable || job.error() == QKeychain::NotImplemented
            || job.error() == QKeychain::OtherError) {
            m_keyringAnswers = false;
            qCInfo(lcStackhaven) << "No keyring answers; web-service keys are kept in the settings file.";
        }
    }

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

std::shared_ptr<CredentialStore::Backend> CredentialStore::ProgramBackend()
{
    return std::make_shared<KeyringOrSettingsBackend>();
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

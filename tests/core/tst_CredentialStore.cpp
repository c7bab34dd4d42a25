#include "CorePreferences.h"
#include "CredentialStore.h"
#include "ScratchPreferences.h"
#include "SettingsStore.h"

#include <QFile>
#include <QtTest>

namespace {

class RecordingBackend : public CredentialStore::Backend
{
public:
    QMap<QString, QString> values;
    QStringList calls;
    std::optional<QString> Read(const QString& key) override
    {
        calls << QStringLiteral("read ") + key;
        if (!values.contains(key))
            return std::nullopt;
        return values.value(key);
    }
    bool Write(const QString& key, const QString& value) override
    {
        calls << QStringLiteral("write ") + key;
        values.insert(key, value);
        return true;
    }
    bool Remove(const QString& key) override
    {
        calls << QStringLiteral("remove ") + key;
        values.remove(key);
        return true;
    }
};

} // namespace

class TestCredentialStore : public QObject
{
    Q_OBJECT

private slots:
    void installedBackendTakesEveryCall()
    {
        auto backend = std::make_shared<RecordingBackend>();
        const auto previous = CredentialStore::SetBackend(backend);
        QVERIFY(CredentialStore::Write(QStringLiteral("Secret"), QStringLiteral("s3")));
        QCOMPARE(CredentialStore::Read(QStringLiteral("Secret")), QStringLiteral("s3"));
        QCOMPARE(CredentialStore::Read(QStringLiteral("Missing")), QString());
        // Writing the empty text removes the key.
        QVERIFY(CredentialStore::Write(QStringLiteral("Secret"), QString()));
        QCOMPARE(CredentialStore::Read(QStringLiteral("Secret")), QString());
        QCOMPARE(backend->calls, QStringList({"write Secret", "read Secret", "read Missing", "remove Secret",
                                              "read Secret"}));
        CredentialStore::SetBackend(previous);
    }

    // The program's own backend keeps a value where a later read finds it: in the keyring when one
    // answers, otherwise in the settings file, which only its owner may read.
    void programBackendRoundTrip()
    {
        TestSupport::ScratchPreferences preferences;
        CorePreferences::Load();
        const auto previous = CredentialStore::SetBackend(CredentialStore::ProgramBackend());
        const QString key = QStringLiteral("StackhavenTestCredential");
        QVERIFY(CredentialStore::Write(key, QStringLiteral("value-1")));
        QCOMPARE(CredentialStore::Read(key), QStringLiteral("value-1"));
        const QString path = CorePreferences::Store()->filePath();
        if (!CorePreferences::GetPrefsStrValue(key).isEmpty()) {
            const QFileDevice::Permissions permissions = QFile::permissions(path);
            QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
        QVERIFY(CredentialStore::Remove(key));
        QCOMPARE(CredentialStore::Read(key), QString());
        // A value an older version left in the settings file is still found.
        CorePreferences::SetPrefsValue(key, QStringLiteral("legacy"));
        QCOMPARE(CredentialStore::Read(key), QStringLiteral("legacy"));
        CredentialStore::SetBackend(previous);
    }
};

QTEST_MAIN(TestCredentialStore)
#include "tst_CredentialStore.moc"

#include "CorePreferences.h"
#include "CredentialStore.h"
#include "Dictionary.h"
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

// A keyring in memory, or one that never answers.
class FakeKeyring : public CredentialStore::Keyring
{
public:
    bool answers = true;
    QMap<QString, QString> values;
    Status Read(const QString& key, QString& value) override
    {
        if (!answers)
            return Unavailable;
        if (!values.contains(key))
            return NotFound;
        value = values.value(key);
        return Ok;
    }
    Status Write(const QString& key, const QString& value) override
    {
        if (!answers)
            return Unavailable;
        values.insert(key, value);
        return Ok;
    }
    Status Remove(const QString& key) override
    {
        if (!answers)
            return Unavailable;
        return values.remove(key) ? Ok : NotFound;
    }
};

bool inSettingsFile(const QString& key)
{
    const std::optional<Dictionary> all = CorePreferences::GetPrefsDictionaryValue(QString());
    return all && all->contains(key);
}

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

    // With a keyring no value reaches the settings file, and one an older version left there moves
    // into the keyring when it is read; without one it stays in the owner-only file and is found.
    void keyringKeepsValuesOutOfTheSettingsFile_data()
    {
        QTest::addColumn<bool>("keyringAnswers");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }

    void keyringKeepsValuesOutOfTheSettingsFile()
    {
        QFETCH(bool, keyringAnswers);
        TestSupport::ScratchPreferences preferences;
        CorePreferences::Load();
        auto keyring = std::make_shared<FakeKeyring>();
        keyring->answers = keyringAnswers;
        const auto previous = CredentialStore::SetBackend(CredentialStore::ProgramBackend(keyring));
        const QString key = QStringLiteral("WebFinderAmazonUnitedKingdomSecret");
        QVERIFY(CredentialStore::Write(key, QStringLiteral("s3cret")));
        QCOMPARE(CredentialStore::Read(key), QStringLiteral("s3cret"));
        QCOMPARE(inSettingsFile(key), !keyringAnswers);
        QCOMPARE(keyring->values.contains(key), keyringAnswers);

        const QString legacy = QStringLiteral("WebFinderAmazonCanadaKey");
        CorePreferences::SetPrefsValue(legacy, QStringLiteral("old-key"));
        QCOMPARE(CredentialStore::Read(legacy), QStringLiteral("old-key"));
        QCOMPARE(inSettingsFile(legacy), !keyringAnswers);
        QCOMPARE(keyring->values.value(legacy), keyringAnswers ? QStringLiteral("old-key") : QString());
        QCOMPARE(CredentialStore::Read(legacy), QStringLiteral("old-key"));

        CorePreferences::Synchronize();
        if (!keyringAnswers) {
            const QFileDevice::Permissions permissions = QFile::permissions(CorePreferences::Store()->filePath());
            QCOMPARE(permissions & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        }
        QVERIFY(CredentialStore::Write(key, QString()));
        QCOMPARE(CredentialStore::Read(key), QString());
        QVERIFY(!inSettingsFile(key));
        CredentialStore::SetBackend(previous);
    }
};

QTEST_MAIN(TestCredentialStore)
#include "tst_CredentialStore.moc"

#include "CorePreferences.h"
#include "Dictionary.h"
#include "SettingsStore.h"
#include "XMLExtension.h"

#include <QTemporaryDir>
#include <QtTest>

// The settings store with a realistic load: a few hundred scalar settings and auto-complete lists
// of several thousand texts. Every setter writes the whole file, so the write cost grows with it.
class BenchCorePreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(std::make_shared<SettingsStore>(m_dir.filePath(QStringLiteral("settings.xml"))));
        CorePreferences::Load();
        for (int i = 0; i < 300; ++i)
            CorePreferences::SetPrefsValue(QStringLiteral("Setting%1").arg(i), double(i) / 7.0);
        Dictionary lists;
        for (int l = 0; l < 20; ++l) {
            QStringList texts;
            for (int i = 0; i < 250; ++i)
                texts << QStringLiteral("Value %1 of list %2").arg(i).arg(l);
            lists.insert(QStringLiteral("List%1").arg(l), texts);
        }
        CorePreferences::SetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"), lists);
    }

    void scalarRead()
    {
        QBENCHMARK {
            CorePreferences::GetPrefsNumberValue(QStringLiteral("Setting150"));
        }
    }

    void scalarWrite()
    {
        int i = 0;
        QBENCHMARK {
            CorePreferences::SetPrefsValue(QStringLiteral("Setting150"), double(++i));
        }
    }

    void dictionaryRead()
    {
        QBENCHMARK {
            CorePreferences::GetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"));
        }
    }

    // A settings file far larger than ordinary use makes: every read of it builds its keys entry by
    // entry, and every write reads it again under the lock, so this cost should grow with the file.
    void openAndWriteOneValue_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("dictionaries");
        QTest::newRow("one key of 1000 values") << 1000 << false;
        QTest::newRow("one key of 16000 values") << 16000 << false;
        QTest::newRow("a list of 1000 dictionaries") << 1000 << true;
        QTest::newRow("a list of 16000 dictionaries") << 16000 << true;
    }

    void openAndWriteOneValue()
    {
        QFETCH(int, entries);
        QFETCH(bool, dictionaries);
        const QString file = m_dir.filePath(QStringLiteral("large-%1-%2.xml").arg(entries).arg(dictionaries));
        QVERIFY(SettingsStore(file).update([entries, dictionaries](SettingsKey& root) {
            SettingsKey& list = root.addSubKey(QStringLiteral("List"));
            for (int i = 0; i < entries; ++i) {
                const QString text = QStringLiteral("A remembered text of some length, number %1").arg(i);
                if (dictionaries) {
                    SettingsKey& entry = list.addSubKey(QString::number(i));
                    entry.setValue(QStringLiteral("FilePath"), SettingsValue::Text, text);
                    entry.setValue(QStringLiteral("Maximised"), SettingsValue::Boolean, false);
                } else {
                    list.setValue(QStringLiteral("Value%1").arg(i), SettingsValue::Text, text);
                }
            }
            return true;
        }));
        bool flag = false;
        QBENCHMARK {
            SettingsStore store(file);
            QVERIFY(store.keyExists(QStringLiteral("List")));
            QVERIFY(store.writeValue(QString(), QStringLiteral("Flag"), {SettingsValue::Boolean, flag = !flag}));
            QVERIFY(store.flush());
        }
    }

    void wholeKeyAsXML()
    {
        QBENCHMARK {
            CorePreferences::PlDictToNativeStr(*CorePreferences::GetPrefsDictionaryValue(QString()));
        }
    }
};

QTEST_MAIN(BenchCorePreferences)
#include "bench_CorePreferences.moc"

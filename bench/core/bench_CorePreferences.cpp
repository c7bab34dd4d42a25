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

    void wholeKeyAsXML()
    {
        QBENCHMARK {
            CorePreferences::PlDictToNativeStr(*CorePreferences::GetPrefsDictionaryValue(QString()));
        }
    }
};

QTEST_MAIN(BenchCorePreferences)
#include "bench_CorePreferences.moc"

#include "ExtensionDate.h"
#include "UniversalExtension.h"

#include <QtTest>

// The helpers every loaded item passes through: time stamps, number texts and text decoding.
class BenchGeneralHelpers : public QObject
{
    Q_OBJECT

private slots:
    void parseTimeStamps()
    {
        QStringList texts;
        for (int i = 0; i < 100000; ++i)
            texts << QStringLiteral("2013-10-%1T10:05:%2+02:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
        QBENCHMARK {
            for (const QString& text : texts)
                ExtensionDate::ParseTimeStampQOZ(text);
        }
    }

    void writeTimeStamps_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::newRow("local") << QDateTime::currentDateTime();
        QTest::newRow("fixed offset") << ExtensionDate::ParseTimeStampQOZ(QStringLiteral("2013-10-12T10:05:09+02:00"));
    }
    void writeTimeStamps()
    {
        QFETCH(QDateTime, when);
        QBENCHMARK {
            for (int i = 0; i < 100000; ++i)
                ExtensionDate::ISO8601TimeStampQOZ(when);
        }
    }

    void numberTexts()
    {
        QBENCHMARK {
            for (int i = 0; i < 100000; ++i)
                UniversalExtension::Double2StrQOZ(i * 1.25, true, -1);
        }
    }

    void decodeBytes()
    {
        const QByteArray utf8 = QByteArray("The Caf\xC3\xA9 on the Corner, Director's Cut");
        const QByteArray latin1 = QByteArray("The Caf\xE9 on the Corner, Director's Cut!");
        QBENCHMARK {
            for (int i = 0; i < 100000; ++i)
                UniversalExtension::EnsureUTF8EncodingQOZ(i % 2 ? utf8 : latin1);
        }
    }
};

QTEST_MAIN(BenchGeneralHelpers)
#include "bench_GeneralHelpers.moc"

#include "NSTaskQOZ.h"
#include "UniversalExtension.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestNSTaskQOZ : public QObject
{
    Q_OBJECT

private:
    const QString shell = QStringLiteral("/bin/sh");

private slots:
    void initTestCase()
    {
        if (!QFile::exists(shell))
            QSKIP("No POSIX shell to act as a tool");
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("result");
        QTest::addColumn<qint64>("code");
        QTest::newRow("silent success") << "exit 0" << "" << qint64(0);
        QTest::newRow("error text only, failing") << "printf oops >&2; exit 3" << "oops" << qint64(3);
        QTest::newRow("both streams, failing") << "printf out; printf err >&2; exit 3" << "out" << qint64(3);
        QTest::newRow("error text only, success") << "printf err >&2; exit 0" << "" << qint64(0);
        QTest::newRow("output") << "printf hello" << "hello" << qint64(0);
        QTest::newRow("killed") << "kill -9 $$" << "" << qint64(2);
    }
    void outcomes()
    {
        QFETCH(QString, script);
        QFETCH(QString, result);
        QFETCH(qint64, code);
        NSTaskQOZ task;
        task.Run(shell, {QStringLiteral("-c"), script}, false);
        QCOMPARE(task.Result, result);
        QCOMPARE(task.ErrorCode, code);
        QVERIFY(!task.HadError);
    }

    void missingTool()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no-such-tool"));
        NSTaskQOZ task;
        task.Run(path, {}, true);
        QCOMPARE(task.Result, QStringLiteral("Failed to execute the command was the tool was not found: ") + path);
        QCOMPARE(task.ErrorCode, qint64(-1));
        QVERIFY(task.HadError);
    }

    void toolThatCannotStart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("not-executable"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho hi\n");
        file.close();
        NSTaskQOZ task;
        task.Run(path, {}, true);
        QCOMPARE(task.ErrorCode, qint64(-1));
        QVERIFY(task.HadError);
        QVERIFY(task.Result.endsWith(QLatin1String("FailedToStart")));
    }

    void argumentsNeverReachAShell()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("marker"));
        const QString hostile = QStringLiteral("a b;$(touch ") + marker + QStringLiteral(")");
        NSTaskQOZ task;
        task.Run(shell, {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\""), QStringLiteral("tool"), hostile,
                         QStringLiteral("*")},
                 true);
        QCOMPARE(task.Result, hostile + QStringLiteral("|*|"));
        QVERIFY(!QFile::exists(marker));
    }

    void cleanUpUnifiesText()
    {
        const QString script = QStringLiteral("printf 'a\\r\\nb\\rc\\nd\\351'");
        NSTaskQOZ task;
        task.Run(shell, {QStringLiteral("-c"), script}, true);
        const QString eol = UniversalExtension::EndOfLineQOZ();
        QCOMPARE(task.Result, QStringLiteral("a") + eol + "b" + eol + "c" + eol + QStringLiteral("d\u00E9"));
        task.Run(shell, {QStringLiteral("-c"), QStringLiteral("printf 'a\\r\\nb\\rc'")}, false);
        QCOMPARE(task.Result, QStringLiteral("a\r\nb\rc"));
    }

    void sharedForms()
    {
        QString output = QStringLiteral("untouched");
        const QStringList args{QStringLiteral("-c"), QStringLiteral("printf done; exit 4")};
        QCOMPARE(NSTaskQOZ::Run(shell, args, output, true), qint64(4));
        QCOMPARE(output, QStringLiteral("done"));
        QCOMPARE(NSTaskQOZ::RunCode(shell, args, true), qint64(4));
    }
};

QTEST_MAIN(TestNSTaskQOZ)
#include "tst_NSTaskQOZ.moc"

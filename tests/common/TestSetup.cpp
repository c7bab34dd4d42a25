#include "TestSupport.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

QString TestSupport::buildPath(const QString& key)
{
    const QSettings paths(QCoreApplication::applicationDirPath() + QStringLiteral("/TestPaths.ini"), QSettings::IniFormat);
    const QString value = paths.value(key).toString();
    if (value.isEmpty())
        qFatal("TestPaths.ini next to the test program has no \"%s\": run CMake again", qPrintable(key));
    return value;
}

// Runs when a test program's application object is made: settings, caches and data go to the
// test locations, never to the user's.
static void stackhavenTestSetup()
{
    QStandardPaths::setTestModeEnabled(true);
}
Q_COREAPP_STARTUP_FUNCTION(stackhavenTestSetup)

int TestSupport::qExecShare(QObject* test, int argc, char** argv)
{
    if (argc < 4 || qstrcmp(argv[1], "--share") != 0)
        return QTest::qExec(test, argc, argv);
    const int share = QByteArray(argv[2]).toInt();
    const int shares = QByteArray(argv[3]).toInt();
    if (shares < 1 || share < 1 || share > shares) {
        qCritical("--share wants K N with 1 <= K <= N");
        return 1;
    }
    static const QSet<QByteArray> fixtures = {"initTestCase", "cleanupTestCase", "init", "cleanup"};
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    const QMetaObject* meta = test->metaObject();
    int index = 0;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QByteArray name = method.name();
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || fixtures.contains(name) || name.endsWith("_data"))
            continue;
        if (index++ % shares == share - 1)
            arguments.append(QString::fromLatin1(name));
    }
    // A share without functions would otherwise run them all.
    if (arguments.size() == 1)
        return 0;
    for (int i = 4; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return QTest::qExec(test, arguments);
}

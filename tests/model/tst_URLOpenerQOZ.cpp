// The system's opener behind URLOpenerQOZ, on a machine whose PATH holds a given set of openers:
// the answer is the system's, nothing is shown, and a refused scheme never reaches the system.
// The offscreen platform has no opener of its own, so that part runs in a child of this program on
// a display of its own (Xvfb), with the platform the desktop uses.

#include "CoreBasicUI.h"
#include "URLOpenerQOZ.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>

class tst_URLOpenerQOZ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answerIsTheSystemOpeners();
    void testOpenerRecordsOnce();

private:
    // The lines the stand-in opener was started with so far.
    QStringList recorded() const
    {
        QFile file(recordPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString recordPath() const { return scratch.filePath(QStringLiteral("opened.txt")); }

    QTemporaryDir scratch;
    QByteArray savedPath;
    QByteArray savedBrowser;
    int shown = 0;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_URLOpenerQOZ::init()
{
    QVERIFY(scratch.isValid());
    savedPath = qgetenv("PATH");
    savedBrowser = qgetenv("BROWSER");
    shown = 0;
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([this](const CoreBasicUI::MsgBoxMessage&) { ++shown; });
}

void tst_URLOpenerQOZ::cleanup()
{
    qputenv("PATH", savedPath);
    if (savedBrowser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", savedBrowser);
    URLOpenerQOZ::SetURLOpener({});
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
}

// With no opener on the machine nothing opens and the caller is told so; with one, the address and
// the file go to it, once each. A refused address never reaches it. No message either way.
void tst_URLOpenerQOZ::answerIsTheSystemOpeners()
{
    if (qEnvironmentVariableIsEmpty("STACKHAVEN_OPENER_CHILD")) {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb is needed (scripts/deps.sh installs it).");
        QProcess xvfb;
        xvfb.setProgram(QStringLiteral("Xvfb"));
        xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
        xvfb.start();
        QVERIFY(xvfb.waitForStarted());
        const auto stopXvfb = qScopeGuard([&xvfb] {
            xvfb.terminate();
            xvfb.waitForFinished(5000);
        });
        QTRY_VERIFY_WITH_TIMEOUT(xvfb.canReadLine() || xvfb.state() != QProcess::Running, 60000);
        const QString number = QString::fromLatin1(xvfb.readLine()).trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb did not start");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STACKHAVEN_OPENER_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + number);
        // No desktop of a known kind: the opener is what PATH offers.
        environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        environment.remove(QStringLiteral("DESKTOP_SESSION"));
        environment.remove(QStringLiteral("DEFAULT_BROWSER"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("tst_URLOpenerQOZ"), QStringLiteral("answerIsTheSystemOpeners")});
        QVERIFY(child.waitForFinished(120000));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : tst_URLOpenerQOZ::answerIsTheSystemOpeners()"), output.constData());
        return;
    }
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    URLOpenerQOZ::SetURLOpener({});
    const QString none = scratch.filePath(QStringLiteral("none"));
    const QString some = scratch.filePath(QStringLiteral("some"));
    QVERIFY(QDir().mkpath(none) && QDir().mkpath(some));
    const QString page = scratch.filePath(QStringLiteral("page.html"));
    QFile file(page);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    qunsetenv("BROWSER");
    qputenv("PATH", QFile::encodeName(none));
    const QUrl address(QStringLiteral("https://example.invalid/help"));
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(address));
    QVERIFY(!URLOpenerQOZ::OpenLocalFileQOZ(page));

    // The system's opener, standing in: it writes down what it was asked to open.
    QFile opener(some + QStringLiteral("/xdg-open"));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + QFile::encodeName(recordPath()) + "\"\n");
    opener.close();
    QVERIFY(opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("PATH", QFile::encodeName(some) + ":/usr/bin:/bin");
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("javascript:alert(1)"))));
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("file:///etc/passwd"))));
    QVERIFY(URLOpenerQOZ::OpenURLQOZ(address));
    QTRY_COMPARE(recorded(), QStringList{address.toString()});
    QVERIFY(URLOpenerQOZ::OpenLocalFileQOZ(page));
    QTRY_COMPARE(recorded(), (QStringList{address.toString(), QUrl::fromLocalFile(page).toString()}));
    QCOMPARE(shown, 0);
}

// A test's opener takes each address once, and is told it took it.
void tst_URLOpenerQOZ::testOpenerRecordsOnce()
{
    QList<QUrl> opened;
    URLOpenerQOZ::SetURLOpener([&opened](const QUrl& url) { opened.append(url); });
    qputenv("PATH", QFile::encodeName(scratch.path()));
    const QUrl address(QStringLiteral("mailto:someone@example.invalid"));
    QVERIFY(URLOpenerQOZ::OpenURLQOZ(address));
    QVERIFY(!URLOpenerQOZ::OpenURLQOZ(QUrl(QStringLiteral("javascript:alert(1)"))));
    QCOMPARE(opened, QList<QUrl>{address});
    QCOMPARE(shown, 0);
}

QTEST_MAIN(tst_URLOpenerQOZ)
#include "tst_URLOpenerQOZ.moc"

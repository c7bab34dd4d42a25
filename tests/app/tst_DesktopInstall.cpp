#include "TestSupport.h"
#include "ProjectImagesWidgets.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

// Installs the built program into a temporary prefix with cmake --install and checks what the
// desktop needs to hand it documents and "stackhaven://" links: the desktop entry (checked by
// desktop-file-validate), the document type (compiled by update-mime-database) and the icon, and
// that the installed command finds the program's support files; the program's own icon beside the
// built and the installed program.
class tst_DesktopInstall : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char* tool : {"desktop-file-validate", "update-mime-database"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is needed (scripts/deps.sh installs it).").arg(QLatin1String(tool))));
        QVERIFY(prefix.isValid());
        const QByteArray output = installInto(prefix.path());
        QVERIFY2(!output.isNull(), output.constData());
    }

    void desktopEntryIsValid()
    {
        const QString entry = prefix.filePath(QStringLiteral("share/applications/stackhaven.desktop"));
        QVERIFY(QFileInfo::exists(entry));
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray output = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());

        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        // The command by its full path: the desktop finds it whatever PATH holds.
        QVERIFY(lines.contains(QStringLiteral("Exec=%1/bin/stackhaven %U").arg(prefix.path())));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-stackhaven-library;x-scheme-handler/stackhaven;")));
        QVERIFY(lines.contains(QStringLiteral("Icon=stackhaven")));
    }

    void execNamesTheInstalledCommand_data()
    {
        QTest::addColumn<QString>("folder");  // the prefix, below a temporary folder
        QTest::addColumn<bool>("staged");     // installed with DESTDIR, the prefix then /usr
        QTest::addColumn<QString>("exec");    // the line written; %1 is the temporary folder
        QTest::addColumn<bool>("launched");   // launched through GLib as the desktop does
        QTest::newRow("staged under DESTDIR") << "" << true << "Exec=/usr/bin/stackhaven %U" << false;
        QTest::newRow("prefix with a space") << "My Apps" << false << "Exec=\"%1/My Apps/bin/stackhaven\" %U" << true;
        // Inside the quotes $, ` and " take a backslash, which the file itself doubles.
        QTest::newRow("prefix with reserved characters")
            << "it's $HOME `x` \"q\" (a&b)" << false
            << "Exec=\"%1/it's \\\\$HOME \\\\`x\\\\` \\\\\"q\\\\\" (a&b)/bin/stackhaven\" %U" << true;
        // A literal % is doubled (GLib looks for the doubled path and does not launch it).
        QTest::newRow("prefix with a percent sign") << "50%" << false << "Exec=%1/50%%/bin/stackhaven %U" << false;
    }

    // The installed entry names the command where the install put it, by the prefix given to the
    // install (never the staging folder), quoted so that the desktop reads the path back whole:
    // the entry validates, is listed in the install manifest, and launches that command.
    void execNamesTheInstalledCommand()
    {
        QFETCH(QString, folder);
        QFETCH(bool, staged);
        QFETCH(QString, exec);
        QFETCH(bool, launched);
        QTemporaryDir temporary;
        QVERIFY(temporary.isValid());
        const QString stage = temporary.filePath(QStringLiteral("stage"));
        const QString installPrefix = staged ? QStringLiteral("/usr") : temporary.filePath(folder);
        const QByteArray output = installInto(installPrefix, staged ? stage : QString());
        QVERIFY2(!output.isNull(), output.constData());
        const QString root = staged ? stage + installPrefix : installPrefix;
        const QString entry = root + QStringLiteral("/share/applications/stackhaven.desktop");
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        QStringList execLines = lines.filter(QRegularExpression(QStringLiteral("^Exec=")));
        QCOMPARE(execLines, QStringList{exec.contains(QLatin1String("%1")) ? exec.arg(temporary.path()) : exec});
        QVERIFY(QFileInfo(root + QStringLiteral("/bin/stackhaven")).isExecutable());

        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {entry});
        QVERIFY(validate.waitForFinished(30000));
        const QByteArray complaints = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && complaints.trimmed().isEmpty(), complaints.constData());

        QFile manifest(TestSupport::buildPath(QStringLiteral("builddir")) + QStringLiteral("/install_manifest.txt"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // The manifest names the installed files as the installed program sees them.
        const QString listed = installPrefix + QStringLiteral("/share/applications/stackhaven.desktop");
        QVERIFY(QString::fromUtf8(manifest.readAll()).split(QLatin1Char('\n')).contains(listed));
        if (!launched)
            return;

        // Launched as the desktop launches it, the entry runs the installed command with the link:
        // a stand-in in its place records what it was started as.
        const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        if (gio.isEmpty())
            QSKIP("gio is needed to launch the entry (scripts/deps.sh installs it).");
        const QString command = installPrefix + QStringLiteral("/bin/stackhaven");
        const QString record = temporary.filePath(QStringLiteral("started.txt"));
        QVERIFY(QFile::remove(command));
        QFile standIn(command);
        QVERIFY(standIn.open(QIODevice::WriteOnly));
        standIn.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$STACKHAVEN_TEST_RECORD.part\"\n"
                      "mv \"$STACKHAVEN_TEST_RECORD.part\" \"$STACKHAVEN_TEST_RECORD\"\n");
        standIn.close();
        QVERIFY(standIn.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess launch;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STACKHAVEN_TEST_RECORD"), record);
        // Not found by name: the entry alone says where the command is.
        environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
        launch.setProcessEnvironment(environment);
        launch.setProcessChannelMode(QProcess::MergedChannels);
        const QString link = QStringLiteral("stackhaven://command=newlibrary");
        launch.start(gio, {QStringLiteral("launch"), entry, link});
        QVERIFY(launch.waitForFinished(30000));
        QVERIFY2(launch.exitCode() == 0, launch.readAll().constData());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 30000);
        QFile started(record);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(started.readAll()), command + QLatin1Char('\n') + link + QLatin1Char('\n'));
    }

    void documentTypeIsKnown()
    {
        const QString mime = prefix.filePath(QStringLiteral("share/mime"));
        QVERIFY(QFileInfo::exists(mime + QStringLiteral("/packages/stackhaven.xml")));
        QProcess update;
        update.setProcessChannelMode(QProcess::MergedChannels);
        update.start(QStringLiteral("update-mime-database"), {mime});
        QVERIFY(update.waitForFinished(60000));
        QVERIFY2(update.exitCode() == 0, update.readAll().constData());
        QFile globs(mime + QStringLiteral("/globs2"));
        QVERIFY(globs.open(QIODevice::ReadOnly));
        const QByteArray text = globs.readAll();
        QVERIFY2(text.contains("application/x-stackhaven-library:*.tk3"), text.constData());
    }

    void iconsAreInstalled_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("program") << "share/icons/hicolor/scalable/apps/stackhaven.svg";
        QTest::newRow("document type") << "share/icons/hicolor/scalable/mimetypes/application-x-stackhaven-library.svg";
    }

    void iconsAreInstalled()
    {
        QFETCH(QString, path);
        QFile icon(prefix.filePath(path));
        QVERIFY(icon.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&icon);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    // The command in bin is the program, with the support files its start-up checks beside it.
    void commandFindsItsSupportFiles()
    {
        const QFileInfo command(prefix.filePath(QStringLiteral("bin/stackhaven")));
        QVERIFY(command.exists());
        const QFileInfo program(command.canonicalFilePath());
        QVERIFY(program.isExecutable());
        QVERIFY(program.absolutePath() != command.absolutePath());
        const QDir resources(program.absolutePath() + QStringLiteral("/Resources"));
        QFile inventory(resources.filePath(QStringLiteral("ResourceInventory.txt")));
        QVERIFY(inventory.open(QIODevice::ReadOnly));
        const QStringList names = QString::fromUtf8(inventory.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QVERIFY2(QFileInfo::exists(resources.filePath(name)), qPrintable(name));
    }

    void programIconStandsBesideTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("built") << TestSupport::buildPath(QStringLiteral("program"));
        QTest::newRow("installed") << QFileInfo(prefix.filePath(QStringLiteral("bin/stackhaven"))).canonicalFilePath();
    }

    // The program's icon (the About window, message boxes and prompts show it) is read from
    // "images" beside the executable, at 64 pixels and at twice that.
    void programIconStandsBesideTheProgram()
    {
        QFETCH(QString, program);
        QVERIFY(QFileInfo(program).isExecutable());
        const QString images = QFileInfo(program).absolutePath() + QStringLiteral("/images");
        QCOMPARE(QImage(images + QStringLiteral("/picAppIcon.png")).size(), QSize(64, 64));
        QCOMPARE(QImage(images + QStringLiteral("/picAppIcon@2x.png")).size(), QSize(128, 128));
        ProjectImages::SetImageFolderQOZ(images);
        const auto restore = qScopeGuard([] { ProjectImages::SetImageFolderQOZ(QString()); });
        QCOMPARE(ProjectImages::picAppIcon().size(), QSize(64, 64));
        QCOMPARE(ProjectImages::picAppIcon2x().size(), QSize(128, 128));
        // The icon is drawn, not an empty square.
        const QImage icon = ProjectImages::picAppIcon();
        QVERIFY(qAlpha(icon.pixel(32, 32)) == 255 && icon.pixel(32, 32) != icon.pixel(12, 12));
    }

private:
    // Runs cmake --install of the build into the prefix (staged below destDir when one is given):
    // its output, or a null array with the output as its error text.
    static QByteArray installInto(const QString& installPrefix, const QString& destDir = QString())
    {
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (destDir.isEmpty())
            environment.remove(QStringLiteral("DESTDIR"));
        else
            environment.insert(QStringLiteral("DESTDIR"), destDir);
        install.setProcessEnvironment(environment);
        install.start(TestSupport::buildPath(QStringLiteral("cmake")),
                      {QStringLiteral("--install"), TestSupport::buildPath(QStringLiteral("builddir")),
                       QStringLiteral("--prefix"), installPrefix});
        if (!install.waitForFinished(120000))
            return QByteArray();
        const QByteArray output = install.readAll();
        if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0) {
            qWarning().noquote() << output;
            return QByteArray();
        }
        return output.isNull() ? QByteArray("") : output;
    }

    QTemporaryDir prefix;
};

QTEST_MAIN(tst_DesktopInstall)
#include "tst_DesktopInstall.moc"

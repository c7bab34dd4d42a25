#include "TestSupport.h"
#include "ProjectImagesWidgets.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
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
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(TestSupport::buildPath(QStringLiteral("cmake")),
                      {QStringLiteral("--install"), TestSupport::buildPath(QStringLiteral("builddir")), QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(120000));
        const QByteArray output = install.readAll();
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0, output.constData());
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
        QVERIFY(lines.contains(QStringLiteral("Exec=stackhaven %U")));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-stackhaven-library;x-scheme-handler/stackhaven;")));
        QVERIFY(lines.contains(QStringLiteral("Icon=stackhaven")));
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
    QTemporaryDir prefix;
};

QTEST_MAIN(tst_DesktopInstall)
#include "tst_DesktopInstall.moc"

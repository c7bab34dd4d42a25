#include "ImportHost.h"
#include "ccImportApplications.h"
#include "wndImport.h"

#include "Bounded.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "PictureFixtures.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <time.h>

namespace {

class FakeLibrary : public QWidget, public ImportHost
{
public:
    LibraryDocument document;
    QWidget* ImportHostWindow() override { return this; }
    LibraryDocument& ImportHostDocument() override { return document; }
    void ImportHostMassiveUpdate(bool, bool, bool) override {}
    void ImportHostSetContentsChanged(bool) override {}
};

// Files by their path in a test's folder, and their bytes.
using IconFiles = QMap<QString, QByteArray>;

// The process's peak resident memory so far, in bytes; 0 when unknown.
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The processor time the process has used so far, in milliseconds.
qint64 processorMsSoFar()
{
    struct timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

class tst_ccImportApplications : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void foundFolderEnablesImportForGood();
    void checkBoxWritesItsSettingOnlyWhenClicked();
    void importMakesSoftwareItemsWithIcons();
    void iconsAreReadByThePictureRules_data();
    void iconsAreReadByThePictureRules();

private:
    void writeEntry(const QString& name, const QString& body);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QPointer<wndImport> window;
    ccImportApplications* pane = nullptr;
    QString applications;
    QByteArray previousDataDirs;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_ccImportApplications::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CorePreferences::Load();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });
    // The system's data folders are the test's own, without an "applications" folder at first.
    previousDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", dir->filePath(QStringLiteral("share")).toUtf8());
    applications = dir->filePath(QStringLiteral("share/applications"));
    QDir(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)).removeRecursively();
    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem()));
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(3);
    pane = static_cast<ccImportApplications*>(window->myImportApplications);
    QCOMPARE(window->panMain->currentWidget(), pane);
}

void tst_ccImportApplications::cleanup()
{
    delete window.data();
    qputenv("XDG_DATA_DIRS", previousDataDirs);
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

void tst_ccImportApplications::writeEntry(const QString& name, const QString& body)
{
    QVERIFY(QDir().mkpath(applications));
    QFile file(applications + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body.toUtf8());
}

void tst_ccImportApplications::foundFolderEnablesImportForGood()
{
    QCOMPARE(pane->lblAppsDetect->text(), QStringLiteral("Stackhaven could not find the Applications folder on this computer."));
    QVERIFY(!pane->btnImportApps->isEnabled());
    QVERIFY(pane->AppsFolder.isEmpty());

    QVERIFY(QDir().mkpath(applications));
    window->ChangeTitle(3);
    QCOMPARE(pane->lblAppsDetect->text(), QStringLiteral("Stackhaven has detected an Applications folder on this computer."));
    QVERIFY(pane->btnImportApps->isEnabled());
    QVERIFY(pane->btnImportApps->isDefault());
    QCOMPARE(pane->AppsFolder, QList<FolderItem>{FolderItem(applications)});

    // Not found again: only the folder list changes.
    QVERIFY(QDir(applications).removeRecursively());
    pane->ConfigureControls();
    QVERIFY(pane->AppsFolder.isEmpty());
    QVERIFY(pane->btnImportApps->isEnabled());
    QCOMPARE(pane->lblAppsDetect->text(), QStringLiteral("Stackhaven has detected an Applications folder on this computer."));
}

void tst_ccImportApplications::checkBoxWritesItsSettingOnlyWhenClicked()
{
    const QString key = QStringLiteral("ImportSoftwareIgnoreDuplicates");
    QVERIFY(pane->chkAppsIgnoreDuplicates->isChecked());
    CorePreferences::SetPrefsValue(key, false, false);
    pane->ConfigureControls();
    QVERIFY(!pane->chkAppsIgnoreDuplicates->isChecked());
    QVERIFY(!CorePreferences::GetPrefsBoolValue(key));
    pane->chkAppsIgnoreDuplicates->click();
    QVERIFY(CorePreferences::GetPrefsBoolValue(key));
}

void tst_ccImportApplications::importMakesSoftwareItemsWithIcons()
{
    QImage icon(64, 64, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QString iconPath = dir->filePath(QStringLiteral("viewer.png"));
    QVERIFY(icon.save(iconPath));
    writeEntry(QStringLiteral("viewer.desktop"), QStringLiteral("[Desktop Entry]\nName=Picture Viewer\nIcon=%1\n").arg(iconPath));
    writeEntry(QStringLiteral("editor.desktop"), QStringLiteral("[Desktop Entry]\nName=Editor\nIcon=no-such-icon-anywhere\n"));
    writeEntry(QStringLiteral("notes.desktop"), QStringLiteral("[Desktop Entry]\nName=Notes\n"));
    // The library holds the program "Editor" and a book called "Notes".
    auto program = std::make_shared<TK3Record>(TK3Record::KindSoftware);
    program->Title = QStringLiteral("Editor");
    program->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(program);
    auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->Title = QStringLiteral("Notes");
    book->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(book);

    window->ChangeTitle(3);
    QVERIFY(pane->btnImportApps->isEnabled());
    pane->btnImportApps->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);

    const auto& items = library->document.xInventoryItems();
    QCOMPARE(items.size(), 4);
    QStringList titles;
    for (qsizetype i = 2; i < items.size(); ++i) {
        const auto& item = items.at(i);
        titles << item->Title;
        QCOMPARE(item->RecordType, qint64(TK3Record::KindSoftware));
        QVERIFY(item->WasLastImport);
        QVERIFY(item->LinkToFile);
        const QImage picture = item->ProductImage.image();
        if (item->Title == QLatin1String("Picture Viewer")) {
            QCOMPARE(picture.size(), QSize(32, 32));
            QCOMPARE(picture.pixelColor(16, 16), QColor(Qt::red));
        } else {
            QVERIFY(picture.isNull());
        }
    }
    titles.sort();
    QCOMPARE(titles, (QStringList{QStringLiteral("Notes"), QStringLiteral("Picture Viewer")}));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("1 program was already in the library.|")), qPrintable(messages.first()));
}

void tst_ccImportApplications::iconsAreReadByThePictureRules_data()
{
    // The files the row writes, by their path in the test's folder: "icons" is the icon theme
    // folder, which holds the theme "hicolor", and "fallback" the folder of icons outside themes.
    QTest::addColumn<IconFiles>("files");
    // The desktop entry's Icon= value; "%1" stands for the test's folder.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("theme"); // the current icon theme
    QTest::addColumn<QSize>("size"); // invalid: no picture
    QTest::addColumn<int>("boundMB"); // the memory the read may take beyond this process's
    QTest::addColumn<int>("riseMB");  // when not 0, the most the peak resident memory may rise
    QTest::addColumn<int>("processorMs"); // when not 0, the most processor time the read may take

    const QImage dot = PictureFixtures::banded(1, 1);
    const QByteArray mng16 = PictureFixtures::named(QStringLiteral("mng")).bytes;
    const QByteArray mngOf16000 = PictureFixtures::mngOfAJngDeclaring(16000);
    const auto png = [](int side) { return PictureFixtures::encode(PictureFixtures::banded(side, side), "png"); };
    const QString inTheme = QStringLiteral("icons/hicolor/32x32/apps/harbor-viewer.png");
    const QString inFallback = QStringLiteral("fallback/harbor-viewer.png");
    const QString name = QStringLiteral("harbor-viewer");
    const QSize none;
    const QSize s16(16, 16);
    const QSize s32(32, 32);
    const auto row = [](const char* name, const IconFiles& files, const QString& icon, const QSize& size, int boundMB = 256,
                        int riseMB = 0, int processorMs = 0, const QString& theme = QStringLiteral("hicolor")) {
        QTest::newRow(name) << files << icon << theme << size << boundMB << riseMB << processorMs;
    };
    const auto path = [](const QString& file) { return QStringLiteral("%1/by path/") + file; };
    const auto at = [](const QString& file) { return QStringLiteral("by path/") + file; };

    // Formats and files no road here decodes.
    row("a 16 x 16 mng as .mng by path", {{at("icon.mng"), mng16}}, path("icon.mng"), none);
    row("a 16 x 16 mng as .png by path", {{at("icon.png"), mng16}}, path("icon.png"), none);
    row("a 16 x 16 mng as .mng by theme name", {{QStringLiteral("icons/hicolor/32x32/apps/harbor-viewer.mng"), mng16}},
        name, none);
    row("a 16 x 16 mng as .png by theme name", {{inTheme, mng16}}, name, none);
    row("a 16 x 16 mng as .mng by fallback folder", {{QStringLiteral("fallback/harbor-viewer.mng"), mng16}}, name,
        none);
    row("a 16 x 16 mng as .png by fallback folder", {{inFallback, mng16}}, name, none);
    row("an mng declaring 16000 x 16000 by path", {{at("icon.mng"), mngOf16000}}, path("icon.mng"), none, 256, 64);
    row("an mng declaring 16000 x 16000 by theme name", {{inTheme, mngOf16000}}, name, none, 256, 64);
    row("an mng declaring 16000 x 16000 by fallback folder", {{inFallback, mngOf16000}}, name, none, 256, 64);
    row("an icns of one entry and 100000 empty ones by path",
        {{at("icon.icns"), PictureFixtures::icnsOfEmptyEntries(100000)}}, path("icon.icns"), none, 256, 0, 100);
    row("an icns declaring less than it holds by path",
        {{at("icon.icns"), PictureFixtures::icnsPastItsDeclaredEnd(20000)}}, path("icon.icns"), none, 256, 0, 100);

    // Icons taken, at their size within 32 x 32.
    row("a 16 x 16 png by path", {{at("icon.png"), png(16)}}, path("icon.png"), s16);
    row("a 48 x 48 ico by path",
        {{at("icon.ico"), PictureFixtures::encode(PictureFixtures::banded(48, 48), "ico")}}, path("icon.ico"), s32);
    row("a 64 x 64 png by path", {{at("icon.png"), png(64)}}, path("icon.png"), s32);
    row("an icns of one entry by path", {{at("icon.icns"), PictureFixtures::icnsOfEmptyEntries(0)}}, path("icon.icns"),
        s16);
    row("an icns of 256 headers by path", {{at("icon.icns"), PictureFixtures::icnsOfEmptyEntries(255)}},
        path("icon.icns"), s16);
    row("a 16 x 16 icns of Qt's by path",
        {{at("icon.icns"), PictureFixtures::encode(PictureFixtures::banded(16, 16), "icns")}}, path("icon.icns"), s16);
    row("a gif of a 4000 x 4000 screen holding 12 frames of 1 x 1 by path",
        {{at("icon.gif"), PictureFixtures::gifOnScreen(dot, 4000, 4000, 0, 0, 12)}}, path("icon.gif"), s32, 250);
    row("a 32 x 32 png by theme name", {{inTheme, png(32)}}, name, s32);
    row("a png only at 48 x 48 by theme name", {{QStringLiteral("icons/hicolor/48x48/apps/harbor-viewer.png"), png(48)}},
        name, s32);
    row("a png at 16 x 16 listed first and at 32 x 32 by theme name",
        {{QStringLiteral("icons/hicolor/16x16/apps/harbor-viewer.png"), png(16)}, {inTheme, png(32)}}, name, s32);
    row("a 32 x 32 png by fallback folder", {{inFallback, png(32)}}, name, s32);
    // The themes the current one inherits are searched before hicolor.
    const QByteArray inheritsDock = "[Icon Theme]\nInherits=dock\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n";
    const QByteArray dock = "[Icon Theme]\nDirectories=32x32/apps\n\n[32x32/apps]\nSize=32\n";
    row("a png of an inherited theme before hicolor's by theme name",
        {{QStringLiteral("icons/harbor/index.theme"), inheritsDock}, {QStringLiteral("icons/dock/index.theme"), dock},
         {QStringLiteral("icons/dock/32x32/apps/harbor-viewer.png"), png(16)}, {inTheme, png(32)}},
        name, s16, 256, 0, 0, QStringLiteral("harbor"));

    // Nothing found.
    row("no such file by path", {{inTheme, png(32)}}, path("icon.png"), none);
    row("no such name", {{inTheme, png(32)}}, QStringLiteral("quay-keeper"), none);
    row("a relative path", {{inTheme, png(32)}}, QStringLiteral("32x32/apps/harbor-viewer.png"), none);
    row("no icon", {{inTheme, png(32)}}, QString(), none);
}

// A program's icon, named by a path or by a name in the icon themes, is found without decoding
// anything and then read as any picture from outside: no format or file refused there becomes the
// item's picture, and none costs more than its bytes hold.
void tst_ccImportApplications::iconsAreReadByThePictureRules()
{
    QFETCH(IconFiles, files);
    QFETCH(QString, icon);
    QFETCH(QString, theme);
    QFETCH(QSize, size);
    QFETCH(int, boundMB);
    QFETCH(int, riseMB);
    QFETCH(int, processorMs);
    const auto write = [this](const QString& path, const QByteArray& bytes) {
        const QString full = dir->filePath(path);
        QFile file(full);
        return QDir().mkpath(QFileInfo(full).path()) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(QStringLiteral("icons/hicolor/index.theme"),
                  "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,32x32/apps,48x48/apps\n\n"
                  "[16x16/apps]\nSize=16\nType=Threshold\n\n[32x32/apps]\nSize=32\nType=Threshold\n\n"
                  "[48x48/apps]\nSize=48\nType=Threshold\n"));
    QVERIFY(QDir().mkpath(dir->filePath(QStringLiteral("fallback"))));
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        QVERIFY(write(file.key(), file.value()));
    if (icon.contains(QLatin1String("%1")))
        icon = icon.arg(dir->path());

    // A reader asked to set aside more than the bound lets it take says so.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("out of memory|insufficient memory"),
                                            QRegularExpression::CaseInsensitiveOption));
    // Qt's pool of threads is the parent's alone: none may be left in it for the child to wait on.
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(TestSupport::RunBounded(
        [&] {
            QIcon::setThemeName(theme);
            QIcon::setThemeSearchPaths({dir->filePath(QStringLiteral("icons"))});
            QIcon::setFallbackSearchPaths({dir->filePath(QStringLiteral("fallback"))});
            const qint64 peakBefore = peakResident();
            const qint64 processorBefore = processorMsSoFar();
            const QImage picture = ccImportApplications::IconImage(icon);
            const qint64 tookMs = processorMsSoFar() - processorBefore;
            const qint64 rise = peakResident() - peakBefore;
            QCOMPARE(picture.isNull() ? QSize() : picture.size(), size);
            if (riseMB > 0)
                QVERIFY2(rise < (qint64(riseMB) << 20),
                         qPrintable(QStringLiteral("the peak resident memory rose by %1 MB").arg(rise >> 20)));
            if (processorMs > 0)
                QVERIFY2(tookMs < TestSupport::TimeBound(processorMs),
                         qPrintable(QStringLiteral("the read took %1 ms of processor time").arg(tookMs)));
        },
        TestSupport::Bounds{30, qint64(64) << 20, qint64(boundMB) << 20}));
}

QTEST_MAIN(tst_ccImportApplications)
#include "tst_ccImportApplications.moc"

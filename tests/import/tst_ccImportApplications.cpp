#include "ImportHost.h"
#include "ccImportApplications.h"
#include "wndImport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "SmartFolderItemQOZ.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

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

QTEST_MAIN(tst_ccImportApplications)
#include "tst_ccImportApplications.moc"

#include "AlertCanvas.h"
#include "ImportHost.h"
#include "ccImportiTunes.h"
#include "wndImport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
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

// Answers the open dialog with a fixed file (null: cancel) and keeps the request.
class AnsweringPresenter : public FileDialogPresenter
{
public:
    FolderItem answer;
    FileDialogRequest request;
    int shown = 0;
    QList<FolderItem> showDialog(const FileDialogRequest& r) override
    {
        request = r;
        ++shown;
        return answer.isNull() ? QList<FolderItem>() : QList<FolderItem>{answer};
    }
};

QString track(const QString& album, const QString& artist, const QString& name)
{
    return QStringLiteral("<dict><key>Name</key><string>%1</string><key>Album</key><string>%2</string>"
                          "<key>Artist</key><string>%3</string></dict>")
        .arg(name, album, artist);
}

} // namespace

class tst_ccImportiTunes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void missingFileShowsTheHintUntilTheFileIsThere();
    void locatingAFileEnablesImport();
    void checkBoxesWriteTheirSettingOnlyWhenClicked();
    void importTakesTheAlbumsOverWithoutWaitingForThePollTimer();

private:
    bool missingGroupShown() const;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QPointer<wndImport> window;
    ccImportiTunes* pane = nullptr;
    QString tunesFolder;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
};

void tst_ccImportiTunes::init()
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
    // The test's own home: its Music folder starts without an "iTunes" folder.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    QVERIFY(!music.isEmpty());
    tunesFolder = music + QStringLiteral("/iTunes");
    QDir(tunesFolder).removeRecursively();
    QVERIFY(QDir().mkpath(music));
    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem()));
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(2);
    pane = static_cast<ccImportiTunes*>(window->myImportiTunes);
    QCOMPARE(window->panMain->currentWidget(), pane);
}

void tst_ccImportiTunes::cleanup()
{
    delete window.data();
    QDir(tunesFolder).removeRecursively();
    if (previousDialogs)
        FileDialogPresenter::install(previousDialogs);
    previousDialogs.reset();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

bool tst_ccImportiTunes::missingGroupShown() const
{
    const bool shown = pane->lblXMLInfo->isVisibleTo(pane);
    // The group shows and hides as one, and Import is enabled exactly when it is hidden.
    if (pane->sepTunes->isVisibleTo(pane) != shown || pane->cvsTunesXMLAlert->isVisibleTo(pane) != shown
        || pane->btnLocateTunes->isVisibleTo(pane) != shown || pane->btnImportTunes->isEnabled() == shown)
        return !shown; // inconsistent: fail either expectation
    return shown;
}

void tst_ccImportiTunes::missingFileShowsTheHintUntilTheFileIsThere()
{
    // No "iTunes" folder: nothing to point at yet.
    QVERIFY(missingGroupShown());
    QVERIFY(pane->TunesDB.isNull());
    QVERIFY(pane->cvsTunesAlert->isVisibleTo(pane));
    QVERIFY(pane->lblSmallInfo->isVisibleTo(pane));

    QVERIFY(QDir().mkpath(tunesFolder));
    pane->ConfigureControls();
    QVERIFY(missingGroupShown());
    QCOMPARE(pane->TunesDB.path(), tunesFolder + QStringLiteral("/iTunes Music Library.xml"));

    QFile file(pane->TunesDB.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    window->ChangeTitle(3);
    window->ChangeTitle(2);
    QVERIFY(!missingGroupShown());
    QVERIFY(pane->btnImportTunes->isDefault());

    // Gone again: the hint comes back, the file is still the one looked for.
    QVERIFY(QFile::remove(pane->TunesDB.path()));
    pane->ConfigureControls();
    QVERIFY(missingGroupShown());
}

void tst_ccImportiTunes::locatingAFileEnablesImport()
{
    auto dialogs = std::make_shared<AnsweringPresenter>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    QVERIFY(QDir().mkpath(tunesFolder));

    pane->btnLocateTunes_Action(); // cancelled
    QCOMPARE(dialogs->shown, 1);
    QCOMPARE(dialogs->request.title, QStringLiteral("Locate iTunes Database"));
    QCOMPARE(dialogs->request.prompt, QStringLiteral("Usually called iTunes Music Library.xml in Music/iTunes/"));
    QCOMPARE(dialogs->request.initialDirectory.path(), tunesFolder);
    QVERIFY(dialogs->request.filter.isEmpty());
    QVERIFY(missingGroupShown());

    // Any file will do.
    const QString other = dir->filePath(QStringLiteral("exported library.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    dialogs->answer = FolderItem(other);
    pane->btnLocateTunes_Action();
    QCOMPARE(pane->TunesDB.path(), other);
    QVERIFY(!missingGroupShown());
    // The located file stays chosen when the page is shown again.
    window->ChangeTitle(2);
    QCOMPARE(pane->TunesDB.path(), other);
}

void tst_ccImportiTunes::checkBoxesWriteTheirSettingOnlyWhenClicked()
{
    const QString duplicates = QStringLiteral("ImportTunesIgnoreDuplicates");
    const QString artwork = QStringLiteral("ImportTunesIncludeImages");
    // Defaults: both on; loading them writes nothing.
    QVERIFY(pane->chkTunesIgnoreDuplicates->isChecked());
    QVERIFY(pane->chkTunesImportImages->isChecked());
    QVERIFY(!pane->chkTunesImportImages->isEnabled());
    CorePreferences::SetPrefsValue(duplicates, false, false);
    pane->ConfigureControls();
    QVERIFY(!pane->chkTunesIgnoreDuplicates->isChecked());
    QVERIFY(!CorePreferences::GetPrefsBoolValue(duplicates));

    pane->chkTunesIgnoreDuplicates->click();
    QVERIFY(CorePreferences::GetPrefsBoolValue(duplicates));
    pane->chkTunesIgnoreDuplicates->click();
    QVERIFY(!CorePreferences::GetPrefsBoolValue(duplicates));
    QVERIFY(CorePreferences::GetPrefsBoolValue(artwork));
}

void tst_ccImportiTunes::importTakesTheAlbumsOverWithoutWaitingForThePollTimer()
{
    // The library holds "First Album" as an album and "Second Album" as a book.
    auto album = std::make_shared<TK3Record>(TK3Record::KindMusic);
    album->Title = QStringLiteral("First Album");
    album->EditMusic().z_MusicArtist = QStringLiteral("Some Band");
    album->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(album);
    auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
    book->Title = QStringLiteral("Second Album");
    book->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(book);

    QString tracks;
    for (int i = 0; i < 200; ++i)
        tracks += track(i % 2 ? QStringLiteral("first album") : QStringLiteral("Second Album"),
                        i % 2 ? QStringLiteral("some band") : QString(), QString::number(i));
    QVERIFY(QDir().mkpath(tunesFolder));
    QFile file(tunesFolder + QStringLiteral("/iTunes Music Library.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<plist version=\"1.0\"><dict><key>Tracks</key><array>%1</array></dict></plist>").arg(tracks).toUtf8());
    file.close();
    window->ChangeTitle(2);
    QVERIFY(pane->btnImportTunes->isEnabled());

    pane->btnImportTunes->click();
    QCOMPARE(pane->panMain->currentIndex(), 1);
    // Every track is one hand-over: with the poll timer slowed to once an hour, the import still
    // ends because the worker wakes the page whenever it pauses.
    pane->tmrCheckThreadFinished->setInterval(3600 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);

    const auto& items = library->document.xInventoryItems();
    QCOMPARE(items.size(), 3);
    const auto& imported = items.last();
    QCOMPARE(imported->Title, QStringLiteral("Second Album"));
    QCOMPARE(imported->RecordType, qint64(TK3Record::KindMusic));
    QCOMPARE(imported->z_MusicTracks.size(), 100);
    QVERIFY(imported->WasLastImport);
    QVERIFY(!imported->UniqueID.isEmpty());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith(QLatin1String("1 album was already in the library.|")), qPrintable(messages.first()));
}

QTEST_MAIN(tst_ccImportiTunes)
#include "tst_ccImportiTunes.moc"

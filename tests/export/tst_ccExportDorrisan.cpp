// The Dorrisan page of the export window: its boxes and settings, and an export run from it.

#include "ExportHost.h"
#include "ThreadExportDorrisan.h"
#include "ccExportDorrisan.h"
#include "wndExport.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class FakeLibrary : public QWidget, public ExportHost
{
public:
    LibraryContents contents;
    QList<std::shared_ptr<TK3Record>> selection;

    QWidget* ExportHostWindow() override { return this; }
    const LibraryContents& ExportHostLibrary() const override { return contents; }
    QString ExportHostDatabaseName() const override { return QStringLiteral("Shelf"); }
    QList<std::shared_ptr<TK3Record>> ExportHostSelectedItems() const override { return selection; }
};

class AnsweringDialogs : public FileDialogPresenter
{
public:
    explicit AnsweringDialogs(QString answer)
        : path(std::move(answer))
    {
    }
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        suggested = request.suggestedFileName;
        title = request.title;
        return {FolderItem(path)};
    }
    QString path;
    QString suggested;
    QString title;
};

std::shared_ptr<TK3Record> record(qint64 kind, const QString& title, const QString& id)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->UniqueID = id;
    return item;
}

const QStringList kKeys = {"ExportDQXIncludeBooks",         "ExportDQXIncludeMovies",       "ExportDQXIncludeMusic",
                           "ExportDQXIncludeMiscellaneous", "ExportDQXIncludeElectronics",  "ExportDQXIncludeSoftware",
                           "ExportDQXIncludeVideoGames",    "ExportDQXOptionsSelectedOnly", "ExportDQXOptionsCollections",
                           "ExportDQXOptionsItemImages"};

QStringList storedKeys()
{
    CorePreferences::Synchronize();
    QStringList found;
    for (const QString& key : kKeys) {
        if (CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), key))
            found.append(key);
    }
    return found;
}

} // namespace

class tst_ccExportDorrisan : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageShowsTheSettings();
    void collectsByKindAndTrash_data();
    void collectsByKindAndTrash();
    void exportWritesTheFileAndCloses();
    void nothingToExport();

private:
    ccExportDorrisan* showPage();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QPointer<wndExport> window;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    std::shared_ptr<AnsweringDialogs> dialogs;
};

void tst_ccExportDorrisan::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline); });
    dialogs = std::make_shared<AnsweringDialogs>(dir->filePath(QStringLiteral("out.dqx3")));
    previousDialogs = FileDialogPresenter::install(dialogs);
    if (!previousDialogs)
        previousDialogs = std::make_shared<FileDialogPresenter>();
    library = std::make_unique<FakeLibrary>();
    library->contents.SetItems({record(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("A1")),
                                record(TK3Record::KindMovie, QStringLiteral("Alien"), QStringLiteral("A2")),
                                record(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("A3"))});
    library->contents.xInventoryItems().at(2)->WasInTrash = true;
}

void tst_ccExportDorrisan::cleanup()
{
    delete window.data();
    FileDialogPresenter::install(previousDialogs);
    previousDialogs.reset();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

ccExportDorrisan* tst_ccExportDorrisan::showPage()
{
    window = wndExport::OpenExportWindow(*library, QStringLiteral("Export from \"Shelf\""));
    window->ChangeTitle(2);
    return qobject_cast<ccExportDorrisan*>(window->myExportDorrisan);
}

void tst_ccExportDorrisan::pageShowsTheSettings()
{
    ccExportDorrisan* pane = showPage();
    QVERIFY(pane);
    QCOMPARE(window->panMain->currentWidget(), pane);
    for (QCheckBox* box : {pane->chkIncludeBooks, pane->chkIncludeMovies, pane->chkIncludeMusic,
                           pane->chkIncludeMiscellaneous, pane->chkIncludeElectronics, pane->chkIncludeSoftware,
                           pane->chkIncludeVideoGames, pane->chkCollections, pane->chkProductImages})
        QVERIFY(box->isChecked());
    QVERIFY(!pane->chkSelectedOnly->isChecked());
    QCOMPARE(storedKeys(), QStringList());
    pane->chkProductImages->setChecked(false);
    QCOMPARE(storedKeys(), QStringList({QStringLiteral("ExportDQXOptionsItemImages")}));
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ExportDQXOptionsItemImages")));
    // Loading keeps the flag as it found it.
    pane->assigning_values = true;
    pane->ConfigureControls();
    QVERIFY(pane->assigning_values);
    QVERIFY(!pane->chkProductImages->isChecked());
}

void tst_ccExportDorrisan::collectsByKindAndTrash_data()
{
    QTest::addColumn<bool>("movies");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("every kind") << true << QStringList({"Dune", "Alien"});
    QTest::newRow("no movies") << false << QStringList({"Dune"});
}

void tst_ccExportDorrisan::collectsByKindAndTrash()
{
    QFETCH(bool, movies);
    QFETCH(QStringList, expected);
    CorePreferences::SetPrefsValue(QStringLiteral("ExportDQXIncludeMovies"), movies);
    QStringList titles;
    for (const auto& item : ccExportDorrisan::CollectItems(library->contents.xInventoryItems()))
        titles.append(item->Title);
    QCOMPARE(titles, expected);
}

void tst_ccExportDorrisan::exportWritesTheFileAndCloses()
{
    ccExportDorrisan* pane = showPage();
    pane->btnExport->click();
    QCOMPARE(dialogs->title, QStringLiteral("Export Database"));
    QCOMPARE(dialogs->suggested, QStringLiteral("Shelf Export.dqx3"));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 20000); // a complete export closes the window
    QVERIFY(messages.isEmpty());
    QFile file(dialogs->path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(3) == "QOZ");
}

void tst_ccExportDorrisan::nothingToExport()
{
    ccExportDorrisan* pane = showPage();
    pane->chkIncludeBooks->setChecked(false);
    pane->chkIncludeMovies->setChecked(false);
    pane->btnExport->click();
    QCOMPARE(messages, QStringList({QStringLiteral("There are no items that match the specified critera in the database.")}));
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QVERIFY(!pane->xThreadExport);
    QVERIFY(!QFileInfo::exists(dialogs->path));
}

QTEST_MAIN(tst_ccExportDorrisan)
#include "tst_ccExportDorrisan.moc"

#include "ImportHost.h"
#include "ThreadDeliciousImport.h"
#include "ccImportDelicious.h"
#include "wndImport.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "Database.h"
#include "FileDialogPresenter.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"

#include <QCheckBox>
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
    int massiveUpdates = 0;
    bool changed = false;

    QWidget* ImportHostWindow() override { return this; }
    LibraryDocument& ImportHostDocument() override { return document; }
    void ImportHostMassiveUpdate(bool, bool, bool) override { ++massiveUpdates; }
    void ImportHostSetContentsChanged(bool value) override { changed = value; }
};

// Answers every open dialog with one path (none: cancelled) and keeps the requests.
class AnsweringDialogs : public FileDialogPresenter
{
public:
    QString answer;
    QList<FileDialogRequest> requests;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        requests.append(request);
        return answer.isEmpty() ? QList<FolderItem>() : QList<FolderItem>{FolderItem(answer)};
    }
};

// A small store: one item row per title (books), with a description for each.
bool writeStore(const QString& path, const QStringList& titles, bool itemTable = true)
{
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate))
        return false;
    bool ok = db.execute(QStringLiteral("CREATE TABLE ZABSTRACTSYNOPSIS (Z_PK INTEGER PRIMARY KEY, ZCONCEPTUALMEDIUM INTEGER, "
                                        "ZHTMLSTRING VARCHAR)"));
    if (!itemTable)
        return ok;
    ok = ok && db.execute(QStringLiteral("CREATE TABLE ZABSTRACTMEDIUM (Z_PK INTEGER PRIMARY KEY, ZTYPE VARCHAR, "
                                         "Z25_ROOTSHELF INTEGER, ZTITLE VARCHAR)"));
    for (const QString& title : titles) {
        ok = ok && db.execute(QStringLiteral("INSERT INTO ZABSTRACTMEDIUM (ZTYPE, Z25_ROOTSHELF, ZTITLE) VALUES ('Book', 1, ?)"),
                              {title});
        ok = ok && db.execute(QStringLiteral("INSERT INTO ZABSTRACTSYNOPSIS (ZCONCEPTUALMEDIUM, ZHTMLSTRING) VALUES (?, ?)"),
                              {db.lastInsertRowId(), QStringLiteral("<p>About %1</p>").arg(title)});
    }
    return ok;
}

} // namespace

class tst_ccImportDelicious : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void newPageShowsTheSettingsAndWritesOnlyClicks();
    void locateFindsAnyFileAndCancelChangesNothing();
    void importAddsTheNewItemsAndCloses();
    void importJudgesDuplicatesByTheLibraryAtItsStart();
    void storeWithoutItemsShowsItsMessageAndStaysOpen();
    void stopKeepsTheWindowOpen();

private:
    wndImport* openOnStore(const QString& path);
    ccImportDelicious* page(wndImport* window) const;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    std::shared_ptr<AnsweringDialogs> dialogs;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_ccImportDelicious::init()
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
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });
    dialogs = std::make_shared<AnsweringDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);

    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem()));
    auto old = std::make_shared<TK3Record>(TK3Record::KindBook);
    old->Title = QStringLiteral("Older");
    old->WasLastImport = true;
    old->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(old);
}

void tst_ccImportDelicious::cleanup()
{
    ccImportDelicious::ThreadFactoryForTests() = {};
    FileDialogPresenter::install(previousDialogs);
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

ccImportDelicious* tst_ccImportDelicious::page(wndImport* window) const
{
    return qobject_cast<ccImportDelicious*>(window->myImportDelicious);
}

wndImport* tst_ccImportDelicious::openOnStore(const QString& path)
{
    wndImport* window = wndImport::OpenImportWindow(*library, QStringLiteral("Import into \"Shelf\""));
    window->ChangeTitle(0);
    dialogs->answer = path;
    page(window)->btnLocateDLLibrary->click();
    return window;
}

void tst_ccImportDelicious::newPageShowsTheSettingsAndWritesOnlyClicks()
{
    CorePreferences::SetPrefsValue(QStringLiteral("ImportDelciousIncludeBooks"), false, false);
    // A store at the default place is not looked for: the page knows only what was located.
    QPointer<wndImport> window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(0);
    ccImportDelicious* pane = page(window);
    QVERIFY(pane);
    QCOMPARE(window->panMain->currentWidget(), pane);
    QCOMPARE(pane->lblDLDetect->text(),
             QStringLiteral("Stackhaven could not detect any Delicious Library 3 databases on this computer."));
    QVERIFY(!pane->btnImportDL->isEnabled());
    for (const auto& [box, key] : pane->SettingBoxes())
        QCOMPARE(box->isChecked(), box != pane->chkDLBooks);
    // Showing the page wrote nothing; a click writes its box's setting at once.
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportDelciousIncludeBooks")));
    pane->chkDLToys->click();
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportDelciousIncludeToys")));
    pane->chkDLBooks->click();
    QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportDelciousIncludeBooks")));
    window->ChangeTitle(4);
    window->ChangeTitle(0);
    QVERIFY(!pane->chkDLToys->isChecked());
    QVERIFY(pane->chkDLBooks->isChecked());
    window->close();
}

void tst_ccImportDelicious::locateFindsAnyFileAndCancelChangesNothing()
{
    const QString path = dir->filePath(QStringLiteral("anything.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QPointer<wndImport> window = openOnStore(path);
    ccImportDelicious* pane = page(window);
    QCOMPARE(dialogs->requests.size(), 1);
    QCOMPARE(dialogs->requests.at(0).title, QStringLiteral("Locate Delicious Library Database"));
    QCOMPARE(dialogs->requests.at(0).prompt, QStringLiteral("The file is named: Delicious Library Items.deliciouslibrary3"));
    QCOMPARE(pane->lblDLDetect->text(),
             QStringLiteral("Stackhaven has detected a Delicious Library 3 database on this computer!"));
    QVERIFY(pane->btnImportDL->isEnabled());

    dialogs->answer.clear();
    pane->btnLocateDLLibrary->click();
    QVERIFY(pane->btnImportDL->isEnabled());
    QCOMPARE(pane->DeliciousLibraryDB.nativePath(), FolderItem(path).nativePath());

    // The file gone, the page forgets it the next time it is shown.
    QVERIFY(QFile::remove(path));
    window->ChangeTitle(5);
    window->ChangeTitle(0);
    QVERIFY(!pane->btnImportDL->isEnabled());
    QVERIFY(pane->lblDLDetect->text().startsWith(QStringLiteral("Stackhaven could not detect")));
    window->close();
}

void tst_ccImportDelicious::importAddsTheNewItemsAndCloses()
{
    const QString path = dir->filePath(QStringLiteral("Delicious Library Items.deliciouslibrary3"));
    QVERIFY(writeStore(path, {QStringLiteral("Dune"), QStringLiteral("older "), QStringLiteral("Emma")}));
    QPointer<wndImport> window = openOnStore(path);
    page(window)->btnImportDL->click();
    QCOMPARE(page(window)->panMain->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);

    const auto& items = library->document.xInventoryItems();
    QStringList titles;
    for (const auto& item : items)
        titles.append(item->Title);
    // "older " is the library's Older: left out.
    QCOMPARE(titles, QStringList({QStringLiteral("Older"), QStringLiteral("Dune"), QStringLiteral("Emma")}));
    QVERIFY(!items.at(0)->WasLastImport);
    QVERIFY(items.at(1)->WasLastImport && items.at(2)->WasLastImport);
    QVERIFY(!items.at(1)->UniqueID.isEmpty());
    QCOMPARE(items.at(1)->Summary.toString(), QStringLiteral("About Dune"));
    QVERIFY(library->changed);
    // The user is told of the item left out.
    QCOMPARE(messages, QStringList({QStringLiteral("1 item was not imported because the library already holds it.|")}));
}

void tst_ccImportDelicious::importJudgesDuplicatesByTheLibraryAtItsStart()
{
    const QString path = dir->filePath(QStringLiteral("store.deliciouslibrary3"));
    QVERIFY(writeStore(path, {QStringLiteral("Older"), QStringLiteral("Dune")}));
    QPointer<wndImport> window = openOnStore(path);
    page(window)->btnImportDL->click();
    // The library stays usable while the import runs: the thread judges by the copies it was given.
    library->document.xInventoryItems().at(0)->Title = QStringLiteral("Renamed");
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QStringList titles;
    for (const auto& item : library->document.xInventoryItems())
        titles.append(item->Title);
    QCOMPARE(titles, QStringList({QStringLiteral("Renamed"), QStringLiteral("Dune")}));
}

void tst_ccImportDelicious::storeWithoutItemsShowsItsMessageAndStaysOpen()
{
    const QString path = dir->filePath(QStringLiteral("other.sqlite"));
    QVERIFY(writeStore(path, {}, false));
    QPointer<wndImport> window = openOnStore(path);
    ccImportDelicious* pane = page(window);
    pane->btnImportDL->click();
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).contains(QStringLiteral("not a Delicious Library 3 database")), qPrintable(messages.at(0)));
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QVERIFY(pane->btnImportDL->isEnabled());
    QCOMPARE(library->document.xInventoryItems().size(), 1);
    QVERIFY(library->document.xInventoryItems().at(0)->WasLastImport);
    QVERIFY(!library->changed);
    window->close();
}

void tst_ccImportDelicious::stopKeepsTheWindowOpen()
{
    const QString path = dir->filePath(QStringLiteral("store.deliciouslibrary3"));
    QVERIFY(writeStore(path, {QStringLiteral("Dune"), QStringLiteral("Emma")}));
    QPointer<wndImport> window = openOnStore(path);
    ccImportDelicious* pane = page(window);
    pane->btnImportDL->click();
    pane->btnImportStop->click();
    QVERIFY(!pane->btnImportStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QCOMPARE(library->document.xInventoryItems().size(), 1);
    QVERIFY(messages.isEmpty());

    // The next import runs to its end with Stop usable again.
    pane->btnImportDL->click();
    QVERIFY(pane->btnImportStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(library->document.xInventoryItems().size(), 3);
}

QTEST_MAIN(tst_ccImportDelicious)
#include "tst_ccImportDelicious.moc"

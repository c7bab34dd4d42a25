#include "ImportHost.h"
#include "ThreadBrujiImport.h"
#include "ccImportPedia.h"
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
#include <QProgressBar>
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

// Hands its status over at every row, so a test can stop it midway.
class SteppedBrujiImport : public ThreadBrujiImport
{
protected:
    double CurrentMicroseconds() const override { return clock += 1e6; }

private:
    mutable double clock = 0;
};

// Answers every open-file dialog with one file, and keeps the titles asked.
class AnsweringDialogs : public FileDialogPresenter
{
public:
    FolderItem answer;
    QStringList titles;
    QList<FolderItem> showDialog(const FileDialogRequest& request) override
    {
        titles.append(request.title);
        return answer.isNull() ? QList<FolderItem>() : QList<FolderItem>{answer};
    }
};

bool writeStore(const QString& path, const QStringList& titles)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Database db;
    if (!db.open(path, Database::OpenMode::ReadWriteCreate)
        || !db.execute(QStringLiteral("CREATE TABLE ZENTRY (Z_PK INTEGER PRIMARY KEY, ZTITLE VARCHAR)")))
        return false;
    for (const QString& title : titles) {
        if (!db.execute(QStringLiteral("INSERT INTO ZENTRY (ZTITLE) VALUES (?)"), {title}))
            return false;
    }
    return true;
}

} // namespace

class tst_ccImportPedia : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageShowsTheStoresFoundAndWritesNoSetting();
    void importAddsTheItemsAsTheLastImport();
    void missingStoreIsReportedAndLocatedStoreIsRead();
    void importingAgainSkipsTheItemsAndSaysHowMany();
    void duplicateCheckUsesTheLibraryAsItWasAtImport();
    void stopKeepsItemsAndWindowOpen();

private:
    // The user's data folder, in which the stores are looked for.
    QString data(const QString& name) const
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + name;
    }
    wndImport* openOnPedia(ccImportPedia** pane);
    QStringList titles() const;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QTemporaryDir> dataDir;
    QByteArray previousHome;
    std::unique_ptr<FakeLibrary> library;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_ccImportPedia::init()
{
    dir = std::make_unique<QTemporaryDir>();
    dataDir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid() && dataDir->isValid());
    // A home of its own, so the data folder holds only the stores a test writes.
    previousHome = qgetenv("HOME");
    qputenv("HOME", dataDir->path().toLocal8Bit());
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(std::make_shared<SettingsStore>(dir->filePath(QStringLiteral("settings.xml"))));
    LocalPreferences::InstallPreferencesHooks();
    CoreAutoComplete::SetupDefaults();
    CorePreferences::Load();
    messages.clear();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter(
        [this](const CoreBasicUI::MsgBoxMessage& m) { messages.append(m.headline + QLatin1Char('|') + m.detail); });

    const QString path = dir->filePath(QStringLiteral("Shelf.tk3"));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        auto old = std::make_shared<TK3Record>(TK3Record::KindMusic);
        old->Title = QStringLiteral("Older");
        old->WasLastImport = true;
        old->UniqueID = document.GenerateNewUIDItem();
        document.AddItem(old);
        QVERIFY(document.WriteDocumentFile(FolderItem(path)));
    }
    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem(path)));
}

void tst_ccImportPedia::cleanup()
{
    ccImportPedia::ThreadFactoryForTests() = {};
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    qputenv("HOME", previousHome);
    dataDir.reset();
    dir.reset();
}

wndImport* tst_ccImportPedia::openOnPedia(ccImportPedia** pane)
{
    wndImport* window = wndImport::OpenImportWindow(*library, QStringLiteral("Import into \"Shelf\""));
    window->ChangeTitle(1);
    *pane = qobject_cast<ccImportPedia*>(window->myImportPedia);
    return window;
}

QStringList tst_ccImportPedia::titles() const
{
    QStringList list;
    for (const auto& item : library->document.xInventoryItems())
        list.append(item->Title + (item->WasLastImport ? QStringLiteral("*") : QString()));
    return list;
}

void tst_ccImportPedia::pageShowsTheStoresFoundAndWritesNoSetting()
{
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiDataCDpedia"), false, false);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiGamepedia"), false, false);
    QDir().mkpath(data(QStringLiteral("Bookpedia"))); // the folder alone is no store

    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    QVERIFY(pane);
    QCOMPARE(window->panMain->currentWidget(), static_cast<QWidget*>(pane));
    QCOMPARE(pane->lblBrujiDetect->text(), ccImportPedia::NotDetectedText());
    for (QWidget* control : std::initializer_list<QWidget*>{pane->chkBookpedia, pane->chkCDpedia, pane->chkDVDpedia,
                                                            pane->chkGamepedia, pane->chkBrujiImages,
                                                            pane->chkBrujiIgnoreDuplicates, pane->btnImportBruji})
        QVERIFY(!control->isEnabled());
    QVERIFY(pane->chkBookpedia->isChecked()); // the settings' defaults
    QVERIFY(!pane->chkGamepedia->isChecked());
    QVERIFY(!pane->btnLocateBook->isHidden());

    // The CDpedia store appears: the next showing finds it and ticks it, its setting untouched.
    QVERIFY(writeStore(data(QStringLiteral("CDpedia/Database.cdpd")), {QStringLiteral("Kind of Blue")}));
    window->ChangeTitle(4);
    window->ChangeTitle(1);
    QCOMPARE(pane->lblBrujiDetect->text(), ccImportPedia::DetectedText());
    QVERIFY(pane->chkCDpedia->isEnabled() && pane->chkCDpedia->isChecked());
    QVERIFY(pane->btnLocateCD->isHidden());
    QVERIFY(!pane->chkBookpedia->isEnabled() && !pane->btnLocateBook->isHidden());
    QVERIFY(!pane->chkDVDpedia->isEnabled() && !pane->btnLocateDVD->isHidden());
    QVERIFY(pane->chkBrujiImages->isEnabled() && pane->chkBrujiIgnoreDuplicates->isEnabled());
    QVERIFY(pane->btnImportBruji->isEnabled());
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiDataCDpedia")));
    CorePreferences::Synchronize();
    for (const char* key : {"ImportBrujiDataBookpedia", "ImportBrujiDVDpedia", "ImportBrujiImages",
                            "ImportBrujiIgnoreDuplicates"})
        QVERIFY2(!CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), QString::fromLatin1(key)),
                 key);

    // A click stores the choice at once.
    pane->chkBrujiImages->click();
    QVERIFY(!CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiImages")));
    window->close();
}

void tst_ccImportPedia::importAddsTheItemsAsTheLastImport()
{
    // A "Bookpedia" folder without its store leaves that box ticked but disabled: it is not read.
    QDir().mkpath(data(QStringLiteral("Bookpedia")));
    QVERIFY(writeStore(data(QStringLiteral("CDpedia/Database.cdpd")),
                       {QStringLiteral("Kind of Blue"), QStringLiteral("Blue Train")}));
    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    QVERIFY(pane->chkBookpedia->isChecked() && !pane->chkBookpedia->isEnabled());
    pane->btnImportBruji->click();
    QCOMPARE(pane->panMain->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));

    QCOMPARE(titles(), QStringList({QStringLiteral("Older"), QStringLiteral("Kind of Blue*"), QStringLiteral("Blue Train*")}));
    QSet<QString> ids;
    for (const auto& item : library->document.xInventoryItems())
        ids.insert(item->UniqueID);
    QCOMPARE(ids.size(), 3);
    QVERIFY(!ids.contains(QString()));
    QCOMPARE(library->document.xInventoryItems().at(1)->RecordType, qint64(TK3Record::KindMusic));
    QVERIFY(library->changed);
    QCOMPARE(library->massiveUpdates, 1);
}

void tst_ccImportPedia::missingStoreIsReportedAndLocatedStoreIsRead()
{
    QVERIFY(writeStore(data(QStringLiteral("CDpedia/Database.cdpd")), {QStringLiteral("Gone")}));
    QVERIFY(writeStore(data(QStringLiteral("Gamepedia/Database.gamepd")), {QStringLiteral("Ico")}));
    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    QVERIFY(pane->chkCDpedia->isEnabled());
    // Found at one showing and gone at the next: still offered, and reported when read.
    QVERIFY(QFile::remove(data(QStringLiteral("CDpedia/Database.cdpd"))));
    window->ChangeTitle(1);
    QVERIFY(pane->chkCDpedia->isEnabled() && pane->chkCDpedia->isChecked());
    pane->btnImportBruji->click();
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).startsWith(QLatin1String("Failed to locate the CDpedia database.|")), qPrintable(messages.at(0)));
    // A run that made no item leaves the earlier marks and the document alone.
    QCOMPARE(titles(), QStringList({QStringLiteral("Older*")}));
    QVERIFY(!library->changed);
    QCOMPARE(library->massiveUpdates, 0);

    // A DVDpedia store elsewhere, located by hand.
    const QString elsewhere = dir->filePath(QStringLiteral("Backup/films.dvdpd"));
    QVERIFY(writeStore(elsewhere, {QStringLiteral("Alien")}));
    auto dialogs = std::make_shared<AnsweringDialogs>();
    dialogs->answer = FolderItem(elsewhere);
    const auto previous = FileDialogPresenter::install(dialogs);
    CorePreferences::SetPrefsValue(QStringLiteral("ImportBrujiDVDpedia"), false, false);
    window->ChangeTitle(1);
    QVERIFY(!pane->chkDVDpedia->isEnabled() && !pane->btnLocateDVD->isHidden());
    pane->btnLocateDVD->click();
    FileDialogPresenter::install(previous);
    QCOMPARE(dialogs->titles, QStringList({QStringLiteral("Locate DVDpedia Database")}));
    QVERIFY(pane->chkDVDpedia->isEnabled() && pane->chkDVDpedia->isChecked());
    QVERIFY(pane->btnLocateDVD->isHidden());
    QVERIFY(CorePreferences::GetPrefsBoolValue(QStringLiteral("ImportBrujiDVDpedia")));
    pane->chkCDpedia->click(); // the store that is gone is left out now
    messages.clear();
    pane->btnImportBruji->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(titles(), QStringList({QStringLiteral("Older"), QStringLiteral("Alien*"), QStringLiteral("Ico*")}));
    QCOMPARE(library->document.xInventoryItems().at(1)->RecordType, qint64(TK3Record::KindMovie));
}

void tst_ccImportPedia::importingAgainSkipsTheItemsAndSaysHowMany()
{
    QVERIFY(writeStore(data(QStringLiteral("Bookpedia/Database.bookpd")),
                       {QStringLiteral("Dune"), QStringLiteral("Emma"), QStringLiteral("Middlemarch")}));
    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    pane->btnImportBruji->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(library->document.xInventoryItems().size(), 4);
    QVERIFY(messages.isEmpty());

    library->changed = false;
    window = openOnPedia(&pane);
    pane->btnImportBruji->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(titles(), QStringList({QStringLiteral("Older"), QStringLiteral("Dune*"), QStringLiteral("Emma*"),
                                    QStringLiteral("Middlemarch*")}));
    QVERIFY(!library->changed);
    QCOMPARE(messages, QStringList({QStringLiteral("3 items were not imported because the library already holds them.|")}));
}

void tst_ccImportPedia::duplicateCheckUsesTheLibraryAsItWasAtImport()
{
    ccImportPedia::ThreadFactoryForTests() = [] { return std::make_unique<SteppedBrujiImport>(); };
    QVERIFY(writeStore(data(QStringLiteral("CDpedia/Database.cdpd")), {QStringLiteral("Older"), QStringLiteral("New")}));
    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    pane->btnImportBruji->click();
    // The library changes while the import runs; the check compares with what it held at the start.
    const auto older = library->document.xInventoryItems().at(0);
    QVERIFY(library->document.RemoveItem(older));
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000);
    QCOMPARE(titles(), QStringList({QStringLiteral("New*")}));
    QCOMPARE(messages, QStringList({QStringLiteral("1 item was not imported because the library already holds it.|")}));
}

void tst_ccImportPedia::stopKeepsItemsAndWindowOpen()
{
    ccImportPedia::ThreadFactoryForTests() = [] { return std::make_unique<SteppedBrujiImport>(); };
    QStringList many;
    for (int i = 0; i < 400; ++i)
        many.append(QStringLiteral("Game %1").arg(i));
    QVERIFY(writeStore(data(QStringLiteral("Gamepedia/Database.gamepd")), many));
    ccImportPedia* pane = nullptr;
    QPointer<wndImport> window = openOnPedia(&pane);
    pane->btnImportBruji->click();
    QTRY_VERIFY_WITH_TIMEOUT(pane->progImporting->value() >= 2, 10000);
    pane->btnImportStop->click();
    QVERIFY(!pane->btnImportStop->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!pane->ImportThread(), 10000);
    QVERIFY(!window.isNull());
    QCOMPARE(pane->panMain->currentIndex(), 0);
    QVERIFY(messages.isEmpty());
    const auto& items = library->document.xInventoryItems();
    QVERIFY2(items.size() > 1 && items.size() < 401, qPrintable(QString::number(items.size())));
    QVERIFY(!items.at(0)->WasLastImport);
    QVERIFY(items.at(1)->WasLastImport);
    QCOMPARE(items.at(1)->RecordType, qint64(TK3Record::KindVideoGame));
    QVERIFY(library->changed);
    window->close();
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(tst_ccImportPedia)
#include "tst_ccImportPedia.moc"

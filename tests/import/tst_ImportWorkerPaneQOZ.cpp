#include "ImportHost.h"
#include "ThreadAppImport.h"
#include "ThreadBrujiImport.h"
#include "ThreadDeliciousImport.h"
#include "ThreadGenericImporter.h"
#include "ThreadTunesImport.h"
#include "ccImportApplications.h"
#include "ccImportCSV.h"
#include "ccImportDelicious.h"
#include "ccImportPedia.h"
#include "ccImportiTunes.h"
#include "wndImport.h"

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FolderItem.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QThread>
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

// Ends at once with what a row of the test asks for: some items, a stop (with or without the
// window's close request), an error.
struct StubPlan {
    int items = 1;
    bool stopped = false;
    bool wantsClose = false;
    bool fails = false;
    qint64 skipped = 0; // duplicates left out, for the threads that count them
};

template <class Base>
class StubThread : public Base
{
public:
    explicit StubThread(const StubPlan& plan) : plan(plan) {}

protected:
    void Run() override
    {
        for (int i = 0; i < plan.items; ++i) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindMusic);
            item->Title = QStringLiteral("Stub %1").arg(i);
            item->UniqueID = QStringLiteral("FROM-THE-THREAD");
            this->xNewRecords.append(item);
        }
        if (plan.stopped)
            this->AskedToStop = true;
        if (plan.wantsClose)
            this->WantsToCloseWindow = true;
        if constexpr (requires { this->SkippedDuplicates; })
            this->SkippedDuplicates = plan.skipped;
        if (plan.fails) {
            this->HadErrors = true;
            this->ErrorMessage = QStringLiteral("It broke.\n\nThe details.");
        }
    }

private:
    StubPlan plan;
};

} // namespace

class tst_ImportWorkerPaneQOZ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void endOfImport_data();
    void endOfImport();
    void lastImportMarksMoveOnlyWithItems_data();
    void lastImportMarksMoveOnlyWithItems();
    void destroyingThePageWhileItsWorkerRunsIsClean();
    void closingDuringImportClosesAfterTheEnd();
    void skippedDuplicatesNote_data();
    void skippedDuplicatesNote();

private:
    // Opens the import window on page 0 (Delicious), 1 (Bruji), 2 (iTunes), 3 (Applications) or
    // 4 (CSV) and starts its import.
    ImportWorkerPaneQOZ* startImport(int page, const StubPlan& plan);
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QPointer<wndImport> window;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
};

void tst_ImportWorkerPaneQOZ::init()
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
    library = std::make_unique<FakeLibrary>();
    QVERIFY(library->document.LoadFile(FolderItem()));
    auto old = std::make_shared<TK3Record>(TK3Record::KindBook);
    old->Title = QStringLiteral("Older");
    old->WasLastImport = true;
    old->UniqueID = library->document.GenerateNewUIDItem();
    library->document.AddItem(old);
}

void tst_ImportWorkerPaneQOZ::cleanup()
{
    ccImportiTunes::ThreadFactoryForTests() = {};
    ccImportApplications::ThreadFactoryForTests() = {};
    ccImportDelicious::ThreadFactoryForTests() = {};
    ccImportPedia::ThreadFactoryForTests() = {};
    ccImportDelimitedPane::ThreadFactoryForTests() = {};
    delete window.data();
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

namespace {

// The page, with its thread factory set to make a stub of the page's thread type.
template <class Page, class Thread>
Page* withStub(ImportPaneQOZ* page, std::function<std::unique_ptr<Thread>()>& factory, const StubPlan& plan)
{
    factory = [plan]() -> std::unique_ptr<Thread> { return std::make_unique<StubThread<Thread>>(plan); };
    return static_cast<Page*>(page);
}

} // namespace

ImportWorkerPaneQOZ* tst_ImportWorkerPaneQOZ::startImport(int page, const StubPlan& plan)
{
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import into \"Shelf\""));
    window->ChangeTitle(page);
    if (page == 0) {
        auto* pane = withStub<ccImportDelicious>(window->myImportDelicious, ccImportDelicious::ThreadFactoryForTests(), plan);
        pane->DeliciousLibraryDB = FolderItem(dir->filePath(QStringLiteral("store")));
        pane->btnImportDL_Action();
        return pane;
    }
    if (page == 1) {
        auto* pane = withStub<ccImportPedia>(window->myImportPedia, ccImportPedia::ThreadFactoryForTests(), plan);
        pane->btnImportBruji_Action();
        return pane;
    }
    if (page == 4) {
        auto* pane = withStub<ccImportCSV>(window->myImportCSV, ccImportDelimitedPane::ThreadFactoryForTests(), plan);
        pane->xBasicLoadedRecords = {GenericImportRecord{{QStringLiteral("Dune")}}};
        pane->btnImport_Action();
        return pane;
    }
    if (page == 2) {
        auto* pane = withStub<ccImportiTunes>(window->myImportiTunes, ccImportiTunes::ThreadFactoryForTests(), plan);
        pane->btnImportTunes_Action();
        return pane;
    }
    auto* pane = withStub<ccImportApplications>(window->myImportApplications, ccImportApplications::ThreadFactoryForTests(), plan);
    pane->btnImportApps_Action();
    return pane;
}

void tst_ImportWorkerPaneQOZ::endOfImport_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("wantsClose");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("closes");

    struct Row {
        const char* name;
        bool wantsClose, stopped, fails, closes;
    };
    const Row rows[] = {{"completed", false, false, false, true},       {"stopped", false, true, false, false},
                        {"failed", false, false, true, false},          {"stopped and failed", false, true, true, false},
                        {"closed during import", true, true, false, true}, {"closed and failed", true, true, true, true}};
    const char* pages[] = {"Delicious", "Bruji", "iTunes", "Applications", "CSV"};
    for (int page : {0, 1, 2, 3, 4}) {
        for (const Row& row : rows) {
            QTest::addRow("%s, %s", pages[page], row.name)
                << page << row.wantsClose << row.stopped << row.fails << row.closes;
        }
    }
}

void tst_ImportWorkerPaneQOZ::endOfImport()
{
    QFETCH(int, page);
    QFETCH(bool, wantsClose);
    QFETCH(bool, stopped);
    QFETCH(bool, fails);
    QFETCH(bool, closes);
    ImportWorkerPaneQOZ* pane = startImport(page, {1, stopped, wantsClose, fails});
    QCOMPARE(pane->panMain->currentIndex(), 1);
    QVERIFY(pane->btnImportStop->isEnabled());
    QTRY_VERIFY(!window || !pane->ImportThread());

    // The item is taken over in every case, with its own new ID.
    const auto& items = library->document.xInventoryItems();
    QCOMPARE(items.size(), 2);
    QVERIFY(items.last()->WasLastImport);
    QVERIFY(!items.first()->WasLastImport);
    QVERIFY(items.last()->UniqueID != QLatin1String("FROM-THE-THREAD"));
    QCOMPARE(library->massiveUpdates, 1);
    QVERIFY(library->changed);
    QCOMPARE(messages, fails ? QStringList{QStringLiteral("It broke.|The details.")} : QStringList());
    if (closes) {
        QTRY_VERIFY(!window);
    } else {
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(pane->panMain->currentIndex(), 0);
    }
}

void tst_ImportWorkerPaneQOZ::skippedDuplicatesNote_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("told");
    const QString broke = QStringLiteral("It broke.|The details.");
    const QString stores = QStringLiteral("2 items were not imported because the library already holds them.|");
    const QString albums = QStringLiteral("2 albums were already in the library.|An album with the same title and artist "
                                          "as an album in the library is not imported again while \"Ignore duplicates\" is on.");
    // The store pages tell of the items left out even after an error; the others tell only the error.
    QTest::newRow("Delicious") << 0 << false << QStringList{stores};
    QTest::newRow("Delicious, failed") << 0 << true << QStringList{broke, stores};
    QTest::newRow("Bruji") << 1 << false << QStringList{stores};
    QTest::newRow("Bruji, failed") << 1 << true << QStringList{broke, stores};
    QTest::newRow("iTunes") << 2 << false << QStringList{albums};
    QTest::newRow("iTunes, failed") << 2 << true << QStringList{broke};
    QTest::newRow("Applications, failed") << 3 << true << QStringList{broke};
}

void tst_ImportWorkerPaneQOZ::skippedDuplicatesNote()
{
    QFETCH(int, page);
    QFETCH(bool, fails);
    QFETCH(QStringList, told);
    StubPlan plan;
    plan.fails = fails;
    plan.skipped = 2;
    ImportWorkerPaneQOZ* pane = startImport(page, plan);
    QTRY_VERIFY(!window || !pane->ImportThread());
    QCOMPARE(messages, told);
}

void tst_ImportWorkerPaneQOZ::lastImportMarksMoveOnlyWithItems_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("fails");
    for (int page : {2, 3}) {
        const char* name = page == 2 ? "iTunes" : "Applications";
        QTest::addRow("%s, failed before any item", name) << page << 0 << false << true;
        QTest::addRow("%s, stopped before any item", name) << page << 0 << true << false;
        QTest::addRow("%s, stopped after two items", name) << page << 2 << true << false;
    }
}

void tst_ImportWorkerPaneQOZ::lastImportMarksMoveOnlyWithItems()
{
    QFETCH(int, page);
    QFETCH(int, items);
    QFETCH(bool, stopped);
    QFETCH(bool, fails);
    ImportWorkerPaneQOZ* pane = startImport(page, {items, stopped, false, fails});
    QTRY_VERIFY(!pane->ImportThread());
    const auto& inventory = library->document.xInventoryItems();
    QCOMPARE(inventory.size(), 1 + items);
    // The earlier import stays the last one until an import brings items.
    QCOMPARE(inventory.first()->WasLastImport, items == 0);
    QCOMPARE(library->changed, items > 0);
    QCOMPARE(library->massiveUpdates, items > 0 ? 1 : 0);
    QVERIFY(window);
}

void tst_ImportWorkerPaneQOZ::destroyingThePageWhileItsWorkerRunsIsClean()
{
    // A real worker on a real file: it waits in its first hand-over, which nothing serves once the
    // window (and the page with it) is gone.
    const QString path = dir->filePath(QStringLiteral("library.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>Tracks</key><array><dict><key>Album</key><string>A</string></dict></array></dict></plist>");
    file.close();
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(2);
    auto* pane = static_cast<ccImportiTunes*>(window->myImportiTunes);
    pane->TunesDB = FolderItem(path);
    pane->btnImportTunes_Action();
    QPointer<ThreadQOZ> thread(pane->ImportThread());
    QVERIFY(thread);
    // The worker runs on to its first hand-over and waits there. No events are handled meanwhile,
    // so the page's timer cannot serve it on (and to its end) before the window goes.
    QElapsedTimer waited;
    waited.start();
    while (thread->isRunning() && !thread->IsPaused() && waited.elapsed() < TestSupport::TimeBound(10000))
        QThread::msleep(1);
    QVERIFY(thread->IsPaused());
    delete window.data();
    QVERIFY(!thread);
    QCOMPARE(library->document.xInventoryItems().size(), 1);
}

void tst_ImportWorkerPaneQOZ::closingDuringImportClosesAfterTheEnd()
{
    const QString path = dir->filePath(QStringLiteral("library.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>Tracks</key><array><dict><key>Album</key><string>A</string></dict></array></dict></plist>");
    file.close();
    window = wndImport::OpenImportWindow(*library, QStringLiteral("Import"));
    window->ChangeTitle(2);
    auto* pane = static_cast<ccImportiTunes*>(window->myImportiTunes);
    pane->TunesDB = FolderItem(path);
    pane->btnImportTunes_Action();
    QVERIFY(!window->close());
    QVERIFY(window->isVisible());
    QTRY_VERIFY(!window);
    // Stopped at its first track: nothing taken over, nothing said.
    QCOMPARE(library->document.xInventoryItems().size(), 1);
    QVERIFY(messages.isEmpty());
}

QTEST_MAIN(tst_ImportWorkerPaneQOZ)
#include "tst_ImportWorkerPaneQOZ.moc"

// Preparing the kind panes of an item editor (filling their suggestion lists) in a library of
// 100,000 realistic items, with the values of the other items offered
// ("AutoCompleteUsingOtherItemValues" on). Goal: under 100 ms for each kind.

#include "../model/RealisticLibrary.h"

#include "CorePreferences.h"
#include "ItemDetailsContainer.h"
#include "ItemEditorHost.h"
#include "LibraryContents.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "wndItemDetails.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

class BenchPanesLibrary : public QWidget, public ItemEditorHost
{
public:
    LibraryContents contents;
    QWidget* ItemEditorHostWindow() override { return this; }
    const LibraryContents& ItemEditorLibrary() const override { return contents; }
    bool ItemEditorDocumentHasFile() const override { return true; }
    std::shared_ptr<TK3Record> ItemEditorSave(const TK3Record&, const TK3Record& edited) override
    {
        return std::make_shared<TK3Record>(edited);
    }
    void ItemEditorLend(const QString&) override {}
    void ItemEditorSaveDocument() override {}
};

} // namespace

class BenchItemDetailsPanes : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    QTemporaryDir dir;
    std::unique_ptr<BenchPanesLibrary> library;

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
        CorePreferences::Load();
        CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true);
        library = std::make_unique<BenchPanesLibrary>();
        library->contents.SetItems(RealisticLibrary::make(kItems));
    }

    void preparePanes_data()
    {
        QTest::addColumn<qint64>("kind");
        QTest::newRow("movie") << qint64(TK3Record::KindMovie);
        QTest::newRow("book") << qint64(TK3Record::KindBook);
        QTest::newRow("music") << qint64(TK3Record::KindMusic);
        QTest::newRow("video game") << qint64(TK3Record::KindVideoGame);
    }

    void preparePanes()
    {
        QFETCH(qint64, kind);
        std::shared_ptr<TK3Record> item;
        for (const auto& candidate : library->contents.xInventoryItems()) {
            if (candidate->RecordType == kind) {
                item = candidate;
                break;
            }
        }
        if (!item)
            item = std::make_shared<TK3Record>(kind);
        wndItemDetails* editor =
            wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*item), false, false);
        QVERIFY(editor);
        QBENCHMARK {
            for (QWidget* pane : editor->xContainers)
                static_cast<ItemDetailsContainer*>(pane)->PerformPrepareWindow();
        }
        delete editor;
    }
};

QTEST_MAIN(BenchItemDetailsPanes)
#include "bench_ItemDetailsPanes.moc"

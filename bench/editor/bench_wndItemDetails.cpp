// Opening an item editor in a library of 100,000 realistic items, with the combo boxes filled from
// the values of the other items ("AutoCompleteUsingOtherItemValues" on). Goals: the editor opens in
// under 200 ms, and the suggestion lists of its own pages fill in under 50 ms.

#include "../model/RealisticLibrary.h"

#include "CoreAutoComplete.h"
#include "CorePreferences.h"
#include "ItemEditorHost.h"
#include "LibraryContents.h"
#include "SettingsStore.h"
#include "TK3Record.h"
#include "wndItemDetails.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

class BenchLibrary : public QWidget, public ItemEditorHost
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

class BenchItemEditor : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    QTemporaryDir dir;
    std::unique_ptr<BenchLibrary> library;

    void open(bool otherItemValues)
    {
        CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), otherItemValues);
        const auto& items = library->contents.xInventoryItems();
        std::shared_ptr<TK3Record> book;
        for (const auto& item : items) {
            if (item->RecordType == TK3Record::KindBook) {
                book = item;
                break;
            }
        }
        QVERIFY(book);
        QBENCHMARK {
            wndItemDetails* editor =
                wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*book), false, false);
            QCoreApplication::processEvents(); // shown and painted
            delete editor;
        }
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        CorePreferences::ResetForTesting();
        CorePreferences::SetStore(std::make_shared<SettingsStore>(dir.filePath(QStringLiteral("settings.xml"))));
        CorePreferences::Load();
        library = std::make_unique<BenchLibrary>();
        library->contents.SetItems(RealisticLibrary::make(kItems, RealisticLibrary::profileFromEnvironment()));
    }

    void openWithOtherItemValues() { open(true); }
    void openWithoutOtherItemValues() { open(false); }

    // The suggestion lists of the editor's own pages, as one load fills them: every field key of
    // the Details, Ownership and Inventory pages, each list read once from the library.
    void suggestionListsOfOnePage()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true);
        CorePreferences::SetPrefsValue(QStringLiteral("IncludeDefaultValues"), true);
        const auto& items = library->contents.xInventoryItems();
        std::shared_ptr<TK3Record> book;
        for (const auto& item : items) {
            if (item->RecordType == TK3Record::KindBook) {
                book = item;
                break;
            }
        }
        QVERIFY(book);
        wndItemDetails* editor =
            wndItemDetails::OpenItemEditor(*library, std::make_shared<TK3Record>(*book), false, false);
        QVERIFY(editor);
        qint64 rows = 0;
        QBENCHMARK {
            // A reload fills every list of the pages again, from one look at the library.
            editor->Item_Load(false);
        }
        for (ComboBoxUndo* combo : editor->findChildren<ComboBoxUndo*>())
            rows += combo->count();
        qInfo("suggestion rows over the pages: %lld", rows);
        delete editor;
    }
};

QTEST_MAIN(BenchItemEditor)
#include "bench_wndItemDetails.moc"

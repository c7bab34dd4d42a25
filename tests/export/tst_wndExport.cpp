#include "ExportHost.h"
#include "ReturnKey.h"
#include "ccExportText.h"
#include "wndExport.h"
#include "wndExportText_Advanced.h"

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "FileDialogPresenter.h"
#include "LibraryContents.h"
#include "LocalPreferences.h"
#include "SettingsStore.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"

#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include "SidebarListbox.h"
#include <QPushButton>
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

// Cancels every file dialog, counting them.
class CancellingDialogs : public FileDialogPresenter
{
public:
    QList<FolderItem> showDialog(const FileDialogRequest&) override
    {
        ++asked;
        return {};
    }
    int asked = 0;
};

// Answers every save dialog with one path and remembers the suggested name.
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
        return {FolderItem(path)};
    }
    QString path;
    QString suggested;
};

std::shared_ptr<TK3Record> book(qint64 kind, const QString& title, const QString& id)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->Genre = title + QStringLiteral(" genre");
    item->UniqueID = id;
    return item;
}

} // namespace

class tst_wndExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void exportWritesTheChosenItems();
    void collectFiltersAndSorts();
    void openingWritesNoSetting();
    void windowGuardsTheLibrary();
    void closingStoresTheTextFieldsOnlyOfAPreparedPage_data();
    void closingStoresTheTextFieldsOnlyOfAPreparedPage();
    void returnPressesTheShownPagesExport_data();
    void returnPressesTheShownPagesExport();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeLibrary> library;
    QStringList messages;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    std::shared_ptr<FileDialogPresenter> previousDialogs;
};

void tst_wndExport::init()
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
    library = std::make_unique<FakeLibrary>();
    library->contents.SetItems({book(TK3Record::KindBook, QStringLiteral("Middlemarch"), QStringLiteral("A1")),
                                book(TK3Record::KindMovie, QStringLiteral("Alien"), QStringLiteral("A2")),
                                book(TK3Record::KindBook, QStringLiteral("Dune"), QStringLiteral("A3")),
                                book(TK3Record::KindBook, QStringLiteral("Emma"), QStringLiteral("A4"))});
    library->contents.xInventoryItems().at(3)->WasInTrash = true;
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->ParentItemUID = QStringLiteral("a3"); // IDs compare without case
    loan->UniqueID = QStringLiteral("L1");
    library->contents.SetBorrowRecords({loan});
}

void tst_wndExport::cleanup()
{
    if (previousDialogs) {
        FileDialogPresenter::install(previousDialogs);
        previousDialogs.reset();
    }
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    library.reset();
    CorePreferences::ResetForTesting();
    CorePreferences::SetStore(nullptr);
    dir.reset();
}

void tst_wndExport::exportWritesTheChosenItems()
{
    const QString path = dir->filePath(QStringLiteral("Shelf Export.csv"));
    auto dialogs = std::make_shared<AnsweringDialogs>(path);
    previousDialogs = FileDialogPresenter::install(dialogs);
    if (!previousDialogs)
        previousDialogs = std::make_shared<FileDialogPresenter>();
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFields"), QStringList{QStringLiteral("Genre")});
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextIncludeMovies"), false);
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsSortAlphabetically"), true);
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsIncludeHeaderRow"), true);

    QPointer<wndExport> window = wndExport::OpenExportWindow(*library, QStringLiteral("Export from \"Shelf\""));
    QCOMPARE(window->panMain->currentIndex(), 0);
    window->myExportText->btnExport->click();
    QTRY_VERIFY_WITH_TIMEOUT(window.isNull(), 10000); // a complete export closes the window
    QCOMPARE(dialogs->suggested, QStringLiteral("Shelf Export.csv"));
    QVERIFY(messages.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Books only, the trashed one left out, sorted by title.
    QCOMPARE(file.readAll(), QByteArray("\"Genre\"\r\n\"Dune genre\"\r\n\"Middlemarch genre\""));
}

void tst_wndExport::collectFiltersAndSorts()
{
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsSortAlphabetically"), false);
    const auto& all = library->contents.xInventoryItems();
    auto titles = [](const QList<LibraryContents::ItemPtr>& items) {
        QStringList list;
        for (const auto& item : items)
            list.append(item->Title);
        return list;
    };
    QCOMPARE(titles(ccExportText::CollectItems(library->contents, all)),
             QStringList({QStringLiteral("Middlemarch"), QStringLiteral("Alien"), QStringLiteral("Dune")}));
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsExcludeBorrowed"), true);
    QCOMPARE(titles(ccExportText::CollectItems(library->contents, all)),
             QStringList({QStringLiteral("Middlemarch"), QStringLiteral("Alien")}));
    library->contents.xBorrowRecords().at(0)->DateReturned = QDateTime::currentDateTime();
    library->contents.BorrowRecordChanged(library->contents.xBorrowRecords().at(0));
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextOptionsSortAlphabetically"), true);
    QCOMPARE(titles(ccExportText::CollectItems(library->contents, all)),
             QStringList({QStringLiteral("Alien"), QStringLiteral("Dune"), QStringLiteral("Middlemarch")}));
}

void tst_wndExport::openingWritesNoSetting()
{
    const QStringList keys = {QStringLiteral("ExportTextFields"), QStringLiteral("ExportTextFieldDelimter"),
                              QStringLiteral("ExportTextRecordDelimter"), QStringLiteral("ExportTextIncludeBooks"),
                              QStringLiteral("ExportTextOptionsSortAlphabetically")};
    const auto stored = [&keys] {
        CorePreferences::Synchronize();
        QStringList found;
        for (const QString& key : keys) {
            if (CorePreferences::Store()->readValue(CorePreferences::ApplicationKeyPath(), key))
                found.append(key);
        }
        return found;
    };
    QCOMPARE(stored(), QStringList());
    QPointer<wndExport> window = wndExport::OpenExportWindow(*library, QStringLiteral("Export"));
    QVERIFY(window->myExportText->lstFields->ListCount() > 3);
    auto* dialog = new wndExportText_Advanced();
    dialog->wParent = window->myExportText;
    dialog->ConfigureControls();
    QVERIFY(dialog->radFieldDelimter.at(0)->isChecked());
    QVERIFY(dialog->radRecordDelimiter.at(2)->isChecked());
    QCOMPARE(stored(), QStringList());
    // A choice is written at once.
    dialog->radFieldDelimter.at(1)->click();
    QCOMPARE(CorePreferences::GetPrefsStrValue(QStringLiteral("ExportTextFieldDelimter")), QStringLiteral("\t"));
    dialog->close();
}

void tst_wndExport::windowGuardsTheLibrary()
{
    QPointer<wndExport> window = wndExport::OpenExportWindow(*library, QStringLiteral("Export from \"Shelf\""));
    QVERIFY(window->property("GuardedCloseQOZ").toBool());
    QCOMPARE(window->property("wParentLibraryQOZ").value<QObject*>(), static_cast<QObject*>(library.get()));
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
}

void tst_wndExport::closingStoresTheTextFieldsOnlyOfAPreparedPage_data()
{
    QTest::addColumn<int>("page");       // the page the window opens on, the last one used
    QTest::addColumn<bool>("showText");  // the Text page shown, "Genre" unticked there, the page left
    QTest::addColumn<QStringList>("stored");

    const QStringList both{QStringLiteral("Title"), QStringLiteral("Genre")};
    QTest::newRow("opened on HTML") << 1 << false << both;
    QTest::newRow("opened on Dorrisan") << 2 << false << both;
    QTest::newRow("opened on Text") << 0 << true << QStringList{QStringLiteral("Title")};
    QTest::newRow("Text shown, then HTML") << 1 << true << QStringList{QStringLiteral("Title")};
}

void tst_wndExport::closingStoresTheTextFieldsOnlyOfAPreparedPage()
{
    QFETCH(int, page);
    QFETCH(bool, showText);
    QFETCH(QStringList, stored);
    CorePreferences::SetPrefsValue(QStringLiteral("ExportTextFields"),
                                   QStringList{QStringLiteral("Title"), QStringLiteral("Genre")});
    // A first window leaves the page to open on.
    QPointer<wndExport> window = wndExport::OpenExportWindow(*library, QStringLiteral("Export"));
    window->ChangeTitle(page);
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields")),
             (QStringList{QStringLiteral("Title"), QStringLiteral("Genre")}));

    window = wndExport::OpenExportWindow(*library, QStringLiteral("Export"));
    QCOMPARE(window->panMain->currentIndex(), page);
    if (showText) {
        window->ChangeTitle(0);
        SidebarListbox* list = window->myExportText->lstFields;
        for (qint64 row = 0; row < list->ListCount(); ++row) {
            if (list->RowTagAt(row).toString() == QLatin1String("Genre"))
                list->SetCellCheckboxValueAt(row, 0, false);
        }
        if (page != 0)
            window->ChangeTitle(page);
    }
    QVERIFY(window->close());
    QTRY_VERIFY(window.isNull());
    QCOMPARE(CorePreferences::GetPrefsStrArrayValue(QStringLiteral("ExportTextFields")), stored);
}

void tst_wndExport::returnPressesTheShownPagesExport_data()
{
    // "enabled": the page's Export is enabled (HTML's waits for a template that validates).
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("key");
    struct Row {
        const char* name;
        int page;
        bool enabled;
    };
    for (const Row& row : {Row{"Text", 0, true}, Row{"HTML without a template", 1, false}, Row{"Dorrisan", 2, true}}) {
        QTest::addRow("%s, Return", row.name) << row.page << row.enabled << int(Qt::Key_Return);
        QTest::addRow("%s, Enter", row.name) << row.page << row.enabled << int(Qt::Key_Enter);
    }
}

void tst_wndExport::returnPressesTheShownPagesExport()
{
    // Each page has one default button, its Export; the key presses the shown page's alone (its
    // file dialog, cancelled here, then exports nothing).
    QFETCH(int, page);
    QFETCH(bool, enabled);
    QFETCH(int, key);
    auto dialogs = std::make_shared<CancellingDialogs>();
    previousDialogs = FileDialogPresenter::install(dialogs);
    if (!previousDialogs)
        previousDialogs = std::make_shared<FileDialogPresenter>();
    QPointer<wndExport> window = wndExport::OpenExportWindow(*library, QStringLiteral("Export"));
    window->ChangeTitle(page);
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QCOMPARE(window->panMain->currentIndex(), page);
    QList<std::shared_ptr<QSignalSpy>> pressed;
    for (int p = 0; p < window->panMain->count(); ++p) {
        QList<QPushButton*> defaults;
        for (QPushButton* button : window->panMain->widget(p)->findChildren<QPushButton*>())
            if (button->isDefault())
                defaults.append(button);
        QCOMPARE(defaults.size(), 1);
        if (p == page)
            QCOMPARE(defaults.first()->isEnabled(), enabled);
        pressed.append(std::make_shared<QSignalSpy>(defaults.first(), &QPushButton::clicked));
    }
    // The page's first control that takes the focus and is no push button; else no control.
    QWidget* control = TestSupport::FirstKeyControl(window->panMain->currentWidget());
    QWidget* target = control ? control : window.data();
    QVERIFY(TestSupport::FocusOn(target, window));
    TestSupport::PressReturnKey(target, key);
    for (int p = 0; p < pressed.size(); ++p)
        QCOMPARE(pressed.at(p)->count(), p == page && enabled ? 1 : 0);
    QCOMPARE(dialogs->asked, enabled ? 1 : 0);
    QVERIFY(window);
    window->close();
}

QTEST_MAIN(tst_wndExport)
#include "tst_wndExport.moc"

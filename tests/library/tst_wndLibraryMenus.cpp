// The library window's menu commands by item name, its enabling of the shared menu bar, and the
// run-time entries of View > Sort By and View > Columns.
#include "LibraryItemEditors.h"
#include "LibraryWindowFixture.h"
#include "ScratchPreferences.h"

#include "ComboBoxUndo.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "ToolbandSearchBarQOZ.h"
#include "URLOpenerQOZ.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QAction* item(const QString& name)
{
    return AppMenuBarQOZ::FindMenuItem(name);
}

QMenu* submenu(const QString& name)
{
    QAction* action = item(name);
    return action ? action->menu() : nullptr;
}

QStringList entryTexts(QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

LibraryContents::ItemPtr newItem(const QString& uid, qint64 kind = TK3Record::KindBook)
{
    auto record = std::make_shared<TK3Record>(kind);
    record->UniqueID = uid;
    record->Title = QStringLiteral("Title of ") + uid;
    return record;
}

LibraryContents::LoanPtr newLoan(const QString& itemUID, bool returned)
{
    auto loan = std::make_shared<TK3BorrowRecord>();
    loan->UniqueID = QStringLiteral("L-") + itemUID + (returned ? QStringLiteral("-R") : QString());
    loan->ParentItemUID = itemUID;
    if (returned)
        loan->DateReturned = QDateTime::currentDateTime();
    return loan;
}

LibraryRecordRef itemRef(const LibraryContents::ItemPtr& item)
{
    LibraryRecordRef ref;
    ref.item = item;
    return ref;
}

LibraryRecordRef borrowerRef()
{
    LibraryRecordRef ref;
    ref.borrower = std::make_shared<TK3BorrowerAccount>();
    ref.borrower->UniqueID = QStringLiteral("B1");
    return ref;
}

LibraryContents::CollectionPtr collectionOf(wndLibrary& window, const QString& uid)
{
    for (const LibraryContents::CollectionPtr& collection : window.Document().xCollections()) {
        if (collection->UniqueID == uid)
            return collection;
    }
    return nullptr;
}

} // namespace

class tst_wndLibraryMenus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyItemOfTheMenusIsPresent();
    void everyBoundNameReachesItsCommand();
    void choosingAnItemRunsTheActiveWindowsCommand();
    void commandsActOnTheirOwnWindow();
    void viewTogglesFlipTheWindowStateOnly();
    void listSizesChangeTheViewedCollection();
    void nextAndPreviousStepTheList_data();
    void nextAndPreviousStepTheList();
    void nextAndPreviousDoNothingOutsideListMode();
    void storeCommandsWithoutASelection();
    void textEditingKeysAreTheFocusedFieldsOwn_data();
    void textEditingKeysAreTheFocusedFieldsOwn();

    void lendOrReturnThroughTheCommand();
    void borrowDeleteDeletesOnlySelectedBorrowers();
    void firstSelectedItemCommands();

    void enabling_data();
    void enabling();
    void enablingSetsCaptionsAndChecks();
    void modesWithoutADisplayAreOff();
    void lendOrReturnIsDecidedFromTheLoansNotTheCaption();
    void stateChangesReachTheMenuWithoutOpeningIt();

    void sortByEntriesFollowTheViewedCollection();
    void columnsEntriesFollowTheViewedCollection();
    void resetRemovesOnlyRunTimeEntries();

private:
    // Shows a collection in the window's list and selects the rows of these records.
    void showAndSelect(const QString& collectionUID, const QStringList& recordUIDs);
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    QList<QUrl> opened;
    URLOpenerQOZ::Opener previousOpener;
};

void tst_wndLibraryMenus::init()
{
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    LibraryWindowFixture::MenuBar();
    window = std::make_unique<wndLibrary>();
    window->LoadFile(FolderItem());
    // Stand-ins for the gallery and the cover flow, so that the window offers and shows every mode.
    const auto fill = [](const QList<LibraryRecordRef>&, const QSet<QString>&, qint64, const QString&) {};
    window->wLibrary->GalleryHooks.Fill = fill;
    window->wLibrary->CoverFlowHooks.Fill = fill;
    opened.clear();
    previousOpener = URLOpenerQOZ::SetURLOpener([this](const QUrl& url) { opened.append(url); });
}

void tst_wndLibraryMenus::cleanup()
{
    URLOpenerQOZ::SetURLOpener(previousOpener);
    window.reset();
    MenuBarMain::DestroyShared();
    prefs.reset();
}

void tst_wndLibraryMenus::everyItemOfTheMenusIsPresent()
{
    auto checkItems = [](const QStringList& absent) {
        for (const LibraryMenuNames::Menu& menu : LibraryMenuNames::Menus()) {
            const QString top = menu.names.first();
            QVERIFY2(LibraryWindowFixture::MenuBar()->Item(top), qPrintable(top));
            for (const QString& full : menu.names.mid(1)) {
                const QString name = full.section(QLatin1Char('/'), -1);
                const QString parent = full.contains(QLatin1Char('/')) ? full.section(QLatin1Char('/'), 0, 0) : top;
                if (absent.contains(name)) {
                    QVERIFY2(LibraryWindowFixture::ParentMenuName(name).isEmpty(), qPrintable(name + " is shown"));
                    continue;
                }
                QVERIFY2(LibraryWindowFixture::MenuBar()->Item(name), qPrintable(name + " is missing"));
                QCOMPARE(LibraryWindowFixture::ParentMenuName(name), parent);
            }
        }
    };
    // The bar as built: every item of the menus, in its menu.
    checkItems({});
    for (const QString& name : {QStringLiteral("sepEdit"), QStringLiteral("sepView")}) {
        QVERIFY(LibraryWindowFixture::MenuBar()->Item(name, 0));
        QVERIFY(LibraryWindowFixture::MenuBar()->Item(name, 1));
        QCOMPARE(wndLibrary::MenuItemNamed(name, 1), LibraryWindowFixture::MenuBar()->Item(name, 1));
    }
    QVERIFY(wndLibrary::MenuItemNamed(QStringLiteral("sepItem"), 4));
    for (const QString& name : wndLibrary::BoundMenuItemNamesQOZ())
        QVERIFY2(LibraryWindowFixture::MenuBar()->Item(name), qPrintable(name));

    // The bar as the window shows it once a document is open: the seven menus, and every item but
    // the toolbar customisation, which the window base takes out where it has no effect.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    LibraryWindowFixture::MenuBar()->RefreshMenuEnabling();
    QVERIFY(window->menuBar());
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions())
        titles.append(menu->text().remove(QLatin1Char('&')));
    QStringList expectedTitles;
    for (const LibraryMenuNames::Menu& menu : LibraryMenuNames::Menus())
        expectedTitles.append(menu.title);
    QCOMPARE(titles, expectedTitles);
    checkItems({QStringLiteral("ViewCustomizeToolbar"), QStringLiteral("ViewToolbarView"),
                QStringLiteral("ToolbarViewIcons"), QStringLiteral("ToolbarViewIconsText"),
                QStringLiteral("ToolbarViewText"), QStringLiteral("UntitledSeparator30"),
                QStringLiteral("ToolbarViewSmall")});
}

void tst_wndLibraryMenus::choosingAnItemRunsTheActiveWindowsCommand()
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    const bool before = window->xConfigWindow.ShowCollectionCounts;
    QAction* counts = LibraryWindowFixture::MenuBar()->Item(QStringLiteral("ViewShowCategoryCounts"));
    LibraryWindowFixture::MenuBar()->RefreshMenuEnabling();
    QVERIFY(counts->isEnabled());
    counts->trigger();
    QCOMPARE(window->xConfigWindow.ShowCollectionCounts, !before);
    // The caption follows at the next pass, which the command asked for.
    QTRY_COMPARE(counts->text(), before ? QStringLiteral("Show Collection Counts")
                                        : QStringLiteral("Hide Collection Counts"));
}

void tst_wndLibraryMenus::everyBoundNameReachesItsCommand()
{
    const QStringList bound = wndLibrary::BoundMenuItemNamesQOZ();
    QCOMPARE(bound.size(), 59);
    QCOMPARE(QSet<QString>(bound.cbegin(), bound.cend()).size(), 59);
    // The application binds these itself; the window must not answer for them.
    for (const char* name : {"FileNewDatabase", "FileOpen", "FileOpenHomeDatabase", "FilePageSetup", "EditPreferences",
                             "ItemWebFinder", "WindowBringAlltoFront", "HelpHelp", "HelpReportaBug",
                             "HelpReleaseNotes", "HelpAbout", "HelpCheckforUpdates", "ItemDownloadItemArtwork",
                             "EditFind", "NoSuchItem"}) {
        QVERIFY2(!bound.contains(QString::fromLatin1(name)), name);
        QVERIFY2(!window->HandleMenuActionQOZ(QString::fromLatin1(name)), name);
    }
    // Every bound command reports itself handled, also with nothing to act on. FileClose is left
    // out here: it closes the window (its own test is the close handling).
    window->SetSaveQuestionPresenter([](wndLibrary*) { return wndLibrary::SaveQuestionAnswer::Cancel; });
    for (const QString& name : bound) {
        if (name == QLatin1String("FileClose") || name.startsWith(QLatin1String("FileSave")))
            continue;
        QVERIFY2(window->HandleMenuActionQOZ(name), qPrintable(name));
    }
    window->SetSaveQuestionPresenter({});
}

void tst_wndLibraryMenus::commandsActOnTheirOwnWindow()
{
    wndLibrary second;
    second.LoadFile(FolderItem());
    QVERIFY(second.HandleMenuActionQOZ(QStringLiteral("ViewShowCategoryCounts")));
    QVERIFY(second.xConfigWindow.ShowCollectionCounts != window->xConfigWindow.ShowCollectionCounts);
}

void tst_wndLibraryMenus::viewTogglesFlipTheWindowStateOnly()
{
    const WindowPrefsMain before = window->xConfigWindow;
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewShowGridLines")));
    QCOMPARE(window->xConfigWindow.ShowGridlines, !before.ShowGridlines);
    QCOMPARE(window->wLibrary->lstRecords()->ShowGridLines(), window->xConfigWindow.ShowGridlines);
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewShowGridLines")));
    QCOMPARE(window->xConfigWindow.ShowGridlines, before.ShowGridlines);
    QCOMPARE(window->wLibrary->lstRecords()->ShowGridLines(), before.ShowGridlines);

    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewShowLinkstoWeb")));
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewUseSmallCollectionIcons")));
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewShowCustomItemImages")));
    QCOMPARE(window->xConfigWindow.ShowLinksToWeb, !before.ShowLinksToWeb);
    QCOMPARE(window->xConfigWindow.UseSmallIconsCollections, !before.UseSmallIconsCollections);
    QCOMPARE(window->xConfigWindow.ShowCustomItemImages, !before.ShowCustomItemImages);
    // The sidebar's row height follows the icon size.
    QCOMPARE(window->wCollections->lstCollections()->DefaultRowHeight(),
             window->xConfigWindow.UseSmallIconsCollections ? 24 : 36);
    // Display options are window state, not the document.
    QVERIFY(!window->ContentsChanged());
}

void tst_wndLibraryMenus::listSizesChangeTheViewedCollection()
{
    // No viewed collection: nothing changes, not even the changed flag.
    window->wLibrary->xCurrentlyViewedCollectionRef = nullptr;
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ListSizeLarge")));
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ListSizeApplytoAllCollections")));
    QVERIFY(!window->ContentsChanged());

    const LibraryContents::CollectionPtr books = collectionOf(*window, QStringLiteral("BOOKS"));
    QVERIFY(books);
    window->wLibrary->xCurrentlyViewedCollectionRef = books;
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ListSizeLarge")));
    QCOMPARE(books->FontSize, 24);
    QVERIFY(window->ContentsChanged());
    for (const LibraryContents::CollectionPtr& other : window->Document().xCollections()) {
        if (other != books)
            QVERIFY(other->FontSize != 24);
    }
    window->SetContentsChanged(false);
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ListSizeApplytoAllCollections")));
    for (const LibraryContents::CollectionPtr& other : window->Document().xCollections())
        QCOMPARE(other->FontSize, 24);
    QVERIFY(window->ContentsChanged());

    for (const auto& [name, size] : QList<QPair<QString, qint64>>{{"ListSizeSmall", 11}, {"ListSizeMedium", 13},
                                                                  {"ListSizeExtraLarge", 48}}) {
        QVERIFY(window->HandleMenuActionQOZ(name));
        QCOMPARE(books->FontSize, size);
    }
}

void tst_wndLibraryMenus::nextAndPreviousStepTheList_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("expected");
    QTest::newRow("next from the middle") << 3 << 1 << "ViewNext" << 2;
    QTest::newRow("next wraps from the last") << 3 << 2 << "ViewNext" << 0;
    QTest::newRow("next with nothing selected") << 3 << -1 << "ViewNext" << 0;
    QTest::newRow("previous from the middle") << 3 << 1 << "ViewPrevious" << 0;
    QTest::newRow("previous wraps from the first") << 3 << 0 << "ViewPrevious" << 2;
    QTest::newRow("previous with nothing selected") << 3 << -1 << "ViewPrevious" << -1;
    QTest::newRow("next on one row") << 1 << 0 << "ViewNext" << 0;
    QTest::newRow("previous on one row") << 1 << 0 << "ViewPrevious" << 0;
}

void tst_wndLibraryMenus::nextAndPreviousStepTheList()
{
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(QString, command);
    QFETCH(int, expected);
    SidebarListbox* list = window->wLibrary->lstRecords();
    list->SetMultipleSelection(true);
    for (int row = 0; row < rows; ++row)
        list->AddRow(QStringLiteral("row %1").arg(row));
    list->SetSelectedRowIndex(selected);
    window->xConfigWindow.LibraryViewMode = 0;
    QVERIFY(window->HandleMenuActionQOZ(command));
    QCOMPARE(list->SelectedRowIndex(), qint64(expected));
    QVERIFY(list->SelCount() <= 1);
}

void tst_wndLibraryMenus::nextAndPreviousDoNothingOutsideListMode()
{
    SidebarListbox* list = window->wLibrary->lstRecords();
    for (int row = 0; row < 3; ++row)
        list->AddRow(QStringLiteral("row %1").arg(row));
    list->SetSelectedRowIndex(1);
    for (qint64 mode : {1, 2}) {
        window->xConfigWindow.LibraryViewMode = mode;
        QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewNext")));
        QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ViewPrevious")));
        QCOMPARE(list->SelectedRowIndex(), qint64(1));
    }
}

void tst_wndLibraryMenus::storeCommandsWithoutASelection()
{
    // Nothing selected: each command does nothing and still reports itself handled.
    for (const char* command : {"ViewItemonAmazon", "ViewItemonBarnesandNobel", "ViewItemoneBay", "ViewItemonBestBuy",
                                "ItemSendItemviaEMail", "ItemEdit", "BorrowMarkAsBorrowed", "BorrowEditBorrower"})
        QVERIFY(window->HandleMenuActionQOZ(QString::fromLatin1(command)));
    QVERIFY(opened.isEmpty());
}

void tst_wndLibraryMenus::textEditingKeysAreTheFocusedFieldsOwn_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expectedText");
    // The items the key ran: none while it edits the field's text.
    QTest::addColumn<QStringList>("expectedItems");
    // The items of the document as saved and read back (3 before the key).
    QTest::addColumn<int>("expectedCount");
    const QString typed = QStringLiteral("abc def");
    const QKeySequence wordBack(Qt::CTRL | Qt::Key_Backspace);
    QTest::newRow("search field, Ctrl+Backspace") << "search field" << wordBack << typed << "abc " << QStringList{} << 3;
    QTest::newRow("search field, Ctrl+Backspace with nothing to delete")
        << "search field" << wordBack << "" << "" << QStringList{} << 3;
    // The keys the field claimed already stay its own.
    const QList<std::tuple<const char*, QKeySequence, const char*>> fieldKeys = {
        {"Ctrl+Z", QKeySequence::Undo, "abc de"},         {"Ctrl+X", QKeySequence::Cut, "abc def"},
        {"Ctrl+C", QKeySequence::Copy, "abc def"},        {"Ctrl+V", QKeySequence::Paste, "abc defZeb"},
        {"Ctrl+A", QKeySequence::SelectAll, "abc def"},   {"Ctrl+Left", QKeySequence(Qt::CTRL | Qt::Key_Left), "abc def"},
        {"Ctrl+Right", QKeySequence(Qt::CTRL | Qt::Key_Right), "abc def"},
    };
    for (const auto& [name, key, text] : fieldKeys)
        QTest::newRow(qPrintable(QStringLiteral("search field, ") + QLatin1String(name)))
            << "search field" << key << typed << text << QStringList{} << 3;
    // The shortcuts that no text editing uses run their items from the field.
    QTest::newRow("search field, Ctrl+S") << "search field" << QKeySequence(Qt::CTRL | Qt::Key_S) << typed << typed
                                          << QStringList{"FileSave"} << 3;
    QTest::newRow("search field, Ctrl+I") << "search field" << QKeySequence(Qt::CTRL | Qt::Key_I) << typed << typed
                                          << QStringList{"ItemSendItemviaEMail"} << 3;
    QTest::newRow("search field, Ctrl+Return") << "search field" << QKeySequence(Qt::CTRL | Qt::Key_Return) << typed
                                               << typed << QStringList{"ItemEdit"} << 3;
    // Elsewhere the item shortcuts act on the selected item.
    QTest::newRow("list, Ctrl+D") << "list" << QKeySequence(Qt::CTRL | Qt::Key_D) << "" << "" << QStringList{"ItemDuplicate"}
                                  << 4;
    QTest::newRow("list, Ctrl+Backspace") << "list" << wordBack << "" << "" << QStringList{"ItemDelete"} << 3;
    QTest::newRow("sidebar, Ctrl+D") << "sidebar" << QKeySequence(Qt::CTRL | Qt::Key_D) << "" << ""
                                     << QStringList{"ItemDuplicate"} << 4;
    // In the item editor, whose window offers no item commands, the keys edit; Ctrl+S saves.
    QTest::newRow("editor's combo box, Ctrl+Backspace")
        << "editor's combo box" << wordBack << typed << "abc " << QStringList{} << 3;
    QTest::newRow("editor's combo box, Ctrl+S") << "editor's combo box" << QKeySequence(Qt::CTRL | Qt::Key_S) << typed
                                                << typed << QStringList{"FileSave"} << 3;
}

void tst_wndLibraryMenus::textEditingKeysAreTheFocusedFieldsOwn()
{
    QFETCH(QString, control);
    QFETCH(QKeySequence, key);
    QFETCH(QString, typed);
    QFETCH(QString, expectedText);
    QFETCH(QStringList, expectedItems);
    QFETCH(int, expectedCount);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const FolderItem file(dir.filePath(QStringLiteral("Keys.tk3")));
    {
        LibraryDocument document;
        QVERIFY(document.LoadFile(FolderItem()));
        for (const char* id : {"A1", "A2", "A3"})
            document.AddItem(newItem(QString::fromLatin1(id)));
        QVERIFY(document.WriteDocumentFile(file));
    }
    window = std::make_unique<wndLibrary>();
    window->LoadFile(file);
    auto& hooks = wndLibrary::ChildWindowHooks();
    const wndLibrary::OperationWindowHooks savedHooks = hooks;
    LibraryItemEditors::SetHooks();
    int questions = 0;
    hooks.AskDeleteItems = [&questions](wndLibrary&, const wndLibrary::DeleteQuestion&) {
        ++questions;
        return qint64(0);
    };
    const auto restore = qScopeGuard([&] {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            delete editor;
        hooks = savedHooks;
    });
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A1")});
    window->SetContentsChanged(true); // so that File > Save is on
    LibraryWindowFixture::MenuBar()->RefreshMenuEnabling();
    QVERIFY(item(QStringLiteral("ItemDuplicate"))->isEnabled());
    QVERIFY(item(QStringLiteral("ItemDelete"))->isEnabled());

    QWidget* focused = nullptr;
    if (control == QLatin1String("search field")) {
        focused = window->wLibrary->barSearch()->txtSearch();
    } else if (control == QLatin1String("list")) {
        focused = window->wLibrary->lstRecords();
    } else if (control == QLatin1String("sidebar")) {
        focused = window->wCollections->lstCollections();
    } else {
        wndItemDetails* editor = LibraryItemEditors::EditorOf(*window, window->Document().xInventoryItems().first());
        QVERIFY(editor);
        editor->ChangeTitle(3, false, false);
        editor->show();
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor));
        focused = editor->cmbPurchasedFrom();
    }
    focused->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    QTest::keyClicks(focused, typed);
    QApplication::clipboard()->setText(QStringLiteral("Zeb"));
    QSignalSpy dispatched(LibraryWindowFixture::MenuBar(), &MenuBarMain::itemDispatched);
    QTest::keySequence(focused, key);
    QStringList ran;
    for (const QList<QVariant>& arguments : dispatched)
        ran.append(arguments.at(0).toString());
    QCOMPARE(ran, expectedItems);
    QCOMPARE(questions, expectedItems.contains(QStringLiteral("ItemDelete")) ? 1 : 0);
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        QCOMPARE(line->text(), expectedText);
    else if (auto* combo = qobject_cast<QComboBox*>(focused))
        QCOMPARE(combo->currentText(), expectedText);

    QVERIFY(window->SaveDocument(file, false));
    LibraryDocument reread;
    QVERIFY(reread.LoadFile(file));
    QCOMPARE(reread.xInventoryItems().size(), expectedCount);
}

void tst_wndLibraryMenus::showAndSelect(const QString& collectionUID, const QStringList& recordUIDs)
{
    window->xConfigWindow.LibraryViewMode = 0; // the list
    window->wCollections->Setup();
    window->wCollections->SelectCollectionWithUID(collectionUID);
    QCOMPARE(window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, collectionUID);
    SidebarListbox* list = window->wLibrary->lstRecords();
    list->SetMultipleSelection(true);
    list->SetSelectedRowIndex(-1);
    for (qint64 row = 0; row < list->ListCount(); ++row) {
        const LibraryRecordRef ref = window->wLibrary->RowRecord(row);
        const QString uid = ref.item ? ref.item->UniqueID : ref.borrower ? ref.borrower->UniqueID : QString();
        if (recordUIDs.contains(uid))
            list->SetSelected(row, true);
    }
    QCOMPARE(window->GetCurrentItemRefs(true).size(), recordUIDs.size());
}

void tst_wndLibraryMenus::lendOrReturnThroughTheCommand()
{
    LibraryDocument& document = window->Document();
    document.SetItems({newItem(QStringLiteral("A1")), newItem(QStringLiteral("A2"))});
    document.SetBorrowRecords({newLoan(QStringLiteral("A1"), false), newLoan(QStringLiteral("A2"), true)});
    QStringList lent, returned;
    wndLibrary::ChildWindowHooks().OpenCheckOutWindow = [&](wndLibrary&, const QStringList& items, const QString&) {
        lent += items;
    };
    wndLibrary::ChildWindowHooks().OpenReturnWindow = [&](wndLibrary&, const QStringList& items, const QStringList&,
                                                          const QString&) { returned += items; };

    // The last enabling pass saw the unlent item; then the selection moved to the lent one and
    // Ctrl+B came before any new pass.
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A2")});
    window->EnableMenuItemsFor(window->GetCurrentItemRefs(true));
    QCOMPARE(item("BorrowMarkAsBorrowed")->text(), QStringLiteral("Mark as Borrowed..."));
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A1")});
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowMarkAsBorrowed")));
    QCOMPARE(returned, QStringList{QStringLiteral("A1")});
    QVERIFY(lent.isEmpty());

    // The other way round: a caption saying return, and an unlent selection, lends.
    window->EnableMenuItemsFor(window->GetCurrentItemRefs(true));
    QCOMPARE(item("BorrowMarkAsBorrowed")->text(), QStringLiteral("Mark as Returned..."));
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A2")});
    returned.clear();
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowMarkAsBorrowed")));
    QCOMPARE(lent, QStringList{QStringLiteral("A2")});
    QVERIFY(returned.isEmpty());

    // A mixed selection returns and lends nothing.
    lent.clear();
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A1"), QStringLiteral("A2")});
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowMarkAsBorrowed")));
    QCOMPARE(returned.size(), 2);
    QVERIFY(lent.isEmpty());
    wndLibrary::ChildWindowHooks().OpenCheckOutWindow = {};
    wndLibrary::ChildWindowHooks().OpenReturnWindow = {};
}

void tst_wndLibraryMenus::borrowDeleteDeletesOnlySelectedBorrowers()
{
    LibraryDocument& document = window->Document();
    document.SetItems({newItem(QStringLiteral("A1"))});
    auto borrower = std::make_shared<TK3BorrowerAccount>();
    borrower->UniqueID = QStringLiteral("B1");
    borrower->FirstName = QStringLiteral("Ada");
    document.SetBorrowers({borrower});
    QStringList asked;
    bool answer = false;
    wndLibrary::SetQuestionAnswererForTests([&](const QString& message) {
        asked.append(message);
        return answer;
    });

    // Items selected: Borrow > Delete has no borrower to delete and asks nothing.
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A1")});
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowDelete")));
    QVERIFY(asked.isEmpty());
    QCOMPARE(document.xInventoryItems().size(), 1);

    // A borrower selected: it asks first; cancelled, nothing goes.
    showAndSelect(QStringLiteral("BORROWERS"), {QStringLiteral("B1")});
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowDelete")));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(document.xBorrowers().size(), 1);
    answer = true;
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("BorrowDelete")));
    QCOMPARE(asked.size(), 2);
    QVERIFY(document.xBorrowers().isEmpty());
    QVERIFY(window->ContentsChanged());
    wndLibrary::SetQuestionAnswererForTests({});
}

void tst_wndLibraryMenus::firstSelectedItemCommands()
{
    LibraryDocument& document = window->Document();
    const LibraryContents::ItemPtr first = newItem(QStringLiteral("A1"));
    first->Title = QStringLiteral("Alpha");
    const LibraryContents::ItemPtr second = newItem(QStringLiteral("A2"));
    second->Title = QStringLiteral("Beta");
    document.SetItems({first, second});
    showAndSelect(QStringLiteral("MASTERLIBRARY"), {QStringLiteral("A1"), QStringLiteral("A2")});
    const QString firstTitle = window->GetCurrentItemRefs(true).first().item->Title;

    // One store page, for the first selected item; Best Buy is store 0 and eBay 3.
    for (const char* command : {"ViewItemonAmazon", "ViewItemonBarnesandNobel", "ViewItemoneBay", "ViewItemonBestBuy"}) {
        opened.clear();
        QVERIFY(window->HandleMenuActionQOZ(QString::fromLatin1(command)));
        QCOMPARE(opened.size(), 1);
        QVERIFY2(opened.first().toString().contains(firstTitle), qPrintable(opened.first().toString()));
    }
    opened.clear();
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ItemSendItemviaEMail")));
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().scheme(), QStringLiteral("mailto"));

    // The editor opens on the first selected item only.
    QStringList edited;
    wndLibrary::ChildWindowHooks().OpenItemEditor = [&](wndLibrary&, const LibraryContents::ItemPtr& copy, bool, bool) {
        edited.append(copy->UniqueID);
    };
    QVERIFY(window->HandleMenuActionQOZ(QStringLiteral("ItemEdit")));
    QCOMPARE(edited.size(), 1);
    wndLibrary::ChildWindowHooks().OpenItemEditor = {};
}

void tst_wndLibraryMenus::enabling_data()
{
    QTest::addColumn<QString>("selection"); // "", "item", "lent", "returned", "borrower", "mixed"
    QTest::addColumn<QString>("viewed");
    QTest::addColumn<qint64>("mode");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("hasItems");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");

    const QStringList always = {"FileSaveAs", "FileSaveCopyAs", "FileNewCollection", "FileNewSmartCollection",
                                "ItemImport", "NewItemBook", "NewItemMiscellaneous", "NewItemMovie", "NewItemMusic",
                                "NewItemElectronics", "NewItemSoftware", "NewItemVideoGame", "BorrowNewBorrower",
                                "BorrowerImportBorrowers", "ItemInventory", "ViewAsList", "ViewAsGallery",
                                "ViewAsCoverFlow", "ViewShowDuplicates", "ViewShowCustomItemImages",
                                "ViewShowCategoryCounts", "ViewUseSmallCollectionIcons",
                                // A submenu opens when one of its entries can be chosen.
                                "FileNewItem"};
    const QStringList itemCommands = {"ItemClearItemArtwork", "ItemDuplicate", "ItemDelete", "ItemEdit",
                                      "ItemSendItemviaEMail", "BorrowMarkAsBorrowed", "ViewItemonAmazon",
                                      "ViewItemonBarnesandNobel", "ViewItemoneBay", "ViewItemonBestBuy",
                                      "FileNewCollectionfromSelection", "ItemBulkEdit", "ItemViewItemon"};

    QTest::newRow("empty document, nothing selected")
        << "" << "" << qint64(0) << false << false << (always + QStringList{"ViewShowGridLines", "ViewShowLinkstoWeb"})
        << (itemCommands + QStringList{"FileSave", "FilePrint", "ItemExport", "ViewNext", "ViewPrevious",
                                       "BorrowEditBorrower", "BorrowDelete", "ItemRevealBorrower",
                                       "ItemRevealinLibrary", "ListSizeSmall", "ListSizeApplytoAllCollections"});
    QTest::newRow("changed document with items")
        << "" << "MASTERLIBRARY" << qint64(0) << true << true
        << (always + QStringList{"FileSave", "FilePrint", "ItemExport", "ListSizeSmall", "ListSizeMedium",
                                 "ListSizeLarge", "ListSizeExtraLarge", "ListSizeApplytoAllCollections"})
        << QStringList{"ViewNext", "ViewPrevious", "ItemEdit"};
    QTest::newRow("item in the whole library")
        << "item" << "MASTERLIBRARY" << qint64(0) << false << true
        << (always + itemCommands + QStringList{"ViewNext", "ViewPrevious"})
        << QStringList{"ItemRevealinLibrary", "ItemRevealBorrower", "BorrowEditBorrower", "BorrowDelete", "FileSave"};
    QTest::newRow("item in the trash") << "item" << "TRASH" << qint64(0) << false << true << itemCommands
                                       << QStringList{"ItemRevealinLibrary"};
    QTest::newRow("item in a collection") << "item" << "BOOKS" << qint64(0) << false << true
                                          << (itemCommands + QStringList{"ItemRevealinLibrary"}) << QStringList{};
    QTest::newRow("lent item") << "lent" << "BOOKS" << qint64(0) << false << true
                               << QStringList{"BorrowMarkAsBorrowed", "ItemRevealBorrower"} << QStringList{};
    QTest::newRow("returned loan does not count") << "returned" << "BOOKS" << qint64(0) << false << true
                                                  << QStringList{"BorrowMarkAsBorrowed"}
                                                  << QStringList{"ItemRevealBorrower"};
    QTest::newRow("lent and unlent items") << "mixed" << "BOOKS" << qint64(0) << false << true
                                           << QStringList{"ItemRevealBorrower"} << QStringList{};
    QTest::newRow("borrower") << "borrower" << "BORROWERS" << qint64(0) << false << true
                              << QStringList{"BorrowEditBorrower", "BorrowDelete", "ViewNext"}
                              << (itemCommands + QStringList{"ItemRevealBorrower"});
    QTest::newRow("gallery with a selection")
        << "item" << "BOOKS" << qint64(1) << false << true << QStringList{"ViewAsList", "ViewAsGallery"}
        << QStringList{"ViewShowGridLines", "ViewShowLinkstoWeb", "ViewNext", "ViewPrevious"};
    QTest::newRow("unknown view mode") << "item" << "BOOKS" << qint64(3) << false << true
                                       << QStringList{"ViewAsList", "ViewAsGallery", "ViewAsCoverFlow"}
                                       << QStringList{"ViewShowGridLines", "ViewShowLinkstoWeb", "ViewNext"};
}

void tst_wndLibraryMenus::enabling()
{
    QFETCH(QString, selection);
    QFETCH(QString, viewed);
    QFETCH(qint64, mode);
    QFETCH(bool, changed);
    QFETCH(bool, hasItems);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);

    LibraryDocument& document = window->Document();
    const LibraryContents::ItemPtr lent = newItem(QStringLiteral("A1"));
    const LibraryContents::ItemPtr free = newItem(QStringLiteral("A2"));
    if (hasItems)
        document.SetItems({lent, free});
    document.SetBorrowRecords({newLoan(QStringLiteral("a1"), false), newLoan(QStringLiteral("A2"), true)});
    window->SetContentsChanged(changed);
    window->xConfigWindow.LibraryViewMode = mode;
    window->wLibrary->xCurrentlyViewedCollectionRef = viewed.isEmpty() ? nullptr : collectionOf(*window, viewed);

    QList<LibraryRecordRef> refs;
    if (selection == QLatin1String("item") || selection == QLatin1String("returned"))
        refs = {itemRef(free)};
    else if (selection == QLatin1String("lent"))
        refs = {itemRef(lent)};
    else if (selection == QLatin1String("mixed"))
        refs = {itemRef(free), itemRef(lent)};
    else if (selection == QLatin1String("borrower"))
        refs = {borrowerRef()};

    // Everything on first, so that the pass must turn off what it does not enable.
    for (const QString& name : LibraryMenuNames::AllNames()) {
        if (QAction* action = item(name))
            action->setEnabled(true);
    }
    window->EnableMenuItemsFor(refs);
    for (const QString& name : enabled)
        QVERIFY2(item(name)->isEnabled(), qPrintable(name + " should be enabled"));
    for (const QString& name : disabled)
        QVERIFY2(!item(name)->isEnabled(), qPrintable(name + " should be disabled"));
    // Items the application and the window base govern are left alone.
    QVERIFY(item(QStringLiteral("FileOpen"))->isEnabled());
}

// Until a gallery or a cover flow is there to show them, their items are off and the list is shown
// and checked, whatever mode the window state holds.
void tst_wndLibraryMenus::modesWithoutADisplayAreOff()
{
    window->wLibrary->GalleryHooks = {};
    window->wLibrary->CoverFlowHooks = {};
    window->xConfigWindow.LibraryViewMode = 1;
    window->EnableMenuItemsFor({});
    QVERIFY(item("ViewAsList")->isEnabled());
    QVERIFY(item("ViewAsList")->isChecked());
    QVERIFY(!item("ViewAsGallery")->isEnabled());
    QVERIFY(!item("ViewAsGallery")->isChecked());
    QVERIFY(!item("ViewAsCoverFlow")->isEnabled());
}

void tst_wndLibraryMenus::enablingSetsCaptionsAndChecks()
{
    const LibraryContents::CollectionPtr books = collectionOf(*window, QStringLiteral("BOOKS"));
    window->wLibrary->xCurrentlyViewedCollectionRef = books;
    books->FontSize = 12;
    WindowPrefsMain& state = window->xConfigWindow;
    state.ShowDuplicates = true;
    state.UseSmallIconsCollections = false;
    state.ShowGridlines = true;
    state.ShowCollectionCounts = false;
    state.ShowLinksToWeb = true;
    state.ShowCustomItemImages = false;
    state.LibraryViewMode = 2;
    window->EnableMenuItemsFor({});
    QCOMPARE(item("ViewShowDuplicates")->text(), QStringLiteral("Display All Items"));
    QCOMPARE(item("ViewUseSmallCollectionIcons")->text(), QStringLiteral("Use Small Collection Icons"));
    QCOMPARE(item("ViewShowGridLines")->text(), QStringLiteral("Hide Grid Lines"));
    QCOMPARE(item("ViewShowCategoryCounts")->text(), QStringLiteral("Show Collection Counts"));
    QCOMPARE(item("ViewShowLinkstoWeb")->text(), QStringLiteral("Hide Links to Web"));
    QCOMPARE(item("ViewShowCustomItemImages")->text(), QStringLiteral("Show Custom Item Images"));
    QVERIFY(item("ViewAsCoverFlow")->isChecked());
    QVERIFY(!item("ViewAsList")->isChecked());
    // A list size none of the four stands for: all enabled, none checked.
    for (const char* name : {"ListSizeSmall", "ListSizeMedium", "ListSizeLarge", "ListSizeExtraLarge"}) {
        QVERIFY(item(name)->isEnabled());
        QVERIFY(!item(name)->isChecked());
    }
    books->FontSize = 24;
    state.LibraryViewMode = 0;
    window->EnableMenuItemsFor({});
    QVERIFY(item("ListSizeLarge")->isChecked());
    QVERIFY(!item("ListSizeSmall")->isChecked());
    QVERIFY(item("ViewAsList")->isChecked());
    QVERIFY(!item("ViewAsCoverFlow")->isChecked());
}

void tst_wndLibraryMenus::lendOrReturnIsDecidedFromTheLoansNotTheCaption()
{
    LibraryDocument& document = window->Document();
    const LibraryContents::ItemPtr lent = newItem(QStringLiteral("A1"));
    const LibraryContents::ItemPtr free = newItem(QStringLiteral("A2"));
    document.SetItems({lent, free});
    document.SetBorrowRecords({newLoan(QStringLiteral("A1"), false), newLoan(QStringLiteral("A2"), true)});

    // An earlier pass captioned the item for the unlent selection; then the selection moved to the
    // lent item without a new pass (a shortcut needs none).
    window->EnableMenuItemsFor({itemRef(free)});
    QCOMPARE(item("BorrowMarkAsBorrowed")->text(), QStringLiteral("Mark as Borrowed..."));
    QVERIFY(window->SelectionHasItemOnLoanQOZ({itemRef(lent)}));
    QVERIFY(window->SelectionHasItemOnLoanQOZ({itemRef(free), itemRef(lent)}));
    QVERIFY(!window->SelectionHasItemOnLoanQOZ({itemRef(free)}));
    QVERIFY(!window->SelectionHasItemOnLoanQOZ({}));

    // The other way round: the caption says return, the selection holds nothing that is out.
    window->EnableMenuItemsFor({itemRef(lent)});
    QCOMPARE(item("BorrowMarkAsBorrowed")->text(), QStringLiteral("Mark as Returned..."));
    QVERIFY(!window->SelectionHasItemOnLoanQOZ({itemRef(free)}));
}

void tst_wndLibraryMenus::stateChangesReachTheMenuWithoutOpeningIt()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->SetContentsChanged(false);
    QTRY_VERIFY(!item("FileSave")->isEnabled());
    // Changing the document must enable Save without any menu being opened (Ctrl+S).
    window->SetContentsChanged(true);
    QTRY_VERIFY(item("FileSave")->isEnabled());
    window->SetContentsChanged(false);
    QTRY_VERIFY(!item("FileSave")->isEnabled());
}

void tst_wndLibraryMenus::sortByEntriesFollowTheViewedCollection()
{
    const LibraryContents::CollectionPtr books = collectionOf(*window, QStringLiteral("BOOKS"));
    books->Columns = {TK3CollectionColumn(QStringLiteral("Title"), 200),
                      TK3CollectionColumn(QStringLiteral("NoLabelKey"), 80),
                      TK3CollectionColumn(QStringLiteral("Title"), 90)};
    books->SortedColumnProvider = QStringLiteral("Title");
    window->wLibrary->xCurrentlyViewedCollectionRef = books;
    window->EnableMenuItemsFor({});
    QMenu* sortBy = submenu("ViewSortBy");
    QVERIFY(sortBy);
    QStringList texts = entryTexts(sortBy);
    QCOMPARE(texts.size(), 5);
    QCOMPARE(texts.at(1), QStringLiteral("NoLabelKey"));
    QCOMPARE(texts.mid(3), (QStringList{"-", "Apply to All Collections"}));
    QVERIFY(sortBy->actions().at(0)->isChecked());
    QVERIFY(!sortBy->actions().at(1)->isChecked());
    QVERIFY(sortBy->actions().at(2)->isChecked());
    QCOMPARE(sortBy->actions().at(4)->data().toString(), QStringLiteral("kSortByApplytoAllCollections"));

    // A second pass holds one set of entries, not two.
    window->EnableMenuItemsFor({});
    QCOMPARE(entryTexts(sortBy).size(), 5);

    // No sort column: no check mark, even on a column with an empty key.
    books->Columns = {TK3CollectionColumn(QString(), 50)};
    books->SortedColumnProvider.clear();
    window->EnableMenuItemsFor({});
    QCOMPARE(entryTexts(sortBy).size(), 3);
    QVERIFY(!sortBy->actions().at(0)->isChecked());

    // The borrower list: its columns only.
    const LibraryContents::CollectionPtr borrowers = collectionOf(*window, QStringLiteral("BORROWERS"));
    borrowers->Columns = {TK3CollectionColumn(QStringLiteral("LastName"), 100)};
    borrowers->SortedColumnProvider = QStringLiteral("LastName");
    window->wLibrary->xCurrentlyViewedCollectionRef = borrowers;
    window->EnableMenuItemsFor({});
    QCOMPARE(entryTexts(sortBy), QStringList{QStringLiteral("Last Name")});
    QVERIFY(sortBy->actions().at(0)->isChecked());

    // Nothing viewed: no entries.
    window->wLibrary->xCurrentlyViewedCollectionRef = nullptr;
    window->EnableMenuItemsFor({});
    QVERIFY(entryTexts(sortBy).isEmpty());
}

void tst_wndLibraryMenus::columnsEntriesFollowTheViewedCollection()
{
    const LibraryContents::CollectionPtr books = collectionOf(*window, QStringLiteral("BOOKS"));
    books->Columns = {TK3CollectionColumn(QStringLiteral("Title"), 200)};
    window->wLibrary->xCurrentlyViewedCollectionRef = books;
    window->EnableMenuItemsFor({});
    QMenu* columns = submenu("ViewColumns");
    QVERIFY(columns);
    const QStringList texts = entryTexts(columns);
    // Seven kind groups first, in the order of their names, then the general fields, then the commands.
    QCOMPARE(texts.mid(0, 7), (QStringList{"Book", "Electronics", "Miscellaneous", "Movie", "Music", "Software",
                                           "Video Game"}));
    QCOMPARE(texts.at(7), QStringLiteral("-"));
    QCOMPARE(texts.mid(texts.size() - 4),
             (QStringList{"-", "Resize for Best-Fit", "-", "Apply to All Collections"}));
    QVERIFY(columns->actions().at(0)->menu());
    bool titleChecked = false;
    for (QAction* entry : columns->actions()) {
        if (entry->data().toString() == QLatin1String("Title"))
            titleChecked = entry->isChecked();
    }
    QVERIFY(titleChecked);

    const LibraryContents::CollectionPtr borrowers = collectionOf(*window, QStringLiteral("BORROWERS"));
    window->wLibrary->xCurrentlyViewedCollectionRef = borrowers;
    window->EnableMenuItemsFor({});
    QCOMPARE(entryTexts(columns), QStringList{QStringLiteral("Borrowers")});
    QMenu* fields = columns->actions().at(0)->menu();
    QVERIFY(fields);
    QCOMPARE(fields->actions().size(), 15);
    QCOMPARE(fields->actions().first()->text(), QStringLiteral("Address Line 1"));
    QCOMPARE(fields->actions().last()->text(), QStringLiteral("Zip Code"));
}

void tst_wndLibraryMenus::resetRemovesOnlyRunTimeEntries()
{
    QMenu* sortBy = submenu("ViewSortBy");
    sortBy->addAction(QStringLiteral("Kept"));
    window->wLibrary->xCurrentlyViewedCollectionRef = collectionOf(*window, QStringLiteral("MASTERLIBRARY"));
    window->EnableMenuItemsFor({});
    QVERIFY(entryTexts(sortBy).size() > 1);
    window->MenubarReset();
    QCOMPARE(entryTexts(sortBy), QStringList{QStringLiteral("Kept")});
    window->MenubarReset();
    QCOMPARE(entryTexts(sortBy), QStringList{QStringLiteral("Kept")});
    QVERIFY(entryTexts(submenu("ViewColumns")).isEmpty());
}

QTEST_MAIN(tst_wndLibraryMenus)
#include "tst_wndLibraryMenus.moc"

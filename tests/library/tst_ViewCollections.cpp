// The collections sidebar on a real window (offscreen) over a document in a temporary SQLite file:
// renaming and reordering in place, its keys, the actions menu, and drags of the program's items
// over its rows; and the keys that end a cell's edit there and in the other lists of one text
// cell a row (Auto-Complete, Bulk Edit, the smart-collection editor).

#include "CoreAutoComplete.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "ItemFieldCatalogue.h"
#include "ItemSmartMatch.h"
#include "LibraryWindowFixture.h"
#include "LibraryDocument.h"
#include "LocalPreferences.h"
#include "LocalZone.h"
#include "NoPreferencesHost.h"
#include "PopupMenuQOZ.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3DragItemData.h"
#include "TK3Record.h"
#include "TK3RecordNaming.h"
#include "UtilityButtonBar.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndBulkEdit.h"
#include "wndLibrary.h"
#include "wndPreferences.h"
#include "wndSmartCollection.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <optional>

using CollectionPtr = LibraryContents::CollectionPtr;
using ItemPtr = LibraryContents::ItemPtr;

namespace {

// A window over a document with a book (in the Trash when asked), two plain collections, a smart
// one, and the built-in collections of a new document.
struct Library {
    std::unique_ptr<wndLibrary> window;
    ItemPtr book, movie;
    CollectionPtr shelf, attic, smart;

    LibraryDocument& doc() { return window->Document(); }
    ViewCollections* pane() { return window->wCollections; }
    SidebarListbox* list() { return window->wCollections->lstCollections(); }
    qint64 rowOf(const QString& uid)
    {
        for (qint64 row = 0; row < list()->ListCount(); ++row) {
            const CollectionPtr c = pane()->RowCollection(row);
            if (c && c->UniqueID.compare(uid, Qt::CaseInsensitive) == 0)
                return row;
        }
        return -1;
    }
    qint64 headerRow(const QString& text)
    {
        for (qint64 row = 0; row < list()->ListCount(); ++row)
            if (list()->RowIsHeader(row) && list()->Cell(row, 0) == text)
                return row;
        return -1;
    }
    // The middle of a row, in the list's viewport.
    QPoint middleOf(qint64 row) { return QPoint(20, int(row * list()->DefaultRowHeight() + list()->DefaultRowHeight() / 2)); }
};

CollectionPtr addCollection(LibraryDocument& doc, const QString& name, bool smart)
{
    auto collection = std::make_shared<TK3Collection>(name);
    collection->UniqueID = doc.GenerateNewUIDCollection();
    collection->SmartCollection = smart;
    doc.AddCollection(collection);
    return collection;
}

ItemPtr addItem(LibraryDocument& doc, qint64 kind, const QString& title)
{
    auto item = std::make_shared<TK3Record>(kind);
    item->Title = title;
    item->UniqueID = doc.GenerateNewUIDItem();
    doc.AddItem(item);
    return item;
}

Library makeLibrary(bool bookInTrash = false)
{
    Library lib;
    lib.window = std::make_unique<wndLibrary>();
    lib.window->LoadFile(FolderItem());
    LibraryDocument& doc = lib.doc();
    lib.book = addItem(doc, TK3Record::KindBook, QStringLiteral("Die Blechtrommel"));
    lib.movie = addItem(doc, TK3Record::KindMovie, QStringLiteral("Stalker"));
    lib.book->WasInTrash = bookInTrash;
    lib.shelf = addCollection(doc, QStringLiteral("Shelf"), false);
    lib.attic = addCollection(doc, QStringLiteral("Attic"), false);
    lib.smart = addCollection(doc, QStringLiteral("Rated"), true);
    lib.window->xConfigWindow.LibraryViewMode = 0;
    lib.window->wCollections->Setup();
    lib.window->SetContentsChanged(false);
    return lib;
}

std::unique_ptr<QMimeData> dragOf(qint64 windowNumber, const QStringList& items, const QString& fromCollection)
{
    TK3DragItemData payload;
    payload.ParentWindowUID = windowNumber;
    payload.CurrentSelectedCollectionUID = fromCollection;
    payload.SelectedItemUIDs = items;
    auto data = std::make_unique<QMimeData>();
    payload.ApplyDragItemData(*data);
    return data;
}

// The texts of a menu's entries, "-" for a separator.
QStringList entriesOf(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

class tst_ViewCollections : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    QStringList shownMenu;
    QString chooseEntry;
    NoPreferencesHost preferencesHost;

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
        shownMenu.clear();
        chooseEntry.clear();
        wndLibrary::HooksQOZ().PopUpMenu = [this](QMenu* menu, const QPoint&) -> QAction* {
            shownMenu = entriesOf(menu);
            for (QAction* action : menu->actions())
                if (!chooseEntry.isEmpty() && action->text() == chooseEntry)
                    return action;
            return nullptr;
        };
    }
    void cleanup()
    {
        wndLibrary::HooksQOZ().PopUpMenu = nullptr;
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
        wndLibrary::SetQuestionAnswererForTests({});
        CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
        prefs.reset();
    }

    // ---- renaming and reordering -----------------------------------------------------------

    void renameAndReorderSurviveSaveAndReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Home.tk3"));
        {
            Library lib = makeLibrary();
            SidebarListbox* list = lib.list();
            // Rename by Return on the selected row: the edit opens, the typed name is kept.
            list->SetSelectedRowIndex(lib.rowOf(lib.attic->UniqueID));
            QVERIFY(list->Event_KeyDown(QString(QChar(13))));
            QVERIFY(list->IsEditingQOZ());
            auto* editor = list->findChild<QLineEdit*>();
            QVERIFY(editor);
            editor->setText(QStringLiteral("Loft"));
            list->CommitOpenEditQOZ();
            QCOMPARE(lib.attic->Name, QStringLiteral("Loft"));
            QCOMPARE(list->Cell(lib.rowOf(lib.attic->UniqueID), 0), QStringLiteral("Loft"));
            QVERIFY(lib.window->ContentsChanged());

            // Move "Loft" above "Shelf" within COLLECTIONS.
            lib.window->SetContentsChanged(false);
            const qint64 shelfRow = lib.rowOf(lib.shelf->UniqueID);
            QVERIFY(!list->Event_DragReorderRows(shelfRow, -1));
            list->Model()->moveRowsTo(int(lib.rowOf(lib.attic->UniqueID)), 1, int(shelfRow));
            QVERIFY(lib.rowOf(lib.attic->UniqueID) < lib.rowOf(lib.shelf->UniqueID));
            QVERIFY(lib.window->ContentsChanged());
            QVERIFY(lib.window->SaveDocument(FolderItem(path), false));
        }
        auto window = std::make_unique<wndLibrary>();
        window->LoadFile(FolderItem(path));
        window->wCollections->Setup();
        QStringList names;
        SidebarListbox* list = window->wCollections->lstCollections();
        for (qint64 row = 0; row < list->ListCount(); ++row)
            if (const CollectionPtr c = window->wCollections->RowCollection(row); c && !c->IsStatic())
                names << c->Name;
        QCOMPARE(names, (QStringList{QStringLiteral("Loft"), QStringLiteral("Shelf"), QStringLiteral("Rated")}));
    }

    void reorderAcrossAHeaderIsRefused()
    {
        Library lib = makeLibrary();
        SidebarListbox* list = lib.list();
        list->SetSelectedRowIndex(lib.rowOf(QStringLiteral("BOOKS")));
        lib.window->SetContentsChanged(false);
        QSignalSpy beeps(list, &SidebarListbox::beeped);
        QVERIFY(list->Event_DragReorderRows(lib.rowOf(QStringLiteral("BORROWED")), -1));
        QCOMPARE(beeps.count(), 1);
        QVERIFY(!lib.window->ContentsChanged());
    }

    void renameStoresTheTextAsTyped()
    {
        Library lib = makeLibrary();
        const qint64 row = lib.rowOf(QStringLiteral("MASTERLIBRARY"));
        lib.list()->SetCell(row, 0, QString());
        lib.pane()->lstCollections_CellAction(row, 0);
        QCOMPARE(lib.pane()->RowCollection(row)->Name, QString());
        QVERIFY(lib.window->ContentsChanged());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("select"); // a collection's ID, a header's text, or nothing
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<bool>("editing");
        QTest::newRow("Return, nothing selected") << QString() << QString(QChar(13)) << true << false;
        QTest::newRow("Enter on a collection") << QStringLiteral("BOOKS") << QString(QChar(3)) << true << true;
        QTest::newRow("Delete, nothing selected") << QString() << QString(QChar(127)) << true << false;
        QTest::newRow("a letter") << QStringLiteral("BOOKS") << QStringLiteral("m") << false << false;
    }
    void keys()
    {
        QFETCH(QString, select);
        QFETCH(QString, key);
        QFETCH(bool, consumed);
        QFETCH(bool, editing);
        Library lib = makeLibrary();
        if (!select.isEmpty())
            lib.list()->SetSelectedRowIndex(lib.rowOf(select));
        QCOMPARE(lib.pane()->lstCollections_KeyDown(key), consumed);
        QCOMPARE(lib.list()->IsEditingQOZ(), editing);
    }

    // ---- a key that ends a cell's edit ------------------------------------------------------

    void aKeyThatEndsACellsEditOpensNoCellAgain_data()
    {
        // "list": the list and how its cell's edit opens; "row": the row edited, the first, a middle
        // or the last row that holds a value (the sidebar's collections, the Auto-Complete values,
        // Bulk Edit's three text rows, the smart collection's three rules), or the row New
        // Collection adds. "2" is typed at the end of the cell's text and the key follows. "open":
        // the cell open after the key ("none", "below", "above"); a letter follows, going to that
        // cell (Return then ends its edit) or to the list. The values are read back from the saved
        // document, or the settings.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("open");
        // A Ctrl chord carries the text X11 gives it (Ctrl+J a line feed, Ctrl+M a carriage return).
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        const char* lists[] = {"sidebar, double-click", "sidebar, New Collection", "sidebar, Rename Collection",
                               "Auto-Complete", "Bulk Edit", "smart-collection editor"};
        const struct {
            const char* name;
            int key;
            int modifiers;
            const char* text;
        } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, nullptr},
                    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, nullptr},
                    {"Tab", Qt::Key_Tab, Qt::NoModifier, nullptr},
                    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, nullptr},
                    {"Ctrl+J", Qt::Key_J, Qt::ControlModifier, "\n"},
                    {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, "\r"},
                    {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, "\b"}};
        for (const char* list : lists) {
            const bool sidebar = QByteArray(list).startsWith("sidebar");
            const QList<const char*> rows = QByteArray(list).contains("New Collection")
                                                ? QList<const char*>{"new"}
                                                : QList<const char*>{"first", "middle", "last"};
            for (const char* row : rows) {
                for (const auto& key : keys) {
                    // The library window's menus take Ctrl+M (Minimize) and Ctrl+H (Help) first.
                    if (sidebar && (key.key == Qt::Key_M || key.key == Qt::Key_H))
                        continue;
                    // With one text cell a row the view goes on to the row below (above), and in the
                    // sidebar opens no cell there; where it would stay, no cell opens. Ctrl+J ends
                    // the edit as Return does; a chord that names no key leaves the cell open.
                    QString open = QStringLiteral("none");
                    if (!sidebar && key.key == Qt::Key_Tab && qstrcmp(row, "last") != 0)
                        open = QStringLiteral("below");
                    if (!sidebar && key.key == Qt::Key_Backtab && qstrcmp(row, "first") != 0)
                        open = QStringLiteral("above");
                    if (key.key == Qt::Key_M || key.key == Qt::Key_H)
                        open = QStringLiteral("same");
                    QTest::addRow("%s, %s row, %s", list, row, key.name)
                        << list << row << key.key << open << key.modifiers
                        << (key.text ? QString::fromLatin1(key.text) : QString());
                }
            }
        }
    }
    void aKeyThatEndsACellsEditOpensNoCellAgain()
    {
        QFETCH(QString, list);
        QFETCH(QString, row);
        QFETCH(int, key);
        QFETCH(QString, open);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Keys.tk3")));
        Library lib = makeLibrary();
        // The library window in front as in the program, before the list's own window opens.
        lib.window->show();
        lib.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(lib.window.get()));
        const bool sidebar = list.startsWith(QLatin1String("sidebar"));
        const auto reread = [&file]() -> std::unique_ptr<LibraryDocument> {
            auto doc = std::make_unique<LibraryDocument>();
            return doc->LoadFile(file) ? std::move(doc) : nullptr;
        };
        SidebarListbox* rows = nullptr;
        QWidget* front = nullptr;
        int column = 0;
        QList<qint64> valueRows;  // the list's rows that hold the values, in order
        QStringList values;       // what they hold
        std::function<QStringList()> stored;
        std::unique_ptr<wndBulkEdit> bulk;
        QPointer<wndSmartCollection> smart;
        QPointer<wndPreferences> preferences;
        const Dictionary userLists = CoreAutoComplete::UserAutoCompleteDictionaries;
        const auto restore = qScopeGuard([&] {
            delete preferences.data();
            delete smart.data();
            CoreAutoComplete::UserAutoCompleteDictionaries = userLists;
        });

        QStringList uids;
        const auto collectionRows = [&] {
            valueRows.clear();
            values.clear();
            uids.clear();
            for (qint64 r = 0; r < rows->ListCount(); ++r) {
                if (const CollectionPtr collection = lib.pane()->RowCollection(r)) {
                    valueRows << r;
                    values << collection->Name;
                    uids << collection->UniqueID;
                }
            }
        };
        if (sidebar) {
            rows = lib.list();
            front = lib.window.get();
            collectionRows();
            stored = [&] {
                QStringList names;
                const std::unique_ptr<LibraryDocument> doc = lib.window->SaveDocument(file, false) ? reread() : nullptr;
                for (const QString& uid : uids) {
                    const qint64 at = doc ? doc->ReturnCollectionArrayPosFromUID(uid) : -1;
                    names << (at >= 0 ? doc->xCollections().at(at)->Name : QStringLiteral("missing"));
                }
                return names;
            };
        } else if (list == QLatin1String("Auto-Complete")) {
            CoreAutoComplete::SetupDefaults();
            const QString authors = QStringLiteral("Book Authors");
            CoreAutoComplete::UserAutoCompleteDictionaries.insert(authors, QStringList{"Austen", "Borges", "Calvino"});
            preferences = wndPreferences::ShowPreferencesWindow(&preferencesHost);
            QVERIFY(preferences);
            preferences->ChangeTitle(2, false, false);
            preferences->popAutoCompleteCategory()->SetPopupSelectionQOZ(authors, true, 0, false);
            rows = preferences->lstAutoComplete();
            front = preferences.data();
            stored = [authors] {
                LocalPreferences::SaveLocalPreferences();
                CorePreferences::Synchronize();
                CorePreferences::Load();
                const std::optional<Dictionary> lists = CorePreferences::GetPrefsDictionaryValue(QStringLiteral("AutoCompleteValues"));
                return lists ? lists->value(authors).toStringList() : QStringList{QStringLiteral("none stored")};
            };
        } else if (list == QLatin1String("Bulk Edit")) {
            // Both items of the library selected, three text fields to change.
            lib.list()->SetSelectedRowIndex(lib.rowOf(QStringLiteral("MASTERLIBRARY")));
            lib.window->wLibrary->Reload(false);
            lib.window->SelectMatchingRecords({lib.book->UniqueID, lib.movie->UniqueID}, {});
            QCOMPARE(lib.window->GetCurrentItemRefs(true).size(), 2);
            bulk = std::make_unique<wndBulkEdit>();
            bulk->setAttribute(Qt::WA_DeleteOnClose, false);
            bulk->wParent = lib.window.get();
            bulk->ConfigureControls();
            bulk->KeepSelectedItems();
            const QStringList fields = {QStringLiteral("Genre"), QStringLiteral("PurchasedFrom"), QStringLiteral("Location")};
            for (const QString& field : fields)
                bulk->AddChangeRow(field);
            rows = bulk->lstChanges();
            front = bulk.get();
            column = 1;
            stored = [&, fields] {
                bulk->btnChange_Action();
                QStringList texts;
                const std::unique_ptr<LibraryDocument> doc = lib.window->SaveDocument(file, false) ? reread() : nullptr;
                for (const QString& field : fields) {
                    const ItemPtr book = doc ? doc->ItemWithID(lib.book->UniqueID) : nullptr;
                    const ItemPtr movie = doc ? doc->ItemWithID(lib.movie->UniqueID) : nullptr;
                    const TK3Record::Property* property = TK3Record::PropertyNamed(field);
                    const QString text = book && property ? book->GetText(*property) : QStringLiteral("missing");
                    texts << (movie && property && movie->GetText(*property) == text ? text : QStringLiteral("differs"));
                }
                return texts;
            };
        } else {
            lib.smart->Conditions = {TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("a")),
                                     TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("e")),
                                     TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("o"))};
            smart = wndSmartCollection::Open(*lib.window, lib.smart);
            QVERIFY(smart);
            rows = smart->lstConditions();
            front = smart.data();
            column = 2;
            stored = [&] {
                smart->btnOK()->click();
                QStringList matches;
                const std::unique_ptr<LibraryDocument> doc = lib.window->SaveDocument(file, false) ? reread() : nullptr;
                const qint64 at = doc ? doc->ReturnCollectionArrayPosFromUID(lib.smart->UniqueID) : -1;
                if (at >= 0)
                    for (const TK3CollectionCondition& condition : doc->xCollections().at(at)->Conditions)
                        matches << condition.MatchValue;
                return matches;
            };
        }
        if (!sidebar) {
            for (qint64 r = 0; r < rows->ListCount(); ++r) {
                QCOMPARE(rows->CellTypeAt(r, column), qint64(3));
                valueRows << r;
                values << rows->Cell(r, column);
            }
        }
        QVERIFY(valueRows.size() >= 3);
        front->show();
        front->activateWindow();
        // A window of the library's counts as active while the library is: wait for this one.
        QTRY_COMPARE(QApplication::activeWindow(), front);

        // The cell's edit opened as the user opens it.
        qsizetype at = row == QLatin1String("first") ? 0 : row == QLatin1String("last") ? valueRows.size() - 1 : valueRows.size() / 2;
        if (row == QLatin1String("new")) {
            lib.window->CollectionAdd(false, false);
            collectionRows();
            at = valueRows.indexOf(lib.rowOf(lib.doc().xCollections().last()->UniqueID));
            QVERIFY(at > 0 && at < valueRows.size() - 1);
        }
        const qint64 edited = valueRows.at(at);
        if (row == QLatin1String("new")) {
            // New Collection opened it.
        } else if (list.contains(QLatin1String("Rename Collection"))) {
            rows->SetSelectedRowIndex(edited);
            chooseEntry = QStringLiteral("Rename Collection");
            lib.pane()->ShowCollectionsActions(0, 0, true);
        } else if (bulk) {
            rows->SetSelectedRowIndex(edited);
            bulk->btnBarEdit()->Push();
        } else {
            const QPoint cell = rows->visualRect(rows->model()->index(int(edited), column)).center();
            QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, cell);
        }
        QTRY_VERIFY(rows->IsEditingQOZ());
        QCOMPARE(rows->currentIndex().row(), int(edited));
        const QPointer<QWidget> typedInto = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(typedInto) && typedInto->parentWidget() == rows->viewport());
        QTest::keyClick(typedInto, Qt::Key_End);
        QTest::keyClicks(typedInto, QStringLiteral("2"));
        if (text.isEmpty()) {
            QTest::keyClick(typedInto, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        } else {
            QTest::sendKeyEvent(QTest::Press, typedInto, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
            QTest::sendKeyEvent(QTest::Release, typedInto, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        }
        if (open == QLatin1String("same"))
            QCOMPARE(QApplication::focusWidget(), typedInto.data());
        else
            QTRY_VERIFY(QApplication::focusWidget() != typedInto.data());

        const auto openRow = [&] { return rows->IsEditingQOZ() ? qint64(rows->currentIndex().row()) : qint64(-1); };
        const qint64 expectedOpen = open == QLatin1String("below") ? valueRows.value(at + 1)
                                    : open == QLatin1String("above") ? valueRows.value(at - 1)
                                    : open == QLatin1String("same")  ? edited
                                                                     : -1;
        QCOMPARE(openRow(), expectedOpen);
        // The key pressed no button of the window, and an edit ended leaves the focus on the list
        // (with the row selected where the key left the selection alone).
        QVERIFY(front->isVisible());
        if (expectedOpen == -1) {
            QCOMPARE(QApplication::focusWidget(), rows);
            if (!sidebar || key == Qt::Key_Return || key == Qt::Key_Enter)
                QVERIFY(rows->Selected(edited));
        }
        QTest::keyClick(QApplication::focusWidget(), 'q');
        QCOMPARE(openRow(), expectedOpen);
        QVERIFY(front->isVisible());
        QStringList expected = values;
        expected[at] += QLatin1Char('2');
        if (expectedOpen != -1) {
            // The letter went into the cell opened, and Return keeps it there.
            auto* next = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(next && (next != typedInto.data()) == (open != QLatin1String("same"))
                    && next->text().contains(QLatin1Char('q')));
            expected[valueRows.indexOf(expectedOpen)] = next->text();
            QTest::keyClick(next, Qt::Key_Return);
            QTRY_VERIFY(!rows->IsEditingQOZ());
            QVERIFY(front->isVisible());
        }
        QStringList saved = stored();
        // Auto-Complete keeps its values sorted.
        if (list == QLatin1String("Auto-Complete")) {
            expected.sort(Qt::CaseInsensitive);
            saved.sort(Qt::CaseInsensitive);
        }
        QCOMPARE(saved, expected);
    }

    void deleteOffersToHideABuiltIn()
    {
        Library lib = makeLibrary();
        QString asked;
        wndLibrary::ChildWindowHooks().AskHideCollection = [&asked](wndLibrary&, const QString& headline) {
            asked = headline;
            return true;
        };
        lib.list()->SetSelectedRowIndex(lib.rowOf(QStringLiteral("BOOKS")));
        const QString name = lib.pane()->SelectedCollection()->Name;
        QVERIFY(lib.pane()->lstCollections_KeyDown(QString(QChar(8))));
        QCOMPARE(asked, QStringLiteral("The collection %1 cannot be deleted. Would you like to hide it instead?").arg(name));
        QCOMPARE(lib.rowOf(QStringLiteral("BOOKS")), -1);
    }

    // A smart rule on a field some items lack, counted and listed on a document read back from its
    // file, with the rule stored in it: five books, three holding "Alpha", "Samba" and "Rock" (a
    // date and a number of pages for the other fields), two holding nothing there. A rule on an
    // empty text starts and ends every text, the empty one too.
    void rulesOnAFieldSomeItemsLack_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::addColumn<qint64>("count");
        using C = TK3CollectionCondition;
        for (const char* key : {"Genre", "Location", "Series"}) {
            QTest::addRow("%s starts with nothing", key) << key << qint64(C::StartsWith) << "" << qint64(5);
            QTest::addRow("%s ends with nothing", key) << key << qint64(C::EndsWith) << "" << qint64(5);
            QTest::addRow("%s contains nothing", key) << key << qint64(C::Contains) << "" << qint64(5);
            QTest::addRow("%s is nothing", key) << key << qint64(C::Is) << "" << qint64(2);
            QTest::addRow("%s starts with a", key) << key << qint64(C::StartsWith) << "a" << qint64(1);
            QTest::addRow("%s ends with A", key) << key << qint64(C::EndsWith) << "A" << qint64(2);
            QTest::addRow("%s contains a", key) << key << qint64(C::Contains) << "a" << qint64(2);
            QTest::addRow("%s is a", key) << key << qint64(C::Is) << "a" << qint64(0);
            QTest::addRow("%s does not contain nothing", key) << key << qint64(C::DoesNotContain) << "" << qint64(0);
            QTest::addRow("%s is not nothing", key) << key << qint64(C::IsNot) << "" << qint64(3);
        }
        // A date's text rules on a match judge it as written "2011-03-04 12:00:00"; a number of
        // pages the book lacks shows as "0".
        for (const char* key : {"PurchasedDate", "z_BookPages"}) {
            const bool date = QByteArray(key) == "PurchasedDate";
            QTest::addRow("%s starts with nothing", key) << key << qint64(C::StartsWith) << "" << qint64(5);
            QTest::addRow("%s ends with nothing", key) << key << qint64(C::EndsWith) << "" << qint64(5);
            QTest::addRow("%s contains nothing", key) << key << qint64(C::Contains) << "" << qint64(5);
            QTest::addRow("%s is nothing", key) << key << qint64(C::Is) << "" << qint64(date ? 2 : 0);
            QTest::addRow("%s starts with one", key) << key << qint64(C::StartsWith) << (date ? "2011" : "1") << qint64(1);
            QTest::addRow("%s ends with one", key) << key << qint64(C::EndsWith) << (date ? "04 12:00:00" : "5") << qint64(1);
        }
    }
    void rulesOnAFieldSomeItemsLack()
    {
        QFETCH(QString, key);
        QFETCH(qint64, method);
        QFETCH(QString, match);
        QFETCH(qint64, count);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Rules.tk3")));
        QString ruleUID;
        {
            Library lib = makeLibrary();
            lib.book->WasInTrash = true; // out of the count: the five below are the rule's items
            lib.movie->WasInTrash = true;
            const QStringList texts = {QStringLiteral("Alpha"), QStringLiteral("Samba"), QStringLiteral("Rock")};
            const QList<QDate> days = {QDate(2011, 3, 4), QDate(2021, 7, 8), QDate(2019, 11, 25)};
            const QList<qint64> pages = {120, 200, 35};
            for (int i = 0; i < 5; ++i) {
                const ItemPtr item = addItem(lib.doc(), TK3Record::KindBook, QStringLiteral("Book %1").arg(i));
                if (i >= 3)
                    continue;
                item->Genre = texts.at(i);
                item->Location = texts.at(i);
                item->Series = texts.at(i);
                item->PurchasedDate = QDateTime(days.at(i), QTime(12, 0));
                item->EditBook().z_BookPages = pages.at(i);
            }
            const CollectionPtr rule = addCollection(lib.doc(), QStringLiteral("Rule"), true);
            rule->Conditions = {TK3CollectionCondition(key, method, match)};
            ruleUID = rule->UniqueID;
            QVERIFY(lib.window->SaveDocument(file, false));
        }
        auto window = std::make_unique<wndLibrary>();
        window->LoadFile(file);
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->Setup();
        const qint64 position = window->Document().ReturnCollectionArrayPosFromUID(ruleUID);
        QVERIFY(position >= 0);
        const CollectionPtr rule = window->Document().xCollections().at(position);
        QCOMPARE(rule->Conditions.size(), 1);
        QCOMPARE(rule->Conditions.first().DataProvider, key);
        QCOMPARE(rule->Conditions.first().Method, method);
        QCOMPARE(rule->Conditions.first().MatchValue, match);
        window->wCollections->UpdateCounts();
        SidebarListbox* list = window->wCollections->lstCollections();
        qint64 row = -1;
        for (qint64 r = 0; r < list->ListCount() && row < 0; ++r)
            if (const CollectionPtr c = window->wCollections->RowCollection(r); c && c->UniqueID == ruleUID)
                row = r;
        QVERIFY(row >= 0);
        QCOMPARE(list->RowCountBoxValue(row).toLongLong(), count);
        list->SetSelectedRowIndex(row);
        QCOMPARE(qint64(window->wLibrary->CurrentRecordRefs(false).size()), count);
    }

    // The recent-items badge decides most dates by their day; it must agree with the exact rule
    // on every side of the 30-day boundary, in local time and in UTC.
    void recentlyAddedAgreesWithTheExactRule()
    {
        Library lib = makeLibrary();
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime cutoff = QDateTime::fromSecsSinceEpoch(TK3RecordNaming::RecentlyAddedCutoff(now));
        QList<QDateTime> dates;
        for (const qint64 minutes : {-5 * 1440, -2 * 1440 - 1, -1440, -61, -1, 1, 59, 1441, 2 * 1440 + 1, 5 * 1440})
            dates << cutoff.addSecs(minutes * 60) << cutoff.addSecs(minutes * 60).toUTC();
        dates << now << now.addDays(-400) << QDateTime();
        for (const QDateTime& when : dates) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->UniqueID = lib.doc().GenerateNewUIDItem();
            item->DateAdded = when;
            lib.doc().AddItem(item);
        }
        qint64 expected = 0;
        for (const ItemPtr& item : lib.doc().xInventoryItems())
            if (!item->WasInTrash && TK3RecordNaming::WasRecentlyAdded(*item, now))
                ++expected;
        QVERIFY(expected > 2);
        lib.pane()->UpdateCounts();
        QCOMPARE(lib.list()->RowCountBoxValue(lib.rowOf(QStringLiteral("RECENTLYADDED"))).toLongLong(), expected);
    }

    // A badge counts the rows its collection lists. Items in the Trash count only there, and in
    // Borrowed and Overdue while they are out on loan.
    void badgesCountWhatTheListsShow_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<qint64>("count");
        QTest::newRow("all items") << "MASTERLIBRARY" << qint64(4);
        QTest::newRow("books") << "BOOKS" << qint64(1);
        QTest::newRow("movies") << "MOVIES" << qint64(3);
        QTest::newRow("last import") << "LASTIMPORT" << qint64(1);
        QTest::newRow("recently added") << "RECENTLYADDED" << qint64(4);
        QTest::newRow("borrowed") << "BORROWED" << qint64(2);
        QTest::newRow("overdue") << "OVERDUE" << qint64(1);
        QTest::newRow("trash") << "TRASH" << qint64(2);
    }
    void badgesCountWhatTheListsShow()
    {
        QFETCH(QString, uid);
        QFETCH(qint64, count);
        Library lib = makeLibrary();
        // Two items of the last import went to the Trash, one of them while out on loan.
        const ItemPtr imported = addItem(lib.doc(), TK3Record::KindMovie, QStringLiteral("Solaris"));
        const ItemPtr thrownAway = addItem(lib.doc(), TK3Record::KindMovie, QStringLiteral("Mirror"));
        const ItemPtr lentAway = addItem(lib.doc(), TK3Record::KindBook, QStringLiteral("Ubik"));
        const ItemPtr lent = addItem(lib.doc(), TK3Record::KindMovie, QStringLiteral("Nostalghia"));
        for (const ItemPtr& item : {imported, thrownAway, lentAway})
            item->WasLastImport = true;
        thrownAway->WasInTrash = true;
        lentAway->WasInTrash = true;
        for (const ItemPtr& item : lib.doc().xInventoryItems())
            item->DateAdded = QDateTime::currentDateTime().addDays(-1);
        QList<LibraryContents::LoanPtr> loans;
        for (const ItemPtr& item : {lentAway, lent}) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = lib.doc().GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = item->UniqueID;
            loan->DateBorrowed = QDateTime::currentDateTime().addDays(-20);
            loan->DateDue = QDateTime::currentDateTime().addDays(item == lentAway ? -5 : 5);
            loans << loan;
        }
        lib.doc().SetBorrowRecords(loans);

        lib.pane()->UpdateCounts();
        const qint64 row = lib.rowOf(uid);
        QVERIFY(row >= 0);
        QCOMPARE(lib.list()->RowCountBoxValue(row).toLongLong(), count);
        lib.list()->SetSelectedRowIndex(row);
        QCOMPARE(lib.window->wLibrary->xCurrentlyViewedCollectionRef->UniqueID, uid);
        QCOMPARE(qint64(lib.window->wLibrary->CurrentRecordRefs(false).size()), count);
    }

    // A smart collection whose any-field rule judges field by field is counted, and listed, on
    // every core: an item with loans is matched with the document, whose loan fields alone may
    // decide (a borrower's name, a due date, a fee), so the badge and the list hold exactly the
    // items that the rule applied to each field with the document finds.
    void anyFieldRulesCountAndListWithLoans_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("match");
        QTest::newRow("is") << qint64(TK3CollectionCondition::Is) << "jazz club";
        QTest::newRow("is not") << qint64(TK3CollectionCondition::IsNot) << "Jazz Club";
        QTest::newRow("starts with") << qint64(TK3CollectionCondition::StartsWith) << "JAZZ";
        QTest::newRow("ends with") << qint64(TK3CollectionCondition::EndsWith) << "club";
        QTest::newRow("less than") << qint64(TK3CollectionCondition::LessThan) << "-1";
        QTest::newRow("greater than") << qint64(TK3CollectionCondition::GreaterThan) << "1000000000000000";
    }
    void anyFieldRulesCountAndListWithLoans()
    {
        QFETCH(qint64, method);
        QFETCH(QString, match);
        Library lib = makeLibrary();
        LibraryDocument& doc = lib.doc();
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = QStringLiteral("B1");
        borrower->FirstName = QStringLiteral("Jazz");
        borrower->LastName = QStringLiteral("Club");
        doc.SetBorrowers({borrower});
        QList<LibraryContents::LoanPtr> loans;
        // Enough items for the work to be shared among threads.
        for (int i = 0; i < 6000; ++i) {
            const ItemPtr item = addItem(doc, i % 2 ? TK3Record::KindBook : TK3Record::KindMusic,
                                         QStringLiteral("Blue Train %1").arg(i));
            item->Genre = i % 7 == 0 ? QStringLiteral("Jazz Club") : QStringLiteral("Blues");
            item->PurchasePrice = i % 11 == 0 ? -5 : 3;
            item->WasInTrash = i % 13 == 0;
            if (i % 250 == 1) {
                auto loan = std::make_shared<TK3BorrowRecord>();
                loan->UniqueID = QStringLiteral("L%1").arg(i);
                loan->ParentItemUID = item->UniqueID.toLower();
                loan->ParentBorrowerUID = borrower->UniqueID;
                loan->DateBorrowed = QDateTime(QDate(1960, 1, 1), QTime(12, 0));
                loan->DateDue = QDateTime(QDate(1960, 2, 1), QTime(12, 0));
                loan->LateFeePerDay = 1e16;
                loans.append(loan);
            }
        }
        doc.SetBorrowRecords(loans);
        const CollectionPtr rule = addCollection(doc, QStringLiteral("Rule"), true);
        rule->Conditions = {TK3CollectionCondition(QStringLiteral("kAbsValSearchOptionEverywhere"), method, match)};
        lib.pane()->Setup();

        // The rule applied to each field of each item, with the document.
        QHash<qint64, std::vector<ItemSmartMatch>> byField;
        for (qint64 kind : {qint64(TK3Record::KindBook), qint64(TK3Record::KindMusic)}) {
            const qint64 fieldMethod = method == TK3CollectionCondition::IsNot ? qint64(TK3CollectionCondition::Is) : method;
            for (const QString& key : ItemFieldCatalogue::GetAllDataProviders(true, kind, false, true, false)) {
                TK3Collection single(key);
                single.SmartCollection = true;
                single.Conditions = {TK3CollectionCondition(key, fieldMethod, match)};
                byField[kind].emplace_back(single);
            }
        }
        qint64 expected = 0, decidedByLoans = 0;
        for (const ItemPtr& item : doc.xInventoryItems()) {
            if (item->WasInTrash)
                continue;
            bool some = false, someWithout = false;
            for (const ItemSmartMatch& field : byField[item->RecordType]) {
                some = some || field.Matches(*item, &doc);
                someWithout = someWithout || field.Matches(*item, nullptr);
            }
            const bool passes = method == TK3CollectionCondition::IsNot ? !some : some;
            expected += passes;
            decidedByLoans += some != someWithout;
        }
        QVERIFY(decidedByLoans > 0);

        lib.pane()->UpdateCounts();
        QCOMPARE(lib.list()->RowCountBoxValue(lib.rowOf(rule->UniqueID)).toLongLong(), expected);
        lib.list()->SetSelectedRowIndex(lib.rowOf(rule->UniqueID));
        QCOMPARE(lib.window->wLibrary->CurrentRecordRefs(false).size(), expected);
    }

    // ---- the actions menu ------------------------------------------------------------------

    void actionsMenuShapes_data()
    {
        QTest::addColumn<QString>("select");
        QTest::addColumn<bool>("withNew");
        QTest::addColumn<bool>("trashHasItems");
        QTest::addColumn<QStringList>("entries");
        const QStringList news = {QStringLiteral("New Collection"), QStringLiteral("New Smart Collection"),
                                  QStringLiteral("-"), QStringLiteral("New Borrower"),
                                  QStringLiteral("Import Borrowers...")};
        const QStringList switches = {QStringLiteral("Use Large Icons"), QStringLiteral("Hide Collection Counts")};
        QTest::newRow("gear, nothing selected") << QString() << false << false << switches;
        QTest::newRow("context, nothing selected") << QString() << true << false << news + QStringList{"-"} + switches;
        QTest::newRow("context, smart collection")
            << QStringLiteral("smart") << true << false
            << news + QStringList{"-", "Edit Collection Rules...", "Rename Collection", "Duplicate Collection", "-",
                                  "Delete Collection...", "-"} + switches;
        QTest::newRow("context, plain collection")
            << QStringLiteral("shelf") << true << false
            << news + QStringList{"-", "Rename Collection", "Duplicate Collection", "-", "Delete Collection...", "-"} +
                   switches;
        QTest::newRow("gear, BOOKS") << QStringLiteral("BOOKS") << false << false
                                     << QStringList{"Rename Collection", "-", "Hide Collection", "-"} + switches;
        QTest::newRow("gear, MASTERLIBRARY") << QStringLiteral("MASTERLIBRARY") << false << false
                                             << QStringList{"Rename Collection", "-"} + switches;
        QTest::newRow("gear, TRASH with items")
            << QStringLiteral("TRASH") << false << true
            << QStringList{"Rename Collection", "-", "Empty Trash...", "-"} + switches;
        QTest::newRow("gear, empty TRASH") << QStringLiteral("TRASH") << false << false
                                           << QStringList{"Rename Collection", "-"} + switches;
    }
    void actionsMenuShapes()
    {
        QFETCH(QString, select);
        QFETCH(bool, withNew);
        QFETCH(bool, trashHasItems);
        QFETCH(QStringList, entries);
        Library lib = makeLibrary(trashHasItems);
        const QString uid = select == QLatin1String("smart")   ? lib.smart->UniqueID
                            : select == QLatin1String("shelf") ? lib.shelf->UniqueID
                                                               : select;
        if (!uid.isEmpty())
            lib.list()->SetSelectedRowIndex(lib.rowOf(uid));
        lib.pane()->ShowCollectionsActions(0, 0, withNew);
        QCOMPARE(shownMenu, entries);
    }

    void displaySwitchesAndShowingHiddenCollections()
    {
        Library lib = makeLibrary();
        chooseEntry = QStringLiteral("Use Large Icons");
        lib.pane()->ShowCollectionsActions(0, 0, false);
        QVERIFY(!lib.window->xConfigWindow.UseSmallIconsCollections);
        QCOMPARE(lib.list()->DefaultRowHeight(), 36);
        QVERIFY(!lib.window->ContentsChanged());
        chooseEntry = QStringLiteral("Hide Collection Counts");
        lib.pane()->ShowCollectionsActions(0, 0, false);
        QVERIFY(!lib.window->xConfigWindow.ShowCollectionCounts);
        QCOMPARE(shownMenu.first(), QStringLiteral("Use Small Icons"));
        QVERIFY(!lib.window->ContentsChanged());

        // A hidden built-in comes back at the end of COLLECTIONS, selected.
        const CollectionPtr books = lib.pane()->RowCollection(lib.rowOf(QStringLiteral("BOOKS")));
        books->Hidden = true;
        lib.window->wCollections->Setup();
        QCOMPARE(lib.rowOf(QStringLiteral("BOOKS")), -1);
        chooseEntry = QStringLiteral("Show Hidden Collections");
        lib.pane()->ShowCollectionsActions(0, 0, false);
        QVERIFY(!books->Hidden);
        QCOMPARE(lib.rowOf(QStringLiteral("BOOKS")), lib.headerRow(QStringLiteral("BORROWING")) - 1);
        QCOMPARE(lib.list()->SelectedRowIndex(), lib.rowOf(QStringLiteral("BOOKS")));
        QVERIFY(lib.window->ContentsChanged());
    }

    void menuEntriesRunTheirCommands()
    {
        Library lib = makeLibrary();
        CollectionPtr opened;
        wndLibrary::ChildWindowHooks().OpenSmartCollectionEditor = [&opened](wndLibrary&, const CollectionPtr& c) {
            opened = c;
        };
        lib.list()->SetSelectedRowIndex(lib.rowOf(lib.smart->UniqueID));
        chooseEntry = QStringLiteral("Edit Collection Rules...");
        lib.pane()->ShowCollectionsActions(0, 0, true);
        QCOMPARE(opened, lib.smart);

        chooseEntry = QStringLiteral("Rename Collection");
        lib.pane()->ShowCollectionsActions(0, 0, true);
        QVERIFY(lib.list()->IsEditingQOZ());
        lib.list()->CommitOpenEditQOZ();

        chooseEntry = QStringLiteral("New Smart Collection");
        lib.pane()->ShowCollectionsActions(0, 0, true);
        QVERIFY(opened != lib.smart);
        QCOMPARE(opened->Name, QStringLiteral("untitled smart collection"));
    }

    // ---- dragging items over the sidebar ---------------------------------------------------

    void dragOverTable_data()
    {
        QTest::addColumn<QString>("row"); // a collection's ID, "header", "below" or "shelf"/"smart"
        QTest::addColumn<bool>("fromThisWindow");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("cursor");
        const int pointer = int(ViewCollections::DragCursor::Pointer);
        const int hand = int(ViewCollections::DragCursor::ClosedHand);
        const int copy = int(ViewCollections::DragCursor::Copy);
        QTest::newRow("below the rows") << QStringLiteral("below") << true << true << pointer;
        QTest::newRow("a header") << QStringLiteral("header") << true << true << pointer;
        QTest::newRow("TRASH, this window") << QStringLiteral("TRASH") << true << false << hand;
        QTest::newRow("MASTERLIBRARY, this window") << QStringLiteral("MASTERLIBRARY") << true << false << hand;
        QTest::newRow("MASTERLIBRARY, another window") << QStringLiteral("MASTERLIBRARY") << false << false << copy;
        QTest::newRow("SUMMARY") << QStringLiteral("SUMMARY") << true << true << pointer;
        QTest::newRow("BOOKS") << QStringLiteral("BOOKS") << true << true << pointer;
        QTest::newRow("BORROWERS") << QStringLiteral("BORROWERS") << true << true << pointer;
        QTest::newRow("a smart collection") << QStringLiteral("smart") << true << true << pointer;
        QTest::newRow("a plain collection") << QStringLiteral("shelf") << true << false << copy;
    }
    void dragOverTable()
    {
        QFETCH(QString, row);
        QFETCH(bool, fromThisWindow);
        QFETCH(bool, refused);
        QFETCH(int, cursor);
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), true);
        Library lib = makeLibrary();
        lib.window->resize(900, 1400);
        lib.pane()->resize(200, 1300);
        qint64 target = -1;
        if (row == QLatin1String("header"))
            target = lib.headerRow(QStringLiteral("COLLECTIONS"));
        else if (row == QLatin1String("smart"))
            target = lib.rowOf(lib.smart->UniqueID);
        else if (row == QLatin1String("shelf"))
            target = lib.rowOf(lib.shelf->UniqueID);
        else if (row != QLatin1String("below"))
            target = lib.rowOf(row);
        const QPoint at = row == QLatin1String("below") ? lib.middleOf(lib.list()->ListCount() + 2) : lib.middleOf(target);
        const qint64 number = fromThisWindow ? lib.window->ThisDocumentCreationCountNumber : 9999;
        const auto data = dragOf(number, {lib.movie->UniqueID}, QStringLiteral("MOVIES"));
        QSignalSpy changes(lib.list()->selectionModel(), &QItemSelectionModel::selectionChanged);
        QCOMPARE(lib.pane()->lstCollections_DragOver(at.x(), at.y(), data.get()), refused);
        QCOMPARE(int(lib.pane()->DragCursorQOZ()), cursor);
        QCOMPARE(lib.list()->GetHighlightRow(), refused ? -1 : target);
        QCOMPARE(lib.list()->SelectedRowIndex(), refused ? -1 : target);
        // Staying over the same row changes nothing: the library view switched once.
        QCOMPARE(lib.pane()->lstCollections_DragOver(at.x(), at.y() + 1, data.get()), refused);
        QCOMPARE(changes.count(), refused ? 0 : 1);
    }

    void dragSwitchesTheViewOncePerNewRowAndDropsOnTheLastHighlighted()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), true);
        Library lib = makeLibrary();
        lib.window->resize(900, 1400);
        lib.pane()->resize(200, 1300);
        const auto data = dragOf(lib.window->ThisDocumentCreationCountNumber, {lib.movie->UniqueID}, QStringLiteral("MOVIES"));
        QSignalSpy changes(lib.list()->selectionModel(), &QItemSelectionModel::selectionChanged);
        const qint64 shelf = lib.rowOf(lib.shelf->UniqueID);
        const qint64 attic = lib.rowOf(lib.attic->UniqueID);
        const qint64 smart = lib.rowOf(lib.smart->UniqueID);
        for (int step = 0; step < 5; ++step)
            lib.pane()->lstCollections_DragOver(20, lib.middleOf(shelf).y() + step, data.get());
        for (int step = 0; step < 5; ++step)
            lib.pane()->lstCollections_DragOver(20, lib.middleOf(attic).y() + step, data.get());
        QCOMPARE(changes.count(), 2);
        // The smart row refuses and takes the highlight away; the selection stays on Attic.
        QVERIFY(lib.pane()->lstCollections_DragOver(20, lib.middleOf(smart).y(), data.get()));
        QCOMPARE(lib.list()->GetHighlightRow(), -1);
        QCOMPARE(lib.list()->SelectedRowIndex(), attic);
        // Dropped there: nothing is highlighted, so nothing is dropped.
        lib.pane()->lstCollections_DropObject(data.get());
        QVERIFY(lib.smart->MemberUIDs.isEmpty());
        QVERIFY(lib.attic->MemberUIDs.isEmpty());

        lib.pane()->lstCollections_DragOver(20, lib.middleOf(attic).y(), data.get());
        lib.pane()->lstCollections_DropObject(data.get());
        QCOMPARE(lib.attic->MemberUIDs, QStringList{lib.movie->UniqueID});
        QCOMPARE(lib.list()->GetHighlightRow(), -1);
        QVERIFY(lib.window->ContentsChanged());
    }

    void withoutDragChangeCollectionAndNoSelectionADropDoesNothing()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), false);
        Library lib = makeLibrary();
        lib.window->resize(900, 1400);
        lib.pane()->resize(200, 1300);
        const auto data = dragOf(lib.window->ThisDocumentCreationCountNumber, {lib.movie->UniqueID}, QStringLiteral("MOVIES"));
        const qint64 shelf = lib.rowOf(lib.shelf->UniqueID);
        QVERIFY(!lib.pane()->lstCollections_DragOver(20, lib.middleOf(shelf).y(), data.get()));
        QCOMPARE(lib.list()->GetHighlightRow(), shelf);
        QCOMPARE(lib.list()->SelectedRowIndex(), -1);
        lib.pane()->lstCollections_DropObject(data.get());
        QVERIFY(lib.shelf->MemberUIDs.isEmpty());
    }

    void dragExitClearsTheHighlightAndKeepsTheSelection()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), true);
        Library lib = makeLibrary();
        lib.window->resize(900, 1400);
        lib.pane()->resize(200, 1300);
        const auto data = dragOf(lib.window->ThisDocumentCreationCountNumber, {lib.movie->UniqueID}, QStringLiteral("MOVIES"));
        const qint64 trash = lib.rowOf(QStringLiteral("TRASH"));
        lib.pane()->lstCollections_DragOver(20, lib.middleOf(trash).y(), data.get());
        lib.pane()->lstCollections_DragExit();
        QCOMPARE(lib.list()->GetHighlightRow(), -1);
        QCOMPARE(int(lib.pane()->DragCursorQOZ()), int(ViewCollections::DragCursor::Pointer));
        QCOMPARE(lib.list()->SelectedRowIndex(), trash);
    }

    // Through the list's own drag events: entering over a header is taken so that later moves
    // arrive; a move over a refusing row is refused, over a plain collection taken.
    void dragEventsReachThePane()
    {
        CorePreferences::SetPrefsValue(QStringLiteral("DragChangeCollection"), false);
        Library lib = makeLibrary();
        lib.window->resize(900, 1400);
        lib.pane()->resize(200, 1300);
        lib.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(lib.window.get()));
        const auto data = dragOf(lib.window->ThisDocumentCreationCountNumber, {lib.movie->UniqueID}, QStringLiteral("MOVIES"));
        QWidget* viewport = lib.list()->viewport();
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(lib.middleOf(lib.headerRow(QStringLiteral("COLLECTIONS"))), actions, data.get(),
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent refused(lib.middleOf(lib.rowOf(lib.smart->UniqueID)), actions, data.get(), Qt::LeftButton,
                               Qt::NoModifier);
        QApplication::sendEvent(viewport, &refused);
        QVERIFY(!refused.isAccepted());
        QDragMoveEvent taken(lib.middleOf(lib.rowOf(lib.shelf->UniqueID)), actions, data.get(), Qt::LeftButton,
                             Qt::NoModifier);
        QApplication::sendEvent(viewport, &taken);
        QVERIFY(taken.isAccepted());
        QCOMPARE(taken.dropAction(), Qt::CopyAction);
        QCOMPARE(lib.list()->GetHighlightRow(), lib.rowOf(lib.shelf->UniqueID));
        lib.list()->SetSelectedRowIndex(lib.rowOf(lib.shelf->UniqueID));
        QDropEvent drop(QPointF(lib.middleOf(lib.rowOf(lib.attic->UniqueID))), actions, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // The row highlighted last takes it, not the row under the pointer.
        QCOMPARE(lib.shelf->MemberUIDs, QStringList{lib.movie->UniqueID});
        QVERIFY(lib.attic->MemberUIDs.isEmpty());
    }

    // A rating click in the list of a document read from its file: where the viewed smart
    // collection's rules no longer take the item, its row goes and the count line agrees with the
    // badge; where they still take it, or in All Items, the row stays and the view is not rebuilt.
    void ratingClickKeepsTheListWithItsBadge_data()
    {
        QTest::addColumn<QString>("viewed"); // a built-in ID, or empty for the smart collection
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("x"); // in the stars' cell
        QTest::addColumn<float>("rating");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("reloads");
        QTest::newRow("smart, the rules drop it")
            << QString() << "Stalker" << 22 << 1.0f << QStringList{"Solaris", "Mirror"} << 1;
        QTest::newRow("smart, the rules still take it")
            << QString() << "Mirror" << 80 << 5.0f << QStringList{"Stalker", "Solaris", "Mirror"} << 0;
        QTest::newRow("all items")
            << "MASTERLIBRARY" << "Stalker" << 22 << 1.0f << QStringList{"Stalker", "Solaris", "Mirror", "Ubik"} << 0;
    }
    void ratingClickKeepsTheListWithItsBadge()
    {
        QFETCH(QString, viewed);
        QFETCH(QString, clicked);
        QFETCH(int, x);
        QFETCH(float, rating);
        QFETCH(QStringList, shown);
        QFETCH(int, reloads);
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Rated.tk3")));
        QString favouritesID;
        {
            Library lib = makeLibrary();
            lib.doc().SetItems({});
            const QList<std::pair<QString, float>> items{
                {"Stalker", 5.0f}, {"Solaris", 5.0f}, {"Mirror", 4.5f}, {"Ubik", 2.0f}};
            for (const auto& [title, stars] : items)
                addItem(lib.doc(), TK3Record::KindMovie, title)->RatingPersonal = stars;
            const CollectionPtr favourites = addCollection(lib.doc(), QStringLiteral("Five-star favourites"), true);
            favourites->Conditions = {
                TK3CollectionCondition(QStringLiteral("RatingPersonal"), TK3CollectionCondition::GreaterThan, "4")};
            favouritesID = favourites->UniqueID;
            QVERIFY(lib.window->SaveDocument(file, false));
        }
        auto window = std::make_unique<wndLibrary>();
        window->LoadFile(file);
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->Setup();
        ViewCollections* pane = window->wCollections;
        SidebarListbox* sidebar = pane->lstCollections();
        const auto rowOf = [&](const QString& uid) {
            for (qint64 row = 0; row < sidebar->ListCount(); ++row)
                if (const CollectionPtr c = pane->RowCollection(row); c && c->UniqueID == uid)
                    return row;
            return qint64(-1);
        };
        const QString uid = viewed.isEmpty() ? favouritesID : viewed;
        sidebar->SetSelectedRowIndex(rowOf(uid));
        ViewLibrary* view = window->wLibrary;
        QCOMPARE(view->xCurrentlyViewedCollectionRef->UniqueID, uid);
        SidebarListbox* list = view->lstRecords();
        const auto titles = [&] {
            QStringList out;
            for (const LibraryRecordRef& ref : view->CurrentRecordRefs(false))
                out << ref.item->Title;
            return out;
        };
        const auto sortedTitles = [&] {
            QStringList out = titles();
            out.sort();
            return out;
        };
        const qint64 row = titles().indexOf(clicked);
        QVERIFY(row >= 0);
        qint64 column = -1;
        for (qsizetype c = 0; c < view->xCurrentlyViewedCollectionRef->Columns.size(); ++c)
            if (view->xCurrentlyViewedCollectionRef->Columns.at(c).DataProvider == QLatin1String("RatingPersonal"))
                column = c;
        QVERIFY(column >= 0);

        int rebuilt = 0;
        const auto stopLoaders = view->KillThread_List_IconGetterHook;
        view->KillThread_List_IconGetterHook = [&rebuilt, stopLoaders] {
            ++rebuilt;
            if (stopLoaders)
                stopLoaders();
        };
        const auto restore = qScopeGuard([view, stopLoaders] { view->KillThread_List_IconGetterHook = stopLoaders; });
        QVERIFY(list->events.CellClick(row, column, x, 5));
        shown.sort();
        QCOMPARE(sortedTitles(), shown);
        QCOMPARE(rebuilt, reloads);
        QCOMPARE(view->cvsHeaderBar()->TinyCaption(), QStringLiteral("%1 items").arg(shown.size()));
        QCOMPARE(sidebar->RowCountBoxValue(rowOf(uid)).toLongLong(), qint64(shown.size()));

        QVERIFY(window->SaveDocument(file, false));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        for (const ItemPtr& item : reread.xInventoryItems())
            if (item->Title == clicked)
                QCOMPARE(item->RatingPersonal, rating);
    }

    // The name setting ticked in Preferences > Items (and unticked again) changes the names a
    // list sorts by: the list of All Items or of a smart collection "Author starts with C" stands
    // at once as a reload of the view would put it, the selection, the members and the badge
    // with it, and the document is not marked changed. A list sorted by Title keeps its rows.
    void nameSettingSortsTheListAgain_data()
    {
        QTest::addColumn<QString>("sortBy");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("smart");
        QTest::addColumn<int>("clicks"); // 1: ticked; 2: unticked again
        const std::pair<const char*, int> sorts[] = {
            {"z_BookAuthor", 1}, {"z_BookAuthor", -1}, {"z_BookEditor", 1}, {"Title", 1}};
        for (const auto& [sortBy, direction] : sorts)
            for (const bool smart : {false, true})
                for (const int clicks : {1, 2})
                    QTest::addRow("%s %s, %s, %s", sortBy, direction > 0 ? "up" : "down",
                                  smart ? "author starts with C" : "all items", clicks == 1 ? "ticked" : "unticked again")
                        << QString::fromLatin1(sortBy) << direction << smart << clicks;
    }
    void nameSettingSortsTheListAgain()
    {
        QFETCH(QString, sortBy);
        QFETCH(int, direction);
        QFETCH(bool, smart);
        QFETCH(int, clicks);
        Library lib = makeLibrary();
        lib.doc().SetItems({});
        // Author, editor and title; "C" starts Anna's name only last name first, Chiara's and
        // Clara's only first name first, Cyril's both ways.
        const QList<std::array<const char*, 3>> books{{"Anna Castellano", "Ivo Brandt", "Vento"},
                                                     {"Chiara Park", "Zoe Adler", "Stille"},
                                                     {"Clara Lindqvist", "Abel Ziegler", "Norr"},
                                                     {"Farid Dubois", "Carla Moreau", "Sable"},
                                                     {"Felix Bergström", "Dora Cruz", "Wald"},
                                                     {"Cyril Cole", "Bea Yates", "Ufer"}};
        for (const auto& [author, editor, title] : books) {
            const ItemPtr book = addItem(lib.doc(), TK3Record::KindBook, QString::fromUtf8(title));
            book->EditBook().z_BookAuthor = QString::fromUtf8(author);
            book->EditBook().z_BookEditor = QString::fromUtf8(editor);
        }
        const CollectionPtr byAuthor = addCollection(lib.doc(), QStringLiteral("Author starts with C"), true);
        byAuthor->Conditions = {TK3CollectionCondition(QStringLiteral("z_BookAuthor"), TK3CollectionCondition::StartsWith, "C")};
        lib.pane()->Setup();
        const QString uid = smart ? byAuthor->UniqueID : QStringLiteral("MASTERLIBRARY");
        lib.list()->SetSelectedRowIndex(lib.rowOf(uid));
        ViewLibrary* view = lib.window->wLibrary;
        QCOMPARE(view->xCurrentlyViewedCollectionRef->UniqueID, uid);
        SidebarListbox* list = LibraryWindowFixture::ShowSortedBy(
            *view,
            {TK3CollectionColumn(QStringLiteral("Title"), 200), TK3CollectionColumn(QStringLiteral("z_BookAuthor"), 150),
             TK3CollectionColumn(QStringLiteral("z_BookEditor"), 150)},
            sortBy, direction);
        const auto titles = [view] { return LibraryWindowFixture::RowTitles(*view); };
        const auto selected = [&lib] { return LibraryWindowFixture::SelectedTitles(*lib.window); };
        list->SetSelectedRowIndex(titles().indexOf(QStringLiteral("Ufer"))); // Cyril Cole's: in the view both ways
        const QStringList titlesBefore = titles();
        lib.window->SetContentsChanged(false);

        struct Host : NoPreferencesHost {
            wndLibrary* library = nullptr;
            void PersonNameSettingChanged() override { library->PersonNameSettingChanged(); }
        } host;
        host.library = lib.window.get();
        QPointer<wndPreferences> preferences = wndPreferences::ShowPreferencesWindow(&host);
        QVERIFY(preferences);
        const auto closePreferences = qScopeGuard([&] { delete preferences.data(); });
        preferences->ChangeTitle(3, false, false);
        for (int click = 0; click < clicks; ++click)
            preferences->chkParseHumanNames()->click();
        QCOMPARE(CorePreferences::GetPrefsBoolValue(QStringLiteral("ParseHumanNames")), clicks == 1);

        const QStringList now = titles();
        QCOMPARE(selected(), QStringList{QStringLiteral("Ufer")});
        QCOMPARE(view->xCurrentlyViewedCollectionRef->UniqueID, uid);
        QVERIFY(!lib.window->ContentsChanged());
        // Unticked again, every list is as before; sorted by Title, All Items keeps its rows.
        if (clicks == 2 || (sortBy == QLatin1String("Title") && !smart))
            QCOMPARE(now, titlesBefore);
        // The order a reload of the view gives, with the members and the badge.
        view->Reload(true);
        QCOMPARE(now, titles());
        QCOMPARE(lib.list()->RowCountBoxValue(lib.rowOf(uid)).toLongLong(), qint64(now.size()));
        if (smart) {
            QStringList members = now;
            members.sort();
            QCOMPARE(members, clicks == 1 ? QStringList({"Ufer", "Vento"}) : QStringList({"Norr", "Stille", "Ufer"}));
        }
    }

    // Loans due 28, 29 and 30 Dec 2026, the loans' clock pinned to a moment of 29 Dec in London:
    // Overdue counts 1. The clock then moves past midnight (or the zone moves to Berlin, where it
    // is the next day), or stays on the same day. The one-minute tick and a collection shown count
    // the new day's loans once; nothing else recounts. Once Overdue is shown, its badge counts
    // its rows, and with the counts hidden no badge shows.
    void overdueBadgeFollowsTheDay_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<bool>("hidden");
        for (const char* trigger : {"tick", "collection shown", "nothing"})
            for (const char* clock : {"past midnight", "zone across midnight", "same day"})
                QTest::addRow("%s, %s", trigger, clock) << QString::fromLatin1(trigger) << QString::fromLatin1(clock) << false;
        QTest::newRow("tick, past midnight, counts hidden") << "tick" << "past midnight" << true;
    }
    void overdueBadgeFollowsTheDay()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, clock);
        QFETCH(bool, hidden);
        TestSupport::LocalZone london("Europe/London");
        std::optional<TestSupport::LocalZone> berlin;
        QDateTime now;
        const TK3BorrowRecord::Clock previousClock = TK3BorrowRecord::SetClockQOZ([&now] { return now; });
        const auto restoreClock = qScopeGuard([&] { TK3BorrowRecord::SetClockQOZ(previousClock); });
        const QDate day(2026, 12, 29);
        const bool sameDay = clock == QLatin1String("same day");
        if (clock == QLatin1String("past midnight"))
            now = QDateTime(day, QTime(23, 59, 59));
        else if (sameDay)
            now = QDateTime(day, QTime(10, 0));
        else
            now = QDateTime(day, QTime(23, 30), Qt::UTC); // 23:30 in London, 00:30 in Berlin

        Library lib = makeLibrary();
        lib.window->xConfigWindow.ShowCollectionCounts = !hidden;
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = lib.doc().GenerateNewUIDBorrowerAccount();
        borrower->FirstName = QStringLiteral("Ann");
        lib.doc().AddBorrower(borrower);
        for (const int due : {28, 29, 30}) {
            const ItemPtr book = addItem(lib.doc(), TK3Record::KindBook, QStringLiteral("Due %1").arg(due));
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = lib.doc().GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = book->UniqueID;
            loan->ParentBorrowerUID = borrower->UniqueID;
            loan->DateBorrowed = QDateTime(QDate(2026, 12, 20), QTime(12, 0));
            loan->DateDue = QDateTime(QDate(2026, 12, due), QTime(12, 0));
            lib.doc().AddBorrowRecord(loan);
        }
        lib.pane()->Setup();
        lib.list()->SetSelectedRowIndex(lib.rowOf(QStringLiteral("MASTERLIBRARY")));
        const qint64 overdueRow = lib.rowOf(QStringLiteral("OVERDUE"));
        const auto badge = [&] { return lib.list()->RowCountBoxValue(overdueRow).toLongLong(); };
        if (!hidden)
            QCOMPARE(badge(), qint64(1));

        QSignalSpy recounts(lib.pane(), &ViewCollections::CountsUpdated);
        if (clock == QLatin1String("past midnight"))
            now = QDateTime(day.addDays(1), QTime(0, 0, 5));
        else if (sameDay)
            now = QDateTime(day, QTime(23, 59, 58));
        else
            berlin.emplace("Europe/Berlin");
        ViewLibrary* view = lib.window->wLibrary;
        if (trigger == QLatin1String("tick")) {
            auto* tick = lib.pane()->findChild<QTimer*>(QStringLiteral("tmrDayCheck"));
            QVERIFY(tick);
            QVERIFY(tick->isActive());
            QCOMPARE(tick->interval(), 60 * 1000);
            QVERIFY(QMetaObject::invokeMethod(tick, "timeout"));
        } else if (trigger == QLatin1String("collection shown")) {
            lib.list()->SetSelectedRowIndex(lib.rowOf(lib.shelf->UniqueID));
            QCOMPARE(view->xCurrentlyViewedCollectionRef, lib.shelf);
        }
        const bool recounted = trigger != QLatin1String("nothing") && !sameDay;
        QCOMPARE(recounts.size(), recounted ? 1 : 0);
        if (!hidden)
            QCOMPARE(badge(), qint64(recounted ? 2 : 1));

        // The Overdue view, built afresh, and its badge count the same loans.
        lib.list()->SetSelectedRowIndex(overdueRow);
        QCOMPARE(view->xCurrentlyViewedCollectionRef->UniqueID, QStringLiteral("OVERDUE"));
        const qint64 rows = view->lstRecords()->ListCount();
        QCOMPARE(rows, qint64(sameDay ? 1 : 2));
        QCOMPARE(view->cvsHeaderBar()->TinyCaption(), rows == 1 ? QStringLiteral("1 item") : QStringLiteral("2 items"));
        QCOMPARE(lib.list()->RowShowCount(overdueRow), !hidden);
        if (!hidden)
            QCOMPARE(badge(), rows);
    }

    // A drag that is not the program's is never taken, and leaves the list alone.
    void aForeignDragIsIgnored()
    {
        Library lib = makeLibrary();
        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QVERIFY(!lib.pane()->lstCollections_DragOver(20, lib.middleOf(lib.rowOf(lib.shelf->UniqueID)).y(), &text));
        QCOMPARE(lib.list()->GetHighlightRow(), -1);
    }
};

QTEST_MAIN(tst_ViewCollections)
#include "tst_ViewCollections.moc"

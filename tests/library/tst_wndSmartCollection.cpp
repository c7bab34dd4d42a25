// The smart-collection editor on a real library window (offscreen): what OK writes into the
// collection and what Cancel leaves alone, the condition list's rows, keys and menus, and how a
// typed match value is stored for the field's type.

#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DefaultLocale.h"
#include "ItemFieldValues.h"
#include "ItemSmartMatch.h"
#include "LibraryDocument.h"
#include "PopupMenuQOZ.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TextFieldUndo.h"
#include "UtilityButtonBar.h"
#include "ViewCollections.h"
#include "wndLibrary.h"
#include "wndSmartCollection.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <span>

using CollectionPtr = LibraryContents::CollectionPtr;

namespace {

struct Fixture {
    std::unique_ptr<wndLibrary> window;
    CollectionPtr smart;
    QPointer<wndSmartCollection> editor;

    SidebarListbox* rows() { return editor->lstConditions(); }
    qint64 sidebarRow()
    {
        SidebarListbox* list = window->wCollections->lstCollections();
        for (qint64 row = 0; row < list->ListCount(); ++row)
            if (window->wCollections->RowCollection(row) == smart)
                return row;
        return -1;
    }
};

// A window whose document holds three items of a kind (movies unless told) and a smart collection
// "Old" with two rules, and its editor open.
Fixture openEditor(qint64 kind = TK3Record::KindMovie)
{
    Fixture f;
    f.window = std::make_unique<wndLibrary>();
    f.window->LoadFile(FolderItem());
    LibraryDocument& doc = f.window->Document();
    for (const QString& title : {QStringLiteral("Solaris"), QStringLiteral("Stalker"), QStringLiteral("Mirror")}) {
        auto item = std::make_shared<TK3Record>(kind);
        item->Title = title;
        item->UniqueID = doc.GenerateNewUIDItem();
        doc.AddItem(item);
    }
    f.smart = std::make_shared<TK3Collection>(QStringLiteral("Old"));
    f.smart->UniqueID = doc.GenerateNewUIDCollection();
    f.smart->SmartCollection = true;
    f.smart->SmartMatchAllConditions = true;
    f.smart->Conditions = {TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::StartsWith, QStringLiteral("S")),
                           TK3CollectionCondition(QStringLiteral("Title"), TK3CollectionCondition::Contains, QStringLiteral("o"))};
    doc.AddCollection(f.smart);
    f.window->xConfigWindow.LibraryViewMode = 0;
    f.window->wCollections->Setup();
    f.window->SetContentsChanged(false);
    f.editor = wndSmartCollection::Open(*f.window, f.smart);
    return f;
}

// List prices of the fixture's items: Solaris 12.40, Stalker 13, Mirror 0.50.
void setPrices(Fixture& f)
{
    const double prices[] = {12.40, 13.0, 0.5};
    for (qsizetype i = 0; i < 3; ++i)
        f.window->Document().xInventoryItems().at(i)->ListPrice = prices[i];
}

// The titles of a collection's items, from the window's document and from the document it saved
// and read back (under another default locale where one is named); both must agree.
QStringList matchedTitles(Fixture& f, const QString& readBackLocale = QString())
{
    const auto titlesIn = [](const LibraryContents& doc, const TK3Collection& collection) {
        QStringList titles;
        const ItemSmartMatch match(collection);
        for (const auto& item : doc.xInventoryItems())
            if (match.Matches(*item, &doc))
                titles.append(item->Title);
        titles.sort();
        return titles;
    };
    const QStringList shown = titlesIn(f.window->Document(), *f.smart);
    QTemporaryDir dir;
    const FolderItem file(dir.filePath(QStringLiteral("Rules.tk3")));
    if (!f.window->Document().WriteDocumentFile(file))
        return {QStringLiteral("not saved")};
    std::optional<TestSupport::DefaultLocale> readBackScope;
    if (!readBackLocale.isEmpty())
        readBackScope.emplace(QLocale(readBackLocale));
    LibraryDocument reread;
    if (!reread.LoadFile(file))
        return {QStringLiteral("not read")};
    for (const CollectionPtr& collection : reread.xCollections())
        if (collection->UniqueID == f.smart->UniqueID) {
            const QStringList saved = titlesIn(reread, *collection);
            return saved == shown ? saved : QStringList{QStringLiteral("saved:")} + saved + QStringList{QStringLiteral("shown:")} + shown;
        }
    return {QStringLiteral("no collection")};
}

// Types a match value into the first rule's open cell and presses OK, as a user does: the rule
// on that field with that method is the collection's only one.
void typeRuleAndOK(Fixture& f, const QString& field, qint64 method, const QString& typed)
{
    f.editor->RowCondition(0)->DataProvider = field;
    f.editor->RowCondition(0)->Method = method;
    f.rows()->RemoveRow(1);
    f.rows()->EditCell(0, 2);
    if (auto* editing = f.rows()->findChild<QLineEdit*>())
        editing->setText(typed);
    f.editor->btnOK()->click();
}

} // namespace

class tst_wndSmartCollection : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    QString chooseEntry;
    QStringList shownMenu;

    // Edits the first row as a user does, step by step: "field:<label>" and "method:<name>"
    // through the row's menus, "type:<text>" typed into the match cell and kept with Return,
    // "open" to open the cell and leave it as it is.
    void runSteps(Fixture& f, const QStringList& steps)
    {
        for (const QString& step : steps) {
            const QString what = step.section(QLatin1Char(':'), 0, 0);
            const QString value = step.section(QLatin1Char(':'), 1);
            if (what == QLatin1String("field") || what == QLatin1String("method")) {
                chooseEntry = value;
                QVERIFY(f.editor->lstConditions_MouseDown(20, 5, 10, 0, what == QLatin1String("field") ? 0 : 1));
                QVERIFY2(shownMenu.contains(value), qPrintable(step));
            } else {
                f.rows()->EditCell(0, 2);
                auto* editing = f.rows()->findChild<QLineEdit*>();
                QVERIFY(editing);
                if (what == QLatin1String("type"))
                    editing->setText(value);
                QTest::keyClick(editing, Qt::Key_Return);
                QTRY_VERIFY(!f.rows()->IsEditingQOZ());
            }
        }
    }

private slots:
    void init()
    {
        prefs = std::make_unique<TestSupport::ScratchPreferences>();
        CorePreferences::Load();
        chooseEntry.clear();
        shownMenu.clear();
        wndSmartCollection::PopUpMenuQOZ() = [this](QMenu* menu, const QPoint&) -> QAction* {
            shownMenu.clear();
            QAction* chosen = nullptr;
            const std::function<void(QMenu*)> walk = [&](QMenu* m) {
                for (QAction* action : m->actions()) {
                    if (action->menu()) {
                        walk(action->menu());
                        continue;
                    }
                    shownMenu << action->text();
                    if (!chosen && !action->isSeparator() && action->text() == chooseEntry)
                        chosen = action;
                }
            };
            walk(menu);
            return chosen;
        };
    }
    void cleanup() { prefs.reset(); }

    void preparesTheControlsFromTheCollection()
    {
        Fixture f = openEditor();
        QVERIFY(f.editor);
        QCOMPARE(f.editor->windowTitle(), QStringLiteral("Smart Collection Settings"));
        QCOMPARE(f.editor->txtName()->text(), QStringLiteral("Old"));
        QCOMPARE(f.editor->popMatchRule()->currentText(), QStringLiteral("All"));
        QCOMPARE(f.rows()->ListCount(), 2);
        QCOMPARE(f.rows()->Cell(0, 2), QStringLiteral("S"));
        QCOMPARE(f.rows()->SelCount(), 0);
        QVERIFY(!f.editor->btnBarRemove()->isEnabled());
        // The rows hold copies: not the collection's own rules.
        f.editor->RowCondition(0)->MatchValue = QStringLiteral("changed");
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, QStringLiteral("S"));
        f.editor->close();
    }

    void okKeepsAMatchValueStillBeingTyped()
    {
        Fixture f = openEditor();
        f.editor->txtName()->setText(QStringLiteral("Films with S"));
        f.editor->popMatchRule()->setCurrentIndex(0);
        f.rows()->EditCell(1, 2);
        auto* editing = f.rows()->findChild<QLineEdit*>();
        QVERIFY(editing);
        editing->setText(QStringLiteral("olar"));
        f.editor->btnOK()->click();
        QCOMPARE(f.smart->Name, QStringLiteral("Films with S"));
        QCOMPARE(f.smart->SmartMatchAllConditions, false);
        QCOMPARE(f.smart->Conditions.size(), 2);
        QCOMPARE(f.smart->Conditions.at(1).MatchValue, QStringLiteral("olar"));
        QCOMPARE(f.smart->Conditions.at(0).Method, qint64(TK3CollectionCondition::StartsWith));
        // The sidebar row shows the new name, its count follows the new rule, the document changed.
        SidebarListbox* sidebar = f.window->wCollections->lstCollections();
        QCOMPARE(sidebar->Cell(f.sidebarRow(), 0), QStringLiteral("Films with S"));
        QCOMPARE(sidebar->RowCountBoxValue(f.sidebarRow()).toLongLong(), 2); // Solaris, Stalker
        QVERIFY(f.window->ContentsChanged());
        QTRY_VERIFY(!f.editor);
    }

    void cancelLeavesTheCollectionAsItWas()
    {
        Fixture f = openEditor();
        f.editor->txtName()->setText(QStringLiteral("New name"));
        f.editor->popMatchRule()->setCurrentIndex(0);
        f.rows()->SetCell(0, 2, QStringLiteral("X"));
        f.editor->lstConditions_CellAction(0, 2);
        f.rows()->SetSelectedRowIndex(1);
        f.editor->RemoveSelectedConditions();
        f.editor->AddNewCondition();
        f.editor->btnCancel()->click();
        QCOMPARE(f.smart->Name, QStringLiteral("Old"));
        QVERIFY(f.smart->SmartMatchAllConditions);
        QCOMPARE(f.smart->Conditions.size(), 2);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, QStringLiteral("S"));
        QCOMPARE(f.smart->Conditions.at(1).MatchValue, QStringLiteral("o"));
        QVERIFY(!f.window->ContentsChanged());
    }

    void closingTheLibraryWindowClosesTheEditorWritingNothing()
    {
        Fixture f = openEditor();
        f.window->show();
        f.editor->txtName()->setText(QStringLiteral("Unsaved"));
        QVERIFY(f.window->close());
        QTRY_VERIFY(!f.editor);
        QCOMPARE(f.smart->Name, QStringLiteral("Old"));
    }

    void okWithEveryRowRemovedLeavesNoConditions()
    {
        Fixture f = openEditor();
        f.rows()->SetSelected(0, true);
        f.rows()->SetSelected(1, true);
        QVERIFY(f.editor->btnBarRemove()->isEnabled());
        QVERIFY(f.editor->lstConditions_KeyDown(QString(QChar(127))));
        QCOMPARE(f.rows()->ListCount(), 0);
        QVERIFY(!f.editor->btnBarRemove()->isEnabled());
        // With nothing selected the key is still taken.
        QVERIFY(f.editor->lstConditions_KeyDown(QString(QChar(8))));
        QVERIFY(!f.editor->lstConditions_KeyDown(QStringLiteral("a")));
        f.editor->txtName()->clear();
        f.editor->btnOK()->click();
        QVERIFY(f.smart->Conditions.isEmpty());
        QCOMPARE(f.smart->Name, QString());
    }

    void addingARow()
    {
        Fixture f = openEditor();
        // Nothing selected: "Title contains", its match cell open for typing.
        f.editor->AddNewCondition();
        QCOMPARE(f.rows()->ListCount(), 3);
        QVERIFY(f.rows()->IsEditingQOZ());
        auto added = f.editor->RowCondition(2);
        QCOMPARE(added->DataProvider, QStringLiteral("Title"));
        QCOMPARE(added->Method, qint64(TK3CollectionCondition::Contains));
        QCOMPARE(added->MatchValue, QString());
        f.rows()->CommitOpenEditQOZ();
        // A row selected: its field and operator, with no match value; the selected row unchanged.
        f.rows()->SetSelectedRowIndex(0);
        f.editor->AddNewCondition();
        added = f.editor->RowCondition(3);
        QCOMPARE(added->Method, qint64(TK3CollectionCondition::StartsWith));
        QCOMPARE(added->MatchValue, QString());
        QCOMPARE(f.editor->RowCondition(0)->MatchValue, QStringLiteral("S"));
        f.editor->close();
    }

    void theOperatorAndFieldMenus()
    {
        Fixture f = openEditor();
        chooseEntry = QStringLiteral("is not");
        QVERIFY(f.editor->lstConditions_MouseDown(200, 5, 10, 0, 1));
        QCOMPARE(shownMenu, (QStringList{"contains", "does not contain", "is", "is not", "starts with", "ends with",
                                         "greater than", "less than"}));
        QCOMPARE(f.editor->RowCondition(0)->Method, qint64(TK3CollectionCondition::IsNot));
        // A new field keeps the operator and the match value.
        chooseEntry = QStringLiteral("Everywhere");
        QVERIFY(f.editor->lstConditions_MouseDown(20, 5, 10, 0, 0));
        QCOMPARE(shownMenu.first(), QStringLiteral("Everywhere"));
        QCOMPARE(f.editor->RowCondition(0)->DataProvider, QStringLiteral("kAbsValSearchOptionEverywhere"));
        QCOMPARE(f.editor->RowCondition(0)->Method, qint64(TK3CollectionCondition::IsNot));
        QCOMPARE(f.editor->RowCondition(0)->MatchValue, QStringLiteral("S"));
        // The match column is left to the list.
        QVERIFY(!f.editor->lstConditions_MouseDown(400, 5, 10, 0, 2));
        f.editor->close();
    }

    void storedMatchValue_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("bool off") << "Rental" << "off" << "No";
        QTest::newRow("bool No") << "Rental" << "No" << "No";
        QTest::newRow("bool false") << "Rental" << "FALSE" << "No";
        QTest::newRow("bool 0") << "Rental" << "0" << "No";
        QTest::newRow("bool empty") << "Rental" << "" << "No";
        QTest::newRow("bool 1") << "Rental" << "1" << "Yes";
        QTest::newRow("bool yes") << "Rental" << "yes" << "Yes";
        QTest::newRow("bool word") << "Rental" << "maybe" << "Yes";
        QTest::newRow("date") << "DateAdded" << "2015-03-04" << "2015-03-04 00:00:00";
        QTest::newRow("date and time") << "DateAdded" << "2015-03-04 10:05:09" << "2015-03-04 10:05:09";
        QTest::newRow("a year alone stays a year") << "DateAdded" << "2015" << "2015";
        QTest::newRow("a year, spaced") << "DateAdded" << " 1999 " << "1999";
        QTest::newRow("another bare number") << "DateAdded" << "1420070400" << "";
        QTest::newRow("a short bare number") << "DateAdded" << "15" << "";
        QTest::newRow("no date") << "DateAdded" << "soon" << "";
        QTest::newRow("date cleared") << "DateAdded" << "" << "";
        QTest::newRow("text") << "Title" << " 2015 " << " 2015 ";
    }
    void storedMatchValue()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(TK3Record::DataProvider2VarType(QStringLiteral("Rental")), 11);
        QCOMPARE(TK3Record::DataProvider2VarType(QStringLiteral("DateAdded")), 38);
        Fixture f = openEditor();
        f.editor->RowCondition(0)->DataProvider = field;
        f.editor->RowCondition(0)->Method = TK3CollectionCondition::Is;
        f.rows()->SetCell(0, 2, typed);
        f.editor->lstConditions_CellAction(0, 2);
        QCOMPARE(f.editor->RowCondition(0)->MatchValue, stored);
        QCOMPARE(f.rows()->Cell(0, 2), stored);
        f.editor->close();
    }

    // A number rule typed as the locale writes numbers is stored in C form and matches what was
    // typed, also from the saved document read back. A typed value the locale's reading does not
    // take is kept as typed and compares as a value with no number does ("abc": as 0), never as
    // the digits before a comma inside it. Page counts (of books): Solaris 1300, Stalker 5, Mirror 0.
    void numberRuleTypedInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("field");
        const qint64 less = TK3CollectionCondition::LessThan;
        const qint64 greater = TK3CollectionCondition::GreaterThan;
        const QString price = QStringLiteral("ListPrice");
        const QString pages = QStringLiteral("z_BookPages");
        QTest::newRow("de less than 12,5") << "de_DE" << less << "12,5" << "12.5" << QStringList{"Mirror", "Solaris"} << price;
        QTest::newRow("de greater than 12,45") << "de_DE" << greater << "12,45" << "12.45" << QStringList{"Stalker"} << price;
        QTest::newRow("de less than 0,99") << "de_DE" << less << "0,99" << "0.99" << QStringList{"Mirror"} << price;
        QTest::newRow("de 12.5 in C form") << "de_DE" << less << "12.5" << "12.5" << QStringList{"Mirror", "Solaris"} << price;
        QTest::newRow("en grouped") << "en_US" << less << "1,234.5" << "1234.5" << QStringList{"Mirror", "Solaris", "Stalker"} << price;
        QTest::newRow("en 12,5 decimal comma") << "en_US" << less << "12,5" << "12.5" << QStringList{"Mirror", "Solaris"} << price;
        QTest::newRow("words after") << "en_US" << greater << "12 pages" << "12" << QStringList{"Solaris", "Stalker"} << price;
        QTest::newRow("no number stays") << "de_DE" << less << "abc" << "abc" << QStringList{} << price;
        // A text method compares the display text ("€12,40"), so its value stays as typed.
        QTest::newRow("de contains 12,4") << "de_DE" << qint64(TK3CollectionCondition::Contains) << "12,4" << "12,4"
                                          << QStringList{"Solaris"} << price;
        QTest::newRow("pages greater than 1234,5678") << "en_US" << greater << "1234,5678" << "1234,5678"
                                                      << QStringList{"Solaris", "Stalker"} << pages;
        QTest::newRow("pages greater than abc") << "en_US" << greater << "abc" << "abc" << QStringList{"Solaris", "Stalker"} << pages;
        QTest::newRow("pages less than 1,2,3") << "en_US" << less << "1,2,3" << "1,2,3" << QStringList{} << pages;
        QTest::newRow("pages less than 1 u060C 234") << "en_US" << less << QStringLiteral("1\u060C234")
                                                     << QStringLiteral("1\u060C234") << QStringList{} << pages;
        QTest::newRow("pages less than abc") << "en_US" << less << "abc" << "abc" << QStringList{} << pages;
        QTest::newRow("de pages less than 1,23,456") << "de_DE" << less << "1,23,456" << "1,23,456" << QStringList{} << pages;
        QTest::newRow("pages greater than 1,234") << "en_US" << greater << "1,234" << "1234" << QStringList{"Solaris"} << pages;
        QTest::newRow("pages less than 1,00,000") << "en_US" << less << "1,00,000" << "100000"
                                                  << QStringList{"Mirror", "Solaris", "Stalker"} << pages;
    }
    void numberRuleTypedInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(qint64, method);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        QFETCH(QString, field);
        const TestSupport::DefaultLocale scope{QLocale(locale)};
        const bool pages = field == QLatin1String("z_BookPages");
        Fixture f = openEditor(pages ? TK3Record::KindBook : TK3Record::KindMovie);
        setPrices(f);
        const qint64 pageCounts[] = {1300, 5, 0}; // Solaris, Stalker, Mirror
        for (qsizetype i = 0; pages && i < 3; ++i)
            f.window->Document().xInventoryItems().at(i)->EditBook().z_BookPages = pageCounts[i];
        typeRuleAndOK(f, field, method, typed);
        QCOMPARE(f.smart->Conditions.size(), 1);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, stored);
        QCOMPARE(f.window->wCollections->lstCollections()->RowCountBoxValue(f.sidebarRow()).toLongLong(), titles.size());
        QCOMPARE(matchedTitles(f), titles);
    }

    // A number rule's value compares as the number the program's own reading takes from it where
    // C's conventions read the same number from it whole, and else as a value with no number does
    // ("abc": as 0), never as the digits before a mark inside it; a time stamp as its moment. It is
    // judged by the stored text alone, so the document read back under another locale holds the
    // same items. "typed": typed into the rule's match cell under the locale, then OK; "stored":
    // held so by an earlier document, the editor opened, the cell opened and left, OK. Books:
    // Solaris 1300 pages, bought for 1500 on 5 March 2021, Genre "2.005"; Stalker 5 pages, 0.10,
    // 1 June 2020, "1.2.3"; Mirror 200 pages, price 0, no purchase date or genre.
    void numberRuleComparesWhatItsValueWrites_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        const qint64 less = TK3CollectionCondition::LessThan;
        const qint64 greater = TK3CollectionCondition::GreaterThan;
        const QString pages = QStringLiteral("z_BookPages");
        const QString price = QStringLiteral("PurchasePrice");
        const QString everywhere = QStringLiteral("kAbsValSearchOptionEverywhere");
        const QStringList all{"Mirror", "Solaris", "Stalker"};
        const QStringList priced{"Solaris", "Stalker"}; // a price above 0
        const QStringList over12Pages{"Mirror", "Solaris"};
        const auto typed = [&](const char* locale, const QString& field, qint64 method, const QString& value,
                               const QString& stored, const QStringList& titles) {
            QTest::addRow("%s %s %s typed %s", locale, field == everywhere ? "Everywhere" : qPrintable(field), method == less ? "<" : ">", qPrintable(value))
                << locale << field << method << "typed" << value << stored << titles;
        };
        const auto held = [&](const char* locale, const QString& field, qint64 method, const QString& value,
                              const QStringList& titles) {
            QTest::addRow("%s %s %s stored %s", locale, field == everywhere ? "Everywhere" : qPrintable(field), method == less ? "<" : ">", qPrintable(value))
                << locale << field << method << "stored" << value << value << titles;
        };
        // Refused by the locale's reading, kept as typed: no number, whatever the program's own
        // reading finds at its start (123, 999.99, 123456, 123.45, 192.168, 555, 1.234).
        typed("en_US", pages, greater, "0,123", "0,123", all);
        typed("en_US", pages, less, "0,999.99", "0,999.99", {});
        typed("en_US", pages, greater, "0,123,456", "0,123,456", all);
        typed("en_US", pages, greater, "$0,123.45", "$0,123.45", all);
        typed("en_US", pages, greater, "00,123", "00,123", all);
        typed("de_DE", pages, less, "0,999.99", "0,999.99", {});
        typed("fr_FR", pages, greater, "0,123.45", "0,123.45", all);
        typed("en_US", pages, greater, "192.168.1.1", "192.168.1.1", all);
        typed("en_US", pages, greater, "555 123 4567", "555 123 4567", all);
        typed("en_US", price, greater, "1.234.5", "1.234.5", priced);
        typed("en_US", price, greater, "1.2.3", "1.2.3", priced);
        typed("en_US", pages, greater, "12 34 567", "12 34 567", all);
        // An amount as its display form writes it, held by an earlier document: C's reading and
        // the program's own agree on 1360 and 12.
        held("de_DE", price, greater, QStringLiteral("\u00A51360,00"), {"Solaris"});
        held("de_DE", price, greater, "1360,00", {"Solaris"});
        held("de_DE", price, greater, QStringLiteral("\u20AC12,00"), {"Solaris"});
        typed("de_DE", price, greater, "1360,00", "1360", {"Solaris"});
        // Values of earlier documents that the program's own reading takes only in part.
        held("en_US", price, greater, "1 234", priced);
        held("de_DE", price, greater, "1.234.567", priced);
        held("de_CH", price, greater, "1'234", priced);
        // Read whole by the locale and stored in C form; no number stays no number.
        typed("en_US", pages, greater, "1,234", "1234", {"Solaris"});
        typed("en_US", pages, greater, "1234,5678", "1234,5678", all);
        typed("en_US", pages, greater, "1,2,3", "1,2,3", all);
        typed("en_US", pages, greater, "abc", "abc", all);
        typed("en_US", pages, greater, "", "", all);
        typed("de_DE", price, greater, "0,123", "0.123", {"Solaris"});
        typed("de_DE", price, greater, "-0,5", "-0.5", all);
        typed("en_US", pages, less, "150", "150", {"Stalker"});
        typed("de_DE", pages, less, "150", "150", {"Stalker"});
        // C form in saved documents, the same under every locale.
        for (const char* locale : {"en_US", "de_DE", "fr_FR", "de_CH"}) {
            held(locale, price, greater, "0.125", {"Solaris"});
            held(locale, price, greater, "1.500", {"Solaris"});
            held(locale, price, greater, "-0.5", all);
            held(locale, price, less, "1234567.25", all);
            held(locale, pages, less, "100000000000000000000000", all);
        }
        // Both readings take them alike; "1e3" is a time stamp, 1000 seconds.
        held("en_US", pages, greater, "12 pages", over12Pages);
        held("en_US", price, greater, "$12.50", {"Solaris"});
        held("de_DE", pages, greater, " 150", over12Pages);
        held("fr_FR", pages, greater, "12 34", over12Pages);
        held("de_DE", pages, greater, "1e3", {"Solaris"});
        // Date rules, and rules on a text field, which compare with the number at the value's
        // start (2.0) and read the field's own text so too ("1.2.3" as 1.2).
        held("de_DE", "PurchasedDate", greater, "2021-03-04 00:00:00", {"Solaris"});
        held("de_DE", "PurchasedDate", less, "2021", {"Stalker"});
        typed("en_US", "Genre", greater, "2.0.1", "2.0.1", {"Solaris"});
        typed("de_DE", "Genre", greater, "1", "1", priced);
        // A rule on every field or on a text field keeps its value as typed; an amount's display
        // form compares as its amount there too, other values run on past a comma as no number.
        held("de_DE", everywhere, less, QStringLiteral("\u00A51360,00"), all);
        typed("de_DE", everywhere, less, "1360,00", "1360,00", all);
        typed("en_US", everywhere, less, "1234,5678", "1234,5678", {});
        held("de_DE", "Genre", greater, "1360,00", {});
        held("en_US", "Genre", greater, "1,2,3", priced);
    }
    void numberRuleComparesWhatItsValueWrites()
    {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(qint64, method);
        QFETCH(QString, how);
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        // The document is read back under a locale that writes numbers another way.
        const QString readBack = locale == QLatin1String("en_US") ? QStringLiteral("de_DE")
                                 : locale == QLatin1String("de_CH") ? QStringLiteral("fr_FR")
                                 : locale == QLatin1String("fr_FR") ? QStringLiteral("de_CH")
                                                                    : QStringLiteral("en_US");
        const TestSupport::DefaultLocale scope{QLocale(locale)};
        Fixture f = openEditor(TK3Record::KindBook);
        const qint64 pageCounts[] = {1300, 5, 200}; // Solaris, Stalker, Mirror
        const double prices[] = {1500, 0.1, 0};
        const QDateTime bought[] = {QDateTime(QDate(2021, 3, 5), QTime(0, 0)), QDateTime(QDate(2020, 6, 1), QTime(0, 0)), QDateTime()};
        const QString genres[] = {QStringLiteral("2.005"), QStringLiteral("1.2.3"), QString()};
        for (qsizetype i = 0; i < 3; ++i) {
            TK3Record& item = *f.window->Document().xInventoryItems().at(i);
            item.EditBook().z_BookPages = pageCounts[i];
            item.PurchasePrice = prices[i];
            item.PurchasedDate = bought[i];
            item.Genre = genres[i];
        }
        if (how == QLatin1String("typed")) {
            typeRuleAndOK(f, field, method, value);
        } else {
            f.editor->close();
            f.smart->Conditions = {TK3CollectionCondition(field, method, value)};
            f.editor = wndSmartCollection::Open(*f.window, f.smart);
            QVERIFY(f.editor);
            runSteps(f, {QStringLiteral("open")});
            if (QTest::currentTestFailed())
                return;
            f.editor->btnOK()->click();
        }
        QCOMPARE(f.smart->Conditions.size(), 1);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, stored);
        QCOMPARE(f.window->wCollections->lstCollections()->RowCountBoxValue(f.sidebarRow()).toLongLong(), titles.size());
        QCOMPARE(matchedTitles(f, readBack), titles);
    }

    // Rules stored in C form by an earlier version read the same in every locale.
    void storedNumberRuleReadsInCForm()
    {
        const TestSupport::DefaultLocale scope{QLocale(QLocale::German, QLocale::Germany)};
        Fixture f = openEditor();
        f.editor->close();
        const double prices[] = {0.2, 1.6, 0.1}; // Solaris, Stalker, Mirror
        for (qsizetype i = 0; i < 3; ++i)
            f.window->Document().xInventoryItems().at(i)->ListPrice = prices[i];
        f.smart->Conditions = {TK3CollectionCondition(QStringLiteral("ListPrice"), TK3CollectionCondition::GreaterThan, QStringLiteral("0.125")),
                               TK3CollectionCondition(QStringLiteral("ListPrice"), TK3CollectionCondition::LessThan, QStringLiteral("1.500"))};
        QCOMPARE(matchedTitles(f), QStringList{"Solaris"});
    }

    // A value typed under a text method is put in C form once its row's method or field asks for
    // a number, when they change and on OK; a value already stored in C form is never read again
    // by the locale. The steps as runSteps takes them.
    void typedValueSettlesWhenItsRuleChanges_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("existing"); // a stored "less than" rule on List Price, or none
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        const QStringList below12p5 = {"Mirror", "Solaris"};
        QTest::newRow("value, then less than") << "de_DE" << "" << QStringList{"type:12,5", "method:less than"} << "12.5"
                                               << below12p5;
        QTest::newRow("value, then greater than") << "de_DE" << "" << QStringList{"type:12,45", "method:greater than"}
                                                  << "12.45" << QStringList{"Stalker"};
        QTest::newRow("method first, then value") << "de_DE" << "" << QStringList{"method:less than", "type:12,5"} << "12.5"
                                                  << below12p5;
        QTest::newRow("value on a text field, then the price field, then less than")
            << "de_DE" << "" << QStringList{"field:Title", "type:12,5", "field:List Price", "method:less than"} << "12.5"
            << below12p5;
        QTest::newRow("contains keeps the value as typed") << "de_DE" << "" << QStringList{"type:12,4"} << "12,4"
                                                           << QStringList{"Solaris"};
        QTest::newRow("contains, then does not contain") << "de_DE" << "" << QStringList{"type:12,4", "method:does not contain"}
                                                         << "12,4" << QStringList{"Mirror", "Stalker"};
        QTest::newRow("stored 1.234 stays through greater than")
            << "de_DE" << "" << QStringList{"method:less than", "type:1,234", "method:greater than"} << "1.234"
            << QStringList{"Solaris", "Stalker"};
        QTest::newRow("stored 1.234 stays through contains and back")
            << "de_DE" << "" << QStringList{"method:less than", "type:1,234", "method:contains", "method:greater than"}
            << "1.234" << QStringList{"Solaris", "Stalker"};
        QTest::newRow("existing rule, OK") << "de_DE" << "0.125" << QStringList{} << "0.125" << QStringList{};
        QTest::newRow("existing rule, cell opened and left") << "de_DE" << "0.125" << QStringList{"open"} << "0.125"
                                                             << QStringList{};
        QTest::newRow("existing rule, greater than") << "de_DE" << "0.125" << QStringList{"method:greater than"} << "0.125"
                                                     << QStringList{"Mirror", "Solaris", "Stalker"};
        QTest::newRow("English, value then less than") << "en_US" << "" << QStringList{"type:1,234.5", "method:less than"}
                                                       << "1234.5" << QStringList{"Mirror", "Solaris", "Stalker"};
    }
    void typedValueSettlesWhenItsRuleChanges()
    {
        QFETCH(QString, locale);
        QFETCH(QString, existing);
        QFETCH(QStringList, steps);
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        const TestSupport::DefaultLocale scope{QLocale(locale)};
        Fixture f = openEditor();
        setPrices(f);
        if (!existing.isEmpty()) {
            f.editor->close();
            f.smart->Conditions = {TK3CollectionCondition(QStringLiteral("ListPrice"), TK3CollectionCondition::LessThan, existing)};
            f.editor = wndSmartCollection::Open(*f.window, f.smart);
        } else {
            f.editor->RowCondition(0)->DataProvider = QStringLiteral("ListPrice");
            f.editor->RowCondition(0)->Method = TK3CollectionCondition::Contains;
            f.rows()->RemoveRow(1);
        }
        QCOMPARE(f.rows()->ListCount(), 1);
        runSteps(f, steps);
        if (QTest::currentTestFailed())
            return;
        f.editor->btnOK()->click();
        QCOMPARE(f.smart->Conditions.size(), 1);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, stored);
        QCOMPARE(matchedTitles(f), titles);
    }

    // Text methods on a date field judge the date, not its display text, and keep their value as
    // typed, also a part of a date.
    void dateRuleTextMethods_data()
    {
        QTest::addColumn<qint64>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        using C = TK3CollectionCondition;
        QTest::newRow("is a day") << qint64(C::Is) << "2021-03-04" << "2021-03-04 00:00:00" << QStringList{"Solaris"};
        QTest::newRow("is not a day") << qint64(C::IsNot) << "2021-03-04" << "2021-03-04 00:00:00"
                                      << QStringList{"Mirror", "Stalker"};
        QTest::newRow("is a year") << qint64(C::Is) << "2021" << "2021" << QStringList{"Solaris", "Stalker"};
        QTest::newRow("is not a year") << qint64(C::IsNot) << "2021" << "2021" << QStringList{"Mirror"};
        QTest::newRow("contains a year") << qint64(C::Contains) << "2021" << "2021" << QStringList{"Solaris", "Stalker"};
        QTest::newRow("does not contain a year") << qint64(C::DoesNotContain) << "2021" << "2021" << QStringList{"Mirror"};
        QTest::newRow("contains a day") << qint64(C::Contains) << "2020-03-04" << "2020-03-04" << QStringList{"Mirror"};
        QTest::newRow("contains a month") << qint64(C::Contains) << "2021-03" << "2021-03" << QStringList{"Solaris"};
        QTest::newRow("starts with a year") << qint64(C::StartsWith) << "2020" << "2020" << QStringList{"Mirror"};
        QTest::newRow("ends with a moment") << qint64(C::EndsWith) << "2021-03-04 10:00:00" << "2021-03-04 10:00:00"
                                            << QStringList{"Solaris"};
        QTest::newRow("greater than a year") << qint64(C::GreaterThan) << "2021" << "2021" << QStringList{"Solaris", "Stalker"};
        QTest::newRow("less than a year") << qint64(C::LessThan) << "2021" << "2021" << QStringList{"Mirror"};
        QTest::newRow("less than a day") << qint64(C::LessThan) << "2021-03-05" << "2021-03-05 00:00:00"
                                         << QStringList{"Mirror", "Solaris"};
        QTest::newRow("is nothing") << qint64(C::Is) << "" << "" << QStringList{};
    }
    void dateRuleTextMethods()
    {
        QFETCH(qint64, method);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        Fixture f = openEditor();
        const QDateTime added[] = {QDateTime(QDate(2021, 3, 4), QTime(10, 0)), QDateTime(QDate(2021, 7, 1), QTime(0, 0)),
                                   QDateTime(QDate(2020, 3, 4), QTime(9, 0))}; // Solaris, Stalker, Mirror
        for (qsizetype i = 0; i < 3; ++i)
            f.window->Document().xInventoryItems().at(i)->DateAdded = added[i];
        typeRuleAndOK(f, QStringLiteral("DateAdded"), method, typed);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, stored);
        QCOMPARE(f.window->wCollections->lstCollections()->RowCountBoxValue(f.sidebarRow()).toLongLong(), titles.size());
        QCOMPARE(matchedTitles(f), titles);
    }

    // A date typed into a rule on any date field the way the user's locale writes it, with the
    // field and method chosen from the row's menus: read for "is", "is not", "greater than" and
    // "less than" as Date Added's values are (a year alone kept, another bare number no date, the
    // time stamps, then the locale's medium and short forms) and stored as an SQL date-time; a text
    // method's value kept as typed. Titles as the window's document and the saved one read back
    // give them. Purchase dates: Solaris 4 March 2021, Stalker 5 March 2021 at 10:30, Mirror 24
    // December 2020; Date Added, the theatre release and the lending date the same, each lent
    // until the day after.
    void dateTypedTheLocaleWay_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field"); // as the field menu lists it
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("titles");
        const QString march4 = QStringLiteral("2021-03-04 00:00:00");
        QTest::newRow("greater than, German short form") << "de_DE" << "Purchase Date" << "greater than" << "04.03.2021"
                                                          << march4 << QStringList{"Stalker"};
        QTest::newRow("less than, German short form") << "de_DE" << "Purchase Date" << "less than" << "4.3.2021" << march4
                                                      << QStringList{"Mirror"};
        QTest::newRow("is, German short form") << "de_DE" << "Purchase Date" << "is" << "04.03.2021" << march4
                                               << QStringList{"Solaris"};
        QTest::newRow("is not, German medium form") << "de_DE" << "Purchase Date" << "is not"
                                                    << QStringLiteral("4. M\u00E4rz 2021") << march4
                                                    << QStringList{"Mirror", "Stalker"};
        QTest::newRow("Date Added, German short form") << "de_DE" << "Date Added" << "is" << "04.03.2021" << march4
                                                       << QStringList{"Solaris"};
        QTest::newRow("release date, German short form") << "de_DE" << "Theatre Release" << "greater than"
                                                         << "04.03.2021" << march4 << QStringList{"Stalker"};
        QTest::newRow("due date, German short form") << "de_DE" << "Due Date" << "is" << "06.03.2021"
                                                     << "2021-03-06 00:00:00" << QStringList{"Stalker"};
        QTest::newRow("due date less than") << "de_DE" << "Due Date" << "less than" << "06.03.2021"
                                            << "2021-03-06 00:00:00" << QStringList{"Mirror", "Solaris"};
        QTest::newRow("lending date is not") << "de_DE" << "Date Borrowed" << "is not" << "04.03.2021" << march4
                                             << QStringList{"Mirror", "Stalker"};
        QTest::newRow("US medium form") << "en_US" << "Purchase Date" << "is" << "Mar 4, 2021" << march4
                                        << QStringList{"Solaris"};
        QTest::newRow("a day and time") << "de_DE" << "Purchase Date" << "greater than" << "2021-03-05 10:00:00"
                                        << "2021-03-05 10:00:00" << QStringList{"Stalker"};
        for (const char* locale : {"de_DE", "en_US"}) {
            QTest::addRow("ISO day, %s", locale) << locale << "Purchase Date" << "less than" << "2021-03-05" << "2021-03-05 00:00:00"
                                                 << QStringList{"Mirror", "Solaris"};
            QTest::addRow("a year, %s", locale) << locale << "Purchase Date" << "is" << "2021" << "2021"
                                                << QStringList{"Solaris", "Stalker"};
        }
        QTest::newRow("seconds are no date") << "de_DE" << "Purchase Date" << "greater than" << "1614812400" << ""
                                             << QStringList{"Mirror", "Solaris", "Stalker"};
        QTest::newRow("two-digit year is no date") << "de_DE" << "Purchase Date" << "is" << "04.03.21" << ""
                                                   << QStringList{};
        QTest::newRow("US slashes are no date") << "en_US" << "Purchase Date" << "is" << "3/4/2021" << "" << QStringList{};
        QTest::newRow("contains keeps a month") << "de_DE" << "Purchase Date" << "contains" << "2021-03" << "2021-03"
                                                << QStringList{"Solaris", "Stalker"};
        QTest::newRow("starts with keeps a day") << "de_DE" << "Date Added" << "starts with" << "2021-03-05" << "2021-03-05"
                                                 << QStringList{"Stalker"};

        // Under a locale of Iran or Afghanistan a year below 1500 is one of the Persian calendar;
        // a later year and the SQL form stay Gregorian, and so does the same form in Pakistan,
        // except where the locale's own short form is the SQL date's shape: there a day of that
        // shape alone with a year from 1000 to 1499 is the Persian day, a time stamp Gregorian.
        const QStringList all{"Mirror", "Solaris", "Stalker"};
        struct TypedDay {
            const char* locale;
            const char16_t* typed;
            const char* method;
            const char* stored;
            QStringList titles;
        };
        const TypedDay persianYears[] = {
            {"fa_IR", u"۱۳۹۹/۱۲/۱۴", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"1399/12/14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"1402/12/10", "less than", "2024-02-29 00:00:00", all},
            {"fa_IR", u"1399/2/31", "less than", "2020-05-20 00:00:00", {}},
            {"fa_IR", u"1400/12/30", "is", "", {}},
            {"fa_IR", u"۲۰۲۱/۳/۴", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"2021/3/4", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"1543/5/24", "greater than", "1543-05-24 00:00:00", all},
            {"fa_IR", u"1399-12-14", "greater than", "1399-12-14 00:00:00", all},
            {"fa_IR", u"1399", "is", "1399", {}},
            {"fa_IR", u"۴ مارس ۲۰۲۱", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"۱۴ اسفند ۱۳۹۹", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"۴ مارس ۱۳۹۹", "is", "1399-03-04 00:00:00", {}},
            {"fa_AF", u"۱۳۷۷/۱۰/۱۲", "greater than", "1999-01-02 00:00:00", all},
            {"ps_AF", u"1399/12/14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"mzn_IR", u"۱۳۹۹-۱۲-۱۴", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"az_IR", u"1399-12-14", "greater than", "2021-03-04 00:00:00", {"Stalker"}},
            {"ps_PK", u"1399/12/14", "greater than", "1399-12-14 00:00:00", all},
            // The days of ICU's Persian calendar, the one in use: 1436 has a 30 Esfand, 1437 none.
            {"fa_IR", u"۱۴۳۷/۱/۱", "less than", "2058-03-21 00:00:00", all},
            {"fa_IR", u"1437/01/01", "is", "2058-03-21 00:00:00", {}},
            {"fa_IR", u"۱ فروردین ۱۴۳۷", "is", "2058-03-21 00:00:00", {}},
            {"fa_IR", u"1437/12/30", "is", "", {}},
            {"fa_IR", u"۳۰ اسفند ۱۴۳۶", "greater than", "2058-03-20 00:00:00", {}},
            {"fa_AF", u"1436/12/30", "less than", "2058-03-20 00:00:00", all},
            {"fa_IR", u"۱۲۷۶/۱/۱", "greater than", "1897-03-20 00:00:00", all},
            {"fa_IR", u"1399/12/30", "less than", "2021-03-20 00:00:00", all},
            {"fa_IR", u"1404/12/30", "is", "", {}},
            // A Gregorian month name names a Gregorian day in any year, a Persian one a day of a
            // Persian year below 1500.
            {"fa_IR", u"۲ فوریه ۱۴۵۵", "greater than", "1455-02-02 00:00:00", all},
            {"ps_AF", u"د ۱۴۵۵ د فبروري ۲", "greater than", "1455-02-02 00:00:00", all},
            {"fa_IR", u"۱۴ اسفند ۱۵۰۰", "is", "", {}},
            // The locales whose short form is the SQL date's shape.
            {"ckb_IR", u"1399-12-14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"ckb_IR", u"1437-01-01", "is", "2058-03-21 00:00:00", {}},
            {"ckb_IR", u"1399-1-1", "greater than", "2020-03-20 00:00:00", all},
            {"ckb_IR", u"1399-06-31", "less than", "2020-09-21 00:00:00", {}},
            {"ckb_IR", u"1400-12-30", "is", "", {}},
            {"mzn_IR", u"1399-12-14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"lrc_IR", u"1399-12-14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"sdh_IR", u"1399-12-14", "less than", "2021-03-04 00:00:00", {"Mirror"}},
            {"ckb_IR", u"١٣٩٩-١٢-١٤", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"ckb_IR", u"2021-03-04", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"ckb_IR", u"1399-12-14 00:00:00", "greater than", "1399-12-14 00:00:00", all},
            {"ckb_IR", u"1399-12-14T10:00:00Z", "greater than", "1399-12-14 10:00:00", all},
            {"ckb_IR", u"1399", "is", "1399", {}},
            {"fa_IR", u"1455-02-02", "greater than", "1455-02-02 00:00:00", all},
            {"de_DE", u"1399-12-14", "greater than", "1399-12-14 00:00:00", all},
            {"de_DE", u"1455-02-02", "greater than", "1455-02-02 00:00:00", all},
            // A Persian year 0, which ICU counts into before its first day, is no day.
            {"fa_IR", u"0000/01/01", "is", "", {}},
            {"fa_IR", u"۱ فروردین ۰۰۰۰", "is", "", {}},
            {"fa_IR", u"0000/12/29", "is", "", {}},
            {"fa_IR", u"0001/01/01", "greater than", "0622-03-21 00:00:00", all},
        };
        // Direction marks at either end of the value, alone or among blanks, count for nothing.
        const TypedDay marked[] = {
            {"fa_IR", u"\u200f1399/12/14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"\u061c۱۴ اسفند ۱۳۹۹", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u" \u200f 1399/12/14\u200f", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"1399/\u200f12/14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"de_DE", u"\u200e04.03.2021", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"de_DE", u"2021-03-04\u200e", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"de_DE", u"\u200e2021", "is", "2021", {"Solaris", "Stalker"}},
            {"ckb_IR", u"\u200f1399-12-14", "is", "2021-03-04 00:00:00", {"Solaris"}},
            {"fa_IR", u"x1399/12/14", "is", "", {}},
            {"fa_IR", u"\u200f", "is", "", {}},
        };
        for (const std::span<const TypedDay> table : {std::span<const TypedDay>(persianYears), std::span<const TypedDay>(marked)})
            for (const TypedDay& row : table) {
                const QString typed = QString::fromUtf16(row.typed);
                QString name = typed;
                name.replace(QChar(0x200E), QLatin1String("<LRM>"))
                    .replace(QChar(0x200F), QLatin1String("<RLM>"))
                    .replace(QChar(0x061C), QLatin1String("<ALM>"));
                QTest::addRow("%s %s", row.locale, qPrintable(name))
                    << row.locale << "Purchase Date" << row.method << typed << row.stored << row.titles;
            }
    }
    void dateTypedTheLocaleWay()
    {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, method);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QStringList, titles);
        const TestSupport::DefaultLocale scope{QLocale(locale)};
        Fixture f = openEditor();
        LibraryDocument& doc = f.window->Document();
        const QDateTime dates[] = {QDateTime(QDate(2021, 3, 4), QTime(0, 0)), QDateTime(QDate(2021, 3, 5), QTime(10, 30)),
                                   QDateTime(QDate(2020, 12, 24), QTime(0, 0))}; // Solaris, Stalker, Mirror
        auto borrower = std::make_shared<TK3BorrowerAccount>();
        borrower->UniqueID = doc.GenerateNewUIDBorrowerAccount();
        borrower->FirstName = QStringLiteral("Ada");
        doc.SetBorrowers({borrower});
        QList<std::shared_ptr<TK3BorrowRecord>> loans;
        for (qsizetype i = 0; i < 3; ++i) {
            TK3Record& item = *doc.xInventoryItems().at(i);
            item.PurchasedDate = dates[i];
            item.DateAdded = dates[i];
            item.EditMovie().z_MovieReleaseTheatre = dates[i];
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = doc.GenerateNewUIDBorrowRecord();
            loan->ParentItemUID = item.UniqueID;
            loan->ParentBorrowerUID = borrower->UniqueID;
            loan->DateBorrowed = dates[i];
            loan->DateDue = dates[i].addDays(1);
            loans.append(loan);
        }
        doc.SetBorrowRecords(loans);
        f.rows()->RemoveRow(1);
        runSteps(f, {QStringLiteral("field:") + field, QStringLiteral("method:") + method});
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(wndSmartCollection::MatchHint(f.editor->RowCondition(0)->DataProvider),
                 QStringLiteral("%1 (ie. %2)")
                     .arg(field == QLatin1String("Date Added") ? "datetime" : "date", QDate::currentDate().toString(Qt::ISODate)));
        runSteps(f, {QStringLiteral("type:") + typed});
        if (QTest::currentTestFailed())
            return;
        f.editor->btnOK()->click();
        QCOMPARE(f.smart->Conditions.size(), 1);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, stored);
        QCOMPARE(f.window->wCollections->lstCollections()->RowCountBoxValue(f.sidebarRow()).toLongLong(), titles.size());
        QCOMPARE(matchedTitles(f), titles);
    }

    // Under a locale whose short form is the SQL date's shape and writes Persian years, what the
    // program wrote itself stays as written: a library saved with a Purchase Date of 1455-02-02
    // opens with that day, and a rule saved with "1455-02-02 00:00:00" still matches it and is
    // not changed by opening its editor, opening and leaving its value's cell, and OK.
    void savedEarlyDayOpensAsSaved_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* name : {"ckb_IR", "az_IR"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void savedEarlyDayOpensAsSaved()
    {
        QFETCH(QString, locale);
        const TestSupport::DefaultLocale scope{QLocale(locale)};
        const QDateTime early = QDate(1455, 2, 2).startOfDay();
        const QString rule = QStringLiteral("1455-02-02 00:00:00");
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Early.tk3")));
        QString uid;
        {
            Fixture f = openEditor();
            f.editor->close();
            f.window->Document().xInventoryItems().at(0)->PurchasedDate = early; // Solaris
            f.window->Document().xInventoryItems().at(1)->PurchasedDate = QDate(2021, 3, 4).startOfDay();
            using C = TK3CollectionCondition;
            f.smart->Conditions = {C(QStringLiteral("PurchasedDate"), C::Is, rule)};
            uid = f.smart->UniqueID;
            QVERIFY(f.window->Document().WriteDocumentFile(file));
        }
        Fixture f;
        f.window = std::make_unique<wndLibrary>();
        QSignalSpy finished(f.window.get(), &wndLibrary::OpeningFinished);
        f.window->LoadFile(file);
        QVERIFY(finished.count() > 0 || finished.wait(20000));
        QStringList days;
        for (const auto& item : f.window->Document().xInventoryItems())
            days << item->Title + QLatin1Char(' ') + item->PurchasedDate.date().toString(Qt::ISODate);
        QCOMPARE(days, (QStringList{"Solaris 1455-02-02", "Stalker 2021-03-04", "Mirror "}));
        QCOMPARE(f.window->Document().xInventoryItems().at(0)->PurchasedDate, early);
        for (const CollectionPtr& collection : f.window->Document().xCollections())
            if (collection->UniqueID == uid)
                f.smart = collection;
        QVERIFY(f.smart);
        QCOMPARE(matchedTitles(f), QStringList{"Solaris"});
        f.editor = wndSmartCollection::Open(*f.window, f.smart);
        QVERIFY(f.editor);
        runSteps(f, {QStringLiteral("open")});
        if (QTest::currentTestFailed())
            return;
        f.editor->btnOK()->click();
        QCOMPARE(f.smart->Conditions.size(), 1);
        QCOMPARE(f.smart->Conditions.at(0).MatchValue, rule);
        QCOMPARE(matchedTitles(f), QStringList{"Solaris"});
    }

    // Rules stored by earlier versions: a year as its first moment, an empty value, and an
    // any-field rule, which still reads the date's display text.
    void storedDateRules()
    {
        Fixture f = openEditor();
        f.editor->close();
        const QDateTime added[] = {QDateTime(QDate(2021, 3, 4), QTime(10, 0)), QDateTime(QDate(2019, 5, 5), QTime(8, 0)),
                                   QDateTime(QDate(2020, 3, 4), QTime(9, 0))};
        for (qsizetype i = 0; i < 3; ++i)
            f.window->Document().xInventoryItems().at(i)->DateAdded = added[i];
        f.window->Document().xInventoryItems().at(1)->PurchasedDate = added[1];
        using C = TK3CollectionCondition;
        f.smart->Conditions = {C(QStringLiteral("DateAdded"), C::GreaterThan, QStringLiteral("2021-01-01 00:00:00"))};
        QCOMPARE(matchedTitles(f), QStringList{"Solaris"});
        f.smart->Conditions = {C(QStringLiteral("PurchasedDate"), C::Is, QString())};
        QCOMPARE(matchedTitles(f), (QStringList{"Mirror", "Solaris"}));
        const QString shown = ItemFieldValues::GetDataProviderValueAsClass(*f.window->Document().xInventoryItems().at(0),
                                                                           false, nullptr, QStringLiteral("DateAdded"))
                                  .DisplayValue;
        QVERIFY(!shown.isEmpty());
        f.smart->Conditions = {C(QStringLiteral("kAbsValSearchOptionEverywhere"), C::Contains, shown)};
        QCOMPARE(matchedTitles(f), QStringList{"Solaris"});
    }

    void hints_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        QTest::newRow("text") << "Title" << "string";
        QTest::newRow("Boolean") << "Rental" << "boolean (ie. Yes/No)";
        QTest::newRow("date-time") << "DateAdded"
                                   << QStringLiteral("datetime (ie. %1)").arg(QDate::currentDate().toString(Qt::ISODate));
    }
    void hints()
    {
        QFETCH(QString, field);
        QFETCH(QString, hint);
        QCOMPARE(wndSmartCollection::MatchHint(field), hint);
    }

    // A new smart collection is in the library, with its row, while its editor is open; Cancel
    // leaves it as made.
    void newSmartCollectionOpensTheEditor()
    {
        Fixture f = openEditor();
        f.editor->close();
        wndLibrary::ChildWindowHooks().OpenSmartCollectionEditor = [&f](wndLibrary& library, const CollectionPtr& c) {
            f.editor = wndSmartCollection::Open(library, c);
        };
        QVERIFY(f.window->HandleMenuActionQOZ(QStringLiteral("FileNewSmartCollection")));
        QVERIFY(f.editor);
        const CollectionPtr made = f.editor->xCollectionRef;
        QCOMPARE(f.editor->txtName()->text(), QStringLiteral("untitled smart collection"));
        QCOMPARE(f.window->wCollections->SelectedCollection(), made);
        f.editor->btnCancel()->click();
        QCOMPARE(made->Conditions.size(), 1);
        QCOMPARE(made->Conditions.at(0).DataProvider, QStringLiteral("Title"));
        QCOMPARE(made->Conditions.at(0).MatchValue, QString());
        wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    }
};

QTEST_MAIN(tst_wndSmartCollection)
#include "tst_wndSmartCollection.moc"

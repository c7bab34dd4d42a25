// Values as the item editor shows them and writes them back, through a real library window and
// its document file: long texts and large numbers are shown whole and an edit keeps the rest of
// them; typed amounts read as the user meant them in every locale.

#include "ComboBoxUndo.h"
#include "BeepCount.h"
#include "BookLibraryFile.h"
#include "CoreBasicUI.h"
#include "CorePreferences.h"
#include "DateFieldQOZ.h"
#include "DefaultLocale.h"
#include "Engine.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "LocalZone.h"
#include "MenuBarMain.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3Collection.h"
#include "TK3Record.h"
#include "TK3RecordCredits.h"
#include "TextDrop.h"
#include "TextFieldUndo.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "wndBulkEdit.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;

class tst_ItemEditorStoredValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cleanupTestCase();

    void longTextsSurviveAnEdit_data();
    void longTextsSurviveAnEdit();
    void longCellTextSurvivesAnEdit();
    void numbersShowWholeAndSaveAsEdited_data();
    void numbersShowWholeAndSaveAsEdited();
    void typedDigitsKeepTheirLimit_data();
    void typedDigitsKeepTheirLimit();
    void typedAmountsTakeTheLocalesDecimalComma_data();
    void typedAmountsTakeTheLocalesDecimalComma();
    void typedAmountsAreReadAsTheirPaste_data();
    void typedAmountsAreReadAsTheirPaste();
    void pastedAmountsHoldWhatTheyShow_data();
    void pastedAmountsHoldWhatTheyShow();
    void pasteOfNoTextChangesNothing_data();
    void pasteOfNoTextChangesNothing();
    void pasteIntoAOneLineFieldTakesNoLineEnd_data();
    void pasteIntoAOneLineFieldTakesNoLineEnd();
    void undoAfterAPasteOfAnAmount_data();
    void undoAfterAPasteOfAnAmount();
    void undoInAChoiceFieldTakesBackOneStep_data();
    void undoInAChoiceFieldTakesBackOneStep();
    void dropIntoADateChangesNothing_data();
    void dropIntoADateChangesNothing();
    void undoInADateFieldIsWhatIsSaved();
    void typedDayWhoseMidnightIsSkippedIsSaved_data();
    void typedDayWhoseMidnightIsSkippedIsSaved();
    void steppedDayIsADayTheZoneHas_data();
    void steppedDayIsADayTheZoneHas();

    void pasteAsksTheClipboardForItsTextOnce_data();
    void pasteAsksTheClipboardForItsTextOnce();

private:
    std::unique_ptr<TestSupport::ScratchPreferences> prefs;
    std::unique_ptr<wndLibrary> window;
    // The test function whose rows share the window (built on its first row, torn down before
    // another function's first row); empty while the window is the row's own.
    QByteArray sharedFor;
    QList<LibraryContents::CollectionPtr> initialCollections;
    qint64 initialViewMode = 0;
    CoreBasicUI::MsgBoxPresenter previousPresenter;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<LibraryDocument> reread;

    LibraryDocument& doc() { return window->Document(); }
    FolderItem file() const { return FolderItem(dir->filePath(QStringLiteral("Values.tk3"))); }

    // A new item of the kind, in the document and its file.
    ItemPtr addItem(qint64 kind, const std::function<void(TK3Record&)>& fill)
    {
        auto item = std::make_shared<TK3Record>(kind);
        item->Title = QStringLiteral("Stored");
        fill(*item);
        item->UniqueID = doc().GenerateNewUIDItem();
        doc().AddItem(item);
        return window->SaveDocument(file(), false) ? item : nullptr;
    }
    wndItemDetails* editorOf(const ItemPtr& item) { return LibraryItemEditors::EditorOf(*window, item); }
    // The editor shown and active on the page of its purchase date; the date field, or none when
    // the editor did not become active.
    static DateFieldQOZ* purchaseDateInFront(wndItemDetails* editor)
    {
        editor->ChangeTitle(3, false, false);
        editor->show();
        editor->activateWindow();
        return QTest::qWaitForWindowActive(editor) ? editor->txtPurchasedDate() : nullptr;
    }
    // The line edit a control of the editor types into: the field itself or a combo box's.
    static QLineEdit* lineOf(wndItemDetails* editor, const QString& name)
    {
        QWidget* control = editor->findChild<QWidget*>(name);
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return combo->lineEdit();
        return qobject_cast<QLineEdit*>(control);
    }
    // An editor shown and active on a book whose control (Title, List Price, the Location combo or
    // the first credit's name cell) holds "before", all of it selected, with the focus: what the
    // paste tests paste into. Fails the test where any of that does not come about.
    struct PasteTarget {
        ItemPtr item;
        wndItemDetails* editor = nullptr;
        QWidget* target = nullptr;
        QLineEdit* line = nullptr;
    };
    void openPasteTarget(const QString& control, const QString& before, PasteTarget& out)
    {
        const bool cell = control == QLatin1String("lstCredits");
        const bool amount = control == QLatin1String("txtListPrice");
        const bool combo = control == QLatin1String("cmbLocation");
        out.item = addItem(TK3Record::KindBook, [&](TK3Record& record) {
            record.Title = control == QLatin1String("txtTitle") ? before : QStringLiteral("Stored");
            record.ListPrice = amount ? before.toDouble() : 0;
            if (combo)
                record.Location = CompactText(before);
            TK3RecordCredits credit;
            credit.Name = cell ? before : QStringLiteral("Someone");
            credit.Role = QStringLiteral("Author");
            record.Credits = {credit};
        });
        QVERIFY(out.item);
        out.editor = editorOf(out.item);
        QVERIFY(out.editor);
        // The control's page in front, in an active editor, the control with the focus.
        out.editor->ChangeTitle(amount ? 3 : combo ? 6 : cell ? 5 : 0, false, false);
        out.editor->show();
        out.editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(out.editor));
        if (cell) {
            SidebarListbox* credits = out.editor->lstCredits();
            credits->EditCell(0, 0);
            QTRY_VERIFY((out.line = credits->viewport()->findChild<QLineEdit*>()));
            out.target = out.line;
        } else {
            out.target = out.editor->findChild<QWidget*>(control);
            out.line = lineOf(out.editor, control);
        }
        QVERIFY(out.target && out.line);
        out.target->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), out.target);
        QCOMPARE(out.line->text(), before);
        out.line->selectAll();
    }
    // The amount the item holds for the editor's amount field of that name.
    static double storedAmount(const TK3Record& item, const QString& field)
    {
        const QHash<QString, double> amounts = {
            {QStringLiteral("txtListPrice"), item.ListPrice},   {QStringLiteral("txtPurchasedPrice"), item.PurchasePrice},
            {QStringLiteral("txtUsedValue"), item.UsedValue},   {QStringLiteral("txtNewValue"), item.NewValue},
            {QStringLiteral("txtSellingPrice"), item.Sale().SalePrice},
        };
        return amounts.value(field, qQNaN());
    }
    // Saves the editor into the library and the library into its file; the item as read back.
    ItemPtr saveAndReread(wndItemDetails* editor, const QString& uid)
    {
        return editor->HandleMenuActionQOZ(QStringLiteral("FileSave")) ? savedInFile(uid) : nullptr;
    }
    // Saves the library into its file; the item as read back.
    ItemPtr savedInFile(const QString& uid)
    {
        if (!window->SaveDocument(file(), false))
            return nullptr;
        reread = std::make_unique<LibraryDocument>();
        if (!reread->LoadFile(file()))
            return nullptr;
        return reread->ItemWithID(uid);
    }

    // Whether the row's test shares one window over its rows: the long tables whose rows each
    // open their own editor on their own new item, and leave the window as they found it. Rows
    // that drive the window itself (the sidebar's rename, Bulk Edit) have a window of their own.
    static bool sharesTheWindow()
    {
        const QByteArray function = QTest::currentTestFunction();
        if (function == "pasteIntoAOneLineFieldTakesNoLineEnd") {
            QFETCH(QString, control);
            return control != QLatin1String("sidebar") && control != QLatin1String("bulk");
        }
        return function == "pastedAmountsHoldWhatTheyShow" || function == "typedAmountsAreReadAsTheirPaste";
    }
    // A new library window on a new document. A shared one is also let finish its opening, and
    // then hidden: its rows open their editors beside a window that stands opened, not one whose
    // last opening step, showing it, would take the front from the row's editor; and hidden, it
    // is not painted again at each row.
    void buildWindow(bool shared)
    {
        MenuBarMain::Shared();
        window = std::make_unique<wndLibrary>();
        window->LoadFile(FolderItem());
        if (!shared)
            return;
        QVERIFY(QTest::qWaitFor([&] { return !window->IsOpeningQOZ(); }));
        initialCollections = doc().xCollections();
        initialViewMode = window->xConfigWindow.LibraryViewMode;
        window->SetContentsChanged(false);
        window->hide();
        QVERIFY(nothingInFront());
    }
    // Whether no window is active and no widget has the focus, once the events of the windows
    // closed or hidden have been handled; they are, without waiting on the clock.
    static bool nothingInFront()
    {
        const auto none = [] { return !QApplication::activeWindow() && !QApplication::focusWidget(); };
        for (int round = 0; round < 20 && !none(); ++round)
            QCoreApplication::processEvents();
        return none() || QTest::qWaitFor(none, 1000);
    }
    void tearDownWindow()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            delete editor;
        window.reset();
        sharedFor.clear();
        MenuBarMain::DestroyShared();
    }
    // A shared window as a new one is for the row: no item, editor, file or change of an earlier
    // row, whatever that row did before it stopped. False, with what is left, where the window
    // cannot be brought back so: the row then has a new window.
    bool resetSharedWindow()
    {
        for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
            delete editor;
        const QList<ItemPtr> items = doc().xInventoryItems();
        if (!items.isEmpty())
            window->ItemDeleteNow(items);
        doc().SetCollections(initialCollections);
        window->xConfigWindow.LibraryViewMode = initialViewMode;
        window->SetWindowFileQOZ(FolderItem());
        window->SetContentsChanged(false);
        QApplication::clipboard()->clear();
        // The row starts where a new window, opened, would.
        QStringList left;
        if (!wndItemDetails::OpenItemEditors().isEmpty())
            left << QStringLiteral("an item editor");
        if (!doc().xInventoryItems().isEmpty())
            left << QStringLiteral("items");
        if (doc().xCollections() != initialCollections)
            left << QStringLiteral("collections");
        if (window->ContentsChanged())
            left << QStringLiteral("a change");
        if (!window->GetWindowFileQOZ().isNull())
            left << QStringLiteral("a file");
        if (window->IsOpeningQOZ())
            left << QStringLiteral("its opening");
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible())
                left << QStringLiteral("a shown ") + QLatin1String(top->metaObject()->className());
        }
        if (!nothingInFront())
            left << QStringLiteral("a window in front");
        if (!left.isEmpty())
            qWarning().noquote() << "The shared window holds" << left.join(QStringLiteral(", ")) << "; the row has a new one.";
        return left.isEmpty();
    }
};

void tst_ItemEditorStoredValues::init()
{
    const bool share = sharesTheWindow();
    const QByteArray function = QTest::currentTestFunction();
    if (window && (!share || sharedFor != function))
        tearDownWindow();
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    prefs.reset();
    prefs = std::make_unique<TestSupport::ScratchPreferences>();
    CorePreferences::Load();
    previousPresenter = CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage&) {});
    LibraryItemEditors::SetHooks();
    wndLibrary::CommitItemEditorsHook = [](wndLibrary* library, bool automatic) {
        wndItemDetails::CommitChangedEditors(*library, automatic);
    };
    if (window && !resetSharedWindow())
        tearDownWindow();
    if (!window) {
        buildWindow(share);
        if (share && !QTest::currentTestFailed())
            sharedFor = function;
    }
}

void tst_ItemEditorStoredValues::cleanup()
{
    for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
        delete editor;
    if (sharedFor.isEmpty())
        tearDownWindow();
    reread.reset();
    dir.reset();
    wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
    wndLibrary::CommitItemEditorsHook = {};
    CoreBasicUI::SetMsgBoxPresenter(previousPresenter);
    if (!window)
        prefs.reset();
}

void tst_ItemEditorStoredValues::cleanupTestCase()
{
    tearDownWindow();
    prefs.reset();
}

void tst_ItemEditorStoredValues::longTextsSurviveAnEdit_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::newRow("a pane's field") << qint64(TK3Record::KindSoftware) << "txtASR" << "z_SoftwareASR";
    QTest::newRow("a pane's combo box") << qint64(TK3Record::KindSoftware) << "cmbPlatforms" << "z_SoftwarePlatform";
    QTest::newRow("a page's field") << qint64(TK3Record::KindBook) << "txtSKU" << "SKU";
    QTest::newRow("a page's combo box") << qint64(TK3Record::KindBook) << "cmbLocation" << "Location";
}

void tst_ItemEditorStoredValues::longTextsSurviveAnEdit()
{
    QFETCH(qint64, kind);
    QFETCH(QString, control);
    QFETCH(QString, key);
    const TK3Record::Property* property = TK3Record::PropertyNamed(key);
    QVERIFY(property);
    // An imported text far beyond a line edit's 32,767 characters, its ending distinct.
    QString stored;
    for (int i = 0; stored.size() < 40000; ++i)
        stored += QString::number(i) + QLatin1Char(' ');
    stored = stored.left(40000) + QStringLiteral("end");
    const ItemPtr item = addItem(kind, [&](TK3Record& record) { record.SetText(*property, stored); });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    QLineEdit* line = lineOf(editor, control);
    QVERIFY(line);
    QCOMPARE(line->text().size(), stored.size());
    QVERIFY(!editor->Changed());

    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, QStringLiteral("X"));
    QVERIFY(editor->Changed());
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(saved->GetText(*property), stored.chopped(1) + QLatin1Char('X'));
}

void tst_ItemEditorStoredValues::longCellTextSurvivesAnEdit()
{
    const QString stored = QString(40000, QLatin1Char('n')) + QStringLiteral("end");
    const ItemPtr item = addItem(TK3Record::KindBook, [&](TK3Record& record) {
        TK3RecordCredits credit;
        credit.Name = stored;
        credit.Role = QStringLiteral("Author");
        record.Credits = {credit};
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    SidebarListbox* credits = editor->lstCredits();
    credits->EditCell(0, 0);
    auto* cell = qobject_cast<QLineEdit*>(credits->focusWidget() ? credits->focusWidget() : nullptr);
    if (!cell)
        cell = credits->viewport()->findChild<QLineEdit*>();
    QVERIFY(cell);
    QCOMPARE(cell->text().size(), stored.size());
    QTest::keyClick(cell, Qt::Key_End);
    QTest::keyClick(cell, Qt::Key_Backspace);
    QTest::keyClicks(cell, QStringLiteral("X"));
    credits->CommitOpenEditQOZ();
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(saved->Credits.size(), 1);
    QCOMPARE(saved->Credits.first().Name, stored.chopped(1) + QLatin1Char('X'));
}

void tst_ItemEditorStoredValues::numbersShowWholeAndSaveAsEdited_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::newRow("pages") << qint64(TK3Record::KindBook) << "txtPages" << "z_BookPages" << "1234567";
    QTest::newRow("current page at the limit") << qint64(TK3Record::KindBook) << "txtPageCurrent"
                                               << "z_BookCurrentPage" << "999999";
    QTest::newRow("running time") << qint64(TK3Record::KindMovie) << "txtDuration" << "z_MovieDuration"
                                  << "123456789";
    QTest::newRow("discs") << qint64(TK3Record::KindMovie) << "txtDiscCount" << "z_MovieDiscCount" << "1000";
    QTest::newRow("copies") << qint64(TK3Record::KindBook) << "txtQuantity" << "Quantity" << "123456";
    QTest::newRow("number in series") << qint64(TK3Record::KindBook) << "txtNumberInSeries" << "NumberInSeries"
                                      << "0012345";
}

void tst_ItemEditorStoredValues::numbersShowWholeAndSaveAsEdited()
{
    QFETCH(qint64, kind);
    QFETCH(QString, control);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    const TK3Record::Property* property = TK3Record::PropertyNamed(key);
    QVERIFY(property);
    const bool integer = property->kind == TK3Record::PropertyKind::Integer;
    const ItemPtr item = addItem(kind, [&](TK3Record& record) {
        if (integer)
            record.Edit<qint64>(*property) = stored.toLongLong();
        else
            record.SetText(*property, stored);
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    QLineEdit* line = lineOf(editor, control);
    QVERIFY(line);
    QCOMPARE(line->text(), stored);

    // The last digit deleted: the value is the one shown less that digit.
    QTest::keyClick(line, Qt::Key_End);
    QTest::keyClick(line, Qt::Key_Backspace);
    QCOMPARE(line->text(), stored.chopped(1));
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    if (integer)
        QCOMPARE(saved->Get<qint64>(*property), stored.chopped(1).toLongLong());
    else
        QCOMPARE(saved->GetText(*property), stored.chopped(1));
}

void tst_ItemEditorStoredValues::typedDigitsKeepTheirLimit_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("limit");
    QTest::newRow("pages") << qint64(TK3Record::KindBook) << "txtPages" << 6;
    QTest::newRow("current page") << qint64(TK3Record::KindBook) << "txtPageCurrent" << 6;
    QTest::newRow("number in series") << qint64(TK3Record::KindBook) << "txtNumberInSeries" << 5;
    QTest::newRow("copies") << qint64(TK3Record::KindBook) << "txtQuantity" << 5;
    QTest::newRow("running time") << qint64(TK3Record::KindMovie) << "txtDuration" << 8;
    QTest::newRow("discs") << qint64(TK3Record::KindMovie) << "txtDiscCount" << 3;
}

void tst_ItemEditorStoredValues::typedDigitsKeepTheirLimit()
{
    QFETCH(qint64, kind);
    QFETCH(QString, control);
    QFETCH(int, limit);
    const ItemPtr item = addItem(kind, [](TK3Record&) {});
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    QLineEdit* line = lineOf(editor, control);
    QVERIFY(line);
    line->selectAll();
    QTest::keyClicks(line, QString(limit + 1, QLatin1Char('9')) + QStringLiteral("a-"));
    QCOMPARE(line->text(), QString(limit, QLatin1Char('9')));
}

void tst_ItemEditorStoredValues::typedAmountsTakeTheLocalesDecimalComma_data()
{
    // The field holds "before" with selected characters from start (all of it: -1) when the keys
    // are typed: the key filter judges the text a key makes, its selection replaced.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");
    QTest::newRow("de 12,50") << "de_DE" << "0.00" << -1 << 0 << "12,50" << "12.50" << 12.5;
    QTest::newRow("de 12.50") << "de_DE" << "0.00" << -1 << 0 << "12.50" << "12.50" << 12.5;
    QTest::newRow("en 12.50") << "en_US" << "0.00" << -1 << 0 << "12.50" << "12.50" << 12.5;
    QTest::newRow("en 1,234.50") << "en_US" << "0.00" << -1 << 0 << "1,234.50" << "1,234.50" << 1234.5;
    // A decimal point typed over a selection that holds the only ".".
    QTest::newRow("en .99 over 0.00") << "en_US" << "0.00" << -1 << 0 << ".99" << ".99" << 0.99;
    QTest::newRow("de ,99 over 0.00") << "de_DE" << "0.00" << -1 << 0 << ",99" << ".99" << 0.99;
    QTest::newRow("en .75 over .50") << "en_US" << "12.50" << 2 << 3 << ".75" << "12.75" << 12.75;
    QTest::newRow("en second point refused") << "en_US" << "12.5" << 4 << 0 << "." << "12.5" << 12.5;
    QTest::newRow("en 5 at the end of 0.00") << "en_US" << "0.00" << 4 << 0 << "5" << "0.005" << 0.005;
    // A thousands point typed under German settings, and the decimal comma after it.
    QTest::newRow("de 1.299,00") << "de_DE" << "0.00" << -1 << 0 << "1.299,00" << "1299.00" << 1299.0;
    QTest::newRow("de 1.234,5") << "de_DE" << "0.00" << -1 << 0 << "1.234,5" << "1234.5" << 1234.5;
    QTest::newRow("de 2.500,50") << "de_DE" << "0.00" << -1 << 0 << "2.500,50" << "2500.50" << 2500.5;
    QTest::newRow("de 1,234") << "de_DE" << "0.00" << -1 << 0 << "1,234" << "1.234" << 1.234;
    QTest::newRow("de second comma after 12,345") << "de_DE" << "0.00" << -1 << 0 << "12,345," << "12.345" << 12.345;
}

void tst_ItemEditorStoredValues::typedAmountsTakeTheLocalesDecimalComma()
{
    QFETCH(QString, locale);
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record&) {});
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    TextFieldUndo* price = editor->txtListPrice();
    price->setText(before);
    if (start < 0)
        price->selectAll();
    else
        price->setSelection(start, length);
    QTest::keyClicks(price, typed);
    QCOMPARE(price->text(), shown);
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(saved->ListPrice, stored);
}

// Each amount field of the Ownership page, its 16.99 selected, takes the keys typed: the text is
// read as its paste would be, once Tab leaves the field or when the editor is saved with the focus
// still in it. A text that gives no amount gives back the 16.99, with a beep once Tab takes it; a
// text read as zero, or none at all, clears the amount, and the file then holds no row for it.
void tst_ItemEditorStoredValues::typedAmountsAreReadAsTheirPaste_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed"); // "\b": Backspace, which empties the field
    QTest::addColumn<bool>("tab");      // Tab, then File > Save; or File > Save in the field
    QTest::addColumn<QString>("shown"); // the field once taken
    QTest::addColumn<double>("stored");
    QTest::addColumn<int>("beeps");
    // "typing": the field while the keys are typed; under German settings the comma key types ".".
    struct Typed {
        const char* typed;
        const char* typing;
        const char* left;
        double stored;
    };
    const QList<Typed> english = {{"7,50", "7,50", "7.50", 7.5},
                                  {"1,234.50", "1,234.50", "1234.50", 1234.5},
                                  {"1,234", "1,234", "1234.00", 1234.0},
                                  {"12,500", "12,500", "12500.00", 12500.0},
                                  {"7.50", "7.50", "7.50", 7.5},
                                  {"0.25", "0.25", "0.25", 0.25},
                                  {"1,2,3", "1,2,3", "16.99", 16.99},
                                  // No amount: refused, never 0.
                                  {",50", ",50", "16.99", 16.99},
                                  {"1.234,50", "1.234,50", "16.99", 16.99},
                                  {",", ",", "16.99", 16.99},
                                  {"0,0,0", "0,0,0", "16.99", 16.99},
                                  // Zero, and nothing: the amount cleared.
                                  {"0", "0", "0.00", 0.0},
                                  {"0.00", "0.00", "0.00", 0.0},
                                  {"0,00", "0,00", "0.00", 0.0},
                                  {"\b", "", "0.00", 0.0}};
    const QList<Typed> indian = english + QList<Typed>{{"1,23,456.50", "1,23,456.50", "123456.50", 123456.5}};
    const QList<Typed> german = {{"7,50", "7.50", "7.50", 7.5},      {"7.50", "7.50", "7.50", 7.5},
                                 {"1.299,50", "1299.50", "1299.50", 1299.5}, {"1,2,3", "1.23", "1.23", 1.23},
                                 {",50", ".50", "0.50", 0.5},        {"0,00", "0.00", "0.00", 0.0}};
    for (const char* field : {"txtListPrice", "txtPurchasedPrice", "txtUsedValue", "txtNewValue", "txtSellingPrice"}) {
        for (const bool tab : {true, false}) {
            const char* road = tab ? "Tab" : "saved in the field";
            const auto add = [&](const char* locale, const QList<Typed>& rows) {
                for (const Typed& row : rows) {
                    const bool refused = qstrcmp(row.left, "16.99") == 0;
                    QTest::addRow("%s, %s %s, %s", field, locale, *row.typed == '\b' ? "empty" : row.typed, road)
                        << field << locale << row.typed << tab << (tab ? row.left : row.typing) << row.stored
                        << (tab && refused ? 1 : 0);
                }
            };
            add("en_US", english);
            if (qstrcmp(field, "txtListPrice") != 0)
                continue;
            add("hi_IN", indian);
            add("de_DE", german);
        }
    }
}

void tst_ItemEditorStoredValues::typedAmountsAreReadAsTheirPaste()
{
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(int, beeps);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const TestSupport::BeepCount beeped;
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record& record) {
        record.ListPrice = record.PurchasePrice = record.UsedValue = record.NewValue = 16.99;
        record.EditSale().SalePrice = 16.99;
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    editor->ChangeTitle(3, false, false);
    editor->show();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto* amount = editor->findChild<TextFieldUndo*>(field);
    QVERIFY(amount);
    QVERIFY(TestSupport::FocusOn(amount, editor));
    QCOMPARE(amount->text(), QStringLiteral("16.99"));
    QVERIFY(TestSupport::TypeOver(amount, typed, tab));
    QCOMPARE(amount->text(), shown);
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(storedAmount(*saved, field), stored);
    QCOMPARE(beeped.count(), beeps);
    if (stored == 0 && field == QLatin1String("txtListPrice")) {
        const QStringList rows = TestSupport::fieldRowsOf(file().nativePath(), item->UniqueID);
        QVERIFY2(rows.filter(QRegularExpression(QStringLiteral("^ListPrice\\|"))).isEmpty(), qPrintable(rows.join(u'\n')));
    }
}

void tst_ItemEditorStoredValues::pastedAmountsHoldWhatTheyShow_data()
{
    // The field holds "before" with length characters selected from start when the text arrives
    // by the road: Ctrl+V and Edit > Paste replace the selection, a drop goes in where the cursor
    // stands and takes nothing away (the field then holds "before" without the selection, the
    // cursor at start). "shown" is the field's text at once, "left" once the focus has left it. The
    // editor is saved with the focus still in the field (File > Save) or after Tab, and the value
    // read back from the document's file is the value the field showed.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("tabFirst");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("refused");
    struct Row {
        const char* name;
        const char* locale;
        const char* before;
        int start;
        int length;
        QString pasted;
        const char* shown;
        const char* left;
        // The field takes nothing: a drop is not accepted.
        bool refused = false;
        const char* field = "txtListPrice";
    };
    const QList<Row> rows = {
        // Another form than the field's: read as the locale writes amounts, held in the field's form.
        {"de 12,50", "de_DE", "0.00", 0, 4, QStringLiteral("12,50"), "12.50", "12.50"},
        {"de 1.299,50", "de_DE", "0.00", 0, 4, QStringLiteral("1.299,50"), "1299.50", "1299.50"},
        {"de ,50 after 12", "de_DE", "12", 2, 0, QStringLiteral(",50"), "12.50", "12.50"},
        {"en 1,299.50", "en_US", "0.00", 0, 4, QStringLiteral("1,299.50"), "1299.50", "1299.50"},
        {"de 1,299.50", "de_DE", "0.00", 0, 4, QStringLiteral("1,299.50"), "1299.50", "1299.50"},
        {"de EUR 12,50", "de_DE", "", 0, 0, QStringLiteral("12,50 \u20AC"), "12.50", "12.50"},
        {"de (4,00)", "de_DE", "", 0, 0, QStringLiteral("(4,00)"), "-4.00", "-4.00"},
        {"de_AT EUR 1.234,50", "de_AT", "0.00", 0, 4, QStringLiteral("\u20AC 1.234,50"), "1234.50", "1234.50"},
        // The field's own form stays as pasted, as typing leaves it, until the focus leaves.
        {"en 12.50", "en_US", "0.00", 0, 4, QStringLiteral("12.50"), "12.50", "12.50"},
        {"de 12.50", "de_DE", "0.00", 0, 4, QStringLiteral("12.50"), "12.50", "12.50"},
        {"de 1.234", "de_DE", "0.00", 0, 4, QStringLiteral("1.234"), "1.234", "1.23"},
        {"en -5", "en_US", "0.00", 0, 4, QStringLiteral("-5"), "-5", "-5.00"},
        {"de -5", "de_DE", "0.00", 0, 4, QStringLiteral("-5"), "-5", "-5.00"},
        {"de 5 over 2 of 12.50", "de_DE", "12.50", 1, 1, QStringLiteral("5"), "15.50", "15.50"},
        // No amount, also into a field that shows none: refused, the "0.00" stays.
        {"en abc", "en_US", "0.00", 0, 4, QStringLiteral("abc"), "0.00", "0.00", true},
        {"de abc", "de_DE", "0.00", 0, 4, QStringLiteral("abc"), "0.00", "0.00", true},
        {"en ,50 into an empty field", "en_US", "", 0, 0, QStringLiteral(",50"), "", "0.00", true},
        {"hi 1.234,50 into an empty field", "hi_IN", "", 0, 0, QStringLiteral("1.234,50"), "", "0.00", true},
        {"en abc into an empty field", "en_US", "", 0, 0, QStringLiteral("abc"), "", "0.00", true},
        // A text read as zero gives 0.
        {"en $0 over 16.99", "en_US", "16.99", 0, 5, QStringLiteral("$0"), "0.00", "0.00"},
        {"en abc at the end of 0.00", "en_US", "0.00", 4, 0, QStringLiteral("abc"), "0.00", "0.00"},
        // A field that shows no amount takes an amount in place of its "0.00", wherever it goes in.
        {"en 12.50 at the start of 0.00", "en_US", "0.00", 0, 0, QStringLiteral("12.50"), "12.50", "12.50"},
        {"en 12.50 at the end of 0.00", "en_US", "0.00", 4, 0, QStringLiteral("12.50"), "12.50", "12.50"},
        {"de 12,50 at the start of 0.00", "de_DE", "0.00", 0, 0, QStringLiteral("12,50"), "12.50", "12.50"},
        {"de 12,50 at the end of 0.00", "de_DE", "0.00", 4, 0, QStringLiteral("12,50"), "12.50", "12.50"},
        {"en 5 at the end of 0.00", "en_US", "0.00", 4, 0, QStringLiteral("5"), "5", "5.00"},
        {"de 5 at the start of 0.00", "de_DE", "0.00", 0, 0, QStringLiteral("5"), "5", "5.00"},
        // A field with an amount takes it where it goes in, as typing does.
        {"en 5 at the end of 12.50", "en_US", "12.50", 5, 0, QStringLiteral("5"), "12.505", "12.51"},
        // An amount no reading takes is no amount: refused, never part of it.
        {"en 1.234,50 EUR", "en_US", "0.00", 0, 4, QStringLiteral("1.234,50 \u20AC"), "0.00", "0.00", true},
        // A number the locale's reading does not take whole, from which the plain reading would
        // take its first digits, is refused: never 1234 or 1.
        {"en 1234,5678", "en_US", "0.00", 0, 4, QStringLiteral("1234,5678"), "0.00", "0.00", true},
        {"en 1,2,3", "en_US", "", 0, 0, QStringLiteral("1,2,3"), "", "0.00", true},
        {"en 0,999.99", "en_US", "0.00", 0, 4, QStringLiteral("0,999.99"), "0.00", "0.00", true},
        {"en 1\u060C234", "en_US", "0.00", 0, 4, QStringLiteral("1\u060C234"), "0.00", "0.00", true},
        {"en 1,23,456", "en_US", "0.00", 0, 4, QStringLiteral("1,23,456"), "123456.00", "123456.00"},
        {"de 12.34.567", "de_DE", "0.00", 0, 4, QStringLiteral("12.34.567"), "1234567.00", "1234567.00"},
        {"en 4.3.2021", "en_US", "0.00", 0, 4, QStringLiteral("4.3.2021"), "0.00", "0.00", true},
        {"en 1/2", "en_US", "0.00", 0, 4, QStringLiteral("1/2"), "0.00", "0.00", true},
        {"fa_IR persian 2/5", "fa_IR", "0.00", 0, 4, QStringLiteral("۲/۵"), "0.00", "0.00", true},
        // A field that holds an amount takes only a text that leaves one: in its own form, or read
        // whole; any other is refused and the amount stands.
        {"de 12,50 after 34.99", "de_DE", "34.99", 5, 0, QStringLiteral("12,50"), "34.99", "34.99", true},
        {"en 12,50 after 34.99", "en_US", "34.99", 5, 0, QStringLiteral("12,50"), "34.99", "34.99", true},
        {"de 12.50 after 34.99", "de_DE", "34.99", 5, 0, QStringLiteral("12.50"), "34.99", "34.99", true},
        {"en 12.50 after 34.99", "en_US", "34.99", 5, 0, QStringLiteral("12.50"), "34.99", "34.99", true},
        {"de 12.50 after 34.9", "de_DE", "34.9", 4, 0, QStringLiteral("12.50"), "34.9", "34.90", true},
        {"en 12.50 after 34.9", "en_US", "34.9", 4, 0, QStringLiteral("12.50"), "34.9", "34.90", true},
        {"en 1.234,50 EUR after 34.99", "en_US", "34.99", 5, 0, QStringLiteral("1.234,50 \u20AC"), "34.99", "34.99", true},
        {"de abc after 34.99", "de_DE", "34.99", 5, 0, QStringLiteral("abc"), "34.99", "34.99", true},
        {"de 5 at the end of 12.50", "de_DE", "12.50", 5, 0, QStringLiteral("5"), "12.505", "12.51"},
        {"de 12,50 over the whole 34.99", "de_DE", "34.99", 0, 5, QStringLiteral("12,50"), "12.50", "12.50"},
        {"de 12,50 over the whole 6.99 in Used Value", "de_DE", "6.99", 0, 4, QStringLiteral("12,50"), "12.50", "12.50",
         false, "txtUsedValue"},
        {"de 12,50 EUR over the whole 34.99", "de_DE", "34.99", 0, 5, QStringLiteral("12,50 \u20AC"), "12.50", "12.50"},
        {"de ,50 at the end of 0", "de_DE", "0", 1, 0, QStringLiteral(",50"), "0.50", "0.50"},
        {"en 12,50 over the whole 34.99", "en_US", "34.99", 0, 5, QStringLiteral("12,50"), "12.50", "12.50"},
        {"de 12,50- over the whole 34.99", "de_DE", "34.99", 0, 5, QStringLiteral("12,50-"), "-12.50", "-12.50"},
        {"de (4,00) over the whole 34.99", "de_DE", "34.99", 0, 5, QStringLiteral("(4,00)"), "-4.00", "-4.00"},
        // Where the text kept holds the field's ".", its decimal point, no reading of the whole
        // text made is taken: it would read that "." as the locale's thousands mark.
        {"de 1.234,50 after 20.99 in Price Paid", "de_DE", "20.99", 5, 0, QStringLiteral("1.234,50"), "20.99", "20.99",
         true, "txtPurchasedPrice"},
        {"de 0,5 after 16.99", "de_DE", "16.99", 5, 0, QStringLiteral("0,5"), "16.99", "16.99", true},
        {"de 1.234,50 after 6.99 in Used Value", "de_DE", "6.99", 4, 0, QStringLiteral("1.234,50"), "6.99", "6.99", true,
         "txtUsedValue"},
        {"fr_CH 0,5 after 16.99", "fr_CH", "16.99", 5, 0, QStringLiteral("0,5"), "16.99", "16.99", true},
        {"en 1.234 after 20.99", "en_US", "20.99", 5, 0, QStringLiteral("1.234"), "20.99", "20.99", true},
        {"de 1,5 over the last 9 of 34.99", "de_DE", "34.99", 4, 1, QStringLiteral("1,5"), "34.99", "34.99", true},
        {"de abc over the whole 34.99", "de_DE", "34.99", 0, 5, QStringLiteral("abc"), "34.99", "34.99", true},
        {"en 1.234,50 EUR over the whole 34.99", "en_US", "34.99", 0, 5, QStringLiteral("1.234,50 \u20AC"), "34.99",
         "34.99", true},
        // Where it holds none, the text made is read whole.
        {"de 1.234,50 over the whole 34.99 in New Value", "de_DE", "34.99", 0, 5, QStringLiteral("1.234,50"), "1234.50",
         "1234.50", false, "txtNewValue"},
        {"de ,50 after 12 in Selling Price", "de_DE", "12", 2, 0, QStringLiteral(",50"), "12.50", "12.50", false,
         "txtSellingPrice"},
        {"de ,75 over .50 of 12.50", "de_DE", "12.50", 2, 3, QStringLiteral(",75"), "12.75", "12.75"},
        {"fr_CH ,50 after 12", "fr_CH", "12", 2, 0, QStringLiteral(",50"), "12.50", "12.50"},
        {"fr_CH 0,5 over the whole 16.99", "fr_CH", "16.99", 0, 5, QStringLiteral("0,5"), "0.50", "0.50"},
        // A "," where the "," key makes the "." before it grouping, then digits: as typing makes it.
        {"de ,50 at the end of 1.234", "de_DE", "1.234", 5, 0, QStringLiteral(",50"), "1234.50", "1234.50"},
        {"de ,5 at the end of 12.345", "de_DE", "12.345", 6, 0, QStringLiteral(",5"), "12345.5", "12345.50"},
        {"de ,50 over the last 5 of 1.2345", "de_DE", "1.2345", 5, 1, QStringLiteral(",50"), "1234.50", "1234.50"},
        {"de , at the end of 1.234", "de_DE", "1.234", 5, 0, QStringLiteral(","), "1234.", "1234.00"},
        {"de ,50 at the end of 1.23", "de_DE", "1.23", 4, 0, QStringLiteral(",50"), "1.23", "1.23", true},
        {"de ,5a at the end of 1.234", "de_DE", "1.234", 5, 0, QStringLiteral(",5a"), "1.234", "1.23", true},
        {"de ,50 EUR at the end of 1.234", "de_DE", "1.234", 5, 0, QStringLiteral(",50 \u20AC"), "1.234", "1.23", true},
        {"en ,50 at the end of 1.234", "en_US", "1.234", 5, 0, QStringLiteral(",50"), "1.234", "1.23", true},
        {"fr_CH ,50 at the end of 1.234", "fr_CH", "1.234", 5, 0, QStringLiteral(",50"), "1.234", "1.23", true},
    };
    for (const Row& row : rows) {
        for (const char* road : {"Ctrl+V", "Shift+Insert", "Edit > Paste", "context menu", "drop"}) {
            // A drop replaces nothing: the field it is refused by holds "before" without the
            // selection, not the "shown" that a refused paste leaves.
            if (row.refused && row.length > 0 && QLatin1String(road) == QLatin1String("drop"))
                continue;
            for (const bool tabFirst : {false, true}) {
                QTest::addRow("%s, %s, saved %s", row.name, road, tabFirst ? "after Tab" : "in the field")
                    << row.field << row.locale << row.before << row.start << row.length << row.pasted << road
                    << tabFirst << row.shown << row.left << row.refused;
            }
        }
    }
}

void tst_ItemEditorStoredValues::pastedAmountsHoldWhatTheyShow()
{
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(QString, before);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, pasted);
    QFETCH(QString, road);
    QFETCH(bool, tabFirst);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    QFETCH(bool, refused);
    const TestSupport::DefaultLocale inLocale{QLocale(locale)};
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record&) {});
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    QVERIFY(purchaseDateInFront(editor));
    auto* price = editor->findChild<TextFieldUndo*>(field);
    QVERIFY(price);
    price->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(price->HasFocus);
    if (road == QLatin1String("drop")) {
        price->setText(QString(before).remove(start, length));
        price->setCursorPosition(start);
        QCOMPARE(TestSupport::DropTextAt(price, start, pasted), !refused);
    } else {
        price->setText(before);
        price->setSelection(start, length);
        QApplication::clipboard()->setText(pasted);
        if (road == QLatin1String("Ctrl+V"))
            QTest::keyClick(price, Qt::Key_V, Qt::ControlModifier);
        else if (road == QLatin1String("Shift+Insert"))
            QTest::keyClick(price, Qt::Key_Insert, Qt::ShiftModifier);
        else if (road == QLatin1String("context menu"))
            price->HandleMenuAction(QStringLiteral("Paste"));
        else
            MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
    }
    QCOMPARE(price->text(), shown);
    if (tabFirst) {
        QTest::keyClick(price, Qt::Key_Tab);
        QTRY_VERIFY(!price->HasFocus);
        QCOMPARE(price->text(), left);
    } else {
        QVERIFY(price->HasFocus);
    }
    // File > Save, as the menu and Ctrl+S do it.
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QVERIFY(!editor->Changed());
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(storedAmount(*saved, field), Engine::ReadNumberQOZ(tabFirst ? left : shown));
}

void tst_ItemEditorStoredValues::pasteOfNoTextChangesNothing_data()
{
    // The control holds "before", all of it selected, when a paste comes by the road with the
    // clipboard holding what is named; "shown" is the control's text after it (the whole of
    // "before" still selected where it is "before"), and the value read back from the saved file
    // is what the control shows. Edit > Paste stays enabled throughout.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("shown");
    const struct {
        const char* name;
        const char* control;
        const char* before;
        const char* text;
    } controls[] = {
        {"an amount", "txtListPrice", "20.99", "12.50"},
        {"Title", "txtTitle", "Dune", "Zeb"},
        {"a combo field", "cmbLocation", "Shelf 2", "Zeb"},
        {"a list cell", "lstCredits", "Ann Lee", "Zeb"},
    };
    for (const auto& control : controls) {
        for (const char* road : {"Ctrl+V", "Shift+Insert", "Edit > Paste", "context menu"}) {
            for (const char* held : {"nothing", "an empty text", "a picture", "HTML"}) {
                QTest::addRow("%s, %s with %s", control.name, road, held)
                    << control.control << control.before << held << road << control.before;
            }
            // A text replaces the selection.
            QTest::addRow("%s, %s with \"%s\"", control.name, road, control.text)
                << control.control << control.before << QStringLiteral("text:") + QLatin1String(control.text) << road
                << control.text;
        }
    }
    // Cut and Delete still empty the selection, whatever the clipboard holds.
    for (const char* road : {"Ctrl+X", "Edit > Delete"}) {
        QTest::addRow("an amount, %s", road) << "txtListPrice" << "20.99" << "nothing" << road << "";
        QTest::addRow("Title, %s", road) << "txtTitle" << "Dune" << "nothing" << road << "";
    }
}

void tst_ItemEditorStoredValues::pasteOfNoTextChangesNothing()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, clipboard);
    QFETCH(QString, road);
    QFETCH(QString, shown);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const bool cell = control == QLatin1String("lstCredits");
    const bool amount = control == QLatin1String("txtListPrice");
    PasteTarget opened;
    openPasteTarget(control, before, opened);
    if (QTest::currentTestFailed())
        return;
    const auto& [item, editor, target, line] = opened;

    QClipboard* board = QApplication::clipboard();
    if (clipboard == QLatin1String("nothing")) {
        board->clear();
    } else if (clipboard == QLatin1String("an empty text")) {
        board->setText(QString());
    } else if (clipboard == QLatin1String("a picture")) {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        board->setImage(picture);
    } else if (clipboard == QLatin1String("HTML")) {
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<p><b>Zeb</b></p>"));
        board->setMimeData(data);
    } else {
        board->setText(clipboard.mid(5));
    }
    QAction* paste = MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"));
    QVERIFY(paste);
    if (road == QLatin1String("Ctrl+V")) {
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    } else if (road == QLatin1String("Shift+Insert")) {
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (road == QLatin1String("Ctrl+X")) {
        QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
    } else if (road == QLatin1String("Edit > Paste")) {
        QVERIFY(paste->isEnabled());
        paste->trigger();
    } else if (road == QLatin1String("Edit > Delete")) {
        MenuBarMain::Shared()->Item(QStringLiteral("EditClear"))->trigger();
    } else {
        // The control's own context menu, its Paste chosen as a user can choose it: when enabled.
        QMenu menu;
        std::unique_ptr<QMenu> standard;
        auto* field = qobject_cast<TextFieldUndo*>(target);
        auto* combo = qobject_cast<ComboBoxUndo*>(target);
        QMenu* opened = &menu;
        if (field) {
            field->CreatePopup(&menu);
        } else if (combo) {
            combo->PopulateBase(&menu);
        } else {
            standard.reset(line->createStandardContextMenu());
            opened = standard.get();
        }
        QAction* item = nullptr;
        for (QAction* action : opened->actions()) {
            // Qt's own menu writes it "&Paste" and its key.
            if (QString(action->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) == QLatin1String("Paste"))
                item = action;
        }
        QVERIFY(item);
        if (item->isEnabled()) {
            if (field)
                field->HandleMenuAction(QStringLiteral("Paste"));
            else if (combo)
                combo->HandleItem(item);
            else
                item->trigger();
        }
    }
    QCOMPARE(line->text(), shown);
    if (shown == before)
        QCOMPARE(line->selectedText(), before);
    MenuBarMain::Shared()->RefreshMenuEnabling();
    QVERIFY(paste->isEnabled());

    if (cell)
        editor->lstCredits()->CommitOpenEditQOZ();
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QVERIFY(!editor->Changed());
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    if (amount)
        QCOMPARE(saved->ListPrice, Engine::ReadNumberQOZ(shown));
    else if (cell)
        QCOMPARE(saved->Credits.value(0).Name, shown);
    else
        QCOMPARE(saved->GetText(*TK3Record::PropertyNamed(control == QLatin1String("txtTitle") ? QStringLiteral("Title")
                                                                                           : QStringLiteral("Location"))),
                 shown);
}

void tst_ItemEditorStoredValues::pasteIntoAOneLineFieldTakesNoLineEnd_data()
{
    // The control is given "Old", all of it selected, "Shop A" typed over it (in the editor's
    // one-line fields the focus then leaves by Tab and comes back, End), and the text pasted at
    // the end by the road. "shown" is the control's text at once, and the value read back from the
    // saved file; with "undo", one Undo (Ctrl+Z, or Edit > Undo after Edit > Paste or the context
    // menu) follows and brings back "Shop A", shown and stored. A paste that takes nothing adds no
    // step of undo.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("undo");
    QTest::addColumn<QString>("shown");
    const struct {
        const char* name;
        QString text;
        const char* taken;
    } pastes[] = {
        {"a word with LF", QStringLiteral("Fantasy\n"), "Fantasy"},
        {"a word with CR LF", QStringLiteral("Fantasy\r\n"), "Fantasy"},
        {"a word with CR", QStringLiteral("Fantasy\r"), "Fantasy"},
        {"a word", QStringLiteral("Fantasy"), "Fantasy"},
        {"a word ending in a blank", QStringLiteral("Fantasy "), "Fantasy "},
        // At the end of the field's text no line end stays.
        {"a word with two LF", QStringLiteral("Fantasy\n\n"), "Fantasy"},
        {"only LF", QStringLiteral("\n"), ""},
        {"only CR LF", QStringLiteral("\r\n"), ""},
    };
    const struct {
        const char* name;
        const char* control;
        bool menu;
        const char* typed = "Shop A";
    } controls[] = {
        {"Genre", "cmbGenre", true},
        {"Purchased From", "cmbPurchasedFrom", true},
        {"the list price's currency", "cmbListPriceCurrency", true, "CAD"},
        {"Title", "txtTitle", true},
        {"Sale Location", "txtSaleLocation", true},
        {"the sidebar's rename", "sidebar", false},
        {"a Bulk Edit text cell", "bulk", false},
        {"a credit cell", "lstCredits", false},
    };
    for (const auto& control : controls) {
        QList<const char*> roads = {"Ctrl+V", "Shift+Insert", "Edit > Paste", "drop"};
        if (control.menu)
            roads << "context menu";
        for (const char* road : roads) {
            for (const auto& paste : pastes) {
                // The second line end of two is inside the text taken: the line edit keeps it.
                const QString shown = QLatin1String(control.typed) + QLatin1String(paste.taken);
                for (const bool undo : {false, true}) {
                    QTest::addRow("%s, %s, %s%s", control.name, road, paste.name, undo ? ", undone" : "")
                        << control.control << control.typed << paste.text << road << undo << shown;
                }
            }
        }
    }
    // A text area keeps every line end it is given.
    const QString typed = QStringLiteral("Shop A");
    for (const char* road : {"Ctrl+V", "Shift+Insert", "Edit > Paste"}) {
        QTest::addRow("Summary, %s, a word with LF", road) << "txtSummary" << typed << QStringLiteral("Fantasy\n")
                                                           << road << false << typed + QStringLiteral("Fantasy\n");
        QTest::addRow("Summary, %s, only LF", road)
            << "txtSummary" << typed << QStringLiteral("\n") << road << false << typed + QStringLiteral("\n");
        QTest::addRow("Summary, %s, two lines", road) << "txtSummary" << typed << QStringLiteral("Fan\ntasy\n")
                                                      << road << false << typed + QStringLiteral("Fan\ntasy\n");
    }
}

void tst_ItemEditorStoredValues::pasteIntoAOneLineFieldTakesNoLineEnd()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, road);
    QFETCH(bool, undo);
    QFETCH(QString, shown);
    const QString old = QStringLiteral("Old");
    const bool sidebar = control == QLatin1String("sidebar");
    const bool bulk = control == QLatin1String("bulk");
    const bool credit = control == QLatin1String("lstCredits");
    const bool cell = sidebar || bulk || credit;
    const bool area = control == QLatin1String("txtSummary");
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QHash<QString, QString> properties = {
        {QStringLiteral("cmbGenre"), QStringLiteral("Genre")},
        {QStringLiteral("cmbPurchasedFrom"), QStringLiteral("PurchasedFrom")},
        {QStringLiteral("cmbListPriceCurrency"), QStringLiteral("ListPriceCurrency")},
        {QStringLiteral("txtTitle"), QStringLiteral("Title")},
        {QStringLiteral("txtSaleLocation"), QStringLiteral("SaleLocation")},
        {QStringLiteral("txtSummary"), QStringLiteral("Summary")},
        {QStringLiteral("bulk"), QStringLiteral("Genre")},
    };
    const TK3Record::Property* property = TK3Record::PropertyNamed(properties.value(control, QStringLiteral("Title")));
    QVERIFY(property);
    auto collection = std::make_shared<TK3Collection>(old);
    collection->UniqueID = doc().GenerateNewUIDCollection();
    doc().AddCollection(collection);
    const ItemPtr item = addItem(TK3Record::KindBook, [&](TK3Record& record) {
        if (credit) {
            TK3RecordCredits name;
            name.Name = old;
            name.Role = QStringLiteral("Author");
            record.Credits = {name};
        } else if (!sidebar) {
            record.SetText(*property, old);
        }
    });
    QVERIFY(item);

    // The window that holds the control, active, and the line edit typed into.
    QWidget* target = nullptr;
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    wndItemDetails* editor = nullptr;
    std::unique_ptr<wndBulkEdit> bulkEdit;
    SidebarListbox* list = nullptr;
    QWidget* front = nullptr;
    if (sidebar) {
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->Setup();
        list = window->wCollections->lstCollections();
        qint64 row = -1;
        for (qint64 r = 0; r < list->ListCount(); ++r)
            if (const auto shownCollection = window->wCollections->RowCollection(r);
                shownCollection && shownCollection->UniqueID == collection->UniqueID)
                row = r;
        QVERIFY(row >= 0);
        list->SetSelectedRowIndex(row);
        front = window.get();
    } else if (bulk) {
        // The whole library in the sidebar, the item selected in it.
        window->xConfigWindow.LibraryViewMode = 0;
        auto all = std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* collections = window->wCollections->lstCollections();
        collections->events.Change = nullptr;
        collections->AddRowSmartQOZ(all->Name, false, QVariant::fromValue<LibraryContents::CollectionPtr>(all),
                                    PictureQOZ(), 0);
        collections->SetSelectedRowIndex(collections->ListCount() - 1);
        window->wLibrary->Reload(false);
        window->SelectMatchingRecords({item->UniqueID}, {});
        QCOMPARE(window->GetCurrentItemRefs(true).size(), 1);
        bulkEdit = std::make_unique<wndBulkEdit>();
        bulkEdit->setAttribute(Qt::WA_DeleteOnClose, false);
        bulkEdit->wParent = window.get();
        bulkEdit->ConfigureControls();
        bulkEdit->KeepSelectedItems();
        bulkEdit->AddChangeRow(QStringLiteral("Genre"));
        list = bulkEdit->lstChanges();
        front = bulkEdit.get();
    } else {
        editor = editorOf(item);
        QVERIFY(editor);
        const bool ownership = control == QLatin1String("cmbPurchasedFrom")
                               || control == QLatin1String("cmbListPriceCurrency")
                               || control == QLatin1String("txtSaleLocation");
        editor->ChangeTitle(ownership ? 3 : credit ? 5 : 0, false, false);
        if (credit)
            list = editor->lstCredits();
        front = editor;
    }
    front->show();
    front->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(front));
    if (cell) {
        list->setFocus(Qt::OtherFocusReason);
        if (sidebar)
            QVERIFY(list->Event_KeyDown(QString(QChar(13))));
        else
            list->EditCell(0, bulk ? 1 : 0);
        QTRY_VERIFY((line = list->viewport()->findChild<QLineEdit*>()));
        line->setFocus(Qt::OtherFocusReason);
        target = line;
        if (bulk)
            line->setText(old);
    } else if (area) {
        text = editor->findChild<QTextEdit*>(control);
        target = text;
    } else {
        target = editor->findChild<QWidget*>(control);
        line = lineOf(editor, control);
    }
    QVERIFY(target && (line || text));
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const auto content = [&] { return text ? text->toPlainText() : line->text(); };
    QCOMPARE(content(), old);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, typed);
    QCOMPARE(content(), typed);
    if (!cell && !area) {
        QTest::keyClick(target, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != target);
        target->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
    }
    QTest::keyClick(target, Qt::Key_End);
    const auto history = [&]() -> qsizetype {
        if (auto* field = qobject_cast<TextFieldUndo*>(target))
            return field->HistoryCountQOZ();
        if (auto* combo = qobject_cast<ComboBoxUndo*>(target))
            return combo->HistoryCountQOZ();
        return -1;
    };
    const qsizetype steps = history();

    if (road == QLatin1String("drop")) {
        QCOMPARE(TestSupport::DropTextAt(line, int(typed.size()), pasted), shown != typed);
    } else {
        QApplication::clipboard()->setText(pasted);
        if (road == QLatin1String("Ctrl+V")) {
            QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        } else if (road == QLatin1String("Shift+Insert")) {
            QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (road == QLatin1String("Edit > Paste")) {
            MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
        } else if (auto* field = qobject_cast<TextFieldUndo*>(target)) {
            field->HandleMenuAction(QStringLiteral("Paste"));
        } else {
            auto* combo = qobject_cast<ComboBoxUndo*>(target);
            QVERIFY(combo);
            QMenu menu;
            combo->PopulateBase(&menu);
            QAction* entry = nullptr;
            for (QAction* action : menu.actions())
                if (action->text() == QLatin1String("Paste"))
                    entry = action;
            QVERIFY(entry && entry->isEnabled());
            combo->HandleItem(entry);
        }
    }
    QCOMPARE(content(), shown);
    // A paste that takes nothing is no step of its own.
    if (shown == typed && steps >= 0)
        QCOMPARE(history(), steps);
    QString stored = shown;
    if (undo) {
        if (road == QLatin1String("Edit > Paste") || road == QLatin1String("context menu"))
            MenuBarMain::Shared()->Item(QStringLiteral("EditUndo"))->trigger();
        else
            QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        // Undo after a paste that took nothing undoes what came before it; not looked at here.
        if (shown != typed)
            QCOMPARE(content(), typed);
        stored = content();
    }

    // Saved and read back from the file.
    if (cell)
        list->CommitOpenEditQOZ();
    if (sidebar) {
        QCOMPARE(collection->Name, stored);
        QVERIFY(window->SaveDocument(file(), false));
        reread = std::make_unique<LibraryDocument>();
        QVERIFY(reread->LoadFile(file()));
        const qint64 at = reread->ReturnCollectionArrayPosFromUID(collection->UniqueID);
        QVERIFY(at >= 0);
        QCOMPARE(reread->xCollections().at(at)->Name, stored);
        return;
    }
    if (bulk) {
        QCOMPARE(list->Cell(0, 1), stored);
        bulkEdit->btnChange_Action();
        const ItemPtr saved = savedInFile(item->UniqueID);
        QVERIFY(saved);
        QCOMPARE(saved->GetText(*property), stored);
        return;
    }
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QVERIFY(!editor->Changed());
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    if (credit)
        QCOMPARE(saved->Credits.value(0).Name, stored);
    else
        QCOMPARE(saved->GetText(*property), stored);
}

void tst_ItemEditorStoredValues::undoAfterAPasteOfAnAmount_data()
{
    // The amount field is given "typed" by the keys, all of it selected or the cursor at its end,
    // the text pasted by Ctrl+V and one Ctrl+Z after it: "shown" after the paste, "typed" again
    // after the Undo, and so stored.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Price Paid 20.99, 5 at its end") << "txtPurchasedPrice" << "20.99" << false << "5" << "20.995";
    QTest::newRow("Price Paid 20.99, 5 and LF at its end")
        << "txtPurchasedPrice" << "20.99" << false << "5\n" << "20.995";
    QTest::newRow("List Price 16.99, 12.50 over it") << "txtListPrice" << "16.99" << true << "12.50" << "12.50";
    QTest::newRow("List Price 16.99, 12.50 and CR LF over it")
        << "txtListPrice" << "16.99" << true << "12.50\r\n" << "12.50";
    QTest::newRow("the list price's currency CAD, EUR over it") << "cmbListPriceCurrency" << "CAD" << true << "EUR"
                                                                << "EUR";
    QTest::newRow("the list price's currency CAD, EUR and LF over it")
        << "cmbListPriceCurrency" << "CAD" << true << "EUR\n" << "EUR";
}

void tst_ItemEditorStoredValues::undoAfterAPasteOfAnAmount()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(bool, selectAll);
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record&) {});
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    QVERIFY(purchaseDateInFront(editor));
    auto* target = editor->findChild<QWidget*>(control);
    QLineEdit* line = lineOf(editor, control);
    QVERIFY(target && line);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(target, typed);
    QTest::keyClick(target, Qt::Key_Tab);
    QTRY_VERIFY(QApplication::focusWidget() != target);
    target->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QCOMPARE(line->text(), typed);
    QTest::keyClick(target, selectAll ? Qt::Key_A : Qt::Key_End, selectAll ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(line->text(), shown);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(line->text(), typed);
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QVERIFY(!editor->Changed());
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    if (control == QLatin1String("cmbListPriceCurrency"))
        QCOMPARE(saved->ListPriceCurrency, typed);
    else
        QCOMPARE(storedAmount(*saved, control), typed.toDouble());
}

void tst_ItemEditorStoredValues::undoInAChoiceFieldTakesBackOneStep_data()
{
    // The field holds "old" and is given the focus; "before" is what the user does then, "typed"
    // standing for the field's first text and "B" for a one-letter edit over a committed one
    // (committed by Tab and a click back into the field); "pick" takes the next row of the field's
    // list by F4, Down and Return. Undo follows twice by the road: "first" is shown after the first
    // one and is the item's text, "second" after the second, and so read back from the saved file.
    // The context menu offers Undo exactly where it changes the text.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("first");  // "typed": the field's first text; "12": the text typed so
    QTest::addColumn<QString>("second"); // "old": the text the field held
    const struct {
        const char* name;
        const char* control;
        const char* old;
        const char* typed;
    } controls[] = {
        {"Genre", "cmbGenre", "Urban Fantasy", "Horror"},
        {"Purchased From", "cmbPurchasedFrom", "", "Shop A"},
        {"the list price's currency", "cmbListPriceCurrency", "CAD", "EUR"},
    };
    const struct {
        const char* name;
        const char* steps;
        const char* first;
        const char* second;
    } befores[] = {
        {"typing", "select all, typed", "old", "old"},
        {"a pick from the list", "select all, typed, Tab, pick", "typed", "old"},
        {"typing after a committed text", "select all, typed, Tab, select all, B", "typed", "old"},
        {"a paste", "End, paste", "old", "old"},
        {"typing then a paste", "select all, 12, paste", "12", "old"},
        {"nothing", "", "old", "old"},
    };
    for (const auto& control : controls) {
        for (const auto& before : befores) {
            for (const char* road : {"Ctrl+Z", "Edit > Undo", "context menu"}) {
                const auto text = [&](const char* which) {
                    const QString name = QLatin1String(which);
                    return name == QLatin1String("old") ? QString::fromUtf8(control.old)
                           : name == QLatin1String("typed") ? QString::fromUtf8(control.typed)
                                                            : name;
                };
                QTest::addRow("%s, %s, %s", control.name, before.name, road)
                    << control.control << QString::fromUtf8(control.old) << QString::fromUtf8(control.typed)
                    << before.steps << road << text(before.first) << text(before.second);
            }
        }
    }
}

void tst_ItemEditorStoredValues::undoInAChoiceFieldTakesBackOneStep()
{
    QFETCH(QString, control);
    QFETCH(QString, old);
    QFETCH(QString, typed);
    QFETCH(QString, before);
    QFETCH(QString, road);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QHash<QString, QString> properties = {
        {QStringLiteral("cmbGenre"), QStringLiteral("Genre")},
        {QStringLiteral("cmbPurchasedFrom"), QStringLiteral("PurchasedFrom")},
        {QStringLiteral("cmbListPriceCurrency"), QStringLiteral("ListPriceCurrency")},
    };
    const TK3Record::Property* property = TK3Record::PropertyNamed(properties.value(control));
    QVERIFY(property);
    // The values of other items are the field's list, to pick from.
    CorePreferences::SetPrefsValue(QStringLiteral("AutoCompleteUsingOtherItemValues"), true, false);
    for (const char* other : {"Biography", "Shop C", "USD"}) {
        QVERIFY(addItem(TK3Record::KindBook, [&](TK3Record& record) { record.SetText(*property, QString::fromLatin1(other)); }));
    }
    const ItemPtr item = addItem(TK3Record::KindBook, [&](TK3Record& record) { record.SetText(*property, old); });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    editor->ChangeTitle(control == QLatin1String("cmbGenre") ? 0 : 3, false, false);
    editor->show();
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor));
    auto* combo = editor->findChild<ComboBoxUndo*>(control);
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), old);
    const auto focusIn = [&] {
        combo->setFocus(Qt::MouseFocusReason);
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == combo; });
    };
    QVERIFY(focusIn());

    QString picked;
    QApplication::clipboard()->setText(QStringLiteral("X"));
    for (const QString& step : before.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("select all")) {
            QTest::keyClick(combo, Qt::Key_A, Qt::ControlModifier);
        } else if (step == QLatin1String("typed")) {
            QTest::keyClicks(combo, typed);
        } else if (step == QLatin1String("B") || step == QLatin1String("12")) {
            QTest::keyClicks(combo, step);
        } else if (step == QLatin1String("End")) {
            QTest::keyClick(combo, Qt::Key_End);
        } else if (step == QLatin1String("paste")) {
            QTest::keyClick(combo, Qt::Key_V, Qt::ControlModifier);
        } else if (step == QLatin1String("Tab")) {
            QTest::keyClick(combo, Qt::Key_Tab);
            QTRY_VERIFY(QApplication::focusWidget() != combo);
            QVERIFY(focusIn());
        } else if (step == QLatin1String("pick")) {
            QVERIFY2(combo->count() > 1, "the list has rows to pick");
            const QString shown = combo->currentText();
            QTest::keyClick(combo, Qt::Key_F4);
            QTRY_VERIFY(combo->view()->isVisible());
            QTest::keyClick(combo->view(), Qt::Key_Down);
            QTest::keyClick(combo->view(), Qt::Key_Return);
            QTRY_VERIFY(!combo->view()->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), combo);
            picked = combo->currentText();
            QVERIFY(picked != shown);
            QCOMPARE(editor->item_copy->GetText(*property), picked);
        }
    }

    const auto undo = [&](const QString& expected) {
        const bool changes = combo->currentText() != expected;
        if (road == QLatin1String("Ctrl+Z")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        } else if (road == QLatin1String("Edit > Undo")) {
            MenuBarMain::Shared()->Item(QStringLiteral("EditUndo"))->trigger();
        } else {
            QMenu menu;
            combo->PopulateBase(&menu);
            QAction* entry = nullptr;
            for (QAction* action : menu.actions())
                if (action->text() == QLatin1String("Undo"))
                    entry = action;
            QVERIFY(entry);
            QCOMPARE(entry->isEnabled(), changes);
            if (entry->isEnabled())
                combo->HandleItem(entry);
        }
        QCOMPARE(combo->currentText(), expected);
        // The item takes the text put back.
        QCOMPARE(editor->item_copy->GetText(*property), expected);
    };
    undo(first);
    if (QTest::currentTestFailed())
        return;
    undo(second);
    if (QTest::currentTestFailed())
        return;
    if (before.isEmpty())
        QVERIFY(!editor->Changed());
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    QVERIFY(!editor->Changed());
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(saved->GetText(*property), second);
}

void tst_ItemEditorStoredValues::dropIntoADateChangesNothing_data()
{
    // Text dropped on the Purchase Date at a place of its text: not taken, the field showing the
    // date it holds (or none), and the editor unchanged.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("2031 on the year of 12/23/1954") << QDate(1954, 12, 23) << 6 << "2031";
    QTest::newRow("12/25/2024 before 12/23/1954") << QDate(1954, 12, 23) << 0 << "12/25/2024";
    QTest::newRow("12/25/2024 into no date") << QDate() << 0 << "12/25/2024";
}

void tst_ItemEditorStoredValues::dropIntoADateChangesNothing()
{
    QFETCH(QDate, date);
    QFETCH(int, position);
    QFETCH(QString, dropped);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const ItemPtr item = addItem(TK3Record::KindBook, [&](TK3Record& record) {
        record.PurchasedDate = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime();
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    DateFieldQOZ* field = purchaseDateInFront(editor);
    QVERIFY(field);
    const QString shown = date.isValid() ? QStringLiteral("12/23/1954") : QString();
    QCOMPARE(field->text(), shown);
    QVERIFY(!TestSupport::DropTextAt(field, position, dropped));
    QCOMPARE(field->text(), shown);
    QCOMPARE(field->GetCurrentDate().date(), date);
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->HasFocus);
    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_VERIFY(!field->HasFocus);
    QCOMPARE(field->text(), shown);
    QVERIFY(!editor->Changed());
}

void tst_ItemEditorStoredValues::undoInADateFieldIsWhatIsSaved()
{
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record& record) {
        record.PurchasedDate = QDateTime(QDate(1903, 1, 1), QTime(0, 0));
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    DateFieldQOZ* field = purchaseDateInFront(editor);
    QVERIFY(field);
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->HasFocus);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClicks(field, QStringLiteral("25"));
    QCOMPARE(field->text(), QStringLiteral("1/25/1903"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("1/12/1903"));
    QVERIFY(editor->Changed());
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QCOMPARE(saved->PurchasedDate.date(), QDate(1903, 1, 12));
}

// In a zone whose clocks skip midnight on the day typed, the editor saves that day (from its
// first moment), as it saves any other day typed the same way.
void tst_ItemEditorStoredValues::typedDayWhoseMidnightIsSkippedIsSaved_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("08, midnight skipped") << "08";
    QTest::newRow("09") << "09";
}

void tst_ItemEditorStoredValues::typedDayWhoseMidnightIsSkippedIsSaved()
{
    QFETCH(QString, typed);
    const TestSupport::LocalZone santiago("America/Santiago");
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const QDate day(2024, 9, typed.toInt());
    const ItemPtr item = addItem(TK3Record::KindBook, [](TK3Record& record) {
        record.PurchasedDate = QDateTime(QDate(2024, 9, 1), QTime(0, 0));
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    DateFieldQOZ* field = purchaseDateInFront(editor);
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("9/1/2024"));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->HasFocus);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), QStringLiteral("9/%1/2024").arg(day.day()));
    QVERIFY(editor->Changed());
    const ItemPtr saved = saveAndReread(editor, item->UniqueID);
    QVERIFY(saved);
    QVERIFY(saved->PurchasedDate.isValid());
    QCOMPARE(saved->PurchasedDate.date(), day);
    QCOMPARE(saved->PurchasedDate, day.startOfDay());
}

// Under British settings the Purchase Date, its day segment in front, takes Up (U), Down (D) and
// digits: a step goes to the next or previous day the zone has, over a day its clocks skipped
// whole, so that Down after Up comes back; the field shows the day and the saved file holds the
// moment in the program's form.
void tst_ItemEditorStoredValues::steppedDayIsADayTheZoneHas_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QTime>("time"); // on 29 December 2011
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    const QByteArray apia("Pacific/Apia");
    QTest::newRow("Apia, U D") << apia << QTime(12, 0) << "UD" << "29/12/2011" << "2011-12-29T12:00:00-10:00";
    QTest::newRow("Apia, 30 D U") << apia << QTime(12, 0) << "30DU" << "31/12/2011" << "2011-12-31T00:00:00+14:00";
    QTest::newRow("Apia, 30 D U U") << apia << QTime(12, 0) << "30DUU" << "01/01/2012" << "2012-01-01T00:00:00+14:00";
    QTest::newRow("Apia, U") << apia << QTime(12, 0) << "U" << "31/12/2011" << "2011-12-31T12:00:00+14:00";
    QTest::newRow("UTC, U D") << QByteArray("UTC") << QTime(12, 0) << "UD" << "29/12/2011" << "2011-12-29T12:00:00Z";
    QTest::newRow("UTC, 30 D U") << QByteArray("UTC") << QTime(12, 0) << "30DU" << "30/12/2011"
                                 << "2011-12-30T12:00:00Z";
}

void tst_ItemEditorStoredValues::steppedDayIsADayTheZoneHas()
{
    QFETCH(QByteArray, zone);
    QFETCH(QTime, time);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    const TestSupport::LocalZone inZone(zone);
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedKingdom)};
    const ItemPtr item = addItem(TK3Record::KindBook, [&](TK3Record& record) {
        record.PurchasedDate = QDateTime(QDate(2011, 12, 29), time);
    });
    QVERIFY(item);
    wndItemDetails* editor = editorOf(item);
    QVERIFY(editor);
    DateFieldQOZ* field = purchaseDateInFront(editor);
    QVERIFY(field);
    QCOMPARE(field->text(), QStringLiteral("29/12/2011"));
    field->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(field->HasFocus);
    QCOMPARE(field->ActiveSegmentQOZ(), qint64(DateFieldQOZ::SegmentDay));
    for (const QChar key : keys) {
        if (key == QLatin1Char('U'))
            QTest::keyClick(field, Qt::Key_Up);
        else if (key == QLatin1Char('D'))
            QTest::keyClick(field, Qt::Key_Down);
        else
            QTest::keyClicks(field, QString(key));
    }
    QCOMPARE(field->text(), shown);
    QVERIFY(saveAndReread(editor, item->UniqueID));
    const QStringList rows = TestSupport::fieldRowsOf(file().nativePath(), item->UniqueID);
    const QStringList dates = rows.filter(QRegularExpression(QStringLiteral("^PurchasedDate\\|")));
    QCOMPARE(dates.size(), 1);
    QCOMPARE(dates.first().section(QLatin1Char('|'), 3, 3), stored);
}

namespace {

// The clipboard of another program that sends its text only when asked, counting each request by
// format: every request of the text is a transfer of all of it.
class RequestCountingData : public QMimeData
{
public:
    RequestCountingData(QString text, std::shared_ptr<QHash<QString, int>> requests)
        : mText(std::move(text))
        , mRequests(std::move(requests))
    {
    }
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString& format) const override { return formats().contains(format); }

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        ++(*mRequests)[format];
        return format == QLatin1String("text/plain") ? QVariant(mText) : QMimeData::retrieveData(format, type);
    }

private:
    QString mText;
    std::shared_ptr<QHash<QString, int>> mRequests;
};

} // namespace

void tst_ItemEditorStoredValues::pasteAsksTheClipboardForItsTextOnce_data()
{
    // The control holds "before", all of it selected, when a paste comes by the road from a
    // clipboard that holds "Zeb" and sends it when asked: the control shows "Zeb", as the saved
    // file holds it, having asked for the text once.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("road");
    const struct {
        const char* name;
        const char* control;
        const char* before;
    } controls[] = {
        {"Title", "txtTitle", "Dune"},
        {"a combo field", "cmbLocation", "Shelf 2"},
        {"a list cell", "lstCredits", "Ann Lee"},
    };
    for (const auto& control : controls) {
        for (const char* road : {"Ctrl+V", "Shift+Insert", "Edit > Paste"})
            QTest::addRow("%s, %s", control.name, road) << control.control << control.before << road;
    }
}

void tst_ItemEditorStoredValues::pasteAsksTheClipboardForItsTextOnce()
{
    QFETCH(QString, control);
    QFETCH(QString, before);
    QFETCH(QString, road);
    const QString pasted = QStringLiteral("Zeb");
    const TestSupport::DefaultLocale inLocale{QLocale(QLocale::English, QLocale::UnitedStates)};
    const bool cell = control == QLatin1String("lstCredits");
    const bool combo = control == QLatin1String("cmbLocation");
    PasteTarget opened;
    openPasteTarget(control, before, opened);
    if (QTest::currentTestFailed())
        return;
    const auto& [item, editor, target, line] = opened;

    const auto requests = std::make_shared<QHash<QString, int>>();
    QApplication::clipboard()->setMimeData(new RequestCountingData(pasted, requests));
    if (road == QLatin1String("Ctrl+V"))
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    else if (road == QLatin1String("Shift+Insert"))
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
    else
        MenuBarMain::Shared()->Item(QStringLiteral("EditPaste"))->trigger();
    const QHash<QString, int> asked = *requests;
    // The clipboard's data goes with the test; nothing asks it again.
    QApplication::clipboard()->clear();
    QCOMPARE(line->text(), pasted);
    QCOMPARE(asked.value(QStringLiteral("text/plain")), 1);
    for (auto format = asked.cbegin(); format != asked.cend(); ++format)
        QVERIFY2(format.value() <= 1, qPrintable(format.key()));

    if (cell)
        editor->lstCredits()->CommitOpenEditQOZ();
    MenuBarMain::Shared()->Item(QStringLiteral("FileSave"))->trigger();
    const ItemPtr saved = savedInFile(item->UniqueID);
    QVERIFY(saved);
    if (cell)
        QCOMPARE(saved->Credits.value(0).Name, pasted);
    else
        QCOMPARE(saved->GetText(*TK3Record::PropertyNamed(combo ? QStringLiteral("Location") : QStringLiteral("Title"))),
                 pasted);
}

QTEST_MAIN(tst_ItemEditorStoredValues)
#include "tst_ItemEditorStoredValues.moc"

// The bulk edit dialog over a real library window offscreen: the kind of row each field gets, what
// each row applies to every selected item (dates, numbers, texts, check boxes, rows without a
// value), the kind change, the list's buttons, Return, which presses Change unless the list
// takes it, and the items Change writes into when other windows rebuild the view under it.
#include "CompactText.h"
#include "Database.h"
#include "ExtensionDate.h"
#include "FlowView.h"
#include "LibraryBorrowerEditors.h"
#include "LibraryDocument.h"
#include "LibraryItemEditors.h"
#include "LocalZone.h"
#include "MenuBarMain.h"
#include "OtherSQLiteProgram.h"
#include "PopupMenuQOZ.h"
#include "ReturnKey.h"
#include "ScratchPreferences.h"
#include "SidebarListbox.h"
#include "TK3BorrowerAccount.h"
#include "TK3Collection.h"
#include "TK3CollectionCondition.h"
#include "TK3Record.h"
#include "TK3RecordMusicTrack.h"
#include "UtilityButtonBar.h"
#include "ViewCollections.h"
#include "ViewLibrary.h"
#include "ViewLibraryDisplays.h"
#include "wndBorrowerDetails.h"
#include "wndBulkEdit.h"
#include "wndItemDetails.h"
#include "wndLibrary.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using ItemPtr = LibraryContents::ItemPtr;
using CollectionPtr = LibraryContents::CollectionPtr;

namespace {

const QDateTime kBefore(QDate(2010, 5, 5), QTime(12, 0));

ItemPtr makeItem(const QString& id, const QString& title)
{
    auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
    item->UniqueID = id;
    item->RecordType = TK3Record::KindBook;
    item->Title = title;
    item->PurchasedDate = kBefore;
    item->PurchasePrice = 7;
    item->Edit<qint64>(*TK3Record::PropertyNamed(QStringLiteral("SaleStatus"))) = 2;
    item->Edit<qint64>(*TK3Record::PropertyNamed(QStringLiteral("z_MovieVideoFormat"))) = 3;
    return item;
}

// What SQLite itself reads in a saved library: each item's title and location ("Title=Location"),
// sorted by title; or its complaint.
QStringList locationsBySQLite(const QString& path)
{
    sqlite3* db = nullptr;
    QStringList read;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const char* sql
            = "SELECT t.Value || '=' || coalesce((SELECT l.Value FROM ItemFields l WHERE l.ParentRecordUID = "
              "t.ParentRecordUID AND l.Name = 'Location'), '') FROM ItemFields t WHERE t.Name = 'Title' "
              "ORDER BY t.Value";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                read.append(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        } else {
            read.append(QString::fromUtf8(sqlite3_errmsg(db)));
        }
        sqlite3_finalize(statement);
    } else {
        read.append(QStringLiteral("cannot open"));
    }
    sqlite3_close(db);
    return read;
}

} // namespace

class tst_wndBulkEdit : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::ScratchPreferences> m_prefs;
    std::unique_ptr<wndLibrary> window;
    std::unique_ptr<wndBulkEdit> dialog;

    ItemPtr item(const QString& id) const
    {
        for (const ItemPtr& i : window->Document().xInventoryItems())
            if (i->UniqueID == id)
                return i;
        return nullptr;
    }
    // Types text into the row's value cell and ends the edit.
    void type(qint64 row, const QString& text)
    {
        dialog->lstChanges()->SetCell(row, 1, text);
        dialog->lstChanges_CellAction(row, 1);
    }

    // Types the text into the first row's value cell, opened and left open, and clicks Change.
    void typeIntoOpenCellAndChange(const QString& text)
    {
        dialog->lstChanges()->setFocus();
        dialog->lstChanges()->EditCell(0, 1);
        QTRY_VERIFY(dialog->lstChanges()->findChild<QLineEdit*>());
        auto* editing = dialog->lstChanges()->findChild<QLineEdit*>();
        editing->setFocus();
        QTest::keyClicks(editing, text);
        QTest::mouseClick(dialog->btnChange(), Qt::LeftButton);
    }

private slots:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_prefs = std::make_unique<TestSupport::ScratchPreferences>();
        window = std::make_unique<wndLibrary>();
        window->xConfigWindow.LibraryViewMode = 0;
        window->wCollections->lstCollections()->events.Change = nullptr;
        window->Document().SetItems({makeItem("b1", "Emma"), makeItem("b2", "Dune"), makeItem("b3", "Left alone")});
        auto all = std::make_shared<TK3Collection>(QStringLiteral("MASTERLIBRARY"));
        SidebarListbox* sidebar = window->wCollections->lstCollections();
        sidebar->AddRowSmartQOZ(all->Name, false, QVariant::fromValue<CollectionPtr>(all), PictureQOZ(), 0);
        sidebar->SetSelectedRowIndex(0);
        window->wLibrary->Reload(false);
        window->SelectMatchingRecords({"b1", "b2"}, {});
        dialog = std::make_unique<wndBulkEdit>();
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->wParent = window.get();
        dialog->ConfigureControls();
        dialog->KeepSelectedItems();
    }
    void cleanup()
    {
        dialog.reset();
        window.reset();
        m_prefs.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void layout()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Bulk Edit"));
        QCOMPARE(dialog->lstChanges()->geometry(), QRect(20, 116, 510, 201));
        QCOMPARE(dialog->btnChange()->geometry(), QRect(450, 360, 80, 20));
        QCOMPARE(dialog->popNewType()->count(), 7);
        QCOMPARE(dialog->popNewType()->currentText(), QStringLiteral("Book"));
        QCOMPARE(dialog->popNewType()->RowTag(0).toLongLong(), qint64(1));
        QVERIFY(!dialog->btnBarEdit()->isEnabled());
        QVERIFY(!dialog->btnBarRemove()->isEnabled());
        dialog->AddChangeRow(QStringLiteral("Title"));
        dialog->AddChangeRow(QStringLiteral("PurchasedDate"));
        dialog->AddChangeRow(QStringLiteral("z_BookSigned"));
        type(0, QStringLiteral("Persuasion"));
        if (const QString folder = qEnvironmentVariable("STACKHAVEN_SCREENSHOTS"); !folder.isEmpty())
            dialog->grab().save(folder + QStringLiteral("/wndBulkEdit.png"));
        // Grown: the list takes the room, Change keeps to the corner.
        dialog->resize(650, 500);
        QTRY_COMPARE(dialog->lstChanges()->geometry(), QRect(20, 116, 610, 301));
        QCOMPARE(dialog->btnChange()->geometry(), QRect(550, 460, 80, 20));
    }

    void everyFieldGetsARowOfItsKind_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("kind");
        QTest::newRow("date a new item leaves empty") << "PurchasedDate" << "date";
        QTest::newRow("kind date") << "z_BookFirstRead" << "date";
        QTest::newRow("date added") << "DateAdded" << "date";
        QTest::newRow("sale status") << "SaleStatus" << "number";
        QTest::newRow("video format") << "z_MovieVideoFormat" << "number";
        QTest::newRow("price") << "PurchasePrice" << "number";
        QTest::newRow("pages") << "z_BookPages" << "number";
        QTest::newRow("text") << "Title" << "text";
        QTest::newRow("yes or no") << "z_BookSigned" << "check";
    }
    void everyFieldGetsARowOfItsKind()
    {
        QFETCH(QString, key);
        QFETCH(QString, kind);
        const qint64 code = wndBulkEdit::RowTypeForField(key);
        const QString got = code == 38                                       ? QStringLiteral("date")
                            : (code == 2 || code == 3 || code == 4 || code == 5) ? QStringLiteral("number")
                            : code == 8                                      ? QStringLiteral("text")
                            : code == 11                                     ? QStringLiteral("check")
                                                                             : QString::number(code);
        QCOMPARE(got, kind);
        dialog->AddChangeRow(key);
        QCOMPARE(dialog->lstChanges()->CellTypeAt(0, 1), kind == QLatin1String("check") ? qint64(2) : qint64(3));
    }

    void changeApplies_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("edits"); // each ends an edit; none: the row is left as added
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("a date that parses") << "PurchasedDate" << QStringList{"2015-03-04"}
                                            << QVariant(QDate(2015, 3, 4));
        QTest::newRow("a date row never edited applies nothing") << "PurchasedDate" << QStringList{}
                                                                  << QVariant(kBefore.date());
        QTest::newRow("a date row without a date applies nothing") << "PurchasedDate" << QStringList{"soon"}
                                                                    << QVariant(kBefore.date());
        QTest::newRow("a date edited again to no date applies nothing")
            << "PurchasedDate" << QStringList{"2015-03-04", "whenever"} << QVariant(kBefore.date());
        QTest::newRow("a year alone is its first day") << "PurchasedDate" << QStringList{"2015"}
                                                       << QVariant(QDate(2015, 1, 1));
        QTest::newRow("another bare number is no date") << "PurchasedDate" << QStringList{"1420070400"}
                                                         << QVariant(kBefore.date());
        QTest::newRow("sale status left empty keeps it") << "SaleStatus" << QStringList{} << QVariant(2.0);
        QTest::newRow("sale status set") << "SaleStatus" << QStringList{"1"} << QVariant(1.0);
        QTest::newRow("video format left empty keeps it") << "z_MovieVideoFormat" << QStringList{} << QVariant(3.0);
        QTest::newRow("grouped price") << "PurchasePrice" << QStringList{"1,299.00"} << QVariant(1299.0);
        QTest::newRow("negative price") << "PurchasePrice" << QStringList{"-3.00"} << QVariant(-3.0);
        QTest::newRow("number then words") << "PurchasePrice" << QStringList{"12 pages"} << QVariant(12.0);
        QTest::newRow("words then number") << "PurchasePrice" << QStringList{"abc 12"} << QVariant(0.0);
        QTest::newRow("zero") << "PurchasePrice" << QStringList{"0"} << QVariant(0.0);
        QTest::newRow("empty text") << "Title" << QStringList{} << QVariant(QString());
        QTest::newRow("text") << "Title" << QStringList{"Persuasion"} << QVariant(QStringLiteral("Persuasion"));
    }
    void changeApplies()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, edits);
        QFETCH(QVariant, expected);
        dialog->AddChangeRow(key);
        for (const QString& text : edits)
            type(0, text);
        dialog->btnChange_Action();
        for (const QString& id : {QStringLiteral("b1"), QStringLiteral("b2")}) {
            const ItemPtr changed = item(id);
            const QVariant value = changed->PropertyValue(*TK3Record::PropertyNamed(key));
            if (expected.typeId() == QMetaType::QDate)
                QCOMPARE(value.toDateTime().date(), expected.toDate());
            else if (expected.typeId() == QMetaType::Double)
                QCOMPARE(value.toDouble(), expected.toDouble());
            else
                QCOMPARE(value.toString(), expected.toString());
        }
        // The unselected item is untouched.
        QCOMPARE(item("b3")->Title, QStringLiteral("Left alone"));
        QCOMPARE(item("b3")->PurchasedDate, kBefore);
        QVERIFY(window->ContentsChanged());
        QVERIFY(!dialog->isVisible());
    }

    // A date row's text names a day of the local zone: a day its clocks skipped whole (Samoa's
    // 30 December 2011) is the first moment after the skip, not no date.
    void dateRowOnADayTheClocksSkipped_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QDateTime>("moment"); // in UTC
        const QDateTime apiaDay(QDate(2011, 12, 30), QTime(10, 0), Qt::UTC);
        QTest::newRow("Apia, skipped day") << QByteArray("Pacific/Apia") << "2011-12-30" << QDate(2011, 12, 31) << apiaDay;
        QTest::newRow("Apia, the day after") << QByteArray("Pacific/Apia") << "2011-12-31" << QDate(2011, 12, 31)
                                             << apiaDay;
        QTest::newRow("UTC") << QByteArray("UTC") << "2011-12-30" << QDate(2011, 12, 30)
                             << QDateTime(QDate(2011, 12, 30), QTime(0, 0), Qt::UTC);
        QTest::newRow("Tehran, midnight skipped") << QByteArray("Asia/Tehran") << "2021-03-22" << QDate(2021, 3, 22)
                                                  << QDateTime(QDate(2021, 3, 21), QTime(20, 30), Qt::UTC);
    }
    void dateRowOnADayTheClocksSkipped()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QFETCH(QDateTime, moment);
        const TestSupport::LocalZone local(zone);
        dialog->AddChangeRow(QStringLiteral("PurchasedDate"));
        type(0, typed);
        const QDateTime day = moment.toLocalTime();
        QCOMPARE(day.date(), expected);
        QCOMPARE(dialog->lstChanges()->Cell(0, 1), ExtensionDate::NiceDateQOZ(day, false, false));
        dialog->btnChange_Action();
        for (const QString& id : {QStringLiteral("b1"), QStringLiteral("b2")}) {
            QCOMPARE(item(id)->PurchasedDate.date(), expected);
            QCOMPARE(item(id)->PurchasedDate, day);
        }
        QCOMPARE(item("b3")->PurchasedDate, kBefore);
    }

    void rowsShowTheirNormalisedValue_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("number then words") << "PurchasePrice" << "12 pages" << "12";
        QTest::newRow("two decimals") << "PurchasePrice" << "3.14159" << "3.14";
        QTest::newRow("no date") << "PurchasedDate" << "soon" << "";
        QTest::newRow("year") << "PurchasedDate" << "2015"
                              << ExtensionDate::NiceDateQOZ(QDateTime(QDate(2015, 1, 1), QTime(0, 0)), false, false);
    }
    void rowsShowTheirNormalisedValue()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        dialog->AddChangeRow(key);
        type(0, typed);
        QCOMPARE(dialog->lstChanges()->Cell(0, 1), shown);
    }

    void decimalCommaRowKeepsItsValue()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        dialog->AddChangeRow(QStringLiteral("PurchasePrice"));
        type(0, QStringLiteral("3.14159"));
        QCOMPARE(dialog->lstChanges()->Cell(0, 1), QStringLiteral("3,14"));
        // An edit that ends with the shown text unchanged keeps the value behind it.
        type(0, dialog->lstChanges()->Cell(0, 1));
        dialog->btnChange_Action();
        QCOMPARE(item("b1")->PurchasePrice, 3.14159);
    }

    // A number typed into a row as the locale writes numbers applies that number; with the cell
    // still open when Change is pressed too. Read back from the saved document.
    void numberTypedInTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("field");
        const QString price = QStringLiteral("ListPrice");
        QTest::newRow("de 12,5") << "de_DE" << "12,5" << false << 12.5 << price;
        QTest::newRow("de 0,99") << "de_DE" << "0,99" << false << 0.99 << price;
        QTest::newRow("de 12,5 left open") << "de_DE" << "12,5" << true << 12.5 << price;
        QTest::newRow("de 1.234,5") << "de_DE" << "1.234,5" << false << 1234.5 << price;
        QTest::newRow("de 12.5") << "de_DE" << "12.5" << false << 12.5 << price;
        QTest::newRow("en 12.5") << "en_US" << "12.5" << false << 12.5 << price;
        QTest::newRow("en 1,234.5") << "en_US" << "1,234.5" << true << 1234.5 << price;
        QTest::newRow("en 12,5 decimal comma") << "en_US" << "12,5" << false << 12.5 << price;
        QTest::newRow("de 12 pages") << "de_DE" << "12 pages" << false << 12.0 << price;
        // Negatives as accounts write them, and grouping and signs as other locales write them.
        QTest::newRow("en ($4.00)") << "en_US" << "($4.00)" << false << -4.0 << price;
        QTest::newRow("en (4.00) left open") << "en_US" << "(4.00)" << true << -4.0 << price;
        QTest::newRow("en 4.00-") << "en_US" << "4.00-" << false << -4.0 << price;
        QTest::newRow("de 4,00-") << "de_DE" << "4,00-" << false << -4.0 << price;
        QTest::newRow("de 12,-") << "de_DE" << "12,-" << false << 12.0 << price;
        QTest::newRow("de_CH 1'234.50") << "de_CH" << "1'234.50" << false << 1234.5 << price;
        QTest::newRow("hi_IN 1,23,456.50") << "hi_IN" << "1,23,456.50" << false << 123456.5 << price;
        QTest::newRow("ar_EG shown -3.25") << "ar_EG" << QStringLiteral("\u061C-3\u066B25") << false << -3.25 << price;
        // The locale's own digits and its own currency sign in letters.
        QTest::newRow("ar_EG arabic 12.5") << "ar_EG" << QStringLiteral("١٢٫٥") << false << 12.5 << price;
        QTest::newRow("fa_IR persian 350 pages") << "fa_IR" << QStringLiteral("۳۵۰") << false << 350.0 << QStringLiteral("z_BookPages");
        QTest::newRow("en_ZA R1 234,56") << "en_ZA" << "R1 234,56" << false << 1234.56 << price;
        QTest::newRow("fo_FO (1.234,56 kr)") << "fo_FO" << "(1.234,56 kr)" << false << -1234.56 << price;
        // A count is no amount: parentheses make no negative.
        QTest::newRow("en pages (350)") << "en_US" << "(350)" << false << 0.0 << QStringLiteral("z_BookPages");
        QTest::newRow("en pages 350-") << "en_US" << "350-" << false << 350.0 << QStringLiteral("z_BookPages");
        // A decimal comma under a locale of a decimal point, a whole number grouped by blanks, a
        // minus behind the amount with its currency after it.
        QTest::newRow("en EUR 12,50") << "en_US" << "EUR 12,50" << false << 12.5 << price;
        QTest::newRow("en 1 234 567") << "en_US" << "1 234 567" << false << 1234567.0 << price;
        QTest::newRow("de 12,50- EUR") << "de_DE" << "12,50- EUR" << false << -12.5 << price;
        // Digits joined two or more times by one mark and not grouped by threes: whole in the
        // Indian form, else no number; a number followed by "/" and a digit is no amount, and a
        // count as before.
        const QString pages = QStringLiteral("z_BookPages");
        QTest::newRow("de 12.34.567") << "de_DE" << "12.34.567" << false << 1234567.0 << price;
        QTest::newRow("de_CH 12'34'567") << "de_CH" << "12'34'567" << false << 1234567.0 << price;
        QTest::newRow("en 4.3.2021") << "en_US" << "4.3.2021" << false << 0.0 << price;
        QTest::newRow("fr 12 34 567") << "fr_FR" << "12 34 567" << false << 0.0 << price;
        QTest::newRow("en pages 1.2.3") << "en_US" << "1.2.3" << false << 0.0 << pages;
        QTest::newRow("fa_IR persian 2/5") << "fa_IR" << QStringLiteral("۲/۵") << false << 0.0 << price;
        QTest::newRow("en 3 1/2") << "en_US" << "3 1/2" << false << 0.0 << price;
        QTest::newRow("en 12.50/ea") << "en_US" << "12.50/ea" << false << 12.5 << price;
        QTest::newRow("en pages 4/5") << "en_US" << "4/5" << false << 4.0 << pages;
    }
    void numberTypedInTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(bool, leftOpen);
        QFETCH(double, expected);
        QFETCH(QString, field);
        QLocale::setDefault(QLocale(locale)); // cleanup restores the default
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->AddChangeRow(field);
        if (leftOpen) {
            typeIntoOpenCellAndChange(typed);
        } else {
            type(0, typed);
            dialog->btnChange_Action();
        }
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Prices.tk3")));
        QVERIFY(window->Document().WriteDocumentFile(file));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const TK3Record::Property& property = *TK3Record::PropertyNamed(field);
        for (const ItemPtr& i : reread.xInventoryItems())
            QCOMPARE(i->PropertyValue(property).toDouble(), i->UniqueID == QLatin1String("b3") ? 0.0 : expected);
    }

    // A number row of a field with a range applies only a number that field can hold; the others
    // take any number. Judged by the number behind the row, with the cell ended by its edit or
    // still open when Change is pressed; read back from the saved document. The selected items
    // hold a rating of 3, sale status 0, quantity 1 and 300 pages before.
    void numberRowsHoldToTheirFieldsRange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leftOpen");
        QTest::addColumn<QString>("shown"); // the row once its edit ended
        QTest::addColumn<QVariant>("stored");
        const QString rating = QStringLiteral("RatingPersonal");
        const QString status = QStringLiteral("SaleStatus");
        QTest::newRow("rating -1") << rating << "-1" << false << "" << QVariant(3.0);
        QTest::newRow("rating 0") << rating << "0" << false << "0" << QVariant(0.0);
        QTest::newRow("rating 4.5") << rating << "4.5" << false << "4.5" << QVariant(4.5);
        QTest::newRow("rating 5") << rating << "5" << false << "5" << QVariant(5.0);
        QTest::newRow("rating 5.001") << rating << "5.001" << false << "" << QVariant(3.0);
        QTest::newRow("rating 7") << rating << "7" << false << "" << QVariant(3.0);
        QTest::newRow("rating 7 left open") << rating << "7" << true << "" << QVariant(3.0);
        QTest::newRow("rating 4.5 left open") << rating << "4.5" << true << "4.5" << QVariant(4.5);
        QTest::newRow("rating 4 stars") << rating << "4 stars" << false << "4" << QVariant(4.0);
        QTest::newRow("sale status 1") << status << "1" << false << "1" << QVariant(1.0);
        QTest::newRow("sale status 2") << status << "2" << false << "2" << QVariant(2.0);
        QTest::newRow("sale status 3") << status << "3" << false << "" << QVariant(0.0);
        QTest::newRow("sale status 99") << status << "99" << false << "" << QVariant(0.0);
        QTest::newRow("sale status 99 left open") << status << "99" << true << "" << QVariant(0.0);
        QTest::newRow("sale status 1.5") << status << "1.5" << false << "" << QVariant(0.0);
        QTest::newRow("quantity 120000") << "Quantity" << "120000" << false << "120000" << QVariant(120000.0);
        QTest::newRow("page count 12 pages") << "z_BookPages" << "12 pages" << false << "12" << QVariant(12.0);
        QTest::newRow("page count 7") << "z_BookPages" << "7" << false << "7" << QVariant(7.0);
        QTest::newRow("text 99") << "Title" << "99" << false << "99" << QVariant(QStringLiteral("99"));
    }
    void numberRowsHoldToTheirFieldsRange()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, leftOpen);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        for (const QString& id : {QStringLiteral("b1"), QStringLiteral("b2")}) {
            const ItemPtr selected = item(id);
            selected->RatingPersonal = 3;
            selected->Edit<qint64>(*TK3Record::PropertyNamed(QStringLiteral("SaleStatus"))) = 0;
            selected->Quantity = 1;
            selected->Edit<qint64>(*TK3Record::PropertyNamed(QStringLiteral("z_BookPages"))) = 300;
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        dialog->AddChangeRow(field);
        if (leftOpen) {
            typeIntoOpenCellAndChange(typed);
        } else {
            type(0, typed);
            QCOMPARE(dialog->lstChanges()->Cell(0, 1), shown);
            dialog->btnChange_Action();
        }
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Ranges.tk3")));
        QVERIFY(window->Document().WriteDocumentFile(file));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        const TK3Record::Property& property = *TK3Record::PropertyNamed(field);
        QCOMPARE(reread.xInventoryItems().size(), 3);
        for (const ItemPtr& i : reread.xInventoryItems()) {
            if (i->UniqueID == QLatin1String("b3"))
                continue;
            const QVariant value = i->PropertyValue(property);
            if (stored.typeId() == QMetaType::Double)
                QCOMPARE(value.toDouble(), stored.toDouble());
            else
                QCOMPARE(value.toString(), stored.toString());
        }
    }

    void laterRowWinsAndKindChanges()
    {
        dialog->AddChangeRow(QStringLiteral("Title"));
        type(0, QStringLiteral("First"));
        dialog->AddChangeRow(QStringLiteral("Title"));
        type(1, QStringLiteral("Second"));
        dialog->AddChangeRow(QStringLiteral("z_BookSigned"));
        dialog->lstChanges()->SetCellCheck(2, 1, true);
        dialog->chkChangeItemType()->setChecked(true);
        dialog->popNewType()->SetListIndex(3); // Movie
        dialog->btnChange_Action();
        QCOMPARE(item("b1")->Title, QStringLiteral("Second"));
        QCOMPARE(item("b2")->RecordType, qint64(TK3Record::KindMovie));
        QCOMPARE(item("b2")->PropertyValue(*TK3Record::PropertyNamed(QStringLiteral("z_BookSigned"))).toBool(), true);
        QCOMPARE(item("b3")->RecordType, qint64(TK3Record::KindBook));
    }

    void fieldOfTheNewKindIsSavedWithIt()
    {
        // A field of another kind set in the same Change as the kind is the item's own once saved.
        item("b2")->RecordType = TK3Record::KindMovie;
        window->SelectMatchingRecords({"b2"}, {});
        dialog->ConfigureControls();
        dialog->KeepSelectedItems();
        dialog->AddChangeRow(QStringLiteral("z_BookAuthor"));
        type(0, QStringLiteral("Frank Herbert"));
        dialog->chkChangeItemType()->setChecked(true);
        dialog->popNewType()->SetListIndex(0); // Book
        dialog->btnChange_Action();
        QCOMPARE(item("b2")->RecordType, qint64(TK3Record::KindBook));
        QTemporaryDir dir;
        const FolderItem file(dir.filePath(QStringLiteral("Shelf.tk3")));
        QVERIFY(window->Document().WriteDocumentFile(file));
        LibraryDocument reread;
        QVERIFY(reread.LoadFile(file));
        QStringList authors;
        for (const ItemPtr& i : reread.xInventoryItems())
            authors.append(i->UniqueID + QLatin1Char(':') + i->Book().z_BookAuthor.toString());
        QVERIFY2(authors.contains(QStringLiteral("b2:Frank Herbert")), qPrintable(authors.join(QLatin1Char(' '))));
    }

    // What a saved item holds after a Change: the rows of its kind, the kind a Change gives it or
    // the code it was read with. An item of a code that is none of the seven keeps the rows of
    // every kind and its tracks; once the Change makes it a book, it writes a book's rows only.
    void kindChangeWritesTheKindsRows_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("newType"); // the New Type menu's index; -1: the kind is not changed
        QTest::addColumn<qint64>("kind");
        QTest::addColumn<QString>("kindRows");
        QTest::addColumn<int>("tracks");
        QTest::newRow("book kept") << qint64(1) << -1 << qint64(1) << "z_BookAuthor" << 0;
        QTest::newRow("book to Movie") << qint64(1) << 3 << qint64(0) << "z_MovieVideoFormat" << 0;
        QTest::newRow("code 99 kept") << qint64(99) << -1 << qint64(99)
                                      << "z_BookAuthor,z_MovieVideoFormat,z_MusicArtist" << 1;
        QTest::newRow("code 99 to Book") << qint64(99) << 0 << qint64(1) << "z_BookAuthor" << 0;
    }

    void kindChangeWritesTheKindsRows()
    {
        QFETCH(qint64, code);
        QFETCH(int, newType);
        QFETCH(qint64, kind);
        QFETCH(QString, kindRows);
        QFETCH(int, tracks);
        const ItemPtr b2 = item("b2");
        b2->RecordType = code;
        b2->EditBook().z_BookAuthor = CompactText(QStringLiteral("Frank Herbert"));
        b2->EditMusic().z_MusicArtist = CompactText(QStringLiteral("The Lanterns"));
        TK3RecordMusicTrack track;
        track.Name = QStringLiteral("One");
        b2->z_MusicTracks.append(track);
        window->SelectMatchingRecords({"b2"}, {});
        dialog->ConfigureControls();
        dialog->KeepSelectedItems();
        dialog->AddChangeRow(QStringLiteral("Title"));
        type(0, QStringLiteral("Renamed"));
        if (newType >= 0) {
            dialog->chkChangeItemType()->setChecked(true);
            dialog->popNewType()->SetListIndex(newType);
        }
        dialog->btnChange_Action();
        QCOMPARE(b2->Title, QStringLiteral("Renamed"));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Shelf.tk3"));
        QVERIFY(window->Document().WriteDocumentFile(FolderItem(file)));
        Database db;
        QVERIFY(db.open(file, Database::OpenMode::ReadOnly));
        QCOMPARE(db.selectValue(QStringLiteral("SELECT RecordType FROM EntireInventory WHERE UniqueID = 'b2'")).toLongLong(),
                 kind);
        QCOMPARE(db.selectValue(QStringLiteral("SELECT group_concat(Name, ',') FROM (SELECT Name FROM ItemFields WHERE "
                                               "ParentRecordUID = 'b2' AND substr(Name, 1, 2) = 'z_' ORDER BY Name)"))
                     .toString(),
                 kindRows);
        QCOMPARE(db.selectValue(QStringLiteral("SELECT count(*) FROM ItemMusicTracks WHERE ParentRecordUID = 'b2'")).toInt(),
                 tracks);
    }

    // An item of the selection that leaves the document while the dialog stands gets nothing, and
    // is not brought back by Change; the others still get the values.
    void itemTakenOutOfTheDocumentGetsNothing()
    {
        const ItemPtr gone = item("b2");
        QVERIFY(window->Document().RemoveItem(gone));
        dialog->AddChangeRow(QStringLiteral("Title"));
        type(0, QStringLiteral("Persuasion"));
        dialog->btnChange_Action();
        QCOMPARE(item("b1")->Title, QStringLiteral("Persuasion"));
        QCOMPARE(gone->Title, QStringLiteral("Dune"));
        QCOMPARE(window->Document().xInventoryItems().size(), 2);
        QCOMPARE(item("b3")->Title, QStringLiteral("Left alone"));
    }

    void addEditAndRemoveButtons()
    {
        dialog->PopUpMenuQOZ = [](QMenu* menu, const QPoint&) -> QAction* {
            for (QAction* action : menu->actions())
                if (action->data().toString() == QLatin1String("Title"))
                    return action;
            return nullptr;
        };
        dialog->btnBarAdd_Action(0, 0);
        dialog->btnBarAdd_Action(0, 0);
        QCOMPARE(dialog->lstChanges()->ListCount(), 2);
        QCOMPARE(dialog->lstChanges()->RowTagAt(1).toString(), QStringLiteral("Title"));
        QCOMPARE(dialog->lstChanges()->SelectedRowIndex(), 1);
        QVERIFY(dialog->btnBarEdit()->isEnabled());
        QVERIFY(dialog->btnBarRemove()->isEnabled());
        // Return in the list edits and is taken; Delete removes the selected rows.
        QVERIFY(dialog->lstChanges_KeyDown(QString(QChar(13))));
        QVERIFY(!dialog->lstChanges_KeyDown(QString(QChar(127))));
        QCOMPARE(dialog->lstChanges()->ListCount(), 1);
        dialog->lstChanges()->SetSelectedRowIndex(-1);
        dialog->btnBarRemove_Action();
        QCOMPARE(dialog->lstChanges()->ListCount(), 1);
    }

    void returnPressesChangeOutsideTheList_data()
    {
        // "changed": Change was pressed (both selected items retitled); "editing": the list's value
        // cell is being edited afterwards.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("editing");
        struct Row {
            const char* focus;
            bool changed;
            bool open;
            bool editing;
        };
        const QList<Row> rows = {
            {"item type menu", true, false, false},
            {"item type box", true, false, false},
            {"Change", true, false, false},
            // The list presses its Edit segment; a cell being edited takes Return to end the edit.
            {"list", false, true, true},
            {"cell being edited", false, true, false},
            {"Cancel", false, false, false},
        };
        for (const Row& row : rows) {
            QTest::addRow("%s, Return", row.focus) << row.focus << int(Qt::Key_Return) << row.changed << row.open
                                                   << row.editing;
            QTest::addRow("%s, Enter", row.focus) << row.focus << int(Qt::Key_Enter) << row.changed << row.open
                                                  << row.editing;
        }
    }
    void returnPressesChangeOutsideTheList()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, changed);
        QFETCH(bool, open);
        QFETCH(bool, editing);
        dialog->AddChangeRow(QStringLiteral("Title"));
        type(0, QStringLiteral("Persuasion"));
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        const QHash<QString, QWidget*> controls = {
            {QStringLiteral("item type menu"), dialog->popNewType()},
            {QStringLiteral("item type box"), dialog->chkChangeItemType()},
            {QStringLiteral("Change"), dialog->btnChange()},
            {QStringLiteral("list"), dialog->lstChanges()},
            {QStringLiteral("cell being edited"), dialog->lstChanges()},
            {QStringLiteral("Cancel"), dialog->btnCancel()},
        };
        QWidget* target = controls.value(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), target);
        if (focus == QLatin1String("cell being edited")) {
            dialog->lstChanges()->EditCell(0, 1);
            QTRY_VERIFY(dialog->lstChanges()->IsEditingQOZ());
            QTRY_VERIFY(QApplication::focusWidget() != target);
            target = QApplication::focusWidget();
            QTest::keyClicks(target, QStringLiteral("Sense")); // over the selected text
        }
        TestSupport::PressReturnKey(target, key);
        QTRY_COMPARE(dialog->lstChanges()->IsEditingQOZ(), editing);
        QCOMPARE(dialog->isVisible(), open);
        const QString title = changed ? QStringLiteral("Persuasion") : QStringLiteral("Emma");
        QCOMPARE(item("b1")->Title, title);
        QCOMPARE(item("b3")->Title, QStringLiteral("Left alone"));
        if (focus == QLatin1String("cell being edited"))
            QCOMPARE(dialog->lstChanges()->Cell(0, 1), QStringLiteral("Sense"));
    }

    // Other windows change the library while Bulk Edit stands over its window, and the view is
    // built again under the dialog: Change still writes into the items selected when it opened,
    // and into no other. The library: the books Alpha, Beta and Gamma, the smart collection "No Zq"
    // (titles without "Zq") and the borrower Ann; Alpha's editor holds "Zq" typed after its title.
    // Item > Bulk Edit... gets a Location row "Shelf"; then something is done in another window,
    // and Change, File > Save. Cancel, the close box and the library window closed write nothing.
    // The saved file is read back by SQLite.
    void changeWritesTheItemsSelectedWhenItOpened_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("under"); // what another window does while the dialog stands
        QTest::addColumn<QString>("end"); // how the dialog ends
        QTest::addColumn<QStringList>("stored"); // "Title=Location", by title
        const auto file = [](const QStringList& shelved, bool newItem) {
            QStringList rows;
            for (const QString& title :
                { QStringLiteral("AlphaZq"), QStringLiteral("Beta"), QStringLiteral("Gamma") })
                rows << title + QLatin1Char('=')
                        + (shelved.contains(title) ? QStringLiteral("Shelf") : QString());
            if (newItem)
                rows << QStringLiteral("Delta=");
            rows.sort();
            return rows;
        };
        const QList<std::pair<const char*, QStringList>> views
            = { { "All Items", { "Beta", "Gamma" } }, { "gallery", { "Beta", "Gamma" } },
                  { "cover flow", { "Gamma" } }, { "No Zq", { "AlphaZq", "Beta" } } };
        for (const auto& [view, shelved] : views) {
            for (const char* under :
                { "nothing", "tick", "editor's Save", "borrower editor's Save", "new item's editor saved" }) {
                QTest::addRow("%s, %s", view, under)
                    << QString::fromLatin1(view) << QString::fromLatin1(under) << "Change"
                    << file(shelved, qstrcmp(under, "new item's editor saved") == 0);
            }
        }
        QTest::newRow("gallery, nothing, Cancel") << "gallery"
                                                  << "nothing"
                                                  << "Cancel" << file({}, false);
        for (const char* end : { "Cancel", "close box", "library window closed" })
            QTest::addRow("gallery, tick, %s", end) << "gallery"
                                                    << "tick" << QString::fromLatin1(end) << file({}, false);
    }
    void changeWritesTheItemsSelectedWhenItOpened()
    {
        QFETCH(QString, view);
        QFETCH(QString, under);
        QFETCH(QString, end);
        QFETCH(QStringList, stored);
        // The program's editors and its Bulk Edit, wired as the program wires them.
        LibraryItemEditors::SetHooks();
        LibraryItemEditors::SetSaveHooks();
        LibraryBorrowerEditors::SetHooks();
        const auto showBulkEdit = wndLibrary::HooksQOZ().ShowBulkEdit;
        wndLibrary::HooksQOZ().ShowBulkEdit = [](wndLibrary* library) {
            if (library)
                wndBulkEdit::Open(*library);
        };
        const wndItemDetails::SaveQuestionPresenter question = wndItemDetails::SetSaveQuestionPresenter(
            [](wndItemDetails*) { return wndItemDetails::SaveQuestionAnswer::DontSave; });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Shelves.tk3"));
        auto library = std::make_unique<wndLibrary>();
        const auto restore = qScopeGuard([&] {
            for (wndBorrowerDetails* editor : wndBorrowerDetails::OpenWindows()) {
                editor->doNotSave = true;
                delete editor;
            }
            for (wndItemDetails* editor : wndItemDetails::OpenItemEditors())
                delete editor;
            library.reset();
            wndItemDetails::SetSaveQuestionPresenter(question);
            LibraryItemEditors::ClearSaveHooks();
            wndLibrary::ChildWindowHooks() = wndLibrary::OperationWindowHooks();
            wndLibrary::HooksQOZ().ShowBulkEdit = showBulkEdit;
        });
        library->LoadFile(FolderItem());
        LibraryDocument& doc = library->Document();
        QHash<QString, ItemPtr> books;
        for (const QString& title :
            { QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma") }) {
            auto book = std::make_shared<TK3Record>(TK3Record::KindBook);
            book->UniqueID = doc.GenerateNewUIDItem();
            book->Title = title;
            doc.AddItem(book);
            books.insert(title, book);
        }
        auto noZq = std::make_shared<TK3Collection>(QStringLiteral("No Zq"));
        noZq->UniqueID = doc.GenerateNewUIDCollection();
        noZq->SmartCollection = true;
        noZq->Conditions = { TK3CollectionCondition(
            QStringLiteral("Title"), TK3CollectionCondition::DoesNotContain, QStringLiteral("Zq")) };
        doc.AddCollection(noZq);
        auto ann = std::make_shared<TK3BorrowerAccount>();
        ann->UniqueID = doc.GenerateNewUIDBorrowerAccount();
        ann->FirstName = QStringLiteral("Ann");
        doc.AddBorrower(ann);
        QVERIFY(library->SaveDocument(FolderItem(path), false));
        // A window with a place of its own stands at once; a fresh one waits a while to be placed.
        library->xConfigWindow.Fresh = false;
        library->xConfigWindow.X = 40;
        library->xConfigWindow.Y = 60;
        library->xConfigWindow.Width = 900;
        library->xConfigWindow.Height = 600;
        library->wCollections->Setup();
        library->show();
        QVERIFY(QTest::qWaitForWindowExposed(library.get()));
        QTRY_VERIFY(library->FullyLoaded && library->HasDoneStep2Finalization);
        library->wCollections->SelectCollectionWithUID(
            view == QLatin1String("No Zq") ? noZq->UniqueID : QStringLiteral("MASTERLIBRARY"));
        QVERIFY(
            library->HandleMenuActionQOZ(view == QLatin1String("gallery") ? QStringLiteral("ViewAsGallery")
                    : view == QLatin1String("cover flow")                 ? QStringLiteral("ViewAsCoverFlow")
                                                                          : QStringLiteral("ViewAsList")));

        // Keys typed at the end of a field of a window brought to the front.
        const auto typeInto = [](QWidget* window, const QString& field, const QString& text) {
            window->show();
            window->activateWindow();
            auto* line = window->findChild<QLineEdit*>(field);
            if (!QTest::qWaitForWindowActive(window) || !line)
                return false;
            line->setFocus();
            if (!QTest::qWaitFor([line] { return QApplication::focusWidget() == line; }))
                return false;
            QTest::keyClick(line, Qt::Key_End);
            QTest::keyClicks(line, text);
            return true;
        };
        // Ctrl+S as the window system hands it to the window in front.
        const auto save = [&typeInto](QWidget* window, const QString& field) {
            if (!typeInto(window, field, QString()))
                return false;
            QTest::keyClick(window->windowHandle(), Qt::Key_S, Qt::ControlModifier);
            return QTest::qWaitFor([window] { return !window->isWindowModified(); });
        };
        const QString title = QStringLiteral("txtTitle");
        QPointer<wndItemDetails> alpha
            = LibraryItemEditors::EditorOf(*library, books.value(QStringLiteral("Alpha")));
        QVERIFY(alpha);
        QVERIFY(typeInto(alpha, title, QStringLiteral("Zq")));
        QVERIFY(alpha->Changed());
        QPointer<QWidget> other;
        QString otherField;
        if (under == QLatin1String("borrower editor's Save")) {
            library->BorrowerEdit(ann);
            other = wndBorrowerDetails::OpenWindows().value(0);
            otherField = QStringLiteral("txtFirstName");
            QVERIFY(other);
            QVERIFY(typeInto(other, otherField, QStringLiteral("ie")));
        } else if (under == QLatin1String("new item's editor saved")) {
            library->ItemAdd(TK3Record::KindBook);
            for (wndItemDetails* editor : wndItemDetails::OpenItemEditors(library.get()))
                if (editor != alpha)
                    other = editor;
            otherField = title;
            QVERIFY(other);
            QVERIFY(typeInto(other, otherField, QStringLiteral("Delta")));
        } else if (under == QLatin1String("editor's Save")) {
            other = alpha.data();
            otherField = title;
        }
        if (other)
            QVERIFY(other->isWindowModified());

        // The items selected in the view (the cover flow: the one in front).
        library->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(library.get()));
        ViewLibrary* shown = library->wLibrary;
        auto* displays = shown->findChild<ViewLibraryDisplays*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(displays);
        FlowView* flow = displays->CoverFlow();
        const auto settle = [&] {
            if (shown->DisplayMode() == 2) {
                (void)QTest::qWaitFor([&] { return !flow->AnimationRunning(); });
                flow->repaint();
            }
            QCoreApplication::processEvents();
        };
        const QStringList wanted = view == QLatin1String("cover flow") ? QStringList { "Gamma" }
            : view == QLatin1String("No Zq")                           ? QStringList { "Alpha", "Beta" }
                                                                       : QStringList { "Beta", "Gamma" };
        const QList<LibraryRecordRef> rows = shown->CurrentRecordRefs(false);
        QStringList uids;
        for (qint64 at = 0; at < rows.size(); ++at) {
            if (!rows.at(at).item || !wanted.contains(rows.at(at).item->Title))
                continue;
            uids << rows.at(at).item->UniqueID;
            if (view == QLatin1String("cover flow"))
                flow->SetCurrentItem(flow->ItemAtIndex(at));
        }
        if (view != QLatin1String("cover flow"))
            library->SelectMatchingRecords(uids, {});
        settle();
        QStringList selected;
        for (const LibraryRecordRef& ref : library->GetCurrentItemRefs(true))
            selected << ref.item->Title;
        QCOMPARE(selected, wanted);

        // Item > Bulk Edit..., a Location row typed "Shelf".
        MenuBarMain::Shared()->RefreshMenuEnabling();
        QAction* command = MenuBarMain::Shared()->Item(QStringLiteral("ItemBulkEdit"));
        QVERIFY(command && command->isEnabled());
        command->trigger();
        QPointer<wndBulkEdit> bulk = library->findChild<wndBulkEdit*>();
        QVERIFY(bulk);
        QTRY_VERIFY(bulk->isVisible());
        bulk->AddChangeRow(QStringLiteral("Location"));
        bulk->lstChanges()->setFocus();
        bulk->lstChanges()->EditCell(0, 1);
        QTRY_VERIFY(bulk->lstChanges()->findChild<QLineEdit*>());
        auto* cell = bulk->lstChanges()->findChild<QLineEdit*>();
        cell->setFocus();
        QTest::keyClicks(cell, QStringLiteral("Shelf"));
        QTest::keyClick(cell, Qt::Key_Return);
        QTRY_COMPARE(bulk->lstChanges()->Cell(0, 1), QStringLiteral("Shelf"));

        // Under the dialog: Auto Save's tick, which saves every library window that has a file,
        // or a save in another window.
        if (under == QLatin1String("tick")) {
            QVERIFY(library->AutoSaveDocument());
            QVERIFY2(locationsBySQLite(path).contains(QStringLiteral("AlphaZq=")),
                qPrintable(locationsBySQLite(path).join(QLatin1Char(' '))));
        } else if (other) {
            QVERIFY(save(other, otherField));
        }
        if (under == QLatin1String("borrower editor's Save"))
            QCOMPARE(ann->FirstName, QStringLiteral("Annie"));
        if (under == QLatin1String("new item's editor saved"))
            QCOMPARE(doc.xInventoryItems().size(), 4);
        settle();
        QVERIFY(bulk && bulk->isVisible());
        QCOMPARE(bulk->lstChanges()->Cell(0, 1), QStringLiteral("Shelf"));

        if (end == QLatin1String("library window closed")) {
            QVERIFY(library->close());
        } else {
            bulk->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(bulk));
            if (end == QLatin1String("close box"))
                QVERIFY(bulk->close());
            else
                QTest::mouseClick(
                    end == QLatin1String("Change") ? bulk->btnChange() : bulk->btnCancel(), Qt::LeftButton);
        }
        QTRY_VERIFY(!bulk || !bulk->isVisible());
        if (end != QLatin1String("library window closed"))
            QVERIFY(library->HandleMenuActionQOZ(QStringLiteral("FileSave")));
        QCOMPARE(locationsBySQLite(path), stored);
    }
};

QTEST_MAIN(tst_wndBulkEdit)
#include "tst_wndBulkEdit.moc"

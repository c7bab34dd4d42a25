// Borrowers: defaults, names, the row written and read (pictures included), copies, field keys and
// labels, field values with the document's loans, and quick search.
#include "Database.h"
#include "DatabaseRow.h"
#include "LibraryContents.h"
#include "RowSet.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3DatabaseQOZ.h"
#include "TK3Record.h"
#include "TableDef.h"

#include <QBuffer>
#include <QPainter>
#include <QtTest>

namespace {

QImage testPicture(int width, int height, QColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestBorrowerAccount : public QObject
{
    Q_OBJECT

private:
    // Writes the borrower into a fresh "BorrowerAccounts" table and reads it back.
    static TK3BorrowerAccount roundTrip(const TK3BorrowerAccount& borrower, QByteArray* storedPicture = nullptr)
    {
        TK3DatabaseQOZ db;
        if (!db.SetupDatabase() || !db.WorkingDatabase->insertRow("BorrowerAccounts", borrower.ExportAsDBRecord_Basics()))
            qFatal("could not write the borrower");
        RowSet rows = db.WorkingDatabase->select("SELECT * FROM BorrowerAccounts");
        if (storedPicture)
            *storedPicture = rows.blob("UserIcon");
        return TK3BorrowerAccount(db, rows);
    }

private slots:
    void defaults()
    {
        const TK3BorrowerAccount borrower;
        QVERIFY(borrower.FirstName.isEmpty());
        QVERIFY(borrower.UniqueID.isEmpty());
        QCOMPARE(borrower.PaidCredits, 0.0);
        QVERIFY(borrower.UserIcon().isNull());
        QCOMPARE(borrower.ItemsSortColumn, -1);
        QCOMPARE(borrower.ItemsSortDirection, 1);
        QCOMPARE(borrower.Legacy_UniqueID, -1);
    }

    void fullName_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("full");
        QTest::newRow("both") << "Ann" << "Lee" << "Ann Lee";
        QTest::newRow("last only") << "" << "Lee" << "Lee";
        QTest::newRow("first only") << "Ann" << "" << "Ann";
        QTest::newRow("none") << "" << "" << "unnamed borrower";
        QTest::newRow("blank first name") << " " << "Lee" << "  Lee";
        QTest::newRow("trailing blank kept") << "Ann " << "Lee" << "Ann  Lee";
    }
    void fullName()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, full);
        TK3BorrowerAccount borrower;
        borrower.FirstName = first;
        borrower.LastName = last;
        QCOMPARE(borrower.GetFullName(), full);
    }

    void readRow_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("sortColumn");
        QTest::addColumn<qint64>("sortDirection");
        QTest::addColumn<QString>("city");
        QTest::addColumn<double>("credits");
        QTest::newRow("direction 2 reads none") << "SELECT 2 AS ItemsSortDirection" << qint64(-1) << qint64(0) << ""
                                                << 0.0;
        QTest::newRow("direction NULL reads none") << "SELECT NULL AS ItemsSortDirection" << qint64(-1) << qint64(0)
                                                   << "" << 0.0;
        QTest::newRow("descending") << "SELECT -1 AS ItemsSortDirection, 3 AS ItemsSortColumn" << qint64(3)
                                    << qint64(-1) << "" << 0.0;
        QTest::newRow("no sort columns keep defaults") << "SELECT 'Oslo' AS City" << qint64(-1) << qint64(1) << "Oslo"
                                                       << 0.0;
        QTest::newRow("NULL sort column reads 0") << "SELECT NULL AS ItemsSortColumn" << qint64(0) << qint64(1) << ""
                                                  << 0.0;
        QTest::newRow("NULLs") << "SELECT NULL AS City, NULL AS PaidCredits, NULL AS UserIcon" << qint64(-1)
                               << qint64(1) << "" << 0.0;
        QTest::newRow("any order, extra columns, case")
            << "SELECT 12.5 AS paidcredits, 7 AS RawID, 'x' AS Unknown, 'Bergen' AS CITY" << qint64(-1) << qint64(1)
            << "Bergen" << 12.5;
    }
    void readRow()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, sortColumn);
        QFETCH(qint64, sortDirection);
        QFETCH(QString, city);
        QFETCH(double, credits);
        TK3DatabaseQOZ db;
        RowSet rows = db.WorkingDatabase->select(sql);
        const TK3BorrowerAccount borrower(db, rows);
        QCOMPARE(borrower.ItemsSortColumn, sortColumn);
        QCOMPARE(borrower.ItemsSortDirection, sortDirection);
        QCOMPARE(borrower.City, city);
        QCOMPARE(borrower.PaidCredits, credits);
        QVERIFY(borrower.UserIcon().isNull());
        QCOMPARE(borrower.Legacy_UniqueID, -1);
    }

    void roundTripsEveryField_data()
    {
        QTest::addColumn<qint64>("direction");
        QTest::newRow("ascending") << qint64(1);
        QTest::newRow("descending") << qint64(-1);
        QTest::newRow("none") << qint64(0);
    }
    void roundTripsEveryField()
    {
        QFETCH(qint64, direction);
        TK3BorrowerAccount borrower;
        borrower.AddressBookUID = QStringLiteral("ab:1");
        borrower.AddressLine1 = QStringLiteral("1 O'Neil \"Quoted\" St");
        borrower.AddressLine2 = QString();
        borrower.City = QStringLiteral("Zürich");
        borrower.Country = QStringLiteral("日本");
        borrower.EMailAddress = QStringLiteral("ann@example.org");
        borrower.FirstName = QStringLiteral("Анна");
        borrower.LastName = QStringLiteral("Lee");
        borrower.Notes = QStringLiteral("line one\r\nline two");
        borrower.PaidCredits = -7.25;
        borrower.PhoneNumber = QStringLiteral("+47 123");
        borrower.State = QStringLiteral("ΑΘ");
        borrower.UniqueID = QStringLiteral("B-1");
        borrower.ZipCode = QStringLiteral("0001");
        borrower.ItemsSortColumn = 4;
        borrower.ItemsSortDirection = direction;
        borrower.Legacy_UniqueID = 33;
        borrower.SetUserIcon(testPicture(50, 100));

        const TK3BorrowerAccount back = roundTrip(borrower);
        QCOMPARE(back.AddressBookUID, borrower.AddressBookUID);
        QCOMPARE(back.AddressLine1, borrower.AddressLine1);
        QCOMPARE(back.AddressLine2, QString());
        QCOMPARE(back.City, borrower.City);
        QCOMPARE(back.Country, borrower.Country);
        QCOMPARE(back.EMailAddress, borrower.EMailAddress);
        QCOMPARE(back.FirstName, borrower.FirstName);
        QCOMPARE(back.LastName, borrower.LastName);
        QCOMPARE(back.Notes, borrower.Notes);
        QCOMPARE(back.PaidCredits, borrower.PaidCredits);
        QCOMPARE(back.PhoneNumber, borrower.PhoneNumber);
        QCOMPARE(back.State, borrower.State);
        QCOMPARE(back.UniqueID, borrower.UniqueID);
        QCOMPARE(back.ZipCode, borrower.ZipCode);
        QCOMPARE(back.ItemsSortColumn, 4);
        QCOMPARE(back.ItemsSortDirection, direction);
        QCOMPARE(back.Legacy_UniqueID, -1);
        QCOMPARE(back.UserIcon().size(), QSize(50, 100));
        QCOMPARE(back.UserIcon().pixelColor(10, 10), QColor(Qt::red));
    }

    void oddDirectionIsWrittenAsNone()
    {
        TK3BorrowerAccount borrower;
        borrower.ItemsSortDirection = 5;
        QCOMPARE(borrower.ExportAsDBRecord_Basics().column("ItemsSortDirection").toLongLong(), 0);
        QVERIFY(!borrower.ExportAsDBRecord_Basics().hasColumn("RawID"));
        QCOMPARE(roundTrip(borrower).ItemsSortDirection, 0);
    }

    void pictureBytesKeptWhileUnchanged()
    {
        // A JPEG read from a document is saved as the same bytes, so no save degrades it.
        const QByteArray jpeg = encoded(testPicture(40, 30, QColor(10, 120, 200)), "JPG");
        QVERIFY(!jpeg.isEmpty());
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        DatabaseRow row;
        row.setText("UniqueID", "B-2");
        row.setBlob("UserIcon", jpeg);
        QVERIFY(db.WorkingDatabase->insertRow("BorrowerAccounts", row));
        RowSet rows = db.WorkingDatabase->select("SELECT * FROM BorrowerAccounts");
        TK3BorrowerAccount borrower(db, rows);
        QCOMPARE(borrower.UserIcon().size(), QSize(40, 30));

        QByteArray stored;
        TK3BorrowerAccount again = roundTrip(borrower, &stored);
        QCOMPARE(stored, jpeg);
        // A copy has the same pixels, so it keeps the bytes too.
        roundTrip(TK3BorrowerAccount(&borrower), &stored);
        QCOMPARE(stored, jpeg);

        // A changed picture is written losslessly as PNG.
        {
            QImage painted = again.UserIcon();
            QPainter(&painted).fillRect(0, 0, 5, 5, Qt::green);
            again.SetUserIcon(painted);
        }
        const TK3BorrowerAccount changed = roundTrip(again, &stored);
        QVERIFY(stored.startsWith("\x89PNG"));
        QCOMPARE(changed.UserIcon().pixelColor(1, 1), QColor(Qt::green));

        // A new picture is written as PNG.
        again.SetUserIcon(testPicture(3, 3));
        roundTrip(again, &stored);
        QVERIFY(stored.startsWith("\x89PNG"));
    }

    void unreadablePictureIsNone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a picture") << QByteArray("not a picture at all");
        QTest::newRow("truncated PNG") << encoded(testPicture(64, 64), "PNG").left(40);
        QTest::newRow("empty") << QByteArray("");
    }
    void unreadablePictureIsNone()
    {
        QFETCH(QByteArray, bytes);
        TK3DatabaseQOZ db;
        QVERIFY(db.SetupDatabase());
        DatabaseRow row;
        row.setText("FirstName", "Ann");
        row.setBlob("UserIcon", bytes);
        QVERIFY(db.WorkingDatabase->insertRow("BorrowerAccounts", row));
        RowSet rows = db.WorkingDatabase->select("SELECT * FROM BorrowerAccounts");
        const TK3BorrowerAccount borrower(db, rows);
        QVERIFY(borrower.UserIcon().isNull());
        QCOMPARE(borrower.FirstName, QStringLiteral("Ann"));
        // The bytes are not lost: written back unchanged, also from a copy.
        QByteArray stored = "x";
        roundTrip(borrower, &stored);
        QCOMPARE(stored, bytes);
        const TK3BorrowerAccount copy(borrower);
        stored = "x";
        roundTrip(copy, &stored);
        QCOMPARE(stored, bytes);
        // Removed on purpose, they go.
        TK3BorrowerAccount removed(borrower);
        removed.RemoveUserIcon();
        stored = "x";
        roundTrip(removed, &stored);
        QVERIFY(stored.isEmpty());
    }

    void copies()
    {
        TK3BorrowerAccount source;
        source.FirstName = QStringLiteral("Ann");
        source.UniqueID = QStringLiteral("B-9");
        source.Legacy_UniqueID = 4;
        source.SetUserIcon(testPicture(8, 8));
        TK3BorrowerAccount copy(&source);
        QCOMPARE(copy.UniqueID, source.UniqueID);
        QCOMPARE(copy.FirstName, source.FirstName);
        QCOMPARE(copy.Legacy_UniqueID, -1);
        {
            QImage painted = copy.UserIcon();
            QPainter(&painted).fillRect(0, 0, 8, 8, Qt::blue);
            copy.SetUserIcon(painted);
        }
        QCOMPARE(source.UserIcon().pixelColor(1, 1), QColor(Qt::red));
        copy.FirstName = QStringLiteral("Bo");
        QCOMPARE(source.FirstName, QStringLiteral("Ann"));

        const TK3BorrowerAccount fromNone(static_cast<const TK3BorrowerAccount*>(nullptr));
        QVERIFY(fromNone.UniqueID.isEmpty());
        QCOMPARE(fromNone.ItemsSortColumn, -1);
    }

    void tableDefinition()
    {
        TK3DatabaseQOZ db;
        const std::shared_ptr<TableDef> def = TK3BorrowerAccount::ExportAsDBSpec(db);
        QStringList names;
        for (const auto& column : def->Columns)
            names << column->Name + QLatin1Char(' ') + column->DataType;
        QCOMPARE(names, (QStringList{"RawID INTEGER PRIMARY KEY", "UniqueID TEXT", "AddressBookUID TEXT",
                                     "AddressLine1 TEXT", "AddressLine2 TEXT", "City TEXT", "Country TEXT",
                                     "EMailAddress TEXT", "FirstName TEXT", "ItemsSortColumn INTEGER",
                                     "ItemsSortDirection INTEGER", "LastName TEXT", "Notes TEXT",
                                     "PaidCredits DOUBLE", "PhoneNumber TEXT", "State TEXT", "UserIcon PICTURE",
                                     "ZipCode TEXT"}));
        QCOMPARE(def->IndexedColumns, QStringList{"RawID"});
    }

    void dataProviders()
    {
        const QStringList user = {"AddressLine1", "AddressLine2", "City",        "Country", "EMailAddress", "FirstName",
                                  "LastName",     "Notes",        "PaidCredits", "PhoneNumber", "State", "ZipCode"};
        QCOMPARE(TK3BorrowerAccount::GetAllDataProviders(false, true, false), user);
        QCOMPARE(TK3BorrowerAccount::GetAllDataProviders(true, true, true), user);
        const QStringList searchable = TK3BorrowerAccount::GetAllDataProviders(true, false, true);
        QCOMPARE(searchable.size(), 15);
        QCOMPARE(TK3BorrowerAccount::GetAllDataProviders(false, false, true), searchable);
        QCOMPARE(TK3BorrowerAccount::GetAllDataProviders(true, false, false), searchable);
        const QStringList all = TK3BorrowerAccount::GetAllDataProviders(false, false, false);
        QCOMPARE(all.size(), 20);
        QCOMPARE(all.indexOf("AddressBookUID") + 1, all.indexOf("AddressLine1"));
        QCOMPARE(all.indexOf("ItemsSortColumn") + 1, all.indexOf("ItemsSortDirection"));
        QVERIFY(all.indexOf("kAbsValFieldBorrowCount") < all.indexOf("kAbsValFieldBorrowedItems"));
        QVERIFY(all.indexOf("kAbsValFieldBorrowedItems") < all.indexOf("kAbsValFieldFullName"));

        QCOMPARE(TK3BorrowerAccount::DataProvider2English("kAbsValFieldFullName"), QStringLiteral("Full Name"));
        QCOMPARE(TK3BorrowerAccount::DataProvider2English("EMailAddress"), QStringLiteral("E-Mail Address"));
        QCOMPARE(TK3BorrowerAccount::DataProvider2English("UniqueID"), QStringLiteral("UniqueID"));
        QCOMPARE(TK3BorrowerAccount::DataProvider2English("Legacy_UniqueID"), QStringLiteral("Legacy_UniqueID"));
        QCOMPARE(TK3BorrowerAccount::DataProvider2English(""), QString());

        QVERIFY(TK3BorrowerAccount::DataProviders2SortedEnglish({}).isEmpty());
        const Dictionary three = TK3BorrowerAccount::DataProviders2SortedEnglish({"ZipCode", "AddressBookUID", "AddressLine1"});
        QCOMPARE(three.keyTexts(), (QStringList{"AddressLine1", "AddressBookUID", "ZipCode"}));
        QCOMPARE(three.valueAt(0).toString(), QStringLiteral("Address Line 1"));
        QCOMPARE(three.valueAt(2).toString(), QStringLiteral("Zip Code"));
        QCOMPARE(TK3BorrowerAccount::DataProviders2SortedEnglish({"City", "City"}).count(), 1);
        QStringList labels;
        const Dictionary menu = TK3BorrowerAccount::DataProviders2SortedEnglish(searchable);
        for (qsizetype i = 0; i < menu.count(); ++i)
            labels << menu.valueAt(i).toString();
        QCOMPARE(labels, (QStringList{"Address Line 1", "Address Line 2", "Borrow Count", "Borrowed Items", "City",
                                      "Country", "E-Mail Address", "First Name", "Full Name", "Last Name", "Notes",
                                      "Paid Credits", "Phone Number", "State", "Zip Code"}));
        Dictionary changed = TK3BorrowerAccount::DataProviderAsEnglish_Dict();
        changed.insert("City", "Town");
        QCOMPARE(TK3BorrowerAccount::DataProvider2English("City"), QStringLiteral("City"));
    }

    void plainFieldValues()
    {
        TK3BorrowerAccount borrower;
        borrower.FirstName = QStringLiteral("Ann");
        borrower.LastName = QStringLiteral("Lee");
        borrower.Notes = QStringLiteral("one\r\ntwo\rthree\nfour");
        borrower.PaidCredits = 12.5;
        borrower.UniqueID = QStringLiteral("B-1");

        TK3FieldValue first = borrower.GetDataProviderValueAsClass(true, nullptr, "firstname");
        QCOMPARE(first.DataProvider, QStringLiteral("firstname"));
        QCOMPARE(first.DisplayValue, QStringLiteral("Ann"));
        QCOMPARE(first.SortValue, QVariant(QStringLiteral("Ann")));
        QCOMPARE(first.RawValue, QVariant(QStringLiteral("Ann")));
        QCOMPARE(first.VariantType, 0);

        const TK3FieldValue notes = borrower.GetDataProviderValueAsClass(true, nullptr, "Notes");
        QCOMPARE(notes.DisplayValue, QStringLiteral("one two three four"));
        QCOMPARE(notes.SortValue.toString(), borrower.Notes);
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(false, nullptr, "Notes"), borrower.Notes);

        for (const auto& [amount, text] : {std::pair{20.0, "20"}, {12.5, "12.5"}, {-7.25, "-7.25"}}) {
            borrower.PaidCredits = amount;
            const TK3FieldValue credits = borrower.GetDataProviderValueAsClass(true, nullptr, "PaidCredits");
            QCOMPARE(credits.DisplayValue, QString::fromLatin1(text));
            QCOMPARE(credits.SortValue.typeId(), QMetaType::Double);
            QCOMPARE(credits.SortValue.toDouble(), amount);
        }
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, nullptr, "kAbsValFieldFullName"), QStringLiteral("Ann Lee"));

        for (const char* key : {"UniqueID", "UserIcon", "AddressBookUID", "ItemsSortColumn", "no such key"}) {
            const TK3FieldValue value = borrower.GetDataProviderValueAsClass(true, nullptr, key);
            QCOMPARE(value.DataProvider, QString::fromLatin1(key));
            QVERIFY(value.DisplayValue.isEmpty());
            QVERIFY(!value.SortValue.isValid());
            QVERIFY(!value.RawValue.isValid());
        }
    }

    void loanFieldValues()
    {
        LibraryContents library;
        auto item = [&library](const QString& id, const QString& title) {
            auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
            record->UniqueID = id;
            record->Title = title;
            library.AddItem(record);
            return record;
        };
        auto lend = [&library](const QString& borrower, const QString& itemID, bool returned = false) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->ParentBorrowerUID = borrower;
            loan->ParentItemUID = itemID;
            loan->DateBorrowed = QDateTime::currentDateTime();
            if (returned)
                loan->DateReturned = QDateTime::currentDateTime();
            library.AddBorrowRecord(loan);
            return loan;
        };
        item("i-zebra", "Zebra");
        item("i-apple", "The Apple Tree");
        item("i-lines", "Two\nLines");
        item("i-other", "Other");
        lend("B-1", "i-zebra");
        lend("b-1", "I-APPLE"); // IDs compare without letter case
        lend("B-1", "i-other", true);
        lend("B-2", "i-lines");
        lend("B-1", "i-missing");

        TK3BorrowerAccount borrower;
        borrower.UniqueID = QStringLiteral("B-1");
        const TK3FieldValue noLibrary = borrower.GetDataProviderValueAsClass(true, nullptr, "kAbsValFieldBorrowCount");
        QVERIFY(noLibrary.DisplayValue.isEmpty());
        QVERIFY(!noLibrary.SortValue.isValid());
        QVERIFY(!noLibrary.RawValue.isValid());

        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowCount"), QStringLiteral("2"));
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowedItems"),
                 QStringLiteral("Apple Tree, The, Zebra"));

        TK3BorrowerAccount second;
        second.UniqueID = QStringLiteral("B-2");
        QCOMPARE(second.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowedItems"),
                 QStringLiteral("Two Lines"));
        item("i-empty", "");
        lend("B-2", "i-empty");
        QCOMPARE(second.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowedItems"),
                 QStringLiteral("Two Lines, unnamed book"));

        TK3BorrowerAccount nobody;
        nobody.UniqueID = QStringLiteral("B-3");
        QCOMPARE(nobody.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowCount"), QStringLiteral("0"));
        QVERIFY(nobody.GetDataProviderValueAsDisplay(true, &library, "kAbsValFieldBorrowedItems").isEmpty());

        // The text of an item that the borrower has on loan is not searched.
        QVERIFY(!borrower.ContainsString("Zebra"));
    }

    void borrowCountSortsAsNumber()
    {
        // A borrower with 10 loans sorts after one with 9, not before it as the text "10" would.
        LibraryContents library;
        auto record = std::make_shared<TK3Record>(TK3Record::KindBook);
        record->UniqueID = QStringLiteral("i");
        library.AddItem(record);
        for (int i = 0; i < 19; ++i) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->ParentBorrowerUID = i < 10 ? QStringLiteral("ten") : QStringLiteral("nine");
            loan->ParentItemUID = QStringLiteral("i");
            library.AddBorrowRecord(loan);
        }
        TK3BorrowerAccount ten, nine;
        ten.UniqueID = QStringLiteral("ten");
        nine.UniqueID = QStringLiteral("nine");
        const TK3FieldValue a = ten.GetDataProviderValueAsClass(true, &library, "kAbsValFieldBorrowCount");
        const TK3FieldValue b = nine.GetDataProviderValueAsClass(true, &library, "kAbsValFieldBorrowCount");
        QCOMPARE(a.DisplayValue, QStringLiteral("10"));
        QCOMPARE(b.DisplayValue, QStringLiteral("9"));
        QCOMPARE(a.SortValue.typeId(), QMetaType::LongLong);
        QCOMPARE(QVariant::compare(a.SortValue, b.SortValue), QPartialOrdering::Greater);
    }

    void quickSearch()
    {
        TK3BorrowerAccount borrower;
        borrower.FirstName = QStringLiteral("Ann");
        borrower.LastName = QStringLiteral("Smith");
        QVERIFY(borrower.ContainsString("smith"));
        QVERIFY(borrower.ContainsString("Ann Smith"));
        QVERIFY(!borrower.ContainsString("Ann  Smith"));
        QVERIFY(!borrower.ContainsString("unnamed"));
        const TK3BorrowerAccount nameless;
        QVERIFY(nameless.ContainsString("unnamed"));
    }
};

QTEST_MAIN(TestBorrowerAccount)
#include "tst_borroweraccount.moc"

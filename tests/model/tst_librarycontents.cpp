// The document's contents: its indexes of items by ID and of open loans by borrower follow every
// change made through them.
#include "LibraryContents.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "TK3Record.h"

#include <QtTest>

class TestLibraryContents : public QObject
{
    Q_OBJECT

private:
    static LibraryContents::ItemPtr item(const QString& id, const QString& title = QString())
    {
        auto record = std::make_shared<TK3Record>(TK3Record::KindMovie);
        record->UniqueID = id;
        record->Title = title;
        return record;
    }
    static LibraryContents::LoanPtr loan(const QString& borrower, const QString& itemID)
    {
        auto record = std::make_shared<TK3BorrowRecord>();
        record->ParentBorrowerUID = borrower;
        record->ParentItemUID = itemID;
        return record;
    }

private slots:
    void itemsByID()
    {
        LibraryContents contents;
        auto first = item("A", "first");
        auto later = item("a", "later");
        contents.SetItems({first, item("B"), later});
        // Of two items with one ID (letter case ignored) the later one counts.
        QCOMPARE(contents.ItemWithID("A"), later);
        QVERIFY(contents.RemoveItem(later));
        QCOMPARE(contents.ItemWithID("a"), first);
        QVERIFY(!contents.RemoveItem(later));
        QVERIFY(!contents.ItemWithID("missing"));

        auto added = item("C");
        contents.AddItem(added);
        QCOMPARE(contents.ItemWithID("c"), added);
        added->UniqueID = QStringLiteral("D");
        contents.ItemIDChanged(added);
        QVERIFY(!contents.ItemWithID("C"));
        QCOMPARE(contents.ItemWithID("D"), added);

        QCOMPARE(contents.RemoveItems([](const LibraryContents::ItemPtr& i) { return i->UniqueID != "B"; }), 2);
        QVERIFY(!contents.ItemWithID("A"));
        QVERIFY(!contents.ItemWithID("D"));
        QVERIFY(contents.ItemWithID("B"));
    }

    // An item's key is the document's own text for it, made once: an upper-case ID is not folded
    // anew for each index beside the document's; an ID changed in place, or an item the document
    // does not hold, gets its key as KeyFor makes it.
    void itemKeyIsSharedWithTheIndex_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("folded") << QStringLiteral("b98a469d-4347");
        QTest::newRow("upper case") << QStringLiteral("9E3779B8-4C0A");
        QTest::newRow("accented") << QStringLiteral("ÉTÉ-1");
    }
    void itemKeyIsSharedWithTheIndex()
    {
        QFETCH(QString, id);
        LibraryContents contents;
        auto held = item(id);
        contents.SetItems({item("other"), held});
        const QString key = contents.ItemKey(*held);
        QCOMPARE(key, LibraryContents::KeyFor(id));
        QCOMPARE(contents.ItemKey(*held).constData(), key.constData());

        held->UniqueID = QStringLiteral("New-") + id;
        QCOMPARE(contents.ItemKey(*held), LibraryContents::KeyFor(held->UniqueID));
        contents.ItemIDChanged(held);
        QCOMPARE(contents.ItemKey(*held).constData(), contents.ItemKey(*held).constData());
        QCOMPARE(contents.ItemKey(*item(id)), LibraryContents::KeyFor(id));
    }

    // Items that share an ID (letter case ignored): the last one in list order is found, and
    // removing one leads to the last one still held; the same whether the index folds the IDs
    // itself or is given them folded, as a document read gives them.
    void itemOfSharedID_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QList<int>>("removed"); // positions in ids, removed in this order
        QTest::addColumn<int>("found");          // position in ids of the item found for "x"; -1: none
        QTest::addColumn<bool>("unique");
        QTest::newRow("one item") << QStringList{"x", "y"} << QList<int>{} << 0 << true;
        QTest::newRow("three: the last") << QStringList{"x", "y", "X", "x"} << QList<int>{} << 3 << false;
        QTest::newRow("last removed") << QStringList{"x", "y", "X", "x"} << QList<int>{3} << 2 << false;
        QTest::newRow("middle removed") << QStringList{"x", "y", "X", "x"} << QList<int>{2} << 3 << false;
        QTest::newRow("first left alone") << QStringList{"x", "y", "X", "x"} << QList<int>{3, 2} << 0 << true;
        QTest::newRow("every one removed") << QStringList{"X", "y", "x"} << QList<int>{0, 2} << -1 << true;
    }
    void itemOfSharedID()
    {
        QFETCH(QStringList, ids);
        QFETCH(QList<int>, removed);
        QFETCH(int, found);
        QFETCH(bool, unique);
        for (const bool folded : {false, true}) {
            QList<LibraryContents::ItemPtr> items;
            QList<QString> keys;
            for (const QString& id : std::as_const(ids)) {
                items.append(item(id));
                keys.append(id.toCaseFolded());
            }
            LibraryContents contents;
            if (folded)
                contents.SetItems(items, keys);
            else
                contents.SetItems(items);
            for (const int at : std::as_const(removed))
                QVERIFY(contents.RemoveItem(items.at(at)));
            QCOMPARE(contents.ItemWithID("X"), found < 0 ? nullptr : items.at(found));
            QCOMPARE(contents.ItemWithID("Y"), items.at(ids.indexOf("y")));
            QCOMPARE(contents.ItemIDsUnique(), unique);
            // An ID moved to the shared one: the last in list order still counts.
            const LibraryContents::ItemPtr y = items.at(ids.indexOf("y"));
            contents.ChangeItemID(y, QStringLiteral("x"));
            const auto held = contents.xInventoryItems();
            LibraryContents::ItemPtr last;
            for (const auto& candidate : held) {
                if (candidate->UniqueID.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
                    last = candidate;
            }
            QCOMPARE(contents.ItemWithID("x"), last);
            QVERIFY(!contents.ItemWithID("y"));
        }
    }

    void openLoansByBorrower()
    {
        LibraryContents contents;
        auto a = loan("B-1", "i1");
        auto b = loan("b-1", "i2");
        auto other = loan("B-2", "i3");
        contents.SetBorrowRecords({a, b, other});
        QCOMPARE(contents.OpenLoansOfBorrower("B-1").size(), 2);

        // Returned in place: left out at once, and dropped from the index when reported.
        a->DateReturned = QDateTime::currentDateTime();
        QCOMPARE(contents.OpenLoansOfBorrower("B-1"), QList<LibraryContents::LoanPtr>{b});
        contents.BorrowRecordChanged(a);
        QCOMPARE(contents.OpenLoansOfBorrower("B-1").size(), 1);

        // Reassigned to another borrower, then back open.
        b->ParentBorrowerUID = QStringLiteral("B-2");
        contents.BorrowRecordChanged(b);
        QVERIFY(contents.OpenLoansOfBorrower("B-1").isEmpty());
        QCOMPARE(contents.OpenLoansOfBorrower("B-2").size(), 2);
        a->DateReturned = QDateTime();
        contents.BorrowRecordChanged(a);
        QCOMPARE(contents.OpenLoansOfBorrower("B-1"), QList<LibraryContents::LoanPtr>{a});

        QVERIFY(contents.RemoveBorrowRecord(other));
        QCOMPARE(contents.OpenLoansOfBorrower("B-2"), QList<LibraryContents::LoanPtr>{b});
        auto added = loan("B-3", "i4");
        contents.AddBorrowRecord(added);
        QCOMPARE(contents.OpenLoansOfBorrower("b-3"), QList<LibraryContents::LoanPtr>{added});
        QCOMPARE(contents.xBorrowRecords().size(), 3);
    }

    // Every loan of an item, returned ones too, in list order, following adds, removals and a
    // loan moved to another item in place.
    void loansByItem()
    {
        LibraryContents contents;
        auto first = loan("B-1", "i1");
        auto other = loan("B-1", "i2");
        auto second = loan("B-2", "I1");
        second->DateReturned = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
        contents.SetBorrowRecords({first, other, second});
        using Loans = QList<LibraryContents::LoanPtr>;
        QCOMPARE(contents.LoansOfItem("i1"), (Loans{first, second}));
        QVERIFY(contents.LoansOfItem("i9").isEmpty());

        auto added = loan("B-3", "i1");
        contents.AddBorrowRecord(added);
        QCOMPARE(contents.LoansOfItem("I1"), (Loans{first, second, added}));
        QVERIFY(contents.RemoveBorrowRecord(first));
        QCOMPARE(contents.LoansOfItem("i1"), (Loans{second, added}));

        other->ParentItemUID = QStringLiteral("i1");
        added->ParentItemUID = QStringLiteral("i2");
        QCOMPARE(contents.LoansOfItem("i1"), Loans{second}); // left out at once
        contents.RecordIDsChanged();
        QCOMPARE(contents.LoansOfItem("i1"), (Loans{other, second}));
        QCOMPARE(contents.LoansOfItem("i2"), Loans{added});
    }

    void loanOperationsKeepCountsRight()
    {
        LibraryContents contents;
        TK3BorrowerAccount first;
        first.UniqueID = QStringLiteral("B-1");
        TK3BorrowerAccount second;
        second.UniqueID = QStringLiteral("B-2");
        contents.AddItem(item("i1", "Film"));
        contents.AddItem(item("i2", "Book"));
        auto lent = loan("B-1", "i1");
        contents.AddBorrowRecord(lent);
        contents.AddBorrowRecord(loan("B-1", "i2"));
        const auto count = [&](const TK3BorrowerAccount& b) {
            return b.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowCount");
        };
        QCOMPARE(count(first), QStringLiteral("2"));

        contents.ReturnBorrowRecord(lent, QDateTime(QDate(2025, 3, 1), QTime(10, 0)), QStringLiteral("fine"));
        QCOMPARE(lent->NotesReturned, QStringLiteral("fine"));
        QCOMPARE(count(first), QStringLiteral("1"));
        contents.ReopenBorrowRecord(lent);
        QVERIFY(!lent->DateReturned.isValid());
        QCOMPARE(count(first), QStringLiteral("2"));
        QCOMPARE(contents.OpenLoansOfBorrower("b-1").size(), 2);

        contents.ReassignBorrowRecord(lent, QStringLiteral("B-2"));
        QCOMPARE(count(first), QStringLiteral("1"));
        QCOMPARE(count(second), QStringLiteral("1"));
        QCOMPARE(second.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowedItems"), QStringLiteral("Film"));

        // The item's new ID: the loan that names the old one no longer finds it.
        auto film = contents.ItemWithID("i1");
        contents.ChangeItemID(film, QStringLiteral("i9"));
        QCOMPARE(contents.ItemWithID("I9"), film);
        QVERIFY(!contents.ItemWithID("i1"));
        QCOMPARE(count(second), QStringLiteral("0"));
    }

    void borrowerFieldsFollowChanges()
    {
        LibraryContents contents;
        TK3BorrowerAccount borrower;
        borrower.UniqueID = QStringLiteral("B-1");
        auto lent = loan("B-1", "i1");
        contents.AddBorrowRecord(lent);
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowCount"), QStringLiteral("0"));
        contents.AddItem(item("i1", "Film"));
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowCount"), QStringLiteral("1"));
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowedItems"),
                 QStringLiteral("Film"));
        lent->DateReturned = QDateTime::currentDateTime();
        contents.BorrowRecordChanged(lent);
        QCOMPARE(borrower.GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowCount"), QStringLiteral("0"));
    }

    void borrowersByID()
    {
        LibraryContents contents;
        auto one = std::make_shared<TK3BorrowerAccount>();
        one->UniqueID = QStringLiteral("X");
        auto two = std::make_shared<TK3BorrowerAccount>();
        two->UniqueID = QStringLiteral("x");
        contents.SetBorrowers({one, two});
        QCOMPARE(contents.ReturnBorrowerArrayPosFromUID("X"), 1);
        QCOMPARE(contents.ReturnBorrowerArrayPosFromUID("Y"), -1);
        QVERIFY(contents.RemoveBorrower(two));
        QCOMPARE(contents.ReturnBorrowerArrayPosFromUID("X"), 0);
    }
};

QTEST_MAIN(TestLibraryContents)
#include "tst_librarycontents.moc"

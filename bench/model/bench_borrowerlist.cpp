// The borrower list on a large library: 100,000 items, 10,000 loans (a third of them returned) and
// 1,000 borrowers. Measures filling every row's loan columns (count and borrowed titles) as the
// list does, and building the document's indexes after a load.
#include "GlobalMethods.h"
#include "LibraryContents.h"
#include "TK3BorrowerAccount.h"
#include "TK3BorrowRecord.h"
#include "TK3Record.h"

#include <QtTest>

class BenchBorrowerList : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    static constexpr int kLoans = 10000;
    static constexpr int kBorrowers = 1000;

    QList<LibraryContents::ItemPtr> items;
    QList<LibraryContents::LoanPtr> loans;
    QList<LibraryContents::BorrowerPtr> borrowers;

private slots:
    void initTestCase()
    {
        items.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            auto item = std::make_shared<TK3Record>(TK3Record::KindBook);
            item->UniqueID = QStringLiteral("ITEM-%1").arg(i);
            item->Title = QStringLiteral("Title %1").arg((i * 7919) % kItems);
            items.append(item);
        }
        for (int b = 0; b < kBorrowers; ++b) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QStringLiteral("BORROWER-%1").arg(b);
            borrower->FirstName = QStringLiteral("First%1").arg(b);
            borrower->LastName = QStringLiteral("Last%1").arg(b);
            borrowers.append(borrower);
        }
        for (int l = 0; l < kLoans; ++l) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->ParentBorrowerUID = QStringLiteral("BORROWER-%1").arg((l * 31) % kBorrowers);
            loan->ParentItemUID = QStringLiteral("ITEM-%1").arg((l * 104729) % kItems);
            loan->DateBorrowed = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
            if (l % 3 == 0)
                loan->DateReturned = QDateTime(QDate(2024, 2, 1), QTime(12, 0));
            loans.append(loan);
        }
    }

    void buildIndexes()
    {
        QBENCHMARK {
            LibraryContents contents;
            contents.SetItems(items);
            contents.SetBorrowRecords(loans);
        }
    }

    void fillBorrowerList()
    {
        LibraryContents contents;
        contents.SetItems(items);
        contents.SetBorrowRecords(loans);
        contents.SetBorrowers(borrowers);
        qint64 total = 0;
        QBENCHMARK {
            total = 0;
            for (const auto& borrower : contents.xBorrowers()) {
                total += borrower->GetDataProviderValueAsClass(true, &contents, "kAbsValFieldBorrowCount")
                             .SortValue.toLongLong();
                total += borrower->GetDataProviderValueAsDisplay(true, &contents, "kAbsValFieldBorrowedItems").size();
            }
        }
        QVERIFY(total > 0);
    }
};

// Local times are converted as the program converts them: with the zone file named once in TZ
// (set before main, so before anything reads the zone).
[[maybe_unused]] static const bool kLocalTimeZonePinned = (GlobalMethods::PinLocalTimeZone(), true);

QTEST_MAIN(BenchBorrowerList)
#include "bench_borrowerlist.moc"

// The lending windows on a large library: 100,000 realistic items (STACKHAVEN_BENCH_PROFILE=
// collector for the heavier shape), 1,000 borrowers and 10,000 loans, a third of them returned.
// Measures a reload of the loans list that lists every loan, opening the check-out and the return
// window on 1,000 items, and lending and returning those 1,000 items. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/lending_bench_lending
#include "../model/RealisticLibrary.h"

#include "CoreBasicUI.h"
#include "LendingBenchHost.h"
#include "LibraryDocument.h"
#include "SidebarListbox.h"
#include "TK3BorrowRecord.h"
#include "TK3BorrowerAccount.h"
#include "ccBorrowRecordList.h"
#include "wndConfirmBorrow.h"
#include "wndConfirmReturnMultipleItems.h"

#include <QApplication>
#include <QtTest>

class BenchLending : public QObject
{
    Q_OBJECT

private:
    static constexpr int kItems = 100000;
    static constexpr int kLoans = 10000;
    static constexpr int kBorrowers = 1000;
    static constexpr int kChosen = 1000;
    LendingBenchHost host;
    QStringList chosen;

private slots:
    void initTestCase()
    {
        CoreBasicUI::SetMsgBoxPresenter([](const CoreBasicUI::MsgBoxMessage& m) { qWarning() << m.headline; });
        QVERIFY(host.doc.LoadFile(FolderItem()));
        const auto items = RealisticLibrary::make(kItems, RealisticLibrary::profileFromEnvironment());
        host.doc.SetItems(items);
        QList<LibraryContents::BorrowerPtr> borrowers;
        for (int b = 0; b < kBorrowers; ++b) {
            auto borrower = std::make_shared<TK3BorrowerAccount>();
            borrower->UniqueID = QStringLiteral("BORROWER-%1").arg(b);
            borrower->FirstName = RealisticLibrary::names().at(b % RealisticLibrary::names().size()).section(' ', 0, 0);
            borrower->LastName = QStringLiteral("Reader %1").arg(b);
            borrowers.append(borrower);
        }
        host.doc.SetBorrowers(borrowers);
        QList<LibraryContents::LoanPtr> loans;
        for (int l = 0; l < kLoans; ++l) {
            auto loan = std::make_shared<TK3BorrowRecord>();
            loan->UniqueID = QStringLiteral("LOAN-%1").arg(l);
            loan->ParentBorrowerUID = borrowers.at((l * 31) % kBorrowers)->UniqueID;
            loan->ParentItemUID = items.at((qint64(l) * 104729) % kItems)->UniqueID;
            loan->DateBorrowed = QDateTime(QDate(2024, 1, 1).addDays(l % 300), QTime(12, 0));
            loan->DateDue = loan->DateBorrowed.addDays(14 + l % 20);
            if (l % 3 == 0)
                loan->DateReturned = loan->DateDue.addDays(-2);
            loans.append(loan);
        }
        host.doc.SetBorrowRecords(loans);
        // 1,000 items spread over the library, none of them lent yet.
        QSet<QString> out;
        for (const auto& loan : std::as_const(loans)) {
            if (!loan->DateReturned.isValid())
                out.insert(loan->ParentItemUID);
        }
        for (int i = 0; i < kItems && chosen.size() < kChosen; i += 89) {
            if (!out.contains(items.at(i)->UniqueID))
                chosen.append(items.at(i)->UniqueID);
        }
        QCOMPARE(chosen.size(), kChosen);
    }

    void reloadLoansListOfEveryLoan()
    {
        ccBorrowRecordList list;
        list.resize(568, 237);
        list.SetParentLibrary(&host);
        QBENCHMARK {
            list.ReloadBorrowRecordList(false, false, QString(), QString());
        }
        QCOMPARE(list.lstBorrowRecords()->ListCount(), qint64(kLoans));
    }

    void openCheckOutWindowOn1000Items()
    {
        QBENCHMARK {
            auto* window = wndConfirmBorrow::OpenCheckOutWindow(host, chosen, QStringLiteral("BORROWER-7"));
            QCOMPARE(window->lstItems()->ListCount(), qint64(kChosen));
            delete window;
        }
    }

    void lend1000Items()
    {
        auto* window = wndConfirmBorrow::OpenCheckOutWindow(host, chosen, QStringLiteral("BORROWER-7"));
        QBENCHMARK_ONCE {
            window->btnBorrow_Action();
        }
        // QtTest runs a benchmark function more than once: the later runs renew the loans.
        QCOMPARE(host.doc.xBorrowRecords().size(), qsizetype(kLoans + kChosen));
    }

    void openReturnWindowOn1000Items()
    {
        QBENCHMARK {
            auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(host, chosen, {}, QString());
            QCOMPARE(window->lstBorrowRecords()->ListCount(), qint64(kChosen));
            delete window;
        }
    }

    void return1000Items()
    {
        auto* window = wndConfirmReturnMultipleItems::OpenReturnWindow(host, chosen, {}, QString());
        QBENCHMARK_ONCE {
            window->btnReturn_Action();
        }
        const QSet<QString> lent(chosen.cbegin(), chosen.cend());
        for (const auto& loan : host.doc.xBorrowRecords())
            QVERIFY(loan->DateReturned.isValid() || !lent.contains(loan->ParentItemUID));
    }
};

QTEST_MAIN(BenchLending)
#include "bench_lending.moc"
